// Shift-JIS (CP932) <-> UTF-8 with iconv. Game text never fails to convert:
// a character that has no counterpart becomes '?'.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/Platform.h"

namespace plat {

void Host::Notice(const std::string& sjisText) { std::fprintf(stderr, "velmora: %s\n", FromSjis(sjisText).c_str()); }

namespace {

// Length of the UTF-8 sequence that starts with c (1 for a stray byte).
size_t Utf8Length(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF4) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  return 1;
}

size_t SjisLength(unsigned char c) { return IsSjisLead(c) ? 2 : 1; }

class Converter {
 public:
  Converter(const char* to, const char* from, size_t (*charLength)(unsigned char))
      : cd_(iconv_open(to, from)), charLength_(charLength) {}
  ~Converter() {
    if (cd_ != iconv_t(-1)) iconv_close(cd_);
  }

  std::string Convert(const std::string& in) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cd_ == iconv_t(-1)) return in;  // no converter at all: pass bytes through
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
      const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      if (r != size_t(-1)) break;
      if (errno == E2BIG) {
        const size_t used = size_t(dst - out.data());
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
        continue;
      }
      // EILSEQ or EINVAL: replace one character of the input by '?'.
      if (dstLeft < 1) {
        const size_t used = size_t(dst - out.data());
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
      }
      *dst++ = '?';
      --dstLeft;
      size_t skip = charLength_(static_cast<unsigned char>(*src));
      if (skip > srcLeft) skip = srcLeft;
      src += skip;
      srcLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(size_t(dst - out.data()));
    return out;
  }

 private:
  std::mutex mutex_;
  iconv_t cd_;
  size_t (*charLength_)(unsigned char);
};

}  // namespace

std::string ToSjis(const std::string& utf8) {
  static Converter conv("CP932", "UTF-8", Utf8Length);
  return conv.Convert(utf8);
}

std::string FromSjis(const std::string& sjis) {
  static Converter conv("UTF-8", "CP932", SjisLength);
  return conv.Convert(sjis);
}

}  // namespace plat
