/*
 * Keeps each pair in two hash tables, one per direction, and in two parallel lists that hold
 * insertion order. BiMap_put updates all four together, and iteration walks both lists in step, so
 * position i of one belongs to position i of the other. Lookups go through a single cached pair
 * shared by both directions, which means that even a containment test writes to the map.
 */
#include "korvu/core/utils/BiMap.h"

#include "korvu/core/utils/util.h"

typedef struct BiMap_TAG {
  hash_ptr map;
  hash_ptr inverse_map;
  NodeList_ptr domain;
  NodeList_ptr codomain;
  // The last pair stored or looked up; either side may be null after a missed lookup.
  node_ptr cached_d;
  node_ptr cached_c;
} BiMap;

// Sets all the fields, since ALLOC hands over raw memory; it frees nothing, so earlier contents
// must be saved first.
static void make_empty(BiMap_ptr self) {
  self->map = new_assoc();
  self->inverse_map = new_assoc();
  self->domain = NodeList_create();
  self->codomain = NodeList_create();
  self->cached_d = nullptr;
  self->cached_c = nullptr;
}

// Frees the containers but neither the elements in them nor the record.
static void release(BiMap_ptr self) {
  free_assoc(self->map);
  free_assoc(self->inverse_map);
  NodeList_destroy(self->domain);
  NodeList_destroy(self->codomain);
}

BiMap_ptr BiMap_create() {
  BiMap_ptr self = ALLOC(BiMap, 1);
  make_empty(self);
  return self;
}

void BiMap_destroy(BiMap_ptr self) {
  release(self);
  MMfree(self);
}

void BiMap_clear(BiMap_ptr self) {
  // The new lists are made first, so the shared cell pool stays alive.
  BiMap old = *self;
  make_empty(self);
  release(&old);
}

// Putting the same pair twice leaves two entries in each list. The new pair replaces the cached
// one, so a miss cached earlier for d cannot hide it.
void BiMap_put(BiMap_ptr self, node_ptr d, node_ptr c) {
  insert_assoc(self->map, d, c);
  insert_assoc(self->inverse_map, c, d);
  NodeList_append(self->domain, d);
  NodeList_append(self->codomain, c);
  self->cached_d = d;
  self->cached_c = c;
}

// The cache never answers for a null argument: after a missed lookup of x it
// holds (x, null), and null must not then be taken for x's partner.
node_ptr BiMap_get(BiMap_ptr self, node_ptr d) {
  if (d == nullptr || d != self->cached_d) {
    self->cached_d = d;
    self->cached_c = static_cast<node_ptr>(find_assoc(self->map, d));
  }
  return self->cached_c;
}

node_ptr BiMap_inverse_get(BiMap_ptr self, node_ptr c) {
  if (c == nullptr || c != self->cached_c) {
    self->cached_c = c;
    self->cached_d = static_cast<node_ptr>(find_assoc(self->inverse_map, c));
  }
  return self->cached_d;
}

bool BiMap_domain_contains(BiMap_ptr self, node_ptr d) {
  // A null partner counts as absent. The lookup leaves the pair cached, so a following BiMap_get
  // of d skips the hash table.
  return BiMap_get(self, d) != nullptr;
}

bool BiMap_codomain_contains(BiMap_ptr self, node_ptr c) {
  return BiMap_inverse_get(self, c) != nullptr;
}

int BiMap_size(BiMap_ptr self) {
  // Counts distinct codomain elements, not list entries.
  return self->inverse_map->num_entries;
}
bool BiMap_is_empty(BiMap_ptr self) {
  return BiMap_size(self) == 0;
}

void BiMap_gen_iter(BiMap_ptr self, BiMapIter* iter) {
  iter->d_iter = NodeList_get_first_iter(self->domain);
  iter->c_iter = NodeList_get_first_iter(self->codomain);
}

bool BiMap_iter_is_end(BiMap_ptr, const BiMapIter* iter) {
  // Testing one iterator is enough because the lists have equal length; appending to one of them
  // from outside would break this.
  return ListIter_is_end(iter->d_iter);
}

void BiMap_iter_next(BiMap_ptr, BiMapIter* iter) {
  iter->d_iter = ListIter_get_next(iter->d_iter);
  iter->c_iter = ListIter_get_next(iter->c_iter);
}

node_ptr BiMap_iter_get_domain_element(BiMap_ptr self, const BiMapIter* iter) {
  return NodeList_get_elem_at(self->domain, iter->d_iter);
}

node_ptr BiMap_iter_get_codomain_element(BiMap_ptr self, const BiMapIter* iter) {
  return NodeList_get_elem_at(self->codomain, iter->c_iter);
}

NodeList_ptr BiMap_domain(BiMap_ptr self) {
  return self->domain;
}
NodeList_ptr BiMap_codomain(BiMap_ptr self) {
  return self->codomain;
}
hash_ptr BiMap_map(BiMap_ptr self) {
  return self->map;
}
hash_ptr BiMap_inverse_map(BiMap_ptr self) {
  return self->inverse_map;
}
