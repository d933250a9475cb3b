// Model expressions to ADDs and BDDs through the BDD encoding, memoised in
// the evaluation cache.

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/bdd/BddEnc_private.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/utils/word_utils.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/node/range_check.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

ErrorMgr_ptr errors_of(const BddEnc_ptr self) {
  return node_env_error_mgr(bdd_enc_env_of(self));
}

// Declared ahead because the operator helpers call it for their operands while eval_recur calls
// those helpers. The result belongs to the caller, which destroys it or hands it on; a null expr
// gives TRUE.
AddArray_ptr eval(BddEnc_ptr self, node_ptr expr, node_ptr ctx);

// The evaluation's own log, above verbose level 4, nested by indentation.
bool logs_evaluation(const BddEnc_ptr self) {
  return opt_verbose_level_gt(node_env_options(bdd_enc_env_of(self)), 4);
}
Logger_ptr logger_of(const BddEnc_ptr self) {
  return node_env_logger(bdd_enc_env_of(self));
}
// Logs with the environment's printer, which the %N in fmt needs. The node is passed before the
// other arguments, so %N must be the first conversion in fmt.
template <typename... Args>
void log_node(const BddEnc_ptr self, const char* fmt, node_ptr n, Args... args) {
  Logger_nlog(logger_of(self), node_env_wff_printer(bdd_enc_env_of(self)), fmt, n, args...);
}

// An array the walker holds until it hands it on. Errors unwind the
// evaluation with the error manager's exception: whatever is held then is
// released, so a failed evaluation leaves no referenced diagram behind.
class HeldArray {
 public:
  HeldArray(DDMgr_ptr dd, AddArray_ptr a) : dd_(dd), a_(a) {}
  ~HeldArray() {
    if (a_ != nullptr) AddArray_destroy(dd_, a_);
  }
  // Two holders of one array would destroy it twice, so copying is ruled out.
  HeldArray(const HeldArray&) = delete;
  HeldArray& operator=(const HeldArray&) = delete;
  // Moving empties the source, so just one holder destroys the array. This lets holders be kept in
  // a vector.
  HeldArray(HeldArray&& other) noexcept : dd_(other.dd_), a_(other.release()) {}
  HeldArray& operator=(HeldArray&&) = delete;

  // Lends the array: the holder still destroys it, so the pointer must not be kept beyond the
  // holder's life or a reset.
  AddArray_ptr get() const { return a_; }
  // Hands the array to the caller and leaves the holder empty, so its destructor does nothing.
  // Used where a function returns what it holds.
  AddArray_ptr release() {
    AddArray_ptr a = a_;
    a_ = nullptr;
    return a;
  }
  // Releases what is held and holds a instead.
  void reset(AddArray_ptr a) {
    // The old array goes first, so a must not be the array already held, and anything computed
    // from the old elements must be finished before the call.
    if (a_ != nullptr) AddArray_destroy(dd_, a_);
    a_ = a;
  }

 private:
  DDMgr_ptr dd_;
  AddArray_ptr a_;
};

AddArray_ptr leaf_array(BddEnc_ptr self, node_ptr value) {
  return AddArray_from_add(add_leaf(self->dd, value));
}

// The type of an operand, which must be known.
SymbType_ptr type_of(BddEnc_ptr self, node_ptr expr, node_ptr ctx) {
  SymbType_ptr t = TypeChecker_get_expression_type(self->type_checker, expr, ctx);
  // Stops here instead of letting is_word answer false, which would send a badly typed operand to
  // the scalar operators.
  if (t == nullptr || SymbType_is_error(t)) {
    ErrorMgr_internal_error(errors_of(self), "bdd_enc_is_bit_vector: invalid or empty type");
  }
  return t;
}
// Chooses between two families of operators. A word is an array with one ADD per bit and needs the
// AddArray_word functions; other values are combined through node operations on the leaves of an
// ADD.
bool is_word(BddEnc_ptr self, node_ptr expr, node_ptr ctx) {
  return SymbType_is_word(type_of(self, expr, ctx));
}
bool is_signed(BddEnc_ptr self, node_ptr expr, node_ptr ctx) {
  return SymbType_is_signed_word(type_of(self, expr, ctx));
}

// Applies op to the leaves of the two operands, element by element. The result has the size of the
// left operand. A right operand of one element is paired with every left element: sizes 3 and 1
// give three results, each using right element 0. Otherwise the right operand needs at least as
// many elements as the left.
AddArray_ptr binary_node_op(BddEnc_ptr self, NPFNNE op, node_ptr expr, node_ptr ctx) {
  HeldArray left(self->dd, eval(self, car(expr), ctx));
  HeldArray right(self->dd, eval(self, cdr(expr), ctx));
  // Set after the operands, since evaluating them may have recorded one of their own nodes. An
  // error raised by op is then reported against this expression.
  ErrorMgr_set_the_node(errors_of(self), expr);
  const int size = AddArray_get_size(left.get());
  const bool single = AddArray_get_size(right.get()) == 1;
  // Filled from 0 up, so a partial result holds only the elements set.
  HeldArray r(self->dd, AddArray_create(size));
  for (int i = 0; i < size; ++i) {
    AddArray_set_n(r.get(), i,
                   add_apply(self->dd, op, AddArray_get_n(left.get(), i),
                             AddArray_get_n(right.get(), single ? 0 : i)));
  }
  return r.release();
}

// Word operators take whole arrays, because a result bit can depend on several operand bits, as
// with a carry.
typedef AddArray_ptr (*WordBinary)(DDMgr_ptr, AddArray_ptr, AddArray_ptr);

// Evaluates both operands and passes the whole arrays to op. They stay owned here and are released
// on return or on an error, so op must not keep them.
AddArray_ptr binary_word_op(BddEnc_ptr self, WordBinary op, node_ptr expr, node_ptr ctx) {
  HeldArray left(self->dd, eval(self, car(expr), ctx));
  HeldArray right(self->dd, eval(self, cdr(expr), ctx));
  ErrorMgr_set_the_node(errors_of(self), expr);
  return op(self->dd, left.get(), right.get());
}

// Applies a boolean operation to matching elements, which serves both for a boolean, as an array
// of one, and for a word, bit by bit. Both operands are evaluated whatever their values, unlike in
// conjunction.
AddArray_ptr bitwise(BddEnc_ptr self, FP_A_DAA op, node_ptr expr, node_ptr ctx) {
  HeldArray left(self->dd, eval(self, car(expr), ctx));
  HeldArray right(self->dd, eval(self, cdr(expr), ctx));
  return AddArray_word_apply_binary(self->dd, left.get(), right.get(), op);
}

// An array of more than one element is not taken as constant even if each bit is, so wide words go
// through the general operators.
bool is_constant_add(BddEnc_ptr self, AddArray_ptr a, bool value) {
  if (AddArray_get_size(a) != 1) return false;
  add_ptr x = AddArray_get_add(a);
  return value ? add_is_true(self->dd, x) : add_is_false(self->dd, x);
}

// AND / OR with short cuts on constant operands.
AddArray_ptr conjunction(BddEnc_ptr self, node_ptr expr, node_ptr ctx, bool is_and) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(bdd_enc_env_of(self));
  node_ptr right = cdr(expr);
  // Tests the right operand as an expression, before any evaluation. FALSE under AND or TRUE under
  // OR decides the result, and the left operand is then not evaluated.
  if (is_and ? ExprMgr_is_false(exprs, right) : ExprMgr_is_true(exprs, right)) {
    return eval(self, right, ctx);
  }
  HeldArray left(self->dd, eval(self, car(expr), ctx));
  if (is_constant_add(self, left.get(), !is_and))
    return left.release();  // FALSE and .., TRUE or ..
  // Here the left side is the neutral value, TRUE for AND or FALSE for OR, so the result is the
  // right operand alone. The left array is dropped before the recursion so that it is not held
  // meanwhile.
  if (is_constant_add(self, left.get(), is_and)) {
    left.reset(nullptr);
    return eval(self, right, ctx);
  }
  HeldArray r_arr(self->dd, eval(self, right, ctx));
  return AddArray_word_apply_binary(self->dd, left.get(), r_arr.get(), is_and ? add_and : add_or);
}

// The condition is evaluated first. When it is constant, the other branch is not evaluated at all,
// so names in it are not resolved and errors in it are not raised. Otherwise both branches are
// built and merged element by element under the condition.
AddArray_ptr ite(BddEnc_ptr self, node_ptr cond, node_ptr then_e, node_ptr else_e, node_ptr ctx) {
  HeldArray c(self->dd, eval(self, cond, ctx));
  if (is_constant_add(self, c.get(), true)) {
    c.reset(nullptr);
    return eval(self, then_e, ctx);
  }
  if (is_constant_add(self, c.get(), false)) {
    c.reset(nullptr);
    return eval(self, else_e, ctx);
  }
  HeldArray t(self->dd, eval(self, then_e, ctx));
  HeldArray e(self->dd, eval(self, else_e, ctx));
  return AddArray_word_ite(self->dd, c.get(), t.get(), e.get());
}

// Every element shifted to next-state variables.
AddArray_ptr to_next(BddEnc_ptr self, AddArray_ptr a) {
  // Builds a new array and leaves a to its owner. If the shift of an element fails, the holder
  // releases the ones already made.
  HeldArray r(self->dd, AddArray_create(AddArray_get_size(a)));
  for (int i = 0; i < AddArray_get_size(a); ++i) {
    AddArray_set_n(r.get(), i, BddEnc_state_var_to_next_state_var_add(self, AddArray_get_n(a, i)));
  }
  return r.release();
}

// Evaluates a resolved name, independent of any context. Null means a variable of array type,
// which has no diagram of its own; eval_recur reports that as an undefined name.
AddArray_ptr symbol_add(BddEnc_ptr self, node_ptr name);

// The leaves of an ADD, collected first: a range error must not unwind
// through the package's walk.
void collect_leaf(void* leaves, node_ptr value) {
  static_cast<std::vector<node_ptr>*>(leaves)->push_back(value);
}

// EQDEF(target, value): TRUE where the target takes a value the right-hand
// side allows.
AddArray_ptr assignment(BddEnc_ptr self, node_ptr expr, node_ptr ctx) {
  SymbTable_ptr st = bdd_enc_table_of(self);
  node_ptr target = car(expr);
  const int kind = node_get_type(target);
  // The target can be next(x), init(x) or plain x. The wrapper is taken off to resolve the name,
  // which must belong to a declared variable.
  node_ptr plain = kind == NEXT || kind == SMALLINIT ? car(target) : target;
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, plain, ctx);
  node_ptr name = ResolveSymbol_get_resolved_name(rs);
  if (!SymbTable_is_symbol_declared(st, name)) ErrorMgr_error_undefined(errors_of(self), name);
  if (!SymbTable_is_symbol_var(st, name)) ErrorMgr_error_redefining(errors_of(self), name);
  // For next(x) the wrapper is put back around the resolved name, so the left side is built over
  // next-state variables. init(x) and plain x both use the current ones. Because the name is
  // already resolved, the left side is evaluated without a context while the right side still
  // needs ctx.
  node_ptr evaluated_target =
      kind == NEXT ? NodeMgr_find_node(bdd_enc_nodes_of(self), NEXT, name, nullptr) : name;
  const bool logs = logs_evaluation(self);
  if (logs) {
    log_node(self, "evaluating operands of assignment of %N\n", target);
    Logger_inc_indent_size(logger_of(self));
  }
  HeldArray lhs(self->dd, eval(self, evaluated_target, nullptr));
  HeldArray rhs(self->dd, eval(self, cdr(expr), ctx));
  SymbType_ptr type = SymbTable_get_var_type(st, name);
  switch (SymbType_get_tag(type)) {
    case SYMB_TYPE_ENUM: {
      // Each leaf of the right-hand side is checked against the declared values before the
      // relation is built. For x in {0, 1, 2}, a right-hand side with a leaf 3 is caught here. The
      // name and values must be set before the first Utils_range_check.
      Utils_set_data_for_range_check(bdd_enc_env_of(self), name,
                                     SymbType_get_enum_type_values(type));
      std::vector<node_ptr> leaves;
      add_walkleaves_data(self->dd, collect_leaf, &leaves, AddArray_get_add(rhs.get()));
      for (node_ptr leaf : leaves) Utils_range_check(bdd_enc_env_of(self), leaf);
      break;
    }
    // These types have no list of declared values to check against.
    case SYMB_TYPE_BOOLEAN:
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD:
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  if (logs) {
    log_node(self, "construction of assignment of %N:\n", target);
    Logger_inc_indent_size(logger_of(self));
  }
  ErrorMgr_set_the_node(errors_of(self), expr);
  const bool single = AddArray_get_size(rhs.get()) == 1;
  // Conjoins one membership test per element, starting from TRUE, so a target of one element
  // yields just its own test. For a two-bit word assigned 10, the result is (bit 1 in 1) and (bit
  // 0 in 0). A one-element right side is used for every bit.
  HeldArray acc(self->dd, AddArray_from_add(add_true(self->dd)));
  for (int i = AddArray_get_size(lhs.get()) - 1; i >= 0; --i) {
    HeldArray in(self->dd,
                 AddArray_from_add(add_apply(self->dd, node_setin, AddArray_get_n(lhs.get(), i),
                                             AddArray_get_n(rhs.get(), single ? 0 : i))));
    add_ptr conj = add_and(self->dd, AddArray_get_add(acc.get()), AddArray_get_add(in.get()));
    // conj is computed from the array held in acc, so the replacement has to come after it.
    acc.reset(AddArray_from_add(conj));
  }
  if (logs) {
    log_node(self, "size of assignment of %N = %d ADD nodes\n", target,
             add_size(self->dd, AddArray_get_add(acc.get())));
    // Two steps back, matching the increments before the operands and before the construction.
    Logger_dec_indent_size(logger_of(self));
    Logger_dec_indent_size(logger_of(self));
  }
  return acc.release();
}

// The node flattened in its context; a flattener that hands the same node
// back would make the evaluation loop, so that is refused.
node_ptr flattened(BddEnc_ptr self, node_ptr expr, node_ptr ctx) {
  node_ptr flat = CompileSvc_flatten_sexp(bdd_enc_table_of(self), expr, ctx);
  if (flat == expr) {
    ErrorMgr_internal_error(errors_of(self), "bdd_enc_eval_recur: type = %d\n",
                            node_get_type(expr));
  }
  return flat;
}

// Refuses words wider than the encoding allows before their operands are evaluated, so no diagrams
// are built for them. A width equal to the limit passes. Constants written in other forms arrive
// here once they are flattened, since eval_recur is called again on the result.
void check_word_width(BddEnc_ptr self, node_ptr expr, node_ptr ctx) {
  switch (node_get_type(expr)) {
    case WRESIZE:
    case EXTEND:
    case CONCATENATION:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD: {
      SymbType_ptr t = type_of(self, expr, ctx);
      if (SymbType_is_word(t) && SymbType_get_word_width(t) > WORD_MAX_ENCODED_WIDTH) {
        ErrorMgr_set_the_node(errors_of(self), expr);
        ErrorMgr_rpterr(errors_of(self), "word width %d is too large to encode (at most %d bits)",
                        SymbType_get_word_width(t), WORD_MAX_ENCODED_WIDTH);
      }
      break;
    }
    default:
      break;
  }
}

// Evaluates one node by its kind, without looking in the cache or storing there; eval wraps it
// with both. expr must not be null. Several cases turn the node into another expression and
// recurse, passing a null context once the names have been resolved.
AddArray_ptr eval_recur(BddEnc_ptr self, node_ptr expr, node_ptr ctx) {
  DDMgr_ptr dd = self->dd;
  // The recursion is as deep as the expression, so the stack is checked at each level.
  StackDepth_check(bdd_enc_env_of(self));
  check_word_width(self, expr, ctx);
  switch (node_get_type(expr)) {
    case FAILURE:
    case NUMBER:
      return leaf_array(self, NodeMgr_find_atom(bdd_enc_nodes_of(self), expr));
    case TRUE:
      return AddArray_from_add(add_true(dd));
    case FALSE:
      return AddArray_from_add(add_false(dd));
    case CONTEXT:
      // The node carries its own context in the car, which replaces the current one for the
      // expression in the cdr.
      return eval(self, cdr(expr), car(expr));
    case CONS:
      // A list is read as a conjunction: a, b, c becomes a and (b and c), and the last cell stands
      // for its element alone.
      if (cdr(expr) == nullptr) return eval(self, car(expr), ctx);
      return conjunction(self, expr, ctx, true);
    case AND:
      return conjunction(self, expr, ctx, true);
    case OR:
      return conjunction(self, expr, ctx, false);
    case IMPLIES:
      return bitwise(self, add_implies, expr, ctx);
    case IFF:
      return bitwise(self, add_iff, expr, ctx);
    case XOR:
      return bitwise(self, add_xor, expr, ctx);
    case XNOR:
      return bitwise(self, add_xnor, expr, ctx);
    case NOT: {
      HeldArray a(dd, eval(self, car(expr), ctx));
      ErrorMgr_set_the_node(errors_of(self), expr);
      return AddArray_word_apply_unary(dd, a.get(), add_not);
    }
    case CASE:
    case IFTHENELSE:
      // The node is shaped as ((condition . then) . else), so a longer case is a chain in which
      // each else part is the next case.
      return ite(self, car(car(expr)), cdr(car(expr)), cdr(expr), ctx);
    case EQUAL:
      // A comparison is boolean whatever it compares, so the left operand's type decides. For PLUS
      // and the other arithmetic kinds below, the expression's own type is asked.
      return is_word(self, car(expr), ctx) ? binary_word_op(self, AddArray_word_equal, expr, ctx)
                                           : binary_node_op(self, node_equal, expr, ctx);
    case NOTEQUAL:
      return is_word(self, car(expr), ctx)
                 ? binary_word_op(self, AddArray_word_not_equal, expr, ctx)
                 : binary_node_op(self, node_not_equal, expr, ctx);
    case LT:
    case GT:
    case LE:
    case GE: {
      const int kind = node_get_type(expr);
      if (!is_word(self, car(expr), ctx)) {
        NPFNNE op = kind == LT ? node_lt : kind == GT ? node_gt : kind == LE ? node_le : node_ge;
        return binary_node_op(self, op, expr, ctx);
      }
      // The sign changes the order of the same bits: in four bits, 1111 is -1 or 15, so 1111 <
      // 0001 holds for signed words and fails for unsigned ones.
      const bool s = is_signed(self, car(expr), ctx);
      WordBinary op =
          kind == LT   ? (s ? AddArray_word_signed_less : AddArray_word_unsigned_less)
          : kind == GT ? (s ? AddArray_word_signed_greater : AddArray_word_unsigned_greater)
          : kind == LE
              ? (s ? AddArray_word_signed_less_equal : AddArray_word_unsigned_less_equal)
              : (s ? AddArray_word_signed_greater_equal : AddArray_word_unsigned_greater_equal);
      return binary_word_op(self, op, expr, ctx);
    }
    case PLUS:
      return is_word(self, expr, ctx) ? binary_word_op(self, AddArray_word_plus, expr, ctx)
                                      : binary_node_op(self, node_plus, expr, ctx);
    case MINUS:
      return is_word(self, expr, ctx) ? binary_word_op(self, AddArray_word_minus, expr, ctx)
                                      : binary_node_op(self, node_minus, expr, ctx);
    case TIMES:
      return is_word(self, expr, ctx) ? binary_word_op(self, AddArray_word_times, expr, ctx)
                                      : binary_node_op(self, node_times, expr, ctx);
    case DIVIDE:
      // Division and modulo need the sign, unlike plus, minus and times, whose low bits agree
      // either way. In four bits, 1110 / 0010 is 14 / 2 = 7 unsigned but -2 / 2 = -1 signed, while
      // 1111 + 0001 is 0000 in both readings.
      if (!is_word(self, expr, ctx)) return binary_node_op(self, node_divide, expr, ctx);
      return binary_word_op(
          self,
          is_signed(self, expr, ctx) ? AddArray_word_signed_divide : AddArray_word_unsigned_divide,
          expr, ctx);
    case MOD:
      if (!is_word(self, expr, ctx)) return binary_node_op(self, node_mod, expr, ctx);
      return binary_word_op(
          self, is_signed(self, expr, ctx) ? AddArray_word_signed_mod : AddArray_word_unsigned_mod,
          expr, ctx);
    case UMINUS: {
      HeldArray a(dd, eval(self, car(expr), ctx));
      if (is_word(self, expr, ctx)) return AddArray_word_unary_minus(dd, a.get());
      return AddArray_from_add(add_monadic_apply(dd, node_unary_minus, AddArray_get_add(a.get())));
    }
    case UNION:
      return binary_node_op(self, node_union, expr, ctx);
    case SETIN:
      return binary_node_op(self, node_setin, expr, ctx);
    case COLON:
      return binary_node_op(self, node_bit_range, expr, ctx);
    case TWODOTS: {
      // Both bounds must evaluate to numeric constants; BddEnc_eval_num raises an error otherwise.
      const int lo = BddEnc_eval_num(self, car(expr), ctx);
      const int hi = BddEnc_eval_num(self, cdr(expr), ctx);
      if (lo > hi) ErrorMgr_rpterr(errors_of(self), "empty range: %d..%d", lo, hi);
      node_ptr list = nullptr;
      // Goes downwards because each new cell is put in front, so 2..4 ends as the list 2, 3, 4.
      // The test at the bottom leaves before v is decremented past lo, which would overflow if lo
      // were the smallest int.
      for (int v = hi;; --v) {
        list = NodeMgr_find_node(
            bdd_enc_nodes_of(self), CONS,
            NodeMgr_find_node(bdd_enc_nodes_of(self), NUMBER, NODE_FROM_INT(v), nullptr), list);
        if (v == lo) break;
      }
      return leaf_array(self, list);
    }
    case LSHIFT:
    case RSHIFT:
    case LROTATE:
    case RROTATE:
    case BIT_SELECTION:
    case CONCATENATION: {
      const int kind = node_get_type(expr);
      if (!is_word(self, expr, ctx)) {
        const char* what = kind == LSHIFT          ? "l-shift has always to be a word exp"
                           : kind == RSHIFT        ? "r-shift has always to be a word exp"
                           : kind == LROTATE       ? "l-rotate has always to be a word exp"
                           : kind == RROTATE       ? "r-rotate has always to be a word exp"
                           : kind == BIT_SELECTION ? "bit-selection has always to be a word exp"
                                                   : "concatenation has always to be a word exp";
        ErrorMgr_internal_error(errors_of(self), "%s", what);
      }
      // Of these operators just the right shift depends on the sign, because it decides the bits
      // that enter at the top: 1000 shifted by one is 1100 signed and 0100 unsigned.
      WordBinary op = kind == LSHIFT ? AddArray_word_left_shift
                      : kind == RSHIFT
                          ? (is_signed(self, expr, ctx) ? AddArray_word_signed_right_shift
                                                        : AddArray_word_unsigned_right_shift)
                      : kind == LROTATE       ? AddArray_word_left_rotate
                      : kind == RROTATE       ? AddArray_word_right_rotate
                      : kind == BIT_SELECTION ? AddArray_word_bit_selection
                                              : AddArray_word_concatenation;
      return binary_word_op(self, op, expr, ctx);
    }
    case EXTEND:
      // The sign is that of the word being extended, not of the amount. Extending 1000 by two bits
      // gives 111000 when signed and 001000 when unsigned.
      return binary_word_op(self,
                            is_signed(self, car(expr), ctx) ? AddArray_word_signed_extend
                                                            : AddArray_word_unsigned_extend,
                            expr, ctx);
    case WRESIZE:
      return binary_word_op(self,
                            is_signed(self, car(expr), ctx) ? AddArray_word_signed_resize
                                                            : AddArray_word_unsigned_resize,
                            expr, ctx);
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
      // These casts change the type and leave the bits alone, so the operand's array is the
      // result. A boolean is already an array of one element, the same shape as a word of width
      // one.
      return eval(self, car(expr), ctx);
    case CAST_BOOL:
    case WAREAD:
      // Flattening rewrites the node into other operators and resolves its names, so the result is
      // evaluated without a context.
      return eval(self, flattened(self, expr, ctx), nullptr);
    case UWCONST:
    case SWCONST:
    case WSIZEOF:
    case COUNT:
      // Goes straight to eval_recur, so the flattened node gets no cache entry of its own. When
      // the request came through eval, the result is still stored under the original expression.
      return eval_recur(self, flattened(self, expr, ctx), nullptr);
    case CAST_TOINT: {
      // The operand is flattened first because its type is then asked without a context. A word is
      // rewritten into an expression that computes its integer value; for other types the whole
      // cast is flattened.
      node_ptr operand = CompileSvc_flatten_sexp(bdd_enc_table_of(self), car(expr), ctx);
      SymbType_ptr type = type_of(self, operand, nullptr);
      node_ptr rewritten =
          SymbType_is_word(type)
              ? compile_flatten_rewrite_word_toint_cast(bdd_enc_env_of(self), operand, type)
              : CompileSvc_flatten_sexp(bdd_enc_table_of(self), expr, ctx);
      return eval_recur(self, rewritten, nullptr);
    }
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
      // The car of a word constant is a WordNumber pointer stored in the node, not a child node,
      // so it must not be walked as one.
      return AddArray_from_word_number(dd, reinterpret_cast<WordNumber_ptr>(car(expr)));
    case UNSIGNED_WORD: {
      const int width = node_get_int(cdr(expr));
      // The bits come most significant first: evaluated into a list of
      // their own, so that an error part-way releases exactly those done.
      std::vector<HeldArray> bits;
      bits.reserve(static_cast<size_t>(std::max(width, 0)));
      int pos = width - 1;
      for (node_ptr l = car(expr); l != nullptr && pos >= 0; l = cdr(l), --pos) {
        bits.emplace_back(dd, eval(self, car(l), nullptr));
      }
      AddArray_ptr r = AddArray_create(width);
      // Bits are held most significant first but go into the array with element 0 least
      // significant. For width 3, bits[0] goes to element 2 and bits[2] to element 0. Counting k
      // down fills the array from element 0 upwards. Each ADD is duplicated because its holder
      // still releases its own reference.
      for (size_t k = bits.size(); k-- > 0;) {
        AddArray_set_n(r, width - 1 - static_cast<int>(k),
                       add_dup(AddArray_get_add(bits[k].get())));
      }
      return r;
    }
    case NEXT: {
      // The next of a boolean variable may have its own ADD in the cache. Anything else is
      // evaluated over the current variables and then shifted element by element.
      add_ptr var = BddEncCache_lookup_boolean_var(self->cache, expr);
      if (var != nullptr) return AddArray_from_add(var);
      HeldArray a(dd, eval(self, car(expr), ctx));
      ErrorMgr_set_the_node(errors_of(self), expr);
      return to_next(self, a.get());
    }
    case ATOM: {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(bdd_enc_table_of(self), expr, ctx);
      if (ResolveSymbol_is_error(rs)) ResolveSymbol_throw_error(rs, bdd_enc_env_of(self));
      node_ptr name = ResolveSymbol_get_resolved_name(rs);
      // The order matters: a parameter is replaced by its actual expression, which is already
      // flattened and needs no context, before the name is tried as a constant. What is left,
      // including a constant with no cached leaf, goes to symbol_add.
      if (ResolveSymbol_is_parameter(rs)) {
        node_ptr actual = SymbTable_get_flatten_actual_parameter(bdd_enc_table_of(self), name);
        if (actual != nullptr) return eval(self, actual, nullptr);
      }
      if (ResolveSymbol_is_constant(rs)) {
        add_ptr leaf = BddEnc_constant_to_add(self, name);
        if (leaf != nullptr) return AddArray_from_add(leaf);
      }
      AddArray_ptr r = symbol_add(self, name);
      if (r == nullptr) ErrorMgr_error_undefined(errors_of(self), name);
      return r;
    }
    case DOT:
    case ARRAY: {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(bdd_enc_table_of(self), expr, ctx);
      node_ptr name = ResolveSymbol_get_resolved_name(rs);
      // An array reference that is not itself a known symbol is flattened in its context, and the
      // result is evaluated instead.
      if (node_get_type(expr) == ARRAY && ResolveSymbol_is_undefined(rs)) {
        return eval(self, CompileSvc_flatten_sexp(bdd_enc_table_of(self), expr, ctx), nullptr);
      }
      AddArray_ptr r = symbol_add(self, name);
      if (r == nullptr) ErrorMgr_error_undefined(errors_of(self), name);
      return r;
    }
    case BIT: {
      // Called for its effect, not its result: the lookup below would miss the bit while its layer
      // is not committed.
      BddEnc_get_var_index_from_name(self, expr);  // commits the layer when needed
      add_ptr var = BddEncCache_lookup_boolean_var(self->cache, expr);
      if (var == nullptr) ErrorMgr_error_undefined(errors_of(self), expr);
      return AddArray_from_add(var);
    }
    case EQDEF:
      return assignment(self, expr, ctx);
    case ATTIME:
      ErrorMgr_internal_error(errors_of(self), "unexpected attime node");
    case SIGNED_WORD:
      UTIL_REACHED_INVALID_CODE();
    default:
      ErrorMgr_internal_error(errors_of(self), "bdd_enc_eval_recur: type = %d\n",
                              node_get_type(expr));
  }
}

AddArray_ptr eval(BddEnc_ptr self, node_ptr expr, node_ptr ctx) {
  if (expr == nullptr) return AddArray_from_add(add_true(self->dd));
  // The context is part of the key because the same expression can mean different things in two
  // places: x inside one module instance is not the x of another.
  node_ptr key = NodeMgr_find_node(bdd_enc_nodes_of(self), CONTEXT, ctx, expr);
  AddArray_ptr cached = BddEncCache_get_evaluation(self->cache, key);
  if (cached == BDD_ENC_EVALUATING) {
    ErrorMgr_rpterr(errors_of(self), "WARNING : THE SAME EXPR IS EVALUATED TWICE!\n");
  }
  if (cached != nullptr) return cached;
  // korvu_yylineno is shared state that follows the expression being evaluated. It is put back on
  // both exits, so after a nested evaluation the enclosing expression has its own line again.
  const int saved_line = korvu_yylineno;
  korvu_yylineno = node_get_lineno(expr);
  AddArray_ptr r = nullptr;
  try {
    r = eval_recur(self, expr, ctx);
  } catch (...) {
    korvu_yylineno = saved_line;
    throw;
  }
  korvu_yylineno = saved_line;
  // The cache gets a duplicate and the caller gets r, so each can release its own. A failed
  // evaluation has left through the exception by now and stores nothing.
  BddEncCache_set_evaluation(self->cache, key, AddArray_duplicate(r));
  return r;
}

// The cache key here is the resolved name alone, so references from different contexts share one
// entry. Constants, defines and variables take separate routes, and the result is stored at the
// end.
AddArray_ptr symbol_add(BddEnc_ptr self, node_ptr name) {
  AddArray_ptr cached = BddEncCache_get_evaluation(self->cache, name);
  // The mark is found when evaluating a variable's encoding leads back to the same variable.
  if (cached == BDD_ENC_EVALUATING) ErrorMgr_error_circular(errors_of(self), name);
  if (cached != nullptr) return cached;
  SymbTable_ptr st = bdd_enc_table_of(self);
  if (!SymbTable_is_symbol_declared(st, name)) ErrorMgr_error_undefined(errors_of(self), name);
  const bool logs = logs_evaluation(self);
  if (logs) {
    Logger_inc_indent_size(logger_of(self));
    log_node(self, "BddEnc: evaluating %N\n", name);
  }
  // BddEnc_eval_num and BddEnc_eval_constant raise this flag. A name that gets here without being
  // a constant then ends the evaluation with an error.
  if (self->enforce_constant && !SymbTable_is_symbol_constant(st, name)) {
    self->enforce_constant = false;
    ErrorMgr_rpterr(errors_of(self), "constant required");
  }
  AddArray_ptr result = nullptr;
  if (SymbTable_is_symbol_constant(st, name)) {
    add_ptr leaf = BddEnc_constant_to_add(self, name);
    // A constant without a stored ADD becomes a leaf made from its own name.
    result = AddArray_from_add(leaf != nullptr ? leaf : add_leaf(self->dd, name));
  } else if (SymbTable_is_symbol_define(st, name)) {
    ErrorMgr_io_atom_push(errors_of(self), name);
    // A define's body is evaluated in the context where it was defined, not in that of the
    // expression using it.
    result =
        eval(self, SymbTable_get_define_body(st, name), SymbTable_get_define_context(st, name));
    ErrorMgr_io_atom_pop(errors_of(self));
  } else if (SymbTable_is_symbol_var(st, name)) {
    SymbType_ptr type = SymbTable_get_var_type(st, name);
    if (SymbType_is_array(type) || SymbType_is_wordarray(type)) {
      // Undoes the increment made above, since this exit skips the end of the function. Nothing is
      // cached for an array variable.
      if (logs) Logger_dec_indent_size(logger_of(self));
      return nullptr;
    }
    if (SymbTable_is_symbol_bool_var(st, name)) {
      BddEnc_get_var_index_from_name(self, name);  // commits the layer when needed
      result = AddArray_from_add(BddEncCache_lookup_boolean_var(self->cache, name));
    } else {
      // Marks the variable as in progress while its encoding is evaluated. The store at the end
      // replaces the mark with the result, and the handler below removes it on an error.
      BddEncCache_set_evaluation(self->cache, name, BDD_ENC_EVALUATING);
      ErrorMgr_io_atom_push(errors_of(self), name);
      node_ptr enc =
          BoolEnc_get_var_encoding(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self)), name);
      try {
        // A word's encoding is a list of bits and is built directly, so its array is stored under
        // the variable's name and not a second time under the encoding. Other encodings go through
        // eval and its cache.
        if (enc != nullptr && node_get_type(enc) == UNSIGNED_WORD) {
          result = eval_recur(self, enc, nullptr);
        } else {
          result = eval(self, enc, nullptr);
        }
      } catch (...) {
        // A later evaluation must not take the variable for a circular one.
        BddEncCache_remove_evaluation(self->cache, name);
        throw;
      }
      ErrorMgr_io_atom_pop(errors_of(self));
    }
  } else {
    ErrorMgr_error_undefined(errors_of(self), name);
  }
  BddEncCache_set_evaluation(self->cache, name, AddArray_duplicate(result));
  if (logs) {
    log_node(self, "size of %N = %lu ADD nodes\n", name,
             static_cast<unsigned long>(AddArray_get_add_size(result, self->dd)));
    Logger_dec_indent_size(logger_of(self));
  }
  return result;
}

// The first failure leaf met by a walk; the error is raised after the walk,
// never from inside the package.
void find_failure_leaf(void* data, node_ptr value) {
  auto* first_failure = static_cast<node_ptr*>(data);
  // The walk goes on after a hit, so the test for null keeps the first failure and ignores later
  // ones.
  if (*first_failure == nullptr && node_get_type(value) == FAILURE) *first_failure = value;
}

}  // namespace

// Gives the whole array, as needed for words, and the caller destroys it. Failure leaves are not
// looked for here, unlike in BddEnc_expr_to_add.
AddArray_ptr BddEnc_expr_to_addarray(BddEnc_ptr self, node_ptr expr, node_ptr context) {
  return eval(self, expr, context);
}

add_ptr BddEnc_expr_to_add(BddEnc_ptr self, node_ptr expr, node_ptr context) {
  const bool logs = logs_evaluation(self);
  if (logs) {
    Logger_inc_indent_size(logger_of(self));
    log_node(self, "BddEnc: evaluating expression %N\n", expr);
  }
  AddArray_ptr a = eval(self, expr, context);
  // Takes its own reference before the array is destroyed, since destroying it releases the
  // array's reference. The caller frees the returned ADD.
  add_ptr r = add_dup(AddArray_get_add(a));
  AddArray_destroy(self->dd, a);
  if (logs) {
    log_node(self, "size of %N = %d ADD nodes\n", expr, add_size(self->dd, r));
    Logger_dec_indent_size(logger_of(self));
  }
  // An ADD is walked for failure leaves the first time it is handed out.
  if (self->failure_checked.count(r) > 0) return r;
  node_ptr first_failure = nullptr;
  add_walkleaves_data(self->dd, find_failure_leaf, &first_failure, r);
  // The set keeps a reference of its own. Without it the ADD could be freed and its address reused
  // for another diagram, which would then pass as already checked. An ADD with a failure is not
  // recorded, so it is reported again on the next request.
  if (first_failure == nullptr) self->failure_checked.insert(add_dup(r));
  if (first_failure != nullptr) {
    // Released first, because reporting the failure leaves the function by an exception.
    add_free(self->dd, r);
    ErrorMgr_report_failure_node(errors_of(self), first_failure);
  }
  return r;
}

bdd_ptr BddEnc_expr_to_bdd(BddEnc_ptr self, node_ptr expr, node_ptr context) {
  add_ptr a = BddEnc_expr_to_add(self, expr, context);
  bdd_ptr r = nullptr;
  // The conversion raises an error on a leaf that is not a truth value. It is caught here so that
  // a is freed on both routes, and a clearer error is raised afterwards. Errors from evaluating
  // expr happen before this and pass through unchanged.
  const bool ok = ErrorMgr_protect(errors_of(self), [&] { r = add_to_bdd(self->dd, a); });
  add_free(self->dd, a);
  if (!ok) {
    ErrorMgr_internal_error(errors_of(self),
                            "BddEnc_expr_to_bdd: cannot convert non-propositional expression\n");
  }
  return r;
}

// Returns the constant's ADD from the cache, or null if it has none; callers must handle null. A
// layer that holds the constant but is not yet part of the encoding is committed first, so that
// the lookup sees its contents.
add_ptr BddEnc_constant_to_add(const BddEnc_ptr self, node_ptr constant) {
  SymbLayer_ptr layer = SymbTable_symbol_get_layer(bdd_enc_table_of(self), constant);
  if (layer != nullptr && !BaseEnc_layer_occurs(BASE_ENC(self), SymbLayer_get_name(layer))) {
    BaseEnc_commit_layer(BASE_ENC(self), SymbLayer_get_name(layer));
  }
  return BddEncCache_lookup_constant(self->cache, constant);
}

int BddEnc_eval_num(BddEnc_ptr self, node_ptr expr, node_ptr context) {
  // The old value is kept and restored because calls nest. The bounds of a range inside an
  // ordinary expression must be constant, but the rest of that expression may still use variables.
  const bool saved = self->enforce_constant;
  self->enforce_constant = true;
  AddArray_ptr a = nullptr;
  const bool ok = ErrorMgr_protect(errors_of(self), [&] { a = eval(self, expr, context); });
  self->enforce_constant = saved;
  if (!ok)
    ErrorMgr_rpterr(errors_of(self), "BddEnc_eval_num: an error occurred during evaluation.\n");
  add_ptr first = AddArray_get_add(a);
  // Just a single NUMBER leaf is accepted. An ADD that still branches on a variable gives null
  // here, and symbols or sets are refused below. The leaf is read while the array still holds the
  // diagram.
  node_ptr value = add_isleaf(first) ? add_get_leaf(self->dd, first) : nullptr;
  AddArray_destroy(self->dd, a);
  if (value == nullptr || node_get_type(value) != NUMBER) {
    ErrorMgr_rpterr(errors_of(self), "BddEnc_eval_num: numeric constant required");
  }
  return node_get_int(value);
}

add_ptr BddEnc_get_var_mask(BddEnc_ptr self, node_ptr var) {
  node_ptr mask = BoolEnc_get_var_mask(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self)), var);
  // The mask is an ordinary expression over the encoding bits, so it takes the same route as
  // others, with caching and the check for failure leaves. The caller frees the result.
  return BddEnc_expr_to_add(self, mask, nullptr);
}

// ---------------------------------------------------------------------------
// From ADDs back to expressions

namespace {

// State shared by one conversion. With a layer, a leaf holding several values is encoded over
// boolean variables declared in it; without one, it becomes a union. simplify governs just those
// encoded leaves, since the conditionals above them are simplified in either case.
struct Add2Expr {
  BddEnc_ptr self;
  SymbLayer_ptr layer;
  bool simplify;
  // Keyed by the address of the diagram node, so it is valid while the ADD being converted is
  // alive and its nodes stay unchanged.
  std::unordered_map<add_ptr, node_ptr> memo;
};

node_ptr leaf_to_expr(Add2Expr* job, node_ptr value) {
  BddEnc_ptr self = job->self;
  // A value that is not a list stands for itself, and a list of one is the same as its element.
  if (node_get_type(value) != CONS) return value;
  if (cdr(value) == nullptr) return car(value);
  if (job->layer == nullptr) {
    node_ptr acc = car(value);
    // Folds the rest of the list around the first value: 1, 2, 3 becomes union(3, union(2, 1)).
    for (node_ptr l = cdr(value); l != nullptr; l = cdr(l)) {
      acc = NodeMgr_find_node(bdd_enc_nodes_of(self), UNION, car(l), acc);
    }
    return acc;
  }
  BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self));
  Set_t bits = Set_MakeEmpty();
  node_ptr tree = BoolEnc_get_values_bool_encoding(bool_enc, value, &bits);
  for (Set_Iterator_t it = Set_GetFirstIter(bits); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr bit = static_cast<node_ptr>(Set_GetMember(bits, it));
    // Several leaves can use the same choice bits, and a bit declared for an earlier leaf must not
    // be declared again.
    if (!SymbTable_is_symbol_declared(bdd_enc_table_of(self), bit)) {
      SymbLayer_declare_state_var(
          job->layer, bit, SymbType_create(bdd_enc_env_of(self), SYMB_TYPE_BOOLEAN, nullptr));
    }
  }
  Set_ReleaseSet(bits);
  if (!job->simplify) return tree;
  ExprMgr_ptr exprs = wff_env_expr_mgr(bdd_enc_env_of(self));
  return ExprMgr_simplify(exprs, bdd_enc_table_of(self), tree);
}

// Turns each inner node into a conditional on its variable, with the then and else branches
// converted first. The memo lets a shared subgraph be converted once, where a plain walk could
// grow exponentially. Null means failure: it passes up through the callers and is not stored.
node_ptr add_to_expr_recur(Add2Expr* job, add_ptr a) {
  auto found = job->memo.find(a);
  if (found != job->memo.end()) return found->second;
  BddEnc_ptr self = job->self;
  node_ptr result = nullptr;
  if (add_isleaf(a)) {
    result = leaf_to_expr(job, add_get_leaf(self->dd, a));
  } else {
    node_ptr t = add_to_expr_recur(job, add_then(self->dd, a));
    node_ptr e = t == nullptr ? nullptr : add_to_expr_recur(job, add_else(self->dd, a));
    if (t == nullptr || e == nullptr) return nullptr;
    const int index = add_index(self->dd, a);
    node_ptr name = BddEnc_has_var_at_index(self, index)
                        ? BddEnc_get_var_name_from_index(self, index)
                        : nullptr;
    // An index without a variable cannot be written as an expression, so the conversion ends with
    // a message and null.
    if (name == nullptr) {
      StreamMgr_print_error(node_env_streams(bdd_enc_env_of(self)),
                            "bdd_enc_add2expr_recur: No variable associated to BDD variable %d\n",
                            index);
      return nullptr;
    }
    ExprMgr_ptr exprs = wff_env_expr_mgr(bdd_enc_env_of(self));
    result = ExprMgr_simplify(exprs, bdd_enc_table_of(self),
                              ExprMgr_ite(exprs, name, t, e, bdd_enc_table_of(self)));
  }
  job->memo[a] = result;
  return result;
}

node_ptr add_to_expr(BddEnc_ptr self, add_ptr a, SymbLayer_ptr layer, bool simplify) {
  // The walk holds plain node pointers and reads variable indices, which a reordering could change
  // under it. The lock is released on the exception route too, or reordering would stay blocked
  // afterwards.
  bdd_enc_lock_reordering(self);
  Add2Expr job{self, layer, simplify, {}};
  node_ptr r = nullptr;
  try {
    r = add_to_expr_recur(&job, a);
  } catch (...) {
    bdd_enc_unlock_reordering(self);
    throw;
  }
  bdd_enc_unlock_reordering(self);
  return r;
}

}  // namespace

// Converts with the encoded choices simplified. With a null det_layer, several values in one leaf
// become a union. Returns null if an index has no variable.
node_ptr BddEnc_add_to_expr(BddEnc_ptr self, add_ptr add, SymbLayer_ptr det_layer) {
  return add_to_expr(self, add, det_layer, true);
}

// Like BddEnc_add_to_expr, but the encoding tree of a leaf with several values is kept as it was
// built.
node_ptr BddEnc_add_to_scalar_expr(BddEnc_ptr self, add_ptr add, SymbLayer_ptr det_layer) {
  return add_to_expr(self, add, det_layer, false);
}

// Goes through an ADD of its own, freed after the conversion. The leaves of a BDD are truth
// values, so there are no sets to encode and no layer is passed.
node_ptr BddEnc_bdd_to_expr(BddEnc_ptr self, bdd_ptr bdd) {
  add_ptr a = bdd_to_add(self->dd, bdd);
  node_ptr r = BddEnc_add_to_expr(self, a, nullptr);
  add_free(self->dd, a);
  return r;
}

// The caller owns the array and must be ready for null, which a variable of array type gives.
AddArray_ptr BddEnc_get_symbol_add(BddEnc_ptr self, node_ptr name) {
  return symbol_add(self, name);
}

// Evaluates with the constant requirement on and returns the single leaf as an ADD for the caller
// to free. It keeps leaves of any kind, where BddEnc_eval_num insists on a number, and it lets an
// evaluation error through unchanged instead of raising its own.
add_ptr BddEnc_eval_constant(BddEnc_ptr self, node_ptr expr, node_ptr context) {
  const bool saved = self->enforce_constant;
  self->enforce_constant = true;
  AddArray_ptr a = nullptr;
  try {
    a = eval(self, expr, context);
  } catch (...) {
    self->enforce_constant = saved;
    throw;
  }
  self->enforce_constant = saved;
  // A word of several bits is refused even when each bit is constant. The array is destroyed
  // before the error, which does not return here.
  if (AddArray_get_size(a) != 1 || !add_isleaf(AddArray_get_add(a))) {
    AddArray_destroy(self->dd, a);
    ErrorMgr_internal_error(errors_of(self),
                            "BddEnc_eval_constant: Evaluating a non constant expression");
  }
  add_ptr r = add_dup(AddArray_get_add(a));
  AddArray_destroy(self->dd, a);
  return r;
}

// A sign of -1 negates, and any other value keeps the operand. The result is a new reference in
// both cases, so the caller frees it the same way, and a still belongs to its owner.
add_ptr BddEnc_eval_sign_add(BddEnc_ptr self, add_ptr a, int sign) {
  return sign == -1 ? add_not(self->dd, a) : add_dup(a);
}

// The BDD counterpart of BddEnc_eval_sign_add, with the same rules for the sign and for ownership.
bdd_ptr BddEnc_eval_sign_bdd(BddEnc_ptr self, bdd_ptr b, int sign) {
  return sign == -1 ? bdd_not(self->dd, b) : bdd_dup(b);
}
