// The occurrences of each literal of a formula tree by polarity: a record
// of a positive and a negative list of nodes per literal name. The map owns
// its records and lists, not the nodes; an emptied list is dropped, and a
// record goes when both lists are gone.
#ifndef TABRI_CORE_CORES_POLARITY_MAP_H
#define TABRI_CORE_CORES_POLARITY_MAP_H

#include "korvu/core/utils/Olist.h"
#include "tabri/core/cores/Cnode.h"

typedef struct NodeMgr_TAG* NodeMgr_ptr;
typedef struct PolaritySets_TAG* PolaritySets_ptr;
typedef struct PolarityMapIter_TAG* PolarityMapIter_ptr;

PolarityMap_ptr PolarityMap_create();
void PolarityMap_destroy(PolarityMap_ptr self);
// A node of polarity 1 joins the positive list, 0 the negative one, 2 both.
void PolarityMap_add(PolarityMap_ptr self, Cnode_ptr node);
// Removes the first occurrence of the node from each list.
void PolarityMap_remove(PolarityMap_ptr self, Cnode_ptr node);
// Drops the record of the node's name, or of the name.
void PolarityMap_remove_all(PolarityMap_ptr self, Cnode_ptr node);
void PolarityMap_key_remove_all(PolarityMap_ptr self, string_ptr name);
// The record of the node's name, or null.
PolaritySets_ptr PolarityMap_get_polarity_sets(PolarityMap_ptr self, Cnode_ptr node);
// The lists of a record; null when there is none of that polarity.
Olist_ptr PolarityMap_get_positive_set(PolaritySets_ptr sets);
Olist_ptr PolarityMap_get_negative_set(PolaritySets_ptr sets);

// Walks a snapshot of the names taken at creation, in the order they first
// came; each step gives the name's current record (null when it went
// meanwhile).
PolarityMapIter_ptr PolarityMap_iter_create(PolarityMap_ptr self, NodeMgr_ptr nodes);
void PolarityMap_iter_next(PolarityMapIter_ptr iter);
bool PolarityMap_iter_is_valid(const PolarityMapIter_ptr iter);
string_ptr PolarityMap_iter_get_key(const PolarityMapIter_ptr iter);
PolaritySets_ptr PolarityMap_iter_get_sets(const PolarityMapIter_ptr iter);
void PolarityMap_iter_destroy(PolarityMapIter_ptr iter);

#endif
