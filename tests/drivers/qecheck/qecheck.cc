// Test driver: reads an abstraction problem, eliminates the quantifiers of
// its ABSTRACT formula and prints the quantifier-free result on one line.
//
//   qecheck FILE [-e hybrid|brox|structural] [-L LETTERS] [-a fm|lw|allsmt]
//           [-o OPTION=VALUE]...
//   qecheck --serve                   (tests/drivers/serve.h)
//
// The engine defaults to the "qe.engine" option (hybrid); -o sets options
// (the engines' own among them) before the record is read from them;
// LETTERS set the structural engine's switches; -a chooses the SMT-solver
// engine's algorithm. Exit status: 0 with a result, 1 when the problem was refused
// or the elimination failed, 2 on a usage error.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "tabri/core/qe/qe.h"
#include "tests/drivers/serve.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

struct Choice {
  const char* name;
  int code;
};

const Choice kEngines[] = {
    {"hybrid", QE_ENGINE_HYBRID}, {"brox", QE_ENGINE_BROX}, {"structural", QE_ENGINE_STRUCTURAL}};
const Choice kAlgorithms[] = {{"fm", QE_BROX_FM}, {"lw", QE_BROX_LW}, {"allsmt", QE_BROX_ALLSMT}};

int usage() {
  fputs("usage: qecheck FILE [-e hybrid|brox|structural] [-L LETTERS] [-a fm|lw|allsmt]\n", stderr);
  return 2;
}

template <size_t N>
int code_of(const Choice (&table)[N], const char* name) {
  for (const Choice& c : table) {
    if (strcmp(c.name, name) == 0) return c.code;
  }
  return -1;
}

int run_once(int argc, char** argv) {
  const char* file = nullptr;
  const char* engine = nullptr;
  const char* letters = nullptr;
  const char* algorithm = nullptr;
  std::vector<std::string> settings;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (strcmp(argv[i], "-e") == 0 && has_value) {
      engine = argv[++i];
    } else if (strcmp(argv[i], "-L") == 0 && has_value) {
      letters = argv[++i];
    } else if (strcmp(argv[i], "-a") == 0 && has_value) {
      algorithm = argv[++i];
    } else if (strcmp(argv[i], "-o") == 0 && has_value && strchr(argv[i + 1], '=') != nullptr) {
      settings.push_back(argv[++i]);
    } else if (argv[i][0] != '-' && file == nullptr) {
      file = argv[i];
    } else {
      return usage();
    }
  }
  if (file == nullptr) return usage();
  if (engine != nullptr && code_of(kEngines, engine) < 0) return usage();
  if (algorithm != nullptr && code_of(kAlgorithms, algorithm) < 0) return usage();
  FILE* in = fopen(file, "r");
  if (in == nullptr) {
    fprintf(stderr, "qecheck: cannot open %s\n", file);
    return 1;
  }
  KorvuEnv_ptr env = tesk_lib_env_create();
  set_input_file(node_env_options(env), file);
  for (const std::string& s : settings) {
    const size_t eq = s.find('=');
    if (!OptsHandler_set_option_value(node_env_options(env), s.substr(0, eq).c_str(),
                                      s.substr(eq + 1).c_str())) {
      fprintf(stderr, "qecheck: cannot set %s\n", s.c_str());
      fclose(in);
      tesk_lib_env_destroy(env);
      return 2;
    }
  }
  QeOptions opts;
  Qe_get_opts(&opts, node_env_options(env));
  if (engine != nullptr) opts.engine = code_of(kEngines, engine);
  if (letters != nullptr) Qe_Structural_read_opts(&opts.structural, letters);
  if (algorithm != nullptr) opts.brox.algorithm = code_of(kAlgorithms, algorithm);
  node_ptr result = nullptr;
  const bool completed =
      ErrorMgr_protect(node_env_error_mgr(env), [&] { result = Qe_go(env, in, opts); });
  fclose(in);
  int status = 1;
  if (completed && result != nullptr) {
    print_node(node_env_wff_printer(env), stdout, result);
    fputs("\n", stdout);
    status = 0;
  }
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return status;
}

}  // namespace

int main(int argc, char** argv) { return driver_main(argc, argv, run_once); }
