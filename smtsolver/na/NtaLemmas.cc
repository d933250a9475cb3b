// Which refinement lemmas a tracked transcendental term gets, and at which
// points: basic lemmas (initial, shift and monotonicity), tangents and
// secants. exp is convex everywhere, sine convex on [-pi, 0] and concave on
// [0, pi]: a value below a convex curve's enclosure is cut off by a tangent
// (below the curve), a value above it by a secant (above the curve on its
// interval), and the reverse on the concave side.
#include <algorithm>

#include "smtsolver/na/NtaSolver.h"

#include "smtsolver/terms/TermManager.h"

namespace brox::na {

uint64_t NtaSolver::get_lemmas(bool basic, const Term_* t, const TermInfo& info,
                               const Bounds& bounds, LemmaList& lemmas, ProofList* proofs) {
  if (basic) return get_basic_lemmas(t, info, bounds, lemmas, proofs);
  QNumber w;
  QNumber x;
  if (!value(t, w) || !value(t->get_child(0), x)) return 0;
  const auto& [lo, hi] = bounds;
  bool tangent;
  if (t->get_symbol() == exp_symbol || x.sign() < 0) {
    tangent = !(lo < w);
  } else if (x.sign() > 0) {
    tangent = !(w < hi);
  } else {
    tangent = !(lo < w) || !(w < hi);
  }
  return tangent ? get_tangent_lemmas(t, info, lemmas, proofs)
                 : get_secant_lemmas(t, info, lemmas, proofs);
}

uint64_t NtaSolver::get_basic_lemmas(const Term_* t, const TermInfo& info, const Bounds&,
                                     LemmaList& lemmas, ProofList* proofs) {
  // Pairs are made from their earlier member: only the entries after t.
  auto each_later = [&](auto accept, auto make) -> uint64_t {
    auto it = terms.find(t);
    if (it == terms.end()) return 0;
    for (++it; it != terms.end(); ++it) {
      if (!accept(it->first)) continue;
      if (const uint64_t k = make(it->first)) return k;
    }
    return 0;
  };
  if (t->get_symbol() == exp_symbol) {
    if (const uint64_t k = exp_axioms.make_initial_lemma(t, lemmas, proofs)) return k;
    return each_later(
        [&](const Term_* u) { return u->get_symbol() == exp_symbol; },
        [&](const Term_* u) { return exp_axioms.make_monotonicity_lemma(t, u, lemmas, proofs); });
  }
  if (!is_plain_sine(t)) {
    if (const uint64_t k = sin_axioms.make_shift_initial_lemma(t, lemmas, proofs)) return k;
    return each_later(
        [&](const Term_* u) { return u->get_symbol() == sin_symbol && is_shift(u->get_child(0)); },
        [&](const Term_* u) { return sin_axioms.make_monotonicity_lemma(t, u, lemmas, proofs); });
  }
  const uint64_t k = sin_axioms.make_initial_lemma(t, lemmas, proofs) +
                     sin_axioms.make_shift_invariant_lemma(t, info.shifted, lemmas, proofs);
  if (k > 0) return k;
  // The period index n with (2n - 1)pi <= a < (2n + 1)pi needs a positive
  // value of pi: until pi's bound lemmas hold there is no shift lemma.
  QNumber a;
  QNumber p;
  if (!value(t->get_child(0), a) || !value(pi, p) || p.sign() <= 0) return 0;
  const QNumber n = ((a + p) / (QNumber(2) * p)).floor();
  const uint64_t made = sin_axioms.make_shift_lemma(t, info.shifted, n, lemmas, proofs);
  // The argument is kept in the period the model names: otherwise it walks
  // on to periods without a lemma. Not at the period's lower end, where
  // the shifted argument would sit at -pi, the end of its enclosures.
  const QNumber two_p = QNumber(2) * p;
  if (made > 0 && !(a == n * two_p - p)) pinned_shift_eqs.insert(lemmas.back().back().atom());
  return made;
}

bool NtaSolver::pins_shift(const Clause& c) const {
  return c.size() == 3 && !c[2].negative() && pinned_shift_eqs.contains(c[2].atom());
}

std::vector<std::pair<QNumber, int>> NtaSolver::lemma_points(const QNumber& x) {
  const int r = config->nta_rat_approx;
  const int limit = config->nta_rat_approx_limit;
  const int m = limit - r >= 2 ? limit - r - 1 : 0;
  std::vector<std::pair<QNumber, int>> points;
  for (int i = 0; i <= m; ++i) {
    if (i < m && r + i > 0) {
      points.emplace_back(rat_approx.approx(x, static_cast<unsigned>(r + i), 0), r + i);
    } else {
      points.emplace_back(x, 0);
    }
  }
  return points;
}

uint64_t NtaSolver::get_tangent_lemmas(const Term_* t, const TermInfo& info, LemmaList& lemmas,
                                       ProofList* proofs) {
  QNumber x;
  if (is_plain_sine(t) || !value(t->get_child(0), x)) return 0;
  const unsigned n = info.precision;
  const bool is_exp = t->get_symbol() == exp_symbol;
  const QNumber pl = is_exp ? QNumber(0) : power_series.machin_pi_bounds(pi_precision()).first;
  for (const auto& [p, order] : lemma_points(x)) {
    uint64_t k;
    if (is_exp) {
      k = exp_axioms.make_tangent_lemma(t, p, power_series.maclaurin_exp_bounds(p, n),
                                        power_series.maclaurin_exp_der_bounds(p, n), order, lemmas,
                                        proofs);
    } else if (pl < abs(p)) {
      // Too close to +-pi for pi's enclosure.
      if (order != 0) continue;
      force_pi_increase();
      return 0;
    } else {
      k = sin_axioms.make_tangent_lemma(t, p, power_series.maclaurin_sin_bounds(p, n),
                                        power_series.maclaurin_sin_der_bounds(p, n), order, lemmas,
                                        proofs);
    }
    if (k > 0) return k;
  }
  return 0;
}

NtaSolver::Range NtaSolver::trail_range(const Term_* u) const {
  if (check_trail == nullptr) return {};
  return trail_numeral_bounds(manager, *check_trail, u);
}

NtaSolver::Range NtaSolver::argument_range(const Term_* t) {
  const Term_* a = t->get_child(0);
  Range r = trail_range(a);
  if (!is_shift(a)) return r;
  QNumber s;
  QNumber x;
  if (!value(a, s) || !value(a->get_child(0), x) || s != x) return r;
  const Range own = trail_range(a->get_child(0));
  if (own.lo && (!r.lo || *r.lo < *own.lo)) r.lo = own.lo;
  if (own.hi && (!r.hi || *own.hi < *r.hi)) r.hi = own.hi;
  return r;
}

uint64_t NtaSolver::get_secant_lemmas(const Term_* t, const TermInfo& info, LemmaList& lemmas,
                                      ProofList* proofs) {
  std::set<QNumber>& known = secant_points[t];
  QNumber x;
  if (is_plain_sine(t) || !value(t->get_child(0), x)) return 0;
  const unsigned n = info.precision;
  const bool is_exp = t->get_symbol() == exp_symbol;
  // A bound of the argument between p and its neighbour (or the default
  // end) is the nearer end: a chord out to a far end lies far above the
  // curve at the bound (e^x up to 4.5 on a chord to 4.5² = 20.25), so each
  // secant cuts only next to p while the model creeps towards the bound.
  // Any two points on one side of the curve's convexity make a valid
  // secant, wherever they come from.
  const Range range = argument_range(t);
  std::vector<QNumber> bound_ends;
  // The neighbours of p among the known points, or the defaults, which
  // become known points.
  auto below = [&](const QNumber& p, const QNumber& fallback) {
    auto it = known.lower_bound(p);
    const QNumber& r = it != known.begin() ? *std::prev(it) : fallback;
    if (range.lo && *range.lo < p && r < *range.lo) {
      bound_ends.push_back(*range.lo);
      return *range.lo;
    }
    if (it == known.begin()) known.insert(fallback);
    return r;
  };
  auto above = [&](const QNumber& p, const QNumber& fallback) {
    auto it = known.upper_bound(p);
    const QNumber& r = it != known.end() ? *it : fallback;
    if (range.hi && p < *range.hi && *range.hi < r) {
      bound_ends.push_back(*range.hi);
      return *range.hi;
    }
    if (it == known.end()) known.insert(fallback);
    return r;
  };
  for (const auto& point : lemma_points(x)) {
    // Named, not bound: a lambda below reads them, and a structured
    // binding cannot be captured with every compiler the fuzz tree takes.
    const QNumber& p = point.first;
    const int order = point.second;
    QNumber l;
    QNumber h;
    bound_ends.clear();
    auto enclose = [&](const QNumber& y) {
      return is_exp ? power_series.maclaurin_exp_bounds(y, n)
                    : power_series.maclaurin_sin_bounds(y, n);
    };
    if (is_exp) {
      const QNumber sq = p * p;
      const int s = p.sign();
      const bool big = QNumber(1) < sq;
      // A default end p·p is kept within max_secant_end. Farther out both
      // default ends are one either side of p: a chord out to p·p spans
      // e^(p·p) (e^256 from p = 200: 369 bits in every coefficient), and
      // one back to 0 lies far above the curve; either cuts only next to
      // p. Past the reach of exp no default end is tractable: the point
      // gets no secant, and the check ends at the precision limit; a bound
      // of the argument within reach stands in for it.
      const bool far = QNumber(max_secant_end) < sq;
      const QNumber end = far ? abs(p) + QNumber(1) : sq;
      const bool needs_default =
          s < 0 ? known.lower_bound(p) == known.begin() : known.upper_bound(p) == known.end();
      const QNumber reach(PowerSeriesApproximator::max_exp_argument);
      const std::optional<QNumber>& side = s < 0 ? range.lo : range.hi;
      const bool bounded = side && (s < 0 ? *side < p : p < *side) && !(reach < abs(*side));
      if (big && needs_default && !bounded && reach < end) continue;
      const QNumber near_end = far ? p + QNumber(s < 0 ? 1 : -1) : QNumber(0);
      l = below(p, s < 0 ? (big ? end.neg() : QNumber(-1)) : s == 0 ? QNumber(-1) : near_end);
      h = above(p, s < 0 ? near_end : s == 0 ? QNumber(1) : (big ? end : QNumber(1)));
    } else {
      const auto [pl, ph] = power_series.machin_pi_bounds(pi_precision());
      const QNumber ap = abs(p);
      if (pl < ap && ap < ph) {
        force_pi_increase();
        return 0;
      }
      // Beyond pi's upper bound sine has no enclosure here: a shortened
      // point gives way to the next one, the model point waits for pi.
      if (!(ap < ph)) {
        if (order != 0) continue;
        force_pi_increase();
        return 0;
      }
      l = below(p, pl.neg());
      h = above(p, pl);
      if (p.sign() == 0) return 0;
      if (p.sign() < 0 && QNumber(0) < h) h = QNumber(0);
      if (p.sign() > 0 && l < QNumber(0)) l = QNumber(0);
    }
    auto draw = [&](bool rounded) -> uint64_t {
      // The enclosures' exact partial sums carry denominators that grow
      // with every term, and a secant between two of them carries their
      // product into the next model: far from 0 that alone passes the size
      // limit of model points. Widened outwards to short rationals the
      // chord still lies on the right side of the curve.
      auto at = [&](const QNumber& y) {
        const Bounds b = enclose(y);
        return rounded ? PowerSeriesApproximator::round_outwards(b) : b;
      };
      const int shorten = rounded ? 0 : order;
      auto secant = [&](const QNumber& a, const Bounds& fa, const QNumber& b, const Bounds& fb,
                        bool always) {
        return is_exp
                   ? exp_axioms.make_secant_lemma(t, a, fa, b, fb, shorten, lemmas, proofs, always)
                   : sin_axioms.make_secant_lemma(t, a, fa, b, fb, shorten, lemmas, proofs, always);
      };
      const Bounds at_p = at(p);
      const uint64_t left = l != p ? secant(l, at(l), p, at_p, false) : 0;
      const uint64_t right = h != p ? secant(p, at_p, h, at(h), false) : 0;
      uint64_t k = left + right;
      // A shortened p leaves the model's argument on one side of it, and
      // only that side's secant excludes the model. Without the other one
      // the next model steps just across p, where nothing bounds the value
      // yet, and each secant spans a sliver between two points ever closer
      // together: the model creeps towards a bound and the check ends at
      // the precision or round limit. Both secants hold; the other is added
      // too, but for exp's to the right of p: its slope grows with h
      // without bound (h is p squared by default), so just past p it
      // bounds almost nothing, and it would hold the next model there
      // instead.
      if (left > 0 && right == 0 && h != p && !is_exp) k += secant(p, at_p, h, at(h), true);
      if (right > 0 && left == 0 && l != p) k += secant(l, at(l), p, at_p, true);
      return k;
    };
    uint64_t k = draw(true);
    if (k == 0) k = draw(false);
    if (k > 0) {
      known.insert(p);
      known.insert(bound_ends.begin(), bound_ends.end());
      return k;
    }
  }
  return 0;
}

}  // namespace brox::na
