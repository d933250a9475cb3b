// Witnesses of the bounded CTL operators and of names, checked against the
// counter whose runs are known: x counts 0, 1, ..., 5 and stays at 5.

#include <string>
#include <vector>

#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/Trace.h"
#include "tests/unit/korvu/core/mc/mc_test_env.h"

namespace {

class ExplainTest : public McTestEnv {
 protected:
  void TearDown() override {
    for (node_ptr p : paths) free_path(p);
    McTestEnv::TearDown();
  }

  node_ptr formula(const char* text) {
    node_ptr e = Compile_compile_spec_from_string(env, st(), text, Prop_Ctl);
    EXPECT_NE(e, nullptr) << text;
    return e;
  }
  NodeMgr_ptr nodes() { return node_env_node_mgr(env); }

  // A path of the single state x = k, owned by the test.
  node_ptr at(int k) {
    std::string text = "x = " + std::to_string(k);
    node_ptr p =
        NodeMgr_cons(nodes(), reinterpret_cast<node_ptr>(bdd_dup(expr(text.c_str()))), nullptr);
    paths.push_back(p);
    return p;
  }
  // Explains from x = k; the result replaces the path the test owns.
  node_ptr explained(int k, const char* text) {
    node_ptr p = at(k);
    node_ptr r = explain(fsm, enc, p, formula(text), nullptr);
    if (r != nullptr) paths.back() = r;
    return r;
  }
  // The values of x along a path, oldest first; -1 for a cell that is not
  // a single state of the counter.
  std::vector<int> xs(node_ptr path) {
    std::vector<int> values;
    int cell = 0;
    for (node_ptr p = path; p != nullptr; p = cdr(p), ++cell) {
      if (cell % 2 != 0) continue;
      int v = -1;
      for (int k = 0; k < 8 && v < 0; ++k) {
        std::string text = "x = " + std::to_string(k);
        if (reinterpret_cast<bdd_ptr>(car(p)) == expr(text.c_str())) v = k;
      }
      values.insert(values.begin(), v);
    }
    return values;
  }
  void free_path(node_ptr p) {
    while (p != nullptr) {
      node_ptr next = cdr(p);
      bdd_free(dd, reinterpret_cast<bdd_ptr>(car(p)));
      NodeMgr_free_node(nodes(), p);
      p = next;
    }
  }

  BddFsm_ptr fsm = nullptr;
  std::vector<node_ptr> paths;
};

using V = std::vector<int>;

TEST_F(ExplainTest, BoundedWitnessesFollowTheCounter) {
  read(kMcCounter);
  fsm = machine();
  struct Case {
    int from;
    const char* text;
    V path;  // empty: no witness
  } cases[] = {
      // g within the window, the prefix through f.
      {0, "EBF 2..4 x = 4", {0, 1, 2, 3, 4}},
      {1, "EBF 2..4 x = 4", {1, 2, 3, 4}},
      {3, "EBF 0..2 x = 3", {3}},
      {3, "EBF 1..2 x = 3", {}},
      {0, "E [x < 9 BU 0..1 x = 4]", {}},
      {0, "E [x < 3 BU 2..5 x = 3]", {0, 1, 2, 3}},
      {0, "E [x < 2 BU 0..5 x = 3]", {}},
      // Two free steps, then g over the window on the self-loop.
      {3, "EBG 2..4 x = 5", {3, 4, 5, 5, 5}},
      {0, "EBG 0..2 x < 3", {0, 1, 2}},
      {0, "EBG 1..3 x < 3", {}},
      {4, "EBG 0..0 x = 4", {4}},
      // Unbounded forms, and a conjunction whose two sides both extend:
      // the right one wins.
      {0, "EF x = 0", {0}},
      {0, "E [x < 2 U x = 3]", {}},
      {0, "EX x = 1 & EF x = 3", {0, 1, 2, 3}},
      {0, "EF x = 3 & EX x = 1", {0, 1}},
      // The universal forms through their existential duals.
      {0, "!(ABG 0..4 x < 3)", {0, 1, 2, 3}},
      {0, "!(ABF 0..2 x = 5)", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    node_ptr r = explained(c.from, c.text);
    if (c.path.empty()) {
      EXPECT_EQ(r, nullptr) << c.text;
      // The path given is left as it was.
      EXPECT_EQ(xs(paths.back()), V{c.from}) << c.text;
      continue;
    }
    ASSERT_NE(r, nullptr) << c.text;
    EXPECT_EQ(xs(r), c.path) << c.text;
  }
  // Empty windows (the parser refuses to write them): EBG holds
  // vacuously, EBF never; neither has a path to show.
  auto number = [&](int k) {
    return NodeMgr_find_node(nodes(), NUMBER, reinterpret_cast<node_ptr>(static_cast<intptr_t>(k)),
                             nullptr);
  };
  node_ptr backwards = NodeMgr_find_node(nodes(), TWODOTS, number(3), number(1));
  for (int kind : {EBG, EBF}) {
    node_ptr f = NodeMgr_find_node(nodes(), kind, formula("x = 5"), backwards);
    EXPECT_EQ(explain(fsm, enc, at(2), f, nullptr), nullptr) << kind;
    EXPECT_EQ(xs(paths.back()), V{2});
  }
}

TEST_F(ExplainTest, BoundedCounterexamplesAreRealRuns) {
  read(kMcCounter);
  fsm = machine();
  struct Case {
    const char* text;
    Prop_Status status;
    unsigned length;  // states of the counterexample
  } cases[] = {
      {"ABF 0..2 x = 5", Prop_False, 3},          {"ABF 3..5 x = 5", Prop_True, 0},
      {"ABG 0..3 x < 3", Prop_False, 4},          {"ABG 1..2 x > 0", Prop_True, 0},
      {"A [x < 9 BU 0..2 x = 5]", Prop_False, 1}, {"A [x < 2 BU 1..4 x = 3]", Prop_False, 2},
      {"A [x < 9 BU 2..6 x = 5]", Prop_True, 0},  {"EBF 1..3 x = 5", Prop_False, 1},
  };
  for (const Case& c : cases) {
    Prop_ptr p = property(c.text, Prop_Ctl, fsm);
    Prop_verify(p);
    EXPECT_EQ(Prop_get_status(p), c.status) << c.text;
    if (c.status == Prop_True) {
      EXPECT_EQ(Prop_get_trace(p), 0) << c.text;
      continue;
    }
    ASSERT_GT(Prop_get_trace(p), 0) << c.text;
    EXPECT_EQ(Trace_get_length(trace_of(p)) + 1, c.length) << c.text;
    EXPECT_TRUE(executes(p, fsm)) << c.text << "\n" << executed;
  }
}

TEST_F(ExplainTest, NamesStandForTheirDefinitions) {
  read(std::string(kMcCounter) + "DEFINE high := x > 3; soon := high;\n");
  fsm = machine();
  // The define's body is explained in its own context: propositional,
  // nothing to add, so the counterexample of AG stops where high holds.
  Prop_ptr p = property("AG !soon", Prop_Ctl, fsm);
  Prop_verify(p);
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  EXPECT_EQ(Trace_get_length(trace_of(p)), 4u);
  EXPECT_TRUE(executes(p, fsm)) << executed;
  // A define, a variable and a constant give nothing to explain here.
  EXPECT_EQ(explained(2, "soon"), nullptr);
  EXPECT_EQ(explain(fsm, enc, at(2), name("x"), nullptr), nullptr);
  // An unknown name is an error, not an empty witness.
  node_ptr unknown = name("nosuch");
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { explain(fsm, enc, at(2), unknown, nullptr); }));
  EXPECT_NE(errors().find("\"nosuch\" undefined"), std::string::npos) << errors();
}

TEST_F(ExplainTest, FairLoopsUnderInputs) {
  // x may wait at any value below 5; fair runs pass x = 2 again and again.
  read(
      "MODULE main\n"
      "VAR x : 0..7;\n"
      "IVAR go : boolean;\n"
      "INIT x = 0\n"
      "TRANS next(x) = case go & x < 5 : x + 1; TRUE : x; esac\n"
      "JUSTICE x = 2\n");
  fsm = machine();
  // Waiting at 2 forever is a fair run that never reaches 3; the loop
  // needs the input that keeps x, picked among the inputs alone.
  node_ptr r = explained(0, "EG x < 3");
  ASSERT_NE(r, nullptr);
  V run = xs(r);
  ASSERT_GE(run.size(), 2u);
  EXPECT_EQ(run.front(), 0);
  EXPECT_EQ(run.back(), 2);
  for (int v : run) EXPECT_LT(v, 3);
  // The last state steps back into an earlier one, closing the loop.
  bool closes = false;
  for (size_t k = 0; k + 1 < run.size(); ++k) closes = closes || run[k] == run.back();
  EXPECT_TRUE(closes);

  for (Prop_Type type : {Prop_Ctl, Prop_Ltl}) {
    Prop_ptr p = property(type == Prop_Ctl ? "AF x = 3" : "F x = 3", type, fsm);
    EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] { Prop_verify(p); })) << errors();
    EXPECT_EQ(Prop_get_status(p), Prop_False);
    ASSERT_GT(Prop_get_trace(p), 0);
    EXPECT_TRUE(Trace_has_loopback(trace_of(p)));
    EXPECT_TRUE(executes(p, fsm)) << executed;
  }
}

TEST_F(ExplainTest, UnreachableStatesAreReported) {
  read(kMcCounter);
  fsm = machine();
  auto check = [&](const char* state) {
    return ErrorMgr_protect(
        errmgr(), [&] { mc_explain_debug_check_not_empty_state(fsm, enc, expr(state), "t"); });
  };
  EXPECT_TRUE(check("x = 3"));
  EXPECT_FALSE(check("x = 7"));
  std::string text = errors();
  EXPECT_NE(text.find("Error: The following state is not reachable:\n"), std::string::npos) << text;
  EXPECT_NE(text.find("x = 7"), std::string::npos) << text;
  EXPECT_NE(text.find("t: state not reachable"), std::string::npos) << text;
}

}  // namespace
