/*
 * Turns Boolean formulas into clauses and compares what the generator hands to its sink. Text goes
 * through the fixture's parser to a term, the generator walks the term and drives the sink, and
 * the recording sink keeps each finished clause as a string. The last test uses the sink that
 * feeds a real solver and checks models instead. A generator remembers what it has encoded, so its
 * calls depend on earlier ones, until a backtrack point is popped.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/dpll/CNFGenerator.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;

// Records clauses as text: constants by name, labelled nodes as L1, L2, ...
// in the order their labels were made.
struct CNFGeneratorRecordingSink {
  explicit CNFGeneratorRecordingSink(brox::TermManager* m) : mgr(m) {}
  void begin_clause(bool) { current.clear(); }
  void add_literal(const Term_* t, bool negated) {
    // Negations go into the sign, so (not (not a)) is recorded as a, and labels are looked up for
    // the node beneath them.
    while (t->get_symbol() == mgr->not_symbol) {
      t = t->get_child(0);
      negated = !negated;
    }
    if (!current.empty()) current += " ";
    current += (negated ? "~" : "") + name(t);
  }
  int32_t create_label(const Term_* t) {
    // The number comes from the map's size, so the first label is L1. emplace leaves an existing
    // entry alone: a node labelled again keeps its old name and uses up no number.
    labels.emplace(t, "L" + std::to_string(labels.size() + 1));
    return 0;
  }
  brox::dpll::Clause* end_clause() {
    clauses.push_back(current);
    // Null, as no solver clause stands behind the text.
    return nullptr;
  }
  std::string name(const Term_* t) {
    auto it = labels.find(t);
    return it != labels.end() ? it->second : t->to_shallow_str();
  }

  brox::TermManager* mgr;
  std::map<const Term_*, std::string> labels;
  std::vector<std::string> clauses;
  std::string current;
};

struct TseitinTest : ::testing::Test {
  TseitinTest() {
    std::istringstream decls(
        "(declare-fun a () Bool)(declare-fun b () Bool)(declare-fun c () Bool)"
        "(declare-fun x () Bool)(declare-fun y () Bool)");
    reader.parse_list(decls);
  }
  // The assert wrapper lets the script parser read a bare formula, which comes back as the last
  // term of the list. Reading the same text again must give the same node: the proxy_var lookups
  // below depend on it.
  const Term_* term(const std::string& text) {
    std::istringstream in("(assert " + text + ")");
    return reader.parse_list(in).back();
  }

  // Declared first because the reader and the sink are initialised with its address.
  brox::TermManager tm;
  brox::SmtLib2Parser reader{&tm};
  CNFGeneratorRecordingSink sink{&tm};
};

TEST_F(TseitinTest, ClausesOfAssertedFormulas) {
  struct Case {
    // When set, even a top-level disjunction is labelled: (or a b) gives three clauses defining L1
    // and then the unit L1, instead of one plain clause.
    bool full;
    std::vector<const char*> formulas;
    std::vector<std::string> clauses;
  };
  const Case cases[] = {
      // A clause is added once, without a label.
      {false, {"(or a (not b))", "(or a (not b))"}, {"~b a"}},
      {false, {"(and a (or b c))"}, {"c b", "a"}},
      {false, {"(= a (not b))"}, {"~a ~b", "b a"}},
      {false, {"(not (= a b))"}, {"a b", "~b ~a"}},
      {true, {"(or a b)"}, {"L1 ~b", "L1 ~a", "~L1 b a", "L1"}},
      // One wide definition for an unshared chain.
      {false,
       {"(or x (and (and a b) c))"},
       {"~L1 c", "~L1 b", "~L1 a", "L1 ~c ~b ~a", "L2 ~L1", "L2 ~x", "~L2 L1 x", "L2"}},
      // A shared inner node keeps its own label and is a leaf of the chain.
      {false,
       {"(or y (and a b))", "(or x (and (and a b) c))"},
       {"~L1 b", "~L1 a", "L1 ~b ~a", "L2 ~L1", "L2 ~y", "~L2 L1 y", "L2", "~L3 c", "~L3 L1",
        "L3 ~c ~L1", "L4 ~L3", "L4 ~x", "~L4 L3 x", "L4"}},
      {false,
       {"(= a (and b c))"},
       {"~L1 c", "~L1 b", "L1 ~c ~b", "~L2 ~a L1", "~L2 a ~L1", "L2 ~a ~L1", "L2 a L1", "L2"}},
  };
  for (const Case& k : cases) {
    // A new sink and generator for each case restart the labels at L1; the formulas within a case
    // share both, so repeats and shared nodes show.
    CNFGeneratorRecordingSink rec{&tm};
    brox::TseitinCNFGenerator<CNFGeneratorRecordingSink> gen(&tm, &rec, k.full);
    for (const char* f : k.formulas) gen(term(f));
    EXPECT_EQ(rec.clauses, k.clauses) << k.formulas.back();
  }
}

// A disjunction whose disjuncts share nodes through or and negated and:
// each node enters the clause once, however many paths reach it.
TEST_F(TseitinTest, SharedNodesOfAClauseAreExpandedOnce) {
  CNFGeneratorRecordingSink rec{&tm};
  brox::TseitinCNFGenerator<CNFGeneratorRecordingSink> gen(&tm, &rec, false);
  // The negated conjunction opens into s and ~c, so s is reached twice, yet a and b appear once.
  gen(term("(let ((s (or a b))) (or s (not (and (not s) c))))"));
  EXPECT_EQ(rec.clauses, std::vector<std::string>{"~c b a"});
  // Twenty levels of x(i+1) = (or x(i) (not (and (not x(i)) y))): one
  // literal each for a and y, not 2^20.
  std::string text = "(let ((x0 a)) ";
  for (int i = 0; i < 20; ++i) {
    const std::string x = "x" + std::to_string(i);
    text += "(let ((x" + std::to_string(i + 1) + " (or " + x + " (not (and (not " + x + ") y))))) ";
  }
  text += "x20" + std::string(21, ')');
  CNFGeneratorRecordingSink deep{&tm};
  brox::TseitinCNFGenerator<CNFGeneratorRecordingSink> chain(&tm, &deep, false);
  chain(term(text));
  EXPECT_EQ(deep.clauses, std::vector<std::string>{"~y a"});
}

TEST_F(TseitinTest, BacktrackingEncodesAgain) {
  brox::TseitinCNFGenerator<CNFGeneratorRecordingSink> gen(&tm, &sink, false);
  const Term_* f = term("(or x (and a b))");
  gen(f);
  // Seven clauses here: three define the conjunction, three the disjunction, and one is the unit.
  const size_t once = sink.clauses.size();
  gen(f);
  EXPECT_EQ(sink.clauses.size(), once + 1);  // only the unit again
  gen.push_backtrack_point();
  const Term_* g = term("(or y (and b c))");
  gen(g);
  const size_t with_g = sink.clauses.size();
  gen.pop_backtrack_point();
  gen(g);
  // The pop forgot the labels of g, so its definitions are sent again along with the unit: 15 - 7
  // - 1 = 7 clauses.
  EXPECT_EQ(sink.clauses.size() - with_g, with_g - once - 1);
  gen.push_backtrack_point();
  gen(term("(or a c)"));
  gen.pop_backtrack_point();
  // Without the pop this repeat would add nothing, so two equal entries at the end show that the
  // clause was forgotten.
  gen(term("(or a c)"));
  EXPECT_EQ(sink.clauses.back(), "c a");
  EXPECT_EQ(sink.clauses[sink.clauses.size() - 2], "c a");
}

TEST_F(TseitinTest, RefusedFormulas) {
  brox::TseitinCNFGenerator<CNFGeneratorRecordingSink> gen(&tm, &sink, false);
  try {
    // Built without the creation-time folding that would drop the constant.
    gen(tm.do_make_term(tm.and_symbol,
                        {term("a"), tm.do_make_term(tm.or_symbol, {term("b"), tm.true_term})}));
    // FAIL returns from the test and does not throw, so the handler cannot hide it.
    FAIL() << "no error";
  } catch (const brox::CNFGenerator::error& e) {
    EXPECT_STREQ(e.what(), "The CNF conversion does not support `true' and `false'");
  }
  try {
    // The generator has already thrown once and must still get as far as the quantifier.
    gen(term("(or a (forall ((z Bool)) z))"));
    FAIL() << "no error";
  } catch (const brox::CNFGenerator::error& e) {
    EXPECT_STREQ(e.what(), "The CNF conversion does not support quantifiers");
  }
}

TEST_F(TseitinTest, DpllSinkMakesProblemVariablesAndSolves) {
  brox::Configuration config;
  config.dpll.branching_initial_phase = 2;
  brox::DpllSolver solver(&config.dpll, &tm);
  brox::PolarityChecker pol(&tm);
  brox::DpllClauseSink dsink(&tm, &solver, &pol, false);
  brox::TseitinCNFGenerator<brox::DpllClauseSink> gen(&tm, &dsink, false);
  const Term_* f = term("(and (or (not a) (not b)) (= c (and a x)))");
  // Polarities are counted before the variables are made, so that b is known as negative only; the
  // later unit b is not counted.
  pol.add_formula(f);
  gen(f);
  gen(term("b"));
  ASSERT_TRUE(solver.solve());
  auto val = [&](const char* name) {
    const int32_t v = solver.proxy_var(term(name));
    EXPECT_GE(v, 0) << name;
    EXPECT_TRUE(solver.is_problem_var(v));
    return solver.get_model_value(v);
  };
  // With b asserted, (or (not a) (not b)) forces a false, and c, equal to (and a x), follows
  // whatever x is.
  EXPECT_EQ(val("b"), brox::l_True);
  EXPECT_EQ(val("a"), brox::l_False);
  EXPECT_EQ(val("c"), brox::l_False);
  // b occurred only negatively when it got its variable: false first.
  EXPECT_EQ(solver.polarity_of(solver.proxy_var(term("b"))), 1);
  EXPECT_EQ(dsink.vars_created, solver.next_var());
  // c needs a, which b rules out, so a clause added after a successful check must make the problem
  // unsatisfiable.
  gen(term("c"));
  EXPECT_FALSE(solver.solve());
}

}  // namespace
