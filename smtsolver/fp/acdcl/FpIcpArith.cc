// The arithmetic projections: addition, subtraction, multiplication,
// division, negation and conversion between formats, direct (result from
// arguments) and inverse (argument from result and the other argument).
// Bounds of a direct projection round with the mode of the rounding term, or
// outward when it is unknown; inverse bounds come from theta_round, which is
// valid for every mode.
#include <array>

#include "smtsolver/fp/FpTermHelpers.h"
#include "smtsolver/fp/acdcl/FpIcp.h"
#include "smtsolver/fp/acdcl/FpIcp_private.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::fp {

using icp::Bounds;

FpIcp::Modes FpIcp::bound_modes(const Term_* rm) const {
  const Symbol* s = rm->get_symbol();
  IEEEFloat::rounding_mode m;
  if (tm->is_fprounding_even(s)) {
    m = IEEEFloat::ROUND_NEAREST_EVEN;
  } else if (tm->is_fprounding_zero(s)) {
    m = IEEEFloat::ROUND_ZERO;
  } else if (tm->is_fprounding_plus_inf(s)) {
    m = IEEEFloat::ROUND_PLUS_INF;
  } else if (tm->is_fprounding_minus_inf(s)) {
    m = IEEEFloat::ROUND_MINUS_INF;
  } else if (auto known = rounding_values.find(rm); known != rounding_values.end()) {
    m = known->second;
  } else {
    return {IEEEFloat::ROUND_MINUS_INF, IEEEFloat::ROUND_PLUS_INF};
  }
  return {m, m};
}

const Term_* FpIcp::tighten(const Term_* t, const IEEEFloat& lo, const IEEEFloat& hi, bool changed,
                            bool lower_allowed) {
  const Bounds T(current(t));
  if (!lo.is_nan() && packed_lt(T.lo, lo) && lower_allowed) {
    set_lower(t, lo);
    changed = true;
  }
  if (!hi.is_nan() && packed_lt(hi, T.hi)) {
    set_upper(t, hi);
    return t;
  }
  return changed ? t : nullptr;
}

// ---- Single values ----

const Term_* FpIcp::settle_single(const Term_* t, const ProjData& d, const IEEEFloat& v,
                                  bool narrow) {
  const Bounds X(current(d.term));
  if (packed_le(X.lo, v) && packed_le(v, X.hi)) {
    if (!narrow || X.singleton()) return nullptr;
    set_lower(t, v);
    set_upper(t, v);
    return t;
  }
  set_empty(t);
  return t;
}

const Term_* FpIcp::check_op_conflict(operation op, const Term_* t, const ProjData& d,
                                      bool narrow) {
  const Bounds A(current(d.lhs)), B(current(d.rhs));
  if (!A.singleton() || !B.singleton()) return nullptr;
  const Modes m = bound_modes(d.rm);
  if (m.lower != m.upper) return nullptr;
  return settle_single(t, d, icp::rounded(op, A.lo, B.lo, m.lower), narrow);
}

const Term_* FpIcp::check_cast_conflict(const Term_* t, const ProjData& d, bool narrow) {
  const Bounds A(current(d.lhs));
  if (!A.singleton()) return nullptr;
  const Modes m = bound_modes(d.rm);
  if (m.lower != m.upper) return nullptr;
  IEEEFloat v = A.lo;
  v.rounding = m.lower;
  v.set_format(current(d.term).lower().get_format());
  return settle_single(t, d, v, narrow);
}

const Term_* FpIcp::check_neg_conflict(const Term_* t, const ProjData& d, bool narrow) {
  const Bounds A(current(d.lhs));
  if (!A.singleton()) return nullptr;
  return settle_single(t, d, icp::negated(A.lo), narrow);
}

IEEEFloat FpIcp::theta_round(operation op, bool L, const IEEEFloat& p, const IEEEFloat& q, bool F) {
  const IEEEFloat::rounding_mode up = IEEEFloat::ROUND_PLUS_INF, down = IEEEFloat::ROUND_MINUS_INF;
  IEEEFloat w = F ? p : q;
  // A zero operand gives a zero exactly, except that a product or quotient
  // rounded to zero may come from a tiny non-zero value: a moved zero bound
  // of x must take the general path.
  const bool can_underflow = op == OP_MUL || op == OP_DIV;
  if ((p.is_zero() || q.is_zero()) && !(can_underflow && w.is_zero()))
    return icp::rounded(op, p, q, L ? up : down);
  if (L && w.is_zero() && !w.get_sign()) {
    w.self_zero(true);
  } else if (!L && w.is_zero() && w.get_sign()) {
    w.self_zero(false);
  } else {
    w.next_representable(!L);
  }
  // An infinity moving outward stays: the bound is then reached, not passed
  // (a quotient is infinite for a zero divisor), so it is not made strict.
  const bool moved = !same_bits(w, F ? p : q);
  const IEEEFloat& p1 = F ? w : p;
  const IEEEFloat& q1 = F ? q : w;
  IEEEFloat r_up = icp::rounded(op, p1, q1, up);
  const IEEEFloat r_dn = icp::rounded(op, p1, q1, down);
  if (!same_bits(r_up, r_dn)) return L ? r_up : r_dn;
  if (r_up.is_inf() || r_up.is_nan() || !moved) return r_up;
  if (L && r_up.is_zero() && r_up.get_sign()) {
    r_up.self_zero(false);
  } else if (!L && r_up.is_zero() && !r_up.get_sign()) {
    r_up.self_zero(true);
  } else {
    r_up.next_representable(L);
  }
  return r_up;
}

// ---- Addition and subtraction ----

const Term_* FpIcp::add_sub_direct(const ProjData& d, operation op) {
  const Term_* x = d.term;
  const Bounds X(current(x)), A(current(d.lhs)), B(current(d.rhs));
  if (X.exactly_nan()) return check_op_conflict(op, x, d, true);
  if (A.exactly_nan() || B.exactly_nan()) {
    set_nan(x, true);
    return x;
  }
  if (A.may_be_nan() || B.may_be_nan()) return nullptr;
  const lbool ia = is_inf(current(d.lhs)), ib = is_inf(current(d.rhs));
  const lbool sa = A.sign_status();
  // a - b is a + (-b): the sign of b's contribution flips.
  const lbool sb = op == OP_SUB ? icp::lbool_not(B.sign_status()) : B.sign_status();
  if (ia == l_True && ib == l_True)
    return check_set_special(x, icp::lbool_eq(sa, sb) ? icp::signed_inf(sa == l_True) : SV_NAN);
  if (ia == l_True && (ib == l_False || icp::lbool_eq(sb, sa)))
    return check_set_special(x, icp::signed_inf(sa == l_True));
  if (ib == l_True && (ia == l_False || icp::lbool_eq(sa, sb)))
    return check_set_special(x, icp::signed_inf(sb == l_True));
  const Modes m = bound_modes(d.rm);
  const IEEEFloat lo = icp::rounded(op, A.lo, op == OP_SUB ? B.hi : B.lo, m.lower);
  const IEEEFloat hi = icp::rounded(op, A.hi, op == OP_SUB ? B.lo : B.hi, m.upper);
  // Removing NaN needs both arguments finite or their infinities alike.
  const bool lower_allowed =
      !X.lo.is_nan() || ia == l_False || ib == l_False || ((sa & 2) == 0 && sa == sb);
  if (const Term_* r = tighten(x, lo, hi, false, lower_allowed)) return r;
  return check_op_conflict(op, x, d, true);
}

const Term_* FpIcp::proj_add_direct(const ProjData& d) {
  return add_sub_direct(d, OP_ADD);
}

const Term_* FpIcp::proj_sub_direct(const ProjData& d) {
  return add_sub_direct(d, OP_SUB);
}

// The common start of the inverse projections: a conflict check when the
// target, the result or the other argument is NaN; nothing when the result
// may be NaN, and at most NaN removed from the target when the other
// argument may be NaN. done is set when that decided.
const Term_* FpIcp::inverse_begin(const ProjData& d, operation op, const Term_* target,
                                  const Term_* other, bool& done) {
  const Bounds T(current(target)), X(current(d.term)), O(current(other));
  done = true;
  if (T.exactly_nan() || X.exactly_nan() || O.exactly_nan())
    return check_op_conflict(op, target, d, false);
  if (X.may_be_nan()) return nullptr;
  if (O.may_be_nan()) {
    // A NaN operand makes the result NaN: a result that is not NaN has
    // none, even while the other operand's bounds give nothing more.
    if (!T.holds_nan()) return nullptr;
    set_nan(target, false);
    return target;
  }
  done = false;
  return nullptr;
}

// An inverse of addition or subtraction on target: the candidates of its
// two bounds, each a zero when both operands of its theta_round are zeros
// (a sum is zero only when exact).
const Term_* FpIcp::add_sub_inverse(const ProjData& d, operation op, const Term_* target,
                                    const Term_* other, const Theta& lower, const Theta& upper) {
  bool done;
  const Term_* r = inverse_begin(d, op, target, other, done);
  if (done) return r;
  auto candidate = [this](const Theta& c, specialval zero) {
    if (c.p.is_zero() && c.q.is_zero()) return icp::special_value(c.p.get_format(), zero);
    return theta_round(c.op, c.L, c.p, c.q, c.F);
  };
  const IEEEFloat lo = candidate(lower, SV_MINUS_ZERO), hi = candidate(upper, SV_PLUS_ZERO);
  if (const Term_* t = tighten(target, lo, hi, false, true)) return t;
  return check_op_conflict(op, target, d, false);
}

const Term_* FpIcp::proj_add_inv1(const ProjData& d) {
  const Bounds X(current(d.term)), B(current(d.rhs));
  return add_sub_inverse(d, OP_ADD, d.lhs, d.rhs, {OP_SUB, true, X.lo, B.hi, true},
                         {OP_SUB, false, X.hi, B.lo, true});
}

const Term_* FpIcp::proj_add_inv2(const ProjData& d) {
  return proj_add_inv1({d.term, d.rhs, d.lhs, d.rm});
}

const Term_* FpIcp::proj_sub_inv1(const ProjData& d) {
  const Bounds X(current(d.term)), B(current(d.rhs));
  return add_sub_inverse(d, OP_SUB, d.lhs, d.rhs, {OP_ADD, true, X.lo, B.lo, true},
                         {OP_ADD, false, X.hi, B.hi, true});
}

// b = a - x: x's bounds move (up for b's lower bound, down for its upper).
const Term_* FpIcp::proj_sub_inv2(const ProjData& d) {
  const Bounds X(current(d.term)), A(current(d.lhs));
  return add_sub_inverse(d, OP_SUB, d.rhs, d.lhs, {OP_SUB, false, A.lo, X.hi, false},
                         {OP_SUB, true, A.hi, X.lo, false});
}

// ---- Negation ----

const Term_* FpIcp::proj_neg_direct(const ProjData& d) {
  const Term_* x = d.term;
  const Bounds X(current(x)), A(current(d.lhs));
  if (X.exactly_nan()) return check_neg_conflict(x, d, true);
  if (A.exactly_nan()) {
    set_nan(x, true);
    return x;
  }
  if (A.may_be_nan()) return nullptr;
  if (const Term_* t = tighten(x, icp::negated(A.hi), icp::negated(A.lo), false, true)) return t;
  return check_neg_conflict(x, d, true);
}

const Term_* FpIcp::proj_neg_inv(const ProjData& d) {
  return proj_neg_direct({d.lhs, d.term, nullptr, nullptr});
}

// ---- Conversion between formats ----

const Term_* FpIcp::proj_cast_direct(const ProjData& d) {
  const Term_* x = d.term;
  const Bounds X(current(x)), A(current(d.lhs));
  if (X.exactly_nan()) return check_cast_conflict(x, d, true);
  if (A.exactly_nan()) {
    set_nan(x, true);
    return x;
  }
  const IEEEFloat::format& f = *tm->get_fp_format(x->get_type());
  const Modes m = bound_modes(d.rm);
  IEEEFloat lo = A.lo, hi = A.hi;
  lo.rounding = m.lower;
  lo.set_format(f);
  hi.rounding = m.upper;
  hi.set_format(f);
  bool changed = false;
  if (X.may_be_nan() && A.cannot_be_nan()) {
    set_nan(x, false);
    changed = true;
  }
  if (const Term_* t = tighten(x, lo, hi, changed, true)) return t;
  return check_cast_conflict(x, d, true);
}

const Term_* FpIcp::proj_cast_inv(const ProjData& d) {
  const Term_* a = d.lhs;
  const Bounds X(current(d.term)), A(current(a));
  if (A.exactly_nan()) return check_cast_conflict(a, d, false);
  if (X.exactly_nan()) {
    set_nan(a, true);
    return a;
  }
  const IEEEFloat::format& f = *tm->get_fp_format(a->get_type());
  // The packed neighbours of x's bounds, rounded outward into a's format;
  // past an infinity they are NaN patterns and never applied. Within one
  // format the conversion is the identity and x's bounds are a's.
  IEEEFloat lo = X.lo, hi = X.hi;
  if (X.lo.get_format() != f) {
    lo.packed_next(false);
    hi.packed_next(true);
  }
  lo.rounding = IEEEFloat::ROUND_MINUS_INF;
  hi.rounding = IEEEFloat::ROUND_PLUS_INF;
  if (!lo.is_nan()) lo.set_format(f);
  if (!hi.is_nan()) hi.set_format(f);
  bool changed = false;
  if (A.may_be_nan() && X.cannot_be_nan()) {
    set_nan(a, false);
    changed = true;
  }
  if (const Term_* t = tighten(a, lo, hi, changed, true)) return t;
  return check_cast_conflict(a, d, false);
}

// ---- Multiplication and division ----

namespace {

// The packed hull of candidate bounds. A NaN candidate (zero times
// infinity, infinity over infinity) comes from a corner whose neighbours may
// give anything, so it leaves both bounds NaN: never applied.
std::array<IEEEFloat, 2> packed_hull(const std::array<IEEEFloat, 4>& c) {
  IEEEFloat lo = c[0], hi = c[0];
  for (const IEEEFloat& v : c) {
    if (v.is_nan()) return {v, v};
    lo = icp::packed_min(lo, v);
    hi = icp::packed_max(hi, v);
  }
  return {lo, hi};
}

// Whether some corner of the box is NaN: zero times infinity, zero over
// zero or infinity over infinity.
bool has_nan_corner(FpIcp::operation op, const Bounds& A, const Bounds& B) {
  const bool a_zero = A.lo.is_zero() || A.hi.is_zero(), b_zero = B.lo.is_zero() || B.hi.is_zero();
  const bool a_inf = A.lo.is_inf() || A.hi.is_inf(), b_inf = B.lo.is_inf() || B.hi.is_inf();
  if (op == FpIcp::OP_MUL) return (a_zero && b_inf) || (a_inf && b_zero);
  return (a_zero && b_zero) || (a_inf && b_inf);
}

// The corners the hull of a product or quotient needs: the candidates are
// the rounded corners, eight soft-float operations, and the propagator
// makes them at nearly every step of conflict generalisation. Over a box
// whose operands each keep one sign, a * b and a / b are monotone in each
// operand in the packed order (signed zeros included): a * b rises with a
// when b is positive and with b when a is; a / b rises with a when b is
// positive and with b when a is negative. Rounding is monotone too, so the
// lowest candidate comes from one corner and the highest from the opposite
// one. A NaN corner must still be seen, and an empty box has no order.
std::array<IEEEFloat, 2> corner_hull(FpIcp::operation op, const Bounds& A, const Bounds& B,
                                     IEEEFloat::rounding_mode lower,
                                     IEEEFloat::rounding_mode upper) {
  const lbool sa = A.sign_status(), sb = B.sign_status();
  if ((sa & 2) == 0 && (sb & 2) == 0 && !A.empty() && !B.empty() && !has_nan_corner(op, A, B)) {
    const bool rises_with_a = sb == l_False;
    const bool rises_with_b = op == FpIcp::OP_MUL ? sa == l_False : sa == l_True;
    return {icp::rounded(op, rises_with_a ? A.lo : A.hi, rises_with_b ? B.lo : B.hi, lower),
            icp::rounded(op, rises_with_a ? A.hi : A.lo, rises_with_b ? B.hi : B.lo, upper)};
  }
  const std::array<IEEEFloat, 4> lows = {
      icp::rounded(op, A.lo, B.lo, lower), icp::rounded(op, A.lo, B.hi, lower),
      icp::rounded(op, A.hi, B.lo, lower), icp::rounded(op, A.hi, B.hi, lower)};
  // One mode rounds the candidates of both bounds alike.
  if (lower == upper) return packed_hull(lows);
  const std::array<IEEEFloat, 4> highs = {
      icp::rounded(op, A.lo, B.lo, upper), icp::rounded(op, A.lo, B.hi, upper),
      icp::rounded(op, A.hi, B.lo, upper), icp::rounded(op, A.hi, B.hi, upper)};
  return {packed_hull(lows)[0], packed_hull(highs)[1]};
}

}  // namespace

// The common start of the direct product and quotient; done is set when it
// decided.
const Term_* FpIcp::mul_div_direct_begin(const ProjData& d, operation op, bool& done) {
  const Term_* x = d.term;
  const Bounds X(current(x)), A(current(d.lhs)), B(current(d.rhs));
  done = true;
  if (X.exactly_nan()) return check_op_conflict(op, x, d, true);
  if (A.exactly_nan() || B.exactly_nan()) {
    set_nan(x, true);
    return x;
  }
  if (A.may_be_nan() || B.may_be_nan()) return nullptr;
  done = false;
  return nullptr;
}

const Term_* FpIcp::proj_mul_direct(const ProjData& d) {
  bool done;
  const Term_* r = mul_div_direct_begin(d, OP_MUL, done);
  if (done) return r;
  const Term_* x = d.term;
  const Bounds X(current(x)), A(current(d.lhs)), B(current(d.rhs));
  const lbool ia = is_inf(current(d.lhs)), ib = is_inf(current(d.rhs));
  const lbool sa = A.sign_status(), sb = B.sign_status();
  const bool same_sign = icp::lbool_eq(sa, sb);
  if (ia == l_True && (ib == l_True || B.excludes_zero()))
    return check_set_special(x, icp::signed_inf(!same_sign));
  if (ia == l_True && B.is_zero()) return check_set_special(x, SV_NAN);
  if (ib == l_True && A.excludes_zero()) return check_set_special(x, icp::signed_inf(!same_sign));
  if (ib == l_True && A.is_zero()) return check_set_special(x, SV_NAN);
  if ((sa & 2) == 0 && (sb & 2) == 0 &&
      ((ia == l_False && B.is_zero()) || (ib == l_False && A.is_zero())))
    return check_set_special(x, icp::signed_zero(!same_sign));
  const Modes m = bound_modes(d.rm);
  const auto [lo, hi] = corner_hull(OP_MUL, A, B, m.lower, m.upper);
  // Removing NaN needs no infinity that may meet a zero.
  const bool lower_allowed = !X.lo.is_nan() || ((ia == l_False || B.excludes_zero()) &&
                                                (ib == l_False || A.excludes_zero()));
  if (const Term_* t = tighten(x, lo, hi, false, lower_allowed)) return t;
  return check_op_conflict(OP_MUL, x, d, true);
}

const Term_* FpIcp::proj_div_direct(const ProjData& d) {
  bool done;
  const Term_* r = mul_div_direct_begin(d, OP_DIV, done);
  if (done) return r;
  const Term_* x = d.term;
  const Bounds A(current(d.lhs)), B(current(d.rhs));
  const lbool ia = is_inf(current(d.lhs)), ib = is_inf(current(d.rhs));
  const lbool sa = A.sign_status(), sb = B.sign_status();
  const bool same_sign = icp::lbool_eq(sa, sb);
  if (ia == l_True && ib == l_True) return check_set_special(x, SV_NAN);
  if (ia == l_True && ib == l_False && (sb & 2) == 0)
    return check_set_special(x, icp::signed_inf(!same_sign));
  if (ib == l_True && ia == l_False && (sa & 2) == 0)
    return check_set_special(x, icp::signed_zero(!same_sign));
  if (!B.excludes_zero()) {
    if (!B.singleton()) return check_op_conflict(OP_DIV, x, d, true);
    if (A.is_zero()) return check_set_special(x, SV_NAN);
    if (A.excludes_zero()) return check_set_special(x, icp::signed_inf(!same_sign));
    return check_op_conflict(OP_DIV, x, d, true);
  }
  if (A.singleton() && A.lo.is_zero()) return check_set_special(x, icp::signed_zero(!same_sign));
  const Modes m = bound_modes(d.rm);
  const auto [lo, hi] = corner_hull(OP_DIV, A, B, m.lower, m.upper);
  if (const Term_* t = tighten(x, lo, hi, false, true)) return t;
  return check_op_conflict(OP_DIV, x, d, true);
}

// The four theta_round candidates of an inverse product or quotient, their
// packed hull applied to the target.
const Term_* FpIcp::inverse_corners(const ProjData& d, operation check_op, operation op,
                                    const Term_* target, const IEEEFloat& p_lo,
                                    const IEEEFloat& p_hi, const IEEEFloat& q_lo,
                                    const IEEEFloat& q_hi, bool F) {
  // With F the moved operand is p (x's bounds, two of them); otherwise q.
  const std::array<IEEEFloat, 4> c = {
      F ? theta_round(op, true, p_lo, q_lo, true) : theta_round(op, true, p_lo, q_lo, false),
      F ? theta_round(op, true, p_lo, q_hi, true) : theta_round(op, true, p_hi, q_lo, false),
      F ? theta_round(op, false, p_hi, q_lo, true) : theta_round(op, false, p_lo, q_hi, false),
      F ? theta_round(op, false, p_hi, q_hi, true) : theta_round(op, false, p_hi, q_hi, false)};
  const auto [lo, hi] = packed_hull(c);
  if (const Term_* t = tighten(target, lo, hi, false, true)) return t;
  return check_op_conflict(check_op, target, d, false);
}

const Term_* FpIcp::proj_mul_inv1(const ProjData& d) {
  const Term_* a = d.lhs;
  bool done;
  const Term_* r = inverse_begin(d, OP_MUL, a, d.rhs, done);
  if (done) return r;
  const Bounds X(current(d.term)), B(current(d.rhs));
  if (!B.excludes_zero()) return check_op_conflict(OP_MUL, a, d, false);
  return inverse_corners(d, OP_MUL, OP_DIV, a, X.lo, X.hi, B.lo, B.hi, true);
}

const Term_* FpIcp::proj_mul_inv2(const ProjData& d) {
  return proj_mul_inv1({d.term, d.rhs, d.lhs, d.rm});
}

const Term_* FpIcp::proj_div_inv1(const ProjData& d) {
  const Term_* a = d.lhs;
  bool done;
  const Term_* r = inverse_begin(d, OP_DIV, a, d.rhs, done);
  if (done) return r;
  const Bounds X(current(d.term)), B(current(d.rhs));
  if (!B.excludes_zero()) return check_op_conflict(OP_DIV, a, d, false);
  return inverse_corners(d, OP_DIV, OP_MUL, a, X.lo, X.hi, B.lo, B.hi, true);
}

const Term_* FpIcp::proj_div_inv2(const ProjData& d) {
  const Term_* b = d.rhs;
  bool done;
  const Term_* r = inverse_begin(d, OP_DIV, b, d.lhs, done);
  if (done) return r;
  const Bounds X(current(d.term)), A(current(d.lhs));
  if (!X.excludes_zero()) return check_op_conflict(OP_DIV, b, d, false);
  return inverse_corners(d, OP_DIV, OP_DIV, b, A.lo, A.hi, X.lo, X.hi, false);
}

// ---- One term as both operands ----

namespace {

IEEEFloat signed_max(const icp::Landmarks& m, bool negative) {
  return icp::with_sign(m.max, negative);
}

IEEEFloat signed_min_subnormal(const icp::Landmarks& m, bool negative) {
  return icp::with_sign(m.eps, negative);
}

// The lowest non-NaN value an interval may hold (-infinity for a NaN bound).
IEEEFloat lowest_number(const Bounds& A) {
  IEEEFloat v = A.lo;
  if (v.is_nan()) v.self_inf(true);
  return v;
}

bool may_be_non_finite(const Bounds& A) {
  return A.lo.is_nan() || A.lo.is_inf() || A.hi.is_inf();
}

}  // namespace

// a - a: +0, or -0 toward -infinity; NaN for an infinite or NaN a.
const Term_* FpIcp::proj_sub_self_direct(const ProjData& d) {
  const Term_* x = d.term;
  const Bounds X(current(x)), A(current(d.lhs));
  if (X.exactly_nan()) return check_op_conflict(OP_SUB, x, d, true);
  if (A.exactly_nan()) {
    set_nan(x, true);
    return x;
  }
  // inf - inf is NaN in every mode; the hull below would keep the zeros.
  if (A.singleton() && A.lo.is_inf()) return check_set_special(x, SV_NAN);
  const Modes m = bound_modes(d.rm);
  const bool known = m.lower == m.upper;
  const IEEEFloat::format& f = A.lo.get_format();
  const IEEEFloat lo =
      may_be_non_finite(A)
          ? icp::special_value(f, SV_NAN)
          : icp::special_value(
                f, !known || m.lower == IEEEFloat::ROUND_MINUS_INF ? SV_MINUS_ZERO : SV_PLUS_ZERO);
  const IEEEFloat hi = icp::special_value(
      f, known && m.lower == IEEEFloat::ROUND_MINUS_INF ? SV_MINUS_ZERO : SV_PLUS_ZERO);
  if (const Term_* t = tighten(x, lo, hi, false, true)) return t;
  return check_op_conflict(OP_SUB, x, d, true);
}

// A difference that is not NaN is a zero, from a finite a.
const Term_* FpIcp::proj_sub_self_inv(const ProjData& d) {
  const Term_* a = d.lhs;
  const Bounds X(current(d.term)), A(current(a));
  if (A.exactly_nan() || X.exactly_nan() || !X.cannot_be_nan())
    return check_op_conflict(OP_SUB, a, d, false);
  const IEEEFloat::format& f = A.lo.get_format();
  if (packed_lt(X.hi, icp::special_value(f, SV_MINUS_ZERO)) ||
      packed_lt(icp::special_value(f, SV_PLUS_ZERO), X.lo)) {
    set_empty(a);
    return a;
  }
  const icp::Landmarks& m = landmarks(f);
  if (const Term_* t = tighten(a, signed_max(m, true), signed_max(m, false), false, true)) return t;
  return check_op_conflict(OP_SUB, a, d, false);
}

// a * a is never negative: from the square of the smallest magnitude a may
// have (+0 when a may be zero or change sign) to that of the largest.
const Term_* FpIcp::proj_mul_self_direct(const ProjData& d) {
  const Term_* x = d.term;
  const Bounds X(current(x)), A(current(d.lhs));
  if (X.exactly_nan()) return check_op_conflict(OP_MUL, x, d, true);
  if (A.exactly_nan()) {
    set_nan(x, true);
    return x;
  }
  const IEEEFloat low = lowest_number(A);
  const IEEEFloat low_mag = icp::with_sign(low, false), high_mag = icp::with_sign(A.hi, false);
  IEEEFloat small = icp::packed_min(low_mag, high_mag);
  if (low.get_sign() != A.hi.get_sign() || low.is_zero() || A.hi.is_zero()) small.self_zero(false);
  const IEEEFloat big = icp::packed_max(low_mag, high_mag);
  const Modes m = bound_modes(d.rm);
  const IEEEFloat lo = icp::rounded(OP_MUL, small, small, m.lower);
  const IEEEFloat hi = icp::rounded(OP_MUL, big, big, m.upper);
  if (const Term_* t = tighten(x, lo, hi, false, !X.lo.is_nan() || A.cannot_be_nan())) return t;
  return check_op_conflict(OP_MUL, x, d, true);
}

// A square that is not NaN comes from a non-NaN a and is never negative;
// the rest is the general inverse, the other operand's bounds being a's.
const Term_* FpIcp::proj_mul_self_inv(const ProjData& d) {
  const Term_* a = d.lhs;
  const Bounds X(current(d.term)), A(current(a));
  if (!A.exactly_nan() && !X.exactly_nan() && X.cannot_be_nan()) {
    const IEEEFloat::format& f = A.lo.get_format();
    if (packed_lt(X.hi, icp::special_value(f, SV_PLUS_ZERO))) {
      set_empty(a);
      return a;
    }
    if (A.holds_nan()) {
      set_nan(a, false);
      return a;
    }
  }
  return proj_mul_inv1(d);
}

// a / a: exactly 1 for a finite non-zero a, NaN otherwise.
const Term_* FpIcp::proj_div_self_direct(const ProjData& d) {
  const Term_* x = d.term;
  const Bounds X(current(x)), A(current(d.lhs));
  if (X.exactly_nan()) return check_op_conflict(OP_DIV, x, d, true);
  const IEEEFloat::format& f = A.lo.get_format();
  const IEEEFloat zero = icp::special_value(f, SV_PLUS_ZERO);
  const IEEEFloat minus_zero = icp::special_value(f, SV_MINUS_ZERO);
  const icp::Landmarks& m = landmarks(f);
  const bool ordinary =
      (packed_le(A.lo, signed_min_subnormal(m, true)) && packed_le(signed_max(m, true), A.hi)) ||
      (packed_le(A.lo, signed_max(m, false)) && packed_le(signed_min_subnormal(m, false), A.hi));
  if (!ordinary) return check_set_special(x, SV_NAN);
  const bool special =
      may_be_non_finite(A) || (packed_le(A.lo, zero) && packed_le(minus_zero, A.hi));
  const IEEEFloat& one = m.one;
  if (!special || X.cannot_be_nan()) return settle_single(x, d, one, true);
  return tighten(x, icp::special_value(f, SV_NAN), one, false, true);
}

// A quotient that is not NaN is 1, from a finite non-zero a. The result's
// bounds may come from the atom after the direct projection ran, so a
// result without 1 is a conflict here too.
const Term_* FpIcp::proj_div_self_inv(const ProjData& d) {
  const Term_* a = d.lhs;
  const Bounds X(current(d.term)), A(current(a));
  if (A.exactly_nan() || X.exactly_nan() || !X.cannot_be_nan())
    return check_op_conflict(OP_DIV, a, d, false);
  const IEEEFloat::format& f = A.lo.get_format();
  const icp::Landmarks& m = landmarks(f);
  const IEEEFloat& one = m.one;
  if (!(packed_le(X.lo, one) && packed_le(one, X.hi))) {
    set_empty(a);
    return a;
  }
  IEEEFloat lo = signed_max(m, true), hi = signed_max(m, false);
  if (packed_le(m.neg_zero, lowest_number(A))) lo = signed_min_subnormal(m, false);
  if (packed_le(A.hi, m.pos_zero)) hi = signed_min_subnormal(m, true);
  if (const Term_* t = tighten(a, lo, hi, false, true)) return t;
  return check_op_conflict(OP_DIV, a, d, false);
}

// a + a rounds 2a exactly as a * 2 does, in every mode: a is narrowed as
// the operand of a product by 2.
const Term_* FpIcp::proj_add_self_inv(const ProjData& d) {
  const Term_* a = d.lhs;
  const Bounds X(current(d.term)), A(current(a));
  if (A.exactly_nan() || X.exactly_nan() || !X.cannot_be_nan())
    return check_op_conflict(OP_ADD, a, d, false);
  const IEEEFloat& two = landmarks(A.lo.get_format()).two;
  return inverse_corners(d, OP_ADD, OP_DIV, a, X.lo, X.hi, two, two, true);
}

}  // namespace brox::fp
