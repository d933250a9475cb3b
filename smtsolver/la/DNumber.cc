#include "smtsolver/la/DNumber.h"

namespace brox::la {

ObjectPool<DNumber::num_repr>& DNumber::pool() {
  static auto* p = new ObjectPool<DNumber::num_repr>(16384, 1.0f, 0);
  return *p;
}

namespace {
DNumber::num_repr* infinity_record(int64_t value) {
  DNumber::num_repr* r = DNumber::pool().alloc();
  r->value = QNumber(value);
  return r;
}
}  // namespace

// The zero record is never counted down from 2, so nobody updates it in place.
DNumber::num_repr DNumber::zero{QNumber(), QNumber(), 2};
const DNumber DNumber::minus_inf(infinity_record(0), InfTag{});
const DNumber DNumber::plus_inf(infinity_record(1), InfTag{});

uintptr_t DNumber::fresh(QNumber a, QNumber b) {
  num_repr* r = pool().alloc();
  r->value = std::move(a);
  r->delta = std::move(b);
  return reinterpret_cast<uintptr_t>(r);
}

DNumber DNumber::combine(const DNumber& b, bool subtract) const {
  if (is_inf()) return *this;
  if (b.is_inf()) return b;
  const num_repr* x = rec();
  const num_repr* y = b.rec();
  return subtract ? adopt(fresh(x->value - y->value, x->delta - y->delta))
                  : adopt(fresh(x->value + y->value, x->delta + y->delta));
}

DNumber& DNumber::operator+=(const DNumber& b) {
  if (is_inf()) return *this;
  if (b.is_inf()) return *this = b;
  num_repr* x = rec();
  const num_repr* y = b.rec();
  if (x->refcount < 2) {
    x->value += y->value;
    x->delta += y->delta;
    return *this;
  }
  const uintptr_t word = fresh(x->value + y->value, x->delta + y->delta);
  release();
  repr_ = word;
  return *this;
}

DNumber DNumber::operator*(const QNumber& q) const {
  if (is_inf()) return *this;
  return adopt(fresh(rec()->value * q, rec()->delta * q));
}

DNumber& DNumber::operator*=(int64_t k) {
  if (is_inf()) return *this;
  num_repr* x = rec();
  const QNumber f(k);
  if (x->refcount < 2) {
    x->value *= f;
    x->delta *= f;
    return *this;
  }
  const uintptr_t word = fresh(x->value * f, x->delta * f);
  release();
  repr_ = word;
  return *this;
}

QNumber DNumber::floor() const {
  const num_repr* x = rec();
  if (!x->value.is_integer()) return x->value.floor();
  if (x->delta.sign() < 0) return x->value - 1;
  return x->value;
}

std::string DNumber::to_str() const {
  if (is_inf()) return cmp(*this, plus_inf) == 0 ? "+INF" : "-INF";
  return "<" + rec()->value.to_str() + "," + rec()->delta.to_str() + ">";
}

int cmp(const DNumber& a, const DNumber& b) {
  if (a.repr_ == b.repr_) return 0;
  const DNumber::num_repr* x = a.rec();
  const DNumber::num_repr* y = b.rec();
  if (x->value < y->value) return -1;
  if (!(x->value == y->value)) return 1;
  if (x->delta < y->delta) return -1;
  return x->delta == y->delta ? 0 : 1;
}

bool operator<(const DNumber& a, const DNumber& b) {
  if (a.is_inf() == b.is_inf()) return cmp(a, b) < 0;
  if (a.is_inf()) return a.is_minus_inf();
  return b.is_plus_inf();
}

bool operator==(const DNumber& a, const DNumber& b) {
  return a.is_inf() == b.is_inf() && cmp(a, b) == 0;
}

std::ostream& operator<<(std::ostream& out, const DNumber& d) {
  return out << d.to_str();
}

}  // namespace brox::la
