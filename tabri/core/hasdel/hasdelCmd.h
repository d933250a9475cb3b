// Command-line helpers of the timed analyses.
#ifndef TABRI_CORE_HASDEL_HASDEL_CMD_H
#define TABRI_CORE_HASDEL_HASDEL_CMD_H

#include "korvu/core/node/node.h"

// The time-variable name the text spells, or null (the reason printed on
// the error stream) when it is not an identifier.
node_ptr HasdelCmd_parse_time_var(KorvuEnv_ptr env, const char* text);

#endif
