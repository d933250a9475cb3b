// The scenario reader: the declarations' trees, expression precedence, the
// next checks, errors with file and line, preprocessors, strings, and the
// package flags.
#include <dirent.h>

#include <set>
#include <string>

#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/UStringMgr.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/scenario/SenvilScenarioParser.h"
#include "senvil/core/scenario/scenarioKinds.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

// A tree as kind names over its children; names and numbers as written.
std::string senvil_scenario_parser_render(node_ptr n) {
  // A missing child shows as nil, so the expected texts also fix which children are absent, as in
  // NOT(a, nil).
  if (n == nullptr) return "nil";
  const int kind = node_get_type(n);
  // An atom's car is a string pointer and not a node, and a number holds an int, so both must be
  // handled before the recursion below, which takes both children as nodes.
  if (kind == ATOM) return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(n)));
  if (kind == NUMBER) return std::to_string(node_get_int(n));
  if (kind == FAILURE) return "FAILURE";
  static const std::pair<int, const char*> names[] = {{IMPLIES, "IMPLIES"},
                                                      {IFF, "IFF"},
                                                      {OR, "OR"},
                                                      {XOR, "XOR"},
                                                      {AND, "AND"},
                                                      {NOT, "NOT"},
                                                      {EQUAL, "EQUAL"},
                                                      {LT, "LT"},
                                                      {GT, "GT"},
                                                      {GE, "GE"},
                                                      {SETIN, "IN"},
                                                      {UNION, "UNION"},
                                                      {PLUS, "PLUS"},
                                                      {MINUS, "MINUS"},
                                                      {TIMES, "TIMES"},
                                                      {CONCATENATION, "CAT"},
                                                      {UMINUS, "UMINUS"},
                                                      {IFTHENELSE, "ITE"},
                                                      {COLON, "COLON"},
                                                      {DOT, "DOT"},
                                                      {ARRAY, "ARRAY"},
                                                      {NEXT, "NEXT"},
                                                      {TWODOTS, "RANGE"},
                                                      {CASE, "CASE"},
                                                      {CONS, "CONS"},
                                                      {INVAR, "INVAR"},
                                                      {EVENT, "EVENT"},
                                                      {LSHIFT, "LSHIFT"},
                                                      {SELF, "SELF"},
                                                      {BIT_SELECTION, "BITS"},
                                                      {FLOOR, "FLOOR"},
                                                      {TRUE, "TRUE"},
                                                      {SCEN_MS_DECL, "MS"},
                                                      {SCEN_MSC_DECL, "MSC"},
                                                      {SCEN_ESMC_DECL, "ESMC"},
                                                      {SCEN_EVENT_ITEM, "ITEM"},
                                                      {SCEN_EVENT_COND, "ECOND"},
                                                      {SCEN_NEXT_EVENT_COND, "NCOND"},
                                                      {SCEN_ABSTRACTION, "ABS"},
                                                      {SCEN_PREDICATE, "PRED"},
                                                      {SCEN_BOUND, "BOUND"}};
  // A kind outside the table shows as its number: the FALSE that closes the chain in the
  // declarations test appears as 154(nil, nil). That text depends on the numbering of the kinds.
  std::string label = std::to_string(kind);
  for (auto& [k, name] : names)
    if (k == kind) label = name;
  return label + "(" + senvil_scenario_parser_render(car(n)) + ", " +
         senvil_scenario_parser_render(cdr(n)) + ")";
}

// The elements of a list built last first, in text order.
std::vector<node_ptr> in_text_order(node_ptr list) {
  std::vector<node_ptr> out;
  for (node_ptr l = list; l != nullptr; l = cdr(l)) out.insert(out.begin(), car(l));
  return out;
}

class SenvilScenarioParserTest : public ZemoEnvTest {
 protected:
  // Reads a scenario file; the status (-1 when the read left through the
  // error manager) and the tree.
  int read(const std::string& text, node_ptr* tree) {
    const std::string path = write_file("s.scn", text);
    // The short name is what the error messages show, so the expected texts need not know the
    // directory in path.
    set_input_file(opts, "s.scn");
    // Zero means read, and 1 a failure returned by the reader. If the call is left early, this
    // start value does not get out: completed is false and the result is -1.
    int status = 1;
    const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      status = SenvilScenarioParser_ReadScenarioFromFile(env, path.c_str());
    });
    *tree = SenvilScenarioParser_get_parsed_tree();
    return completed ? status : -1;
  }
  // The first line of a read's report, "" when it reads.
  std::string error_of(const std::string& text) {
    node_ptr tree = nullptr;
    const int status = read(text, &tree);
    const std::string report = first_error();
    // Status, report and tree must agree: a read with status 0 has a tree and no message, while
    // any other has a message and no tree. An empty expected text in a table therefore asks for a
    // successful read.
    EXPECT_EQ(status == 0, report.empty()) << text;
    EXPECT_EQ(status == 0, tree != nullptr) << text;
    return report;
  }
  // The invariant of a one-state sequence whose invariant is the text.
  std::string invariant(const std::string& expr) {
    node_ptr tree = nullptr;
    if (read("MS NAME s { INVAR " + expr + " } IN p", &tree) != 0) return "error";
    // The path goes from the only declaration to its item list, to the INVAR item and to the
    // expression it wraps. For x > 0 that yields GT(x, 0) without the surrounding MS.
    return senvil_scenario_parser_render(car(car(cdr(car(tree)))));
  }
  std::set<std::string> files_in_dir() {
    std::set<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) names.insert(e->d_name);
    closedir(d);
    return names;
  }
};

TEST_F(SenvilScenarioParserTest, DeclarationsGiveTheirTrees) {
  node_ptr tree = nullptr;
  ASSERT_EQ(read("MS NAME a.s { INVAR x > 0; {EVENT := go; EVENT_CONDITION := next(x) = 1};\n"
                 "  NEXT_EVENT_CONDITION TRUE; INVAR x = 1 } IN top.p[2];\n"
                 "MSC NAME m { a.s && b }\n"
                 "ESMC NAME e { TRUE; m; x = 1; m; FALSE }\n"
                 "ABSTRACTION (a.s) { PREDICATE [0] x > 0; BOUND [1] x }\n",
                 &tree),
            0);
  const std::vector<node_ptr> decls = in_text_order(tree);
  ASSERT_EQ(decls.size(), 4u);
  // The name and the context share one CONS in the declaration's car; the items are in its cdr.
  EXPECT_EQ(senvil_scenario_parser_render(car(decls[0])), "CONS(DOT(a, s), ARRAY(DOT(top, p), 2))");
  std::string body;
  for (node_ptr item : in_text_order(cdr(decls[0])))
    body += senvil_scenario_parser_render(item) + " ";
  // The event and its condition form one ITEM, while the next condition that follows is an item of
  // its own. With the two invariants this makes four items.
  EXPECT_EQ(body,
            "INVAR(GT(x, 0), nil) ITEM(EVENT(go, nil), ECOND(EQUAL(NEXT(x, nil), 1), nil)) "
            "NCOND(TRUE(nil, nil), nil) INVAR(EQUAL(x, 1), nil) ");
  // The context is shared, so that it keys the process's tables.
  node_ptr context = cdr(car(decls[0]));
  // Pointers are compared: looking up the same kind and children must return this very node, and
  // an equal copy would fail.
  EXPECT_EQ(context, NodeMgr_find_node(node_env_node_mgr(env), node_get_type(context), car(context),
                                       cdr(context)));
  // The names are stored last first, so a.s && b has b at the head.
  EXPECT_EQ(senvil_scenario_parser_render(decls[1]), "MSC(m, CONS(b, CONS(DOT(a, s), nil)))");
  std::string chain;
  for (node_ptr item : in_text_order(cdr(decls[2])))
    chain += senvil_scenario_parser_render(item) + " ";
  EXPECT_EQ(chain, "TRUE(nil, nil) m EQUAL(x, 1) m 154(nil, nil) ");
  // This list too is last first, so the bound precedes the predicate; each keeps its bracketed
  // index as first child.
  EXPECT_EQ(senvil_scenario_parser_render(decls[3]),
            "ABS(DOT(a, s), CONS(BOUND(1, x), CONS(PRED(0, GT(x, 0)), nil)))");
}

TEST_F(SenvilScenarioParserTest, OperatorsGroupByPrecedence) {
  // The nesting shows the grouping: -> groups to the right and <-> to the left, and the dot binds
  // tighter than !. abs, min and max have no kind of their own but unfold into conditionals; for
  // equal a and b, min gives b and max gives a. A minus before a digit belongs to the number in
  // -1..2, yet before a name it makes a UMINUS. A case chain ends in FAILURE. The EVENT after p.
  // is a plain name, as the EVENT kind would show its children.
  const std::pair<const char*, const char*> cases[] = {
      {"a | b & c", "OR(a, AND(b, c))"},
      {"a -> b -> c", "IMPLIES(a, IMPLIES(b, c))"},
      {"a <-> b <-> c", "IFF(IFF(a, b), c)"},
      {"a :: b + c", "PLUS(CAT(a, b), c)"},
      {"a in b union c", "IN(a, UNION(b, c))"},
      {"a + b * c = d", "EQUAL(PLUS(a, TIMES(b, c)), d)"},
      {"a << b + c", "LSHIFT(a, PLUS(b, c))"},
      {"a xor b & c", "XOR(a, AND(b, c))"},
      {"c ? a : b | d", "ITE(COLON(c, a), OR(b, d))"},
      {"a ? b : c ? d : e", "ITE(COLON(a, b), ITE(COLON(c, d), e))"},
      {"a -> b ? c : d", "IMPLIES(a, ITE(COLON(b, c), d))"},
      {"! a.b", "NOT(DOT(a, b), nil)"},
      {"- a[1]", "UMINUS(ARRAY(a, 1), nil)"},
      {"x in -1..2", "IN(x, RANGE(-1, 2))"},
      {"x in {1, 2, 3}", "IN(x, UNION(UNION(1, 2), 3))"},
      {"abs(x) > 0", "GT(ITE(COLON(GE(x, 0), x), UMINUS(x, nil)), 0)"},
      {"min(a, b) = max(a, b)", "EQUAL(ITE(COLON(LT(a, b), a), b), ITE(COLON(LT(a, b), b), a))"},
      {"floor(x) = w[3:0]", "EQUAL(FLOOR(x, nil), BITS(w, COLON(3, 0)))"},
      {"self.x[y[1]]", "ARRAY(DOT(SELF(nil, nil), x), ARRAY(y, 1))"},
      {"case a : 1; TRUE : 2; esac", "CASE(COLON(a, 1), CASE(COLON(TRUE(nil, nil), 2), FAILURE))"},
      {"p.EVENT = go", "EQUAL(DOT(p, EVENT), go)"},
  };
  for (auto& [text, expected] : cases) EXPECT_EQ(invariant(text), expected) << text;
}

TEST_F(SenvilScenarioParserTest, ErrorsNameFileLineAndToken) {
  // next is refused in an invariant and inside another next, but accepted in a next event
  // condition, as the case with the empty expected text shows. A sum cannot stand before a dot,
  // nor next of a sum before a bracket. A directive such as # 7 s.scn gives the line after it the
  // number 7. After # 2147483647 the count stays at that largest int through the following lines
  // instead of overflowing.
  const std::pair<std::string, std::string> cases[] = {
      {"", "file s.scn: line 1: at token \"\": syntax error"},
      {"MS NAME s { INVAR\n next(x) > 0 } IN p",
       "file s.scn: line 2: : unexpected 'next' operator"},
      {"MS NAME s { INVAR TRUE; {EVENT := e; EVENT_CONDITION := next(next(x)) = 1};\n"
       " NEXT_EVENT_CONDITION TRUE; INVAR TRUE } IN p",
       "file s.scn: line 1: : unexpected 'next' operator"},
      {"MS NAME s { INVAR TRUE; {EVENT := e; EVENT_CONDITION := TRUE};\n"
       " NEXT_EVENT_CONDITION next(x); INVAR TRUE } IN p",
       ""},
      {"SCENARIOWFF x",
       "file s.scn: line 1: at token \"SCENARIOWFF\": unexpected command "
       "encountered during parsing"},
      {"MS NAME s { INVAR (a + 1).b } IN p", "file s.scn: line 1: : incorrect DOT expression"},
      {"MS NAME s { INVAR next(a + 1)[0] } IN p",
       "file s.scn: line 1: : incorrect ARRAY expression"},
      {"MSC NAME m { a & b }", "file s.scn: line 1: at token \"&\": syntax error"},
      {"MS NAME s { INVAR x = $ } IN p", "file s.scn: line 1: illegal character : \"$\""},
      {"\n# 7 s.scn\nESMC NAME e { TRUE }", "file s.scn: line 7: at token \"}\": syntax error"},
      {"# 2147483647\n\n\nESMC NAME e { TRUE }",
       "file s.scn: line 2147483647: at token \"}\": syntax error"},
      {"#define N 3\n", "file s.scn: line 1: Unexpected preprocessor directive:"},
  };
  for (auto& [text, expected] : cases) EXPECT_EQ(error_of(text), expected) << text;
}

// Outside batch mode an error fails the read without leaving through the
// error manager.
TEST_F(SenvilScenarioParserTest, OutsideBatchModeAReadFailsWithOne) {
  // In batch mode such an error leaves through the error manager and read gives -1; here the
  // reader itself returns 1.
  unset_batch(opts);
  node_ptr tree = nullptr;
  EXPECT_EQ(read("MS NAME s { INVAR next(x) } IN p", &tree), 1);
  EXPECT_EQ(tree, nullptr);
  EXPECT_EQ(first_error(), "file s.scn: line 1: : unexpected 'next' operator");
}

// The chain runs without a shell and writes no file of its own; the
// scenario file stays.
TEST_F(SenvilScenarioParserTest, PreprocessorsLeaveNoFile) {
  // A shell would split this name at the space and the semicolon and expand the $(x), so a
  // successful read shows that the name arrives unchanged.
  const std::string path = write_file("a b;$(x).scn", "MSC NAME m { s }\n");
  // Taken after the scenario file is written, so an equal set later means that nothing was added
  // and that file is still there.
  const std::set<std::string> before = files_in_dir();
  // The second list names m4 twice, so there is an intermediate result between the runs, which
  // must not show up as a file.
  for (const char* list : {"m4", "m4 m4"}) {
    ASSERT_TRUE(set_pp_list(opts, list, env));
    EXPECT_EQ(SenvilScenarioParser_ReadScenarioFromFile(env, path.c_str()), 0) << list;
    EXPECT_EQ(senvil_scenario_parser_render(car(SenvilScenarioParser_get_parsed_tree())),
              "MSC(m, CONS(s, nil))");
    EXPECT_EQ(files_in_dir(), before) << list;
  }
  ASSERT_TRUE(set_pp_list(opts, "", env));
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    SenvilScenarioParser_ReadScenarioFromFile(env, (dir + "/none.scn").c_str());
  }));
  EXPECT_NE(first_error().find("cannot open input file " + dir + "/none.scn"), std::string::npos);
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    SenvilScenarioParser_ReadScenarioFromFile(env, dir.c_str());
  }));
  EXPECT_EQ(errors(), "cannot read '" + dir + "': is a directory\n");
}

// A file that opens but fails to read (/proc/self/mem at its start gives
// an I/O error) is a read error of the input, reported in the scanner's
// style; the scanner reads the next file as ever.
TEST_F(SenvilScenarioParserTest, AFileThatFailsToReadIsAReadError) {
  // The option is set as well because the messages take the file name from it and not from the
  // path given to the reader.
  set_input_file(opts, "/proc/self/mem");
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    SenvilScenarioParser_ReadScenarioFromFile(env, "/proc/self/mem");
  }));
  EXPECT_EQ(first_error(), "file /proc/self/mem: line 1: cannot read input: Input/output error");
  node_ptr tree = nullptr;
  EXPECT_EQ(read("MSC NAME m { s }\n", &tree), 0);
  EXPECT_EQ(senvil_scenario_parser_render(car(tree)), "MSC(m, CONS(s, nil))");
}

TEST_F(SenvilScenarioParserTest, StringsNameTheCommandLineAndRestoreTheInputFile) {
  // This name must neither appear in the messages of a string read nor be lost when such a read
  // fails.
  set_input_file(opts, "model.zemo");
  EXPECT_EQ(SenvilScenarioParser_ReadScenarioFromString(env, "MSC NAME m { s }"), 0);
  EXPECT_EQ(senvil_scenario_parser_render(car(SenvilScenarioParser_get_parsed_tree())),
            "MSC(m, CONS(s, nil))");
  // An MSC needs at least one sequence, so the closing brace is the unexpected token. The read
  // leaves through the error manager, and the input file must be restored on that way out too.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    SenvilScenarioParser_ReadScenarioFromString(env, "MSC NAME m { }");
  }));
  EXPECT_EQ(first_error(), "file <command-line>: line 1: at token \"}\": syntax error");
  EXPECT_STREQ(get_input_file(opts), "model.zemo");
}

TEST_F(SenvilScenarioParserTest, PackageFlagsFollowTheLayer) {
  EXPECT_TRUE(KorvuEnv_has_flag(env, "env_senvil_is_scen_init"));
  EXPECT_TRUE(KorvuEnv_has_flag(env, "env_senvil_is_bmc_init"));
  // The layer is stopped and started on the same environment, so the flags have to be removed by
  // the quit and set anew by the init.
  Senvil_quit(env);
  EXPECT_FALSE(KorvuEnv_has_flag(env, "env_senvil_is_scen_init"));
  EXPECT_FALSE(KorvuEnv_has_flag(env, "env_senvil_is_bmc_init"));
  Senvil_init(env);
  EXPECT_TRUE(KorvuEnv_has_flag(env, "env_senvil_is_scen_init"));
}

}  // namespace
