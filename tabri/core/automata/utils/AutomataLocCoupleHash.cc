/*
 * Maps ordered pairs of locations to values by turning each pair into one shared key node and
 * using that node's address in a pointer-keyed table. Insertion, lookup and the membership test
 * build the key the same way, so they agree on ids and not on location pointers. The object is
 * torn down through its finalizer, which frees the table but not the values.
 */
#include "tabri/core/automata/utils/AutomataLocCoupleHash.h"

#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/automata/AutomataLoc.h"

struct AutomataLocCoupleHash_TAG {
  EnvObject_TAG parent;

  hash_ptr table;  // key node to value
};

namespace {

// Nodes from NodeMgr_find_node are hash-consed, so equal ids yield the same pointer. Ids 3 and 5
// give CONS(3, 5), while the swapped pair gives CONS(5, 3), another key.
node_ptr key_of(AutomataLocCoupleHash_ptr self, AutomataLoc_ptr a, AutomataLoc_ptr b) {
  NodeMgr_ptr nodes = node_env_node_mgr(EnvObject_get_environment(ENV_OBJECT(self)));
  auto number = [&](AutomataLoc_ptr l) {
    return NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(AutomataLoc_get_id(l)), nullptr);
  };
  return NodeMgr_find_node(nodes, CONS, number(a), number(b));
}

void couple_hash_finalize(Object_ptr object, void*) {
  auto self = reinterpret_cast<AutomataLocCoupleHash_ptr>(object);
  free_assoc(self->table);
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

struct Keys {
  NodeMgr_ptr nodes;
  node_ptr list;
};

// Prepends the key to the list, so the result runs against the table's iteration order. The key
// nodes are the table's own shared ones.
enum st_retval collect_key(void* key, void*, void* arg) {
  auto keys = static_cast<Keys*>(arg);
  keys->list = NodeMgr_cons(keys->nodes, static_cast<node_ptr>(key), keys->list);
  return ST_CONTINUE;
}

}  // namespace

AutomataLocCoupleHash_ptr AutomataLocCoupleHash_create(KorvuEnv_ptr env) {
  AutomataLocCoupleHash_ptr self = ALLOC(AutomataLocCoupleHash_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = couple_hash_finalize;
  self->table = new_assoc();
  return self;
}

void AutomataLocCoupleHash_destroy(AutomataLocCoupleHash_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void AutomataLocCoupleHash_insert(AutomataLocCoupleHash_ptr self, AutomataLoc_ptr first,
                                  AutomataLoc_ptr second, void* value) {
  insert_assoc(self->table, key_of(self, first, second), value);
}

void* AutomataLocCoupleHash_find(AutomataLocCoupleHash_ptr self, AutomataLoc_ptr first,
                                 AutomataLoc_ptr second) {
  return find_assoc(self->table, key_of(self, first, second));
}

// Uses st_lookup and not a find, because a find returns null both for a missing pair and for a
// pair stored with a null value.
bool AutomataLocCoupleHash_has_key(AutomataLocCoupleHash_ptr self, AutomataLoc_ptr first,
                                   AutomataLoc_ptr second) {
  void* value = nullptr;
  return st_lookup(self->table, key_of(self, first, second), &value) != 0;
}

node_ptr AutomataLocCoupleHash_get_keys(AutomataLocCoupleHash_ptr self) {
  Keys keys{node_env_node_mgr(EnvObject_get_environment(ENV_OBJECT(self))), nullptr};
  assoc_foreach(self->table, collect_key, &keys);
  return keys.list;
}
