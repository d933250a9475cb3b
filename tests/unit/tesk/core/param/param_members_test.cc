// Parametric connections and contracts: side lookups, parameter values,
// index renaming, expansion into guarded copies and printing.
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/utils/TeskNode.h"
#include "tests/unit/tesk/core/tesk_test_env.h"

namespace {

// The tests compare whole expressions with EXPECT_EQ on pointers. That works because building the
// same node twice gives the same pointer, so an expected value can be rebuilt from these helpers.
class ParamMemberTest : public TeskTest {
 protected:
  // A half-open range is a CONS pair of relations, lo <= i and i < hi. With lo 0 and hi 2 the
  // index takes the values 0 and 1.
  node_ptr range(node_ptr lo, const char* i, node_ptr hi) {
    return node(CONS, node(LE, lo, atom(i)), node(LT, atom(i), hi));
  }
  node_ptr truth() { return node(TRUE, nullptr, nullptr); }
  node_ptr falsity() { return node(FALSE, nullptr, nullptr); }
  // sub[index].p
  node_ptr sub_port(const char* index) {
    return node(DOT, node(ARRAY, atom("sub"), atom(index)), atom("p"));
  }
  // CONNECTION sub[i].p := q[j] if (guard) for 0 <= i < hi_i, 0 <= j < 2
  ParamTeskConnection_ptr connection(node_ptr guard, node_ptr hi_i) {
    Olist_ptr ranges = Olist_create();
    // The order of the two ranges matters to the tests: i comes before j here, and the printed
    // connection lists its ranges in this order.
    Olist_append(ranges, range(num(0), "i", hi_i));
    Olist_append(ranges, range(num(0), "j", num(2)));
    return ParamTeskConnection_create(env, sub_port("i"), node(ARRAY, atom("q"), atom("j")), guard,
                                      ranges);
  }
  template <typename Print>
  std::string text_of(Print print) {
    // The print functions write to a FILE, so the text takes a detour through a temporary file.
    // Without the rewind the read would start at the end of the file and give nothing.
    FILE* out = tmpfile();
    print(out);
    fflush(out);
    rewind(out);
    std::string text;
    // The character is kept as an int so that EOF stays distinct from a real byte.
    for (int c; (c = fgetc(out)) != EOF;) text += static_cast<char>(c);
    fclose(out);
    return text;
  }
  // Destroying an Olist leaves its elements alive, so the connections must be destroyed one by one
  // before the list that reaches them goes away.
  static void destroy_all(Olist_ptr connections) {
    OLIST_FOREACH(connections, it) {
      ParamTeskConnection_destroy(PARAM_TESK_CONNECTION(Oiter_element(it)));
    }
    Olist_destroy(connections);
  }
};

TEST_F(ParamMemberTest, GuardTests) {
  struct Case {
    node_ptr guard;
    bool is_true, is_false;
  };
  // A missing guard counts as true. A plain name such as g is neither true nor false, so the two
  // tests are not each other's negation and both must be asked.
  const Case cases[] = {{nullptr, true, false},
                        {truth(), true, false},
                        {falsity(), false, true},
                        {atom("g"), false, false}};
  for (const Case& c : cases) {
    ParamTeskConnection_ptr conn = connection(c.guard, num(2));
    EXPECT_EQ(ParamTeskConnection_is_guard_true(conn), c.is_true);
    EXPECT_EQ(ParamTeskConnection_is_guard_false(conn), c.is_false);
    ParamTeskConnection_destroy(conn);
    // The same guards are tried on a contract with neither an index variable nor an iteration
    // bound, both passed as null.
    ParamTeskContract_ptr contract =
        ParamTeskContract_create(env, atom("c"), nullptr, truth(), atom("x"), c.guard, nullptr);
    EXPECT_EQ(ParamTeskContract_is_guard_true(contract), c.is_true);
    EXPECT_EQ(ParamTeskContract_is_guard_false(contract), c.is_false);
    ParamTeskContract_destroy(contract);
  }
}

TEST_F(ParamMemberTest, SidesFindTheBoundsThatIndexThem) {
  ParamTeskConnection_ptr conn = connection(nullptr, num(2));
  // Each side is matched by the index it mentions: sub[i].p leads to the bound over i, and q[j] to
  // the bound over j.
  IterationBound_ptr bi = ParamTeskConnection_get_it_bound_from_left_side(conn);
  IterationBound_ptr bj = ParamTeskConnection_get_it_bound_from_right_side(conn);
  ASSERT_NE(bi, nullptr);
  ASSERT_NE(bj, nullptr);
  EXPECT_EQ(IterationBound_get_index_var(bi), atom("i"));
  EXPECT_EQ(IterationBound_get_index_var(bj), atom("j"));
  EXPECT_TRUE(ParamTeskConnection_has_index_var(conn, atom("j")));
  EXPECT_FALSE(ParamTeskConnection_has_index_var(conn, atom("k")));
  // The lookup wants the index variable itself. An expression that merely contains i, like
  // sub[i].p, does not count.
  EXPECT_FALSE(ParamTeskConnection_has_index_var(conn, sub_port("i")));

  Olist_ptr left = ParamTeskConnection_get_it_bounds_from_left_side(conn);
  ASSERT_EQ(Olist_get_size(left), 1);
  EXPECT_EQ(Oiter_element(Olist_first(left)), bi);
  // Only the list is released here; bi still belongs to the connection and is used further down.
  Olist_destroy(left);

  // Just bj receives integers. Both ranges are written with literal numbers, yet bi counts as not
  // instantiable until its integers are set too.
  IterationBound_set_lower_bound(bj, 0);
  IterationBound_set_upper_bound(bj, 2);
  Olist_ptr inst = ParamTeskConnection_get_instantiable_iter_bounds(conn);
  Olist_ptr non_inst = ParamTeskConnection_get_non_instantiable_iter_bounds(conn);
  EXPECT_EQ(Olist_get_size(inst), 1);
  EXPECT_EQ(Oiter_element(Olist_first(inst)), bj);
  EXPECT_EQ(Oiter_element(Olist_first(non_inst)), bi);
  Olist_destroy(inst);
  Olist_destroy(non_inst);

  // Removal picks the bound whose index occurs in the given expression. The number 3 mentions
  // none, so nothing is removed; sub[i].p mentions i, which leaves only the bound over j.
  EXPECT_FALSE(ParamTeskConnection_remove_iteration_bound(conn, num(3)));
  EXPECT_TRUE(ParamTeskConnection_remove_iteration_bound(conn, sub_port("i")));
  EXPECT_EQ(Olist_get_size(ParamTeskConnection_get_iteration_bounds(conn)), 1);
  IterationBound_destroy(bi);  // removal hands it over
  ParamTeskConnection_destroy(conn);
}

TEST_F(ParamMemberTest, ExpansionMakesOneGuardedCopyPerValueInTheRange) {
  ParamTeskConnection_ptr conn = connection(atom("g"), num(2));
  // The argument 4 is larger than the range needs: only i = 0 and i = 1 satisfy 0 <= i < 2, so two
  // copies come back, in increasing order of i.
  Olist_ptr copies = ParamTeskConnection_expand_for_to_if(conn, 4);
  ASSERT_EQ(Olist_get_size(copies), 2);
  int v = 0;
  OLIST_FOREACH(copies, it) {
    ParamTeskConnection_ptr copy = PARAM_TESK_CONNECTION(Oiter_element(it));
    EXPECT_EQ(ParamTeskConnection_get_left_side(copy),
              node(DOT, node(ARRAY, atom("sub"), num(v)), atom("p")));
    // The range of i is decided by numbers, so it adds nothing to the guard g. The index i is gone
    // from the copy, while the bound over j stays.
    EXPECT_EQ(ParamTeskConnection_get_guard(copy), atom("g"));
    EXPECT_EQ(Olist_get_size(ParamTeskConnection_get_iteration_bounds(copy)), 1);
    ++v;
  }
  // Expansion leaves the source connection with both of its bounds, so it can be expanded again
  // below with a count of 0.
  EXPECT_EQ(Olist_get_size(ParamTeskConnection_get_iteration_bounds(conn)), 2);
  destroy_all(copies);

  Olist_ptr none = ParamTeskConnection_expand_for_to_if(conn, 0);
  EXPECT_TRUE(Olist_is_empty(none));
  Olist_destroy(none);
  ParamTeskConnection_destroy(conn);

  // A bound over a parameter stays in the copies' guards.
  ParamTeskConnection_ptr open = connection(nullptr, atom("N"));
  // Whether 0 or 1 lies below N cannot be decided here, so both copies are kept. The source had no
  // guard, hence a non-null guard that mentions N must come from the range.
  Olist_ptr guarded = ParamTeskConnection_expand_for_to_if(open, 2);
  ASSERT_EQ(Olist_get_size(guarded), 2);
  node_ptr g0 =
      ParamTeskConnection_get_guard(PARAM_TESK_CONNECTION(Oiter_element(Olist_first(guarded))));
  ASSERT_NE(g0, nullptr);
  EXPECT_TRUE(TeskNode_is_var_in_formula(g0, atom("N")));
  destroy_all(guarded);
  ParamTeskConnection_destroy(open);
}

TEST_F(ParamMemberTest, ParametersAndRenamesReachSidesGuardAndBounds) {
  // N appears twice, in the guard and as the upper bound of i, so one assignment has to reach both
  // places.
  ParamTeskConnection_ptr conn = connection(node(LT, atom("i"), atom("N")), atom("N"));
  hash_ptr values = new_assoc();
  insert_assoc(values, atom("N"), num(3));
  ParamTeskConnection_assign_parameters(conn, values);
  // The map can go as soon as the values are assigned; the checks below read the connection
  // without it.
  free_assoc(values);
  IterationBound_ptr bi = ParamTeskConnection_get_it_bound_from_left_side(conn);
  EXPECT_EQ(IterationBound_get_upper_bound_node(bi), num(3));
  EXPECT_EQ(ParamTeskConnection_get_guard(conn), node(LT, atom("i"), num(3)));

  ParamTeskConnection_rename_index_var(conn, atom("i"), atom("k"));
  EXPECT_EQ(ParamTeskConnection_get_left_side(conn), sub_port("k"));
  EXPECT_EQ(ParamTeskConnection_get_guard(conn), node(LT, atom("k"), num(3)));
  // The pointer bi was taken before the rename and now shows k, so the bound is changed in place
  // and not replaced.
  EXPECT_EQ(IterationBound_get_index_var(bi), atom("k"));
  EXPECT_EQ(text_of([&](FILE* out) { ParamTeskConnection_print(conn, out); }),
            "CONNECTION sub[k].p := q[j] if (k < 3) for 0 <= k < 3, 0 <= j < 2;\n");

  ParamTeskConnection_ptr copy = ParamTeskConnection_copy(conn);
  // The source is destroyed first so that a copy sharing its bounds would show up in the next
  // check.
  ParamTeskConnection_destroy(conn);
  EXPECT_EQ(Olist_get_size(ParamTeskConnection_get_iteration_bounds(copy)), 2);
  ParamTeskConnection_destroy(copy);
}

TEST_F(ParamMemberTest, ContractRenameSparesAssertionsAndPrints) {
  // The same node serves as assumption and guarantee, so any difference after the rename comes
  // from the assertion mark alone.
  node_ptr uses_i = node(LT, atom("i"), atom("x"));
  IterationBound_ptr bound = IterationBound_create(env, range(num(0), "i", atom("N")));
  ParamTeskContract_ptr c =
      ParamTeskContract_create(env, atom("c"), atom("i"), uses_i, uses_i, atom("g"), bound);
  TeskContract_set_assumption_with_assertion(TESK_CONTRACT(c), atom("a1"), uses_i);
  EXPECT_TRUE(ParamTeskContract_is_assumption_assertion(c));
  EXPECT_FALSE(ParamTeskContract_is_guarantee_assertion(c));

  // Renaming i to k reaches the guarantee, the index variable and the bound. The assumption stands
  // for the assertion a1 and keeps i < x.
  ParamTeskContract_rename_index_var(c, atom("k"));
  EXPECT_EQ(ParamTeskContract_get_assumption(c), uses_i);
  EXPECT_EQ(ParamTeskContract_get_guarantee(c), node(LT, atom("k"), atom("x")));
  EXPECT_EQ(ParamTeskContract_get_index_var(c), atom("k"));
  EXPECT_EQ(IterationBound_get_index_var(ParamTeskContract_get_iteration_bound(c)), atom("k"));
  EXPECT_EQ(ParamTeskContract_get_guard(c), atom("g"));

  // The guard becomes the premise of an implication whose conclusion is the normalised guarantee,
  // here with g on the left.
  EXPECT_EQ(ParamTeskContract_get_guarded_norm_guarantee(c),
            ExprMgr_implies(wff_env_expr_mgr(env), atom("g"),
                            TeskContract_get_norm_guarantee(TESK_CONTRACT(c))));
  ParamTeskContract_ptr copy = ParamTeskContract_copy(c);
  ParamTeskContract_destroy(c);
  // Dropping the mark does not redo the rename: the assumption still prints with i, while the
  // guarantee prints with k.
  ParamTeskContract_unset_assumption_as_assertion(copy);
  EXPECT_FALSE(ParamTeskContract_is_assumption_assertion(copy));
  EXPECT_EQ(text_of([&](FILE* out) { ParamTeskContract_print(copy, out); }),
            "CONTRACT c [k] (forall k, 0 <= k < N) if (g)\nassume:\ni < x;\nguarantee:\nk < "
            "x;\n");
  ParamTeskContract_destroy(copy);
}

TEST_F(ParamMemberTest, ExpansionOfFormulasListsTheLastFormulasInstancesFirst) {
  IterationBound_ptr b = IterationBound_create(env, range(num(0), "i", num(2)));
  // Expansion runs over these integers and not over the bounds written in the range, so they are
  // set by hand to match 0 <= i < 2.
  IterationBound_set_lower_bound(b, 0);
  IterationBound_set_upper_bound(b, 2);
  node_ptr f = node(AND, atom("x"), atom("i"));
  node_ptr g = atom("y");
  // The formula g does not mention i and so appears once, not once per index value. Within f the
  // instances keep increasing order, 0 before 1.
  node_ptr list = IterationBound_expand_formula(b, node(CONS, f, node(CONS, g, nullptr)));
  std::vector<node_ptr> got;
  for (node_ptr l = list; l != nullptr; l = cdr(l)) got.push_back(car(l));
  EXPECT_EQ(got,
            (std::vector<node_ptr>{g, node(AND, atom("x"), num(0)), node(AND, atom("x"), num(1))}));
  IterationBound_destroy(b);
}

}  // namespace
