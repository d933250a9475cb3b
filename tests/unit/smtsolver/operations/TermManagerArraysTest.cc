/*
 * Exercises the array part of the term manager: the read, write and constant-array symbols, the
 * terms built from them, the recognisers and the errors. A symbol is chosen by its index and
 * element sorts, and a term maker takes those sorts from its array operand before the application
 * is type checked. The tests compare pointers, because equal requests must yield the same symbol
 * or term.
 */
#include <gtest/gtest.h>

#include <string>

#include "smtsolver/terms/TermManager.h"
#include "unit/smtsolver/terms/error_text.h"

namespace {

using brox::DataType;
using brox::Symbol;
using brox::SymbolTag;
using brox::Term_;
using brox::TermManager;

struct ArrayTest : ::testing::Test {
  // Must stay the first member: the sorts and variables below are initialised in declaration order
  // and call into it.
  TermManager tm;
  const Term_* var(const char* name, const DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  const DataType* int_rat = tm.get_array_type(tm.int_type, tm.rat_type);
  const Term_* a = var("a", int_rat);
  const Term_* i = var("i", tm.int_type);
  const Term_* r = var("r", tm.rat_type);
};

TEST_F(ArrayTest, SymbolsAreCachedPerPairOfSortsAndNamedByTheirText) {
  const Symbol* read = tm.make_array_read_symbol(tm.int_type, tm.rat_type);
  EXPECT_EQ(tm.make_array_read_symbol(tm.int_type, tm.rat_type), read);
  EXPECT_STREQ(read->get_name(), "`read_int_rat`");
  const DataType* sort = read->get_type();
  // Component 0 is the head of the function sort, so a read has three more: array, index and
  // result.
  ASSERT_EQ(sort->get_num_components(), 4u);
  EXPECT_EQ(sort->get_component(1), int_rat);
  EXPECT_EQ(sort->get_component(2), tm.int_type);
  EXPECT_EQ(sort->get_component(3), tm.rat_type);
  EXPECT_STREQ(tm.make_array_read_symbol(tm.rat_type, tm.int_type)->get_name(), "`read_rat_int`");

  const Symbol* write = tm.make_array_write_symbol(tm.int_type, tm.rat_type);
  const Symbol* cnst = tm.make_array_const_symbol(tm.int_type, tm.rat_type);
  EXPECT_STREQ(write->get_name(), "`write_int_rat`");
  EXPECT_STREQ(cnst->get_name(), "`const_int_rat`");
  // The three kinds share the pair Int and Rat, so these two checks show that each kind has a
  // cache entry of its own.
  EXPECT_NE(write, read);
  EXPECT_NE(cnst, read);
  EXPECT_EQ(write->get_output_type(), int_rat);
  EXPECT_EQ(write->get_arity(), 3u);
  EXPECT_EQ(cnst->get_output_type(), int_rat);
  EXPECT_EQ(cnst->get_arity(), 1u);
  EXPECT_EQ(tm.get_tag(read), SymbolTag::ARRAY_READ);
  EXPECT_EQ(tm.get_tag(write), SymbolTag::ARRAY_WRITE);
  EXPECT_EQ(tm.get_tag(cnst), SymbolTag::ARRAY_CONST);

  const DataType* bv8 = tm.get_bv_type(8);
  // Sorts that are not simple names go into the symbol name through their printed text, whatever
  // that is for a bit vector.
  EXPECT_EQ(tm.make_array_read_symbol(bv8, bv8)->get_name(),
            "`read_" + bv8->to_str() + "_" + bv8->to_str() + "`");
}

TEST_F(ArrayTest, TermsHaveTheirSortsAndAreShared) {
  const Term_* read = tm.make_array_read(a, i);
  EXPECT_EQ(read->get_type(), tm.rat_type);
  EXPECT_EQ(tm.make_array_read(a, i), read);
  const Term_* write = tm.make_array_write(a, i, r);
  EXPECT_EQ(write->get_type(), int_rat);
  // A write yields an array, so it can itself be read; the read keeps the write as its first
  // child, with no simplification to r.
  EXPECT_EQ(tm.make_array_read(write, i)->get_child(0), write);
  const Term_* cnst = tm.make_array_const(int_rat, r);
  EXPECT_EQ(cnst->get_type(), int_rat);
  // The maker splits the array sort into Int and Rat and lands on the same cached symbol as a
  // direct request.
  EXPECT_EQ(cnst->get_symbol(), tm.make_array_const_symbol(tm.int_type, tm.rat_type));
  // An Int value is a Real by subtyping.
  EXPECT_EQ(tm.make_array_write(a, i, i)->get_type(), int_rat);
}

TEST_F(ArrayTest, Recognisers) {
  const Symbol* read = tm.make_array_read_symbol(tm.int_type, tm.rat_type);
  const Symbol* write = tm.make_array_write_symbol(tm.int_type, tm.rat_type);
  // Index and element are both Int here, unlike the read and write above, so the sorts reported
  // for it differ from theirs.
  const Symbol* cnst = tm.make_array_const_symbol(tm.int_type, tm.int_type);
  const DataType* index = nullptr;
  const DataType* element = nullptr;
  EXPECT_TRUE(tm.is_array_read(read, &index, &element));
  EXPECT_EQ(index, tm.int_type);
  EXPECT_EQ(element, tm.rat_type);
  // Cleared before each call so that values left by the previous recogniser cannot satisfy the
  // checks.
  index = element = nullptr;
  EXPECT_TRUE(tm.is_array_write(write, &index, &element));
  EXPECT_EQ(index, tm.int_type);
  EXPECT_EQ(element, tm.rat_type);
  index = element = nullptr;
  EXPECT_TRUE(tm.is_array_const(cnst, &index, &element));
  EXPECT_EQ(index, tm.int_type);
  EXPECT_EQ(element, tm.int_type);
  EXPECT_TRUE(tm.is_array_const(cnst));

  // Bool is neither an index nor an element sort of these symbols, so finding it afterwards proves
  // that a failed recogniser wrote nothing.
  const DataType* untouched = tm.bool_type;
  index = element = untouched;
  for (const Symbol* s : {write, cnst, tm.make_bv_add_symbol(8), a->get_symbol(), tm.and_symbol}) {
    EXPECT_FALSE(tm.is_array_read(s, &index, &element)) << s->get_name();
  }
  EXPECT_FALSE(tm.is_array_write(read, &index, &element));
  EXPECT_FALSE(tm.is_array_const(read, &index, &element));
  EXPECT_EQ(index, untouched);
  EXPECT_EQ(element, untouched);
}

TEST_F(ArrayTest, TypeErrors) {
  // The array operand is examined before any symbol is picked, so these three calls leave the
  // caches alone.
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_array_read(i, i); }),
            "type error. term " + i->to_shallow_str() + " is not an array");
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_array_write(r, i, r); }),
            "type error. term " + r->to_shallow_str() + " is not an array");
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.make_array_const(tm.int_type, i); }),
            "type error. type Int is not an array");
  // Here the array is valid and the index is a Rat, so the error comes from the type check and
  // names the maker that was called.
  const std::string wrong_index = error_of<TermManager::error>([&] { tm.make_array_read(a, r); });
  EXPECT_NE(wrong_index.find("(make_array_read)"), std::string::npos) << wrong_index;
  const std::string wrong_value =
      error_of<TermManager::error>([&] { tm.make_array_const(int_rat, tm.true_term); });
  EXPECT_NE(wrong_value.find("(make_array_const)"), std::string::npos) << wrong_value;
  // The symbol of a rejected operand's array stays cached; a refused sort
  // creates nothing.
  EXPECT_EQ(tm.array_read_symbols.size(), 1u);
  EXPECT_EQ(
      error_of<TermManager::error>([&] { tm.make_array_read_symbol(tm.bool_type, tm.int_type); }),
      "Arrays with Bool as argument are not supported");
  EXPECT_EQ(tm.array_read_symbols.size(), 1u);
}

TEST_F(ArrayTest, UserSortNamedLikeABuiltInClashesOnTheName) {
  // A user sort whose name is the text the built-in Int contributes to symbol names.
  const DataType* fake_int = tm.get_simple_type("int", false);
  tm.make_array_read_symbol(tm.int_type, tm.rat_type);
  // Both pairs of sorts spell `read_int_rat`, but the sorts differ, so the request must fail
  // instead of handing out the symbol made for the built-in one.
  EXPECT_NE(error_of([&] { tm.make_array_read_symbol(fake_int, tm.rat_type); }), "<no error>");
}

}  // namespace
