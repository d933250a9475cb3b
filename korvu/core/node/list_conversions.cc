// The conversions of CONS lists into the containers: they walk expression
// nodes, so they are defined here, above the containers' library.
#include "korvu/core/node/list_conversions.h"

#include "korvu/core/node/node.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"

Olist_ptr Utils_nodelist_to_olist(node_ptr list) {
  Olist_ptr result = Olist_create();
  for (; list != nullptr; list = cdr(list))
    if (car(list) != nullptr) Olist_append(result, car(list));
  return result;
}

NodeList_ptr NodeList_create_from_list(node_ptr list) {
  NodeList_ptr self = NodeList_create();
  for (; list != nullptr; list = cdr(list)) NodeList_append(self, car(list));
  return self;
}
