/*
 * Shares the struct layout and the init and deinit pair; deinit leaves freeing the struct to
 * finalize.
 */
#ifndef TABRI_CORE_PSYNTH_PARAM_FLATTENER_PSYNTH_PRIVATE_H
#define TABRI_CORE_PSYNTH_PARAM_FLATTENER_PSYNTH_PRIVATE_H

#include "korvu/core/compile/flattening/MasterCompileFlattener_private.h"
#include "tabri/core/psynth/param/FlattenerPSynth.h"

struct FlattenerPSynth_TAG {
  /* Must stay first, as finalize casts the object pointer straight to this struct. */
  FlattenerBase_TAG __parent__;
};

void flattener_psynth_init(FlattenerPSynth_ptr self, KorvuEnv_ptr env, const char* name, int low,
                           size_t num);
void flattener_psynth_deinit(FlattenerPSynth_ptr self);

#endif
