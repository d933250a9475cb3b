/*
 * Calls the report writers and compares their text, order counters and trace files with fixed
 * expectations. The first tests need no model and work on bare nodes. The trace tests load a small
 * model in SetUp, prepare its boolean form and bounded model checking, and then ask for example
 * runs of cut sets, failure states and prime implicants through BDD, SAT and SMT engines. Traces
 * registered by one call can be found by later ones in the same test, so the order of the calls
 * matters there.
 */
#include "fenk/core/sa/saReports.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saOpt.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/node/node.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

class ReportsTest : public SaEnvTest {
 protected:
  // Builds the name as a DOT with an empty left side over an ATOM. Nodes are looked up in the node
  // manager, so the same name gives the same pointer, and the comparison of sorted cut sets below
  // depends on that.
  node_ptr var(const char* name) {
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    auto* strings = utils_env_string_mgr(env);
    node_ptr atom = NodeMgr_find_node(
        nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name)), nullptr);
    return NodeMgr_find_node(nodes, DOT, nullptr, atom);
  }
  node_ptr negation(node_ptr n) {
    return NodeMgr_find_node(node_env_node_mgr(env), NOT, n, nullptr);
  }
  // Indexed by order, the number of literals in a cut set; the braces start every entry at zero.
  SaOrderCounters counters{};
};

TEST_F(ReportsTest, CutSetLinesAndCounters) {
  print_cutset(env, {var("a"), negation(var("b"))}, 3, &counters);
  EXPECT_EQ(output(), "3) -------------------------\n    a = TRUE\n    b = FALSE\n\n");
  print_cutset(env, {}, 4, &counters);
  EXPECT_EQ(output(), "4) -------------------------\n    [cut set with no variables]\n\n");
  // The numbers 3 and 4 passed above only label the output. The counters go by size: one cut set
  // with two literals, one with none.
  EXPECT_EQ(counters[2], 1);
  EXPECT_EQ(counters[0], 1);
  // One literal more than SA_MAX_ORDER has no counter to go to: a warning is printed and the
  // counters stay as they were. The size alone decides, so repeating a is enough.
  std::vector<node_ptr> huge(SA_MAX_ORDER + 1, var("a"));
  SaOrderCounters before = counters;
  print_cutset(env, huge, 5, &counters);
  EXPECT_NE(output().find("\nWarning: prime implicants with order > 1000\n\n"), std::string::npos);
  EXPECT_EQ(counters, before);
}

TEST_F(ReportsTest, OrderStatistics) {
  // Row 0 is printed even when every counter is zero.
  print_pi_order(env, nullptr, counters);
  EXPECT_EQ(output(),
            "***************  STATISTICS  *************\n\n"
            "    Order          Number           Cumul\n"
            "        0               0               0\n\n");
  // Rows run up to the highest order in use and include the empty row for order 2, where the
  // cumulative count stays at 2 before it rises to 3.
  counters[1] = 2;
  counters[3] = 1;
  print_pi_order(env, nullptr, counters);
  EXPECT_EQ(output(),
            "***************  STATISTICS  *************\n\n"
            "    Order          Number           Cumul\n"
            "        0               0               0\n"
            "        1               2               2\n"
            "        2               0               2\n"
            "        3               1               3\n\n");
}

TEST_F(ReportsTest, TraceFileNames) {
  EXPECT_EQ(generate_file_name("p", 0, 3), "pfault_cfg_3.trc");
  // A negative number leaves the suffix out altogether, while 0 is an ordinary number, as the next
  // case shows.
  EXPECT_EQ(generate_file_name("p", 0, -1), "pfault_cfg.trc");
  EXPECT_EQ(generate_file_name("", 1, 0), "fmea_trace_0.trc");
  // Only kinds 0 and 1 have a file name; another one ends the process with code 4. EXPECT_EXIT
  // runs the call in a child process, so the test itself survives.
  EXPECT_EXIT(generate_file_name("p", 2, 0), ::testing::ExitedWithCode(4), "reached invalid code");
}

TEST_F(ReportsTest, CutSetsSortBySizeThenHistoryNumbers) {
  // The faults are listed as z, a, m, which is not alphabetical, so a comparison by name instead
  // of history number would fail the checks below.
  set_sa_travine_task_file(opts, write("t.xml",
                                       "<travine><fmlist>"
                                       "<fm name=\"z\" nominal_value=\"FALSE\" history=\"z\"/>"
                                       "<fm name=\"a\" nominal_value=\"FALSE\" history=\"a\"/>"
                                       "<fm name=\"m\" nominal_value=\"FALSE\" history=\"m\"/>"
                                       "</fmlist></travine>")
                                     .c_str());
  ASSERT_EQ(TRAVINE_read_task_file(env), 0);
  SaCompareContext ctx{env, TRAVINE_get_task_info(env)};
  EXPECT_LT(cut_cmp(var("z"), var("a"), &ctx), 0);
  // A negated literal does not take the place of its variable: z comes before m, yet !z comes
  // after it.
  EXPECT_GT(cut_cmp(negation(var("z")), var("m"), &ctx), 0);
  EXPECT_LT(cut_cmp(var("m"), negation(var("z")), &ctx), 0);
  std::vector<std::vector<node_ptr>> sets = {
      {var("a"), var("m")}, {var("m")}, {var("z"), var("m")}, {var("a")}, {var("z"), var("a")}};
  // Size decides first, then the first literals that differ. {z, a} precedes {z, m} because a
  // comes before m, and {a, m} is last because z comes before a.
  std::sort(sets.begin(), sets.end(),
            [&](const auto& x, const auto& y) { return cutset_cmp(x, y, &ctx) < 0; });
  const std::vector<std::vector<node_ptr>> expected = {
      {var("a")}, {var("m")}, {var("z"), var("a")}, {var("z"), var("m")}, {var("a"), var("m")}};
  EXPECT_EQ(sets, expected);
  EXPECT_EQ(cutset_cmp({var("a")}, {var("a")}, &ctx), 0);
}

}  // namespace

namespace {

// The failure !ok happens two steps after f1 fails, whatever f2 does.
const char kTraceModel[] =
    "MODULE main\n"
    "FROZENVAR f1 : boolean; f2 : boolean;\n"
    "VAR ok : boolean; armed : boolean;\n"
    "ASSIGN init(ok) := TRUE; init(armed) := FALSE;\n"
    "  next(armed) := f1; next(ok) := ok & !armed;\n";

// Gives the tests a loaded model with the faults f1 and f2 and a property whose FSMs are set,
// ready for each engine.
class CutSetTraceTest : public ReportsTest {
 protected:
  // The SMT bounded model checker is the extended checker's.
  CutSetTraceTest() { with_engines = true; }
  void SetUp() override {
    ReportsTest::SetUp();
    // With f1 on, ok and armed go TRUE/FALSE, TRUE/TRUE, FALSE/TRUE, so ok falls in the third
    // state. With f1 off, armed stays FALSE and ok never falls. Both faults are frozen and keep
    // their first value for the whole run.
    ASSERT_TRUE(load_model(kTraceModel));
    bool ready = false;
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      // The order matters: bounded model checking is set up only after the boolean model was
      // built. ready starts as false, so leaving the protected block early counts as failure too.
      ready = Compile_create_boolean_model(env) == 0 && Bmc_Pkg_bmc_setup(env, false) == 0;
    });
    ASSERT_TRUE(ready);
    faults = {var("f1"), var("f2")};
    prop = Prop_create_partial(env, negation(var("ok")), Prop_Invar);
    Prop_set_environment_fsms(env, prop);
  }
  void TearDown() override {
    // The property goes first, while the environment it was created in still exists.
    Prop_destroy(prop);
    ReportsTest::TearDown();
  }
  std::vector<node_ptr> faults;
  Prop_ptr prop = nullptr;
};

TEST_F(CutSetTraceTest, TheTraceFailsWithExactlyTheCutSetsFaults) {
  // The SMT runs need this encoding; it is created only when the environment has none yet.
  if (Brox_get_brox_encoding(env) == nullptr) Brox_init_brox_encoding(env);
  for (bool smt : {false, true}) {
    SCOPED_TRACE(smt ? "smt" : "sat");
    // A prefix for each engine keeps the second run from reading the file the first one left.
    const std::string base = path(smt ? "s_" : "x_");
    // faults lists f2 as well, though the cut set below does not. That is how the trace comes to
    // have f2 off instead of leaving it open. The request keeps only a pointer to the file base,
    // so base has to outlive it.
    SaTraceRequest request{prop, negation(var("ok")), &faults, base.c_str(), smt};
    print_cutset(env, {var("f1")}, 2, &counters, &request);
    const std::string trace = slurp(base + "fault_cfg_2.trc");
    EXPECT_NE(trace.find("f1 = TRUE"), std::string::npos) << trace;
    EXPECT_NE(trace.find("f2 = FALSE"), std::string::npos) << trace;
    EXPECT_NE(trace.find("ok = FALSE"), std::string::npos) << trace;
    EXPECT_NE(output().find("\nPrinting example trace for minimal cut set\n\n"), std::string::npos);
  }
}

TEST_F(CutSetTraceTest, ProblemsWithTheTraceAreReported) {
  // f2 alone never fails: no trace; a directory that does not exist: no
  // file.
  const std::string base = path("x_");
  SaTraceRequest request{prop, negation(var("ok")), &faults, base.c_str()};
  print_cutset(env, {var("f2")}, 1, &counters, &request);
  EXPECT_NE(errors().find("\nBMC property verification failure!\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(base + "fault_cfg_1.trc"));
  const std::string missing = path("none/x_");
  request.file_base = missing.c_str();
  // f1 does lead to the failure, so a trace is found this time and only writing it can fail, as
  // the directory none does not exist.
  print_cutset(env, {var("f1")}, 3, &counters, &request);
  EXPECT_NE(errors().find("Unable to open file \"" + missing + "fault_cfg_3.trc\".\n"),
            std::string::npos);
}

// The failure states f1 (with f2 either way) each get a trace on which ok
// falls with exactly their faults, by every way of finding one; a search
// among registered traces takes the ones found before and adds none.
TEST_F(CutSetTraceTest, EveryFailureStateGetsATraceOfItsOwn) {
  auto* enc = enc_env_bdd_encoder(env);
  auto* tm = trace_env_trace_mgr(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  // f2 is left open, so this set holds two fault configurations and the listing numbers them 1 and
  // 2.
  bdd_ptr states = BddEnc_expr_to_bdd(enc, var("f1"), nullptr);
  const int loop = Bmc_Utils_GetAllLoopbacks();
  struct Case {
    int type;
    bool registers;  // a new trace per state
  };
  // The order of the cases matters: types 1 and 2 register traces, and types 4, 5 and 6 look for
  // theirs among those.
  for (const Case c :
       {Case{1, true}, Case{2, true}, Case{4, false}, Case{5, false}, Case{6, false}}) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    const std::string base = path("t" + std::to_string(c.type) + "_");
    // The 0 is where a search among registered traces starts, here at the first one.
    const SaFailureTraces traces{c.type, prop, 5, loop, 0, base.c_str()};
    const int before = TraceMgr_get_size(tm);
    EXPECT_EQ(show_failure_states(env, enc, negation(var("ok")), states, faults, "H\n", &counters,
                                  &traces),
              0)
        << errors();
    // Measured per case, since the trace manager keeps the traces of the earlier cases: one new
    // trace for each of the two states, or none when existing ones are taken.
    EXPECT_EQ(TraceMgr_get_size(tm) - before, c.registers ? 2 : 0);
    const std::string out = output();
    EXPECT_NE(out.find("\nPrinting example trace for minimal cut set 2:\n\n"), std::string::npos);
    // This warning belongs to the fallback of type 6, so its absence shows that the trace was
    // found among the registered ones.
    EXPECT_EQ(out.find("Warning: property not in DB"), std::string::npos) << out;
    for (const char* f2 : {"f2 = FALSE", "f2 = TRUE"}) {
      bool seen = false;
      for (int n = 1; n <= 2; ++n) {
        const std::string trace = slurp(base + "fault_cfg_" + std::to_string(n) + ".trc");
        EXPECT_NE(trace.find("ok = FALSE"), std::string::npos) << trace;
        EXPECT_NE(trace.find("f1 = TRUE"), std::string::npos) << trace;
        // Which of the two states comes first is not fixed here, so each value of f2 only has to
        // turn up in one of the two files.
        seen = seen || trace.find(f2) != std::string::npos;
      }
      EXPECT_TRUE(seen) << f2;
    }
  }
  // By SMT bounded model checking, directly and when no registered trace
  // ends in the state (none is searched from past the last one).
  if (Brox_get_brox_encoding(env) == nullptr) Brox_init_brox_encoding(env);
  for (int type : {3, 6}) {
    SCOPED_TRACE("type " + std::to_string(type));
    const std::string base = path("s" + std::to_string(type) + "_");
    // Starting at the current number of traces leaves nothing to search, which forces type 6 into
    // its fallback; type 3 goes to the SMT checker at once.
    const SaFailureTraces traces{type, prop, 5, loop, TraceMgr_get_size(tm), base.c_str()};
    EXPECT_EQ(show_failure_states(env, enc, negation(var("ok")), states, faults, "H\n", &counters,
                                  &traces),
              0)
        << errors();
    // Only type 6 searches first, so only it warns; type 3 has to stay silent.
    EXPECT_EQ(output().find("Warning: property not in DB") != std::string::npos, type == 6);
    for (int n = 1; n <= 2; ++n) {
      const std::string trace = slurp(base + "fault_cfg_" + std::to_string(n) + ".trc");
      EXPECT_NE(trace.find("ok = FALSE"), std::string::npos) << trace;
    }
  }
  bdd_free(dd, states);
  // f2 alone never fails: reported, the listing goes on, the result is 1.
  bdd_ptr harmless = BddEnc_expr_to_bdd(enc, negation(var("f1")), nullptr);
  const std::string base = path("h_");
  const SaFailureTraces traces{2, prop, 5, loop, 0, base.c_str()};
  EXPECT_EQ(show_failure_states(env, enc, negation(var("ok")), harmless, faults, "H\n", &counters,
                                &traces),
            1);
  EXPECT_NE(errors().find("\nError: counterexample trace not found!\n"), std::string::npos);
  // The set !f1 also holds two configurations. Seeing number 2 shows that the first one's missing
  // trace did not end the listing.
  EXPECT_NE(output().find("\n2) -------------------------\n"), std::string::npos);
  bdd_free(dd, harmless);
}

// A check that cannot run is told apart from one that finds no trace: the
// engine's own failure line comes first, and the listing still ends in 1.
TEST_F(CutSetTraceTest, AnEngineFailureIsReportedAsSuch) {
  auto* enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  bdd_ptr states = BddEnc_expr_to_bdd(enc, var("f1"), nullptr);
  const std::string base = path("e_");
  // The SMT bounded model checker refuses to build the tableau it is forced
  // to use.
  set_bmc_force_pltl_tableau(node_env_options(env));
  // Type 3 uses the SMT checker directly, so no registered trace can stand in for the check that
  // fails.
  const SaFailureTraces traces{3, prop, 5, Bmc_Utils_GetAllLoopbacks(), 0, base.c_str()};
  EXPECT_EQ(
      show_failure_states(env, enc, negation(var("ok")), states, faults, "H\n", &counters, &traces),
      1);
  // Kept in a variable so that both messages are looked up in the same text and their positions
  // can be compared.
  const std::string err = errors();
  const auto failure = err.find("\nBROX property verification failure!\n");
  EXPECT_NE(failure, std::string::npos) << err;
  EXPECT_GT(err.find("\nError: counterexample trace not found!\n"), failure) << err;
  unset_bmc_force_pltl_tableau(node_env_options(env));
  bdd_free(dd, states);
}

// An implicant's example run, by each trace mode (BDD, SAT and SMT bounded
// model checking): the failure happens with the implicant's faults and
// every other fault off.
TEST_F(CutSetTraceTest, PrimeImplicantTracesByEveryMode) {
  if (Brox_get_brox_encoding(env) == nullptr) Brox_init_brox_encoding(env);
  // An implicant as the prime computation gives it: its equalities in a
  // conjunction ending in TRUE, under a conjunction with TRUE.
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  auto* exprs = wff_env_expr_mgr(env);
  node_ptr f1 = NodeMgr_find_node(nodes, EQUAL, var("f1"), ExprMgr_true(exprs));
  // The outer AND comes straight from the node manager, so its TRUE operand stays in the node and
  // the printer has to cope with it.
  node_ptr implicant = NodeMgr_find_node(nodes, AND, ExprMgr_and(exprs, f1, ExprMgr_true(exprs)),
                                         ExprMgr_true(exprs));
  for (int mode : {SA_TRACE_BDD, SA_TRACE_SAT_BMC, SA_TRACE_SMT_BMC}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const std::string base = path("p" + std::to_string(mode) + "_");
    // The last field has to agree with the mode passed below, so it is set for the SMT mode only.
    SaTraceRequest request{prop, negation(var("ok")), &faults, base.c_str(),
                           mode == SA_TRACE_SMT_BMC};
    // Starts empty for each mode, while counters keeps adding up over the three runs.
    std::vector<SaAssignments> lists;
    EXPECT_EQ(print_prime_implicants(env, negation(var("ok")), {implicant}, &lists, &counters, mode,
                                     &request),
              0)
        << errors();
    EXPECT_NE(output().find("\nPrinting example trace for prime implicant 1:\n\n"),
              std::string::npos);
    const std::string trace = slurp(base + "fault_cfg_1.trc");
    EXPECT_NE(trace.find("f1 = TRUE"), std::string::npos) << trace;
    // The implicant says nothing about f2; it is off because the request names it among the
    // faults.
    EXPECT_NE(trace.find("f2 = FALSE"), std::string::npos) << trace;
    EXPECT_NE(trace.find("ok = FALSE"), std::string::npos) << trace;
  }
}

}  // namespace
