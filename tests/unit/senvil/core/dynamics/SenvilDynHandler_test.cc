// Dynamics kinds and modes of a hybrid process's flows.
#include <set>
#include <string>
#include <vector>

#include "korvu/core/opt/opt.h"
#include "senvil/core/dynamics/SenvilDynHandler.h"
#include "tests/unit/senvil/core/flow_env.h"

namespace {

// Classifies the flow of a process and splits it into modes, each a condition on discrete
// variables with the equations that hold under it. make() builds a handler from flow text, and
// kinds() and modes() turn its answers into standard containers for comparison. The modes are
// filled only by a build or enumerate call, so tests make that call before modes(). The single
// continuous variable is x; r, m and delta are a real, a Boolean and the elapsed time.
class DynHandlerTest : public FlowEnvTest {
 protected:
  void SetUp() override {
    FlowEnvTest::SetUp();
    x = cont("x");
    r = real("r");
    m = boolean("m");
    delta = real("delta");
  }
  void TearDown() override {
    // The handler is freed before the base class tears down the environment it uses.
    if (handler != nullptr) SenvilDynHandler_destroy(handler);
    FlowEnvTest::TearDown();
  }
  SenvilDynHandler_ptr make(const char* flow, const char* explicit_flow = "TRUE") {
    // A test may call make() several times. The previous handler is destroyed here, so a pointer
    // kept from an earlier call is no longer valid.
    if (handler != nullptr) SenvilDynHandler_destroy(handler);
    Set_t cont_vars = Set_MakeSingleton(x);
    handler = SenvilDynHandler_create(env, encoder(), expr(flow), expr(explicit_flow),
                                      ExprMgr_true(em), cont_vars, delta);
    // The handler has to manage without this set, which is released as soon as the handler is
    // created.
    Set_ReleaseSet(cont_vars);
    return handler;
  }
  std::set<int> kinds() {
    std::set<int> out;
    Set_t k = SenvilDynHandler_get_dynamics(handler);
    for (Set_Iterator_t it = Set_GetFirstIter(k); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      // The set stores the kind numbers as nodes, so each member is converted back to an integer.
      out.insert(NODE_TO_INT(Set_GetMember(k, it)));
    }
    return out;
  }
  // Each mode as its condition and the right-hand side of der(x).
  std::vector<std::pair<node_ptr, node_ptr>> modes() {
    std::vector<std::pair<node_ptr, node_ptr>> out;
    for (auto it = SenvilDynHandlerIter_get_first(handler); !SenvilDynHandlerIter_is_end(it);
         it = SenvilDynHandlerIter_get_next(it)) {
      // The first equation is enough because x is the only continuous variable; a mode without one
      // gives a null rate.
      auto ode = SenvilDynSysODEIter_get_first(SenvilDynHandlerIter_get_dyn_sys(it));
      out.emplace_back(
          SenvilDynHandlerIter_get_disc_expr(it),
          SenvilDynSysODEIter_is_end(ode) ? nullptr : SenvilDynSysODEIter_get_ode(ode));
    }
    return out;
  }
  node_ptr x = nullptr;
  node_ptr r = nullptr;
  node_ptr m = nullptr;
  node_ptr delta = nullptr;
  SenvilDynHandler_ptr handler = nullptr;
};

TEST_F(DynHandlerTest, Kinds) {
  // Kind 1 is in each expected set and the others come on top of it. Constant rates keep the
  // system a linear automaton, also when each guarded branch has its own or when a solution such
  // as x + 2 * delta implies the rate 2. A rate that depends on x or r ends that, but der(x) = r
  // still counts as accurate.
  const struct {
    const char* flow;
    const char* explicit_flow;
    std::set<int> kinds;
    bool accurate;
    bool lha;
  } cases[] = {
      {"TRUE", "TRUE", {1}, true, true},
      {"der(x) = 1", "TRUE", {1}, true, true},
      {"der(x) = x", "TRUE", {1, 3}, false, false},
      {"der(x) = r", "TRUE", {1, 4}, true, false},
      {"der(x) = x + r", "TRUE", {1, 4}, false, false},
      {"der(x) * der(x) = 1", "TRUE", {1, 9}, true, false},
      {"der(x) <= x", "TRUE", {1, 9}, true, false},
      {"(m -> der(x) = 1) & (!m -> der(x) = -1)", "TRUE", {1}, true, true},
      {"TRUE", "next(x) = x + 2 * delta", {1, 2}, true, true},
      {"TRUE", "next(x) * next(x) = x", {1, 7}, true, false},
      {"TRUE", "next(x) * x >= 1", {1, 7}, false, false},
  };
  for (const auto& c : cases) {
    make(c.flow, c.explicit_flow);
    EXPECT_EQ(kinds(), c.kinds) << c.flow << " / " << c.explicit_flow;
    EXPECT_EQ(SenvilDynHandler_is_dynamic_accurate(handler), c.accurate) << c.flow;
    EXPECT_EQ(SenvilDynHandler_is_dynamic_lha(handler), c.lha) << c.flow;
  }
}

TEST_F(DynHandlerTest, FoundDynamicsAtVerbosityTwo) {
  set_verbose_level(opts, 2);
  // Discards the text written so far, since the comparison below is exact.
  errors();
  make("der(x) = x");
  // Called for its effect: the flow is analysed when the kinds are asked for, and the analysis
  // prints them.
  kinds();
  EXPECT_EQ(errors(), "Found dynamics:\n1\n3\n");
  set_verbose_level(opts, 0);
}

TEST_F(DynHandlerTest, OneModePerConstraintOfALinearAutomaton) {
  make("TRUE");
  // A flow of TRUE constrains nothing and gives no mode at all, not one mode without equations.
  SenvilDynHandler_build_flow_expr(handler);
  EXPECT_TRUE(modes().empty());

  make("der(x) = 1");
  SenvilDynHandler_build_flow_expr(handler);
  auto one = modes();
  ASSERT_EQ(one.size(), 1u);
  // A constraint without a guard gets the condition TRUE.
  EXPECT_EQ(node_get_type(one[0].first), TRUE);
  EXPECT_TRUE(same_value(one[0].second, ExprMgr_number(em, 1)));

  make("(m -> der(x) = 1) & (!m -> der(x) = -1)");
  SenvilDynHandler_build_flow_expr(handler);
  auto two = modes();
  ASSERT_EQ(two.size(), 2u);
  // Modes follow the order of the conjuncts, and each guard becomes the condition of its mode.
  EXPECT_EQ(two[0].first, m);
  EXPECT_TRUE(same_value(two[0].second, ExprMgr_number(em, 1)));
  EXPECT_TRUE(same_value(two[1].second, ExprMgr_number(em, -1)));
}

// The satisfiable combinations of the conditions, each with the dynamics
// of the conditions that hold in it; the encoder is left as it was.
TEST_F(DynHandlerTest, EnumeratedModes) {
  make("(m -> der(x) = 1) & (!m -> der(x) = -1)");
  // Unlike build_flow_expr on this flow, which takes one mode per constraint, this asks the solver
  // which combinations of m and !m can hold. Both together or neither is impossible, so two modes
  // remain.
  SenvilDynHandler_enumerate_modes(handler);
  auto found = modes();
  ASSERT_EQ(found.size(), 2u);
  for (auto& [condition, rate] : found) {
    // The condition fixes m, and the rate is the one m selects.
    const std::vector<std::pair<node_ptr, node_ptr>> with_m{{m, ExprMgr_true(em)}};
    const bool m_holds = same_value(at(condition, with_m), ExprMgr_true(em));
    // The condition must hold for exactly one value of m; a condition true for both values, or for
    // none, fails here.
    EXPECT_NE(m_holds, same_value(at(condition, {{m, ExprMgr_false(em)}}), ExprMgr_true(em)));
    EXPECT_TRUE(same_value(rate, ExprMgr_number(em, m_holds ? 1 : -1))) << print(condition);
  }
  // The layer and the symbol that the enumeration uses for its own work must be gone afterwards.
  EXPECT_EQ(SymbTable_get_layer(st, "__TempLayer_0"), nullptr);
  EXPECT_FALSE(SymbTable_is_symbol_declared(st, name("FLAG")));
  BroxEnc_assert_expr(encoder(), expr("x > 0"));
  // x > 0 can be satisfied alone, so any other result would mean that the enumeration left
  // constraints behind in the encoder.
  EXPECT_EQ(BroxEnc_solve(encoder()), 1);

  // der(x) = x is not linear: the enumeration gives its one mode.
  make("der(x) = x");
  SenvilDynHandler_build_flow_expr(handler);
  auto single = modes();
  ASSERT_EQ(single.size(), 1u);
  // With 3 put in for x the right-hand side is 3, as der(x) = x requires, whatever form the
  // expression was given.
  EXPECT_TRUE(same_value(at(single[0].second, {{x, ExprMgr_number(em, 3)}}), ExprMgr_number(em, 3)))
      << print(single[0].second);
}

TEST_F(DynHandlerTest, DisjunctiveFlowsAreRefused) {
  make("der(x) = 1 | der(x) = 2");
  // Creating the handler succeeds even for this flow; the refusal comes only when the kinds are
  // computed.
  const std::string error = failure([&] { kinds(); });
  EXPECT_NE(error.find("Unsupported flow expression: "), std::string::npos) << error;
  EXPECT_NE(error.find("= 2"), std::string::npos) << error;
}

}  // namespace
