/*
 * Exercises the encoder that maps model variables to Boolean expression variables, untimed and at
 * given times. The fixture loads a small model with two state variables, an input and a frozen
 * variable, and the tests check its index layout, its time shifts, its iteration and the effect of
 * adding and removing layers. Expressions are compared by pointer, as building the same expression
 * twice yields the same node. Asking for a variable at some time may create the instances up to
 * that time, so the order of such calls affects the horizon a test sees.
 */
#include <gtest/gtest.h>

#include <vector>

#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "unit/korvu/core/enc/be/be_enc_test_env.h"

namespace {

class BeEncTest : public BeEncTestEnv {
 protected:
  // The base set-up has to run first, because encode loads the model into what it prepares.
  void SetUp() override {
    BeEncTestEnv::SetUp();
    encode(
        "MODULE main\n"
        "VAR a : boolean; b : boolean;\n"
        "IVAR i : boolean;\n"
        "FROZENVAR f : boolean;\n");
  }
};

TEST_F(BeEncTest, PhysicalIndicesFromOneInLayerOrder) {
  // Here next copies are not counted as state variables, unlike in the BDD encoder: a and b give
  // 2, although they take four indices.
  EXPECT_EQ(BeEnc_get_state_vars_num(enc), 2);
  EXPECT_EQ(BeEnc_get_frozen_vars_num(enc), 1);
  EXPECT_EQ(BeEnc_get_input_vars_num(enc), 1);
  EXPECT_EQ(BeEnc_get_vars_num(enc), 4);
  // No timed instance exists yet, which is reported as -1 and not as 0, since 0 is a valid time.
  EXPECT_EQ(BeEnc_get_max_time(enc), -1);
  // Inputs first, then each state variable with its next copy, then frozen.
  EXPECT_EQ(idx(name("i")), 1);
  EXPECT_EQ(idx(name("a")), 2);
  EXPECT_EQ(idx(next(name("a"))), 3);
  EXPECT_EQ(idx(name("b")), 4);
  EXPECT_EQ(idx(next(name("b"))), 5);
  EXPECT_EQ(idx(name("f")), 6);
  EXPECT_EQ(BeEnc_index_to_name(enc, 3), next(name("a")));
  // An unknown name gives null and raises no error.
  EXPECT_EQ(BeEnc_name_to_untimed(enc, name("nothing")), nullptr);

  EXPECT_TRUE(BeEnc_is_index_untimed_curr(enc, 2));
  EXPECT_TRUE(BeEnc_is_index_untimed_next(enc, 3));
  EXPECT_TRUE(BeEnc_is_index_state_var(enc, 3));
  EXPECT_TRUE(BeEnc_is_index_untimed_input(enc, 1));
  EXPECT_TRUE(BeEnc_is_index_untimed_frozen(enc, 6));
  // Index 5 is the next copy of b, which belongs to none of the three classes asked about.
  EXPECT_FALSE(BeEnc_is_index_untimed_curr_frozen_input(enc, 5));
  EXPECT_EQ(BeEnc_var_curr_to_next(enc, BeEnc_index_to_var(enc, 4)), BeEnc_index_to_var(enc, 5));
  // Both copies of a state variable lead to the current one: index 5, the next copy of b, gives 4.
  EXPECT_EQ(BeEnc_index_to_untimed_index(enc, 5), 4);
}

TEST_F(BeEncTest, TimedInstances) {
  // next at t is current at t+1.
  EXPECT_EQ(BeEnc_index_to_timed(enc, idx(next(name("a"))), 3), at("a", 4));
  // Asking for the next copy at time 3 needs the current instance at time 4, so the horizon is 4
  // and not 3.
  EXPECT_EQ(BeEnc_get_max_time(enc), 4);
  // One frozen variable for every time.
  be_ptr f = BeEnc_name_to_untimed(enc, name("f"));
  EXPECT_EQ(at("f", 0), f);
  EXPECT_EQ(at("f", 5), f);
  // A frozen variable has no instance per time, so its index carries no time and gives -1 even
  // after it was requested at times 0 and 5.
  EXPECT_EQ(BeEnc_index_to_time(enc, idx(name("f"))), -1);
  EXPECT_TRUE(BeEnc_is_index_frozen_var(enc, idx(name("f"))));
  // Timed state and input instances are variables of their own.
  be_ptr a2 = at("a", 2);
  const int a2_index = BeEnc_var_to_index(enc, a2);
  EXPECT_EQ(BeEnc_index_to_time(enc, a2_index), 2);
  EXPECT_EQ(BeEnc_var_to_untimed(enc, a2), BeEnc_name_to_untimed(enc, name("a")));
  EXPECT_TRUE(BeEnc_is_index_state_var(enc, a2_index));
  EXPECT_FALSE(BeEnc_is_index_untimed(enc, a2_index));
  EXPECT_TRUE(BeEnc_is_index_input_var(enc, BeEnc_var_to_index(enc, at("i", 1))));
  EXPECT_NE(at("i", 1), at("i", 2));
}

TEST_F(BeEncTest, ShiftsAndIntervals) {
  be_ptr a = BeEnc_name_to_untimed(enc, name("a"));
  be_ptr a1 = BeEnc_name_to_untimed(enc, next(name("a")));
  be_ptr i = BeEnc_name_to_untimed(enc, name("i"));
  be_ptr f = BeEnc_name_to_untimed(enc, name("f"));
  // The expression holds one variable of each class (current, input, next and frozen), so a single
  // shift shows how each of them is treated.
  be_ptr e = Be_And(be, Be_Or(be, a, i), Be_Iff(be, a1, f));
  be_ptr timed = BeEnc_untimed_expr_to_timed(enc, e, 2);
  // At time 2 the current variable and the input move to 2, the next variable becomes a at 3, and
  // f stays as it is.
  EXPECT_EQ(timed, Be_And(be, Be_Or(be, at("a", 2), at("i", 2)), Be_Iff(be, at("a", 3), f)));
  EXPECT_EQ(BeEnc_untimed_expr_to_timed(enc, e, 2), timed);  // memoised
  // The times are given per class here, the last one for next variables. Passing 2 everywhere and
  // 3 at the end is the same as an ordinary shift to time 2.
  EXPECT_EQ(BeEnc_untimed_expr_to_times(enc, e, 2, 2, 2, 3), timed);
  // The frozen variable has no next copy and passes through the shift unchanged.
  EXPECT_EQ(BeEnc_shift_curr_to_next(enc, Be_And(be, a, f)), Be_And(be, a1, f));
  EXPECT_EQ(BeEnc_untimed_expr_to_times(enc, a1, BE_UNTIMED_KEEP, BE_UNTIMED_KEEP, BE_UNTIMED_KEEP,
                                        BE_CURRENT_UNTIMED),
            a);
  // The interval from 3 to 2 is empty, so each operation gives its neutral element: true for the
  // conjunction, false for the disjunction.
  EXPECT_TRUE(Be_IsTrue(be, BeEnc_untimed_to_timed_and_interval(enc, a, 3, 2)));
  EXPECT_TRUE(Be_IsFalse(be, BeEnc_untimed_to_timed_or_interval(enc, a, 3, 2)));
  EXPECT_EQ(BeEnc_untimed_to_timed_and_interval(enc, a, 0, 2),
            Be_And(be, Be_And(be, at("a", 0), at("a", 1)), at("a", 2)));
  EXPECT_EQ(BeEnc_untimed_to_timed_or_interval(enc, a, 0, 1), Be_Or(be, at("a", 0), at("a", 1)));
  // A constant contains no variable, so shifting it to any time returns it unchanged.
  EXPECT_TRUE(Be_IsTrue(be, BeEnc_untimed_expr_to_timed(enc, Be_Truth(be), 7)));
}

// An input has no next copy, so the shift has nothing to put in its place and ends the process.
// The error stream is pointed at stderr because the death test matches its message against what
// the child process writes there.
TEST_F(BeEncTest, ShiftingAnInputToNextIsAnError) {
  be_ptr i = BeEnc_name_to_untimed(enc, name("i"));
  EXPECT_DEATH(
      {
        StreamMgr_set_error_stream(streams(), stderr);
        BeEnc_shift_curr_to_next(enc, i);
      },
      "Tried to substitute an invalid index");
}

TEST_F(BeEncTest, IterationByClass) {
  std::vector<int> all;
  // The walk stops when the encoder hands back an index that is not valid, so no count of
  // variables is needed.
  for (int k = BeEnc_get_first_untimed_var_index(enc, BE_VAR_TYPE_ALL);
       BeEnc_is_var_index_valid(enc, k); k = BeEnc_get_next_var_index(enc, k, BE_VAR_TYPE_ALL)) {
    all.push_back(k);
  }
  // The walk goes class by class and not by number: current state variables 2 and 4, frozen 6,
  // input 1, then the next copies 3 and 5.
  EXPECT_EQ(all, (std::vector<int>{2, 4, 6, 1, 3, 5}));
  std::vector<int> some;
  const int mask = BE_VAR_TYPE_INPUT | BE_VAR_TYPE_NEXT;
  for (int k = BeEnc_get_first_untimed_var_index(enc, mask); BeEnc_is_var_index_valid(enc, k);
       k = BeEnc_get_next_var_index(enc, k, mask)) {
    some.push_back(k);
  }
  // The mask picks classes without changing their order: the input 1 comes first, then the next
  // copies 3 and 5.
  EXPECT_EQ(some, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(BeEnc_get_var_index_with_offset(enc, 2, 1, BE_VAR_TYPE_ALL), 4);
  // An offset taken from an invalid index stays invalid and does not wrap to the first variable.
  EXPECT_EQ(BeEnc_get_var_index_with_offset(enc, -1, 1, BE_VAR_TYPE_ALL), -1);
}

// A second layer after the horizon grew: its variables get their timed
// instances at once, the old ones keep their indices; removing it and
// committing it again reuses the released indices in release order.
TEST_F(BeEncTest, LayersCommittedRemovedAndRecommitted) {
  // This request grows the horizon to 3 before the second layer exists. The pointers and indices
  // saved here are compared again after each later change.
  be_ptr a3 = at("a", 3);
  be_ptr i2 = at("i", 2);
  ASSERT_EQ(BeEnc_get_max_time(enc), 3);
  const int a_index = idx(name("a")), f_index = idx(name("f"));

  SymbLayer_ptr extra = SymbTable_create_layer(st(), "extra", SYMB_LAYER_POS_DEFAULT);
  SymbLayer_declare_state_var(extra, name("c"), SymbTablePkg_boolean_type(env));
  SymbLayer_declare_input_var(extra, name("j"), SymbTablePkg_boolean_type(env));
  commit("extra");
  EXPECT_EQ(BeEnc_get_state_vars_num(enc), 3);
  EXPECT_EQ(BeEnc_get_input_vars_num(enc), 2);
  EXPECT_EQ(idx(name("a")), a_index);
  EXPECT_EQ(idx(name("f")), f_index);
  EXPECT_EQ(at("a", 3), a3);
  EXPECT_EQ(at("i", 2), i2);
  be_ptr c3 = at("c", 3);
  // Had the commit not created instances for the existing horizon, c would have none at time 3
  // until it grew again.
  EXPECT_EQ(BeEnc_get_max_time(enc), 3);  // already there
  EXPECT_EQ(BeEnc_index_to_time(enc, BeEnc_var_to_index(enc, c3)), 3);
  EXPECT_EQ(BeEnc_var_to_untimed(enc, c3), BeEnc_name_to_untimed(enc, name("c")));
  EXPECT_EQ(at("f", 3), BeEnc_name_to_untimed(enc, name("f")));

  // The indices are read before the removal, as the names no longer resolve once the layer is
  // gone.
  const int c_index = idx(name("c")), j_index = idx(name("j"));
  remove("extra");
  EXPECT_EQ(BeEnc_get_state_vars_num(enc), 2);
  EXPECT_EQ(BeEnc_get_input_vars_num(enc), 1);
  EXPECT_EQ(BeEnc_name_to_untimed(enc, name("c")), nullptr);
  EXPECT_EQ(at("a", 3), a3);
  EXPECT_EQ(at("i", 2), i2);
  EXPECT_EQ(at("f", 2), BeEnc_name_to_untimed(enc, name("f")));
  // The tables that lead from a timed instance back to its untimed variable must still hold for
  // the variables that stay.
  EXPECT_EQ(BeEnc_index_to_untimed_index(enc, BeEnc_var_to_index(enc, a3)), a_index);

  commit("extra");
  // The input is encoded first and takes the first index released (c's).
  EXPECT_EQ(idx(name("j")), c_index);
  EXPECT_NE(idx(name("c")), j_index);
  EXPECT_EQ(BeEnc_get_state_vars_num(enc), 3);
  // A reused index must not keep its old meaning: the new timed instance of c has to lead back to
  // the new untimed c.
  EXPECT_EQ(BeEnc_var_to_untimed(enc, at("c", 1)), BeEnc_name_to_untimed(enc, name("c")));
  EXPECT_EQ(at("a", 3), a3);
}

}  // namespace
