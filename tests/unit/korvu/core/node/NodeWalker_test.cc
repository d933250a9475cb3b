/*
 * Checks how node walkers claim ranges of node kinds and how a master keeps track of them. A
 * walker is created with a first kind, a number of kinds and a flag for null, and a master finds
 * registered walkers by name. Ownership follows registration: a master destroys the walkers still
 * registered with it, so the tests destroy the others themselves. Transformations hang on a single
 * walker and need no master.
 */
#include "korvu/core/node/NodeWalker_private.h"
#include "unit/korvu/core/node/expr_test_env.h"

namespace {

class NodeWalkerTest : public ExprTestEnv {};

TEST_F(NodeWalkerTest, RegistrationRefusesCollidingRanges) {
  MasterNodeWalker_ptr master = MasterNodeWalker_create(env);
  NodeWalker_ptr core = NodeWalker_create(env, "core", 100, 168, true);
  NodeWalker_ptr psl = NodeWalker_create(env, "psl", 1000, 62, true);
  // The core walker covers kinds 100 to 267 (100 + 168 - 1), so 200 to 210 falls inside it, while
  // 1000 to 1061 for psl is clear of both.
  NodeWalker_ptr clash = NodeWalker_create(env, "clash", 200, 11, false);
  EXPECT_TRUE(MasterNodeWalker_register_walker(master, core));
  EXPECT_TRUE(MasterNodeWalker_register_walker(master, psl));
  // Registering the same walker twice is just refused with false, whereas a range collision raises
  // an error, so the next call has to run under ErrorMgr_protect.
  EXPECT_FALSE(MasterNodeWalker_register_walker(master, core));
  EXPECT_FALSE(ErrorMgr_protect(errmgr, [&] { MasterNodeWalker_register_walker(master, clash); }));
  EXPECT_NE(errors().find("The walker 'clash' partition collides with the registered walker "
                          "'core'\n"),
            std::string::npos);
  EXPECT_EQ(MasterNodeWalker_get_walker(master, "psl"), psl);
  EXPECT_EQ(MasterNodeWalker_get_walker(master, "clash"), nullptr);

  // An unregistered walker is the caller's again; the master destroys the rest.
  EXPECT_EQ(MasterNodeWalker_unregister_walker(master, "psl"), psl);
  EXPECT_EQ(psl->master, nullptr);
  MasterNodeWalker_destroy(master);
  NodeWalker_destroy(psl);
  NodeWalker_destroy(clash);
}

TEST_F(NodeWalkerTest, CanHandleFollowsRangeAndNullFlag) {
  // The range is half open: 150 up to but not including 160.
  NodeWalker_ptr w = NodeWalker_create(env, "w", 150, 10, false);
  EXPECT_FALSE(NodeWalker_can_handle(w, nullptr));
  EXPECT_TRUE(NodeWalker_can_handle(w, find(TRUE)));  // 155
  EXPECT_FALSE(NodeWalker_can_handle(w, find(AND)));
  EXPECT_FALSE(NodeWalker_can_handle(w, find(CONS)));       // 149
  EXPECT_TRUE(NodeWalker_can_handle(w, find(IFTHENELSE)));  // 159
  EXPECT_FALSE(NodeWalker_can_handle(w, find(SIMPWFF)));    // 160
  NodeWalker_destroy(w);
  // The flag alone decides about null, whatever the range.
  NodeWalker_ptr n = NodeWalker_create(env, "n", 5000, 1, true);
  EXPECT_TRUE(NodeWalker_can_handle(n, nullptr));
  NodeWalker_destroy(n);
}

// Ignores the node and returns the data pointer it was registered with, so the result of a chain
// shows which transformation ran last.
node_ptr to_true(NodeWalker_ptr, node_ptr, void* data) {
  return static_cast<node_ptr>(data);
}

TEST_F(NodeWalkerTest, TransformationChain) {
  NodeWalker_ptr w = NodeWalker_create(env, "w", 100, 168, true);
  EXPECT_EQ(node_walker_run_transformation_chain(w, num(1)), num(1));
  EXPECT_EQ(NodeWalker_add_node_transformation(w, {to_true, find(TRUE)}), 0);
  EXPECT_EQ(NodeWalker_add_node_transformation(w, {to_true, find(FALSE)}), 1);
  EXPECT_EQ(node_walker_run_transformation_chain(w, num(1)), find(FALSE));
  NodeWalker_remove_node_transformation(w, 1);
  EXPECT_EQ(node_walker_run_transformation_chain(w, num(1)), find(TRUE));
  NodeWalker_remove_node_transformation(w, 5);  // one entry: emptied whatever the index
  EXPECT_EQ(node_walker_run_transformation_chain(w, num(1)), num(1));
  NodeWalker_destroy(w);
}

TEST_F(NodeWalkerTest, MovingAWalkerToAnotherMaster) {
  MasterNodeWalker_ptr m1 = MasterNodeWalker_create(env);
  MasterNodeWalker_ptr m2 = MasterNodeWalker_create(env);
  NodeWalker_ptr w = NodeWalker_create(env, "w", 100, 10, false);
  MasterNodeWalker_register_walker(m1, w);
  // This takes w off the list of m1 and changes its master pointer, but does not put it on the
  // list of m2.
  node_walker_set_master(w, m2);
  EXPECT_EQ(MasterNodeWalker_get_walker(m1, "w"), nullptr);
  EXPECT_EQ(w->master, m2);
  NodeWalker_destroy(w);  // not in any list: only detaches by name
  MasterNodeWalker_destroy(m1);
  MasterNodeWalker_destroy(m2);
}

TEST_F(NodeWalkerTest, DestroyingARegisteredWalkerUnregistersIt) {
  MasterNodeWalker_ptr m = MasterNodeWalker_create(env);
  NodeWalker_ptr w = NodeWalker_create(env, "w", 100, 10, false);
  MasterNodeWalker_register_walker(m, w);
  // The master must forget the walker here, or destroying the master below would free it a second
  // time.
  NodeWalker_destroy(w);
  EXPECT_EQ(MasterNodeWalker_get_walker(m, "w"), nullptr);
  MasterNodeWalker_destroy(m);
}

}  // namespace
