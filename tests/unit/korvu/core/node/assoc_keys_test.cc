/*
 * Checks that assoc_get_keys lists the keys of a hash table in reverse walk order, can leave out
 * keys with null values, and gives null for an empty table.
 */
#include "korvu/core/node/assoc_keys.h"

#include <vector>

#include "unit/korvu/core/node/expr_test_env.h"

namespace {

class AssocKeysTest : public ExprTestEnv {};

TEST_F(AssocKeysTest, KeysComeInReverseWalkOrderAndNullsCanBeSkipped) {
  hash_ptr t = new_assoc();
  node_ptr a = atom("a");
  node_ptr b = atom("b");
  node_ptr c = atom("c");
  insert_assoc(t, a, num(1));
  insert_assoc(t, b, nullptr);
  insert_assoc(t, c, num(3));

  // The walk order depends on the hash table, so it is recorded first and the list compared with
  // its reverse.
  std::vector<node_ptr> walk;
  st_generator* gen = st_init_gen(t);
  void* key;
  while (st_gen(gen, &key, nullptr)) walk.push_back(static_cast<node_ptr>(key));
  st_free_gen(gen);

  node_ptr keys = assoc_get_keys(t, mgr, false);
  std::vector<node_ptr> listed;
  for (node_ptr l = keys; l != nullptr; l = cdr(l)) listed.push_back(car(l));
  std::vector<node_ptr> expected(walk.rbegin(), walk.rend());
  EXPECT_EQ(listed, expected);
  free_list(mgr, keys);

  // The flag looks at the values: b is a valid key, but its value is null.
  node_ptr non_null = assoc_get_keys(t, mgr, true);
  EXPECT_EQ(llength(non_null), 2);
  EXPECT_FALSE(in_list(b, non_null));
  free_list(mgr, non_null);
  hash_ptr empty = new_assoc_with_size(3);
  EXPECT_EQ(assoc_get_keys(empty, mgr, false), nullptr);
  free_assoc(empty);
  free_assoc(t);
}

}  // namespace
