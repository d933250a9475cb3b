// Symmetric sifting: sifting that joins adjacent symmetric variables into
// groups while it moves them, and from then on moves each group as one
// block. Groups are rings in the subtables' groupNext fields: every level
// points to the next level down, the bottom level to the top one.
#include <algorithm>
#include <cstdlib>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

// A phase that ran out of memory; distinct from null (no move) and from
// every move list. bdpFreeMoves stops at it.
#define BDP_SYMM_OOM (reinterpret_cast<BdpMove*>(1))

// Sort key of one pass: the key count of each variable's (or group
// representative's) level when the pass started.

// What level z adds to a bound on the size reached by moving variable
// index past it.
static inline int bdp_symm_term(BdpManager* dd, int z, int index) {
  int zi = dd->invPerm[z];
  if (zi != index && !bdpTestInteract(dd, zi, index)) return 0;
  return static_cast<int>(dd->subtables[z].keys) - bdp_iso(dd, zi);
}

// The live size after swapping levels x and x + 1, or -1 when memory ran
// out. A failed swap changes no node, while a successful one returns 0
// only when every node left is an isolated projection function, so the
// two cases are told apart by the live size.
static int bdp_symm_swap(BdpManager* dd, int x, int y) {
  int size = bdpSwapInPlace(dd, x, y);
  if (size == 0 && bdp_live(dd) != 0) return -1;
  return size;
}

static bool bdp_push_move(BdpManager* dd, BdpMove** moves, int x, int y, int size) {
  BdpMove* m = bdpNewMove(dd, x, y, 0, size);
  if (m == nullptr) return false;
  m->next = *moves;
  *moves = m;
  return true;
}

int bdpSymmCheck(BdpManager* dd, int x, int y) {
  BdpSubtable* xs = &dd->subtables[x];
  BdpSubtable* ys = &dd->subtables[y];
  int yindex = dd->invPerm[y];
  const uint32_t yidx = static_cast<uint32_t>(yindex);
  // A level of one node holds only its projection function, which cannot
  // point to y; a lone isolated projection function at y is reached by
  // nothing.
  if (xs->keys == 1) return 0;
  if (ys->keys == 1 && dd->vars[yindex]->ref == 1) return 0;

  BdpNode* one = dd->trueLeaf;
  BdpNode* sentinel = &dd->sentinel;
  bool positive = true, negative = true;
  uint64_t arcs = 0;
  for (unsigned j = 0; j < xs->slots; j++) {
    for (BdpNode* f = xs->buckets[j]; f != sentinel; f = f->next) {
      BdpNode* f1 = bdpT(f);
      BdpNode* e = bdpE(f);
      BdpNode* f0 = bdpRegular(e);
      bool isolatedProj = f1 == one && f0 == one && f->ref == 1;
      BdpNode *f11, *f10, *f01, *f00;
      if (f1->index == yidx) {
        arcs++;
        f11 = bdpT(f1);
        f10 = bdpE(f1);
      } else {
        if (f0->index != yidx && !isolatedProj) return 0;
        f11 = f10 = f1;
      }
      if (f0->index == yidx) {
        arcs++;
        f01 = bdpT(f0);
        f00 = bdpE(f0);
      } else {
        f01 = f00 = f0;
      }
      if (bdpIsComplement(e)) {
        f01 = bdpNot(f01);
        f00 = bdpNot(f00);
      }
      if (!isolatedProj) {
        positive = positive && f01 == f10;
        negative = negative && f11 == f00;
        if (!positive && !negative) return 0;
      }
    }
  }
  // Every reference to a node of level y, but the manager's own one to the
  // projection function, must come from level x.
  uint64_t refs = 0;
  for (unsigned j = 0; j < ys->slots; j++)
    for (BdpNode* f = ys->buckets[j]; f != sentinel; f = f->next) refs += f->ref;
  return refs - 1 == arcs;
}

// Exchanges the group ending at x with the group starting at y = x + 1 by
// adjacent swaps and rebuilds both rings; returns the live size (-1 when a
// swap failed) and the levels of the last swap.
static int bdp_symm_exchange(BdpManager* dd, int x, int y, int* swapx, int* swapy) {
  int xtop = bdp_next(dd, x);
  int xsize = x - xtop + 1;
  int ybot = bdp_bottom(dd, y);
  int ysize = ybot - y + 1;
  int size = bdp_live(dd);
  // Each variable of the lower group climbs through the upper group.
  for (int i = 0; i < ysize; i++) {
    for (int lo = y + i; lo > y + i - xsize; lo--) {
      size = bdp_symm_swap(dd, lo - 1, lo);
      if (size < 0) return -1;
      *swapx = lo - 1;
      *swapy = lo;
    }
  }
  bdp_relink_exchanged(dd->subtables, xtop, xsize, ysize);
  return size;
}

// The exchange as a step of a phase: one record of its last swap.
static int ddSymmGroupMove(BdpManager* dd, int x, int y, BdpMove** moves) {
  int swapx = x, swapy = y;
  int size = bdp_symm_exchange(dd, x, y, &swapx, &swapy);
  if (size < 0) return -1;
  if (!bdp_push_move(dd, moves, swapx, swapy, size)) return -1;
  return size;
}

// Moves the group whose bottom is x down, at most to xHigh, joining it
// with the groups it finds symmetric on the way.
static BdpMove* ddSymmSiftingDown(BdpManager* dd, int x, int xHigh) {
  BdpMove* moves = nullptr;
  int xindex = dd->invPerm[x];
  int size = bdp_live(dd), limitSize = size;
  int R = 0;
  for (int z = bdp_next(dd, x) + 1; z <= xHigh; z++) R += bdp_symm_term(dd, z, xindex);
  int y = x + 1;
  while (y <= xHigh && size - R < limitSize) {
    int gybot = bdp_bottom(dd, y);
    if (bdpSymmCheck(dd, x, y)) {
      int gxtop = bdp_next(dd, x);
      bdp_set_next(dd, x, y);
      bdp_set_next(dd, gybot, gxtop);
    } else if (bdp_singleton(dd, x) && bdp_singleton(dd, y)) {
      R -= bdp_symm_term(dd, y, xindex);
      size = bdp_symm_swap(dd, x, y);
      if (size < 0 || !bdp_push_move(dd, &moves, x, y, size)) goto oom;
      if (static_cast<double>(size) > dd->maxGrowth * limitSize) break;
      if (size < limitSize) limitSize = size;
    } else {
      for (int z = bdp_next(dd, x) + 1; z <= gybot; z++) R -= bdp_symm_term(dd, z, xindex);
      size = ddSymmGroupMove(dd, x, y, &moves);
      if (size < 0) goto oom;
      if (static_cast<double>(size) > dd->maxGrowth * limitSize) break;
      if (size < limitSize) limitSize = size;
      for (int z = bdp_next(dd, gybot) + 1; z <= gybot; z++) R += bdp_symm_term(dd, z, xindex);
    }
    x = gybot;
    y = x + 1;
  }
  return moves;
oom:
  bdpFreeMoves(dd, moves);
  return BDP_SYMM_OOM;
}

// Moves the group whose top is y up, at least to xLow, joining it with
// the groups it finds symmetric on the way.
static BdpMove* ddSymmSiftingUp(BdpManager* dd, int y, int xLow) {
  BdpMove* moves = nullptr;
  int yindex = dd->invPerm[y];
  int limitSize = bdp_live(dd);
  int L = limitSize;
  int gybot = bdp_bottom(dd, y);
  for (int z = xLow + 1; z <= gybot; z++) L -= bdp_symm_term(dd, z, yindex);
  int x = y - 1;
  while (x >= xLow && L <= limitSize) {
    int gxtop = bdp_next(dd, x);
    if (bdpSymmCheck(dd, x, y)) {
      int ybot = bdp_bottom(dd, y);
      bdp_set_next(dd, x, y);
      bdp_set_next(dd, ybot, gxtop);
    } else if (bdp_singleton(dd, x) && bdp_singleton(dd, y)) {
      int size = bdp_symm_swap(dd, x, y);
      if (size < 0) goto oom;
      int passed = dd->invPerm[y];
      if (bdpTestInteract(dd, passed, yindex))
        L += static_cast<int>(dd->subtables[y].keys) - bdp_iso(dd, passed);
      if (!bdp_push_move(dd, &moves, x, y, size)) goto oom;
      if (static_cast<double>(size) > dd->maxGrowth * limitSize) break;
      if (size < limitSize) limitSize = size;
    } else {
      int size = ddSymmGroupMove(dd, x, y, &moves);
      if (size < 0) goto oom;
      int start = static_cast<int>(moves->y), z = start;
      do {
        int zi = dd->invPerm[z];
        if (bdpTestInteract(dd, zi, yindex))
          L += static_cast<int>(dd->subtables[z].keys) - bdp_iso(dd, zi);
        z = bdp_next(dd, z);
      } while (z != start);
      if (static_cast<double>(size) > dd->maxGrowth * limitSize) break;
      if (size < limitSize) limitSize = size;
    }
    y = gxtop;
    x = y - 1;
  }
  return moves;
oom:
  bdpFreeMoves(dd, moves);
  return BDP_SYMM_OOM;
}

// Undoes moves, newest first, back to the newest position of the best
// size; 0 when a swap failed.
static int ddSymmSiftingBackward(BdpManager* dd, BdpMove* moves, int size) {
  for (BdpMove* m = moves; m != nullptr; m = m->next)
    if (m->size < size) size = m->size;
  for (BdpMove* m = moves; m != nullptr; m = m->next) {
    if (m->size == size) return 1;
    int x = static_cast<int>(m->x), y = static_cast<int>(m->y);
    if (bdp_singleton(dd, x) && bdp_singleton(dd, y)) {
      if (bdp_symm_swap(dd, x, y) < 0) return 0;
    } else {
      int sx, sy;
      if (bdp_symm_exchange(dd, x, y, &sx, &sy) < 0) return 0;
    }
  }
  return 1;
}

// Size of the group that holds level member, and its top and bottom.
static int bdp_group_at(BdpManager* dd, int member, int* top, int* bottom) {
  *bottom = bdp_bottom(dd, member);
  *top = bdp_next(dd, *bottom);
  return *bottom - *top + 1;
}

// One phase of the group that holds level member: down from its bottom or
// up from its top.
static BdpMove* ddSymmPhase(BdpManager* dd, bool down, int member, int xLow, int xHigh) {
  int top, bottom;
  bdp_group_at(dd, member, &top, &bottom);
  return down ? ddSymmSiftingDown(dd, bottom, xHigh) : ddSymmSiftingUp(dd, top, xLow);
}

// A level of the moving group after a phase: the newest record's lower
// level going down, its upper level going up, else where it started.
static int bdp_moved_member(BdpMove* moves, bool down, int start) {
  if (moves == nullptr) return start;
  return static_cast<int>(down ? moves->y : moves->x);
}

// Sifts the group whose bottom is x within xLow..xHigh. From an end of the
// range it makes one phase, else two, the shorter way first; only the last
// phase is taken back. A group that grows meanwhile (a symmetry joined it)
// forgets the first phase and is sifted back the other way as a whole.
static int ddSymmSiftGroup(BdpManager* dd, int x, int xLow, int xHigh, int initialSize) {
  int top, bottom;
  int groupSize = bdp_group_at(dd, x, &top, &bottom);
  bool single = true, down;
  if (x == xLow) {
    if (x == xHigh) return 1;
    down = true;
  } else if (x + 1 > xHigh) {
    if (top == xLow) return 1;
    down = false;
  } else {
    single = false;
    down = x - xLow > xHigh - x;
  }
  BdpMove* first = ddSymmPhase(dd, down, x, xLow, xHigh);
  if (first == BDP_SYMM_OOM) return 0;
  if (single && first == nullptr) return 1;
  int member = bdp_moved_member(first, down, x);
  BdpMove* second = nullptr;
  BdpMove* third = nullptr;
  BdpMove* last = first;
  int result = 0;
  if (!single) {
    groupSize = bdp_group_at(dd, member, &top, &bottom);
    down = !down;
    second = ddSymmPhase(dd, down, member, xLow, xHigh);
    if (second == BDP_SYMM_OOM) goto done;
    member = bdp_moved_member(second, down, member);
    last = second;
  }
  if (bdp_group_at(dd, member, &top, &bottom) == groupSize) {
    result = ddSymmSiftingBackward(dd, last, initialSize);
  } else {
    if (!single) {
      bdpFreeMoves(dd, first);
      first = nullptr;
    }
    initialSize = bdp_live(dd);
    third = ddSymmPhase(dd, !down, member, xLow, xHigh);
    if (third != BDP_SYMM_OOM) result = ddSymmSiftingBackward(dd, third, initialSize);
  }
done:
  bdpFreeMoves(dd, first);
  bdpFreeMoves(dd, second);
  bdpFreeMoves(dd, third);
  return result;
}

// Sifts the singleton at x: first joins the symmetric neighbours on the
// side it leaves first, then sifts the group.
static int ddSymmSiftingAux(BdpManager* dd, int x, int xLow, int xHigh) {
  int initialSize = bdp_live(dd);
  if (x - xLow > xHigh - x) {
    // Going down first: the group gathers what lies above.
    for (int i = x; i > xLow && bdpSymmCheck(dd, i - 1, i);) {
      int top = bdp_next(dd, i - 1);
      bdp_set_next(dd, i - 1, i);
      bdp_set_next(dd, x, top);
      i = top;
    }
  } else {
    int top = x;
    for (int i = x; i < xHigh && bdpSymmCheck(dd, i, i + 1);) {
      int bottom = bdp_bottom(dd, i + 1);
      bdp_set_next(dd, i, i + 1);
      bdp_set_next(dd, bottom, top);
      i = bottom;
    }
  }
  return ddSymmSiftGroup(dd, bdp_bottom(dd, x), xLow, xHigh, initialSize);
}

// Orders the first n variable indices by decreasing key count (the sort
// key of the pass that owns it), keeping equal keys in their order.
static void bdp_sort_by_keys(int* var, int n, const unsigned* entry) {
  std::stable_sort(var, var + n, [entry](int a, int b) { return entry[a] > entry[b]; });
}

// Variables of lower..upper that belong to a group of two or more.
static int bdp_symm_count(BdpManager* dd, int lower, int upper) {
  int count = 0;
  for (int l = lower; l <= upper; l++) count += !bdp_singleton(dd, l);
  return count;
}

// Allocates the pass's arrays, sorts every variable by decreasing key
// count, makes each level of lower..upper a singleton and sifts the
// singletons; var receives the array of indices and entry the sort key.
static int bdp_symm_pass(BdpManager* dd, int lower, int upper, int** var, unsigned** entry) {
  int size = dd->size;
  size_t n = static_cast<size_t>(size > 0 ? size : 1);
  *entry = static_cast<unsigned*>(bdpTryAlloc(sizeof(unsigned) * n));
  *var = static_cast<int*>(bdpTryAlloc(sizeof(int) * n));
  if (*entry == nullptr || *var == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  for (int i = 0; i < size; i++) {
    (*entry)[i] = dd->subtables[dd->perm[i]].keys;
    (*var)[i] = i;
  }
  bdp_sort_by_keys(*var, size, *entry);
  for (int l = lower; l <= upper; l++) bdp_set_next(dd, l, l);
  for (int i = 0; i < dd->siftMaxVar && i < size; i++) {
    if (dd->totalNumberSwapping >= dd->siftMaxSwap) break;
    int x = dd->perm[(*var)[i]];
    if (x < lower || x > upper || !bdp_singleton(dd, x)) continue;
    if (!ddSymmSiftingAux(dd, x, lower, upper)) return 0;
  }
  return 1;
}

static void bdp_symm_free(int* var, unsigned* entry) {
  MMfree(var);
  MMfree(entry);
}

int bdpSymmSifting(BdpManager* dd, int lower, int upper) {
  int* var = nullptr;
  unsigned* entry = nullptr;
  int ok = bdp_symm_pass(dd, lower, upper, &var, &entry);
  bdp_symm_free(var, entry);
  return ok ? 1 + bdp_symm_count(dd, lower, upper) : 0;
}

int bdpSymmSiftingConv(BdpManager* dd, int lower, int upper) {
  int initialSize = bdp_live(dd);
  int* var = nullptr;
  unsigned* entry = nullptr;
  int ok = bdp_symm_pass(dd, lower, upper, &var, &entry);
  // Then whole groups, one representative (its bottom variable) each, while
  // the diagrams keep shrinking.
  while (ok && initialSize > bdp_live(dd)) {
    initialSize = bdp_live(dd);
    int reps = 0;
    for (int x = lower; x <= upper; x++) {
      if (bdp_next(dd, x) > x) continue;
      int index = dd->invPerm[x];
      entry[index] = dd->subtables[x].keys;
      var[reps++] = index;
    }
    bdp_sort_by_keys(var, reps, entry);
    for (int i = 0; i < dd->siftMaxVar && i < reps; i++) {
      if (dd->totalNumberSwapping >= dd->siftMaxSwap) break;
      int x = dd->perm[var[i]];
      if (bdp_next(dd, x) > x) continue;
      if (!ddSymmSiftGroup(dd, x, lower, upper, bdp_live(dd))) {
        ok = 0;
        break;
      }
    }
  }
  bdp_symm_free(var, entry);
  return ok ? 1 + bdp_symm_count(dd, lower, upper) : 0;
}

void Bdp_SymmProfile(BdpManager* dd, int lower, int upper) {
  // Levels outside the manager have no ring to show.
  if (lower < 0) lower = 0;
  if (upper >= dd->size) upper = dd->size - 1;
  int symmetric = 0, groups = 0;
  for (int i = lower; i <= upper; i++) {
    if (bdp_singleton(dd, i)) continue;
    groups++;
    fprintf(dd->out, "Group:");
    int x = i;
    do {
      fprintf(dd->out, "  %d", dd->invPerm[x]);
      symmetric++;
      x = bdp_next(dd, x);
    } while (x != i);
    fprintf(dd->out, "\n");
    // Past the group's bottom, also when lower cut into the group.
    i = bdp_bottom(dd, i);
  }
  fprintf(dd->out, "Total Symmetric = %d\n", symmetric);
  fprintf(dd->out, "Total Groups = %d\n", groups);
}
