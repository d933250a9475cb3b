#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"
#include "unit/tabri/core/rbc/rbc_test_env.h"

namespace {

// The road of the SAT engines: a model read from text, its Boolean machine
// over the bits of a scalar variable, and the BE machine of that.
class BeFsmFromModelTest : public BddFsmTestEnv {};

TEST_F(BeFsmFromModelTest, ScalarVariableThroughItsBits) {
  read(
      "MODULE main\n"
      "VAR x : 0..3;\n"
      "INIT x = 0\n"
      "TRANS next(x) = (x + 1) mod 4\n"
      "JUSTICE x = 3\n");
  BoolSexpFsm_ptr bfsm =
      FsmBuilder_create_boolean_sexp_fsm(builder, fh(), FlatHierarchy_get_vars(fh()), enc, nullptr);
  BeEnc_ptr be_enc = BeEnc_create(st(), bool_enc);
  array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
  for (int k = 0; k < array_n(layers); ++k) {
    BaseEnc_commit_layer(BASE_ENC(be_enc), array_fetch(char*, layers, k));
  }
  EXPECT_EQ(BeEnc_get_state_vars_num(be_enc), 2);  // the two bits of x
  BeFsm_ptr fsm = BeFsm_create_from_sexp_fsm(be_enc, bfsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  EXPECT_EQ(BeFsm_get_init(fsm), Bmc_Conv_Bexp2Be(be_enc, SexpFsm_get_init(bfsm)));
  EXPECT_EQ(BeFsm_get_trans(fsm), Bmc_Conv_Bexp2Be(be_enc, SexpFsm_get_trans(bfsm)));
  EXPECT_FALSE(Be_IsConstant(be, BeFsm_get_init(fsm)));
  EXPECT_EQ(llength(BeFsm_get_fairness_list(fsm)), 1);
  // Decided by enumeration of the two bits, whatever their encoding: one
  // initial state; the transition relation a function whose orbit from it
  // is a single cycle of four states; the justice state the fourth of it.
  const int curr[2] = {BeEnc_get_first_untimed_var_index(be_enc, BE_VAR_TYPE_CURR),
                       BeEnc_get_next_var_index(be_enc, curr[0], BE_VAR_TYPE_CURR)};
  auto next_of = [&](int index) {
    return BeEnc_var_to_index(be_enc,
                              BeEnc_var_curr_to_next(be_enc, BeEnc_index_to_var(be_enc, index)));
  };
  const int next[2] = {next_of(curr[0]), next_of(curr[1])};
  auto holds = [&](be_ptr f, int state, int successor) {
    std::vector<bool> value(static_cast<size_t>(std::max(next[0], next[1])) + 1);
    for (int i = 0; i < 2; ++i) {
      value.at(static_cast<size_t>(curr[i])) = (state >> i) & 1;
      value.at(static_cast<size_t>(next[i])) = (successor >> i) & 1;
    }
    return rbctest::eval(static_cast<Rbc>(Be_Manager_Be2Spec(be, f)), value);
  };
  std::vector<int> initial, fair;
  for (int s = 0; s < 4; ++s) {
    if (holds(BeFsm_get_init(fsm), s, 0)) initial.push_back(s);
    if (holds(reinterpret_cast<be_ptr>(car(BeFsm_get_fairness_list(fsm))), s, 0)) fair.push_back(s);
  }
  ASSERT_EQ(initial.size(), 1u);
  ASSERT_EQ(fair.size(), 1u);
  int successor[4];
  for (int s = 0; s < 4; ++s) {
    std::vector<int> to;
    for (int t = 0; t < 4; ++t)
      if (holds(BeFsm_get_trans(fsm), s, t)) to.push_back(t);
    ASSERT_EQ(to.size(), 1u) << s;
    successor[s] = to[0];
  }
  int s = initial[0];
  for (int step = 1; step <= 4; ++step) {
    s = successor[s];
    EXPECT_EQ(s == initial[0], step == 4) << step;
    if (step == 3) {
      EXPECT_EQ(s, fair[0]);
    }
  }
  // Unrolled, the transition relation speaks of times 0 and 1 only.
  be_ptr step = BeEnc_untimed_expr_to_timed(be_enc, BeFsm_get_trans(fsm), 0);
  EXPECT_FALSE(Be_IsConstant(be, step));
  EXPECT_EQ(BeEnc_get_max_time(be_enc), 1);
  free_list(node_env_node_mgr(env), BeFsm_get_fairness_list(fsm));
  BeFsm_destroy(fsm);
  BeEnc_destroy(be_enc);
  BoolSexpFsm_destroy(bfsm);
}

}  // namespace
