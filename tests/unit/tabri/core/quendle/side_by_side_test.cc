// Two environments side by side, as a contract check runs a sub-environment
// beside the main one, with interleaved operations on what each keeps for
// itself: the last parsed tree, fresh symbol names, the SMT bounded
// engine's run numbers and the SMT simulation (its trace and its monitor
// layer, gone with the package's quit). Each environment numbers and simulates as if it were alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/UStringMgr.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcTableauInc.h"
#include "tabri/core/quendle/quendle.h"
#include "tabri/core/quendle/simulate/quendleSimulate.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

// x counts up from its initial value and stops at 4.
const char* kSideBySideCounter =
    "MODULE main\nVAR x : integer;\nINIT x >= 0 & x <= 2\nTRANS next(x) = x + 1 & x < 4\n";

// One environment with the counter model and the SMT package started.
class Side : public BroxEncTest {
 public:
  using BroxEncTest::clear_errors;
  using BroxEncTest::env;
  using BroxEncTest::errors;
  using BroxEncTest::failure;
  using BroxEncTest::print;
  using BroxEncTest::property;
  using BroxEncTest::st;

  void TestBody() override {}
  void start() {
    SetUp();
    Quendle_init(env);
    build(kSideBySideCounter);
  }
  void stop() {
    Quendle_quit(env);
    TearDown();
  }

  std::string fresh() {
    node_ptr name = SymbTable_get_fresh_symbol_name(st(), "__side_");
    return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(cdr(name))));
  }
  // The values of x along the current simulation trace.
  std::vector<std::string> xs() {
    std::vector<std::string> res;
    Trace_ptr t = brox_simulate_get_curr_sim_trace(env);
    if (t == nullptr) return res;
    for (unsigned i = 1; i <= Trace_get_length(t) + 1; ++i) {
      res.push_back(print(Trace_step_get_value(t, Trace_ith_iter(t, i), name("x"))));
    }
    return res;
  }
  bool pick(const char* constraint) {
    return brox_pick_state_from_constr(sexp, brox, parse(constraint), BROX_SIMULATE_RANDOM,
                                       false) >= 0;
  }
  void steps(int n, Prop_ptr prop = nullptr) {
    brox_simulate(sexp, brox, parse("TRUE"), true, prop, n, BROX_SIMULATE_RANDOM, false);
  }
};

class SideBySideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_side.start();
    sub_side.start();
  }
  void TearDown() override {
    sub_side.stop();
    main_side.stop();
  }
  Side main_side;
  Side sub_side;
};

TEST_F(SideBySideTest, EachEnvironmentKeepsItsLastParsedTree) {
  node_ptr model = Parser_get_parsed_tree(main_side.env);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(node_get_type(car(model)), MODULE);
  node_ptr expr = nullptr;
  ASSERT_EQ(Parser_ReadNextExprFromString(sub_side.env, "x + 1", &expr), 0);
  EXPECT_EQ(Parser_get_parsed_tree(main_side.env), model);
  EXPECT_NE(Parser_get_parsed_tree(sub_side.env), model);
  Parser_reset_parsed_tree(sub_side.env);
  EXPECT_EQ(Parser_get_parsed_tree(sub_side.env), nullptr);
  EXPECT_EQ(Parser_get_parsed_tree(main_side.env), model);
}

TEST_F(SideBySideTest, FreshNamesAndRunNumbersCountPerEnvironment) {
  EXPECT_EQ(main_side.fresh(), "__side_0");
  EXPECT_EQ(sub_side.fresh(), "__side_0");
  EXPECT_EQ(main_side.fresh(), "__side_1");
  EXPECT_EQ(main_side.fresh(), "__side_2");
  EXPECT_EQ(sub_side.fresh(), "__side_1");

  EXPECT_EQ(brox_sbmc_get_unique_id(main_side.env), -1);
  std::vector<brox_sbmc_state_vars*> runs;
  for (Side* side : {&main_side, &sub_side, &main_side}) {
    runs.push_back(brox_sbmc_state_vars_create(side->env));
  }
  EXPECT_EQ(brox_sbmc_get_unique_id(main_side.env), 1);
  EXPECT_EQ(brox_sbmc_get_unique_id(sub_side.env), 0);
  // The run number prefixes the variables a run declares.
  for (Side* side : {&main_side, &sub_side}) {
    SymbLayer_ptr layer = SymbTable_create_layer(side->st(), "runs", SYMB_LAYER_POS_DEFAULT);
    node_ptr var = brox_sbmc_add_new_state_variable(side->env, layer, "#LTL_l");
    EXPECT_EQ(side->print(var), side == &main_side ? "1_#LTL_l" : "0_#LTL_l");
    SymbTable_remove_layer(side->st(), layer);
  }
  for (brox_sbmc_state_vars* run : runs) brox_sbmc_state_vars_destroy(run);
}

TEST_F(SideBySideTest, EachEnvironmentSimulatesItsOwnTrace) {
  ASSERT_TRUE(main_side.pick("x = 0"));
  ASSERT_TRUE(sub_side.pick("x = 2"));
  sub_side.clear_errors();
  main_side.steps(1);
  sub_side.steps(1);
  main_side.steps(2);
  EXPECT_EQ(main_side.xs(), (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(sub_side.xs(), (std::vector<std::string>{"2", "3"}));
  main_side.clear_errors();
  // From 3 the sub-environment's counter reaches 4 and stops there.
  sub_side.steps(3);
  EXPECT_EQ(sub_side.xs(), (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_EQ(sub_side.errors(),
            "Simulation is SAT (can be extended)\n"
            "Simulation is UNSAT (deadlock found at step 2)\n");
  EXPECT_EQ(main_side.errors(), "");
}

TEST_F(SideBySideTest, QuitEndsTheSimulationOfItsEnvironmentOnly) {
  ASSERT_TRUE(main_side.pick("x = 0"));
  ASSERT_TRUE(sub_side.pick("x = 1"));
  Prop_ptr main_prop = main_side.property("G x < 9");
  Prop_ptr sub_prop = sub_side.property("G x < 8");
  main_side.steps(1, main_prop);
  sub_side.steps(1, sub_prop);
  for (Side* side : {&main_side, &sub_side}) {
    EXPECT_NE(SymbTable_get_layer(side->st(), "BroxSimLayer_1"), nullptr);
  }

  Quendle_quit(main_side.env);
  // The monitor's layer and the trace to extend went with the package.
  EXPECT_EQ(SymbTable_get_layer(main_side.st(), "BroxSimLayer_1"), nullptr);
  EXPECT_EQ(brox_simulate_get_curr_sim_trace(main_side.env), nullptr);
  Quendle_init(main_side.env);
  EXPECT_NE(main_side.failure([&] { main_side.steps(1); }).find("No simulation trace to extend"),
            std::string::npos);

  // The other environment simulates on with its monitor.
  EXPECT_NE(SymbTable_get_layer(sub_side.st(), "BroxSimLayer_1"), nullptr);
  sub_side.steps(1, sub_prop);
  EXPECT_EQ(sub_side.xs(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_NE(SymbTable_get_layer(sub_side.st(), "BroxSimLayer_2"), nullptr);

  // A new simulation after the restart numbers its layers from 1 again.
  ASSERT_TRUE(main_side.pick("x = 2"));
  main_side.steps(1, main_prop);
  EXPECT_EQ(main_side.xs(), (std::vector<std::string>{"2", "3"}));
  EXPECT_NE(SymbTable_get_layer(main_side.st(), "BroxSimLayer_1"), nullptr);
  Prop_destroy(main_prop);
  Prop_destroy(sub_prop);
}

}  // namespace
