/*
 * Tests the conversions between integers and bit vectors: Int to a given width, and back from a
 * signed or an unsigned reading. Each direction has its own symbol per width, recognised by its
 * own predicate. A conversion from a bit vector takes the width from its operand and so must check
 * it first, while a conversion to one is told the width and leaves its operand to the type check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/terms/TermManager.h"
#include "unit/smtsolver/terms/error_text.h"

namespace {

using brox::DataType;
using brox::Symbol;
using brox::SymbolTag;
using brox::Term_;
using brox::TermManager;

struct ConvTest : ::testing::Test {
  TermManager tm;
  const Term_* var(const char* name, const DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  const Term_* b8 = var("b8", tm.get_bv_type(8));
  const Term_* x = var("x", tm.int_type);
};

using TermManagerConvRecogniser = bool (TermManager::*)(const Symbol*, uint64_t*) const;
// Same order as the symbols, tags and widths lists in the test below, which pairs them by
// position.
const std::vector<TermManagerConvRecogniser> kRecognisers = {
    &TermManager::is_int_to_bv, &TermManager::is_int_from_sbv, &TermManager::is_int_from_ubv};

TEST_F(ConvTest, EachDirectionHasItsOwnSymbolPerWidth) {
  const Symbol* to32 = tm.make_int_to_bv_symbol(32);
  EXPECT_EQ(tm.make_int_to_bv_symbol(32), to32);
  EXPECT_STREQ(to32->get_name(), "`int2bv_32`");
  EXPECT_EQ(to32->get_type(), tm.get_function_type({tm.int_type}, tm.get_bv_type(32)));
  EXPECT_EQ(tm.make_int_to_bv(32, x)->get_type(), tm.get_bv_type(32));
  EXPECT_EQ(tm.make_int_to_bv(32, x)->get_symbol(), to32);

  const Term_* s = tm.make_int_from_sbv(b8);
  const Term_* u = tm.make_int_from_ubv(b8);
  EXPECT_STREQ(s->get_symbol()->get_name(), "`sbv2int_8`");
  EXPECT_STREQ(u->get_symbol()->get_name(), "`ubv2int_8`");
  const DataType* from8 = tm.get_function_type({tm.get_bv_type(8)}, tm.int_type);
  // The signed and unsigned conversions have the same sort, so just the symbol tells them apart.
  EXPECT_EQ(s->get_symbol()->get_type(), from8);
  EXPECT_EQ(u->get_symbol()->get_type(), from8);
  EXPECT_EQ(s->get_type(), tm.int_type);
  EXPECT_EQ(tm.make_int_from_sbv_symbol(8), s->get_symbol());

  const std::vector<const Symbol*> symbols = {to32, s->get_symbol(), u->get_symbol()};
  const std::vector<SymbolTag::tag> tags = {SymbolTag::INT_TO_BV, SymbolTag::INT_FROM_SBV,
                                            SymbolTag::INT_FROM_UBV};
  const std::vector<uint64_t> widths = {32, 8, 8};
  for (size_t i = 0; i < symbols.size(); ++i) {
    EXPECT_EQ(tm.get_tag(symbols[i]), tags[i]);
    for (size_t j = 0; j < kRecognisers.size(); ++j) {
      uint64_t w = 77;
      // Symbol i may be accepted by recogniser i alone. On a match the width replaces 77, and
      // otherwise 77 must survive.
      EXPECT_EQ((tm.*kRecognisers[j])(symbols[i], &w), i == j) << i << " " << j;
      EXPECT_EQ(w, i == j ? widths[i] : 77u);
    }
  }
  const Symbol* bvadd = tm.make_bv_add_symbol(8);
  for (TermManagerConvRecogniser is : kRecognisers) EXPECT_FALSE((tm.*is)(bvadd, nullptr));
  EXPECT_FALSE(tm.is_bv_add(s->get_symbol()));
}

TEST_F(ConvTest, OperandsAreChecked) {
  const std::string msg = "type error. term " + x->to_shallow_str() + " is not a bit vector";
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_int_from_sbv(x); }), msg);
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_int_from_ubv(x); }), msg);
  // A floating-point sort is also built from indices, but must not pass for a bit vector.
  const Term_* f = tm.make_constant(tm.make_symbol("f", tm.get_fp_type(8, 23)));
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_int_from_ubv(f); }),
            "type error. term " + f->to_shallow_str() + " is not a bit vector");
  // A sort with the bit-vector head but Int where the width belongs has no width to choose a
  // symbol by, so it is refused like any other sort.
  const Term_* odd =
      tm.make_constant(tm.make_symbol("odd", tm.get_compound_type({tm.bv_type, tm.int_type})));
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_int_from_sbv(odd); }),
            "type error. term " + odd->to_shallow_str() + " is not a bit vector");

  // The integer operand is left to the type check of the creation entry.
  const std::string rejected = error_of<TermManager::error>([&] { tm.make_int_to_bv(8, b8); });
  EXPECT_EQ(rejected.rfind("type error. term ", 0), 0u) << rejected;
  EXPECT_NE(rejected.find("make_int_to_bv"), std::string::npos) << rejected;
  // The symbol for width 8 was made before its argument was rejected, and it stays in the
  // signature.
  EXPECT_NE(tm.signature->get_symbol("`int2bv_8`"), nullptr);
  tm.typecheck_enabled = false;
  // Without the check the ill-sorted application is built, and its sort comes from the symbol's
  // result.
  EXPECT_EQ(tm.make_int_to_bv(8, b8)->get_type(), tm.get_bv_type(8));
}

}  // namespace
