// The hybrid layer's compile package: the environment's compiled model and
// compile-status record, the compile driver, and the flattener and
// dependency walkers that let the core's machinery handle the hybrid node
// kinds (synchronisations and der).
#ifndef SENVIL_CORE_COMPILE_SENVIL_COMPILE_H
#define SENVIL_CORE_COMPILE_SENVIL_COMPILE_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilCompileStruct_TAG* SenvilCompileStruct_ptr;
typedef struct SenvilNetwork_TAG* SenvilNetwork_ptr;
typedef struct NodeWalker_TAG* NodeWalker_ptr;

#define SENVIL_ENV_COMPILE_STRUCT "env_senvil_compile_struct"
#define SENVIL_ENV_MODEL "env_senvil_model"
#define SENVIL_ENV_MODEL_TYPE "env_senvil_model_type"

// Model types: a network of hybrid or of discrete processes.
enum { SENVIL_MODEL_HYBRID = 1, SENVIL_MODEL_DISCRETE = 2 };

void SenvilCompile_init(KorvuEnv_ptr env);
void SenvilCompile_quit(KorvuEnv_ptr env);

// The environment's record (replaced by a fresh one at every reset).
SenvilCompileStruct_ptr SenvilCompile_get_compile_struct(KorvuEnv_ptr env);
// 0 when no model has been compiled.
int SenvilGetModelType(KorvuEnv_ptr env);
// The compiled network, owned by the environment; null when none.
SenvilNetwork_ptr SenvilGetModel(KorvuEnv_ptr env);

// Compiles the model read into the environment: 0 when done. A missing or
// repeated step is refused with its message (1); a model error has been
// reported and the environment reset (1): fetch the record again.
int SenvilCompileModel(KorvuEnv_ptr env, SenvilCompileStruct_ptr record, bool discrete);

NodeWalker_ptr FlattenerSenvil_create(KorvuEnv_ptr env);
void FlattenerSenvil_destroy(NodeWalker_ptr self);
NodeWalker_ptr DependencySenvil_create(KorvuEnv_ptr env);

#endif
