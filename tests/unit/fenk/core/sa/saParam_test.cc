/*
 * Checks the search for fault combinations by parameters: how parameters are declared for the
 * faults, how a region over them is turned back into a condition on the faults, and whether the
 * engines find the right condition. ParamTest exercises the single steps without running an engine
 * and compares expressions by evaluating them for every fault assignment with eval().
 * ParamEngineTest runs the full computations on models whose answer is known by construction or by
 * brute force. Its tests handle several models in one body, so they take the environment down and
 * set it up again between rounds.
 */
#include "fenk/core/sa/saParam.h"

#include <gtest/gtest.h>

#include <functional>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saOpt.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/wff/ExprMgr.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

// With f1 and f2 both TRUE, ok drops in the second state; f3 has no influence on it.
const char kSaParamModel[] =
    "MODULE main\n"
    "FROZENVAR f1 : boolean; f2 : boolean; f3 : boolean;\n"
    "VAR ok : boolean;\n"
    "ASSIGN init(ok) := TRUE; next(ok) := ok & !(f1 & f2);\n"
    "INVARSPEC ok\n";

// The value of an expression of constants, names, !, &, | and -> under
// an assignment of names (an evaluator of its own).
bool eval(node_ptr e, const std::map<node_ptr, bool>& values) {
  switch (node_get_type(e)) {
    case TRUE:
      return true;
    case FALSE:
      return false;
    case NOT:
      return !eval(car(e), values);
    case AND:
      return eval(car(e), values) && eval(cdr(e), values);
    case OR:
      return eval(car(e), values) || eval(cdr(e), values);
    case IMPLIES:
      return !eval(car(e), values) || eval(cdr(e), values);
    default:
      // Names are looked up by their node, and at() throws for one without a value. An operator
      // not handled above or a name left untranslated therefore fails the test instead of counting
      // as false.
      return values.at(e);
  }
}

class ParamTest : public SaEnvTest {
 protected:
  void SetUp() override {
    SaEnvTest::SetUp();
    ASSERT_TRUE(load_model(kSaParamModel));
    em = wff_env_expr_mgr(env);
    // This order fixes which bit stands for which fault in the assignments and where a fault's
    // parameters stand in ps.
    for (const char* f : {"f1", "f2", "f3"}) faults.push_back(get_var_from_string(env, f));
  }
  void TearDown() override {
    // Goes before the environment in which the parameters were created.
    if (params != nullptr) Olist_destroy(params);
    SaEnvTest::TearDown();
  }

  // Declares one "disabled" parameter per fault, or with happened a second one right behind it. It
  // fills the fixture's list, map and ps, so it is meant to be called once per test.
  void make_params(bool happened) {
    params = Olist_create();
    layer = create_param_list(env, faults, happened, params, &map);
    OLIST_FOREACH(params, it) ps.push_back(static_cast<node_ptr>(Oiter_element(it)));
  }

  // Every assignment of the faults: the parameters take their meanings.
  void for_each_fault_assignment(const std::function<void(const std::map<node_ptr, bool>&)>& f) {
    // Bit i of m is the value of fault i: m = 5 makes f1 and f3 TRUE and f2 FALSE.
    for (unsigned m = 0; m < 8; ++m) {
      std::map<node_ptr, bool> values;
      for (size_t i = 0; i < faults.size(); ++i) values[faults[i]] = ((m >> i) & 1) != 0;
      // Runs after the faults have their values, because the meanings are expressions over them.
      // For m = 5 the "disabled" parameter of f1 means !f1 and becomes FALSE.
      for (auto& [p, meaning] : map) values[p] = eval(meaning, values);
      f(values);
    }
  }

  ExprMgr_ptr em = nullptr;
  std::vector<node_ptr> faults;
  Olist_ptr params = nullptr;
  SaParamMap map;
  SymbLayer_ptr layer = nullptr;
  std::vector<node_ptr> ps;
};

TEST_F(ParamTest, ParametersAreDeclaredPerFaultWithTheirMeanings) {
  make_params(true);
  ASSERT_EQ(ps.size(), 6u);
  auto* st = compile_env_symb_table(env);
  for (size_t i = 0; i < faults.size(); ++i) {
    // Parameters stand in pairs, disabled before happened, so those of f2 are at 2 and 3.
    node_ptr d = ps[2 * i];
    node_ptr h = ps[2 * i + 1];
    // Only the start of the name is compared, which leaves the rest of it open.
    EXPECT_EQ(my_sprint_node(env, d).rfind("sa_param_fault_disabled", 0), 0u);
    EXPECT_EQ(my_sprint_node(env, h).rfind("sa_param_fault_happened", 0), 0u);
    EXPECT_TRUE(SymbTable_is_symbol_frozen_var(st, d));
    // Compares node pointers, which works because equal expressions are built as the same node.
    EXPECT_EQ(map.at(d), ExprMgr_not(em, faults[i]));
    EXPECT_EQ(map.at(h), faults[i]);
  }
  // Removing the layer withdraws the declarations; the node itself can still be used to ask for
  // them.
  remove_param_layer(env, layer);
  EXPECT_FALSE(SymbTable_is_symbol_declared(st, ps[0]));
}

TEST_F(ParamTest, RegionsTranslateToTheirComplementOverTheFaults) {
  make_params(false);
  node_ptr d1 = ps[0], d2 = ps[1], d3 = ps[2];
  node_ptr f1 = faults[0], f2 = faults[1];
  // Used twice in the last case, so that the same node is met both plainly and under a negation.
  node_ptr shared = ExprMgr_and(em, d1, ExprMgr_not(em, d2));
  struct Case {
    const char* name;
    node_ptr region;
    node_ptr expected;  // null: checked by evaluation only
  };
  // A region says where the property holds, in terms of disabled faults. For d1 | d2, which means
  // that f1 and f2 are not both present, the complement is f1 & f2; for !d1 | !d2 it is !f1 & !f2.
  const Case cases[] = {
      {"holds always: no cut set", ExprMgr_true(em), ExprMgr_false(em)},
      {"never holds: fails with no fault", ExprMgr_false(em), ExprMgr_true(em)},
      {"one of two forbidden", ExprMgr_or(em, d1, d2), ExprMgr_and(em, f1, f2)},
      {"one of two allowed", ExprMgr_or(em, ExprMgr_not(em, d1), ExprMgr_not(em, d2)),
       ExprMgr_and(em, ExprMgr_not(em, f1), ExprMgr_not(em, f2))},
      {"negated conjunction", ExprMgr_not(em, ExprMgr_and(em, ExprMgr_not(em, d1), d3)), nullptr},
      {"shared subexpression", ExprMgr_or(em, ExprMgr_and(em, shared, d3), ExprMgr_not(em, shared)),
       nullptr},
  };
  for (const Case& c : cases) {
    node_ptr got = param_region_complement(env, c.region, map);
    // Compares the printed form, so here the shape of the result counts and not just its meaning.
    if (c.expected != nullptr) {
      EXPECT_EQ(my_sprint_node(env, got), my_sprint_node(env, c.expected)) << c.name;
    }
    // The result must be TRUE exactly where the region is FALSE, for all eight assignments.
    for_each_fault_assignment([&](const std::map<node_ptr, bool>& v) {
      EXPECT_EQ(eval(got, v), !eval(c.region, v)) << c.name;
    });
  }
}

TEST_F(ParamTest, HvarFormSwapsConstantsAndKeepsTheRegionsShape) {
  make_params(false);
  // A null region comes back as null.
  EXPECT_EQ(param_region_to_hvar(env, nullptr, map), nullptr);
  // Only a constant region is exchanged for its opposite; any other keeps its truth value, as the
  // evaluation below shows. Do not take this function for the complement.
  EXPECT_EQ(param_region_to_hvar(env, ExprMgr_true(em), map), ExprMgr_false(em));
  EXPECT_EQ(param_region_to_hvar(env, ExprMgr_false(em), map), ExprMgr_true(em));
  // Amounts to d1 & !d2, that is !f1 & f2, which is TRUE for m = 2 and m = 6.
  node_ptr region = ExprMgr_not(em, ExprMgr_or(em, ExprMgr_not(em, ps[0]), ps[1]));
  node_ptr got = param_region_to_hvar(env, region, map);
  // Still the region: the parameters replaced by what they mean.
  for_each_fault_assignment(
      [&](const std::map<node_ptr, bool>& v) { EXPECT_EQ(eval(got, v), eval(region, v)); });
  // The negation stays on top instead of being pushed down to the parameters.
  EXPECT_EQ(node_get_type(got), NOT);
}

TEST_F(ParamTest, TleConstraintsAreUnderGloballyForLtlOnly) {
  make_params(true);
  // Both conditions are needed for the G operator: an LTL property and a request for temporal
  // constraints. An invariant gets none even when asked.
  struct Case {
    Prop_Type type;
    bool temporal;
    bool globally;
  };
  for (const Case c :
       {Case{Prop_Invar, true, false}, Case{Prop_Ltl, true, true}, Case{Prop_Ltl, false, false}}) {
    Prop_ptr prop =
        Prop_create_partial(env, ExprMgr_not(em, get_var_from_string(env, "ok")), c.type);
    // The result is a property of its own, so it is destroyed along with the one it was made from.
    Prop_ptr tle = create_tle_property(env, prop, c.temporal, true, faults, params);
    const std::string text = my_sprint_node(env, Prop_get_expr_core(tle));
    EXPECT_EQ(Prop_get_type(tle), c.type);
    // The operator may be printed after a space or after an opening parenthesis, so both are
    // looked for.
    EXPECT_EQ(text.find(" G ") != std::string::npos || text.find("(G ") != std::string::npos,
              c.globally)
        << text;
    // Per fault f -> !d, h -> f and d xor h.
    EXPECT_NE(text.find("xor"), std::string::npos) << text;
    Prop_destroy(tle);
    Prop_destroy(prop);
  }
}

// A k-out-of-4 voter searched by the engines: the failure condition must be
// "at least k faults", known by construction, whether the parameters are
// searched by IC3 (plain invariant) or layer by layer.
class ParamEngineTest : public SaEnvTest {
 protected:
  ParamEngineTest() { with_engines = true; }
  // The Boolean model and the bounded model checking set-up the engines
  // read.
  bool boolean_model() {
    // An error raised in the block leaves this false, the same answer as a step that returns
    // nonzero.
    bool ready = false;
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      ready = Compile_create_boolean_model(env) == 0 && Bmc_Pkg_bmc_setup(env, false) == 0;
    });
    return ready;
  }
};

TEST_F(ParamEngineTest, VoterFailsExactlyWithAtLeastKFaults) {
  for (int k = 1; k <= 4; ++k) {
    for (bool layering : {false, true}) {
      SCOPED_TRACE("k " + std::to_string(k) + (layering ? " layered" : " plain"));
      // For k = 2 with f1 and f3 present the count is 2, the comparison fails and ok turns FALSE;
      // with one fault it stays TRUE.
      const std::string model =
          "MODULE main\n"
          "FROZENVAR f1 : boolean; f2 : boolean; f3 : boolean; f4 : boolean;\n"
          "VAR ok : boolean;\n"
          "ASSIGN init(ok) := TRUE;\n"
          "  next(ok) := ok & (count(f1, f2, f3, f4) < " +
          std::to_string(k) + ");\n";
      ASSERT_TRUE(load_model(model));
      // Comes after the model is loaded, because it is built from the model's machines.
      ASSERT_TRUE(boolean_model());
      auto* em = wff_env_expr_mgr(env);
      std::vector<node_ptr> faults;
      for (const char* f : {"f1", "f2", "f3", "f4"}) faults.push_back(get_var_from_string(env, f));
      Prop_ptr prop =
          Prop_create_partial(env, ExprMgr_not(em, get_var_from_string(env, "ok")), Prop_Invar);
      Prop_set_environment_fsms(env, prop);
      // Stays null if the computation is left by an error, and the assertion after it then ends
      // the test.
      node_ptr failure = nullptr;
      EXPECT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
        failure =
            compute_param_region(env, prop, faults, false, -1, false, layering, layering, nullptr);
      }));
      // Destroyed before the assertion, which may leave the function.
      Prop_destroy(prop);
      ASSERT_NE(failure, nullptr);
      // Goes through all assignments of the four faults. The condition must be over the faults
      // alone, since a parameter left in it would have no value here.
      for (unsigned m = 0; m < 16; ++m) {
        std::map<node_ptr, bool> values;
        int on = 0;
        for (size_t i = 0; i < faults.size(); ++i) {
          values[faults[i]] = ((m >> i) & 1) != 0;
          on += values[faults[i]] ? 1 : 0;
        }
        // For k = 2, m = 5 has two faults and must fail, while m = 4 has one and must not.
        EXPECT_EQ(eval(failure, values), on >= k)
            << "faults " << m << ": " << my_sprint_node(env, failure);
      }
      // Fresh environment for the next model.
      TearDown();
      // The framework itself calls SetUp before the body and TearDown after it, so the extra pair
      // leaves a live environment for that last TearDown.
      SetUp();
    }
  }
}

// The failure (f1 & !f2) | (f2 & f3) has three prime implicants over the
// faults (one by consensus), some asking a fault to be absent: the report
// lists a cover of the failure by them.
TEST_F(ParamEngineTest, PrimeImplicantsAreThoseOfTheFailureCondition) {
  const char task[] =
      "<travine><fmlist>\n"
      "<fm name=\"f1\" nominal_value=\"FALSE\" probability=\"0.1\" history=\"f1\"/>\n"
      "<fm name=\"f2\" nominal_value=\"FALSE\" probability=\"0.2\" history=\"f2\"/>\n"
      "<fm name=\"f3\" nominal_value=\"FALSE\" probability=\"0.3\" history=\"f3\"/>\n"
      "</fmlist></travine>\n";
  // Over the Boolean encodings and over the SMT encoding (whose traces
  // come from SMT bounded model checking).
  for (bool smt : {false, true}) {
    SCOPED_TRACE(smt ? "smt" : "boolean");
    ASSERT_TRUE(set_sa_travine_task_file(opts, write("task.xml", task).c_str()));
    ASSERT_TRUE(
        load_model("MODULE main\n"
                   "FROZENVAR f1 : boolean; f2 : boolean; f3 : boolean;\n"
                   "VAR ok : boolean;\n"
                   "ASSIGN init(ok) := TRUE; next(ok) := ok & !((f1 & !f2) | (f2 & f3));\n"));
    ASSERT_EQ(TRAVINE_read_task_file(env), 0);
    ASSERT_TRUE(boolean_model());
    auto* em = wff_env_expr_mgr(env);
    // The SMT encoding is created only for the SMT round, and only if the environment has none
    // yet.
    if (smt && Brox_get_brox_encoding(env) == nullptr) Brox_init_brox_encoding(env);
    Prop_ptr prop =
        Prop_create_partial(env, ExprMgr_not(em, get_var_from_string(env, "ok")), Prop_Invar);
    Prop_set_environment_fsms(env, prop);
    // The prime implicants by brute force: cubes over the three faults (0
    // absent, 1 false, 2 true) all of whose completions fail, none of whose
    // literals can be dropped.
    auto fails = [](int v) {
      // Bits 0, 1 and 2 stand for f1, f2 and f3, in the order of the cube's entries. The failing
      // valuations are 1, 5, 6 and 7.
      const bool f1 = v & 1, f2 = v & 2, f3 = v & 4;
      return (f1 && !f2) || (f2 && f3);
    };
    // A valuation lies inside the cube when it agrees with every entry that is not 0. One such
    // valuation that does not fail is enough to reject the cube.
    auto implicant = [&](const int* cube) {
      for (int v = 0; v < 8; ++v) {
        bool inside = true;
        for (int i = 0; i < 3; ++i)
          inside = inside && (cube[i] == 0 || (cube[i] == 2) == ((v >> i) & 1));
        if (inside && !fails(v)) return false;
      }
      return true;
    };
    // Each prime by its report lines, with the valuations it covers.
    std::map<std::string, std::set<int>> primes;
    // The 27 cubes are the numbers with three base-3 digits. For c = 5 the digits are 2, 1 and 0,
    // which is f1 TRUE, f2 FALSE and f3 absent; it covers valuations 1 and 5 and is a prime.
    for (int c = 0; c < 27; ++c) {
      int cube[3] = {c % 3, c / 3 % 3, c / 9};
      if (!implicant(cube)) continue;
      bool prime = true;
      // Dropping single literals is enough: if a cube with several dropped were an implicant, so
      // would be the one with just one of them dropped.
      for (int i = 0; i < 3 && prime; ++i) {
        if (cube[i] == 0) continue;
        int wider[3] = {cube[0], cube[1], cube[2]};
        wider[i] = 0;
        prime = !implicant(wider);
      }
      if (!prime) continue;
      // Written exactly as the report prints an implicant, because this text is the key by which
      // report blocks are looked up.
      std::string text;
      for (int i = 0; i < 3; ++i)
        if (cube[i] != 0)
          text += "    f" + std::to_string(i + 1) + (cube[i] == 2 ? " = TRUE\n" : " = FALSE\n");
      for (int v = 0; v < 8; ++v) {
        bool inside = true;
        for (int i = 0; i < 3; ++i)
          inside = inside && (cube[i] == 0 || (cube[i] == 2) == ((v >> i) & 1));
        if (inside) primes[text].insert(v);
      }
    }
    // They are f1 & !f2 covering 1 and 5, f2 & f3 covering 6 and 7, and f1 & f3 covering 5 and 7.
    // The last adds no valuation of its own, so a report without it is still complete.
    ASSERT_EQ(primes.size(), 3u);
    const std::string base = path("run_");
    const std::string report = path("report.txt");
    FaultTree_ptr tree = nullptr;
    int status = -1;
    EXPECT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      status = ComputePrimeImplicantsParam(env, prop, true, true, report.c_str(), base.c_str(), smt,
                                           &tree);
    }));
    // No longer needed once the call is over, and the assertion below may leave the function.
    Prop_destroy(prop);
    ASSERT_EQ(status, 0) << errors();
    // The report's blocks, each an implicant's lines.
    const std::string text = slurp(report);
    EXPECT_NE(text.find("\n-- prime implicants for specification !ok\n"), std::string::npos)
        << text;
    std::set<std::string> found;
    for (size_t at = text.find(") -------------------------\n"); at != std::string::npos;) {
      // 28 is the length of the separator just found, newline included, so the block starts on the
      // line after it.
      const size_t start = at + 28;
      // A block ends at an empty line. The extra character in the next line's length keeps the
      // newline of the last literal, as the keys of primes have it.
      const size_t end = text.find("\n\n", start);
      found.insert(text.substr(start, end - start + 1));
      at = text.find(") -------------------------\n", end);
    }
    std::set<int> covered;
    for (const std::string& block : found) {
      // Checked before the lookup below, since indexing the map with an unknown block would add an
      // empty entry.
      ASSERT_EQ(primes.count(block), 1u) << "not a prime implicant:\n" << block << text;
      covered.insert(primes[block].begin(), primes[block].end());
    }
    // Holds in both directions: every failing valuation lies in some reported implicant, and no
    // other valuation does.
    for (int v = 0; v < 8; ++v) EXPECT_EQ(covered.count(v) == 1, fails(v)) << "valuation " << v;
    const std::string progress = output();
    // The set merges equal blocks, so an implicant reported twice would show up as a different
    // number here.
    EXPECT_NE(progress.find("done! [#" + std::to_string(found.size()) + " implicants]\n"),
              std::string::npos)
        << progress;
    // One example trace per implicant, on which the failure happens.
    for (size_t n = 1; n <= found.size(); ++n) {
      // The traces are numbered from 1 and their names are appended to the base as it stands.
      const std::string trace = slurp(base + "fault_cfg_" + std::to_string(n) + ".trc");
      // The model starts with ok TRUE, so this value appears only if the trace reaches the
      // failure.
      EXPECT_NE(trace.find("ok = FALSE"), std::string::npos) << n << trace;
    }
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(ft_list_get_size(ft_get_children(tree)), static_cast<int>(found.size()));
    // The tree is local to the round and has to go before its environment does.
    ft_free(&tree);
    TearDown();
    SetUp();
  }
}

}  // namespace
