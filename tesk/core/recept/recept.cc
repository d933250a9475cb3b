#include "tesk/core/recept/recept.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/shell/cmd/cmd.h"

void Recept_init(KorvuEnv_ptr) {}

void Recept_quit(KorvuEnv_ptr) {}

void Recept_init_cmd(KorvuEnv_ptr env) {
  Cmd_CommandAdd(env, "_recept_edit_uncontrollables", CommandEditUnControllables, 0, true);
  Cmd_CommandAdd(env, "_recept_check_receptiveness", CommandCheckReceptiveness, 0, true);
}

bool Recept_quit_cmd(KorvuEnv_ptr env) {
  return Cmd_CommandRemove(env, "_recept_edit_uncontrollables") &&
         Cmd_CommandRemove(env, "_recept_check_receptiveness");
}

static int not_available(KorvuEnv_ptr env, const char* name) {
  StreamMgr_print_error(node_env_streams(env), "Error: the command %s is not available yet\n",
                        name);
  return 1;
}

int CommandEditUnControllables(KorvuEnv_ptr env, int, char**) {
  return not_available(env, "_recept_edit_uncontrollables");
}

int CommandCheckReceptiveness(KorvuEnv_ptr env, int, char**) {
  return not_available(env, "_recept_check_receptiveness");
}
