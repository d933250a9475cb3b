#include "smtsolver/preprocessing/ArithEncoders.h"

#include <limits>
#include <utility>
#include <vector>

#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

using termsimpl::is_numeral;
using termsimpl::numeral_value;

const Term_* implies(TermManager* mgr, const Term_* g, const Term_* e) {
  return mgr->make_or(mgr->make_not(g), e);
}

const Term_* int_constant(TermManager* mgr, const std::string& name, EncSet& added) {
  const Term_* c = mgr->make_constant(mgr->make_symbol(name, mgr->int_type));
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

}  // namespace

bool IntModCongrEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                                    EncSet& added) {
  QNumber m;
  mgr->is_int_modular_congruence(t->get_symbol(), &m);
  const std::string id = std::to_string(t->get_id());
  const Term_* x = int_constant(mgr, ".int_mod_x_" + id, added);
  const Term_* y = int_constant(mgr, ".int_mod_y_" + id, added);
  const Term_* a = t->get_child(0);
  const Term_* s = mgr->make_plus(t->get_child(1), mgr->make_times(mgr->make_number(m), x));
  constraints.push_back(implies(mgr, t, mgr->make_equal(a, s)));
  constraints.push_back(mgr->make_or(t, mgr->make_equal(a, mgr->make_plus(y, s))));
  constraints.push_back(mgr->make_leq(mgr->make_number(1), y));
  constraints.push_back(mgr->make_leq(y, mgr->make_number(m - 1)));
  return true;
}

bool FloorEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet&) {
  const Term_* x = t->get_child(0);
  constraints.push_back(mgr->make_leq(t, x));
  constraints.push_back(mgr->make_not(mgr->make_leq(mgr->make_plus(t, mgr->make_number(1)), x)));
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

bool DivideEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet&) {
  if (division == nullptr) {
    division = mgr->make_symbol(".uf." + SymbolTag::to_str(SymbolTag::DIVIDE),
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
