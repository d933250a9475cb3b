/*
 * Walks the table once with a generator and conses keys onto the front, so an empty table gives
 * null.
 */
#include "korvu/core/node/assoc_keys.h"

node_ptr assoc_get_keys(hash_ptr table, NodeMgr_ptr nodemgr, bool ignore_nulls) {
  node_ptr keys = nullptr;
  st_generator* gen = st_init_gen(table);
  void* key;
  void* value;
  while (st_gen(gen, &key, &value)) {
    if (ignore_nulls && value == nullptr) continue;
    keys = NodeMgr_cons(nodemgr, static_cast<node_ptr>(key), keys);
  }
  st_free_gen(gen);
  return keys;
}
