// Classification of model variables by their printed names, against the
// task information of the environment: interchangeable predicates for the
// cut-set computations.
#ifndef FENK_CORE_SA_SAVARS_H
#define FENK_CORE_SA_SAVARS_H

#include <vector>

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;

// The name has a fault-mode record in the task information.
bool is_fault_var(KorvuEnv_ptr env, const char* name);
// The name is a history of a fault mode (it has a nominal value there).
bool is_failure_var(KorvuEnv_ptr env, const char* name);
bool is_future_failure_var(KorvuEnv_ptr env, const char* name);
bool is_define_future_failure_var(KorvuEnv_ptr env, const char* name);

// Appends to the list the dotted names of the expression that the
// predicate accepts (by printed name), left child before right; a name
// that occurs twice is appended twice.
void ComputeVariableListExpr(KorvuEnv_ptr env, node_ptr expr,
                             bool (*predicate)(KorvuEnv_ptr, const char*),
                             std::vector<node_ptr>* list);
// The conjunction, over the variables of a positive cube, of each variable
// being FALSE (referenced).
bdd_ptr get_bdd_not_failed_from_cube(BddEnc_ptr enc, bdd_ptr cube);
// A fault configuration (TRUE, conjunctions, equalities var = value)
// rewritten over the history names and values of the task information.
node_ptr fault_config_map_history(KorvuEnv_ptr env, node_ptr conf);

#endif
