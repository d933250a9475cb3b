// Small helpers for writing solver tests with DIMACS-style literals
// (variable v >= 1 is solver variable v - 1).
#ifndef TESTS_UNIT_CDCLSAT_TESTUTIL_H
#define TESTS_UNIT_CDCLSAT_TESTUTIL_H

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <set>
#include <vector>

#include "cdclsat/CdclSat.h"
#include "cdclsat/SimpSolver.h"
#include "cdclsat/Solver.h"

namespace cdcltest {

// Zero is not a valid input: it would give variable -1. L(-3) is mkLit(2, true), and D turns that
// back into -3.
inline Cdcl::Lit L(int l) {
  return Cdcl::mkLit(std::abs(l) - 1, l < 0);
}
inline int D(Cdcl::Lit p) {
  return Cdcl::sign(p) ? -(Cdcl::var(p) + 1) : Cdcl::var(p) + 1;
}

// n is the total wanted, not the number to add, so repeating a call changes nothing.
inline void vars(Cdcl::Solver& s, int n) {
  while (s.nVars() < n) s.newVar();
}
inline void vars(Cdcl::SimpSolver& s, int n) {
  while (s.nVars() < n) s.newVar();
}

// A template keeps the caller's solver type, so a SimpSolver receives the clause through its own
// addClause_.
template <class S>
bool add(S& s, std::initializer_list<int> lits) {
  Cdcl::vec<Cdcl::Lit> c;
  for (int l : lits) c.push(L(l));
  return s.addClause_(c);
}

// Replaces the earlier assumptions; {} clears them.
inline void assume(Cdcl::Solver& s, std::initializer_list<int> lits) {
  s.assumptions.clear();
  for (int l : lits) s.assumptions.push(L(l));
}

inline std::set<int> asSet(const Cdcl::vec<Cdcl::Lit>& v) {
  std::set<int> out;
  for (int i = 0; i < v.size(); i++) out.insert(D(v[i]));
  return out;
}

inline Cdcl::Solver* coreOf(CdclSat_ptr h) {
  // The handle's lowest bit is not part of the address and is masked off: a value ending in 0x41
  // gives a pointer ending in 0x40.
  return reinterpret_cast<Cdcl::Solver*>(reinterpret_cast<uintptr_t>(h) & ~uintptr_t(1));
}

// Pigeonhole formula: holes + 1 pigeons in `holes` holes (unsatisfiable).
inline std::vector<std::vector<int>> pigeonhole(int holes) {
  std::vector<std::vector<int>> cnf;
  int pigeons = holes + 1;
  // Numbers run from 1 to holes * (holes + 1): with 4 holes, the last pigeon and hole give 4 * 4 +
  // 3 + 1 = 20.
  auto v = [&](int p, int h) { return p * holes + h + 1; };
  for (int p = 0; p < pigeons; p++) {
    std::vector<int> c;
    for (int h = 0; h < holes; h++) c.push_back(v(p, h));
    cnf.push_back(c);
  }
  for (int h = 0; h < holes; h++)
    for (int p = 0; p < pigeons; p++)
      for (int q = p + 1; q < pigeons; q++) cnf.push_back({-v(p, h), -v(q, h)});
  return cnf;
}

// Uniform random k-CNF with clause lengths from minLen to maxLen.
inline std::vector<std::vector<int>> randomCnf(std::mt19937& rng, int nVars, int nClauses,
                                               int minLen, int maxLen) {
  std::vector<std::vector<int>> cnf;
  for (int i = 0; i < nClauses; i++) {
    // Both bounds are included, and maxLen must not be below minLen. Variables are drawn with
    // repetition, so duplicates and tautologies can occur.
    int len = minLen + int(rng() % unsigned(maxLen - minLen + 1));
    std::vector<int> c;
    for (int k = 0; k < len; k++) {
      int v = 1 + int(rng() % unsigned(nVars));
      c.push_back(rng() % 2 ? v : -v);
    }
    cnf.push_back(c);
  }
  return cnf;
}

template <class S>
bool addAll(S& s, const std::vector<std::vector<int>>& cnf) {
  bool ok = true;
  for (const auto& c : cnf) {
    Cdcl::vec<Cdcl::Lit> lits;
    for (int l : c) lits.push(L(l));
    // The call stands before ok so that short-circuiting never skips a clause after a failure.
    ok = s.addClause_(lits) && ok;
  }
  return ok;
}

}  // namespace cdcltest

#endif
