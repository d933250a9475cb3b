// The model transformations and the witness builders that bring witnesses
// of a transformed model back to the model before the transformation.
//
// Where two operands of a call would make new terms, they are made in
// statements of their own, the last operand first: the solver numbers terms
// in the order they are made and its search follows the numbers, so that
// order is written here rather than left to the compiler's order of
// evaluating arguments.
#include <algorithm>
#include <memory>
#include <numeric>

#include "ic3smt/model/ModelManager.h"
#include "smtsolver/preprocessing/ConstraintEncoder.h"
#include "smtsolver/preprocessing/RewriteStack.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

namespace {

// Expands the constants that stood for if-then-else terms back into them,
// nested abbreviations fully.
class TermIteWitnessBuilder : public PropertyWitnessBuilder {
 public:
  // Rebuilds the map from each constant to its full term by walking the stack in order, then
  // rewrites every literal of the witness with it.
  bool operator()(ModelManager& mm, const Property&, CubeList& w, int32_t&) override {
    TermManager* tm = mm.get_term_manager();
    hsh::HashMap<const Term_*, const Term_*> m;
    for (RewriteStep* step : stack) {
      hsh::HashMap<const Term_*, const Term_*> memo = m;
      std::vector<bool> marks;
      // Each source is expanded with the entries found so far, so a later step may mention an
      // earlier constant. With k1 for ite(a, x, y) and then k2 for ite(b, k1, z), k2 maps to
      // ite(b, ite(a, x, y), z).
      m[step->dst()] = tm->substitute(step->src(), memo, marks, false);
    }
    if (m.empty()) return true;
    for (Cube& element : w) {
      for (TheoryLit& l : element) {
        hsh::HashMap<const Term_*, const Term_*> memo = m;
        std::vector<bool> marks;
        l = TheoryLit(tm->substitute(l.atom(), memo, marks, false), l.negative());
      }
    }
    return true;
  }

  RewriteStack stack;
};

// The artificial first step marked by the premise: a trace loses it, an
// invariant loses the clauses that only hold in it and the premise itself.
class InitialResetWitnessBuilder : public PropertyWitnessBuilder {
 public:
  explicit InitialResetWitnessBuilder(TheoryLit premise) : premise(premise) {}

  // For a violated property w is a trace with one cube for each state; for one that holds, each
  // element of w is a clause of the invariant.
  bool operator()(ModelManager&, const Property& p, CubeList& w, int32_t& loopback) override {
    bool remove_empty = false;
    if (p.property_status == Property::VIOLATED) {
      if (w.empty()) return true;
      // The first state is the artificial one and has no counterpart in the earlier model, so its
      // cube is emptied here and erased below.
      w[0].clear();
      remove_empty = true;
    }
    for (Cube& element : w) {
      Cube kept;
      bool drop_element = false;
      for (TheoryLit l : element) {
        if (l.atom() != premise.atom()) {
          // In an invariant, a literal of the opposite sign to the premise is true in every state
          // after the first, so its clause says nothing about those states. With premise r, the
          // clause (not r or x) is dropped whole, while (r or x) becomes x.
          kept.push_back(l);
        } else if (p.property_status == Property::HOLDS && l.negative() != premise.negative()) {
          drop_element = true;
        }
      }
      if (drop_element) {
        kept.clear();
        remove_empty = true;
      }
      element.swap(kept);
    }
    if (remove_empty) {
      w.erase(std::remove_if(w.begin(), w.end(), [](const Cube& c) { return c.empty(); }), w.end());
      // The loop index moves down with the erased first state, so 3 becomes 2; a negative index is
      // left alone.
      if (loopback >= 0) --loopback;
    }
    return true;
  }

 private:
  TheoryLit premise;
};

class FunctionalWitnessBuilder : public InitialResetWitnessBuilder {
 public:
  FunctionalWitnessBuilder(TheoryLit premise, const Term_* reset_var)
      : InitialResetWitnessBuilder(premise), reset_var(reset_var) {}

  // The base builder must run first: it takes out the artificial step and the validity literals,
  // which leaves only the reset variable to deal with.
  bool operator()(ModelManager& mm, const Property& p, CubeList& w, int32_t& loopback) override {
    InitialResetWitnessBuilder::operator()(mm, p, w, loopback);
    if (p.property_status == Property::HOLDS) {
      // Every state of the loaded model is one after the reset step: a
      // clause with the negated reset variable holds there and goes, the
      // reset variable itself leaves the clauses it is in.
      w.erase(std::remove_if(w.begin(), w.end(),
                             [&](const Cube& clause) {
                               return std::any_of(clause.begin(), clause.end(), [&](TheoryLit l) {
                                 return l.atom() == reset_var && l.negative();
                               });
                             }),
              w.end());
      for (Cube& clause : w) {
        clause.erase(std::remove_if(clause.begin(), clause.end(),
                                    [&](TheoryLit l) { return l.atom() == reset_var; }),
                     clause.end());
      }
      return true;
    }
    if (p.property_status != Property::VIOLATED) return true;
    // Only literals are erased here. A state whose cube becomes empty stays in the trace, so the
    // positions and the loop index still agree.
    for (Cube& step : w) {
      step.erase(std::remove_if(step.begin(), step.end(),
                                [&](TheoryLit l) { return l.atom() == reset_var; }),
                 step.end());
    }
    return true;
  }

 private:
  const Term_* reset_var;
};

// A trace loses the property variable; an invariant reads the property
// itself for it, which the variable equals in every reachable state.
class SimplePropertyWitnessBuilder : public PropertyWitnessBuilder {
 public:
  SimplePropertyWitnessBuilder(const Term_* prop_var, const Term_* formula)
      : prop_var(prop_var), formula(formula) {}

  bool operator()(ModelManager& mm, const Property& p, CubeList& w, int32_t&) override {
    const bool invariant = p.property_status == Property::HOLDS;
    const TheoryLit defined = literal_of(mm.get_term_manager(), formula);
    for (Cube& element : w) {
      if (invariant) {
        for (TheoryLit& l : element) {
          // The sign is carried over: the negated property variable becomes the negated property
          // literal.
          if (l.atom() == prop_var) l = l.negative() ? ~defined : defined;
        }
        continue;
      }
      element.erase(std::remove_if(element.begin(), element.end(),
                                   [&](TheoryLit l) { return l.atom() == prop_var; }),
                    element.end());
    }
    return true;
  }

 private:
  const Term_* prop_var;
  const Term_* formula;
};

// Every parameter keeps its value.
const Term_* trans_params(ModelManager& mm) {
  TermManager* tm = mm.get_term_manager();
  const Term_* r = tm->true_term;
  for (const Term_* p : mm.parameters()) r = tm->make_and(r, make_value_equal(tm, p, mm.next(p)));
  return r;
}

// A Boolean symbol is made just to obtain an unused name; the variable that gets the name is
// created by the caller.
std::string unique_name(TermManager* tm, const std::string& base) {
  return tm->make_unique_symbol(base, tm->bool_type)->get_name();
}

}  // namespace

// Every non-parameter variable takes its next value from a fresh input, and the old constraints
// move into a validity bit. State 0 has reset true and valid false; in state 1 valid tells whether
// the initial formula holds there; from then on it stays true only while each step satisfies the
// old transition formula.
void ModelManager::make_functional() {
  if (functional) return;
  // A reset made by add_initial_reset comes without a premise and cannot be combined with this
  // form, hence the exception. With a premise, this encoding is already in place and must not be
  // applied twice.
  if (reset_var != nullptr) {
    if (property_premise == nullptr) throw error("initial reset detected, can't make functional");
    return;
  }
  TermSet params_set;
  for (const Term_* p : params) params_set.insert(p);
  const Term_* e = tm->true_term;
  // The list is taken before the reset and valid variables exist: their next values are fixed by
  // the transition formula and not by inputs.
  const TermList vars = state_vars;
  for (const Term_* x : vars) {
    // Parameters get no input, because trans_params ties their next value to the current one.
    if (params_set.contains(x)) continue;
    const Term_* i = aux_var(std::string(".input") + x->get_symbol()->get_name(), x->get_type());
    add_input_var(i);
    e = tm->make_and(e, make_value_equal(tm, next(x), i));
  }
  std::sort(input_vars.begin(), input_vars.end(), term_lt);
  const Term_* init_next = to_next(init_formula);
  const Term_* r = new_state_var(tm->bool_type, unique_name(tm, ".reset"));
  const Term_* v = new_state_var(tm->bool_type, unique_name(tm, ".valid"));
  const Term_* rn = next(r);
  const Term_* vn = next(v);
  init_formula = tm->make_and(r, tm->make_not(v));
  // The step out of the reset state is exempt from the old transition formula; every later step
  // needs both a valid start state and that formula.
  const Term_* running = tm->make_or(r, tm->make_and(v, trans_formula));
  // Out of the reset state, the initial formula must hold in the next state for that state to be
  // valid.
  const Term_* valid = tm->make_and(tm->make_or(tm->make_not(r), init_next), running);
  const Term_* params_kept = trans_params(*this);
  const Term_* stays_valid = tm->make_iff(vn, valid);
  trans_formula =
      tm->make_and(tm->make_and(tm->make_and(tm->make_not(rn), stays_valid), e), params_kept);
  functional = true;
  features |= FEAT_FUNCTIONAL;
  const Term_* not_v = tm->make_not(v);
  // Freely chosen inputs can reach states the old model does not have. Valid is false there, so
  // the property holds trivially and no false violation arises.
  for (Property& p : props) p.formula = tm->make_or(not_v, p.formula);
  reset_var = r;
  // make_simple_property relies on the premise being this same term, since it finds it in the
  // property by substitution.
  property_premise = not_v;
  add_witness_builder(new FunctionalWitnessBuilder(literal_of(tm, not_v), r));
}

void ModelManager::remove_ites() {
  auto builder = std::make_unique<TermIteWitnessBuilder>();
  ConstraintEncoder::config cfg;
  cfg.term_elimination = true;
  // The simplification needs the term manager's simplifier; without one
  // the encoding alone is done.
  cfg.ite_simplification = tm->simplify_enabled;
  ConstraintEncoder encoder(tm, cfg, &builder->stack);
  TermList constraints;
  init_formula = encoder.encode(init_formula, &constraints);
  for (Property& p : props) p.formula = encoder.encode(p.formula, &constraints);
  TermSet seen;
  TermList unique;
  for (const Term_* c : constraints) {
    // The initial formula and the properties share one constraint list, so repeated constraints
    // are kept once, in the order first met.
    if (seen.insert(c).second) unique.push_back(c);
  }
  trans_formula = encoder(trans_formula);
  TermList added;
  for (const Term_* k : encoder.get_added_constants()) added.push_back(k);
  // Without new constants no witness needs translating, so the builder is discarded; the formulas
  // keep their encoded form.
  if (added.empty()) return;
  std::sort(added.begin(), added.end(), term_lt);
  std::sort(unique.begin(), unique.end(), term_lt);
  for (const Term_* k : added) {
    const std::string name = std::string(k->get_symbol()->get_name()) + ".next";
    add_state_var(k, tm->make_constant(tm->make_symbol(name, k->get_type())));
  }
  // Both variable lists are permuted by one index order, because equal positions must remain
  // partners. Identifiers 9, 4, 7 give the order 1, 2, 0.
  std::vector<size_t> order(state_vars.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return state_vars[a]->get_id() < state_vars[b]->get_id(); });
  TermList cur, nxt;
  for (size_t i : order) {
    cur.push_back(state_vars[i]);
    nxt.push_back(next_state_vars[i]);
  }
  state_vars.swap(cur);
  next_state_vars.swap(nxt);
  const Term_* d = tm->true_term;
  for (const Term_* c : unique) d = tm->make_and(d, c);
  init_formula = tm->make_and(init_formula, d);
  // The transition formula constrains only the state a step starts from. The last state of a trace
  // starts no step, so the property is weakened with the negated definitions: a violation counts
  // only where the new constants have their defined values.
  trans_formula = tm->make_and(trans_formula, d);
  for (Property& p : props) p.formula = tm->make_or(tm->make_not(d), p.formula);
  add_witness_builder(builder.release());
}

// Replaces the initial formula by one Boolean variable and imposes the old one on the state after
// the first step. A purely Boolean initial formula is left as it is.
void ModelManager::add_initial_reset() {
  if (reset_var != nullptr) return;
  const uint32_t f = extract_features(init_formula);
  if (f == 0 || f == FEAT_BOOL) return;
  const Term_* r = new_state_var(tm->bool_type, unique_name(tm, ".reset"));
  const Term_* rn = next(r);
  // The artificial state satisfies none of the old constraints by necessity, so every property is
  // made true in it.
  for (Property& p : props) p.formula = tm->make_or(r, p.formula);
  const Term_* init_next = to_next(init_formula);
  const Term_* t = trans_formula;
  init_formula = r;
  const Term_* after_reset = tm->make_or(r, t);
  // The old transition formula is not enforced on the reset step, so the parameters are tied
  // across it explicitly.
  const Term_* starts = tm->make_and(init_next, trans_params(*this));
  const Term_* body = tm->make_and(tm->make_or(tm->make_not(r), starts), after_reset);
  trans_formula = tm->make_and(tm->make_not(rn), body);
  functional = false;
  reset_var = r;
  add_witness_builder(new InitialResetWitnessBuilder(TheoryLit(r)));
}

// Requires a valid index into the properties. The new variable is defined as equal to the
// property, and the property then refers only to it and to the premise, if there is one.
void ModelManager::make_simple_property(size_t prop_idx) {
  const Term_* pr = get_property_premise();
  const Term_* f = props[prop_idx].formula;
  if (pr != nullptr) {
    hsh::HashMap<const Term_*, const Term_*> m;
    // Replacing the premise by false leaves the bare property: (premise or P) becomes P.
    m[pr] = tm->false_term;
    std::vector<bool> m_marks;
    f = tm->substitute(f, m, m_marks, false);
  }
  if (is_statevar(f)) return;
  const Term_* v =
      new_state_var(tm->bool_type, unique_name(tm, ".prop" + std::to_string(prop_idx)));
  const Term_* vn = next(v);
  const Term_* fn = to_next(f);
  const Term_* next_link = tm->make_iff(vn, fn);
  // The definition is stated for both ends of the step, so the variable is also right in the last
  // state of a trace.
  const Term_* link = tm->make_and(tm->make_iff(v, f), next_link);
  if (pr != nullptr) {
    // The premise is true in the initial state, so the property holds there whatever the
    // variable's value, and the initial formula needs no definition.
    props[prop_idx].formula = tm->make_or(pr, v);
  } else {
    props[prop_idx].formula = v;
    // Without a premise the initial state is checked too, so the variable must be defined there as
    // well.
    init_formula = tm->make_and(init_formula, tm->make_iff(v, f));
  }
  trans_formula = tm->make_and(trans_formula, link);
  functional = false;
  add_witness_builder(new SimplePropertyWitnessBuilder(v, f));
}

// K counts the steps that start in a state satisfying c: the property's
// violations for k-liveness; for k-zeno, the samples taken once the time
// has passed the recorded time plus the bound.
void ModelManager::setup_klive(size_t prop_idx, bool kzeno, bool fixed_bound) {
  if (prop_idx >= klive_data.size() || prop_idx >= props.size()) {
    throw error("invalid klive property index");
  }
  KLiveData& d = klive_data[prop_idx];
  if (kzeno && d.kzeno_bound == nullptr) throw error("no kzeno bound for the property");
  if (d.initialized) throw error("klive data already initialized for property");
  const Term_* p = props[prop_idx].formula;
  const std::string id = std::to_string(p->get_id());
  KLiveData r;
  const Term_* c = tm->make_not(p);
  if (kzeno) {
    // A bound stored by a caller that named no time variable: refused
    // rather than dereferenced.
    if (kzeno_time_var == nullptr) throw error("no kzeno time variable");
    const DataType* time_sort = kzeno_time_var->get_type();
    const Term_* t = new_state_var(time_sort, ".{kz-T}" + id);
    const Term_* b = d.kzeno_bound;
    const Term_* s = nullptr;
    const Term_* bv = nullptr;
    if (!fixed_bound) {
      s = new_state_var(tm->bool_type, ".{kz-T-set}" + id);
      bv = new_state_var(time_sort, ".{kz-B}" + id);
    }
    TermList bound_vars;
    // The bound may mention only non-Boolean state variables, since each is copied into a new
    // state variable through an equality.
    collect_vars(b, bound_vars);
    for (const Term_* u : bound_vars) {
      if (!is_statevar(u)) throw error("non-state var found in kzeno bound");
      if (u->get_type() == tm->bool_type) throw error("Boolean var found in kzeno bound");
    }
    const Term_* eq = tm->make_equal(kzeno_time_var, t);
    // The recorded time, and below the copies of the bound's variables, keep their values over a
    // step when this formula holds.
    const Term_* keep = tm->make_equal(t, next(t));
    TermList frozen;
    for (const Term_* u : bound_vars) {
      const Term_* cu = new_state_var(
          u->get_type(), ".{kz-" + std::string(u->get_symbol()->get_name()) + "}" + id);
      eq = tm->make_and(eq, tm->make_equal(u, cu));
      keep = tm->make_and(keep, tm->make_equal(cu, next(cu)));
      frozen.push_back(cu);
    }
    // The bound now reads the copies, so it keeps the value it had when they were last recorded,
    // even if the original variables change.
    if (!bound_vars.empty()) b = tm->substitute(b, bound_vars, frozen);
    // In both cases time_set is a formula that forces the recorded values to stay: the new flag
    // implies keep through the transition formula, while with a fixed bound it is keep itself.
    if (s != nullptr) {
      trans_formula = tm->make_and(trans_formula, tm->make_or(tm->make_not(s), keep));
      r.time_set = s;
    } else {
      r.time_set = keep;
    }
    // True while the time is at most the recorded time plus the bound; the negation below means
    // the limit is exceeded. With a recorded time of 3 and a bound of 2, that happens above 5.
    const Term_* passed = tm->make_leq(kzeno_time_var, tm->make_plus(t, bv != nullptr ? bv : b));
    const Term_* not_passed = tm->make_not(passed);
    const Term_* cond = tm->make_and(tm->make_not(p), not_passed);
    const Term_* sv = new_state_var("sv");
    const Term_* svn = next(sv);
    init_formula = tm->make_and(init_formula, tm->make_not(sv));
    const Term_* copied = tm->make_and(cond, next(eq));
    const Term_* sampled = tm->make_or(tm->make_not(svn), copied);
    // A step either samples or keeps the recorded values. A sample must start in a violating state
    // beyond the limit, and it records the time and the bound's variables of the next state.
    trans_formula = tm->make_and(trans_formula, tm->make_and(tm->make_or(svn, keep), sampled));
    // The sample variable is true in the state after the sampling step, so the counter rises one
    // step later.
    c = sv;
    r.time_copy = t;
    r.bound_var = bv;
    r.kzeno_bound = b;
    r.sample_var = sv;
  }
  const Term_* k = new_state_var(tm->rat_type, ".{kz-K}" + id);
  const Term_* kn = next(k);
  init_formula = tm->make_and(init_formula, tm->make_equal(k, tm->make_number(0)));
  // Exactly one of the two updates applies on each step. If c is false, true, true, false in
  // successive states, the counter reads 0, 0, 1, 2 and then 2.
  const Term_* held = tm->make_or(c, tm->make_equal(kn, k));
  const Term_* counted = tm->make_equal(kn, tm->make_plus(k, tm->make_number(1)));
  trans_formula =
      tm->make_and(trans_formula, tm->make_and(tm->make_or(tm->make_not(c), counted), held));
  r.counter = k;
  r.initialized = true;
  // Stored last, so the record counts as initialized only once the whole encoding has been built.
  d = r;
}

}  // namespace brox::ic3
