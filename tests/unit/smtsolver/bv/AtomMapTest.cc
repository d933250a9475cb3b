/*
 * Checks a two-way map between Boolean atoms and the bit-vector literals that label them: the
 * first label given to an atom stays, removal clears both directions, and popping a backtrack
 * point drops the atoms added on newer variables. Each test starts from an empty map with its own
 * term manager.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "smtsolver/bv/lazy/AtomMap.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::bv::BvLit;
using brox::bv::lazy::AtomMap;

struct AtomMapTest : ::testing::Test {
  const Term_* atom(const char* name) {
    return tm.make_constant(tm.make_symbol(name, tm.bool_type));
  }
  bool has(const Term_* a) const {
    BvLit l;
    return map.find_label(a, &l);
  }
  brox::TermManager tm;
  AtomMap map;
};

TEST_F(AtomMapTest, LabelsBothWaysAndSecondLabelsAreIgnored) {
  const Term_* a = atom("a");
  map.add_atom(a, BvLit(7));
  BvLit l;
  ASSERT_TRUE(map.find_label(a, &l));
  EXPECT_EQ(l, BvLit(7));
  const Term_* found = nullptr;
  // Literal 7 belongs to variable 5, because positive codes start at 2; the reverse lookup takes
  // the variable, not the literal.
  ASSERT_TRUE(map.find_atom(5, &found));
  EXPECT_EQ(found, a);
  std::ostringstream out;
  // The redirection of std::cout ends before the expectations run, so their own messages still
  // reach the console.
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  map.add_atom(a, BvLit(7));
  const std::string quiet = out.str();
  map.add_atom(a, BvLit(9));
  std::cout.rdbuf(saved);
  EXPECT_EQ(quiet, "");
  EXPECT_EQ(out.str(), "Atom : a: already seen with a different clausification\n");
  ASSERT_TRUE(map.find_label(a, &l));
  EXPECT_EQ(l, BvLit(7));
  map.remove_atom(a);
  EXPECT_EQ(map.size(), 0u);
  EXPECT_FALSE(map.find_atom(5, &found));
}

TEST_F(AtomMapTest, PopForgetsAtomsOnNewerVariables) {
  const Term_* k = atom("k");
  const Term_* old = atom("old");
  map.add_atom(k, brox::bv::l_true);
  map.add_atom(old, BvLit::of_var(4));
  map.push_backtrack_point();
  map.add_atom(atom("x"), BvLit::of_var(5));
  map.add_atom(atom("y"), -BvLit::of_var(9));
  map.pop_backtrack_point();
  EXPECT_EQ(map.size(), 2u);
  EXPECT_TRUE(has(k));
  EXPECT_TRUE(has(old));
  map.push_backtrack_point();
  map.pop_backtrack_point();
  EXPECT_EQ(map.size(), 2u);
}

}  // namespace
