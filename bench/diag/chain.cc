// Growth of the diagnosability analysis on a chain of N components, for
// N = 2 to 10 or the sizes given:
//
//   diag-chain [N...]
//
// Component i has a latching fault f and an output that copies the
// previous component's output or raises when f holds; only the last output
// is observed, so each fault shows only downstream. The condition is the
// first component's fault. One row per N and encoding (LTL with the
// observation history, invariants without it): the twin plant's symbols,
// the seconds of its construction (reading, twinning, flattening and the
// constraints) and the construction time per symbol, which stays flat when
// the construction grows linearly; the seconds of the BDD check (encoding,
// machine and property), the BDD peak of live nodes and the verdict.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bddpkg/Bdp.h"
#include "fenk/core/diag/DiagCondition.h"
#include "fenk/core/diag/DiagObservable.h"
#include "fenk/core/diag/diag.h"
#include "fenk/core/diag/diagConditionsFile.h"
#include "fenk/core/diag/diagTwinPlant.h"
#include "fenk/core/fenk.h"
#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void write_chain(const std::string& dir, int n) {
  std::ofstream smv(dir + "/chain.smv");
  smv << "MODULE component(prev)\nIVAR fail : boolean;\nVAR f : boolean; out : boolean;\n"
         "ASSIGN init(f) := FALSE; next(f) := f | fail;\n"
         "  init(out) := FALSE; next(out) := prev | f;\n"
         "MODULE main\nVAR\n  c1 : component(FALSE);\n";
  for (int i = 2; i <= n; ++i) smv << "  c" << i << " : component(c" << i - 1 << ".out);\n";
  std::ofstream(dir + "/obs.txt") << "c" << n << ".out\n";
  std::ofstream(dir + "/cond.txt") << "CONDITION_L c1.f\nCONDITION_R !c1.f\n";
}

void run_one(const std::string& dir, int n, bool history) {
  static FP_V_E funs[][2] = {{AddonsCore_Init, AddonsCore_Quit}, {FENK_init, FENK_quit}};
  write_chain(dir, n);
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, funs, 2);
  OptsHandler_ptr opts = node_env_options(env);
  const std::string model = dir + "/chain.smv";
  set_input_file(opts, model.c_str());
  const bool ran = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    auto start = std::chrono::steady_clock::now();
    DiagTwinPlantParams* params = Diag_get_twin_plant_params(env);
    params->obs_history = history;
    params->observables = Diag_parseObservablesFile(env, (dir + "/obs.txt").c_str(), false);
    if (Parser_read_model(env, nullptr) != 0 || params->observables == nullptr ||
        !preconditions_for_BTP_are_met(env) || Diag_build_twin_plant(env) != 0) {
      fprintf(stderr, "diag-chain: the twin plant does not build\n");
      exit(1);
    }
    Diag_get_progress(env)->twin_plant_built = true;
    const double t_build = seconds_since(start);
    const DiagLoadOptions options{true, false, !history, 1};
    const std::string cond = dir + "/cond.txt";
    Slist_ptr conditions = Diag_parseConditionsFile(env, cond.c_str(), false, false);
    if (!preconditions_for_LDC_are_met(env, cond.c_str(), &options) || conditions == nullptr) {
      fprintf(stderr, "diag-chain: the conditions do not load\n");
      exit(1);
    }
    Diag_get_condition_store(env)->conditions = conditions;
    if (Diag_load_conditions(env, &options) != 0) exit(1);
    start = std::chrono::steady_clock::now();
    if (Compile_encode_variables(env, nullptr, false) != 0 || Compile_create_flat_model(env) != 0 ||
        Compile_build_model(env, -1) != 0) {
      exit(1);
    }
    auto* db = prob_env_prop_db(env);
    Prop_ptr prop = PropDbAccessor_get_prop_at_index(
        db,
        Diag_Condition_get_property_index(static_cast<Diag_Condition_ptr>(Slist_top(conditions))));
    // The verdict is all the row needs: the counterexample is not printed.
    FILE* out = StreamMgr_reset_output_stream(node_env_streams(env));
    Prop_verify(prop);
    StreamMgr_set_output_stream(node_env_streams(env), out);
    const double t_check = seconds_since(start);
    auto* dd = dd_env_dd_mgr(env);
    auto* st = compile_env_symb_table(env);
    const int symbols = SymbTable_get_symbols_num(st);
    printf("%3d %4s %8d %10.4f %12.3e %10.4f %12d %8s\n", n, history ? "LTL" : "inv", symbols,
           t_build, t_build / symbols, t_check, Bdp_ReadPeakLiveNodeCount(DDMgr_get_dd_manager(dd)),
           Prop_get_status(prop) == Prop_True ? "diag" : "not");
  });
  if (!ran) fprintf(stderr, "diag-chain: N = %d stopped on an error\n", n);
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
}

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/diag-chain-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  printf("%3s %4s %8s %10s %12s %10s %12s %8s\n", "N", "enc", "symbols", "build s", "build/symb",
         "check s", "BDD peak", "verdict");
  auto row = [&](int n) {
    run_one(dir, n, true);
    run_one(dir, n, false);
  };
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) row(atoi(argv[i]));
  } else {
    for (int n = 2; n <= 10; ++n) row(n);
  }
  for (const char* f : {"/chain.smv", "/obs.txt", "/cond.txt"}) std::remove((dir + f).c_str());
  rmdir(dir.c_str());
  return 0;
}
