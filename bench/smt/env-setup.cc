// The cost of setting up solver environments through the flat interfaces,
// in CPU microseconds per item. Benchmark tooling.
//
//   env-setup [N] [PHASE]
//
// Each phase (only PHASE when given) runs N times (default 2000) and prints
// its mean:
//   config  a configuration made and destroyed;
//   env     a configuration and an environment with its own term manager;
//   shared  an environment sharing one term manager (as the IC3 engine's
//           inner solvers do);
//   ic3     an IC3 engine made on one environment and destroyed;
//   prove   the whole round of a small check: configuration, environment,
//           IC3 engine, a two-state counter read and proved safe.
// A contract check makes several rounds of the last kind, so what is built
// once per round rather than once per process shows here.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "ic3smt/ic3smt.h"
#include "smtsolver/api/quendle.h"

namespace {

const char* const kCounter =
    "(declare-fun x () Int)(declare-fun x.n () Int)(define-fun s0 () Int (! x :next x.n))\n"
    "(define-fun i () Bool (! (= x 0) :init true))\n"
    "(define-fun t () Bool (! (= x.n (ite (< x 3) (+ x 1) 0)) :trans true))\n"
    "(define-fun p () Bool (! (<= x 3) :invar-property 0))\n";

const char* only = nullptr;

void phase(const char* name, int n, const std::function<void()>& step) {
  if (only != nullptr && std::strcmp(only, name) != 0) return;
  const std::clock_t start = std::clock();
  for (int i = 0; i < n; ++i) step();
  const double spent = 1e6 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  std::printf("%-7s %10.1f us\n", name, spent / n);
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "env-setup: %s failed\n", what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (n <= 0) fail("reading N");
  if (argc > 2) only = argv[2];
  phase("config", n, [] { brox_destroy_config(brox_create_config()); });
  phase("env", n, [] {
    brox_config cfg = brox_create_config();
    brox_env env = brox_create_env(cfg);
    if (env.repr == nullptr) fail("brox_create_env");
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  });
  brox_config cfg = brox_create_config();
  brox_env base = brox_create_env(cfg);
  phase("shared", n, [&] {
    brox_env env = brox_create_shared_env(cfg, base);
    if (env.repr == nullptr) fail("brox_create_shared_env");
    brox_destroy_env(env);
  });
  phase("ic3", n, [&] {
    brox_ic3 h = brox_create_ic3(base);
    if (h.repr == nullptr) fail("brox_create_ic3");
    brox_destroy_ic3(h);
  });
  brox_destroy_env(base);
  brox_destroy_config(cfg);
  phase("prove", n, [] {
    brox_config c = brox_create_config();
    brox_env env = brox_create_env(c);
    brox_ic3 h = brox_create_ic3(env);
    if (brox_ic3_from_smtlib2(h, kCounter) != 0 || brox_ic3_init(h, 0) != 0 ||
        brox_ic3_prove(h, 0) != 0) {
      fail("proving the counter");
    }
    brox_destroy_ic3(h);
    brox_destroy_env(env);
    brox_destroy_config(c);
  });
  return 0;
}
