#include "senvil/core/senvil.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "senvil/core/hreltl/HreltlPkg.h"
#include "senvil/core/senvilOpt.h"

namespace {

void log_above(KorvuEnv_ptr env, int level, const char* text) {
  if (opt_verbose_level_gt(node_env_options(env), level)) {
    Logger_log(node_env_logger(env), "%s", text);
  }
}

}  // namespace

// The layer's walkers and its parser, hierarchy, property and compile
// packages join these two functions, in their order, as they are built.
void Senvil_init(KorvuEnv_ptr env) {
  log_above(env, 0, "Initializing the Senvil package... \n");
  log_above(env, 4,
            "Senvil: Disabling the static order heuristic in the \"hybrid\" environment.\n");
  set_bdd_static_order_heuristics(node_env_options(env), BDD_STATIC_ORDER_HEURISTICS_NONE);
  Hreltl_Init(env);
  Mv_init(env);
  Senvil_init_opt(env);
}

void Senvil_quit(KorvuEnv_ptr env) {
  log_above(env, 0, "Quitting the Senvil package... \n");
  Mv_quit(env);
  Hreltl_Quit(env);
}

void Senvil_reset(KorvuEnv_ptr env) {
  Senvil_quit(env);
  Senvil_init(env);
}

void Mv_init(KorvuEnv_ptr env) {
  log_above(env, 0, "Initializing the Mv package... \n");
}

void Mv_reset(KorvuEnv_ptr env) {
  log_above(env, 0, "Initializing the Mv package... \n");
  log_above(env, 0, "Quitting the Mv package... \n");
}

void Mv_quit(KorvuEnv_ptr env) {
  log_above(env, 0, "Quitting the Mv package... \n");
}
