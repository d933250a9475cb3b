/*
 * Exercises the BDD encoder end to end: a test declares variables in a layer, creates the
 * encoders, commits the layer, and then turns expressions into diagrams or lists, counts and
 * writes what the encoder holds. Functions are compared by pointer, which works because equal
 * functions share one node within a manager. Diagrams handed back by the encoder carry a reference
 * that the test must drop, since the fixture's tear-down fails on a node still referenced.
 * Variable groups and order options have to be set before the commit that places the variables.
 */
#include "korvu/core/enc/bdd/BddEnc.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bddpkg/Bdp.h"
#include "korvu/core/enc/bdd/BddEncCache.h"
#include "korvu/core/enc/bdd/BddEnc_private.h"
#include "unit/korvu/core/enc/enc_test_env.h"

namespace {

class BddEncTest : public EncTestEnv {
 protected:
  // An index names a variable for good, while its level is its place in the current order. Order
  // checks therefore go through level_of, and identity checks through index_of.
  int index_of(node_ptr name) { return BddEnc_get_var_index_from_name(bdd_enc, name); }
  int level_of(node_ptr name) { return dd_get_level_at_index(dd, index_of(name)); }
};

// With inputs placed before states, the expected levels are i at 1, s at 2, its next copy at 3 and
// f at 4. The next copy sits directly below its current variable.
TEST_F(BddEncTest, BlocksFollowTheClassOrderAndStateCopiesAreAdjacent) {
  set_vars_order_type(opts, VARS_ORD_INPUTS_BEFORE);
  node_ptr s = state("s", boolean());
  node_ptr f = frozen("f", boolean());
  node_ptr i = input("i", boolean());
  make_encodings();
  commit("model");
  EXPECT_EQ(level_of(i), 1);
  EXPECT_EQ(level_of(s), 2);
  EXPECT_EQ(level_of(next(s)), 3);
  EXPECT_EQ(level_of(f), 4);
  // Current and next copies are both counted, so the single Boolean state variable s gives 2.
  EXPECT_EQ(BddEnc_get_state_vars_num(bdd_enc), 2);
  EXPECT_EQ(BddEnc_get_input_vars_num(bdd_enc), 1);
  EXPECT_EQ(BddEnc_get_frozen_vars_num(bdd_enc), 1);
  EXPECT_EQ(BddEnc_get_var_name_from_index(bdd_enc, index_of(next(s))), next(s));

  // Substituting current to next and back gives the BDD unchanged.
  bdd_ptr sb = BddEnc_expr_to_bdd(bdd_enc, s, nullptr);
  // The input i is mixed in to show that the substitution touches state variables only: s & i must
  // become next(s) & i.
  bdd_ptr si = BddEnc_expr_to_bdd(bdd_enc, find(AND, s, i), nullptr);
  bdd_ptr n = BddEnc_state_var_to_next_state_var(bdd_enc, si);
  bdd_ptr ns = BddEnc_expr_to_bdd(bdd_enc, find(AND, next(s), i), nullptr);
  EXPECT_EQ(n, ns);
  bdd_ptr back = BddEnc_next_state_var_to_state_var(bdd_enc, n);
  EXPECT_EQ(back, si);

  bdd_ptr cube = BddEnc_get_state_frozen_vars_cube(bdd_enc);
  // The cube is the conjunction of s and f: one node for each, plus the constant leaf, makes 3.
  // The next copy of s and the input are not part of it.
  EXPECT_EQ(bdd_size(dd, cube), 3);
  EXPECT_EQ(BddEnc_count_states_of_bdd(bdd_enc, sb), 2.0);  // over s and f
  for (bdd_ptr b : {sb, si, n, ns, back, cube}) bdd_free(dd, b);
}

// A thousand remove and commit cycles must leave the manager with the variables it had after the
// first commit. If released indices were not taken up again, the count would grow with each cycle.
TEST_F(BddEncTest, RemovingAndRecommittingReusesIndices) {
  state("s", boolean());
  enum_var("e", nums({0, 1, 2, 3, 4}));
  input("i", uword(3));
  make_encodings();
  commit("model");
  const int vars = dd_get_size(dd);
  for (int cycle = 0; cycle < 1000; ++cycle) {
    remove("model");
    ASSERT_EQ(BddEnc_get_state_vars_num(bdd_enc), 0);
    commit("model");
    ASSERT_EQ(dd_get_size(dd), vars) << "cycle " << cycle;
  }
  // s needs one bit and the five values of e need three, and each bit has a current and a next
  // copy: 2 * (1 + 3) = 8.
  EXPECT_EQ(BddEnc_get_state_vars_num(bdd_enc), 2 * (1 + 3));
  EXPECT_EQ(BddEnc_get_input_vars_num(bdd_enc), 3);
}

// Five values need three bits, which give eight codes, so some codes are redundant. The mask keeps
// one code for each value, and counts are exact only after a conjunction with it.
TEST_F(BddEncTest, MasksAndMintermCounts) {
  node_ptr e = enum_var("e", nums({0, 1, 2, 3, 4}));
  make_encodings();
  commit("model");
  bdd_ptr mask = BddEnc_get_state_frozen_vars_mask_bdd(bdd_enc);
  EXPECT_EQ(BddEnc_count_states_of_bdd(bdd_enc, mask), 5.0);
  bdd_ptr t = bdd_true(dd);
  // Applying the mask to true leaves the mask itself, hence the pointer comparison below.
  bdd_ptr legal = BddEnc_apply_state_frozen_vars_mask_bdd(bdd_enc, t);
  EXPECT_EQ(legal, mask);
  // The value 2 does not test the last bit: two codes, one of them legal.
  bdd_ptr two_codes = BddEnc_expr_to_bdd(bdd_enc, find(EQUAL, e, num(2)), nullptr);
  EXPECT_EQ(BddEnc_count_states_of_bdd(bdd_enc, two_codes), 2.0);
  bdd_ptr two = bdd_and(dd, two_codes, mask);
  EXPECT_EQ(BddEnc_count_states_of_bdd(bdd_enc, two), 1.0);
  // The comparison alone may also hold for redundant codes, so the count is taken after the mask:
  // the values 0 and 1 remain.
  bdd_ptr small = BddEnc_expr_to_bdd(bdd_enc, find(LT, e, num(2)), nullptr);
  bdd_ptr small_legal = bdd_and(dd, small, mask);
  EXPECT_EQ(BddEnc_count_states_of_bdd(bdd_enc, small_legal), 2.0);
  // The set holds exactly one state, so picking a state from it must return the whole set.
  bdd_ptr picked = BddEnc_pick_one_state(bdd_enc, two);
  EXPECT_EQ(picked, two);
  // With no input variables there is just the empty assignment, which counts as 1 and not as 0.
  EXPECT_EQ(BddEnc_count_inputs_of_bdd(bdd_enc, t), 1.0);
  for (bdd_ptr b : {mask, t, legal, two_codes, two, small, small_legal, picked}) bdd_free(dd, b);
}

TEST_F(BddEncTest, EvaluationCacheHonoursTheCachingOption) {
  node_ptr a = state("a", boolean());
  node_ptr b = state("b", boolean());
  make_encodings();
  commit("model");
  node_ptr expr = find(OR, a, b);
  // Evaluations are cached under the expression wrapped in its context, here the null one. find
  // returns the same node for the same parts, so this key matches the one the encoder uses.
  node_ptr key = find(CONTEXT, nullptr, expr);
  add_ptr first = BddEnc_expr_to_add(bdd_enc, expr, nullptr);
  AddArray_ptr stored = BddEncCache_get_evaluation(bdd_enc->cache, key);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(AddArray_get_add(stored), first);
  AddArray_destroy(dd, stored);  // a copy: the cached array stays
  stored = BddEncCache_get_evaluation(bdd_enc->cache, key);
  ASSERT_NE(stored, nullptr);
  AddArray_destroy(dd, stored);
  add_free(dd, first);

  unset_enable_sexp2bdd_caching(opts);
  // The entry stored by the first evaluation has to go before the second one. Otherwise the lookup
  // below would find it even though caching is off.
  BddEnc_clean_evaluation_cache(bdd_enc);
  add_ptr second = BddEnc_expr_to_add(bdd_enc, expr, nullptr);
  EXPECT_EQ(BddEncCache_get_evaluation(bdd_enc->cache, key), nullptr);
  add_free(dd, second);
  set_enable_sexp2bdd_caching(opts);
}

// A constant stays encoded until it has been removed as often as it was added: two additions and
// one removal leave it in place, and the second removal drops it.
TEST_F(BddEncTest, CacheCountsConstantsPerLayerAndCleansAboutSymbols) {
  node_ptr a = state("a", boolean());
  node_ptr b = state("b", boolean());
  make_encodings();
  commit("model");
  BddEncCache_ptr cache = bdd_enc->cache;
  add_ptr leaf = add_leaf(dd, atom("k"));
  BddEncCache_new_constant(cache, atom("k"), leaf);
  BddEncCache_new_constant(cache, atom("k"), leaf);
  BddEncCache_remove_constant(cache, atom("k"));
  EXPECT_TRUE(BddEncCache_is_constant_encoded(cache, atom("k")));
  BddEncCache_remove_constant(cache, atom("k"));
  EXPECT_FALSE(BddEncCache_is_constant_encoded(cache, atom("k")));
  // This drops the test's own reference to the leaf, which is separate from what the cache held.
  add_free(dd, leaf);

  node_ptr na = find(NOT, a);
  node_ptr nb = find(NOT, b);
  // Evaluating an expression also caches its operands, so a and b get entries of their own along
  // with their negations. The returned diagrams are freed at once, and the cached ones stay.
  for (node_ptr e : {na, nb}) add_free(dd, BddEnc_expr_to_add(bdd_enc, e, nullptr));
  NodeList_ptr symbols = NodeList_create_from_element(a);
  BddEncCache_clean_evaluation_about(cache, symbols);
  NodeList_destroy(symbols);
  EXPECT_EQ(BddEncCache_get_evaluation(cache, find(CONTEXT, nullptr, na)), nullptr);
  // The entry for the bare symbol goes too, not only those of the expressions built over it.
  EXPECT_EQ(BddEncCache_get_evaluation(cache, find(CONTEXT, nullptr, a)), nullptr);
  AddArray_ptr kept = BddEncCache_get_evaluation(cache, find(CONTEXT, nullptr, nb));
  ASSERT_NE(kept, nullptr);
  AddArray_destroy(dd, kept);
}

// The cleaning takes a cached evaluation when what it depends on (defines
// count as dependencies) meets the removed symbols, through connectives,
// conditions and defines.
TEST_F(BddEncTest, CleaningAboutSymbolsFollowsDependencies) {
  node_ptr a = state("a", boolean());
  node_ptr b = state("b", boolean());
  node_ptr c = state("c", boolean());
  // Neither b nor c is removed, so an evaluation over this define can be taken only because the
  // define's own name is among the removed symbols.
  node_ptr removed_define = define("removed_define", find(AND, b, c));
  node_ptr reads_a = define("reads_a", find(OR, a, b));
  node_ptr reads_kept = define("reads_kept", find(OR, b, c));
  make_encodings();
  commit("model");
  const node_ptr removed_symbols[] = {a, removed_define};
  struct Case {
    const char* what;
    node_ptr expr;
    bool taken;
  };
  const Case cases[] = {
      {"removed variable deep in a chain", find(AND, b, find(AND, c, find(NOT, a))), true},
      {"chain of kept variables", find(AND, find(AND, b, c), find(NOT, c)), false},
      {"removed variable in a condition only", find(IFTHENELSE, find(COLON, a, b), c), true},
      {"removed define of kept variables", removed_define, true},
      {"connective over a removed define", find(IFF, removed_define, c), true},
      {"kept define of kept variables", find(NOT, reads_kept), false},
      {"connective over constants", find(AND, find(TRUE), find(FALSE)), false},
      {"kept define reading a removed variable", find(NOT, reads_a), true},
      {"comparison with a removed variable", find(EQUAL, b, a), true},
  };
  // Everything is evaluated before the cleaning, so that an entry missing afterwards was taken by
  // the cleaning and not simply never stored.
  for (const Case& k : cases) add_free(dd, BddEnc_expr_to_add(bdd_enc, k.expr, nullptr));
  NodeList_ptr symbols = NodeList_create();
  for (node_ptr s : removed_symbols) NodeList_append(symbols, s);
  BddEncCache_clean_evaluation_about(bdd_enc->cache, symbols);
  NodeList_destroy(symbols);
  for (const Case& k : cases) {
    AddArray_ptr kept = BddEncCache_get_evaluation(bdd_enc->cache, find(CONTEXT, nullptr, k.expr));
    // A null lookup means the entry was taken. The conjunction of constants depends on nothing, so
    // it has to survive.
    EXPECT_EQ(kept == nullptr, k.taken) << k.what;
    if (kept != nullptr) AddArray_destroy(dd, kept);
  }
}

TEST_F(BddEncTest, OrderFollowsTheOrderGroupsAndIsWrittenInLevelOrder) {
  // This option alone would put the input w first. The groups set below override it and place the
  // state variable y above w.
  set_vars_order_type(opts, VARS_ORD_INPUTS_BEFORE);
  node_ptr x = state("x", boolean());
  node_ptr y = state("y", boolean());
  node_ptr w = input("w", uword(2));
  make_encodings();
  // The groups put y first, then w's bits, then x.
  OrdGroups_ptr groups = BddEnc_get_ord_groups(bdd_enc);
  // The groups must be filled before the commit, which is when the variables get their levels. x
  // is left out of them on purpose and lands after the grouped ones.
  OrdGroups_add_variable(groups, y, OrdGroups_create_group(groups));
  const int g = OrdGroups_create_group(groups);
  OrdGroups_add_variable(groups, bit(w, 1), g);
  OrdGroups_add_variable(groups, bit(w, 0), g);
  commit("model");
  EXPECT_LT(level_of(y), level_of(bit(w, 1)));
  EXPECT_LT(level_of(bit(w, 0)), level_of(x));
  EXPECT_EQ(level_of(next(x)), level_of(x) + 1);

  char path[] = "/tmp/enc_order_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // mkstemp is used only to obtain a fresh file name; the encoder opens the path itself.
  close(fd);
  // The last argument chooses between the bits and the scalar variables. With 1 the word appears
  // as w.1 and w.0, with 0 as a single w. Next copies are not listed in either form.
  EXPECT_EQ(BddEnc_write_var_ordering(bdd_enc, path, 1), 0);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "y\nw.1\nw.0\nx\n");
  EXPECT_STREQ(get_output_order_file(opts), path);
  EXPECT_EQ(BddEnc_write_var_ordering(bdd_enc, path, 0), 0);
  std::ifstream in2(path);
  std::string scalars((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
  EXPECT_EQ(scalars, "y\nw\nx\n");
  unlink(path);
}

TEST_F(BddEncTest, StateListings) {
  node_ptr x = state("x", boolean());
  node_ptr e = enum_var("e", nums({0, 1, 2}));
  make_encodings();
  commit("model");
  bdd_ptr set = BddEnc_expr_to_bdd(bdd_enc, find(AND, x, find(LT, e, num(2))), nullptr);
  // Without the mask, a redundant code of e could show up as an additional state in the listing.
  bdd_ptr legal = BddEnc_apply_state_frozen_vars_mask_bdd(bdd_enc, set);
  FILE* out = tmpfile();
  BddEnc_print_set_of_states(bdd_enc, legal, false, false, nullptr, out, nullptr);
  fflush(out);
  rewind(out);
  std::string text;
  for (int c; (c = fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
  fclose(out);
  // In the package's enumeration order.
  EXPECT_EQ(text,
            "------- State    1 ------\nx = TRUE\ne = 1\n"
            "------- State    2 ------\nx = TRUE\ne = 0\n"
            "-------------------------\n");
  for (bdd_ptr b : {set, legal}) bdd_free(dd, b);
}

// Sizes are measured at widths 8 and 16 in one manager. Slot 0 of each vector holds the result for
// 8 bits and slot 1 the one for 16.
TEST_F(BddEncTest, WordAddersAndComparatorsStayLinearUnderInterleaving) {
  set_vars_order_type(opts, VARS_ORD_INPUTS_BEFORE_BI);
  std::vector<size_t> adder, less;
  for (int w : {8, 16}) {
    const std::string layer_name = "words" + std::to_string(w);
    layer = SymbTable_create_layer(st, layer_name.c_str(), SYMB_LAYER_POS_DEFAULT);
    node_ptr a = input(("a" + std::to_string(w)).c_str(), uword(w));
    node_ptr b = input(("b" + std::to_string(w)).c_str(), uword(w));
    // The encoders are created on the first pass only. The second width arrives as a further layer
    // committed to the same encoders.
    if (bdd_enc == nullptr) make_encodings();
    commit(layer_name.c_str());
    AddArray_ptr sum = BddEnc_expr_to_addarray(bdd_enc, find(PLUS, a, b), nullptr);
    // The most significant bit depends on every operand bit.
    adder.push_back(static_cast<size_t>(add_size(dd, AddArray_get_n(sum, w - 1))));
    AddArray_destroy(dd, sum);
    add_ptr lt = BddEnc_expr_to_add(bdd_enc, find(LT, a, b), nullptr);
    less.push_back(static_cast<size_t>(add_size(dd, lt)));
    add_free(dd, lt);
  }
  // Twice the width, about twice the size: quadratic (4x) or exponential
  // growth would show here.
  EXPECT_LE(adder[1], adder[0] * 5 / 2) << adder[0] << " " << adder[1];
  EXPECT_LE(less[1], less[0] * 5 / 2) << less[0] << " " << less[1];
}

// The decision-diagram package refuses new nodes part-way through a commit:
// the error unwinds the commit, and once the encodings are gone no node
// stays referenced (checked at tear-down), reordering is no longer locked.
TEST_F(BddEncTest, AnErrorMidCommitReleasesWhatItHeld) {
  // So many variables make sure that the commit needs new nodes well before it is finished.
  for (int k = 0; k < 1500; ++k) state(("v" + std::to_string(k)).c_str(), boolean());
  make_encodings();
  // The Boolean layer is committed on its own, outside the limit, so that the failure falls inside
  // the BDD commit.
  BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
  BdpManager* manager = DDMgr_get_dd_manager(dd);
  const unsigned saved = Bdp_ReadMaxLive(manager);
  // Keys minus dead nodes is the number of live nodes now, so the limit leaves no room for further
  // ones.
  Bdp_SetMaxLive(manager, Bdp_ReadKeys(manager) - Bdp_ReadDead(manager));
  const bool done = completes([&] { BaseEnc_commit_layer(BASE_ENC(bdd_enc), "model"); });
  // The old limit is restored before the checks, because the tear-down works on the same manager.
  Bdp_SetMaxLive(manager, saved);
  EXPECT_FALSE(done);
  EXPECT_EQ(bdd_enc->reord_locked_num, 0);
}

}  // namespace
