// IC3 with implicit predicate abstraction: the IC3 core over the IC3-ABS
// modules, running on the caller's model. IC3 works on cubes over
// predicates while the transition relation stays concrete; spurious
// abstract counterexamples bring new predicates from interpolants. Errors
// of the core and the modules pass through prove unchanged.
#ifndef IC3SMT_ABSTRACTION_IC3SMTABS_H
#define IC3SMT_ABSTRACTION_IC3SMTABS_H

#include "ic3smt/abstraction/IC3SmtAbsModules.h"

namespace brox::ic3 {

// Appends " {predicates|refinements}" to the core's progress line once the
// prover has wired it.
class IC3SmtAbsProgressPrinter : public IC3ProgressPrinter {
 public:
  void operator()(Logger& logger) override;

  IC3SmtAbsCexHandler* cex_handler = nullptr;
  IC3SmtAbsInitializer* initializer = nullptr;
};

// The core's statistics and IC3-ABS's, with `extra` right after the
// refinement ones; and the learnt clauses with every predicate of the run.
// Shared by the IC3-ABS provers.
StatList ic3abs_stats(IC3Core& core, const ModelManager* model, const OptionsManager* options,
                      const IC3SmtAbsInitializer& initializer,
                      const IC3SmtAbsCexHandler& cex_handler,
                      const IC3SmtAbsLiveHandler& live_handler, const StatList& extra);
void ic3abs_learnt_predicates(IC3SmtAbsInitializer& initializer, IC3SmtAbsLearntInfo& info);

class IC3SmtAbs : public IC3CoreProver {
 public:
  // All three borrowed; they outlive the prover.
  IC3SmtAbs(Logger* logger, ModelManager* model, OptionsManager* options);
  ~IC3SmtAbs() override;

  int get_counterexample_trace(CubeList& out) override;
  StatList get_stats() override;
  // Takes the clauses and the predicates of an IC3SmtAbsLearntInfo over.
  void set_learnt_info(LearntInfo* info) override;
  // An IC3SmtAbsLearntInfo: the core's clauses and every predicate of the
  // run, in the order added.
  LearntInfo* get_learnt_info() override;

 private:
  OptionsManager* options;
  IC3SolverFactory* factory;
  IC3SmtAbsInitializer initializer;
  IC3SmtAbsModelExtractor extractor;
  IC3SmtAbsModelGeneralizer model_generalizer;
  IC3SatCubeGeneralizer cube_generalizer;
  IC3SmtAbsCexHandler cex_handler;
  IC3SmtCubeBlocker cube_blocker;
  IC3SmtAbsLiveHandler live_handler;
  IC3SmtAbsProgressPrinter progress_printer;
  IC3SmtAbsDebugger debugger;
};

}  // namespace brox::ic3

#endif
