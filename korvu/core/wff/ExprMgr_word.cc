// The expression manager's word constructors.

#include <climits>
#include <cstdint>

#include "korvu/core/enc/utils/word_utils.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr_private.h"

// Builds word expressions, folding them to constants when the operands are constants and otherwise
// returning a node that keeps the operation. Word constants are tagged signed or unsigned by
// expr_word_node, so a cast between the two keeps the bits and changes the tag. A symbol table,
// where given, serves to resolve bounds, widths and values to numbers, and its hooks report the
// width or type of expressions that are not constant. Resizing is put together from selection,
// concatenation and extension, and a selection that reaches into an extension is rebuilt with a
// shorter one.
static KorvuEnv_ptr expr_env(const ExprMgr_TAG* self) {
  return EnvObject_get_environment(ENV_OBJECT(const_cast<ExprMgr_TAG*>(self)));
}

static Expr_ptr expr_uword(const ExprMgr_TAG* self, WordNumber_ptr w) {
  return expr_word_node(self, NUMBER_UNSIGNED_WORD, w);
}

// ---------------------------------------------------------------------------
// Shifts and rotations

namespace {

// The values index kinds[] in expr_shift, so both lists must keep the same order.
enum ShiftOp { SHIFT_LEFT, SHIFT_RIGHT, ROTATE_LEFT, ROTATE_RIGHT };

Expr_ptr expr_shift(const ExprMgr_ptr self, ShiftOp op, Expr_ptr w, Expr_ptr k) {
  static const int kinds[] = {LSHIFT, RSHIFT, LROTATE, RROTATE};
  if (!expr_is_word(w)) return expr_node(self, kinds[op], w, k);
  // Amounts are kept in 64 bits: an unsigned word amount of 2^31 or more is
  // then simply larger than any width, rather than read as negative.
  int64_t amount;
  if (expr_is_sword(k)) {
    amount = WordNumber_get_signed_value(expr_word(k));
  } else if (expr_is_uword(k)) {
    const uint64_t u = WordNumber_get_unsigned_value(expr_word(k));
    // Capped because a value above INT64_MAX would turn negative in the cast and take the branch
    // for negative amounts instead of failing the width test.
    amount = u > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(u);
  } else if (expr_is_int(k)) {
    amount = node_get_int(k);
  } else {
    return expr_node(self, kinds[op], w, k);
  }
  if (amount == 0) return w;
  if (amount < 0) return expr_node(self, kinds[op], w, k);
  WordNumber_ptr value = expr_word(w);
  // An amount equal to the width is accepted: an 8-bit word may be shifted by 8 but not by 9. The
  // test is made in 64 bits, before the narrowing to int below, where 2^32 would become 0.
  if (amount > WordNumber_get_width(value)) {
    ErrorMgr_error_wrong_word_operand(self->errors,
                                      op == SHIFT_LEFT || op == SHIFT_RIGHT
                                          ? "Right operand of shift is out of range"
                                          : "Right operand of rotate is out of range",
                                      k);
  }
  const int n = static_cast<int>(amount);
  WordNumber_ptr r = nullptr;
  switch (op) {
    case SHIFT_LEFT:
      r = WordNumberMgr_left_shift(self->words, value, n);
      break;
    case SHIFT_RIGHT:
      // The kind of w picks the fill: zeros for an unsigned word, copies of the sign bit for a
      // signed one. 1000 shifted right by 1 gives 0100 or 1100.
      r = expr_is_uword(w) ? WordNumberMgr_unsigned_right_shift(self->words, value, n)
                           : WordNumberMgr_signed_right_shift(self->words, value, n);
      break;
    case ROTATE_LEFT:
      r = WordNumberMgr_left_rotate(self->words, value, n);
      break;
    case ROTATE_RIGHT:
      r = WordNumberMgr_right_rotate(self->words, value, n);
      break;
  }
  return expr_word_node(self, node_get_type(w), r);
}

}  // namespace

Expr_ptr ExprMgr_word_left_shift(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  return expr_shift(self, SHIFT_LEFT, a, b);
}
Expr_ptr ExprMgr_word_right_shift(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  return expr_shift(self, SHIFT_RIGHT, a, b);
}
Expr_ptr ExprMgr_word_left_rotate(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  return expr_shift(self, ROTATE_LEFT, a, b);
}
Expr_ptr ExprMgr_word_right_rotate(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  return expr_shift(self, ROTATE_RIGHT, a, b);
}

// ---------------------------------------------------------------------------
// Bit selection, concatenation, extension and resizing

static bool expr_is_bit_list_word(node_ptr w) {
  return w != nullptr && (node_get_type(w) == UNSIGNED_WORD || node_get_type(w) == SIGNED_WORD) &&
         expr_is_int(cdr(w)) && node_word_get_width(w) != 0;
}

// Both bounds are inclusive, so the result has high - low + 1 bits.
static Expr_ptr expr_select(const ExprMgr_ptr self, Expr_ptr w, int high, int low) {
  return ExprMgr_word_bit_select(
      self, w, expr_node(self, COLON, ExprMgr_number(self, high), ExprMgr_number(self, low)));
}

// r holds the high bit in its car and the low bit in its cdr. Both must already be integer
// literals to fold, as nothing is resolved here.
Expr_ptr ExprMgr_word_bit_select(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr r) {
  if (expr_is_int(car(r)) && expr_is_int(cdr(r)) && (expr_is_word(w) || expr_is_bit_list_word(w))) {
    return node_word_selection(w, r, expr_env(self));
  }
  return expr_node(self, BIT_SELECTION, w, r);
}

// Moves a selection down through unsigned extensions, one per turn of the loop. Take an 8-bit
// unsigned x extended by 4 to 12 bits: 11:0 is the whole word, 9:8 is a 2-bit zero, 5:2 is the
// same range of x, and 9:4 is x's 7:4 extended by 2.
Expr_ptr ExprMgr_simplify_word_bit_select(const ExprMgr_ptr self, const SymbTable_ptr st,
                                          const Expr_ptr w, const Expr_ptr r) {
  ExprMgrSymbTableHooks* hooks = ExprMgr_symb_table_hooks();
  if (st == nullptr || hooks->word_width == nullptr) return ExprMgr_word_bit_select(self, w, r);
  Expr_ptr word = w;
  Expr_ptr range = r;
  while (true) {
    node_ptr hi = expr_resolve_number(self, st, car(range));
    node_ptr lo = expr_resolve_number(self, st, cdr(range));
    if (!expr_is_int(hi) || !expr_is_int(lo)) break;
    const int high = node_get_int(hi), low = node_get_int(lo);
    range = expr_node(self, COLON, hi, lo);
    bool is_unsigned = false;
    const int width = hooks->word_width(st, word, nullptr, &is_unsigned);
    // Only unsigned words go further, since the steps below take the added bits to be zeros, while
    // extending a signed word copies its sign bit.
    if (width < 0 || !is_unsigned) break;
    // This can also end a descent: 7:0 of the 12-bit example first moves to x, and the next turn
    // finds that it covers all of x.
    if (low == 0 && high + 1 == width) return word;
    if (node_get_type(word) != EXTEND) break;
    Expr_ptr inner = car(word);
    bool inner_unsigned = false;
    const int m = hooks->word_width(st, inner, nullptr, &inner_unsigned);
    if (m < 0) break;
    if (low >= m) {
      return expr_uword(self, WordNumberMgr_integer_to_word_number(self->words, 0, high - low + 1));
    }
    // The range straddles the top of inner. The part inside has m - low bits and the extension
    // adds high - m + 1, together high - low + 1. For 9:4 with m = 8 that is 4 + 2 = 6.
    if (high >= m) {
      Expr_ptr part = ExprMgr_simplify_word_bit_select(
          self, st, inner,
          expr_node(self, COLON, ExprMgr_number(self, m - 1), ExprMgr_number(self, low)));
      return ExprMgr_simplify_word_extend(self, st, part, ExprMgr_number(self, high - m + 1));
    }
    word = inner;
  }
  return ExprMgr_word_bit_select(self, word, range);
}

// a supplies the high bits. The result is unsigned even for two signed operands.
Expr_ptr ExprMgr_word_concatenate(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
  if (expr_is_word(a) && expr_is_word(b)) {
    return expr_uword(self, WordNumberMgr_concatenate(self->words, expr_word(a), expr_word(b)));
  }
  return expr_node(self, CONCATENATION, a, b);
}

// i counts the bits to add, not the final width as in ExprMgr_simplify_word_resize. If w is not
// constant, the node still holds the resolved form of i.
Expr_ptr ExprMgr_simplify_word_extend(const ExprMgr_ptr self, const SymbTable_ptr st, Expr_ptr w,
                                      Expr_ptr i) {
  node_ptr k = expr_resolve_number(self, st, i);
  if (expr_is_word(w) && expr_is_int(k)) {
    WordNumber_ptr r =
        expr_is_uword(w) ? WordNumberMgr_unsigned_extend(self->words, expr_word(w), node_get_int(k))
                         : WordNumberMgr_signed_extend(self->words, expr_word(w), node_get_int(k));
    return expr_word_node(self, node_get_type(w), r);
  }
  return expr_node(self, EXTEND, w, k);
}

Expr_ptr ExprMgr_word_extend(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr i,
                             const SymbTable_ptr st) {
  return ExprMgr_simplify_word_extend(self, st, w, i);
}

Expr_ptr ExprMgr_simplify_word_resize(const ExprMgr_ptr self, const SymbTable_ptr st, Expr_ptr w,
                                      Expr_ptr i) {
  node_ptr size = expr_resolve_number(self, st, i);
  if (!expr_is_word(w) || !expr_is_int(size)) return expr_node(self, WRESIZE, w, size);
  const int n = WordNumber_get_width(expr_word(w));
  const int m = node_get_int(size);
  if (m == n) return w;
  if (m > n) return ExprMgr_simplify_word_extend(self, st, w, ExprMgr_number(self, m - n));
  if (expr_is_uword(w)) return expr_select(self, w, m - 1, 0);
  // Signed: the sign bit followed by the low m - 1 bits.
  Expr_ptr result = expr_select(self, w, n - 1, n - 1);
  // For m = 1 the sign bit is the whole result, and the low range would start at bit -1.
  if (m > 1) result = ExprMgr_word_concatenate(self, result, expr_select(self, w, m - 2, 0));
  // The pieces form an unsigned word, so a constant gets the signed tag back on the same bits, and
  // anything else gets an explicit cast.
  if (expr_is_uword(result)) return expr_word_node(self, NUMBER_SIGNED_WORD, expr_word(result));
  return expr_node(self, CAST_SIGNED, result, nullptr);
}

// ---------------------------------------------------------------------------
// Casts

Expr_ptr ExprMgr_word1_to_bool(ExprMgr_ptr self, Expr_ptr w) {
  if (expr_is_word(w)) {
    return WordNumber_is_zero(expr_word(w)) ? self->expr_false : self->expr_true;
  }
  return expr_node(self, CAST_BOOL, w, nullptr);
}

Expr_ptr ExprMgr_bool_to_word1(const ExprMgr_ptr self, const Expr_ptr a) {
  if (ExprMgr_is_true(self, a)) {
    return expr_uword(self, WordNumberMgr_integer_to_word_number(self->words, 1, 1));
  }
  if (ExprMgr_is_false(self, a)) {
    return expr_uword(self, WordNumberMgr_integer_to_word_number(self->words, 0, 1));
  }
  return expr_node(self, CAST_WORD1, a, nullptr);
}

Expr_ptr ExprMgr_signed_word_to_unsigned(ExprMgr_ptr self, Expr_ptr w) {
  if (expr_is_sword(w)) return expr_word_node(self, NUMBER_UNSIGNED_WORD, expr_word(w));
  return expr_node(self, CAST_UNSIGNED, w, nullptr);
}

Expr_ptr ExprMgr_unsigned_word_to_signed(ExprMgr_ptr self, Expr_ptr w) {
  if (expr_is_uword(w)) return expr_word_node(self, NUMBER_SIGNED_WORD, expr_word(w));
  return expr_node(self, CAST_SIGNED, w, nullptr);
}

// The operands are stored in reverse of the parameter order: e in the car, width in the cdr.
Expr_ptr ExprMgr_cast_to_unsigned_word(ExprMgr_ptr self, Expr_ptr width, Expr_ptr e) {
  return expr_node(self, CAST_TO_UNSIGNED_WORD, e, width);
}

Expr_ptr ExprMgr_wsizeof(ExprMgr_ptr self, Expr_ptr l) {
  if (expr_is_word(l)) return ExprMgr_number(self, WordNumber_get_width(expr_word(l)));
  return expr_node(self, WSIZEOF, l, nullptr);
}

Expr_ptr ExprMgr_cast_toint(ExprMgr_ptr self, Expr_ptr l) {
  if (expr_is_int(l) || node_get_type(l) == INT) return l;
  return expr_node(self, CAST_TOINT, l, nullptr);
}

Expr_ptr ExprMgr_floor(ExprMgr_ptr self, Expr_ptr body) {
  if (expr_is_int(body) || node_get_type(body) == INT) return body;
  return expr_node(self, FLOOR, body, nullptr);
}

// Asks the hook whether body is an integer, so it can also drop the floor of a non-constant
// expression, which ExprMgr_floor keeps.
Expr_ptr ExprMgr_simplify_floor(const ExprMgr_ptr self, const SymbTable_ptr st, Expr_ptr body) {
  ExprMgrSymbTableHooks* hooks = ExprMgr_symb_table_hooks();
  if (st != nullptr && hooks->is_integer != nullptr && hooks->is_integer(st, body, nullptr)) {
    return body;
  }
  return expr_node(self, FLOOR, body, nullptr);
}

// ---------------------------------------------------------------------------
// uwconst and swconst

Expr_ptr ExprMgr_word_constant(const ExprMgr_ptr self, SymbTable_ptr st, int type, Expr_ptr value,
                               Expr_ptr size) {
  node_ptr v = st == nullptr ? nullptr : expr_resolve_number(self, st, value);
  node_ptr w = st == nullptr ? nullptr : expr_resolve_number(self, st, size);
  const bool v_ok = expr_is_int(v) || expr_is_word(v);
  const bool w_ok = expr_is_int(w) || expr_is_word(w);
  // The node keeps the operands as given, not as resolved, and none of the errors below is raised
  // while either one is not constant.
  if (!v_ok || !w_ok) return expr_node(self, type, value, size);

  int64_t width;
  if (expr_is_int(w)) {
    width = node_get_int(w);
  } else {
    WordNumber_ptr wn = expr_word(w);
    width = expr_is_sword(w) ? WordNumber_get_signed_value(wn)
                             : static_cast<int64_t>(WordNumber_get_unsigned_value(wn));
    // The unsigned case is tested on the original value, because 2^63 or more has become negative
    // in the cast to width.
    const bool fits = expr_is_sword(w)
                          ? (width >= INT_MIN && width <= INT_MAX)
                          : WordNumber_get_unsigned_value(wn) <= static_cast<uint64_t>(INT_MAX);
    if (!fits) {
      ErrorMgr_rpterr(self->errors,
                      "size specifier of swconst/uwconst operator is not representable as int");
    }
  }
  if (width < 1 || width > INT_MAX) {
    ErrorMgr_rpterr(self->errors, "size specifier is out of range [0, %i]", INT_MAX);
  }
  // A word value passes the v_ok test above, so it is reported here instead of being left in an
  // unevaluated node.
  if (!expr_is_int(v)) {
    ErrorMgr_rpterr(self->errors,
                    "value specifier of swconst/uwconst operator is not an integer constant");
  }
  const int64_t val = node_get_int(v);
  if (width < 64) {
    const int64_t low = -(int64_t{1} << (width - 1));
    const int64_t high = type == UWCONST ? (int64_t{1} << width) : (int64_t{1} << (width - 1));
    // Width 4 gives low = -8, and high = 16 for uwconst or 8 for swconst. So uwconst takes -8 to
    // 15 and swconst -8 to 7; uwconst of -1 becomes 1111, which is 15.
    if (val < low || val >= high) {
      ErrorMgr_rpterr(self->errors,
                      "value specifier of swconst/uwconst operator is not representable with "
                      "provided width");
    }
  }
  const int n = static_cast<int>(width);
  WordNumber_ptr r =
      val >= 0 ? WordNumberMgr_integer_to_word_number(self->words, static_cast<uint64_t>(val), n)
               : WordNumberMgr_signed_integer_to_word_number(self->words, val, n);
  return expr_word_node(self, type == UWCONST ? NUMBER_UNSIGNED_WORD : NUMBER_SIGNED_WORD, r);
}

// ---------------------------------------------------------------------------
// Helpers on constants

Expr_ptr ExprMgr_word_max_value(ExprMgr_ptr self, int width, int type) {
  // Any type other than the two constant word kinds yields null, which callers have to expect.
  if (type == NUMBER_SIGNED_WORD) {
    return expr_word_node(self, type, WordNumberMgr_max_signed_value(self->words, width));
  }
  if (type == NUMBER_UNSIGNED_WORD) {
    return expr_word_node(self, type, WordNumberMgr_max_unsigned_value(self->words, width));
  }
  return nullptr;
}

// The constant n of a's kind and width, in two's complement.
static Expr_ptr expr_word_of(const ExprMgr_ptr self, Expr_ptr a, int64_t n) {
  const int width = WordNumber_get_width(expr_word(a));
  return expr_word_node(self, node_get_type(a),
                        WordNumberMgr_signed_integer_to_word_number(self->words, n, width));
}

Expr_ptr ExprMgr_plus_one(const ExprMgr_ptr self, const Expr_ptr a) {
  return ExprMgr_plus_number(self, a, 1);
}

Expr_ptr ExprMgr_minus_one(const ExprMgr_ptr self, const Expr_ptr a) {
  return ExprMgr_plus_number(self, a, -1);
}

// a must be an integer literal or a constant word: whatever is not an integer goes to
// expr_word_of, which reads its width. For an 8-bit unsigned word and n = -1 the addend is 255,
// which modulo 256 equals subtracting 1.
Expr_ptr ExprMgr_plus_number(const ExprMgr_ptr self, const Expr_ptr a, int n) {
  if (expr_is_int(a)) return ExprMgr_plus(self, a, ExprMgr_number(self, n));
  return ExprMgr_plus(self, a, expr_word_of(self, a, n));
}

// Meant for constants only; any other expression runs into UTIL_REACHED_INVALID_CODE, so callers
// must check first.
bool ExprMgr_is_equal_to_zero(const ExprMgr_ptr, const Expr_ptr a) {
  if (expr_is_int(a)) return node_get_int(a) == 0;
  if (expr_is_word(a)) return WordNumber_is_zero(expr_word(a));
  UTIL_REACHED_INVALID_CODE();
}

bool ExprMgr_is_ge_to_number(const ExprMgr_ptr self, const Expr_ptr a, int n) {
  if (expr_is_int(a)) return node_get_int(a) >= n;
  if (!expr_is_word(a)) UTIL_REACHED_INVALID_CODE();
  Expr_ptr k = expr_word_of(self, a, n);
  // The kind of a decides the order, since equal bits compare differently: 1000 is 8 unsigned but
  // -8 signed.
  return expr_is_uword(a) ? WordNumber_unsigned_greater_or_equal(expr_word(a), expr_word(k))
                          : WordNumber_signed_greater_or_equal(expr_word(a), expr_word(k));
}
