#include "ic3smt/abstraction/IC3SmtAbsModules.h"

#include <algorithm>

#include "ic3smt/options/OptionOverride.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::ic3 {

bool IC3SmtAbsModelExtractor::operator()(int frame, Cube& state_cube, Cube& inputs) {
  extract_preds(frame, state_cube, inputs);
  return true;
}

void IC3SmtAbsModelExtractor::extract_preds(int, Cube& out, Cube&) {
  IC3SatSolver* s = state->solver;
  auto read = [&](const Term_* p, const Term_* label) {
    const lbool v = s->get_model_value(TheoryLit(label));
    if (v != l_Undef) out.emplace_back(p, v == l_False);
  };
  for (const auto& [p, label] : initializer->pred_labels) read(p, label);
  if (!state->options->ic3abs.abstract_bool_vars) {
    TermManager* tm = state->model->get_term_manager();
    for (const Term_* v : state->model->statevars()) {
      if (v->get_type() == tm->bool_type && !initializer->pred_labels.contains(v)) read(v, v);
    }
  }
  std::sort(out.begin(), out.end(), cube_lt);
}

void IC3SmtAbsModelGeneralizer::operator()(int frame, const Cube& state_cube, const Cube& inputs,
                                           const Cube* successor, Cube& out) {
  if (successor == nullptr) {
    IC3SatModelGeneralizer::operator()(frame, state_cube, inputs, nullptr, out);
  } else if (&out != &state_cube) {
    out = state_cube;
  }
}

bool IC3SmtAbsCexHandler::operator()(ProofObligationQueue& queue) {
  refined = refine_abstraction(queue.top());
  if (!refined) return true;
  queue.clear();
  return false;
}

int IC3SmtAbsCexHandler::operator()(CubeList& out) {
  return initializer->get_refiner()->get_counterexample_trace(out);
}

bool IC3SmtAbsCexHandler::refine_abstraction(ProofObligation* o) {
  TimeAccumulator timer(refinement_time);
  ++num_refinements;
  abstract_trace.clear();
  for (const ProofObligation* p = o; p != nullptr; p = p->next) abstract_trace.push_back(*p->cube);
  (*state->logger)("IC3") << loglevel(5) << "[refine_abstraction:100] Abstract cex trace of length "
                          << abstract_trace.size() << ": "
                          << outcubelist{state->model, abstract_trace} << endlog;
  SmtAbsRefiner* refiner = initializer->get_refiner();
  if (!refiner->refine(abstract_trace)) return false;
  IC3SatSolver* s = state->solver;
  s->end_temp_clauses();
  initializer->add_abstraction_predicates(s, state->trans_label, refiner->get_new_predicates());
  s->begin_temp_clauses();
  return true;
}

void IC3SmtAbsLiveHandler::init(IC3State* s) {
  {
    // The initializer owns the encoding of liveness to safety: the base
    // must not make monitors of its own.
    int32_t& mode = s->options->live.mode;
    const OptionOverride<int32_t> own(mode, mode == 1 ? 0 : mode);
    IC3SatLiveHandler::init(s);
  }
  first_bound = true;
  bound_steps = 0;
  bound_switch = nullptr;
  klive = s->model->get_klive_data(static_cast<size_t>(s->prop_idx));
}

bool IC3SmtAbsLiveHandler::kzeno() const {
  return state->model->get_kzeno_time_var() != nullptr && state->options->live.kzeno_enabled;
}

void IC3SmtAbsLiveHandler::step() {
  if (kzeno()) {
    handle_kzeno();
  } else {
    handle_klive();
  }
  last_k = k;
}

void IC3SmtAbsLiveHandler::operator()() {
  if (mode() == 2) step();
}

void IC3SmtAbsLiveHandler::add_new_bad(const Term_* bad) {
  if (bound_switch != nullptr) {
    bad = state->model->get_term_manager()->make_and(bound_switch, bad);
  }
  IC3SatLiveHandler::add_new_bad(bad);
}

const Term_* IC3SmtAbsLiveHandler::increment_counter() {
  ++k;
  TermManager* tm = state->model->get_term_manager();
  current_property = tm->make_leq(klive.counter, tm->make_number(k));
  const Term_* bad = tm->make_not(current_property);
  add_new_bad(bad);
  return bad;
}

// The flag and its definition reach the solver, over the abstract next
// states, and the refiner, over the concrete ones.
const Term_* IC3SmtAbsLiveHandler::increment_flag() {
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  const Term_* flag = increment();
  const Term_* def = tm->make_iff(mm->next(flag), sample_def);
  SmtAbsRefiner* refiner = initializer->get_refiner();
  state->solver->add_formula(flag, state->init_label);
  state->solver->add_formula(initializer->get_abstractor()->abstract(def), state->trans_label);
  refiner->set_init(tm->make_and(refiner->get_init(), flag));
  refiner->set_trans(tm->make_and(refiner->get_trans(), def));
  const Term_* bad = tm->make_not(current_property);
  add_new_bad(bad);
  return bad;
}

void IC3SmtAbsLiveHandler::handle_klive() {
  (*state->logger)("IC3") << loglevel(4) << "incrementing k-liveness counter" << endlog;
  TermList list;
  if (state->options->live.klive_use_counter) {
    list.push_back(literal_of(state->model->get_term_manager(), increment_counter()).atom());
  } else {
    // The new bad condition is a disjunction over the earlier property and
    // the flag: the flag is the one thing cubes must say in addition, or
    // nothing keeps it from one state to the next.
    increment_flag();
    list.push_back(sample);
  }
  initializer->add_refiner_predicates(list);
  initializer->add_abstraction_predicates(state->solver, state->trans_label, list);
}

// A frequency f >= 0 raises the time bound on every (f + 1)-th step by a
// positive increment, or else above a counterexample that outlasted it;
// the first step sets the multiplier to 1. A bound that never
// grows keeps k-zeno sound: it only counts fewer samples.
void IC3SmtAbsLiveHandler::handle_kzeno() {
  TermManager* tm = state->model->get_term_manager();
  const int32_t f = state->options->live.kzeno_increment_frequency;
  const int32_t i = state->options->live.kzeno_increment;
  const Term_* c0 = bound_switch;
  if (first_bound) {
    first_bound = false;
    multiplier = QNumber(1);
    if (f >= 0) raise_bound();
  } else if (f >= 0 && (f == 0 || bound_steps++ == f)) {
    bound_steps = 0;
    // The refiner has just found the path concrete: its trace is the
    // counterexample the time-bound check reads.
    CubeList trace;
    QNumber t, b;
    if (i > 0) {
      multiplier = multiplier + QNumber(i);
      raise_bound();
    } else if (initializer->get_refiner()->get_counterexample_trace(trace) != -2 &&
               kzeno_bound_violated(tm, klive, state->model->get_kzeno_time_var(), trace,
                                    multiplier, t, b)) {
      multiplier = kzeno_cex_multiplier(t, b, i);
      raise_bound();
    }
  }
  const Term_* b = increment_counter();
  auto show = [&](const Term_* t) { return outterm(tm, t != nullptr ? t : tm->true_term); };
  (*state->logger)("IC3") << loglevel(4) << "incrementing k-zeno, with condition: " << show(c0)
                          << " and increment: " << show(b) << endlog;
  TermList list{literal_of(tm, b).atom()};
  if (bound_switch != c0) {
    list.push_back(bound_switch);
    list.push_back(kzeno_bound_equality(tm, klive, multiplier));
  }
  const Term_* p = current_property;
  if (bound_switch != nullptr) p = tm->make_or(tm->make_not(bound_switch), p);
  initializer->get_refiner()->set_property(p);
  initializer->add_refiner_predicates(list);
  initializer->add_abstraction_predicates(state->solver, state->trans_label, list);
}

// The bound in force is B = m * bound, held by a switch that keeps its
// value; the previous switch goes off for good.
void IC3SmtAbsLiveHandler::raise_bound() {
  TermList constraints;
  bound_switch =
      kzeno_new_switch(state->model, state->solver, klive, multiplier, bound_switch, constraints);
  add_to_trans(constraints);
}

// The IC3 solver sees the next states through the abstract copies, the
// refiner through the concrete ones.
void IC3SmtAbsLiveHandler::add_to_trans(const TermList& terms) {
  SmtAbstractor* abstractor = initializer->get_abstractor();
  SmtAbsRefiner* refiner = initializer->get_refiner();
  TermManager* tm = state->model->get_term_manager();
  for (const Term_* t : terms) {
    state->solver->add_formula(abstractor->abstract(t), TheoryLit());
    refiner->set_trans(tm->make_and(refiner->get_trans(), t));
  }
}

int IC3SmtAbsLiveHandler::operator()(ProofObligation* o) {
  ++num_live_refinements;
  TimeAccumulator timer(live_refinement_time);
  Logger& log = *state->logger;
  log("IC3") << loglevel(4) << "performing liveness refinement with ";
  if (mode() == 1) {
    log << "abstract liveness-to-safety" << endlog;
    return refine_l2s(o);
  }
  if (mode() != 2) {
    log << endlog;
    return 2;
  }
  log << "k-liveness (or k-zeno)" << endlog;
  if (check_cex(static_cast<int>(o->length()))) return 1;
  const int32_t max_k = state->options->live.klive_max_k;
  if (max_k > 0 && k >= max_k) throw Prover::error("exceeded maximum K for K-liveness: ", -4);
  step();
  return 0;
}

// The core calls this with the solver's permanent-clause mode open: what
// the new encoding adds stays.
int IC3SmtAbsLiveHandler::refine_l2s(ProofObligation* o) {
  CubeList trace;
  for (const ProofObligation* p = o; p != nullptr; p = p->next) trace.push_back(*p->cube);
  IC3SmtAbsInitializer& in = *initializer;
  LiveRefiner& refiner = *in.get_live_refiner();
  const int r = refiner.refine(trace, in.live_preds, in.rank_rels);
  if (r != 0) return r;
  const TermList& fresh = refiner.get_new_preds();
  in.add_refiner_predicates(fresh);
  in.add_abstraction_predicates(state->solver, state->trans_label, fresh);
  for (const Term_* q : fresh) in.live_preds.insert(q);
  const RankRelList& rels = refiner.get_new_rels();
  in.rank_rels.insert(in.rank_rels.end(), rels.begin(), rels.end());
  in.encode_l2s();
  return 0;
}

// After a proof there is no lasso, whatever the lasso search last saw.
int IC3SmtAbsLiveHandler::operator()(CubeList& out) {
  if (mode() != 1) return IC3SatLiveHandler::operator()(out);
  return state->cex_trace.empty() ? -2 : initializer->get_live_refiner()->counterexample(out);
}

const Term_* IC3SmtAbsDebugger::get_trans() const {
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  SmtAbstractor* a = initializer->get_abstractor();
  TermList sorted;
  for (const Term_* p : initializer->preds) sorted.push_back(p);
  std::sort(sorted.begin(), sorted.end(), term_lt);
  const Term_* r = a->abstract(mm->trans());
  for (const Term_* p : sorted) r = tm->make_and(r, predicate_equivalence(a, p));
  return r;
}

}  // namespace brox::ic3
