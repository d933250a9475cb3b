// Test driver: a program that keeps every default of the core (identity,
// banner and batch run) and hands its command line to the core's main
// flow, so that the core's default batch run can be tested end to end.
//
//   corebatch [core command-line options] model.smv
//   corebatch --serve                  (tests/drivers/serve.h)
//
// The exit status is the one the core's main flow produced (or the batch
// run's own exit status).

#include <unistd.h>

#include <cstdio>

#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/shell/cmd/cmd.h"
#include "tests/drivers/serve.h"

static void corebatch_no_quit(KorvuEnv_ptr) {}

static FP_V_E corebatch_funs[][2] = {
    {AddonsCore_Init, AddonsCore_Quit},
    {Cmd_init_cmd, Cmd_quit_cmd},
    {cinit_AddCmd, corebatch_no_quit},
    {Opt_Cmd_init, corebatch_no_quit},
};

// The status of the run's batch run. The core's own batch function ends
// the process when the run stops; this one returns, so that a served run
// ends like any other.
static int batch_status = 0;

static void corebatch_batch(KorvuEnv_ptr env) {
  batch_status = CInit_batch_run(env);
}

static int run_once(int argc, char** argv) {
  KorvuCore_init_data();
  KorvuCore_set_batch_fun(corebatch_batch);
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, corebatch_funs, sizeof(corebatch_funs) / sizeof(corebatch_funs[0]));
  KorvuCore_init_cmd_options(env);
  int status = 0;
  batch_status = 0;
  if (!KorvuCore_main(env, argc, const_cast<const char**>(argv), &status)) {
    fflush(nullptr);
    _exit(status);
  }
  if (batch_status != 0) {
    // Where the core's batch function ends the process: what it prints
    // then, and none of the shut-down's messages that an exit skips.
    ErrorMgr_korvu_exit_notice(node_env_error_mgr(env), batch_status);
    set_verbose_level(node_env_options(env), 0);
    status = batch_status;
  }
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return status;
}

int main(int argc, char** argv) {
  return driver_main(argc, argv, run_once);
}
