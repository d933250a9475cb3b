/*
 * Adds history, future and guess variables to a small model and checks by LTL model checking that
 * they mean what they should and leave the model's own behaviour alone. A test loads the model,
 * gives it a task file through task(), has CheckModelBuilt or a direct call add the variables, and
 * then asks ltl() for verdicts on the machines now in the environment. The names to put in the
 * formulas come from the task information, which the monitors fill in. Whether variables were
 * added is remembered per engine kind until TRAVINE_monitors_quit clears it.
 */
#include "fenk/core/sa/saMonitors.h"

#include <gtest/gtest.h>

#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saOpt.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

// f is a state fault, i an input fault, g a fault whose history hg the
// model keeps itself; x is no Boolean.
const char* const kMonitorsModel =
    "MODULE main\n"
    "IVAR i : boolean;\n"
    "VAR f : boolean; g : boolean; hg : boolean; x : 0..3;\n"
    "ASSIGN init(hg) := FALSE; next(hg) := hg | g;\n";

class SaMonitorsTest : public SaEnvTest {
 protected:
  void task(const std::string& fms, const std::string& extra = "") {
    TRAVINE_reset_task_file(env);
    // The option refuses a new file once a model is read; these tests give
    // one model several task files.
    cmp_struct_ptr state = Compile_get_state(env);
    // The flag is put back only if it was set, so a call made before a model is loaded leaves the
    // state as it was.
    const bool read = cmp_struct_get_read_model(state) != 0;
    if (read) cmp_struct_unset_read_model(state);
    set_sa_travine_task_file(
        opts,
        write("t.xml", "<travine><fmlist>" + fms + "</fmlist>" + extra + "</travine>").c_str());
    if (read) cmp_struct_set_read_model(state);
    ASSERT_EQ(TRAVINE_read_task_file(env), 0) << errors();
  }
  // The verdict of an LTL property on the environment's machines.
  Prop_Status ltl(const char* text) {
    auto* st = compile_env_symb_table(env);
    node_ptr e = Compile_compile_spec_from_string(env, st, text, Prop_Ltl);
    EXPECT_NE(e, nullptr) << text;
    // The null context places the formula at the top level, in the main module.
    Prop_ptr p = Prop_create_partial(
        env, NodeMgr_find_node(node_env_node_mgr(env), CONTEXT, nullptr, e), Prop_Ltl);
    // The machines are fetched at each call because adding variables can replace them; a property
    // bound to an earlier machine would not know the new names.
    Prop_set_bdd_fsm(p, fsm_env_bdd_fsm(env));
    Prop_set_scalar_sexp_fsm(p, fsm_env_sexp_fsm(env));
    Prop_verify(p);
    // The status has to be read before the property is destroyed.
    const Prop_Status s = Prop_get_status(p);
    Prop_destroy(p);
    return s;
  }
  // Looks up a top-level name, which the symbol table knows as a DOT with an empty left side over
  // the ATOM.
  bool declared(const char* name) {
    auto* st = compile_env_symb_table(env);
    auto* strings = utils_env_string_mgr(env);
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    node_ptr atom = NodeMgr_find_node(
        nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name)), nullptr);
    return SymbTable_is_symbol_declared(st, NodeMgr_find_node(nodes, DOT, nullptr, atom));
  }
};

TEST_F(SaMonitorsTest, HistoriesBecomeTrueOnceTheirFaultHasOccurred) {
  ASSERT_TRUE(load_model(kMonitorsModel)) << errors();
  task(
      "<fm name=\"f\" nominal_value=\"FALSE\"/><fm name=\"i\" nominal_value=\"FALSE\"/>"
      "<fm name=\"g\" nominal_value=\"FALSE\" history=\"hg\"/>");
  ASSERT_EQ(CheckModelBuilt(env, SA_ENGINE_BDD, true, true), 0) << errors();
  EXPECT_TRUE(TRAVINE_history_vars_added(SA_ENGINE_BDD));
  // Building for the BDD kind must not mark the BMC kind as done, or a later BMC request would be
  // skipped.
  EXPECT_FALSE(TRAVINE_history_vars_added(SA_ENGINE_BMC));
  TaskInfo_ptr t = TRAVINE_get_task_info(env);
  ASSERT_EQ(t->fms[0]->history.size(), 1u);
  // The name is made of a running number, the fault and its failure value: f takes 1 and i takes
  // 2, while g takes none because it brings its own history.
  EXPECT_EQ(t->fms[0]->history[0].name, "_hist_var_1_f_TRUE");
  EXPECT_EQ(t->fms[1]->history[0].name, "_hist_var_2_i_TRUE");
  ASSERT_EQ(t->fms[2]->history.size(), 1u);  // the model's own, nothing made
  // The index leads from a history back to its fault, for histories made here and for those the
  // model supplies.
  EXPECT_EQ(t->history_index["_hist_var_1_f_TRUE"], "f");
  EXPECT_EQ(t->history_index["hg"], "g");
  // A state fault is seen at once, an input fault one step later.
  EXPECT_EQ(ltl("G (_hist_var_1_f_TRUE <-> O f)"), Prop_True);
  // An input belongs to a transition, so a state variable can record it only in the next state. In
  // the first state Y is false, and so is the history.
  EXPECT_EQ(ltl("G (_hist_var_2_i_TRUE <-> Y O i)"), Prop_True);
  // Shows that the history is more than a copy of f: after f has gone back to FALSE the history is
  // still TRUE.
  EXPECT_EQ(ltl("G (_hist_var_1_f_TRUE <-> f)"), Prop_False);
  // The model's own properties keep the verdicts its behaviour gives them.
  EXPECT_EQ(ltl("G (hg -> X hg)"), Prop_True);
  EXPECT_EQ(ltl("G (g -> X hg)"), Prop_True);
  // The fault g is unconstrained in the model, so a path where it occurs must remain; the next
  // check asks likewise for a path on which f does not occur.
  EXPECT_EQ(ltl("G !g"), Prop_False);
  EXPECT_EQ(ltl("F f"), Prop_False);
  // Asking again changes nothing.
  void* fsm = KorvuEnv_get_value(env, ENV_BDD_FSM);
  ASSERT_EQ(CheckModelBuilt(env, SA_ENGINE_BDD, true, true), 0);
  // The same pointer means the machine was not built a second time.
  EXPECT_EQ(KorvuEnv_get_value(env, ENV_BDD_FSM), fsm);
  EXPECT_EQ(t->fms[0]->history.size(), 1u);
}

TEST_F(SaMonitorsTest, FutureVariablesHoldWhenTheFaultHoldsNowOrLater) {
  ASSERT_TRUE(load_model(kMonitorsModel)) << errors();
  // A fault missing from the model gives only a warning here, whereas adding history variables
  // stops the command on one.
  task("<fm name=\"f\" nominal_value=\"FALSE\"/><fm name=\"nowhere\" nominal_value=\"FALSE\"/>");
  ASSERT_EQ(CheckModelBuilt(env, SA_ENGINE_BDD, true, false, true), 0) << errors();
  EXPECT_NE(errors().find("WARNING (fault variable not found): nowhere\n"), std::string::npos);
  TaskInfo_ptr t = TRAVINE_get_task_info(env);
  ASSERT_EQ(t->fms[0]->history.size(), 1u);
  const std::string u = t->fms[0]->history[0].name;
  // The prefix and the suffix are checked apart so that the running number between them stays
  // open.
  EXPECT_EQ(u.rfind("_hist_var_", 0), 0u) << u;
  EXPECT_NE(u.find("_f_TRUE_Future_FM"), std::string::npos) << u;
  // The two formulas together say that the variable equals f now or the variable in the next
  // state. If f holds only in state 2, the variable is TRUE in states 0, 1 and 2 and FALSE
  // afterwards.
  const std::string holds = "G (" + u + " -> (f | X " + u + "))";
  const std::string follows = "G ((f | X " + u + ") -> " + u + ")";
  EXPECT_EQ(ltl(holds.c_str()), Prop_True);
  EXPECT_EQ(ltl(follows.c_str()), Prop_True);
  EXPECT_EQ(ltl("G (hg -> X hg)"), Prop_True);
  // Predicting the fault must not force it: a path without f has to survive the added variable.
  EXPECT_EQ(ltl("F f"), Prop_False);
  EXPECT_TRUE(declared("_def_failure_f"));
  // The history monitor shares the module built first: no variables of its own.
  ASSERT_EQ(CheckModelBuilt(env, SA_ENGINE_BDD, true, true), 0) << errors();
  // The history kind counts as added although it declared nothing new, as the next two checks
  // show.
  EXPECT_TRUE(TRAVINE_history_vars_added(SA_ENGINE_BDD));
  EXPECT_EQ(t->fms[0]->history.size(), 1u);
  EXPECT_FALSE(declared("_hist_var_1_f_TRUE"));
}

TEST_F(SaMonitorsTest, FaultModesThatCannotBeMonitoredStopTheCommand) {
  ASSERT_TRUE(load_model(kMonitorsModel)) << errors();
  // The message is the one expected for the fault mode, without the closing line that the loop
  // appends to all of them.
  const struct {
    const char* fm;
    const char* message;
  } cases[] = {
      {"<fm name=\"f\" nominal_value=\"TRUE\"/>",
       "\nError: fault variable \"f\" must have a FALSE default value\n"},
      {"<fm name=\"absent\" nominal_value=\"FALSE\"/>",
       "\nError: Fault variable not found: \"absent\"\n"},
      {"<fm name=\"x\" nominal_value=\"FALSE\"/>", "Error: Fault variable is not boolean: x\n"},
      {"<fm name=\"f(\" nominal_value=\"FALSE\"/>",
       "\nError: Parsing of fault variable failed: \"f(\"\n"},
      {"<fm name=\"g\" nominal_value=\"FALSE\" history=\"x\"/>",
       "History variable not a state boolean var: x\n"},
  };
  for (const auto& c : cases) {
    // Clears what the previous case left behind, so that the new task file is looked at afresh.
    TRAVINE_monitors_quit();
    task(c.fm);
    // Throws away what was printed so far; the text read after the call is then the command's own.
    errors();
    EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      TRAVINE_add_history_vars(env, SA_ENGINE_BDD);
    })) << c.fm;
    // After the reader's own report, when it made one.
    const std::string expected =
        std::string(c.message) +
        "TRAVINE_add_history_vars: an error occured, aborting the processing\n";
    const std::string got = errors();
    // Compares the end of the text only. The size test must come first, because the unsigned
    // subtraction would wrap around if the text were shorter than expected.
    EXPECT_TRUE(got.size() >= expected.size() &&
                got.compare(got.size() - expected.size(), expected.size(), expected) == 0)
        << c.fm << "\n"
        << got;
    // A failed attempt must not count as added, or the next request would go on without the
    // variables.
    EXPECT_FALSE(TRAVINE_history_vars_added(SA_ENGINE_BDD));
  }
}

TEST_F(SaMonitorsTest, GuessesAreFrozenAndRebuiltAfterQuit) {
  ASSERT_TRUE(load_model(kMonitorsModel)) << errors();
  task("<fm name=\"f\" nominal_value=\"FALSE\"/>", "<obslist><obs name=\"g\"/></obslist>");
  ASSERT_EQ(CheckModelBuilt(env, SA_ENGINE_BDD, true, false, false, true), 0) << errors();
  TaskInfo_ptr t = TRAVINE_get_task_info(env);
  EXPECT_EQ(t->observables[0].guess_var, "_guess_var_1_g");
  // A frozen variable keeps its value along every path.
  EXPECT_EQ(ltl("(_guess_var_1_g -> G _guess_var_1_g) & (!_guess_var_1_g -> G !_guess_var_1_g)"),
            Prop_True);
  // The starting value is left open, so some path has the guess FALSE throughout.
  EXPECT_EQ(ltl("G _guess_var_1_g"), Prop_False);
  TRAVINE_monitors_quit();
  EXPECT_FALSE(TRAVINE_guess_vars_added(SA_ENGINE_BDD));
  TRAVINE_add_guess_vars(env, SA_ENGINE_BDD);
  EXPECT_TRUE(TRAVINE_guess_vars_added(SA_ENGINE_BDD));
  EXPECT_EQ(t->observables[0].guess_var, "_guess_var_2_g");  // the old one is still declared
  EXPECT_EQ(ltl("(_guess_var_2_g -> G _guess_var_2_g) & (!_guess_var_2_g -> G !_guess_var_2_g)"),
            Prop_True);
}

TEST_F(SaMonitorsTest, TheBmcKindRebuildsTheBooleanAndBeMachines) {
  ASSERT_TRUE(load_model(kMonitorsModel)) << errors();
  // Sets up the Boolean model and the BE machine before any monitor exists, which leaves a machine
  // that the BMC request has to replace.
  ASSERT_EQ(Compile_create_boolean_model(env), 0) << errors();
  ASSERT_EQ(Bmc_Pkg_bmc_setup(env, false), 0) << errors();
  task("<fm name=\"f\" nominal_value=\"FALSE\"/>");
  ASSERT_EQ(CheckModelBuilt(env, SA_ENGINE_BDD, true, true), 0) << errors();
  // Taken after the BDD request, so a changed pointer below can only come from the BMC request.
  void* be = KorvuEnv_get_value(env, ENV_BE_FSM);
  ASSERT_EQ(CheckModelBuilt(env, SA_ENGINE_BMC, true, true), 0) << errors();
  EXPECT_TRUE(TRAVINE_history_vars_added(SA_ENGINE_BMC));
  EXPECT_NE(KorvuEnv_get_value(env, ENV_BE_FSM), be);
  // Built once: the BMC kind adds no second history.
  EXPECT_EQ(TRAVINE_get_task_info(env)->fms[0]->history.size(), 1u);
}

}  // namespace
