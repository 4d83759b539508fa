// One frame of the title menu: DrawTitle into BackBuffer (picture copy, the
// four items, the hover test and the highlighted item) and the copy of
// BackBuffer into the screen picture, on the headless host.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"

namespace fs = std::filesystem;

static void BM_TitleFrame(benchmark::State& state) {
  char tmpl[] = "/tmp/velmora-bench-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  fs::create_directories(dir / "lc");
  plat::Bitmap picture(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) picture.SetPixel(x, y, plat::RGB(x / 3, y / 2, 90));
  picture.SaveToFile((dir / "lc/title.lc").string());

  plat::HeadlessHost host;
  host.SetExeDir(dir.string() + "\\");
  TForm1 form(host);
  Form1 = &form;
  form.ExeDir = host.ExeFolder();
  form.BackBuffer.SetSize(640, 480);
  form.GameState = 1;
  form.InitTitle();
  host.MoveMouse(320, 290);  // "読出" highlighted, as while a player looks at the menu

  for (auto _ : state) {
    form.DrawTitle();
    plat::BitBlt(host.Screen(), 0, 0, 640, 480, form.BackBuffer, 0, 0);
    benchmark::DoNotOptimize(host.Screen().Pixels());
  }
  if (form.HoverItem != 2) state.SkipWithError("the hover test did not find the item");
  Form1 = nullptr;
  fs::remove_all(dir);
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
