#include "senvil/core/utils/senvilUtils.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/OptsHandler.h"
#include "senvil/core/senvilOpt.h"

bool sen_vil_utils_set_stutter_event_value(KorvuEnv_ptr env, const char* value) {
  OptsHandler_ptr opts = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  return OptsHandler_set_option_value(opts, SENVIL_STUTTER_EVENT_VALUE, value);
}
