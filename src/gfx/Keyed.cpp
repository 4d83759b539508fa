// Keyed pictures: a picture whose lime pixels are see-through, kept as two
// layers (AND then OR) so drawing it is two plain block copies.
#include "app/Unit1.h"

void TForm1::LoadKeyedPair(Bitmap& orLayer, Bitmap& andLayer, const std::string& path) {
  Bitmap picture;
  picture.LoadFromFile(path);
  // OR layer: key pixels black, so OR-ing them changes nothing.
  orLayer.Canvas.BrushColor = plat::clBlack;
  plat::BrushCopy(orLayer, picture, plat::clLime, plat::clBlack);
  // AND layer: key pixels white, so AND-ing them keeps the destination.
  andLayer.Canvas.BrushColor = plat::clWhite;
  plat::BrushCopy(andLayer, picture, plat::clLime, plat::clWhite);
}

void TForm1::DrawKeyed(Bitmap& dest, const Bitmap& orLayer, const Bitmap& andLayer, int x, int y, int w, int h, int sx,
                       int sy) {
  plat::BitBlt(dest, x, y, w, h, andLayer, sx, sy, plat::Rop::And);
  plat::BitBlt(dest, x, y, w, h, orLayer, sx, sy, plat::Rop::Or);
}
