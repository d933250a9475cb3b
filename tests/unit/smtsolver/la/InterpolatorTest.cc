// The arithmetic interpolator on hand-made proofs whose interpolants are
// known by construction (compared by equivalence in a separate solver), its
// refusals, and its mapper's id spaces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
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
#include "smtsolver/la/LaZProof.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/EqItpMap.h"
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
using brox::la::LaFakeHyp;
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

TEST_F(LaItp, WholeIntegerConflictIsInterpolatedByTheSideWithSharedSymbolsOnly) {
  // Reals tied to integers in a strip without integer points: x = i, y = j
  // and 0.2 < x - y < 0.7, refuted as a whole. Each row gives the literals
  // of A; the others are B's. The interpolant is checked against the
  // literals of both sides: A implies it, it contradicts B.
  struct Case {
    std::vector<std::string> a;
    std::vector<std::string> b;
    const char* expected;  // "false", "true", "A", "not B", or "refused"
  };
  const std::string xi = "(= x (to_real i))", yj = "(= y (to_real j))";
  const std::string above = "(< (+ y 0.2) x)", below = "(< x (+ y 0.7))";
  const Case cases[] = {
      {{xi, yj, above, below}, {}, "false"},
      {{}, {xi, yj, above, below}, "true"},
      // A speaks of x and y only, which B's literals share.
      {{above}, {xi, yj, below}, "A"},
      {{above, below}, {xi, yj}, "A"},
      {{xi, yj, above}, {below}, "not B"},
      // i is A's own and j is B's own.
      {{xi, above}, {yj, below}, "refused"},
  };
  for (const Case& c : cases) {
    ItpProblem p;
    std::vector<int> ids;
    const Term_* a = p.tm.true_term;
    const Term_* b = p.tm.true_term;
    for (const std::string& t : c.a) {
      ids.push_back(p.constraint(t, 'A'));
      a = p.tm.make_and(a, p.term(t));
    }
    for (const std::string& t : c.b) {
      ids.push_back(p.constraint(t, 'B'));
      b = p.tm.make_and(b, p.term(t));
    }
    laz::LaZConflict whole(ids);
    const std::string expected = c.expected;
    for (Interpolator::Mode mode : {Interpolator::SINGLE_FROM_A, Interpolator::MULTIPLE_FROM_A,
                                    Interpolator::SINGLE_NEGATED_FROM_B}) {
      SCOPED_TRACE(expected + " in mode " + std::to_string(mode));
      if (expected == "refused") {
        EXPECT_THROW(p.interpolant(mode, &whole), Interpolator::error);
        continue;
      }
      const Term_* itp = p.interpolant(mode, &whole);
      EXPECT_FALSE(p.satisfiable(p.tm.make_and(a, p.tm.make_not(itp))));
      EXPECT_FALSE(p.satisfiable(p.tm.make_and(itp, b)));
      const Term_* known = expected == "false"  ? p.tm.false_term
                           : expected == "true" ? p.tm.true_term
                           : expected == "A"    ? a
                                                : p.tm.make_not(b);
      EXPECT_TRUE(p.equivalent(itp, known));
    }
  }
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

// x is local to A, y to B, z shared: A says x = z and B says y = z, so the
// AB-mixed equality x = y is refuted false by both together.
struct LaSplit : LaItp {
  LaSplit() {
    for (const char* atom : {"(<= x z)", "(<= z x)"}) a_hyps.push_back(constraint(atom, 'A'));
    for (const char* atom : {"(<= y z)", "(<= z y)"}) b_hyps.push_back(constraint(atom, 'B'));
    neq = constraint("(= x y)", ' ', true);
  }
  // Refutes x != y: x < y against y <= z <= x, and x > y against
  // x <= z <= y.
  brox::proof::Proof* refutation() {
    brox::proof::Proof* below =
        comb(comb(new LaHyp(neq, -1), new LaHyp(a_hyps[1], 0)), new LaHyp(b_hyps[0], 0));
    brox::proof::Proof* above =
        comb(comb(new LaHyp(neq, 1), new LaHyp(a_hyps[0], 0)), new LaHyp(b_hyps[1], 0));
    auto* root = new LaNeq(neq, below, above);
    brox::proof::unref(below);
    brox::proof::unref(above);
    return root;
  }
  std::pair<brox::proof::Proof*, brox::proof::Proof*> split(brox::proof::Proof* p) {
    return itp.split_mixed_proof(&tc, p, map);
  }
  const Term_* interpolant_of(brox::proof::Proof* p) { return itp.get_interpolant(&tc, p); }
  // Whether the term x occurs in f.
  static bool mentions(const Term_* f, const Term_* x) {
    std::vector<const Term_*> stack{f};
    while (!stack.empty()) {
      const Term_* t = stack.back();
      stack.pop_back();
      if (t == x) return true;
      for (uint64_t c = 0; c < t->get_arity(); ++c) stack.push_back(t->get_child(c));
    }
    return false;
  }
  std::string split_error(brox::proof::Proof* p) {
    try {
      auto parts = split(p);
      brox::proof::unref(parts.first);
      brox::proof::unref(parts.second);
    } catch (const Interpolator::error& e) {
      return e.what();
    }
    return "";
  }

  std::vector<int> a_hyps;
  std::vector<int> b_hyps;
  int neq;
  brox::itp::EqItpMap map{&tm};
  Interpolator itp{&tm, nullptr, &mapper, Interpolator::SINGLE_FROM_A, true};
};

TEST_F(LaSplit, MixedDisequalityRefutationSplitsThroughASharedTerm) {
  Owned root{refutation()};
  ASSERT_EQ(tc.classify(term("(= x y)"), false), TheoryAtomClassifier::AB_MIXED);
  auto [a, b] = split(root.p);
  Owned ao{a};
  Owned bo{b};
  ASSERT_NE(b, nullptr);
  const brox::itp::EqItpInfo* info = map.find(term("(= x y)"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->A, con("x"));
  EXPECT_EQ(info->B, con("y"));
  // The shared term is z, read off the A part.
  EXPECT_TRUE(equivalent(tm.make_equal(info->C, con("z")), tm.true_term));
  const Term_* xt = brox::make_interface_equality(&tm, con("x"), info->C);
  const Term_* yt = brox::make_interface_equality(&tm, con("y"), info->C);
  EXPECT_EQ(tc.classify_atom(xt), TheoryAtomClassifier::A_LOCAL);
  EXPECT_EQ(tc.classify_atom(yt), TheoryAtomClassifier::B_LOCAL);
  auto* na = dynamic_cast<LaNeq*>(a);
  auto* nb = dynamic_cast<LaNeq*>(b);
  ASSERT_NE(na, nullptr);
  ASSERT_NE(nb, nullptr);
  EXPECT_EQ(mapper.to_lit(na->constraint), TheoryLit(xt));
  EXPECT_EQ(mapper.to_lit(nb->constraint), TheoryLit(yt));
  // A alone refutes x != t and B alone t != y: the parts are refutations
  // over one side each, so their interpolants are false and true.
  EXPECT_TRUE(equivalent(interpolant_of(a), tm.false_term));
  EXPECT_TRUE(equivalent(interpolant_of(b), tm.true_term));
}

// The shared term is read off the premise below (x < y refuted), but the
// premise above (x > y refuted) bounds x and y by another shared term; w is
// shared too.
struct LaSplitTie : LaSplit {
  LaSplitTie() { read("(declare-fun w () Real)"); }
  // A premise refuting the side `direction` of x != y with the atoms given,
  // each on its side.
  brox::proof::Proof* premise(int direction,
                              const std::vector<std::pair<const char*, char>>& atoms) {
    brox::proof::Proof* p = new LaHyp(neq, direction);
    for (const auto& [atom, side] : atoms) p = comb(p, new LaHyp(constraint(atom, side), 0));
    return p;
  }
  // The interpolants of the two parts of the split of a refutation built
  // from its two premises, after checking the shared term.
  std::pair<const Term_*, const Term_*> split_interpolants(brox::proof::Proof* below,
                                                           brox::proof::Proof* above,
                                                           const char* shared) {
    Owned root{new LaNeq(neq, below, above)};
    brox::proof::unref(below);
    brox::proof::unref(above);
    auto [a, b] = split(root.p);
    Owned ao{a};
    Owned bo{b};
    EXPECT_NE(b, nullptr);
    EXPECT_TRUE(equivalent(tm.make_equal(map.find(term("(= x y)"))->C, con(shared)), tm.true_term));
    return {interpolant_of(a), b == nullptr ? nullptr : interpolant_of(b)};
  }
};

TEST_F(LaSplitTie, BHalfKeepsTheATieWhenBAloneDoesNotGiveYEqualToT) {
  // A: w <= x <= z; B: y = z and z <= w. Through t = w, B gives y <= w but
  // y >= w only with A's w <= z: the B half must keep that, not claim true.
  const auto [ia, ib] =
      split_interpolants(premise(-1, {{"(<= w x)", 'A'}, {"(<= y z)", 'B'}, {"(<= z w)", 'B'}}),
                         premise(1, {{"(<= x z)", 'A'}, {"(<= z y)", 'B'}}), "w");
  EXPECT_TRUE(equivalent(ia, term("(< w z)")));
  EXPECT_TRUE(equivalent(ib, term("(<= w z)")));
}

TEST_F(LaSplitTie, BHalfStaysTrueWhenBBoundsOnYAloneGiveYEqualToT) {
  // A: z <= x <= w; B: y = z and w <= z. The premise above carries t = z
  // over to w with B's w <= z, yet B's bounds on y alone give y = z.
  const auto [ia, ib] = split_interpolants(
      premise(-1, {{"(<= z x)", 'A'}, {"(<= y z)", 'B'}}),
      premise(1, {{"(<= x w)", 'A'}, {"(<= w z)", 'B'}, {"(<= z y)", 'B'}}), "z");
  EXPECT_TRUE(equivalent(ia, term("(< z w)")));
  EXPECT_TRUE(equivalent(ib, tm.true_term));
}

TEST_F(LaSplit, LaterHypothesesOnASplitEqualityBecomeItsTwoHalves) {
  Owned root{refutation()};
  auto [a, b] = split(root.p);
  Owned ao{a};
  Owned bo{b};
  // x = y, x <= y half, with y <= z - 1 (B) and z <= x (A).
  const int eq = constraint("(= x y)", ' ');
  const int b2 = constraint("(<= y (- z 1))", 'B');
  Owned later{comb(comb(new LaHyp(eq, -1), new LaHyp(b2, 0)), new LaHyp(a_hyps[1], 0))};
  auto [r, none] = split(later.p);
  Owned ro{r};
  EXPECT_EQ(none, nullptr);
  // The hypothesis became a combination of the fake halves x = t and t = y.
  auto* top = dynamic_cast<LaComb*>(dynamic_cast<LaComb*>(r)->p1);
  ASSERT_NE(top, nullptr);
  auto* halves = dynamic_cast<LaComb*>(top->p1);
  ASSERT_NE(halves, nullptr);
  EXPECT_NE(dynamic_cast<LaFakeHyp*>(halves->p1), nullptr);
  EXPECT_NE(dynamic_cast<LaFakeHyp*>(halves->p2), nullptr);
  // A is now x = t and z <= x, B is y = t and y <= z - 1: the interpolant
  // follows from A and refutes B.
  const Term_* i = interpolant_of(r);
  const Term_* t = map.find(term("(= x y)"))->C;
  const Term_* a_side = tm.make_and(tm.make_equal(con("x"), t), term("(<= z x)"));
  const Term_* b_side = tm.make_and(tm.make_equal(con("y"), t), term("(<= y (- z 1))"));
  EXPECT_FALSE(satisfiable(tm.make_and(a_side, tm.make_not(i))));
  EXPECT_FALSE(satisfiable(tm.make_and(b_side, i)));
  // The negated literal of a split equality has no halves.
  Owned negated{comb(new LaHyp(neq, -1), new LaHyp(b2, 0))};
  EXPECT_EQ(split_error(negated.p), "can't handle negated AB-mixed equality");
  // With the map filled, a plain rewrite walks the whole proof. A tightened
  // constraint over coloured premises stays as it is; one over the split
  // equality, which it names by id only, and a disequality below the root
  // stop it, each with a message of its own.
  Owned tightened{
      comb(new LaHyp(b2, 0), new laz::LaZTighteningProof({a_hyps[1]}, {}, QNumber(1), 99))};
  auto [kept, no_b] = split(tightened.p);
  Owned kept_owned{kept};
  EXPECT_EQ(no_b, nullptr);
  EXPECT_EQ(dynamic_cast<LaComb*>(kept)->p2, dynamic_cast<LaComb*>(tightened.p)->p2);
  // The tightened constraint itself cannot be a split equality.
  Owned of_eq{comb(new LaHyp(b2, 0), new laz::LaZTighteningProof({eq}, {}, QNumber(1), 99))};
  EXPECT_EQ(split_error(of_eq.p),
            "Unexpected proof rule to split: an integer tightening of a split equality");
  const int mixed_leq = constraint("(<= x y)", ' ');
  Owned over_mixed{
      comb(new LaHyp(b2, 0), new laz::LaZTighteningProof({mixed_leq}, {}, QNumber(1), 99))};
  EXPECT_EQ(split_error(over_mixed.p),
            "Unexpected proof rule to split: an integer tightening over an AB-mixed atom");
  brox::proof::Proof* inner = comb(new LaHyp(a_hyps[0], 0), new LaHyp(b_hyps[1], 0));
  Owned nested{comb(new LaNeq(neq, inner, inner), new LaHyp(b2, 0))};
  brox::proof::unref(inner);
  EXPECT_EQ(split_error(nested.p), "Unexpected proof rule to split: a disequality below the root");
}

TEST_F(LaSplit, ValueLemmaOnAMixedEqualitySplitsThroughItsValue) {
  // x = y | !(x = z) | !(y = z), z shared: x = z is the A half, y = z the
  // B half, each a lemma of its side alone.
  const Term_* eq = term("(= x y)");
  const Term_* xz = brox::make_interface_equality(&tm, con("x"), con("z"));
  const Term_* yz = brox::make_interface_equality(&tm, con("y"), con("z"));
  Owned lemma{new brox::la::LaEqValueLemma(eq, xz, yz, con("z"))};
  auto [a, b] = split(lemma.p);
  Owned ao{a};
  Owned bo{b};
  ASSERT_NE(b, nullptr);
  const brox::itp::EqItpInfo* info = map.find(eq);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->A, con("x"));
  EXPECT_EQ(info->B, con("y"));
  EXPECT_EQ(info->C, con("z"));
  EXPECT_EQ(tc.classify_atom(xz), TheoryAtomClassifier::A_LOCAL);
  EXPECT_EQ(tc.classify_atom(yz), TheoryAtomClassifier::B_LOCAL);
  EXPECT_TRUE(equivalent(interpolant_of(a), tm.false_term));
  EXPECT_TRUE(equivalent(interpolant_of(b), tm.true_term));
  // Through another term the halves would not match the resolution steps
  // already read through z.
  const Term_* zero = tm.make_number(QNumber(0));
  Owned other{new brox::la::LaEqValueLemma(eq, brox::make_interface_equality(&tm, con("x"), zero),
                                           brox::make_interface_equality(&tm, con("y"), zero),
                                           zero)};
  EXPECT_EQ(split_error(other.p), "AB-mixed equality split through two terms");
  // A value lemma over coloured atoms stays whole and is interpolated by
  // the sides of its three atoms: all of A here.
  const Term_* az = term("(= x z)");
  Owned whole{new brox::la::LaEqValueLemma(az, brox::make_interface_equality(&tm, con("x"), zero),
                                           brox::make_interface_equality(&tm, con("z"), zero),
                                           zero)};
  auto [same, none] = split(whole.p);
  Owned same_owned{same};
  EXPECT_EQ(same, whole.p);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(equivalent(interpolant_of(whole.p), tm.false_term));
}

TEST_F(LaSplit, TighteningOverASplitEqualityTakesItsTwoHalves) {
  // i = j, split through n: i = n is the A half, j = n the B half.
  read("(declare-fun n () Int)");
  map.set_classifier(&tc);
  const int eq = constraint("(= i j)", ' ');
  map.insert(term("(= i j)"), {con("i"), con("j"), con("n")});
  const int a1 = constraint("(<= k i)", 'A');
  const int b1 = constraint("(<= j (- k 1))", 'B');
  // j <= k - 1 rewritten with i = j is i <= k - 1, against k <= i: the
  // equality enters as j - i >= 0, which its sign picks from the mapper's
  // form of i = j (j <= k - 1 is read as an upper bound).
  const QNumber q(lm.linear_term(eq).coeffs_.coeff(lm.variable(con("i"), true)).sign());
  Owned root{comb(new laz::LaZTighteningProof({eq, b1}, {q}, QNumber(1), 99), new LaHyp(a1, 0))};
  auto [r, none] = split(root.p);
  Owned ro{r};
  EXPECT_EQ(none, nullptr);
  auto* tight = dynamic_cast<laz::LaZTighteningProof*>(dynamic_cast<LaComb*>(r)->p1);
  ASSERT_NE(tight, nullptr);
  ASSERT_EQ(tight->ids.size(), 3u);
  EXPECT_LT(tight->ids[0], 0);
  EXPECT_LT(tight->ids[1], 0);
  EXPECT_EQ(tight->ids[2], b1);
  const Term_* i = interpolant_of(r);
  EXPECT_FALSE(satisfiable(tm.make_and(term("(and (= i n) (<= k i))"), tm.make_not(i))));
  EXPECT_FALSE(satisfiable(tm.make_and(term("(and (= j n) (<= j (- k 1)))"), i)));
  EXPECT_FALSE(mentions(i, con("i")) || mentions(i, con("j")));
}

TEST_F(LaSplit, IntegerBranchesAreRewrittenOneSideAtATime) {
  // i = j, split through k: i = k is the A half, j = k the B half.
  map.set_classifier(&tc);
  const int eq = constraint("(= i j)", ' ');
  map.insert(term("(= i j)"), {con("i"), con("j"), con("k")});
  const int a1 = constraint("(<= 1 i)", 'A');
  const int b1 = constraint("(<= j 0)", 'B');
  const int low = constraint("(<= i 0)", ' ');
  // The branch i <= 0 is refuted by A alone, i >= 1 with i <= j and j <= 0.
  auto* bb = new laz::LaZInternalBBProof(
      comb(new LaHyp(low, 0), new LaHyp(a1, 0)),
      comb(comb(new LaHyp(eq, -1), new LaHyp(a1, 0)), new LaHyp(b1, 0)), low, a1, {}, {});
  Owned root{bb};
  auto [r, none] = split(root.p);
  Owned ro{r};
  EXPECT_EQ(none, nullptr);
  auto* rewritten = dynamic_cast<laz::LaZInternalBBProof*>(r);
  ASSERT_NE(rewritten, nullptr);
  EXPECT_EQ(rewritten->first_id, low);
  EXPECT_EQ(rewritten->second_id, a1);
  auto* halves = dynamic_cast<LaComb*>(
      dynamic_cast<LaComb*>(dynamic_cast<LaComb*>(rewritten->second)->p1)->p1);
  ASSERT_NE(halves, nullptr);
  EXPECT_NE(dynamic_cast<LaFakeHyp*>(halves->p1), nullptr);
  EXPECT_NE(dynamic_cast<LaFakeHyp*>(halves->p2), nullptr);
  const Term_* i = interpolant_of(r);
  EXPECT_FALSE(satisfiable(tm.make_and(term("(and (= i k) (<= 1 i))"), tm.make_not(i))));
  EXPECT_FALSE(satisfiable(tm.make_and(term("(and (= j k) (<= j 0))"), i)));
  EXPECT_FALSE(mentions(i, con("i")) || mentions(i, con("j")));
  // A disequality divided into two refutations has no branch to stand
  // under.
  brox::proof::Proof* below =
      comb(comb(new LaHyp(neq, -1), new LaHyp(a_hyps[1], 0)), new LaHyp(b_hyps[0], 0));
  brox::proof::Proof* above =
      comb(comb(new LaHyp(neq, 1), new LaHyp(a_hyps[0], 0)), new LaHyp(b_hyps[1], 0));
  Owned divided{new laz::LaZInternalBBProof(
      new LaNeq(neq, below, above), comb(new LaHyp(low, 0), new LaHyp(a1, 0)), low, a1, {}, {})};
  brox::proof::unref(below);
  brox::proof::unref(above);
  EXPECT_EQ(split_error(divided.p), "AB-mixed disequality inside an integer branch");
}

TEST_F(LaSplit, UndefinedAndUnsupportedShapesFailWithAnError) {
  // An AB-mixed inequality at the root of a disequality split.
  const int mixed_leq = constraint("(<= x y)", ' ', true);
  Owned h1{new LaHyp(a_hyps[0], 0)};
  Owned h2{new LaHyp(b_hyps[0], 0)};
  Owned leq_root{new LaNeq(mixed_leq, h1.p, h2.p)};
  EXPECT_EQ(split_error(leq_root.p), "Only AB-mixed equalities can be split");
  // One strict half only.
  brox::proof::Proof* below =
      comb(comb(new LaHyp(neq, -1), new LaHyp(a_hyps[1], 0)), new LaHyp(b_hyps[0], 0));
  brox::proof::Proof* above = comb(new LaHyp(a_hyps[0], 0), new LaHyp(b_hyps[1], 0));
  Owned half{new LaNeq(neq, below, above)};
  brox::proof::unref(below);
  brox::proof::unref(above);
  EXPECT_EQ(split_error(half.p), "missing strict half of a split disequality");
  // An implication and an integer node in a mixed split.
  brox::proof::Proof* imp_below =
      comb(comb(new LaHyp(neq, -1), new brox::la::LaCombImp(a_hyps[1], 0, new LaHyp(a_hyps[0], 0))),
           new LaHyp(b_hyps[0], 0));
  brox::proof::Proof* imp_above =
      comb(comb(new LaHyp(neq, 1), new LaHyp(a_hyps[0], 0)), new LaHyp(b_hyps[1], 0));
  Owned imp{new LaNeq(neq, imp_below, imp_above)};
  brox::proof::unref(imp_below);
  brox::proof::unref(imp_above);
  EXPECT_EQ(split_error(imp.p), "can't split a LaCombImp");
  brox::proof::Proof* int_below =
      comb(new LaHyp(neq, -1), new laz::LaZTighteningProof({a_hyps[0]}, {}, QNumber(1), 99));
  Owned integer{new LaNeq(neq, int_below, int_below)};
  brox::proof::unref(int_below);
  EXPECT_EQ(split_error(integer.p).rfind("Unexpected proof rule to split: ", 0), 0u);
  // Nothing was recorded by the failed splits, and a plain proof with an
  // empty map comes back as itself.
  EXPECT_TRUE(map.entries.empty());
  Owned plain{comb(new LaHyp(a_hyps[0], 0), new LaHyp(b_hyps[1], 0))};
  auto [same, none] = split(plain.p);
  EXPECT_EQ(same, plain.p);
  EXPECT_EQ(none, nullptr);
  brox::proof::unref(same);
}

// Standard output of a scope, read back as text.
struct CapturedOutput {
  std::ostringstream text;
  std::streambuf* saved = std::cout.rdbuf(text.rdbuf());
  ~CapturedOutput() { std::cout.rdbuf(saved); }
};

TEST_F(LaItp, DebugDumpPrintsTheProofTreeAndTheSummaryListText) {
  const int a = constraint("(<= x z)", 'A');
  const int b = constraint("(<= x y)", 'B', true);
  const int neq = constraint("(= x 0)", 'A', true);
  auto* below = comb(new LaHyp(neq, -1), new LaHyp(a, 0), 1, 2);
  auto* fake = new LaFakeHyp(b, 1, nullptr);
  Owned root{new LaNeq(neq, below, fake)};
  brox::proof::unref(below);
  brox::proof::unref(fake);
  Interpolator itp(&tm, nullptr, &mapper, Interpolator::SINGLE_FROM_A, true);
  CapturedOutput out;
  itp.debug_dump(static_cast<brox::la::LaProof*>(root.p));
  itp.debug_dump(nullptr);
  EXPECT_EQ(out.text.str(),
            "(LANEQ: 3\n"
            " (LACOMB: 1 2\n"
            "  (LAHYP: 3 -1 -> -1*x-1 + -1*x1 = 0)\n"
            "  (LAHYP: 1 0 -> -1*x1 + 1*x2 = 0))\n"
            " (LAFAKEHYP: 2 1 EMPTY))\n"
            "(UNKNOWN: 0)\n");

  brox::la::Equation e;
  e.add_var(QNumber(3), 1);
  e.add_const(QNumber(-2));
  const QNumber half(1, 2);
  EXPECT_EQ(itp.coefflist_to_str({{nullptr, &e}, {&half, &e}}),
            "{ <NULL>, " + e.to_str(true) + " }{ 1/2, " + e.to_str(true) + " }");
  EXPECT_EQ(itp.coefflist_to_str({}), "");
}

TEST_F(LaItp, InterpolationCheckFilesAreUnsatisfiableForTrueInterpolants) {
  // x != 0 (A) against 0 <= x <= 0 (B): the interpolant x != 0.
  const int neq = constraint("(= x 0)", 'A', true);
  const int lo = constraint("(<= 0 x)", 'B');
  const int hi = constraint("(<= x 0)", 'B');
  auto* below = comb(new LaHyp(neq, -1), new LaHyp(lo, 0));
  auto* above = comb(new LaHyp(neq, 1), new LaHyp(hi, 0));
  Owned root{new LaNeq(neq, below, above)};
  brox::proof::unref(below);
  brox::proof::unref(above);
  char dir[] = "/tmp/la-itp-check-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir), 0);
  Interpolator itp(&tm, nullptr, &mapper, Interpolator::SINGLE_FROM_A, true);
  EXPECT_THROW(itp.debug_dump_interpolation_check(root.p, term("(not (= x 0))")),
               Interpolator::error);
  itp.debug_dump_interpolation_check(root.p, term("(not (= x 0))"), &tc);
  // All on B: A stays true, so A implies only a valid formula.
  TheoryAtomClassifier all_B(&classifier);
  for (const char* atom : {"(= x 0)", "(<= 0 x)", "(<= x 0)"}) all_B.add_B_atom(term(atom));
  itp.debug_dump_interpolation_check(root.p, tm.true_term, &all_B);
  ASSERT_EQ(chdir(cwd), 0);
  std::free(cwd);

  auto answer = [&](const std::string& name) {
    std::ifstream in(std::string(dir) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    brox::Configuration plain;
    brox::Environment checker(plain, false);
    brox::SmtLib2Parser parser(checker.get_term_manager());
    for (const Term_* t : parser.parse_list(in)) checker.assert_formula(t);
    return checker.check();
  };
  // The disequality's side gets the negated equality: A is x != 0 in the
  // first set, true in the second, where B is unsatisfiable by itself.
  const struct {
    std::string n;
    int b;
  } sets[] = {{"001", 1}, {"002", 0}};
  for (const auto& set : sets) {
    EXPECT_EQ(answer("la_a_imp_itp." + set.n + ".smt2"), 0) << set.n;
    EXPECT_EQ(answer("la_b_and_itp." + set.n + ".smt2"), 0) << set.n;
    EXPECT_EQ(answer("la_a." + set.n + ".smt2"), 1) << set.n;
    EXPECT_EQ(answer("la_b." + set.n + ".smt2"), set.b) << set.n;
    EXPECT_EQ(answer("la_itp." + set.n + ".smt2"), 1) << set.n;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
