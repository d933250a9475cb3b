#include "senvil/core/senvilOpt.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/OptsHandler.h"

int Senvil_init_opt(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  if (OptsHandler_is_option_registered(opts, OPT_SENVIL_INITIALIZED) &&
      OptsHandler_get_bool_option_value(opts, OPT_SENVIL_INITIALIZED)) {
    return 0;
  }
  static const char* const kDefaults[][2] = {
      {SENVIL_DELTA_SYMBOL, "delta"},
      {SENVIL_EVENT_SYMBOL, "EVENT"},
      {SENVIL_TIME_SYMBOL, "time"},
      {SENVIL_NOT_TIME_EVENT_VALUE, "discrete"},
      {SENVIL_STUTTER_EVENT_VALUE, "stutter"},
      {SENVIL_TIME_EVENT_VALUE, "timed"},
      {SENVIL_GLOBAL_TIME, "global_time_event"},
  };
  for (const auto& option : kDefaults) {
    OptsHandler_register_generic_option(opts, option[0], option[1], false);
  }
  OptsHandler_register_bool_option(opts, OPT_SENVIL_INITIALIZED, true, false);
  return 0;
}
