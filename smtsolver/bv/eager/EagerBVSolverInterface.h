// The eager bit-vector engine: every bit-vector atom the core tells it is
// bit-blasted straight into the main DPLL solver, its DPLL variable made
// equivalent to the output of its circuit, so that the propositional search
// does the bit-vector reasoning. The engine itself handles atoms that fold
// to constants (unit lemmas), equalities between interface terms handed
// over by the theory combination (each through a proxy constant), and
// models.
#ifndef SMTSOLVER_BV_EAGER_EAGERBVSOLVERINTERFACE_H
#define SMTSOLVER_BV_EAGER_EAGERBVSOLVERINTERFACE_H

#include <deque>
#include <memory>
#include <vector>

#include "smtsolver/bv/BvEngineCommon.h"
#include "smtsolver/bv/BvLit.h"
#include "smtsolver/bv/FpBvCombination.h"
#include "smtsolver/bv/eager/EagerClauseSink.h"
#include "smtsolver/bv/eager/RefutedEquality.h"
#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {
class DpllSolver;
}

namespace brox::bv::eager {

class EagerBVSolverInterface : public TheorySolver, public FpBvCombListener {
 public:
  // None of the arguments is owned.
  EagerBVSolverInterface(Configuration::Theory::Bv* config, TermManager* mgr, DpllSolver* dpll);
  ~EagerBVSolverInterface() override;

  const char* get_name() const override { return "bv"; }
  void set_logger(Logger* l) override;
  void set_termination_test(const TerminationTest* t) override;
  TellAnswer tell_atom(const Term_* atom) override;
  void retract_atom(const Term_* atom) override;
  void new_decision_level() override { ++level; }
  void cancel_until(int32_t to) override;
  void push_backtrack_point() override { clausifier->push_backtrack_point(); }
  void pop_backtrack_point() override { clausifier->pop_backtrack_point(); }
  using TheorySolver::assume;
  bool assume(TheoryEq* eq) override;
  bool check(bool approx) override;
  void get_conflict(LitList& out) override;
  TheoryLit get_next_implied() override;
  bool get_explanation(TheoryLit l, bool must, LitList& out) override;
  bool has_lemmas() override;
  LemmaInfo get_lemma(LitList& out) override;
  proof::Proof* get_lemma_proof(void* handle) override;
  void retract_lemma(void* handle) override;
  void build_model() override;
  const Term_* get_model_value(const Term_* t) override;
  int32_t get_model_value_hint(const Term_* t) override;
  void build_abstract_model() override {}
  int32_t equal_in_model(const Term_* a, const Term_* b) override;
  bool is_alien(const Term_* t) override;
  void notify_interface_term(const Term_* t) override;
  // Hints to the main solver; they stay after optimization_unset.
  bool optimization_set(opt::OptSearch* s) override;
  bool optimization_unset() override { return true; }

  // The combination reaches the clausifier, whose conversions from floating
  // point take their bits from it; shared bits are frozen.
  void set_fp_bv_combination(FpBvCombination* c) override { clausifier->set_fp_combination(c); }
  void fp_bv_comb_notify_tell(const Term_* t) override;
  void fp_bv_comb_get_bits(const Term_* t, std::vector<BvLit>& out) override;

  static bool should_handle(const TermManager* mgr, const Term_* atom);
  WordClausifierInterface* get_clausifier() const { return clausifier.get(); }
  EagerClauseSink* get_sink() { return &sink; }

 private:
  const Term_* evaluate(const Term_* t, bool recurse, bool from_model);
  // Keeps the bits of a term out of SAT-level elimination.
  void freeze_bits(const Term_* t);

  Configuration::Theory::Bv* config;
  DpllSolver* dpll;
  std::unique_ptr<WordClausifierInterface> clausifier;
  EagerClauseSink sink;
  hsh::HashMap<TheoryLit, TheoryEq*> equalities;
  std::deque<TheoryLit> implied;
  // The equalities reported to the search, with the level it was at then.
  struct Reported {
    int32_t level;
    TheoryLit lit;
    TheoryEq* eq;
  };
  std::vector<Reported> reported;
  hsh::HashMap<TheoryLit, LitList> explanations;
  hsh::HashMap<const Term_*, const Term_*> proxies;
  RefutedEquality pending;
  std::deque<TheoryLit> lemmas;
  // The unit lemma of each told atom that blasted to a constant: the atom is
  // cached, so it is never blasted again, and a lemma the search forgets
  // (with a backtrack point that outlives no atom of it) must come back.
  hsh::HashMap<const Term_*, TheoryLit> constant_atoms;
  std::vector<const Term_*> renew;
  InterfaceMark mark;
  int32_t level = 0;
  bool blasted = false;
};

}  // namespace brox::bv::eager

#endif
