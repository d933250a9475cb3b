// Entry point of tesk: the contract tool's identity, its start-up table and
// the hand-over to the core's main flow.
#include <unistd.h>

#include <cstdio>

#include "fenk/core/fenk.h"
#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/opt.h"
#include "korvu/shell/cmd/cmd.h"
#include "senvil/core/senvil.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tabri/core/tabri.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/shell/teskCmd.h"
#include "korvu/core/node/node_env.h"

static const char* const TESK_WEBSITE = "http://localhost/tesk";
static const char* const TESK_EMAIL = "tesk-users@localhost";

// Fills the quit slot of the pairs whose commands stay registered until the
// command interpreter itself shuts down.
static void tesk_dummy_init_quit_fun(KorvuEnv_ptr) {}

static void tesk_main_banner_print(FILE* file) {
  fprintf(file, "*** This is %s %s (compiled on %s)\n", KorvuCore_get_tool_name(),
          KorvuCore_get_tool_version(), KorvuCore_get_build_date());
  fprintf(file, "*** For more information on %s see <%s>\n", KorvuCore_get_tool_name(),
          KorvuCore_get_website());
  fprintf(file, "*** For bug reports, or any comment, please send an email to <%s>.\n",
          KorvuCore_get_email());
  fprintf(file, "*** Copyright (c) 2026, the tesk developers.\n\n");
  CInit_BannerPrint_korvu_library(file);
  CInit_BannerPrint_bddpkg(file);
  CInit_BannerPrint_cdclsat(file);
  fflush(nullptr);
}

static void tesk_main_batch_fun(KorvuEnv_ptr) {}

// The quit slot takes no result; whether every command went is not used.
static void tesk_cmd_quit_fun(KorvuEnv_ptr env) {
  Tesk_Cmd_quit(env);
}

// The start-up table.
static FP_V_E tesk_init_quit_funs[][2] = {
    {AddonsCore_Init, AddonsCore_Quit},
    {Tabri_Init, Tabri_Quit},
    {Senvil_init, Senvil_quit},
    {FENK_init, FENK_quit},
    {TeskPkg_Init, TeskPkg_Quit},
    {Cmd_init_cmd, Cmd_quit_cmd},
    {cinit_AddCmd, tesk_dummy_init_quit_fun},
    {Opt_Cmd_init, tesk_dummy_init_quit_fun},
    {Tesk_Cmd_init, tesk_cmd_quit_fun},
};

int main(int argc, char** argv) {
  const int count = sizeof(tesk_init_quit_funs) / sizeof(tesk_init_quit_funs[0]);

  KorvuCore_init_data();
  KorvuCore_set_tool_name("tesk");
  KorvuCore_set_tool_version("2.1.0");
  KorvuCore_set_prompt_string("tesk > ");
  KorvuCore_set_build_date("Fri Jul  2 10:09:03 2021");
  KorvuCore_set_website(TESK_WEBSITE);
  KorvuCore_set_email(TESK_EMAIL);
  KorvuCore_set_linked_addons("");
  KorvuCore_set_banner_print_fun(tesk_main_banner_print);
  KorvuCore_set_batch_fun(tesk_main_batch_fun);

  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, tesk_init_quit_funs, count);
  KorvuCore_init_cmd_options(env);

  OptsHandler_ptr opts = node_env_options(env);
  unset_batch(opts);
  unset_show_defines_in_traces(opts);
  set_keep_single_value_vars(opts);
  sen_vil_utils_set_stutter_event_value(env, "__senvil_stutter__");

  int status = 0;
  if (!KorvuCore_main(env, argc, const_cast<const char**>(argv), &status)) {
    // "quit -x": leave at once, without the packages' shut-down.
    fflush(nullptr);
    _exit(status);
  }
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return status;
}
