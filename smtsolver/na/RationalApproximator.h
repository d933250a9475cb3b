// Shortens a rational to a convergent of its continued-fraction expansion,
// optionally on a requested side of it. Expansions and convergents are
// cached: the same model values are approximated in every refinement round.
#ifndef SMTSOLVER_NA_RATIONALAPPROXIMATOR_H
#define SMTSOLVER_NA_RATIONALAPPROXIMATOR_H

#include <cstdint>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"

namespace brox::na {

class RationalApproximator {
 public:
  struct ContinuedFraction {
    explicit ContinuedFraction(const QNumber& x) : value(x), tail(x) {}
    QNumber value;
    // The partial quotients so far, each an integer.
    std::vector<QNumber> terms;
    // The complete quotient not yet expanded; 0 once the expansion is done.
    QNumber tail;
  };

  struct pair_hash_eq {
    uint64_t operator()(const std::pair<QNumber, unsigned>& k) const {
      return (k.first.hash() << 32) | k.second;
    }
    bool operator()(const std::pair<QNumber, unsigned>& a,
                    const std::pair<QNumber, unsigned>& b) const {
      return a.second == b.second && a.first == b.first;
    }
  };

  RationalApproximator() = default;
  RationalApproximator(const RationalApproximator&) = delete;
  RationalApproximator& operator=(const RationalApproximator&) = delete;

  // A convergent of order at least `precision`: at or above `value` for
  // mode > 0, at or below for mode < 0, the one of that order for mode 0.
  // A value that is not an integer needs a precision of at least 1.
  QNumber approx(const QNumber& value, unsigned precision, int mode);
  // The convergent of the first `precision` partial quotients.
  QNumber do_approx(const QNumber& value, unsigned precision);
  // At least `precision` terms, or all of them.
  ContinuedFraction get_cf(const QNumber& value, unsigned precision);

 private:
  hsh::HashMap<std::pair<QNumber, unsigned>, QNumber, pair_hash_eq, pair_hash_eq> approx_cache;
  hsh::HashMap<QNumber, ContinuedFraction, Hasher<QNumber>> cf_cache;
};

}  // namespace brox::na

#endif
