// The reserved names of the hybrid layer, read from and written to its
// options at every use.
#ifndef SENVIL_CORE_UTILS_SENVIL_UTILS_H
#define SENVIL_CORE_UTILS_SENVIL_UTILS_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// True when the options handler accepted the value.
bool sen_vil_utils_set_stutter_event_value(KorvuEnv_ptr env, const char* value);

#endif
