/*
 * Keeps a set of locations together with the shared number nodes of their ids and the largest id
 * seen. Adding, uniting and copying must update all three parts together, since queries by pointer
 * read the set while queries by id read the node list. The locations themselves are only
 * referenced, so they must outlive their use through the set.
 */
#include "tabri/core/automata/utils/AutomataLocSet.h"

#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/automata/AutomataLoc.h"

struct AutomataLocSet_TAG {
  EnvObject_TAG parent;

  Set_t set;         // of AutomataLoc_ptr
  NodeList_ptr ids;  // hash-consed NUMBER nodes
  int max_id;        // 0 when empty
};

namespace {

// Returns the hash-consed node for the id, so that the same id always gives the same pointer to
// look for in the id list.
node_ptr id_node(AutomataLocSet_ptr self, int id) {
  return NodeMgr_find_node(node_env_node_mgr(EnvObject_get_environment(ENV_OBJECT(self))), NUMBER,
                           NODE_FROM_INT(id), nullptr);
}

void loc_set_finalize(Object_ptr object, void*) {
  auto self = reinterpret_cast<AutomataLocSet_ptr>(object);
  Set_ReleaseSet(self->set);
  NodeList_destroy(self->ids);
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

}  // namespace

AutomataLocSet_ptr AutomataLocSet_create(KorvuEnv_ptr env) {
  AutomataLocSet_ptr self = ALLOC(AutomataLocSet_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = loc_set_finalize;
  self->set = Set_MakeEmpty();
  self->ids = NodeList_create();
  self->max_id = 0;
  return self;
}

void AutomataLocSet_destroy(AutomataLocSet_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// The id decides membership here: a second location with an id already present is dropped, even if
// it is another object.
void AutomataLocSet_add_element(AutomataLocSet_ptr self, AutomataLoc_ptr loc) {
  const int id = AutomataLoc_get_id(loc);
  node_ptr n = id_node(self, id);
  if (NodeList_belongs_to(self->ids, n)) return;
  NodeList_append(self->ids, n);
  self->set = Set_AddMember(self->set, reinterpret_cast<Set_Element_t>(loc));
  if (id > self->max_id) self->max_id = id;
}

// Changes self in place and only reads other. Maxima of 4 and 7 leave 7 in self.
void AutomataLocSet_union(AutomataLocSet_ptr self, AutomataLocSet_ptr other) {
  self->set = Set_Union(self->set, other->set);
  NodeList_concat_unique(self->ids, other->ids);
  if (other->max_id > self->max_id) self->max_id = other->max_id;
}

bool AutomataLocSet_is_empty(AutomataLocSet_ptr self) {
  return Set_IsEmpty(self->set);
}

Set_t AutomataLocSet_get_set(AutomataLocSet_ptr self) {
  return self->set;
}

Set_Iterator_t AutomataLocSet_get_first_iter(AutomataLocSet_ptr self) {
  return Set_GetFirstIter(self->set);
}

AutomataLoc_ptr AutomataLocSet_get_member(AutomataLocSet_ptr self, Set_Iterator_t iter) {
  return reinterpret_cast<AutomataLoc_ptr>(Set_GetMember(self->set, iter));
}

bool AutomataLocSet_is_member_from_id(AutomataLocSet_ptr self, int id) {
  return NodeList_belongs_to(self->ids, id_node(self, id));
}

// The number must be the hash-consed node from the same node manager, as the id list holds such
// nodes.
bool AutomataLocSet_is_member_from_id_node(AutomataLocSet_ptr self, node_ptr number) {
  return NodeList_belongs_to(self->ids, number);
}

// Tests the pointer, unlike the two id queries: another location object with a stored id is not a
// member.
bool AutomataLocSet_is_memeber(AutomataLocSet_ptr self, AutomataLoc_ptr loc) {
  return Set_IsMember(self->set, reinterpret_cast<Set_Element_t>(loc));
}

int AutomataLocSet_get_max_id(AutomataLocSet_ptr self) {
  return self->max_id;
}

// The copy has its own set and id list but shares the locations. The empty set and list made by
// the constructor are released before being replaced, or they would leak.
AutomataLocSet_ptr AutomataLocSet_copy(AutomataLocSet_ptr self) {
  AutomataLocSet_ptr res = AutomataLocSet_create(EnvObject_get_environment(ENV_OBJECT(self)));
  Set_ReleaseSet(res->set);
  res->set = Set_Copy(self->set);
  NodeList_destroy(res->ids);
  res->ids = NodeList_copy(self->ids);
  res->max_id = self->max_id;
  return res;
}
