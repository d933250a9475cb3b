// One conjunct of a partitioned transition relation with its early
// quantification schedule: the variables that can be quantified right after
// this cluster in an image (state and input variables, or state variables
// alone when the inputs are kept).
#ifndef KORVU_CORE_TRANS_BDD_CLUSTER_H
#define KORVU_CORE_TRANS_BDD_CLUSTER_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/object.h"

typedef struct Cluster_TAG* Cluster_ptr;
typedef struct ClusterIwls95_TAG* ClusterIwls95_ptr;
typedef struct ClusterOptions_TAG* ClusterOptions_ptr;

#define CLUSTER(x) (reinterpret_cast<Cluster_ptr>(x))
#define CLUSTER_CHECK_INSTANCE(x) ((x) != nullptr)
#define CLUSTER_IWLS95(x) (reinterpret_cast<ClusterIwls95_ptr>(x))

// A cluster holding TRUE in its relation and both cubes. Destroy it with
// Object_destroy(OBJECT(c), dd): the finalizer needs the wrapper.
Cluster_ptr Cluster_create(DDMgr_ptr dd);
bool Cluster_is_equal(const Cluster_ptr self, const Cluster_ptr other);

// New references (null when the field is empty).
bdd_ptr Cluster_get_trans(const Cluster_ptr self);
bdd_ptr Cluster_get_quantification_state_input(const Cluster_ptr self);
bdd_ptr Cluster_get_quantification_state(const Cluster_ptr self);

// Release the old BDD and keep a new reference to the given one.
void Cluster_set_trans(Cluster_ptr self, DDMgr_ptr dd, bdd_ptr current);
void Cluster_set_quantification_state_input(Cluster_ptr self, DDMgr_ptr dd, bdd_ptr new_val);
void Cluster_set_quantification_state(Cluster_ptr self, DDMgr_ptr dd, bdd_ptr new_val);

// A cluster candidate of the IWLS95 ordering with its benefit, computed from
// the seven measures with the weights of the options.
ClusterIwls95_ptr ClusterIwls95_create(DDMgr_ptr dd, const ClusterOptions_ptr cl_options,
                                       double v_c, double w_c, double x_c, double y_c, double z_c,
                                       double m_c, double M_c);
double ClusterIwls95_get_benefit(const ClusterIwls95_ptr self);

#endif
