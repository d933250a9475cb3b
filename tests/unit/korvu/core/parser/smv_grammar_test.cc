// The SMV grammar: sections, expressions with their precedences, operator
// contexts, list orders, lines, lax mode and syntax errors.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>

#include "korvu/core/parser/parserInt.h"
#include "unit/korvu/core/parser/parser_test_env.h"

namespace {

// Reads SMV text and compares the dumped tree with a literal, or walks the tree with car and cdr
// to reach line numbers and list lengths. body() wraps sections in a main module and strips that
// wrapping from the dump, while expr() reads one expression behind a keyword such as "LTLWFF "
// that selects which operators are allowed. A failed read gives "<fail>" when it returns a status
// and "<error>" when it unwinds. Options and the list of syntax errors live in the environment, so
// tests set options before parsing and inspect the list before the next parse frees it.
class SmvGrammarTest : public ParserTestEnv {
 protected:
  // The body of the single module of a model, newest section first.
  std::string body(const std::string& sections) {
    const std::string tree = model("MODULE main\n" + sections);
    const std::string head = "CONS(MODULE(MODTYPE(main),";
    // A dump with another start, such as "<fail>" or a module without sections, is returned whole,
    // so that the failed comparison shows it.
    if (tree.compare(0, head.size(), head) != 0) return tree;
    // The two characters cut from the end close the CONS and MODULE that head opens:
    // "CONS(MODULE(MODTYPE(main),S))" gives "S".
    return tree.substr(head.size(), tree.size() - head.size() - 2);
  }
};

// In a dump an absent right child is left out, so "CONS(a)" is a list of one element; an absent
// left child is written "nil", as in "EQDEF(nil,a)" for an unnamed predicate.
struct SmvGrammarCase {
  const char* text;
  const char* tree;
};

// List order depends on the construct. Declarations, module arguments and enumeration values are
// stored newest first, while array literals, function argument types and agent variables keep
// source order. ASSIGN is no list but a chain of AND nodes that starts from nil and grows to the
// right in source order.
TEST_F(SmvGrammarTest, Sections) {
  // Some spellings share a node type: MDEFINE gives DEFINE, FAIRNESS gives JUSTICE and CTLSPEC
  // gives SPEC, so the tree no longer tells which was written. A negative number in an enumeration
  // is a single literal, -1, but as the lower bound of a declared range it is UMINUS(1).
  const SmvGrammarCase cases[] = {
      {"VAR x : boolean; y : 0..3;",
       "CONS(VAR(CONS(COLON(y,TWODOTS(0,3)),CONS(COLON(x,BOOLEAN)))))"},
      {"VAR m : M(a, b);", "CONS(VAR(CONS(COLON(m,MODTYPE(M,CONS(b,CONS(a)))))))"},
      {"VAR p : process M;", "CONS(VAR(CONS(COLON(p,PROCESS(MODTYPE(M))))))"},
      {"VAR e : {a, -1, TRUE};", "CONS(VAR(CONS(COLON(e,SCALAR(CONS(TRUE,CONS(-1,CONS(a))))))))"},
      {"VAR w : signed word[8]; u : array 0..1 of boolean;",
       "CONS(VAR(CONS(COLON(u,ARRAY_TYPE(TWODOTS(0,1),BOOLEAN)),CONS(COLON(w,SIGNED_WORD(8))))))"},
      {"VAR x : -1..1;", "CONS(VAR(CONS(COLON(x,TWODOTS(UMINUS(1),1)))))"},
      {"VAR a.b[2] : real noncontinuous;",
       "CONS(VAR(CONS(COLON(ARRAY(DOT(a,b),2),NONCONTINUOUS(REAL)))))"},
      {"FROZENVAR f : integer;", "CONS(FROZENVAR(CONS(COLON(f,INT))))"},
      {"IVAR i : boolean;", "CONS(IVAR(CONS(COLON(i,BOOLEAN))))"},
      {"FUN f : integer * real -> boolean;",
       "CONS(FUN(CONS(COLON(f,NFUNCTION_TYPE(CONS(INT,CONS(REAL)),BOOLEAN)))))"},
      {"DEFINE d := a; e := [1, 2];",
       "CONS(DEFINE(CONS(EQDEF(e,ARRAY_DEF(CONS(1,CONS(2)))),CONS(EQDEF(d,a)))))"},
      {"MDEFINE m := [[1], [2]];",
       "CONS(DEFINE(CONS(EQDEF(m,ARRAY_DEF(CONS(ARRAY_DEF(CONS(1)),CONS(ARRAY_DEF(CONS(2)))))))))"},
      {"ASSIGN init(x) := 1; next(x) := x; y := 2;",
       "CONS(ASSIGN(AND(AND(AND(nil,EQDEF(SMALLINIT(x),1)),EQDEF(NEXT(x),x)),EQDEF(y,2))))"},
      {"INIT a INVAR b TRANS next(c) URGENT d",
       "CONS(URGENT(d),CONS(TRANS(NEXT(c)),CONS(INVAR(b),CONS(INIT(a)))))"},
      {"FAIRNESS p; JUSTICE p; COMPASSION (p, q);",
       "CONS(COMPASSION(CONS(p,q)),CONS(JUSTICE(p),CONS(JUSTICE(p))))"},
      {"INVARSPEC NAME n := a IN x.y;", "CONS(INVARSPEC(CONTEXT(DOT(x,y),a),n))"},
      {"SPEC AG a CTLSPEC EF b", "CONS(SPEC(EF(b)),CONS(SPEC(AG(a))))"},
      {"LTLSPEC G a;", "CONS(LTLSPEC(G(a)))"},
      {"COMPUTE MIN [a, b]", "CONS(COMPUTE(MINU(a,b)))"},
      {"CONSTANTS a, b.c;", "CONS(CONSTANTS(CONS(DOT(b,c),CONS(a))))"},
      {"ISA other", "CONS(ISA(other))"},
      {"PRED [3] <p> := a;", "CONS(PRED(EQDEF(p,a),3))"},
      {"PRED a", "CONS(PRED(EQDEF(nil,a),0))"},
      {"MIRROR v;", "CONS(MIRROR(v))"},
      {"DEFINE_PROPERTY p := INITIALLY_HOLDS(a, 1, 2);",
       "CONS(DEFINE_PROPERTY(INITIALLY_HOLDS(a,CONS(1,2)),p))"},
      {"PARSYNTH s := {a, b | SAT F a, MONOPOS};",
       "CONS(PSYNTH_PROB(PSYNTH_PROB_BODY(COLON(PSYNTH_PROB_SAT(CONS(b,CONS(a)),F(a)),CONS(MONOPOS)"
       "),s)))"},
      {"KLTLPROBLEM k := {RECALL 1; AGENT g := a, b; SPEC K [g] p}",
       "CONS(KLTL_PROB(EQDEF(k,KLTL_PROB_BODY(1,CONS(CONS(KLTL_AGENT(g,CONS(a,CONS(b)))),K(p,g)))))"
       ")"},
  };
  for (const SmvGrammarCase& c : cases) EXPECT_EQ(body(c.text), c.tree) << c.text;
}

// Source order can be recovered only by walking a list from its far end: main is declared last
// here and stands at the head, and m(a, b) stores b before a.
TEST_F(SmvGrammarTest, ModulesAndParametersAreNewestFirst) {
  EXPECT_EQ(model("MODULE m(a, b)\nMODULE main\n"),
            "CONS(MODULE(MODTYPE(main)),CONS(MODULE(MODTYPE(m,CONS(b,CONS(a))))))");
  EXPECT_EQ(model("MODULE main\nVAR x : boolean;\nDEFINE d := x;\n"),
            "CONS(MODULE(MODTYPE(main),CONS(DEFINE(CONS(EQDEF(d,x))),CONS(VAR(CONS(COLON(x,BOOLEAN)"
            "))))))");
}

// Some operators have no node of their own and are rewritten on reading. "a V b" becomes the dual
// of U, NOT(U(NOT(a),NOT(b))), and max and abs become choices. abs(x) tests x against x - x
// instead of a literal 0, which is the exact shape the printers must recognise to write the call
// back.
TEST_F(SmvGrammarTest, Precedence) {
  // Implication groups to the right, but "<->", "-" and U group to the left. "+" binds tighter
  // than a shift, so "a << 1 + 2" shifts by 3, and a unary minus binds tighter than "::".
  const SmvGrammarCase cases[] = {
      {"a V b", "NOT(U(NOT(a),NOT(b)))"},
      {"a T [1, +oo) b", "NOT(BOUNDED_S(S(NOT(a),NOT(b)),TWODOTS(1,PLUS_INFINITY)))"},
      {"a U [1, 2] b", "BOUNDED_U(U(a,b),TWODOTS(1,2))"},
      {"a -> b -> c", "IMPLIES(a,IMPLIES(b,c))"},
      {"a <-> b <-> c", "IFF(IFF(a,b),c)"},
      {"a | b & c", "OR(a,AND(b,c))"},
      {"a & b U c", "AND(a,U(b,c))"},
      {"a U b U c", "U(U(a,b),c)"},
      {"X a U b", "U(X(a),b)"},
      {"! G a", "NOT(G(a))"},
      {"!a & b", "AND(NOT(a),b)"},
      {"a = b + c * d", "EQUAL(a,PLUS(b,TIMES(c,d)))"},
      {"a - b - c", "MINUS(MINUS(a,b),c)"},
      {"-a :: b", "CONCATENATION(UMINUS(a),b)"},
      {"a << 1 + 2", "LSHIFT(a,PLUS(1,2))"},
      {"a in b union c", "SETIN(a,UNION(b,c))"},
      {"c ? a : b ? d : e", "IFTHENELSE(COLON(c,a),IFTHENELSE(COLON(b,d),e))"},
      {"{a, b, c}", "UNION(UNION(a,b),c)"},
      {"-2..3", "TWODOTS(-2,3)"},
      {"-2", "UMINUS(2)"},
      {"a[i].b[2:1]", "BIT_SELECTION(DOT(ARRAY(a,i),b),COLON(2,1))"},
      {"f(a, b)", "NFUNCTION(f,CONS(a,CONS(b)))"},
      {"(a)[3]", "ARRAY(a,3)"},
      {"abs(x)", "IFTHENELSE(COLON(GE(x,MINUS(x,x)),x),UMINUS(x))"},
      {"max(a, b)", "IFTHENELSE(COLON(LT(a,b),b),a)"},
      {"signed word[4](x)", "CAST_SIGNED(CAST_TO_UNSIGNED_WORD(x,4))"},
      {"WRITE(m, i, v)", "WAWRITE(m,WAWRITE(i,v))"},
      {"count(a, b, c)", "COUNT(CONS(a,CONS(b,CONS(c))))"},
      {"case a : 1; b : 2; esac", "CASE(COLON(a,1),CASE(COLON(b,2),FAILURE))"},
      {"pow(x, 2) + sin(y)", "PLUS(POW_FUN(x,2),SIN_FUN(y))"},
  };
  for (const SmvGrammarCase& c : cases) EXPECT_EQ(expr(c.text, "LTLWFF "), c.tree) << c.text;
  // Inside "A [ ... ]" the brackets delimit the operands, so U binds weakest: "a & b U c -> d"
  // splits into a & b and c -> d. In the LTL rows "a & b U c" is AND(a,U(b,c)) instead.
  const SmvGrammarCase ctl[] = {
      {"EF a = b", "EF(EQUAL(a,b))"},
      {"A [a & b U c -> d]", "AU(AND(a,b),IMPLIES(c,d))"},
      {"E [a BU 1..2 b]", "EBU(EU(a,b),TWODOTS(1,2))"},
      {"ABG 0..3 a", "ABG(a,TWODOTS(0,3))"},
      {"!EX a", "NOT(EX(a))"},
  };
  for (const SmvGrammarCase& c : ctl) EXPECT_EQ(expr(c.text, "CTLWFF "), c.tree) << c.text;
}

// These operators are known to the grammar but refused for the context they appear in. The rights
// shrink on the way down: CTLWFF admits EF, yet not below "=", and the operand of next() may not
// contain another next. In these rows "(1)" in the message goes with the unary G and X, "(2)" with
// the binary U.
TEST_F(SmvGrammarTest, OperatorContexts) {
  struct {
    const char* kind;
    const char* text;
    const char* message;
  } cases[] = {
      {"TRANS ", "next(next(a))", "unexpected 'next' operator"},
      {"SIMPWFF ", "G a", "unexpected LTL operator (1)"},
      {"SIMPWFF ", "a U b", "unexpected LTL operator (2)"},
      {"CTLWFF ", "(EF a) = b", "unexpected CTL operator"},
      {"LTLWFF ", "(X a) = b", "unexpected LTL operator (1)"},
      {"NEXTWFF ", "time_until(a)", "unexpected 'time_until' operator"},
      {"NEXTWFF ", "a at next b", "unexpected 'at next' operator"},
      {"LTLWFF ", "K [g] a", "unexpected KLTL operator"},
      {"NEXTWFF ", "a[1](b)", "incorrect DOT expression"},
  };
  for (auto& c : cases) {
    clear_errors();
    EXPECT_EQ(expr(c.text, c.kind), "<fail>") << c.text;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.text << ": " << errors();
  }
  // Under the KLTL mask a comparison takes no right away.
  EXPECT_EQ(body("KLTLPROBLEM k := {RECALL 0; AGENT g := a; SPEC (X a) = b}"),
            "CONS(KLTL_PROB(EQDEF(k,KLTL_PROB_BODY(0,CONS(CONS(KLTL_AGENT(g,CONS(a))),EQUAL(X(a),b)"
            ")))))");
}

TEST_F(SmvGrammarTest, RejectedConstructs) {
  clear_errors();
  EXPECT_EQ(model("MODULE main\nVAR m : array 0..1 of M;\n"), "<fail>");
  EXPECT_NE(errors().find("array of modules is no supported"), std::string::npos);
  EXPECT_EQ(expr("a <<< b"), "<fail>");
  EXPECT_EQ(expr("a >>> b"), "<fail>");
  // A time domain directive with no module after it does not make a model.
  EXPECT_EQ(model("@TIME_DOMAIN none\n"), "<fail>");
}

TEST_F(SmvGrammarTest, NodesCarryTheLineOfTheirToken) {
  ASSERT_NE(model("MODULE main\n\nLTLSPEC\n  a\n  &\n  b;\n"), "<fail>");
  node_ptr spec = car(cdr(car(Parser_get_parsed_tree(env))));
  EXPECT_EQ(node_get_lineno(spec), 3);
  EXPECT_EQ(node_get_lineno(car(spec)), 5);  // the "&"
  EXPECT_EQ(node_get_lineno(car(car(spec))), 4);
}

TEST_F(SmvGrammarTest, SyntaxErrorsNameFileLineAndToken) {
  const std::string path = write_file("bad.smv", "MODULE main\nVAR x : boolean;\nINIT x = ;\n");
  set_input_file(opts, path.c_str());
  clear_errors();
  int status = 0;
  ASSERT_TRUE(protect([&] { status = Parser_ReadSMVFromFile(env, path.c_str()); }));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(errors(), "\nfile " + path + ": line 3: at token \";\": syntax error\n");
  // The same error is also kept as a record, which gives callers the file, line, token and message
  // without taking the printed text apart.
  node_ptr list = Parser_get_syntax_errors_list(env);
  ASSERT_NE(list, nullptr);
  const char* file = nullptr;
  const char* token = nullptr;
  const char* message = nullptr;
  int line = 0;
  Parser_get_syntax_error(car(list), &file, &line, &token, &message);
  EXPECT_STREQ(file, path.c_str());
  EXPECT_EQ(line, 3);
  EXPECT_STREQ(token, ";");
  EXPECT_STREQ(message, "syntax error");
}

TEST_F(SmvGrammarTest, BatchModeSyntaxErrorsUnwind) {
  // In batch mode a syntax error unwinds instead of returning status 1, hence "<error>" where the
  // other syntax error tests get "<fail>".
  set_batch(opts);
  EXPECT_EQ(model("MODULE main\nINIT x = ;\n"), "<error>");
}

TEST_F(SmvGrammarTest, LaxModeDropsTheBrokenSectionAndKeepsTheRest) {
  OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, true);
  clear_errors();
  EXPECT_EQ(
      model("MODULE main\nVAR x : boolean;\nINIT x = ;\nINVAR x;\nTRANS ) ;\nDEFINE d := x;\n"),
      "CONS(MODULE(MODTYPE(main),CONS(DEFINE(CONS(EQDEF(d,x))),CONS(INVAR(x),CONS(VAR(CONS(COLON(x,"
      "BOOLEAN))))))))");
  // Lax mode reports nothing for the sections it drops, so the list below is the one trace that
  // INIT and TRANS are missing from the tree.
  EXPECT_EQ(errors(), "");
  node_ptr list = Parser_get_syntax_errors_list(env);
  EXPECT_EQ(llength(list), 2);
  // The pointer must be the same on a second call: a getter that reversed the list each time it
  // was asked would return another head here.
  EXPECT_EQ(Parser_get_syntax_errors_list(env), list);  // same, source-ordered list
  int first = 0;
  int second = 0;
  Parser_get_syntax_error(car(list), nullptr, &first, nullptr, nullptr);
  Parser_get_syntax_error(car(cdr(list)), nullptr, &second, nullptr, nullptr);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 5);
  // The next parse frees the list.
  EXPECT_NE(model("MODULE main\n"), "<fail>");
  // A null list means that the last parse met no syntax error; the pointer held in list may no
  // longer be followed.
  EXPECT_EQ(Parser_get_syntax_errors_list(env), nullptr);
}

// Each text here is well formed in another mode, and the reader names what it met instead of
// giving a plain syntax error: a section without a module counts as a command, a bare formula as
// an expression.
TEST_F(SmvGrammarTest, ParseModes) {
  clear_errors();
  EXPECT_EQ(model("INIT a;\n"), "<fail>");
  EXPECT_NE(errors().find("unexpected command encountered during parsing"), std::string::npos);
  clear_errors();
  node_ptr tree = nullptr;
  const char* argv[2] = {"", "MODULE main"};
  ASSERT_TRUE(
      protect([&] { EXPECT_EQ(Parser_ReadCmdFromString(env, 2, argv, "", "", &tree), 1); }));
  EXPECT_NE(errors().find("unexpected MODULE definition encountered during parsing"),
            std::string::npos);
  clear_errors();
  EXPECT_EQ(model("a & b\n"), "<fail>");
  EXPECT_NE(errors().find("unexpected expression encountered during parsing"), std::string::npos);
}

// The exact value of an integer expression of constants; none for any
// other node.
std::optional<int64_t> exact_value(node_ptr e) {
  if (e == nullptr) return std::nullopt;
  // A number keeps its value in car, where other nodes have a child, so it must be handled before
  // the recursion below.
  if (node_get_type(e) == NUMBER) return NODE_TO_INT(car(e));
  const std::optional<int64_t> a = exact_value(car(e));
  if (!a) return std::nullopt;
  // 64 bits are needed: negating the least int gives 2147483648, which an int cannot hold.
  if (node_get_type(e) == UMINUS) return -*a;
  const std::optional<int64_t> b = exact_value(cdr(e));
  if (!b) return std::nullopt;
  if (node_get_type(e) == MINUS) return *a - *b;
  if (node_get_type(e) == PLUS) return *a + *b;
  return std::nullopt;
}

// A printed negation reads back as an expression of the same value: two
// minus signs side by side start a comment, and the least integer has no
// literal of its own.
TEST_F(SmvGrammarTest, PrintedNegationsReadBack) {
  // The trees are built by hand because they put negative NUMBER nodes under operators, whereas
  // the reader turns a text such as "-5" into UMINUS over 5.
  struct Case {
    node_ptr expr;
    const char* text;
  } cases[] = {
      {find(UMINUS, num(-5)), "- -5"},
      {find(UMINUS, num(INT_MIN)), "-(-2147483647 - 1)"},
      {find(PLUS, num(3), find(UMINUS, num(INT_MIN))), "3 + -(-2147483647 - 1)"},
      {find(UMINUS, find(UMINUS, num(-1))), "-(- -1)"},
      {find(MINUS, num(2), find(UMINUS, num(-7))), "2 - - -7"},
      {find(UMINUS, num(5)), "-5"},
  };
  for (const Case& c : cases) {
    const std::string text = print(c.expr);
    EXPECT_EQ(text, c.text);
    node_ptr tree = nullptr;
    ASSERT_TRUE(protect([&] { Parser_ReadSimpExprFromString(env, text.c_str(), &tree); })) << text;
    // Values are compared, not trees: "- -5" reads back as two negations of 5 instead of one
    // negation of -5, and both are worth 5. The cdr of the context node is the expression itself.
    EXPECT_EQ(exact_value(cdr(car(tree))), exact_value(c.expr)) << text;
  }
}

TEST_F(SmvGrammarTest, CommandsWrapTheirExpressionInAMainContext) {
  node_ptr tree = nullptr;
  ASSERT_TRUE(protect([&] { Parser_ReadSimpExprFromString(env, "a & b IN m.n[1]", &tree); }));
  // The path after IN is rooted at nil, which stands for the main module; without IN the whole
  // context is nil, as the next read shows.
  EXPECT_EQ(dump_tree(tree), "SIMPWFF(CONTEXT(ARRAY(DOT(DOT(nil,m),n),1),AND(a,b)))");
  // Shared: the same text gives the same context node.
  node_ptr again = nullptr;
  ASSERT_TRUE(protect([&] { Parser_ReadSimpExprFromString(env, "a", &again); }));
  EXPECT_EQ(dump_tree(again), "SIMPWFF(CONTEXT(nil,a))");
  // The addresses are compared: find() returns the existing node for equal children, so a context
  // node created outside that table would not match.
  EXPECT_EQ(car(again), find(CONTEXT, nullptr, cdr(car(again))));
  ASSERT_TRUE(protect([&] { Parser_ReadIdentifierExprFromString(env, "a.b", &tree); }));
  EXPECT_EQ(dump_tree(tree), "COMPID(DOT(a,b))");
}

// The scanner's line counter is shared by every parse: each string starts
// at its own first line, whatever was read before it.
TEST_F(SmvGrammarTest, StringsStartAtTheirFirstLine) {
  node_ptr tree = nullptr;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(protect([&] { Parser_ReadSimpExprFromString(env, "a & b", &tree); }));
    EXPECT_EQ(node_get_lineno(cdr(car(tree))), 1) << "parse " << i;
  }
  ASSERT_TRUE(protect([&] { Parser_ReadSimpExprFromStringAt(env, "a & b", 7, &tree); }));
  EXPECT_EQ(node_get_lineno(cdr(car(tree))), 7);
  clear_errors();
  const char* argv[2] = {"", "a &"};
  ASSERT_TRUE(protect(
      [&] { EXPECT_EQ(Parser_ReadCmdFromString(env, 2, argv, "SIMPWFF ", " ;\n", &tree), 1); }));
  EXPECT_EQ(errors(), "\nfile <command-line>: line 1: at token \";\": syntax error\n");
}

TEST_F(SmvGrammarTest, BackwardCompatibleCaseConditions) {
  set_backward_comp(opts);
  set_input_file(opts, "m.smv");
  clear_errors();
  // Only a condition of 1 is replaced by TRUE; the value 1 after "a :" stays a number.
  EXPECT_EQ(expr("case a : 1; 1 : 2; esac"), "CASE(COLON(a,1),CASE(COLON(TRUE,2),FAILURE))");
  EXPECT_EQ(expr("case 1 : 3; esac"), "CASE(COLON(TRUE,3),FAILURE)");
  const std::string text = errors();
  // Equal positions mean at most one notice: if an earlier test in the same process has already
  // caused it, both searches give npos and still agree.
  EXPECT_EQ(text.find("deprecate ***"), text.rfind("deprecate ***"));  // once per process
  EXPECT_NE(text.find("WARNING (file <command-line>, line"), std::string::npos) << text;
  EXPECT_NE(text.find(") : Deprecated use of \"1\" for case condition\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(SmvGrammarTest, LongOperatorChainsAndListsNeedNoDeepRecursion) {
  std::string chain = "a0";
  // The loop adds 19999 operators, and the tree nests that deep on one side, so a step that
  // recursed once per operator would need as many stack frames.
  for (int i = 1; i < 20000; ++i) chain += " & a" + std::to_string(i);
  node_ptr tree = nullptr;
  ASSERT_TRUE(
      protect([&] { EXPECT_EQ(Parser_ReadSimpExprFromString(env, chain.c_str(), &tree), 0); }));
  std::string vars = "MODULE main\nVAR\n";
  for (int i = 0; i < 20000; ++i) vars += "v" + std::to_string(i) + " : boolean;\n";
  const std::string path = write_file("long.smv", vars);
  ASSERT_TRUE(protect([&] { EXPECT_EQ(Parser_ReadSMVFromFile(env, path.c_str()), 0); }));
  // From the tree to the newest section of its first module, the VAR section; its car is the list
  // with one cell per declaration.
  node_ptr var = car(cdr(car(Parser_get_parsed_tree(env))));
  EXPECT_EQ(llength(car(var)), 20000);
}

}  // namespace

namespace {

TEST_F(SmvGrammarTest, UnnamedPredicatesMayBeNamedByTheirText) {
  OptsHandler_register_bool_option(opts, "abstraction_use_expression_as_predicate_name", true,
                                   false);
  // With the option on, the name is the printed expression in quotes, parentheses included, below
  // a nil context. An explicit name, as in the next line, takes precedence.
  EXPECT_EQ(body("PRED a & b;"), "CONS(PRED(EQDEF(DOT(nil,\"(a & b)\"),AND(a,b)),0))");
  EXPECT_EQ(body("PRED <p> := a;"), "CONS(PRED(EQDEF(p,a),0))");
}

}  // namespace

namespace {

// The choices the reader builds for min, max and abs print as the calls,
// with either printer, and read back to the same trees; a choice of any
// other shape stays a choice. Forty nested calls print once each, not once
// per path (as choices, each level doubled the text).
TEST_F(SmvGrammarTest, MinMaxAndAbsPrintAsCallsAndReadBack) {
  // A choice prints as a call only if its shape matches exactly. max(a, b) is "a < b ? b : a", so
  // the version with "<=" stays a choice; abs needs x - x on the right of ">=", so "a >= 0" does
  // not qualify. In the last row one operand ends in 1 instead of b, and that alone rules abs out.
  const struct {
    const char* text;
    const char* printed;
  } cases[] = {
      {"min(a, b + 1) = max(a, b)", "min(a, b + 1) = max(a, b)"},
      {"abs(a - b) >= 0", "abs(a - b) >= 0"},
      {"-max(a, -1) < min(b[0], 2)", "-max(a, -1) < min(b[0], 2)"},
      {"max(min(a, b), abs(a))", "max(min(a, b), abs(a))"},
      {"a < b ? a : c", " (a < b ? a : c) "},
      {"a >= 0 ? a : -a", " (a >= 0 ? a : -a) "},
      {"a <= b ? a : b", " (a <= b ? a : b) "},
      // Each operand written out is a copy of its own, as a rewritten
      // formula holds them: equal copies are one operand.
      {"a - b >= (a - b) - (a - b) ? a - b : -(a - b)", "abs(a - b)"},
      {"a + 1 < b[0] ? b[0] : a + 1", "max(a + 1, b[0])"},
      {"a - b >= (a - b) - (a - 1) ? a - b : -(a - b)",
       " (a - b >= (a - b) - (a - 1) ? a - b : -(a - b)) "},
  };
  // Returns the bare expression without its SIMPWFF and context nodes, or null if the read
  // unwound. It uses EXPECT_TRUE because the ASSERT macros return void and cannot stand in a
  // lambda that returns a node.
  const auto parsed = [&](const std::string& text) {
    node_ptr tree = nullptr;
    EXPECT_TRUE(protect([&] { Parser_ReadSimpExprFromString(env, text.c_str(), &tree); })) << text;
    return tree == nullptr ? nullptr : cdr(car(tree));
  };
  for (const auto& c : cases) {
    node_ptr e = parsed(c.text);
    ASSERT_NE(e, nullptr) << c.text;
    // The indenting printer lays a choice out as a case block.
    const bool choice = c.printed[0] == ' ';
    for (MasterPrinter_ptr printer : {wff, iwff}) {
      if (printer == iwff && choice) continue;
      const std::string text = print(e, printer);
      EXPECT_EQ(text, c.printed);
      node_ptr again = parsed(text);
      ASSERT_NE(again, nullptr) << text;
      EXPECT_EQ(dump_tree(again), dump_tree(e)) << text;
    }
  }
  std::string chain = "a";
  // Even steps wrap the text in max and odd ones in min: "max(a, b)", then "min(max(a, b), b)".
  // max(x, b) holds x twice, in the comparison and as a result, so forty levels have about 2^40
  // paths, while the text written as calls grows by a few characters per level.
  for (int k = 0; k < 40; ++k) chain = std::string(k % 2 == 0 ? "max(" : "min(") + chain + ", b)";
  node_ptr nested = parsed(chain);
  ASSERT_NE(nested, nullptr);
  for (MasterPrinter_ptr printer : {wff, iwff}) {
    const std::string text = print(nested, printer);
    EXPECT_EQ(text, chain);
    EXPECT_EQ(print(parsed(text), printer), chain);
  }
}

}  // namespace
