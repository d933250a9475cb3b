// The conjunct iterator, the synchronisation expressions and the hybrid
// printers.
#include <string>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

// Checks three views of hybrid expressions: splitting a conjunction into its parts, building
// synchronisation nodes and reading them back, and printing nodes as text. Nodes come from the
// manager's find call, so equal content means the same pointer and the tests can compare pointers
// directly. Only the normaliser check makes unshared nodes on purpose.
class SenvilExprTest : public ZemoEnvTest {
 protected:
  node_ptr atom(const char* text) { return sym_intern(env, text); }
  node_ptr node(int kind, node_ptr l, node_ptr r) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }
  // Follows the iterator's protocol: test for emptiness, read the current conjunct, then advance.
  // A null expression starts out empty, so the body is never entered.
  std::vector<node_ptr> conjuncts(node_ptr e) {
    std::vector<node_ptr> out;
    SenvilExprIter_ptr it = SenvilExprIter_create(e);
    for (; !SenvilExprIter_is_empty(it); SenvilExprIter_next(it))
      out.push_back(SenvilExprIter_get_expr(it));
    SenvilExprIter_destroy(it);
    return out;
  }
  std::string printed(node_ptr n, const char* key = ENV_WFF_PRINTER) {
    char* text = sprint_node(MASTER_PRINTER(KorvuEnv_get_value(env, key)), n);
    std::string s = text;
    FREE(text);
    return s;
  }
};

TEST_F(SenvilExprTest, ConjunctsComeLeftToRight) {
  node_ptr a = atom("a"), b = atom("b"), c = atom("c"), d = atom("d");
  // Both operands are themselves conjunctions, so the walk has to open the right side as well as
  // the left.
  EXPECT_EQ(conjuncts(node(AND, node(AND, a, b), node(AND, c, d))),
            (std::vector<node_ptr>{a, b, c, d}));
  EXPECT_EQ(conjuncts(a), (std::vector<node_ptr>{a}));
  // An OR is not opened: the whole disjunction comes back as one conjunct.
  node_ptr either = node(OR, a, b);
  EXPECT_EQ(conjuncts(either), (std::vector<node_ptr>{either}));
  EXPECT_TRUE(conjuncts(nullptr).empty());
}

TEST_F(SenvilExprTest, SynchronisationsAreSharedAndReadBack) {
  node_ptr p1 = atom("p1"), p2 = atom("p2"), e1 = atom("e1"), e2 = atom("e2");
  node_ptr s = senvil_expr_sync(env, p1, p2, e1, e2, nullptr);
  EXPECT_EQ(senvil_expr_sync(env, p1, p2, e1, e2, nullptr), s);
  node_ptr pair = node(CONS, atom("x"), atom("y"));
  // The condition is part of the node's identity, so the same processes and events with a
  // condition give a different node.
  node_ptr with = senvil_expr_sync(env, p1, p2, e1, e2, pair);
  EXPECT_NE(with, s);
  EXPECT_EQ(senvil_expr_sync_get_condition(with), pair);
  EXPECT_EQ(senvil_expr_sync_get_condition(s), nullptr);
  EXPECT_EQ(senvil_expr_strong_sync_get_p2_event(s), e2);
  // A weak synchronisation carries one can-do element, holding both events and both guards, where
  // the strong one carries the two events. The condition accessor serves both kinds.
  node_ptr elem = senvil_expr_can_do_elem(env, e1, e2, atom("g1"), atom("g2"));
  node_ptr weak = senvil_expr_weak_sync(env, p1, p2, elem, nullptr);
  EXPECT_EQ(senvil_expr_sync_get_condition(weak), nullptr);
  EXPECT_EQ(senvil_expr_can_do_get_guard2(senvil_expr_weak_sync_get_can_do(weak)), atom("g2"));
  EXPECT_EQ(senvil_expr_sync_get_p1_name(weak), p1);
}

TEST_F(SenvilExprTest, PrintersWriteZemo) {
  node_ptr s = senvil_expr_sync(env, atom("p1"), atom("p2"), atom("e1"), atom("e2"), nullptr);
  EXPECT_EQ(printed(s), "SYNC p1, p2  EVENTS e1, e2; ");
  node_ptr cond = node(EQUAL, atom("x"), atom("y"));
  EXPECT_EQ(printed(senvil_expr_sync(env, atom("p1"), atom("p2"), atom("e1"), atom("e2"), cond)),
            "SYNC p1, p2  EVENTS e1, e2  CONDITION (x = y); ");
  // The events form a CONS list ended by null; parentheses appear once there are two or more.
  EXPECT_EQ(printed(node(EVENT, node(CONS, atom("a"), nullptr), nullptr)), "EVENT a");
  EXPECT_EQ(printed(node(EVENT, node(CONS, atom("a"), node(CONS, atom("b"), nullptr)), nullptr)),
            "EVENT (a, b)");
  EXPECT_EQ(printed(senvil_expr_der(env, atom("x"))), "der (x) ");
  EXPECT_EQ(printed(node(FLOW, atom("x"), nullptr), ENV_SEXP_PRINTER), "\n(FLOW (ATOM x)\n)");
  // Normalising equal fresh trees gives one shared node.
  NodeMgr_ptr nm = node_env_node_mgr(env);
  auto* norm = node_env_normalizer(env);
  // NodeMgr_new_node makes a separate node at each call, unlike the find call, so only
  // normalisation can bring these two together.
  node_ptr one = NodeMgr_new_node(nm, DER, atom("x"), nullptr);
  node_ptr two = NodeMgr_new_node(nm, DER, atom("x"), nullptr);
  EXPECT_EQ(MasterNormalizer_normalize_node(norm, one), MasterNormalizer_normalize_node(norm, two));
}

}  // namespace
