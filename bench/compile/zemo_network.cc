// Compilation of hybrid process networks against their size.
//
//   zemo-network [-print] [-free] [N]...
//
// For each N (default 10 20 50 100 200) it writes a zemo model of a ring of
// N processes, each with a continuous clock and a flow, where process i
// strongly synchronises its event tick with that of process i+1 (and the
// last with the first). The closure of the synchronisation matrix pairs
// every two processes, so the matrix ends with N * (N - 1) entries and the
// tick group with one vector. It prints the CPU seconds of reading, of
// compiling (flattening, checks, network and matrix), of the vectors of the
// tick group and of the matrix picture, and the compile time per N^2
// entry, which must stay flat (at most quadratic growth). -print writes
// the model of the first N to standard output and stops.
//
// Measured on the release tree (2026-12-20), compile seconds:
//
//   N                       100    200    400    800   1600
//   closure by triples    0.022  0.079  1.607 16.073      -
//   grouped closure       0.013  0.039  0.089  0.320  1.321
//
// compile/N^2 flat at 0.5-1.3e-6 s with the grouped closure (quadratic).
//
// With -free (no synchronisations: flattening and checks alone), compile
// seconds for N = 100 .. 12800: 0.006 0.013 0.025 0.055 0.12-0.17
// 0.32-0.37 0.77-0.93 2.36-2.58: about x2.1 per doubling to 1600, then
// x2.4-2.8 and x2.8-3.1. The matrix kept a slot for every pair of
// processes (N^2 pointers to fill and free, 330 MB at 6400) although a
// network without synchronisations has no entry. Its rows now keep their
// cells by column until a sixteenth of the row is filled, then a slot per
// column, and every walk over a row visits only its cells (same order, so
// the same dumps and vectors). Release tree, loaded machine (load ~30),
// best of 5, N = 800 .. 12800:
//
//   compile seconds    800   1600   3200   6400  12800
//   dense matrix     0.065  0.148  0.374  1.140  2.957  (x2.3 x2.5 x3.0 x2.6)
//   rows by need     0.061  0.129  0.263  0.677  1.447  (x2.1 x2.0 x2.6 x2.1)
//
// Instructions of the compile step (callgrind) at 1600/3200/6400: dense
// 577/1339/3461 M (x2.3, x2.6), by need 483/959/1944 M (x1.99, x2.03):
// the work is linear. What is left above x2 is memory: at 6400 the node
// table's and the checker's hash lookups take 40% of the time for 17% of
// the instructions (cache misses growing with the tables). The ring with
// synchronisations is unchanged (N = 400/800/1600: 0.16-0.19/0.46-0.63/
// 2.6-2.7 s against 0.18-0.20/0.64-0.66/2.7-2.9 on the same machine).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/Tuples.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/network/SenvilNetworkMatrix.h"
#include "senvil/core/senvil.h"
#include "senvil/core/utils/senvilFlagsUtils.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

// Without synchronisations (-free) the matrix stays empty, so the compile
// time is that of flattening and the checks alone.
bool with_sync = true;

std::string ring(int n) {
  std::string text = "MODULE main\nVAR\n";
  for (int i = 0; i < n; ++i) text += "  p" + std::to_string(i) + " : Clock;\n";
  for (int i = 0; i < n && with_sync; ++i)
    text += "SYNC p" + std::to_string(i) + ", p" + std::to_string((i + 1) % n) +
            " EVENTS tick, tick;\n";
  return text +
         "MODULE Clock\nVAR\n  c : continuous;\n  on : boolean;\nEVENT tick, idle;\n"
         "INIT c = 0\nINVAR c <= 10\nFLOW der(c) = 1\nTRANS next(on) = !on\n";
}

double cpu_seconds() {
  return static_cast<double>(clock()) / CLOCKS_PER_SEC;
}

void run(int n) {
  char path[] = "/tmp/zemo-network-XXXXXX";
  const int fd = mkstemp(path);
  const std::string text = ring(n);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    perror("zemo-network");
    exit(1);
  }
  close(fd);
  KorvuEnv_ptr env = tesk_lib_env_create();
  const double t0 = cpu_seconds();
  if (SenvilParseFile(env, SenvilCompile_get_compile_struct(env), path) != 0) exit(1);
  const double t1 = cpu_seconds();
  if (SenvilCompileModel(env, SenvilCompile_get_compile_struct(env), false) != 0) exit(1);
  const double t2 = cpu_seconds();
  SenvilNetworkAsync_ptr net = SENVIL_NETWORK_ASYNC(SenvilGetModel(env));
  SenvilNetworkMatrix_ptr matrix = SenvilNetworkAsync_get_matrix(net);
  Olist_ptr group = Olist_create();
  node_ptr tick = sym_intern(env, "tick");
  for (int i = 0; i < n; ++i)
    Olist_append(group, Pair_create(sym_intern(env, ("p" + std::to_string(i)).c_str()), tick));
  // Unsynchronised processes would give every subset of the group.
  int count = 0;
  if (with_sync) {
    Olist_ptr vectors = SenvilNetworkMatrix_get_sync_vectors(matrix, group);
    count = Olist_get_size(vectors);
    sen_vil_utils_destroy_sync_vector(vectors);
  }
  sen_vil_utils_destroy_sync_vector([&] {
    Olist_ptr outer = Olist_create();
    Olist_append(outer, group);
    return outer;
  }());
  const double t3 = cpu_seconds();
  FILE* sink = fopen("/dev/null", "w");
  SenvilNetworkMatrix_dump(matrix, sink);
  fclose(sink);
  const double t4 = cpu_seconds();
  printf("%5d  read %8.3f  compile %8.3f  vectors %8.3f (%d)  dump %8.3f  compile/N^2 %10.3g\n", n,
         t1 - t0, t2 - t1, t3 - t2, count, t4 - t3, (t2 - t1) / (static_cast<double>(n) * n));
  fflush(stdout);
  tesk_lib_env_destroy(env);
  unlink(path);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  bool print = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-print") == 0)
      print = true;
    else if (strcmp(argv[i], "-free") == 0)
      with_sync = false;
    else
      sizes.push_back(atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {10, 20, 50, 100, 200};
  if (print) {
    fputs(ring(sizes.front()).c_str(), stdout);
    return 0;
  }
  for (int n : sizes) run(n);
  return 0;
}
