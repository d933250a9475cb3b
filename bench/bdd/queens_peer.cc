// The same N-queens construction as queens.cc over the peer package, for
// timing side by side only: queens_peer N [-s].
#include <bdd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// Builds the N-queens constraint as one decision diagram and times building and counting together.
// The rows come first, each demanding at least one queen; then each square's exclusions are
// gathered in a diagram of their own before joining the total, whose satisfying assignments are
// the solutions.
int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 0;
  bool sift = argc > 2 && argv[2][0] == '-' && argv[2][1] == 's';
  if (n < 1 || n > 16) {
    fprintf(stderr, "usage: queens_peer N [-s]\n");
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  bdd_init(1000000, 100000);
  bdd_setmaxincrease(10000000);
  bdd_gbc_hook(nullptr);
  bdd_setvarnum(n * n);
  if (sift) bdd_autoreorder(BDD_REORDER_SIFT);
  auto x = [&](int i, int j) { return bdd_ithvar(i * n + j); };
  bdd acc = bddtrue;
  for (int i = 0; i < n; i++) {
    bdd row = bddfalse;
    for (int j = 0; j < n; j++) row = row | x(i, j);
    acc = acc & row;
  }
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) {
      bdd sq = bddtrue;
      auto forbid = [&](int k, int l) {
        // The diagonal calls pass columns off the board, and all four loops meet the square
        // itself. With n = 4 and square (0, 3), k = 2 on the first diagonal gives column 5, which
        // is dropped.
        if (l < 0 || l >= n || (k == i && l == j)) return;
        sq = sq & (!x(i, j) | !x(k, l));
      };
      for (int l = 0; l < n; l++) forbid(i, l);
      for (int k = 0; k < n; k++) forbid(k, j);
      for (int k = 0; k < n; k++) forbid(k, k - i + j);
      for (int k = 0; k < n; k++) forbid(k, i + j - k);
      acc = acc & sq;
    }
  }
  double solutions = bdd_satcount(acc);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("%d-queens: %.0f solutions\n", n, solutions);
  printf("time: %.3f s\n", seconds);
  bdd_done();
  return 0;
}
