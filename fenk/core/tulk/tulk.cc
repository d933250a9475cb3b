/*
 * Gives the toolset an empty start hook and a stop hook that at most prints a notice.
 */
#include "fenk/core/tulk/tulk.h"

#include "korvu/core/node/node_env.h"

void Tulk_init(KorvuEnv_ptr) {}

void Tulk_quit(KorvuEnv_ptr env) {
  if (!KorvuEnv_get_flag(env, TULK_KEEP_SPEC)) return;
  StreamMgr_print_error(node_env_streams(env),
                        "TULK_KEEP_SPEC: Resetting but keeping the TULK Specification.\n");
}
