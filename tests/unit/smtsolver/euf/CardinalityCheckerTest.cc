// The cardinality checker over a real congruence-closure engine, with a
// stand-in theory solver that hands out model values.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>
#include <memory>
#include <string>

#include "smtsolver/euf/CardinalityChecker.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::CardinalityChecker;
using brox::Term_;
using brox::TheoryLit;

// Stands in for a theory with a model: the test fills the map, and a term that is not in it has no
// value, reported as null.
class ModelValues : public brox::TheorySolver {
 public:
  explicit ModelValues(brox::TermManager* m) : TheorySolver(m) {}
  const Term_* get_model_value(const Term_* t) override {
    auto it = values.find(t);
    return it == values.end() ? nullptr : it->second;
  }
  std::map<const Term_*, const Term_*> values;
};

// Members are initialised in the order written: the term manager comes before the engine, and bv1
// before x, y and z, whose initialisers call constant() and so read bv1.
struct CardinalityTest : ::testing::Test {
  brox::TermManager tm;
  brox::euf::Solver engine{&tm};
  const brox::DataType* bv1 = tm.get_bv_type(1);
  const Term_* x = constant("x");
  const Term_* y = constant("y");
  const Term_* z = constant("z");

  const Term_* constant(const char* name) { return tm.make_constant(tm.make_symbol(name, bv1)); }
  // Tells the engine the atom a = b and then pushes it as false. Nothing is examined until check()
  // is called.
  void distinct(const Term_* a, const Term_* b) {
    const Term_* e = tm.make_equal(a, b);
    engine.tell_atom(e);
    engine.push_constraint(e, false);
  }
  // Three pairwise different terms of a sort with two values. The engine alone finds this
  // consistent, since congruence closure knows nothing of the size of a sort; noticing it is the
  // checker's task.
  void three_distinct() {
    distinct(x, y);
    distinct(y, z);
    distinct(x, z);
    ASSERT_TRUE(engine.check());
  }
  // The lemma's atoms as "r=value" texts.
  std::string text(const CardinalityChecker::LitList& lemma) {
    std::string s;
    // The sign follows the atom, "+" for a positive literal and "-" for a negated one. The text is
    // used only in failure messages.
    for (TheoryLit l : lemma) s += l.atom()->to_shallow_str() + (l.negative() ? "-" : "+") + " ";
    return s;
  }
};

// Repair merges classes that have the same model value. Here x and y are both 0 but were asserted
// to be different, so merging them fails and the checker falls back to lemmas.
TEST_F(CardinalityTest, OverFullOneBitSortGetsInstantiationLemmasWhenRepairFails) {
  three_distinct();
  ModelValues values(&tm);
  values.values = {
      {x, tm.make_bv_number(0, 1)}, {y, tm.make_bv_number(0, 1)}, {z, tm.make_bv_number(1, 1)}};
  CardinalityChecker checker(&engine);
  checker.add_theory_solver(&values);
  // True means that the checker has produced lemmas.
  EXPECT_TRUE(checker.check());
  // The failed repair left the engine as it was.
  EXPECT_TRUE(engine.check());
  EXPECT_NE(engine.get_representative(x), engine.get_representative(y));
  for (const Term_* r : {x, y, z}) {
    ASSERT_TRUE(checker.has_lemmas());
    CardinalityChecker::LitList lemma;
    const auto info = checker.get_lemma(lemma);
    EXPECT_EQ(info.flags, 3);
    EXPECT_EQ(info.handle, nullptr);
    EXPECT_EQ(info.term, nullptr);
    // A one-bit sort has two values, so each lemma reads "r = 0 or r = 1". The size must be right
    // before the two entries are read.
    ASSERT_EQ(lemma.size(), 2u);
    EXPECT_EQ(lemma[0].atom(), tm.make_equal(r, tm.make_bv_number(0, 1))) << text(lemma);
    EXPECT_EQ(lemma[1].atom(), tm.make_equal(r, tm.make_bv_number(1, 1))) << text(lemma);
    EXPECT_FALSE(lemma[0].negative() || lemma[1].negative());
  }
  EXPECT_FALSE(checker.has_lemmas());
  // Each term is forced once over the checker's life.
  EXPECT_FALSE(checker.check());
  EXPECT_FALSE(checker.has_lemmas());
}

// With an empty value map no two classes share a value, so there is nothing to merge and nothing
// that could fail. The overfull sort is then accepted without a lemma.
TEST_F(CardinalityTest, RepairWithoutValuesSucceedsAndBracketsModelBuilding) {
  three_distinct();
  ModelValues values(&tm);
  CardinalityChecker checker(&engine);
  checker.add_theory_solver(&values);
  EXPECT_FALSE(checker.check());
  EXPECT_FALSE(checker.has_lemmas());
  const uint64_t depth = engine.get_checkpoint_depth();
  checker.begin_build_model();
  // Building a model opens one checkpoint in the engine and ending it closes that one, so the two
  // calls must come in pairs.
  EXPECT_EQ(engine.get_checkpoint_depth(), depth + 1);
  checker.end_build_model();
  EXPECT_EQ(engine.get_checkpoint_depth(), depth);
}

TEST_F(CardinalityTest, ConsistentRepairMergesClassesOnlyWhileTheModelIsBuilt) {
  // Four classes of a two-valued sort; the values 0, 1, 1, 1 are
  // consistent with the disequalities and merge y, z and w.
  const Term_* w = constant("w");
  // Only x is kept apart from the others. y, z and w are not compared with one another and may
  // fall together, which leaves two classes for two values.
  distinct(x, y);
  distinct(z, x);
  distinct(w, x);
  ModelValues values(&tm);
  values.values = {{x, tm.make_bv_number(0, 1)},
                   {y, tm.make_bv_number(1, 1)},
                   {z, tm.make_bv_number(1, 1)},
                   {w, tm.make_bv_number(1, 1)}};
  CardinalityChecker checker(&engine);
  checker.add_theory_solver(&values);
  EXPECT_FALSE(checker.check());
  EXPECT_FALSE(checker.has_lemmas());
  // The repair was tried out during check() and taken back, so the classes are still separate
  // here.
  EXPECT_NE(engine.get_representative(z), engine.get_representative(y));
  checker.begin_build_model();
  EXPECT_EQ(engine.get_representative(z), engine.get_representative(y));
  checker.end_build_model();
  // Ending the model undoes the merge; otherwise it would stay in the engine as if it had been
  // asserted.
  EXPECT_NE(engine.get_representative(z), engine.get_representative(y));
}

// The classes of x, y and the numeral 1 are pairwise different, which is one too many for the
// sort. x and y both have the value 0, so repair fails.
TEST_F(CardinalityTest, NumeralsAreNeverForcedAndWideSortsGetOnePigeonholeLemma) {
  const Term_* one = tm.make_bv_number(1, 1);
  distinct(x, one);
  distinct(y, one);
  distinct(x, y);
  ModelValues values(&tm);
  values.values = {{x, tm.make_bv_number(0, 1)}, {y, tm.make_bv_number(0, 1)}};
  CardinalityChecker checker(&engine);
  checker.add_theory_solver(&values);
  EXPECT_TRUE(checker.check());
  int lemmas = 0;
  // get_lemma takes the lemma out of the checker, which is what ends this loop.
  while (checker.has_lemmas()) {
    CardinalityChecker::LitList lemma;
    checker.get_lemma(lemma);
    ++lemmas;
    for (TheoryLit l : lemma) {
      EXPECT_NE(l.atom(), tm.make_equal(one, tm.make_bv_number(0, 1)));
    }
  }
  // One lemma for x and one for y. The numeral already is a value and needs none.
  EXPECT_EQ(lemmas, 2);
}

TEST_F(CardinalityTest, SortsCompareByComponentsAndInterpolationIsRefused) {
  CardinalityChecker::OccMap_hash_eq same;
  // Sorts count as the same when they are of one kind and width: 3 bits against 4 bits differ, and
  // so do Boolean and bit-vector.
  EXPECT_TRUE(same(tm.get_bv_type(3), tm.get_bv_type(3)));
  EXPECT_FALSE(same(tm.get_bv_type(3), tm.get_bv_type(4)));
  EXPECT_FALSE(same(tm.bool_type, tm.get_bv_type(4)));
  CardinalityChecker checker(&engine);
  try {
    checker.get_theory_interpolant(nullptr, nullptr);
    FAIL() << "no exception";
  } catch (const CardinalityChecker::error& e) {
    EXPECT_STREQ(e.what(), "interpolation not supported for cardinality constraints");
  }
  brox::TermList numbers;
  // Asks for the first three numerals of a three-bit sort, 0, 1 and 2, so the entry at index 2 is
  // the number 2.
  checker.create_numbers(tm.get_bv_type(3), 3, numbers);
  ASSERT_EQ(numbers.size(), 3u);
  EXPECT_EQ(numbers[2], tm.make_bv_number(2, 3));
  // The list still holds three numerals from the call before. It must be emptied, and a sort
  // without numerals adds none.
  checker.create_numbers(tm.bool_type, 3, numbers);
  EXPECT_TRUE(numbers.empty());
}

}  // namespace

// Five pairwise distinct rounding modes cannot all be told apart: the sort
// has no numerals, so each term is forced onto the four rounding-mode
// constants, which makes the congruence model a real one.
TEST_F(CardinalityTest, OverFullRoundingModeSortIsForcedOntoItsFourConstants) {
  const brox::DataType* rm = tm.fprounding_type;
  std::vector<const Term_*> modes;
  for (const char* name : {"r1", "r2", "r3", "r4", "r5"}) {
    modes.push_back(tm.make_constant(tm.make_symbol(name, rm)));
  }
  // Every pair once: five modes give ten disequalities.
  for (size_t i = 0; i < modes.size(); ++i) {
    for (size_t j = i + 1; j < modes.size(); ++j) distinct(modes[i], modes[j]);
  }
  ASSERT_TRUE(engine.check());
  const Term_* even = tm.make_constant(tm.get_fprounding_even());
  ModelValues values(&tm);
  // All five modes get the same value, against the disequalities between them, so the repair
  // cannot succeed and lemmas are needed.
  for (const Term_* r : modes) values.values[r] = even;
  CardinalityChecker checker(&engine);
  checker.add_theory_solver(&values);
  EXPECT_TRUE(checker.check());
  // The order matters: the literals of each lemma are compared with this array position by
  // position.
  const Term_* constants[] = {even, tm.make_constant(tm.get_fprounding_zero()),
                              tm.make_constant(tm.get_fprounding_plus_inf()),
                              tm.make_constant(tm.get_fprounding_minus_inf())};
  std::set<const Term_*> forced;
  while (checker.has_lemmas()) {
    CardinalityChecker::LitList lemma;
    checker.get_lemma(lemma);
    // Must hold before the loop below reads four entries.
    ASSERT_EQ(lemma.size(), 4u) << text(lemma);
    const Term_* r = lemma[0].atom()->get_child(0);
    forced.insert(r);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(lemma[k].atom(), tm.make_equal(r, constants[k])) << text(lemma);
      EXPECT_FALSE(lemma[k].negative());
    }
  }
  // Each of the five modes was forced, and no other term was.
  EXPECT_EQ(forced, std::set<const Term_*>(modes.begin(), modes.end()));
}
