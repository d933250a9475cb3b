// The type check of contract models: Boolean formulas, connections between
// equal types or operations, keep-going reporting, and the guards of
// parametric architectures with their index variables in scope.
#include "tesk/core/TypeCheckerTesk.h"

#include <string>

#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/Olist.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskOperation.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "unit/tesk/core/walkers/walkers_test_env.h"

namespace {

// Runs the checker over small specs built by hand. Both members stay null until a test or
// architecture() creates them, and ok() turns a raised error into false, with its text left for
// errors().
class TypeCheckerTeskTest : public TeskWalkersTest {
 protected:
  void TearDown() override {
    // The checker was created on the spec, so it is destroyed first; both go before the base
    // fixture takes down its own state.
    if (checker != nullptr) TypeCheckerTesk_destroy(checker);
    if (spec != nullptr) TeskSpec_destroy(spec);
    TeskWalkersTest::TearDown();
  }

  TeskComponent_ptr component(const char* name) {
    TeskComponent_ptr c = TeskComponent_create(env);
    TeskComponent_set_name(c, atom(name));
    TeskSpec_add_component(spec, c);
    return c;
  }
  void declare(TeskComponent_ptr c, node_ptr decl) {
    TeskComponent_declare_symbol(c, decl);
    TeskComponent_declare_interface_var(c, decl);
  }
  node_ptr integer() { return Node_find_integer_type(nodes()); }
  node_ptr enumeration(const char* a, const char* b) {
    // The values keep the order of the arguments, so (on, off) and (off, on) give two different
    // lists for what must count as one type.
    return fresh(SCALAR, list({atom(a), atom(b)}), nullptr);
  }
  void add_contract(TeskComponent_ptr c, const char* name, node_ptr assume, node_ptr guarantee) {
    TeskContract_ptr k = TeskContract_create(env);
    TeskContract_set_id(k, atom(name));
    // assume may be null, for a contract with no assumption.
    TeskContract_set_assumption(k, assume);
    TeskContract_set_guarantee(k, guarantee);
    TeskComponent_add_contract(c, k);
  }
  void connect(TeskComponent_ptr c, node_ptr target, node_ptr source, int line) {
    // The target is the left side in error messages, the source the right. line goes on the
    // connection node and is the one reported.
    TeskComponent_add_connection(c, fresh(TESK_CONNECTION, target, source, line));
  }
  node_ptr sub_port(const char* instance, const char* name) {
    return dot(atom(instance), atom(name));
  }

  // System S with a : T (outputs o boolean, e {on, off}, n integer) and
  // c : U (inputs i integer, f {off, on}, b boolean).
  TeskComponent_ptr architecture() {
    spec = TeskSpec_create(env);
    TeskComponent_ptr t = component("T");
    declare(t, port(TESK_DIRECTION_OUTPUT, "o", boolean()));
    declare(t, port(TESK_DIRECTION_OUTPUT, "e", enumeration("on", "off")));
    declare(t, port(TESK_DIRECTION_OUTPUT, "n", integer()));
    TeskComponent_ptr u = component("U");
    declare(u, port(TESK_DIRECTION_INPUT, "i", integer()));
    declare(u, port(TESK_DIRECTION_INPUT, "f", enumeration("off", "on")));
    declare(u, port(TESK_DIRECTION_INPUT, "b", boolean()));
    TeskComponent_ptr s = component("S");
    TeskComponent_declare_sub(s, fresh(TESK_SUB, atom("a"), atom("T")));
    TeskComponent_declare_sub(s, fresh(TESK_SUB, atom("c"), atom("U")));
    TeskSpec_set_system(spec, s);
    // The refinement variables are declared once the system and its subs are in place. Tests add
    // connections and contracts to S after this point, so the checker has to read them when
    // check() runs, not when it is created.
    EXPECT_TRUE(ok([&] { TeskSpec_declare_refinement_vars(spec, false); })) << errors();
    checker = TypeCheckerTesk_create(spec);
    return s;
  }
  bool check() {
    return ok([&] { TypeCheckerTesk_check_tesk(checker); });
  }

  TeskSpec_ptr spec = nullptr;
  TypeCheckerTesk_ptr checker = nullptr;
};

TEST_F(TypeCheckerTeskTest, WellTypedArchitecturePasses) {
  TeskComponent_ptr s = architecture();
  connect(s, sub_port("c", "b"), sub_port("a", "o"), 3);
  // The same values written in the other order are the same type.
  connect(s, sub_port("c", "f"), sub_port("a", "e"), 4);
  connect(s, sub_port("c", "i"), fresh(PLUS, sub_port("a", "n"), num(1), 5), 5);
  // Temporal and relational formulas pass as Boolean: G a.o here, and c.i = 2 in the constraint
  // below, though its operands are integers.
  add_contract(s, "k", truth(), fresh(G, sub_port("a", "o"), nullptr, 6));
  TeskComponent_set_constraint(s, fresh(EQUAL, sub_port("c", "i"), num(2), 7));
  // A contract with no assumption written.
  add_contract(s, "open", nullptr, sub_port("a", "o"));
  EXPECT_TRUE(check()) << errors();
  EXPECT_EQ(errors(), "");
}

TEST_F(TypeCheckerTeskTest, ConnectionOfDifferentTypesNamesBoth) {
  TeskComponent_ptr s = architecture();
  connect(s, sub_port("c", "i"), sub_port("a", "o"), 12);
  EXPECT_FALSE(check());
  EXPECT_EQ(errors(),
            "Type Checking Error at line 12.\nCONNECTIONs must be between expressions with the "
            "same type, but\nthe left expression has type integer\nand the right expression has "
            "type boolean\n");
}

TEST_F(TypeCheckerTeskTest, NonBooleanGuaranteeIsReportedAtItsLine) {
  TeskComponent_ptr s = architecture();
  add_contract(s, "k", truth(), fresh(PLUS, sub_port("c", "i"), num(1), 20));
  EXPECT_FALSE(check());
  EXPECT_EQ(errors(), "Type Checking Error at line 20.\nType of the assertion is not boolean!\n");
}

TEST_F(TypeCheckerTeskTest, KeepGoingReportsEveryErrorBeforeFailing) {
  TeskComponent_ptr s = architecture();
  add_contract(s, "k", truth(), fresh(PLUS, sub_port("c", "i"), num(1), 20));
  // The second error differs in component and in role: an assumption of T, not a guarantee of S. T
  // names its own port n without an instance prefix.
  add_contract(TeskSpec_get_component(spec, atom("T")), "m", fresh(PLUS, atom("n"), num(2), 30),
               truth());
  EXPECT_FALSE(check());
  std::string text = errors();
  EXPECT_NE(text.find("at line 20.\nType of the assertion"), std::string::npos) << text;
  EXPECT_NE(text.find("at line 30.\nType of the assertion"), std::string::npos) << text;

  // Without it the first error ends the check.
  TypeCheckerTesk_destroy(checker);
  checker = TypeCheckerTesk_create(spec);
  // Set after the checker is created, so the option has to be read during the check itself.
  OptsHandler_set_bool_option_value(opts(), "tesk_type_checking_keep_going", false);
  EXPECT_FALSE(check());
  text = errors();
  // Equal first and last positions mean no second report; the two from the earlier run must
  // already have been taken by errors().
  EXPECT_EQ(text.find("Type Checking Error"), text.rfind("Type Checking Error")) << text;
}

TEST_F(TypeCheckerTeskTest, IllFormedFormulaFailsWithTheCoreReportOnly) {
  TeskComponent_ptr s = architecture();
  // nowhere is declared in no component, so the AND cannot be typed. The message that an assertion
  // is not boolean must not be added on top.
  add_contract(s, "k", fresh(AND, atom("nowhere"), truth(), 8), truth());
  EXPECT_FALSE(check());
  EXPECT_EQ(errors().find("Type Checking Error"), std::string::npos);
}

TEST_F(TypeCheckerTeskTest, ConnectedOperationsMustHaveOneSignature) {
  TeskComponent_ptr s = architecture();
  // Builds an operation run with one boolean parameter v. The two uses below differ in kind, a
  // required and a provided side, and in return type, boolean against integer.
  auto op = [&](int kind, node_ptr ret) {
    node_ptr params = list({fresh(TESK_PORT, atom("v"), boolean())});
    return fresh(kind, fresh(TESK_OPERATION, atom("run"), cons(params, ret)), nullptr);
  };
  TeskComponent_ptr t = TeskSpec_get_component(spec, atom("T"));
  TeskComponent_ptr u = TeskSpec_get_component(spec, atom("U"));
  TeskComponent_add_operation(t, TeskOperation_create(env, op(TESK_REQUIRED, boolean())));
  TeskComponent_add_operation(u, TeskOperation_create(env, op(TESK_PROVIDED, integer())));
  connect(s, sub_port("c", "run"), sub_port("a", "run"), 9);
  EXPECT_FALSE(check());
  EXPECT_EQ(errors(),
            "Type Checking Error at line 9.\nCONNECTIONs must be between operations with the "
            "same firm\n");
}

TEST_F(TypeCheckerTeskTest, GuardsSeeTheIndexVariablesOfTheirComponent) {
  spec = TeskSpec_create(env);
  TeskComponent_ptr c = component("C");
  declare(c, fresh(TESK_PARAMETER, atom("N"), integer()));
  declare(c, port(TESK_DIRECTION_OUTPUT, "o", boolean()));
  // i comes from this range alone, while N is a declared parameter of C.
  node_ptr r = range(num(0), false, "i", true, atom("N"));
  Olist_ptr ranges = Olist_create();
  Olist_append(ranges, r);
  TeskComponent_add_param_connection(
      c,
      ParamTeskConnection_create(env, atom("o"), truth(), fresh(LT, atom("i"), atom("N")), ranges));
  // This port brings no range, so the i in its guard is known through the connection's range: the
  // index variables must be in scope for the guards of the whole component, not just for the item
  // that introduces them.
  TeskComponent_add_param_port(c, fresh(TESK_PARAM_PORT, port(TESK_DIRECTION_INPUT, "p", boolean()),
                                        fresh(LT, atom("i"), atom("N"), 5), 5));
  checker = TypeCheckerTesk_create(spec);
  EXPECT_TRUE(ok([&] { TypeCheckerTesk_check_parametrized_architecture(checker); })) << errors();
  // Gone again after the pass.
  EXPECT_FALSE(TeskComponent_is_symbol_declared(c, atom("i")));

  TeskComponent_add_parameter_assumption(c, fresh(LT, atom("M"), atom("N"), 6));
  EXPECT_FALSE(ok([&] { TypeCheckerTesk_check_parametrized_architecture(checker); }));
  OptsHandler_set_bool_option_value(opts(), "tesk_type_checking_keep_going", false);
  EXPECT_FALSE(ok([&] { TypeCheckerTesk_check_parametrized_architecture(checker); }));
  // The pass that stops at the first error must also take i back out; left behind, it would look
  // like a symbol of C.
  EXPECT_FALSE(TeskComponent_is_symbol_declared(c, atom("i")));
}

}  // namespace
