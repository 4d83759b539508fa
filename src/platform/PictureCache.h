// Pictures kept between their uses, by file: a picture is read again only
// when its file changed (its size, time or identity), so a screen shown
// again and again reads its pictures once.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/Bitmap.h"

namespace plat {

// A picture as loaded from a file, and its two keyed layers when asked for:
// `picture` with every `key` pixel black (OR layer) and white (AND layer).
struct CachedPicture {
  Bitmap picture;  // empty when the layers were asked for instead
  Bitmap orLayer;  // keyed pictures only
  Bitmap andLayer;
};

// The picture of gamePath, from the cache when its file is unchanged, else
// loaded (Bitmap::LoadFromFile, which throws plat::Error naming the file
// when it cannot be opened or read; nothing is kept then). keyed = the two
// layers are made instead of the picture itself. The cache holds at most
// `budgetBytes` of pixels, the least recently used going first.
std::shared_ptr<const CachedPicture> LoadCachedPicture(const std::string& gamePath, bool keyed, TColor key,
                                                       size_t budgetBytes);

// Empties the cache (a picture still in use stays with its user): for a
// screen after which none of its pictures is needed soon.
void DropCachedPictures();

}  // namespace plat
