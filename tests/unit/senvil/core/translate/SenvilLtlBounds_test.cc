// Candidate k-zeno bounds of discretised tanks: the constant 1, the
// constants and frozen variables of invariants and transitions, and the
// crossing times of the modes' predicates, checked by the solver.
#include "senvil/core/translate/SenvilLtlBounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/translate/SenvilHyb2Disc.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

class SenvilLtlBoundsTest : public ZemoEnvTest {
 protected:
  // The bounds of the mode, printed, for a model discretised with global
  // time; empty with the errors when it does not compile.
  std::vector<std::string> bounds(const std::string& model, int mode) {
    const std::string path = write_file("model.zemo", model);
    set_input_file(opts, path.c_str());
    if (SenvilParseFile(env, SenvilCompile_get_compile_struct(env), path.c_str()) != 0 ||
        SenvilCompileModel(env, SenvilCompile_get_compile_struct(env), false) != 0 ||
        SenvilTranslate_discretize(env, SENVIL_UNTIME_GLOBAL, false, false, false, false, false, 0,
                                   0, 0, true) != 0) {
      ADD_FAILURE() << errors();
      return {};
    }
    SenvilLtlBounds_ptr calculator = SenvilLtlBounds_create(SenvilTranslate_get_hyb2disc(env));
    list = SenvilLtlBounds_compute_bound(calculator, mode);
    SenvilLtlBounds_destroy(calculator);
    std::vector<std::string> out;
    auto* printer = node_env_wff_printer(env);
    for (Oiter i = Olist_first(list); !Oiter_is_end(i); i = Oiter_next(i)) {
      char* text = sprint_node(printer, static_cast<node_ptr>(Oiter_element(i)));
      out.emplace_back(text);
      free(text);
    }
    return out;
  }

  void TearDown() override {
    if (list != nullptr) Olist_destroy(list);
    ZemoEnvTest::TearDown();
  }

  // Whether the solver proves bound = value wherever x = at.
  bool evaluates_to(node_ptr bound, const char* x, int at, int value) {
    auto* em = wff_env_expr_mgr(env);
    BroxEnc_ptr enc = SenvilHyb2Disc_get_menc(SenvilTranslate_get_hyb2disc(env));
    node_ptr var = Compile_compile_nextwff_from_string(env, compile_env_symb_table(env), x);
    BroxEnc_push_backtrack_point(enc);
    BroxEnc_assert_expr(enc, ExprMgr_equal(em, var, ExprMgr_number(em, at), nullptr));
    BroxEnc_assert_expr(
        enc, ExprMgr_not(em, ExprMgr_equal(em, bound, ExprMgr_number(em, value), nullptr)));
    const bool proved = BroxEnc_solve(enc) == 0;
    BroxEnc_pop_backtrack_point(enc);
    return proved;
  }

  Olist_ptr list = nullptr;
};

const char* const kWeak = R"(MODULE main
VAR t : M;
MODULE M
VAR
  x : continuous;
  s : real;
FROZENVAR p : real;
INVAR x <= 3 & x <= 7 & s <= 7 & x <= p
FLOW der(x) = 1
TRANS next(s) = s + 0.5
)";

TEST_F(SenvilLtlBoundsTest, ModeOneTakesTheConstantsAndTheLargestInteger) {
  EXPECT_EQ(bounds(kWeak, SENVIL_BOUNDS_WEAK), (std::vector<std::string>{"t.p", "0.5", "7", "1"}));
}

TEST_F(SenvilLtlBoundsTest, ModeZeroIsOneAlone) {
  EXPECT_EQ(bounds(kWeak, SENVIL_BOUNDS_ONE), std::vector<std::string>{"1"});
}

TEST_F(SenvilLtlBoundsTest, CrossingTimesOfTheModes) {
  const std::vector<std::string> all = bounds(R"(MODULE main
VAR t : M;
MODULE M
VAR
  x : continuous;
  up : boolean;
INVAR x <= 10 & x >= 0
FLOW (up -> der(x) = 2) & (!up -> der(x) = 0)
TRANS next(x) = x
TRANS !(x > 10) | next(x) = 0
)",
                                              SENVIL_BOUNDS_ALL);
  ASSERT_GE(all.size(), 2u);
  // After the weak bounds (10, the largest integer) and 1 come the model
  // bounds of the rising mode: x reaches 10 after (10 - x) / 2 (once,
  // though the transition's !(x > 10) names the predicate again) and 0
  // after -x / 2; the mode where x stands still gives none.
  EXPECT_EQ(all[0], "10");
  EXPECT_EQ(all[1], "1");
  ASSERT_EQ(all.size(), 4u);
  Oiter it = Oiter_next(Oiter_next(Olist_first(list)));
  EXPECT_TRUE(evaluates_to(static_cast<node_ptr>(Oiter_element(it)), "t.x", 4, 3)) << all[2];
  EXPECT_TRUE(evaluates_to(static_cast<node_ptr>(Oiter_element(Oiter_next(it))), "t.x", 4, -2))
      << all[3];
}

}  // namespace
