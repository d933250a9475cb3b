#include "ic3smt/abstraction/IC3SmtAbsModules.h"

#include <algorithm>

#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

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
  if (!refine_abstraction(queue.top())) return true;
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
  IC3SatLiveHandler::init(s);
  klive = s->model->get_klive_data(static_cast<size_t>(s->prop_idx));
}

void IC3SmtAbsLiveHandler::operator()() {
  if (mode() != 2) return;
  handle_klive();
  last_k = k;
}

void IC3SmtAbsLiveHandler::handle_klive() {
  (*state->logger)("IC3") << loglevel(4) << "incrementing k-liveness counter" << endlog;
  ++k;
  TermManager* tm = state->model->get_term_manager();
  const Term_* bound = tm->make_leq(klive.counter, tm->make_number(k));
  current_property = bound;
  add_new_bad(tm->make_not(bound));
  const TermList list{literal_of(tm, bound).atom()};
  if (!initializer->preds.contains(list[0])) initializer->get_refiner()->add_predicates(list);
  initializer->add_abstraction_predicates(state->solver, state->trans_label, list);
}

int IC3SmtAbsLiveHandler::operator()(ProofObligation* o) {
  ++num_live_refinements;
  TimeAccumulator timer(live_refinement_time);
  Logger& log = *state->logger;
  log("IC3") << loglevel(4) << "performing liveness refinement with ";
  if (mode() != 2) {
    log << endlog;
    return 2;
  }
  log << "k-liveness (or k-zeno)" << endlog;
  if (check_cex(static_cast<int>(o->length()))) return 1;
  const int32_t max_k = state->options->live.klive_max_k;
  if (max_k > 0 && k >= max_k) throw Prover::error("exceeded maximum K for K-liveness: ", -4);
  handle_klive();
  last_k = k;
  return 0;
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
