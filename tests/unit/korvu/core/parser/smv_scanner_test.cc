// The SMV scanner: token boundaries, literals, keywords, line counting and
// its error texts.

#include <gtest/gtest.h>

#include <climits>

#include "korvu/core/parser/parserInt.h"
#include "unit/korvu/core/parser/parser_test_env.h"
#include "unit/scanner_words.h"

namespace {

class SmvScannerTest : public ParserTestEnv {};

struct ScanCase {
  const char* text;
  const char* tree;  // the dumped expression, or "<fail>"/"<error>"
};

TEST_F(SmvScannerTest, TokensAndLiterals) {
  const ScanCase cases[] = {
      // "-" continues an identifier, so an arrow needs a blank before it.
      {"a-b", "a-b"},
      {"a->b", "GT(a-,b)"},
      {"a -> b", "IMPLIES(a,b)"},
      // "at next" needs exactly one blank.
      {"a at next b", "AT_NEXT(a,b)"},
      {"a @F~ b", "AT_NEXT(a,b)"},
      {"a at  next b", "<fail>"},
      {"a at last b", "AT_LAST(a,b)"},
      // Integers: leading zeros, the largest value.
      {"007", "7"},
      {"2147483647", "2147483647"},
      // The int minimum, as the printers write it, is one integer; other
      // negative literals stay a minus over their magnitude.
      {"-2147483648", "-2147483648"},
      {"x = - 2147483648", "EQUAL(x,-2147483648)"},
      {"-2147483647", "UMINUS(2147483647)"},
      {"x - -2147483648", "MINUS(x,-2147483648)"},
      // Word constants, with trailing underscores; a misplaced or upper-case
      // sign letter, or a non-hex digit after "_", is no word constant.
      {"0ud8_255", "word"},
      {"0sb4_1__", "word"},
      {"0h_f", "word"},
      {"0Ub_1", "<fail>"},
      {"0bu_1", "<fail>"},
      {"0b_g", "<fail>"},
      // Fractions, exponents and reals.
      {"F'1/2", "f'1/2"},
      {"f'3/4", "f'3/4"},
      {"1.5e3", "1.5e3"},
      {"2e-1", "2e-1"},
      {"2.5", "2.5"},
      {"3.", "<fail>"},
      // Constants that the scanner builds.
      {"PI = Pi", "EQUAL(PI_CONST,PI_CONST)"},
      {"pI", "pI"},
      {"G [1, +oo) a", "G(a,TWODOTS(1,PLUS_INFINITY))"},
      {"\"quoted text\"", "\"quoted text\""},
      {"\"a \\\" b\"", "\"a \\\" b\""},
      // Comments.
      {"a -- the rest\n & b", "AND(a,b)"},
      {"a /-- spans\n lines --/ & b", "AND(a,b)"},
      // Untimed models read time and clock as names.
      {"time = clock", "EQUAL(time,clock)"},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(expr(c.text, "LTLWFF "), c.tree) << c.text;
}

TEST_F(SmvScannerTest, KeywordSpellings) {
  node_ptr tree = nullptr;
  const char* types[][2] = {{"Integer", "INT"},
                            {"Real", "REAL"},
                            {"Word[3]", "UNSIGNED_WORD(3)"},
                            {"boolean", "BOOLEAN"}};
  for (auto& t : types) {
    ASSERT_TRUE(protect([&] { EXPECT_EQ(Parser_ReadTypeFromString(env, t[0], &tree), 0); }));
    EXPECT_EQ(dump_tree(car(tree)), t[1]) << t[0];
  }
  // Spelled otherwise these are names, which are no types.
  for (const char* name : {"Boolean", "CLOCK"}) {
    ASSERT_TRUE(protect([&] { EXPECT_EQ(Parser_ReadTypeFromString(env, name, &tree), 1); }));
  }
}

struct ErrorCase {
  const char* text;
  const char* message;
};

TEST_F(SmvScannerTest, ErrorsUnwindWithTheirTexts) {
  const ErrorCase cases[] = {
      {"2147483648", "illegal integer: \"2147483648\""},
      {"x - 2147483648", "illegal integer: \"2147483648\""},
      {"-2147483649", "illegal integer: \"2147483649\""},
      {"a # b", "illegal character : \"#\""},
      {"a ` b", "illegal character : \"`\""},
      {"0ud3_9", "0ud3_9"},
  };
  for (const ErrorCase& c : cases) {
    clear_errors();
    EXPECT_EQ(expr(c.text), "<error>") << c.text;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.text << ": " << errors();
  }
}

TEST_F(SmvScannerTest, LineMarkersOnlyAtTheStartOfALine) {
  // A marker sets the line of what follows it.
  EXPECT_NE(model("MODULE main\n# 40 \"orig.smv\"\nVAR x : boolean;\n"), "<error>");
  node_ptr body = cdr(car(Parser_get_parsed_tree(env)));
  EXPECT_EQ(node_get_lineno(car(body)), 40);
  // The count stops at the largest line, whatever a marker names.
  for (const char* text : {"MODULE main\n# 2147483646\n\n\nVAR x : boolean;\n",
                           "MODULE main\n# 99999999999\nVAR x : boolean;\n"}) {
    EXPECT_NE(model(text), "<error>") << text;
    EXPECT_EQ(node_get_lineno(car(cdr(car(Parser_get_parsed_tree(env))))), INT_MAX) << text;
  }
  // Any other "#" at a line start is an unexpected directive.
  const char* directives[] = {"MODULE main\n#\t1\n", "MODULE main\n#  1\n",
                              "MODULE main\n#define x\n"};
  for (const char* text : directives) {
    clear_errors();
    EXPECT_EQ(model(text), "<error>") << text;
    EXPECT_NE(errors().find("Unexpected preprocessor directive:\n #"), std::string::npos)
        << errors();
  }
  // The directive is reported at its own line, also after a marker, though
  // its newline is read with it.
  const ErrorCase lines[] = {
      {"MODULE main\nVAR\n  x : boolean;\n#pragma once\nASSIGN init(x) := TRUE;\n",
       "line 4: Unexpected preprocessor directive:\n #pragma once\n"},
      {"#define x\nMODULE main\n", "line 1: Unexpected preprocessor directive:\n #define x\n"},
      {"MODULE main\n# 40\n\n#if 0\n", "line 41: Unexpected preprocessor directive:\n #if 0\n"},
  };
  for (const ErrorCase& c : lines) {
    clear_errors();
    EXPECT_EQ(model(c.text), "<error>") << c.text;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.text << ": " << errors();
  }
}

TEST_F(SmvScannerTest, StringsAndCommentsCountLines) {
  EXPECT_NE(model("MODULE main\nDEFINE s := \"two\nlines\";\n/-- a\nb --/\nINVAR s = s;\n"),
            "<error>");
  node_ptr body = cdr(car(Parser_get_parsed_tree(env)));
  EXPECT_EQ(node_get_lineno(car(body)), 6);  // INVAR, newest first
}

TEST_F(SmvScannerTest, UnterminatedCommentWarnsAndEndsTheInput) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(model("MODULE main\nVAR x : boolean;\n/-- never closed\nVAR y : boolean;\n"),
            "CONS(MODULE(MODTYPE(main),CONS(VAR(CONS(COLON(x,BOOLEAN))))))");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n Warning: There is no terminator for multiline comment!\n");
}

TEST_F(SmvScannerTest, TimedModelsReadTimeAndClockAsKeywords) {
  OptsHandler_register_bool_option(opts, "timed_enabled", true, false);
  EXPECT_EQ(
      model("@TIME_DOMAIN discrete\nMODULE main\nVAR c : clock;\nINVAR time = c;\n"),
      "CONS(MODULE(MODTYPE(main),CONS(INVAR(EQUAL(TIME,c)),CONS(VAR(CONS(COLON(c,CLOCK)))))))");
  // The next model is untimed again.
  OptsHandler_set_bool_option_value(opts, "timed_enabled", false);
  EXPECT_EQ(model("MODULE main\nVAR clock : boolean;\n"),
            "CONS(MODULE(MODTYPE(main),CONS(VAR(CONS(COLON(clock,BOOLEAN))))))");
}

// The writers that turn names of other languages into SMV text refuse the
// names Parser_is_smv_keyword accepts: it must know every keyword of the
// scanner, and a model declaring one must not read.
TEST_F(SmvScannerTest, EveryKeywordIsKnownAndNoDeclarableName) {
  const std::vector<std::string> words = scanner_words("korvu/core/parser/smv_input.l");
  ASSERT_GT(words.size(), 100u);
  for (const std::string& word : words) {
    const bool timed_only = word == "time" || word == "clock" || word == "Clock";
    EXPECT_EQ(Parser_is_smv_keyword(word.c_str(), false), !timed_only) << word;
    EXPECT_TRUE(Parser_is_smv_keyword(word.c_str(), true)) << word;
    clear_errors();
    const std::string tree = model("MODULE main\nVAR " + word + " : boolean;\n");
    EXPECT_EQ(tree[0] != '<', timed_only) << word << ": " << tree;
  }
  for (const char* name : {"req", "Process", "SELF", "selfish", "process1", "init_", "e"}) {
    EXPECT_FALSE(Parser_is_smv_keyword(name, true)) << name;
    EXPECT_EQ(model(std::string("MODULE main\nVAR ") + name + " : boolean;\n")[0], 'C') << name;
  }
}

}  // namespace

namespace {

TEST_F(SmvScannerTest, TimeDomainDirectiveMustMatchTheTimedOption) {
  struct {
    bool timed;
    const char* model;
    const char* message;
  } cases[] = {
      {false, "@TIME_DOMAIN weekly\nMODULE main\n",
       "Unknown time domain (valid values are: none, discrete, continuous)"},
      {false, "@TIME_DOMAIN continuous\nMODULE main\n",
       "The current model is untimed since no command line option -time has been specified."},
      {true, "MODULE main\n",
       "The current model is untimed but command line option -time has been "
       "specified."},
  };
  OptsHandler_register_bool_option(opts, "timed_enabled", false, false);
  for (auto& c : cases) {
    OptsHandler_set_bool_option_value(opts, "timed_enabled", c.timed);
    clear_errors();
    EXPECT_EQ(model(c.model), "<error>") << c.model;
    EXPECT_NE(errors().find(c.message), std::string::npos) << errors();
  }
}

}  // namespace
