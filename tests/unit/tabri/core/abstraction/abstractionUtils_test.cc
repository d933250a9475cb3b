// The helpers the abstraction engines share: layer classes, abstract
// symbols, the machine from two BDDs, variable listings and rewritings.
#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <string>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/NodeList.h"
#include "tabri/core/abstraction/abstractionUtils.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Exercises the helpers on small models given as strings. A test first calls load_encoded, which
// loads a model and encodes its variables, and then makes its input nodes with expr or its BDDs
// through bdd_enc. Results are compared as printed text where the form matters, and as pointers
// where the very same node or BDD must come back. Sets, lists and BDDs that the helpers return
// belong to the test, which releases them itself.
class AbstractionUtilsTest : public TabriTest {
 protected:
  // The ASSERT macros return only from this helper, so after a failed load the failure is recorded
  // and the calling test still runs on. They also need the helper to return void.
  void load_encoded(const char* model) {
    ASSERT_TRUE(load(model)) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
  }
  // The expression flattened in its context, defines kept.
  node_ptr expr(const char* text) {
    node_ptr tree = nullptr;
    EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] {
      Parser_ReadNextExprFromString(env, text, &tree);
    })) << text;
    // The parsed tree holds a pair in its car: the context on the left and the expression on the
    // right. Flattening without expansion leaves d as a name, which the define cases below depend
    // on.
    return Compile_FlattenSexp(st(), cdr(car(tree)), car(car(tree)));
  }
  BddEnc_ptr bdd_enc() { return enc_env_bdd_encoder(env); }
  DDMgr_ptr dd() { return BddEnc_get_dd_manager(bdd_enc()); }
  std::set<std::string> printed(Set_t set) {
    std::set<std::string> names;
    // Collecting into a std::set makes the comparison independent of the order in which the
    // members were found. The given set is only read, so the caller still has to release it.
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      names.insert(print(static_cast<node_ptr>(Set_GetMember(set, it))));
    }
    return names;
  }
};

// Two ranged variables, a boolean and a define over both give the tests variables to rewrite and
// one name that is no variable.
const char kModel[] =
    "MODULE main\n"
    "VAR x : 0..3; y : 0..3; c : boolean;\n"
    "DEFINE d := x + y;\n";

TEST_F(AbstractionUtilsTest, IndexedSymbolsWriteTheWholeIndex) {
  load_encoded(kModel);
  EXPECT_EQ(print(abstraction_make_fresh_indexed_symbol(st(), "a_", 0)), "a_0");
  // Two digits are the point here: a helper that wrote a single digit would still pass with index
  // 0 above.
  EXPECT_EQ(print(abstraction_make_fresh_indexed_symbol(st(), "a_", 10)), "a_10");
  // Resolution and normalisation make the same node as the table's names.
  EXPECT_EQ(abstraction_make_fresh_symbol(st(), "x"), expr("x"));
}

TEST_F(AbstractionUtilsTest, MakeNextPutsEveryVariableUnderNext) {
  load_encoded(kModel);
  struct Case {
    const char* in;
    const char* out;
  };
  // The first row shows that an existing next does not stop the rewriting: the x inside it is
  // wrapped once more, giving next(next(x)).
  const Case cases[] = {
      {"next(x) = 1", "next(next(x)) = 1"},
      {"x + 1 < y", "next(x) + 1 < next(y)"},
      // A define is no variable: it stays as it is.
      {"d < 2 & c", "(d < 2 & next(c))"},
      {"TRUE", "TRUE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(print(abstraction_make_next(env, expr(c.in))), c.out) << c.in;
  }
  node_ptr unchanged = expr("d < 2");
  // The only name in d < 2 is a define, so there is nothing to wrap and the same node must come
  // back, not merely one that prints alike.
  EXPECT_EQ(abstraction_make_next(env, unchanged), unchanged);
}

TEST_F(AbstractionUtilsTest, RemoveSmallinitKeepsTheArgument) {
  load_encoded(kModel);
  // One SMALLINIT is a direct operand of the equality, the other sits below the PLUS, so the
  // removal has to descend through the whole tree to give x = y + 1.
  node_ptr e =
      node(EQUAL, node(SMALLINIT, expr("x")), node(PLUS, node(SMALLINIT, expr("y")), expr("1")));
  EXPECT_EQ(print(abstraction_remove_smallinit(env, e)), "x = y + 1");
  node_ptr plain = expr("x < y & c");
  EXPECT_EQ(abstraction_remove_smallinit(env, plain), plain);
}

TEST_F(AbstractionUtilsTest, ExpressionVariablesSkipConstantsDefinesAndFailures) {
  load_encoded(kModel);
  struct Case {
    const char* text;
    std::set<std::string> vars;
  };
  // In the first row the condition c counts as well as both branches, while TRUE and 1 add
  // nothing. In the second, next(x) is listed as a whole and x is not listed beside it.
  const Case cases[] = {
      {"case c : x; TRUE : y; esac = 1", {"c", "x", "y"}},
      {"next(x) = y & c", {"next(x)", "y", "c"}},
      // A dotted name is taken as it is, define or not.
      {"d = 2", {"d"}},
      {"TRUE", {}},
  };
  for (const Case& c : cases) {
    Set_t vars = abstraction_get_vars_of_expr(env, expr(c.text));
    EXPECT_EQ(printed(vars), c.vars) << c.text;
    Set_ReleaseSet(vars);
  }
  // A case whose rest is a failure contributes nothing of it.
  node_ptr failure = node(FAILURE, nullptr, nullptr);
  // The left child is the pair of condition c and value x, and the right child is the rest of the
  // case, here the failure. The expected set is therefore just c and x.
  node_ptr only = node(CASE, node(COLON, expr("c"), expr("x")), failure);
  Set_t vars = abstraction_get_vars_of_expr(env, only);
  EXPECT_EQ(printed(vars), (std::set<std::string>{"c", "x"}));
  Set_ReleaseSet(vars);
}

TEST_F(AbstractionUtilsTest, EncodingVariablesListInputsThenStatesThenFrozen) {
  struct Case {
    const char* model;
    const char* first;
    int count;  // bits, next copies not listed
  };
  // The second model declares its input after its state variable, yet i must come first. Each
  // boolean takes one bit, hence the counts 2 and 3.
  const Case cases[] = {
      {"MODULE main\nVAR b : boolean; c : boolean;\n", "b", 2},
      {"MODULE main\nVAR b : boolean;\nIVAR i : boolean;\nFROZENVAR f : boolean;\n", "i", 3},
  };
  for (const Case& c : cases) {
    rebuild();
    load_encoded(c.model);
    // Listing takes no reference of the cubes' nodes away from the encoder.
    DDMgr_ptr dd = BddEnc_get_dd_manager(bdd_enc());
    auto refs = [&] {
      std::vector<int> counts;
      bdd_ptr cube = BddEnc_get_state_vars_cube(bdd_enc());
      // The cube is a conjunction of positive literals, so following the then-branches down to
      // true meets each of its nodes once.
      for (bdd_ptr n = cube; !bdd_is_true(dd, n); n = bdd_then(dd, n)) {
        counts.push_back(bdd_ref_count(dd, n));
      }
      // Each call must give back the reference it obtained. Otherwise the second reading would
      // count one more on the top node and the comparison would fail even if the listing changed
      // nothing.
      bdd_free(dd, cube);
      return counts;
    };
    const std::vector<int> before = refs();
    NodeList_ptr vars = abstraction_get_vars_of_bddenc(bdd_enc());
    EXPECT_EQ(refs(), before) << c.model;
    ASSERT_EQ(NodeList_get_length(vars), static_cast<uint64_t>(c.count)) << c.model;
    EXPECT_EQ(print(NodeList_get_elem_at(vars, NodeList_get_first_iter(vars))), c.first);
    NodeList_destroy(vars);
  }
}

TEST_F(AbstractionUtilsTest, LayerClassesMoveAsAWhole) {
  load_encoded(kModel);
  SymbTable_create_layer(st(), "extra", SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(st(), "extra", MODEL_LAYERS_CLASS);
  BaseEnc_ptr enc = BASE_ENC(bdd_enc());
  abstraction_commit_layer_class(st(), MODEL_LAYERS_CLASS, enc);
  EXPECT_TRUE(BaseEnc_layer_occurs(enc, "extra"));

  SymbTable_create_layer_class(st(), "copy");
  abstraction_add_layers_of_class_to_class(st(), MODEL_LAYERS_CLASS, "copy");
  // The size is taken while both classes hold the same layers. It serves as the expected size of
  // the copy here and as the expected number of layers leaving the encoder below.
  const int n = array_n(SymbTable_get_class_layer_names(st(), MODEL_LAYERS_CLASS));
  EXPECT_EQ(array_n(SymbTable_get_class_layer_names(st(), "copy")), n);
  abstraction_remove_layers_of_class_from_class(st(), MODEL_LAYERS_CLASS, "copy");
  EXPECT_EQ(array_n(SymbTable_get_class_layer_names(st(), "copy")), 0);

  // Emptying the class "copy" must not have touched the model's class, so all n layers are still
  // there to be removed from the encoder, "extra" among them.
  EXPECT_EQ(abstraction_remove_layer_class(st(), MODEL_LAYERS_CLASS, enc), n);
  EXPECT_FALSE(BaseEnc_layer_occurs(enc, "extra"));
}

TEST_F(AbstractionUtilsTest, MachineFromTwoBddsKeepsThemAndHasNoConstraints) {
  load_encoded("MODULE main\nVAR b : boolean; c : boolean;\n");
  bdd_ptr init = BddEnc_expr_to_bdd(bdd_enc(), expr("b & !c"), nullptr);
  bdd_ptr trans = BddEnc_expr_to_bdd(bdd_enc(), expr("next(b) = c & next(c)"), nullptr);
  BddFsm_ptr fsm = abstraction_bddfsm_from_bdd(env, init, trans, JusticeList_create(dd()),
                                               CompassionList_create(dd()));
  bdd_ptr got_init = BddFsm_get_init(fsm);
  // Within one manager equal functions are the same BDD, so comparing pointers compares the
  // initial states themselves.
  EXPECT_EQ(got_init, init);
  bdd_ptr relation = BddFsm_get_monolithic_trans_bdd(fsm);
  EXPECT_EQ(relation, trans);
  bdd_ptr constraints = BddFsm_get_state_constraints(fsm);
  EXPECT_TRUE(bdd_is_true(dd(), constraints));
  // The getters hand out references of their own, which are freed here while the machine still
  // exists.
  for (bdd_ptr b : {got_init, relation, constraints}) bdd_free(dd(), b);
  BddFsm_destroy(fsm);
  // The caller's BDDs are still alive.
  EXPECT_FALSE(bdd_is_false(dd(), init));
  bdd_free(dd(), trans);
  bdd_free(dd(), init);
}

}  // namespace
