/*
 * Exercises sensor synthesis on the twin plant: its start values, the costs and sizes of sensor
 * configurations, their printing, and helpers for events, traces and simplification. Most tests
 * call synthesis_twin(), which builds the plant, encodes it into BDDs and then fills the synthesis
 * data that the sizing and printing functions read. A configuration is a BDD over the activation
 * variables, where a variable that is on means the observable is used. BDDs obtained along the way
 * come from the encoder's manager and are freed through it.
 */
#include "fenk/core/diag/diagSensors.h"

#include <gtest/gtest.h>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tests/unit/fenk/core/diag/diag_env.h"

namespace {

class DiagSensorsTest : public DiagEnvTest {
 protected:
  void TearDown() override {
    // Some tests never fill the data, or never build an encoder for dd() to use, so the release
    // depends on the pointers that init_ds_structures_data sets. It runs before the base TearDown
    // because the manager comes from the environment.
    if (data.sensor_vars != nullptr || data.sensor_cube != nullptr)
      deinit_ds_structures(dd(), &data);
    DiagEnvTest::TearDown();
  }
  // The latch model's twin plant for ASL synthesis, encoded and built.
  void synthesis_twin(const std::string& observables,
                      const std::string& model =
                          "MODULE main\nIVAR fail : boolean;\nVAR f : boolean; a : boolean; "
                          "b : boolean; c : boolean;\nASSIGN init(f) := FALSE; next(f) := f | "
                          "fail;\n") {
    ASSERT_TRUE(read(model));
    // Set before build(), which creates the plant together with its activation variables.
    params()->asl_synthesis = true;
    ASSERT_TRUE(observe(observables));
    ASSERT_EQ(build(), 0) << errors();
    // Drops whatever the build reported, so that a test sees its own messages alone.
    errors();
    bool built = false;
    // The three steps build on one another and stop at the first failure. If an error leaves the
    // body early, built keeps its false and the assertion below catches it.
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      built = Compile_encode_variables(env, nullptr, false) == 0 &&
              Compile_create_flat_model(env) == 0 && Compile_build_model(env, -1) == 0;
    });
    ASSERT_TRUE(built);
    // Start values come first; the second call then fills in the sensor variables, their cube and
    // the activations from the built plant.
    init_ds_structures(env, &options, &data);
    init_ds_structures_data(env, &data, false, false);
  }
  BddEnc_ptr enc() { return enc_env_bdd_encoder(env); }
  DDMgr_ptr dd() { return BddEnc_get_dd_manager(enc()); }
  // The caller frees the result. For a negated variable, the positive BDD is released here once
  // its negation exists.
  bdd_ptr bdd(const char* var, bool value) {
    bdd_ptr v = BddEnc_expr_to_bdd(enc(), name(var), nullptr);
    if (value) return v;
    bdd_ptr n = bdd_not(dd(), v);
    bdd_free(dd(), v);
    return n;
  }
  DiagSynthOptions options;
  // Zeroed so that TearDown can tell from null pointers that nothing was filled in.
  DiagSynthData data{};
};

TEST_F(DiagSensorsTest, StartValuesAndCosts) {
  init_ds_structures(env, &options, &data);
  // -1 marks a count not yet made, as opposed to 0 for a plant without sensors.
  EXPECT_EQ(data.sensor_var_count, -1);
  EXPECT_EQ(data.sensor_cube, nullptr);
  EXPECT_EQ(options.reserved_int[1], 2);
  EXPECT_EQ(options.bmc_length, get_bmc_pb_length(opts));
  // Without observables the total is -1. The next sum, 2 + 1 + 2147483647, would overflow and is
  // held at 2147483647; the last list replaces that one and gives 2 + 1 = 3, with b at the default
  // cost.
  EXPECT_EQ(get_total_observables_cost(env), -1);
  ASSERT_TRUE(observe("a 2\nb\nc 2147483647\n"));
  EXPECT_EQ(get_total_observables_cost(env), 2147483647);
  ASSERT_TRUE(observe("a 2\nb\n"));
  EXPECT_EQ(get_total_observables_cost(env), 3);
  NodeMgr_ptr n = nodes();
  EXPECT_EQ(get_cons_list_length(nullptr), 0);
  EXPECT_EQ(get_cons_list_length(NodeMgr_cons(n, name("a"), NodeMgr_cons(n, name("b"), nullptr))),
            2);
}

TEST_F(DiagSensorsTest, WithoutObservablesThereAreNoSensors) {
  synthesis_twin("-- none\n");
  // A cube over no variables is the constant true, and the variable array holds just its closing
  // null.
  EXPECT_TRUE(bdd_is_true(dd(), data.sensor_cube));
  EXPECT_EQ(data.sensor_var_count, 0);
  EXPECT_EQ(data.sensor_vars[0], nullptr);
  // True over no activations is one configuration, the empty one, which prints differently from
  // finding none at all.
  Diag_printSensorConfigs(env, &data, bdd_true(dd()));
  EXPECT_EQ(output(), "\n1) -------------------------\n    [empty sensor configuration]\n\n");
}

TEST_F(DiagSensorsTest, ConfigurationsAreSizedAndPrinted) {
  synthesis_twin("a\nb\n");
  EXPECT_EQ(data.sensor_var_count, 2);
  EXPECT_EQ(get_cons_list_length(data.activations), 2);
  auto* st = compile_env_symb_table(env);
  EXPECT_TRUE(SymbTable_is_symbol_frozen_var(st, name("diaguse_a")));
  const struct {
    bool a, b;
    int size;
  } cases[] = {{true, true, 2}, {true, false, 1}, {false, true, 1}, {false, false, 0}};
  for (const auto& c : cases) {
    bdd_ptr ba = bdd("diaguse_a", c.a);
    bdd_ptr bb = bdd("diaguse_b", c.b);
    bdd_ptr config = bdd_and(dd(), ba, bb);
    EXPECT_EQ(get_cutset_size(enc(), config, data.activations), c.size) << c.a << c.b;
    bdd_free(dd(), config);
    bdd_free(dd(), bb);
    bdd_free(dd(), ba);
  }
  bdd_ptr only_a = bdd("diaguse_a", true);
  // An activation left open counts as off in the size, so this is 1. Printing expands it instead:
  // a alone and a with b give exactly two entries.
  EXPECT_EQ(get_cutset_size(enc(), only_a, data.activations), 1);  // b open
  EXPECT_EQ(Diag_printSensorConfigs(env, &data, only_a), 0);
  const std::string printed = output();
  EXPECT_NE(printed.find("1) -------------------------\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("2) -------------------------\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("3) "), std::string::npos) << printed;
  bdd_free(dd(), only_a);
  // False holds no configuration, and the printer says so instead of printing nothing.
  bdd_ptr none = bdd_false(dd());
  Diag_printSensorConfigs(env, &data, none);
  EXPECT_EQ(output(), "\n    [no sensor configuration found]\n\n");
  bdd_free(dd(), none);
  // Two copies of four state variables and the two frozen activations.
  bdd_ptr all = bdd_true(dd());
  // Eight state bits give 2^8 = 256 and the two activations a factor of 4, so the count is 1024.
  EXPECT_EQ(count_states(dd(), enc(), all), 256.0 * 4);
  bdd_free(dd(), all);
}

TEST_F(DiagSensorsTest, ManyConfigurationsAreOnlyCounted) {
  std::string model = "MODULE main\nVAR\n";
  std::string observables;
  for (int i = 0; i < 9; ++i) {
    model += "  v" + std::to_string(i) + " : boolean;\n";
    observables += "v" + std::to_string(i) + "\n";
  }
  synthesis_twin(observables, model);
  ASSERT_EQ(data.sensor_var_count, 9);
  // diaguse_v0 (256 configurations) or the one with only v1 .. v8 on.
  bdd_ptr rest = bdd("diaguse_v0", false);
  for (int i = 1; i < 9; ++i) {
    // The accumulate call updates rest in place, so each round frees just its own variable.
    bdd_ptr v = bdd(("diaguse_v" + std::to_string(i)).c_str(), true);
    bdd_and_accumulate(dd(), &rest, v);
    bdd_free(dd(), v);
  }
  bdd_ptr v0 = bdd("diaguse_v0", true);
  // The two parts cannot overlap, since rest has diaguse_v0 off, so their counts add up: 2^8 + 1 =
  // 257.
  bdd_ptr configs = bdd_or(dd(), v0, rest);
  EXPECT_EQ(Diag_printSensorConfigs(env, &data, configs), 0);
  EXPECT_EQ(output(), "num. activations = 257\n");
  // A single configuration is listed by observable name, whereas the 257 above gave nothing but
  // their number.
  EXPECT_EQ(Diag_printSensorConfigs(env, &data, rest), 0);
  EXPECT_EQ(output(),
            "\n1) -------------------------\n    v1\n    v2\n    v3\n    v4\n    v5\n    v6\n"
            "    v7\n    v8\n\n");
  for (bdd_ptr b : {configs, v0, rest}) bdd_free(dd(), b);
}

TEST_F(DiagSensorsTest, EventsNeedRewritingWhenTheyReadInputsOrNextValues) {
  ASSERT_TRUE(load_model("MODULE main\nIVAR i : boolean;\nVAR x : boolean;\nDEFINE d := i;\n"));
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  auto* st = compile_env_symb_table(env);
  EXPECT_FALSE(tle_needs_rewriting(env, name("x")));
  EXPECT_TRUE(tle_needs_rewriting(env, name("i")));
  // The dependency on i is found through the DEFINE, not just in the expression itself.
  EXPECT_TRUE(tle_needs_rewriting(env, name("d")));
  EXPECT_TRUE(tle_needs_rewriting(env, ExprMgr_next(exprs, name("x"), st)));
}

TEST_F(DiagSensorsTest, LoopbacksWithAndWithoutTheHistory) {
  ASSERT_TRUE(load_model("MODULE main\nVAR h_obs_eq : boolean; x : boolean;\n"));
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  auto* st = compile_env_symb_table(env);
  for (bool diverges : {false, true}) {
    NodeList_ptr symbols = NodeList_create();
    NodeList_append(symbols, name("h_obs_eq"));
    NodeList_append(symbols, name("x"));
    Trace_ptr trace = Trace_create(st, "t", TRACE_TYPE_CNTEXAMPLE, symbols, false);
    NodeList_destroy(symbols);
    for (int i = 0; i < 3; ++i) {
      TraceIter step = i == 0 ? Trace_first_iter(trace) : Trace_append_step(trace);
      // h_obs_eq drops to false at the middle step alone, so the first and last states stay equal
      // in both runs.
      const bool h = !(diverges && i == 1);
      Trace_step_put_value(trace, step, name("h_obs_eq"),
                           h ? ExprMgr_true(exprs) : ExprMgr_false(exprs));
      Trace_step_put_value(trace, step, name("x"),
                           i == 1 ? ExprMgr_true(exprs) : ExprMgr_false(exprs));
    }
    // With the history taken into account, the drop inside the loop from step 0 to step 2 rules
    // the loopback out. Without it, the equal end states are enough.
    EXPECT_EQ(trace_has_loopback(env, trace, true), !diverges);
    EXPECT_TRUE(trace_has_loopback(env, trace, false));
    Trace_destroy(trace);
  }
}

TEST_F(DiagSensorsTest, TheTwinPlantIsSimplifiedInPlace) {
  synthesis_twin("a\n");
  auto* before = fsm_env_sexp_fsm(env);
  ASSERT_NE(before, nullptr);
  // The progress text checked below is printed at this level; it is set back to 0 right after the
  // call.
  set_verbose_level(opts, 3);
  EXPECT_EQ(Diag_simplifyTwinPlant(env), 0);
  set_verbose_level(opts, 0);
  const std::string printed = output();
  // rfind with position 0 matches at the start only, so this tests that the output begins with the
  // line.
  EXPECT_EQ(printed.rfind("Simplifying main FSM ... \n", 0), 0u) << printed;
  EXPECT_NE(printed.find("simplified items:\n"), std::string::npos);
  EXPECT_NE(printed.find("Simplifying main FSM ... done.\n"), std::string::npos);
  // The environment must still hold a main FSM after the simplification, because later steps fetch
  // it from there.
  EXPECT_NE(KorvuEnv_get_value(env, ENV_SEXP_FSM), nullptr);
}

}  // namespace
