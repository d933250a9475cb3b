// The ClusterList record, shared by the list operations and the clustering
// heuristics.
#ifndef KORVU_CORE_TRANS_BDD_CLUSTER_LIST_PRIVATE_H
#define KORVU_CORE_TRANS_BDD_CLUSTER_LIST_PRIVATE_H

#include "korvu/core/trans/bdd/ClusterList.h"

typedef struct NodeMgr_TAG* NodeMgr_ptr;

struct ClusterList_TAG {
  node_ptr first;  // cons cells of the node manager, car the cluster
  node_ptr last;
  DDMgr_ptr dd;
  NodeMgr_ptr nodes;
};

// Verbosity test and log through the environment of the wrapper.
bool cluster_list_verbose_gt(DDMgr_ptr dd, int level);
void cluster_list_log(DDMgr_ptr dd, const char* fmt, ...);

#endif
