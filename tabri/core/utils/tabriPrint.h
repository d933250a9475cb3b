// The layer's printing shorthands: the environment's infix printer, and
// messages with %N (a node) on the error stream.
#ifndef TABRI_CORE_UTILS_TABRI_PRINT_H
#define TABRI_CORE_UTILS_TABRI_PRINT_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/node/node_env.h"

inline MasterPrinter_ptr tabri_wff_printer(KorvuEnv_ptr env) {
  return node_env_wff_printer(env);
}

inline StreamMgr_ptr tabri_streams(KorvuEnv_ptr env) {
  return node_env_streams(env);
}

#define tabri_error(env, ...) \
  StreamMgr_nprint_error(tabri_streams(env), tabri_wff_printer(env), __VA_ARGS__)

#endif
