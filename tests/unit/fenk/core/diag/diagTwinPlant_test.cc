/*
 * Turns small models into twin plants and inspects what comes out: the parse tree, the symbol
 * table, the flat hierarchy, the error text and the temporary directory. A test reads a model,
 * sets observables with observe() and perhaps other parameters, then calls build(), which checks
 * the preconditions before building and records the outcome in the progress flags. Those flags
 * decide what a later step in the same session may do, so the order of calls matters. errors()
 * hands over the text gathered since it was last read, which lets successive steps be compared
 * exactly.
 */
#include "fenk/core/diag/diagTwinPlant.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/trace_env.h"
#include "tests/unit/fenk/core/diag/diag_env.h"

namespace {

class DiagTwinPlantTest : public DiagEnvTest {
 protected:
  void SetUp() override {
    DiagEnvTest::SetUp();
    // The twin plant's temporary files go to a directory of the test's own.
    tmp = path("tmp");
    // create_directory makes one level only and throws when the parent is missing, so the base
    // SetUp has to run first.
    std::filesystem::create_directory(tmp);
    setenv("TEMPDIR", tmp.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TEMPDIR");
    DiagEnvTest::TearDown();
  }
  // Asked after successful and failed builds alike, since neither may leave a temporary file
  // behind.
  bool tmp_is_empty() { return std::filesystem::is_empty(tmp); }
  SymbTable_ptr st() { return compile_env_symb_table(env); }
  std::string tmp;
};

TEST_F(DiagTwinPlantTest, ModelsThatCannotBeTwinnedAreRefusedUnchanged) {
  const struct {
    const char *model, *message;
  } cases[] = {
      {"MODULE twin_L\nMODULE main\nVAR x : boolean;\n",
       "Error: A module named 'twin_L' is already present in the original model.\n"},
      {"MODULE main\nVAR x : boolean;\nMODULE twin_R\n",
       "Error: A module named 'twin_R' is already present in the original model.\n"},
      {"MODULE top\nVAR x : boolean;\n", "Error: No 'main' module found.\n"},
  };
  // The cases share one environment without a reset, which works only because a refusal leaves the
  // session usable for the next model.
  for (const auto& c : cases) {
    ASSERT_TRUE(read(c.model));
    node_ptr tree = Parser_get_parsed_tree(env);
    EXPECT_EQ(build(), 1);
    EXPECT_EQ(errors(), c.message);
    // Compares pointers: the very same tree must still be installed, not a rebuilt equal one.
    EXPECT_EQ(Parser_get_parsed_tree(env), tree);
    EXPECT_FALSE(cmp_struct_get_flatten_hrc(Compile_get_state(env)));
    // build() raises this flag only when a failure comes after flattening, so it has to stay false
    // for a refusal made earlier.
    EXPECT_FALSE(Diag_get_progress(env)->twin_plant_failed);
    EXPECT_TRUE(tmp_is_empty());
  }
}

TEST_F(DiagTwinPlantTest, TheTwinPlantHoldsBothCopiesAndIsBuiltOnce) {
  ASSERT_TRUE(read(kLatchModel));
  node_ptr modules = Parser_get_parsed_tree(env);
  // Taken before the build as the baseline: main is there and the module twin is not, so finding
  // twin later shows that the build added it.
  EXPECT_NE(find_module_node("main", modules), nullptr);
  EXPECT_EQ(find_module_node("twin", modules), nullptr);
  // With the observation history switched on, the built model is expected to declare h_obs_eq,
  // which the symbol list below includes.
  params()->obs_history = true;
  ASSERT_TRUE(observe("alarm\n"));
  ASSERT_EQ(build(), 0) << errors();
  EXPECT_TRUE(tmp_is_empty());
  EXPECT_NE(find_module_node("twin", Parser_get_parsed_tree(env)), nullptr);
  for (const char* symbol : {"twin_L.f", "twin_R.f", "twin_L.d", "twin_R.fail", "h_obs_eq"}) {
    EXPECT_TRUE(SymbTable_is_symbol_declared(st(), name(symbol))) << symbol;
  }
  EXPECT_TRUE(SymbTable_is_symbol_input_var(st(), name("stutter_L")));
  EXPECT_TRUE(SymbTable_is_symbol_input_var(st(), name("stutter_R")));
  // The original names survive only under a copy's tag: twin_L.f and twin_R.f exist, a bare f does
  // not.
  EXPECT_FALSE(SymbTable_is_symbol_declared(st(), name("f")));
  // The first build() set twin_plant_built, so a second one in the same session returns 1 and
  // reports why.
  EXPECT_EQ(build(), 1);
  EXPECT_EQ(errors(),
            "Error: A twin plant has already been built. Please start a new Korvu session to "
            "build a new twin plant.\n");
}

TEST_F(DiagTwinPlantTest, TheMainModuleLineParsesToTheMockup) {
  ASSERT_EQ(parse_new_model(env), 0);
  EXPECT_TRUE(tmp_is_empty());
  // Structure is compared instead of pointers, because the parsed tree and the mockup are made
  // separately.
  EXPECT_TRUE(have_identical_structure(Parser_get_parsed_tree(env), get_twin_mockup(env)));
  EXPECT_NE(find_module_node("main", Parser_get_parsed_tree(env)), nullptr);
  EXPECT_FALSE(have_identical_structure(get_twin_mockup(env), nullptr));
  // Both names are DOT nodes and differ only in the last atom, so the comparison has to go down to
  // the leaves.
  EXPECT_FALSE(have_identical_structure(name("a.b"), name("a.c")));
}

// !stutter -> c, as the expression manager writes it: stutter | c.
TEST_F(DiagTwinPlantTest, StutterGuardsFollowTheCopyAConstraintMentions) {
  // stutter_L guards a constraint that mentions the left copy alone; one that mentions both copies
  // or neither gets stutter_R, as y becomes (stutter_R | y).
  const struct {
    const char *constraint, *guarded;
  } cases[] = {
      {"twin_L.x", "(stutter_L | twin_L.x)"},
      {"twin_R.x", "(stutter_R | twin_R.x)"},
      {"both", "(stutter_R | twin_L.x = twin_R.x)"},
      {"none", "(stutter_R | y)"},
  };
  for (const auto& c : cases) {
    // The labels "both" and "none" stand for expressions built here, an equality over the two
    // copies and the untagged y; the other labels are themselves the names to guard.
    node_ptr e = std::string(c.constraint) == "both"
                     ? NodeMgr_find_node(nodes(), EQUAL, name("twin_L.x"), name("twin_R.x"))
                 : std::string(c.constraint) == "none" ? name("y")
                                                       : name(c.constraint);
    EXPECT_EQ(str(add_stutter_constraints(env, e)), c.guarded) << c.constraint;
  }
  // A conjunction is split and each side is guarded by its own rule, so one constraint can carry
  // both stutter variables.
  node_ptr both = NodeMgr_find_node(nodes(), AND, name("twin_L.x"), name("y"));
  EXPECT_EQ(str(add_stutter_constraints(env, both)), "((stutter_L | twin_L.x) & (stutter_R | y))");
}

// Stuttering copies keep their state: through their assignments or, for
// variables without one, a TRANS conjunct; at least one copy moves.
TEST_F(DiagTwinPlantTest, AsynchronousCopiesStutterApart) {
  ASSERT_TRUE(
      read("MODULE main\nIVAR fail : boolean;\nVAR f : boolean; free : boolean;\n"
           "ASSIGN next(f) := f | fail;\n"));
  params()->asynchronous = true;
  ASSERT_TRUE(observe("f\n"));
  ASSERT_EQ(build(), 0) << errors();
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  node_ptr next_f = NodeMgr_find_node(nodes(), NEXT, name("twin_L.f"), nullptr);
  // While the left copy stutters, f keeps its value; otherwise the original f | fail applies, with
  // both names moved into that copy.
  EXPECT_EQ(str(FlatHierarchy_lookup_assign(fh, next_f)),
            "case\nstutter_L : twin_L.f;\nTRUE : (twin_L.f | twin_L.fail);\nesac");
  const std::string trans = str(FlatHierarchy_get_trans(fh));
  // free has no assignment to rewrite, so a conjunct has to freeze it. The parts are searched for
  // as substrings, which leaves the rest of TRANS and its order open.
  for (const char* part :
       {"(!stutter_R | twin_R.free = next(twin_R.free))", "(!stutter_L | !stutter_R)"}) {
    EXPECT_NE(trans.find(part), std::string::npos) << part << " in " << trans;
  }
  // The single observable f makes up the whole INVAR: both copies must agree on it, and no stutter
  // guard is added.
  EXPECT_EQ(str(FlatHierarchy_get_invar(fh)), "twin_L.f = twin_R.f");
}

// A build that fails once the hierarchy is flattened leaves a changed model:
// nothing may analyse or write it afterwards.
TEST_F(DiagTwinPlantTest, AHalfBuiltTwinPlantRefusesEveryLaterStep) {
  // The first two cases fail on the observables, the rest on delta_t. f is boolean and also a
  // state variable, yet its type is what gets reported, so the type is checked before the kind; n
  // has an accepted type and fails as no input.
  const struct {
    const char *observables, *delta_t, *message;
  } cases[] = {
      {"nope\n", nullptr, "Symbol 'nope' not found in model.\n"},
      {"n.x\n", nullptr, "Symbol 'n.x' not found in model.\n"},
      {"alarm\n", "dt", "Error: The selected delta_t name cannot be found in the model.\n"},
      {"alarm\n", "f", "Error: Delta-t variable has an unsupported type.\n"},
      {"alarm\n", "n", "Error: Delta-t variable is not an input variable.\n"},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh session: the failure flag left by the previous one would make the
    // next build stop with the unrecoverable error instead of its own message.
    FENK_reset(env);
    Compile_quit(env);
    Compile_init(env);
    ASSERT_TRUE(read(kLatchModel));
    ASSERT_TRUE(observe(c.observables));
    Diag_set_delta_t(env, c.delta_t);
    EXPECT_EQ(build(), 1);
    EXPECT_EQ(errors(), c.message) << c.observables;
    EXPECT_TRUE(Diag_get_progress(env)->twin_plant_failed);
    EXPECT_EQ(build(), 1);
    EXPECT_EQ(errors(),
              "Error: An unrecoverable error has been encountered previously while building the "
              "twin plant. Please start a new Korvu session to build a new twin plant.\n");
    const DiagLoadOptions options{true, false, false, 1};
    EXPECT_FALSE(preconditions_for_LDC_are_met(env, write("c.txt", "").c_str(), &options));
    EXPECT_FALSE(Diag_twin_plant_is_usable(env));
    const std::string refusal =
        "Error: Building the twin plant failed; the partly built model cannot be analysed or "
        "written.\n";
    // Both checks above print the refusal, and errors() is read once after them, hence the text
    // twice.
    EXPECT_EQ(errors(), refusal + refusal);
    EXPECT_TRUE(tmp_is_empty());
  }
}

TEST_F(DiagTwinPlantTest, ResetGivesFreshStoresAndANewPrinter) {
  auto* traces = trace_env_trace_mgr(env);
  EXPECT_EQ(Diag_get_trace_plugin_index(env), 8);
  EXPECT_STREQ(TracePlugin_get_desc(TraceMgr_get_plugin_at_index(traces, 8)),
               "DIAG TRACE - prints twin plant traces");
  ASSERT_TRUE(observe("a\n"));
  params()->obs_history = true;
  Diag_set_delta_t(env, "dt");
  // Set by hand, without a build, just to see that the reset clears it.
  Diag_get_progress(env)->twin_plant_built = true;
  FENK_reset(env);
  EXPECT_EQ(params()->observables, nullptr);
  EXPECT_FALSE(params()->obs_history);
  EXPECT_STREQ(Diag_get_delta_t(env), "");
  EXPECT_EQ(params()->delay, -1.0);
  EXPECT_FALSE(Diag_get_progress(env)->twin_plant_built);
  EXPECT_EQ(Diag_get_condition_store(env)->conditions, nullptr);
  // The printer has moved from index 8 to 9, so an index fetched before a reset must not be used
  // after it.
  EXPECT_EQ(Diag_get_trace_plugin_index(env), 9);
}

}  // namespace
