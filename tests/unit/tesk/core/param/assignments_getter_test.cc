// The assignment getter against assignments known by construction: every
// model is read back, blocked and completed, the bound stops the
// enumeration, and infinite parameters left free are refused.
#include <algorithm>
#include <string>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/param/TeskAssignmentsGetter.h"
#include "tests/unit/tesk/core/tesk_compile_env.h"

namespace {

// Finds the assignments that satisfy an expression over a small component's parameters and
// compares them with lists worked out by hand. evaluate() is the main path: it compiles a fresh
// component, creates a getter, loads the named parameters as a symbol layer, flattens the
// expression in the getter's own symbol table and turns the assignments found into sorted strings.
// The getter stays in the fixture afterwards, so a test can still ask it whether the enumeration
// was cut. It lasts until the next component() call or TearDown.
class AssignmentsGetterTest : public TeskCompileTest {
 protected:
  void TearDown() override {
    TeskAssignmentsGetter_destroy(getter);
    TeskCompileTest::TearDown();
  }

  // A component with the parameters a : 1..5 as integer, b : boolean and
  // r : 0..2, partially compiled.
  TeskComponent_ptr component() {
    // The old getter goes before the spec whose component gave it its symbol layer. The pointer is
    // cleared at once because component() makes no new getter itself; a stale one would be
    // destroyed a second time in TearDown.
    TeskAssignmentsGetter_destroy(getter);
    getter = nullptr;
    TeskSpec_destroy(spec);
    node_ptr parsed = nullptr;
    const char* text =
        "COMPONENT system\nINTERFACE\n  PARAMETER a : integer;\n  PARAMETER b : boolean;\n"
        "  PARAMETER r : 0..2;\n  OUTPUT PORT o : boolean;\n";
    EXPECT_EQ(TeskParser_ReadKYVFromString(env, text, false, &parsed), 0);
    spec = TeskCompile_compile_partial(TeskSpec_create(env), parsed);
    return TeskSpec_get_system(spec);
  }

  // The assignments of the expression over the named parameters, each
  // printed as "name=value ..." in name order, sorted.
  std::vector<std::string> evaluate(const std::vector<const char*>& names, const char* expr,
                                    int bound = 256) {
    TeskComponent_ptr c = component();
    getter = TeskAssignmentsGetter_create(env);
    TeskAssignmentsGetter_set_bound(getter, bound);
    Set_t parameters = Set_MakeEmpty();
    for (const char* name : names) parameters = Set_AddMember(parameters, sym_intern(env, name));
    TeskAssignmentsGetter_set_layer_from_component(getter, c, parameters);
    Set_ReleaseSet(parameters);
    node_ptr parsed = nullptr;
    EXPECT_EQ(TeskParser_ReadKYVFromString(env, expr, true, &parsed), 0);
    // The expression's names are resolved in the getter's symbol table, so the layer has to be set
    // before flattening.
    TeskAssignmentsGetter_evaluate_expr(
        getter, Compile_FlattenSexp(TeskAssignmentsGetter_get_symb_table(getter),
                                    tesk_normalize(env, parsed), nullptr));
    std::vector<std::string> result;
    Set_t found = TeskAssignmentsGetter_get_assignments(getter);
    for (node_ptr a : tesk_set_members(found)) {
      std::vector<std::string> parts;
      // An assignment is a null-terminated list of (name . value) pairs. Neither the order of the
      // pairs nor that of the assignments is relied on: both are sorted as text.
      for (node_ptr l = a; l != nullptr; l = cdr(l)) {
        parts.push_back(print(car(car(l))) + "=" + print(cdr(car(l))));
      }
      std::sort(parts.begin(), parts.end());
      std::string text;
      for (const std::string& p : parts) text += (text.empty() ? "" : " ") + p;
      result.push_back(text);
    }
    Set_ReleaseSet(found);
    TeskAssignmentsGetter_clear_assignments(getter);
    TeskAssignmentsGetter_clear_symb_layer(getter);
    // This sorts text, not numbers: a=10 would come before a=2. The values used here have one
    // digit, so both orders agree.
    std::sort(result.begin(), result.end());
    return result;
  }

  std::string print(node_ptr n) {
    char* text = sprint_node(node_env_wff_printer(env), n);
    std::string result = text != nullptr ? text : "";
    MMfree(text);
    return result;
  }

  TeskAssignmentsGetter_ptr getter = nullptr;
};

using Assignments = std::vector<std::string>;

TEST_F(AssignmentsGetterTest, EveryModelIsReadBlockedAndCompleted) {
  // With a = 2 the disjunction holds for either b, while a = 1 and a = 3 need b true, which makes
  // four assignments.
  EXPECT_EQ(evaluate({"a", "b"}, "a >= 1 & a <= 3 & (b | a = 2)"),
            (Assignments{"a=1 b=TRUE", "a=2 b=FALSE", "a=2 b=TRUE", "a=3 b=TRUE"}));
  EXPECT_FALSE(TeskAssignmentsGetter_is_expression_calculated(getter));
  // b left free by every model: each assignment once with each value.
  EXPECT_EQ(evaluate({"a", "b"}, "a = 4"), (Assignments{"a=4 b=FALSE", "a=4 b=TRUE"}));
  // A range parameter is read from its bits, and completed when free.
  EXPECT_EQ(evaluate({"r"}, "r != 1"), (Assignments{"r=0", "r=2"}));
  EXPECT_EQ(evaluate({"r", "b"}, "b"), (Assignments{"b=TRUE r=0", "b=TRUE r=1", "b=TRUE r=2"}));
  EXPECT_EQ(errors(), "");
}

TEST_F(AssignmentsGetterTest, FalseIsUnsatisfiableAndTrueWithoutParametersIsEmpty) {
  EXPECT_EQ(evaluate({"a"}, "a > 2 & a < 2"), Assignments{});
  component();
  getter = TeskAssignmentsGetter_create(env);
  TeskAssignmentsGetter_set_layer_from_component(getter, TeskSpec_get_system(spec), nullptr);
  TeskAssignmentsGetter_evaluate_expr(getter, ExprMgr_false(wff_env_expr_mgr(env)));
  // Neither evaluation yields a name and value: false has no model, and true has one that names no
  // parameter. The sat and unsat flags are what tell the two apart.
  EXPECT_TRUE(TeskAssignmentsGetter_is_expression_unsat(getter));
  EXPECT_EQ(TeskAssignmentsGetter_get_assignments(getter), nullptr);
  TeskAssignmentsGetter_clear_assignments(getter);
  TeskAssignmentsGetter_evaluate_expr(getter, ExprMgr_true(wff_env_expr_mgr(env)));
  EXPECT_TRUE(TeskAssignmentsGetter_is_expression_sat(getter));
  EXPECT_TRUE(Set_IsEmpty(TeskAssignmentsGetter_get_assignments(getter)));
  TeskAssignmentsGetter_clear_assignments(getter);
  TeskAssignmentsGetter_clear_symb_layer(getter);
}

TEST_F(AssignmentsGetterTest, TheBoundStopsTheEnumerationWithAWarning) {
  // a = 1..5 is five values: a bound below that leaves some out and says
  // so; a bound of five or more leaves none out and says nothing.
  const struct {
    int bound;
    bool cut;
  } cases[] = {{2, true}, {4, true}, {5, false}, {6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    const Assignments found = evaluate({"a"}, "a >= 1 & a <= 5", c.bound);
    EXPECT_EQ(TeskAssignmentsGetter_was_cut(getter), c.cut);
    if (c.cut) {
      // The count may pass the bound but must stay under five: bound 2 accepts 2, 3 or 4
      // assignments, bound 4 just 4. The warning reports the real count, not the bound.
      EXPECT_GE(found.size(), static_cast<size_t>(c.bound));
      EXPECT_LT(found.size(), 5u);
      EXPECT_EQ(errors(), "Warning: assignments bound for component type reached.\n" +
                              std::to_string(found.size()) +
                              " assignments have been considered.\n");
    } else {
      EXPECT_EQ(found, (Assignments{"a=1", "a=2", "a=3", "a=4", "a=5"}));
      EXPECT_EQ(errors(), "");
    }
  }
}

TEST_F(AssignmentsGetterTest, AFreeIntegerIsRefused) {
  // The expression b says nothing about a, and a is an unbounded integer, so completing it would
  // never end. A free r is completed in the first test because its range is finite.
  EXPECT_EQ(evaluate({"a", "b"}, "b"), Assignments{});
  EXPECT_EQ(errors(),
            "Error: trying to get finite numbers of assignments from expression: 'b', but 'a' has "
            "infinite assignments.\nPlease add proper bounds for infinite precision architectural "
            "parameters.\n");
}

}  // namespace
