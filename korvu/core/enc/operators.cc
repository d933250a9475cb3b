// Operators on constant leaves.

#include "korvu/core/enc/operators.h"

#include <cstdint>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// Evaluates operators whose operands are already constants, returning a constant node. A FAILURE
// operand is returned unchanged before any type check, the first operand taking precedence, so a
// failure travels up through nested operations. Logical operators then require TRUE or FALSE and
// delegate to the expression manager, while arithmetic and ordering require NUMBER and compute on
// 32-bit values. Equality, union and inclusion compare node pointers instead, which relies on
// equal constants being one shared node.
bool is_failure(node_ptr n) {
  return n != nullptr && node_get_type(n) == FAILURE;
}
// The numbers 0 and 1 do not count as Booleans, so mixing them with TRUE or FALSE in a logical
// operator is a type error.
bool is_bool(node_ptr n) {
  return n != nullptr && (node_get_type(n) == TRUE || node_get_type(n) == FALSE);
}
bool is_number(node_ptr n) {
  return n != nullptr && node_get_type(n) == NUMBER;
}

// The node is looked up rather than newly made, so equal values share one pointer; node_equal,
// node_union and node_setin depend on this.
node_ptr number(KorvuEnv_ptr env, int32_t value) {
  return NodeMgr_find_node(node_env_node_mgr(env), NUMBER, NODE_FROM_INT(value), nullptr);
}

// Two's complement wrap-around without signed overflow.
int32_t wrap(int64_t v) {
  // Keeps the low 32 bits, going through unsigned types where reduction is well defined:
  // 2147483648 becomes -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

template <typename Op>
node_ptr boolean_binary(node_ptr n1, node_ptr n2, KorvuEnv_ptr env, const char* text, Op op) {
  // Failures are tested first; otherwise a FAILURE operand would be reported as one of the wrong
  // type.
  if (is_failure(n1)) return n1;
  if (is_failure(n2)) return n2;
  if (!is_bool(n1) || !is_bool(n2))
    ErrorMgr_error_not_proper_numbers(node_env_error_mgr(env), text, n1, n2);
  return op(wff_env_expr_mgr(env), n1, n2);
}

template <typename Op>
node_ptr number_binary(node_ptr n1, node_ptr n2, KorvuEnv_ptr env, const char* text, Op op) {
  if (is_failure(n1)) return n1;
  if (is_failure(n2)) return n2;
  if (!is_number(n1) || !is_number(n2)) {
    ErrorMgr_error_not_proper_numbers(node_env_error_mgr(env), text, n1, n2);
  }
  // The operator works on 32-bit operands, so callers can widen to 64 bits and compute sums,
  // differences and products exactly before wrapping.
  return op(static_cast<int32_t>(node_get_int(n1)), static_cast<int32_t>(node_get_int(n2)));
}

template <typename Cmp>
node_ptr comparison(node_ptr n1, node_ptr n2, KorvuEnv_ptr env, const char* text, Cmp cmp) {
  // Operand checks are left to number_binary; only the result differs, being a truth constant
  // instead of a number.
  return number_binary(n1, n2, env, text, [&](int32_t a, int32_t b) {
    return cmp(a, b) ? ExprMgr_true(wff_env_expr_mgr(env)) : ExprMgr_false(wff_env_expr_mgr(env));
  });
}

// Quotient and remainder under the division option; b is not zero.
void divide(KorvuEnv_ptr env, int32_t a, int32_t b, int32_t* q, int32_t* r) {
  // The most negative number by -1 wraps instead of trapping.
  if (b == -1) {
    *q = wrap(-static_cast<int64_t>(a));
    *r = 0;
    // The remainder is already 0 here, so the adjustment below has nothing to do. For -2147483648
    // the quotient wraps back to -2147483648.
    return;
  }
  *q = a / b;
  *r = a % b;
  OptsHandler_ptr opts = node_env_options(env);
  // C++ division truncates towards zero, which is kept under the ANSI C option. Otherwise a
  // negative remainder is shifted by one divisor: -7 by 2 first gives -3 and -1, then -4 and 1.
  // Both changes go together so that q * b + r stays equal to a.
  if (!opt_use_ansi_c_div_op(opts) && *r < 0) {
    *q -= 1;
    *r += b;
  }
}

// Shared by node_divide and node_mod: quotient and remainder are computed together, and pick
// chooses the one to return.
template <typename Pick>
node_ptr division(node_ptr n1, node_ptr n2, KorvuEnv_ptr env, const char* text, Pick pick) {
  if (is_failure(n1)) return n1;
  if (is_failure(n2)) return n2;
  // Zero is tested before the type, so TRUE / 0 is a failure as well.
  if (is_number(n2) && node_get_int(n2) == 0) {
    // Division by zero yields a FAILURE node as the result, which the other operators pass on,
    // whereas a wrong operand type is reported through the error manager.
    return ErrorMgr_failure_make(node_env_error_mgr(env), "Division by zero", FAILURE_DIV_BY_ZERO,
                                 korvu_yylineno);
  }
  return number_binary(n1, n2, env, text, [&](int32_t a, int32_t b) {
    int32_t q = 0, r = 0;
    divide(env, a, b, &q, &r);
    return number(env, pick(q, r));
  });
}

// Wraps a single value into a one-element list. The node must not be null; node_union handles
// empty operands before calling this.
node_ptr as_list(KorvuEnv_ptr env, node_ptr n) {
  return node_get_type(n) == CONS ? n : NodeMgr_find_node(node_env_node_mgr(env), CONS, n, nullptr);
}

}  // namespace

node_ptr node_and(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return boolean_binary(n1, n2, env, "&", ExprMgr_and);
}
node_ptr node_or(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return boolean_binary(n1, n2, env, "|", ExprMgr_or);
}
node_ptr node_iff(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return boolean_binary(n1, n2, env, "<->", ExprMgr_iff);
}
node_ptr node_xor(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return boolean_binary(n1, n2, env, "xor", ExprMgr_xor);
}
node_ptr node_implies(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return boolean_binary(n1, n2, env, "implies", ExprMgr_implies);
}

// The second operand is ignored; it gives the unary operators the same signature as the binary
// ones.
node_ptr node_not(node_ptr n, node_ptr, KorvuEnv_ptr env) {
  if (is_failure(n)) return n;
  if (!is_bool(n)) ErrorMgr_error_not_proper_number(node_env_error_mgr(env), "!", n);
  return ExprMgr_not(wff_env_expr_mgr(env), n);
}

// Constants of any type are accepted and compared by identity, so TRUE and the number 1 are simply
// different and no type error arises.
node_ptr node_equal(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  if (is_failure(n1)) return n1;
  if (is_failure(n2)) return n2;
  return n1 == n2 ? ExprMgr_true(wff_env_expr_mgr(env)) : ExprMgr_false(wff_env_expr_mgr(env));
}
node_ptr node_not_equal(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  if (is_failure(n1)) return n1;
  if (is_failure(n2)) return n2;
  return n1 == n2 ? ExprMgr_false(wff_env_expr_mgr(env)) : ExprMgr_true(wff_env_expr_mgr(env));
}

node_ptr node_lt(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return comparison(n1, n2, env, "<", [](int32_t a, int32_t b) { return a < b; });
}
node_ptr node_gt(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return comparison(n1, n2, env, ">", [](int32_t a, int32_t b) { return a > b; });
}
node_ptr node_le(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return comparison(n1, n2, env, "<=", [](int32_t a, int32_t b) { return a <= b; });
}
node_ptr node_ge(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return comparison(n1, n2, env, ">=", [](int32_t a, int32_t b) { return a >= b; });
}

node_ptr node_unary_minus(node_ptr n, node_ptr, KorvuEnv_ptr env) {
  if (is_failure(n)) return n;
  if (!is_number(n)) ErrorMgr_error_not_proper_number(node_env_error_mgr(env), "- (unary)", n);
  // Negating in 64 bits avoids overflow; -2147483648 has no positive counterpart in 32 bits and
  // wraps to itself.
  return number(env, wrap(-static_cast<int64_t>(node_get_int(n))));
}

node_ptr node_plus(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return number_binary(n1, n2, env, "+", [&](int32_t a, int32_t b) {
    // 2147483647 plus 1 is computed exactly in 64 bits and then wraps to -2147483648.
    return number(env, wrap(static_cast<int64_t>(a) + b));
  });
}
node_ptr node_minus(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return number_binary(n1, n2, env, "-", [&](int32_t a, int32_t b) {
    return number(env, wrap(static_cast<int64_t>(a) - b));
  });
}
node_ptr node_times(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return number_binary(n1, n2, env, "*", [&](int32_t a, int32_t b) {
    // The product of two 32-bit numbers fits into 64 bits, so only wrap discards anything: 65536
    // times 65536 gives 0.
    return number(env, wrap(static_cast<int64_t>(a) * b));
  });
}

node_ptr node_divide(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return division(n1, n2, env, "/", [](int32_t q, int32_t) { return q; });
}
// The sign follows the division option: -7 mod 2 is 1 by default rules and -1 under ANSI C
// division.
node_ptr node_mod(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  return division(n1, n2, env, "mod", [](int32_t, int32_t r) { return r; });
}

node_ptr node_bit_range(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  if (is_failure(n1)) return n1;
  if (is_failure(n2)) return n2;
  if (!is_number(n1) || !is_number(n2)) {
    ErrorMgr_error_not_proper_numbers(node_env_error_mgr(env), "bit-selection-range", n1, n2);
  }
  // Nothing is computed from the bounds; they are stored in the given order as the two children of
  // a RANGE node.
  return NodeMgr_find_node(node_env_node_mgr(env), RANGE, n1, n2);
}

node_ptr node_union(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  // Null is the empty set, so the other operand is returned as it is, without being wrapped into a
  // list.
  if (n1 == nullptr) return n2;
  if (n2 == nullptr) return n1;
  if (is_failure(n1)) return n1;
  if (is_failure(n2)) return n2;
  node_ptr l1 = as_list(env, n1);
  node_ptr l2 = as_list(env, n2);
  // Node order is the address order of the hash-consed nodes.
  std::vector<node_ptr> merged;
  // A merge of two lists that must each be in ascending address order without repeats; the result
  // then has the same property. With addresses a < b < c, the lists (a c) and (b c) give (a b c).
  while (l1 != nullptr && l2 != nullptr) {
    node_ptr a = car(l1), b = car(l2);
    // A common element is taken once and both lists advance, so the union of a value with itself
    // is a one-element list.
    if (a == b) {
      merged.push_back(a);
      l1 = cdr(l1);
      l2 = cdr(l2);
    } else if (reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b)) {
      merged.push_back(a);
      l1 = cdr(l1);
    } else {
      merged.push_back(b);
      l2 = cdr(l2);
    }
  }
  // At most one list still has elements, and these all come after the ones already merged.
  for (node_ptr rest = l1 != nullptr ? l1 : l2; rest != nullptr; rest = cdr(rest)) {
    merged.push_back(car(rest));
  }
  node_ptr result = nullptr;
  // Built from the tail because a shared CONS cell is looked up by its element and its finished
  // rest; equal lists thus end up as the same node.
  for (auto it = merged.rbegin(); it != merged.rend(); ++it) {
    result = NodeMgr_find_node(node_env_node_mgr(env), CONS, *it, result);
  }
  return result;
}

node_ptr node_setin(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  if (is_failure(n1)) return n1;
  if (is_failure(n2)) return n2;
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // A non-list operand stands for its one-element set.
  const bool list1 = n1 == nullptr || node_get_type(n1) == CONS;
  const bool list2 = n2 == nullptr || node_get_type(n2) == CONS;
  // Tests that every element of n1 occurs in n2, so a null n1 gives TRUE, while a null n2 gives
  // FALSE for anything else. A single value runs through the loop once, since its successor is set
  // to null.
  for (node_ptr l1 = n1; l1 != nullptr; l1 = list1 ? cdr(l1) : nullptr) {
    node_ptr e1 = list1 ? car(l1) : l1;
    bool found = false;
    // The second set is searched from its start for each element, so unlike node_union this does
    // not need sorted lists.
    for (node_ptr l2 = n2; l2 != nullptr && !found; l2 = list2 ? cdr(l2) : nullptr) {
      found = (list2 ? car(l2) : l2) == e1;
    }
    if (!found) return ExprMgr_false(exprs);
  }
  return ExprMgr_true(exprs);
}
