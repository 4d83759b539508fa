// Canvas text: the game's Japanese gothic face through fontconfig and
// SDL2_ttf, Shift-JIS converted with iconv, rendered strings cached.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>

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

struct Rendered {
  int w = 0, h = 0;  // the text's cell: advance width x font height
  bool hasMask = false;
  int mw = 0, mh = 0;                      // the rendered mask (may differ from the cell by a pixel)
  std::vector<uint8_t> alpha;              // w x h coverage, 0..255
  std::vector<std::pair<int, int>> spans;  // per row: [first, last) columns with coverage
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
    // The file is read once and every size opens it from memory: FreeType
    // then loads each glyph without a seek and a read through stdio.
    if (fontData_.empty() && (!ReadFile(fontFile_, fontData_) || fontData_.empty()))
      throw Error("Cannot open font \"" + fontFile_ + "\": it cannot be read");
    SDL_RWops* rw = SDL_RWFromConstMem(fontData_.data(), int(fontData_.size()));
    TTF_Font* f = rw ? TTF_OpenFontDPIRW(rw, 1, size, 96, 96) : nullptr;
    if (!f) throw Error("Cannot open font \"" + fontFile_ + "\": " + TTF_GetError());
    fonts_[size] = f;
    return f;
  }

  void ForgetTexts() { cache_.clear(); }

  int Width(const std::string& sjis, int size) { return sjis.empty() ? 0 : Entry(sjis, size, false).w; }

  // The width of one character (one or two Shift-JIS bytes) at size,
  // measured once per size.
  int CharWidth(const std::string& sjis, size_t at, size_t len, int size) {
    uint32_t code = uint8_t(sjis[at]);
    if (len == 2) code = code << 8 | uint8_t(sjis[at + 1]);
    const uint64_t key = uint64_t(uint32_t(size)) << 32 | code;
    auto it = charWidths_.find(key);
    if (it != charWidths_.end()) return it->second;
    const int w = Width(sjis.substr(at, len), size);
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
      const std::string utf8 = FromSjis(sjis);
      if (!utf8.empty()) TTF_SizeUTF8(font, utf8.c_str(), &r.w, nullptr);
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
    const std::string utf8 = FromSjis(sjis);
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
  std::vector<uint8_t> fontData_;                 // the font file, open as every size's font
  std::unordered_map<uint64_t, int> charWidths_;  // (size, character code) -> width
  std::map<int, TTF_Font*> fonts_;
  std::unordered_map<Key, Rendered, KeyHash> cache_;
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

void Bitmap::TextOut(int x, int y, const std::string& sjis) {
  if (sjis.empty()) return;
  TextEngine& e = TextEngine::Get();
  std::lock_guard<std::mutex> lock(e.mutex);
  const Rendered& r = e.Entry(sjis, Canvas.FontSize, true);
  if (Canvas.Brush == BrushStyle::Solid) FillRect(x, y, x + r.w, y + r.h, Canvas.BrushColor);
  if (r.alpha.empty()) return;
  const uint32_t colour = Canvas.FontColor & 0xFFFFFF;
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(r.mw, w_ - x), y1 = std::min(r.mh, h_ - y);
  for (int ty = y0; ty < y1; ++ty) {
    const uint8_t* a = r.alpha.data() + size_t(ty) * size_t(r.mw);
    uint32_t* d = Row(y + ty) + x;
    const int from = std::max(x0, r.spans[size_t(ty)].first), to = std::min(x1, r.spans[size_t(ty)].second);
    // Branch-free: coverage 0 and 255 come out of Blend exactly as dst and
    // colour, and anti-aliased edges are too irregular to predict.
    for (int tx = from; tx < to; ++tx) d[tx] = Blend(d[tx], colour, a[tx]);
  }
}

}  // namespace plat
