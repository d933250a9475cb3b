// Boolean incremental SBMC of a counter over 0..D: "G c != D" fails first at
// bound D, and "G (c = 0 -> F c = 1)" holds, so its run goes through every
// bound to D. For DEPTH/4, DEPTH/2 and DEPTH it prints the processor milliseconds
// of each, with and without virtual unrolling: the tableau's builders run
// once per bound.
//
//   sbmc-scale [DEPTH]      (default 40)

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/sbmc/sbmcBmcInc.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/StreamMgr.h"
#include "bench/smv_text.h"

namespace {

void hrc_init(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_HRC_HIERARCHY)) Hrc_init(env);
}

double cpu_ms() {
  return 1000.0 * static_cast<double>(clock()) / CLOCKS_PER_SEC;
}

// A counter over 0..depth from 0, back to 0 after depth.
std::string counter(int depth) {
  const std::string top = std::to_string(depth);
  return "MODULE main\nVAR c : 0.." + top + ";\nASSIGN init(c) := 0;\nnext(c) := (c + 1) mod " +
         std::to_string(depth + 1) + ";\n";
}

}  // namespace

int main(int argc, char** argv) {
  const int depth = argc > 1 ? atoi(argv[1]) : 40;
  const std::string text = counter(depth);
  static FP_V_E pairs[][2] = {{hrc_init, Hrc_quit}};
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, pairs, 1);
  auto* opts = node_env_options(env);
  unset_counter_examples(opts);
  // The engine's progress lines are not what is measured.
  StreamMgr_set_output_stream(node_env_streams(env), fopen("/dev/null", "w"));

  if (!bench_read_smv_text(env, text) || Compile_encode_variables(env, nullptr, false) != 0 ||
      Compile_build_model(env, -1) != 0 || Compile_create_boolean_model(env) != 0 ||
      Bmc_Pkg_bmc_setup(env, false) != 0) {
    return 1;
  }
  auto* st = compile_env_symb_table(env);
  auto* nodes = node_env_node_mgr(env);
  const std::string violated = "G c != " + std::to_string(depth);
  printf("%-28s %6s %8s %10s %8s\n", "property", "bound", "virtual", "ms", "verdict");
  for (const std::string& spec : {violated, std::string("G (c = 0 -> F c = 1)")}) {
    for (int d : {depth / 4, depth / 2, depth}) {
      for (bool virtual_unrolling : {false, true}) {
        node_ptr e = Compile_compile_spec_from_string(env, st, spec.c_str(), Prop_Ltl);
        Prop_ptr prop =
            Prop_create_partial(env, NodeMgr_find_node(nodes, CONTEXT, nullptr, e), Prop_Ltl);
        Prop_set_status(prop, Prop_Unchecked);
        const double start = cpu_ms();
        Sbmc_zigzag_incr(env, prop, d, virtual_unrolling, false);
        const double ms = cpu_ms() - start;
        printf("%-28s %6d %8s %10.1f %8s\n", spec == violated ? "G c != DEPTH" : spec.c_str(), d,
               virtual_unrolling ? "yes" : "no", ms,
               Prop_get_status(prop) == Prop_False ? "false" : "?");
        Prop_destroy(prop);
      }
    }
  }
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return 0;
}
