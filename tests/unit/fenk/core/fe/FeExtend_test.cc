/*
 * Extends a nominal model with faults from a library and verifies the behaviour of the result. A
 * test loads a hierarchy, then a library, and calls extend(), which yields the fault predicates.
 * dump_and_load() writes the extended model to a file and reads it back as a BDD machine, on which
 * invariant() evaluates formulas. Some tests also read the written predicates file back as a task
 * file, which checks writer and reader against each other.
 */
#include "fenk/core/fe/FeExtend.h"

#include <gtest/gtest.h>

#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saOpt.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "tests/unit/fenk/core/fe/fe_env.h"

namespace {

// Two sensors copying x with one step of delay.
const char* const kSensors =
    "MODULE sensor(inp)\n"
    "VAR out : boolean;\n"
    "ASSIGN init(out) := FALSE; next(out) := inp;\n"
    "MODULE main\n"
    "VAR x : boolean; s1 : sensor(x); s2 : sensor(x);\n";

// A stuck-at-FALSE fault on a sensor's output, entered on the event fail;
// the pattern, cause and extra parts are filled in per test.
std::string stuck_library(const std::string& patterns, const std::string& causes = "",
                          const std::string& ldm_extra = "", const std::string& to = "fault",
                          const std::string& binds = "out") {
  // On the event fail the mode goes from nominal to fault. Entering sets val to FALSE and the
  // during part holds it there, so a stuck output never recovers by this effect. The arguments to
  // and binds exist so that a test can name a wrong state or another symbol.
  return R"(<?xml version="1.0"?>
<fault_extension name="stuck">
 <extensions>
  <nominal_component_extensions module="sensor">
   <fault_models>
    <fault_model name="StuckAt">)" +
         patterns + R"(
     <fault_modes>
      <fault_mode name="stuck" probability="0.01">
       <effects_model name="E">
        <values><output binds=")" +
         binds + R"(" reads="nom" writes="val"/></values>
        <effect><entering>next(val) = FALSE</entering><during>next(val) = val</during></effect>
       </effects_model>
       <local_dynamics_model name="L">
        <events><event name="fail"/></events>
        <transitions><transition from="nominal" to=")" +
         to + R"("><trigger>fail</trigger></transition></transitions>)" + ldm_extra + R"(
       </local_dynamics_model>
      </fault_mode>
     </fault_modes>
    </fault_model>
   </fault_models>
  </nominal_component_extensions>
 </extensions>
 <common_causes>)" +
         causes + R"(</common_causes>
</fault_extension>
)";
}

std::string renamed(std::string text, const std::string& from, const std::string& to) {
  // Replaces the first match only. The text must contain from, since replace throws out_of_range
  // for a position that was not found.
  return text.replace(text.find(from), from.size(), to);
}

class FeExtendTest : public FeEnvTest {
 protected:
  // Dumps the extended model and reads it back, built as a BDD machine.
  bool dump_and_load() {
    // Needs the predicates and the master left by a successful extend(). The same call writes the
    // model to extended.smv and the predicates to preds.xml, which is where a later task-file read
    // finds them.
    const std::string file = path("extended.smv");
    int status = 1;
    if (!ErrorMgr_protect(node_env_error_mgr(env), [&] {
          status = Fe_dump_extended_module(env, maps, master, root, file.c_str(), preds,
                                           path("preds.xml").c_str());
        })) {
      return false;
    }
    return status == 0 && load_model(slurp(file));
  }
  // The formula holds in every reachable state.
  bool invariant(const std::string& text) {
    node_ptr f = nullptr;
    EXPECT_TRUE(ErrorMgr_protect(node_env_error_mgr(env),
                                 [&] { f = FeUtils_string_to_simp_expr(env, text.c_str()); }));
    // A formula that does not parse has already been recorded as a failure above, so returning
    // false cannot make an EXPECT_FALSE pass unnoticed.
    if (f == nullptr) return false;
    auto* fsm = fsm_env_bdd_fsm(env);
    auto* enc = enc_env_bdd_encoder(env);
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    // Works by refutation: the negated formula is evaluated, and the invariant holds when no state
    // is left in the resulting BDD.
    node_ptr neg = NodeMgr_find_node(node_env_node_mgr(env), NOT, f, nullptr);
    bdd_ptr bad = EvaluateSpecFsm(fsm, neg);
    const bool holds = bdd_is_false(dd, bad);
    // The BDD is released only after holds has been computed from it.
    bdd_free(dd, bad);
    return holds;
  }
  std::string module_of(const char* instance) {
    for (HrcNode_ptr n : extended[s("sensor")]) {
      if (fe_instance_name(env, n) == instance) return my_sprint_node(env, HrcNode_get_name(n));
    }
    // An instance that is missing from the extended ones gets a text that cannot equal a module
    // name, so a wrong expectation is easy to read.
    return "sensor (not extended)";
  }
};

TEST_F(FeExtendTest, StuckAtOnEveryInstance) {
  ASSERT_TRUE(hierarchy(kSensors));
  ASSERT_NE(library(stuck_library("")), nullptr);
  ASSERT_TRUE(extend()) << errors();
  // A predicate is named by the instance, the fault model and the mode: s1, StuckAt and stuck give
  // s1.StuckAt.mode_is_stuck.
  EXPECT_EQ(pred_names(), "s1.StuckAt.mode_is_stuck s2.StuckAt.mode_is_stuck");
  EXPECT_STREQ(FMPredicate_get_prob_str(preds[0]), "0.01");
  // Without a pattern both instances get the same faults and share one extended module.
  EXPECT_EQ(module_of("s1"), "sensor_#Extended");
  EXPECT_EQ(module_of("s2"), "sensor_#Extended");
  ASSERT_TRUE(dump_and_load()) << errors();
  // The faulty value is FALSE, the nominal one keeps its behaviour, and
  // with no fault the sensors agree as before; a fault breaks that.
  EXPECT_TRUE(invariant("s1.StuckAt.mode_is_stuck -> !s1.out"));
  // out_#nominal carries the value before the fault is applied. Both sensors copy x, so these two
  // agree even while an output is stuck.
  EXPECT_TRUE(invariant("s1.out_#nominal = s2.out_#nominal"));
  EXPECT_TRUE(
      invariant("(!s1.StuckAt.mode_is_stuck & !s2.StuckAt.mode_is_stuck) -> s1.out = s2.out"));
  // The two negative checks show that faults are reachable; without them the implications above
  // could hold merely because no fault ever occurs.
  EXPECT_FALSE(invariant("s1.out = s2.out"));
  EXPECT_FALSE(invariant("!s2.StuckAt.mode_is_stuck"));
}

TEST_F(FeExtendTest, PatternSelectsInstances) {
  ASSERT_TRUE(hierarchy(kSensors));
  // The pattern *1 matches s1 and not s2, so s2 stays an instance of the plain module.
  ASSERT_NE(library(stuck_library("<instances><pat>*1</pat></instances>")), nullptr);
  ASSERT_TRUE(extend()) << errors();
  EXPECT_EQ(pred_names(), "s1.StuckAt.mode_is_stuck");
  EXPECT_EQ(module_of("s1"), "sensor_#Extended");
  EXPECT_EQ(module_of("s2"), "sensor (not extended)");
  ASSERT_TRUE(dump_and_load()) << errors();
  // s2 cannot fail here, so a healthy s1 is enough for the outputs to agree.
  EXPECT_TRUE(invariant("!s1.StuckAt.mode_is_stuck -> s1.out = s2.out"));
  EXPECT_FALSE(invariant("s1.out = s2.out"));
}

TEST_F(FeExtendTest, ExtendedMainKeepsItsName) {
  ASSERT_TRUE(hierarchy(kSensors));
  // The library is redirected from sensor to main, and the affected symbol becomes x because main
  // has no out. The count 15 is the length of module="sensor".
  std::string lib = stuck_library("", "", "", "fault", "x");
  lib.replace(lib.find("module=\"sensor\""), 15, "module=\"main\"");
  ASSERT_NE(library(lib), nullptr);
  ASSERT_TRUE(extend()) << errors();
  // The top module has no instance name, so the predicate starts directly with the fault model.
  EXPECT_EQ(pred_names(), "StuckAt.mode_is_stuck");
  // No #Extended suffix here: the dumped file has to define a module called main to be readable as
  // a model.
  EXPECT_EQ(fe_module_name(env, root), "main");
  ASSERT_TRUE(dump_and_load()) << errors();
  EXPECT_TRUE(invariant("StuckAt.mode_is_stuck -> !x"));
  EXPECT_FALSE(invariant("!StuckAt.mode_is_stuck"));
}

TEST_F(FeExtendTest, CommonCauseAndPredicatesFile) {
  ASSERT_TRUE(hierarchy(kSensors));
  ASSERT_NE(library(stuck_library("", R"(
  <cause name="flood" probability="0.5">
   <cc_module name="sensor">
    <cc_mode slice="StuckAt" mode="stuck"><cc_range low="1" high="3"/></cc_mode>
   </cc_module>
  </cause>)")),
            nullptr);
  ASSERT_TRUE(extend()) << errors();
  // With a common cause the predicates of the sensors' own faults gain a leading underscore, and
  // the cause adds a predicate of its own. The plain s1.StuckAt.mode_is_stuck still exists and is
  // true for a fault of either origin.
  EXPECT_EQ(pred_names(),
            "_s1.StuckAt.mode_is_stuck _s2.StuckAt.mode_is_stuck _masterCC._flood.cc");
  set_sa_travine_task_file(opts, path("preds.xml").c_str());  // before a model is read
  ASSERT_TRUE(dump_and_load()) << errors();
  // A fault of its own is one the cause did not make.
  EXPECT_TRUE(invariant("_s1.StuckAt.mode_is_stuck -> s1.StuckAt.mode_is_stuck"));
  // The counter stays at 0 until the cause has occurred.
  EXPECT_TRUE(invariant("!_masterCC._flood.cc -> _masterCC._flood.counter = 0"));
  EXPECT_FALSE(invariant("!_masterCC._flood.cc"));

  // The predicates file reads back as a task file.
  ASSERT_EQ(TRAVINE_read_task_file(env), 0) << errors();
  TaskInfo_ptr task = TRAVINE_get_task_info(env);
  // Two own faults and the cause make three entries, in the order of the predicates, so index 2 is
  // the cause.
  ASSERT_EQ(task->fms.size(), 3u);
  EXPECT_EQ(task->fms[0]->name, "_s1.StuckAt.mode_is_stuck");
  EXPECT_DOUBLE_EQ(task->fms[0]->probability, 0.01);
  EXPECT_EQ(task->fms[2]->name, "_masterCC._flood.cc");
  ASSERT_EQ(task->ccs.size(), 1u);
  EXPECT_EQ(task->ccs[0]->fm, "_masterCC._flood.cc");
  EXPECT_DOUBLE_EQ(task->ccs[0]->probability, 0.5);
  // The cause names the module sensor once, but the file lists a mode for each of its two
  // instances. They carry the plain name without the underscore, and each repeats the range 1 to 3
  // from the library.
  ASSERT_EQ(task->ccs[0]->modes.size(), 2u);
  EXPECT_EQ(task->ccs[0]->modes[1].name, "s2.StuckAt.mode_is_stuck");
  EXPECT_EQ(task->ccs[0]->modes[1].low, 1);
  EXPECT_EQ(task->ccs[0]->modes[1].high, 3);
}

TEST_F(FeExtendTest, PredicatesFileEscapesAttributes) {
  ASSERT_NE(library(stuck_library("")), nullptr);
  // The predicate is made by hand, so no model or extension is needed. Its names contain &, < and
  // a quote, which would break the XML attributes if written as they are; reading them back
  // unchanged shows that they were escaped.
  preds.push_back(FMPredicate_create(fe_atom(env, "a&b<c"), "0.2", fe_atom(env, "h\"x"), nullptr));
  ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    Fe_dump_all_fault_mode_predicates(env, maps, master, preds, path("p.xml").c_str());
  }));
  set_sa_travine_task_file(opts, path("p.xml").c_str());
  ASSERT_EQ(TRAVINE_read_task_file(env), 0) << errors();
  ASSERT_EQ(TRAVINE_get_task_info(env)->fms.size(), 1u);
  EXPECT_EQ(TRAVINE_get_task_info(env)->fms[0]->name, "a&b<c");
  EXPECT_EQ(TRAVINE_get_task_info(env)->fms[0]->history[0].name, "h\"x");
  // A file that cannot be created fails the command and leaves nothing.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    // The directory "no" does not exist, so the file cannot be opened for writing.
    Fe_dump_all_fault_mode_predicates(env, maps, master, preds, path("no/p.xml").c_str());
  }));
  EXPECT_NE(errors().find("Unable to create file"), std::string::npos);
}

TEST_F(FeExtendTest, BadLibrariesFailTheExtension) {
  // Each library goes wrong in one place: a declaration without a type, an unknown target state,
  // an affected symbol that sensor lacks, and two names that are SMV keywords.
  struct Case {
    std::string library;
    const char* message;
  } cases[] = {
      {stuck_library("", "", "<raw>VAR q : ;</raw>"), "raw code does not parse"},
      {stuck_library("", "", "", "broken"), "invalid state keyword value 'broken'"},
      {stuck_library("", "", "", "fault", "missing"), "AF not found"},
      // Keywords cannot name the instances of the extended model.
      {renamed(stuck_library(""), "fault_model name=\"StuckAt\"", "fault_model name=\"F\""),
       "the fault model name 'F' of 'sensor' is no identifier"},
      {renamed(stuck_library(""), "fault_mode name=\"stuck\"", "fault_mode name=\"count\""),
       "the fault mode name 'count' of 'StuckAt' is no identifier"},
  };
  for (const Case& c : cases) {
    // Every case starts from a newly loaded hierarchy, so nothing a failed extension did to the
    // last one can affect it.
    if (root != nullptr) HrcNode_destroy_recur(root);
    root = nullptr;
    ASSERT_TRUE(hierarchy(kSensors));
    ASSERT_NE(library(c.library), nullptr);
    // Reading the errors here discards what loading reported, so the search below sees only the
    // messages of extend().
    errors();
    EXPECT_FALSE(extend()) << c.message;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.message;
    // A failed extension must not hand out predicates, not even those made before the error.
    EXPECT_TRUE(preds.empty());
  }
}

}  // namespace
