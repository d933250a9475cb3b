// Test driver: a program that keeps every default of the core (identity,
// banner and batch function) and hands its command line to the core's main
// flow, so that the core's default batch run can be tested end to end.
//
//   corebatch [core command-line options] model.smv
//
// The exit status is the one the core's main flow produced (or the batch
// run's own exit status).

#include <unistd.h>

#include <cstdio>

#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/opt.h"
#include "korvu/shell/cmd/cmd.h"

static void corebatch_no_quit(KorvuEnv_ptr) {}

static FP_V_E corebatch_funs[][2] = {
    {AddonsCore_Init, AddonsCore_Quit},
    {Cmd_init_cmd, Cmd_quit_cmd},
    {cinit_AddCmd, corebatch_no_quit},
    {Opt_Cmd_init, corebatch_no_quit},
};

int main(int argc, char** argv) {
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, corebatch_funs, sizeof(corebatch_funs) / sizeof(corebatch_funs[0]));
  KorvuCore_init_cmd_options(env);
  int status = 0;
  if (!KorvuCore_main(env, argc, const_cast<const char**>(argv), &status)) {
    fflush(nullptr);
    _exit(status);
  }
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return status;
}
