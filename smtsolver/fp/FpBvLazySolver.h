// The floating-point engine that keeps the bits out of the main search:
// every floating-point atom is encoded as a bit-vector formula in an inner
// term manager and handed to an inner lazy bit-vector solver with a search of
// its own. The main search assigns the atoms; each complete check replays the
// assignment into the inner solver as assumptions and reports its verdict,
// its conflicts translated back to the main search's literals.
#ifndef SMTSOLVER_FP_FPBVLAZYSOLVER_H
#define SMTSOLVER_FP_FPBVLAZYSOLVER_H

#include <deque>
#include <memory>
#include <vector>

#include "smtsolver/bv/BvEngineCommon.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/bv/FpBvCombination.h"

namespace brox {
class StdTermSimplifier;
namespace bv::lazy {
class LazyBVSolverInterface;
}
}  // namespace brox

namespace brox::fp {

class FpBvEncoder;
class FpLazyBvInterpolator;

// The proof of one failed check: the conflict's literals as the main search
// assumed them (interface equalities as literals, not expanded).
class FpBvProof : public proof::Proof {
 public:
  std::vector<TheoryLit> lits;
};

class FpBvLazySolver : public TheorySolver, public FpBvCombListener {
 public:
  // Neither argument is owned; config must outlive the engine.
  FpBvLazySolver(Configuration::Theory::Fp* config, TermManager* mgr);
  ~FpBvLazySolver() override;

  // The engine interface in full, as in LazyBVSolverInterface: the bodies
  // differ, and what the bit engines share is in BvEngineCommon.h.
  void set_logger(Logger* l) override;
  void set_termination_test(const TerminationTest* t) override;
  // Accepts floating-point atoms; they are encoded at the next push or
  // complete check.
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
  // The caller takes the reference.
  proof::Proof* get_conflict_proof() override;
  void build_model() override {}
  void build_abstract_model() override {}
  const Term_* get_model_value(const Term_* t) override;
  int32_t equal_in_model(const Term_* a, const Term_* b) override;
  bool is_alien(const Term_* t) override;
  void notify_interface_term(const Term_* t) override;
  void retract_interface_term(const Term_*) override {}
  Stats get_stats() const override;
  // Through the floating-point literals of the conflict, made on first use
  // from "theory.fp.interpolation_mode".
  const Term_* get_theory_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p) override;
  ProofPair split_mixed_proof(itp::TheoryAtomClassifier* c, proof::Proof* p,
                              itp::EqItpMap& map) override;
  ExternalProof* get_external_proof(ProofManager* pm, proof::Proof* p) override;
  bool optimization_set(opt::OptSearch*) override { return true; }
  bool optimization_unset() override { return true; }

  // The inner bits live in a search of their own, which no bit-vector
  // solver can share: with a combination the first floating-point atom
  // throws "Lazy FPBV solver doesn't support FP<->BV combination", and the
  // other two throw "unsupported".
  void set_fp_bv_combination(FpBvCombination* c) override;
  void fp_bv_comb_notify_tell(const Term_* t) override;
  void fp_bv_comb_get_bits(const Term_* t, std::vector<bv::BvLit>& out) override;

  bool should_handle(const Term_* atom) const;
  // Encodes every pending atom.
  void tell_pending();
  bool has_atom(const Term_* atom) const { return labels.contains(atom); }

 private:
  // Encodes a main-manager atom and gives it a label of its own in the
  // inner solver.
  void do_tell_atom(const Term_* atom);
  // The encoding of t with its side constraints asserted in the inner
  // solver.
  const Term_* encode_asserting(const Term_* t);
  void do_assume(TheoryLit l);
  const Term_* inner_value(const Term_* t);
  bool proofs_wanted() const;
  void clear_conflict_proof();

  Configuration::Theory::Fp* config;
  std::unique_ptr<TermManager> inner_manager;
  std::unique_ptr<StdTermSimplifier> inner_simplifier;
  std::unique_ptr<FpBvEncoder> encoder;
  std::unique_ptr<bv::lazy::LazyBVSolverInterface> inner;
  std::unique_ptr<FpLazyBvInterpolator> interpolator;
  std::deque<const Term_*> pending_atoms;
  bv::InterfaceMark mark;
  // Main atom -> its inner label; inner label -> the main atom. Two atoms
  // whose encodings coincide get labels of their own, so that a conflict
  // names the atoms that were assumed.
  hsh::HashMap<const Term_*, const Term_*> labels;
  hsh::HashMap<const Term_*, const Term_*> origins;
  // The atoms labelled, in order, and per backtrack point the lengths of
  // that list and of the encoder's trail.
  std::vector<const Term_*> labelled;
  std::vector<std::pair<size_t, size_t>> point_marks;
  uint32_t label_counter = 0;
  std::vector<TheoryLit> trail;
  std::vector<size_t> level_marks;
  std::vector<TheoryEq*> eq_trail;
  std::vector<size_t> eq_level_marks;
  hsh::HashMap<const Term_*, TheoryEq*> assumed_eqs;
  TheoryEq* conflict_eq = nullptr;
  proof::Proof* conflict_proof = nullptr;
  uint64_t check_count = 0;
  bool combination_offered = false;
};

}  // namespace brox::fp

#endif
