// The floating-point engine that searches over intervals instead of bits:
// every complete check builds a fresh interval domain, its managers and an
// abstract conflict-driven engine, adds the assumed literals as hypotheses
// and runs the search to the end. Only the atom bookkeeping, the assumption
// stack, the last answer, conflict and model survive between checks.
//
// Rounding-mode arguments that are not constants get a lemma forcing them to
// one of the four constants; equalities between rounding-mode terms are
// checked by a congruence-closure solver of their own, and an asserted
// equality with a constant fixes the term's mode for the interval search.
//
// The engine reports conflicts (with a proof on request) and rounding-mode
// lemmas only: no implied literals, explanations or interface equalities.
// Floating-point interface terms and the FP/BV combination throw
// "unimplemented".
#ifndef SMTSOLVER_FP_FPACDCLSOLVER_H
#define SMTSOLVER_FP_FPACDCLSOLVER_H

#include <memory>
#include <vector>

#include "smtsolver/bv/FpBvCombination.h"
#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/fp/acdcl/FpAcdclTraits.h"
#include "smtsolver/fp/acdcl/FpDecDepManager.h"

namespace brox {

namespace euf {
class Solver;
}

namespace fp {

class FpIntervalInterpolator;

class FpAcdclSolver : public TheorySolver, public FpBvCombListener {
 public:
  using TermSet = hsh::HashSet<const Term_*>;

  // Neither argument is owned; config must outlive the engine.
  FpAcdclSolver(Configuration::Theory::Fp* config, TermManager* mgr);
  ~FpAcdclSolver() override;

  const char* get_name() const override { return "fp"; }
  // Accepts the floating-point atoms and records their symbolic rounding
  // modes.
  TellAnswer tell_atom(const Term_* atom) override;
  void retract_atom(const Term_* atom) override;
  void new_decision_level() override;
  void cancel_until(int32_t level) override;
  bool assume(TheoryLit l) override;
  bool assume(TheoryEq*) override { return true; }
  // Works only at the final check (approx false).
  bool check(bool approx) override;
  void get_conflict(LitList& out) override;
  // The caller takes the reference; a second call returns null.
  proof::Proof* get_conflict_proof() override;
  bool has_lemmas() override { return !pending_lemmas.empty(); }
  LemmaInfo get_lemma(LitList& out) override;
  proof::Proof* get_lemma_proof(void* handle) override;
  void retract_lemma(void*) override {}
  void build_model() override {}
  void build_abstract_model() override {}
  // A numeral of the term's format, a rounding-mode constant, or null.
  const Term_* get_model_value(const Term_* t) override;
  int32_t equal_in_model(const Term_* a, const Term_* b) override;
  bool is_alien(const Term_* t) override;
  void notify_interface_term(const Term_* t) override;
  void retract_interface_term(const Term_* t) override;
  Stats get_stats() const override;
  // Through the interval interpolator, made on first use from
  // "theory.fp.interpolation_mode": equality inlining for even values, the
  // algorithm of half the value.
  const Term_* get_theory_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p) override;
  ProofPair split_mixed_proof(itp::TheoryAtomClassifier* c, proof::Proof* p,
                              itp::EqItpMap& map) override;
  ExternalProof* get_external_proof(ProofManager* pm, proof::Proof* p) override;
  bool optimization_set(opt::OptSearch*) override { return true; }
  bool optimization_unset() override { return true; }

  void set_fp_bv_combination(FpBvCombination*) override {}
  void fp_bv_comb_notify_tell(const Term_* t) override;
  void fp_bv_comb_get_bits(const Term_* t, std::vector<bv::BvLit>& out) override;

  Logger& log(int level);

 private:
  bool proofs_wanted() const;
  [[noreturn]] void unimplemented() const;
  void clear_conflict_proof();

  // Symbolic rounding modes.
  void collect_symbolic_roundings(const Term_* atom);
  // Makes the rounding solver on first use and pushes this check's
  // checkpoint; does nothing without symbolic rounding modes unless forced.
  void init_rounding_solver_if_needed(bool force = false);
  bool is_rounding_eq(TheoryLit l, const Term_*& term, int& mode) const;
  void add_rounding_eq(TheoryLit l);
  bool check_rounding_eqs();
  // Hands a rounding-mode literal to the rounding solver and, when it fixes
  // a mode, to the interval managers; false when l is no such literal.
  bool take_rounding_lit(TheoryLit l, FpIntervalDeductionManager& deduction,
                         FpIntervalAbductionManager& abduction);
  void collect_conflict_roundings(const Term_* atom);

  bool run_search();
  // Whether the order literals among the hypotheses (t < u, t <= u, t = u)
  // close a cycle through a strict one, which no values satisfy; the
  // cycle's literals then go to conflict_lits. Intervals cannot see such a
  // cycle without splitting the terms down to single values.
  bool find_order_cycle(const std::vector<TheoryLit>& lits);
  // Every leaf at the lower (or upper) end of its interval.
  void store_model(FpBoundsTrail& trail, bool upper = false);
  // The rounding-mode constants of the model: those the equalities fixed,
  // otherwise the first constant each term is not assumed to differ from.
  void choose_roundings();
  // Whether taking every leaf at the upper (then at the lower) end of its
  // interval satisfies every hypothesis, by exact evaluation; that
  // assignment is then the model.
  bool probe_ends(FpBoundsTrail& trail, const std::vector<TheoryLit>& lits);

  Configuration::Theory::Fp* config;
  std::vector<TheoryLit> assumptions;
  int32_t num_levels = 0;
  enum Status { SAT = 0, UNSAT = 1, UNCHECKED = 2 };
  Status status = UNCHECKED;
  LitList conflict_lits;
  hsh::HashMap<const Term_*, IEEEFloat> model;
  // The rounding-mode constant of each symbolic rounding-mode term in the
  // last model.
  hsh::HashMap<const Term_*, const Term_*> rounding_model;
  proof::Proof* conflict_proof = nullptr;

  FpAcdcl::stats engine_stats;
  FpIcp::stats icp_stats;
  FpIntervalAbductionManager::stats abduction_stats;
  FpDecDepManager dec_deps;

  hsh::HashMap<const Term_*, std::vector<const Term_*>> atom_roundings;
  TermSet known_roundings;
  std::vector<const Term_*> pending_lemmas;
  hsh::HashMap<const Term_*, TheoryLit> fixing_lits;
  LitList rounding_conflict_lits;
  std::unique_ptr<euf::Solver> rounding_solver;
  std::unique_ptr<FpIntervalInterpolator> interpolator;
  // Whether the current check pushed a checkpoint on the rounding solver.
  bool rounding_checkpoint = false;
};

}  // namespace fp
}  // namespace brox

#endif
