// The SMT package's options, the solver type codes, exponent constants and
// the derived builders over the flat interface.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "tabri/core/quendle/enc/brox_compat.h"
#include "unit/korvu/core/opt/opt_table_walk.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

// Checks the package's options and the helper functions laid over the solver's flat interface.
// Most tests build a small model to get an encoder, then work directly on the solver environment
// inside it. There num makes numerals and folded reads back the value a ground term was simplified
// to, so results are compared as text. The two option table tests need no model and run on the
// table from quendle_table. The unsat core test sets up its own encoder, because it needs special
// solver options.
class QuendleOptTest : public BroxEncTest {
 protected:
  brox_env solver() { return BroxEnc_get_environment(brox); }
  brox_term num(const char* text) { return brox_make_number(solver(), text); }
  // The numeral a ground term folds to, by its declaration's name.
  static std::string folded(brox_term t) {
    // An error term gets a visible text, so a failed construction shows up as a plain mismatch and
    // its declaration is never asked for.
    if (BROX_ERROR_TERM(t)) return "<error>";
    char* text = brox_decl_get_name(brox_term_get_decl(t));
    std::string res = text == nullptr ? "<none>" : text;
    // The name is copied into res first, since this call gives the solver's buffer back.
    brox_free(text);
    return res;
  }
};

TEST_F(QuendleOptTest, OptionsAreRegisteredOnce) {
  build("MODULE main\nVAR b : boolean;\n");
  // build() turned native words off; a second registration must not reset it.
  Quendle_init_opt(env);
  EXPECT_FALSE(opt_brox_native_word_support(opts));
  EXPECT_EQ(get_brox_dump_format(opts), BROX_DUMP_SMTLIB2);
  set_brox_dump_format(opts, BROX_DUMP_SMTLIB1);
  EXPECT_EQ(get_brox_dump_format(opts), BROX_DUMP_SMTLIB1);
  // Reset returns to the registered default read at the start of the test, not to the value before
  // the last change.
  reset_brox_dump_format(opts);
  EXPECT_EQ(get_brox_dump_format(opts), BROX_DUMP_SMTLIB2);
  EXPECT_FALSE(opt_brox_dump_frac_as_float(opts));
  EXPECT_TRUE(OptsHandler_is_option_registered(opts, "bmc_length"));
  EXPECT_FALSE(OptsHandler_is_option_public(opts, BROX_OPTIONS_INITIALIZED));
}

// Expanded from the QUENDLE_OPTIONS list, so an option added there gets its accessors here without
// an edit.
const opt_table_walk::RowAccessors quendle_accessors[] = OPT_WALK_ACCESSORS(QUENDLE_OPTIONS);

opt_table_walk::Table quendle_table() {
  return opt_table_walk::table_of(Quendle_opt_rows, quendle_accessors, Quendle_init_opt);
}

TEST(QuendleOptionTableTest, EveryRowHasItsDefaultAndSurvivesARoundTrip) {
  opt_table_walk::walk_defaults(quendle_table());
}

TEST(QuendleOptionTableTest, GeneratedAccessorsSetUnsetAndReadTheirRow) {
  opt_table_walk::walk_accessors(quendle_table());
}

TEST_F(QuendleOptTest, TypeCodesBothWays) {
  build("MODULE main\nVAR b : boolean;\n");
  brox_env s = solver();
  EXPECT_EQ(brox_type_to_enum(s, brox_get_bool_type(s)), 0);
  EXPECT_EQ(brox_type_to_enum(s, brox_get_integer_type(s)), 2);
  EXPECT_EQ(brox_type_to_enum(s, brox_get_rational_type(s)), 3);
  // A word type of width w has code 5 + w: 8 bits give 13, and code 6 below leads back to width 1.
  EXPECT_EQ(brox_type_to_enum(s, brox_get_bv_type(s, 8)), 13);
  EXPECT_EQ(
      brox_type_to_enum(s, brox_get_array_type(s, brox_get_integer_type(s), brox_get_bool_type(s))),
      1);
  EXPECT_TRUE(brox_type_equals(brox_enum_to_type(s, 6), brox_get_bv_type(s, 1)));
  EXPECT_TRUE(brox_type_equals(brox_enum_to_type(s, 3), brox_get_rational_type(s)));
  // Codes that lead to no type. Code 1 says array but not which index and element types, so
  // nothing can be rebuilt from it, and by the word rule 5 would be a word of width 0.
  for (int code : {1, 4, 5}) EXPECT_TRUE(BROX_ERROR_TYPE(brox_enum_to_type(s, code))) << code;
}

TEST_F(QuendleOptTest, GroundBuildersFoldToTheirValues) {
  build("MODULE main\nVAR b : boolean;\n");
  brox_env s = solver();
  // Integer division truncates toward zero: -7 div 2 is -3, where rounding down would give -4.
  // Ceil rounds up, so -5/2 goes to -2 and not to -3. The operands are constants, so the solver
  // folds each term to a numeral that can be read by name.
  const struct {
    const char* what;
    brox_term term;
    const char* value;
  } cases[] = {
      {"7 div 2", brox_make_int_divide(s, num("7"), num("2")), "3"},
      {"-7 div 2", brox_make_int_divide(s, num("-7"), num("2")), "-3"},
      {"7 div -2", brox_make_int_divide(s, num("7"), num("-2")), "-3"},
      {"-7 div -2", brox_make_int_divide(s, num("-7"), num("-2")), "3"},
      {"ceil 5/2", brox_make_ceil(s, num("5/2")), "3"},
      {"ceil -5/2", brox_make_ceil(s, num("-5/2")), "-2"},
      {"5 - 7", brox_make_minus(s, num("5"), num("7")), "-2"},
      {"-(4)", brox_make_negate(s, num("4")), "-4"},
  };
  for (const auto& c : cases) EXPECT_EQ(folded(c.term), c.value) << c.what;
}

TEST_F(QuendleOptTest, BooleanIteBuildsNoTermIte) {
  build("MODULE main\nVAR a : boolean; b : boolean; c : boolean;\n");
  brox_env s = solver();
  brox_term a = BroxEnc_expr_to_term(brox, name("a")), b = BroxEnc_expr_to_term(brox, name("b")),
            c = BroxEnc_expr_to_term(brox, name("c"));
  // A boolean ite is built as (!a | b) & (a | c). With a true the second clause holds and b is
  // left; with a false the first holds and c is left.
  brox_term ite = brox_make_ite(s, a, b, c);
  EXPECT_EQ(brox_decl_get_tag(s, brox_term_get_decl(ite)), BROX_TAG_AND);
  // Comparing repr asks for the very same term, which is stricter than logical equivalence. A
  // builder that produced another equivalent form would fail here.
  EXPECT_EQ(ite.repr,
            brox_make_and(s, brox_make_or(s, brox_make_not(s, a), b), brox_make_or(s, a, c)).repr);
  // Equivalent to the ite by the solver: a & !(ite <-> b) is unsatisfiable.
  ASSERT_EQ(brox_assert_formula(s, brox_make_and(s, a, brox_make_xor(s, ite, b))), 0);
  EXPECT_EQ(brox_solve(s), BROX_UNSAT);
}

TEST_F(QuendleOptTest, ExponentConstantsAreExact) {
  build("MODULE main\nVAR b : boolean;\n");
  const struct {
    // The exponent is worked out as an exact rational and then reduced: 15e-1 is 15/10, so 3/2.
    // 1e-9 has no exact binary floating-point value, so a detour through a double would show.
    const char* text;
    const char* value;
  } cases[] = {{"15e-1", "3/2"}, {"2E3", "2000"}, {"1e-9", "1/1000000000"}, {"3e0", "3"}};
  for (const auto& c : cases) {
    auto* strings = utils_env_string_mgr(env);
    // The left child of this node is an interned string cast to a node pointer, not a real node.
    // Code that walks children must know the node type before it follows that pointer.
    node_ptr e =
        mk(NUMBER_EXP, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, c.text)));
    EXPECT_EQ(folded(brox_term_make_exp_number(env, solver(), e)), c.value) << c.text;
  }
}

TEST_F(QuendleOptTest, InfixTextOfTermsAndRefusalOfOtherOperators) {
  build(
      "MODULE main\nVAR x : integer; y : integer; r : real; b : boolean; c : boolean;\n"
      "FUN f : integer * integer -> integer;\n");
  brox_env s = solver();
  // The solver's normal forms of the expressions, over the time-0 constants.
  const struct {
    const char* expr;
    // Linear relations come back with the variables gathered on the left and the constant on the
    // right: x + 1 <= y turns into x - y <= -1, and x = 2 * y into x - 2y = 0.
    const char* text;
  } cases[] = {
      {"x + 1 <= y", "x__AT0 + -1 * y__AT0 <= -1"},
      {"b & !c", "(b__AT0) & (!(c__AT0))"},
      {"b | c", "(b__AT0) | (c__AT0)"},
      {"b <-> c", "(b__AT0) <-> (c__AT0)"},
      {"x = 2 * y", "x__AT0 + -2 * y__AT0 = 0"},
      {"f(x, y) = 0", "f(x__AT0, y__AT0) = 0"},
      {"(b ? x : y) = 3", "ITE(b__AT0, x__AT0, y__AT0) = 3"},
      {"TRUE", "TRUE"},
  };
  for (const auto& c : cases) {
    char* text = brox_term_pretty_repr(s, BroxEnc_expr_to_term(brox, parse(c.expr)));
    EXPECT_STREQ(text, c.text) << c.expr;
    brox_free(text);
  }
  EXPECT_TRUE(brox_term_is_boolean_var(s, BroxEnc_expr_to_term(brox, parse("b"))));
  EXPECT_FALSE(brox_term_is_boolean_var(s, BroxEnc_expr_to_term(brox, parse("x"))));
  // An operator outside the printer's list, even deep inside, and no term at
  // all give no text.
  brox_term r = BroxEnc_expr_to_term(brox, parse("r"));
  brox_term fl = brox_make_floor(s, brox_make_plus(s, r, num("1/2")));
  // The term itself must be sound, so that a null text below can be put down to the printer. The
  // floor sits under a relation the printer does know, so the refusal has to travel up from the
  // operand and leave no partial text.
  ASSERT_FALSE(BROX_ERROR_TERM(fl));
  EXPECT_EQ(brox_term_pretty_repr(s, brox_make_leq(s, fl, num("2"))), nullptr);
  EXPECT_EQ(brox_term_pretty_repr(s, brox_term{nullptr}), nullptr);
}

TEST_F(QuendleOptTest, UnsatCoreAsOneTermAndTheoryLemmasAsExpressions) {
  // The steps of build() are done by hand here because the encoder has to be made with its own
  // solver options. Native words are switched off before the encoder exists.
  Quendle_init_opt(env);
  unset_brox_native_word_support(opts);
  read("MODULE main\nVAR x : integer; y : integer; b : boolean;\n");
  // A fatal failure inside read() ends just that helper, so the test has to look for it and stop
  // by itself.
  ASSERT_FALSE(HasFatalFailure());
  // Names and values alternate, and a null pointer ends the list.
  const char* options[] = {"unsat_core_generation", "1", "dpll.store_tlemmas", "true", nullptr};
  brox = brox_bmc_new_encoder_ext(enc, false, options);
  brox_env s = solver();
  // No check yet: no core.
  EXPECT_TRUE(BROX_ERROR_TERM(brox_get_unsat_core_term(s)));
  // Opens a level for the contradictory assertions. They are popped again before the core and the
  // lemmas are checked, otherwise every later check would be unsatisfiable for the wrong reason.
  ASSERT_EQ(BroxEnc_push_backtrack_point(brox), 0);
  ASSERT_EQ(BroxEnc_assert_expr(brox, parse("x < y & y < x")), 0);
  ASSERT_EQ(BroxEnc_assert_expr(brox, parse("b")), 0);
  ASSERT_EQ(BroxEnc_solve(brox), 0);
  brox_term core = brox_get_unsat_core_term(s);
  ASSERT_FALSE(BROX_ERROR_TERM(core));
  brox_term* lemmas = nullptr;
  const long n = brox_retrieve_theory_lemmas(s, &lemmas);
  // x < y and y < x contradict each other through arithmetic and not through their boolean
  // structure, so the refutation must have produced at least one theory lemma.
  ASSERT_GE(n, 1);
  // The list holds the decoded lemmas, the solver's last one first.
  node_ptr list = BroxEnc_get_theory_lemmas(brox);
  // The array is walked from its end while the list is walked from its head: with two lemmas the
  // list holds lemmas[1], then lemmas[0]. The null check afterwards makes sure that the list has
  // no further entries.
  for (long i = n; i-- > 0; list = cdr(list)) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(car(list), BroxEnc_term_to_timed_expr(brox, lemmas[i]));
  }
  EXPECT_EQ(list, nullptr);
  ASSERT_EQ(BroxEnc_pop_backtrack_point(brox), 0);
  // The core alone is unsatisfiable; each lemma is valid: its negation is.
  auto unsat_alone = [&](brox_term f) {
    // Push and pop enclose each check, so one formula never weighs on the next. The checks are
    // EXPECT because ASSERT returns without a value and cannot be used in a lambda that returns
    // bool.
    EXPECT_EQ(brox_push_backtrack_point(s), 0);
    EXPECT_EQ(brox_assert_formula(s, f), 0);
    const bool unsat = brox_solve(s) == BROX_UNSAT;
    EXPECT_EQ(brox_pop_backtrack_point(s), 0);
    return unsat;
  };
  EXPECT_TRUE(unsat_alone(core));
  for (long i = 0; i < n; ++i) EXPECT_TRUE(unsat_alone(brox_make_not(s, lemmas[i]))) << i;
  // Frees the array after the last use of its elements.
  brox_free(lemmas);
}

TEST_F(QuendleOptTest, TracingFileNameGoesToTheNextEncoderOnly) {
  build("MODULE main\nVAR b : boolean;\n");
  const char* name_text = "trace.log";
  brox_set_tracing_filename(env, name_text);
  // Both sides are char pointers, so this compares addresses: the environment hands back the very
  // pointer it was given and keeps no copy. The text therefore has to live until an encoder has
  // picked it up.
  EXPECT_EQ(brox_get_tracing_filename(env), name_text);
  BroxEnc_ptr first = BroxEnc_create(enc, false);
  // Creating the encoder used the name up, so a second encoder would find none.
  EXPECT_EQ(brox_get_tracing_filename(env), nullptr);
  BroxEnc_destroy(first);
}

}  // namespace
