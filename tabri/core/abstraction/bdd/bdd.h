// The BDD abstraction engine: abstracts a finite-state BDD machine by
// conjoining the definitions predicate <-> abstract variable with its
// initial states and transition relation, cluster by cluster, and
// quantifying every concrete bit that is not a mirror away with an
// early-quantification schedule.
//
// predicates maps concrete predicates to abstract variables; mirrors lists
// the concrete mirrors (Boolean variables and bits). Results belong to the
// caller and live in the abstract environment, over its BDD encoding. The
// machine and the clusters given in are not changed, and nothing the
// request declares in the concrete environment outlives it.
#ifndef TABRI_CORE_ABSTRACTION_BDD_BDD_H
#define TABRI_CORE_ABSTRACTION_BDD_BDD_H

#include "korvu/core/dd/dd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BiMap_TAG* BiMap_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct ClusterList_TAG* ClusterList_ptr;

#define ABSTRACTION_BDD_LAYER "absbdd_alayer"

BddFsm_ptr Abstraction_Bdd_bddfsm_from_bddfsm(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract,
                                              BiMap_ptr predicates, NodeList_ptr mirrors,
                                              BddFsm_ptr fsm);
// The abstraction of the conjunction of the clusters (of the concrete BDD
// encoding), as a referenced BDD of the abstract encoding.
bdd_ptr Abstraction_Bdd_bdd_from_clusterlist(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract,
                                             BiMap_ptr predicates, NodeList_ptr mirrors,
                                             ClusterList_ptr clusters);

// The engine has no settings of its own.
void Abstraction_Bdd_get_default(KorvuEnv_ptr env);
void Abstraction_Bdd_get_opts(KorvuEnv_ptr env);

#endif
