// Test driver of the model simplification package: reads and flattens an
// SMV model, builds its scalar state machine and runs one of the package's
// operations on it.
//
//   simpcheck [-r] [-s STEPS] [-a] [-w FILE] model.smv
//
//   -r        prints the range of every variable
//
// Exit status 0 on success, 1 when the model does not read or an output
// file cannot be written, 2 on a bad command line.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "tabri/core/simp/range_red/range.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

// The range extraction's pass limit for the driver's runs: the default of
// range reduction.
constexpr int kFixpointLimit = 20;

struct Options {
  bool ranges = false;
  const char* steps = nullptr;
  bool abstract = false;
  const char* write = nullptr;
  const char* model = nullptr;
};

bool parse(int argc, char** argv, Options* o) {
  int c;
  while ((c = getopt(argc, argv, "rs:aw:")) != -1) {
    switch (c) {
      case 'r': o->ranges = true; break;
      case 's': o->steps = optarg; break;
      case 'a': o->abstract = true; break;
      case 'w': o->write = optarg; break;
      default: return false;
    }
  }
  if (optind + 1 != argc) return false;
  o->model = argv[optind];
  return true;
}

bool read_model(KorvuEnv_ptr env, const char* path) {
  set_input_file(node_env_options(env), path);
  if (Parser_ReadSMVFromFile(env, path) != 0) return false;
  cmp_struct_set_read_model(Compile_get_state(env));
  if (CompileFlatten_flatten_smv(env, false) != 0) return false;
  return Compile_create_flat_model(env) == 0;
}

// Every variable's range, in the order of the machine's variables.
void print_ranges(KorvuEnv_ptr env, SexpFsm_ptr fsm) {
  hash_ptr ranges = Simp_RangeRed_extract_var_ranges(env, fsm, kFixpointLimit);
  auto* printer = static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
  NodeList_ptr vars = SexpFsm_get_vars_list(fsm);
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    VarDomain_ptr d = Simp_RangeRed_get_var_range(ranges, v);
    if (d == nullptr) continue;
    fputs("Range of '", stdout);
    print_node(printer, stdout, v);
    fputs("': ", stdout);
    VarDomain_print(d, stdout);
    fputs("\n", stdout);
  }
  Simp_RangeRed_free_var_ranges(ranges);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) {
    fprintf(stderr, "usage: simpcheck [-r] [-s STEPS] [-a] [-w FILE] model.smv\n");
    return 2;
  }
  KorvuEnv_ptr env = tesk_lib_env_create();
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (!read_model(env, o.model)) return;
    auto* fsm = static_cast<SexpFsm_ptr>(KorvuEnv_get_value(env, ENV_SEXP_FSM));
    if (o.ranges) print_ranges(env, fsm);
    status = 0;
  });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return ok ? status : 1;
}
