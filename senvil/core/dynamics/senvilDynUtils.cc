/*
 * Turns relations into definitions in layers, each counting on the shape left by the one below. An
 * expression first becomes a numerator and a denominator, both built as sums of PLUS nodes; a
 * relation then becomes one such sum against 0, whose addends are sorted by the caller's term test
 * and reduced to one variable term and its coefficient. One routine chains these steps for
 * derivatives and for next-state solutions alike. Nothing is kept between calls. A null result
 * means that the equality defines nothing, while an operator outside the arithmetic handled here
 * ends in unsupported.
 */
#include "senvil/core/dynamics/senvilDynUtils.h"

#include <gmpxx.h>

#include <map>
#include <optional>
#include <vector>

#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "senvil/core/compile/senvilCompileUtils.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/senvilNumbers.h"
#include "senvil/core/utils/senvilUtils.h"

namespace {

[[noreturn]] void unsupported(ExprMgr_ptr em, node_ptr term) {
  sen_vil_compile_utils_refuse_flow(node_env_of(em), term);
}

bool is_numeric_constant(int kind) {
  switch (kind) {
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return true;
    default:
      return false;
  }
}

bool is_name(int kind) {
  return kind == ATOM || kind == DOT || kind == ARRAY;
}

// 1: a derivative term, 2: a plain variable, 0: a constant (bits combine).
int der_class(ExprMgr_ptr em, SymbTable_ptr st, node_ptr t, bool in_denominator) {
  const int kind = node_get_type(t);
  if (is_name(kind) || kind == NEXT) return 2;
  if (is_numeric_constant(kind)) return 0;
  switch (kind) {
    case TIMES:
    case PLUS:
    case MINUS:
      // The classes are or-ed: 3 * der(x) gives 0 | 1 = 1, but der(x) * y gives 1 | 2 = 3, which
      // term_is_der turns down.
      return der_class(em, st, car(t), in_denominator) | der_class(em, st, cdr(t), in_denominator);
    case DIVIDE:
      return der_class(em, st, car(t), false) | der_class(em, st, cdr(t), true);
    case UMINUS:
      return der_class(em, st, car(t), in_denominator);
    case DER:
      if (in_denominator) return 2;
      return SymbTable_is_symbol_var(st, car(t)) &&
                     SymbType_is_continuous(SymbTable_get_var_type(st, car(t)))
                 ? 1
                 : 2;
    default:
      unsupported(em, t);
  }
}

bool has_continuous_var(SymbTable_ptr st, node_ptr t, DependencyFilter filter) {
  Set_t deps = Formula_GetDependenciesByType(st, t, nullptr, filter, false);
  const bool has = sen_vil_utils_set_has_vars_of_type(st, deps, SymbType_is_continuous);
  Set_ReleaseSet(deps);
  return has;
}

// The addends of a sum of PLUS nodes, right to left.
std::vector<node_ptr> addends(node_ptr sum) {
  // For (a + b) + c the right child is popped first, so the result is c, b, a; a null sum gives no
  // addends. A MINUS node stays one addend, which is why distribute rewrites differences.
  std::vector<node_ptr> out;
  std::vector<node_ptr> stack;
  if (sum != nullptr) stack.push_back(sum);
  while (!stack.empty()) {
    node_ptr t = stack.back();
    stack.pop_back();
    if (node_get_type(t) == PLUS) {
      stack.push_back(car(t));
      stack.push_back(cdr(t));
    } else {
      out.push_back(t);
    }
  }
  return out;
}

node_ptr resolve(ExprMgr_ptr em, SymbTable_ptr st, int kind, node_ptr l, node_ptr r) {
  return ExprMgr_resolve(em, st, kind, l, r);
}

node_ptr add(ExprMgr_ptr em, SymbTable_ptr st, node_ptr sum, node_ptr t) {
  return sum == nullptr ? t : resolve(em, st, PLUS, sum, t);
}

node_ptr negated(ExprMgr_ptr em, SymbTable_ptr st, node_ptr t) {
  return node_get_type(t) == UMINUS ? car(t) : resolve(em, st, UMINUS, t, nullptr);
}

node_ptr one_frac(ExprMgr_ptr em) {
  return sen_vil_utils_num_frac(em, "1", "1");
}

// (numerator, denominator); plain values, so that nothing leaks when a
// term is refused half-way.
using Quotient = std::pair<node_ptr, node_ptr>;

Quotient distribute(ExprMgr_ptr em, SymbTable_ptr st, node_ptr e) {
  auto prod = [&](node_ptr a, node_ptr b) { return sen_vil_dyn_utils_prod(em, st, a, b); };
  const int kind = node_get_type(e);
  switch (kind) {
    case PLUS:
    case MINUS: {
      // Cross-multiplies: x / 2 + y / 3 becomes x * 3 + y * 2 over 2 * 3. For a difference the
      // right numerator is negated addend by addend, so that the result is a PLUS which addends
      // can take apart.
      auto [an, ad] = distribute(em, st, car(e));
      auto [bn, bd] = distribute(em, st, cdr(e));
      node_ptr right = prod(bn, ad);
      if (kind == MINUS) right = sen_vil_dyn_utils_apply_addends(em, st, UMINUS, right, nullptr);
      return {resolve(em, st, PLUS, prod(an, bd), right), prod(ad, bd)};
    }
    case TIMES: {
      auto [an, ad] = distribute(em, st, car(e));
      auto [bn, bd] = distribute(em, st, cdr(e));
      return {prod(an, bn), prod(ad, bd)};
    }
    case DIVIDE: {
      auto [an, ad] = distribute(em, st, car(e));
      auto [bn, bd] = distribute(em, st, cdr(e));
      return {prod(an, bd), prod(ad, bn)};
    }
    case UMINUS:
    case NEXT: {
      auto [an, ad] = distribute(em, st, car(e));
      return {sen_vil_dyn_utils_apply_addends(em, st, kind, an, nullptr), ad};
    }
    case NUMBER_REAL:
    case NUMBER_EXP:
      return {sen_vil_utils_num_frac_from_node(em, e), ExprMgr_number(em, 1)};
    case ATOM:
    case DOT:
    case ARRAY:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case DER:
      return {e, ExprMgr_number(em, 1)};
    default:
      unsupported(em, e);
  }
}

// The exact value of a constant sum of products, when it is one.
std::optional<mpq_class> constant_value(KorvuEnv_ptr env, node_ptr e) {
  switch (node_get_type(e)) {
    case NUMBER:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP: {
      char* num = nullptr;
      char* den = nullptr;
      sen_vil_utils_get_num_den_from_node(env, nullptr, e, &num, &den);
      mpq_class q{mpz_class(num), mpz_class(den)};
      FREE(num);
      FREE(den);
      // GMP arithmetic expects fractions in lowest terms, and the constructor above does not
      // reduce them: 2/4 has to become 1/2 first.
      q.canonicalize();
      return q;
    }
    case UMINUS: {
      auto v = constant_value(env, car(e));
      if (v) return mpq_class(-*v);
      return std::nullopt;
    }
    case PLUS:
    case TIMES: {
      auto l = constant_value(env, car(e));
      auto r = constant_value(env, cdr(e));
      if (!l || !r) return std::nullopt;
      return node_get_type(e) == PLUS ? mpq_class(*l + *r) : mpq_class(*l * *r);
    }
    default:
      return std::nullopt;
  }
}

// The coefficient of a product, counting its variable terms in exponents;
// null when the product is not a coefficient times variable terms.
node_ptr atom_coefficient(ExprMgr_ptr em, SymbTable_ptr st, node_ptr t, SenvilTermTest test,
                          std::map<node_ptr, int>& exponents, bool inverted) {
  const int kind = node_get_type(t);
  if (is_name(kind) || is_numeric_constant(kind) || kind == DER || kind == NEXT) {
    // A leaf that fails the test belongs to the coefficient: in k * next(x) with the next-state
    // test, k is returned as it stands, while next(x) is counted and replaced by 1.
    if (!test(em, st, t)) return t;
    exponents[t] += inverted ? -1 : 1;
    // A variable in a divisor: the exact 1 keeps the division rational.
    return inverted ? one_frac(em) : ExprMgr_number(em, 1);
  }
  switch (kind) {
    case PLUS:
    case MINUS:
      return test(em, st, t) ? nullptr : t;
    case TIMES:
    case DIVIDE: {
      node_ptr a = atom_coefficient(em, st, car(t), test, exponents, inverted);
      if (a == nullptr) return nullptr;
      node_ptr b =
          atom_coefficient(em, st, cdr(t), test, exponents, kind == DIVIDE ? !inverted : inverted);
      if (b == nullptr) return nullptr;
      return resolve(em, st, kind, a, b);
    }
    case UMINUS: {
      node_ptr a = atom_coefficient(em, st, car(t), test, exponents, inverted);
      return a == nullptr ? nullptr : resolve(em, st, UMINUS, a, nullptr);
    }
    default:
      unsupported(em, t);
  }
}

// Solves the equality for its single selected term. With the derivative test, 4 * der(x) - y = 6
// separates into S = 4 * der(x) and R = 6 + y, the split gives der(x) and 4, and each addend of R
// is divided, leaving y / 4 + 6 / 4. The relation's kind is not looked at, so the caller must pass
// an equality.
Pair_ptr build_definition(ExprMgr_ptr em, SymbTable_ptr st, node_ptr equality,
                          SenvilTermTest test) {
  Pair_ptr parts = sen_vil_dyn_utils_separate(em, st, equality, test);
  auto s = static_cast<node_ptr>(Pair_get_first(parts));
  auto r = static_cast<node_ptr>(Pair_get_second(parts));
  Pair_destroy(parts);
  // S is still the 0 it started from when no addend passed the test or the relation had folded to
  // a constant.
  if (ExprMgr_is_number(em, s, 0)) return nullptr;
  Pair_ptr split = sen_vil_dyn_utils_split_constants(em, st, s, test);
  if (split == nullptr) return nullptr;
  auto term = static_cast<node_ptr>(Pair_get_first(split));
  auto c = static_cast<node_ptr>(Pair_get_second(split));
  Pair_destroy(split);
  // Multiplying by the exact 1 makes the divisor a fraction, so that 6 divided by 4 stays 3/2 and
  // is not cut to an integer.
  node_ptr divisor = resolve(em, st, TIMES, c, one_frac(em));
  return Pair_create(term, sen_vil_dyn_utils_apply_addends(em, st, DIVIDE, r, divisor));
}

}  // namespace

bool sen_vil_dyn_utils_term_is_der(ExprMgr_ptr em, SymbTable_ptr st, node_ptr term) {
  return der_class(em, st, term, false) == 1;
}

bool sen_vil_dyn_utils_term_is_cont_var(ExprMgr_ptr, SymbTable_ptr st, node_ptr term) {
  return has_continuous_var(st, term, DEPENDENCY_FILTER_ALL_VARS);
}

bool sen_vil_dyn_utils_term_is_cont_var_next(ExprMgr_ptr, SymbTable_ptr st, node_ptr term) {
  return has_continuous_var(st, term, DEPENDENCY_FILTER_NEXT);
}

Pair_ptr sen_vil_dyn_utils_distribute_sum(ExprMgr_ptr em, SymbTable_ptr st, node_ptr expr) {
  auto [num, den] = distribute(em, st, ExprMgr_simplify(em, st, expr));
  return Pair_create(num, den);
}

node_ptr sen_vil_dyn_utils_prod(ExprMgr_ptr em, SymbTable_ptr st, node_ptr a, node_ptr b) {
  node_ptr sum = nullptr;
  const std::vector<node_ptr> bs = addends(b);
  for (node_ptr x : addends(a)) {
    for (node_ptr y : bs) sum = add(em, st, sum, resolve(em, st, TIMES, x, y));
  }
  return sum != nullptr ? sum : ExprMgr_number(em, 0);
}

node_ptr sen_vil_dyn_utils_apply_addends(ExprMgr_ptr em, SymbTable_ptr st, int kind, node_ptr sum,
                                         node_ptr argument) {
  // Working addend by addend keeps the result a flat sum: dividing a + b by c gives b / c + a / c,
  // not (a + b) / c.
  node_ptr out = nullptr;
  for (node_ptr t : addends(sum)) {
    out =
        add(em, st, out, kind == UMINUS ? negated(em, st, t) : resolve(em, st, kind, t, argument));
  }
  return out != nullptr ? out : ExprMgr_number(em, 0);
}

node_ptr sen_vil_dyn_utils_normalize_pred(ExprMgr_ptr em, SymbTable_ptr st, node_ptr relation) {
  // A relation that has already folded to TRUE or FALSE (2 = 2, or the
  // normal form of 0 * der(x) = 1) has no sides to rewrite.
  if (node_is_leaf(relation)) return relation;
  auto [ln, ld] = distribute(em, st, ExprMgr_simplify(em, st, car(relation)));
  auto [rn, rd] = distribute(em, st, ExprMgr_simplify(em, st, cdr(relation)));
  // l REL r becomes ln * rd - rn * ld REL 0. For der(x) / 2 = y / 3 that is der(x) * 3 - y * 2 =
  // 0, with the minus pushed onto each addend of rn.
  node_ptr sum =
      resolve(em, st, PLUS, sen_vil_dyn_utils_prod(em, st, ln, rd),
              sen_vil_dyn_utils_prod(
                  em, st, sen_vil_dyn_utils_apply_addends(em, st, UMINUS, rn, nullptr), ld));
  // Both sides were multiplied by ld * rd: a negative product turns the
  // relation around.
  int kind = node_get_type(relation);
  // In der(x) / -2 < 3 the product of the denominators is -2 and the sum is der(x) + 6, so LT
  // becomes GT: der(x) + 6 > 0, that is der(x) > -6.
  auto den = constant_value(node_env_of(em), sen_vil_dyn_utils_prod(em, st, ld, rd));
  if (den && sgn(*den) < 0) kind = sen_vil_dyn_utils_turned_around(kind);
  return resolve(em, st, kind, sum, ExprMgr_number(em, 0));
}

int sen_vil_dyn_utils_turned_around(int relation) {
  switch (relation) {
    case LT:
      return GT;
    case GT:
      return LT;
    case LE:
      return GE;
    case GE:
      return LE;
    default:
      return relation;
  }
}

Pair_ptr sen_vil_dyn_utils_separate(ExprMgr_ptr em, SymbTable_ptr st, node_ptr relation,
                                    SenvilTermTest test) {
  node_ptr n = sen_vil_dyn_utils_normalize_pred(em, st, relation);
  node_ptr side = nullptr;
  // For a folded relation, a leaf, side stays null and both results are 0. Otherwise the sum is
  // taken from whichever side of the relation is not the 0, rather than assumed to be on the left.
  if (!node_is_leaf(n)) side = ExprMgr_is_number(em, car(n), 0) ? cdr(n) : car(n);
  node_ptr s = ExprMgr_number(em, 0);
  node_ptr r = ExprMgr_number(em, 0);
  for (node_ptr t : addends(side)) {
    if (test(em, st, t)) {
      s = resolve(em, st, PLUS, s, t);
    } else {
      r = resolve(em, st, PLUS, r, negated(em, st, t));
    }
  }
  return Pair_create(s, r);
}

Pair_ptr sen_vil_dyn_utils_split_constants(ExprMgr_ptr em, SymbTable_ptr st, node_ptr sum,
                                           SenvilTermTest test) {
  std::vector<node_ptr> stack{sum};
  node_ptr var = nullptr;
  node_ptr coefficient = nullptr;
  while (!stack.empty()) {
    node_ptr t = stack.back();
    stack.pop_back();
    if (node_get_type(t) == PLUS || node_get_type(t) == MINUS) {
      stack.push_back(car(t));
      stack.push_back(node_get_type(t) == MINUS ? resolve(em, st, UMINUS, cdr(t), nullptr)
                                                : cdr(t));
      continue;
    }
    std::map<node_ptr, int> exponents;
    node_ptr c = atom_coefficient(em, st, t, test, exponents, false);
    // Null as soon as one addend has no selected leaf or has two different ones. A bare constant
    // is such an addend, so a leftover 0 in the sum would spoil the split.
    if (c == nullptr || exponents.size() != 1) return nullptr;
    node_ptr v = exponents.begin()->first;
    // Terms are compared as pointers, which works as long as equal terms are one shared node.
    if (var != nullptr && v != var) return nullptr;
    var = v;
    coefficient = add(em, st, coefficient, c);
  }
  return var == nullptr ? nullptr : Pair_create(var, coefficient);
}

Pair_ptr sen_vil_dyn_utils_build_ode(ExprMgr_ptr em, SymbTable_ptr st, node_ptr equality) {
  return build_definition(em, st, equality, sen_vil_dyn_utils_term_is_der);
}

// In next(x) = x + 2 * t only the addend that depends on a continuous variable under next is
// selected, so x stays on the right although it is continuous too.
Pair_ptr sen_vil_dyn_utils_build_sol(ExprMgr_ptr em, SymbTable_ptr st, node_ptr equality) {
  return build_definition(em, st, equality, sen_vil_dyn_utils_term_is_cont_var_next);
}
