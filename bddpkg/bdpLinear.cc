// Linear sifting: sifting combined with linear transformations of adjacent
// variables, and the matrix that records what the variables have become.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

// A move list that could not be completed for lack of memory.
#define BDP_MV_OOM (reinterpret_cast<BdpMove*>(1))

// Flags of a linear-sifting move: a swap followed by a kept transformation,
// and a transformation followed by a swap (the inverse of the former).
static constexpr unsigned BDP_LINEAR_TRANSFORM = 1;
static constexpr unsigned BDP_INVERSE_TRANSFORM = 2;
// How many nodes ahead a transformation fetches what it will read.
static constexpr size_t BDP_LINEAR_AHEAD = 8;

// Sort key of one pass: the key count of each variable's level.

static inline int bdp_words_per_row(int rows) {
  return rows > 0 ? ((rows - 1) / 64) + 1 : 1;
}

// ---------------------------------------------------------------------------
// The transformation matrix

// Allocates a cleared identity matrix of rows x words words; null when
// memory ran out.
static uint64_t* ddLinearAlloc(int rows, int words) {
  size_t n = static_cast<size_t>(rows > 0 ? rows : 1) * static_cast<size_t>(words);
  uint64_t* m = static_cast<uint64_t*>(bdpTryAlloc(sizeof(uint64_t) * n));
  if (m == nullptr) return nullptr;
  memset(m, 0, sizeof(uint64_t) * n);
  return m;
}

static inline void ddLinearSetDiagonal(uint64_t* m, int words, int from, int to) {
  for (int i = from; i < to; i++)
    m[static_cast<size_t>(i) * words + i / 64] |= uint64_t(1) << (i % 64);
}

static inline uint64_t ddLinearBytes(int rows) {
  return static_cast<uint64_t>(rows) * bdp_words_per_row(rows) * sizeof(uint64_t);
}

int bdpInitLinear(BdpManager* dd) {
  int rows = dd->size;
  int words = bdp_words_per_row(rows);
  uint64_t* m = ddLinearAlloc(rows, words);
  if (m == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  ddLinearSetDiagonal(m, words, 0, rows);
  // A second initialisation starts over rather than leak the old matrix.
  if (dd->linear != nullptr) {
    dd->memoryInUse -= ddLinearBytes(dd->linearSize);
    MMfree(dd->linear);
  }
  dd->linear = m;
  dd->memoryInUse += ddLinearBytes(rows);
  dd->linearSize = rows;
  return 1;
}

int bdpResizeLinear(BdpManager* dd) {
  if (dd->linear == nullptr) return bdpInitLinear(dd);
  int oldRows = dd->linearSize, rows = dd->size;
  int oldWords = bdp_words_per_row(oldRows), words = bdp_words_per_row(rows);
  uint64_t* m = ddLinearAlloc(rows, words);
  if (m == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  // Only the last variable indices are ever removed, so a smaller matrix
  // keeps the leading rows and columns.
  int keptRows = oldRows < rows ? oldRows : rows;
  int keptWords = oldWords < words ? oldWords : words;
  for (int i = 0; i < keptRows; i++)
    memcpy(m + static_cast<size_t>(i) * words, dd->linear + static_cast<size_t>(i) * oldWords,
           sizeof(uint64_t) * keptWords);
  if (rows < oldRows && rows % 64 != 0) {
    uint64_t mask = (uint64_t(1) << (rows % 64)) - 1;
    for (int i = 0; i < rows; i++) m[static_cast<size_t>(i) * words + words - 1] &= mask;
  }
  ddLinearSetDiagonal(m, words, keptRows, rows);
  MMfree(dd->linear);
  dd->linear = m;
  dd->memoryInUse += ddLinearBytes(rows);
  dd->memoryInUse -= ddLinearBytes(oldRows);
  dd->linearSize = rows;
  return 1;
}

int Bdp_PrintLinear(BdpManager* dd) {
  if (dd->linear == nullptr) return 1;
  int rows = dd->linearSize;
  int words = bdp_words_per_row(rows);
  for (int i = 0; i < rows; i++) {
    for (int w = 0; w < words; w++) {
      uint64_t word = dd->linear[static_cast<size_t>(i) * words + w];
      for (int j = 0; j < 64; j++) {
        if (fprintf(dd->out, "%ld", static_cast<long>(word & 1)) <= 0) return 0;
        word >>= 1;
      }
    }
    if (fprintf(dd->out, "\n") <= 0) return 0;
  }
  return 1;
}

int Bdp_ReadLinear(BdpManager* dd, int x, int y) {
  // A variable the matrix does not cover yet has never been transformed:
  // its row is the identity's. Indices of no variable read as 0 rather
  // than outside the matrix.
  if (x < 0 || y < 0) return 0;
  if (dd->linear == nullptr || x >= dd->linearSize || y >= dd->linearSize)
    return x == y && (x < dd->size || x < dd->linearSize);
  int words = bdp_words_per_row(dd->linearSize);
  uint64_t word = dd->linear[static_cast<size_t>(x) * words + y / 64];
  return static_cast<int>((word >> (y % 64)) & 1);
}

// Creates the matrix, or widens it to the current variable count.
static int ddLinearEnsure(BdpManager* dd) {
  if (dd->linear == nullptr) return bdpInitLinear(dd);
  return dd->linearSize == dd->size || bdpResizeLinear(dd);
}

void bdpUpdateInteractionMatrix(BdpManager* dd, int xindex, int yindex) {
  for (int i = 0; i < dd->size; i++) {
    // The pair of xindex with itself has no bit: setting it would set some
    // other pair's.
    if (i != xindex && bdpTestInteract(dd, i, yindex)) bdpSetInteract(dd, i, xindex);
  }
}

// ---------------------------------------------------------------------------
// The transformation of two adjacent levels

// Doubles the buckets of a level that holds more nodes than buckets, so
// that the lookups of a transformation walk short chains. A failed
// allocation keeps the list as it is.
static void ddLinearGrowList(BdpManager* dd, BdpSubtable* sub) {
  unsigned slots = sub->slots;
  int shift = sub->shift;
  while (2 * sub->keys > slots) {
    slots <<= 1;
    shift--;
  }
  BdpNode** buckets = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * slots));
  if (buckets == nullptr) return;
  BdpNode* sentinel = &dd->sentinel;
  for (unsigned j = 0; j < slots; j++) buckets[j] = sentinel;
  for (unsigned j = 0; j < sub->slots; j++) {
    BdpNode* f = sub->buckets[j];
    while (f != sentinel) {
      BdpNode* next = f->next;
      BdpNode** prev = bdpSortedLink(&buckets[bdpHash(f->thenChild, f->elseChild, shift)],
                                     f->thenChild, f->elseChild);
      f->next = *prev;
      *prev = f;
      f = next;
    }
  }
  MMfree(sub->buckets);
  dd->slots += slots - sub->slots;
  dd->memoryInUse += static_cast<uint64_t>(slots - sub->slots) * sizeof(BdpNode*);
  dd->minDead = static_cast<unsigned>(dd->gcFraction * dd->slots);
  unsigned long hard = dd->maxCacheHard, four = 4ul * dd->slots;
  dd->cacheSlack =
      static_cast<int>(static_cast<long>(hard < four ? hard : four) - 2l * dd->cacheSlots);
  sub->buckets = buckets;
  sub->slots = slots;
  sub->shift = shift;
  sub->maxKeys = 4 * slots;
}

// Finds or creates (index, T, E) in the list of the lower level. A found
// node may be one whose last reference the transformation dropped: it
// lives again, its children were never released.
static BdpNode* ddLinearNode(BdpManager* dd, BdpSubtable* sub, unsigned index, BdpNode* T,
                             BdpNode* E) {
  BdpNode** prev = bdpSortedLink(&sub->buckets[bdpHash(T, E, sub->shift)], T, E);
  BdpNode* look = *prev;
  if (look->thenChild == T && look->elseChild == E) {
    bdpSatInc(look->ref);
    return look;
  }
  BdpNode* n = bdpDynamicAllocNode(dd);
  n->index = index;
  n->ref = 1;
  n->thenChild = T;
  n->elseChild = E;
  n->next = look;
  *prev = n;
  sub->keys++;
  bdpSatInc(T->ref);
  bdpSatInc(bdpRegular(E)->ref);
  if (sub->keys > sub->slots) ddLinearGrowList(dd, sub);
  return n;
}

int bdpLinearInPlace(BdpManager* dd, int x, int y) {
  int xindex = dd->invPerm[x];
  int yindex = dd->invPerm[y];
  if (!bdpTestInteract(dd, xindex, yindex)) return bdp_live(dd);
  // The matrix must follow every transformation, even one made outside a
  // linear sifting pass.
  if (!ddLinearEnsure(dd)) return 0;
  BdpSubtable* xs = &dd->subtables[x];
  BdpSubtable* ys = &dd->subtables[y];
  BdpNode* sentinel = &dd->sentinel;
  unsigned oldykeys = ys->keys;
  int isolatedBefore = bdp_iso(dd, xindex) + bdp_iso(dd, yindex);
  // Each x node needs at most two new y nodes: make sure of the records
  // before changing anything, so that running out of memory leaves the
  // levels as they were.
  if (!bdpReserveNodes(dd, 2 * xs->keys)) {
    fprintf(dd->err, "Error: bdpLinearInPlace out of memory\n");
    return 0;
  }

  // Take the x list apart. Work arrays are reused from call to call:
  // process-wide scratch, holding nothing between calls.
  static std::vector<BdpNode*> xnodes;
  static std::vector<BdpNode*> dropped;  // y nodes whose count reached zero
  xnodes.clear();
  dropped.clear();
  for (unsigned j = 0; j < xs->slots; j++) {
    for (BdpNode* f = xs->buckets[j]; f != sentinel; f = f->next) xnodes.push_back(f);
    xs->buckets[j] = sentinel;
  }

  const uint32_t yidx = static_cast<uint32_t>(yindex);
  size_t nx = xnodes.size();
  for (size_t i = 0; i < nx; i++) {
    // The walk is bound by memory latency: fetch the children, then the
    // grandchildren, of the nodes a few steps ahead.
    if (i + 2 * BDP_LINEAR_AHEAD < nx) {
      BdpNode* a = xnodes[i + 2 * BDP_LINEAR_AHEAD];
      __builtin_prefetch(a->thenChild);
      __builtin_prefetch(bdpRegular(a->elseChild));
    }
    if (i + BDP_LINEAR_AHEAD < nx) {
      BdpNode* a = xnodes[i + BDP_LINEAR_AHEAD];
      BdpNode* a1 = a->thenChild;
      BdpNode* a0 = bdpRegular(a->elseChild);
      if (a1->index == yidx) __builtin_prefetch(bdpRegular(a1->elseChild));
      if (a0->index == yidx) __builtin_prefetch(a0->thenChild);
    }
    BdpNode* f = xnodes[i];
    BdpNode* f1 = f->thenChild;
    BdpNode* f0 = bdpRegular(f->elseChild);
    auto [f11, f10, f01, f00] = bdpLevelCofactors(f, yidx);
    // x' = x XNOR y. Under x' = 1 the old x equals y: the then-branch is
    // f11 for y = 1 and f00 for y = 0; under x' = 0 it is f01 and f10.
    bdpSatDec(f1->ref);
    if (f1->ref == 0 && f1->index == yidx) dropped.push_back(f1);
    BdpNode* newf1;
    if (f11 == f00) {
      newf1 = f11;
      bdpSatInc(newf1->ref);
    } else {
      newf1 = ddLinearNode(dd, ys, yidx, f11, f00);
    }
    bdpSatDec(f0->ref);
    if (f0->ref == 0 && f0->index == yidx) dropped.push_back(f0);
    BdpNode* newf0;
    if (f01 == f10) {
      newf0 = f01;
      bdpSatInc(bdpRegular(newf0)->ref);
    } else {
      bool newcomplement = bdpIsComplement(f01);
      if (newcomplement) {
        f01 = bdpNot(f01);
        f10 = bdpNot(f10);
      }
      newf0 = bdpNotCond(ddLinearNode(dd, ys, yidx, f01, f10), newcomplement);
    }
    f->thenChild = newf1;
    f->elseChild = newf0;
    BdpNode** prev = bdpSortedLink(&xs->buckets[bdpHash(newf1, newf0, xs->shift)], newf1, newf0);
    f->next = *prev;
    *prev = f;
  }

  // Collect the y nodes nobody refers to any more. A node listed twice is
  // unlinked once: the second time it is no longer in its chain.
  for (BdpNode* f : dropped) {
    if (f->ref != 0) continue;
    BdpNode** prev = bdpSortedLink(&ys->buckets[bdpHash(f->thenChild, f->elseChild, ys->shift)],
                                   f->thenChild, f->elseChild);
    if (*prev != f) continue;
    *prev = f->next;
    bdpSatDec(f->thenChild->ref);
    bdpSatDec(bdpRegular(f->elseChild)->ref);
    f->next = dd->freeNodes;
    dd->freeNodes = f;
    dd->freeCount++;
    ys->keys--;
  }

  dd->isolated += bdp_iso(dd, xindex) + bdp_iso(dd, yindex) - isolatedBefore;
  dd->keys += ys->keys;
  dd->keys -= oldykeys;
  int words = bdp_words_per_row(dd->linearSize);
  uint64_t* xrow = dd->linear + static_cast<size_t>(xindex) * words;
  const uint64_t* yrow = dd->linear + static_cast<size_t>(yindex) * words;
  for (int w = 0; w < words; w++) xrow[w] ^= yrow[w];
  return bdp_live(dd);
}

// ---------------------------------------------------------------------------
// Linear sifting

static BdpMove* ddLinearRecord(BdpManager* dd, BdpMove** moves, int x, int y) {
  BdpMove* move = bdpNewMove(dd, x, y, 0, 0);
  if (move == nullptr) return nullptr;
  move->next = *moves;
  *moves = move;
  return move;
}

// Moves the variable at level x down to at most xHigh, trying a
// transformation after every swap; the records go in front of moves.
static BdpMove* ddLinearAndSiftingDown(BdpManager* dd, int x, int xHigh, BdpMove* moves) {
  int xindex = dd->invPerm[x];
  int size = bdp_live(dd), limitSize = size;
  int R = bdp_sift_down_bound(dd, x, xHigh);
  int y = x + 1;
  while (y <= xHigh && size - R < limitSize) {
    int yindex = dd->invPerm[y];
    if (bdpTestInteract(dd, xindex, yindex))
      R -= static_cast<int>(dd->subtables[y].keys) - bdp_iso(dd, yindex);
    size = bdpSwapInPlace(dd, x, y);
    if (size == 0) goto oom;
    {
      int newsize = bdpLinearInPlace(dd, x, y);
      if (newsize == 0) goto oom;
      BdpMove* move = ddLinearRecord(dd, &moves, x, y);
      if (move == nullptr) goto oom;
      if (newsize >= size) {
        newsize = bdpLinearInPlace(dd, x, y);
        if (newsize == 0) goto oom;
        if (newsize != size)
          fprintf(dd->out, "Change in size after identity transformation! From %d to %d\n", size,
                  newsize);
      } else if (bdpTestInteract(dd, xindex, yindex)) {
        size = newsize;
        move->flags = BDP_LINEAR_TRANSFORM;
        bdpUpdateInteractionMatrix(dd, xindex, yindex);
      }
      move->size = size;
    }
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

// Moves the variable at level y up to at least xLow, trying a
// transformation after every swap; the records go in front of moves.
static BdpMove* ddLinearAndSiftingUp(BdpManager* dd, int y, int xLow, BdpMove* moves) {
  int yindex = dd->invPerm[y];
  int limitSize = bdp_live(dd);
  int L = bdp_sift_up_bound(dd, y, xLow);
  int x = y - 1;
  while (x >= xLow && L <= limitSize) {
    int xindex = dd->invPerm[x];
    int size = bdpSwapInPlace(dd, x, y);
    if (size == 0) goto oom;
    {
      int newsize = bdpLinearInPlace(dd, x, y);
      if (newsize == 0) goto oom;
      BdpMove* move = ddLinearRecord(dd, &moves, x, y);
      if (move == nullptr) goto oom;
      if (newsize < size && bdpTestInteract(dd, xindex, yindex)) {
        size = newsize;
        move->flags = BDP_LINEAR_TRANSFORM;
        bdpUpdateInteractionMatrix(dd, xindex, yindex);
      } else if (bdpLinearInPlace(dd, x, y) == 0) {
        goto oom;
      }
      if (bdpTestInteract(dd, xindex, yindex))
        L += static_cast<int>(dd->subtables[y].keys) - bdp_iso(dd, xindex);
      move->size = size;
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

// Applies the inverse of one record: 1 on success, 0 when memory ran out.
static int ddLinearUndoOne(BdpManager* dd, const BdpMove* m) {
  int x = static_cast<int>(m->x), y = static_cast<int>(m->y);
  if (m->flags == BDP_LINEAR_TRANSFORM)
    return bdpLinearInPlace(dd, x, y) && bdpSwapInPlace(dd, x, y);
  if (m->flags == BDP_INVERSE_TRANSFORM)
    return bdpSwapInPlace(dd, x, y) && bdpLinearInPlace(dd, x, y);
  return bdpSwapInPlace(dd, x, y) != 0;
}

// Walks the variable back through all moves, newest first; returns the
// inverse records, the one that restores the start in front.
static BdpMove* ddUndoMoves(BdpManager* dd, BdpMove* moves) {
  BdpMove* invmoves = nullptr;
  for (BdpMove* m = moves; m != nullptr; m = m->next) {
    if (!ddLinearUndoOne(dd, m)) goto oom;
    {
      unsigned flags = m->flags == BDP_LINEAR_TRANSFORM    ? BDP_INVERSE_TRANSFORM
                       : m->flags == BDP_INVERSE_TRANSFORM ? BDP_LINEAR_TRANSFORM
                                                           : 0;
      BdpMove* inv = ddLinearRecord(dd, &invmoves, static_cast<int>(m->x), static_cast<int>(m->y));
      if (inv == nullptr) goto oom;
      inv->flags = flags;
      inv->size = bdp_live(dd);
    }
  }
  return invmoves;
oom:
  bdpFreeMoves(dd, invmoves);
  return BDP_MV_OOM;
}

// Undoes records back to the newest position of the best size.
static int ddLinearAndSiftingBackward(BdpManager* dd, int size, BdpMove* moves) {
  for (BdpMove* m = moves; m != nullptr; m = m->next)
    if (m->size < size) size = m->size;
  for (BdpMove* m = moves; m != nullptr; m = m->next) {
    if (m->size == size) return 1;
    if (!ddLinearUndoOne(dd, m)) return 0;
  }
  return 1;
}

static int ddLinearAndSiftingAux(BdpManager* dd, int x, int xLow, int xHigh) {
  int initialSize = bdp_live(dd);
  BdpMove* moveDown = nullptr;
  BdpMove* moveUp = nullptr;
  int result;
  if (x == xLow) {
    moveDown = ddLinearAndSiftingDown(dd, x, xHigh, nullptr);
    if (moveDown == BDP_MV_OOM) return 0;
    result = ddLinearAndSiftingBackward(dd, initialSize, moveDown);
  } else if (x == xHigh) {
    moveUp = ddLinearAndSiftingUp(dd, x, xLow, nullptr);
    if (moveUp == BDP_MV_OOM) return 0;
    result = ddLinearAndSiftingBackward(dd, initialSize, moveUp);
  } else if (x - xLow > xHigh - x) {
    // Down first, walk back to x, then up: the positions passed on the way
    // back compete with those above.
    moveDown = ddLinearAndSiftingDown(dd, x, xHigh, nullptr);
    if (moveDown == BDP_MV_OOM) return 0;
    moveUp = ddUndoMoves(dd, moveDown);
    if (moveUp != BDP_MV_OOM) moveUp = ddLinearAndSiftingUp(dd, x, xLow, moveUp);
    if (moveUp == BDP_MV_OOM) {
      bdpFreeMoves(dd, moveDown);
      return 0;
    }
    result = ddLinearAndSiftingBackward(dd, initialSize, moveUp);
  } else {
    moveUp = ddLinearAndSiftingUp(dd, x, xLow, nullptr);
    if (moveUp == BDP_MV_OOM) return 0;
    moveDown = ddUndoMoves(dd, moveUp);
    if (moveDown != BDP_MV_OOM) moveDown = ddLinearAndSiftingDown(dd, x, xHigh, moveDown);
    if (moveDown == BDP_MV_OOM) {
      bdpFreeMoves(dd, moveUp);
      return 0;
    }
    result = ddLinearAndSiftingBackward(dd, initialSize, moveDown);
  }
  bdpFreeMoves(dd, moveDown);
  bdpFreeMoves(dd, moveUp);
  return result;
}

int bdpLinearAndSifting(BdpManager* dd, int lower, int upper) {
  if (!ddLinearEnsure(dd)) return 0;
  int size = dd->size;
  int* var = bdpVarsByLevelSize(dd);
  if (var == nullptr) return 0;
  // Unlike plain sifting, neither the swap budget nor bound variables stop
  // a variable here.
  int result = 1;
  for (int i = 0; i < dd->siftMaxVar && i < size; i++) {
    int x = dd->perm[var[i]];
    if (x < lower || x > upper) continue;
    if (!ddLinearAndSiftingAux(dd, x, lower, upper)) {
      result = 0;
      break;
    }
  }
  MMfree(var);
  return result;
}
