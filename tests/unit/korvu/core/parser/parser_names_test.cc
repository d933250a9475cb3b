// Order files and identifier lists: names in file order, repeated names,
// the two name syntaxes and their errors.

#include <gtest/gtest.h>

#include "korvu/core/parser/ParserIdList.h"
#include "korvu/core/parser/ParserOrd.h"
#include "unit/korvu/core/parser/parser_test_env.h"

namespace {

class ParserNamesTest : public ParserTestEnv {
 protected:
  // Joins the dumped names with single spaces; an empty list gives an empty string.
  static std::string names(NodeList_ptr list) {
    std::string text;
    for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      if (!text.empty()) text += " ";
      text += dump_tree(NodeList_get_elem_at(list, it));
    }
    return text;
  }
  // Parses with a fresh reader and returns the names it holds afterwards, even when the parse
  // failed, so tests can see what an error leaves behind. The flag is set only when an error
  // unwound; a syntax error that merely stops the parse leaves it false.
  std::string order(const char* text, bool* failed = nullptr) {
    ParserOrd_ptr reader = ParserOrd_create(env);
    const bool ok = protect([&] { ParserOrd_parse_from_string(reader, text); });
    if (failed != nullptr) *failed = !ok;
    std::string result = names(ParserOrd_get_vars_list(reader));
    ParserOrd_destroy(reader);
    return result;
  }
  std::string idlist(const char* text, bool* failed = nullptr) {
    ParserIdList_ptr reader = ParserIdList_create(env);
    const bool ok = protect([&] { ParserIdList_parse_from_string(reader, text); });
    if (failed != nullptr) *failed = !ok;
    // The names are turned into text before the reader is destroyed.
    std::string result = names(ParserIdList_get_id_list(reader));
    ParserIdList_destroy(reader);
    return result;
  }
};

TEST_F(ParserNamesTest, OrderFilesListNamesInFileOrder) {
  EXPECT_EQ(order(""), "");
  // In an order file each name hangs under a nil root, a number after a dot selects a bit, and an
  // index may be negative.
  EXPECT_EQ(order("a b -- comment\n c.d x.3 v[2] w[-1] \"q\""),
            "DOT(nil,a) DOT(nil,b) DOT(DOT(nil,c),d) BIT(DOT(nil,x),3) ARRAY(DOT(nil,v),2) "
            "ARRAY(DOT(nil,w),-1) DOT(nil,\"q\")");
  EXPECT_EQ(order("a.b.c"), "DOT(DOT(DOT(nil,a),b),c)");
  // The lowest index an int holds: its digits alone overflow before the minus.
  EXPECT_EQ(order("w[-2147483648]"), "ARRAY(DOT(nil,w),-2147483648)");
}

// A comment may end with the text itself, without a line end; a multiline
// comment spans lines and may hold single dashes.
TEST_F(ParserNamesTest, CommentsEndAtTheEndOfTheText) {
  EXPECT_EQ(order("--"), "");
  EXPECT_EQ(idlist("a --"), "a");
  // The line comment inside does not end the multiline one; only the dashes followed by a slash
  // do, and the extra dash before them is skipped.
  EXPECT_EQ(order("a /-- b - c\n -- d ---/ e"), "DOT(nil,a) DOT(nil,e)");
  // This warning goes to standard output and not to the error stream, so errors() would miss it.
  testing::internal::CaptureStdout();
  EXPECT_EQ(idlist("a /-- b"), "a");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n Warning: There is no terminator for multiline comment!\n");
  EXPECT_EQ(order("b"), "DOT(nil,b)");
}

TEST_F(ParserNamesTest, ARepeatedNameKeepsItsLastPositionAndWarns) {
  clear_errors();
  // The first "a" is dropped and the later one kept, so "a b a" becomes b, a.
  EXPECT_EQ(order("a b a"), "DOT(nil,b) DOT(nil,a)");
  EXPECT_NE(errors().find("variable appears twice in order file:a"), std::string::npos) << errors();
  clear_errors();
  EXPECT_EQ(idlist("a b a"), "b a");
  EXPECT_NE(errors().find("ID appears twice in id list file :a\n"), std::string::npos) << errors();
}

TEST_F(ParserNamesTest, IdentifierListsUseTheirOwnNameSyntax) {
  // Here names have no nil root, and x.3 is an ordinary DOT where an order file would give a BIT.
  EXPECT_EQ(idlist("x.3 a.b.c v[1]"), "DOT(x,3) DOT(DOT(a,b),c) ARRAY(v,1)");
  bool failed = false;
  clear_errors();
  // An index cannot be negative in this syntax: the minus is an illegal character, which unwinds
  // and leaves the list empty.
  EXPECT_EQ(idlist("v[-1]", &failed), "");
  EXPECT_TRUE(failed);
  EXPECT_NE(errors().find("\nIn id list file line "), std::string::npos) << errors();
  EXPECT_NE(errors().find("at token \"-\": illegal character\n"), std::string::npos) << errors();
}

TEST_F(ParserNamesTest, SyntaxErrorsAddNothing) {
  clear_errors();
  bool failed = false;
  // The names a and b were read before the error, yet the list stays empty.
  EXPECT_EQ(order("a b [", &failed), "");
  EXPECT_FALSE(failed);  // interactive: the parse stops, the command goes on
  EXPECT_NE(errors().find("file stdin: line "), std::string::npos) << errors();
  EXPECT_NE(errors().find("syntax error\n"), std::string::npos) << errors();
  // In batch mode the same syntax error unwinds, so the flag turns true.
  set_batch(opts);
  EXPECT_EQ(order("a b [", &failed), "");
  EXPECT_TRUE(failed);
}

TEST_F(ParserNamesTest, AnIllegalCharacterFailsTheCommandOnly) {
  clear_errors();
  bool failed = false;
  // Unlike a syntax error, an illegal character unwinds even in interactive mode.
  EXPECT_EQ(order("a % b", &failed), "");
  EXPECT_TRUE(failed);
  EXPECT_NE(errors().find("While parsing variable ordering: illegal character"), std::string::npos);
}

TEST_F(ParserNamesTest, LineNumbersKeepCountingAcrossParses) {
  clear_errors();
  order("a\nb\n[");
  const std::string first = errors();
  clear_errors();
  order("[");
  const std::string second = errors();
  // Takes the number after the first "line " in the message, or -1 if there is none.
  const auto line_of = [](const std::string& text) {
    const size_t at = text.find("line ");
    return at == std::string::npos ? -1 : atoi(text.c_str() + at + 5);
  };
  // This means "not lower than the first". The first error is on the third line of its text, so a
  // count restarted at 1 for the second parse would fail.
  EXPECT_GT(line_of(second), line_of(first) - 1) << first << second;
}

TEST_F(ParserNamesTest, ReadsFilesAndResets) {
  const std::string path = write_file("vars.ord", "x\ny.z\n");
  FILE* f = fopen(path.c_str(), "r");
  ParserOrd_ptr reader = ParserOrd_create(env);
  ASSERT_TRUE(protect([&] { ParserOrd_parse_from_file(reader, f); }));
  // The test opened the file and closes it itself once the parse is done.
  fclose(f);
  EXPECT_EQ(names(ParserOrd_get_vars_list(reader)), "DOT(nil,x) DOT(DOT(nil,y),z)");
  ParserOrd_reset(reader);
  EXPECT_EQ(names(ParserOrd_get_vars_list(reader)), "");
  ParserOrd_destroy(reader);
  ParserIdList_ptr ids = ParserIdList_create(env);
  ParserIdList_parse_from_string(ids, "p q");
  // Without the reset the reader would still hold p and q; afterwards it can be used again and
  // lists only r.
  ParserIdList_reset(ids);
  ParserIdList_parse_from_string(ids, "r");
  EXPECT_EQ(names(ParserIdList_get_id_list(ids)), "r");
  ParserIdList_destroy(ids);
}

}  // namespace
