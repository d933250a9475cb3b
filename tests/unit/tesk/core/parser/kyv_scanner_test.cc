// The kyv scanner: keywords against identifiers, multi-word keywords,
// constants, comments, line directives, line counting and its errors.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "tesk/core/parser/kyv_grammar.tab.hh"
#include "unit/tesk/core/parser/kyv_test_env.h"

namespace {

// Runs the scanner without the grammar and compares token codes, semantic values and line numbers.
// The helper tokens sets the scanner's globals, scans the text to its end and records the line of
// each token and the value of the last one; tests read these members right after the call. An
// error raised by the scanner shows as the single code -1, with its message in the collected
// errors. The start token is tested by direct calls, because the helper resets it.
class KyvScannerTest : public KyvTest {
 protected:
  // The token codes of text; {-1} when the scanner raised an error.
  std::vector<int> tokens(const std::string& text) {
    // The scanner keeps its state in globals, so a run must not depend on the one before. A start
    // token other than 0 would be delivered ahead of the text.
    __tesk_parser_env__ = env;
    tesk_yylineno = 1;
    tesk_start_token = 0;
    // The length is passed explicitly, and the buffer must be deleted by the caller.
    YY_BUFFER_STATE buffer = tesk_yy_scan_bytes(text.data(), static_cast<int>(text.size()));
    std::vector<int> codes;
    lines.clear();
    const bool ok = protect([&] {
      // The code 0 marks the end of the input and is not recorded.
      for (int t; (t = tesk_yylex()) != 0;) {
        codes.push_back(t);
        // Read after the token is complete, so a token that spans lines is recorded with its last
        // line.
        lines.push_back(tesk_yylineno);
        last_value = tesk_yylval;
      }
    });
    // Reached after an error as well, since protect returns then too; the buffer is released on
    // both paths.
    tesk_yy_delete_buffer(buffer);
    // Codes gathered before the error are dropped.
    if (!ok) return {-1};
    return codes;
  }
  // Runs parallel to the codes of the latest call of tokens.
  std::vector<int> lines;
  // The value of the last token read; a text without tokens leaves the earlier value in place.
  TESK_YYSTYPE last_value{};
};

using TokenCodes = std::vector<int>;

// The longest match wins, so "Fx" is an identifier while "F" alone is an operator. Keywords of
// several words need exactly one space between them: "in the future" is one token, but with two
// spaces or a tab it falls apart into TOK_SETIN and identifiers. Dashes belong to identifiers, so
// "a-b" and "x--" are one token each, and a comment needs a blank before it.
TEST_F(KyvScannerTest, KeywordsWinOverIdentifiersOnlyAtEqualLength) {
  const struct {
    const char* text;
    TokenCodes codes;
  } cases[] = {
      {"in the future p", {TOK_OP_FUTURE, TOK_IDENTIFIER}},
      {"in  the future p", {TOK_SETIN, TOK_IDENTIFIER, TOK_IDENTIFIER, TOK_IDENTIFIER}},
      {"in\tthe future", {TOK_SETIN, TOK_IDENTIFIER, TOK_IDENTIFIER}},
      {"for all i", {TOK_FORALL, TOK_IDENTIFIER}},
      {"forall i", {TOK_FORALL, TOK_IDENTIFIER}},
      {"for  all", {TOK_FOR, TOK_IDENTIFIER}},
      {"there exists", {TOK_EXISTS}},
      {"X~ p Y~ q", {TOK_OP_NEXT_TILDE, TOK_IDENTIFIER, TOK_OP_PREC_TILDE, TOK_IDENTIFIER}},
      {"True AND NOT JUSTICE self read", TokenCodes(6, TOK_IDENTIFIER)},
      {"TRUE true PI Pi pi", {TOK_TRUEEXP, TOK_TRUEEXP, TOK_PI, TOK_PI, TOK_PI}},
      {"a-b x-- y", {TOK_IDENTIFIER, TOK_IDENTIFIER, TOK_IDENTIFIER}},
      {"a -- comment\nb", {TOK_IDENTIFIER, TOK_IDENTIFIER}},
      {"a /-- one\n two --/ b", {TOK_IDENTIFIER, TOK_IDENTIFIER}},
      {"Foo F Fx G1 word1 word",
       {TOK_IDENTIFIER, TOK_OP_FUTURE, TOK_IDENTIFIER, TOK_IDENTIFIER, TOK_WORD1, TOK_WORD}},
      {"boolean Boolean Integer Real Clock",
       {TOK_BOOLEAN, TOK_BOOLEAN, TOK_INTEGER_TYPE, TOK_REAL, TOK_CLOCK}},
      {"+oo inf +", {TOK_PLUS_INFINITY, TOK_PLUS_INFINITY, TOK_PLUS}},
      {"->implies<->iff", {TOK_IMPLIES, TOK_IMPLIES, TOK_IFF, TOK_IFF}},
      {"discrete-time @requires", {TOK_DISCRETE_TIME, TOK_REQUIRES}},
      {"time elapsed since delay between", {TOK_TIME_ELAPSED_SINCE, TOK_DELAY_BETWEEN}},
      {"\"a b\nc\"", {TOK_IDENTIFIER}},
      {"REFINE union such that of type", {TOK_REFINE, TOK_UNION, TOK_SUCH_THAT, TOK_OF_TYPE}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.codes) << c.text;
}

// An incomplete constant falls back to its longest valid start: "0b_" gives the integer 0 and the
// identifier b_. Likewise "1..3" is not read as the real "1." followed by ".3".
TEST_F(KyvScannerTest, NumbersAndConstants) {
  const struct {
    const char* text;
    TokenCodes codes;
  } cases[] = {
      {"0ud8_255 0b_1_0 0sh16_ff", {TOK_WORD_CONSTANT, TOK_WORD_CONSTANT, TOK_WORD_CONSTANT}},
      {"0Ub_1", {TOK_INTEGER, TOK_IDENTIFIER}},
      {"0b_", {TOK_INTEGER, TOK_IDENTIFIER}},
      {"f'1/2 F'3/4", {TOK_FRACTION_CONSTANT, TOK_FRACTION_CONSTANT}},
      {"1.5 2e3 2.5E-3", {TOK_REAL_CONSTANT, TOK_EXP_CONSTANT, TOK_EXP_CONSTANT}},
      {"1. 5", {TOK_INTEGER, TOK_DOT, TOK_INTEGER}},
      {"1..3", {TOK_INTEGER, TOK_TWODOTS, TOK_INTEGER}},
      {"007", {TOK_INTEGER}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.codes) << c.text;
  tokens("42");
  EXPECT_EQ(node_get_type(last_value.node), NUMBER);
  EXPECT_EQ(node_get_int(last_value.node), 42);
  tokens("STEP");
  // STEP is one token whose value is already the finished tree, so the grammar has nothing to
  // expand.
  EXPECT_EQ(kyv_dump(last_value.node), "X(TRUE)");
  tokens("\"quoted\"");
  // The quotes remain part of the name.
  EXPECT_EQ(kyv_dump(last_value.node), "\"quoted\"");
}

TEST_F(KyvScannerTest, LinesCountEveryNewlineAndDirectivesSetThem) {
  EXPECT_EQ(tokens("a\n\"s\nt\"\nb -- x\nc /-- \n\n --/ d"), TokenCodes(5, TOK_IDENTIFIER));
  EXPECT_EQ(lines, (TokenCodes{1, 3, 4, 5, 7}));  // a token carries the line it ends on
  EXPECT_EQ(tokens("a\n# 12 \"file.kyv\"\nb"), TokenCodes(2, TOK_IDENTIFIER));
  // A directive gives the number of the line after it, so b is on 12 and not on 13.
  EXPECT_EQ(lines, (TokenCodes{1, 12}));
  EXPECT_EQ(tokens("# 7\nb"), TokenCodes{TOK_IDENTIFIER});
  EXPECT_EQ(lines, TokenCodes{7});
  // The count stops at the largest line, whatever a directive names.
  EXPECT_EQ(tokens("# 2147483646\na\n\nb\n# 99999999999\nc"), TokenCodes(3, TOK_IDENTIFIER));
  // The first directive starts one below INT_MAX. The two newlines after a would overflow, but b
  // stays at INT_MAX, and the number too large for an int is cut to the same value.
  EXPECT_EQ(lines, (TokenCodes{INT_MAX - 1, INT_MAX, INT_MAX}));
  // Keyword tokens carry the line they were read on.
  tokens("\n\nCOMPONENT");
  EXPECT_EQ(last_value.lineno, 3);
}

TEST_F(KyvScannerTest, ErrorsNameTheOffendingText) {
  clear_errors();
  // A # that does not begin a line is an ordinary illegal character, even with a number after it.
  EXPECT_EQ(tokens("a # 12\n"), TokenCodes{-1});
  EXPECT_NE(errors().find("illegal character : \"#\""), std::string::npos) << errors();
  clear_errors();
  EXPECT_EQ(tokens("a\n#define X\n"), TokenCodes{-1});
  EXPECT_NE(errors().find("Unexpected preprocessor directive:\n #define X\n"), std::string::npos)
      << errors();
  // A tilde counts only as part of X~ or Y~, a vertical tab is not white space here, and a quote
  // that never closes starts no token.
  for (const char* bad : {"a ~ b", "~", "a\vb", "\"open"}) {
    clear_errors();
    EXPECT_EQ(tokens(bad), TokenCodes{-1}) << bad;
    EXPECT_NE(errors().find("illegal character : \""), std::string::npos) << bad;
  }
  clear_errors();
  // The value does not fit an int and is refused instead of wrapped, unlike the line numbers of
  // directives, which are capped.
  EXPECT_EQ(tokens("99999999999"), TokenCodes{-1});
  EXPECT_NE(errors().find("illegal integer: \"99999999999\""), std::string::npos) << errors();
  clear_errors();
  EXPECT_EQ(tokens("0ub2_7"), TokenCodes{-1});  // a digit outside the base
  EXPECT_FALSE(errors().empty());
}

TEST_F(KyvScannerTest, UnterminatedCommentWarnsAndEndsTheInput) {
  testing::internal::CaptureStdout();
  const TokenCodes codes = tokens("a /-- never closed\n b");
  const std::string out = testing::internal::GetCapturedStdout();
  // The comment runs to the end and swallows b, leaving a alone. The result is a warning, not the
  // code -1.
  EXPECT_EQ(codes, TokenCodes{TOK_IDENTIFIER});
  EXPECT_EQ(out, "\n Warning: There is no terminator for multiline comment!\n");
}

TEST_F(KyvScannerTest, LongIdentifiersAndEmptyInput) {
  const std::string name(100000, 'n');
  EXPECT_EQ(tokens(name + " " + name), TokenCodes(2, TOK_IDENTIFIER));
  // The node's first field holds the name, here of the second identifier; comparing lengths shows
  // that none of the 100000 characters was lost.
  EXPECT_EQ(strlen(UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(last_value.node)))),
            name.size());
  EXPECT_EQ(tokens(""), TokenCodes{});
  EXPECT_EQ(tokens(" \n\t -- only a comment"), TokenCodes{});
}

TEST_F(KyvScannerTest, StartTokenComesFirstAndOnlyOnce) {
  __tesk_parser_env__ = env;
  tesk_start_token = TOK_START_PROP_IDS;
  // Called directly, as tokens would set tesk_start_token back to 0 before scanning.
  YY_BUFFER_STATE buffer = tesk_yy_scan_bytes("p", 1);
  EXPECT_EQ(tesk_yylex(), TOK_START_PROP_IDS);
  // Delivering the start token clears it, so the next call goes on to the text.
  EXPECT_EQ(tesk_start_token, 0);
  EXPECT_EQ(tesk_yylex(), TOK_IDENTIFIER);
  EXPECT_EQ(tesk_yylex(), 0);
  tesk_yy_delete_buffer(buffer);
}

}  // namespace
