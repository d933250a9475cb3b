// The arithmetic of multiplication refinement, apart from any solver: the
// model data of one abstract product at one step, where its tangent lemmas
// go (rounded, reciprocal and rationally approximated points), the box of
// points already covered and the corners that widen it, and the test
// whether two products' model values contradict the monotonicity of |x·y|.
#ifndef IC3SMT_LINEARIZATION_NRAPOINTS_H
#define IC3SMT_LINEARIZATION_NRAPOINTS_H

#include <cstdint>
#include <utility>
#include <vector>

#include "smtsolver/foundation/QNumber.h"

namespace brox {
class Logger;
class Term_;
namespace na {
class RationalApproximator;
}
}  // namespace brox

namespace brox::ic3 {

// a ≤ b: QNumber orders by < alone.
inline bool leq(const QNumber& a, const QNumber& b) {
  return !(b < a);
}

// The model values of one fmul term at one step; deviation is
// value − x_value·y_value, zero exactly when the model multiplies right.
struct FmulData {
  const Term_* fmul;
  QNumber x_value;
  QNumber y_value;
  QNumber value;
  QNumber deviation;
  uint64_t step;
};

// (first factor value, second factor value).
using TangentPoint = std::pair<QNumber, QNumber>;
using TangentPoints = std::vector<TangentPoint>;

// The smallest box holding every tangent point recorded for one product at
// one step.
struct TangentFrontier {
  QNumber x_low;
  QNumber x_high;
  QNumber y_low;
  QNumber y_high;

  void update(const QNumber& a, const QNumber& b);
  bool covers(const QNumber& a, const QNumber& b) const;
};

// The points whose tangent lemmas make the frontier (null: none yet) cover
// the box of `points`: the box's corners, or, for each corner outside the
// frontier, the four points that stretch the frontier to it.
TangentPoints frontier_points(const TangentFrontier* frontier, const TangentPoints& points);

// A point of short rationals near (x0, y0), by continued fractions from
// precision n up to 11, whose tangent plane still puts the model value v on
// the wrong side; (x0, y0) itself when none does.
TangentPoint mult_point_rat_approx(Logger* logger, na::RationalApproximator& approximator,
                                   const TangentPoint& point, const QNumber& v, uint32_t n);

struct TangentChoice {
  bool rounding = true;
  bool triple = true;
  int64_t rational_approx = 0;
};

// The tangent points for a wrong product d, in the order their lemmas are
// added: the main point(s), then with `triple` the reciprocal points.
TangentPoints tangent_points(const FmulData& d, const TangentChoice& choice, Logger* logger,
                             na::RationalApproximator& approximator);

// The model values of d1 and d2 contradict |x1·y1| <= |x2·y2| for factors
// no larger in absolute value (in either pairing of d2's factors).
bool is_monotone_conflict(const FmulData& d1, const FmulData& d2);

}  // namespace brox::ic3

#endif
