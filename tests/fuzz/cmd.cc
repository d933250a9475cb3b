// Fuzz target: command lines through the interpreter (history substitution,
// splitting, aliases, interpolation, dispatch), one line at a time as a
// script would run them. Only commands that touch neither files nor other
// programs are kept, and the shell escape is moved to a byte the input may
// not hold.
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzEnv.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/util.h"
#include "korvu/shell/cmd/cmd.h"
#include "korvu/shell/cmd/cmdInt.h"
#include "korvu/core/node/node_env.h"

namespace {

const char kShellChar = '\x01';

FP_V_E pairs[][2] = {{fuzz::hrcInit, Hrc_quit}, {Cmd_init_cmd, Cmd_quit_cmd}};

// Stands in for "echo", which can write files.
int say(KorvuEnv_ptr env, int argc, char** argv) {
  auto* streams = node_env_streams(env);
  for (int i = 1; i < argc; ++i) StreamMgr_print_output(streams, "%s ", argv[i]);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find(kShellChar) != std::string::npos) return 0;
  fuzz::FuzzEnv f(pairs, 2);
  KorvuEnv_ptr env = f.env();
  const char* kept[] = {"alias", "unalias", "history", "which", "usage", "time", nullptr};
  Cmd_CommandRemoveAllBut(env, kept);
  Cmd_CommandAdd(env, "echo", say, 0, true);
  auto* opts = node_env_options(env);
  OptsHandler_register_user_option(opts, "shell_char", std::string(1, kShellChar).c_str());
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    line = line.substr(0, line.find('\0'));
    int changed;
    char* command = CmdHistorySubstitution(env, line.c_str(), &changed);
    if (command == nullptr) continue;
    std::string expanded(command);
    if (!expanded.empty()) cmd_history(env)->push_back(util_strsav(expanded.c_str()));
    Cmd_SecureCommandExecute(env, expanded.c_str());
  }
  return 0;
}
