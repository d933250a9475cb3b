/*
 * Contracts and components are built here directly from nodes, without parsing any text, and the
 * tests check how they store, rewrite and print what they are given. Expected formulas are mostly
 * compared by pointer, which works because node() and atom() return shared nodes; fresh() makes
 * unshared ones for the cases that test sharing. A contract, operation or constraint given to a
 * component goes away with it, while contracts used alone are destroyed by the test. Tests that
 * change a component check its lists and its lookup tables together, since both must tell the same
 * story.
 */
#include "tesk/core/TeskContract.h"

#include <cstring>

#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskComponent.h"
#include "korvu/core/hrc/HrcNode.h"
#include "tesk_test_env.h"

namespace {

class TeskContractTest : public TeskTest {
 protected:
  // Creation takes just the two formulas, so the name is set afterwards. The caller owns the
  // result unless it is added to a component.
  TeskContract_ptr contract(const char* name, node_ptr assumption, node_ptr guarantee) {
    TeskContract_ptr k = TeskContract_create_from_assertions(env, assumption, guarantee);
    TeskContract_set_id(k, atom(name));
    return k;
  }
  // Printing writes to a FILE, so the text goes through a temporary one that is flushed and
  // rewound before it is read back.
  std::string printed_contract(TeskContract_ptr k) {
    FILE* f = tmpfile();
    TeskContract_print(k, f);
    fflush(f);
    rewind(f);
    std::string text;
    // ch is an int because EOF must stay distinct from every byte value. A char could confuse the
    // two and end the text early.
    for (int ch; (ch = fgetc(f)) != EOF;) text += static_cast<char>(ch);
    fclose(f);
    return text;
  }
  node_ptr gt0(node_ptr e) { return node(GT, e, num(0)); }
};

TEST_F(TeskContractTest, NormalisedGuaranteeIsAssumptionImpliesGuarantee) {
  node_ptr g = node(G, atom("p"), nullptr);
  TeskContract_ptr plain = contract("k", atom("a"), g);
  TeskContract_ptr unconditional = contract("u", ExprMgr_true(wff_env_expr_mgr(env)), g);
  // With the assumption a, the result is the implication a -> g. With the assumption TRUE the
  // implication simplifies to g itself, the same node and not a copy.
  EXPECT_EQ(TeskContract_get_norm_guarantee(plain),
            ExprMgr_implies(wff_env_expr_mgr(env), atom("a"), g));
  EXPECT_EQ(TeskContract_get_norm_guarantee(unconditional), g);
  TeskContract_destroy(plain);
  TeskContract_destroy(unconditional);
}

TEST_F(TeskContractTest, NamedPropertiesFollowTheTimeDomain) {
  // The option has to be registered before its value can be read or changed, and it starts as true
  // here.
  OptsHandler_register_bool_option(opts(), "tesk_discrete_time", true, true);
  TeskContract_ptr k = contract("c", atom("a"), atom("g"));
  // A named property is a node with the formula on the left and the name on the right. The name is
  // the contract's id followed by a suffix for the part, so c gives c_guarantee.
  node_ptr named = TeskContract_get_named_guarantee(k);
  EXPECT_EQ(node_get_type(named), LTLSPEC);
  EXPECT_EQ(car(named), atom("g"));
  EXPECT_EQ(print(cdr(named)), "c_guarantee");
  EXPECT_EQ(print(cdr(TeskContract_get_named_norm_guarantee(k))), "c_norm_guarantee");

  // An element of a contract array keeps its indexes after the suffix.
  TeskContract_set_id(k, node(ARRAY, node(ARRAY, atom("c"), num(1)), num(2)));
  EXPECT_EQ(print(cdr(TeskContract_get_named_assumption(k))), "c_assumption[1][2]");

  // The same contract now gives a property of another type, so the time domain is read at each
  // call and not fixed when the contract is created.
  OptsHandler_set_bool_option_value(opts(), "tesk_discrete_time", false);
  EXPECT_EQ(node_get_type(TeskContract_get_named_guarantee(k)), 8011);  // HRELTL property
  TeskContract_destroy(k);
}

TEST_F(TeskContractTest, PrintingKeepsAssertionNamesUntilTheFormulaIsReplaced) {
  TeskContract_ptr k = contract("k", atom("a"), atom("g"));
  // The contract receives both the assertion's name and its formula. Printing writes safe and not
  // g & h.
  TeskContract_set_guarantee_with_assertion(k, atom("safe"), node(AND, atom("g"), atom("h")));
  EXPECT_TRUE(TeskContract_is_guarantee_assertion(k));
  EXPECT_EQ(printed_contract(k), "CONTRACT k\nassume:\na;\nguarantee:\nsafe;\n");
  // The copy keeps the assertion name as well and has to be destroyed on its own.
  TeskContract_ptr copy = TeskContract_copy(k);
  EXPECT_EQ(printed_contract(copy), "CONTRACT k\nassume:\na;\nguarantee:\nsafe;\n");
  // Setting a bare formula also drops the name. If the name stayed, the contract would print safe
  // for a formula that is no longer the one behind it.
  TeskContract_set_guarantee(k, atom("g"));
  EXPECT_FALSE(TeskContract_is_guarantee_assertion(k));
  EXPECT_EQ(printed_contract(k), "CONTRACT k\nassume:\na;\nguarantee:\ng;\n");
  TeskContract_destroy(copy);
  TeskContract_destroy(k);
}

// Connections are applied in a single pass over the list, so a replacement introduced by one is
// rewritten by those declared after it, not by those before it.
TEST_F(TeskContractTest, ConnectionsApplyInDeclarationOrder) {
  node_ptr a = atom("a");
  node_ptr b = atom("b");
  node_ptr c = atom("c");
  node_ptr b_from_a = node(TESK_CONNECTION, b, a);
  node_ptr c_from_b1 = node(TESK_CONNECTION, c, node(PLUS, b, num(1)));

  TeskComponent_ptr forward = component("F");
  TeskComponent_add_connection(forward, b_from_a);
  TeskComponent_add_connection(forward, c_from_b1);
  // From c > 0, the connection of b finds nothing to replace, then c becomes b + 1. The pass is
  // over, so b stays although it is connected to a.
  EXPECT_EQ(TeskComponent_apply_connection(forward, gt0(c)), gt0(node(PLUS, b, num(1))));

  TeskComponent_ptr backward = component("B");
  TeskComponent_add_connection(backward, c_from_b1);
  TeskComponent_add_connection(backward, b_from_a);
  // With the order reversed, c becomes b + 1 first and the connection of b then turns that into a
  // + 1.
  EXPECT_EQ(TeskComponent_apply_connection(backward, gt0(c)), gt0(node(PLUS, a, num(1))));

  // An unconnected port stays; an expression without connected ports is
  // returned as it is.
  node_ptr other = gt0(atom("d"));
  EXPECT_EQ(TeskComponent_apply_connection(backward, other), other);
  EXPECT_TRUE(TeskComponent_is_refined(backward));

  // An update must reach both the association table and the list that apply_connection walks: the
  // lookup gives e, and c > 0 now becomes e + 1 > 0.
  TeskComponent_update_connection(backward, b, atom("e"));
  EXPECT_EQ(find_assoc(TeskComponent_get_connection_assoc(backward), b), atom("e"));
  EXPECT_EQ(TeskComponent_apply_connection(backward, gt0(c)), gt0(node(PLUS, atom("e"), num(1))));
  // Removal takes the connection out of the list and its target out of the table, leaving just the
  // one for b.
  TeskComponent_remove_connection(backward, c_from_b1);
  EXPECT_EQ(Olist_get_size(TeskComponent_get_connection_list(backward)), 1);
  EXPECT_EQ(find_assoc(TeskComponent_get_connection_assoc(backward), c), nullptr);
  TeskComponent_destroy(forward);
  TeskComponent_destroy(backward);
}

TEST_F(TeskContractTest, ArrayInstancesAreFoundByIndexOrByAnyIndex) {
  TeskComponent_ptr c = component("C");
  TeskComponent_define_array_var(c, atom("a"), atom("T"), 3);
  TeskComponent_declare_sub(c, sub("s", "U"));
  // The array of size 3 is stored as three separate instances, a[0] to a[2], and s is the fourth.
  EXPECT_EQ(Olist_get_size(TeskComponent_get_sub_list(c)), 4);
  EXPECT_EQ(TeskComponent_get_sub_type_name(c, node(ARRAY, atom("a"), num(2))), atom("T"));
  // An index that is not a number matches the array as a whole, while a number must be that of an
  // existing element, so a[5] finds nothing.
  EXPECT_EQ(TeskComponent_get_sub_type_name(c, node(ARRAY, atom("a"), atom("i"))), atom("T"));
  EXPECT_EQ(TeskComponent_get_sub_type_name(c, node(ARRAY, atom("a"), num(5))), nullptr);
  // A name with an empty left side of the dot is looked up like the plain name.
  EXPECT_EQ(TeskComponent_get_sub_type_name(c, node(DOT, nullptr, atom("s"))), atom("U"));
  EXPECT_EQ(TeskComponent_get_sub_type_name(c, atom("t")), nullptr);
  Set_t types = TeskComponent_get_sub_component_types(c);
  // Types are counted once each: three instances of T and one of U give 2. The set belongs to the
  // caller.
  EXPECT_EQ(Set_GiveCardinality(types), 2);
  Set_ReleaseSet(types);
  // Any index still finds the array once its first element is gone, and
  // finds nothing once every element is.
  TeskComponent_ptr t = component("T");
  const node_ptr any = node(ARRAY, atom("a"), node(MINUS, atom("i"), num(1)));
  // a[0] is removed first because a lookup that tried just the first element would now fail,
  // although a[1] and a[2] are still there.
  TeskComponent_remove_sub(c, t, node(ARRAY, atom("a"), num(0)));
  EXPECT_EQ(TeskComponent_get_sub_type_name(c, any), atom("T"));
  TeskComponent_remove_sub(c, t, node(ARRAY, atom("a"), num(1)));
  TeskComponent_remove_sub(c, t, node(ARRAY, atom("a"), num(2)));
  EXPECT_EQ(TeskComponent_get_sub_type_name(c, any), nullptr);
  TeskComponent_destroy(t);
  TeskComponent_destroy(c);
}

TEST_F(TeskContractTest, ContractIdsListRefinersAfterEachContract) {
  TeskComponent_ptr c = component("C");
  TeskComponent_add_contract(c, contract("c", atom("a"), atom("g")));
  TeskComponent_add_contract(c, contract("d", atom("a"), atom("g")));
  Set_t refiners = Set_MakeEmpty();
  refiners = Set_AddMember(refiners, node(DOT, atom("s1"), atom("c1")));
  refiners = Set_AddMember(refiners, node(DOT, atom("s2"), atom("c2")));
  // Here c is refined by two contracts of subcomponents and d by none, so their ids must appear
  // between those of c and those of d.
  TeskComponent_add_refinedby(c, atom("c"), refiners);
  TeskComponent_add_ltlspec(c, fresh(LTLSPEC, fresh(DEFINE, atom("as1"), atom("a")), nullptr),
                            false);
  TeskComponent_add_ltlspec(c, fresh(LTLSPEC, fresh(DEFINE, atom("rs1"), atom("g")), nullptr),
                            true);

  char* ids = TeskComponent_get_contract_ids_as_string(c);
  EXPECT_STREQ(ids,
               "c.ASSUMPTION,c.GUARANTEE,s1.c1.ASSUMPTION,s1.c1.GUARANTEE,s2.c2.ASSUMPTION,"
               "s2.c2.GUARANTEE,d.ASSUMPTION,d.GUARANTEE");
  MMfree(ids);
  char* all = TeskComponent_get_contract_and_ltlspec_ids_as_string(c);
  // The last 8 characters are exactly ",as1,rs1", so the assertion names come after all the
  // contract ids, the one added with false before the one added with true.
  EXPECT_STREQ(all + strlen(all) - 8, ",as1,rs1");
  MMfree(all);

  TeskContract_ptr k = TeskComponent_get_contract(c, atom("c"));
  EXPECT_TRUE(TeskComponent_is_contract_refined(c, k));
  // The component returns the very set it was given, which is why the test does not release
  // refiners.
  EXPECT_EQ(TeskComponent_get_contract_refinement(c, k), refiners);
  EXPECT_FALSE(TeskComponent_is_contract_refined(c, TeskComponent_get_contract(c, atom("d"))));
  EXPECT_TRUE(TeskComponent_has_contract_refinement(c));
  // The last argument works the other way round from the one of add_ltlspec: rs1 was added with
  // true and is not found with 1, whereas as1 was added with false and is.
  EXPECT_EQ(TeskComponent_get_assertion(c, atom("rs1"), 1), nullptr);
  EXPECT_EQ(TeskComponent_get_assertion(c, atom("rs1"), 0), atom("g"));
  EXPECT_EQ(TeskComponent_get_assertion(c, atom("as1"), 1), atom("a"));

  // Clearing the contracts must clear the refinements too, as those are recorded per contract.
  TeskComponent_clear_contracts(c);
  EXPECT_TRUE(Olist_is_empty(TeskComponent_get_contract_list(c)));
  EXPECT_FALSE(TeskComponent_has_contract_refinement(c));
  TeskComponent_destroy(c);
}

TEST_F(TeskContractTest, ConstraintAloneMakesARefinedLeaf) {
  TeskComponent_ptr c = component("C");
  EXPECT_FALSE(TeskComponent_is_refined(c));
  TeskComponent_add_constraint(c, atom("p"));
  // The constraint starts as TRUE, and adding p gives p itself, not a conjunction with TRUE.
  EXPECT_EQ(TeskComponent_get_constraint(c), atom("p"));
  EXPECT_TRUE(TeskComponent_is_refined(c));
  // Being a leaf depends on having no subcomponents, so a component can be a leaf and refined at
  // once.
  EXPECT_TRUE(TeskComponent_is_leaf(c));
  TeskComponent_destroy(c);
}

TEST_F(TeskContractTest, OperationsAreFoundOnlyByPlainName) {
  TeskComponent_ptr c = component("C");
  TeskOperation_ptr op = TeskOperation_create(env, operation(TESK_PROVIDED, "op", {}, void_type()));
  TeskComponent_add_operation(c, op);
  EXPECT_EQ(TeskComponent_get_operation(c, atom("op")), op);
  // A qualified name is not matched by its last part: a.op finds nothing although op exists.
  EXPECT_EQ(TeskComponent_get_operation(c, node(DOT, atom("a"), atom("op"))), nullptr);
  EXPECT_TRUE(TeskComponent_is_symbol_operation(c, atom("op")));
  TeskComponent_destroy(c);
}

TEST_F(TeskContractTest, NormalisationSharesEveryMember) {
  TeskComponent_ptr c = component("C");
  // The formulas are made of unshared nodes, equal in structure to the shared ones but at other
  // addresses. Each comparison below would fail without the normalisation.
  TeskComponent_add_contract(
      c, contract("k", fresh(AND, atom("a"), atom("b")), fresh(G, atom("g"), nullptr)));
  node_ptr connection = fresh(TESK_CONNECTION, atom("x"), fresh(PLUS, atom("y"), num(1)));
  TeskComponent_add_connection(c, connection);
  TeskComponent_set_constraint(c, fresh(NOT, atom("p"), nullptr));
  TeskComponent_normalize(c);

  TeskContract_ptr k = TeskComponent_get_contract(c, atom("k"));
  EXPECT_EQ(TeskContract_get_assumption(k), node(AND, atom("a"), atom("b")));
  EXPECT_EQ(TeskContract_get_guarantee(k), node(G, atom("g"), nullptr));
  auto* normalized =
      static_cast<node_ptr>(Oiter_element(Olist_first(TeskComponent_get_connection_list(c))));
  // A connection is held both in the list and in the table keyed by its target, and both have to
  // end up with the shared nodes.
  EXPECT_EQ(normalized, node(TESK_CONNECTION, atom("x"), node(PLUS, atom("y"), num(1))));
  EXPECT_EQ(find_assoc(TeskComponent_get_connection_assoc(c), atom("x")),
            node(PLUS, atom("y"), num(1)));
  EXPECT_EQ(TeskComponent_get_constraint(c), node(NOT, atom("p"), nullptr));
  TeskComponent_destroy(c);
}

TEST_F(TeskContractTest, BehaviourIsMadeOnFirstUse) {
  TeskComponent_ptr c = component("C");
  // A null init adds nothing, so no behaviour is made for it. The fairness condition p is the
  // first real content and creates one.
  TeskComponent_add_init(c, nullptr);
  EXPECT_FALSE(TeskComponent_has_behaviour(c));
  TeskComponent_add_fairness(c, atom("p"));
  EXPECT_TRUE(TeskComponent_has_behaviour(c));
  EXPECT_EQ(TeskComponent_get_stutter_var(c), atom("stutter"));
  // The resolved form puts the name under a dot with an empty left side, the same shape the
  // constraint test below uses for p.
  EXPECT_EQ(TeskComponent_get_stutter_var_resolved(c), dot(nullptr, atom("stutter")));
  EXPECT_EQ(cdr(TeskComponent_get_stutter_var_with_type(c)), boolean());
  TeskComponent_constraint2behaviour(c);  // TRUE: nothing to do
  EXPECT_TRUE(ExprMgr_is_true(wff_env_expr_mgr(env), TeskComponent_get_constraint(c)));
  TeskComponent_destroy(c);
}

TEST_F(TeskContractTest, ConstraintBecomesATableauBehaviour) {
  TeskComponent_ptr c = component("C");
  node_ptr p = port(TESK_DIRECTION_OUTPUT, "p", boolean());
  // p is declared both as a symbol and as an interface variable before the constraint mentions it,
  // so that the conversion can find its type.
  TeskComponent_declare_symbol(c, p);
  TeskComponent_declare_interface_var(c, p);
  TeskComponent_set_constraint(c, node(G, dot(nullptr, atom("p")), nullptr));
  // ok() reports whether the conversion completed, so a failure is shown with its messages before
  // the behaviour is looked at.
  ASSERT_TRUE(ok([&] { TeskComponent_constraint2behaviour(c); })) << errors();
  EXPECT_TRUE(ExprMgr_is_true(wff_env_expr_mgr(env), TeskComponent_get_constraint(c)));
  ASSERT_TRUE(TeskComponent_has_behaviour(c));
  HrcNode_ptr behaviour = TeskComponent_get_behaviour(c);
  EXPECT_FALSE(Oiter_is_end(HrcNode_get_trans_exprs_iter(behaviour)));
  // The tableau's variables are state variables of the behaviour, recorded
  // as declarations of the component.
  int vars = 0;
  for (Oiter it = HrcNode_get_state_variables_iter(behaviour); !Oiter_is_end(it);
       it = Oiter_next(it), ++vars) {
    // A state variable is stored as a pair of name and type, so the name is its left part.
    node_ptr name = car(static_cast<node_ptr>(Oiter_element(it)));
    EXPECT_NE(TeskComponent_get_var_type(c, name), nullptr) << print(name);
    EXPECT_TRUE(TeskComponent_is_refinement_symbol(c, name)) << print(name);
  }
  // Without this the loop's checks would pass on a behaviour that has no variables.
  EXPECT_GT(vars, 0);
  TeskComponent_destroy(c);
}

}  // namespace
