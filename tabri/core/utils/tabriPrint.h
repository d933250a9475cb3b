// The layer's error shorthand: a message with %N (a node, printed by the
// environment's infix printer) on the error stream.
#ifndef TABRI_CORE_UTILS_TABRI_PRINT_H
#define TABRI_CORE_UTILS_TABRI_PRINT_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StreamMgr.h"

#define tabri_error(env, ...) \
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env), __VA_ARGS__)

#endif
