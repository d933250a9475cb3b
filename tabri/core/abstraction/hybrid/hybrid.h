// The hybrid abstraction engine. The Boolean abstraction of the machine
// (INIT with INVAR, TRANS with both states' INVAR and the input
// constraints) and of each predicate's definition, now and next, is built
// in the abstract environment: finite-domain atoms are copied there, every
// theory atom becomes an abstract input "a_N" (numbered in the order met,
// one per atom). Its BDDs (one, or one a conjunct with partitioning,
// merged up to the threshold) are walked keeping the mirrors and the
// predicates' variables; the concrete solver drops the paths whose theory
// atoms are inconsistent. With backjumping the abstraction, mapped back to
// the concrete environment, is asserted first and the solver follows every
// variable of the walk; without it the solver sees the theory atoms only,
// so an atom mixing integers with bounded ranges may leave more abstract
// states than concrete ones have (never fewer).
//
// When the concrete options hold "abstraction.hybrid.inputorderfile", the
// file's order ("AA predicate", "BA atom", "MM variable" or "MM
// variable.bit", one a line) is forced on the abstract BDD encoding before
// any BDD is built; with "abstraction.hybrid.outputorderfile" the order is
// written afterwards in the same form. A file that cannot be read or
// created, or a line that does not name a variable of the abstraction, is
// an error naming the file (and line), raised through the error manager
// (status 1).
//
// The returned machine is the caller's, in the abstract environment;
// nothing the request adds to either environment outlives the call.
//
// Two timers of the concrete environment add up the engine's time over
// every request: ABSTRACTION_HYBRID_TIMER_BA2BDD the conversion of the
// Boolean abstraction to BDDs, ABSTRACTION_HYBRID_TIMER_QE the
// elimination; both stop when a request fails.
#ifndef TABRI_CORE_ABSTRACTION_HYBRID_HYBRID_H
#define TABRI_CORE_ABSTRACTION_HYBRID_HYBRID_H

#include <cstdio>

#include "tabri/core/qe/hybrid/qeHybrid.h"

#define ABSTRACTION_HYBRID_TIMER_BA2BDD "abstraction_hybrid_ba2bdd"
#define ABSTRACTION_HYBRID_TIMER_QE "abstraction_hybrid_qe"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BiMap_TAG* BiMap_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;

BddFsm_ptr Abstraction_Hybrid_overapprox_bddfsm_from_sexpfsm(QeHybridOptions settings,
                                                             KorvuEnv_ptr concrete,
                                                             KorvuEnv_ptr abstract,
                                                             BiMap_ptr predicates,
                                                             NodeList_ptr mirrors, SexpFsm_ptr fsm);

// The timers live from the package's start-up to its quit; the print
// writes both in the benchmark timer form, the conversion first.
void abstraction_hybrid_init_benchmark(KorvuEnv_ptr env);
void abstraction_hybrid_quit_benchmark(KorvuEnv_ptr env);
void Abstraction_Hybrid_print_benchmark(KorvuEnv_ptr env, FILE* file);

// The engine has no options of its own.
void abstraction_hybrid_init_opts(OptsHandler_ptr opts);
void abstraction_hybrid_quit_opts(OptsHandler_ptr opts);

// The elimination's settings: its defaults (every switch off, threshold
// 300) and the current "qe.hybrid.*" options.
QeHybridOptions Abstraction_Hybrid_get_default(KorvuEnv_ptr env);
QeHybridOptions Abstraction_Hybrid_get_opts(OptsHandler_ptr opts);

// The engine has no abstraction of a single expression: always null, and
// the dispatch reports the request as one the engine cannot serve.
bdd_ptr Abstraction_Hybrid_bdd_from_expr(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract,
                                         BiMap_ptr predicates, NodeList_ptr mirrors, node_ptr expr);

#endif
