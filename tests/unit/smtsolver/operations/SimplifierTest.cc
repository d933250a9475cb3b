/*
 * Pins down what the simplifier makes of terms over arithmetic, arrays, Booleans, bit-vectors and
 * floating point. Terms are simplified while the term manager builds them: the fixture hooks the
 * simplifier into the manager, and the tests either parse SMT-LIB text or call the manager's make
 * functions. Parsed results are mostly compared as printed strings. Built terms are compared by
 * pointer, which works because the manager hash-conses, so equal terms are one node. Several tests
 * also recompute the answer with exact GMP arithmetic instead of trusting a listed result. Operand
 * order depends on the age of terms, so the order in which constants are declared or made is part
 * of what is tested.
 */
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::TermManager;

struct SimplifierTest : ::testing::Test {
  // The simplifier is attached and enabled before the first read, so the bodies of c0 and c5 are
  // already built through it. The declaration order matters too: the expected strings in
  // CanonicalForms rely on x being older than y, and p older than q.
  SimplifierTest() {
    tm.simplifier = &simpl;
    tm.simplify_enabled = true;
    read(
        "(declare-fun x () Int)(declare-fun y () Int)(declare-fun r () Real)"
        "(declare-fun p () Bool)(declare-fun q () Bool)(declare-fun f (Int) Int)"
        "(declare-fun a () (Array Int Int))(define-fun c0 () (Array Int Int) ((as const "
        "(Array Int Int)) 0))(define-fun c5 () (Array Int Int) ((as const (Array Int Int)) 5))");
  }
  // Parses a whole text and hands back its last term, so a text with several commands, like the
  // one in the constructor, is processed in full although one result is returned. An empty list
  // gives nullptr.
  const Term_* read(const std::string& text) {
    std::istringstream in(text);
    const brox::TermList& list = reader.parse_list(in);
    return list.empty() ? nullptr : list.back();
  }
  // There is no explicit simplify call: parsing builds the term through tm, which simplifies it on
  // the way, and the printer then only writes out the finished term. The wrapper command makes the
  // parser read a bare term rather than a declaration.
  std::string simplified(const std::string& term) {
    const Term_* t = read("(.internal-parse-terms (" + term + "))");
    brox::SmtLib2TermPrinter printer(&tm, nullptr, "", "", true);
    std::ostringstream out;
    printer.print_atom(out, t, false);
    return out.str();
  }
  // Looks up a symbol that the constructor has declared, so the result is the same node that
  // parsed text refers to.
  const Term_* con(const char* name) { return tm.make_constant(tm.signature->get_symbol(name)); }

  // tm has to stay the first member. The simplifier and the parser are constructed with its
  // address, and members are built in declaration order and destroyed in reverse, so tm exists
  // before both and outlives them.
  TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  brox::SmtLib2Parser reader{&tm};
};

TEST_F(SimplifierTest, CanonicalForms) {
  // x, y (Int) and r (Real) were declared in this order, so id(x) < id(y).
  struct Case {
    const char* term;
    const char* result;
  };
  // Atoms are divided by the common coefficient and then tightened over Int: 2x <= 3 gives x <=
  // 3/2 and so x <= 1, while 2x = 3 has no integer solution and becomes false. For -2x <= 3 the
  // bound is -x <= 3/2, so -x <= 1, printed as -1 <= x. Over Real the bound stays exact: r/2 <=
  // 1/3 becomes r <= 2/3. Floors round down, not toward zero, so to_int of -7/2 is -4. A select
  // skips a store only where both indices are numerals that differ, as index 3 does against 2 and
  // 1 over c0.
  const Case cases[] = {
      // Arithmetic atoms: polynomial normal form, integer tightening.
      {"(<= (* 2 x) 3)", "(<= x 1)"},
      {"(= (* 2 x) 3)", "false"},
      {"(= (* 2 x) 4)", "(= x 2)"},
      {"(<= (* (- 2) x) 3)", "(<= (- 1) x)"},
      {"(<= (* (/ 1 2) r) (/ 1 3))", "(<= r (/ 2 3))"},
      {"(<= y x)", "(<= y x)"},
      {"(= y x)", "(= x y)"},
      {"(= (+ y (* (- 1) x)) 0)", "(= x y)"},
      {"(= (+ x y) 0)", "(= (+ x y) 0)"},
      {"(<= (+ (* 2 x) (* 4 y)) 6)", "(<= (+ x (* 2 y)) 3)"},
      {"(<= (+ x y (* (- 1) x)) 1)", "(<= y 1)"},
      {"(<= (+ x (* (- 1) x)) (- 1))", "false"},
      {"(<= x x)", "true"},
      {"(< 2 3)", "true"},
      {"(= 2 3)", "false"},
      {"(= x (/ 1 2))", "false"},
      // A real monomial that cancels still prevents tightening.
      {"(<= (+ x r (* (- 1) r)) (/ 1 2))", "(<= (to_real x) (/ 1 2))"},
      {"(<= (+ x y (* (- 1) y)) (/ 1 2))", "(<= x 0)"},
      // Sums, products, divisions, floors and powers.
      {"(+ y x)", "(+ x y)"},
      {"(+ x 0)", "x"},
      {"(+ 3 4)", "7"},
      {"(* x 3)", "(* 3 x)"},
      {"(* 0 x)", "0"},
      {"(* 1 x)", "x"},
      {"(* 6 (/ 1 2))", "3"},
      {"(/ r 0)", "(/ r (to_real 0))"},
      {"(/ 0 r)", "(/ (to_real 0) r)"},
      {"(/ r 4)", "(* (/ 1 4) r)"},
      {"(/ r 1)", "r"},
      {"(/ 6 4)", "(/ 3 2)"},
      {"(to_int (/ 7 2))", "3"},
      {"(to_int (- (/ 7 2)))", "(- 4)"},
      {"(to_int (+ x r))", "(+ x (to_int r))"},
      {"(to_int (+ x (/ 1 2)))", "x"},
      {"(pow x 2)", "(* x x)"},
      {"(pow x 1)", "x"},
      {"(pow x 0)", "1"},
      {"(pow r (- 1))", "(/ (to_real 1) r)"},
      {"(pow 2 3)", "8"},
      {"(pow 2 (- 2))", "(/ 1 4)"},
      {"(pow 0 (- 1))", "(/ (to_real 1) (to_real 0))"},
      {"(pow r (/ 1 2))", "(pow r (/ 1 2))"},
      {"(pow r 2147483648)", "(pow r (to_real 2147483648))"},
      // Expanding these took minutes and gigabytes: one product per unit of
      // the exponent, or partial powers of a numeral kept along the way.
      {"(pow x 2147483647)", "(pow (to_real x) (to_real 2147483647))"},
      {"(pow r (- 4097))", "(pow r (to_real (- 4097)))"},
      {"(pow 1000000007 4096)", "(pow (to_real 1000000007) (to_real 4096))"},
      {"(pow r x)", "(pow r (to_real x))"},
      // Congruences.
      {"((_ divisible 1) x)", "true"},
      {"((_ divisible 5) 10)", "true"},
      {"((_ divisible 5) (- x 7))", "((_ divisible 5) (- x 2))"},
      // Uninterpreted functions and arrays.
      {"(= (f (+ 1 x)) (f (+ x 1)))", "true"},
      {"(f (+ x 0))", "(f x)"},
      {"(f (+ x y (* (- 1) y)))", "(f x)"},
      {"(f (+ x (* (- 1) x)))", "(f 0)"},
      {"(f (+ (* 2 x) 2))", "(f (+ (* 2 x) 2))"},
      {"(select (store (store c0 1 5) 2 7) 1)", "5"},
      {"(select (store (store c0 1 5) 2 7) 2)", "7"},
      {"(select (store (store c0 1 5) 2 7) 3)", "0"},
      {"(select c5 x)", "5"},
      {"(select (store a 1 5) 1)", "(select (store a 1 5) 1)"},
      {"(store (store a 1 5) 1 5)", "(store a 1 5)"},
      {"(store (store a 1 4) 1 5)", "(store a 1 5)"},
      {"(store (store a 2 4) 1 5)", "(store (store a 2 4) 1 5)"},
      {"(store a 1 (select a 1))", "a"},
      {"(store c5 1 5)", "((as const (Array Int Int)) 5)"},
      {"(= c0 c5)", "false"},
      {"(= (store (store c0 1 2) 3 4) (store (store c0 3 4) 1 2))", "true"},
      {"(= (store c0 1 5) (store c5 1 5))", "false"},
      {"(= (store c0 1 5) (store (store c0 2 0) 1 5))", "true"},
      // Boolean connectives and if-then-else.
      {"(and p p)", "p"},
      {"(and p (not p))", "false"},
      {"(and (not p) p)", "false"},
      {"(and (not p) (not p))", "(not p)"},
      {"(and q p)", "(and p q)"},
      {"(and true false)", "false"},
      {"(or false true)", "true"},
      {"(or p false)", "p"},
      {"(or (not q) q)", "true"},
      {"(= p false)", "(not p)"},
      {"(= false false)", "true"},
      {"(= p (not p))", "false"},
      {"(not (not (not p)))", "(not p)"},
      {"(ite p x x)", "x"},
      {"(ite true x y)", "x"},
      {"(ite false x y)", "y"},
      {"(ite (not p) x y)", "(ite (not p) x y)"},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, and the streamed input tells
  // which row failed.
  for (const Case& c : cases) EXPECT_EQ(simplified(c.term), c.result) << c.term;
}

// A divisibility literal over x and y: m | cx·x + cy·y + k, the numbers
// in decimal (a leading minus for negatives).
struct Divisibility {
  // The numbers are strings because some, such as 2^70, do not fit a 64-bit integer. mpz_class
  // picks the base from the prefix when given only a string, so a decimal entry must not start
  // with 0 unless it is 0.
  const char* m;
  const char* cx;
  const char* cy;
  const char* k;
  // The constant is printed as a subtracted residue between 0 and the new modulus minus 1. For 9 |
  // 6x + 3y + 3 the factor 3 leaves 3 | 2x + y + 1, and since -1 is 2 modulo 3 the result reads 2x
  // + y - 2.
  const char* result;
};

// SMT-LIB numerals carry no sign, so a negative number has to be written as an application of
// minus: -24 becomes (- 24).
std::string smt_numeral(const mpz_class& n) {
  return n < 0 ? "(- " + mpz_class(-n).get_str() + ")" : n.get_str();
}

TEST_F(SimplifierTest, DivisibilityDropsCommonFactor) {
  // Results by hand: g = gcd(m, cx, cy) divides the sum, so the literal is
  // false unless g | k, and otherwise m/g | (cx·x + cy·y + k)/g.
  const Divisibility cases[] = {
      {"2", "2", "0", "0", "true"},       // 2 | 2x
      {"12", "12", "-24", "12", "true"},  // 12 | 12(x - 2y + 1)
      {"7", "14", "-21", "3", "false"},   // 7(2x - 3y) + 3
      {"4", "2", "0", "1", "false"},      // 2x + 1 is odd
      {"3", "6", "9", "4", "false"},      // 3(2x + 3y) + 4
      {"4", "2", "0", "2", "((_ divisible 2) (- x 1))"},
      {"4", "-2", "0", "0", "((_ divisible 2) (- x 0))"},
      {"6", "4", "0", "0", "((_ divisible 3) (- (* 2 x) 0))"},
      {"9", "6", "3", "3", "((_ divisible 3) (- (+ (* 2 x) y) 2))"},
      {"8", "4", "2", "6", "((_ divisible 4) (- (+ (* 2 x) y) 1))"},
      // Beyond machine words: 2^70 | 2^69·x + 2^70·y is 2 | x + 2y.
      {"1180591620717411303424", "590295810358705651712", "1180591620717411303424", "0",
       "((_ divisible 2) (- (+ x (* 2 y)) 0))"},
      // No common factor: only the constant is reduced.
      {"5", "2", "0", "3", "((_ divisible 5) (- (* 2 x) 2))"},
      {"6", "2", "3", "0", "((_ divisible 6) (- (+ (* 2 x) (* 3 y)) 0))"},
  };
  // The same nodes that the parsed literals contain, needed as keys for the substitution below.
  const Term_* x = con("x");
  const Term_* y = con("y");
  for (const Divisibility& c : cases) {
    const mpz_class m(c.m), cx(c.cx), cy(c.cy), k(c.k);
    // Both products are written even when a coefficient is 0, so rows with cy = 0 also check that
    // (* 0 y) disappears from the sum.
    const std::string literal = "((_ divisible " + m.get_str() + ") (+ (* " + smt_numeral(cx) +
                                " x) (* " + smt_numeral(cy) + " y) " + smt_numeral(k) + "))";
    EXPECT_EQ(simplified(literal), c.result) << literal;
    // The simplified literal against the arithmetic at every small point.
    const Term_* result = read("(.internal-parse-terms (" + literal + "))");
    // The 27 consecutive values run through every residue of the small moduli, the largest of
    // which is 12. In the 2^70 row the answer depends only on the parity of x, which the range
    // covers as well.
    for (int a = -13; a <= 13; ++a) {
      for (int b = -13; b <= 13; ++b) {
        const mpz_class sum = cx * a + cy * b + k;
        // Computed from the original m and sum, not from the reduced literal, so a wrongly divided
        // modulus or constant shows up here even if the expected string has the same mistake.
        const bool holds = mpz_divisible_p(sum.get_mpz_t(), m.get_mpz_t()) != 0;
        // Substituting numerals rebuilds the literal through the simplifier, which must fold it to
        // one of the two shared truth constants. Where the literal was already simplified to true
        // or false, the substitution has nothing to replace and the constant itself is compared.
        const Term_* value = tm.substitute(result, {x, y}, {tm.make_number(a), tm.make_number(b)});
        EXPECT_EQ(value, holds ? tm.true_term : tm.false_term)
            << literal << " at x = " << a << ", y = " << b;
      }
    }
  }
}

// The number of distinct products in t.
size_t products(TermManager& tm, const Term_* t, std::set<const Term_*>& seen) {
  // The set makes this a count over the shared graph: a subterm reached twice counts once, which
  // also keeps the walk from repeating shared squares. The caller must pass an empty set for a
  // full count, and afterwards it holds every subterm of t.
  if (!seen.insert(t).second) return 0;
  // The comparison yields 0 or 1, so a product counts once whatever its number of factors. Both
  // the real and the integer product symbol are recognised.
  size_t n = t->get_symbol() == tm.rat_times_symbol || t->get_symbol() == tm.int_times_symbol;
  for (size_t i = 0; i < t->get_arity(); ++i) n += products(tm, t->get_child(i), seen);
  return n;
}

TEST_F(SimplifierTest, PowerExpansionValueAndSize) {
  // The expansion of r^n, evaluated at r = -3/2, against the exact power;
  // its products grow with the bits of n, not with n (a chain of n products
  // took the non-linear engines minutes at n = 4096), and hold the squares
  // that other powers of r share.
  const Term_* r = con("r");
  // With a negative base the sign of the result tells odd exponents from even ones, so a factor
  // too many or too few is visible.
  const Term_* at = tm.make_number(brox::QNumber(-3, 2));
  // The list takes powers of two and their neighbours, where the number of bits changes, and goes
  // up to 4096 in magnitude. CanonicalForms shows r to the power -4097 staying an unexpanded pow.
  for (int64_t n : {0,  1,  2,  3,  4,  5,   6,    7,    8,    9,  15, 16,
                    17, 31, 33, 63, 64, 100, 1000, 4095, 4096, -1, -5, -4096}) {
    const Term_* power = tm.make_pow(r, tm.make_number(n));
    mpq_class expected(1);
    // Plain repeated multiplication, deliberately independent of the squaring scheme under test.
    // The loop runs on the absolute value, and a negative exponent takes the reciprocal
    // afterwards.
    for (int64_t i = 0; i < std::abs(n); ++i) expected *= mpq_class(-3, 2);
    if (n < 0) expected = 1 / expected;
    EXPECT_EQ(tm.substitute(power, {r}, {at}), tm.make_number(brox::QNumber(expected))) << n;
    std::set<const Term_*> seen;
    // Repeated squaring needs at most one squaring and one extra product per bit below the top
    // one. For n = 5, three bits, the bound is 4, while r^2, r^4 and r^4 * r are three products.
    // For n = 0 the width is 0 and must be handled apart, because bits - 1 would wrap around in
    // size_t.
    const size_t bits = std::bit_width(static_cast<uint64_t>(std::abs(n)));
    // This call also fills seen, which the loop below reads, so it has to come first.
    EXPECT_LE(products(tm, power, seen), bits == 0 ? 0 : 2 * (bits - 1)) << n;
    // Powers of r share the squares r^(2^i).
    for (int64_t square = 2; square <= std::abs(n); square *= 2) {
      // make_pow returns the hash-consed node of the square, so finding it in seen proves that the
      // expansion contains that very node and not merely an equal value.
      EXPECT_TRUE(seen.contains(tm.make_pow(r, tm.make_number(square)))) << n << " " << square;
    }
  }
}

TEST_F(SimplifierTest, ValuesAndConversions) {
  using brox::termsimpl::is_value;
  const Term_* r = con("r");
  const Term_* zero = tm.make_number(0);
  // With simplification off, the two divisions by zero are stored exactly as built. It must be
  // turned on again before the conversions below, which expect folding.
  tm.simplify_enabled = false;
  const Term_* three_by_zero = tm.make_divide(tm.make_number(3), zero);
  const Term_* r_by_zero = tm.make_divide(r, zero);
  tm.simplify_enabled = true;
  const brox::DataType* u = tm.get_simple_type("U", false);
  // A constant of the uninterpreted sort U. It counts as a value only when the flag is set, which
  // the two rows with this term check.
  const Term_* abstract = tm.make_constant(tm.make_symbol("@1", u));
  struct Case {
    const Term_* term;
    bool flag;
    bool value;
  };
  // A numeral divided by 0 counts as a value, while r divided by 0 does not because r is a
  // variable. Likewise stores of numerals are a value over the constant array c0 but not over the
  // variable a.
  const Case cases[] = {
      {tm.true_term, false, true},
      {tm.make_number(brox::QNumber(1, 3)), false, true},
      {r, false, false},
      {three_by_zero, false, true},
      {r_by_zero, false, false},
      {read("(.internal-parse-terms ((store (store c0 1 2) 3 4)))"), false, true},
      {read("(.internal-parse-terms ((store a 1 2)))"), false, false},
      {abstract, false, false},
      {abstract, true, true},
      {tm.make_fprounding_even(), false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_value(&tm, c.term, c.flag), c.value) << c.term->to_str();

  const Term_* v = tm.make_constant(tm.make_symbol("v", tm.get_bv_type(8)));
  struct Conv {
    const Term_* term;
    const Term_* expected;
  };
  // Conversion to n bits reduces modulo 2^n: 300 - 256 = 44, -1 becomes 255 and -256 becomes 0. In
  // the signed reading the top bit has negative weight, so 128 is -128 and 127 stays 127. Going
  // from 8 signed bits through Int to 16 bits is a sign extension by 16 - 8 = 8.
  const Conv conversions[] = {
      {tm.make_int_to_bv(8, tm.make_number(300)), tm.make_bv_number(44, 8)},
      {tm.make_int_to_bv(8, tm.make_number(-1)), tm.make_bv_number(255, 8)},
      {tm.make_int_to_bv(8, tm.make_number(-256)), tm.make_bv_number(0, 8)},
      {tm.make_int_to_bv(16, tm.make_int_from_sbv(v)), tm.make_bv_sign_extend(8, v)},
      {tm.make_int_to_bv(8, tm.make_int_from_ubv(v)), v},
      {tm.make_int_from_sbv(tm.make_bv_number(255, 8)), tm.make_number(-1)},
      {tm.make_int_from_sbv(tm.make_bv_number(128, 8)), tm.make_number(-128)},
      {tm.make_int_from_sbv(tm.make_bv_number(127, 8)), tm.make_number(127)},
      {tm.make_int_from_ubv(tm.make_bv_number(255, 8)), tm.make_number(255)},
  };
  for (const Conv& c : conversions) EXPECT_EQ(c.term, c.expected) << c.term->to_str();
  // The floor of a sum of integers is that sum, also under the real symbol.
  const Term_* x = con("x");
  const Term_* y = con("y");
  const Term_* real_sum = tm.do_make_term(tm.rat_plus_symbol, {x, y});
  EXPECT_EQ(tm.make_floor(real_sum), tm.make_plus(x, y));
  // The target width 4 is below the 8 bits of v, so unlike the widening to 16 bits above, the
  // conversion is expected to remain.
  const Term_* narrow = tm.make_int_to_bv(4, tm.make_int_from_sbv(v));
  EXPECT_TRUE(tm.is_int_to_bv(narrow->get_symbol()));

  // Over a non-arithmetic sort a numeral goes second, two variables by age.
  const Term_* w = tm.make_constant(tm.make_symbol("w", tm.get_bv_type(8)));
  const Term_* five = tm.make_bv_number(5, 8);
  EXPECT_EQ(tm.make_equal(five, v)->get_child(1), five);
  // v was made before w, so it comes first although it is passed second.
  EXPECT_EQ(tm.make_equal(w, v)->get_child(0), v);
  EXPECT_EQ(tm.make_equal(five, tm.make_bv_number(6, 8)), tm.false_term);
}

TEST_F(SimplifierTest, BitVectorRules) {
  auto var = [&](const char* name, uint64_t w) {
    return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
  };
  // The value is an int32_t, enough for the 8-bit numerals and smaller ones used here.
  auto bv = [&](int32_t v, uint64_t w) { return tm.make_bv_number(v, w); };
  const Term_* x = var("bx", 8);
  const Term_* y = var("by", 8);
  const Term_* h = var("bh", 4);
  const Term_* l = var("bl", 4);
  const Term_* r = var("br", 3);
  struct Case {
    const char* what;
    const Term_* built;
    // The expected term is built through the same simplifier, so a row states that both
    // constructions end in the same node, not that the node has the shape written here.
    const Term_* expected;
  };
  // Worked numbers: 250 + x = 3 gives x = 3 - 250 = -247, which is 9 modulo 256. 128 is 2^7, hence
  // the shift by 7. Any value or-ed with 5 is at least 5, so it cannot be 3. The masks 12 and 10
  // share only bit 3, giving 8. Rotations by 6 and 2 make 8, a full turn at width 8. Bits 5 to 2
  // of h followed by l are the low two bits of h and the high two of l.
  const Case cases[] = {
      {"numerals move across an equation modulo 2^8",
       tm.make_equal(tm.make_bv_add(bv(250, 8), x), bv(3, 8)), tm.make_equal(x, bv(9, 8))},
      {"division by a power of two is a shift", tm.make_bv_udiv(x, bv(128, 8)),
       tm.make_bv_lshr(x, bv(7, 8))},
      {"a product by a negated power of two is the shift of the negation",
       tm.make_bv_mul(x, tm.make_bv_neg(bv(16, 8))), tm.make_bv_lshl(tm.make_bv_neg(x), bv(4, 8))},
      {"a common summand cancels", tm.make_equal(tm.make_bv_add(x, y), x),
       tm.make_equal(y, bv(0, 8))},
      {"subtraction becomes addition of the negation", tm.make_bv_sub(x, y),
       tm.make_bv_add(x, tm.make_bv_neg(y))},
      {"x <= y is not y < x", tm.make_bv_ule(x, y), tm.make_not(tm.make_bv_ult(y, x))},
      {"an or above a smaller numeral is impossible",
       tm.make_equal(tm.make_bv_or(bv(5, 8), x), bv(3, 8)), tm.false_term},
      {"extraction straddling a concatenation", tm.make_bv_extract(5, 2, tm.make_bv_concat(h, l)),
       tm.make_bv_concat(tm.make_bv_extract(1, 0, h), tm.make_bv_extract(3, 2, l))},
      {"the masks of two ands fold", tm.make_bv_and(bv(12, 8), tm.make_bv_and(bv(10, 8), x)),
       tm.make_bv_and(bv(8, 8), x)},
      {"rotations add up modulo the width",
       tm.make_bv_rotate_right(2, tm.make_bv_rotate_right(6, x)), x},
      // Amounts are reduced before they are added: 2^64 - 1 is 0 modulo 3,
      // while the wrapped sum 2^64 - 1 + 2 would be 1.
      {"huge rotation amounts do not wrap",
       tm.make_bv_rotate_left(~0ull, tm.make_bv_rotate_left(2, r)), tm.make_bv_rotate_left(2, r)},
      // Only the low bits of the numeral meet the numeral part; here its
      // high bits are 0.
      {"an or with a numeral low part", tm.make_bv_or(bv(3, 8), tm.make_bv_concat(h, bv(4, 4))),
       tm.make_bv_concat(h, bv(7, 4))},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.what << ": " << c.built->to_str();
  // With high bits set in the numeral they must reach the high part.
  const Term_* high = tm.make_bv_or(bv(0x53, 8), tm.make_bv_concat(h, bv(4, 4)));
  // 0x53 has high half 5 and low half 3. The low half still becomes 3 | 4 = 7, but the 5 must be
  // or-ed into h, so a result with plain h on top would have lost bits.
  EXPECT_NE(high, tm.make_bv_concat(h, bv(7, 4)));
  // A product by -1 keeps its form.
  EXPECT_EQ(tm.get_tag(tm.make_bv_mul(x, bv(255, 8))->get_symbol()), brox::SymbolTag::BV_MUL);
}

TEST_F(SimplifierTest, BitVectorNumeralsFold) {
  auto bv = [&](int32_t v, uint64_t w) { return tm.make_bv_number(v, w); };
  const Term_* n4 = bv(9, 4);
  mpz_class two64;
  // A default mpz_class is 0, so setting bit 64 gives exactly 2^64. At width 65 this is the sign
  // bit, which makes the value negative when signed and larger than 1 when unsigned.
  mpz_setbit(two64.get_mpz_t(), 64);
  const Term_* big = tm.make_bv_number(brox::QNumber(two64, mpz_class(1)), 65);
  struct Case {
    const char* what;
    const Term_* built;
    const Term_* expected;
  };
  // At width 4 results wrap modulo 16: 15 + 3 = 18 gives 2 and 7 * 6 = 42 gives 10. Signed, 9
  // means -7: division truncates toward zero, so -7 / 2 is -3 or 13, and the remainder -1 or 15
  // takes the sign of the dividend. -8 / -1 would be 8, which wraps back to -8. Shifts by the
  // width or more leave 0, or copies of the sign bit for the arithmetic shift: 8 gives 15, 7 gives
  // 0. Rotating by 5 is rotating by 1.
  const Case cases[] = {
      {"15 + 3", tm.make_bv_add(bv(15, 4), bv(3, 4)), bv(2, 4)},
      {"3 - 5", tm.make_bv_sub(bv(3, 4), bv(5, 4)), bv(14, 4)},
      {"7 * 6", tm.make_bv_mul(bv(7, 4), bv(6, 4)), bv(10, 4)},
      {"-0", tm.make_bv_neg(bv(0, 4)), bv(0, 4)},
      {"-1", tm.make_bv_neg(bv(1, 4)), bv(15, 4)},
      {"~5", tm.make_bv_not(bv(5, 4)), bv(10, 4)},
      {"-4 <s 3", tm.make_bv_slt(bv(12, 4), bv(3, 4)), tm.true_term},
      {"3 <s -4", tm.make_bv_slt(bv(3, 4), bv(12, 4)), tm.false_term},
      {"-4 <s -2", tm.make_bv_slt(bv(12, 4), bv(14, 4)), tm.true_term},
      {"-7 <=s -7", tm.make_bv_sle(bv(9, 4), bv(9, 4)), tm.true_term},
      {"12 <u 3", tm.make_bv_ult(bv(12, 4), bv(3, 4)), tm.false_term},
      {"-7 / 2", tm.make_bv_sdiv(bv(9, 4), bv(2, 4)), bv(13, 4)},
      {"-7 rem 2", tm.make_bv_srem(bv(9, 4), bv(2, 4)), bv(15, 4)},
      {"-8 / -1 wraps", tm.make_bv_sdiv(bv(8, 4), bv(15, 4)), bv(8, 4)},
      {"13 /u 4", tm.make_bv_udiv(bv(13, 4), bv(4, 4)), bv(3, 4)},
      {"13 remu 4", tm.make_bv_urem(bv(13, 4), bv(4, 4)), bv(1, 4)},
      {"1 << 4", tm.make_bv_lshl(bv(1, 4), bv(4, 4)), bv(0, 4)},
      {"8 >> 4", tm.make_bv_lshr(bv(8, 4), bv(4, 4)), bv(0, 4)},
      {"3 << 3", tm.make_bv_lshl(bv(3, 4), bv(3, 4)), bv(8, 4)},
      {"8 >>a 1", tm.make_bv_ashr(bv(8, 4), bv(1, 4)), bv(12, 4)},
      {"8 >>a 9", tm.make_bv_ashr(bv(8, 4), bv(9, 4)), bv(15, 4)},
      {"7 >>a 9", tm.make_bv_ashr(bv(7, 4), bv(9, 4)), bv(0, 4)},
      {"rotl 5 of 1", tm.make_bv_rotate_left(5, bv(1, 4)), bv(2, 4)},
      {"rotr 1 of 1", tm.make_bv_rotate_right(1, bv(1, 4)), bv(8, 4)},
      {"rotl 4 of 9", tm.make_bv_rotate_left(4, n4), n4},
      {"extract 3..2 of 13", tm.make_bv_extract(3, 2, bv(13, 4)), bv(3, 2)},
      {"extract of all bits", tm.make_bv_extract(3, 0, n4), n4},
      {"concat 1 and 2", tm.make_bv_concat(bv(1, 2), bv(2, 3)), bv(10, 5)},
      {"zext 4 of 9", tm.make_bv_zero_extend(4, n4), bv(9, 8)},
      {"sext 4 of 9", tm.make_bv_sign_extend(4, n4), bv(249, 8)},
      {"sext 0 of 9", tm.make_bv_sign_extend(0, n4), n4},
      {"comp equal", tm.make_bv_comp(n4, n4), bv(1, 1)},
      {"comp different", tm.make_bv_comp(n4, bv(8, 4)), bv(0, 1)},
      {"2^64 <s 1 at width 65", tm.make_bv_slt(big, bv(1, 65)), tm.true_term},
      {"2^64 <u 1 at width 65", tm.make_bv_ult(big, bv(1, 65)), tm.false_term},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.what << ": " << c.built->to_str();
  // Division and remainder by the numeral 0 are never folded.
  const Term_* zero = bv(0, 4);
  const Term_* by_zero[] = {tm.make_bv_udiv(n4, zero), tm.make_bv_urem(n4, zero),
                            tm.make_bv_sdiv(n4, zero), tm.make_bv_srem(n4, zero)};
  for (const Term_* t : by_zero) {
    // Two children with the numeral 0 in second place show that the application survived instead
    // of being replaced by a numeral.
    EXPECT_EQ(t->get_arity(), 2u) << t->to_str();
    EXPECT_EQ(t->get_child(1), zero) << t->to_str();
  }
}

// Narrow operands fold in machine words, wide ones with GMP integers: both
// agree with exact integer arithmetic on each side of the switch, values of
// the top bit and of the 32-bit boundary included.
TEST_F(SimplifierTest, BitVectorFoldsAgreeAcrossWidths) {
  auto pow2 = [](uint64_t k) {
    mpz_class p;
    mpz_setbit(p.get_mpz_t(), k);
    return p;
  };
  // Integer % in GMP truncates toward zero, so a negative v leaves a negative remainder. Adding m
  // and reducing again brings it into range: -1 at width 8 gives -1, then 255. This lets the
  // checks below pass unreduced sums and differences.
  auto bv = [&](const mpz_class& v, uint64_t w) {
    const mpz_class m = pow2(w);
    return tm.make_bv_number(brox::QNumber(mpz_class(((v % m) + m) % m), mpz_class(1)), w);
  };
  // Expects v already reduced to 0 up to 2^w - 1. If the top bit is set, 2^w is subtracted: 9 at
  // width 4 is 9 - 16 = -7.
  auto signed_of = [&](const mpz_class& v, uint64_t w) {
    return mpz_tstbit(v.get_mpz_t(), w - 1) != 0 ? mpz_class(v - pow2(w)) : v;
  };
  auto truth = [&](bool b) { return b ? tm.true_term : tm.false_term; };
  // Widths surround 32 and the end of a 64-bit word. Concatenation doubles the width, so two
  // operands of 33 bits already give a 66-bit result.
  for (uint64_t w : {1u, 31u, 32u, 33u, 60u, 61u, 62u, 63u, 64u}) {
    const mpz_class top = pow2(w - 1);
    const mpz_class all = pow2(w) - 1;
    // 0, 1 and the values around the sign bit, plus mixed patterns: at width 32, all / 3 is
    // 0x55555555 and all / 5 * 2 is 0x66666666. At width 1 several entries coincide, which merely
    // repeats checks.
    const mpz_class values[] = {
        0, 1, top - 1, top, all, mpz_class(all / 3), mpz_class(all / 5 * 2)};
    for (const mpz_class& a : values) {
      const Term_* ta = bv(a, w);
      for (const mpz_class& b : values) {
        const Term_* tb = bv(b, w);
        // The expectations below carry no message of their own, so the trace supplies width and
        // operands. It ends with the inner loop body, and the unary checks set their own.
        SCOPED_TRACE(std::to_string(w) + " " + a.get_str() + " " + b.get_str());
        EXPECT_EQ(tm.make_bv_add(ta, tb), bv(a + b, w));
        EXPECT_EQ(tm.make_bv_sub(ta, tb), bv(a - b, w));
        EXPECT_EQ(tm.make_bv_and(ta, tb), bv(a & b, w));
        EXPECT_EQ(tm.make_bv_or(ta, tb), bv(a | b, w));
        EXPECT_EQ(tm.make_bv_xor(ta, tb), bv(a ^ b, w));
        EXPECT_EQ(tm.make_bv_ult(ta, tb), truth(a < b));
        EXPECT_EQ(tm.make_bv_ule(ta, tb), truth(a <= b));
        EXPECT_EQ(tm.make_bv_slt(ta, tb), truth(signed_of(a, w) < signed_of(b, w)));
        EXPECT_EQ(tm.make_bv_sle(ta, tb), truth(signed_of(a, w) <= signed_of(b, w)));
        EXPECT_EQ(tm.make_bv_comp(ta, tb), bv(a == b ? 1 : 0, 1));
        // Division by the numeral 0 is not folded, so there would be no numeral to compare with,
        // and the GMP division itself needs a nonzero divisor.
        if (b != 0) {
          EXPECT_EQ(tm.make_bv_udiv(ta, tb), bv(a / b, w));
          EXPECT_EQ(tm.make_bv_urem(ta, tb), bv(a % b, w));
        }
        EXPECT_EQ(tm.make_bv_concat(ta, tb), bv(a * pow2(w) + b, 2 * w));
      }
      SCOPED_TRACE(std::to_string(w) + " " + a.get_str());
      EXPECT_EQ(tm.make_bv_not(ta), bv(all - a, w));
      // Three extra bits carry the 61-bit operands to exactly 64 and the 62-bit ones to 65, so
      // narrow inputs also meet the word boundary in the result. The extensions by two bits do the
      // same from 62 and 63.
      EXPECT_EQ(tm.make_bv_concat(ta, bv(5, 3)), bv(a * 8 + 5, w + 3));
      EXPECT_EQ(tm.make_bv_zero_extend(2, ta), bv(a, w + 2));
      // The signed value is reduced modulo 2^(w + 2), which fills the new bits with copies of the
      // sign.
      EXPECT_EQ(tm.make_bv_sign_extend(2, ta), bv(signed_of(a, w), w + 2));
      // At width 1 the extraction from bit w - 1 down to bit 1 would have its high index below its
      // low one.
      if (w > 1) {
        EXPECT_EQ(tm.make_bv_extract(w - 1, 1, ta), bv(a / 2, w - 1));
        const uint64_t k = 3 % w;
        // Multiplying by 2^k shifts left, and a / 2^(w - k) gives the k bits pushed out at the
        // top, which re-enter at the bottom. The right rotation below swaps the two amounts.
        const mpz_class left = (a * pow2(k) + a / pow2(w - k)) % pow2(w);
        EXPECT_EQ(tm.make_bv_rotate_left(3, ta), bv(left, w));
        EXPECT_EQ(tm.make_bv_rotate_right(3, ta), bv((a / pow2(k) + a * pow2(w - k)) % pow2(w), w));
      }
    }
  }
}

TEST_F(SimplifierTest, FloatingPointFolding) {
  // Takes the IEEE 754 single-precision bit image, with 8 exponent and 23 stored fraction bits.
  // Widening to int64_t keeps images with the sign bit set, such as 0x80000000, positive integers.
  auto f32 = [&](uint32_t bits) {
    return tm.make_fp_bits_number(brox::QNumber(int64_t{bits}), 8, 23);
  };
  const Term_* one = f32(0x3F800000);
  const Term_* minus_one = f32(0xBF800000);
  const Term_* pzero = f32(0);
  const Term_* nzero = f32(0x80000000);
  const Term_* nan = f32(0x7FC00000);
  const Term_* rne = tm.make_fprounding_even();
  const Term_* a = tm.make_constant(tm.make_symbol("fa", tm.get_fp_type(8, 23)));
  const Term_* b = tm.make_constant(tm.make_symbol("fb", tm.get_fp_type(8, 23)));
  struct Case {
    const char* what;
    const Term_* built;
    const Term_* expected;
  };
  // 1/3 has no finite binary expansion, so the two directed roundings give neighbouring images,
  // 0x3EAAAAAA and 0x3EAAAAAB, while 1 + 2 is exact and ignores the mode. NaN results of negation
  // and absolute value are checked through isnan, not against one image. Zeros of both signs are
  // equal under floating-point equality although they are different terms. The eight bits 255 are
  // -1 when read as signed and 255 when unsigned.
  const Case cases[] = {
      {"1 + 2", tm.make_fp_add(rne, one, f32(0x40000000)), f32(0x40400000)},
      {"1 + 2 rounded up", tm.make_fp_add(tm.make_fprounding_plus_inf(), one, f32(0x40000000)),
       f32(0x40400000)},
      {"1/3 toward zero and up differ in the last bit",
       tm.make_fp_div(tm.make_fprounding_zero(), one, f32(0x40400000)), f32(0x3EAAAAAA)},
      {"1/3 toward +inf", tm.make_fp_div(tm.make_fprounding_plus_inf(), one, f32(0x40400000)),
       f32(0x3EAAAAAB)},
      {"-(+0)", tm.make_fp_neg(pzero), nzero},
      {"-NaN is NaN", tm.make_fp_isnan(tm.make_fp_neg(nan)), tm.true_term},
      {"|NaN| is NaN", tm.make_fp_isnan(tm.make_fp_abs(nan)), tm.true_term},
      {"min(1, NaN)", tm.make_fp_min(one, nan), one},
      {"min(NaN, 1)", tm.make_fp_min(nan, one), one},
      {"min(1, 1)", tm.make_fp_min(one, one), one},
      {"NaN == NaN", tm.make_fp_equal(nan, nan), tm.false_term},
      {"+0 == -0", tm.make_fp_equal(pzero, nzero), tm.true_term},
      {"-0 < +0", tm.make_fp_lt(nzero, pzero), tm.false_term},
      {"-0 <= +0", tm.make_fp_le(nzero, pzero), tm.true_term},
      {"a cast to the same format", tm.make_fp_cast(8, 23, rne, a), a},
      {"-1 to 8 bits", tm.make_fp_to_bv(8, rne, minus_one), tm.make_bv_number(255, 8)},
      {"255 signed", tm.make_fp_from_sbv(8, 23, rne, tm.make_bv_number(255, 8)), minus_one},
      {"255 unsigned", tm.make_fp_from_ubv(8, 23, rne, tm.make_bv_number(255, 8)), f32(0x437F0000)},
      {"bit image", tm.make_fp_as_ieeebv(one),
       tm.make_bv_number(brox::QNumber(int64_t{0x3F800000}), 32)},
      {"and back", tm.make_fp_from_ieeebv(8, 23, tm.make_fp_as_ieeebv(one)), one},
      {"-0 is negative", tm.make_fp_isneg(nzero), tm.true_term},
      {"+0 is positive", tm.make_fp_ispos(pzero), tm.true_term},
      {"NaN is not negative", tm.make_fp_isneg(nan), tm.false_term},
      {"NaN is not positive", tm.make_fp_ispos(nan), tm.false_term},
      {"NaN is NaN", tm.make_fp_isnan(nan), tm.true_term},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.what << ": " << c.built->to_str();
  // Unfolded: zeros of both signs, non-numerals (commutative operands in id
  // order, others as written).
  EXPECT_TRUE(tm.is_fp_min(tm.make_fp_min(pzero, nzero)->get_symbol()));
  // SMT-LIB allows either zero as the result for zeros of opposite sign, so no single numeral
  // would be right and the application has to stay.
  EXPECT_TRUE(tm.is_fp_max(tm.make_fp_max(nzero, pzero)->get_symbol()));
  // Child 0 is the rounding mode, so the operands start at child 1. Equality takes no rounding
  // mode, hence child 0 in its check.
  EXPECT_EQ(tm.make_fp_add(rne, b, a)->get_child(1), a);
  EXPECT_EQ(tm.make_fp_sub(rne, b, a)->get_child(1), b);
  EXPECT_EQ(tm.make_fp_equal(b, a)->get_child(0), a);
}

TEST_F(SimplifierTest, Registration) {
  // One function per operator (70 tags and uninterpreted applications),
  // then the generated bit-vector rules.
  EXPECT_EQ(simpl.simplification_count(), 71u);
  // These counts are exact, so adding or removing a rule or a simplification function means
  // updating the numbers here and in the repeated checks below.
  EXPECT_EQ(simpl.get_normalizer().rule_count(), 180u);
  EXPECT_EQ(simpl.get_normalizer().group_rule_count(brox::TermNormalizer::NORM_GROUP_BV), 57u);
  // A second registration stops at the first function and adds nothing.
  const std::string again = [&] {
    try {
      brox::termsimpl::register_standard_simplifications(&tm, &simpl);
    } catch (const brox::Exception& e) {
      return std::string(e.what());
    }
    return std::string("<no error>");
  }();
  EXPECT_EQ(again, "simplification for SymbolTag::AND already registered");
  EXPECT_EQ(simpl.simplification_count(), 71u);
  EXPECT_EQ(simpl.get_normalizer().rule_count(), 180u);
  const std::string message = [&] {
    try {
      // The tag is already taken, and the call must report that even though the function passed is
      // null.
      simpl.register_simplification(brox::SymbolTag::EQ, nullptr);
    } catch (const brox::Exception& e) {
      return std::string(e.what());
    }
    return std::string("<no error>");
  }();
  EXPECT_EQ(message, "simplification for SymbolTag::EQ already registered");
  // Constants never reach the simplifier; quantifiers have no function and
  // are built as they are.
  EXPECT_EQ(simpl(tm.true_symbol, {}), nullptr);
  const Term_* v = tm.make_named_variable("v", tm.int_type);
  const Term_* q = tm.make_exists(v, tm.make_leq(v, con("x")));
  EXPECT_TRUE(tm.is_exists(q->get_symbol()));
  // With simplification off the manager only checks types and hash-conses.
  tm.simplify_enabled = false;
  // CanonicalForms expects (and p p) to become p. Here the conjunction must survive, which shows
  // that the flag alone bypasses the simplifier while it is still attached. Each test gets a fresh
  // fixture, so the flag need not be restored.
  const Term_* plain = tm.make_and(con("p"), con("p"));
  EXPECT_EQ(plain->get_symbol(), tm.and_symbol);
}

}  // namespace
