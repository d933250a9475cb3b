/*
 * Chooses the points at which tangent planes are laid against a product whose model value is
 * wrong, in exact rational arithmetic. tangent_points picks points at or near the model values and
 * sends them through mult_point_rat_approx when approximation is asked for. frontier_points then
 * turns such points into the extra ones that widen a box already covered. Nothing is kept between
 * calls; recording the new points in the frontier is left to the caller.
 */
#include "ic3smt/linearization/NraPoints.h"

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/na/RationalApproximator.h"

namespace brox::ic3 {

void TangentFrontier::update(const QNumber& a, const QNumber& b) {
  if (a < x_low) x_low = a;
  if (x_high < a) x_high = a;
  if (b < y_low) y_low = b;
  if (y_high < b) y_high = b;
}

bool TangentFrontier::covers(const QNumber& a, const QNumber& b) const {
  return leq(x_low, a) && leq(a, x_high) && leq(y_low, b) && leq(b, y_high);
}

TangentPoints frontier_points(const TangentFrontier* frontier, const TangentPoints& points) {
  if (points.empty()) return {};
  // The box starts at the first point, not at zero, so the origin is inside only if the points
  // reach it.
  TangentFrontier box{points[0].first, points[0].first, points[0].second, points[0].second};
  for (const auto& [a, b] : points) box.update(a, b);
  const TangentPoints corners{{box.x_low, box.y_low},
                              {box.x_low, box.y_high},
                              {box.x_high, box.y_low},
                              {box.x_high, box.y_high}};
  if (frontier == nullptr) return corners;
  const TangentFrontier f = *frontier;
  TangentPoints out;
  // With a frontier of 0 to 1 on both axes, the corner (2, 3) gives (2, 0), (2, 1), (0, 3) and (1,
  // 3). Every corner is tested against the frontier as it was on entry, and repeated points are
  // kept.
  for (const auto& [cx, cy] : corners) {
    if (f.covers(cx, cy)) continue;
    out.insert(out.end(), {{cx, f.y_low}, {cx, f.y_high}, {f.x_low, cy}, {f.x_high, cy}});
  }
  return out;
}

TangentPoint mult_point_rat_approx(Logger* logger, na::RationalApproximator& approximator,
                                   const TangentPoint& point, const QNumber& v, uint32_t n) {
  const auto& [x0, y0] = point;
  Logger& log = (*logger)("IC3");
  log << loglevel(5) << "[mult_point_rat_approx:" << __LINE__
      << "] NraRefiner : Finding Rational Approximation of " << x0 << " and " << y0 << endlog;
  TangentPoint result = point;
  for (uint32_t p = n;; ++p) {
    log << loglevel(5) << "[mult_point_rat_approx:" << __LINE__ << "] ." << flushlog;
    const QNumber s = approximator.approx(x0, p, 0);
    const QNumber r = approximator.approx(y0, p, 0);
    // The tangent plane at (s, r), evaluated at (x0, y0). For x0 = 2.9, y0 = 2.1, s = 3 and r = 2
    // it gives 5.8 + 6.3 - 6 = 6.1, just above the true 6.09, so a model value of 7 is cut off and
    // the point is accepted.
    const QNumber t = r * x0 + s * y0 - s * r;
    // v lies on the wrong side of the plane at (s, r): x·y − T(x, y) is
    // (x − s)·(y − r), so the sign of that product says which side.
    const bool below = (leq(x0, s) && leq(r, y0)) || (leq(s, x0) && leq(y0, r));
    const bool above = (leq(x0, s) && leq(y0, r)) || (leq(s, x0) && leq(r, y0));
    if ((below && t < v) || (above && v < t)) {
      result = {s, r};
      break;
    }
    // Tested after the attempt, so a starting precision above 11 still gets one try.
    if (p >= 11) break;
  }
  log << loglevel(5) << "[mult_point_rat_approx:" << __LINE__ << "] " << endlog;
  log << loglevel(5) << "[mult_point_rat_approx:" << __LINE__
      << "] NraRefiner : Approximated a = " << result.first << endlog;
  log << loglevel(5) << "[mult_point_rat_approx:" << __LINE__
      << "] NraRefiner : Approximated b = " << result.second << endlog;
  return result;
}

TangentPoints tangent_points(const FmulData& d, const TangentChoice& choice, Logger* logger,
                             na::RationalApproximator& approximator) {
  const QNumber& x = d.x_value;
  const QNumber& y = d.y_value;
  const QNumber& v = d.value;
  const int64_t n = choice.rational_approx;
  const auto approx = [&](const QNumber& a, const QNumber& b, const QNumber& value) {
    return mult_point_rat_approx(logger, approximator, {a, b}, value, static_cast<uint32_t>(n));
  };
  TangentPoints out;
  if (choice.rounding) {
    // The factor with the larger denominator is rounded to the integers around it, and y is taken
    // on a tie. For (7/2, 3) the points are (3, 3) and (4, 3).
    if (y.get_den() < x.get_den()) {
      out.insert(out.end(), {{x.floor(), y}, {x.floor() + 1, y}});
    } else {
      out.insert(out.end(), {{x, y.floor()}, {x, y.floor() + 1}});
    }
  } else if (n > 0) {
    out.push_back(approx(x, y, v));
  } else {
    out.emplace_back(x, y);
  }
  if (choice.triple && !v.is_zero()) {
    const QNumber r = v.inv();
    if (n > 0) {
      // If x·y = v then x·(1/v) = 1/y, so 1/y plays the model value here. The test on y keeps
      // inv() from being applied to zero.
      if (!y.is_zero()) out.push_back(approx(x, r, y.inv()));
      if (!x.is_zero()) out.push_back(approx(r, y, x.inv()));
    } else {
      out.emplace_back(x, r);
      out.emplace_back(r, y);
    }
  }
  return out;
}

bool is_monotone_conflict(const FmulData& d1, const FmulData& d2) {
  const QNumber a1 = abs(d1.x_value), b1 = abs(d1.y_value), c1 = abs(d1.value);
  const QNumber a2 = abs(d2.x_value), b2 = abs(d2.y_value), c2 = abs(d2.value);
  const auto conflict = [&](const QNumber& p, const QNumber& q) {
    // Here d1 is the product with the smaller factors. 2·3 = 7 against 3·3 = 7 conflicts, since a
    // strictly larger factor needs a strictly larger result; with a zero as the other factor equal
    // results are right, hence the is_zero tests.
    return (leq(a1, p) && leq(b1, q) && c2 < c1) ||
           (a1 < p && leq(b1, q) && !d1.y_value.is_zero() && leq(c2, c1)) ||
           (leq(a1, p) && b1 < q && !d1.x_value.is_zero() && leq(c2, c1));
  };
  return conflict(a2, b2) || conflict(b2, a2);
}

}  // namespace brox::ic3
