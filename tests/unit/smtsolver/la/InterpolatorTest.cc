// The arithmetic interpolator on hand-made proofs whose interpolants are
// known by construction (compared by equivalence in a separate solver), its
// refusals, and its mapper's id spaces.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/la/Interpolator.h"
#include "smtsolver/la/ItpMapper.h"
#include "smtsolver/la/LaProof.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/laz/LaZProof.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::TheoryLit;
using brox::itp::TheoryAtomClassifier;
using brox::la::Interpolator;
using brox::la::LaComb;
using brox::la::LaHyp;
using brox::la::LaNeq;
namespace laz = brox::laz;

// The term manager, reader and classifier of one interpolation problem.
struct ItpProblem {
  ItpProblem() {
    read(
        "(declare-fun x () Real) (declare-fun y () Real) (declare-fun z () Real)"
        "(declare-fun i () Int) (declare-fun j () Int) (declare-fun k () Int)");
  }
  ~ItpProblem() {
    for (auto& e : interface_eqs) delete e.second;
  }
  const Term_* term(const std::string& text) {
    std::istringstream in("(assert " + text + ")");
    return reader.parse_list(in).back();
  }
  void read(const std::string& text) {
    std::istringstream in(text);
    reader.parse_list(in);
  }
  const Term_* con(const char* name) { return tm.make_constant(tm.signature->get_symbol(name)); }
  // The constraint id of an atom (a negated one with `negated`) on a side.
  int constraint(const std::string& atom, char side, bool negated = false) {
    const Term_* t = term(atom);
    if (side == 'A') tc.add_A_atom(t);
    if (side == 'B') tc.add_B_atom(t);
    return lm.map_term(t, negated, nullptr, true);
  }
  const Term_* interpolant(Interpolator::Mode mode, brox::proof::Proof* p, bool floor = true) {
    Interpolator itp(&tm, nullptr, &mapper, mode, floor);
    return itp.get_interpolant(&tc, p);
  }
  // Whether a and b are equivalent, asked of a solver of its own.
  bool equivalent(const Term_* a, const Term_* b) {
    brox::Configuration plain;
    brox::Environment checker(plain, &tm, false);
    checker.assert_formula(
        tm.make_not(tm.make_and(tm.make_or(tm.make_not(a), b), tm.make_or(a, tm.make_not(b)))));
    return checker.check() == 0;
  }
  bool satisfiable(const Term_* a) {
    brox::Configuration plain;
    brox::Environment checker(plain, &tm, false);
    checker.assert_formula(a);
    return checker.check() == 1;
  }

  brox::Configuration config;
  brox::Environment env{config, false};
  brox::TermManager& tm = *env.get_term_manager();
  brox::SmtLib2Parser reader{&tm};
  brox::DpllSolver dpll{&config.dpll, &tm};
  struct Classifier : brox::itp::AtomClassifier {
    explicit Classifier(brox::DpllSolver* d) { dpll = d; }
  } classifier{&dpll};
  TheoryAtomClassifier tc{&classifier};
  brox::la::LinearTermMapper lm{&tm};
  brox::hsh::HashMap<int, brox::TheoryEq*> interface_eqs;
  brox::la::LaItpMapper mapper{&tm, &lm, interface_eqs};
};

struct LaItp : ::testing::Test, ItpProblem {};

brox::proof::Proof* comb(brox::proof::Proof* a, brox::proof::Proof* b, int ca = 1, int cb = 1) {
  return new LaComb(ca == 1 ? nullptr : new QNumber(ca), a, cb == 1 ? nullptr : new QNumber(cb), b,
                    0, 0, 0);
}

struct Owned {
  brox::proof::Proof* p;
  ~Owned() { brox::proof::unref(p); }
};

TEST_F(LaItp, FarkasSummariesGiveTheKnownInterpolantsInEveryMode) {
  // A: x <= z, z <= y (z local to A); B: y < x, the negation of x <= y.
  const int a1 = constraint("(<= x z)", 'A');
  const int a2 = constraint("(<= z y)", 'A');
  const int b1 = constraint("(<= x y)", 'B', true);
  Owned p{comb(comb(new LaHyp(a1, 0), new LaHyp(a2, 0)), new LaHyp(b1, 0))};
  EXPECT_TRUE(equivalent(interpolant(Interpolator::SINGLE_FROM_A, p.p), term("(<= x y)")));
  // The two A summaries share z, local to A: merged, z cancels.
  EXPECT_TRUE(equivalent(interpolant(Interpolator::MULTIPLE_FROM_A, p.p), term("(<= x y)")));
  // Exchanged sides: B's strict summary y < x, negated.
  EXPECT_TRUE(
      equivalent(interpolant(Interpolator::SINGLE_NEGATED_FROM_B, p.p), term("(not (< y x))")));
}

TEST_F(LaItp, StrictAConstraintGivesANegatedComparisonAndOneSideGivesAConstant) {
  // A: x < y, the negation of y <= x; B: y <= z, z <= x.
  const int a = constraint("(<= y x)", 'A', true);
  const int b1 = constraint("(<= y z)", 'B');
  const int b2 = constraint("(<= z x)", 'B');
  Owned p{comb(comb(new LaHyp(a, 0), new LaHyp(b1, 0)), new LaHyp(b2, 0))};
  const Term_* itp = interpolant(Interpolator::SINGLE_FROM_A, p.p);
  EXPECT_EQ(tm.get_tag(itp->get_symbol()), brox::SymbolTag::NOT);
  EXPECT_TRUE(equivalent(itp, term("(not (<= y x))")));
  // Every hypothesis on one side.
  const char* atoms[] = {"(<= y x)", "(<= y z)", "(<= z x)"};
  TheoryAtomClassifier all_A(&classifier);
  TheoryAtomClassifier all_B(&classifier);
  for (const char* atom : atoms) {
    all_A.add_A_atom(term(atom));
    all_B.add_B_atom(term(atom));
  }
  Interpolator itp_A(&tm, nullptr, &mapper, Interpolator::SINGLE_FROM_A, true);
  EXPECT_EQ(itp_A.get_interpolant(&all_A, p.p), tm.false_term);
  EXPECT_EQ(itp_A.get_interpolant(&all_B, p.p), tm.true_term);
}

TEST_F(LaItp, MultipleSummariesStaySeparateOverSharedVariables) {
  // B: 1 <= x + y is met first, so x and y are B variables.
  const int b = constraint("(<= 1 (+ x y))", 'B');
  const int a1 = constraint("(<= x 0)", 'A');
  const int a2 = constraint("(<= y 0)", 'A');
  Owned p{comb(comb(new LaHyp(b, 0), new LaHyp(a1, 0)), new LaHyp(a2, 0))};
  const Term_* multiple = interpolant(Interpolator::MULTIPLE_FROM_A, p.p);
  EXPECT_TRUE(equivalent(multiple, term("(and (<= x 0) (<= y 0))")));
  EXPECT_TRUE(equivalent(interpolant(Interpolator::SINGLE_FROM_A, p.p), term("(<= (+ x y) 0)")));
}

TEST_F(LaItp, DisequalitySplitJoinsItsSidesBySideOfTheDisequality) {
  // x != 0 refuted below (x < 0) and above (x > 0) by the bounds.
  const struct {
    char neq_side;
    char bounds_side;
    const char* expected;
  } cases[] = {{'B', 'A', "(= x 0)"}, {'A', 'B', "(not (= x 0))"}};
  for (const auto& c : cases) {
    ItpProblem f;
    const int neq = f.constraint("(= x 0)", c.neq_side, true);
    const int lo = f.constraint("(<= 0 x)", c.bounds_side);
    const int hi = f.constraint("(<= x 0)", c.bounds_side);
    auto* below = comb(new LaHyp(neq, -1), new LaHyp(lo, 0));
    auto* above = comb(new LaHyp(neq, 1), new LaHyp(hi, 0));
    Owned p{new LaNeq(neq, below, above)};
    brox::proof::unref(below);
    brox::proof::unref(above);
    EXPECT_TRUE(f.equivalent(f.interpolant(Interpolator::SINGLE_FROM_A, p.p), f.term(c.expected)))
        << c.neq_side;
  }
}

TEST_F(LaItp, UnsupportedShapesFailWithAnErrorAndTheNextRequestWorks) {
  const int neq = constraint("(= x 0)", 'B', true);
  const int lo = constraint("(<= 0 x)", 'A');
  const int hi = constraint("(<= x 0)", 'A');
  auto* below = comb(new LaHyp(neq, -1), new LaHyp(lo, 0));
  auto* above = comb(new LaHyp(neq, 1), new LaHyp(hi, 0));
  auto* split = new LaNeq(neq, below, above);
  brox::proof::unref(below);
  brox::proof::unref(above);
  // A disequality split below the root would be pushed forever.
  Owned nested{comb(split, new LaHyp(lo, 0))};
  Interpolator itp(&tm, nullptr, &mapper, Interpolator::SINGLE_FROM_A, true);
  try {
    itp.get_interpolant(&tc, nested.p);
    ADD_FAILURE() << "no error";
  } catch (const Interpolator::error& e) {
    EXPECT_STREQ(e.what(), "LaNeq below the root of an arithmetic proof");
  }
  struct Other : brox::proof::Proof {};
  Owned odd{comb(new Other, new LaHyp(lo, 0))};
  try {
    itp.get_interpolant(&tc, odd.p);
    ADD_FAILURE() << "no error";
  } catch (const Interpolator::error&) {
    ADD_FAILURE() << "the component's error class";
  } catch (const brox::Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Unrecognized proof rule: ", 0), 0u);
  }
  Owned unknown{comb(new LaHyp(99, 0), new LaHyp(lo, 0))};
  EXPECT_THROW(itp.get_interpolant(&tc, unknown.p), Interpolator::error);
  Owned good{comb(new LaHyp(lo, 0), new LaHyp(constraint("(<= 0 (+ x 1))", 'B', true), 0))};
  EXPECT_TRUE(equivalent(itp.get_interpolant(&tc, good.p), term("(<= 0 x)")));
}

TEST_F(LaItp, SplitLemmaInterpolantFollowsTheSidesOfItsThreeAtoms) {
  const struct {
    const char* sides;  // e, l1, l2
    const char* expected;
  } cases[] = {{"AAA", "false"},          {"BBB", "true"},    {"AAB", "(not (<= y x))"},
               {"ABA", "(not (<= x y))"}, {"BAA", "(= x y)"}, {"ABB", "(not (= x y))"},
               {"BAB", "(<= x y)"},       {"BBA", "(<= y x)"}};
  const Term_* atoms[] = {term("(= x y)"), term("(<= x y)"), term("(<= y x)")};
  brox::la::LaEqSplitLemma lemma(atoms[0], atoms[1], atoms[2]);
  for (const auto& c : cases) {
    TheoryAtomClassifier sides(&classifier);
    for (int n = 0; n < 3; ++n) {
      if (c.sides[n] == 'A') sides.add_A_atom(atoms[n]);
      if (c.sides[n] == 'B') sides.add_B_atom(atoms[n]);
    }
    Interpolator itp(&tm, nullptr, &mapper, Interpolator::SINGLE_FROM_A, true);
    EXPECT_TRUE(equivalent(itp.get_interpolant(&sides, &lemma), term(c.expected))) << c.sides;
  }
}

TEST_F(LaItp, DiophantineConflictGivesTheCongruenceOfTheSharedPart) {
  // 2i + j = 1 (A) and j = 2k (B): no integer solution; j is shared, i is
  // A's. The interpolant says j is odd.
  const int a = constraint("(= (+ (* 2 i) j) 1)", 'A');
  const int b = constraint("(= j (* 2 k))", 'B');
  laz::LaZEqSubProof p({a, b}, {QNumber(1), QNumber(-1)});
  const Term_* itp = interpolant(Interpolator::SINGLE_FROM_A, &p);
  EXPECT_TRUE(satisfiable(tm.make_and(itp, term("(= j 3)"))));
  EXPECT_FALSE(satisfiable(tm.make_and(itp, term("(= j 4)"))));
  EXPECT_FALSE(satisfiable(tm.make_and(itp, term("(= j (* 2 k))"))));
  // All equalities on one side.
  laz::LaZEqSubProof only_b({b}, {QNumber(1)});
  EXPECT_EQ(interpolant(Interpolator::SINGLE_FROM_A, &only_b), tm.true_term);
  laz::LaZEqSubProof only_a({a}, {QNumber(1)});
  EXPECT_EQ(interpolant(Interpolator::SINGLE_FROM_A, &only_a), tm.false_term);
}

TEST_F(LaItp, BranchAndBoundLemmaInterpolantNegatesItsALiteral) {
  const Term_* p = term("(<= i 0)");
  const Term_* q = term("(<= 1 i)");
  const Term_* r = term("(<= j 0)");
  tc.add_A_atom(p);
  tc.add_B_atom(q);
  tc.add_A_atom(r);
  laz::LaZBBLemma two{TheoryLit(p), TheoryLit(q), TheoryLit{}};
  EXPECT_EQ(interpolant(Interpolator::SINGLE_FROM_A, &two), tm.make_not(p));
  // Two A literals of three: the B literal itself.
  laz::LaZBBLemma three{TheoryLit(p), TheoryLit(q, true), TheoryLit(r)};
  EXPECT_EQ(interpolant(Interpolator::SINGLE_FROM_A, &three), tm.make_not(q));
  laz::LaZBBLemma missing{TheoryLit{}, TheoryLit(q), TheoryLit{}};
  EXPECT_THROW(interpolant(Interpolator::SINGLE_FROM_A, &missing), Interpolator::error);
}

TEST_F(LaItp, TighteningWithAPremiseWithoutLiteralFailsInBothStyles) {
  const int c = constraint("(<= 1 (+ (* 2 i) j))", 'A');
  const int b = constraint("(<= (+ (* 2 i) j) 0)", 'B');
  Owned root{
      comb(new laz::LaZTighteningProof({77, c}, {QNumber(1)}, QNumber(2), 0), new LaHyp(b, 0))};
  for (bool floor : {true, false}) {
    EXPECT_THROW(interpolant(Interpolator::SINGLE_FROM_A, root.p, floor), Interpolator::error);
  }
}

TEST(LaItpMapper, FakeIdsCountDownApartAndUnknownIdsAreRefused) {
  brox::TermManager tm;
  brox::la::LinearTermMapper lm(&tm);
  brox::hsh::HashMap<int, brox::TheoryEq*> eqs;
  brox::la::LaItpMapper m(&tm, &lm, eqs);
  const Term_* t = tm.make_number(3);
  const TheoryLit l(tm.true_term);
  EXPECT_EQ(m.new_fake_constraint(l), -2);
  EXPECT_EQ(m.get_fake_variable(t), -2);
  EXPECT_EQ(m.new_fake_constraint(l), -3);
  EXPECT_EQ(m.get_fake_variable(t), -2);
  EXPECT_EQ(m.to_lit(-3), l);
  EXPECT_EQ(m.to_constraint(l), -2);
  EXPECT_EQ(m.to_term(-2), t);
  EXPECT_EQ(m.to_variable(t, false), 0);
  EXPECT_EQ(m.to_variable(t, true), -2);
  EXPECT_TRUE(m.to_lit(-1).empty());
  EXPECT_THROW(m.linear_term(-1), Interpolator::error);
  EXPECT_THROW(m.linear_term(-2), Interpolator::error);
}

TEST_F(LaItp, InterfaceEqualityIdsReadAsTheirEquality) {
  interface_eqs[50] = new brox::TheoryEq(con("x"), con("y"));
  const Term_* eq = brox::make_interface_equality(&tm, con("x"), con("y"));
  EXPECT_EQ(mapper.to_lit(50), TheoryLit(eq));
  const brox::la::LinearTerm lt = mapper.linear_term(50);
  EXPECT_EQ(lt.op_, brox::la::LinearTerm::EQ);
  EXPECT_EQ(lt.coeffs_.size(), 2u);
}

}  // namespace
