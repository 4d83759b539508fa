// The heaviest battle frames on the headless host with pictures made in
// memory: the move choice with the danger zone shown, 22 enemies spread
// over the map; the target choice of an area skill with every tile marked, 30
// units, the panel and the status of the unit under the cursor (the
// heaviest of all); the move choice with 30 units over a fully marked map;
// the result numbers of 16 three-digit hits; and the unit pick with the
// status panel.
#include <benchmark/benchmark.h>

#include <memory>

#include "BattleBuilder.h"
#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"

namespace {

// A picture with a pattern and a pure-green key on every eighth pixel.
std::unique_ptr<Bitmap> Picture(int w, int h, bool keyed) {
  auto b = std::make_unique<Bitmap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b->Row(y)[x] = keyed && ((x + y) % 8 == 0) ? plat::clLime : plat::RGB(x * 7, y * 5, x ^ y);
  return b;
}

struct Battle {
  plat::HeadlessHost host;
  TForm1 form{host};

  // spread: the 22 enemies spread over the open map (each with a skill of
  // range 3), not crowded on the left columns.
  explicit Battle(bool spread = false) {
    Form1 = &form;
    form.BackBuffer.SetSize(640, 480);
    form.BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
    form.BackBuffer.Canvas.FontSize = 14;
    form.BackBuffer.Canvas.FontColor = plat::clWhite;
    form.PanelFrame = *Picture(640, 128, false);
    form.FaceSheet = *Picture(200, 1800, false);
    form.MapPicture = Picture(640, 352, false);
    auto pair = [&](std::unique_ptr<Bitmap>& orL, std::unique_ptr<Bitmap>& andL, int w, int h) {
      auto p = Picture(w, h, true);
      orL = std::make_unique<Bitmap>();
      andL = std::make_unique<Bitmap>();
      plat::BrushCopy(*orL, *p, plat::clLime, plat::clBlack);
      plat::BrushCopy(*andL, *p, plat::clLime, plat::clWhite);
    };
    pair(form.UnitSprites, form.UnitSpritesMask, 64, 576);
    pair(form.DigitSheet, form.DigitSheetMask, 96, 73);
    pair(form.TurnBanner, form.TurnBannerMask, 150, 150);
    form.SelectSheet = Picture(640, 128, false);

    // 30 units on the left columns, the rest of the map free and marked.
    battletest::BattleBuilder<TForm1> b(form);
    b.Open(1, 1);
    for (int i = 0; i < 30; ++i) {
      PDATA u;
      u.Name = TForm1::SJ("ユニット") + std::to_string(i);
      u.Hp = u.HpMax = 120;
      u.Sp = u.SpMax = 30;
      u.Attack = 50;
      u.Defence = 30;
      u.Move = 5;
      u.Level = 12;
      u.Exp = 40;
      u.Acted = i % 3 == 0;
      if (spread && i >= 8) {
        const int k = i - 8;  // 22 enemies: columns 6 to 19, rows in steps
        b.Put(i, 8 + i % 10, u, 6 + (k * 5) % 14, (k * 3) % 11);
        form.Units[i].Skill[0] = 6;
      } else {
        b.Put(i, i < 8 ? i : 8 + i % 10, u, i / 11, i % 11);
      }
    }
    if (spread) b.SetSkill(6, 0, 3);
  }
};

// Draws frames of battle state `state` as long as the benchmark runs.
void Frames(benchmark::State& st, Battle& b, int state) {
  for (auto _ : st) {
    b.form.GameState = state;
    b.form.BattleFrame();
    benchmark::DoNotOptimize(b.form.BackBuffer.Pixels());
  }
}

// State 9, aiming an area skill: range marks on half the map, target marks
// on the other half, the cursor on a unit (its status shown below).
void BM_TargetChoiceFull(benchmark::State& st) {
  Battle b;
  for (int x = 0; x < MapW; ++x)
    for (int y = 0; y < MapH; ++y) b.form.ReachGrid[Cell(x, y)] = x >= 3 && (x + y) % 2 ? 2 : 1;
  b.form.Skills[5].Reach = 6;
  b.form.Units[3].Skill[0] = 5;
  b.form.CurrentUnit = 3;
  b.form.ChosenSlot = 0;
  b.host.MoveMouse(1 * 32 + 16, 5 * 32 + 16);  // unit 16
  Frames(st, b, 9);
}
BENCHMARK(BM_TargetChoiceFull)->Unit(benchmark::kMicrosecond);

// The party's move choice with the danger zone shown (D): 30 units, 22 of
// them enemies spread over the map, the move marks, the zone's tint and
// the status of the unit under the cursor. As long as the zone is worked
// out in the frame, this is the heaviest frame.
void BM_DangerZoneShown(benchmark::State& st) {
  Battle b(true);
  for (int x = 0; x < MapW; ++x)
    for (int y = 0; y < MapH; ++y) b.form.ReachGrid[Cell(x, y)] = x < 6 ? 1 : 0;
  b.form.CurrentUnit = 3;
  b.form.DangerKey = true;
  b.host.MoveMouse(0 * 32 + 16, 3 * 32 + 16);  // unit 3
  Frames(st, b, 6);
}
BENCHMARK(BM_DangerZoneShown)->Unit(benchmark::kMicrosecond);

void BM_MoveChoice30Units(benchmark::State& st) {
  Battle b;
  b.host.MoveMouse(320, 160);
  b.form.CurrentUnit = 3;
  Frames(st, b, 6);
}
BENCHMARK(BM_MoveChoice30Units)->Unit(benchmark::kMicrosecond);

void BM_ResultNumbers16(benchmark::State& st) {
  Battle b;
  b.host.MoveMouse(320, 160);
  b.form.HitCount = 16;
  b.form.DefeatedCount = 0;
  b.form.LevelUpFlag = 0;
  for (int i = 0; i < 16; ++i) {
    const int tx = 4 + i % 12, ty = i / 12;
    b.form.HitUnit[i] = i;
    b.form.HitText[i] = std::to_string(900 + i);
    for (int k = 0; k < 3; ++k) {
      b.form.HitDigitX[k][i] = tx * 32 + 3 + 9 * k;
      b.form.HitDigitY[k][i] = ty * 32 + 15;
    }
  }
  for (auto _ : st) {
    b.form.GameState = 10;
    b.form.PhaseTimer = 5;  // every digit on screen, two of them still rising
    b.form.BattleFrame();
    benchmark::DoNotOptimize(b.form.BackBuffer.Pixels());
  }
}
BENCHMARK(BM_ResultNumbers16)->Unit(benchmark::kMicrosecond);

void BM_UnitPickWithStatus(benchmark::State& st) {
  Battle b;
  b.host.MoveMouse(16, 16);  // over slot 0: cursor frame and status panel
  Frames(st, b, 5);
}
BENCHMARK(BM_UnitPickWithStatus)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
