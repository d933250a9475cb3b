/*
 * Starts and stops the safety layer's packages in a fixed order and checks what an analysis needs
 * before it runs. FENK_init and FENK_quit mirror each other, and FENK_reset runs quit and init
 * back to back on one environment. CheckModelBuilt tests the model, then reads the task file, and
 * only then adds monitors, so a failed check adds none.
 */
#include "fenk/core/fenk.h"

#include "fenk/core/diag/diag.h"
#include "fenk/core/fe/fe.h"
#include "fenk/core/mosgrin/mosgrin.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saMonitors.h"
#include "fenk/core/sa/saOpt.h"
#include "fenk/core/synth/synth.h"
#include "fenk/core/tulk/tulk.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/quendle/quendle.h"

void FENK_init(KorvuEnv_ptr env) {
  Sa_Init(env);
  Diag_Init(env);
  FE_init(env);
  Mosgrin_init(env);
  Synth_init(env);
  Tulk_init(env);
}

void FENK_quit(KorvuEnv_ptr env) {
  Tulk_quit(env);
  Synth_quit(env);
  Mosgrin_quit(env);
  FE_quit(env);
  Diag_Shutdown(env);
  Sa_End(env);
}

void FENK_reset(KorvuEnv_ptr env) {
  FENK_quit(env);
  FENK_init(env);
}

void Sa_Init(KorvuEnv_ptr env) {
  Sa_init_opt(env);
}

void Sa_End(KorvuEnv_ptr env) {
  TRAVINE_monitors_quit();
  TRAVINE_reset_task_file(env);
}

int CheckModelBuilt(KorvuEnv_ptr env, int kind, bool model_flag, bool history, bool future,
                    bool guess) {
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* err = StreamMgr_get_error_stream(streams);
  switch (kind) {
    case SA_ENGINE_SMT:
      if (Quendle_check_if_model_was_built(env, err) != 0) return 1;
      break;
    case SA_ENGINE_BMC:
      if (Bmc_check_if_model_was_built(env, err, model_flag) != 0) return 1;
      break;
    case SA_ENGINE_BDD:
      if (Compile_check_if_model_was_built(env, err, model_flag) != 0) return 1;
      // With model_flag set the built model is enough; otherwise the flat model and the encoding
      // must exist too.
      if (!model_flag && (Compile_check_if_flat_model_was_built(env, err, true) != 0 ||
                          Compile_check_if_encoding_was_built(env, err) != 0)) {
        return 1;
      }
      break;
    // An unknown kind skips the model test but still has to get past the task file.
    default:
      break;
  }
  if (TRAVINE_read_task_file(env) != 0) {
    StreamMgr_print_error(streams, "Error: the TRAVINE task file could not be read\n");
    return 1;
  }
  // Monitors are tracked per engine kind, so a second analysis with the same kind does not add
  // them again.
  if (future && !TRAVINE_future_vars_added(kind)) TRAVINE_add_future_vars(env, kind);
  if (history && !TRAVINE_history_vars_added(kind)) TRAVINE_add_history_vars(env, kind);
  if (guess && !TRAVINE_guess_vars_added(kind)) TRAVINE_add_guess_vars(env, kind);
  return 0;
}
