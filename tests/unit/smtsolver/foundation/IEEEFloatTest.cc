/*
 * Checks IEEEFloat, a binary floating point value with exponent and fraction widths chosen at run
 * time, by computing the same results in several ways. A value can be held in a native form, in a
 * machine word or as an exact pattern; helpers force one of these, the same operation runs in
 * each, and the resulting bit patterns are compared. Tiny formats are also checked against exact
 * rationals. Operands are enumerated or drawn from seeded generators, so each run sees the same
 * cases. The rounding mode is a field of the value, set on the left operand of an operation.
 */
#include "smtsolver/foundation/IEEEFloat.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <vector>

#include "smtsolver/foundation/SoftFloat.h"

using brox::IEEEFloat;
using brox::QNumber;

namespace {

using Fmt = IEEEFloat::format;
// The two widths are those of the exponent and of the stored fraction. With the sign bit they add
// up to the full pattern: 8 + 23 + 1 = 32, 11 + 52 + 1 = 64 and 15 + 112 + 1 = 128.
const Fmt kF32(8, 23), kF64(11, 52), kQuad(15, 112);
const IEEEFloat::rounding_mode kModes[4] = {IEEEFloat::ROUND_NEAREST_EVEN, IEEEFloat::ROUND_ZERO,
                                            IEEEFloat::ROUND_PLUS_INF, IEEEFloat::ROUND_MINUS_INF};

QNumber ieee_float_q(long n, long d = 1) {
  return QNumber(n, d);
}
QNumber qz(const mpz_class& z) {
  return QNumber(z, mpz_class(1));
}
// Takes the numerator alone, so it is meant for whole numbers such as bit patterns; a denominator
// would be dropped silently.
mpz_class z_of(const QNumber& x) {
  return x.to_mpq().get_num();
}
// Built by GMP because the exponents used here, such as 127 or 200, are past what a machine shift
// can hold.
mpz_class ieee_float_p2(unsigned long n) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 2, n);
  return z;
}

IEEEFloat num(const QNumber& v, const Fmt& f,
              IEEEFloat::rounding_mode m = IEEEFloat::ROUND_NEAREST_EVEN) {
  return IEEEFloat::from_number(v, f, m);
}
// Works on its own copy, so one operand can be reused under every mode.
IEEEFloat with_mode(IEEEFloat x, IEEEFloat::rounding_mode m) {
  x.rounding = m;
  return x;
}
// Goes through the bits and not the value, so signed zeros and subnormals arrive unchanged and
// nothing is rounded.
IEEEFloat from_float(float v) {
  uint32_t w;
  std::memcpy(&w, &v, 4);
  return IEEEFloat::from_bits(QNumber(long(w)), kF32);
}
// Moves a copy onto the exact path; the value stays the same and only the way it is held changes.
IEEEFloat as_bits_repr(IEEEFloat x) {
  x.self_specialize_repr(IEEEFloat::REPR_BITS);
  return x;
}
// The pattern of a value as a string of its fields.
std::string pat(const IEEEFloat& x) {
  // Comparing patterns is stricter than ==: it tells -0 from +0, and it lets two NaNs match, which
  // == never does.
  return z_of(x.get_bits()).get_str(16);
}

// Returns edge patterns followed by random ones, with the sign in the top bit of W even when the
// format is narrower; callers move it where needed. The edges are zero, the smallest and largest
// subnormal, the smallest normal, infinity, the largest finite value and 1.0, when exp_max is the
// all-ones exponent. With their negatives that makes 14, so a smaller count still yields 14.
template <class W>
std::vector<W> sample(int frac_bits, int exp_max, unsigned seed, int count) {
  std::mt19937_64 rng(seed);
  const W one = 1, sign = one << (sizeof(W) * 8 - 1), frac = (one << frac_bits) - 1;
  std::vector<W> v = {0,
                      1,
                      frac,
                      one << frac_bits,
                      W(exp_max) << frac_bits,
                      (W(exp_max) << frac_bits) - 1,
                      W(exp_max >> 1) << frac_bits};
  const size_t base = v.size();
  for (size_t i = 0; i < base; ++i) v.push_back(v[i] | sign);
  while (static_cast<int>(v.size()) < count) {
    // Half of the exponents are spread over the whole range. The others stay within 2 of the bias,
    // so that operands are close in size and sums cancel or carry instead of one operand
    // swallowing the other.
    const W e = rng() % 2 ? W(rng() % (exp_max + 1)) : W((exp_max >> 1) - 2 + rng() % 5);
    // Sign and fraction come from the random word; its exponent bits are masked out to make room
    // for e.
    v.push_back((W(rng()) & (sign | frac)) | (e << frac_bits));
  }
  return v;
}

}  // namespace

// The exact path on binary32 and binary64 formats must agree bit for bit with
// the software fast path, NaNs included (both give the canonical NaN).
TEST(IEEEFloat, ExactPathMatchesNativePath) {
  struct Case {
    Fmt f;
    std::vector<QNumber> xs;
  };
  std::vector<Case> cases(2);
  cases[0].f = kF32;
  for (uint32_t w : sample<uint32_t>(23, 0xFF, 1, 44)) cases[0].xs.push_back(QNumber(long(w)));
  cases[1].f = kF64;
  // The pattern is put together from two 32-bit halves because mpz_class takes an unsigned long,
  // which need not have 64 bits.
  for (uint64_t w : sample<uint64_t>(52, 0x7FF, 2, 44))
    cases[1].xs.push_back(qz(mpz_class(static_cast<unsigned long>(w >> 32)) * ieee_float_p2(32) +
                             static_cast<unsigned long>(w & 0xFFFFFFFFu)));
  for (const Case& c : cases) {
    int failures = 0;
    for (size_t i = 0; i < c.xs.size() && failures < 5; ++i) {
      // The step depends on the row: row 0 meets every operand, row 1 every second and row 2 every
      // third. Each row still starts at j = 0, which is where the square root is checked.
      for (size_t j = 0; j < c.xs.size() && failures < 5; j += 1 + i % 3) {
        for (IEEEFloat::rounding_mode m : kModes) {
          const IEEEFloat a = with_mode(IEEEFloat::from_bits(c.xs[i], c.f), m);
          const IEEEFloat b = IEEEFloat::from_bits(c.xs[j], c.f);
          // Both copies start from the same value, so a difference further down comes from the
          // operation or from the change of representation.
          const IEEEFloat ea = as_bits_repr(a), eb = as_bits_repr(b);
          auto check = [&](const char* op, const IEEEFloat& native, const IEEEFloat& exact) {
            if (pat(native) != pat(exact)) {
              ++failures;
              ADD_FAILURE() << op << " mode " << m << " " << a.to_str() << " " << b.to_str()
                            << ": native " << native.to_str() << " exact " << exact.to_str();
            }
          };
          // The compound operators change their left side, so each one runs on a temporary and
          // leaves the operands for the next check.
          check("+", IEEEFloat(a) += b, IEEEFloat(ea) += eb);
          check("-", IEEEFloat(a) -= b, IEEEFloat(ea) -= eb);
          check("*", IEEEFloat(a) *= b, IEEEFloat(ea) *= eb);
          check("/", IEEEFloat(a) /= b, IEEEFloat(ea) /= eb);
          if (j == 0) check("sqrt", IEEEFloat(a).sqrt(), IEEEFloat(ea).sqrt());
          EXPECT_EQ(a < b, ea < eb);
          EXPECT_EQ(a <= b, ea <= eb);
          EXPECT_EQ(a == b, ea == eb);
        }
      }
    }
  }
}

namespace {

IEEEFloat in_repr(IEEEFloat x, IEEEFloat::Repr r) {
  x.self_specialize_repr(r);
  return x;
}

// Every operation of the word path against the exact path on the given
// patterns of one format: each operand against every stride-th other, under
// every rounding mode. Returns the number of disagreements (the first few
// reported).
// Whether this build can hold the format on the word path: significands of
// up to 2M + 7 bits need 128-bit words past M = 28.
bool word_capable(const Fmt& f) {
#ifdef __SIZEOF_INT128__
  // The sign bit makes the sum of the widths at most 63 for a 64-bit pattern. Without 128-bit
  // words, M = 28 needs 2 * 28 + 7 = 63 bits and still fits, while M = 29 needs 65.
  return f.exp_width + f.mant_width < 64;
#else
  return f.exp_width + f.mant_width < 64 && f.mant_width <= 28;
#endif
}

// Holds every operand in both representations up front, then runs each operation on the two
// copies. All disagreements count towards the result, though only the first five are printed.
int word_path_disagreements(const Fmt& f, const std::vector<uint64_t>& pats, size_t stride) {
  int failures = 0;
  auto value = [&](uint64_t w) {
    return IEEEFloat::from_bits(
        qz(mpz_class(static_cast<unsigned long>(w >> 32)) * ieee_float_p2(32) +
           static_cast<unsigned long>(w & 0xFFFFFFFFu)),
        f);
  };
  // The operands being worked on, read by check when it prints a failure. They have to be set
  // before each call; y stays null for operations with one operand.
  const IEEEFloat* x = nullptr;
  const IEEEFloat* y = nullptr;
  auto check = [&](const char* op, const IEEEFloat& word, const IEEEFloat& exact) {
    if (pat(word) == pat(exact)) return;
    if (++failures <= 5)
      ADD_FAILURE() << op << " mode " << x->rounding << " " << x->to_str() << " "
                    << (y != nullptr ? y->to_str() : "") << ": word " << word.to_str() << " exact "
                    << exact.to_str();
  };
  std::vector<IEEEFloat> words, exacts;
  for (uint64_t w : pats) {
    words.push_back(in_repr(value(w), IEEEFloat::REPR_WORD));
    // Derived from the word value, not from the pattern, so the step from word to exact
    // representation is tested along the way.
    exacts.push_back(in_repr(words.back(), IEEEFloat::REPR_BITS));
  }
  for (size_t i = 0; i < pats.size(); ++i) {
    for (IEEEFloat::rounding_mode m : kModes) {
      const IEEEFloat a = with_mode(words[i], m), ea = with_mode(exacts[i], m);
      x = &a;
      y = nullptr;
      check("sqrt", IEEEFloat(a).sqrt(), IEEEFloat(ea).sqrt());
      check("round", brox::round(a), brox::round(ea));
      // The starting column shifts with the row: with a stride of 3, row 0 takes 0, 3, 6 and row 1
      // takes 1, 4, 7. Neighbouring rows together cover all columns.
      for (size_t j = i % stride; j < pats.size(); j += stride) {
        const IEEEFloat &b = words[j], &eb = exacts[j];
        y = &b;
        check("+", IEEEFloat(a) += b, IEEEFloat(ea) += eb);
        check("-", IEEEFloat(a) -= b, IEEEFloat(ea) -= eb);
        check("*", IEEEFloat(a) *= b, IEEEFloat(ea) *= eb);
        check("/", IEEEFloat(a) /= b, IEEEFloat(ea) /= eb);
        // Comparisons do not round, so once per pair is enough.
        if (m != IEEEFloat::ROUND_NEAREST_EVEN) continue;
        const bool orders[] = {a < b, a <= b, a == b, IEEEFloat::Packed(a) <= IEEEFloat::Packed(b)};
        const bool exact_orders[] = {ea < eb, ea <= eb, ea == eb,
                                     IEEEFloat::Packed(ea) <= IEEEFloat::Packed(eb)};
        for (int k = 0; k < 4; ++k) {
          if (orders[k] != exact_orders[k] && ++failures <= 5)
            ADD_FAILURE() << "order " << k << " of " << a.to_str() << " " << b.to_str();
        }
      }
    }
  }
  return failures;
}

}  // namespace

// Formats of at most 64 bits compute on machine words; the word path must
// agree bit for bit with the exact one: every pair of a tiny format, sampled
// pairs of half, single and double precision (the last two also against the
// software routines) and formats on both sides of the word-width switch.
TEST(IEEEFloat, WordPathMatchesExactPath) {
  // Formats of 16 and 7 bits go to the word path; 15 + 64 + 1 = 80 bits is too wide for it.
  EXPECT_EQ(IEEEFloat::get_best_repr(Fmt(5, 10)), IEEEFloat::REPR_WORD);
  EXPECT_EQ(IEEEFloat::get_best_repr(Fmt(3, 3)), IEEEFloat::REPR_WORD);
  EXPECT_EQ(IEEEFloat::get_best_repr(Fmt(15, 64)), IEEEFloat::REPR_BITS);
  std::vector<uint64_t> all;
  // 3 + 3 + 1 bits give 128 patterns, which is the whole format. With a stride of 1, all 16384
  // ordered pairs are tried under each mode.
  for (uint64_t p = 0; p < 128; ++p) all.push_back(p);
  EXPECT_EQ(word_path_disagreements(Fmt(3, 3), all, 1), 0);
  // The formats with 28 and 29 fraction bits sit on the two sides of the switch, needing 63 and 65
  // bits. Those with 2 and 20 exponent bits try a very narrow and a very wide range.
  struct Sampled {
    Fmt f;
    int count;
    size_t stride;
  } sampled[] = {{Fmt(5, 10), 100, 3}, {kF32, 60, 2},       {kF64, 60, 2},
                 {Fmt(4, 28), 50, 2},  {Fmt(4, 29), 50, 2}, {Fmt(11, 40), 50, 2},
                 {Fmt(2, 12), 50, 2},  {Fmt(20, 30), 50, 2}};
  for (const Sampled& s : sampled) {
    if (!word_capable(s.f)) continue;
    const int M = static_cast<int>(s.f.mant_width), E = static_cast<int>(s.f.exp_width);
    const int width = E + M + 1;
    std::vector<uint64_t> pats;
    for (uint64_t w : sample<uint64_t>(M, (1 << E) - 1, 7 + M, s.count)) {
      // sample puts the sign at bit 63: move it to the format's sign bit.
      const uint64_t sign = w >> 63;
      // The sign is cleared at bit 63 and set again at bit width - 1, which is bit 15 for half
      // precision. The mask also trims exponent bits above the field: with 2 exponent bits, sample
      // can start from (3 >> 1) - 2 = -1, which wraps to all ones.
      w &= ~(uint64_t(1) << 63);
      if (width < 64)
        w = (w & ((uint64_t(1) << (width - 1)) - 1)) | (sign << (width - 1));
      else
        w |= sign << 63;
      pats.push_back(w);
    }
    SCOPED_TRACE("format " + std::to_string(E) + "/" + std::to_string(M));
    EXPECT_EQ(word_path_disagreements(s.f, pats, s.stride), 0);
  }
  // Single and double precision: the word path against the software routines.
  for (const Fmt& f : {kF32, kF64}) {
    if (!word_capable(f)) continue;
    int failures = 0;
    const int M = static_cast<int>(f.mant_width);
    const auto ws = sample<uint64_t>(M, f == kF32 ? 0xFF : 0x7FF, 3, 60);
    for (size_t i = 0; i < ws.size(); ++i) {
      for (size_t j = i % 2; j < ws.size(); j += 2) {
        auto pattern = [&](uint64_t w) {
          // The samples are 64 bits wide for both formats, so for binary32 the sign moves from bit
          // 63 to bit 31.
          if (f == kF32) w = (w & 0x7FFFFFFFu) | ((w >> 63) << 31);
          return qz(mpz_class(static_cast<unsigned long>(w >> 32)) * ieee_float_p2(32) +
                    static_cast<unsigned long>(w & 0xFFFFFFFFu));
        };
        for (IEEEFloat::rounding_mode m : kModes) {
          const IEEEFloat a = with_mode(IEEEFloat::from_bits(pattern(ws[i]), f), m);
          const IEEEFloat b = IEEEFloat::from_bits(pattern(ws[j]), f);
          // The operands themselves stay in the form from_bits chose for these formats; the word
          // copies are made from them.
          const IEEEFloat wa = in_repr(a, IEEEFloat::REPR_WORD),
                          wb = in_repr(b, IEEEFloat::REPR_WORD);
          // The order +, -, *, /, square root must match that of want, since k pairs the two
          // arrays and names the operation in the report.
          const IEEEFloat got[] = {IEEEFloat(wa) += wb, IEEEFloat(wa) -= wb, IEEEFloat(wa) *= wb,
                                   IEEEFloat(wa) /= wb, IEEEFloat(wa).sqrt()};
          const IEEEFloat want[] = {IEEEFloat(a) += b, IEEEFloat(a) -= b, IEEEFloat(a) *= b,
                                    IEEEFloat(a) /= b, IEEEFloat(a).sqrt()};
          for (int k = 0; k < 5; ++k) {
            if (pat(got[k]) != pat(want[k]) && ++failures <= 5)
              ADD_FAILURE() << "op " << k << " mode " << m << " " << a.to_str() << " " << b.to_str()
                            << ": word " << got[k].to_str() << " native " << want[k].to_str();
          }
        }
      }
    }
    EXPECT_EQ(failures, 0);
  }
}

namespace {

// Every value of a tiny format, as exact rationals, for brute-force rounding.
struct Tiny {
  Fmt f;
  std::vector<mpq_class> finite;  // all finite non-negative values, ascending
  std::vector<mpz_class> pats;    // their patterns
  mpq_class overflow;             // 2^(bias + 1): the first magnitude past the range

  // Walks the patterns from 0 up to the one before infinity. Patterns without a sign bit grow with
  // their values, so the list is ascending without a sort. For widths 3 and 4 this gives 7 * 16 =
  // 112 values, from 0 to 15.5.
  explicit Tiny(Fmt fmt) : f(fmt) {
    const unsigned long top = (1ul << f.exp_width) - 1;
    for (unsigned long p = 0; p < (top << f.mant_width); ++p) {
      const IEEEFloat x = IEEEFloat::from_bits(QNumber(long(p)), f);
      finite.push_back(x.to_number().to_mpq());
      pats.push_back(p);
    }
    // With 3 exponent bits the bias is 3 and this is 2^4 = 16, one step of 0.5 past the largest
    // finite value.
    overflow = mpq_class(ieee_float_p2((1ul << (f.exp_width - 1))));
  }

  // The expected pattern of v rounded under mode, by search.
  mpz_class expect(const mpq_class& v, IEEEFloat::rounding_mode mode) const {
    // The search works on the magnitude, and the sign is put back at the end. That is why the two
    // directed modes swap their meaning for negative input.
    const bool neg = sgn(v) < 0;
    const mpq_class a = abs(v);
    const mpz_class sign_bit = neg ? ieee_float_p2(f.exp_width + f.mant_width) : mpz_class(0);
    // All exponent bits set and no fraction: 7 * 16 = 112 for widths 3 and 4, one more than the
    // pattern of the largest finite value.
    const mpz_class inf = mpz_class((1ul << f.exp_width) - 1) << f.mant_width;
    // Index of the largest finite value <= a.
    size_t lo = 0;
    while (lo + 1 < finite.size() && finite[lo + 1] <= a) ++lo;
    const bool exact = finite[lo] == a;
    // Rounding up a negative number, or rounding down a positive one, shrinks its magnitude, so
    // both end at the lower neighbour.
    const bool toward_zero = mode == IEEEFloat::ROUND_ZERO ||
                             (mode == IEEEFloat::ROUND_PLUS_INF && neg) ||
                             (mode == IEEEFloat::ROUND_MINUS_INF && !neg);
    mpz_class r;
    if (exact) {
      r = pats[lo];
    } else if (toward_zero) {
      r = pats[lo];
    } else if (mode != IEEEFloat::ROUND_NEAREST_EVEN) {
      // Away from zero: the next larger magnitude, or infinity past the last one. 15.6 rounded up
      // becomes infinity, while -15.6 rounded up took the branch above and stays at -15.5.
      r = lo + 1 < finite.size() ? pats[lo + 1] : inf;
    } else {
      // Past the range, nearest rounding acts as if one more value followed. Between 15.5 and 16
      // the midpoint is 15.75, so 15.7 goes back to 15.5 and 15.8 goes to infinity.
      const mpq_class up = lo + 1 < finite.size() ? finite[lo + 1] : overflow;
      const mpz_class up_pat = lo + 1 < finite.size() ? pats[lo + 1] : inf;
      // Negative when the lower neighbour is closer, zero on a tie. The lowest pattern bit is the
      // lowest fraction bit, so it tells whether the lower neighbour is even.
      const int c = cmp(a - finite[lo], up - a);
      // On a tie the even significand wins; past the range that is infinity.
      r = c < 0 ? pats[lo] : c > 0 ? up_pat : (mpz_odd_p(pats[lo].get_mpz_t()) ? up_pat : pats[lo]);
    }
    // A rational zero has no sign and gives +0. A negative value that rounds to zero keeps its
    // sign bit and gives -0.
    return sgn(v) == 0 ? r : r + sign_bit;
  }
};

}  // namespace

TEST(IEEEFloat, RationalRoundingMatchesBruteForceInTinyFormat) {
  const Tiny tiny(Fmt(3, 4));
  std::vector<mpq_class> inputs;
  // The magnitudes run from 2560, far beyond the largest value 15.5, down to 1/1024, well under
  // half of the smallest subnormal 1/64. No n in this walk is 0, as -2560 is not a multiple of 3.
  for (long n = -40 * 64; n <= 40 * 64; n += 3)
    for (long d : {1l, 7l, 64l, 96l, 128l, 256l, 1024l}) inputs.push_back(mpq_class(n, d));
  // Every midpoint and both quarter points between neighbours, and past the
  // largest value.
  for (size_t i = 0; i + 1 < tiny.finite.size(); ++i) {
    // Midpoints exercise the tie rule. The quarter points lie clearly on one side, and the
    // negatives exchange the roles of the directed modes.
    const mpq_class a = tiny.finite[i], b = tiny.finite[i + 1];
    for (const mpq_class& x :
         {mpq_class((a + b) / 2), mpq_class((3 * a + b) / 4), mpq_class((a + 3 * b) / 4)}) {
      inputs.push_back(x);
      inputs.push_back(-x);
    }
  }
  // Here these are 15.75, the tie that becomes infinity, 15.625 and 15.875 around it, then 16 and
  // 48.
  const mpq_class last = tiny.finite.back();
  for (const mpq_class& x :
       {mpq_class((last + tiny.overflow) / 2), mpq_class((3 * last + tiny.overflow) / 4),
        mpq_class((last + 3 * tiny.overflow) / 4), tiny.overflow, mpq_class(tiny.overflow * 3)}) {
    inputs.push_back(x);
    inputs.push_back(-x);
  }
  // mpq_class does not reduce a fraction built from two integers, and GMP expects reduced
  // operands: 64/64 has to become 1/1 before it is compared.
  for (mpq_class& x : inputs) x.canonicalize();
  int failures = 0;
  for (const mpq_class& x : inputs) {
    for (IEEEFloat::rounding_mode m : kModes) {
      const IEEEFloat got = num(QNumber(x), tiny.f, m);
      const mpz_class want = tiny.expect(x, m);
      if (z_of(got.get_bits()) != want && ++failures < 6)
        ADD_FAILURE() << x.get_str() << " mode " << m << ": got " << got.to_str() << " want "
                      << want.get_str(2);
    }
  }
  EXPECT_EQ(failures, 0);
}

// Arithmetic of a tiny format against the exact rational result rounded
// once, on the word path and on the exact path.
TEST(IEEEFloat, ArithmeticMatchesRoundedExactResultInTinyFormat) {
  const Fmt f(3, 3);
  int failures = 0;
  for (IEEEFloat::Repr repr : {IEEEFloat::REPR_WORD, IEEEFloat::REPR_BITS}) {
    std::vector<IEEEFloat> xs;
    // Zeros, infinities and NaNs are left out because the exact result is worked out in rationals,
    // where they have no value or would be a zero divisor.
    for (long p = 0; p < 128; ++p) {
      const IEEEFloat x = in_repr(IEEEFloat::from_bits(QNumber(p), f), repr);
      if (!x.is_nan() && !x.is_inf() && !x.is_zero()) xs.push_back(x);
    }
    for (size_t i = 0; i < xs.size(); ++i) {
      for (size_t j = i % 3; j < xs.size(); j += 3) {
        const mpq_class a = xs[i].to_number().to_mpq(), b = xs[j].to_number().to_mpq();
        for (IEEEFloat::rounding_mode m : kModes) {
          const IEEEFloat x = with_mode(xs[i], m);
          struct {
            const char* op;
            IEEEFloat got;
            mpq_class exact;
          } rows[] = {{"+", IEEEFloat(x) += xs[j], a + b},
                      {"-", IEEEFloat(x) -= xs[j], a - b},
                      {"*", IEEEFloat(x) *= xs[j], a * b},
                      {"/", IEEEFloat(x) /= xs[j], a / b}};
          for (auto& r : rows) {
            r.exact.canonicalize();
            // The sign of an exact zero depends on the rounding mode, which a rational cannot
            // express, so the edge case test covers it.
            if (sgn(r.exact) == 0) continue;
            // from_number rounds the exact result once and serves as the reference; the test
            // before this one checks its rounding by search.
            const IEEEFloat want = num(QNumber(r.exact), f, m);
            if (pat(want) != pat(r.got) && ++failures < 6)
              ADD_FAILURE() << xs[i].to_str() << " " << r.op << " " << xs[j].to_str() << " mode "
                            << m << " repr " << repr << ": got " << r.got.to_str() << " want "
                            << want.to_str();
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(IEEEFloat, BitPatternsRoundTripAndClassify) {
  for (const Fmt& f : {Fmt(3, 4), Fmt(5, 8), kF32}) {
    // Every pattern of the small formats, a spread of binary32 patterns.
    const long step = f == kF32 ? (1l << 32) / 3000 + 7 : f.mant_width > 5 ? 3 : 1;
    for (long p = 0; p < (1l << (f.exp_width + f.mant_width + 1)); p += step) {
      const IEEEFloat x = IEEEFloat::from_bits(QNumber(p), f);
      // The biased exponent and the fraction are cut from the pattern by hand, so the class
      // expected below does not depend on the code being tested.
      const long b = (p >> f.mant_width) & ((1l << f.exp_width) - 1);
      const long fr = p & ((1l << f.mant_width) - 1);
      const bool nan = b == (1l << f.exp_width) - 1 && fr != 0;
      EXPECT_EQ(x.is_nan(), nan);
      EXPECT_EQ(x.is_inf(), b == (1l << f.exp_width) - 1 && fr == 0);
      EXPECT_EQ(x.is_zero(), b == 0 && fr == 0);
      EXPECT_EQ(x.is_subnormal(), b == 0 && fr != 0);
      EXPECT_EQ(x.is_normal(), b != 0 && b != (1l << f.exp_width) - 1);
      EXPECT_EQ(x.get_repr(), IEEEFloat::get_best_repr(f));
      // Whatever its sign and fraction, a NaN is stored as one pattern: sign set, exponent all
      // ones, fraction 1. For widths 3 and 4 that is 128 + 112 + 1 = 241.
      if (nan) {
        const mpz_class canon = ieee_float_p2(f.exp_width + f.mant_width) +
                                (mpz_class((1l << f.exp_width) - 1) << f.mant_width) + 1;
        EXPECT_EQ(z_of(x.get_bits()), canon);
      } else {
        EXPECT_EQ(z_of(x.get_bits()), p);
        EXPECT_EQ(x.get_sign(), ((p >> (f.exp_width + f.mant_width)) & 1) != 0);
      }
    }
  }
  // This NaN has a clear sign and another fraction, and must still come out as the NaN the
  // software routines make.
  EXPECT_EQ(z_of(IEEEFloat::from_bits(ieee_float_q(0x7FC00000), kF32).get_bits()),
            mpz_class(brox::swflt::float32_make_nan()));
}

TEST(IEEEFloat, SpecialValuesAndFormatConstants) {
  for (const Fmt& f : {kF32, kF64, Fmt(4, 6)}) {
    IEEEFloat z(f, IEEEFloat::ROUND_NEAREST_EVEN);
    EXPECT_TRUE(z.is_zero());
    EXPECT_FALSE(z.get_sign());
    z.self_zero(true);
    EXPECT_TRUE(z.is_zero());
    EXPECT_TRUE(z.get_sign());
    z.self_inf(true);
    EXPECT_TRUE(z.is_inf());
    EXPECT_TRUE(z.get_sign());
    z.self_nan();
    EXPECT_TRUE(z.is_nan());
    z.self_neg();
    EXPECT_TRUE(z.get_sign());  // a NaN keeps its pattern
    const IEEEFloat m = IEEEFloat::max_value(f);
    EXPECT_FALSE(m.get_sign());
    // The step from the largest finite value carries into the exponent: 0x7F7FFFFF is followed by
    // 0x7F800000, which is infinity.
    IEEEFloat up = m;
    up.packed_next(true);
    EXPECT_TRUE(up.is_inf());
  }
  const IEEEFloat m = IEEEFloat::max_value(kF32);
  EXPECT_EQ(z_of(m.get_bits()), mpz_class(0x7F7FFFFFu));
  EXPECT_EQ(kF32.bias(), ieee_float_q(127));
  EXPECT_EQ(kF32.max_exponent(), ieee_float_q(255));
  EXPECT_EQ(kF32.max_mantissa(), ieee_float_q((1l << 23) - 1));
  IEEEFloat pz(kF32, IEEEFloat::ROUND_NEAREST_EVEN), nz = pz;
  nz.self_zero(true);
  // The packed step counts the two zeros as separate neighbours: down from +0 is -0, and up from
  // -0 is +0. next_representable, tested further down, treats them as one point.
  pz.packed_next(false);
  EXPECT_EQ(pat(pz), pat(nz));
  nz.packed_next(true);
  EXPECT_TRUE(nz.is_zero() && !nz.get_sign());
  IEEEFloat big(Fmt(15, 112), IEEEFloat::ROUND_NEAREST_EVEN);
  big.set_sign(true);
  // In the 128-bit format the sign alone is bit 127, and the value is still a zero.
  EXPECT_EQ(z_of(big.get_bits()), ieee_float_p2(127));
  EXPECT_TRUE(big.is_zero());
}

TEST(IEEEFloat, RoundingStepAtTheEdgesOfTheRange) {
  // 1 + 2^-24 is a tie in binary32; 1 + 3 * 2^-24 rounds up.
  const QNumber tie = QNumber(qz(ieee_float_p2(24) + 1)) / qz(ieee_float_p2(24));
  // This is a tie as well, between 1 + 2^-23 and 1 + 2^-22. The second has the even fraction 2, so
  // nearest rounding goes up.
  const QNumber above = QNumber(qz(ieee_float_p2(24) + 3)) / qz(ieee_float_p2(24));
  // The second format has the same precision but one more exponent bit, so the same results are
  // expected from a format that is not binary32.
  for (const Fmt& f : {kF32, Fmt(9, 23)}) {
    EXPECT_EQ(num(tie, f).to_number(), ieee_float_q(1));
    EXPECT_EQ(num(above, f).to_number(),
              QNumber(qz(ieee_float_p2(22) + 1)) / qz(ieee_float_p2(22)));
    EXPECT_EQ(num(tie, f, IEEEFloat::ROUND_PLUS_INF).to_number(),
              QNumber(qz(ieee_float_p2(23) + 1)) / qz(ieee_float_p2(23)));
  }
  for (const Fmt& f : {kF32, Fmt(5, 7), kQuad}) {
    // 2^(bias + 1), which is 2^128 for binary32. Nearest and upward rounding give infinity, while
    // the modes that go down or towards zero stop at the largest finite value.
    const QNumber over = qz(ieee_float_p2(((1ul << (f.exp_width - 1)) - 1) + 1));
    const IEEEFloat mx = IEEEFloat::max_value(f);
    EXPECT_TRUE(num(over, f, IEEEFloat::ROUND_NEAREST_EVEN).is_inf());
    EXPECT_TRUE(num(over, f, IEEEFloat::ROUND_PLUS_INF).is_inf());
    EXPECT_EQ(pat(num(over, f, IEEEFloat::ROUND_ZERO)), pat(mx));
    EXPECT_EQ(pat(num(over, f, IEEEFloat::ROUND_MINUS_INF)), pat(mx));
    const IEEEFloat neg = num(over.neg(), f, IEEEFloat::ROUND_MINUS_INF);
    EXPECT_TRUE(neg.is_inf() && neg.get_sign());
  }
  // Just below the smallest normal of {4, 3}, rounding up into it.
  const Fmt f(4, 3);
  const QNumber min_normal = QNumber(1) / qz(ieee_float_p2(6));
  // The bias is 7, so the smallest normal is 2^-6 and subnormals are 2^-9 apart. This value is
  // 7.875 such steps; it rounds to 8, and the carry out of the fraction turns the exponent field
  // into 1.
  const QNumber below = min_normal - QNumber(1) / qz(ieee_float_p2(12));
  const IEEEFloat r = num(below, f, IEEEFloat::ROUND_NEAREST_EVEN);
  EXPECT_EQ(z_of(r.get_bits()), mpz_class(1 << 3));
  // An invalid mode code is an error only when rounding is needed.
  IEEEFloat a = as_bits_repr(from_float(1.0f)), b = as_bits_repr(from_float(0x1p-30f));
  // 7 is none of the four modes. The product 1 * 2 is exact and never looks at the mode, but 1 +
  // 2^-30 does not fit in 24 bits and must consult it.
  a.rounding = static_cast<IEEEFloat::rounding_mode>(7);
  IEEEFloat exact = a;
  exact *= as_bits_repr(from_float(2.0f));
  EXPECT_EQ(exact.to_number(), ieee_float_q(2));
  try {
    a += b;
    ADD_FAILURE() << "no error";
  } catch (const IEEEFloat::error& e) {
    EXPECT_STREQ(e.what(), "bad rounding mode: 7");
  }
}

TEST(IEEEFloat, SetFormatConvertsExactlyAndRounds) {
  const auto ws = sample<uint64_t>(52, 0x7FF, 9, 300);
  for (uint64_t w : ws) {
    const QNumber bits = qz(mpz_class(static_cast<unsigned long>(w >> 32)) * ieee_float_p2(32) +
                            static_cast<unsigned long>(w & 0xFFFFFFFFu));
    IEEEFloat x = IEEEFloat::from_bits(bits, kF64);
    IEEEFloat y = x;
    // Every binary64 value fits in the wider format, so the way there and back must restore the
    // pattern, and with it the native representation.
    y.set_format(kQuad);
    EXPECT_EQ(y.get_repr(), IEEEFloat::REPR_BITS);
    if (x.is_nan()) {
      EXPECT_TRUE(y.is_nan());
      // A NaN takes the canonical pattern of the new format; its old fraction bits are not carried
      // over.
      EXPECT_EQ(z_of(y.get_bits()), ieee_float_p2(127) + (mpz_class(0x7FFF) << 112) + 1);
      continue;
    }
    y.set_format(kF64);
    EXPECT_EQ(pat(y), pat(x));
    EXPECT_EQ(y.get_repr(), IEEEFloat::REPR_FLOAT64);
    // Narrowing through the exact path agrees with the native narrowing.
    for (IEEEFloat::rounding_mode m : kModes) {
      // The same narrowing twice, once from the native form and once from the exact one. Each copy
      // carries the mode, since set_format rounds with the value's own.
      IEEEFloat n1 = with_mode(x, m);
      n1.set_format(kF32);
      IEEEFloat n3 = with_mode(x, m);
      n3.self_specialize_repr(IEEEFloat::REPR_BITS);
      n3.set_format(kF32);
      EXPECT_EQ(pat(n1), pat(n3)) << x.to_str() << " mode " << m;
    }
  }
  // Between formats of at most 64 bits the word path converts: against the
  // exact path (a value held as a pattern), every way between four formats.
  const Fmt small[] = {Fmt(3, 4), Fmt(5, 10), kF32, kF64};
  int failures = 0;
  for (const Fmt& from : small) {
    const int M = static_cast<int>(from.mant_width), E = static_cast<int>(from.exp_width);
    const int width = E + M + 1;
    for (uint64_t w : sample<uint64_t>(M, (1 << E) - 1, 11, 60)) {
      const uint64_t sign = w >> 63;
      w &= ~(uint64_t(1) << 63);
      // The sign moves from bit 63 to the top bit of the format, and a full 64-bit format gets it
      // back in place.
      if (width < 64) w = (w & ((uint64_t(1) << (width - 1)) - 1)) | (sign << (width - 1));
      if (width == 64) w |= sign << 63;
      const IEEEFloat x = IEEEFloat::from_bits(
          qz(mpz_class(static_cast<unsigned long>(w >> 32)) * ieee_float_p2(32) +
             static_cast<unsigned long>(w & 0xFFFFFFFFu)),
          from);
      for (const Fmt& to : small) {
        for (IEEEFloat::rounding_mode m : kModes) {
          IEEEFloat fast = with_mode(x, m), exact = as_bits_repr(with_mode(x, m));
          fast.set_format(to);
          exact.set_format(to);
          // The result must also be held in the form that suits the target format, not in the one
          // it was computed in.
          if ((pat(fast) != pat(exact) || fast.get_repr() != IEEEFloat::get_best_repr(to)) &&
              ++failures <= 5)
            ADD_FAILURE() << x.to_str() << " to " << to.exp_width << "/" << to.mant_width
                          << " mode " << m << ": " << fast.to_str() << " exact " << exact.to_str();
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
  IEEEFloat nz = from_float(-0.0f);
  nz.set_format(Fmt(5, 10));
  EXPECT_TRUE(nz.is_zero() && nz.get_sign());
}

TEST(IEEEFloat, ArithmeticEdgeCases) {
  for (const Fmt& f : {kF32, Fmt(6, 9)}) {
    // Infinity is reached by stepping up once from the largest finite value. One format is
    // binary32 and the other a 16-bit one, so two representations go through the same table of
    // cases.
    const IEEEFloat one = num(ieee_float_q(1), f),
                    pinf = IEEEFloat::max_value(f).next_representable(true);
    IEEEFloat ninf = pinf, pz(f, IEEEFloat::ROUND_NEAREST_EVEN), nz = pz;
    ninf.self_neg();
    nz.self_neg();
    auto nan_pat = [&]() {
      IEEEFloat n = pz;
      n.self_nan();
      return pat(n);
    };
    // Infinities that cancel have no meaningful sum and give NaN; a finite operand leaves an
    // infinity as it is.
    EXPECT_EQ(pat(IEEEFloat(pinf) += ninf), nan_pat());
    EXPECT_EQ(pat(IEEEFloat(pinf) -= pinf), nan_pat());
    EXPECT_EQ(pat(IEEEFloat(pinf) += one), pat(pinf));
    EXPECT_EQ(pat(IEEEFloat(one) -= pinf), pat(ninf));
    // Zeros of opposite sign, like x - x, add up to +0, except when rounding down, where the
    // result is -0. Two zeros of the same sign keep it.
    EXPECT_EQ(pat(IEEEFloat(pz) += nz), pat(pz));
    EXPECT_EQ(pat(with_mode(pz, IEEEFloat::ROUND_MINUS_INF) += nz), pat(nz));
    EXPECT_EQ(pat(IEEEFloat(nz) += nz), pat(nz));
    EXPECT_EQ(pat(IEEEFloat(one) -= one), pat(pz));
    EXPECT_EQ(pat(with_mode(one, IEEEFloat::ROUND_MINUS_INF) -= one), pat(nz));
    EXPECT_EQ((IEEEFloat(nz) += num(ieee_float_q(3), f)).to_number(), ieee_float_q(3));
    EXPECT_EQ(pat(IEEEFloat(pz) *= pinf), nan_pat());
    EXPECT_EQ(pat(IEEEFloat(nz) *= num(ieee_float_q(5), f)), pat(nz));
    EXPECT_EQ((num(ieee_float_q(-2), f) *= num(ieee_float_q(-3), f)).to_number(), ieee_float_q(6));
    // Division by a zero gives an infinity whose sign combines both operands, so the sign of the
    // zero matters: 1 / -0 is -infinity.
    EXPECT_EQ(pat(IEEEFloat(one) /= nz), pat(ninf));
    EXPECT_EQ(pat(IEEEFloat(pz) /= pz), nan_pat());
    EXPECT_EQ(pat(IEEEFloat(pinf) /= pinf), nan_pat());
    EXPECT_EQ(pat(IEEEFloat(one) /= pinf), pat(pz));
    EXPECT_EQ(pat(num(ieee_float_q(-1), f) /= pinf), pat(nz));
    EXPECT_EQ(pat(IEEEFloat(pinf) /= pz), pat(pinf));
    // -0 is the one input with its sign set that has a root, namely itself; the other negative
    // inputs give NaN.
    EXPECT_EQ(pat(IEEEFloat(nz).sqrt()), pat(nz));
    EXPECT_EQ(pat(num(ieee_float_q(-1), f).sqrt()), nan_pat());
    EXPECT_EQ(pat(IEEEFloat(ninf).sqrt()), nan_pat());
    EXPECT_EQ(pat(IEEEFloat(pinf).sqrt()), pat(pinf));
    EXPECT_EQ(num(ieee_float_q(4), f).sqrt().to_number(), ieee_float_q(2));
    // Comparisons.
    IEEEFloat nan = pz;
    nan.self_nan();
    // A NaN is unordered, even with itself, so each of the four comparisons must be false.
    EXPECT_FALSE(nan < one || one < nan || nan <= nan || nan == nan);
    EXPECT_FALSE(nz < pz);
    EXPECT_TRUE(nz <= pz && pz <= nz && nz == pz);
    // For negative values the order of the magnitudes turns round: -1 has the larger pattern and
    // is still the smaller number.
    EXPECT_TRUE(num(ieee_float_q(-1), f) < num(ieee_float_q(-1, 2), f));
    // -2 stands for unordered and is distinct from the usual -1, 0 and 1. A caller that only tests
    // for a negative result would take a NaN for a smaller value.
    EXPECT_EQ(brox::ieee_cmp(nan, one), -2);
    EXPECT_EQ(brox::ieee_cmp(nz, pz), 0);
    EXPECT_EQ(brox::ieee_cmp(one, num(ieee_float_q(2), f)), -1);
    EXPECT_EQ(brox::ieee_cmp(num(ieee_float_q(2), f), one), 1);
    // Steps to neighbours.
    IEEEFloat s = pz;
    // Up from either zero leads straight to the smallest subnormal, pattern 1. The call changes s
    // and returns it, so the step down below starts from there.
    EXPECT_EQ(z_of(s.next_representable(true).get_bits()), 1);
    s = nz;
    EXPECT_EQ(z_of(s.next_representable(true).get_bits()), 1);
    EXPECT_EQ(pat(s.next_representable(false)), pat(pz));
    IEEEFloat ns = pz;
    // Below +0 comes the smallest negative subnormal, and the step back up ends at -0 because the
    // sign is kept.
    ns.next_representable(false);
    EXPECT_TRUE(ns.get_sign() && ns.is_subnormal());
    EXPECT_EQ(pat(ns.next_representable(true)), pat(nz));
    IEEEFloat t = pinf;
    // Infinity is the end of the line going up, and stepping down from it gives the largest finite
    // value.
    EXPECT_EQ(pat(t.next_representable(true)), pat(pinf));
    EXPECT_EQ(pat(t.next_representable(false)), pat(IEEEFloat::max_value(f)));
    EXPECT_TRUE(nan.next_representable(true).is_nan());
  }
  // Wide format: an addend far below the last place.
  const IEEEFloat one = num(ieee_float_q(1), kQuad);
  // 2^-200 lies 88 places below the last fraction bit of 1, far outside the significand. It must
  // still count as a nonzero remainder, so that a directed mode moves by one whole unit in the
  // last place.
  const IEEEFloat tiny = num(QNumber(1) / qz(ieee_float_p2(200)), kQuad);
  const QNumber ulp = QNumber(1) / qz(ieee_float_p2(112));
  EXPECT_EQ((IEEEFloat(one) += tiny).to_number(), ieee_float_q(1));
  EXPECT_EQ((with_mode(one, IEEEFloat::ROUND_ZERO) += tiny).to_number(), ieee_float_q(1));
  EXPECT_EQ((with_mode(one, IEEEFloat::ROUND_PLUS_INF) += tiny).to_number(), ieee_float_q(1) + ulp);
  EXPECT_EQ(
      (with_mode(num(ieee_float_q(-1), kQuad), IEEEFloat::ROUND_MINUS_INF) -= tiny).to_number(),
      ieee_float_q(-1) - ulp);
  // Division and square root of the exact path against the native formats.
  EXPECT_EQ(
      pat(as_bits_repr(num(ieee_float_q(1), kF32)) /= as_bits_repr(num(ieee_float_q(3), kF32))),
      pat(num(ieee_float_q(1), kF32) /= num(ieee_float_q(3), kF32)));
  // The root of 2 is irrational, so the exact path has to round it, and must do so as the native
  // one does.
  EXPECT_EQ(pat(as_bits_repr(num(ieee_float_q(2), kF64)).sqrt()),
            pat(num(ieee_float_q(2), kF64).sqrt()));
}

TEST(IEEEFloat, ConversionsToAndFromNumbers) {
  const QNumber third(1, 3);
  // The binary32 value nearest to 1/3 lies above it, so nearest agrees with rounding up and the
  // other two modes agree with each other.
  const IEEEFloat ne = num(third, kF32), pi = num(third, kF32, IEEEFloat::ROUND_PLUS_INF);
  const IEEEFloat rz = num(third, kF32, IEEEFloat::ROUND_ZERO);
  const IEEEFloat mi = num(third, kF32, IEEEFloat::ROUND_MINUS_INF);
  EXPECT_EQ(pat(ne), pat(pi));
  EXPECT_EQ(pat(rz), pat(mi));
  EXPECT_TRUE(third < ne.to_number() && rz.to_number() < third);
  EXPECT_EQ(pat(ne), pat(from_float(1.0f / 3.0f)));
  // Negation mirrors the directed modes: -1/3 rounded down is the negative of 1/3 rounded up.
  const IEEEFloat nmi = num(third.neg(), kF32, IEEEFloat::ROUND_MINUS_INF);
  const IEEEFloat npi = num(third.neg(), kF32, IEEEFloat::ROUND_PLUS_INF);
  EXPECT_EQ(nmi.to_number(), pi.to_number().neg());
  EXPECT_EQ(npi.to_number(), rz.to_number().neg());
  EXPECT_EQ(pat(num(ieee_float_q(0), kF32)), "0");
  // 65/63 lies just above the midpoint between 1 and 1 + 2^-4; rounding it
  // first to a wider format would land on the midpoint and then go to 1.
  EXPECT_EQ(num(ieee_float_q(65, 63), Fmt(3, 4)).to_number(), ieee_float_q(17, 16));
  // The midpoint is 33/32 = 1.03125 and 65/63 is about 1.0317, so a single rounding has to end at
  // 17/16, here with the sign.
  EXPECT_EQ(num(ieee_float_q(-65, 63), Fmt(3, 4)).to_number(), ieee_float_q(-17, 16));
  // A rational has no signed zero, so the sign is lost here.
  EXPECT_EQ(from_float(-0.0f).to_number(), ieee_float_q(0));
  EXPECT_EQ(IEEEFloat::from_bits(ieee_float_q(1), kF32).to_number(),
            QNumber(1) / qz(ieee_float_p2(149)));
  IEEEFloat inf = from_float(1.0f);
  inf.self_inf(false);
  try {
    inf.to_number();
    ADD_FAILURE() << "no error";
  } catch (const IEEEFloat::error& e) {
    EXPECT_STREQ(e.what(), "can't convert infinity to a Number");
  }
  // A width of 0 asks for the plain integer, and any other width w reduces the magnitude modulo
  // 2^w, with the sign applied afterwards: 300 gives 300 - 256 = 44 and -300 gives -44, not the
  // 212 of two's complement.
  struct Case {
    float v;
    IEEEFloat::rounding_mode m;
    uint64_t width;
    long want;
  } cases[] = {
      {2.5f, IEEEFloat::ROUND_NEAREST_EVEN, 0, 2},
      {3.5f, IEEEFloat::ROUND_NEAREST_EVEN, 0, 4},
      {-2.5f, IEEEFloat::ROUND_NEAREST_EVEN, 0, -2},
      {0.1f, IEEEFloat::ROUND_PLUS_INF, 0, 1},
      {-0.1f, IEEEFloat::ROUND_PLUS_INF, 0, 0},
      {-0.1f, IEEEFloat::ROUND_MINUS_INF, 0, -1},
      {300.0f, IEEEFloat::ROUND_NEAREST_EVEN, 8, 44},
      {-300.0f, IEEEFloat::ROUND_NEAREST_EVEN, 8, -44},
      {0x1p-149f, IEEEFloat::ROUND_PLUS_INF, 8, 1},
      {2.75f, IEEEFloat::ROUND_ZERO, 0, 2},
      {0.5f, IEEEFloat::ROUND_NEAREST_EVEN, 0, 0},
      {1.5f, IEEEFloat::ROUND_NEAREST_EVEN, 4, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(with_mode(from_float(c.v), c.m).to_integer(c.width), ieee_float_q(c.want))
        << c.v << " " << c.m;
  // With no width there is no integer for infinity, and the result is 0.
  EXPECT_EQ(inf.to_integer(0), ieee_float_q(0));
  // Bounded: +inf of binary32 read as 2^128, modulo 2^130.
  EXPECT_EQ(z_of(inf.to_integer(130)), ieee_float_p2(128));
  // round to integral.
  EXPECT_EQ(brox::round(from_float(2.5f)).to_number(), ieee_float_q(2));
  EXPECT_EQ(brox::round(with_mode(from_float(2.5f), IEEEFloat::ROUND_PLUS_INF)).to_number(),
            ieee_float_q(3));
  // Rounding to an integral value keeps the sign of what vanishes, so -0.4 becomes -0.
  const IEEEFloat r = brox::round(from_float(-0.4f));
  EXPECT_TRUE(r.is_zero() && r.get_sign());
  EXPECT_EQ(brox::round(with_mode(from_float(0.5f), IEEEFloat::ROUND_PLUS_INF)).to_number(),
            ieee_float_q(1));
  EXPECT_TRUE(brox::round(inf).is_inf());
}

TEST(IEEEFloat, TextForms) {
  // The texts use plain positional notation without an exponent, however small the value, and
  // carry just enough digits to identify it in its own format: 0.1 in binary32 stays "0.1".
  struct Case {
    IEEEFloat x;
    const char* dec;
  } cases[] = {
      {from_float(0.1f), "0.1"},
      {from_float(2.5f), "2.5"},
      {from_float(-2.5f), "-2.5"},
      {from_float(100.0f), "100"},
      {from_float(0.5f), "0.5"},
      {from_float(-0.0f), "-0"},
      {num(QNumber(1, 10), kF64), "0.1"},
      {IEEEFloat(), "0"},
      {from_float(1e10f), "10000000000"},
      {from_float(3.0e-7f), "0.0000003"},
      {from_float(16777216.0f), "16777216"},
      {num(QNumber(1, 3), kF64), "0.3333333333333333"},
      {from_float(0x1p-149f), "0.000000000000000000000000000000000000000000001"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.x.to_float_str(), c.dec);
  // Shortest text reads back to the same value.
  for (uint32_t w : sample<uint32_t>(23, 0xFE, 4, 200)) {
    const IEEEFloat x = IEEEFloat::from_bits(QNumber(long(w)), kF32);
    // An exponent limit of 0xFE keeps infinities and NaNs out of the sample. Zeros are skipped
    // since the rational read back would lose the sign of -0.
    if (x.is_nan() || x.is_inf() || x.is_zero()) continue;
    QNumber back;
    back.from_str(x.to_float_str());
    EXPECT_EQ(pat(num(back, kF32)), pat(x)) << x.to_float_str();
  }
  IEEEFloat inf = from_float(1.0f), nan = from_float(1.0f);
  inf.self_inf(false);
  nan.self_nan();
  // The layout is the two widths, a readable value, then sign, exponent and fraction in binary. A
  // default value has both widths 0.
  EXPECT_EQ(IEEEFloat().to_str(), "[0:0]+0{0}");
  EXPECT_EQ(from_float(1.0f).to_str(), "[8:23]1{0_01111111_00000000000000000000000}");
  EXPECT_EQ(from_float(-2.5f).to_str(), "[8:23]-2.5{1_10000000_01000000000000000000000}");
  EXPECT_EQ(nan.to_str(), "[8:23]NaN{1_11111111_00000000000000000000001}");
  EXPECT_EQ(inf.to_str(), "[8:23]+Inf{0_11111111_00000000000000000000000}");
  for (const IEEEFloat* bad : {&nan, &inf}) {
    try {
      bad->to_float_str();
      ADD_FAILURE() << "no error";
    } catch (const IEEEFloat::error& e) {
      // The address tells which of the two values is being tried, and with it the expected
      // message.
      EXPECT_STREQ(e.what(), bad == &nan ? "can't convert NaN to float str"
                                         : "can't convert Infinity to float str");
    }
  }
}

namespace {

// Significant digits of a fixed-point decimal text.
size_t significant_digits(const std::string& text) {
  std::string d;
  for (char c : text)
    if (c >= '0' && c <= '9') d += c;
  // Leading zeros only place the decimal point and do not count, but trailing ones do: "0.00120"
  // gives 3. A text with no other digit than 0 gives 0.
  const size_t first = d.find_first_not_of('0');
  return first == std::string::npos ? 0 : d.size() - first;
}

}  // namespace

// The decimal text is as short as the host library's shortest form, and
// reads back to the same binary64 value.
TEST(IEEEFloat, DecimalTextIsShortest) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 400; ++i) {
    // Exponents from 963 to 1072 cover magnitudes from 2^-60 to just under 2^50, so the sample has
    // no zeros, subnormals, infinities or NaNs.
    const uint64_t e = 1023 - 60 + rng() % 110;
    // The mask keeps the random sign and fraction and clears the 11 exponent bits for e.
    const uint64_t w = (rng() & 0x800FFFFFFFFFFFFFull) | (e << 52);
    double d;
    std::memcpy(&d, &w, 8);
    // to_chars writes no terminator, so a 0 is stored at the end it returns. Within this range of
    // exponents the fixed form stays well under 128 characters.
    char buf[128];
    *std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed).ptr = 0;
    const QNumber bits = qz(mpz_class(static_cast<unsigned long>(w >> 32)) * ieee_float_p2(32) +
                            static_cast<unsigned long>(w & 0xFFFFFFFFu));
    const IEEEFloat x = IEEEFloat::from_bits(bits, kF64);
    const std::string text = x.to_float_str();
    QNumber back;
    back.from_str(text);
    EXPECT_EQ(pat(num(back, kF64)), pat(x)) << text;
    // Integers are written with all their digits by the host, with the
    // shortest digits padded by zeros here.
    if (std::strchr(buf, '.')) {
      // Only the number of digits is compared; that the digits are right follows from reading the
      // text back above.
      EXPECT_EQ(significant_digits(text), significant_digits(buf)) << buf;
    }
  }
}
