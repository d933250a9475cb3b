/*
 * The start hook is empty; the quit hook returns silently unless the flag asks for its notice.
 */
#include "fenk/core/mosgrin/mosgrin.h"

#include "korvu/core/node/node_env.h"

void Mosgrin_init(KorvuEnv_ptr) {}

void Mosgrin_quit(KorvuEnv_ptr env) {
  if (!KorvuEnv_get_flag(env, MOSGRIN_KEEP_SPEC)) return;
  StreamMgr_print_error(node_env_streams(env),
                        "MOSGRIN_KEEP_SPEC: Resetting but keeping the MOSGRIN Specification.\n");
}
