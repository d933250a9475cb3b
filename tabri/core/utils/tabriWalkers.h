// Registering a package's walkers with the environment's masters, and
// taking them out again by name.
#ifndef TABRI_CORE_UTILS_TABRI_WALKERS_H
#define TABRI_CORE_UTILS_TABRI_WALKERS_H

#include "korvu/core/node/NodeWalker.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// The master stored in the environment under the key.
MasterNodeWalker_ptr tabri_master(KorvuEnv_ptr env, const char* key);
// The type checker of the environment's symbol table.
MasterNodeWalker_ptr tabri_type_checker(KorvuEnv_ptr env);
// Registers the walker; a master that refuses it (a walker of the same name
// or overlapping kinds is there) gets nothing and the walker is destroyed.
void tabri_register(MasterNodeWalker_ptr master, NodeWalker_ptr walker);
// Unregisters the walker of that name, destroying it when found.
void tabri_unregister(MasterNodeWalker_ptr master, const char* name);
// Registers the walker in the place of the one named old, or of the walker
// of its own name that an earlier start of its package left there.
void tabri_replace(MasterNodeWalker_ptr master, const char* old, NodeWalker_ptr walker);

#endif
