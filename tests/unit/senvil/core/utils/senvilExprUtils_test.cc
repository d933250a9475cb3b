// The expression rewritings of process formulas and the flags and
// vector lists of the hybrid translations.
#include "senvil/core/utils/senvilExprUtils.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <utility>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/utils/senvilFlagsUtils.h"
#include "tests/unit/senvil/core/flow_env.h"
#include "tests/unit/senvil/core/network/network_env.h"

namespace {

// Tests the rewriting of process formulas (times, substitutions, implications, frame conditions,
// value sets), the filling and copying of flat hierarchies, and the helpers for flags and
// synchronisation vectors. Most cases build a formula from shared nodes, run one utility and
// compare either the pointer or the printed text. Tests that need types first declare their
// variables in a layer of the symbol table, since frame conditions and simplification depend on
// them. A second fixture further down replaces finite variables by their encoding bits and checks
// the result by trying every bit assignment.
class SenvilExprUtilsTest : public NetworkEnvTest {
 protected:
  node_ptr node(int kind, node_ptr l, node_ptr r) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }
  node_ptr at(node_ptr e, int t) { return ExprMgr_attime(em, e, t, nullptr); }
  SymbTable_ptr table() { return compile_env_symb_table(env); }
};

TEST_F(SenvilExprUtilsTest, ContextVariablesGoToExplicitTimes) {
  node_ptr px = dot("p", "x"), py = dot("p", "y"), qz = dot("q", "z");
  // For context p at time 0, p.x goes to time 0 and next(p.y) to time 1, with the next operator
  // gone. q.z belongs to another context and stays untimed.
  node_ptr e = node(PLUS, px, node(PLUS, ExprMgr_next(em, py, nullptr), qz));
  EXPECT_EQ(sen_vil_utils_expr_attime_context(env, e, proc("p"), 0),
            node(PLUS, at(px, 0), node(PLUS, at(py, 1), qz)));
}

TEST_F(SenvilExprUtilsTest, RetimingMovesOnlyMappedTimes) {
  node_ptr x = atom("x");
  hash_ptr map = new_assoc();
  // Keys and values hold the time plus one, so that time 0 is not stored as a null pointer. Time 1
  // would be key 2, which is absent, so x at time 1 stays where it is.
  insert_assoc(map, reinterpret_cast<void*>(1), reinterpret_cast<void*>(4));  // 0 -> 3
  node_ptr e = node(AND, at(x, 0), at(x, 1));
  EXPECT_EQ(senvil_utils_retime_expr(env, e, map), node(AND, at(x, 3), at(x, 1)));
  EXPECT_EQ(senvil_utils_retime_expr(env, nullptr, map), nullptr);
  free_assoc(map);
}

TEST_F(SenvilExprUtilsTest, ReplacementSubstitutesLeavesAndKeepsTheRest) {
  node_ptr a = atom("a"), b = atom("b"), c = atom("c");
  hash_ptr map = new_assoc();
  node_ptr e = node(AND, a, node(OR, b, a));
  // With nothing to replace, the very same node comes back.
  EXPECT_EQ(senvil_utils_replace_expr(env, e, map), e);
  // The map is keyed by node pointer, and a occurs at two depths; both occurrences must change
  // while b stays.
  insert_assoc(map, a, c);
  EXPECT_EQ(senvil_utils_replace_expr(env, e, map), node(AND, c, node(OR, b, c)));
  free_assoc(map);
}

TEST_F(SenvilExprUtilsTest, ImplicationChainsAreDistributed) {
  node_ptr a = atom("a"), b = atom("b"), c = atom("c"), d = atom("d");
  // The nested premises a and b merge into a & b, and the conjunction at the end is split: a -> (b
  // -> (c & d)) becomes ((a & b) -> c) & ((a & b) -> d).
  node_ptr premise = ExprMgr_and(em, a, b);
  node_ptr chain = node(IMPLIES, a, node(IMPLIES, b, node(AND, c, d)));
  EXPECT_EQ(sen_vil_utils_push_implications(env, chain),
            ExprMgr_and(em, node(IMPLIES, premise, c), node(IMPLIES, premise, d)));
  // A formula that is not an implication is returned as the same node, conjunction or not.
  node_ptr plain = node(AND, c, d);
  EXPECT_EQ(sen_vil_utils_push_implications(env, plain), plain);
}

TEST_F(SenvilExprUtilsTest, MembershipIsADisjunction) {
  node_ptr x = atom("x"), a = atom("a");
  // No value can equal x when the set is empty, and an empty disjunction is false.
  EXPECT_EQ(sen_vil_utils_gen_disj_eq_var(env, x, Set_MakeEmpty()), ExprMgr_false(em));
  // One member gives the bare equality, with no OR around it.
  Set_t one = Set_MakeSingleton(a);
  EXPECT_EQ(sen_vil_utils_gen_disj_eq_var(env, x, one), ExprMgr_equal(em, x, a, nullptr));
  Set_ReleaseSet(one);
}

TEST_F(SenvilExprUtilsTest, FrameConditionsFollowTheTypes) {
  auto* st = compile_env_symb_table(env);
  SymbLayer_ptr layer = SymbTable_create_layer(st, "vars", SYMB_LAYER_POS_DEFAULT);
  node_ptr b = atom("b"), a = atom("a"), c = atom("clk");
  SymbLayer_declare_state_var(layer, b, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  // The layer owns each declaration's type.
  auto integer = [&] { return SymbType_create(env, SYMB_TYPE_INTEGER, nullptr); };
  // The array symbol and its elements are declared separately: a with the bounds 0 to 1, then a[0]
  // and a[1] as state variables of their own. The frame condition is written over the elements.
  SymbLayer_declare_variable_array(layer, a, SymbType_create_array(integer(), 0, 1));
  node_ptr a0 = node(ARRAY, a, ExprMgr_number(em, 0)), a1 = node(ARRAY, a, ExprMgr_number(em, 1));
  SymbLayer_declare_state_var(layer, a0, integer());
  SymbLayer_declare_state_var(layer, a1, integer());
  SymbLayer_declare_state_var(layer, c, SymbType_create(env, SYMB_TYPE_CLOCK, nullptr));
  // The type picks the operator: <-> for a Boolean, = for integers. An array becomes one equality
  // per element, from the highest index down.
  EXPECT_EQ(printed(sen_vil_utils_create_fc(b, nullptr, false, st)), "(next(b) <-> b)");
  EXPECT_EQ(printed(sen_vil_utils_create_fc(a, nullptr, false, st)),
            "(next(a[1]) = a[1] & next(a[0]) = a[0])");
  // With no variables there is nothing to keep, so the result is plain TRUE and the guard g does
  // not appear in it.
  EXPECT_EQ(sen_vil_utils_create_fc_from_set(nullptr, false, st, Set_MakeEmpty(), atom("g")),
            ExprMgr_true(em));
  Set_t one = Set_MakeSingleton(b);
  EXPECT_EQ(printed(sen_vil_utils_create_fc_from_set(nullptr, false, st, one, atom("g"))),
            "(g -> (next(b) <-> b))");
  Set_ReleaseSet(one);
  // A clock has no frame condition: the command fails naming it.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                [&] { sen_vil_utils_create_fc(c, nullptr, false, st); }));
  EXPECT_NE(errors().find("sen_vil_utils_create_fc: unmanged var type: clk"), std::string::npos);
}

// p.x over {a, b, c} may take only a or b; p.f is a Boolean that may be
// only TRUE.
TEST_F(SenvilExprUtilsTest, EqualitiesOutsideTheValueSetsBecomeFalse) {
  SymbTable_ptr st = table();
  SymbLayer_ptr layer = SymbTable_create_layer(st, "vars", SYMB_LAYER_POS_DEFAULT);
  node_ptr a = atom("a"), b = atom("b"), c = atom("c");
  // Consing in the order c, b, a builds the list back to front, so the enumeration reads a, b, c.
  node_ptr values = nullptr;
  for (node_ptr v : {c, b, a}) {
    SymbLayer_declare_constant(layer, v);
    values = NodeMgr_cons(node_env_node_mgr(env), v, values);
  }
  node_ptr x = dot("p", "x"), y = dot("p", "y"), f = dot("p", "f"), z = dot("p", "z");
  SymbLayer_declare_state_var(layer, x, SymbType_create(env, SYMB_TYPE_ENUM, values));
  SymbLayer_declare_state_var(layer, y, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  SymbLayer_declare_state_var(layer, f, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  SymbLayer_declare_state_var(layer, z, SymbType_create(env, SYMB_TYPE_INTEGER, nullptr));
  hash_ptr map = new_assoc();
  Set_t of_x = Set_AddMember(Set_MakeSingleton(a), b);
  // The set holds the constant TRUE while the formulas below compare f with numbers, so 0 has to
  // count as FALSE and 1 as TRUE: f = 0 is outside the set, f = 1 is inside.
  Set_t of_f = Set_MakeSingleton(ExprMgr_true(em));
  insert_assoc(map, x, of_x);
  insert_assoc(map, f, of_f);
  auto eq = [&](node_ptr l, node_ptr r) { return node(EQUAL, l, r); };
  node_ptr zero = ExprMgr_number(em, 0), one = ExprMgr_number(em, 1);
  // An excluded value gives FALSE on either side of the equality, and the result is folded into
  // its surroundings: (x = c) | y becomes y, and y & !(x = c) becomes y as well. An equality
  // between two variables is kept, because y is no constant to look up in the set of x. Under EBF
  // the operand is simplified while the bounds 0..1 stay.
  struct Case {
    node_ptr formula, expected;
  } cases[] = {
      {eq(x, c), ExprMgr_false(em)},
      {eq(c, x), ExprMgr_false(em)},
      {node(OR, eq(x, c), y), y},
      {eq(x, a), eq(x, a)},
      {eq(x, y), eq(x, y)},
      {eq(f, zero), ExprMgr_false(em)},
      {eq(f, one), eq(f, one)},
      {eq(z, zero), eq(z, zero)},  // no value set
      {node(AND, y, node(NOT, eq(x, c), nullptr)), y},
      {node(EBF, eq(x, c), node(TWODOTS, zero, one)),
       node(EBF, ExprMgr_false(em), node(TWODOTS, zero, one))},
  };
  // Printed text is compared, so a case does not depend on the result being the same shared node
  // as the expected one.
  for (const Case& k : cases)
    EXPECT_EQ(printed(sen_vil_utils_simplify_formula(st, map, k.formula)), printed(k.expected))
        << printed(k.formula);
  // The map only refers to the value sets: each set is released by its own call after the table is
  // freed.
  free_assoc(map);
  Set_ReleaseSet(of_x);
  Set_ReleaseSet(of_f);
}

TEST_F(SenvilExprUtilsTest, VariablesKeepTheirValuesBetweenTwoTimes) {
  SymbTable_ptr st = table();
  SymbLayer_ptr layer = SymbTable_create_layer(st, "vars", SYMB_LAYER_POS_DEFAULT);
  node_ptr b = atom("b"), a = atom("a");
  SymbLayer_declare_state_var(layer, b, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  auto integer = [&] { return SymbType_create(env, SYMB_TYPE_INTEGER, nullptr); };
  SymbLayer_declare_variable_array(layer, a, SymbType_create_array(integer(), 0, 1));
  node_ptr a0 = node(ARRAY, a, ExprMgr_number(em, 0)), a1 = node(ARRAY, a, ExprMgr_number(em, 1));
  SymbLayer_declare_state_var(layer, a0, integer());
  SymbLayer_declare_state_var(layer, a1, integer());
  EXPECT_EQ(sen_vil_utils_encode_var_eq_set(env, Set_MakeEmpty(), 0, 2), ExprMgr_true(em));
  // The set names the array, not its elements, so the encoding has to expand a into a[1] and a[0].
  // Only times 0 and 2 are linked; the values at time 1 stay unconstrained.
  Set_t vars = Set_AddMember(Set_MakeSingleton(b), a);
  EXPECT_EQ(
      printed(sen_vil_utils_encode_var_eq_set(env, vars, 0, 2)),
      printed(ExprMgr_and(
          em, ExprMgr_and(em, node(IFF, at(b, 0), at(b, 2)), node(EQUAL, at(a1, 0), at(a1, 2))),
          node(EQUAL, at(a0, 0), at(a0, 2)))));
  Set_ReleaseSet(vars);
}

// The hierarchy's variables grow by those its sections read (at any time,
// next included), those its first assignment entry assigns and the given
// ones; a declared variable nothing uses stays out.
TEST_F(SenvilExprUtilsTest, HierarchyVariablesComeFromSectionsAssignmentsAndTheSet) {
  SymbTable_ptr st = table();
  SymbLayer_ptr layer = SymbTable_create_layer(st, "vars", SYMB_LAYER_POS_DEFAULT);
  std::vector<node_ptr> v;
  // The names get indices 0 to 6, and each but one enters by its own route: a through INIT, b and
  // c through TRANS, d through the assignment, e through the given set and g through INVAR. Only
  // f, index 5, is used nowhere, which is why the loop at the end expects k != 5.
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
    v.push_back(proc(name));
    SymbLayer_declare_state_var(layer, v.back(), SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  }
  NodeMgr_ptr nm = node_env_node_mgr(env);
  FlatHierarchy_ptr fh = FlatHierarchy_create(st);
  FlatHierarchy_set_init(fh, v[0]);
  // g occurs only at time 2; the member expected in the set is the plain variable, without its
  // time.
  FlatHierarchy_set_invar(fh, at(v[6], 2));
  FlatHierarchy_set_trans(fh, ExprMgr_iff(em, ExprMgr_next(em, v[1], st), v[2]));
  node_ptr assigned = node(EQDEF, ExprMgr_next(em, v[3], st), ExprMgr_true(em));
  // The section is a list of entries. Its first entry is a pair whose right side is itself a list
  // of EQDEF nodes, here the one giving next(d) the value TRUE.
  FlatHierarchy_set_assign(
      fh,
      NodeMgr_cons(nm, NodeMgr_cons(nm, nullptr, NodeMgr_cons(nm, assigned, nullptr)), nullptr));
  Set_t given = Set_MakeSingleton(v[4]);
  sen_vil_utils_declare_hierarchy_vars(env, fh, given);
  Set_t vars = FlatHierarchy_get_vars(fh);
  for (size_t k = 0; k < v.size(); ++k)
    EXPECT_EQ(Set_IsMember(vars, v[k]), k != 5) << printed(v[k]);
  FlatHierarchy_destroy(fh);
}

// A database holding LTL properties P1 and P2 and invariant I, in this
// order, copied in front of a hierarchy that already holds LTL property P0.
TEST_F(SenvilExprUtilsTest, PropertiesGoInFrontOfTheHierarchysInDatabaseOrder) {
  SymbTable_ptr st = table();
  SymbLayer_ptr layer = SymbTable_create_layer(st, "vars", SYMB_LAYER_POS_DEFAULT);
  node_ptr b = proc("b");  // as the flattener names it
  SymbLayer_declare_state_var(layer, b, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  NodeMgr_ptr nm = node_env_node_mgr(env);
  FlatHierarchy_ptr fh = FlatHierarchy_create(st);
  FlatHierarchy_set_init(fh, b);
  FlatHierarchy_set_trans(fh, ExprMgr_iff(em, ExprMgr_next(em, b, st), ExprMgr_not(em, b)));
  FlatHierarchy_add_var(fh, b);
  // Each list element is a node with the formula on the left and the name on the right. The names
  // helper below relies on this layout when it takes cdr(car(l)).
  FlatHierarchy_set_ltlspec(fh, NodeMgr_cons(nm, node(LTLSPEC, b, atom("P0")), nullptr));
  PropDbAccessor_ptr db = SenvilProp_get_db_accessor(env);
  for (auto [name, type] : {std::pair{"P1", Prop_Ltl}, {"P2", Prop_Ltl}, {"I", Prop_Invar}}) {
    // Creation returns the index in the database, which is then used to fetch the property and
    // name it.
    const int i = PropDbAccessor_prop_create_and_add(db, st, b, type);
    Prop_set_name(PropDbAccessor_get_prop_at_index(db, i), atom(name));
  }
  // The copy keeps the transition relation but drops the specifications: P0 is already in fh at
  // this point, yet the copy's LTL list is null.
  FlatHierarchy_ptr copy = sen_vil_utils_copy_hierarchy(fh);
  EXPECT_EQ(FlatHierarchy_get_trans(copy), FlatHierarchy_get_trans(fh));
  EXPECT_EQ(FlatHierarchy_get_ltlspec(copy), nullptr);
  sen_vil_utils_copy_prop_to_hierarchy(env, db, fh);
  auto names = [&](node_ptr list) {
    std::string out;
    for (node_ptr l = list; l != nullptr; l = cdr(l)) out += printed(cdr(car(l))) + " ";
    return out;
  };
  EXPECT_EQ(names(FlatHierarchy_get_ltlspec(fh)), "P1 P2 P0 ");
  EXPECT_EQ(names(FlatHierarchy_get_invarspec(fh)), "I ");
  EXPECT_EQ(FlatHierarchy_get_spec(fh), nullptr);

  // Written with the properties, the model holds them; the machine's own
  // hierarchy (the copy, without properties) is left as it was.
  SexpFsm_ptr fsm = SexpFsm_create(copy, FlatHierarchy_get_vars(copy));
  // The length is taken from the stream position after writing, so the writer must leave the file
  // open and positioned at the end of its output.
  auto written = [&](auto write) {
    FILE* out = tmpfile();
    write(out);
    std::string text(static_cast<size_t>(ftell(out)), '\0');
    rewind(out);
    EXPECT_EQ(fread(text.data(), 1, text.size(), out), text.size());
    fclose(out);
    return text;
  };
  const std::string plain = written([&](FILE* out) { sen_vil_utils_print_sexpfsm(fsm, out); });
  EXPECT_NE(plain.find("MODULE main\n"), std::string::npos) << plain;
  EXPECT_NE(plain.find("next(b)"), std::string::npos) << plain;
  // "SPEC" is also part of LTLSPEC and INVARSPEC, so a single search rules out those sections too.
  EXPECT_EQ(plain.find("SPEC"), std::string::npos) << plain;
  // The writer receives the names of the layers whose variables it should declare; "vars" is the
  // layer holding b.
  array_t* layers = array_alloc(const char*, 1);
  array_insert_last(const char*, layers, "vars");
  const std::string with = written([&](FILE* out) {
    sen_vil_utils_print_sexpfsm_with_properties(env, st, layers, fsm, out, db);
  });
  EXPECT_NE(with.find("LTLSPEC\n NAME P1 := b;"), std::string::npos) << with;
  EXPECT_NE(with.find("INVARSPEC\n NAME I := b;"), std::string::npos) << with;
  // The properties appear in the text only: the machine's hierarchy still has no LTL list after
  // the writing.
  EXPECT_EQ(FlatHierarchy_get_ltlspec(SexpFsm_get_hierarchy(fsm)), nullptr);

  // A hybrid property has no flat form: the command fails naming its type.
  PropDbAccessor_prop_create_and_add(db, st, b, static_cast<Prop_Type>(SENVIL_PROP_HRELTL));
  // ErrorMgr_protect returns false when the callable raises an error, so the test carries on and
  // can read the message.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                [&] { sen_vil_utils_copy_prop_to_hierarchy(env, db, fh); }));
  EXPECT_NE(errors().find("Unsupported property type: "), std::string::npos);
  array_free(layers);
  // The machine was built on the copy, so it is destroyed before it.
  SexpFsm_destroy(fsm);
  FlatHierarchy_destroy(copy);
  FlatHierarchy_destroy(fh);
}

TEST_F(SenvilExprUtilsTest, FlagsTakeFreshNamesPerConjunct) {
  auto* st = compile_env_symb_table(env);
  SymbLayer_ptr layer = SymbTable_create_layer(st, "flags", SYMB_LAYER_POS_DEFAULT);
  // Both calls ask for "f". The first gets the name itself, the second finds it taken and gets
  // "f1". The last argument decides the kind of variable: input here, frozen in the next call.
  node_ptr f = sen_vil_flags_utils_declare_flag_with_name(st, layer, "f", IVAR);
  node_ptr f1 = sen_vil_flags_utils_declare_flag_with_name(st, layer, "f", FROZENVAR);
  EXPECT_EQ(printed(f), "f");
  EXPECT_EQ(printed(f1), "f1");
  EXPECT_TRUE(SymbTable_is_symbol_input_var(st, f));
  EXPECT_TRUE(SymbTable_is_symbol_frozen_var(st, f1));
  node_ptr a = atom("a"), b = atom("b"), c = atom("c");
  hash_ptr flags = new_assoc();
  // The nested conjunction is flattened, and the map then leads from each conjunct to its own
  // flag: a to g, b to g1, c to g2.
  sen_vil_flags_utils_declare_flag_for_conjunction(st, layer, node(AND, node(AND, a, b), c), flags,
                                                   "g", VAR);
  EXPECT_EQ(printed(static_cast<node_ptr>(find_assoc(flags, a))), "g");
  EXPECT_EQ(printed(static_cast<node_ptr>(find_assoc(flags, b))), "g1");
  EXPECT_EQ(printed(static_cast<node_ptr>(find_assoc(flags, c))), "g2");
  EXPECT_TRUE(SymbTable_is_symbol_state_var(st, static_cast<node_ptr>(find_assoc(flags, c))));
  free_assoc(flags);
  // DEFINE is not a kind of variable, so the declaration raises an error that gives the kind as
  // its number.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    sen_vil_flags_utils_declare_flag_with_name(st, layer, "h", DEFINE);
  }));
  EXPECT_NE(errors().find("sen_vil_flags_utils_declare_flag_with_name: " + std::to_string(DEFINE) +
                          " is not a correct variable type"),
            std::string::npos);
}

TEST_F(SenvilExprUtilsTest, CopiedVectorsOutliveTheirCopies) {
  node_ptr p = atom("p"), c = atom("c");
  Olist_ptr vectors = Olist_create(), vector = Olist_create();
  Olist_append(vector, Pair_create(p, c));
  Olist_append(vectors, vector);
  Olist_ptr copy = sen_vil_utils_copy_sync_vector(vectors);
  // Destroying the copy must leave the original's lists and pairs intact, since they are read just
  // below. A null vector list is accepted as well.
  sen_vil_utils_destroy_sync_vector(copy);
  sen_vil_utils_destroy_sync_vector(nullptr);
  std::vector<Vector> read = read_vectors(vectors);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].at(p), std::set<node_ptr>{c});
}

}  // namespace

namespace {

// Reads a variable's encoding as a decision tree, independently of the code under test. In an
// IFTHENELSE or CASE node, car holds the pair of a bit and its then-branch, and cdr is the
// else-branch; whatever is not such a node is a value.
class SenvilInlineBitsTest : public FlowEnvTest {
 protected:
  // Walks the values backwards so that the consed list keeps the given order. A value already
  // known as a constant is not declared again, which lets variables share values.
  node_ptr enumeration(const char* n, const std::vector<node_ptr>& values) {
    node_ptr list = nullptr;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
      if (!SymbTable_is_symbol_constant(st, *it)) SymbLayer_declare_constant(model, *it);
      list = NodeMgr_cons(nm, *it, list);
    }
    return declare(n, SymbType_create(env, SYMB_TYPE_ENUM, list));
  }
  node_ptr number(int v) { return NodeMgr_find_node(nm, NUMBER, NODE_FROM_INT(v), nullptr); }
  static bool is_ite(node_ptr n) {
    return node_get_type(n) == IFTHENELSE || node_get_type(n) == CASE;
  }
  // The same bit can occur in both branches of the tree, so the bits are gathered in a set.
  static void collect_bits(node_ptr encoding, std::set<node_ptr>* bits) {
    if (!is_ite(encoding)) return;
    bits->insert(car(car(encoding)));
    collect_bits(cdr(car(encoding)), bits);
    collect_bits(cdr(encoding), bits);
  }
  // The value the encoding reads under the bits, or null for a code
  // outside the range: one setting a bit its decoding never reads.
  static node_ptr decode(node_ptr encoding, const std::map<node_ptr, bool>& bits) {
    // Follows one path from the root, taking the branch each bit selects, and remembers the bits
    // it met on the way.
    std::set<node_ptr> read;
    node_ptr n = encoding;
    for (; is_ite(n); n = bits.at(car(car(n))) ? cdr(car(n)) : cdr(n)) read.insert(car(car(n)));
    // A short path leaves some bits unread, and several codes would then reach the same value.
    // Only the code with the unread bits at false counts: for three values over two bits, one
    // value ends after a single bit, and its code with the other bit true gives null.
    for (const auto& [bit, value] : bits)
      if (value && read.count(bit) == 0) return nullptr;
    return n;
  }
  bool holds(node_ptr formula) {
    // With each bit replaced by a constant, the formula has to normalise to TRUE or FALSE.
    // Anything else means a variable was left over, and the expectation fails.
    node_ptr v = BroxEnc_normalize_expr(encoder(), formula);
    EXPECT_TRUE(node_get_type(v) == TRUE || node_get_type(v) == FALSE) << print(v);
    return node_get_type(v) == TRUE;
  }
  // The descent stops at ATOM because its left child is a string handle, not an expression node.
  // BIT nodes count as untimed.
  static bool timed(node_ptr e) {
    if (e == nullptr || node_is_leaf(e) || node_get_type(e) == ATOM || node_get_type(e) == BIT)
      return false;
    return node_get_type(e) == ATTIME || timed(car(e)) || timed(cdr(e));
  }
};

// A predicate on one finite variable at a time step becomes an untimed
// formula over the variable's bits that holds on exactly the codes of the
// range whose value satisfies it: every bit assignment is tried against
// the variable's encoding read by hand.
TEST_F(SenvilInlineBitsTest, FiniteVariablesBecomeTheirLegalBits) {
  node_ptr a = sym_intern(env, "a"), b = sym_intern(env, "b"), c = sym_intern(env, "c");
  node_ptr s = enumeration("s", {a, b, c});
  // Five values need at least three bits, so at least three of the eight codes or more stand for
  // no value. These codes show whether the range is respected.
  node_ptr k = enumeration("k", {number(0), number(1), number(2), number(3), number(4)});
  BroxEnc_ptr enc = encoder();
  auto* bool_enc = enc_env_bool_encoder(env);
  struct Case {
    node_ptr var;
    node_ptr predicate;
    int time;
    std::set<node_ptr> satisfying;
  } cases[] = {
      {s, ExprMgr_equal(em, s, a, st), 3, {a}},
      {s, ExprMgr_not(em, ExprMgr_equal(em, s, b, st)), 0, {a, c}},
      {k,
       ExprMgr_not(em, ExprMgr_equal(em, k, number(2), st)),
       2,
       {number(0), number(1), number(3), number(4)}},
      {k, ExprMgr_ge(em, k, number(3), st), 5, {number(3), number(4)}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(print(t.predicate));
    // The predicate is stamped with a time before the call, and the result must have lost it
    // again.
    node_ptr out = sen_vil_utils_inline_untimed_expr_with_bits(
        enc, ExprMgr_attime(em, t.predicate, t.time, st));
    EXPECT_FALSE(timed(out)) << print(out);
    node_ptr encoding = BoolEnc_get_var_encoding(bool_enc, t.var);
    std::set<node_ptr> bit_set;
    collect_bits(encoding, &bit_set);
    const std::vector<node_ptr> bits(bit_set.begin(), bit_set.end());
    // Each number below 2^n is one assignment, with binary digit i giving the value of bits[i]:
    // for two bits, code 2 sets bits[0] to false and bits[1] to true.
    for (unsigned code = 0; code < (1u << bits.size()); ++code) {
      std::map<node_ptr, bool> values;
      std::vector<std::pair<node_ptr, node_ptr>> substitution;
      for (size_t i = 0; i < bits.size(); ++i) {
        values[bits[i]] = (code >> i & 1) != 0;
        substitution.push_back({bits[i], values[bits[i]] ? ExprMgr_true(em) : ExprMgr_false(em)});
      }
      node_ptr value = decode(encoding, values);
      // A code that stands for no value must make the formula false even when the predicate is
      // negated. For s != b an unused code is not b either, so negating the equality is not enough
      // and the range has to be part of the result.
      EXPECT_EQ(holds(at(out, substitution)), value != nullptr && t.satisfying.count(value) > 0)
          << "code " << code << " of " << print(out);
    }
  }
}

// Variables without a finite range keep their names and get no mask.
TEST_F(SenvilInlineBitsTest, InfiniteVariablesStayAsTheyAre) {
  node_ptr r = real("r");
  BroxEnc_ptr enc = encoder();
  node_ptr positive = ExprMgr_gt(em, r, number(1));
  node_ptr out =
      sen_vil_utils_inline_untimed_expr_with_bits(enc, ExprMgr_attime(em, positive, 1, st));
  EXPECT_FALSE(timed(out)) << print(out);
  // Equivalence is checked here rather than identity, so the result may be written differently
  // from r > 1.
  EXPECT_TRUE(proved_same(out, positive)) << print(out);
  // A constant has neither variable nor time and comes back as the same node.
  EXPECT_EQ(sen_vil_utils_inline_untimed_expr_with_bits(enc, ExprMgr_true(em)), ExprMgr_true(em));
}

}  // namespace
