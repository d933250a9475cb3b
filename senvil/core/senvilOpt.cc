/*
 * Registers the layer's option table with an environment's option handler, at most once, and hands
 * the table out for walks over it.
 */
#include "senvil/core/senvilOpt.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"

namespace {

const OptRow senvil_rows[] = OPT_TABLE_ROWS(SENVIL_OPTIONS);

}  // namespace

int Senvil_init_opt(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  // The table holds this option itself, true by default, so registering it makes later calls
  // return here.
  if (OptsHandler_is_option_registered(opts, OPT_SENVIL_INITIALIZED) &&
      OptsHandler_get_bool_option_value(opts, OPT_SENVIL_INITIALIZED)) {
    return 0;
  }
  OptTable_register(opts, senvil_rows, OPT_COUNT_OF(senvil_rows), env);
  return 0;
}

const OptRow* Senvil_opt_rows(int* count) {
  *count = OPT_COUNT_OF(senvil_rows);
  return senvil_rows;
}
