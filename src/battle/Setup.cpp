// Battle set-up: the stage's grid files and map description, the unit
// slots, the battle pictures and the battle music.
//
// Everything that can fail (a missing or short file, a stage the game cannot
// play) is read and checked into locals first; the live battle fields change
// only once the whole stage is known to be good. A failure throws plat::Error
// with a message naming the file, and the shell's handler returns to the title.
#include <cctype>
#include <climits>
#include <cstdint>
#include <vector>

#include "app/Unit1.h"
#include "battle/Layout.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string StageName(int stage, const char* ext) {
  return "data\\mpgo" + TForm1::ZeroPad(std::to_string(stage), 2) + ext;
}

// A grid file: exactly the first 220 bytes count; later bytes are ignored.
Bytes ReadGridFile(const std::string& path) {
  Bytes bytes;
  plat::ReadError why;
  if (!plat::ReadFile(path, bytes, plat::kMaxStageBytes, &why))
    throw plat::Error(why.missing ? "Cannot open the stage file " + path : why.message);
  if (bytes.size() < size_t(GridCells))
    throw plat::Error("The stage file " + path + " is too short (" + std::to_string(bytes.size()) +
                      " bytes; a stage grid needs 220)");
  bytes.resize(GridCells);
  return bytes;
}

// Decimal integer with optional sign and surrounding blanks; false when the
// text is anything else or does not fit in 32 bits.
bool ParseInt(const std::string& text, int& out) {
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  bool neg = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  if (i == n) return false;
  long long v = 0;
  for (; i < n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 10 + (text[i] - '0');
    if (v > 1LL + INT_MAX) return false;
  }
  if (neg) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  out = int(v);
  return true;
}

// A stage read and checked, before anything of the battle changes.
struct Stage {
  Bytes terrain, deploy;
  int mapNo = 0, musicNo = 0;
};

// Checks the deployment grid: known unit codes, enemies with statistics for
// the stage, at most 30 units, and both sides present.
void CheckDeployment(const Bytes& deploy, const std::string& deployPath, int stage) {
  int occupied = 0, party = 0, enemies = 0;
  for (int k = 0; k < GridCells; ++k) {
    const int code = deploy[size_t(k)];
    if (code == Nothing) continue;
    const std::string where = " at column " + std::to_string(k / MapH) + ", row " + std::to_string(k % MapH);
    if (code > 17)
      throw plat::Error("The stage file " + deployPath + " holds the undefined unit code " + std::to_string(code) +
                        where);
    if (code >= 8 && !TForm1::EnemyRowExists(stage, code))
      throw plat::Error("The stage file " + deployPath + " places enemy kind " + std::to_string(code) + where +
                        ", which has no statistics for stage " + std::to_string(stage));
    ++occupied;
    (code < 8 ? party : enemies) += 1;
  }
  if (occupied > 30)
    throw plat::Error("The stage file " + deployPath + " places " + std::to_string(occupied) +
                      " units; a battle holds at most 30");
  if (party == 0 || enemies == 0)
    throw plat::Error("The stage file " + deployPath + " places no " + (party == 0 ? "party unit" : "enemy"));
}

// Reads and checks the stage's grid files and map description.
Stage ReadStage(const std::string& exeDir, int stage) {
  const std::string terrainPath = exeDir + StageName(stage, ".drm");
  const std::string deployPath = exeDir + StageName(stage, ".hzk");
  const std::string mapPath = exeDir + StageName(stage, ".aik");
  Stage s;
  s.terrain = ReadGridFile(terrainPath);
  s.deploy = ReadGridFile(deployPath);
  CheckDeployment(s.deploy, deployPath, stage);
  const std::vector<std::string> lines = plat::ReadLines(mapPath, plat::kMaxStageBytes);
  if (lines.size() < 2 || !ParseInt(lines[0], s.mapNo) || !ParseInt(lines[1], s.musicNo))
    throw plat::Error("The map description " + mapPath + " must hold two lines with a whole number each");
  return s;
}

// The battle's pictures, loaded before any of them replaces the last battle's.
struct LoadedPictures {
  std::unique_ptr<Bitmap> map = std::make_unique<Bitmap>();
  Bitmap faces;
  std::unique_ptr<Bitmap> sprites = std::make_unique<Bitmap>(), spritesMask = std::make_unique<Bitmap>();
  std::unique_ptr<Bitmap> select = std::make_unique<Bitmap>();
  std::unique_ptr<Bitmap> digits = std::make_unique<Bitmap>(), digitsMask = std::make_unique<Bitmap>();
  std::unique_ptr<Bitmap> banner = std::make_unique<Bitmap>(), bannerMask = std::make_unique<Bitmap>();
};

LoadedPictures LoadBattlePictures(TForm1& f, int mapNo) {
  const std::string lc = f.ExeDir + "lc\\";
  LoadedPictures p;
  p.map->LoadFromFile(lc + "btl_mp" + TForm1::ZeroPad(std::to_string(mapNo), 2) + ".lc");
  p.faces.LoadFromFile(lc + "bf.lc");
  f.LoadKeyedPair(*p.sprites, *p.spritesMask, lc + "u.lc");
  p.select->LoadFromFile(f.PicturePath("select"));
  f.LoadKeyedPair(*p.digits, *p.digitsMask, lc + "num.lc");
  f.LoadKeyedPair(*p.banner, *p.bannerMask, f.PicturePath("turn"));
  return p;
}

// A party unit's slot from its roster row, standing on (x, y).
void FillPartyUnit(PDATA& u, const PDATA& r, int code, int x, int y) {
  u.Name = r.Name;
  u.Hp = u.HpMax = r.HpMax;
  u.HpGrowth = r.HpGrowth;
  u.Sp = u.SpMax = r.SpMax;
  u.SpGrowth = r.SpGrowth;
  u.Attack = r.Attack;
  u.AttackGrowth = r.AttackGrowth;
  u.Defence = r.Defence;
  u.DefenceGrowth = r.DefenceGrowth;
  u.Move = r.Move;
  u.Level = r.Level;
  u.Exp = r.Exp;
  u.Kind = code;  // the roster row's own Kind: the grid and the slot agree
  u.TargetPriority = r.TargetPriority;
  u.SkillCount = r.SkillCount;
  for (int i = 0; i < 4; ++i) {
    u.Skill[i] = r.Skill[i];
    u.SkillLevel[i] = r.SkillLevel[i];
  }
  for (int i = 0; i < 5; ++i) u.Line[i] = r.Line[i];
  u.Alive = 1;
  u.Acted = 0;
  u.X = x;
  u.Y = y;
}

// Fills the unit slots from the deployment on KindGrid, numbered in grid
// order: by column, then by row.
void PlaceUnits(TForm1& f) {
  int slot = 0;
  for (int x = 0; x < MapW; ++x)
    for (int y = 0; y < MapH; ++y) {
      const int code = f.KindGrid[Cell(x, y)];
      if (code == Nothing) {
        f.UnitGrid[Cell(x, y)] = Nothing;
        continue;
      }
      if (code < 8) {
        FillPartyUnit(f.Units[slot], f.Roster[code], code, x, y);
        ++f.PlayerAlive;
      } else {
        f.FillEnemy(code, x, y, slot);
        ++f.EnemyAlive;
      }
      f.UnitGrid[Cell(x, y)] = slot;
      ++slot;
    }
  f.UnitCount = slot;
}

}  // namespace

void TForm1::SetupBattle() {
  const uint32_t deadline = Host.GetTickCount() + 2000;
  const int stage = StageNo + 1;

  // The battle-start picture goes straight to the window while the rest loads.
  Bitmap startPicture;
  startPicture.LoadFromFile(PicturePath("btlset"));
  plat::BitBlt(Host.Screen(), 0, 0, layout::kScreenW, layout::kScreenH, startPicture, 0, 0);
  Host.Repaint();

  // --- read and check the stage: nothing of the battle changes yet
  const Stage read = ReadStage(ExeDir, stage);
  LoadedPictures pictures = LoadBattlePictures(*this, read.mapNo);

  // --- the stage is good: build the battle
  StageNo = stage;
  BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  BackBuffer.Canvas.FontSize = 14;
  BackBuffer.Canvas.FontColor = plat::clWhite;

  MapPicture = std::move(pictures.map);
  UnitSprites = std::move(pictures.sprites);
  UnitSpritesMask = std::move(pictures.spritesMask);
  SelectSheet = std::move(pictures.select);
  DigitSheet = std::move(pictures.digits);
  DigitSheetMask = std::move(pictures.digitsMask);
  TurnBanner = std::move(pictures.banner);
  TurnBannerMask = std::move(pictures.bannerMask);

  for (int x = 0; x < MapW; ++x)
    for (int y = 0; y < MapH; ++y) {
      TerrainGrid[Cell(x, y)] = read.terrain[size_t(Cell(x, y))];
      KindGrid[Cell(x, y)] = read.deploy[size_t(Cell(x, y))];
    }

  for (PDATA& u : Units) u.Alive = 0;
  PlayerAlive = 0;
  EnemyAlive = 0;
  SpriteFrame = 0;
  ChoiceFlag = 0;
  PlaceUnits(*this);

  MapPictureNo = read.mapNo;
  BattleMusicNo = read.musicNo;
  std::swap(FaceSheet, pictures.faces);

  PumpUntil(deadline);  // the battle-start picture stays at least 2 s
  PlayMusic(std::to_string(BattleMusicNo));
}
