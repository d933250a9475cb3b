// The zemo language: the trees of its constructs, its grammar, scanner and
// reader errors, and the reader's inputs (files, preprocessors, strings).
#include <dirent.h>

#include <set>
#include <string>
#include <vector>

#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/UStringMgr.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/parser/SenvilParser.h"
#include "senvil/core/senvilOpt.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

// A tree as kind names over its children; names and numbers as written.
std::string render(node_ptr n) {
  // A missing child is spelled out, so a one-operand node shows its empty right side, as in NOT(a,
  // nil).
  if (n == nullptr) return "nil";
  const int kind = node_get_type(n);
  // The left field of an atom is a string and not a node, so atoms must return here, before the
  // recursion at the end would follow that pointer as a tree.
  if (kind == ATOM) return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(n)));
  if (kind == NUMBER) return std::to_string(node_get_int(n));
  // Fractions and reals keep their text instead of a computed value, which is why F'3/4 comes out
  // as f'3/4.
  if (kind == NUMBER_FRAC || kind == NUMBER_REAL) {
    return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(n)));
  }
  // The failure node is cut off here without its message or position, so a case list renders as
  // CASE(COLON(a, 1), FAILURE) wherever it stood in the text.
  if (kind == FAILURE) return "FAILURE";
  static const std::pair<int, const char*> names[] = {{NOT, "NOT"},
                                                      {EQUAL, "EQUAL"},
                                                      {X, "X"},
                                                      {DOT, "DOT"},
                                                      {UNION, "UNION"},
                                                      {UMINUS, "UMINUS"},
                                                      {CASE, "CASE"},
                                                      {COLON, "COLON"},
                                                      {AND, "AND"},
                                                      {OR, "OR"},
                                                      {U, "U"},
                                                      {G, "G"},
                                                      {NEXT, "NEXT"},
                                                      {NOTEQUAL, "NOTEQUAL"},
                                                      {CONTEXT, "CONTEXT"},
                                                      {LTLWFF, "LTLWFF"},
                                                      {HRELTLWFF, "HRELTLWFF"},
                                                      {DER, "DER"},
                                                      {TRUE, "TRUE"},
                                                      {CONCATENATION, "CONCAT"},
                                                      {HRELTL_TIME_UNTIL, "TIME_UNTIL"},
                                                      {GT, "GT"},
                                                      {TWODOTS, "TWODOTS"},
                                                      {PLUS, "PLUS"},
                                                      {TIMES, "TIMES"},
                                                      {SIMPWFF, "SIMPWFF"},
                                                      {INIT, "INIT"},
                                                      {JUSTICE, "JUSTICE"},
                                                      {PRED, "PRED"},
                                                      {EQDEF, "EQDEF"},
                                                      {PREDS_LIST, "PREDS_LIST"},
                                                      {CONS, "CONS"},
                                                      {IFTHENELSE, "ITE"},
                                                      {LT, "LT"},
                                                      {GE, "GE"}};
  // A kind without an entry in the table shows as its number, so an unexpected node still makes a
  // comparison fail with something that can be looked up.
  std::string label = std::to_string(kind);
  for (auto& [k, name] : names)
    if (k == kind) label = name;
  return label + "(" + render(car(n)) + ", " + render(cdr(n)) + ")";
}

// Gives the tests two ways in: tree parses one expression from a string, model_error reads a whole
// model from a file. Both run the reader under the error manager, because a failed read may either
// return a nonzero status or leave through the manager.
class ZemoParserTest : public ZemoEnvTest {
 protected:
  // The tree of an HRELTLWFF command (every operator class allowed),
  // without the command and context nodes; "error" when it fails.
  std::string tree(const std::string& text) {
    node_ptr command = nullptr;
    // Starts as failed: when the reader leaves through the error manager, the assignment below
    // never happens and this value is what remains.
    int failed = 1;
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      failed = SenvilParser_ReadCmdFromString(env, text.c_str(), "HRELTLWFF ", ";", &command);
    });
    if (failed != 0 || command == nullptr) return "error";
    // The command reads as HRELTLWFF(CONTEXT(nil, expression), nil), so the left child is the
    // context node and its right child is the expression.
    return render(cdr(car(command)));
  }

  // Reads a model; the first line of its report ("" when it reads).
  std::string model_error(const std::string& text) {
    // Each call overwrites the same file, so one test can read many models in turn.
    const std::string path = write_file("m.zemo", text);
    // Reports name the file from this option and not the path that is opened, which keeps the
    // temporary directory out of the expected messages.
    set_input_file(opts, "m.zemo");
    node_ptr tree = nullptr;
    int status = 1;
    const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      status = SenvilParser_ReadZemoFromFile(env, path.c_str(), &tree);
    });
    // Fetching the report also moves the read position of the error stream forward, so the next
    // call sees just its own messages.
    const std::string report = first_error();
    if (completed && status == 0) {
      EXPECT_NE(tree, nullptr);
      EXPECT_EQ(report, "");
    } else {
      // After either kind of failure the output argument must still be null, so no half-built tree
      // reaches a caller.
      EXPECT_EQ(tree, nullptr);
    }
    return report;
  }

  // The listing includes the entries for the directory itself and its parent, which does no harm
  // because listings are compared with each other.
  std::set<std::string> files_in_dir() {
    std::set<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) names.insert(e->d_name);
    closedir(d);
    return names;
  }
};

TEST_F(ZemoParserTest, TreesOfConstructs) {
  // The rows pin down binding strength and rewriting. Negation binds tighter than equality, so "!
  // a = b" is EQUAL(NOT(a, nil), b), while X binds looser than equality but tighter than
  // conjunction. Some operators have no node of their own: "a W b" becomes an until or a globally,
  // change(x) becomes next(x) != x, and min(a, b) becomes a conditional. A hyphen inside a name
  // belongs to it, so a-b is one atom.
  const std::pair<const char*, const char*> cases[] = {
      {"! a = b", "EQUAL(NOT(a, nil), b)"},
      {"! X a", "NOT(X(a, nil), nil)"},
      {"! a.b", "NOT(DOT(a, b), nil)"},
      {"X a = b", "X(EQUAL(a, b), nil)"},
      {"X a & b", "AND(X(a, nil), b)"},
      {"{a}", "a"},
      {"{a, b, c}", "UNION(UNION(a, b), c)"},
      {"-5", "UMINUS(5, nil)"},
      {"-a :: b", "CONCAT(UMINUS(a, nil), b)"},
      {"F'3/4 = x", "EQUAL(f'3/4, x)"},
      {"a-b", "a-b"},
      {"p.EVENT", "DOT(p, EVENT)"},
      {"DELTA", "delta"},
      {"case a : 1; esac", "CASE(COLON(a, 1), FAILURE)"},
      {"a W b", "OR(U(a, b), G(a, nil))"},
      {"STEP", "X(TRUE(nil, nil), nil)"},
      {"change(x)", "NOTEQUAL(NEXT(x, nil), x)"},
      {"time_until(e) = a = b", "EQUAL(EQUAL(TIME_UNTIL(e, nil), a), b)"},
      {"der(x) > 0", "GT(DER(x, nil), 0)"},
      {"0..3", "TWODOTS(0, 3)"},
      {"min(a, b)", "ITE(COLON(LT(a, b), a), b)"},
  };
  for (auto& [text, expected] : cases) EXPECT_EQ(tree(text), expected) << text;
}

TEST_F(ZemoParserTest, ReservedNamesFollowTheirOptions) {
  // The option has to be set before the text is parsed, because the reader writes its value into
  // the tree, both for a bare EVENT and for one behind a dot.
  ASSERT_TRUE(OptsHandler_set_option_value(opts, SENVIL_EVENT_SYMBOL, "EV"));
  ASSERT_TRUE(OptsHandler_set_option_value(opts, SENVIL_DELTA_SYMBOL, "dt"));
  EXPECT_EQ(tree("p.EVENT = EVENT"), "EQUAL(DOT(p, EV), EV)");
  EXPECT_EQ(tree("DELTA"), "delta");
}

TEST_F(ZemoParserTest, CommandsAndTheirForms) {
  node_ptr command = nullptr;
  // The reader puts the prefix and the suffix around the text, so this parses "LTLWFF x > 0;".
  // With null for both, as below, the text must hold the whole command itself.
  ASSERT_EQ(SenvilParser_ReadCmdFromString(env, "x > 0", "LTLWFF ", ";", &command), 0);
  EXPECT_EQ(render(command), "LTLWFF(CONTEXT(nil, GT(x, 0)), nil)");
  ASSERT_EQ(SenvilParser_ReadCmdFromString(env, "FAIRNESS x;", nullptr, nullptr, &command), 0);
  EXPECT_EQ(render(command), "JUSTICE(x, nil)");
  ASSERT_EQ(
      SenvilParser_ReadCmdFromString(env, "PREDICATES PRED [2] x > 1", nullptr, nullptr, &command),
      0);
  // A predicate given without a name is named by the quoted text of its expression, and the number
  // in brackets becomes the right child of PRED.
  EXPECT_EQ(render(command),
            "PREDS_LIST(CONS(PRED(EQDEF(DOT(nil, \"x > 1\"), GT(x, 1)), 2), nil), nil)");
}

// One table of inputs and the first line of what the reader reports.
// A case list ends in the failure a value outside every condition reads as:
// its message, its kind and the line where the list ends.
TEST_F(ZemoParserTest, CaseListsEndInTheNotExhaustiveFailure) {
  const std::string path = write_file(
      "m.zemo",
      "MODULE main\nVAR x : 0..3;\nASSIGN next(x) :=\n  case x = 0 : 1;\n  x = 1 : 2;\n  esac;\n");
  set_input_file(opts, "m.zemo");
  node_ptr tree = nullptr;
  ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    ASSERT_EQ(SenvilParser_ReadZemoFromFile(env, path.c_str(), &tree), 0);
  }));
  // The failure is the one node of its kind in the tree.
  node_ptr failure = nullptr;
  // An explicit stack replaces recursion and the walk stops at the first failure node. If the read
  // failed and the tree is null, the loop ends with nothing found and the assertion after it stops
  // the test.
  std::vector<node_ptr> todo{tree};
  while (!todo.empty() && failure == nullptr) {
    node_ptr n = todo.back();
    todo.pop_back();
    if (n == nullptr) continue;
    const int kind = node_get_type(n);
    if (kind == FAILURE) failure = n;
    // These kinds hold no child nodes, so they must not be opened. Other leaf kinds, such as
    // fractions, do not occur in this model.
    if (kind == ATOM || kind == NUMBER || kind == FAILURE) continue;
    todo.push_back(car(n));
    todo.push_back(cdr(n));
  }
  ASSERT_NE(failure, nullptr);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  EXPECT_STREQ(ErrorMgr_failure_get_msg(errors, failure), "case conditions are not exhaustive");
  EXPECT_EQ(ErrorMgr_failure_get_kind(errors, failure), FAILURE_CASE_NOT_EXHAUSTIVE);
  EXPECT_EQ(ErrorMgr_failure_get_lineno(errors, failure), 6);
}

TEST_F(ZemoParserTest, ErrorsOfGrammarAndScanner) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "file m.zemo: line 1: at token \"\": unexpected expression encountered during parsing"},
      {"x = 1",
       "file m.zemo: line 1: at token \"x\": unexpected expression encountered during "
       "parsing"},
      {"MODULE main\nVAR x : boolean;\nINIT x =\n",
       "file m.zemo: line 4: at token \"\": syntax error"},
      {"MODULE main\nVAR x : integer;\nTRANS der(x) = 1\n",
       "file m.zemo: line 3: : unexpected 'der' operator "},
      {"MODULE main\nFLOW next(x) = 1\n", "file m.zemo: line 2: : unexpected 'next' operator "},
      {"MODULE main\nLTLSPEC next(next(x))\n",
       "file m.zemo: line 2: : unexpected 'next' operator "},
      {"MODULE main\nLTLSPEC next(der(x))\n", "file m.zemo: line 2: : unexpected 'der' operator "},
      {"MODULE main\nLTLSPEC next(X a)\n", "file m.zemo: line 2: : unexpected LTL operators "},
      {"MODULE main\nINVAR G a\n", "file m.zemo: line 2: : unexpected LTL operators "},
      {"MODULE main\nINVAR time_until(b) > 2\n",
       "file m.zemo: line 2: : unexpected HRELTL operators "},
      {"MODULE main\nHRELTLSPEC time_until(b)\n",
       "file m.zemo: line 3: at token \"\": syntax error"},
      {"MODULE main\nCOMPASSION (a, b)\n",
       "file m.zemo: line 2: at token \"COMPASSION\": syntax error"},
      {"MODULE main\nINIT a <<< b\n", "file m.zemo: line 2: at token \"<<<\": syntax error"},
      {"MODULE main\nINIT a :: -b\n", "file m.zemo: line 2: at token \"-\": syntax error"},
      {"MODULE main\nVAR x : 0..1+2*3;\n", "file m.zemo: line 2: at token \"*\": syntax error"},
      {"MODULE main\nFUN f : 0..3 * boolean -> integer;\n",
       "file m.zemo: line 2: at token \"boolean\": syntax error"},
      {"MODULE main\nINIT CONSTARRAY(typeof(a), 0) = a\n", ""},
      {"MODULE main\nINIT (a + 1).b\n", "file m.zemo: line 2: : incorrect DOT expression"},
      {"MODULE main\n# 40 model\nINIT x =\n", "file m.zemo: line 41: at token \"\": syntax error"},
      {"MODULE main\n# 2147483646 model\n\n\nINIT x =\n",
       "file m.zemo: line 2147483647: at token \"\": syntax error"},
      {"MODULE main\n#define N 3\n", "file m.zemo: line 2: Unexpected preprocessor directive:"},
      {"MODULE main\nINIT x # y\n", "file m.zemo: line 2: illegal character : \"#\""},
      {"MODULE main\nINIT x = $\n", "file m.zemo: line 2: illegal character : \"$\""},
      {"MODULE main\nINIT x = 2147483648\n",
       "file m.zemo: line 2: illegal integer: \"2147483648\""},
      {"MODULE main\nINIT \x01\x7f\xff\n", "file m.zemo: line 2: illegal character : \"\x01\""},
  };
  // All rows run in one environment, so line numbers or scanner state left behind by a failed read
  // would show up in the next row's report.
  for (auto& [text, expected] : cases) {
    // A CONSTARRAY fails every context's check without a message of its own.
    const std::string report = model_error(text);
    if (std::string(text).find("CONSTARRAY") != std::string::npos) {
      EXPECT_EQ(report, "") << text;
      continue;
    }
    EXPECT_EQ(report, expected) << text;
  }
}

TEST_F(ZemoParserTest, LargestLiteralAndLongNamesAreRead) {
  // This is the largest signed 32-bit value; one more, 2147483648, is refused in the error table
  // above.
  EXPECT_EQ(model_error("MODULE main\nINIT x = 2147483647\n"), "");
  // The name has 1,048,576 characters, far more than a fixed scanner buffer would be likely to
  // hold.
  EXPECT_EQ(model_error("MODULE main\nINIT " + std::string(1 << 20, 'a') + "\n"), "");
  // An unterminated comment ends at the end of the text.
  EXPECT_EQ(model_error("MODULE main\n/-- no end\n"), "");
}

// Texts that are no model are refused with file and line, never a crash
// or a hang.
TEST_F(ZemoParserTest, NonModelsAreRefused) {
  const std::string name(1 << 20, 'a');
  // The message repeats the whole token, so a report cut to some fixed length would fail this
  // comparison.
  EXPECT_EQ(model_error(name), "file m.zemo: line 1: at token \"" + name +
                                   "\": unexpected expression encountered during parsing");
  EXPECT_EQ(model_error("/-- open"),
            "file m.zemo: line 1: at token \"\": unexpected expression encountered during parsing");
  // The literal is split after the first byte because E is a hex digit and would be read as part
  // of the escape. The length 6 is given explicitly: one byte, three letters and two more bytes.
  EXPECT_EQ(model_error(std::string("\x7f"
                                    "ELF\x02\x01",
                                    6)),
            "file m.zemo: line 1: illegal character : \"\x7f\"");
}

// Outside batch mode a lax parse keeps the FUN declarations read before an
// error; a strict one fails without leaving through the error manager.
TEST_F(ZemoParserTest, FunRecoveryInALaxParse) {
  // The recovery depends on being outside batch mode, so this comes before both reads.
  unset_batch(opts);
  const std::string path = write_file("f.zemo", "MODULE main\nFUN f : boolean -> boolean; g : ;\n");
  node_ptr tree = nullptr;
  // The call is made without protection on purpose: it must return 1 by itself, and leaving
  // through the error manager would break the test.
  EXPECT_EQ(SenvilParser_ReadZemoFromFile(env, path.c_str(), &tree), 1);
  EXPECT_EQ(tree, nullptr);
  // Reading the report here also consumes it, and it shows that the strict parse did fail on the
  // second declaration.
  EXPECT_NE(first_error().find("syntax error"), std::string::npos);
  ASSERT_TRUE(OptsHandler_set_bool_option_value(opts, "parser_is_lax", true));
  // The same file now succeeds, since the tree keeps what was read before the error.
  EXPECT_EQ(SenvilParser_ReadZemoFromFile(env, path.c_str(), &tree), 0);
  ASSERT_NE(tree, nullptr);
  node_ptr fun = car(cdr(car(tree)));  // the module's only section
  ASSERT_EQ(node_get_type(fun), FUN);
  // The section's left child is the list of declarations, its first element is the declaration,
  // and that one's left child is the name.
  EXPECT_EQ(render(car(car(car(fun)))), "f");
  // Nothing follows f in the list, so the broken declaration of g left no entry behind.
  EXPECT_EQ(cdr(car(fun)), nullptr);
}

TEST_F(ZemoParserTest, MissingFileIsNamed) {
  set_input_file(opts, "none.zemo");
  node_ptr tree = nullptr;
  const std::string path = dir + "/none.zemo";
  // A file that cannot be opened leaves through the error manager, so no status is checked here.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                [&] { SenvilParser_ReadZemoFromFile(env, path.c_str(), &tree); }));
  EXPECT_NE(first_error().find("cannot open input file " + path), std::string::npos);
  // A directory opens, and the scanner's first read would end the program.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                [&] { SenvilParser_ReadZemoFromFile(env, dir.c_str(), &tree); }));
  // The whole remaining stream is compared, which works because the report on the missing file was
  // consumed just before.
  EXPECT_EQ(errors(), "cannot read '" + dir + "': is a directory\n");
  EXPECT_EQ(tree, nullptr);
}

// The chain runs without a shell and writes no file of its own, whatever
// the model's name holds.
TEST_F(ZemoParserTest, PreprocessorsLeaveNoFile) {
  // A shell would split this name at the space, end a command at the semicolon and try to
  // substitute $(x), so the read succeeds only if the name is passed on as it is.
  const std::string path = write_file("with space;$(x).zemo", "MODULE main\nVAR x : boolean;\n");
  // The snapshot is taken after the model is written, so any later difference comes from the
  // preprocessors.
  const std::set<std::string> before = files_in_dir();
  // The second entry sends the output of one preprocessor through another, which covers the link
  // between two stages as well.
  for (const char* list : {"m4", "m4 m4"}) {
    ASSERT_TRUE(set_pp_list(opts, list, env));
    node_ptr tree = nullptr;
    EXPECT_EQ(SenvilParser_ReadZemoFromFile(env, path.c_str(), &tree), 0) << list;
    EXPECT_NE(tree, nullptr) << list;
    EXPECT_EQ(files_in_dir(), before) << list;
  }
  ASSERT_TRUE(set_pp_list(opts, "", env));
}

TEST_F(ZemoParserTest, CommandStringsNameTheCommandLine) {
  // A model name is set first so that the checks below can tell whether parsing a command string
  // puts it back.
  set_input_file(opts, "model.zemo");
  node_ptr command = nullptr;
  int status = 0;
  EXPECT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
                status = SenvilParser_ReadCmdFromString(env, "x > 0", "COMPID ", ";", &command);
              }) == false);
  // The position refers to the command string, so the report names <command-line> although the
  // option holds model.zemo.
  EXPECT_EQ(first_error(),
            "file <command-line>: line 1: at token \"COMPID\": unexpected expression encountered "
            "during parsing");
  EXPECT_STREQ(get_input_file(opts), "model.zemo");
  // A scanner error leaves through the error manager; the option is back.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    SenvilParser_ReadCmdFromString(env, "x = $", "LTLWFF ", ";", &command);
  }));
  EXPECT_EQ(first_error(), "file <command-line>: line 1: illegal character : \"$\"");
  EXPECT_STREQ(get_input_file(opts), "model.zemo");
}

}  // namespace
