// Encoding and booleanization against model size.
//
//   encode-scale [-print] [N]...
//
// For each N (default 1000 2000 4000 10000) it generates an SMV model of N
// Boolean state variables (a ring of exclusive-ors: next(b_i) = b_i xor
// b_{i-1}) plus one IVAR, reads and flattens it, encodes the variables
// (Boolean and BDD encodings), builds the scalar machine and booleanizes it,
// printing the CPU seconds of each phase, of shutting the environment down,
// and the time per variable, so that growth faster than linear shows as a
// rising column. -print writes the
// model of the first N to standard output and stops.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"

namespace {

std::string xor_ring(int n) {
  std::string text = "MODULE main\nVAR\n";
  for (int i = 0; i < n; ++i) text += "  b" + std::to_string(i) + " : boolean;\n";
  text += "IVAR inp : boolean;\nINIT\n  !b0";
  for (int i = 1; i < n; ++i) text += " & !b" + std::to_string(i);
  text += "\nTRANS\n  next(b0) = (b0 xor inp)";
  for (int i = 1; i < n; ++i) {
    const std::string b = "b" + std::to_string(i), prev = "b" + std::to_string(i - 1);
    text += "\n  & next(" + b + ") = (" + b + " xor " + prev + ")";
  }
  return text + "\n";
}

double cpu_seconds() {
  return static_cast<double>(clock()) / CLOCKS_PER_SEC;
}

void bench_init(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_HRC_HIERARCHY)) Hrc_init(env);
}

// Phase times in CPU seconds: read and flatten, encode, scalar machine,
// Boolean machine, shutdown.
bool run(int n, double t[5]) {
  static FP_V_E pairs[][2] = {{bench_init, Hrc_quit}};
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, pairs, 1);
  if (!KorvuEnv_has_value(env, ENV_FSM_BUILDER))
    KorvuEnv_set_value(env, ENV_FSM_BUILDER, FsmBuilder_create(env));
  char path[] = "/tmp/encode_scaleXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  FILE* f = fdopen(fd, "w");
  fputs(xor_ring(n).c_str(), f);
  fclose(f);
  double t0 = cpu_seconds();
  bool ok = Parser_ReadSMVFromFile(env, path) == 0;
  unlink(path);
  if (ok) {
    cmp_struct_set_read_model(Compile_get_state(env));
    ok = CompileFlatten_flatten_smv(env, false) == 0;
  }
  double t1 = cpu_seconds();
  ok = ok && Compile_encode_variables(env, nullptr, false) == 0;
  double t2 = cpu_seconds();
  ok = ok && Compile_create_flat_model(env) == 0;
  double t3 = cpu_seconds();
  ok = ok && Compile_create_boolean_model(env) == 0;
  double t4 = cpu_seconds();
  t[0] = t1 - t0;
  t[1] = t2 - t1;
  t[2] = t3 - t2;
  t[3] = t4 - t3;
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  t[4] = cpu_seconds() - t4;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  bool print = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-print") == 0) {
      print = true;
    } else if (atoi(argv[i]) > 0) {
      sizes.push_back(atoi(argv[i]));
    } else {
      fprintf(stderr, "usage: %s [-print] [N]...\n", argv[0]);
      return 2;
    }
  }
  if (sizes.empty()) sizes = {1000, 2000, 4000, 10000};
  if (print) {
    fputs(xor_ring(sizes[0]).c_str(), stdout);
    return 0;
  }
  printf("%8s %10s %10s %10s %10s %10s %10s %12s\n", "vars", "read(s)", "encode(s)", "scalar(s)",
         "boolean(s)", "quit(s)", "total(s)", "us/var");
  for (int n : sizes) {
    double t[5];
    if (!run(n, t)) {
      printf("%8d failed\n", n);
      continue;
    }
    const double total = t[0] + t[1] + t[2] + t[3] + t[4];
    printf("%8d %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f %12.1f\n", n, t[0], t[1], t[2], t[3],
           t[4], total, 1e6 * total / n);
    fflush(stdout);
  }
  return 0;
}
