// Consistency checks of the tables and counts, and the statistics report.
#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/st.h"
#include "korvu/core/utils/util.h"

// Compares what the manager's BDD, ZDD and constant tables hold with their recorded counts, and
// prints reports on the manager's state. Bdp_DebugCheck tests the form of the nodes while
// gathering, in one hash table, how many arcs from live nodes reach each child, and then holds
// those sums against the stored reference counts. Bdp_CheckKeys recounts keys, dead nodes and
// slots. The walks depend on how a chain ends: at the manager's sentinel in BDD subtables, at null
// in ZDD subtables and the constant table. Bdp_PrintInfo and bdpHeapProfile stop and return 0 when
// a write fails.
static unsigned long bdp_addr(const void* p) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
}

static void bdp_node_line(FILE* fp, BdpNode* f) {
  fprintf(fp, "       node 0x%lx, id = %u, ref = %u, then = 0x%lx, else = 0x%lx\n", bdp_addr(f),
          f->index, f->ref, bdp_addr(f->thenChild), bdp_addr(f->elseChild));
}

// Accepts a complemented pointer too, since the mark has to be removed before the fields can be
// read.
void bdpPrintNode(BdpNode* f, FILE* fp) {
  bdp_node_line(fp, bdpRegular(f));
}

// Counts one reference from a live node to child in E.
static bool bdp_count_ref(st_table* edgeTable, BdpNode* child) {
  // The count is kept in the table's value pointer itself. A new key starts from null, so its
  // first arc makes the count 1. The child must be passed without its complement mark, or one node
  // would be counted under two keys.
  void** slot;
  if (st_find_or_add(edgeTable, child, &slot) == ST_OUT_OF_MEM) return false;
  *slot = reinterpret_cast<void*>(reinterpret_cast<intptr_t>(*slot) + 1);
  return true;
}

// Levels grow towards the constants. A constant has no entry in the permutation arrays, so it gets
// BDP_CONST_INDEX, which the callers compare as a level below all variables.
static unsigned bdp_child_level(BdpManager* dd, BdpNode* c, bool zdd) {
  c = bdpRegular(c);
  if (c->index == BDP_CONST_INDEX) return BDP_CONST_INDEX;
  return static_cast<unsigned>(zdd ? dd->permZdd[c->index] : dd->perm[c->index]);
}

// Returns 0 if no error was flagged, 1 if one was, and -1 if memory ran out. It goes on after an
// error so that one run reports as many as possible. Reference counts come last, because constants
// and other shared children collect arcs from both the BDD and the ZDD subtables.
int Bdp_DebugCheck(BdpManager* dd) {
  int flag = 0;
  st_table* edgeTable = st_init_table(st_ptrcmp, st_ptrhash);
  if (edgeTable == nullptr) return -1;
  FILE* err = dd->err;
  BdpNode* sentinel = &dd->sentinel;
  for (int i = 0; i < dd->size; i++) {
    // i is a level and index the variable found there, so perm and invPerm must be inverses of
    // each other. The node checks below rely on both.
    int index = dd->invPerm[i];
    if (i != dd->perm[index])
      fprintf(err, "Permutation corrupted: invperm[%d] = %d\t perm[%d] = %d\n", i, index, index,
              dd->perm[index]);
    BdpSubtable* sub = &dd->subtables[i];
    unsigned totalNode = 0, deadNode = 0;
    for (unsigned j = 0; j < sub->slots; j++) {
      for (BdpNode* f = sub->buckets[j]; f != sentinel; f = f->next) {
        totalNode++;
        // Sorts nodes into three groups: live ones are checked in full, dead ones are only
        // counted, and a node with a null child is an error whatever its count.
        if (f->thenChild != nullptr && f->elseChild != nullptr && f->ref != 0) {
          auto report = [&](const char* msg) {
            fprintf(err, "%s", msg);
            bdp_node_line(err, f);
            flag = 1;
          };
          if (static_cast<int>(f->index) != index) report("Error: node has illegal index\n");
          // Children must lie strictly below their parent. For a node at level 3, a child at level
          // 3 or 2 is reported, while one at level 4 or a constant is accepted.
          if (bdp_child_level(dd, f->thenChild, false) <= static_cast<unsigned>(i) ||
              bdp_child_level(dd, f->elseChild, false) <= static_cast<unsigned>(i))
            report("Error: node has illegal children\n");
          // A BDD node is kept in a single form by allowing the complement mark on the else arc
          // only. Without this rule, one function could have two different nodes.
          if (bdpIsComplement(f->thenChild)) report("Error: node has illegal form\n");
          // A node with equal children tests nothing and should have been replaced by its child.
          if (f->thenChild == f->elseChild) report("Error: node has identical children\n");
          // A live node holds a reference to each child, so a child with count 0 means a reference
          // was lost.
          if (f->thenChild->ref == 0 || bdpRegular(f->elseChild)->ref == 0)
            report("Error: live node has dead children\n");
          // Only arcs from live nodes are counted, as dead nodes no longer hold references to
          // their children.
          if (!bdp_count_ref(edgeTable, bdpRegular(f->thenChild)) ||
              !bdp_count_ref(edgeTable, bdpRegular(f->elseChild))) {
            st_free_table(edgeTable);
            return -1;
          }
        } else if (f->thenChild != nullptr && f->elseChild != nullptr && f->ref == 0) {
          deadNode++;
        } else {
          fprintf(err, "Error: node has illegal Then or Else pointers\n");
          bdp_node_line(err, f);
          flag = 1;
        }
      }
    }
    // Dead nodes stay in the chains until they are collected, so keys includes them and dead gives
    // their share.
    if (totalNode != sub->keys) {
      fprintf(err, "Error: wrong number of total nodes\n");
      flag = 1;
    }
    if (deadNode != sub->dead) {
      fprintf(err, "Error: wrong number of dead nodes\n");
      flag = 1;
    }
  }
  for (int i = 0; i < dd->zddSize; i++) {
    int index = dd->invPermZdd[i];
    if (i != dd->permZdd[index])
      fprintf(err, "Permutation corrupted: invpermZ[%d] = %d\t permZ[%d] = %d in ZDD\n", i, index,
              index, dd->permZdd[index]);
    BdpSubtable* sub = &dd->zddSubtables[i];
    unsigned totalNode = 0, deadNode = 0;
    for (unsigned j = 0; j < sub->slots; j++) {
      // ZDD chains end in null, not at the sentinel used by the BDD subtables above.
      for (BdpNode* f = sub->buckets[j]; f != nullptr; f = f->next) {
        totalNode++;
        if (f->thenChild != nullptr && f->elseChild != nullptr && f->ref != 0) {
          auto report = [&](const char* msg) {
            fprintf(err, "%s", msg);
            bdp_node_line(err, f);
            flag = 1;
          };
          if (static_cast<int>(f->index) != index) report("Error: ZDD node has illegal index\n");
          // ZDDs use no complement marks, so neither arc may carry one.
          if (bdpIsComplement(f->thenChild) || bdpIsComplement(f->elseChild))
            report("Error: ZDD node has complemented children\n");
          // The order of the ZDD variables is separate from that of the BDD variables, so levels
          // come from permZdd here.
          if (bdp_child_level(dd, f->thenChild, true) <= static_cast<unsigned>(i) ||
              bdp_child_level(dd, f->elseChild, true) <= static_cast<unsigned>(i)) {
            fprintf(err, "Error: ZDD node has illegal children\n");
            bdp_node_line(err, f);
            bdp_node_line(err, bdpRegular(f->thenChild));
            bdp_node_line(err, bdpRegular(f->elseChild));
            flag = 1;
          }
          // In a zero-suppressed diagram, a node whose then arc leads to zero is removed. Equal
          // children are legal here, unlike in a BDD, so they are not tested.
          if (f->thenChild == dd->falseLeaf) report("Error: ZDD node has zero then child\n");
          if (f->thenChild->ref == 0 || f->elseChild->ref == 0)
            report("Error: ZDD live node has dead children\n");
          // The arcs go into the same table as the BDD arcs, and as ZDD children are unmarked,
          // they are passed as they are.
          if (!bdp_count_ref(edgeTable, f->thenChild) || !bdp_count_ref(edgeTable, f->elseChild)) {
            st_free_table(edgeTable);
            dd->errorCode = BdpMemoryOut;
            return -1;
          }
        } else if (f->thenChild != nullptr && f->elseChild != nullptr && f->ref == 0) {
          deadNode++;
        } else {
          fprintf(err, "Error: ZDD node has illegal Then or Else pointers\n");
          bdp_node_line(err, f);
          flag = 1;
        }
      }
    }
    if (totalNode != sub->keys) {
      fprintf(err, "Error: wrong number of total nodes in ZDD\n");
      flag = 1;
    }
    if (deadNode != sub->dead) {
      fprintf(err, "Error: wrong number of dead nodes in ZDD\n");
      flag = 1;
    }
  }
  {
    // Constants have a value in place of children, so there are no arcs to count. What remains to
    // check is the index and the two totals.
    BdpSubtable* sub = &dd->constants;
    unsigned totalNode = 0, deadNode = 0;
    for (unsigned j = 0; j < sub->slots; j++) {
      for (BdpNode* f = sub->buckets[j]; f != nullptr; f = f->next) {
        totalNode++;
        if (f->ref == 0) {
          deadNode++;
        } else if (f->index != BDP_CONST_INDEX) {
          // The value is a pointer: shown in hexadecimal.
          fprintf(err, "Error: node has illegal index\n");
          fprintf(err, "       node 0x%lx, id = %u, ref = %u, value = 0x%lx\n", bdp_addr(f),
                  f->index, f->ref, bdp_addr(f->value));
          flag = 1;
        }
      }
    }
    if (totalNode != sub->keys) {
      fprintf(err, "Error: wrong number of total nodes in constants\n");
      flag = 1;
    }
    if (deadNode != sub->dead) {
      fprintf(err, "Error: wrong number of dead nodes in constants\n");
      flag = 1;
    }
  }
  st_generator* gen = st_init_gen(edgeTable);
  void* key;
  void* value;
  while (gen != nullptr && st_gen(gen, &key, &value)) {
    BdpNode* f = static_cast<BdpNode*>(key);
    intptr_t count = reinterpret_cast<intptr_t>(value);
    // A count above the number of arcs is normal, because callers hold references of their own.
    // With 3 arcs, a count of 5 passes and a count of 2 is reported. A count at BDP_MAXREF is
    // saturated and no longer tells the number of references, so it is skipped.
    if (f->ref == BDP_MAXREF || static_cast<intptr_t>(f->ref) >= count) continue;
    fprintf(err,
            "ref count error at node 0x%lx, count = %ld, id = %u, ref = %u, then = 0x%lx, "
            "else = 0x%lx\n",
            bdp_addr(f), static_cast<long>(count), f->index, f->ref, bdp_addr(f->thenChild),
            bdp_addr(f->elseChild));
    // Parents lie above their child, so only the levels before it are searched. For a constant
    // that means all BDD levels.
    int levels = f->index == BDP_CONST_INDEX ? dd->size : dd->perm[f->index];
    for (int l = 0; l < levels; l++) {
      BdpSubtable* sub = &dd->subtables[l];
      for (unsigned j = 0; j < sub->slots; j++) {
        for (BdpNode* p = sub->buckets[j]; p != sentinel; p = p->next) {
          // The else arc may carry a complement mark, which has to be removed before the
          // comparison.
          if (p->thenChild == f || bdpRegular(p->elseChild) == f)
            fprintf(dd->out, "parent is at 0x%lx, id = %u, ref = %u, then = 0x%lx, else = 0x%lx\n",
                    bdp_addr(p), p->index, p->ref, bdp_addr(p->thenChild), bdp_addr(p->elseChild));
        }
      }
    }
    flag = 1;
  }
  // The generator is released before the table it walks.
  if (gen != nullptr) st_free_gen(gen);
  st_free_table(edgeTable);
  return flag;
}

// Returns the number of tables whose key count is wrong. The other mismatches are printed but
// don't add to the result. Unlike Bdp_DebugCheck it never looks at children, so it needs no extra
// memory.
int Bdp_CheckKeys(BdpManager* dd) {
  int count = 0;
  long totalKeys = 0, totalSlots = 0, totalDead = 0, nonEmpty = 0;
  FILE* err = dd->err;
  for (int i = 0; i < dd->size; i++) {
    BdpSubtable* sub = &dd->subtables[i];
    // Recovers log2 of the slot count from the hash shift, since the two must agree. A shift of 24
    // gives 8 and the mask 0xffffff00: 256 slots pass unchanged, while 300 would be cut to 256 and
    // is reported.
    int shift = 32 - sub->shift;
    // Shifting by 32 would be undefined, so that case gets an empty mask, which reports any slot
    // count other than zero.
    unsigned mask = shift >= 32 ? 0u : ~((1u << shift) - 1);
    if ((sub->slots & mask) != sub->slots) {
      fprintf(err, "Unique table %d is not the right power of 2\n", i);
      fprintf(err, "    slots = %u shift = %d\n", sub->slots, sub->shift);
    }
    long keys = 0, dead = 0;
    for (unsigned j = 0; j < sub->slots; j++) {
      BdpNode* f = sub->buckets[j];
      // Counts buckets with at least one node, dead or live, for the average printed at the end.
      if (f != &dd->sentinel) nonEmpty++;
      for (; f != &dd->sentinel; f = f->next) {
        keys++;
        dead += f->ref == 0;
      }
    }
    // The printed difference is the recorded count minus the count found, so a positive number
    // means nodes are missing from the chains.
    if (keys != static_cast<long>(sub->keys)) {
      fprintf(err, "Wrong number of keys found in unique table %d (difference=%ld)\n", i,
              static_cast<long>(sub->keys) - keys);
      count++;
    }
    if (dead != static_cast<long>(sub->dead))
      fprintf(err, "Wrong number of dead found in unique table no. %d (difference=%ld)\n", i,
              static_cast<long>(sub->dead) - dead);
    // The totals add up the recorded numbers, not those just counted. The final comparisons
    // therefore test the manager's sums against its subtables, apart from any chain error found
    // above.
    totalKeys += sub->keys;
    totalSlots += sub->slots;
    totalDead += sub->dead;
  }
  for (int i = 0; i < dd->zddSize; i++) {
    BdpSubtable* sub = &dd->zddSubtables[i];
    long keys = 0, dead = 0;
    for (unsigned j = 0; j < sub->slots; j++) {
      BdpNode* f = sub->buckets[j];
      if (f != nullptr) nonEmpty++;
      for (; f != nullptr; f = f->next) {
        keys++;
        dead += f->ref == 0;
      }
    }
    if (keys != static_cast<long>(sub->keys)) {
      fprintf(err, "Wrong number of keys found in ZDD unique table no. %d (difference=%ld)\n", i,
              static_cast<long>(sub->keys) - keys);
      count++;
    }
    if (dead != static_cast<long>(sub->dead))
      fprintf(err, "Wrong number of dead found in ZDD unique table no. %d (difference=%ld)\n", i,
              static_cast<long>(sub->dead) - dead);
    totalKeys += sub->keys;
    totalSlots += sub->slots;
    totalDead += sub->dead;
  }
  {
    // The constant table has its own subtable, and its numbers must join the totals before they
    // are compared.
    BdpSubtable* sub = &dd->constants;
    long keys = 0, dead = 0;
    for (unsigned j = 0; j < sub->slots; j++) {
      BdpNode* f = sub->buckets[j];
      if (f != nullptr) nonEmpty++;
      for (; f != nullptr; f = f->next) {
        keys++;
        dead += f->ref == 0;
      }
    }
    if (keys != static_cast<long>(sub->keys)) {
      fprintf(err, "Wrong number of keys found in the constant table (difference=%ld)\n",
              static_cast<long>(sub->keys) - keys);
      count++;
    }
    if (dead != static_cast<long>(sub->dead))
      fprintf(err, "Wrong number of dead found in the constant table (difference=%ld)\n",
              static_cast<long>(sub->dead) - dead);
    totalKeys += sub->keys;
    totalSlots += sub->slots;
    totalDead += sub->dead;
  }
  // The manager keeps ZDD keys apart from the rest, so both numbers are needed to match the sum
  // over all subtables. Constants are part of dd->keys.
  if (totalKeys != static_cast<long>(dd->keys) + static_cast<long>(dd->zddKeys))
    fprintf(err, "Wrong number of total keys found (difference=%ld)\n",
            totalKeys - static_cast<long>(dd->keys));
  // The manager has a single slot count, which covers the BDD, ZDD and constant tables together.
  if (totalSlots != static_cast<long>(dd->slots))
    fprintf(err, "Wrong number of total slots found (difference=%ld)\n",
            totalSlots - static_cast<long>(dd->slots));
  // minDead is derived from two other fields and must be recomputed when either changes. With 4096
  // slots and a fraction of 0.25 it has to be 1024. The product is cut to a whole number, so code
  // that sets minDead must round the same way.
  unsigned expectedMinDead = static_cast<unsigned>(dd->slots * dd->gcFraction);
  if (dd->minDead != expectedMinDead)
    fprintf(err, "Wrong number of minimum dead found (%u vs. %u)\n", dd->minDead, expectedMinDead);
  if (totalDead != static_cast<long>(dd->dead) + static_cast<long>(dd->zddDead))
    fprintf(err, "Wrong number of total dead found (difference=%ld)\n",
            totalDead - static_cast<long>(dd->dead));
  fprintf(stdout, "Average length of non-empty lists = %g\n",
          nonEmpty > 0 ? static_cast<double>(dd->keys) / nonEmpty : 0.0);
  return count;
}

// Lists the live nodes for each BDD level and for the constants, leaving out empty tables. Returns
// 1 on success.
int bdpHeapProfile(BdpManager* dd) {
  FILE* fp = dd->out;
  if (fprintf(fp, "*** DD heap profile for 0x%lx ***\n", bdp_addr(dd)) == EOF) return 0;
  int nonempty = 0;
  // Both start at -1, so any table with live nodes replaces them, and the summary shows -1 if
  // there is none. On a tie the first table found stays the largest.
  long largest = -1;
  long maxnodes = -1;
  for (int i = 0; i < dd->size; i++) {
    long live = static_cast<long>(dd->subtables[i].keys) - dd->subtables[i].dead;
    if (live == 0) continue;
    nonempty++;
    if (fprintf(fp, "%5d: %5ld nodes\n", i, live) == EOF) return 0;
    if (live > maxnodes) {
      maxnodes = live;
      largest = i;
    }
  }
  long live = static_cast<long>(dd->constants.keys) - dd->constants.dead;
  if (live != 0) {
    nonempty++;
    if (fprintf(fp, "const: %5ld nodes\n", live) == EOF) return 0;
    if (live > maxnodes) {
      maxnodes = live;
      // The constant table has no level, so it appears in the summary under BDP_CONST_INDEX.
      largest = BDP_CONST_INDEX;
    }
  }
  // The constant table accounts for the one added to the number of levels.
  if (fprintf(fp, "Summary: %d tables, %d non-empty, largest: %ld ", dd->size + 1, nonempty,
              largest) == EOF)
    return 0;
  return fprintf(fp, "(with %ld nodes)\n", maxnodes) != EOF;
}

// Prints the group tree as nested brackets, each with its first level, its subgroups and its last
// level. A group of 4 variables at level 0, split into two pairs with default flags, prints as
// (0(0,1)(2,3)3). With silent set the tree is still walked, but nothing is printed.
void bdpPrintVarGroups(BdpManager* dd, GtrNode* root, int zdd, int silent) {
  int level = zdd ? Bdp_ReadPermZdd(dd, static_cast<int>(root->index))
                  : Bdp_ReadPerm(dd, static_cast<int>(root->index));
  if (!silent) printf("(%d", level);
  if ((root->flags & GTR_TERMINAL) || root->child == nullptr) {
    if (!silent) printf(",");
  } else {
    // The children form a list through younger, and the recursion prints them from first to last
    // between the two levels of their parent.
    for (GtrNode* c = root->child; c != nullptr; c = c->younger)
      bdpPrintVarGroups(dd, c, zdd, silent);
  }
  if (silent) return;
  // A group covers adjacent levels, so its last one follows from the first and the size: level 2
  // with size 2 ends at 3.
  printf("%d", level + static_cast<int>(root->size) - 1);
  if (root->flags != GTR_DEFAULT) {
    printf("|");
    if (root->flags & GTR_FIXED) printf("F");
    if (root->flags & GTR_NEWNODE) printf("N");
    if (root->flags & GTR_SOFT) printf("S");
  }
  printf(")");
  // Only the root has no parent, so the line ends once, after the outermost bracket.
  if (root->parent == nullptr) printf("\n");
}

static const char* bdp_yes(int b) {
  return b ? "yes" : "no";
}

int Bdp_PrintInfo(BdpManager* dd, FILE* fp) {
// Returns 0 from the surrounding function at the first failed write. The do-while form makes each
// use a single statement.
#define BDP_OUT(...)                               \
  do {                                             \
    if (fprintf(fp, __VA_ARGS__) == EOF) return 0; \
  } while (0)
  BDP_OUT("**** BDDPKG modifiable parameters ****\n");
  BDP_OUT("Hard limit for cache size: %u\n", dd->maxCacheHard);
  // minHit is a ratio of hits to misses, turned back here into a share of all look-ups. A ratio of
  // 0.25 gives 100 * 0.25 / 1.25 = 20%, and the added 0.5 rounds to the nearest whole percent.
  BDP_OUT("Cache hit threshold for resizing: %u%%\n",
          static_cast<unsigned>(100.0 * dd->minHit / (1.0 + dd->minHit) + 0.5));
  BDP_OUT("Garbage collection enabled: %s\n", bdp_yes(dd->gcEnabled));
  BDP_OUT("Limit for fast unique table growth: %u\n", dd->looseUpTo);
  BDP_OUT("Maximum number of variables sifted per reordering: %d\n", dd->siftMaxVar);
  BDP_OUT("Maximum number of variable swaps per reordering: %d\n", dd->siftMaxSwap);
  BDP_OUT("Maximum growth while sifting a variable: %g\n", dd->maxGrowth);
  BDP_OUT("Dynamic reordering of BDDs enabled: %s\n", bdp_yes(dd->autodyn));
  BDP_OUT("Default BDD reordering method: %d\n", static_cast<int>(dd->autoMethod));
  BDP_OUT("Dynamic reordering of ZDDs enabled: %s\n", bdp_yes(dd->autodynZdd));
  BDP_OUT("Default ZDD reordering method: %d\n", static_cast<int>(dd->autoMethodZdd));
  BDP_OUT("Realignment of ZDDs to BDDs enabled: %s\n", bdp_yes(dd->zddRealign));
  BDP_OUT("Realignment of BDDs to ZDDs enabled: %s\n", bdp_yes(dd->bddRealign));
  // The field works the other way round from its name: 0 means that dead nodes are counted.
  BDP_OUT("Dead nodes counted in triggering reordering: %s\n", bdp_yes(dd->countDead == 0));
  BDP_OUT("Group checking criterion: %d\n", dd->groupcheck);
  BDP_OUT("Recombination threshold: %d\n", dd->recomb);
  BDP_OUT("Symmetry violation threshold: %d\n", dd->symmviolation);
  BDP_OUT("Arc violation threshold: %d\n", dd->arcviolation);
  BDP_OUT("GA population size: %d\n", dd->populationSize);
  BDP_OUT("Number of crossovers for GA: %d\n", dd->numberXovers);
  BDP_OUT("Next reordering threshold: %u\n", dd->nextReordering);
  BDP_OUT("**** BDDPKG non-modifiable parameters ****\n");
  BDP_OUT("Memory in use: %lu\n", static_cast<unsigned long>(dd->memoryInUse));
  BDP_OUT("Peak number of nodes: %ld\n", Bdp_ReadPeakNodeCount(dd));
  BDP_OUT("Peak number of live nodes: %d\n", Bdp_ReadPeakLiveNodeCount(dd));
  BDP_OUT("Number of BDD variables: %d\n", dd->size);
  BDP_OUT("Number of ZDD variables: %d\n", dd->zddSize);
  BDP_OUT("Number of cache entries: %u\n", dd->cacheSlots);
  BDP_OUT("Number of cache look-ups: %.0f\n", Bdp_ReadCacheLookUps(dd));
  BDP_OUT("Number of cache hits: %.0f\n", Bdp_ReadCacheHits(dd));
  BDP_OUT("Number of cache insertions: %.0f\n", dd->cacheInserts);
  BDP_OUT("Number of cache collisions: %.0f\n", dd->cacheCollisions);
  BDP_OUT("Number of cache deletions: %.0f\n", dd->cacheDeletions);
  // The profile writes its own line to the same stream, and its failure ends the report like any
  // other failed write.
  if (!bdpCacheProfile(dd, fp)) return 0;
  // Reverses the slack formula of bdpInitCache. A slack of 12288 with 2048 entries gives back the
  // limit of 16384.
  BDP_OUT("Soft limit for cache size: %u\n",
          static_cast<unsigned>(dd->cacheSlack + 2 * static_cast<long>(dd->cacheSlots)));
  BDP_OUT("Number of buckets in unique table: %u\n", dd->slots);
  // Both functions return a fraction, scaled here to percent. A used share well below the expected
  // one points to uneven hashing.
  BDP_OUT("Used buckets in unique table: %.2f%% (expected %.2f%%)\n", 100.0 * Bdp_ReadUsedSlots(dd),
          100.0 * Bdp_ExpectedUsedSlots(dd));
  BDP_OUT("Number of BDD and ADD nodes: %u\n", dd->keys);
  BDP_OUT("Number of ZDD nodes: %u\n", dd->zddKeys);
  BDP_OUT("Number of dead BDD and ADD nodes: %u\n", dd->dead);
  BDP_OUT("Number of dead ZDD nodes: %u\n", dd->zddDead);
  // keys includes the dead nodes still waiting in the tables, so the live ones are the difference.
  BDP_OUT("Number of LIVE BDD and ADD nodes: %u\n", dd->keys - dd->dead);
  BDP_OUT("Number of LIVE ZDD nodes: %u\n", dd->zddKeys - dd->zddDead);
  BDP_OUT("Total number of nodes allocated: %.0f\n", dd->allocated);
  BDP_OUT("Total number of nodes reclaimed: %.0f\n", dd->reclaimed);
  BDP_OUT("Garbage collections so far: %d\n", dd->garbageCollections);
  // Times are kept in milliseconds and shown in seconds, so 1500 prints as 1.50.
  BDP_OUT("Time for garbage collection: %.2f sec\n",
          static_cast<double>(dd->garbageCollectionTime) / 1000.0);
  BDP_OUT("Reorderings so far: %d\n", dd->reorderings);
  BDP_OUT("Time for reordering: %.2f sec\n", static_cast<double>(dd->reorderingTime) / 1000.0);
#undef BDP_OUT
  return 1;
}
