// Where a picture is read from: the English edition of a picture that holds
// words sits in lc_en/ under the same name as the Japanese one in lc/.
#include <exception>
#include <memory>

#include "app/Unit1.h"

std::string TForm1::PicturePath(const std::string& name) const {
  if (Options.Language == 1) {
    std::string english = ExeDir + "lc_en\\" + name + ".lc";
    // A picture without words (or a folder without the English edition)
    // is the Japanese one.
    if (plat::FileExists(english)) return english;
  }
  return ExeDir + "lc\\" + name + ".lc";
}

namespace {

// Reads `name` into `held` when the screen holds it; a picture that cannot
// be read leaves the one the screen had.
void Reload(const TForm1& f, std::unique_ptr<plat::Bitmap>& held, const std::string& name) {
  if (!held) return;
  auto picture = std::make_unique<plat::Bitmap>();
  try {
    picture->LoadFromFile(f.PicturePath(name));
  } catch (const std::exception&) {
    return;
  }
  held = std::move(picture);
}

}  // namespace

void TForm1::FollowLanguage() {
  PicturesLanguage = Options.Language;
  Reload(*this, TitlePicture, "title");
  Reload(*this, SettingsPicture, "sette");
  Reload(*this, SelectSheet, "select");
  if (!TurnBanner) return;
  auto banner = std::make_unique<Bitmap>(), mask = std::make_unique<Bitmap>();
  try {
    LoadKeyedPair(*banner, *mask, PicturePath("turn"));
  } catch (const std::exception&) {
    return;
  }
  TurnBanner = std::move(banner);
  TurnBannerMask = std::move(mask);
}
