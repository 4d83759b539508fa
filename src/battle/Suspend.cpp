// The suspended battle: closing the game in a battle keeps it in a file
// beside the save, and the load screen offers to go on with it.
//
// File layout: the eight bytes "VLMRSUS1", then the fields, each number as
// 4 bytes little-endian (a skill's power as the 8 bytes of its double) and
// each text as its length and its bytes; last the FNV-1a (64 bits) of
// everything before it. The fields: the progress counters (chapter,
// scenario, stage), where the battle goes on (the unit choice, or the
// enemies' banner when it was closed in their phase), the battle as it
// began, the count and the snapshots of the party phases kept so far, and
// the battle now (each snapshot: its turn, the random generator, every
// field of the battle state). A file of another kind, a damaged one, or
// one whose battle is not one the game can go on from is refused and left
// as it is.
#include <cstring>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "battle/Layout.h"
#include "platform/PlayerFolders.h"

namespace {

constexpr char kMagic[] = "VLMRSUS1";
constexpr size_t kMagicSize = 8;
constexpr size_t kMaxSuspendBytes = 16u << 20;
constexpr int32_t kMaxPhases = 10000;
constexpr uint32_t kMaxText = 1024;
constexpr int32_t kMaxList = 1 << 16;

uint64_t Fnv(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Writes the fields.
struct Writer {
  std::vector<uint8_t> bytes;
  bool ok = true;
  void Raw(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
  template <class T>
  void Num(T& v) {
    Raw(uint64_t(uint32_t(int32_t(v))), 4);
  }
  void Num(double& v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Raw(bits, 8);
  }
  void Text(std::string& s) {
    Raw(s.size(), 4);
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
};

// Reads them back; ok turns false at the first field the bytes do not hold.
struct Reader {
  const uint8_t* p;
  size_t n, at = 0;
  bool ok = true;
  uint64_t Raw(int k) {
    if (at + size_t(k) > n) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < k; ++i) v |= uint64_t(p[at + size_t(i)]) << (8 * i);
    at += size_t(k);
    return v;
  }
  template <class T>
  void Num(T& v) {
    v = T(int32_t(uint32_t(Raw(4))));
  }
  void Num(double& v) {
    const uint64_t bits = Raw(8);
    std::memcpy(&v, &bits, sizeof v);
  }
  void Text(std::string& s) {
    const uint64_t len = Raw(4);
    if (!ok || len > kMaxText || at + len > n) {
      ok = false;
      return;
    }
    s.assign(reinterpret_cast<const char*>(p + at), size_t(len));
    at += size_t(len);
  }
};

template <class A>
void Grid(A& a, int* g) {
  for (int c = 0; c < GridCells; ++c) a.Num(g[c]);
}

// A list of numbers: its length, then each.
template <class A>
void Ints(A& a, std::vector<int>& v) {
  int32_t n = int32_t(v.size());
  a.Num(n);
  if (n < 0 || n > kMaxList) {
    a.ok = false;
    return;
  }
  v.resize(size_t(n));
  for (int& x : v) a.Num(x);
}

template <class A>
void Fields(A& a, PDATA& u) {
  a.Text(u.Name);
  for (int* v : {&u.Hp,
                 &u.HpMax,
                 &u.HpGrowth,
                 &u.Sp,
                 &u.SpMax,
                 &u.SpGrowth,
                 &u.Attack,
                 &u.AttackGrowth,
                 &u.Defence,
                 &u.DefenceGrowth,
                 &u.Move,
                 &u.Level,
                 &u.Exp,
                 &u.X,
                 &u.Y,
                 &u.Alive,
                 &u.Acted,
                 &u.Kind,
                 &u.TargetPriority,
                 &u.SkillCount})
    a.Num(*v);
  for (int i = 0; i < 4; ++i) a.Num(u.Skill[i]), a.Num(u.SkillLevel[i]);
  for (std::string& line : u.Line) a.Text(line);
}

template <class A>
void Fields(A& a, ADATA& s) {
  a.Text(s.Name);
  a.Num(s.Power);
  for (int* v : {&s.Reach, &s.Range, &s.Cost, &s.Frames}) a.Num(*v);
  a.Text(s.Shout);
}

template <class A>
void Fields(A& a, BattleState& s) {
  for (int* g : {s.TerrainGrid, s.KindGrid, s.UnitGrid, s.ReachGrid, s.AiGrid, s.DangerGrid}) Grid(a, g);
  for (PDATA& p : s.Roster) Fields(a, p);
  for (PDATA& p : s.Units) Fields(a, p);
  for (ADATA& k : s.Skills) Fields(a, k);
  for (int32_t* v : {&s.MapPictureNo, &s.BattleMusicNo, &s.UnitCount, &s.PlayerAlive, &s.EnemyAlive, &s.CurrentUnit,
                     &s.ChosenSlot, &s.MoveFromX, &s.MoveFromY, &s.CursorTileX, &s.CursorTileY, &s.ActingEnemy,
                     &s.PhaseTimer, &s.SpriteFrame, &s.HitCount, &s.DefeatedCount})
    a.Num(*v);
  a.Num(s.ChoiceFlag), a.Num(s.LevelUpFlag), a.Num(s.NewSkillFlag);
  for (int i = 0; i < 16; ++i) {
    a.Num(s.HitUnit[i]), a.Num(s.DefeatedUnit[i]);
    a.Text(s.HitText[i]);
    for (int d = 0; d < 3; ++d) a.Num(s.HitDigitX[d][i]), a.Num(s.HitDigitY[d][i]);
  }
  a.Num(s.DangerKey), a.Num(s.DangerHeld);
  Ints(a, s.DangerMadeFrom);
  a.Num(s.GoalAtStart), a.Num(s.EndTurnOffered);
  for (int32_t& gain : s.LevelGain) a.Num(gain);
}

template <class A>
void Fields(A& a, BattleSnapshot& s) {
  a.Num(s.turn);
  a.Num(s.random);
  Fields(a, s.state);
}

// What the file holds.
struct SuspendImage {
  int32_t chapter = 0, scenario = 0, stage = 0;
  int32_t resume = gs::PickUnit;  // where the battle goes on: the unit choice, or the enemies' banner
  BattleSnapshot start;
  std::vector<BattleSnapshot> phases;
  BattleSnapshot now;
};

template <class A>
void Fields(A& a, SuspendImage& s) {
  a.Num(s.chapter), a.Num(s.scenario), a.Num(s.stage), a.Num(s.resume);
  Fields(a, s.start);
  int32_t n = int32_t(s.phases.size());
  a.Num(n);
  if (n < 0 || n > kMaxPhases) {
    a.ok = false;
    return;
  }
  s.phases.resize(size_t(n));
  for (BattleSnapshot& p : s.phases) Fields(a, p);
  Fields(a, s.now);
}

bool Between(int v, int lo, int hi) { return v >= lo && v <= hi; }

// A unit slot the battle can use: known kind, skills in the table, and
// standing where the grids say, or off the map when fallen.
bool SaneUnit(const BattleState& s, int i) {
  const PDATA& u = s.Units[i];
  if (!Between(u.Kind, 0, 17) || !Between(u.SkillCount, 0, 4)) return false;
  for (int k = 0; k < 4; ++k)
    if (!Between(u.Skill[k], 0, 49)) return false;
  if (u.Alive == 0) return true;
  return OnMap(u.X, u.Y) && s.UnitGrid[Cell(u.X, u.Y)] == i && s.KindGrid[Cell(u.X, u.Y)] == u.Kind;
}

// A battle the game can go on from: what a running battle always holds.
bool Sane(const BattleState& s) {
  if (!Between(s.UnitCount, 1, 30)) return false;
  int party = 0, enemies = 0;
  for (int i = 0; i < s.UnitCount; ++i) {
    if (!SaneUnit(s, i)) return false;
    if (s.Units[i].Alive != 0) ++(s.Units[i].Kind < 8 ? party : enemies);
  }
  if (party != s.PlayerAlive || enemies != s.EnemyAlive || party == 0 || enemies == 0) return false;
  for (int c = 0; c < GridCells; ++c) {
    const int unit = s.UnitGrid[c];
    if (!Between(s.TerrainGrid[c], 0, 255)) return false;
    if (unit != Nothing && (!Between(unit, 0, s.UnitCount - 1) || s.Units[unit].Alive == 0)) return false;
  }
  for (const PDATA& p : s.Roster)
    if (!Between(p.SkillCount, 0, 4) || !Between(p.Level, 1, 51)) return false;
  return true;
}

std::vector<uint8_t> Encode(SuspendImage& image) {
  Writer w;
  w.bytes.assign(kMagic, kMagic + kMagicSize);
  Fields(w, image);
  const uint64_t sum = Fnv(w.bytes.data(), w.bytes.size());
  w.Raw(sum, 8);
  return w.bytes;
}

bool Decode(const std::vector<uint8_t>& bytes, SuspendImage& image) {
  if (bytes.size() < kMagicSize + 8 || std::memcmp(bytes.data(), kMagic, kMagicSize) != 0) return false;
  const size_t body = bytes.size() - 8;
  Reader sum{bytes.data() + body, 8};
  if (sum.Raw(8) != Fnv(bytes.data(), body)) return false;
  Reader r{bytes.data() + kMagicSize, body - kMagicSize};
  Fields(r, image);
  if (!r.ok || r.at != r.n || !Between(image.stage, 1, 99)) return false;
  if (image.resume != gs::PickUnit && image.resume != gs::EnemyBanner) return false;
  if (!Sane(image.start.state) || !Sane(image.now.state)) return false;
  for (const BattleSnapshot& p : image.phases)
    if (!Sane(p.state)) return false;
  return true;
}

// The states where the battle now is what a resumed battle starts from:
// the unit choice and what opens over it without changing the battle.
bool ExactState(int s) {
  return s == gs::PickUnit || s == gs::PickDestination || s == gs::BattleMenu || s == gs::BattleSettings ||
         s == gs::BattleOptions || s == gs::TitleQuestion;
}

bool EnemyPhase(int s) { return s == gs::EnemyBanner || (s >= gs::EnemyPhase && s <= gs::EnemyDefeats); }

bool BattleRunning(int s) {
  return (s >= gs::PickUnit && s <= gs::EnemyDefeats) || s == gs::PartyBanner || s == gs::EnemyBanner ||
         s == gs::BattleMenu || s == gs::BattleSettings || s == gs::BattleOptions || s == gs::TitleQuestion;
}

}  // namespace

std::string TForm1::SuspendPath() const { return plat::PlayerFolder(ExeDir, plat::PlayerFile::Save) + "mpgo00.sus"; }

bool TForm1::SuspendBattle() {
  if (!Options.Suspend || !BattleRunning(GameState) || History.phases.empty()) return false;
  // In the enemies' phase the battle is kept as that phase began; in the
  // middle of an action, as this party phase began.
  SuspendImage image{ChapterNo,      ScenarioNo,           StageNo, gs::PickUnit, History.start,
                     History.phases, History.phases.back()};
  if (ExactState(GameState)) {
    image.now = TakeSnapshot(*this, Random, History.turn);
  } else if (EnemyPhase(GameState) && History.enemyKept) {
    image.now = History.enemyStart;
    image.resume = gs::EnemyBanner;
  }
  if (!plat::WriteFileAtomic(SuspendPath(), Encode(image), plat::Links::Follow)) {
    Host.MessageBox(Text("かけんがな"));
    return false;
  }
  return true;
}

void TForm1::SuspendOnClose() {
  if (BattleRunning(GameState)) SuspendBattle();
}

bool TForm1::ResumeSuspended() {
  std::vector<uint8_t> bytes;
  SuspendImage image;
  plat::ReadError why;
  if (!plat::ReadFile(SuspendPath(), bytes, kMaxSuspendBytes, &why) || !Decode(bytes, image)) {
    if (!why.message.empty() && !why.missing) Host.MessageBox(why.message);
    Host.MessageBox(Text("ひらけんがな"));
    return false;
  }
  // The stage's pictures and music, then the battle as it was.
  ChapterNo = image.chapter;
  ScenarioNo = image.scenario;
  StageNo = image.stage - 1;
  GameState = gs::Busy;
  SetupBattle();
  History.start = image.start;
  History.phases = std::move(image.phases);
  History.turn = image.now.turn;
  History.bannerFrames = 0;
  RestoreSnapshot(*this, Random, image.now);
  RenameInLanguage();  // kept in the language of its time
  plat::RemoveFile(SuspendPath());
  if (image.resume == gs::EnemyBanner) {
    // As the turn was ended: the enemies' banner, then their phase.
    History.enemyStart = image.now;
    History.enemyKept = true;
    Host.SetCursor(plat::crNone);
    PhaseTimer = layout::kBannerStartX;
  } else {
    Host.SetCursor(plat::crArrow);
  }
  GameState = image.resume;
  return true;
}
