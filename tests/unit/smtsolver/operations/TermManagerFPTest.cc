/*
 * Tests the floating-point part of the term manager. A table drives the operators indexed by one
 * format, given as exponent and mantissa widths; conversions, whose symbols carry further widths,
 * are tested one by one. Makers read the format from a floating-point operand, choose or create
 * the symbol, and then apply it under the type check. The last tests cover rounding modes and
 * numerals, which are stored as bit patterns and named by pattern and format. Checks on the
 * signature and caches show which failures leave a symbol behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/terms/TermManager.h"
#include "unit/smtsolver/terms/error_text.h"

namespace {

using brox::DataType;
using brox::QNumber;
using brox::Symbol;
using brox::SymbolTag;
using brox::Term_;
using brox::TermManager;

struct FPTest : ::testing::Test {
  // Keep this first: the sorts and terms below are created through it during member
  // initialisation.
  TermManager tm;
  const Term_* var(const char* name, const DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  // The mantissa width counts stored bits without the sign, so a value takes 1 + 8 + 23 = 32 bits
  // here and 1 + 11 + 52 = 64 bits in f64.
  const DataType* f32 = tm.get_fp_type(8, 23);
  const DataType* f64 = tm.get_fp_type(11, 52);
  const Term_* a = var("a", f32);
  const Term_* b = var("b", f32);
  const Term_* d = var("d", f64);
  const Term_* rne = tm.make_fprounding_even();
  const Term_* x = var("x", tm.int_type);
  // As wide as an f32 pattern, which makes it a valid operand for the conversions from bit
  // vectors.
  const Term_* v32 = var("v32", tm.get_bv_type(32));

  // The sort (args...) -> result of a symbol.
  const DataType* fn(std::vector<const DataType*> args, const DataType* result) {
    return tm.get_function_type(args, result);
  }
};

using TermManagerFPRecogniser = bool (TermManager::*)(const Symbol*, uint64_t*, uint64_t*) const;

// Numbers beyond a 32-bit long are read from text.
QNumber num(const char* text) {
  // from_str is called on a temporary and its result is returned by value.
  return QNumber().from_str(text);
}

// One row per format-indexed operator: how to build it on single-precision
// operands, and what comes out.
struct FormatOp {
  const char* name;  // base word
  TermManagerFPRecogniser is;
  SymbolTag::tag tag;
  // Shape of the operator's sort: CMP and PREDICATE give Bool, the others give the operand format,
  // and the ROUNDED ones take a rounding mode as first argument.
  enum { CMP, UNARY, BINARY, ROUNDED_UNARY, ROUNDED_BINARY, PREDICATE } shape;
};

// Derives the recogniser and the tag from short words, so that OP("fplt", lt, FP_LT, CMP) refers
// to is_fp_lt and SymbolTag::FP_LT.
#define OP(word, op, TAG, shape) \
  { word, &TermManager::is_fp_##op, SymbolTag::TAG, FormatOp::shape }
const std::vector<FormatOp> kFormatOps = {
    OP("fpeq", equal, FP_EQ, CMP),
    OP("fplt", lt, FP_LT, CMP),
    OP("fple", le, FP_LE, CMP),
    OP("fpneg", neg, FP_NEG, UNARY),
    OP("fpadd", add, FP_ADD, ROUNDED_BINARY),
    OP("fpsub", sub, FP_SUB, ROUNDED_BINARY),
    OP("fpmul", mul, FP_MUL, ROUNDED_BINARY),
    OP("fpdiv", div, FP_DIV, ROUNDED_BINARY),
    OP("fpsqrt", sqrt, FP_SQRT, ROUNDED_UNARY),
    OP("fpabs", abs, FP_ABS, UNARY),
    OP("fpmin", min, FP_MIN, BINARY),
    OP("fpmax", max, FP_MAX, BINARY),
    OP("fproundtoint", round_to_int, FP_ROUND_TO_INT, ROUNDED_UNARY),
    OP("fpisnan", isnan, FP_ISNAN, PREDICATE),
    OP("fpisinf", isinf, FP_ISINF, PREDICATE),
    OP("fpiszero", iszero, FP_ISZERO, PREDICATE),
    OP("fpissubnormal", issubnormal, FP_ISSUBNORMAL, PREDICATE),
    OP("fpisnormal", isnormal, FP_ISNORMAL, PREDICATE),
    OP("fpisneg", isneg, FP_ISNEG, PREDICATE),
    OP("fpispos", ispos, FP_ISPOS, PREDICATE),
};
#undef OP

// Maps a table name to its maker. The makers differ in signature, so a single member pointer type
// would not do; operands a maker has no use for are ignored. A name that matches no line falls
// through to make_fp_ispos, so a new table row needs a line here too.
const Term_* build(TermManager& tm, const std::string& word, const Term_* rm, const Term_* p,
                   const Term_* q) {
  if (word == "fpeq") return tm.make_fp_equal(p, q);
  if (word == "fplt") return tm.make_fp_lt(p, q);
  if (word == "fple") return tm.make_fp_le(p, q);
  if (word == "fpneg") return tm.make_fp_neg(p);
  if (word == "fpadd") return tm.make_fp_add(rm, p, q);
  if (word == "fpsub") return tm.make_fp_sub(rm, p, q);
  if (word == "fpmul") return tm.make_fp_mul(rm, p, q);
  if (word == "fpdiv") return tm.make_fp_div(rm, p, q);
  if (word == "fpsqrt") return tm.make_fp_sqrt(rm, p);
  if (word == "fpabs") return tm.make_fp_abs(p);
  if (word == "fpmin") return tm.make_fp_min(p, q);
  if (word == "fpmax") return tm.make_fp_max(p, q);
  if (word == "fproundtoint") return tm.make_fp_round_to_int(rm, p);
  if (word == "fpisnan") return tm.make_fp_isnan(p);
  if (word == "fpisinf") return tm.make_fp_isinf(p);
  if (word == "fpiszero") return tm.make_fp_iszero(p);
  if (word == "fpissubnormal") return tm.make_fp_issubnormal(p);
  if (word == "fpisnormal") return tm.make_fp_isnormal(p);
  if (word == "fpisneg") return tm.make_fp_isneg(p);
  return tm.make_fp_ispos(p);
}

TEST_F(FPTest, EveryFormatOperatorBuildsItsTermAndIsRecognised) {
  const DataType* rm = tm.get_fprounding_type();
  for (const FormatOp& op : kFormatOps) {
    SCOPED_TRACE(op.name);
    const Term_* t = build(tm, op.name, rne, a, b);
    // Same operator and same operands must give back the same shared term.
    EXPECT_EQ(t, build(tm, op.name, rne, a, b));
    const Symbol* s = t->get_symbol();
    EXPECT_EQ(std::string(s->get_name()), std::string("`") + op.name + "_8_23`");
    // The expected sort is rebuilt from the shape alone, so a row with the wrong shape fails the
    // comparison below.
    const DataType* sort = nullptr;
    switch (op.shape) {
      case FormatOp::CMP:
        sort = fn({f32, f32}, tm.bool_type);
        break;
      case FormatOp::UNARY:
        sort = fn({f32}, f32);
        break;
      case FormatOp::BINARY:
        sort = fn({f32, f32}, f32);
        break;
      case FormatOp::ROUNDED_UNARY:
        sort = fn({rm, f32}, f32);
        break;
      case FormatOp::ROUNDED_BINARY:
        sort = fn({rm, f32, f32}, f32);
        break;
      case FormatOp::PREDICATE:
        sort = fn({f32}, tm.bool_type);
        break;
    }
    EXPECT_EQ(s->get_type(), sort);
    EXPECT_EQ(tm.get_tag(s), op.tag);
    EXPECT_TRUE(tm.is_interpreted(s));
    uint64_t e = 0, m = 0;
    EXPECT_TRUE((tm.*op.is)(s, &e, &m));
    EXPECT_EQ(e, 8u);
    EXPECT_EQ(m, 23u);
    // Both format outputs are optional.
    EXPECT_TRUE((tm.*op.is)(s, nullptr, nullptr));
    for (const FormatOp& other : kFormatOps) {
      if (&other == &op) continue;
      uint64_t untouched = 77;
      // One variable serves for both outputs, so a write to either would disturb the 77.
      EXPECT_FALSE((tm.*other.is)(s, &untouched, &untouched)) << other.name;
      EXPECT_EQ(untouched, 77u);
    }
    // Conversions, and operators of the other theories, keep separate tables and must not claim
    // this symbol.
    EXPECT_FALSE(tm.is_fp_cast(s) || tm.is_fp_to_bv(s) || tm.is_fp_as_ieeebv(s) ||
                 tm.is_fp_from_sbv(s) || tm.is_bv_add(s) || tm.is_int_to_bv(s));
    // The double-precision operands take the other format's symbol.
    const Term_* t64 = build(tm, op.name, rne, d, d);
    EXPECT_NE(t64->get_symbol(), s);
    EXPECT_EQ(std::string(t64->get_symbol()->get_name()), std::string("`") + op.name + "_11_52`");
  }
}

TEST_F(FPTest, SymbolsAreCachedPerFormat) {
  const Symbol* add = tm.make_fp_add_symbol(8, 23);
  const size_t symbols = tm.signature->size();
  EXPECT_EQ(tm.make_fp_add_symbol(8, 23), add);
  EXPECT_EQ(tm.signature->size(), symbols);
  // The back quotes belong to the name, so a lookup without them finds nothing.
  EXPECT_EQ(tm.signature->get_symbol("`fpadd_8_23`"), add);
  EXPECT_EQ(tm.signature->get_symbol("fpadd_8_23"), nullptr);
  EXPECT_NE(tm.make_fp_add_symbol(11, 52), add);
  EXPECT_EQ(tm.make_fp_add(rne, a, b)->get_symbol(), add);
  // The shared makers fill the maps they are given.
  EXPECT_EQ(
      tm.make_fp_symbol("fpadd", SymbolTag::FP_ADD, 2, tm.fp_add_symbols, tm.fp_add_formats, 8, 23),
      add);
  // The format table can be queried directly; null skips the mantissa width.
  uint64_t e = 0;
  EXPECT_TRUE(tm.is_fp_symbol(tm.fp_add_formats, add, &e, nullptr));
  EXPECT_EQ(e, 8u);
}

TEST_F(FPTest, ConversionsBetweenFormats) {
  // Source format first, then target. The conversion names have a double underscore after the base
  // word, unlike the operators indexed by one format.
  const Symbol* cast = tm.make_fp_cast_symbol(8, 23, 11, 52);
  EXPECT_STREQ(cast->get_name(), "`fpcast__8_23_11_52`");
  EXPECT_EQ(cast->get_type(), fn({tm.get_fprounding_type(), f32}, f64));
  EXPECT_EQ(tm.get_tag(cast), SymbolTag::FP_CAST);
  uint64_t e1 = 0, m1 = 0, e2 = 0, m2 = 0;
  EXPECT_TRUE(tm.is_fp_cast(cast, &e1, &m1, &e2, &m2));
  EXPECT_EQ(std::vector<uint64_t>({e1, m1, e2, m2}), std::vector<uint64_t>({8, 23, 11, 52}));
  // The maker is given the target format alone and reads the source format, 8 and 23, from a.
  const Term_* t = tm.make_fp_cast(11, 52, rne, a);
  EXPECT_EQ(t->get_symbol(), cast);
  EXPECT_EQ(t->get_type(), f64);
  // The opposite direction uses the same four numbers in another order and must be a different
  // symbol.
  EXPECT_NE(tm.make_fp_cast_symbol(11, 52, 8, 23), cast);
}

TEST_F(FPTest, ConversionsWithBitVectors) {
  const DataType* rm = tm.get_fprounding_type();
  const DataType* bv32 = tm.get_bv_type(32);
  const Symbol* sbv = tm.make_fp_from_sbv_symbol(32, 8, 23);
  const Symbol* ubv = tm.make_fp_from_ubv_symbol(32, 8, 23);
  EXPECT_STREQ(sbv->get_name(), "`fpfromsbv__32_8_23`");
  EXPECT_STREQ(ubv->get_name(), "`fpfromubv__32_8_23`");
  // Signed and unsigned conversions agree in indices and sort, so they need separate symbols and
  // recognisers.
  EXPECT_NE(sbv, ubv);
  EXPECT_EQ(sbv->get_type(), fn({rm, bv32}, f32));
  uint64_t w = 0, e = 0, m = 0;
  EXPECT_TRUE(tm.is_fp_from_sbv(sbv, &w, &e, &m));
  EXPECT_EQ(std::vector<uint64_t>({w, e, m}), std::vector<uint64_t>({32, 8, 23}));
  EXPECT_FALSE(tm.is_fp_from_ubv(sbv));
  EXPECT_TRUE(tm.is_fp_from_ubv(ubv));
  EXPECT_EQ(tm.make_fp_from_sbv(8, 23, rne, v32)->get_symbol(), sbv);
  EXPECT_EQ(tm.make_fp_from_ubv(8, 23, rne, v32)->get_type(), f32);

  const Symbol* to_bv = tm.make_fp_to_bv_symbol(8, 23, 32);
  EXPECT_STREQ(to_bv->get_name(), "`fptobv__8_23_32`");
  EXPECT_EQ(to_bv->get_type(), fn({rm, f32}, bv32));
  // The outputs follow the order of the symbol's indices, format before width here, whereas the
  // conversions from bit vectors report the width first.
  EXPECT_TRUE(tm.is_fp_to_bv(to_bv, &e, &m, &w));
  EXPECT_EQ(std::vector<uint64_t>({e, m, w}), std::vector<uint64_t>({8, 23, 32}));
  EXPECT_EQ(tm.make_fp_to_bv(16, rne, a)->get_type(), tm.get_bv_type(16));

  // No rounding mode is involved, since the bits are only reinterpreted. The width follows from
  // the format: 1 + 8 + 23 = 32.
  const Symbol* as_bv = tm.make_fp_as_ieeebv_symbol(8, 23);
  EXPECT_STREQ(as_bv->get_name(), "`fpasbv__8_23_32`");
  EXPECT_EQ(as_bv->get_type(), fn({f32}, bv32));
  EXPECT_EQ(tm.get_tag(as_bv), SymbolTag::FP_AS_IEEEBV);
  const Symbol* from_bv = tm.make_fp_from_ieeebv_symbol(8, 23);
  EXPECT_STREQ(from_bv->get_name(), "`fpfromieeebv__32_8_23`");
  EXPECT_EQ(from_bv->get_type(), fn({bv32}, f32));
  uint64_t e2 = 0, m2 = 0;
  EXPECT_TRUE(tm.is_fp_as_ieeebv(as_bv, &e, &m));
  EXPECT_TRUE(tm.is_fp_from_ieeebv(from_bv, &e2, &m2));
  EXPECT_EQ(std::vector<uint64_t>({e, m, e2, m2}), std::vector<uint64_t>({8, 23, 8, 23}));
  EXPECT_FALSE(tm.is_fp_from_ieeebv(as_bv));
  // For the double-precision operand the width is 1 + 11 + 52 = 64.
  EXPECT_EQ(tm.make_fp_as_ieeebv(d)->get_type(), tm.get_bv_type(64));
  EXPECT_EQ(tm.make_fp_from_ieeebv(8, 23, v32)->get_symbol(), from_bv);
}

TEST_F(FPTest, OperandsOfTheWrongSortAreTypeErrors) {
  const std::string sx = x->to_shallow_str();
  const std::string not_fp = "type error. term " + sx + " is not a FP";
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_add(rne, x, b); }), not_fp);
  // The makers for predicates and arithmetic report a non-floating operand with the same text.
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_isnan(x); }), not_fp);
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_cast(11, 52, rne, x); }), not_fp);
  // A bit vector of 32 bits is still not a floating-point term, although an f32 has as many bits.
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_to_bv(8, rne, v32); }),
            "type error. term " + v32->to_shallow_str() + " is not a FP");
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_from_sbv(8, 23, rne, x); }),
            "type error. term " + sx + " is not a BV");
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_from_ubv(8, 23, rne, a); }),
            "type error. term " + a->to_shallow_str() + " is not a BV");
  // The width must match the format exactly: one bit less, one bit more and a term that is no bit
  // vector all give the same message.
  for (const Term_* t : {var("v31", tm.get_bv_type(31)), var("v33", tm.get_bv_type(33)), a}) {
    EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_from_ieeebv(8, 23, t); }),
              "type error. term " + t->to_shallow_str() + " is not of the correct BV type");
  }
  // The operand is checked before the symbol is made, so three refusals leave no trace in the
  // signature.
  EXPECT_EQ(tm.signature->get_symbol("`fpfromieeebv__32_8_23`"), nullptr);
  // A sort shaped like a floating-point or bit-vector sort whose format or
  // width was never recorded has no symbol to pick.
  const Term_* odd_fp = var("odd_fp", tm.get_compound_type({tm.fp_type, tm.int_type}));
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_neg(odd_fp); }),
            "type error. term " + odd_fp->to_shallow_str() + " is not a FP");
  const Term_* odd_bv = var("odd_bv", tm.get_compound_type({tm.bv_type, tm.int_type}));
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_from_sbv(8, 23, rne, odd_bv); }),
            "type error. term " + odd_bv->to_shallow_str() + " is not a BV");
}

TEST_F(FPTest, OtherOperandsAreLeftToTheTypeCheckAfterTheSymbolIsMade) {
  // The format comes from a, so the symbol for 8 and 23 is made first, and applying it to the
  // double-precision d then fails in the type check.
  const std::string mixed = error_of<TermManager::error>([&] { tm.make_fp_add(rne, a, d); });
  EXPECT_EQ(mixed.rfind("type error. term ", 0), 0u) << mixed;
  EXPECT_NE(mixed.find("make_fp_add"), std::string::npos) << mixed;
  EXPECT_NE(tm.signature->get_symbol("`fpadd_8_23`"), nullptr);
  // A floating-point term stands where the rounding mode belongs. The maker does not look at that
  // argument itself, so the type check reports it.
  const std::string bad_rm = error_of<TermManager::error>([&] { tm.make_fp_sub(a, a, b); });
  EXPECT_NE(bad_rm.find("make_fp_sub"), std::string::npos) << bad_rm;
  tm.typecheck_enabled = false;
  // With checking off the mixed application is built, and its sort is the result sort of the
  // symbol chosen from a.
  EXPECT_EQ(tm.make_fp_add(rne, a, d)->get_type(), f32);
}

TEST_F(FPTest, TooSmallTargetFormatsFailInTheSortMaker) {
  // An exponent width of 1 is refused while the target sort is being made, which happens before a
  // cast symbol or its format is recorded.
  const std::string msg = error_of<TermManager::error>([&] { tm.make_fp_cast(1, 52, rne, a); });
  EXPECT_NE(msg.find("too small exponent and/or mantissa width"), std::string::npos) << msg;
  EXPECT_TRUE(tm.fp_cast_symbols.size() == 0 && tm.fp_cast_formats.size() == 0);
}

// Rounding-mode constants and numerals.

TEST_F(FPTest, RoundingModeConstants) {
  // One rounding mode reached three ways: as a term, through the getter and through the symbol
  // maker. All three must lead to the same symbol.
  struct Mode {
    const Term_* term;
    const Symbol* got;
    const Symbol* made;
    const char* name;
  };
  const std::vector<Mode> modes = {
      {tm.make_fprounding_even(), tm.get_fprounding_even(), tm.make_fprounding_even_symbol(),
       "`fprounding_even`"},
      {tm.make_fprounding_zero(), tm.get_fprounding_zero(), tm.make_fprounding_zero_symbol(),
       "`fprounding_zero`"},
      {tm.make_fprounding_plus_inf(), tm.get_fprounding_plus_inf(),
       tm.make_fprounding_plus_inf_symbol(), "`fprounding_plus_inf`"},
      {tm.make_fprounding_minus_inf(), tm.get_fprounding_minus_inf(),
       tm.make_fprounding_minus_inf_symbol(), "`fprounding_minus_inf`"},
  };
  using Is = bool (TermManager::*)(const Symbol*) const;
  // Listed in the order of modes, so recogniser j must accept mode i exactly when i equals j.
  const Is recognisers[] = {&TermManager::is_fprounding_even, &TermManager::is_fprounding_zero,
                            &TermManager::is_fprounding_plus_inf,
                            &TermManager::is_fprounding_minus_inf};
  for (size_t i = 0; i < modes.size(); ++i) {
    SCOPED_TRACE(modes[i].name);
    EXPECT_EQ(modes[i].term->get_symbol(), modes[i].got);
    EXPECT_EQ(modes[i].made, modes[i].got);
    EXPECT_STREQ(modes[i].got->get_name(), modes[i].name);
    EXPECT_EQ(modes[i].term->get_type(), tm.get_fprounding_type());
    // The modes carry no operator tag, so code that switches on tags cannot identify them; the
    // recognisers do.
    EXPECT_EQ(tm.get_tag(modes[i].got), SymbolTag::UNKNOWN);
    for (size_t j = 0; j < modes.size(); ++j) {
      EXPECT_EQ((tm.*recognisers[j])(modes[i].got), i == j);
    }
  }
}

TEST_F(FPTest, NumeralsAreNamedByPatternAndFormat) {
  const Term_* zero = tm.make_fp_bits_number(QNumber(0), 8, 23);
  EXPECT_STREQ(zero->get_symbol()->get_name(), "0_8_23");
  EXPECT_EQ(zero->get_type(), f32);
  EXPECT_EQ(tm.make_fp_bits_number(QNumber(0), 8, 23), zero);
  // The recorded value is the bit pattern read as an integer, not the number it represents.
  EXPECT_EQ(tm.number_values[zero->get_symbol()], QNumber(0));
  EXPECT_TRUE(tm.is_interpreted(zero->get_symbol()));
  EXPECT_NE(tm.make_fp_bits_number(QNumber(0), 11, 52), zero);

  struct Case {
    const Term_* t;
    const char* name;
  };
  // Infinity has all exponent bits set and an empty mantissa. For 8 and 23 that is 255 * 2^23 =
  // 2139095040; the sign adds 2^31, giving 4286578688, and this NaN adds 1 more. For 3 and 4 the
  // NaN is 128 + 7 * 16 + 1 = 241. The last row needs 128 bits, so patterns are not limited to a
  // machine word.
  for (const Case& c : {
           Case{tm.make_fp_plus_inf(8, 23), "2139095040_8_23"},
           Case{tm.make_fp_minus_inf(8, 23), "4286578688_8_23"},
           Case{tm.make_fp_nan(8, 23), "4286578689_8_23"},
           Case{tm.make_fp_plus_inf(11, 52), "9218868437227405312_11_52"},
           Case{tm.make_fp_nan(11, 52), "18442240474082181121_11_52"},
           Case{tm.make_fp_plus_inf(5, 10), "31744_5_10"},
           Case{tm.make_fp_nan(3, 4), "241_3_4"},
           Case{tm.make_fp_plus_inf(15, 112), "170135991163610696904058773219554885632_15_112"},
       }) {
    EXPECT_STREQ(c.t->get_symbol()->get_name(), c.name);
  }
  // Every NaN pattern is a numeral of its own.
  const Term_* other_nan = tm.make_fp_bits_number(num("4294967295"), 8, 23);
  EXPECT_NE(other_nan, tm.make_fp_nan(8, 23));
}

TEST_F(FPTest, RationalNumeralsRoundUnderTheGivenMode) {
  // 1/3 has no finite binary expansion. Its two neighbours have the patterns 1051372202 and
  // 1051372203, and the upper one is nearer. Rounding to even and towards plus infinity therefore
  // agree, as do rounding to zero and towards minus infinity for this positive value.
  const QNumber third(1, 3);
  EXPECT_STREQ(tm.make_fp_rat_number(third, 8, 23, rne)->get_symbol()->get_name(),
               "1051372203_8_23");
  EXPECT_STREQ(
      tm.make_fp_rat_number(third, 8, 23, tm.make_fprounding_plus_inf())->get_symbol()->get_name(),
      "1051372203_8_23");
  EXPECT_STREQ(
      tm.make_fp_rat_number(third, 8, 23, tm.make_fprounding_zero())->get_symbol()->get_name(),
      "1051372202_8_23");
  EXPECT_STREQ(
      tm.make_fp_rat_number(third, 8, 23, tm.make_fprounding_minus_inf())->get_symbol()->get_name(),
      "1051372202_8_23");
  // 1 is exact in binary, with exponent field 1023 and an empty mantissa: 1023 * 2^52 =
  // 4607182418800017408.
  EXPECT_EQ(tm.make_fp_rat_number(QNumber(1), 11, 52, rne),
            tm.make_fp_bits_number(num("4607182418800017408"), 11, 52));
  // A variable of the rounding-mode sort is well sorted but names no concrete mode, so the numeral
  // cannot be computed.
  const Term_* r = var("r", tm.get_fprounding_type());
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_rat_number(third, 8, 23, r); }),
            "unsupported rounding mode: " + r->to_shallow_str());
}

TEST_F(FPTest, NumeralErrors) {
  // Taken before the failing calls, to show further down that none of them added a symbol.
  const size_t symbols = tm.signature->size();
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_bits_number(QNumber(1, 2), 8, 23); }),
            "can't make a FP number from a fractional number: 1/2");
  // Both complaints would apply to -1/2, and the fraction is reported first.
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_bits_number(QNumber(-1, 2), 8, 23); }),
            "can't make a FP number from a fractional number: -1/2");
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_fp_bits_number(QNumber(-1), 8, 23); }),
            "can't make a FP number from a negative number: -1");
  // The does-not-fit error is a plain solver exception.
  const auto too_big = [&] { tm.make_fp_bits_number(num("4294967296"), 8, 23); };
  EXPECT_EQ(error_of(too_big), "the number 4294967296 doesn't fit in 32 bits");
  try {
    too_big();
  } catch (const brox::Exception& e) {
    EXPECT_EQ(dynamic_cast<const TermManager::error*>(&e), nullptr);
  }
  // 2^64, one past the largest pattern of the 64-bit format.
  EXPECT_EQ(error_of([&] { tm.make_fp_bits_number(num("18446744073709551616"), 11, 52); }),
            "the number 18446744073709551616 doesn't fit in 64 bits");
  EXPECT_EQ(tm.signature->size(), symbols);

  // Takes the name of pattern 1 in this format, so the numeral cannot be created with its own
  // sort.
  tm.make_symbol("1_8_23", tm.int_type);
  EXPECT_EQ(
      error_of<TermManager::error>([&] { tm.make_fp_bits_number(QNumber(1), 8, 23); }),
      "a symbol for 1_8_23 already exists, but it has the wrong type: " + tm.int_type->to_str());

  // Turning the type check off also lifts the sign check, and the minus sign ends up in the name.
  tm.typecheck_enabled = false;
  EXPECT_STREQ(tm.make_fp_bits_number(QNumber(-1), 8, 23)->get_symbol()->get_name(), "-1_8_23");
}

}  // namespace
