// The bit-vector rules of the standard simplification set, one class per
// rule text. The registration order within one operator is the order in
// which the normalizer tries them.
#include "smtsolver/operations/GeneratedRewriteRule.h"

namespace brox {

// BV_NEG
BROX_GENERATED_RULE(GeneratedRewriteRule_bvneg_bvneg_t___WITH__TO_t,
                    "rewrite(bvneg(bvneg(t)), ) >> t");

// BV_NOT
BROX_GENERATED_RULE(GeneratedRewriteRule_bvnot_bvnot_t___WITH__TO_t,
                    "rewrite(bvnot(bvnot(t)), ) >> t");

// BV_ULT
BROX_GENERATED_RULE(GeneratedRewriteRule_bvult_t_0__WITH__TO_FALSE,
                    "rewrite(bvult(t, 0), (0 == 0)) >> false");
// Zero is below every unsigned value except itself, so the comparison only asks whether t is
// non-zero.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvult_0_t__WITH__TO_NOT__t_EQ_0__,
                    "rewrite(bvult(0, t), (0 == 0)) >> ~((t == 0))");
// The only unsigned value below 1 is 0. The result is an equality, open to the equality rules
// further down.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvult_t_1__WITH__TO__t_EQ_0_,
                    "rewrite(bvult(t, 1), (1 == 1)) >> (t == 0)");
// All ones is the largest unsigned value, 15 in four bits, and nothing lies above it.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvult_ALL1_t__WITH__TO_FALSE,
                    "rewrite(bvult(-1, t), (-1 == -1)) >> false");
// Every value but all ones lies strictly below all ones, so the order test shrinks to a
// disequality.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvult_t_ALL1__WITH__TO_NOT__t_EQ_ALL1__,
                    "rewrite(bvult(t, -1), (-1 == -1)) >> ~((t == -1))");
// The pattern names the two operands separately and the identity condition demands that they be
// the same term. A term is never strictly below itself.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvult_t_t_0__WITH_t_ID_t_0_TO_FALSE,
                    "rewrite(bvult(t, t_0), identity(t, t_0)) >> false");

// BV_ULE
BROX_GENERATED_RULE(GeneratedRewriteRule_bvule_t_t_0__WITH_t_ID_t_0_TO_TRUE,
                    "rewrite(bvule(t, t_0), identity(t, t_0)) >> true");
// Non-strict order is expressed by the strict one with the operands exchanged: t1 <= t2 is not (t2
// < t1). The rules for bvult then serve both operators.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvule_t1_t2__WITH__TO_NOT_bvult_t2_t1__,
                    "rewrite(bvule(t1, t2), ) >> ~(bvult(t2, t1))");

// BV_SLT
BROX_GENERATED_RULE(GeneratedRewriteRule_bvslt_t_t_0__WITH_t_ID_t_0_TO_FALSE,
                    "rewrite(bvslt(t, t_0), identity(t, t_0)) >> false");
// A signed value is negative exactly when its top bit is 1. For eight bits msb is 7 and the test
// is extract(7, 7, t) == 1.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvslt_t_0__WITH___TO__extract_msb_msb_t__EQ_1_,
    "rewrite(bvslt(t, 0), (0 == 0), msb=_size(t) - 1_) >> (extract(msb, msb, t) == 1)");

// BV_SLE
BROX_GENERATED_RULE(GeneratedRewriteRule_bvsle_t_t_0__WITH_t_ID_t_0_TO_TRUE,
                    "rewrite(bvsle(t, t_0), identity(t, t_0)) >> true");
// The signed order is total, so t1 <= t2 is the negation of t2 < t1. Thus 0 <= t becomes not (t <
// 0), which the sign-bit rule for bvslt can then take.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvsle_t1_t2__WITH__TO_NOT_bvslt_t2_t1__,
                    "rewrite(bvsle(t1, t2), ) >> ~(bvslt(t2, t1))");

// BV_ADD
BROX_GENERATED_RULE(GeneratedRewriteRule_bvadd_t_c__WITH___TO_bvadd_c_t_,
                    "rewrite(bvadd(t, c), const(c), ~const(t)) >> bvadd(c, t)");
// Puts commuted sums into one order. The condition ~const(t1) leaves a leading constant in place;
// without it this rule could undo the one that moves constants to the front.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvadd_t1_t2__WITH___TO_bvadd_t2_t1_,
                    "rewrite(bvadd(t1, t2), ~const(t1), prec(t2, t1)) >> bvadd(t2, t1)");
// Testing the left operand is enough, because the first rule of this group moves a lone constant
// to the left.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvadd_0_t__WITH__TO_t,
                    "rewrite(bvadd(0, t), (0 == 0)) >> t");
// A value and its negation cancel modulo 2^n: in four bits -3 is 13, and 13 + 3 = 16 wraps to 0.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvadd_bvneg_t__t_0__WITH_t_ID_t_0_TO_0,
                    "rewrite(bvadd(bvneg(t), t_0), identity(t, t_0)) >> 0");
// The same cancellation with the negation on the right, as produced when a subtraction is turned
// into an addition.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvadd_t_bvneg_t_0___WITH_t_ID_t_0_TO_0,
                    "rewrite(bvadd(t, bvneg(t_0)), identity(t, t_0)) >> 0");
// Regroups so that the two constants meet and can be evaluated: 3 + (5 + t) becomes 8 + t.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvadd_c1_bvadd_c2_t___WITH___TO_bvadd_bvadd_c1_c2__t_,
    "rewrite(bvadd(c1, bvadd(c2, t)), const(c1), const(c2)) >> bvadd(bvadd(c1, c2), t)");
// Lifts a constant out of the left summand to the outermost position, where it can meet another
// constant: (3 + x) + y becomes 3 + (x + y).
BROX_GENERATED_RULE(GeneratedRewriteRule_bvadd_bvadd_c_t1__t2__WITH__TO_bvadd_c_bvadd_t1_t2__,
                    "rewrite(bvadd(bvadd(c, t1), t2), const(c)) >> bvadd(c, bvadd(t1, t2))");
// The counterpart for a constant inside the right summand: y + (3 + x) also becomes 3 + (x + y).
BROX_GENERATED_RULE(GeneratedRewriteRule_bvadd_t2_bvadd_c_t1___WITH__TO_bvadd_c_bvadd_t1_t2__,
                    "rewrite(bvadd(t2, bvadd(c, t1)), const(c)) >> bvadd(c, bvadd(t1, t2))");
// The width must exceed 1 because the constant 2 has no one-bit representation. The product 2*t is
// then a case for the power-of-two rule, which makes it a shift by 1.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvadd_t_t_0__WITH_t_ID_t_0__TO_bvmul_2_t_,
                    "rewrite(bvadd(t, t_0), identity(t, t_0), (size(t) > 1)) >> bvmul(2, t)");
// Factors out an equal constant, so one multiplication remains where there were two: 5*x + 5*y
// becomes 5*(x + y).
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvadd_bvmul_c1_t1__bvmul_c2_t2___WITH___c1_ID_c2_TO_bvmul_c1_bvadd_t1_t2__,
    "rewrite(bvadd(bvmul(c1, t1), bvmul(c2, t2)), const(c1), const(c2), identity(c1, c2)) >> "
    "bvmul(c1, bvadd(t1, t2))");
// Adds the coefficients of a common term: 3*t + 5*t becomes 8*t. In four bits 9*t + 8*t gives
// coefficient 17, which wraps to 1, and this is still correct modulo 16.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvadd_bvmul_c1_t__bvmul_c2_t_0___WITH___t_ID_t_0_TO_bvmul_bvadd_c1_c2__t_,
    "rewrite(bvadd(bvmul(c1, t), bvmul(c2, t_0)), const(c1), const(c2), identity(t, t_0)) >> "
    "bvmul(bvadd(c1, c2), t)");
// Distributivity read backwards for non-constant factors. This rule and the next three cover the
// four places a shared factor can take; here it is on the left of both products.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvadd_bvmul_t1_t2__bvmul_t_0_t3___WITH_t1_ID_t_0_TO_bvmul_t1_bvadd_t2_t3__,
    "rewrite(bvadd(bvmul(t1, t2), bvmul(t_0, t3)), identity(t1, t_0)) >> bvmul(t1, bvadd(t2, t3))");
// Here the shared factor is on the left of the first product and on the right of the second.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvadd_bvmul_t1_t2__bvmul_t3_t_0___WITH_t1_ID_t_0_TO_bvmul_t1_bvadd_t2_t3__,
    "rewrite(bvadd(bvmul(t1, t2), bvmul(t3, t_0)), identity(t1, t_0)) >> bvmul(t1, bvadd(t2, t3))");
// Here the shared factor is on the right of the first product and on the left of the second, so t1
// is what remains of the first.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvadd_bvmul_t1_t2__bvmul_t_0_t3___WITH_t2_ID_t_0_TO_bvmul_t2_bvadd_t1_t3__,
    "rewrite(bvadd(bvmul(t1, t2), bvmul(t_0, t3)), identity(t2, t_0)) >> bvmul(t2, bvadd(t1, t3))");
// Here the shared factor is on the right of both products: x*z + y*z becomes z*(x + y).
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvadd_bvmul_t1_t2__bvmul_t3_t_0___WITH_t2_ID_t_0_TO_bvmul_t2_bvadd_t1_t3__,
    "rewrite(bvadd(bvmul(t1, t2), bvmul(t3, t_0)), identity(t2, t_0)) >> bvmul(t2, bvadd(t1, t3))");
// One-bit addition has no room for a carry, so it is exclusive or: 1 + 1 = 0. It also covers
// one-bit t + t, which the doubling rule leaves out; bvxor(t, t) then becomes 0.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvadd_t1_t2__WITH__TO_bvxor_t1_t2_,
                    "rewrite(bvadd(t1, t2), (size(t1) == 1)) >> bvxor(t1, t2)");

// BV_SUB
BROX_GENERATED_RULE(GeneratedRewriteRule_bvsub_t_t_0__WITH_t_ID_t_0_TO_0,
                    "rewrite(bvsub(t, t_0), identity(t, t_0)) >> 0");
// Subtraction is reduced to adding a negation, so the rules for bvadd need no variants for bvsub.
// The rule for equal operands comes first and gives 0 without this detour.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvsub_t1_t2__WITH__TO_bvadd_t1_bvneg_t2__,
                    "rewrite(bvsub(t1, t2), ) >> bvadd(t1, bvneg(t2))");

// BV_MUL
BROX_GENERATED_RULE(GeneratedRewriteRule_bvmul_t_c__WITH___TO_bvmul_c_t_,
                    "rewrite(bvmul(t, c), const(c), ~const(t)) >> bvmul(c, t)");
// Orders the factors as the matching rule for bvadd does, again leaving a constant first factor
// where it is.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvmul_t1_t2__WITH___TO_bvmul_t2_t1_,
                    "rewrite(bvmul(t1, t2), ~const(t1), prec(t2, t1)) >> bvmul(t2, t1)");
// Zero absorbs the other factor. A product with 0 on the right is brought into this form by the
// constant-first rule.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvmul_0_t__WITH__TO_0,
                    "rewrite(bvmul(0, t), (0 == 0)) >> 0");
// One is neutral; handling it here yields the operand itself, with no shift left behind.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvmul_1_t__WITH__TO_t,
                    "rewrite(bvmul(1, t), (1 == 1)) >> t");
// The condition binds n to the exponent of t1: for t1 = 8 it is 3, and 8*t2 becomes t2 shifted
// left by 3. High bits are lost in both forms alike.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvmul_t1_t2__WITH__TO_bvlshl_t2_n_,
                    "rewrite(bvmul(t1, t2), pow2(t1, n)) >> bvlshl(t2, n)");
// The same with the power of two as second factor: t1*8 becomes t1 shifted left by 3.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvmul_t1_t2__WITH__TO_bvlshl_t1_n_,
                    "rewrite(bvmul(t1, t2), pow2(t2, n)) >> bvlshl(t1, n)");
// Multiplication by a negated power of two, as the shift of the negation:
// the multiplier's circuit would leave a SAT solver to prove the two equal.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvmul_t1_t2__WITH__TO_bvlshl_bvneg_t2__n_,
                    "rewrite(bvmul(t1, t2), negpow2(t1, n)) >> bvlshl(bvneg(t2), n)");
// Multiplies out so that the constant part can be evaluated: in four bits 3*(6 + t) becomes 2 +
// 3*t, since 18 wraps to 2.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvmul_c1_bvadd_c2_t___WITH___TO_bvadd_bvmul_c1_c2__bvmul_c1_t__,
    "rewrite(bvmul(c1, bvadd(c2, t)), const(c1), const(c2)) >> bvadd(bvmul(c1, c2), bvmul(c1, t))");
// Joins nested constant factors: in four bits 3*(7*t) becomes 5*t, since 21 wraps to 5.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvmul_c1_bvmul_c2_t___WITH___TO_bvmul_bvmul_c1_c2__t_,
    "rewrite(bvmul(c1, bvmul(c2, t)), const(c1), const(c2)) >> bvmul(bvmul(c1, c2), t)");
// Moves a constant factor outwards, where the preceding rule can join it with another: x*(3*y)
// becomes 3*(x*y).
BROX_GENERATED_RULE(GeneratedRewriteRule_bvmul_t1_bvmul_c_t2___WITH__TO_bvmul_c_bvmul_t1_t2__,
                    "rewrite(bvmul(t1, bvmul(c, t2)), const(c)) >> bvmul(c, bvmul(t1, t2))");
// The same for a constant inside the left factor: (3*y)*x becomes 3*(x*y).
BROX_GENERATED_RULE(GeneratedRewriteRule_bvmul_bvmul_c_t2__t1__WITH__TO_bvmul_c_bvmul_t1_t2__,
                    "rewrite(bvmul(bvmul(c, t2), t1), const(c)) >> bvmul(c, bvmul(t1, t2))");

// BV_UDIV
BROX_GENERATED_RULE(GeneratedRewriteRule_bvudiv_t_1__WITH__TO_t,
                    "rewrite(bvudiv(t, 1), (1 == 1)) >> t");
// Unsigned division by 2^n drops the n low bits: dividing by 8 is a logical right shift by 3, and
// 29 gives 3 either way.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvudiv_t1_t2__WITH__TO_bvlshr_t1_n_,
                    "rewrite(bvudiv(t1, t2), pow2(t2, n)) >> bvlshr(t1, n)");

// BV_SDIV
BROX_GENERATED_RULE(GeneratedRewriteRule_bvsdiv_t_1__WITH__TO_t,
                    "rewrite(bvsdiv(t, 1), (1 == 1)) >> t");

// BV_UREM
BROX_GENERATED_RULE(GeneratedRewriteRule_bvurem_t_1__WITH__TO_0,
                    "rewrite(bvurem(t, 1), (1 == 1)) >> 0");

// BV_SREM
BROX_GENERATED_RULE(GeneratedRewriteRule_bvsrem_t_1__WITH__TO_0,
                    "rewrite(bvsrem(t, 1), (1 == 1)) >> 0");

// BV_LSHL
BROX_GENERATED_RULE(GeneratedRewriteRule_bvlshl_0_t__WITH__TO_0,
                    "rewrite(bvlshl(0, t), (0 == 0)) >> 0");
// A shift by zero moves nothing, whatever the width.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvlshl_t_0__WITH__TO_t,
                    "rewrite(bvlshl(t, 0), (0 == 0)) >> t");
// Once the amount reaches the width, every original bit has left: eight bits shifted by 8 or more
// give 0. Bit-vector shifts are defined for such amounts, unlike the shift operators of C++.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvlshl_t1_t2__WITH__TO_0,
                    "rewrite(bvlshl(t1, t2), (size(t1) <= t2)) >> 0");
// Each result bit comes from one position of both operands, so shifting before or after the or is
// the same: (0101 | 0011) shifted by 1 is 1110, as is 1010 | 0110. Applied for constant amounts
// only, so no variable shift is duplicated.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvlshl_bvor_t1_t2__c__WITH__TO_bvor_bvlshl_t1_c__bvlshl_t2_c__,
    "rewrite(bvlshl(bvor(t1, t2), c), const(c)) >> bvor(bvlshl(t1, c), bvlshl(t2, c))");
// As for or: (0111 & 0101) shifted left by 1 is 1010, and so is 1110 & 1010. The zeros shifted in
// agree because 0 & 0 is 0.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvlshl_bvand_t1_t2__c__WITH__TO_bvand_bvlshl_t1_c__bvlshl_t2_c__,
    "rewrite(bvlshl(bvand(t1, t2), c), const(c)) >> bvand(bvlshl(t1, c), bvlshl(t2, c))");

// BV_LSHR
BROX_GENERATED_RULE(GeneratedRewriteRule_bvlshr_0_t__WITH__TO_0,
                    "rewrite(bvlshr(0, t), (0 == 0)) >> 0");
// With amount 0 no zeros enter from the top, so the operand is returned as it is.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvlshr_t_0__WITH__TO_t,
                    "rewrite(bvlshr(t, 0), (0 == 0)) >> t");
// An amount at or above the width leaves only the zeros that were shifted in: an eight-bit value
// shifted right by 8 is 0.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvlshr_t1_t2__WITH__TO_0,
                    "rewrite(bvlshr(t1, t2), (size(t1) <= t2)) >> 0");
// Splits the shift over both operands: (0100 | 0011) shifted right by 1 is 0011, as is 0010 |
// 0001.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvlshr_bvor_t1_t2__c__WITH__TO_bvor_bvlshr_t1_c__bvlshr_t2_c__,
    "rewrite(bvlshr(bvor(t1, t2), c), const(c)) >> bvor(bvlshr(t1, c), bvlshr(t2, c))");
// (0110 & 0101) shifted right by 1 is 0010, the same as 0011 & 0010.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvlshr_bvand_t1_t2__c__WITH__TO_bvand_bvlshr_t1_c__bvlshr_t2_c__,
    "rewrite(bvlshr(bvand(t1, t2), c), const(c)) >> bvand(bvlshr(t1, c), bvlshr(t2, c))");
// Works for exclusive or because the zeros entering on both sides give 0 ^ 0 = 0: (0110 ^ 0101)
// shifted right by 1 is 0001, as is 0011 ^ 0010.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvlshr_bvxor_t1_t2__c__WITH__TO_bvxor_bvlshr_t1_c__bvlshr_t2_c__,
    "rewrite(bvlshr(bvxor(t1, t2), c), const(c)) >> bvxor(bvlshr(t1, c), bvlshr(t2, c))");

// BV_ASHR
BROX_GENERATED_RULE(GeneratedRewriteRule_bvashr_0_t__WITH__TO_0,
                    "rewrite(bvashr(0, t), (0 == 0)) >> 0");
// An arithmetic shift refills with copies of the sign bit, which is 1 here, so all ones stays all
// ones for any amount.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvashr_ALL1_t__WITH__TO_ALL1,
                    "rewrite(bvashr(-1, t), (-1 == -1)) >> -1");
// With amount 0 no sign copies enter, so the operand is unchanged.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvashr_t_0__WITH__TO_t,
                    "rewrite(bvashr(t, 0), (0 == 0)) >> t");
// Amounts of nested shifts add up, but only while the sum fits the width of the term. In four bits
// 3 and 4 join to 7, while 9 and 9 would wrap from 18 to 2 and shift far too little, so that pair
// is left alone.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvashr_bvashr_t_c1__c2__WITH____TO_bvashr_t_bvadd_c1_c2__,
                    "rewrite(bvashr(bvashr(t, c1), c2), const(c1), const(c2), fits(size(t), _c1 + "
                    "c2_)) >> bvashr(t, bvadd(c1, c2))");

// BV_ROL
BROX_GENERATED_RULE(GeneratedRewriteRule_bvrol_n_1_t__WITH__TO_t,
                    "rewrite(bvrol(n_1, t), (n_1 == 0)) >> t");
// Rotating by the full width brings every bit back to its place.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvrol_n_t__WITH__TO_t,
                    "rewrite(bvrol(n, t), (n == size(t))) >> t");
// Takes one full turn off an amount above the width. Repeated use brings it into range: for eight
// bits 19 becomes 11 and then 3.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvrol_n_t__WITH___TO_bvrol_w2_t_,
                    "rewrite(bvrol(n, t), (size(t) < n), w2=_n - size(t)_) >> bvrol(w2, t)");
// Rotations in the same direction add up without loss. The sum may exceed the width and is then
// cut down by the rule before: 5 and 6 on eight bits give 11, then 3.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvrol_n1_bvrol_n2_t___WITH__TO_bvrol_w_t_,
                    "rewrite(bvrol(n1, bvrol(n2, t)), w=_n1 + n2_) >> bvrol(w, t)");

// BV_ROR
BROX_GENERATED_RULE(GeneratedRewriteRule_bvror_n_2_t__WITH__TO_t,
                    "rewrite(bvror(n_2, t), (n_2 == 0)) >> t");
// A full turn to the right is the identity too, as for bvrol.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvror_n_t__WITH__TO_t,
                    "rewrite(bvror(n, t), (n == size(t))) >> t");
// Removes one full turn at a time, as for left rotation: on eight bits an amount of 10 becomes 2.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvror_n_t__WITH___TO_bvror_w2_t_,
                    "rewrite(bvror(n, t), (size(t) < n), w2=_n - size(t)_) >> bvror(w2, t)");
// Joins nested right rotations by adding their amounts; sums beyond the width are left to the
// reducing rule: 7 and 4 on eight bits give 11, then 3.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvror_n1_bvror_n2_t___WITH__TO_bvror_w_t_,
                    "rewrite(bvror(n1, bvror(n2, t)), w=_n1 + n2_) >> bvror(w, t)");

// BV_AND
BROX_GENERATED_RULE(GeneratedRewriteRule_bvand_t_c__WITH___TO_bvand_c_t_,
                    "rewrite(bvand(t, c), const(c), ~const(t)) >> bvand(c, t)");
// Gives commuted conjunctions one operand order; a leading constant is exempt so that it stays in
// front.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvand_t1_t2__WITH___TO_bvand_t2_t1_,
                    "rewrite(bvand(t1, t2), ~const(t1), prec(t2, t1)) >> bvand(t2, t1)");
// Zero clears every bit, so the other operand no longer matters.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvand_0_t__WITH__TO_0,
                    "rewrite(bvand(0, t), (0 == 0)) >> 0");
// All ones is the neutral mask: each bit of t passes through.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvand_ALL1_t__WITH__TO_t,
                    "rewrite(bvand(-1, t), (-1 == -1)) >> t");
// Conjunction is idempotent, so a repeated operand is dropped.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvand_t_t_0__WITH_t_ID_t_0_TO_t,
                    "rewrite(bvand(t, t_0), identity(t, t_0)) >> t");
// In each position either t or its complement is 0, so no bit survives.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvand_t_bvnot_t_0___WITH_t_ID_t_0_TO_0,
                    "rewrite(bvand(t, bvnot(t_0)), identity(t, t_0)) >> 0");
// The mirrored form, with the complement as first operand.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvand_bvnot_t__t_0__WITH_t_ID_t_0_TO_0,
                    "rewrite(bvand(bvnot(t), t_0), identity(t, t_0)) >> 0");
// Cuts the mask at the seam of the concatenation, so each part gets its own smaller mask. For an
// eight-bit c and a three-bit t2, w is 7, w2 is 3 and w3 is 2: t1 is masked with bits 7 to 3 of c
// and t2 with the bits below.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvand_c_concat_t1_t2___WITH_____TO_concat_bvand_extract_w_w2_c__t1__bvand_extract_w3_n_3_c__t2__,
    "rewrite(bvand(c, concat(t1, t2)), const(c), w=_size(c) - 1_, w2=size(t2), w3=_size(t2) - 1_) "
    ">> concat(bvand(extract(w, w2, c), t1), bvand(extract(w3, n_3, c), t2))");
// Pushes the outer mask into both branches and joins the constants. With c1 = 1100, c2 = 0110 and
// c3 = 0011 the new masks are 0100 and 0000, so the second branch becomes 0 and drops out through
// the zero rules.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvand_c1_bvor_bvand_c2_t1__bvand_c3_t2____WITH____TO_bvor_bvand_bvand_c1_c2__t1__bvand_bvand_c1_c3__t2__,
    "rewrite(bvand(c1, bvor(bvand(c2, t1), bvand(c3, t2))), const(c1), const(c2), const(c3)) >> "
    "bvor(bvand(bvand(c1, c2), t1), bvand(bvand(c1, c3), t2))");
// Two nested masks become one: 1100 & (0110 & t) is 0100 & t.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvand_c1_bvand_c2_t___WITH___TO_bvand_bvand_c1_c2__t_,
    "rewrite(bvand(c1, bvand(c2, t)), const(c1), const(c2)) >> bvand(bvand(c1, c2), t)");
// Both concatenations must be cut at the same place. Since the total widths agree, equal widths of
// the high parts imply equal widths of the low parts: 11·01 & 01·11 is 01·01.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvand_concat_t1_t2__concat_t3_t4___WITH__TO_concat_bvand_t1_t3__bvand_t2_t4__,
    "rewrite(bvand(concat(t1, t2), concat(t3, t4)), (size(t1) == size(t3))) >> concat(bvand(t1, "
    "t3), bvand(t2, t4))");

// BV_OR
BROX_GENERATED_RULE(GeneratedRewriteRule_bvor_t_c__WITH___TO_bvor_c_t_,
                    "rewrite(bvor(t, c), const(c), ~const(t)) >> bvor(c, t)");
// Gives commuted disjunctions one operand order, again with constants exempt.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvor_t1_t2__WITH___TO_bvor_t2_t1_,
                    "rewrite(bvor(t1, t2), ~const(t1), prec(t2, t1)) >> bvor(t2, t1)");
// Zero sets no bit, so the other operand is the result.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvor_0_t__WITH__TO_t,
                    "rewrite(bvor(0, t), (0 == 0)) >> t");
// All ones already sets every bit; t is dropped.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvor_ALL1_t__WITH__TO_ALL1,
                    "rewrite(bvor(-1, t), (-1 == -1)) >> -1");
// A repeated operand adds no bits to a disjunction.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvor_t_t_0__WITH_t_ID_t_0_TO_t,
                    "rewrite(bvor(t, t_0), identity(t, t_0)) >> t");
// Joins the constants of nested disjunctions: 0100 | (0010 | t) becomes 0110 | t.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvor_c1_bvor_c2_t___WITH___TO_bvor_bvor_c1_c2__t_,
    "rewrite(bvor(c1, bvor(c2, t)), const(c1), const(c2)) >> bvor(bvor(c1, c2), t)");
// In each position either t or its complement is 1, so every bit is set.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvor_t_bvnot_t_0___WITH_t_ID_t_0_TO_ALL1,
                    "rewrite(bvor(t, bvnot(t_0)), identity(t, t_0)) >> -1");
// The mirrored form, with the complement on the left.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvor_bvnot_t__t_0__WITH_t_ID_t_0_TO_ALL1,
                    "rewrite(bvor(bvnot(t), t_0), identity(t, t_0)) >> -1");
// Splits the operation at the common seam, under the same width condition as for bvand: 10·01 |
// 01·00 is 11·01.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvor_concat_t1_t2__concat_t3_t4___WITH__TO_concat_bvor_t1_t3__bvor_t2_t4__,
    "rewrite(bvor(concat(t1, t2), concat(t3, t4)), (size(t1) == size(t3))) >> concat(bvor(t1, t3), "
    "bvor(t2, t4))");
// Only when the bits of c1 above the low part are 0: or-ing them into
// t would otherwise be lost.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvor_c1_concat_t_c2___WITH______TO_concat_t_bvor_extract_w_n_4_c1__c2__,
    "rewrite(bvor(c1, concat(t, c2)), const(c1), const(c2), ~const(t), fits(size(c2), c1), "
    "w=_size(c2) - 1_) >> concat(t, bvor(extract(w, n_4, c1), c2))");
// The operands do not overlap: the extension is 0 where t2 stands, and c is 0 where t1 stands.
// With t1 = 1010 and t2 = 0110, 00001010 | 01100000 is 01101010, which is t2 followed by t1. The
// size condition makes the two seams coincide.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvor_zext_n_t1__concat_t2_c___WITH____TO_concat_t2_t1_,
                    "rewrite(bvor(zext(n, t1), concat(t2, c)), const(c), (size(c) == size(t1)), (c "
                    "== 0)) >> concat(t2, t1)");

// BV_XOR
BROX_GENERATED_RULE(GeneratedRewriteRule_bvxor_t_c__WITH___TO_bvxor_c_t_,
                    "rewrite(bvxor(t, c), const(c), ~const(t)) >> bvxor(c, t)");
// Gives commuted exclusive ors one operand order, leaving a leading constant in front.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvxor_t1_t2__WITH___TO_bvxor_t2_t1_,
                    "rewrite(bvxor(t1, t2), ~const(t1), prec(t2, t1)) >> bvxor(t2, t1)");
// Exclusive or with 0 flips nothing.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvxor_0_t__WITH__TO_t,
                    "rewrite(bvxor(0, t), (0 == 0)) >> t");
// Exclusive or with all ones flips every bit, which is what bvnot does; the rules for bvnot can
// then apply.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvxor_ALL1_t__WITH__TO_bvnot_t_,
                    "rewrite(bvxor(-1, t), (-1 == -1)) >> bvnot(t)");
// Equal operands cancel bit by bit.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvxor_t_t_0__WITH_t_ID_t_0_TO_0,
                    "rewrite(bvxor(t, t_0), identity(t, t_0)) >> 0");
// t and its complement differ in every position, so each result bit is 1.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvxor_t_bvnot_t_0___WITH_t_ID_t_0_TO_ALL1,
                    "rewrite(bvxor(t, bvnot(t_0)), identity(t, t_0)) >> -1");
// The mirrored form, with the complement on the left.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvxor_bvnot_t__t_0__WITH_t_ID_t_0_TO_ALL1,
                    "rewrite(bvxor(bvnot(t), t_0), identity(t, t_0)) >> -1");

// BV_EXTRACT
BROX_GENERATED_RULE(GeneratedRewriteRule_extract_m_l_bvnot_t___WITH__TO_bvnot_extract_m_l_t__,
                    "rewrite(extract(m, l, bvnot(t)), ) >> bvnot(extract(m, l, t))");
// Bitwise operators work on each position separately, so the slice may be taken from the operands
// first. That moves extractions inwards, where they may meet a concatenation, an extension or
// another extraction.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_extract_m_l_bvand_t1_t2___WITH__TO_bvand_extract_m_l_t1__extract_m_l_t2__,
    "rewrite(extract(m, l, bvand(t1, t2)), ) >> bvand(extract(m, l, t1), extract(m, l, t2))");
// The same inward step for or; both operands are cut to the same range m to l.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_extract_m_l_bvor_t1_t2___WITH__TO_bvor_extract_m_l_t1__extract_m_l_t2__,
    "rewrite(extract(m, l, bvor(t1, t2)), ) >> bvor(extract(m, l, t1), extract(m, l, t2))");
// The same inward step for exclusive or, valid for any range since no bit depends on its
// neighbours.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_extract_m_l_bvxor_t1_t2___WITH__TO_bvxor_extract_m_l_t1__extract_m_l_t2__,
    "rewrite(extract(m, l, bvxor(t1, t2)), ) >> bvxor(extract(m, l, t1), extract(m, l, t2))");
// A slice covering the whole term is the term: bits 7 to 0 of an eight-bit t. Both ends are
// checked, as either alone could still cut bits off.
BROX_GENERATED_RULE(GeneratedRewriteRule_extract_m_l_t__WITH___TO_t,
                    "rewrite(extract(m, l, t), (l == 0), (m == _size(t) - 1_)) >> t");
// The inner slice's low end is the offset of the outer one: extract(3, 1, extract(9, 4, t)) has ll
// = 1 + 4 = 5 and mm = 3 + 4 = 7, giving extract(7, 5, t). The inner upper bound m2 is no longer
// needed.
BROX_GENERATED_RULE(GeneratedRewriteRule_extract_m1_l1_extract_m2_l2_t___WITH___TO_extract_mm_ll_t_,
                    "rewrite(extract(m1, l1, extract(m2, l2, t)), ll=_l1 + l2_, mm=_m1 + l2_) >> "
                    "extract(mm, ll, t)");
// The second operand of a concatenation holds the low bits, so a slice ending below its width
// never touches t1.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_extract_m_l_concat_t1_t2___WITH__TO_extract_m_l_t2_,
    "rewrite(extract(m, l, concat(t1, t2)), (m <= _size(t2) - 1_)) >> extract(m, l, t2)");
// Handles a slice across the seam by taking a piece from each side. With a four-bit t2, m = 6 and
// l = 2, w1 is 2 and w2 is 3: the low three bits of t1 followed by bits 3 to 2 of t2, five bits in
// all.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_extract_m_l_concat_t1_t2___WITH_____TO_concat_extract_w1_n_5_t1__extract_w2_l_t2__,
    "rewrite(extract(m, l, concat(t1, t2)), (size(t2) <= m), (l < size(t2)), w1=_m - size(t2)_, "
    "w2=_size(t2) - 1_) >> concat(extract(w1, n_5, t1), extract(w2, l, t2))");
BROX_GENERATED_RULE(
    GeneratedRewriteRule_extract_m_l_concat_t1_t2___WITH___TO_extract_m_l_t2_,
    "rewrite(extract(m, l, concat(t1, t2)), (m < size(t2)), w2=size(t2)) >> extract(m, l, t2)");
// A slice that starts at or above the width of t2 lies in t1, with both ends lowered by that
// width: for a four-bit t2, extract(7, 5) becomes extract(3, 1, t1).
BROX_GENERATED_RULE(GeneratedRewriteRule_extract_m_l_concat_t1_t2___WITH____TO_extract_w2_w1_t1_,
                    "rewrite(extract(m, l, concat(t1, t2)), (size(t2) <= l), w1=_l - size(t2)_, "
                    "w2=_m - size(t2)_) >> extract(w2, w1, t1)");
// A slice that ends inside the original term never reaches the zeros that were added.
BROX_GENERATED_RULE(GeneratedRewriteRule_extract_m_l_zext_n_t___WITH__TO_extract_m_l_t_,
                    "rewrite(extract(m, l, zext(n, t)), (m < size(t))) >> extract(m, l, t)");
// A slice from bit 0 that reaches into the added zeros is a shorter extension. For an eight-bit t
// and m = 11, mm is 11 - 8 + 1 = 4, so the result has 12 bits as before.
BROX_GENERATED_RULE(GeneratedRewriteRule_extract_m_l_zext_n_t___WITH____TO_zext_mm_t_,
                    "rewrite(extract(m, l, zext(n, t)), (l == 0), (size(t) <= m), mm=__m - "
                    "size(t)_ + 1_) >> zext(mm, t)");
// Below the width of t a sign extension agrees with t itself, so the slice can be taken from t
// directly.
BROX_GENERATED_RULE(GeneratedRewriteRule_extract_m_l_sext_n_t___WITH__TO_extract_m_l_t_,
                    "rewrite(extract(m, l, sext(n, t)), (m < size(t))) >> extract(m, l, t)");
// Keeps fewer copies of the sign bit: for an eight-bit t and m = 9, mm is 2 and the result has 10
// bits.
BROX_GENERATED_RULE(GeneratedRewriteRule_extract_m_l_sext_n_t___WITH____TO_sext_mm_t_,
                    "rewrite(extract(m, l, sext(n, t)), (l == 0), (size(t) <= m), mm=__m - "
                    "size(t)_ + 1_) >> sext(mm, t)");

// EQ
BROX_GENERATED_RULE(GeneratedRewriteRule__extract_m_l_bvlshr_t_c1___EQ_1__WITH______TO_FALSE,
                    "rewrite((extract(m, l, bvlshr(t, c1)) == 1), const(c1), (1 == 1), (m == l), "
                    "(m == _size(t) - 1_), (c1 > 0)) >> false");
// Cancels a common summand. Addition modulo 2^n is invertible, so no solution is lost or gained by
// overflow.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvadd_t1_t2__EQ_t_0__WITH_t1_ID_t_0_TO__t2_EQ_0_,
                    "rewrite((bvadd(t1, t2) == t_0), identity(t1, t_0)) >> (t2 == 0)");
// The same cancellation with the sum on the right of the equality; patterns are written out for
// each side and each position of the summand.
BROX_GENERATED_RULE(GeneratedRewriteRule__t1_EQ_bvadd_t_0_t2___WITH_t1_ID_t_0_TO__t2_EQ_0_,
                    "rewrite((t1 == bvadd(t_0, t2)), identity(t1, t_0)) >> (t2 == 0)");
// Here the term to cancel is the second summand, so t1 is what must be 0.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvadd_t1_t2__EQ_t_0__WITH_t2_ID_t_0_TO__t1_EQ_0_,
                    "rewrite((bvadd(t1, t2) == t_0), identity(t2, t_0)) >> (t1 == 0)");
// The sum is on the right and the term to cancel is its second summand.
BROX_GENERATED_RULE(GeneratedRewriteRule__t2_EQ_bvadd_t1_t_0___WITH_t2_ID_t_0_TO__t1_EQ_0_,
                    "rewrite((t2 == bvadd(t1, t_0)), identity(t2, t_0)) >> (t1 == 0)");
// Solves for t by moving the constant across. In four bits 3 == 5 + t becomes t == 14, since 3 - 5
// wraps to 14.
BROX_GENERATED_RULE(GeneratedRewriteRule__c1_EQ_bvadd_c2_t___WITH___TO__t_EQ_bvsub_c1_c2__,
                    "rewrite((c1 == bvadd(c2, t)), const(c1), const(c2)) >> (t == bvsub(c1, c2))");
// The same step with the sum on the left: 5 + t == 3 also becomes t == 14 in four bits.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvadd_c2_t__EQ_c1__WITH___TO__t_EQ_bvsub_c1_c2__,
                    "rewrite((bvadd(c2, t) == c1), const(c2), const(c1)) >> (t == bvsub(c1, c2))");
// A sum is 0 exactly when one summand is the negation of the other: in four bits 3 + 13 wraps to
// 0, and the negation of 13 is 3.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvadd_t1_t2__EQ_t3__WITH__TO__t1_EQ_bvneg_t2__,
                    "rewrite((bvadd(t1, t2) == t3), (t3 == 0)) >> (t1 == bvneg(t2))");
// The same with the zero on the left of the equality.
BROX_GENERATED_RULE(GeneratedRewriteRule__t3_EQ_bvadd_t1_t2___WITH__TO__t1_EQ_bvneg_t2__,
                    "rewrite((t3 == bvadd(t1, t2)), (t3 == 0)) >> (t1 == bvneg(t2))");
// Moves the subtracted term across: t1 - t2 == t2 becomes t1 == t2 + t2, as with 10 - 5 == 5. The
// negation disappears, and the doubled term can go on to the rules for bvadd.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvadd_t1_bvneg_t2___EQ_t_0__WITH_t2_ID_t_0_TO__t1_EQ_bvadd_t2_t2__,
    "rewrite((bvadd(t1, bvneg(t2)) == t_0), identity(t2, t_0)) >> (t1 == bvadd(t2, t2))");
// The same with the difference on the right. It holds with wrap-around too: in four bits, t2 = 12
// and t1 = 8 give 8 - 12 = 12, and 12 + 12 = 8.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__t2_EQ_bvadd_t1_bvneg_t_0____WITH_t2_ID_t_0_TO__t1_EQ_bvadd_t2_t2__,
    "rewrite((t2 == bvadd(t1, bvneg(t_0))), identity(t2, t_0)) >> (t1 == bvadd(t2, t2))");
// Drops a summand found on both sides. This rule and the next three cover its possible positions;
// here it comes first in both sums.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvadd_t1_t2__EQ_bvadd_t_0_t3___WITH_t1_ID_t_0_TO__t2_EQ_t3_,
    "rewrite((bvadd(t1, t2) == bvadd(t_0, t3)), identity(t1, t_0)) >> (t2 == t3)");
// The shared summand is first on the left side and second on the right side.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvadd_t1_t2__EQ_bvadd_t3_t_0___WITH_t1_ID_t_0_TO__t2_EQ_t3_,
    "rewrite((bvadd(t1, t2) == bvadd(t3, t_0)), identity(t1, t_0)) >> (t2 == t3)");
// The shared summand is second on the left side and first on the right side.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvadd_t1_t2__EQ_bvadd_t_0_t3___WITH_t2_ID_t_0_TO__t1_EQ_t3_,
    "rewrite((bvadd(t1, t2) == bvadd(t_0, t3)), identity(t2, t_0)) >> (t1 == t3)");
// The shared summand is second in both sums.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvadd_t1_t2__EQ_bvadd_t3_t_0___WITH_t2_ID_t_0_TO__t1_EQ_t3_,
    "rewrite((bvadd(t1, t2) == bvadd(t3, t_0)), identity(t2, t_0)) >> (t1 == t3)");
// From t1 - t2 == t3 - t1, adding t1 to both sides isolates t3: with t1 = 5 and t2 = 2, t3 is 10 -
// 2 = 8, and both sides are 3.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvadd_t1_bvneg_t2___EQ_bvadd_t3_bvneg_t_0____WITH_t1_ID_t_0_TO__t3_EQ_bvsub_bvadd_t1_t1__t2__,
    "rewrite((bvadd(t1, bvneg(t2)) == bvadd(t3, bvneg(t_0))), identity(t1, t_0)) >> (t3 == "
    "bvsub(bvadd(t1, t1), t2))");
// t1 - t2 == t2 - t3 holds exactly when t1 == (t2 + t2) - t3.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvadd_t1_bvneg_t2___EQ_bvadd_t_0_bvneg_t3____WITH_t2_ID_t_0_TO__t1_EQ_bvsub_bvadd_t2_t2__t3__,
    "rewrite((bvadd(t1, bvneg(t2)) == bvadd(t_0, bvneg(t3))), identity(t2, t_0)) >> (t1 == "
    "bvsub(bvadd(t2, t2), t3))");
// Gathers both constants on one side, leaving t1 alone: 3 + t1 == 10 + t2 becomes t1 == 7 + t2. In
// four bits a negative difference wraps, so constants 9 and 4 give 11.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvadd_c1_t1__EQ_bvadd_c2_t2___WITH___TO__t1_EQ_bvadd_bvsub_c2_c1__t2__,
    "rewrite((bvadd(c1, t1) == bvadd(c2, t2)), const(c1), const(c2)) >> (t1 == bvadd(bvsub(c2, "
    "c1), t2))");
// Recognizes a triple product that is merely regrouped. Multiplication modulo 2^n is associative
// and commutative, so both sides are always equal, and no multiplier has to be encoded to show it.
// The following rules do the same for other orders of the factors.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvmul_t1_bvmul_t2_t3___EQ_bvmul_bvmul_t_0_t_1__t_2___WITH_t1_ID_t_0_t2_ID_t_1_t3_ID_t_2_TO_TRUE,
    "rewrite((bvmul(t1, bvmul(t2, t3)) == bvmul(bvmul(t_0, t_1), t_2)), identity(t1, t_0), "
    "identity(t2, t_1), identity(t3, t_2)) >> true");
// The right side groups the factors as (t2*t1)*t3.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvmul_t1_bvmul_t2_t3___EQ_bvmul_bvmul_t_0_t_1__t_2___WITH_t2_ID_t_0_t1_ID_t_1_t3_ID_t_2_TO_TRUE,
    "rewrite((bvmul(t1, bvmul(t2, t3)) == bvmul(bvmul(t_0, t_1), t_2)), identity(t2, t_0), "
    "identity(t1, t_1), identity(t3, t_2)) >> true");
// The right side groups the factors as (t3*t1)*t2.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvmul_t1_bvmul_t2_t3___EQ_bvmul_bvmul_t_0_t_1__t_2___WITH_t3_ID_t_0_t1_ID_t_1_t2_ID_t_2_TO_TRUE,
    "rewrite((bvmul(t1, bvmul(t2, t3)) == bvmul(bvmul(t_0, t_1), t_2)), identity(t3, t_0), "
    "identity(t1, t_1), identity(t2, t_2)) >> true");
// The right side groups the factors as (t1*t3)*t2.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvmul_t1_bvmul_t2_t3___EQ_bvmul_bvmul_t_0_t_1__t_2___WITH_t1_ID_t_0_t3_ID_t_1_t2_ID_t_2_TO_TRUE,
    "rewrite((bvmul(t1, bvmul(t2, t3)) == bvmul(bvmul(t_0, t_1), t_2)), identity(t1, t_0), "
    "identity(t3, t_1), identity(t2, t_2)) >> true");
// Both sides are nested to the right, with the last factor moved to the front: t3*(t1*t2).
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvmul_t1_bvmul_t2_t3___EQ_bvmul_t_0_bvmul_t_1_t_2____WITH_t3_ID_t_0_t1_ID_t_1_t2_ID_t_2_TO_TRUE,
    "rewrite((bvmul(t1, bvmul(t2, t3)) == bvmul(t_0, bvmul(t_1, t_2))), identity(t3, t_0), "
    "identity(t1, t_1), identity(t2, t_2)) >> true");
// Both sides are nested to the right, with the factors in reverse: t3*(t2*t1).
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvmul_t1_bvmul_t2_t3___EQ_bvmul_t_0_bvmul_t_1_t_2____WITH_t3_ID_t_0_t2_ID_t_1_t1_ID_t_2_TO_TRUE,
    "rewrite((bvmul(t1, bvmul(t2, t3)) == bvmul(t_0, bvmul(t_1, t_2))), identity(t3, t_0), "
    "identity(t2, t_1), identity(t1, t_2)) >> true");
// Pure regrouping, with the left-nested product on the left side of the equality and the factors
// in the same order.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvmul_bvmul_t1_t2__t3__EQ_bvmul_t_0_bvmul_t_1_t_2____WITH_t1_ID_t_0_t2_ID_t_1_t3_ID_t_2_TO_TRUE,
    "rewrite((bvmul(bvmul(t1, t2), t3) == bvmul(t_0, bvmul(t_1, t_2))), identity(t1, t_0), "
    "identity(t2, t_1), identity(t3, t_2)) >> true");
// Multiplying by -1 is negation, which maps only 0 to 0, so the factor can be dropped.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvmul_ALL1_t1__EQ_t2__WITH___TO__t1_EQ_0_,
                    "rewrite((bvmul(-1, t1) == t2), (-1 == -1), (t2 == 0)) >> (t1 == 0)");
// The same with the zero on the left of the equality.
BROX_GENERATED_RULE(GeneratedRewriteRule__t2_EQ_bvmul_ALL1_t1___WITH___TO__t1_EQ_0_,
                    "rewrite((t2 == bvmul(-1, t1)), (-1 == -1), (t2 == 0)) >> (t1 == 0)");
// Multiplies out t1*(t2 - 1) == 0 into t1*t2 == t1. Neither factor has to be 0 for this: in four
// bits t1 = 4 and t2 = 5 give 4*4 = 16, which wraps to 0, and 4*5 = 20 wraps to 4.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvmul_t1_bvadd_ALL1_t2___EQ_0__WITH___TO__t1_EQ_bvmul_t1_t2__,
    "rewrite((bvmul(t1, bvadd(-1, t2)) == 0), (-1 == -1), (0 == 0)) >> (t1 == bvmul(t1, t2))");
// The same with the factors exchanged: in four bits t2 = 3 and t1 = 8 give 2*8, which wraps to 0,
// and 8*3 = 24 wraps to 8.
BROX_GENERATED_RULE(
    GeneratedRewriteRule__bvmul_bvadd_ALL1_t2__t1__EQ_0__WITH___TO__t1_EQ_bvmul_t1_t2__,
    "rewrite((bvmul(bvadd(-1, t2), t1) == 0), (-1 == -1), (0 == 0)) >> (t1 == bvmul(t1, t2))");
// A difference of 0 means equal terms; here the difference is written as -1*t1 + t2.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvadd_bvmul_ALL1_t1__t2__EQ_0__WITH___TO__t1_EQ_t2_,
                    "rewrite((bvadd(bvmul(-1, t1), t2) == 0), (-1 == -1), (0 == 0)) >> (t1 == t2)");
// The same difference with the multiplied term as second summand.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvadd_t2_bvmul_ALL1_t1___EQ_0__WITH___TO__t1_EQ_t2_,
                    "rewrite((bvadd(t2, bvmul(-1, t1)) == 0), (-1 == -1), (0 == 0)) >> (t1 == t2)");
BROX_GENERATED_RULE(GeneratedRewriteRule__bvadd_t1_bvmul_ALL1_t2___EQ_0__WITH___TO__t1_EQ_t2_,
                    "rewrite((bvadd(t1, bvmul(-1, t2)) == 0), (-1 == -1), (0 == 0)) >> (t1 == t2)");
BROX_GENERATED_RULE(GeneratedRewriteRule__bvadd_bvmul_ALL1_t2__t1__EQ_0__WITH___TO__t1_EQ_t2_,
                    "rewrite((bvadd(bvmul(-1, t2), t1) == 0), (-1 == -1), (0 == 0)) >> (t1 == t2)");
// Or-ing can only add bits, so c1 | t is at least c1 as an unsigned number. With c1 = 8 and c2 = 5
// equality is impossible.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvor_c1_t__EQ_c2__WITH____TO_FALSE,
                    "rewrite((bvor(c1, t) == c2), const(c1), const(c2), (c1 > c2)) >> false");
// The same bound with the constant c2 on the left of the equality.
BROX_GENERATED_RULE(GeneratedRewriteRule__c2_EQ_bvor_c1_t___WITH____TO_FALSE,
                    "rewrite((c2 == bvor(c1, t)), const(c2), const(c1), (c1 > c2)) >> false");
// Negation maps distinct values to distinct values, so it can be removed from both sides.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvneg_t1__EQ_bvneg_t2___WITH__TO__t1_EQ_t2_,
                    "rewrite((bvneg(t1) == bvneg(t2)), ) >> (t1 == t2)");
// In one bit every value is its own negation, as -1 wraps to 1. At larger widths this holds only
// for some values, hence the size condition.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvneg_t__EQ_t_0__WITH_t_ID_t_0__TO_TRUE,
                    "rewrite((bvneg(t) == t_0), identity(t, t_0), (size(t) == 1)) >> true");
// The one-bit case with the negation on the right.
BROX_GENERATED_RULE(GeneratedRewriteRule__t_EQ_bvneg_t_0___WITH_t_ID_t_0__TO_TRUE,
                    "rewrite((t == bvneg(t_0)), identity(t, t_0), (size(t) == 1)) >> true");
// Moves the negation to the constant, where it can be evaluated: in four bits -t == 3 becomes t ==
// 13.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvneg_t__EQ_c__WITH__TO__t_EQ_bvneg_c__,
                    "rewrite((bvneg(t) == c), const(c)) >> (t == bvneg(c))");
// The same with the constant on the left; the result again has t on the left.
BROX_GENERATED_RULE(GeneratedRewriteRule__c_EQ_bvneg_t___WITH__TO__t_EQ_bvneg_c__,
                    "rewrite((c == bvneg(t)), const(c)) >> (t == bvneg(c))");
// Complements the constant in place of the term: ~t == 0101 becomes t == 1010.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvnot_t__EQ_c__WITH__TO__t_EQ_bvnot_c__,
                    "rewrite((bvnot(t) == c), const(c)) >> (t == bvnot(c))");
// The same with the constant on the left of the equality.
BROX_GENERATED_RULE(GeneratedRewriteRule__c_EQ_bvnot_t___WITH__TO__t_EQ_bvnot_c__,
                    "rewrite((c == bvnot(t)), const(c)) >> (t == bvnot(c))");
// Complement is its own inverse, so equal complements mean equal operands.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvnot_t1__EQ_bvnot_t2___WITH__TO__t1_EQ_t2_,
                    "rewrite((bvnot(t1) == bvnot(t2)), ) >> (t1 == t2)");
// A value and its complement differ in every bit, so they are never equal.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvnot_t__EQ_t_0__WITH_t_ID_t_0_TO_FALSE,
                    "rewrite((bvnot(t) == t_0), identity(t, t_0)) >> false");
// The same contradiction with the complement on the right.
BROX_GENERATED_RULE(GeneratedRewriteRule__t_EQ_bvnot_t_0___WITH_t_ID_t_0_TO_FALSE,
                    "rewrite((t == bvnot(t_0)), identity(t, t_0)) >> false");
// An exclusive or is 0 exactly where the operands agree, so 0 in every position means that they
// are equal.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvxor_t1_t2__EQ_t3__WITH__TO__t1_EQ_t2_,
                    "rewrite((bvxor(t1, t2) == t3), (t3 == 0)) >> (t1 == t2)");
// The same with the zero on the left.
BROX_GENERATED_RULE(GeneratedRewriteRule__t3_EQ_bvxor_t1_t2___WITH__TO__t1_EQ_t2_,
                    "rewrite((t3 == bvxor(t1, t2)), (t3 == 0)) >> (t1 == t2)");
// All ones means that the operands differ in every position, so one is the complement of the
// other.
BROX_GENERATED_RULE(GeneratedRewriteRule__bvxor_t1_t2__EQ_t3__WITH__TO__bvnot_t1__EQ_t2_,
                    "rewrite((bvxor(t1, t2) == t3), (t3 == -1)) >> (bvnot(t1) == t2)");
// The same with all ones on the left.
BROX_GENERATED_RULE(GeneratedRewriteRule__t3_EQ_bvxor_t1_t2___WITH__TO__bvnot_t1__EQ_t2_,
                    "rewrite((t3 == bvxor(t1, t2)), (t3 == -1)) >> (bvnot(t1) == t2)");
// The added bits are 0 in any case, so only t1 decides. This holds for an extension by 0 bits as
// well and needs no guard.
BROX_GENERATED_RULE(GeneratedRewriteRule__zext_n_t1__EQ_t2__WITH__TO__t1_EQ_0_,
                    "rewrite((zext(n, t1) == t2), (t2 == 0)) >> (t1 == 0)");
// The same with the zero on the left.
BROX_GENERATED_RULE(GeneratedRewriteRule__t2_EQ_zext_n_t1___WITH__TO__t1_EQ_0_,
                    "rewrite((t2 == zext(n, t1)), (t2 == 0)) >> (t1 == 0)");
// An extension by 0 bits equals all ones exactly when its operand does.
BROX_GUARDED_GENERATED_RULE(GeneratedRewriteRule__zext_n_t__EQ_t2__WITH___TO_FALSE,
                            "rewrite((zext(n, t) == t2), (t2 == -1), (t2 > 0)) >> false",
                            "(n > 0)");
// With at least one added bit the extension has a 0 at the top and cannot be all ones. The guard
// on n keeps out the extension by 0 bits, where equality is still possible.
BROX_GUARDED_GENERATED_RULE(GeneratedRewriteRule__t2_EQ_zext_n_t___WITH___TO_FALSE,
                            "rewrite((t2 == zext(n, t)), (t2 == -1), (t2 > 0)) >> false",
                            "(n > 0)");
// Copies of the sign bit are 0 when t1 is 0, and any set bit of t1 remains in the result, so the
// comparison can be made at the narrower width.
BROX_GENERATED_RULE(GeneratedRewriteRule__sext_n_t1__EQ_t2__WITH__TO__t1_EQ_0_,
                    "rewrite((sext(n, t1) == t2), (t2 == 0)) >> (t1 == 0)");
// The same with the zero on the left.
BROX_GENERATED_RULE(GeneratedRewriteRule__t2_EQ_sext_n_t1___WITH__TO__t1_EQ_0_,
                    "rewrite((t2 == sext(n, t1)), (t2 == 0)) >> (t1 == 0)");
// If t1 is all ones, so are the copies of its sign bit; otherwise some 0 of t1 is still visible.
// Unlike for zext, this equality remains satisfiable.
BROX_GENERATED_RULE(GeneratedRewriteRule__sext_n_t1__EQ_t2__WITH__TO__t1_EQ_ALL1_,
                    "rewrite((sext(n, t1) == t2), (t2 == -1)) >> (t1 == -1)");
// The same with all ones on the left.
BROX_GENERATED_RULE(GeneratedRewriteRule__t2_EQ_sext_n_t1___WITH__TO__t1_EQ_ALL1_,
                    "rewrite((t2 == sext(n, t1)), (t2 == -1)) >> (t1 == -1)");

// BV_CONCAT
BROX_GENERATED_RULE(GeneratedRewriteRule_concat_c1_concat_c2_t___WITH____TO_concat_concat_c1_c2__t_,
                    "rewrite(concat(c1, concat(c2, t)), const(c1), const(c2), ~const(t)) >> "
                    "concat(concat(c1, c2), t)");
// Nests concatenations to the right. Both leading parts must be non-constant, so this rule does
// not undo the one before, which groups leading constants to the left.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_concat_concat_t1_t2__t3__WITH___TO_concat_t1_concat_t2_t3__,
    "rewrite(concat(concat(t1, t2), t3), ~const(t1), ~const(t2)) >> concat(t1, concat(t2, t3))");
// Regroups when the two trailing parts are constants, so that they become neighbours and can be
// joined into one: (t ++ 01) ++ 10 becomes t ++ 0110.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_concat_concat_t1_t2__t3__WITH____TO_concat_t1_concat_t2_t3__,
    "rewrite(concat(concat(t1, t2), t3), ~const(t1), const(t2), const(t3)) >> concat(t1, "
    "concat(t2, t3))");

// BV_SEXT
BROX_GENERATED_RULE(GeneratedRewriteRule_sext_n_t__WITH__TO_t,
                    "rewrite(sext(n, t), (n == 0)) >> t");
// Extending twice repeats the same sign bit, so the added widths sum up: 3 after 5 is an extension
// by 8.
BROX_GENERATED_RULE(GeneratedRewriteRule_sext_n1_sext_n2_t___WITH__TO_sext_s_t_,
                    "rewrite(sext(n1, sext(n2, t)), s=_n1 + n2_) >> sext(s, t)");
// With t2 equal to 0 the sign bit is 0, so the sign extension adds zeros just like t2 does. For n
// = 4 and a three-bit t2, w is 7 and the result is zext(7, t).
BROX_GENERATED_RULE(
    GeneratedRewriteRule_sext_n_concat_t2_t___WITH___TO_zext_w_t_,
    "rewrite(sext(n, concat(t2, t)), varvalue(t2, 0), w=_n + size(t2)_) >> zext(w, t)");

// BV_ZEXT
BROX_GENERATED_RULE(GeneratedRewriteRule_zext_n_t__WITH__TO_t,
                    "rewrite(zext(n, t), (n == 0)) >> t");
// Zeros added in two steps are the same as zeros added at once: n1 = 2 and n2 = 6 give an
// extension by 8.
BROX_GENERATED_RULE(GeneratedRewriteRule_zext_n1_zext_n2_t___WITH__TO_zext_s_t_,
                    "rewrite(zext(n1, zext(n2, t)), s=_n1 + n2_) >> zext(s, t)");
// A leading zero part counts as part of the extension: n = 1 and a seven-bit t2 give zext(8, t),
// of the same total width.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_zext_n_concat_t2_t___WITH___TO_zext_w_t_,
    "rewrite(zext(n, concat(t2, t)), varvalue(t2, 0), w=_n + size(t2)_) >> zext(w, t)");

namespace {

// The comma fold appends one new object per type, strictly from left to right, so the order of the
// template arguments becomes the order in the vector.
template <class... R>
void add(std::vector<std::unique_ptr<TermNormalizer::norm_fun>>& out) {
  // One owner type for every rule: a unique pointer of each rule's own type
  // would be code generated a hundred and eighty times over.
  (out.push_back(std::unique_ptr<TermNormalizer::norm_fun>(new R())), ...);
}

}  // namespace

// Creates a fresh set of rule objects on each call and hands their ownership to the caller.
std::vector<std::unique_ptr<TermNormalizer::norm_fun>> make_standard_bv_rules() {
  std::vector<std::unique_ptr<TermNormalizer::norm_fun>> rules;
  // Reserves capacity only. If rules are added or removed and this number is not adapted, the
  // vector still grows correctly, at the cost of a reallocation.
  rules.reserve(179);
  // Declaring a rule above does not activate it; only the types listed here take part. Keep
  // special cases ahead of general ones: bvsub(t, t) is to give 0 before the general rule rewrites
  // the subtraction, and a one-bit sum is turned into bvxor only after the other bvadd rules.
  add<GeneratedRewriteRule_bvneg_bvneg_t___WITH__TO_t,
      GeneratedRewriteRule_bvnot_bvnot_t___WITH__TO_t,
      GeneratedRewriteRule_bvult_t_0__WITH__TO_FALSE,
      GeneratedRewriteRule_bvult_0_t__WITH__TO_NOT__t_EQ_0__,
      GeneratedRewriteRule_bvult_t_1__WITH__TO__t_EQ_0_,
      GeneratedRewriteRule_bvult_ALL1_t__WITH__TO_FALSE,
      GeneratedRewriteRule_bvult_t_ALL1__WITH__TO_NOT__t_EQ_ALL1__,
      GeneratedRewriteRule_bvult_t_t_0__WITH_t_ID_t_0_TO_FALSE,
      GeneratedRewriteRule_bvule_t_t_0__WITH_t_ID_t_0_TO_TRUE,
      GeneratedRewriteRule_bvule_t1_t2__WITH__TO_NOT_bvult_t2_t1__,
      GeneratedRewriteRule_bvslt_t_t_0__WITH_t_ID_t_0_TO_FALSE,
      GeneratedRewriteRule_bvslt_t_0__WITH___TO__extract_msb_msb_t__EQ_1_,
      GeneratedRewriteRule_bvsle_t_t_0__WITH_t_ID_t_0_TO_TRUE,
      GeneratedRewriteRule_bvsle_t1_t2__WITH__TO_NOT_bvslt_t2_t1__,
      GeneratedRewriteRule_bvadd_t_c__WITH___TO_bvadd_c_t_,
      GeneratedRewriteRule_bvadd_t1_t2__WITH___TO_bvadd_t2_t1_,
      GeneratedRewriteRule_bvadd_0_t__WITH__TO_t,
      GeneratedRewriteRule_bvadd_bvneg_t__t_0__WITH_t_ID_t_0_TO_0,
      GeneratedRewriteRule_bvadd_t_bvneg_t_0___WITH_t_ID_t_0_TO_0,
      GeneratedRewriteRule_bvadd_c1_bvadd_c2_t___WITH___TO_bvadd_bvadd_c1_c2__t_,
      GeneratedRewriteRule_bvadd_bvadd_c_t1__t2__WITH__TO_bvadd_c_bvadd_t1_t2__,
      GeneratedRewriteRule_bvadd_t2_bvadd_c_t1___WITH__TO_bvadd_c_bvadd_t1_t2__,
      GeneratedRewriteRule_bvadd_t_t_0__WITH_t_ID_t_0__TO_bvmul_2_t_,
      GeneratedRewriteRule_bvadd_bvmul_c1_t1__bvmul_c2_t2___WITH___c1_ID_c2_TO_bvmul_c1_bvadd_t1_t2__,
      GeneratedRewriteRule_bvadd_bvmul_c1_t__bvmul_c2_t_0___WITH___t_ID_t_0_TO_bvmul_bvadd_c1_c2__t_,
      GeneratedRewriteRule_bvadd_bvmul_t1_t2__bvmul_t_0_t3___WITH_t1_ID_t_0_TO_bvmul_t1_bvadd_t2_t3__,
      GeneratedRewriteRule_bvadd_bvmul_t1_t2__bvmul_t3_t_0___WITH_t1_ID_t_0_TO_bvmul_t1_bvadd_t2_t3__,
      GeneratedRewriteRule_bvadd_bvmul_t1_t2__bvmul_t_0_t3___WITH_t2_ID_t_0_TO_bvmul_t2_bvadd_t1_t3__,
      GeneratedRewriteRule_bvadd_bvmul_t1_t2__bvmul_t3_t_0___WITH_t2_ID_t_0_TO_bvmul_t2_bvadd_t1_t3__,
      GeneratedRewriteRule_bvadd_t1_t2__WITH__TO_bvxor_t1_t2_,
      GeneratedRewriteRule_bvsub_t_t_0__WITH_t_ID_t_0_TO_0,
      GeneratedRewriteRule_bvsub_t1_t2__WITH__TO_bvadd_t1_bvneg_t2__,
      GeneratedRewriteRule_bvmul_t_c__WITH___TO_bvmul_c_t_,
      GeneratedRewriteRule_bvmul_t1_t2__WITH___TO_bvmul_t2_t1_,
      GeneratedRewriteRule_bvmul_0_t__WITH__TO_0, GeneratedRewriteRule_bvmul_1_t__WITH__TO_t,
      GeneratedRewriteRule_bvmul_t1_t2__WITH__TO_bvlshl_t2_n_,
      GeneratedRewriteRule_bvmul_t1_t2__WITH__TO_bvlshl_t1_n_,
      GeneratedRewriteRule_bvmul_t1_t2__WITH__TO_bvlshl_bvneg_t2__n_,
      GeneratedRewriteRule_bvmul_c1_bvadd_c2_t___WITH___TO_bvadd_bvmul_c1_c2__bvmul_c1_t__,
      GeneratedRewriteRule_bvmul_c1_bvmul_c2_t___WITH___TO_bvmul_bvmul_c1_c2__t_,
      GeneratedRewriteRule_bvmul_t1_bvmul_c_t2___WITH__TO_bvmul_c_bvmul_t1_t2__,
      GeneratedRewriteRule_bvmul_bvmul_c_t2__t1__WITH__TO_bvmul_c_bvmul_t1_t2__,
      GeneratedRewriteRule_bvudiv_t_1__WITH__TO_t,
      GeneratedRewriteRule_bvudiv_t1_t2__WITH__TO_bvlshr_t1_n_,
      GeneratedRewriteRule_bvsdiv_t_1__WITH__TO_t, GeneratedRewriteRule_bvurem_t_1__WITH__TO_0,
      GeneratedRewriteRule_bvsrem_t_1__WITH__TO_0, GeneratedRewriteRule_bvlshl_0_t__WITH__TO_0,
      GeneratedRewriteRule_bvlshl_t_0__WITH__TO_t, GeneratedRewriteRule_bvlshl_t1_t2__WITH__TO_0,
      GeneratedRewriteRule_bvlshl_bvor_t1_t2__c__WITH__TO_bvor_bvlshl_t1_c__bvlshl_t2_c__,
      GeneratedRewriteRule_bvlshl_bvand_t1_t2__c__WITH__TO_bvand_bvlshl_t1_c__bvlshl_t2_c__,
      GeneratedRewriteRule_bvlshr_0_t__WITH__TO_0, GeneratedRewriteRule_bvlshr_t_0__WITH__TO_t,
      GeneratedRewriteRule_bvlshr_t1_t2__WITH__TO_0,
      GeneratedRewriteRule_bvlshr_bvor_t1_t2__c__WITH__TO_bvor_bvlshr_t1_c__bvlshr_t2_c__,
      GeneratedRewriteRule_bvlshr_bvand_t1_t2__c__WITH__TO_bvand_bvlshr_t1_c__bvlshr_t2_c__,
      GeneratedRewriteRule_bvlshr_bvxor_t1_t2__c__WITH__TO_bvxor_bvlshr_t1_c__bvlshr_t2_c__,
      GeneratedRewriteRule_bvashr_0_t__WITH__TO_0,
      GeneratedRewriteRule_bvashr_ALL1_t__WITH__TO_ALL1,
      GeneratedRewriteRule_bvashr_t_0__WITH__TO_t,
      GeneratedRewriteRule_bvashr_bvashr_t_c1__c2__WITH____TO_bvashr_t_bvadd_c1_c2__,
      GeneratedRewriteRule_bvrol_n_1_t__WITH__TO_t, GeneratedRewriteRule_bvrol_n_t__WITH__TO_t,
      GeneratedRewriteRule_bvrol_n_t__WITH___TO_bvrol_w2_t_,
      GeneratedRewriteRule_bvrol_n1_bvrol_n2_t___WITH__TO_bvrol_w_t_,
      GeneratedRewriteRule_bvror_n_2_t__WITH__TO_t, GeneratedRewriteRule_bvror_n_t__WITH__TO_t,
      GeneratedRewriteRule_bvror_n_t__WITH___TO_bvror_w2_t_,
      GeneratedRewriteRule_bvror_n1_bvror_n2_t___WITH__TO_bvror_w_t_,
      GeneratedRewriteRule_bvand_t_c__WITH___TO_bvand_c_t_,
      GeneratedRewriteRule_bvand_t1_t2__WITH___TO_bvand_t2_t1_,
      GeneratedRewriteRule_bvand_0_t__WITH__TO_0, GeneratedRewriteRule_bvand_ALL1_t__WITH__TO_t,
      GeneratedRewriteRule_bvand_t_t_0__WITH_t_ID_t_0_TO_t,
      GeneratedRewriteRule_bvand_t_bvnot_t_0___WITH_t_ID_t_0_TO_0,
      GeneratedRewriteRule_bvand_bvnot_t__t_0__WITH_t_ID_t_0_TO_0,
      GeneratedRewriteRule_bvand_c_concat_t1_t2___WITH_____TO_concat_bvand_extract_w_w2_c__t1__bvand_extract_w3_n_3_c__t2__,
      GeneratedRewriteRule_bvand_c1_bvor_bvand_c2_t1__bvand_c3_t2____WITH____TO_bvor_bvand_bvand_c1_c2__t1__bvand_bvand_c1_c3__t2__,
      GeneratedRewriteRule_bvand_c1_bvand_c2_t___WITH___TO_bvand_bvand_c1_c2__t_,
      GeneratedRewriteRule_bvand_concat_t1_t2__concat_t3_t4___WITH__TO_concat_bvand_t1_t3__bvand_t2_t4__,
      GeneratedRewriteRule_bvor_t_c__WITH___TO_bvor_c_t_,
      GeneratedRewriteRule_bvor_t1_t2__WITH___TO_bvor_t2_t1_,
      GeneratedRewriteRule_bvor_0_t__WITH__TO_t, GeneratedRewriteRule_bvor_ALL1_t__WITH__TO_ALL1,
      GeneratedRewriteRule_bvor_t_t_0__WITH_t_ID_t_0_TO_t,
      GeneratedRewriteRule_bvor_c1_bvor_c2_t___WITH___TO_bvor_bvor_c1_c2__t_,
      GeneratedRewriteRule_bvor_t_bvnot_t_0___WITH_t_ID_t_0_TO_ALL1,
      GeneratedRewriteRule_bvor_bvnot_t__t_0__WITH_t_ID_t_0_TO_ALL1,
      GeneratedRewriteRule_bvor_concat_t1_t2__concat_t3_t4___WITH__TO_concat_bvor_t1_t3__bvor_t2_t4__,
      GeneratedRewriteRule_bvor_c1_concat_t_c2___WITH______TO_concat_t_bvor_extract_w_n_4_c1__c2__,
      GeneratedRewriteRule_bvor_zext_n_t1__concat_t2_c___WITH____TO_concat_t2_t1_,
      GeneratedRewriteRule_bvxor_t_c__WITH___TO_bvxor_c_t_,
      GeneratedRewriteRule_bvxor_t1_t2__WITH___TO_bvxor_t2_t1_,
      GeneratedRewriteRule_bvxor_0_t__WITH__TO_t,
      GeneratedRewriteRule_bvxor_ALL1_t__WITH__TO_bvnot_t_,
      GeneratedRewriteRule_bvxor_t_t_0__WITH_t_ID_t_0_TO_0,
      GeneratedRewriteRule_bvxor_t_bvnot_t_0___WITH_t_ID_t_0_TO_ALL1,
      GeneratedRewriteRule_bvxor_bvnot_t__t_0__WITH_t_ID_t_0_TO_ALL1,
      GeneratedRewriteRule_extract_m_l_bvnot_t___WITH__TO_bvnot_extract_m_l_t__,
      GeneratedRewriteRule_extract_m_l_bvand_t1_t2___WITH__TO_bvand_extract_m_l_t1__extract_m_l_t2__,
      GeneratedRewriteRule_extract_m_l_bvor_t1_t2___WITH__TO_bvor_extract_m_l_t1__extract_m_l_t2__,
      GeneratedRewriteRule_extract_m_l_bvxor_t1_t2___WITH__TO_bvxor_extract_m_l_t1__extract_m_l_t2__,
      GeneratedRewriteRule_extract_m_l_t__WITH___TO_t,
      GeneratedRewriteRule_extract_m1_l1_extract_m2_l2_t___WITH___TO_extract_mm_ll_t_,
      GeneratedRewriteRule_extract_m_l_concat_t1_t2___WITH__TO_extract_m_l_t2_,
      GeneratedRewriteRule_extract_m_l_concat_t1_t2___WITH_____TO_concat_extract_w1_n_5_t1__extract_w2_l_t2__,
      GeneratedRewriteRule_extract_m_l_concat_t1_t2___WITH___TO_extract_m_l_t2_,
      GeneratedRewriteRule_extract_m_l_concat_t1_t2___WITH____TO_extract_w2_w1_t1_,
      GeneratedRewriteRule_extract_m_l_zext_n_t___WITH__TO_extract_m_l_t_,
      GeneratedRewriteRule_extract_m_l_zext_n_t___WITH____TO_zext_mm_t_,
      GeneratedRewriteRule_extract_m_l_sext_n_t___WITH__TO_extract_m_l_t_,
      GeneratedRewriteRule_extract_m_l_sext_n_t___WITH____TO_sext_mm_t_,
      GeneratedRewriteRule__extract_m_l_bvlshr_t_c1___EQ_1__WITH______TO_FALSE,
      GeneratedRewriteRule__bvadd_t1_t2__EQ_t_0__WITH_t1_ID_t_0_TO__t2_EQ_0_,
      GeneratedRewriteRule__t1_EQ_bvadd_t_0_t2___WITH_t1_ID_t_0_TO__t2_EQ_0_,
      GeneratedRewriteRule__bvadd_t1_t2__EQ_t_0__WITH_t2_ID_t_0_TO__t1_EQ_0_,
      GeneratedRewriteRule__t2_EQ_bvadd_t1_t_0___WITH_t2_ID_t_0_TO__t1_EQ_0_,
      GeneratedRewriteRule__c1_EQ_bvadd_c2_t___WITH___TO__t_EQ_bvsub_c1_c2__,
      GeneratedRewriteRule__bvadd_c2_t__EQ_c1__WITH___TO__t_EQ_bvsub_c1_c2__,
      GeneratedRewriteRule__bvadd_t1_t2__EQ_t3__WITH__TO__t1_EQ_bvneg_t2__,
      GeneratedRewriteRule__t3_EQ_bvadd_t1_t2___WITH__TO__t1_EQ_bvneg_t2__,
      GeneratedRewriteRule__bvadd_t1_bvneg_t2___EQ_t_0__WITH_t2_ID_t_0_TO__t1_EQ_bvadd_t2_t2__,
      GeneratedRewriteRule__t2_EQ_bvadd_t1_bvneg_t_0____WITH_t2_ID_t_0_TO__t1_EQ_bvadd_t2_t2__,
      GeneratedRewriteRule__bvadd_t1_t2__EQ_bvadd_t_0_t3___WITH_t1_ID_t_0_TO__t2_EQ_t3_,
      GeneratedRewriteRule__bvadd_t1_t2__EQ_bvadd_t3_t_0___WITH_t1_ID_t_0_TO__t2_EQ_t3_,
      GeneratedRewriteRule__bvadd_t1_t2__EQ_bvadd_t_0_t3___WITH_t2_ID_t_0_TO__t1_EQ_t3_,
      GeneratedRewriteRule__bvadd_t1_t2__EQ_bvadd_t3_t_0___WITH_t2_ID_t_0_TO__t1_EQ_t3_,
      GeneratedRewriteRule__bvadd_t1_bvneg_t2___EQ_bvadd_t3_bvneg_t_0____WITH_t1_ID_t_0_TO__t3_EQ_bvsub_bvadd_t1_t1__t2__,
      GeneratedRewriteRule__bvadd_t1_bvneg_t2___EQ_bvadd_t_0_bvneg_t3____WITH_t2_ID_t_0_TO__t1_EQ_bvsub_bvadd_t2_t2__t3__,
      GeneratedRewriteRule__bvadd_c1_t1__EQ_bvadd_c2_t2___WITH___TO__t1_EQ_bvadd_bvsub_c2_c1__t2__,
      GeneratedRewriteRule__bvmul_t1_bvmul_t2_t3___EQ_bvmul_bvmul_t_0_t_1__t_2___WITH_t1_ID_t_0_t2_ID_t_1_t3_ID_t_2_TO_TRUE,
      GeneratedRewriteRule__bvmul_t1_bvmul_t2_t3___EQ_bvmul_bvmul_t_0_t_1__t_2___WITH_t2_ID_t_0_t1_ID_t_1_t3_ID_t_2_TO_TRUE,
      GeneratedRewriteRule__bvmul_t1_bvmul_t2_t3___EQ_bvmul_bvmul_t_0_t_1__t_2___WITH_t3_ID_t_0_t1_ID_t_1_t2_ID_t_2_TO_TRUE,
      GeneratedRewriteRule__bvmul_t1_bvmul_t2_t3___EQ_bvmul_bvmul_t_0_t_1__t_2___WITH_t1_ID_t_0_t3_ID_t_1_t2_ID_t_2_TO_TRUE,
      GeneratedRewriteRule__bvmul_t1_bvmul_t2_t3___EQ_bvmul_t_0_bvmul_t_1_t_2____WITH_t3_ID_t_0_t1_ID_t_1_t2_ID_t_2_TO_TRUE,
      GeneratedRewriteRule__bvmul_t1_bvmul_t2_t3___EQ_bvmul_t_0_bvmul_t_1_t_2____WITH_t3_ID_t_0_t2_ID_t_1_t1_ID_t_2_TO_TRUE,
      GeneratedRewriteRule__bvmul_bvmul_t1_t2__t3__EQ_bvmul_t_0_bvmul_t_1_t_2____WITH_t1_ID_t_0_t2_ID_t_1_t3_ID_t_2_TO_TRUE,
      GeneratedRewriteRule__bvmul_ALL1_t1__EQ_t2__WITH___TO__t1_EQ_0_,
      GeneratedRewriteRule__t2_EQ_bvmul_ALL1_t1___WITH___TO__t1_EQ_0_,
      GeneratedRewriteRule__bvmul_t1_bvadd_ALL1_t2___EQ_0__WITH___TO__t1_EQ_bvmul_t1_t2__,
      GeneratedRewriteRule__bvmul_bvadd_ALL1_t2__t1__EQ_0__WITH___TO__t1_EQ_bvmul_t1_t2__,
      GeneratedRewriteRule__bvadd_bvmul_ALL1_t1__t2__EQ_0__WITH___TO__t1_EQ_t2_,
      GeneratedRewriteRule__bvadd_t2_bvmul_ALL1_t1___EQ_0__WITH___TO__t1_EQ_t2_,
      GeneratedRewriteRule__bvadd_t1_bvmul_ALL1_t2___EQ_0__WITH___TO__t1_EQ_t2_,
      GeneratedRewriteRule__bvadd_bvmul_ALL1_t2__t1__EQ_0__WITH___TO__t1_EQ_t2_,
      GeneratedRewriteRule__bvor_c1_t__EQ_c2__WITH____TO_FALSE,
      GeneratedRewriteRule__c2_EQ_bvor_c1_t___WITH____TO_FALSE,
      GeneratedRewriteRule__bvneg_t1__EQ_bvneg_t2___WITH__TO__t1_EQ_t2_,
      GeneratedRewriteRule__bvneg_t__EQ_t_0__WITH_t_ID_t_0__TO_TRUE,
      GeneratedRewriteRule__t_EQ_bvneg_t_0___WITH_t_ID_t_0__TO_TRUE,
      GeneratedRewriteRule__bvneg_t__EQ_c__WITH__TO__t_EQ_bvneg_c__,
      GeneratedRewriteRule__c_EQ_bvneg_t___WITH__TO__t_EQ_bvneg_c__,
      GeneratedRewriteRule__bvnot_t__EQ_c__WITH__TO__t_EQ_bvnot_c__,
      GeneratedRewriteRule__c_EQ_bvnot_t___WITH__TO__t_EQ_bvnot_c__,
      GeneratedRewriteRule__bvnot_t1__EQ_bvnot_t2___WITH__TO__t1_EQ_t2_,
      GeneratedRewriteRule__bvnot_t__EQ_t_0__WITH_t_ID_t_0_TO_FALSE,
      GeneratedRewriteRule__t_EQ_bvnot_t_0___WITH_t_ID_t_0_TO_FALSE,
      GeneratedRewriteRule__bvxor_t1_t2__EQ_t3__WITH__TO__t1_EQ_t2_,
      GeneratedRewriteRule__t3_EQ_bvxor_t1_t2___WITH__TO__t1_EQ_t2_,
      GeneratedRewriteRule__bvxor_t1_t2__EQ_t3__WITH__TO__bvnot_t1__EQ_t2_,
      GeneratedRewriteRule__t3_EQ_bvxor_t1_t2___WITH__TO__bvnot_t1__EQ_t2_,
      GeneratedRewriteRule__zext_n_t1__EQ_t2__WITH__TO__t1_EQ_0_,
      GeneratedRewriteRule__t2_EQ_zext_n_t1___WITH__TO__t1_EQ_0_,
      GeneratedRewriteRule__zext_n_t__EQ_t2__WITH___TO_FALSE,
      GeneratedRewriteRule__t2_EQ_zext_n_t___WITH___TO_FALSE,
      GeneratedRewriteRule__sext_n_t1__EQ_t2__WITH__TO__t1_EQ_0_,
      GeneratedRewriteRule__t2_EQ_sext_n_t1___WITH__TO__t1_EQ_0_,
      GeneratedRewriteRule__sext_n_t1__EQ_t2__WITH__TO__t1_EQ_ALL1_,
      GeneratedRewriteRule__t2_EQ_sext_n_t1___WITH__TO__t1_EQ_ALL1_,
      GeneratedRewriteRule_concat_c1_concat_c2_t___WITH____TO_concat_concat_c1_c2__t_,
      GeneratedRewriteRule_concat_concat_t1_t2__t3__WITH___TO_concat_t1_concat_t2_t3__,
      GeneratedRewriteRule_concat_concat_t1_t2__t3__WITH____TO_concat_t1_concat_t2_t3__,
      GeneratedRewriteRule_sext_n_t__WITH__TO_t,
      GeneratedRewriteRule_sext_n1_sext_n2_t___WITH__TO_sext_s_t_,
      GeneratedRewriteRule_sext_n_concat_t2_t___WITH___TO_zext_w_t_,
      GeneratedRewriteRule_zext_n_t__WITH__TO_t,
      GeneratedRewriteRule_zext_n1_zext_n2_t___WITH__TO_zext_s_t_,
      GeneratedRewriteRule_zext_n_concat_t2_t___WITH___TO_zext_w_t_>(rules);
  return rules;
}

}  // namespace brox
