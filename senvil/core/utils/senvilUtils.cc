#include "senvil/core/utils/senvilUtils.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "senvil/core/senvilOpt.h"

namespace {

node_ptr option_atom(KorvuEnv_ptr env, const char* option) {
  const char* text = OptsHandler_get_string_option_value(node_env_options(env), option);
  return sym_intern(env, text != nullptr ? text : "");
}

bool set_option(KorvuEnv_ptr env, const char* option, const char* value) {
  return OptsHandler_set_option_value(node_env_options(env), option, value);
}

}  // namespace

node_ptr sen_vil_utils_get_event_symbol(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_EVENT_SYMBOL);
}
node_ptr sen_vil_utils_get_time_symbol(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_TIME_SYMBOL);
}
node_ptr sen_vil_utils_get_delta_symbol(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_DELTA_SYMBOL);
}
node_ptr sen_vil_utils_get_global_time_symbol(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_GLOBAL_TIME);
}
node_ptr sen_vil_utils_get_not_time_event_value(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_NOT_TIME_EVENT_VALUE);
}
node_ptr sen_vil_utils_get_time_event_value(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_TIME_EVENT_VALUE);
}
node_ptr sen_vil_utils_get_stutter_event_value(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_STUTTER_EVENT_VALUE);
}

bool sen_vil_utils_set_stutter_event_value(KorvuEnv_ptr env, const char* value) {
  return set_option(env, SENVIL_STUTTER_EVENT_VALUE, value);
}
bool sen_vil_utils_set_time_symbol(KorvuEnv_ptr env, const char* value) {
  return set_option(env, SENVIL_TIME_SYMBOL, value);
}
bool sen_vil_utils_set_delta_symbol(KorvuEnv_ptr env, const char* value) {
  return set_option(env, SENVIL_DELTA_SYMBOL, value);
}

node_ptr sen_vil_utils_get_event_var_from_symbol(KorvuEnv_ptr env, node_ptr context,
                                                 node_ptr name) {
  return CompileFlatten_concat_contexts(env, context, name);
}
node_ptr sen_vil_utils_get_event_var(KorvuEnv_ptr env, node_ptr context) {
  return sen_vil_utils_get_event_var_from_symbol(env, context, sen_vil_utils_get_event_symbol(env));
}
node_ptr sen_vil_utils_get_time_var(KorvuEnv_ptr env, node_ptr context) {
  return CompileFlatten_concat_contexts(env, context, sen_vil_utils_get_time_symbol(env));
}
node_ptr sen_vil_utils_get_delta_var(KorvuEnv_ptr env, node_ptr context) {
  return CompileFlatten_concat_contexts(env, context, sen_vil_utils_get_delta_symbol(env));
}

node_ptr sen_vil_utils_get_event_eq(KorvuEnv_ptr env, node_ptr context, node_ptr name,
                                    node_ptr value) {
  return NodeMgr_find_node(node_env_node_mgr(env), EQUAL,
                           sen_vil_utils_get_event_var_from_symbol(env, context, name), value);
}
