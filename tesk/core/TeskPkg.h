// The contract package of an environment: its start and stop, and the
// command state its commands share.
#ifndef TESK_CORE_TESK_PKG_H
#define TESK_CORE_TESK_PKG_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct TeskCmdState_TAG* TeskCmdState_ptr;

// The environment keys of the package.
#define TESK_CMD_STATE_KEY "eteskcmdstate"
#define TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY "etraceteskchangesonlypluginindex"
#define TESK_TRACE_ALL_VARS_PLUGIN_KEY "etraceteskallvarspluginindex"
#define TESK_TRACE_XML_PLUGIN_KEY "etraceteskxmlpluginindex"

// The name of the package's log, in the working directory.
#define TESK_LOG_FILE_NAME "tesk.log"

// Registers the contract-language walkers, opens "tesk.log" (truncated;
// the standard error when it cannot be opened) under the package's logger,
// registers the options and starts the receptiveness package. An error on
// the way quits the package again and fails with status 1.
void TeskPkg_Init(KorvuEnv_ptr env);
// Undoes TeskPkg_Init but for the walkers, which die with their masters.
void TeskPkg_Quit(KorvuEnv_ptr env);

// The command state under "eteskcmdstate": created empty, destroyed, and
// replaced by a fresh empty one.
void TeskPkg_state_env_init(KorvuEnv_ptr env);
void TeskPkg_state_env_quit(KorvuEnv_ptr env);
void TeskPkg_state_env_reset(KorvuEnv_ptr env);
// The command state under "eteskcmdstate", owned by the environment; none
// outside TeskPkg_state_env_init and TeskPkg_state_env_quit.
TeskCmdState_ptr TeskPkg_cmd_state(KorvuEnv_ptr env);

#endif
