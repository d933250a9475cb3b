// The chain every model-reading driver starts with: read an SMV file,
// flatten it and, as far as the driver needs, encode its variables, build
// its BDD machine and its Boolean machine, as a user does with
// read_model, flatten_hierarchy, encode_variables, build_model and
// build_boolean_model.
#ifndef TESTS_DRIVERS_READ_SMV_H
#define TESTS_DRIVERS_READ_SMV_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/parser/parser.h"

enum class SmvStage { flattened, built, boolean };

// False when a step fails, its message on the error stream. The steps
// report by the error manager: call it under ErrorMgr_protect.
inline bool driver_read_smv(KorvuEnv_ptr env, const char* path, SmvStage stage) {
  if (Parser_ReadSMVFromFile(env, path) != 0) return false;
  cmp_struct_set_read_model(Compile_get_state(env));
  if (CompileFlatten_flatten_smv(env, false) != 0) return false;
  if (stage == SmvStage::flattened) return true;
  if (Compile_encode_variables(env, nullptr, false) != 0) return false;
  if (Compile_build_model(env, -1) != 0) return false;
  return stage != SmvStage::boolean || Compile_create_boolean_model(env) == 0;
}

#endif
