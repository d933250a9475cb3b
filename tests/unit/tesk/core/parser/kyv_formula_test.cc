// The kyv formula grammar: binding of every operator pairing, the trees of
// the derived operators, and the permission check of formula positions.

#include <gtest/gtest.h>

#include "senvil/core/hreltl/Hreltl.h"
#include "unit/tesk/core/parser/kyv_test_env.h"

namespace {

// Reads kyv text and compares the printed tree, the error text or the line numbers of nodes with
// literals. The formula helper answers the printed tree and leaves the nodes in parsed, which the
// line number tests then walk with car and cdr. A read that fails answers "<fail>" when the reader
// returns and "<error>" when the failure unwinds to the recovery point. Error text accumulates, so
// a test clears it before the read whose report it checks, and options such as batch mode are
// undone after use. The test of term operators builds its trees by hand and calls the two checks
// without reading any text.
class KyvFormulaTest : public KyvTest {};

// Nesting in the expected tree shows which operator binds tighter: "a | b & c" gives
// OR(a,AND(b,c)), so & takes b first. Equal operators show their side: "a - b - c" groups to the
// left, "a -> b -> c" to the right.
TEST_F(KyvFormulaTest, OperatorsBindAsDocumented) {
  // Derived operators have no node of their own, so their rows pin the expansion. abs(x) compares
  // x with x - x, which gives zero without a literal, and "a V b" becomes a negated U over negated
  // operands. A case that runs out of items repeats its last value as the default: "case p : 1; q
  // : 2; esac" ends in CASE(COLON(q,2),2).
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"a -> b -> c", "IMPLIES(a,IMPLIES(b,c))"},
      {"a U b U c", "U(U(a,b),c)"},
      {"a - b - c", "MINUS(MINUS(a,b),c)"},
      {"G p U q", "U(G(p),q)"},
      {"X a = b", "X(EQUAL(a,b))"},
      {"a | b & c", "OR(a,AND(b,c))"},
      {"a xor b | c", "OR(XOR(a,b),c)"},
      {"a & b U c", "AND(a,U(b,c))"},
      {"a <-> b -> c", "IMPLIES(IFF(a,b),c)"},
      {"a at next b -> c", "IMPLIES(AT_NEXT(a,b),c)"},
      {"a at last b <-> c", "AT_LAST(a,IFF(b,c))"},
      {"a -> b ? c : d", "IFTHENELSE(COLON(IMPLIES(a,b),c),d)"},
      {"c ? t : e1 <-> e2", "IFF(IFTHENELSE(COLON(c,t),e1),e2)"},
      {"c ? t : e1 | e2", "IFTHENELSE(COLON(c,t),OR(e1,e2))"},
      {"a + b * c", "PLUS(a,TIMES(b,c))"},
      {"a / b mod c", "MOD(DIVIDE(a,b),c)"},
      {"a << 1 + 2", "LSHIFT(a,PLUS(1,2))"},
      {"a + 1 < b >> 2", "LT(PLUS(a,1),RSHIFT(b,2))"},
      {"!a & b", "AND(NOT(a),b)"},
      {"!(a = b)", "NOT(EQUAL(a,b))"},
      {"- a * b", "TIMES(UMINUS(a),b)"},
      {"-3 + +4", "PLUS(UMINUS(3),4)"},
      {"X F G p", "X(F(G(p)))"},
      {"F [1, 2] p & q", "AND(F(p,TWODOTS(1,2)),q)"},
      {"G within [0, +oo] p", "G(p,TWODOTS(0,PLUS_INFINITY))"},
      {"never p", "G(NOT(p))"},
      {"never [1, 3] p", "G(NOT(p),TWODOTS(1,3))"},
      {"a V b", "NOT(U(NOT(a),NOT(b)))"},
      {"a T [1, 2] b", "NOT(BOUNDED_S(S(NOT(a),NOT(b)),TWODOTS(1,2)))"},
      {"a U [1, inf] b", "BOUNDED_U(U(a,b),TWODOTS(1,PLUS_INFINITY))"},
      {"a S b", "S(a,b)"},
      {"O p & H q & Y r", "AND(AND(O(p),H(q)),Y(r))"},
      {"X~ p | Y~ q", "OR(X_TILDE(p),Y_TILDE(q))"},
      {"in the past p since q", "S(O(p),q)"},
      {"time_until(p) <= 3 & q", "AND(LE(TIME_UNTIL(p),3),q)"},
      {"(time_since(p)) > 1", "GT(TIME_SINCE(p),1)"},
      {"STEP", "X(TRUE)"},
      {"change(p)", "NOTEQUAL(NEXT(p),p)"},
      {"rise(p)", "AND(NOT(p),NEXT(p))"},
      {"fall(p)", "AND(p,AND(NEXT(TRUE),NOT(NEXT(p))))"},
      {"abs(x) > 1", "GT(IFTHENELSE(COLON(GE(x,MINUS(x,x)),x),UMINUS(x)),1)"},
      {"min(a, b) = max(a, b)",
       "EQUAL(IFTHENELSE(COLON(LT(a,b),a),b),IFTHENELSE(COLON(LT(a,b),b),a))"},
      {"f(x, y) = g()", "<fail>"},
      {"f(x, y)", "NFUNCTION(f,CONS(x,CONS(y)))"},
      {"a.b[1][2:3] = x[0..2]",
       "EQUAL(BIT_SELECTION(ARRAY(DOT(a,b),1),COLON(2,3)),ARRAY(x,TWODOTS(0,2)))"},
      {"case p : 1; q : 2; esac", "CASE(COLON(p,1),CASE(COLON(q,2),2))"},
      {"case p : 1; esac", "CASE(COLON(p,1),1)"},
      {"count(p, q) = 1", "EQUAL(COUNT(CONS(p,CONS(q))),1)"},
      {"count(for 0 <= i < n, p[i]) > 0",
       "GT(COUNT_ITERATOR(CONS(ARRAY(p,i)),CONS(LE(0,i),LT(i,n))),0)"},
      {"big_and(for 0 <= i < 2 * n, G p[i])",
       "BIG_AND(G(ARRAY(p,i)),CONS(LE(0,i),LT(i,TIMES(2,n))))"},
      {"big_or(for 1 < i <= 3, p[i])", "BIG_OR(ARRAY(p,i),CONS(LT(1,i),LE(i,3)))"},
      {"WRITE(a, 1, 2) = READ(a, 1)", "EQUAL(WAWRITE(a,WAWRITE(1,2)),WAREAD(a,1))"},
      {"CONSTARRAY(typeof(a), 0) = a", "EQUAL(CONST_ARRAY(TYPEOF(a),0),a)"},
      {"extend(w, 2) = resize(w, 4)", "EQUAL(EXTEND(w,2),WRESIZE(w,4))"},
      {"bool(w) & toint(w) = sizeof(w)", "AND(CAST_BOOL(w),EQUAL(CAST_TOINT(w),WSIZEOF(w)))"},
      {"uwconst(1, 4) = 0ud4_1", "EQUAL(UWCONST(1,4),word)"},
      {"1.5 = f'1/2 | 2e-3 < x", "OR(EQUAL(1.5,f'1/2),LT(2e-3,x))"},
      {"TRUE & false & PI > 3", "AND(AND(TRUE,FALSE),GT(PI_CONST,3))"},
      {"der(x) = 1", "EQUAL(DER(x),1)"},
      {"tan(x) > 0", "GT(TAN_FUN(x),0)"},
      {"pow(x, 2) > 0", "GT(POW_FUN(x,2),0)"},
      {"p at next q", "AT_NEXT(p,q)"},
      {"next(x) = x", "EQUAL(NEXT(x),x)"},
      // The printer writes next() over any formula (fall, rise and change
      // build them), so a written copy reads back.
      {"next(!x) & !next((x & y))", "AND(NEXT(NOT(x)),NOT(NEXT(AND(x,y))))"},
      {"next(x | y -> z)", "NEXT(IMPLIES(OR(x,y),z))"},
  };
  // The text is streamed because all rows share this one line, and a failing row does not stop the
  // later ones.
  for (const auto& c : cases) EXPECT_EQ(formula(c.text), c.tree) << c.text;
}

// The answer "<fail>" rather than "<error>" shows that the scanner accepted the words and the
// grammar turned them down. Incomplete, empty and juxtaposed operands are turned down the same
// way.
TEST_F(KyvFormulaTest, ReservedWordsAreSyntaxErrors) {
  for (const char* text : {"x in y", "x union y", "REFINE", "exists p", "p such that q",
                           "p of type q", "a b", "", "(a", "a &"}) {
    EXPECT_EQ(formula(text), "<fail>") << text;
  }
}

TEST_F(KyvFormulaTest, SyntaxErrorsNameTheTokenAndLine) {
  clear_errors();
  EXPECT_EQ(formula("a &\n\n b c"), "<fail>");
  // The whole error text is compared, so a second report for the same mistake would fail here.
  EXPECT_EQ(errors(), "\nline 3: at token \"c\": syntax error\n");
  // Batch mode ends the read through the error manager.
  set_batch(opts);
  clear_errors();
  EXPECT_EQ(formula("a )"), "<error>");
  // The text is searched, not compared whole, because unwinding adds text of its own, such as the
  // "Parser error" seen in the reader tests.
  EXPECT_NE(errors().find("line 1: at token \")\": syntax error\n"), std::string::npos) << errors();
  unset_batch(opts);
}

// Runs text as a one-component contract model and answers the message part
// of the first report, or "ok".
struct PermissionCase {
  // Follows "COMPONENT c " on the same line, so line numbers count from the start of this text.
  const char* text;
  // The words between "unexpected " and " in expr:" in the report.
  const char* message;  // nullptr: accepted
  // The line named in the report; accepted rows carry 0 and never compare it.
  int line;
};

// Rows come in contrasting groups: TRANS takes next but not der, CONSTRAINT takes der, and INIT
// takes neither. FAIRNESS shows binding at work: "!p = q" reads as (!p) = q, which puts a boolean
// operator inside a comparison, while "!(p = q)" negates a whole comparison and passes.
TEST_F(KyvFormulaTest, PositionsPermitTheirOperatorsOnly) {
  const PermissionCase cases[] = {
      {"INTERFACE CONTRACT k assume: TRUE; guarantee: G (p -> F q);", nullptr, 0},
      {"INTERFACE REFINEMENT INIT\n G (p -> F q);", "temporal operator", 2},
      {"INTERFACE REFINEMENT TRANS next(x) = x + 1;", nullptr, 0},
      {"INTERFACE REFINEMENT INIT next(x) = 1;", "'next' operator", 1},
      {"INTERFACE REFINEMENT INVAR next(next(x)) = 1;", "'next' operator", 1},
      {"INTERFACE REFINEMENT TRANS der(x) = 1;", "'der' operator", 1},
      {"INTERFACE REFINEMENT CONSTRAINT der(x) = 1;", nullptr, 0},
      {"INTERFACE REFINEMENT FAIRNESS !p = q;", "boolean operator", 1},
      {"INTERFACE REFINEMENT FAIRNESS !(p = q);", nullptr, 0},
      {"INTERFACE REFINEMENT TRANS (p at next q) & next(p);", nullptr, 0},
      {"INTERFACE REFINEMENT CONSTRAINT p at next\n\n (F q);", "temporal operator", 3},
      {"INTERFACE REFINEMENT CONSTRAINT G time_until(p) < 2;", nullptr, 0},
      {"INTERFACE REFINEMENT INIT time_until(p) < 2;", nullptr, 0},
      {"INTERFACE REFINEMENT INIT sin(X p) > 0;", "temporal operator", 1},
      {"INTERFACE REFINEMENT INIT p = (q ? G r : s);", "temporal operator", 1},
      {"INTERFACE REFINEMENT INIT (G q ? r : s);", nullptr, 0},
      {"INTERFACE REFINEMENT INIT der(x) = 1;", "'der' operator", 1},
      {"INTERFACE REFINEMENT INIT G big_or(for 0 <= i < 2, p[i]);", "temporal operator", 1},
  };
  for (const auto& c : cases) {
    // The report is matched from the very start of the error text, so leftovers of the previous
    // row would hide it.
    clear_errors();
    const std::string out = spec(std::string("COMPONENT c ") + c.text);
    // For accepted rows the tree is not compared; the binding test covers the trees.
    if (c.message == nullptr) {
      EXPECT_NE(out, "<fail>") << c.text << errors();
      continue;
    }
    EXPECT_EQ(out, "<fail>") << c.text;
    const std::string expected = "\nfile <command-line>: line " + std::to_string(c.line) +
                                 ": syntax error: unexpected " + c.message + " in expr:\n";
    // rfind with position 0 matches only at the beginning, so this must be the first report. What
    // follows "in expr:" is left open.
    EXPECT_EQ(errors().rfind(expected, 0), 0u) << c.text << "\n" << errors();
  }
}

// The kyv check and the HRELTL check read the operators of terms through
// one kind class: inside a comparison each passes the position's next on to
// the operands and keeps temporal operators out. kyv also takes constant
// arrays and typeof there; neither takes the rotations.
TEST_F(KyvFormulaTest, TermOperatorsAreReadAlikeByTheKyvAndHreltlChecks) {
  const struct {
    // The node type placed between the comparison and the operand under test.
    int kind;
    // Whether the kyv check takes this kind with a next below it, in a position that permits next.
    bool kyv;
    // The same question for the HRELTL check; the two answers differ for CONST_ARRAY and TYPEOF.
    bool hreltl;
  } cases[] = {
      {UNION, true, true},         {SETIN, true, true},       {MOD, true, true},
      {PLUS, true, true},          {MINUS, true, true},       {TIMES, true, true},
      {DIVIDE, true, true},        {LSHIFT, true, true},      {RSHIFT, true, true},
      {CONCATENATION, true, true}, {EXTEND, true, true},      {WAREAD, true, true},
      {WAWRITE, true, true},       {UWCONST, true, true},     {SWCONST, true, true},
      {WRESIZE, true, true},       {UMINUS, true, true},      {CAST_BOOL, true, true},
      {CAST_WORD1, true, true},    {CAST_SIGNED, true, true}, {CAST_UNSIGNED, true, true},
      {WSIZEOF, true, true},       {CAST_TOINT, true, true},  {CONST_ARRAY, true, false},
      {TYPEOF, true, false},       {LROTATE, false, false},   {RROTATE, false, false},
  };
  // No reader runs before the direct calls below, so the parser's global environment is set by
  // hand.
  __tesk_parser_env__ = env;
  // A rejection may come back as a plain false or unwind as an error. Both end as false here,
  // since correct keeps its initial value when the call does not return.
  const auto kyv = [&](node_ptr e, TeskPermissionSet set) {
    bool correct = false;
    return protect([&] { correct = isCorrectExp(e, set); }) && correct;
  };
  // The permissions under which next is acceptable; taking HRELTL_ALLOW_NEXT out again below shows
  // that this flag alone decides.
  const int hreltl_next = HRELTL_ALLOW_NEXT | HRELTL_ALLOW_PREDICATE | HRELTL_ALLOW_BOOLEAN;
  for (const auto& c : cases) {
    // For PLUS this is (next(x) + y) = z, so the next sits two levels below the comparison and is
    // reached only if the check descends through the kind.
    node_ptr with_next = find(EQUAL, find(c.kind, find(NEXT, atom("x")), atom("y")), atom("z"));
    // The same shape with a temporal operator, for PLUS (G p + y) = z.
    node_ptr with_temporal = find(EQUAL, find(c.kind, find(G, atom("p")), atom("y")), atom("z"));
    EXPECT_EQ(kyv(with_next, TESK_UNTIMED_FORMULA), c.kyv) << c.kind;
    // A state formula has no next to pass down, so even the kinds accepted above are refused.
    EXPECT_FALSE(kyv(with_next, TESK_STATE_FORMULA)) << c.kind;
    // The wider formula permission does not help either, because the comparison withholds temporal
    // operators from its operands.
    EXPECT_FALSE(kyv(with_temporal, TESK_FORMULA)) << c.kind;
    EXPECT_EQ(Hreltl_isCorrectExp(with_next, hreltl_next), c.hreltl) << c.kind;
    EXPECT_FALSE(Hreltl_isCorrectExp(with_next, hreltl_next & ~HRELTL_ALLOW_NEXT)) << c.kind;
    // With ~0 every flag is set, so the refusal comes from the place inside the comparison and not
    // from a missing permission.
    EXPECT_FALSE(Hreltl_isCorrectExp(with_temporal, ~0)) << c.kind;
  }
  clear_errors();
}

TEST_F(KyvFormulaTest, OldStyleCaseConditionsBecomeTrueWithAWarning) {
  // Without the backward compatibility option the condition 1 stays a number.
  EXPECT_EQ(formula("case p : 0; 1 : 2; esac"), "CASE(COLON(p,0),CASE(COLON(1,2),2))");
  set_backward_comp(opts);
  clear_errors();
  EXPECT_EQ(formula("case p : 0;\n 1 : 2; esac"), "CASE(COLON(p,0),CASE(COLON(TRUE,2),2))");
  const std::string warning =
      "WARNING (file <command-line>, line 2) : Deprecated use of \"1\" for case condition\n";
  EXPECT_NE(errors().find(warning), std::string::npos) << errors();
  unset_backward_comp(opts);
}

// A case without a TRUE branch is told of at the line of its last item;
// one ending in TRUE is not.
TEST_F(KyvFormulaTest, CasesWithoutATrueBranchAreWarnedOf) {
  // Just the fixed part of the message, so that its absence can be tested whatever line it would
  // name.
  const std::string warning = "CASE has no explicit default condition";
  clear_errors();
  EXPECT_EQ(formula("case p : 0;\n TRUE : 2; esac"), "CASE(COLON(p,0),CASE(COLON(TRUE,2),2))");
  EXPECT_EQ(errors().find(warning), std::string::npos) << errors();
  clear_errors();
  formula("case p : 0;\n q : 2; esac");
  EXPECT_NE(errors().find("at line 2 " + warning), std::string::npos) << errors();
  clear_errors();
}

TEST_F(KyvFormulaTest, CallsNeedAPlainName) {
  clear_errors();
  // An array element cannot be called. The dotted name below can, and keeps its DOT node as the
  // function name.
  EXPECT_EQ(formula("f[1](x)"), "<fail>");
  EXPECT_EQ(errors(), "\nfile <command-line>: line 1: incorrect DOT expression");
  EXPECT_EQ(formula("a.f(x)"), "NFUNCTION(DOT(a,f),CONS(x))");
}

TEST_F(KyvFormulaTest, OperatorsCarryTheirOwnLines) {
  ASSERT_EQ(formula("a\n&\nb\n U\nc"), "AND(a,U(b,c))");
  EXPECT_EQ(node_get_lineno(parsed), 2);
  EXPECT_EQ(node_get_lineno(cdr(parsed)), 4);
  EXPECT_EQ(node_get_lineno(car(parsed)), 1);
  // The negations of a release carry their operands' lines.
  ASSERT_EQ(formula("a\nV\n\nb"), "NOT(U(NOT(a),NOT(b)))");
  EXPECT_EQ(node_get_lineno(car(car(parsed))), 1);
  EXPECT_EQ(node_get_lineno(cdr(car(parsed))), 4);
  // The U takes over the line of the V it was built from.
  EXPECT_EQ(node_get_lineno(car(parsed)), 2);
  // Names carry the line of their first identifier, bit selections that of
  // their bracket.
  ASSERT_EQ(formula("\na\n.b\n[1]\n[2\n:\n3] = 0"),
            "EQUAL(BIT_SELECTION(ARRAY(DOT(a,b),1),COLON(2,3)),0)");
  node_ptr selection = car(parsed);
  EXPECT_EQ(node_get_lineno(selection), 5);
  EXPECT_EQ(node_get_lineno(car(selection)), 2);
  EXPECT_EQ(node_get_lineno(car(car(selection))), 2);
  EXPECT_EQ(node_get_lineno(cdr(selection)), 6);
}

TEST_F(KyvFormulaTest, DeepChainsStayWithinTheStack) {
  std::string chain = "p0";
  // Since & groups to the left, the parser can reduce after each operand and its stack stays
  // shallow, however long the chain of 3000 names gets.
  for (int i = 1; i < 3000; ++i) chain += " & p" + std::to_string(i);
  // The reader is called directly to see its return code, and the deep tree is not printed.
  EXPECT_EQ(TeskParser_ReadKYVFromString(env, chain.c_str(), true, &parsed), 0);
  EXPECT_EQ(node_get_type(parsed), AND);
  // Right-nested implications pile up on the parser stack until it is full.
  std::string nested = "p";
  // Since -> groups to the right, nothing can be reduced before the last p: 6001 operands and 6000
  // arrows wait on the stack.
  for (int i = 0; i < 6000; ++i) nested += " -> p";
  clear_errors();
  // Running out of parser stack answers 1, as a syntax error does outside batch mode, and does not
  // crash or unwind.
  EXPECT_EQ(TeskParser_ReadKYVFromString(env, nested.c_str(), true, &parsed), 1);
  EXPECT_NE(errors().find("memory exhausted"), std::string::npos) << errors().substr(0, 200);
}

}  // namespace
