// Whole-expression services of the expression manager: the memoised
// simplifier, the time analysis of timed expressions, untiming, moving next
// to the leaves and the syntax check by logic.

#include <algorithm>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr_private.h"

namespace {

// A memo table for one call, freed on scope exit unless owned elsewhere.
class Memo {
 public:
  // A borrowed table stays filled after the scope ends, so a later call given the same table
  // starts with the earlier results.
  explicit Memo(hash_ptr owned = nullptr) : table_(owned ? owned : new_assoc()), own_(!owned) {}
  ~Memo() {
    if (own_) free_assoc(table_);
  }
  // A copy would share table_ and own_, and both destructors would free the same table.
  Memo(const Memo&) = delete;
  Memo& operator=(const Memo&) = delete;
  // Null means that the key is absent, so a stored value must be nonzero. The users below that
  // store numbers shift them for this reason.
  void* find(node_ptr key) const { return find_assoc(table_, key); }
  void insert(node_ptr key, const void* value) { insert_assoc(table_, key, value); }
  hash_ptr table() const { return table_; }

 private:
  hash_ptr table_;
  bool own_;
};

// Without a symbol table or an installed hook the answer is OTHER, which the time analysis reads
// as "not frozen".
ExprSymbolCategory expr_category(SymbTable_ptr st, node_ptr name) {
  ExprMgrSymbTableHooks* hooks = ExprMgr_symb_table_hooks();
  if (st == nullptr || hooks->symbol_category == nullptr) return EXPR_SYMBOL_OTHER;
  return hooks->symbol_category(st, name);
}

bool expr_is_frozen(SymbTable_ptr st, node_ptr name) {
  return expr_category(st, name) == EXPR_SYMBOL_FROZEN_VAR;
}

// The text of a node for an internal-error message (copied, since the
// error does not return to free it).
std::string expr_text(const ExprMgr_TAG* self, node_ptr n) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(const_cast<ExprMgr_TAG*>(self)));
  char* text = sprint_node(node_env_wff_printer(env), n);
  // A null text becomes an empty string, because constructing a std::string from a null pointer is
  // undefined.
  std::string result = text == nullptr ? "" : text;
  MMfree(text);
  return result;
}

// Relies on the order of the node kinds: whatever lies between NUMBER_UNSIGNED_WORD and NUMBER_EXP
// counts as a number, so a new kind placed inside that range is treated as a constant by all the
// walks below.
bool expr_is_number_kind(int kind) {
  return kind >= NUMBER_UNSIGNED_WORD && kind <= NUMBER_EXP;
}

}  // namespace

// ---------------------------------------------------------------------------
// Simplification

static Expr_ptr expr_simplify_aux(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr e, Memo& memo) {
  // Operands are simplified first and the node is then rebuilt from the results, through
  // ExprMgr_resolve where a folding rule may apply and through NodeMgr_find_node where the shape
  // has to stay as it is.
  if (e == nullptr) return nullptr;
  // The recursion goes as deep as the expression, so the stack is checked at each non-null node
  // before going further down.
  StackDepth_check(EnvObject_get_environment(ENV_OBJECT(self)));
  const int kind = node_get_type(e);
  switch (kind) {
    case FAILURE:
    case ATOM:
    case NUMBER:
    case BIT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      // car and cdr are payload here, not subexpressions (a word constant holds a WordNumber
      // pointer in car), so they are passed on without recursion.
      return NodeMgr_find_node(self->nodes, kind, car(e), cdr(e));
    case ARRAY:
    case DOT:
      // Names are rebuilt part by part with no folding. They return before the memo lookup, so
      // they are walked again at each occurrence.
      return NodeMgr_find_node(self->nodes, kind, expr_simplify_aux(self, st, car(e), memo),
                               expr_simplify_aux(self, st, cdr(e), memo));
    default:
      break;
  }
  // Nodes are shared, so the node pointer serves as key and a subexpression that occurs many times
  // is simplified once per table.
  Expr_ptr cached = static_cast<Expr_ptr>(memo.find(e));
  if (cached != nullptr) return cached;

  Expr_ptr result;
  switch (kind) {
    case FALSE:
      result = self->expr_false;
      break;
    case TRUE:
      result = self->expr_true;
      break;
    case EBU:
    case ABU:
    case EBF:
    case EBG:
    case ABF:
    case ABG:
      // The bound in cdr goes on as written. Simplifying it as an ordinary TWODOTS node could fold
      // a one-point range to a number.
      result = ExprMgr_resolve(self, st, kind, expr_simplify_aux(self, st, car(e), memo), cdr(e));
      break;
    case G:
    case F:
    case H:
    case O:
    case BOUNDED_U:
    case BOUNDED_S: {
      // A bounded temporal operator keeps its bound a pair: the range rule
      // folds [a, a] to the number a, which the expansion of the bounded
      // operators would read as a pair. Each end is still simplified.
      Expr_ptr bound = cdr(e);
      if (bound != nullptr && node_get_type(bound) == TWODOTS) {
        // Built directly instead of through ExprMgr_resolve: a bound 2..(1+1) becomes the pair
        // 2..2 and not the number 2.
        bound =
            NodeMgr_find_node(self->nodes, TWODOTS, expr_simplify_aux(self, st, car(bound), memo),
                              expr_simplify_aux(self, st, cdr(bound), memo));
      } else {
        // A missing bound arrives as null and stays null.
        bound = expr_simplify_aux(self, st, bound, memo);
      }
      result =
          NodeMgr_find_node(self->nodes, kind, expr_simplify_aux(self, st, car(e), memo), bound);
      break;
    }
    case CASE:
    case IFTHENELSE: {
      // The node has the form ((condition : then) else), hence caar for the condition and cdar for
      // the then branch.
      Expr_ptr cond = expr_simplify_aux(self, st, caar(e), memo);
      Expr_ptr then_e = cdar(e);
      Expr_ptr else_e = cdr(e);
      // A constant condition saves work: when it is true the else branch is passed on
      // unsimplified, and when it is false the then branch is. Both are simplified when the
      // condition stays open.
      if (ExprMgr_is_true(self, cond)) {
        then_e = expr_simplify_aux(self, st, then_e, memo);
      } else {
        else_e = expr_simplify_aux(self, st, else_e, memo);
        if (!ExprMgr_is_false(self, cond)) then_e = expr_simplify_aux(self, st, then_e, memo);
      }
      result = ExprMgr_resolve(self, st, kind, NodeMgr_find_node(self->nodes, COLON, cond, then_e),
                               else_e);
      break;
    }
    case AND:
    case OR:
    case IMPLIES: {
      // The left operand alone can settle the result, and then the right one is not visited: FALSE
      // & e gives FALSE, TRUE | e gives TRUE and FALSE -> e gives TRUE. A constant on the right is
      // left to ExprMgr_resolve.
      Expr_ptr left = expr_simplify_aux(self, st, car(e), memo);
      if (kind == AND && ExprMgr_is_false(self, left)) {
        result = left;
      } else if (kind == OR && ExprMgr_is_true(self, left)) {
        result = left;
      } else if (kind == IMPLIES && ExprMgr_is_false(self, left)) {
        result = self->expr_true;
      } else {
        result = ExprMgr_resolve(self, st, kind, left, expr_simplify_aux(self, st, cdr(e), memo));
      }
      break;
    }
    case TWODOTS:
    case IFF:
    case XOR:
    case XNOR:
    case UWCONST:
    case SWCONST:
    case WRESIZE:
      result = ExprMgr_resolve(self, st, kind, expr_simplify_aux(self, st, car(e), memo),
                               expr_simplify_aux(self, st, cdr(e), memo));
      break;
    case NOT:
    case UMINUS:
    case NEXT:
    case WSIZEOF:
    case CAST_TOINT:
    case FLOOR:
      result = ExprMgr_resolve(self, st, kind, expr_simplify_aux(self, st, car(e), memo), nullptr);
      break;
    default:
      // Both tests depend on the order of the node kinds. A kind added inside EQUAL..DIVIDE or
      // LSHIFT..EXTEND is sent to ExprMgr_resolve with two operands, so it needs a rule there.
      if ((kind >= EQUAL && kind <= DIVIDE) || (kind >= LSHIFT && kind <= EXTEND)) {
        result = ExprMgr_resolve(self, st, kind, expr_simplify_aux(self, st, car(e), memo),
                                 expr_simplify_aux(self, st, cdr(e), memo));
      } else {
        // Any other kind keeps its operator and is only rebuilt around its simplified operands.
        result = NodeMgr_find_node(self->nodes, kind, expr_simplify_aux(self, st, car(e), memo),
                                   expr_simplify_aux(self, st, cdr(e), memo));
      }
      break;
  }
  // Reached only once the result is complete, so an error raised deeper down leaves no unfinished
  // entry in a table that outlives the call.
  memo.insert(e, result);
  return result;
}

Expr_ptr ExprMgr_simplify(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr expr) {
  ExprMgrSymbTableHooks* hooks = ExprMgr_symb_table_hooks();
  // Simplified results depend on what the symbol table says about names, so a lasting memo has to
  // belong to st; with no table or hook, owned is null and Memo makes its own.
  hash_ptr owned = st != nullptr && hooks->handled_hash != nullptr
                       ? hooks->handled_hash(st, "___expr_simplifier_hash___")
                       : nullptr;
  Memo memo(owned);
  Expr_ptr result = nullptr;
  // The error is caught here so that a message naming this operation can be added through
  // ErrorMgr_rpterr.
  if (!ErrorMgr_protect(self->errors, [&] { result = expr_simplify_aux(self, st, expr, memo); })) {
    ErrorMgr_rpterr(self->errors, "An error occurred during Expr_simplify");
  }
  return result;
}

// ---------------------------------------------------------------------------
// Timedness and times

static bool expr_is_untimed_leaf(int kind) {
  // The walks that look for ATTIME stop at these kinds and do not enter their operands. A variable
  // name is included, since a bare name carries no step of its own.
  switch (kind) {
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
    case DOT:
    case BIT:
    case WORDARRAY:
    case UWCONST:
    case SWCONST:
      return true;
    default:
      return expr_is_number_kind(kind);
  }
}

static bool expr_is_timed_aux(Expr_ptr e, Memo& memo) {
  if (e == nullptr) return false;
  const int kind = node_get_type(e);
  if (expr_is_untimed_leaf(kind)) return false;
  // 0 means not seen, 1 untimed and 2 timed; a plain false would look the same as a missing entry.
  const intptr_t cached = reinterpret_cast<intptr_t>(memo.find(e));
  if (cached != 0) return cached == 2;
  bool timed;
  // A NEXT node counts as untimed without a look at its operand.
  if (kind == NEXT) {
    timed = false;
  } else if (kind == ATTIME) {
    timed = true;
  } else {
    timed = expr_is_timed_aux(car(e), memo) || expr_is_timed_aux(cdr(e), memo);
  }
  memo.insert(e, reinterpret_cast<void*>(static_cast<intptr_t>(timed ? 2 : 1)));
  return timed;
}

bool ExprMgr_is_timed(ExprMgr_ptr, Expr_ptr expr, hash_ptr cache) {
  Memo memo(cache);
  return expr_is_timed_aux(expr, memo);
}

bool ExprMgr_time_is_dont_care(ExprMgr_ptr, int time) {
  return time == EXPR_UNTIMED_DONTCARE;
}
bool ExprMgr_time_is_current(ExprMgr_ptr, int time) {
  return time == EXPR_UNTIMED_CURRENT;
}
bool ExprMgr_time_is_next(ExprMgr_ptr, int time) {
  return time == EXPR_UNTIMED_NEXT;
}

// Differs from expr_is_untimed_leaf in leaving out ATOM and DOT, whose time depends on whether the
// symbol is frozen.
static bool expr_has_current_time(int kind) {
  switch (kind) {
    case BIT:
    case WORDARRAY:
    case UWCONST:
    case SWCONST:
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
    case NUMBER:
      return true;
    default:
      return expr_is_number_kind(kind);
  }
}

// Works out one time bottom up. Don't-care yields to everything, current yields to a step or to
// next, and between what remains the smaller wins.
static int expr_get_curr_time(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr e, Memo& memo) {
  if (e == nullptr) return EXPR_UNTIMED_DONTCARE;
  const intptr_t cached = reinterpret_cast<intptr_t>(memo.find(e));
  // Times are stored with 10 added, which keeps the codes nonzero: -3 is stored as 7, -2 as 8, and
  // step 0 as 10.
  if (cached != 0) return static_cast<int>(cached - 10);
  const int kind = node_get_type(e);
  int time;
  if (kind == ATTIME) {
    // ATTIME sets the step of an operand that has none yet: around a current operand it gives its
    // own step, so x at 3 yields 3. A frozen operand stays don't-care whatever the step, and an
    // operand that already has a time is an error.
    const int inner = expr_get_curr_time(self, st, car(e), memo);
    if (inner == EXPR_UNTIMED_CURRENT) {
      time = node_get_int(cdr(e));
    } else if (inner == EXPR_UNTIMED_DONTCARE) {
      time = EXPR_UNTIMED_DONTCARE;
    } else if (inner == EXPR_UNTIMED_NEXT) {
      ErrorMgr_internal_error(self->errors, "%s:%d:%s: Unexpected NEXT", __FILE__, __LINE__,
                              __func__);
    } else {
      ErrorMgr_internal_error(self->errors, "%s:%d:%s: Invalid nested ATTIME", __FILE__, __LINE__,
                              __func__);
    }
  } else if (expr_has_current_time(kind)) {
    time = EXPR_UNTIMED_CURRENT;
  } else if (kind == ATOM || kind == DOT) {
    time = expr_is_frozen(st, e) ? EXPR_UNTIMED_DONTCARE : EXPR_UNTIMED_CURRENT;
  } else {
    const int l = expr_get_curr_time(self, st, car(e), memo);
    const int r = expr_get_curr_time(self, st, cdr(e), memo);
    // The tests go from weakest to strongest. For (x at 4) + 1 the left is 4 and the right is
    // current, so the result is 4; for steps 3 and 5 the last branch gives 3.
    if (l == EXPR_UNTIMED_DONTCARE) {
      time = r;
    } else if (r == EXPR_UNTIMED_DONTCARE) {
      time = l;
    } else if (l == EXPR_UNTIMED_CURRENT) {
      time = r;
    } else if (r == EXPR_UNTIMED_CURRENT) {
      time = l;
    } else {
      time = std::min(l, r);
    }
  }
  memo.insert(e, reinterpret_cast<void*>(static_cast<intptr_t>(time) + 10));
  return time;
}

int ExprMgr_get_time(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr expr) {
  Memo memo;
  return expr_get_curr_time(self, st, expr, memo);
}

namespace {

struct Interval {
  // Both ends are untimed codes or both are explicit steps, because the merge below never joins
  // the two sorts.
  int low;
  int high;
};

}  // namespace

// Follows the same scheme as expr_get_curr_time but keeps the smallest and the largest time, and
// treats NEXT like an ATTIME whose step is EXPR_UNTIMED_NEXT.
static Interval expr_get_curr_time_interval(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr e,
                                            Memo& memo) {
  const Interval dont_care = {EXPR_UNTIMED_DONTCARE, EXPR_UNTIMED_DONTCARE};
  const Interval current = {EXPR_UNTIMED_CURRENT, EXPR_UNTIMED_CURRENT};
  if (e == nullptr) return dont_care;
  node_ptr cached = static_cast<node_ptr>(memo.find(e));
  // A memo entry is one pointer, so the two ends are packed in a CONS node, each with 10 added:
  // {2, 5} is stored as (12 . 15).
  if (cached != nullptr) return {NODE_TO_INT(car(cached)) - 10, NODE_TO_INT(cdr(cached)) - 10};

  const int kind = node_get_type(e);
  Interval result;
  if (kind == ATTIME || kind == NEXT) {
    const Interval inner = expr_get_curr_time_interval(self, st, car(e), memo);
    if (inner.low == EXPR_UNTIMED_CURRENT) {
      const int t = kind == ATTIME ? node_get_int(cdr(e)) : EXPR_UNTIMED_NEXT;
      result = {t, t};
    } else if (inner.low == EXPR_UNTIMED_DONTCARE) {
      result = dont_care;
    } else if (inner.low == EXPR_UNTIMED_NEXT) {
      ErrorMgr_internal_error(self->errors, "%s:%d:%s: Unexpected NEXT", __FILE__, __LINE__,
                              __func__);
    } else {
      ErrorMgr_internal_error(
          self->errors,
          kind == ATTIME ? "%s:%d:%s: Invalid nested ATTIME" : "%s:%d:%s: Invalid nexted ATTIME",
          __FILE__, __LINE__, __func__);
    }
  } else if (expr_has_current_time(kind)) {
    result = current;
  } else if (kind == ATOM || kind == DOT) {
    result = expr_is_frozen(st, e) ? dont_care : current;
  } else {
    const Interval a = expr_get_curr_time_interval(self, st, car(e), memo);
    const Interval b = expr_get_curr_time_interval(self, st, cdr(e), memo);
    // Testing low is enough, since don't-care fills both ends or neither.
    if (a.low == EXPR_UNTIMED_DONTCARE && b.low == EXPR_UNTIMED_DONTCARE) {
      result = dont_care;
    } else if (a.low == EXPR_UNTIMED_DONTCARE) {
      result = b;
    } else if (b.low == EXPR_UNTIMED_DONTCARE) {
      // Two intervals of the same sort are joined: {2, 2} and {5, 5} give {2, 5}, and current with
      // next gives {-2, -1}. When the sorts differ, the explicit one is kept alone, so {-2, -2}
      // and {4, 4} give {4, 4}.
      result = a;
    } else if ((a.high < 0) == (b.high < 0)) {
      result = {std::min(a.low, b.low), std::max(a.high, b.high)};
    } else if (a.high >= 0) {
      result = a;
    } else {
      result = b;
    }
  }
  memo.insert(e, NodeMgr_find_node(self->nodes, CONS, NODE_FROM_INT(result.low + 10),
                                   NODE_FROM_INT(result.high + 10)));
  return result;
}

int* ExprMgr_get_time_interval(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr expr) {
  Memo memo;
  const Interval interval = expr_get_curr_time_interval(self, st, expr, memo);
  int* result = ALLOC(int, 2);
  result[0] = interval.low;
  result[1] = interval.high;
  return result;
}

// ---------------------------------------------------------------------------
// Untiming

static Expr_ptr expr_timed_to_untimed(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr e, int time,
                                      bool in_next, Memo& memo) {
  // time is the step to be read as "now", and in_next tells whether a NEXT already encloses this
  // node.
  if (e == nullptr) return nullptr;
  const int kind = node_get_type(e);
  if (expr_is_untimed_leaf(kind)) return e;
  node_ptr key = in_next ? NodeMgr_find_node(self->nodes, NEXT, e, nullptr) : e;
  Expr_ptr cached = static_cast<Expr_ptr>(memo.find(key));
  if (cached != nullptr) return cached;

  Expr_ptr result;
  if (kind == ATTIME) {
    const int d = node_get_int(cdr(e));
    // With time 4, x at 4 becomes x, x at 5 becomes next(x), and x at 6 is an error, since a
    // single next reaches one step ahead. A frozen variable loses its ATTIME whatever the step.
    if (!expr_is_frozen(st, car(e)) && d != EXPR_UNTIMED_CURRENT && d != time) {
      if (d != EXPR_UNTIMED_NEXT && d != time + 1) {
        const std::string text = expr_text(self, e);
        ErrorMgr_internal_error(self->errors, "%s:%d:%s: Invalid ATTIME node (%s)", __FILE__,
                                __LINE__, __func__, text.c_str());
      }
      // Recurring on a new NEXT node, rather than wrapping the result, sends this case through the
      // NEXT branch and its check against nesting.
      result = expr_timed_to_untimed(
          self, st, NodeMgr_find_node(self->nodes, NEXT, car(e), nullptr), time, in_next, memo);
    } else {
      result = expr_timed_to_untimed(self, st, car(e), time, in_next, memo);
    }
  } else if (kind == NEXT) {
    if (in_next) {
      const std::string text = expr_text(self, e);
      ErrorMgr_internal_error(self->errors, "%s:%d:%s: Invalid nested NEXT (%s)", __FILE__,
                              __LINE__, __func__, text.c_str());
    }
    result = NodeMgr_find_node(self->nodes, NEXT,
                               expr_timed_to_untimed(self, st, car(e), time, true, memo), nullptr);
  } else {
    // Rebuilt without folding, so the untimed expression keeps the structure of the timed one.
    result = NodeMgr_find_node(self->nodes, kind,
                               expr_timed_to_untimed(self, st, car(e), time, in_next, memo),
                               expr_timed_to_untimed(self, st, cdr(e), time, in_next, memo));
  }
  memo.insert(key, result);
  return result;
}

Expr_ptr ExprMgr_untimed_explicit_time(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr expr,
                                       int curr_time) {
  Memo memo;
  return expr_timed_to_untimed(self, st, expr, curr_time, false, memo);
}

// The smallest explicit step becomes the current one: (x at 3) & (y at 4) has time 3 and turns
// into x & next(y).
Expr_ptr ExprMgr_untimed(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr expr) {
  return ExprMgr_untimed_explicit_time(self, st, expr, ExprMgr_get_time(self, st, expr));
}

// ---------------------------------------------------------------------------
// Next onto the state variables

static Expr_ptr move_next_to_leaves_recur(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr e,
                                          bool in_next) {
  if (e == nullptr) return nullptr;
  const int kind = node_get_type(e);
  // Constants have the same value in every step, so a next around them simply disappears.
  if (kind == FAILURE || expr_is_number_kind(kind) || kind == FALSE || kind == TRUE ||
      kind == NUMBER) {
    return e;
  }
  // The NEXT node is dropped and carried down as a flag, to be put back at the state variables:
  // next(x + 1) becomes next(x) + 1.
  if (kind == NEXT) return move_next_to_leaves_recur(self, st, car(e), true);
  // A name is classified as a whole; its parts are not visited.
  if (kind == ARRAY || kind == ATOM || kind == DOT) {
    switch (expr_category(st, e)) {
      case EXPR_SYMBOL_CONSTANT:
      case EXPR_SYMBOL_FROZEN_VAR:
        return e;
      case EXPR_SYMBOL_STATE_VAR:
        return in_next ? ExprMgr_next(self, e, st) : e;
      case EXPR_SYMBOL_INPUT_VAR:
        // An input is refused under next, but outside one it is returned unchanged.
        if (in_next) {
          ErrorMgr_internal_error(self->errors, "%s:%d:%s: Invalid next arounf an input", __FILE__,
                                  __LINE__, __func__);
        }
        return e;
      case EXPR_SYMBOL_OTHER: {
        const std::string text = expr_text(self, e);
        ErrorMgr_internal_error(
            self->errors,
            "%s:%d:%s: Expression not flattened and/or define not inlined.\n \"%s\"\n", __FILE__,
            __LINE__, __func__, text.c_str());
      }
    }
  }
  // Operators are rebuilt through ExprMgr_resolve, so the local folding rules apply again to the
  // moved operands.
  return ExprMgr_resolve(self, st, kind, move_next_to_leaves_recur(self, st, car(e), in_next),
                         move_next_to_leaves_recur(self, st, cdr(e), in_next));
}

Expr_ptr ExprMgr_move_next_to_leaves(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr expr) {
  return move_next_to_leaves_recur(self, st, expr, false);
}

// ---------------------------------------------------------------------------
// Syntax by logic

static bool expr_syntax_aux(Expr_ptr e, int logic);

// The logic of the operands of data operators: next is allowed under LTL,
// nothing temporal under CTL.
static int expr_operand_logic(int logic) {
  // Under LTL, next(x) = 1 is accepted because the operands of = are checked as EXPR_NEXT, while a
  // U inside an operand is refused.
  if (logic == EXPR_LTL) return EXPR_NEXT;
  if (logic == EXPR_CTL) return EXPR_SIMPLE;
  return logic;
}

// Checks top down: each operator tests whether the current logic admits it, then passes its
// operands the same logic or a narrower one.
static bool expr_syntax_aux(Expr_ptr e, int logic) {
  if (e == nullptr) return true;
  const int kind = node_get_type(e);
  switch (kind) {
    case FAILURE:
    case ARRAY:
    case TWODOTS:
    case FALSE:
    case TRUE:
    case SELF:
    case ATOM:
    case NUMBER:
    case DOT:
    case UWCONST:
    case SWCONST:
    case COUNT:
    case ITYPE:
      // Accepted under any logic without a look at the operands, so the ends of a range, for
      // instance, are not checked.
      return true;
    case EU:
    case AU:
      // The operands stay in CTL, so path operators can be nested in one another.
      return logic == EXPR_CTL && expr_syntax_aux(car(e), EXPR_CTL) &&
             expr_syntax_aux(cdr(e), EXPR_CTL);
    case S:
    case U:
      return logic == EXPR_LTL && expr_syntax_aux(car(e), EXPR_LTL) &&
             expr_syntax_aux(cdr(e), EXPR_LTL);
    case NEXT:
      // The operand is checked as EXPR_SIMPLE, so next(next(x)) is refused, as is a temporal
      // operator under next.
      return (logic == EXPR_NEXT || logic == EXPR_LTL) && expr_syntax_aux(car(e), EXPR_SIMPLE);
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
      // Connectives pass the logic on unchanged, which lets temporal formulas be combined with &,
      // | and ->.
      return expr_syntax_aux(car(e), logic) && expr_syntax_aux(cdr(e), logic);
    case NOT:
    case UMINUS:
      return expr_syntax_aux(car(e), logic);
    case CASE:
    case COLON:
    case IFTHENELSE:
    case EXTEND:
    case WAREAD:
    case WAWRITE:
    case WRESIZE:
    case CONST_ARRAY:
    case CAST_TO_UNSIGNED_WORD:
      // Conditions and branches count as data, so a temporal formula cannot appear inside an
      // if-then-else.
      return expr_syntax_aux(car(e), expr_operand_logic(logic)) &&
             expr_syntax_aux(cdr(e), expr_operand_logic(logic));
    default:
      if (expr_is_number_kind(kind)) return true;
      if (node_kind_is_ctl_unary(kind))
        return logic == EXPR_CTL && expr_syntax_aux(car(e), EXPR_CTL);
      if (node_kind_is_ltl_unary(kind))
        return logic == EXPR_LTL && expr_syntax_aux(car(e), EXPR_LTL);
      if (node_kind_is_word_cast(kind) || kind == WSIZEOF || kind == CAST_TOINT || kind == TYPEOF) {
        return expr_syntax_aux(car(e), expr_operand_logic(logic));
      }
      // This range ends at CONCATENATION; EXTEND has its own case above. As in the simplifier, the
      // tests depend on the order of the node kinds, and a kind outside them falls through to the
      // refusal.
      if ((kind >= EQUAL && kind <= DIVIDE) || (kind >= LSHIFT && kind <= CONCATENATION)) {
        return expr_syntax_aux(car(e), expr_operand_logic(logic)) &&
               expr_syntax_aux(cdr(e), expr_operand_logic(logic));
      }
      // Bounded since and until have no settled acceptance rule: refused.
      return false;
  }
}

bool ExprMgr_is_syntax_correct(ExprMgr_ptr, Expr_ptr s, int type) {
  return expr_syntax_aux(s, type);
}
