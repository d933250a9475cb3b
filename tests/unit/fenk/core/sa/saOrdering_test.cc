/*
 * Checks how orderings between faults are computed from a model, printed, and turned into priority
 * gates of a fault tree. The tree tests pass hand-written orderings to PrimesSet2DynamicFT and
 * compare the result as text made by shape(), together with the two counters that number
 * configurations and gates. The last test computes the orderings itself from a model in which one
 * fault depends on the other. All of them run with the task file that SetUp reads, which ties the
 * histories a, b and c to their faults.
 */
#include "fenk/core/sa/saOrdering.h"

#include <gtest/gtest.h>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saOpt.h"
#include "korvu/core/wff/wff_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "fenk/core/sa/saUtils.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

class DynamicTreeTest : public SaEnvTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since the options and the environment used below are its work.
    SaEnvTest::SetUp();
    set_sa_travine_task_file(opts, write("t.xml",
                                         "<travine><fmlist>"
                                         "<fm name=\"fa\" nominal_value=\"FALSE\" history=\"a\"/>"
                                         "<fm name=\"fb\" nominal_value=\"FALSE\" history=\"b\"/>"
                                         "<fm name=\"fc\" nominal_value=\"FALSE\" history=\"c\"/>"
                                         "</fmlist></travine>")
                                       .c_str());
    ASSERT_EQ(TRAVINE_read_task_file(env), 0);
    task = TRAVINE_get_task_info(env);
  }
  // name:TYPE(children) for gates, the name alone for events.
  static std::string shape(FaultTree_ptr node) {
    // Indexed by the gate's type number, so the order here has to follow the enumeration; events
    // return before the lookup.
    static const char* types[] = {"", "", "AND", "PAND", "OR", "NULL"};
    std::string text = ft_get_name(node);
    if (ft_get_type(node) == FT_BASIC) return text;
    text += std::string(":") + types[ft_get_type(node)] + "(";
    // Children are written in their stored order, which matters for PAND, where PAND(E2 E1) and
    // PAND(E1 E2) mean opposite sequences.
    FaultTreeList_ptr children = ft_get_children(node);
    for (int i = 0; i < ft_list_get_size(children); ++i) {
      text += (i > 0 ? " " : "") + shape(ft_list_get(children, i));
    }
    return text + ")";
  }
  TaskInfo_ptr task = nullptr;
};

TEST_F(DynamicTreeTest, OrderingsBecomePriorityGatesNumberedByTheCounters) {
  struct Case {
    std::vector<SaOrdering> orderings;
    std::vector<std::string> configuration;
    std::string tree;
    // The values the counters must have after the call, not before it.
    int cfg_counter, gate_counter;
  };
  // In the first case "a after b" puts b's event E2 first, and the counter goes from 2 to 3. In
  // the second, "simult" becomes two PAND gates, one per direction, and the event an ordering does
  // not mention is added beside them: E3 first, then E1. Three PAND gates and the OR above them
  // share one numbering, which ends at 4.
  const Case cases[] = {
      // A lone gate takes the configuration's name and gives its number back.
      {{{{"a", "after", "b"}}}, {"a", "b"}, "fault_cfg_3:PAND(E2 E1)", 3, 0},
      {{{{"a", "simult", "b"}}, {{"b", "before", "c"}}},
       {"a", "b", "c"},
       "porgate_4:OR(fault_cfg_1:AND(pgate_1:PAND(E1 E2) pgate_2:PAND(E2 E1) E3) "
       "fault_cfg_2:AND(pgate_3:PAND(E2 E3) E1))",
       2,
       4},
  };
  int start = 2;
  // The first case starts the configurations at 2, showing that numbering goes on from the value
  // passed in; the next starts at 0.
  for (const Case& c : cases) {
    FaultTree_ptr static_node = ft_make_and(env, "static", "", ft_list_init());
    int cfg = start, gates = 0;
    FaultTree_ptr tree =
        PrimesSet2DynamicFT(task, c.orderings, c.configuration, static_node, &cfg, &gates);
    EXPECT_EQ(shape(tree), c.tree);
    EXPECT_EQ(cfg, c.cfg_counter);
    EXPECT_EQ(gates, c.gate_counter);
    // With constraints the result is a new tree beside the static node, so both are freed.
    ft_free(&tree);
    ft_free(&static_node);
    start = 0;
  }
}

TEST_F(DynamicTreeTest, AnOrderingWithoutConstraintKeepsTheStaticNode) {
  FaultTree_ptr static_node = ft_make_and(env, "static", "", ft_list_init());
  int cfg = 0, gates = 0;
  // The second ordering is empty. One ordering without constraints allows any sequence, so the
  // constraint in the other one no longer matters.
  EXPECT_EQ(PrimesSet2DynamicFT(task, {{{"a", "before", "b"}}, {}}, {"a", "b"}, static_node, &cfg,
                                &gates),
            static_node);
  // The static node is renamed in place and still uses up a configuration number, but no gate
  // number.
  EXPECT_EQ(shape(static_node), "fault_cfg_1:AND()");
  EXPECT_EQ(gates, 0);
  // Result and static node are the same object here, so it is freed once.
  ft_free(&static_node);
}

TEST_F(DynamicTreeTest, TheGraphPrintsAfterReversed) {
  // "a after b" is printed as b before a, while "simult" keeps its sides.
  print_ordering_graph(env, nullptr, {{{"a", "after", "b"}, {"a", "simult", "c"}}, {}});
  EXPECT_EQ(output(),
            "\n************  ORDERING ANALYSIS OUTPUT  **********\n"
            "\n1) -------------------------\n"
            "    b = TRUE  **before**  a = TRUE\n"
            "    a = TRUE  **simult**  c = TRUE\n"
            "\n2) -------------------------\n"
            "\n    [No constraint on possible orderings]\n\n");
}

// The analysis reports each of its steps as it goes; a fails only once b
// has failed, so b comes first in every ordering.
TEST_F(DynamicTreeTest, AnalysisReportsEachStepAndFindsTheOrder) {
  // Both faults start FALSE and stay TRUE once set. Since a can rise only from a state where b
  // already holds, the earliest run has b in state 1 and a in state 2.
  ASSERT_TRUE(
      load_model("MODULE main\nVAR a : boolean; b : boolean;\n"
                 "ASSIGN init(a) := FALSE; init(b) := FALSE;\n"
                 "next(b) := case b : TRUE; TRUE : {TRUE, FALSE}; esac;\n"
                 "next(a) := case a : TRUE; b : {TRUE, FALSE}; TRUE : FALSE; esac;\n"))
      << errors();
  BddFsm_ptr fsm = fsm_env_bdd_fsm(env);
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  // Drops earlier output so that the text compared below begins with the first step.
  output();
  const auto orderings = compute_orderings(env, fsm, ExprMgr_true(wff_env_expr_mgr(env)),
                                           {{string2node(enc, "a"), string2node(enc, "b")}});
  const std::string text = output();
  // Cut before the prime implicant step, so only the steps up to there are compared word for word.
  EXPECT_EQ(text.substr(0, text.find("\nComputing prime implicants")),
            "\nEvaluating specification ... done!\n"
            "\nComputing consistent values of order variables ... done!\n"
            "\nExtending specification with inconsistent values ... done!\n"
            "\nAbstracting non-failure variables ... done!\n"
            "\nAbstracting non-ordering variables ... done!\n"
            "\nConverting final specification into add ... done!\n")
      << text;
  ASSERT_EQ(orderings.size(), 1u);
  std::string shown;
  // Each constraint ends in a semicolon and each ordering in a bar, so the expected text also
  // proves that there is one ordering with one constraint.
  for (const SaOrdering& o : orderings.front()) {
    for (const auto& [first, relation, second] : o)
      shown += first + " " + relation + " " + second + ";";
    shown += "|";
  }
  EXPECT_EQ(shown, "a after b;|");
}

}  // namespace
