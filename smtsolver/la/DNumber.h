// Delta-rationals c + k·δ, with δ a symbolic positive infinitesimal, so that
// the simplex decides strict bounds exactly (x < c is x <= c - δ). Both parts
// are held inline as rationals, which stay in machine words until a step
// would overflow; the in-place operations (+=, -=, *=, add_mul) therefore
// allocate nothing on small numbers. A tag marks the two infinities that
// stand for a missing bound: an infinite operand absorbs every sum and
// product, whatever its sign.
#ifndef SMTSOLVER_LA_DNUMBER_H
#define SMTSOLVER_LA_DNUMBER_H

#include <cstdint>
#include <ostream>
#include <string>

#include "smtsolver/foundation/QNumber.h"

namespace brox::la {

class DNumber {
 public:
  static const DNumber minus_inf;
  static const DNumber plus_inf;

  DNumber() = default;
  template <class A, class B>
  DNumber(const A& a, const B& b) : value_(QNumber(a)), delta_(QNumber(b)) {}

  DNumber operator+(const DNumber& b) const { return DNumber(*this) += b; }
  DNumber operator-(const DNumber& b) const { return DNumber(*this) -= b; }
  DNumber& operator+=(const DNumber& b) { return combine(b, false); }
  DNumber& operator-=(const DNumber& b) { return combine(b, true); }
  DNumber operator*(const QNumber& q) const { return DNumber(*this) *= q; }
  DNumber& operator*=(const QNumber& q);
  DNumber& operator*=(int64_t k) { return *this *= QNumber(k); }
  // this += t·q without a temporary.
  DNumber& add_mul(const DNumber& t, const QNumber& q);

  QNumber floor() const;
  std::string to_str() const;

  bool is_inf() const { return inf_ != FINITE; }
  bool is_plus_inf() const { return inf_ == PLUS_INF; }
  bool is_minus_inf() const { return inf_ == MINUS_INF; }

  // An infinity reads as 0 in both parts.
  const QNumber& value() const { return value_; }
  const QNumber& delta() const { return delta_; }

  friend int cmp(const DNumber& a, const DNumber& b);
  friend bool operator==(const DNumber& a, const DNumber& b);

 private:
  enum Infinity : uint8_t { FINITE, MINUS_INF, PLUS_INF };
  constexpr explicit DNumber(Infinity inf) : inf_(inf) {}
  DNumber& combine(const DNumber& b, bool subtract);

  QNumber value_;
  QNumber delta_;
  Infinity inf_ = FINITE;
};

// -INF below every finite value, +INF above. Inline: the bound index
// searches its sorted lists with it.
inline int cmp(const DNumber& a, const DNumber& b) {
  if (a.inf_ != b.inf_) return a.is_minus_inf() || b.is_plus_inf() ? -1 : 1;
  if (a.is_inf()) return 0;
  if (a.value_ < b.value_) return -1;
  if (b.value_ < a.value_) return 1;
  if (a.delta_ < b.delta_) return -1;
  return b.delta_ < a.delta_ ? 1 : 0;
}
bool operator==(const DNumber& a, const DNumber& b);
inline bool operator<(const DNumber& a, const DNumber& b) {
  return cmp(a, b) < 0;
}
inline bool operator!=(const DNumber& a, const DNumber& b) {
  return !(a == b);
}
inline bool operator>(const DNumber& a, const DNumber& b) {
  return b < a;
}
inline bool operator<=(const DNumber& a, const DNumber& b) {
  return !(b < a);
}
inline bool operator>=(const DNumber& a, const DNumber& b) {
  return !(a < b);
}
std::ostream& operator<<(std::ostream& out, const DNumber& d);

}  // namespace brox::la

#endif
