// Certified rational enclosures of the true values of log, sin, cos and
// tan, at rational points and over intervals, built from the series of exp
// and sin and from rational bounds of pi. Whoever decides an atom over
// transcendental values without a rational model (the solver's own
// satisfiability check, the model check of the linearization refinement)
// reads the functions through these.
#ifndef SMTSOLVER_NA_ENCLOSURES_H
#define SMTSOLVER_NA_ENCLOSURES_H

#include <utility>

#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/na/PowerSeriesApproximator.h"

namespace brox::na {

// An enclosure of a true value: a point when lo = hi, else the open or the
// closed interval between them.
struct Enclosure {
  QNumber lo;
  QNumber hi;
  bool open;
};

// The shift count k of y for the half period p > 0: the integer with
// (2k − 1)·p ≤ y < (2k + 1)·p, so that y − 2k·p lies in [−p, p).
QNumber sin_shift(const QNumber& y, const QNumber& p);

// Rational bounds l <= log c <= u of a positive c, certified by the
// exponential's series (exp(l) <= c <= exp(u)); log 1 = 0 exactly. False
// where none were certified: c <= 0, or c too far from 1.
bool log_bounds(PowerSeriesApproximator& approximator, const QNumber& c,
                std::pair<QNumber, QNumber>* out);

// The smallest interval holding every product of a value of [a.first,
// a.second] and one of [b.first, b.second].
std::pair<QNumber, QNumber> interval_product(const std::pair<QNumber, QNumber>& a,
                                             const std::pair<QNumber, QNumber>& b);

// sin, cos and tan at rational points and over short intervals, for any
// value of pi strictly between pi_lo and pi_hi, from the sine series at
// `precision`. The approximator is borrowed.
class TrigEnclosures {
 public:
  TrigEnclosures(PowerSeriesApproximator& approximator, unsigned precision, const QNumber& pi_lo,
                 const QNumber& pi_hi)
      : approximator(&approximator), precision(precision), pl(pi_lo), pu(pi_hi) {}

  Enclosure sine(const QNumber& x) const;
  // Closed; cos 0 = 1 exactly.
  Enclosure cosine(const QNumber& x) const;
  // Over [a, b] (either order), closed; false when b - a is not below 1.
  bool sine_over(const QNumber& a, const QNumber& b, Enclosure* out) const;
  bool cosine_over(const QNumber& a, const QNumber& b, Enclosure* out) const;
  // Closed; false where the cosine's enclosure does not keep clear of 0.
  bool tangent(const QNumber& x, Enclosure* out) const;

 private:
  template <class Value, class Slope>
  bool wave_over(Value value, Slope slope, QNumber a, QNumber b, Enclosure* out) const;

  PowerSeriesApproximator* approximator;
  unsigned precision;
  QNumber pl;
  QNumber pu;
};

}  // namespace brox::na

#endif
