// Index variables declared for the checks and renamed apart, and the
// architecture parameters collected from the parametric members.
#include <set>
#include <string>
#include <vector>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/ArchParameterCollector.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/utils/TeskNode.h"
#include "tests/unit/tesk/core/tesk_test_env.h"

namespace {

// Assembles components from nodes by hand, then declares, renames or collects what their
// parametric members mention. The renaming tests rewrite the model in place and read connections,
// contracts and refinements again afterwards, because formulas fetched earlier still show the old
// names. Formulas are compared by address, which works since node() gives one shared node for
// equal content. The spec is created by the first add_component and destroyed in TearDown; specs
// that a test creates itself it must destroy itself.
class ParamIndexesTest : public TeskTest {
 protected:
  // The spec goes before the base fixture is taken down, because it was created in the base's
  // environment.
  void TearDown() override {
    if (spec != nullptr) TeskSpec_destroy(spec);
    TeskTest::TearDown();
  }

  TeskComponent_ptr add_component(const char* name) {
    if (spec == nullptr) spec = TeskSpec_create(env);
    TeskComponent_ptr c = component(name);
    TeskSpec_add_component(spec, c);
    return c;
  }
  void declare(TeskComponent_ptr c, node_ptr decl) {
    TeskComponent_declare_symbol(c, decl);
    TeskComponent_declare_interface_var(c, decl);
  }
  // CONS(lo <= i, i < hi)
  node_ptr range(const char* index, node_ptr hi) {
    // The upper end is excluded: with hi = 3 the index takes 0, 1 and 2.
    return node(CONS, node(LE, num(0), atom(index)), node(LT, atom(index), hi));
  }
  node_ptr elem(const char* array, node_ptr index) { return node(ARRAY, atom(array), index); }
  // sub[index].port
  node_ptr sub_port(node_ptr index, const char* port) {
    return dot(elem("sub", index), atom(port));
  }
  // big_or(for 0 <= j < N, q[j] & r[i])
  node_ptr big_or_over(const char* j, const char* i) {
    // The operator binds j only. i stays free in the formula and belongs to a range around it, if
    // there is one.
    return node(TESK_BIG_OR, node(AND, elem("q", atom(j)), elem("r", atom(i))),
                range(j, atom("N")));
  }
  ParamTeskConnection_ptr connect(TeskComponent_ptr c, const char* port, node_ptr right,
                                  node_ptr guard = nullptr) {
    // The range is over i in all connections made here, so two of them share the index name while
    // having separate ranges. The connection is returned so that a test can read its sides again
    // after a renaming.
    Olist_ptr ranges = Olist_create();
    Olist_append(ranges, range("i", atom("N")));
    ParamTeskConnection_ptr conn =
        ParamTeskConnection_create(env, sub_port(atom("i"), port), right, guard, ranges);
    TeskComponent_add_param_connection(c, conn);
    return conn;
  }
  bool is_index_declared(TeskComponent_ptr c, const char* name) {
    // Indexes are entered as defines, not as variables, and so they have to be looked up as
    // defines.
    return TeskComponent_is_symbol_define(c, atom(name));
  }
  static std::set<node_ptr> members(Set_t set) {
    // The set is ordered by node address, so it is fit for comparing contents but says nothing
    // about the order in the original set.
    std::set<node_ptr> result;
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      result.insert(static_cast<node_ptr>(Set_GetMember(set, it)));
    }
    return result;
  }
  static std::vector<node_ptr> elements(NodeList_ptr list) {
    // Keeps the order of the list; the tests rely on it to tell which fresh name belongs to which
    // range.
    std::vector<node_ptr> result;
    for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      result.push_back(NodeList_get_elem_at(list, it));
    }
    return result;
  }

  TeskSpec_ptr spec = nullptr;
};

TEST_F(ParamIndexesTest, ConnectionIndexesAreDeclaredForACheckAndRemovedAfter) {
  TeskComponent_ptr c = add_component("C");
  ParamTeskConnection_ptr conn = connect(c, "p", big_or_over("j", "i"));
  SymbTable_ptr st = TeskComponent_get_symb_table(c);

  // Two names are expected: i from the range of the connection and j from the operator inside its
  // right side. The call can raise an error, for instance on a name that is already taken, and so
  // it runs under ok().
  ASSERT_TRUE(ok([&] {
    TeskParamUtil_add_param_connection_indexes_to_symbtable(st, TESK_COMPONENT_INTERNAL_LAYER,
                                                            conn);
  }));
  EXPECT_TRUE(is_index_declared(c, "i"));
  EXPECT_TRUE(is_index_declared(c, "j"));
  // A placeholder integer: the body is the number 1.
  EXPECT_EQ(TeskComponent_get_define_body(c, atom("i")), num(1));
  // Removal is given the same table, layer and connection as the declaration, from which it finds
  // the same names again.
  TeskParamUtil_remove_param_connection_indexes_from_symbtable(st, TESK_COMPONENT_INTERNAL_LAYER,
                                                               conn);
  EXPECT_FALSE(is_index_declared(c, "i"));
  EXPECT_FALSE(is_index_declared(c, "j"));

  IterationBound_ptr bound =
      ITERATION_BOUND(Oiter_element(Olist_first(ParamTeskConnection_get_iteration_bounds(conn))));
  EXPECT_EQ(TeskParamUtil_parse_iter_bound(bound), atom("i"));
}

TEST_F(ParamIndexesTest, SharedIndexNameIsCollectedOnceAndDeclaredOnce) {
  TeskComponent_ptr c = add_component("C");
  connect(c, "p", atom("x"));
  connect(c, "s", elem("r", atom("i")));
  // Both connections range over i, but the result is a set and holds i once. Declaring it once per
  // connection would run into the name already being declared.
  Set_t indexes = TeskParamUtil_get_all_indexes_from_component(c);
  EXPECT_EQ(members(indexes), std::set<node_ptr>{atom("i")});
  Set_ReleaseSet(indexes);

  ASSERT_TRUE(ok([&] { TeskParamUtil_add_all_indexes_to_component_symbtable(c); }));
  EXPECT_TRUE(is_index_declared(c, "i"));
  // A single removal is enough, although two connections use the name.
  TeskParamUtil_remove_all_indexes_to_component_symbtable(c);
  EXPECT_FALSE(is_index_declared(c, "i"));
}

TEST_F(ParamIndexesTest, IndexNamedLikeADeclaredSymbolIsRefused) {
  TeskComponent_ptr c = add_component("C");
  // i is an ordinary parameter here, so declaring it as an index as well is an error and does not
  // silently hide the parameter.
  declare(c, parameter("i", integer()));
  connect(c, "p", atom("x"));
  EXPECT_FALSE(ok([&] { TeskParamUtil_add_all_indexes_to_component_symbtable(c); }));
}

TEST_F(ParamIndexesTest, RenamingGivesEveryRangeItsOwnFreshName) {
  TeskComponent_ptr c = add_component("C");
  declare(c, parameter("N", integer()));
  ParamTeskConnection_ptr first = connect(c, "p", big_or_over("j", "i"));
  ParamTeskConnection_ptr second = connect(c, "s", elem("r", atom("i")));
  // A plain connection and a contract guarantee with iterative operators.
  TeskComponent_add_connection(c, fresh(TESK_CONNECTION, atom("o"), big_or_over("j", "k")));
  // In this guarantee j is bound by the operator and k by nothing, so the renaming must replace j
  // and leave k alone.
  TeskContract_ptr contract = TeskContract_create(env);
  TeskContract_set_id(contract, atom("g"));
  TeskContract_set_assumption(contract, node(TRUE, nullptr, nullptr));
  TeskContract_set_guarantee(contract, big_or_over("j", "k"));
  TeskComponent_add_contract(c, contract);

  NodeList_ptr names = TeskParamUtil_rename_all_indexes(spec);
  std::vector<node_ptr> fresh_names = elements(names);
  // The list can go once its elements are copied out: the nodes belong to the node manager and not
  // to the list.
  NodeList_destroy(names);
  ASSERT_EQ(fresh_names.size(), 5u);  // i, j of the first; i of the second; j twice more
  EXPECT_EQ(std::set<node_ptr>(fresh_names.begin(), fresh_names.end()).size(), 5u);
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  for (node_ptr n : fresh_names) {
    EXPECT_EQ(print(n).rfind("__index_", 0), 0u) << print(n);
    // Renaming hands out names without declaring them; a check that needs them as symbols has to
    // declare them itself.
    EXPECT_FALSE(SymbTable_is_symbol_declared(st, n));
    EXPECT_NE(n, atom("i"));
    EXPECT_NE(n, atom("j"));
  }

  // sub[i].p := big_or(j..., q[j] & r[i]): i's new name in r[...], j's in q[...].
  node_ptr i1 = IterationBound_get_index_var(
      ITERATION_BOUND(Oiter_element(Olist_first(ParamTeskConnection_get_iteration_bounds(first)))));
  // The names come in the order in which the ranges are met: first the range of the connection,
  // then the operators in its right side. So 0 is i and 1 is j of the first connection, and 2 is i
  // of the second.
  EXPECT_EQ(i1, fresh_names[0]);
  // The left side must follow its range. If only the range were renamed, sub[i] would refer to an
  // index that no longer exists.
  EXPECT_EQ(ParamTeskConnection_get_left_side(first), sub_port(i1, "p"));
  node_ptr j1 = fresh_names[1];
  // The expected formula is built from the new names with shared nodes, so equality by address
  // means that the body and both bounds of the operator were rewritten alike.
  EXPECT_EQ(ParamTeskConnection_get_right_side(first),
            node(TESK_BIG_OR, node(AND, elem("q", j1), elem("r", i1)),
                 node(CONS, node(LE, num(0), j1), node(LT, j1, atom("N")))));
  node_ptr i2 = IterationBound_get_index_var(ITERATION_BOUND(
      Oiter_element(Olist_first(ParamTeskConnection_get_iteration_bounds(second)))));
  EXPECT_EQ(i2, fresh_names[2]);
  EXPECT_EQ(ParamTeskConnection_get_right_side(second), elem("r", i2));

  EXPECT_FALSE(TeskNode_is_var_in_formula(TeskContract_get_guarantee(contract), atom("j")));
  // A connection node has its target on the left and its source on the right, so cdr gives the
  // source.
  node_ptr source =
      cdr(static_cast<node_ptr>(Oiter_element(Olist_first(TeskComponent_get_connection_list(c)))));
  EXPECT_FALSE(TeskNode_is_var_in_formula(source, atom("j")));
  // k is bound by no range, so it is not an index and keeps its name.
  EXPECT_TRUE(TeskNode_is_var_in_formula(source, atom("k")));
}

TEST_F(ParamIndexesTest, RenamingMovesAContractRefinementToTheNewHeader) {
  TeskComponent_ptr c = add_component("C");
  ParamTeskContract_ptr k =
      ParamTeskContract_create(env, atom("k"), atom("i"), atom("a"), atom("g"), nullptr,
                               IterationBound_create(env, range("i", atom("N"))));
  TeskComponent_add_param_contract(c, k);
  // This refiner has no range of its own, hence the null; its i is the index of the contract. That
  // is why one fresh name is expected and why it must turn up in both places.
  node_ptr refiner =
      node(TESK_PARAM_REFINEDBY_BODY, dot(elem("sub", atom("i")), atom("c")), nullptr);
  Set_t refiners = Set_AddMember(Set_MakeEmpty(), refiner);
  // The key is the header node as it is before the renaming, with i in it. Once the index changes
  // the header is a different node, and a refinement left under the old key would no longer be
  // found.
  TeskComponent_add_param_refinedby(c, ParamTeskContract_get_header_node(k), refiners);

  NodeList_ptr names = TeskParamUtil_rename_all_indexes(spec);
  ASSERT_EQ(NodeList_get_length(names), 1u);
  node_ptr renamed = elements(names)[0];
  NodeList_destroy(names);

  // The header is asked for again after the renaming, so this looks under the new key.
  Set_t moved =
      TeskComponent_get_param_contract_refinement(c, ParamTeskContract_get_header_node(k));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(members(moved),
            std::set<node_ptr>{
                node(TESK_PARAM_REFINEDBY_BODY, dot(elem("sub", renamed), atom("c")), nullptr)});
}

TEST_F(ParamIndexesTest, RenamingReachesRangedRefinersAndAssertions) {
  TeskComponent_ptr c = add_component("C");
  // g refined by sub[j].c for 0 <= j < N; assertion a := big_or over j.
  node_ptr refiner = node(TESK_PARAM_REFINEDBY_BODY, dot(elem("sub", atom("j")), atom("c")),
                          range("j", atom("N")));
  // The contract is named by a plain id without an index, so its key stays the same; only the
  // member of the set changes.
  TeskComponent_add_refinedby(c, atom("g"), Set_AddMember(Set_MakeEmpty(), refiner));
  // The assertion is a LTLSPEC node whose left child pairs the name with the formula, so
  // cdr(car(assertion)) below is the formula.
  TeskComponent_add_ltlspec(
      c, fresh(LTLSPEC, fresh(CONS, atom("a"), big_or_over("j", "k")), nullptr), false);

  NodeList_ptr names = TeskParamUtil_rename_all_indexes(spec);
  std::vector<node_ptr> fresh_names = elements(names);
  NodeList_destroy(names);
  // Two separate ranges use j, one in the refiner and one in the assertion, and they receive
  // different names. The refinement comes first in the list.
  ASSERT_EQ(fresh_names.size(), 2u);
  node_ptr j = fresh_names[0];
  Set_t refiners = static_cast<Set_t>(find_assoc(TeskComponent_get_refine_assoc(c), atom("g")));
  EXPECT_EQ(members(refiners),
            std::set<node_ptr>{node(TESK_PARAM_REFINEDBY_BODY, dot(elem("sub", j), atom("c")),
                                    node(CONS, node(LE, num(0), j), node(LT, j, atom("N"))))});
  node_ptr assertion =
      static_cast<node_ptr>(Oiter_element(Olist_first(TeskComponent_get_ltlspec_list(c))));
  EXPECT_FALSE(TeskNode_is_var_in_formula(cdr(car(assertion)), atom("j")));
  EXPECT_TRUE(TeskNode_is_var_in_formula(cdr(car(assertion)), fresh_names[1]));
  // The lookup by name must return the same renamed formula as the list of assertions, so neither
  // may keep the old one.
  EXPECT_EQ(TeskComponent_get_assertion(c, atom("a"), 1), cdr(car(assertion)));
}

TEST_F(ParamIndexesTest, RenamedIndexesReadBackInTheUsersNames) {
  TeskComponent_ptr c = add_component("C");
  declare(c, parameter("N", integer()));
  ParamTeskConnection_ptr conn = connect(c, "p", big_or_over("j", "i"));
  node_ptr refiner = node(TESK_PARAM_REFINEDBY_BODY, dot(elem("sub", atom("j")), atom("c")),
                          range("j", atom("N")));
  TeskComponent_add_refinedby(c, atom("g"), Set_AddMember(Set_MakeEmpty(), refiner));
  // Both sides are kept as first written, since the renaming replaces them inside the connection.
  const node_ptr left = ParamTeskConnection_get_left_side(conn);
  const node_ptr right = ParamTeskConnection_get_right_side(conn);

  // Collects, during the renamings, what the fresh names stand for. It has to be the same table in
  // both rounds, or the second could not lead back beyond the names of the first.
  hash_ptr originals = new_assoc();
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  auto refiner_now = [&] {
    auto* set = static_cast<Set_t>(find_assoc(TeskComponent_get_refine_assoc(c), atom("g")));
    // Fetched anew at each call, because a renaming changes the member. The set holds exactly one
    // refiner, so its first element is the one wanted.
    return *members(set).begin();
  };
  // A second renaming (a second check of the same model) renames the fresh
  // names again; both lead back to what was written.
  for (int round = 0; round < 2; ++round) {
    NodeList_destroy(TeskParamUtil_rename_all_indexes(spec, originals));
    // Makes sure that something was renamed; without this, restoring would pass trivially on an
    // untouched formula. In the second round the name goes from j over a first fresh name to a
    // second, and one call to restore must reach j.
    ASSERT_NE(refiner_now(), refiner) << round;
    ASSERT_NE(ParamTeskConnection_get_right_side(conn), right) << round;
    EXPECT_EQ(TeskParamUtil_restore_index_names(nodes, originals, refiner_now()), refiner) << round;
    EXPECT_EQ(TeskParamUtil_restore_index_names(nodes, originals,
                                                ParamTeskConnection_get_left_side(conn)),
              left)
        << round;
    EXPECT_EQ(TeskParamUtil_restore_index_names(nodes, originals,
                                                ParamTeskConnection_get_right_side(conn)),
              right)
        << round;
  }
  // What no renaming touched stays as it is.
  EXPECT_EQ(TeskParamUtil_restore_index_names(nodes, originals, elem("q", atom("k"))),
            elem("q", atom("k")));
  free_assoc(originals);
}

// The fresh names are numbered by the model, so that what a check prints
// does not depend on the session's history: each model read starts at 0, a
// copy continues where its original stands, a declared name is passed over.
TEST_F(ParamIndexesTest, FreshIndexNamesAreNumberedByTheModel) {
  TeskComponent_ptr c = add_component("C");
  declare(c, parameter("N", integer()));
  connect(c, "p", big_or_over("j", "i"));
  auto renamed = [&](TeskSpec_ptr model) {
    NodeList_ptr names = TeskParamUtil_rename_all_indexes(model);
    std::vector<node_ptr> result = elements(names);
    NodeList_destroy(names);
    return result;
  };
  // The range of the connection is met first, so i becomes __index_0 and j from the right side
  // __index_1.
  const std::vector<node_ptr> first{atom("__index_0"), atom("__index_1")};
  EXPECT_EQ(renamed(spec), first);
  TeskSpec_ptr copy = TeskSpec_copy(spec);
  // The original has used up 0 and 1, and the copy takes over that position, so its next name is
  // 2.
  EXPECT_EQ(TeskParamUtil_fresh_index_name(copy, TeskSpec_get_component(copy, atom("C"))),
            atom("__index_2"));
  TeskSpec_destroy(copy);

  // Created beside the fixture's spec, in the same environment. It starts at 0 again, which shows
  // that the numbering is tied to the spec and not to the environment.
  TeskSpec_ptr other = TeskSpec_create(env);
  TeskComponent_ptr d = component("D");
  TeskSpec_add_component(other, d);
  declare(d, parameter("N", integer()));
  connect(d, "p", big_or_over("j", "i"));
  EXPECT_EQ(renamed(other), first);
  TeskSpec_ptr again = TeskSpec_create(env);
  TeskComponent_ptr e = component("E");
  TeskSpec_add_component(again, e);
  declare(e, parameter("__index_0", integer()));
  // The name with number 0 is declared as a parameter of the component, so it is skipped although
  // no renaming has used it.
  EXPECT_EQ(TeskParamUtil_fresh_index_name(again, e), atom("__index_1"));
  TeskSpec_destroy(other);
  TeskSpec_destroy(again);
}

TEST_F(ParamIndexesTest, ArchitectureParametersAreThoseShapingTheArchitecture) {
  TeskComponent_ptr c = add_component("C");
  for (const char* p : {"N", "M", "K", "L", "U"}) declare(c, parameter(p, integer()));
  // D is only reached through a guard.
  TeskComponent_declare_interface_define(c, define("D", node(GT, atom("M"), num(1))));
  // Two ports guarded by N: N once.
  TeskComponent_add_param_port(c, fresh(TESK_PARAM_PORT, port(TESK_DIRECTION_INPUT, "x", boolean()),
                                        node(GT, atom("N"), num(0))));
  TeskComponent_add_param_port(c, fresh(TESK_PARAM_PORT, port(TESK_DIRECTION_INPUT, "y", boolean()),
                                        node(GT, atom("N"), num(1))));
  // An array of subcomponents of size K.
  node_ptr decl = fresh(TESK_SUB_ARRAY, fresh(CONS, atom("sub"), atom("T")),
                        fresh(ARRAY_TYPE, fresh(TWODOTS, num(0), atom("K")), boolean()));
  // The parameter sits in the upper bound of the array type, which is where the size of a
  // subcomponent array is held.
  Olist_append(TeskComponent_get_param_sub_list(c), fresh(TESK_PARAM_SUB, decl, nullptr));
  // A connection guarded by D, over 0 <= i < L, reading U outside the guard and bounds.
  Olist_ptr ranges = Olist_create();
  Olist_append(ranges, range("i", atom("L")));
  // L counts through the range and D through the guard. U is the right side, a value carried by
  // the connection, which does not affect how many connections there are.
  TeskComponent_add_param_connection(
      c, ParamTeskConnection_create(env, sub_port(atom("i"), "p"), atom("U"), atom("D"), ranges));
  // A guarantee iterating up to P.
  declare(c, parameter("P", integer()));
  TeskContract_ptr contract = TeskContract_create(env);
  TeskContract_set_id(contract, atom("g"));
  TeskContract_set_assumption(contract, node(TRUE, nullptr, nullptr));
  // P bounds the operator and is collected, while U in its body is not, just as in the connection
  // above.
  TeskContract_set_guarantee(contract, node(TESK_BIG_AND, atom("U"), range("j", atom("P"))));
  TeskComponent_add_contract(c, contract);
  // A parameter of another type, used nowhere.
  TeskComponent_ptr t = add_component("T");
  declare(t, parameter("W", integer()));

  Set_t params = ArchParameterCollector_collect(spec);
  // The names are qualified by the component type, C.N and not N. U and T.W are left out, since
  // neither occurs in a guard, a size or a range bound.
  EXPECT_EQ(members(params),
            (std::set<node_ptr>{dot(atom("C"), atom("N")), dot(atom("C"), atom("M")),
                                dot(atom("C"), atom("K")), dot(atom("C"), atom("L")),
                                dot(atom("C"), atom("P"))}));
  Set_ReleaseSet(params);
}

TEST_F(ParamIndexesTest, UnknownSubcomponentDeclarationIsUnreachable) {
  TeskComponent_ptr c = add_component("C");
  // The declaration is a bare pair of name and type, without the TESK_SUB_ARRAY node of the test
  // above, a shape that the collector does not accept.
  Olist_append(TeskComponent_get_param_sub_list(c),
               fresh(TESK_PARAM_SUB, fresh(CONS, atom("sub"), atom("T")), nullptr));
  // The collector ends the process with status 4 here. EXPECT_EXIT runs the call in a child
  // process, so the test program itself goes on.
  EXPECT_EXIT(ArchParameterCollector_collect(spec), ::testing::ExitedWithCode(4), "");
}

}  // namespace
