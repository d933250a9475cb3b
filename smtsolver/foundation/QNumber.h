// Exact rationals. A value is two machine words: in the small form a signed
// 64-bit numerator and a positive denominator, in the big form (denominator
// word 0) an owning pointer to a GMP rational. Almost every number the solver
// meets is small, so arithmetic runs on words until a step would overflow.
// Arithmetic and assignment leave a result that fits in the small form, so
// that a value that came back into range is fast again; big results are
// built in scratch integers and copied in, so the big form allocates only
// when a number outgrows its storage.
#ifndef SMTSOLVER_FOUNDATION_QNUMBER_H
#define SMTSOLVER_FOUNDATION_QNUMBER_H

#include <gmpxx.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "smtsolver/foundation/Hashtable.h"

namespace brox {

// gcd(a, b) for 0 <= a, b <= 1023 once computed; 0 means not yet computed.
extern uint64_t gcd_cache[1024][1024];

// GMP integers from and to 64-bit integers, whatever the width of long
// (GMP's _si/_ui functions take long).
void z_set_i64(mpz_ptr z, int64_t v);
int64_t z_get_i64(mpz_srcptr z);

class QNumber {
 public:
  // Scratch integers of all big-form arithmetic.
  struct GmpTemporaries {
    GmpTemporaries();
    ~GmpTemporaries();
    // 0-5 work, 6-7 the target's parts, 8-9 the operand's parts.
    mpz_t t[10];
  };
  static GmpTemporaries gmp_tmp;

  constexpr QNumber() : n_(0), d_(1) {}
  QNumber(int64_t n, int64_t d);
  QNumber(int64_t v);  // NOLINT: numbers convert from machine integers implicitly
  QNumber(mpz_srcptr n, mpz_srcptr d, bool flag);
  explicit QNumber(const mpq_class& q);
  QNumber(const mpz_class& n, const mpz_class& d);
  QNumber(const QNumber& other);
  QNumber(QNumber&& other) noexcept;
  QNumber& operator=(const QNumber& other);
  QNumber& operator=(QNumber&& other) noexcept;
  ~QNumber();

  mpq_class to_mpq() const;
  QNumber get_den() const;
  QNumber get_num() const;

  QNumber& operator+=(const QNumber& b) { return add(b, false); }
  QNumber& operator-=(const QNumber& b) { return add(b, true); }
  QNumber& operator*=(const QNumber& b);
  // A zero divisor (here, in inv, divmod and the constructors) throws
  // brox::Exception "division by zero".
  QNumber& operator/=(const QNumber& b) { return *this *= b.inv(); }
  void self_addmul(const QNumber& a, const QNumber& b);

  QNumber neg() const;
  QNumber inv() const;
  // In place, without allocation.
  QNumber& self_neg();
  QNumber& self_inv();
  QNumber floor() const;
  void divmod(const QNumber& d, QNumber& q, QNumber& r) const;
  QNumber self_decompose();

  bool is_zero() const { return is_small() ? n_ == 0 : mpq_sgn(q_) == 0; }
  int sign() const { return is_small() ? (n_ > 0) - (n_ < 0) : mpq_sgn(q_); }
  bool is_integer() const { return is_small() ? d_ == 1 : mpz_cmp_ui(mpq_denref(q_), 1) == 0; }
  bool is_small() const { return d_ != 0; }
  // The value as a machine integer, when it is an integer held in the small
  // form (a big-form integer answers false even where it would fit).
  bool small_integer(int64_t& out) const {
    if (d_ != 1) return false;
    out = n_;
    return true;
  }

  std::string to_str() const;
  std::string to_float_str(int precision) const;
  QNumber& from_str(const std::string& text);

  uint64_t hash() const;

  friend bool operator<(const QNumber& a, const QNumber& b);
  friend bool operator==(const QNumber& a, const QNumber& b);
  // The comparisons beyond two small integers.
  static bool less_general(const QNumber& a, const QNumber& b);
  static bool equal_general(const QNumber& a, const QNumber& b);
  friend std::ostream& operator<<(std::ostream& out, const QNumber& x);
  friend QNumber abs(const QNumber& x);
  friend QNumber gcd(const QNumber& a, const QNumber& b);
  friend QNumber lcm(const QNumber& a, const QNumber& b);
  friend void swap(QNumber& a, QNumber& b) noexcept {
    std::swap(a.n_, b.n_);
    std::swap(a.d_, b.d_);
  }
  friend class BVNumber;

 private:
  QNumber& add(const QNumber& b, bool subtract);
  // this ± r/s, with r/s reduced; the target's own parts may be r and s.
  void add_parts(mpz_srcptr r, mpz_srcptr s, bool subtract);
  // Takes the reduced result num/den (scratch integers).
  void store(mpz_ptr num, mpz_ptr den);
  void make_big();                                  // converts a small value in place
  void set_small(int64_t v);                        // an integer, in the current form
  void assign_big(mpz_srcptr num, mpz_srcptr den);  // becomes big and normalised
  void normalise_big();
  void free_big();
  // The numerator and denominator as GMP integers (small ones copied into z).
  mpz_srcptr num_ref(mpz_ptr z) const;
  mpz_srcptr den_ref(mpz_ptr z) const;

  union {
    int64_t n_;
    mpq_ptr q_;
  };
  int64_t d_;
};

inline QNumber operator+(const QNumber& a, const QNumber& b) {
  return QNumber(a) += b;
}
inline QNumber operator-(const QNumber& a, const QNumber& b) {
  return QNumber(a) -= b;
}
inline QNumber operator*(const QNumber& a, const QNumber& b) {
  return QNumber(a) *= b;
}
inline QNumber operator/(const QNumber& a, const QNumber& b) {
  return QNumber(a) /= b;
}
inline QNumber operator+(const QNumber& a, int64_t b) {
  return QNumber(a) += QNumber(b);
}
inline QNumber operator-(const QNumber& a, int64_t b) {
  return QNumber(a) -= QNumber(b);
}
inline QNumber operator*(const QNumber& a, int64_t b) {
  return QNumber(a) *= QNumber(b);
}
inline QNumber operator/(const QNumber& a, int64_t b) {
  return QNumber(a) /= QNumber(b);
}
inline QNumber operator*(int64_t a, const QNumber& b) {
  return QNumber(a) *= b;
}
inline QNumber operator/(int64_t a, const QNumber& b) {
  return QNumber(a) /= b;
}

// The simplex compares bounds millions of times, nearly all of them small
// integers: that case is decided here without a call.
inline bool operator<(const QNumber& a, const QNumber& b) {
  if (a.d_ == 1 && b.d_ == 1) return a.n_ < b.n_;
  return QNumber::less_general(a, b);
}
inline bool operator==(const QNumber& a, const QNumber& b) {
  if (a.d_ == 1 && b.d_ == 1) return a.n_ == b.n_;
  return QNumber::equal_general(a, b);
}
inline bool operator>=(const QNumber& a, int64_t b) {
  return a == QNumber(b) || QNumber(b) < a;
}
inline bool operator<=(int64_t a, const QNumber& b) {
  return b >= a;
}
std::ostream& operator<<(std::ostream& out, const QNumber& x);
QNumber abs(const QNumber& x);
QNumber gcd(const QNumber& a, const QNumber& b);
QNumber lcm(const QNumber& a, const QNumber& b);

// The gcd of two word magnitudes, memoised below 1024.
uint64_t word_gcd(uint64_t a, uint64_t b);

}  // namespace brox

#endif
