// The picture builder's parts and the list of every picture the game opens.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Art.h"
#include "Terrain.h"

namespace art {

// One picture the game opens: its name under lc/ (without ".lc"), the size
// the game relies on, and whether it is drawn keyed (pure green = clear).
struct PictureSpec {
  std::string name;
  int w, h;
  bool keyed;
};

// Everything the game names, from its tables: 18 kinds, the skills with a
// row, 12 maps, 6 chapters, the story backgrounds and the fixed screens.
// effectFrames: (skill id, frames) of every skill with a row.
std::vector<PictureSpec> GamePictures(const std::vector<std::pair<int, int>>& effectFrames, int backgrounds,
                                      int faceRows);

// The two editions of a picture that holds words: Japanese in lc/, English
// in lc_en/ under the same name. A picture without words has only lc/.
enum class Lang { Ja, En };
const char* Folder(Lang lang);

// The pictures that hold words, each drawn in both editions at one size.
std::vector<std::string> WordedPictures();

// Where the parts write. Save checks size and key colour and records the
// picture for the final check and the contact sheet.
class Out {
 public:
  Out(std::string content, std::string game) : content(std::move(content)), game(std::move(game)) {}
  const std::string content, game;
  void Save(const std::string& name, const Bitmap& b, bool keyed, Lang lang = Lang::Ja);
  struct Saved {
    std::string name;
    int w, h;
    bool keyed;
    Lang lang;
  };
  std::vector<Saved> saved() const {
    std::lock_guard<std::mutex> l(m_);
    return saved_;
  }

 private:
  mutable std::mutex m_;
  std::vector<Saved> saved_;
};

// Story places (backgrounds) and battle maps, read from content/art.
struct ArtSources {
  std::vector<std::string> sceneNames;  // index + 1 = background number
  struct MapTheme {
    int number;
    std::string scene;  // place drawn behind the battle scene
    TColor tint;
    double amount;
  };
  std::vector<MapTheme> maps;
  std::vector<std::pair<int, int>> effects;  // (skill id, frames)
  int faceRows = 0;
};

// Parts.
void BuildMaps(Out& out, const ArtSources& src);  // btl_mpNN
void BuildSprites(Out& out);                      // u
void BuildFaces(Out& out, int& faceRows);         // nf, bf
void BuildScenes(Out& out, ArtSources& src);      // vl_bkNN, btl_bkNN, title, screens
void BuildInterface(Out& out);                    // wk, select, num, turn, btl_waku, sub_NN, ...
void BuildFigures(Out& out);                      // bdNN
void BuildEffects(Out& out);                      // baNN

// Shared by faces and figures: draws character `who` (a face row) with an
// expression into a painter whose box is (0,0)-(100,100) after its transform.
enum class Expr { Calm, Smile, Resolve, Sorrow, Hurt };
void PaintFace(Painter& p, int who, Expr e);
TColor FaceBackdrop(int who);
int FaceRowCount();
int FaceOfKind(int kind);  // the face row of a unit kind

// Renders a story/battle place by name at any size.
void RenderScene(Bitmap& b, const std::string& name);

}  // namespace art
