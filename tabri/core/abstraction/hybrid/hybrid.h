// The hybrid abstraction engine: the initial and transition formulas with
// the predicate definitions are projected on the abstraction variables by
// hybrid quantifier elimination (theory atoms abstracted by Boolean
// variables, the BDD walked with the SMT solver pruning inconsistent
// paths; partitioned, thresholded and backjumping as the settings say).
//
// When the concrete options hold "abstraction.hybrid.inputorderfile", the
// file's order ("AA predicate", "MM variable" or "MM variable.bit", one a
// line) is forced on the abstract BDD encoding first; with
// "abstraction.hybrid.outputorderfile" the order is written afterwards in
// the same form. A file that cannot be read or created, or a line that
// does not name a variable of the abstraction, is an error naming the file
// (and line), raised through the error manager (status 1).
//
// The returned machine is the caller's, in the abstract environment;
// nothing the request adds to the concrete environment outlives the call.
#ifndef TABRI_CORE_ABSTRACTION_HYBRID_HYBRID_H
#define TABRI_CORE_ABSTRACTION_HYBRID_HYBRID_H

#include "tabri/core/qe/hybrid/qeHybrid.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BiMap_TAG* BiMap_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;

BddFsm_ptr Abstraction_Hybrid_overapprox_bddfsm_from_sexpfsm(QeHybridOptions settings,
                                                             KorvuEnv_ptr concrete,
                                                             KorvuEnv_ptr abstract,
                                                             BiMap_ptr predicates,
                                                             NodeList_ptr mirrors, SexpFsm_ptr fsm);

#endif
