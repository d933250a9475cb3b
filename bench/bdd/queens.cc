// queens N [-s | -l]: builds the N-queens constraint with one variable per
// square (row-major order), prints the number of solutions, the peak number
// of live nodes, the final order and the time taken. -s turns automatic
// sifting on, -l automatic linear sifting; -m sets the
// manager's memory limit in MiB (0, the default, takes the data-size limit);
// -n K moves the first reordering to K nodes, to show what the trigger costs;
// -t F sets each later reordering at F times the live nodes (the package's
// own rule is about 2), to show what the trigger policy costs; -v prints a
// line per reordering (live nodes before and after, swaps, time).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bddpkg/Bdp.h"
#include "bddpkg/BdpInt.h"  // the swap counter of the last reordering

namespace {

// Leaf values only need distinct addresses.
long leafStore[4];
node_ptr leaf(int i) {
  return reinterpret_cast<node_ptr>(&leafStore[i]);
}

void fatal(BdpManager*, FILE*, const char* msg, void*) {
  fprintf(stderr, "fatal: %s\n", msg);
  exit(2);
}

BdpNode* checked(BdpNode* f) {
  if (f == nullptr) {
    fprintf(stderr, "queens: out of memory\n");
    exit(2);
  }
  Bdp_Ref(f);
  return f;
}

struct ReorderLog {
  bool verbose;
  double triggerFactor;
  unsigned liveBefore;
  std::chrono::steady_clock::time_point start;
} reorderLog;

unsigned live(BdpManager* dd) {
  return Bdp_ReadKeys(dd) - Bdp_ReadDead(dd);
}

int beforeReordering(BdpManager* dd, const char*, void*) {
  reorderLog.liveBefore = live(dd);
  reorderLog.start = std::chrono::steady_clock::now();
  return 1;
}

int afterReordering(BdpManager* dd, const char*, void*) {
  if (reorderLog.triggerFactor > 0)
    Bdp_SetNextReordering(dd, static_cast<unsigned>(reorderLog.triggerFactor * live(dd)));
  if (!reorderLog.verbose) return 1;
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - reorderLog.start)
          .count();
  printf("reordering %d: %u -> %u nodes, %d swaps, %.0f ms\n", Bdp_ReadReorderings(dd),
         reorderLog.liveBefore, live(dd), dd->totalNumberSwapping, ms);
  return 1;
}

// acc := acc AND g, releasing both operands.
BdpNode* conjoin(BdpManager* dd, BdpNode* acc, BdpNode* g) {
  BdpNode* r = checked(Bdp_bddAnd(dd, acc, g));
  Bdp_RecursiveDeref(dd, acc);
  Bdp_RecursiveDeref(dd, g);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int n = 0;
  bool sift = false;
  bool linear = false;
  unsigned long memory = 0;
  unsigned firstReordering = 0;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "-s") == 0)
      sift = true;
    else if (strcmp(argv[i], "-l") == 0)
      linear = true;
    else if (strcmp(argv[i], "-v") == 0)
      reorderLog.verbose = true;
    else if (strcmp(argv[i], "-t") == 0 && i + 1 < argc)
      reorderLog.triggerFactor = atof(argv[++i]);
    else if (strcmp(argv[i], "-n") == 0 && i + 1 < argc)
      firstReordering = static_cast<unsigned>(strtoul(argv[++i], nullptr, 10));
    else if (strcmp(argv[i], "-m") == 0 && i + 1 < argc)
      memory = strtoul(argv[++i], nullptr, 10) << 20;
    else
      n = atoi(argv[i]);
  }
  if (n < 1 || n > 16) {
    fprintf(stderr, "usage: queens N [-s | -l] [-v] [-n K] [-t F] [-m MiB]   (1 <= N <= 16)\n");
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  BdpManager* dd = Bdp_Init(static_cast<unsigned>(n * n), 0, 256, 262144, memory, leaf(0), leaf(1),
                            leaf(2), leaf(3), nullptr, nullptr, nullptr, fatal, nullptr);
  if (dd == nullptr) return 2;
  if (sift) Bdp_AutodynEnable(dd, BDP_REORDER_SIFT);
  if (linear) Bdp_AutodynEnable(dd, BDP_REORDER_LINEAR);
  if (reorderLog.verbose || reorderLog.triggerFactor > 0) {
    Bdp_AddHook(dd, beforeReordering, BDP_PRE_REORDERING_HOOK);
    Bdp_AddHook(dd, afterReordering, BDP_POST_REORDERING_HOOK);
  }
  if (firstReordering > 0) Bdp_SetNextReordering(dd, firstReordering);
  auto x = [&](int i, int j) { return Bdp_bddIthVar(dd, i * n + j); };

  BdpNode* acc = checked(Bdp_ReadTrue(dd));
  for (int i = 0; i < n; i++) {
    BdpNode* row = checked(Bdp_ReadLogicFalse(dd));
    for (int j = 0; j < n; j++) {
      BdpNode* r = checked(Bdp_bddOr(dd, row, x(i, j)));
      Bdp_RecursiveDeref(dd, row);
      row = r;
    }
    acc = conjoin(dd, acc, row);
  }
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) {
      BdpNode* sq = checked(Bdp_ReadTrue(dd));
      auto forbid = [&](int k, int l) {
        if (l < 0 || l >= n || (k == i && l == j)) return;
        BdpNode* imp = checked(Bdp_bddOr(dd, Bdp_Not(x(i, j)), Bdp_Not(x(k, l))));
        sq = conjoin(dd, sq, imp);
      };
      for (int l = 0; l < n; l++) forbid(i, l);
      for (int k = 0; k < n; k++) forbid(k, j);
      for (int k = 0; k < n; k++) forbid(k, k - i + j);
      for (int k = 0; k < n; k++) forbid(k, i + j - k);
      acc = conjoin(dd, acc, sq);
    }
  }
  double solutions = Bdp_CountMinterm(dd, acc, n * n);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("%d-queens: %.0f solutions\n", n, solutions);
  printf("peak live nodes: %d\n", Bdp_ReadPeakLiveNodeCount(dd));
  printf("final size: %d nodes, reorderings: %d (%ld ms)\n", Bdp_DagSize(acc),
         Bdp_ReadReorderings(dd), Bdp_ReadReorderingTime(dd));
  printf("final order:");
  for (int level = 0; level < n * n; level++) printf(" %d", Bdp_ReadInvPerm(dd, level));
  printf("\n");
  printf("time: %.3f s\n", seconds);
  printf("keys %u slots %u gc %d (%ld ms) cache %u hits %.0f of %.0f\n", Bdp_ReadKeys(dd),
         Bdp_ReadSlots(dd), Bdp_ReadGarbageCollections(dd), Bdp_ReadGarbageCollectionTime(dd),
         Bdp_ReadCacheSlots(dd), Bdp_ReadCacheHits(dd), Bdp_ReadCacheLookUps(dd));
  Bdp_RecursiveDeref(dd, acc);
  int leftover = Bdp_CheckZeroRef(dd);
  Bdp_Quit(dd);
  return leftover == 0 ? 0 : 3;
}
