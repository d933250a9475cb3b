/*
 * Holds one cluster of a transition relation, with the cubes to quantify when it is used in an
 * image, as reference-counted BDDs. Setters take a reference of their own and getters hand one
 * out, so callers and clusters each free what they hold. The IWLS95 variant reuses the plain
 * cluster's init, copy and deinit helpers and adds a benefit score. Freeing needs the DD manager,
 * which must therefore be the argument given on destruction.
 */
#include "korvu/core/trans/bdd/Cluster.h"

#include "korvu/core/trans/bdd/ClusterOptions.h"
#include "korvu/core/trans/bdd/Cluster_private.h"

namespace {

void release(DDMgr_ptr dd, bdd_ptr* field) {
  // A null field is skipped and a freed one becomes null, so releasing twice does nothing.
  if (*field != nullptr) bdd_free(dd, *field);
  *field = nullptr;
}

void replace(DDMgr_ptr dd, bdd_ptr* field, bdd_ptr value) {
  // Referenced first: the new value may be the old one.
  bdd_ptr kept = value == nullptr ? nullptr : bdd_dup(value);
  release(dd, field);
  *field = kept;
}

bdd_ptr dup_or_null(bdd_ptr b) {
  return b == nullptr ? nullptr : bdd_dup(b);
}

void cluster_finalize(Object_ptr object, void* arg) {
  Cluster_ptr self = CLUSTER(object);
  cluster_deinit(self, DD_MGR(arg));
  delete self;
}

Object_ptr cluster_copy(const Object_ptr object) {
  Cluster_ptr copy = new Cluster_TAG();
  cluster_copy_aux(CLUSTER(object), copy);
  return OBJECT(copy);
}

void cluster_iwls95_finalize(Object_ptr object, void* arg) {
  ClusterIwls95_ptr self = CLUSTER_IWLS95(object);
  cluster_deinit(CLUSTER(self), DD_MGR(arg));
  // A finalizer of its own is needed because delete must see the type that was allocated.
  delete self;
}

Object_ptr cluster_iwls95_copy(const Object_ptr object) {
  ClusterIwls95_ptr copy = new ClusterIwls95_TAG();
  cluster_copy_aux(CLUSTER(object), CLUSTER(copy));
  copy->benefit = CLUSTER_IWLS95(object)->benefit;
  return OBJECT(copy);
}

}  // namespace

Cluster_ptr Cluster_create(DDMgr_ptr dd) {
  Cluster_ptr self = new Cluster_TAG();
  cluster_init(self, dd);
  return self;
}

bool Cluster_is_equal(const Cluster_ptr self, const Cluster_ptr other) {
  // Compares the relations only, not the quantification cubes. BDDs are canonical within one
  // manager, so equal pointers mean equal functions.
  return self == other || self->curr_cluster == other->curr_cluster;
}

bdd_ptr Cluster_get_trans(const Cluster_ptr self) {
  return dup_or_null(self->curr_cluster);
}

bdd_ptr Cluster_get_quantification_state_input(const Cluster_ptr self) {
  return dup_or_null(self->ex_state_input);
}

bdd_ptr Cluster_get_quantification_state(const Cluster_ptr self) {
  return dup_or_null(self->ex_state);
}

void Cluster_set_trans(Cluster_ptr self, DDMgr_ptr dd, bdd_ptr current) {
  replace(dd, &self->curr_cluster, current);
}

void Cluster_set_quantification_state_input(Cluster_ptr self, DDMgr_ptr dd, bdd_ptr new_val) {
  replace(dd, &self->ex_state_input, new_val);
}

void Cluster_set_quantification_state(Cluster_ptr self, DDMgr_ptr dd, bdd_ptr new_val) {
  replace(dd, &self->ex_state, new_val);
}

void cluster_init(Cluster_ptr self, DDMgr_ptr dd) {
  object_init(OBJECT(self));
  // True is the neutral start: a relation without constraints and cubes without variables.
  self->curr_cluster = bdd_true(dd);
  self->ex_state_input = bdd_true(dd);
  self->ex_state = bdd_true(dd);
  OBJECT(self)->finalize = cluster_finalize;
  OBJECT(self)->copy = cluster_copy;
}

void cluster_deinit(Cluster_ptr self, DDMgr_ptr dd) {
  release(dd, &self->curr_cluster);
  release(dd, &self->ex_state_input);
  release(dd, &self->ex_state);
  object_deinit(OBJECT(self));
}

void cluster_copy_aux(const Cluster_ptr self, Cluster_ptr copy) {
  object_copy_aux(OBJECT(self), OBJECT(copy));
  // The fields of copy are overwritten, not released, so copy must be newly allocated.
  copy->curr_cluster = dup_or_null(self->curr_cluster);
  copy->ex_state_input = dup_or_null(self->ex_state_input);
  copy->ex_state = dup_or_null(self->ex_state);
}

ClusterIwls95_ptr ClusterIwls95_create(DDMgr_ptr dd, const ClusterOptions_ptr cl_options,
                                       double v_c, double w_c, double x_c, double y_c, double z_c,
                                       double m_c, double M_c) {
  ClusterIwls95_ptr self = new ClusterIwls95_TAG();
  cluster_init(CLUSTER(self), dd);
  OBJECT(self)->finalize = cluster_iwls95_finalize;
  OBJECT(self)->copy = cluster_iwls95_copy;

  // A ratio with a zero denominator contributes nothing. With all four weights 1 and v=2, w=4,
  // x=8, y=1, z=2, m=3, M=6 the benefit is 0.5 + 0.5 - 0.5 + 0.5 = 1.0; only the y/z term is
  // subtracted.
  double benefit = w_c != 0 ? ClusterOptions_get_w1(cl_options) * v_c / w_c : 0.0;
  if (x_c != 0) benefit += ClusterOptions_get_w2(cl_options) * w_c / x_c;
  if (z_c != 0) benefit -= ClusterOptions_get_w3(cl_options) * y_c / z_c;
  if (M_c != 0) benefit += ClusterOptions_get_w4(cl_options) * m_c / M_c;
  self->benefit = benefit;
  return self;
}

double ClusterIwls95_get_benefit(const ClusterIwls95_ptr self) {
  return self->benefit;
}
