// Delta-rationals c + k·δ, with δ a symbolic positive infinitesimal, so that
// the simplex decides strict bounds exactly (x < c is x <= c - δ). A value is
// one word pointing at a pooled, reference-counted record: copies share it,
// zero costs no allocation, and a value that owns its record alone is
// updated in place. Bit 0 of the word tags the two infinities that stand for
// a missing bound.
#ifndef SMTSOLVER_LA_DNUMBER_H
#define SMTSOLVER_LA_DNUMBER_H

#include <cstdint>
#include <ostream>
#include <string>

#include "smtsolver/foundation/ObjectPool.h"
#include "smtsolver/foundation/QNumber.h"

namespace brox::la {

class DNumber {
 public:
  struct num_repr {
    QNumber value;
    QNumber delta;
    int32_t refcount = 1;
  };

  // Choice: the pool lives until the process ends and is never destroyed, so
  // that values held by statics of other translation units stay valid while
  // those are destroyed; the operating system takes the chunks back.
  static ObjectPool<num_repr>& pool();
  static const DNumber minus_inf;
  static const DNumber plus_inf;
  static num_repr zero;

  DNumber() : repr_(reinterpret_cast<uintptr_t>(&zero)) {}
  template <class A, class B>
  DNumber(const A& a, const B& b) : repr_(fresh(QNumber(a), QNumber(b))) {}
  DNumber(const DNumber& other) : repr_(other.repr_) { take(); }
  ~DNumber() { release(); }
  DNumber& operator=(const DNumber& other) {
    other.take();
    release();
    repr_ = other.repr_;
    return *this;
  }

  DNumber operator+(const DNumber& b) const { return combine(b, false); }
  DNumber operator-(const DNumber& b) const { return combine(b, true); }
  DNumber& operator+=(const DNumber& b);
  DNumber operator*(const QNumber& q) const;
  DNumber& operator*=(int64_t k);

  QNumber floor() const;
  std::string to_str() const;

  bool is_inf() const { return (repr_ & 1) != 0; }
  bool is_plus_inf() const { return is_inf() && !rec()->value.is_zero(); }
  bool is_minus_inf() const { return is_inf() && rec()->value.is_zero(); }

  const QNumber& value() const { return rec()->value; }
  const QNumber& delta() const { return rec()->delta; }
  // The record's count, for tests of the sharing rules.
  int32_t use_count() const { return rec()->refcount; }
  const num_repr* record() const { return rec(); }

  friend int cmp(const DNumber& a, const DNumber& b);
  friend bool operator<(const DNumber& a, const DNumber& b);
  friend bool operator==(const DNumber& a, const DNumber& b);

 private:
  struct InfTag {};
  DNumber(num_repr* r, InfTag) : repr_(reinterpret_cast<uintptr_t>(r) | 1) {}

  static uintptr_t fresh(QNumber a, QNumber b);
  num_repr* rec() const { return reinterpret_cast<num_repr*>(repr_ & ~uintptr_t(1)); }
  bool counted() const { return (repr_ & 1) == 0 && rec() != &zero; }
  void take() const {
    if (counted()) ++rec()->refcount;
  }
  void release() {
    if (counted() && --rec()->refcount == 0) pool().free(rec());
  }
  DNumber combine(const DNumber& b, bool subtract) const;
  static DNumber adopt(uintptr_t word) {
    DNumber d;
    d.repr_ = word;
    return d;
  }

  uintptr_t repr_;
};

int cmp(const DNumber& a, const DNumber& b);
bool operator<(const DNumber& a, const DNumber& b);
bool operator==(const DNumber& a, const DNumber& b);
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
