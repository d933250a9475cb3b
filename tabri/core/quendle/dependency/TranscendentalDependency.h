// The dependency calculator of the transcendental functions, and its package.
#ifndef TABRI_CORE_QUENDLE_DEPENDENCY_TRANSCENDENTAL_DEPENDENCY_H
#define TABRI_CORE_QUENDLE_DEPENDENCY_TRANSCENDENTAL_DEPENDENCY_H

#include "korvu/core/compile/dependency/DependencyBase.h"

DependencyBase_ptr TranscendentalDependency_create(KorvuEnv_ptr env, const char* name);
void TranscendentalDependency_destroy(DependencyBase_ptr self);

// Registers "Transcendental Dependency Calculator" in the environment's
// dependency calculator; the quit unregisters and destroys it.
void TranscendentalDependencyPkg_init(KorvuEnv_ptr env);
void TranscendentalDependencyPkg_quit(KorvuEnv_ptr env);

#endif
