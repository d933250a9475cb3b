// Group sifting: whole groups of adjacent variables move as blocks, and a
// check may join neighbours into new groups while sifting.
#include <algorithm>
#include <cstdlib>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

// Reorders variables by sifting groups of adjacent levels, and records user-defined groups in the
// manager's tree. Levels of a group form a ring through groupNext: each points to the next lower
// one and the bottom points back to the top. bdpGroupSifting picks the variables,
// ddGroupSiftingAux moves one block up and down, and the two directional passes log swaps and
// merges in a shared move list. ddGroupSiftingBackward then undoes moves from the newest back to
// the best size seen. Functions that return a size or a success flag use 0 for failure.
GtrNode* Bdp_MakeTreeNode(BdpManager* dd, unsigned int low, unsigned int size, unsigned int type) {
  // low is a variable index and is translated to its level; an index with no variable yet is taken
  // as the level itself.
  unsigned level =
      low < static_cast<unsigned>(dd->size) ? static_cast<unsigned>(dd->perm[low]) : low;
  // The sum is taken in 64 bits so that it cannot wrap for large arguments. Level 0 with size 0
  // does wrap to a huge value and is refused here as well.
  if (static_cast<uint64_t>(level) + size - 1 > 2147483647u) return nullptr;
  if (dd->tree == nullptr) {
    dd->tree = Gtr_InitGroupTree(0, dd->size);
    if (dd->tree == nullptr) return nullptr;
    dd->tree->index = dd->size > 0 ? static_cast<unsigned>(dd->invPerm[0]) : 0;
  }
  GtrNode* tree = dd->tree;
  unsigned wanted = level + size;
  // The root must span the new group, even past the existing variables: with 4 variables, low 6
  // and size 2, it grows to 8. It is never shrunk.
  if (tree->size < wanted) tree->size = wanted;
  if (tree->size < static_cast<unsigned>(dd->size)) tree->size = static_cast<unsigned>(dd->size);
  GtrNode* group = Gtr_MakeGroup(tree, level, size, type);
  if (group != nullptr) group->index = low;
  return group;
}

// Contribution of level z to a lower bound on the size reached by moving
// variable index past it.
static int bdp_term(BdpManager* dd, int z, int index) {
  int zi = dd->invPerm[z];
  // A variable that does not interact with the moving one keeps its level size when passed, so it
  // adds nothing to the bound.
  if (zi != index && !bdpTestInteract(dd, zi, index)) return 0;
  return static_cast<int>(dd->subtables[z].keys) - bdp_iso(dd, zi);
}

// Compares the growth ratio below x with the one above it. Key counts 10, 20, 30 give 1.5 - 2 =
// -0.5, which is under a recomb of 0, so the levels join if their variables interact. Level 0 has
// nothing above it to compare with.
static int ddSecDiffCheck(BdpManager* dd, int x, int y) {
  if (x == 0) return 0;
  double Nx = dd->subtables[x].keys;
  double Nx1 = dd->subtables[x - 1].keys;
  double Sx = dd->subtables[y].keys / Nx - Nx / Nx1;
  return Sx < dd->recomb / 100.0 && bdpTestInteract(dd, dd->invPerm[x], dd->invPerm[y]);
}

static int ddVarGroupCheck(BdpManager* dd, int x, int y, int originalSize) {
  int xindex = dd->invPerm[x];
  int yindex = dd->invPerm[y];
  BdpSubtable* xs = &dd->subtables[x];
  BdpSubtable* ys = &dd->subtables[y];
  // The pairing is read from the upper level only: x must name the variable at y, not the other
  // way round.
  if (xs->varToBeGrouped == 3 || xs->pairIndex != yindex) return 0;
  bool xHandled = xindex >= dd->size || xs->varHandled;
  bool yHandled = yindex >= dd->size || ys->varHandled;
  if (!xHandled && !yHandled) return 0;
  bool xGroup = xs->varToBeGrouped == 1 || xs->varToBeGrouped == 2;
  bool yGroup = ys->varToBeGrouped == 1 || ys->varToBeGrouped == 2;
  if (!xGroup && !yGroup) return 0;
  // Joining is refused while the diagram is larger than when this sifting started.
  return bdp_live(dd) <= originalSize;
}

// Whether two neighbouring groups join, during one sifting of one variable:
// never, or by the variable-group rules against the size the sifting started
// from. Each sifting owns its check; nothing outlives it.
struct GroupCheck {
  bool varGroups;
  // Filled in by ddGroupSiftingAux on its own copy, so the value passed by the caller does not
  // matter.
  int originalSize;
  int operator()(BdpManager* dd, int x, int y) const {
    return varGroups ? ddVarGroupCheck(dd, x, y, originalSize) : 0;
  }
};

static bool bdp_record(BdpManager* dd, BdpMove** moves, int x, int y, unsigned flags, int size) {
  BdpMove* m = bdpNewMove(dd, x, y, flags, size);
  if (m == nullptr) return false;
  // Pushed at the front, so the list runs from the newest move to the oldest, the order in which
  // moves have to be undone.
  m->next = *moves;
  *moves = m;
  return true;
}

// x must be the bottom of the upper group and y the top of the lower one. Levels A B | C D go
// through A C B D, C A B D and C A D B to C D A B. The last swap, returned in swapx and swapy, is
// the new boundary between the groups, so the same call with those levels reverses the exchange.
int bdpExchangeGroups(BdpManager* dd, BdpSubtable* tables, int (*swap)(BdpManager*, int, int),
                      int x, int y, int* swapx, int* swapy) {
  int xtop = static_cast<int>(tables[x].groupNext);
  int xsize = x - xtop + 1;
  int ybot = y;
  while (static_cast<int>(tables[ybot].groupNext) > ybot)
    ybot = static_cast<int>(tables[ybot].groupNext);
  int ysize = ybot - y + 1;
  int ytop = y;
  int size = 0;
  for (int i = 1; i <= ysize; i++) {
    for (int j = 1; j <= xsize; j++) {
      size = swap(dd, x, y);
      if (size == 0) return 0;
      *swapx = x;
      *swapy = y;
      y = x;
      x = y - 1;
    }
    y = ytop + i;
    x = y - 1;
  }
  // The rings belong to levels and not to variables, so they are rebuilt once the blocks, whose
  // sizes may differ, have changed places.
  bdp_relink_exchanged(tables, xtop, xsize, ysize);
  return size;
}

static int bdp_group_exchange(BdpManager* dd, int x, int y, int* swapx, int* swapy) {
  return bdpExchangeGroups(dd, dd->subtables, bdpSwapInPlace, x, y, swapx, swapy);
}

static int ddGroupMove(BdpManager* dd, int x, int y, BdpMove** moves) {
  int swapx = x, swapy = y;
  int size = bdp_group_exchange(dd, x, y, &swapx, &swapy);
  if (size == 0) return 0;
  if (!bdp_record(dd, moves, swapx, swapy, 0, size)) return 0;
  return size;
}

static int ddGroupSiftingDown(BdpManager* dd, int x, int xHigh, const GroupCheck& check,
                              BdpMove** moves) {
  int gxtop = bdp_next(dd, x);
  bool bare = true;
  // When every level of the group has a single key, moving it down is not tried.
  for (int z = gxtop; z <= x && bare; z++) bare = dd->subtables[z].keys == 1;
  if (bare) return 1;
  int xindex = dd->invPerm[x];
  int size = bdp_live(dd), limitSize = size;
  int R = 0;
  // R bounds how much the diagram can still shrink on the way down. Once size - R is no longer
  // below the best size, going further cannot help.
  for (int z = gxtop + 1; z <= xHigh; z++) R += bdp_term(dd, z, xindex);
  int y = x + 1;
  while (y <= xHigh && size - R < limitSize) {
    int gybot = bdp_bottom(dd, y);
    if (check(dd, x, y)) {
      int top = bdp_next(dd, x);
      // Links the bottom of the upper ring to y and the bottom of the lower ring to the old top,
      // which makes one ring of two. The merge is logged as a move so that it can be undone.
      bdp_set_next(dd, x, y);
      bdp_set_next(dd, gybot, top);
      if (!bdp_record(dd, moves, x, y, GTR_NEWNODE, bdp_live(dd))) return 0;
    } else if (bdp_singleton(dd, x) && bdp_singleton(dd, y)) {
      // Taken off before the swap, while level y still holds the keys of the variable about to be
      // passed.
      R -= bdp_term(dd, y, xindex);
      size = bdpSwapInPlace(dd, x, y);
      if (size == 0) return 0;
      if (!bdp_record(dd, moves, x, y, 0, size)) return 0;
      // Stopping on growth counts as success; the backward pass returns to the better position.
      // With maxGrowth 1.2 and a best size of 1000, the pass ends above 1200.
      if (static_cast<double>(size) > dd->maxGrowth * limitSize) return 1;
      if (size < limitSize) limitSize = size;
    } else {
      for (int z = bdp_next(dd, x) + 1; z <= gybot; z++) R -= bdp_term(dd, z, xindex);
      size = ddGroupMove(dd, x, y, moves);
      if (size == 0) return 0;
      if (static_cast<double>(size) > dd->maxGrowth * limitSize) return 1;
      if (size < limitSize) limitSize = size;
      // The block now ends at gybot. The first loop removed the terms of its own levels too, so
      // those of its new span are added back.
      for (int z = bdp_next(dd, gybot) + 1; z <= gybot; z++) R += bdp_term(dd, z, xindex);
    }
    x = gybot;
    y = x + 1;
  }
  return 1;
}

static int ddGroupSiftingUp(BdpManager* dd, int y, int xLow, const GroupCheck& check,
                            BdpMove** moves) {
  int yindex = dd->invPerm[y];
  int limitSize = bdp_live(dd);
  int L = limitSize;
  int gybot = bdp_bottom(dd, y);
  // L starts as a lower bound on the size reachable by moving up, assuming that the interacting
  // levels in the way vanish entirely.
  for (int z = xLow + 1; z <= gybot; z++) L -= bdp_term(dd, z, yindex);
  int x = y - 1;
  while (x >= xLow && L <= limitSize) {
    // Read before any move, because the block's top ends up at this level whether it swaps or
    // merges.
    int gxtop = bdp_next(dd, x);
    if (check(dd, x, y)) {
      int ybot = bdp_bottom(dd, y);
      bdp_set_next(dd, x, y);
      bdp_set_next(dd, ybot, gxtop);
      if (!bdp_record(dd, moves, x, y, GTR_NEWNODE, bdp_live(dd))) return 0;
    } else if (bdp_singleton(dd, x) && bdp_singleton(dd, y)) {
      int size = bdpSwapInPlace(dd, x, y);
      if (size == 0) return 0;
      // After the swap, level y holds the variable that was passed. Its real key count now enters
      // the bound.
      int passed = dd->invPerm[y];
      if (bdpTestInteract(dd, passed, yindex))
        L += static_cast<int>(dd->subtables[y].keys) - bdp_iso(dd, passed);
      if (!bdp_record(dd, moves, x, y, 0, size)) return 0;
      if (static_cast<double>(size) > dd->maxGrowth * limitSize) return 1;
      if (size < limitSize) limitSize = size;
    } else {
      int size = ddGroupMove(dd, x, y, moves);
      if (size == 0) return 0;
      // The logged y is the top of the group just passed, and the loop follows its ring once round
      // to add the size of each interacting level.
      int z = static_cast<int>((*moves)->y);
      int start = z;
      do {
        int zi = dd->invPerm[z];
        if (bdpTestInteract(dd, zi, yindex))
          L += static_cast<int>(dd->subtables[z].keys) - bdp_iso(dd, zi);
        z = bdp_next(dd, z);
      } while (z != start);
      if (static_cast<double>(size) > dd->maxGrowth * limitSize) return 1;
      if (size < limitSize) limitSize = size;
    }
    y = gxtop;
    x = y - 1;
  }
  return 1;
}

// Splits a merge recorded as (x, y) again.
static void ddDissolveGroup(BdpManager* dd, int x, int y) {
  // Works only on a ring in which x links to y, as the merge left it. The old top must be read
  // before the bottom is relinked.
  int boty = bdp_bottom(dd, y);
  int topx = bdp_next(dd, boty);
  bdp_set_next(dd, boty, y);
  bdp_set_next(dd, x, topx);
}

static int ddGroupSiftingBackward(BdpManager* dd, BdpMove* moves, int size, bool up, int lazy) {
  // The starting size takes part in the minimum. If no move reached it, none matches below and all
  // of them are undone.
  for (BdpMove* m = moves; m != nullptr; m = m->next)
    if (m->size < size) size = m->size;
  BdpMove* stop = nullptr;
  if (lazy) {
    // Of the equally good positions, the one nearest to the pair variable.
    int best = 0x7fffffff;
    for (BdpMove* m = moves; m != nullptr; m = m->next) {
      if (m->size != size) continue;
      int level = static_cast<int>(up ? m->x : m->y);
      int pair = dd->subtables[static_cast<int>(moves->y)].pairIndex;
      int pairLevel = pair >= 0 && pair < dd->size ? dd->perm[pair] : level;
      // A pair index outside the variables gives distance 0, so the newest move of the best size
      // is kept.
      int dist = abs(level - pairLevel);
      if (dist < best) {
        best = dist;
        stop = m;
      }
    }
  }
  for (BdpMove* m = moves; m != nullptr; m = m->next) {
    // Tested before undoing, because the recorded size is the one reached after the move.
    if (lazy ? m == stop : m->size == size) return 1;
    int x = static_cast<int>(m->x), y = static_cast<int>(m->y);
    if (m->flags == GTR_NEWNODE) {
      ddDissolveGroup(dd, x, y);
    } else if (bdp_singleton(dd, x) && bdp_singleton(dd, y)) {
      if (bdpSwapInPlace(dd, x, y) == 0) return 0;
    } else {
      int sx, sy;
      if (bdp_group_exchange(dd, x, y, &sx, &sy) == 0) return 0;
    }
  }
  return 1;
}

static int ddGroupSiftingAux(BdpManager* dd, int x, int xLow, int xHigh, GroupCheck check,
                             int lazy) {
  BdpMove* moves = nullptr;
  int initialSize = bdp_live(dd);
  check.originalSize = initialSize;
  // Merges made here are not logged, so the backward pass leaves them in place. A variable already
  // in a group skips this step.
  if (bdp_singleton(dd, x)) {
    int top = x, bottom = x;
    while (top > xLow && check(dd, top - 1, top)) {
      int newtop = bdp_next(dd, top - 1);
      bdp_set_next(dd, top - 1, top);
      bdp_set_next(dd, bottom, newtop);
      top = newtop;
    }
    while (bottom < xHigh && check(dd, bottom, bottom + 1)) {
      int bb = bdp_bottom(dd, bottom + 1);
      bdp_set_next(dd, bottom, bottom + 1);
      bdp_set_next(dd, bb, top);
      bottom = bb;
    }
    // The code below expects the bottom level of the block.
    x = bottom;
  }
  int result = 1;
  bool up;
  if (x == xLow) {
    if (x == xHigh) return 1;
    result = ddGroupSiftingDown(dd, x, xHigh, check, &moves);
    up = false;
  } else if (x + 1 > xHigh) {
    result = ddGroupSiftingUp(dd, bdp_next(dd, x), xLow, check, &moves);
    up = true;
  } else if (xHigh - x >= x - xLow) {
    result = ddGroupSiftingUp(dd, bdp_next(dd, x), xLow, check, &moves);
    if (result) {
      // After an upward pass the moved block is on the upper side of the newest move, so its x
      // finds the block; after a downward pass it is y.
      int z = moves != nullptr ? static_cast<int>(moves->x) : bdp_next(dd, x);
      result = ddGroupSiftingDown(dd, bdp_bottom(dd, z), xHigh, check, &moves);
    }
    up = false;
  } else {
    result = ddGroupSiftingDown(dd, x, xHigh, check, &moves);
    if (result) {
      int z = moves != nullptr ? static_cast<int>(moves->y) : x;
      result = ddGroupSiftingUp(dd, bdp_next(dd, bdp_bottom(dd, z)), xLow, check, &moves);
    }
    up = true;
  }
  if (result) result = ddGroupSiftingBackward(dd, moves, initialSize, up, lazy);
  bdpFreeMoves(dd, moves);
  return result;
}

int bdpGroupSifting(BdpManager* dd, int lower, int upper, int lazy) {
  // A variable that starts alone may pick up neighbours under the lazy rules, while an existing
  // group moves with the second check, which never joins.
  const GroupCheck check{lazy != 0, 0};
  const GroupCheck none{false, 0};
  int size = dd->size;
  int n = size > 0 ? size : 1;
  // The sort key of this pass: the key count of each variable's level.
  unsigned* entry = static_cast<unsigned*>(bdpTryAlloc(sizeof(unsigned) * n));
  int* var = static_cast<int*>(bdpTryAlloc(sizeof(int) * n));
  char* sifted = static_cast<char*>(bdpTryAlloc(static_cast<size_t>(n)));
  if (entry == nullptr || var == nullptr || sifted == nullptr) {
    MMfree(entry);
    MMfree(var);
    MMfree(sifted);
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  int nvars = 0;
  for (int i = 0; i < size; i++) {
    sifted[i] = 0;
    int x = dd->perm[i];
    // True only for the bottom of a ring, or a level on its own, so a group is entered once.
    if (bdp_next(dd, x) <= x) {
      entry[i] = dd->subtables[x].keys;
      var[nvars++] = i;
    }
  }
  // Levels with the most keys come first, and ties keep index order. The keys are a snapshot and
  // are not refreshed as levels move.
  std::stable_sort(var, var + nvars, [entry](int a, int b) { return entry[a] > entry[b]; });
  if (lazy)
    for (int i = 0; i < size; i++) dd->subtables[i].varHandled = 0;
  int result = 1;
  for (int i = 0; i < nvars && i < dd->siftMaxVar; i++) {
    if (dd->totalNumberSwapping >= dd->siftMaxSwap) break;
    int xindex = var[i];
    // Variables carried along in an earlier block are already marked and are not sifted again.
    if (sifted[xindex]) continue;
    int x = dd->perm[xindex];
    if (x < lower || x > upper || dd->subtables[x].bindVar == 1) continue;
    bool wasSingleton = bdp_singleton(dd, x);
    result = ddGroupSiftingAux(dd, x, lower, upper, wasSingleton ? check : none, lazy);
    if (!result) break;
    if (!lazy && dd->groupcheck == 7) {
      // Sifting moves levels, so the position is looked up again from the index, which stays the
      // same.
      x = dd->perm[xindex];
      if (bdp_singleton(dd, x)) {
        bool merged = false;
        if (x != upper && !sifted[dd->invPerm[x + 1]] && bdp_singleton(dd, x + 1) &&
            ddSecDiffCheck(dd, x, x + 1)) {
          bdp_set_next(dd, x, x + 1);
          bdp_set_next(dd, x + 1, x);
          merged = true;
        }
        if (x != lower && !sifted[dd->invPerm[x - 1]] && bdp_singleton(dd, x - 1) &&
            ddSecDiffCheck(dd, x - 1, x)) {
          // x may have just been joined with x + 1, so the ring's real ends are used. For x = 5
          // joined with 6, the new ring is 4, 5, 6 and back to 4.
          int bottom = bdp_bottom(dd, x);
          int top = bdp_next(dd, bottom);
          bdp_set_next(dd, x - 1, top);
          bdp_set_next(dd, bottom, x - 1);
          merged = true;
        }
        if (merged) {
          x = bdp_bottom(dd, x);
          result = ddGroupSiftingAux(dd, x, lower, upper, none, lazy);
          if (!result) break;
        }
      }
    }
    x = dd->perm[xindex];
    int z = x;
    do {
      sifted[dd->invPerm[z]] = 1;
      z = bdp_next(dd, z);
    } while (z != x);
    // Groups formed around a lone variable last only for its own sifting, unless lazy. Groups that
    // existed before are kept.
    if (wasSingleton && !lazy) {
      z = x;
      do {
        // The link is saved first, since the next line cuts it.
        int next = bdp_next(dd, z);
        bdp_set_next(dd, z, z);
        z = next;
      } while (z != x);
    }
    // ddVarGroupCheck needs at least one handled side, so variables can join this one from now on.
    if (lazy) dd->subtables[dd->perm[xindex]].varHandled = 1;
  }
  MMfree(sifted);
  MMfree(var);
  MMfree(entry);
  return result;
}
