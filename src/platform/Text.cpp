// Canvas text: the game's Japanese gothic face through fontconfig and
// SDL2_ttf, Shift-JIS converted with iconv, rendered strings cached.
#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/Platform.h"
#include "platform/TextCache.h"

namespace plat {

namespace {

// Finds the font file: the first candidate whose match really is what was
// asked for. fontconfig always answers something (a bare "MS Gothic" comes
// back as DejaVu Sans), so each answer is checked.
struct Candidate {
  const char* pattern;
  const char* family;  // the family the answer must carry, or null
  bool needJapanese;
};

bool HasFamily(FcPattern* p, const char* family) {
  FcChar8* f = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &f) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(f, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
  return false;
}

bool HasJapanese(FcPattern* p) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) != FcResultMatch) return false;
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

std::string FindFontFile() {
  static const Candidate candidates[] = {
      {"IPAGothic", "IPAGothic", false},
      {"MS Gothic:lang=ja:spacing=mono", "MS Gothic", true},
      {"monospace:lang=ja", nullptr, true},
  };
  if (!FcInit()) return {};
  std::string found;
  for (const Candidate& c : candidates) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(c.pattern));
    if (!pat) continue;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) continue;
    FcChar8* file = nullptr;
    const bool ok = (!c.family || HasFamily(match, c.family)) && (!c.needJapanese || HasJapanese(match)) &&
                    FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) found = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
    if (!found.empty()) break;
  }
  return found;
}

// Whether a TrueType/OpenType file (or the first face of a collection)
// carries a kern or GPOS table: the tables that move glyphs off their
// advances. An unreadable directory counts as carrying them.
bool HasKerningTables(const uint8_t* f, size_t size) {
  auto u32 = [&](size_t at) {
    return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | uint32_t(f[at + 3]);
  };
  size_t dir = 0;
  if (size >= 16 && u32(0) == 0x74746366) dir = u32(12);  // "ttcf": the first face's directory
  if (size < dir + 12) return true;
  const size_t tables = size_t(f[dir + 4]) << 8 | f[dir + 5];
  if (size < dir + 12 + 16 * tables) return true;
  for (size_t i = 0; i < tables; ++i) {
    const uint32_t tag = u32(dir + 12 + 16 * i);
    if (tag == 0x6B65726E || tag == 0x47504F53) return true;  // "kern", "GPOS"
  }
  return false;
}

struct Rendered {
  int w = 0, h = 0;  // the text's cell: advance width x font height
  bool hasMask = false;
  int mw = 0, mh = 0;                      // the rendered mask (may differ from the cell by a pixel)
  std::vector<uint8_t> alpha;              // w x h coverage, 0..255
  std::vector<std::pair<int, int>> spans;  // per row: [first, last) columns with coverage
  // A text drawn from its characters' own masks, side by side: those
  // masks (kept for good by the engine), and no mask of its own.
  std::vector<const Rendered*> pieces;
};

struct Key {
  std::string text;
  int size;
  bool operator==(const Key& o) const { return size == o.size && text == o.text; }
};
struct KeyHash {
  size_t operator()(const Key& k) const { return std::hash<std::string_view>()(k.text) * 31 + size_t(k.size); }
};

// Rendering is kept as a coverage mask independent of colour, so one entry
// serves the white text and its highlighted copy alike.
class TextEngine {
 public:
  static TextEngine& Get() {
    // Never destroyed: its fonts stay open until the process ends, so no
    // static destructor frees the table that holds them.
    static TextEngine* engine = new TextEngine;
    return *engine;
  }

  std::mutex mutex;

  TTF_Font* Font(int size) {
    if (size < 1) size = 1;
    auto it = fonts_.find(size);
    if (it != fonts_.end()) return it->second;
    if (!ttfReady_) {
      if (!TTF_WasInit() && TTF_Init() != 0)
        throw Error(std::string("Cannot start the font renderer: ") + TTF_GetError());
      ttfReady_ = true;
    }
    if (fontFile_.empty()) fontFile_ = FindFontFile();
    if (fontFile_.empty()) throw Error("No Japanese gothic font found (install fonts-ipafont-gothic)");
    // The file is mapped once and every size opens it from memory: FreeType
    // then loads each glyph without a seek and a read through stdio, and
    // only the pages of the glyphs drawn are ever read (read whole into
    // memory where it cannot be mapped).
    if (!fontBytes_) MapFont();
    if (faceKerns_ < 0) faceKerns_ = HasKerningTables(fontBytes_, fontSize_) ? 1 : 0;
    SDL_RWops* rw = SDL_RWFromConstMem(fontBytes_, int(fontSize_));
    TTF_Font* f = rw ? TTF_OpenFontDPIRW(rw, 1, size, 96, 96) : nullptr;
    if (!f) throw Error("Cannot open font \"" + fontFile_ + "\": " + TTF_GetError());
    fonts_[size] = f;
    return f;
  }

  void ForgetTexts() { cache_.clear(); }

  // Measures and renders the character of sjis at byte `at` on its own, as
  // a text that holds it will need it; returns the byte after it.
  size_t PrepareChar(const std::string& sjis, size_t at, int size) {
    const size_t len = SjisCharLength(sjis, at);
    Char(sjis, at, len, size);
    return at + len;
  }

  int Width(const std::string& sjis, int size) { return sjis.empty() ? 0 : Entry(sjis, size, false).w; }

  void MapFont() {
    const int fd = ::open(fontFile_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
      void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        fontBytes_ = static_cast<const uint8_t*>(p);  // kept mapped until the process ends
        fontSize_ = size_t(st.st_size);
      }
    }
    if (fd >= 0) ::close(fd);
    if (fontBytes_) return;
    if (!ReadFile(fontFile_, fontData_) || fontData_.empty())
      throw Error("Cannot open font \"" + fontFile_ + "\": it cannot be read");
    fontBytes_ = fontData_.data();
    fontSize_ = fontData_.size();
  }

  // The width of one character (one or two Shift-JIS bytes) at size,
  // measured once per size.
  int CharWidth(const std::string& sjis, size_t at, size_t len, int size) {
    uint32_t code = uint8_t(sjis[at]);
    if (len == 2) code = code << 8 | uint8_t(sjis[at + 1]);
    const uint64_t key = uint64_t(uint32_t(size)) << 32 | code;
    auto it = charWidths_.find(key);
    if (it != charWidths_.end()) return it->second;
    // Measured here, not through the text cache: a text being rendered holds
    // its own entry there, and a full cache is emptied when a text is added.
    const int w = ShapedWidth(FromSjis(sjis.substr(at, len)), size);
    charWidths_.emplace(key, w);
    return w;
  }

  // Bytes of the leading whole characters of sjis to keep so that the text
  // up to and including the next character reaches `limit` (all of it when
  // it never does). The summed widths of single characters find the cut;
  // the text is then measured as a whole on both sides of it, and the cut
  // moves while a measure disagrees, so kerning, ligatures or overhangs
  // that make the whole differ from the sum cannot move a cut. A text
  // grows no narrower as characters are added to it, so the first prefix
  // that reaches the limit lies where the measures change sides.
  size_t Fit(const std::string& sjis, int size, int limit) {
    std::vector<size_t> ends;  // ends[j]: bytes of the first j + 1 characters
    ends.reserve(sjis.size());
    int sum = 0;
    size_t first = std::string::npos;  // characters in the first prefix whose sum reaches the limit
    for (size_t i = 0; i < sjis.size();) {
      const size_t len = SjisCharLength(sjis, i);
      if (first == std::string::npos) {
        sum += CharWidth(sjis, i, len, size);
        if (sum >= limit) first = ends.size() + 1;
      }
      i += len;
      ends.push_back(i);
    }
    const size_t n = ends.size();
    auto reaches = [&](size_t chars) { return Width(sjis.substr(0, ends[chars - 1]), size) >= limit; };
    size_t j = first == std::string::npos ? n + 1 : first;  // the first prefix (in characters) that reaches
    if (j <= n && reaches(j)) {
      while (j > 1 && reaches(j - 1)) --j;
    } else {
      if (j > n) j = n;
      while (j <= n && !reaches(j)) ++j;
    }
    return j <= 1 ? 0 : ends[j - 2];
  }

  // The cache entry for text at size; measured always, rendered on demand.
  Rendered& Entry(const std::string& sjis, int size, bool needMask) {
    Key key{sjis, size};
    auto it = cache_.find(key);
    if (it == cache_.end()) {
      if (cache_.size() >= kMaxEntries) cache_.clear();
      TTF_Font* font = Font(size);
      Rendered r;
      r.w = Measure(sjis, size);
      r.h = TTF_FontHeight(font);
      it = cache_.emplace(std::move(key), std::move(r)).first;
    }
    Rendered& r = it->second;
    if (needMask && !r.hasMask) {
      r.hasMask = true;
      Render(sjis, size, r);
    }
    return r;
  }

 private:
  static constexpr size_t kMaxEntries = 4096;

  void Render(const std::string& sjis, int size, Rendered& r) {
    if (!Pieces(sjis, size, r)) RenderWhole(FromSjis(sjis), size, r);
  }

 public:
  // Renders text both ways, from its characters' own renderings (when it
  // can be) and as a whole by the font renderer, and tells whether the two
  // masks are the same; composed = the first way was taken.
  bool SameAsWhole(const std::string& sjis, int size, bool& composed) {
    Rendered a, b;
    a.w = Measure(sjis, size);
    b.w = ShapedWidth(FromSjis(sjis), size);
    if (a.w != b.w) return false;
    composed = Compose(sjis, size, a);
    if (!composed) return true;
    RenderWhole(FromSjis(sjis), size, b);
    return a.mw == b.mw && a.mh == b.mh && a.alpha == b.alpha && a.spans == b.spans;
  }

 private:
  // A character whose ink stays inside its own advance, and whose advance
  // is its whole width: placed side by side, such characters never touch,
  // so a text of them is its characters' renderings put one after another.
  // The font renderer's own masks of single characters are kept (they are
  // few), and a new text costs copies, not glyph loading and rasterising.
  struct CharMask {
    bool clean = false;
    Rendered mask;
  };

  const CharMask& Char(const std::string& sjis, size_t at, size_t len, int size) {
    uint32_t code = uint8_t(sjis[at]);
    if (len == 2) code = code << 8 | uint8_t(sjis[at + 1]);
    const uint64_t key = uint64_t(uint32_t(size)) << 32 | code;
    auto it = charMasks_.find(key);
    if (it != charMasks_.end()) return it->second;
    CharMask c;
    const std::string utf8 = FromSjis(sjis.substr(at, len));
    uint32_t cp = 0;
    if (OneCodePoint(utf8, cp)) {
      TTF_Font* font = Font(size);
      int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
      c.mask.w = CharWidth(sjis, at, len, size);
      c.mask.h = TTF_FontHeight(font);
      if (TTF_GlyphIsProvided32(font, cp) && TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0 &&
          minx >= 0 && maxx <= advance && advance == c.mask.w && advance > 0) {
        RenderWhole(utf8, size, c.mask);
        // Ink below the descent makes the rendering taller, at its bottom;
        // ink above the ascent would move every row down, so such a
        // character is drawn only within its text as a whole.
        c.clean = maxy <= TTF_FontAscent(font) && c.mask.mh >= c.mask.h && c.mask.mw == c.mask.w;
      }
    }
    return charMasks_.emplace(key, std::move(c)).first->second;
  }

  static bool OneCodePoint(const std::string& utf8, uint32_t& cp) {
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    const size_t len = n == 0              ? 0
                       : u[0] < 0x80       ? 1
                       : (u[0] >> 5) == 6  ? 2
                       : (u[0] >> 4) == 14 ? 3
                       : (u[0] >> 3) == 30 ? 4
                                           : 0;
    if (len == 0 || len != n) return false;
    cp = len == 1 ? u[0] : u[0] & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) cp = cp << 6 | (u[i] & 0x3F);
    return cp >= 0x20;
  }

  // The width of a text as the font renderer measures it. A face without
  // kerning (no kern or GPOS table) sets clean characters side by side at
  // their own advances, so a text of them measures the sum of their widths,
  // known without shaping it.
  int Measure(const std::string& sjis, int size) {
    if (sjis.empty()) return 0;
    Font(size);
    if (!faceKerns_) {
      int sum = 0;
      bool clean = true;
      for (size_t i = 0; i < sjis.size() && clean;) {
        const size_t len = SjisCharLength(sjis, i);
        const CharMask& c = Char(sjis, i, len, size);
        clean = c.clean;
        sum += c.mask.w;
        i += len;
      }
      if (clean) return sum;
    }
    return ShapedWidth(FromSjis(sjis), size);
  }

  int ShapedWidth(const std::string& utf8, int size) {
    int w = 0;
    if (!utf8.empty()) TTF_SizeUTF8(Font(size), utf8.c_str(), &w, nullptr);
    return w;
  }

  // The text as its characters' masks side by side (r.pieces), when every
  // character is clean and the text as a whole measures the sum of them (no
  // kerning between them). A new text then costs what drawing it warm does.
  bool Pieces(const std::string& sjis, int size, Rendered& r) {
    r.pieces.clear();
    int sum = 0;
    for (size_t i = 0; i < sjis.size();) {
      const size_t len = SjisCharLength(sjis, i);
      const CharMask& c = Char(sjis, i, len, size);
      if (!c.clean) {
        r.pieces.clear();
        return false;
      }
      r.pieces.push_back(&c.mask);
      sum += c.mask.w;
      i += len;
    }
    if (r.pieces.empty() || sum != r.w) {
      r.pieces.clear();
      return false;
    }
    r.mw = r.w;
    r.mh = 0;
    for (const Rendered* c : r.pieces) r.mh = std::max(r.mh, c->mh);
    return true;
  }

  // The pieces put together into one mask, as the font renderer would
  // render the text as a whole.
  bool Compose(const std::string& sjis, int size, Rendered& r) {
    if (!Pieces(sjis, size, r)) return false;
    r.alpha.assign(size_t(r.mw) * size_t(r.mh), 0);
    int x = 0;
    for (const Rendered* c : r.pieces) {
      for (int y = 0; y < c->mh; ++y)
        std::memcpy(&r.alpha[size_t(y) * size_t(r.mw) + size_t(x)], &c->alpha[size_t(y) * size_t(c->mw)],
                    size_t(c->mw));
      x += c->w;
    }
    r.pieces.clear();
    r.spans.clear();
    for (int y = 0; y < r.mh; ++y) {
      const uint8_t* row = &r.alpha[size_t(y) * size_t(r.mw)];
      int first = r.mw, last = 0;
      for (int k = 0; k < r.mw; ++k)
        if (row[k]) {
          first = std::min(first, k);
          last = k + 1;
        }
      r.spans.emplace_back(first, last);
    }
    return true;
  }

  void RenderWhole(const std::string& utf8, int size, Rendered& r) {
    r.spans.clear();
    if (utf8.empty()) return;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(Font(size), utf8.c_str(), white);
    if (!s) return;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!c) return;
    r.mw = c->w;
    r.mh = c->h;
    r.alpha.assign(size_t(r.mw) * size_t(r.mh), 0);
    for (int y = 0; y < r.mh; ++y) {
      const uint32_t* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) + size_t(y) * size_t(c->pitch));
      int first = r.mw, last = 0;
      for (int x = 0; x < r.mw; ++x) {
        const uint8_t a = uint8_t(row[x] >> 24);
        r.alpha[size_t(y) * size_t(r.mw) + size_t(x)] = a;
        if (a) {
          first = std::min(first, x);
          last = x + 1;
        }
      }
      r.spans.emplace_back(first, last);
    }
    SDL_FreeSurface(c);
  }

  bool ttfReady_ = false;
  std::string fontFile_;
  const uint8_t* fontBytes_ = nullptr;  // the font file, mapped (or in fontData_), open as every size's font
  size_t fontSize_ = 0;
  std::vector<uint8_t> fontData_;
  int faceKerns_ = -1;                                // the face has kerning tables (1), none (0), not yet known (-1)
  std::unordered_map<uint64_t, int> charWidths_;      // (size, character code) -> width
  std::unordered_map<uint64_t, CharMask> charMasks_;  // (size, character code)
  std::map<int, TTF_Font*> fonts_;
  std::unordered_map<Key, Rendered, KeyHash> cache_;
};

// Prepares the characters of the scripts handed to it on a thread of its
// own, one character at a time under the engine's lock, so a text drawn
// meanwhile waits for one character at most. Destroyed at exit before the
// converter it uses (made before it), after stopping at the next character.
class GlyphPreparer {
 public:
  static GlyphPreparer& Get() {
    static GlyphPreparer& preparer = Make();
    return preparer;
  }

  ~GlyphPreparer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Add(std::vector<std::string> lines, int size) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back({std::move(lines), size});
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
  }

  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

 private:
  struct Job {
    std::vector<std::string> lines;
    int size;
  };

  static GlyphPreparer& Make() {
    (void)FromSjis(" ");  // the converter the thread uses outlives it
    static GlyphPreparer preparer;
    return preparer;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      const bool done = Prepare(job);
      lock.lock();
      busy_ = false;
      idle_.notify_all();
      if (!done) return;
    }
  }

  // False when told to stop on the way.
  bool Prepare(const Job& job) {
    TextEngine& e = TextEngine::Get();
    for (const std::string& line : job.lines) {
      for (size_t i = 0; i < line.size();) {
        if (Stopping()) return false;
        std::lock_guard<std::mutex> lock(e.mutex);
        try {
          i = e.PrepareChar(line, i, job.size);
        } catch (const Error&) {
          return true;  // no font: the text drawn says so in its own time
        }
      }
    }
    return true;
  }

  bool Stopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  bool busy_ = false, stop_ = false;
  std::thread thread_;
};

// dst*(1-a) + src*a per colour byte, rounded exactly as (x + 127) / 255
// would be; red and blue share one multiply (16 bits apart).
inline uint32_t Blend(uint32_t dst, uint32_t src, uint32_t a) {
  const uint32_t na = 255 - a;
  uint32_t rb = (src & 0xFF00FF) * a + (dst & 0xFF00FF) * na + 0x800080;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  uint32_t g = (src & 0xFF00) * a + (dst & 0xFF00) * na + 0x8000;
  g = ((g + (g >> 8)) >> 8) & 0xFF00;
  return rb | g;
}

}  // namespace

bool ComposedTextSameAsWhole(const std::string& sjis, int size, bool& composed) {
  TextEngine& e = TextEngine::Get();
  std::lock_guard<std::mutex> lock(e.mutex);
  return e.SameAsWhole(sjis, size, composed);
}

void PrepareGlyphs(std::vector<std::string> sjisLines, int size) {
  GlyphPreparer::Get().Add(std::move(sjisLines), size);
}

void WaitForPreparedGlyphs() { GlyphPreparer::Get().Wait(); }

void ForgetRenderedTexts() {
  TextEngine& e = TextEngine::Get();
  std::lock_guard<std::mutex> lock(e.mutex);
  e.ForgetTexts();
}

size_t Bitmap::TextFit(const std::string& sjis, int limit) const {
  if (sjis.empty()) return 0;
  TextEngine& e = TextEngine::Get();
  std::lock_guard<std::mutex> lock(e.mutex);
  return e.Fit(sjis, Canvas.FontSize, limit);
}

int Bitmap::TextWidth(const std::string& sjis) const {
  if (sjis.empty()) return 0;
  TextEngine& e = TextEngine::Get();
  std::lock_guard<std::mutex> lock(e.mutex);
  return e.Entry(sjis, Canvas.FontSize, false).w;
}

int Bitmap::TextHeight(const std::string& sjis) const {
  TextEngine& e = TextEngine::Get();
  std::lock_guard<std::mutex> lock(e.mutex);
  return e.Entry(sjis, Canvas.FontSize, false).h;
}

namespace {

// Draws mask r in colour with its top-left corner at (x, y) of b, clipped.
void BlendMask(Bitmap& b, const Rendered& r, int x, int y, uint32_t colour) {
  if (r.alpha.empty()) return;
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(r.mw, b.Width() - x), y1 = std::min(r.mh, b.Height() - y);
  for (int ty = y0; ty < y1; ++ty) {
    const uint8_t* a = r.alpha.data() + size_t(ty) * size_t(r.mw);
    uint32_t* d = b.Row(y + ty) + x;
    const int from = std::max(x0, r.spans[size_t(ty)].first), to = std::min(x1, r.spans[size_t(ty)].second);
    // Branch-free: coverage 0 and 255 come out of Blend exactly as dst and
    // colour, and anti-aliased edges are too irregular to predict.
    for (int tx = from; tx < to; ++tx) d[tx] = Blend(d[tx], colour, a[tx]);
  }
}

}  // namespace

namespace {
std::function<void(const DrawnText&)> textObserver;  // guarded by the engine's mutex
}  // namespace

void SetTextObserver(std::function<void(const DrawnText&)> observer) {
  TextEngine& e = TextEngine::Get();
  std::lock_guard<std::mutex> lock(e.mutex);
  textObserver = std::move(observer);
}

void Bitmap::TextOut(int x, int y, const std::string& sjis) {
  if (sjis.empty()) return;
  TextEngine& e = TextEngine::Get();
  std::lock_guard<std::mutex> lock(e.mutex);
  const Rendered& r = e.Entry(sjis, Canvas.FontSize, true);
  if (textObserver) textObserver(DrawnText{this, x, y, r.w, r.h, sjis});
  if (Canvas.Brush == BrushStyle::Solid) FillRect(x, y, x + r.w, y + r.h, Canvas.BrushColor);
  const uint32_t colour = Canvas.FontColor & 0xFFFFFF;
  if (r.pieces.empty()) {
    BlendMask(*this, r, x, y, colour);
    return;
  }
  for (const Rendered* c : r.pieces) {
    BlendMask(*this, *c, x, y, colour);
    x += c->w;
  }
}

}  // namespace plat
