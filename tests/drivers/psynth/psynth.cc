// Test driver of parameter synthesis: reads a model, builds its PARSYNTH
// problems, solves each one and prints its region.
//
//   psynth [-e ENGINE] [-m MONO] [-k N] [-l] [-x] [-s] [-v N] model.smv
//
// ENGINE is the region engine (0 to 5, 0 by default), MONO replaces every
// problem's monotonicity (0 none, 1 positive, 2 negative), N the BMC bound
// ("bmc_length"), -l turns the layered search of monotonic problems off
// (one pass collects every cube), -x re-checks each region against its property, -s builds
// the model for the SMT engines only (integer and real variables), -v the
// verbosity. Prints "<name>: <region>" per problem ("<name>: no region"
// when none), after the engines' own messages, and last "bmc_length: K"
// with the bound the engines ended with.
//
// Exit status: 0 when every problem has a region (and, with -x, every
// check passed), 1 otherwise or when the model does not read, 2 on a bad
// command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/prob/PSynthProblem_private.h"
#include "tabri/core/prob/probPkg.h"
#include "tabri/core/psynth/PSynth.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/quendle.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/drivers/read_smv.h"
#include "tests/drivers/serve.h"

namespace {

struct Args {
  int engine = 0;
  int monotonicity = -1;  // the problems' own
  int bound = -1;         // the option's default
  int verbosity = 0;
  bool validate = false;
  bool unlayered = false;
  bool smt_model = false;
  const char* model = nullptr;
};

int usage() {
  fputs("usage: psynth [-e ENGINE] [-m MONO] [-k N] [-l] [-x] [-s] [-v N] model.smv\n", stderr);
  return 2;
}

bool read_int(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  const long v = strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

bool parse(int argc, char** argv, Args* args) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool has_value = i + 1 < argc;
    if (strcmp(a, "-x") == 0) {
      args->validate = true;
    } else if (strcmp(a, "-l") == 0) {
      args->unlayered = true;
    } else if (strcmp(a, "-s") == 0) {
      args->smt_model = true;
    } else if (strcmp(a, "-e") == 0 && has_value) {
      if (!read_int(argv[++i], 0, 5, &args->engine)) return false;
    } else if (strcmp(a, "-m") == 0 && has_value) {
      if (!read_int(argv[++i], 0, 2, &args->monotonicity)) return false;
    } else if (strcmp(a, "-k") == 0 && has_value) {
      if (!read_int(argv[++i], 0, 1000, &args->bound)) return false;
    } else if (strcmp(a, "-v") == 0 && has_value) {
      if (!read_int(argv[++i], 0, 9, &args->verbosity)) return false;
    } else if (a[0] != '-' && args->model == nullptr) {
      args->model = a;
    } else {
      return false;
    }
  }
  return args->model != nullptr;
}

int solve_all(KorvuEnv_ptr env, const Args& args) {
  // Building the SMT model fills the problem databases already.
  if (!args.smt_model && TabriProbPkg_populate_databases(env) != 0) return 1;
  PSynthOptions options;
  PSynth_init_options(&options);
  options.engine = static_cast<uint32_t>(args.engine);
  if (args.unlayered) options.monotonic_layering = false;
  auto* db = prob_env_problem_db(env);
  StreamMgr_ptr streams = node_env_streams(env);
  auto* printer = node_env_wff_printer(env);
  PSynthProbDbAccessor_ptr acc = TabriProbPkg_get_psynth_accessor(env);
  int failures = 0;
  for (int i = 0; i < ProblemDb_get_size(db); ++i) {
    node_ptr name = nullptr;
    auto* problem = PSYNTH_PROBLEM(ProblemDb_get_problem_at(db, i));
    // Only the accessor's problems are parameter-synthesis problems.
    name = PSynthProblem_get_name(problem);
    if (PSynthProbDbAccessor_index_from_problem_name(acc, name) != i) continue;
    if (args.monotonicity >= 0) problem->monotonicity = args.monotonicity;
    PSynth_resolve_problem(problem, &options);
    node_ptr region = PSynthProblem_get_region(problem);
    if (region == nullptr) {
      StreamMgr_nprint_output(streams, printer, "%N: no region\n", name);
      ++failures;
      continue;
    }
    StreamMgr_nprint_output(streams, printer, "%N: %N\n", name, region);
    if (args.validate && PSynth_validate_result(problem, &options) != 0) ++failures;
  }
  // The bound the engines ended with, which the k-liveness engines raise.
  StreamMgr_print_output(streams, "bmc_length: %d\n", get_bmc_pb_length(node_env_options(env)));
  return failures == 0 ? 0 : 1;
}

}  // namespace

static int run_once(int argc, char** argv) {
  Args args;
  if (!parse(argc, argv, &args)) return usage();
  KorvuEnv_ptr env = tesk_lib_env_create();
  OptsHandler_ptr opts = node_env_options(env);
  set_input_file(opts, args.model);
  set_verbose_level(opts, args.verbosity);
  if (args.bound >= 0) set_bmc_pb_length(opts, args.bound);
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (args.smt_model) {
      if (Quendle_go(env, true) != 0) return;
    } else {
      if (!driver_read_smv(env, args.model, SmvStage::boolean)) return;
      if (Bmc_Pkg_bmc_setup(env, false) != 0) return;
    }
    if (Brox_get_brox_encoding(env) == nullptr) Brox_init_brox_encoding(env);
    status = solve_all(env, args);
  });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return ok ? status : 1;
}

int main(int argc, char** argv) {
  return driver_main(argc, argv, run_once);
}
