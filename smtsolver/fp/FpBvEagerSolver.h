// The default floating-point engine: every floating-point atom is encoded as
// a bit-vector formula in an inner term manager, bit-blasted and added to
// the main DPLL search, its search literal made equivalent to the literal of
// its encoding. The main search then decides the atoms alone; the engine
// handles interface equalities, model values and the bits it shares with
// the bit-vector solver.
#ifndef SMTSOLVER_FP_FPBVEAGERSOLVER_H
#define SMTSOLVER_FP_FPBVEAGERSOLVER_H

#include <deque>
#include <memory>
#include <vector>

#include "smtsolver/bv/BvLit.h"
#include "smtsolver/bv/eager/EagerClauseSink.h"
#include "smtsolver/bv/eager/RefutedEquality.h"
#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/bv/FpBvCombination.h"
#include "smtsolver/fp/FpBvEncoder.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {
class DpllSolver;
}

namespace brox::fp {

class FpBvEagerSolver : public TheorySolver, public FpBvCombListener {
 public:
  // None of the arguments is owned; config must outlive the engine.
  FpBvEagerSolver(Configuration::Theory::Fp* config, TermManager* mgr, DpllSolver* dpll);
  ~FpBvEagerSolver() override;

  void set_logger(Logger* l) override;
  void set_termination_test(const TerminationTest* t) override;
  // Throws "eager fp solver does not support proof generation" when proofs
  // are on.
  TellAnswer tell_atom(const Term_* atom) override;
  void retract_atom(const Term_* atom) override;
  void new_decision_level() override { ++decision_level; }
  void cancel_until(int32_t level) override;
  void push_backtrack_point() override;
  void pop_backtrack_point() override;
  using TheorySolver::assume;
  bool assume(TheoryEq* eq) override;
  bool check(bool approx) override;
  void get_conflict(LitList& out) override;
  TheoryLit get_next_implied() override;
  bool get_explanation(TheoryLit l, bool must, LitList& out) override;
  bool has_lemmas() override { return false; }
  LemmaInfo get_lemma(LitList&) override { return {}; }
  void retract_lemma(void*) override {}
  void build_model() override;
  const Term_* get_model_value(const Term_* t) override;
  void build_abstract_model() override {}
  int32_t equal_in_model(const Term_* a, const Term_* b) override;
  bool is_alien(const Term_* t) override;
  void notify_interface_term(const Term_* t) override;
  bool optimization_set(opt::OptSearch*) override { return true; }
  bool optimization_unset() override { return true; }

  void set_fp_bv_combination(FpBvCombination* c) override { combination = c; }
  void fp_bv_comb_notify_tell(const Term_* t) override;
  void fp_bv_comb_get_bits(const Term_* t, std::vector<bv::BvLit>& out) override;

  bool should_handle(const Term_* atom) const;

 private:
  // Makes the inner manager, the encoder and the clausifier, once.
  void build_inner();
  // The encoding of t, with its side constraints asserted as unit clauses
  // and its new bit-vector leaves shared with the combination.
  const Term_* encode(const Term_* t);
  void share_new_bv_terms();
  void assert_side_constraints(const TermList& side);
  bool do_tell_teq(const Term_* eq, bv::BvLit lit);
  // The value of t's encoding: from the last model, or from the current
  // assignment; null when t has none.
  const Term_* encoded_value(const Term_* t, bool from_model);

  Configuration::Theory::Fp* config;
  DpllSolver* dpll;
  bv::eager::EagerClauseSink sink;
  // The four below are null until the first floating-point term.
  std::unique_ptr<TermManager> inner_manager;
  std::unique_ptr<StdTermSimplifier> inner_simplifier;
  std::unique_ptr<FpBvEncoder> encoder;
  std::unique_ptr<bv::WordClausifierInterface> clausifier;
  hsh::HashMap<const Term_*, const Term_*> encoding_origin;
  hsh::HashMap<const Term_*, const Term_*> teq_proxies;
  std::deque<TheoryLit> implied_queue;
  hsh::HashMap<TheoryLit, TheoryEq*> implied_eqs;
  hsh::HashMap<TheoryLit, LitList> explanations;
  bv::eager::RefutedEquality conflict;
  int32_t decision_level = 0;
  bool has_interface_terms = false;
  const Term_* interface_anchor_atom = nullptr;
  const Term_* current_atom = nullptr;
  FpBvCombination* combination = nullptr;
  // The encoder's trail length at each open backtrack point.
  std::vector<size_t> encoder_marks;
};

}  // namespace brox::fp

#endif
