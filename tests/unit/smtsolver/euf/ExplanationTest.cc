// Conflicts, implication reasons and equality proofs of the congruence-
// closure engine, case by case.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Solver.h"
#include "unit/smtsolver/euf/euf_fixture.h"

namespace {

using brox::Term_;
using brox::TermList;
using namespace brox::euf;

struct ExplanationTest : EufFixture {
  // Atoms as written: the simplifier would reorder equalities by itself.
  ExplanationTest() { tm.simplify_enabled = false; }
  // Tells and asserts the literals in order; stops at the first conflict.
  void assert_all(Solver& s, const std::vector<std::string>& lits) {
    for (const std::string& text : lits) {
      const Lit l = lit(text);
      if (s.find_node(l.atom) == nullptr) s.tell_atom(l.atom);
      s.push_constraint(l.atom, l.positive);
      if (!s.check()) return;
    }
  }
  // The literals of a reason as sorted text, the first negated when flagged.
  std::vector<std::string> texts(const TermList& out, bool first_negated) {
    std::vector<std::string> v;
    for (size_t i = 0; i < out.size(); ++i) {
      const std::string t = text(out[i]);
      v.push_back(i == 0 && first_negated ? "(not " + t + ")" : t);
    }
    std::sort(v.begin(), v.end());
    return v;
  }
  // The same form for literals written in the test.
  std::vector<std::string> printed(const std::vector<std::string>& lits) {
    std::vector<std::string> v;
    for (const std::string& r : lits) {
      const Lit l = lit(r);
      v.push_back(l.positive ? text(l.atom) : "(not " + text(l.atom) + ")");
    }
    std::sort(v.begin(), v.end());
    return v;
  }
};

// The expected reason lists literal texts; "(not A)" marks the negated first
// entry.
struct ConflictCase {
  const char* name;
  std::vector<std::string> asserted;
  std::vector<std::string> reason;
  bool first_negated;
  const char* proof_kind;
};

const char* kind_of(EqProof* p) {
  if (dynamic_cast<EqNeq*>(p) != nullptr) return "neq";
  if (dynamic_cast<EqNumericNeq*>(p) != nullptr) return "numeric-neq";
  if (dynamic_cast<EqNumericRel*>(p) != nullptr) return "numeric-rel";
  return "other";
}

TEST_F(ExplanationTest, ConflictSetsNameTheLiteralsBehindEachKindOfConflict) {
  const std::vector<ConflictCase> cases = {
      {"violated disequality",
       {"(not (= a b))", "(= a c)", "(= c b)"},
       {"(not (= a b))", "(= a c)", "(= c b)"},
       true,
       "neq"},
      {"predicate false derived true",
       {"(not (p a))", "(p b)", "(= a b)"},
       {"(not (p a))", "(p b)", "(= a b)"},
       true,
       "neq"},
      {"two numerals",
       {"(= x 1)", "(= y 2)", "(= x y)"},
       {"(= x 1)", "(= y 2)", "(= x y)"},
       false,
       "numeric-neq"},
      {"violated order between numerals",
       {"(= x 2)", "(= y 3)", "(not (<= x y))"},
       {"(not (<= x y))", "(= x 2)", "(= y 3)"},
       true,
       "numeric-rel"},
      {"congruence against a disequality",
       {"(not (= (f a) (f b)))", "(= a c)", "(= b d)", "(= c d)"},
       {"(not (= (f a) (f b)))", "(= a c)", "(= b d)", "(= c d)"},
       true,
       "neq"},
      {"only the literals used",
       {"(= d e)", "(not (= a b))", "(= a b)"},
       {"(not (= a b))", "(= a b)"},
       true,
       "neq"},
  };
  for (bool proofs : {false, true}) {
    for (const ConflictCase& c : cases) {
      Solver s(&tm);
      s.proofs_enabled = proofs;
      assert_all(s, c.asserted);
      ASSERT_FALSE(s.check()) << c.name;
      TermList out{tm.true_term};  // appended to, not replaced
      bool first_negated = !c.first_negated;
      EqProof* p = s.get_conflict(out, first_negated);
      out.erase(out.begin());
      EXPECT_EQ(texts(out, first_negated), printed(c.reason)) << c.name;
      EXPECT_EQ(first_negated, c.first_negated) << c.name;
      if (proofs) {
        EXPECT_STREQ(kind_of(p), c.proof_kind) << c.name;
      } else {
        EXPECT_EQ(p, nullptr);
      }
      brox::proof::unref(p);
    }
  }
}

TEST_F(ExplanationTest, ANegatedOrderAtomBetweenSatisfyingNumeralsIsConsistent) {
  Solver s(&tm);
  assert_all(s, {"(= x 3)", "(= y 2)", "(not (<= x y))", "(= 1 1)"});
  EXPECT_TRUE(s.check());
}

struct ImpliedCase {
  const char* name;
  std::vector<std::string> asserted;
  std::vector<std::string> told;
  std::string implied;  // "(not A)" for an atom implied false
  std::vector<std::string> reason;
};

// Tells the case's atoms and asserts its literals one by one, draining the
// implied queue after each; returns how often the case's atom was implied,
// with the polarity and position of the first time.
int run_case(ExplanationTest& t, Solver& s, const ImpliedCase& c, bool& negated_first,
             uint64_t& position) {
  for (const std::string& told : c.told) s.tell_atom(t.term(told));
  const Term_* want = t.lit(c.implied).atom;
  int found = 0;
  for (const std::string& text_lit : c.asserted) {
    t.assert_all(s, {text_lit});
    const Term_* atom;
    bool negated;
    uint64_t pos;
    while (s.get_next_implied(&atom, &negated, &pos)) {
      if (atom == want && found++ == 0) {
        negated_first = negated;
        position = pos;
      }
    }
  }
  return found;
}

TEST_F(ExplanationTest, ImpliedLiteralsAreExplainedByEarlierLiteralsOnly) {
  const std::vector<ImpliedCase> cases = {
      {"equality through congruence",
       {"(= (f c) d)", "(= a c)"},
       {"(= (f a) d)"},
       "(= (f a) d)",
       {"(= (f c) d)", "(= a c)"}},
      {"predicate through congruence",
       {"(p b)", "(= a b)"},
       {"(p a)"},
       "(p a)",
       {"(p b)", "(= a b)"}},
      {"negated predicate",
       {"(not (p a))", "(= a b)"},
       {"(p b)"},
       "(not (p b))",
       {"(not (p a))", "(= a b)"}},
      {"negated equality",
       {"(not (= (f a) c))", "(= a b)"},
       {"(= (f b) c)"},
       "(not (= (f b) c))",
       {"(not (= (f a) c))", "(= a b)"}},
      // Literals asserted after the implication stay out of its reason,
      // although they now join the same classes.
      {"later literals are not used",
       {"(p b)", "(= a b)", "(= d e)", "(= a d)", "(p e)"},
       {"(p a)"},
       "(p a)",
       {"(p b)", "(= a b)"}},
  };
  for (const ImpliedCase& c : cases) {
    for (bool leaf : {false, true}) {
      Solver s(&tm);
      s.proofs_enabled = true;
      s.leaf_equalities = leaf;
      const Lit want = lit(c.implied);
      bool found_negated = false;
      uint64_t position = 0;
      ASSERT_GT(run_case(*this, s, c, found_negated, position), 0) << c.name;
      EXPECT_EQ(found_negated, !want.positive) << c.name;
      const uint64_t trail = s.trail_size();
      TermList out{tm.true_term};  // replaced, not appended to
      bool first_negated = false;
      EqProof* p = s.get_implied_reason(want.atom, position, found_negated, out, first_negated);
      EXPECT_EQ(texts(out, first_negated), printed(c.reason)) << c.name;
      EXPECT_NE(p, nullptr);
      brox::proof::unref(p);
      // The engine keeps every literal asserted since the implication.
      EXPECT_EQ(s.trail_size(), trail) << c.name;
      EXPECT_TRUE(s.check());
    }
  }
}

// Leaf equalities are implied in both directions from the classes of their
// arguments, over either argument order, and explained by the literals in
// force when they were implied, even once the engine is inconsistent.
TEST_F(ExplanationTest, LeafEqualitiesAreImpliedBothWaysByEarlierLiteralsOnly) {
  const std::vector<ImpliedCase> cases = {
      {"true when the classes merge",
       {"(= a b)", "(= b c)"},
       {"(= a c)"},
       "(= a c)",
       {"(= a b)", "(= b c)"}},
      {"true through congruence", {"(= a b)"}, {"(= (f a) (f b))"}, "(= (f a) (f b))", {"(= a b)"}},
      {"false on a later disequality",
       {"(= a b)", "(not (= b d))"},
       {"(= a d)"},
       "(not (= a d))",
       {"(not (= b d))", "(= a b)"}},
      {"false when a merge lands under a disequality",
       {"(not (= b d))", "(= a b)"},
       {"(= a d)"},
       "(not (= a d))",
       {"(not (= b d))", "(= a b)"}},
      {"the larger class's atom against the smaller's disequality",
       {"(not (= b d))", "(= a b)"},
       {"(= a d)", "(= a e)", "(= a c)"},
       "(not (= a d))",
       {"(not (= b d))", "(= a b)"}},
      {"arguments in the other order",
       {"(not (= b d))", "(= a b)"},
       {"(= d a)"},
       "(not (= d a))",
       {"(not (= b d))", "(= a b)"}},
      {"later literals are not used",
       {"(not (= b d))", "(= a b)", "(not (= a e))", "(= e d)"},
       {"(= a d)"},
       "(not (= a d))",
       {"(not (= b d))", "(= a b)"}},
      {"explained after a conflict",
       {"(not (= b d))", "(= a b)", "(= a d)"},
       {"(= d a)"},
       "(not (= d a))",
       {"(not (= b d))", "(= a b)"}},
  };
  for (bool proofs : {false, true}) {
    for (const ImpliedCase& c : cases) {
      Solver s(&tm);
      s.proofs_enabled = proofs;
      s.leaf_equalities = true;
      const Lit want = lit(c.implied);
      bool found_negated = false;
      uint64_t position = 0;
      const int found = run_case(*this, s, c, found_negated, position);
      EXPECT_EQ(found, 1) << c.name;
      if (found == 0) continue;
      EXPECT_EQ(found_negated, !want.positive) << c.name;
      TermList out;
      bool first_negated = false;
      EqProof* p = s.get_implied_reason(want.atom, 0, found_negated, out, first_negated);
      EXPECT_EQ(texts(out, first_negated), printed(c.reason)) << c.name;
      if (proofs) {
        // An equality proof between the arguments of the reason's negative
        // atom, or between the implied atom's own.
        auto* neq = dynamic_cast<EqNeq*>(p);
        ASSERT_NE(neq, nullptr) << c.name;
        const Term_* stated = want.positive ? want.atom : out[0];
        EXPECT_EQ(neq->get_left(), stated->get_child(0)) << c.name;
        EXPECT_EQ(neq->get_right(), stated->get_child(1)) << c.name;
      } else {
        EXPECT_EQ(p, nullptr);
      }
      brox::proof::unref(p);
    }
  }
}

TEST_F(ExplanationTest, CongruenceReasonsAndTheirProofs) {
  Solver s(&tm);
  s.proofs_enabled = true;
  for (const char* t : {"(= a b)", "(= (f a) (f b))", "(= (g a c) (g b c))", "(= b c)"}) {
    s.tell_atom(term(t));
  }
  s.push_constraint(term("(= a b)"), true);
  const Term_* fa = term("(f a)");
  const Term_* fb = term("(f b)");

  TermList out{tm.true_term};  // appended to
  EqProof* p = s.get_congruence_reason(fa, fb, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], term("(= a b)"));
  auto* congr = dynamic_cast<EqCongr*>(p);
  ASSERT_NE(congr, nullptr);
  ASSERT_EQ(congr->args.size(), 1u);
  EXPECT_NE(dynamic_cast<EqHyp*>(congr->args[0]), nullptr);
  brox::proof::unref(p);

  out.clear();
  p = s.get_congruence_reason(term("(g a c)"), term("(g b c)"), out);
  congr = dynamic_cast<EqCongr*>(p);
  ASSERT_NE(congr, nullptr);
  ASSERT_EQ(congr->args.size(), 2u);
  EXPECT_NE(congr->args[0], nullptr);
  EXPECT_EQ(congr->args[1], nullptr);
  brox::proof::unref(p);

  // One asserted equality: its hypothesis itself, not a chain around it.
  out.clear();
  p = s.get_congruence_reason(con("a"), con("b"), out);
  EXPECT_NE(dynamic_cast<EqHyp*>(p), nullptr);
  brox::proof::unref(p);

  // A term against itself: nothing, and a chain without steps.
  out.clear();
  p = s.get_congruence_reason(fa, fa, out);
  EXPECT_TRUE(out.empty());
  auto* refl = dynamic_cast<EqTrans*>(p);
  ASSERT_NE(refl, nullptr);
  EXPECT_TRUE(refl->steps.empty());
  EXPECT_EQ(refl->get_left(), refl->get_right());
  brox::proof::unref(p);

  // a = b, b = c: a chain of the two hypotheses.
  s.push_constraint(term("(= b c)"), true);
  out.clear();
  p = s.get_congruence_reason(con("a"), con("c"), out);
  EXPECT_EQ(out.size(), 2u);
  auto* chain = dynamic_cast<EqTrans*>(p);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->get_left(), con("a"));
  EXPECT_EQ(chain->get_right(), con("c"));
  brox::proof::unref(p);
}

// The integer and rational sums of equal arguments meet by congruence only
// in an engine that takes the two forms for one function; either way the
// rational form of an integer sum is another term.
TEST_F(ExplanationTest, SortFormsMeetByCongruenceOnlyWhenAsked) {
  read("(declare-fun r () Real)");
  const Term_* int_sum = term("(+ x y)");
  const Term_* y_r = term("(= y r)");
  const Term_* rat_sum = tm.make_term(tm.rat_plus_symbol, {con("x"), con("r")});
  ASSERT_NE(rat_sum->get_symbol(), int_sum->get_symbol());
  for (const bool congruent : {false, true}) {
    SCOPED_TRACE(congruent);
    Solver s(&tm);
    s.proofs_enabled = true;
    s.sort_forms_congruent = congruent;
    for (const Term_* t : {int_sum, rat_sum, y_r}) s.tell_atom(t);
    s.push_constraint(y_r, true);
    ASSERT_TRUE(s.check());
    const bool joined = s.find_node(int_sum)->root == s.find_node(rat_sum)->root;
    EXPECT_EQ(joined, congruent);
    if (!joined) continue;
    TermList out;
    EqProof* p = s.get_congruence_reason(int_sum, rat_sum, out);
    EXPECT_EQ(out, TermList{y_r});
    EXPECT_NE(dynamic_cast<EqCongr*>(p), nullptr);
    brox::proof::unref(p);
  }
}

TEST_F(ExplanationTest, GetProofRefutesAnInconsistentLiteralSetAndLeavesNoTrace) {
  Solver s(&tm);
  s.proofs_enabled = true;
  const uint64_t trail = s.trail_size();
  TermList lits = {term("(not (= a c))"), term("(= a b)"), term("(= b c)")};
  EqConflict conflict(&s, lits);
  EXPECT_EQ(conflict.literals.front(), term("(= b c)"));  // first and last exchanged
  EqProof* p = conflict.compute();
  EXPECT_STREQ(kind_of(p), "neq");
  brox::proof::unref(p);
  EXPECT_EQ(s.trail_size(), trail);
  EXPECT_TRUE(s.check());
  EqConflict with_atom(&s, term("(= d e)"), {term("(= a b)")});
  EXPECT_EQ(with_atom.literals, (TermList{term("(= a b)"), term("(not (= d e))")}));
  EXPECT_EQ(with_atom.get_left(), nullptr);
}

}  // namespace
