// Hybrid hierarchy nodes and the zemo writer: copies, the place of a node
// in the network, and what the writer refuses or rewrites so that its text
// reads back.
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/parser/parserInt.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/hrc/dumpers/HrcDumperZemo.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/parser/SenvilParser.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"
#include "unit/small_stack.h"

namespace {

// Builds hybrid hierarchy nodes by hand or from parsed text, then checks copying, the place of a
// node in the network and the output of the writer. written sends a hierarchy through the writer
// into a temporary stream and returns the text, or the word failed when the error manager stopped
// the write. Tests own the hierarchies they build and destroy them, while expressions belong to
// the environment's node manager and may be shared between nodes. The last test runs the same
// build and write steps on a small stack.
class SenvilHrcTest : public ZemoEnvTest {
 protected:
  node_ptr atom(const char* text) { return sym_intern(env, text); }
  node_ptr node(int kind, node_ptr l, node_ptr r) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }

  // The text the writer gives; "failed" when the write fails.
  std::string written(SenvilHrcNode_ptr root) {
    FILE* out = tmpfile();
    HrcDumper_ptr dumper = HrcDumperZemo_create(env, out);
    // A refused construct raises an error inside the writer; the protection turns it into a false
    // result.
    const bool done =
        ErrorMgr_protect(node_env_error_mgr(env), [&] { SenvilHrc_DumpModel(root, dumper); });
    fflush(out);
    // The stream stands at its end after the write, so it has to be rewound before the text is
    // read back.
    rewind(out);
    std::string text;
    for (int c; (c = fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
    HrcDumperZemo_destroy(dumper);
    // Text written before an error is dropped, so a partial model cannot be taken for a complete
    // one.
    return done ? text : "failed";
  }

  SenvilHrcNode_ptr main_node() {
    SenvilHrcNode_ptr root = SenvilHrcNode_create(env);
    HrcNode_set_name(HRC_NODE(root), atom("main"));
    return root;
  }
};

TEST_F(SenvilHrcTest, CopiesOwnTheirListsAndShareTheExpressions) {
  SenvilHrcNode_ptr n = SenvilHrcNode_create(env);
  // The flow expression is der(x) = one.
  node_ptr flow = node(EQUAL, node(DER, atom("x"), nullptr), atom("one"));
  SenvilHrcNode_add_flow_expr(n, flow);
  node_ptr event = node(EVENT, node(CONS, atom("a"), nullptr), nullptr);
  SenvilHrcNode_set_event_var(n, event);
  SenvilHrcNode_ptr copy = SenvilHrcNode_copy(n);
  ASSERT_TRUE(SenvilHrcNode_is_hybrid(HRC_NODE(copy)));
  EXPECT_EQ(SenvilHrcNode_get_event_var(copy), event);
  // This addition must stay in the copy: the iteration over n below still finds flow and nothing
  // after it.
  SenvilHrcNode_add_flow_expr(copy, atom("extra"));
  Oiter it = SenvilHrcNode_get_flow_exprs_iter(n);
  ASSERT_FALSE(Oiter_is_end(it));
  EXPECT_EQ(Oiter_element(it), flow);
  EXPECT_TRUE(Oiter_is_end(Oiter_next(it)));
  // The copy and the original are destroyed separately, since each has its own lists.
  SenvilHrcNode_destroy(copy);
  SenvilHrcNode_destroy(n);
  EXPECT_EQ(node_get_type(car(flow)), DER);  // the expression outlives both
  // A node created through the plain interface must not pass as hybrid.
  HrcNode_ptr plain = HrcNode_create(env);
  EXPECT_FALSE(SenvilHrcNode_is_hybrid(plain));
  HrcNode_destroy(plain);
}

TEST_F(SenvilHrcTest, ProcessesAreTheChildrenOfTheRoot) {
  SenvilHrcNode_ptr root = main_node();
  SenvilHrcNode_ptr child = SenvilHrcNode_create(env);
  SenvilHrcNode_ptr grandchild = SenvilHrcNode_create(env);
  // The links form a chain of root, child and grandchild. The root is main, its direct child is a
  // process, and the grandchild is merely part of that process.
  HrcNode_link_nodes(HRC_NODE(root), HRC_NODE(child));
  HrcNode_link_nodes(HRC_NODE(child), HRC_NODE(grandchild));
  EXPECT_TRUE(SenvilHrcNode_is_main(root));
  EXPECT_FALSE(SenvilHrcNode_is_proc(root));
  EXPECT_TRUE(SenvilHrcNode_is_proc(child));
  EXPECT_FALSE(SenvilHrcNode_is_proc(grandchild));
  // A recursive copy keeps the kind of every node.
  HrcNode_ptr copy = HrcNode_recursive_copy(HRC_NODE(root));
  EXPECT_TRUE(SenvilHrcNode_is_hybrid(copy));
  // The copy has its own children, so it is destroyed recursively, and so is the original.
  HrcNode_destroy_recur(copy);
  SenvilHrcNode_destroy_recur(root);
}

TEST_F(SenvilHrcTest, WriterRefusesStrongFairness) {
  SenvilHrcNode_ptr root = main_node();
  // A strong fairness constraint is a pair of conditions, here p and q.
  HrcNode_add_compassion_expr(HRC_NODE(root),
                              NodeMgr_new_node(node_env_node_mgr(env), CONS, atom("p"), atom("q")));
  EXPECT_EQ(written(root), "failed");
  EXPECT_EQ(first_error(),
            "Error: a strong fairness (COMPASSION) constraint cannot be written "
            "in zemo");
  SenvilHrcNode_destroy_recur(root);
}

// What the writer gives is zemo: pi as the keyword, array definitions
// under MDEFINE, and a module instantiated twice written once.
TEST_F(SenvilHrcTest, WrittenTextReadsBack) {
  // The two instances a and b share module p, so a writer that followed each instance without
  // remembering modules would print p twice.
  const std::string path = write_file("m.zemo",
                                      "MODULE main\nVAR a : p; b : p;\n"
                                      "MDEFINE t := [1, 2];\nDEFINE r := 2 * pi;\n"
                                      "MODULE p\nVAR x : boolean;\n");
  node_ptr modules = nullptr;
  ASSERT_EQ(SenvilParser_ReadZemoFromFile(env, path.c_str(), &modules), 0);
  SenvilHrcNode_ptr root = SenvilHrc_from_parse_tree(env, modules);
  const std::string text = written(root);
  SenvilHrcNode_destroy_recur(root);
  EXPECT_NE(text.find("MDEFINE\n        t := [1, 2];"), std::string::npos) << text;
  EXPECT_NE(text.find("r := 2 * pi;"), std::string::npos) << text;
  // Equal first and last positions mean that the module heading is not repeated.
  EXPECT_EQ(text.find("MODULE p"), text.rfind("MODULE p")) << text;

  const std::string again = write_file("again.zemo", text);
  ASSERT_EQ(SenvilParser_ReadZemoFromFile(env, again.c_str(), &modules), 0) << errors();
  root = SenvilHrc_from_parse_tree(env, modules);
  // Writing the hierarchy that was read back must give the identical text, which is stricter than
  // checking that it parses.
  EXPECT_EQ(written(root), text);
  SenvilHrcNode_destroy_recur(root);
}

// A module chain and a flow as deep as they are written: built and written
// on a small stack, past what it can follow they fail with the nesting
// error instead of overflowing it.
TEST_F(SenvilHrcTest, ModelsDeeperThanTheStackAreRefused) {
  // The chain instantiates m0 from main, m1 from m0 and so on up to m20000, whose single Boolean
  // variable ends it.
  std::string chain = "MODULE main\nVAR s : m0;\n";
  for (int i = 0; i < 20000; ++i) {
    chain += "MODULE m" + std::to_string(i) + "\nVAR s : m" + std::to_string(i + 1) + ";\n";
  }
  chain += "MODULE m20000\nVAR x : boolean;\n";
  // The flow gets 20000 additions, so its expression nests about as deep as the module chain.
  std::string flow = "MODULE main\nVAR x : continuous;\nFLOW der(x) = x";
  for (int i = 0; i < 20000; ++i) flow += " + x";
  flow += ";\n";
  for (const std::string& model : {chain, flow}) {
    const std::string path = write_file("deep.zemo", model);
    node_ptr modules = nullptr;
    // Parsing runs on the normal stack and must succeed; only the steps below run on the small
    // one.
    ASSERT_EQ(SenvilParser_ReadZemoFromFile(env, path.c_str(), &modules), 0) << errors();
    SenvilHrcNode_ptr root = nullptr;
    std::string text;
    ASSERT_TRUE(run_on_small_stack([&] {
      // The results leave the small stack through the captured root and text. Writing is attempted
      // only if the hierarchy was built.
      if (ErrorMgr_protect(node_env_error_mgr(env),
                           [&] { root = SenvilHrc_from_parse_tree(env, modules); }))
        text = written(root);
    }));
    // The hierarchy is released back on the normal stack.
    if (root != nullptr) SenvilHrcNode_destroy_recur(root);
    // Either step may be the one that refuses: building leaves root null, and writing gives
    // failed.
    EXPECT_TRUE(root == nullptr || text == "failed");
    EXPECT_NE(errors().find("expression nested too deeply"), std::string::npos);
  }
}

}  // namespace
