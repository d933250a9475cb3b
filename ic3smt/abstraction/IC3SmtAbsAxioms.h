// IC3 with implicit predicate abstraction and incremental linearization:
// IC3-ABS runs on a model of its own, the linearized copy of the caller's
// model, in which non-linear products and transcendental functions are
// uninterpreted. An abstract counterexample that survives predicate
// refinement is checked against the concrete semantics; when spurious, the
// linearization lemmas that exclude it join the IC3 solver, with new
// predicates taken from them. On a linear model linearization never
// refines, and the prover is IC3-ABS over the copy. Final invariants are
// mapped back to the caller's terms. Errors of the refiners, the model and
// the core pass through prove.
#ifndef IC3SMT_ABSTRACTION_IC3SMTABSAXIOMS_H
#define IC3SMT_ABSTRACTION_IC3SMTABSAXIOMS_H

#include "ic3smt/abstraction/IC3SmtAbs.h"
#include "ic3smt/linearization/LinearizationAbstractor.h"
#include "ic3smt/linearization/LinearizationRefiner.h"
#include "ic3smt/model/ModelManager.h"

namespace brox::ic3 {

class IC3SmtAbsAxiomsInitializer : public IC3SmtAbsInitializer {
 public:
  // All borrowed; `abstract_model` is the model of the run's state.
  IC3SmtAbsAxiomsInitializer(IC3SolverFactory* factory, Logger* logger, ModelManager* concrete,
                             ModelManager* abstract_model, OptionsManager* options);
  ~IC3SmtAbsAxiomsInitializer() override;

  void init(IC3State* s) override;

  ModelManager* concrete_model;
  ModelManager* abstract_model;
  LinearizationAbstractor lin_abstractor;
  LinearizationRefiner lin_refiner;
};

class IC3SmtAbsAxiomsCexHandler : public IC3SmtAbsCexHandler {
 public:
  using IC3SmtAbsCexHandler::IC3SmtAbsCexHandler;
  using IC3SmtAbsCexHandler::operator();
  int operator()(CubeList& out) override;
  bool refine_abstraction(ProofObligation* o) override;

  uint32_t num_lin_refinements = 0;
  double lin_refinement_time = 0;
  IC3SmtAbsAxiomsInitializer* axioms_initializer = nullptr;
};

// k-liveness whose lassos, on a non-linear model, are searched by bounded
// model checking of the concrete model ("live.klive_use_bmc").
class IC3SmtAbsAxiomsLiveHandler : public IC3SmtAbsLiveHandler {
 public:
  void init(IC3State* s) override;

  IC3SmtAbsAxiomsInitializer* axioms_initializer = nullptr;
};

class IC3SmtAbsAxioms : public IC3CoreProver {
 public:
  // All three borrowed; they outlive the prover. A liveness property of a
  // non-linear model is checked by k-liveness whatever "live.mode" says;
  // the option keeps its value outside the calls.
  IC3SmtAbsAxioms(Logger* logger, ModelManager* model, OptionsManager* options);
  ~IC3SmtAbsAxioms() override;

  lbool prove(int prop_idx) override;
  int get_counterexample_trace(CubeList& out) override;
  // The invariant over the caller's terms.
  bool get_final_invariant(CubeList& out) override;
  StatList get_stats() override;
  void set_learnt_info(LearntInfo* info) override;
  LearntInfo* get_learnt_info() override;

 private:
  bool nonlinear() const;
  int32_t live_mode() const;

  ModelManager abstract_model;
  OptionsManager* options;
  IC3SolverFactory* factory;
  IC3SmtAbsAxiomsInitializer initializer;
  IC3SmtAbsModelExtractor extractor;
  IC3SmtAbsModelGeneralizer model_generalizer;
  IC3SatCubeGeneralizer cube_generalizer;
  IC3SmtAbsAxiomsCexHandler cex_handler;
  IC3SmtCubeBlocker cube_blocker;
  IC3SmtAbsAxiomsLiveHandler live_handler;
  IC3SmtAbsProgressPrinter progress_printer;
  IC3SmtAbsDebugger debugger;
};

}  // namespace brox::ic3

#endif
