/*
 * Runs the bounded model checking engines on tiny models and checks the property status, the
 * printed messages and the return codes. The engines receive little more than the environment and
 * a property, so the fixtures first compile a model, build its encodings and machines, and
 * register them in the environment. Verdicts are stored on the property, which is why tests create
 * a new one whenever they need an undecided start.
 */
#include <gtest/gtest.h>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcCheck.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/bmc/sbmc/sbmcBmc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/TraceMgr.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"
#include "korvu/core/node/node_env.h"

namespace {

// The environment's own encodings and machines, as the commands use them.
class BmcCheckTest : public CompileTest {
 protected:
  // Follows the dependencies: the model is loaded before it is encoded, the BE encoder is built
  // over the Boolean one, and the machines come after the layers are committed and the variable
  // constraints calculated.
  void SetUp() override {
    CompileTest::SetUp();
    Bmc_init_opt(env);
    // A two-bit counter with a as the low bit. Written as a b, the only run is 00, 10, 01, 11 and
    // then 00 again, so both bits are first set at depth 3, and the depths used in the tests
    // follow from this.
    ASSERT_TRUE(
        load("MODULE main\nVAR a : boolean; b : boolean;\n"
             "INIT !a & !b\nTRANS next(a) = !a & next(b) = (b xor a)\n"))
        << errors();
    Enc_init_bool_encoding(env);
    Enc_init_bdd_encoding(env, nullptr);
    auto bool_enc = enc_env_bool_encoder(env);
    be_enc = BeEnc_create(st(), bool_enc);
    KorvuEnv_set_value(env, ENV_BE_ENCODER, be_enc);
    array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
    // Each layer goes into the Boolean encoding first, then into the BDD and BE encodings.
    for (int i = 0; i < array_n(layers); ++i) {
      const char* layer = array_fetch(char*, layers, i);
      BaseEnc_commit_layer(BASE_ENC(bool_enc), layer);
      BaseEnc_commit_layer(BASE_ENC(KorvuEnv_get_value(env, ENV_BDD_ENCODER)), layer);
      BaseEnc_commit_layer(BASE_ENC(be_enc), layer);
    }
    FlatHierarchy_calculate_vars_constraints(fh());
    sexp = SexpFsm_create(fh(), FlatHierarchy_get_vars(fh()));
    fsm = BeFsm_create_from_sexp_fsm(be_enc, sexp);
    KorvuEnv_set_value(env, ENV_SEXP_FSM, sexp);
    // The same machine serves under both keys, so TearDown removes two entries but destroys it
    // once.
    KorvuEnv_set_value(env, ENV_BOOL_FSM, sexp);
    KorvuEnv_set_value(env, ENV_BE_FSM, fsm);
  }
  // Undoes SetUp from the users down to what they use: properties, environment entries, the BE
  // machine, the machine it was made from, the BE encoder, and last the encodings beneath it.
  void TearDown() override {
    for (Prop_ptr p : props) Prop_destroy(p);
    KorvuEnv_remove_value(env, ENV_BE_FSM);
    KorvuEnv_remove_value(env, ENV_BOOL_FSM);
    KorvuEnv_remove_value(env, ENV_SEXP_FSM);
    KorvuEnv_remove_value(env, ENV_BE_ENCODER);
    BeFsm_destroy(fsm);
    SexpFsm_destroy(sexp);
    BeEnc_destroy(be_enc);
    Enc_quit_encodings(env);
    CompileTest::TearDown();
  }
  // Unary operators leave r null.
  node_ptr mk(int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }
  // The fixture keeps every property and destroys it in TearDown, so tests must not destroy them.
  Prop_ptr prop(node_ptr e) {
    props.push_back(Prop_create_partial(env, e, Prop_Ltl));
    return props.back();
  }
  // Returns what was printed since the previous call and empties the stream. Truncating does not
  // move the file position, so the rewind is needed for the next output to start at offset 0.
  // Tests also call it just to discard text.
  std::string output() {
    std::string text = read_all(out);
    fflush(out);
    if (ftruncate(fileno(out), 0) == 0) rewind(out);
    return text;
  }

  BeEnc_ptr be_enc = nullptr;
  SexpFsm_ptr sexp = nullptr;
  BeFsm_ptr fsm = nullptr;
  std::vector<Prop_ptr> props;
};

using Solver = int (*)(KorvuEnv_ptr, Prop_ptr, int, int, bool, bool, Bmc_DumpType, const char*);

// Adapts the incremental engine to the Solver signature; the dump arguments have no counterpart
// there and are ignored.
int solve_incrementally(KorvuEnv_ptr env, Prop_ptr prop, int k, int loop, bool from_zero, bool,
                        Bmc_DumpType, const char*) {
  return Bmc_GenSolveLtlInc(env, prop, k, loop, from_zero);
}

// Each engine gets its own properties, because a verdict left by the previous engine would make
// the next one skip the work.
TEST_F(BmcCheckTest, VerdictsOfBothEngines) {
  node_ptr a = name("a"), b = name("b");
  for (Solver solve :
       {Solver(Bmc_GenSolveLtl), Solver(Bmc_SBMCGenSolveLtl), Solver(solve_incrementally)}) {
    // Both bits are first set at depth 3.
    Prop_ptr never_both = prop(mk(G, mk(NOT, mk(AND, a, b))));
    ASSERT_EQ(
        solve(env, never_both, 6, Bmc_Utils_GetAllLoopbacks(), true, true, BMC_DUMP_NONE, nullptr),
        0);
    EXPECT_EQ(Prop_get_status(never_both), Prop_False);
    EXPECT_GT(Prop_get_trace(never_both), 0);
    std::string text = output();
    // Bounds are tried in increasing order and the search stops at the first counterexample: bound
    // 2 is reported as clean, while bound 3 yields the trace and no such line.
    EXPECT_NE(text.find("-- no counterexample found with bound 2\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("bound 3"), std::string::npos) << text;
    EXPECT_NE(text.find("  is false\n-- as demonstrated by the following execution sequence\n"),
              std::string::npos)
        << text;

    // b is set only after a was: true, and no bound leaves a verdict.
    Prop_ptr past = prop(mk(G, mk(IMPLIES, b, mk(O, a))));
    // On the run a is first set at depth 1 and b at depth 2, so no counterexample exists. A
    // bounded search cannot conclude truth from that, and the status stays unchecked even after
    // bound 5.
    ASSERT_EQ(solve(env, past, 5, Bmc_Utils_GetAllLoopbacks(), true, true, BMC_DUMP_NONE, nullptr),
              0);
    EXPECT_EQ(Prop_get_status(past), Prop_Unchecked);
    text = output();
    EXPECT_NE(text.find("-- no counterexample found with bound 5\n"), std::string::npos) << text;

    // Once decided, a property is left alone.
    ASSERT_EQ(
        solve(env, never_both, 6, Bmc_Utils_GetAllLoopbacks(), true, true, BMC_DUMP_NONE, nullptr),
        0);
    // Meaningful only because the earlier output was already drained above.
    EXPECT_EQ(output(), "");
  }
}

// A bounded operator expands into a chain of next operators as long as its
// bound; one too long for the stack is refused while the property is
// rewritten, an ordinary error that must free what the check had made (the
// rewriter, the incremental solver) and leave the engine usable.
TEST_F(BmcCheckTest, BoundedOperatorsTooWideToExpandAreRefused) {
  node_ptr a = name("a"), b = name("b");
  auto number = [&](int v) { return mk(NUMBER, NODE_FROM_INT(v)); };
  for (Solver solve :
       {Solver(Bmc_GenSolveLtl), Solver(Bmc_SBMCGenSolveLtl), Solver(solve_incrementally)}) {
    // The range 0..300000 would need a chain of about 300000 nested next operators.
    Prop_ptr wide = prop(mk(G, mk(IMPLIES, a, mk(F, b, mk(TWODOTS, number(0), number(300000))))));
    // ErrorMgr_protect returns false when the call raises an error, so the test can carry on and
    // inspect the state left behind.
    const bool checked = ErrorMgr_protect(errmgr(), [&] {
      solve(env, wide, 3, Bmc_Utils_GetAllLoopbacks(), true, true, BMC_DUMP_NONE, nullptr);
    });
    EXPECT_FALSE(checked);
    EXPECT_NE(errors().find("expression nested too deeply"), std::string::npos) << errors();
    EXPECT_EQ(Prop_get_status(wide), Prop_Unchecked);
    output();
    // Both bits are first set at depth 3.
    Prop_ptr never_both = prop(mk(G, mk(NOT, mk(AND, a, b))));
    // The same engine must still find the violation at depth 3, within bound 4, right after the
    // refused property.
    ASSERT_EQ(
        solve(env, never_both, 4, Bmc_Utils_GetAllLoopbacks(), true, true, BMC_DUMP_NONE, nullptr),
        0);
    EXPECT_EQ(Prop_get_status(never_both), Prop_False);
    output();
  }
}

TEST_F(BmcCheckTest, LoopbacksOutsideTheBoundAreSkipped) {
  node_ptr a = name("a");
  Prop_ptr p = prop(mk(F, mk(G, a)));
  // Bounds up to 3 are tried with the loop fixed at 2. A loop must go back to a state before the
  // bound, so bound 2 is skipped with a warning and bound 3 is the first that fits. It finds
  // nothing, since states 2 and 3 of the run differ.
  ASSERT_EQ(Bmc_GenSolveLtl(env, p, 3, 2, true, true, BMC_DUMP_NONE, nullptr), 0);
  EXPECT_NE(errors().find("\nWarning: problem with bound 2 and loopback 2 is not allowed: "
                          "skipped\n"),
            std::string::npos)
      << errors();
  EXPECT_NE(output().find("-- no counterexample found with bound 3 and loop at 2\n"),
            std::string::npos);
  Prop_ptr q = prop(mk(F, mk(G, a)));
  // With the fifth argument false only bound 2 itself is tried, not 0 and 1, so the output is
  // exactly one line.
  ASSERT_EQ(Bmc_SBMCGenSolveLtl(env, q, 2, Bmc_Utils_GetNoLoopback(), false, true, BMC_DUMP_NONE,
                                nullptr),
            0);
  EXPECT_EQ(output(), "-- no counterexample found with bound 2 and no loop\n");
}

// Both entries refuse a property created as Prop_Ltl: they return 1, print a message and leave its
// status alone.
TEST_F(BmcCheckTest, PslEntriesTakeOnlyPslProperties) {
  Prop_ptr ltl = prop(mk(G, name("a")));
  EXPECT_EQ(Bmc_Gen_check_psl_property(env, ltl, false, false, false, 3, -1), 1);
  EXPECT_EQ(Sbmc_Gen_check_psl_property(env, ltl, false, false, false, 3, -1), 1);
  EXPECT_EQ(errors(),
            "BMC can be used only with Psl/ltl properties.\nSBMC can be used only with Psl/ltl "
            "properies.\n");
  EXPECT_EQ(Prop_get_status(ltl), Prop_Unchecked);
}

TEST_F(BmcCheckTest, InvariantProperties) {
  node_ptr a = name("a"), b = name("b");
  // Like prop(), but for invariants; TearDown destroys these too.
  auto invar = [&](node_ptr e) {
    props.push_back(Prop_create_partial(env, e, Prop_Invar));
    return props.back();
  };
  // Both bits are set after three steps: the induction cannot tell, the
  // Een-Sorensson method finds the violation.
  Prop_ptr not_both = invar(mk(NOT, mk(AND, a, b)));
  // The induction step fails because 01 satisfies the invariant and its successor 11 does not.
  // That alone does not show that 01 is reachable, so the call still returns 0 and the property
  // remains undecided.
  ASSERT_EQ(Bmc_GenSolveInvar(env, not_both, true, BMC_DUMP_NONE, nullptr), 0);
  EXPECT_EQ(Prop_get_status(not_both), Prop_Unchecked);
  std::string text = output();
  // Comparing rfind from position 0 with 0 tests that the text starts with this prefix.
  EXPECT_EQ(text.rfind("-- cannot prove the ", 0), 0U) << text;
  EXPECT_NE(text.find(" is true or false : the induction fails\n-- as demonstrated by the "
                      "following induction step sequence\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("  is false\n"), std::string::npos);
  // The property can be reused here because the induction left it unchecked; bound 5 covers the
  // violation at depth 3.
  ASSERT_EQ(Bmc_GenSolveInvar_EenSorensson(env, not_both, 5, BMC_DUMP_NONE, nullptr, false), 0);
  EXPECT_EQ(Prop_get_status(not_both), Prop_False);
  EXPECT_NE(output().find("  is false\n-- as demonstrated by the following execution sequence\n"),
            std::string::npos);

  // Holds in every state, so both the base case and the induction step succeed.
  Prop_ptr tautology = invar(mk(OR, a, mk(NOT, a)));
  ASSERT_EQ(Bmc_GenSolveInvar(env, tautology, true, BMC_DUMP_NONE, nullptr), 0);
  EXPECT_EQ(Prop_get_status(tautology), Prop_True);
  EXPECT_NE(output().find("  is true\n"), std::string::npos);

  // The same formula in a new property, as not_both is already decided. Bound 2 stops one step
  // short of the violation.
  Prop_ptr open = invar(mk(NOT, mk(AND, a, b)));
  ASSERT_EQ(Bmc_GenSolveInvar_EenSorensson(env, open, 2, BMC_DUMP_NONE, nullptr, false), 0);
  EXPECT_EQ(Prop_get_status(open), Prop_Unchecked);
  EXPECT_NE(output().find(" is true or false.\n"), std::string::npos);
}

// The set-up builds the master machine unless cone of influence delays it.
class BmcSetupTest : public CompileTest {
 protected:
  void TearDown() override {
    Bmc_Quit(env);
    KorvuEnv_remove_value(env, ENV_BOOL_FSM);
    if (sexp != nullptr) SexpFsm_destroy(sexp);
    Enc_quit_encodings(env);
    CompileTest::TearDown();
  }
  // Prepares only the Boolean encoding and its machine. The BE encoder and machine are left for
  // Bmc_Pkg_bmc_setup, which is what the test examines.
  void read() {
    Bmc_init_opt(env);
    ASSERT_TRUE(load("MODULE main\nVAR a : boolean;\nINIT a\n")) << errors();
    Enc_init_bool_encoding(env);
    auto bool_enc = enc_env_bool_encoder(env);
    array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
    for (int i = 0; i < array_n(layers); ++i) {
      BaseEnc_commit_layer(BASE_ENC(bool_enc), array_fetch(char*, layers, i));
    }
    FlatHierarchy_calculate_vars_constraints(fh());
    sexp = SexpFsm_create(fh(), FlatHierarchy_get_vars(fh()));
    KorvuEnv_set_value(env, ENV_BOOL_FSM, sexp);
    cmp_struct_set_build_bool_model(Compile_get_state(env));
  }
  // Stays null until read() has built the machine, and TearDown checks for that.
  SexpFsm_ptr sexp = nullptr;
};

// Walks through the states in order: no set-up, a set-up that cone of influence keeps from
// building the master machine, and a forced set-up that builds it. The guard's last argument asks
// for the machine as well, so after the plain set-up it passes with false and fails with true.
TEST_F(BmcSetupTest, MasterMachineAndGuard) {
  read();
  set_cone_of_influence(opts);
  FILE* guard = tmpfile();
  EXPECT_EQ(Bmc_check_if_model_was_built(env, guard, false), 1);
  EXPECT_EQ(read_all(guard), "Bmc must be setup before. Use the command \"bmc_setup\".\n");
  ASSERT_EQ(Bmc_Pkg_bmc_setup(env, false), 0);
  EXPECT_FALSE(KorvuEnv_has_value(env, ENV_BE_FSM));
  EXPECT_EQ(Bmc_check_if_model_was_built(env, guard, false), 0);
  // Puts the position back to the start, so the next message is written over the first one.
  rewind(guard);
  EXPECT_EQ(Bmc_check_if_model_was_built(env, guard, true), 1);
  EXPECT_NE(read_all(guard).find("Use the command \"bmc_setup -f\" as Cone Of Influence is "
                                 "enabled.\n"),
            std::string::npos);
  fclose(guard);
  ASSERT_EQ(Bmc_Pkg_bmc_setup(env, true), 0);
  ASSERT_TRUE(KorvuEnv_has_value(env, ENV_BE_FSM));
  auto fsm = fsm_env_be_fsm(env);
  auto enc = enc_env_be_encoder(env);
  // With INIT a as the only constraint, the initial formula is the variable a itself, and the
  // handles are equal.
  EXPECT_EQ(BeFsm_get_init(fsm), BeEnc_name_to_untimed(enc, name("a")));
  EXPECT_EQ(Bmc_check_if_model_was_built(env, nullptr, true), 0);
}

}  // namespace
