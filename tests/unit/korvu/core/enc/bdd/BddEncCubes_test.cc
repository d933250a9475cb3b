/*
 * Checks variable order, cubes, minterm enumeration and placement in the BDD encoder on small
 * models whose levels can be worked out by hand. A test declares its variables, makes the
 * encodings, commits the layer by name, and only then asks for levels, cubes or states. In the
 * tests that fix exact levels, a Boolean state variable takes two neighbouring levels, the current
 * copy above the next one, starting at level 1. Diagrams are compared by pointer, which works
 * because equal functions share one node in a manager, and the ones obtained are freed by the
 * test.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/utils/Logger.h"
#include "unit/korvu/core/enc/enc_test_env.h"

namespace {

class BddEncCubesTest : public EncTestEnv {
 protected:
  // A variable keeps its index for life while its level moves with reordering, so the name is
  // turned into an index first and the index into its present level. After the first reshuffle
  // below, y still has index 3 but sits at level 1.
  int level_of(node_ptr name) {
    return dd_get_level_at_index(dd, BddEnc_get_var_index_from_name(bdd_enc, name));
  }
};

TEST_F(BddEncCubesTest, ReshuffleAndForcedOrder) {
  set_vars_order_type(opts, VARS_ORD_INPUTS_BEFORE);
  node_ptr x = state("x", boolean());
  node_ptr y = state("y", boolean());
  make_encodings();
  commit("model");
  // The starting order is x at 1 and 2, y at 3 and 4. It is asserted because the later
  // expectations say nothing about the reshuffle unless x really starts on top.
  ASSERT_EQ(level_of(x), 1);
  NodeList_ptr order = NodeList_create();
  // The list names current variables only. The next copies travel with their blocks, so y, x gives
  // y 1, next(y) 2, x 3, next(x) 4.
  NodeList_append(order, y);
  NodeList_append(order, x);
  bdd_enc_shuffle_variables_order(bdd_enc, order);
  NodeList_destroy(order);
  EXPECT_EQ(level_of(y), 1);
  EXPECT_EQ(level_of(next(y)), 2);
  EXPECT_EQ(level_of(x), 3);
  EXPECT_EQ(level_of(next(x)), 4);

  // One group per variable, with x's group created first, so forcing this order undoes the
  // reshuffle and x returns to level 1, y to level 3.
  OrdGroups_ptr groups = OrdGroups_create();
  OrdGroups_add_variable(groups, x, OrdGroups_create_group(groups));
  OrdGroups_add_variable(groups, y, OrdGroups_create_group(groups));
  BddEnc_force_order(bdd_enc, groups);
  OrdGroups_destroy(groups);
  EXPECT_EQ(level_of(x), 1);
  EXPECT_EQ(level_of(y), 3);
}

// Above verbose level 5 a reshuffle shows the levels before and after;
// one that changes nothing says so; level 5 shows neither.
TEST_F(BddEncCubesTest, ReshuffleLogsTheLevelsAboveVerboseLevelFive) {
  set_vars_order_type(opts, VARS_ORD_INPUTS_BEFORE);
  node_ptr x = state("x", boolean());
  node_ptr y = state("y", boolean());
  make_encodings();
  commit("model");
  NodeList_ptr order = NodeList_create();
  NodeList_append(order, y);
  NodeList_append(order, x);
  // Runs one reshuffle with a temporary file as the log and returns what was written. The list is
  // captured by reference, so giving order a new list later changes what the next call shuffles.
  auto shuffled = [&](int verbose) {
    set_verbose_level(opts, verbose);
    FILE* log = tmpfile();
    // The old logger is taken out and kept, not destroyed, so that it can go back into the
    // environment once the temporary one is gone.
    Logger_ptr saved = static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER));
    KorvuEnv_set_value(env, ENV_LOGGER, Logger_create(log));
    bdd_enc_shuffle_variables_order(bdd_enc, order);
    std::string text;
    rewind(log);
    for (int c; (c = fgetc(log)) != EOF;) text += static_cast<char>(c);
    Logger_destroy(static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER)));
    KorvuEnv_set_value(env, ENV_LOGGER, saved);
    set_verbose_level(opts, 0);
    return text;
  };
  // x owns indices 1 and 2, y owns 3 and 4. With y on top, level 1 holds index 3 and level 3 holds
  // index 1. This permutation is its own inverse, which is why the index-by-level row and the
  // level-by-index rows read the same.
  EXPECT_EQ(shuffled(6),
            "BddEnc:        Index: \t0 1 2 3 4 \n"
            "BddEnc: Before Level: \t0 1 2 3 4 \n"
            "BddEnc:   Lev2Index:  \t0 3 4 1 2 \n"
            "BddEnc:    Req Level: \t0 3 4 1 2 \n"
            "BddEnc:  After Level: \t0 3 4 1 2 \n");
  // The same list again: the levels already match, so the row before the shuffle shows the result
  // of the first run and no later rows follow.
  EXPECT_EQ(shuffled(6),
            "BddEnc:        Index: \t0 1 2 3 4 \n"
            "BddEnc: Before Level: \t0 3 4 1 2 \n"
            "(No reordering was needed)\n");
  NodeList_destroy(order);
  // A list of x alone asks for a real move, from level 3 to level 1, so the empty text at verbose
  // level 5 cannot come from having nothing to do.
  order = NodeList_create();
  NodeList_append(order, x);
  EXPECT_EQ(shuffled(5), "");
  EXPECT_EQ(level_of(x), 1);
  NodeList_destroy(order);
}

TEST_F(BddEncCubesTest, CubesOfSetsAndLayers) {
  node_ptr x = state("x", boolean());
  node_ptr i = input("i", boolean());
  node_ptr w = frozen("w", uword(2));
  make_encodings();
  commit("model");
  Set_t vars = Set_MakeEmpty();
  vars = Set_AddMember(vars, x);
  vars = Set_AddMember(vars, w);
  // The last argument filters by kind of variable. As the checks below show, 15 keeps current,
  // next and frozen variables, 2 keeps just the next ones, and 13 takes a layer's state, frozen
  // and input variables without next copies.
  bdd_ptr cube = BddEnc_get_vars_cube(bdd_enc, vars, 15);
  EXPECT_EQ(bdd_size(dd, cube), 5);  // x, next x, two bits of w and the leaf
  bdd_ptr only_next = BddEnc_get_vars_cube(bdd_enc, vars, 2);
  bdd_ptr next_cube = BddEnc_get_next_state_vars_cube(bdd_enc);
  // w is frozen and adds no next copy, so next(x) alone makes up both cubes.
  EXPECT_EQ(only_next, next_cube);
  Set_t unfiltered = Set_MakeEmpty();
  unfiltered = Set_AddMember(unfiltered, i);
  unfiltered = Set_AddMember(unfiltered, next(x));
  // Here the members are taken as they stand, so next(x) can be named directly: i, next(x) and the
  // leaf make three nodes.
  bdd_ptr mixed = BddEnc_get_unfiltered_vars_cube(bdd_enc, unfiltered);
  EXPECT_EQ(bdd_size(dd, mixed), 3);
  bdd_ptr layer_cube = BddEnc_get_layer_vars_cube(bdd_enc, layer, 13);
  bdd_ptr sf = BddEnc_get_state_frozen_vars_cube(bdd_enc);
  bdd_ptr in = BddEnc_get_input_vars_cube(bdd_enc);
  bdd_ptr all = bdd_cube_union(dd, sf, in);
  EXPECT_EQ(layer_cube, all);

  add_ptr input_cube = bdd_to_add(dd, in);
  add_ptr state_cube = bdd_to_add(dd, sf);
  // Alternating cubes: an answer must never come from the previous cube.
  const struct {
    node_ptr expr;
    add_ptr cube;
    bool meets;
  } cases[] = {
      {find(AND, x, i), input_cube, true},
      {x, input_cube, false},
      {w, input_cube, false},
      {x, state_cube, true},
      {w, state_cube, true},
      {i, state_cube, false},
      {i, input_cube, true},
  };
  // One shared variable is enough: x & i meets the input cube through i, while x alone does not.
  for (const auto& c : cases) EXPECT_EQ(BddEnc_is_var_in_cube(bdd_enc, c.expr, c.cube), c.meets);
  add_free(dd, input_cube);
  add_free(dd, state_cube);
  Set_ReleaseSet(vars);
  Set_ReleaseSet(unfiltered);
  for (bdd_ptr b : {cube, only_next, next_cube, mixed, layer_cube, sf, in, all}) bdd_free(dd, b);
}

TEST_F(BddEncCubesTest, EnumerationOfMinterms) {
  input("i", boolean());
  node_ptr e = enum_var("e", nums({0, 1, 2}));
  make_encodings();
  commit("model");
  bdd_ptr t = bdd_true(dd);
  bdd_ptr inputs[2] = {nullptr, nullptr};
  // The return value flags an error, so false is success. The input i gives exactly two terms, i
  // and its negation, matching the array size.
  EXPECT_FALSE(BddEnc_pick_all_terms_inputs(bdd_enc, t, inputs, 2));
  EXPECT_NE(inputs[0], inputs[1]);
  EXPECT_EQ(BddEnc_count_inputs_of_bdd(bdd_enc, t), 2.0);
  // e has three values on two bits, so the mask is needed to get three states instead of four bit
  // patterns.
  bdd_ptr legal = BddEnc_get_state_frozen_vars_mask_bdd(bdd_enc);
  bdd_ptr states[3] = {nullptr, nullptr, nullptr};
  EXPECT_FALSE(BddEnc_pick_all_terms_states(bdd_enc, legal, states, 3));
  bdd_ptr cover = bdd_false(dd);
  // The accumulator is replaced in place, so it starts as a false diagram the test owns. The union
  // equal to the mask shows that no state is missing and none lies outside.
  for (bdd_ptr s : states) bdd_or_accumulate(dd, &cover, s);
  EXPECT_EQ(cover, legal);
  bdd_ptr r = BddEnc_pick_one_state_rand(bdd_enc, legal);
  EXPECT_TRUE(bdd_entailed(dd, r, legal));
  // Bit patterns are counted, not legal values: 2 for i times 4 for the two bits of e gives 8,
  // where the three legal values would give 6.
  EXPECT_EQ(BddEnc_get_minterms_of_bdd(bdd_enc, t), 8.0);
  (void)e;
  for (bdd_ptr b : {t, inputs[0], inputs[1], legal, states[0], states[1], states[2], cover, r}) {
    bdd_free(dd, b);
  }
}

TEST_F(BddEncCubesTest, CommitAfterDynamicReorderingSkipsTheReshuffle) {
  set_vars_order_type(opts, VARS_ORD_INPUTS_BEFORE);
  node_ptr x = state("x", boolean());
  make_encodings();
  OrdGroups_ptr groups = BddEnc_get_ord_groups(bdd_enc);
  commit("model");
  // This explicit reordering must precede the second commit, since it raises the count that the
  // checks below read.
  dd_reorder(dd, 4, 0);
  // A new layer whose variable goes before x in the order groups.
  layer = SymbTable_create_layer(st, "late", SYMB_LAYER_POS_DEFAULT);
  // The fixture's layer now points at the new one, so z is declared there.
  node_ptr z = state("z", boolean());
  OrdGroups_add_variable(groups, z, OrdGroups_create_group(groups));
  OrdGroups_add_variable(groups, x, OrdGroups_create_group(groups));
  commit("late");
  // The skip is logged at verbose level 1; the order shows it: z stays
  // below x instead of moving above it.
  EXPECT_GT(BddEnc_get_reordering_count(bdd_enc), 0);
  EXPECT_GT(level_of(z), level_of(x));
  BddEnc_reset_reordering_count(bdd_enc);
  EXPECT_EQ(BddEnc_get_reordering_count(bdd_enc), 0);
}

// Variables asked below others are created there, the rest at the bottom,
// with the indices an append would give; the blocks stay whole through a
// reordering.
TEST_F(BddEncCubesTest, CommitCreatesPlacedVariablesBelowTheirAnchors) {
  set_vars_order_type(opts, VARS_ORD_INPUTS_BEFORE);
  node_ptr x = state("x", boolean());
  node_ptr y = state("y", boolean());
  node_ptr z = state("z", boolean());
  make_encodings();
  commit("model");
  // Read before the second layer is committed: x, y and z hold indices 1 to 6, and new variables
  // continue from here.
  const int first_new_index = dd_get_size(dd);
  layer = SymbTable_create_layer(st, "tableau", SYMB_LAYER_POS_DEFAULT);
  node_ptr t1 = state("t1", boolean());
  node_ptr t2 = state("t2", boolean());
  node_ptr u = state("u", boolean());
  node_ptr t3 = state("t3", boolean());
  // Two requests under one anchor keep their order: t1 lands directly below x and t2 below t1, not
  // the other way round.
  BddEnc_place_below(bdd_enc, t1, x);
  BddEnc_place_below(bdd_enc, t2, x);
  BddEnc_place_below(bdd_enc, t3, y);
  commit("tableau");
  // Levels follow the placement, indices the order of declaration. t3 is declared last and gets
  // the highest new index, yet it sits at level 9, above z.
  const struct {
    node_ptr var;
    int level;
    int index;
  } expected[] = {{x, 1, 1},
                  {t1, 3, first_new_index},
                  {t2, 5, first_new_index + 2},
                  {y, 7, 3},
                  {t3, 9, first_new_index + 6},
                  {z, 11, 5},
                  {u, 13, first_new_index + 4}};
  for (const auto& e : expected) {
    EXPECT_EQ(level_of(e.var), e.level) << e.index;
    EXPECT_EQ(level_of(next(e.var)), e.level + 1) << e.index;
    EXPECT_EQ(BddEnc_get_var_index_from_name(bdd_enc, e.var), e.index);
  }
  // The variables handler has each block's group where the block now is,
  // though later insertions moved the earlier ones.
  char* text = nullptr;
  // The buffer and its length are only dependable once the stream is flushed or closed, so the
  // text is copied after fclose and the buffer then freed.
  size_t length = 0;
  FILE* stream = open_memstream(&text, &length);
  VarsHandler_print(BddEnc_get_dd_vars_handler(bdd_enc), stream);
  fclose(stream);
  const std::string groups(text, length);
  free(text);
  for (const auto& e : expected) {
    // For y this looks for "P 7-8 idx:3 chunk:2 (1 users:".
    const std::string line = "P " + std::to_string(e.level) + "-" + std::to_string(e.level + 1) +
                             " idx:" + std::to_string(e.index) + " chunk:2 (1 users:";
    EXPECT_NE(groups.find(line), std::string::npos) << line << " in\n" << groups;
  }
  dd_reorder(dd, 4, 0);
  for (const auto& e : expected) EXPECT_EQ(level_of(next(e.var)), level_of(e.var) + 1) << e.index;
  // The placement was for that commit only.
  layer = SymbTable_create_layer(st, "later", SYMB_LAYER_POS_DEFAULT);
  node_ptr w = state("w", boolean());
  commit("later");
  // Seven pairs fill levels 1 to 14, so an unplaced variable starts at 15.
  EXPECT_EQ(level_of(w), 15);
}

// A place inside a block, or freed levels waiting for reuse, leave the
// variable to the usual placement.
TEST_F(BddEncCubesTest, PlacementThatWouldSplitABlockOrSkipFreedLevelsIsNotTaken) {
  set_vars_order_type(opts, VARS_ORD_INPUTS_BEFORE);
  node_ptr x = state("x", boolean());
  node_ptr y = state("y", boolean());
  OrdGroups_ptr groups = OrdGroups_create();
  // Sharing a group makes x and y one block over levels 1 to 4. Directly below x would be level 3,
  // inside that block, so t goes to the bottom at 5.
  const int both = OrdGroups_create_group(groups);
  OrdGroups_add_variable(groups, x, both);
  OrdGroups_add_variable(groups, y, both);
  make_encodings(groups);
  commit("model");
  ASSERT_EQ(level_of(y), 3);
  layer = SymbTable_create_layer(st, "inside", SYMB_LAYER_POS_DEFAULT);
  node_ptr t = state("t", boolean());
  BddEnc_place_below(bdd_enc, t, x);
  commit("inside");
  EXPECT_EQ(level_of(t), 5);

  layer = SymbTable_create_layer(st, "freed", SYMB_LAYER_POS_DEFAULT);
  node_ptr f = state("f", boolean());
  commit("freed");
  ASSERT_EQ(level_of(f), 7);
  remove("freed");
  layer = SymbTable_create_layer(st, "reuse", SYMB_LAYER_POS_DEFAULT);
  node_ptr r = state("r", boolean());
  // Below y would be level 5, but the removed layer has left levels 7 and 8 free, and r takes
  // those.
  BddEnc_place_below(bdd_enc, r, y);
  commit("reuse");
  EXPECT_EQ(level_of(r), 7);
}

}  // namespace
