// Pictures kept between their uses: the same file gives the kept picture,
// a changed, cut or removed file is read again (and fails as a load does).
#include <gtest/gtest.h>

#include <filesystem>

#include "GameFixture.h"
#include "platform/PictureCache.h"

namespace {

using plat::LoadCachedPicture;
using plat::RGB;

class PictureCacheTest : public GameFixture {};

constexpr size_t kBudget = size_t(8) << 20;

TEST_F(PictureCacheTest, KeptUntilTheFileChanges) {
  WritePicture("lc\\p.lc", 40, 30, RGB(1, 2, 3));
  const std::string path = ExeDir() + "lc\\p.lc";
  const auto first = LoadCachedPicture(path, false, plat::clLime, kBudget);
  EXPECT_EQ(first->picture.Pixel(5, 5), RGB(1, 2, 3));
  EXPECT_EQ(LoadCachedPicture(path, false, plat::clLime, kBudget), first);  // kept: not read again

  // Rewritten with another picture of the same size: read again.
  WritePicture("lc\\p.lc", 40, 30, RGB(9, 8, 7));
  const auto second = LoadCachedPicture(path, false, plat::clLime, kBudget);
  EXPECT_EQ(second->picture.Pixel(5, 5), RGB(9, 8, 7));
  EXPECT_EQ(first->picture.Pixel(5, 5), RGB(1, 2, 3));  // a picture in use stays as it was

  // Keyed layers: the key colour black in the OR layer, white in the AND layer.
  plat::Bitmap keyed(4, 1);
  keyed.SetPixel(1, 0, plat::clLime);
  keyed.SetPixel(2, 0, RGB(50, 60, 70));
  WriteBitmap("lc\\k.lc", keyed);
  const auto layers = LoadCachedPicture(ExeDir() + "lc\\k.lc", true, plat::clLime, kBudget);
  EXPECT_EQ(layers->orLayer.Pixel(1, 0), plat::clBlack);
  EXPECT_EQ(layers->andLayer.Pixel(1, 0), plat::clWhite);
  EXPECT_EQ(layers->orLayer.Pixel(2, 0), RGB(50, 60, 70));
  EXPECT_EQ(layers->andLayer.Pixel(2, 0), RGB(50, 60, 70));
}

TEST_F(PictureCacheTest, ARemovedOrCutFileFailsAsALoadDoes) {
  WritePicture("lc\\p.lc", 64, 64, RGB(1, 2, 3));
  const std::string path = ExeDir() + "lc\\p.lc";
  LoadCachedPicture(path, false, plat::clLime, kBudget);
  auto loadError = [&] {
    std::string direct, cached;
    try {
      plat::Bitmap b;
      b.LoadFromFile(path);
    } catch (const plat::Error& e) {
      direct = e.what();
    }
    try {
      LoadCachedPicture(path, false, plat::clLime, kBudget);
    } catch (const plat::Error& e) {
      cached = e.what();
    }
    EXPECT_FALSE(direct.empty());
    EXPECT_EQ(cached, direct);
  };
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(plat::ReadFile(path, bytes));
  bytes.resize(bytes.size() / 2);
  std::filesystem::remove(Real("lc\\p.lc"));
  WriteBytes("lc\\p.lc", bytes);
  loadError();
  std::filesystem::remove(Real("lc\\p.lc"));
  loadError();
}

TEST_F(PictureCacheTest, TheLeastRecentlyUsedGoFirstPastTheBudget) {
  // Three pictures of 40 kB each under a budget of 100 kB: the third one in
  // pushes out the one used longest ago.
  for (const char* n : {"a", "b", "c"}) WritePicture(std::string("lc\\") + n + ".lc", 100, 100, RGB(1, 1, 1));
  auto load = [&](const char* n) {
    return LoadCachedPicture(ExeDir() + "lc\\" + n + ".lc", false, plat::clLime, 100000);
  };
  const auto a = load("a"), b = load("b");
  EXPECT_EQ(load("a"), a);  // a is now the most recent
  load("c");
  EXPECT_EQ(load("a"), a);
  EXPECT_NE(load("b"), b);
}

}  // namespace
