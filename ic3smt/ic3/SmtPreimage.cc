#include "ic3smt/ic3/SmtPreimage.h"

#include <algorithm>
#include <string>

#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/dpll/AllSatModelFoundHook.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/existelim/ExistElim.h"
#include "smtsolver/existelim/FMElim.h"
#include "smtsolver/existelim/Support.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/la/LinearTerm.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

namespace {

using existelim::FMElim;

// Projects the first model of the enumeration by Fourier-Motzkin; one model
// is enough, the projection only has to contain the model's state.
class ApproxPreimageHook : public AllSatModelFoundHook {
 public:
  explicit ApproxPreimageHook(FMElim& fm) : fm(fm) {}

  bool operator()(const std::vector<TheoryLit>& model) const override {
    ++calls;
    found = false;
    if (calls > model_limit) return false;
    std::vector<existelim::Literal> cube;
    cube.reserve(model.size());
    for (TheoryLit l : model) cube.push_back({l.atom(), l.negative()});
    std::vector<existelim::Literal> projected;
    try {
      fm(cube, projected);
    } catch (const TerminationTest::terminated&) {
      // The next model passes the limit and ends the enumeration.
      return true;
    } catch (const Exception&) {
      return false;  // refused (a disequality it cannot remove)
    }
    result.clear();
    for (const existelim::Literal& l : projected) result.emplace_back(l.atom, l.negated);
    found = true;
    return false;
  }

  mutable Cube result;
  mutable bool found = false;

 private:
  FMElim& fm;
  mutable uint64_t calls = 0;
  uint64_t model_limit = 1;
};

class FMElimTerminationTest : public TerminationTest {
 public:
  FMElimTerminationTest(const FMElim& fm, int limit) : fm(fm), limit(limit) {}

  bool operator()() const override {
    if (fm.get_pivot_count() > static_cast<uint64_t>(std::max(limit, 0))) {
      fired = true;
      throw terminated();
    }
    return false;
  }

  mutable bool fired = false;

 private:
  const FMElim& fm;
  int limit;
};

// Calls visit on every leaf (a term without arguments) of t, each once,
// until it answers false; whether it never did.
template <class Visit>
bool all_leaves(const Term_* t, Visit visit) {
  hsh::HashSet<const Term_*> seen;
  TermList stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    if (u->get_arity() == 0) {
      if (!visit(u)) return false;
      continue;
    }
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
  return true;
}

struct Pop {
  brox::Environment* env;
  ~Pop() { env->pop_backtrack_point(); }
};

}  // namespace

SmtPreimage::SmtPreimage(ModelManager* mm, OptionsManager* om)
    : mm(mm), om(om), int_model((mm->get_features() & FEAT_INT) != 0) {}

SmtPreimage::~SmtPreimage() = default;

void SmtPreimage::initialize() {
  om->quendleopts(OptionsManager::QELIM).config.copy_to(config);
  config.model_generation = true;
  elim_vars = mm->inputs();
  for (const Term_* v : mm->statevars()) elim_vars.push_back(mm->next(v));
  std::sort(elim_vars.begin(), elim_vars.end(), term_lt);
  env = std::make_unique<brox::Environment>(config, mm->get_term_manager(), false);
}

int SmtPreimage::get_fmelim_pivot_limit() const {
  return om->ic3smt.preimage_qelim_maxpivots;
}

const Term_* SmtPreimage::cube2term(const Cube& cube, bool split) {
  TermManager* tm = mm->get_term_manager();
  const Term_* r = tm->true_term;
  for (TheoryLit l : cube) {
    const Term_* a = l.atom();
    if (split && l.negative() && tm->equality_symbol_set.contains(a->get_symbol())) {
      const Term_* x = a->get_child(0);
      const Term_* y = a->get_child(1);
      // y <= x first, whatever the compiler's order of evaluating arguments.
      const Term_* not_ge = tm->make_not(tm->make_leq(y, x));
      r = tm->make_and(r, tm->make_or(tm->make_not(tm->make_leq(x, y)), not_ge));
      continue;
    }
    r = tm->make_and(r, lit_term(tm, l));
  }
  return r;
}

bool SmtPreimage::conj2cube(const Term_* t, Cube& out) {
  return cube_of_conjunction(mm->get_term_manager(), t, out);
}

void SmtPreimage::get_model_map(hsh::HashMap<const Term_*, const Term_*>& map,
                                bool with_state_vars) {
  if (with_state_vars) {
    for (const Term_* v : mm->statevars()) map[v] = env->get_model_value(v);
  }
  for (const Term_* v : elim_vars) map[v] = env->get_model_value(v);
}

void SmtPreimage::collect_vars_in_disequalities(const Cube& lits, TermList& out) {
  TermManager* tm = mm->get_term_manager();
  for (TheoryLit l : lits) {
    const Term_* a = l.atom();
    if (!l.negative() || !tm->equality_symbol_set.contains(a->get_symbol())) continue;
    const size_t first = out.size();
    bool touches_state = false;
    all_leaves(a, [&](const Term_* u) {
      if (mm->is_inputvar(u) || mm->is_nextstatevar(u)) out.push_back(u);
      if (mm->is_statevar(u)) touches_state = true;
      return true;
    });
    if (!touches_state) out.resize(first);
  }
}

void SmtPreimage::concrete_state(const Cube& pred, Cube& out) {
  TermManager* tm = mm->get_term_manager();
  if (env->check() != 1) {
    no_model(pred, out);
    return;
  }
  for (const Term_* v : mm->statevars()) {
    const Term_* value = env->get_model_value(v);
    if (value == nullptr) continue;
    if (v->get_type() == tm->bool_type) {
      out.emplace_back(v, value == tm->false_term);
    } else {
      out.emplace_back(tm->make_leq(v, value));
      out.emplace_back(tm->make_leq(value, v));
    }
  }
}

void SmtPreimage::no_model(const Cube& pred, Cube& out) {
  env->get_logger()("IC3") << loglevel(2) << "preimage: the step has no model" << endlog;
  out = pred;
}

size_t SmtPreimage::point_size() {
  if (point_lits == 0) {
    TermManager* tm = mm->get_term_manager();
    for (const Term_* v : mm->statevars()) point_lits += v->get_type() == tm->bool_type ? 1 : 2;
  }
  return point_lits;
}

bool SmtPreimage::over_state_vars(const Cube& cube) {
  return std::all_of(cube.begin(), cube.end(),
                     [&](TheoryLit l) { return mm->is_state_predicate(l.atom(), false); });
}

void SmtPreimage::compute_fm(const Cube& p, const Cube& t, const Cube& s, Cube& out) {
  TermManager* tm = mm->get_term_manager();
  const int32_t diseq_mode = om->ic3smt.preimage_diseq_mode;
  const bool split = diseq_mode == 0;
  // The cubes' terms in one order whatever the compiler: the last first.
  const Term_* s_term = cube2term(s, split);
  const Term_* ts = tm->make_and(cube2term(t, split), s_term);
  env->assert_formula(tm->make_and(cube2term(p, split), ts));
  if (diseq_mode == 1) {
    if (env->check() != 1) {
      no_model(p, out);
      return;
    }
    hsh::HashMap<const Term_*, const Term_*> values;
    get_model_map(values, false);
    TermList pinned;
    collect_vars_in_disequalities(t, pinned);
    for (const Term_* v : pinned) env->assert_formula(make_value_equal(tm, v, values[v]));
  }
  FMElim fm(tm, &env->get_logger(), elim_vars, om->ic3smt.preimage_split_eq);
  FMElimTerminationTest limit(fm, get_fmelim_pivot_limit());
  fm.set_termination_test(&limit);
  if (om->ic3smt.preimage_use_qelim) {
    ApproxPreimageHook hook(fm);
    {
      env->push_backtrack_point();
      Pop pop{env.get()};
      try {
        env->allsat(&hook, {});
      } catch (const DpllSolver::interrupted&) {
      }
    }
    if (hook.found && over_state_vars(hook.result)) {
      out = hook.result;
      keep_tightest_bounds(out, false, false);
      return;
    }
    if (limit.fired) {
      env->get_logger()("IC3") << loglevel(3) << "preimage: pivot limit reached" << endlog;
    }
  }
  concrete_state(p, out);
}

// The projection keeps every literal of p, and p holds the value of every
// state atom the engine knows: cubes would grow with the atoms. A literal
// whose state variables the cube fixes (v = numeral, or a Boolean v or its
// negation) holds at those values, since the cube holds in the model, so it
// adds nothing.
void SmtPreimage::drop_fixed(Cube& lits) {
  TermManager* tm = mm->get_term_manager();
  auto numeral = [&](const Term_* t) {
    return t->get_arity() == 0 && t->get_type() != tm->bool_type &&
           !existelim::is_free_constant(tm, t);
  };
  hsh::HashSet<const Term_*> fixed;
  std::vector<bool> defines(lits.size(), false);
  for (size_t i = 0; i < lits.size(); ++i) {
    const Term_* a = lits[i].atom();
    if (mm->is_statevar(a)) {
      fixed.insert(a);
      defines[i] = true;
    } else if (!lits[i].negative() && tm->equality_symbol_set.contains(a->get_symbol())) {
      for (int side = 0; side < 2; ++side) {
        const Term_* v = a->get_child(side);
        if (mm->is_statevar(v) && numeral(a->get_child(1 - side))) {
          fixed.insert(v);
          defines[i] = true;
        }
      }
    }
  }
  if (fixed.empty()) return;
  auto all_fixed = [&](const Term_* atom) {
    return all_leaves(atom, [&](const Term_* u) {
      return !existelim::is_free_constant(tm, u) || fixed.contains(u);
    });
  };
  size_t kept = 0;
  for (size_t i = 0; i < lits.size(); ++i) {
    if (defines[i] || !all_fixed(lits[i].atom())) lits[kept++] = lits[i];
  }
  lits.resize(kept);
}

// Over the integers, eliminating a variable whose bounds have coefficients
// other than 1 leaves a congruence (d | L - c) on the state, and a
// congruence of the successor cube comes back with its modulus multiplied
// by those coefficients. Every such atom is declared in the main solver,
// every later model cube holds a literal for each of them, and the next
// projection passes them all on: along a chain of obligations the cubes
// fill with congruences whose moduli multiply, and the main solver's
// queries over them grow from milliseconds to seconds. So once the
// successor cube holds a congruence, each new congruence of the result
// (one that p does not hold) becomes the equality of its form with the
// form's value in the model: the cube still holds the model's state, and
// each of its states still steps into s, since the equality implies the
// congruence. A congruence made by the step alone, from a successor
// without any, stays: that is where the integer projection says more than
// a bound can.
void SmtPreimage::fix_compounded_congruences(const Cube& p, const Cube& s,
                                             const hsh::HashMap<const Term_*, const Term_*>& values,
                                             Cube& lits) {
  TermManager* tm = mm->get_term_manager();
  auto congruence = [tm](TheoryLit l) {
    return tm->is_int_modular_congruence(l.atom()->get_symbol());
  };
  if (std::none_of(s.begin(), s.end(), congruence)) return;
  hsh::HashSet<const Term_*> kept;
  for (TheoryLit l : p) kept.insert(l.atom());
  existelim::Evaluator eval(tm, values);
  for (TheoryLit& l : lits) {
    const Term_* a = l.atom();
    if (!congruence(l) || kept.contains(a)) continue;
    // (d | x - y) with x - y = v in the model: x = y + v.
    const Term_* x = a->get_child(0);
    const Term_* y = a->get_child(1);
    const QNumber v = eval.value(x) - eval.value(y);
    l = TheoryLit(tm->make_equal(x, tm->make_plus(y, tm->make_number(v))));
  }
}

// A literal over numbers as coeffs · vars op constant, divided by the first
// coefficient: the form (the same number for the same coefficients over the
// same variables), the bound and the operator.
struct SmtPreimage::LinearForms {
  struct Bound {
    bool usable = false;
    bool single = false;    // one variable, and neither = nor !=
    bool relation = false;  // several variables, all integer
    uint32_t form = 0;
    int32_t op = 0;
    QNumber value;
  };

  explicit LinearForms(TermManager* tm) : tm(tm), mapper(tm) {}
  const Bound& of(TheoryLit l);

  TermManager* tm;
  la::LinearTermMapper mapper;
  hsh::HashMap<std::string, uint32_t> form_ids;
  hsh::HashMap<const Term_*, Bound> bounds[2];  // by the literal's sign
};

const SmtPreimage::LinearForms::Bound& SmtPreimage::LinearForms::of(TheoryLit l) {
  using LT = la::LinearTerm;
  const Term_* a = l.atom();
  auto [it, fresh] = bounds[l.negative() ? 1 : 0].insert({a, Bound()});
  Bound& b = it->second;
  if (!fresh || a->get_arity() != 2) return b;
  const DataType* sort = a->get_child(0)->get_type();
  if (sort != tm->int_type && sort != tm->rat_type) return b;
  LT lt;
  try {
    lt = mapper.make_linear(a, l.negative());
  } catch (const Exception&) {
    return b;
  }
  if (lt.coeffs_.empty() || lt.op_ == LT::NONE) return b;
  const QNumber lead = lt.coeffs_.terms().front().coeff;
  std::string key;
  for (const auto& [var, coeff] : lt.coeffs_.terms()) {
    key += std::to_string(var) + ':' + (coeff / lead).to_str() + ' ';
  }
  b.usable = true;
  b.single = lt.coeffs_.size() == 1 && lt.op_ != LT::EQ && lt.op_ != LT::NEQ;
  b.relation =
      lt.coeffs_.size() > 1 &&
      std::all_of(lt.coeffs_.terms().begin(), lt.coeffs_.terms().end(),
                  [&](const auto& t) { return mapper.term(t.var)->get_type() == tm->int_type; });
  b.form = form_ids.insert({key, static_cast<uint32_t>(form_ids.size())}).first->second;
  b.op = lead.sign() > 0 ? lt.op_ : LT::flip_op(lt.op_);
  b.value = lt.constant_ / lead;
  return b;
}

// Literals over one linear form L (scaled so that its first coefficient is
// 1): of its upper and of its lower bounds only the tightest matter, and a
// bound or disequality that an equality or a kept bound on L implies adds
// nothing. Every dropped literal is implied by a kept one, so the cube stays
// equivalent. Without every_form only bounds on single variables are
// looked at.
void SmtPreimage::keep_tightest_bounds(Cube& lits, bool every_form, bool keep_loosest) {
  using LT = la::LinearTerm;
  if (!forms) forms = std::make_unique<LinearForms>(mm->get_term_manager());
  struct Bound {
    size_t index = 0;
    QNumber value;
    bool strict = false;
    bool set = false;
  };
  struct Form {
    Bound upper, lower, equal;
    Bound loosest_upper, loosest_lower;
    std::vector<std::pair<size_t, QNumber>> diseqs;
  };
  hsh::HashMap<uint32_t, Form> by_form;
  std::vector<uint32_t> order;
  std::vector<bool> drop(lits.size(), false);
  // Keeps the tighter of two bounds of one direction; the other is dropped.
  auto tighten = [&](Bound& old, const Bound& b, bool upper) {
    if (!old.set) {
      old = b;
      return;
    }
    const bool tighter = upper ? b.value < old.value : old.value < b.value;
    if (tighter || (b.value == old.value && b.strict && !old.strict)) {
      drop[old.index] = true;
      old = b;
    } else {
      drop[b.index] = true;
    }
  };
  // The loosest bound of one direction (drop marks untouched).
  auto loosen = [&](Bound& old, const Bound& b, bool upper) {
    const bool looser = upper ? old.value < b.value : b.value < old.value;
    if (!old.set || looser || (b.value == old.value && !b.strict && old.strict)) old = b;
  };
  for (size_t i = 0; i < lits.size(); ++i) {
    const LinearForms::Bound& lb = forms->of(lits[i]);
    if (!lb.usable || (!every_form && !lb.single)) continue;
    auto [it, fresh] = by_form.insert({lb.form, Form()});
    if (fresh) order.push_back(lb.form);
    Form& f = it->second;
    const int32_t op = lb.op;
    const Bound b{i, lb.value, op == LT::LT || op == LT::GT, true};
    const bool relation = lb.relation;
    switch (op) {
      case LT::LT:
      case LT::LEQ:
        if (relation) loosen(f.loosest_upper, b, true);
        tighten(f.upper, b, true);
        break;
      case LT::GT:
      case LT::GEQ:
        if (relation) loosen(f.loosest_lower, b, false);
        tighten(f.lower, b, false);
        break;
      case LT::EQ:
        if (!f.equal.set) {
          f.equal = b;
        } else if (f.equal.value == b.value) {
          drop[i] = true;
        }
        break;
      default:
        f.diseqs.emplace_back(i, b.value);
        break;
    }
  }
  for (uint32_t key : order) {
    Form& f = by_form[key];
    const Bound& e = f.equal;
    // L = e implies L <= u for e < u (L < u too) and L = e exactly.
    if (e.set && f.upper.set &&
        (e.value < f.upper.value || (e.value == f.upper.value && !f.upper.strict))) {
      drop[f.upper.index] = true;
    }
    if (e.set && f.lower.set &&
        (f.lower.value < e.value || (e.value == f.lower.value && !f.lower.strict))) {
      drop[f.lower.index] = true;
    }
    for (const auto& [index, d] : f.diseqs) {
      const bool by_equal = e.set && !(e.value == d);
      const bool by_upper =
          f.upper.set && (f.upper.value < d || (f.upper.value == d && f.upper.strict));
      const bool by_lower =
          f.lower.set && (d < f.lower.value || (f.lower.value == d && f.lower.strict));
      if (by_equal || by_upper || by_lower) drop[index] = true;
    }
    if (keep_loosest && !e.set) {
      if (f.loosest_upper.set) drop[f.loosest_upper.index] = false;
      if (f.loosest_lower.set) drop[f.loosest_lower.index] = false;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < lits.size(); ++i) {
    if (!drop[i]) lits[kept++] = lits[i];
  }
  lits.resize(kept);
}

// The model of the main solver sits on a vertex of the constraints it met,
// where the atoms of branches not taken can hold too: beside the taken
// x1' = x0 + 2 x1 + 1/2 the branch x1' = x1, whose projection x0 + x1 =
// -1/2 cut the preimage to a plane; under an invertible step the preimages
// of such a cube stay as thin. The literals of t that the formula needs in
// the model are enough for a step into s from every state of the
// projection, so the others are left out.
bool SmtPreimage::step_literals(const Cube& p, const Cube& t, Cube& out) {
  TermManager* tm = mm->get_term_manager();
  const Term_* trans = mm->trans();
  if (trans != trans_read) {
    hsh::HashSet<const Term_*> seen;
    TermList found;
    collect_atoms(tm, trans, seen, found);
    trans_atoms.clear();
    for (const Term_* a : found) trans_atoms.insert(a);
    trans_read = trans;
  }
  hsh::HashMap<const Term_*, bool> atom_value;
  for (TheoryLit l : p) atom_value[l.atom()] = !l.negative();
  for (TheoryLit l : t) atom_value[l.atom()] = !l.negative();
  const Symbol* and_sym = tm->and_symbol;
  const Symbol* not_sym = tm->not_symbol;
  const Symbol* iff_sym = tm->iff_symbol;
  // The truth value of every subformula, bottom-up, over the atoms the
  // model values (1 true, 0 false, -1 unvalued: the solver leaves the
  // atoms of branches it never looked at without a value).
  hsh::HashMap<const Term_*, int8_t> value;
  TermList stack{trans};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    if (value.contains(u)) {
      stack.pop_back();
      continue;
    }
    if (u == tm->true_term || u == tm->false_term) {
      value[u] = u == tm->true_term ? 1 : 0;
      stack.pop_back();
      continue;
    }
    if (is_atom(tm, u)) {
      auto it = atom_value.find(u);
      value[u] = it == atom_value.end() ? -1 : it->second ? 1 : 0;
      stack.pop_back();
      continue;
    }
    bool ready = true;
    for (uint64_t i = 0; i < u->get_arity(); ++i) {
      if (!value.contains(u->get_child(i))) {
        stack.push_back(u->get_child(i));
        ready = false;
      }
    }
    if (!ready) continue;
    const Symbol* sym = u->get_symbol();
    int8_t v;
    if (sym == not_sym) {
      const int8_t c = value[u->get_child(0)];
      v = c < 0 ? c : static_cast<int8_t>(1 - c);
    } else if (sym == iff_sym) {
      const int8_t x = value[u->get_child(0)];
      const int8_t y = value[u->get_child(1)];
      v = x < 0 || y < 0 ? -1 : x == y ? 1 : 0;
    } else {
      // A conjunction is false with one false argument, true with all
      // true; a disjunction the other way round.
      const int8_t absorbing = sym == and_sym ? 0 : 1;
      v = static_cast<int8_t>(1 - absorbing);
      for (uint64_t i = 0; i < u->get_arity(); ++i) {
        const int8_t c = value[u->get_child(i)];
        if (c == absorbing) {
          v = absorbing;
          break;
        }
        if (c < 0) v = -1;
      }
    }
    value[u] = v;
    stack.pop_back();
  }
  if (value[trans] != 1) return false;
  // Down from the formula, each subformula with the value it must keep: a
  // conjunction kept true (a disjunction kept false) needs every argument,
  // one kept false (true) one argument that has that value, an atom of p
  // when there is one (p is in the projection anyway).
  hsh::HashSet<const Term_*> needed;
  hsh::HashSet<const Term_*> visited[2];
  std::vector<std::pair<const Term_*, bool>> todo{{trans, true}};
  auto in_p = [&](const Term_* u) {
    while (u->get_symbol() == not_sym) u = u->get_child(0);
    return is_atom(tm, u) && mm->is_state_predicate(u, true) && !mm->is_input_predicate(u);
  };
  while (!todo.empty()) {
    auto [u, v] = todo.back();
    todo.pop_back();
    if (!visited[v ? 1 : 0].insert(u).second) continue;
    if (u == tm->true_term || u == tm->false_term) continue;
    if (is_atom(tm, u)) {
      needed.insert(u);
      continue;
    }
    const Symbol* sym = u->get_symbol();
    if (sym == not_sym) {
      todo.emplace_back(u->get_child(0), !v);
    } else if (sym == iff_sym) {
      for (uint64_t i = 0; i < 2; ++i)
        todo.emplace_back(u->get_child(i), value[u->get_child(i)] == 1);
    } else if ((sym == and_sym) == v) {
      for (uint64_t i = u->get_arity(); i-- > 0;) todo.emplace_back(u->get_child(i), v);
    } else {
      const Term_* pick = nullptr;
      for (uint64_t i = 0; i < u->get_arity(); ++i) {
        const Term_* c = u->get_child(i);
        if (value[c] != (v ? 1 : 0)) continue;
        if (pick == nullptr) pick = c;
        if (in_p(c)) {
          pick = c;
          break;
        }
      }
      if (pick == nullptr) return false;
      todo.emplace_back(pick, v);
    }
  }
  out.clear();
  for (TheoryLit l : t) {
    const Term_* a = l.atom();
    if (!trans_atoms.contains(a) || needed.contains(a) || kept_atoms->contains(a)) {
      out.push_back(l);
    }
  }
  return true;
}

void SmtPreimage::compute_vts(const Cube& p, const Cube& t, const Cube& s, Cube& out,
                              const Cube& whole) {
  TermManager* tm = mm->get_term_manager();
  // The cubes' terms in one order whatever the compiler: the last first.
  const Term_* t_term = cube2term(t, false);
  const Term_* st = tm->make_and(cube2term(s, false), t_term);
  const Term_* f = tm->make_and(cube2term(p, false), st);
  env->assert_formula(f);
  if (env->check() != 1) {
    no_model(whole, out);
    return;
  }
  hsh::HashMap<const Term_*, const Term_*> values;
  get_model_map(values, true);
  out.clear();
  // A result that is no cube over the state variables would be weakened
  // by any part of it: the concrete state is the sound answer then.
  if (!project_vts(f, p, s, values, out)) {
    out.clear();
    concrete_state(whole, out);
    return;
  }
  // p decides every state atom the engine knows, the atoms of the lemmas
  // and widenings met so far among them, and the projection keeps every
  // literal of p. A model of the solver lies on the boundary of the bounds
  // it meets, so p may hold both bounds of a lemma's relation: the cube is
  // then a line cut by a lemma, and under an invertible real step its
  // preimage is a line again whose coefficients grow (55 x0 + 89 x1 = c,
  // 144 x0 + 233 x1 = c', ... on one system), each blocked by one more
  // lemma, for ever. Past twice the concrete state the cube gives way to
  // that state below, and chains from point to point filled the frames
  // likewise (hundreds of lemmas on a system of three reachable states).
  // A step is a formula over the atoms of the system's formulas only: the
  // literals of p on those atoms fix, with t, the value of every atom a
  // step reads, so every state of their projection with s steps into s.
  // It is taken at the same model, whose state lies in p and so in the
  // frame p came from: in place of a cube that holds a lemma's relation
  // at equality (with lemma_lines), or of one over the cap when
  // shorter. Over the integers the full projection stays, capped by the
  // concrete state: that state is what ends the chains of relations
  // k x0 + L <= c, one per k, that the cap is for.
  // A successor that is a line itself has, under an invertible step, a
  // line for its preimage whatever literals it is projected from: the
  // retry would only drop p's lemma bounds and leave the line. Such a
  // cube stays as projected unless p holds the lemma's line (on one
  // system of three reals these retries made the obligations points
  // written over rotated forms, and the run no longer ended).
  if (formula_atoms == nullptr || int_model) return;
  const bool on_lemma_line = lemma_lines && holds_lemma_equality(out) &&
                             (holds_lemma_equality(p) || !holds_lemma_equality(s));
  if (!on_lemma_line && out.size() <= 2 * point_size()) return;
  Cube guards;
  for (TheoryLit l : whole) {
    if (formula_atoms->contains(l.atom())) guards.push_back(l);
  }
  if (guards.size() == whole.size()) return;
  // A bound of the formulas that a lemma bound implied is gone from p, so
  // the literals are taken from the whole cube.
  keep_tightest_bounds(guards, true, true);
  Cube fewer;
  if (!project_vts(tm->make_and(cube2term(guards, false), st), guards, s, values, fewer)) return;
  // The successor's lemma bounds come back as bounds on the forms of
  // their preimages, several on one form where s held several on its
  // image; project_vts leaves those on relations, for the integer systems
  // whose widening needs a looser one, but this cube is over the reals and
  // only the tightest of each direction says anything. Kept, they carried
  // such cubes past the cap and made them concrete states (46 of 100
  // preimages on one violated system, whose counterexample was then never
  // found). Under liveness to safety they stay: tightened there, one
  // liveness run went from 6 s to over 20.
  if (lemma_lines) keep_tightest_bounds(fewer, true, false);
  // Under liveness to safety this projection replaces an overlong cube
  // only when at most half as long again as the concrete state, which
  // follows otherwise: taken up to the cap (twice that state) it made two
  // liveness runs four to five times slower and left a third over the
  // limit, and taken only when no longer than the state it lost a
  // violated run.
  if (!lemma_lines && 2 * fewer.size() > 3 * point_size()) return;
  if (on_lemma_line || fewer.size() < out.size()) out.swap(fewer);
}

bool SmtPreimage::holds_lemma_equality(const Cube& lits) const {
  TermManager* tm = mm->get_term_manager();
  std::vector<std::pair<const Term_*, const Term_*>> upper;
  for (TheoryLit l : lits) {
    const Term_* a = l.atom();
    if (l.negative() || formula_atoms->contains(a) || a->get_arity() != 2 ||
        (a->get_symbol() != tm->rat_leq_symbol && a->get_symbol() != tm->int_leq_symbol)) {
      continue;
    }
    const Term_* x = a->get_child(0);
    const Term_* y = a->get_child(1);
    // The projection writes an equality as its two bounds: those of a
    // formula's equality (an initial value, most often) are no lemma's.
    if (std::find(upper.begin(), upper.end(), std::make_pair(y, x)) != upper.end() &&
        !formula_atoms->contains(tm->make_equal(x, y)) &&
        !formula_atoms->contains(tm->make_equal(y, x))) {
      return true;
    }
    upper.emplace_back(x, y);
  }
  return false;
}

bool SmtPreimage::project_vts(const Term_* f, const Cube& p, const Cube& s,
                              const hsh::HashMap<const Term_*, const Term_*>& values, Cube& out) {
  TermManager* tm = mm->get_term_manager();
  const Term_* g = existelim::exist_elim_model(tm, &env->get_logger(), f, elim_vars, values);
  Cube lits;
  if (!conj2cube(g, lits) || !over_state_vars(lits)) return false;
  fix_compounded_congruences(p, s, values, lits);
  drop_fixed(lits);
  // Looser bounds on several variables stay in the result: the core widens
  // a cube by dropping its literals one at a time, and such a bound left
  // behind is often what lets it (with them all gone, some integer systems
  // no longer converge).
  keep_tightest_bounds(lits, false, false);
  const bool split = om->ic3smt.preimage_split_eq;
  for (TheoryLit l : lits) {
    // An equality as its two bounds, as in the concrete state: the core
    // can then drop one of them when it generalizes the cube.
    const Term_* a = l.atom();
    if (split && !l.negative() && tm->equality_symbol_set.contains(a->get_symbol()) &&
        a->get_child(0)->get_type() != tm->bool_type) {
      out.emplace_back(tm->make_leq(a->get_child(0), a->get_child(1)));
      out.emplace_back(tm->make_leq(a->get_child(1), a->get_child(0)));
      continue;
    }
    out.push_back(l);
  }
  return true;
}

void SmtPreimage::operator()(const Cube& p, const Cube& t, const Cube& s, Cube& out) {
  if (!env) initialize();
  out.clear();
  // p holds a literal for every state atom known, most of them bounds that
  // the tightest ones imply; dropping those first leaves an equivalent cube
  // and spares every step below the work on atoms that grow with the run.
  // The loosest bound on each relation between integer variables stays
  // beside the tightest: the projection passes it on, and the core, widening the cube
  // literal by literal, may keep only that one (without it, liveness to
  // safety on an integer countdown no longer converged).
  Cube pred = p;
  keep_tightest_bounds(pred, true, true);
  Cube step;
  const Cube& ts = kept_atoms != nullptr && step_literals(p, t, step) ? step : t;
  env->push_backtrack_point();
  Pop pop{env.get()};
  const bool qelim = om->ic3smt.preimage_use_qelim;
  try {
    if (qelim && (om->ic3smt.preimage_use_vts || int_model)) {
      compute_vts(pred, ts, s, out, p);
    } else {
      compute_fm(pred, ts, s, out);
    }
  } catch (const Exception& e) {
    // The eliminator refused the step (a term outside its fragment): the
    // concrete state is always a predecessor.
    env->get_logger()("IC3") << loglevel(2) << "preimage: " << e.what() << endlog;
    out.clear();
    concrete_state(p, out);
  }
  // A projection that keeps p's literals grows with the atoms of the
  // lemmas it meets: on an integer system whose frame-1 lemmas come as
  // k x0 + L <= c, one per k, each new obligation's cube held them all and
  // one literal more, and the chain never ended. A cube twice the size of
  // the concrete state says less per literal than that state does, and
  // the core generalizes the state to lemmas that end such chains.
  if (qelim && out.size() > 2 * point_size()) {
    out.clear();
    concrete_state(p, out);
  }
}

}  // namespace brox::ic3
