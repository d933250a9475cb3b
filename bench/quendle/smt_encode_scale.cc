// Translation of a wide integer model's unrolling into solver terms, at
// growing depths: every expression node is translated once per time step,
// so the time per step must stay flat as the depth grows.
//
//   smt-encode-scale [VARS] [DEPTH]
//
// The model has VARS integer variables (default 100), each stepping from
// its neighbour. For the depths DEPTH/8, DEPTH/4, DEPTH/2 and DEPTH
// (default 200) it prints the processor milliseconds of the translation,
// the milliseconds per step, the translations memoised (each node is
// translated once), the lookups the memo answered and the timed variables
// declared. Nothing is solved: integer arithmetic is translated
// only. Last, a sum nested 10^6 deep is translated and decoded on a thread
// with a large stack, as the program's main flow runs: the time of each
// and the error text, if the walk was refused.

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "bench/smv_text.h"

namespace {

void hrc_init(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_HRC_HIERARCHY)) Hrc_init(env);
}

std::string model(int vars) {
  std::string text = "MODULE main\nVAR\n";
  for (int i = 0; i < vars; ++i) text += "  x" + std::to_string(i) + " : integer;\n";
  text += "INIT\n  x0 = 0\nTRANS\n  TRUE";
  for (int i = 0; i < vars; ++i) {
    text += " & next(x" + std::to_string(i) + ") = x" + std::to_string((i + vars - 1) % vars) +
            " + " + std::to_string(i % 3 + 1);
  }
  return text + "\n";
}

// Runs f on a thread whose stack is reserved large (pages are only touched
// as deep as the walk goes).
bool run_on_large_stack(const std::function<void()>& f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t{4} << 30);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  const bool started =
      pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&f)) == 0;
  pthread_attr_destroy(&attr);
  return started && pthread_join(thread, nullptr) == 0;
}

double cpu_ms() {
  return 1000.0 * static_cast<double>(clock()) / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv) {
  const int vars = argc > 1 ? atoi(argv[1]) : 100;
  const int depth = argc > 2 ? atoi(argv[2]) : 200;
  static FP_V_E pairs[][2] = {{hrc_init, Hrc_quit}};
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, pairs, 1);
  Quendle_init_opt(env);

  if (!bench_read_smv_text(env, model(vars))) return 1;
  FsmBuilder_ptr builder = FsmBuilder_create(env);
  SexpFsm_ptr sexp = bench_scalar_sexp_fsm(env, builder);
  auto* st = compile_env_symb_table(env);
  auto* bdd_enc = enc_env_bdd_encoder(env);

  printf("%8s %10s %12s %12s %12s %12s\n", "depth", "ms", "ms/step", "memoised", "cache hits",
         "timed vars");
  for (int d : {depth / 8, depth / 4, depth / 2, depth}) {
    // A fresh encoder per depth: the whole unrolling is translated anew.
    BroxEnc_ptr enc = brox_bmc_new_encoder(bdd_enc);
    const double start = cpu_ms();
    BroxEnc_expr_to_term(enc, BroxBmc_Model_GetPathWithInit(enc, sexp, d));
    const double ms = cpu_ms() - start;
    printf("%8d %10.1f %12.3f %12zu %12zu %12zu\n", d, ms, ms / d, enc->expr_term_cache.size(),
           enc->expr_term_cache_hits, enc->timed_terms.size());
    BroxEnc_destroy(enc);
  }

  const int nesting = 1000000;
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr deep =
      Compile_FlattenSexp(st, Compile_compile_nextwff_from_string(env, st, "x0"), nullptr);
  for (int k = 0; k < nesting; ++k)
    deep = ExprMgr_plus(exprs, deep, ExprMgr_number(exprs, k % 7 + 1));
  BroxEnc_ptr enc = brox_bmc_new_encoder(bdd_enc);
  double translate_ms = -1, decode_ms = -1;
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const bool ran = run_on_large_stack([&] {
    ErrorMgr_protect(errors, [&] {
      double start = cpu_ms();
      brox_term t = BroxEnc_expr_to_term(enc, deep);
      translate_ms = cpu_ms() - start;
      start = cpu_ms();
      BroxEnc_term_to_untimed_expr_optimized(enc, t);
      decode_ms = cpu_ms() - start;
    });
  });
  printf("nesting %d: %s, translated in %.1f ms, decoded in %.1f ms (-1: refused)\n", nesting,
         ran ? "ran" : "no thread", translate_ms, decode_ms);
  BroxEnc_destroy(enc);
  SexpFsm_destroy(sexp);
  FsmBuilder_destroy(builder);
  Enc_quit_encodings(env);
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return 0;
}
