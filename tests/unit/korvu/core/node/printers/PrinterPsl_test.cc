// The PSL printer: PSL forms in PSL syntax, core parts through the core
// printer, and the kinds it refuses.

#include <gtest/gtest.h>

#include "korvu/core/parser/psl/pslNode.h"
#include "unit/korvu/core/node/expr_test_env.h"

namespace {

class PrinterPslTest : public ExprTestEnv {
 protected:
  // Both children default to null, so a kind without operands, such as PSL_INF, needs just its
  // kind.
  node_ptr psl(int kind, node_ptr a = nullptr, node_ptr b = nullptr) { return find(kind, a, b); }
  // PSL_SERE is what prints as braces: braces(atom("a")) gives {a}.
  node_ptr braces(node_ptr e) { return psl(PSL_SERE, e); }
};

// Nodes have two children, so a third operand is packed in a COLON: in PSL_ITE the left child is
// COLON(a, 1) and the right one is 2, which prints as a ? 1 : 2. An operand that brings its own
// braces gets no parentheses, hence always {a} beside always (a).
TEST_F(PrinterPslTest, Forms) {
  node_ptr a = atom("a");
  node_ptr b = atom("b");
  node_ptr sa = braces(a);
  node_ptr sb = braces(b);
  const struct {
    node_ptr node;
    const char* text;
  } cases[] = {
      {braces(psl(PSL_SERECONCAT, sa, sb)), "{{a}; {b}}"},
      {psl(PSL_SEREFUSION, sa, sb), "{{a} : {b}}"},
      {psl(PSL_SERECOMPOUND, psl(OR, sa, sb)), "{{a} | {b}}"},
      {psl(PSL_SERECOMPOUND, psl(PSL_AND, sa, sb)), "{{a} && {b}}"},
      {psl(PSL_SEREREPEATED, psl(PSL_LBSPLAT, sa), num(2)), "{{a}[*2]}"},
      {psl(PSL_SEREREPEATED, psl(PSL_LBPLUSRB)), "{[+]}"},
      {psl(PSL_PIPEMINUSGT, psl(COLON, sa, sb)), "({a} |-> {b})"},
      {psl(PSL_PIPEEQGT, psl(COLON, sa, sb), psl(NOT)), "({a} |=> {b}!)"},
      {psl(PSL_ALWAYS, a), "always (a)"},
      {psl(PSL_ALWAYS, sa), "always {a}"},
      {psl(PSL_REPLPROP, psl(PSL_FORALL, atom("i"), psl(SETIN, nullptr, psl(BOOLEAN))), a),
       "( forall i in boolean : a )"},
      {psl(PSL_NEXT_EVENT, a, psl(COLON, num(3), b)), "next_event (b) [3] (a)"},
      {psl(PSL_NEXT, a), "next (a)"},
      {psl(PSL_X, a, psl(COLON, num(2))), "X [2] (a)"},
      {psl(PSL_UNTILBANG_, a, b), "(a until!_ b)"},
      {psl(PSL_OR, a, b), "(a || b)"},
      {psl(PSL_RANGE, num(1), psl(PSL_INF)), "1:inf"},
      {psl(PSL_ITE, psl(COLON, a, num(1)), num(2)), "a ? 1 : 2"},
      {psl(PSL_BITSELECTION, a, psl(COLON, num(3), num(0))), "select(a, 3, 0)"},
      {psl(PSL_TILDE, a), "~(a)"},
  };
  for (const auto& c : cases) EXPECT_EQ(print(c.node), c.text);
}

// The two PSL_LB kinds do print in the table above, but there they sit under PSL_SEREREPEATED; at
// the top of a tree they are refused.
TEST_F(PrinterPslTest, RefusesKindsWithoutAForm) {
  for (int kind : {static_cast<int>(PSL_NODE_FIRST), static_cast<int>(PSL_LBSPLAT),
                   static_cast<int>(PSL_LBPLUSRB)}) {
    bool unwound = false;
    // ErrorMgr_protect returns false when the body was left through an error, so the loop can go
    // on to the next kind.
    const bool ok = ErrorMgr_protect(errmgr, [&] { print(find(kind, atom("a"))); });
    unwound = !ok;
    EXPECT_TRUE(unwound) << kind;
  }
  // The error text gathers over the whole loop and is searched once, after it; the check made for
  // each kind is the unwound flag.
  EXPECT_NE(errors().find("printer_psl_print_node: not supported type"), std::string::npos);
}

}  // namespace
