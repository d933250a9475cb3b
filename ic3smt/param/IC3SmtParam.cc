/*
 * Searches for the parameter values under which a property holds, by blocking the bad ones that
 * counterexamples reveal. ParamCexHandler turns a counterexample into a constraint on the
 * parameters, adds it to the current solver and records it in blocked_regions, from which later
 * solvers are loaded. ParamProver holds what the concrete and the abstract prover share, including
 * the optional bound on false parameters. LayeredParamSolver runs a fresh prover for each bound
 * and carries clauses and regions from one to the next. Throughout, a region is stored as the
 * constraint that remaining parameters must satisfy, and just the callback receives its negation.
 */
#include "ic3smt/param/IC3SmtParam.h"

#include <utility>

#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/param/CardManager.h"
#include "ic3smt/param/IC3SmtAbsParam.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::ic3 {

void SmtParamGeneralizer::block_param_region(const Term_* c) {
  add_constraints(mm->get_term_manager()->true_term, c);
}

void IC3SmtParamCubeGeneralizer::init(IC3State* s) {
  IC3SmtCubeGeneralizer::init(s);
  // Made with interpolation off as well: the bound widening asks it, and
  // must see the regions blocked so far.
  auto g = std::make_unique<SmtParamGeneralizer>(s->model, s->options);
  // A plain alias: generalizer owns the object, so replacing it later would leave
  // param_generalizer dangling.
  param_generalizer = g.get();
  generalizer = std::move(g);
}

void IC3SmtParamCubeGeneralizer::block_param_region(const Term_* c) {
  if (param_generalizer != nullptr) param_generalizer->block_param_region(c);
}

void ParamCexHandler::init(IC3State* s) {
  IC3Module::init(s);
  ModelManager* mm = s->model;
  if (bool_params_only) {
    for (const Term_* p : mm->parameters()) {
      if (p->get_type() != mm->get_term_manager()->bool_type) {
        throw Exception("Only Boolean parameters allowed with implicit abstraction");
      }
    }
  }
  extractor = std::make_unique<ParamRegionExtractor>(mm, s->options);
  // The formula is read at this moment, so a property weakened by prove_within_atmost is taken in
  // its weakened form if init runs inside that call.
  extractor->initialize(mm->properties()[static_cast<size_t>(s->prop_idx)].formula,
                        mm->parameters());
}

bool ParamCexHandler::operator()(ProofObligationQueue& queue) {
  ProofObligation* o = queue.top();
  // True ends the search: either the region covers all parameters or no initial state is left once
  // it is blocked. False, further down, lets the search go on with the parameters that remain.
  if (!block_bad_parameter_region(o)) return true;
  const IC3SmtParamOptions& opts = state->options->ic3param;
  // With Boolean parameters a trace's region is its first cube's, which is
  // blocked already: the callback would hear of it twice.
  if (opts.param_blk_ptrace && !extractor->is_bool_params() &&
      num_bad_param_regions + 1 > state->frames.size()) {
    block_bad_parameter_trace(o);
  }
  if (opts.param_blk_preg_qflush) {
    queue.clear();
  } else {
    // Drops just the obligation handled here; the others stay queued.
    queue.pop();
  }
  return false;
}

void ParamCexHandler::get_trace(const ProofObligation* o, CubeList& out) {
  // Cubes are copied in the order of the next links, starting with the obligation itself.
  for (; o != nullptr; o = o->next) out.push_back(*o->cube);
}

bool ParamCexHandler::block(const Term_* c) {
  TermManager* tm = state->model->get_term_manager();
  // The callback gets the bad region, hence the negation. It is asked before anything is added or
  // recorded, so a refusal leaves the solver and blocked_regions as they were.
  if (region_callback != nullptr && !(*region_callback)(tm->make_not(c))) throw interrupted();
  do_add_region(c);
  blocked_regions.push_back(c);
  // With the labels of bad, the transition relation and the frames assumed false and the one of
  // init true, the check asks whether an initial state remains under the regions blocked so far.
  std::vector<TheoryLit> a{~state->bad_label, ~state->trans_label};
  for (TheoryLit l : state->frame_labels) a.push_back(~l);
  a.push_back(state->init_label);
  return state->solve(a, true);
}

bool ParamCexHandler::block_bad_parameter_region(ProofObligation* o) {
  TimeAccumulator timer(block_param_region_time);
  ++num_bad_param_regions;
  CubeList trace;
  get_trace(o, trace);
  const Term_* c = extractor->extract_region(trace, true);
  TermManager* tm = state->model->get_term_manager();
  // False as the constraint means that no parameter value is left. This returns before block, so
  // the callback does not hear of it and nothing is recorded.
  if (c == tm->false_term) return false;
  (*state->logger)("IC3") << loglevel(3) << "blocked bad region: " << outterm(tm, c) << endlog;
  return block(c);
}

bool ParamCexHandler::block_bad_parameter_trace(ProofObligation* o) {
  TimeAccumulator timer(block_param_trace_time);
  ++num_bad_param_traces;
  CubeList trace;
  get_trace(o, trace);
  const Term_* c = extractor->extract_region(trace, false);
  // Null means that the trace yields no region: nothing is blocked, and the search may go on.
  if (c == nullptr) return true;
  return block(c);
}

void ParamCexHandler::do_add_region(const Term_* c) {
  // A true constraint excludes nothing.
  if (c == state->model->get_term_manager()->true_term) return;
  IC3SatSolver* solver = state->solver;
  // The region must hold in later queries whatever labels they assume, so it goes in as permanent
  // clauses and without a label of its own.
  solver->begin_perm_clauses();
  solver->add_formula(c, TheoryLit());
  solver->end_perm_clauses();
  // Both pointers are optional. IC3SmtParam sets them so that its initializer sees the atoms of
  // the region and its cube generalizer respects it; IC3SmtAbsParam leaves them alone.
  if (atom_sink != nullptr) atom_sink->add_formula_atoms({c});
  if (cube_generalizer != nullptr) cube_generalizer->block_param_region(c);
}

void ParamCexHandler::add_pending_blocked_regions() {
  // Goes through do_add_region and not block: the callback has been told already, and block would
  // append to the list being walked.
  for (const Term_* c : blocked_regions) do_add_region(c);
}

const Term_* ParamCexHandler::get_param_region() {
  TimeAccumulator timer(param_region_minimization_time);
  // Needs the extractor, so init must have run; get_final_invariant tests for that.
  return extractor->get_region(false);
}

void IC3SmtParamCexHandler::init(IC3State* s) {
  IC3SmtCexHandler::init(s);
  param.init(s);
}

void load_param_solver(IC3State& state, ParamCexHandler& h) {
  if (state.options->ic3param.param_monotonic) {
    for (const Term_* p : state.model->parameters()) {
      // The variable is made before it is named as a preferred branching literal.
      state.solver->ensure_var(p);
      state.solver->add_preferred_for_branching(TheoryLit(p));
    }
  }
  h.add_pending_blocked_regions();
}

void IC3SmtParamInitializer::operator()() {
  IC3SmtInitializer::operator()();
  load_param_solver(*state, cex_handler->param);
}

void print_param_progress(const IC3State& state, const ParamCexHandler& h, int bound,
                          Logger& logger) {
  // With 3 regions, 1 trace and bound 2 this prints " [3/1<2>]". The trace count appears just when
  // trace blocking is on, and a negative bound is left out.
  logger << " [" << h.num_bad_param_regions;
  if (state.options->ic3param.param_blk_ptrace) logger << "/" << h.num_bad_param_traces;
  if (bound >= 0) logger << "<" << bound << ">";
  logger << "]" << flushlog;
}

void add_param_stats(StatList& out, const ParamCexHandler& h) {
  add_stat(out, "num_bad_param_regions", h.num_bad_param_regions);
  add_stat(out, "num_bad_param_traces", h.num_bad_param_traces);
  add_stat(out, "block_param_region_time", h.block_param_region_time);
  add_stat(out, "block_param_trace_time", h.block_param_trace_time);
  add_stat(out, "param_region_minimization_time", h.param_region_minimization_time);
}

ParamProver::ParamProver(Logger* logger, ModelManager* model, OptionsManager* options,
                         lbool layered_arg, int atmost_arg)
    : logger(logger), model(model), options(options) {
  const IC3SmtParamOptions& p = options->ic3param;
  // l_Undef leaves both choices to the options and ignores atmost_arg. LayeredParamSolver passes
  // l_False with its own bound, which keeps a layer from starting layers itself.
  if (layered_arg == l_Undef) {
    layered = p.param_monotonic_layering && p.param_monotonic;
    atmost = p.param_monotonic_atmost;
  } else {
    layered = layered_arg == l_True;
    atmost = atmost_arg;
  }
}

lbool ParamProver::prove_within_atmost(int prop_idx) {
  Property& prop = model->properties()[static_cast<size_t>(prop_idx)];
  const Term_* f = prop.formula;
  // Puts the original formula back on every way out, exceptions included. The property is held by
  // reference, so the model's list of properties must not move during the proof.
  struct Restore {
    Property& prop;
    const Term_* f;
    ~Restore() { prop.formula = f; }
  } restore{prop, f};
  if (options->ic3param.param_monotonic && atmost >= 0) {
    TermManager* tm = model->get_term_manager();
    CardManager card(tm, model->parameters(), true);
    // States with too many false parameters satisfy the weakened property trivially. With atmost =
    // 1, a state with two false parameters cannot be a counterexample. The true argument of
    // CardManager is what makes it count false parameters.
    prop.formula = tm->make_or(tm->make_not(card.make_atmost(static_cast<unsigned>(atmost))), f);
  }
  return core->prove(prop_idx);
}

int ParamProver::get_counterexample_trace(CubeList& out) {
  // Layered proofs run in separate provers that are destroyed after each layer, so there is no
  // trace to return; out is left untouched.
  if (layered) return -2;
  out.clear();
  return core->get_counterexample_trace(out);
}

bool ParamProver::get_final_invariant(CubeList& out) {
  // Returns the region of good parameters, not an inductive invariant: one cube whose single
  // literal wraps the whole formula. The region of a layered run comes first, then the
  // extractor's. Before either exists, the result is false and out is empty.
  const Term_* r = param->layered_region;
  if (r == nullptr && param->extractor != nullptr) r = param->get_param_region();
  out.clear();
  if (r == nullptr) return false;
  out.push_back({TheoryLit(r)});
  return true;
}

bool ParamProver::set_param_region_callback(ParamRegionCallback* cb) {
  param->region_callback = cb;
  return true;
}

IC3SmtParamLearntInfo* ParamProver::learnt_info() {
  auto info = std::make_unique<IC3SmtParamLearntInfo>();
  // Without a final invariant, the clauses of the last frame are taken instead, or none if there
  // are no frames. Such clauses need not be inductive.
  if (!core->get_final_invariant(info->clauses)) {
    info->clauses.clear();
    if (core->num_frames() > 0) core->get_all_clauses(info->clauses, core->num_frames() - 1);
  }
  info->regions = param->blocked_regions;
  return info.release();
}

void ParamProver::take_learnt_info(IC3SmtParamLearntInfo* info) {
  core->set_initial_clauses(&info->clauses);
  // Replaces the list without calling the callback, so regions inherited from an earlier layer are
  // not reported again. They reach the solver when the initializer next runs.
  param->blocked_regions = info->regions;
}

void ParamProver::add_counts(const ParamProver& other) {
  core->update_stats(*other.core);
  ParamCexHandler& h = *param;
  const ParamCexHandler& o = *other.param;
  h.num_bad_param_regions += o.num_bad_param_regions;
  h.num_bad_param_traces += o.num_bad_param_traces;
  h.block_param_region_time += o.block_param_region_time;
  h.block_param_trace_time += o.block_param_trace_time;
  h.param_region_minimization_time += o.param_region_minimization_time;
}

IC3SmtParam::IC3SmtParam(Logger* logger, ModelManager* model, OptionsManager* options,
                         lbool layered_arg, int atmost_arg)
    : ParamProver(logger, model, options, layered_arg, atmost_arg),
      factory(IC3SolverFactory::get(options)),
      initializer(factory),
      cube_generalizer(options->ic3smt.cubegen_use_itp),
      cex_handler(factory),
      cube_blocker(options->ic3smt.cube_semsub) {
  core = std::make_unique<IC3Core>(logger, model, options, &initializer, &extractor,
                                   &model_generalizer, &cube_generalizer, &cex_handler,
                                   &cube_blocker, nullptr, nullptr, &progress_printer, nullptr);
  param = &cex_handler.param;
  extractor.initializer = &initializer;
  model_generalizer.initializer = &initializer;
  cube_generalizer.initializer = &initializer;
  initializer.cex_handler = &cex_handler;
  // Sends each newly blocked region on to interpolation-based generalization and to the
  // initializer's atoms.
  cex_handler.param.cube_generalizer = &cube_generalizer;
  cex_handler.param.atom_sink = &initializer;
  progress_printer.cex_handler = &cex_handler;
  progress_printer.bound = atmost;
}

IC3SmtParam::~IC3SmtParam() {
  // As in IC3SmtAbsParam, the core must go before the modules it points to.
  core.reset();
}

lbool IC3SmtParam::prove(int prop_idx) {
  return prove_param(this, prop_idx);
}

StatList IC3SmtParam::get_stats() {
  StatList out = core->get_stats();
  add_stat(out, "num_smt_generalizations", cube_generalizer.num_generalizations);
  add_stat(out, "smt_generalization_time", cube_generalizer.generalization_time);
  add_stat(out, "num_smt_preimages", model_generalizer.num_preimages);
  add_stat(out, "smt_preimage_time", model_generalizer.preimage_time);
  add_param_stats(out, cex_handler.param);
  return out;
}

void IC3SmtParam::update_stats(const IC3SmtParam& other) {
  add_counts(other);
  cube_generalizer.num_generalizations += other.cube_generalizer.num_generalizations;
  cube_generalizer.generalization_time += other.cube_generalizer.generalization_time;
  model_generalizer.num_preimages += other.model_generalizer.num_preimages;
  model_generalizer.preimage_time += other.model_generalizer.preimage_time;
}

namespace {

// A layer's clauses were proved under its bound on the false parameters
// only and need not hold once more of them may be false. Keeps the largest
// subset that holds initially and is inductive on the model under the
// regions found so far: it holds in every reachable state of every later
// layer. True when that subset implies the property.
bool keep_inductive_clauses(ModelManager* model, OptionsManager* options, const Term_* property,
                            IC3SmtParamLearntInfo* info) {
  TermManager* tm = model->get_term_manager();
  auto new_solver = [&] {
    std::unique_ptr<IC3SatSolver> s(
        IC3SolverFactory::get(options)->new_satsolver(model, options, false, false));
    // The regions are added without a label, so they hold in each check made with this solver.
    for (const Term_* r : info->regions) s->add_formula(r, TheoryLit());
    return s;
  };
  std::vector<const Term_*> clauses;
  for (const Clause& c : info->clauses) {
    // Starting from false makes an empty clause the formula false, which is kept only if no
    // initial state satisfies the regions.
    const Term_* d = tm->false_term;
    for (TheoryLit l : c) d = tm->make_or(d, lit_term(tm, l));
    clauses.push_back(d);
  }
  std::vector<bool> kept(clauses.size(), true);
  {
    std::unique_ptr<IC3SatSolver> init = new_solver();
    init->add_formula(model->init(), TheoryLit());
    for (size_t i = 0; i < clauses.size(); ++i) {
      // Each negated clause has its own label, so one solver can test them one at a time without
      // their negations clashing.
      const TheoryLit violated = init->new_var();
      init->add_formula(tm->make_not(clauses[i]), violated);
      kept[i] = !init->solve({violated});
    }
  }
  std::unique_ptr<IC3SatSolver> step = new_solver();
  step->add_formula(model->trans(), TheoryLit());
  std::vector<TheoryLit> holds, violated_next;
  for (const Term_* c : clauses) {
    holds.push_back(step->new_var());
    step->add_formula(c, holds.back());
    violated_next.push_back(step->new_var());
    step->add_formula(tm->make_not(model->next(c)), violated_next.back());
  }
  auto kept_holding = [&] {
    std::vector<TheoryLit> a;
    for (size_t j = 0; j < clauses.size(); ++j)
      if (kept[j]) a.push_back(holds[j]);
    return a;
  };
  // Dropping a clause weakens what the others may assume, so passes repeat until one drops
  // nothing. If c0 is inductive only with c1 and c1 falls in the first pass, c0 falls in the
  // second. Each pass but the last drops at least one clause, which bounds the loop.
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (size_t i = 0; i < clauses.size(); ++i) {
      if (!kept[i]) continue;
      // Built anew for each clause, so a drop takes effect within the same pass.
      std::vector<TheoryLit> a = kept_holding();
      a.push_back(violated_next[i]);
      if (!step->solve(a)) continue;
      kept[i] = false;
      dropped = true;
    }
  }
  CubeList inductive;
  for (size_t i = 0; i < clauses.size(); ++i)
    if (kept[i]) inductive.push_back(info->clauses[i]);
  // Done after the loop because kept and holds are indexed by the old clause list.
  info->clauses.swap(inductive);
  const TheoryLit bad = step->new_var();
  step->add_formula(tm->make_not(property), bad);
  std::vector<TheoryLit> a = kept_holding();
  a.push_back(bad);
  return !step->solve(a);
}

}  // namespace

template <class P>
lbool LayeredParamSolver<P>::do_prove(int prop_idx, int bound, Prover::ParamRegionCallback* cb) {
  // A bound of 3 runs layers 1, 2 and 3, and a bound of 0 runs layer 0 alone. A negative bound
  // starts at 0 and never equals k, so the loop then ends through the inductiveness check, a
  // failed layer or the callback.
  int k = bound <= 0 ? 0 : 1;
  TermManager* tm = model->get_term_manager();
  const Term_* f = model->properties()[static_cast<size_t>(prop_idx)].formula;
  region = tm->true_term;
  std::unique_ptr<IC3SmtParamLearntInfo> info;
  for (;;) {
    P layer(logger, model, options, l_False, k);
    layer.set_param_region_callback(cb);
    if (info) {
      layer.set_param_learnt_info(info.get());
      // The record is freed before the proof starts, so the layer must not keep pointers into it.
      info.reset();
    }
    const lbool r = layer.prove(prop_idx);
    // Comes before the result is tested, so that a layer that fails is counted as well.
    owner->update_stats(layer);
    if (r != l_True) return r;
    info.reset(layer.get_param_learnt_info());
    if (cb != nullptr && !(*cb)(k)) return l_Undef;
    if (k == bound) break;
    // Also trims the clauses to those that stay valid under the next, weaker bound. If they
    // already imply the unweakened property, larger bounds can add nothing and the loop ends
    // early.
    if (keep_inductive_clauses(model, options, f, info.get())) break;
    ++k;
  }
  // Reached after l_True layers only, with info set by the last one. On the other ways out, region
  // stays true.
  for (const Term_* c : info->regions) region = tm->make_and(region, c);
  return l_True;
}

// The template is defined in this source file, so each prover used with it needs an instantiation
// here.
template class LayeredParamSolver<IC3SmtParam>;
template class LayeredParamSolver<IC3SmtAbsParam>;

}  // namespace brox::ic3
