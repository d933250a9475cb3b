// CONS lists into the containers' NodeLists, over hand-made cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "korvu/core/node/list_conversions.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/NodeList.h"

namespace {

node_ptr N(uintptr_t n) {
  return reinterpret_cast<node_ptr>(n);
}
std::vector<uintptr_t> elems(NodeList_ptr l) {
  std::vector<uintptr_t> v;
  NODE_LIST_FOREACH(l, it) v.push_back(reinterpret_cast<uintptr_t>(NodeList_get_elem_at(l, it)));
  return v;
}

TEST(NodeList, FromConsListAndPoolLifetime) {
  struct node_TAG cells[3] = {};
  cells[0].left = N(1);
  cells[0].right = &cells[1];
  cells[1].left = N(2);
  cells[1].right = &cells[2];
  cells[2].left = N(3);
  NodeList_ptr l = NodeList_create_from_list(&cells[0]);
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{1, 2, 3}));
  NodeList_ptr c = NodeList_copy(l);
  NodeList_destroy(l);  // not the last list: cells go back to the pool
  EXPECT_EQ(elems(c), (std::vector<uintptr_t>{1, 2, 3}));
  // More cells than one block holds, then everything released with the last
  // list (the sanitizer would report a leak otherwise), then a fresh pool.
  for (uintptr_t x = 0; x < 3000; ++x) NodeList_append(c, N(x));
  NodeList_destroy(c);
  NodeList_ptr fresh = NodeList_create_from_element(N(42));
  EXPECT_EQ(elems(fresh), (std::vector<uintptr_t>{42}));
  NodeList_destroy(fresh);
}

}  // namespace
