// The Cluster records and the routines subclasses chain to.
#ifndef KORVU_CORE_TRANS_BDD_CLUSTER_PRIVATE_H
#define KORVU_CORE_TRANS_BDD_CLUSTER_PRIVATE_H

#include "korvu/core/trans/bdd/Cluster.h"
#include "korvu/core/utils/object_private.h"

struct Cluster_TAG {
  Object_TAG parent;
  bdd_ptr curr_cluster;    // the relation
  bdd_ptr ex_state_input;  // state and input variables to quantify after it
  bdd_ptr ex_state;        // state variables to quantify after it
};

struct ClusterIwls95_TAG {
  Cluster_TAG parent;
  double benefit;
};

void cluster_init(Cluster_ptr self, DDMgr_ptr dd);
void cluster_deinit(Cluster_ptr self, DDMgr_ptr dd);
void cluster_copy_aux(const Cluster_ptr self, Cluster_ptr copy);

#endif
