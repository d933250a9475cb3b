// SMT bounded model checking of counters over integers and reals: a
// violation at depth DEPTH found by zigzag, by incremental falsification and
// by incremental SBMC of the same invariant under G, on one encoder each. For DEPTH/4, DEPTH/2 and
// DEPTH it prints the processor milliseconds and the formulas left asserted in the solver, which
// must grow linearly with the bound: each bound asserts only its increment, and the encoder is
// never rebuilt.
//
//   smtbmc-scale [DEPTH]      (default 40)

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/StreamMgr.h"
#include "smtsolver/api/quendle.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcInc.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcBmcInc.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "korvu/core/node/node_env.h"
#include "bench/smv_text.h"

namespace {

void hrc_init(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_HRC_HIERARCHY)) Hrc_init(env);
}

const char* const kModel =
    "MODULE main\nVAR x : integer; r : real; y : integer;\n"
    "ASSIGN init(x) := 0; init(r) := 0; init(y) := 0;\n"
    "next(x) := x + 1; next(r) := r + 1; next(y) := y + 2;\n";

double cpu_ms() {
  return 1000.0 * static_cast<double>(clock()) / CLOCKS_PER_SEC;
}

size_t asserted(BroxEnc_ptr enc) {
  size_t n = 0;
  brox_term* terms = brox_get_asserted_formulas(BroxEnc_get_environment(enc), &n);
  brox_free(terms);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const int depth = argc > 1 ? atoi(argv[1]) : 40;
  static FP_V_E pairs[][2] = {{hrc_init, Hrc_quit}};
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, pairs, 1);
  Quendle_init_opt(env);
  auto* opts = node_env_options(env);
  unset_counter_examples(opts);
  // The engines' progress lines are not what is measured.
  auto* streams = node_env_streams(env);
  StreamMgr_set_output_stream(streams, fopen("/dev/null", "w"));

  if (!bench_read_smv_text(env, kModel)) return 1;
  TabriCompilePkg_init(env);
  FsmBuilder_ptr builder = FsmBuilder_create(env);
  SexpFsm_ptr sexp = bench_scalar_sexp_fsm(env, builder);
  auto* st = compile_env_symb_table(env);
  auto* bdd_enc = enc_env_bdd_encoder(env);
  KorvuEnv_set_value(env, ENV_SEXP_FSM, sexp);

  auto* nodes = node_env_node_mgr(env);
  printf("%-24s %6s %10s %10s %8s\n", "invariant", "bound", "ms", "asserted", "verdict");
  for (const char* var : {"x", "r", "y"}) {
    for (int d : {depth / 4, depth / 2, depth}) {
      // y steps by 2: its violation sits at the same depth as the others'.
      const int limit = var[0] == 'y' ? 2 * d : d;
      const std::string inv = std::string(var) + " < " + std::to_string(limit);
      for (const char* engine : {"zigzag", "falsification-inc", "sbmc"}) {
        const std::string name = engine;
        node_ptr e = Compile_FlattenSexp(
            st, Compile_compile_simpwff_from_string(env, st, inv.c_str()), nullptr);
        if (name == "sbmc") e = NodeMgr_find_node(nodes, G, e, nullptr);
        Prop_ptr prop = Prop_create_partial(env, e, name == "sbmc" ? Prop_Ltl : Prop_Invar);
        Prop_set_status(prop, Prop_Unchecked);
        BroxEnc_ptr enc = brox_bmc_new_encoder(bdd_enc);
        const double start = cpu_ms();
        if (name == "zigzag") {
          BroxBmc_SolveInvar_ZigZag(env, prop, enc, d);
        } else if (name == "sbmc") {
          Brox_Sbmc_zigzag_incr(env, enc, prop, d, true, false);
        } else {
          BroxBmc_SolveInvar_falsification_incremental(env, enc, prop, d, 1);
        }
        const double ms = cpu_ms() - start;
        printf("%-24s %6d %10.1f %10zu %8s  %s\n", inv.c_str(), d, ms, asserted(enc),
               Prop_get_status(prop) == Prop_False ? "false" : "?", engine);
        BroxEnc_destroy(enc);
        Prop_destroy(prop);
      }
    }
  }
  KorvuEnv_remove_value(env, ENV_SEXP_FSM);
  SexpFsm_destroy(sexp);
  FsmBuilder_destroy(builder);
  Enc_quit_encodings(env);
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return 0;
}
