// The LTL tableaux of the bounded model checkers: every engine runs the same
// cases, and every loop choice of every bound agrees with path enumeration;
// every witness re-executes on the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcGen.h"
#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcTableau.h"
#include "korvu/core/bmc/sbmc/sbmcGen.h"
#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"
#include "unit/korvu/core/bmc/non_ltl_cases.h"
#include "unit/small_stack.h"

namespace {

// A model with the names of the two variables that the table of formulas is written over. The same
// model may appear twice with other variables, as the free one does.
struct Case {
  const char* name;
  TestModel (*model)();
  const char* a;
  const char* b;
};

const Case kCases[] = {
    {"counter", counter_model, "a", "b"},
    {"free", free_model, "p", "r"},
    {"free_q", free_model, "q", "p"},
    {"input", input_model, "x", "i"},
};

// Switches three options together, so that the two sbmc entries below cover all of them on and all
// of them off.
void sbmc_options(OptsHandler_ptr opts, bool shortcuts_and_caches) {
  OptsHandler_set_bool_option_value(opts, BMC_SBMC_GF_FG_OPT, shortcuts_and_caches);
  OptsHandler_set_bool_option_value(opts, BMC_SBMC_IL_OPT, shortcuts_and_caches);
  OptsHandler_set_bool_option_value(opts, BMC_SBMC_CACHE_OPT, shortcuts_and_caches);
}

// One way to translate a formula, reduced to plain functions so that a single check can drive both
// kinds of tableau. The check calls prepare after the machine is built, then problem for each
// bound from 0 to max_k inclusive, then finish to undo what prepare added.
struct Engine {
  const char* name;
  int max_k;
  // Sets the engine's options on a freshly built machine.
  void (*prepare)(OptsHandler_ptr opts, BeFsm_ptr fsm);
  be_ptr (*problem)(BeFsm_ptr fsm, node_ptr wff, int k, int l);
  void (*finish)(BeFsm_ptr fsm);
  // The simple-path engine reads fairness from the formula, never from the
  // machine, and with input variables its loop answers are not exact.
  bool sbmc;
};

// GoogleTest finds this overload by its name and prints the engine's name for the parameter
// instead of its raw bytes.
void PrintTo(const Engine& e, std::ostream* os) {
  *os << e.name;
}

void no_finish(BeFsm_ptr) {}
be_ptr bmc_problem(BeFsm_ptr fsm, node_ptr wff, int k, int l) {
  return Bmc_Gen_LtlProblem(fsm, wff, k, l);
}
be_ptr sbmc_problem(BeFsm_ptr fsm, node_ptr wff, int k, int l) {
  return Bmc_Gen_SBMCProblem(fsm, wff, k, l);
}

const Engine kEngines[] = {
    {"bmc future", 3, [](OptsHandler_ptr, BeFsm_ptr) {}, bmc_problem, no_finish, false},
    {"bmc past", 4, [](OptsHandler_ptr opts, BeFsm_ptr) { set_bmc_force_pltl_tableau(opts); },
     bmc_problem, no_finish, false},
    {"sbmc default options", 4,
     [](OptsHandler_ptr opts, BeFsm_ptr fsm) {
       sbmc_options(opts, true);
       // The simple-path problems need the loop variable in the machine, so it is added before the
       // first problem and taken out again by finish.
       sbmc_add_loop_variable(nullptr, fsm);
     },
     sbmc_problem, [](BeFsm_ptr fsm) { sbmc_remove_loop_variable(nullptr, fsm); }, true},
    {"sbmc without shortcuts and caches", 3,
     [](OptsHandler_ptr opts, BeFsm_ptr fsm) {
       sbmc_options(opts, false);
       sbmc_add_loop_variable(nullptr, fsm);
     },
     sbmc_problem, [](BeFsm_ptr fsm) { sbmc_remove_loop_variable(nullptr, fsm); }, true},
};

class TableauTest : public BmcTestEnv, public ::testing::WithParamInterface<Engine> {
 protected:
  void check(const Engine& e, const Case& c) {
    build(c.model());
    // This changes just the model used for enumeration, after the machine has been built from it.
    // Without it the enumeration would reject unfair loops that the engine accepts.
    if (e.sbmc) model.justice.clear();
    e.prepare(opts, fsm);
    const bool exact = !e.sbmc || model.input_vars.empty();
    for (const LtlP& f : ltl_table(c.a, c.b)) {
      node_ptr wff = to_node(f);
      for (int k = 0; k <= e.max_k; ++k) {
        // The choices are no loop and a loop back to each earlier state: for k = 2 that is no
        // loop, 0 and 1, and for k = 0 no loop alone.
        std::vector<int> loops = {Bmc_Utils_GetNoLoopback()};
        for (int l = 0; l < k; ++l) loops.push_back(l);
        bool any = false;
        for (int l : loops) {
          const bool expected = brute_force(f, k, l);
          any = any || expected;
          Path path;
          const bool got = solve(e.problem(fsm, wff, k, l), k, &path);
          // Where loop answers are not exact the comparison is skipped, but a witness that was
          // found is still checked below.
          if (exact || Bmc_Utils_IsNoLoopback(l)) {
            ASSERT_EQ(got, expected) << c.name << " " << print(wff) << " k=" << k << " l=" << l;
          }
          if (got) {
            EXPECT_TRUE(is_model_path(path)) << c.name << " " << print(wff);
            EXPECT_TRUE(path_satisfies(f, path, l)) << c.name << " " << print(wff) << " l=" << l;
          }
        }
        Path path;
        // The problem over all loopbacks must be satisfiable exactly when at least one of the
        // single choices was.
        const bool all = solve(e.problem(fsm, wff, k, Bmc_Utils_GetAllLoopbacks()), k, &path);
        if (exact) {
          EXPECT_EQ(all, any) << c.name << " " << print(wff) << " k=" << k << " all loops";
        }
        if (all) {
          EXPECT_TRUE(is_model_path(path));
          // The solution does not tell which loop it used, so it is enough that one of them
          // satisfies the formula.
          EXPECT_TRUE(any_loop_satisfies(f, path)) << c.name << " " << print(wff) << " k=" << k;
        }
      }
    }
    // The loop variable has to go while its machine still exists, so finish comes before the
    // rebuild that clears the way for the next case.
    e.finish(fsm);
    rebuild();
  }
};

TEST_P(TableauTest, AgreesWithEnumeration) {
  for (const Case& c : kCases) check(GetParam(), c);
}

class DeepTableauTest : public BmcTestEnv {};

// Until and release at a bound deeper than a small stack could recurse, with
// and without a loop, are the nested disjunctions and conjunctions of the
// variables at each step, built here from the last step back.
TEST_F(DeepTableauTest, UntilAndReleaseAtBoundsDeeperThanTheStack) {
  build(free_model());
  constexpr int kBound = 20000;
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  node_ptr p = name("p");
  node_ptr r = name("r");
  auto at = [&](node_ptr v, int t) { return BeEnc_name_to_timed(enc, v, t); };
  struct Case {
    const char* name;
    int op;
    int loop;
  };
  const Case cases[] = {{"until without loop", U, Bmc_Utils_GetNoLoopback()},
                        {"until looping to 0", U, 0},
                        {"release without loop", V, Bmc_Utils_GetNoLoopback()},
                        {"release looping to 0", V, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool loop = !Bmc_Utils_IsNoLoopback(c.loop);
    // With a loop to 0 the state at the bound repeats state 0, so the last distinct step is 19999;
    // without a loop it is 20000.
    const int last = loop ? kBound - 1 : kBound;
    be_ptr expected = at(r, last);
    // Without a loop nothing is known past the bound, so r must be released there by p. With a
    // loop, r holding at every step is enough.
    if (c.op == V && !loop) expected = Be_And(be, at(p, last), expected);
    // For a bound of 2, until without loop becomes r0 | (p0 & (r1 | (p1 & r2))), and release
    // looping to 0 becomes r0 & (p0 | r1). Folding from the end in a loop keeps the expected value
    // itself free of recursion.
    for (int t = last - 1; t >= 0; --t) {
      expected = c.op == U ? Be_Or(be, at(r, t), Be_And(be, at(p, t), expected))
                           : Be_And(be, at(r, t), Be_Or(be, at(p, t), expected));
    }
    node_ptr wff = NodeMgr_find_node(nodes(), c.op, p, r);
    be_ptr tableau = nullptr;
    ASSERT_TRUE(run_on_small_stack(
        [&] { tableau = BmcInt_Tableau_GetAtTime(enc, wff, 0, kBound, c.loop); }));
    // The pointers are compared, not the meaning: equal BEs share one node, so the tableau must
    // have exactly the structure built above.
    EXPECT_EQ(tableau, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, TableauTest, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           std::string name = info.param.name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "bmc past" becomes "bmc_past".
                           for (char& ch : name) {
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// What no LTL tableau translates stops with an internal error.
TEST_F(DeepTableauTest, NonLtlKindsAreInternalErrors) {
  build(free_model());
  for (const auto& c : non_ltl_cases(nodes(), name("p"), name("r"))) {
    SCOPED_TRACE(c.message);
    // The error text grows over the cases, so the search starts behind what earlier ones left;
    // otherwise an old message could satisfy a later case.
    const size_t before = errors().size();
    EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { BmcInt_Tableau_GetAtTime(enc, c.f, 0, 3, 1); }));
    EXPECT_NE(errors().find("*** internal error *** \n" + c.message + "\n", before),
              std::string::npos)
        << errors().substr(before);
  }
}

}  // namespace
