// Sifting and random swapping.
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <utility>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

// A move list that could not be completed for lack of memory.
#define BDP_MV_OOM (reinterpret_cast<BdpMove*>(1))

// Sort key of one sifting pass: the key count of each variable's level.

BdpMove* bdpNewMove(BdpManager* dd, int x, int y, unsigned flags, int size) {
  // Move records borrow storage from the node allocator, so a move list competes with the diagram
  // for nodes, and a null return means that no record could be had.
  BdpNode* rec = bdpDynamicAllocNode(dd);
  if (rec == nullptr) return nullptr;
  BdpMove* move = reinterpret_cast<BdpMove*>(rec);
  move->x = static_cast<unsigned>(x);
  move->y = static_cast<unsigned>(y);
  move->flags = flags;
  move->size = size;
  move->next = nullptr;
  return move;
}

// Takes null, the out-of-memory marker or a real list. Each record goes back on the node free
// list, so the caller must not touch the list afterwards.
void bdpFreeMoves(BdpManager* dd, BdpMove* moves) {
  while (moves != nullptr && moves != BDP_MV_OOM) {
    // Must be read first: the record is reused as a node below, and setting its free-list link may
    // overwrite this field.
    BdpMove* next = moves->next;
    BdpNode* rec = reinterpret_cast<BdpNode*>(moves);
    rec->ref = 0;
    rec->next = dd->freeNodes;
    dd->freeNodes = rec;
    dd->freeCount++;
    moves = next;
  }
}

static BdpMove* ddSiftingDown(BdpManager* dd, int x, int xHigh) {
  BdpMove* moves = nullptr;
  int xindex = dd->invPerm[x];
  int size = bdp_live(dd), limitSize = size;
  // R limits how much the remaining downward swaps may still save. With size 100, R 8 and best
  // size 95 the loop goes on, since 92 < 95; once R is 4 it stops, since 96 is not below 95.
  int R = bdp_sift_down_bound(dd, x, xHigh);
  int y = x + 1;
  while (y <= xHigh && size - R < limitSize) {
    int yindex = dd->invPerm[y];
    // Done before the swap, while level y still holds yindex and its key count. A variable that
    // has been passed can no longer contribute to the saving.
    if (bdpTestInteract(dd, xindex, yindex))
      R -= static_cast<int>(dd->subtables[y].keys) - bdp_iso(dd, yindex);
    size = bdpSwapInPlace(dd, x, y);
    if (size == 0) goto oom;
    {
      // Recorded before the growth test, so that even the swap that ends the pass can be undone.
      BdpMove* move = bdpNewMove(dd, x, y, 0, size);
      if (move == nullptr) goto oom;
      move->next = moves;
      moves = move;
    }
    // Growth is measured against the best size so far, not the starting one. With maxGrowth 1.5
    // and a best of 100, a size of 150 goes on and 151 stops.
    if (static_cast<double>(size) > static_cast<double>(limitSize) * dd->maxGrowth) break;
    if (size < limitSize) limitSize = size;
    x = y;
    y = x + 1;
  }
  return moves;
oom:
  bdpFreeMoves(dd, moves);
  return BDP_MV_OOM;
}

static BdpMove* ddSiftingUp(BdpManager* dd, int y, int xLow) {
  BdpMove* moves = nullptr;
  int yindex = dd->invPerm[y];
  int limitSize = bdp_live(dd);
  int L = bdp_sift_up_bound(dd, y, xLow);
  int x = y - 1;
  while (x >= xLow && L <= limitSize) {
    int xindex = dd->invPerm[x];
    int size = bdpSwapInPlace(dd, x, y);
    if (size == 0) goto oom;
    // Tested after the swap, unlike in the downward pass: xindex has now moved to level y, so that
    // subtable holds its keys.
    if (bdpTestInteract(dd, xindex, yindex))
      L += static_cast<int>(dd->subtables[y].keys) - bdp_iso(dd, xindex);
    {
      BdpMove* move = bdpNewMove(dd, x, y, 0, size);
      if (move == nullptr) goto oom;
      move->next = moves;
      moves = move;
    }
    if (static_cast<double>(size) > static_cast<double>(limitSize) * dd->maxGrowth) break;
    if (size < limitSize) limitSize = size;
    y = x;
    x = y - 1;
  }
  return moves;
oom:
  bdpFreeMoves(dd, moves);
  return BDP_MV_OOM;
}

// Undoes moves back to the newest position of the best size.
static int ddSiftingBackward(BdpManager* dd, int size, BdpMove* moves) {
  // The starting size competes too. If no move matches it or beats it, the loop below undoes the
  // whole list.
  for (BdpMove* m = moves; m != nullptr; m = m->next)
    if (m->size < size) size = m->size;
  for (BdpMove* m = moves; m != nullptr; m = m->next) {
    // A move's size is the one reached after its swap, so the test comes before undoing it. From
    // 100, sizes 104, 96, 99 are listed as 99, 96, 104: the last swap is undone and the walk stops
    // at 96.
    if (m->size == size) return 1;
    if (bdpSwapInPlace(dd, static_cast<int>(m->x), static_cast<int>(m->y)) == 0) return 0;
  }
  return 1;
}

static int ddSiftingAux(BdpManager* dd, int x, int xLow, int xHigh) {
  int initialSize = bdp_live(dd);
  BdpMove* moveDown = nullptr;
  BdpMove* moveUp = nullptr;
  int result = 1;
  if (x == xLow) {
    moveDown = ddSiftingDown(dd, x, xHigh);
    if (moveDown == BDP_MV_OOM) return 0;
    result = ddSiftingBackward(dd, initialSize, moveDown);
  } else if (x == xHigh) {
    moveUp = ddSiftingUp(dd, x, xLow);
    if (moveUp == BDP_MV_OOM) return 0;
    result = ddSiftingBackward(dd, initialSize, moveUp);
  } else if (x - xLow > xHigh - x) {
    // The nearer end is visited first, which shortens the stretch that is crossed twice.
    moveDown = ddSiftingDown(dd, x, xHigh);
    if (moveDown == BDP_MV_OOM) return 0;
    // The newest move heads the list, and its y is the level where the variable now stands. A null
    // list means it never left x.
    int from = moveDown != nullptr ? static_cast<int>(moveDown->y) : x;
    moveUp = ddSiftingUp(dd, from, xLow);
    if (moveUp == BDP_MV_OOM) {
      bdpFreeMoves(dd, moveDown);
      return 0;
    }
    // Just the second list is undone, because it starts from where the first pass ended.
    result = ddSiftingBackward(dd, initialSize, moveUp);
  } else {
    moveUp = ddSiftingUp(dd, x, xLow);
    if (moveUp == BDP_MV_OOM) return 0;
    int from = moveUp != nullptr ? static_cast<int>(moveUp->x) : x;
    moveDown = ddSiftingDown(dd, from, xHigh);
    if (moveDown == BDP_MV_OOM) {
      bdpFreeMoves(dd, moveUp);
      return 0;
    }
    result = ddSiftingBackward(dd, initialSize, moveDown);
  }
  bdpFreeMoves(dd, moveDown);
  bdpFreeMoves(dd, moveUp);
  return result;
}

int* bdpVarsByLevelSize(BdpManager* dd) {
  int size = dd->size;
  // At least one element is requested, so a null result means failure even when there are no
  // variables. The caller frees the array.
  int* var = static_cast<int*>(bdpTryAlloc(sizeof(int) * (size > 0 ? size : 1)));
  if (var == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  std::vector<unsigned> keys(static_cast<size_t>(size));
  for (int i = 0; i < size; i++) {
    // Keys are gathered by variable index, through perm, because the sort orders indices and not
    // levels. Counts of 5, 9, 5 for indices 0, 1, 2 give the order 1, 0, 2.
    keys[static_cast<size_t>(i)] = dd->subtables[dd->perm[i]].keys;
    var[i] = i;
  }
  // Stable, so that levels of equal size keep their index order.
  std::stable_sort(var, var + size, [&](int a, int b) {
    return keys[static_cast<size_t>(a)] > keys[static_cast<size_t>(b)];
  });
  return var;
}

int bdpSifting(BdpManager* dd, int lower, int upper) {
  int size = dd->size;
  int* var = bdpVarsByLevelSize(dd);
  if (var == nullptr) return 0;
  int result = 1;
  for (int i = 0; i < dd->siftMaxVar && i < size; i++) {
    // Checked between variables, so a sift already begun runs to its end even if it passes the
    // limit.
    if (dd->totalNumberSwapping >= dd->siftMaxSwap) break;
    // Looked up afresh each time, since earlier sifts may have moved this variable to another
    // level.
    int x = dd->perm[var[i]];
    if (x < lower || x > upper || dd->subtables[x].bindVar == 1) continue;
    if (!ddSiftingAux(dd, x, lower, upper)) {
      result = 0;
      break;
    }
  }
  MMfree(var);
  return result;
}

// ---------------------------------------------------------------------------
// Random swapping

// Exchanges the variables of levels x < y, recording every swap.
static BdpMove* ddSwapAny(BdpManager* dd, int x, int y) {
  BdpMove* moves = nullptr;
  int xRef = x, yRef = y;
  int limitSize = bdp_live(dd);
  auto record = [&](int a, int b, int size) -> bool {
    BdpMove* m = bdpNewMove(dd, a, b, 0, size);
    if (m == nullptr) return false;
    m->next = moves;
    moves = m;
    return true;
  };
  int size = 0;
  for (;;) {
    // One level lies between the two: three swaps turn A B C into B A C, B C A, then C B A.
    if (x + 1 == y - 1) {
      size = bdpSwapInPlace(dd, x, x + 1);
      if (size == 0 || !record(x, x + 1, size)) goto oom;
      size = bdpSwapInPlace(dd, y - 1, y);
      if (size == 0 || !record(y - 1, y, size)) goto oom;
      size = bdpSwapInPlace(dd, x, x + 1);
      if (size == 0 || !record(x, x + 1, size)) goto oom;
      // The two variables have crossed, so x and y trade places and the loop carries them outward
      // to each other's starting level.
      std::swap(x, y);
    } else if (x == y - 1) {
      size = bdpSwapInPlace(dd, x, x + 1);
      if (size == 0 || !record(x, x + 1, size)) goto oom;
      std::swap(x, y);
    } else {
      size = bdpSwapInPlace(dd, x, x + 1);
      if (size == 0 || !record(x, x + 1, size)) goto oom;
      size = bdpSwapInPlace(dd, y - 1, y);
      if (size == 0 || !record(y - 1, y, size)) goto oom;
      x = x + 1;
      y = y - 1;
    }
    // x reaches yRef just as y reaches xRef, as their sum stays constant. For levels 2 and 5 the
    // swaps are 2-3, 4-5, 3-4, 4-5, 2-3, which leaves the levels between in their old order.
    if (x + 1 > yRef || static_cast<double>(size) > dd->maxGrowth * limitSize) break;
    if (size < limitSize) limitSize = size;
  }
  // Reached with work to do just when growth stopped the loop early; after a full exchange y
  // equals xRef.
  if (y - 1 >= xRef) {
    size = bdpSwapInPlace(dd, y - 1, y);
    if (size == 0 || !record(y - 1, y, size)) goto oom;
  }
  return moves;
oom:
  bdpFreeMoves(dd, moves);
  return BDP_MV_OOM;
}

void bdpRandomSwapPair(const BdpSubtable* tables, int lower, int upper, BdpReorderMethod heuristic,
                       int* x, int* y) {
  const int nvars = upper - lower + 1;
  // The pivot is the level with the most keys, the first one on a tie. With levels 0 to 5 and
  // pivot 3, y is drawn from 4 to 5 and x from 0 to 1.
  if (heuristic == BDP_REORDER_RANDOM_PIVOT) {
    int pivot = lower;
    for (int l = lower + 1; l <= upper; l++) {
      if (tables[l].keys > tables[pivot].keys) pivot = l;
    }
    *y = pivot == upper ? pivot : pivot + 1 + static_cast<int>(Bdp_Random() % (upper - pivot));
    // Keeps the modulus below from being zero or negative.
    if (pivot - lower < 2) {
      *x = lower;
    } else {
      do {
        *x = lower + static_cast<int>(Bdp_Random() % (pivot - lower - 1));
      } while (*x == *y);
    }
  } else {
    *x = lower + static_cast<int>(Bdp_Random() % nvars);
    // Redraws until the levels differ, which needs a range of at least two levels.
    do {
      *y = lower + static_cast<int>(Bdp_Random() % nvars);
    } while (*x == *y);
  }
  // ddSwapAny expects x to be the smaller level.
  if (*x > *y) std::swap(*x, *y);
}

int bdpSwapping(BdpManager* dd, int lower, int upper, BdpReorderMethod heuristic) {
  // A range of one level or none has no pair to draw, and counts as success.
  if (lower >= upper) return 1;
  int nvars = upper - lower + 1;
  for (int i = 0; i < nvars; i++) {
    if (dd->totalNumberSwapping >= dd->siftMaxSwap) break;
    int x, y;
    bdpRandomSwapPair(dd->subtables, lower, upper, heuristic, &x, &y);
    int previousSize = bdp_live(dd);
    BdpMove* moves = ddSwapAny(dd, x, y);
    if (moves == BDP_MV_OOM) return 0;
    // Sizes are recorded after every single swap, so the best position may be a partly finished
    // exchange, or the order before it.
    int ok = ddSiftingBackward(dd, previousSize, moves);
    bdpFreeMoves(dd, moves);
    if (!ok) return 0;
  }
  return 1;
}
