/*
 * Checks how an operation of a component is broken down into call, return, parameter and return
 * value ports, and how a connection of two operations is replaced by connections of these ports.
 * The fixture builds components by hand instead of compiling text: an operation is created, added
 * to its component and has its events declared, in that order. For connections, a client and a
 * server are placed in one system, the refinement variables are declared, and then the operation
 * connections are rewritten.
 */
#include "tesk/core/TeskOperation.h"

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskEvent.h"
#include "tesk/core/TeskSpec.h"
#include "tesk_test_env.h"

namespace {

class TeskOperationTest : public TeskTest {
 protected:
  // The component takes the operation over: the tests that use this destroy the component, or the
  // spec that holds it, and not the operation. The returned pointer is good for as long as the
  // component lives.
  TeskOperation_ptr add_operation(TeskComponent_ptr c, node_ptr decl) {
    TeskOperation_ptr op = TeskOperation_create(env, decl);
    TeskComponent_add_operation(c, op);
    TeskComponent_declare_operation_events(c, op);
    return op;
  }
  std::vector<std::string> printed(Olist_ptr list) {
    std::vector<std::string> out;
    for (Oiter it = Olist_first(list); !Oiter_is_end(it); it = Oiter_next(it)) {
      out.push_back(print(static_cast<node_ptr>(Oiter_element(it))));
    }
    return out;
  }
  // S { a : T1 requiring op(x : integer) : boolean; b : T2 providing
  // serve(y : integer) : boolean; p : port of T1 }.
  TeskSpec_ptr client_server_spec() {
    TeskSpec_ptr spec = TeskSpec_create(env);
    TeskComponent_ptr t1 = component("T1");
    add_operation(t1, operation(TESK_REQUIRED, "op", {{"x", integer()}}, boolean()));
    node_ptr p = port(TESK_DIRECTION_OUTPUT, "p", boolean());
    TeskComponent_declare_symbol(t1, p);
    TeskComponent_declare_interface_var(t1, p);
    TeskComponent_ptr t2 = component("T2");
    add_operation(t2, operation(TESK_PROVIDED, "serve", {{"y", integer()}}, boolean()));
    TeskComponent_ptr s = component("S");
    TeskComponent_declare_sub(s, sub("a", "T1"));
    TeskComponent_declare_sub(s, sub("b", "T2"));
    for (TeskComponent_ptr c : {s, t1, t2}) TeskSpec_add_component(spec, c);
    TeskSpec_set_system(spec, s);
    return spec;
  }
  node_ptr sym(const char* instance, const char* name) {
    return node(DOT, atom(instance), atom(name));
  }
};

TEST_F(TeskOperationTest, GeneratedPortsTakeTheirDirectionsFromTheOperationKind) {
  // A required operation is called by the component, so it drives the call and the arguments and
  // receives the return; for a provided one the four directions are turned round.
  struct Case {
    int kind;
    int call, param, ret, ret_value;
  };
  const int in = TESK_DIRECTION_INPUT;
  const int out = TESK_DIRECTION_OUTPUT;
  for (const Case& k :
       {Case{TESK_REQUIRED, out, out, in, in}, Case{TESK_PROVIDED, in, in, out, out}}) {
    SCOPED_TRACE(k.kind);
    TeskComponent_ptr c = component("C");
    TeskOperation_ptr op = add_operation(c, operation(k.kind, "op", {{"x", integer()}}, boolean()));
    // The events come first, then the parameters, then the return value; the parameter x of op
    // becomes op_x_param.
    EXPECT_EQ(printed(TeskOperation_get_generated_symbols(op)),
              (std::vector<std::string>{"op_call", "op_ret", "op_x_param", "op_ret_value"}));
    EXPECT_EQ(TeskComponent_get_var_direction(c, atom("op_call")), k.call);
    EXPECT_EQ(TeskComponent_get_var_direction(c, atom("op_x_param")), k.param);
    EXPECT_EQ(TeskComponent_get_var_direction(c, atom("op_ret")), k.ret);
    EXPECT_EQ(TeskComponent_get_var_direction(c, atom("op_ret_value")), k.ret_value);
    // Events are input variables whatever their direction.
    EXPECT_TRUE(TeskEvent_is_symbol_event(c, atom("op_call")));
    EXPECT_TRUE(TeskEvent_is_symbol_event(c, atom("op_ret")));
    EXPECT_FALSE(TeskEvent_is_symbol_event(c, atom("op_x_param")));
    EXPECT_TRUE(TeskEvent_is_port_boolean(c, atom("op_ret_value")));
    // Depends on the port, not on the kind: the callee controls op_ret in both rounds, whether the
    // component is caller or callee.
    EXPECT_TRUE(TeskOperation_is_callee_controlled(op, atom("op_ret")));
    EXPECT_FALSE(TeskOperation_is_callee_controlled(op, atom("op_call")));
    TeskComponent_destroy(c);
  }
}

TEST_F(TeskOperationTest, VoidOperationsHaveNoReturnValuePort) {
  TeskComponent_ptr c = component("C");
  TeskOperation_ptr op = add_operation(c, operation(TESK_PROVIDED, "go", {}, void_type()));
  EXPECT_EQ(printed(TeskOperation_get_generated_symbols(op)),
            (std::vector<std::string>{"go_call", "go_ret"}));
  EXPECT_FALSE(TeskComponent_is_symbol_declared(c, atom("go_ret_value")));
  TeskComponent_destroy(c);
}

// renamed differs from a in name, kind and parameter names and is still equal; swapped has a's
// name and kind but its two parameter types in the other order, and is not.
TEST_F(TeskOperationTest, EqualityComparesTypesOnly) {
  TeskOperation_ptr a = TeskOperation_create(
      env, operation(TESK_REQUIRED, "a", {{"x", integer()}, {"y", boolean()}}, boolean()));
  TeskOperation_ptr renamed = TeskOperation_create(
      env, operation(TESK_PROVIDED, "b", {{"u", integer()}, {"v", boolean()}}, boolean()));
  TeskOperation_ptr swapped = TeskOperation_create(
      env, operation(TESK_REQUIRED, "a", {{"x", boolean()}, {"y", integer()}}, boolean()));
  EXPECT_TRUE(TeskOperation_is_equal_to(a, renamed));
  EXPECT_FALSE(TeskOperation_is_equal_to(a, swapped));
  TeskOperation_ptr copy = TeskOperation_copy(a);
  EXPECT_TRUE(TeskOperation_is_equal_to(a, copy));
  // The comparison ignores the kind, so it takes a check of its own to see that the copy kept it.
  EXPECT_TRUE(TeskOperation_type_is(copy, TESK_REQUIRED));
  // No component has taken these over, so they are destroyed one by one.
  for (TeskOperation_ptr op : {a, renamed, swapped, copy}) TeskOperation_destroy(op);
}

TEST_F(TeskOperationTest, EventArraysPrintTheirBounds) {
  TeskComponent_ptr c = component("C");
  TeskComponent_declare_interface_var(c, port(TESK_DIRECTION_INPUT, "e", array_of(3, event())));
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  EXPECT_TRUE(TeskEvent_is_symbol_event(c, atom("e")));
  FILE* f = tmpfile();
  TeskEvent_print_type(SymbTable_get_variable_array_type(st, dot(nullptr, atom("e"))),
                       node_env_wff_printer(env), f);
  rewind(f);
  char text[64] = {0};
  fgets(text, sizeof text, f);
  fclose(f);
  EXPECT_STREQ(text, "array 0..2 of event");
  TeskComponent_destroy(c);
}

TEST_F(TeskOperationTest, OperationConnectionsBecomePortConnections) {
  TeskSpec_ptr spec = client_server_spec();
  TeskComponent_ptr s = TeskSpec_get_system(spec);
  // The target a.op is the required side and the source b.serve the provided one; their parameters
  // x and y are joined although the names differ.
  node_ptr op_connection = fresh(TESK_CONNECTION, sym("a", "op"), sym("b", "serve"), 4);
  TeskComponent_add_connection(s, op_connection);
  ASSERT_EQ(TeskSpec_declare_refinement_vars(spec, false), 0);
  ASSERT_TRUE(TeskSpec_is_symbol_operation(spec, s, sym("a", "op")));
  ASSERT_TRUE(ok([&] { TeskSpec_declare_operation_connections(spec); })) << errors();

  std::vector<std::string> connections;
  Olist_ptr list = TeskComponent_get_connection_list(s);
  for (Oiter it = Olist_first(list); !Oiter_is_end(it); it = Oiter_next(it)) {
    auto* c = static_cast<node_ptr>(Oiter_element(it));
    connections.push_back(print(car(c)) + " := " + print(cdr(c)));
  }
  // Calls and arguments flow from the target's side to the source's.
  EXPECT_EQ(connections,
            (std::vector<std::string>{"b.serve_call := a.op_call", "a.op_ret := b.serve_ret",
                                      "b.serve_y_param := a.op_x_param",
                                      "a.op_ret_value := b.serve_ret_value"}));
  // The four port connections replace the original: it is neither in the list nor found by its
  // target.
  EXPECT_EQ(find_assoc(TeskComponent_get_connection_assoc(s), sym("a", "op")), nullptr);
  TeskSpec_destroy(spec);
}

TEST_F(TeskOperationTest, OperationsConnectOnlyToOperations) {
  struct Case {
    node_ptr target, source;
    const char* message;
  };
  const Case cases[] = {
      {sym("a", "op"), sym("a", "p"),
       "Error: definition over an operation and another symbol at line 4:\n"},
      {sym("a", "p"), sym("b", "serve"),
       "Error: definition over a non-operation an operation at line 4:\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    // The error file is shared by the rounds. Truncating does not move its position, so the rewind
    // is needed as well: the next message would otherwise start behind a gap of zero bytes.
    ftruncate(fileno(err), 0);
    rewind(err);
    TeskSpec_ptr spec = client_server_spec();
    TeskComponent_add_connection(TeskSpec_get_system(spec),
                                 fresh(TESK_CONNECTION, k.target, k.source, 4));
    ASSERT_EQ(TeskSpec_declare_refinement_vars(spec, false), 0);
    EXPECT_FALSE(ok([&] { TeskSpec_declare_operation_connections(spec); }));
    // rfind with position 0 can match only at the start, so the test fixes the beginning of the
    // output and leaves the rest open.
    EXPECT_EQ(errors().rfind(k.message, 0), 0u) << errors();
    TeskSpec_destroy(spec);
  }
}

}  // namespace
