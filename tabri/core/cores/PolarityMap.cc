/*
 * Files formula-tree nodes under their literal name in two lists, one for positive and one for
 * negative occurrences. The hash table finds a name's record, while a separate vector remembers
 * the order in which names arrived, so that walks are repeatable. Both must hold the same names,
 * which is why adding a new name writes to both and one helper does all the erasing. Iterators
 * copy the name vector and look each record up afresh.
 */
#include "tabri/core/cores/PolarityMap.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

struct PolaritySets_TAG {
  Olist_ptr positive = nullptr;
  Olist_ptr negative = nullptr;
};

struct PolarityMap_TAG {
  std::unordered_map<string_ptr, PolaritySets_TAG*> records;
  std::vector<string_ptr> order;  // the names, in the order they first came
};

struct PolarityMapIter_TAG {
  PolarityMap_ptr map;
  std::vector<string_ptr> keys;
  size_t position = 0;
};

namespace {

// Takes the name out of both the table and the order vector. The search through the vector is
// linear, and an unknown name changes nothing.
void drop(PolarityMap_ptr self, string_ptr name) {
  auto it = self->records.find(name);
  if (it == self->records.end()) return;
  if (it->second->positive != nullptr) Olist_destroy(it->second->positive);
  if (it->second->negative != nullptr) Olist_destroy(it->second->negative);
  delete it->second;
  self->records.erase(it);
  self->order.erase(std::find(self->order.begin(), self->order.end(), name));
}

// Takes the list by address so that an emptied one can be reset to null; a null list therefore
// means there are no nodes of that polarity.
void remove_first(Olist_ptr* list, Cnode_ptr node) {
  if (*list == nullptr) return;
  Olist_remove(*list, node);
  if (Olist_is_empty(*list)) {
    Olist_destroy(*list);
    *list = nullptr;
  }
}

}  // namespace

PolarityMap_ptr PolarityMap_create() {
  return new PolarityMap_TAG;
}

void PolarityMap_destroy(PolarityMap_ptr self) {
  while (!self->order.empty()) drop(self, self->order.back());
  delete self;
}

void PolarityMap_add(PolarityMap_ptr self, Cnode_ptr node) {
  string_ptr name = Cnode_get_value(node);
  // A reference into the table: operator[] inserts a null record for a new name, and the
  // assignment below fills that same slot.
  PolaritySets_TAG*& sets = self->records[name];
  if (sets == nullptr) {
    sets = new PolaritySets_TAG;
    self->order.push_back(name);
  }
  const int polarity = Cnode_get_polarity(node);
  // Each test excludes only the opposite polarity, so a node that is neither strictly positive nor
  // strictly negative passes both and is appended twice.
  if (polarity != CNODE_NEGATIVE) {
    if (sets->positive == nullptr) sets->positive = Olist_create();
    Olist_append(sets->positive, node);
  }
  if (polarity != CNODE_POSITIVE) {
    if (sets->negative == nullptr) sets->negative = Olist_create();
    Olist_append(sets->negative, node);
  }
}

void PolarityMap_remove(PolarityMap_ptr self, Cnode_ptr node) {
  auto it = self->records.find(Cnode_get_value(node));
  if (it == self->records.end()) return;
  remove_first(&it->second->positive, node);
  remove_first(&it->second->negative, node);
  // Dropping the record invalidates the iterator, so this has to be the last use of it.
  if (it->second->positive == nullptr && it->second->negative == nullptr) {
    drop(self, Cnode_get_value(node));
  }
}

void PolarityMap_remove_all(PolarityMap_ptr self, Cnode_ptr node) {
  drop(self, Cnode_get_value(node));
}

void PolarityMap_key_remove_all(PolarityMap_ptr self, string_ptr name) {
  drop(self, name);
}

PolaritySets_ptr PolarityMap_get_polarity_sets(PolarityMap_ptr self, Cnode_ptr node) {
  auto it = self->records.find(Cnode_get_value(node));
  return it == self->records.end() ? nullptr : it->second;
}

Olist_ptr PolarityMap_get_positive_set(PolaritySets_ptr sets) {
  return sets->positive;
}

Olist_ptr PolarityMap_get_negative_set(PolaritySets_ptr sets) {
  return sets->negative;
}

// The snapshot is a plain vector rather than node-manager cells: nothing
// else shares it.
PolarityMapIter_ptr PolarityMap_iter_create(PolarityMap_ptr self, NodeMgr_ptr) {
  auto* iter = new PolarityMapIter_TAG;
  iter->map = self;
  iter->keys = self->order;
  return iter;
}

void PolarityMap_iter_next(PolarityMapIter_ptr iter) {
  ++iter->position;
}

bool PolarityMap_iter_is_valid(const PolarityMapIter_ptr iter) {
  return iter->position < iter->keys.size();
}

string_ptr PolarityMap_iter_get_key(const PolarityMapIter_ptr iter) {
  return iter->keys[iter->position];
}

PolaritySets_ptr PolarityMap_iter_get_sets(const PolarityMapIter_ptr iter) {
  // Looked up at each call instead of being stored in the iterator, because a record may be
  // deleted during the walk and a kept pointer would dangle.
  auto it = iter->map->records.find(iter->keys[iter->position]);
  return it == iter->map->records.end() ? nullptr : it->second;
}

void PolarityMap_iter_destroy(PolarityMapIter_ptr iter) {
  delete iter;
}
