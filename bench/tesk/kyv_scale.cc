// Reading and compiling kyv contract models against their size.
//
//   kyv-scale [-print] [N]...
//
// For each N (default 100 250 500 1000 2000) it generates a contract model
// of N component types: a binary tree of types rooted in the system, each
// type used once, every type with three input and three output Boolean
// ports, an array port and a contract, every refined type with two
// subcomponents, ten connections and a refinement of its contract. It reads
// and compiles the text in a fresh environment and prints the CPU seconds
// of each phase and the compile time per component type, so that growth
// faster than linear shows as a rising column. -print writes the model of
// the first N to standard output and stops.

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/hreltl/HreltlPkg.h"
#include "tesk/core/TeskCompile.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/parser/TeskParser.h"

namespace {

std::string type_name(int i) {
  return i == 0 ? "system" : "T" + std::to_string(i);
}

std::string model(int n) {
  std::string text = "@requires discrete-time\n";
  for (int i = 0; i < n; ++i) {
    text += "COMPONENT " + type_name(i) + "\nINTERFACE\n";
    for (int k = 0; k < 3; ++k) {
      text += "  INPUT PORT a" + std::to_string(k) + " : boolean;\n";
      text += "  OUTPUT PORT b" + std::to_string(k) + " : boolean;\n";
    }
    text += "  INPUT PORT arr : array 0..1 of boolean;\n";
    text += "  CONTRACT k assume: always (a0 | arr[0]); guarantee: always (b0 -> a1);\n";
    const int left = 2 * i + 1;
    const int right = 2 * i + 2;
    if (right >= n) continue;
    text +=
        "REFINEMENT\n  SUB c1 : " + type_name(left) + ";\n  SUB c2 : " + type_name(right) + ";\n";
    for (int k = 0; k < 3; ++k) {
      const std::string s = std::to_string(k);
      text += "  CONNECTION c1.a" + s + " := a" + s + ";\n";
      text += "  CONNECTION c2.a" + s + " := c1.b" + s + ";\n";
      text += "  CONNECTION b" + s + " := c2.b" + s + ";\n";
    }
    text += "  CONNECTION c1.arr[0] := arr[0];\n";
    text += "  CONTRACT k REFINEDBY c1.k, c2.k;\n";
  }
  return text;
}

double cpu_seconds() {
  return static_cast<double>(clock()) / CLOCKS_PER_SEC;
}

// Phase times in CPU seconds: reading, compiling, shutting down.
bool run(int n, double t[3]) {
  const std::string text = model(n);
  static FP_V_E pairs[][2] = {{Hreltl_Init, Hreltl_Quit}, {TeskPkg_Init, TeskPkg_Quit}};
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, pairs, 2);
  OptsHandler_set_bool_option_value(node_env_options(env), TESK_DISCRETE_TIME, true);
  // The lists of unconnected ports are no part of the measure.
  StreamMgr_set_error_stream(node_env_streams(env), fopen("/dev/null", "w"));
  double start = cpu_seconds();
  node_ptr parsed = nullptr;
  const bool read = TeskParser_ReadKYVFromString(env, text.c_str(), false, &parsed) == 0;
  t[0] = cpu_seconds() - start;
  start = cpu_seconds();
  TeskSpec_ptr spec = read ? TeskCompile_compile(TeskSpec_create(env), parsed) : nullptr;
  t[1] = cpu_seconds() - start;
  start = cpu_seconds();
  TeskSpec_destroy(spec);
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  t[2] = cpu_seconds() - start;
  return spec != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  bool print = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-print") == 0) {
      print = true;
    } else {
      sizes.push_back(atoi(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {100, 250, 500, 1000, 2000};
  if (print) {
    fputs(model(sizes[0]).c_str(), stdout);
    return 0;
  }
  printf("%8s %10s %10s %10s %14s\n", "types", "read s", "compile s", "quit s", "compile ms/type");
  for (int n : sizes) {
    double t[3];
    if (!run(n, t)) {
      fprintf(stderr, "kyv-scale: the model of %d types did not compile\n", n);
      return 1;
    }
    printf("%8d %10.3f %10.3f %10.3f %14.3f\n", n, t[0], t[1], t[2], 1000.0 * t[1] / n);
    fflush(stdout);
  }
  return 0;
}
