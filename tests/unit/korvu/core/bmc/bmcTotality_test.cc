#include <gtest/gtest.h>

#include "korvu/core/bmc/bmcBmc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "unit/korvu/core/bmc/bmc_setup_test_env.h"

namespace {

class BmcTotalityTest : public BmcSetupTestEnv {
 protected:
  BeFsm_ptr be_fsm() { return fsm_env_be_fsm(env); }
  BddFsm_ptr bdd_fsm() { return fsm_env_bdd_fsm(env); }
};

// Each answer is known by construction: 1 a state without successor
// exists, 0 every state has one.
TEST_F(BmcTotalityTest, StatesWithoutSuccessorAreFoundAndTheBddMachineAgrees) {
  const struct {
    const char* name;
    const char* model;
    int expected;
  } cases[] = {
      {"no transition", "VAR x : boolean;\nTRANS FALSE\n", 1},
      {"one dead end", "VAR x : 0..3;\nTRANS x = 2 -> next(x) = 0 & next(x) = 1\n", 1},
      {"nondeterministic total", "VAR x : 0..3;\nTRANS next(x) != x\n", 0},
      {"counter with a dead end",
       "VAR c : 0..15;\nTRANS c != 9 -> next(c) = (c + 1) mod 16\nTRANS c != 9\n", 1},
      {"counter", "VAR c : 0..15;\nASSIGN next(c) := (c + 1) mod 16;\n", 0},
      // The only state without a transition is outside the invariant.
      {"dead end excluded by the invariant", "VAR x : 0..3;\nINVAR x != 2\nTRANS x != 2\n", 0},
      // State 2's only successor breaks the invariant.
      {"successor excluded by the invariant",
       "VAR x : 0..3;\nINVAR x != 3\nTRANS x = 2 -> next(x) = 3\n", 1},
      {"an input chooses the successor",
       "IVAR i : boolean;\nVAR x : boolean;\nTRANS (i <-> x) & next(x) = !x\n", 0},
      {"no input fits", "IVAR i : boolean;\nVAR x : boolean;\nTRANS x -> (i & !i)\n", 1},
      {"frozen value without successor", "FROZENVAR f : boolean;\nVAR x : boolean;\nTRANS !f\n", 1},
      {"frozen value steers", "FROZENVAR f : boolean;\nVAR x : boolean;\nTRANS next(x) = f\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rebuild();
    build(std::string("MODULE main\n") + c.model);
    ASSERT_EQ(BddFsm_is_total(bdd_fsm()), c.expected == 0);
    EXPECT_EQ(Bmc_find_state_without_successor(env, be_fsm(), 64), c.expected);
  }
}

TEST_F(BmcTotalityTest, GivesUpWhenTheCandidatesOutlastTheRounds) {
  // A deterministic counter refutes one state per round: 128 states, and
  // the last round's search finds none left.
  build("MODULE main\nVAR c : 0..127;\nASSIGN next(c) := (c + 1) mod 128;\n");
  EXPECT_EQ(Bmc_find_state_without_successor(env, be_fsm(), 8), -1);
  EXPECT_EQ(Bmc_find_state_without_successor(env, be_fsm(), 129), 0);
}

}  // namespace
