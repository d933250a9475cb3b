/*
 * Builds the list by prepending each element, then reverses it to restore the order.
 */
#include "korvu/core/node/olist_to_nodelist.h"

node_ptr Utils_olist_to_nodelist(NodeMgr_ptr nodemgr, Olist_ptr list) {
  node_ptr result = nullptr;
  OLIST_FOREACH(list, iter) {
    result = NodeMgr_cons(nodemgr, static_cast<node_ptr>(Oiter_element(iter)), result);
  }
  return reverse(result);
}
