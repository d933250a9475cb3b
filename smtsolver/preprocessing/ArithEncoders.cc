#include "smtsolver/preprocessing/ArithEncoders.h"

#include <limits>
#include <utility>
#include <vector>

#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

constexpr int max_remainder_cases = 64;

using termsimpl::is_numeral;
using termsimpl::numeral_value;

const Term_* implies(TermManager* mgr, const Term_* g, const Term_* e) {
  return mgr->make_or(mgr->make_not(g), e);
}

const Term_* int_constant(TermManager* mgr, const std::string& name, const Term_* origin,
                          EncSet& added) {
  const Term_* c = mgr->make_constant(mgr->make_symbol(name, mgr->int_type, origin));
  added.insert(c);
  return c;
}

// The leaves of an if-then-else tree of numerals with their path
// conditions, else-branches first; fails on a shared node or a leaf that is
// not a numeral.
bool collect_leaves(TermManager* mgr, const Term_* ite,
                    std::vector<std::pair<const Term_*, const Term_*>>& leaves) {
  std::vector<std::pair<const Term_*, const Term_*>> stack;
  stack.emplace_back(ite->get_child(1), ite->get_child(0));
  stack.emplace_back(ite->get_child(2), mgr->make_not(ite->get_child(0)));
  hsh::HashSet<const Term_*> seen;
  while (!stack.empty()) {
    auto [u, path] = stack.back();
    stack.pop_back();
    if (mgr->is_term_ite(u->get_symbol())) {
      if (!seen.insert(u).second) return false;
      const Term_* c = u->get_child(0);
      stack.emplace_back(u->get_child(1), mgr->make_and(path, c));
      stack.emplace_back(u->get_child(2), mgr->make_and(path, mgr->make_not(c)));
      continue;
    }
    if (!is_numeral(mgr, u)) return false;
    leaves.emplace_back(path, u);
  }
  return true;
}

struct LinearForm {
  hsh::HashMap<const Term_*, QNumber> coeffs;
  QNumber constant;
  void add(const LinearForm& f, const QNumber& k) {
    for (const auto& [leaf, c] : f.coeffs) coeffs[leaf] += k * c;
    constant += k * f.constant;
  }
};

// x as a linear combination of integer terms, or false when some leaf is
// not an integer. Forms are built once per subterm.
bool integer_linear_form(TermManager* mgr, const Term_* x, LinearForm* form) {
  hsh::HashMap<const Term_*, LinearForm> forms;
  auto scale_of = [&](const Term_* u, const Term_** v) -> const Term_* {
    if (mgr->get_tag(u->get_symbol()) != SymbolTag::TIMES || u->get_arity() != 2) return nullptr;
    const Term_* c = u->get_child(0);
    *v = u->get_child(1);
    if (!is_numeral(mgr, c)) std::swap(c, *v);
    return is_numeral(mgr, c) ? c : nullptr;
  };
  std::vector<std::pair<const Term_*, bool>> stack{{x, false}};
  while (!stack.empty()) {
    auto [u, expanded] = stack.back();
    if (forms.contains(u)) {
      stack.pop_back();
      continue;
    }
    const Term_* v = nullptr;
    const Term_* c = scale_of(u, &v);
    const bool sum = mgr->get_tag(u->get_symbol()) == SymbolTag::PLUS;
    LinearForm f;
    if (is_numeral(mgr, u)) {
      f.constant = numeral_value(mgr, u);
    } else if (!sum && c == nullptr) {
      if (u->get_type() != mgr->int_type) return false;
      f.coeffs[u] = QNumber(1);
    } else if (!expanded) {
      stack.back().second = true;
      if (c != nullptr) {
        stack.emplace_back(v, false);
      } else {
        for (uint64_t i = 0; i < u->get_arity(); ++i) stack.emplace_back(u->get_child(i), false);
      }
      continue;
    } else if (c != nullptr) {
      f.add(forms.find(v)->second, numeral_value(mgr, c));
    } else {
      for (uint64_t i = 0; i < u->get_arity(); ++i) {
        f.add(forms.find(u->get_child(i))->second, QNumber(1));
      }
    }
    forms.insert({u, std::move(f)});
    stack.pop_back();
  }
  *form = std::move(forms.find(x)->second);
  return true;
}

// When x is a linear combination of integer terms with rational
// coefficients: true, with m the least positive integer that makes m·x an
// integer for all values of the terms, the lcm of the coefficients'
// denominators (the constant's too).
bool integral_multiplier(TermManager* mgr, const Term_* x, QNumber* m) {
  LinearForm form;
  if (!integer_linear_form(mgr, x, &form)) return false;
  *m = form.constant.get_den();
  for (const auto& entry : form.coeffs) *m = lcm(*m, entry.second.get_den());
  return true;
}

}  // namespace

bool IntModCongrEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                                    EncSet& added) {
  QNumber m;
  mgr->is_int_modular_congruence(t->get_symbol(), &m);
  const std::string id = std::to_string(t->get_id());
  const Term_* x = int_constant(mgr, ".int_mod_x_" + id, t, added);
  const Term_* y = int_constant(mgr, ".int_mod_y_" + id, t, added);
  const Term_* a = t->get_child(0);
  const Term_* s = mgr->make_plus(t->get_child(1), mgr->make_times(mgr->make_number(m), x));
  constraints.push_back(implies(mgr, t, mgr->make_equal(a, s)));
  constraints.push_back(mgr->make_or(t, mgr->make_equal(a, mgr->make_plus(y, s))));
  constraints.push_back(mgr->make_leq(mgr->make_number(1), y));
  constraints.push_back(mgr->make_leq(y, mgr->make_number(m - 1)));
  // A false congruence with the residue y only bounded leaves strips
  // a - b - y = m·x along which branch and bound can walk for ever when no
  // integer point lies on them; a small modulus gets the residue's cases,
  // each an equality the Diophantine system refutes where residues clash.
  // A true congruence satisfies the clause by itself.
  if (residue_cases && QNumber(2) < m && !(QNumber(max_remainder_cases) < m)) {
    const Term_* cases = t;
    for (QNumber k(1); k < m; k += QNumber(1)) {
      cases = mgr->make_or(cases, mgr->make_equal(y, mgr->make_number(k)));
    }
    constraints.push_back(cases);
  }
  return true;
}

bool FloorEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                              EncSet& added) {
  const Term_* x = t->get_child(0);
  QNumber m;
  if (!remainders || !integral_multiplier(mgr, x, &m)) {
    constraints.push_back(mgr->make_leq(t, x));
    constraints.push_back(mgr->make_not(mgr->make_leq(mgr->make_plus(t, mgr->make_number(1)), x)));
    return true;
  }
  // m·x is an integer, so t <= x < t + 1 is m·x = m·t + r with an integer
  // remainder 0 <= r < m. Written as two bounds, the floors of a congruence
  // are strips along which branching can walk for ever when their residues
  // leave no integer point. A small remainder also gets its cases: each
  // fixes the floor by an equality, and the Diophantine system refutes
  // equalities whose residues clash.
  if (m == QNumber(1)) {
    constraints.push_back(mgr->make_equal(t, x));
    return true;
  }
  const Term_* r = int_constant(mgr, ".floor_rem_" + std::to_string(t->get_id()), t, added);
  const Term_* mt = mgr->make_times(mgr->make_number(m), t);
  constraints.push_back(
      mgr->make_equal(mgr->make_times(mgr->make_number(m), x), mgr->make_plus(mt, r)));
  constraints.push_back(mgr->make_leq(mgr->make_number(0), r));
  constraints.push_back(mgr->make_leq(r, mgr->make_number(m - 1)));
  if (!(QNumber(max_remainder_cases) < m)) {
    const Term_* cases = mgr->false_term;
    for (QNumber k(0); k < m; k += QNumber(1)) {
      cases = mgr->make_or(cases, mgr->make_equal(r, mgr->make_number(k)));
    }
    constraints.push_back(cases);
  }
  return true;
}

bool TimesIteEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet&) {
  const Term_* x = t->get_child(0);
  const Term_* y = t->get_child(1);
  const bool x_ite = mgr->is_term_ite(x->get_symbol());
  const Term_* f = x_ite ? x : y;
  const Term_* o = x_ite ? y : x;
  if (!mgr->is_term_ite(f->get_symbol())) return false;
  std::vector<std::pair<const Term_*, const Term_*>> leaves;
  if (!collect_leaves(mgr, f, leaves)) return false;
  for (const auto& [path, v] : leaves) {
    constraints.push_back(implies(mgr, path, mgr->make_equal(t, mgr->make_times(v, o))));
  }
  if (mgr->is_term_ite(o->get_symbol())) {
    leaves.clear();
    if (collect_leaves(mgr, o, leaves)) {
      for (const auto& [path, w] : leaves) {
        constraints.push_back(implies(mgr, path, mgr->make_equal(t, mgr->make_times(w, f))));
      }
    }
  }
  // The product itself stays for the arithmetic solver.
  return false;
}

bool TimesZeroLineEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                                      EncSet&) {
  const Term_* x = t->get_child(0);
  const Term_* y = t->get_child(1);
  if (is_numeral(mgr, x) || is_numeral(mgr, y)) return false;
  const Term_* zero = mgr->make_number(0);
  auto pos = [&](const Term_* a) { return mgr->make_not(mgr->make_leq(a, zero)); };
  auto neg = [&](const Term_* a) { return mgr->make_not(mgr->make_leq(zero, a)); };
  constraints.push_back(mgr->make_iff(
      mgr->make_or(mgr->make_equal(x, zero), mgr->make_equal(y, zero)), mgr->make_equal(t, zero)));
  constraints.push_back(mgr->make_iff(
      pos(t), mgr->make_or(mgr->make_and(pos(x), pos(y)), mgr->make_and(neg(x), neg(y)))));
  if (x == y) return true;
  constraints.push_back(mgr->make_iff(
      neg(t), mgr->make_or(mgr->make_and(pos(x), neg(y)), mgr->make_and(neg(x), pos(y)))));
  return true;
}

namespace {

std::string division_by_zero_name() {
  return ".uf." + SymbolTag::to_str(SymbolTag::DIVIDE);
}

}  // namespace

const Symbol* division_by_zero_function(const TermManager* mgr) {
  return mgr->signature->get_symbol(division_by_zero_name().c_str());
}

bool DivideEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet&) {
  if (division == nullptr) {
    division = mgr->make_symbol(division_by_zero_name(),
                                mgr->get_function_type({mgr->rat_type}, mgr->rat_type));
  }
  const Term_* x = t->get_child(0);
  const Term_* y = t->get_child(1);
  const Term_* zero = mgr->make_number(0);
  constraints.push_back(
      mgr->make_or(mgr->make_equal(y, zero), mgr->make_equal(mgr->make_times(y, t), x)));
  const Term_* z = mgr->make_equal(y, zero);
  if (z != mgr->false_term) {
    constraints.push_back(
        implies(mgr, z, mgr->make_equal(t, mgr->make_uninterpreted_function(division, {x}))));
  }
  return false;
}

bool LogEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet&) {
  const Term_* x = t->get_child(0);
  constraints.push_back(
      mgr->make_or(mgr->make_leq(x, mgr->make_number(0)), mgr->make_equal(mgr->make_exp(t), x)));
  return true;
}

bool ASinEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet&) {
  const Term_* x = t->get_child(0);
  const Term_* range =
      mgr->make_and(mgr->make_leq(mgr->make_number(-1), x), mgr->make_leq(x, mgr->make_number(1)));
  constraints.push_back(implies(mgr, range, mgr->make_equal(mgr->make_sin(t), x)));
  return true;
}

bool PowEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                            EncSet& added) {
  const Term_* b = t->get_child(0);
  const Term_* e = t->get_child(1);
  const Term_* zero = mgr->make_number(0);
  if (is_numeral(mgr, e)) {
    const QNumber& v = numeral_value(mgr, e);
    const QNumber k = v.get_den();
    if (v.sign() > 0 && v.get_num() == QNumber(1) &&
        !(QNumber(static_cast<int64_t>(std::numeric_limits<int32_t>::max())) < k)) {
      // The k-th root: t^k = b.
      const Term_* power = t;
      for (QNumber i(1); i < k; i += QNumber(1)) power = mgr->make_times(power, t);
      const Term_* root = mgr->make_equal(b, power);
      const bool even = (k / QNumber(2)).is_integer();
      constraints.push_back(even ? implies(mgr, mgr->make_leq(zero, b), root) : root);
      return true;
    }
  }
  const Term_* minus_b = mgr->make_times(mgr->make_number(-1), b);
  const Term_* l = mgr->make_log(b);
  const Term_* m = mgr->make_log(minus_b);
  const Term_* x = mgr->make_exp(mgr->make_times(m, e));
  const Term_* even = mgr->make_int_modular_congruence(QNumber(2), e, zero);
  const Term_* b_zero = mgr->make_equal(b, zero);
  const Term_* e_zero = mgr->make_equal(e, zero);
  const Term_* b_negative = mgr->make_not(mgr->make_leq(zero, b));
  constraints.push_back(
      implies(mgr, mgr->make_and(b_zero, mgr->make_not(e_zero)), mgr->make_equal(t, zero)));
  constraints.push_back(mgr->make_or(mgr->make_leq(b, zero), mgr->make_equal(mgr->make_exp(l), b)));
  constraints.push_back(implies(mgr, mgr->make_not(mgr->make_leq(b, zero)),
                                mgr->make_equal(t, mgr->make_exp(mgr->make_times(l, e)))));
  // A numeral exponent makes the parity a constant, which needs no definition.
  if (mgr->is_int_modular_congruence(even->get_symbol())) {
    IntModCongrEncoder()(mgr, even, constraints, added);
  }
  constraints.push_back(
      mgr->make_or(mgr->make_leq(minus_b, zero), mgr->make_equal(mgr->make_exp(m), minus_b)));
  constraints.push_back(implies(mgr, mgr->make_and(b_negative, even), mgr->make_equal(t, x)));
  constraints.push_back(implies(mgr, mgr->make_and(b_negative, mgr->make_not(even)),
                                mgr->make_equal(t, mgr->make_times(mgr->make_number(-1), x))));
  constraints.push_back(implies(mgr, mgr->make_and(mgr->make_not(b_zero), e_zero),
                                mgr->make_equal(t, mgr->make_number(1))));
  const Term_* power = b;
  for (int i = 1; i <= 5; ++i) {
    constraints.push_back(
        implies(mgr, mgr->make_equal(e, mgr->make_number(i)), mgr->make_equal(t, power)));
    power = mgr->make_times(power, b);
  }
  return true;
}

}  // namespace brox
