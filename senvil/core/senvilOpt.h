// The options through which the hybrid layer names the variables and event
// values it adds to a model, so that a user can rename them with "set".
#ifndef SENVIL_CORE_SENVIL_OPT_H
#define SENVIL_CORE_SENVIL_OPT_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

#define SENVIL_DELTA_SYMBOL "senvil_delta_symbol"
#define SENVIL_EVENT_SYMBOL "senvil_event_symbol"
#define SENVIL_TIME_SYMBOL "senvil_time_symbol"
#define SENVIL_NOT_TIME_EVENT_VALUE "senvil_not_time_event_value"
#define SENVIL_STUTTER_EVENT_VALUE "senvil_stutter_event_value"
#define SENVIL_TIME_EVENT_VALUE "senvil_time_event_value"
#define SENVIL_GLOBAL_TIME "senvil_global_time"
#define OPT_SENVIL_INITIALIZED "opt_senvil_initialized"

// Registers the options once per environment; later calls change nothing,
// so the values a user gave survive a restart of the layer. Returns 0.
int Senvil_init_opt(KorvuEnv_ptr env);

#endif
