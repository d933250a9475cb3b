// The options of the contract package and the command-line flags that set
// them.
#ifndef TESK_CORE_TESK_OPT_H
#define TESK_CORE_TESK_OPT_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/OptsHandler.h"

#define TESK_TYPE_CHECKING_KEEP_GOING "tesk_type_checking_keep_going"
#define TESK_MAKE_WARNINGS_ERRORS "tesk_make_warnings_errors"
#define TESK_IGNORE_WARNINGS "tesk_ignore_warnings"
#define TESK_DISCRETE_TIME "tesk_discrete_time"
#define TESK_TIMED "tesk_timed"
#define TESK_OLD_SMV_FORMAT "tesk_old_smv_format"
#define TESK_ASYNC_FAIRNESS "tesk_async_fairness"
#define TESK_INITIALIZED "tesk_initialized"

// Registers the package's Boolean options with their triggers, once per
// options handler: a later call (after `reset`) finds "tesk_initialized"
// and keeps the values the user set.
void TeskOpt_init_opt(KorvuEnv_ptr env);
// Adds "-tesk-ignore-warnings", "-tesk-discrete-time", "-tesk-timed",
// "-tesk-old-smv-format" and "-tesk-async-fairness" to the process-wide
// command-line table; each sets its option to true.
void TeskOpt_init_cmd_opt();

// The option triggers; user_data is the environment.
bool tesk_opt_make_warnings_errors_trigger(OptsHandler_ptr opts, const char* name,
                                           const char* value, Trigger_Action action,
                                           void* user_data);
bool tesk_opt_timed_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                            Trigger_Action action, void* user_data);

#endif
