// Values read out of the bits the eager engine gave to terms, and values of
// terms without bits rebuilt from their sub-terms.
#include <gtest/gtest.h>

#include "smtsolver/bv/BvEngineCommon.h"
#include "smtsolver/bv/eager/EagerBVModelEvaluator.h"
#include "smtsolver/bv/eager/EagerClauseSink.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::bv::l_false;
using brox::bv::l_true;
using brox::bv::Word;

// Exercises the evaluator on bits planted by hand: a test stores words in the clausifier with
// set_bits, and value() reads them back through the same clausifier and sink. No search is run, so
// atoms taken from the sink stay unassigned.
struct EagerModelEvaluator : ::testing::Test {
  EagerModelEvaluator() {
    tm.simplifier = &simpl;
    config.theory.bv.bit_blast_mode = 0;
  }
  const Term_* var(const char* name) {
    return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(4)));
  }
  const Term_* value(const Term_* t, bool recurse) {
    // Each call builds a new evaluator, so no result kept inside one can carry over to the next
    // case.
    brox::bv::eager::EagerBVModelEvaluator eval(&tm, clausifier.get(), &sink);
    return eval(t, recurse, false, false);
  }

  // Declaration order matters: later members are initialized with pointers to earlier ones, and
  // destruction runs in reverse.
  brox::TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  brox::Configuration config;
  brox::DpllSolver dpll{&config.dpll, &tm};
  std::unique_ptr<brox::bv::WordClausifierInterface> clausifier =
      brox::bv::make_word_clausifier(&tm, &config.theory.bv);
  brox::bv::eager::EagerClauseSink sink{&dpll};
};

TEST_F(EagerModelEvaluator, ValuesFromBitsAndFromSubTerms) {
  const Term_* five = var("five");
  const Term_* ones = var("ones");
  const Term_* open = var("open");
  const Term_* never = var("never");
  // Words list the least significant bit first: true, false, true, false is 1 + 4 = 5.
  clausifier->set_bits(five, &sink, Word{l_true, l_false, l_true, l_false});
  clausifier->set_bits(ones, &sink, Word{l_true, l_true, l_true, l_true});
  // The two low bits are fresh atoms without a value; read as false, they leave only bit 2, hence
  // 4.
  clausifier->set_bits(open, &sink, Word{sink.new_atom(), sink.new_atom(), l_true, l_false});
  const Term_* one = tm.make_bv_number(1, 4);
  const bool simplify = tm.simplify_enabled;
  // With simplification off the sums are built as written, giving the evaluator operands to
  // descend into: 5 + 1 = 6, and 0 + 5 = 5 where "never" has no bits.
  tm.simplify_enabled = false;
  const Term_* sum = tm.make_bv_add(five, one);
  const Term_* with_unbitten = tm.make_bv_add(never, five);
  tm.simplify_enabled = simplify;
  const struct {
    const char* what;
    const Term_* term;
    bool recurse;
    const Term_* expected;
  } cases[] = {
      {"bits of 5", five, false, tm.make_bv_number(5, 4)},
      {"all bits true", ones, false, tm.make_bv_number(15, 4)},
      {"unassigned variables read false", open, false, tm.make_bv_number(4, 4)},
      {"a numeral without bits", one, true, one},
      {"an unbitten constant as the root", never, true, nullptr},
      {"a Boolean term", tm.make_bv_ult(five, one), true, nullptr},
      {"a sum rebuilt from its operands", sum, true, tm.make_bv_number(6, 4)},
      {"a sum without recursion", sum, false, nullptr},
      {"an unbitten leaf inside counts as zero", with_unbitten, true, tm.make_bv_number(5, 4)},
  };
  for (const auto& c : cases) {
    const Term_* v = value(c.term, c.recurse);
    // Compares pointers, so a value must be the very term the manager returns for that numeral;
    // null means no value.
    EXPECT_EQ(v, c.expected) << c.what << ": " << (v != nullptr ? v->to_str() : "null");
  }
  // Evaluation must leave the manager's simplification switch as it found it.
  EXPECT_EQ(tm.simplify_enabled, simplify);
}

}  // namespace
