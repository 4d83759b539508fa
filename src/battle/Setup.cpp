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

}  // namespace

void TForm1::SetupBattle() {
  const uint32_t deadline = Host.GetTickCount() + 2000;
  const int stage = StageNo + 1;

  // The battle-start picture goes straight to the window while the rest loads.
  Bitmap startPicture;
  startPicture.LoadFromFile(ExeDir + "lc\\btlset.lc");
  plat::BitBlt(Host.Screen(), 0, 0, 640, 480, startPicture, 0, 0);
  Host.Repaint();

  // --- read and check the stage: nothing of the battle changes yet
  const std::string terrainPath = ExeDir + StageName(stage, ".drm");
  const std::string deployPath = ExeDir + StageName(stage, ".hzk");
  const std::string mapPath = ExeDir + StageName(stage, ".aik");
  const Bytes terrain = ReadGridFile(terrainPath);
  const Bytes deploy = ReadGridFile(deployPath);

  int occupied = 0, party = 0, enemies = 0;
  for (int k = 0; k < GridCells; ++k) {
    const int code = deploy[size_t(k)];
    if (code == Nothing) continue;
    const std::string where = " at column " + std::to_string(k / MapH) + ", row " + std::to_string(k % MapH);
    if (code > 17)
      throw plat::Error("The stage file " + deployPath + " holds the undefined unit code " + std::to_string(code) +
                        where);
    if (code >= 8 && !EnemyRowExists(stage, code))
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

  const std::vector<std::string> lines = plat::ReadLines(mapPath, plat::kMaxStageBytes);
  int mapNo = 0, musicNo = 0;
  if (lines.size() < 2 || !ParseInt(lines[0], mapNo) || !ParseInt(lines[1], musicNo))
    throw plat::Error("The map description " + mapPath + " must hold two lines with a whole number each");

  auto map = std::make_unique<Bitmap>();
  map->LoadFromFile(ExeDir + "lc\\btl_mp" + ZeroPad(std::to_string(mapNo), 2) + ".lc");
  Bitmap faces;
  faces.LoadFromFile(ExeDir + "lc\\bf.lc");
  auto sprites = std::make_unique<Bitmap>(), spritesMask = std::make_unique<Bitmap>();
  LoadKeyedPair(*sprites, *spritesMask, ExeDir + "lc\\u.lc");
  auto select = std::make_unique<Bitmap>();
  select->LoadFromFile(ExeDir + "lc\\select.lc");
  auto digits = std::make_unique<Bitmap>(), digitsMask = std::make_unique<Bitmap>();
  LoadKeyedPair(*digits, *digitsMask, ExeDir + "lc\\num.lc");
  auto banner = std::make_unique<Bitmap>(), bannerMask = std::make_unique<Bitmap>();
  LoadKeyedPair(*banner, *bannerMask, ExeDir + "lc\\turn.lc");

  // --- the stage is good: build the battle
  StageNo = stage;
  BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  BackBuffer.Canvas.FontSize = 14;
  BackBuffer.Canvas.FontColor = plat::clWhite;

  MapPicture = std::move(map);
  UnitSprites = std::move(sprites);
  UnitSpritesMask = std::move(spritesMask);
  SelectSheet = std::move(select);
  DigitSheet = std::move(digits);
  DigitSheetMask = std::move(digitsMask);
  TurnBanner = std::move(banner);
  TurnBannerMask = std::move(bannerMask);

  for (int x = 0; x < MapW; ++x)
    for (int y = 0; y < MapH; ++y) {
      TerrainGrid[Cell(x, y)] = terrain[size_t(Cell(x, y))];
      KindGrid[Cell(x, y)] = deploy[size_t(Cell(x, y))];
    }

  for (PDATA& u : Units) u.Alive = 0;
  PlayerAlive = 0;
  EnemyAlive = 0;
  SpriteFrame = 0;
  ChoiceFlag = 0;

  // Slots are numbered in grid order: by column, then by row.
  int slot = 0;
  for (int x = 0; x < MapW; ++x)
    for (int y = 0; y < MapH; ++y) {
      const int code = KindGrid[Cell(x, y)];
      if (code == Nothing) {
        UnitGrid[Cell(x, y)] = Nothing;
        continue;
      }
      if (code < 8) {
        const PDATA& r = Roster[code];
        PDATA& u = Units[slot];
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
        ++PlayerAlive;
      } else {
        FillEnemy(code, x, y, slot);
        ++EnemyAlive;
      }
      UnitGrid[Cell(x, y)] = slot;
      ++slot;
    }
  UnitCount = slot;

  MapPictureNo = mapNo;
  BattleMusicNo = musicNo;
  std::swap(FaceSheet, faces);

  PumpUntil(deadline);  // the battle-start picture stays at least 2 s
  PlayMusic(std::to_string(BattleMusicNo));
}
