// The bounded model checker's package: its options and their accessors.
#ifndef KORVU_CORE_BMC_BMC_H
#define KORVU_CORE_BMC_BMC_H

#include <cstdio>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;

#define BMC_MODE "bmc_mode"
#define BMC_DIMACS_FILENAME "bmc_dimacs_filename"
#define BMC_INVAR_DIMACS_FILENAME "bmc_invar_dimacs_filename"
#define BMC_PB_LENGTH "bmc_length"
#define BMC_PB_LOOP "bmc_loopback"
#define BMC_INVAR_ALG "bmc_invar_alg"
#define BMC_INC_INVAR_ALG "bmc_inc_invar_alg"
#define BMC_OPTIMIZED_TABLEAU "bmc_optimized_tableau"
#define BMC_FORCE_PLTL_TABLEAU "bmc_force_pltl_tableau"
#define BMC_SBMC_IL_OPT "bmc_sbmc_il_opt"
#define BMC_SBMC_GF_FG_OPT "bmc_sbmc_gf_fg_opt"
#define BMC_SBMC_CACHE_OPT "bmc_sbmc_cache_opt"
#define BMC_OPT_INITIALIZED "__bmc_opt_initialized__"

void Bmc_init_opt(KorvuEnv_ptr env);

// Package life cycle and the master BE state machine of the environment.
void Bmc_Init(KorvuEnv_ptr env);
void Bmc_Quit(KorvuEnv_ptr env);
// Resets the tableau self-test only.
void Bmc_QuitData();
void Bmc_Pkg_build_master_be_fsm(KorvuEnv_ptr env);
int Bmc_Pkg_bmc_setup(KorvuEnv_ptr env, bool forced);
// 0 when BMC can run; else 1 after the message on stream (may be null).
int Bmc_check_if_model_was_built(KorvuEnv_ptr env, FILE* err, bool forced);

bool opt_bmc_mode(OptsHandler_ptr opts);
bool set_bmc_mode(OptsHandler_ptr opts);
bool unset_bmc_mode(OptsHandler_ptr opts);
const char* get_bmc_dimacs_filename(OptsHandler_ptr opts);
bool set_bmc_dimacs_filename(OptsHandler_ptr opts, const char* value);
const char* get_bmc_invar_dimacs_filename(OptsHandler_ptr opts);
bool set_bmc_invar_dimacs_filename(OptsHandler_ptr opts, const char* value);
int get_bmc_pb_length(OptsHandler_ptr opts);
bool set_bmc_pb_length(OptsHandler_ptr opts, int k);
const char* get_bmc_pb_loop(OptsHandler_ptr opts);
bool set_bmc_pb_loop(OptsHandler_ptr opts, const char* loop);
const char* get_bmc_invar_alg(OptsHandler_ptr opts);
bool set_bmc_invar_alg(OptsHandler_ptr opts, const char* value);
const char* get_bmc_inc_invar_alg(OptsHandler_ptr opts);
bool set_bmc_inc_invar_alg(OptsHandler_ptr opts, const char* value);
bool opt_bmc_optimized_tableau(OptsHandler_ptr opts);
bool set_bmc_optimized_tableau(OptsHandler_ptr opts);
bool unset_bmc_optimized_tableau(OptsHandler_ptr opts);
bool opt_bmc_force_pltl_tableau(OptsHandler_ptr opts);
bool set_bmc_force_pltl_tableau(OptsHandler_ptr opts);
bool unset_bmc_force_pltl_tableau(OptsHandler_ptr opts);
bool opt_bmc_sbmc_gf_fg_opt(OptsHandler_ptr opts);
bool set_bmc_sbmc_gf_fg_opt(OptsHandler_ptr opts);
bool unset_bmc_sbmc_gf_fg_opt(OptsHandler_ptr opts);
bool opt_bmc_sbmc_il_opt(OptsHandler_ptr opts);
bool set_bmc_sbmc_il_opt(OptsHandler_ptr opts);
bool unset_bmc_sbmc_il_opt(OptsHandler_ptr opts);
bool opt_bmc_sbmc_cache(OptsHandler_ptr opts);
bool set_bmc_sbmc_cache(OptsHandler_ptr opts);
bool unset_bmc_sbmc_cache(OptsHandler_ptr opts);

#endif
