// The flattener of the transcendental functions, and its package.
#ifndef TABRI_CORE_QUENDLE_FLATTENER_TRANSCENDENTAL_FLATTENER_H
#define TABRI_CORE_QUENDLE_FLATTENER_TRANSCENDENTAL_FLATTENER_H

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"

FlattenerBase_ptr TranscendentalFlattener_create(KorvuEnv_ptr env, const char* name);
void TranscendentalFlattener_destroy(FlattenerBase_ptr self);

// Registers "Transcendental Flattener" in the environment's flattener; the
// quit unregisters and destroys it.
void TranscendentalFlattenerPkg_init(KorvuEnv_ptr env);
void TranscendentalFlattenerPkg_quit(KorvuEnv_ptr env);

#endif
