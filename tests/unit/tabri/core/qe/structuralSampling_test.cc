// Pivot and variable sampling of the structural engine: a context made
// with a split text samples the pivot (the given values first, then the
// solver's), and the answer is still the quantifier's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/qe/qeKinds.h"
#include "tabri/core/qe/qe_private.h"
#include "tabri/core/qe/structural/structuralInt.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "smtsolver/api/quendle.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

const char kVars[] = "VAR x : real; y : real; a : boolean; b : boolean; c : boolean;\n";

// Each problem states its answer: the formula is valid exactly when the
// elimination is right.
// solver_samples: the given values 1.5 and -2 leave models for the solver.
const struct Problem {
  const char* name;
  const char* formula;
  bool solver_samples;
} kProblems[] = {
    {"two-sided",
     "(exists x, y : ((x > 0 -> a) & (x <= 0 -> b) & (y > x | c) & y < 3)) <-> (a | b)", false},
    {"three-regions",
     "(exists x : ((x < 0 -> a) & (x >= 0 & x < 1 -> b) & (x >= 1 -> c))) <-> (a | b | c)", true},
    {"pivot-bounded", "(exists x, y : (x > 1 & x < 2 & y = x & (y < 3 -> a))) <-> a", false},
};

bool contains(node_ptr e, node_ptr part) {
  if (e == part) return true;
  if (e == nullptr || node_get_type(e) == QE_BDD || node_is_terminal(e)) return false;
  return contains(car(e), part) || contains(cdr(e), part);
}

const char* const kCores[] = {"AH", "A", "AE"};

class StructuralSampling : public TabriTest {
 protected:
  struct Run {
    bool valid = false;          // the result is TRUE as a BDD
    bool solver_valid = false;   // its negation is unsatisfiable
    bool sampled_given = false;  // a memoised sub-problem holds the first value
    std::string output;
  };

  // Each problem in an environment of its own: its variables are declared
  // anew.
  // numbers: the result may keep real atoms, so only the solver decides it.
  Run run(const Problem& p, const char* letters, bool low_level, const char* verbosity,
          bool numbers = false) {
    rebuild();
    EXPECT_TRUE(OptsHandler_set_option_value(opts, "verbose_level", verbosity));
    Run r;
    std::string text = std::string(kVars) + "ABSTRACT " + p.formula + ";\n";
    FILE* in = fmemopen(text.data(), text.size(), "r");
    QeOptions qopts;
    Qe_get_opts(&qopts, opts);
    QeStructuralOptions sopts = qopts.structural;
    Qe_Structural_read_opts(&sopts, letters);
    sopts.low_level = low_level;
    sopts.variable_sampling = low_level;
    node_ptr result = qe_go_with(env, in, qopts, [&](node_ptr formula) {
      BddEnc_ptr enc = enc_env_bdd_encoder(env);
      StructuralContext* ctx = StructuralContext_create(enc, "x", "1.5,-2", true, sopts);
      EXPECT_EQ(ctx->split_vars.size(), 1u);
      EXPECT_EQ(ctx->split_values.size(), 2u);
      node_ptr e = low_level ? Structural_LowLevel_QuantElim(ctx, formula)
                             : Structural_EliminateQuantifiers(ctx, formula);
      node_ptr plain = _expr_remove_bdd_leaves(ctx, e);
      Structural_expr_free(ctx, e);
      for (const auto& [key, value] : ctx->results) {
        if (contains(key, ctx->split_values[0])) r.sampled_given = true;
      }
      BroxEnc_reset_assertions(ctx->brox_enc);
      BroxEnc_assert_expr(ctx->brox_enc, ExprMgr_not(wff_env_expr_mgr(env), plain));
      r.solver_valid = BroxEnc_solve(ctx->brox_enc) == BROX_UNSAT;
      StructuralContext_destroy(ctx);
      if (!numbers) {
        DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
        bdd_ptr b = BddEnc_expr_to_bdd(enc, plain, nullptr);
        r.valid = bdd_is_true(dd, b);
        bdd_free(dd, b);
      }
      return plain;
    });
    fclose(in);
    EXPECT_NE(result, nullptr) << p.name;
    fflush(out);
    rewind(out);
    for (int ch; (ch = fgetc(out)) != EOF;) r.output += static_cast<char>(ch);
    rewind(out);
    return r;
  }
};

TEST_F(StructuralSampling, PivotSamplesOfTheMainRecursionGiveTheQuantifiersAnswer) {
  for (const Problem& p : kProblems) {
    for (const char* letters : kCores) {
      SCOPED_TRACE(std::string(p.name) + " -L " + letters);
      const Run r = run(p, letters, false, "1");
      EXPECT_TRUE(r.valid);
      // The given values come first, then at least one of the solver's.
      const size_t first = r.output.find("pivot assignment x = 1.5");
      const size_t second = r.output.find("pivot assignment x = -2");
      EXPECT_NE(first, std::string::npos) << r.output;
      EXPECT_NE(second, std::string::npos) << r.output;
      EXPECT_LT(first, second);
      EXPECT_EQ(r.output.find("pivot assignment", second + 1) != std::string::npos,
                p.solver_samples)
          << r.output;
    }
  }
}

TEST_F(StructuralSampling, SplitSamplesOfTheLowLevelEngineGiveTheQuantifiersAnswer) {
  for (const Problem& p : kProblems) {
    for (const char* letters : kCores) {
      SCOPED_TRACE(std::string(p.name) + " -L " + letters);
      const Run r = run(p, letters, true, "0");
      EXPECT_TRUE(r.valid);
      // The samples' results are memoised, except under solver enumeration,
      // where each saw the blocking assertions of the samples before it.
      EXPECT_EQ(r.sampled_given, std::string(letters) != "A");
    }
  }
}

// Results that keep the real y, for the solver's elimination. The pivot is
// free in the first: fixing it would make every sample a point x = v of the
// result. It is tied to y in the second: every value of x gives another
// y = v. Sampling the solver's values would not end on either.
const Problem kNumberProblems[] = {
    {"free-pivot", "(exists y : (y > x & y < 3)) <-> x < 3", false},
    {"tied-pivot", "(exists x : (x = y & x > 0 & x < 4)) <-> (y > 0 & y < 4)", false},
};

TEST_F(StructuralSampling, SamplingEndsWhereTheResultKeepsANumber) {
  for (const Problem& p : kNumberProblems) {
    for (const bool low_level : {false, true}) {
      SCOPED_TRACE(std::string(p.name) + (low_level ? " low level" : " main recursion"));
      const Run r = run(p, "AE", low_level, "1", true);
      EXPECT_TRUE(r.solver_valid);
      if (low_level) continue;
      // A bound pivot still takes the given values, and no other; a free
      // one is not sampled.
      size_t samples = 0;
      for (size_t at = r.output.find("pivot assignment"); at != std::string::npos;
           at = r.output.find("pivot assignment", at + 1)) {
        ++samples;
      }
      EXPECT_EQ(samples, std::string(p.name) == "tied-pivot" ? 2u : 0u) << r.output;
    }
  }
}

}  // namespace
