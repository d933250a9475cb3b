// The projections of the classification atoms. A class is rarely an
// interval in the packed order, so each projection moves the ends of x's
// interval to the nearest values that can be in (or out of) the class;
// values of the wrong class strictly inside stay.
#include "smtsolver/fp/acdcl/FpIcp.h"
#include "smtsolver/fp/acdcl/FpIcp_private.h"

namespace brox::fp {

using icp::Bounds;

namespace {

// The landmarks of x's format in the packed order.
struct Landmarks {
  explicit Landmarks(const IEEEFloat::format& f)
      : eps(IEEEFloat::from_bits(QNumber(1), f)),
        ms(IEEEFloat::max_subnormal_value(f)),
        mn(IEEEFloat::min_normal_value(f)),
        max(IEEEFloat::max_value(f)),
        pos_inf(icp::special_value(f, FpIcp::SV_PLUS_INF)),
        neg_inf(icp::special_value(f, FpIcp::SV_MINUS_INF)),
        pos_zero(icp::special_value(f, FpIcp::SV_PLUS_ZERO)),
        neg_zero(icp::special_value(f, FpIcp::SV_MINUS_ZERO)) {}
  static IEEEFloat neg(IEEEFloat v) { return icp::negated(v); }

  IEEEFloat eps, ms, mn, max, pos_inf, neg_inf, pos_zero, neg_zero;
};

bool is_neg_inf(const IEEEFloat& v) {
  return v.is_inf() && v.get_sign();
}
bool is_pos_inf(const IEEEFloat& v) {
  return v.is_inf() && !v.get_sign();
}

}  // namespace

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
    set_nan(x, false);
  }
  return x;
}

namespace {

// The NaN step of a class that excludes NaN: null when it found nothing to
// do, x when it emptied x (done) or removed NaN from it.
struct NanStep {
  bool done = false;
  bool changed = false;
};

NanStep remove_nan(FpIcp& icp, const Term_* x, const Bounds& X, IEEEFloat& L) {
  NanStep s;
  if (X.empty()) return s;
  if (X.exactly_nan()) {
    icp.set_empty(x);
    s.done = true;
  } else if (X.holds_nan()) {
    icp.set_nan(x, false);
    L.self_inf(true);
    s.changed = true;
  }
  return s;
}

}  // namespace

const Term_* FpIcp::proj_isinf(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  IEEEFloat L = X.lo;
  const IEEEFloat& U = X.hi;
  const NanStep s = remove_nan(*this, x, X, L);
  if (s.done) return x;
  const Landmarks m(L.get_format());
  bool changed = s.changed;
  if (packed_lt(U, m.pos_inf) && !is_neg_inf(U)) {
    set_upper(x, m.neg_inf);
    changed = true;
  }
  if (packed_lt(m.neg_inf, L) && !is_pos_inf(L)) {
    set_lower(x, m.pos_inf);
    changed = true;
  }
  return changed ? x : nullptr;
}

const Term_* FpIcp::proj_isinf_neg(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  if (X.holds_nan()) return nullptr;
  const Landmarks m(X.lo.get_format());
  bool changed = false;
  if (packed_lt(X.lo, Landmarks::neg(m.max))) {
    set_lower(x, Landmarks::neg(m.max));
    changed = true;
  }
  if (packed_lt(m.max, X.hi)) {
    set_upper(x, m.max);
    changed = true;
  }
  return changed ? x : nullptr;
}

const Term_* FpIcp::proj_iszero(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  IEEEFloat L = X.lo;
  const IEEEFloat& U = X.hi;
  const NanStep s = remove_nan(*this, x, X, L);
  if (s.done) return x;
  const Landmarks m(L.get_format());
  bool changed = s.changed;
  if (packed_lt(L, m.neg_zero)) {
    set_lower(x, m.neg_zero);
    changed = true;
  }
  if (packed_lt(m.pos_zero, U)) {
    set_upper(x, m.pos_zero);
    changed = true;
  }
  return changed ? x : nullptr;
}

const Term_* FpIcp::proj_iszero_neg(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  if (X.holds_nan()) return nullptr;
  const Landmarks m(X.lo.get_format());
  bool changed = false;
  if (X.lo.is_zero()) {
    set_lower(x, m.eps);
    changed = true;
  }
  if (X.hi.is_zero()) {
    set_upper(x, Landmarks::neg(m.eps));
    changed = true;
  }
  return changed ? x : nullptr;
}

const Term_* FpIcp::proj_issubnormal(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  IEEEFloat L = X.lo;
  const IEEEFloat& U = X.hi;
  const NanStep s = remove_nan(*this, x, X, L);
  if (s.done) return x;
  const Landmarks m(L.get_format());
  bool changed = s.changed;
  if (packed_lt(L, Landmarks::neg(m.ms))) {
    set_lower(x, Landmarks::neg(m.ms));
    changed = true;
  }
  if (packed_lt(m.ms, U)) {
    set_upper(x, m.ms);
    changed = true;
  }
  if (L.is_zero()) {
    set_lower(x, m.eps);
    changed = true;
  }
  if (U.is_zero()) {
    set_upper(x, Landmarks::neg(m.eps));
    changed = true;
  }
  return changed ? x : nullptr;
}

const Term_* FpIcp::proj_issubnormal_neg(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  if (X.holds_nan()) return nullptr;
  const IEEEFloat& L = X.lo;
  const IEEEFloat& U = X.hi;
  const Landmarks m(L.get_format());
  const IEEEFloat neg_ms = Landmarks::neg(m.ms), neg_mn = Landmarks::neg(m.mn);
  bool changed = false;
  if (packed_lt(neg_ms, L)) {
    if (packed_le(L, m.pos_zero)) {
      if (packed_lt(L, m.neg_zero)) {
        set_lower(x, m.neg_zero);
        changed = true;
      }
    } else if (packed_lt(L, m.mn)) {
      set_lower(x, m.mn);
      changed = true;
    }
  }
  if (packed_lt(U, m.ms)) {
    if (packed_lt(neg_mn, U) && packed_lt(U, m.neg_zero)) {
      set_upper(x, neg_mn);
      changed = true;
    } else if (packed_lt(m.pos_zero, U)) {
      set_upper(x, m.pos_zero);
      changed = true;
    }
  }
  return changed ? x : nullptr;
}

const Term_* FpIcp::proj_isnormal(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  IEEEFloat L = X.lo;
  const IEEEFloat& U = X.hi;
  const NanStep s = remove_nan(*this, x, X, L);
  if (s.done) return x;
  const Landmarks m(L.get_format());
  const IEEEFloat neg_max = Landmarks::neg(m.max), neg_mn = Landmarks::neg(m.mn);
  bool changed = s.changed;
  if (!L.get_sign()) {
    if (packed_lt(L, m.mn)) {
      set_lower(x, m.mn);
      changed = true;
    }
  } else if (packed_lt(L, neg_max)) {
    set_lower(x, neg_max);
    changed = true;
  } else if (packed_lt(neg_mn, L)) {
    set_lower(x, m.mn);
    changed = true;
  }
  if (!U.get_sign()) {
    if (packed_lt(m.max, U)) {
      set_upper(x, m.max);
      changed = true;
    } else if (packed_lt(U, m.mn)) {
      set_upper(x, neg_mn);
      changed = true;
    }
  } else if (packed_lt(neg_mn, U)) {
    set_upper(x, neg_mn);
    changed = true;
  }
  return changed ? x : nullptr;
}

const Term_* FpIcp::proj_isnormal_neg(const ProjData& d) {
  const Term_* x = d.lhs;
  const Bounds X(current(x));
  if (X.holds_nan()) return nullptr;
  const IEEEFloat& L = X.lo;
  const IEEEFloat& U = X.hi;
  const Landmarks m(L.get_format());
  const IEEEFloat neg_ms = Landmarks::neg(m.ms);
  bool changed = false;
  if (packed_lt(m.neg_inf, L) && packed_lt(L, neg_ms)) {
    set_lower(x, neg_ms);
    changed = true;
  }
  if (packed_lt(U, neg_ms) && !is_neg_inf(U)) {
    set_upper(x, m.neg_inf);
    changed = true;
  }
  if (packed_lt(U, m.pos_inf) && packed_lt(m.ms, U)) {
    set_upper(x, m.ms);
    changed = true;
  }
  if (packed_lt(m.ms, L) && !is_pos_inf(L)) {
    set_lower(x, m.pos_inf);
    changed = true;
  }
  return changed ? x : nullptr;
}

}  // namespace brox::fp
