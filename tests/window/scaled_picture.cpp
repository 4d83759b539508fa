// Checks a screenshot of the game's picture scaled to a whole screen against
// the game's own 640x480 picture (both binary PPM files):
//
//   velmora_scaled_picture sharp|nearest SCREEN.ppm GAME.ppm
//
// The picture must fill the screen's height or width with its aspect kept,
// centred, black bars beside it. Each screen column (row) is then explained
// as one game column (row) or a blend of two neighbouring ones, its weight
// fitted over the whole picture; summing those weights gives the screen
// pixels each game column covers.
//   sharp:   every game column and row covers the factor's share (its width
//            in screen pixels, within 0.2), with at most one blended column
//            or row at each edge between two.
//   nearest: no blend at all, each game column 1 or 2 of the factor's
//            floor and ceiling wide.
// Both: the screen pixel at the centre of each game pixel is that pixel
// (the picture taken down to 640x480 equals the game's within the blend).
// Exit 0 when all hold, 1 with what failed, 2 on bad input.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  int At(int x, int y, int c) const { return rgb[(size_t(y) * w + x) * 3 + c]; }
};

bool ReadPpm(const char* path, Picture& p) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  int maxval = 0;
  const bool ok = std::fscanf(f, "P6 %d %d %d", &p.w, &p.h, &maxval) == 3 && maxval == 255 && std::fgetc(f) != EOF;
  if (ok) {
    p.rgb.resize(size_t(p.w) * p.h * 3);
    if (std::fread(p.rgb.data(), 1, p.rgb.size(), f) != p.rgb.size()) p.w = 0;
  }
  std::fclose(f);
  return ok && p.w > 0;
}

// One axis of the picture: its game lines, the samples taken along each,
// and the screen lines that show them.
struct Axis {
  const char* name;  // "column" or "row"
  int gameLines, samples, screenFirst, screenLines;
  double factor;
};

constexpr double kStrongEdge = 40;  // levels between two game lines
constexpr int kFewestEdges = 8;     // strong edges that make a line's weights sure
constexpr double kMargin = 0.12;    // of a game line, for the screen lines taken as within one

// How many strong edges lie between each game line and the next: they
// decide the weights, and a line is judged only where both its edges have
// enough.
template <class Game>
std::vector<int> StrongEdges(const Axis& a, Game game) {
  std::vector<int> edges(size_t(a.gameLines), 0);
  for (int i = 0; i + 1 < a.gameLines; ++i)
    for (int k = 0; k < a.samples; ++k)
      for (int ch = 0; ch < 3; ++ch)
        if (std::fabs(game(i + 1, k, ch) - game(i, k, ch)) >= kStrongEdge) ++edges[size_t(i)];
  return edges;
}

// The weight of game line first+1 in screen line j taken as a blend of
// game lines first and first+1: from the strong edges where there are some
// (the screen's rounding decides little there), else from every sample.
template <class Game, class Screen>
double BlendWeight(const Axis& a, const std::vector<int>& edges, int first, int j, Game game, Screen screen) {
  double dd = 0, de = 0, ddAll = 0, deAll = 0;
  for (int k = 0; k < a.samples; ++k)
    for (int ch = 0; ch < 3; ++ch) {
      const double d = game(first + 1, k, ch) - game(first, k, ch);
      const double e = screen(a.screenFirst + j, k, ch) - game(first, k, ch);
      ddAll += d * d, deAll += d * e;
      if (std::fabs(d) >= kStrongEdge) dd += d * d, de += d * e;
    }
  if (edges[size_t(first)] >= 3) return std::clamp(de / dd, 0.0, 1.0);
  return ddAll > 0 ? std::clamp(deAll / ddAll, 0.0, 1.0) : 0.5;
}

// How far screen line j is from that blend, in levels (root mean square).
template <class Game, class Screen>
double BlendResidual(const Axis& a, int first, int j, double w, Game game, Screen screen) {
  double sq = 0;
  for (int k = 0; k < a.samples; ++k)
    for (int ch = 0; ch < 3; ++ch) {
      const double d = game(first + 1, k, ch) - game(first, k, ch);
      const double e = screen(a.screenFirst + j, k, ch) - game(first, k, ch) - w * d;
      sq += e * e;
    }
  return std::sqrt(sq / (3.0 * a.samples));
}

// Every screen line explained as the best blend of two neighbouring game
// lines: what each game line covers, and the blended lines between two.
struct Coverage {
  std::vector<double> cover;
  std::vector<int> blends;  // blended lines between i and i+1
  double worstResidual = 0;
  int worstAt = -1;
};

template <class Game, class Screen>
Coverage Cover(const Axis& a, const std::vector<int>& edges, Game game, Screen screen) {
  Coverage cv;
  cv.cover.assign(size_t(a.gameLines), 0.0);
  cv.blends.assign(size_t(a.gameLines), 0);
  for (int j = 0; j < a.screenLines; ++j) {
    const int c = std::clamp(int((j + 0.5) / a.factor), 0, a.gameLines - 1);
    double best = 1e18, bestW = 0;
    int bestA = -1;
    for (int first : {c - 1, c}) {
      if (first < 0 || first + 1 >= a.gameLines) continue;
      const double w = BlendWeight(a, edges, first, j, game, screen);
      const double residual = BlendResidual(a, first, j, w, game, screen);
      if (residual < best) best = residual, bestW = w, bestA = first;
    }
    if (bestA < 0) continue;
    if (best > cv.worstResidual) cv.worstResidual = best, cv.worstAt = j;
    cv.cover[size_t(bestA)] += 1 - bestW;
    cv.cover[size_t(bestA) + 1] += bestW;
    if (bestW > 0.04 && bestW < 0.96) ++cv.blends[size_t(bestA)];
  }
  return cv;
}

// What the judged game lines cover: the worst distance from the factor and
// where, the most blended lines between two, the whole widths' range.
struct Widths {
  int judged = 0;
  double worstCover = 0;
  int worstLine = -1, mostBlends = 0, fewest = 1 << 30, most = 0;
};

Widths MeasureWidths(const Axis& a, const std::vector<int>& edges, const Coverage& cv) {
  Widths w;
  for (int i = 1; i + 1 < a.gameLines; ++i) {
    if (edges[size_t(i)] >= kFewestEdges) w.mostBlends = std::max(w.mostBlends, cv.blends[size_t(i)]);
    if (edges[size_t(i) - 1] < kFewestEdges || edges[size_t(i)] < kFewestEdges) continue;
    ++w.judged;
    const double dev = std::fabs(cv.cover[size_t(i)] - a.factor);
    if (dev > w.worstCover) w.worstCover = dev, w.worstLine = i;
    const int whole = int(std::lround(cv.cover[size_t(i)]));
    w.fewest = std::min(w.fewest, whole), w.most = std::max(w.most, whole);
  }
  return w;
}

bool SharpWidthsHold(const Axis& a, const Coverage& cv, const Widths& w) {
  bool ok = true;
  if (w.worstCover > 0.2) {
    std::printf("game %s %d covers %.3f screen pixels, not %.3f\n", a.name, w.worstLine, cv.cover[size_t(w.worstLine)],
                a.factor);
    ok = false;
  }
  if (w.mostBlends > 1) {
    std::printf("%d blended screen %ss between two game %ss\n", w.mostBlends, a.name, a.name);
    ok = false;
  }
  return ok;
}

bool NearestWidthsHold(const Axis& a, const Widths& w) {
  bool ok = true;
  if (w.mostBlends > 0) {
    std::printf("blended screen %ss where nearest scaling has none\n", a.name);
    ok = false;
  }
  if (w.fewest < int(std::floor(a.factor)) || w.most > int(std::ceil(a.factor))) {
    std::printf("game %ss %d..%d screen pixels wide, not %d or %d\n", a.name, w.fewest, w.most,
                int(std::floor(a.factor)), int(std::ceil(a.factor)));
    ok = false;
  }
  return ok;
}

// One axis of the check: screen lines along it explained by game lines.
// game(i, k, c): game line i's k-th sample's channel c; screen(j, k, c):
// screen line j's sample at the centre of the k-th game sample.
template <class Game, class Screen>
bool CheckAxis(const Axis& a, bool sharp, Game game, Screen screen) {
  const std::vector<int> edges = StrongEdges(a, game);
  const Coverage cv = Cover(a, edges, game, screen);
  const Widths w = MeasureWidths(a, edges, cv);
  bool ok = true;
  if (cv.worstResidual > 6) {
    std::printf("screen %s %d is no blend of two neighbouring game %ss (residual %.1f levels)\n", a.name, cv.worstAt,
                a.name, cv.worstResidual);
    ok = false;
  }
  std::printf("%ss: %d judged, cover %.3f +- %.3f (game %s %d), at most %d blended between two, %d..%d whole\n", a.name,
              w.judged, a.factor, w.worstCover, a.name, w.worstLine, w.mostBlends, w.fewest, w.most);
  if (w.judged < 20) {
    std::printf("too few game %ss with sharp edges to judge\n", a.name);
    ok = false;
  }
  return (sharp ? SharpWidthsHold(a, cv, w) : NearestWidthsHold(a, w)) && ok;
}

// The bars beside the picture are black.
bool BarsAreBlack(const Picture& s, int x0, int y0, int pw, int ph) {
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      if (x >= x0 && x < x0 + pw && y >= y0 && y < y0 + ph) continue;
      if (s.At(x, y, 0) || s.At(x, y, 1) || s.At(x, y, 2)) {
        std::printf("the bar is not black at %d,%d\n", x, y);
        return false;
      }
    }
  return true;
}

// The screen lines that lie wholly within one game line (by the geometry
// alone): the samples of the other axis's check. Clear of the edges by a
// margin: the renderer's own rounding of where a screen line samples
// moves it by a little.
std::vector<std::pair<int, int>> PureLines(int gameLines, double f) {
  std::vector<std::pair<int, int>> v;  // (game line, screen line)
  for (int j = 0; j < int(gameLines * f); ++j) {
    const double a = j / f - kMargin, b = (j + 1) / f + kMargin;
    if (std::floor(a) == std::ceil(b) - 1) v.push_back({int(std::floor(a)), j});
  }
  return v;
}

// The centre of each game pixel: that pixel, within what a blend of its
// neighbours can make of it, and on the whole close to it.
bool CentresHold(const Picture& s, const Picture& g, int x0, int y0, double fx, double fy) {
  const auto centreX = [&](int i) { return int(std::floor((i + 0.5) * fx)); };
  const auto centreY = [&](int i) { return int(std::floor((i + 0.5) * fy)); };
  long far = 0;
  double sum = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      for (int c = 0; c < 3; ++c) {
        const int v = s.At(x0 + centreX(x), y0 + centreY(y), c), want = g.At(x, y, c);
        sum += std::abs(v - want);
        int lo = want, hi = want;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = std::clamp(x + dx, 0, 639), ny = std::clamp(y + dy, 0, 479);
            lo = std::min(lo, g.At(nx, ny, c)), hi = std::max(hi, g.At(nx, ny, c));
          }
        if (v < lo - 2 || v > hi + 2) ++far;
      }
  const double mean = sum / (640.0 * 480 * 3);
  std::printf("centres: %.2f levels off on average, %ld channel values beyond their neighbours\n", mean, far);
  if (mean > 2 || far > 0) {
    std::printf("the picture taken down to 640x480 is not the game's\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Picture s, g;
  const bool modeOk = argc == 4 && (std::strcmp(argv[1], "sharp") == 0 || std::strcmp(argv[1], "nearest") == 0);
  if (!modeOk || !ReadPpm(argv[2], s) || !ReadPpm(argv[3], g) || g.w != 640 || g.h != 480) {
    std::fprintf(stderr, "usage: %s sharp|nearest SCREEN.ppm GAME.ppm (640x480)\n", argv[0]);
    return 2;
  }
  const bool sharp = argv[1][0] == 's';
  // The picture's place: the factor that fills the height or the width,
  // the other side centred.
  const double factor = std::min(s.w / 640.0, s.h / 480.0);
  const int pw = int(std::floor(640 * factor + 1e-9)), ph = int(std::floor(480 * factor + 1e-9));
  const int x0 = (s.w - pw) / 2, y0 = (s.h - ph) / 2;
  std::printf("screen %dx%d: the picture %dx%d at %d,%d, factor %.4f\n", s.w, s.h, pw, ph, x0, y0, factor);
  bool ok = BarsAreBlack(s, x0, y0, pw, ph);
  const double fx = pw / 640.0, fy = ph / 480.0;
  const auto pureRows = PureLines(480, fy), pureCols = PureLines(640, fx);
  const Axis cols{"column", 640, int(pureRows.size()), 0, pw, fx};
  ok &= CheckAxis(
      cols, sharp, [&](int i, int k, int c) { return g.At(i, pureRows[size_t(k)].first, c); },
      [&](int j, int k, int c) { return s.At(x0 + j, y0 + pureRows[size_t(k)].second, c); });
  const Axis rows{"row", 480, int(pureCols.size()), 0, ph, fy};
  ok &= CheckAxis(
      rows, sharp, [&](int i, int k, int c) { return g.At(pureCols[size_t(k)].first, i, c); },
      [&](int j, int k, int c) { return s.At(x0 + pureCols[size_t(k)].second, y0 + j, c); });
  ok &= CentresHold(s, g, x0, y0, fx, fy);
  return ok ? 0 : 1;
}
