// The SMT abstraction engine: the abstract initial states and transition
// relation of an s-expression machine, computed with the SMT solver from
// the concrete model and the definitions predicate <-> abstract variable,
// either by enumerating the assignments of the abstraction variables
// (engine "allsmt") or by eliminating every other variable ("fm", "lw").
//
// predicates maps concrete predicates to abstract variables; mirrors lists
// the concrete mirrors (Boolean variables and bits). The returned machine
// belongs to the caller and lives in the abstract environment, over its
// BDD encoding (where the abstract variables must be committed). Nothing
// the request puts in the concrete environment outlives it.
#ifndef TABRI_CORE_ABSTRACTION_BROX_BROX_H
#define TABRI_CORE_ABSTRACTION_BROX_BROX_H

#include <cstdio>

#include "korvu/core/dd/dd.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/node_fwd.h"
#include "tabri/core/qe/brox/qeBrox.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BiMap_TAG* BiMap_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;

#define ABSTRACTION_BROX_LAYER "abstraction_brox_alayer"
// Snapshots of the cube-enumeration timer, one per abstract machine made by
// enumeration: of its initial states and of its transitions.
#define ABSTRACTION_BROX_INIT_CUBES "abstraction_brox_mtimer_init_cubes"
#define ABSTRACTION_BROX_TRANS_CUBES "abstraction_brox_mtimer_trans_cubes"

BddFsm_ptr Abstraction_Brox_overapprox_bddfsm_from_sexpfsm(QeBroxOptions settings,
                                                           KorvuEnv_ptr concrete,
                                                           KorvuEnv_ptr abstract,
                                                           BiMap_ptr predicates,
                                                           NodeList_ptr mirrors, SexpFsm_ptr fsm);

// The abstraction of one expression of the concrete environment, as an
// expression of the abstract environment over the abstraction variables
// (their next copies too when expr mentions next, by enumeration only).
node_ptr Abstraction_Brox_expr_from_expr(QeBroxOptions settings, KorvuEnv_ptr concrete,
                                         KorvuEnv_ptr abstract, BiMap_ptr predicates,
                                         NodeList_ptr mirrors, node_ptr expr);

// The snapshot lists live from the package's start-up to its quit; the
// print writes both in the snapshot form, the initial states first.
void abstraction_brox_init_benchmark(KorvuEnv_ptr env);
void abstraction_brox_quit_benchmark(KorvuEnv_ptr env);
void Abstraction_Brox_print_benchmark(KorvuEnv_ptr env, FILE* file);

// The engine has no options of its own.
void abstraction_brox_init_opts(OptsHandler_ptr opts);
void abstraction_brox_quit_opts(OptsHandler_ptr opts);

// The elimination's settings for this engine: by default Fourier-Motzkin
// with every switch off (not the elimination package's own default
// engine), else the current "qe.brox.*" options.
QeBroxOptions Abstraction_Brox_get_default(KorvuEnv_ptr env);
QeBroxOptions Abstraction_Brox_get_opts(OptsHandler_ptr opts);

#endif
