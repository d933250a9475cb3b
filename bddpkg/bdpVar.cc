// Creating variables, inserting levels in the order, and removing the last
// variable indices.
#include <cstring>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

BdpNode* Bdp_bddNewVar(BdpManager* dd) {
  if (dd->size >= BDP_MAX_INDEX) return nullptr;
  return bdpUniqueInter(dd, dd->size, dd->trueLeaf, bdpNot(dd->trueLeaf));
}

BdpNode* Bdp_bddIthVar(BdpManager* dd, int i) {
  if (i < 0 || i >= BDP_MAX_INDEX) return nullptr;
  if (i < dd->size) return dd->vars[i];
  return bdpUniqueInter(dd, i, dd->trueLeaf, bdpNot(dd->trueLeaf));
}

BdpNode* Bdp_bddNewVarAtLevel(BdpManager* dd, int level) {
  if (dd->size >= BDP_MAX_INDEX) return nullptr;
  if (level >= dd->size) return Bdp_bddIthVar(dd, level);
  if (!bdpInsertSubtables(dd, 1, level)) return nullptr;
  return dd->vars[dd->size - 1];
}

BdpNode* Bdp_addIthVar(BdpManager* dd, int i) {
  if (i < 0 || i >= BDP_MAX_INDEX) return nullptr;
  BdpNode* res;
  BDP_RETRY(dd, res, bdpUniqueInter(dd, i, dd->trueLeaf, dd->falseLeaf));
  return res;
}

BdpNode* Bdp_addNewVarAtLevel(BdpManager* dd, int level) {
  if (dd->size >= BDP_MAX_INDEX) return nullptr;
  if (level >= dd->size) return Bdp_addIthVar(dd, level);
  if (!bdpInsertSubtables(dd, 1, level)) return nullptr;
  BdpNode* res;
  BDP_RETRY(dd, res, bdpUniqueInter(dd, dd->size - 1, dd->trueLeaf, dd->falseLeaf));
  return res;
}

void ddPatchTree(BdpManager* dd, GtrNode* treenode) {
  for (GtrNode* n = treenode; n != nullptr; n = n->younger) {
    n->low = n->index < static_cast<unsigned>(dd->size) ? static_cast<unsigned>(dd->perm[n->index])
                                                        : n->index;
    if (n->child != nullptr) ddPatchTree(dd, n->child);
  }
}

// Moves the levels at and below level back up over n removed levels.
static void bdp_close_gap(BdpManager* dd, int n, int level, int oldsize) {
  for (int i = level; i < oldsize; i++) {
    dd->subtables[i] = dd->subtables[i + n];
    dd->invPerm[i] = dd->invPerm[i + n];
    dd->perm[dd->invPerm[i]] = i;
  }
}

int bdpInsertSubtables(BdpManager* dd, int n, int level) {
  int oldsize = dd->size;
  if (oldsize + n > dd->maxSize && !bdpEnsureCapacity(dd, oldsize + n + 10)) return 0;
  BdpNode*** newBuckets = static_cast<BdpNode***>(bdpTryAlloc(sizeof(BdpNode**) * n));
  if (newBuckets == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  for (int k = 0; k < n; k++) {
    newBuckets[k] = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * dd->initSlots));
    if (newBuckets[k] == nullptr) {
      for (int j = 0; j < k; j++) MMfree(newBuckets[j]);
      MMfree(newBuckets);
      dd->errorCode = BdpMemoryOut;
      return 0;
    }
    for (unsigned j = 0; j < dd->initSlots; j++) newBuckets[k][j] = &dd->sentinel;
  }
  for (int i = oldsize - 1; i >= level; i--) {
    dd->subtables[i + n] = dd->subtables[i];
    dd->invPerm[i + n] = dd->invPerm[i];
    dd->perm[dd->invPerm[i + n]] = i + n;
  }
  for (int k = 0; k < n; k++) {
    int idx = oldsize + k;
    bdpInitSubtable(dd, &dd->subtables[level + k], newBuckets[k]);
    dd->subtables[level + k].groupNext = static_cast<unsigned>(level + k);
    dd->perm[idx] = level + k;
    dd->invPerm[level + k] = idx;
    if (dd->varMap != nullptr) dd->varMap[idx] = idx;
  }
  // Rings of groups are only meaningful during a reordering.
  for (int i = 0; i < oldsize + n; i++) dd->subtables[i].groupNext = static_cast<unsigned>(i);
  MMfree(newBuckets);
  dd->memoryInUse += n * dd->initSlots * sizeof(BdpNode*);
  dd->slots += n * dd->initSlots;
  bdpFixLimits(dd);
  dd->size = oldsize + n;
  int saveAutodyn = dd->autodyn;
  dd->autodyn = 0;
  for (int k = 0; k < n; k++) {
    int idx = oldsize + k;
    dd->vars[idx] = bdpUniqueInter(dd, idx, dd->trueLeaf, bdpNot(dd->trueLeaf));
    if (dd->vars[idx] == nullptr) {
      dd->autodyn = saveAutodyn;
      for (int j = 0; j < k; j++) {
        Bdp_IterDerefBdd(dd, dd->vars[oldsize + j]);
        dd->vars[oldsize + j] = nullptr;
      }
      (void)bdpGarbageCollect(dd, 1);
      for (int j = 0; j < n; j++) MMfree(dd->subtables[level + j].buckets);
      bdp_close_gap(dd, n, level, oldsize);
      dd->size = oldsize;
      dd->slots -= n * dd->initSlots;
      dd->memoryInUse -= n * dd->initSlots * sizeof(BdpNode*);
      bdpFixLimits(dd);
      (void)Bdp_DebugCheck(dd);
      return 0;
    }
    Bdp_Ref(dd->vars[idx]);
  }
  dd->autodyn = saveAutodyn;
  if (dd->tree != nullptr) {
    dd->tree->size += static_cast<unsigned>(n);
    dd->tree->index = static_cast<unsigned>(dd->invPerm[0]);
    ddPatchTree(dd, dd->tree);
  }
  return 1;
}

int bdpDestroySubtables(BdpManager* dd, int n) {
  if (n <= 0) return 0;
  if (n > dd->size) n = dd->size;
  int firstIndex = dd->size - n;
  int lowestLevel = dd->size;
  for (int index = firstIndex; index < dd->size; index++) {
    int level = dd->perm[index];
    BdpSubtable* sub = &dd->subtables[level];
    BdpNode* proj = dd->vars[index];
    if (sub->keys - sub->dead != 1) return 0;
    if (proj->ref == BDP_MAXREF) {
      // Nobody above may still point at it.
      for (int l = 0; l < level; l++) {
        BdpSubtable* up = &dd->subtables[l];
        for (unsigned j = 0; j < up->slots; j++)
          for (BdpNode* p = up->buckets[j]; p != &dd->sentinel; p = p->next)
            if (p->ref != 0 && (p->thenChild == proj || bdpRegular(p->elseChild) == proj)) return 0;
      }
    } else if (proj->ref != 1) {
      return 0;
    }
    if (level < lowestLevel) lowestLevel = level;
  }
  for (int index = firstIndex; index < dd->size; index++) {
    BdpNode* proj = dd->vars[index];
    if (proj->ref == BDP_MAXREF) proj->ref = 1;
    Bdp_IterDerefBdd(dd, proj);
    dd->vars[index] = nullptr;
  }
  (void)bdpGarbageCollect(dd, 1);
  // Free the emptied levels and move the others up over them.
  int oldsize = dd->size;
  int shift = 0;
  for (int level = lowestLevel; level < oldsize; level++) {
    int index = dd->invPerm[level];
    if (index >= firstIndex) {
      BdpSubtable* sub = &dd->subtables[level];
      dd->slots -= sub->slots;
      dd->memoryInUse -= sub->slots * sizeof(BdpNode*);
      MMfree(sub->buckets);
      shift++;
      continue;
    }
    if (shift > 0) {
      dd->subtables[level - shift] = dd->subtables[level];
      dd->invPerm[level - shift] = index;
      dd->perm[index] = level - shift;
    }
  }
  if (dd->varMap != nullptr) {
    bdpCacheFlush(dd);
    MMfree(dd->varMap);
    dd->varMap = nullptr;
  }
  dd->minDead = static_cast<unsigned>(dd->gcFraction * dd->slots);
  dd->size -= n;
  return 1;
}

void bdpShrinkSubtable(BdpManager* dd, int i) {
  BdpSubtable* sub = &dd->subtables[i];
  unsigned oldslots = sub->slots;
  unsigned slots = oldslots >> 1;
  BdpNode** buckets = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * slots));
  if (buckets == nullptr) return;
  BdpNode** old = sub->buckets;
  sub->buckets = buckets;
  sub->slots = slots;
  sub->shift++;
  sub->maxKeys = slots * 4;
  for (unsigned j = 0; j < slots; j++) buckets[j] = &dd->sentinel;
  for (unsigned j = 0; j < oldslots; j++) {
    BdpNode* node = old[j];
    while (node != &dd->sentinel) {
      BdpNode* next = node->next;
      BdpNode** prev =
          bdpSortedLink(&buckets[bdpHash(node->thenChild, node->elseChild, sub->shift)],
                        node->thenChild, node->elseChild);
      BdpNode* look = *prev;
      node->next = look;
      *prev = node;
      node = next;
    }
  }
  MMfree(old);
  dd->memoryInUse -= (oldslots - slots) * sizeof(BdpNode*);
  dd->slots -= oldslots - slots;
  dd->minDead = static_cast<unsigned>(dd->gcFraction * dd->slots);
  unsigned long hard = dd->maxCacheHard, four = 4ul * dd->slots;
  dd->cacheSlack =
      static_cast<int>(static_cast<long>(hard < four ? hard : four) - 2l * dd->cacheSlots);
}
