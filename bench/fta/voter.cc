// Growth of the safety analyses on a K-out-of-N voter (the failure: K or
// more of N frozen faults), for N = 8 to 20 or the sizes given:
//
//   fta-voter K [N...]
//
// One row per N: the minimal cut sets (C(N, K)), the nodes of the top
// event's decision diagram, the seconds of the cut-set enumeration, of the
// tree and of the probability step, and the enumeration time per cut set
// and variable and the probability time per diagram node, which stay flat
// when both steps grow linearly.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fenk/core/fenk.h"
#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saCutSets.h"
#include "fenk/core/sa/saFaultTree.h"
#include "fenk/core/sa/saOpt.h"
#include "fenk/core/sa/saProb.h"
#include "fenk/core/sa/saVars.h"
#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"

namespace {

// The steady clock never goes back, so a clock adjustment during a run cannot distort an interval.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// For K = 2 and N = 3 the model holds f0, f1 and f2 and defines failed as count(f0, f1, f2) >= 2.
// Both streams close when the function returns, so the text is complete on disk before run_one
// reads it. Each call overwrites the files of the previous size.
void write_voter(const std::string& dir, int k, int n) {
  std::ofstream smv(dir + "/voter.smv");
  smv << "MODULE main\nFROZENVAR\n";
  for (int i = 0; i < n; ++i) smv << "  f" << i << " : boolean;\n";
  smv << "DEFINE failed := count(";
  for (int i = 0; i < n; ++i) smv << (i > 0 ? ", " : "") << "f" << i;
  smv << ") >= " << k << ";\nINVARSPEC !failed\n";
  std::ofstream task(dir + "/voter.xml");
  task << "<travine><fmlist>\n";
  // Each fault mode must carry the name of a model variable. A frozen variable keeps its initial
  // value, so it can serve as its own history variable.
  for (int i = 0; i < n; ++i) {
    // The addition binds tighter than <<, so one digit from 1 to 9 follows "0.0": f0 gets 0.01, f8
    // gets 0.09 and f9 starts again at 0.01.
    task << "<fm name=\"f" << i << "\" nominal_value=\"FALSE\" probability=\"0.0" << 1 + i % 9
         << "\" history=\"f" << i << "\"/>\n";
  }
  task << "</fmlist></travine>\n";
}

// Each size builds its own environment and shuts it down at the end, so no row starts from the
// diagrams of an earlier one.
void run_one(const std::string& dir, int k, int n) {
  static FP_V_E funs[][2] = {{AddonsCore_Init, AddonsCore_Quit}, {FENK_init, FENK_quit}};
  write_voter(dir, k, n);
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, funs, 2);
  OptsHandler_ptr opts = node_env_options(env);
  const std::string model = dir + "/voter.smv";
  set_input_file(opts, model.c_str());
  set_sa_travine_task_file(opts, (dir + "/voter.xml").c_str());
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    // The steps depend on each other in this order, and || stops at the first one that returns
    // nonzero. All of this happens before the first clock reading, so no column includes model
    // building.
    if (Parser_read_model(env, nullptr) != 0 || CompileFlatten_flatten_smv(env, true) != 0 ||
        Compile_encode_variables(env, nullptr, false) != 0 || Compile_create_flat_model(env) != 0 ||
        Compile_build_model(env, -1) != 0 || TRAVINE_read_task_file(env) != 0) {
      fprintf(stderr, "fta-voter: the model does not build\n");
      exit(1);
    }
    auto* nodes = node_env_node_mgr(env);
    // The top event is looked up as a DOT node with a null left side over the ATOM of its name,
    // since failed is defined directly in main.
    node_ptr failed = NodeMgr_find_node(
        nodes, DOT, nullptr,
        NodeMgr_find_node(
            nodes, ATOM,
            reinterpret_cast<node_ptr>(UStringMgr_find_string(utils_env_string_mgr(env), "failed")),
            nullptr));
    auto* fsm = fsm_env_bdd_fsm(env);
    set_verbose_level(opts, 1);  // no progress marks
    auto start = std::chrono::steady_clock::now();
    const auto cutsets = ComputeFaultsDeps_DBDD(env, fsm, failed, is_failure_var);
    const double t_enum = seconds_since(start);
    start = std::chrono::steady_clock::now();
    TaskInfo_ptr task = TRAVINE_get_task_info(env);
    // The tree is built from the cut sets already enumerated, so its time excludes the
    // enumeration.
    FaultTree_ptr root = generate_fault_tree(env, task, cutsets, "failed", true, false);
    const double t_tree = seconds_since(start);
    start = std::chrono::steady_clock::now();
    int add_nodes = 0;
    // The call also fills add_nodes, the divisor of the prob/node column.
    const double p = Sa_compute_ft_probability(env, task, root, true, &add_nodes);
    const double t_prob = seconds_since(start);
    // For K = 2 and N = 8 there are 28 cut sets, so the enumeration time is divided by 28 * 8 =
    // 224.
    const double per_cut = t_enum / (static_cast<double>(cutsets.size()) * n);
    printf("%3d %3d %10zu %10d %10.4f %10.4f %10.4f %12.3e %12.3e %12.4e\n", k, n, cutsets.size(),
           add_nodes, t_enum, t_tree, t_prob, per_cut, t_prob / add_nodes, p);
    // The tree was generated within this environment, so it is freed before the shutdown below.
    ft_free(&root);
  });
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: fta-voter K [N...]\n");
    return 2;
  }
  const int k = atoi(argv[1]);
  // mkdtemp replaces the X characters in place, so the template must be a writable array and not a
  // string literal.
  char tmpl[] = "/tmp/fta-voter-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  printf("%3s %3s %10s %10s %10s %10s %10s %12s %12s %12s\n", "K", "N", "cut sets", "ADD nodes",
         "enum s", "tree s", "prob s", "enum/(cs*N)", "prob/node", "probability");
  if (argc > 2) {
    for (int i = 2; i < argc; ++i) run_one(dir, k, atoi(argv[i]));
  } else {
    for (int n = 8; n <= 20; ++n) run_one(dir, k, n);
  }
  // All sizes share these two file names, so removing them once empties the directory, as rmdir
  // requires.
  std::remove((dir + "/voter.smv").c_str());
  std::remove((dir + "/voter.xml").c_str());
  rmdir(dir.c_str());
  return 0;
}
