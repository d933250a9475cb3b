// The SMT encoder over models read from SMV text: timed variables, the
// solver's life cycle, the translation table and its failures, and bounded
// unrollings whose satisfiability is checked against the BDD machine's
// exact images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

TEST_F(BroxEncTest, CommittedLayerIsDeclaredAtTimesZeroAndOne) {
  build("MODULE main\nVAR b : boolean; c : {r, g, y};\nFROZENVAR f : boolean;\n");
  EXPECT_EQ(BroxEnc_get_max_time(brox), 1);
  // The enumeration contributes its bits, the Booleans themselves.
  EXPECT_EQ(declared(), (std::vector<std::string>{"b__AT0", "c.1__AT0", "c.0__AT0", "f__AT0",
                                                  "b__AT1", "c.1__AT1", "c.0__AT1"}))
      << ::testing::PrintToString(declared());

  // A later time declares every encodable variable time by time.
  EXPECT_EQ(BroxEnc_term_from_timed_var(brox, name("b"), 3).repr, nullptr);
  BroxEnc_allocates_vars_upto_time(brox, 3);
  std::vector<std::string> names = declared();
  EXPECT_EQ(std::vector<std::string>(names.begin() + 7, names.end()),
            (std::vector<std::string>{"b__AT2", "c.1__AT2", "c.0__AT2", "b__AT3", "c.1__AT3",
                                      "c.0__AT3"}));

  // The frozen variable has one constant for all times.
  brox_term f7 = BroxEnc_term_from_timed_var(brox, name("f"), 7);
  EXPECT_EQ(solver_name(f7), "f__AT0");
  node_ptr var = nullptr;
  int time = 0;
  BroxEnc_timed_var_from_term(brox, f7, &var, &time);
  EXPECT_EQ(var, name("f"));
  EXPECT_EQ(time, 0);
  BroxEnc_timed_var_from_term(brox, BroxEnc_expr_to_term(brox, parse("b & f")), &var, &time);
  EXPECT_EQ(var, nullptr);
  EXPECT_EQ(time, -1);
}

const char* const word_model =
    "MODULE main\nVAR w : unsigned word[3]; a : array 0..1 of boolean;\n";

TEST_F(BroxEncTest, NativeWordIsOneBitVectorConstant) {
  build(word_model, true);
  EXPECT_EQ(declared(), (std::vector<std::string>{"w__AT0", "\"a[0]__AT0\"", "\"a[1]__AT0\"",
                                                  "w__AT1", "\"a[0]__AT1\"", "\"a[1]__AT1\""}))
      << ::testing::PrintToString(declared());
  size_t width = 0;
  brox_decl w0 = brox_term_get_decl(BroxEnc_term_from_timed_var(brox, name("w"), 0));
  EXPECT_EQ(brox_is_bv_type(BroxEnc_get_environment(brox), brox_decl_get_return_type(w0), &width),
            1);
  EXPECT_EQ(width, 3U);
}

TEST_F(BroxEncTest, WordWithoutNativeSupportIsItsBits) {
  build(word_model, false);
  EXPECT_EQ(declared().size(), 10U) << ::testing::PrintToString(declared());
  EXPECT_EQ(declared().front(), "w.2__AT0");
  EXPECT_EQ(BroxEnc_term_from_timed_var(brox, name("w"), 0).repr, nullptr);
}

TEST_F(BroxEncTest, RecommittedLayerReusesItsConstants) {
  build("MODULE main\nVAR b : boolean;\n");
  const char* layer = array_fetch(char*, SymbTable_get_class_layer_names(st(), nullptr), 0);
  brox_term b1 = BroxEnc_term_from_timed_var(brox, name("b"), 1);
  BaseEnc_remove_layer(BASE_ENC(brox), layer);
  BroxEnc_allocates_vars_upto_time(brox, 2);
  EXPECT_EQ(BroxEnc_term_from_timed_var(brox, name("b"), 2).repr, nullptr);
  BaseEnc_commit_layer(BASE_ENC(brox), layer);
  EXPECT_EQ(BroxEnc_term_from_timed_var(brox, name("b"), 1).repr, b1.repr);
  EXPECT_EQ(declared().size(), 3U) << ::testing::PrintToString(declared());
}

TEST_F(BroxEncTest, BacktrackingAndReset) {
  build("MODULE main\nVAR b : boolean;\n");
  EXPECT_NE(
      failure([&] { BroxEnc_pop_backtrack_point(brox); }).find(": no backtrack point to restore"),
      std::string::npos);
  EXPECT_EQ(BroxEnc_get_backtrack_count(brox), 0);

  node_ptr b = name("b");
  brox_term before = BroxEnc_expr_to_term(brox, b);
  ASSERT_EQ(BroxEnc_assert_expr(brox, b), 0);
  ASSERT_EQ(BroxEnc_push_backtrack_point(brox), 0);
  ASSERT_EQ(BroxEnc_assert_expr(brox, mk(NOT, b)), 0);
  EXPECT_EQ(BroxEnc_solve(brox), 0);
  EXPECT_EQ(BroxEnc_pop_backtrack_point(brox), 0);
  EXPECT_EQ(BroxEnc_solve(brox), 1);
  EXPECT_EQ(Brox_model_extract_predicate_value(brox, b, 0), ExprMgr_true(exprs()));
  EXPECT_EQ(BroxEnc_push_backtrack_point(brox), 0);
  EXPECT_EQ(BroxEnc_push_backtrack_point(brox), 0);
  BroxEnc_reset_assertions(brox);
  EXPECT_EQ(BroxEnc_get_backtrack_count(brox), 0);
  EXPECT_EQ(BroxEnc_expr_to_term(brox, b).repr, before.repr);
  ASSERT_EQ(BroxEnc_assert_expr(brox, mk(NOT, b)), 0);
  EXPECT_EQ(BroxEnc_solve(brox), 1);
  EXPECT_EQ(Brox_model_extract_predicate_value(brox, b, 0), ExprMgr_false(exprs()));
}

TEST_F(BroxEncTest, TimesOfTheTranslation) {
  build("MODULE main\nVAR x : boolean; y : boolean;\n");
  node_ptr x = name("x");
  brox_term (*term)(BroxEnc_ptr, node_ptr) = BroxEnc_expr_to_term;
  auto x_at = [&](int t) {
    BroxEnc_allocates_vars_upto_time(brox, t);
    return BroxEnc_term_from_timed_var(brox, x, t).repr;
  };
  EXPECT_EQ(term(brox, x).repr, x_at(0));
  EXPECT_EQ(term(brox, mk(NEXT, x)).repr, x_at(1));
  EXPECT_EQ(term(brox, at(mk(NEXT, mk(NEXT, x)), 3)).repr, x_at(5));
  EXPECT_EQ(term(brox, mk(NEXT, at(x, 4))).repr, x_at(5));
  EXPECT_EQ(term(brox, at(mk(NEXT, at(x, 4)), 2)).repr, x_at(4));
  EXPECT_EQ(BroxEnc_get_max_time(brox), 5);
}

TEST_F(BroxEncTest, RefusedOperatorsFailTheCommand) {
  // Native words: rotations would otherwise be booleanized away.
  build("MODULE main\nVAR x : boolean; w : unsigned word[4];\n", true);
  node_ptr x = name("x"), w = name("w"), one = ExprMgr_number(exprs(), 1);
  const struct {
    node_ptr expr;
    const char* message;
  } cases[] = {
      {mk(NEXT, mk(NEXT, x)), "Shifting twice next"},
      {mk(G, x), "Temporal ops not supported by quendle"},
      {mk(U, x, x), "Temporal ops not supported by quendle"},
      {mk(EQUAL, mk(LROTATE, w, one), w), "Rotation word operations not yet supported by quendle"},
      {mk(MINU, x, x), "Min/Max operation not supported by quendle"},
      {mk(SMALLINIT, x), "Unexpect init()"},
  };
  for (const auto& c : cases) {
    const std::string text = failure([&] { BroxEnc_expr_to_term(brox, c.expr); });
    EXPECT_NE(text.find(c.message), std::string::npos) << c.message << ": " << text;
  }
}

// Divisibility over integers, the form in which eliminated congruences come
// back, is a congruence for the solver; any other integer mod is refused.
TEST_F(BroxEncTest, IntegerDivisibilityIsACongruence) {
  build("MODULE main\nVAR x : integer; y : integer;\n", true);
  brox_env solver = brox->solver_env;
  brox_term t = BroxEnc_expr_to_term(brox, parse("(x - y) mod 3 = 0"));
  mpz_t modulus;
  mpz_init(modulus);
  ASSERT_EQ(brox_term_is_int_modular_congruence(solver, t, modulus), 1) << errors();
  EXPECT_EQ(mpz_get_si(modulus), 3);
  mpz_clear(modulus);
  EXPECT_EQ(BroxEnc_expr_to_term(brox, parse("0 != (x - y) mod 3")).repr,
            brox_make_not(solver, t).repr);
  for (const char* refused : {"x mod 3 = 1", "x mod y = 0", "x mod 3 < 1"}) {
    const std::string text = failure([&] { BroxEnc_expr_to_term(brox, parse(refused)); });
    EXPECT_NE(text.find("Division by non word expression"), std::string::npos)
        << refused << ": " << text;
  }
}

// Satisfiability of "init, invariants and k transitions, then not p" must be
// what the BDD machine's exact images say about depth k.
struct UnrollCase {
  const char* model;
  const char* property;
  int depth;
  int first_violation;  // known by construction; -1 for none up to depth
};

class BroxUnrollTest : public BroxEncTest, public ::testing::WithParamInterface<UnrollCase> {};

TEST_P(BroxUnrollTest, BoundedReachabilityAgreesWithBddImages) {
  const UnrollCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(build(c.model));
  BddFsm_ptr fsm = machine();
  bdd_ptr bad = expr((std::string("!(") + c.property + ")").c_str());
  node_ptr bad_expr = parse((std::string("!(") + c.property + ")").c_str());

  int first = -1;
  bdd_ptr states =
      keep(bdd_and(dd, keep(BddFsm_get_init(fsm)), keep(BddFsm_get_state_constraints(fsm))));
  for (int k = 0; k <= c.depth; ++k) {
    bdd_ptr hit = keep(bdd_and(dd, states, bad));
    const bool reachable = !bdd_is_false(dd, hit);

    ASSERT_EQ(BroxEnc_push_backtrack_point(brox), 0);
    ASSERT_EQ(BroxEnc_assert_expr(brox, BroxBmc_Model_GetPathWithInit(brox, sexp, k)), 0);
    ASSERT_EQ(BroxEnc_assert_expr(brox, at(bad_expr, k)), 0);
    const int sat = BroxEnc_solve(brox);
    EXPECT_EQ(sat, reachable ? 1 : 0) << c.property << " at depth " << k;
    if (sat == 1 && first < 0) first = k;
    BroxEnc_pop_backtrack_point(brox);
    states = keep(BddFsm_get_forward_image(fsm, states));
  }
  EXPECT_EQ(first, c.first_violation) << c.property;
}

const UnrollCase unroll_cases[] = {
    // A two-bit counter: both bits first set at depth 3.
    {"MODULE main\nVAR a : boolean; b : boolean;\nINIT !a & !b\n"
     "TRANS next(a) = !a & next(b) = (b xor a)\n",
     "!(a & b)", 5, 3},
    // An enumeration stepping through its values, with a non-deterministic
    // reset from the input.
    {"MODULE main\nVAR c : {r, g, y};\nIVAR reset : boolean;\nASSIGN init(c) := r;\n"
     "next(c) := reset ? r : case c = r : g; c = g : y; TRUE : r; esac;\n",
     "c != y", 4, 2},
    // A bounded integer that only grows, with a choice between two steps.
    {"MODULE main\nVAR n : 0..6;\nASSIGN init(n) := 0;\n"
     "next(n) := n >= 5 ? n : {n + 1, n + 2};\n",
     "n < 5", 4, 3},
    // Words without native support, through their bits: addition wraps.
    {"MODULE main\nVAR w : unsigned word[3]; s : signed word[3];\n"
     "INIT w = 0ud3_5 & s = -0sd3_1\nTRANS next(w) = w + 0ud3_1 & next(s) = s - 0sd3_1\n",
     "w != 0ud3_0 | s >= -0sd3_3", 4, 3},
    // Shifts and resizes: 1 shifted by 3 with the low bit set again.
    {"MODULE main\nVAR w : unsigned word[4]; k : 0..3;\nINIT w = 0ud4_1\n"
     "TRANS next(w) = ((w << k) | resize(0ud2_1, 4))\n",
     "w != 0ud4_9", 3, 1},
    // An invariant restricts the reachable states.
    {"MODULE main\nVAR x : 0..3; y : boolean;\nINVAR y -> x != 2\nASSIGN init(x) := 0;\n"
     "next(x) := (x + 1) mod 4;\n",
     "!(y & x = 2)", 4, -1},
    {"MODULE main\nVAR x : 0..3; y : boolean;\nINVAR y -> x != 2\nASSIGN init(x) := 0;\n"
     "next(x) := (x + 1) mod 4;\n",
     "!(y & x = 3)", 4, 3},
};

INSTANTIATE_TEST_SUITE_P(Models, BroxUnrollTest, ::testing::ValuesIn(unroll_cases));

TEST_F(BroxEncTest, CaseWithoutDefaultTakesItsLastBranch) {
  build("MODULE main\nVAR b : boolean; c : boolean; d : boolean;\n", true);
  clear_errors();
  brox_term t = BroxEnc_expr_to_term(brox, parse("(case b : c; esac) <-> d"));
  EXPECT_NE(errors().find("CASE has no explicit default condition\n"), std::string::npos)
      << errors();
  EXPECT_EQ(t.repr, BroxEnc_expr_to_term(brox, parse("c <-> d")).repr);
  // A caller that silenced the error stream (the completeness checks of a
  // region search) gets the same term, and the note goes nowhere.
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* err = StreamMgr_reset_error_stream(streams);
  brox_term quiet = BroxEnc_expr_to_term(brox, parse("(case b : d; esac) <-> c"));
  StreamMgr_set_error_stream(streams, err);
  EXPECT_EQ(quiet.repr, BroxEnc_expr_to_term(brox, parse("d <-> c")).repr);
}

// A comparison of two words keeps the choices below it as terms, also in a
// model with an enumeration, whose predicates the encoder normalises: lifted
// above the comparison, nested choices gave an atom per path through them.
// The atom kept must mean what the lifted form does, enumeration conditions
// included.
TEST_F(BroxEncTest, WordComparisonOverChoicesStaysOneAtom) {
  build("MODULE main\nVAR s : {r, g}; x : unsigned word[4]; y : unsigned word[4];\n", true);
  brox_env solver = brox->solver_env;
  for (const char* text : {"(s = r ? x : y) + (x < y ? y : x) <= y",
                           "(x < y ? (y < 0ud4_3 ? y : (s = g ? x : 0ud4_9)) : x) != x * y"}) {
    node_ptr e = parse(text);
    brox_term t = BroxEnc_expr_to_term(brox, e);
    brox_term atom = brox_term_is_not(solver, t) ? brox_term_get_arg(t, 0) : t;
    EXPECT_TRUE(brox_term_is_bv_ult(solver, atom) || brox_term_is_bv_uleq(solver, atom) ||
                brox_term_is_equal(solver, atom))
        << text;
    MasterCompilePredicateNormaliser_ptr pne = MasterCompilePredicateNormaliser_create(st());
    node_ptr lifted = MasterCompilePredicateNormaliser_normalise_expr(pne, e, false);
    MasterCompilePredicateNormaliser_destroy(pne);
    ASSERT_EQ(BroxEnc_push_backtrack_point(brox), 0);
    ASSERT_EQ(BroxEnc_assert_expr(brox, mk(XOR, e, lifted)), 0);
    EXPECT_EQ(BroxEnc_solve(brox), 0) << text;
    BroxEnc_pop_backtrack_point(brox);
  }
}

}  // namespace
