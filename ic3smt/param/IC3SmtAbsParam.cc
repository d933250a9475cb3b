/*
 * Puts the parameter search on top of predicate abstraction by running each abstract step first
 * and its parametric counterpart after it. A counterexample reaches param only when the base
 * handler returns true, and the blocked regions are loaded again each time the initializer runs.
 * The constructor links the modules to each other and to the core, which works through pointers to
 * them.
 */
#include "ic3smt/param/IC3SmtAbsParam.h"

#include "ic3smt/abstraction/IC3SmtAbs.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"

namespace brox::ic3 {

void IC3SmtAbsParamCexHandler::init(IC3State* s) {
  IC3SmtAbsCexHandler::init(s);
  // Must be set before param.init, which tests it to reject parameters that are not Boolean.
  param.bool_params_only = true;
  param.init(s);
  // A region is read off the parameter literals of a cube: the parameters
  // must be predicates.
  if (s->options->ic3abs.abstract_bool_vars) {
    initializer->get_refiner()->add_initial_predicates(s->model->parameters());
  }
}

bool IC3SmtAbsParamCexHandler::operator()(ProofObligationQueue& queue) {
  // False means that the abstraction was refined, so this path says nothing about the parameters
  // yet and no region is blocked for it.
  if (!IC3SmtAbsCexHandler::operator()(queue)) return false;
  return param(queue);
}

// The regions are over the model's own variables: the model is not
// prepared.
void IC3SmtAbsParamInitializer::init(IC3State* s) {
  OptionsManager* om = s->options;
  // Written before the base init so that it sees these values. The options are shared by pointer,
  // so the change outlasts this prover.
  om->ic3abs.max_init_preds = 0;
  om->ic3abs.add_initial_reset = false;
  om->ic3abs.make_simple_property = false;
  IC3SmtAbsInitializer::init(s);
}

void IC3SmtAbsParamInitializer::operator()() {
  IC3SmtAbsInitializer::operator()();
  load_param_solver(*state, cex_handler->param);
}

IC3SmtAbsParam::IC3SmtAbsParam(Logger* logger, ModelManager* model, OptionsManager* options,
                               lbool layered_arg, int atmost_arg)
    : ParamProver(logger, model, options, layered_arg, atmost_arg),
      factory(IC3SolverFactory::get(options)),
      initializer(factory),
      cex_handler(IC3SolverFactory::get(options)),
      cube_blocker(options->ic3smt.cube_semsub) {
  core = std::make_unique<IC3Core>(
      logger, model, options, &initializer, &extractor, &model_generalizer, &cube_generalizer,
      &cex_handler, &cube_blocker, &live_handler, nullptr, &progress_printer, nullptr);
  // The base class reaches the handler through this pointer into a member, for regions, statistics
  // and the callback.
  param = &cex_handler.param;
  extractor.initializer = &initializer;
  cex_handler.initializer = &initializer;
  live_handler.initializer = &initializer;
  initializer.cex_handler = &cex_handler;
  progress_printer.cex_handler = &cex_handler;
  progress_printer.bound = atmost;
}

IC3SmtAbsParam::~IC3SmtAbsParam() {
  // The base class owns the core and would destroy it after the members of this class. The core
  // was given pointers to those members, so it has to go first.
  core.reset();
}

lbool IC3SmtAbsParam::prove(int prop_idx) {
  return prove_param(this, prop_idx);
}

StatList IC3SmtAbsParam::get_stats() {
  StatList out = core->get_stats();
  add_stat(out, "num_predicates", initializer.num_predicates);
  add_stat(out, "num_refinements", cex_handler.num_refinements);
  add_stat(out, "refinement_time", cex_handler.refinement_time);
  add_param_stats(out, cex_handler.param);
  return out;
}

IC3SmtParamLearntInfo* IC3SmtAbsParam::get_param_learnt_info() {
  IC3SmtParamLearntInfo* info = learnt_info();
  ic3abs_learnt_predicates(initializer, *info);
  return info;
}

void IC3SmtAbsParam::set_param_learnt_info(IC3SmtParamLearntInfo* info) {
  take_learnt_info(info);
  initializer.set_initial_predicates(info->predicates);
}

void IC3SmtAbsParam::update_stats(const IC3SmtAbsParam& other) {
  add_counts(other);
  initializer.num_predicates += other.initializer.num_predicates;
  cex_handler.num_refinements += other.cex_handler.num_refinements;
  cex_handler.refinement_time += other.cex_handler.refinement_time;
}

}  // namespace brox::ic3
