/*
 * Finds the environment's master walkers and manages which walkers are registered with them.
 * Ownership follows registration: a walker handed in belongs to the master if it is accepted and
 * is destroyed if not, and one taken out by name is destroyed here.
 */
#include "tabri/core/utils/tabriWalkers.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"

MasterNodeWalker_ptr tabri_master(KorvuEnv_ptr env, const char* key) {
  return MASTER_NODE_WALKER(KorvuEnv_get_value(env, key));
}

// The symbol table's type checker is itself a master walker, so the register, unregister and
// replace functions below work on it as on any other master.
MasterNodeWalker_ptr tabri_type_checker(KorvuEnv_ptr env) {
  auto* st = compile_env_symb_table(env);
  return MASTER_NODE_WALKER(SymbTable_get_type_checker(st));
}

// The refusal is not reported to the caller, and the walker may be gone on return, so the pointer
// must not be used afterwards.
void tabri_register(MasterNodeWalker_ptr master, NodeWalker_ptr walker) {
  if (!MasterNodeWalker_register_walker(master, walker)) NodeWalker_destroy(walker);
}

void tabri_unregister(MasterNodeWalker_ptr master, const char* name) {
  NodeWalker_ptr walker = MasterNodeWalker_unregister_walker(master, name);
  if (walker != nullptr) NodeWalker_destroy(walker);
}

// Both removals come before the registration, because a master still holding a walker of that name
// would refuse the new one. The walker must not be registered with this master already: the
// removal by its own name would destroy it before it is registered.
void tabri_replace(MasterNodeWalker_ptr master, const char* old, NodeWalker_ptr walker) {
  tabri_unregister(master, old);
  tabri_unregister(master, NodeWalker_get_name(walker));
  tabri_register(master, walker);
}
