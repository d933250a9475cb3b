/*
 * Checks the constraints by which encoders define ite, congruence, floor, product, division and
 * power terms. Most tests build the expected terms and compare them directly, so nesting and order
 * count; the floor test evaluates the constraints over small integers instead. The full encoder
 * returns a formula conjoined with its definitions, while the single encoders append to a list and
 * report fresh constants in a set. Names of fresh constants contain the id of the encoded term,
 * which is how the tests find them once the encoder has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/preprocessing/ArithEncoders.h"
#include "smtsolver/preprocessing/ConstraintEncoder.h"
#include "smtsolver/preprocessing/TermIteEncoder.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "solver_fixture.h"

namespace {

using brox::ConstraintEncoder;
using brox::Term_;
using brox::TermList;

struct EncoderTest : SolverFixture {
  EncoderTest() {
    read(
        "(declare-fun x () Int)(declare-fun y () Int)(declare-fun z () Int)"
        "(declare-fun r () Real)(declare-fun s () Real)(declare-fun c () Bool)"
        "(declare-fun d () Bool)(declare-fun e () Bool)(declare-fun f (Int) Int)"
        "(declare-fun p (Int Int) Bool)");
  }
};

// The definitions below are stated with the term manager's constructors,
// which is how the encoders build them.
TEST_F(EncoderTest, TermIteDefinitionAndElimination) {
  const Term_* ite = term("(ite c x y)");
  const Term_* formula = term("(<= (ite c x y) z)");
  const Term_* c = con("c");
  // The clauses are conjoined after the formula, the one for the then branch first. t is whatever
  // stands for the ite: the ite itself when it is kept, its constant when it is eliminated.
  auto defined = [&](const Term_* f, const Term_* t) {
    const Term_* then_clause = tm.make_or(tm.make_not(c), tm.make_equal(t, con("x")));
    const Term_* else_clause = tm.make_or(c, tm.make_equal(t, con("y")));
    return tm.make_and(tm.make_and(f, then_clause), else_clause);
  };
  ConstraintEncoder plain(&tm, {}, nullptr);
  EXPECT_EQ(plain(formula), defined(formula, ite));

  ConstraintEncoder::config elim;
  elim.term_elimination = true;
  brox::RewriteStack stack;
  ConstraintEncoder eliminating(&tm, elim, &stack);
  const std::string name = ".constr" + std::to_string(ite->get_id());
  const Term_* eliminated = eliminating(formula);
  const Term_* k = tm.make_constant(tm.signature->get_symbol(name.c_str()));
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(eliminated, defined(tm.make_leq(k, con("z")), k));
  ASSERT_FALSE(stack.begin() == stack.end());
  EXPECT_EQ((*stack.begin())->src(), ite);
  EXPECT_EQ((*stack.begin())->dst(), k);
  // The same term gets the same constant in a later call, and its
  // constraints again.
  const Term_* p = term("(p (ite c x y) 1)");
  const Term_* pk =
      tm.make_uninterpreted_function(tm.signature->get_symbol("p"), {k, tm.make_number(1)});
  EXPECT_EQ(eliminating(p), defined(pk, k));
  EXPECT_EQ(eliminating.get_added_constants().size(), 1u);
  // Without an encodable operator nothing is added.
  EXPECT_EQ(eliminating(term("(<= x z)")), term("(<= x z)"));
  // The reset empties the set, yet the encoding below yields the same k, since its name is made
  // from the id of the ite.
  eliminating.reset();
  EXPECT_TRUE(eliminating.get_added_constants().empty());

  // encode keeps the caller's entries and substitutes only in its own.
  TermList out{ite};
  // The ite placed in the list beforehand must come back unchanged: if earlier entries were
  // substituted too, out[0] would be k.
  const Term_* f = eliminating.encode(formula, &out);
  EXPECT_EQ(f, tm.make_leq(k, con("z")));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], ite);
  EXPECT_EQ(out[1], tm.make_or(tm.make_not(c), tm.make_equal(k, con("x"))));
  EXPECT_EQ(out[2], tm.make_or(c, tm.make_equal(k, con("y"))));
}

// An eliminated term gets one constant per interpolation group, named after
// the group the classifier has current, so no constant is shared by groups.
TEST_F(EncoderTest, EliminatedConstantsCarryTheCurrentGroup) {
  ConstraintEncoder::config elim;
  elim.term_elimination = true;
  ConstraintEncoder enc(&tm, elim, nullptr);
  brox::itp::AtomClassifier classifier;
  enc.set_classifier(&classifier);
  const Term_* ite = term("(ite c x y)");
  const std::string stem = ".constr" + std::to_string(ite->get_id());
  // A missing symbol gives null here, so the same helper can show that a constant exists and that
  // one was not made.
  auto constant = [&](const std::string& name) {
    const brox::Symbol* s = tm.signature->get_symbol(name.c_str());
    return s == nullptr ? nullptr : tm.make_constant(s);
  };
  const Term_* formula = term("(<= (ite c x y) z)");
  enc(formula);
  // Until a group is set, the classifier's current group is -1.
  EXPECT_NE(constant(stem + "@-1"), nullptr);
  // The group changes while the encoder lives on, so the constant made for group -1 must not be
  // used again for the same ite.
  classifier.current_group = 3;
  const Term_* in_three = enc(formula);
  const Term_* k3 = constant(stem + "@3");
  ASSERT_NE(k3, nullptr);
  const Term_* c = con("c");
  const Term_* defined =
      tm.make_and(tm.make_and(tm.make_leq(k3, con("z")),
                              tm.make_or(tm.make_not(c), tm.make_equal(k3, con("x")))),
                  tm.make_or(c, tm.make_equal(k3, con("y"))));
  EXPECT_EQ(in_three, defined);
  classifier.current_group = 0;
  enc(formula);
  const Term_* k0 = constant(stem + "@0");
  ASSERT_NE(k0, nullptr);
  EXPECT_NE(k0, k3);
  EXPECT_EQ(constant(stem), nullptr);
}

TEST_F(EncoderTest, ArithmeticDefinitions) {
  auto run = [&](ConstraintEncoder::enc_fun& enc, const Term_* t, bool* eliminable,
                 ConstraintEncoder::TermSet* added = nullptr) {
    TermList constraints;
    ConstraintEncoder::TermSet own;
    *eliminable = enc(&tm, t, constraints, added != nullptr ? *added : own);
    return constraints;
  };
  auto implies = [&](const Term_* g, const Term_* e) { return tm.make_or(tm.make_not(g), e); };
  const Term_* zero = tm.make_number(0);
  const Term_* one = tm.make_number(1);
  bool eliminable = false;

  brox::IntModCongrEncoder congruence;
  const Term_* cong = term("((_ divisible 3) (+ x (* (- 1) y)))");
  const std::string id = std::to_string(cong->get_id());
  ConstraintEncoder::TermSet added;
  const TermList constraints = run(congruence, cong, &eliminable, &added);
  EXPECT_TRUE(eliminable);
  const Term_* cx = tm.make_constant(tm.signature->get_symbol((".int_mod_x_" + id).c_str()));
  const Term_* cy = tm.make_constant(tm.signature->get_symbol((".int_mod_y_" + id).c_str()));
  const Term_* a = cong->get_child(0);
  // For the sides a and b of the congruence, a true one gives a = b + 3*cx and a false one a = b +
  // 3*cx + cy with 1 <= cy <= 2. For a = 7 and b = 2 that is cx = 1 and cy = 2.
  const Term_* s = tm.make_plus(cong->get_child(1), tm.make_times(tm.make_number(3), cx));
  EXPECT_EQ(constraints, (TermList{implies(cong, tm.make_equal(a, s)),
                                   tm.make_or(cong, tm.make_equal(a, tm.make_plus(cy, s))),
                                   tm.make_leq(one, cy), tm.make_leq(cy, tm.make_number(2))}));
  EXPECT_EQ(added.size(), 2u);
  // Encoding it again reuses the constants and gives the same constraints.
  EXPECT_EQ(run(congruence, cong, &eliminable, &added), constraints);
  EXPECT_EQ(added.size(), 2u);

  brox::FloorEncoder floor;
  const Term_* fl = term("(to_int r)");
  // This says fl <= r < fl + 1, with the strict side written as a negated <=.
  EXPECT_EQ(run(floor, fl, &eliminable),
            (TermList{tm.make_leq(fl, con("r")),
                      tm.make_not(tm.make_leq(tm.make_plus(fl, one), con("r")))}));
  EXPECT_TRUE(eliminable);

  brox::TimesIteEncoder times;
  const Term_* prod = term("(* (ite c 2 3) y)");
  const Term_* cc = con("c");
  const Term_* y = con("y");
  // Each numeral leaf of the ite makes the product linear: under c it is 2*y, otherwise 3*y. A
  // leaf such as z would not, so the next case gets nothing.
  EXPECT_EQ(
      run(times, prod, &eliminable),
      (TermList{implies(tm.make_not(cc), tm.make_equal(prod, tm.make_times(tm.make_number(3), y))),
                implies(cc, tm.make_equal(prod, tm.make_times(tm.make_number(2), y)))}));
  EXPECT_FALSE(eliminable);
  EXPECT_TRUE(run(times, term("(* (ite c 2 z) y)"), &eliminable).empty());
  // The inner (ite c 1 2) occurs under both branches of d, and an ite shared like this is left
  // alone too.
  EXPECT_TRUE(
      run(times, term("(* (ite d (ite c 1 2) (ite e (ite c 1 2) 3)) y)"), &eliminable).empty());

  brox::TimesZeroLineEncoder sign;
  // A product with a numeral factor is already linear and gets no constraint; a square gets two, a
  // product of two different variables three.
  EXPECT_TRUE(run(sign, term("(* 2 y)"), &eliminable).empty());
  EXPECT_FALSE(eliminable);
  EXPECT_EQ(run(sign, term("(* x x)"), &eliminable).size(), 2u);
  EXPECT_TRUE(eliminable);
  EXPECT_EQ(run(sign, term("(* x y)"), &eliminable).size(), 3u);

  brox::DivideEncoder divide;
  const Term_* r = con("r");
  const Term_* sr = con("s");
  const Term_* div = term("(/ r s)");
  const TermList div_constraints = run(divide, div, &eliminable);
  const brox::Symbol* uf = tm.signature->get_symbol(".uf.SymbolTag::DIVIDE");
  ASSERT_NE(uf, nullptr);
  const Term_* s_zero = tm.make_equal(sr, zero);
  // For s other than 0 the quotient is fixed by s * div = r. For s = 0 it is a function of r, so
  // two divisions of the same r by zero agree.
  EXPECT_EQ(
      div_constraints,
      (TermList{tm.make_or(s_zero, tm.make_equal(tm.make_times(sr, div), r)),
                implies(s_zero, tm.make_equal(div, tm.make_uninterpreted_function(uf, {r})))}));
  EXPECT_FALSE(eliminable);
  // Simplification is off just while the term is built, so that the division by 2 stays a
  // division. As 2 is not zero, one constraint is enough.
  tm.simplify_enabled = false;
  const Term_* half = tm.make_divide(sr, tm.make_number(2));
  tm.simplify_enabled = true;
  EXPECT_EQ(run(divide, half, &eliminable).size(), 1u);

  brox::PowEncoder pow;
  tm.simplify_enabled = false;
  const Term_* root = tm.make_pow(r, tm.make_number(brox::QNumber(1, 2)));
  const Term_* cube = tm.make_pow(r, tm.make_number(brox::QNumber(1, 3)));
  const Term_* general = tm.make_pow(r, con("x"));
  tm.simplify_enabled = true;
  // The square root is defined just for r >= 0. The cube root below needs no such guard, since
  // each real has a real cube root, such as -2 for -8.
  EXPECT_EQ(run(pow, root, &eliminable),
            (TermList{implies(tm.make_leq(zero, r), tm.make_equal(r, tm.make_times(root, root)))}));
  EXPECT_EQ(run(pow, cube, &eliminable),
            (TermList{tm.make_equal(r, tm.make_times(tm.make_times(cube, cube), cube))}));
  ConstraintEncoder::TermSet pow_added;
  EXPECT_EQ(run(pow, general, &eliminable, &pow_added).size(), 16u);
  EXPECT_EQ(pow_added.size(), 2u);
  EXPECT_TRUE(eliminable);
}

// With residue cases a false congruence of a small modulus m > 2 also gets
// the clause (t or y = 1 or ... or y = m - 1) after the four constraints of
// the plain encoding; m = 2 needs none (the bounds fix y) and a large
// modulus gets none.
TEST_F(EncoderTest, FalseCongruenceResidueCases) {
  // The clause has m - 1 cases, as y = 0 would make the congruence true. 64 still gets it and 65
  // does not, so the limit lies between them.
  const struct {
    const char* congruence;
    int cases;
  } rows[] = {
      {"((_ divisible 2) (+ x y))", 0},
      {"((_ divisible 3) (+ x (* (- 1) y)))", 2},
      {"((_ divisible 64) (+ x (* 3 y)))", 63},
      {"((_ divisible 65) (+ x (* 3 y)))", 0},
  };
  for (const auto& row : rows) {
    const Term_* t = term(row.congruence);
    TermList plain;
    TermList with_cases;
    // Both encoders fill this set, and it still ends with two constants: they share names through
    // the term's id, which makes the two lists comparable.
    ConstraintEncoder::TermSet added;
    EXPECT_TRUE(brox::IntModCongrEncoder()(&tm, t, plain, added));
    EXPECT_TRUE(brox::IntModCongrEncoder(true)(&tm, t, with_cases, added)) << row.congruence;
    EXPECT_EQ(added.size(), 2u) << row.congruence;
    ASSERT_EQ(plain.size(), 4u) << row.congruence;
    ASSERT_EQ(with_cases.size(), row.cases == 0 ? 4u : 5u) << row.congruence;
    EXPECT_EQ(TermList(with_cases.begin(), with_cases.begin() + 4), plain) << row.congruence;
    if (row.cases == 0) continue;
    const std::string id = std::to_string(t->get_id());
    const Term_* y = tm.make_constant(tm.signature->get_symbol((".int_mod_y_" + id).c_str()));
    const Term_* clause = t;
    for (int k = 1; k <= row.cases; ++k) {
      clause = tm.make_or(clause, tm.make_equal(y, tm.make_number(k)));
    }
    EXPECT_EQ(with_cases[4], clause) << row.congruence;
  }
}

// A floor of integers with rational coefficients is m·a = m·t + r with a
// fresh remainder 0 <= r < m: checked by evaluation, the constraints must
// hold for the true floor with its remainder and for no other value.
TEST_F(EncoderTest, FloorOfIntegersAsRemainder) {
  struct Case {
    const char* floor;
    int64_t multiplier;  // m, 0 when the argument is not over integers
  };
  // m clears the denominators after reduction: (4x - 4) / 6 = (2x - 2) / 3 gives 3, x/2 + y/3
  // gives 6 and x/2 + 3/4 gives 4. The last row has a real r, so it keeps the plain bounds.
  const Case cases[] = {
      {"(div (- (* 4 x) 4) 6)", 3},
      {"(div (+ x (* 2 y)) 9)", 9},
      {"(to_int (+ (* (/ 1 2) (to_real x)) (* (/ 1 3) (to_real y))))", 6},
      {"(to_int (+ (* (/ 1 2) (to_real x)) (/ 3 4)))", 4},
      {"(to_int (* (/ 1 2) (+ (to_real x) r)))", 0},
  };
  const Term_* x = con("x");
  const Term_* y = con("y");
  // Puts numerals for the variables and reads the number the term folds to, which relies on the
  // term manager simplifying as it substitutes.
  auto value = [&](const Term_* t, const TermList& from, const TermList& to) {
    const Term_* v = tm.substitute(t, from, to);
    EXPECT_TRUE(tm.number_values.contains(v->get_symbol())) << text(v);
    return tm.number_values.find(v->get_symbol())->second;
  };
  for (const Case& c : cases) {
    const Term_* t = term(c.floor);
    ASSERT_EQ(tm.get_tag(t->get_symbol()), brox::SymbolTag::FLOOR) << c.floor;
    brox::FloorEncoder floor;
    TermList constraints;
    ConstraintEncoder::TermSet added;
    EXPECT_TRUE(floor(&tm, t, constraints, added));
    // Without remainders (under interpolation) every floor is two bounds.
    brox::FloorEncoder bounds_only(false);
    TermList bounds;
    ConstraintEncoder::TermSet none;
    EXPECT_TRUE(bounds_only(&tm, t, bounds, none));
    EXPECT_EQ(bounds.size(), 2u) << c.floor;
    EXPECT_TRUE(none.empty()) << c.floor;
    if (c.multiplier == 0) {
      EXPECT_EQ(constraints, bounds) << c.floor;
      EXPECT_TRUE(added.empty()) << c.floor;
      continue;
    }
    ASSERT_EQ(added.size(), 1u) << c.floor;
    const Term_* rem = *added.begin();
    // The cases of the remainder stand in the constraints when m is small.
    EXPECT_EQ(constraints.size(), 4u) << c.floor;
    const Term_* all = tm.true_term;
    for (const Term_* k : constraints) all = tm.make_and(all, k);
    for (int64_t vx = -7; vx <= 7; ++vx) {
      for (int64_t vy = -2; vy <= 2; ++vy) {
        const TermList from{x, y};
        const TermList to{tm.make_number(vx), tm.make_number(vy)};
        // The true floor comes from evaluating the argument. With x = -7 the first row has a =
        // -32/6 = -16/3 and floor -6, and 3*a = -16 = 3*(-6) + 2 makes the remainder 2.
        const brox::QNumber f = value(t->get_child(0), from, to).floor();
        for (int64_t dt = -1; dt <= 1; ++dt) {
          int satisfied = 0;
          // Tries -1 and m as well, the values just outside the range of the remainder, so a
          // missing bound would show as an extra solution.
          for (int64_t vr = -1; vr <= c.multiplier; ++vr) {
            // t is replaced as a whole, beside the x and y inside it, so the constraints see the
            // candidate floor and not the one x and y would give.
            const Term_* e =
                tm.substitute(all, {x, y, t, rem},
                              {tm.make_number(vx), tm.make_number(vy),
                               tm.make_number(f + brox::QNumber(dt)), tm.make_number(vr)});
            ASSERT_TRUE(e == tm.true_term || e == tm.false_term) << text(e);
            satisfied += e == tm.true_term;
          }
          EXPECT_EQ(satisfied, dt == 0 ? 1 : 0) << c.floor << " x=" << vx << " y=" << vy;
        }
      }
    }
  }
}

TEST_F(EncoderTest, TermIteSimplification) {
  brox::TermIteEncoder simplifier(&tm, false, 0, true);
  struct Case {
    const char* formula;
    const char* result;
  };
  // A condition already decided on the way down removes the inner ite. A comparison with a numeral
  // is resolved at the leaves when they are numerals: in the last row 1 is reached only if c and e
  // are both false. A leaf x, or the uninterpreted p, prevents this.
  const Case cases[] = {
      {"(= (ite c (ite c x y) z) z)", "(= z (ite c x z))"},
      {"(= (ite c x (ite (not c) y z)) z)", "(= (ite c x y) z)"},
      {"(= (ite c (ite c x y) x) z)", "(= x z)"},
      {"(<= (ite c 1 2) 3)", "true"},
      {"(= (ite c 1 2) 1)", "c"},
      {"(= (ite c 1 x) 1)", "(= (ite c 1 x) 1)"},
      {"(p (ite c 1 2) 3)", "(p (ite c 1 2) 3)"},
      {"(and d (= (ite c 2 (ite e 3 1)) 1))", "(and d (and (not c) (not e)))"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(simplifier.simplify(term(c.formula))), c.result) << c.formula;

  // With these flags a nested ite on the same condition still goes from the then branch, but the
  // one in the else branch stays.
  brox::TermIteEncoder minimizing(&tm, true, 0, false);
  EXPECT_EQ(text(minimizing.simplify(term("(= (ite c (ite c x y) z) z)"))), "(= z (ite c x z))");
  EXPECT_EQ(text(minimizing.simplify(term("(= (ite c z (ite c x y)) z)"))),
            "(= z (ite c z (ite c x y)))");
  // With 1 in place of 0 the nested ite in the then branch stays as well.
  brox::TermIteEncoder limited(&tm, true, 1, false);
  EXPECT_EQ(text(limited.simplify(term("(= (ite c (ite c x y) z) z)"))),
            "(= z (ite c (ite c x y) z))");

  // simplify throws while the term manager's own simplification is off, even for c, which holds no
  // ite.
  tm.simplify_enabled = false;
  EXPECT_THROW(simplifier.simplify(con("c")), ConstraintEncoder::error);
  tm.simplify_enabled = true;
}

}  // namespace
