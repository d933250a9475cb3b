// The expression manager: object, Boolean, relational and integer
// constructors, sets, next and time, and the generic dispatcher.

#include <climits>
#include <cstdint>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr_private.h"

// Process-wide: installed once by the symbol table package.
static ExprMgrSymbTableHooks expr_st_hooks = {};

// Hands out the address of the shared table, so the caller fills it in place and every manager of
// the process sees the change. A hook left null counts as "unknown" in the type queries.
ExprMgrSymbTableHooks* ExprMgr_symb_table_hooks() {
  return &expr_st_hooks;
}

static void expr_mgr_finalize(Object_ptr object, void* dummy);

// The node, error and word managers are borrowed from the environment, so they have to be stored
// there before this call. TRUE and FALSE are looked up once and kept, so that folds can return
// them without a search.
ExprMgr_ptr ExprMgr_create(KorvuEnv_ptr env) {
  ExprMgr_ptr self = ALLOC(ExprMgr_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  // Set after env_object_init, so that setting up the base object cannot replace it.
  OBJECT(self)->finalize = expr_mgr_finalize;
  self->nodes = node_env_node_mgr(env);
  self->errors = node_env_error_mgr(env);
  self->words = utils_env_word_number_mgr(env);
  self->expr_true = NodeMgr_find_node(self->nodes, TRUE, nullptr, nullptr);
  self->expr_false = NodeMgr_find_node(self->nodes, FALSE, nullptr, nullptr);
  return self;
}

void ExprMgr_destroy(ExprMgr_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Frees only the manager itself, not the managers it borrowed from the environment. The base part
// is closed first, while its memory is still there.
static void expr_mgr_finalize(Object_ptr object, void*) {
  ExprMgr_ptr self = EXPR_MGR(object);
  env_object_deinit(ENV_OBJECT(self));
  MMfree(self);
}

NodeMgr_ptr ExprMgr_get_node_manager(const ExprMgr_ptr self) {
  return self->nodes;
}

Expr_ptr ExprMgr_true(const ExprMgr_ptr self) {
  return self->expr_true;
}
Expr_ptr ExprMgr_false(const ExprMgr_ptr self) {
  return self->expr_false;
}

// Tests the kind as well as the address, so a TRUE node other than the cached one is also
// recognized. Null is not true, and ExprMgr_is_false treats it likewise.
bool ExprMgr_is_true(const ExprMgr_ptr self, const Expr_ptr expr) {
  return expr == self->expr_true || (expr != nullptr && node_get_type(expr) == TRUE);
}

bool ExprMgr_is_false(const ExprMgr_ptr self, const Expr_ptr expr) {
  return expr == self->expr_false || (expr != nullptr && node_get_type(expr) == FALSE);
}

// Builds the list of FALSE and TRUE, in that order, from CONS cells.
Expr_ptr ExprMgr_boolean_range(const ExprMgr_ptr self) {
  return expr_node(self, CONS, self->expr_false, expr_node(self, CONS, self->expr_true, nullptr));
}

// Compares addresses, which relies on expr_node returning the same node for the same kind and
// operands. A list holding TRUE before FALSE is not recognized.
bool ExprMgr_is_boolean_range(const ExprMgr_ptr self, Expr_ptr expr) {
  return expr == ExprMgr_boolean_range(self);
}

// The int itself is packed into the left operand, so that operand must not be followed as a node.
Expr_ptr ExprMgr_number(const ExprMgr_ptr self, int value) {
  return expr_node(self, NUMBER, NODE_FROM_INT(value), nullptr);
}

bool ExprMgr_is_number(const ExprMgr_ptr self, const Expr_ptr expr, const int value) {
  (void)self;
  return expr_is_int(expr) && node_get_int(expr) == value;
}

// Falls back to e itself for null, for a constant, without a table or hook, and when the hook
// finds nothing. A non-null e therefore never gives null, and callers can simply test whether the
// result is a constant.
node_ptr expr_resolve_number(const ExprMgr_TAG*, SymbTable_ptr st, node_ptr e) {
  if (e == nullptr || expr_is_int(e) || expr_is_word(e)) return e;
  if (st == nullptr || expr_st_hooks.resolve_number == nullptr) return e;
  node_ptr r = expr_st_hooks.resolve_number(st, e, nullptr);
  return r == nullptr ? e : r;
}

// ---------------------------------------------------------------------------
// Symbol-table queries; each answers "unknown" (false) without a table or
// without the hook, so that no fold relies on a type it cannot see.

static bool expr_st_is_constant(SymbTable_ptr st, node_ptr e) {
  return st != nullptr && expr_st_hooks.is_symbol_constant != nullptr &&
         expr_st_hooks.is_symbol_constant(st, e);
}
static bool expr_st_is_boolean(SymbTable_ptr st, node_ptr e) {
  return st != nullptr && expr_st_hooks.is_boolean != nullptr &&
         expr_st_hooks.is_boolean(st, e, nullptr);
}
// Whether the type of e is known not to be a set type.
static bool expr_st_is_not_set(SymbTable_ptr st, node_ptr e) {
  // True only on a definite answer: false means "a set" or "unknown", and must not be read as "is
  // a set".
  return st != nullptr && expr_st_hooks.is_set != nullptr && !expr_st_hooks.is_set(st, e, nullptr);
}
static bool expr_st_is_not_word(SymbTable_ptr st, node_ptr e) {
  bool is_unsigned;
  // A negative width from the hook means that e has no word type. The signedness is required by
  // the call but not used.
  return st != nullptr && expr_st_hooks.word_width != nullptr &&
         expr_st_hooks.word_width(st, e, nullptr, &is_unsigned) < 0;
}

// ---------------------------------------------------------------------------
// Boolean connectives

Expr_ptr ExprMgr_and(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  // The empty conjunction is TRUE.
  if (a == nullptr && b == nullptr) return self->expr_true;
  if (a == nullptr) return b;
  if (ExprMgr_is_true(self, a)) return b;
  if (b == nullptr || ExprMgr_is_true(self, b)) return a;
  if (ExprMgr_is_false(self, a)) return a;
  if (ExprMgr_is_false(self, b)) return b;
  if (a == b) return a;
  // On two word constants the operator is bitwise: 0b1100 and 0b1010 give 0b1000, of the same
  // kind.
  if (expr_same_kind_words(a, b)) {
    return expr_word_node(self, node_get_type(a),
                          WordNumberMgr_and(self->words, expr_word(a), expr_word(b)));
  }
  return expr_node(self, AND, a, b);
}

// Null stands for a missing conjunct. It is tested before anything else, so a lone operand comes
// back as it is.
Expr_ptr ExprMgr_and_nil(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  if (a == nullptr && b == nullptr) return self->expr_true;
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  return ExprMgr_and(self, a, b);
}

Expr_ptr ExprMgr_and_from_list(const ExprMgr_ptr self, node_ptr list, const SymbTable_ptr st) {
  // The spine of CONS/AND cells is walked first, then folded from its end,
  // so that long lists do not deepen the stack.
  node_ptr lefts = nullptr;
  // For the list (p q r) the walk leaves lefts as r, q, p and a null tail. The fold then makes r,
  // q & r and p & (q & r), so the operands keep their order.
  node_ptr tail = list;
  while (tail != nullptr && (node_get_type(tail) == CONS || node_get_type(tail) == AND)) {
    lefts = NodeMgr_cons(self->nodes, car(tail), lefts);
    tail = cdr(tail);
  }
  // A chain may end in a formula instead of null, as p & q ends in q. That last element is rebuilt
  // through the dispatcher, while the elements on the spine are joined as they stand.
  Expr_ptr result = tail == nullptr
                        ? self->expr_true
                        : ExprMgr_resolve(self, st, node_get_type(tail), car(tail), cdr(tail));
  for (node_ptr l = lefts; l != nullptr; l = cdr(l)) result = ExprMgr_and_nil(self, car(l), result);
  // Gives back only the temporary cells, not the conjuncts they point to.
  free_list(self->nodes, lefts);
  return result;
}

// Compares by address and looks one level deep, so it finds !x only over the very node x.
static bool expr_is_not_of(node_ptr maybe_not, node_ptr x) {
  return node_get_type(maybe_not) == NOT && car(maybe_not) == x;
}

Expr_ptr ExprMgr_or(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  // Both operands have to be present, since their kinds are read below; ExprMgr_or_nil is the
  // entry that accepts null.
  if (ExprMgr_is_true(self, a)) return a;
  if (ExprMgr_is_true(self, b)) return b;
  if (ExprMgr_is_false(self, a)) return b;
  if (ExprMgr_is_false(self, b) || a == b) return a;

  // (x & y) | (x & !y) is x, in the four arrangements of the operands.
  if (node_get_type(a) == AND && node_get_type(b) == AND) {
    // With a = p & q and b = p & !q, a1 == b1 and b2 is the negation of a2, so the result is p.
    // Operands that mean the same but are different nodes are not matched and end in a plain OR.
    node_ptr a1 = car(a), a2 = cdr(a), b1 = car(b), b2 = cdr(b);
    if (a1 == b1 && (expr_is_not_of(b2, a2) || expr_is_not_of(a2, b2))) return a1;
    if (a2 == b2 && (expr_is_not_of(b1, a1) || expr_is_not_of(a1, b1))) return a2;
    if (a2 == b1 && (expr_is_not_of(b2, a1) || expr_is_not_of(a1, b2))) return a2;
    if (a1 == b2 && (expr_is_not_of(b1, a2) || expr_is_not_of(a2, b1))) return a1;
  }
  if (expr_same_kind_words(a, b)) {
    return expr_word_node(self, node_get_type(a),
                          WordNumberMgr_or(self->words, expr_word(a), expr_word(b)));
  }
  return expr_node(self, OR, a, b);
}

// Null stands for a missing disjunct, and the empty disjunction is FALSE, where ExprMgr_and_nil
// gives TRUE.
Expr_ptr ExprMgr_or_nil(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  if (a == nullptr && b == nullptr) return self->expr_false;
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  return ExprMgr_or(self, a, b);
}

// Takes a negation off instead of adding a second one, so this method never builds a NOT over a
// NOT. A word constant is complemented bit by bit: 0b0101 becomes 0b1010.
Expr_ptr ExprMgr_not(const ExprMgr_ptr self, const Expr_ptr expr) {
  if (ExprMgr_is_true(self, expr)) return self->expr_false;
  if (ExprMgr_is_false(self, expr)) return self->expr_true;
  if (node_get_type(expr) == NOT) return car(expr);
  if (expr_is_word(expr)) {
    return expr_word_node(self, node_get_type(expr),
                          WordNumberMgr_not(self->words, expr_word(expr)));
  }
  return expr_node(self, NOT, expr, nullptr);
}

// TRUE negates the other operand and FALSE drops out. Two equal operands that are not constant
// stay an XOR node: for words the value would be a word of zeros, not FALSE.
Expr_ptr ExprMgr_xor(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  if (ExprMgr_is_true(self, a)) return ExprMgr_not(self, b);
  if (ExprMgr_is_true(self, b)) return ExprMgr_not(self, a);
  if (ExprMgr_is_false(self, a)) return b;
  if (ExprMgr_is_false(self, b)) return a;
  if (expr_same_kind_words(a, b)) {
    return expr_word_node(self, node_get_type(a),
                          WordNumberMgr_xor(self->words, expr_word(a), expr_word(b)));
  }
  return expr_node(self, XOR, a, b);
}

// Shared by XNOR and IFF, which differ only in the kind of node built at the end. The flag is
// false only when that node had to be built, which tells ExprMgr_simplify_iff that there may be
// something left to simplify.
static Expr_ptr expr_equivalence(const ExprMgr_ptr self, int kind, Expr_ptr a, Expr_ptr b,
                                 bool* folded) {
  *folded = true;
  if (ExprMgr_is_true(self, a)) return b;
  if (ExprMgr_is_true(self, b)) return a;
  if (ExprMgr_is_false(self, a)) return ExprMgr_not(self, b);
  if (ExprMgr_is_false(self, b)) return ExprMgr_not(self, a);
  if (expr_same_kind_words(a, b)) {
    return expr_word_node(self, node_get_type(a),
                          WordNumberMgr_xnor(self->words, expr_word(a), expr_word(b)));
  }
  *folded = false;
  return expr_node(self, kind, a, b);
}

Expr_ptr ExprMgr_xnor(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  bool folded;
  return expr_equivalence(self, XNOR, a, b, &folded);
}

Expr_ptr ExprMgr_iff(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  bool folded;
  return expr_equivalence(self, IFF, a, b, &folded);
}

// Folds x <-> x to TRUE only when the table shows that x is not a word: on words the operator is
// bitwise and the value would be a word of ones. Without a table the IFF node stays.
Expr_ptr ExprMgr_simplify_iff(const ExprMgr_ptr self, const SymbTable_ptr st, const Expr_ptr a,
                              const Expr_ptr b) {
  bool folded;
  Expr_ptr result = expr_equivalence(self, IFF, a, b, &folded);
  if (folded) return result;
  if (a == b && expr_st_is_not_word(st, a)) return self->expr_true;
  return result;
}

// Builds no implication node: what does not fold here becomes !a | b and goes through the folds of
// ExprMgr_or.
Expr_ptr ExprMgr_implies(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  if (ExprMgr_is_true(self, a)) return b;
  if (ExprMgr_is_false(self, a)) return self->expr_true;
  if (ExprMgr_is_true(self, b)) return self->expr_true;
  if (ExprMgr_is_false(self, b)) return ExprMgr_not(self, a);
  // Here a is !b, and !b -> b has the value of b. On the next line b is !a, and a -> !a has the
  // value of !a, which is b again.
  if (expr_is_not_of(a, b)) return b;
  if (expr_is_not_of(b, a)) return b;
  if (expr_same_kind_words(a, b)) {
    return expr_word_node(self, node_get_type(a),
                          WordNumberMgr_implies(self->words, expr_word(a), expr_word(b)));
  }
  return ExprMgr_or(self, ExprMgr_not(self, a), b);
}

// Both kinds are read with the same layout: the car is a COLON cell of condition and value, the
// cdr is the else part.
static bool expr_is_case(node_ptr e) {
  return e != nullptr && (node_get_type(e) == CASE || node_get_type(e) == IFTHENELSE);
}

// Each pass tries the folds on the current condition and branches. Only merging with a following
// case starts another pass, and it takes one case off the else branch, so the loop ends. The folds
// into AND and OR of an arbitrary branch need a symbol table.
Expr_ptr ExprMgr_ite(const ExprMgr_ptr self, const Expr_ptr cond, const Expr_ptr t,
                     const Expr_ptr e, const SymbTable_ptr st) {
  Expr_ptr c = cond;
  Expr_ptr then_e = t;
  Expr_ptr else_e = e;
  while (true) {
    if (ExprMgr_is_true(self, c)) return then_e;
    // With equal branches the condition does not matter.
    if (ExprMgr_is_false(self, c) || then_e == else_e) return else_e;
    if (ExprMgr_is_true(self, then_e) && ExprMgr_is_false(self, else_e)) return c;
    // A failure in the else branch folds as the case expansion reads it,
    // TRUE: ite(c, FALSE, failure) is !c and ite(c, TRUE, failure) is TRUE
    // (c would read the failure as FALSE, which no engine does).
    if (ExprMgr_is_false(self, then_e)) {
      if (ExprMgr_is_true(self, else_e)) return ExprMgr_not(self, c);
      if (node_get_type(else_e) == FAILURE) {
        ErrorMgr_warning_failure_node(self->errors, else_e);
        return ExprMgr_not(self, c);
      }
      // The branch is about to become an operand of a connective, so it must be known not to be a
      // set such as {TRUE, FALSE}. With a null table that is never known and the CASE is kept.
      if (expr_st_is_not_set(st, else_e)) return ExprMgr_and(self, ExprMgr_not(self, c), else_e);
    }
    if (ExprMgr_is_true(self, then_e)) {
      if (node_get_type(else_e) == FAILURE) {
        ErrorMgr_warning_failure_node(self->errors, else_e);
        return then_e;
      }
      if (expr_st_is_not_set(st, else_e)) return ExprMgr_or(self, c, else_e);
    }
    // ite(c, x, FALSE) is c & x, and the next test turns ite(c, x, TRUE) into !c | x.
    if (ExprMgr_is_false(self, else_e) && expr_st_is_not_set(st, then_e)) {
      return ExprMgr_and(self, c, then_e);
    }
    if (ExprMgr_is_true(self, else_e) && expr_st_is_not_set(st, then_e)) {
      return ExprMgr_or(self, ExprMgr_not(self, c), then_e);
    }
    // Merge a following case whose first branch has the same value.
    if (expr_is_case(else_e) && cdar(else_e) == then_e) {
      // ite(c1, v, ite(c2, v, w)) becomes ite(c1 | c2, v, w). The new condition may have folded to
      // TRUE, or w may equal v, so all the tests are run again.
      c = ExprMgr_or(self, c, caar(else_e));
      else_e = cdr(else_e);
      continue;
    }
    break;
  }
  // In the then branch c is known to hold, so ite(c, ite(c, x, y), z) needs only x. Only the
  // outermost case of the branch is examined.
  if (expr_is_case(then_e) && caar(then_e) == c) then_e = cdar(then_e);
  return expr_node(self, CASE, expr_node(self, COLON, c, then_e), else_e);
}

// ---------------------------------------------------------------------------
// Relations

Expr_ptr ExprMgr_equal(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                       const SymbTable_ptr st) {
  // The same node on both sides is settled first, so the tests below deal with two different
  // nodes.
  if (a == b) return self->expr_true;
  if (ExprMgr_is_true(self, a)) {
    if (ExprMgr_is_true(self, b)) return self->expr_true;
    if (ExprMgr_is_false(self, b)) return self->expr_false;
  }
  if (ExprMgr_is_false(self, a)) {
    if (ExprMgr_is_false(self, b)) return self->expr_true;
    if (ExprMgr_is_true(self, b)) return self->expr_false;
  }
  // x = !x has no solution, since negation, Boolean or bitwise, changes every value.
  if (expr_is_not_of(a, b) || expr_is_not_of(b, a)) return self->expr_false;
  if (expr_is_int(a) && expr_is_int(b)) {
    return node_get_int(a) == node_get_int(b) ? self->expr_true : self->expr_false;
  }
  if (expr_is_word(a) && expr_is_word(b)) {
    return WordNumber_equal(expr_word(a), expr_word(b)) ? self->expr_true : self->expr_false;
  }
  if (st != nullptr) {
    // The same node was ruled out at the top, so two constants that get here are different ones.
    if (expr_st_is_constant(st, a) && expr_st_is_constant(st, b)) return self->expr_false;
    // TRUE = b may be replaced by b, and FALSE = b by !b, only when b is known to be Boolean.
    // Otherwise the comparison is kept as a node.
    if (ExprMgr_is_true(self, a) && expr_st_is_boolean(st, b)) return b;
    if (ExprMgr_is_true(self, b) && expr_st_is_boolean(st, a)) return a;
    if (ExprMgr_is_false(self, a) && expr_st_is_boolean(st, b)) return ExprMgr_not(self, b);
    if (ExprMgr_is_false(self, b) && expr_st_is_boolean(st, a)) return ExprMgr_not(self, a);
  }
  return expr_node(self, EQUAL, a, b);
}

// Follows ExprMgr_equal case by case with the answers exchanged, so what does not fold is a
// NOTEQUAL node, not a NOT over an EQUAL. A new fold in one of the two usually needs its
// counterpart in the other.
Expr_ptr ExprMgr_notequal(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                          const SymbTable_ptr st) {
  if (a == b) return self->expr_false;
  if (ExprMgr_is_true(self, a)) {
    if (ExprMgr_is_true(self, b)) return self->expr_false;
    if (ExprMgr_is_false(self, b)) return self->expr_true;
  }
  if (ExprMgr_is_false(self, a)) {
    if (ExprMgr_is_false(self, b)) return self->expr_false;
    if (ExprMgr_is_true(self, b)) return self->expr_true;
  }
  if (expr_is_not_of(a, b) || expr_is_not_of(b, a)) return self->expr_true;
  if (expr_is_int(a) && expr_is_int(b)) {
    return node_get_int(a) != node_get_int(b) ? self->expr_true : self->expr_false;
  }
  if (expr_is_word(a) && expr_is_word(b)) {
    return WordNumber_not_equal(expr_word(a), expr_word(b)) ? self->expr_true : self->expr_false;
  }
  if (st != nullptr) {
    if (expr_st_is_constant(st, a) && expr_st_is_constant(st, b)) return self->expr_true;
    // Comparing with FALSE gives the Boolean operand itself and comparing with TRUE gives its
    // negation: b != FALSE is b, b != TRUE is !b.
    if (ExprMgr_is_false(self, a) && expr_st_is_boolean(st, b)) return b;
    if (ExprMgr_is_false(self, b) && expr_st_is_boolean(st, a)) return a;
    if (ExprMgr_is_true(self, a) && expr_st_is_boolean(st, b)) return ExprMgr_not(self, b);
    if (ExprMgr_is_true(self, b) && expr_st_is_boolean(st, a)) return ExprMgr_not(self, a);
  }
  return expr_node(self, NOTEQUAL, a, b);
}

namespace {

// The values index the table of node kinds in expr_order, so both have to keep the same order.
enum Order { ORDER_LT, ORDER_LE, ORDER_GT, ORDER_GE };

// Unsigned only: zero is the least unsigned value, while a signed word can lie below it.
bool expr_is_uzero(node_ptr e) {
  return expr_is_uword(e) && WordNumber_is_zero(expr_word(e));
}

// Whether e is a word constant holding the largest value of its kind and
// width.
bool expr_is_word_max(const ExprMgr_TAG* self, node_ptr e) {
  if (!expr_is_word(e)) return false;
  WordNumber_ptr w = expr_word(e);
  const int width = WordNumber_get_width(w);
  // With a width of 4 the largest value is 15 for an unsigned word and 7 for a signed one.
  WordNumber_ptr max = expr_is_uword(e) ? WordNumberMgr_max_unsigned_value(self->words, width)
                                        : WordNumberMgr_max_signed_value(self->words, width);
  // Compares addresses, which relies on the word manager keeping one object for each value and
  // width.
  return w == max;
}

bool expr_compare_ints(Order op, int a, int b) {
  switch (op) {
    case ORDER_LT:
      return a < b;
    case ORDER_LE:
      return a <= b;
    case ORDER_GT:
      return a > b;
    case ORDER_GE:
      return a >= b;
  }
  return false;
}

// The kind of a selects the comparison for both words, so b has to be of the same kind. The same
// bits can order differently: 0b1000 is above 0b0001 as unsigned (8 and 1) but below it as signed
// (-8 and 1).
bool expr_compare_words(Order op, node_ptr a, node_ptr b) {
  WordNumber_ptr x = expr_word(a), y = expr_word(b);
  const bool u = expr_is_uword(a);
  switch (op) {
    case ORDER_LT:
      return u ? WordNumber_unsigned_less(x, y) : WordNumber_signed_less(x, y);
    case ORDER_LE:
      return u ? WordNumber_unsigned_less_or_equal(x, y) : WordNumber_signed_less_or_equal(x, y);
    case ORDER_GT:
      return u ? WordNumber_unsigned_greater(x, y) : WordNumber_signed_greater(x, y);
    case ORDER_GE:
      return u ? WordNumber_unsigned_greater_or_equal(x, y)
               : WordNumber_signed_greater_or_equal(x, y);
  }
  return false;
}

// Common body of the four order relations. The table is passed on only where a relation turns into
// an equality, which does not happen for LT and GT, so their callers pass null.
Expr_ptr expr_order(const ExprMgr_ptr self, Order op, Expr_ptr a, Expr_ptr b, SymbTable_ptr st) {
  static const int kinds[] = {LT, LE, GT, GE};
  const bool reflexive = op == ORDER_LE || op == ORDER_GE;
  // x <= x and x >= x hold for every x, x < x and x > x for none.
  if (a == b) return reflexive ? self->expr_true : self->expr_false;
  if (expr_is_int(a) && expr_is_int(b)) {
    return expr_compare_ints(op, node_get_int(a), node_get_int(b)) ? self->expr_true
                                                                   : self->expr_false;
  }
  if (!expr_is_word(a) && !expr_is_word(b)) return expr_node(self, kinds[op], a, b);
  if (expr_is_word(a) && expr_is_word(b)) {
    return expr_compare_words(op, a, b) ? self->expr_true : self->expr_false;
  }
  // Exactly one operand is a word constant here. If it lies at the end of its range it can settle
  // the relation alone: for an unsigned x of width 4, x < 0 and 15 < x are FALSE, while 0 <= x and
  // x <= 15 are TRUE.
  switch (op) {
    case ORDER_LT:
      if (expr_is_uzero(b) || expr_is_word_max(self, a)) return self->expr_false;
      break;
    case ORDER_LE:
      // No unsigned value is below 0, so x <= 0 says the same as x = 0, which may fold further.
      if (expr_is_uzero(b)) return ExprMgr_equal(self, a, b, st);
      if (expr_is_uzero(a) || expr_is_word_max(self, b)) return self->expr_true;
      break;
    case ORDER_GT:
      if (expr_is_uzero(a) || expr_is_word_max(self, b)) return self->expr_false;
      break;
    case ORDER_GE:
      // The mirror image of the LE case: 0 >= x says x = 0.
      if (expr_is_uzero(a)) return ExprMgr_equal(self, a, b, st);
      if (expr_is_uzero(b) || expr_is_word_max(self, a)) return self->expr_true;
      break;
  }
  return expr_node(self, kinds[op], a, b);
}

}  // namespace

Expr_ptr ExprMgr_lt(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  return expr_order(self, ORDER_LT, a, b, nullptr);
}
// The table is ignored, because ExprMgr_lt has no fold that asks for a type.
Expr_ptr ExprMgr_simplify_lt(const ExprMgr_ptr self, const SymbTable_ptr, const Expr_ptr a,
                             const Expr_ptr b) {
  return ExprMgr_lt(self, a, b);
}
Expr_ptr ExprMgr_le(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                    const SymbTable_ptr st) {
  return expr_order(self, ORDER_LE, a, b, st);
}
Expr_ptr ExprMgr_gt(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  return expr_order(self, ORDER_GT, a, b, nullptr);
}
Expr_ptr ExprMgr_simplify_gt(const ExprMgr_ptr self, const SymbTable_ptr, const Expr_ptr a,
                             const Expr_ptr b) {
  return ExprMgr_gt(self, a, b);
}
Expr_ptr ExprMgr_ge(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                    const SymbTable_ptr st) {
  return expr_order(self, ORDER_GE, a, b, st);
}

// Null stands for a missing operand. Two constants fold completely: for 3 and 5 the test 3 >= 5 is
// FALSE, so ExprMgr_ite returns 5. Otherwise the result is normally a case over a >= b.
Expr_ptr ExprMgr_max(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                     const SymbTable_ptr st) {
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  return ExprMgr_ite(self, ExprMgr_ge(self, a, b, st), a, b, st);
}

// ---------------------------------------------------------------------------
// Arithmetic. Integer constants fold in 32-bit two's complement that wraps
// around (as the constant operators of the encodings do): no fold traps or
// overflows, and the smallest integer divided by -1 is the smallest integer.

static int expr_wrap(int64_t v) {
  // Going through the unsigned types takes the value modulo 2^32: 2147483648 becomes -2147483648
  // and 4294967301 becomes 5.
  return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))));
}

// Quotient and remainder of b != 0, truncating toward zero with the ANSI C
// option, otherwise rounding the quotient down when the remainder is
// negative (a = q * b + r in both cases).
static void expr_int_divmod(const ExprMgr_TAG* self, int a, int b, int* q, int* r) {
  // Divides in 64 bits, so that the smallest integer divided by -1 gives 2147483648 instead of
  // overflowing; expr_wrap then brings it back into range.
  int64_t quot = static_cast<int64_t>(a) / b;
  int64_t rem = static_cast<int64_t>(a) % b;
  // The option is read at each call, so a change affects the folds made after it. Without an
  // options handler the quotient truncates toward zero.
  OptsHandler_ptr opts =
      node_env_options(EnvObject_get_environment(ENV_OBJECT(const_cast<ExprMgr_TAG*>(self))));
  if (opts != nullptr && !opt_use_ansi_c_div_op(opts) && rem < 0) {
    // For -7 and 2 the division gives -3 and -1. The correction makes them -4 and 1, and -4 * 2 +
    // 1 is still -7.
    quot -= 1;
    rem += b;
  }
  *q = expr_wrap(quot);
  *r = expr_wrap(rem);
}

// Accepts the integer 0 and a zero word of either signedness.
static bool expr_is_zero(node_ptr e) {
  return (expr_is_int(e) && node_get_int(e) == 0) ||
         (expr_is_word(e) && WordNumber_is_zero(expr_word(e)));
}

// Two integers are added in 64 bits and then wrapped: 2147483647 + 1 gives -2147483648. When only
// one operand is a constant, the only fold left is dropping a zero.
Expr_ptr ExprMgr_plus(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  if (expr_is_int(a) && expr_is_int(b)) {
    return ExprMgr_number(self, expr_wrap(static_cast<int64_t>(node_get_int(a)) + node_get_int(b)));
  }
  if (expr_same_kind_words(a, b)) {
    return expr_word_node(self, node_get_type(a),
                          WordNumberMgr_plus(self->words, expr_word(a), expr_word(b)));
  }
  if (expr_is_zero(a)) return b;
  if (expr_is_zero(b)) return a;
  return expr_node(self, PLUS, a, b);
}

Expr_ptr ExprMgr_minus(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  if (expr_is_int(a) && expr_is_int(b)) {
    return ExprMgr_number(self, expr_wrap(static_cast<int64_t>(node_get_int(a)) - node_get_int(b)));
  }
  if (expr_same_kind_words(a, b)) {
    return expr_word_node(self, node_get_type(a),
                          WordNumberMgr_minus(self->words, expr_word(a), expr_word(b)));
  }
  // 0 - b becomes -b, which may fold further: 0 - (-x) gives x.
  if (expr_is_zero(a)) return ExprMgr_unary_minus(self, b);
  if (expr_is_zero(b)) return a;
  return expr_node(self, MINUS, a, b);
}

Expr_ptr ExprMgr_unary_minus(const ExprMgr_ptr self, const Expr_ptr a) {
  if (expr_is_word(a)) {
    return expr_word_node(self, node_get_type(a),
                          WordNumberMgr_unary_minus(self->words, expr_word(a)));
  }
  // -(-x) is x, so minus signs do not pile up.
  if (node_get_type(a) == UMINUS) return car(a);
  // Negates in 64 bits, where 2147483648 exists; after the wrap the smallest integer is its own
  // negation.
  if (expr_is_int(a))
    return ExprMgr_number(self, expr_wrap(-static_cast<int64_t>(node_get_int(a))));
  return expr_node(self, UMINUS, a, nullptr);
}

Expr_ptr ExprMgr_times(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  if (expr_is_int(a) && expr_is_int(b)) {
    return ExprMgr_number(self, expr_wrap(static_cast<int64_t>(node_get_int(a)) * node_get_int(b)));
  }
  if (expr_same_kind_words(a, b)) {
    return expr_word_node(self, node_get_type(a),
                          WordNumberMgr_times(self->words, expr_word(a), expr_word(b)));
  }
  // An integer 0 settles the product even when the other operand is not a constant.
  if (ExprMgr_is_number(self, a, 0) || ExprMgr_is_number(self, b, 0)) {
    return ExprMgr_number(self, 0);
  }
  // Returns the zero word itself, not the number 0, so that the result keeps its kind and width.
  if (expr_is_word(a) && WordNumber_is_zero(expr_word(a))) return a;
  if (expr_is_word(b) && WordNumber_is_zero(expr_word(b))) return b;
  // Only the integer 1 is dropped; a word constant holding one stays in the product.
  if (ExprMgr_is_number(self, b, 1)) return a;
  if (ExprMgr_is_number(self, a, 1)) return b;
  return expr_node(self, TIMES, a, b);
}

// Division or remainder of two word constants of the same signedness;
// a zero divisor is an error that does not return.
static Expr_ptr expr_word_divmod(const ExprMgr_ptr self, Expr_ptr a, Expr_ptr b, bool mod) {
  if (WordNumber_is_zero(expr_word(b))) ErrorMgr_error_div_by_zero(self->errors, b);
  WordNumber_ptr r;
  // The callers have checked that both words are of the same kind, so a alone selects the
  // operation. The choice matters: 0b1110 divided by 0b0010 is 7 as unsigned but -1 as signed.
  if (expr_is_uword(a)) {
    r = mod ? WordNumberMgr_unsigned_mod(self->words, expr_word(a), expr_word(b))
            : WordNumberMgr_unsigned_divide(self->words, expr_word(a), expr_word(b));
  } else {
    r = mod ? WordNumberMgr_signed_mod(self->words, expr_word(a), expr_word(b))
            : WordNumberMgr_signed_divide(self->words, expr_word(a), expr_word(b));
  }
  return expr_word_node(self, node_get_type(a), r);
}

Expr_ptr ExprMgr_divide(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  if (expr_is_int(a) && expr_is_int(b)) {
    // An integer division by the constant 0 only warns and stays a DIVIDE node, whereas
    // ExprMgr_mod and the word operations raise an error.
    if (node_get_int(b) == 0) {
      ErrorMgr_warning_msg(self->errors, "There is a division by 0");
      return expr_node(self, DIVIDE, a, b);
    }
    int q, r;
    expr_int_divmod(self, node_get_int(a), node_get_int(b), &q, &r);
    return ExprMgr_number(self, q);
  }
  if (expr_same_kind_words(a, b)) return expr_word_divmod(self, a, b, false);
  if (ExprMgr_is_number(self, b, 1)) return a;
  if (ExprMgr_is_number(self, a, 0)) return ExprMgr_number(self, 0);
  return expr_node(self, DIVIDE, a, b);
}

Expr_ptr ExprMgr_mod(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  if (expr_is_int(a) && expr_is_int(b)) {
    // The error call does not return, so expr_int_divmod gets the nonzero divisor it needs.
    if (node_get_int(b) == 0) ErrorMgr_error_div_by_zero(self->errors, b);
    int q, r;
    expr_int_divmod(self, node_get_int(a), node_get_int(b), &q, &r);
    // Comes from the same helper as the quotient of ExprMgr_divide, so the two agree: -7 mod 2 is
    // -1 with the ANSI C option and 1 without it.
    return ExprMgr_number(self, r);
  }
  if (expr_same_kind_words(a, b)) return expr_word_divmod(self, a, b, true);
  return expr_node(self, MOD, a, b);
}

// ---------------------------------------------------------------------------
// Sets, next and time

Expr_ptr ExprMgr_union(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  if (a == nullptr) return b;
  if (b == nullptr || a == b) return a;
  // The sets serve only to find out whether a and b have a single member between them, which then
  // replaces the union. Otherwise the UNION node is built from the operands as given, not from the
  // merged set.
  Set_t right = Set_MakeFromUnion(self->nodes, b);
  Set_t members = Set_Union(Set_MakeFromUnion(self->nodes, a), right);
  Expr_ptr result = Set_IsSingleton(members) ? Set_GetMember(members, Set_GetFirstIter(members))
                                             : expr_node(self, UNION, a, b);
  Set_ReleaseSet(members);
  Set_ReleaseSet(right);
  return result;
}

Expr_ptr ExprMgr_range(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  if (a == nullptr) return b;
  if (b == nullptr || a == b) return a;
  // Compares the values, so 3..3 becomes 3 even if the bounds are different nodes.
  if (expr_is_int(a) && expr_is_int(b) && node_get_int(a) == node_get_int(b)) return a;
  return expr_node(self, TWODOTS, a, b);
}

// An empty set gives true. A null table gives false at the first member.
static bool expr_all_constants(Set_t set, SymbTable_ptr st) {
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    if (!expr_st_is_constant(st, Set_GetMember(set, it))) return false;
  }
  return true;
}

Expr_ptr ExprMgr_setin(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                       const SymbTable_ptr st) {
  Set_t sa = Set_MakeFromUnion(self->nodes, a);
  Set_t sb = Set_MakeFromUnion(self->nodes, b);
  Expr_ptr result;
  // Containment settles the test without any types: red in {red, blue} is TRUE. The opposite is
  // certain only when the members on both sides are constants, since a variable might still take a
  // value in b.
  if (Set_Contains(sb, sa)) {
    result = self->expr_true;
  } else if (st != nullptr && expr_all_constants(sa, st) && expr_all_constants(sb, st)) {
    result = self->expr_false;
  } else {
    result = expr_node(self, SETIN, a, b);
  }
  Set_ReleaseSet(sa);
  Set_ReleaseSet(sb);
  return result;
}

// Expressions whose value does not depend on time.
static bool expr_is_timeless(const ExprMgr_ptr self, Expr_ptr e, SymbTable_ptr st) {
  // Constants, and on the next test ranges between integers, are recognized without a table.
  // Beyond these only the table can tell, so without one the answer is false and the time operator
  // is kept.
  if (ExprMgr_is_true(self, e) || ExprMgr_is_false(self, e) || expr_is_int(e) || expr_is_word(e)) {
    return true;
  }
  if (node_get_type(e) == TWODOTS && expr_is_int(car(e)) && expr_is_int(cdr(e))) return true;
  if (st == nullptr) return false;
  if (expr_st_is_constant(st, e)) return true;
  if (node_get_type(e) != UNION) return false;
  // A union is independent of time only if each member is: with constants red and blue, {red,
  // blue} qualifies, but {red, x} with a variable x does not.
  Set_t members = Set_MakeFromUnion(self->nodes, e);
  const bool constants = expr_all_constants(members, st);
  Set_ReleaseSet(members);
  return constants;
}

// A value that does not depend on time is its own next value, so next(3) is 3.
Expr_ptr ExprMgr_next(const ExprMgr_ptr self, const Expr_ptr a, const SymbTable_ptr st) {
  if (expr_is_timeless(self, a, st)) return a;
  return expr_node(self, NEXT, a, nullptr);
}

// Returns e without a time when its value does not depend on one, so the result need not be an
// ATTIME node. Check its kind before passing it to the two accessors below. The time is stored as
// a NUMBER node in the right operand.
Expr_ptr ExprMgr_attime(const ExprMgr_ptr self, const Expr_ptr e, int time,
                        const SymbTable_ptr st) {
  if (expr_is_timeless(self, e, st)) return e;
  return expr_node(self, ATTIME, e, ExprMgr_number(self, time));
}

// Takes an ATTIME node only: the right operand is read as an integer without a check.
int ExprMgr_attime_get_time(const ExprMgr_ptr, Expr_ptr attime) {
  return node_get_int(cdr(attime));
}

Expr_ptr ExprMgr_attime_get_untimed(const ExprMgr_ptr, Expr_ptr attime) {
  return car(attime);
}

// Nothing is folded, not even a read from a write at the same index.
Expr_ptr ExprMgr_array_read(const ExprMgr_ptr self, const Expr_ptr array, const Expr_ptr index) {
  return expr_node(self, WAREAD, array, index);
}

Expr_ptr ExprMgr_array_write(const ExprMgr_ptr self, const Expr_ptr array, const Expr_ptr index,
                             const Expr_ptr value) {
  // A node has two operands, so the inner WAWRITE serves only as a pair of index and value. Code
  // that walks expressions must not take it for a write of its own.
  return expr_node(self, WAWRITE, array, expr_node(self, WAWRITE, index, value));
}

Expr_ptr ExprMgr_function(const ExprMgr_ptr self, const Expr_ptr name, const Expr_ptr args) {
  return expr_node(self, NFUNCTION, name, args);
}

// ---------------------------------------------------------------------------

Expr_ptr ExprMgr_resolve(ExprMgr_ptr self, const SymbTable_ptr st, int type, Expr_ptr left,
                         Expr_ptr right) {
  // Each kind goes to its constructor, which may fold, so the result can be of another kind than
  // the one asked for. The operands are used as given, not resolved first; a caller that rebuilds
  // a tree works from the leaves up.
  switch (type) {
    case ATTIME:
      // The right operand must be an integer node, as ExprMgr_attime builds it.
      return ExprMgr_attime(self, left, node_get_int(right), st);
    case TWODOTS:
      return ExprMgr_range(self, left, right);
    case FALSE:
      // The two constants ignore the operands.
      return self->expr_false;
    case TRUE:
      return self->expr_true;
    case CASE:
    case IFTHENELSE:
      // The left operand is the COLON cell of condition and value. An IFTHENELSE that does not
      // fold comes out as a CASE.
      return ExprMgr_ite(self, car(left), cdr(left), right, st);
    case IMPLIES:
      return ExprMgr_implies(self, left, right);
    case IFF:
      // Uses the variant that takes the table, so that x <-> x can fold when the type of x is
      // known.
      return ExprMgr_simplify_iff(self, st, left, right);
    case OR:
      return ExprMgr_or(self, left, right);
    case XOR:
      return ExprMgr_xor(self, left, right);
    case XNOR:
      return ExprMgr_xnor(self, left, right);
    case AND:
      return ExprMgr_and(self, left, right);
    case NOT:
      // Unary kinds drop the right operand.
      return ExprMgr_not(self, left);
    case EQUAL:
      return ExprMgr_equal(self, left, right, st);
    case NOTEQUAL:
      return ExprMgr_notequal(self, left, right, st);
    case LT:
      return ExprMgr_lt(self, left, right);
    case GT:
      return ExprMgr_gt(self, left, right);
    case LE:
      return ExprMgr_le(self, left, right, st);
    case GE:
      return ExprMgr_ge(self, left, right, st);
    case UNION:
      return ExprMgr_union(self, left, right);
    case SETIN:
      return ExprMgr_setin(self, left, right, st);
    case MOD:
      return ExprMgr_mod(self, left, right);
    case PLUS:
      return ExprMgr_plus(self, left, right);
    case MINUS:
      return ExprMgr_minus(self, left, right);
    case TIMES:
      return ExprMgr_times(self, left, right);
    case DIVIDE:
      return ExprMgr_divide(self, left, right);
    case UMINUS:
      return ExprMgr_unary_minus(self, left);
    case NEXT:
      return ExprMgr_next(self, left, st);
    case LSHIFT:
      return ExprMgr_word_left_shift(self, left, right);
    case RSHIFT:
      return ExprMgr_word_right_shift(self, left, right);
    case LROTATE:
      return ExprMgr_word_left_rotate(self, left, right);
    case RROTATE:
      return ExprMgr_word_right_rotate(self, left, right);
    case BIT_SELECTION:
      return ExprMgr_simplify_word_bit_select(self, st, left, right);
    case CONCATENATION:
      return ExprMgr_word_concatenate(self, left, right);
    case CAST_BOOL:
      return ExprMgr_word1_to_bool(self, left);
    case CAST_WORD1:
      return ExprMgr_bool_to_word1(self, left);
    case CAST_SIGNED:
      return ExprMgr_unsigned_word_to_signed(self, left);
    case CAST_UNSIGNED:
      return ExprMgr_signed_word_to_unsigned(self, left);
    case EXTEND:
      return ExprMgr_simplify_word_extend(self, st, left, right);
    case UWCONST:
    case SWCONST:
      // One constructor serves both signednesses, so the kind is passed along.
      return ExprMgr_word_constant(self, st, type, left, right);
    case WRESIZE:
      return ExprMgr_simplify_word_resize(self, st, left, right);
    case WSIZEOF:
      return ExprMgr_wsizeof(self, left);
    case CAST_TOINT:
      return ExprMgr_cast_toint(self, left);
    case FLOOR:
      return ExprMgr_simplify_floor(self, st, left);
    default:
      // Kinds with no constructor above are built as they are. Among them is NUMBER, whose left
      // operand is a packed int and not a node, so nothing here may look into the operands.
      return expr_node(self, type, left, right);
  }
}
