// Allocations per pivot of the simplex core, and the row lengths of its
// tableau. Benchmark tooling.
//
//   simplex-alloc [ROWS] [VARS] [WIDTH] [SEED] [KIND] [ROUNDS]
//
// Builds ROWS random rows s_i = sum of WIDTH of the VARS structural
// variables, KIND "mixed" (coefficients -5..5; WIDTH = VARS: dense) or
// "diff" (s_i = x - y, WIDTH ignored: a network matrix, whose tableau keeps
// coefficients of ±1), bounds every variable around a random rational point
// so that the system is satisfiable away from the all-zero start, and runs
// ROUNDS checks (default 4), each after popping the previous round's bounds
// and asserting bounds around a new point. Every operator new (containers)
// and, apart, every GMP allocation (numbers too large for a machine word)
// made during each check is counted. The goal is no allocation per pivot in
// the steady state: the rounds after the first, once the rows and columns
// have reached their sizes, with numbers that stay in words.
#include <gmp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  const bool diff = argc > 5 && std::strcmp(argv[5], "diff") == 0;
  const int width = diff ? 2 : argc > 3 ? std::atoi(argv[3]) : vars;
  const unsigned seed = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 1;
  const int rounds = argc > 6 ? std::atoi(argv[6]) : 4;
  if (width > vars || rounds < 1) {
    std::cerr << "simplex-alloc: WIDTH must not exceed VARS, ROUNDS must be positive\n";
    return 2;
  }
  mp_set_memory_functions(gmp_alloc, gmp_realloc, gmp_free);
  using brox::QNumber;
  using brox::la::DNumber;
  std::mt19937 rng(seed);
  brox::la::Solver s(false, 0);
  std::vector<std::vector<QNumber>> rows_coeffs;
  std::vector<std::vector<int>> rows_vars;
  for (int r = 0; r < rows; ++r) {
    const int slack = vars + 1 + r;
    brox::la::Equation e;
    std::vector<int> chosen;
    std::vector<QNumber> coeffs;
    while (static_cast<int>(chosen.size()) < width) {
      const int v = 1 + static_cast<int>(rng() % vars);
      bool seen = false;
      for (int c : chosen) seen = seen || c == v;
      if (!seen) chosen.push_back(v);
    }
    for (size_t i = 0; i < chosen.size(); ++i) {
      int c = diff ? (i == 0 ? 1 : -1) : static_cast<int>(rng() % 11) - 5;
      if (c == 0) c = 1;
      e.add_var(QNumber(c), chosen[i]);
      coeffs.emplace_back(c);
    }
    e.add_var(QNumber(-1), slack);
    e.set_basic_var(slack);
    s.tell_equation(-1 - r, e);
    rows_vars.push_back(chosen);
    rows_coeffs.push_back(coeffs);
  }
  // Each round's bounds: every variable within 1..3 of a fresh random point.
  int constraint = 0;
  std::vector<std::vector<int>> round_ids(static_cast<size_t>(rounds));
  for (auto& ids : round_ids) {
    std::vector<QNumber> point(static_cast<size_t>(vars) + 1);
    for (int v = 1; v <= vars; ++v)
      point[v] = diff ? QNumber(static_cast<int>(rng() % 41) - 20)
                      : QNumber(static_cast<int>(rng() % 41) - 20, 1 + rng() % 4);
    auto bound = [&](int var, const QNumber& centre) {
      s.tell_lower_bound(++constraint, var, DNumber(centre - QNumber(1 + rng() % 3), 0));
      ids.push_back(constraint);
      s.tell_upper_bound(++constraint, var, DNumber(centre + QNumber(1 + rng() % 3), 0));
      ids.push_back(constraint);
    };
    for (int r = 0; r < rows; ++r) {
      QNumber value;
      for (size_t i = 0; i < rows_vars[r].size(); ++i)
        value += rows_coeffs[r][i] * point[rows_vars[r][i]];
      bound(vars + 1 + r, value);
    }
    for (int v = 1; v <= vars; ++v) bound(v, point[v]);
  }
  s.initialize();
  std::printf("rows %d vars %d width %d %s: avg row length before %s\n", rows, vars, width,
              diff ? "diff" : "mixed", stat(s, "avg tableau row length").c_str());
  int pivots_before = 0;
  for (int round = 0; round < rounds; ++round) {
    if (round > 0) {
      for (size_t i = 0; i < round_ids[round - 1].size(); ++i) s.pop_constraint();
    }
    for (int c : round_ids[round]) {
      if (!s.push_constraint(c)) {
        std::cerr << "conflict while asserting bound " << c << "\n";
        return 1;
      }
    }
    allocations = 0;
    gmp_allocations = 0;
    counting = true;
    const bool sat = s.check(false);
    counting = false;
    const int pivots = s.pivot_count() - pivots_before;
    pivots_before = s.pivot_count();
    const double n = pivots == 0 ? 1.0 : pivots;
    std::printf(
        "check %d: %s, pivots %d; %lu allocations (%.2f per pivot), %lu of big numbers (%.2f per "
        "pivot); avg row length %s, max %s\n",
        round + 1, sat ? "sat" : "unsat", pivots, allocations, allocations / n, gmp_allocations,
        gmp_allocations / n, stat(s, "avg tableau row length").c_str(),
        stat(s, "max tableau row length").c_str());
  }
  return 0;
}
