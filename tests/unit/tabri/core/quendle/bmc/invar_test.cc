// The SMT invariant algorithms against independent answers: on finite
// models the BDD machine's reachable states give the verdict and the
// length of the shortest counterexample; on integer and real models the
// answer is known by construction. Every counterexample is replayed with
// the SMT trace executor and ends in a state violating the invariant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tabri/core/quendle/bmc/bmcInc.h"
#include "tabri/core/quendle/bmc/bmcDump.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "unit/tabri/core/quendle/bmc/invar_test_env.h"

namespace {

struct Algorithm {
  const char* name;
  int code;
  bool incremental;
  bool extra_step;
  bool complete;  // proves every true invariant of a small finite model
};

const Algorithm kAlgorithms[] = {
    {"een_sorensson", BROX_BMC_INVAR_EEN_SORENSSON, false, false, true},
    {"een_sorensson_extra", BROX_BMC_INVAR_EEN_SORENSSON, false, true, true},
    {"falsification", BROX_BMC_INVAR_FALSIFICATION, false, false, false},
    {"falsification_incremental", BROX_BMC_INVAR_FALSIFICATION, true, false, false},
    {"zigzag", BROX_BMC_INVAR_ZIGZAG, false, false, false},
    {"dual", BROX_BMC_INVAR_DUAL, false, false, true},
    {"interpolation_sequence", BROX_BMC_INVAR_INTERP_SEQ, false, false, true},
    {"interpolants", BROX_BMC_INVAR_INTERPOLANTS, false, false, true},
};

int run(KorvuEnv_ptr env, const Algorithm& a, Prop_ptr p, int k) {
  return Quendle_bmc_check_invar(env, p, k, 1, a.code, a.incremental, false, a.extra_step,
                                 BROX_BMC_DUMP_SMTLIB2, nullptr);
}

struct FiniteCase {
  const char* name;
  const char* model;
  const char* invariant;
};

const FiniteCase kFinite[] = {
    {"bits",
     "MODULE main\nVAR a : boolean; b : boolean;\nINIT !a & !b\n"
     "TRANS next(a) = !a & next(b) = (b xor a)\n",
     "!(a & b)"},
    {"bits_true",
     "MODULE main\nVAR a : boolean; b : boolean;\nINIT !a & !b\n"
     "TRANS next(a) = !a & next(b) = (b xor a)\n",
     "!(a & b) | b"},
    {"lights",
     "MODULE main\nVAR c : {r, g, y};\nIVAR go : boolean;\nASSIGN init(c) := r;\n"
     "next(c) := go ? case c = r : g; c = g : y; TRUE : r; esac : c;\n",
     "c != y"},
    {"lights_true",
     "MODULE main\nVAR c : {r, g, y, off};\nIVAR go : boolean;\n"
     "ASSIGN init(c) := r;\n"
     "next(c) := go ? case c = r : g; c = g : y; TRUE : r; esac : c;\n",
     "c != off"},
    {"range", "MODULE main\nVAR n : 0..5;\nASSIGN init(n) := 0;\nnext(n) := n < 5 ? n + 1 : 0;\n",
     "n < 4"},
    {"range_true",
     "MODULE main\nVAR n : 0..7;\nASSIGN init(n) := 0;\nnext(n) := n < 5 ? n + 1 : 0;\n", "n <= 5"},
    {"word",
     "MODULE main\nVAR w : unsigned word[3];\nASSIGN init(w) := 0ud3_1;\n"
     "next(w) := w + 0ud3_2;\n",
     "w != 0ud3_7"},
    {"word_even",
     "MODULE main\nVAR w : unsigned word[3];\nASSIGN init(w) := 0ud3_1;\n"
     "next(w) := w + 0ud3_2;\n",
     "w != 0ud3_4"},
    {"invar",
     "MODULE main\nVAR x : 0..3; y : boolean;\nINVAR x != 2\nASSIGN init(x) := 0;\n"
     "TRANS next(x) = x + 1 | next(x) = 0\n",
     "x != 3"},
    // The initial states themselves violate it.
    {"initial", "MODULE main\nVAR e : {p, q};\nASSIGN next(e) := e;\n", "e = p"},
};

class FiniteInvarTest : public InvarTest, public ::testing::WithParamInterface<FiniteCase> {};

TEST_P(FiniteInvarTest, EveryAlgorithmAgreesWithTheBddMachine) {
  const FiniteCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(setup(c.model));
  const int depth = bdd_depth(c.invariant);
  constexpr int kBound = 10;  // above every model's number of states
  for (const Algorithm& a : kAlgorithms) {
    SCOPED_TRACE(a.name);
    Prop_ptr p = invariant(c.invariant);
    ASSERT_EQ(run(env, a, p, kBound), 0);
    if (depth == kUnreached) {
      if (a.complete) {
        EXPECT_EQ(Prop_get_status(p), Prop_True);
      } else {
        EXPECT_NE(Prop_get_status(p), Prop_False);
      }
      continue;
    }
    ASSERT_EQ(Prop_get_status(p), Prop_False);
    expect_counterexample(trace_of(p), depth, c.invariant);
  }
  // Classic induction never contradicts the machine.
  Prop_ptr p = invariant(c.invariant);
  BroxBmc_GenSolveInvar(env, brox, p, true, nullptr, 2);
  if (depth != kUnreached) {
    EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, FiniteInvarTest, ::testing::ValuesIn(kFinite),
                         [](const auto& info) { return std::string(info.param.name); });

struct InfiniteCase {
  const char* name;
  const char* model;
  const char* invariant;
  int depth;  // of the shortest counterexample, or kUnreached
};

// Answers known by construction. The true invariants are inductive
// (possibly after one step), so every proving algorithm proves them.
const InfiniteCase kInfinite[] = {
    {"counter", "MODULE main\nVAR x : integer;\nASSIGN init(x) := 0;\nnext(x) := x + 1;\n", "x < 5",
     5},
    {"counter_positive", "MODULE main\nVAR x : integer;\nASSIGN init(x) := 0;\nnext(x) := x + 1;\n",
     "x >= 0", kUnreached},
    {"real_counter", "MODULE main\nVAR r : real;\nASSIGN init(r) := 0;\nnext(r) := r + 1;\n",
     "r < 3", 3},
    {"synchronous",
     "MODULE main\nVAR x : integer; y : integer;\n"
     "ASSIGN init(x) := 0; init(y) := 0;\nnext(x) := x + 1; next(y) := y + 1;\n",
     "x = y", kUnreached},
    {"synchronous_apart",
     "MODULE main\nVAR x : integer; y : integer;\n"
     "ASSIGN init(x) := 0; init(y) := 0;\nnext(x) := x + 2; next(y) := y + 1;\n",
     "x - y < 4", 4},
    {"buffer",
     "MODULE main\nVAR n : integer;\nIVAR put : boolean;\nASSIGN init(n) := 0;\n"
     "next(n) := put ? (n < 3 ? n + 1 : n) : (n > 0 ? n - 1 : 0);\n",
     "n <= 3 & n >= 0", kUnreached},
    {"buffer_full",
     "MODULE main\nVAR n : integer;\nIVAR put : boolean;\nASSIGN init(n) := 0;\n"
     "next(n) := put ? (n < 3 ? n + 1 : n) : (n > 0 ? n - 1 : 0);\n",
     "n < 3", 3},
};

class InfiniteInvarTest : public InvarTest, public ::testing::WithParamInterface<InfiniteCase> {};

TEST_P(InfiniteInvarTest, VerdictsAreTheKnownOnes) {
  const InfiniteCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(setup(c.model));
  for (const Algorithm& a : kAlgorithms) {
    SCOPED_TRACE(a.name);
    Prop_ptr p = invariant(c.invariant);
    ASSERT_EQ(run(env, a, p, 8), 0) << errors();
    if (c.depth == kUnreached) {
      const bool proves = a.code != BROX_BMC_INVAR_FALSIFICATION;
      EXPECT_EQ(Prop_get_status(p), proves ? Prop_True : Prop_Unchecked);
    } else {
      ASSERT_EQ(Prop_get_status(p), Prop_False);
      expect_counterexample(trace_of(p), c.depth, c.invariant);
    }
  }
  // No proof is contradicted by a deeper search.
  if (c.depth == kUnreached) {
    Prop_ptr p = invariant(c.invariant);
    ASSERT_EQ(run(env, kAlgorithms[3], p, 30), 0);
    EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, InfiniteInvarTest, ::testing::ValuesIn(kInfinite),
                         [](const auto& info) { return std::string(info.param.name); });

// A real buffer whose bound is not inductive (3.5 stays 3.5): induction
// stays undecided, both interpolation algorithms prove it, and nothing to
// depth 30 contradicts them. Closing the interpolation sequence once took
// exponential time in the conversion of shared interpolant nodes to clauses.
TEST_F(InvarTest, InterpolationProvesANonInductiveRealBound) {
  ASSERT_NO_FATAL_FAILURE(
      setup("MODULE main\nVAR n : real;\nIVAR put : boolean;\nINIT n = 0\n"
            "TRANS next(n) = (put & n < 3 ? n + 1 : n)\n"));
  const char* const bound = "n <= 3";
  for (const int code : {BROX_BMC_INVAR_INTERP_SEQ, BROX_BMC_INVAR_INTERPOLANTS}) {
    SCOPED_TRACE(code);
    Prop_ptr p = invariant(bound);
    ASSERT_EQ(run(env, {"", code, false, false, true}, p, 12), 0) << errors();
    EXPECT_EQ(Prop_get_status(p), Prop_True);
  }
  Prop_ptr p = invariant(bound);
  ASSERT_EQ(run(env, kAlgorithms[4], p, 12), 0);
  EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
  p = invariant(bound);
  ASSERT_EQ(run(env, kAlgorithms[3], p, 30), 0);
  EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
}

}  // namespace
