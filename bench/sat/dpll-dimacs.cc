// Solves a DIMACS CNF file with the SMT solver's own CDCL engine, the one
// that decides the Boolean structure and the eager bit-vector encodings, so
// that its search can be timed on the SAT sets beside cdclsat-dimacs:
//
//   dpll-dimacs [--stats] [-o NAME=VALUE]... FILE
//
// The -o options are the solver's configuration options ("dpll.restart_strategy=1",
// "dpll.branching_cache_phase=0", "random_seed=7", ...), set as the SMT
// driver sets them. No theory and no clause preprocessor take part unless an
// option asks for the preprocessor. With --stats the search counters go to
// standard error as "c" lines.
//
// Prints "s SATISFIABLE" with "v" model lines (exit 10) or
// "s UNSATISFIABLE" (exit 20); a model that leaves a clause false prints a
// "c" line and exits with 1, as does a bad file or option.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "Dimacs.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/ConfigurationSetter.h"

namespace {

int usage(const char* prog) {
  fprintf(stderr, "usage: %s [--stats] [-o NAME=VALUE]... FILE\n", prog);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  brox::ConfigurationSetter setter;
  setter.initialize_options();
  bool stats = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--stats") == 0) {
      stats = true;
    } else if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      const std::string kv = argv[++i];
      const size_t eq = kv.find('=');
      bool known = false;
      try {
        known =
            eq != std::string::npos && setter.set_option(kv.substr(0, eq), kv.substr(eq + 1), 1);
      } catch (const std::exception&) {
      }
      if (!known) {
        fprintf(stderr, "unknown option: %s\n", kv.c_str());
        return 1;
      }
    } else if (argv[i][0] == '-' || path != nullptr) {
      return usage(argv[0]);
    } else {
      path = argv[i];
    }
  }
  if (path == nullptr) return usage(argv[0]);

  std::string text;
  if (!satcheck::readFile(path, text)) {
    fprintf(stderr, "cannot read DIMACS file %s\n", path);
    return 1;
  }
  satcheck::DimacsCnf dimacs;
  const std::string error = satcheck::parseDimacs(text, dimacs);
  if (!error.empty()) {
    fprintf(stderr, "%s: %s\n", path, error.c_str());
    return 1;
  }

  brox::Configuration config;
  try {
    setter.update_config(config);
  } catch (const std::exception& e) {
    fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  brox::DpllSolver s(&config.dpll, nullptr);
  while (s.next_var() < dimacs.nVars) s.new_var();
  std::vector<brox::dpll::Lit> lits;
  for (const std::vector<int>& c : dimacs.clauses) {
    lits.clear();
    for (int x : c) lits.push_back(brox::dpll::mk_lit(std::abs(x) - 1, x < 0));
    s.add_clause_inplace(lits, false, true);
  }
  const bool sat = s.solve();
  if (stats) {
    const brox::DpllStats st = s.get_stats();
    fprintf(stderr, "c restarts %llu\nc conflicts %llu\nc decisions %llu\nc propagations %llu\n",
            (unsigned long long)st.search_runs, (unsigned long long)st.conflicts,
            (unsigned long long)st.decisions, (unsigned long long)st.propagations);
  }
  if (!sat) {
    printf("s UNSATISFIABLE\n");
    return 20;
  }
  auto holds = [&](int x) {
    const brox::lbool m = s.get_model_value(std::abs(x) - 1);
    return m == (x > 0 ? brox::l_True : brox::l_False);
  };
  for (const std::vector<int>& c : dimacs.clauses) {
    bool held = false;
    for (int x : c) held = held || holds(x);
    if (!held) {
      printf("c model leaves a clause false\n");
      return 1;
    }
  }
  printf("s SATISFIABLE\nv");
  for (int v = 1; v <= dimacs.nVars; v++) printf(" %d", holds(v) ? v : -v);
  printf(" 0\n");
  return 10;
}
