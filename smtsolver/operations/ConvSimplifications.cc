// Conversions between integers and bit-vectors, and integer powers expanded
// into products.
#include <gmpxx.h>

#include <cstdint>

#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::termsimpl {

const Term_* IntToBvSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  uint64_t w = 0;
  mgr->is_int_to_bv(s, &w);
  const Term_* x = args[0];
  if (is_numeral(mgr, x)) {
    const QNumber& n = numeral_value(mgr, x);
    QNumber v = abs(n);
    BVNumber::trim(v, w);
    if (n.sign() < 0) {
      QNumber negated;
      BVNumber::neg(w, v, negated);
      v = negated;
    }
    return mgr->make_bv_number(v, w);
  }
  if (x->get_arity() == 1) {
    const Term_* v = x->get_child(0);
    uint64_t p = 0;
    if (mgr->is_int_from_sbv(x->get_symbol(), &p) && p <= w) {
      return p == w ? v : mgr->make_bv_sign_extend(w - p, v);
    }
    if (mgr->is_int_from_ubv(x->get_symbol(), &p) && p <= w) {
      return p == w ? v : mgr->make_bv_zero_extend(w - p, v);
    }
  }
  return mgr->do_make_term(s, args);
}

const Term_* IntFromSBvSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  const Term_* v = args[0];
  if (!is_numeral(mgr, v)) return mgr->do_make_term(s, args);
  uint64_t w = 0;
  mgr->is_int_from_sbv(s, &w);
  const QNumber& u = numeral_value(mgr, v);
  QNumber half;
  BVNumber::pow2(w - 1, half);
  if (u < half) return mgr->make_number(u);
  QNumber full;
  BVNumber::pow2(w, full);
  return mgr->make_number(u - full);
}

const Term_* IntFromUBvSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  const Term_* v = args[0];
  if (!is_numeral(mgr, v)) return mgr->do_make_term(s, args);
  return mgr->make_number(numeral_value(mgr, v));
}

namespace {

// Folding a numeral base builds its partial powers, and the engines
// evaluate the products of any other base at model values: an exponent or
// a folded value past these bounds would take the reader or a model
// minutes and gigabytes (a 60-byte script with an exponent of two billion
// did), so such a power stays a term of its own, as one whose exponent is
// not a small integer.
constexpr int64_t kMaxPowExponent = 4096;
constexpr int64_t kMaxPowFoldedBits = int64_t{1} << 16;

int64_t pow_base_bits(const QNumber& q) {
  const mpq_class v = q.to_mpq();
  return static_cast<int64_t>(mpz_sizeinbase(v.get_num_mpz_t(), 2) +
                              mpz_sizeinbase(v.get_den_mpz_t(), 2));
}

}  // namespace

const Term_* PowSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  const Term_* x = args[0];
  const Term_* y = args[1];
  if (!is_numeral(mgr, y)) return mgr->do_make_term(s, args);
  const QNumber& n = numeral_value(mgr, y);
  int64_t e = 0;
  if (!n.is_integer() || QNumber(kMaxPowExponent) < abs(n) || !abs(n).small_integer(e)) {
    return mgr->do_make_term(s, args);
  }
  if (is_numeral(mgr, x)) {
    const QNumber& b = numeral_value(mgr, x);
    // 0, 1 and -1 stay as small as they are, whatever the exponent.
    if (!b.is_zero() && !(abs(b) == QNumber(1)) && pow_base_bits(b) * e > kMaxPowFoldedBits) {
      return mgr->do_make_term(s, args);
    }
  }
  // The product of the squares x^(2^i) of the exponent's bits, from the
  // lowest: a chain of one product per unit of the exponent made the
  // non-linear engines, which give every product its own lemmas and compare
  // products pairwise, slow down quadratically or worse with the exponent.
  // Powers of one base share their squares and the products of their low
  // bits, so that lemmas relate them (from the highest bit down, x^5 and
  // x^6 shared only x^2, and a^6 > a^5 over 0 < a < 1 went unrefuted).
  const Term_* p = mgr->make_number(1);
  for (const Term_* square = x; e > 0; e >>= 1) {
    if ((e & 1) != 0) p = mgr->make_times(p, square);
    if (e > 1) square = mgr->make_times(square, square);
  }
  if (n.sign() < 0) p = mgr->make_divide(mgr->make_number(1), p);
  return p;
}

}  // namespace brox::termsimpl
