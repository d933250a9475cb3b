#include "fenk/core/sa/saVars.h"

#include <cstring>

#include "fenk/core/sa/TaskFile.h"

bool is_fault_var(KorvuEnv_ptr env, const char* name) {
  TaskInfo_ptr task = TRAVINE_get_task_info(env);
  return task != nullptr && TRAVINE_get_fm_struct_from_fm(task, name) != nullptr;
}

bool is_failure_var(KorvuEnv_ptr env, const char* name) {
  TaskInfo_ptr task = TRAVINE_get_task_info(env);
  return task != nullptr && TRAVINE_get_nominal_value_from_history(task, name) != nullptr;
}

bool is_future_failure_var(KorvuEnv_ptr, const char* name) {
  return strstr(name, "_def_failure") != nullptr;
}

bool is_define_future_failure_var(KorvuEnv_ptr, const char* name) {
  return strstr(name, "_def_future") != nullptr;
}
