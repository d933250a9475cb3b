// Prints a table of word-number and rational results: the model layers' words
// (every width class up to past 128 bits) and rationals, and the solver's
// rationals and bit-vector constants, near the 32- and 64-bit boundaries.
// The 64-bit and the 32-bit builds must print the same table, so a result
// that depends on the width of long, size_t or pointers shows as a
// difference. The values themselves are checked by the unit tests.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/QNumber.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/QNumber.h"

namespace {

// Prints rows of operands and results from fixed edge values and from this generator, whose seeds
// are constants, so each run draws the same sequence. Each call advances the caller's state by a
// constant and mixes the sum in uint64_t, which wraps modulo 2^64 in either build. The word table
// needs an environment with the word-number manager set up; the rational and solver tables run
// after that environment is gone. Rows depend on the order of draws, so an added or dropped draw
// changes the random operands after it in the same table.
uint64_t next_random(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Hex digits of a width-bit pattern taken from the generator (edge patterns
// first: zero, one, all ones, the sign bit alone).
std::string pattern(int width, int which, uint64_t& state) {
  // Rounds up to whole hex digits: width 33 takes 9, the leading one holding a single bit.
  const int digits = (width + 3) / 4;
  std::string hex(digits, '0');
  const char* xdigits = "0123456789ABCDEF";
  // The largest value digit d may take. For width 31 the leading digit is capped at (1 << 3) - 1 =
  // 7 and the others at 15, so the literal never exceeds its width.
  auto top_mask = [&](int d) { return (d == 0 && width % 4) ? (1 << (width % 4)) - 1 : 15; };
  switch (which) {
    case 0:
      break;
    case 1:
      hex[digits - 1] = '1';
      break;
    case 2:
      for (int d = 0; d < digits; ++d) hex[d] = xdigits[top_mask(d)];
      break;
    case 3:
      // The top bit's place within the leading digit: width 31 gives 1 << 2 = 4, width 33 gives 1,
      // and a multiple of four gives 8.
      hex[0] = xdigits[width % 4 ? 1 << (width % 4 - 1) : 8];
      break;
    default:
      // One draw per digit, however many bits the mask keeps: width 200 uses 50 draws for one
      // pattern.
      for (int d = 0; d < digits; ++d) hex[d] = xdigits[next_random(state) & top_mask(d)];
  }
  return hex;
}

void word_table(KorvuEnv_ptr env) {
  WordNumberMgr_ptr mgr = utils_env_word_number_mgr(env);
  // Shared by all widths, so a change to the list below alters the random patterns of the widths
  // after it.
  uint64_t state = 1;
  const int widths[] = {1, 7, 8, 31, 32, 33, 63, 64, 65, 96, 127, 128, 129, 200};
  for (int width : widths) {
    std::vector<WordNumber_ptr> values;
    // Patterns 0 to 3 are the edges, 4 to 6 are random. At width 1 the patterns one, all ones and
    // sign bit coincide.
    for (int which = 0; which < 7; ++which) {
      const std::string text = "0uh" + std::to_string(width) + "_" + pattern(width, which, state);
      const char* error = nullptr;
      WordNumber_ptr w = WordNumberMgr_parsed_string_to_word_number(mgr, text.c_str(), &error);
      // A rejected literal leaves a row of its own and no value, so the pairing below works on the
      // count that parsed, not on 7.
      if (w == nullptr) {
        std::printf("w%d parse %s: %s\n", width, text.c_str(), error ? error : "");
        continue;
      }
      values.push_back(w);
    }
    auto show = [&](const char* op, WordNumber_ptr r) {
      std::printf("w%d %s = %s %s %s\n", width, op, WordNumber_to_based_string(r, 16, false),
                  WordNumber_to_based_string(r, 10, true), WordNumber_to_based_string(r, 8, false));
    };
    // Past the middle yet below the width: 7 gives 4, 64 gives 33, 200 gives 101. Width 1 needs
    // its own case, as the formula would give 1, the whole width.
    const int shift = width > 1 ? width / 2 + 1 : 0;
    for (size_t i = 0; i < values.size(); ++i) {
      WordNumber_ptr a = values[i];
      // With all seven values present the partners are 1, 4, 0, 3, 6, 2, 5: each value serves once
      // as b, and the sign-bit pattern meets itself.
      WordNumber_ptr b = values[(i * 3 + 1) % values.size()];
      // Wider words do not fit the 64-bit getters, so they print 0 in both columns. The casts make
      // the arguments match %lld and %llu whatever the width of long.
      std::printf(
          "w%d #%zu value %s signed %lld unsigned %llu\n", width, i,
          WordNumber_to_based_string(a, 2, false),
          static_cast<long long>(width <= 64 ? WordNumber_get_signed_value(a) : 0),
          static_cast<unsigned long long>(width <= 64 ? WordNumber_get_unsigned_value(a) : 0));
      show("neg", WordNumberMgr_unary_minus(mgr, a));
      show("not", WordNumberMgr_not(mgr, a));
      show("plus", WordNumberMgr_plus(mgr, a, b));
      show("minus", WordNumberMgr_minus(mgr, a, b));
      show("times", WordNumberMgr_times(mgr, a, b));
      show("and", WordNumberMgr_and(mgr, a, b));
      show("xor", WordNumberMgr_xor(mgr, a, b));
      // A zero divisor leaves the four division rows out; all ones, paired with pattern zero, is
      // such a case.
      if (!WordNumber_is_zero(b)) {
        show("udiv", WordNumberMgr_unsigned_divide(mgr, a, b));
        show("umod", WordNumberMgr_unsigned_mod(mgr, a, b));
        show("sdiv", WordNumberMgr_signed_divide(mgr, a, b));
        show("smod", WordNumberMgr_signed_mod(mgr, a, b));
      }
      show("shl", WordNumberMgr_left_shift(mgr, a, shift));
      show("lshr", WordNumberMgr_unsigned_right_shift(mgr, a, shift));
      show("ashr", WordNumberMgr_signed_right_shift(mgr, a, shift));
      show("rol", WordNumberMgr_left_rotate(mgr, a, shift));
      show("sext", WordNumberMgr_signed_extend(mgr, a, 33));
      show("concat", WordNumberMgr_concatenate(mgr, a, b));
      // Selects from the top bit down to a third of the width: bits 7 to 2 for width 8, and bit 0
      // alone for width 1.
      show("select", WordNumberMgr_bit_select(mgr, a, width - 1, width / 3));
      std::printf("w%d #%zu ult %d slt %d sle %d\n", width, i, WordNumber_unsigned_less(a, b),
                  WordNumber_signed_less(a, b), WordNumber_signed_less_or_equal(a, b));
    }
  }
}

std::string text_of(const QNumber& q) {
  return QNumber_to_mpq(q).get_str();
}

void model_rational_table() {
  // INT64_MIN is not among these, so the negation of each entry still fits int64_t. Some pairs
  // share large factors: 6442450941/2147483647 reduces to 3.
  const int64_t edges[] = {0,           1,          -1,          3,           2147483647,
                           -2147483648, 4294967296, -4294967297, 1000000007,  INT64_MAX,
                           -INT64_MAX,  6442450941, -7,          12884901888, 9007199254740993};
  for (int64_t a : edges) {
    for (int64_t b : edges) {
      if (b == 0) continue;
      QNumber x = QNumber_from_two_longs(a, b);
      // The reciprocal of x when a is not zero, so the product column should read 1: 3/-1 meets
      // -1/3. For a = 0 the 5 stands in, since b/0 is no rational.
      QNumber y = QNumber_from_two_longs(b, a == 0 ? 5 : a);
      std::printf(
          "q %lld/%lld = %s; + %s; - %s; * %s; / %s; floor %s; cmp %d\n", static_cast<long long>(a),
          static_cast<long long>(b), text_of(x).c_str(),
          text_of(QNumber_operator_plus(x, y)).c_str(),
          text_of(QNumber_operator_minus(x, y)).c_str(),
          text_of(QNumber_operator_mul(x, y)).c_str(),
          QNumber_operator_equals(y, QNumber()) ? "-" : text_of(QNumber_operator_div(x, y)).c_str(),
          text_of(QNumber_floor(x)).c_str(), QNumber_cmp(x, y));
    }
  }
}

void solver_rational_table() {
  const char* texts[] = {"0",
                         "1",
                         "-1",
                         "2147483647",
                         "-2147483648",
                         "4294967295",
                         "4294967296",
                         "-4294967296",
                         "9223372036854775807",
                         "-9223372036854775808",
                         "18446744073709551616",
                         "7/3",
                         "-22/7",
                         "1/4294967296",
                         "3000000000/7000000001"};
  std::vector<brox::QNumber> values;
  for (const char* text : texts) values.push_back(brox::QNumber().from_str(text));
  for (size_t i = 0; i < values.size(); ++i) {
    const brox::QNumber& a = values[i];
    // For 15 texts this picks indices 2, 7 and 12 in turn, so the right operands are -1,
    // -4294967296 and -22/7. A change in the number of texts changes the pairs.
    const brox::QNumber& b = values[(i * 5 + 2) % values.size()];
    std::string quotient = "-";
    if (!b.is_zero()) quotient = (a / b).to_str();
    std::printf("r %s %s: + %s - %s * %s / %s floor %s hash %llu\n", a.to_str().c_str(),
                b.to_str().c_str(), (a + b).to_str().c_str(), (a - b).to_str().c_str(),
                (a * b).to_str().c_str(), quotient.c_str(), a.floor().to_str().c_str(),
                static_cast<unsigned long long>(a.hash()));
  }
}

void solver_bitvector_table() {
  uint64_t state = 7;
  const unsigned long widths[] = {1, 8, 31, 32, 33, 63, 64, 65, 128};
  for (unsigned long w : widths) {
    for (int k = 0; k < 4; ++k) {
      brox::QNumber a, b, out;
      brox::BVNumber::pow2(w, a);
      // Round 0 keeps this value, 2^w - 1, with all w bits set; later rounds replace it.
      a -= brox::QNumber(1L);
      if (k > 0) {
        // A random value below 2^w: 31 random bits per step, then trimmed.
        brox::QNumber r;
        for (unsigned long bits = 0; bits < w; bits += 31) {
          // Shifts r left by 31 bits in two factors, 2^16 and 2^15, because 2^31 itself does not
          // fit a 32-bit long. Width 64 takes three steps, 93 bits, before the trim.
          r *= brox::QNumber(65536L);
          r *= brox::QNumber(32768L);
          r += brox::QNumber(static_cast<long>(next_random(state) & 0x7FFFFFFF));
        }
        brox::BVNumber::trim(r, w);
        a = r;
      }
      // Between 1 and 65536 before trimming. The trim can still leave zero, as 256 does at width
      // 8, and the replacement by 1 keeps the divisor of sdiv and srem nonzero.
      b = brox::QNumber(static_cast<long>(next_random(state) & 0xFFFF) + 1);
      brox::BVNumber::trim(b, w);
      if (b.is_zero()) b = brox::QNumber(1L);
      std::printf("bv%lu %s %s:", w, a.to_str().c_str(), b.to_str().c_str());
      brox::BVNumber::neg(w, a, out);
      std::printf(" neg %s", out.to_str().c_str());
      brox::BVNumber::mul(w, a, b, out);
      std::printf(" mul %s", out.to_str().c_str());
      brox::BVNumber::bit_op(a, b, brox::BVNumber::bit_and_l, mpz_and, out);
      std::printf(" and %s", out.to_str().c_str());
      brox::BVNumber::bit_op(a, b, brox::BVNumber::bit_xor_l, mpz_xor, out);
      std::printf(" xor %s", out.to_str().c_str());
      // The shift count is 3 at every width, so at width 1 it exceeds the word.
      std::printf(" shl %s", brox::BVNumber::lshl(w, a, brox::QNumber(3L)).to_str().c_str());
      std::printf(" lshr %s", brox::BVNumber::lshr(w, a, brox::QNumber(3L)).to_str().c_str());
      brox::BVNumber::ashr(w, a, brox::QNumber(3L), out);
      std::printf(" ashr %s", out.to_str().c_str());
      brox::BVNumber::sdiv(w, a, b, out);
      std::printf(" sdiv %s", out.to_str().c_str());
      brox::BVNumber::srem(w, a, b, out);
      std::printf(" srem %s\n", out.to_str().c_str());
    }
  }
}

}  // namespace

int main() {
  KorvuEnv_ptr env = KorvuEnv_create();
  // Comes before word_table, which fetches the word-number manager from env; the matching quit
  // comes before env is destroyed.
  WordNumber_init(env);
  word_table(env);
  WordNumber_quit(env);
  KorvuEnv_destroy(env);
  model_rational_table();
  // Covers the solver tables, which use the brox types. The message goes to stdout, so a throw in
  // one build shows up in the compared table as well as in the exit status.
  try {
    solver_rational_table();
    solver_bitvector_table();
  } catch (const brox::Exception& e) {
    std::printf("exception: %s\n", e.what());
    return 1;
  }
  return 0;
}
