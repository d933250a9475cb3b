// The bounded model checker's package: its options and their accessors.
#ifndef KORVU_CORE_BMC_BMC_H
#define KORVU_CORE_BMC_BMC_H

#include <cstdio>

#include "korvu/core/opt/OptTable.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// The package's options, in registration order (see
// korvu/core/opt/OptTable.h for the columns). The loopback's default is
// bmcUtils.h's text for every loopback.
// clang-format off
#define BMC_OPTIONS(X) \
  X(BOOL, BMC_MODE, "bmc_mode", false, false, NONE, NONE, NONE, set_bmc_mode, unset_bmc_mode, NONE, opt_bmc_mode) \
  X(TEXT, BMC_DIMACS_FILENAME, "bmc_dimacs_filename", "@f_k@k_l@l_n@n", true, NONE, NONE, NONE, set_bmc_dimacs_filename, NONE, NONE, get_bmc_dimacs_filename) \
  X(TEXT, BMC_INVAR_DIMACS_FILENAME, "bmc_invar_dimacs_filename", "@f_invar_n@n", true, NONE, NONE, NONE, set_bmc_invar_dimacs_filename, NONE, NONE, get_bmc_invar_dimacs_filename) \
  X(INT, BMC_PB_LENGTH, "bmc_length", 10, true, NONE, length_check, NONE, set_bmc_pb_length, NONE, NONE, get_bmc_pb_length) \
  X(TEXT, BMC_PB_LOOP, "bmc_loopback", BMC_ALL_LOOPBACKS_STRING, true, NONE, loop_check, NONE, set_bmc_pb_loop, NONE, NONE, get_bmc_pb_loop) \
  X(TEXT, BMC_INVAR_ALG, "bmc_invar_alg", "classic", true, NONE, invar_alg_check, NONE, set_bmc_invar_alg, NONE, NONE, get_bmc_invar_alg) \
  X(TEXT, BMC_INC_INVAR_ALG, "bmc_inc_invar_alg", "dual", true, NONE, inc_invar_alg_check, NONE, set_bmc_inc_invar_alg, NONE, NONE, get_bmc_inc_invar_alg) \
  X(BOOL, BMC_OPTIMIZED_TABLEAU, "bmc_optimized_tableau", true, true, NONE, NONE, NONE, set_bmc_optimized_tableau, unset_bmc_optimized_tableau, NONE, opt_bmc_optimized_tableau) \
  X(BOOL, BMC_FORCE_PLTL_TABLEAU, "bmc_force_pltl_tableau", false, true, NONE, NONE, NONE, set_bmc_force_pltl_tableau, unset_bmc_force_pltl_tableau, NONE, opt_bmc_force_pltl_tableau) \
  X(BOOL, BMC_SBMC_IL_OPT, "bmc_sbmc_il_opt", true, false, NONE, NONE, NONE, set_bmc_sbmc_il_opt, unset_bmc_sbmc_il_opt, NONE, opt_bmc_sbmc_il_opt) \
  X(BOOL, BMC_SBMC_GF_FG_OPT, "bmc_sbmc_gf_fg_opt", true, true, NONE, NONE, NONE, set_bmc_sbmc_gf_fg_opt, unset_bmc_sbmc_gf_fg_opt, NONE, opt_bmc_sbmc_gf_fg_opt) \
  X(BOOL, BMC_SBMC_CACHE_OPT, "bmc_sbmc_cache_opt", true, false, NONE, NONE, NONE, set_bmc_sbmc_cache, unset_bmc_sbmc_cache, NONE, opt_bmc_sbmc_cache) \
  X(BOOL, BMC_OPT_INITIALIZED, "__bmc_opt_initialized__", true, false, NONE, NONE, NONE, NONE, NONE, NONE, NONE)
// clang-format on

OPT_TABLE_DECLARE(BMC_OPTIONS)

// Holds "bmc_length" at a bound (when the bound is 0 or more) while it
// lives, for engines that read their bound from the option, and gives the
// option its value back however the scope ends.
class BmcLengthScope {
 public:
  BmcLengthScope(OptsHandler_ptr options, int bound)
      : options_(options), saved_(get_bmc_pb_length(options)) {
    if (bound >= 0) set_bmc_pb_length(options, bound);
  }
  BmcLengthScope(const BmcLengthScope&) = delete;
  BmcLengthScope& operator=(const BmcLengthScope&) = delete;
  ~BmcLengthScope() { set_bmc_pb_length(options_, saved_); }

 private:
  OptsHandler_ptr options_;
  int saved_;
};

// The rows of the table, for walks over every option of the package.
const OptRow* Bmc_opt_rows(int* count);

void Bmc_init_opt(KorvuEnv_ptr env);

// Package life cycle and the master BE state machine of the environment.
void Bmc_Init(KorvuEnv_ptr env);
void Bmc_Quit(KorvuEnv_ptr env);
// Resets the tableau self-test only.
void Bmc_QuitData();
void Bmc_Pkg_build_master_be_fsm(KorvuEnv_ptr env);
// Registers the "sat" and "sat_r" trace executors over the master BE
// machine (again after it has been rebuilt).
void Bmc_Pkg_register_sat_executors(KorvuEnv_ptr env);
int Bmc_Pkg_bmc_setup(KorvuEnv_ptr env, bool forced);
// 0 when BMC can run; else 1 after the message on stream (may be null).
int Bmc_check_if_model_was_built(KorvuEnv_ptr env, FILE* err, bool forced);

#endif
