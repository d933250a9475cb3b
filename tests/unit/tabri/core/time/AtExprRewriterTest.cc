// The at-expression and next rewriters on a small counter model: which
// formulas need them, the monitors they declare and the types those get,
// and the installation of the at-expression formula rewriter. The verdicts
// of rewritten properties are checked by the smtcheck cases at_expr_*.
#include <string>
#include <vector>

#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/wff/rewriters/MasterWffRewriter.h"
#include "korvu/core/wff/wff.h"
#include "tabri/core/time/rewriters/AtExprRewriter.h"
#include "tabri/core/time/rewriters/WffAtExprRewriter.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Each test gets its own environment with the flattened counter model, an empty layer for the
// monitors the rewriters declare, and a flat hierarchy handed to them as output.
class AtExprRewriterTest : public TabriTest {
 protected:
  void SetUp() override {
    // The base must run first: it creates the environment that load() and the lines after it work
    // on.
    TabriTest::SetUp();
    ASSERT_TRUE(
        load("MODULE main\nVAR c : 0..7; y : 0..3; p : boolean; i : boolean;\n"
             "ASSIGN init(c) := 0; next(c) := (c + 1) mod 8;\n"))
        << errors();
    ASSERT_EQ(Compile_create_flat_model(env), 0) << errors();
    layer = SymbTable_create_layer(st(), "at_monitors", SYMB_LAYER_POS_DEFAULT);
    out_fh = CompileSvc_fh_create(st());
  }
  void TearDown() override {
    // Null when an assertion in SetUp failed before the hierarchy was made, since gtest runs
    // TearDown even then. The base comes last because st() is still needed here.
    if (out_fh != nullptr) CompileSvc_fh_destroy(st(), out_fh);
    TabriTest::TearDown();
  }
  // Parses text as an LTL property and returns its bare expression. A CONTEXT node holds the
  // context in car and the body in cdr; flattening removes it. The nodes belong to the node
  // manager, so the result outlives the property destroyed here. The text must parse: the property
  // is used unchecked.
  node_ptr formula(const char* text) {
    Prop_ptr p = Prop_create_from_string(env, text, Prop_Ltl);
    node_ptr e = Prop_get_expr(p);
    if (node_get_type(e) == CONTEXT) e = Compile_FlattenSexp(st(), cdr(e), car(e));
    Prop_destroy(p);
    return e;
  }
  // The layer starts empty, so its symbol count is the number of monitors declared so far in the
  // test, over all its rewrites.
  int monitors() { return static_cast<int>(SymbLayer_get_symbols_num(layer)); }
  // The printed type is a heap string that the caller must free, hence the copy.
  std::string type_of(node_ptr var) {
    char* s = SymbType_sprint(SymbTable_get_var_type(st(), var), node_env_wff_printer(env));
    std::string text(s);
    free(s);
    return text;
  }

  SymbLayer_ptr layer = nullptr;
  FlatHierarchy_ptr out_fh = nullptr;
};

TEST_F(AtExprRewriterTest, FindsAtExpressionsAnywhere) {
  AtExprRewriter_ptr rw = AtExprRewriter_create(env);
  const struct {
    const char* text;
    bool needed;
  } cases[] = {
      {"G (c = 2 -> X c = 3)", false},          {"G (next(c) = 3)", false},
      {"G (c = 2 -> (c @F~ p) = 3)", true},     {"F ((y @O~ (c = 1)) > 2 & (c @F~ p) = 1)", true},
      {"G (c = 1 -> X ((c @O~ p) = 0))", true},
  };
  // The nodes found free of at-expressions stay known to the next search:
  // each formula is searched again, alone and below a conjunction with the
  // one before, after the others.
  std::vector<node_ptr> formulas;
  for (const auto& c : cases) {
    formulas.push_back(formula(c.text));
    EXPECT_EQ(AtExprRewriter_is_rewriting_needed(rw, formulas.back()), c.needed) << c.text;
  }
  auto* nmgr = node_env_node_mgr(env);
  for (size_t i = 0; i < formulas.size(); ++i) {
    EXPECT_EQ(AtExprRewriter_is_rewriting_needed(rw, formulas[i]), cases[i].needed)
        << cases[i].text;
    if (i == 0) continue;
    node_ptr both = NodeMgr_find_node(nmgr, AND, formulas[i - 1], formulas[i]);
    // A conjunction needs rewriting when either side does. At i = 1 both sides are clean, and at i
    // = 2 only the right one is not, so a search that stopped at the known clean left side would
    // fail here.
    EXPECT_EQ(AtExprRewriter_is_rewriting_needed(rw, both), cases[i - 1].needed || cases[i].needed)
        << cases[i].text;
  }
  AtExprRewriter_destroy(rw);
}

TEST_F(AtExprRewriterTest, StartUpPutsTheAtExpressionRewriterInPlaceOfTheCore) {
  auto* creators = static_cast<Slist_ptr>(KorvuEnv_get_value(env, ENV_WFF_REWRITER_LIST));
  // The list holds creator functions, so membership is tested by function address.
  EXPECT_TRUE(Slist_contains(creators, reinterpret_cast<const void*>(WffAtExprRewriter_create)));
  EXPECT_FALSE(Slist_contains(creators, reinterpret_cast<const void*>(WffRewriterCore_create)));
  MasterWffRewriter_ptr master = MasterWffRewriter_create(env);
  // Without at-expressions nothing is rewritten.
  node_ptr plain = formula("G (c = 2 -> F c = 0)");
  Pair_ptr same = MasterWffRewriter_rewrite_formula(master, st(), WFF_REWRITE_METHOD_STANDARD,
                                                    WFF_REWRITER_REWRITE_INPUT_NEXT, layer, out_fh,
                                                    plain, LTLSPEC, true, false);
  // Compares node pointers: the very same node must come back, not merely an equal formula.
  EXPECT_EQ(Pair_get_first(same), plain);
  Pair_destroy(same);
  EXPECT_EQ(monitors(), 0);
  // With one, the property assumes the monitor's definition.
  Pair_ptr p = MasterWffRewriter_rewrite_formula(
      master, st(), WFF_REWRITE_METHOD_STANDARD, WFF_REWRITER_REWRITE_INPUT_NEXT, layer, out_fh,
      formula("G ((c @F~ p) = 3)"), LTLSPEC, true, false);
  node_ptr e = static_cast<node_ptr>(Pair_get_first(p));
  Pair_destroy(p);
  MasterWffRewriter_destroy(master);
  // Fatal on mismatch, because the checks below take car as the assumption and cdr as the
  // rewritten property.
  ASSERT_EQ(node_get_type(e), IMPLIES) << print(e);
  EXPECT_EQ(print(cdr(e)), " G \"__(c @F~ p)__\" = 3");
  EXPECT_EQ(node_get_type(car(e)), G);
  EXPECT_GE(monitors(), 1);
}

TEST_F(AtExprRewriterTest, OneMonitorPerAtExpressionTypedByItsRange) {
  AtExprRewriter_ptr rw = AtExprRewriter_create(env);
  // The result is a pair: car is the formula with monitors in place of at-expressions, cdr the
  // condition defining them.
  node_ptr r = AtExprRewriter_rewrite(rw, formula("G ((c + 1 @F~ p) = 3 | (c + 1 @F~ p) = 8)"),
                                      out_fh, layer);
  EXPECT_EQ(print(car(r)), " G (\"__(c + 1 @F~ p)__\" = 3 | \"__(c + 1 @F~ p)__\" = 8)");
  // Both disjuncts name the same at-expression, so they must share one monitor.
  ASSERT_EQ(monitors(), 1);
  // From the pair, the four steps go to G, the disjunction, its left equality, and that equality's
  // left side, the monitor.
  node_ptr m = car(car(car(car(r))));
  // c + 1 takes the values 1 to 8, whatever its integer type (an
  // enumeration lists its last value first).
  EXPECT_EQ(type_of(m), "{8, 7, 6, 5, 4, 3, 2, 1}");
  // The monitor foretells the value at the next p. With c = 2 and p true in the next state, it
  // must be 4 now, as next(c + 1) is 3 + 1; it may change only on a step into a state where p
  // holds.
  EXPECT_EQ(print(cdr(r)),
            " G (( X p -> \"__(c + 1 @F~ p)__\" = next(c + 1)) & (\"__(c + 1 @F~ p)__\" != "
            "next(\"__(c + 1 @F~ p)__\") ->  X p))");
  AtExprRewriter_destroy(rw);
}

TEST_F(AtExprRewriterTest, NextValuesGetMonitorsOfTheirOwn) {
  AtExprRewriter_ptr rw = AtExprRewriter_create(env);
  node_ptr r = AtExprRewriter_rewrite(rw, formula("G ((next(y) @O~ p) = 2)"), out_fh, layer);
  // One monitor stands for next(y), the other for the at-expression over it.
  EXPECT_EQ(monitors(), 2);
  const std::string cond = print(cdr(r));
  EXPECT_NE(cond.find("\"__next(y)__\" = next(y)"), std::string::npos) << cond;
  // The definition puts the at-expression's monitor under next, so the operand appears as its own
  // monitor rather than as a next value. Where p holds, the following state stores the present
  // operand.
  EXPECT_NE(cond.find("(p -> next(\"__(next(y) @O~ p)__\") = \"__next(y)__\")"), std::string::npos)
      << cond;
  AtExprRewriter_destroy(rw);
}

TEST_F(AtExprRewriterTest, NextRewriterEquationsAccumulate) {
  NextRewriter_ptr rw = NextRewriter_create(env, "next");
  node_ptr first = NextRewriter_rewrite(rw, formula("G (next(c) = 1)"), out_fh, layer);
  EXPECT_EQ(print(car(first)), " G \"__next(c)__\" = 1");
  EXPECT_EQ(print(cdr(first)), " G \"__next(c)__\" = next(c)");
  node_ptr second = NextRewriter_rewrite(rw, formula("G (next(y) = 1)"), out_fh, layer);
  // The rewriter keeps its equations between calls: the condition for y also carries the one for
  // c, newest first.
  EXPECT_EQ(print(cdr(second)), " G (\"__next(y)__\" = next(y) & \"__next(c)__\" = next(c))");
  node_ptr none = NextRewriter_rewrite(rw, formula("G (c = 1)"), out_fh, layer);
  EXPECT_EQ(print(car(none)), " G c = 1");
  // A formula without next declares nothing, so the count stays at the two from c and y.
  EXPECT_EQ(monitors(), 2);
  NextRewriter_destroy(rw);
}

}  // namespace
