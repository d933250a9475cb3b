// Classification of model variables by their printed names, against the
// task information of the environment: interchangeable predicates for the
// cut-set computations.
#ifndef FENK_CORE_SA_SAVARS_H
#define FENK_CORE_SA_SAVARS_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// The name has a fault-mode record in the task information.
bool is_fault_var(KorvuEnv_ptr env, const char* name);
// The name is a history of a fault mode (it has a nominal value there).
bool is_failure_var(KorvuEnv_ptr env, const char* name);
bool is_future_failure_var(KorvuEnv_ptr env, const char* name);
bool is_define_future_failure_var(KorvuEnv_ptr env, const char* name);

#endif
