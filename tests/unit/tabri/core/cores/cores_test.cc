// Formula trees for core extraction and the extraction itself. Every core
// the extractor returns is checked again by the BDD LTL checker: a weakened
// formula is still unsatisfiable, a strengthened one still satisfiable.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/prob/prop/Prop.h"
#include "tabri/core/cores/CoreExtractor.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Loads a small Boolean model, turns text into flattened LTL formulas and checks the trees and
// cores made from them. A test calls build() first: formula() and ltl() need its symbol table, and
// the verdict checks need its BDD machine. formula() gives a bare expression for the tree tests,
// while ltl() wraps one in a property for the extractor and keeps it in props until TearDown().
// CoreVerdictTest adds a loop over formulas, policies and options on top of the same helpers.
class CoresTest : public TabriTest {
 protected:
  void TearDown() override {
    // The properties were created with env, so they go before the base class has its turn.
    for (Prop_ptr p : props) Prop_destroy(p);
    props.clear();
    TabriTest::TearDown();
  }

  // A model of free Boolean variables, its BDD machine built.
  void build(const char* sections = "") {
    // The added text follows the VAR line directly, so it has to open a section of its own, such
    // as "INIT a\n". Left empty, the model has no constraint, which satisfiability checking asks
    // for.
    const std::string model =
        std::string("MODULE main\nVAR a : boolean; b : boolean; c : boolean;\n") + sections;
    ASSERT_TRUE(load(model)) << errors();
    // The variables are encoded before the machine is built. The ASSERT macros return from the
    // enclosing function, so this helper has to return void.
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    ASSERT_EQ(Compile_build_model(env, -1), 0) << errors();
  }

  node_ptr formula(const char* text) {
    node_ptr e = Compile_compile_spec_from_string(env, st(), text, Prop_Ltl);
    EXPECT_NE(e, nullptr) << text;
    return Compile_FlattenSexp(st(), e, nullptr);
  }

  Prop_ptr ltl(const char* text) {
    // props owns the property from here on; a caller must not destroy it.
    props.push_back(Prop_create_partial(env, formula(text), Prop_Ltl));
    return props.back();
  }

  std::string tree_text(Cnode_ptr tree) {
    char* s = Cnode_sprint(tree);
    // The text is copied so that the C string, which the caller has to free, can go at once.
    std::string text = s;
    MMfree(s);
    return text;
  }

  std::vector<Prop_ptr> props;
};

TEST_F(CoresTest, TreesWithRewritingAndPolarities) {
  build();
  // a -> b with the implication rewrite.
  Cnode_ptr t = property_utils_build_cformula(env, formula("a -> b"), nullptr, false, true);
  EXPECT_EQ(tree_text(t), "((! a) | b)");
  // Four nodes: the disjunction, the negation and the two literals.
  EXPECT_EQ(Cnode_get_size(t), 4u);
  // The left child of the root is the negation and its left child is a. The rewrite put a under
  // the negation, so it is negative, while b stays positive.
  EXPECT_EQ(Cnode_get_polarity(Cnode_get_left(Cnode_get_left(t))), CNODE_NEGATIVE);
  EXPECT_EQ(Cnode_get_polarity(Cnode_get_right(t)), CNODE_POSITIVE);
  Cores_Cnode_destroy_tree(t);

  // a <-> b expanded, no rewrite: each name once in each list.
  PolarityMap_ptr map = PolarityMap_create();
  t = property_utils_build_cformula(env, formula("a <-> b"), map, true, false);
  EXPECT_EQ(tree_text(t), "((a -> b) & (b -> a))");
  // Seven nodes: the conjunction, two implications and four literal occurrences, as expansion
  // repeats a and b.
  EXPECT_EQ(Cnode_get_size(t), 7u);
  for (Cnode_ptr literal :
       {Cnode_get_left(Cnode_get_left(t)), Cnode_get_right(Cnode_get_left(t))}) {
    // The node looked up is the a or b of a -> b, yet the sets also count its twin in b -> a: a is
    // negative in the first and positive in the second. The map thus groups occurrences by name,
    // not by node.
    PolaritySets_ptr sets = PolarityMap_get_polarity_sets(map, literal);
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(Olist_get_size(PolarityMap_get_positive_set(sets)), 1);
    EXPECT_EQ(Olist_get_size(PolarityMap_get_negative_set(sets)), 1);
  }
  Cores_Cnode_destroy_tree(t);
  PolarityMap_destroy(map);

  // Without expansion both literals have both polarities.
  map = PolarityMap_create();
  t = property_utils_build_cformula(env, formula("X (a <-> b)"), map, false, false);
  // The operand of X hangs on its left, so this steps down to the equivalence.
  Cnode_ptr iff = Cnode_get_left(t);
  for (Cnode_ptr literal : {Cnode_get_left(iff), Cnode_get_right(iff)}) {
    EXPECT_EQ(Cnode_get_polarity(literal), CNODE_BOTH);
    PolaritySets_ptr sets = PolarityMap_get_polarity_sets(map, literal);
    ASSERT_NE(sets, nullptr);
    // Here a single occurrence fills both lists, because an operand of <-> counts as positive and
    // negative at once.
    EXPECT_EQ(Olist_get_size(PolarityMap_get_positive_set(sets)), 1);
    EXPECT_EQ(Olist_get_size(PolarityMap_get_negative_set(sets)), 1);
  }
  Cores_Cnode_destroy_tree(t);
  PolarityMap_destroy(map);

  // Back to an expression, through the simplifying constructors.
  t = property_utils_build_cformula(env, formula("G (a -> X b) & F (c & TRUE)"), nullptr, true,
                                    false);
  // The tree was built without the implication rewrite, but the constructors still turn a -> X b
  // into !a | X b and drop TRUE from the conjunction. The expected text goes through formula() as
  // well, so both sides print in the same form.
  EXPECT_EQ(print(property_utils_build_sexpr(t)), print(formula("G (!a | X b) & F c")));
  Cores_Cnode_destroy_tree(t);
}

TEST_F(CoresTest, PastOperatorsAreRefused) {
  build();
  for (const char* text : {"Y a", "H a", "O b", "a S b", "a T b", "Z a"}) {
    // Parsing and flattening happen outside the protected call: these operators are legal in a
    // formula, and only building the tree refuses them.
    node_ptr f = formula(text);
    clear_errors();
    Cnode_ptr t = nullptr;
    EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] {
      t = property_utils_build_cformula(env, f, nullptr, true, false);
    })) << text;
    EXPECT_NE(errors().find("Past operators not handled"), std::string::npos) << text;
  }
}

TEST_F(CoresTest, StatisticsOfATree) {
  build();
  // The tree has four nodes: NOT, AND, the literal a and the constant TRUE. The constant is
  // counted apart from the literals.
  Cnode_ptr t = property_utils_build_cformula(env, formula("!(a & TRUE)"), nullptr, true, false);
  Cnode_Cdata_ptr d = Cores_Cnode_get_tree_data(t);
  EXPECT_EQ(Cnode_Cdata_get_length(d), 2u);
  EXPECT_EQ(Cnode_Cdata_get_literals(d), 1u);
  EXPECT_EQ(Cnode_Cdata_get_booleans(d), 1u);
  EXPECT_EQ(Cnode_Cdata_get_operator_count(d, NOT), 1u);
  EXPECT_EQ(Cnode_Cdata_get_operator_count(d, AND), 1u);
  EXPECT_EQ(Cnode_Cdata_get_operator_count(d, OR), 0u);
  Cnode_Cdata_destroy(d);
  Cores_Cnode_destroy_tree(t);
}

TEST_F(CoresTest, WorkingListPolicies) {
  build();
  Cnode_ptr n[3];
  // Three equal TRUE nodes get distinct sizes by hand, so the size policies have one possible
  // order and no ties.
  const unsigned sizes[3] = {3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    n[i] = Cores_Cnode_create_boolean_node(env, true);
    Cnode_set_size(n[i], sizes[i]);
  }
  struct Case {
    int policy;
    // Indices into n in the order they must come out. With sizes 3, 1, 2 the smallest-first order
    // is n[1], n[2], n[0].
    int order[3];
  } cases[] = {{WORKING_LIST_LIFO, {2, 1, 0}},
               {WORKING_LIST_FIFO, {0, 1, 2}},
               {WORKING_LIST_SMALLEST, {1, 2, 0}},
               {WORKING_LIST_LARGEST, {0, 2, 1}}};
  for (const Case& c : cases) {
    WorkingList_ptr list = WorkingList_create(c.policy);
    for (Cnode_ptr x : n) WorkingList_add(list, x);
    EXPECT_EQ(WorkingList_get_size(list), 3);
    for (int i : c.order) EXPECT_EQ(WorkingList_choose(list), n[i]) << c.policy;
    // Choosing also removes the node, so after three picks the list is empty and gives null.
    EXPECT_EQ(WorkingList_choose(list), nullptr);
    // A node never added is not found, and nothing changes.
    WorkingList_add(list, n[0]);
    EXPECT_FALSE(WorkingList_remove(list, n[1]));
    EXPECT_EQ(WorkingList_get_size(list), 1);
    EXPECT_TRUE(WorkingList_remove(list, n[0]));
    EXPECT_TRUE(WorkingList_is_empty(list));
    WorkingList_destroy(list);
  }
  // The lists only borrow the nodes: the same three went through each list and are destroyed once,
  // here.
  for (Cnode_ptr x : n) Cnode_destroy(x);
}

TEST_F(CoresTest, WeakeningKeepsTheUnsatisfiablePart) {
  build();
  log_to_errors();
  set_verbose_level(opts, 2);
  Cores_CoreExtractor_ptr x = Cores_CoreExtractor_create(env);
  Cores_CoreExtractor_set_pick_policy(x, WORKING_LIST_FIFO);
  Cores_CoreExtractor_set_algorithm_type(x, CORES_WEAKEN);
  Cores_CoreExtractor_set_rewrite_policy(x, 1);
  // a & !a is contradictory by itself, so b can become TRUE without changing the verdict, while
  // weakening either side of the contradiction would make the formula satisfiable.
  EXPECT_EQ(Cores_CoreExtractor_extract_core(x, ltl("(a & !a) & b")), CORES_UNSAT);
  node_ptr core = Cores_CoreExtractor_get_extracted_formula(x);
  char* marked = Cores_CoreExtractor_get_marked_formula(x);
  // Square brackets mark the part that was replaced. The caller frees the string.
  EXPECT_STREQ(marked, "((a & (! a)) & [b])");
  MMfree(marked);
  set_verbose_level(opts, 0);
  EXPECT_EQ(cores_ltl_utils_sat_check(env, core, nullptr), CORES_UNSAT);
  const std::string log = errors();
  EXPECT_NE(log.find("-- Weakened formula: ((a & (! a)) & TRUE)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("     + 'b' => 'TRUE'\n"), std::string::npos) << log;
  Cores_CoreExtractor_destroy(x);
}

TEST_F(CoresTest, StrengtheningKeepsTheSatisfiablePart) {
  build();
  // FALSE | b is still satisfiable, so the first replacement stays. FALSE | FALSE is not, so b is
  // put back, and the FALSE left in the disjunction is folded away in the result.
  node_ptr core = Cores_CoreExtractor_ExtractCore(env, ltl("a | b"), 0, WORKING_LIST_FIFO,
                                                  CORES_STRENGTHEN, 1, -1);
  ASSERT_NE(core, nullptr);
  // a became FALSE; b could not follow.
  EXPECT_EQ(print(core), "b");
  EXPECT_EQ(cores_ltl_utils_sat_check(env, core, nullptr), CORES_SAT);
}

TEST_F(CoresTest, RefusalsAndSkips) {
  build();
  log_to_errors();
  // A satisfiable property is not weakened without option 8.
  EXPECT_EQ(
      Cores_CoreExtractor_ExtractCore(env, ltl("F a"), 0, WORKING_LIST_FIFO, CORES_WEAKEN, 1, -1),
      nullptr);
  std::string log = errors();
  EXPECT_NE(log.find("********   WARNING   ********\nTrying to weaken a sat formula\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("The given property has been skipped\n"), std::string::npos) << log;

  // Option 16 on an atomic formula: no test is ever made.
  Cores_CoreExtractor_ptr x = Cores_CoreExtractor_create(env);
  Cores_CoreExtractor_set_pick_policy(x, WORKING_LIST_LIFO);
  Cores_CoreExtractor_set_options(x, CORES_OPT_NO_INITIAL_CHECK);
  EXPECT_EQ(Cores_CoreExtractor_extract_core(x, ltl("a")), 1);
  Cores_CoreExtractor_destroy(x);

  rebuild();
  build("INIT a\n");
  log_to_errors();
  // The formula is unsatisfiable and could be weakened, so the null result comes from the INIT
  // constraint alone.
  EXPECT_EQ(Cores_CoreExtractor_ExtractCore(env, ltl("a & !a"), 0, WORKING_LIST_FIFO, CORES_WEAKEN,
                                            1, -1),
            nullptr);
  EXPECT_NE(errors().find("=> ERROR: the current model cannot be used for satisfiability (The "
                          "model should only contain VARs and LTLSPECs)\n"),
            std::string::npos)
      << errors();
  // In model-checking mode the constrained model is fine: G a is false.
  node_ptr core = Cores_CoreExtractor_ExtractCore(env, ltl("G a & b"), CORES_OPT_MODEL_CHECKING,
                                                  WORKING_LIST_FIFO, CORES_WEAKEN, 1, -1);
  ASSERT_NE(core, nullptr);
  // The verdict to keep in this mode is the model checker's. INIT fixes a in the first state only,
  // so a may turn false later and G a fails.
  EXPECT_EQ(cores_ltl_utils_mc_check(env, core, nullptr), CORES_FALSE);
}

TEST_F(CoresTest, PureLiteralsGoFirst) {
  build();
  log_to_errors();
  set_verbose_level(opts, 1);
  // c occurs only positively, so setting it to TRUE cannot cost satisfiability. a occurs with both
  // polarities and is not pure.
  node_ptr core =
      Cores_CoreExtractor_ExtractCore(env, ltl("G (a & !a) | F c"), CORES_OPT_PURE_LITERALS,
                                      WORKING_LIST_FIFO, CORES_STRENGTHEN, 1, -1);
  set_verbose_level(opts, 0);
  ASSERT_NE(core, nullptr);
  EXPECT_NE(errors().find("PLO: 'c' -> 'TRUE'\n"), std::string::npos) << errors();
  EXPECT_EQ(cores_ltl_utils_sat_check(env, core, nullptr), CORES_SAT);
}

TEST_F(CoresTest, EveryLtlPropertyOfTheModel) {
  build("LTLSPEC a & !a\nLTLSPEC F a\nLTLSPEC G b & F !b\n");
  // This local hides the fixture's opts for the rest of the test. The init call fills in the
  // defaults, so it comes before the two fields are set.
  ExtractCoreLtlSpecOpts opts;
  ExtractCoreLtlSpecOpts_init(&opts);
  opts.picking_policy = WORKING_LIST_FIFO;
  opts.algorithm_type = CORES_WEAKEN;
  // F a is satisfiable and cannot be weakened, which makes it the one skipped formula of three. A
  // skip does not make the command fail.
  EXPECT_EQ(Cores_extract_core_ltlspec(env, nullptr, &opts), 0);
  EXPECT_NE(errors().find("Warning: skipped 1/3 formulas \n"), std::string::npos) << errors();
}

// Every core of a table of formulas, in both directions (taken from the
// initial check), with every picking policy: the verdict stays.
class CoreVerdictTest : public CoresTest {
 protected:
  // Formulas may use only a, b and c, the variables of the one model built for the whole table.
  void check_all(const std::vector<const char*>& formulas) {
    build();
    log_to_errors();
    for (const char* text : formulas) {
      for (int policy = WORKING_LIST_LIFO; policy <= WORKING_LIST_LARGEST; ++policy) {
        for (int options :
             {static_cast<int>(CORES_OPT_AUTO_ALGORITHM),
              CORES_OPT_AUTO_ALGORITHM | CORES_OPT_CONSTRAINED_CHOICE,
              CORES_OPT_AUTO_ALGORITHM | CORES_OPT_PURE_LITERALS | CORES_OPT_SIMPLIFY}) {
          Prop_ptr p = ltl(text);
          // The verdict of the original formula is computed, not written in the table, so the same
          // loop serves satisfiable and unsatisfiable formulas.
          const int before = cores_ltl_utils_sat_check(env, Prop_get_expr_core(p), nullptr);
          // The automatic option picks the direction, so CORES_WEAKEN does not force weakening on
          // a satisfiable formula.
          node_ptr core =
              Cores_CoreExtractor_ExtractCore(env, p, options, policy, CORES_WEAKEN, 4, -1);
          ASSERT_NE(core, nullptr) << text << " " << policy << " " << options << errors();
          EXPECT_EQ(cores_ltl_utils_sat_check(env, core, nullptr), before)
              << text << " " << policy << " " << options << " -> " << print(core);
        }
      }
    }
  }
};

TEST_F(CoreVerdictTest, Unsatisfiable) {
  // Each conflict needs two conjuncts: a U b, for one, demands a b that G !b forbids. In the last
  // formula c plays no part and can be dropped.
  check_all({"G a & F !a", "(a U b) & G !b", "X a & X !a & c"});
}

TEST_F(CoreVerdictTest, UnsatisfiableOverTime) {
  // These conflicts span several states. In the first, a now forces b in the next state, against G
  // !b; in the second, a must return for ever and also stop for good.
  check_all({"G (a -> X b) & a & G !b", "G F a & F G !a"});
}

TEST_F(CoreVerdictTest, SatisfiableAndMixed) {
  // All of these are satisfiable, some only in a narrow way: a <-> (b & !b) needs a false, and !(a
  // -> b) needs a true and b false at the start.
  check_all({"F a | G b", "(a | b) & (!a | c)", "a <-> (b & !b)", "X (a & b) | X (c -> a)",
             "!(a -> b) & (c V a)"});
}

}  // namespace
