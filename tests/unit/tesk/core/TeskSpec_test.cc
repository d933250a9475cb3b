/*
 * Builds components, contract models and formulas directly as nodes, without parsing any text, and
 * checks what the component and spec calls make of them. Ports and parameters first go into a
 * component's own symbol table; the components are then added to a spec, one is set as the system,
 * and TeskSpec_declare_refinement_vars fills the layers for subcomponents and for their
 * subcomponents. A test that prefixes a formula or looks up a port of an instance does so after
 * that step. Names come in two shapes: chains that start from dot(nullptr, atom) are keys into the
 * layers, and plain DOT nodes are names as written, which the lookups resolve.
 */
#include "tesk/core/TeskSpec.h"

#include <functional>

#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "tesk_test_env.h"

namespace {

// Fixture whose helpers declare symbols in one component, inspect its layers, and build the
// three-type model that several tests share. A component that stays on its own is destroyed by its
// test; for components added to a spec the tests destroy just the spec.
class TeskSpecTest : public TeskTest {
 protected:
  // What the compiler does with an interface declaration.
  void declare(TeskComponent_ptr c, node_ptr decl) {
    // The two steps catch different clashes: this one refuses a name already declared as a port,
    // the next one a name that is already a define. The error table below calls each of them by
    // itself.
    TeskComponent_declare_symbol(c, decl);
    TeskComponent_declare_interface_var(c, decl);
  }
  int layer_size(TeskComponent_ptr c, const char* layer) {
    return SymbLayer_get_symbols_num(SymbTable_get_layer(TeskComponent_get_symb_table(c), layer));
  }
  bool in_layer(TeskComponent_ptr c, const char* layer, node_ptr name) {
    // The name has to be a layer key with a null root, such as dot(dot(nullptr, a), x) for a.x,
    // not a written DOT name.
    return SymbLayer_is_symbol_in_layer(SymbTable_get_layer(TeskComponent_get_symb_table(c), layer),
                                        name);
  }
  // system S { a, b : T }, T { in x; c : U }, U { out y }.
  TeskSpec_ptr two_level_spec() {
    // S holds T twice and T holds one U, so S is due a.x and b.x at the first level and a.c.y and
    // b.c.y at the second. Declaring those refinement symbols is left to the caller, as is
    // destroying the spec.
    TeskSpec_ptr spec = TeskSpec_create(env);
    TeskComponent_ptr u = component("U");
    declare(u, port(TESK_DIRECTION_OUTPUT, "y", boolean()));
    TeskComponent_ptr t = component("T");
    declare(t, port(TESK_DIRECTION_INPUT, "x", boolean()));
    TeskComponent_declare_sub(t, sub("c", "U"));
    TeskComponent_ptr s = component("S");
    TeskComponent_declare_sub(s, sub("a", "T"));
    TeskComponent_declare_sub(s, sub("b", "T"));
    for (TeskComponent_ptr c : {s, t, u}) TeskSpec_add_component(spec, c);
    TeskSpec_set_system(spec, s);
    return spec;
  }
};

TEST_F(TeskSpecTest, PortsAndParametersGetTheirKindsAndDirections) {
  TeskComponent_ptr c = component("C");
  declare(c, port(TESK_DIRECTION_INPUT, "e", event()));
  declare(c, port(TESK_DIRECTION_OUTPUT, "o", boolean()));
  declare(c, parameter("p", integer()));
  // Size 3 gives the indices 0 to 2, hence the upper bound of 2 checked below.
  declare(c, port(TESK_DIRECTION_INPUT, "a", array_of(3, boolean())));
  SymbTable_ptr st = TeskComponent_get_symb_table(c);

  EXPECT_TRUE(SymbTable_is_symbol_input_var(st, dot(nullptr, atom("e"))));
  EXPECT_TRUE(SymbTable_is_symbol_bool_var(st, dot(nullptr, atom("e"))));
  EXPECT_TRUE(SymbTable_is_symbol_state_var(st, dot(nullptr, atom("o"))));
  // A parameter is a frozen variable in the table, yet its direction is reported as input and it
  // counts among the input symbols, although it is no port.
  EXPECT_TRUE(SymbTable_is_symbol_frozen_var(st, dot(nullptr, atom("p"))));
  EXPECT_TRUE(TeskComponent_is_input_symbol(c, atom("e")));
  EXPECT_TRUE(TeskComponent_is_output_symbol(c, atom("o")));
  EXPECT_EQ(TeskComponent_get_var_direction(c, atom("p")), TESK_DIRECTION_INPUT);
  EXPECT_STREQ(TeskComponent_get_var_direction_as_string(c, atom("o")), "output");
  EXPECT_FALSE(TeskComponent_does_var_have_direction(c, atom("zz")));
  // e, the parameter p, and the array a with each of its three elements.
  EXPECT_EQ(TeskComponent_get_input_symbols_num(c), 1 + 1 + 4);
  EXPECT_EQ(TeskComponent_get_output_symbols_num(c), 1);
  EXPECT_TRUE(TeskComponent_is_symbol_port(c, atom("o")));
  EXPECT_TRUE(TeskComponent_is_symbol_port(c, atom("a")));
  EXPECT_FALSE(TeskComponent_is_symbol_port(c, atom("p")));
  EXPECT_TRUE(TeskComponent_is_symbol_parameter(c, atom("p")));
  EXPECT_TRUE(TeskComponent_is_interface_symbol(c, atom("o")));
  // This list has one entry per declaration, so the array counts once: e, o and a give 3, while
  // the input count above also takes in the array's elements.
  EXPECT_EQ(Olist_get_size(TeskComponent_get_var_list(c)), 3);
  EXPECT_EQ(Olist_get_size(TeskComponent_get_frozenvar_list(c)), 1);
  EXPECT_EQ(TeskComponent_get_var_type(c, atom("p")), integer());
  EXPECT_EQ(TeskComponent_get_array_var_upper_bound(c, atom("a")), 2);
  EXPECT_TRUE(TeskComponent_does_language_require_quendle(c));  // the integer parameter
  TeskComponent_destroy(c);
}

TEST_F(TeskSpecTest, DeclarationErrorsAreReportedWithTheirTexts) {
  // Each row declares one clashing symbol in a component that already has
  // the output port o and the interface define d.
  struct Case {
    const char* what;
    // Performs just the one declaration that must fail, on a component passed in by the loop, so
    // that no row sees what an earlier failure left behind.
    std::function<void(TeskComponent_ptr)> clash;
    const char* expected;
  };
  const Case cases[] = {
      {"continuous parameter",
       [&](TeskComponent_ptr comp) {
         declare(comp, parameter("p", node(CONTINUOUS, nullptr, nullptr), 7));
       },
       "Error at line 7: parameter p declared of type continuous\n"},
      {"event parameter",
       [&](TeskComponent_ptr comp) { declare(comp, parameter("p", event(), 7)); },
       "Error at line 7: parameter p declared of type event\n"},
      {"define over a port",
       [&](TeskComponent_ptr comp) {
         TeskComponent_declare_interface_define(comp, define("o", num(1), 7));
       },
       "Error: at line 7: DEFINE o already declared as a port.\nDEFINE is no more a synonym for "
       "CONNECTION, now it allows,\nas in the SMV language, to assign a name to an expression.\n"},
      {"port over a define",
       [&](TeskComponent_ptr comp) {
         TeskComponent_declare_interface_var(comp, port(TESK_DIRECTION_INPUT, "d", boolean(), 7));
       },
       "Error: at line 7: symbol d already declared as a DEFINE.\nDEFINE is no more a synonym for "
       "CONNECTION, now it allows,\nas in the SMV language, to assign a name to an expression.\n"},
      {"define twice",
       [&](TeskComponent_ptr comp) {
         // d exists in the interface and this define is for the refinement; the clash shows that
         // both parts share one set of names.
         TeskComponent_declare_refinement_define(comp, define("d", num(1), 7));
       },
       "Error: at line 7: DEFINE d already declared.\n"},
      {"duplicate port",
       [&](TeskComponent_ptr comp) {
         // The first declaration step finds the duplicate by name alone: o was an output and is an
         // input here.
         TeskComponent_declare_symbol(comp, port(TESK_DIRECTION_INPUT, "o", boolean(), 7));
       },
       "Error at line 7: duplicated declaration of o\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the error stream between rows, as each row compares the whole text. Truncating alone
    // would leave the write position where it was, and the next message would start after a gap of
    // zero bytes; the rewind brings it back to 0.
    ftruncate(fileno(err), 0);
    rewind(err);
    TeskComponent_ptr comp = component("C");
    declare(comp, port(TESK_DIRECTION_OUTPUT, "o", boolean()));
    TeskComponent_declare_interface_define(comp, define("d", atom("o")));
    EXPECT_FALSE(ok([&] { c.clash(comp); }));
    EXPECT_EQ(errors(), c.expected);
    TeskComponent_destroy(comp);
  }
}

TEST_F(TeskSpecTest, SetDefineBodyReplacesTheBodyInItsLayer) {
  TeskComponent_ptr c = component("C");
  declare(c, port(TESK_DIRECTION_OUTPUT, "o", boolean()));
  TeskComponent_declare_refinement_define(c, define("d", atom("o")));
  // The body changes from o to 3 while the define stays where it was: d is still a refinement
  // symbol afterwards.
  TeskComponent_set_define_body(c, atom("d"), num(3));
  EXPECT_EQ(TeskComponent_get_define_body(c, atom("d")), num(3));
  EXPECT_TRUE(TeskComponent_is_refinement_symbol(c, atom("d")));
  // One level of definitions is replaced, inside other expressions.
  EXPECT_EQ(TeskComponent_replace_define_in_expr(c, node(PLUS, atom("d"), atom("o"))),
            node(PLUS, num(3), atom("o")));
  TeskComponent_destroy(c);
}

TEST_F(TeskSpecTest, SystemIsFoundByItsNameAndByTheKeyword) {
  TeskSpec_ptr spec = TeskSpec_create(env);
  TeskComponent_ptr main_c = component("main");
  TeskComponent_ptr system_c = component("system");
  TeskSpec_add_component(spec, main_c);
  TeskSpec_add_component(spec, system_c);
  // Without a system, "system" is an ordinary name.
  EXPECT_EQ(TeskSpec_get_component(spec, atom("system")), system_c);
  // From here on the keyword wins: "system" gives main_c, and the component really called "system"
  // is no longer found by this lookup, though the iteration below still visits it.
  TeskSpec_set_system(spec, main_c);
  EXPECT_EQ(TeskSpec_get_component(spec, atom("system")), main_c);
  EXPECT_EQ(TeskSpec_get_component(spec, atom("main")), main_c);
  EXPECT_EQ(find_assoc(TeskSpec_get_component_assoc(spec), atom("main")), main_c);
  EXPECT_EQ(TeskSpec_get_component(spec, atom("nothing")), nullptr);
  EXPECT_TRUE(TeskSpec_is_component_system(spec, main_c));
  EXPECT_EQ(TeskSpec_get_size(spec), 2);
  int visited = 0;
  TeskSpecIter_ptr it = TeskSpecIter_create(spec, 1);
  for (; !TeskSpecIter_is_end(it); TeskSpecIter_next(it)) {
    EXPECT_EQ(TeskSpecIter_get_element(it), visited == 0 ? main_c : system_c);
    ++visited;
  }
  TeskSpecIter_destroy(it);
  // The check inside the loop would also pass on an iteration that ends early, so the number of
  // visits is compared too.
  EXPECT_EQ(visited, 2);
  TeskSpec_destroy(spec);
}

TEST_F(TeskSpecTest, RefinementSymbolsCoverTwoLevelsOfSubcomponents) {
  TeskSpec_ptr spec = two_level_spec();
  TeskComponent_ptr s = TeskSpec_get_system(spec);
  // With false, a symbol that is already present is an error, so this call needs layers that are
  // still empty. Zero means success; the test ends otherwise, since the checks below read those
  // layers.
  ASSERT_EQ(TeskSpec_declare_refinement_vars(spec, false), 0);
  node_ptr a = dot(nullptr, atom("a"));
  node_ptr b = dot(nullptr, atom("b"));
  EXPECT_TRUE(in_layer(s, TESK_SUB_COMPONENTS_LAYER, dot(a, atom("x"))));
  EXPECT_TRUE(in_layer(s, TESK_SUB_COMPONENTS_LAYER, dot(b, atom("x"))));
  EXPECT_TRUE(in_layer(s, TESK_SUB_SUB_COMPONENTS_LAYER, dot(dot(a, atom("c")), atom("y"))));
  EXPECT_TRUE(in_layer(s, TESK_SUB_SUB_COMPONENTS_LAYER, dot(dot(b, atom("c")), atom("y"))));
  // Two instances with one port each: a.x and b.x here, a.c.y and b.c.y one level further down.
  // The exact count also rules out stray entries such as a bare x or y.
  EXPECT_EQ(layer_size(s, TESK_SUB_COMPONENTS_LAYER), 2);
  EXPECT_EQ(layer_size(s, TESK_SUB_SUB_COMPONENTS_LAYER), 2);

  // Written names resolve into those layers.
  node_ptr ax = node(DOT, atom("a"), atom("x"));
  // ax has no null root, unlike the keys used above, so the lookup has to resolve it before it can
  // find the layer entry.
  EXPECT_TRUE(TeskComponent_is_subcomponent_symbol(s, ax));
  EXPECT_TRUE(TeskComponent_is_sub_subcomponent_symbol(
      s, node(DOT, node(DOT, atom("a"), atom("c")), atom("y"))));
  EXPECT_EQ(TeskSpec_get_var_direction(spec, s, ax), TESK_DIRECTION_INPUT);
  EXPECT_TRUE(TeskSpec_is_input_port(spec, s, ax));
  EXPECT_EQ(TeskComponent_get_symbol_comp_instance(s, ax), atom("a"));
  EXPECT_TRUE(TeskSpec_is_subcomponent_symbol_no_st(spec, s, ax));
  EXPECT_FALSE(TeskSpec_is_subcomponent_symbol_no_st(spec, s, node(DOT, atom("a"), atom("z"))));
  EXPECT_TRUE(TeskSpec_is_sub_subcomponent_symbol_no_st(
      spec, s, node(DOT, node(DOT, atom("a"), atom("c")), atom("y"))));
  // Follows the types: a is a T in S, and c is a U in T, so a.c leads to component U.
  EXPECT_EQ(TeskSpec_get_subsubcomponent_by_symbol(spec, s, node(DOT, atom("a"), atom("c"))),
            TeskSpec_get_component(spec, atom("U")));

  // Careful again: nothing changes; careless again: the first clash fails.
  ASSERT_EQ(TeskSpec_declare_refinement_vars(spec, true), 0);
  EXPECT_EQ(layer_size(s, TESK_SUB_COMPONENTS_LAYER), 2);
  EXPECT_EQ(layer_size(s, TESK_SUB_SUB_COMPONENTS_LAYER), 2);
  EXPECT_FALSE(ok([&] { TeskSpec_declare_refinement_vars(spec, false); }));
  TeskSpec_destroy(spec);
}

// The checks walk every component type, so a composite that the system does
// not use needs its subcomponent symbols too; Outer comes before the P it
// uses, which must still be declared first.
TEST_F(TeskSpecTest, CompositesOutsideTheSystemTreeGetTheirRefinementSymbols) {
  TeskSpec_ptr spec = TeskSpec_create(env);
  // S has no subcomponents, which leaves Outer, P and T outside its tree.
  TeskComponent_ptr s = component("S");
  declare(s, port(TESK_DIRECTION_INPUT, "i", boolean()));
  TeskComponent_ptr outer = component("Outer");
  TeskComponent_declare_sub(outer, sub("p", "P"));
  TeskComponent_ptr p = component("P");
  // P and T both have a port x, so in Outer the prefix alone keeps p.x and p.r.x apart.
  declare(p, port(TESK_DIRECTION_INPUT, "x", boolean()));
  TeskComponent_declare_sub(p, sub("r", "T"));
  TeskComponent_ptr t = component("T");
  declare(t, port(TESK_DIRECTION_INPUT, "x", boolean()));
  for (TeskComponent_ptr c : {s, outer, p, t}) TeskSpec_add_component(spec, c);
  TeskSpec_set_system(spec, s);
  ASSERT_TRUE(ok([&] { TeskSpec_declare_refinement_vars(spec, false); })) << errors();
  node_ptr r = dot(nullptr, atom("r"));
  node_ptr in_p = dot(nullptr, atom("p"));
  EXPECT_TRUE(in_layer(p, TESK_SUB_COMPONENTS_LAYER, dot(r, atom("x"))));
  EXPECT_TRUE(in_layer(outer, TESK_SUB_COMPONENTS_LAYER, dot(in_p, atom("x"))));
  EXPECT_TRUE(in_layer(outer, TESK_SUB_SUB_COMPONENTS_LAYER, dot(dot(in_p, atom("r")), atom("x"))));
  // The size of 1 shows that P got r.x once, although P is met both by itself and through Outer. A
  // second pass in careless mode would have raised an error.
  EXPECT_EQ(layer_size(p, TESK_SUB_COMPONENTS_LAYER), 1);
  EXPECT_EQ(layer_size(outer, TESK_SUB_SUB_COMPONENTS_LAYER), 1);
  TeskSpec_destroy(spec);
}

TEST_F(TeskSpecTest, EnumerationConstantsOfSubcomponentPortsAreDeclaredOnce) {
  TeskSpec_ptr spec = TeskSpec_create(env);
  TeskComponent_ptr t = component("T");
  node_ptr values = NodeMgr_cons(nodes(), atom("on"), NodeMgr_cons(nodes(), atom("off"), nullptr));
  declare(t, port(TESK_DIRECTION_OUTPUT, "x", fresh(SCALAR, values, nullptr)));
  TeskComponent_ptr s = component("S");
  TeskComponent_declare_sub(s, sub("a", "T"));
  TeskComponent_declare_sub(s, sub("b", "T"));
  TeskSpec_add_component(spec, s);
  TeskSpec_add_component(spec, t);
  TeskSpec_set_system(spec, s);
  // Both instances bring the constants on and off. In careless mode, declaring them again for b
  // would be an error, so success means that the repeat was recognised.
  ASSERT_TRUE(ok([&] { TeskSpec_declare_refinement_vars(spec, false); })) << errors();
  SymbTable_ptr st = TeskComponent_get_symb_table(s);
  EXPECT_TRUE(SymbTable_is_symbol_constant(st, atom("on")));
  EXPECT_TRUE(SymbTable_is_symbol_constant(st, atom("off")));
  EXPECT_TRUE(SymbTable_is_symbol_state_var(st, dot(dot(nullptr, atom("b")), atom("x"))));
  EXPECT_EQ(TeskSpec_get_var_direction(spec, s, node(DOT, atom("b"), atom("x"))),
            TESK_DIRECTION_OUTPUT);
  TeskSpec_destroy(spec);
}

TEST_F(TeskSpecTest, SubcontractFormulasEnterTheParentScopeUnderTheInstance) {
  TeskSpec_ptr spec = two_level_spec();
  TeskComponent_ptr s = TeskSpec_get_system(spec);
  TeskComponent_ptr t = TeskSpec_get_component(spec, atom("T"));
  // Puts b.x into the system's table, which is the table handed to the prefixing below.
  ASSERT_EQ(TeskSpec_declare_refinement_vars(spec, false), 0);
  CompileFlatten_init_flattener(env);
  node_ptr formula = node(G, node(NOT, atom("x"), nullptr), nullptr);
  node_ptr prefixed = nullptr;
  ASSERT_TRUE(ok([&] {
    prefixed =
        TeskComponent_prefix_comp_vars(formula, t, atom("b"), TeskComponent_get_symb_table(s));
  })) << errors();
  CompileFlatten_quit_flattener(env);
  EXPECT_NE(print(prefixed).find("G !b.x"), std::string::npos) << print(prefixed);
  TeskSpec_destroy(spec);
}

// The system's table holds T's ports under each instance, not T's own
// behaviour: a behaviour variable goes under the instance as it is, a value
// of its enumeration stays a global value, and a formula of T's ports alone
// is put in the system exactly as the plain prefixing puts it.
TEST_F(TeskSpecTest, BehaviourVariablesEnterTheSystemUnderTheInstance) {
  TeskSpec_ptr spec = two_level_spec();
  TeskComponent_ptr s = TeskSpec_get_system(spec);
  TeskComponent_ptr t = TeskSpec_get_component(spec, atom("T"));
  node_ptr states =
      NodeMgr_cons(nodes(), atom("idle"), NodeMgr_cons(nodes(), atom("busy"), nullptr));
  node_ptr v = fresh(COLON, atom("v"), boolean());
  node_ptr mode = fresh(COLON, atom("mode"), fresh(SCALAR, states, nullptr));
  ASSERT_TRUE(ok([&] {
    TeskComponent_declare_refinement_var(t, fresh(VAR, v, nullptr));
    TeskComponent_declare_refinement_var(t, fresh(VAR, mode, nullptr));
    TeskSpec_declare_refinement_vars(spec, false);
  })) << errors();
  SymbTable_ptr st = TeskComponent_get_symb_table(s);
  CompileFlatten_init_flattener(env);
  // x is T's own port and c.y belongs to its subcomponent, so under b they become b.x and b.c.y,
  // which lie in different layers of S.
  node_ptr ports = node(AND, atom("x"), dot(atom("c"), atom("y")));
  node_ptr behaviour = node(G,
                            node(AND, node(EQUAL, atom("mode"), atom("idle")),
                                 node(AND, ports, node(NEXT, atom("v"), nullptr))),
                            nullptr);
  node_ptr plain = nullptr;
  node_ptr same = nullptr;
  node_ptr prefixed = nullptr;
  ASSERT_TRUE(ok([&] {
    plain = TeskComponent_prefix_comp_vars(ports, t, atom("b"), st);
    same = TeskComponent_prefix_comp_and_refinement_vars(ports, t, t, atom("b"), st);
    prefixed = TeskComponent_prefix_comp_and_refinement_vars(behaviour, t, t, atom("b"), st);
  })) << errors();
  // The plain prefixing cannot place mode and v, so it has to fail. The outcome is kept in a
  // variable, which lets the flattener be shut down before the checks.
  const bool refused = !ok([&] { TeskComponent_prefix_comp_vars(behaviour, t, atom("b"), st); });
  CompileFlatten_quit_flattener(env);
  EXPECT_TRUE(refused);
  // This compares pointers: both calls end in the very same node, not just in equal text.
  EXPECT_EQ(same, plain);
  EXPECT_EQ(print(prefixed), " G (b.mode = idle & ((b.x & b.c.y) & next(b.v)))");
  TeskSpec_destroy(spec);
}

TEST_F(TeskSpecTest, InstancesOfATypeAreListedWithoutDescendingBelowAMatch) {
  TeskSpec_ptr spec = two_level_spec();
  // U also holds an instance of U: it is not listed under a match.
  TeskComponent_declare_sub(TeskSpec_get_component(spec, atom("U")), sub("inner", "U"));
  // Without the stop at a match, the instance of U inside U would lead on to a.c.inner,
  // a.c.inner.inner and so on without end.
  Olist_ptr paths =
      TeskSpec_get_all_component_instances(spec, TeskSpec_get_component(spec, atom("U")));
  ASSERT_EQ(Olist_get_size(paths), 2);
  node_ptr a = dot(nullptr, atom("a"));
  node_ptr b = dot(nullptr, atom("b"));
  std::vector<node_ptr> found;
  for (Oiter it = Olist_first(paths); !Oiter_is_end(it); it = Oiter_next(it)) {
    found.push_back(static_cast<node_ptr>(Oiter_element(it)));
  }
  // The paths follow the order in which S declares its instances, a before b.
  EXPECT_EQ(found[0], dot(a, atom("c")));
  EXPECT_EQ(found[1], dot(b, atom("c")));
  Olist_destroy(paths);
  TeskSpec_destroy(spec);
}

TEST_F(TeskSpecTest, SubcomponentOperationsAreRefinementButNotInterfaceSymbols) {
  TeskComponent_ptr c = component("C");
  node_ptr op = node(DOT, atom("a"), atom("op"));
  // No instance a is declared, and the name is kept apart from the symbol table: it is undeclared
  // as a symbol, yet known as an operation and so as a refinement symbol.
  TeskComponent_add_sub_operation(c, op);
  EXPECT_FALSE(TeskComponent_is_symbol_declared(c, op));
  EXPECT_TRUE(TeskComponent_is_symbol_operation(c, op));
  EXPECT_TRUE(TeskComponent_is_subcomponent_symbol(c, op));
  EXPECT_TRUE(TeskComponent_is_refinement_symbol(c, op));
  EXPECT_FALSE(TeskComponent_is_interface_symbol(c, op));
  TeskComponent_destroy(c);
}

TEST_F(TeskSpecTest, CopiesAreIndependentOfTheirSource) {
  TeskSpec_ptr spec = two_level_spec();
  TeskComponent_ptr s = TeskSpec_get_system(spec);
  TeskContract_ptr k = TeskContract_create_from_assertions(env, atom("x"), atom("y"));
  TeskContract_set_id(k, atom("k"));
  TeskComponent_add_contract(s, k);
  TeskOperation_ptr op = TeskOperation_create(env, operation(TESK_PROVIDED, "op", {}, void_type()));
  TeskComponent_add_operation(s, op);
  TeskComponent_add_trans(s, atom("x"));
  TeskSpec_set_is_there_der(spec);
  // Done before the copy is made, so that a.x can be looked up in the copy without running this
  // step on it.
  ASSERT_EQ(TeskSpec_declare_refinement_vars(spec, false), 0);

  TeskSpec_ptr copy = TeskSpec_copy(spec);
  TeskComponent_ptr s2 = TeskSpec_get_system(copy);
  ASSERT_NE(s2, nullptr);
  EXPECT_NE(s2, s);
  EXPECT_EQ(TeskComponent_get_name(s2), atom("S"));
  // A copy remembers the name of its source here, while a component that is no copy has null.
  EXPECT_EQ(TeskComponent_get_original_name(s2), atom("S"));
  EXPECT_EQ(TeskComponent_get_original_name(s), nullptr);
  EXPECT_TRUE(TeskSpec_is_there_der(copy));
  EXPECT_EQ(Olist_get_size(TeskSpec_get_component_list(copy)), 3);
  TeskContract_ptr k2 = TeskComponent_get_contract(s2, atom("k"));
  ASSERT_NE(k2, nullptr);
  EXPECT_NE(k2, k);
  // The copied contract is reachable by name and through the list. Both ways must lead to the one
  // new object, or a change made through one would not be seen through the other.
  EXPECT_EQ(Oiter_element(Olist_first(TeskComponent_get_contract_list(s2))), k2);
  EXPECT_NE(TeskComponent_get_operation(s2, atom("op")), op);
  EXPECT_NE(TeskComponent_get_symb_table(s2), TeskComponent_get_symb_table(s));
  EXPECT_TRUE(TeskComponent_is_subcomponent_symbol(s2, node(DOT, atom("a"), atom("x"))));
  // With the copy freed first, anything the two still shared would be gone when the checks below
  // read the source.
  TeskSpec_destroy(copy);

  // The source still works after its copy is gone.
  EXPECT_EQ(TeskComponent_get_contract(s, atom("k")), k);
  EXPECT_EQ(TeskContract_get_guarantee(k), atom("y"));
  EXPECT_TRUE(TeskComponent_has_behaviour(s));
  EXPECT_TRUE(TeskComponent_is_subcomponent_symbol(s, node(DOT, atom("a"), atom("x"))));
  TeskSpec_destroy(spec);
}

TEST_F(TeskSpecTest, LanguageFlagsChooseTheDefaultAlgorithm) {
  OptsHandler_register_bool_option(opts(), "tesk_discrete_time", false, true);
  OptsHandler_register_bool_option(opts(), "tesk_timed", false, true);
  TeskSpec_ptr spec = TeskSpec_create(env);
  EXPECT_TRUE(TeskSpec_is_synchronous(spec));
  // Hybrid (neither option): k-zeno, BDD unless hybrid operators appear.
  EXPECT_EQ(TeskSpec_get_default_algorithm(spec), TESK_ALGO_KZENO);
  EXPECT_TRUE(TeskSpec_is_bdd_algo_supported(spec));
  OptsHandler_set_bool_option_value(opts(), "tesk_discrete_time", true);
  EXPECT_EQ(TeskSpec_get_default_algorithm(spec), TESK_ALGO_BDD);
  // This flag stays set for the rest of the test. It rules out BDD, so the default becomes IC3
  // even in discrete time.
  tesk_spec_set_language_requires_quendle(spec);
  EXPECT_TRUE(TeskSpec_does_language_require_quendle(spec));
  EXPECT_FALSE(TeskSpec_is_bdd_algo_supported(spec));
  EXPECT_EQ(TeskSpec_get_default_algorithm(spec), TESK_ALGO_IC3);
  // Discrete time goes off before timed goes on, so the two are at no point set together, a pair
  // the syntactic check rejects.
  OptsHandler_set_bool_option_value(opts(), "tesk_discrete_time", false);
  OptsHandler_set_bool_option_value(opts(), "tesk_timed", true);
  EXPECT_FALSE(TeskSpec_is_bdd_algo_supported(spec));
  EXPECT_EQ(TeskSpec_get_default_algorithm(spec), TESK_ALGO_IC3);

  // A clock variable leaves timed as the only possible reading of the three; taking the flag back
  // opens the hybrid one again.
  TeskSpec_set_is_there_clock_var(spec);
  EXPECT_FALSE(TeskSpec_is_interpretable_over_discrete_time(spec));
  EXPECT_TRUE(TeskSpec_is_interpretable_over_timed(spec));
  EXPECT_FALSE(TeskSpec_is_interpretable_over_hybrid_time(spec));
  TeskSpec_unset_is_there_clock_var(spec);
  EXPECT_TRUE(TeskSpec_is_interpretable_over_hybrid_time(spec));
  TeskSpec_set_is_there_der(spec);
  EXPECT_FALSE(TeskSpec_is_interpretable_over_timed(spec));
  EXPECT_TRUE(TeskSpec_is_language_supported_by_ic3_smt(spec));
  TeskSpec_destroy(spec);
}

TEST_F(TeskSpecTest, NormalisedDeclarationsAreSharedAndKeepTheirDirection) {
  // The two contracts differ in their line numbers alone, 3 and 9. Normalising disregards the
  // line, so both give the same pointer.
  node_ptr c1 = fresh(TESK_CONTRACT, atom("k"), fresh(CONS, atom("a"), atom("g"), 3), 3);
  node_ptr c2 = fresh(TESK_CONTRACT, atom("k"), fresh(CONS, atom("a"), atom("g"), 9), 9);
  EXPECT_EQ(tesk_normalize(env, c1), tesk_normalize(env, c2));
  node_ptr p = tesk_normalize(env, port(TESK_DIRECTION_OUTPUT, "o", boolean()));
  // The left child holds the direction as an integer in the place of a node, so normalising has to
  // carry the value over and must not follow it.
  EXPECT_EQ(NODE_TO_INT(car(p)), TESK_DIRECTION_OUTPUT);
  EXPECT_EQ(car(cdr(p)), atom("o"));
}

}  // namespace
