/*
 * Builds terms through the C interface and reads them back: structure, printed form, operator,
 * indices, exact numbers, visits and substitution. The fixture makes a configuration, then an
 * environment from it, and the tests take their types and terms from that environment. Building
 * the same term again gives the same one, so checks can compare pointers and ids. A failed
 * construction shows up as an error term plus a message kept by the environment. Visits hand
 * control to a callback whose state travels as an untyped pointer.
 */
#include <gtest/gtest.h>

#include <gmp.h>

#include <string>
#include <utility>
#include <vector>

#include "smtsolver/api/quendle.h"

namespace {

struct Inspect : ::testing::Test {
  Inspect() {
    cfg = brox_create_config();
    env = brox_create_env(cfg);
    boolean = brox_get_bool_type(env);
    integer = brox_get_integer_type(env);
    real = brox_get_rational_type(env);
    bv8 = brox_get_bv_type(env, 8);
  }
  ~Inspect() override {
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  brox_term con(const char* name, brox_type t) {
    return brox_make_constant(env, brox_declare_function(env, name, t));
  }
  static std::string repr(brox_term t) {
    char* text = brox_term_repr(t);
    const std::string s = text == nullptr ? "<null>" : text;
    brox_free(text);
    return s;
  }

  brox_config cfg;
  brox_env env;
  brox_type boolean, integer, real, bv8;
};

TEST_F(Inspect, StructureWalksArgumentsInOrder) {
  brox_term x = con("x", integer);
  brox_term y = con("y", integer);
  brox_term sum = brox_make_plus(env, x, y);
  ASSERT_FALSE(BROX_ERROR_TERM(sum));
  EXPECT_EQ(brox_term_arity(sum), 2u);
  EXPECT_EQ(brox_term_get_arg(sum, 0).repr, x.repr);
  EXPECT_EQ(brox_term_get_arg(sum, 1).repr, y.repr);
  // Indices run from 0 to arity - 1: index 2 is the first outside for the sum, and x with arity 0
  // has no valid index.
  EXPECT_TRUE(BROX_ERROR_TERM(brox_term_get_arg(sum, 2)));
  EXPECT_EQ(brox_term_arity(x), 0u);
  EXPECT_TRUE(BROX_ERROR_TERM(brox_term_get_arg(x, 0)));
  EXPECT_TRUE(brox_type_equals(brox_term_get_type(sum), integer));
  EXPECT_TRUE(brox_type_equals(brox_term_get_type(brox_make_leq(env, x, y)), boolean));
  EXPECT_NE(brox_term_id(x), brox_term_id(y));
  // Building x + y a second time gives the term already there, hence the same id.
  EXPECT_EQ(brox_term_id(sum), brox_term_id(brox_make_plus(env, x, y)));
}

TEST_F(Inspect, ReprOfNumbers) {
  EXPECT_EQ(repr(brox_make_number(env, "-7")), "-7");
  EXPECT_EQ(repr(brox_make_number(env, "3/4")), "3/4");
  // Value, underscore, width. The value prints as unsigned; as a signed byte it would be -56.
  EXPECT_EQ(repr(brox_make_bv_int_number(env, 200, 8)), "200_8");
  EXPECT_EQ(repr(con("x", integer)), "x");
}

// Each recognizer must answer 1 for its own operator and 0 for the others:
// a recognizer wired to the wrong declaration shows up as a second 1.
// Terms exactly as built: the simplifier would leave no bvule or bvsle (they
// become negated strict comparisons).
struct InspectPlain : Inspect {
  // The base constructor has already made an environment with the default options. It is replaced,
  // and the option is set first so that the new one is created with it.
  InspectPlain() {
    brox_destroy_env(env);
    // EXPECT and not ASSERT: a fatal assertion expands to a return of a void expression, which
    // does not compile in a constructor.
    EXPECT_EQ(brox_set_option(cfg, "debug.term_simplifications", "false"), 0);
    env = brox_create_env(cfg);
    // The handles stored by the base constructor came from the destroyed environment, so each type
    // is fetched again.
    boolean = brox_get_bool_type(env);
    integer = brox_get_integer_type(env);
    real = brox_get_rational_type(env);
    bv8 = brox_get_bv_type(env, 8);
  }
};

// Runs each recognizer on each term and expects 1 exactly where the two labels agree. The labels
// are the only link between the tables: a new recognizer without a term under the same label has
// just its 0 answers tested.
TEST_F(InspectPlain, EachRecognizerKnowsOnlyItsOperator) {
  brox_term p = con("p", boolean);
  brox_term q = con("q", boolean);
  brox_term x = con("x", integer);
  brox_term r = con("r", real);
  brox_term s = con("s", real);
  brox_term a = con("a", bv8);
  brox_term b = con("b", bv8);
  brox_decl f = brox_declare_function(env, "f", brox_get_function_type(env, &integer, 1, integer));
  brox_term two = brox_make_number(env, "2");
  using Test = int (*)(brox_env, brox_term);
  const std::vector<std::pair<const char*, Test>> tests = {
      {"true", brox_term_is_true},
      {"false", brox_term_is_false},
      {"and", brox_term_is_and},
      {"or", brox_term_is_or},
      {"not", brox_term_is_not},
      {"iff", brox_term_is_iff},
      {"divide", brox_term_is_divide},
      {"floor", brox_term_is_floor},
      {"pi", brox_term_is_pi},
      {"exp", brox_term_is_exp},
      {"sin", brox_term_is_sin},
      {"log", brox_term_is_log},
      {"pow", brox_term_is_pow},
      {"asin", brox_term_is_asin},
      {"leq", brox_term_is_leq},
      {"plus", brox_term_is_plus},
      {"times", brox_term_is_times},
      {"number", brox_term_is_number},
      {"equal", brox_term_is_equal},
      {"constant", brox_term_is_constant},
      {"uf", brox_term_is_uf},
      {"ite", brox_term_is_term_ite},
      {"read", brox_term_is_array_read},
      {"write", brox_term_is_array_write},
      {"bvconcat", brox_term_is_bv_concat},
      {"bvnot", brox_term_is_bv_not},
      {"bvand", brox_term_is_bv_and},
      {"bvor", brox_term_is_bv_or},
      {"bvxor", brox_term_is_bv_xor},
      {"bvneg", brox_term_is_bv_neg},
      {"bvplus", brox_term_is_bv_plus},
      {"bvminus", brox_term_is_bv_minus},
      {"bvtimes", brox_term_is_bv_times},
      {"bvudiv", brox_term_is_bv_udiv},
      {"bvurem", brox_term_is_bv_urem},
      {"bvsdiv", brox_term_is_bv_sdiv},
      {"bvsrem", brox_term_is_bv_srem},
      {"bvult", brox_term_is_bv_ult},
      {"bvuleq", brox_term_is_bv_uleq},
      {"bvslt", brox_term_is_bv_slt},
      {"bvsleq", brox_term_is_bv_sleq},
      {"bvlshl", brox_term_is_bv_lshl},
      {"bvlshr", brox_term_is_bv_lshr},
      {"bvashr", brox_term_is_bv_ashr},
      {"bvcomp", brox_term_is_bv_comp},
      {"int2bv", brox_term_is_int_to_bv},
      {"ubv2int", brox_term_is_int_from_ubv},
      {"sbv2int", brox_term_is_int_from_sbv},
  };
  brox_term arr = con("m", brox_get_array_type(env, integer, integer));
  // As long as the arity f was declared with; brox_make_uf is given no count, so nothing here
  // would reveal a shorter array.
  brox_term args[1] = {x};
  const std::vector<std::pair<const char*, brox_term>> terms = {
      {"true", brox_make_true(env)},
      {"false", brox_make_false(env)},
      {"and", brox_make_and(env, p, q)},
      {"or", brox_make_or(env, p, q)},
      {"not", brox_make_not(env, p)},
      {"iff", brox_make_iff(env, p, q)},
      {"divide", brox_make_divide(env, r, s)},
      {"floor", brox_make_floor(env, r)},
      {"pi", brox_make_pi(env)},
      {"exp", brox_make_exp(env, r)},
      {"sin", brox_make_sin(env, r)},
      {"log", brox_make_log(env, r)},
      {"pow", brox_make_pow(env, r, s)},
      {"asin", brox_make_asin(env, r)},
      {"leq", brox_make_leq(env, x, two)},
      {"plus", brox_make_plus(env, r, r)},
      {"times", brox_make_times(env, two, x)},
      {"number", two},
      {"equal", brox_make_equal(env, x, two)},
      {"constant", x},
      {"uf", brox_make_uf(env, f, args)},
      {"ite", brox_make_term_ite(env, p, x, two)},
      {"read", brox_make_array_read(env, arr, x)},
      {"write", brox_make_array_write(env, arr, x, two)},
      {"bvconcat", brox_make_bv_concat(env, a, b)},
      {"bvnot", brox_make_bv_not(env, a)},
      {"bvand", brox_make_bv_and(env, a, b)},
      {"bvor", brox_make_bv_or(env, a, b)},
      {"bvxor", brox_make_bv_xor(env, a, b)},
      {"bvneg", brox_make_bv_neg(env, a)},
      {"bvplus", brox_make_bv_plus(env, a, b)},
      {"bvminus", brox_make_bv_minus(env, a, b)},
      {"bvtimes", brox_make_bv_times(env, a, b)},
      {"bvudiv", brox_make_bv_udiv(env, a, b)},
      {"bvurem", brox_make_bv_urem(env, a, b)},
      {"bvsdiv", brox_make_bv_sdiv(env, a, b)},
      {"bvsrem", brox_make_bv_srem(env, a, b)},
      {"bvult", brox_make_bv_ult(env, a, b)},
      {"bvuleq", brox_make_bv_uleq(env, a, b)},
      {"bvslt", brox_make_bv_slt(env, a, b)},
      {"bvsleq", brox_make_bv_sleq(env, a, b)},
      {"bvlshl", brox_make_bv_lshl(env, a, b)},
      {"bvlshr", brox_make_bv_lshr(env, a, b)},
      {"bvashr", brox_make_bv_ashr(env, a, b)},
      {"bvcomp", brox_make_bv_comp(env, a, b)},
      {"int2bv", brox_make_int_to_bv(env, 8, x)},
      {"ubv2int", brox_make_int_from_ubv(env, a)},
      {"sbv2int", brox_make_int_from_sbv(env, a)},
  };
  for (const auto& [name, t] : terms) {
    ASSERT_FALSE(BROX_ERROR_TERM(t)) << name << ": " << brox_last_error_message(env);
    for (const auto& [test_name, test] : tests) {
      EXPECT_EQ(test(env, t), std::string(name) == test_name ? 1 : 0)
          << test_name << " on " << name << " " << repr(t);
    }
  }
}

// Being an atom takes boolean type and no connective on top: p and x <= 3 count, the conjunction
// and the negation do not. The value true is neither an atom nor a boolean constant, and x is a
// constant of the wrong type.
TEST_F(Inspect, AtomsAndBooleanConstants) {
  brox_term p = con("p", boolean);
  brox_term x = con("x", integer);
  brox_term le = brox_make_leq(env, x, brox_make_number(env, "3"));
  const struct {
    const char* name;
    brox_term t;
    int atom, bool_constant;
  } cases[] = {
      {"p", p, 1, 1},
      {"x <= 3", le, 1, 0},
      {"x", x, 0, 0},
      {"p and (x <= 3)", brox_make_and(env, p, le), 0, 0},
      {"not p", brox_make_not(env, p), 0, 0},
      {"true", brox_make_true(env), 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(brox_term_is_atom(env, c.t), c.atom) << c.name;
    EXPECT_EQ(brox_term_is_boolean_constant(env, c.t), c.bool_constant) << c.name;
  }
}

TEST_F(Inspect, IndexedBitVectorOperatorsGiveTheirIndices) {
  brox_term a = con("a", bv8);
  // Each amount expected below differs from the one read before it (4, 3, 5, 1), so a recognizer
  // that answers 1 without writing its index is caught.
  size_t hi = 0, lo = 0, amount = 0;
  // The high bit comes first and both ends are included: 6 down to 2 is 5 bits.
  EXPECT_EQ(brox_term_is_bv_extract(env, brox_make_bv_extract(env, 6, 2, a), &hi, &lo), 1);
  EXPECT_EQ(hi, 6u);
  EXPECT_EQ(lo, 2u);
  EXPECT_EQ(brox_term_is_bv_extract(env, a, nullptr, nullptr), 0);
  EXPECT_EQ(brox_term_is_bv_zext(env, brox_make_bv_zext(env, 4, a), &amount), 1);
  EXPECT_EQ(amount, 4u);
  EXPECT_EQ(brox_term_is_bv_sext(env, brox_make_bv_zext(env, 4, a), &amount), 0);
  EXPECT_EQ(brox_term_is_bv_sext(env, brox_make_bv_sext(env, 3, a), &amount), 1);
  EXPECT_EQ(amount, 3u);
  EXPECT_EQ(brox_term_is_bv_rol(env, brox_make_bv_rol(env, 5, a), &amount), 1);
  EXPECT_EQ(amount, 5u);
  EXPECT_EQ(brox_term_is_bv_ror(env, brox_make_bv_rol(env, 5, a), nullptr), 0);
  EXPECT_EQ(brox_term_is_bv_ror(env, brox_make_bv_ror(env, 1, a), &amount), 1);
  EXPECT_EQ(amount, 1u);

  mpz_t modulus;
  mpz_init(modulus);
  mpz_set_ui(modulus, 7);
  brox_term x = con("x", integer);
  brox_term congr = brox_make_int_modular_congruence(env, modulus, x, brox_make_number(env, "1"));
  // Overwritten with 0 so that the 7 read back has to come from the term and not from the value
  // that built it.
  mpz_set_ui(modulus, 0);
  EXPECT_EQ(brox_term_is_int_modular_congruence(env, congr, modulus), 1);
  EXPECT_EQ(mpz_get_ui(modulus), 7u);
  EXPECT_EQ(brox_term_is_int_modular_congruence(env, x, modulus), 0);
  mpz_clear(modulus);
}

// Numbers go through mpq_t to decimal text, so a detour through a machine type would show: the
// 30-digit value exceeds 64 bits and -5/6 has no finite binary form. Eight binary ones read as
// 255, not -1.
TEST_F(Inspect, NumbersReadBackExactly) {
  mpq_t v;
  mpq_init(v);
  const struct {
    brox_term t;
    const char* value;
  } cases[] = {
      {brox_make_number(env, "3"), "3"},
      {brox_make_number(env, "-5/6"), "-5/6"},
      {brox_make_number(env, "123456789012345678901234567890"), "123456789012345678901234567890"},
      {brox_make_bv_int_number(env, 5, 8), "5"},
      {brox_make_bv_number(env, "11111111", 8, 2), "255"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(BROX_ERROR_TERM(c.t)) << c.value << ": " << brox_last_error_message(env);
    ASSERT_EQ(brox_term_to_number(env, c.t, v), 0) << c.value;
    char* text = mpq_get_str(nullptr, 10, v);
    EXPECT_STREQ(text, c.value);
    // Given a null buffer, GMP allocates the text with its current allocator. The matching release
    // function also wants the size: the length plus one for the terminating zero.
    void (*release)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(text, std::char_traits<char>::length(text) + 1);
  }
  // A marker value: asking a symbol for its number answers -1, leaves v at 42 and records no error
  // message.
  mpq_set_ui(v, 42, 1);
  EXPECT_EQ(brox_term_to_number(env, con("x", integer), v), -1);
  EXPECT_EQ(mpq_cmp_ui(v, 42, 1), 0);
  EXPECT_STREQ(brox_last_error_message(env), "");
  mpq_clear(v);
}

// Script and log of one visit. Each entry is the printed term and the preorder flag; positions
// count entries from 0, so the default -1 matches none.
struct Visit {
  std::vector<std::pair<std::string, int>> calls;
  int skip_preorder_of = -1;  // the call index whose answer is skip
  int abort_at = -1;          // the call index whose answer is this value
  int abort_value = BROX_VISIT_ABORT;
};

// Logs before choosing the answer, so the call that aborts is still in the log.
int record(brox_env, brox_term t, int preorder, void* data) {
  auto* v = static_cast<Visit*>(data);
  char* text = brox_term_repr(t);
  v->calls.emplace_back(text, preorder);
  brox_free(text);
  const int index = static_cast<int>(v->calls.size()) - 1;
  if (index == v->abort_at) return v->abort_value;
  if (index == v->skip_preorder_of) return BROX_VISIT_SKIP;
  return BROX_VISIT_PROCESS;
}

TEST_F(Inspect, VisitOffersSharedSubtermsOnceLastArgumentFirst) {
  brox_type params[2] = {integer, integer};
  brox_decl f = brox_declare_function(env, "f", brox_get_function_type(env, params, 2, integer));
  brox_term x = con("x", integer);
  brox_term y = con("y", integer);
  brox_term fxx_args[2] = {x, x};
  brox_term fxy_args[2] = {x, y};
  brox_term fxx = brox_make_uf(env, f, fxx_args);
  brox_term fxy = brox_make_uf(env, f, fxy_args);
  using Calls = std::vector<std::pair<std::string, int>>;
  // A term is offered with flag 1 before its arguments and 0 after them. In f(x, x) the second x
  // has been visited and brings no calls, which leaves 4. Skipping the root drops its arguments
  // but not its closing call. Where abort_at is -1, abort_value has no effect.
  const struct {
    const char* name;
    brox_term root;
    int skip, abort_at, abort_value;
    Calls expected;
  } cases[] = {
      {"shared x once", fxx, -1, -1, 0, Calls{{"(f x x)", 1}, {"x", 1}, {"x", 0}, {"(f x x)", 0}}},
      {"last argument first", fxy, -1, -1, 0,
       Calls{{"(f x y)", 1}, {"y", 1}, {"y", 0}, {"x", 1}, {"x", 0}, {"(f x y)", 0}}},
      {"skip the root", fxy, 0, -1, 0, Calls{{"(f x y)", 1}, {"(f x y)", 0}}},
      {"abort", fxy, -1, 1, BROX_VISIT_ABORT, Calls{{"(f x y)", 1}, {"y", 1}}},
      {"any other status aborts", fxy, -1, 2, 7, Calls{{"(f x y)", 1}, {"y", 1}, {"y", 0}}},
  };
  for (const auto& c : cases) {
    Visit v;
    v.skip_preorder_of = c.skip;
    v.abort_at = c.abort_at;
    v.abort_value = c.abort_value;
    // The result is 0 for aborted visits too, so a caller learns of an abort from its own data.
    EXPECT_EQ(brox_visit_term(env, c.root, record, &v), 0) << c.name;
    EXPECT_EQ(v.calls, c.expected) << c.name;
  }
  // The marks of the aborted visits are gone: the whole term again.
  Visit again;
  EXPECT_EQ(brox_visit_term(env, fxy, record, &again), 0);
  EXPECT_EQ(again.calls.size(), 6u);
}

struct Nested {
  brox_term inner_root;
  size_t outer_calls = 0;
  size_t inner_calls = 0;
};

int count_inner(brox_env, brox_term, int, void* data) {
  ++static_cast<Nested*>(data)->inner_calls;
  return BROX_VISIT_PROCESS;
}

// The counter goes up before the inner visit starts, so just the first call, the root's preorder
// one, nests. Both callbacks count in the same struct.
int nest_once(brox_env env, brox_term, int preorder, void* data) {
  auto* n = static_cast<Nested*>(data);
  if (n->outer_calls++ == 0 && preorder == 1) brox_visit_term(env, n->inner_root, count_inner, n);
  return BROX_VISIT_PROCESS;
}

TEST_F(Inspect, VisitStartedInsideAVisitIsComplete) {
  brox_term x = con("x", integer);
  brox_term y = con("y", integer);
  brox_term sum = brox_make_plus(env, x, y);
  Nested n{sum};
  // The inner visit covers the same terms the outer one is walking.
  EXPECT_EQ(brox_visit_term(env, sum, nest_once, &n), 0);
  // The sum, x and y, twice each, make 6 for both visits. Marks shared between the visits could
  // hide terms from one of them and lower its count.
  EXPECT_EQ(n.inner_calls, 6u);
  EXPECT_EQ(n.outer_calls, 6u);
}

// Both pairs apply at once: x <= y + 1 turns into y <= x + 1. One after the other they would give
// y <= y + 1, then x <= x + 1.
TEST_F(Inspect, SubstitutionSwapsInOnePassAndChecksTypes) {
  brox_term x = con("x", integer);
  brox_term y = con("y", integer);
  brox_term le = brox_make_leq(env, x, brox_make_plus(env, y, brox_make_number(env, "1")));
  brox_term from[2] = {x, y};
  brox_term to[2] = {y, x};
  brox_term swapped = brox_apply_substitution(env, le, 2, from, to);
  EXPECT_EQ(repr(swapped),
            repr(brox_make_leq(env, y, brox_make_plus(env, x, brox_make_number(env, "1")))));

  // For a term listed twice the later pair counts: x becomes 4, not y.
  brox_term twice_from[2] = {x, x};
  brox_term twice_to[2] = {y, brox_make_number(env, "4")};
  EXPECT_EQ(brox_apply_substitution(env, x, 2, twice_from, twice_to).repr,
            brox_make_number(env, "4").repr);

  brox_term bad_to[1] = {con("p", boolean)};
  EXPECT_TRUE(BROX_ERROR_TERM(brox_apply_substitution(env, le, 1, from, bad_to)));
  EXPECT_STREQ(brox_last_error_message(env), "substitution between terms of incompatible types");
}

}  // namespace
