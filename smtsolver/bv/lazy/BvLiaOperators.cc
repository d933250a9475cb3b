// The integer encodings of the bit-vector operators, one encoder each; they
// run after the operands are encoded and store the term's encoding.
#include <vector>

#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/bv/lazy/BvLiaEncoder.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::bv::lazy {

namespace {

// A signed numeral divides by its magnitude: read as unsigned, x / -1 would
// have been x / (2^w - 1).
mpz_class signed_magnitude(const mpz_class& n, uint64_t w) {
  // With the top bit set, the numeral stands for n - 2^w, so its magnitude is 2^w - n. At width 4,
  // 14 stands for -2 and gives 2, while 8 stands for -8 and gives 8 again, which still fits an
  // unsigned word of that width.
  return mpz_tstbit(n.get_mpz_t(), w - 1) != 0 ? power_of_two(w) - n : n;
}

}  // namespace

const Term_* BvLiaEncoder::encode_bv_number(const Term_* t) {
  mpz_class n;
  bv_numeral(t, &n);
  return store(t, num(n));
}

const Term_* BvLiaEncoder::encode_constant(const Term_* t) {
  if (t->get_type() == bv_manager->bool_type) return store(t, get_fresh_bool_var());
  // A leaf of another sort has width 0: its variable ranges over 0 alone.
  const uint64_t w = get_width(t);
  // The width is tested first because w - 1 is unsigned and would wrap to a huge index for width
  // 0.
  return store(t, lia_variable(t, w == 0 ? 0 : w - 1, 0));
}

const Term_* BvLiaEncoder::encode_equal(const Term_* t) {
  return store(t, eq(get(t->get_child(0)), get(t->get_child(1))));
}

// Child 0 holds the high bits, so its value is scaled by the width of child 1. With a low part of
// width 4, 10 and 3 give 10 * 16 + 3 = 163. The two parts occupy separate bits, so nothing can
// wrap and no auxiliary variable is needed.
const Term_* BvLiaEncoder::encode_bv_concat(const Term_* t) {
  const Term_* low = t->get_child(1);
  return store(t, plus(times(power_of_two(get_width(low)), get(t->get_child(0))), get(low)));
}

// Cuts the operand into the wanted slice and the pieces beside it, and ties them to the whole word
// by one equation. The ranges of the pieces make the split unique. For bits 5 to 2 of the 8-bit
// value 181, below is 1, mid is 13 and high is 2, since 1 + 4 * 13 + 64 * 2 = 181.
const Term_* BvLiaEncoder::encode_bv_extract(const Term_* t) {
  uint64_t hi = 0;
  uint64_t lo = 0;
  bv_manager->is_bv_extract(t->get_symbol(), &hi, &lo);
  const Term_* x = t->get_child(0);
  const uint64_t n = get_width(x);
  const Term_* whole = get(x);
  if (lo == 0 && hi == n - 1) return store(t, whole);
  // A slice touching either end of the word needs two pieces instead of three. Asking for the
  // absent piece would produce an index of lo - 1 or hi + 1 outside the word.
  if (lo == 0) {
    const Term_* low = lia_variable(x, hi, 0);
    const Term_* high = lia_variable(x, n - 1, hi + 1);
    push_constr(eq(whole, plus(low, times(power_of_two(hi + 1), high))));
    return store(t, low);
  }
  const Term_* below = lia_variable(x, lo - 1, 0);
  if (hi == n - 1) {
    const Term_* high = lia_variable(x, n - 1, lo);
    push_constr(eq(whole, plus(below, times(power_of_two(lo), high))));
    return store(t, high);
  }
  const Term_* mid = lia_variable(x, hi, lo);
  const Term_* high = lia_variable(x, n - 1, hi + 1);
  push_constr(eq(
      whole, plus(below, plus(times(power_of_two(lo), mid), times(power_of_two(hi + 1), high)))));
  return store(t, mid);
}

const Term_* BvLiaEncoder::encode_bv_leq(const Term_* t, bool strict, bool is_unsigned) {
  const Term_* a = get(t->get_child(0));
  const Term_* b = get(t->get_child(1));
  // Over the integers a < b is a + 1 <= b, and the sum cannot wrap here even when a is 2^w - 1.
  const Term_* a_bound = strict ? plus(a, num(1)) : a;
  if (is_unsigned) return store(t, leq(a_bound, b));
  const uint64_t w = get_width(t->get_child(0));
  const Term_* h = num(power_of_two(w - 1));
  const Term_* l = num(power_of_two(w - 1) - 1);
  // Words with equal sign bits compare in signed order just as they do unsigned. With different
  // signs, the negative word is the smaller one, so the answer is whether a is at least 2^(w-1).
  // At width 4, 15 against 1 is -1 against 1: the signs differ, 15 >= 8, and the comparison holds.
  // Strictness plays no part in that case, as the words cannot be equal.
  const Term_* same = lor(land(leq(h, a), leq(h, b)), land(leq(a, l), leq(b, l)));
  return store(t, land(lor(lnot(same), leq(a_bound, b)), lor(same, leq(h, a))));
}

const Term_* BvLiaEncoder::encode_bv_not(const Term_* t) {
  const uint64_t w = get_width(t);
  // Flipping each bit is subtraction from the all-ones word, which stays between 0 and 2^w - 1, so
  // no multiple of 2^w is taken off.
  return store(t, plus(num(power_of_two(w) - 1), times(-1, get(t->get_child(0)))));
}

// Flattens a whole tree of additions and subtractions into signed operands, so that one wrap count
// serves the entire sum instead of one for each inner node. Operands that are not sums themselves
// must already have encodings, since get reads them below.
const Term_* BvLiaEncoder::encode_bv_plus(const Term_* t) {
  std::vector<std::pair<const Term_*, bool>> work{{t, true}};
  std::vector<std::pair<const Term_*, bool>> operands;
  while (!work.empty()) {
    const auto [u, positive] = work.back();
    work.pop_back();
    const SymbolTag::tag op = bv_manager->get_tag(u->get_symbol());
    if (op == SymbolTag::BV_ADD || op == SymbolTag::BV_SUB) {
      work.emplace_back(u->get_child(0), positive);
      // Subtraction flips the sign of its right operand relative to the sign of the whole node, so
      // a - (b - c) yields a and c as positive and b as negative.
      work.emplace_back(u->get_child(1), op == SymbolTag::BV_ADD ? positive : !positive);
      continue;
    }
    operands.emplace_back(u, positive);
  }
  mpz_class positives = 0;
  mpz_class negatives = 0;
  for (const auto& [u, positive] : operands) (positive ? positives : negatives) += 1;
  // A difference can wrap below zero: each subtracted operand may take one
  // multiple of 2^w back, so the wrap count reaches down to minus their
  // number (with a lower bound of 0, x - y had no value whenever x < y).
  const Term_* sigma = get_fresh_var(true);
  // At width 4, 9 + 12 is 21 and sigma 1 brings it to 5, while 3 - 5 is -2 and sigma -1 brings it
  // to 14. The sum lies below positives * 2^w, so the upper bound leaves room for each count that
  // can be needed.
  push_sigma_constr(sigma, -negatives, positives + negatives - 1);
  const Term_* sum = num(0);
  for (const auto& [u, positive] : operands) sum = plus(sum, positive ? get(u) : times(-1, get(u)));
  return store(t, plus(sum, times(-power_of_two(get_width(t)), sigma)));
}

// Encodes -x as 0 - x through encode_bv_plus, then stores that result for t as well. At width 4, x
// = 3 takes sigma -1 and gives 13, and x = 0 takes sigma 0 and gives 0.
const Term_* BvLiaEncoder::encode_bv_neg(const Term_* t) {
  const uint64_t w = get_width(t);
  const Term_* zero = bv_manager->make_bv_number(0, w);
  const bool simplify = bv_manager->simplify_enabled;
  // Simplification is off while the difference is built so that the node stays a plain
  // subtraction. A rewritten node might no longer have the BV_SUB shape that encode_bv_plus takes
  // apart.
  bv_manager->simplify_enabled = false;
  const Term_* d = bv_manager->make_bv_sub(zero, t->get_child(0));
  bv_manager->simplify_enabled = simplify;
  // The zero was made just now and is not an operand the walk has encoded, so it needs its
  // encoding before encode_bv_plus reads it.
  encode_bv_number(zero);
  return store(t, encode_bv_plus(d));
}

const Term_* BvLiaEncoder::encode_bv_times(const Term_* t) {
  const uint64_t w = get_width(t);
  const Term_* a = get(t->get_child(0));
  const Term_* b = get(t->get_child(1));
  mpz_class n;
  // The test looks at the encodings rather than at the words, so an operand whose encoding came
  // out as a numeral counts too. One numeral factor keeps the product linear.
  const bool a_numeral = lia_numeral(a, &n);
  if (a_numeral || lia_numeral(b, &n)) {
    if (n == 0) return store(t, num(0));
    if (n == 1) return store(t, a_numeral ? b : a);
    const Term_* sigma = get_fresh_var(true);
    // n * (2^w - 1) is less than n * 2^w, so at most n - 1 multiples are taken off. At width 4, 5
    // * 7 = 35 needs sigma 2 and gives 3. The case n = 0 has to leave earlier, because this range
    // would be empty.
    push_sigma_constr(sigma, 0, n - 1);
    return store(t, plus(lia_manager->make_times(a, b), times(-power_of_two(w), sigma)));
  }
  const Term_* v = lia_variable(t, w - 1, 0);
  store(t, v);
  BitLevel level(this);
  const Term_* acc = num(0);
  for (uint64_t i = 0; i < w; ++i) {
    // Each p is b where bit i of the first operand is set and 0 where it is clear. The two clauses
    // replace a product of two variables, which linear arithmetic cannot express, and the weighted
    // sum of all p is the full product before wrapping.
    const Term_* p = get_fresh_var(true);
    bitblast(t->get_child(0));
    const Term_* bit = get_bit(t->get_child(0), i);
    push_constr(lor(lnot(bit), eq(p, b)));
    push_constr(lor(bit, eq(p, num(0))));
    acc = plus(acc, times(power_of_two(i), p));
  }
  // The partial products add up to at most (2^w - 1)^2, which wraps 2^w - 2
  // times at most; a bound of w - 1 left large products without a value.
  const Term_* sigma = get_fresh_var(true);
  push_sigma_constr(sigma, 0, w == 1 ? mpz_class(0) : power_of_two(w) - 2);
  push_constr(eq(v, plus(acc, times(-power_of_two(w), sigma))));
  return v;
}

// v is the two's complement negation of y. The form 2^w - y alone has no
// value in range for y = 0, so a zero quotient or remainder of a negative
// result (-1 / 2, -4 rem 2) left the encoding without a solution.
const Term_* BvLiaEncoder::negated(const Term_* v, const Term_* y, uint64_t w) {
  return lor(eq(v, do_get_bv_neg(y, w)), land(eq(y, num(0)), eq(v, num(0))));
}

// Returns the exact integer product y * q as a linear sum, with no wrap-around taken off. The word
// y is split into m variables of value 0 or 1, so y has to lie below 2^m for the equation to have
// a solution. With y = 5, bits 0 and 2 are set and the sum is q + 4 * q.
const Term_* BvLiaEncoder::do_encode_bv_times(const Term_* y, const Term_* q, uint64_t m) {
  std::vector<const Term_*> bits;
  const Term_* sum = num(0);
  for (uint64_t i = 0; i < m; ++i) {
    bits.push_back(get_fresh_range_var(1));
    sum = plus(sum, times(power_of_two(i), bits.back()));
  }
  push_constr(eq(y, sum));
  const Term_* prod = num(0);
  for (uint64_t i = 0; i < m; ++i) {
    const Term_* p = get_fresh_var(true);
    const Term_* set = eq(bits[i], num(1));
    push_constr(lor(lnot(set), eq(p, q)));
    push_constr(lor(set, eq(p, num(0))));
    prod = plus(prod, times(power_of_two(i), p));
  }
  return prod;
}

std::pair<const Term_*, const Term_*> BvLiaEncoder::do_encode_bv_udiv_rem(const Term_* x,
                                                                          const Term_* y,
                                                                          uint64_t m) {
  const Term_* q = get_fresh_var(true);
  const Term_* prod = do_encode_bv_times(y, q, m);
  const Term_* r = get_fresh_var(true);
  // For x >= 0 and y >= 1 these constraints fix q and r to the quotient and remainder: 13 and 4
  // give q = 3 and r = 1. A negative q is ruled out as well, since y * q + r would then be below
  // 0. The product has to be exact here, because a wrapped one would admit false quotients.
  push_constr(leq(q, x));
  push_constr(eq(x, plus(prod, r)));
  push_constr(land(leq(num(0), r), leq(r, plus(y, num(-1)))));
  return {q, r};
}

// Steps shared by signed division and remainder with a variable divisor:
// the magnitudes of both operands and their signs.
// v is r or its negation by the operands' signs sa and sb: a quotient is
// negated when the signs differ, a remainder when the dividend is negative.
void BvLiaEncoder::push_by_signs(const Term_* v, const Term_* r, uint64_t w, const Term_* sa,
                                 const Term_* sb, bool negated_when_signs_differ) {
  // Each of the four sign combinations gets one implication, so exactly one of them binds v for
  // given operands. At width 4, -7 and 2 have magnitudes 7 and 2. The quotient 3 is flipped to 13,
  // which is -3, and the remainder 1 to 15, which is -1.
  const Term_* nsa = lnot(sa);
  const Term_* nsb = lnot(sb);
  const Term_* same = eq(v, r);
  const Term_* flipped = negated(v, r, w);
  push_constr(lor(lnot(land(nsa, nsb)), same));
  push_constr(lor(lnot(land(sa, nsb)), flipped));
  push_constr(lor(lnot(land(nsa, sb)), negated_when_signs_differ ? flipped : same));
  push_constr(lor(lnot(land(sa, sb)), negated_when_signs_differ ? same : flipped));
}

// Each magnitude is the word itself when its sign bit is clear and 2^w minus the word when it is
// set. A set sign bit means the word is not 0, so the plain negation form is enough here. Both
// callers open a BitLevel first, so these constraints land in the bit-level list.
void BvLiaEncoder::signed_magnitudes(const Term_* t, const Term_*& m1, const Term_*& m2,
                                     const Term_*& sa, const Term_*& sb) {
  const uint64_t w = get_width(t);
  const Term_* a = get(t->get_child(0));
  const Term_* b = get(t->get_child(1));
  m1 = get_fresh_range_var(power_of_two(w) - 1);
  m2 = get_fresh_range_var(power_of_two(w) - 1);
  sa = get_sign_bit(t->get_child(0));
  sb = get_sign_bit(t->get_child(1));
  push_constr(lor(lnot(sa), eq(m1, do_get_bv_neg(a, w))));
  push_constr(lor(sa, eq(m1, a)));
  push_constr(lor(lnot(sb), eq(m2, do_get_bv_neg(b, w))));
  push_constr(lor(sb, eq(m2, b)));
}

const Term_* BvLiaEncoder::encode_bv_div(const Term_* t) {
  const uint64_t w = get_width(t);
  const bool is_unsigned = bv_manager->get_tag(t->get_symbol()) == SymbolTag::BV_UDIV;
  const Term_* a = get(t->get_child(0));
  const Term_* b = get(t->get_child(1));
  mpz_class n;
  const bool b_numeral = bv_numeral(t->get_child(1), &n);
  // Division by a nonzero unsigned numeral is a floor over the integers and needs no variable for
  // the term itself.
  if (is_unsigned && b_numeral && n != 0) return store(t, floor_of(n, a));
  const Term_* v = lia_variable(t, w - 1, 0);
  store(t, v);
  // For the numeral 0 no constraint ties v to the dividend.
  if (b_numeral && n == 0) return v;
  if (is_unsigned) {
    BitLevel level(this);
    push_constr(eq(v, do_encode_bv_udiv_rem(a, b, w).first));
    return v;
  }
  // A numeral divisor keeps signed division compact: only the dividend's magnitude m needs a case
  // split, and the constraints stay in the list in use. At width 4, 9 is -7, so m is 7. Divided by
  // 2 the floor is 3 and v is 13. Divided by 14, which is -2, both signs are negative and v is 3.
  if (b_numeral) {
    const Term_* m = get_fresh_var(true);
    push_constr(leq(num(0), m));
    push_constr(leq(m, num(power_of_two(w) - 1)));
    const bool divisor_negative = mpz_tstbit(n.get_mpz_t(), w - 1) != 0;
    const Term_* q = floor_of(signed_magnitude(n, w), m);
    const Term_* s = get_sign_bit(t->get_child(0));
    push_constr(lor(lnot(s), eq(m, do_get_bv_neg(a, w))));
    push_constr(lor(s, eq(m, a)));
    push_constr(lor(lnot(s), divisor_negative ? eq(v, q) : negated(v, q, w)));
    push_constr(lor(s, divisor_negative ? negated(v, q, w) : eq(v, q)));
    return v;
  }
  BitLevel level(this);
  const Term_ *m1, *m2, *sa, *sb;
  signed_magnitudes(t, m1, m2, sa, sb);
  push_by_signs(v, do_encode_bv_udiv_rem(m1, m2, w).first, w, sa, sb, true);
  return v;
}

const Term_* BvLiaEncoder::encode_bv_rem(const Term_* t) {
  const uint64_t w = get_width(t);
  const bool is_unsigned = bv_manager->get_tag(t->get_symbol()) == SymbolTag::BV_UREM;
  const Term_* a = get(t->get_child(0));
  const Term_* b = get(t->get_child(1));
  const Term_* v = lia_variable(t, w - 1, 0);
  store(t, v);
  mpz_class n;
  const bool b_numeral = bv_numeral(t->get_child(1), &n);
  if (b_numeral && n == 0) return v;
  if (is_unsigned && b_numeral) {
    // The congruence alone leaves every value that differs from a by a multiple of n. The bound n
    // - 1, with the lower end of v's own range, picks out the remainder: 13 by 5 leaves 3.
    push_constr(lia_manager->make_int_modular_congruence(QNumber(n, mpz_class(1)), v, a));
    push_constr(leq(v, num(n - 1)));
    return v;
  }
  if (is_unsigned) {
    BitLevel level(this);
    push_constr(eq(v, do_encode_bv_udiv_rem(a, b, w).second));
    return v;
  }
  if (b_numeral) {
    // The remainder takes the sign of the dividend, so only the divisor's
    // magnitude plays a part.
    const Term_* m = get_fresh_var(true);
    push_constr(leq(num(0), m));
    push_constr(leq(m, num(power_of_two(w) - 1)));
    const Term_* r = get_fresh_var(true);
    push_constr(leq(num(0), r));
    push_constr(leq(r, num(power_of_two(w) - 1)));
    const Term_* s = get_sign_bit(t->get_child(0));
    push_constr(lor(lnot(s), eq(m, do_get_bv_neg(a, w))));
    push_constr(lor(s, eq(m, a)));
    const mpz_class modulus = signed_magnitude(n, w);
    // r is the remainder of the magnitudes, and the sign is applied to v afterwards. At width 4,
    // -7 rem 3 has a = 9, m = 7 and r = 1, so v is 15, which is -1.
    push_constr(lia_manager->make_int_modular_congruence(QNumber(modulus, mpz_class(1)), r, m));
    push_constr(leq(r, num(modulus - 1)));
    push_constr(lor(lnot(s), negated(v, r, w)));
    push_constr(lor(s, eq(v, r)));
    return v;
  }
  BitLevel level(this);
  const Term_ *m1, *m2, *sa, *sb;
  signed_magnitudes(t, m1, m2, sa, sb);
  push_by_signs(v, do_encode_bv_udiv_rem(m1, m2, w).second, w, sa, sb, false);
  return v;
}

const Term_* BvLiaEncoder::encode_bv_shift(const Term_* t) {
  const uint64_t w = get_width(t);
  const SymbolTag::tag op = bv_manager->get_tag(t->get_symbol());
  const Term_* a = get(t->get_child(0));
  mpz_class n;
  if (bv_numeral(t->get_child(1), &n)) {
    // GMP compares with unsigned long, which is narrower than uint64_t on
    // 32-bit targets; a width always fits.
    const bool inside = n < static_cast<unsigned long>(w);
    // An amount of w or more is replaced by w, so get_ui runs on a value known to fit.
    const uint64_t amount = inside ? n.get_ui() : w;
    if (op == SymbolTag::BV_LSHL) {
      if (!inside) return store(t, num(0));
      // The bits shifted out wrap away: without a multiple of 2^w taken
      // off, x << 1 of 2 at width 2 was 4 instead of 0.
      const Term_* sigma = get_fresh_var(true);
      // a * 2^amount is below 2^(w + amount), which bounds the wrap count by 2^amount - 1. At
      // width 4, 11 << 2 is 44, and sigma 2 brings it to 12.
      push_sigma_constr(sigma, 0, power_of_two(amount) - 1);
      return store(t, plus(times(power_of_two(amount), a), times(-power_of_two(w), sigma)));
    }
    if (op == SymbolTag::BV_LSHR) {
      return store(t, inside ? floor_of(power_of_two(amount), a) : num(0));
    }
    const Term_* v = lia_variable(t, w - 1, 0);
    store(t, v);
    const Term_* s = get_sign_bit(t->get_child(0));
    if (inside) {
      const Term_* shifted = floor_of(power_of_two(amount), a);
      // fill is the word whose top amount bits are ones. At width 4 with amount 2 it is 12, and 11
      // >> 2 is 2, so a negative 11 becomes 14. The floor leaves those top bits 0, so adding fill
      // cannot carry.
      const mpz_class fill = power_of_two(w) - power_of_two(w - amount);
      push_constr(lor(lnot(s), eq(v, plus(num(fill), shifted))));
      push_constr(lor(s, eq(v, shifted)));
    } else {
      // Once the amount reaches the width, copies of the sign bit fill the word: all ones for a
      // negative operand, 0 otherwise.
      push_constr(lor(lnot(s), eq(v, num(power_of_two(w) - 1))));
      push_constr(lor(s, eq(v, num(0))));
    }
    return v;
  }
  const Term_* v = lia_variable(t, w - 1, 0);
  store(t, v);
  BitLevel level(this);
  bitblast(t->get_child(0));
  bitblast(t->get_child(1));
  std::vector<const Term_*> cur;
  std::vector<const Term_*> amount_bits;
  for (uint64_t i = 0; i < w; ++i) {
    cur.push_back(get_bit(t->get_child(0), i));
    amount_bits.push_back(get_bit(t->get_child(1), i));
  }
  // Taken before the stages start, so that an arithmetic shift fills with the operand's own sign
  // bit even after cur[w - 1] has been replaced.
  const Term_* fill = op == SymbolTag::BV_ASHR ? cur[w - 1] : lia_manager->false_term;
  bool saturated = false;
  // A shifter in stages: stage d moves the word by 2^d places if bit d of the amount is set, so
  // the stages together add up to the amount. At width 4, an amount of 3 moves by 1 and then by 2.
  for (uint64_t d = 0; d < w; ++d) {
    // From the first stage with 2^d >= w, a set amount bit empties the whole word, and so does any
    // higher one. The test d >= 64 stands before the shift because shifting a 64-bit value by 64
    // or more is undefined.
    saturated = saturated || d >= 64 || (uint64_t{1} << d) >= w;
    const uint64_t e = saturated ? w : uint64_t{1} << d;
    for (uint64_t j = 0; j < w; ++j) {
      // cur is updated in place, so the order matters. A left shift reads cur[k - e] and goes from
      // the top down, a right shift reads cur[k + e] and goes from the bottom up. Either way the
      // bit read still belongs to the previous stage.
      const uint64_t k = op == SymbolTag::BV_LSHL ? w - 1 - j : j;
      const Term_* shifted = nullptr;
      if (op == SymbolTag::BV_LSHL) {
        shifted = saturated || k < e ? fill : cur[k - e];
      } else {
        shifted = saturated || k + e >= w ? fill : cur[k + e];
      }
      const Term_* g = get_fresh_bool_var();
      add_ite_constr(g, amount_bits[d], shifted, cur[k]);
      cur[k] = g;
    }
  }
  bitblast(t);
  for (uint64_t i = 0; i < w; ++i) push_constr(lia_manager->make_iff(get_bit(t, i), cur[i]));
  return v;
}

// Serves AND, OR and XOR alike, choosing by the symbol's tag. With a numeral operand the other
// word y is cut along the numeral's runs of equal bits, and each run becomes one linear term.
// Without one, the operation is spelled out bit by bit.
const Term_* BvLiaEncoder::encode_bv_and(const Term_* t) {
  std::vector<BvChunk> chunks;
  const Term_* y = t->get_child(1);
  if (!get_bv_number_chunks(t->get_child(0), chunks)) {
    y = t->get_child(0);
    if (!get_bv_number_chunks(t->get_child(1), chunks)) y = nullptr;
  }
  const SymbolTag::tag op = bv_manager->get_tag(t->get_symbol());
  if (y != nullptr) {
    const Term_* result = num(0);
    const Term_* full = num(0);
    // Take the numeral 6 (0110) and y = 13 (1101) at width 4. The runs give p = 1, 2 and 1 at
    // positions 0, 1 and 3. AND keeps the middle slice, 2 * 2 = 4. OR puts ones there, 1 + 2 * 3 +
    // 8 = 15. XOR complements it, 1 + 2 * (3 - 2) + 8 = 11.
    for (const BvChunk& c : chunks) {
      const Term_* p = lia_variable(y, c.start + c.length - 1, c.start);
      const mpz_class scale = power_of_two(c.start);
      full = plus(full, times(scale, p));
      if (op == SymbolTag::BV_AND) {
        if (c.value) result = plus(result, times(scale, p));
      } else if (op == SymbolTag::BV_OR) {
        result =
            plus(result, c.value ? num(scale * (power_of_two(c.length) - 1)) : times(scale, p));
      } else {
        result =
            plus(result, c.value ? times(scale, plus(num(power_of_two(c.length) - 1), times(-1, p)))
                                 : times(scale, p));
      }
    }
    // full collects the slices of y over all runs, including those that AND or OR drops from the
    // result. Without this equation the slices would be unrelated to the value of y.
    push_constr(eq(get(y), full));
    return store(t, result);
  }
  const uint64_t w = get_width(t);
  const Term_* v = lia_variable(t, w - 1, 0);
  store(t, v);
  BitLevel level(this);
  bitblast(t->get_child(0));
  bitblast(t->get_child(1));
  bitblast(t);
  for (uint64_t i = 0; i < w; ++i) {
    const Term_* x = get_bit(t->get_child(0), i);
    const Term_* z = get_bit(t->get_child(1), i);
    // The operand bits are combined as formulas, whereas the result bit is an integer variable,
    // hence the comparison with 1 below.
    const Term_* combined = op == SymbolTag::BV_AND  ? land(x, z)
                            : op == SymbolTag::BV_OR ? lor(x, z)
                                                     : lnot(lia_manager->make_iff(x, z));
    push_constr(lia_manager->make_iff(combined, eq(lia_variable(t, i, i), num(1))));
  }
  return v;
}

const Term_* BvLiaEncoder::encode_bv_or(const Term_* t) {
  // The shared encoder reads the operator from t itself, so passing t on is enough.
  return encode_bv_and(t);
}
const Term_* BvLiaEncoder::encode_bv_xor(const Term_* t) {
  return encode_bv_and(t);
}

const Term_* BvLiaEncoder::encode_bv_zext(const Term_* t) {
  // The added high bits are 0, so the unsigned value is unchanged and the operand's encoding is
  // reused.
  return store(t, get(t->get_child(0)));
}

const Term_* BvLiaEncoder::encode_bv_sext(const Term_* t) {
  const Term_* x = t->get_child(0);
  const uint64_t w = get_width(t);
  const Term_* value = get(x);
  const Term_* s = get_sign_bit(x);
  const Term_* v = lia_variable(t, w - 1, 0);
  store(t, v);
  // fill sets the bits above the operand's width. Extending from 4 to 8 bits, fill is 256 - 16 =
  // 240, so 10, which is -6, becomes 250, and a word with a clear sign bit keeps its value.
  const mpz_class fill = power_of_two(w) - power_of_two(get_width(x));
  push_constr(lor(lnot(s), eq(v, plus(value, num(fill)))));
  push_constr(lor(s, eq(v, value)));
  return v;
}

}  // namespace brox::bv::lazy
