// Pictures kept between their uses (see PictureCache.h).
#include "platform/PictureCache.h"

#include <sys/stat.h>

#include <cstdint>
#include <list>
#include <map>
#include <mutex>

#include "platform/Platform.h"

namespace plat {

namespace {

// What tells one state of a file from another: a file rewritten, cut or
// replaced changes at least one of these.
struct Stamp {
  uint64_t device = 0, inode = 0, size = 0;
  int64_t seconds = 0, nanoseconds = 0, changeSeconds = 0, changeNanoseconds = 0;
  bool operator==(const Stamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && seconds == o.seconds &&
           nanoseconds == o.nanoseconds && changeSeconds == o.changeSeconds && changeNanoseconds == o.changeNanoseconds;
  }
};

bool FileStamp(const std::string& path, Stamp& s) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  s.device = uint64_t(st.st_dev);
  s.inode = uint64_t(st.st_ino);
  s.size = uint64_t(st.st_size);
  s.seconds = int64_t(st.st_mtim.tv_sec);
  s.nanoseconds = int64_t(st.st_mtim.tv_nsec);
  s.changeSeconds = int64_t(st.st_ctim.tv_sec);
  s.changeNanoseconds = int64_t(st.st_ctim.tv_nsec);
  return true;
}

size_t PixelBytes(const Bitmap& b) { return size_t(b.Width()) * size_t(b.Height()) * sizeof(uint32_t); }

struct Entry {
  Stamp stamp;
  TColor key = 0;
  std::shared_ptr<const CachedPicture> picture;
  size_t bytes = 0;
  std::list<std::string>::iterator use;  // its place in the order of use
};

struct Cache {
  std::mutex mutex;
  std::map<std::string, Entry> entries;  // by game path and keyed-ness
  std::list<std::string> uses;           // most recent first
  size_t bytes = 0;

  void Drop(std::map<std::string, Entry>::iterator it) {
    bytes -= it->second.bytes;
    uses.erase(it->second.use);
    entries.erase(it);
  }
};

Cache& TheCache() {
  static Cache* cache = new Cache;  // never destroyed: no static destructor order to mind
  return *cache;
}

}  // namespace

std::shared_ptr<const CachedPicture> LoadCachedPicture(const std::string& gamePath, bool keyed, TColor key,
                                                       size_t budgetBytes) {
  Cache& c = TheCache();
  const std::string name = (keyed ? "k:" : "p:") + gamePath;
  Stamp stamp;
  const bool stamped = FileStamp(MapPath(gamePath), stamp);
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.entries.find(name);
    if (it != c.entries.end()) {
      if (stamped && it->second.stamp == stamp && it->second.key == key) {
        c.uses.splice(c.uses.begin(), c.uses, it->second.use);
        return it->second.picture;
      }
      c.Drop(it);
    }
  }
  // Not kept, or its file changed or is gone: loaded as ever, so a missing
  // or broken file raises the loader's own error.
  auto loaded = std::make_shared<CachedPicture>();
  Bitmap picture;
  picture.LoadFromFile(gamePath);
  if (keyed) {
    loaded->orLayer.Canvas.BrushColor = clBlack;
    BrushCopy(loaded->orLayer, picture, key, clBlack);
    loaded->andLayer.Canvas.BrushColor = clWhite;
    BrushCopy(loaded->andLayer, picture, key, clWhite);
  } else {
    loaded->picture = std::move(picture);
  }
  const size_t bytes = PixelBytes(loaded->picture) + PixelBytes(loaded->orLayer) + PixelBytes(loaded->andLayer);
  if (!stamped || bytes > budgetBytes) return loaded;
  std::lock_guard<std::mutex> lock(c.mutex);
  if (auto it = c.entries.find(name); it != c.entries.end()) c.Drop(it);
  while (!c.uses.empty() && c.bytes + bytes > budgetBytes) c.Drop(c.entries.find(c.uses.back()));
  c.uses.push_front(name);
  c.entries[name] = Entry{stamp, key, loaded, bytes, c.uses.begin()};
  c.bytes += bytes;
  return loaded;
}

void DropCachedPictures() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  while (!c.entries.empty()) c.Drop(c.entries.begin());
}

}  // namespace plat
