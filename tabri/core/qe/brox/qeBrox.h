// Quantifier elimination through the SMT solver: all-SMT enumeration of
// the models projected on the variables that stay free, or the solver's own
// elimination (Fourier-Motzkin after model enumeration, or virtual term
// substitution).
//
// Encoders passed in stay the caller's; expressions are nodes of the
// environment's managers (nothing to free); BDDs returned are new
// references under the global BDD encoding, which the caller frees. Sets
// passed in stay the caller's.
#ifndef TABRI_CORE_QE_BROX_QE_BROX_H
#define TABRI_CORE_QE_BROX_QE_BROX_H

#include <cstdio>

#include "korvu/core/dd/dd.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;

enum QeBroxAlgorithm { QE_BROX_FM = 0, QE_BROX_LW = 1, QE_BROX_ALLSMT = 2 };

struct QeBroxOptions {
  int algorithm;  // QeBroxAlgorithm
  bool toplevel_propagation;
  bool boolean_simplifications;
  bool remove_redundant_constraints;
};

// formula: a QE_EXISTS node. An elimination the solver fails gives null,
// after the solver's message on the error stream.
node_ptr Qe_Brox_quantifier_elimination(QeBroxOptions opts, KorvuEnv_ptr env, node_ptr formula);
bdd_ptr Qe_Brox_allsmt(QeBroxOptions opts, KorvuEnv_ptr env, Set_t projection, node_ptr formula);

// Over the encoder's current assertions; the encoder keeps its assertions
// and backtracking depth.
node_ptr Qe_Brox_untimed_allsmt(BroxEnc_ptr enc, Set_t projection);
node_ptr Qe_Brox_timed_allsmt(BroxEnc_ptr enc, Set_t projection);
// Null when the solver's elimination fails (its message printed).
node_ptr Qe_Brox_untimed_exist_elim(BroxEnc_ptr enc, node_ptr formula, Set_t vars,
                                    QeBroxOptions opts);
node_ptr Qe_Brox_timed_exist_elim(BroxEnc_ptr enc, node_ptr formula, Set_t vars,
                                  QeBroxOptions opts);

QeBroxOptions Qe_Brox_get_opts(OptsHandler_ptr opts);
QeBroxOptions Qe_Brox_get_default(OptsHandler_ptr opts);
void qe_brox_init_benchmark(KorvuEnv_ptr env);
void qe_brox_quit_benchmark(KorvuEnv_ptr env);
void Qe_Brox_print_benchmark(KorvuEnv_ptr env, FILE* out);

#endif
