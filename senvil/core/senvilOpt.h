// The options through which the hybrid layer names the variables and event
// values it adds to a model, so that a user can rename them with "set".
#ifndef SENVIL_CORE_SENVIL_OPT_H
#define SENVIL_CORE_SENVIL_OPT_H

#include "korvu/core/opt/OptTable.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// The layer's options (see korvu/core/opt/OptTable.h for the columns).
// clang-format off
#define SENVIL_OPTIONS(X) \
  X(TEXT, SENVIL_DELTA_SYMBOL, "senvil_delta_symbol", "delta", false, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(TEXT, SENVIL_EVENT_SYMBOL, "senvil_event_symbol", "EVENT", false, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(TEXT, SENVIL_TIME_SYMBOL, "senvil_time_symbol", "time", false, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(TEXT, SENVIL_NOT_TIME_EVENT_VALUE, "senvil_not_time_event_value", "discrete", false, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(TEXT, SENVIL_STUTTER_EVENT_VALUE, "senvil_stutter_event_value", "stutter", false, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(TEXT, SENVIL_TIME_EVENT_VALUE, "senvil_time_event_value", "timed", false, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(TEXT, SENVIL_GLOBAL_TIME, "senvil_global_time", "global_time_event", false, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, OPT_SENVIL_INITIALIZED, "opt_senvil_initialized", true, false, NONE, NONE, NONE, NONE, NONE, NONE, NONE)
// clang-format on

OPT_TABLE_DECLARE(SENVIL_OPTIONS)

// The rows of the table, for walks over every option of the layer.
const OptRow* Senvil_opt_rows(int* count);

// Registers the options once per environment; later calls change nothing,
// so the values a user gave survive a restart of the layer. Returns 0.
int Senvil_init_opt(KorvuEnv_ptr env);

#endif
