// Incremental solving under assumptions through the flat interface, the way
// the bounded model checkers and IC3 use one solver: a fixed random 3-SAT
// instance is solved many times, each time under a few random assumption
// literals, and the time of every block of solves is printed, so a solver
// that slows down as it accumulates learnt clauses, assumption clauses or
// proof nodes shows it at once.
//
//   cdclsat-incremental [--proof] [SOLVES [VARS [ASSUMPTIONS [SEED]]]]
//
// Defaults: 10000 solves, 200 variables at clause ratio 3.5 (environment
// variable RATIO overrides it), 20 assumptions per solve, seed 1. Ends with exit status 1 when a
// model is wrong or a reported conflict is not a subset of the assumptions.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "cdclsat/CdclSat.h"

namespace {

typedef std::vector<std::vector<int>> Cnf;

Cnf random3Sat(int nVars, double ratio, std::mt19937& rng) {
  Cnf cnf;
  std::uniform_int_distribution<int> pickVar(1, nVars);
  std::bernoulli_distribution negate(0.5);
  int nClauses = int(ratio * nVars + 0.5);
  for (int i = 0; i < nClauses; i++) {
    std::vector<int> c;
    while (c.size() < 3) {
      int v = pickVar(rng);
      bool fresh = true;
      for (int l : c) fresh &= std::abs(l) != v;
      if (fresh) c.push_back(negate(rng) ? -v : v);
    }
    cnf.push_back(c);
  }
  return cnf;
}

bool modelSatisfies(CdclSat_ptr s, const Cnf& cnf, const std::vector<int>& assumptions) {
  auto isTrue = [s](int l) { return CdclSat_Get_Value(s, std::abs(l)) == (l > 0 ? 1 : 0); };
  for (int a : assumptions)
    if (!isTrue(a)) return false;
  for (const auto& c : cnf) {
    bool sat = false;
    for (int l : c) sat |= isTrue(l);
    if (!sat) return false;
  }
  return true;
}

bool conflictWithinAssumptions(CdclSat_ptr s, const std::vector<int>& assumptions) {
  std::vector<int> conflict(CdclSat_Get_Nof_Conflict_Lits(s));
  CdclSat_Get_Conflict_Lits(s, conflict.data());
  std::set<int> assumed(assumptions.begin(), assumptions.end());
  for (int l : conflict)
    if (!assumed.count(l)) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int argi = 1;
  bool proof = argi < argc && strcmp(argv[argi], "--proof") == 0;
  if (proof) argi++;
  int solves = argi < argc ? atoi(argv[argi++]) : 10000;
  int nVars = argi < argc ? atoi(argv[argi++]) : 200;
  int nAssumptions = argi < argc ? atoi(argv[argi++]) : 20;
  unsigned seed = argi < argc ? unsigned(atoi(argv[argi++])) : 1;
  double ratio = getenv("RATIO") ? atof(getenv("RATIO")) : 3.5;
  if (solves <= 0 || nVars < 3 || nAssumptions < 0 || nAssumptions > nVars) {
    fprintf(stderr, "usage: %s [--proof] [SOLVES [VARS [ASSUMPTIONS [SEED]]]]\n", argv[0]);
    return 2;
  }

  std::mt19937 rng(seed);
  Cnf cnf = random3Sat(nVars, ratio, rng);
  CdclSat_ptr s = CdclSat_CreateExt(proof ? 1 : 0);
  for (int v = 0; v < nVars; v++) CdclSat_New_Variable(s);
  for (auto& c : cnf) CdclSat_Add_Clause(s, c.data(), int(c.size()));

  typedef std::chrono::steady_clock Clock;
  const int block = solves >= 10 ? solves / 10 : 1;
  std::uniform_int_distribution<int> pickVar(1, nVars);
  std::bernoulli_distribution negate(0.5);
  std::vector<int> assumptions;
  int sat = 0, unsat = 0, blockSat = 0, blockUnsat = 0;
  double first = 0, last = 0;
  auto blockStart = Clock::now();
  auto start = blockStart;
  printf("%-14s %8s %8s %10s\n", "solves", "sat", "unsat", "ms/solve");
  for (int i = 1; i <= solves; i++) {
    assumptions.clear();
    while (int(assumptions.size()) < nAssumptions) {
      int v = pickVar(rng);
      bool fresh = true;
      for (int a : assumptions) fresh &= std::abs(a) != v;
      if (fresh) assumptions.push_back(negate(rng) ? -v : v);
    }
    if (CdclSat_Solve_Assume(s, int(assumptions.size()), assumptions.data()) == 1) {
      if (!modelSatisfies(s, cnf, assumptions)) {
        printf("wrong model at solve %d\n", i);
        return 1;
      }
      blockSat++;
    } else {
      if (!conflictWithinAssumptions(s, assumptions)) {
        printf("conflict outside the assumptions at solve %d\n", i);
        return 1;
      }
      blockUnsat++;
    }
    if (i % block == 0 || i == solves) {
      auto now = Clock::now();
      int n = blockSat + blockUnsat;
      double ms = std::chrono::duration<double, std::milli>(now - blockStart).count() / n;
      printf("%6d..%-7d %8d %8d %10.4f\n", i - n + 1, i, blockSat, blockUnsat, ms);
      if (first == 0) first = ms;
      last = ms;
      sat += blockSat;
      unsat += blockUnsat;
      blockSat = blockUnsat = 0;
      blockStart = now;
    }
  }
  double total = std::chrono::duration<double>(Clock::now() - start).count();
  printf("total %.3f s for %d solves (%d sat, %d unsat); last block / first block %.2f\n", total,
         solves, sat, unsat, first > 0 ? last / first : 0.0);
  CdclSat_Delete(s);
  return 0;
}
