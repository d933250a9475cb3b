/*
 * Brings the bounded model checking side of an environment up and down, and registers its options
 * with their checks. Control runs from Bmc_Pkg_bmc_setup through initialization to the build of
 * the master BE machine, which is kept in the environment and handed to the SAT trace executors.
 * Two marks in the compile state record the progress: initialized, and set up with a machine.
 * Under cone of influence an unforced setup stops at the first mark.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcSimulate.h"
#include "korvu/core/bmc/bmcTest.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/bmc/sbmc/sbmcStructs.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"

namespace {

constexpr const char* kInvarAlgs[] = {"classic", "een-sorensson"};
constexpr const char* kIncInvarAlgs[] = {"dual", "zigzag", "falsification"};

// A length with trailing characters of any kind, or beyond the range of
// int, reads as this.
constexpr int kBadLength = -9999;

// Null, empty and unreadable texts give kBadLength instead of an error, so callers can pass the
// result on like any other number.
int read_length(const char* text) {
  int value;
  if (text == nullptr || *text == '\0' || Opts_read_int(text, &value) != OPTS_INT_READ) {
    return kBadLength;
  }
  return value;
}

StreamMgr_ptr streams_of(void* env) {
  return node_env_streams(static_cast<KorvuEnv_ptr>(env));
}

// A loop text that cannot be read ends the check at once. Otherwise the loop is made absolute
// against k first, since the final check compares the two on one scale.
bool bound_and_loop_fit(int k, const char* loop_text) {
  int outcome;
  const int l = Bmc_Utils_ConvertLoopFromString(loop_text, &outcome);
  if (outcome != BMC_OUTCOME_SUCCESS) return false;
  return Bmc_Utils_Check_k_l(k, Bmc_Utils_RelLoop2AbsLoop(l, k)) == BMC_OUTCOME_SUCCESS;
}

bool check_length(OptsHandler_ptr opts, const char* value, void* env) {
  // `set` says what is wrong with a number beyond the range of int.
  int n;
  if (Opts_read_int(value, &n) == OPTS_INT_OUT_OF_RANGE) return false;
  // A new length is tested against the stored loopback, as check_loop tests a new loopback against
  // the stored length. Changing both therefore passes through an intermediate pair that must fit
  // too.
  const char* loop = OptsHandler_get_string_option_value(opts, BMC_PB_LOOP);
  if (bound_and_loop_fit(read_length(value), loop)) return true;
  StreamMgr_print_error(streams_of(env), "Given value is not compatible with current ");
  StreamMgr_print_error(streams_of(env), "loopback value set to %s.\n", loop);
  return false;
}

void* get_length(OptsHandler_ptr, const char* value, void*) {
  // The number travels inside the pointer itself, so there is nothing to free; going through
  // intptr_t keeps the sign of a value such as -9999.
  return reinterpret_cast<void*>(static_cast<intptr_t>(read_length(value)));
}

bool check_loop(OptsHandler_ptr opts, const char* value, void* env) {
  if (bound_and_loop_fit(get_bmc_pb_length(opts), value)) return true;
  StreamMgr_print_error(streams_of(env), "Invalid value for the bmc_loopback variable.\n");
  return false;
}

// Ignores case but returns the table's own spelling, so "DUAL" gives "dual". The result points to
// a static string that must be neither freed nor written to.
template <size_t N>
const char* canonical(const char* const (&algs)[N], const char* value) {
  if (value == nullptr) return nullptr;
  for (const char* alg : algs) {
    if (strcasecmp(alg, value) == 0) return alg;
  }
  return nullptr;
}

bool check_invar_alg(OptsHandler_ptr, const char* value, void* env) {
  if (canonical(kInvarAlgs, value) != nullptr) return true;
  StreamMgr_print_error(streams_of(env),
                        "The available INVAR solving (non-incremental) algorithms are:\n");
  // The names are printed by index, so a new entry in the table has to be added here as well.
  StreamMgr_print_error(streams_of(env), "%s %s\n", kInvarAlgs[0], kInvarAlgs[1]);
  return false;
}

void* get_invar_alg(OptsHandler_ptr, const char* value, void*) {
  const char* alg = canonical(kInvarAlgs, value);
  return alg == nullptr ? OPTS_VALUE_ERROR : const_cast<char*>(alg);
}

bool check_inc_invar_alg(OptsHandler_ptr, const char* value, void* env) {
  if (canonical(kIncInvarAlgs, value) != nullptr) return true;
  // The message names two of the three accepted algorithms.
  StreamMgr_print_error(streams_of(env),
                        "The available INVAR solving (incremental) algorithms are:\n");
  StreamMgr_print_error(streams_of(env), "%s %s\n", kIncInvarAlgs[0], kIncInvarAlgs[1]);
  return false;
}

void* get_inc_invar_alg(OptsHandler_ptr, const char* value, void*) {
  const char* alg = canonical(kIncInvarAlgs, value);
  return alg == nullptr ? OPTS_VALUE_ERROR : const_cast<char*>(alg);
}

constexpr OptCheck length_check = {check_length, get_length};
constexpr OptCheck loop_check = {check_loop, opts_get_string};
constexpr OptCheck invar_alg_check = {check_invar_alg, get_invar_alg};
constexpr OptCheck inc_invar_alg_check = {check_inc_invar_alg, get_inc_invar_alg};

const OptRow bmc_rows[] = OPT_TABLE_ROWS(BMC_OPTIONS);

}  // namespace

void Bmc_init_opt(KorvuEnv_ptr env) {
  // The error manager prints loopbacks through this package's texts.
  Bmc_Utils_install_hooks();
  auto opts = node_env_options(env);
  // The hooks above are installed on every call, while the rows are skipped once the initialized
  // option exists and is true.
  if (OptsHandler_is_option_registered(opts, BMC_OPT_INITIALIZED) &&
      OptsHandler_get_bool_option_value(opts, BMC_OPT_INITIALIZED)) {
    return;
  }
  // Registering a name twice is refused by the handler, which keeps the
  // first registration and its value.
  OptTable_register(opts, bmc_rows, OPT_COUNT_OF(bmc_rows), env);
}

OPT_TABLE_DEFINE(BMC_OPTIONS)

const OptRow* Bmc_opt_rows(int* count) {
  *count = OPT_COUNT_OF(bmc_rows);
  return bmc_rows;
}

namespace {

void bmc_log_verbose(KorvuEnv_ptr env, const char* text) {
  auto opts = node_env_options(env);
  if (!opt_verbose_level_gt(opts, 0)) return;
  Logger_log(node_env_logger(env), "%s", text);
}

}  // namespace

void Bmc_Init(KorvuEnv_ptr env) {
  cmp_struct_ptr cmp = Compile_get_state(env);
  // A repeated call ends here and leaves the current simulation trace alone; a full run clears it
  // at the end.
  if (cmp_struct_get_bmc_init(cmp)) return;
  bmc_log_verbose(env, "Initializing the BMC package... \n");
  // The BE package comes up before the encoder, and the encoder must exist before the symbol
  // layers can be committed to it.
  Be_Init();
  Enc_init_be_encoding(env);
  auto enc = enc_env_be_encoder(env);
  auto st = compile_env_symb_table(env);
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  for (int i = 0; i < array_n(layers); ++i) {
    BaseEnc_commit_layer(BASE_ENC(enc), array_fetch(char*, layers, i));
  }
  SBmc_Init(env);
  cmp_struct_set_bmc_init(cmp);
  bmc_simulate_set_curr_sim_trace(env, nullptr, -1);
}

void Bmc_Quit(KorvuEnv_ptr env) {
  bmc_log_verbose(env, "Quitting the BMC package... \n");
  // The machine is made of BEs, so it goes before Be_Quit. Removing it from the environment keeps
  // a stale pointer from staying behind.
  if (KorvuEnv_has_value(env, ENV_BE_FSM)) {
    BeFsm_destroy(static_cast<BeFsm_ptr>(KorvuEnv_remove_value(env, ENV_BE_FSM)));
  }
  bmc_simulate_set_curr_sim_trace(env, nullptr, -1);
  Be_Quit();
  Bmc_TestReset();
  SBmc_Quit(env);
  bmc_log_verbose(env, "Done \n");
  cmp_struct_unset_bmc_init(Compile_get_state(env));
}

void Bmc_QuitData() {
  Bmc_TestReset();
}

void Bmc_Pkg_build_master_be_fsm(KorvuEnv_ptr env) {
  bmc_log_verbose(env, "Building the BMC FSM... \n");
  auto enc = enc_env_be_encoder(env);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  if (SymbTable_has_layer(st, "inlining")) {
    for (const char* layer : {"determ", "inlining"}) {
      // Layers the encoder already has are skipped, so that building the machine again does not
      // commit them twice.
      if (!BaseEnc_layer_occurs(BASE_ENC(enc), layer)) BaseEnc_commit_layer(BASE_ENC(enc), layer);
    }
  }
  auto bool_fsm = fsm_env_bool_fsm(env);
  BeFsm_ptr fsm = BeFsm_create_from_sexp_fsm(enc, bool_fsm);
  // The new machine is complete before the old one is destroyed. A pointer to the old machine kept
  // elsewhere is dead after this and must be fetched again.
  if (KorvuEnv_has_value(env, ENV_BE_FSM)) {
    BeFsm_destroy(static_cast<BeFsm_ptr>(KorvuEnv_remove_value(env, ENV_BE_FSM)));
  }
  KorvuEnv_set_value(env, ENV_BE_FSM, fsm);
  bmc_log_verbose(env, "Done \n");
}

// The SAT executors over the master machine. They read trace values through
// the BDD encoding, so they wait for it as they wait for a trace manager.
void Bmc_Pkg_register_sat_executors(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_TRACE_MGR) || !KorvuEnv_has_value(env, ENV_BDD_ENCODER)) return;
  auto tm = trace_env_trace_mgr(env);
  auto fsm = fsm_env_be_fsm(env);
  auto enc = enc_env_be_encoder(env);
  auto bdd_enc = enc_env_bdd_encoder(env);
  // The name "sat" is registered twice, once as a complete and once as a partial executor; "sat_r"
  // differs from the partial "sat" in its last argument, which turns restarting on.
  TraceMgr_register_complete_trace_executor(tm, "sat", "SAT complete trace execution",
                                            SATCompleteTraceExecutor_create(fsm, enc, bdd_enc));
  TraceMgr_register_partial_trace_executor(
      tm, "sat", "SAT partial trace execution (no restart)",
      SATPartialTraceExecutor_create(fsm, enc, bdd_enc, false));
  TraceMgr_register_partial_trace_executor(tm, "sat_r", "SAT partial trace execution (restart)",
                                           SATPartialTraceExecutor_create(fsm, enc, bdd_enc, true));
}

int Bmc_Pkg_bmc_setup(KorvuEnv_ptr env, bool forced) {
  Bmc_Init(env);
  auto opts = node_env_options(env);
  // The build stores the machine in the environment and the executors fetch it from there, so the
  // order is fixed. When the build is delayed, the setup mark is not set.
  if (!opt_cone_of_influence(opts) || forced) {
    Bmc_Pkg_build_master_be_fsm(env);
    Bmc_Pkg_register_sat_executors(env);
    cmp_struct_set_bmc_setup(Compile_get_state(env));
  } else {
    bmc_log_verbose(env, "Construction of BE model is delayed due to use of COI\n");
  }
  return 0;
}

int Bmc_check_if_model_was_built(KorvuEnv_ptr env, FILE* err, bool forced) {
  cmp_struct_ptr cmp = Compile_get_state(env);
  auto opts = node_env_options(env);
  const bool coi = opt_cone_of_influence(opts);
  if (cmp_struct_get_bmc_setup(cmp)) return 0;
  // Without force, an initialized package is enough under cone of influence, since the setup
  // builds no machine in that case. A forced caller needs the setup mark.
  if (cmp_struct_get_bmc_init(cmp) && coi && !forced) return 0;
  // When the Boolean model is itself missing, the hint about bmc_setup is left out; with a null
  // err the result alone tells of the failure.
  if (Compile_check_if_bool_model_was_built(env, err, forced) != 0 || err == nullptr) return 1;
  if (forced && coi) {
    fprintf(err,
            "Bmc must be setup before. Use the command \"bmc_setup -f\" as Cone Of Influence is "
            "enabled.\n");
  } else {
    fprintf(err, "Bmc must be setup before. Use the command \"bmc_setup\".\n");
  }
  return 1;
}
