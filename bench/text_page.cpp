// One whole text page of a story scene with the text cache warm: the panel
// and face, four lines of 30 characters, each line presented as it comes.
// The right button is held (Skipping), so the page runs without its 33 ms
// line pauses and ends without a click: what is timed is the drawing.
//
//   BM_TextPage/wrapped  four lines of 30 full-width characters (each wider
//                        than the 470-pixel line, so each is wrapped once)
//   BM_TextPage/fitting  four lines of 30 characters, 15 full- and 15
//                        half-width, that fit the line
#include <benchmark/benchmark.h>

#include <vector>

#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"

namespace {

std::vector<std::string> Page(bool wrapped) {
  const char* full[4] = {"灯の消えた夜、渡し場の村に霧が満ちてくる。レオンとリィナは、",
                         "震えるミーナの手を取って南の街道へ走った。背後では声のない兵が",
                         "松明も持たずに列をなし、葦の原を踏み分けて近づいてくる。ガルド",
                         "は槍を構え、振り返らずに言った。「ここは任せろ、先に行け」と。"};
  const char* mixed[4] = {
      "灯の消えた夜、渡し場の村に霧が満ち 0123456789ab", "レオンとリィナはミーナの手を取った ABCDEFGHIJKL",
      "背後では声のない兵が列をなしている mnopqrstuvwx", "ガルドは槍を構え、振り返らなかった yz0123456789"};
  std::vector<std::string> lines;
  for (int i = 0; i < 4; ++i) lines.push_back(plat::ToSjis(wrapped ? full[i] : mixed[i]));
  lines.back() += ";";
  return lines;
}

void BM_TextPage(benchmark::State& st, bool wrapped) {
  plat::HeadlessHost host;
  TForm1 form(host);
  Form1 = &form;
  form.BackBuffer.SetSize(640, 480);
  form.PanelFrame.SetSize(640, 128);
  form.PanelFrame.FillRect(0, 0, 640, 128, plat::RGB(20, 30, 60));
  form.FaceSheet.SetSize(400, 400);
  form.FaceSheet.FillRect(0, 0, 400, 400, plat::RGB(200, 180, 150));
  form.FaceCell.Row = 1;
  form.FaceCell.Column = 2;
  form.BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  form.BackBuffer.Canvas.FontSize = 14;
  form.BackBuffer.Canvas.FontColor = plat::clWhite;
  form.GameState = 4;
  form.Skipping = 1;
  const std::vector<std::string> page = Page(wrapped);
  form.ShowTextPage(page, 0);  // warms the text cache
  for (auto _ : st) {
    benchmark::DoNotOptimize(form.ShowTextPage(page, 0));
    host.Presents.clear();
  }
  Form1 = nullptr;
}
BENCHMARK_CAPTURE(BM_TextPage, wrapped, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextPage, fitting, false)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
