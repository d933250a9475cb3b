// Conversions between integers and bit-vectors, and integer powers expanded
// into products.
#include <limits>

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

const Term_* PowSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  const Term_* x = args[0];
  const Term_* y = args[1];
  if (!is_numeral(mgr, y)) return mgr->do_make_term(s, args);
  const QNumber& n = numeral_value(mgr, y);
  const QNumber limit(static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1);
  if (!n.is_integer() || !(abs(n) < limit)) return mgr->do_make_term(s, args);
  const QNumber count = abs(n);
  const Term_* p = mgr->make_number(1);
  for (QNumber i(0); i < count; i += QNumber(1)) p = mgr->make_times(p, x);
  if (n.sign() < 0) p = mgr->make_divide(mgr->make_number(1), p);
  return p;
}

}  // namespace brox::termsimpl
