// Olists of nodes to CONS lists and back.

#include "korvu/core/node/olist_to_nodelist.h"

#include "korvu/core/node/list_conversions.h"
#include "korvu/core/utils/utils.h"
#include "tests/unit/korvu/core/node/expr_test_env.h"

namespace {

class OlistToNodelistTest : public ExprTestEnv {};

// The input holds a null in second place and num(1) twice, so the result shows that nulls are kept
// and equal elements are not merged: four elements in, four CONS cells out.
TEST_F(OlistToNodelistTest, KeepsOrderAndNullElements) {
  Olist_ptr empty = Olist_create();
  EXPECT_EQ(Utils_olist_to_nodelist(mgr, empty), nullptr);
  Olist_destroy(empty);

  node_ptr elements[] = {num(1), nullptr, atom("a"), num(1)};
  Olist_ptr list = Olist_create();
  for (node_ptr e : elements) Olist_append(list, e);
  node_ptr cons = Utils_olist_to_nodelist(mgr, list);
  ASSERT_EQ(llength(cons), 4);
  int i = 0;
  // The walk ends on a null cell and not on a null car, so the null element in second place does
  // not cut it short.
  for (node_ptr l = cons; l != nullptr; l = cdr(l), ++i) {
    EXPECT_EQ(node_get_type(l), CONS);
    EXPECT_EQ(car(l), elements[i]) << i;
  }
  // Back again: the null element is dropped on the way.
  Olist_ptr back = Utils_nodelist_to_olist(cons);
  // Three of the four elements are left once the null is gone, and num(1) is still the first.
  EXPECT_EQ(Olist_get_size(back), 3);
  EXPECT_EQ(Oiter_element(Olist_first(back)), num(1));
  Olist_destroy(back);
  free_list(mgr, cons);
  Olist_destroy(list);
}

}  // namespace
