// Movement and skill reach: the searches the game uses, and the literal
// path-exploring walk they replace where that walk finishes at all.
#include <benchmark/benchmark.h>

#include "../tests/unit/ReachOracle.h"
#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"

namespace {

struct Field {
  plat::HeadlessHost host;
  TForm1 form{host};

  // An open map of one cost, a few units standing about, the mover in the middle.
  Field(int cost, int move) {
    for (int c = 0; c < GridCells; ++c) {
      form.TerrainGrid[c] = cost;
      form.KindGrid[c] = Nothing;
    }
    for (int i = 0; i < 8; ++i) form.KindGrid[Cell(2 + 2 * i, (i * 3) % MapH)] = 8 + i;
    PDATA& u = form.Units[0];
    u.X = 10, u.Y = 5, u.Kind = 0, u.Alive = 1, u.Move = move;
    form.KindGrid[Cell(10, 5)] = 0;
  }
};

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
    oracle::SkillReach(m, 10, 5, 6, int(state.range(0)));
    benchmark::DoNotOptimize(reach);
  }
}
BENCHMARK(BM_AreaWalkLiteral)->Arg(4)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
