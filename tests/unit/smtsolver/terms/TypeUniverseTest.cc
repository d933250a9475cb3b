/*
 * Checks how TypeUniverse creates, shares, prints, relates and collects sorts. Each test starts
 * from a fresh universe, which hands out DataType pointers; identity is by pointer, so the tests
 * compare pointers rather than texts. Simple sorts are made from a name and compound ones from a
 * list of existing sorts, on which the subtype relation and collection then work. Misuse is
 * checked through error_of, which turns the thrown error into its message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "smtsolver/terms/TypeUniverse.h"
#include "error_text.h"

namespace {

using brox::DataType;
using brox::TypeUniverse;

TEST(TypeUniverse, SimpleSortsAreDistinctCompoundSortsShared) {
  TypeUniverse u;
  const DataType* i1 = u.make_type("Int");
  const DataType* i2 = u.make_type("Int");
  // Simple sorts are numbered from 2 in a fresh universe.
  EXPECT_EQ(i1->get_id(), 2u);
  EXPECT_NE(i1, i2);
  EXPECT_EQ(i2->to_str(), "Int");
  const DataType* b = u.make_type("Bool");
  const DataType* c = u.make_type(brox::TypeList{i1, b});
  EXPECT_EQ(c, u.make_type(brox::TypeList{i1, b}));
  // Compound sorts are looked up by the identity of their components: this one also prints as
  // "<Int, Bool, >" but holds the other Int.
  EXPECT_NE(c, u.make_type(brox::TypeList{i2, b}));
  EXPECT_EQ(c->to_str(), "<Int, Bool, >");
  EXPECT_EQ(u.make_type(brox::TypeList{u.get_application_type(), i1, b})->to_str(),
            "<->, Int, Bool, >");
  EXPECT_EQ(c->get_component(1), b);
  EXPECT_EQ(error_of<TypeUniverse::error>([&] { (void)c->get_name(); }), "Not a simple type!");
  EXPECT_EQ(error_of<TypeUniverse::error>([&] { (void)i1->get_component(0); }),
            "Int is a simple type");
}

TEST(TypeUniverse, EmptyCompoundAndUnnamedSorts) {
  TypeUniverse u;
  const DataType* empty = u.make_type(brox::TypeList{});
  EXPECT_EQ(empty->to_str(), "<>");
  EXPECT_EQ(empty->hash(), 0u);
  EXPECT_EQ(error_of<TypeUniverse::error>([&] { (void)empty->get_component(0); }),
            "<> has not enough components");
  // The compound sort above takes no number, so these seven get 2 to 8 and the next simple sort is
  // 9.
  for (int i = 0; i < 7; ++i) u.make_type("s");
  EXPECT_EQ(u.make_type("")->to_str(), "T(9)");
}

TEST(TypeUniverse, SubtypesAndTheirErrors) {
  TypeUniverse u;
  const DataType* real = u.make_type("Real");
  const DataType* integer = u.make_type("Int");
  const DataType* t = u.make_type("T");
  // The supertype comes first here, while is_subtype takes the subtype first.
  u.set_subtype(real, integer);
  EXPECT_TRUE(u.is_subtype(integer, real));
  EXPECT_FALSE(u.is_subtype(real, integer));
  // A sort can have one direct supertype, and Int already has Real.
  EXPECT_EQ(error_of<TypeUniverse::error>([&] { u.set_subtype(t, integer); }),
            "Int is already a subtype of another type");
  // This link would close a cycle. The next check fails the same way, because a sort counts as its
  // own subtype.
  EXPECT_EQ(error_of<TypeUniverse::error>([&] { u.set_subtype(integer, real); }),
            "Int is a subtype of Real");
  EXPECT_EQ(error_of<TypeUniverse::error>([&] { u.set_subtype(t, t); }), "T is a subtype of T");
  EXPECT_EQ(error_of<TypeUniverse::error>([&] { u.set_subtype(u.get_application_type(), t); }),
            "the special application type can't occur in the subtype relation");

  const DataType* app = u.get_application_type();
  const DataType* f_int = u.make_type(brox::TypeList{app, integer, integer, integer});
  const DataType* f_real = u.make_type(brox::TypeList{app, real, real, real});
  // Compound sorts are compared position by position in the same direction, function arguments
  // included; the application sort matches itself. Lengths must agree, as the last check shows.
  EXPECT_TRUE(u.is_subtype(f_int, f_real));
  EXPECT_FALSE(u.is_subtype(f_real, f_int));
  EXPECT_FALSE(
      u.is_subtype(u.make_type(brox::TypeList{integer}), u.make_type(brox::TypeList{real, real})));
}

// Sorts that share their components, each level twice the one below: a
// walk of the whole tree at each level (hash, lookup, subtype test) would
// take 2^60 steps; the answers are those of the same sorts a few levels
// deep.
TEST(TypeUniverse, SortsSharingTheirComponentsAreWalkedOnce) {
  TypeUniverse u;
  const DataType* real = u.make_type("Real");
  const DataType* integer = u.make_type("Int");
  const DataType* array = u.make_type("Array");
  u.set_subtype(real, integer);
  const DataType* over_int = integer;
  const DataType* over_real = real;
  for (int i = 0; i < 60; ++i) {
    over_int = u.make_type(brox::TypeList{array, over_int, over_int});
    over_real = u.make_type(brox::TypeList{array, over_real, over_real});
  }
  // Looking up the top sort by its components must find the existing one without descending
  // through all 60 levels.
  EXPECT_EQ(u.make_type(over_int->get_components()), over_int);
  EXPECT_NE(over_int, over_real);
  // Each level asks about the same pair of sorts twice, so the answer for a pair has to be reused.
  EXPECT_TRUE(u.is_subtype(over_int, over_real));
  EXPECT_FALSE(u.is_subtype(over_real, over_int));
}

TEST(TypeUniverse, CollectionAndRemoval) {
  TypeUniverse u;
  const DataType* a = u.make_type("A");
  const DataType* b = u.make_type("B");
  const DataType* ab = u.make_type(brox::TypeList{a, b});
  u.remove_type(ab);
  // gc takes the sorts to keep and returns how many it removed: here the pair alone, since A and B
  // are kept.
  EXPECT_EQ(u.gc([&] {
    brox::hsh::HashSet<const DataType*> keep;
    keep.insert(a);
    keep.insert(b);
    return keep;
  }()),
            1u);
  const DataType* ab2 = u.make_type(brox::TypeList{a, b});
  EXPECT_EQ(ab2->to_str(), "<A, B, >");
  // A and B hold 2 and 3, and the rebuilt pair takes no number.
  EXPECT_EQ(u.make_type("C")->get_id(), 4u);

  // The subtype link does not keep either sort alive in the collection below.
  u.set_subtype(a, b);
  EXPECT_EQ(u.gc({}), 4u);  // A, B, the pair and C
  // With all simple sorts gone, numbering starts again at 2, so an id is unique only among living
  // sorts.
  EXPECT_EQ(u.make_type("D")->get_id(), 2u);
}

}  // namespace
