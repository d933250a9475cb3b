// An ordered list of clusters: the conjuncts of a partitioned transition
// relation with their early-quantification schedule, and the images computed
// cluster by cluster over it. The list owns its clusters.
#ifndef KORVU_CORE_TRANS_BDD_CLUSTER_LIST_H
#define KORVU_CORE_TRANS_BDD_CLUSTER_LIST_H

#include <cstdio>

#include "korvu/core/dd/dd.h"
#include "korvu/core/node/node.h"
#include "korvu/core/trans/bdd/Cluster.h"

typedef struct ClusterList_TAG* ClusterList_ptr;
typedef node_ptr ClusterListIterator_ptr;

#define CLUSTER_LIST(x) (reinterpret_cast<ClusterList_ptr>(x))
#define CLUSTER_LIST_CHECK_INSTANCE(x) ((x) != nullptr)

ClusterList_ptr ClusterList_create(DDMgr_ptr dd);
void ClusterList_destroy(ClusterList_ptr self);
ClusterList_ptr ClusterList_copy(const ClusterList_ptr self);
int ClusterList_length(const ClusterList_ptr self);
DDMgr_ptr ClusterList_get_dd_manager(const ClusterList_ptr self);

ClusterListIterator_ptr ClusterList_begin(const ClusterList_ptr self);
bool ClusterListIterator_is_end(const ClusterListIterator_ptr self);
ClusterListIterator_ptr ClusterListIterator_next(const ClusterListIterator_ptr self);
Cluster_ptr ClusterList_get_cluster(const ClusterList_ptr self, const ClusterListIterator_ptr iter);
// Puts the cluster at the position; the one there before is not destroyed.
void ClusterList_set_cluster(ClusterList_ptr self, const ClusterListIterator_ptr iter,
                             Cluster_ptr cluster);

void ClusterList_append_cluster(ClusterList_ptr self, Cluster_ptr cluster);
void ClusterList_prepend_cluster(ClusterList_ptr self, Cluster_ptr cluster);
// Unlinks (without destroying) every cluster equal to the given one.
int ClusterList_remove_cluster(ClusterList_ptr self, Cluster_ptr cluster);
void ClusterList_reverse(ClusterList_ptr self);

bdd_ptr ClusterList_get_monolithic_bdd(const ClusterList_ptr self);
ClusterList_ptr ClusterList_apply_monolithic(const ClusterList_ptr self);
bdd_ptr ClusterList_get_clusters_cube(const ClusterList_ptr self);

void ClusterList_build_schedule(ClusterList_ptr self, bdd_ptr state_vars_cube,
                                bdd_ptr input_vars_cube);
void ClusterList_apply_synchronous_product(ClusterList_ptr self, const ClusterList_ptr other);

// Relational products cluster by cluster: over the state-and-input cubes
// (inputs quantified) or over the state cubes (inputs kept).
bdd_ptr ClusterList_get_image_state(const ClusterList_ptr self, bdd_ptr s);
bdd_ptr ClusterList_get_image_state_input(const ClusterList_ptr self, bdd_ptr s);
// The assignments of the remaining variables reached from at least k
// assignments of the quantified ones.
bdd_ptr ClusterList_get_k_image_state(const ClusterList_ptr self, bdd_ptr s, int k);
bdd_ptr ClusterList_get_k_image_state_input(const ClusterList_ptr self, bdd_ptr s, int k);

// Clustering heuristics; the input list is not consumed.
ClusterList_ptr ClusterList_apply_threshold(const ClusterList_ptr self,
                                            const ClusterOptions_ptr cl_options);
ClusterList_ptr ClusterList_apply_iwls95_partition(const ClusterList_ptr self,
                                                   bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                                                   bdd_ptr next_state_vars_cube,
                                                   const ClusterOptions_ptr cl_options);

void ClusterList_print_short_info(const ClusterList_ptr self, FILE* file);
bool ClusterList_check_equality(const ClusterList_ptr self, const ClusterList_ptr other);
bool ClusterList_check_schedule(const ClusterList_ptr self);

#endif
