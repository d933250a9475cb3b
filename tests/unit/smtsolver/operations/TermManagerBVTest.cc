/*
 * Tests the bit-vector operators and numerals of the term manager. A table drives the operators
 * indexed by one width, while concatenation, extraction, rotation and extension, which carry
 * several indices, have tests of their own. Operator tests follow one path: build a term, check
 * its sort, symbol name and tag, then read the indices back through the recogniser. The error
 * tests also look in the signature, because some rejected calls leave a symbol behind and others
 * must not.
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

// Whether the error f throws is the manager's own class (true) or a plain
// solver exception (false); range errors must be the latter.
bool throws_manager_error(const std::function<void()>& f) {
  try {
    f();
  } catch (const brox::Exception& e) {
    // The exception is caught by reference and keeps its dynamic type, so the cast gives null
    // exactly when it is not a manager error.
    return dynamic_cast<const TermManager::error*>(&e) != nullptr;
  }
  // Reached when f returns normally. The recorded failure matters because the false returned below
  // would otherwise satisfy an EXPECT_FALSE.
  ADD_FAILURE() << "no error";
  return false;
}

struct BVTest : ::testing::Test {
  // Declared first because the variables below are initialised in order and need a live manager.
  TermManager tm;
  const Term_* var(const char* name, const DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  // a8 and b8 agree in width, c4 and d16 differ from them to provoke mismatches and mixed widths,
  // and x is an Int for the operand errors.
  const Term_* a8 = var("a8", tm.get_bv_type(8));
  const Term_* b8 = var("b8", tm.get_bv_type(8));
  const Term_* c4 = var("c4", tm.get_bv_type(4));
  const Term_* d16 = var("d16", tm.get_bv_type(16));
  const Term_* x = var("x", tm.int_type);
};

using Binary = const Term_* (TermManager::*)(const Term_*, const Term_*);
using Unary = const Term_* (TermManager::*)(const Term_*);
using Recogniser = bool (TermManager::*)(const Symbol*, uint64_t*) const;

// One row per operator indexed by a single width. Exactly one of binary and unary is set, and the
// test reads the arity from which one is not null.
struct SingleWidthOp {
  const char* name;
  Binary binary;
  Unary unary;
  Recogniser is;
  SymbolTag::tag tag;
  // Sort of the result relative to the operands: the same width, Bool, or a bit vector of width 1.
  enum { SAME, BOOL, ONE_BIT } result;
};

using R = SingleWidthOp;
// The name is the part between "`bv" and the width, so "add" at width 8 must give `bvadd_8`. A new
// row is automatically checked against the recognisers of all the others.
const std::vector<SingleWidthOp> kSingleWidthOps = {
    {"not", nullptr, &TermManager::make_bv_not, &TermManager::is_bv_not, SymbolTag::BV_NOT,
     R::SAME},
    {"and", &TermManager::make_bv_and, nullptr, &TermManager::is_bv_and, SymbolTag::BV_AND,
     R::SAME},
    {"or", &TermManager::make_bv_or, nullptr, &TermManager::is_bv_or, SymbolTag::BV_OR, R::SAME},
    {"xor", &TermManager::make_bv_xor, nullptr, &TermManager::is_bv_xor, SymbolTag::BV_XOR,
     R::SAME},
    {"ult", &TermManager::make_bv_ult, nullptr, &TermManager::is_bv_ult, SymbolTag::BV_ULT,
     R::BOOL},
    {"slt", &TermManager::make_bv_slt, nullptr, &TermManager::is_bv_slt, SymbolTag::BV_SLT,
     R::BOOL},
    {"ule", &TermManager::make_bv_ule, nullptr, &TermManager::is_bv_ule, SymbolTag::BV_ULE,
     R::BOOL},
    {"sle", &TermManager::make_bv_sle, nullptr, &TermManager::is_bv_sle, SymbolTag::BV_SLE,
     R::BOOL},
    {"comp", &TermManager::make_bv_comp, nullptr, &TermManager::is_bv_comp, SymbolTag::BV_COMP,
     R::ONE_BIT},
    {"neg", nullptr, &TermManager::make_bv_neg, &TermManager::is_bv_neg, SymbolTag::BV_NEG,
     R::SAME},
    {"add", &TermManager::make_bv_add, nullptr, &TermManager::is_bv_add, SymbolTag::BV_ADD,
     R::SAME},
    {"sub", &TermManager::make_bv_sub, nullptr, &TermManager::is_bv_sub, SymbolTag::BV_SUB,
     R::SAME},
    {"mul", &TermManager::make_bv_mul, nullptr, &TermManager::is_bv_mul, SymbolTag::BV_MUL,
     R::SAME},
    {"udiv", &TermManager::make_bv_udiv, nullptr, &TermManager::is_bv_udiv, SymbolTag::BV_UDIV,
     R::SAME},
    {"sdiv", &TermManager::make_bv_sdiv, nullptr, &TermManager::is_bv_sdiv, SymbolTag::BV_SDIV,
     R::SAME},
    {"urem", &TermManager::make_bv_urem, nullptr, &TermManager::is_bv_urem, SymbolTag::BV_UREM,
     R::SAME},
    {"srem", &TermManager::make_bv_srem, nullptr, &TermManager::is_bv_srem, SymbolTag::BV_SREM,
     R::SAME},
    {"lshl", &TermManager::make_bv_lshl, nullptr, &TermManager::is_bv_lshl, SymbolTag::BV_LSHL,
     R::SAME},
    {"lshr", &TermManager::make_bv_lshr, nullptr, &TermManager::is_bv_lshr, SymbolTag::BV_LSHR,
     R::SAME},
    {"ashr", &TermManager::make_bv_ashr, nullptr, &TermManager::is_bv_ashr, SymbolTag::BV_ASHR,
     R::SAME},
};

TEST_F(BVTest, EverySingleWidthOperatorBuildsItsTermAndIsRecognised) {
  for (const SingleWidthOp& op : kSingleWidthOps) {
    SCOPED_TRACE(op.name);
    const Term_* t = op.binary ? (tm.*op.binary)(a8, b8) : (tm.*op.unary)(a8);
    // Comparisons such as ult give Bool, whereas comp gives a one-bit vector, which is a different
    // sort.
    const DataType* expected = op.result == SingleWidthOp::BOOL      ? tm.bool_type
                               : op.result == SingleWidthOp::ONE_BIT ? tm.get_bv_type(1)
                                                                     : tm.get_bv_type(8);
    EXPECT_EQ(t->get_type(), expected);
    // Building the same application twice must return the same pointer, since terms are shared.
    EXPECT_EQ(t, op.binary ? (tm.*op.binary)(a8, b8) : (tm.*op.unary)(a8));
    const Symbol* s = t->get_symbol();
    EXPECT_EQ(std::string(s->get_name()), std::string("`bv") + op.name + "_8`");
    EXPECT_EQ(s->get_arity(), op.binary ? 2u : 1u);
    EXPECT_EQ(tm.get_tag(s), op.tag);
    EXPECT_TRUE(tm.is_interpreted(s));
    uint64_t w = 0;
    EXPECT_TRUE((tm.*op.is)(s, &w));
    EXPECT_EQ(w, 8u);
    // The width output is optional; a null pointer asks for the yes or no answer alone.
    EXPECT_TRUE((tm.*op.is)(s, nullptr));
    // With 20 rows this makes 19 negative checks per operator. They catch a recogniser that looks
    // in another operator's table, and 77 shows that a refusal does not write the output.
    for (const SingleWidthOp& other : kSingleWidthOps) {
      if (&other == &op) continue;
      uint64_t untouched = 77;
      EXPECT_FALSE((tm.*other.is)(s, &untouched)) << other.name;
      EXPECT_EQ(untouched, 77u);
    }
    EXPECT_FALSE(tm.is_bv_concat(s) || tm.is_bv_extract(s) || tm.is_bv_rotate_left(s) ||
                 tm.is_bv_zero_extend(s) || tm.is_array_read(s));
  }
}

TEST_F(BVTest, SymbolsAreCachedPerWidth) {
  const Symbol* add8 = tm.make_bv_add_symbol(8);
  // The signature size is taken after the first request, so an equal size later proves that the
  // repeat came from the cache.
  const size_t symbols = tm.signature->size();
  EXPECT_EQ(tm.make_bv_add_symbol(8), add8);
  EXPECT_EQ(tm.signature->size(), symbols);
  const Symbol* add16 = tm.make_bv_add_symbol(16);
  EXPECT_NE(add16, add8);
  EXPECT_STREQ(add16->get_name(), "`bvadd_16`");
  EXPECT_EQ(tm.make_bv_add(d16, d16)->get_symbol(), add16);
  uint64_t w = 0;
  EXPECT_TRUE(tm.is_bv_add(add16, &w));
  EXPECT_EQ(w, 16u);
  // The sort shape is bv(w), bv(w) -> bv(w).
  const DataType* sort = add16->get_type();
  // Four components are the application head, two operands and the result.
  ASSERT_EQ(sort->get_num_components(), 4u);
  EXPECT_EQ(sort->get_component(0), tm.universe->get_application_type());
  EXPECT_EQ(sort->get_component(3), tm.get_bv_type(16));
}

TEST_F(BVTest, OperandsThatAreNotBitVectorsAreTypeErrors) {
  const std::string shallow = x->to_shallow_str();
  // The wording depends on the maker: the two-operand makers say "bit vector" and the unary and
  // indexed ones say "bit-vector". Both spellings are pinned here.
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_bv_and(x, a8); }),
            "type error. term " + shallow + " is not a bit vector");
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_bv_not(x); }),
            "type error. term " + shallow + " is not a bit-vector");
  // Concatenation needs the widths of both operands to choose its symbol, so a bad second operand
  // is reported here and not by the later type check.
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_bv_concat(a8, x); }),
            "type error. term " + shallow + " is not a bit vector");
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_bv_sign_extend(3, x); }),
            "type error. term " + shallow + " is not a bit-vector");
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_bv_rotate_right(3, x); }),
            "type error. term " + shallow + " is not a bit-vector");
}

TEST_F(BVTest, WidthMismatchIsRejectedByTheTypeCheckAfterTheSymbolIsMade) {
  // The symbol is chosen from the first operand, width 8, and applying it to d16 then fails. So
  // `bvand_8` exists afterwards while `bvand_16` was never requested.
  const std::string msg = error_of<TermManager::error>([&] { tm.make_bv_and(a8, d16); });
  EXPECT_EQ(msg.rfind("type error. term ", 0), 0u) << msg;
  EXPECT_NE(msg.find("(make_bv_and)"), std::string::npos) << msg;
  EXPECT_NE(tm.signature->get_symbol("`bvand_8`"), nullptr);
  EXPECT_EQ(tm.signature->get_symbol("`bvand_16`"), nullptr);
  // An Int as second operand takes the same path, which is why the message names the maker instead
  // of saying that x is not a bit vector.
  EXPECT_NE(error_of<TermManager::error>([&] { tm.make_bv_ult(a8, x); }).find("(make_bv_ult)"),
            std::string::npos);
}

TEST_F(BVTest, Concatenation) {
  const Term_* t = tm.make_bv_concat(a8, c4);
  // The result width is the sum of the operand widths, 8 + 4 = 12.
  EXPECT_EQ(t->get_type(), tm.get_bv_type(12));
  EXPECT_STREQ(t->get_symbol()->get_name(), "`bvconcat_8_4`");
  EXPECT_EQ(t->get_symbol(), tm.make_bv_concat_symbol(8, 4));
  // The order of the widths is part of the key: 4 then 8 also gives 12 bits but is another symbol.
  EXPECT_NE(tm.make_bv_concat_symbol(4, 8), t->get_symbol());
  EXPECT_EQ(tm.get_tag(t->get_symbol()), SymbolTag::BV_CONCAT);
  uint64_t w1 = 0, w2 = 0;
  EXPECT_TRUE(tm.is_bv_concat(t->get_symbol(), &w1, &w2));
  EXPECT_EQ(w1, 8u);
  EXPECT_EQ(w2, 4u);
  uint64_t third = 0;
  // The index record holds the result width as a third entry. The general lookup can read it, with
  // null for the entries not wanted.
  EXPECT_TRUE(tm.is_bv_symbol(t->get_symbol(), tm.bv_concat_indices, nullptr, nullptr, &third));
  EXPECT_EQ(third, 12u);
}

TEST_F(BVTest, Extraction) {
  // Bounds are inclusive with the high one first, so the width is high - low + 1: [7:0] gives 8,
  // [4:4] gives 1 and [11:4] gives 8.
  const Term_* full = tm.make_bv_extract(7, 0, a8);
  EXPECT_STREQ(full->get_symbol()->get_name(), "`bvextract_7_0_8`");
  EXPECT_EQ(full->get_type(), tm.get_bv_type(8));
  EXPECT_EQ(tm.make_bv_extract(4, 4, a8)->get_type(), tm.get_bv_type(1));
  EXPECT_EQ(tm.make_bv_extract(11, 4, d16)->get_type(), tm.get_bv_type(8));
  EXPECT_EQ(tm.make_bv_extract_symbol(7, 0, 8), full->get_symbol());
  EXPECT_NE(tm.make_bv_extract_symbol(7, 1, 8), full->get_symbol());
  // lo starts at 9 because the expected value is 0, which an initial 0 could not tell from an
  // output that was not written.
  uint64_t hi = 0, lo = 9, w = 0;
  EXPECT_TRUE(tm.is_bv_extract(full->get_symbol(), &hi, &lo, &w));
  EXPECT_EQ(hi, 7u);
  EXPECT_EQ(lo, 0u);
  EXPECT_EQ(w, 8u);

  // x is an Int, yet the complaint is about the range: an empty range is refused before the
  // operand's sort is looked at.
  EXPECT_EQ(error_of([&] { tm.make_bv_extract(3, 5, x); }),
            "bv extraction of an empty range: [3:5]");
  EXPECT_FALSE(throws_manager_error([&] { tm.make_bv_extract(3, 5, a8); }));
  // Bit positions run from 0 to 7 at width 8, so a high bound of 8 is the first one out of range.
  EXPECT_EQ(error_of([&] { tm.make_bv_extract(8, 0, a8); }),
            "range too large in bv extraction. arg has width 8, but range is [8:0]");
  EXPECT_FALSE(throws_manager_error([&] { tm.make_bv_extract(8, 0, a8); }));
  // Unlike a width mismatch, a refused range must not leave its symbol in the signature.
  EXPECT_EQ(tm.signature->get_symbol("`bvextract_8_0_8`"), nullptr);
  // The range [0:0] is not empty, so this call gets as far as the operand and fails with the
  // manager's own error class.
  EXPECT_TRUE(throws_manager_error([&] { tm.make_bv_extract(0, 0, x); }));
}

TEST_F(BVTest, RotationsAndExtensionsAreIndexedByAmountAndWidth) {
  // The amount is kept as given and not reduced modulo the width. Rotating 8 bits by 9 has the
  // same effect as by 1, but the two have different symbols.
  const Term_* rol9 = tm.make_bv_rotate_left(9, a8);
  EXPECT_STREQ(rol9->get_symbol()->get_name(), "`bvrol_9_8`");
  EXPECT_EQ(rol9->get_type(), tm.get_bv_type(8));
  EXPECT_NE(tm.make_bv_rotate_left(1, a8)->get_symbol(), rol9->get_symbol());
  EXPECT_EQ(tm.make_bv_rotate_left_symbol(9, 8), rol9->get_symbol());
  EXPECT_NE(tm.make_bv_rotate_right_symbol(9, 8), rol9->get_symbol());
  EXPECT_EQ(tm.get_tag(tm.make_bv_rotate_right_symbol(9, 8)), SymbolTag::BV_ROR);

  // Extending by 0 is allowed and keeps the width.
  EXPECT_EQ(tm.make_bv_zero_extend(0, a8)->get_type(), tm.get_bv_type(8));
  // The amount is the number of bits added, not the target width: 24 + 8 = 32. Names list the
  // amount before the operand width.
  const Term_* zext = tm.make_bv_zero_extend(24, a8);
  EXPECT_EQ(zext->get_type(), tm.get_bv_type(32));
  EXPECT_STREQ(zext->get_symbol()->get_name(), "`bvzext_24_8`");
  uint64_t amount = 0, w = 0;
  EXPECT_TRUE(tm.is_bv_zero_extend(zext->get_symbol(), &amount, &w));
  EXPECT_EQ(amount, 24u);
  EXPECT_EQ(w, 8u);
  // The outputs still hold the values from the successful call, and the failed one must leave them
  // so.
  EXPECT_FALSE(tm.is_bv_sign_extend(zext->get_symbol(), &amount, &w));
  EXPECT_EQ(amount, 24u);

  const Term_* sext = tm.make_bv_sign_extend(8, d16);
  EXPECT_STREQ(sext->get_symbol()->get_name(), "`bvsext_8_16`");
  EXPECT_EQ(sext->get_type(), tm.get_bv_type(24));
  EXPECT_EQ(tm.get_tag(sext->get_symbol()), SymbolTag::BV_SEXT);
  EXPECT_TRUE(tm.is_bv_sign_extend(sext->get_symbol()));
  EXPECT_EQ(tm.make_bv_sign_extend(8, d16), sext);
}

TEST_F(BVTest, RecognisersRejectUninterpretedSymbolsAndLeaveOutputs) {
  const Symbol* s = a8->get_symbol();
  // Distinct start values whose sum, 1 + 2 + 3 = 6, is checked once after all the refusals below.
  uint64_t o1 = 1, o2 = 2, o3 = 3;
  EXPECT_FALSE(tm.is_bv_concat(s, &o1, &o2));
  EXPECT_FALSE(tm.is_bv_extract(s, &o1, &o2, &o3));
  EXPECT_FALSE(tm.is_bv_rotate_left(s, &o1, &o2));
  EXPECT_FALSE(tm.is_bv_add(s, &o1));
  // An interpreted bit-vector symbol of another kind must be refused just like the plain variable.
  EXPECT_FALSE(tm.is_bv_extract(tm.make_bv_concat_symbol(8, 4), &o1, &o2, &o3));
  EXPECT_EQ(o1 + o2 + o3, 6u);
}

// Numerals.

struct BVNumberTest : ::testing::Test {
  TermManager tm;
  // Computes 2^n by repeated multiplication in QNumber, because the tests go up to 2^1000, far
  // beyond a machine integer. For n = 0 the loop does not run and the result is 1.
  static QNumber pow2(unsigned n) {
    QNumber q(1);
    for (unsigned i = 0; i < n; ++i) q *= QNumber(2);
    return q;
  }
};

TEST_F(BVNumberTest, NumeralsAreNamedByValueAndWidthAndShared) {
  const Term_* t = tm.make_bv_number(QNumber(255), 8);
  // Numeral names are value, underscore, width, without the back quotes that operator names carry.
  EXPECT_STREQ(t->get_symbol()->get_name(), "255_8");
  EXPECT_EQ(t->get_type(), tm.get_bv_type(8));
  EXPECT_EQ(t->get_arity(), 0u);
  EXPECT_EQ(tm.number_values[t->get_symbol()], QNumber(255));
  EXPECT_TRUE(tm.is_interpreted(t->get_symbol()));
  // A numeral takes no arguments but is interpreted, so it does not count as a constant in the
  // sense of a free symbol, and it has no operator tag.
  EXPECT_FALSE(tm.is_constant(t->get_symbol()));
  EXPECT_EQ(tm.get_tag(t->get_symbol()), SymbolTag::UNKNOWN);
  const size_t symbols = tm.signature->size();
  EXPECT_EQ(tm.make_bv_number(QNumber(255), 8), t);
  // The overload taking a plain integer must reach the same shared term as the QNumber one.
  EXPECT_EQ(tm.make_bv_number(255, 8), t);
  EXPECT_EQ(tm.signature->size(), symbols);

  const Term_* five8 = tm.make_bv_number(5, 8);
  const Term_* five16 = tm.make_bv_number(5, 16);
  // Width is part of a numeral's identity: 5 in 8 bits and 5 in 16 bits have the same recorded
  // value but are different terms.
  EXPECT_NE(five8, five16);
  EXPECT_STREQ(five16->get_symbol()->get_name(), "5_16");
  EXPECT_EQ(tm.number_values[five16->get_symbol()], QNumber(5));
  EXPECT_STREQ(tm.make_bv_number(0, 1)->get_symbol()->get_name(), "0_1");
}

TEST_F(BVNumberTest, WidthsAndRanges) {
  struct Case {
    unsigned exponent;  // the value is 2^exponent, or 2^exponent - 1 when minus_one
    bool minus_one;
    uint64_t width;
    bool fits;
  };
  // A value fits when it is below 2^width. In 1 bit, 2^0 = 1 fits, 2^1 = 2 does not and 2^1 - 1 =
  // 1 does. The rows around 63, 64 and 65 probe the edge of a 64-bit word, and those near 1000 go
  // well past it.
  const Case cases[] = {
      {0, false, 1, true},      {1, false, 1, false},       {1, true, 1, true},
      {63, false, 64, true},    {64, false, 64, false},     {64, true, 64, true},
      {64, false, 65, true},    {65, false, 65, false},     {62, false, 63, true},
      {63, false, 63, false},   {2, false, 100, true},      {999, false, 1000, true},
      {1000, true, 1000, true}, {1000, false, 1000, false},
  };
  for (const Case& c : cases) {
    QNumber v = pow2(c.exponent);
    if (c.minus_one) v -= QNumber(1);
    SCOPED_TRACE(v.to_str() + " in " + std::to_string(c.width));
    const std::string name = v.to_str() + "_" + std::to_string(c.width);
    if (c.fits) {
      const Term_* t = tm.make_bv_number(v, c.width);
      EXPECT_EQ(t->get_symbol()->get_name(), name);
      EXPECT_EQ(t->get_type(), tm.get_bv_type(c.width));
      EXPECT_EQ(tm.number_values[t->get_symbol()], v);
    } else {
      EXPECT_EQ(
          error_of([&] { tm.make_bv_number(v, c.width); }),
          "the number " + v.to_str() + " doesn't fit in " + std::to_string(c.width) + " bits");
      // The range check comes before the symbol is created, so the name of a refused numeral stays
      // unknown to the signature.
      EXPECT_EQ(tm.signature->get_symbol(name.c_str()), nullptr);
    }
  }
  EXPECT_EQ(error_of([&] { tm.make_bv_number(256, 8); }), "the number 256 doesn't fit in 8 bits");
  EXPECT_FALSE(throws_manager_error([&] { tm.make_bv_number(256, 8); }));
  EXPECT_STREQ(tm.make_bv_number(0, 1000)->get_symbol()->get_name(), "0_1000");
}

TEST_F(BVNumberTest, NegativeAndFractionalValues) {
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_bv_number(-1, 8); }),
            "can't make a bv number from a negative number: -1");
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_bv_number(QNumber(1, 2), 8); }),
            "can't make a bv number from a fractional number: 1/2");
  // -1/2 is both negative and fractional; the message shows that the fraction is tested first.
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_bv_number(QNumber(-1, 2), 8); }),
            "can't make a bv number from a fractional number: -1/2");
  EXPECT_EQ(tm.signature->get_symbol("-1_8"), nullptr);

  // With type checking off, the sign, fraction and range checks are all skipped, and the value
  // goes into the name as it is: 256 is accepted at width 8.
  tm.typecheck_enabled = false;
  EXPECT_STREQ(tm.make_bv_number(-1, 8)->get_symbol()->get_name(), "-1_8");
  EXPECT_STREQ(tm.make_bv_number(QNumber(1, 2), 8)->get_symbol()->get_name(), "1/2_8");
  EXPECT_STREQ(tm.make_bv_number(256, 8)->get_symbol()->get_name(), "256_8");
}

TEST_F(BVNumberTest, NameTakenByAnotherSort) {
  // Occupies the text that the numeral 5 of width 8 would use, with a symbol of sort Int.
  tm.make_symbol("5_8", tm.int_type);
  const size_t values = tm.number_values.size();
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_bv_number(5, 8); }),
            "a symbol for 5_8 already exists, but it has the wrong type: Int");
  // The clash must be found before a value is recorded, or number_values would gain an entry for a
  // numeral that was not made.
  EXPECT_EQ(tm.number_values.size(), values);
}

}  // namespace
