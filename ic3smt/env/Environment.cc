/*
 * Holds the calls of the facade and two builders that rework counterexamples for the caller.
 * Setters fill a transition system, initialize loads it into the model manager and registers one
 * of the builders, and prove builds a new prover and stores its answer in the shared ProverState.
 * witness then reads that answer back, passes it through the model manager and flattens it into
 * terms. The order matters: prove needs initialize, and witness and stats need a prover left by
 * prove. Callbacks and what the previous prover learnt survive from one prove to the next, while
 * status, witness and loopback start afresh.
 */
#include "ic3smt/env/Environment.h"

#include <sstream>

#include "ic3smt/core/IC3SatSolver.h"
#include "ic3smt/provers/WitnessChecker.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/System.h"
#include "smtsolver/foundation/Tokenizer.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

namespace {

// Any other solver error becomes the engine's error with code -1.
template <class F>
auto rewrap(F f) -> decltype(f()) {
  try {
    return f();
  } catch (const Prover::error&) {
    // Engine errors pass through untouched, so a body that throws one with its own message and
    // code keeps both.
    throw;
  } catch (const Exception& e) {
    throw Prover::error(e.what(), -1);
  }
}

// Rewrites a counterexample so that it speaks only of terms the caller
// declared or mentioned, fills in model values of the visible state
// variables a step leaves out, and checks every step against the previous
// one under the transition relation.
class VisibleVarsWitnessBuilder : public PropertyWitnessBuilder {
 public:
  // Mode and transition system are held by pointer and read when a witness is built, so both must
  // outlive this builder.
  VisibleVarsWitnessBuilder(const int* mode, OptionsManager* opts, const TransitionSystem* ts)
      : mode_ref(mode), opts(opts), ts(ts) {}

  // Replays the trace with one solver. acc carries the formula of the state before the current
  // step: the loaded initial states at first, later the literals kept for step d-1. A trace that
  // is not a violation is left as it is and the result is false.
  bool operator()(ModelManager& mm, const Property& p, CubeList& w, int32_t&) override {
    if (*mode_ref == -1 || p.property_status != Property::VIOLATED) return false;
    TermManager* tm = mm.get_term_manager();
    Configuration config;
    opts->quendleopts(OptionsManager::SOLVER).config.copy_to(config);
    // Values left out of a step are read from the solver's model, so model generation is forced on
    // whatever the user's options say.
    config.model_generation = true;
    brox::Environment env(config, tm, true);
    env.check();
    this->tm = tm;
    this->mm = &mm;
    const bool bmc = *mode_ref == ProverMode::BMC;
    assigned.clear();
    if (w.empty()) return true;
    // Step 0 is filtered before acc is built, so literals over internal terms do not constrain the
    // replay. The filter also notes in assigned which visible terms already have a value.
    Cube kept;
    for (TheoryLit l : w[0]) {
      if (!is_internal_assignment(lit_term(tm, l))) kept.push_back(l);
    }
    w[0].swap(kept);
    // The builders of the model's transformations ran first: the trace is
    // one of the system as it was loaded.
    const Term_* acc = mm.loaded_init();
    if (!bmc) {
      for (TheoryLit l : w[0]) acc = tm->make_and(acc, lit_term(tm, l));
    }
    // A trace of one step has no transition to check. The model of the initial states completes
    // it, and its input literals are dropped because no transition reads them.
    if (w.size() == 1) {
      env.assert_formula(acc);
      if (env.check() != 1) throw Prover::error("invalid counterexample", -1);
      filter_initial_trace_elem(env, w[0], false);
      return true;
    }
    for (size_t d = 1; d < w.size(); ++d) {
      assigned.clear();
      if (!bmc) {
        // The state of step d-1 and the transition are asserted together, then acc restarts from
        // true to collect step d. At d = 2, for example, the solver holds step 1 over current
        // variables and receives step 2 over next variables.
        env.push_backtrack_point();
        env.assert_formula(acc);
        env.assert_formula(mm.loaded_trans());
        acc = tm->true_term;
      }
      Cube step;
      for (TheoryLit l : w[d]) {
        const Term_* t = lit_term(tm, l);
        const bool internal = is_internal_assignment(t);
        const bool input = is_input_assignment(t);
        if (!bmc && !internal) {
          // An input has no next-state copy to constrain, so it is not asserted here. It still
          // joins acc, because it takes part in the transition that leaves step d.
          if (!input) env.assert_formula(mm.next(t));
          acc = tm->make_and(acc, t);
        }
        // Inputs of the last step are left out of the result, as no transition follows that would
        // use them.
        if (!internal && !(d + 1 == w.size() && input)) step.push_back(l);
      }
      w[d].swap(step);
      if (!bmc && env.check() != 1) throw Prover::error("invalid counterexample", -1);
      // The model covers both ends of the transition, so the value of a missing variable in step d
      // is the value of its next-state copy.
      for (const auto& [cur, next] : ts->statevars) {
        if (!ts->visible_vars.contains(cur) || assigned.contains(cur)) continue;
        const Term_* v = env.get_model_value(mm.next(cur));
        const Term_* eq = assignment(cur, v);
        w[d].emplace_back(eq);
        // The chosen value becomes part of the state the next round starts from. Otherwise the
        // solver could pick another value for the same variable, and the reported steps would not
        // fit together.
        if (!bmc) acc = tm->make_and(acc, eq);
      }
      // Step 0 is completed here, before the pop, because this model links it to step 1. At this
      // point assigned describes step 1, so it is cleared and filled again from step 0.
      if (d == 1) {
        assigned.clear();
        filter_initial_trace_elem(env, w[0], true);
      }
      // The same current and next variables serve each transition, so the assertions of this one
      // must go before the next is added.
      if (!bmc) env.pop_backtrack_point();
    }
    return true;
  }

 private:
  // Equality between Booleans is built as an equivalence, other types use plain equality.
  const Term_* assignment(const Term_* var, const Term_* value) const {
    return var->get_type() == tm->bool_type ? tm->make_iff(var, value) : tm->make_equal(var, value);
  }

  // Drops internal literals, and inputs unless keep_inputs is set, then adds model values for
  // visible state variables that have none. is_internal_assignment fills assigned during the first
  // loop, so the second loop depends on it having run.
  void filter_initial_trace_elem(brox::Environment& env, Cube& s, bool keep_inputs) {
    Cube kept;
    for (TheoryLit l : s) {
      const Term_* t = lit_term(tm, l);
      if (!keep_inputs && is_input_assignment(t)) continue;
      if (!is_internal_assignment(t)) kept.push_back(l);
    }
    s.swap(kept);
    for (const auto& [cur, next] : ts->statevars) {
      if (!ts->visible_vars.contains(cur) || assigned.contains(cur)) continue;
      s.emplace_back(assignment(cur, env.get_model_value(cur)));
    }
  }

  // At the top level a visible variable is external. An application is external only if its symbol
  // is visible and its arguments are values or external applications themselves: with f visible
  // and g not, f(3) is kept but f(g(3)) is internal.
  bool is_internal_term(const Term_* t, bool nested) const {
    if (!nested && ts->visible_vars.contains(t)) return false;
    const Symbol* s = t->get_symbol();
    if (tm->is_uninterpreted_function(s)) {
      if (!ts->visible_uf_symbols.contains(s)) return true;
      for (uint64_t i = 0; i < t->get_arity(); ++i) {
        if (is_internal_term(t->get_child(i), true)) return true;
      }
      return false;
    }
    // A top-level term that is neither a visible variable nor an application counts as internal,
    // even a plain value. That is why x = 5 is judged by x alone.
    if (!nested) return true;
    return !termsimpl::is_value(tm, t, true);
  }

  // Besides answering, records the visible term that the literal fixes. An equality is internal
  // only when both sides are, so x = 5 and 5 = x both record x. When both sides are visible only
  // the left one is recorded, and the right one may still get a model value.
  bool is_internal_assignment(const Term_* t) {
    const Symbol* s = t->get_symbol();
    if (tm->equality_symbol_set.contains(s)) {
      const Term_* a = t->get_child(0);
      const Term_* b = t->get_child(1);
      if (is_internal_term(a, false)) {
        if (is_internal_term(b, false)) return true;
        assigned.insert(b);
        return false;
      }
      assigned.insert(a);
      return false;
    }
    if (s == tm->not_symbol) {
      const Term_* a = t->get_child(0);
      if (is_internal_term(a, false)) return true;
      assigned.insert(a);
      return false;
    }
    if (is_internal_term(t, false)) return true;
    assigned.insert(t);
    return false;
  }

  bool is_input_assignment(const Term_* t) const {
    const Symbol* s = t->get_symbol();
    if (tm->equality_symbol_set.contains(s)) {
      return mm->is_inputvar(t->get_child(0)) || mm->is_inputvar(t->get_child(1));
    }
    if (s == tm->not_symbol) return mm->is_inputvar(t->get_child(0));
    return mm->is_inputvar(t);
  }

  const int* mode_ref;
  OptionsManager* opts;
  const TransitionSystem* ts;
  TermManager* tm = nullptr;
  ModelManager* mm = nullptr;
  // Visible terms that the step in hand already gives a value. It must be cleared between steps,
  // or a variable set in one step would be taken as set in the next.
  hsh::HashSet<const Term_*> assigned;
};

// Turns every step of a counterexample into the truth values of the
// abstraction predicates.
class AbstractWitnessBuilder : public PropertyWitnessBuilder {
 public:
  explicit AbstractWitnessBuilder(TermList preds) : preds(std::move(preds)) {}

  // Reads the state variables' values from each step, then replaces the step by the predicates
  // those values decide. With x = 3, the predicate x < 5 becomes a positive literal and x < 2 a
  // negated one. A predicate that does not reduce to true or false is left out.
  bool operator()(ModelManager& mm, const Property& p, CubeList& w, int32_t&) override {
    if (p.property_status != Property::VIOLATED) return false;
    TermManager* tm = mm.get_term_manager();
    std::sort(preds.begin(), preds.end(), term_lt);
    for (Cube& step : w) {
      hsh::HashMap<const Term_*, const Term_*> subst;
      for (TheoryLit l : step) {
        const Term_* a = l.atom();
        // A negated equality gives no value, so only positive ones are used.
        if (!l.negative() && tm->equality_symbol_set.contains(a->get_symbol())) {
          const Term_* x = a->get_child(0);
          const Term_* y = a->get_child(1);
          // The state variable may stand on either side, so 3 = x is turned round to map x to 3.
          if (!mm.is_statevar(x)) std::swap(x, y);
          if (mm.is_statevar(x)) subst[x] = y;
        } else if (mm.is_statevar(a)) {
          subst[a] = l.negative() ? tm->false_term : tm->true_term;
        }
      }
      step.clear();
      for (const Term_* q : preds) {
        // Each predicate gets its own copy of the map and its own marks, so whatever one
        // substitution leaves in them cannot reach the next.
        hsh::HashMap<const Term_*, const Term_*> map = subst;
        std::vector<bool> marks;
        const Term_* r = tm->substitute(q, map, marks, false);
        if (r == tm->true_term) step.emplace_back(q);
        if (r == tm->false_term) step.emplace_back(q, true);
      }
    }
    return true;
  }

 private:
  TermList preds;
};

}  // namespace

ProverState::ProverState(TermManager* tm) : mm(tm), ts(tm) {
  logger.enable_section("IC3");
}

// The prover was built over pointers to the logger, model manager and options, so it goes first,
// while its surroundings are still alive.
ProverState::~ProverState() {
  prover.reset();
}

// The learnt information has to be fetched before the old prover is destroyed. It is owned here
// and freed on return, so the new prover can use the passed pointer only during set_learnt_info.
// Clearing the status means a prove that throws later leaves no earlier answer behind.
void ProverState::reset() {
  std::unique_ptr<Prover::LearntInfo> learnt;
  if (prover) {
    learnt.reset(prover->get_learnt_info());
    prover.reset();
  }
  prover.reset(prover_maker != nullptr ? prover_maker(&logger, &mm, &om)
                                       : new_ic3_prover(&logger, &mm, &om, mode));
  status = l_Undef;
  prop_idx = -1;
  witness.clear();
  loopback = -1;
  if (search_bound_cb != nullptr) prover->set_search_bound_callback(search_bound_cb);
  if (param_region_cb != nullptr) prover->set_param_region_callback(param_region_cb);
  if (learnt) prover->set_learnt_info(learnt.get());
}

Environment::Environment(brox::Environment& solver_env)
    : state(std::make_unique<ProverState>(solver_env.get_term_manager())) {}

Environment::~Environment() = default;

ProverState& Environment::st() const {
  if (!state) throw Prover::error("invalid state", -1);
  return *state;
}

void Environment::add_state_var(const Term_* cur, const Term_* next) {
  ProverState& s = st();
  if (cur == nullptr || next == nullptr) throw Prover::error("Invalid state var arguments", -1);
  rewrap([&] { s.ts.add_state_var(cur, next); });
}

void Environment::set_init(const Term_* f) {
  ProverState& s = st();
  if (f == nullptr) throw Prover::error("Invalid init formula", -1);
  s.ts.set_init(f);
}

void Environment::set_trans(const Term_* f) {
  ProverState& s = st();
  if (f == nullptr) throw Prover::error("Invalid trans formula", -1);
  s.ts.set_trans(f);
}

// The returned index is the one prove and get_property take. A property added after initialize
// also goes to the model manager, which has already loaded the others. Any kind other than NO_KIND
// and LIVENESS is stored as an invariant.
size_t Environment::add_property(const Term_* f, int kind) {
  ProverState& s = st();
  if (kind == NO_KIND) throw Prover::error("invalid property kind", -1);
  if (f == nullptr) throw Prover::error("invalid property formula", -1);
  return rewrap([&] {
    s.ts.add_property(f, kind == LIVENESS ? Property::LIVENESS : Property::INVARIANT);
    if (s.initialized) s.mm.add_property(s.ts.properties.back());
    return s.ts.properties.size() - 1;
  });
}

void Environment::add_param(const Term_* p) {
  ProverState& s = st();
  if (p == nullptr) throw Prover::error("invalid param formula", -1);
  s.ts.add_parameter(p);
}

// Accepts Boolean atoms only: x < 5 passes, while its negation, a conjunction or a constant is
// refused. A compound condition has to be added atom by atom.
void Environment::add_predicate(const Term_* p) {
  ProverState& s = st();
  TermManager* tm = s.ts.tm;
  const Symbol* h = p != nullptr ? p->get_symbol() : nullptr;
  if (p == nullptr || p->get_type() != tm->bool_type || h == tm->and_symbol || h == tm->or_symbol ||
      h == tm->not_symbol || h == tm->iff_symbol || h == tm->true_symbol || h == tm->false_symbol) {
    throw Prover::error("invalid predicate formula", -1);
  }
  s.ts.add_predicate(p);
}

void Environment::set_kzeno_time_var(const Term_* v) {
  ProverState& s = st();
  if (v == nullptr) throw Prover::error("invalid kzeno time var", -1);
  s.ts.set_kzeno_time_var(v);
}

void Environment::set_kzeno_bound(uint64_t prop_idx, const Term_* b) {
  ProverState& s = st();
  if (b == nullptr) throw Prover::error("invalid kzeno bound", -1);
  s.ts.add_kzeno_bound(prop_idx, b);
}

void Environment::add_diverging_var_predicate(const Term_* v, const Term_* p) {
  ProverState& s = st();
  if (v == nullptr) throw Prover::error("invalid term", -1);
  if (p == nullptr) throw Prover::error("invalid predicate", -1);
  s.ts.add_diverging_var_predicate(v, p);
}

// Once initialized, the model manager has its own loaded model, so the constraint goes to both
// places. Updating only the transition system would leave the loaded model without it.
void Environment::add_init_constraint(const Term_* f) {
  ProverState& s = st();
  if (!s.initialized) throw Prover::error("state not initialized", -1);
  rewrap([&] {
    s.ts.add_init(f);
    s.mm.add_init_constraint(f);
  });
}

void Environment::add_trans_constraint(const Term_* f) {
  ProverState& s = st();
  if (!s.initialized) throw Prover::error("state not initialized", -1);
  rewrap([&] {
    s.ts.add_trans(f);
    s.mm.add_trans_constraint(f);
  });
}

size_t Environment::num_state_vars() const {
  ProverState& s = st();
  if (!s.initialized) throw Prover::error("prover not initialized", -1);
  return s.ts.statevars.size();
}

std::pair<const Term_*, const Term_*> Environment::get_state_var(size_t i) const {
  ProverState& s = st();
  if (!s.initialized) throw Prover::error("prover not initialized", -1);
  if (i >= s.ts.statevars.size()) throw Prover::error("invalid index for state var", -1);
  return s.ts.statevars[i];
}

const Term_* Environment::get_init() const {
  ProverState& s = st();
  if (s.ts.init == nullptr) throw Prover::error("init formula not set", -1);
  return s.ts.init;
}

const Term_* Environment::get_trans() const {
  ProverState& s = st();
  if (s.ts.trans == nullptr) throw Prover::error("trans formula not set", -1);
  return s.ts.trans;
}

size_t Environment::num_properties() const {
  return st().ts.properties.size();
}

const Term_* Environment::get_property(size_t i) const {
  ProverState& s = st();
  if (i >= s.ts.properties.size()) throw Prover::error("invalid index for property", -1);
  return s.ts.properties[i].formula;
}

int Environment::get_property_kind(size_t i) const {
  ProverState& s = st();
  if (i >= s.ts.properties.size()) throw Prover::error("invalid index for property", -1);
  switch (s.ts.properties[i].property_kind) {
    case Property::INVARIANT:
      return INVARIANT;
    case Property::LIVENESS:
      return LIVENESS;
  }
  return NO_KIND;
}

size_t Environment::num_params() const {
  return st().ts.params.size();
}

const Term_* Environment::get_param(size_t i) const {
  ProverState& s = st();
  if (i >= s.ts.params.size()) throw Prover::error("invalid index for param", -1);
  return s.ts.params[i];
}

size_t Environment::num_predicates() const {
  return st().ts.predicates.size();
}

const Term_* Environment::get_predicate(size_t i) const {
  ProverState& s = st();
  if (i >= s.ts.predicates.size()) throw Prover::error("invalid index for predicate", -1);
  return s.ts.predicates[i];
}

void Environment::set_verbosity(unsigned n) {
  // Maps 0, 1, 2 and anything higher to levels 0, 3, 4 and 5. A setting of 1 thus already reaches
  // level 3, at which initialize logs the model statistics.
  st().logger.verbosity = n == 0 ? 0 : n == 1 ? 3 : n == 2 ? 4 : 5;
}

void Environment::set_timing(bool on) {
  st().om.timing = on;
}

void Environment::set_option(const std::string& name, const std::string& value) {
  ProverState& s = st();
  std::vector<std::string> parts;
  auto tok = str::get_tokenizer(name, ".");
  for (auto it = tok.begin(); it != tok.end(); ++it) parts.push_back(*it);
  rewrap([&] {
    if (parts.size() == 2) {
      s.om.set_option(parts[0], parts[1], value);
    } else {
      s.om.set_option("", name, value);
    }
  });
}

void Environment::set_option(const std::string& section, const std::string& name,
                             const std::string& value) {
  ProverState& s = st();
  rewrap([&] { s.om.set_option(section, name, value); });
}

void Environment::parse_options(const std::string& text) {
  ProverState& s = st();
  rewrap([&] {
    std::istringstream in(text);
    if (!s.om.load(in)) throw Prover::error("Error reading configuration", -1);
  });
}

std::string Environment::options_help() const {
  ProverState& s = st();
  return rewrap([&] {
    std::ostringstream out;
    s.om.print_help(out, true, true);
    return out.str();
  });
}

// Runs once. The model is loaded first because the options are then adjusted to its features, and
// initialized is set only after loading and the mode check have succeeded.
void Environment::initialize(int mode) {
  ProverState& s = st();
  if (s.initialized) throw Prover::error("already initialized", -1);
  rewrap([&] {
    s.mm.init(s.ts);
    s.logger("IC3") << loglevel(3) << "input model statistics:\n" << s.mm.stats_str() << endlog;
    // The cast turns a negative mode into a very large number, so one comparison rejects both -1
    // and 7.
    if (static_cast<unsigned>(mode) > 6) throw Prover::error("unknown operating mode", -1);
    s.prover.reset();
    s.status = l_Undef;
    s.om.update_options(s.mm.get_features());
    s.mode = mode;
    s.initialized = true;
    // The builder is chosen once, from the option's value at this moment. The abstract one takes a
    // copy of the predicates, so those added later do not show up in its steps.
    if (s.om.ic3abs.abstract_cex) {
      s.mm.add_witness_builder(new AbstractWitnessBuilder(s.ts.predicates));
    } else {
      s.mm.add_witness_builder(new VisibleVarsWitnessBuilder(&s.mode, &s.om, &s.ts));
    }
  });
}

// The pointer is only stored, and reaches a prover when the next prove builds one. It has to stay
// valid for as long as provers use it.
void Environment::set_search_bound_callback(const Prover::SearchBoundCallback* cb) {
  st().search_bound_cb = cb;
}

void Environment::set_param_region_callback(Prover::ParamRegionCallback* cb) {
  st().param_region_cb = cb;
}

// Error codes tell the causes apart: -2 for a bad index, -3 before initialize, -4 for an unknown
// answer. If the run throws, the status stays undefined from the reset, and witness refuses to
// answer.
bool Environment::prove(uint64_t prop_idx) {
  ProverState& s = st();
  if (prop_idx >= s.ts.properties.size()) throw Prover::error("invalid property index", -2);
  if (!s.initialized) throw Prover::error("solver not initialized", -3);
  try {
    s.reset();
    const double t0 = get_cpu_time_sec();
    const uint64_t m0 = get_mem_used_bytes();
    const lbool r = s.prover->prove(static_cast<int>(prop_idx));
    const uint64_t m1 = get_mem_used_bytes();
    s.last_time = get_cpu_time_sec() - t0;
    // The sizes are unsigned, so a run that ends with less memory in use is recorded as 0 instead
    // of wrapping round.
    s.last_mem = m1 > m0 ? m1 - m0 : 0;
    if (r == l_Undef) {
      s.status = l_Undef;
      s.prop_idx = -1;
      throw Prover::error("selected algorithm returned unknown", -4);
    }
    s.status = r;
    s.prop_idx = static_cast<int>(prop_idx);
    return r == l_True;
  } catch (const Prover::error& e) {
    // An engine error keeps its code here, including the -4 thrown above.
    throw Prover::error(e.what(), e.code());
  } catch (const Exception& e) {
    throw Prover::error(e.what(), -1);
  }
}

// Computed anew on each call. A violated property gives a trace of steps, a proved one the clauses
// of its invariant.
TermList Environment::witness() {
  ProverState& s = st();
  s.witness.clear();
  s.loopback = -1;
  // A failed witness leaves no property to hand to the model manager.
  if (s.status == l_Undef || !s.prover || s.prop_idx < 0) {
    throw Prover::error("prover status is undef", -1);
  }
  try {
    if (s.status == l_False) {
      s.loopback = s.prover->get_counterexample_trace(s.witness);
      if (s.loopback == -2) throw Prover::error("error computing counterexample trace", -1);
    } else if (!s.prover->get_final_invariant(s.witness)) {
      throw Prover::error("error retrieving witness", -1);
    }
    // A builder receives the loopback by reference and may change it, so it is copied back after
    // the model manager has run them.
    int32_t loop = s.loopback;
    s.mm.set_witness(s.prop_idx, s.status == l_True ? Property::HOLDS : Property::VIOLATED,
                     s.witness, loop);
    s.loopback = loop;
    if (s.om.ic3core.debug_check_witness) {
      WitnessChecker checker(&s.mm, IC3SolverFactory::get(&s.om), true);
      s.logger << loglevel(3) << "DEBUG: checking witness correctness" << endlog;
      TermList diverging;
      if (s.status == l_False) s.prover->get_counterexample_diverging_vars(diverging);
      const TermList preds = s.status == l_True ? s.prover->get_invariant_predicates() : TermList();
      // An invariant over an abstraction is one of the model in its
      // current form, where the predicates live.
      const bool ok =
          preds.empty()
              ? checker.check(s.prop_idx, diverging, s.prover->get_invariant_depth(),
                              s.prover->get_invariant_property())
              : WitnessChecker(&s.mm, IC3SolverFactory::get(&s.om), false)
                    .check_abstract_induction(s.prop_idx, s.prover->get_invariant_depth(), preds);
      if (!ok) {
        throw Prover::error("invalid witness", -1);
      }
    }
  } catch (const Exception& e) {
    // Makes later calls stop at the check above until another prove sets the index again. The
    // error leaves with code -1 whatever it had before.
    s.prop_idx = -1;
    throw Prover::error(e.what(), -1);
  }
  TermManager* tm = s.ts.tm;
  TermList out;
  // No steps at all gives a single null, which a reader takes as the end at once.
  if (s.witness.empty()) {
    out.push_back(nullptr);
    return out;
  }
  // A reader takes a null term where a step would start for the end, so
  // an empty step goes out as its constant: an invariant's empty clause
  // (no reachable state) as false, a trace's step with no values as true.
  const Term_* empty = s.status == l_True ? tm->false_term : tm->true_term;
  for (const Cube& step : s.witness) {
    // Applications in the initial states, the transitions and the property
    // that meet at one argument give one literal each: list it once.
    hsh::HashSet<const Term_*> listed;
    for (TheoryLit l : step) {
      const Term_* t = lit_term(tm, l);
      if (listed.insert(t).second) out.push_back(t);
    }
    if (step.empty()) out.push_back(empty);
    out.push_back(nullptr);
  }
  // Steps {a} and {b, c} come out as a, null, b, c, null, null.
  out.push_back(nullptr);
  return out;
}

int Environment::witness_loopback() const {
  ProverState& s = st();
  // Only witness fills the loopback, so it has to be called first. The value stays negative for a
  // proved property.
  if (s.loopback < 0) throw Prover::error("invalid loopback", -1);
  return s.loopback;
}

TermList Environment::witness_diverging_vars() {
  // Before any prove there is no prover to ask.
  if (!state || !state->prover) throw Prover::error("undefined prover status", -1);
  TermList out;
  state->prover->get_counterexample_diverging_vars(out);
  return out;
}

StatList Environment::stats() const {
  ProverState& s = st();
  if (!s.prover) throw Prover::error("undefined prover status", -1);
  StatList out = s.prover->get_stats();
  add_stat(out, "total_time", s.last_time);
  // Shifting by 20 turns bytes into whole mebibytes, rounding down: 3500000 bytes are reported as
  // 3. Time and memory are those of the last prove that returned from the engine without throwing.
  add_stat(out, "mem_used_mb", static_cast<uint64_t>(s.last_mem >> 20));
  return out;
}

}  // namespace brox::ic3
