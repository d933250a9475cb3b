// The compilation package: start-up, shut-down, and the record of which
// model-building steps are done.
#ifndef KORVU_CORE_COMPILE_COMPILE_PKG_H
#define KORVU_CORE_COMPILE_COMPILE_PKG_H

#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct cmp_struct* cmp_struct_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;

#define MODEL_LAYER_NAME "model"
#define DETERM_LAYER_NAME "determ"

void Compile_init(KorvuEnv_ptr env);
void Compile_quit(KorvuEnv_ptr env);

// The compile state of an environment (one record per environment).
cmp_struct_ptr Compile_get_state(KorvuEnv_ptr env);
cmp_struct_ptr cmp_struct_init();
void cmp_struct_quit(cmp_struct_ptr cmp);

#define CMP_STRUCT_FLAGS(X) \
  X(read_model)             \
  X(hrc_built)              \
  X(flatten_hrc)            \
  X(encode_variables)       \
  X(build_model) X(build_flat_model) X(build_bool_model) X(bmc_init) X(bmc_setup) X(coi)
#define CMP_DECLARE(flag)                        \
  int cmp_struct_get_##flag(cmp_struct_ptr cmp); \
  void cmp_struct_set_##flag(cmp_struct_ptr cmp);
CMP_STRUCT_FLAGS(CMP_DECLARE)
#undef CMP_DECLARE
void cmp_struct_unset_read_model(cmp_struct_ptr cmp);
void cmp_struct_unset_bmc_init(cmp_struct_ptr cmp);
void cmp_struct_unset_bmc_setup(cmp_struct_ptr cmp);

int Compile_check_if_flattening_was_built(KorvuEnv_ptr env, FILE* err);
int Compile_check_if_encoding_was_built(KorvuEnv_ptr env, FILE* err);
int Compile_check_if_flat_model_was_built(KorvuEnv_ptr env, FILE* err, bool forced);
int Compile_check_if_bool_model_was_built(KorvuEnv_ptr env, FILE* err, bool forced);
int Compile_check_if_model_was_built(KorvuEnv_ptr env, FILE* err, bool forced);

int Compile_check_if_model_layer_is_in_bddenc(KorvuEnv_ptr env, FILE* err);

// The model-building steps.
int Compile_encode_variables(KorvuEnv_ptr env, const char* input_order_file,
                             bool bdd_enc_enum_only);
int Compile_create_flat_model(KorvuEnv_ptr env);
int Compile_create_boolean_model(KorvuEnv_ptr env);
int Compile_build_model(KorvuEnv_ptr env, int partition_method);
// Registers the "bdd" trace executors over the environment's BDD machine
// (again after the machine has been replaced); nothing without a trace
// manager or a machine.
void Compile_register_bdd_trace_executors(KorvuEnv_ptr env);

void Compile_print_predicates(KorvuEnv_ptr env);
// The process and BDD statistics and the main BDD machine's sizes; 0.
int Compile_print_usage(KorvuEnv_ptr env, FILE* out);
// The machine's sizes (when given), then the predicates when asked; 0.
int Compile_print_fsm_stats(KorvuEnv_ptr env, BddFsm_ptr fsm, FILE* out, bool print_predicates);

node_ptr Compile_remove_assignments(KorvuEnv_ptr env, node_ptr expr);

// The two places where flattening hands the model to the property and trace
// layers; see the implementation.
int Compile_fill_property_database(KorvuEnv_ptr env, SymbTable_ptr st, FlatHierarchy_ptr fh);
void Compile_register_model_layer_with_traces(KorvuEnv_ptr env);

#endif
