// Word arithmetic checked against integer arithmetic: each operation is
// built once over symbolic operands (one ADD variable per bit) and its
// result evaluated under every assignment of the operands.
#include "korvu/core/enc/utils/AddArray.h"

#include <functional>
#include <string>

#include "unit/korvu/core/dd/dd_test_env.h"

namespace {

// Expected value of an operation, or nullopt-like: fails = true.
struct Expected {
  // When set, each entry of the result must be a FAILURE leaf carrying message, and value is not
  // looked at.
  bool fails;
  int64_t value;  // bits of the result, or 0/1 for a predicate
  const char* message;
};

typedef std::function<AddArray_ptr(DDMgr_ptr, AddArray_ptr, AddArray_ptr)> WordOp;
// Operands arrive as bit patterns in 0 .. 2^w - 1; an oracle for a signed operation converts them
// with as_signed first.
typedef std::function<Expected(int64_t a, int64_t b, int w)> Oracle;

int64_t as_signed(int64_t v, int w) {
  // Two's complement reading of a pattern that must already fit in w bits: for w = 4, 1011 is 11,
  // bit 3 is set, and 11 - 16 = -5.
  return (v & (int64_t{1} << (w - 1))) != 0 ? v - (int64_t{1} << w) : v;
}
int64_t mask(int64_t v, int w) {
  // Brings negative and oversized results back to a w-bit pattern: for w = 4, -3 becomes 13 and 18
  // becomes 2.
  return v & ((int64_t{1} << w) - 1);
}
Expected value(int64_t v, int w) {
  return {false, mask(v, w), nullptr};
}
Expected predicate(bool b) {
  return {false, b ? 1 : 0, nullptr};
}
Expected failure(const char* message) {
  return {true, 0, message};
}

class AddArrayTest : public DdTestEnv {
 protected:
  // A symbolic word over the ADD variables first .. first + w - 1.
  AddArray_ptr symbolic(int first, int w) {
    AddArray_ptr r = AddArray_create(w);
    for (int i = 0; i < w; ++i) AddArray_set_n(r, i, add_new_var_with_index(dd, first + i));
    return r;
  }
  AddArray_ptr constant(int64_t v, int w) {
    AddArray_ptr r = AddArray_create(w);
    // Entry i holds bit i, so entry 0 is the least significant bit; symbolic words and check use
    // the same order.
    for (int i = 0; i < w; ++i) AddArray_set_n(r, i, ((v >> i) & 1) ? add_true(dd) : add_false(dd));
    return r;
  }
  // A plain number is a single entry with a numeric leaf, unlike a word with one entry per bit.
  // Integer shift amounts, widths and extension counts are passed this way.
  AddArray_ptr number(int v) { return AddArray_from_add(add_leaf(dd, num(v))); }

  // Follows one path from the root to a leaf. The assignment is indexed by variable index, so it
  // must reach the highest index in the diagram; a constant diagram never reads it.
  node_ptr eval(add_ptr a, const std::vector<int>& values) {
    while (!add_isleaf(a)) a = values[add_index(dd, a)] ? add_then(dd, a) : add_else(dd, a);
    return add_get_leaf(dd, a);
  }

  // Checks every entry of r under the assignment against the expectation.
  void check(AddArray_ptr r, const std::vector<int>& values, const Expected& e,
             const std::string& what) {
    // The loop runs over the entries r has, so a one-entry predicate is compared with bit 0 alone.
    // A wrong size goes unnoticed here; tests that care about the size compare it separately.
    for (int i = 0; i < AddArray_get_size(r); ++i) {
      node_ptr leaf = eval(AddArray_get_n(r, i), values);
      if (e.fails) {
        ASSERT_EQ(node_get_type(leaf), FAILURE) << what << " bit " << i;
        EXPECT_STREQ(ErrorMgr_failure_get_msg(errmgr, leaf), e.message) << what;
      } else {
        ASSERT_NE(node_get_type(leaf), FAILURE) << what << " bit " << i;
        const bool bit = ((e.value >> i) & 1) != 0;
        ASSERT_EQ(leaf, bit ? ExprMgr_true(em) : ExprMgr_false(em)) << what << " bit " << i;
      }
    }
  }

  // All pairs of w-bit operands; a on variables 1..w, b on w+1..2w.
  void exhaustive(const char* name, int w, const WordOp& op, const Oracle& oracle) {
    AddArray_ptr a = symbolic(1, w);
    AddArray_ptr b = symbolic(1 + w, w);
    // The operation runs once on symbolic operands, and its result is then evaluated for 2^(2w)
    // assignments: 256 for four bits, 1024 for five.
    AddArray_ptr r = op(dd, a, b);
    // One slot more than the 2w variables, because their indices start at 1 and slot 0 stays
    // unused.
    std::vector<int> values(2 * w + 1, 0);
    for (int64_t x = 0; x < (1 << w); ++x) {
      for (int64_t y = 0; y < (1 << w); ++y) {
        for (int i = 0; i < w; ++i) {
          values[1 + i] = static_cast<int>((x >> i) & 1);
          values[1 + w + i] = static_cast<int>((y >> i) & 1);
        }
        check(r, values, oracle(x, y, w),
              std::string(name) + " " + std::to_string(x) + "," + std::to_string(y) + " w" +
                  std::to_string(w));
        // A failed assertion inside check returns from check alone, so the loop has to ask for it.
        // Breaking instead of returning lets the arrays below be destroyed.
        if (HasFatalFailure()) break;
      }
    }
    AddArray_destroy(dd, r);
    AddArray_destroy(dd, a);
    AddArray_destroy(dd, b);
  }
};

struct Case {
  const char* name;
  WordOp op;
  Oracle oracle;
};

int64_t sdiv(int64_t a, int64_t b) {
  return a / b;
}

const Case kBinaryCases[] = {
    {"plus", AddArray_word_plus, [](int64_t a, int64_t b, int w) { return value(a + b, w); }},
    {"minus", AddArray_word_minus, [](int64_t a, int64_t b, int w) { return value(a - b, w); }},
    {"times", AddArray_word_times, [](int64_t a, int64_t b, int w) { return value(a * b, w); }},
    {"unsigned /", AddArray_word_unsigned_divide,
     [](int64_t a, int64_t b, int w) {
       // Testing b first also keeps the oracle itself from dividing by zero; the other three
       // division oracles do the same.
       return b == 0 ? failure("Division by zero") : value(a / b, w);
     }},
    {"unsigned mod", AddArray_word_unsigned_mod,
     [](int64_t a, int64_t b, int w) {
       return b == 0 ? failure("Division by zero") : value(a % b, w);
     }},
    {"signed /", AddArray_word_signed_divide,
     [](int64_t a, int64_t b, int w) {
       if (b == 0) return failure("Division by zero");
       // The one overflowing quotient wraps: for w = 4, -8 / -1 = 8 is the pattern 1000, which
       // reads as -8 again.
       return value(sdiv(as_signed(a, w), as_signed(b, w)), w);
     }},
    {"signed mod", AddArray_word_signed_mod,
     [](int64_t a, int64_t b, int w) {
       if (b == 0) return failure("Division by zero");
       // The remainder takes the dividend's sign: -7 % 2 = -1, masked to 1111 for w = 4.
       return value(as_signed(a, w) % as_signed(b, w), w);
     }},
    {"==", AddArray_word_equal, [](int64_t a, int64_t b, int) { return predicate(a == b); }},
    {"!=", AddArray_word_not_equal, [](int64_t a, int64_t b, int) { return predicate(a != b); }},
    {"u<", AddArray_word_unsigned_less, [](int64_t a, int64_t b, int) { return predicate(a < b); }},
    {"u<=", AddArray_word_unsigned_less_equal,
     [](int64_t a, int64_t b, int) { return predicate(a <= b); }},
    {"u>", AddArray_word_unsigned_greater,
     [](int64_t a, int64_t b, int) { return predicate(a > b); }},
    {"u>=", AddArray_word_unsigned_greater_equal,
     [](int64_t a, int64_t b, int) { return predicate(a >= b); }},
    {"s<", AddArray_word_signed_less,
     [](int64_t a, int64_t b, int w) { return predicate(as_signed(a, w) < as_signed(b, w)); }},
    {"s<=", AddArray_word_signed_less_equal,
     [](int64_t a, int64_t b, int w) { return predicate(as_signed(a, w) <= as_signed(b, w)); }},
    {"s>", AddArray_word_signed_greater,
     [](int64_t a, int64_t b, int w) { return predicate(as_signed(a, w) > as_signed(b, w)); }},
    {"s>=", AddArray_word_signed_greater_equal,
     [](int64_t a, int64_t b, int w) { return predicate(as_signed(a, w) >= as_signed(b, w)); }},
    // Word amounts of the operand's own width: 0..w in range, above fails.
    {"<<", AddArray_word_left_shift,
     [](int64_t a, int64_t k, int w) {
       // A shift by exactly w is legal and pushes out all bits: the mask leaves 0.
       return k > w ? failure("Right operand of left-shift is out of range") : value(a << k, w);
     }},
    {"u>>", AddArray_word_unsigned_right_shift,
     [](int64_t a, int64_t k, int w) {
       return k > w ? failure("Right operand of right-shift is out of range") : value(a >> k, w);
     }},
    {"s>>", AddArray_word_signed_right_shift,
     [](int64_t a, int64_t k, int w) {
       if (k > w) return failure("Right operand of right-shift is out of range");
       // A shift by w fills the word with the sign bit, just as a shift by w - 1 does: for 1000
       // and w = 4, -8 >> 3 = -1, masked to 1111.
       return value(as_signed(a, w) >> (k == w ? w - 1 : k), w);
     }},
    {"<<<", AddArray_word_left_rotate,
     [](int64_t a, int64_t k, int w) {
       if (k > w) return failure("Right operand of rotate operation is out of range");
       // For 1001, w = 4 and k = 1 this is 10010 | 0001 = 10011, masked to 0011. The % w turns the
       // right shift for k = 0 into a shift by 0, giving a | a = a; for k = w the left part is
       // masked away and a remains.
       return value((a << k) | (a >> ((w - k) % w)), w);
     }},
    {">>>", AddArray_word_right_rotate,
     [](int64_t a, int64_t k, int w) {
       if (k > w) return failure("Right operand of rotate operation is out of range");
       // For 1001, w = 4 and k = 1 this is 0100 | 1001000, masked to 1100. Both k = 0 and k = w
       // reduce to shifts by 0 and return a.
       return value((a >> (k % w)) | (a << ((w - k) % w)), w);
     }},
};

TEST_F(AddArrayTest, BinaryOperationsOverAllFourBitOperands) {
  for (const Case& c : kBinaryCases) exhaustive(c.name, 4, c.op, c.oracle);
}

TEST_F(AddArrayTest, BinaryOperationsOverAllFiveBitOperands) {
  for (const Case& c : kBinaryCases) exhaustive(c.name, 5, c.op, c.oracle);
}

TEST_F(AddArrayTest, UnaryMinus) {
  for (int w : {4, 5}) {
    // The helper always supplies two operands; the wrappers ignore the second, so each value of a
    // is simply checked 2^w times.
    exhaustive(
        "unary -", w,
        [](DDMgr_ptr d, AddArray_ptr a, AddArray_ptr) { return AddArray_word_unary_minus(d, a); },
        [](int64_t a, int64_t, int w) { return value(-a, w); });
  }
}

TEST_F(AddArrayTest, ShiftsAndRotationsByIntegerAmounts) {
  const int w = 4;
  // Covers both ends of the legal range 0..4 and two amounts beyond each. Negative amounts can
  // occur only here, since word amounts are read as unsigned.
  for (int k = -2; k <= w + 2; ++k) {
    AddArray_ptr amount = number(k);
    struct {
      const char* name;
      AddArray_ptr (*op)(DDMgr_ptr, AddArray_ptr, AddArray_ptr);
      const char* message;
      // Called for amounts in 0..w only, because the oracle below picks the failure first; the
      // lambdas therefore never shift by a negative count.
      std::function<int64_t(int64_t)> expected;
    } ops[] = {
        {"<<", AddArray_word_left_shift, "Right operand of left-shift is out of range",
         [&](int64_t a) { return a << k; }},
        {"u>>", AddArray_word_unsigned_right_shift, "Right operand of right-shift is out of range",
         [&](int64_t a) { return a >> k; }},
        {"s>>", AddArray_word_signed_right_shift, "Right operand of right-shift is out of range",
         [&](int64_t a) { return as_signed(a, w) >> (k == w ? w - 1 : k); }},
        {"<<<", AddArray_word_left_rotate, "Right operand of rotate operation is out of range",
         [&](int64_t a) { return (a << k) | (a >> ((w - k) % w)); }},
        {">>>", AddArray_word_right_rotate, "Right operand of rotate operation is out of range",
         [&](int64_t a) { return (a >> (k % w)) | (a << ((w - k) % w)); }},
    };
    for (const auto& o : ops) {
      // The integer amount takes the place of the second symbolic operand, which is ignored. It is
      // captured by reference and shared by all five operations, so it is destroyed only after the
      // loop.
      exhaustive(
          o.name, w, [&](DDMgr_ptr d, AddArray_ptr a, AddArray_ptr) { return o.op(d, a, amount); },
          [&](int64_t a, int64_t, int) {
            return k < 0 || k > w ? failure(o.message) : value(o.expected(a), w);
          });
    }
    AddArray_destroy(dd, amount);
  }
}

TEST_F(AddArrayTest, NarrowWordAmountsNeverFail) {
  // A 2-bit amount reaches at most 3, in range for an 8-bit word.
  AddArray_ptr a = symbolic(1, 8);
  // The amount's variables 9 and 10 follow the word's 1..8, hence the 11 slots in values.
  AddArray_ptr k = symbolic(9, 2);
  AddArray_ptr r = AddArray_word_left_shift(dd, a, k);
  std::vector<int> values(11, 0);
  // Seven sample words, 0, 37, .. 222, are enough to vary the bits. Lost high bits are masked: 222
  // << 3 = 1776 becomes 240.
  for (int x = 0; x < 256; x += 37) {
    for (int s = 0; s < 4; ++s) {
      for (int i = 0; i < 8; ++i) values[1 + i] = (x >> i) & 1;
      for (int i = 0; i < 2; ++i) values[9 + i] = (s >> i) & 1;
      check(r, values, value(x << s, 8), "<< by 2-bit amount");
    }
  }
  for (AddArray_ptr p : {a, k, r}) AddArray_destroy(dd, p);
}

TEST_F(AddArrayTest, ResizeExtendConcatenateSelect) {
  typedef AddArray_ptr (*Op)(DDMgr_ptr, AddArray_ptr, AddArray_ptr);
  struct {
    const char* name;
    Op op;
    int param;  // the width or the number of added bits
    int64_t input;
    int in_width;
    // Narrowing a signed word keeps its sign bit above the remaining low bits, so 1011 becomes
    // 111, while the unsigned resize drops the top bit and gives 011.
    int64_t expected;
    int out_width;
  } cases[] = {
      {"signed resize 1011 to 3", AddArray_word_signed_resize, 3, 0b1011, 4, 0b111, 3},
      {"unsigned resize 1011 to 3", AddArray_word_unsigned_resize, 3, 0b1011, 4, 0b011, 3},
      {"signed resize 1011 to 6", AddArray_word_signed_resize, 6, 0b1011, 4, 0b111011, 6},
      {"unsigned resize 1011 to 6", AddArray_word_unsigned_resize, 6, 0b1011, 4, 0b001011, 6},
      {"signed resize 1011 to 4", AddArray_word_signed_resize, 4, 0b1011, 4, 0b1011, 4},
      {"signed extend 1011 by 2", AddArray_word_signed_extend, 2, 0b1011, 4, 0b111011, 6},
      {"unsigned extend 1011 by 2", AddArray_word_unsigned_extend, 2, 0b1011, 4, 0b001011, 6},
  };
  for (const auto& c : cases) {
    AddArray_ptr a = constant(c.input, c.in_width);
    AddArray_ptr param = number(c.param);
    AddArray_ptr r = c.op(dd, a, param);
    EXPECT_EQ(AddArray_get_size(r), c.out_width) << c.name;
    // The operands are constants, so no variable is ever looked up and a dummy assignment will do.
    check(r, {0}, value(c.expected, c.out_width), c.name);
    for (AddArray_ptr x : {a, param, r}) AddArray_destroy(dd, x);
  }
  // hi = 10, lo = 01 give 1001; bits 2..1 of 1011 are 01.
  AddArray_ptr hi = constant(0b10, 2), lo = constant(0b01, 2);
  AddArray_ptr cat = AddArray_word_concatenation(dd, hi, lo);
  check(cat, {0}, value(0b1001, 4), "concatenation");
  AddArray_ptr word = constant(0b1011, 4);
  // The bounds travel as one leaf holding a RANGE node, high bit first.
  AddArray_ptr range = AddArray_from_add(add_leaf(dd, find(RANGE, num(2), num(1))));
  AddArray_ptr sel = AddArray_word_bit_selection(dd, word, range);
  EXPECT_EQ(AddArray_get_size(sel), 2);
  check(sel, {0}, value(0b01, 2), "selection");
  for (AddArray_ptr x : {hi, lo, cat, word, range, sel}) AddArray_destroy(dd, x);
}

TEST_F(AddArrayTest, IteWithOneElseEntryAndConjunctions) {
  AddArray_ptr c = AddArray_from_add(add_new_var_with_index(dd, 1));
  AddArray_ptr t = constant(0b1010, 4);
  // A single entry for the else branch is spread over all four bits of the result, giving 1111
  // when variable 1 is false.
  AddArray_ptr e = AddArray_from_add(add_true(dd));
  AddArray_ptr r = AddArray_word_ite(dd, c, t, e);
  check(r, {0, 1}, value(0b1010, 4), "then");
  check(r, {0, 0}, value(0b1111, 4), "else");
  add_ptr all = AddArray_make_conjunction(dd, r);
  // This disjunction is over a constant word, so it can be tested directly; the conjunction over r
  // still depends on variable 1 and needs eval.
  add_ptr any = AddArray_make_disjunction(dd, t);
  EXPECT_TRUE(add_is_true(dd, any));
  EXPECT_EQ(eval(all, {0, 0}), ExprMgr_true(em));
  EXPECT_EQ(eval(all, {0, 1}), ExprMgr_false(em));
  add_free(dd, all);
  add_free(dd, any);
  for (AddArray_ptr p : {c, t, e, r}) AddArray_destroy(dd, p);
}

TEST_F(AddArrayTest, FailuresCarryTheLineOfTheCurrentNode) {
  // The division gets no node argument, so the line in its failure can only come from the node
  // registered with the error manager.
  node_ptr subject = NodeMgr_new_lined_node(mgr, DIVIDE, num(1), num(0), 42);
  ErrorMgr_set_the_node(errmgr, subject);
  AddArray_ptr a = constant(5, 4);
  AddArray_ptr zero = constant(0, 4);
  AddArray_ptr q = AddArray_word_unsigned_divide(dd, a, zero);
  node_ptr leaf = add_get_leaf(dd, AddArray_get_n(q, 0));
  EXPECT_EQ(ErrorMgr_failure_get_lineno(errmgr, leaf), 42);
  EXPECT_EQ(ErrorMgr_failure_get_kind(errmgr, leaf), FAILURE_DIV_BY_ZERO);
  ErrorMgr_set_the_node(errmgr, nullptr);
  for (AddArray_ptr p : {a, zero, q}) AddArray_destroy(dd, p);
}

}  // namespace
