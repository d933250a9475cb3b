// Preprocessing rules over arithmetic and conjunctions: products of several
// factors in one canonical shape, products of sums multiplied out, and, at
// the root of a formula, contradictory conjunctions and pairs of opposite
// inequalities.
#ifndef SMTSOLVER_PREPROCESSING_ARITHRULES_H
#define SMTSOLVER_PREPROCESSING_ARITHRULES_H

#include <memory>
#include <string>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/operations/TermNormalizer.h"

namespace brox::norm {

// Brings every product of several factors to one shape: the numeral
// coefficient times the balanced product of the other factors in id order,
// equal factors paired first. Registered once per operator that can hold a
// product; the ten rules share their state and its cache.
class RewriteRule_mult_chain : public TermNormalizer::norm_fun {
 public:
  struct State {
    TermList walk;
    TermList roots;
    TermList flatten;
    hsh::HashMap<const Term_*, const Term_*> cache;
    hsh::HashSet<const Term_*> walked;
    std::vector<bool> marks;
  };

  explicit RewriteRule_mult_chain(std::shared_ptr<State> state) : state(std::move(state)) {}
  SymbolTag::tag get_applicant() override { return SymbolTag::UNKNOWN; }
  bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const override;
  std::string get_signature() override { return "(* (* (* c a) d) b) >> (* (* a b) (* c d))"; }
  TermNormalizer::norm_group get_group() const override { return TermNormalizer::NORM_GROUP_ARITH; }
  static void get_ntimes_args(TermManager* mgr, const Term_* product, TermList& factors,
                              TermList& stack);

 private:
  const Term_* canonical_product(TermManager* mgr, const Term_* root) const;

  std::shared_ptr<State> state;
};

template <SymbolTag::tag Tag>
class RewriteRule_mult_chain_for : public RewriteRule_mult_chain {
 public:
  using RewriteRule_mult_chain::RewriteRule_mult_chain;
  SymbolTag::tag get_applicant() override { return Tag; }
};

using RewriteRule_mult_chain_EQ = RewriteRule_mult_chain_for<SymbolTag::EQ>;
using RewriteRule_mult_chain_LEQ = RewriteRule_mult_chain_for<SymbolTag::LEQ>;
using RewriteRule_mult_chain_ITE = RewriteRule_mult_chain_for<SymbolTag::ITE>;
using RewriteRule_mult_chain_PLUS = RewriteRule_mult_chain_for<SymbolTag::PLUS>;
using RewriteRule_mult_chain_FLOOR = RewriteRule_mult_chain_for<SymbolTag::FLOOR>;
using RewriteRule_mult_chain_INT_MOD_CONGR = RewriteRule_mult_chain_for<SymbolTag::INT_MOD_CONGR>;
using RewriteRule_mult_chain_UNKNOWN = RewriteRule_mult_chain_for<SymbolTag::UNKNOWN>;
using RewriteRule_mult_chain_ARRAY_READ = RewriteRule_mult_chain_for<SymbolTag::ARRAY_READ>;
using RewriteRule_mult_chain_ARRAY_WRITE = RewriteRule_mult_chain_for<SymbolTag::ARRAY_WRITE>;
using RewriteRule_mult_chain_ARRAY_CONST = RewriteRule_mult_chain_for<SymbolTag::ARRAY_CONST>;

// Empties the shared product cache after every full normalization.
class MultChain_session_handler : public TermNormalizer::session_fun {
 public:
  explicit MultChain_session_handler(std::shared_ptr<RewriteRule_mult_chain::State> state)
      : state(std::move(state)) {}
  void end() override { state->cache.clear(); }

 private:
  std::shared_ptr<RewriteRule_mult_chain::State> state;
};

class RewriteRule_mult_distributivity : public TermNormalizer::norm_fun {
 public:
  SymbolTag::tag get_applicant() override { return SymbolTag::TIMES; }
  bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const override;
  std::string get_signature() override {
    return "(* (+ a b) (+ c d)) >> (+ (* a c) (* b c) (* a d) (* b d))";
  }
};

class GlobalRewriteRule_contradiction_and : public TermNormalizer::global_norm_fun {
 public:
  SymbolTag::tag get_applicant() override { return SymbolTag::AND; }
  bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const override;
  std::string get_signature() override { return "(and ... t ... (not t)) >> false"; }
};

class GlobalRewriteRule_leq_geq_eq : public TermNormalizer::global_norm_fun {
 public:
  SymbolTag::tag get_applicant() override { return SymbolTag::AND; }
  bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const override;
  std::string get_signature() override { return "(and (>= t) (<= t)) >> (= t)"; }
};

}  // namespace brox::norm

#endif
