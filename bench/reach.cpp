// Movement and skill reach: the searches the game uses, and the literal
// path-exploring walk they replace where that walk finishes at all.
#include <benchmark/benchmark.h>

#include "../tests/unit/ReachOracle.h"
#include "BattleBuilder.h"
#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"

namespace {

// Times the form's movement and skill searches beside the oracle's literal walks on the same
// layout. Each benchmark builds its Field before the timed loop and then repeats one search on it.
// The form's searches work in its own ReachGrid, while the walks take the form's terrain and kind
// grids with a separate local array for the result.
struct Field {
  plat::HeadlessHost host;
  TForm1 form{host};

  // An open map of one cost, a few units standing about, the mover in the middle.
  Field(int cost, int move) {
    battletest::BattleBuilder<TForm1> b(form);
    b.Open(cost);
    // With i = 4 the unit stands in the mover's column 10, at row 12 % MapH; a new layout must
    // keep it off row 5.
    for (int i = 0; i < 8; ++i) b.Put(1 + i, 8 + i, PDATA(), 2 + 2 * i, (i * 3) % MapH);
    PDATA u;
    u.Move = move;
    b.Put(0, 0, u, 10, 5);
  }
};

// Has no literal counterpart: steps that cost nothing never use up the movement, so a walk along
// every path would not run out.
void BM_MoveReach_Cost0(benchmark::State& state) {
  Field f(0, int(state.range(0)));
  for (auto _ : state) {
    f.form.MoveReach(0);
    benchmark::DoNotOptimize(f.form.ReachGrid);
  }
}
BENCHMARK(BM_MoveReach_Cost0)->Arg(6);

void BM_MoveReach_Cost1(benchmark::State& state) {
  Field f(1, int(state.range(0)));
  for (auto _ : state) {
    f.form.MoveReach(0);
    benchmark::DoNotOptimize(f.form.ReachGrid);
  }
}
BENCHMARK(BM_MoveReach_Cost1)->Arg(4)->Arg(6)->Arg(8);

void BM_MoveWalkLiteral_Cost1(benchmark::State& state) {
  Field f(1, int(state.range(0)));
  int reach[GridCells];
  const oracle::Maps m{f.form.TerrainGrid, f.form.KindGrid, reach};
  for (auto _ : state) {
    // 10, 5 repeats the tile Field gives slot 0; move both together, or the timings stop being
    // comparable.
    oracle::MoveReach(m, 10, 5, int(state.range(0)));
    benchmark::DoNotOptimize(reach);
  }
}
BENCHMARK(BM_MoveWalkLiteral_Cost1)->Arg(4)->Arg(6)->Arg(8);

void BM_AreaReach(benchmark::State& state) {
  Field f(1, 0);
  f.form.Skills[5].Reach = 6;
  f.form.Skills[5].Range = int(state.range(0));
  f.form.Units[0].Skill[0] = 5;
  for (auto _ : state) {
    f.form.SkillReach(0, 0);
    benchmark::DoNotOptimize(f.form.ReachGrid);
  }
}
BENCHMARK(BM_AreaReach)->Arg(4)->Arg(8);

void BM_AreaWalkLiteral(benchmark::State& state) {
  Field f(1, 0);
  int reach[GridCells];
  const oracle::Maps m{f.form.TerrainGrid, f.form.KindGrid, reach};
  for (auto _ : state) {
    // The 6 matches the Reach set in BM_AreaReach, and the argument its Range.
    oracle::SkillReach(m, 10, 5, 6, int(state.range(0)));
    benchmark::DoNotOptimize(reach);
  }
}
BENCHMARK(BM_AreaWalkLiteral)->Arg(4)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
