// The handlers of the floating-point operators of SMT-LIB 2. A format is
// given in SMT-LIB by its exponent width eb and its significand width sb,
// which counts the hidden bit; the term manager takes the significand
// without it, sb - 1. Literals whose parts are numerals fold into numerals.
#include <functional>
#include <string>
#include <utility>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

using Handler = SmtLibTermParser::SymbolHandler;
using Indices = SmtLibTermParser::Indices;
using Args = std::function<const Term_*(TermManager*, const TermList&)>;
using Format = std::function<const Term_*(TermManager*, uint64_t, uint64_t)>;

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
  std::pair<uint64_t, uint64_t> format_indices(const std::string& name,
                                               const Indices& indices) const {
    const uint64_t eb = width_index(name, indices, 0, 0);
    return {eb, width_index(name, indices, 1, 1) - 1};
  }
};

// Exactly n arguments, no indices.
class FixedHandler : public Handler {
 public:
  FixedHandler(const char* name, size_t n, Args op) : name(name), n(n), op(std::move(op)) {}
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const TermList& args) const override {
    check_arity(name, n, args, true);
    return op(m, args);
  }

 private:
  std::string name;
  size_t n;
  Args op;
};

// R(a1, a2) and R(a2, a3) and ...
class ChainHandler : public Handler {
 public:
  using Rel = std::function<const Term_*(TermManager*, const Term_*, const Term_*)>;
  ChainHandler(const char* name, Rel rel) : name(name), rel(std::move(rel)) {}
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const TermList& args) const override {
    check_arity(name, 2, args, false);
    const Term_* acc = rel(m, args[0], args[1]);
    for (size_t i = 2; i < args.size(); ++i) acc = m->make_and(acc, rel(m, args[i - 1], args[i]));
    return acc;
  }

 private:
  std::string name;
  Rel rel;
};

// A constant of a format given by the indices (eb, sb).
class FormatConstHandler : public WidthIndexedHandler {
 public:
  FormatConstHandler(const char* name, Format op) : name(name), op(std::move(op)) {}
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const Indices& indices, const TermList& args) const override {
    check_arity(name, 0, args, true);
    check_idx_arity(name, 2, indices);
    const auto [eb, mw] = format_indices(name, indices);
    return op(m, eb, mw);
  }

 private:
  std::string name;
  Format op;
};

const Term_* zero(TermManager* m, uint64_t eb, uint64_t mw, bool negative) {
  IEEEFloat f(IEEEFloat::format(eb, mw), IEEEFloat::ROUND_NEAREST_EVEN);
  f.self_zero(false);
  if (negative) f.set_sign(true);
  return m->make_fp_bits_number(f.get_bits(), eb, mw);
}

class FpNumHandler : public Handler {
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
      QNumber bits = value_of(m, args[1]) * power_of_two(mw) + value_of(m, args[2]);
      if (value_of(m, args[0]) != QNumber(0)) bits += power_of_two(eb + mw);
      return m->make_fp_bits_number(bits, eb, mw);
    }
    return m->make_fp_from_ieeebv(eb, mw,
                                  m->make_bv_concat(args[0], m->make_bv_concat(args[1], args[2])));
  }
};

class ToFpHandler : public WidthIndexedHandler {
 public:
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const Indices& indices, const TermList& args) const override {
    check_idx_arity("to_fp", 2, indices);
    const auto [eb, mw] = format_indices("to_fp", indices);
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

class ToFpUnsignedHandler : public WidthIndexedHandler {
 public:
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const Indices& indices, const TermList& args) const override {
    check_idx_arity("to_fp_unsigned", 2, indices);
    const auto [eb, mw] = format_indices("to_fp_unsigned", indices);
    check_arity("to_fp_unsigned", 2, args, true);
    return m->make_fp_from_ubv(eb, mw, args[0], args[1]);
  }
};

// Conversion to a bit-vector of width m: signed directly, unsigned as the
// low m bits of the signed conversion to width m + 1.
class FpToBvHandler : public WidthIndexedHandler {
 public:
  FpToBvHandler(const char* name, bool is_unsigned) : name(name), is_unsigned(is_unsigned) {}
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const Indices& indices, const TermList& args) const override {
    check_arity(name, 2, args, true);
    check_idx_arity(name, 1, indices);
    const uint64_t w = width_index(name, indices, 0, 1);
    if (!is_unsigned) return m->make_fp_to_bv(w, args[0], args[1]);
    return m->make_bv_extract(w - 1, 0, m->make_fp_to_bv(w + 1, args[0], args[1]));
  }

 private:
  std::string name;
  bool is_unsigned;
};

Handler* fixed(const char* name, size_t n, Args op) {
  return new FixedHandler(name, n, std::move(op));
}

}  // namespace

void SmtLibTermParser::init_fp_handlers() {
  using T = const Term_*;
  using M = TermManager*;
  using L = const TermList&;
  add_handler("fp.add",
              fixed("fp.add", 3, [](M m, L a) { return m->make_fp_add(a[0], a[1], a[2]); }));
  add_handler("fp.sub",
              fixed("fp.sub", 3, [](M m, L a) { return m->make_fp_sub(a[0], a[1], a[2]); }));
  add_handler("fp.mul",
              fixed("fp.mul", 3, [](M m, L a) { return m->make_fp_mul(a[0], a[1], a[2]); }));
  add_handler("fp.div",
              fixed("fp.div", 3, [](M m, L a) { return m->make_fp_div(a[0], a[1], a[2]); }));
  add_handler("fp.sqrt", fixed("fp.sqrt", 2, [](M m, L a) { return m->make_fp_sqrt(a[0], a[1]); }));
  add_handler("fp.roundToIntegral", fixed("fp.roundToIntegral", 2, [](M m, L a) {
                return m->make_fp_round_to_int(a[0], a[1]);
              }));
  add_handler("fp.neg", fixed("fp.neg", 1, [](M m, L a) { return m->make_fp_neg(a[0]); }));
  add_handler("fp.abs", fixed("fp.abs", 1, [](M m, L a) { return m->make_fp_abs(a[0]); }));
  add_handler("fp.min", fixed("fp.min", 2, [](M m, L a) { return m->make_fp_min(a[0], a[1]); }));
  add_handler("fp.max", fixed("fp.max", 2, [](M m, L a) { return m->make_fp_max(a[0], a[1]); }));
  add_handler("fp.eq",
              new ChainHandler("fp.eq", [](M m, T a, T b) { return m->make_fp_equal(a, b); }));
  add_handler("fp.lt",
              new ChainHandler("fp.lt", [](M m, T a, T b) { return m->make_fp_lt(a, b); }));
  add_handler("fp.leq",
              new ChainHandler("fp.leq", [](M m, T a, T b) { return m->make_fp_le(a, b); }));
  add_handler("fp.gt",
              new ChainHandler("fp.gt", [](M m, T a, T b) { return m->make_fp_lt(b, a); }));
  add_handler("fp.geq",
              new ChainHandler("fp.geq", [](M m, T a, T b) { return m->make_fp_le(b, a); }));
  add_handler("fp.isNaN", fixed("fp.isNaN", 1, [](M m, L a) { return m->make_fp_isnan(a[0]); }));
  add_handler("fp.isInfinite",
              fixed("fp.isInfinite", 1, [](M m, L a) { return m->make_fp_isinf(a[0]); }));
  add_handler("fp.isZero", fixed("fp.isZero", 1, [](M m, L a) { return m->make_fp_iszero(a[0]); }));
  add_handler("fp.isSubnormal",
              fixed("fp.isSubnormal", 1, [](M m, L a) { return m->make_fp_issubnormal(a[0]); }));
  add_handler("fp.isNormal",
              fixed("fp.isNormal", 1, [](M m, L a) { return m->make_fp_isnormal(a[0]); }));
  add_handler("fp.isPositive",
              fixed("fp.isPositive", 1, [](M m, L a) { return m->make_fp_ispos(a[0]); }));
  add_handler("fp.isNegative",
              fixed("fp.isNegative", 1, [](M m, L a) { return m->make_fp_isneg(a[0]); }));
  add_handler("fp", new FpNumHandler());
  add_handler("NaN", new FormatConstHandler(
                         "NaN", [](M m, uint64_t e, uint64_t w) { return m->make_fp_nan(e, w); }));
  add_handler("+oo", new FormatConstHandler("+oo", [](M m, uint64_t e, uint64_t w) {
                return m->make_fp_plus_inf(e, w);
              }));
  add_handler("-oo", new FormatConstHandler("-oo", [](M m, uint64_t e, uint64_t w) {
                return m->make_fp_minus_inf(e, w);
              }));
  add_handler("+zero", new FormatConstHandler("+zero", [](M m, uint64_t e, uint64_t w) {
                return zero(m, e, w, false);
              }));
  add_handler("-zero", new FormatConstHandler("-zero", [](M m, uint64_t e, uint64_t w) {
                return zero(m, e, w, true);
              }));
  add_handler("to_fp", new ToFpHandler());
  add_handler("to_fp_unsigned", new ToFpUnsignedHandler());
  add_handler("fp.to_sbv", new FpToBvHandler("fp.to_sbv", false));
  add_handler("fp.to_ubv", new FpToBvHandler("fp.to_ubv", true));
}

}  // namespace brox
