/*
 * Exact rational arithmetic on numbers with two forms: a pair of 64-bit words while the value
 * fits, or a pooled GMP rational behind q_, marked by a zero in d_. Addition and multiplication
 * first try the words with overflow checks; when a step fails they repeat the work on GMP integers
 * in the shared scratch array gmp_tmp, and store() puts the result into whichever form fits.
 * Fractions are kept reduced with a positive denominator, which equality and hashing depend on. A
 * big form may hold a value that words could hold, so comparison and hashing go by value.
 */
#include "smtsolver/foundation/QNumber.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <sstream>
#include <vector>

#include "smtsolver/foundation/Exception.h"

namespace brox {

// Process-wide: a memo of a pure function and scratch numbers, holding
// nothing of any solver.
uint64_t gcd_cache[1024][1024];
// Methods that call each other share these slots, so their use is divided up: normalise_big takes
// t[3], add_parts takes t[0] to t[7], and its callers hand over the second operand in t[8] and
// t[9]. A change of slot in one method has to be checked against the methods it calls.
QNumber::GmpTemporaries QNumber::gmp_tmp;

QNumber::GmpTemporaries::GmpTemporaries() {
  for (mpz_t& z : t) mpz_init(z);
}

QNumber::GmpTemporaries::~GmpTemporaries() {
  for (int i = 9; i >= 0; --i) mpz_clear(t[i]);
}

void z_set_i64(mpz_ptr z, int64_t v) {
  if constexpr (sizeof(long) >= 8) {
    mpz_set_si(z, static_cast<long>(v));
  } else {
    // Negating in unsigned arithmetic is defined for INT64_MIN too and gives 2^63; the sign is put
    // back after the import, which reads magnitudes only.
    const uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    mpz_import(z, 1, 1, sizeof(m), 0, 0, &m);
    if (v < 0) mpz_neg(z, z);
  }
}

// The value must fit the word: mpz_get_si would drop high bits, and the export writes into a
// single 64-bit variable. Callers test the range first, or know it as gcd does.
int64_t z_get_i64(mpz_srcptr z) {
  if constexpr (sizeof(long) >= 8) {
    return static_cast<int64_t>(mpz_get_si(z));
  } else {
    // The export writes nothing for zero, so the initial 0 is then the result.
    uint64_t m = 0;
    mpz_export(&m, nullptr, 1, sizeof(m), 0, 0, z);
    return mpz_sgn(z) < 0 ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
  }
}

namespace {

constexpr int64_t kMax = INT64_MAX;

// Whether z lies in the small form's range [-(2^63-1), 2^63-1].
bool z_fits_small(mpz_srcptr z) {
  // The size in base 2 ignores the sign and is exact. 2^63-1 takes 63 bits and passes with either
  // sign; -(2^63) takes 64 and is refused, although int64_t could hold it.
  return mpz_sizeinbase(z, 2) <= 63;
}

uint64_t magnitude(int64_t v) {
  return v < 0 ? 0 - static_cast<uint64_t>(v) : v;
}

// The small form's overflow tests: the exact result must lie within
// [-(2^63-1), 2^63-1], so that the small form never holds INT64_MIN.
bool mul_ok(int64_t x, int64_t y, int64_t& r) {
  // The result r counts only when the test returns true. As an example, -(2^62) * 2 gives
  // INT64_MIN without overflow and is still refused, because negating it later would overflow.
  return !__builtin_mul_overflow(x, y, &r) && r != INT64_MIN;
}
bool add_ok(int64_t x, int64_t y, int64_t& r) {
  return !__builtin_add_overflow(x, y, &r) && r != INT64_MIN;
}
bool sub_ok(int64_t x, int64_t y, int64_t& r) {
  return !__builtin_sub_overflow(x, y, &r) && r != INT64_MIN;
}

// Floor division of words; the divisor is not zero.
void floor_divmod(int64_t n, int64_t d, int64_t& q, int64_t& r) {
  q = n / d;
  r = n % d;
  // C++ division truncates towards zero, so an inexact quotient with mixed signs is one too high.
  // For -7 and 2 it gives q = -3, r = -1, corrected to q = -4, r = 1. A nonzero remainder thus
  // takes the divisor's sign.
  if (r != 0 && ((r < 0) != (d < 0))) {
    --q;
    r += d;
  }
}

// A zero divisor is the caller's error; it is refused rather than left to
// build a value whose zero denominator word would read as the big form.
[[noreturn]] void division_by_zero() {
  throw Exception("division by zero");
}

[[noreturn]] void bad_text(const std::string& text) {
  throw Exception("invalid argument to Number::from_str: ") << text;
}

// Big-form storage given back by values that shrank back into words or
// died, kept with its limbs for the next value that needs the big form: the
// coefficients of a dense tableau cross the word limit both ways thousands
// of times per pivot. Bounded in count and in limbs per entry. Choice: never
// destroyed, so that statics of other files can still give storage back
// while the program ends.
class SpareRationals {
 public:
  // Reserving the full count up front means give() never has to allocate, which matters because
  // destructors and the noexcept move assignment reach it.
  SpareRationals() { spare_.reserve(kCount); }
  // A reused entry still holds the number of its last owner, so the caller must set both numerator
  // and denominator before reading it.
  mpq_ptr take() {
    if (spare_.empty()) {
      mpq_ptr q = new __mpq_struct;
      mpq_init(q);
      return q;
    }
    mpq_ptr q = spare_.back();
    spare_.pop_back();
    return q;
  }
  void give(mpq_ptr q) {
    if (spare_.size() < kCount && mpz_size(mpq_numref(q)) + mpz_size(mpq_denref(q)) <= kLimbs) {
      spare_.push_back(q);
      return;
    }
    mpq_clear(q);
    delete q;
  }

 private:
  static constexpr size_t kCount = 4096;
  static constexpr size_t kLimbs = 32;
  std::vector<mpq_ptr> spare_;
};

// A process-wide pool, as the allocator is.
SpareRationals& spares() {
  static auto* pool = new SpareRationals;
  return *pool;
}

}  // namespace

uint64_t word_gcd(uint64_t a, uint64_t b) {
  for (;;) {
    // This makes gcd(a, 0) = a, so gcd(0, 0) is 0. It also keeps b = 0 away from the table, where
    // the gcd is then at least 1 and an entry of 0 can mean "not computed yet".
    if (b == 0) return a;
    if (a <= 1023 && b <= 1023) {
      uint64_t& entry = gcd_cache[a][b];
      if (entry == 0) {
        uint64_t x = a, y = b;
        while (y != 0) {
          const uint64_t t = x % y;
          x = y;
          y = t;
        }
        entry = x;
        gcd_cache[b][a] = x;
      }
      return entry;
    }
    // One Euclidean step brings large operands down towards the table. For (3000, 1001) it gives
    // (1001, 998), which the table loop finishes through 3, 2 and 1 to the result 1. With a < b
    // the step merely swaps them.
    const uint64_t t = a % b;
    a = b;
    b = t;
  }
}

// ---- construction and the two forms -------------------------------------

QNumber::QNumber(int64_t n, int64_t d) : n_(0), d_(1) {
  if (d == 0) division_by_zero();
  const int64_t nn = n;
  const int64_t dd = d;
  // INT64_MIN is outside the small form's range and its magnitude would not survive the casts
  // below, so such input goes through GMP. The result stays in the big form even if it reduces to
  // something small.
  if (nn == INT64_MIN || dd == INT64_MIN) {
    mpz_t zn, zd;
    mpz_init(zn);
    mpz_init(zd);
    z_set_i64(zn, nn);
    z_set_i64(zd, dd);
    assign_big(zn, zd);
    mpz_clear(zn);
    mpz_clear(zd);
    return;
  }
  // The initialisers have already set 0/1, the one form of zero.
  if (nn == 0) return;
  const uint64_t g = word_gcd(magnitude(nn), magnitude(dd));
  n_ = nn / static_cast<int64_t>(g);
  d_ = dd / static_cast<int64_t>(g);
  // The sign belongs to the numerator: 6 and -4 are first divided by 2 to 3 and -2, then become
  // -3/2.
  if (d_ < 0) {
    n_ = -n_;
    d_ = -d_;
  }
}

QNumber::QNumber(int64_t v) : n_(v), d_(1) {
  if (static_cast<int64_t>(v) == INT64_MIN) {
    // make_big() copies the words into GMP, so they must hold a valid small number first; it
    // leaves 0/1, of which only the numerator is then replaced.
    n_ = 0;
    make_big();
    z_set_i64(mpq_numref(q_), v);
  }
}

// The bool is not read. The number ends up in the big form whatever its size.
QNumber::QNumber(mpz_srcptr n, mpz_srcptr d, bool) : n_(0), d_(1) {
  assign_big(n, d);
}

QNumber::QNumber(const mpz_class& n, const mpz_class& d) : n_(0), d_(1) {
  // The test is for the range of int, narrower than a word, so a value between the two takes the
  // big form though words could hold it.
  if (mpz_fits_sint_p(n.get_mpz_t()) && mpz_fits_sint_p(d.get_mpz_t())) {
    *this = QNumber(z_get_i64(n.get_mpz_t()), z_get_i64(d.get_mpz_t()));
  } else {
    assign_big(n.get_mpz_t(), d.get_mpz_t());
  }
}

QNumber::QNumber(const mpq_class& q) : QNumber(q.get_num(), q.get_den()) {}

QNumber::QNumber(const QNumber& other) : n_(other.n_), d_(other.d_) {
  if (other.is_small()) return;
  // The initialisers copied the other number's pointer along with n_, so this number must get
  // storage of its own before anything is written.
  q_ = spares().take();
  mpq_set(q_, other.q_);
}

QNumber::QNumber(QNumber&& other) noexcept : n_(other.n_), d_(other.d_) {
  // The pointer shares its storage with n_ and has moved with it. Resetting the source to 0/1
  // leaves its destructor nothing to give back; otherwise both would release the same storage.
  other.n_ = 0;
  other.d_ = 1;
}

QNumber& QNumber::operator=(const QNumber& other) {
  if (this == &other) return *this;
  if (other.is_small()) {
    free_big();
    n_ = other.n_;
    d_ = other.d_;
    return *this;
  }
  if (is_small()) make_big();
  mpq_set(q_, other.q_);
  return *this;
}

// A big source swaps its storage with the target's.
QNumber& QNumber::operator=(QNumber&& other) noexcept {
  if (this == &other) return *this;
  // A small source is copied, which also returns the target's big storage. In the swap below, the
  // source keeps the target's old value until it is destroyed or assigned.
  if (other.is_small()) return *this = static_cast<const QNumber&>(other);
  std::swap(n_, other.n_);
  std::swap(d_, other.d_);
  return *this;
}

QNumber::~QNumber() {
  free_big();
}

// The number is left as a valid small 0, so a caller that wants another value writes the words
// afterwards.
void QNumber::free_big() {
  if (is_small()) return;
  spares().give(q_);
  n_ = 0;
  d_ = 1;
}

void QNumber::make_big() {
  // Both words are saved first: q_ overlays n_, and d_ becomes the marker of the big form.
  const int64_t n = n_;
  const int64_t d = d_;
  q_ = spares().take();
  d_ = 0;
  z_set_i64(mpq_numref(q_), n);
  z_set_i64(mpq_denref(q_), d);
}

// A number already in the big form stays there, even for a value that words could hold, and keeps
// its storage.
void QNumber::set_small(int64_t v) {
  if (v == INT64_MIN) {
    if (is_small()) make_big();
    z_set_i64(mpq_numref(q_), v);
    mpz_set_ui(mpq_denref(q_), 1);
  } else if (is_small()) {
    n_ = v;
    d_ = 1;
  } else {
    z_set_i64(mpq_numref(q_), v);
    mpz_set_ui(mpq_denref(q_), 1);
  }
}

void QNumber::assign_big(mpz_srcptr num, mpz_srcptr den) {
  // Checked before anything is written, so a refused call leaves the number as it was.
  if (mpz_sgn(den) == 0) division_by_zero();
  if (is_small()) make_big();
  mpz_set(mpq_numref(q_), num);
  mpz_set(mpq_denref(q_), den);
  normalise_big();
}

// Restores the canonical form after numerator and denominator were written freely: no common
// factor, positive denominator, zero as 0/1. The number must be in the big form and its
// denominator not zero.
void QNumber::normalise_big() {
  mpz_ptr num = mpq_numref(q_);
  mpz_ptr den = mpq_denref(q_);
  if (mpz_sgn(num) == 0) {
    mpz_set_ui(den, 1);
    return;
  }
  // A denominator of 1 or -1 has nothing to cancel, which saves the gcd for integers; -1 still
  // goes on to the sign step.
  if (mpz_cmpabs_ui(den, 1) != 0) {
    mpz_ptr g = gmp_tmp.t[3];
    mpz_gcd(g, num, den);
    mpz_divexact(num, num, g);
    mpz_divexact(den, den, g);
  }
  if (mpz_sgn(den) < 0) {
    mpz_neg(num, num);
    mpz_neg(den, den);
  }
}

// Gives a read-only GMP view of the numerator in either form. A small number is written into z, a
// big one returns its own integer and leaves z alone, so the result is good only until z is reused
// or the number changes.
mpz_srcptr QNumber::num_ref(mpz_ptr z) const {
  if (!is_small()) return mpq_numref(q_);
  z_set_i64(z, n_);
  return z;
}

mpz_srcptr QNumber::den_ref(mpz_ptr z) const {
  if (!is_small()) return mpq_denref(q_);
  z_set_i64(z, d_);
  return z;
}

mpq_class QNumber::to_mpq() const {
  mpq_class q;
  if (is_small()) {
    z_set_i64(mpq_numref(q.get_mpq_t()), n_);
    z_set_i64(mpq_denref(q.get_mpq_t()), d_);
  } else {
    mpq_set(q.get_mpq_t(), q_);
  }
  return q;
}

QNumber QNumber::get_den() const {
  if (is_small()) return QNumber(static_cast<int64_t>(d_));
  return QNumber(mpz_class(mpq_denref(q_)), mpz_class(1));
}

QNumber QNumber::get_num() const {
  if (is_small()) return QNumber(static_cast<int64_t>(n_));
  return QNumber(mpz_class(mpq_numref(q_)), mpz_class(1));
}

// ---- arithmetic -----------------------------------------------------------

QNumber& QNumber::add(const QNumber& b, bool subtract) {
  // The number's own words are written only once the whole result is known to fit, so any failed
  // step can fall through to the GMP path with the operands intact.
  if (is_small() && b.is_small()) {
    const int64_t p = n_, q = d_, r = b.n_, s = b.d_;
    int64_t t;
    if (q == 1 && s == 1) {
      if (subtract ? sub_ok(p, r, t) : add_ok(p, r, t)) {
        n_ = t;
        return *this;
      }
    } else {
      // Scaling by the gcd of the denominators keeps the products small. For 1/6 + 1/10: g = 2, x
      // = 1*5, y = 1*3, t = 8, then h = gcd(8, 2) = 2 and the result is 4 / (3*5) = 4/15.
      const int64_t g = static_cast<int64_t>(word_gcd(q, s));
      int64_t x, y, den;
      if (mul_ok(p, s / g, x) && mul_ok(r, q / g, y) &&
          (subtract ? sub_ok(x, y, t) : add_ok(x, y, t))) {
        if (t == 0) {
          n_ = 0;
          d_ = 1;
          return *this;
        }
        // With both operands reduced, only a factor of g can still cancel against the sum, so this
        // small gcd replaces one over the full denominator.
        const int64_t h = static_cast<int64_t>(word_gcd(magnitude(t), g));
        if (mul_ok(q / g, s / h, den)) {
          n_ = t / h;
          d_ = den;
          return *this;
        }
      }
    }
  }
  // The slots t[8] and t[9] are the two that add_parts leaves untouched.
  add_parts(b.num_ref(gmp_tmp.t[8]), b.den_ref(gmp_tmp.t[9]), subtract);
  return *this;
}

// Adds or subtracts R/S, which must be reduced with S positive and must not lie in slots t[0] to
// t[7].
void QNumber::add_parts(mpz_srcptr R, mpz_srcptr S, bool subtract) {
  mpz_ptr t0 = gmp_tmp.t[0], t1 = gmp_tmp.t[1], g = gmp_tmp.t[2], q = gmp_tmp.t[3],
          s = gmp_tmp.t[4], u = gmp_tmp.t[5];
  mpz_srcptr P = num_ref(gmp_tmp.t[6]);
  mpz_srcptr Q = den_ref(gmp_tmp.t[7]);
  if (mpz_cmp_ui(Q, 1) == 0 && mpz_cmp_ui(S, 1) == 0) {
    if (subtract) {
      mpz_sub(t0, P, R);
    } else {
      mpz_add(t0, P, R);
    }
    mpz_set_ui(t1, 1);
    store(t0, t1);
    return;
  }
  // g = gcd(Q, S); n = P*(S/g) +- R*(Q/g); h = gcd(n, g); the sum is
  // (n/h) / ((Q/g)*(S/h)), reduced.
  mpz_gcd(g, Q, S);
  mpz_divexact(q, Q, g);
  mpz_divexact(s, S, g);
  mpz_mul(t0, P, s);
  mpz_mul(u, R, q);
  if (subtract) {
    mpz_sub(t0, t0, u);
  } else {
    mpz_add(t0, t0, u);
  }
  mpz_gcd(u, t0, g);
  mpz_divexact(t0, t0, u);
  // The slot s held S/g for the numerator; the denominator needs S divided by h, which is held in
  // u, so it is computed afresh from S.
  mpz_divexact(s, S, u);
  mpz_mul(t1, q, s);
  store(t0, t1);
}

// Expects a reduced fraction with a positive denominator, held outside this number's own storage:
// free_big() gives that storage away before the words are read from num and den.
void QNumber::store(mpz_ptr num, mpz_ptr den) {
  if (z_fits_small(num) && z_fits_small(den)) {
    free_big();
    n_ = z_get_i64(num);
    d_ = n_ == 0 ? 1 : z_get_i64(den);
    return;
  }
  if (is_small()) {
    // Storage from the pool holds an old number, harmless here because both parts are overwritten
    // below.
    q_ = spares().take();
    d_ = 0;
  }
  // Copied rather than swapped: a number then keeps the largest storage it
  // has needed, and so do the scratch integers.
  mpz_set(mpq_numref(q_), num);
  mpz_set(mpq_denref(q_), den);
}

namespace {

// p/q * r/s in words, reduced; false when a step would overflow.
bool small_mul(int64_t p, int64_t q, int64_t r, int64_t s, int64_t& num, int64_t& den) {
  if (q == 1 && s == 1) {
    den = 1;
    return mul_ok(p, r, num);
  }
  // Cancelling crosswise before multiplying leaves the product reduced and avoids needless
  // overflow. For 4/9 * 3/8: g = gcd(4, 8) = 4, h = gcd(3, 9) = 3, so num = 1*1 and den = 3*2,
  // giving 1/6.
  const int64_t g = static_cast<int64_t>(word_gcd(magnitude(p), s));
  const int64_t h = static_cast<int64_t>(word_gcd(magnitude(r), q));
  if (!mul_ok(p / g, r / h, num) || !mul_ok(q / h, s / g, den)) return false;
  if (num == 0) den = 1;
  return true;
}

// num/den = (P/Q)*(R/S) reduced, as (P/g)*(R/h) / ((Q/h)*(S/g)) with
// g = gcd(P, S), h = gcd(R, Q); g and h are scratch, distinct from the rest.
void z_mul_reduced(mpz_ptr num, mpz_ptr den, mpz_srcptr P, mpz_srcptr Q, mpz_srcptr R, mpz_srcptr S,
                   mpz_ptr g, mpz_ptr h) {
  mpz_gcd(g, P, S);
  mpz_gcd(h, R, Q);
  mpz_divexact(num, P, g);
  // The denominator slot holds R/h only until the numerator is multiplied out.
  mpz_divexact(den, R, h);
  mpz_mul(num, num, den);
  mpz_divexact(den, Q, h);
  // From here h holds S/g, so the division of Q by the gcd in h has to come first.
  mpz_divexact(h, S, g);
  mpz_mul(den, den, h);
}

}  // namespace

QNumber& QNumber::operator*=(const QNumber& b) {
  if (is_small() && b.is_small()) {
    int64_t num, den;
    if (small_mul(n_, d_, b.n_, b.d_, num, den)) {
      n_ = num;
      d_ = den;
      return *this;
    }
  }
  // A product with zero is the small zero, whatever the other form.
  if (b.is_zero() || is_zero()) {
    free_big();
    n_ = 0;
    d_ = 1;
    return *this;
  }
  // The product is built wholly in scratch before store() touches this number, so x *= x works.
  GmpTemporaries& z = gmp_tmp;
  z_mul_reduced(z.t[0], z.t[1], num_ref(z.t[6]), den_ref(z.t[7]), b.num_ref(z.t[8]),
                b.den_ref(z.t[9]), z.t[2], z.t[3]);
  store(z.t[0], z.t[1]);
  return *this;
}

// Adds a*b to this number. The product is complete before this number changes, so a or b may be
// the number itself.
void QNumber::self_addmul(const QNumber& a, const QNumber& b) {
  if (a.is_zero() || b.is_zero()) return;
  if (a.is_small() && b.is_small()) {
    // A failed product leaves its words undefined (a denominator word of 0
    // would read as the big form): they reach a value only on success.
    int64_t num;
    int64_t den;
    if (small_mul(a.n_, a.d_, b.n_, b.d_, num, den)) {
      QNumber product;
      product.n_ = num;
      product.d_ = den;
      *this += product;
      return;
    }
  }
  // The operands go to t[2] to t[5] here because the product must land in t[8] and t[9], where
  // add_parts expects its second operand and does not overwrite it.
  GmpTemporaries& z = gmp_tmp;
  z_mul_reduced(z.t[8], z.t[9], a.num_ref(z.t[2]), a.den_ref(z.t[3]), b.num_ref(z.t[4]),
                b.den_ref(z.t[5]), z.t[0], z.t[1]);
  add_parts(z.t[8], z.t[9], false);
}

QNumber QNumber::neg() const {
  if (is_small()) {
    QNumber r;
    // This cannot overflow, as the small form never holds INT64_MIN.
    r.n_ = -n_;
    r.d_ = d_;
    return r;
  }
  QNumber r(*this);
  mpz_neg(mpq_numref(r.q_), mpq_numref(r.q_));
  return r;
}

QNumber abs(const QNumber& x) {
  if (x.is_small())
    return QNumber(static_cast<int64_t>(x.n_ < 0 ? -x.n_ : x.n_), static_cast<int64_t>(x.d_));
  QNumber r(x);
  mpz_abs(mpq_numref(r.q_), mpq_numref(r.q_));
  return r;
}

QNumber QNumber::inv() const {
  // The constructor moves the sign and refuses zero: for -2/3 it receives 3 and -2 and yields
  // -3/2.
  if (is_small()) return QNumber(static_cast<int64_t>(d_), static_cast<int64_t>(n_));
  if (mpq_sgn(q_) == 0) division_by_zero();
  QNumber r(*this);
  mpz_swap(mpq_numref(r.q_), mpq_denref(r.q_));
  // After the swap a negative number has its sign in the denominator, which this moves back.
  r.normalise_big();
  return r;
}

QNumber& QNumber::self_neg() {
  if (is_small()) {
    n_ = -n_;
  } else {
    mpz_neg(mpq_numref(q_), mpq_numref(q_));
  }
  return *this;
}

QNumber& QNumber::self_inv() {
  // Must precede the swap: a small zero would put 0 into d_, and the number would read as the big
  // form with no storage behind it.
  if (is_zero()) division_by_zero();
  if (is_small()) {
    std::swap(n_, d_);
    if (d_ < 0) {
      n_ = -n_;
      d_ = -d_;
    }
    return *this;
  }
  mpz_swap(mpq_numref(q_), mpq_denref(q_));
  normalise_big();
  return *this;
}

QNumber QNumber::floor() const {
  if (is_integer()) return *this;
  if (is_small()) {
    int64_t q, r;
    floor_divmod(n_, d_, q, r);
    return QNumber(static_cast<int64_t>(q));
  }
  // make_big() turns the fresh zero into 0/1, so only the numerator needs writing. The result
  // stays big even when the quotient would fit a word.
  QNumber r;
  r.make_big();
  mpz_fdiv_q(mpq_numref(r.q_), mpq_numref(q_), mpq_denref(q_));
  return r;
}

// Floor division of integers: only the numerators are read, so both operands are expected to have
// denominator 1. The remainder is zero or has the sign of d, as -7 by 2 gives -4 and 1.
void QNumber::divmod(const QNumber& d, QNumber& q, QNumber& r) const {
  if (d.is_zero()) division_by_zero();
  if (is_small() && d.is_small()) {
    int64_t qq, rr;
    floor_divmod(n_, d.n_, qq, rr);
    q.set_small(qq);
    r.set_small(rr);
    return;
  }
  mpz_t a, b, z;
  mpz_init(a);
  mpz_init(b);
  mpz_init(z);
  // Private copies are taken before q and r are written, so either may be this number or d. They
  // also let both calls share z.
  mpz_set(a, num_ref(z));
  mpz_set(b, d.num_ref(z));
  if (q.is_small()) q.make_big();
  if (r.is_small()) r.make_big();
  mpz_fdiv_qr(mpq_numref(q.q_), mpq_numref(r.q_), a, b);
  mpz_set_ui(mpq_denref(q.q_), 1);
  mpz_set_ui(mpq_denref(r.q_), 1);
  mpz_clear(a);
  mpz_clear(b);
  mpz_clear(z);
}

// Splits off the integer part: returns the floor and leaves the fraction, in [0, 1), in this
// number. From -7/2 it returns -4 and leaves 1/2.
QNumber QNumber::self_decompose() {
  if (is_small()) {
    int64_t i, rem;
    floor_divmod(n_, d_, i, rem);
    *this = QNumber(static_cast<int64_t>(rem), static_cast<int64_t>(d_));
    return QNumber(static_cast<int64_t>(i));
  }
  QNumber i;
  i.make_big();
  // The remainder replaces the numerator over the same denominator. Taking away a multiple of the
  // denominator introduces no common factor, so the fraction is still reduced.
  mpz_fdiv_qr(mpq_numref(i.q_), mpq_numref(q_), mpq_numref(q_), mpq_denref(q_));
  return i;
}

// Works on the numerators alone, so the operands are expected to be integers. The result is never
// negative, and gcd(0, x) is the absolute value of x.
QNumber gcd(const QNumber& a, const QNumber& b) {
  if (a.is_small() && b.is_small()) {
    return QNumber(static_cast<int64_t>(word_gcd(magnitude(a.n_), magnitude(b.n_))));
  }
  const QNumber& small = a.is_small() ? a : b;
  const QNumber& other = a.is_small() ? b : a;
  if (small.is_small() && small.n_ != 0) {
    mpz_ptr g = QNumber::gmp_tmp.t[0];
    z_set_i64(g, small.n_);
    // The gcd divides the small operand, which is not zero here, so it fits a word.
    mpz_gcd(g, mpq_numref(other.q_), g);
    return QNumber(static_cast<int64_t>(z_get_i64(g)));
  }
  if (small.is_small()) return abs(other.get_num());
  mpz_t g;
  mpz_init(g);
  mpz_gcd(g, mpq_numref(a.q_), mpq_numref(b.q_));
  QNumber r;
  r.make_big();
  mpz_swap(mpq_numref(r.q_), g);
  mpz_clear(g);
  return r;
}

QNumber lcm(const QNumber& a, const QNumber& b) {
  mpz_t l, za, zb;
  mpz_init(l);
  mpz_init(za);
  mpz_init(zb);
  mpz_lcm(l, a.num_ref(za), b.num_ref(zb));
  QNumber r;
  // The result returns to words only if both operands were small and it fits; otherwise it keeps
  // the big form.
  if (a.is_small() && b.is_small() && z_fits_small(l)) {
    r = QNumber(static_cast<int64_t>(z_get_i64(l)));
  } else {
    r.make_big();
    mpz_swap(mpq_numref(r.q_), l);
  }
  mpz_clear(l);
  mpz_clear(za);
  mpz_clear(zb);
  return r;
}

// ---- comparison and hashing ------------------------------------------------

bool QNumber::less_general(const QNumber& a, const QNumber& b) {
  const int sa = a.sign();
  const int sb = b.sign();
  if (sa < 0 && sb >= 0) return true;
  if (sa >= 0 && sb <= 0) return false;
  // The sign tests leave two negative numbers, or a positive b with a not negative. So a.n_ and
  // b.n_ are not both zero and g below is at least 1.
  if (a.is_small() && b.is_small()) {
    if (a.d_ == 1 && b.d_ == 1) return a.n_ < b.n_;
    // Cross-multiplies after dividing both sides by the positive g and h, which keeps the order.
    // For 4/9 < 6/15, entered as 2/5, g = 2 and h = 1 give 2*5 = 10 against 1*9 = 9, so the answer
    // is false.
    const int64_t g = static_cast<int64_t>(word_gcd(magnitude(a.n_), magnitude(b.n_)));
    const int64_t h = static_cast<int64_t>(word_gcd(a.d_, b.d_));
    int64_t x, y;
    if (mul_ok(a.n_ / g, b.d_ / h, x) && mul_ok(b.n_ / g, a.d_ / h, y)) return x < y;
  }
  mpz_ptr x = QNumber::gmp_tmp.t[0], y = QNumber::gmp_tmp.t[1];
  mpz_ptr za = QNumber::gmp_tmp.t[8], zb = QNumber::gmp_tmp.t[9];
  mpz_mul(x, a.num_ref(za), b.den_ref(zb));
  // The slots za and zb can be reused, since the first product is already in x.
  mpz_mul(y, b.num_ref(za), a.den_ref(zb));
  return mpz_cmp(x, y) < 0;
}

bool QNumber::equal_general(const QNumber& a, const QNumber& b) {
  if (a.is_small() && b.is_small()) return a.n_ == b.n_ && a.d_ == b.d_;
  mpz_ptr za = QNumber::gmp_tmp.t[8], zb = QNumber::gmp_tmp.t[9];
  // Comparing parts is enough because both fractions are reduced, and it also finds a small and a
  // big form of one value equal.
  return mpz_cmp(a.num_ref(za), b.num_ref(zb)) == 0 && mpz_cmp(a.den_ref(za), b.den_ref(zb)) == 0;
}

namespace {

uint64_t hash_limbs(uint64_t h, mpz_srcptr z) {
  if constexpr (GMP_LIMB_BITS == 64) {
    const size_t count = mpz_size(z);
    for (size_t i = 0; i < count; ++i) h ^= h * 64 + h / 4 + mpz_getlimbn(z, i);
    return h;
  } else {
    // The export gathers shorter limbs into 64-bit words, least significant first, so the hash
    // matches the one computed with 64-bit limbs.
    size_t count = 0;
    std::vector<uint64_t> words((mpz_sizeinbase(z, 2) + 63) / 64 + 1);
    mpz_export(words.data(), &count, -1, sizeof(uint64_t), 0, 0, z);
    for (size_t i = 0; i < count; ++i) h ^= h * 64 + h / 4 + words[i];
    return h;
  }
}

}  // namespace

uint64_t QNumber::hash() const {
  int64_t n = n_, d = d_;
  if (!is_small()) {
    // A big form whose value fits words must hash like the small form, as the two compare equal;
    // only values beyond the words are hashed by limbs.
    if (!z_fits_small(mpq_numref(q_)) || !z_fits_small(mpq_denref(q_))) {
      return hash_limbs(hash_limbs(0, mpq_numref(q_)), mpq_denref(q_));
    }
    n = z_get_i64(mpq_numref(q_));
    d = z_get_i64(mpq_denref(q_));
  }
  const uint64_t un = static_cast<uint64_t>(n);
  return ((un << 32) | (un >> 32)) + 2 * static_cast<uint64_t>(d);
}

// ---- text -------------------------------------------------------------------

std::ostream& operator<<(std::ostream& out, const QNumber& x) {
  return out << x.to_str();
}

std::string QNumber::to_str() const {
  if (is_small()) {
    std::string s = std::to_string(n_);
    if (d_ != 1) s += "/" + std::to_string(d_);
    return s;
  }
  // The digit counts leave out the sign, the slash and the terminating null, hence the 3.
  const size_t size = mpz_sizeinbase(mpq_numref(q_), 10) + mpz_sizeinbase(mpq_denref(q_), 10) + 3;
  std::vector<char> buf(size);
  mpq_get_str(buf.data(), 10, q_);
  return std::string(buf.data());
}

std::string QNumber::to_float_str(int precision) const {
  const mpf_class f(to_mpq());
  std::ostringstream out;
  out.precision(precision);
  out << f;
  return out.str();
}

namespace {

// Exponents beyond this bound are refused: the power of ten would be built in
// full, and a short text must not be able to exhaust memory.
constexpr long kMaxExponent = 1000000;

bool read_rational(mpq_ptr q, const std::string& text) {
  if (mpq_set_str(q, text.c_str(), 10) != 0) return false;
  // Parsing accepts a denominator of 0, and canonicalising would then divide by it, so the check
  // comes between the two.
  if (mpz_sgn(mpq_denref(q)) == 0) return false;
  mpq_canonicalize(q);
  return true;
}

}  // namespace

QNumber& QNumber::from_str(const std::string& text) {
  // Fast path: an optional minus and decimal digits that fit.
  const bool minus = !text.empty() && text[0] == '-';
  size_t i = minus ? 1 : 0;
  uint64_t v = 0;
  bool fast = true;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') {
      fast = false;
      break;
    }
    const unsigned digit = static_cast<unsigned>(c - '0');
    // 922337203685477580 is INT64_MAX / 10, so after it one more digit may be at most 7, or 8 with
    // a minus. 9223372036854775807 passes; 9223372036854775808 passes only when negative.
    if (v > 922337203685477580ULL || (v == 922337203685477580ULL && digit > (minus ? 8u : 7u))) {
      fast = false;
      break;
    }
    v = v * 10 + digit;
  }
  if (fast) {
    // Only a text with a minus can reach 2^63. It is handled apart because the cast and negation
    // below do not cover that magnitude.
    if (v == static_cast<uint64_t>(INT64_MAX) + 1)
      return *this = QNumber(static_cast<int64_t>(INT64_MIN));
    const int64_t s = static_cast<int64_t>(v);
    return *this = QNumber(static_cast<int64_t>(minus ? -s : s));
  }

  mpq_class value;
  const size_t point = text.find('.');
  // With a decimal point present the search starts there, so a letter before it stays in the
  // integer part and makes the parse fail.
  const size_t marker = text.find_first_of("eE", point == std::string::npos ? 0 : point);
  if (point == std::string::npos && marker == std::string::npos) {
    if (!read_rational(value.get_mpq_t(), text)) bad_text(text);
    return *this = QNumber(value);
  }
  long exponent = 0;
  if (marker != std::string::npos) {
    std::istringstream in(text.substr(marker + 1));
    if (!(in >> exponent)) bad_text(text);
    if (exponent > kMaxExponent || exponent < -kMaxExponent) bad_text(text);
  }
  std::string rational;
  if (point != std::string::npos) {
    const size_t end = marker == std::string::npos ? text.size() : marker;
    const std::string fraction = text.substr(point + 1, end - point - 1);
    // The digits are joined over a power of ten, so no rounding occurs: "1.5e3" gives "15/10",
    // reduced to 3/2, and the exponent then multiplies by 1000 to 1500.
    rational = text.substr(0, point) + fraction + "/1" + std::string(fraction.size(), '0');
  } else {
    rational = text.substr(0, marker) + "/1";
  }
  if (!read_rational(value.get_mpq_t(), rational)) bad_text(text);
  if (exponent != 0) {
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10,
                  static_cast<unsigned long>(exponent < 0 ? -exponent : exponent));
    if (exponent > 0) {
      // Scaling is exact both ways: "12e-3" starts as 12/1 and is divided by 1000, giving 3/250.
      value *= power;
    } else {
      value /= power;
    }
  }
  value.canonicalize();
  return *this = QNumber(value);
}

}  // namespace brox
