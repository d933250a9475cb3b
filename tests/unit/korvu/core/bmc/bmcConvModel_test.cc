// A model given as BE literals, split per time into symbolic lists.

#include <cstdint>
#include <set>
#include <string>

#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tests/unit/korvu/core/bmc/bmc_test_env.h"

namespace {

// Tests fill the model with lit(), convert it once with split() and look at the chains through
// cells(). The results belong to the test, so each split() needs a release() afterwards;
// TearDown() destroys only the literal list.
class BmcConvModelTest : public BmcTestEnv {
 protected:
  void SetUp() override {
    BmcTestEnv::SetUp();
    TestModel m;
    m.smv =
        "MODULE main\n"
        "VAR a : boolean; s : 0..3;\n"
        "FROZENVAR f : boolean;\n"
        "IVAR i : boolean;\n";
    build(m);
    model = Slist_create();
  }
  void TearDown() override {
    Slist_destroy(model);
    BmcTestEnv::TearDown();
  }
  void lit(be_ptr v, bool positive) {
    // The sign carries the value: a variable with literal 5 is pushed as 5 when true and as -5
    // when false. The number itself sits in the pointer.
    const int l = Be_BeIndex2BeLiteral(be, Be_Var2Index(be, v));
    Slist_push(model, reinterpret_cast<void*>(static_cast<intptr_t>(positive ? l : -l)));
  }
  // The cells of an AND chain, as a set (the order is not promised).
  std::set<node_ptr> cells(node_ptr list) {
    std::set<node_ptr> out;
    for (; list != nullptr; list = cdr(list)) out.insert(car(list));
    return out;
  }
  void free_chain(node_ptr list) {
    while (list != nullptr) {
      // The next cell must be read before the current one is freed. Only the cells go, not the
      // elements they hold.
      node_ptr next = cdr(list);
      NodeMgr_free_node(nodes(), list);
      list = next;
    }
  }
  ExprMgr_ptr exprs() { return wff_env_expr_mgr(env); }
  node_ptr bit(int n) { return BoolEnc_make_var_bit(bool_enc, name("s"), n); }
  be_ptr bit_at(int n, int t) { return BeEnc_name_to_timed(enc, bit(n), t); }
  void split(int k, bool to_scalars) {
    Bmc_Conv_get_BeModel2SymbModel(enc, model, k, to_scalars, &frozen, &states, &inputs);
  }
  void release() {
    // Needs a split() before it, since both arrays are null until then.
    free_chain(frozen);
    for (array_t* a : {states, inputs}) {
      for (int t = 0; t < array_n(a); ++t) free_chain(array_fetch(node_ptr, a, t));
      array_free(a);
    }
  }

  Slist_ptr model = nullptr;
  node_ptr frozen = nullptr;
  array_t* states = nullptr;
  array_t* inputs = nullptr;
};

TEST_F(BmcConvModelTest, LiteralsGoToTheirTimeAndKind) {
  lit(at("a", 1), true);
  lit(at("i", 0), false);
  lit(at("f", 0), true);
  lit(at("a", 3), true);  // beyond k: dropped
  // With k = 2 both arrays get three slots, times 0 to 2, and a slot without literals is null. The
  // frozen f goes to its own list, so slot 0 of the states stays empty although f was given at
  // time 0.
  split(2, false);
  ASSERT_EQ(array_n(states), 3);
  ASSERT_EQ(array_n(inputs), 3);
  EXPECT_EQ(frozen != nullptr ? car(frozen) : nullptr, name("f"));
  EXPECT_EQ(array_fetch(node_ptr, states, 0), nullptr);
  EXPECT_EQ(cells(array_fetch(node_ptr, states, 1)), (std::set<node_ptr>{name("a")}));
  EXPECT_EQ(cells(array_fetch(node_ptr, inputs, 0)),
            (std::set<node_ptr>{ExprMgr_not(exprs(), name("i"))}));
  EXPECT_EQ(array_fetch(node_ptr, states, 2), nullptr);
  release();
}

TEST_F(BmcConvModelTest, BitsAreDecodedIntoTheirScalar) {
  NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, name("s"));
  const int n = NodeList_get_length(bits);
  NodeList_destroy(bits);
  ASSERT_GE(n, 2);
  for (int b = 0; b < n; ++b) lit(bit_at(b, 0), false);
  lit(at("a", 0), false);
  // With scalars asked for, the n false bits collapse into the one cell s = 0, and the Boolean a
  // becomes an equality as well, a = FALSE, instead of a plain or negated name.
  split(0, true);
  node_ptr zero = NodeMgr_find_node(nodes(), EQUAL, name("s"), ExprMgr_number(exprs(), 0));
  node_ptr a_false = NodeMgr_find_node(nodes(), EQUAL, name("a"), ExprMgr_false(exprs()));
  EXPECT_EQ(cells(array_fetch(node_ptr, states, 0)), (std::set<node_ptr>{zero, a_false}));
  release();
}

}  // namespace
