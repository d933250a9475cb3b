// Parameter synthesis with IC3 over predicates: the parametric search of
// the SMT prover, with IC3 working on cubes over predicates while the
// transition relation stays concrete. An abstract counterexample is first
// refined; one that survives shows a bad parameter region, read off its
// first cube, which is blocked as in the SMT prover. Parameters must be
// Boolean: they are predicates of the abstraction. Errors of the core, the
// refiners and the model pass through prove.
#ifndef IC3SMT_PARAM_IC3SMTABSPARAM_H
#define IC3SMT_PARAM_IC3SMTABSPARAM_H

#include <memory>

#include "ic3smt/abstraction/IC3SmtAbsModules.h"
#include "ic3smt/param/IC3SmtParam.h"

namespace brox::ic3 {

class IC3SmtAbsParamCexHandler : public IC3SmtAbsCexHandler {
 public:
  using IC3SmtAbsCexHandler::IC3SmtAbsCexHandler;
  using IC3SmtAbsCexHandler::operator();
  // Throws brox::Exception on a parameter that is not Boolean.
  void init(IC3State* s) override;
  // False while the abstraction is refined; then the parametric answer.
  bool operator()(ProofObligationQueue& queue) override;

  ParamCexHandler param;
};

// Leaves the model as it is (the regions are read over its own variables)
// and puts the blocked regions back into every new solver.
class IC3SmtAbsParamInitializer : public IC3SmtAbsInitializer {
 public:
  using IC3SmtAbsInitializer::IC3SmtAbsInitializer;
  void init(IC3State* s) override;
  void operator()() override;

  IC3SmtAbsParamCexHandler* cex_handler = nullptr;
};

class IC3SmtAbsParam : public ParamProver {
 public:
  // As IC3SmtParam's. Sets "ic3abs.max_init_preds" to 0 and
  // "ic3abs.make_simple_property" and "ic3abs.add_initial_reset" to false
  // in the options, for good, at the first prove.
  IC3SmtAbsParam(Logger* logger, ModelManager* model, OptionsManager* options, lbool layered,
                 int atmost);
  ~IC3SmtAbsParam() override;

  lbool prove(int prop_idx) override;
  StatList get_stats() override;

  // Owned by the caller: the clauses, the regions and every predicate.
  IC3SmtParamLearntInfo* get_param_learnt_info();
  // Takes the record's clauses and predicates over; copies its regions.
  void set_param_learnt_info(IC3SmtParamLearntInfo* info);
  void update_stats(const IC3SmtAbsParam& other);

 private:
  IC3SolverFactory* factory;
  IC3SmtAbsParamInitializer initializer;
  IC3SmtAbsModelExtractor extractor;
  IC3SmtAbsModelGeneralizer model_generalizer;
  IC3SatCubeGeneralizer cube_generalizer;
  IC3SmtAbsParamCexHandler cex_handler;
  IC3SmtCubeBlocker cube_blocker;
  IC3SmtAbsLiveHandler live_handler;
  IC3SmtParamProgressPrinter<IC3SmtAbsParamCexHandler> progress_printer;
};

}  // namespace brox::ic3

#endif
