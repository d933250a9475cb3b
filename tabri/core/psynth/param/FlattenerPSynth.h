// Flattens parameter-synthesis problem nodes: parameters, formula and
// options in the instance's context, the problem's name qualified by it.
#ifndef TABRI_CORE_PSYNTH_PARAM_FLATTENER_PSYNTH_H
#define TABRI_CORE_PSYNTH_PARAM_FLATTENER_PSYNTH_H

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"

typedef struct FlattenerPSynth_TAG* FlattenerPSynth_ptr;

FlattenerPSynth_ptr FlattenerPSynth_create(KorvuEnv_ptr env, const char* name);

#endif
