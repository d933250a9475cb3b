// zemo-scale: times the zemo reader and writer on a generated model of
// about the given number of lines (default 100000: long sections, long
// lists, a case nest of depth lines/10), at half and at full size to show
// how time grows, against the SMV reader on the same model without its
// hybrid sections, in one run.
// Usage: zemo_scale [lines]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/hrc/dumpers/HrcDumperZemo.h"
#include "senvil/core/parser/SenvilParser.h"
#include "senvil/core/senvil.h"
#include "tabri/core/tabri.h"

namespace {

// The common part of both texts, then (zemo only) the hybrid sections.
std::string generate(int lines, bool hybrid) {
  char path[] = "/tmp/zemo_scaleXXXXXX";
  const int fd = mkstemp(path);
  FILE* f = fdopen(fd, "w");
  const int vars = lines / 2;
  const int depth = lines / 10;
  fprintf(f, "MODULE main\nVAR\n");
  for (int i = 0; i < vars; ++i) fprintf(f, "  v%d : 0..15;\n", i);
  fprintf(f, "DEFINE\n");
  for (int i = 1; i < lines / 5; ++i) fprintf(f, "  d%d := (v%d + 1) mod 16 = v%d;\n", i, i, i - 1);
  fprintf(f, "INVAR\n");
  for (int i = 0; i < depth; ++i) fprintf(f, "case v%d = %d : \n", i, i % 16);
  fprintf(f, "TRUE");
  for (int i = 0; i < depth; ++i) fprintf(f, "; TRUE : FALSE; esac\n");
  fprintf(f, "\n");
  if (hybrid) {
    fprintf(f, "VAR x : continuous;\nEVENT e0");
    for (int i = 1; i < lines / 20; ++i) fprintf(f, ", e%d", i);
    fprintf(f, ";\nFLOW der(x) = 1\nURGENT x > 10\nHRELTLSPEC G x >= 0\n");
  }
  fclose(f);
  return path;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Times {
  double zemo_read = 0;
  double zemo_write = 0;
  double smv_read = 0;
};

Times run(KorvuEnv_ptr env, int lines) {
  Times t;
  const std::string zemo = generate(lines, true);
  const std::string smv = generate(lines, false);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const bool ok = ErrorMgr_protect(errors, [&] {
    auto start = std::chrono::steady_clock::now();
    node_ptr modules = nullptr;
    if (SenvilParser_ReadZemoFromFile(env, zemo.c_str(), &modules) != 0) return;
    t.zemo_read = seconds_since(start);
    start = std::chrono::steady_clock::now();
    SenvilHrcNode_ptr root = SenvilHrc_from_parse_tree(env, modules);
    SenvilHrc_write_zemo(root, fopen("/dev/null", "w"));
    SenvilHrcNode_destroy_recur(root);
    t.zemo_write = seconds_since(start);
    start = std::chrono::steady_clock::now();
    if (Parser_ReadSMVFromFile(env, smv.c_str()) != 0) return;
    t.smv_read = seconds_since(start);
  });
  unlink(zemo.c_str());
  unlink(smv.c_str());
  if (!ok) {
    fprintf(stderr, "zemo_scale: the generated model of %d lines does not read\n", lines);
    exit(1);
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? atoi(argv[1]) : 100000;
  static FP_V_E pairs[][2] = {
      {AddonsCore_Init, AddonsCore_Quit}, {Tabri_Init, Tabri_Quit}, {Senvil_init, Senvil_quit}};
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, pairs, 3);
  // The walks recurse on the case nest, as on the main flow of the program.
  Times half;
  Times full;
  KorvuCore_run_on_large_stack([&] {
    half = run(env, lines / 2);
    full = run(env, lines);
  });
  printf("lines %d: zemo read %.3f s, zemo build+write %.3f s, smv read %.3f s\n", lines,
         full.zemo_read, full.zemo_write, full.smv_read);
  printf("growth from %d lines: read x%.2f, write x%.2f (x2 is linear)\n", lines / 2,
         full.zemo_read / half.zemo_read, full.zemo_write / half.zemo_write);
  printf("zemo read / smv read: %.2f (goal at most 2)\n", full.zemo_read / full.smv_read);
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return 0;
}
