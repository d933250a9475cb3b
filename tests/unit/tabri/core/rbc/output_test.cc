/*
 * Checks the exact text of four circuit writers: s-expressions, SMV, daVinci terms and GDL graphs.
 * The fixture's helpers run a writer on a FILE and return what it wrote as a string. Operands
 * appear in the order the manager stores them, older nodes first, so the text depends on the
 * variables being created in index order. The two textual forms repeat shared nodes, while the two
 * graph forms name a node once and refer to it afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/tabri/core/rbc/rbc_test_env.h"

namespace {

using rbctest::capture_output;
using rbctest::TestEnv;

// Leaves a list, a node and a label open, which the tests close with "]))". The outer "[ " and "
// ]" are also added there.
const std::string kRoot = "l(\"root\",n(\"\",[a(\"OBJECT\",\"\"),a(\"_GO\",\"box\")],[ ";
// A complete term with an empty child list, so nothing is left to close.
std::string var_box(const std::string& name) {
  return "l(\"" + name + "\",n(\"\",[a(\"OBJECT\",\"" + name +
         "\"),a(\"COLOR\",\"#FFDDDD\"),a(\"BORDER\",\"double\"),a(\"_GO\",\"box\")],[]))";
}
// Opens a plain edge; its target follows and "))" closes it. The number counts edges in the order
// they are written, including edges that end in a reference.
std::string blue(int n) {
  return "l(\"e_" + std::to_string(n) + "\",e(\"\",[a(\"EDGECOLOR\",\"blue\")],";
}
// The dashed counterpart of blue(), expected where the edge leads to a complemented node.
std::string green(int n) {
  return "l(\"e_" + std::to_string(n) +
         "\",e(\"\",[a(\"EDGECOLOR\",\"green\"),a(\"EDGEPATTERN\",\"dashed\")],";
}
// Leaves its child list open for the outgoing edges. A gate under an edge ends with "]))" for
// itself and "))" for the edge, hence the "]))))" in the expected strings.
std::string gate(const std::string& name, const char* object, const char* colour) {
  return "l(\"" + name + "\",n(\"\",[a(\"OBJECT\",\"" + object + "\"),a(\"COLOR\",\"" + colour +
         "\"),a(\"FONTFAMILY\",\"lucida\"),a(\"_GO\",\"ellipse\")],[";
}

class OutputTest : public ::testing::Test {
 protected:
  OutputTest() : m(Rbc_ManagerAlloc(te.env, 10)) {
    // Variables in index order, so that serial numbers follow indices.
    for (int i = 0; i < 10; ++i) Rbc_GetIthVar(m, i);
  }
  ~OutputTest() override { Rbc_ManagerFree(m); }
  Rbc v(int i) { return Rbc_GetIthVar(m, i); }
  std::string sexpr(Rbc f) {
    return capture_output([&](FILE* out) { Rbc_OutputSexpr(m, f, out); });
  }
  std::string smv(Rbc f) {
    return capture_output([&](FILE* out) { Rbc_Output_print_in_smv_format(m, f, out); });
  }
  std::string davinci(Rbc f) {
    return capture_output([&](FILE* out) { Rbc_OutputDaVinci(m, f, out); });
  }
  std::string gdl(Rbc f) {
    return capture_output([&](FILE* out) { Rbc_OutputGdl(m, f, out); });
  }

  TestEnv te;
  Rbc_Manager* m;
};

TEST_F(OutputTest, SexprAndSmv) {
  Rbc x1 = v(1), x2 = v(2), x3 = v(3);
  Rbc a = Rbc_MakeAnd(m, x1, Rbc_MakeNot(m, x2), 0);
  Rbc iff = Rbc_MakeIff(m, x1, x2, 0);
  Rbc ite = Rbc_MakeIte(m, x1, x2, x3, 0);
  // A disjunction has no form of its own: it is stored, and so printed, as a negated conjunction
  // of negations. False likewise prints as the negation of true, the one constant node.
  struct Case {
    Rbc f;
    const char* sexpr;
    const char* smv;
  } cases[] = {
      {a, "(AND X1 (NOT X2))", "(X1 & (!X2))"},
      {iff, "(IFF X1 X2)", "(X1 <->X2)"},
      {ite, "(ITE X1 X2 X3)", "(X1 ? X2 : X3)"},
      {Rbc_MakeNot(m, ite), "(NOT (ITE X1 X2 X3))", "(!(X1 ? X2 : X3))"},
      {Rbc_MakeAnd(m, a, iff, 0), "(AND (AND X1 (NOT X2)) (IFF X1 X2))",
       "((X1 & (!X2)) & (X1 <->X2))"},
      {Rbc_GetZero(m), "(NOT TRUE)", "(! TRUE )"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sexpr(c.f), c.sexpr);
    EXPECT_EQ(smv(c.f), c.smv);
  }
  // Shared nodes are written in full at every occurrence.
  EXPECT_EQ(sexpr(Rbc_MakeOr(m, a, Rbc_MakeIff(m, a, x3, 0), 0)),
            "(NOT (AND (NOT (AND X1 (NOT X2))) (NOT (IFF X3 (AND X1 (NOT X2))))))");
}

TEST_F(OutputTest, DaVinci) {
  EXPECT_EQ(davinci(v(4)), "[ " + kRoot + blue(1) + var_box("x4") + "))" + "])) ]");
  // x1 & (x1 <-> x2): x1 is reached twice, the second time by reference.
  Rbc x1 = v(1), x2 = v(2);
  Rbc f = Rbc_MakeAnd(m, x1, Rbc_MakeIff(m, x1, x2, 0), 0);
  // Gate numbers follow the order of first arrival and count variables too: the conjunction is 1,
  // x1 takes 2, so the biconditional is iff_3. Edge 4 finds x1 already written and holds just
  // r("x1").
  std::string expected = "[ " + kRoot + blue(1) + gate("and_1", "AND", "#EEEEFF") + blue(2) +
                         var_box("x1") + "))" + "," + blue(3) + gate("iff_3", "IFF", "#CCCCD7") +
                         blue(4) + "r(\"x1\")))" + "," + blue(5) + var_box("x2") + "))" + "]))))" +
                         "]))))" + "])) ]";
  EXPECT_EQ(davinci(f), expected);
  // The last argument complements the result, which turns the root's edge into the dashed green
  // one.
  Rbc ite = Rbc_MakeIte(m, x1, x2, v(3), 1);
  EXPECT_EQ(davinci(ite), "[ " + kRoot + green(1) + gate("ite_1", "ITE", "#CCCCD7") + blue(2) +
                              var_box("x1") + "))," + blue(3) + var_box("x2") + "))," + blue(4) +
                              var_box("x3") + "))" + "]))))" + "])) ]");
}

TEST_F(OutputTest, Gdl) {
  Rbc inner = Rbc_MakeAnd(m, v(1), v(2), 0);
  Rbc f = Rbc_MakeAnd(m, inner, v(3), 0);
  // An edge line comes before the node it leads to. x3 is older than the inner conjunction, so it
  // is visited first and takes number 2, which makes the inner gate and_3.
  EXPECT_EQ(gdl(f),
            "graph: {\n"
            "    node: { title: \"and_1\" }\n"
            "edge: { sourcename: \"and_1\" targetname: \"x3\" }\n"
            "    node: { title: \"x3\" }\n"
            "edge: { sourcename: \"and_1\" targetname: \"and_3\" }\n"
            "    node: { title: \"and_3\" }\n"
            "edge: { sourcename: \"and_3\" targetname: \"x1\" }\n"
            "    node: { title: \"x1\" }\n"
            "edge: { sourcename: \"and_3\" targetname: \"x2\" }\n"
            "    node: { title: \"x2\" }\n"
            "}");
  // A node reached again only gets an edge.
  Rbc g = Rbc_MakeIff(m, inner, v(1), 0);
  EXPECT_EQ(gdl(g),
            "graph: {\n"
            "    node: { title: \"iff_1\" }\n"
            "edge: { sourcename: \"iff_1\" targetname: \"x1\" }\n"
            "    node: { title: \"x1\" }\n"
            "edge: { sourcename: \"iff_1\" targetname: \"and_3\" }\n"
            "    node: { title: \"and_3\" }\n"
            "edge: { sourcename: \"and_3\" targetname: \"x1\" }\n"
            "edge: { sourcename: \"and_3\" targetname: \"x2\" }\n"
            "    node: { title: \"x2\" }\n"
            "}");
}

}  // namespace
