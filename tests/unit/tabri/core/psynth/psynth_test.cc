// Solving parameter-synthesis problems: a solved problem is not solved
// again, what the engines cannot do is refused before any engine runs, and
// re-checking a region tells a wrong region from a correct one.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "tabri/core/psynth/param/ParamBmc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Real variables have no BDD model: this one is only flattened.
const char kMixed[] =
    "MODULE main\n"
    "FROZENVAR e : {lo, hi}; x : real;\n"
    "PARSYNTH mixed := { e, x | VALID G (e = lo | x > 0.0) };\n";

// The counter s climbs 0, 1, 2, 3 and then stays at 3, so each run reaches s = 3 and the frozen p
// and q are the only choice left open. Both "bad" and "twin" therefore fail exactly for p & !q:
// "bad" because s = 3 is reached, "twin" because s = 3 holds from then on and p and q cannot
// change later. MAX(s) is what makes "opt" an optimization problem.
const char kPsynthModel[] =
    "MODULE main\n"
    "FROZENVAR p : boolean; q : boolean;\n"
    "VAR s : 0..3;\n"
    "ASSIGN init(s) := 0; next(s) := case s < 3 : s + 1; TRUE : 3; esac;\n"
    "PARSYNTH bad := { p, q | VALID G (s = 3 -> !(p & !q)) };\n"
    "PARSYNTH opt := { p, q | VALID G (s = 3 -> p), MAX(s) };\n"
    "PARSYNTH twin := { p, q | VALID F (s = 3 & !(p & !q)) };\n";

class PSynthTest : public TabriTest {
 protected:
  // The steps depend on each other: variables are encoded before the model is built, and the
  // boolean model exists before the bounded engines are set up. Each step is an ASSERT, so a
  // failure ends the setup and googletest skips the test body instead of running it on a
  // half-built model.
  void SetUp() override {
    TabriTest::SetUp();
    log_to_errors();
    ASSERT_TRUE(load(kPsynthModel)) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    ASSERT_EQ(Compile_build_model(env, -1), 0) << errors();
    ASSERT_EQ(Compile_create_boolean_model(env), 0) << errors();
    ASSERT_EQ(Bmc_Pkg_bmc_setup(env, false), 0) << errors();
    // Enters the PARSYNTH declarations in the problem database, where problem() looks them up by
    // name.
    ASSERT_EQ(TabriProbPkg_populate_databases(env), 0) << errors();
    PSynth_init_options(&options);
  }

  // Goes from name to index to problem. The index is passed on unchecked, so the text has to name
  // a PARSYNTH declaration of the model that is loaded at the time.
  PSynthProblem_ptr problem(const char* text) {
    const int i = PSynthProbDbAccessor_index_from_problem_name(
        TabriProbPkg_get_psynth_accessor(env), name(text));
    return PSYNTH_PROBLEM(ProblemDb_get_problem_at(prob_env_problem_db(env), i));
  }
  ExprMgr_ptr exprs() { return wff_env_expr_mgr(env); }

  // googletest builds a new fixture for each test, so a test may change the engine here without
  // affecting the others.
  PSynthOptions options;
};

// The second call is recognised by its effects: status 0, an untouched region and one exact
// message.
TEST_F(PSynthTest, SolvedProblemIsNotSolvedAgain) {
  set_verbose_level(opts, 1);
  PSynthProblem_ptr bad = problem("bad");
  ASSERT_EQ(PSynth_resolve_problem(bad, &options), 0) << errors();
  node_ptr region = PSynthProblem_get_region(bad);
  ASSERT_NE(region, nullptr);
  // A region set by hand stays: the second call does not recompute.
  node_ptr marker = ExprMgr_and(exprs(), region, name("p"));
  // The solved region should be !(p & !q), and conjoined with p it becomes p & q, a different
  // function. Had the second call computed the region again, the marker would be gone.
  PSynthProblem_set_region(bad, marker);
  // Drops what the first call logged, because the comparison below is on the whole text.
  clear_errors();
  EXPECT_EQ(PSynth_resolve_problem(bad, &options), 0);
  EXPECT_EQ(PSynthProblem_get_region(bad), marker);
  EXPECT_EQ(errors(), "Parameter Synthesis: Problem named bad already solved\n");
}

// The two refusals differ in status: 1 for the optimization problem, 0 for the mixed parameters. A
// status of 0 alone thus does not mean that there is a region; the null region and the messages
// tell.
TEST_F(PSynthTest, UnsupportedProblemsAreRefusedWithoutRegion) {
  clear_errors();
  EXPECT_EQ(PSynth_resolve_problem(problem("opt"), &options), 1);
  EXPECT_EQ(PSynthProblem_get_region(problem("opt")), nullptr);
  EXPECT_EQ(errors(),
            "Parameter Synthesis: Problem named opt contains optimization function MAX(s)\n"
            "Parameter Synthesis: Feature not yet supported\n");
  // A fresh environment is needed to load a second model, and logging has to be directed to
  // errors() again, as in SetUp().
  rebuild();
  log_to_errors();
  ASSERT_TRUE(load(kMixed)) << errors();
  // The database is filled straight after loading, with no encoding or model building in between.
  // The refusal has to work from the flattened declarations alone.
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
  // Without a region there is nothing to check, which is -1 and so distinct from the verdicts 0
  // and 1.
  EXPECT_EQ(PSynth_validate_result(bad, &options), -1);
  ASSERT_EQ(PSynth_resolve_problem(bad, &options), 0) << errors();
  read_all(out);
  EXPECT_EQ(PSynth_validate_result(bad, &options), 0);
  EXPECT_NE(read_all(out).find("The region for \"bad\" is CORRECT\n"), std::string::npos);
  // Its complement admits the bad values p & !q.
  PSynthProblem_set_region(bad, ExprMgr_not(exprs(), PSynthProblem_get_region(bad)));
  // The region is now p & !q. At s = 3 those values violate !(p & !q), so the check has to find a
  // failing run and return 1.
  EXPECT_EQ(PSynth_validate_result(bad, &options), 1);
  EXPECT_NE(read_all(out).find("The region for \"bad\" is WRONG\n"), std::string::npos);
  // FALSE admits no parameter values, so no run can contradict it. The status is 0, the same as
  // for a correct region, and only the printed line tells the two apart.
  PSynthProblem_set_region(bad, ExprMgr_false(exprs()));
  EXPECT_EQ(PSynth_validate_result(bad, &options), 0);
  EXPECT_NE(read_all(out).find("The region for \"bad\" is FALSE, I cannot prove if it is CORRECT "
                               "or WRONG\n"),
            std::string::npos);
}

// The cubes handed to the region callback, each as its literals printed
// and joined by " & ".
struct Cubes {
  // Needed by collect() to reach the printer; the callback receives no environment of its own.
  KorvuEnv_ptr env;
  // In order of arrival, duplicates included, so that a cube reported twice shows up in the count.
  std::vector<std::string> seen;
};

// Walks the list through cdr and prints each car, so the list (p, !q) is stored as "p & !q". The
// data pointer has to be a Cubes, since the cast is not checked, and that object has to outlive
// the solving call.
bool collect(node_ptr literals, void* data) {
  auto* cubes = static_cast<Cubes*>(data);
  auto* printer = node_env_wff_printer(cubes->env);
  std::string text;
  for (node_ptr l = literals; l != nullptr; l = cdr(l)) {
    // The printed text is allocated for the caller. It is copied into a std::string before MMfree
    // releases it.
    char* lit = sprint_node(printer, car(l));
    // The separator goes in front of every literal but the first, so n literals give n - 1
    // ampersands. The layered test below relies on this to measure cubes.
    text += (text.empty() ? "" : " & ") + std::string(lit);
    MMfree(lit);
  }
  cubes->seen.push_back(text);
  return true;
}

TEST_F(PSynthTest, BoundedSearchHandsEachBadCubeToTheCallback) {
  Cubes cubes{env, {}};
  PSynthCallbacks callbacks{collect, nullptr, &cubes};
  // Replaces the engine that PSynth_init_options() chose, for this test only.
  options.engine = PSYNTH_ENGINE_BMC;
  PSynthProblem_ptr twin = problem("twin");
  ASSERT_EQ(PSynth_resolve_problem_w_callbacks(twin, &options, &callbacks), 0) << errors();
  // One cube covers all the bad values. The comparison is on text, so it also fixes the order of
  // the literals: p, then !q.
  EXPECT_EQ(cubes.seen, std::vector<std::string>{"p & !q"});
  // The region is the negation of the reported cube. Pointers are compared, so the engine has to
  // return this very expression and not just an equivalent one.
  EXPECT_EQ(PSynthProblem_get_region(twin),
            ExprMgr_not(exprs(), ExprMgr_and(exprs(), name("p"), ExprMgr_not(exprs(), name("q")))));
}

// The invariant searches over the SMT encoder, which the parameter-synthesis
// front only reaches through LTL properties: both SMT bounded engines give
// the region !(p & !q), the same function as the BDD package's.
TEST_F(PSynthTest, SmtBoundedEnginesFindTheRegionOfAnInvariant) {
  // The encoding may already be present in the environment; the guard keeps it from being set up
  // twice.
  if (Brox_get_brox_encoding(env) == nullptr) Brox_init_brox_encoding(env);
  ExprMgr_ptr em = exprs();
  node_ptr p = name("p"), q = name("q");
  node_ptr bad = ExprMgr_and(em, p, ExprMgr_not(em, q));
  node_ptr s3 = ExprMgr_equal(
      em, name("s"), NodeMgr_find_node(node_env_node_mgr(env), NUMBER, NODE_FROM_INT(3), nullptr),
      nullptr);
  BddEnc_ptr bdd = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(bdd);
  // The engines may write the same region as different expressions. BDDs of one manager are
  // canonical, so equal functions give equal pointers and the check does not depend on the form.
  bdd_ptr expected = BddEnc_expr_to_bdd(bdd, ExprMgr_not(em, bad), nullptr);
  Olist_ptr params = Olist_create();
  Olist_append(params, p);
  Olist_append(params, q);
  for (unsigned engine : {PSYNTH_ENGINE_SMT_BMC, PSYNTH_ENGINE_SMT_BMC_IC3}) {
    // Each engine gets a property of its own, with its state machines attached before the search,
    // so no verdict carries over from the previous engine.
    Prop_ptr prop =
        Prop_create_partial(env, ExprMgr_implies(em, s3, ExprMgr_not(em, bad)), Prop_Invar);
    Prop_set_environment_fsms(env, prop);
    ParamRegionConfig config;
    Param_init_config(&config);
    config.engine = engine;
    config.allow_bmc = true;
    node_ptr region = nullptr;
    // An error raised inside the computation makes the protected call return false instead of
    // ending the test program. The region then stays null and errors() gives the reason.
    ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      region = Param_compute_region(env, prop, params, config);
    })) << errors();
    ASSERT_NE(region, nullptr);
    bdd_ptr got = BddEnc_expr_to_bdd(bdd, region, nullptr);
    EXPECT_EQ(got, expected) << "engine " << engine;
    // The conversion hands over a reference that has to be given back, here once for each engine
    // and for the expected BDD after the loop.
    bdd_free(dd, got);
    Prop_destroy(prop);
  }
  bdd_free(dd, expected);
  Olist_destroy(params);
}

// Every valuation of up to six literals, fed as constants: entry j of the
// network holds exactly when more than j literals are true, and each
// cardinality constraint counts the true (monotonicity 1) or false
// (monotonicity 2) literals.
class CardinalityNetworkTest : public TabriTest {};

// With constants as literals, the network and the constraints have to fold to the TRUE or FALSE
// node, so plain pointer comparison is enough and no solver is needed.
TEST_F(CardinalityNetworkTest, IsExactOnEveryValuationOfUpToSixLiterals) {
  auto* em = static_cast<ExprMgr_ptr>(KorvuEnv_get_value(env, ENV_EXPR_MANAGER));
  for (int size = 0; size <= 6; ++size) {
    // Size 0 still gives one valuation, the empty list, so the empty network is covered too; size
    // 6 gives 64.
    for (unsigned bits = 0; bits < (1u << size); ++bits) {
      Olist_ptr literals = Olist_create();
      int trues = 0;
      for (int i = 0; i < size; ++i) {
        // Bit i is the value of literal i. For size 3 and bits 5 the literals are TRUE, FALSE,
        // TRUE, so trues is 2 and the sorted entries are TRUE, TRUE, FALSE.
        const bool value = (bits >> i & 1u) != 0;
        trues += value;
        Olist_append(literals, value ? ExprMgr_true(em) : ExprMgr_false(em));
      }
      const std::vector<node_ptr> sorted = sorting_network(env, literals);
      ASSERT_EQ(static_cast<int>(sorted.size()), size);
      for (int j = 0; j < size; ++j) {
        EXPECT_EQ(sorted[j], trues > j ? ExprMgr_true(em) : ExprMgr_false(em))
            << size << " literals, valuation " << bits << ", entry " << j;
      }
      // Runs one step past both ends, from -1 to size + 1, to reach the bounds that no count can
      // meet or that every count meets.
      for (int n = -1; n <= size + 1; ++n) {
        for (int mono : {PARAM_MONOTONICITY_POSITIVE, PARAM_MONOTONICITY_NEGATIVE}) {
          const int counted = mono == PARAM_MONOTONICITY_POSITIVE ? trues : size - trues;
          for (bool at_most : {true, false}) {
            // With three literals of which two are true, monotonicity 1 counts 2: at most 2 holds,
            // at least 3 does not. Monotonicity 2 counts the single false one, so at most 0 fails.
            // A negative bound makes "at most" false and "at least" true; a bound above the size
            // does the opposite.
            const bool expected = n < 0      ? !at_most
                                  : n > size ? at_most
                                  : at_most  ? counted <= n
                                             : counted >= n;
            EXPECT_EQ(get_cardinality_sexp(env, n, at_most, mono, sorted),
                      expected ? ExprMgr_true(em) : ExprMgr_false(em))
                << size << " literals, valuation " << bits << ", n " << n << ", mono " << mono
                << (at_most ? " at most" : " at least");
          }
        }
        // Without a monotonicity there is nothing to count, so bounds from 0 to size give no
        // constraint at all, a null pointer. Bounds outside that range still give their constant.
        EXPECT_EQ(get_cardinality_sexp(env, n, true, PARAM_MONOTONICITY_NONE, sorted),
                  n < 0      ? ExprMgr_false(em)
                  : n > size ? ExprMgr_true(em)
                             : nullptr);
      }
      Olist_destroy(literals);
    }
  }
}

// k-of-n voters over four frozen parameters, failing once the counter
// reaches 4: "up" fails when two parameters are true (monotonicity 1),
// "down" when three are false (monotonicity 2). Every bounded engine with
// monotonic layering gives the region of the brute force: each parameter
// valuation fixed and the invariant checked by the BDD engine.
const char kVoters[] =
    "MODULE main\n"
    "FROZENVAR a : boolean; b : boolean; c : boolean; d : boolean;\n"
    "VAR s : 0..4;\n"
    "ASSIGN init(s) := 0; next(s) := case s < 4 : s + 1; TRUE : 4; esac;\n"
    "DEFINE\n"
    "  up := (a & b) | (a & c) | (a & d) | (b & c) | (b & d) | (c & d);\n"
    "  down := (!a & !b & !c) | (!a & !b & !d) | (!a & !c & !d) | (!b & !c & !d);\n";

class LayeredRegionTest : public TabriTest {
 protected:
  // Same order of steps as in PSynthTest, but without the problem database: these tests build
  // their properties directly and call Param_compute_region().
  void SetUp() override {
    TabriTest::SetUp();
    log_to_errors();
    ASSERT_TRUE(load(kVoters)) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    ASSERT_EQ(Compile_build_model(env, -1), 0) << errors();
    ASSERT_EQ(Compile_create_boolean_model(env), 0) << errors();
    ASSERT_EQ(Bmc_Pkg_bmc_setup(env, false), 0) << errors();
    if (Brox_get_brox_encoding(env) == nullptr) Brox_init_brox_encoding(env);
    em = static_cast<ExprMgr_ptr>(KorvuEnv_get_value(env, ENV_EXPR_MANAGER));
    bdd = BDD_ENC(KorvuEnv_get_value(env, ENV_BDD_ENCODER));
    params = Olist_create();
    // The order matters to brute_force(), which gives bit 0 to a, bit 1 to b, and so on.
    for (const char* p : {"a", "b", "c", "d"}) Olist_append(params, name(p));
  }
  // The list belongs to the fixture and is destroyed before the base class takes down the
  // environment.
  void TearDown() override {
    Olist_destroy(params);
    TabriTest::TearDown();
  }

  // Gives s = 4 -> !failure. It holds trivially while s is below 4, so a violation shows only
  // after four steps, which is why a search with a shorter bound finds none.
  node_ptr invariant(const char* failure) {
    node_ptr four = NodeMgr_find_node(node_env_node_mgr(env), NUMBER, NODE_FROM_INT(4), nullptr);
    return ExprMgr_implies(em, ExprMgr_equal(em, name("s"), four, nullptr),
                           ExprMgr_not(em, name(failure)));
  }

  // The union of the valuations under which the invariant holds.
  bdd_ptr brute_force(node_ptr inv) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(bdd);
    bdd_ptr region = bdd_false(dd);
    // Four boolean parameters have 16 valuations; bits 5, for example, becomes a & !b & c & !d.
    for (unsigned bits = 0; bits < 16; ++bits) {
      node_ptr cube = ExprMgr_true(em);
      int i = 0;
      OLIST_FOREACH(params, it) {
        auto* p = static_cast<node_ptr>(Oiter_element(it));
        cube = ExprMgr_and(em, cube, (bits >> i++ & 1u) != 0 ? p : ExprMgr_not(em, p));
      }
      // The valuation is fixed by an implication and not by changing the model. Runs with other
      // parameter values satisfy cube -> inv at once, so the verdict speaks for this cube alone.
      Prop_ptr fixed = Prop_create_partial(env, ExprMgr_implies(em, cube, inv), Prop_Invar);
      Prop_set_environment_fsms(env, fixed);
      Mc_CheckInvarSilently(env, fixed, nullptr);
      // A check that came to no verdict would otherwise look like a violated invariant and
      // silently shrink the expected region.
      EXPECT_NE(Prop_get_status(fixed), Prop_Unchecked);
      if (Prop_get_status(fixed) == Prop_True) {
        bdd_ptr c = BddEnc_expr_to_bdd(bdd, cube, nullptr);
        // The union replaces the BDD held in region, whose reference passes to the caller in the
        // end; the cube's own reference is given back on the next line.
        bdd_or_accumulate(dd, &region, c);
        bdd_free(dd, c);
      }
      Prop_destroy(fixed);
    }
    return region;
  }

  ExprMgr_ptr em = nullptr;
  BddEnc_ptr bdd = nullptr;
  Olist_ptr params = nullptr;
};

TEST_F(LayeredRegionTest, EveryBoundedEngineGivesTheBruteForceRegion) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(bdd);
  struct Voter {
    const char* failure;
    int monotonicity;
    size_t minimal_cubes;
    long literals;
  };
  OptsHandler_ptr opts = node_env_options(env);
  // "up" fails for any two true parameters, which makes 6 pairs of 2 literals. "down" fails for
  // any three false ones, which makes 4 triples of 3 literals. The regions then hold 5 and 11 of
  // the 16 valuations.
  for (const Voter& voter : {Voter{"up", PARAM_MONOTONICITY_POSITIVE, 6, 2},
                             Voter{"down", PARAM_MONOTONICITY_NEGATIVE, 4, 3}}) {
    node_ptr inv = invariant(voter.failure);
    bdd_ptr expected = brute_force(inv);
    for (unsigned engine : {PSYNTH_ENGINE_BMC, PSYNTH_ENGINE_BMC_IC3_KLIVE, PSYNTH_ENGINE_SMT_BMC,
                            PSYNTH_ENGINE_SMT_BMC_IC3}) {
      const bool klive =
          engine == PSYNTH_ENGINE_BMC_IC3_KLIVE || engine == PSYNTH_ENGINE_SMT_BMC_IC3;
      // Both settings have to give the same region and the same cubes.
      for (int atmost : {-1, 3}) {
        // G inv as an LTL property says the same as the invariant, so one expected region serves
        // both forms.
        for (bool ltl : {false, true}) {
          SCOPED_TRACE(std::string(voter.failure) + " engine " + std::to_string(engine) +
                       " atmost " + std::to_string(atmost) + (ltl ? " LTL" : " invariant"));
          // The searches alone need the bound 4; the k-liveness engines
          // start short and raise it until the check passes.
          set_bmc_pb_length(opts, klive ? 1 : 4);
          Prop_ptr prop = ltl ? Prop_create_partial(
                                    env, Wff_make_globally(node_env_node_mgr(env), inv), Prop_Ltl)
                              : Prop_create_partial(env, inv, Prop_Invar);
          Prop_set_environment_fsms(env, prop);
          ParamRegionConfig config;
          Param_init_config(&config);
          config.engine = engine;
          config.allow_bmc = true;
          config.monotonicity = voter.monotonicity;
          config.monotonic_layering = true;
          config.monotonic_atmost = atmost;
          config.early_completeness_check = klive;
          // New for each run, so that the count below covers one engine and one setting.
          Cubes cubes{env, {}};
          config.region_callback = collect;
          config.callback_data = &cubes;
          node_ptr region = nullptr;
          ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
            region = Param_compute_region(env, prop, params, config);
          })) << errors();
          ASSERT_NE(region, nullptr);
          bdd_ptr got = BddEnc_expr_to_bdd(bdd, region, nullptr);
          EXPECT_EQ(got, expected);
          // Layers find the smallest cubes first: only the minimal ones,
          // each once.
          EXPECT_EQ(cubes.seen.size(), voter.minimal_cubes);
          // A cube of k literals prints with k - 1 ampersands: one for "up", two for "down".
          for (const std::string& cube : cubes.seen) {
            EXPECT_EQ(std::count(cube.begin(), cube.end(), '&'), voter.literals - 1) << cube;
          }
          bdd_free(dd, got);
          Prop_destroy(prop);
        }
      }
    }
    // One expected region is shared by the 16 runs of a voter: four engines, two layer settings
    // and two property forms.
    bdd_free(dd, expected);
  }
}

}  // namespace
