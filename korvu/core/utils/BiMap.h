// BiMap: a one-to-one map kept in both directions, remembering insertion
// order in a domain and a codomain list. A one-entry cache serves the common
// containment test followed by a lookup of the same element. The map never
// owns its elements.
#ifndef KORVU_CORE_UTILS_BIMAP_H
#define KORVU_CORE_UTILS_BIMAP_H

#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/assoc.h"

typedef struct BiMap_TAG* BiMap_ptr;

#define BI_MAP(x) (reinterpret_cast<BiMap_ptr>(x))

// Caller-owned: one iterator on each list.
typedef struct BiMapIter_TAG {
  ListIter_ptr d_iter;
  ListIter_ptr c_iter;
} BiMapIter;

BiMap_ptr BiMap_create();
void BiMap_destroy(BiMap_ptr self);
// Does not look for an earlier pair of either element.
void BiMap_put(BiMap_ptr self, node_ptr d, node_ptr c);
node_ptr BiMap_get(BiMap_ptr self, node_ptr d);
node_ptr BiMap_inverse_get(BiMap_ptr self, node_ptr c);
bool BiMap_domain_contains(BiMap_ptr self, node_ptr d);
bool BiMap_codomain_contains(BiMap_ptr self, node_ptr c);
int BiMap_size(BiMap_ptr self);
bool BiMap_is_empty(BiMap_ptr self);
void BiMap_clear(BiMap_ptr self);

void BiMap_gen_iter(BiMap_ptr self, BiMapIter* iter);
bool BiMap_iter_is_end(BiMap_ptr self, const BiMapIter* iter);
void BiMap_iter_next(BiMap_ptr self, BiMapIter* iter);
node_ptr BiMap_iter_get_domain_element(BiMap_ptr self, const BiMapIter* iter);
node_ptr BiMap_iter_get_codomain_element(BiMap_ptr self, const BiMapIter* iter);

// Still owned by the map.
NodeList_ptr BiMap_domain(BiMap_ptr self);
NodeList_ptr BiMap_codomain(BiMap_ptr self);
hash_ptr BiMap_map(BiMap_ptr self);
hash_ptr BiMap_inverse_map(BiMap_ptr self);

#define BI_MAP_FOREACH(map, iter) \
  for (BiMap_gen_iter(map, &iter); !BiMap_iter_is_end(map, &iter); BiMap_iter_next(map, &iter))

#endif
