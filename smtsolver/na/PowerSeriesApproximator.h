// Exact rational enclosures of exp and sin at a rational point, with the
// enclosures of their derivatives, and of pi, at a decimal precision n
// (width about 10^-n). Results are cached per (point, precision).
#ifndef SMTSOLVER_NA_POWERSERIESAPPROXIMATOR_H
#define SMTSOLVER_NA_POWERSERIESAPPROXIMATOR_H

#include <cstdint>
#include <string>
#include <utility>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/na/RationalApproximator.h"

namespace brox {
class TerminationTest;
}

namespace brox::na {

class PowerSeriesApproximator {
 public:
  using Bounds = std::pair<QNumber, QNumber>;
  struct ApproxData {
    Bounds bounds;
    Bounds der_bounds;
  };
  using pair_hash_eq = RationalApproximator::pair_hash_eq;

  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  // The approximator is not owned; it shortens the bounds of pi.
  explicit PowerSeriesApproximator(RationalApproximator& r) : rational_approximator(r) {}
  PowerSeriesApproximator(const PowerSeriesApproximator&) = delete;
  PowerSeriesApproximator& operator=(const PowerSeriesApproximator&) = delete;

  // Polled while a series is summed: far from 0 one takes thousands of
  // terms of ever longer rationals. Not owned; null polls nothing.
  void set_termination_test(const TerminationTest* t) { termination_test = t; }

  // The farthest point from 0 at which a caller that may leave a value
  // unbounded asks for exp: its bounds there take about 6000 bits and
  // 15 ms (at 1000, 1500 bits and 2 ms).
  static constexpr int64_t max_exp_argument = 4096;

  // Any x; far from 0 the bounds are those of squares of e^(x/2^k) rounded
  // outwards, short rationals with the same guarantee, whose derivative
  // pair is the same enclosure.
  Bounds maclaurin_exp_bounds(const QNumber& x, unsigned n);
  Bounds maclaurin_exp_der_bounds(const QNumber& x, unsigned n);
  // x = 0 or 0 < |x| < pi; any other argument raises `error`, since the
  // series would never certify the sign of sin x.
  Bounds maclaurin_sin_bounds(const QNumber& x, unsigned n);
  Bounds maclaurin_sin_der_bounds(const QNumber& x, unsigned n);
  Bounds machin_pi_bounds(unsigned n);
  // v rounded down (up) to a multiple of the largest power of 2 not above
  // width / 2, for width > 0 (far below 1, to 64 significant bits where
  // that is coarser): a short rational within width / 2 of v. The
  // exact partial sums carry denominators that grow with every term, and
  // lemmas made from them carry them into the next model.
  static QNumber round_within(const QNumber& v, const QNumber& width, bool up);
  // b widened outwards by round_within at its own width; an exact
  // enclosure (width 0) stays as it is.
  static Bounds round_outwards(const Bounds& b);

  void maclaurin_exp_compute(const QNumber& x, unsigned n);
  void maclaurin_sin_compute(const QNumber& x, unsigned n);
  void machin_pi_compute(unsigned n);

 private:
  const ApproxData& exp_entry(const QNumber& x, unsigned n);
  ApproxData exp_series(const QNumber& x, unsigned n);
  ApproxData exp_by_squaring(const QNumber& x, unsigned n);
  const ApproxData& sin_entry(const QNumber& x, unsigned n);

  hsh::HashMap<std::pair<QNumber, unsigned>, ApproxData, pair_hash_eq, pair_hash_eq> exp_cache;
  hsh::HashMap<std::pair<QNumber, unsigned>, ApproxData, pair_hash_eq, pair_hash_eq> sin_cache;
  hsh::HashMap<unsigned, Bounds> pi_cache;
  RationalApproximator& rational_approximator;
  const TerminationTest* termination_test = nullptr;
};

}  // namespace brox::na

#endif
