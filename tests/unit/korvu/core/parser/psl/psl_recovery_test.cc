// Recovery from syntax errors in PSL: a bracketed formula and the items of a
// replicator's value set are skipped past, so later errors are reported
// too, and the parse fails all the same.

#include <gtest/gtest.h>

#include <string>

#include "korvu/core/parser/parserInt.h"
#include "unit/korvu/core/parser/parser_test_env.h"

namespace {

class PslRecoveryTest : public ParserTestEnv {
 protected:
  // The property read from text, or null on a failed parse; "unwound" tells
  // whether an error returned to the recovery point.
  node_ptr parse(const char* text, bool* unwound) {
    node_ptr tree = nullptr;
    int status = 1;
    const char* argv[1] = {text};
    const bool ok = protect([&] { status = Parser_read_psl_from_string(env, 1, argv, &tree); });
    *unwound = !ok;
    return ok && status == 0 ? tree : nullptr;
  }

  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(PslRecoveryTest, RecoveredErrorsAreReportedAndTheParseFails) {
  const std::string syntax = "PSL parse error line 1: syntax error\n";
  const std::string recovered = "PSL parse error line 1: \n";
  struct Case {
    const char* text;
    int syntax_errors;
    int recoveries;
  } cases[] = {
      // A bracketed formula; parsing goes on to the second one.
      {"always [a b]", 1, 1},
      {"always ([a b] & [c d])", 2, 2},
      // A value set: a bad item before the closing brace, a bad item
      // between commas, then a bad bracketed formula in the property.
      {"forall i in {1, 2 3} : p[i]", 1, 1},
      {"forall i in {1, 2 +, 3} : p[i] & [x y]", 2, 2},
      // No rule takes the error: the plain report alone.
      {"a b", 1, 0},
      // The closing bracket or brace never comes: the input ends the search.
      {"always [a b", 1, 0},
      {"forall i in {1 2 : p", 1, 0},
  };
  for (const Case& c : cases) {
    clear_errors();
    bool unwound = true;
    EXPECT_EQ(parse(c.text, &unwound), nullptr) << c.text;
    EXPECT_FALSE(unwound) << c.text << ": " << errors();
    const std::string text = errors();
    EXPECT_EQ(count(text, syntax), c.syntax_errors) << c.text << ": " << text;
    EXPECT_EQ(count(text, recovered), c.recoveries) << c.text << ": " << text;
  }
}

TEST_F(PslRecoveryTest, AStringStartsAtLineOneAfterAFile) {
  const std::string path = write_file("five.psl", "always\n\n\n\n  (a);\n");
  node_ptr tree = nullptr;
  ASSERT_TRUE(protect([&] { EXPECT_EQ(Parser_read_psl_from_file(env, path.c_str(), &tree), 0); }));
  clear_errors();
  bool unwound = false;
  EXPECT_EQ(parse("a b", &unwound), nullptr);
  EXPECT_EQ(errors(), "PSL parse error line 1: syntax error\n");
}

TEST_F(PslRecoveryTest, TheNextParseStartsWithoutErrors) {
  bool unwound = false;
  EXPECT_EQ(parse("always [a b]", &unwound), nullptr);
  EXPECT_NE(parse("always [a U b]", &unwound), nullptr);
  EXPECT_NE(parse("forall i in {1, 2} : p[i]", &unwound), nullptr);
}

}  // namespace
