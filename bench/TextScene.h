// The story scene the text page benchmarks draw in, and the text pages of
// the shipped scripts.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"

namespace textbench {

using Page = std::vector<std::string>;

// The shipped scripts, in their order.
inline std::vector<std::filesystem::path> ShippedScripts() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path sx = std::filesystem::path(VELMORA_GAME_DIR) / "sx";
  if (!std::filesystem::exists(sx)) return files;
  for (const auto& e : std::filesystem::directory_iterator(sx))
    if (e.path().extension() == ".sx") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Every text page of one script: the lines from one that is no command to
// the next that ends in ";".
inline std::vector<Page> PagesOf(const std::vector<std::string>& lines) {
  std::vector<Page> pages;
  const std::string commands = "$#~}{)(><][\'^*@!+|";
  Page page;
  for (const std::string& line : lines) {
    if (page.empty() && (line.empty() || commands.find(line[0]) != std::string::npos)) continue;
    page.push_back(line);
    if (!line.empty() && line.back() == ';') {
      pages.push_back(page);
      page.clear();
    }
  }
  return pages;
}

// A story page's panel, face and font on the headless host, the right
// button held (no line pauses, no wait for a click).
struct Scene {
  plat::HeadlessHost host;
  TForm1 form{host};
  Bitmap picture{640, 480};  // a scene's picture
  Scene() {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) picture.Row(y)[x] = plat::RGB(x & 255, y & 255, 90);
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
  }
  ~Scene() { Form1 = nullptr; }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  // The picture on the screen, as a scene's command shows it (twice: the
  // host keeps its captures' memory from the first).
  void ShowPicture() {
    for (int k = 0; k < 2; ++k) {
      form.ShowPicture(picture);
      host.Presents.clear();
    }
  }
  void Show(const Page& page) {
    benchmark::DoNotOptimize(form.ShowTextPage(page, 0));
    host.Presents.clear();
  }
};

}  // namespace textbench
