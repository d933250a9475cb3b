// The IC3-ABS modules besides the initializer: states read as cubes over
// the predicates, bad cubes generalised and predecessors kept as they are,
// abstract counterexamples refined by interpolation, k-liveness steps whose
// counter bounds become predicates, and the debugging view of the abstract
// model. Each borrows the prover's initializer, set after the core is
// built, and reaches the abstractor, the refiner and the tables through it.
#ifndef IC3SMT_ABSTRACTION_IC3SMTABSMODULES_H
#define IC3SMT_ABSTRACTION_IC3SMTABSMODULES_H

#include <cstdint>
#include <memory>

#include "ic3smt/abstraction/IC3SmtAbsInitializer.h"
#include "ic3smt/ic3/IC3Smt.h"
#include "ic3smt/model/ModelManager.h"
#include "smtsolver/foundation/QNumber.h"

namespace brox::ic3 {

class IC3SmtAbsModelExtractor : public IC3ModelExtractor {
 public:
  bool operator()(int frame, Cube& state_cube, Cube& inputs) override;
  void extract_preds(int frame, Cube& state_cube, Cube& inputs);

  IC3SmtAbsInitializer* initializer = nullptr;
};

class IC3SmtAbsModelGeneralizer : public IC3SatModelGeneralizer {
 public:
  void operator()(int frame, const Cube& state_cube, const Cube& inputs, const Cube* successor,
                  Cube& out) override;
};

class IC3SmtAbsCexHandler : public IC3SmtCexHandler {
 public:
  using IC3SmtCexHandler::IC3SmtCexHandler;
  // True when the counterexample is real; after a refinement the queue is
  // emptied and IC3 goes on.
  bool operator()(ProofObligationQueue& queue) override;
  bool refined_last() const override { return refined; }
  // The refiner's concrete trace: -2 when there is none.
  int operator()(CubeList& out) override;
  virtual bool refine_abstraction(ProofObligation* o);

  uint32_t num_refinements = 0;
  double refinement_time = 0;
  IC3SmtAbsInitializer* initializer = nullptr;
  CubeList abstract_trace;

 private:
  bool refined = false;
};

// Liveness over predicates, in one of two ways. Abstract liveness to
// safety ("live.mode" 1): the initializer's encoding, whose abstract lassos
// the liveness refiner turns into predicates, ranking relations or a
// larger bound. k-liveness ("live.mode" 2) on the counter the model sets
// up: the bound k_var <= K of each step is a predicate, so that cubes can
// tell the counts apart (without "live.klive_use_counter", an absorbing
// flag per step, itself a predicate). With a time variable the counter
// counts the k-zeno samples (the property violated and more time passed
// than the bound since the last sample), and the bound, when it grows, is
// switched by a state variable whose constraints join the refiner's
// transition formula too.
class IC3SmtAbsLiveHandler : public IC3SatLiveHandler {
 public:
  void init(IC3State* s) override;
  void operator()() override;
  // 0 refined, 1 real counterexample, 2 cannot decide.
  int operator()(ProofObligation* o) override;
  // Liveness to safety: the liveness refiner's lasso; -2 without one.
  int operator()(CubeList& out) override;
  // Only while a grown bound is switched on.
  void add_new_bad(const Term_* bad) override;
  void handle_klive();
  void handle_kzeno();
  int32_t reached_k() const { return last_k; }

  uint32_t num_live_refinements = 0;
  double live_refinement_time = 0;
  IC3SmtAbsInitializer* initializer = nullptr;

 private:
  bool kzeno() const;
  void step();
  // One liveness-to-safety refinement of the abstract lasso.
  int refine_l2s(ProofObligation* o);
  // The absorbing flag of the next K, framed as a predicate.
  const Term_* increment_flag();
  // The bad condition of the next K, whose bound is a new predicate.
  const Term_* increment_counter();
  void raise_bound();
  // Permanent constraints of the IC3 solver and of the refiner.
  void add_to_trans(const TermList& terms);

  ModelManager::KLiveData klive;
  bool first_bound = true;
  QNumber multiplier;
  int32_t bound_steps = 0;
  const Term_* bound_switch = nullptr;
};

// The solver's own backend, whatever backend the frames run on.
class IC3SmtAbsDebugger : public IC3SatDebugger {
 public:
  IC3SolverFactory* get_factory() override { return IC3SolverFactory::get("quendle"); }
  // The abstract transition relation with every predicate equivalence.
  const Term_* get_trans() const override;

  IC3SmtAbsInitializer* initializer = nullptr;
};

}  // namespace brox::ic3

#endif
