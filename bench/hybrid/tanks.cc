// The hybrid pipeline on rings of synchronised tanks.
//
//   tanks [N]...
//
// For each N (default 1 2 4 8 16 32) it writes a ring of N tanks whose
// levels rise at rate 1 up to 10 and fall back to 0, neighbours turning
// together, and prints the CPU seconds of the translation (discretisation,
// asynchronous to synchronous, network to monolithic) and that time per
// tank, which must stay flat (linear growth). For N up to 8 it then runs
// SMT bounded model checking of G (p0.x <= 10) at every depth up to 10 on
// the monolithic model, writes the same unrollings as SMT-LIB 2 and times
// z3 on them side by side (z3 skipped when absent; the goal is a ratio of
// at most 3), and for N up to 6 prints the
// k-zeno verdicts of G (p0.x <= 10) (true) and G (p0.x <= 5) (false).
//
// Measured on the release tree (2026-12-20, `tanks 1 2 3 4 5 6 7 8`, then
// 16 32 64 for the translation alone):
//
//   N               1     2     3     4     5     6     7     8
//   bmc10 / z3   0.05  0.06  0.09  0.11  0.15  0.17  0.22  0.24
//   k-zeno s    0.055 0.076 0.082 0.112 0.095 0.179     -     -
//
// every k-zeno verdict as expected (G (p0.x <= 10) true, G (p0.x <= 5)
// false); translation 1.0-1.4 ms per tank from N = 4 to 64 (linear).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/senvil.h"
#include "senvil/core/translate/SenvilKZeno.h"
#include "senvil/core/translate/SenvilLtlBounds.h"
#include "senvil/core/translate/SenvilMcWrapper.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

std::string ring(int n) {
  std::string text = "MODULE main\nVAR\n";
  for (int i = 0; i < n; ++i) text += "  p" + std::to_string(i) + " : Tank;\n";
  // Two tanks share one synchronisation; a ring of more has one per pair
  // of neighbours.
  for (int i = 0; n > 1 && i < (n == 2 ? 1 : n); ++i)
    text += "SYNC p" + std::to_string(i) + ", p" + std::to_string((i + 1) % n) +
            " EVENTS turn, turn;\n";
  return text +
         "LTLSPEC G (p0.x <= 10)\nLTLSPEC G (p0.x <= 5)\n"
         "MODULE Tank\nVAR\n  x : continuous;\n  up : boolean;\nEVENT turn;\n"
         "INIT x = 0 & up\nINVAR x >= 0 & x <= 10\n"
         "FLOW (up -> der(x) = 1) & (!up -> der(x) = -1)\nTRANS next(x) = x\n"
         "TRANS next(up) = case up & x = 10 : FALSE; !up & x = 0 : TRUE; TRUE : up; esac\n";
}

double cpu_seconds() {
  return static_cast<double>(clock()) / CLOCKS_PER_SEC;
}

double wall_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Model {
  KorvuEnv_ptr env;
  SenvilTranslateComp_ptr chain;
};

// Reads, compiles and translates the ring; the seconds of the translation.
double translate(Model& m, const std::string& path, bool kzeno) {
  m.env = tesk_lib_env_create();
  set_input_file(node_env_options(m.env), path.c_str());
  bool ok = SenvilParseFile(m.env, SenvilCompile_get_compile_struct(m.env), path.c_str()) == 0 &&
            SenvilCompileModel(m.env, SenvilCompile_get_compile_struct(m.env), false) == 0;
  const double start = cpu_seconds();
  ok = ok &&
       SenvilTranslate_discretize(m.env, SENVIL_UNTIME_GLOBAL, false, kzeno, kzeno, false, false, 0,
                                  0, 0, true) == 0 &&
       SenvilTranslate_async2sync(m.env, false, true) == 0 &&
       SenvilTranslate_net2mono(m.env, false) == 0;
  const double seconds = cpu_seconds() - start;
  if (!ok) {
    fprintf(stderr, "tanks: the ring does not translate\n");
    exit(1);
  }
  m.chain = SenvilTranslate_get_src2mono(m.env);
  return seconds;
}

void release(Model& m) {
  SenvilTranslateComp_destroy(m.chain);
  tesk_lib_env_destroy(m.env);
}

Prop_ptr property(KorvuEnv_ptr env, int which) {
  NodeList_ptr props = PropDbAccessor_get_props_of_type(SenvilProp_get_db_accessor(env), Prop_Ltl);
  ListIter_ptr it = NodeList_get_first_iter(props);
  for (int i = 0; i < which; ++i) it = ListIter_get_next(it);
  auto* prop = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
  NodeList_destroy(props);
  return prop;
}

// Seconds of our bounded check of G (p0.x <= 10) up to depth 10, then of z3
// on the same unrollings (negative without z3).
void bmc_against_z3(Model& m, const std::string& dir, double* ours, double* z3) {
  SenvilTranslateBase_ptr chain = SENVIL_TRANSLATE_BASE(m.chain);
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(chain);
  auto* fsm = static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(chain));
  // The property that holds: every depth up to 10 is solved, by both.
  Prop_ptr image = SenvilTranslateBase_trans_prop(chain, property(m.env, 0));
  Prop_set_scalar_sexp_fsm(image, fsm);
  StreamMgr_ptr streams = node_env_streams(dst);
  FILE* saved = StreamMgr_reset_output_stream(streams);
  const std::string tmpl = dir + "/bmc_@k";
  double start = wall_seconds();
  ErrorMgr_protect(node_env_error_mgr(dst), [&] {
    Prop_ptr partial = Prop_create_partial(dst, Prop_get_expr_core(image), Prop_Ltl);
    Prop_set_scalar_sexp_fsm(partial, fsm);
    Quendle_bmc_check_ltl(dst, partial, 10, Bmc_Utils_GetAllLoopbacks(), -1, false, 0, nullptr);
    Prop_destroy(partial);
  });
  *ours = wall_seconds() - start;
  ErrorMgr_protect(node_env_error_mgr(dst), [&] {
    Prop_ptr partial = Prop_create_partial(dst, Prop_get_expr_core(image), Prop_Ltl);
    Prop_set_scalar_sexp_fsm(partial, fsm);
    Quendle_bmc_check_ltl(dst, partial, 10, Bmc_Utils_GetAllLoopbacks(), -1, true,
                          BROX_DUMP_SMTLIB2, tmpl.c_str());
    Prop_destroy(partial);
  });
  StreamMgr_set_output_stream(streams, saved);
  *z3 = -1;
  if (system("command -v z3 > /dev/null 2>&1") != 0) return;
  start = wall_seconds();
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string cmd = "z3 " + entry.path().string() + " > /dev/null 2>&1";
    if (system(cmd.c_str()) == -1) return;
  }
  *z3 = wall_seconds() - start;
}

const char* verdict(Prop_ptr prop) {
  switch (Prop_get_status(prop)) {
    case Prop_True:
      return "true";
    case Prop_False:
      return "false";
    default:
      return "unknown";
  }
}

void kzeno_verdicts(Model& m) {
  SenvilKZenoWrap_ptr wrapper = SenvilKZenoWrap_create(
      m.chain, SENVIL_MODEL_HYBRID, SENVIL_BOUNDS_ONE, false, true, 20, 20, 0, 1);
  FILE* out = StreamMgr_reset_output_stream(node_env_streams(m.env));
  Prop_ptr full = property(m.env, 0);
  Prop_ptr half = property(m.env, 1);
  const double start = cpu_seconds();
  ErrorMgr_protect(node_env_error_mgr(m.env), [&] {
    SenvilMcWrapper_call_mc(SENVIL_MC_WRAPPER(wrapper), full);
    SenvilMcWrapper_call_mc(SENVIL_MC_WRAPPER(wrapper), half);
  });
  StreamMgr_set_output_stream(node_env_streams(m.env), out);
  printf("  kzeno: G (p0.x <= 10) %s, G (p0.x <= 5) %s, %.3f s\n", verdict(full), verdict(half),
         cpu_seconds() - start);
  SenvilKZenoWrap_destroy(wrapper);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(atoi(argv[i]));
  if (sizes.empty()) sizes = {1, 2, 4, 8, 16, 32};
  printf("%6s %12s %12s %10s %10s %8s\n", "tanks", "translate s", "per tank ms", "bmc10 s", "z3 s",
         "ratio");
  for (int n : sizes) {
    char dir[] = "/tmp/tanks-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
      perror("tanks");
      return 1;
    }
    const std::string path = std::string(dir) + "/ring.zemo";
    FILE* f = fopen(path.c_str(), "w");
    fputs(ring(n).c_str(), f);
    fclose(f);
    Model m{};
    const double t = translate(m, path, false);
    double ours = -1, z3 = -1;
    if (n <= 8) {
      const std::string dumps = std::string(dir) + "/dumps";
      std::filesystem::create_directory(dumps);
      bmc_against_z3(m, dumps, &ours, &z3);
    }
    printf("%6d %12.3f %12.3f %10.3f %10.3f %8.2f\n", n, t, 1000 * t / n, ours, z3,
           z3 > 0 ? ours / z3 : 0.0);
    release(m);
    if (n <= 6) {
      Model k{};
      translate(k, path, true);
      kzeno_verdicts(k);
      release(k);
    }
    std::filesystem::remove_all(dir);
  }
  return 0;
}
