// Test driver: diagnosability of a condition on the twin plant of a model.
//
//   diag [-d DELAY] [-i] [-H] [-w twin.smv] -O obs.txt -C cond.txt model.smv
//
// Reads the model and the observables, builds the twin plant (-H: with the
// observation history), loads the conditions and processes them into
// properties (-i: as invariants over a delay counter, otherwise LTL; -d:
// the diagnosis delay, 0 by default, -1 unbounded), writes the twin plant
// with its properties as SMV (-w) and checks the properties with the BDD
// engine: "is true" means diagnosable; every counterexample is printed by
// the diagnosis trace printer. Sensor synthesis is not offered: the
// library keeps only its data and helpers. Exit status 0 when every step
// ran, 1 on an error (reported), 2 on a bad command line.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/util.h"
#include "korvu/shell/cmd/cmd.h"
#include "tests/drivers/core_env_run.h"
#include "tests/drivers/serve.h"

static void diag_no_quit(KorvuEnv_ptr) {}

static FP_V_E diag_funs[][2] = {
    {AddonsCore_Init, AddonsCore_Quit}, {FENK_init, FENK_quit},       {Cmd_init_cmd, Cmd_quit_cmd},
    {cinit_AddCmd, diag_no_quit},       {Opt_Cmd_init, diag_no_quit},
};

struct DiagArgs {
  double delay = 0;
  bool invariant = false;
  bool history = false;
  const char* twin = nullptr;
  const char* observables = nullptr;
  const char* conditions = nullptr;
  const char* model = nullptr;
};

static bool parse_args(int argc, char** argv, DiagArgs* args) {
  int c = 0;
  while ((c = getopt(argc, argv, "d:iHw:O:C:")) != -1) {
    switch (c) {
      case 'd': {
        char* end = nullptr;
        args->delay = strtod(optarg, &end);
        if (*optarg == '\0' || *end != '\0') return false;
        break;
      }
      case 'i':
        args->invariant = true;
        break;
      case 'H':
        args->history = true;
        break;
      case 'w':
        args->twin = optarg;
        break;
      case 'O':
        args->observables = optarg;
        break;
      case 'C':
        args->conditions = optarg;
        break;
      default:
        return false;
    }
  }
  if (optind + 1 != argc || args->observables == nullptr || args->conditions == nullptr) {
    return false;
  }
  args->model = argv[optind];
  return true;
}

// The registered properties of the conditions, in store order.
static std::vector<int> property_indexes(KorvuEnv_ptr env) {
  std::vector<int> result;
  Slist_ptr conditions = Diag_get_condition_store(env)->conditions;
  for (Siter it = Slist_first(conditions); !Siter_is_end(it); it = Siter_next(it)) {
    const int index =
        Diag_Condition_get_property_index(static_cast<Diag_Condition_ptr>(Siter_element(it)));
    if (index >= 0) result.push_back(index);
  }
  return result;
}

// The flat twin plant followed by the properties of the conditions.
static int write_twin_plant(KorvuEnv_ptr env, const char* path) {
  if (!Diag_twin_plant_is_usable(env)) return 1;
  FILE* out = fopen(path, "w");
  StreamMgr_ptr streams = node_env_streams(env);
  if (out == nullptr) {
    StreamMgr_print_error(streams, "diag: cannot write '%s'\n", path);
    return 1;
  }
  auto* st = compile_env_symb_table(env);
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  Compile_WriteFlattenModel(env, out, st, layers, "MODULE main", compile_env_flat_hierarchy(env),
                            true);
  auto* db = prob_env_prop_db(env);
  auto* printer = node_env_wff_printer(env);
  for (int index : property_indexes(env)) {
    Prop_ptr prop = PropDbAccessor_get_prop_at_index(db, index);
    char* text = sprint_node(printer, Prop_get_expr_core(prop));
    fprintf(out, "%s\n%s\n", Prop_get_type(prop) == Prop_Invar ? "INVARSPEC" : "LTLSPEC", text);
    FREE(text);
  }
  return fclose(out) == 0 ? 0 : 1;
}

static int build_twin_plant(KorvuEnv_ptr env, const DiagArgs& args) {
  DiagTwinPlantParams* params = Diag_get_twin_plant_params(env);
  params->obs_history = args.history;
  Slist_ptr observables = Diag_parseObservablesFile(env, args.observables, false);
  if (observables == nullptr) return 1;
  params->observables = observables;
  if (!preconditions_for_BTP_are_met(env)) return 1;
  const int built = Diag_build_twin_plant(env);
  // Fetched afresh: a flattening error resets the environment and its stores.
  DiagProgress* progress = Diag_get_progress(env);
  if (built != 0) {
    // Once flattened, the model is changed for good: nothing may use it.
    if (cmp_struct_get_flatten_hrc(Compile_get_state(env))) progress->twin_plant_failed = true;
    return 1;
  }
  // The observables were read before the model was flattened: their checks
  // against the flat twin plant come now.
  auto* st = compile_env_symb_table(env);
  for (Siter it = Slist_first(observables); !Siter_is_end(it); it = Siter_next(it)) {
    if (!Diag_Observable_is_valid(static_cast<Diag_Observable_ptr>(Siter_element(it)), env, st)) {
      progress->twin_plant_failed = true;
      return 1;
    }
  }
  progress->twin_plant_built = true;
  return 0;
}

static int load_conditions(KorvuEnv_ptr env, const DiagArgs& args) {
  const DiagLoadOptions options{true, false, args.invariant, args.delay};
  if (!preconditions_for_LDC_are_met(env, args.conditions, &options)) return 1;
  Slist_ptr conditions = Diag_parseConditionsFile(env, args.conditions, false, false);
  if (conditions == nullptr) return 1;
  if (!validate_diag_conditions(env, conditions, &options)) {
    Diag_Condition_destroy_list(conditions);
    return 1;
  }
  Diag_get_condition_store(env)->conditions = conditions;
  return Diag_load_conditions(env, &options) == 0 ? 0 : 1;
}

static int check(KorvuEnv_ptr env) {
  if (!Diag_twin_plant_is_usable(env)) return 1;
  if (Compile_encode_variables(env, nullptr, false) != 0 || Compile_create_flat_model(env) != 0 ||
      Compile_build_model(env, -1) != 0) {
    return 1;
  }
  auto* traces = trace_env_trace_mgr(env);
  TraceMgr_set_default_plugin(traces, Diag_get_trace_plugin_index(env));
  auto* db = prob_env_prop_db(env);
  for (int index : property_indexes(env)) PropDbAccessor_verify_prop_at_index(db, index);
  return 0;
}

static int run(KorvuEnv_ptr env, const DiagArgs& args) {
  set_input_file(node_env_options(env), args.model);
  if (Parser_read_model(env, nullptr) != 0) return 1;
  if (build_twin_plant(env, args) != 0) return 1;
  if (load_conditions(env, args) != 0) return 1;
  if (args.twin != nullptr && write_twin_plant(env, args.twin) != 0) return 1;
  return check(env);
}

static int run_once(int argc, char** argv) {
  DiagArgs args;
  if (!parse_args(argc, argv, &args)) {
    fprintf(stderr,
            "usage: diag [-d DELAY] [-i] [-H] [-w twin.smv] -O obs.txt -C cond.txt model.smv\n"
            "Sensor synthesis is not offered: only its data and helpers are built.\n");
    return 2;
  }
  return core_env_run(diag_funs, [&](KorvuEnv_ptr env) { return run(env, args); });
}

int main(int argc, char** argv) {
  return driver_main(argc, argv, run_once);
}
