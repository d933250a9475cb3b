// Sort indices no sort has, refused alike by both SMT-LIB readers and the
// flat type constructors, and the flat constructors' checks of the handles
// they are given.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/api/quendle.h"
#include "smtsolver/smtlib/SmtLib1Parser.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/TermManager.h"

namespace {

// Parses text with a fresh term manager, so declarations of one text can't clash with those of the
// next, and gives back the message of the exception. Only brox::Exception is turned into text; an
// exception of another type leaves the function and fails the test.
template <class Reader>
std::string read_error(const std::string& text) {
  brox::TermManager m;
  Reader reader(&m);
  std::istringstream in(text);
  try {
    reader.parse(in);
  } catch (const brox::Exception& e) {
    return e.what();
  }
  return "<no error>";
}

// Two environments from one configuration: a handle made in `other` is well formed, yet foreign to
// `env`. Both are destroyed before the configuration they were made from.
struct FlatHandles : ::testing::Test {
  FlatHandles() {
    cfg = brox_create_config();
    env = brox_create_env(cfg);
    other = brox_create_env(cfg);
  }
  ~FlatHandles() override {
    brox_destroy_env(other);
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  std::string error() const { return brox_last_error_message(env); }

  brox_config cfg;
  brox_env env;
  brox_env other;
};

// 0 has no values, and every width from 2^32 on would be cut to 32 bits on
// the way (2^32 + 1 to 1, 2^64 + 1 to 1 in 64 bits): each is refused with the
// index as written, never made a sort of another width.
TEST_F(FlatHandles, SortIndicesOutsideTheWidthsAreRefusedEverywhere) {
  const char* indices[] = {"0", "4294967296", "4294967297", "18446744073709551617"};
  for (const char* n : indices) {
    SCOPED_TRACE(n);
    const std::string i = n;
    EXPECT_EQ(read_error<brox::SmtLib2Parser>("(set-logic QF_BV)\n(declare-fun x () (_ BitVec " +
                                              i + "))\n(assert (= x #b1))"),
              "Unknown indexed sort BitVec " + i + " (line: 2)");
    EXPECT_EQ(read_error<brox::SmtLib2Parser>("(declare-const f (_ FloatingPoint " + i + " 24))"),
              "Unknown indexed sort FloatingPoint " + i + " 24 (line: 1)");
    EXPECT_EQ(read_error<brox::SmtLib2Parser>("(declare-const f (_ FloatingPoint 8 " + i + "))"),
              "Unknown indexed sort FloatingPoint 8 " + i + " (line: 1)");
    EXPECT_EQ(read_error<brox::SmtLib1Parser>("(benchmark b :logic QF_BV\n:extrafuns ((x BitVec[" +
                                              i + "])))"),
              "Unknown indexed sort BitVec " + i + " (line: 2)");
    EXPECT_EQ(read_error<brox::SmtLib1Parser>(
                  "(benchmark b :logic QF_AUFBV\n:extrafuns ((m Array[" + i + ":8])))"),
              "Unknown indexed sort Array " + i + " 8 (line: 2)");
    // 2^64 + 1 has 20 digits and would make std::stoull throw, so it is tried on the readers only.
    // The other indices have at most 10 digits and go on to the flat constructors.
    if (i.size() > 19) continue;  // beyond size_t
    const uint64_t width = std::stoull(i);
    EXPECT_TRUE(BROX_ERROR_TYPE(brox_get_bv_type(env, width)));
    EXPECT_EQ(error(), "Unknown indexed sort BitVec " + i);
    // The flat call counts the significand without its hidden bit, so the 23 given here is
    // reported as 24, the way SMT-LIB writes it.
    EXPECT_TRUE(BROX_ERROR_TYPE(brox_get_fp_type(env, width, 23)));
    EXPECT_EQ(error(), "Unknown indexed sort FloatingPoint " + i + " 24");
  }
  // The largest width is a sort of its own.
  size_t width = 0;
  // 2^32 - 1 is the last value that fits 32 bits; it must be accepted and read back uncut.
  const brox_type widest = brox_get_bv_type(env, 4294967295u);
  ASSERT_FALSE(BROX_ERROR_TYPE(widest));
  EXPECT_EQ(brox_is_bv_type(env, widest, &width), 1);
  EXPECT_EQ(width, 4294967295u);
}

// Every constructor given a null environment, a null term or a term of
// another environment answers the error term and says why.
TEST_F(FlatHandles, ConstructorsRefuseNullAndForeignHandles) {
  using Make = std::function<brox_term(brox_env, brox_term)>;
  struct Case {
    const char* name;
    Make make;
  };
  // f takes one integer, so the "uf" case gets an argument of the right type and only the handle
  // itself can be at fault.
  brox_type integer = brox_get_integer_type(env);
  const brox_decl f =
      brox_declare_function(env, "f", brox_get_function_type(env, &integer, 1, integer));
  // Each entry puts the tested term in every term position. An integer would be ill typed in
  // several of them, such as "not" or "bvadd", so the messages expected below also show that
  // handles are checked before types.
  const Case cases[] = {
      {"not", [](brox_env e, brox_term t) { return brox_make_not(e, t); }},
      {"and", [](brox_env e, brox_term t) { return brox_make_and(e, t, t); }},
      {"or", [](brox_env e, brox_term t) { return brox_make_or(e, t, t); }},
      {"iff", [](brox_env e, brox_term t) { return brox_make_iff(e, t, t); }},
      {"equal", [](brox_env e, brox_term t) { return brox_make_equal(e, t, t); }},
      {"eq", [](brox_env e, brox_term t) { return brox_make_eq(e, t, t); }},
      {"ite", [](brox_env e, brox_term t) { return brox_make_term_ite(e, t, t, t); }},
      {"leq", [](brox_env e, brox_term t) { return brox_make_leq(e, t, t); }},
      {"plus", [](brox_env e, brox_term t) { return brox_make_plus(e, t, t); }},
      {"times", [](brox_env e, brox_term t) { return brox_make_times(e, t, t); }},
      {"floor", [](brox_env e, brox_term t) { return brox_make_floor(e, t); }},
      {"read", [](brox_env e, brox_term t) { return brox_make_array_read(e, t, t); }},
      {"write", [](brox_env e, brox_term t) { return brox_make_array_write(e, t, t, t); }},
      {"concat", [](brox_env e, brox_term t) { return brox_make_bv_concat(e, t, t); }},
      {"extract", [](brox_env e, brox_term t) { return brox_make_bv_extract(e, 1, 0, t); }},
      {"bvadd", [](brox_env e, brox_term t) { return brox_make_bv_plus(e, t, t); }},
      {"bvult", [](brox_env e, brox_term t) { return brox_make_bv_ult(e, t, t); }},
      {"zext", [](brox_env e, brox_term t) { return brox_make_bv_zext(e, 2, t); }},
      {"int2bv", [](brox_env e, brox_term t) { return brox_make_int_to_bv(e, 4, t); }},
      {"fp.add", [](brox_env e, brox_term t) { return brox_make_fp_plus(e, t, t, t); }},
      {"forall", [](brox_env e, brox_term t) { return brox_make_forall(e, t, t); }},
      {"uf", [&](brox_env e, brox_term t) { return brox_make_uf(e, f, &t); }},
  };
  // Both terms are the number 3, so that only the environment they come from sets them apart.
  const brox_term mine = brox_make_int_number(env, 3);
  const brox_term foreign = brox_make_int_number(other, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The term is valid here, so the environment is the only thing to refuse. There is no
    // environment to hold the message, so it is read back through a null handle as well.
    EXPECT_TRUE(BROX_ERROR_TERM(c.make(brox_env{nullptr}, mine)));
    EXPECT_EQ(std::string(brox_last_error_message(brox_env{nullptr})), "null environment handle");
    EXPECT_TRUE(BROX_ERROR_TERM(c.make(env, brox_term{nullptr})));
    EXPECT_EQ(error(), "null term handle");
    EXPECT_TRUE(BROX_ERROR_TERM(c.make(env, foreign)));
    EXPECT_EQ(error(), "term handle of another environment");
  }
  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_true(brox_env{nullptr})));
  EXPECT_TRUE(BROX_ERROR_TYPE(brox_get_bool_type(brox_env{nullptr})));
  // A call that returns an int reports the refusal as -1 and leaves the same message as the
  // constructors do.
  EXPECT_EQ(brox_assert_formula(env, foreign), -1);
  EXPECT_EQ(error(), "term handle of another environment");
}

// Each case answers whether the constructor gave the error value of its own kind, so constructors
// of types, declarations and terms fit in one table. The remaining arguments are built in the
// environment under test, which leaves the type handle as the only thing to refuse.
TEST_F(FlatHandles, TypeConstructorsRefuseNullAndForeignTypes) {
  using Make = std::function<bool(brox_env, brox_type)>;
  struct Case {
    const char* name;
    Make make;
  };
  const Case cases[] = {
      {"array",
       [](brox_env e, brox_type t) {
         return BROX_ERROR_TYPE(brox_get_array_type(e, t, brox_get_integer_type(e)));
       }},
      {"function",
       [](brox_env e, brox_type t) {
         return BROX_ERROR_TYPE(brox_get_function_type(e, &t, 1, brox_get_bool_type(e)));
       }},
      {"declare",
       [](brox_env e, brox_type t) { return BROX_ERROR_DECL(brox_declare_function(e, "g", t)); }},
      {"variable",
       [](brox_env e, brox_type t) { return BROX_ERROR_TERM(brox_make_variable(e, "v", t)); }},
      {"const array",
       [](brox_env e, brox_type t) {
         return BROX_ERROR_TERM(brox_make_array_const(e, t, brox_make_int_number(e, 0)));
       }},
  };
  const brox_type foreign = brox_get_integer_type(other);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.make(env, brox_type{nullptr}));
    EXPECT_EQ(error(), "null type handle");
    EXPECT_TRUE(c.make(env, foreign));
    EXPECT_EQ(error(), "type handle of another environment");
  }
  // A null declaration has a message of its own, apart from those for terms and types.
  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_constant(env, brox_decl{nullptr})));
  EXPECT_EQ(error(), "null declaration handle");
}

}  // namespace
