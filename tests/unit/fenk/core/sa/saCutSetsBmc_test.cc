#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fenk/core/sa/saCutSets.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

// x counts 0, 1, 2, 3 and stays; the faults f1, f2, f3 are frozen and g
// may fail at any step and then stays failed. Each LTLSPEC is a failure
// formula.
const char kCutSetsBmcModel[] =
    "MODULE main\n"
    "FROZENVAR f1 : boolean; f2 : boolean; f3 : boolean;\n"
    "VAR x : 0..3; g : boolean;\n"
    "ASSIGN init(x) := 0; next(x) := case x = 0 : 1; x = 1 : 2; TRUE : 3; esac;\n"
    "  init(g) := FALSE; next(g) := g ? TRUE : {FALSE, TRUE};\n"
    "LTLSPEC F (x = 2 & ((f1 & f2) | f3))\n"
    "LTLSPEC F (x = 2 & ((f1 & f2) | f3)) & G !f3\n"
    "LTLSPEC F x = 3\n"
    "LTLSPEC F (x = 1 & g) & G !f1\n";

bool is_bmc_fault(KorvuEnv_ptr, const char* name) {
  return name[0] == 'f' || strcmp(name, "g") == 0;
}

class CutSetsBmcTest : public SaEnvTest {
 protected:
  CutSetsBmcTest() { with_engines = true; }
  void SetUp() override {
    SaEnvTest::SetUp();
    ASSERT_TRUE(load_model(kCutSetsBmcModel));
    errors();
  }
  node_ptr formula(int index) {
    Prop_ptr p = PropDbAccessor_get_prop_at_index(prob_env_prop_db(env), index);
    return Prop_get_flattened_expr(p, compile_env_symb_table(env));
  }
  using CutSets = std::vector<std::vector<std::string>>;
  CutSets cutsets(int index, int bound) {
    std::optional<CutSets> found;
    EXPECT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      found = ComputeFaultsDeps_DBMC(env, formula(index), bound, is_bmc_fault);
    })) << errors();
    return found.value_or(CutSets{{"<none>"}});
  }
};

// Minimal cut sets known by construction: the faults true in the last state
// of a run that satisfies the formula, runs that need more steps than the
// bound not counted. A run that keeps a fault false for ever (G !f3, and
// every cut set found is blocked so) is a lasso, which x closes at 3 from
// step 4 on.
TEST_F(CutSetsBmcTest, MinimalCutSetsWithinTheBound) {
  const struct {
    int formula;
    int bound;
    CutSets expected;
  } cases[] = {
      {0, 5, {{"f3"}, {"f1", "f2"}}},
      {0, 1, {}},  // x = 2 takes two steps
      {1, 5, {{"f1", "f2"}}},
      {1, 3, {}},
      {2, 5, {{}}},  // fails with no fault
      {3, 5, {{"g"}}},
  };
  for (const bool traces : {true, false}) {
    // The cut set is read off the run whatever counter_examples says.
    if (!traces) unset_counter_examples(opts);
    for (const auto& c : cases) {
      EXPECT_EQ(cutsets(c.formula, c.bound), c.expected) << "formula " << c.formula;
      EXPECT_EQ(errors(), "");
    }
  }
}

TEST_F(CutSetsBmcTest, ProgressMarksAndVerboseReport) {
  cutsets(1, 5);
  const std::string quiet = output();
  EXPECT_EQ(quiet.front(), '[');
  EXPECT_EQ(quiet.substr(quiet.size() - 3), "+]\n");
  set_verbose_level(opts, 1);
  cutsets(1, 5);
  const std::string loud = output();
  for (const char* line : {
           "ComputeFaultsDeps_DBMC: ",
           "-- no counterexample found with bound 1\n",
           "Adding preferred variable f1 at k=2\n",
           "Cut Set: (f1 & f2)\n",
       }) {
    EXPECT_NE(loud.find(line), std::string::npos) << line << " in\n" << loud;
  }
  EXPECT_EQ(loud.find('['), std::string::npos);
}

}  // namespace
