// Test driver: builds the SMT model of an SMV file and runs the timed
// analysis commands of a script on it, one command a line (blank lines and
// lines starting with '#' skipped).
//
//   hasdelrun [-n] model.smv script
//
// -n registers the commands without building the model. A command that
// fails is followed by "hasdelrun: status N" on the error stream. Exit
// status: 0 when every command succeeded, 1 when one failed or the model
// could not be built, 2 on a usage error.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "korvu/core/opt/opt.h"
#include "korvu/core/node/node_env.h"
#include "korvu/shell/cmd/cmd.h"
#include "tabri/core/hasdel/hasdelCmd.h"
#include "tabri/core/quendle/quendle.h"
#include "tests/drivers/tesk_lib_env.h"

int main(int argc, char** argv) {
  bool build = true;
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "-n") == 0) {
    build = false;
    first = 2;
  }
  if (argc - first != 2) {
    fputs("usage: hasdelrun [-n] model.smv script\n", stderr);
    return 2;
  }
  std::ifstream script(argv[first + 1]);
  if (!script) {
    fprintf(stderr, "hasdelrun: cannot read %s\n", argv[first + 1]);
    return 2;
  }
  KorvuEnv_ptr env = tesk_lib_env_create();
  set_input_file(node_env_options(env), argv[first]);
  int status = 0;
  if (build && Quendle_go(env, true) != 0) status = 1;
  if (status == 0) {
    HasdelCmd_init(env);
    std::string line;
    while (std::getline(script, line)) {
      if (line.empty() || line[0] == '#') continue;
      const int res = Cmd_CommandExecute(env, line.c_str());
      fflush(stdout);
      if (res != 0) {
        fprintf(stderr, "hasdelrun: status %d\n", res);
        status = 1;
      }
    }
    HasdelCmd_quit(env);
  }
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return status;
}
