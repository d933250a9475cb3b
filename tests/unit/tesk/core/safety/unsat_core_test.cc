// Unsat cores of validation properties, on contract models whose cores are
// known by construction.
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/dumpers/CheckValidationPropDumper.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"
#include "tesk/core/safety/TeskUnsatCore.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/unit/tesk/core/formula_holds.h"
#include "tests/unit/tesk/core/tesk_compile_env.h"

namespace {

// The region engines need the extended checker's packages and options.
class UnsatCoreTest : public TeskCompileTest {
 protected:
  KorvuEnv_ptr create_env() override { return tesk_lib_env_create(); }
  void TearDown() override {
    if (state) {
      TeskCmdState_set_tesk(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)), nullptr);
      TeskPkg_state_env_quit(env);
    }
    TeskCompileTest::TearDown();
  }
  bool read(const std::string& text) {
    if (compile(text) == nullptr) return false;
    TeskPkg_state_env_init(env);
    TeskCmdState_set_tesk(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)), spec);
    state = true;
    return true;
  }
  // The cores of the system's validation property, as printed.
  std::string cores(const char* name) {
    TeskValidationProp_ptr prop = TeskSpec_get_first_validation_prop(spec, name);
    EXPECT_NE(prop, nullptr);
    TeskOutputMgr_ptr mgr = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_TEXT);
    CheckValidationPropDumper_ptr writer = CheckValidationPropDumper_create(env, mgr, true, false);
    output();
    const bool fine = ok([&] {
      TeskComputeUnsatCore_on_validation_prop(
          spec, TeskSpec_get_component(spec, sym_intern(env, "system")), nullptr, nullptr, prop,
          writer, TESK_ALGO_AUTO);
    });
    CheckValidationPropDumper_destroy(writer);
    TeskOutputMgr_destroy(mgr);
    EXPECT_TRUE(fine) << errors();
    return without_bound_marks(output());
  }
  // The search's layer marks stay; its per-bound marks (" +N", ".") are
  // left out, as a count is split where a bound runs past two seconds.
  static std::string without_bound_marks(const std::string& text) {
    static const std::regex per_bound(R"( \+[0-9]+|\.)");
    std::string result;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      result += (line.rfind('[', 0) == 0 ? std::regex_replace(line, per_bound, "") : line) + "\n";
    }
    if (!text.empty() && text.back() != '\n') result.pop_back();
    return result;
  }
  bool state = false;
};

TEST_F(UnsatCoreTest, ContradictoryPropertiesFormOneCoreWithoutTheUnrelatedOne) {
  ASSERT_TRUE(
      read("COMPONENT system\nINTERFACE\n"
           "  INPUT PORT p : boolean; INPUT PORT q : boolean;\n"
           "  CONTRACT a assume: true; guarantee: always p;\n"
           "  CONTRACT b assume: true; guarantee: always not p;\n"
           "  CONTRACT c assume: true; guarantee: always q;\n"
           "REFINEMENT SUB l : Leaf;\n"
           "  CONNECTION l.x := q;\n"
           "  CONSISTENCY NAME cons := a.GUARANTEE, b.GUARANTEE, c.GUARANTEE;\n"
           "COMPONENT Leaf\nINTERFACE INPUT PORT x : boolean;\n"))
      << errors();
  // Only a and b contradict each other: one core, without c.
  EXPECT_EQ(cores("cons"),
            "\nComputing unsat cores: \n\n[(1)(2)(>2)(any)]\n\nUnsat core 1: ( G p &  G !p)\n\n"
            "Subformula of 'a.GUARANTEE':  G p\nSubformula of 'b.GUARANTEE':  G !p\n");
}

TEST_F(UnsatCoreTest, AHoldingEntailmentKeepsTheNeededPremiseAndTheNegatedAssertion) {
  ASSERT_TRUE(
      read("COMPONENT system\nINTERFACE\n"
           "  INPUT PORT p : boolean; INPUT PORT q : boolean;\n"
           "  CONTRACT a assume: true; guarantee: always p;\n"
           "  CONTRACT c assume: true; guarantee: always q;\n"
           "REFINEMENT SUB l : Leaf;\n"
           "  CONNECTION l.x := q;\n"
           "  ENTAILMENT NAME e := always p BY c.GUARANTEE, a.GUARANTEE;\n"
           "COMPONENT Leaf\nINTERFACE INPUT PORT x : boolean;\n"))
      << errors();
  // c is not needed; the last line is the negated assertion's part.
  EXPECT_EQ(cores("e"),
            "\nComputing unsat cores: \n\n[(1)(2)(>2)(any)]\n\nUnsat core 1: ( G p & !( G p))\n\n"
            "Subformula of 'a.GUARANTEE':  G p\nSubformula of ' G p' (Assertion): !( G p)\n");
}

// In hybrid time each core is asked of the engine again. always then q
// is not possible there (time must diverge), which the k-zeno engine
// proves at bound 10 and not at bound 2. The component is asynchronous, so
// the cores are asked without the stuttering conditions the check had:
// with every part kept too the engine decides, and at 2 the output says
// why no core is shown rather than show none in silence. Either way the
// search for the cores, which raises "bmc_length" as it goes, gives it
// back as it was.
TEST_F(UnsatCoreTest, InHybridTimeABoundedAnswerShowsNoCoreAndSaysSo) {
  set(TESK_DISCRETE_TIME, false);
  ASSERT_TRUE(
      read("COMPONENT system\nINTERFACE\n"
           "  INPUT PORT q : boolean; OUTPUT PORT p : boolean;\n"
           "  CONTRACT c assume: true; guarantee: true;\n"
           "ASYNC REFINEMENT SUB l : Leaf;\n"
           "  CONNECTION l.x := q; CONNECTION p := l.y;\n"
           "  POSSIBILITY NAME zeno := always then q GIVEN c.GUARANTEE;\n"
           "COMPONENT Leaf\nINTERFACE INPUT PORT x : boolean; OUTPUT PORT y : boolean;\n"))
      << errors();
  const char* const note =
      "No unsat core shown: the engine found no run within the bound 2 but could not prove "
      "that there is none.";
  for (const int bound : {2, 10}) {
    set_bmc_pb_length(opts(), bound);
    const std::string printed = cores("zeno");
    EXPECT_EQ(printed.find("Unsat core 1:  G ( X q)") != std::string::npos, bound == 10)
        << printed;
    EXPECT_EQ(printed.find(note) != std::string::npos, bound == 2) << printed;
    EXPECT_EQ(get_bmc_pb_length(opts()), bound);
  }
}

// Whatever selectors are dropped, the parameterized formula follows from
// the original (a core keeps only consequences of its formulas), it is the
// original with every selector kept, and keeping one more selector never
// weakens it (the region of the cores grows with the selectors kept).
// Formulas with negated conjunctions, disjunctions and implications are
// where a selector read as !s -> f would strengthen the part instead.
TEST_F(UnsatCoreTest, EverySelectorValuationWeakensTheFormulaMonotonically) {
  ASSERT_TRUE(
      read("COMPONENT system\nINTERFACE\n"
           "  INPUT PORT p : boolean;\n"
           "  CONTRACT a assume: true; guarantee: p;\n"))
      << errors();
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const std::vector<node_ptr> vars{sym_intern(env, "p"), sym_intern(env, "q"),
                                   sym_intern(env, "r")};
  node_ptr p = vars[0], q = vars[1], r = vars[2];
  auto mk = [&](int kind, node_ptr a, node_ptr b = nullptr) {
    return NodeMgr_find_node(nodes, kind, a, b);
  };
  const std::vector<node_ptr> cases{
      mk(NOT, mk(AND, p, q)),
      mk(NOT, mk(OR, p, q)),
      mk(NOT, mk(IMPLIES, p, mk(OR, q, r))),
      mk(AND, mk(NOT, mk(IFF, p, q)), r),
      mk(NOT, mk(AND, mk(NOT, mk(OR, p, q)), mk(OR, r, ExprMgr_false(exprs)))),
      mk(OR, mk(NOT, mk(AND, p, ExprMgr_true(exprs))), mk(NOT, mk(NOT, mk(AND, q, r)))),
  };
  SymbTable_ptr st =
      TeskComponent_get_symb_table(TeskSpec_get_component(spec, sym_intern(env, "system")));
  for (size_t c = 0; c < cases.size(); ++c) {
    node_ptr original = cases[c];
    NodeList_ptr params = nullptr;
    node_ptr f = get_parameterized_formula(env, st, original, &params);
    ASSERT_NE(params, nullptr);
    std::vector<node_ptr> selectors;
    NODE_LIST_FOREACH(params, it) selectors.push_back(NodeList_get_elem_at(params, it));
    NodeList_destroy(params);
    ASSERT_LE(selectors.size(), 16u);
    const unsigned all = (1u << selectors.size()) - 1;
    for (unsigned v = 0; v < 8; ++v) {
      std::map<node_ptr, bool> value;
      for (unsigned i = 0; i < 3; ++i) value[vars[i]] = (v >> i & 1) != 0;
      auto at = [&](unsigned kept) {
        for (unsigned i = 0; i < selectors.size(); ++i) value[selectors[i]] = (kept >> i & 1) != 0;
        return formula_holds(f, value);
      };
      const bool truth = formula_holds(original, value);
      ASSERT_EQ(at(all), truth) << "case " << c << " valuation " << v;
      for (unsigned kept = 0; kept <= all; ++kept) {
        const bool weaker = at(kept);
        ASSERT_TRUE(!truth || weaker) << "case " << c << " kept " << kept;
        for (unsigned i = 0; i < selectors.size(); ++i) {
          ASSERT_TRUE(!at(kept | 1u << i) || weaker)
              << "case " << c << " kept " << kept << " adding " << i;
        }
      }
    }
  }
}

}  // namespace
