// Determinisation and minimisation of random NFAs by the automata library,
// the label-based algorithm against the alphabet-based one, as the NFA
// grows:
//
//   automata [-v VARS] [-d DEGREE] [-c COUNT] [-s SEED] [-m MB] [-t SECONDS] [SIZE...]
//
// SIZE are the NFAs' location counts (default 20 25 30 35 40), COUNT the
// NFAs per size (default 3), each location with DEGREE outgoing transitions
// (default 2) to random targets, labelled with random cubes over VARS
// Boolean variables (default 3, so 8 letters), about a third of the
// locations final. Both algorithms run on the same NFAs. Each NFA runs in a
// child process of its own, with SECONDS of CPU time (default 60) and MB
// megabytes of address space (default 4096); one over either limit counts
// as lost and is left out of the means. One row per size: the mean
// locations of the NFA after pruning, of the DFA and of the minimal DFA,
// and the mean seconds of each step for each algorithm with the ratio
// label/alphabet. The growth columns give each step's time per size over
// its time at the first size; peak-MB is the largest resident memory of an
// NFA's run so far. The two algorithms' automata must accept the same words
// and their minimal DFAs must have as many locations: a difference is
// printed and makes the exit status 1.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AbstractAutomaton.h"
#include "tabri/core/automata/AutomataLoc.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/Automaton.h"
#include "tabri/core/automata/Automaton_private.h"
#include "tabri/core/tabri.h"

namespace {

struct Settings {
  int vars = 3;
  int degree = 2;
  int count = 3;
  long cpu_seconds = 60;
  unsigned seed = 1;
  long memory_mb = 4096;
  std::vector<int> sizes{20, 25, 30, 35, 40};
};

[[noreturn]] void usage() {
  fprintf(stderr,
          "usage: automata [-v VARS] [-d DEGREE] [-c COUNT] [-s SEED] [-m MB] [-t SECONDS] "
          "[SIZE...]\n");
  exit(2);
}

long positive(const char* text, long most = 1000) {
  char* end = nullptr;
  const long v = strtol(text, &end, 10);
  if (end == text || *end != '\0' || v <= 0 || v > most) usage();
  return v;
}

Settings parse(int argc, char** argv) {
  Settings s;
  for (int c; (c = getopt(argc, argv, "v:d:c:s:m:t:")) != -1;) {
    switch (c) {
      case 'v':
        s.vars = static_cast<int>(positive(optarg));
        break;
      case 'd':
        s.degree = static_cast<int>(positive(optarg));
        break;
      case 'c':
        s.count = static_cast<int>(positive(optarg));
        break;
      case 's':
        s.seed = static_cast<unsigned>(positive(optarg, 1L << 30));
        break;
      case 'm':
        s.memory_mb = positive(optarg, 1L << 20);
        break;
      case 't':
        s.cpu_seconds = positive(optarg, 1L << 20);
        break;
      default:
        usage();
    }
  }
  if (s.vars > 8) usage();  // the alphabet-based steps enumerate 2^VARS letters
  if (optind < argc) s.sizes.clear();
  for (int k = optind; k < argc; ++k) s.sizes.push_back(static_cast<int>(positive(argv[k])));
  return s;
}

// The peak resident memory of the largest NFA's child so far.
double peak_mb() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_maxrss) / 1024;
}

// The machine is shared: past the cap an allocation fails and the NFA's
// run ends with the allocator's out-of-memory report instead of crowding
// out the other jobs. The sanitizers reserve far more address space than they use,
// so a sanitized build runs uncapped.
void cap_memory(long mb) {
#ifndef __SANITIZE_ADDRESS__
  const rlim_t bytes = static_cast<rlim_t>(mb) << 20;
  rlimit limit{bytes, bytes};
  if (setrlimit(RLIMIT_AS, &limit) != 0) perror("automata: setrlimit");
#else
  (void)mb;
#endif
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One environment over the variables, made afresh for every NFA: the
// expressions the constructions build stay in the node manager until the
// environment goes, so one shared environment would carry each NFA's cost
// into the next.
class Session {
 public:
  Session(const std::string& model, int vars) {
    static FP_V_E funs[][2] = {{AddonsCore_Init, AddonsCore_Quit}, {Tabri_Init, Tabri_Quit}};
    KorvuCore_init_data();
    env = KorvuEnv_create();
    KorvuCore_init(env, funs, 2);
    set_input_file(node_env_options(env), model.c_str());
    bool built = false;
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      built = Parser_read_model(env, nullptr) == 0 && CompileFlatten_flatten_smv(env, true) == 0 &&
              Compile_encode_variables(env, nullptr, false) == 0;
    });
    if (!built) {
      fprintf(stderr, "automata: the variables do not encode\n");
      exit(1);
    }
    exprs = wff_env_expr_mgr(env);
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    auto* strings = utils_env_string_mgr(env);
    for (int k = 0; k < vars; ++k) {
      const std::string name = "p" + std::to_string(k);
      node_ptr atom = NodeMgr_find_node(
          nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name.c_str())),
          nullptr);
      this->vars.push_back(NodeMgr_find_node(nodes, DOT, nullptr, atom));
    }
    manager = AutomataManager_create(env);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    AutomataManager_destroy(manager);
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
  }

  KorvuEnv_ptr env = nullptr;
  ExprMgr_ptr exprs = nullptr;
  std::vector<node_ptr> vars;
  AutomataManager_ptr manager = nullptr;
};

class Bench {
 public:
  explicit Bench(const Settings& s) : s_(s), random_(s.seed) {
    char dir[] = "/tmp/automata-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
      perror("automata");
      exit(1);
    }
    dir_ = dir;
    model_ = dir_ + "/vars.smv";
    std::ofstream smv(model_);
    smv << "MODULE main\nVAR\n";
    for (int k = 0; k < s.vars; ++k) smv << "  p" << k << " : boolean;\n";
  }

  ~Bench() {
    unlink(model_.c_str());
    rmdir(dir_.c_str());
  }

  // Runs every size; false when the algorithms disagree somewhere.
  bool run() {
    printf("# %d NFAs per size, %d variables, %d transitions per location, seed %u\n", s_.count,
           s_.vars, s_.degree, s_.seed);
    printf("%5s %6s %6s %6s | %10s %10s %6s | %10s %10s %6s | %7s %7s %7s %7s | %7s %4s\n", "size",
           "nfa", "dfa", "min", "det-label", "det-alpha", "ratio", "min-label", "min-alpha",
           "ratio", "g-detL", "g-detA", "g-minL", "g-minA", "peak-MB", "lost");
    bool agree = true;
    std::vector<double> first;
    for (int n : s_.sizes) {
      Row r = measure(n, &agree);
      const std::vector<double> t{r.det[0], r.det[1], r.min[0], r.min[1]};
      if (first.empty()) first = t;
      printf("%5d %6.1f %6.1f %6.1f | %10.5f %10.5f %6.2f | %10.5f %10.5f %6.2f |", n, r.nfa, r.dfa,
             r.minimal, r.det[0], r.det[1], ratio(r.det[0], r.det[1]), r.min[0], r.min[1],
             ratio(r.min[0], r.min[1]));
      for (size_t k = 0; k < t.size(); ++k) printf(" %7.2f", ratio(t[k], first[k]));
      printf(" | %7.0f %4d\n", peak_mb(), r.lost);
      fflush(stdout);
    }
    return agree;
  }

 private:
  struct Row {
    double nfa = 0, dfa = 0, minimal = 0;
    double det[2] = {0, 0};  // label-based, alphabet-based
    double min[2] = {0, 0};
    int lost = 0;  // NFAs over the time or memory limit
  };

  static double ratio(double a, double b) { return b > 0 ? a / b : 0; }

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // A cube of one to all variables, each plain or negated.
  node_ptr random_label(Session& x) {
    node_ptr res = ExprMgr_true(x.exprs);
    const int literals = 1 + below(s_.vars);
    std::vector<int> order(s_.vars);
    for (int k = 0; k < s_.vars; ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), random_);
    for (int k = 0; k < literals; ++k) {
      node_ptr v = x.vars[order[k]];
      res = ExprMgr_and(x.exprs, res, below(2) == 0 ? v : ExprMgr_not(x.exprs, v));
    }
    return res;
  }

  Automaton_ptr random_nfa(Session& x, int n) {
    Automaton_ptr aut =
        below(3) == 0 ? Automaton_create_empty_word(x.manager) : Automaton_create_empty(x.manager);
    for (int k = 1; k < n; ++k) {
      AutomataLoc_ptr l = AutomataLoc_create_from_manager(x.manager);
      AutomataLoc_set_final(l, below(3) == 0);
      AbstractAutomaton_add_location(ABSTRACT_AUTOMATON(aut), l);
    }
    for (int from = 1; from <= n; ++from) {
      for (int k = 0; k < s_.degree; ++k) {
        Automaton_new_transition(x.manager, aut, from, 1 + below(n), random_label(x));
      }
    }
    // Built by hand: neither known to be deterministic nor complete.
    aut->complete = false;
    return aut;
  }

  static double locations(Automaton_ptr a) {
    return AbstractAutomaton_get_location_count(ABSTRACT_AUTOMATON(a));
  }

  // One NFA's figures, measured in a child process.
  struct Sample {
    double nfa, dfa, minimal;
    double det[2], min[2];  // label-based, alphabet-based
    bool agree;
  };

  Sample measure_one(int n, unsigned seed) {
    random_.seed(seed);
    Sample r{};
    Session x(model_, s_.vars);
    AutomataManager_ptr manager = x.manager;
    Automaton_ptr nfa = random_nfa(x, n);
    Automaton_ptr pruned = Automaton_prune(manager, nfa);
    r.nfa = locations(pruned);
    Automaton_destroy(pruned);
    Automaton_ptr det[2], min[2];
    const int algos[2] = {AUTOMATA_LABEL_BASED, AUTOMATA_ALPHABET_BASED};
    for (int k = 0; k < 2; ++k) {
      AutomataManager_set_algorithm_type(manager, algos[k]);
      auto start = std::chrono::steady_clock::now();
      det[k] = Automaton_determinize(manager, nfa);
      r.det[k] = seconds_since(start);
      start = std::chrono::steady_clock::now();
      min[k] = Automaton_minimize(manager, nfa);
      r.min[k] = seconds_since(start);
    }
    r.dfa = locations(det[0]);
    r.minimal = locations(min[0]);
    AutomataManager_set_algorithm_type(manager, AUTOMATA_LABEL_BASED);
    r.agree = Automaton_equals(manager, nfa, det[0]) && Automaton_equals(manager, det[0], det[1]) &&
              Automaton_equals(manager, min[0], min[1]) &&
              Automaton_equals(manager, det[0], min[0]) && locations(min[0]) == locations(min[1]);
    if (!r.agree) {
      printf(
          "# size %d, seed %u: the label- and alphabet-based automata differ "
          "(minimal %g against %g locations)\n",
          n, seed, locations(min[0]), locations(min[1]));
    }
    for (int k = 0; k < 2; ++k) {
      Automaton_destroy(det[k]);
      Automaton_destroy(min[k]);
    }
    Automaton_destroy(nfa);
    return r;
  }

  // Each NFA runs in a child under the CPU-time limit, so one whose DFA
  // explodes costs at most the limit; it counts as lost and stays out of
  // the means, as does one that reaches the memory cap.
  bool run_child(int n, unsigned seed, Sample* out) {
    int fds[2];
    if (pipe(fds) != 0) {
      perror("automata: pipe");
      exit(1);
    }
    fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
      perror("automata: fork");
      exit(1);
    }
    if (child == 0) {
      close(fds[0]);
      const rlim_t cpu = static_cast<rlim_t>(s_.cpu_seconds);
      rlimit limit{cpu, cpu + 1};
      setrlimit(RLIMIT_CPU, &limit);
      const Sample r = measure_one(n, seed);
      fflush(stdout);
      const bool written = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
      _exit(written ? 0 : 1);
    }
    close(fds[1]);
    const bool read_all = read(fds[0], out, sizeof *out) == static_cast<ssize_t>(sizeof *out);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return read_all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  Row measure(int n, bool* agree) {
    Row r;
    int done = 0;
    for (int c = 0; c < s_.count; ++c) {
      Sample x{};
      if (!run_child(n, static_cast<unsigned>(random_()), &x)) {
        ++r.lost;
        continue;
      }
      ++done;
      *agree = *agree && x.agree;
      r.nfa += x.nfa;
      r.dfa += x.dfa;
      r.minimal += x.minimal;
      for (int k = 0; k < 2; ++k) {
        r.det[k] += x.det[k];
        r.min[k] += x.min[k];
      }
    }
    if (done == 0) return r;
    for (double* v : {&r.nfa, &r.dfa, &r.minimal, &r.det[0], &r.det[1], &r.min[0], &r.min[1]}) {
      *v /= done;
    }
    return r;
  }

  Settings s_;
  std::mt19937 random_;
  std::string dir_, model_;
};

}  // namespace

int main(int argc, char** argv) {
  const Settings s = parse(argc, argv);
  cap_memory(s.memory_mb);
  bool agree = false;
  {
    Bench bench(s);
    agree = bench.run();
  }
  return agree ? 0 : 1;
}
