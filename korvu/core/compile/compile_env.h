// Typed access to the symbol table, the flat hierarchy, the flattener, the formula dependency and
// the booleanization cache in the environment. Each accessor returns what is stored under its key,
// nullptr when nothing is.
#ifndef KORVU_CORE_COMPILE_COMPILE_ENV_H
#define KORVU_CORE_COMPILE_COMPILE_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct MasterCompileFlattener_TAG* MasterCompileFlattener_ptr;
typedef struct FormulaDependency_TAG* FormulaDependency_ptr;

inline SymbTable_ptr compile_env_symb_table(KorvuEnv_ptr env) {
  return static_cast<SymbTable_ptr>(KorvuEnv_get_value(env, ENV_SYMB_TABLE));
}
inline FlatHierarchy_ptr compile_env_flat_hierarchy(KorvuEnv_ptr env) {
  return static_cast<FlatHierarchy_ptr>(KorvuEnv_get_value(env, ENV_FLAT_HIERARCHY));
}
inline MasterCompileFlattener_ptr compile_env_flattener(KorvuEnv_ptr env) {
  return static_cast<MasterCompileFlattener_ptr>(KorvuEnv_get_value(env, ENV_FLATTENER));
}
inline FormulaDependency_ptr compile_env_dependency(KorvuEnv_ptr env) {
  return static_cast<FormulaDependency_ptr>(KorvuEnv_get_value(env, ENV_DEPENDENCY));
}
inline hash_ptr compile_env_booleanize_hash(KorvuEnv_ptr env) {
  return static_cast<hash_ptr>(KorvuEnv_get_value(env, ENV_BOOLEANIZE_HASH));
}

#endif
