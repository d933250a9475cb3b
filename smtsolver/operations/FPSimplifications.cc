// Constant folding of the floating-point operators with exact IEEE-754
// arithmetic. An operation whose rounding mode is not one of the four
// constants, or with an operand that is not a numeral, is built plainly.
#include <optional>

#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::termsimpl {

namespace {

// Empty for any term that is not one of the four constants, such as a rounding mode variable; the
// folds then give up and the operation stays a term.
std::optional<IEEEFloat::rounding_mode> rounding_of(const TermManager* mgr, const Term_* t) {
  const Symbol* s = t->get_symbol();
  if (mgr->is_fprounding_even(s)) return IEEEFloat::ROUND_NEAREST_EVEN;
  if (mgr->is_fprounding_zero(s)) return IEEEFloat::ROUND_ZERO;
  if (mgr->is_fprounding_plus_inf(s)) return IEEEFloat::ROUND_PLUS_INF;
  if (mgr->is_fprounding_minus_inf(s)) return IEEEFloat::ROUND_MINUS_INF;
  return std::nullopt;
}

// The term must be a numeral, as numeral_value does not check. Here e is the exponent width and m
// the mantissa width without the sign bit.
IEEEFloat decode(const TermManager* mgr, const Term_* t, uint64_t e, uint64_t m) {
  return IEEEFloat::from_bits(numeral_value(mgr, t), IEEEFloat::format(e, m));
}

// Takes the widths from the value itself, so after set_format the numeral gets the new format.
const Term_* encode(TermManager* mgr, const IEEEFloat& x) {
  const IEEEFloat::format& f = x.get_format();
  return mgr->make_fp_bits_number(x.get_bits(), f.exp_width, f.mant_width);
}

const Term_* truth(const TermManager* mgr, bool v) {
  return v ? mgr->true_term : mgr->false_term;
}

// The format an operator symbol carries.
void format_of(const TermManager* mgr, SymbolTag::tag tag, const Symbol* s, uint64_t& e,
               uint64_t& m) {
  // Only operators with a single format and no bit-vector width are listed. For FP_CAST, FP_TO_BV
  // and the two FP_FROM_ conversions from integers e and m stay as they were, and FPFoldSimpl
  // reads their widths in their own cases.
  switch (tag) {
    case SymbolTag::FP_ADD:
      mgr->is_fp_add(s, &e, &m);
      break;
    case SymbolTag::FP_SUB:
      mgr->is_fp_sub(s, &e, &m);
      break;
    case SymbolTag::FP_MUL:
      mgr->is_fp_mul(s, &e, &m);
      break;
    case SymbolTag::FP_DIV:
      mgr->is_fp_div(s, &e, &m);
      break;
    case SymbolTag::FP_SQRT:
      mgr->is_fp_sqrt(s, &e, &m);
      break;
    case SymbolTag::FP_ROUND_TO_INT:
      mgr->is_fp_round_to_int(s, &e, &m);
      break;
    case SymbolTag::FP_NEG:
      mgr->is_fp_neg(s, &e, &m);
      break;
    case SymbolTag::FP_ABS:
      mgr->is_fp_abs(s, &e, &m);
      break;
    case SymbolTag::FP_MIN:
      mgr->is_fp_min(s, &e, &m);
      break;
    case SymbolTag::FP_MAX:
      mgr->is_fp_max(s, &e, &m);
      break;
    case SymbolTag::FP_EQ:
      mgr->is_fp_equal(s, &e, &m);
      break;
    case SymbolTag::FP_LT:
      mgr->is_fp_lt(s, &e, &m);
      break;
    case SymbolTag::FP_LE:
      mgr->is_fp_le(s, &e, &m);
      break;
    case SymbolTag::FP_AS_IEEEBV:
      mgr->is_fp_as_ieeebv(s, &e, &m);
      break;
    case SymbolTag::FP_FROM_IEEEBV:
      mgr->is_fp_from_ieeebv(s, &e, &m);
      break;
    case SymbolTag::FP_ISNAN:
      mgr->is_fp_isnan(s, &e, &m);
      break;
    case SymbolTag::FP_ISINF:
      mgr->is_fp_isinf(s, &e, &m);
      break;
    case SymbolTag::FP_ISZERO:
      mgr->is_fp_iszero(s, &e, &m);
      break;
    case SymbolTag::FP_ISSUBNORMAL:
      mgr->is_fp_issubnormal(s, &e, &m);
      break;
    case SymbolTag::FP_ISNORMAL:
      mgr->is_fp_isnormal(s, &e, &m);
      break;
    case SymbolTag::FP_ISNEG:
      mgr->is_fp_isneg(s, &e, &m);
      break;
    case SymbolTag::FP_ISPOS:
      mgr->is_fp_ispos(s, &e, &m);
      break;
    default:
      break;
  }
}

// Minimum (or maximum) of two numerals; null when they are zeros of
// opposite signs, which the theory decides.
const Term_* min_max(const Term_* a, const Term_* b, const IEEEFloat& x, const IEEEFloat& y,
                     bool is_min) {
  // Comparing bit patterns first settles identical operands, a pair of equal NaNs included, before
  // any ordering is asked for.
  if (x.get_bits() == y.get_bits()) return a;
  // For the maximum the two comparisons trade places. With max(2, 5), y < x is false and x < y is
  // true, so y_first holds and b is returned.
  const bool x_first = is_min ? x < y : y < x;
  const bool y_first = is_min ? y < x : x < y;
  // A NaN operand loses to the other one. What falls through both tests is the pair of opposite
  // zeros, which have different bits but no order.
  if (x_first || y.is_nan()) return a;
  if (y_first || x.is_nan()) return b;
  return nullptr;
}

}  // namespace

// Null means "not folded" and leaves it to the caller to build the term. Pass null for b with
// FP_SQRT and FP_ROUND_TO_INT; the four binary operators dereference y, so they need a real second
// operand.
const Term_* fp_eval_bin_op(SymbolTag::tag tag, TermManager* mgr, uint64_t e, uint64_t m,
                            const Term_* rounding, const Term_* a, const Term_* b) {
  const auto mode = rounding_of(mgr, rounding);
  if (!mode || !is_numeral(mgr, a)) return nullptr;
  IEEEFloat x = decode(mgr, a, e, m);
  std::optional<IEEEFloat> y;
  if (b != nullptr) {
    if (!is_numeral(mgr, b)) return nullptr;
    y = decode(mgr, b, e, m);
  }
  // The operators below take no mode argument, so the mode has to be put on the left operand
  // before they run.
  x.rounding = *mode;
  switch (tag) {
    case SymbolTag::FP_ADD:
      x += *y;
      break;
    case SymbolTag::FP_SUB:
      x -= *y;
      break;
    case SymbolTag::FP_MUL:
      x *= *y;
      break;
    case SymbolTag::FP_DIV:
      x /= *y;
      break;
    case SymbolTag::FP_SQRT:
      x.sqrt();
      break;
    case SymbolTag::FP_ROUND_TO_INT:
      x = round(x);
      break;
    default:
      return nullptr;
  }
  return encode(mgr, x);
}

// One body serves all tags in stages: operators with a rounding mode or conversion widths return
// from the first switch, then all operands must be numerals, then come the operators on one
// operand, and last those on two. Each stage relies on the earlier ones having returned.
template <SymbolTag::tag Tag>
const Term_* FPFoldSimpl<Tag>::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  auto plain = [&]() { return mgr->do_make_term(s, args); };
  // Commutative operators keep their operands in id order.
  auto ordered = [&](size_t i) {
    // Here i is the position of the first operand of the pair: 1 where a rounding mode comes
    // before it, 0 for FP_EQ. plain() holds args by reference and so sees the swap.
    if (Term_lt(args[i + 1], args[i])) std::swap(args[i], args[i + 1]);
    return plain();
  };
  uint64_t e = 0;
  uint64_t m = 0;
  format_of(mgr, Tag, s, e, m);
  switch (Tag) {
    case SymbolTag::FP_ADD:
    case SymbolTag::FP_MUL: {
      const Term_* r = fp_eval_bin_op(Tag, mgr, e, m, args[0], args[1], args[2]);
      return r != nullptr ? r : ordered(1);
    }
    case SymbolTag::FP_SUB:
    case SymbolTag::FP_DIV: {
      const Term_* r = fp_eval_bin_op(Tag, mgr, e, m, args[0], args[1], args[2]);
      return r != nullptr ? r : plain();
    }
    case SymbolTag::FP_SQRT:
    case SymbolTag::FP_ROUND_TO_INT: {
      // These have a rounding mode and a single operand, hence the null in place of a second one.
      const Term_* r = fp_eval_bin_op(Tag, mgr, e, m, args[0], args[1], nullptr);
      return r != nullptr ? r : plain();
    }
    case SymbolTag::FP_CAST: {
      uint64_t e2 = 0;
      uint64_t m2 = 0;
      // Fills both formats, the source in e and m and the target in e2 and m2.
      mgr->is_fp_cast(s, &e, &m, &e2, &m2);
      // Tested before the mode and the operand are looked at, so a cast to the same format
      // disappears even for variables.
      if (e == e2 && m == m2) return args[1];
      const auto mode = rounding_of(mgr, args[0]);
      if (!mode || !is_numeral(mgr, args[1])) return plain();
      IEEEFloat x = decode(mgr, args[1], e, m);
      // The mode must be set before set_format, since going to a narrower format can require
      // rounding.
      x.rounding = *mode;
      x.set_format(IEEEFloat::format(e2, m2));
      return encode(mgr, x);
    }
    case SymbolTag::FP_TO_BV: {
      uint64_t w = 0;
      mgr->is_fp_to_bv(s, &e, &m, &w);
      const auto mode = rounding_of(mgr, args[0]);
      if (!mode || !is_numeral(mgr, args[1])) return plain();
      IEEEFloat x = decode(mgr, args[1], e, m);
      x.rounding = *mode;
      QNumber n;
      // A bit-vector numeral holds an unsigned pattern, so the integer, which may be negative,
      // goes through its two's complement at width w first.
      BVNumber::twos_complement(x.to_integer(w), static_cast<unsigned long>(w), n);
      return mgr->make_bv_number(n, w);
    }
    case SymbolTag::FP_FROM_SBV:
    case SymbolTag::FP_FROM_UBV: {
      uint64_t w = 0;
      if (Tag == SymbolTag::FP_FROM_SBV) {
        // The bit-vector width comes first here and the format after it, the reverse of
        // is_fp_to_bv.
        mgr->is_fp_from_sbv(s, &w, &e, &m);
      } else {
        mgr->is_fp_from_ubv(s, &w, &e, &m);
      }
      const auto mode = rounding_of(mgr, args[0]);
      if (!mode || !is_numeral(mgr, args[1])) return plain();
      QNumber v = numeral_value(mgr, args[1]);
      if (Tag == SymbolTag::FP_FROM_SBV) {
        QNumber half;
        BVNumber::pow2(static_cast<unsigned long>(w - 1), half);
        // The numeral is unsigned, so the signed reading is recovered here. At w = 8, half is 128:
        // 200 becomes 200 - 256 = -56, while 100 stays. The unsigned conversion skips this and
        // keeps 200.
        if (!(v < half)) v -= half + half;  // the sign bit is set
      }
      return encode(mgr, IEEEFloat::from_number(v, IEEEFloat::format(e, m), *mode));
    }
    default:
      break;
  }
  // The remaining operators have no rounding mode.
  for (const Term_* a : args) {
    // After this loop numeral_value may be used on every operand. Among the operators that get
    // here only FP_EQ has its operands sorted; FP_LT and FP_LE would change meaning, and FP_MIN
    // and FP_MAX are kept as written.
    if (!is_numeral(mgr, a)) return Tag == SymbolTag::FP_EQ ? ordered(0) : plain();
  }
  switch (Tag) {
    case SymbolTag::FP_AS_IEEEBV:
      // The pattern is reused without decoding. Its width is exponent plus mantissa plus one sign
      // bit: e = 8 and m = 23 give 32.
      return mgr->make_bv_number(numeral_value(mgr, args[0]), e + m + 1);
    case SymbolTag::FP_FROM_IEEEBV:
      // Through the value, so that every NaN pattern gives the one NaN.
      return encode(mgr, decode(mgr, args[0], e, m));
    default:
      break;
  }
  IEEEFloat x = decode(mgr, args[0], e, m);
  switch (Tag) {
    case SymbolTag::FP_NEG:
      // NaN has a single pattern here, so its sign is left alone; the same goes for FP_ABS below.
      if (!x.is_nan()) x.self_neg();
      return encode(mgr, x);
    case SymbolTag::FP_ABS:
      if (!x.is_nan()) x.set_sign(false);
      return encode(mgr, x);
    case SymbolTag::FP_ISNAN:
      return truth(mgr, x.is_nan());
    case SymbolTag::FP_ISINF:
      return truth(mgr, x.is_inf());
    case SymbolTag::FP_ISZERO:
      return truth(mgr, x.is_zero());
    case SymbolTag::FP_ISSUBNORMAL:
      return truth(mgr, x.is_subnormal());
    case SymbolTag::FP_ISNORMAL:
      return truth(mgr, x.is_normal());
    case SymbolTag::FP_ISNEG:
      // The sign bit decides, so negative zero counts as negative and positive zero as positive.
      // NaN is neither.
      return truth(mgr, !x.is_nan() && x.get_sign());
    case SymbolTag::FP_ISPOS:
      return truth(mgr, !x.is_nan() && !x.get_sign());
    default:
      break;
  }
  // Operators with one operand have all returned by now, so args[1] exists for the five that
  // remain.
  const IEEEFloat y = decode(mgr, args[1], e, m);
  switch (Tag) {
    case SymbolTag::FP_EQ:
      // This is the comparison of the floating-point values, not the identity of terms that
      // GenericEqSimpl decides.
      return truth(mgr, x == y);
    case SymbolTag::FP_LT:
      return truth(mgr, x < y);
    case SymbolTag::FP_LE:
      return truth(mgr, x <= y);
    case SymbolTag::FP_MIN:
    case SymbolTag::FP_MAX: {
      const Term_* r = min_max(args[0], args[1], x, y, Tag == SymbolTag::FP_MIN);
      // Zeros of opposite signs stay a term, with the operands in their given order.
      return r != nullptr ? r : plain();
    }
    default:
      return plain();
  }
}

// The body of operator() is defined in this source file, so other sources can link only to the
// tags instantiated here. A new operator needs a line in this list, and a case in format_of if it
// carries a plain format.
template class FPFoldSimpl<SymbolTag::FP_ADD>;
template class FPFoldSimpl<SymbolTag::FP_SUB>;
template class FPFoldSimpl<SymbolTag::FP_MUL>;
template class FPFoldSimpl<SymbolTag::FP_DIV>;
template class FPFoldSimpl<SymbolTag::FP_SQRT>;
template class FPFoldSimpl<SymbolTag::FP_NEG>;
template class FPFoldSimpl<SymbolTag::FP_CAST>;
template class FPFoldSimpl<SymbolTag::FP_ROUND_TO_INT>;
template class FPFoldSimpl<SymbolTag::FP_ABS>;
template class FPFoldSimpl<SymbolTag::FP_MIN>;
template class FPFoldSimpl<SymbolTag::FP_MAX>;
template class FPFoldSimpl<SymbolTag::FP_EQ>;
template class FPFoldSimpl<SymbolTag::FP_LT>;
template class FPFoldSimpl<SymbolTag::FP_LE>;
template class FPFoldSimpl<SymbolTag::FP_TO_BV>;
template class FPFoldSimpl<SymbolTag::FP_FROM_SBV>;
template class FPFoldSimpl<SymbolTag::FP_FROM_UBV>;
template class FPFoldSimpl<SymbolTag::FP_AS_IEEEBV>;
template class FPFoldSimpl<SymbolTag::FP_FROM_IEEEBV>;
template class FPFoldSimpl<SymbolTag::FP_ISNAN>;
template class FPFoldSimpl<SymbolTag::FP_ISINF>;
template class FPFoldSimpl<SymbolTag::FP_ISZERO>;
template class FPFoldSimpl<SymbolTag::FP_ISSUBNORMAL>;
template class FPFoldSimpl<SymbolTag::FP_ISNORMAL>;
template class FPFoldSimpl<SymbolTag::FP_ISNEG>;
template class FPFoldSimpl<SymbolTag::FP_ISPOS>;

}  // namespace brox::termsimpl
