// Test driver: reads and compiles a zemo model, discretises it with local
// time and checks whether its network can run through the first chart of
// the scenario file, printing the verdict and, for a feasible scenario,
// the witness over the discretised model's names.
//
//   scenario [-g] [-t local|global|none] [-o FILE] model.zemo file.scn
//
// -g builds one global monitor for the chart's steps instead of one monitor
// per process; -t chooses the time semantics of the discretisation (none:
// the model is compiled but not discretised); -o writes the monolithic
// model with the monitors' invariant on FILE instead of checking it.
//
// Exit status: 0 when the check ran, 1 when the model could not be read,
// compiled or discretised, the scenario could not be read or compiled, or
// the check was refused, 2 on a usage error.
#include <cstdio>
#include <cstring>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/scenario/SenvilScenarioPkg.h"
#include "senvil/core/senvil.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "senvil/core/translate/senvilTraceUtils.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

// The depth the check searches a witness to.
constexpr int kBound = 50;

struct Args {
  bool global_monitor = false;
  int untime_mode = SENVIL_UNTIME_LOCAL;  // 0: no discretisation
  const char* output = nullptr;
  const char* model = nullptr;
  const char* scenario = nullptr;
};

int usage() {
  fputs("usage: scenario [-g] [-t local|global|none] [-o FILE] model.zemo file.scn\n", stderr);
  return 2;
}

// The verdict of the monitors' invariant, the last property of the
// discretised model's database: a violation is the scenario's witness.
int report(KorvuEnv_ptr env) {
  KorvuEnv_ptr disc =
      SenvilTranslateBase_get_dst_env(SENVIL_TRANSLATE_BASE(SenvilTranslate_get_hyb2disc(env)));
  Prop_ptr prop = PropDbAccessor_get_last(prob_env_prop_db(disc));
  auto* printer = node_env_wff_printer(env);
  StreamMgr_ptr streams = node_env_streams(env);
  if (Prop_get_status(prop) != Prop_False) {
    StreamMgr_nprint_output(streams, printer, "-- scenario %N has no witness up to bound %d\n",
                            Prop_get_name(prop), kBound);
    return 0;
  }
  StreamMgr_nprint_output(streams, printer, "-- scenario %N is feasible\n", Prop_get_name(prop));
  fflush(stdout);
  return sen_vil_utils_print_mc_result(disc, prop, kBound);
}

int run(KorvuEnv_ptr env, const Args& args) {
  set_input_file(node_env_options(env), args.model);
  SenvilCompileStruct_ptr record = SenvilCompile_get_compile_struct(env);
  if (SenvilParseFile(env, record, args.model) != 0) return 1;
  if (SenvilCompileModel(env, record, false) != 0) return 1;
  if (args.untime_mode != 0 && SenvilTranslate_discretize(env, args.untime_mode, false, false,
                                                          false, false, false, 0, 0, 0, true) != 0)
    return 1;
  const int res = SenvilScenario_check_feasibility_monitor(env, args.global_monitor, true, false,
                                                           args.scenario, args.output);
  if (res < 0) fprintf(stderr, "scenario: cannot read %s\n", args.scenario);
  if (res != 0) return 1;
  return args.output != nullptr ? 0 : report(env);
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-g") == 0) {
      args.global_monitor = true;
    } else if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      args.output = argv[++i];
    } else if (strcmp(argv[i], "-t") == 0 && i + 1 < argc) {
      const char* name = argv[++i];
      if (strcmp(name, "local") == 0) {
        args.untime_mode = SENVIL_UNTIME_LOCAL;
      } else if (strcmp(name, "global") == 0) {
        args.untime_mode = SENVIL_UNTIME_GLOBAL;
      } else if (strcmp(name, "none") == 0) {
        args.untime_mode = 0;
      } else {
        return usage();
      }
    } else if (argv[i][0] == '-' || args.scenario != nullptr) {
      return usage();
    } else if (args.model == nullptr) {
      args.model = argv[i];
    } else {
      args.scenario = argv[i];
    }
  }
  if (args.scenario == nullptr) return usage();
  KorvuEnv_ptr env = tesk_lib_env_create();
  int status = 1;
  ErrorMgr_protect(node_env_error_mgr(env), [&] { status = run(env, args); });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return status;
}
