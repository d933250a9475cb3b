// The extended language's printers, normaliser and predicate nodes.
#include <string>

#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "tabri/core/node/tabriNode.h"
#include "unit/tabri/core/tabri_test_env.h"
#include "korvu/core/node/node_env.h"

namespace {

// Builds expression nodes by hand and checks what the master printers, the master normaliser and
// the predicate constructor make of them. The printing tests pick a printer by its environment
// key, so one table of nodes can go through several printers and be compared with exact text. The
// other tests compare nodes by address, which works because node() hands back the shared node for
// a given kind and children. The last test shuts the node package down itself and looks at which
// walkers stay registered.
class TabriNodeTest : public TabriTest {
 protected:
  node_ptr num(int n) { return node(NUMBER, NODE_FROM_INT(n)); }
  // The operand goes on the left and the bounds go on the right as a TWODOTS pair. For example,
  // interval(G, a, num(2), num(5)) builds G(a, TWODOTS(2, 5)), which is expected to print as " G
  // [2,5] a".
  node_ptr interval(int kind, node_ptr operand, node_ptr lo, node_ptr hi) {
    return node(kind, operand, node(TWODOTS, lo, hi));
  }
  node_ptr inf() { return node(PLUS_INFINITY, nullptr); }
  // A null result from sprint_node becomes "<failed>", so a printer failure shows up as a text
  // mismatch; building a std::string from a null pointer would be undefined. The text is copied
  // into res before the buffer is released.
  std::string print_with(const char* key, node_ptr n) {
    char* text = sprint_node(MASTER_PRINTER(KorvuEnv_get_value(env, key)), n);
    std::string res = text == nullptr ? "<failed>" : text;
    MMfree(text);
    return res;
  }
};

TEST_F(TabriNodeTest, InfixPrinting) {
  node_ptr a = name("a");
  node_ptr b = name("b");
  const struct {
    node_ptr n;
    // The closing bracket follows the upper bound: TWODOTS(2, +oo) ends in ")" and TWODOTS(2, 5)
    // ends in "]". For BOUNDED_U and BOUNDED_S the plain operator node is the left child and the
    // interval the right one, and the printer moves the interval in between the two operands.
    const char* text;
  } cases[] = {
      {interval(G, a, num(2), inf()), " G [2,+oo) a"},
      {interval(G, a, num(2), num(5)), " G [2,5] a"},
      {interval(O, node(AND, a, b), num(0), num(1)), " O [0,1] (a & b)"},
      {interval(F, a, num(1), inf()), " F [1,+oo) a"},
      // Bounded until and since read back only when an unbounded interval
      // is half open.
      {node(BOUNDED_U, node(U, a, b), node(TWODOTS, num(2), inf())), "((a) U [2,+oo) (b))"},
      {node(BOUNDED_S, node(S, a, b), node(TWODOTS, num(0), inf())), "((a) S [0,+oo) (b))"},
      {node(BOUNDED_U, node(U, a, b), node(TWODOTS, num(1), num(3))), "((a) U [1,3] (b))"},
      // An unbounded operator under one of the same priority is bracketed.
      {node(X, node(G, a)), " X ( G a)"},
      {node(AT_NEXT, a, b), "(a @F~ b)"},
      {node(AT_LAST, node(PLUS, a, num(1)), b), "(a + 1 @O~ b)"},
      {node(NFUNCTION_TYPE, node(CONS, node(INT, nullptr), node(CONS, node(INT, nullptr), nullptr)),
            node(REAL, nullptr)),
       "integer, integer(real)"},
      {node(FUN, a), "FUN a"},
      {node(CONTINUOUS, nullptr), "continuous"},
      {node(INTARRAY_TYPE, node(REAL, nullptr)), "array integer of real"},
      {node(FLOOR, a), "floor(a)"},
      {inf(), "+oo"},
      {nullptr, ""},
      {NODE_NO_VALUE, "*no value*"},
  };
  // Both infix printers must give the same text, down to the leading space of the unary temporal
  // operators, so a change made to just one of them fails here.
  for (const auto& c : cases) {
    EXPECT_EQ(print_with(ENV_WFF_PRINTER, c.n), c.text);
    EXPECT_EQ(print_with(ENV_IWFF_PRINTER, c.n), c.text);
  }
}

TEST_F(TabriNodeTest, SexpPrinting) {
  // Whitespace is part of the expected text and differs by kind: FLOOR ends in one newline, while
  // MIRROR and PRED start with a newline and a space and end in two newlines. Null children differ
  // too: FUN with a null left child prints its right child under CDR, whereas NFUNCTION with a
  // null right child prints "( Nil )".
  const struct {
    node_ptr n;
    const char* text;
  } cases[] = {
      {nullptr, " Nil "},
      {node(INT, nullptr), "(INT)\n"},
      {inf(), "(PLUS_INFINITY)\n"},
      {node(FLOOR, node(REAL, nullptr)), "\n(FLOOR (REAL)\n)\n"},
      {node(AT_NEXT, node(INT, nullptr), node(REAL, nullptr)), "\n(AT_NEXT (INT)\n(REAL)\n)\n"},
      {node(MIRROR, node(CONTINUOUS, nullptr)), "\n (MIRROR (CONTINUOUS)\n)\n\n"},
      {node(FUN, nullptr, node(INT, nullptr)), "\n(FUN (CDR (INT)\n))\n\n"},
      {node(NFUNCTION, node(INT, nullptr), nullptr), "\n(NFUNCTION (INT)\n( Nil ))\n"},
      {node(PRED, node(INT, nullptr), node(REAL, nullptr)), "\n (PRED (INT)\n(REAL)\n)\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(print_with(ENV_SEXP_PRINTER, c.n), c.text);
  // Core kinds go to the core printer.
  EXPECT_EQ(print_with(ENV_SEXP_PRINTER, node(TRUE, nullptr)), "(TRUE)\n");
}

TEST_F(TabriNodeTest, NormalisingSharesTheTimedOperators) {
  auto* nodes = node_env_node_mgr(env);
  auto* normalizer = node_env_normalizer(env);
  // NodeMgr_new_node makes a new node without looking for an equal one, so these three nodes start
  // out at other addresses than the ones node() returns.
  node_ptr fresh_inf = NodeMgr_new_node(nodes, PLUS_INFINITY, nullptr, nullptr);
  node_ptr fresh_and = NodeMgr_new_node(nodes, AND, name("a"), name("b"));
  node_ptr fresh = NodeMgr_new_node(nodes, AT_LAST, fresh_inf, fresh_and);
  // This compares addresses. The expected node has shared children, so the result can match only
  // if the walk replaced the children as well as the root. The AND below AT_LAST also makes the
  // walk pass through a core kind.
  EXPECT_EQ(MasterNormalizer_normalize_node(normalizer, fresh),
            node(AT_LAST, inf(), node(AND, name("a"), name("b"))));
  EXPECT_EQ(MasterNormalizer_normalize_node(normalizer, nullptr), nullptr);
}

TEST_F(TabriNodeTest, PredicatesAreSharedAndNamedByTheirText) {
  node_ptr expr = node(AND, name("a"), name("b"));
  // No name is given here, so the predicate gets one made from its expression: a DOT with an empty
  // context whose text is "(a & b)". The time is part of the identity, so 3 and 4 give different
  // nodes while a repeated 3 gives the same one.
  node_ptr p = pred_create(env, nullptr, expr, 3);
  EXPECT_EQ(pred_create(env, nullptr, expr, 3), p);
  EXPECT_NE(pred_create(env, nullptr, expr, 4), p);
  EXPECT_EQ(pred_get_time(p), 3);
  EXPECT_EQ(pred_get_expr(p), expr);
  EXPECT_EQ(pred_get_eqdef(p), node(EQDEF, pred_get_name(p), expr));
  EXPECT_EQ(node_get_type(pred_get_name(p)), DOT);
  EXPECT_EQ(car(pred_get_name(p)), nullptr);
  EXPECT_EQ(print(pred_get_name(p)), "(a & b)");
  // A name passed in is kept as it is, and no text is made from the expression.
  node_ptr named = pred_create(env, name("p"), expr, 0);
  EXPECT_EQ(pred_get_name(named), name("p"));
}

TEST_F(TabriNodeTest, QuitTakesTheExtendedWalkersOut) {
  const struct {
    const char* key;
    const char* extended;
    const char* core;
  } cases[] = {
      {ENV_IWFF_PRINTER, "Tabri Printer IWff", "Core IWff Printer"},
      {ENV_NORMALIZER, "Tabri Normalizer", "Core Normalizer"},
  };
  // The master is looked up again on each call, so the checks after the shut-down see what the
  // environment holds at that point.
  auto master = [&](const char* key) { return MASTER_NODE_WALKER(KorvuEnv_get_value(env, key)); };
  for (const auto& c : cases) {
    // Finding the walkers first gives the later null checks their meaning; a misspelt name would
    // otherwise pass as a removed walker.
    EXPECT_NE(MasterNodeWalker_get_walker(master(c.key), c.extended), nullptr) << c.extended;
  }
  // The timed package, started last, stands in the extended printers'
  // places; it prints on after the extended layer has gone.
  const char* timed[][2] = {{ENV_WFF_PRINTER, "Timed Wff Printer"},
                            {ENV_SEXP_PRINTER, "Timed Sexp Printer"}};
  for (const auto& t : timed) {
    EXPECT_NE(MasterNodeWalker_get_walker(master(t[0]), t[1]), nullptr) << t[1];
  }
  TabriNodePkg_quit(env);
  for (const auto& c : cases) {
    EXPECT_EQ(MasterNodeWalker_get_walker(master(c.key), c.extended), nullptr) << c.extended;
  }
  for (const auto& t : timed) {
    EXPECT_NE(MasterNodeWalker_get_walker(master(t[0]), t[1]), nullptr) << t[1];
  }
  // The core printers are not put back; the normaliser never left.
  EXPECT_EQ(MasterNodeWalker_get_walker(master(ENV_WFF_PRINTER), "Core Wff Printer"), nullptr);
  EXPECT_NE(MasterNodeWalker_get_walker(master(ENV_NORMALIZER), "Core Normalizer"), nullptr);
  // The timed printers print the shut-down's messages.
}

}  // namespace
