// Linear ranking functions of lassos by Farkas' lemma: given the stem S and
// the loop T as relations over the current and next-state copies of the
// model's arithmetic state variables x, one query over unknown coefficients
// looks for a supporting invariant s.x + s0 >= 0 (established by the stem,
// kept by the loop) and a ranking function r.x + r0 that every loop
// traversal lowers by at least a positive delta and leaves non-negative.
// Every implication "the linear atoms of a relation imply an inequality" is
// encoded with non-negative multipliers. Each call works in environments of
// its own; errors of the solver and the term manager propagate.
#ifndef IC3SMT_LIVE_LASSORANKFINDER_H
#define IC3SMT_LIVE_LASSORANKFINDER_H

#include <cstdint>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "ic3smt/core/Common.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {
class Environment;
class Logger;
}  // namespace brox

namespace brox::ic3 {

class ModelManager;
class OptionsManager;

class LassoRankFinder {
 public:
  struct TermIdLess {
    bool operator()(const Term_* a, const Term_* b) const { return term_lt(a, b); }
  };
  // sum coeffs[t] * t <= constant, or < constant when strict.
  struct Leq {
    std::map<const Term_*, const Term_*, TermIdLess> coeffs;
    const Term_* constant = nullptr;
    bool strict = false;
  };
  struct outleq {
    TermManager* tm;
    const Leq& leq;
  };

  LassoRankFinder(Logger* logger, ModelManager* model, OptionsManager* options);

  // The ranking term and the condition under which it falls; both null when
  // no ranking function is found.
  std::pair<const Term_*, const Term_*> operator()(const Term_* stem, const Term_* loop);

  // a <= b or its negation, over Int or Real.
  Leq mk_leq(const Term_* atom);
  void get_matrix(const Term_* formula, std::vector<Leq>& out);
  Leq get_ineq(const TermList* cur, const TermList* next, const Term_* constant);
  void assert_farkas(brox::Environment& env, const std::vector<Leq>& matrix, const Leq& ineq,
                     int k);
  const Term_* get_lambda(uint32_t row, uint32_t k);
  const Term_* get_epsilon(uint32_t k) const { return epsilons[k - 1]; }

 private:
  struct pair_hash_eq {
    uint64_t operator()(const std::pair<uint32_t, uint32_t>& p) const {
      return (static_cast<uint64_t>(p.first) << 32) + p.second;
    }
  };
  const Term_* fresh_var(const char* base, const DataType* sort);
  bool is_leq(const Term_* t) const;
  const Term_* next_copy(const Term_* t);

  Logger* logger;
  ModelManager* model;
  OptionsManager* options;
  TermManager* tm;
  uint64_t var_counter = 1;
  TermList arith_vars;
  TermList epsilons;
  TermList inv_coeffs;
  TermList rank_coeffs;
  const Term_* inv_const = nullptr;
  const Term_* rank_const = nullptr;
  const Term_* decrease = nullptr;
  const Term_* rank_const_zero = nullptr;
  const Term_* inv_const_zero = nullptr;
  hsh::HashMap<std::pair<uint32_t, uint32_t>, const Term_*, pair_hash_eq> lambdas;
};

std::ostream& operator<<(std::ostream& out, const LassoRankFinder::outleq& o);

}  // namespace brox::ic3

#endif
