// State checks of recorded play-throughs (see StateCheck.h).
#include "app/StateCheck.h"

#include <cstdio>

namespace {

// Order matters: each byte is mixed into the result of those before it, so adding, dropping or
// reordering a value fed in changes the hash and no longer matches recorded ones.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Byte(uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  }
  // Eight bytes, lowest first, whatever the machine's byte order; -1 feeds eight 0xFF bytes.
  void Int(int64_t v) {
    for (int i = 0; i < 8; ++i) Byte(uint8_t(uint64_t(v) >> (8 * i)));
  }
  // The length goes in first, so "ab" then "c" differs from "a" then "bc".
  void Text(const std::string& s) {
    Int(int64_t(s.size()));
    for (char c : s) Byte(uint8_t(c));
  }
  void Unit(const PDATA& u) {
    Text(u.Name);
    for (int v :
         {u.Hp,      u.HpMax,         u.HpGrowth,       u.Sp,        u.SpMax, u.SpGrowth, u.Attack, u.AttackGrowth,
          u.Defence, u.DefenceGrowth, u.Move,           u.Level,     u.Exp,   u.X,        u.Y,      u.Alive,
          u.Acted,   u.Kind,          u.TargetPriority, u.SkillCount})
      Int(v);
    // All four slots count, even those beyond SkillCount.
    for (int i = 0; i < 4; ++i) {
      Int(u.Skill[i]);
      Int(u.SkillLevel[i]);
    }
  }
};

// The battle's own states; Busy (set-up, victory, defeat) and the settings
// opened from the battle menu keep a battle going too.
bool InBattle(int s) {
  // The range tests rely on the order of the gs constants: a state inserted between two bounds
  // counts as battle.
  return (s >= gs::PickUnit && s <= gs::EnemyDefeats) || (s >= gs::PartyBanner && s <= gs::TitleQuestion) ||
         s == gs::BattleOptions;
}

}  // namespace

uint64_t GameStateHash(const TForm1& f) {
  Fnv h;
  for (const PDATA& u : f.Roster) h.Unit(u);
  for (int v : {f.GameState, f.ChapterNo, f.ScenarioNo, f.StageNo}) h.Int(v);
  h.Int(f.Random.State);
  // The language a game is read in (only an English one adds to the hash,
  // so the Japanese game's hashes stay as they were recorded).
  if (f.Options.Language != 0) h.Int(f.Options.Language);
  // The clamp bounds only the walk over Units; the raw count is still hashed, so 35 hashes thirty
  // units and the number 35.
  const int units = f.UnitCount < 0 ? 0 : f.UnitCount > 30 ? 30 : f.UnitCount;
  for (int v : {f.UnitCount, f.PlayerAlive, f.EnemyAlive}) h.Int(v);
  for (int i = 0; i < units; ++i) h.Unit(f.Units[i]);
  for (int c = 0; c < GridCells; ++c) {
    h.Int(f.KindGrid[c]);
    h.Int(f.UnitGrid[c]);
  }
  return h.h;
}

bool BattleEndWatch::operator()(std::string& what, uint64_t& hash) {
  const int s = f_.GameState;
  if (InBattle(s)) {
    inBattle_ = true;
    // Refreshed at each call in battle, so the report names the stage fought even if StageNo
    // changes on leaving.
    lastStage_ = f_.StageNo;
    return false;
  }
  // Busy neither starts nor ends a battle: inBattle_ stays as it was until a later state decides.
  if (!inBattle_ || s == gs::Busy) return false;
  // Cleared before reporting, so each battle is reported once.
  inBattle_ = false;
  ++ended_;
  what = "battle" + std::to_string(ended_) + "/stage" + std::to_string(lastStage_);
  hash = GameStateHash(f_);
  return true;
}

std::string BattleEndWatch::Where() const {
  // The battle under way is not in ended_ yet, hence the added one.
  if (inBattle_) return "in battle " + std::to_string(ended_ + 1) + " (stage " + std::to_string(lastStage_) + ")";
  if (ended_ == 0) return "before the first battle";
  return "after battle " + std::to_string(ended_) + " (stage " + std::to_string(lastStage_) + ")";
}

namespace {

std::string PlayerFilePath(const TForm1& f, const std::string& name) {
  if (name == "config") return f.ConfigPath();
  if (name == "options") return f.OptionsPath();
  if (name == "save") return f.SavePath();
  if (name == "read") return f.ReadPagesPath();
  return std::string();
}

}  // namespace

std::vector<plat::ReplayFile> ReadPlayerFiles(const TForm1& f) {
  std::vector<plat::ReplayFile> files;
  for (const char* name : {"config", "options", "save", "read"}) {
    plat::ReplayFile rf;
    rf.name = name;
    const size_t limit = std::string(name) == "read" ? kMaxReadPagesBytes : plat::kMaxSettingsBytes;
    rf.present = plat::ReadFile(PlayerFilePath(f, name), rf.bytes, limit);
    files.push_back(std::move(rf));
  }
  return files;
}

bool WritePlayerFiles(const TForm1& f, const std::vector<plat::ReplayFile>& files) {
  bool ok = true;
  for (const plat::ReplayFile& rf : files) {
    const std::string path = PlayerFilePath(f, rf.name);
    if (path.empty()) continue;  // a file this game does not keep
    // The write stands left of "&& ok", so after one failure the remaining files are still
    // written.
    if (rf.present)
      ok = plat::WriteFile(path, rf.bytes) && ok;
    else
      std::remove(plat::MapPath(path).c_str());
  }
  return ok;
}
