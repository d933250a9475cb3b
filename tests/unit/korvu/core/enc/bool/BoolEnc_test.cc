#include "korvu/core/enc/bool/BoolEnc.h"

#include <string>
#include <vector>

#include "korvu/core/enc/enc_env.h"
#include "unit/korvu/core/enc/enc_test_env.h"

namespace {

class BoolEncTest : public EncTestEnv {
 protected:
  void SetUp() override {
    EncTestEnv::SetUp();
    Enc_init_bool_encoding(env);
    bool_enc = enc_env_bool_encoder(env);
  }
  std::vector<node_ptr> bits_of(node_ptr v) {
    NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, v);
    std::vector<node_ptr> r;
    NODE_LIST_FOREACH(bits, it) r.push_back(NodeList_get_elem_at(bits, it));
    NodeList_destroy(bits);
    return r;
  }
  // The value of an enumeration under the code given bit by bit.
  node_ptr decode(node_ptr v, const std::vector<int>& values) {
    BitValues_ptr bv = BitValues_create(bool_enc, v);
    for (size_t i = 0; i < values.size(); ++i) {
      BitValues_set(bv, static_cast<unsigned>(i), static_cast<BitValue>(values[i]));
    }
    node_ptr r = BoolEnc_get_value_from_var_bits(bool_enc, bv);
    BitValues_destroy(bv);
    return r;
  }
};

TEST_F(BoolEncTest, EnumerationBitsAndCodes) {
  node_ptr one = enum_var("one", nums({7}));
  node_ptr two = enum_var("two", nums({0, 1}));
  node_ptr three = enum_var("three", list({atom("a"), atom("b"), atom("c")}));
  node_ptr five = enum_var("five", nums({0, 1, 2, 3, 4}));
  BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");

  EXPECT_EQ(BoolEnc_get_var_encoding(bool_enc, one), num(7));
  EXPECT_TRUE(bits_of(one).empty());
  EXPECT_EQ(BoolEnc_get_var_mask(bool_enc, one), ExprMgr_true(exprs));

  EXPECT_EQ(bits_of(two), std::vector<node_ptr>({bit(two, 0)}));
  EXPECT_EQ(decode(two, {1}), num(1));  // true selects the second value
  EXPECT_EQ(decode(two, {0}), num(0));

  // if three.1 then b, else if three.0 then c, else a
  EXPECT_EQ(bits_of(three), std::vector<node_ptr>({bit(three, 1), bit(three, 0)}));
  EXPECT_EQ(decode(three, {0, 1}), atom("b"));
  EXPECT_EQ(decode(three, {1, 0}), atom("c"));
  EXPECT_EQ(decode(three, {0, 0}), atom("a"));

  EXPECT_EQ(bits_of(five), std::vector<node_ptr>({bit(five, 2), bit(five, 1), bit(five, 0)}));
  // Position 4: five.2 false, five.1 false, five.0 true.
  EXPECT_EQ(decode(five, {1, 0, 0}), num(4));
  // All bits unassigned: always the then-branch.
  EXPECT_EQ(decode(five, {2, 2, 2}), num(3));
  EXPECT_TRUE(SymbTable_is_symbol_state_var(st, bit(five, 2)));
  EXPECT_TRUE(SymbTable_is_symbol_constant(st, atom("a")));
}

TEST_F(BoolEncTest, WordBitsMostSignificantFirstAndDecoding) {
  node_ptr w1 = var("w1");
  SymbLayer_declare_input_var(layer, w1, SymbType_copy(uword(1)));
  node_ptr w = state("w", sword(4));
  BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
  EXPECT_EQ(bits_of(w1), std::vector<node_ptr>({bit(w1, 0)}));
  EXPECT_TRUE(SymbTable_is_symbol_input_var(st, bit(w1, 0)));
  EXPECT_EQ(bits_of(w), std::vector<node_ptr>({bit(w, 3), bit(w, 2), bit(w, 1), bit(w, 0)}));
  EXPECT_EQ(BoolEnc_get_var_mask(bool_enc, w), ExprMgr_true(exprs));
  EXPECT_EQ(decode(w, {2, 2, 2, 2}), word("0sb4_1111"));
  EXPECT_EQ(decode(w, {1, 0, 1, 0}), word("0sb4_0101"));
  EXPECT_EQ(print(bit(w, 2)), "w.2");
}

TEST_F(BoolEncTest, MaskOfThreeValues) {
  node_ptr three = enum_var("three", nums({0, 1, 2}));
  BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
  ExprMgr_ptr e = exprs;
  node_ptr b1 = bit(three, 1), b0 = bit(three, 0);
  node_ptr expected = ExprMgr_ite(e, b1, ExprMgr_not(e, b0), ExprMgr_true(e), st);
  EXPECT_EQ(BoolEnc_get_var_mask(bool_enc, three), expected);
}

// The bits and the decoding asked for after a variable's layer is
// removed and the name declared anew with another type are those of the new
// encoding, whatever was asked for before.
TEST_F(BoolEncTest, BitsFollowAVariableEncodedAnew) {
  node_ptr x = enum_var("x", nums({0, 1, 2}));
  BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
  ASSERT_EQ(bits_of(x), std::vector<node_ptr>({bit(x, 1), bit(x, 0)}));
  ASSERT_NE(BoolEnc_get_var_mask(bool_enc, x), ExprMgr_true(exprs));
  BaseEnc_remove_layer(BASE_ENC(bool_enc), "model");
  EXPECT_TRUE(bits_of(x).empty());

  SymbTable_remove_layer(st, layer);
  layer = SymbTable_create_layer(st, "again", SYMB_LAYER_POS_DEFAULT);
  enum_var("x", nums({0, 1, 2, 3, 4, 5, 6, 7, 8}));
  BaseEnc_commit_layer(BASE_ENC(bool_enc), "again");
  EXPECT_EQ(bits_of(x), std::vector<node_ptr>({bit(x, 3), bit(x, 2), bit(x, 1), bit(x, 0)}));
  EXPECT_EQ(decode(x, {1, 0, 0, 0}), num(8));  // position 8: x.3 x.2 x.1 = 0, x.0 = 1
  EXPECT_TRUE(SymbTable_is_symbol_state_var(st, bit(x, 3)));
  BaseEnc_remove_layer(BASE_ENC(bool_enc), "again");

  // A word in place of the enumeration: its bits, most significant first.
  SymbTable_remove_layer(st, layer);
  layer = SymbTable_create_layer(st, "word", SYMB_LAYER_POS_DEFAULT);
  state("x", uword(2));
  BaseEnc_commit_layer(BASE_ENC(bool_enc), "word");
  EXPECT_EQ(bits_of(x), std::vector<node_ptr>({bit(x, 1), bit(x, 0)}));
  EXPECT_EQ(BoolEnc_get_var_mask(bool_enc, x), ExprMgr_true(exprs));
}

TEST_F(BoolEncTest, BooleanLayersAreSharedAndOwned) {
  EXPECT_TRUE(BoolEnc_is_bool_layer("model_bool"));
  EXPECT_FALSE(BoolEnc_is_bool_layer("_bool"));
  EXPECT_FALSE(BoolEnc_is_bool_layer("model"));
  enum_var("x", nums({0, 1, 2}));
  BoolEnc_ptr second = BoolEnc_create(st);
  BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
  BaseEnc_commit_layer(BASE_ENC(second), "model");
  ASSERT_NE(SymbTable_get_layer(st, "model_bool"), nullptr);
  BaseEnc_remove_layer(BASE_ENC(bool_enc), "model");
  EXPECT_NE(SymbTable_get_layer(st, "model_bool"), nullptr);  // the second still holds it
  BoolEnc_destroy(second);
  EXPECT_EQ(SymbTable_get_layer(st, "model_bool"), nullptr);

  // A Boolean layer made by somebody else is not taken over.
  SymbTable_create_layer(st, "model_bool", SYMB_LAYER_POS_DEFAULT);
  BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
  BaseEnc_remove_layer(BASE_ENC(bool_enc), "model");
  EXPECT_NE(SymbTable_get_layer(st, "model_bool"), nullptr);
}

TEST_F(BoolEncTest, CommitLayersCountsOnlyNewOnes) {
  SymbTable_create_layer(st, "top", SYMB_LAYER_POS_TOP);
  array_t* names = array_alloc(const char*, 0);
  array_insert_last(const char*, names, "model");
  array_insert_last(const char*, names, "top");
  EXPECT_EQ(BaseEnc_commit_layers(BASE_ENC(bool_enc), names), 2);
  EXPECT_EQ(BaseEnc_commit_layers(BASE_ENC(bool_enc), names), 0);
  const array_t* committed = BaseEnc_get_committed_layer_names(BASE_ENC(bool_enc));
  // The top layer and its Boolean companion go before the default ones.
  EXPECT_STREQ(array_fetch(const char*, const_cast<array_t*>(committed), 0), "top_bool");
  EXPECT_EQ(BaseEnc_remove_layers(BASE_ENC(bool_enc), names), 2);
  array_free(names);
}

}  // namespace
