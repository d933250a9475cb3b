// Bit-vector numerals: constants named by value and width, remembered with
// their value so that the value can be read back from the symbol.
#include <gmpxx.h>

#include <string>

#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// The caller must already have refused fractions and negative numbers: a small negative value
// compares below any bound, and the large path looks at the numerator alone. With width 8 the
// bound is 256, so 255 fits and 256 does not.
bool fits_in_width(const QNumber& value, uint64_t width) {
  if (value.is_small()) {
    // Every small non-negative value fits in 64 bits or more.
    if (width > 63) return true;
    QNumber bound;
    BVNumber::pow2(width, bound);
    return value < bound;
  }
  const mpq_class q = value.to_mpq();
  // In base 2 mpz_sizeinbase gives the exact bit count, so no power of two has to be built for a
  // large value.
  return mpz_sizeinbase(q.get_num_mpz_t(), 2) <= width;
}

}  // namespace

// Value and suffix together make the name: 5 with suffix "8" becomes "5_8", with suffix "8_23" it
// becomes "5_8_23". The checks run only while typecheck_enabled is set, and family serves only
// their messages.
const Term_* TermManager::make_pattern_number(const QNumber& value, uint64_t width,
                                              const char* family, const std::string& suffix,
                                              const std::function<const DataType*()>& sort_of) {
  if (typecheck_enabled) {
    if (!value.is_integer()) {
      throw error(std::string("can't make a ") + family +
                  " number from a fractional number: " + value.to_str());
    }
    if (value.sign() < 0) {
      throw error(std::string("can't make a ") + family +
                  " number from a negative number: " + value.to_str());
    }
    if (!fits_in_width(value, width)) {
      throw Exception("the number ") << value << " doesn't fit in " << width << " bits";
    }
  }
  name_stream.str("");
  name_stream << value << '_' << suffix;
  // The sort getters write into name_stream, so the name is copied out first.
  const std::string name = name_stream.str();
  // A name that is already taken is reused only if its symbol has the very same sort, compared by
  // pointer.
  const Symbol* s = signature->get_symbol(name.c_str());
  const DataType* sort = sort_of();
  if (s == nullptr) {
    s = signature->add_symbol(name.c_str(), sort);
    number_values[s] = value;
  } else if (s->get_type() != sort) {
    throw error("a symbol for " + name +
                " already exists, but it has the wrong type: " + s->get_type()->to_str());
  }
  return term_bank->make_term(s, nullptr);
}

const Term_* TermManager::make_bv_number(const QNumber& value, uint64_t width) {
  int64_t small = 0;
  // The shift is defined because width is at most 62. At width 8, 255 >> 8 is 0 and may be cached,
  // while 256 >> 8 is 1 and goes on to the range check. A cache hit therefore skips no check that
  // could have failed.
  const bool cacheable = value.small_integer(small) && small >= 0 && width <= 62 &&
                         (uint64_t(small) >> width) == 0;
  if (cacheable) {
    auto hit = bv_numeral_cache.find({width, small});
    if (hit != bv_numeral_cache.end()) return hit->second;
  }
  const Term_* t = make_pattern_number(value, width, "bv", std::to_string(width),
                                       [&] { return get_bv_type(width); });
  if (cacheable) bv_numeral_cache.insert({{width, small}, t});
  return t;
}

// The sign is kept, not wrapped: -1 stays -1 and does not become the all-ones pattern, so the sign
// check applies to it.
const Term_* TermManager::make_bv_number(int32_t value, uint64_t width) {
  return make_bv_number(QNumber(static_cast<int64_t>(value)), width);
}

}  // namespace brox
