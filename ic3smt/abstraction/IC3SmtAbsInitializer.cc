/*
 * Sets up a run of predicate-abstracted IC3 and feeds its solver. init prepares the model, picks
 * the liveness treatment and creates the abstractor, encoder and refiners; do_initialize then adds
 * the initial condition, the abstracted transition relation and the negated property, each under
 * its label. Predicates arrive through add_abstraction_predicates, which links each one to a label
 * and to its abstracted next-state copy; preds and the two label maps record what the solver has.
 * For liveness to safety, encode_l2s adds another encoding on top of the earlier ones. On
 * bit-vector predicates, guards read off the transition relation yield extra lemmas.
 */
#include "ic3smt/abstraction/IC3SmtAbsInitializer.h"

#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::ic3 {

// The refiners borrow the abstractor and the encoder: they go first.
IC3SmtAbsInitializer::~IC3SmtAbsInitializer() {
  live_refiner.reset();
  live_encoder.reset();
  refiner.reset();
  abstractor.reset();
}

bool IC3SmtAbsInitializer::is_liveness() const {
  return state->model->properties()[state->prop_idx].property_kind == Property::LIVENESS;
}

void IC3SmtAbsInitializer::prepare_model(ModelManager* mm, const OptionsManager& om, size_t idx,
                                         Logger* log) {
  // A negative bound, taken unsigned, is never exceeded.
  const uint64_t m = static_cast<uint64_t>(static_cast<int64_t>(om.ic3abs.max_init_preds));
  const bool simple = om.ic3abs.make_simple_property, reset = om.ic3abs.add_initial_reset;
  if (m == 0 && !simple && !reset) return;
  uint64_t init_atoms = 0, prop_atoms = 0;
  // With a bound of 0 both counts stay 0 and 0 > 0 is false, so 0 switches the limit off.
  if (m != 0) {
    init_atoms = SmtAbsRefiner::count_atoms(mm, mm->init());
    prop_atoms = SmtAbsRefiner::count_atoms(mm, mm->properties()[idx].formula);
  }
  // With a bound of 10, 6 initial and 5 property atoms make 11, so the property is simplified but
  // the limit asks for no reset; 12 initial atoms bring both. Both tests use counts taken before
  // the model changes.
  if (simple || init_atoms + prop_atoms > m) {
    if (log != nullptr) {
      (*log)("IC3") << loglevel(4) << "converting the property "
                    << "to a single Bool var" << endlog;
    }
    mm->make_simple_property(idx);
  }
  if (reset || init_atoms > m) {
    if (log != nullptr) (*log)("IC3") << loglevel(4) << "adding initial reset" << endlog;
    mm->add_initial_reset();
  }
}

void IC3SmtAbsInitializer::init(IC3State* s) {
  IC3SatInitializer::init(s);
  ModelManager* mm = s->model;
  TermManager* tm = mm->get_term_manager();
  OptionsManager* om = s->options;
  Logger& log = *s->logger;
  const size_t idx = static_cast<size_t>(s->prop_idx);
  log("IC3") << loglevel(4) << "initializing IC3-ABS" << endlog;
  prepare_model(mm, *om, idx, &log);
  const bool bool_vars = om->ic3abs.abstract_bool_vars;
  // A run starts on a fresh IC3 solver, which has none of the predicates.
  num_predicates = 0;
  preds.clear();
  pred_labels.clear();
  label_preds.clear();
  live_refiner.reset();
  live_encoder.reset();
  refiner.reset();
  rank_rels.clear();
  live_preds.clear();
  frozen_guards.clear();
  abstractor = std::make_unique<SmtAbstractor>(mm, bool_vars);
  const Term_* property = mm->properties()[idx].formula;
  if (is_liveness() && om->live.mode == 1) {
    log("IC3") << loglevel(4) << "the property is a liveness one" << endlog;
    log("IC3") << loglevel(4) << "using abstract liveness-to-safety" << endlog;
    live_encoder = std::make_unique<LiveEncoder>(&log, mm, om, property, bool_vars);
    live_refiner = std::make_unique<LiveRefiner>(&log, mm, om, abstractor.get(), live_encoder.get(),
                                                 property, bool_vars);
  } else if (is_liveness()) {
    log("IC3") << loglevel(4) << "the property is a liveness one" << endlog;
    const bool kz = mm->get_kzeno_time_var() != nullptr && om->live.kzeno_enabled;
    log("IC3") << loglevel(4) << "using k-" << (kz ? "zeno" : "liveness") << endlog;
    // The counter stays in the model after a run; a later run counts on it
    // again.
    if (!mm->get_klive_data(idx).initialized) {
      mm->setup_klive(idx, kz, om->live.kzeno_increment_frequency < 0);
    }
    const ModelManager::KLiveData d = mm->get_klive_data(idx);
    auto show = [&](const Term_* t) { return outterm(tm, t != nullptr ? t : tm->true_term); };
    log("IC3") << loglevel(4) << "k_var = " << show(d.counter) << ", t_var = " << show(d.time_copy)
               << ", b_var = " << show(d.bound_var) << ", bound = " << show(d.kzeno_bound)
               << ", bad = " << show(d.sample_var) << ", tflag = " << show(d.time_set) << endlog;
  }
  // The counter of k-liveness and the initial reset bring arithmetic into
  // a model that may have had none, and the solvers configured for a purely
  // Boolean one leave theory atoms unchecked in their models. The
  // liveness-to-safety encoding counts with an integer of its own, which
  // joins the model's formulas only when it encodes.
  uint32_t used =
      mm->get_features() | mm->extract_features(mm->init()) | mm->extract_features(mm->trans());
  if (live_encoder != nullptr && live_encoder->klive_enabled()) used |= FEAT_LA | FEAT_INT;
  // When a counter joins a purely Boolean model, used gains arithmetic bits and differs, so the
  // options are updated for each solver mode. This must precede the refiner, which the factory
  // makes from those options.
  if (used != mm->get_features()) {
    for (int mode = 0; mode < OptionsManager::kNumModes; ++mode) {
      om->update_brox_options(static_cast<OptionsManager::QuendleMode>(mode), used);
    }
  }
  refiner.reset(factory->new_absrefiner(abstractor.get(), om));
  refiner->abstract_bool_vars = bool_vars;
  // The property is looked up again, not taken from the local variable, so that a change made by
  // setup_klive is seen.
  refiner->initialize(mm->properties()[idx].formula);
  refiner->add_initial_predicates(initial_preds);
  initial_preds.clear();
}

void IC3SmtAbsInitializer::do_initialize() {
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  IC3SatSolver* s = state->solver;
  s->add_formula(mm->init(), state->init_label);
  s->add_formula(abstractor->abstract(mm->trans()), state->trans_label);
  // Needed before predicates are added, since add_frozen_lemmas reads the guards.
  collect_frozen_guards();
  s->add_formula(tm->make_not(mm->properties()[state->prop_idx].formula), state->bad_label);
  const TermList& initial = refiner->get_initial_predicates();
  add_abstraction_predicates(s, state->trans_label, initial);
  if (live_encoder != nullptr) {
    live_preds.clear();
    for (const Term_* p : initial) live_preds.insert(p);
    encode_l2s();
  }
}

void IC3SmtAbsInitializer::add_refiner_predicates(const TermList& list) {
  TermList fresh;
  for (const Term_* p : list) {
    // preds holds what the solver already has. encode_l2s must therefore call this before
    // add_abstraction_predicates, which inserts the list into preds: afterwards nothing would look
    // new. With a in preds and a list of a and b, the refiner gets b.
    if (!preds.contains(p)) fresh.push_back(p);
  }
  refiner->add_predicates(fresh);
}

// Each encoding adds to what the earlier ones gave the solver and the
// refiner; the previous bad condition is switched off for good.
void IC3SmtAbsInitializer::encode_l2s() {
  TermManager* tm = state->model->get_term_manager();
  IC3SatSolver* s = state->solver;
  LiveEncoder& e = *live_encoder;
  e.encode(live_preds, rank_rels);
  s->add_formula(e.get_init(), state->init_label);
  s->add_formula(abstractor->abstract(e.get_trans()), state->trans_label);
  // A unit clause fixes the old label to false, so the formula under it no longer matters, and the
  // new condition gets a label of its own.
  s->add_clause(~state->bad_label);
  state->bad_label = s->new_var();
  state->bad_term = e.get_prop();
  s->add_formula(tm->make_not(e.get_prop()), state->bad_label);
  add_refiner_predicates(e.get_predicates());
  add_abstraction_predicates(s, state->trans_label, e.get_predicates());
  refiner->set_init(tm->make_and(refiner->get_init(), e.get_init()));
  refiner->set_trans(tm->make_and(refiner->get_trans(), e.get_trans()));
  refiner->set_property(e.get_prop());
}

void IC3SmtAbsInitializer::add_abstraction_predicates(IC3SatSolver* s, TheoryLit label,
                                                      const TermList& list) {
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  for (const Term_* p : list) {
    // A predicate is counted and encoded once per run; repeats in the list or from earlier calls
    // are skipped.
    if (!preds.insert(p).second) continue;
    ++num_predicates;
    (*state->logger)("IC3") << loglevel(4) << "adding predicate " << preds.size() << ": "
                            << outterm(tm, p) << endlog;
    // A compound predicate gets a fresh Boolean variable defined as equivalent to it, so that a
    // single literal can stand for it. One without arguments is its own label.
    if (p->get_arity() > 0) {
      const Term_* l = s->new_var().atom();
      pred_labels[p] = l;
      label_preds[l] = p;
      s->add_formula(tm->make_iff(l, p), TheoryLit());
      s->ensure_var(p);
    } else {
      pred_labels[p] = p;
      label_preds[p] = p;
    }
    const Term_* n = mm->next(p);
    // The transition relation speaks of abstracted terms, so this equality is what carries its
    // effect over to the real next-state predicate. Without it the successor's predicates would be
    // cut off from the step.
    s->add_formula(make_value_equal(tm, n, abstractor->abstract(n)), label);
    if (n->get_type() == tm->bool_type) s->ensure_var(n);
    add_frozen_lemmas(s, label, p);
  }
}

namespace {

// The current-state variables v of a conjunction of v = next(v) (or v <->
// next(v)), into out; false when t is no such conjunction.
bool frozen_vars(ModelManager* mm, const Term_* t, TermList& out) {
  TermManager* tm = mm->get_term_manager();
  TermList stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    const Symbol* s = u->get_symbol();
    if (s == tm->and_symbol) {
      stack.push_back(u->get_child(1));
      stack.push_back(u->get_child(0));
      continue;
    }
    if (u->get_arity() != 2 || (s != tm->iff_symbol && !tm->equality_symbol_set.contains(s))) {
      return false;
    }
    const Term_* a = u->get_child(0);
    const Term_* b = u->get_child(1);
    if (mm->is_statevar(a) && mm->next_var(a) == b) {
      out.push_back(a);
    } else if (mm->is_statevar(b) && mm->next_var(b) == a) {
      out.push_back(b);
    } else {
      // Variables found so far stay in out, so callers clear it before each try.
      return false;
    }
  }
  return true;
}

}  // namespace

// For a transition relation (x = x') and (g or y = y'), the result is guard false with {x} and
// guard g with {y}: when a guard is false, its variables keep their values.
void IC3SmtAbsInitializer::collect_frozen_guards() {
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  frozen_guards.clear();
  hsh::HashMap<const Term_*, size_t> index;
  hsh::HashSet<const Term_*> seen;
  TermList stack{mm->trans()};
  TermList vars;
  auto add = [&](const Term_* guard) {
    if (!index.contains(guard)) {
      // The map stores a position, not a pointer, as the vector may move its elements while
      // growing. Conjuncts with the same guard merge their variables.
      index[guard] = frozen_guards.size();
      frozen_guards.push_back({guard, {}});
    }
    for (const Term_* v : vars) frozen_guards[index[guard]].vars.insert(v);
  };
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    if (!seen.insert(t).second) continue;
    if (t->get_symbol() == tm->and_symbol) {
      stack.push_back(t->get_child(1));
      stack.push_back(t->get_child(0));
      continue;
    }
    vars.clear();
    if (frozen_vars(mm, t, vars)) {
      add(tm->false_term);
      continue;
    }
    if (t->get_symbol() != tm->or_symbol || t->get_arity() != 2) continue;
    for (int i = 0; i < 2; ++i) {
      vars.clear();
      if (frozen_vars(mm, t->get_child(i), vars)) {
        add(t->get_child(1 - i));
        break;
      }
    }
  }
}

void IC3SmtAbsInitializer::add_frozen_lemmas(IC3SatSolver* s, TheoryLit label, const Term_* p) {
  // A variable's own conjunct already says it. The arithmetic solvers
  // carry the held values over by themselves; over bit-vectors only the
  // bits of the two copies of the circuit meet.
  ModelManager* mm = state->model;
  if (frozen_guards.empty() || p->get_arity() == 0 || (mm->extract_features(p) & FEAT_BV) == 0) {
    return;
  }
  TermManager* tm = mm->get_term_manager();
  hsh::HashSet<const Term_*> seen;
  TermList vars;
  TermList stack{p};
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    if (!seen.insert(t).second) continue;
    if (tm->is_constant(t->get_symbol()) && t->get_arity() == 0) {
      if (mm->has_var(t)) {
        // A variable that is not a state variable can change while the state is held, so no lemma
        // would be justified for this predicate.
        if (!mm->is_statevar(t)) return;
        vars.push_back(t);
      }
      continue;
    }
    for (uint64_t i = 0; i < t->get_arity(); ++i) stack.push_back(t->get_child(i));
  }
  if (vars.empty()) return;
  for (const FrozenGuard& g : frozen_guards) {
    bool all = true;
    // Every variable of the predicate must be held under this guard: a guard with {x, y, z} serves
    // a predicate over x and y, one with {x} does not.
    for (const Term_* v : vars) all = all && g.vars.contains(v);
    if (!all) continue;
    // This follows from the transition relation, so it removes no real step: if the guard is
    // false, the variables keep their values and so does the predicate.
    const Term_* lemma = tm->make_or(g.guard, make_value_equal(tm, p, mm->next(p)));
    s->add_formula(abstractor->abstract(lemma), label);
  }
}

const Term_* IC3SmtAbsInitializer::to_label(const Term_* t) const {
  // A term that is no known predicate comes back unchanged.
  const auto it = pred_labels.find(t);
  return it != pred_labels.end() ? it->second : t;
}

}  // namespace brox::ic3
