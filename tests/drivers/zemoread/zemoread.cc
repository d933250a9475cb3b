// zemoread [-c] FILE: reads a zemo model as the hybrid layer does and writes
// it back on standard output (-c: FILE is a command string, whose body is
// printed back). zemoread --algebra FILE and zemoread --dynamics FILE: see
// zemoread_modes.h.
// Errors are reported as the reader reports them; the exit status is then 1.
#include <cstdio>
#include <cstring>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/hrc/dumpers/HrcDumperZemo.h"
#include "senvil/core/parser/SenvilParser.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/drivers/zemoread/zemoread_modes.h"

namespace {

int read_model(KorvuEnv_ptr env, const char* path) {
  set_input_file(node_env_options(env), path);
  node_ptr modules = nullptr;
  SenvilHrcNode_ptr root = nullptr;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (SenvilParser_ReadZemoFromFile(env, path, &modules) != 0) return;
    root = SenvilHrc_from_parse_tree(env, modules);
    SenvilHrc_write_zemo(root, stdout);
  });
  const bool written = done && root != nullptr;
  if (root != nullptr) SenvilHrcNode_destroy_recur(root);
  return written ? 0 : 1;
}

int read_command(KorvuEnv_ptr env, const char* text) {
  node_ptr command = nullptr;
  int failed = 1;
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    failed = SenvilParser_ReadCmdFromString(env, text, nullptr, nullptr, &command);
  });
  if (failed != 0) return 1;
  // The command's body: the hybrid printer writes no command keyword.
  auto* printer = static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
  print_node(printer, stdout, car(command));
  printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc == 3 ? argv[1] : "";
  const bool known =
      strcmp(mode, "-c") == 0 || strcmp(mode, "--algebra") == 0 || strcmp(mode, "--dynamics") == 0;
  if (argc != 2 && !known) {
    fprintf(stderr, "usage: zemoread [-c | --algebra | --dynamics] FILE\n");
    return 2;
  }
  KorvuEnv_ptr env = tesk_lib_env_create();
  int status;
  if (argc == 2) {
    status = read_model(env, argv[1]);
  } else if (strcmp(mode, "-c") == 0) {
    status = read_command(env, argv[2]);
  } else if (strcmp(mode, "--algebra") == 0) {
    status = zemoread_algebra(env, argv[2]);
  } else {
    status = zemoread_dynamics(env, argv[2]);
  }
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return status;
}
