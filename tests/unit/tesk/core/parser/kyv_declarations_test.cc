// The kyv grammar of contract models: components, every declaration form,
// parametric declarations, and the lines the compilation reports with.

#include <gtest/gtest.h>

#include "unit/tesk/core/parser/kyv_test_env.h"

namespace {

// Pins down the trees that the kyv grammar builds for contract models, property names and
// parameter assignments. Each text is parsed, the tree is printed as a string and compared with a
// literal; a rejected text gives <fail>. In the printed form a missing right child is left out and
// a missing left child shows as nil. The tree of the latest parse stays in parsed, which the line
// number checks walk afterwards, so they must directly follow the parse they are about.
class KyvSpecTest : public KyvTest {};

// The left child of the root is the required time domain, or nil without a @requires header. A
// component named just system becomes a bare SYSTEM, while m system keeps its name as SYSTEM(m).
// The right child of a component pairs the interface declarations with the refinement.
TEST_F(KyvSpecTest, HeadersAndComponents) {
  EXPECT_EQ(spec("COMPONENT c INTERFACE"), "CONS(nil,CONS(COMPONENT(c,CONS)))");
  EXPECT_EQ(spec("@requires discrete-time COMPONENT system INTERFACE"),
            "CONS(REQUIRES_DISCRETE,CONS(COMPONENT(SYSTEM,CONS)))");
  EXPECT_EQ(spec("@requires hybrid-time COMPONENT m system INTERFACE COMPONENT a INTERFACE"),
            "CONS(REQUIRES_HYBRID,CONS(COMPONENT(SYSTEM(m),CONS),CONS(COMPONENT(a,CONS))))");
  EXPECT_EQ(spec("@requires timed-domain COMPONENT c INTERFACE ASYNC REFINEMENT"),
            "CONS(REQUIRES_TIMED,CONS(COMPONENT(c,CONS(nil,ASYNC_REFINEMENT))))");
  // At least one component is needed, and a component needs its INTERFACE keyword.
  EXPECT_EQ(spec(""), "<fail>");
  EXPECT_EQ(spec("-- nothing but a comment\n"), "<fail>");
  EXPECT_EQ(spec("COMPONENT c"), "<fail>");
}

// The first child of DIRECTED tells the direction: 2 for IN or INPUT, 3 for OUT or OUTPUT, 4 when
// none is written. The word PORT changes nothing. A guard wraps the declaration in PARAM_PORT, for
// ports and parameters alike.
TEST_F(KyvSpecTest, InterfaceDeclarations) {
  // A contract with a guard or an index becomes PARAM_CONTRACT, whose head holds the name, then
  // the pair of index and guard, then the range. With only a guard the index is nil: k if n > 1
  // gives CONS(nil,GT(n,1)). The index in the tree is the one in brackets, so forall j beside [i]
  // still gives i. A size such as k[2] is no index and stays a plain CONTRACT.
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"x : boolean;", "CONS(DIRECTED(4,PORT(x,BOOLEAN)))"},
      {"INPUT PORT x : integer; OUT y : real; IN z : continuous; OUTPUT PORT e : event;",
       "CONS(DIRECTED(2,PORT(x,INT)),CONS(DIRECTED(3,PORT(y,REAL)),CONS(DIRECTED(2,PORT(z,"
       "CONTINUOUS)),"
       "CONS(DIRECTED(3,PORT(e,EVENT))))))"},
      {"IN x : clock if n > 0;", "CONS(PARAM_PORT(DIRECTED(2,PORT(x,CLOCK)),GT(n,0)))"},
      {"PARAMETER n : integer;", "CONS(PARAMETER(n,INT))"},
      {"PARAMETER n : 0..3 if m = 1;", "CONS(PARAM_PORT(PARAMETER(n,TWODOTS(0,3)),EQUAL(m,1)))"},
      {"PARAMETER f : integer * boolean -> real;",
       "CONS(PARAMETER(f,NFUNCTION_TYPE(CONS(INT,CONS(BOOLEAN)),REAL)))"},
      {"TIMER t : time elapsed since p;", "CONS(TIMER(t,p))"},
      {"DELAY d : delay between (p, q);", "CONS(DELAY(d,CONS(p,q)))"},
      {"CONTRACT k assume: TRUE; guarantee: G p;", "CONS(CONTRACT(k,CONS(TRUE,G(p))))"},
      {"CONTRACT k[2] assume: a; guarantee: b;", "CONS(CONTRACT(ARRAY(k,2),CONS(a,b)))"},
      {"CONTRACT k if n > 1 assume: a; guarantee: b;",
       "CONS(PARAM_CONTRACT(CONS(k,CONS(CONS(nil,GT(n,1)))),CONS(a,b)))"},
      {"CONTRACT k [i] (forall j, 0 <= i < n) assume: a[i]; guarantee: b;",
       "CONS(PARAM_CONTRACT(CONS(k,CONS(CONS(i),CONS(LE(0,i),LT(i,n)))),CONS(ARRAY(a,i),b)))"},
      {"CONTRACT k [i] (for all i, 0 <= i < n) if i > 0 assume: a; guarantee: b;",
       "CONS(PARAM_CONTRACT(CONS(k,CONS(CONS(i,GT(i,0)),CONS(LE(0,i),LT(i,n)))),CONS(a,b)))"},
      {"PROVIDED OPERATION op(IN a : boolean, OUT b : integer) : void;",
       "CONS(PROVIDED(OPERATION(op,CONS(CONS(DIRECTED(2,PORT(a,BOOLEAN)),CONS(DIRECTED(3,PORT(b,"
       "INT)))),"
       "VOID))))"},
      {"REQUIRED OPERATION PORT op() : word[8];",
       "CONS(REQUIRED(OPERATION(op,CONS(nil,UNSIGNED_WORD(8)))))"},
      {"DEFINE d := a & b;", "CONS(DEFINE(EQDEF(d,AND(a,b))))"},
      {"PARAMETER ASSUMPTIONS n > 0", "CONS(PARAM_ASSUMPTIONS(GT(n,0)))"},
      {"PARAMETER ASSUMPTIONS n > 0; x : boolean;",
       "CONS(PARAM_ASSUMPTIONS(GT(n,0)),CONS(DIRECTED(4,PORT(x,BOOLEAN))))"},
      {"ASSERTION NAME a.p := G q;", "CONS(LTLSPEC(EQDEF(DOT(a,p),G(q))))"},
  };
  for (const auto& c : cases) EXPECT_EQ(interface(c.text), c.tree) << c.text;
}

// An array size in parentheses is lowered by one only when it is a literal: (4) gives 0..3, while
// 4 gives 0..4 and (2+2) gives 0..PLUS(2,2). A sum as upper bound of a range needs parentheses.
// Enumeration values are listed in reverse, and there -2 is a constant, whereas -1 as a range
// bound is UMINUS(1).
TEST_F(KyvSpecTest, Types) {
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"signed word[4]", "SIGNED_WORD(4)"},
      {"unsigned word[4]", "UNSIGNED_WORD(4)"},
      {"-1..n + 1", "<fail>"},
      {"-1..(n + 1)", "TWODOTS(UMINUS(1),PLUS(n,1))"},
      {"{a, b.c, -2, TRUE}", "SCALAR(CONS(TRUE,CONS(-2,CONS(DOT(b,c),CONS(a)))))"},
      {"array word[2] of boolean", "WORDARRAY_TYPE(2,BOOLEAN)"},
      {"array integer of real", "INTARRAY_TYPE(REAL)"},
      {"array 1..3 of boolean", "ARRAY_TYPE(TWODOTS(1,3),BOOLEAN)"},
      {"array (4) of boolean", "ARRAY_TYPE(TWODOTS(0,3),BOOLEAN)"},
      {"array 4 of boolean", "ARRAY_TYPE(TWODOTS(0,4),BOOLEAN)"},
      {"array (2+2) of boolean", "ARRAY_TYPE(TWODOTS(0,PLUS(2,2)),BOOLEAN)"},
      {"array (2) of array 0..1 of Boolean",
       "ARRAY_TYPE(TWODOTS(0,1),ARRAY_TYPE(TWODOTS(0,1),BOOLEAN))"},
  };
  for (const auto& c : cases) {
    const std::string out = interface(std::string("x : ") + c.text + ";");
    // A rejected type leaves no port around it, so <fail> is expected as it stands.
    const std::string expected = std::string(c.tree) == "<fail>"
                                     ? "<fail>"
                                     : "CONS(DIRECTED(4,PORT(x," + std::string(c.tree) + ")))";
    EXPECT_EQ(out, expected) << c.text;
  }
}

// An array of subcomponents keeps the component type beside the instance name; its ARRAY_TYPE only
// carries the range and has BOOLEAN as element. Here the size (3) gives 0..3, unlike the array
// types of ports, where a literal in parentheses is lowered.
TEST_F(KyvSpecTest, RefinementDeclarations) {
  // The right child of PARAM_CONNECTION is the guard alone, the wrapped list of ranges alone, or a
  // DOT joining guard and ranges. In REFINEDBY a range without parentheses hangs directly under
  // REFINEDBY_BODY, while one in parentheses is wrapped in a list, so code reading these trees
  // meets both shapes.
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"SUB s : Ty;", "CONS(SUB(s,Ty))"},
      {"SUB s[2] : Ty;", "CONS(SUB(ARRAY(s,2),Ty))"},
      {"SUB s : array (3) of Ty;", "CONS(SUB_ARRAY(CONS(s,Ty),ARRAY_TYPE(TWODOTS(0,3),BOOLEAN)))"},
      {"SUB s : array (n + 1) of Ty if n > 0;",
       "CONS(PARAM_SUB(SUB_ARRAY(CONS(s,Ty),ARRAY_TYPE(TWODOTS(0,PLUS(n,1)),BOOLEAN)),GT(n,0)))"},
      {"CONNECTION s.x := y;", "CONS(CONNECTION(DOT(s,x),y))"},
      {"CONNECTION s[i].x := y[i] if n > 0 for 0 <= i < n;",
       "CONS(PARAM_CONNECTION(CONS(DOT(ARRAY(s,i),x),ARRAY(y,i)),DOT(GT(n,0),CONS(CONS(CONS(LE(0,i)"
       ","
       "LT(i,n)))))))"},
      {"CONNECTION a := b if n > 0;", "CONS(PARAM_CONNECTION(CONS(a,b),GT(n,0)))"},
      {"CONNECTION a[i][j] := b for 0 <= i < n, 0 <= j < m;",
       "CONS(PARAM_CONNECTION(CONS(ARRAY(ARRAY(a,i),j),b),CONS(CONS(CONS(LE(0,i),LT(i,n)),CONS("
       "CONS(LE(0,j),"
       "LT(j,m)))))))"},
      {"CONTRACT k REFINEDBY s.k1, s.k2;", "CONS(REFINEDBY(k,CONS(DOT(s,k1),CONS(DOT(s,k2)))))"},
      {"CONTRACT k[1] REFINEDBY s.k;", "CONS(REFINEDBY(ARRAY(k,1),CONS(DOT(s,k))))"},
      {"CONTRACT k [i] (forall i, 0 <= i < n) REFINEDBY s[i].k;",
       "CONS(REFINEDBY(CONS(k,CONS(CONS(i),CONS(LE(0,i),LT(i,n)))),CONS(DOT(ARRAY(s,i),k))))"},
      {"CONTRACT k if n > 0 REFINEDBY s.k;",
       "CONS(REFINEDBY(CONS(k,CONS(CONS(nil,GT(n,0)))),CONS(DOT(s,k))))"},
      {"CONTRACT k REFINEDBY s[i].k for 0 <= i < n, t.k if b, u.k if (n > 1) (for 0 < j < 2);",
       "CONS(REFINEDBY(k,CONS(REFINEDBY_BODY(DOT(ARRAY(s,i),k),CONS(LE(0,i),LT(i,n))),"
       "CONS(REFINEDBY_BODY(CONS(DOT(t,k),b)),CONS(REFINEDBY_BODY(CONS(DOT(u,k),GT(n,1)),"
       "CONS(CONS(CONS(LT(0,j),LT(j,2))))))))))"},
      {"CONTRACT k REFINEDBY s.k (for 0 <= i < n);",
       "CONS(REFINEDBY(k,CONS(REFINEDBY_BODY(DOT(s,k),CONS(CONS(CONS(LE(0,i),LT(i,n))))))))"},
      {"CONSTRAINT G p", "CONS(CONSTRAINT(G(p)))"},
      {"CONSISTENCY NAME c := s.k, t.k;", "CONS(CONSISTENCY(c,CONS(DOT(s,k),CONS(DOT(t,k)))))"},
      {"POSSIBILITY NAME p := F q GIVEN s.k;", "CONS(POSSIBILITY(p,CONS(F(q),CONS(DOT(s,k)))))"},
      {"ENTAILMENT NAME e := G q BY s.k;", "CONS(ENTAILMENT(e,CONS(G(q),CONS(DOT(s,k)))))"},
      {"DEFINE s.d := 1;", "CONS(DEFINE(EQDEF(DOT(s,d),1)))"},
      {"ASSERTION NAME a := G q;", "CONS(LTLSPEC(EQDEF(a,G(q))))"},
      {"VAR v : boolean INIT v; INVAR v | !v TRANS next(v) = v; FAIRNESS v",
       "CONS(VAR(v,BOOLEAN),CONS(INIT(v),CONS(INVAR(OR(v,NOT(v))),CONS(TRANS(EQUAL(NEXT(v),v)),"
       "CONS(JUSTICE(v))))))"},
  };
  for (const auto& c : cases) EXPECT_EQ(refinement(c.text), c.tree) << c.text;
}

TEST_F(KyvSpecTest, DeclarationsCarryTheLinesOfTheirTokens) {
  const char* text =
      "COMPONENT c INTERFACE\n"             // 1
      "  IN x\n"                            // 2
      "  : boolean;\n"                      // 3
      "  PARAMETER n : integer if n > 0\n"  // 4
      "  ;\n"                               // 5
      "REFINEMENT\n"                        // 6
      "  SUB s : array (3)\n"               // 7
      "  of Ty;\n"                          // 8
      "  SUB t : Ty\n"                      // 9
      "  if n > 1;\n";                      // 10
  // The walk below reads parsed, so the test has to stop here if the text was rejected.
  ASSERT_NE(spec(text), "<fail>");
  // The left child of the root is the time domain, so the components start in its cdr.
  node_ptr component = car(cdr(parsed));
  EXPECT_EQ(node_get_lineno(component), 1);
  node_ptr port = car(car(cdr(component)));
  EXPECT_EQ(node_get_lineno(port), 3);
  EXPECT_EQ(node_get_lineno(cdr(port)), 3);
  node_ptr param = car(cdr(car(cdr(component))));
  EXPECT_EQ(node_get_lineno(param), 5);
  // The right child of the pair is the refinement node, and its car is the list of declarations.
  node_ptr refinement = car(cdr(cdr(component)));
  EXPECT_EQ(node_get_lineno(car(refinement)), 8);        // the SUB array: "of"
  EXPECT_EQ(node_get_lineno(car(cdr(refinement))), 10);  // the guarded SUB: "if"
}

TEST_F(KyvSpecTest, ErrorsInSpecificationsGiveTheirLine) {
  clear_errors();
  EXPECT_EQ(spec("COMPONENT c INTERFACE\n  x : boolean\n  y : boolean;"), "<fail>");
  EXPECT_EQ(errors(), "\nline 3: at token \"y\": syntax error\n");
  // The words in and union cannot name a port, and a contract or subcomponent needs its final
  // semicolon even at the end of the text.
  for (const char* text : {"COMPONENT c INTERFACE REFINE x;", "COMPONENT c INTERFACE in : boolean;",
                           "COMPONENT c INTERFACE union : boolean;",
                           "COMPONENT c INTERFACE CONTRACT k assume: a; guarantee: b",
                           "COMPONENT c INTERFACE REFINEMENT SUB s : T"}) {
    EXPECT_EQ(spec(text), "<fail>") << text;
  }
}

// Ranges follow the name or assignment as a list, with or without parentheses around the for.
TEST_F(KyvSpecTest, PropertyNamesAndParameterAssignments) {
  const auto props = [&](const char* text) {
    return run([&] { return TeskParser_ReadPropIdsFromString(env, text, &parsed); });
  };
  const auto params = [&](const char* text) {
    return run([&] { return TeskParser_ReadParamAssignmentsFromString(env, text, &parsed); });
  };
  EXPECT_EQ(props("a, s.b[1]"), "CONS(a,CONS(ARRAY(DOT(s,b),1)))");
  // Signed bounds are read as constants: +3 becomes 3 and -1 stays one number.
  EXPECT_EQ(props("a for -1 <= i < +3"), "CONS(CONS(a,CONS(CONS(LE(-1,i),LT(i,3)))))");
  EXPECT_EQ(props("a (for 0 <= i < 2, 0 < j <= 1)"),
            "CONS(CONS(a,CONS(CONS(LE(0,i),LT(i,2)),CONS(CONS(LT(0,j),LE(j,1))))))");
  // Ranges of property names take integer bounds only, while those of assignments also accept a
  // symbol such as m.
  EXPECT_EQ(props("a for 0 <= i < n"), "<fail>");
  EXPECT_EQ(props(""), "<fail>");
  // A negative value is one (the automatic instantiation writes them);
  // a minus before anything but an integer is not.
  EXPECT_EQ(params("n = 3, m = -1, s.k = TRUE"),
            "CONS(PARAM_ASSIGNMENT(EQDEF(n,3)),CONS(PARAM_ASSIGNMENT(EQDEF(m,-1)),CONS(PARAM_"
            "ASSIGNMENT(EQDEF(DOT(s,k),TRUE)))))");
  EXPECT_EQ(params("n = 3, m = -TRUE"), "<fail>");
  EXPECT_EQ(params("n = 3, s.k = TRUE"),
            "CONS(PARAM_ASSIGNMENT(EQDEF(n,3)),CONS(PARAM_ASSIGNMENT(EQDEF(DOT(s,k),TRUE))))");
  EXPECT_EQ(params("n[i] = 2 for 0 <= i < 3"),
            "CONS(PARAM_ASSIGNMENT(EQDEF(ARRAY(n,i),2),CONS(CONS(LE(0,i),LT(i,3)))))");
  EXPECT_EQ(params("n[i][j] = 2 (for 0 <= i < 3, 0 <= j < m)"),
            "CONS(PARAM_ASSIGNMENT(EQDEF(ARRAY(ARRAY(n,i),j),2),CONS(CONS(LE(0,i),LT(i,3)),CONS("
            "CONS(LE(0,j),"
            "LT(j,m))))))");
  ASSERT_EQ(params("n\n=\n3"), "CONS(PARAM_ASSIGNMENT(EQDEF(n,3)))");
  EXPECT_EQ(node_get_lineno(car(parsed)), 2);
  EXPECT_EQ(node_get_lineno(car(car(parsed))), 2);
}

}  // namespace
