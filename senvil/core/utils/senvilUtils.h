// The reserved names of the hybrid layer, read from and written to its
// options at every use, and the context-qualified variables built on them.
#ifndef SENVIL_CORE_UTILS_SENVIL_UTILS_H
#define SENVIL_CORE_UTILS_SENVIL_UTILS_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// Interned atoms of the current option values.
node_ptr sen_vil_utils_get_event_symbol(KorvuEnv_ptr env);
node_ptr sen_vil_utils_get_time_symbol(KorvuEnv_ptr env);
node_ptr sen_vil_utils_get_delta_symbol(KorvuEnv_ptr env);
node_ptr sen_vil_utils_get_global_time_symbol(KorvuEnv_ptr env);
node_ptr sen_vil_utils_get_not_time_event_value(KorvuEnv_ptr env);
node_ptr sen_vil_utils_get_time_event_value(KorvuEnv_ptr env);
node_ptr sen_vil_utils_get_stutter_event_value(KorvuEnv_ptr env);

// True when the options handler accepted the value.
bool sen_vil_utils_set_stutter_event_value(KorvuEnv_ptr env, const char* value);
bool sen_vil_utils_set_time_symbol(KorvuEnv_ptr env, const char* value);
bool sen_vil_utils_set_delta_symbol(KorvuEnv_ptr env, const char* value);

// The name qualified by the context (a process instance name, or null for
// the top level), as the flattener builds it.
node_ptr sen_vil_utils_get_event_var(KorvuEnv_ptr env, node_ptr context);
node_ptr sen_vil_utils_get_time_var(KorvuEnv_ptr env, node_ptr context);
node_ptr sen_vil_utils_get_delta_var(KorvuEnv_ptr env, node_ptr context);
node_ptr sen_vil_utils_get_event_var_from_symbol(KorvuEnv_ptr env, node_ptr context, node_ptr name);
// context.name = value, made by the node manager itself.
node_ptr sen_vil_utils_get_event_eq(KorvuEnv_ptr env, node_ptr context, node_ptr name,
                                    node_ptr value);

#endif
