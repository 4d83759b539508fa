// The save file: the input is data\mpgo00.onp, the load screen's "はい" reads
// it and the game resumes with the scene or battle that follows. A file the
// game cannot go on from is refused with a message, back to the title, and
// nothing of the party or the counters changes; a file it accepts leads into
// a scene or a battle set-up (which may still refuse a stage or a script that
// does not exist, with a message).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzBattle.h"

namespace {

struct Progress {
  int32_t scratch, chapter, scenario, stage;
  PDATA roster[8];
  bool operator==(const Progress& o) const {
    if (scratch != o.scratch || chapter != o.chapter || scenario != o.scenario || stage != o.stage) return false;
    for (int i = 0; i < 8; ++i) {
      const PDATA &a = roster[i], &b = o.roster[i];
      if (a.HpMax != b.HpMax || a.HpGrowth != b.HpGrowth || a.SpMax != b.SpMax || a.SpGrowth != b.SpGrowth ||
          a.Attack != b.Attack || a.AttackGrowth != b.AttackGrowth || a.Defence != b.Defence ||
          a.DefenceGrowth != b.DefenceGrowth || a.SkillCount != b.SkillCount || a.Level != b.Level || a.Exp != b.Exp)
        return false;
    }
    return true;
  }
};

Progress Take(const TForm1& f) {
  Progress p{f.ScratchFlag, f.ChapterNo, f.ScenarioNo, f.StageNo, {}};
  for (int i = 0; i < 8; ++i) p.roster[i] = f.Roster[i];
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameFolder& folder = fuzz::GameFolder::Get();
  folder.Put("data\\mpgo00.onp", data, size);
  {
    fuzz::Session s(folder);
    TForm1& f = *s.form;
    Progress before{};
    s.Boot([&before](TForm1& form) {
      before = Take(form);
      form.OpenLoadScreen();
      form.GameState = 52;
    });
    s.host.MoveMouse(30, 210);
    s.host.ClickAt(30, 210, s.host.Now() + 200);  // "はい"
    const bool left = s.RunUntil([&] { return s.form->FirstDone && f.GameState != 52; }, 5000);
    if (!left) fuzz::Finding("the load screen did not answer \"はい\"");
    // (A file above the size cap is named in a message of its own first.)
    if (s.ShowedMessage() && s.host.MessageBoxes.back() == TForm1::SJ("ひらけんがな")) {
      if (!(Take(f) == before)) fuzz::Finding("a refused save changed the party or the counters");
      s.RunUntil(nullptr, 200);
      if (f.GameState != 2) fuzz::Finding("a refused save left the game in state " + std::to_string(f.GameState));
    } else {
      // Accepted: the scene or the battle set-up that follows, for a while.
      bool wasBusy = false;
      s.RunUntil(
          [&] {
            wasBusy = wasBusy || f.GameState == 4 || f.GameState == 99;
            return wasBusy && f.GameState != 4 && f.GameState != 99;
          },
          15000);
      const int state = f.GameState;
      if (state != 4 && state != 99 && !s.host.Finished()) {
        if (!fuzz::AnswersTheMouse(state)) fuzz::Finding("a resumed game is in state " + std::to_string(state));
        if (state == 2 && !s.ShowedMessage()) fuzz::Finding("back at the title without a message");
        if (fuzz::InBattle(state)) {
          const std::string broken = CheckBattleInvariants(f);
          if (!broken.empty()) fuzz::Finding("resumed battle: " + broken);
        }
      }
    }
    if (!s.host.BodyError().empty()) fuzz::Finding("escaped the message loop: " + s.host.BodyError());
  }
  return 0;
}
