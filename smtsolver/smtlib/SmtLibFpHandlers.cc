// The handlers of the floating-point operators of SMT-LIB 2. A format is
// given in SMT-LIB by its exponent width eb and its significand width sb,
// which counts the hidden bit; the term manager takes the significand
// without it, sb - 1. Literals whose parts are numerals fold into numerals.
// Each operator has its own class, named after it, over the shared argument
// shapes below (a fixed count, a chain of comparisons, a constant of a
// format, a conversion to a bit-vector of a width).
#include <cstdint>
#include <string>
#include <utility>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/smtlib/SmtLibHandlerShapes.h"
#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

using Handler = SmtLibTermParser::SymbolHandler;
using Indices = SmtLibTermParser::Indices;
using BinaryMaker = const Term_* (TermManager::*)(const Term_*, const Term_*);
using FormatMaker = const Term_* (TermManager::*)(uint64_t, uint64_t);

bool is_bv_sort(const TermManager* m, const DataType* s) {
  return !s->is_simple() && s->get_num_components() == 2 && s->get_component(0) == m->bv_type;
}

bool is_fp_sort(const TermManager* m, const DataType* s) {
  return !s->is_simple() && s->get_num_components() == 2 && s->get_component(0) == m->fp_type;
}

bool is_numeral(const TermManager* m, const Term_* t) {
  return t->get_arity() == 0 && m->number_values.contains(t->get_symbol());
}

const QNumber& value_of(const TermManager* m, const Term_* t) {
  return m->number_values.find(t->get_symbol())->second;
}

uint64_t bv_width(const TermManager* m, const DataType* s) {
  return m->get_width_from_type(s->get_component(1));
}

QNumber power_of_two(uint64_t n) {
  QNumber p(1);
  for (uint64_t k = 0; k < n; ++k) p *= QNumber(2);
  return p;
}

// The handlers with width indices. Index i of NAME is a count of bits:
// below `least` it would wrap when converted (sb - 1, m - 1), so it is
// refused here; widths the term manager finds too small are its own error.
class WidthIndexedHandler : public Handler {
 protected:
  uint64_t width_index(const std::string& name, const Indices& indices, size_t i, int least) const {
    const int v = check_idx_int(name, indices, i);
    if (v < least) {
      SmtLibTermParser::raise_error("ERROR: " + std::to_string(i) + "-th index value of " + name +
                                    " must be at least " + std::to_string(least) + " (" +
                                    std::to_string(v) + " given)");
    }
    return static_cast<uint64_t>(v);
  }
  // The format (eb, mw) of the indices (eb, sb): sb counts the hidden bit.
  // Its sort is made here, so that a format no sort has (an exponent width
  // of 0) is refused as that sort is, before any value of it is computed.
  std::pair<uint64_t, uint64_t> format_indices(TermManager* m, const std::string& name,
                                               const Indices& indices) const {
    const uint64_t eb = width_index(name, indices, 0, 0);
    const uint64_t mw = width_index(name, indices, 1, 1) - 1;
    m->get_fp_type(eb, mw);
    return {eb, mw};
  }
};

// R(a1, a2) and R(a2, a3) and ..., R(a, b) being rel(a, b), or rel(b, a)
// when swapped is set: a > b as b < a.
template <OpName name, BinaryMaker rel, bool swapped>
class Chain : public Handler {
 public:
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const TermList& args) const final {
    check_arity(name.text, 2, args, false);
    const Term_* acc = related(m, args[0], args[1]);
    for (size_t i = 2; i < args.size(); ++i) {
      acc = m->make_and(acc, related(m, args[i - 1], args[i]));
    }
    return acc;
  }

 private:
  static const Term_* related(TermManager* m, const Term_* a, const Term_* b) {
    return swapped ? (m->*rel)(b, a) : (m->*rel)(a, b);
  }
};

// A constant of a format given by the indices (eb, sb).
template <OpName name>
class FormatConst : public WidthIndexedHandler {
 public:
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const Indices& indices, const TermList& args) const final {
    check_arity(name.text, 0, args, true);
    check_idx_arity(name.text, 2, indices);
    const auto [eb, mw] = format_indices(m, name.text, indices);
    return apply(m, eb, mw);
  }

 protected:
  virtual const Term_* apply(TermManager* m, uint64_t eb, uint64_t mw) const = 0;
};

template <OpName name, FormatMaker op>
class FormatMade : public FormatConst<name> {
  const Term_* apply(TermManager* m, uint64_t eb, uint64_t mw) const override {
    return (m->*op)(eb, mw);
  }
};

// A conversion of (rm, x) to a bit-vector of the width given by the index.
template <OpName name>
class ToBv : public WidthIndexedHandler {
 public:
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const Indices& indices, const TermList& args) const final {
    check_arity(name.text, 2, args, true);
    check_idx_arity(name.text, 1, indices);
    return apply(m, width_index(name.text, indices, 0, 1), args[0], args[1]);
  }

 protected:
  virtual const Term_* apply(TermManager* m, uint64_t w, const Term_* rm, const Term_* x) const = 0;
};

class FpAddHandler final : public Exact<"fp.add", &TermManager::make_fp_add> {};
class FpSubHandler final : public Exact<"fp.sub", &TermManager::make_fp_sub> {};
class FpMulHandler final : public Exact<"fp.mul", &TermManager::make_fp_mul> {};
class FpDivHandler final : public Exact<"fp.div", &TermManager::make_fp_div> {};
class FpSqrtHandler final : public Exact<"fp.sqrt", &TermManager::make_fp_sqrt> {};
class FpRoundToIntHandler final
    : public Exact<"fp.roundToIntegral", &TermManager::make_fp_round_to_int> {};
class FpNegHandler final : public Exact<"fp.neg", &TermManager::make_fp_neg> {};
class FpAbsHandler final : public Exact<"fp.abs", &TermManager::make_fp_abs> {};
class FpMinHandler final : public Exact<"fp.min", &TermManager::make_fp_min> {};
class FpMaxHandler final : public Exact<"fp.max", &TermManager::make_fp_max> {};
class FpEqHandler final : public Chain<"fp.eq", &TermManager::make_fp_equal, false> {};
class FpLtHandler final : public Chain<"fp.lt", &TermManager::make_fp_lt, false> {};
class FpLeHandler final : public Chain<"fp.leq", &TermManager::make_fp_le, false> {};
class FpGtHandler final : public Chain<"fp.gt", &TermManager::make_fp_lt, true> {};
class FpGeHandler final : public Chain<"fp.geq", &TermManager::make_fp_le, true> {};
class FpIsNaNHandler final : public Exact<"fp.isNaN", &TermManager::make_fp_isnan> {};
class FpIsInfHandler final : public Exact<"fp.isInfinite", &TermManager::make_fp_isinf> {};
class FpIsZeroHandler final : public Exact<"fp.isZero", &TermManager::make_fp_iszero> {};
class FpIsSubnormalHandler final
    : public Exact<"fp.isSubnormal", &TermManager::make_fp_issubnormal> {};
class FpIsNormalHandler final : public Exact<"fp.isNormal", &TermManager::make_fp_isnormal> {};
class FpIsPositiveHandler final : public Exact<"fp.isPositive", &TermManager::make_fp_ispos> {};
class FpIsNegativeHandler final : public Exact<"fp.isNegative", &TermManager::make_fp_isneg> {};
class FpNaNHandler final : public FormatMade<"NaN", &TermManager::make_fp_nan> {};
class FpPInfHandler final : public FormatMade<"+oo", &TermManager::make_fp_plus_inf> {};
class FpMInfHandler final : public FormatMade<"-oo", &TermManager::make_fp_minus_inf> {};

// The zero of the format, negative when negative is set: its bit pattern
// is all zeros but the sign bit.
template <OpName name, bool negative>
class Zero : public FormatConst<name> {
  const Term_* apply(TermManager* m, uint64_t eb, uint64_t mw) const override {
    IEEEFloat f(IEEEFloat::format(eb, mw), IEEEFloat::ROUND_NEAREST_EVEN);
    f.self_zero(false);
    if (negative) f.set_sign(true);
    return m->make_fp_bits_number(f.get_bits(), eb, mw);
  }
};

class FpPZeroHandler final : public Zero<"+zero", false> {};
class FpMZeroHandler final : public Zero<"-zero", true> {};

class FpNumHandler final : public Handler {
 public:
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const TermList& args) const override {
    check_arity("fp", 3, args, true);
    uint64_t w[3];
    for (size_t j = 0; j < 3; ++j) {
      if (!is_bv_sort(m, args[j]->get_type())) {
        throw Exception("ERROR: fp argument " + std::to_string(j + 1) +
                        " must be a bit-vector term (" + args[j]->to_shallow_str() + " given)");
      }
      w[j] = bv_width(m, args[j]->get_type());
    }
    if (w[0] != 1) SmtLibTermParser::raise_error("ERROR: fp argument 1 must have width 1");
    const uint64_t eb = w[1];
    const uint64_t mw = w[2];
    if (is_numeral(m, args[0]) && is_numeral(m, args[1]) && is_numeral(m, args[2])) {
      // Every NaN pattern denotes the one NaN of the format, and numerals
      // are told apart by pattern: a NaN literal is the canonical NaN.
      const bool nan = value_of(m, args[1]) == power_of_two(eb) - QNumber(1) &&
                       value_of(m, args[2]) != QNumber(0);
      QNumber bits =
          value_of(m, args[1]) * power_of_two(mw) + (nan ? QNumber(1) : value_of(m, args[2]));
      if (nan || value_of(m, args[0]) != QNumber(0)) bits += power_of_two(eb + mw);
      return m->make_fp_bits_number(bits, eb, mw);
    }
    return m->make_fp_from_ieeebv(eb, mw,
                                  m->make_bv_concat(args[0], m->make_bv_concat(args[1], args[2])));
  }
};

class ToFpHandler final : public WidthIndexedHandler {
 public:
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const Indices& indices, const TermList& args) const override {
    check_idx_arity("to_fp", 2, indices);
    const auto [eb, mw] = format_indices(m, "to_fp", indices);
    if (args.size() == 1 && is_bv_sort(m, args[0]->get_type())) {
      return m->make_fp_from_ieeebv(eb, mw, args[0]);
    }
    if (args.size() != 2 || args[0]->get_type() != m->get_fprounding_type()) {
      SmtLibTermParser::raise_error("wrong arguments for to_fp");
    }
    const Term_* rm = args[0];
    const Term_* x = args[1];
    const DataType* s = x->get_type();
    if (is_fp_sort(m, s)) return m->make_fp_cast(eb, mw, rm, x);
    if (is_bv_sort(m, s)) return m->make_fp_from_sbv(eb, mw, rm, x);
    if (!m->is_subtype(s, m->rat_type)) SmtLibTermParser::raise_error("wrong arguments for to_fp");
    if (!is_numeral(m, x)) {
      SmtLibTermParser::raise_error(
          "ERROR: fprat argument 2 must be a positive rational literal (" + x->to_shallow_str() +
          " given)");
    }
    const QNumber& v = value_of(m, x);
    const Term_* modes[4] = {m->make_fprounding_even(), m->make_fprounding_zero(),
                             m->make_fprounding_plus_inf(), m->make_fprounding_minus_inf()};
    for (const Term_* mode : modes) {
      if (rm == mode) return m->make_fp_rat_number(v, eb, mw, rm);
    }
    // A rounding mode without a fixed value: a case split over the four.
    const Term_* result = m->make_fp_rat_number(v, eb, mw, modes[3]);
    for (int k = 2; k >= 0; --k) {
      result = m->make_term_ite(m->make_equal(rm, modes[k]),
                                m->make_fp_rat_number(v, eb, mw, modes[k]), result);
    }
    return result;
  }
};

class ToFpUnsignedHandler final : public WidthIndexedHandler {
 public:
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const Indices& indices, const TermList& args) const override {
    check_idx_arity("to_fp_unsigned", 2, indices);
    const auto [eb, mw] = format_indices(m, "to_fp_unsigned", indices);
    check_arity("to_fp_unsigned", 2, args, true);
    return m->make_fp_from_ubv(eb, mw, args[0], args[1]);
  }
};

class FpToSBvHandler final : public ToBv<"fp.to_sbv"> {
  const Term_* apply(TermManager* m, uint64_t w, const Term_* rm, const Term_* x) const override {
    return m->make_fp_to_bv(w, rm, x);
  }
};

// Unsigned as the low w bits of the signed conversion to width w + 1.
class FpToUBvHandler final : public ToBv<"fp.to_ubv"> {
  const Term_* apply(TermManager* m, uint64_t w, const Term_* rm, const Term_* x) const override {
    return m->make_bv_extract(w - 1, 0, m->make_fp_to_bv(w + 1, rm, x));
  }
};

}  // namespace

void SmtLibTermParser::init_fp_handlers() {
  add_handler("fp.add", new FpAddHandler());
  add_handler("fp.sub", new FpSubHandler());
  add_handler("fp.mul", new FpMulHandler());
  add_handler("fp.div", new FpDivHandler());
  add_handler("fp.sqrt", new FpSqrtHandler());
  add_handler("fp.roundToIntegral", new FpRoundToIntHandler());
  add_handler("fp.neg", new FpNegHandler());
  add_handler("fp.abs", new FpAbsHandler());
  add_handler("fp.min", new FpMinHandler());
  add_handler("fp.max", new FpMaxHandler());
  add_handler("fp.eq", new FpEqHandler());
  add_handler("fp.lt", new FpLtHandler());
  add_handler("fp.leq", new FpLeHandler());
  add_handler("fp.gt", new FpGtHandler());
  add_handler("fp.geq", new FpGeHandler());
  add_handler("fp.isNaN", new FpIsNaNHandler());
  add_handler("fp.isInfinite", new FpIsInfHandler());
  add_handler("fp.isZero", new FpIsZeroHandler());
  add_handler("fp.isSubnormal", new FpIsSubnormalHandler());
  add_handler("fp.isNormal", new FpIsNormalHandler());
  add_handler("fp.isPositive", new FpIsPositiveHandler());
  add_handler("fp.isNegative", new FpIsNegativeHandler());
  add_handler("fp", new FpNumHandler());
  add_handler("NaN", new FpNaNHandler());
  add_handler("+oo", new FpPInfHandler());
  add_handler("-oo", new FpMInfHandler());
  add_handler("+zero", new FpPZeroHandler());
  add_handler("-zero", new FpMZeroHandler());
  add_handler("to_fp", new ToFpHandler());
  add_handler("to_fp_unsigned", new ToFpUnsignedHandler());
  add_handler("fp.to_sbv", new FpToSBvHandler());
  add_handler("fp.to_ubv", new FpToUBvHandler());
}

}  // namespace brox
