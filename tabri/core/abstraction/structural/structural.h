// The structural abstraction engine: the concrete model and the predicate
// definitions are copied into the abstract environment, the atoms over
// mirrored finite-domain variables are booleanized, and each top-level
// disjunct is projected on the abstraction variables by structural
// quantifier elimination (later disjuncts under the negation of what the
// earlier ones gave).
//
// predicates maps concrete predicates to abstract variables; mirrors lists
// the concrete mirrors. The returned machine is the caller's, in the
// abstract environment; nothing the request adds to it outlives the call.
#ifndef TABRI_CORE_ABSTRACTION_STRUCTURAL_STRUCTURAL_H
#define TABRI_CORE_ABSTRACTION_STRUCTURAL_STRUCTURAL_H

#include "tabri/core/qe/structural/structuralElim.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BiMap_TAG* BiMap_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;

#define ABSTRACTION_STRUCTURAL_LAYER "__absstructural_cnclay__"

BddFsm_ptr Abstraction_Structural_overapprox_bddfsm_from_sexpfsm(
    KorvuEnv_ptr concrete, KorvuEnv_ptr abstract, BiMap_ptr predicates, NodeList_ptr mirrors,
    SexpFsm_ptr fsm, QeStructuralOptions settings);

// The engine's settings are the structural elimination's own: defaults, and
// the current "qe.structural.*" values. The engine registers no option of
// its own, so its option hooks do nothing.
QeStructuralOptions* Abstraction_Structural_get_default(QeStructuralOptions* out, KorvuEnv_ptr env);
QeStructuralOptions* Abstraction_Structural_get_opts(QeStructuralOptions* out,
                                                     OptsHandler_ptr opts);
void abstraction_structural_init_opts(OptsHandler_ptr opts);
void abstraction_structural_quit_opts(OptsHandler_ptr opts);

#endif
