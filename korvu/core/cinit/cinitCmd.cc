// The core's commands `reset` and `print_usage`.
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/shell/cmd/cmd.h"
#include "korvu/shell/cmd/cmdGetopt.h"
#include "korvu/core/node/node_env.h"

static int UsageCmdReset(KorvuEnv_ptr env) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "usage: reset [-h]\n");
  StreamMgr_print_error(streams, "   -h \t\tPrints the command usage.\n");
  return 1;
}

static int CommandCmdReset(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  if (opt.next(argc, argv, "h") != EOF) return UsageCmdReset(env);
  if (argc != opt.index()) return UsageCmdReset(env);
  KorvuCore_reset(env);
  return 0;
}

static int UsagePrintUsage(KorvuEnv_ptr env) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "usage: print_usage [-h]\n");
  StreamMgr_print_error(streams, "   -h \t\tPrints the command usage.\n");
  return 1;
}

static int CommandPrintUsage(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  if (opt.next(argc, argv, "h") != EOF) return UsagePrintUsage(env);
  return Compile_print_usage(env, StreamMgr_get_output_stream(node_env_streams(env)));
}

void cinit_AddCmd(KorvuEnv_ptr env) {
  Cmd_CommandAdd(env, "reset", CommandCmdReset, 0, false);
  Cmd_CommandAdd(env, "print_usage", CommandPrintUsage, 0, true);
}
