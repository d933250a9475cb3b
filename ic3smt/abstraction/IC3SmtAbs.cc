/*
 * Assembles the IC3 core from the abstraction modules and runs it directly on the caller's model.
 * The constructor gives the core pointers to modules held as members and links several of them to
 * the one initializer, whose predicates they share; a run then goes through the base prover.
 * Statistics and learnt predicates are gathered from the same modules, by helpers that take them
 * as arguments so that another prover can reuse them.
 */
#include "ic3smt/abstraction/IC3SmtAbs.h"

#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/foundation/Logger.h"

namespace brox::ic3 {

void IC3SmtAbsProgressPrinter::operator()(Logger& logger) {
  if (cex_handler == nullptr || initializer == nullptr) return;
  logger << " {" << initializer->num_predicates << "|" << cex_handler->num_refinements << "}"
         << flushlog;
}

namespace {

// Without linearization the abstraction's queries reach the solver with the
// non-linear and transcendental terms themselves, which it cannot decide:
// an unknown answer would read as unsatisfiable (a proof) and a declared
// transcendental function as an uninterpreted one (a spurious trace).
ModelManager* decidable(ModelManager* model) {
  if ((model->get_features() & (FEAT_NA | FEAT_TRAN)) != 0) {
    throw Exception("model features incompatible with concrete ic3");
  }
  return model;
}

}  // namespace

// The check sits in the base initialiser, so a non-linear model throws before a module or the core
// is built.
IC3SmtAbs::IC3SmtAbs(Logger* logger, ModelManager* model, OptionsManager* options)
    : IC3CoreProver(decidable(model), "IC3 with implicit abstraction", true),
      options(options),
      factory(IC3SolverFactory::get(options)),
      initializer(factory),
      cex_handler(IC3SolverFactory::get(options)),
      cube_blocker(options->ic3smt.cube_semsub) {
  core = std::make_unique<IC3Core>(
      logger, model, options, &initializer, &extractor, &model_generalizer, &cube_generalizer,
      &cex_handler, &cube_blocker, &live_handler, nullptr, &progress_printer, &debugger);
  extractor.initializer = &initializer;
  cex_handler.initializer = &initializer;
  live_handler.initializer = &initializer;
  progress_printer.initializer = &initializer;
  debugger.initializer = &initializer;
  progress_printer.cex_handler = &cex_handler;
}

IC3SmtAbs::~IC3SmtAbs() {
  // The core belongs to the base class and would outlive the members it points to; dropping it
  // here keeps its pointers valid to the end.
  core.reset();
}

int IC3SmtAbs::get_counterexample_trace(CubeList& out) {
  out.clear();
  return core->get_counterexample_trace(out);
}

StatList ic3abs_stats(IC3Core& core, const ModelManager* model, const OptionsManager* options,
                      const IC3SmtAbsInitializer& initializer,
                      const IC3SmtAbsCexHandler& cex_handler,
                      const IC3SmtAbsLiveHandler& live_handler, const StatList& extra) {
  StatList s = core.get_stats();
  add_stat(s, "num_predicates", initializer.num_predicates);
  add_stat(s, "num_refinements", cex_handler.num_refinements);
  add_stat(s, "refinement_time", cex_handler.refinement_time);
  s.insert(s.end(), extra.begin(), extra.end());
  // Decided by the encoder's presence, so these two appear for liveness to safety but not for
  // k-liveness, which creates no encoder.
  if (initializer.get_live_encoder() != nullptr) {
    add_stat(s, "num_liveness_predicates", initializer.live_preds.size());
    add_stat(s, "num_liveness_rankrels", initializer.rank_rels.size());
  }
  const IC3State& st = core.get_state();
  // The index is tested first, so that a negative one never reaches the property list.
  if (st.prop_idx >= 0 && model->properties()[st.prop_idx].property_kind == Property::LIVENESS) {
    add_stat(s, "num_liveness_refinements", live_handler.num_live_refinements);
    add_stat(s, "liveness_refinement_time", live_handler.live_refinement_time);
    if (options->live.mode == 2) {
      s.emplace_back("liveness_klive_reached_k", std::to_string(live_handler.reached_k()));
    }
  }
  return s;
}

void ic3abs_learnt_predicates(IC3SmtAbsInitializer& initializer, IC3SmtAbsLearntInfo& info) {
  // Without a refiner the predicates in info stay as they were.
  if (SmtAbsRefiner* r = initializer.get_refiner()) info.predicates = r->get_all_predicates();
}

StatList IC3SmtAbs::get_stats() {
  return ic3abs_stats(*core, model, options, initializer, cex_handler, live_handler, {});
}

Prover::LearntInfo* IC3SmtAbs::get_learnt_info() {
  auto info = std::make_unique<IC3SmtAbsLearntInfo>();
  get_learnt_clauses(info->clauses);
  ic3abs_learnt_predicates(initializer, *info);
  return info.release();
}

void IC3SmtAbs::set_learnt_info(LearntInfo* info) {
  IC3CoreProver::set_learnt_info(info);
  // Learnt info of another type is still passed to the base. The initializer hands its initial
  // predicates to the refiner in init and then clears them, so they serve one run.
  if (auto* abs = dynamic_cast<IC3SmtAbsLearntInfo*>(info)) {
    initializer.set_initial_predicates(abs->predicates);
  }
}

}  // namespace brox::ic3
