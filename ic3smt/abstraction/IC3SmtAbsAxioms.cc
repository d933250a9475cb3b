/*
 * Runs predicate-abstracted IC3 on a linearized copy of the caller's model and tightens the copy
 * when it is too coarse. On init the initializer prepares the caller's model, abstracts it, builds
 * the copy and refines it once, before the base sets up on the copy. During the run an abstract
 * trace goes first to predicate refinement and, if that fails, to the linearization refiner, whose
 * lemmas enter the solver and supply new predicates. Both models share one term manager, so terms
 * pass between them.
 */
#include "ic3smt/abstraction/IC3SmtAbsAxioms.h"

#include "ic3smt/abstraction/SmtAbsRefiner.h"
#include "ic3smt/abstraction/SmtAbstractor.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/options/OptionOverride.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/provers/BmcProver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::ic3 {

namespace {

bool is_nonlinear(const ModelManager* mm) {
  return (mm->get_features() & (FEAT_NA | FEAT_TRAN)) != 0;
}

}  // namespace

IC3SmtAbsAxiomsInitializer::IC3SmtAbsAxiomsInitializer(IC3SolverFactory* factory, Logger* logger,
                                                       ModelManager* concrete,
                                                       ModelManager* abstract_model,
                                                       OptionsManager* options)
    : IC3SmtAbsInitializer(factory),
      concrete_model(concrete),
      abstract_model(abstract_model),
      lin_abstractor(logger, concrete, options),
      lin_refiner(logger, &lin_abstractor, abstract_model, options) {}

IC3SmtAbsAxiomsInitializer::~IC3SmtAbsAxiomsInitializer() = default;

void IC3SmtAbsAxiomsInitializer::init(IC3State* s) {
  OptionsManager* om = s->options;
  TermManager* tm = concrete_model->get_term_manager();
  const size_t idx = static_cast<size_t>(s->prop_idx);
  // The copy is built from the prepared concrete model, so that the
  // abstraction, the refinement and the traces all see one system.
  prepare_model(concrete_model, *om, idx, nullptr);
  // Read after prepare_model, which may have turned the property into a single Boolean variable.
  const Term_* p = concrete_model->properties()[idx].formula;
  lin_abstractor.init(p);
  lin_abstractor.print_ts_stats();
  abstract_model->init(*lin_abstractor.get_abstract_ts());
  // This rereads the options, so it has to come before the overrides below, which it could
  // otherwise undo.
  om->update_options(abstract_model->get_features());
  // The abstract model is built from a prepared copy: the base must not
  // prepare it again.
  OptionOverride<int32_t> preds(om->ic3abs.max_init_preds, 0);
  // With a bound of 0 and both switches false, the base's prepare_model returns at its first test.
  // The overrides end with this method.
  OptionOverride<bool> simple(om->ic3abs.make_simple_property, false);
  OptionOverride<bool> reset(om->ic3abs.add_initial_reset, false);
  // Reading the options again brought back the caller's liveness mode; the
  // prover puts it back after the run.
  if (is_nonlinear(concrete_model)) om->live.mode = 2;
  lin_refiner.init();
  lin_refiner.refine_initial(lin_abstractor.abstract(tm->make_not(p)));
  // Last, so that the base builds its abstractor and refiner from the copy as the initial
  // refinement left it.
  IC3SmtAbsInitializer::init(s);
}

bool IC3SmtAbsAxiomsCexHandler::refine_abstraction(ProofObligation* o) {
  // New predicates are tried first; lemmas are sought just for a trace that predicates do not
  // exclude. The counter goes up on each such attempt, also on one that ends with false.
  if (IC3SmtAbsCexHandler::refine_abstraction(o)) return true;
  TimeAccumulator timer(lin_refinement_time);
  ++num_lin_refinements;
  LinearizationRefiner& refiner = axioms_initializer->lin_refiner;
  if (!refiner.refine(abstract_trace)) return false;
  IC3SatSolver* s = state->solver;
  TermManager* tm = state->model->get_term_manager();
  Logger& log = *state->logger;
  const size_t n = o->length();
  // The lemmas must outlast the temporary clauses, so that scope is closed first and opened again
  // before returning. The failing return above comes earlier and leaves the scope as it was.
  if (n > 1) s->end_temp_clauses();
  for (const Term_* l : refiner.get_init_lemmas()) {
    s->add_formula(l, state->init_label);
    log("IC3") << loglevel(4) << "adding init lemma: " << outterm(tm, l) << endlog;
  }
  SmtAbstractor* abstractor = initializer->get_abstractor();
  for (const Term_* l : refiner.get_trans_lemmas()) {
    // The solver holds the transition relation in abstracted form, so a transition lemma is
    // abstracted the same way; an initial lemma goes in as it is, like the initial condition.
    s->add_formula(abstractor->abstract(l), state->trans_label);
    log("IC3") << loglevel(4) << "adding trans lemma: " << outterm(tm, l) << endlog;
  }
  hsh::HashSet<const Term_*> seen;
  TermList atoms;
  // New predicates come from the initial lemmas alone, and an atom is kept only when the model
  // accepts it as a state predicate. The seen set spans the loop, so that an atom shared by two
  // lemmas is taken once.
  for (const Term_* l : refiner.get_init_lemmas()) collect_atoms(tm, l, seen, atoms);
  TermList preds;
  for (const Term_* a : atoms) {
    if (state->model->is_state_predicate(a, false)) preds.push_back(a);
  }
  log("IC3") << loglevel(3) << "...... [+" << refiner.get_init_lemmas().size() << "|+"
             << refiner.get_trans_lemmas().size() << "] {+" << preds.size() << "}" << endlog;
  SmtAbsRefiner* r = initializer->get_refiner();
  initializer->add_abstraction_predicates(s, state->trans_label, preds);
  r->add_predicates(preds);
  // This replaces the refiner's formulas, where encode_l2s conjoins its own. The two do not meet:
  // that encoding needs mode 1, and a non-linear model is held at mode 2.
  r->set_init(state->model->init());
  r->set_trans(state->model->trans());
  if (n > 1) s->begin_temp_clauses();
  return true;
}

int IC3SmtAbsAxiomsCexHandler::operator()(CubeList& out) {
  if (is_nonlinear(axioms_initializer->concrete_model)) {
    return axioms_initializer->lin_refiner.get_counterexample_trace(out);
  }
  return IC3SmtAbsCexHandler::operator()(out);
}

void IC3SmtAbsAxiomsLiveHandler::init(IC3State* s) {
  IC3SmtAbsLiveHandler::init(s);
  ModelManager* concrete = axioms_initializer->concrete_model;
  if (!is_nonlinear(concrete) || !s->options->live.klive_use_bmc ||
      !axioms_initializer->is_liveness()) {
    return;
  }
  // Lassos are searched on the concrete model: one of the abstract model
  // may use products that no real state has.
  bmc.reset();
  // The override has to cover both the construction and the initialize call, and ends when this
  // method returns.
  const OptionOverride<bool> lasso(s->options->bmc.use_kliveness, false);
  bmc = std::make_unique<BmcProver>(s->logger, concrete, s->options);
  bmc->initialize(s->prop_idx);
}

IC3SmtAbsAxioms::IC3SmtAbsAxioms(Logger* logger, ModelManager* model, OptionsManager* options)
    : IC3CoreProver(model, "IC3 with implicit abstraction and incremental linearization", true),
      abstract_model(model->get_term_manager()),
      options(options),
      factory(IC3SolverFactory::get(options)),
      initializer(factory, logger, model, &abstract_model, options),
      cex_handler(IC3SolverFactory::get(options)),
      cube_blocker(options->ic3smt.cube_semsub) {
  core =
      std::make_unique<IC3Core>(logger, &abstract_model, options, &initializer, &extractor,
                                &model_generalizer, &cube_generalizer, &cex_handler, &cube_blocker,
                                &live_handler, nullptr, &progress_printer, &debugger);
  extractor.initializer = &initializer;
  cex_handler.initializer = &initializer;
  cex_handler.axioms_initializer = &initializer;
  live_handler.initializer = &initializer;
  live_handler.axioms_initializer = &initializer;
  progress_printer.initializer = &initializer;
  debugger.initializer = &initializer;
  progress_printer.cex_handler = &cex_handler;
}

IC3SmtAbsAxioms::~IC3SmtAbsAxioms() {
  core.reset();
}

bool IC3SmtAbsAxioms::nonlinear() const {
  return is_nonlinear(model);
}

int32_t IC3SmtAbsAxioms::live_mode() const {
  return nonlinear() ? 2 : options->live.mode;
}

// Liveness on a non-linear model is k-liveness: the abstract lassos of
// liveness to safety cannot be checked against the products. The option
// holds that mode only while the prover works.
lbool IC3SmtAbsAxioms::prove(int prop_idx) {
  const OptionOverride<int32_t> mode(options->live.mode, live_mode());
  return IC3CoreProver::prove(prop_idx);
}

int IC3SmtAbsAxioms::get_counterexample_trace(CubeList& out) {
  const OptionOverride<int32_t> mode(options->live.mode, live_mode());
  out.clear();
  return core->get_counterexample_trace(out);
}

bool IC3SmtAbsAxioms::get_final_invariant(CubeList& out) {
  if (!core->get_final_invariant(out)) return false;
  TermManager* tm = model->get_term_manager();
  LinearizationAbstractor& a = initializer.lin_abstractor;
  for (Cube& clause : out) {
    for (TheoryLit& l : clause) {
      // For a literal not a, the term not a is mapped as a whole and literal_of takes the sign out
      // again. Literals are replaced in place, so each clause keeps its length.
      const Term_* t = l.negative() ? tm->make_not(l.atom()) : l.atom();
      l = literal_of(tm, a.conc_formula(t));
    }
  }
  return true;
}

StatList IC3SmtAbsAxioms::get_stats() {
  // The statistics test the mode too: for a liveness property of a non-linear model with the
  // caller's mode at 1, the override makes it 2 and the reached k is reported.
  const OptionOverride<int32_t> mode(options->live.mode, live_mode());
  StatList lin;
  add_stat(lin, "num_lin_refinements", cex_handler.num_lin_refinements);
  add_stat(lin, "lin_refinement_time", cex_handler.lin_refinement_time);
  return ic3abs_stats(*core, model, options, initializer, cex_handler, live_handler, lin);
}

Prover::LearntInfo* IC3SmtAbsAxioms::get_learnt_info() {
  auto info = std::make_unique<IC3SmtAbsLearntInfo>();
  get_learnt_clauses(info->clauses);
  ic3abs_learnt_predicates(initializer, *info);
  return info.release();
}

void IC3SmtAbsAxioms::set_learnt_info(LearntInfo* info) {
  IC3CoreProver::set_learnt_info(info);
  if (auto* abs = dynamic_cast<IC3SmtAbsLearntInfo*>(info)) {
    initializer.set_initial_predicates(abs->predicates);
  }
}

}  // namespace brox::ic3
