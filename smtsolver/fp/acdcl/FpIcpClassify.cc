// The projections of the classification atoms. A class is rarely an
// interval in the packed order, so each projection moves the ends of x's
// interval to the nearest values that can be in (or out of) the class;
// values of the wrong class strictly inside stay.
#include "smtsolver/fp/acdcl/FpIcp.h"
#include "smtsolver/fp/acdcl/FpIcp_private.h"

namespace brox::fp {

using icp::Bounds;

namespace {

using icp::Landmarks;

bool is_neg_inf(const IEEEFloat& v) {
  return v.is_inf() && v.get_sign();
}
bool is_pos_inf(const IEEEFloat& v) {
  return v.is_inf() && !v.get_sign();
}

}  // namespace

// The ends are read once into X, and the interval itself is changed through x. The result is x
// when it was written to and nullptr when there was nothing to do.
const Term_* FpIcp::proj_isnan(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  if (X.exactly_nan()) return nullptr;
  if (X.empty() || X.cannot_be_nan()) {
    set_empty(x);
  } else {
    set_nan(x, true);
  }
  return x;
}

const Term_* FpIcp::proj_isnan_neg(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  if (X.empty() || X.cannot_be_nan()) return nullptr;
  if (X.exactly_nan()) {
    set_empty(x);
  } else {
    // NaN lies below -inf in the packed order, so an interval with NaN and other values has NaN as
    // its lower bound and can lose it without leaving a gap.
    set_nan(x, false);
  }
  return x;
}

namespace {

// The start of a projection of a class without NaN: x is emptied when it is
// NaN (done), loses NaN when it may be NaN; L and U are its bounds after
// that step (L is -inf once NaN went).
struct WithoutNan {
  WithoutNan(FpIcp& icp, const Term_* x)
      : X(icp.current(x)), L(X.lo), U(X.hi), m(icp.landmarks(L.get_format())), n(icp, x) {
    if (X.empty()) return;
    if (X.exactly_nan()) {
      icp.set_empty(x);
      done = true;
    } else if (X.holds_nan()) {
      icp.set_nan(x, false);
      // X is a snapshot and still has NaN as its lower bound, so the copy L is moved by hand to
      // keep later tests in step with the interval.
      L.self_inf(true);
      // Losing NaN is already a change, so result() gives x even if no end moves afterwards.
      n.mark();
    }
  }
  // Members are initialised in this order: L and U copy X, and m takes its format from L.
  const Bounds X;
  IEEEFloat L, U;
  const Landmarks& m;
  icp::Narrowing n;
  bool done = false;
};

}  // namespace

const Term_* FpIcp::proj_isinf(const ProjData& d) {
  const Term_* x = d.lhs;
  WithoutNan w(*this, x);
  if (w.done) return x;
  const IEEEFloat &L = w.L, &U = w.U;
  const Landmarks& m = w.m;
  icp::Narrowing& n = w.n;
  // Below +inf the only infinity is -inf. For [1, 5] the upper end drops to -inf and the next test
  // lifts the lower end to +inf; the ends cross, which is how an empty interval is written. [1,
  // +inf] becomes [+inf, +inf], while [-inf, +inf] stays as it is.
  if (packed_lt(U, m.pos_inf) && !is_neg_inf(U)) n.upper(m.neg_inf);
  if (packed_lt(m.neg_inf, L) && !is_pos_inf(L)) n.lower(m.pos_inf);
  return n.result();
}

const Term_* FpIcp::proj_isinf_neg(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  // NaN is not infinite either, and raising the lower bound would lose it.
  if (X.holds_nan()) return nullptr;
  const Landmarks& m = landmarks(X.lo.get_format());
  icp::Narrowing n(*this, x);
  if (packed_lt(X.lo, Landmarks::neg(m.max))) n.lower(Landmarks::neg(m.max));
  if (packed_lt(m.max, X.hi)) n.upper(m.max);
  return n.result();
}

const Term_* FpIcp::proj_iszero(const ProjData& d) {
  const Term_* x = d.lhs;
  WithoutNan w(*this, x);
  if (w.done) return x;
  const IEEEFloat &L = w.L, &U = w.U;
  const Landmarks& m = w.m;
  icp::Narrowing& n = w.n;
  // The two zeros are neighbours in the packed order, so this class is an interval and clipping to
  // [-0, +0] is exact. [1, 5] gets the upper end +0 and is empty.
  if (packed_lt(L, m.neg_zero)) n.lower(m.neg_zero);
  if (packed_lt(m.pos_zero, U)) n.upper(m.pos_zero);
  return n.result();
}

const Term_* FpIcp::proj_iszero_neg(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  if (X.holds_nan()) return nullptr;
  const Landmarks& m = landmarks(X.lo.get_format());
  icp::Narrowing n(*this, x);
  // A zero of either sign at an end moves past both zeros: [-0, 3] becomes [eps, 3]. When both
  // ends are zeros they cross at eps and -eps, leaving x empty.
  if (X.lo.is_zero()) n.lower(m.eps);
  if (X.hi.is_zero()) n.upper(Landmarks::neg(m.eps));
  return n.result();
}

const Term_* FpIcp::proj_issubnormal(const ProjData& d) {
  const Term_* x = d.lhs;
  WithoutNan w(*this, x);
  if (w.done) return x;
  const IEEEFloat &L = w.L, &U = w.U;
  const Landmarks& m = w.m;
  icp::Narrowing& n = w.n;
  if (packed_lt(L, Landmarks::neg(m.ms))) n.lower(Landmarks::neg(m.ms));
  if (packed_lt(m.ms, U)) n.upper(m.ms);
  // L was read before the clipping above, but a zero L is not below -ms, so at most one of the two
  // lower moves happens; the same holds for U.
  if (L.is_zero()) n.lower(m.eps);
  if (U.is_zero()) n.upper(Landmarks::neg(m.eps));
  return n.result();
}

const Term_* FpIcp::proj_issubnormal_neg(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  if (X.holds_nan()) return nullptr;
  const IEEEFloat& L = X.lo;
  const IEEEFloat& U = X.hi;
  const Landmarks& m = landmarks(L.get_format());
  const IEEEFloat neg_ms = Landmarks::neg(m.ms), neg_mn = Landmarks::neg(m.mn);
  icp::Narrowing n(*this, x);
  if (packed_lt(neg_ms, L)) {
    if (packed_le(L, m.pos_zero)) {
      if (packed_lt(L, m.neg_zero)) n.lower(m.neg_zero);
    } else if (packed_lt(L, m.mn)) {
      // L is a positive subnormal here, so the nearest value above it outside the class is mn.
      n.lower(m.mn);
    }
  }
  if (packed_lt(U, m.ms)) {
    if (packed_lt(neg_mn, U) && packed_lt(U, m.neg_zero)) {
      n.upper(neg_mn);
    } else if (packed_lt(m.pos_zero, U)) {
      n.upper(m.pos_zero);
    }
  }
  return n.result();
}

const Term_* FpIcp::proj_isnormal(const ProjData& d) {
  const Term_* x = d.lhs;
  WithoutNan w(*this, x);
  if (w.done) return x;
  const IEEEFloat &L = w.L, &U = w.U;
  const Landmarks& m = w.m;
  icp::Narrowing& n = w.n;
  const IEEEFloat neg_max = Landmarks::neg(m.max), neg_mn = Landmarks::neg(m.mn);
  // The normals form two blocks, [-max, -mn] and [mn, max]. A lower end in the gap between them,
  // zeros included, goes up to mn, and an upper end there goes down to -mn. [eps, ms] therefore
  // becomes [mn, -mn], which is empty.
  if (!L.get_sign()) {
    if (packed_lt(L, m.mn)) n.lower(m.mn);
  } else if (packed_lt(L, neg_max)) {
    n.lower(neg_max);
  } else if (packed_lt(neg_mn, L)) {
    n.lower(m.mn);
  }
  if (!U.get_sign()) {
    if (packed_lt(m.max, U)) {
      n.upper(m.max);
    } else if (packed_lt(U, m.mn)) {
      n.upper(neg_mn);
    }
  } else if (packed_lt(neg_mn, U)) {
    n.upper(neg_mn);
  }
  return n.result();
}

const Term_* FpIcp::proj_isnormal_neg(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  if (X.holds_nan()) return nullptr;
  const IEEEFloat& L = X.lo;
  const IEEEFloat& U = X.hi;
  const Landmarks& m = landmarks(L.get_format());
  const IEEEFloat neg_ms = Landmarks::neg(m.ms);
  icp::Narrowing n(*this, x);
  // Outside the class lie -inf, the block [-ms, ms] and +inf, and an end among the normals moves
  // inward to the nearest of these. For [1, 5] the upper end goes to ms and the lower end to +inf,
  // so x is empty; [1, +inf] shrinks to +inf alone.
  if (packed_lt(m.neg_inf, L) && packed_lt(L, neg_ms)) n.lower(neg_ms);
  if (packed_lt(U, neg_ms) && !is_neg_inf(U)) n.upper(m.neg_inf);
  if (packed_lt(U, m.pos_inf) && packed_lt(m.ms, U)) n.upper(m.ms);
  if (packed_lt(m.ms, L) && !is_pos_inf(L)) n.lower(m.pos_inf);
  return n.result();
}

}  // namespace brox::fp
