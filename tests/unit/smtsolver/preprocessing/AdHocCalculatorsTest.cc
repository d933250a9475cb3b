// The value calculators of free coding: a replaced term whose free operands
// can give it the wanted value gets witnesses that do; one that cannot (no
// operand value exists, or no operand is free) raises an error.
#include "smtsolver/preprocessing/AdHocCalculators.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/preprocessing/FreeCoder.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "smtsolver/preprocessing/RewriteStack.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"

namespace {

using brox::Term_;
using brox::adhoccalculator::AdHocCalculator;

const char* const kNoValue = "We cannot find a value for this atom!";
const char* const kNotFree = "Error: term is not free, cannot compute model!";
const char* const kNeverFree = "Should not be called is never free!";

// A model store and coder of their own per case. The inputs the coder
// found free (each alone in a formula of its session) and which have no
// value in the store are free operands; numerals are fixed.
struct Session {
  Session(brox::TermManager& tm, const brox::TermList& free) : tm(tm) {
    store.test_init_aux_structures();
    coder.open_session();
    for (const Term_* f : free) coder(f);
    const Term_* restore = nullptr;
    coder.close_session(restore);
    calculators = brox::adhoccalculator::make_calculators(&tm, &store, &coder);
  }
  // Asks the calculator of t's operator for witnesses giving t the value v.
  void calculate(const Term_* t, const Term_* v) {
    for (auto& [tag, calc] : calculators) {
      if (tag == tm.get_tag(t->get_symbol())) return (*calc)(t, v);
    }
    FAIL() << "no calculator for " << t->to_str();
  }

  brox::TermManager& tm;
  brox::Configuration config;
  brox::TheoryManager theory{&config.theory, &tm, nullptr};
  brox::ModelStore store{&tm, nullptr, nullptr, nullptr, &theory, nullptr, nullptr};
  brox::RewriteStack stack;
  brox::FreeCoder coder{&tm, &stack};
  std::vector<std::pair<brox::SymbolTag::tag, std::unique_ptr<AdHocCalculator>>> calculators;
};

struct AdHocCalculatorsTest : SolverFixture {
  AdHocCalculatorsTest() {
    tm.simplify_enabled = false;
    read("(declare-fun x () (_ BitVec 8))(declare-fun y () (_ BitVec 8))");
  }
  brox::TermList free_inputs() { return {term("(= x #x01)"), term("(= y #x01)")}; }
  const Term_* value(const char* text) {
    if (std::string(text) == "true") return tm.true_term;
    if (std::string(text) == "false") return tm.false_term;
    return term(text);
  }
};

// The witness of x, worked out by hand, including the values right beside
// those that have none.
TEST_F(AdHocCalculatorsTest, FreeOperandGetsTheValueThatGivesTheTerm) {
  struct Case {
    const char* term;
    const char* value;
    const char* x;
  };
  const Case cases[] = {
      {"(bvmul x #x03)", "#x01", "#xab"},  // 3 * 171 = 513 = 1 at 8 bits
      {"(bvmul #x05 x)", "#x0a", "#x02"},     {"(bvult x #xff)", "true", "#xfe"},
      {"(bvult #xfe x)", "true", "#xff"},     {"(bvult x #x00)", "false", "#x00"},
      {"(bvslt x #x81)", "true", "#x80"},     {"(bvslt #x7e x)", "true", "#x7f"},
      {"(bvule x #x00)", "true", "#x00"},     {"(bvsle #x7f x)", "true", "#x7f"},
      {"(bvadd #x05 x)", "#x03", "#xfe"},     {"(bvsub #x05 x)", "#x07", "#xfe"},
      {"((_ extract 7 4) x)", "#xa", "#xa0"}, {"((_ rotate_left 3) x)", "#x01", "#x20"},
  };
  for (const Case& c : cases) {
    Session session(tm, free_inputs());
    session.calculate(term(c.term), value(c.value));
    EXPECT_EQ(session.store.get_normalized(con("x"), false), term(c.x))
        << c.term << " = " << c.value;
  }
}

TEST_F(AdHocCalculatorsTest, TermsNoOperandValueCanGiveRaiseErrors) {
  struct Case {
    const char* term;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      // An even factor reaches only even products.
      {"(bvmul x #x02)", "#x05", kNoValue},
      {"(bvmul #x04 x)", "#x01", kNoValue},
      // Nothing is below the least or above the greatest value.
      {"(bvult x #x00)", "true", kNoValue},
      {"(bvult #xff x)", "true", kNoValue},
      {"(bvslt x #x80)", "true", kNoValue},
      {"(bvslt #x7f x)", "true", kNoValue},
      {"(bvule #x00 x)", "false", kNoValue},
      {"(bvsle x #x7f)", "false", kNoValue},
      // No free operand.
      {"(bvxor #x01 #x02)", "#x05", kNotFree},
      {"(bvadd #x01 #x02)", "#x05", "term was not free..\n"},
      {"(bvult #x01 #x02)", "false", kNotFree},
      // Operators free coding never replaces.
      {"(bvurem x y)", "#x01", kNeverFree},
      {"((_ zero_extend 8) x)", "#x0001", kNeverFree},
  };
  for (const Case& c : cases) {
    Session session(tm, free_inputs());
    try {
      session.calculate(term(c.term), value(c.value));
      ADD_FAILURE() << c.term << " = " << c.value << " gave no error";
    } catch (const AdHocCalculator::error& e) {
      EXPECT_STREQ(e.what(), c.message) << c.term << " = " << c.value;
    }
  }
}

// The store registers one calculator per operator; a second one for a tag
// it has is refused, naming the tag.
TEST_F(AdHocCalculatorsTest, StoreRefusesASecondCalculatorForATag) {
  Session session(tm, free_inputs());
  session.store.register_ad_hoc_rules();
  ASSERT_FALSE(session.calculators.empty());
  auto& [tag, calc] = session.calculators.front();
  const std::string name = brox::SymbolTag::to_str(tag);
  try {
    session.store.register_ad_hoc_rule(tag, std::move(calc));
    ADD_FAILURE() << "a second calculator for " << name << " was taken";
  } catch (const brox::Exception& e) {
    EXPECT_EQ(std::string(e.what()), "AdHoc calculations for " + name + " already registered");
  }
}

}  // namespace
