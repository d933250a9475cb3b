// Core extraction on growing random LTL formulas: each node of the formula
// tree is tried at most once per pass, so the satisfiability checks must be
// at most the nodes plus the initial check.
//
//   core-checks [NODES ...]
//
// For each size (default 50 100 200 400) two formulas over ten free Boolean
// variables, with at most twelve temporal operators in the random part: an
// unsatisfiable one (a random conjunction holding "G v0 & F !v0"),
// weakened, and a satisfiable one, strengthened. Prints
// the tree's nodes, the checks made, the checks per node and the seconds;
// the core is checked again (same verdict). Exit status 1 when a run makes
// more checks than nodes plus one, or a core changes the verdict.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/cores/CoreExtractor.h"
#include "tabri/core/tabri.h"

namespace {

void hrc_init(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_HRC_HIERARCHY)) Hrc_init(env);
}

const int kVars = 10;
const int kTemporal = 12;

// A random formula of about `nodes` tree nodes with at most `temporal`
// temporal operators: each one costs the BDD checker a tableau variable, so
// the formula stays mostly propositional.
std::string random_formula(std::mt19937& rng, int nodes, int& temporal) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  if (nodes <= 2) {
    const std::string v = "v" + std::to_string(pick(kVars));
    return nodes == 2 ? "!" + v : v;
  }
  const int kind = pick(8);
  if (kind < 3 && temporal > 0) {
    --temporal;
    const char* ops[] = {"G (", "F (", "X ("};
    return ops[kind] + random_formula(rng, nodes - 1, temporal) + ")";
  }
  const int left = 1 + pick(nodes - 2);
  const bool until = kind == 3 && temporal > 0;
  if (until) --temporal;
  const char* op = until ? " U " : (kind % 2 == 0 ? " & " : " | ");
  return "(" + random_formula(rng, left, temporal) + op +
         random_formula(rng, nodes - 1 - left, temporal) + ")";
}

// Lines of the log that announce a satisfiability check.
int checks_logged(FILE* log) {
  fflush(log);
  rewind(log);
  int count = 0;
  char line[4096];
  const std::string mark = "=> Satisfiability check";
  while (fgets(line, sizeof(line), log) != nullptr) {
    if (std::string(line).rfind(mark, 0) == 0) ++count;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(atoi(argv[i]));
  if (sizes.empty()) sizes = {50, 100, 200, 400};

  static FP_V_E pairs[][2] = {{hrc_init, Hrc_quit}, {Tabri_Init, Tabri_Quit}};
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, pairs, 2);
  auto* opts = node_env_options(env);

  char path[] = "/tmp/core_checksXXXXXX";
  const int fd = mkstemp(path);
  std::string model = "MODULE main\nVAR\n";
  for (int i = 0; i < kVars; ++i) model += "  v" + std::to_string(i) + " : boolean;\n";
  if (fd < 0 || write(fd, model.data(), model.size()) != static_cast<ssize_t>(model.size())) {
    fprintf(stderr, "cannot write the model\n");
    return 1;
  }
  close(fd);
  set_input_file(opts, path);
  int status = 0;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (Parser_ReadSMVFromFile(env, path) != 0) return;
    cmp_struct_set_read_model(Compile_get_state(env));
    if (CompileFlatten_flatten_smv(env, false) != 0) return;
    if (Compile_encode_variables(env, nullptr, false) != 0) return;
    if (Compile_build_model(env, -1) != 0) return;
    // The checks' own messages and warnings would hide the table.
    StreamMgr_ptr streams = node_env_streams(env);
    StreamMgr_set_output_stream(streams, fopen("/dev/null", "w"));
    StreamMgr_set_error_stream(streams, fopen("/dev/null", "w"));
    FILE* log = tmpfile();
    Logger_destroy(static_cast<Logger_ptr>(
        KorvuEnv_set_or_replace_value(env, ENV_LOGGER, Logger_create(log))));
    auto* st = compile_env_symb_table(env);
    std::mt19937 rng(7);
    printf("%6s %-7s %7s %7s %11s %9s\n", "nodes", "kind", "tree", "checks", "checks/node",
           "seconds");
    for (int size : sizes) {
      for (bool unsat : {true, false}) {
        int temporal = kTemporal;
        const std::string text = unsat
                                     ? "(G v0 & F !v0) & " + random_formula(rng, size - 7, temporal)
                                     : random_formula(rng, size, temporal);
        node_ptr e = Compile_FlattenSexp(
            st, Compile_compile_spec_from_string(env, st, text.c_str(), Prop_Ltl), nullptr);
        Cnode_ptr tree = property_utils_build_cformula(env, e, nullptr, false, false);
        const unsigned tree_nodes = Cnode_get_size(tree);
        Cores_Cnode_destroy_tree(tree);
        const int before = cores_ltl_utils_sat_check(env, e, nullptr);
        Prop_ptr prop = Prop_create_partial(env, e, Prop_Ltl);
        set_verbose_level(opts, 2);
        checks_logged(log);
        if (ftruncate(fileno(log), 0) != 0) return;
        rewind(log);
        const auto start = std::chrono::steady_clock::now();
        node_ptr core = Cores_CoreExtractor_ExtractCore(env, prop, CORES_OPT_AUTO_ALGORITHM,
                                                        WORKING_LIST_FIFO, CORES_WEAKEN, 1, -1);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        set_verbose_level(opts, 0);
        const int checks = checks_logged(log);
        printf("%6d %-7s %7u %7d %11.3f %9.3f\n", size,
               before == CORES_UNSAT ? "weaken" : "strength", tree_nodes, checks,
               static_cast<double>(checks) / tree_nodes, seconds);
        if (core == nullptr || cores_ltl_utils_sat_check(env, core, nullptr) != before) {
          printf("  the core changed the verdict\n");
          status = 1;
        }
        if (static_cast<unsigned>(checks) > tree_nodes + 1) {
          printf("  more checks than nodes and the initial check\n");
          status = 1;
        }
        Prop_destroy(prop);
        fflush(stdout);
      }
    }
  });
  unlink(path);
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return ok ? status : 1;
}
