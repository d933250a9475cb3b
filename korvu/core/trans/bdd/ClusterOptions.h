// The parameters of the clustering heuristics, read once from the options.
#ifndef KORVU_CORE_TRANS_BDD_CLUSTER_OPTIONS_H
#define KORVU_CORE_TRANS_BDD_CLUSTER_OPTIONS_H

#include <cstdio>

// Opaque handle: the record is defined in the implementation, so other code reaches the fields
// through the getters alone.
typedef struct ClusterOptions_TAG* ClusterOptions_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;

// An unchecked cast; the argument must already point to a ClusterOptions record.
#define CLUSTER_OPTIONS(x) (reinterpret_cast<ClusterOptions_ptr>(x))

ClusterOptions_ptr ClusterOptions_create(OptsHandler_ptr options);
void ClusterOptions_destroy(ClusterOptions_ptr self);

// In these signatures const applies to the handle itself, not to the record it points to.
int ClusterOptions_get_threshold(const ClusterOptions_ptr self);
bool ClusterOptions_is_affinity(const ClusterOptions_ptr self);
bool ClusterOptions_is_iwls95_preorder(const ClusterOptions_ptr self);
bool ClusterOptions_clusters_appended(const ClusterOptions_ptr self);
int ClusterOptions_get_cluster_size(const ClusterOptions_ptr self);
int ClusterOptions_get_w1(const ClusterOptions_ptr self);
int ClusterOptions_get_w2(const ClusterOptions_ptr self);
int ClusterOptions_get_w3(const ClusterOptions_ptr self);
int ClusterOptions_get_w4(const ClusterOptions_ptr self);

// The stream must be open for writing and stays open.
void ClusterOptions_print(const ClusterOptions_ptr self, FILE* file);

#endif
