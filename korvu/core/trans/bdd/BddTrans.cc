/*
 * Computes images of a transition relation through callbacks over an opaque transition object.
 * BddTrans_create builds the default object, a pair of cluster lists partitioned and scheduled for
 * the two directions, and hands it with the pair_ callbacks to BddTrans_generic_create, which
 * accepts other representations as well. The public operations then forward to the stored
 * callbacks, passing an image kind that selects the direction and whether inputs stay in the
 * result. Copying and destroying go through the object system to bdd_trans_copy and
 * bdd_trans_finalize, which use the copy and destroy callbacks so that each relation has a
 * transition object of its own.
 */
#include "korvu/core/trans/bdd/BddTrans.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/trans/generic/GenericTrans_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/invalid_code.h"

struct BddTrans_TAG {
  GenericTrans_TAG parent;
  // Owned by this object and released through destroy. Only the callbacks know its real type, so
  // the pointer and the callbacks must be supplied as a matching set.
  void* transition;
  BddTransCopyFn copy;
  BddTransDestroyFn destroy;
  BddTransImageFn compute_image;
  BddTransKImageFn compute_k_image;
  BddTransMonolithicFn get_monolithic;
  BddTransClusterListFn get_cluster_list;
  BddTransProductFn product;
  BddTransPrintFn print_short_info;
};

namespace {

// The default transition object: the forward and the backward lists.
struct ClusterListPair {
  // The two must be separate lists even when they hold the same clusters, because each gets its
  // own schedule and pair_destroy destroys both.
  ClusterList_ptr forward;
  ClusterList_ptr backward;
};

const ClusterListPair* pair_of(const void* transition) {
  return static_cast<const ClusterListPair*>(transition);
}

void* pair_copy(const void* transition) {
  const ClusterListPair* p = pair_of(transition);
  return new ClusterListPair{ClusterList_copy(p->forward), ClusterList_copy(p->backward)};
}

void pair_destroy(void* transition) {
  ClusterListPair* p = static_cast<ClusterListPair*>(transition);
  ClusterList_destroy(p->forward);
  ClusterList_destroy(p->backward);
  delete p;
}

// The pair stores no environment, so the error manager is reached through the list's DD manager.
// Being noreturn lets the image functions end their default cases here without a return value.
[[noreturn]] void impossible_kind(const ClusterList_ptr list) {
  KorvuEnv_ptr env = DDMgr_get_environment(ClusterList_get_dd_manager(list));
  ErrorMgr_internal_error(node_env_error_mgr(env),
                          "impossible code in bdd_trans_clusterlist_compute_image");
}

// The kind picks both the list and the operation. Backward kinds call the same ClusterList
// functions as forward ones; the direction comes entirely from the backward list and its schedule.
bdd_ptr pair_image(const void* transition, bdd_ptr states, int kind) {
  const ClusterListPair* p = pair_of(transition);
  switch (kind) {
    case TRANS_IMAGE_FORWARD_STATE:
      return ClusterList_get_image_state(p->forward, states);
    case TRANS_IMAGE_FORWARD_STATE_INPUT:
      return ClusterList_get_image_state_input(p->forward, states);
    case TRANS_IMAGE_BACKWARD_STATE:
      return ClusterList_get_image_state(p->backward, states);
    case TRANS_IMAGE_BACKWARD_STATE_INPUT:
      return ClusterList_get_image_state_input(p->backward, states);
    default:
      impossible_kind(p->forward);
  }
}

// Makes the same choice as pair_image and hands k on unchanged to the list.
bdd_ptr pair_k_image(const void* transition, bdd_ptr states, int k, int kind) {
  const ClusterListPair* p = pair_of(transition);
  switch (kind) {
    case TRANS_IMAGE_FORWARD_STATE:
      return ClusterList_get_k_image_state(p->forward, states, k);
    case TRANS_IMAGE_FORWARD_STATE_INPUT:
      return ClusterList_get_k_image_state_input(p->forward, states, k);
    case TRANS_IMAGE_BACKWARD_STATE:
      return ClusterList_get_k_image_state(p->backward, states, k);
    case TRANS_IMAGE_BACKWARD_STATE_INPUT:
      return ClusterList_get_k_image_state_input(p->backward, states, k);
    default:
      impossible_kind(p->forward);
  }
}

bdd_ptr pair_monolithic(const void* transition) {
  // Both lists are built from the same clusters, so the forward one is enough to give the whole
  // relation.
  return ClusterList_get_monolithic_bdd(pair_of(transition)->forward);
}

ClusterList_ptr pair_cluster_list(const void* transition) {
  // A copy lets the caller change or destroy the result without touching this relation's schedule.
  return ClusterList_copy(pair_of(transition)->forward);
}

void pair_product(void* transition, const void* other) {
  ClusterListPair* p = static_cast<ClusterListPair*>(transition);
  // The cast assumes that other is a pair as well, so only relations with the same kind of
  // transition object can be combined. Both directions must be updated, since an image reads just
  // one list and the two would otherwise describe different relations.
  const ClusterListPair* q = pair_of(other);
  ClusterList_apply_synchronous_product(p->forward, q->forward);
  ClusterList_apply_synchronous_product(p->backward, q->backward);
}

void pair_print(const void* transition, FILE* file) {
  const ClusterListPair* p = pair_of(transition);
  fprintf(file, "Forward Partitioning Schedule BDD cluster size (#nodes):\n");
  ClusterList_print_short_info(p->forward, file);
  fprintf(file, "Backward Partitioning Schedule BDD cluster size (#nodes):\n");
  ClusterList_print_short_info(p->backward, file);
}

void bdd_trans_finalize(Object_ptr object, void*) {
  BddTrans_ptr self = BDD_TRANS(object);
  generic_trans_deinit(GENERIC_TRANS(self));
  // Only the callback knows how to free the transition. It has to run before the delete, because
  // both the callback and the pointer are read from self.
  self->destroy(self->transition);
  delete self;
}

Object_ptr bdd_trans_copy(const Object_ptr object) {
  const BddTrans_ptr self = BDD_TRANS(object);
  // The memberwise copy brings over the callbacks but leaves both objects pointing at one
  // transition. That pointer is replaced below by a copy; without this, finalizing both objects
  // would destroy the same transition twice.
  BddTrans_ptr copy = new BddTrans_TAG(*self);
  generic_trans_copy_aux(GENERIC_TRANS(self), GENERIC_TRANS(copy));
  copy->transition = self->copy(self->transition);
  return OBJECT(copy);
}

}  // namespace

BddTrans_ptr BddTrans_create(DDMgr_ptr dd_manager, const ClusterList_ptr clusters,
                             bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                             bdd_ptr next_state_vars_cube, const TransType trans_type,
                             const ClusterOptions_ptr cl_options) {
  ClusterListPair* lists = new ClusterListPair{nullptr, nullptr};
  switch (trans_type) {
    case TRANS_TYPE_IWLS95:
      // This partition depends on the variables to be quantified, so each direction gets its own.
      // The backward call swaps the current-state and next-state cubes.
      lists->forward = ClusterList_apply_iwls95_partition(
          clusters, state_vars_cube, input_vars_cube, next_state_vars_cube, cl_options);
      lists->backward = ClusterList_apply_iwls95_partition(
          clusters, next_state_vars_cube, input_vars_cube, state_vars_cube, cl_options);
      break;
    case TRANS_TYPE_THRESHOLD:
      // No cubes are involved here, so one grouping serves both directions. It is copied and not
      // shared because the lists are scheduled differently below.
      lists->forward = ClusterList_apply_threshold(clusters, cl_options);
      lists->backward = ClusterList_copy(lists->forward);
      break;
    case TRANS_TYPE_MONOLITHIC:
      lists->forward = ClusterList_apply_monolithic(clusters);
      lists->backward = ClusterList_copy(lists->forward);
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  // Forward images quantify the current-state variables and backward images the next-state ones,
  // hence the different first cubes. The schedules must exist before the relation is used for
  // images.
  ClusterList_build_schedule(lists->forward, state_vars_cube, input_vars_cube);
  ClusterList_build_schedule(lists->backward, next_state_vars_cube, input_vars_cube);
  return BddTrans_generic_create(DDMgr_get_environment(dd_manager), trans_type, lists, pair_copy,
                                 pair_destroy, pair_image, pair_k_image, pair_monolithic,
                                 pair_product, pair_print, pair_cluster_list);
}

// Takes over the transition object, which is later passed to destroy, so the caller must not free
// it. The callbacks are called directly by the operations below and need to be non-null.
BddTrans_ptr BddTrans_generic_create(KorvuEnv_ptr env, const TransType trans_type, void* transition,
                                     BddTransCopyFn copy, BddTransDestroyFn destroy,
                                     BddTransImageFn compute_image,
                                     BddTransKImageFn compute_k_image,
                                     BddTransMonolithicFn get_monolithic, BddTransProductFn product,
                                     BddTransPrintFn print_short_info,
                                     BddTransClusterListFn get_cluster_list) {
  BddTrans_ptr self = new BddTrans_TAG();
  generic_trans_init(GENERIC_TRANS(self), env, trans_type);
  // Set after generic_trans_init, so that destruction and copying reach the functions that know
  // about the transition.
  OBJECT(self)->finalize = bdd_trans_finalize;
  OBJECT(self)->copy = bdd_trans_copy;
  self->transition = transition;
  self->copy = copy;
  self->destroy = destroy;
  self->compute_image = compute_image;
  self->compute_k_image = compute_k_image;
  self->get_monolithic = get_monolithic;
  self->get_cluster_list = get_cluster_list;
  self->product = product;
  self->print_short_info = print_short_info;
  return self;
}

void BddTrans_destroy(BddTrans_ptr self) {
  // No DD manager has to be passed: the finalizer ignores its argument, and the cluster lists know
  // their own manager.
  Object_destroy(OBJECT(self), nullptr);
}

BddTrans_ptr BddTrans_copy(const BddTrans_ptr self) {
  // Ends up in bdd_trans_copy, so the result is independent of self and must be destroyed
  // separately.
  return BDD_TRANS(Object_copy(OBJECT(self)));
}

void BddTrans_apply_synchronous_product(BddTrans_ptr self, const BddTrans_ptr other) {
  // Changes self in place. Both relations must have the same kind of transition object, since
  // self's callback interprets the two pointers.
  self->product(self->transition, other->transition);
}

// This function and the seven after it differ only in the image kind and, for the k forms, in the
// extra k. The callback's BDD is returned as it is, with no reference added here.
bdd_ptr BddTrans_get_forward_image_state(const BddTrans_ptr self, bdd_ptr s) {
  return self->compute_image(self->transition, s, TRANS_IMAGE_FORWARD_STATE);
}
bdd_ptr BddTrans_get_forward_image_state_input(const BddTrans_ptr self, bdd_ptr s) {
  return self->compute_image(self->transition, s, TRANS_IMAGE_FORWARD_STATE_INPUT);
}
bdd_ptr BddTrans_get_backward_image_state(const BddTrans_ptr self, bdd_ptr s) {
  return self->compute_image(self->transition, s, TRANS_IMAGE_BACKWARD_STATE);
}
bdd_ptr BddTrans_get_backward_image_state_input(const BddTrans_ptr self, bdd_ptr s) {
  return self->compute_image(self->transition, s, TRANS_IMAGE_BACKWARD_STATE_INPUT);
}
bdd_ptr BddTrans_get_k_forward_image_state(const BddTrans_ptr self, bdd_ptr s, int k) {
  return self->compute_k_image(self->transition, s, k, TRANS_IMAGE_FORWARD_STATE);
}
bdd_ptr BddTrans_get_k_forward_image_state_input(const BddTrans_ptr self, bdd_ptr s, int k) {
  return self->compute_k_image(self->transition, s, k, TRANS_IMAGE_FORWARD_STATE_INPUT);
}
bdd_ptr BddTrans_get_k_backward_image_state(const BddTrans_ptr self, bdd_ptr s, int k) {
  return self->compute_k_image(self->transition, s, k, TRANS_IMAGE_BACKWARD_STATE);
}
bdd_ptr BddTrans_get_k_backward_image_state_input(const BddTrans_ptr self, bdd_ptr s, int k) {
  return self->compute_k_image(self->transition, s, k, TRANS_IMAGE_BACKWARD_STATE_INPUT);
}

bdd_ptr BddTrans_get_monolithic_bdd(const BddTrans_ptr self) {
  return self->get_monolithic(self->transition);
}

ClusterList_ptr BddTrans_get_clusterlist(const BddTrans_ptr self) {
  // With the default callbacks this is a copy of the forward list, which the caller has to
  // destroy; the backward list cannot be obtained this way.
  return self->get_cluster_list(self->transition);
}

void BddTrans_print_short_info(const BddTrans_ptr self, FILE* file) {
  self->print_short_info(self->transition, file);
}
