// Invariant properties checked by the incremental algorithms (zigzag, dual,
// falsification) and by Een-Sorensson with dumps, with the BDD invariant
// checker as the reference for verdicts and shortest counterexamples.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "korvu/core/bmc/bmcCheck.h"
#include "korvu/core/mc/mc.h"
#include "unit/korvu/core/bmc/bmc_setup_test_env.h"

namespace {

// x counts from 0 to 5 and stays there.
const char* const kCounter =
    "MODULE main\nVAR x : 0..7;\nINIT x = 0\n"
    "TRANS next(x) = case x < 5 : x + 1; TRUE : x; esac\n";
// b stays false, so !a holds, but not inductively: from the unreachable
// state !a & b the next state has a.
const char* const kReach =
    "MODULE main\nVAR a : boolean; b : boolean;\nINIT !a & !b\n"
    "TRANS next(a) = b & next(b) = b\n";
// x reads the input, y follows x.
const char* const kInputs =
    "MODULE main\nVAR x : boolean; y : boolean;\nIVAR i : boolean;\nINIT !x & !y\n"
    "TRANS next(x) = i & next(y) = x\n";

using Check = std::function<int(KorvuEnv_ptr, Prop_ptr)>;

struct Algorithm {
  const char* name;
  Check check;
  int window;  // bounds per falsification window; 0: the algorithm proves
};

const int kMaxK = 9;

const Algorithm kAlgorithms[] = {
    {"zigzag", [](KorvuEnv_ptr e, Prop_ptr p) { return Bmc_GenSolveInvarZigzag(e, p, kMaxK); }, 0},
    {"dual forward",
     [](KorvuEnv_ptr e, Prop_ptr p) {
       return Bmc_GenSolveInvarDual(e, p, kMaxK, BMC_DUAL_FORWARD_CLOSURE);
     },
     0},
    {"dual backward",
     [](KorvuEnv_ptr e, Prop_ptr p) {
       return Bmc_GenSolveInvarDual(e, p, kMaxK, BMC_DUAL_BACKWARD_CLOSURE);
     },
     0},
    {"falsification by 1",
     [](KorvuEnv_ptr e, Prop_ptr p) { return Bmc_GenSolveInvarFalsification(e, p, kMaxK, 1); }, 1},
    {"falsification by 3",
     [](KorvuEnv_ptr e, Prop_ptr p) { return Bmc_GenSolveInvarFalsification(e, p, kMaxK, 3); }, 3},
};

class BmcInvarCheckTest : public BmcSetupTestEnv {};

// Every algorithm agrees with the BDD checker: a violation comes with a
// counterexample that the SAT executor replays, of the shortest length (the
// end of its window for falsification) and ending in a bad state; what
// holds is proved by the proving algorithms and left open by falsification.
TEST_F(BmcInvarCheckTest, VerdictsAgreeWithTheBddChecker) {
  const struct {
    const char* model;
    std::vector<const char*> invariants;
  } cases[] = {
      {kCounter, {"x < 3", "x <= 5", "x != 6", "x < 5"}},
      {kReach, {"!a", "!b", "!(a & !b)"}},
      {kInputs, {"!y", "!(y & !x)", "x | !y | TRUE"}},
  };
  for (const auto& c : cases) {
    build(c.model);
    const bool inputs = std::string(c.model) == kInputs;
    for (const char* text : c.invariants) {
      Prop_ptr reference = property(text, Prop_Invar);
      Mc_CheckInvar(env, reference);
      ASSERT_NE(Prop_get_status(reference), Prop_Unchecked) << text;
      const bool holds = Prop_get_status(reference) == Prop_True;
      const int shortest = holds ? -1 : Trace_get_length(trace_of(reference));
      output();
      for (const Algorithm& alg : kAlgorithms) {
        SCOPED_TRACE(std::string(alg.name) + " on " + text);
        Prop_ptr p = property(text, Prop_Invar);
        if (inputs && std::string(alg.name) == "dual backward") {
          EXPECT_EQ(alg.check(env, p), 1);
          EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
          clear_errors();
          continue;
        }
        ASSERT_EQ(alg.check(env, p), 0) << errors();
        const std::string text_out = output();
        if (holds) {
          EXPECT_EQ(Prop_get_status(p), alg.window == 0 ? Prop_True : Prop_Unchecked) << text_out;
          continue;
        }
        ASSERT_EQ(Prop_get_status(p), Prop_False) << text_out;
        Trace_ptr trace = trace_of(p);
        ASSERT_NE(trace, nullptr);
        int expected = shortest;
        if (alg.window > 1)
          expected = std::min(shortest / alg.window * alg.window + alg.window - 1, kMaxK);
        EXPECT_EQ(static_cast<int>(Trace_get_length(trace)), expected);
        EXPECT_STREQ(Trace_get_desc(trace), "BMC Counterexample");
        EXPECT_TRUE(sat_executes(trace)) << executed;
        EXPECT_FALSE(holds_at(trace, Trace_ith_iter(trace, shortest + 1), text));
        EXPECT_NE(text_out.find("  is false\n-- as demonstrated by the following execution "
                                "sequence\n"),
                  std::string::npos)
            << text_out;
      }
    }
    rebuild();
  }
}

TEST_F(BmcInvarCheckTest, BoundLinesBeforeTheVerdict) {
  build(kCounter);
  // Violated at 3: the bounds 0 .. 2 are left open first.
  Prop_ptr early = property("x < 3", Prop_Invar);
  ASSERT_EQ(Bmc_GenSolveInvarZigzag(env, early, 5), 0);
  std::string text = output();
  EXPECT_EQ(text.rfind("-- no proof or counterexample found with bound 0\n"
                       "-- no proof or counterexample found with bound 1\n"
                       "-- no proof or counterexample found with bound 2\n" +
                           verdict(early, "  is false\n"),
                       0),
            0U)
      << text;
  // Inductive: proved at bound 1 after one open bound.
  Prop_ptr inductive = property("x <= 5", Prop_Invar);
  ASSERT_EQ(Bmc_GenSolveInvarZigzag(env, inductive, 5), 0);
  EXPECT_EQ(output(), "-- no proof or counterexample found with bound 0\n" +
                          verdict(inductive, "  is true\n"));
  // Not reached within the bound: open lines only.
  Prop_ptr late = property("x < 5", Prop_Invar);
  ASSERT_EQ(Bmc_GenSolveInvarDual(env, late, 2, BMC_DUAL_FORWARD_CLOSURE), 0);
  EXPECT_EQ(Prop_get_status(late), Prop_Unchecked);
  EXPECT_EQ(output(),
            "-- no proof or counterexample found with bound 0\n"
            "-- no proof or counterexample found with bound 1\n"
            "-- no proof or counterexample found with bound 2\n");
  // Windows [0, 3), [3, 6), [6, 8); the violation at 4 shows at 5.
  Prop_ptr at4 = property("x < 4", Prop_Invar);
  ASSERT_EQ(Bmc_GenSolveInvarFalsification(env, at4, 7, 3), 0);
  text = output();
  EXPECT_EQ(text.rfind("-- no proof or counterexample found with bound between 0 and 2\n" +
                           verdict(at4, "  is false\n"),
                       0),
            0U)
      << text;
  EXPECT_EQ(Trace_get_length(trace_of(at4)), 5U);
  Prop_ptr never = property("x <= 5", Prop_Invar);
  ASSERT_EQ(Bmc_GenSolveInvarFalsification(env, never, 7, 3), 0);
  EXPECT_EQ(Prop_get_status(never), Prop_Unchecked);
  EXPECT_EQ(output(),
            "-- no proof or counterexample found with bound between 0 and 2\n"
            "-- no proof or counterexample found with bound between 3 and 5\n"
            "-- no proof or counterexample found with bound between 6 and 7\n");
  // No bound at all; a decided property is left alone.
  Prop_ptr none = property("x < 3", Prop_Invar);
  ASSERT_EQ(Bmc_GenSolveInvarZigzag(env, none, -1), 0);
  EXPECT_EQ(Prop_get_status(none), Prop_Unchecked);
  Prop_set_status(none, Prop_True);
  ASSERT_EQ(Bmc_GenSolveInvarFalsification(env, none, 5, 1), 0);
  ASSERT_EQ(Bmc_GenSolveInvarDual(env, none, 5, BMC_DUAL_BACKWARD_CLOSURE), 0);
  EXPECT_EQ(output(), "");
}

TEST_F(BmcInvarCheckTest, BackwardClosureRefusesInputsEvenAtBoundZero) {
  build(kInputs);
  Prop_ptr p = property("!y", Prop_Invar);
  EXPECT_EQ(Bmc_GenSolveInvarDual(env, p, 0, BMC_DUAL_BACKWARD_CLOSURE), 1);
  EXPECT_EQ(errors(),
            "Dual algorithm with backward closure strategy\ncan not be used when the model being "
            "checked\ncontains input variables. Use forward strategy\ninstead.\n");
  EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
}

TEST_F(BmcInvarCheckTest, AnUnknownClosureStopsTheProgram) {
  build(kCounter);
  Prop_ptr p = property("x < 3", Prop_Invar);
  EXPECT_EXIT(Bmc_GenSolveInvarDual(env, p, 3, 2), ::testing::ExitedWithCode(4),
              "reached invalid code");
}

class BmcDumpDir : public BmcInvarCheckTest {
 protected:
  void SetUp() override {
    BmcInvarCheckTest::SetUp();
    char templ[] = "/tmp/bmc_es_dumpsXXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
  }
  void TearDown() override {
    for (const char* f : {"/es_k1_base.dimacs", "/es_k1_step.dimacs"}) unlink((dir + f).c_str());
    rmdir(dir.c_str());
    BmcInvarCheckTest::TearDown();
  }
  std::string file(const char* name) {
    FILE* f = fopen((dir + name).c_str(), "r");
    if (f == nullptr) return "";
    std::string text = read_all(f);
    fclose(f);
    return text;
  }
  std::string dir;
};

// Base and step problems go to the template with their suffixes; with the
// extra step both step problems of a bound print their open line.
TEST_F(BmcDumpDir, EenSorenssonWritesItsProblems) {
  build(kReach);
  Prop_ptr p = property("!a", Prop_Invar);
  const std::string templ = dir + "/es_k@k";
  ASSERT_EQ(Bmc_GenSolveInvar_EenSorensson(env, p, 5, BMC_DUMP_DIMACS, templ.c_str(), true), 0);
  EXPECT_EQ(Prop_get_status(p), Prop_True);
  EXPECT_EQ(output(),
            "-- no proof or counterexample found with bound 0\n"
            "-- no proof or counterexample found with bound 0\n"
            "-- no proof or counterexample found with bound 1\n" +
                verdict(p, "  is true\n"));
  for (const char* name : {"/es_k1_base.dimacs", "/es_k1_step.dimacs"}) {
    const std::string text = file(name);
    EXPECT_EQ(text.rfind("c BMC problem generated by ", 0), 0U) << name;
    EXPECT_NE(text.find("\np cnf "), std::string::npos) << name;
    EXPECT_NE(text.find("c End of dimacs dumping\n"), std::string::npos) << name;
  }
  // Without the extra step the proof needs bound 2, without dumps nothing
  // is written.
  unlink((dir + "/es_k1_base.dimacs").c_str());
  Prop_ptr q = property("!a", Prop_Invar);
  ASSERT_EQ(Bmc_GenSolveInvar_EenSorensson(env, q, 5, BMC_DUMP_NONE, templ.c_str(), false), 0);
  EXPECT_EQ(output(),
            "-- no proof or counterexample found with bound 0\n"
            "-- no proof or counterexample found with bound 1\n" +
                verdict(q, "  is true\n"));
  EXPECT_EQ(file("/es_k1_base.dimacs"), "");
}

}  // namespace
