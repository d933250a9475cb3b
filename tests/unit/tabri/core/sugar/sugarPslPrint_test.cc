// The texts of PSL expressions that name the literals of Sugar automata.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "tabri/core/sugar/sugarPslPrint.h"
#include "unit/tabri/core/sugar/sugar_psl_env.h"

namespace {

// Parses a PSL source string, prints the tree back and compares the exact text. The fixture's show
// maps a parse failure and a raised error to marker strings, so either appears as an ordinary
// mismatch. An operator that has no text is built by hand from nodes, and its message is read back
// from the error stream.
class SugarPslPrintTest : public SugarPslEnv {
 protected:
  std::string show(const char* text) {
    node_ptr tree = parse(text);
    if (tree == nullptr) return "<parse>";
    std::string res = "<refused>";
    // The printer raises an error for an operator it cannot print; res then keeps "<refused>". The
    // returned string belongs to the caller, so it is copied before being freed.
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      char* t = psl_node_sprint_expr(env, tree);
      res = t;
      MMfree(t);
    });
    return res;
  }
};

TEST_F(SugarPslPrintTest, Texts) {
  const struct {
    const char* psl;
    const char* text;
  } cases[] = {
      {"x = 3", "((x = 3))"},
      {"a & !b", "(a & !(b))"},
      {"a.b[2]", "a.b[2]"},
      {"{a ; b[*2]}", "{{a} ; {{b}[*2]}}"},
      {"{a} |-> {b}!", "({a}|->{b}!)"},
      {"{a} |=> {b}", "({a}|=>{b})"},
      {"always (a -> next! b)", "always ((a -> next! (b)))"},
      {"a until! b", "(a until! b)"},
      {"{a[->3]} |-> {b[=2]}", "({a[->3]}|->{b[=2]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.psl), c.text) << c.psl;
  EXPECT_EQ(psl_node_sprint_expr(env, nullptr), nullptr);
  char* t = util_strsav("ab");
  util_stringprint(&t, "cd");
  EXPECT_STREQ(t, "abcd");
  MMfree(t);
}

TEST_F(SugarPslPrintTest, OperatorsWithoutTextAreRefused) {
  NodeMgr_ptr nm = nodes();
  node_ptr diamond =
      psl_new_node(nm, PSL_DIAMONDMINUSGT, psl_new_node(nm, COLON, name("a"), name("b")), nullptr);
  bool done = ErrorMgr_protect(node_env_error_mgr(env),
                               [&] { MMfree(psl_node_sprint_expr(env, diamond)); });
  EXPECT_FALSE(done);
  // Back to the start, so fgets reads what was just written.
  rewind(err);
  char line[200] = "";
  EXPECT_NE(fgets(line, sizeof line, err), nullptr);
  EXPECT_STREQ(line, "psl_node_sprint_expr: operator type not supported \"1012\"\n");
}

}  // namespace
