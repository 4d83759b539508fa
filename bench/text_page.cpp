// Text pages of a story scene: the panel and face, the lines of the page,
// each line presented as it comes. The right button is held (Skipping), so
// a page runs without its 33 ms line pauses and ends without a click: what
// is timed is the measuring, wrapping and drawing.
//
//   BM_TextPage/wrapped, /fitting   four lines of 30 characters, full-width
//       (each wider than the 470-pixel line, so each is wrapped once) or
//       half full- and half half-width (fitting), the text cache warm
//   BM_TextPageNew/wrapped, /fitting  the same pages as new text: the cache
//       of measured and rendered texts is emptied before each page
//   BM_ShippedPages/warm, /new      every page of the shipped scripts in
//       turn, warm, and as new text (the widths of single characters, known
//       after the first pages, stay known, as in a played game)
#include <benchmark/benchmark.h>

#include <vector>

#include "TextScene.h"
#include "platform/TextCache.h"

namespace {

using textbench::Page;

Page MadePage(bool wrapped) {
  const char* full[4] = {"灯の消えた夜、渡し場の村に霧が満ちてくる。レオンとリィナは、",
                         "震えるミーナの手を取って南の街道へ走った。背後では声のない兵が",
                         "松明も持たずに列をなし、葦の原を踏み分けて近づいてくる。ガルド",
                         "は槍を構え、振り返らずに言った。「ここは任せろ、先に行け」と。"};
  const char* mixed[4] = {
      "灯の消えた夜、渡し場の村に霧が満ち 0123456789ab", "レオンとリィナはミーナの手を取った ABCDEFGHIJKL",
      "背後では声のない兵が列をなしている mnopqrstuvwx", "ガルドは槍を構え、振り返らなかった yz0123456789"};
  Page lines;
  for (int i = 0; i < 4; ++i) lines.push_back(plat::ToSjis(wrapped ? full[i] : mixed[i]));
  lines.back() += ";";
  return lines;
}

// Every text page of the shipped scripts.
std::vector<Page> ShippedPages() {
  std::vector<Page> pages;
  for (const auto& f : textbench::ShippedScripts())
    for (Page& p : textbench::PagesOf(plat::ReadLines(f.string()))) pages.push_back(std::move(p));
  return pages;
}

using textbench::Scene;

void Run(benchmark::State& st, const std::vector<Page>& pages, bool fresh) {
  if (pages.empty()) {
    st.SkipWithError("no pages (the game's content is not built)");
    return;
  }
  Scene s;
  for (const Page& p : pages) s.Show(p);  // the single characters' widths, and the warm cache
  size_t k = 0;
  for (auto _ : st) {
    if (fresh) {
      st.PauseTiming();
      plat::ForgetRenderedTexts();
      st.ResumeTiming();
    }
    s.Show(pages[k]);
    k = (k + 1) % pages.size();
  }
}

void BM_TextPage(benchmark::State& st, bool wrapped) { Run(st, {MadePage(wrapped)}, false); }
void BM_TextPageNew(benchmark::State& st, bool wrapped) { Run(st, {MadePage(wrapped)}, true); }
void BM_ShippedPages(benchmark::State& st, bool fresh) {
  static const std::vector<Page> pages = ShippedPages();
  Run(st, pages, fresh);
}

BENCHMARK_CAPTURE(BM_TextPage, wrapped, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextPage, fitting, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextPageNew, wrapped, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextPageNew, fitting, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShippedPages, warm, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShippedPages, new, true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
