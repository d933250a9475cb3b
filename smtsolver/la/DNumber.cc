/*
 * Arithmetic returns early on an infinity, so its two rational parts stay zero and equality can go
 * by the tag alone.
 */
#include "smtsolver/la/DNumber.h"

namespace brox::la {

// Constant-initialised, so that statics of other files may copy them.
constinit const DNumber DNumber::minus_inf(DNumber::MINUS_INF);
constinit const DNumber DNumber::plus_inf(DNumber::PLUS_INF);

// Between two infinities the left one stays, and a finite number minus +INF becomes +INF, as b is
// copied with its sign unchanged.
DNumber& DNumber::combine(const DNumber& b, bool subtract) {
  if (is_inf()) return *this;
  if (b.is_inf()) return *this = b;
  if (subtract) {
    value_ -= b.value_;
    delta_ -= b.delta_;
  } else {
    value_ += b.value_;
    delta_ += b.delta_;
  }
  return *this;
}

DNumber& DNumber::operator*=(const QNumber& q) {
  if (is_inf()) return *this;
  value_ *= q;
  delta_ *= q;
  return *this;
}

DNumber& DNumber::add_mul(const DNumber& t, const QNumber& q) {
  if (is_inf()) return *this;
  if (t.is_inf()) return *this = t;
  value_.self_addmul(t.value_, q);
  delta_.self_addmul(t.delta_, q);
  return *this;
}

// δ matters just when the value is itself an integer: <5/2,-1> gives 2, <5,-1> gives 4 and <5,1>
// gives 5. An infinity gives 0.
QNumber DNumber::floor() const {
  if (!value_.is_integer()) return value_.floor();
  if (delta_.sign() < 0) return value_ - 1;
  return value_;
}

std::string DNumber::to_str() const {
  if (is_inf()) return is_plus_inf() ? "+INF" : "-INF";
  return "<" + value_.to_str() + "," + delta_.to_str() + ">";
}

bool operator==(const DNumber& a, const DNumber& b) {
  if (a.inf_ != b.inf_) return false;
  return a.is_inf() || (a.value_ == b.value_ && a.delta_ == b.delta_);
}

std::ostream& operator<<(std::ostream& out, const DNumber& d) {
  return out << d.to_str();
}

}  // namespace brox::la
