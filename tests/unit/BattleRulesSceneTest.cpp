// The battle scene of an attack and the closing pictures of victory and
// defeat, played on the headless host with pictures whose parts each have a
// colour of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameFixture.h"
#include "TextProbe.h"
#include "app/Unit1.h"
#include "support/BattleBuilder.h"

namespace {

using plat::Bitmap;
using plat::RGB;
using plat::TColor;

// These flat colours let one pixel name the layer it came from, so the tests below sample single
// points instead of comparing whole pictures.
constexpr TColor kFrame = RGB(20, 20, 80);
constexpr TColor kBackground = RGB(30, 90, 30);
constexpr TColor kBackgroundOutside = RGB(90, 0, 0);  // beyond the top-left 240 x 240
constexpr TColor kOld = RGB(5, 5, 5);
inline TColor DefenderColour(int kind) { return RGB(100, 10 * kind, 200); }
inline TColor EffectColour(int f) { return RGB(220, 10 * f, 40); }
// Column 0 is the face of a unit that attacks and column 1 that of a unit that is hit; each kind
// has its own row, so a wrong row or column changes the colour.
inline TColor FaceColour(int column, int kind) { return RGB(column == 0 ? 60 : 160, 10 * kind, 120); }
// Each column of the closing pictures has its own colour.
inline TColor ColumnColour(int x, int which) { return RGB(x & 255, x >> 8, which); }

// Fixture for one attack between Units[0] and Units[1]. SetUp prepares the shared pictures,
// SetUpUnits the pair and their skill, and Play runs the scene, after which the tests read
// host.Presents.
class SceneTest : public GameFixture {
 protected:
  int attacker = 0, target = 1;

  void SetUp() override {
    GameFixture::SetUp();
    form->ExeDir = ExeDir();
    form->BackBuffer.SetSize(640, 480);
    // Whatever a scene or closing picture leaves undrawn keeps kOld, which ExpectDoors relies on
    // for the part not yet covered.
    form->BackBuffer.FillRect(0, 0, 640, 480, kOld);
    form->BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
    form->BackBuffer.Canvas.FontSize = 14;
    form->BackBuffer.Canvas.FontColor = plat::clWhite;
    form->FaceSheet.SetSize(200, 1800);
    // 18 kinds of 100 pixels each fill the sheet's 1800 rows, with the two faces side by side.
    for (int k = 0; k < 18; ++k)
      for (int c = 0; c < 2; ++c)
        form->FaceSheet.FillRect(c * 100, k * 100, c * 100 + 100, k * 100 + 100, FaceColour(c, k));
    // The tests read each presented picture's pixels afterwards, so the host has to keep them.
    host.SetKeepFrames(true);

    WritePicture("lc\\btl_waku.lc", 640, 480, kFrame);
    // The background file is larger than the part the scene shows; the second colour gives away a
    // copy that takes more than 240 x 240.
    Bitmap bk(640, 352);
    bk.FillRect(0, 0, 640, 352, kBackgroundOutside);
    bk.FillRect(0, 0, 240, 240, kBackground);
    WriteBitmap("lc\\btl_bk07.lc", bk);
    // Picks btl_bk07.lc, written just above, so the number and the file name must change together.
    form->MapPictureNo = 7;
  }

  // Defender and effect pictures for a skill of `frames` frames: each has a
  // key-green border (10 px for the defender, 20 px for the effect), so the
  // layers below show through it.
  void WriteScenePictures(int skillId, int kind, int frames) {
    Bitmap d(240, 240);
    d.FillRect(0, 0, 240, 240, plat::clLime);
    d.FillRect(10, 10, 230, 230, DefenderColour(kind));
    WriteBitmap("lc\\bd" + TForm1::ZeroPad(std::to_string(kind), 2) + ".lc", d);
    // With 0 frames the file still gets one 240-pixel row of plain key green, so there is a real
    // picture to load.
    Bitmap e(240, 240 * std::max(frames, 1));
    e.FillRect(0, 0, 240, e.Height(), plat::clLime);
    // Frames are stacked downwards: frame 2 starts at y 480 and its coloured part covers rows 500
    // to 699.
    for (int f = 0; f < frames; ++f) e.FillRect(20, f * 240 + 20, 220, f * 240 + 220, EffectColour(f));
    WriteBitmap("lc\\ba" + TForm1::ZeroPad(std::to_string(skillId), 2) + ".lc", e);
  }

  // Puts skill 12 in the attacker's slot 0, which is the slot Play uses by default, and writes the
  // pictures for that skill and the target's kind. Call it before Play; the target starts at 100
  // of 100 hit points, so a test's Hp reads as a percentage.
  void SetUpUnits(int attackerKind, int targetKind, int frames) {
    PDATA& a = form->Units[attacker];
    a.Kind = attackerKind, a.X = 3, a.Y = 3, a.Alive = 1, a.Attack = 10;
    a.Skill[0] = 12;
    PDATA& t = form->Units[target];
    t.Kind = targetKind, t.X = 4, t.Y = 3, t.Alive = 1, t.Hp = t.HpMax = 100;
    // Reactions of clearly different widths (10, 100, 200, 300 pixels).
    t.Line[0] = "a";
    t.Line[1] = std::string(10, 'a');
    t.Line[2] = std::string(20, 'a');
    t.Line[3] = std::string(30, 'a');
    form->Skills[12].Frames = frames;
    // Without a shout, the reaction is the scene's one text, unless a test sets a shout itself.
    form->Skills[12].Shout = "";
    WriteScenePictures(12, targetKind, frames);
  }

  // Runs BattleScene as the host's body. The stop condition is never true, so the run goes on
  // until the body ends or the limit of 60000 is reached. A failed ASSERT here leaves this helper
  // but not the calling test.
  void Play(int slot = 0) {
    TForm1* f = form.get();
    const int a = attacker, t = target;
    host.Start([f, a, t, slot] { f->BattleScene(a, t, slot); });
    host.RunUntil([] { return false; }, 60000);
    ASSERT_TRUE(host.Finished());
    ASSERT_EQ(host.BodyError(), "");
  }

  // Which reaction line shows at (x, y): judged by the width of the white text.
  static int ReactionShown(const Bitmap& b, int x, int y) {
    int right = -1;
    for (int yy = y; yy < y + 19; ++yy)
      for (int xx = x; xx < 640; ++xx) {
        const TColor c = b.Pixel(xx, yy);
        // All three channels must exceed 200, which white text meets and none of the fixture's
        // picture colours does.
        if (((c >> 16) & 255) > 200 && ((c >> 8) & 255) > 200 && (c & 255) > 200 && xx > right) right = xx;
      }
    if (right < 0) return -1;
    const int w = right - x;
    return w < 50 ? 0 : w < 150 ? 1 : w < 250 ? 2 : 3;
  }
};

TEST_F(SceneTest, PartyAttackLayoutFramesAndTiming) {
  SetUpUnits(2, 9, 3);
  // Set to a nonzero value so that the 0 checked at the end must come from the scene.
  form->PresentFrame = 1;
  const uint32_t start = host.Now();
  Play();
  ASSERT_EQ(host.Presents.size(), 3u);
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const Bitmap& p = host.Presents[f].picture;
    // The first frame appears without a wait and the others follow at 66 and 132.
    EXPECT_EQ(host.Presents[f].time, start + 66u * f);
    EXPECT_EQ(p.Pixel(5, 200), kFrame);
    EXPECT_EQ(p.Pixel(60, 60), FaceColour(0, 2));    // attacker, top left
    EXPECT_EQ(p.Pixel(580, 420), FaceColour(1, 9));  // target hurt, bottom right
    // The 240 x 240 scene starts at (200, 120). This point is 5 pixels in, inside the defender's
    // 10-pixel key-green border, so the background shows; the next is 15 pixels in, past that
    // border but still inside the effect's 20, so the defender shows.
    EXPECT_EQ(p.Pixel(205, 125), kBackground);
    EXPECT_EQ(p.Pixel(215, 135), DefenderColour(9));
    EXPECT_EQ(p.Pixel(320, 240), EffectColour(f));
    EXPECT_EQ(p.Pixel(439, 359), kBackground);
    EXPECT_EQ(p.Pixel(445, 365), kFrame);  // nothing drawn beyond the 240 x 240
  }
  // The last frame is held for its full 66 as well, so three frames take 198.
  EXPECT_EQ(host.Now(), start + 3u * 66u);
  EXPECT_EQ(form->PresentFrame, 0);
  EXPECT_EQ(ReactionShown(host.Presents[0].picture, 14, 373), 0);
}

TEST_F(SceneTest, EnemyAttackSwapsTheSides) {
  SetUpUnits(11, 1, 2);
  form->Units[target].Hp = 60;
  Play();
  ASSERT_EQ(host.Presents.size(), 2u);
  const Bitmap& p = host.Presents[1].picture;
  EXPECT_EQ(p.Pixel(60, 60), FaceColour(1, 1));     // the party unit hit, top left
  EXPECT_EQ(p.Pixel(580, 420), FaceColour(0, 11));  // the enemy, bottom right
  EXPECT_EQ(p.Pixel(215, 135), DefenderColour(1));
  EXPECT_EQ(ReactionShown(p, 145, 13), 1);
}

// A party attacker's shout stands at the top, an enemy's at the bottom.
class SceneShoutTest : public SceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SceneShoutTest, TheShoutStandsBesideTheAttackersFace) {
  const bool party = GetParam();
  // Kinds below 8 belong to the party, so 2 against 9 is a party attack and 11 against 1 an enemy
  // one.
  SetUpUnits(party ? 2 : 11, party ? 9 : 1, 1);
  form->Skills[12].Shout = "Shout!";
  Play();
  ASSERT_EQ(host.Presents.size(), 1u);
  const Bitmap& p = host.Presents[0].picture;
  EXPECT_EQ(textprobe::DrawnAt(p, party ? 145 : 14, party ? 13 : 373, "Shout!", plat::clWhite, 14), "");
}
INSTANTIATE_TEST_SUITE_P(Sides, SceneShoutTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Party" : "Enemy"); });

TEST_F(SceneTest, ReactionFollowsTheHitPointsBeforeTheHit) {
  const struct { int hp, line; } cases[] = {{100, 0}, {76, 0}, {75, 1}, {51, 1}, {50, 2}, {26, 2}, {25, 3}, {1, 3}};
  SetUpUnits(0, 8, 1);
  for (const auto& c : cases) {
    form->Units[target].Hp = c.hp;
    // A scene per case would need a fresh host; the layout is the same, so
    // draw it on the test's side of the host once per case.
    SCOPED_TRACE("Hp " + std::to_string(c.hp));
    plat::HeadlessHost h;
    TForm1 f(h);
    f.ExeDir = ExeDir();
    f.BackBuffer.SetSize(640, 480);
    f.BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
    // The new form has none of what SetUp put into the fixture's form, so the scene's inputs are
    // copied over; the picture files are shared through ExeDir.
    f.FaceSheet = form->FaceSheet;
    f.Units[0] = form->Units[attacker];
    f.Units[1] = form->Units[target];
    f.Skills[12] = form->Skills[12];
    f.MapPictureNo = 7;
    h.SetKeepFrames(true);
    h.Start([&f] { f.BattleScene(0, 1, 0); });
    h.RunUntil([] { return false; }, 60000);
    ASSERT_EQ(h.Presents.size(), 1u);
    EXPECT_EQ(ReactionShown(h.Presents[0].picture, 14, 373), c.line);
  }
}

TEST_F(SceneTest, NoFramesStillLoadsAndClears) {
  SetUpUnits(0, 8, 0);
  form->PresentFrame = 1;
  Play();
  EXPECT_TRUE(host.Presents.empty());
  EXPECT_EQ(form->PresentFrame, 0);
  // No frame was presented, but the frame picture did reach the back buffer, so loading and
  // drawing it does not depend on the frame count.
  EXPECT_EQ(form->BackBuffer.Pixel(5, 200), kFrame);
}

TEST_F(SceneTest, MissingPictureRaisesTheLoadError) {
  SetUpUnits(0, 8, 2);
  std::filesystem::remove(Real("lc\\bd08.lc"));
  TForm1* f = form.get();
  std::string error;
  host.Start([f, &error] {
    // The error is caught inside the body so that its text can be checked; if nothing is thrown,
    // the string stays empty and the search below fails.
    try {
      f->BattleScene(0, 1, 0);
    } catch (const plat::Error& e) {
      error = e.what();
    }
  });
  host.RunUntil([] { return false; }, 60000);
  EXPECT_NE(error.find("bd08.lc"), std::string::npos) << error;
}

// The skill reaches an ally on (3, 2) and an enemy behind it on (4, 2). Both are hit, but the one
// scene played shows the enemy.
TEST_F(SceneTest, PlayerActionWithAnimationShowsTheFirstEnemyOfALine) {
  battletest::BattleBuilder<TForm1> board(*form);
  board.Open();
  PDATA unit;
  unit.Hp = unit.HpMax = 100, unit.Level = 1;
  board.Put(0, 0, unit, 2, 2).Attack = 20;
  board.Put(1, 3, unit, 3, 2);   // ally first on the line
  board.Put(2, 10, unit, 4, 2);  // then the enemy
  board.Give(0, 0, 13);
  ADATA& k = board.SetSkill(13, 1, 3);
  k.Power = 1.0;
  k.Frames = 2;
  WriteScenePictures(13, 10, 2);
  // The ally's picture exists too, so choosing the wrong unit shows up as a wrong colour and not
  // as a load error.
  WriteScenePictures(13, 3, 2);
  form->AnimationOn = 1;
  form->CurrentUnit = 0;
  form->ChosenSlot = 0;
  form->CursorTileX = 3, form->CursorTileY = 2;
  form->GameState = 9;
  TForm1* f = form.get();
  host.Start([f] {
    f->SkillReach(0, 0);
    f->ResolvePlayerAction();
  });
  host.RunUntil([] { return false; }, 60000);
  // One scene of 2 frames gives 2 pictures; a scene for each unit hit would give 4.
  ASSERT_EQ(host.Presents.size(), 2u);  // one scene only
  EXPECT_EQ(host.Presents[0].picture.Pixel(215, 135), DefenderColour(10));
  EXPECT_EQ(form->HitCount, 2);
  EXPECT_EQ(form->GameState, 10);
}

// ---- victory and defeat -------------------------------------------------------

class ClosingTest : public SceneTest {
 protected:
  void WriteClosing(const std::string& rel, int which) {
    Bitmap q(640, 480);
    for (int x = 0; x < 640; ++x) q.FillRect(x, 0, x + 1, 480, ColumnColour(x, which));
    WriteBitmap(rel, q);
  }

  // The doors at step j (n = 320 - 40 j).
  void ExpectDoors(const Bitmap& p, int j, int which) {
    // The picture's halves slide in from the sides, inner edges first. At step 4, n is 160: x 100
    // shows column 260, x 500 shows column 340, and 160 to 479 is still old. Step 0 shows nothing
    // of the picture and step 8 all of it.
    const int n = 320 - 40 * j;
    SCOPED_TRACE("step " + std::to_string(j));
    // 279/280 and 359/360 straddle the door edges of step 7, where n is 40, and 319/320 the seam
    // where the halves meet.
    for (int x : {0, 100, 279, 280, 319, 320, 359, 360, 500, 639}) {
      TColor want = kOld;
      if (x < 320 - n) want = ColumnColour(x + n, which);
      if (x >= 320 + n) want = ColumnColour(x - n, which);
      EXPECT_EQ(p.Pixel(x, 240), want) << "x " << x;
    }
  }

  // A track that is still playing when the battle ends.
  std::string WriteTrack() {
    WriteMidi("mus\\vl_05.mid", 100000);
    return ExeDir() + "mus\\vl_05.mid";
  }
};

TEST_F(ClosingTest, VictoryClosesWritesExperienceBackAndRunsTheNextScene) {
  WriteClosing("lc\\kati.lc", 1);
  form->UnitCount = 4;
  form->Units[0].Kind = 2, form->Units[0].Exp = 99, form->Units[0].Alive = 1;
  // A fallen unit's experience goes back to the roster as well, as the check of Roster[5] shows.
  form->Units[1].Kind = 5, form->Units[1].Exp = 17, form->Units[1].Alive = 0;  // fallen
  form->Units[2].Kind = 9, form->Units[2].Exp = 60;
  form->Units[3].Kind = 0, form->Units[3].Exp = 3;
  // Its 44 must not reach Roster[1], whose 7 is checked below; a loop running past UnitCount would
  // overwrite it.
  form->Units[4].Kind = 1, form->Units[4].Exp = 44;  // beyond UnitCount
  form->Roster[1].Exp = 7;
  // The scene that follows is ScenarioNo + 1, hence snr_05.sx in the error.
  form->ScenarioNo = 4;
  form->GameState = 99;
  TForm1* f = form.get();
  std::string error;
  int stateWhenTheSceneStarts = -1;
  plat::HeadlessHost* h = &host;
  const std::string track = WriteTrack();
  host.Start([f, h, track, &error, &stateWhenTheSceneStarts] {
    h->MidiOpen(track);
    h->MidiPlay(false);
    try {
      f->Victory();
    } catch (const plat::Error& e) {
      error = e.what();  // no script in this folder: the scene reports it
      stateWhenTheSceneStarts = f->GameState;
    }
  });
  const uint32_t start = host.Now();
  host.RunUntil([] { return false; }, 60000);

  ASSERT_EQ(host.Presents.size(), 9u);
  for (int j = 0; j < 9; ++j) {
    EXPECT_EQ(host.Presents[j].time, start + 66u * j);
    ExpectDoors(host.Presents[j].picture, j, 1);
  }
  // Nine steps of 66 make 594, and the finished picture then stays for at least another 1000.
  EXPECT_GE(host.Now(), start + 66u * 9 + 1000);
  bool stopped = false;
  for (const auto& m : host.Music) stopped |= m.what.rfind("stop", 0) == 0;
  EXPECT_TRUE(stopped);

  // The roster row is the unit's Kind, not its slot: Units[0] of kind 2 writes to Roster[2].
  EXPECT_EQ(form->Roster[2].Exp, 99);
  EXPECT_EQ(form->Roster[5].Exp, 17);
  EXPECT_EQ(form->Roster[0].Exp, 3);
  EXPECT_EQ(form->Roster[1].Exp, 7);
  EXPECT_EQ(stateWhenTheSceneStarts, 4);
  EXPECT_NE(error.find("snr_05.sx"), std::string::npos) << error;
}

TEST_F(ClosingTest, DefeatClosesAndReturnsToTheTitle) {
  WriteClosing("lc\\make.lc", 2);
  form->Options.MakeDesigned();  // no options read here: the designed game, no retry question
  form->GameState = 99;
  form->Roster[2].Exp = 12;
  // The 80 differs from the roster's 12, so a write-back after a defeat would be seen.
  form->Units[0].Kind = 2, form->Units[0].Exp = 80;
  form->UnitCount = 1;
  // Starts with the cursor hidden, so the arrow checked at the end must have been set by Defeat.
  host.SetCursor(plat::crNone);
  TForm1* f = form.get();
  plat::HeadlessHost* h = &host;
  const std::string track = WriteTrack();
  host.Start([f, h, track] {
    h->MidiOpen(track);
    h->MidiPlay(false);
    f->Defeat();
  });
  const uint32_t start = host.Now();
  host.RunUntil([] { return false; }, 60000);
  ASSERT_EQ(host.Presents.size(), 9u);
  ExpectDoors(host.Presents[0].picture, 0, 2);
  ExpectDoors(host.Presents[4].picture, 4, 2);
  ExpectDoors(host.Presents[8].picture, 8, 2);
  EXPECT_GE(host.Now(), start + 66u * 9 + 1000);
  EXPECT_EQ(form->GameState, 2);
  EXPECT_EQ(host.GetCursor(), plat::crArrow);
  EXPECT_EQ(form->Roster[2].Exp, 12);  // a lost battle writes no experience back
}

}  // namespace
