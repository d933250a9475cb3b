/*
 * Parses one fault-extension library, held as XML text, and checks the records the maps build from
 * it: fault models by module, outputs, inputs, connected events, common causes and the printed
 * dump. The fixture keeps the maps in `maps` and destroys them in TearDown, so a test that gives
 * them to another owner has to clear that pointer. Smaller tests cover documents that cannot be
 * read, maps installed in the environment and probabilities held as text.
 */
#include "fenk/core/fe/FeMaps.h"

#include <gtest/gtest.h>

#include "fenk/core/fe/FMPredicate.h"
#include "tests/unit/fenk/core/fe/fe_env.h"

namespace {

using FeMapsTest = FeEnvTest;

// The details differ on purpose. Mode A is latent through its probability and B through its flag,
// "YES", "yes" and "no" vary in spelling, both modes bind sub.q, and the text "level > 2" stands
// in A's effects model and again in B's local dynamics. Flow has no instances element, while Power
// has one pattern.
const char* const kLibrary = R"(<?xml version="1.0"?>
<fault_extension name="lib" smv_file="m.smv">
 <extensions>
  <nominal_component_extensions module="pump">
   <fault_models>
    <fault_model name="Flow">
     <fault_modes>
      <fault_mode name="A" probability="1e-5">
       <latent probability="0.1"/>
       <effects_model name="EA">
        <values>
         <output binds="sub.q" reads="r" writes="w"/>
         <input value="level &gt; 2" reads="x"/>
        </values>
       </effects_model>
       <local_dynamics_model name="LA">
        <events><event name="go" connected="YES" binds="cmd"/></events>
       </local_dynamics_model>
      </fault_mode>
      <fault_mode name="B">
       <latent is_latent="YES"/>
       <effects_model name="EB">
        <values>
         <output binds="sub.q" reads="r2" writes="w2"/>
         <input value="ok" reads="i"/>
        </values>
       </effects_model>
       <local_dynamics_model name="LB">
        <values><input value="level &gt; 2" reads="y"/></values>
        <events><event name="e" connected="no" binds="cmd"/></events>
       </local_dynamics_model>
      </fault_mode>
     </fault_modes>
    </fault_model>
    <fault_model name="Power">
     <instances><pat>p*</pat></instances>
     <fault_modes>
      <fault_mode name="Off"><effects_model name="EO"/></fault_mode>
     </fault_modes>
     <global_dynamics_model>
      <events><event name="g" connected="yes" binds="cmd"/></events>
     </global_dynamics_model>
    </fault_model>
   </fault_models>
  </nominal_component_extensions>
 </extensions>
 <common_causes>
  <cause name="flood" probability="0.5">
   <cc_module name="pump">
    <cc_mode slice="Flow" mode="A"><cc_range low="1" high="4"/></cc_mode>
   </cc_module>
  </cause>
 </common_causes>
</fault_extension>
)";

TEST_F(FeMapsTest, RecordsOfALibrary) {
  ASSERT_NE(library(kLibrary), nullptr);
  EXPECT_EQ(FeMaps_get_nc_info(maps, "valve"), nullptr);
  NCinfo_ptr nc = FeMaps_get_nc_info(maps, "pump");
  ASSERT_NE(nc, nullptr);
  ASSERT_EQ(nc->fms.size(), 2u);
  FMinfo_ptr flow = FeMaps_get_FM_info(maps, nc, "Flow");
  // Pointers are compared: the lookup must return the record held in nc, not an equal copy.
  ASSERT_EQ(flow, nc->fms[0]);
  EXPECT_FALSE(flow->has_patterns);
  EXPECT_TRUE(nc->fms[1]->has_patterns);

  // Latency: a probability alone makes a mode latent, and so does a flag
  // in capitals; absent probabilities read as "0".
  const FeFmEntry* a = FMinfo_get_fm_info(flow, s("A"));
  const FeFmEntry* b = FMinfo_get_fm_info(flow, s("B"));
  ASSERT_TRUE(a != nullptr && b != nullptr);
  EXPECT_TRUE(a->is_latent);
  EXPECT_EQ(a->latent_probability, "0.1");
  EXPECT_TRUE(b->is_latent);
  EXPECT_EQ(b->probability, "0");
  EXPECT_EQ(b->latent_probability, "0");
  EXPECT_EQ(FMinfo_get_fm_info(flow, s("C")), nullptr);

  // One output binding shared by both modes; dots become "#".
  ASSERT_EQ(flow->outputs.size(), 1u);
  // The name comes from the binding alone. The variables r, r2, w and w2 do not enter it; each
  // mode adds a use to the one output instead.
  EXPECT_STREQ(fe_str(flow->outputs[0].read_name), "sub#q__#read");
  EXPECT_STREQ(fe_str(flow->outputs[0].write_name), "sub#q__#write");
  EXPECT_EQ(flow->outputs[0].uses.size(), 2u);
  // Inputs by value text: the effects and local-dynamics readers joined.
  ASSERT_EQ(flow->inputs.size(), 2u);
  // x from mode A and y from mode B read the same decoded text, so their names are joined and
  // numbered: xy_#1. The text "ok" has the single reader i and takes the next number, i_#2.
  EXPECT_STREQ(fe_str(flow->inputs[0].name), "xy_#1");
  EXPECT_EQ(flow->inputs[0].value, "level > 2");
  EXPECT_STREQ(fe_str(flow->inputs[1].name), "i_#2");

  // Connected events: "YES" counts, "no" does not; one binding for cmd
  // with an entry per fault model.
  CEinfo_ptr ce = FeMaps_get_ce_info(maps, "pump");
  ASSERT_EQ(ce->bindings.size(), 1u);
  ASSERT_EQ(ce->bindings[0].entries.size(), 2u);
  EXPECT_STREQ(fe_str(ce->bindings[0].entries[0].event_var), "cmd#event");
  // Flow's entry holds just "go" of mode A, since "e" of mode B is not connected. Power's "g"
  // stands in a global model and so lands in the other list.
  EXPECT_EQ(ce->bindings[0].entries[0].local_events.size(), 1u);
  EXPECT_EQ(ce->bindings[0].entries[1].global_events.size(), 1u);

  CCinfo_ptr cc = FeMaps_get_cc_info(maps, "flood");
  ASSERT_NE(cc, nullptr);
  ASSERT_EQ(cc->modules.size(), 1u);
  EXPECT_FALSE(cc->modules[0].has_patterns);
  ASSERT_EQ(cc->modules[0].modes.size(), 1u);
  EXPECT_EQ(cc->modules[0].modes[0].low, 1);
  EXPECT_EQ(cc->modules[0].modes[0].high, 4);

  FILE* f = tmpfile();
  FeMaps_print(maps, f);
  // Writing left the position at the end of the file, so without the rewind the loop would read
  // nothing.
  rewind(f);
  std::string dump;
  for (int ch; (ch = fgetc(f)) != EOF;) dump.push_back(static_cast<char>(ch));
  fclose(f);
  EXPECT_NE(dump.find("  FM: Flow\n    Instances: NULL ('*')\n"), std::string::npos);
  EXPECT_NE(dump.find("    Instances: p* \n"), std::string::npos);
  EXPECT_NE(dump.find("    input in FM: xy_#1\n    value in NC: level > 2\n"), std::string::npos);
  EXPECT_NE(dump.find("       Mode bound: 1 .. 4\n"), std::string::npos);
}

TEST_F(FeMapsTest, NotWellFormedAndQuit) {
  EXPECT_EQ(FeLibDoc_create(write("bad.xml", "<fault_extension>").c_str()), nullptr);
  EXPECT_EQ(FeLibDoc_create(path("missing.xml").c_str()), nullptr);
  // Installed maps are the package's to destroy.
  ASSERT_NE(library(kLibrary), nullptr);
  KorvuEnv_set_value(env, FE_ENV_MAPS, maps);
  // FENK_reset destroys the installed maps, so the fixture must let go of them first or TearDown
  // would destroy them a second time.
  maps = nullptr;
  FENK_reset(env);
  EXPECT_FALSE(KorvuEnv_has_value(env, FE_ENV_MAPS));
}

TEST_F(FeMapsTest, PredicateProbabilities) {
  FMPredicate_ptr p = FMPredicate_create(nullptr, "1e-5", nullptr, nullptr);
  EXPECT_FALSE(FMPredicate_can_be_latent(p));
  EXPECT_DOUBLE_EQ(FMPredicate_get_prob_val(p), 0.00001);
  FMPredicate_set_prob_str(p, "0.25x");
  EXPECT_DOUBLE_EQ(FMPredicate_get_prob_val(p), 0.25);  // the leading number
  FMPredicate_ptr q = FMPredicate_copy(p);
  // The original goes before the copy is read, which proves that the copy has its own probability
  // text.
  FMPredicate_destroy(p);
  EXPECT_STREQ(FMPredicate_get_prob_str(q), "0.25x");
  FMPredicate_destroy(q);
}

}  // namespace
