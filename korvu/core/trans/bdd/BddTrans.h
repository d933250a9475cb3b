// A transition relation partitioned into clusters with an
// early-quantification schedule, forward and backward. Images are computed
// cluster by cluster and never through the monolithic relation.
#ifndef KORVU_CORE_TRANS_BDD_BDD_TRANS_H
#define KORVU_CORE_TRANS_BDD_BDD_TRANS_H

#include <cstdio>

#include "korvu/core/dd/dd.h"
#include "korvu/core/trans/bdd/ClusterList.h"
#include "korvu/core/trans/bdd/ClusterOptions.h"
#include "korvu/core/trans/generic/GenericTrans.h"

typedef struct BddTrans_TAG* BddTrans_ptr;

#define BDD_TRANS(x) (reinterpret_cast<BddTrans_ptr>(x))
#define BDD_TRANS_CHECK_INSTANCE(x) ((x) != nullptr)

// Image kinds of the compute-image operations.
typedef enum TransImageKind {
  TRANS_IMAGE_FORWARD_STATE = 0,
  TRANS_IMAGE_FORWARD_STATE_INPUT = 1,
  TRANS_IMAGE_BACKWARD_STATE = 2,
  TRANS_IMAGE_BACKWARD_STATE_INPUT = 3,
} TransImageKind;

typedef void* (*BddTransCopyFn)(const void* transition);
typedef void (*BddTransDestroyFn)(void* transition);
typedef bdd_ptr (*BddTransImageFn)(const void* transition, bdd_ptr states, int kind);
typedef bdd_ptr (*BddTransKImageFn)(const void* transition, bdd_ptr states, int k, int kind);
typedef bdd_ptr (*BddTransMonolithicFn)(const void* transition);
typedef ClusterList_ptr (*BddTransClusterListFn)(const void* transition);
typedef void (*BddTransProductFn)(void* transition, const void* other);
typedef void (*BddTransPrintFn)(const void* transition, FILE* file);

// The forward and backward cluster lists of the clusters (which are not
// consumed), grouped by the method and scheduled for the cubes.
BddTrans_ptr BddTrans_create(DDMgr_ptr dd_manager, const ClusterList_ptr clusters,
                             bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                             bdd_ptr next_state_vars_cube, const TransType trans_type,
                             const ClusterOptions_ptr cl_options);

BddTrans_ptr BddTrans_generic_create(KorvuEnv_ptr env, const TransType trans_type, void* transition,
                                     BddTransCopyFn copy, BddTransDestroyFn destroy,
                                     BddTransImageFn compute_image,
                                     BddTransKImageFn compute_k_image,
                                     BddTransMonolithicFn get_monolithic, BddTransProductFn product,
                                     BddTransPrintFn print_short_info,
                                     BddTransClusterListFn get_cluster_list);

void BddTrans_destroy(BddTrans_ptr self);
BddTrans_ptr BddTrans_copy(const BddTrans_ptr self);

void BddTrans_apply_synchronous_product(BddTrans_ptr self, const BddTrans_ptr other);

// Forward images are over next-state variables (and inputs), backward ones
// over current-state variables (and inputs).
bdd_ptr BddTrans_get_forward_image_state(const BddTrans_ptr self, bdd_ptr s);
bdd_ptr BddTrans_get_forward_image_state_input(const BddTrans_ptr self, bdd_ptr s);
bdd_ptr BddTrans_get_backward_image_state(const BddTrans_ptr self, bdd_ptr s);
bdd_ptr BddTrans_get_backward_image_state_input(const BddTrans_ptr self, bdd_ptr s);
bdd_ptr BddTrans_get_k_forward_image_state(const BddTrans_ptr self, bdd_ptr s, int k);
bdd_ptr BddTrans_get_k_forward_image_state_input(const BddTrans_ptr self, bdd_ptr s, int k);
bdd_ptr BddTrans_get_k_backward_image_state(const BddTrans_ptr self, bdd_ptr s, int k);
bdd_ptr BddTrans_get_k_backward_image_state_input(const BddTrans_ptr self, bdd_ptr s, int k);

bdd_ptr BddTrans_get_monolithic_bdd(const BddTrans_ptr self);
ClusterList_ptr BddTrans_get_clusterlist(const BddTrans_ptr self);
void BddTrans_print_short_info(const BddTrans_ptr self, FILE* file);

#endif
