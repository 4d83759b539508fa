// Searches over the 20x11 map grids shared by the party's reach and the
// enemy AI: breadth-first step distances and cheapest movement costs.
//
// Both take predicates on a cell index (Cell(x, y) = x * 11 + y), so each
// caller decides what may be entered. Neighbours are taken in the game's
// order left, up, right, down; the results do not depend on it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "battle/Data.h"

namespace flood {

constexpr int Unreached = -1;

// The four neighbours of (x, y) in the order left, up, right, down.
constexpr int StepX[4] = {-1, 0, 1, 0};
constexpr int StepY[4] = {0, -1, 0, 1};

// Breadth-first step distances from (x, y). A tile other than the start is
// entered only when enter(cell) holds; the start is at distance 0 whatever
// enter says. dist[cell] = number of steps, Unreached where no path exists.
// maxSteps bounds the search (tiles farther away stay Unreached).
template <class Enter>
void StepDistances(int x, int y, int maxSteps, Enter enter, int dist[GridCells]) {
  for (int c = 0; c < GridCells; ++c) dist[c] = Unreached;
  if (!OnMap(x, y)) return;
  int queue[GridCells];
  int head = 0, tail = 0;
  dist[Cell(x, y)] = 0;
  queue[tail++] = Cell(x, y);
  while (head < tail) {
    const int c = queue[head++];
    const int d = dist[c];
    if (d >= maxSteps) continue;
    const int cx = c / MapH, cy = c % MapH;
    for (int k = 0; k < 4; ++k) {
      const int nx = cx + StepX[k], ny = cy + StepY[k];
      if (!OnMap(nx, ny)) continue;
      const int n = Cell(nx, ny);
      if (dist[n] != Unreached || !enter(n)) continue;
      dist[n] = d + 1;
      queue[tail++] = n;
    }
  }
}

// The tiles visited by every walk of 1..r steps from (x, y) through tiles
// where enter(cell) holds (a walk may turn back and revisit tiles): each
// enterable tile within r steps, and the start itself when it is enterable,
// r >= 2 and some neighbour is enterable (step out and back).
// out[cell] = true for each such tile; other cells are left untouched.
template <class Enter>
void StepWalkSet(int x, int y, int r, Enter enter, bool out[GridCells]) {
  if (!OnMap(x, y) || r < 1) return;
  int dist[GridCells];
  StepDistances(x, y, r, enter, dist);
  const int start = Cell(x, y);
  bool anyNeighbour = false;
  for (int c = 0; c < GridCells; ++c) {
    if (c == start || dist[c] < 1) continue;
    out[c] = true;
    if (dist[c] == 1) anyNeighbour = true;
  }
  if (r >= 2 && anyNeighbour && enter(start)) out[start] = true;
}

// Pending cells of the cheapest-cost search in circular buckets keyed by
// cost mod 256, as linked lists over a pool; a cell enters the pool once
// per improvement (at most four times, once from each neighbour) plus the
// start.
class BucketQueue {
 public:
  static constexpr int Buckets = 256;

  BucketQueue() {
    for (int b = 0; b < Buckets; ++b) head_[b] = -1;
  }
  void Push(int c, int d) {
    const int b = d & (Buckets - 1);
    poolCell_[poolUsed_] = int16_t(c);
    poolNext_[poolUsed_] = head_[b];
    head_[b] = int16_t(poolUsed_);
    ++poolUsed_;
    ++pending_;
  }
  // Takes the latest cell pushed at a cost of d's bucket into c; false when
  // that bucket is empty.
  bool Pop(int d, int& c) {
    const int b = d & (Buckets - 1);
    if (head_[b] < 0) return false;
    const int e = head_[b];
    head_[b] = poolNext_[e];
    --pending_;
    c = poolCell_[e];
    return true;
  }
  bool Empty() const { return pending_ == 0; }

 private:
  static constexpr int PoolSize = GridCells * 4 + 1;
  int16_t head_[Buckets];
  int16_t poolCell_[PoolSize];
  int16_t poolNext_[PoolSize];
  int poolUsed_ = 0, pending_ = 0;
};

// Cheapest total entry cost from (x, y) to every tile, over paths whose
// tiles after the start all satisfy enter(cell); entering a tile costs
// cost(cell) >= 0 (zero is allowed). cheapest[cell] = the least cost, or
// Unreached when it exceeds budget or no path exists. The start costs 0.
// A bucket queue (costs are small integers), so the work is linear in the
// map plus the budget.
template <class Cost, class Enter>
void CheapestCosts(int x, int y, int budget, Cost cost, Enter enter, int cheapest[GridCells]) {
  for (int c = 0; c < GridCells; ++c) cheapest[c] = Unreached;
  if (!OnMap(x, y) || budget < 0) return;

  BucketQueue queue;
  bool settled[GridCells] = {};
  // Lowers neighbour n of a cell settled at cost d when the way through it
  // is cheaper and within the budget.
  auto relax = [&](int n, int d) {
    if (settled[n] || !enter(n)) return;
    const int nd = d + std::clamp(int(cost(n)), 0, BucketQueue::Buckets - 1);
    if (nd > budget || (cheapest[n] != Unreached && cheapest[n] <= nd)) return;
    cheapest[n] = nd;
    queue.Push(n, nd);
  };

  cheapest[Cell(x, y)] = 0;
  queue.Push(Cell(x, y), 0);
  for (int d = 0; !queue.Empty() && d <= budget; ++d) {
    // A cell settled at cost d may push neighbours at cost d (zero-cost
    // tiles) into this same bucket, so drain it until it is empty.
    int c = 0;
    while (queue.Pop(d, c)) {
      if (settled[c] || cheapest[c] != d) continue;  // stale entry
      settled[c] = true;
      const int cx = c / MapH, cy = c % MapH;
      for (int k = 0; k < 4; ++k)
        if (OnMap(cx + StepX[k], cy + StepY[k])) relax(Cell(cx + StepX[k], cy + StepY[k]), d);
    }
  }
}

}  // namespace flood
