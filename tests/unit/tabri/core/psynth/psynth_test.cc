// Solving parameter-synthesis problems: a solved problem is not solved
// again, what the engines cannot do is refused before any engine runs, and
// re-checking a region tells a wrong region from a correct one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/prob/probPkg.h"
#include "tabri/core/psynth/PSynth.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Real variables have no BDD model: this one is only flattened.
const char kMixed[] =
    "MODULE main\n"
    "FROZENVAR e : {lo, hi}; x : real;\n"
    "PARSYNTH mixed := { e, x | VALID G (e = lo | x > 0.0) };\n";

const char kModel[] =
    "MODULE main\n"
    "FROZENVAR p : boolean; q : boolean;\n"
    "VAR s : 0..3;\n"
    "ASSIGN init(s) := 0; next(s) := case s < 3 : s + 1; TRUE : 3; esac;\n"
    "PARSYNTH bad := { p, q | VALID G (s = 3 -> !(p & !q)) };\n"
    "PARSYNTH opt := { p, q | VALID G (s = 3 -> p), MAX(s) };\n"
    "PARSYNTH twin := { p, q | VALID F (s = 3 & !(p & !q)) };\n";

class PSynthTest : public TabriTest {
 protected:
  void SetUp() override {
    TabriTest::SetUp();
    log_to_errors();
    ASSERT_TRUE(load(kModel)) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    ASSERT_EQ(Compile_build_model(env, -1), 0) << errors();
    ASSERT_EQ(Compile_create_boolean_model(env), 0) << errors();
    ASSERT_EQ(Bmc_Pkg_bmc_setup(env, false), 0) << errors();
    ASSERT_EQ(TabriProbPkg_populate_databases(env), 0) << errors();
    PSynth_init_options(&options);
  }

  PSynthProblem_ptr problem(const char* text) {
    const int i = PSynthProbDbAccessor_index_from_problem_name(
        TabriProbPkg_get_psynth_accessor(env), name(text));
    return PSYNTH_PROBLEM(ProblemDb_get_problem_at(prob_env_problem_db(env), i));
  }
  ExprMgr_ptr exprs() { return wff_env_expr_mgr(env); }

  PSynthOptions options;
};

TEST_F(PSynthTest, SolvedProblemIsNotSolvedAgain) {
  set_verbose_level(opts, 1);
  PSynthProblem_ptr bad = problem("bad");
  ASSERT_EQ(PSynth_resolve_problem(bad, &options), 0) << errors();
  node_ptr region = PSynthProblem_get_region(bad);
  ASSERT_NE(region, nullptr);
  // A region set by hand stays: the second call does not recompute.
  node_ptr marker = ExprMgr_and(exprs(), region, name("p"));
  PSynthProblem_set_region(bad, marker);
  clear_errors();
  EXPECT_EQ(PSynth_resolve_problem(bad, &options), 0);
  EXPECT_EQ(PSynthProblem_get_region(bad), marker);
  EXPECT_EQ(errors(), "Parameter Synthesis: Problem named bad already solved\n");
}

TEST_F(PSynthTest, UnsupportedProblemsAreRefusedWithoutRegion) {
  clear_errors();
  EXPECT_EQ(PSynth_resolve_problem(problem("opt"), &options), 1);
  EXPECT_EQ(PSynthProblem_get_region(problem("opt")), nullptr);
  EXPECT_EQ(errors(),
            "Parameter Synthesis: Problem named opt contains optimization function MAX(s)\n"
            "Parameter Synthesis: Feature not yet supported\n");
  rebuild();
  log_to_errors();
  ASSERT_TRUE(load(kMixed)) << errors();
  ASSERT_EQ(TabriProbPkg_populate_databases(env), 0) << errors();
  clear_errors();
  EXPECT_EQ(PSynth_resolve_problem(problem("mixed"), &options), 0);
  EXPECT_EQ(PSynthProblem_get_region(problem("mixed")), nullptr);
  EXPECT_EQ(errors(),
            "Parameter Synthesis: Problem mixed contains enumerative and real parameters\n"
            "Parameter Synthesis: Mixed enumerative and real parameters are not supported\n");
}

TEST_F(PSynthTest, ValidationTellsWrongFromCorrect) {
  PSynthProblem_ptr bad = problem("bad");
  EXPECT_EQ(PSynth_validate_result(bad, &options), -1);
  ASSERT_EQ(PSynth_resolve_problem(bad, &options), 0) << errors();
  read_all(out);
  EXPECT_EQ(PSynth_validate_result(bad, &options), 0);
  EXPECT_NE(read_all(out).find("The region for \"bad\" is CORRECT\n"), std::string::npos);
  // Its complement admits the bad values p & !q.
  PSynthProblem_set_region(bad, ExprMgr_not(exprs(), PSynthProblem_get_region(bad)));
  EXPECT_EQ(PSynth_validate_result(bad, &options), 1);
  EXPECT_NE(read_all(out).find("The region for \"bad\" is WRONG\n"), std::string::npos);
  PSynthProblem_set_region(bad, ExprMgr_false(exprs()));
  EXPECT_EQ(PSynth_validate_result(bad, &options), 0);
  EXPECT_NE(read_all(out).find("The region for \"bad\" is FALSE, I cannot prove if it is CORRECT "
                               "or WRONG\n"),
            std::string::npos);
}

// The cubes handed to the region callback, each as its literals printed
// and joined by " & ".
struct Cubes {
  KorvuEnv_ptr env;
  std::vector<std::string> seen;
};

bool collect(node_ptr literals, void* data) {
  auto* cubes = static_cast<Cubes*>(data);
  auto* printer = node_env_wff_printer(cubes->env);
  std::string text;
  for (node_ptr l = literals; l != nullptr; l = cdr(l)) {
    char* lit = sprint_node(printer, car(l));
    text += (text.empty() ? "" : " & ") + std::string(lit);
    MMfree(lit);
  }
  cubes->seen.push_back(text);
  return true;
}

TEST_F(PSynthTest, BoundedSearchHandsEachBadCubeToTheCallback) {
  Cubes cubes{env, {}};
  PSynthCallbacks callbacks{collect, nullptr, &cubes};
  options.engine = PSYNTH_ENGINE_BMC;
  PSynthProblem_ptr twin = problem("twin");
  ASSERT_EQ(PSynth_resolve_problem_w_callbacks(twin, &options, &callbacks), 0) << errors();
  EXPECT_EQ(cubes.seen, std::vector<std::string>{"p & !q"});
  EXPECT_EQ(PSynthProblem_get_region(twin),
            ExprMgr_not(exprs(), ExprMgr_and(exprs(), name("p"), ExprMgr_not(exprs(), name("q")))));
}

// The invariant searches over the SMT encoder, which the parameter-synthesis
// front only reaches through LTL properties: both SMT bounded engines give
// the region !(p & !q), the same function as the BDD package's.
TEST_F(PSynthTest, SmtBoundedEnginesFindTheRegionOfAnInvariant) {
  if (Brox_get_brox_encoding(env) == nullptr) Brox_init_brox_encoding(env);
  ExprMgr_ptr em = exprs();
  node_ptr p = name("p"), q = name("q");
  node_ptr bad = ExprMgr_and(em, p, ExprMgr_not(em, q));
  node_ptr s3 = ExprMgr_equal(
      em, name("s"), NodeMgr_find_node(node_env_node_mgr(env), NUMBER, NODE_FROM_INT(3), nullptr),
      nullptr);
  BddEnc_ptr bdd = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(bdd);
  bdd_ptr expected = BddEnc_expr_to_bdd(bdd, ExprMgr_not(em, bad), nullptr);
  Olist_ptr params = Olist_create();
  Olist_append(params, p);
  Olist_append(params, q);
  for (unsigned engine : {PSYNTH_ENGINE_SMT_BMC, PSYNTH_ENGINE_SMT_BMC_IC3}) {
    Prop_ptr prop =
        Prop_create_partial(env, ExprMgr_implies(em, s3, ExprMgr_not(em, bad)), Prop_Invar);
    Prop_set_environment_fsms(env, prop);
    ParamRegionConfig config;
    Param_init_config(&config);
    config.engine = engine;
    config.allow_bmc = true;
    node_ptr region = nullptr;
    ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      region = Param_compute_region(env, prop, params, config);
    })) << errors();
    ASSERT_NE(region, nullptr);
    bdd_ptr got = BddEnc_expr_to_bdd(bdd, region, nullptr);
    EXPECT_EQ(got, expected) << "engine " << engine;
    bdd_free(dd, got);
    Prop_destroy(prop);
  }
  bdd_free(dd, expected);
  Olist_destroy(params);
}

}  // namespace
