// Extensionality lemmas in refutations: accepted as definitions of their
// witness index only where the pair's arrays may differ there (by the
// equality in the clause, or by their constants), each witness names one
// pair, and no witness occurs in the problem or in a pair's arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/proofs/WitnessLemmas.h"
#include "smtsolver/terms/NoSimplify.h"
#include "unit/smtsolver/arr/arr_fixture.h"

namespace {

using brox::Term_;
using brox::TheoryLit;

struct WitnessLemmasTest : ArrFixture {
  WitnessLemmasTest() { read("(declare-fun w () Int) (declare-fun w2 () Int)"); }
  // Literals written as terms, "!" before a negative one, made as the
  // engine makes them: terms unfolded, a positive equality (of arrays)
  // folded and a negative one (of reads) ordered as theories exchange it.
  std::vector<TheoryLit> lits(const std::vector<std::string>& texts) {
    std::vector<TheoryLit> out;
    for (const std::string& t : texts) {
      const bool negative = t[0] == '!';
      const Term_* atom = term(negative ? t.substr(1) : t);
      if (tm.equality_symbol_set.contains(atom->get_symbol())) {
        const Term_* x = atom->get_child(0);
        const Term_* y = atom->get_child(1);
        brox::SimplifyAs folding(&tm, true);
        atom = negative ? brox::make_interface_equality(&tm, x, y) : tm.make_equal(x, y);
      }
      out.emplace_back(atom, negative);
    }
    return out;
  }
  const std::string c0 = "((as const (Array Int Int)) 0)";
  const std::string c1 = "((as const (Array Int Int)) 1)";
  // Apart from c0 and from c1 by its constants.
  const std::string apart = "(store " + c0 + " 1 1)";
};

TEST_F(WitnessLemmasTest, LemmaShapesAndTheirPairs) {
  struct Case {
    const char* what;
    std::vector<std::string> clause;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"pair with its equality", {"(= a b)", "!(= (select a w) (select b w))"}, true},
      {"pair with a constant array", {"(= " + c0 + " a)", "!(= 0 (select a w))"}, true},
      {"arrays apart by their constants", {"!(= 0 (select " + apart + " w))"}, true},
      {"arrays not known apart", {"!(= (select a w) (select b w))"}, false},
      {"equality of other arrays", {"(= a c)", "!(= (select a w) (select b w))"}, false},
      {"witness is a numeral", {"!(= 0 (select " + apart + " 2))"}, false},
      {"reads at two indices", {"(= a b)", "!(= (select a w) (select b w2))"}, false},
      {"equality read positively", {"(= 0 (select " + apart + " w))"}, false},
  };
  for (const Case& c : cases) {
    const std::vector<TheoryLit> clause = lits(c.clause);
    brox::SimplifyAs folding(&tm, true);
    brox::proof::WitnessLemmas witnesses(&tm);
    EXPECT_EQ(witnesses.add(clause), c.accepted) << c.what;
  }
}

// One witness told apart two pairs: W differing from c0 and from c1 at one
// index is a claim no value of W[w] allows.
TEST_F(WitnessLemmasTest, AWitnessNamesOnePair) {
  const auto first = lits({"!(= 0 (select " + apart + " w))"});
  const auto second = lits({"!(= 1 (select " + apart + " w))"});
  const auto other = lits({"!(= 1 (select " + apart + " w2))"});
  brox::SimplifyAs folding(&tm, true);
  brox::proof::WitnessLemmas witnesses(&tm);
  ASSERT_TRUE(witnesses.add(first));
  EXPECT_TRUE(witnesses.add(first));
  EXPECT_FALSE(witnesses.add(second));
  EXPECT_TRUE(witnesses.add(other));
  EXPECT_EQ(witnesses.fault({}), "");
}

TEST_F(WitnessLemmasTest, AWitnessMustBeFree) {
  const auto lemma = lits({"!(= 0 (select " + apart + " w))"});
  const auto over_witness =
      lits({"(= (store a w x) b)", "!(= (select (store a w x) w2) (select b w2))"});
  const Term_* about_w = term("(= (select a w) x)");
  const Term_* other = term("(= (select a i) x)");
  brox::SimplifyAs folding(&tm, true);
  {
    brox::proof::WitnessLemmas witnesses(&tm);
    ASSERT_TRUE(witnesses.add(lemma));
    EXPECT_EQ(witnesses.fault({other}), "");
    EXPECT_EQ(witnesses.fault({other, about_w}),
              "witness w of an extensionality lemma occurs in the problem");
  }
  {
    brox::proof::WitnessLemmas witnesses(&tm);
    ASSERT_TRUE(witnesses.add(lemma));
    ASSERT_TRUE(witnesses.add(over_witness));
    EXPECT_EQ(witnesses.fault({other}),
              "witness w of an extensionality lemma occurs in the arrays of one");
  }
}

}  // namespace
