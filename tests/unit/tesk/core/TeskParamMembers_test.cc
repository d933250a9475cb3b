/*
 * Checks the parametric side of a component: subcomponents, ports, connections, contracts and
 * refinements that may carry a guard or an index range and are kept apart from the plain members.
 * The fixture builds such entries by hand, and the tests add them to a component and look them up
 * by name, by array element or by header node. That an entry has been instantiated is recorded
 * with a separate mark, which must survive a copy. The copying tests destroy the source before
 * they finish with the copy, so that a member still shared with it would be noticed.
 */
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk_test_env.h"

namespace {

class TeskParamMembersTest : public TeskTest {
 protected:
  // TESK_PARAM_SUB entries, filed as the compiler files them.
  node_ptr param_sub(TeskComponent_ptr c, const char* instance, const char* type, node_ptr guard) {
    node_ptr entry = fresh(TESK_PARAM_SUB, sub(instance, type), guard);
    file_param_sub(c, atom(instance), entry);
    return entry;
  }
  node_ptr param_sub_array(TeskComponent_ptr c, const char* instance, const char* type,
                           node_ptr size) {
    // The size goes in as the upper end of a range from 0 and may be a name or a number: N gives
    // 0..N.
    node_ptr decl = fresh(TESK_SUB_ARRAY, fresh(CONS, atom(instance), atom(type)),
                          fresh(ARRAY_TYPE, fresh(TWODOTS, num(0), size), boolean()));
    node_ptr entry = fresh(TESK_PARAM_SUB, decl, nullptr);
    file_param_sub(c, atom(instance), entry);
    return entry;
  }
  // Files the entry in the list and in the lookup table. Filing a second entry under one name
  // leaves both in the list, while the lookup finds the later one.
  void file_param_sub(TeskComponent_ptr c, node_ptr instance, node_ptr entry) {
    Olist_append(TeskComponent_get_param_sub_list(c), entry);
    insert_assoc(TeskComponent_get_param_sub_assoc(c), instance, entry);
  }
  // add_param_port takes a declaration only in this wrapper and ends the process for a bare one.
  node_ptr guarded(node_ptr decl, node_ptr guard = nullptr) {
    return fresh(TESK_PARAM_PORT, decl, guard);
  }
  // CONS(0 <= i, i < hi)
  node_ptr range(const char* index, node_ptr hi) {
    // The upper end is excluded: with num(2) the index takes 0 and 1.
    return node(CONS, node(LE, num(0), atom(index)), node(LT, atom(index), hi));
  }
  // The guard is left null here; a test that needs one sets it afterwards. The contract gets the
  // bound, which the helper does not destroy.
  ParamTeskContract_ptr param_contract(const char* name, const char* index, node_ptr hi) {
    IterationBound_ptr bound = IterationBound_create(env, range(index, hi));
    return ParamTeskContract_create(env, atom(name), atom(index), atom("a"), atom("g"), nullptr,
                                    bound);
  }
  ParamTeskConnection_ptr param_connection(node_ptr left, node_ptr right) {
    Olist_ptr ranges = Olist_create();
    Olist_append(ranges, range("i", atom("N")));
    return ParamTeskConnection_create(env, left, right, atom("gd"), ranges);
  }
  // Has the nesting of a contract's header, name, index, guard and range, but with the last two
  // left null. It serves as a key for refinements without a contract being created.
  node_ptr head(const char* name, const char* index) {
    return node(CONS, atom(name), node(CONS, node(CONS, atom(index), nullptr), nullptr));
  }
};

TEST_F(TeskParamMembersTest, ArchitectureParametersAndAssumptions) {
  TeskComponent_ptr c = component("C");
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // No assumption joins to TRUE.
  EXPECT_EQ(TeskComponent_get_joined_parameter_assumptions(c), ExprMgr_true(exprs));
  TeskComponent_add_parameter_assumption(c, atom("p"));
  TeskComponent_add_parameter_assumption(c, atom("q"));
  // The join keeps the order of adding; equal expressions are the same node, so comparing pointers
  // is enough.
  EXPECT_EQ(TeskComponent_get_joined_parameter_assumptions(c),
            ExprMgr_and(exprs, atom("p"), atom("q")));
  EXPECT_EQ(Olist_get_size(TeskComponent_get_parameter_assumptions(c)), 2);

  // A name with an empty context is entered under its local name.
  node_ptr pairs = NodeMgr_cons(nodes(), fresh(CONS, dot(nullptr, atom("N")), num(3)),
                                NodeMgr_cons(nodes(), fresh(CONS, atom("M"), num(0)), nullptr));
  TeskComponent_add_arch_parameters_from_cons(c, pairs);
  EXPECT_EQ(TeskComponent_get_arch_parameter_value(c, atom("N")), num(3));
  // A value of 0 is a node like any other, not null, so it can be told from the unknown K.
  EXPECT_EQ(TeskComponent_get_arch_parameter_value(c, atom("M")), num(0));
  EXPECT_EQ(TeskComponent_get_arch_parameter_value(c, atom("K")), nullptr);
  EXPECT_EQ(TeskComponent_get_arch_parameter_assoc(c)->num_entries, 2);
  TeskComponent_destroy(c);
}

TEST_F(TeskParamMembersTest, ParametricSubcomponentsAndArrays) {
  TeskComponent_ptr c = component("C");
  EXPECT_FALSE(TeskComponent_is_refined(c));
  node_ptr guarded_sub = param_sub(c, "s", "S", atom("g"));
  node_ptr array = param_sub_array(c, "arr", "A", atom("N"));
  // Parametric subcomponents alone make the component refined, yet it still counts as a leaf.
  EXPECT_TRUE(TeskComponent_is_refined(c));
  EXPECT_TRUE(TeskComponent_is_leaf(c));

  EXPECT_EQ(TeskComponent_get_param_sub_name(c, guarded_sub), atom("s"));
  EXPECT_EQ(TeskComponent_get_param_sub_name(c, array), atom("arr"));
  EXPECT_EQ(TeskComponent_get_param_sub_type(c, atom("s")), atom("S"));
  EXPECT_EQ(TeskComponent_get_param_sub_type(c, dot(nullptr, atom("s"))), atom("S"));
  // An element finds the declaration of its array.
  node_ptr element = node(ARRAY, atom("arr"), num(2));
  EXPECT_EQ(TeskComponent_get_param_sub_type(c, element), atom("A"));
  EXPECT_EQ(TeskComponent_get_param_subcomp(c, element), array);
  EXPECT_EQ(TeskComponent_get_param_subcomp_guard(c, atom("s")), atom("g"));
  EXPECT_EQ(TeskComponent_get_param_sub_type(c, atom("zz")), nullptr);

  EXPECT_TRUE(TeskComponent_is_subcomponent_array(c, element));
  EXPECT_FALSE(TeskComponent_is_subcomponent_array(c, atom("s")));
  EXPECT_EQ(TeskComponent_get_sub_array_type(c, atom("arr")), atom("A"));
  EXPECT_EQ(TeskComponent_get_sub_array_type(c, atom("s")), nullptr);
  // A size that is still a parameter name is -1, a number is itself.
  EXPECT_EQ(TeskComponent_get_sub_array_size_node(c, atom("arr")), atom("N"));
  EXPECT_EQ(TeskComponent_get_sub_array_size(c, atom("arr")), -1);
  // Filed under the same name, so lookups now find this entry and the size changes from N to 4.
  param_sub_array(c, "arr", "A", num(4));
  EXPECT_EQ(TeskComponent_get_sub_array_size(c, atom("arr")), 4);
  // -1 stands for two cases, a size not yet known and an instance that is no array;
  // TeskComponent_is_subcomponent_array tells them apart.
  EXPECT_EQ(TeskComponent_get_sub_array_size(c, atom("s")), -1);

  // An instance that is also a plain subcomponent is a plain one.
  EXPECT_TRUE(TeskComponent_is_param_subcomponent(c, atom("s")));
  // Once s is declared plainly, its parametric entry is no longer returned, although nothing here
  // removes it.
  TeskComponent_declare_sub(c, sub("s", "S"));
  EXPECT_FALSE(TeskComponent_is_param_subcomponent(c, atom("s")));
  EXPECT_EQ(TeskComponent_get_param_subcomp(c, atom("s")), nullptr);

  // S and A each occur more than once, S as parametric and plain, A with two sizes, and a type
  // counts once. The set belongs to the caller, who releases it.
  Set_t types = TeskComponent_get_sub_component_types(c);
  EXPECT_EQ(Set_GiveCardinality(types), 2);
  EXPECT_TRUE(Set_IsMember(types, atom("A")));
  Set_ReleaseSet(types);
  TeskComponent_destroy(c);
}

TEST_F(TeskParamMembersTest, ParametricPortsAndDirections) {
  TeskComponent_ptr c = component("C");
  node_ptr out = guarded(port(TESK_DIRECTION_OUTPUT, "o", array_of(3, boolean())), atom("g"));
  node_ptr par = guarded(parameter("N", integer()));
  // A VAR is accepted as a parametric port but has no name to file it under: it counts in the
  // list, 3 entries, and not in the table, 2.
  node_ptr var = guarded(fresh(VAR, fresh(CONS, atom("v"), boolean()), nullptr));
  for (node_ptr p : {out, par, var}) TeskComponent_add_param_port(c, p);

  EXPECT_EQ(Olist_get_size(TeskComponent_get_param_ports(c)), 3);
  EXPECT_EQ(TeskComponent_get_param_port_assoc(c)->num_entries, 2);  // the VAR has no name
  EXPECT_TRUE(TeskComponent_is_param_port(c, atom("o")));
  EXPECT_EQ(TeskComponent_get_param_port(c, atom("N")), par);
  EXPECT_FALSE(TeskComponent_is_param_port(c, atom("v")));
  EXPECT_EQ(TeskComponent_get_param_var_direction(c, atom("o")), TESK_DIRECTION_OUTPUT);
  EXPECT_EQ(TeskComponent_get_param_var_direction(c, dot(nullptr, atom("N"))),
            TESK_DIRECTION_INPUT);
  EXPECT_EQ(TeskComponent_get_param_var_direction(c, atom("zz")), 0);
  EXPECT_EQ(TeskComponent_get_param_var_direction(c, node(ARRAY, atom("o"), num(1))),
            TESK_DIRECTION_OUTPUT);
  // Parametric ports are not plain ones.
  EXPECT_EQ(TeskComponent_get_var_direction(c, atom("o")), 0);

  // car(out) is the declaration inside the wrapper and its cdr the node nested in that; the name
  // is found from either one.
  node_ptr inner = cdr(car(out));
  EXPECT_EQ(TeskComponent_get_port_name(c, car(out)), atom("o"));
  EXPECT_EQ(TeskComponent_get_port_name(c, inner), atom("o"));
  EXPECT_EQ(TeskComponent_get_port_type(c, car(par)), integer());
  EXPECT_EQ(TeskComponent_get_port_name(c, car(var)), nullptr);
  EXPECT_EQ(TeskComponent_get_port_type(c, car(var)), nullptr);
  // array_of(3) runs from 0 to 2, and the node returned is the upper bound 2, not the count. For a
  // subcomponent array the same place in the range holds the size itself.
  EXPECT_EQ(TeskComponent_get_array_port_size_node(c, car(out)), num(2));
  EXPECT_EQ(TeskComponent_get_array_port_size_node(c, car(par)), nullptr);

  EXPECT_FALSE(TeskComponent_is_param_port_instantiated(c, out));
  // Instantiating is recorded by marking the wrapper node, and the query is made with that same
  // node.
  TeskComponent_add_instantiated_param_port(c, out);
  EXPECT_TRUE(TeskComponent_is_param_port_instantiated(c, out));
  TeskComponent_destroy(c);
}

// Each EXPECT_EXIT runs its statement in a child process, so the component in the test itself is
// untouched and can be used again and destroyed.
TEST_F(TeskParamMembersTest, MalformedDeclarationsAreInvalidCode) {
  TeskComponent_ptr c = component("C");
  node_ptr contract = fresh(TESK_CONTRACT, atom("k"), nullptr);
  EXPECT_EXIT(TeskComponent_get_port_type(c, contract), ::testing::ExitedWithCode(4),
              "reached invalid code");
  EXPECT_EXIT(TeskComponent_add_param_port(c, guarded(contract)), ::testing::ExitedWithCode(4),
              "reached invalid code");
  EXPECT_EXIT(TeskComponent_add_param_port(c, port(TESK_DIRECTION_INPUT, "x", boolean())),
              ::testing::ExitedWithCode(4), "reached invalid code");
  node_ptr bad_entry = fresh(TESK_PARAM_SUB, contract, nullptr);
  // Filing does not look at the declaration, so the bad entry is noticed at the first query that
  // has to read it.
  file_param_sub(c, atom("b"), bad_entry);
  EXPECT_EXIT(TeskComponent_get_param_sub_type(c, atom("b")), ::testing::ExitedWithCode(4),
              "reached invalid code");
  TeskComponent_destroy(c);
}

TEST_F(TeskParamMembersTest, NotAPortMessageGoesToStandardOutput) {
  TeskComponent_ptr c = component("C");
  node_ptr contract = fresh(TESK_CONTRACT, atom("k"), nullptr);
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);  // so that the death test sees it
        TeskComponent_get_port_name(c, contract);
      },
      ::testing::ExitedWithCode(4), "Node with type 7556 is not a port or variable");
  TeskComponent_destroy(c);
}

TEST_F(TeskParamMembersTest, ConnectionsContractsAndRefinements) {
  TeskComponent_ptr c = component("C");
  EXPECT_FALSE(TeskComponent_has_contract_refinement(c));
  ParamTeskConnection_ptr conn = param_connection(node(ARRAY, atom("p"), atom("i")), atom("q"));
  TeskComponent_add_param_connection(c, conn);
  EXPECT_EQ(Olist_get_size(TeskComponent_get_param_connections(c)), 1);
  EXPECT_FALSE(TeskComponent_is_param_connection_instantiated(c, conn));
  // Connections have no name, so the mark is kept for this very object, whereas a contract is
  // marked by its name below.
  TeskComponent_add_instantiated_param_connection(c, conn);
  EXPECT_TRUE(TeskComponent_is_param_connection_instantiated(c, conn));

  // Once added, k is held by the component; it goes with the component and is not destroyed by the
  // test.
  ParamTeskContract_ptr k = param_contract("k", "i", atom("N"));
  TeskComponent_add_param_contract(c, k);
  EXPECT_EQ(TeskComponent_get_param_contract(c, atom("k")), k);
  // An element of the replicated contract finds the contract.
  EXPECT_EQ(TeskComponent_get_param_contract(c, node(ARRAY, atom("k"), num(3))), k);
  EXPECT_EQ(TeskComponent_get_param_contract(c, atom("z")), nullptr);
  EXPECT_EQ(TeskComponent_get_param_contract_assoc(c)->num_entries, 1);
  TeskComponent_add_instantiated_param_contract(c, atom("k"));
  EXPECT_TRUE(TeskComponent_is_param_contract_instantiated(c, atom("k")));

  node_ptr h = ParamTeskContract_get_header_node(k);
  EXPECT_EQ(car(h), atom("k"));
  TeskComponent_add_param_refinedby(c, h, Set_MakeSingleton(dot(atom("s"), atom("k"))));
  EXPECT_TRUE(TeskComponent_has_contract_refinement(c));
  EXPECT_TRUE(TeskComponent_is_refined(c));
  EXPECT_TRUE(TeskComponent_is_param_contract_refined(c, h));
  // Replacing an entry releases the old set (ASan would see a leak).
  TeskComponent_add_param_refinedby(c, h, Set_MakeSingleton(dot(atom("t"), atom("k"))));
  EXPECT_TRUE(
      Set_IsMember(TeskComponent_get_param_contract_refinement(c, h), dot(atom("t"), atom("k"))));
  // The header is reduced to its name for the mark, as the query with the atom k shows.
  TeskComponent_add_instantiated_param_refinedby(c, h);
  EXPECT_TRUE(TeskComponent_is_param_refinedby_instantiated(c, atom("k")));
  // Replaced by an instantiation, the entry no longer refines anything.
  EXPECT_FALSE(TeskComponent_has_contract_refinement(c));
  TeskComponent_remove_param_refinedby(c, h);
  TeskComponent_remove_param_refinedby(c, h);
  EXPECT_FALSE(TeskComponent_is_param_contract_refined(c, h));
  EXPECT_FALSE(TeskComponent_has_contract_refinement(c));
  TeskComponent_destroy(c);
}

TEST_F(TeskParamMembersTest, ReplicatedRecordsKeepTheirShape) {
  node_ptr body = node(TESK_BIG_OR, atom("q"), range("j", atom("N")));
  ParamTeskConnection_ptr conn = param_connection(atom("x"), body);
  EXPECT_TRUE(ParamTeskConnection_contains_big_or(conn));
  EXPECT_FALSE(ParamTeskConnection_contains_big_and(conn));
  EXPECT_TRUE(ParamTeskConnection_has_iterators(conn));
  EXPECT_EQ(ParamTeskConnection_get_guard(conn), atom("gd"));
  ParamTeskConnection_ptr bare =
      ParamTeskConnection_create(env, atom("x"), atom("y"), nullptr, nullptr);
  EXPECT_FALSE(ParamTeskConnection_has_iterators(bare));
  ParamTeskConnection_destroy(bare);
  ParamTeskConnection_destroy(conn);

  // The header is built from name, index, guard and range; a copy has the
  // same header and its own bound.
  ParamTeskContract_ptr k = param_contract("k", "i", num(2));
  // Set after creation, and still the header below contains g: it reflects the present guard, not
  // the one given at creation.
  ParamTeskContract_set_guard(k, atom("g"));
  node_ptr h = ParamTeskContract_get_header_node(k);
  EXPECT_EQ(
      h, node(CONS, atom("k"), node(CONS, node(CONS, atom("i"), atom("g")), range("i", num(2)))));
  ParamTeskContract_ptr copy = ParamTeskContract_copy(k);
  EXPECT_EQ(ParamTeskContract_get_header_node(copy), h);
  EXPECT_NE(ParamTeskContract_get_iteration_bound(copy), ParamTeskContract_get_iteration_bound(k));
  EXPECT_EQ(ParamTeskContract_get_index_var(copy), atom("i"));
  // The original goes first, so the checks that follow would notice anything the copy had merely
  // borrowed from it.
  ParamTeskContract_destroy(k);
  ParamTeskContract_normalize(copy);
  EXPECT_EQ(ParamTeskContract_get_header_node(copy), h);
  EXPECT_EQ(IterationBound_get_index_var(ParamTeskContract_get_iteration_bound(copy)), atom("i"));
  ParamTeskContract_destroy(copy);
}

TEST_F(TeskParamMembersTest, CopyOwnsItsParametricMembers) {
  TeskComponent_ptr c = component("C");
  ParamTeskConnection_ptr kept = param_connection(atom("x"), atom("y"));
  ParamTeskConnection_ptr done = param_connection(atom("u"), atom("w"));
  TeskComponent_add_param_connection(c, kept);
  // Two connections, of which one is marked: since a copy has new connection objects, the mark has
  // to be moved from done to its counterpart and must not reach that of kept.
  TeskComponent_add_param_connection(c, done);
  TeskComponent_add_instantiated_param_connection(c, done);
  TeskComponent_add_param_contract(c, param_contract("k", "i", num(2)));
  // One header node works as key in the source and in the copy, because nodes belong to the
  // environment and are not duplicated with the component.
  node_ptr h = head("k", "i");
  TeskComponent_add_param_refinedby(c, h, Set_MakeSingleton(atom("r")));
  TeskComponent_add_param_port(c, guarded(port(TESK_DIRECTION_INPUT, "x", boolean())));
  param_sub(c, "s", "S", nullptr);
  TeskComponent_add_arch_parameters_from_cons(
      c, NodeMgr_cons(nodes(), fresh(CONS, atom("N"), num(2)), nullptr));
  TeskComponent_add_parameter_assumption(c, atom("p"));
  TeskComponent_add_instantiated_param_contract(c, atom("k"));

  TeskComponent_ptr copy = TeskComponent_copy(c);
  Olist_ptr connections = TeskComponent_get_param_connections(copy);
  ASSERT_EQ(Olist_get_size(connections), 2);
  auto* copied_kept = PARAM_TESK_CONNECTION(Oiter_element(Olist_first(connections)));
  auto* copied_done = PARAM_TESK_CONNECTION(Oiter_element(Oiter_next(Olist_first(connections))));
  EXPECT_NE(copied_kept, kept);
  EXPECT_EQ(ParamTeskConnection_get_left_side(copied_kept), atom("x"));
  EXPECT_EQ(Olist_get_size(ParamTeskConnection_get_iteration_bounds(copied_done)), 1);
  EXPECT_FALSE(TeskComponent_is_param_connection_instantiated(copy, copied_kept));
  EXPECT_TRUE(TeskComponent_is_param_connection_instantiated(copy, copied_done));

  ParamTeskContract_ptr k = TeskComponent_get_param_contract(copy, atom("k"));
  ASSERT_NE(k, nullptr);
  EXPECT_NE(k, TeskComponent_get_param_contract(c, atom("k")));
  EXPECT_EQ(ParamTeskContract_get_header_node(k),
            ParamTeskContract_get_header_node(TeskComponent_get_param_contract(c, atom("k"))));
  // The refinement sets must be two objects, as each component releases its own.
  EXPECT_NE(TeskComponent_get_param_contract_refinement(copy, h),
            TeskComponent_get_param_contract_refinement(c, h));
  EXPECT_TRUE(TeskComponent_is_param_contract_instantiated(copy, atom("k")));
  EXPECT_TRUE(TeskComponent_is_param_port(copy, atom("x")));
  EXPECT_EQ(TeskComponent_get_param_sub_type(copy, atom("s")), atom("S"));
  EXPECT_EQ(TeskComponent_get_arch_parameter_value(copy, atom("N")), num(2));
  EXPECT_EQ(Olist_get_size(TeskComponent_get_parameter_assumptions(copy)), 1);

  // Destroying the source leaves the copy whole.
  TeskComponent_destroy(c);
  TeskComponent_normalize(copy);
  // k was taken from the copy, so this shows that normalizing keeps the contract object and its
  // entry in the table.
  EXPECT_EQ(TeskComponent_get_param_contract(copy, atom("k")), k);
  TeskComponent_destroy(copy);
}

TEST_F(TeskParamMembersTest, SpecificationQueriesSeeParametricMembers) {
  TeskSpec_ptr spec = TeskSpec_create(env);
  TeskComponent_ptr s = component("S");
  TeskComponent_ptr t = component("T");
  // T { out y; parametric in x; parametric contract k }
  TeskComponent_declare_symbol(t, port(TESK_DIRECTION_OUTPUT, "y", boolean()));
  TeskComponent_declare_interface_var(t, port(TESK_DIRECTION_OUTPUT, "y", boolean()));
  node_ptr x = port(TESK_DIRECTION_INPUT, "x", boolean());
  // x is declared as a symbol but not as an interface variable, so its direction can come only
  // from the parametric entry; y above is declared as both.
  TeskComponent_declare_symbol(t, x);
  TeskComponent_add_param_port(t, guarded(x, atom("g")));
  TeskComponent_add_param_contract(t, param_contract("k", "i", num(2)));
  // S { arr : T[N] if parametric; sub u : T }
  param_sub_array(s, "arr", "T", atom("N"));
  for (TeskComponent_ptr c : {s, t}) TeskSpec_add_component(spec, c);
  TeskSpec_set_system(spec, s);

  node_ptr element = node(ARRAY, atom("arr"), num(1));
  EXPECT_EQ(TeskSpec_get_param_subcomponent(spec, s, element), t);
  // The plain query does not fall back on parametric subcomponents; the one by symbol after it
  // does.
  EXPECT_EQ(TeskSpec_get_subcomponent(spec, s, element), nullptr);
  EXPECT_EQ(TeskSpec_get_subsubcomponent_by_symbol(spec, s, element), t);
  EXPECT_TRUE(TeskSpec_is_subcomponent_symbol_no_st(spec, s, dot(element, atom("x"))));
  EXPECT_FALSE(TeskSpec_is_subcomponent_symbol_no_st(spec, s, dot(element, atom("zz"))));
  // A plain direction first, else the parametric one.
  EXPECT_EQ(TeskSpec_get_param_var_direction(spec, s, dot(element, atom("y"))),
            TESK_DIRECTION_OUTPUT);
  EXPECT_EQ(TeskSpec_get_param_var_direction(spec, s, dot(element, atom("x"))),
            TESK_DIRECTION_INPUT);
  EXPECT_EQ(TeskSpec_get_param_var_direction(spec, t, atom("x")), TESK_DIRECTION_INPUT);
  EXPECT_EQ(TeskSpec_get_param_var_direction(spec, t, atom("zz")), 0);

  // arr[1].k[0] and arr[1].k name the parametric contract k of T.
  TeskContract_ptr k = TESK_CONTRACT(TeskComponent_get_param_contract(t, atom("k")));
  EXPECT_EQ(
      TeskSpec_get_component_subcontract(spec, s, node(ARRAY, dot(element, atom("k")), num(0))), k);
  EXPECT_EQ(TeskSpec_get_component_subcontract(spec, s, dot(element, atom("k"))), k);
  EXPECT_EQ(TeskSpec_get_component_subcontract(spec, s, dot(element, atom("zz"))), nullptr);

  EXPECT_FALSE(TeskSpec_any_component_has_contract_refinement(spec));
  // An empty set is enough: what counts is that the header has an entry.
  TeskComponent_add_param_refinedby(s, head("k", "i"), Set_MakeEmpty());
  EXPECT_TRUE(TeskSpec_any_component_has_contract_refinement(spec));

  TeskSpec_ptr copy = TeskSpec_copy(spec);
  // The element node remains usable after this, as it belongs to the environment; the copy must
  // find its own T, not that of the destroyed source.
  TeskSpec_destroy(spec);
  TeskComponent_ptr s2 = TeskSpec_get_system(copy);
  EXPECT_EQ(TeskSpec_get_param_subcomponent(copy, s2, element),
            TeskSpec_get_component(copy, atom("T")));
  TeskSpec_destroy(copy);
}

}  // namespace
