// The ZDD reordering methods: sifting, random swapping, group sifting,
// symmetric sifting and linear sifting, all measured by the ZDD node count.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

// A move list that could not be completed for lack of memory.
#define ZDD_MV_OOM (reinterpret_cast<BdpMove*>(1))

// The sort of one pass, owned by it: the variable indices and their key,
// the key count of each variable's level.
struct ZddSort {
  int* var = nullptr;
  unsigned* entry = nullptr;
};

// Orders the first n indices by decreasing key, keeping equal keys in order.
static void zdd_sort_by_keys(int* var, int n, const unsigned* entry) {
  std::stable_sort(var, var + n, [entry](int a, int b) { return entry[a] > entry[b]; });
}

// Allocates the sort key and an array of n variable indices; null (with
// the error code set) when memory ran out.
static int* zdd_alloc_sort(BdpManager* dd, int n, ZddSort* sort) {
  size_t count = static_cast<size_t>(dd->zddSize > 0 ? dd->zddSize : 1);
  sort->entry = static_cast<unsigned*>(bdpTryAlloc(sizeof(unsigned) * count));
  sort->var = static_cast<int*>(bdpTryAlloc(sizeof(int) * (n > 0 ? n : 1)));
  if (sort->entry == nullptr || sort->var == nullptr) {
    MMfree(sort->entry);
    MMfree(sort->var);
    *sort = ZddSort{};
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  return sort->var;
}

static void zdd_free_sort(ZddSort* sort) {
  MMfree(sort->var);
  MMfree(sort->entry);
  *sort = ZddSort{};
}

// Every variable index, largest level first.
static int* zdd_sorted_vars(BdpManager* dd, ZddSort* sort) {
  int* var = zdd_alloc_sort(dd, dd->zddSize, sort);
  if (var == nullptr) return nullptr;
  for (int i = 0; i < dd->zddSize; i++) {
    sort->entry[i] = dd->zddSubtables[dd->permZdd[i]].keys;
    var[i] = i;
  }
  zdd_sort_by_keys(var, dd->zddSize, sort->entry);
  return var;
}

static inline int zdd_size(BdpManager* dd) {
  return static_cast<int>(dd->zddKeys);
}
static inline bool zdd_too_big(BdpManager* dd, int size, int limit) {
  return static_cast<double>(size) > dd->maxGrowth * static_cast<double>(limit);
}
static inline int zdd_min(int a, int b) {
  return a < b ? a : b;
}

static bool zdd_record(BdpManager* dd, BdpMove** moves, int x, int y, unsigned flags, int size) {
  BdpMove* m = bdpNewMove(dd, x, y, flags, size);
  if (m == nullptr) return false;
  m->next = *moves;
  *moves = m;
  return true;
}

// ---------------------------------------------------------------------------
// Group rings: the bottom level of a group points to its top, every other
// level to the next one down.

static inline int zdd_next(BdpManager* dd, int x) {
  return static_cast<int>(dd->zddSubtables[x].groupNext);
}
static inline void zdd_set_next(BdpManager* dd, int x, int y) {
  dd->zddSubtables[x].groupNext = static_cast<unsigned>(y);
}
static inline bool zdd_singleton(BdpManager* dd, int x) {
  return zdd_next(dd, x) == x;
}
static int zdd_bottom(BdpManager* dd, int x) {
  while (zdd_next(dd, x) > x) x = zdd_next(dd, x);
  return x;
}
static int zdd_top(BdpManager* dd, int x) {
  return zdd_next(dd, zdd_bottom(dd, x));
}

static int zdd_group_exchange(BdpManager* dd, int x, int y, int* swapx, int* swapy) {
  return bdpExchangeGroups(dd, dd->zddSubtables, bdpZddSwapInPlace, x, y, swapx, swapy);
}

static int zddGroupMove(BdpManager* dd, int x, int y, BdpMove** moves) {
  int swapx = x, swapy = y;
  int size = zdd_group_exchange(dd, x, y, &swapx, &swapy);
  if (size == 0 || !zdd_record(dd, moves, swapx, swapy, 0, size)) return 0;
  return size;
}

// Moves one position across the border of a record again: a swap of two
// single levels, an exchange of the groups that meet there otherwise.
static int zdd_undo(BdpManager* dd, BdpMove* m) {
  int x = static_cast<int>(m->x), y = static_cast<int>(m->y);
  if (zdd_singleton(dd, x) && zdd_singleton(dd, y)) return bdpZddSwapInPlace(dd, x, y);
  int sx, sy;
  return zdd_group_exchange(dd, x, y, &sx, &sy);
}

// Taking back by the ZDD rule: return to the newest of the positions of
// the smallest size when one is below the starting size; otherwise undo
// until the starting size comes back.
static int zddSiftingBackward(BdpManager* dd, BdpMove* moves, int size) {
  int best = size;
  BdpMove* stop = nullptr;
  for (BdpMove* m = moves; m != nullptr; m = m->next) {
    if (m->size < best) {
      best = m->size;
      stop = m;
    }
  }
  for (BdpMove* m = moves; m != stop; m = m->next) {
    int r = zdd_undo(dd, m);
    if (r == 0) return 0;
    if (stop == nullptr && r == size) break;
  }
  return 1;
}

// Taking back to the newest record of the smallest size (the starting size
// included).
static int zdd_backward_to_best(BdpManager* dd, BdpMove* moves, int size) {
  for (BdpMove* m = moves; m != nullptr; m = m->next) size = zdd_min(size, m->size);
  for (BdpMove* m = moves; m != nullptr; m = m->next) {
    if (m->size == size) return 1;
    if (zdd_undo(dd, m) == 0) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Sifting

static BdpMove* zddSiftingDown(BdpManager* dd, int x, int xHigh) {
  BdpMove* moves = nullptr;
  int limit = zdd_size(dd);
  for (int y = x + 1; y <= xHigh; x = y, y = x + 1) {
    int size = bdpZddSwapInPlace(dd, x, y);
    if (size == 0 || !zdd_record(dd, &moves, x, y, 0, size)) {
      bdpFreeMoves(dd, moves);
      return ZDD_MV_OOM;
    }
    if (zdd_too_big(dd, size, limit)) break;
    limit = zdd_min(limit, size);
  }
  return moves;
}

static BdpMove* zddSiftingUp(BdpManager* dd, int y, int xLow) {
  BdpMove* moves = nullptr;
  int limit = zdd_size(dd);
  for (int x = y - 1; x >= xLow; y = x, x = y - 1) {
    int size = bdpZddSwapInPlace(dd, x, y);
    if (size == 0 || !zdd_record(dd, &moves, x, y, 0, size)) {
      bdpFreeMoves(dd, moves);
      return ZDD_MV_OOM;
    }
    if (zdd_too_big(dd, size, limit)) break;
    limit = zdd_min(limit, size);
  }
  return moves;
}

// A range of one level has nothing to move and counts as success, as for
// BDD sifting.
static int zddSiftingAux(BdpManager* dd, int x, int xLow, int xHigh) {
  int initial = zdd_size(dd);
  BdpMove* first;
  BdpMove* last;
  if (x == xLow || x == xHigh) {
    first = nullptr;
    last = x == xLow ? zddSiftingDown(dd, x, xHigh) : zddSiftingUp(dd, x, xLow);
  } else if (x - xLow > xHigh - x) {
    first = zddSiftingDown(dd, x, xHigh);
    if (first == ZDD_MV_OOM) return 0;
    last = zddSiftingUp(dd, first != nullptr ? static_cast<int>(first->y) : x, xLow);
  } else {
    first = zddSiftingUp(dd, x, xLow);
    if (first == ZDD_MV_OOM) return 0;
    last = zddSiftingDown(dd, first != nullptr ? static_cast<int>(first->x) : x, xHigh);
  }
  bdpFreeMoves(dd, first);
  if (last == ZDD_MV_OOM) return 0;
  int result = zddSiftingBackward(dd, last, initial);
  bdpFreeMoves(dd, last);
  return result;
}

// Moves every variable of lower..upper in turn, largest level first, with
// at most siftMaxVar variables and until siftMaxSwap swaps were made; with
// singletons set, only variables still alone in their group.
static int zdd_sift_each(BdpManager* dd, int lower, int upper, bool singletons,
                         int (*aux)(BdpManager*, int, int, int)) {
  ZddSort sort;
  int* var = zdd_sorted_vars(dd, &sort);
  if (var == nullptr) return 0;
  int count = zdd_min(dd->siftMaxVar, dd->zddSize);
  for (int i = 0; i < count; i++) {
    if (dd->zddTotalNumberSwapping >= dd->siftMaxSwap) break;
    int x = dd->permZdd[var[i]];
    if (x < lower || x > upper || (singletons && !zdd_singleton(dd, x))) continue;
    if (!aux(dd, x, lower, upper)) {
      zdd_free_sort(&sort);
      return 0;
    }
  }
  zdd_free_sort(&sort);
  return 1;
}

int bdpZddSifting(BdpManager* dd, int lower, int upper) {
  return zdd_sift_each(dd, lower, upper, false, zddSiftingAux);
}

// ---------------------------------------------------------------------------
// Random swapping

// Exchanges the variables of levels x < y by adjacent swaps, recording each.
static BdpMove* zddSwapAny(BdpManager* dd, int x, int y) {
  BdpMove* moves = nullptr;
  int xRef = x, yRef = y;
  int limit = zdd_size(dd), size = limit;
  auto step = [&](int a, int b) {
    size = bdpZddSwapInPlace(dd, a, b);
    return size != 0 && zdd_record(dd, &moves, a, b, 0, size);
  };
  for (;;) {
    bool ok;
    if (x + 1 == y - 1) {
      ok = step(x, x + 1) && step(y - 1, y) && step(x, x + 1);
      std::swap(x, y);
    } else if (x == y - 1) {
      ok = step(x, x + 1);
      std::swap(x, y);
    } else {
      ok = step(x, x + 1) && step(y - 1, y);
      x++;
      y--;
    }
    if (!ok) {
      bdpFreeMoves(dd, moves);
      return ZDD_MV_OOM;
    }
    if (x + 1 > yRef || zdd_too_big(dd, size, limit)) break;
    limit = zdd_min(limit, size);
  }
  if (y - 1 >= xRef && !step(y - 1, y)) {
    bdpFreeMoves(dd, moves);
    return ZDD_MV_OOM;
  }
  return moves;
}

int bdpZddSwapping(BdpManager* dd, int lower, int upper, BdpReorderMethod heuristic) {
  if (lower >= upper) return 1;
  int n = upper - lower + 1;
  for (int iter = 0; iter < n; iter++) {
    if (dd->zddTotalNumberSwapping >= dd->siftMaxSwap) break;
    int x, y;
    bdpRandomSwapPair(dd->zddSubtables, lower, upper, heuristic, &x, &y);
    int previous = zdd_size(dd);
    BdpMove* moves = zddSwapAny(dd, x, y);
    if (moves == ZDD_MV_OOM) return 0;
    int result = zddSiftingBackward(dd, moves, previous);
    bdpFreeMoves(dd, moves);
    if (!result) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Group sifting: whole groups move, singletons by swaps

static int zdd_group_step(BdpManager* dd, int x, int y, BdpMove** moves) {
  if (zdd_singleton(dd, x) && zdd_singleton(dd, y)) {
    int size = bdpZddSwapInPlace(dd, x, y);
    if (size == 0 || !zdd_record(dd, moves, x, y, 0, size)) return 0;
    return size;
  }
  return zddGroupMove(dd, x, y, moves);
}

// x is the bottom of the moving group.
static int zddGroupSiftingDown(BdpManager* dd, int x, int xHigh, BdpMove** moves) {
  int limit = zdd_size(dd);
  for (int y = x + 1; y <= xHigh; y = x + 1) {
    int gybot = zdd_bottom(dd, y);
    int size = zdd_group_step(dd, x, y, moves);
    if (size == 0) return 0;
    if (zdd_too_big(dd, size, limit)) return 1;
    limit = zdd_min(limit, size);
    x = gybot;
  }
  return 1;
}

// y is the top of the moving group.
static int zddGroupSiftingUp(BdpManager* dd, int y, int xLow, BdpMove** moves) {
  int limit = zdd_size(dd);
  for (int x = y - 1; x >= xLow; x = y - 1) {
    int gxtop = zdd_next(dd, x);
    int size = zdd_group_step(dd, x, y, moves);
    if (size == 0) return 0;
    if (zdd_too_big(dd, size, limit)) return 1;
    limit = zdd_min(limit, size);
    y = gxtop;
  }
  return 1;
}

// Sifts the group whose bottom is x; its bottom variable keeps marking it.
static int zddGroupSiftingAux(BdpManager* dd, int x, int xLow, int xHigh) {
  int initial = zdd_size(dd);
  int v = dd->invPermZdd[x];
  BdpMove* moves = nullptr;
  int result;
  if (x == xLow) {
    if (x == xHigh) return 1;
    result = zddGroupSiftingDown(dd, x, xHigh, &moves);
  } else if (x == xHigh) {
    result = zddGroupSiftingUp(dd, zdd_next(dd, x), xLow, &moves);
  } else if (xHigh - x >= x - xLow) {
    result = zddGroupSiftingUp(dd, zdd_next(dd, x), xLow, &moves) &&
             zddGroupSiftingDown(dd, dd->permZdd[v], xHigh, &moves);
  } else {
    result = zddGroupSiftingDown(dd, x, xHigh, &moves) &&
             zddGroupSiftingUp(dd, zdd_top(dd, dd->permZdd[v]), xLow, &moves);
  }
  if (result) result = zdd_backward_to_best(dd, moves, initial);
  bdpFreeMoves(dd, moves);
  return result;
}

int bdpZddGroupSifting(BdpManager* dd, int lower, int upper) {
  int n = dd->zddSize;
  ZddSort sort;
  int* var = zdd_alloc_sort(dd, n, &sort);
  if (var == nullptr) return 0;
  char* sifted = static_cast<char*>(bdpTryAlloc(static_cast<size_t>(n > 0 ? n : 1)));
  if (sifted == nullptr) {
    zdd_free_sort(&sort);
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  // One representative per group: its bottom variable.
  int nvars = 0;
  for (int i = 0; i < n; i++) {
    sifted[i] = 0;
    int x = dd->permZdd[i];
    if (zdd_next(dd, x) <= x) {
      sort.entry[i] = dd->zddSubtables[x].keys;
      var[nvars++] = i;
    }
  }
  zdd_sort_by_keys(var, nvars, sort.entry);
  int result = 1;
  int count = zdd_min(dd->siftMaxVar, nvars);
  for (int i = 0; i < count && result; i++) {
    if (dd->zddTotalNumberSwapping >= dd->siftMaxSwap) break;
    if (sifted[var[i]]) continue;
    int x = dd->permZdd[var[i]];
    if (x < lower || x > upper) continue;
    result = zddGroupSiftingAux(dd, x, lower, upper);
    if (!result) break;
    int bottom = dd->permZdd[var[i]];
    int z = zdd_next(dd, bottom);
    for (;;) {
      sifted[dd->invPermZdd[z]] = 1;
      if (z == bottom) break;
      z = zdd_next(dd, z);
    }
  }
  MMfree(sifted);
  zdd_free_sort(&sort);
  return result;
}

// ---------------------------------------------------------------------------
// Symmetric sifting

int bdpZddSymmCheck(BdpManager* dd, int x, int y) {
  unsigned yindex = static_cast<unsigned>(dd->invPermZdd[y]);
  BdpNode* empty = dd->falseLeaf;
  bool positive = true, negative = true;
  long arcs = 0;
  BdpSubtable* xs = &dd->zddSubtables[x];
  for (unsigned j = 0; j < xs->slots; j++) {
    for (BdpNode* f = xs->buckets[j]; f != nullptr; f = f->next) {
      BdpNode* f1 = f->thenChild;
      BdpNode* f0 = f->elseChild;
      BdpNode *f11, *f10, *f01, *f00;
      if (f1->index == yindex) {
        f11 = f1->thenChild;
        f10 = f1->elseChild;
        if (f10 != empty) arcs++;
      } else {
        // f skips level y.
        if (f0->index != yindex) return 0;
        f11 = empty;
        f10 = f1;
      }
      if (f0->index == yindex) {
        f01 = f0->thenChild;
        f00 = f0->elseChild;
        if (f00 != empty) arcs++;
      } else {
        f01 = empty;
        f00 = f0;
      }
      if (f01 != f10) positive = false;
      if (f11 != f00) negative = false;
      if (!positive && !negative) return 0;
    }
  }
  long refs = 0;
  BdpSubtable* ys = &dd->zddSubtables[y];
  for (unsigned j = 0; j < ys->slots; j++)
    for (BdpNode* g = ys->buckets[j]; g != nullptr; g = g->next)
      if (g->elseChild != empty) refs += g->ref;
  return arcs == refs;
}

// Moves the group one neighbour at a time, down to level bound (the group's
// bottom level at starts) or up to it (its top): a symmetric neighbour joins
// the group, any other is swapped past it, until the size grows too much.
static BdpMove* zddSymmSiftingMove(BdpManager* dd, int at, int bound, bool down) {
  BdpMove* moves = nullptr;
  int limit = zdd_size(dd);
  while (down ? at < bound : at > bound) {
    const int x = down ? at : at - 1;
    const int y = down ? at + 1 : at;
    // Where the group's edge is after this step: below the neighbour's
    // group going down, above it going up.
    const int next = down ? zdd_bottom(dd, y) : zdd_next(dd, x);
    if (bdpZddSymmCheck(dd, x, y)) {
      const int top = zdd_next(dd, x);
      const int bottom = zdd_bottom(dd, y);
      zdd_set_next(dd, x, y);
      zdd_set_next(dd, bottom, top);
    } else {
      int size = zdd_group_step(dd, x, y, &moves);
      if (size == 0) {
        bdpFreeMoves(dd, moves);
        return ZDD_MV_OOM;
      }
      if (zdd_too_big(dd, size, limit)) break;
      limit = zdd_min(limit, size);
    }
    at = next;
  }
  return moves;
}

// x is the bottom of the moving group.
static BdpMove* zddSymmSiftingDown(BdpManager* dd, int x, int xHigh) {
  return zddSymmSiftingMove(dd, x, xHigh, true);
}

// y is the top of the moving group.
static BdpMove* zddSymmSiftingUp(BdpManager* dd, int y, int xLow) {
  return zddSymmSiftingMove(dd, y, xLow, false);
}

static int zdd_group_size(BdpManager* dd, int level) {
  int bottom = zdd_bottom(dd, level);
  return bottom - zdd_next(dd, bottom) + 1;
}

// Sifts the group of level x (with aggregate set, after joining the
// symmetric neighbours of a singleton above and below it). A group that
// grows on its way is sifted again as a whole from where it ended, and
// only that last phase is taken back. The group is followed through a
// variable v of it.
static int zddSymmSiftingAux(BdpManager* dd, int x, int xLow, int xHigh, bool aggregate) {
  int initial = zdd_size(dd);
  if (aggregate) {
    for (int i = x; i > xLow && bdpZddSymmCheck(dd, i - 1, i);) {
      int top = zdd_next(dd, i - 1);
      zdd_set_next(dd, i - 1, i);
      zdd_set_next(dd, x, top);
      i = top;
    }
    for (int i = x; i < xHigh && bdpZddSymmCheck(dd, i, i + 1);) {
      int bottom = zdd_bottom(dd, i + 1);
      zdd_set_next(dd, bottom, zdd_next(dd, i));
      zdd_set_next(dd, i, i + 1);
      i = bottom;
    }
  }
  x = zdd_bottom(dd, x);
  int v = dd->invPermZdd[x];
  auto bottom = [&] { return zdd_bottom(dd, dd->permZdd[v]); };
  auto top = [&] { return zdd_next(dd, bottom()); };
  int groupSize = zdd_group_size(dd, x);
  BdpMove* first = nullptr;
  BdpMove* last = nullptr;
  bool down;
  if (x == xLow || x == xHigh) {
    down = x == xLow;
    if (down ? x == xHigh : top() == xLow) return 1;
    first = down ? zddSymmSiftingDown(dd, x, xHigh) : zddSymmSiftingUp(dd, top(), xLow);
    if (first == ZDD_MV_OOM) return 0;
    if (first == nullptr) return 1;
    if (zdd_group_size(dd, bottom()) == groupSize) {
      std::swap(first, last);
    } else {
      initial = zdd_size(dd);
      down = !down;
      last = down ? zddSymmSiftingDown(dd, bottom(), xHigh) : zddSymmSiftingUp(dd, top(), xLow);
    }
  } else {
    down = x - xLow > xHigh - x;
    first = down ? zddSymmSiftingDown(dd, x, xHigh) : zddSymmSiftingUp(dd, top(), xLow);
    if (first == ZDD_MV_OOM) return 0;
    int before = zdd_group_size(dd, bottom());
    down = !down;
    last = down ? zddSymmSiftingDown(dd, bottom(), xHigh) : zddSymmSiftingUp(dd, top(), xLow);
    if (last != ZDD_MV_OOM && zdd_group_size(dd, bottom()) != before) {
      bdpFreeMoves(dd, first);
      first = last;
      initial = zdd_size(dd);
      down = !down;
      last = down ? zddSymmSiftingDown(dd, bottom(), xHigh) : zddSymmSiftingUp(dd, top(), xLow);
    }
  }
  bdpFreeMoves(dd, first);
  if (last == ZDD_MV_OOM) return 0;
  int result = zddSiftingBackward(dd, last, initial);
  bdpFreeMoves(dd, last);
  return result;
}

static int zdd_symm_count(BdpManager* dd, int lower, int upper) {
  int count = 0;
  for (int i = lower; i <= upper; i++) count += !zdd_singleton(dd, i);
  return count;
}

static int zdd_symm_aggregating(BdpManager* dd, int x, int xLow, int xHigh) {
  return zddSymmSiftingAux(dd, x, xLow, xHigh, true);
}

// One pass over every variable still alone in lower..upper.
static int zdd_symm_pass(BdpManager* dd, int lower, int upper) {
  for (int i = lower; i <= upper; i++) zdd_set_next(dd, i, i);
  return zdd_sift_each(dd, lower, upper, true, zdd_symm_aggregating);
}

int bdpZddSymmSifting(BdpManager* dd, int lower, int upper) {
  if (!zdd_symm_pass(dd, lower, upper)) return 0;
  return 1 + zdd_symm_count(dd, lower, upper);
}

int bdpZddSymmSiftingConv(BdpManager* dd, int lower, int upper) {
  int initial = zdd_size(dd);
  if (!zdd_symm_pass(dd, lower, upper)) return 0;
  while (zdd_size(dd) < initial) {
    initial = zdd_size(dd);
    ZddSort sort;
    int* var = zdd_alloc_sort(dd, upper - lower + 1, &sort);
    if (var == nullptr) return 0;
    int reps = 0;
    for (int x = lower; x <= upper; x++) {
      if (zdd_next(dd, x) > x) continue;
      int index = dd->invPermZdd[x];
      sort.entry[index] = dd->zddSubtables[x].keys;
      var[reps++] = index;
    }
    zdd_sort_by_keys(var, reps, sort.entry);
    int count = zdd_min(dd->siftMaxVar, reps);
    for (int i = 0; i < count; i++) {
      if (dd->zddTotalNumberSwapping >= dd->siftMaxSwap) break;
      int x = dd->permZdd[var[i]];
      if (zdd_next(dd, x) > x) continue;
      if (!zddSymmSiftingAux(dd, x, lower, upper, false)) {
        zdd_free_sort(&sort);
        return 0;
      }
    }
    zdd_free_sort(&sort);
  }
  return 1 + zdd_symm_count(dd, lower, upper);
}

void Bdp_zddSymmProfile(BdpManager* dd, int lower, int upper) {
  int totalSymm = 0, totalGroups = 0;
  for (int i = lower; i < upper; i++) {
    if (zdd_singleton(dd, i)) continue;
    fprintf(dd->out, "Group:");
    // A range may start inside a group: go on after its largest level.
    int x = i, bottom = i;
    do {
      fprintf(dd->out, "  %d", dd->invPermZdd[x]);
      totalSymm++;
      if (x > bottom) bottom = x;
      x = zdd_next(dd, x);
    } while (x != i);
    totalGroups++;
    fprintf(dd->out, "\n");
    i = bottom;
  }
  fprintf(dd->out, "Total Symmetric = %d\n", totalSymm);
  fprintf(dd->out, "Total Groups = %d\n", totalGroups);
}

// ---------------------------------------------------------------------------
// Linear sifting: a swap, then the transformation when it does not grow
// the diagrams

// Swaps x and y, then tries the transformation; on success the record is
// pushed on moves with flags 1 when the transformation stays.
static bool zdd_linear_step(BdpManager* dd, int x, int y, bool report, BdpMove** moves,
                            int* sizeOut) {
  int size = bdpZddSwapInPlace(dd, x, y);
  if (size == 0) return false;
  int newsize = bdpZddLinearInPlace(dd, x, y);
  if (newsize == 0) return false;
  unsigned flags = 0;
  if (newsize <= size) {
    size = newsize;
    flags = 1;
  } else {
    int back = bdpZddLinearInPlace(dd, x, y);
    if (back == 0) return false;
    if (report && back != size)
      fprintf(dd->err, "Change in size after identity transformation! From %d to %d\n", size, back);
  }
  if (!zdd_record(dd, moves, x, y, flags, size)) return false;
  *sizeOut = size;
  return true;
}

static BdpMove* zddLinearAndSiftingDown(BdpManager* dd, int x, int xHigh, BdpMove* moves) {
  int limit = zdd_size(dd);
  for (int y = x + 1; y <= xHigh; x = y, y = x + 1) {
    int size;
    if (!zdd_linear_step(dd, x, y, true, &moves, &size)) {
      bdpFreeMoves(dd, moves);
      return ZDD_MV_OOM;
    }
    if (zdd_too_big(dd, size, limit)) break;
    limit = zdd_min(limit, size);
  }
  return moves;
}

static BdpMove* zddLinearAndSiftingUp(BdpManager* dd, int y, int xLow, BdpMove* moves) {
  int limit = zdd_size(dd);
  for (int x = y - 1; x >= xLow; y = x, x = y - 1) {
    int size;
    if (!zdd_linear_step(dd, x, y, false, &moves, &size)) {
      bdpFreeMoves(dd, moves);
      return ZDD_MV_OOM;
    }
    if (zdd_too_big(dd, size, limit)) break;
    limit = zdd_min(limit, size);
  }
  return moves;
}

// Undoes one record: flags 0 a swap, 1 a swap then a transformation, 2 a
// transformation then a swap.
static int zdd_linear_undo(BdpManager* dd, BdpMove* m) {
  int x = static_cast<int>(m->x), y = static_cast<int>(m->y);
  if (m->flags == 1 && bdpZddLinearInPlace(dd, x, y) == 0) return 0;
  int size = bdpZddSwapInPlace(dd, x, y);
  if (size == 0) return 0;
  if (m->flags == 2) size = bdpZddLinearInPlace(dd, x, y);
  return size;
}

// Walks a variable back over its records, returning the inverse records.
static BdpMove* zddUndoMoves(BdpManager* dd, BdpMove* moves) {
  BdpMove* inverse = nullptr;
  for (BdpMove* m = moves; m != nullptr; m = m->next) {
    int size = zdd_linear_undo(dd, m);
    unsigned flags = m->flags == 1 ? 2 : m->flags == 2 ? 1 : 0;
    if (size == 0 ||
        !zdd_record(dd, &inverse, static_cast<int>(m->x), static_cast<int>(m->y), flags, size)) {
      bdpFreeMoves(dd, inverse);
      return ZDD_MV_OOM;
    }
  }
  return inverse;
}

static int zddLinearAndSiftingBackward(BdpManager* dd, int size, BdpMove* moves) {
  for (BdpMove* m = moves; m != nullptr; m = m->next) size = zdd_min(size, m->size);
  for (BdpMove* m = moves; m != nullptr; m = m->next) {
    if (m->size == size) return 1;
    if (zdd_linear_undo(dd, m) == 0) return 0;
  }
  return 1;
}

static int zddLinearAux(BdpManager* dd, int x, int xLow, int xHigh) {
  int initial = zdd_size(dd);
  BdpMove* moves;
  if (x == xLow) {
    moves = zddLinearAndSiftingDown(dd, x, xHigh, nullptr);
  } else if (x == xHigh) {
    moves = zddLinearAndSiftingUp(dd, x, xLow, nullptr);
  } else {
    // Walk back after the first direction; the positions passed compete
    // with those of the second.
    bool downFirst = x - xLow > xHigh - x;
    BdpMove* first = downFirst ? zddLinearAndSiftingDown(dd, x, xHigh, nullptr)
                               : zddLinearAndSiftingUp(dd, x, xLow, nullptr);
    if (first == ZDD_MV_OOM) return 0;
    BdpMove* back = zddUndoMoves(dd, first);
    bdpFreeMoves(dd, first);
    if (back == ZDD_MV_OOM) return 0;
    moves = downFirst ? zddLinearAndSiftingUp(dd, x, xLow, back)
                      : zddLinearAndSiftingDown(dd, x, xHigh, back);
  }
  if (moves == ZDD_MV_OOM) return 0;
  int result = zddLinearAndSiftingBackward(dd, initial, moves);
  bdpFreeMoves(dd, moves);
  return result;
}

int bdpZddLinearSifting(BdpManager* dd, int lower, int upper) {
  return zdd_sift_each(dd, lower, upper, false, zddLinearAux);
}
