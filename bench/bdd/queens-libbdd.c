/* queens-libbdd N [-s]: the same N-queens construction as queens.cc on the
 * libbdd package, as the yardstick for our decision-diagram package. One
 * variable per square in row-major order; -s turns automatic sifting on with
 * every variable its own block. Prints the same lines as queens so that the
 * comparison script can read both; -v adds a line per reordering. Built only when libbdd-dev is present. */
#include <bdd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int n;
static int reorderings;
static int verbose;
static struct timespec reorderStart;
static int nodesBefore;

static double seconds_since(const struct timespec* t0) {
  struct timespec t1;
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return (t1.tv_sec - t0->tv_sec) + (t1.tv_nsec - t0->tv_nsec) / 1e9;
}

/* Called before (1) and after (0) each reordering; with -v prints the live
 * nodes before and after and the time of each. */
static void count_reordering(int before) {
  if (before) {
    reorderings++;
    nodesBefore = bdd_getnodenum();
    clock_gettime(CLOCK_MONOTONIC, &reorderStart);
  } else if (verbose) {
    printf("reordering %d: %d -> %d nodes, %.0f ms\n", reorderings, nodesBefore,
           bdd_getnodenum(), 1000 * seconds_since(&reorderStart));
  }
}

static BDD conjoin(BDD acc, BDD g) {
  BDD r = bdd_addref(bdd_apply(acc, g, bddop_and));
  bdd_delref(acc);
  bdd_delref(g);
  return r;
}

int main(int argc, char** argv) {
  int sift = 0;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "-s") == 0)
      sift = 1;
    else if (strcmp(argv[i], "-v") == 0)
      verbose = 1;
    else
      n = atoi(argv[i]);
  }
  if (n < 1 || n > 16) {
    fprintf(stderr, "usage: queens-libbdd N [-s] [-v]   (1 <= N <= 16)\n");
    return 1;
  }
  struct timespec t0;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  /* Start like our manager in queens.cc: 256 slots per variable and a
   * 262144-entry computed cache. libbdd reorders only when a collection
   * happens, so a much larger table would never sift. */
  bdd_init(256 * n * n, 262144);
  bdd_reorder_hook(count_reordering);
  bdd_gbc_hook(NULL); /* no line per collection */
  bdd_setvarnum(n * n);
  if (sift) {
    bdd_varblockall();
    bdd_autoreorder(BDD_REORDER_SIFT);
  }
#define X(i, j) bdd_ithvar((i) * n + (j))
  BDD acc = bdd_addref(bddtrue);
  for (int i = 0; i < n; i++) {
    BDD row = bdd_addref(bddfalse);
    for (int j = 0; j < n; j++) {
      BDD r = bdd_addref(bdd_apply(row, X(i, j), bddop_or));
      bdd_delref(row);
      row = r;
    }
    acc = conjoin(acc, row);
  }
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) {
      BDD sq = bdd_addref(bddtrue);
      /* the same order of conjunctions as queens.cc: row, column, the two
       * diagonals */
      for (int pass = 0; pass < 4; pass++) {
        for (int m = 0; m < n; m++) {
          int k, l;
          switch (pass) {
            case 0: k = i; l = m; break;
            case 1: k = m; l = j; break;
            case 2: k = m; l = m - i + j; break;
            default: k = m; l = i + j - m; break;
          }
          if (l < 0 || l >= n || (k == i && l == j)) continue;
          /* not(x) or not(y) as the negation of x and y: no unreferenced
           * intermediate that a collection could reclaim */
          BDD both = bdd_addref(bdd_apply(X(i, j), X(k, l), bddop_and));
          BDD imp = bdd_addref(bdd_not(both));
          bdd_delref(both);
          sq = conjoin(sq, imp);
        }
      }
      acc = conjoin(acc, sq);
    }
  }
  double solutions = bdd_satcount(acc);
  double seconds = seconds_since(&t0);
  printf("%d-queens: %.0f solutions\n", n, solutions);
  printf("final size: %d nodes, reorderings: %d\n", bdd_nodecount(acc), reorderings);
  printf("time: %.3f s\n", seconds);
  bdd_delref(acc);
  bdd_done();
  return 0;
}
