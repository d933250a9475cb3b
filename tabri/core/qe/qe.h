// Quantifier elimination over model formulas: the front end of the three
// engines (hybrid, SMT solver, structural), the variable collections they
// share, problem dumps and the problem-file entry.
//
// Formulas are nodes of the environment's managers; results likewise
// (nothing to free) or, for the projections, new BDD references under the
// global BDD encoding that the caller releases. Sets returned are new and
// the caller's (Set_ReleaseSet); sets passed in stay the caller's. Errors
// (an unsupported expression, a failed elimination) fail the current
// command through the error manager.
#ifndef TABRI_CORE_QE_QE_H
#define TABRI_CORE_QE_QE_H

#include <cstdio>

#include "korvu/core/dd/dd.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/node_fwd.h"
#include "tabri/core/qe/structural/structuralElim.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;
typedef struct BaseEnc_TAG* BaseEnc_ptr;

// The layers whose variables the engines encode.
#define QE_LAYER_CLASS "qe_lclass"
#define QE_PROBLEM_LAYER "qe_layer"

enum QeEngine { QE_ENGINE_HYBRID = 0, QE_ENGINE_BROX = 1, QE_ENGINE_STRUCTURAL = 2 };

struct QeOptions {
  int engine;  // QeEngine
  QeBroxOptions brox;
  QeHybridOptions hybrid;
  QeStructuralOptions structural;
};

void Qe_init(KorvuEnv_ptr env);
void Qe_quit(KorvuEnv_ptr env);
void qe_init_opts(OptsHandler_ptr opts);
void qe_quit_opts(OptsHandler_ptr opts);

// formula: a QE_EXISTS node.
node_ptr Qe_quantifier_elimination(KorvuEnv_ptr env, node_ptr formula, QeOptions opts);
bdd_ptr Qe_allsmt(KorvuEnv_ptr env, Set_t projection, node_ptr formula, QeOptions opts);
// The quantifier-free equivalent of the file's ABSTRACT formula (in null:
// the input stream); null after a message on the error stream.
node_ptr Qe_go(KorvuEnv_ptr env, FILE* in, QeOptions opts);
QeOptions* Qe_get_default(QeOptions* out, OptsHandler_ptr opts);
QeOptions* Qe_get_opts(QeOptions* out, OptsHandler_ptr opts);

Set_t qe_get_free_variables(KorvuEnv_ptr env, node_ptr formula);
Set_t qe_get_variables(KorvuEnv_ptr env, node_ptr expr);
void qe_visit_variables(KorvuEnv_ptr env, node_ptr expr, void (*action)(void* data, node_ptr leaf),
                        void* data);
bool qe_is_formula(KorvuEnv_ptr env, node_ptr expr);
bool qe_is_quantifier_free_formula(KorvuEnv_ptr env, node_ptr formula);
void qe_commit_language(KorvuEnv_ptr env, BaseEnc_ptr enc);
// Owned by the symbol table.
array_t* qe_get_layer_names(KorvuEnv_ptr env);

void qe_output_allsmt(KorvuEnv_ptr env, Set_t projection, node_ptr formula);
void qe_output_qformula(KorvuEnv_ptr env, node_ptr formula);
void qe_write_aprob_file(KorvuEnv_ptr env, node_ptr formula, FILE* out);
node_ptr qe_allsmt_to_qformula(KorvuEnv_ptr env, Set_t projection, node_ptr formula);
node_ptr set2node(NodeMgr_ptr nodes, Set_t set);

#endif
