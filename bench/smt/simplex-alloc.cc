// Allocations per pivot of the simplex core, and the row lengths of its
// tableau before and after a check. Benchmark tooling.
//
//   simplex-alloc [ROWS] [VARS] [WIDTH] [SEED]
//
// Builds ROWS random rows s_i = sum of WIDTH of the VARS structural
// variables with coefficients -5..5 (WIDTH = VARS: dense), bounds every
// variable around a random rational point so that the system is
// satisfiable away from the all-zero start, asserts everything and runs one
// check. Every operator new (the tableau's containers) and, apart, every GMP
// allocation (numbers too large for a machine word) made during the check
// is counted; the goal is no container allocation per pivot once the
// tableau is built (that count divided by the pivots near 0 however many
// pivots). Small coefficients (WIDTH of a few) keep the numbers in words.
#include <gmp.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "smtsolver/la/Solver.h"

namespace {

bool counting = false;
unsigned long allocations = 0;      // operator new: containers and nodes
unsigned long gmp_allocations = 0;  // numbers too large for a machine word

void* gmp_alloc(size_t n) {
  if (counting) ++gmp_allocations;
  return std::malloc(n);
}
void* gmp_realloc(void* p, size_t, size_t n) {
  if (counting) ++gmp_allocations;
  return std::realloc(p, n);
}
void gmp_free(void* p, size_t) {
  std::free(p);
}

std::string stat(const brox::la::Solver& s, const std::string& name) {
  for (const auto& [k, v] : s.get_stats()) {
    if (k == name) return v;
  }
  return "-";
}

}  // namespace

void* operator new(size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  return operator new(n);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 200;
  const int vars = argc > 2 ? std::atoi(argv[2]) : 100;
  const int width = argc > 3 ? std::atoi(argv[3]) : vars;
  const unsigned seed = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 1;
  mp_set_memory_functions(gmp_alloc, gmp_realloc, gmp_free);
  using brox::QNumber;
  using brox::la::DNumber;
  std::mt19937 rng(seed);
  std::vector<QNumber> point(vars + 1);
  for (int v = 1; v <= vars; ++v)
    point[v] = QNumber(static_cast<int>(rng() % 41) - 20, 1 + rng() % 4);
  brox::la::Solver s(false, 0);
  int constraint = 0;
  std::vector<int> ids;
  auto bound = [&](int var, const QNumber& centre) {
    s.tell_lower_bound(++constraint, var, DNumber(centre - QNumber(1 + rng() % 3), 0));
    ids.push_back(constraint);
    s.tell_upper_bound(++constraint, var, DNumber(centre + QNumber(1 + rng() % 3), 0));
    ids.push_back(constraint);
  };
  for (int r = 0; r < rows; ++r) {
    const int slack = vars + 1 + r;
    brox::la::Equation e;
    QNumber value;
    std::vector<int> chosen;
    while (static_cast<int>(chosen.size()) < width) {
      const int v = 1 + static_cast<int>(rng() % vars);
      bool seen = false;
      for (int c : chosen) seen = seen || c == v;
      if (!seen) chosen.push_back(v);
    }
    for (int v : chosen) {
      int c = static_cast<int>(rng() % 11) - 5;
      if (c == 0) c = 1;
      e.add_var(QNumber(c), v);
      value += QNumber(c) * point[v];
    }
    e.add_var(QNumber(-1), slack);
    e.set_basic_var(slack);
    s.tell_equation(-1 - r, e);
    bound(slack, value);
  }
  for (int v = 1; v <= vars; ++v) bound(v, point[v]);
  s.initialize();
  for (int c : ids) {
    if (!s.push_constraint(c)) {
      std::cerr << "conflict while asserting bound " << c << "\n";
      return 1;
    }
  }
  const std::string rows_before = stat(s, "avg tableau row length");
  allocations = 0;
  gmp_allocations = 0;
  counting = true;
  const bool sat = s.check(false);
  counting = false;
  const std::string pivots = stat(s, "num pivot operations");
  const double n = pivots == "-" || pivots == "0" ? 1.0 : std::stod(pivots);
  std::printf(
      "rows %d vars %d width %d: %s, pivots %s; in the check: %lu allocations (%.2f per pivot), "
      "%lu of big numbers (%.2f per pivot)\n",
      rows, vars, width, sat ? "sat" : "unsat", pivots.c_str(), allocations, allocations / n,
      gmp_allocations, gmp_allocations / n);
  std::printf("avg row length before %s, after %s, max %s, rows %s, variables %s\n",
              rows_before.c_str(), stat(s, "avg tableau row length").c_str(),
              stat(s, "max tableau row length").c_str(), stat(s, "num tableau rows").c_str(),
              stat(s, "num tableau variables").c_str());
  return 0;
}
