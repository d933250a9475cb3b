// The lazy bit-vector engine: every bit-vector atom the core tells it is
// bit-blasted into an inner DPLL solver of its own and stands there for one
// literal, its label. Assumptions are only recorded; a full check solves the
// inner solver under the labels of all of them, and an unsatisfiable answer
// becomes a conflict over the assumed literals that the inner solver's final
// conflict names.
#ifndef SMTSOLVER_BV_LAZY_LAZYBVSOLVERINTERFACE_H
#define SMTSOLVER_BV_LAZY_LAZYBVSOLVERINTERFACE_H

#include <memory>
#include <vector>

#include "smtsolver/bv/BvEngineCommon.h"
#include "smtsolver/bv/BvLit.h"
#include "smtsolver/bv/FpBvCombination.h"
#include "smtsolver/bv/lazy/AtomMap.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {
class DpllSolver;
namespace proof {
class TheoryCombinationChain;
}
}  // namespace brox

namespace brox::bv::lazy {

class LazyClauseSink : public ClauseSink {
 public:
  explicit LazyClauseSink(DpllSolver* dpll) : dpll(dpll) {}
  BvLit new_atom() override;
  bool get_proxy(const Term_*, BvLit*) override { return false; }
  void add_clause() override;
  uint64_t clause_count() const { return clauses; }

 private:
  DpllSolver* dpll;
  std::vector<int32_t> lits;
  uint64_t clauses = 0;
};

// The proof of one failed check: the conflict set.
class Interpolator;

class BvProof : public proof::Proof {
 public:
  std::vector<TheoryLit> lits;
};

class LazyBVSolverInterface : public TheorySolver, public FpBvCombListener {
 public:
  // Neither argument is owned; the options record must outlive the engine.
  LazyBVSolverInterface(Configuration::Theory::Bv* options, TermManager* mgr);
  ~LazyBVSolverInterface() override;

  const char* get_name() const override { return "bv"; }
  // The engine interface in full, as in FpBvLazySolver: the bodies differ,
  // and what the bit engines share is in BvEngineCommon.h.
  void set_logger(Logger* l) override;
  void set_logger(Logger* l, const char* name);
  void set_termination_test(const TerminationTest* t) override;
  TellAnswer tell_atom(const Term_* atom) override;
  void retract_atom(const Term_* atom) override;
  void new_decision_level() override;
  void cancel_until(int32_t level) override;
  void push_backtrack_point() override;
  void pop_backtrack_point() override;
  bool assume(TheoryLit l) override;
  bool assume(TheoryEq* eq) override;
  bool check(bool approx) override;
  void get_conflict(LitList& out) override;
  proof::Proof* get_conflict_proof() override;
  void build_model() override {}
  void build_abstract_model() override {}
  const Term_* get_model_value(const Term_* t) override { return do_get_model_value(t, true); }
  int32_t equal_in_model(const Term_* a, const Term_* b) override;
  bool is_alien(const Term_* t) override;
  void notify_interface_term(const Term_* t) override;
  Stats get_stats() const override;
  const Term_* get_theory_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p) override;
  ProofPair split_mixed_proof(itp::TheoryAtomClassifier* c, proof::Proof* p,
                              itp::EqItpMap& map) override;
  ExternalProof* get_external_proof(ProofManager* pm, proof::Proof* p) override;
  // Hints to the inner solver; they stay after optimization_unset.
  bool optimization_set(opt::OptSearch* s) override;
  bool optimization_unset() override { return true; }

  // The inner bits are no main-search literals: sharing them throws
  // "unsupported".
  void set_fp_bv_combination(FpBvCombination* c) override { clausifier->set_fp_combination(c); }
  void fp_bv_comb_notify_tell(const Term_*) override { throw Exception("unsupported"); }
  void fp_bv_comb_get_bits(const Term_*, std::vector<BvLit>&) override {
    throw Exception("unsupported");
  }

  bool should_handle(const Term_* atom) const;
  void do_tell_atom(const Term_* atom);
  // Asserts a Boolean term in the inner solver until the enclosing
  // backtrack point is popped.
  void tell_unlabeled_atom(const Term_* t);
  void set_handle_boolean_connectives(bool yes) { connectives = yes; }
  const Term_* do_get_model_value(const Term_* t, bool may_evaluate);
  const Term_* evaluate_with_current_model(const Term_* t);
  const AtomMap& get_atom_map() const { return atom_map; }
  DpllSolver* get_inner_solver() const { return dpll.get(); }
  WordClausifierInterface* get_clausifier() const { return clausifier.get(); }

 private:
  bool label_of(TheoryLit x, BvLit* l) const;
  bool take_label(TheoryLit x);
  // Solves the inner solver under the trail's labels; on a conflict of one
  // literal whose label is the false bit, that literal is the conflict set.
  bool solve_assumed();
  void read_final_conflict();
  void get_pending_conflict(LitList& out, bool with_proof);
  // Keeps a copy of an equality the bits refute, as the next conflict.
  void refuse(const TheoryEq* eq);
  static BvProof* new_bv_proof(const std::vector<TheoryLit>& lits);
  proof::TheoryCombinationChain* new_chain(BvProof* first);
  bool proofs_wanted() const;
  void clear_conflict_proof();
  Interpolator* interpolation_frame();
  // A message of the engine: under its log name, which it also begins with.
  Logger& log(int32_t level);

  Configuration::Theory::Bv* options;
  std::unique_ptr<WordClausifierInterface> clausifier;
  AtomMap atom_map;
  std::vector<const Term_*> repeated;
  std::vector<TheoryLit> trail;
  std::vector<size_t> level_marks;
  std::unique_ptr<Configuration> inner_config;
  std::unique_ptr<DpllSolver> dpll;
  std::unique_ptr<LazyClauseSink> sink;
  std::vector<int32_t> assumptions;
  std::vector<TheoryLit> conflict;
  TheoryEq* pending = nullptr;
  // The decision level at which `pending` was refused.
  size_t pending_level = 0;
  proof::Proof* conflict_proof = nullptr;
  hsh::HashMap<const Term_*, TheoryEq*> eq_map;
  std::vector<TheoryEq*> assumed_eqs;
  InterfaceMark mark;
  bool connectives = false;
  const char* log_name = "BV";
  std::unique_ptr<Interpolator> interpolator;
};

}  // namespace brox::bv::lazy

#endif
