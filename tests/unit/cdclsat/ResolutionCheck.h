// Independent checks of the SAT solver's answers, written against the flat
// interface only: a model must satisfy every clause, and a refutation must
// derive the empty clause by sound resolution steps from input clauses (or
// from one-literal clauses of the assumptions).
#ifndef TESTS_UNIT_CDCLSAT_RESOLUTIONCHECK_H
#define TESTS_UNIT_CDCLSAT_RESOLUTIONCHECK_H

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "cdclsat/CdclSat.h"

namespace satcheck {

typedef std::vector<std::vector<int>> Cnf;

inline std::vector<int> normalized(std::vector<int> c) {
  std::sort(c.begin(), c.end());
  c.erase(std::unique(c.begin(), c.end()), c.end());
  return c;
}

inline bool tautology(const std::vector<int>& sortedClause) {
  for (int l : sortedClause)
    if (l > 0 && std::binary_search(sortedClause.begin(), sortedClause.end(), -l)) return true;
  return false;
}

// Empty string when every clause has a true literal under the flat model.
inline std::string checkModel(CdclSat_ptr s, const Cnf& cnf) {
  for (size_t i = 0; i < cnf.size(); i++) {
    bool sat = false;
    for (int l : cnf[i]) {
      int v = CdclSat_Get_Value(s, std::abs(l));
      if ((l > 0 && v == 1) || (l < 0 && v == 0)) {
        sat = true;
        break;
      }
    }
    if (!sat) return "clause " + std::to_string(i) + " is false in the model";
  }
  return "";
}

struct ProofStats {
  long nodes = 0;
  long leaves = 0;
  long steps = 0;
};

// Empty string when the last refutation of s is a valid resolution proof of
// the empty clause from cnf and the unit clauses of assumptions.
inline std::string checkRefutation(CdclSat_ptr s, const Cnf& cnf,
                                   const std::vector<int>& assumptions = {},
                                   ProofStats* stats = nullptr) {
  std::set<std::vector<int>> inputs;
  int maxVar = 0;
  for (const auto& c : cnf) {
    std::vector<int> n = normalized(c);
    if (n.empty()) return "";  // an empty input clause refutes on its own
    if (!tautology(n)) inputs.insert(n);
    for (int l : n) maxVar = std::max(maxVar, std::abs(l));
  }
  std::set<int> assumed(assumptions.begin(), assumptions.end());
  for (int a : assumptions) maxVar = std::max(maxVar, std::abs(a));

  CdclSat_proof root = CdclSat_Get_Unsat_Proof(s);
  if (root == nullptr) return "no refutation";

  // First pass: how many times each node is used, so that a node's clause
  // can be dropped once all its users are computed.
  std::unordered_map<CdclSat_proof, long> uses;
  std::vector<CdclSat_proof> stack{root};
  uses[root] = 1;
  while (!stack.empty()) {
    CdclSat_proof p = stack.back();
    stack.pop_back();
    if (!CdclSat_Proof_IsRes(s, p)) continue;
    int n = CdclSat_Proof_Size(s, p);
    for (int i = 0; i < n; i++) {
      int pivot;
      CdclSat_proof a;
      CdclSat_Proof_Res(s, p, i, &pivot, &a);
      if (uses[a]++ == 0) stack.push_back(a);
    }
  }

  auto idx = [](int l) { return 2 * std::abs(l) + (l < 0); };
  std::vector<char> mark(2 * (size_t(maxVar) + 2), 0);
  std::unordered_map<CdclSat_proof, std::vector<int>> clauseOf;
  auto release = [&](CdclSat_proof a) {
    if (--uses[a] == 0) clauseOf.erase(a);
  };

  stack.push_back(root);
  while (!stack.empty()) {
    CdclSat_proof p = stack.back();
    if (clauseOf.count(p)) {
      stack.pop_back();
      continue;
    }
    int n = CdclSat_Proof_Size(s, p);
    if (!CdclSat_Proof_IsRes(s, p)) {
      stack.pop_back();
      std::vector<int> lits;
      for (int i = 0; i < n; i++) lits.push_back(CdclSat_Proof_Lit(s, p, i));
      lits = normalized(lits);
      bool isAssumption = lits.size() == 1 && assumed.count(lits[0]);
      if (!isAssumption && !inputs.count(lits)) return "a leaf is not an input clause";
      for (int l : lits)
        if (std::abs(l) > maxVar) return "a leaf names an unknown variable";
      if (stats) stats->leaves++, stats->nodes++;
      clauseOf[p] = lits;
      continue;
    }
    bool ready = true;
    std::vector<int> pivots(n);
    std::vector<CdclSat_proof> antes(n);
    for (int i = 0; i < n; i++) {
      CdclSat_Proof_Res(s, p, i, &pivots[i], &antes[i]);
      if (!clauseOf.count(antes[i])) {
        ready = false;
        stack.push_back(antes[i]);
      }
    }
    if (!ready) continue;
    stack.pop_back();
    if (pivots[0] != 0) return "the first antecedent has a pivot";

    std::vector<int> cur = clauseOf[antes[0]];
    for (int l : cur) mark[idx(l)] = 1;
    std::string error;
    for (int i = 1; i < n && error.empty(); i++) {
      int v = pivots[i];
      if (v <= 0 || v > maxVar) {
        error = "a pivot is not a variable";
        break;
      }
      const std::vector<int>& a = clauseOf[antes[i]];
      bool aPos = std::binary_search(a.begin(), a.end(), v);
      bool aNeg = std::binary_search(a.begin(), a.end(), -v);
      int pos = mark[idx(v)] + aPos, neg = mark[idx(-v)] + aNeg;
      if (pos != 1 || neg != 1) {
        error = "pivot " + std::to_string(v) + " does not clash exactly once";
        break;
      }
      mark[idx(v)] = mark[idx(-v)] = 0;
      cur.erase(std::remove_if(cur.begin(), cur.end(), [&](int l) { return std::abs(l) == v; }),
                cur.end());
      for (int l : a)
        if (std::abs(l) != v && !mark[idx(l)]) {
          mark[idx(l)] = 1;
          cur.push_back(l);
        }
      if (stats) stats->steps++;
    }
    for (int l : cur) mark[idx(l)] = 0;
    if (!error.empty()) return error;
    if (stats) stats->nodes++;
    for (int i = 0; i < n; i++) release(antes[i]);
    clauseOf[p] = normalized(cur);
  }
  if (!clauseOf[root].empty()) return "the refutation does not derive the empty clause";
  return "";
}

}  // namespace satcheck

#endif
