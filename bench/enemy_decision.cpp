// One enemy's decision on a crowded maze: 29 party units, a skill of range
// 6, the enemy's movement reach already in ReachGrid (as at the start of
// its turn). Each iteration restores the grids and the enemy's tile first;
// BM_RestoreOnly measures that part alone.
#include <benchmark/benchmark.h>

#include <cstring>

#include "BattleBuilder.h"
#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"

namespace {

struct Maze {
  plat::HeadlessHost host;
  TForm1 form{host};
  Grid kind, unit, reach;
  int ex = 0, ey = 0;

  // Walls in columns 3, 7, 11 and 15 with a gap at alternate ends, so the
  // way from the enemy's corner to the party snakes through the map.
  Maze(int shape, int enemyX, int enemyY, bool walls = true) {
    TForm1& f = form;
    battletest::BattleBuilder<TForm1> b(f);
    b.Open();
    for (int x = 0; x < MapW; ++x)
      for (int y = 0; y < MapH; ++y) {
        const bool wall = walls && (x == 3 || x == 11) ? y < 10 : (x == 7 || x == 15) ? y > 0 : false;
        f.TerrainGrid[Cell(x, y)] = wall ? 255 : 1 + (x + y) % 2;
      }
    int slot = 0;
    for (int x = MapW - 1; x >= 0 && slot < 29; --x)
      for (int y = 0; y < MapH && slot < 29; ++y) {
        if (f.TerrainGrid[Cell(x, y)] == 255 || (x + y) % 2 != 0) continue;
        PDATA u;
        u.HpMax = 40;
        u.Hp = 5 + slot;  // several weak ones, to exercise every rule
        u.TargetPriority = slot % 3;
        b.Put(slot, slot % 8, u, x, y);
        ++slot;
      }
    PDATA e;
    e.Move = 6;
    b.Put(29, 8, e, enemyX, enemyY);
    b.SetSkill(49, shape, 6);
    b.Give(29, 0, 49);
    f.ActingEnemy = 29;
    f.MoveReach(29);
    std::memcpy(kind, f.KindGrid, sizeof kind);
    std::memcpy(unit, f.UnitGrid, sizeof unit);
    std::memcpy(reach, f.ReachGrid, sizeof reach);
    ex = enemyX;
    ey = enemyY;
  }

  void Restore() {
    std::memcpy(form.KindGrid, kind, sizeof kind);
    std::memcpy(form.UnitGrid, unit, sizeof unit);
    std::memcpy(form.ReachGrid, reach, sizeof reach);
    form.Units[29].X = ex;
    form.Units[29].Y = ey;
  }
};

// Args: skill shape (0 diamond, 1 lines, 2 burst), enemy column, walls
// (1 the maze, 0 open ground, where every diamond covers the most tiles).
void BM_EnemyDecision(benchmark::State& state) {
  Maze m(int(state.range(0)), int(state.range(1)), 5, state.range(2) != 0);
  for (auto _ : state) {
    m.Restore();
    m.form.EnemyDecision();
    benchmark::DoNotOptimize(m.form.ChoiceFlag);
  }
  state.counters["attacks"] = m.form.ChoiceFlag;
  state.counters["target"] = m.form.CurrentUnit;
}
BENCHMARK(BM_EnemyDecision)
    ->Args({0, 0, 1})
    ->Args({0, 9, 1})
    ->Args({1, 0, 1})
    ->Args({1, 9, 1})
    ->Args({2, 9, 1})
    ->Args({0, 0, 0})
    ->Args({2, 0, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_RestoreOnly(benchmark::State& state) {
  Maze m(0, 0, 5);
  for (auto _ : state) {
    m.Restore();
    benchmark::DoNotOptimize(m.form.ReachGrid[0]);
  }
}
BENCHMARK(BM_RestoreOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
