/*
 * Follows boolean functions over a small model as they become prime implicants, get reduced by
 * subsumption, and end up as fault trees or printed reports. An implicant is a node
 * AND(conjunction of equalities, TRUE), or plain TRUE when it mentions no variable; the functions
 * under test accept and produce both. Tests that need fault modes call TRAVINE_read_task_file
 * first, since the fixture only names the file. BDDs and ADDs are counted references that each
 * test gives back itself, while expression nodes are shared and never freed here.
 */
#include "fenk/core/sa/saImplicants.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saOpt.h"
#include "fenk/core/sa/saFaultTree.h"
#include "fenk/core/sa/saPrimes.h"
#include "fenk/core/sa/saReports.h"
#include "fenk/core/sa/saUtils.h"
#include "fenk/core/sa/saVars.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

// a and b are the histories of the modes fa and fb, both nominally FALSE, so they are the failure
// variables of the model. c and m are ordinary variables that the functions have to tell apart
// from them.
class ImplicantsTest : public SaEnvTest {
 protected:
  void SetUp() override {
    SaEnvTest::SetUp();
    // The task file is named before the model is read, as the option asks.
    set_sa_travine_task_file(opts, write("t.xml",
                                         "<travine><fmlist>"
                                         "<fm name=\"fa\" nominal_value=\"FALSE\" history=\"a\"/>"
                                         "<fm name=\"fb\" nominal_value=\"FALSE\" history=\"b\"/>"
                                         "</fmlist></travine>")
                                       .c_str());
    ASSERT_TRUE(load_model(
        "MODULE main\nVAR a : boolean; b : boolean; c : boolean; m : {idle, busy, off};\n"));
    enc = enc_env_bdd_encoder(env);
    dd = BddEnc_get_dd_manager(enc);
    exprs = wff_env_expr_mgr(env);
  }
  node_ptr v(const char* name) { return get_var_from_string(env, name); }
  // An enumeration value: a plain atom.
  node_ptr k(const char* name) { return cdr(v(name)); }
  // Asking for the same kind and operands again gives the same node, which is why the tests can
  // compare nodes and whole sets by pointer.
  node_ptr raw(int kind, node_ptr l, node_ptr r) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }
  node_ptr eq(const char* var, node_ptr value) { return raw(EQUAL, v(var), value); }
  node_ptr t() { return ExprMgr_true(exprs); }
  node_ptr f() { return ExprMgr_false(exprs); }
  // An implicant of the given equalities, in their order.
  node_ptr imp(std::initializer_list<node_ptr> eqs) {
    node_ptr conj = t();
    // Working from the last equality to the first leaves the first one in front.
    for (auto it = std::rbegin(eqs); it != std::rend(eqs); ++it)
      conj = ExprMgr_and(exprs, *it, conj);
    // The outer AND is built as it stands, in the shape that build_primes_set gives its results.
    return raw(AND, conj, t());
  }
  bdd_ptr bdd_of(node_ptr e) { return BddEnc_expr_to_bdd(enc, e, nullptr); }
  BddEnc_ptr enc = nullptr;
  DDMgr_ptr dd = nullptr;
  ExprMgr_ptr exprs = nullptr;
};

TEST_F(ImplicantsTest, PrimesExpandIntoImplicantsThatCoverTheFunction) {
  const std::vector<node_ptr> vars = {v("a"), v("b"), v("c"), v("m")};
  // The function is (a & b) | c | (m = busy & !a).
  node_ptr formula =
      ExprMgr_or(exprs, ExprMgr_or(exprs, ExprMgr_and(exprs, v("a"), v("b")), v("c")),
                 ExprMgr_and(exprs, eq("m", k("busy")), ExprMgr_not(exprs, v("a"))));
  bdd_ptr fb = bdd_of(formula);
  add_ptr fa = bdd_to_add(dd, fb);
  std::vector<add_ptr> cubes = compute_primes(dd, fa);
  // Both constraints are true, so no assignment is ruled out.
  add_ptr add_c = add_true(dd);
  bdd_ptr bdd_c = bdd_true(dd);
  ImplicantSet set = build_primes_set(enc, &cubes, vars, add_c, bdd_c);
  // The set is built by using up the cubes. They are no longer the caller's to free, which is why
  // the release at the end does not mention them.
  EXPECT_TRUE(cubes.empty());
  ASSERT_FALSE(set.empty());
  // Each implicant must lie within the function, and together they must give all of it. The first
  // check catches an implicant that is too wide, the final comparison one that was lost.
  bdd_ptr cover = bdd_false(dd);
  for (node_ptr i : set) {
    ASSERT_EQ(node_get_type(i), AND);
    EXPECT_EQ(node_get_type(cdr(i)), TRUE);
    add_ptr ia = ImplicantTree2Add(enc, i);
    bdd_ptr ib = add_to_bdd(dd, ia);
    EXPECT_TRUE(bdd_leq(dd, ib, fb)) << my_sprint_node(env, i);
    bdd_or_accumulate(dd, &cover, ib);
    bdd_free(dd, ib);
    add_free(dd, ia);
  }
  // Equal functions share one BDD, so comparing the pointers is enough.
  EXPECT_EQ(cover, fb);
  // a & b expands to the single assignment a = TRUE, b = TRUE.
  EXPECT_NE(std::find(set.begin(), set.end(), imp({eq("a", t()), eq("b", t())})), set.end());
  for (bdd_ptr b : {cover, fb, bdd_c}) bdd_free(dd, b);
  add_free(dd, fa);
  add_free(dd, add_c);
}

TEST_F(ImplicantsTest, ACubeOverNoListedVariableIsTrue) {
  bdd_ptr cb = bdd_of(v("c"));
  std::vector<add_ptr> cubes = {bdd_to_add(dd, cb)};
  add_ptr add_c = add_true(dd);
  bdd_ptr bdd_c = bdd_true(dd);
  // The cube is c, but only a is listed. Nothing is left to state about a, so the implicant
  // becomes TRUE.
  ImplicantSet set = build_primes_set(enc, &cubes, {v("a")}, add_c, bdd_c);
  EXPECT_EQ(set, ImplicantSet{t()});
  ImplicantSet more = {imp({eq("a", t())})};
  // TRUE covers every other implicant and therefore replaces the content of the set. Adding FALSE
  // afterwards changes nothing.
  insert_tree_set(t(), &more);
  EXPECT_EQ(more, ImplicantSet{t()});
  insert_tree_set(f(), &more);
  EXPECT_EQ(more.size(), 1u);
  bdd_free(dd, cb);
  bdd_free(dd, bdd_c);
  add_free(dd, add_c);
}

TEST_F(ImplicantsTest, SubsumptionAndSimplification) {
  node_ptr x = imp({eq("a", t())});
  node_ptr xy = imp({eq("a", t()), eq("b", t())});
  node_ptr xny = imp({eq("a", t()), eq("b", f())});
  // The first argument is subsumed when it contains all equalities of the second. a & b is covered
  // by a but not the other way round, and TRUE covers everything.
  EXPECT_TRUE(subsumed_elem(xy, x));
  EXPECT_FALSE(subsumed_elem(x, xy));
  EXPECT_TRUE(subsumed_elem(x, t()));
  // The two disagree on b, so neither covers the other.
  EXPECT_FALSE(subsumed_elem(xy, xny));
  EXPECT_TRUE(subsumed_elem(imp({eq("m", k("busy"))}), imp({eq("m", k("busy"))})));
  EXPECT_FALSE(subsumed_elem(imp({eq("m", k("busy"))}), imp({eq("m", k("idle"))})));
  EXPECT_EQ(simplify_implicant_set({x, xy}), ImplicantSet{x});
  EXPECT_EQ(simplify_implicant_set({xy, x}), ImplicantSet{x});
  // Subsumption only removes elements; the pair is not merged into a, although it covers both
  // values of b.
  EXPECT_EQ(simplify_implicant_set({xy, xny}), (ImplicantSet{xy, xny}));
  add_ptr any = add_true(dd);
  const std::vector<node_ptr> vars = {v("a"), v("b")};
  // Here the larger implicants can win. Every completion of {a} over the listed variables, b TRUE
  // and b FALSE, is in the set, so {a} itself is dropped.
  EXPECT_EQ(simplify_implicant_set_order(enc, {x, xy, xny}, vars, any), (ImplicantSet{xy, xny}));
  // The completion with b FALSE is absent, so {a} says more than {a, b} and stays.
  EXPECT_EQ(simplify_implicant_set_order(enc, {x, xy}, vars, any), ImplicantSet{x});
  // With b forced true, {a} has one admissible completion, {a, b}.
  add_ptr only_b = BddEnc_expr_to_add(enc, v("b"), nullptr);
  EXPECT_EQ(simplify_implicant_set_order(enc, {x, xy}, vars, only_b), ImplicantSet{xy});
  add_free(dd, any);
  add_free(dd, only_b);
  // An OR is no valid implicant, and the call ends the process with code 4.
  EXPECT_EXIT(subsumed_elem(x, raw(OR, x, x)), ::testing::ExitedWithCode(4),
              "reached invalid code");
}

TEST_F(ImplicantsTest, FaultTreeOfImplicants) {
  ASSERT_EQ(TRAVINE_read_task_file(env), 0);
  TaskInfo_ptr task = TRAVINE_get_task_info(env);
  const std::vector<node_ptr> vars = {v("a"), v("b")};
  // The first implicant is a & !b, the second is b alone.
  FaultTree_ptr root = PrimesSet2FaultTree(
      task, enc, {imp({eq("a", t()), eq("b", f())}), imp({eq("b", t())})}, vars, v("c"));
  ASSERT_EQ(ft_get_type(root), FT_OR);
  EXPECT_STREQ(ft_get_desc(root), "c");
  FaultTree_ptr first = ft_list_get(ft_get_children(root), 0);
  ASSERT_EQ(ft_get_type(first), FT_AND);
  FaultTree_ptr not_b = ft_list_get(ft_get_children(first), 1);
  // The number comes from the task file, where the mode of history b is second. The event is
  // negated because the implicant asks for b at its nominal value, FALSE.
  EXPECT_STREQ(ft_get_name(not_b), "NOT E2");
  EXPECT_STREQ(ft_get_desc(not_b), "NOT fb");
  EXPECT_STREQ(ft_get_korvu_value(not_b), "FALSE");
  // An implicant with a single event gets an FT_NULL gate instead of an AND.
  EXPECT_EQ(ft_get_type(ft_list_get(ft_get_children(root), 1)), FT_NULL);
  ft_free(&root);
  // When the only implicant is TRUE, the top is an FT_NULL gate over a true leaf and there is no
  // OR.
  FaultTree_ptr always = PrimesSet2FaultTree(task, enc, {t()}, vars, v("c"));
  EXPECT_EQ(ft_get_type(always), FT_NULL);
  EXPECT_TRUE(ft_is_true_leaf(ft_list_get(ft_get_children(always), 0)));
  ft_free(&always);
}

}  // namespace

namespace {

TEST_F(ImplicantsTest, FaultTreeOfFailureStates) {
  ASSERT_EQ(TRAVINE_read_task_file(env), 0);
  TaskInfo_ptr task = TRAVINE_get_task_info(env);
  const std::vector<node_ptr> vars = {v("a"), v("b"), v("c")};  // c is no failure
  bdd_ptr only_a =
      bdd_of(ExprMgr_and(exprs, v("a"), ExprMgr_and(exprs, ExprMgr_not(exprs, v("b")), v("c"))));
  bdd_ptr both = bdd_of(ExprMgr_and(exprs, v("a"), v("b")));
  // Each state becomes one branch made of the faults that have occurred in it. Unlike in the tree
  // of implicants, a fault that is FALSE adds no negated event, so the first state yields E1 only.
  FaultTree_ptr root = ArrayOfStates2FaultTree(task, enc, {only_a, both}, vars, v("c"));
  ASSERT_EQ(ft_get_type(root), FT_OR);
  FaultTree_ptr first = ft_list_get(ft_get_children(root), 0);
  EXPECT_EQ(ft_get_type(first), FT_NULL);
  ASSERT_EQ(ft_list_get_size(ft_get_children(first)), 1);
  EXPECT_STREQ(ft_get_name(ft_list_get(ft_get_children(first), 0)), "E1");
  EXPECT_STREQ(ft_get_korvu_value(ft_list_get(ft_get_children(first), 0)), "TRUE");
  // The second state has both a and b TRUE and gives two events.
  EXPECT_EQ(ft_list_get_size(ft_get_children(ft_list_get(ft_get_children(root), 1))), 2);
  ft_free(&root);
  bdd_ptr none = bdd_of(ExprMgr_and(exprs, ExprMgr_not(exprs, v("a")), ExprMgr_not(exprs, v("b"))));
  // A state without any fault means that the failure needs none, which is shown as a true leaf.
  FaultTree_ptr always = ArrayOfStates2FaultTree(task, enc, {none}, vars, v("c"));
  EXPECT_EQ(ft_get_type(always), FT_NULL);
  EXPECT_TRUE(ft_is_true_leaf(ft_list_get(ft_get_children(always), 0)));
  ft_free(&always);
  // The call leaves the state BDDs with the caller.
  for (bdd_ptr b : {only_a, both, none}) bdd_free(dd, b);
}

}  // namespace

namespace {

TEST_F(ImplicantsTest, FailureVariablesAndHistories) {
  ASSERT_EQ(TRAVINE_read_task_file(env), 0);
  std::vector<node_ptr> found;
  node_ptr e = ExprMgr_and(exprs, ExprMgr_and(exprs, v("a"), ExprMgr_or(exprs, v("b"), v("c"))),
                           raw(EQUAL, v("m"), k("busy")));
  // The filter drops c and m. The variables come in the order of the walk and repeats are kept, so
  // a is found twice.
  ComputeVariableListExpr(env, ExprMgr_and(exprs, e, v("a")), is_failure_var, &found);
  EXPECT_EQ(found, (std::vector<node_ptr>{v("a"), v("b"), v("a")}));
  node_ptr conf = ExprMgr_and(exprs, raw(EQUAL, v("a"), t()), raw(EQUAL, v("b"), f()));
  // Histories are replaced by mode names and the values are not carried over: b = FALSE still
  // gives fb = TRUE.
  EXPECT_EQ(fault_config_map_history(env, conf),
            ExprMgr_and(exprs, ExprMgr_equal(exprs, v("fa"), t(), nullptr),
                        ExprMgr_equal(exprs, v("fb"), t(), nullptr)));
  EXPECT_EQ(fault_config_map_history(env, t()), t());
  bdd_ptr ab = bdd_of(ExprMgr_and(exprs, v("a"), v("b")));
  bdd_ptr cube = bdd_support(dd, ab);
  // The support of a & b serves as the set of variables, and the result has each of them at its
  // nominal value: !a & !b.
  bdd_ptr none = get_bdd_not_failed_from_cube(enc, cube);
  bdd_ptr expected =
      bdd_of(ExprMgr_and(exprs, ExprMgr_not(exprs, v("a")), ExprMgr_not(exprs, v("b"))));
  EXPECT_EQ(none, expected);
  for (bdd_ptr b : {ab, cube, none, expected}) bdd_free(dd, b);
}

}  // namespace

namespace {

TEST_F(ImplicantsTest, ReportsOfImplicantsAndStates) {
  SaOrderCounters counters{};
  counters[5] = 9;  // cleared by every report
  std::vector<SaAssignments> lists;
  // The first implicant has one variable TRUE and one FALSE, the second has no variables at all.
  print_prime_implicants(env, v("c"), {imp({eq("a", t()), eq("b", f())}), t()}, &lists, &counters);
  EXPECT_EQ(output(),
            "\n-- prime implicants for specification c\n"
            "\n***************  PRIME IMPLICANTS  *************\n"
            "\n1) -------------------------\n    a = TRUE\n    b = FALSE\n"
            "\n2) -------------------------\n    [implicant with no variables]\n\n");
  ASSERT_EQ(lists.size(), 2u);
  // b = FALSE is printed but not recorded. The order counts what is recorded, so this implicant
  // counts under 1 and the TRUE one under 0.
  EXPECT_EQ(lists[0], (SaAssignments{{"a", "TRUE"}}));
  EXPECT_EQ(counters[1], 1);
  EXPECT_EQ(counters[0], 1);
  EXPECT_EQ(counters[5], 0);
  print_prime_implicants(env, v("c"), {}, &lists, &counters);
  EXPECT_NE(output().find("\n    [no implicant found]\n"), std::string::npos);

  // The minimal cut sets {a} and {b, m = busy} as states over a, b and m.
  node_ptr states =
      ExprMgr_or(exprs,
                 ExprMgr_and(exprs, v("a"),
                             ExprMgr_and(exprs, ExprMgr_not(exprs, v("b")), eq("m", k("idle")))),
                 ExprMgr_and(exprs, ExprMgr_not(exprs, v("a")),
                             ExprMgr_and(exprs, v("b"), eq("m", k("busy")))));
  // Within the legal codes of m (three values on two bits).
  bdd_ptr s = bdd_of(states);
  // Two bits allow four codes and m has three values, so the set is confined to the legal ones
  // before it is listed.
  bdd_ptr mask = get_mask_on_vars(enc, {v("m")});
  bdd_and_accumulate(dd, &s, mask);
  // The result has been put into s, so the mask is no longer needed.
  bdd_free(dd, mask);
  std::vector<SaAssignments> orderings;
  // A FALSE boolean is left out while a value of an enumeration is always listed. The state with a
  // TRUE, b FALSE and m idle is thus recorded as a = TRUE, m = idle.
  EXPECT_EQ(show_failure_states(env, enc, v("c"), s, {v("a"), v("b"), v("m")},
                                "\n**  MINIMAL CUT SETS  **\n", &counters, nullptr, &orderings),
            0);
  // Both states print two variables, so both are recorded.
  ASSERT_EQ(orderings.size(), 2u);
  // The order in which the states are listed is not part of what is checked, so it is settled by
  // sorting.
  std::sort(orderings.begin(), orderings.end());
  EXPECT_EQ(orderings[0], (SaAssignments{{"a", "TRUE"}, {"m", "idle"}}));
  EXPECT_EQ(orderings[1], (SaAssignments{{"b", "TRUE"}, {"m", "busy"}}));
  // output() gives its text only once, so it is kept for the several searches below.
  const std::string out = output();
  EXPECT_NE(out.find("(dim = 2)"), std::string::npos) << out;
  EXPECT_NE(out.find("\n-- minimal cut sets for specification c\n\n**  MINIMAL CUT SETS  **\n"),
            std::string::npos);
  EXPECT_NE(out.find("    a = TRUE\n    m = idle\n"), std::string::npos) << out;
  EXPECT_NE(out.find("    b = TRUE\n    m = busy\n"), std::string::npos) << out;
  EXPECT_EQ(counters[2], 2);
  bdd_ptr none = bdd_false(dd);
  EXPECT_EQ(
      show_failure_states(env, enc, v("c"), none, {v("a")}, "H\n", &counters, nullptr, &orderings),
      0);
  // The two records of the previous report are gone: the list is emptied even when there is
  // nothing to add.
  EXPECT_TRUE(orderings.empty());
  EXPECT_NE(output().find("H\n\n    [no cut set found]\n\n"), std::string::npos);
  bdd_free(dd, s);
  bdd_free(dd, none);
}

}  // namespace

namespace {

TEST_F(ImplicantsTest, LatentEventsGetVariablesOfTheirOwn) {
  ASSERT_EQ(TRAVINE_read_task_file(env), 0);
  TaskInfo_ptr task = TRAVINE_get_task_info(env);
  // Two separate leaves stand for the same latent fault, both with the model text a, while the
  // leaf for b is not latent.
  FaultTree_ptr la = ft_set_latent_prob(ft_make_leaf(env, "E1L", "fa", "a", "TRUE"), 0.5);
  FaultTree_ptr la2 = ft_set_latent_prob(ft_make_leaf(env, "E1L", "fa", "a", "TRUE"), 0.5);
  FaultTreeList_ptr kids = ft_list_init();
  ft_list_cons(ft_make_leaf(env, "E2", "fb", "b", "TRUE"), kids);
  ft_list_cons(la, kids);
  ft_list_cons(la2, kids);
  FaultTree_ptr root = ft_make_or(env, "top", "", kids);
  // Latent leaves are moved from their history to a new variable, so that the latent fault can be
  // told from the ordinary one on a. The leaf for b keeps its text.
  TRAVINE_init_ft_latent_info(task, enc, root);
  // The name is copied because it is still needed for a lookup after the deinit call.
  const std::string fresh = ft_get_korvu_node(la);
  EXPECT_NE(fresh, "a");
  EXPECT_EQ(fresh, ft_get_korvu_node(la2));  // one variable per model text
  EXPECT_STREQ(ft_get_korvu_node(ft_list_get(kids, 0)), "b");
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  EXPECT_TRUE(SymbTable_has_layer(st, "__latent_vars"));
  EXPECT_TRUE(SymbTable_is_symbol_state_var(st, v(fresh.c_str())));
  bdd_ptr b = bdd_of(v(fresh.c_str()));  // encoded
  EXPECT_FALSE(bdd_is_true(dd, b));
  // The BDD is given back before the layer with its variable is removed.
  bdd_free(dd, b);
  // The new variable leads to the same mode record as a, so what is known about the fault is found
  // under either name.
  EXPECT_EQ(TRAVINE_get_fm_struct_from_history(task, fresh.c_str()),
            TRAVINE_get_fm_struct_from_history(task, "a"));
  EXPECT_TRUE(TRAVINE_is_internal_latent_var(task, fresh.c_str()));
  EXPECT_FALSE(TRAVINE_is_internal_latent_var(task, "a"));
  // This undoes the setup: the layer goes, and the new name no longer leads to a mode.
  TRAVINE_deinit_ft_latent_info(task);
  EXPECT_FALSE(SymbTable_has_layer(st, "__latent_vars"));
  EXPECT_EQ(TRAVINE_get_fm_struct_from_history(task, fresh.c_str()), nullptr);
  ft_free(&root);
}

}  // namespace
