#include "smtsolver/opt/LinearOptimum.h"

#include "smtsolver/dpll/OptimizationHook.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/opt/LaOptSearch.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/preprocessing/ToplevelPropagator.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

namespace {

constexpr size_t max_consistency_pairs = 5000;

}  // namespace

bool LinearOptimum::IdLess::operator()(const Term_* a, const Term_* b) const {
  return a->get_id() < b->get_id();
}

LinearOptimum::LinearOptimum(OptEnvironment* env, const Term_* term, bool maximize)
    : env(env), manager(env->get_term_manager()), maximize(maximize) {
  std::vector<const Term_*> formulas;
  env->get_asserted_formulas(formulas);
  for (const Term_* f : formulas) read_formula(read_as_linear(f));
  const Term_* goal = read_as_linear(term);
  add_consistency();
  for (size_t i = 0; i < definitions.size(); ++i) read_formula(definitions[i]);
  // Always maximized: a minimized objective is maximized negated.
  linear = linear && read_term(goal, QNumber(maximize ? 1 : -1), objective);
  find_component();
}

const Term_* LinearOptimum::read_as_linear(const Term_* t) {
  if (!linear || t->get_arity() == 0) return t;
  if (auto done = as_linear.find(t); done != as_linear.end()) return done->second;
  TermManager* m = manager;
  const auto readable = [&](const Term_* a) {
    return is_arith(a) || a->get_type() == m->bool_type;
  };
  std::vector<const Term_*> args;
  bool changed = false;
  for (uint64_t i = 0; i < t->get_arity(); ++i) {
    args.push_back(read_as_linear(t->get_child(i)));
    changed = changed || args.back() != t->get_child(i);
  }
  const Symbol* s = t->get_symbol();
  const Term_* r = t;
  if (m->is_uninterpreted_function(s)) {
    for (const Term_* a : args) linear = linear && readable(a);
    if (!readable(t)) linear = false;
    if (!linear) return t;
    r = fresh(".lin_app", t->get_type());
    applications.push_back({s, args, r});
    ties.push_back(is_arith(t) ? m->make_equal(r, t) : m->make_iff(r, t));
  } else if (m->is_term_ite(s) && is_arith(t)) {
    r = fresh(".lin_ite", t->get_type());
    const Term_* c = args[0];
    const auto equal = [m](const Term_* a, const Term_* b) {
      return m->make_and(m->make_leq(a, b), m->make_leq(b, a));
    };
    definitions.push_back(m->make_and(m->make_or(m->make_not(c), equal(r, args[1])),
                                      m->make_or(c, equal(r, args[2]))));
    ties.push_back(m->make_equal(r, t));
  } else if (changed) {
    r = m->make_term(s, args);
  }
  as_linear.emplace(t, r);
  return r;
}

void LinearOptimum::add_consistency() {
  TermManager* m = manager;
  // Written with inequalities alone: an equality atom the search makes
  // false would be a disequality, which the simplex's region optimum
  // cannot take.
  const auto same = [m](const Term_* a, const Term_* b) {
    if (a->get_type() == m->bool_type) return m->make_iff(a, b);
    return m->make_and(m->make_leq(a, b), m->make_leq(b, a));
  };
  const auto apart = [m](const Term_* a, const Term_* b) {
    if (a->get_type() == m->bool_type) return m->make_not(m->make_iff(a, b));
    return m->make_or(m->make_not(m->make_leq(a, b)), m->make_not(m->make_leq(b, a)));
  };
  // Quadratic in the applications of one function: past a bound the
  // reading gives up and the other searches run.
  size_t pairs = 0;
  for (size_t i = 0; i < applications.size() && linear; ++i) {
    for (size_t j = i + 1; j < applications.size() && linear; ++j) {
      const Application& a = applications[i];
      const Application& b = applications[j];
      if (a.function != b.function) continue;
      if (++pairs > max_consistency_pairs) {
        linear = false;
        break;
      }
      const Term_* clause = same(a.value, b.value);
      for (size_t k = 0; k < a.arguments.size(); ++k) {
        clause = m->make_or(clause, apart(a.arguments[k], b.arguments[k]));
      }
      consistency.push_back(clause);
      definitions.push_back(clause);
    }
  }
}

void LinearOptimum::push_tied() {
  env->push_quietly();
  try {
    for (const Term_* t : ties) env->assert_quietly(t);
    // Implied by the ties; stated, they keep the functions' consistency in
    // the atoms the search tells the simplex.
    for (const Term_* c : consistency) env->assert_quietly(c);
  } catch (...) {
    env->pop_quietly();
    throw;
  }
}

void LinearOptimum::find_component() {
  // The constants linked to the objective's through shared atoms: the
  // objective's optimum over a region depends on their constraints alone.
  for (const auto& [v, c] : objective.coefficients) component.insert(v);
  for (bool grown = true; grown;) {
    grown = false;
    for (const Atom& a : atoms) {
      bool linked = false;
      for (const auto& [v, c] : a.form.coefficients) linked = linked || component.contains(v);
      if (!linked) continue;
      for (const auto& [v, c] : a.form.coefficients) grown = component.insert(v).second || grown;
    }
  }
  for (const Term_* v : component) has_real = has_real || v->get_type() != manager->int_type;
}

bool LinearOptimum::in_component(const Atom& a) const {
  for (const auto& [v, c] : a.form.coefficients) {
    if (component.contains(v)) return true;
  }
  return false;
}

bool LinearOptimum::is_arith(const Term_* t) const {
  return t->get_type() == manager->int_type || t->get_type() == manager->rat_type;
}

void LinearOptimum::read_formula(const Term_* t) {
  if (!linear || !seen.emplace(t, true).second) return;
  const Symbol* s = t->get_symbol();
  if (t->get_arity() == 0 && !manager->is_interpreted(s)) return;  // a Boolean constant
  if (t == manager->true_term || t == manager->false_term) return;
  if (manager->equality_symbol_set.contains(s) && is_arith(t->get_child(0))) {
    Atom a{t, {}, true};
    linear = read_term(t->get_child(0), QNumber(1), a.form) &&
             read_term(t->get_child(1), QNumber(-1), a.form);
    atoms.push_back(std::move(a));
    return;
  }
  const SymbolTag::tag tag = manager->get_tag(s);
  if (tag == SymbolTag::LEQ) {
    Atom a{t, {}, false};
    linear = read_term(t->get_child(0), QNumber(1), a.form) &&
             read_term(t->get_child(1), QNumber(-1), a.form);
    atoms.push_back(std::move(a));
    return;
  }
  const bool boolean_equality =
      manager->equality_symbol_set.contains(s) && t->get_child(0)->get_type() == manager->bool_type;
  const bool boolean_ite = manager->is_term_ite(s) && t->get_type() == manager->bool_type;
  if (tag != SymbolTag::AND && tag != SymbolTag::OR && tag != SymbolTag::NOT &&
      tag != SymbolTag::IFF && !boolean_equality && !boolean_ite) {
    linear = false;
    return;
  }
  for (uint64_t i = 0; i < t->get_arity(); ++i) read_formula(t->get_child(i));
}

bool LinearOptimum::read_term(const Term_* t, const QNumber& scale, Form& out) {
  const Symbol* s = t->get_symbol();
  if (auto n = manager->number_values.find(s); n != manager->number_values.end()) {
    out.constant += scale * n->second;
    return true;
  }
  if (t->get_arity() == 0 && !manager->is_interpreted(s) && is_arith(t)) {
    out.coefficients[t] += scale;
    identity.emplace(t, t);
    return true;
  }
  const auto numeral = [this](const Term_* c) -> const QNumber* {
    auto n = manager->number_values.find(c->get_symbol());
    return n == manager->number_values.end() ? nullptr : &n->second;
  };
  switch (manager->get_tag(s)) {
    case SymbolTag::PLUS:
      for (uint64_t i = 0; i < t->get_arity(); ++i) {
        if (!read_term(t->get_child(i), scale, out)) return false;
      }
      return true;
    case SymbolTag::TIMES:
      if (t->get_arity() != 2) return false;
      if (const QNumber* q = numeral(t->get_child(0))) {
        return read_term(t->get_child(1), scale * *q, out);
      }
      if (const QNumber* q = numeral(t->get_child(1))) {
        return read_term(t->get_child(0), scale * *q, out);
      }
      return false;
    case SymbolTag::DIVIDE: {
      const QNumber* q = numeral(t->get_child(1));
      if (q == nullptr || q->is_zero()) return false;
      return read_term(t->get_child(0), scale / *q, out);
    }
    default:
      return false;
  }
}

const Term_* LinearOptimum::build(const Form& f,
                                  const std::map<const Term_*, const Term_*, IdLess>& image,
                                  bool with_constant) const {
  const Term_* sum = manager->make_number(with_constant ? f.constant : QNumber(0));
  for (const auto& [v, c] : f.coefficients) {
    sum = manager->make_plus(sum, manager->make_times(manager->make_number(c), image.at(v)));
  }
  return sum;
}

const Term_* LinearOptimum::fresh(const char* name) const {
  return fresh(name, manager->rat_type);
}

const Term_* LinearOptimum::fresh(const char* name, const DataType* sort) const {
  return manager->make_constant(manager->make_unique_symbol(name, sort));
}

QNumber LinearOptimum::model_number(const Term_* t) {
  const Term_* value = env->get_model_value(t);
  auto n = manager->number_values.find(value->get_symbol());
  if (n == manager->number_values.end()) throw Exception("optimizer: model value is not a number");
  return n->second;
}

int LinearOptimum::checked(const std::vector<const Term_*>& formulas, const Term_* read,
                           QNumber* value) {
  push_tied();
  try {
    for (const Term_* f : formulas) env->assert_quietly(f);
    const int r = env->plain_check();
    // The pop drops the model.
    if (r == 1 && read != nullptr) *value = model_number(read);
    env->pop_quietly();
    return r;
  } catch (...) {
    env->pop_quietly();
    throw;
  }
}

LinearOptimum::answer LinearOptimum::bounded() {
  if (!exact()) return unknown;
  TermManager* m = manager;
  const Term_* zero = m->make_number(0);
  const auto implies = [m](const Term_* a, const Term_* b) {
    return m->make_or(m->make_not(a), b);
  };
  std::map<const Term_*, const Term_*, IdLess> direction;
  for (const auto& [v, t] : identity) direction.emplace(v, fresh(".lin_dir"));
  // x + l*d keeps every atom's truth value for all l >= 0, and improves the
  // objective without end.
  std::vector<const Term_*> formulas;
  for (const Atom& a : atoms) {
    const Term_* fd = build(a.form, direction, false);
    if (!a.equality) {
      formulas.push_back(implies(a.term, m->make_leq(fd, zero)));
      formulas.push_back(implies(m->make_not(a.term), m->make_leq(zero, fd)));
      continue;
    }
    const Term_* fx = build(a.form, identity, true);
    formulas.push_back(implies(a.term, m->make_equal(fd, zero)));
    formulas.push_back(implies(m->make_not(m->make_leq(zero, fx)), m->make_leq(fd, zero)));
    formulas.push_back(implies(m->make_not(m->make_leq(fx, zero)), m->make_leq(zero, fd)));
  }
  formulas.push_back(m->make_not(m->make_leq(build(objective, direction, false), zero)));
  switch (checked(formulas)) {
    case 1:
      return unbounded;
    case 0:
      return attained;
    default:
      return unknown;
  }
}

LinearOptimum::answer LinearOptimum::supremum(QNumber& value) {
  if (!exact()) return unknown;
  TermManager* m = manager;
  const Term_* zero = m->make_number(0);
  const auto implies = [m](const Term_* a, const Term_* b) {
    return m->make_or(m->make_not(a), b);
  };
  const auto is_real = [m](const Term_* v) { return v->get_type() != m->int_type; };
  // y lies in the closure of x's region with x's integer constants kept,
  // where the multipliers of its tight constraints sum to the objective
  // over the Real constants: y is the optimum of that slice of the region.
  std::map<const Term_*, const Term_*, IdLess> point;
  for (const Term_* v : component) point.emplace(v, is_real(v) ? fresh(".lin_point") : v);
  // Then the objective at y is at least its bound from the multipliers,
  // the tight constraints' constant parts weighted by them, for every y in
  // the closure; equal, y is optimal. That is the complementary slackness
  // of each multiplier and its constraint, which with integer constants in
  // the constraints is stated per constraint, as a disjunction, instead.
  bool over_reals_only = true;
  for (const Term_* v : component) over_reals_only = over_reals_only && is_real(v);
  const Term_* gap = build(objective, point, false);
  std::vector<const Term_*> formulas;
  std::map<const Term_*, const Term_*, IdLess>
      gradient;  // per Real constant, sum of multiplier * coefficient
  for (const Term_* v : component) {
    if (is_real(v)) gradient.emplace(v, zero);
  }
  for (const Atom& a : atoms) {
    if (!in_component(a)) continue;
    bool over_reals = false;
    for (const auto& [v, c] : a.form.coefficients) over_reals = over_reals || is_real(v);
    if (!over_reals) continue;  // the same at y as at x
    const Term_* fy = build(a.form, point, true);
    const Term_* mult = fresh(".lin_mult");
    const Term_* below = m->make_and(m->make_leq(fy, zero), m->make_leq(zero, mult));
    const Term_* above = m->make_and(m->make_leq(zero, fy), m->make_leq(mult, zero));
    if (over_reals_only) {
      gap = m->make_plus(gap, m->make_times(m->make_number(a.form.constant), mult));
    } else {
      formulas.push_back(m->make_or(m->make_equal(mult, zero), m->make_equal(fy, zero)));
    }
    if (!a.equality) {
      formulas.push_back(implies(a.term, below));
      formulas.push_back(implies(m->make_not(a.term), above));
    } else {
      const Term_* fx = build(a.form, identity, true);
      formulas.push_back(implies(a.term, m->make_equal(fy, zero)));
      formulas.push_back(implies(m->make_not(m->make_leq(zero, fx)), below));
      formulas.push_back(implies(m->make_not(m->make_leq(fx, zero)), above));
    }
    for (const auto& [v, c] : a.form.coefficients) {
      if (is_real(v))
        gradient[v] = m->make_plus(gradient[v], m->make_times(m->make_number(c), mult));
    }
  }
  if (over_reals_only) formulas.push_back(m->make_equal(gap, zero));
  for (const auto& [v, g] : gradient) {
    auto c = objective.coefficients.find(v);
    formulas.push_back(m->make_equal(
        g, m->make_number(c == objective.coefficients.end() ? QNumber(0) : c->second)));
  }
  const Term_* at_point = build(objective, point, true);
  QNumber best;
  // A check of the slices' optima under `demand` (none: any), reading the
  // one found into `best`.
  const auto attempt = [&](const Term_* demand) {
    env->push_quietly();
    try {
      if (demand != nullptr) env->assert_quietly(demand);
      const int r = env->plain_check();
      if (r == 1) {
        best = objective.constant;
        for (const auto& [v, c] : objective.coefficients) best += c * model_number(point.at(v));
      }
      env->pop_quietly();
      return r;
    } catch (...) {
      env->pop_quietly();
      throw;
    }
  };
  const auto at_least = [&](const QNumber& q) { return m->make_leq(m->make_number(q), at_point); };
  int first = 0, r = 0;
  push_tied();
  try {
    for (const Term_* f : formulas) env->assert_quietly(f);
    r = first = attempt(nullptr);
    // The slice optima lie on finitely many grids (per region and set of
    // tight constraints an affine function of the integer constants with
    // rational coefficients) and are bounded, so demanding a better one
    // ends; doubling steps and halving the gap to a value no slice reaches
    // make that quick over wide ranges.
    QNumber step(1), unreached;
    for (bool reached = true; r == 1 && reached; step *= QNumber(2)) {
      unreached = best + step;
      r = attempt(at_least(unreached));
      reached = r == 1;
      if (r == 0) r = 1;
    }
    for (bool halve = false; r == 1; halve = !halve) {
      if (!halve) {
        r = attempt(m->make_not(m->make_leq(at_point, m->make_number(best))));
        continue;
      }
      const QNumber middle = (best + unreached) / QNumber(2);
      if ((r = attempt(at_least(middle))) == 0) {
        unreached = middle;
        r = 1;
      }
    }
    env->pop_quietly();
  } catch (...) {
    env->pop_quietly();
    throw;
  }
  if (first == 0) return infeasible;
  if (first == -1 || r == -1) return unknown;
  const int reached =
      checked({m->make_leq(m->make_number(best), build(objective, identity, true))});
  if (reached == -1) return unknown;
  value = maximize ? best : best.neg();
  return reached == 1 ? attained : strict;
}

LinearOptimum::answer LinearOptimum::region_supremum(LaOptSearch* s, QNumber& value) {
  if (!exact() || !has_real || env->get_theory_manager() == nullptr) return unknown;
  auto* la = dynamic_cast<LaSolverInterface*>(env->get_theory_manager()->get_tsolver("la"));
  if (la == nullptr) return unknown;
  struct Slices : OptimizationHook {
    LaSolverInterface* la;
    LaOptSearch* s;
    TermManager* m;
    const Term_* guard;
    bool maximize;
    bool found = false, stopped = false, capped = false;
    // Slices before the search is handed back (0: no limit).
    uint32_t limit = 0, steps = 0;
    la::DNumber best;
    bool improve(std::vector<TheoryLit>& clause) override {
      // Attached afresh at each model: the search variable has its
      // simplex variable once its atoms are told.
      la->optimization_set(s);
      la::DNumber v;
      if (!la->region_optimum(v) || v.is_inf()) {
        // No slice optimum (or an unbounded slice, which the bound check
        // ruled out): the caller falls back.
        stopped = true;
        return false;
      }
      if (!found || (maximize ? best < v : v < best)) best = v;
      found = true;
      if (limit != 0 && ++steps >= limit) {
        capped = true;
        return false;
      }
      clause.push_back(literal(m, s->make_better_than(v)));
      // Held under the backtrack point by the guard: a demand that the
      // assertions refute by themselves must not refute them for good.
      clause.emplace_back(guard, true);
      return true;
    }
  } slices;
  slices.guard =
      manager->make_constant(manager->make_unique_symbol(".region_guard", manager->bool_type));
  // A guard substituted by its value would leave the demands unguarded.
  if (ToplevelPropagator* p = env->get_toplevel_propagator(); p != nullptr) {
    p->set_protected(slices.guard);
  }
  slices.la = la;
  slices.s = s;
  slices.m = manager;
  slices.maximize = maximize;
  // One search under a backtrack point of its own, with `demand` (none:
  // any model) and at most `limit` slices.
  const auto run = [&](const Term_* demand, uint32_t limit) {
    slices.limit = limit;
    slices.steps = 0;
    slices.capped = false;
    push_tied();
    try {
      env->assert_quietly(slices.guard);
      if (demand != nullptr) env->assert_quietly(demand);
      const int r = env->improving_check(&slices);
      la->optimization_unset();
      env->pop_quietly();
      return r;
    } catch (...) {
      la->optimization_unset();
      env->pop_quietly();
      throw;
    }
  };
  // Slices whose optima differ little (an integer part of the objective
  // stepping by one) can be many: past a few, doubling steps and halving
  // the gap to a value no model reaches, one slice per check, close in on
  // the optimum before the slices are searched to the end.
  int r = run(nullptr, 32);
  if (r == 1 && slices.capped && !slices.stopped) {
    TermManager* m = manager;
    const QNumber d(maximize ? 1 : -1);
    const auto reaches = [&](const QNumber& q) {
      return run(s->make_not_worse_than(m->make_number(q)), 1);
    };
    QNumber step(1), unreached;
    bool bounded_above = false;
    for (int i = 0; i < 64 && r == 1 && !slices.stopped; ++i, step *= QNumber(2)) {
      unreached = slices.best.value() + d * step;
      r = reaches(unreached);
      bounded_above = r == 0;
    }
    // Over the reals alone every other step asks for any better slice at
    // all: when there is none, the best is the optimum and the halving
    // stops (with integer constants the slice optima lie closer together,
    // and halving alone gets there sooner).
    bool reals_only = true;
    for (const Term_* v : component) reals_only = reals_only && v->get_type() != m->int_type;
    bool optimal = false;
    const int rounds = reals_only ? 48 : 24;
    for (int i = 0; i < rounds && bounded_above && r != -1 && !slices.stopped && !optimal; ++i) {
      if (reals_only && i % 2 == 0) {
        r = run(s->make_better_than(slices.best), 1);
        optimal = r == 0;
        continue;
      }
      const QNumber middle = (slices.best.value() + unreached) / QNumber(2);
      r = reaches(middle);
      if (r == 0) unreached = middle;
    }
    if (!optimal && r != -1 && !slices.stopped) r = run(s->make_better_than(slices.best), 0);
  }
  if (slices.stopped || slices.capped || r == -1) return unknown;
  if (!slices.found) return infeasible;
  value = slices.best.value();
  return slices.best.delta().is_zero() ? attained : strict;
}

int LinearOptimum::optimize(LaOptSearch* s) {
  using la::DNumber;
  TermManager* m = manager;
  const answer a = bounded();
  if (a == unknown) return -1;
  DNumber target;
  QNumber reach;  // what the search's model must reach
  if (a == unbounded) {
    target = maximize ? DNumber::plus_inf : DNumber::minus_inf;
    QNumber bound(1);
    for (int32_t i = 0; i < env->get_configuration().theory.la.la_opt_inf_exponent; ++i) {
      bound *= QNumber(10);
    }
    reach = maximize ? bound : bound.neg();
  } else {
    QNumber value;
    answer b = region_supremum(s, value);
    if (b == unknown) b = supremum(value);
    if (b == unknown) return -1;
    if (b == infeasible) return 0;
    const int side = b == attained ? 0 : (maximize ? -1 : 1);
    target = DNumber(value, side);
    const QNumber eps = s->get_scaled_model_eps(DNumber::minus_inf, DNumber::plus_inf);
    reach = side == 0 ? value : (maximize ? value - eps : value + eps);
  }
  push_tied();
  try {
    env->assert_quietly(s->make_not_worse_than(m->make_number(reach)));
    const int r = env->plain_check();
    if (r == 1) {
      s->search_start();
      s->candidate_optimum_store(target, from_theory);
      s->search_step_sat(false);
      if (s->search_should_continue()) s->search_step_unsat();
    }
    env->pop_quietly();
    return r == 1 ? 1 : -1;
  } catch (...) {
    env->pop_quietly();
    throw;
  }
}

}  // namespace brox::opt
