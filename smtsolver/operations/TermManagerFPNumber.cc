// Floating-point numerals, named by their IEEE-754 bit pattern and format and
// remembered with that pattern, and the four rounding-mode constants.
#include <gmpxx.h>

#include <string>

#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// Whether the non-negative integer n has at most `bits` significant bits.
bool fits_in_bits(const QNumber& n, uint64_t bits) {
  if (n.is_small()) {
    // Every small non-negative value has at most 63 significant bits.
    if (bits >= 63) return true;
    QNumber bound;
    BVNumber::pow2(bits, bound);
    return n < bound;
  }
  const mpq_class q = n.to_mpq();
  return mpz_sizeinbase(q.get_num_mpz_t(), 2) <= bits;
}

const Term_* special_value(TermManager& tm, uint64_t e, uint64_t m, bool nan, bool negative) {
  IEEEFloat v(IEEEFloat::format(e, m), IEEEFloat::ROUND_NEAREST_EVEN);
  if (nan) {
    v.self_nan();
  } else {
    v.self_inf(negative);
  }
  return tm.make_fp_bits_number(v.get_bits(), e, m);
}

}  // namespace

const Term_* TermManager::make_fprounding_even() {
  return make_constant(fprounding_even_symbol);
}

const Term_* TermManager::make_fprounding_zero() {
  return make_constant(fprounding_zero_symbol);
}

const Term_* TermManager::make_fprounding_plus_inf() {
  return make_constant(fprounding_plus_inf_symbol);
}

const Term_* TermManager::make_fprounding_minus_inf() {
  return make_constant(fprounding_minus_inf_symbol);
}

const Term_* TermManager::make_fp_bits_number(const QNumber& bits, uint64_t e, uint64_t m) {
  if (typecheck_enabled) {
    if (!bits.is_integer()) {
      throw error("can't make a FP number from a fractional number: " + bits.to_str());
    }
    if (bits.sign() < 0) {
      throw error("can't make a FP number from a negative number: " + bits.to_str());
    }
    const uint64_t width = e + m + 1;
    if (!fits_in_bits(bits, width)) {
      throw Exception("the number ") << bits << " doesn't fit in " << width << " bits";
    }
  }
  name_stream.str("");
  name_stream << bits << '_' << e << '_' << m;
  // get_fp_type writes into name_stream, so the name is copied out first.
  const std::string name = name_stream.str();
  const Symbol* s = signature->get_symbol(name.c_str());
  const DataType* sort = get_fp_type(e, m);
  if (s == nullptr) {
    s = signature->add_symbol(name.c_str(), sort);
    number_values[s] = bits;
  } else if (s->get_type() != sort) {
    throw error("a symbol for " + name +
                " already exists, but it has the wrong type: " + s->get_type()->to_str());
  }
  return term_bank->make_term(s, nullptr);
}

const Term_* TermManager::make_fp_rat_number(const QNumber& value, uint64_t e, uint64_t m,
                                             const Term_* rm) {
  const Symbol* s = rm->get_symbol();
  IEEEFloat::rounding_mode mode;
  if (s == fprounding_even_symbol) {
    mode = IEEEFloat::ROUND_NEAREST_EVEN;
  } else if (s == fprounding_zero_symbol) {
    mode = IEEEFloat::ROUND_ZERO;
  } else if (s == fprounding_plus_inf_symbol) {
    mode = IEEEFloat::ROUND_PLUS_INF;
  } else if (s == fprounding_minus_inf_symbol) {
    mode = IEEEFloat::ROUND_MINUS_INF;
  } else {
    throw error("unsupported rounding mode: " + rm->to_shallow_str());
  }
  const QNumber bits = IEEEFloat::from_number(value, IEEEFloat::format(e, m), mode).get_bits();
  return make_fp_bits_number(bits, e, m);
}

const Term_* TermManager::make_fp_plus_inf(uint64_t e, uint64_t m) {
  return special_value(*this, e, m, false, false);
}

const Term_* TermManager::make_fp_minus_inf(uint64_t e, uint64_t m) {
  return special_value(*this, e, m, false, true);
}

const Term_* TermManager::make_fp_nan(uint64_t e, uint64_t m) {
  return special_value(*this, e, m, true, false);
}

}  // namespace brox
