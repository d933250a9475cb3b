// Fair-path searches on models whose fair lassos are known by
// construction, and the package's start and shut-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/trace/trace_env.h"
#include "tabri/core/quendle/bmc/bmcDump.h"
#include "tabri/core/quendle/bmc/bmcFair.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/bmc/bmcPkg.h"
#include "unit/tabri/core/quendle/bmc/invar_test_env.h"

namespace {

// Runs the fair-path searches on small models whose answers are known and checks return codes,
// printed text, traces and dump files. The bounded searches are compared with hand-worked loop
// lengths, while the fair-lasso search and its LTL form are compared with the BDD machine and the
// BDD LTL checker. Tests that need several models call TearDown and SetUp by hand before the next
// setup, so a fixture object lives through more than one environment. Text is collected with
// take_output, and a later comparison covers only what was printed since the previous call.
class FairPathTest : public InvarTest {};

// The ring 0, 1, 2, 3, 0 closes after four steps, so bound 3 has no lasso and bound 4 has one.
// There is no JUSTICE here, so closing the loop is enough.
const char* const kRing =
    "MODULE main\nVAR n : 0..3;\nASSIGN init(n) := 0;\nnext(n) := (n + 1) mod 4;\n";

TEST_F(FairPathTest, SearchesStopAtTheFirstFairLasso) {
  struct Row {
    const char* name;
    const char* model;
    int k;
    int found_at;  // -1: none up to k
  };
  // self_loop runs FALSE, TRUE, TRUE and first repeats a state at length 2. ring_justice must go
  // round all four values, which gives 4. never_fair asks for n = 1 and n = 2 in the same state,
  // so its loop at length 4 does not count.
  const Row rows[] = {
      {"self_loop", "MODULE main\nVAR b : boolean;\nASSIGN init(b) := FALSE;\nnext(b) := TRUE;\n",
       3, 2},
      {"ring_justice",
       "MODULE main\nVAR n : 0..3;\nASSIGN init(n) := 0;\n"
       "next(n) := (n + 1) mod 4;\nJUSTICE n = 2\n",
       5, 4},
      {"never_fair",
       "MODULE main\nVAR n : 0..3;\nASSIGN init(n) := 0;\n"
       "next(n) := (n + 1) mod 4;\nJUSTICE n = 1 & n = 2\n",
       5, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The test body handles several models, so each row rebuilds the fixture. Otherwise symbols
    // and traces of the previous model would still be there.
    TearDown();
    SetUp();
    // A fatal failure inside a helper only returns from that helper. The wrapper ends the test as
    // well, so the search does not run on a half-built model.
    ASSERT_NO_FATAL_FAILURE(setup(r.model));
    ASSERT_EQ(BroxBmc_GenSolveFP(env, brox, r.k, true, nullptr, BROX_BMC_DUMP_SMTLIB2), 0);
    const std::string text = take_output();
    // rfind with position 0 is a prefix test: the search has to start at length 0 and report no
    // path there.
    EXPECT_EQ(text.rfind("Considering path of length = 0\n-- the model has no fair path\n\n", 0),
              0u)
        << text;
    // The last length that may appear in the text. For self_loop it is 2, so length 3 must be
    // missing although k is 3; for never_fair it is k itself, 5, and length 6 must be missing. The
    // newline in the searched text keeps length 1 from matching 10.
    const int last = r.found_at < 0 ? r.k : r.found_at;
    EXPECT_NE(text.find("Considering path of length = " + std::to_string(last) + "\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Considering path of length = " + std::to_string(last + 1) + "\n"),
              std::string::npos)
        << text;
    if (r.found_at < 0) {
      EXPECT_EQ(text.find("has a fair path"), std::string::npos) << text;
      continue;
    }
    EXPECT_NE(text.find("-- the model has a fair path\n\n"), std::string::npos) << text;
    auto* traces = trace_env_trace_mgr(env);
    // The trace just found is taken to be the newest one, at the last index of the manager.
    Trace_ptr trace = TraceMgr_get_trace_at_index(traces, TraceMgr_get_size(traces) - 1);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(Trace_get_length(trace), static_cast<unsigned>(r.found_at));
  }
}

TEST_F(FairPathTest, OneBoundAndGenerationOnly) {
  ASSERT_NO_FATAL_FAILURE(setup(kRing));
  // This variant tries the given bound alone, so the whole output can be compared and has no lines
  // for lengths 0 to 2.
  ASSERT_EQ(BroxBmc_GenSolveFPOnePb(env, brox, 3, true, nullptr, BROX_BMC_DUMP_SMTLIB2), 0);
  EXPECT_EQ(take_output(), "Considering path of length = 3\n-- the model has no fair path\n\n");
  ASSERT_EQ(BroxBmc_GenSolveFPOnePb(env, brox, 4, true, nullptr, BROX_BMC_DUMP_SMTLIB2), 0);
  const std::string text = take_output();
  EXPECT_EQ(text.rfind("Considering path of length = 4\n-- the model has a fair path\n\n", 0), 0u)
      << text;
  // Without solving nothing is printed; the dumps carry the bound.
  char dir[] = "/tmp/brox_fpXXXXXX";
  // mkdtemp writes the final name over the X characters, which is why dir is a writable array and
  // not a string literal.
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string prefix = std::string(dir) + "/fp";
  ASSERT_EQ(BroxBmc_GenSolveFP(env, brox, 2, false, prefix.c_str(), BROX_BMC_DUMP_SMTLIB2), 0);
  EXPECT_EQ(take_output(), "");
  // One dump is expected for each bound from 0 to k, named fp_bmc_0, fp_bmc_1 and fp_bmc_2. They
  // are removed on the way because rmdir needs an empty directory.
  for (int j = 0; j <= 2; ++j) {
    const std::string path = prefix + "_bmc_" + std::to_string(j);
    EXPECT_EQ(access(path.c_str(), R_OK), 0) << path;
    remove(path.c_str());
  }
  rmdir(dir);
}

// One model for the parameterized test. The name becomes part of the test name, so it must be
// unique and hold only letters, digits and underscores. No expected answer is stored, since the
// BDD machine supplies it.
struct LassoCase {
  const char* name;
  const char* model;
};

// In two_bits the pair (a, b) runs 00, 10, 01, 11 and back to 00, so a single cycle meets both
// justice constraints.
const LassoCase kLassoCases[] = {
    {"ring",
     "MODULE main\nVAR n : 0..3;\nASSIGN init(n) := 0;\nnext(n) := (n + 1) mod 4;\n"
     "JUSTICE n = 2\nJUSTICE n = 3\n"},
    {"never_fair",
     "MODULE main\nVAR n : 0..3;\nASSIGN init(n) := 0;\n"
     "next(n) := (n + 1) mod 4;\nJUSTICE n = 1 & n = 2\n"},
    // The fair cycle c <-> d is reachable only through an input choice.
    {"choice",
     "MODULE main\nVAR s : {a, b, c, d};\nIVAR go : boolean;\nASSIGN init(s) := a;\n"
     "next(s) := case s = a : (go ? b : a); s = b : c; s = c : d; TRUE : c; esac;\n"
     "JUSTICE s = d\n"},
    // A fair cycle exists but no initial state leads to it.
    {"unreachable",
     "MODULE main\nVAR s : {a, b, c};\nASSIGN init(s) := a;\n"
     "next(s) := case s = a : a; s = b : c; TRUE : b; esac;\nJUSTICE s = c\n"},
    // Fair states in a transient prefix only.
    {"transient",
     "MODULE main\nVAR x : 0..3;\nASSIGN init(x) := 0;\n"
     "next(x) := x < 3 ? x + 1 : 3;\nJUSTICE x = 1\n"},
    {"two_bits",
     "MODULE main\nVAR a : boolean; b : boolean;\nINIT !a & !b\n"
     "TRANS next(a) = !a & next(b) = (a xor b)\nJUSTICE a & b\nJUSTICE !a & !b\n"},
};

// The environment's machine builder, which the BDD reachability checks use.
class FairTest : public InvarTest {
 protected:
  // The builder is taken out of the environment before the base teardown, and only if setup put it
  // there. The flag is cleared because tests call TearDown and SetUp again on the same object.
  void TearDown() override {
    if (own_builder) KorvuEnv_remove_value(env, ENV_FSM_BUILDER);
    own_builder = false;
    InvarTest::TearDown();
  }
  // Adds the machine builder to the environment after the base setup, leaving an existing entry
  // alone.
  void setup(const std::string& model) {
    ASSERT_NO_FATAL_FAILURE(InvarTest::setup(model));
    if (!KorvuEnv_has_value(env, ENV_FSM_BUILDER)) {
      KorvuEnv_set_value(env, ENV_FSM_BUILDER, builder);
      own_builder = true;
    }
  }
  bool own_builder = false;
};

class FairLassoTest : public FairTest, public ::testing::WithParamInterface<LassoCase> {};

// The fair-lasso search with interpolation and with BDD reachability
// against the BDD machine: a fair path exists exactly when an initial state
// is fair.
TEST_P(FairLassoTest, AgreesWithTheBddMachine) {
  for (int type : {BROX_FAIR_REACH_INTERPOLATION, BROX_FAIR_REACH_BDD}) {
    SCOPED_TRACE(type);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(setup(GetParam().model));
    BddFsm_ptr m = machine();
    bdd_ptr fair_init =
        keep(bdd_and(dd, keep(BddFsm_get_fair_states(m)), keep(BddFsm_get_init(m))));
    // A fair path needs an initial state among the fair ones. In the unreachable model b and c are
    // fair but the initial state is a, so the intersection is empty and the answer is no path.
    const int expected = states(fair_init) > 0 ? BROX_FAIR_PATH : BROX_FAIR_NO_PATH;
    int answer = BROX_FAIR_ERROR;
    // ErrorMgr_protect returns false when the callback raises an error, so a failed search is
    // reported with its messages and not as a wrong answer.
    ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] {
      answer = BroxFair_GenSolve(env, sexp, brox, 1, 8, type);
    })) << errors();
    EXPECT_EQ(answer, expected);
    const std::string text = take_output();
    EXPECT_NE(text.find(expected == BROX_FAIR_PATH ? "\nFAIR: fair path exists.\n"
                                                   : "\nFAIR: fair path does not exists.\n"),
              std::string::npos)
        << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, FairLassoTest, ::testing::ValuesIn(kLassoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FairPathTest, FairLassoSearchEdges) {
  // Without justice constraints every path is fair.
  ASSERT_NO_FATAL_FAILURE(setup(kRing));
  EXPECT_EQ(BroxFair_GenSolve(env, sexp, brox, 1, 4, BROX_FAIR_REACH_INTERPOLATION),
            BROX_FAIR_PATH);
  // The whole text is compared, so the usual line saying that a fair path exists must not follow.
  EXPECT_EQ(take_output(), "\n-- FAIR: No fairness constraints in a model.\n");
  TearDown();
  SetUp();
  // No initial state: no path, and nothing said.
  ASSERT_NO_FATAL_FAILURE(setup("MODULE main\nVAR b : boolean;\nINIT FALSE\nJUSTICE b\n"));
  EXPECT_EQ(BroxFair_GenSolve(env, sexp, brox, 1, 4, BROX_FAIR_REACH_INTERPOLATION),
            BROX_FAIR_NO_PATH);
  EXPECT_EQ(take_output(), "");
  TearDown();
  SetUp();
  // Reachability checks of no known type leave the first skeleton undecided.
  ASSERT_NO_FATAL_FAILURE(setup(
      "MODULE main\nVAR b : boolean;\nASSIGN init(b) := FALSE;\nnext(b) := !b;\nJUSTICE b\n"));
  // b alternates FALSE, TRUE, FALSE, so a fair path does exist; the undecided answer comes from
  // the reachability type alone.
  EXPECT_EQ(BroxFair_GenSolve(env, sexp, brox, 1, 4, 3), BROX_FAIR_UNDECIDED);
  EXPECT_EQ(take_output(), "\nFAIR: existence of fair path is undecided.\n");
  // A window of one time is refused.
  int answer = 0;
  // The first number is the half-width and 0 raises an error. The variable answer only takes the
  // return value and is not checked.
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] {
    answer = BroxFair_GenSolve(env, sexp, brox, 0, 4, BROX_FAIR_REACH_INTERPOLATION);
  }));
  EXPECT_NE(errors().find("window half-width 0 below 1"), std::string::npos) << errors();
}

// LTL properties decided by the fair-lasso search agree with the BDD LTL
// checker; BDD reachability always decides these finite models, the
// interpolation road may leave one undecided but never contradicts.
TEST_F(FairTest, LtlVerdictsAgreeWithTheBddLtlChecker) {
  // The second and third models differ only in JUSTICE b. Without it b may stay FALSE for good and
  // G F b fails; with it the same property holds.
  const struct {
    const char* model;
    std::vector<const char*> properties;
  } rows[] = {
      {kRing,
       {"G F n = 2", "F G n = 3", "G (n = 1 -> X n = 2)", "G n != 3", "F n = 3",
        "G (n = 3 -> F n = 0)"}},
      {"MODULE main\nVAR b : boolean; c : boolean;\nASSIGN init(b) := FALSE;\n"
       "init(c) := FALSE;\nnext(c) := b;\n",
       {"G (b -> X c)", "G F b", "F G !c", "G (c -> F b)", "G !c | F b"}},
      {"MODULE main\nVAR b : boolean; c : boolean;\nASSIGN init(b) := FALSE;\n"
       "init(c) := FALSE;\nnext(c) := b;\nJUSTICE b\n",
       {"G F b", "G F c", "F G !c", "G (c -> X b)"}},
      {"MODULE main\nVAR s : {a, b, c, d};\nIVAR go : boolean;\nASSIGN init(s) := a;\n"
       "next(s) := case s = a : (go ? b : a); s = b : c; s = c : d; TRUE : c; esac;\n"
       "JUSTICE s = d\n",
       {"F s = c", "G F s = c", "G (s = b -> X s = c)", "F G s = a"}},
  };
  for (const auto& row : rows) {
    for (const char* text : row.properties) {
      SCOPED_TRACE(text);
      for (int type : {BROX_FAIR_REACH_BDD, BROX_FAIR_REACH_INTERPOLATION}) {
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(setup(row.model));
        // The two checkers get separate property objects, because a check writes its verdict into
        // the property and a decided property is not checked again.
        Prop_ptr bdd_prop = property(text);
        props.push_back(bdd_prop);
        Prop_set_status(bdd_prop, Prop_Unchecked);
        Prop_set_scalar_sexp_fsm(bdd_prop, sexp);
        Prop_set_bdd_fsm(bdd_prop, machine());
        Ltl_CheckLtlSpec(env, bdd_prop);
        Prop_set_bdd_fsm(bdd_prop, nullptr);  // the fixture's
        Prop_set_scalar_sexp_fsm(bdd_prop, nullptr);
        const Prop_Status expected = Prop_get_status(bdd_prop);
        // Without a definite BDD verdict there would be nothing to compare with.
        ASSERT_TRUE(expected == Prop_True || expected == Prop_False);
        Prop_ptr p = property(text);
        props.push_back(p);
        Prop_set_status(p, Prop_Unchecked);
        int r = BROX_FAIR_ERROR;
        ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] {
          r = BroxFair_GenSolveLtl(env, brox, p, type, 1, 20);
        })) << errors();
        take_output();
        // An undecided answer is accepted from interpolation only, and then the status must still
        // be unchecked.
        if (type == BROX_FAIR_REACH_BDD || r != BROX_FAIR_UNDECIDED) {
          EXPECT_EQ(Prop_get_status(p), expected) << "reachability " << type << " answer " << r;
          // The fair path sought here is a counterexample, so a false property pairs with a path
          // found and a true one with no path.
          EXPECT_EQ(r, expected == Prop_False ? BROX_FAIR_PATH : BROX_FAIR_NO_PATH);
        } else {
          EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
        }
        // The tableau layer left with the check: a second check can make it.
        EXPECT_FALSE(SymbTable_has_layer(st(), "___LTLSPEC_LAYER___"));
      }
    }
  }
  // A decided property is left alone.
  Prop_ptr done = property("G F s = c");
  props.push_back(done);
  Prop_set_status(done, Prop_True);
  EXPECT_EQ(BroxFair_GenSolveLtl(env, brox, done, BROX_FAIR_REACH_BDD, 1, 20), BROX_FAIR_NO_PATH);
  EXPECT_EQ(Prop_get_status(done), Prop_True);
}

TEST_F(FairPathTest, PackageStartAndShutDown) {
  ASSERT_NO_FATAL_FAILURE(setup(kRing));
  // Without a start nothing happens.
  brox_bmc_quit(env);
  EXPECT_FALSE(KorvuEnv_get_flag(env, "env_brox_bmc_init"));
  brox_bmc_init(env);
  EXPECT_TRUE(KorvuEnv_get_flag(env, "env_brox_bmc_init"));
  // A second start followed by one shut-down must leave the flag clear, so starts are not counted.
  brox_bmc_init(env);
  brox_bmc_quit(env);
  EXPECT_FALSE(KorvuEnv_get_flag(env, "env_brox_bmc_init"));
}

}  // namespace
