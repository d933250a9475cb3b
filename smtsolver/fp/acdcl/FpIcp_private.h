// What the projections of the interval propagator share: a snapshot of an
// interval's bounds with its NaN, sign and infinity tests, and exact rounded
// operations on bound values.
#ifndef SMTSOLVER_FP_ACDCL_FPICP_PRIVATE_H
#define SMTSOLVER_FP_ACDCL_FPICP_PRIVATE_H

#include "smtsolver/fp/acdcl/FpIcp.h"

namespace brox::fp::icp {

// The bounds of a current interval as a projection read them at its start.
struct Bounds {
  explicit Bounds(const FpValueInterval& i) : lo(i.lower()), hi(i.upper()) {}
  IEEEFloat lo, hi;

  bool empty() const { return packed_lt(hi, lo); }
  bool holds_nan() const { return !empty() && lo.is_nan(); }
  bool exactly_nan() const { return !empty() && hi.is_nan(); }
  bool cannot_be_nan() const { return empty() || !lo.is_nan(); }
  // NaN and other values are possible.
  bool may_be_nan() const { return !exactly_nan() && !cannot_be_nan(); }
  bool singleton() const { return same_bits(lo, hi); }
  // Neither zero of either sign lies inside (bounds not NaN).
  bool excludes_zero() const {
    return lo.get_sign() == hi.get_sign() && !lo.is_zero() && !hi.is_zero();
  }
  bool is_zero() const { return lo.is_zero() && hi.is_zero(); }
  // l_True: surely negative, l_False: surely not, undefined otherwise.
  lbool sign_status() const {
    if (!empty() && (lo.is_nan() || hi.is_nan())) return l_Undef;
    if (lo.get_sign() && hi.get_sign()) return l_True;
    if (!lo.get_sign() && !hi.get_sign()) return l_False;
    return l_Undef;
  }
};

inline bool lbool_eq(lbool a, lbool b) {
  return ((a & 2) != 0 && (b & 2) != 0) || a == b;
}
inline lbool lbool_not(lbool a) {
  return (a & 2) != 0 ? l_Undef : static_cast<lbool>(a ^ 1);
}

inline IEEEFloat special_value(const IEEEFloat::format& f, FpIcp::specialval sv) {
  IEEEFloat v(f, IEEEFloat::ROUND_NEAREST_EVEN);
  switch (sv) {
    case FpIcp::SV_NAN:
      v.self_nan();
      break;
    case FpIcp::SV_PLUS_INF:
      v.self_inf(false);
      break;
    case FpIcp::SV_MINUS_INF:
      v.self_inf(true);
      break;
    case FpIcp::SV_PLUS_ZERO:
      v.self_zero(false);
      break;
    case FpIcp::SV_MINUS_ZERO:
      v.self_zero(true);
      break;
  }
  return v;
}

inline FpIcp::specialval signed_inf(bool negative) {
  return negative ? FpIcp::SV_MINUS_INF : FpIcp::SV_PLUS_INF;
}
inline FpIcp::specialval signed_zero(bool negative) {
  return negative ? FpIcp::SV_MINUS_ZERO : FpIcp::SV_PLUS_ZERO;
}

// a op b rounded with the mode.
inline IEEEFloat rounded(FpIcp::operation op, IEEEFloat a, const IEEEFloat& b,
                         IEEEFloat::rounding_mode mode) {
  a.rounding = mode;
  switch (op) {
    case FpIcp::OP_ADD:
      a += b;
      break;
    case FpIcp::OP_SUB:
      a -= b;
      break;
    case FpIcp::OP_MUL:
      a *= b;
      break;
    case FpIcp::OP_DIV:
      a /= b;
      break;
  }
  return a;
}

inline IEEEFloat next_real(IEEEFloat v, bool up) {
  v.next_representable(up);
  return v;
}
inline IEEEFloat negated(IEEEFloat v) {
  v.self_neg();
  return v;
}
inline IEEEFloat with_sign(IEEEFloat v, bool negative) {
  v.set_sign(negative);
  return v;
}
inline const IEEEFloat& packed_min(const IEEEFloat& a, const IEEEFloat& b) {
  return packed_le(a, b) ? a : b;
}
inline const IEEEFloat& packed_max(const IEEEFloat& a, const IEEEFloat& b) {
  return packed_le(a, b) ? b : a;
}

// The values of one format the projections narrow to and compare with;
// making them goes through the format's bit patterns, so the propagator
// makes them once per format (FpIcp::landmarks).
struct Landmarks {
  explicit Landmarks(const IEEEFloat::format& f)
      : eps(IEEEFloat::from_bits(QNumber(1), f)),
        ms(IEEEFloat::max_subnormal_value(f)),
        mn(IEEEFloat::min_normal_value(f)),
        max(IEEEFloat::max_value(f)),
        pos_inf(special_value(f, FpIcp::SV_PLUS_INF)),
        neg_inf(special_value(f, FpIcp::SV_MINUS_INF)),
        pos_zero(special_value(f, FpIcp::SV_PLUS_ZERO)),
        neg_zero(special_value(f, FpIcp::SV_MINUS_ZERO)),
        one(IEEEFloat::from_number(QNumber(1), f, IEEEFloat::ROUND_NEAREST_EVEN)),
        two(IEEEFloat::from_number(QNumber(2), f, IEEEFloat::ROUND_NEAREST_EVEN)) {}
  static IEEEFloat neg(IEEEFloat v) { return negated(v); }

  // eps is the smallest subnormal, ms the largest, mn the smallest normal.
  IEEEFloat eps, ms, mn, max, pos_inf, neg_inf, pos_zero, neg_zero, one, two;
};

// The narrowings one projection makes on its target.
class Narrowing {
 public:
  Narrowing(FpIcp& icp, const Term_* t, bool changed = false) : icp(icp), t(t), changed(changed) {}
  void lower(const IEEEFloat& v) {
    icp.set_lower(t, v);
    changed = true;
  }
  void upper(const IEEEFloat& v) {
    icp.set_upper(t, v);
    changed = true;
  }
  void mark() { changed = true; }
  // t when anything was narrowed.
  const Term_* result() const { return changed ? t : nullptr; }

 private:
  FpIcp& icp;
  const Term_* t;
  bool changed;
};

}  // namespace brox::fp::icp

#endif
