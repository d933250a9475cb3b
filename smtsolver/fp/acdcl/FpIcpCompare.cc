// The projections of the comparison atoms: term equality, IEEE equality and
// the two orders, each in both polarities. Each narrows one argument from
// the other; an interval can only lose values at its ends.
#include "smtsolver/fp/acdcl/FpIcp.h"
#include "smtsolver/fp/acdcl/FpIcp_private.h"

namespace brox::fp {

using icp::Bounds;

namespace {

// Exchanges the two sides and keeps term and rm, so that a projection written for the first
// argument also serves the second.
FpIcp::ProjData swapped(const FpIcp::ProjData& d) {
  return {d.term, d.rhs, d.lhs, d.rm};
}

// Only the format of like matters; its value is overwritten.
IEEEFloat signed_zero_of(const IEEEFloat& like, bool negative) {
  IEEEFloat z = like;
  z.self_zero(negative);
  return z;
}

}  // namespace

// Term equality takes NaN as equal to itself and tells the zeros apart, so x is narrowed to the
// common part of both intervals: [-1, 4] against [2, 8] leaves [2, 4].
const Term_* FpIcp::proj_eq_arg1(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x)), Y(current(d.rhs));
  if (X.exactly_nan()) {
    if (Y.holds_nan()) return nullptr;
    set_empty(x);
    return x;
  }
  if (Y.exactly_nan()) {
    if (X.holds_nan()) {
      set_nan(x, true);
    } else {
      set_empty(x);
    }
    return x;
  }
  bool changed = false;
  if (X.holds_nan() && Y.cannot_be_nan()) {
    set_nan(x, false);
    changed = true;
  }
  // If x just lost NaN, X.lo is still NaN and below Y.lo, so the lower bound is set here as well.
  // If y may be NaN, Y.lo is NaN and gives no lower bound.
  if (packed_lt(X.lo, Y.lo)) {
    set_lower(x, Y.lo);
    changed = true;
  }
  if (packed_lt(Y.hi, X.hi)) {
    set_upper(x, Y.hi);
    return x;
  }
  return changed ? x : nullptr;
}

const Term_* FpIcp::proj_eq_arg2(const ProjData& d) {
  return proj_eq_arg1(swapped(d));
}

const Term_* FpIcp::proj_fpeq_arg1(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x)), Y(current(d.rhs));
  // fp.eq with NaN is never true, not even for two NaNs, so no x can satisfy the atom.
  if (Y.exactly_nan()) {
    set_empty(x);
    return x;
  }
  // The projection onto the other argument reads this x as its source and empties that argument
  // instead.
  if (X.exactly_nan()) return nullptr;
  bool changed = false;
  if (X.holds_nan()) {
    set_nan(x, false);
    changed = true;
  }
  // fp.eq does not tell the zeros apart.
  const IEEEFloat lo = Y.lo.is_zero() ? signed_zero_of(Y.lo, true) : Y.lo;
  // The lower bound taken from y is widened to -0 and the upper one below to +0: y in [+0, 3]
  // still allows x to be -0, so x is cut to [-0, 3].
  if (packed_lt(X.lo, lo)) {
    set_lower(x, lo);
    changed = true;
  }
  const IEEEFloat hi = Y.hi.is_zero() ? signed_zero_of(Y.hi, false) : Y.hi;
  if (packed_lt(hi, X.hi)) {
    set_upper(x, hi);
    return x;
  }
  return changed ? x : nullptr;
}

const Term_* FpIcp::proj_fpeq_arg2(const ProjData& d) {
  return proj_fpeq_arg1(swapped(d));
}

const Term_* FpIcp::proj_eq_neg_arg1(const ProjData& d) {
  return do_proj_eq_neg_arg1(d, false);
}

const Term_* FpIcp::proj_eq_neg_arg2(const ProjData& d) {
  return do_proj_eq_neg_arg1(swapped(d), false);
}

const Term_* FpIcp::proj_fpeq_neg_arg1(const ProjData& d) {
  // A NaN argument already makes fp.eq fail.
  if (Bounds(current(d.lhs)).holds_nan() || Bounds(current(d.rhs)).holds_nan()) return nullptr;
  return do_proj_eq_neg_arg1(d, true);
}

const Term_* FpIcp::proj_fpeq_neg_arg2(const ProjData& d) {
  return proj_fpeq_neg_arg1(swapped(d));
}

// Removes from x the one value y is known to have, if that value is an end of x. With fp_semantics
// the zeros count as equal; the caller has then already ruled out NaN on both sides.
const Term_* FpIcp::do_proj_eq_neg_arg1(const ProjData& d, bool fp_semantics) {
  const Term_* x = d.lhs;
  const Bounds X(current(x)), Y(current(d.rhs));
  if (X.exactly_nan()) {
    // As terms NaN and NaN are equal, so a disequality between them cannot hold.
    if (!Y.exactly_nan()) return nullptr;
    set_empty(x);
    return x;
  }
  if (Y.exactly_nan()) {
    if (!X.holds_nan()) return nullptr;
    set_nan(x, false);
    return x;
  }
  // While y can take two values, each x still has a differing partner, so nothing can be removed.
  if (Y.holds_nan() || !Y.singleton()) return nullptr;
  const IEEEFloat& v = Y.lo;
  bool changed = false;
  if (fp_semantics && v.is_zero()) {
    // Both zeros are excluded, so a zero end steps from +0 to the next nonzero value, whichever
    // sign the end has.
    if (X.lo.is_zero()) {
      set_lower(x, icp::next_real(signed_zero_of(v, false), true));
      changed = true;
    }
    if (X.hi.is_zero()) {
      set_upper(x, icp::next_real(signed_zero_of(v, false), false));
      changed = true;
    }
  } else {
    // With y = 2, [2, 5] loses its lower end but [1, 5] stays, since 2 is inside. For terms the
    // other zero must survive: a lower end at -0 moves just to +0, and an upper end at +0 just to
    // -0.
    if (same_bits(X.lo, v)) {
      set_lower(x,
                v.is_zero() && v.get_sign() ? signed_zero_of(v, false) : icp::next_real(v, true));
      changed = true;
    }
    if (same_bits(X.hi, v)) {
      set_upper(x,
                v.is_zero() && !v.get_sign() ? signed_zero_of(v, true) : icp::next_real(v, false));
      changed = true;
    }
  }
  return changed ? x : nullptr;
}

// p R q with R < (strict) or <=; narrows p from above (narrow_lhs) or q from
// below.
const Term_* FpIcp::order_worker(const ProjData& d, bool strict, bool narrow_lhs,
                                 bool exclude_nan) {
  const Term_* target = narrow_lhs ? d.lhs : d.rhs;
  const Bounds T(current(target)), S(current(narrow_lhs ? d.rhs : d.lhs));
  if (S.exactly_nan()) {
    set_empty(target);
    return target;
  }
  if (T.exactly_nan()) return nullptr;
  bool changed = false;
  if (T.holds_nan()) {
    // The projections of true comparisons pass true, as NaN would make the atom false. The negated
    // ones pass false after checking that neither side holds NaN.
    if (!exclude_nan) return nullptr;
    set_nan(target, false);
    changed = true;
  }
  // A term is never strictly below itself; narrowing its bound against
  // itself would only step it down one value at a time.
  if (strict && d.lhs == d.rhs) {
    set_empty(target);
    return target;
  }
  if (narrow_lhs) {
    // The largest p is S.hi itself for <=, and the next value below it for <. With S.hi = -0 and
    // <=, p may also be +0, so the bound is widened to +0.
    IEEEFloat c = strict ? icp::next_real(S.hi, false) : S.hi;
    if (!strict && c.is_zero()) c.self_zero(false);
    if (!c.is_nan() && packed_lt(c, T.hi)) {
      set_upper(target, c);
      changed = true;
    }
  } else {
    IEEEFloat c = strict ? icp::next_real(S.lo, true) : S.lo;
    if (!strict && c.is_zero()) c.self_zero(true);
    // A NaN c gives no bound, as for <= when the source may still be NaN. T.lo may be the NaN just
    // removed; it is below c, so the new bound is still set.
    if (!c.is_nan() && packed_lt(T.lo, c)) {
      set_lower(target, c);
      changed = true;
    }
  }
  return changed ? target : nullptr;
}

const Term_* FpIcp::do_proj_lt_arg1(const ProjData& d, bool exclude_nan) {
  return order_worker(d, true, true, exclude_nan);
}
const Term_* FpIcp::do_proj_lt_arg2(const ProjData& d, bool exclude_nan) {
  return order_worker(d, true, false, exclude_nan);
}
const Term_* FpIcp::do_proj_le_arg1(const ProjData& d, bool exclude_nan) {
  return order_worker(d, false, true, exclude_nan);
}
const Term_* FpIcp::do_proj_le_arg2(const ProjData& d, bool exclude_nan) {
  return order_worker(d, false, false, exclude_nan);
}

const Term_* FpIcp::proj_lt_arg1(const ProjData& d) {
  return do_proj_lt_arg1(d, true);
}
const Term_* FpIcp::proj_lt_arg2(const ProjData& d) {
  return do_proj_lt_arg2(d, true);
}
const Term_* FpIcp::proj_le_arg1(const ProjData& d) {
  return do_proj_le_arg1(d, true);
}
const Term_* FpIcp::proj_le_arg2(const ProjData& d) {
  return do_proj_le_arg2(d, true);
}

namespace {

// A failed comparison says nothing while either side may be NaN.
bool either_nan(FpIcp& icp, const FpIcp::ProjData& d) {
  return Bounds(icp.current(d.lhs)).holds_nan() || Bounds(icp.current(d.rhs)).holds_nan();
}

}  // namespace

// not (x < y) is y <= x, not (x <= y) is y < x.
const Term_* FpIcp::proj_lt_neg_arg1(const ProjData& d) {
  // After the swap x is the right operand of y <= x, so the arg2 form raises its lower bound: y in
  // [2, 5] gives x at least 2.
  return either_nan(*this, d) ? nullptr : do_proj_le_arg2(swapped(d), false);
}
const Term_* FpIcp::proj_lt_neg_arg2(const ProjData& d) {
  return either_nan(*this, d) ? nullptr : do_proj_le_arg1(swapped(d), false);
}
const Term_* FpIcp::proj_le_neg_arg1(const ProjData& d) {
  // Here y < x is strict, so y in [2, 5] puts x at the next value above 2 or higher.
  return either_nan(*this, d) ? nullptr : do_proj_lt_arg2(swapped(d), false);
}
const Term_* FpIcp::proj_le_neg_arg2(const ProjData& d) {
  // y is the left operand after the swap and is cut from above, to just below the upper bound of
  // x.
  return either_nan(*this, d) ? nullptr : do_proj_lt_arg1(swapped(d), false);
}

}  // namespace brox::fp
