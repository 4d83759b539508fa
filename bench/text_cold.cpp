// A story page in a process that has drawn no text yet: each repetition
// forks a child of this program (which itself never draws text), and the
// child times one page and reports it. Beside each, the same page drawn a
// second time in the same child (warm).
//
//   BM_FirstPage/cold      the first page of the first script, the font
//                          not yet open, no character rendered
//   BM_FirstPage/prepared  the same after the script's characters were
//                          prepared as loading the script does (the scene's
//                          first picture and fade run meanwhile: the child
//                          waits for them to be ready), and a blank page
//   BM_FirstPage/warm      the same page drawn again (in every mode the
//                          scene's picture is drawn just before the page)
//   BM_NewCharacters/cold, /prepared, /warm   the first script's page with
//                          the most characters no page before it holds,
//                          drawn after those pages
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>

#include "TextScene.h"
#include "platform/TextCache.h"

namespace {

using textbench::Page;

struct Script {
  std::vector<std::string> lines;
  std::vector<Page> pages;
  size_t newest = 0;  // the page with the most characters unseen before it
};

const Script& FirstScript() {
  static const Script script = [] {
    Script s;
    const auto files = textbench::ShippedScripts();
    if (files.empty()) return s;
    s.lines = plat::ReadLines(files.front().string());
    s.pages = textbench::PagesOf(s.lines);
    std::set<std::string> seen;
    size_t most = 0;
    for (size_t p = 0; p < s.pages.size(); ++p) {
      size_t unseen = 0;
      std::set<std::string> here;
      for (const std::string& line : s.pages[p])
        for (size_t i = 0; i < line.size();) {
          const size_t len = plat::SjisCharLength(line, i);
          here.insert(line.substr(i, len));
          i += len;
        }
      for (const std::string& c : here) unseen += seen.insert(c).second ? 1 : 0;
      if (p > 0 && unseen > most) {
        most = unseen;
        s.newest = p;
      }
    }
    return s;
  }();
  return script;
}

enum class Mode { Cold, Prepared, Warm };

// In the child: draws the pages before `page`, then `page` (twice when
// warm), and returns the time of its last drawing in seconds.
double TimeInChild(size_t page, Mode mode) {
  const Script& s = FirstScript();
  textbench::Scene scene;
  if (mode == Mode::Prepared) {
    plat::PrepareGlyphs(s.lines, scene.form.BackBuffer.Canvas.FontSize);
    plat::WaitForPreparedGlyphs();
  }
  // A blank page first (but cold): the first page of any text in a forked
  // child pays for the pages of memory the child writes the first time
  // (its panel, history and captures, some 50 us), whatever text it holds.
  if (mode != Mode::Cold) scene.Show({" ;"});
  for (size_t p = 0; p < page; ++p) scene.Show(s.pages[p]);
  if (mode == Mode::Warm) scene.Show(s.pages[page]);
  // The scene's picture is shown before its page in every mode, so the
  // processor's caches and the host's captures hold the same when the page
  // starts: the modes differ only in what the text engine holds.
  plat::BitBlt(scene.form.BackBuffer, 0, 0, 640, 480, scene.picture, 0, 0);
  scene.ShowPicture();
  const auto t0 = std::chrono::steady_clock::now();
  scene.Show(s.pages[page]);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Run(benchmark::State& st, bool firstPage, Mode mode) {
  const Script& s = FirstScript();
  if (s.pages.size() < 2) {
    st.SkipWithError("no script pages (the game's content is not built)");
    return;
  }
  const size_t page = firstPage ? 0 : s.newest;
  for (auto _ : st) {
    int fds[2];
    if (pipe(fds) != 0) {
      st.SkipWithError("no pipe");
      return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const double t = TimeInChild(page, mode);
      const ssize_t n = write(fds[1], &t, sizeof t);
      _exit(n == sizeof t ? 0 : 1);
    }
    close(fds[1]);
    double t = 0;
    const bool got = pid > 0 && read(fds[0], &t, sizeof t) == sizeof t;
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      st.SkipWithError("the child drew no page");
      return;
    }
    st.SetIterationTime(t);
  }
}

void BM_FirstPage(benchmark::State& st, Mode mode) { Run(st, true, mode); }
void BM_NewCharacters(benchmark::State& st, Mode mode) { Run(st, false, mode); }

#define TEXT_COLD(fn, name, mode) \
  BENCHMARK_CAPTURE(fn, name, mode)->UseManualTime()->Iterations(15)->Unit(benchmark::kMicrosecond)
TEXT_COLD(BM_FirstPage, cold, Mode::Cold);
TEXT_COLD(BM_FirstPage, prepared, Mode::Prepared);
TEXT_COLD(BM_FirstPage, warm, Mode::Warm);
TEXT_COLD(BM_NewCharacters, cold, Mode::Cold);
TEXT_COLD(BM_NewCharacters, prepared, Mode::Prepared);
TEXT_COLD(BM_NewCharacters, warm, Mode::Warm);

}  // namespace

BENCHMARK_MAIN();
