// Fuzz target: a zemo model read, built into its hybrid hierarchy and
// written back, as zemoread does.
#include <cstdint>
#include <cstdio>

#include "FuzzEnv.h"
#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/opt/opt.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/hrc/dumpers/HrcDumperZemo.h"
#include "senvil/core/parser/SenvilParser.h"
#include "senvil/core/senvil.h"
#include "tabri/core/tabri.h"

namespace {

FP_V_E pairs[][2] = {
    {AddonsCore_Init, AddonsCore_Quit}, {Tabri_Init, Tabri_Quit}, {Senvil_init, Senvil_quit}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzEnv f(pairs, 3);
  const char* file = f.asFile(data, size, ".zemo");
  if (file == nullptr) return 0;
  KorvuEnv_ptr env = f.env();
  set_input_file(node_env_options(env), file);
  SenvilHrcNode_ptr root = nullptr;
  // Errors return to a recovery point, as a command would.
  ErrorMgr_protect(f.errors(), [&] {
    node_ptr modules = nullptr;
    if (SenvilParser_ReadZemoFromFile(env, file, &modules) != 0) return;
    root = SenvilHrc_from_parse_tree(env, modules);
    FILE* out = fopen("/dev/null", "w");
    if (out == nullptr) return;
    SenvilHrc_write_zemo(root, out);
  });
  if (root != nullptr) SenvilHrcNode_destroy_recur(root);
  return 0;
}
