/*
 * Exercises the diagram wrapper itself: constants, cubes, ADD arithmetic, error reporting,
 * reordering and the settings taken from options. Results are compared by pointer, since equal
 * functions share a node, and wrong calls are run through a helper that tells whether they
 * finished, with the message then looked up in the collected error text. Some tests reach through
 * the wrapper to the package manager to read a setting or to force a state. Whatever happens in a
 * test, its references must be released before the teardown counts them.
 */
#include <cstdio>
#include <functional>
#include <string>

#include "bddpkg/BdpInt.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "unit/korvu/core/dd/dd_test_env.h"

namespace {

class DdTest : public DdTestEnv {
 protected:
  // Runs f, capturing the output stream.
  template <typename F>
  std::string output_of(F&& f) {
    FILE* out = tmpfile();
    // Setting a stream closes the one it replaces, so the current stream is taken out first;
    // otherwise it could not be put back at the end.
    FILE* saved = StreamMgr_reset_output_stream(streams());
    StreamMgr_set_output_stream(streams(), out);
    f();
    fflush(out);
    rewind(out);
    // The text is read before the old stream is restored, because that call closes the temporary
    // file.
    std::string text;
    int c;
    while ((c = fgetc(out)) != EOF) text.push_back(static_cast<char>(c));
    StreamMgr_set_output_stream(streams(), saved);  // closes the temporary file
    return text;
  }
};

TEST_F(DdTest, ConstantsAreReferencedAndComplementsShareTheTrueLeaf) {
  bdd_ptr t = bdd_true(dd);
  bdd_ptr f = bdd_false(dd);
  bdd_ptr not_t = bdd_not(dd, t);
  // There is a single true leaf, and false is a complemented edge to it, so negating true yields
  // the very pointer of false.
  EXPECT_EQ(not_t, f);
  EXPECT_TRUE(bdd_is_false(dd, not_t));
  EXPECT_TRUE(bdd_iscomplement(dd, f));
  // True over three variables has 2^3 = 8 minterms.
  EXPECT_EQ(bdd_count_minterm(dd, t, 3), 8.0);
  // The ADD FALSE leaf is not the BDD false.
  add_ptr af = add_false(dd);
  EXPECT_NE(af, f);
  // ADD constants are leaves that hold expression nodes, so this one carries the FALSE expression
  // and is no complemented edge.
  EXPECT_EQ(add_get_leaf(dd, af), ExprMgr_false(em));
  add_free(dd, af);
  bdd_free(dd, not_t);
  bdd_free(dd, f);
  bdd_free(dd, t);
}

TEST_F(DdTest, CubesAndQuantification) {
  bdd_ptr x = var(1), y = var(2), z = var(3);
  bdd_ptr xy = bdd_and(dd, x, y);
  bdd_ptr yz = bdd_and(dd, y, z);
  // Cubes are treated as sets of literals: {x, y} and {y, z} share y, and their difference is x.
  bdd_ptr common = bdd_cube_intersection(dd, xy, yz);
  EXPECT_EQ(common, y);
  bdd_ptr diff = bdd_cube_diff(dd, xy, yz);
  EXPECT_EQ(diff, x);
  // Cubes with no common literal give the empty cube, which is true and not false.
  bdd_ptr none = bdd_cube_intersection(dd, x, z);
  EXPECT_TRUE(bdd_is_true(dd, none));
  bdd_ptr all = bdd_cube_union(dd, xy, yz);
  EXPECT_EQ(bdd_size(dd, all), 4);  // three variables and the leaf
  // Quantifying x out of x & y leaves y, as x = 1 is a witness.
  bdd_ptr some = bdd_forsome(dd, xy, x);
  EXPECT_EQ(some, y);
  EXPECT_TRUE(bdd_entailed(dd, xy, x));
  EXPECT_FALSE(bdd_entailed(dd, x, xy));
  bdd_ptr not_x = bdd_not(dd, x);
  EXPECT_FALSE(bdd_intersected(dd, xy, not_x));
  EXPECT_TRUE(bdd_intersected(dd, y, not_x));
  // Lowest means nearest the leaves: of the variables 1 and 2 in xy the answer is 2.
  EXPECT_EQ(bdd_get_lowest_index(dd, xy), 2);
  for (bdd_ptr b : {x, y, z, xy, yz, common, diff, none, all, some, not_x}) bdd_free(dd, b);
}

TEST_F(DdTest, PickOneMintermOfFalseIsFalse) {
  bdd_ptr x = var(1);
  bdd_ptr f = bdd_false(dd);
  bdd_ptr vars[] = {x};
  // False has no minterm to pick, so the call hands back false rather than failing.
  bdd_ptr m = bdd_pick_one_minterm(dd, f, vars, 1);
  EXPECT_TRUE(bdd_is_false(dd, m));
  bdd_ptr t = bdd_true(dd);
  bdd_ptr m2 = bdd_pick_one_minterm(dd, t, vars, 1);
  bdd_ptr not_x = bdd_not(dd, x);
  EXPECT_EQ(m2, not_x);  // unconstrained variables are false
  for (bdd_ptr b : {x, f, m, t, m2, not_x}) bdd_free(dd, b);
}

TEST_F(DdTest, ApplySumsLeavesAndAbstractionAddsCofactors) {
  add_ptr x = add_new_var_with_index(dd, 1);
  add_ptr three = add_leaf(dd, num(3));
  add_ptr four = add_leaf(dd, num(4));
  add_ptr ite = add_ifthenelse(dd, x, three, four);  // x ? 3 : 4
  add_ptr sum = add_apply(dd, node_plus, ite, three);
  // The children come without a reference of their own, so they are missing from the frees below;
  // they live as long as sum does.
  add_ptr then_leaf = add_then(dd, sum);
  add_ptr else_leaf = add_else(dd, sum);
  EXPECT_EQ(add_get_leaf(dd, then_leaf), num(6));
  EXPECT_EQ(add_get_leaf(dd, else_leaf), num(7));
  bdd_ptr xb = var(1);
  // Abstracting x adds the two cofactors: 3 + 4 = 7, a single leaf.
  add_ptr total = add_exist_abstract(dd, ite, xb);
  EXPECT_EQ(add_get_leaf(dd, total), num(7));
  // Only the leaf 4 is strictly above 3, and it is reached when x is false, hence !x.
  bdd_ptr gt = add_to_bdd_strict_threshold(dd, ite, 3);
  bdd_ptr not_x = bdd_not(dd, xb);
  EXPECT_EQ(gt, not_x);
  for (add_ptr a : {x, three, four, ite, sum, total}) add_free(dd, a);
  for (bdd_ptr b : {xb, gt, not_x}) bdd_free(dd, b);
}

TEST_F(DdTest, FailureLeavesPassThroughBooleanOperations) {
  add_ptr x = add_new_var_with_index(dd, 1);
  node_ptr failure = ErrorMgr_failure_make(errmgr, "Division by zero", FAILURE_DIV_BY_ZERO, 1);
  add_ptr fail = add_leaf(dd, failure);
  add_ptr f = add_false(dd);
  add_ptr ite = add_ifthenelse(dd, x, fail, f);
  add_ptr t = add_true(dd);
  // Conjunction with TRUE keeps the FALSE leaf and must hand the failure leaf on unchanged instead
  // of rejecting it as a non-Boolean value. The result is then the same node as ite.
  add_ptr a = add_and(dd, ite, t);
  EXPECT_EQ(a, ite);
  EXPECT_EQ(add_value(dd, add_then(dd, a)), failure);
  for (add_ptr n : {x, fail, f, ite, t, a}) add_free(dd, n);
}

TEST_F(DdTest, MisuseAndTypeErrorsGoThroughTheErrorManager) {
  // One wrong call and a piece of the message it must raise. The calls capture the diagrams by
  // reference, so these must stay alive until the loop is over.
  struct Case {
    const char* expected;
    std::function<void()> run;
  };
  add_ptr leaf = add_leaf(dd, num(3));
  add_ptr x = add_new_var_with_index(dd, 1);
  add_ptr t = add_true(dd);
  const Case cases[] = {
      {"Unable to allocate a new BDD variable, max. number exceeded (2147483646)",
       [&] { add_new_var_with_index(dd, 2147483646); }},
      {"add_get_leaf: not a leaf!", [&] { add_get_leaf(dd, x); }},
      {"bdd_then: called on a constant bdd.", [&] { bdd_then(dd, t); }},
      {"bdd_free: dd_node = NULL", [&] { bdd_free(dd, nullptr); }},
      {"dd_get_index_at_level: level 99 out of bound.", [&] { dd_get_index_at_level(dd, 99); }},
      {"\ntype error: value = 3\nExpected a boolean expression\n",
       [&] {
         // The failing add_and does not return here, so a free placed after it would be skipped
         // and leave a reference. Releasing four first avoids that.
         add_ptr four = add_leaf(dd, num(4));
         add_free(dd, four);  // still alive as a leaf until collected
         add_and(dd, leaf, four);
       }},
  };
  for (const Case& c : cases) {
    // Error text piles up over the cases; remembering the length limits the search to what this
    // call added.
    const size_t before = errors().size();
    EXPECT_FALSE(completes(c.run)) << c.expected;
    EXPECT_NE(errors().substr(before).find(c.expected), std::string::npos)
        << c.expected << " in " << errors().substr(before);
  }
  for (add_ptr a : {leaf, x, t}) add_free(dd, a);
}

TEST_F(DdTest, AccumulateKeepsTheAccumulatorOnFailure) {
  add_ptr acc = add_leaf(dd, num(3));
  add_ptr leaf = add_leaf(dd, num(5));
  add_ptr before = acc;
  // Neither 3 nor 5 is Boolean, so the conjunction fails. The accumulator must keep both its
  // pointer and its reference, as the next free relies on them.
  EXPECT_FALSE(completes([&] { add_and_accumulate(dd, &acc, leaf); }));
  EXPECT_EQ(acc, before);
  add_free(dd, acc);
  acc = add_true(dd);
  add_ptr x = add_new_var_with_index(dd, 1);
  add_and_accumulate(dd, &acc, x);
  // TRUE & x is x itself, so acc and x now name one node with two references, and both are freed
  // below.
  EXPECT_EQ(acc, x);
  for (add_ptr a : {acc, leaf, x}) add_free(dd, a);
}

// A node that cannot be made (here: the live-node limit with no free node
// left) fails the operation instead of retrying the lookup forever.
TEST_F(DdTest, BuildFailsWhenNoNodeCanBeMade) {
  // The leaves are made before the free nodes are used up, so the inner node of add_build is the
  // one that cannot be made.
  add_ptr three = add_leaf(dd, num(3));
  add_ptr four = add_leaf(dd, num(4));
  BdpManager* m = DDMgr_get_dd_manager(dd);
  while (m->freeNodes != nullptr) (void)bdpAllocNode(m);
  const unsigned limit = Bdp_ReadMaxLive(m);
  // Sets the limit one below the nodes in use, so it is exceeded from the start: with 10 keys of
  // which 2 are dead, 8 are live and the limit is 7.
  Bdp_SetMaxLive(m, m->keys - m->dead - 1);
  const size_t before = errors().size();
  EXPECT_FALSE(completes([&] { add_build(dd, 2, three, four); }));
  EXPECT_NE(errors().substr(before).find(
                "BDD package: the limit of live nodes was reached (add_build: result = NULL)"),
            std::string::npos)
      << errors().substr(before);
  EXPECT_EQ(Bdp_ReadErrorCode(m), BdpTooManyNodes);
  // The error code stays in the manager until it is cleared. With it gone and the old limit back,
  // the same build must succeed, which shows the failure left the manager usable.
  Bdp_ClearErrorCode(m);
  Bdp_SetMaxLive(m, limit);
  add_ptr g = add_build(dd, 2, three, four);
  EXPECT_EQ(add_then(dd, g), three);
  EXPECT_EQ(add_else(dd, g), four);
  for (add_ptr a : {three, four, g}) add_free(dd, a);
}

TEST_F(DdTest, ReorderingMethodNames) {
  // The value 1 stands for no reordering. The empty string and unknown names give it too, so a
  // caller cannot tell a misspelt method from "none" by the result.
  EXPECT_EQ(StringConvertToDynOrderType("none"), 1);
  EXPECT_EQ(StringConvertToDynOrderType(""), 1);
  EXPECT_EQ(StringConvertToDynOrderType("same"), 0);
  EXPECT_EQ(StringConvertToDynOrderType("sift"), 4);
  EXPECT_EQ(StringConvertToDynOrderType("exact"), 21);
  EXPECT_EQ(StringConvertToDynOrderType("bogus"), 1);
  EXPECT_STREQ(DynOrderTypeConvertToString(1), "");
  EXPECT_STREQ(DynOrderTypeConvertToString(15), "group_sift_converge");
  EXPECT_EQ(Dd_action_str_to_enum("force_dyn_var_order"), 3);
  // Unknown names give -1 in one direction, and numbers without a name give a null pointer in the
  // other.
  EXPECT_EQ(Dd_action_str_to_enum("x"), -1);
  EXPECT_STREQ(Dd_action_enum_to_str(1), "disable_dyn_var_order");
  EXPECT_EQ(Dd_action_enum_to_str(4), nullptr);
}

TEST_F(DdTest, ReorderingCommandEnablesDisablesAndForces) {
  EXPECT_EQ(output_of([&] { Dd_dynamic_var_ordering(env, dd, 4, DD_REORDER_ENABLE); }),
            "Dynamic variable ordering is enabled with method \"sift\".\n");
  int method = 0;
  EXPECT_EQ(dd_reordering_status(dd, &method), 1);
  EXPECT_EQ(method, 4);
  // The command changes the option as well as the state of the manager, so both are checked after
  // enabling and after disabling.
  EXPECT_TRUE(opt_dynamic_reorder(opts));
  EXPECT_EQ(output_of([&] { Dd_dynamic_var_ordering(env, dd, 4, DD_REORDER_DISABLE); }),
            "Dynamic variable ordering is disabled.\n");
  EXPECT_EQ(output_of([&] { Dd_dynamic_var_ordering(env, dd, 4, DD_REORDER_DISABLE); }),
            "Dynamic variable ordering is already disabled.\n");
  EXPECT_FALSE(opt_dynamic_reorder(opts));
  EXPECT_EQ(output_of([&] { Dd_dynamic_var_ordering(env, dd, 4, DD_REORDER_FORCE); }),
            "Dynamic variable ordering forced with method sift....\n");
}

TEST_F(DdTest, PackageParametersFromOptions) {
  struct Case {
    const char* name;
    const char* value;
    const char* warning;  // null when accepted
  };
  const Case cases[] = {
      {"BDD.GA population size", "12x",
       "Warning: In parameter \"GA population size\"\nIllegal type detected. integer expected\n"},
      {"BDD.Default BDD reordering method", "-3",
       "Warning: In parameter \"Default BDD reordering method\"\nIllegal type detected. integer "
       "expected\n"},
      {"BDD.Garbage collection enabled", "maybe",
       "Warning: In parameter \"Garbage collection enabled\"\nIllegal type detected. (yes,no) "
       "expected\n"},
      {"BDD.Maximum growth while sifting a variable", "1.5", nullptr},
      {"BDD.No such thing", "1", "Warning: Parameter No such thing not recognized. Ignored.\n"},
      {"BDD.Number of crossovers for GA", "7", nullptr},
  };
  // Kept to show that the rejected value "12x" leaves the setting as it was, and is not read as
  // 12.
  const int population = Bdp_ReadPopulationSize(DDMgr_get_dd_manager(dd));
  for (const Case& c : cases) {
    OptsHandler_ptr o = opts;
    // Options stay registered from one pass to the next, so the output may repeat earlier
    // warnings. This is why a warning is searched for and the whole text is not compared.
    if (!OptsHandler_is_option_registered(o, c.name)) {
      OptsHandler_register_user_option(o, c.name, c.value);
    }
    FILE* out = tmpfile();
    dd_set_parameters(dd, o, out);
    fflush(out);
    rewind(out);
    std::string text;
    int ch;
    while ((ch = fgetc(out)) != EOF) text.push_back(static_cast<char>(ch));
    fclose(out);
    if (c.warning != nullptr) {
      EXPECT_NE(text.find(c.warning), std::string::npos) << c.name << ": " << text;
    }
  }
  EXPECT_EQ(Bdp_ReadPopulationSize(DDMgr_get_dd_manager(dd)), population);
  EXPECT_EQ(Bdp_ReadMaxGrowth(DDMgr_get_dd_manager(dd)), 1.5);
  EXPECT_EQ(Bdp_ReadNumberXovers(DDMgr_get_dd_manager(dd)), 7);
}

TEST_F(DdTest, EnablingReorderingByParameterKeepsTheCurrentMethod) {
  int method = 0;
  // Enabling and disabling at once leaves reordering off but method 14 remembered. The option
  // below says only "yes", so 14 must come back.
  dd_autodyn_enable(dd, 14);
  dd_autodyn_disable(dd);
  OptsHandler_register_user_option(opts, "BDD.Dynamic reordering of BDDs enabled", "yes");
  FILE* out = tmpfile();
  dd_set_parameters(dd, opts, out);
  fclose(out);
  EXPECT_EQ(dd_reordering_status(dd, &method), 1);
  EXPECT_EQ(method, 14);
  dd_autodyn_disable(dd);
}

// Linear sifting would leave variables that can no longer be quantified
// one by one; the wrapper sifts in its place.
TEST_F(DdTest, LinearReorderingKeepsVariablesQuantifiable) {
  const int n = 4;
  // Word equality with all x before all y: linear sifting shrinks it by
  // transforming variables.
  bdd_ptr f = bdd_true(dd);
  // Pairs index i with index n + i, so with n = 4 the first pair is 1 and 5. The result f holds
  // when all four pairs agree.
  for (int i = 1; i <= n; i++) {
    bdd_ptr x = var(i), y = var(n + i);
    bdd_ptr eq = bdd_iff(dd, x, y);
    bdd_and_accumulate(dd, &f, eq);
    bdd_free(dd, eq);
    bdd_free(dd, x);
    bdd_free(dd, y);
  }
  for (const char* method : {"linear", "linear_converge"}) {
    // The second method starts from the order left by the first; f itself stays the same function
    // through both.
    ASSERT_NE(dd_reorder(dd, StringConvertToDynOrderType(method), 0), 0) << method;
    bdd_ptr x1 = var(1);
    // Removing x1 from x1 = y1 leaves a condition that y1 can always meet, so the first pair drops
    // out. Removing y1 does the same, so both results are the equality of the other three pairs.
    bdd_ptr rest = bdd_forsome(dd, f, x1);
    bdd_ptr y1 = var(n + 1);
    bdd_ptr rest2 = bdd_forsome(dd, f, y1);
    EXPECT_EQ(rest, rest2) << method;  // either half of the first pair frees it
    // Guards against a quantification that changes nothing, which would also make the two results
    // equal.
    EXPECT_NE(rest, f);
    for (bdd_ptr b : {x1, rest, y1, rest2}) bdd_free(dd, b);
  }
  bdd_free(dd, f);
}

}  // namespace
