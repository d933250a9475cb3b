// Test driver: localises a model's hierarchy on some of its main module's
// variables, following their dependencies, and writes the result as SMV.
//
//   localize model.smv var...
//
// Exit status 0 on success, 1 when the model does not read.

#include <cstdio>

#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/hrc/hrc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "tabri/core/hrc/HrcLocalize.h"
#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv.h"
#include "tests/drivers/read_smv.h"

// Brings up the core with the addons' init and quit pair, flattens the model, gathers the named
// variables into a set and dumps the localised hierarchy on stdout. The work that needs the model
// runs inside one protected lambda, and the flush and teardown follow it whatever its outcome. The
// lambda reports through status, ErrorMgr_protect through ok, and the exit code needs both.
static FP_V_E localize_funs[][2] = {{AddonsCore_Init, AddonsCore_Quit}};

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: localize model.smv var...\n");
    return 2;
  }
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, localize_funs, 1);
  set_input_file(node_env_options(env), argv[1]);
  // Stays 1 until the lambda's last statement, so the early return on an unread model gives 1 even
  // though ok is true.
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (!driver_read_smv(env, argv[1], SmvStage::flattened)) return;
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    auto* strings = utils_env_string_mgr(env);
    Set_t vars = Set_MakeEmpty();
    for (int i = 2; i < argc; ++i) {
      // A name x becomes DOT(null, ATOM x), the flattened form of a main module symbol.
      node_ptr atom = NodeMgr_find_node(
          nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, argv[i])),
          nullptr);
      // The set is rebound to the returned one on each addition.
      vars = Set_AddMember(vars, NodeMgr_find_node(nodes, DOT, nullptr, atom));
    }
    auto* root = hrc_env_hierarchy(env);
    HrcNode_ptr local = Hrc_localize_hierarchy(root, vars, true);
    Set_ReleaseSet(vars);
    HrcDumper_ptr dumper = TabriHrcDumperSmv_create(env, stdout);
    Hrc_DumpModel(local, dumper);
    HrcDumper_destroy(dumper);
    // Released apart from root, which belongs to the environment.
    HrcNode_destroy_recur(local);
    status = 0;
  });
  fflush(stdout);
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return ok ? status : 1;
}
