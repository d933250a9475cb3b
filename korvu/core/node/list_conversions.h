// The conversions of a CONS list into the containers. They walk expression
// nodes, so they live with the node package rather than with the containers
// below it; the opposite conversion is Utils_olist_to_nodelist.
#ifndef KORVU_CORE_NODE_LIST_CONVERSIONS_H
#define KORVU_CORE_NODE_LIST_CONVERSIONS_H

#include "korvu/core/utils/node_fwd.h"

typedef struct Olist_TAG* Olist_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

// A new Olist of the non-null elements of a CONS list.
Olist_ptr Utils_nodelist_to_olist(node_ptr list);

// A new NodeList of the heads of the cons cells of a list, in order.
NodeList_ptr NodeList_create_from_list(node_ptr list);

#endif
