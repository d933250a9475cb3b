// The conversion of a CONS list into an Olist. It walks expression nodes,
// so it lives with the node package rather than with the containers below
// it; the opposite conversion is Utils_olist_to_nodelist.
#ifndef KORVU_CORE_NODE_LIST_CONVERSIONS_H
#define KORVU_CORE_NODE_LIST_CONVERSIONS_H

#include "korvu/core/utils/node_fwd.h"

typedef struct Olist_TAG* Olist_ptr;

// A new Olist of the non-null elements of a CONS list.
Olist_ptr Utils_nodelist_to_olist(node_ptr list);

#endif
