/*
 * Does exact rational arithmetic in two representations: a pair of 64-bit words while the parts
 * fit, and an owned GMP block otherwise, marked by a den of zero. Values are kept in lowest terms
 * with a positive denominator, and the small form never holds -2^63, so negating a word cannot
 * overflow. Operations try the small form with overflow-checked steps and restart from the
 * untouched operands in GMP when a step fails. Results of the GMP route mostly stay big even if
 * they would fit in words, so equality and ordering must work across both forms. The bit
 * operations at the end treat the numerator as an integer in unbounded two's complement.
 */
#include "korvu/core/utils/QNumber.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "korvu/core/utils/util.h"

namespace {

// GMP's word-sized entry points take `long`, which is 32 bits on the 32-bit
// build, so 64-bit values go in and out in two halves there.
void mpz_set_u64(mpz_class& z, uint64_t u) {
  if constexpr (sizeof(unsigned long) >= sizeof(uint64_t)) {
    z = static_cast<unsigned long>(u);
  } else {
    z = static_cast<unsigned long>(u >> 32);
    z <<= 32;
    z += static_cast<unsigned long>(u & 0xffffffffu);
  }
}

void mpz_set_i64(mpz_class& z, int64_t i) {
  if (i >= 0) {
    mpz_set_u64(z, static_cast<uint64_t>(i));
    return;
  }
  // 0 - (i + 1) - 1 avoids negating -2^63.
  mpz_set_u64(z, static_cast<uint64_t>(-(i + 1)));
  // For -5 the magnitude stored above is 4, and -4 - 1 gives -5; for -2^63 it is 2^63 - 1, which
  // still fits.
  z = -z - 1;
}

mpz_class mpz_of_i64(int64_t i) {
  mpz_class z;
  mpz_set_i64(z, i);
  return z;
}

const mpz_class& i64_min_mpz() {
  static const mpz_class value = mpz_of_i64(INT64_MIN);
  return value;
}
const mpz_class& i64_max_mpz() {
  static const mpz_class value = mpz_of_i64(INT64_MAX);
  return value;
}

bool mpz_fits_i64(const mpz_class& z) {
  return z >= i64_min_mpz() && z <= i64_max_mpz();
}

// Low 64 bits of z's two's-complement form.
uint64_t mpz_low_u64(const mpz_class& z) {
  mpz_class m = z;
  // The floored remainder is never negative, so -1 becomes 2^64 - 1, the bit pattern wanted.
  // Reading the words of z directly would give its magnitude instead.
  mpz_fdiv_r_2exp(m.get_mpz_t(), m.get_mpz_t(), 64);
  uint64_t hi = 0;
  uint64_t lo = 0;
  if constexpr (sizeof(unsigned long) >= sizeof(uint64_t)) {
    lo = mpz_get_ui(m.get_mpz_t());
  } else {
    lo = mpz_get_ui(m.get_mpz_t()) & 0xffffffffu;
    mpz_class h = m >> 32;
    hi = static_cast<uint64_t>(mpz_get_ui(h.get_mpz_t())) << 32;
  }
  return hi | lo;
}

// Exact only for values that pass mpz_fits_i64; others would be cut to their low 64 bits.
int64_t mpz_get_i64(const mpz_class& z) {
  return static_cast<int64_t>(mpz_low_u64(z));
}

uint64_t abs_u64(int64_t i) {
  // Subtracting in unsigned arithmetic is defined even for -2^63, which yields 2^63.
  return i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
}

// Euclid's algorithm; a zero argument gives the other one, and two zeros give 0.
uint64_t gcd_u64(uint64_t a, uint64_t b) {
  while (b != 0) {
    uint64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// gcd of two small-form words (never -2^63), as a signed value.
int64_t gcd_i64(int64_t a, int64_t b) {
  return static_cast<int64_t>(gcd_u64(abs_u64(a), abs_u64(b)));
}

bool is_big(const QNumber& x) {
  return x.den == 0;
}

// Stores the parts as given: callers must supply lowest terms, a positive denominator and no
// -2^63.
QNumber small(int64_t n, int64_t d) {
  QNumber r;
  r.num = n;
  r.den = d;
  return r;
}

// Takes ownership of a freshly allocated block and normalises it.
QNumber adopt(QNumberGmp* block) {
  QNumber r;
  r.gmp = block;
  r.den = 0;
  QNumber_normalize(r);
  return r;
}

// Copies both parts into a block of its own, so the arguments may belong to another number. The
// result is reduced but remains big, whatever its size.
QNumber big_from(const mpz_class& n, const mpz_class& d) {
  QNumberGmp* block = Gmp_alloc();
  block->num = n;
  block->den = d;
  return adopt(block);
}

QNumber big_from(const mpq_class& q) {
  return big_from(q.get_num(), q.get_den());
}

// Numerator and denominator as GMP integers, whatever the form.
mpz_class num_mpz(const QNumber& x) {
  return is_big(x) ? x.gmp->num : mpz_of_i64(x.num);
}
mpz_class den_mpz(const QNumber& x) {
  return is_big(x) ? x.gmp->den : mpz_of_i64(x.den);
}

bool is_int(const QNumber& x) {
  return is_big(x) ? x.gmp->den == 1 : x.den == 1;
}

// The small form when both parts fit in an int; values never depend on it.
QNumber from_normal_or_int(const mpz_class& n, const mpz_class& d) {
  if (n.fits_sint_p() && d.fits_sint_p()) return small(n.get_si(), d.get_si());
  return big_from(n, d);
}

// An integer result of a small-form step: small unless it is -2^63.
QNumber small_int(int64_t v) {
  // A result of -2^63 fits the word but would break the rule that small numerators can be negated,
  // so it gets a block.
  if (v == INT64_MIN) return big_from(i64_min_mpz(), mpz_class(1));
  return small(v, 1);
}

QNumber big_plus(const QNumber& x, const QNumber& y, bool subtract) {
  // Integers skip the rational route and the gcd work that comes with it.
  if (is_int(x) && is_int(y)) {
    mpz_class n = num_mpz(x);
    if (subtract)
      n -= num_mpz(y);
    else
      n += num_mpz(y);
    return big_from(n, mpz_class(1));
  }
  mpq_class r = QNumber_to_mpq(x);
  if (subtract)
    r -= QNumber_to_mpq(y);
  else
    r += QNumber_to_mpq(y);
  return big_from(r);
}

QNumber plus(const QNumber& x, const QNumber& y, bool subtract) {
  if (is_big(x) || is_big(y)) return big_plus(x, y, subtract);
  const int64_t a = x.num, b = x.den, c = y.num, d = y.den;
  int64_t t;
  if (b == 1 && d == 1) {
    bool over = subtract ? __builtin_sub_overflow(a, c, &t) : __builtin_add_overflow(a, c, &t);
    // The sum may fit the word and still be -2^63, which the small form excludes.
    if (over || t == INT64_MIN) return big_plus(x, y, subtract);
    return small(t, 1);
  }
  // Fractions: g = gcd(b, d); t = a*(d/g) +- c*(b/g); m = gcd(t, g);
  // result (t/m) / ((b/g)*(d/m)) is already in lowest terms.
  const int64_t g = gcd_i64(b, d);
  int64_t p1, p2, den;
  if (__builtin_mul_overflow(a, d / g, &p1) || __builtin_mul_overflow(c, b / g, &p2) ||
      (subtract ? __builtin_sub_overflow(p1, p2, &t) : __builtin_add_overflow(p1, p2, &t)) ||
      t == INT64_MIN)
    return big_plus(x, y, subtract);
  if (t == 0) return small(0, 1);
  const int64_t m = gcd_i64(t, g);
  if (__builtin_mul_overflow(b / g, d / m, &den)) return big_plus(x, y, subtract);
  return small(t / m, den);
}

QNumber big_mul(const QNumber& x, const QNumber& y) {
  // The num field is meaningful here only in the small form, hence the form test first. A small
  // zero makes the product a small zero, even if the other factor is big.
  if (!is_big(x) && x.num == 0) return small(0, 1);
  if (!is_big(y) && y.num == 0) return small(0, 1);
  if (is_int(x) && is_int(y)) return big_from(num_mpz(x) * num_mpz(y), mpz_class(1));
  return big_from(QNumber_to_mpq(x) * QNumber_to_mpq(y));
}

QNumber mul(const QNumber& x, const QNumber& y) {
  if (is_big(x) || is_big(y)) return big_mul(x, y);
  const int64_t a = x.num, b = x.den, c = y.num, d = y.den;
  if (a == 0 || c == 0) return small(0, 1);
  int64_t n, den;
  if (b == 1 && d == 1) {
    if (__builtin_mul_overflow(a, c, &n) || n == INT64_MIN) return big_mul(x, y);
    return small(n, 1);
  }
  // Cancelling crosswise before multiplying leaves nothing to reduce afterwards, because each
  // operand is already in lowest terms. For 4/9 * 3/8, g1 is 4 and g2 is 3, giving 1*1 over 3*2,
  // or 1/6.
  const int64_t g1 = gcd_i64(a, d), g2 = gcd_i64(c, b);
  if (__builtin_mul_overflow(a / g1, c / g2, &n) || n == INT64_MIN ||
      __builtin_mul_overflow(b / g2, d / g1, &den))
    return big_mul(x, y);
  return small(n, den);
}

int sign_of(const QNumber& x) {
  if (is_big(x)) return sgn(x.gmp->num);
  return (x.num > 0) - (x.num < 0);
}

// x < y by cross-multiplication; the signs are already known to agree.
bool less_cross(const QNumber& x, const QNumber& y) {
  if (!is_big(x) && !is_big(y)) {
    const int64_t a = x.num, b = x.den, c = y.num, d = y.den;
    if (b == 1 && d == 1) return a < c;
    // Dividing out the common factors is order-preserving, as gcds and denominators are positive.
    // For 2/3 and 4/5, gn is 2 and gd is 1, so 1*5 is compared with 2*3 and the answer is true. If
    // a product still overflows, the exact comparison below decides.
    const int64_t gn = gcd_i64(a, c), gd = gcd_i64(b, d);
    int64_t l, r;
    if (gn != 0 && !__builtin_mul_overflow(a / gn, d / gd, &l) &&
        !__builtin_mul_overflow(c / gn, b / gd, &r))
      return l < r;
  }
  return num_mpz(x) * den_mpz(y) < num_mpz(y) * den_mpz(x);
}

bool less(const QNumber& x, const QNumber& y) {
  const int sx = sign_of(x), sy = sign_of(y);
  if (sx < 0 && sy >= 0) return true;
  // This also settles two zeros. What remains is two negatives, or a positive y with x zero or
  // positive.
  if (sx >= 0 && sy <= 0) return false;
  return less_cross(x, y);
}

// Looks only at numerators, so both operands must be integers. The op codes are 0 for and, 1 for
// or, and anything else for exclusive or.
QNumber bitwise(const QNumber& x, const QNumber& y, int op) {
  if (!is_big(x) && !is_big(y)) {
    int64_t r = op == 0 ? (x.num & y.num) : op == 1 ? (x.num | y.num) : (x.num ^ y.num);
    // Two allowed words can combine to the excluded one: (-2^63 + 1) & -2 is -2^63.
    return small_int(r);
  }
  mpz_class a = num_mpz(x), b = num_mpz(y), r;
  if (op == 0)
    r = a & b;
  else if (op == 1)
    r = a | b;
  else
    r = a ^ b;
  return big_from(r, mpz_class(1));
}

}  // namespace

QNumber::QNumber(const QNumber& other) : den(other.den) {
  if (!is_big(other)) {
    num = other.num;
    return;
  }
  // A big number owns its block alone, so copying must duplicate it; sharing the pointer would
  // free it twice.
  gmp = Gmp_alloc();
  gmp->num = other.gmp->num;
  gmp->den = other.gmp->den;
}

QNumber::QNumber(QNumber&& other) noexcept : den(other.den) {
  if (is_big(other))
    gmp = other.gmp;
  else
    num = other.num;
  // The source becomes a small zero, so its destructor finds no block to free and ownership passes
  // to the new object.
  other.num = 0;
  other.den = 1;
}

QNumber& QNumber::operator=(const QNumber& other) {
  // The copy is complete before the move assignment releases the old block.
  if (this != &other) *this = QNumber(other);
  return *this;
}

QNumber& QNumber::operator=(QNumber&& other) noexcept {
  if (this != &other) {
    // The old block must go before den is overwritten, because den is what tells that there is
    // one.
    QNumber_clean_gmp(*this);
    den = other.den;
    if (is_big(other))
      gmp = other.gmp;
    else
      num = other.num;
    other.num = 0;
    other.den = 1;
  }
  return *this;
}

QNumber::~QNumber() {
  QNumber_clean_gmp(*this);
}

QNumberGmp* Gmp_alloc() {
  return new QNumberGmp();
}
void Gmp_free(QNumberGmp* block) {
  delete block;
}

void init_mpz_pool(mpz_t* array, int count) {
  for (int i = 0; i < count; ++i) mpz_init(array[i]);
}

// Counterpart of init_mpz_pool; call it with the same count, as each entry must have been
// initialised.
void clean_mpz_pool(mpz_t* array, int count) {
  for (int i = 0; i < count; ++i) mpz_clear(array[i]);
}

void QNumber_clean_gmp(QNumber& x) {
  if (!is_big(x)) return;
  Gmp_free(x.gmp);
  // Resetting to a small zero makes a second call, such as the one from the destructor, do
  // nothing.
  x.num = 0;
  x.den = 1;
}

QNumber QNumber_from_nothing() {
  return small(0, 1);
}

QNumber QNumber_from_long(int64_t i) {
  return small_int(i);
}

QNumber QNumber_from_two_longs(int64_t n, int64_t d) {
  // Taken straight to GMP, where the sign can be changed freely. Other pairs are reduced as words,
  // so 6/-4 becomes -3/2.
  if (n == INT64_MIN || d == INT64_MIN) return big_from(mpz_of_i64(n), mpz_of_i64(d));
  QNumber r = small(n, d);
  QNumber_normalize(r);
  return r;
}

// Unlike QNumber_assign, this returns to the small form when both reduced parts fit in an int.
QNumber QNumber_from_two_mpzs(const mpz_class& n, const mpz_class& d) {
  mpq_class q(n, d);
  q.canonicalize();
  return from_normal_or_int(q.get_num(), q.get_den());
}

QNumber QNumber_from_mpq(const mpq_class& q) {
  return QNumber_from_two_mpzs(q.get_num(), q.get_den());
}

QNumber QNumber_assign(const mpz_class& n, const mpz_class& d) {
  return big_from(n, d);
}

QNumber QNumber_from_other(const QNumber& x) {
  return QNumber(x);
}

QNumber* QNumber_copy_to_heap(const QNumber& x) {
  return new QNumber(x);
}

QNumber QNumber_make_number_from_unsigned_long_long(uint64_t u) {
  // Values up to 2^63 - 1 stay small; from 2^63 on, the signed word cannot hold them.
  if (u <= static_cast<uint64_t>(INT64_MAX)) return small(static_cast<int64_t>(u), 1);
  mpz_class z;
  mpz_set_u64(z, u);
  return big_from(z, mpz_class(1));
}

// Returns 0 on success and -1 for null text or text GMP rejects in that base; out is written only
// on success.
int QNumber_integer_from_string(const char* text, int /*ignored*/, int base, QNumber& out) {
  if (text == nullptr) return -1;
  mpz_class z;
  if (z.set_str(text, base) != 0) return -1;
  out = from_normal_or_int(z, mpz_class(1));
  return 0;
}

char* QNumber_print_integer(const QNumber& x, int base) {
  mpz_class n = num_mpz(x);
  // GMP takes a negative base as a request for upper-case digits, so 255 in base 16 prints as FF.
  // Only the numerator is printed.
  std::string text = n.get_str(-base);
  return util_strsav(text.c_str());
}

// Restores lowest terms and a positive denominator without ever turning a big number small. Zero
// gets denominator 1, so that it has a single representation within each form.
void QNumber_normalize(QNumber& x) {
  if (is_big(x)) {
    mpz_class& n = x.gmp->num;
    mpz_class& d = x.gmp->den;
    if (n == 0) {
      d = 1;
      return;
    }
    // A denominator of 1 or -1 has nothing to cancel, which spares integers the gcd.
    if (abs(d) != 1) {
      mpz_class g = gcd(n, d);
      n /= g;
      d /= g;
    }
    if (d < 0) {
      n = -n;
      d = -d;
    }
    return;
  }
  // Must come before the word arithmetic below, since negating -2^63 would overflow. The number is
  // big after the conversion, so the nested call takes the branch above and goes no deeper.
  if (QNumber_fix_int_min(x)) {
    QNumber_normalize(x);
    return;
  }
  if (x.num == 0) {
    x.den = 1;
    return;
  }
  const int64_t g = gcd_i64(x.num, x.den);
  x.num /= g;
  x.den /= g;
  if (x.den < 0) {
    x.num = -x.num;
    x.den = -x.den;
  }
}

void QNumber_make_big(QNumber& x) {
  if (is_big(x)) return;
  QNumberGmp* block = Gmp_alloc();
  // Both words are copied out before the number is switched over, as den then becomes the big
  // mark.
  mpz_set_i64(block->num, x.num);
  mpz_set_i64(block->den, x.den);
  x.gmp = block;
  x.den = 0;
}

bool QNumber_fix_int_min(QNumber& x) {
  if (is_big(x) || (x.num != INT64_MIN && x.den != INT64_MIN)) return false;
  QNumber_make_big(x);
  return true;
}

bool QNumber_big(const QNumber& x) {
  return is_big(x);
}
bool QNumber_is_int_big(const QNumber& x) {
  return is_big(x) && x.gmp->den == 1;
}
bool QNumber_is_int_normal(const QNumber& x) {
  return !is_big(x) && x.den == 1;
}
bool QNumber_is_integer(const QNumber& x) {
  return is_int(x);
}

QNumber QNumber_neg(const QNumber& x) {
  QNumber r(x);
  QNumber_self_neg(r);
  return r;
}

QNumber QNumber_operator_unaray_minus(const QNumber& x) {
  return QNumber_neg(x);
}

void QNumber_self_neg(QNumber& x) {
  if (is_big(x))
    x.gmp->num = -x.gmp->num;
  else
    x.num = -x.num;
}

QNumber QNumber_abs(const QNumber& x) {
  return sign_of(x) < 0 ? QNumber_neg(x) : QNumber(x);
}

int QNumber_sgn(const QNumber& x) {
  return sign_of(x);
}

QNumber QNumber_inv(const QNumber& x) {
  // Swapping may leave a negative denominator, which big_from moves to the numerator. The small
  // case does it by hand: -2/3 becomes -3/2. x must not be zero, as a zero den is reserved for the
  // big mark.
  if (is_big(x)) return big_from(x.gmp->den, x.gmp->num);
  return x.num < 0 ? small(-x.den, -x.num) : small(x.den, x.num);
}

QNumber QNumber_operator_plus(const QNumber& x, const QNumber& y) {
  return plus(x, y, false);
}
QNumber QNumber_operator_minus(const QNumber& x, const QNumber& y) {
  return plus(x, y, true);
}
QNumber QNumber_operator_mul(const QNumber& x, const QNumber& y) {
  return mul(x, y);
}
QNumber QNumber_operator_div(const QNumber& x, const QNumber& y) {
  return mul(x, QNumber_inv(y));
}

void QNumber_operator_self_plus(QNumber& x, const QNumber& y) {
  // The sum is a separate value until it is assigned, so x and y may be the same object.
  x = plus(x, y, false);
}
void QNumber_operator_self_minus(QNumber& x, const QNumber& y) {
  x = plus(x, y, true);
}
void QNumber_operator_self_mul(QNumber& x, const QNumber& y) {
  x = mul(x, y);
}
void QNumber_operator_self_div(QNumber& x, const QNumber& y) {
  x = QNumber_operator_div(x, y);
}

void QNumber_operator_self_plus_big(QNumber& x, const QNumber& y) {
  // Forces the GMP route even for operands that would fit in words, and the result stays big.
  QNumber_make_big(x);
  x = big_plus(x, y, false);
}

void QNumber_operator_self_minus_big(QNumber& x, const QNumber& y) {
  QNumber_make_big(x);
  x = big_plus(x, y, true);
}

void QNumber_operator_self_mul_big(QNumber& x, const QNumber& y) {
  QNumber_make_big(x);
  x = big_mul(x, y);
}

void QNumber_self_addmul(QNumber& x, const QNumber& a, const QNumber& b) {
  x = plus(x, mul(a, b), false);
}

bool QNumber_operator_less_than(const QNumber& x, const QNumber& y) {
  return less(x, y);
}
bool QNumber_operator_more_than(const QNumber& x, const QNumber& y) {
  return less(y, x);
}
bool QNumber_operator_less_than_or_equals(const QNumber& x, const QNumber& y) {
  // The order is total, so x <= y is the same as not y < x; the four relations all rest on one
  // function.
  return !less(y, x);
}
bool QNumber_operator_more_than_or_equals(const QNumber& x, const QNumber& y) {
  return !less(x, y);
}

bool QNumber_operator_equals(const QNumber& x, const QNumber& y) {
  // Two small numbers in lowest terms are equal only if their words match. A big number may hold a
  // value that also has a small form, so any mix is compared as GMP integers.
  if (!is_big(x) && !is_big(y)) return x.num == y.num && x.den == y.den;
  return num_mpz(x) == num_mpz(y) && den_mpz(x) == den_mpz(y);
}

bool QNumber_operator_not_equal(const QNumber& x, const QNumber& y) {
  return !QNumber_operator_equals(x, y);
}

bool QNumber_operator_less_than_both_small(const QNumber& x, const QNumber& y) {
  return less(x, y);
}
bool QNumber_operator_less_than_n_small(const QNumber& x, const QNumber& y) {
  return less(x, y);
}
bool QNumber_operator_less_than_r_small(const QNumber& x, const QNumber& y) {
  return less(x, y);
}
bool QNumber_operator_less_than_both_big(const QNumber& x, const QNumber& y) {
  return less(x, y);
}

int QNumber_cmp(const QNumber& x, const QNumber& y) {
  if (less(x, y)) return -1;
  return QNumber_operator_equals(x, y) ? 0 : 1;
}

QNumber QNumber_floor(const QNumber& x) {
  if (is_big(x)) {
    mpz_class q;
    mpz_fdiv_q(q.get_mpz_t(), x.gmp->num.get_mpz_t(), x.gmp->den.get_mpz_t());
    return big_from(q, mpz_class(1));
  }
  if (x.den == 1) return x;
  int64_t q = x.num / x.den;
  // Division truncates toward zero, and a reduced fraction with a denominator above 1 always
  // leaves a remainder. So -7/2 gives -3 and is corrected to -4, while 7/2 stays at 3.
  if (x.num < 0) q -= 1;
  return small(q, 1);
}

// Integers outside the int range are refused rather than truncated.
bool QNumber_self_to_int(const QNumber& x, int* out) {
  if (is_big(x) || x.den != 1 || x.num < INT_MIN || x.num > INT_MAX) return false;
  *out = static_cast<int>(x.num);
  return true;
}

QNumber QNumber_get_num(const QNumber& x) {
  if (is_big(x)) return big_from(x.gmp->num, mpz_class(1));
  return small(x.num, 1);
}

QNumber QNumber_get_den(const QNumber& x) {
  if (is_big(x)) return big_from(x.gmp->den, mpz_class(1));
  return small(x.den, 1);
}

QNumber QNumber_gcd(const QNumber& x, const QNumber& y) {
  if (!is_big(x) && !is_big(y)) return small(gcd_i64(x.num, y.num), 1);
  return big_from(gcd(num_mpz(x), num_mpz(y)), mpz_class(1));
}

uint64_t QNumber_gcd_long(int64_t a, int64_t b) {
  return gcd_u64(abs_u64(a), abs_u64(b));
}

bool QNumber_divides(const QNumber& x, const QNumber& y) {
  // Zero divides only zero, which also keeps the remainder from dividing by zero. A divisor of -1
  // cannot overflow here, since y.num is never -2^63.
  if (!is_big(x) && !is_big(y)) return x.num == 0 ? y.num == 0 : y.num % x.num == 0;
  const mpz_class d = num_mpz(x);
  if (d == 0) return num_mpz(y) == 0;
  return mpz_divisible_p(num_mpz(y).get_mpz_t(), d.get_mpz_t()) != 0;
}

// Callers pass a non-negative dividend and a positive divisor; otherwise the
// small path truncates and the big path floors.
void QNumber_divmod(const QNumber& x, const QNumber& y, QNumber& q, QNumber& r) {
  if (!is_big(x) && !is_big(y)) {
    // q is written before x and y are read again for r, so it must not be the same object as
    // either of them.
    q = small(x.num / y.num, 1);
    r = small(x.num % y.num, 1);
    return;
  }
  mpz_class qq, rr;
  mpz_fdiv_qr(qq.get_mpz_t(), rr.get_mpz_t(), num_mpz(x).get_mpz_t(), num_mpz(y).get_mpz_t());
  q = big_from(qq, mpz_class(1));
  r = big_from(rr, mpz_class(1));
}

// Returns true on overflow, leaving out untouched; the subtraction and multiplication variants
// follow the same convention.
bool QNumber_add_overflow(int64_t* out, int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return true;
  *out = r;
  return false;
}

bool QNumber_sub_overflow(int64_t* out, int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return true;
  *out = r;
  return false;
}

bool QNumber_mul_overflow(int64_t* out, int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return true;
  *out = r;
  return false;
}

bool QNumber_div_overflow(int64_t* out, int64_t a, int64_t b) {
  // The one quotient that does not fit: 2^63 is one more than the largest signed word. b must not
  // be zero.
  if (a == INT64_MIN && b == -1) return true;
  *out = a / b;
  return false;
}

// Fills the parts in directly without canonicalising, relying on x being in lowest terms as mpq
// arithmetic requires.
mpq_class QNumber_to_mpq(const QNumber& x) {
  mpq_class q;
  q.get_num() = num_mpz(x);
  q.get_den() = den_mpz(x);
  return q;
}

bool BVQNumber_fits(const QNumber& x, unsigned n) {
  if (!is_big(x)) {
    if (n > 63) return true;
    // The cast turns a negative number into at least 2^63, which fails for every n that reaches
    // this line. With n = 4, 15 passes and 16 does not.
    return static_cast<uint64_t>(x.num) < (uint64_t{1} << n);
  }
  const mpz_class& v = x.gmp->num;
  if (v < 0) return false;
  // GMP reports a size of one digit for zero, which would wrongly refuse it for n = 0.
  if (v == 0) return true;
  return mpz_sizeinbase(v.get_mpz_t(), 2) <= n;
}

bool BVQNumber_is_pow2(const QNumber& x, unsigned* out) {
  if (sign_of(x) <= 0) return false;
  if (!is_big(x)) {
    const uint64_t v = static_cast<uint64_t>(x.num);
    // Subtracting 1 flips the lowest set bit and all below it, so the and is zero only for a
    // single set bit: 8 & 7 is 0, 12 & 11 is 8.
    if ((v & (v - 1)) != 0) return false;
    if (out) *out = static_cast<unsigned>(__builtin_ctzll(v));
    return true;
  }
  const mpz_srcptr v = x.gmp->num.get_mpz_t();
  const mp_bitcnt_t low = mpz_scan1(v, 0);
  // A single set bit is both the lowest and the highest: 2^70 has low = 70 and 71 binary digits.
  if (mpz_sizeinbase(v, 2) != low + 1) return false;
  if (out) *out = static_cast<unsigned>(low);
  return true;
}

QNumber BVQNumber_pow2(unsigned n) {
  // 2^62 is the largest power a signed 64-bit word can hold.
  if (n <= 62) return small(int64_t{1} << n, 1);
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 2, n);
  return big_from(z, mpz_class(1));
}

// Maps a negative value to its unsigned n-bit pattern by adding 2^n: -3 with n = 4 gives 13.
// Values from zero up are returned unchanged, without a range check.
QNumber BVQNumber_twos_complement(const QNumber& x, unsigned n) {
  if (sign_of(x) >= 0) return x;
  return plus(x, BVQNumber_pow2(n), false);
}

// Bits past the small form's 64 are its sign, as for the big form.
bool BVQNumber_test_bit(const QNumber& x, unsigned i) {
  if (is_big(x)) return mpz_tstbit(x.gmp->num.get_mpz_t(), i) != 0;
  if (i > 63) return x.num < 0;
  return ((static_cast<uint64_t>(x.num) >> i) & 1u) != 0;
}

// Bits 0..62 of a non-negative small number change in place; anything else
// goes through the big form, so no negative pattern can become -2^63.
void BVQNumber_set_bit(QNumber& x, unsigned i, bool b) {
  if (!is_big(x) && x.num >= 0) {
    if (i <= 62) {
      const int64_t mask = int64_t{1} << i;
      x.num = b ? (x.num | mask) : (x.num & ~mask);
      return;
    }
    // Bits from 63 up are already zero in a non-negative small number, so clearing one changes
    // nothing and needs no block.
    if (!b) return;
  }
  QNumber_make_big(x);
  if (b)
    mpz_setbit(x.gmp->num.get_mpz_t(), i);
  else
    mpz_clrbit(x.gmp->num.get_mpz_t(), i);
}

QNumber BVQNumber_bit_and(const QNumber& x, const QNumber& y) {
  return bitwise(x, y, 0);
}
QNumber BVQNumber_bit_or(const QNumber& x, const QNumber& y) {
  return bitwise(x, y, 1);
}
QNumber BVQNumber_bit_xor(const QNumber& x, const QNumber& y) {
  return bitwise(x, y, 2);
}
int64_t BVQNumber_bit_and_l(int64_t a, int64_t b) {
  return a & b;
}
int64_t BVQNumber_bit_or_l(int64_t a, int64_t b) {
  return a | b;
}
int64_t BVQNumber_bit_xor_l(int64_t a, int64_t b) {
  return a ^ b;
}

QNumber BVQNumber_bit_complement(const QNumber& x) {
  // The complement of 2^63 - 1 is -2^63, so the result goes through small_int. The big form uses
  // the identity ~x = -x - 1.
  if (!is_big(x)) return small_int(~x.num);
  return big_from(-x.gmp->num - 1, mpz_class(1));
}

QNumber BVQNumber_bit_left_shift(const QNumber& x, unsigned n) {
  if (!is_big(x)) {
    if (x.num == 0) return small(0, 1);
    int64_t r;
    // The limit on n keeps the multiplier positive, as 1 << 63 would not be. Multiplying lets the
    // builtin detect lost bits; -2 shifted by 62 does not overflow but gives -2^63, which
    // small_int makes big.
    if (n < 63 && !__builtin_mul_overflow(x.num, int64_t{1} << n, &r)) return small_int(r);
  }
  mpz_class z = num_mpz(x);
  mpz_mul_2exp(z.get_mpz_t(), z.get_mpz_t(), n);
  return big_from(z, mpz_class(1));
}

// floor(x / 2^n); a negative small number shifted by 64 or more is -1.
QNumber BVQNumber_bit_right_shift(const QNumber& x, unsigned n) {
  if (!is_big(x)) {
    // Answered separately because shifting a 64-bit word by 64 or more is undefined.
    if (n >= 64) return small(x.num < 0 ? -1 : 0, 1);
    return small(x.num >> n, 1);
  }
  mpz_class z;
  mpz_fdiv_q_2exp(z.get_mpz_t(), x.gmp->num.get_mpz_t(), n);
  return big_from(z, mpz_class(1));
}

// Finds the lowest set bit at or above start, or -1 if there is none. For 12, start 0 gives 2,
// start 3 gives 3 and start 4 gives -1. A negative number has ones without end above its top bit,
// so a start beyond the word is itself the answer.
int64_t BVQNumber_scan_bit_1(const QNumber& x, unsigned start) {
  if (!is_big(x)) {
    if (start >= 64) return x.num < 0 ? static_cast<int64_t>(start) : -1;
    const uint64_t v = static_cast<uint64_t>(x.num) >> start;
    return v == 0 ? -1 : static_cast<int64_t>(start + __builtin_ctzll(v));
  }
  const mp_bitcnt_t bit = mpz_scan1(x.gmp->num.get_mpz_t(), start);
  // GMP reports that no set bit was found with the largest possible bit index.
  if (bit == ~mp_bitcnt_t{0}) return -1;
  return static_cast<int64_t>(bit);
}

// A big number is accepted if its numerator fits, including -2^63; otherwise the result is false
// and out stays unwritten. The denominator is not looked at.
bool BVQNumber_to_long(const QNumber& x, int64_t* out) {
  if (!is_big(x)) {
    *out = x.num;
    return true;
  }
  if (!mpz_fits_i64(x.gmp->num)) return false;
  *out = mpz_get_i64(x.gmp->num);
  return true;
}

void BVQNumber_check_bv(const QNumber& /*x*/) {}

size_t get_max_size_t_value() {
  return SIZE_MAX;
}
