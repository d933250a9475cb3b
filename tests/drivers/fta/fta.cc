// Test driver: the minimal cut sets and the fault tree of a model's failure.
//
//   fta [-e bdd|bmc|bmcbdd|param|hbmc|layered] [-k N] [-t task.xml] [-p] [-s]
//       [-O] [-o PREFIX] model.smv
//
// The failure is the violation of the model's first INVARSPEC (or of an
// LTLSPEC of the form G p); the faults are the histories of the task file.
// Engines: bdd (reachable failure states), bmc (paths of at most -k
// steps, by default the option bmc_length), bmcbdd (parameter regions by
// paths of at most -k steps, completed by the BDD search), hbmc (the model
// file is an HRELTL specification whose constraints are the failing runs,
// searched by SMT bounded model checking of at most -k steps), param (parameter regions
// completed by k-liveness, from -k steps on) and layered (the numbered
// report of the enumeration by number of faults, with probability bounds
// under -p).
// Prints one "cut set: " line per minimal cut set (names sorted), builds
// the tree and writes it under PREFIX (-p: with probabilities, -s: also
// the ".m" and ".py" probability functions). -O: after each cut set of
// two or more faults, the ordering graph of its orders of occurrence
// (state faults: frozen ones always occur together). Exit status 0 on success, 1
// on an error (reported), 2 on a bad command line.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "fenk/core/fenk.h"
#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saCutSets.h"
#include "fenk/core/sa/saFaultTree.h"
#include "fenk/core/sa/saLayered.h"
#include "fenk/core/sa/saOpt.h"
#include "fenk/core/sa/saOrdering.h"
#include "fenk/core/sa/saParam.h"
#include "fenk/core/sa/saProb.h"
#include "fenk/core/sa/saUtils.h"
#include "fenk/core/sa/saVars.h"
#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "korvu/shell/cmd/cmd.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/senvil.h"
#include "senvil/core/hreltl/HreltlDiscretizer.h"
#include "tabri/core/tabri.h"
#include "tests/drivers/core_env_run.h"
#include "tests/drivers/serve.h"

static void fta_no_quit(KorvuEnv_ptr) {}

static FP_V_E fta_funs[][2] = {
    {AddonsCore_Init, AddonsCore_Quit}, {Tabri_Init, Tabri_Quit},
    {Senvil_init, Senvil_quit},         {FENK_init, FENK_quit},
    {Cmd_init_cmd, Cmd_quit_cmd},       {cinit_AddCmd, fta_no_quit},
    {Opt_Cmd_init, fta_no_quit},
};

struct FtaArgs {
  std::string engine = "bdd";
  int bound = -1;  // the option bmc_length
  const char* task = nullptr;
  const char* prefix = "";
  const char* model = nullptr;
  bool probabilities = false;
  bool symbolic = false;
  bool orderings = false;
};

static bool parse_args(int argc, char** argv, FtaArgs* args) {
  int c = 0;
  while ((c = getopt(argc, argv, "e:k:t:psOo:")) != -1) {
    switch (c) {
      case 'e':
        args->engine = optarg;
        break;
      case 'k':
        args->bound = atoi(optarg);
        break;
      case 't':
        args->task = optarg;
        break;
      case 'p':
        args->probabilities = true;
        break;
      case 's':
        args->symbolic = true;
        break;
      case 'O':
        args->orderings = true;
        break;
      case 'o':
        args->prefix = optarg;
        break;
      default:
        return false;
    }
  }
  if (optind + 1 != argc) return false;
  args->model = argv[optind];
  return true;
}

// The failure condition: the negation of the first invariant (or of the
// body of the first G-formula LTL property); null when there is none.
static node_ptr failure_condition(KorvuEnv_ptr env) {
  auto* db = prob_env_prop_db(env);
  auto* st = compile_env_symb_table(env);
  auto* exprs = wff_env_expr_mgr(env);
  const int n = ProblemDbAccessor_count_problems(reinterpret_cast<ProblemDbAccessor_ptr>(db));
  for (int i = 0; i < n; ++i) {
    Prop_ptr prop = PropDbAccessor_get_prop_at_index(db, i);
    node_ptr e = Prop_get_flattened_expr(prop, st);
    if (Prop_get_type(prop) == Prop_Invar) return ExprMgr_not(exprs, e);
    if (Prop_get_type(prop) == Prop_Ltl && node_get_type(e) == G) {
      return ExprMgr_not(exprs, car(e));
    }
  }
  return nullptr;
}

// Prints the ordering graph of every cut set of two or more faults and
// puts the dynamic tree of its orderings in place of its static gate.
static void add_orderings(KorvuEnv_ptr env, BddFsm_ptr fsm, node_ptr condition, TaskInfo_ptr task,
                          const std::vector<std::vector<std::string>>& cutsets,
                          FaultTree_ptr root) {
  FaultTreeList_ptr gates = ft_get_children(root);
  int cfg_counter = static_cast<int>(cutsets.size());
  int gate_counter = 0;
  for (size_t i = 0; i < cutsets.size(); ++i) {
    if (cutsets[i].size() < 2) continue;
    std::vector<node_ptr> config;
    for (const std::string& name : cutsets[i]) {
      config.push_back(string2node(BddFsm_get_bdd_encoding(fsm), name));
    }
    const std::vector<SaOrdering> orderings =
        compute_orderings(env, fsm, condition, {config}).front();
    print_ordering_graph(env, nullptr, orderings);
    const std::string name = "fault_cfg_" + std::to_string(i + 1);
    FaultTree_ptr gate = ft_list_get(gates, static_cast<int>(i));
    if (gate == nullptr || name != ft_get_name(gate)) continue;
    FaultTree_ptr dynamic =
        PrimesSet2DynamicFT(task, orderings, cutsets[i], gate, &cfg_counter, &gate_counter);
    if (dynamic != gate) ft_free(&gate);
    ft_list_set_child(gates, static_cast<int>(i), dynamic);
  }
}

// The Boolean model and the bounded model checking set-up the parameter
// engines read.
static bool boolean_model(KorvuEnv_ptr env) {
  if (!cmp_struct_get_build_bool_model(Compile_get_state(env)) &&
      Compile_create_boolean_model(env) != 0) {
    return false;
  }
  return Bmc_Pkg_bmc_setup(env, false) == 0;
}

// The cut sets of the failure (eventually the condition) by parameter
// regions, completed by k-liveness; the search starts at the bound.
static std::optional<std::vector<std::vector<std::string>>> param_cutsets(KorvuEnv_ptr env,
                                                                          node_ptr condition,
                                                                          int bound) {
  if (!boolean_model(env)) return std::nullopt;
  set_bmc_pb_length(node_env_options(env), bound);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  auto* enc = enc_env_bdd_encoder(env);
  const std::vector<node_ptr> faults = get_failure_variables(env, enc, is_failure_var);
  node_ptr dnf = ComputeFaultsDeps_DPARAM(env, Wff_make_eventually(nodes, condition), bound,
                                          is_failure_var, 8, &faults);
  if (dnf == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "fta: no parameter region\n");
    return std::nullopt;
  }
  std::vector<std::vector<std::string>> sets;
  for (const std::vector<node_ptr>& cs : sa_region_cutsets(dnf)) {
    std::vector<std::string> names;
    for (node_ptr v : cs) {
      if (node_get_type(v) != NOT) names.push_back(my_sprint_node(env, v));
    }
    sets.push_back(names);
  }
  return minimal_cutsets(sets);
}

// The layered enumeration's own report, bounds and tree, written as the
// other engines' trees are.
static int run_layered(KorvuEnv_ptr env, const FtaArgs& args, node_ptr condition) {
  if (!boolean_model(env)) return 1;
  Prop_ptr prop = Prop_create_partial(env, condition, Prop_Invar);
  Prop_set_environment_fsms(env, prop);
  SaFaultTreeParamOpts opts;
  opts.probabilities = args.probabilities;
  opts.symbolic = args.symbolic;
  opts.file_base = args.prefix;
  if (args.bound >= 0) set_bmc_pb_length(node_env_options(env), args.bound);
  FaultTree_ptr root = nullptr;
  int status = 1;
  try {
    status = ComputeFaultTreeParam(env, prop, nullptr, opts, &root);
  } catch (...) {
    Prop_destroy(prop);
    throw;
  }
  Prop_destroy(prop);
  if (status != 0 || root == nullptr) return 1;
  status = Sa_print_ft(env, TRAVINE_get_task_info(env), root, args.prefix, args.probabilities,
                       false, args.symbolic, nullptr);
  ft_free(&root);
  return status;
}

// The cut sets of an HRELTL specification (the model file) whose
// constraints describe the failing runs.
static std::optional<std::vector<std::vector<std::string>>> hreltl_cutsets(KorvuEnv_ptr env,
                                                                           const FtaArgs& args,
                                                                           std::string* top) {
  std::ifstream in(args.model);
  std::stringstream text;
  text << in.rdbuf();
  if (!in || Hreltl_parser_read_from_string(env, text.str().c_str()) != 0) return std::nullopt;
  Hreltl_ptr spec = Hreltl_compile(env, Hreltl_parsed_tree());
  auto* st = compile_env_symb_table(env);
  HrcNode_set_symbol_table(HRC_NODE(spec), st);
  node_ptr dnf = nullptr;
  try {
    hreltl_declare_symbols(HRC_NODE(spec), st, false);
    hreltl_decide_fragment(spec);
    if (TRAVINE_read_task_file(env) != 0) {
      Hreltl_destroy(spec);
      return std::nullopt;
    }
    if (args.bound >= 0) set_bmc_pb_length(node_env_options(env), args.bound);
    dnf = ComputeFaultsDeps_HBMC(env, spec, is_failure_var);
    Oiter first = Hreltl_get_hreltl_properties_iter(spec);
    if (!Oiter_is_end(first))
      *top = my_sprint_node(env, car(static_cast<node_ptr>(Oiter_element(first))));
  } catch (...) {
    Hreltl_destroy(spec);
    throw;
  }
  Hreltl_destroy(spec);
  std::vector<std::vector<std::string>> sets;
  for (const std::vector<node_ptr>& cs : sa_region_cutsets(dnf)) {
    std::vector<std::string> names;
    for (node_ptr v : cs) names.push_back(my_sprint_node(env, v));
    sets.push_back(names);
  }
  return minimal_cutsets(sets);
}

// The cut sets, one line each, and the fault tree written under the prefix.
static int report(KorvuEnv_ptr env, const FtaArgs& args,
                  const std::vector<std::vector<std::string>>& cutsets, const std::string& top,
                  BddFsm_ptr fsm, node_ptr condition) {
  StreamMgr_ptr streams = node_env_streams(env);
  for (const auto& cs : cutsets) {
    std::string line = "cut set:";
    for (const std::string& v : cs) line += " " + v;
    StreamMgr_print_output(streams, "%s\n", line.c_str());
  }
  TaskInfo_ptr task = TRAVINE_get_task_info(env);
  FaultTree_ptr root =
      generate_fault_tree(env, task, cutsets, top.c_str(), args.probabilities, !args.orderings);
  if (args.orderings) add_orderings(env, fsm, condition, task, cutsets, root);
  const int status =
      Sa_print_ft(env, task, root, args.prefix, args.probabilities, false, args.symbolic, nullptr);
  ft_free(&root);
  return status;
}

static int run(KorvuEnv_ptr env, const FtaArgs& args) {
  StreamMgr_ptr streams = node_env_streams(env);
  if (args.engine != "bdd" && args.engine != "bmc" && args.engine != "bmcbdd" &&
      args.engine != "param" && args.engine != "layered" && args.engine != "hbmc") {
    StreamMgr_print_error(streams, "fta: engine \"%s\" is not available\n", args.engine.c_str());
    return 1;
  }
  OptsHandler_ptr opts = node_env_options(env);
  if (args.task != nullptr && !set_sa_travine_task_file(opts, args.task)) return 1;
  if (args.engine == "hbmc") {
    if (args.orderings) {
      StreamMgr_print_error(streams, "fta: -O needs a model, not an HRELTL specification\n");
      return 1;
    }
    std::string top;
    const auto found = hreltl_cutsets(env, args, &top);
    if (!found) return 1;
    return report(env, args, *found, top, nullptr, nullptr);
  }
  set_input_file(opts, args.model);
  if (Parser_read_model(env, nullptr) != 0 || CompileFlatten_flatten_smv(env, true) != 0 ||
      Compile_encode_variables(env, nullptr, false) != 0 || Compile_create_flat_model(env) != 0 ||
      Compile_build_model(env, -1) != 0) {
    return 1;
  }
  if (CheckModelBuilt(env, SA_ENGINE_BDD, true) != 0) return 1;
  node_ptr condition = failure_condition(env);
  if (condition == nullptr) {
    StreamMgr_print_error(streams, "fta: the model has no INVARSPEC nor G-formula LTLSPEC\n");
    return 1;
  }
  if (args.engine == "layered") return run_layered(env, args, condition);
  auto* fsm = fsm_env_bdd_fsm(env);
  const int bound = args.bound >= 0 ? args.bound : get_bmc_pb_length(opts);
  std::optional<std::vector<std::vector<std::string>>> found;
  if (args.engine == "bdd") {
    found = ComputeFaultsDeps_DBDD(env, fsm, condition, is_failure_var);
  } else if (args.engine == "bmc") {
    found = ComputeFaultsDeps_DBMC(env, Wff_make_eventually(node_env_node_mgr(env), condition),
                                   bound, is_failure_var);
  } else if (args.engine == "bmcbdd") {
    found = ComputeFaultsDeps_DBMC_BDD(env, fsm, condition, bound, is_failure_var);
  } else {
    found = param_cutsets(env, condition, bound);
  }
  if (!found) return 1;
  return report(env, args, *found, my_sprint_node(env, condition), fsm, condition);
}

static int run_once(int argc, char** argv) {
  FtaArgs args;
  if (!parse_args(argc, argv, &args)) {
    fprintf(stderr,
            "usage: fta [-e bdd|bmc|bmcbdd|param|hbmc|layered] [-k N] [-t task.xml] [-p] [-s] "
            "[-O] [-o PREFIX] model.smv\n");
    return 2;
  }
  return core_env_run(fta_funs, [&](KorvuEnv_ptr env) { return run(env, args); });
}

int main(int argc, char** argv) {
  return driver_main(argc, argv, run_once);
}
