// Determinisation and minimisation of random NFAs by the automata library,
// the label-based algorithm against the alphabet-based one, as the NFA
// grows:
//
//   automata [-v VARS] [-d DEGREE] [-c COUNT] [-s SEED] [SIZE...]
//
// SIZE are the NFAs' location counts (default 20 25 30 35 40), COUNT the
// NFAs per size (default 5), each location with DEGREE outgoing transitions
// (default 2) to random targets, labelled with random cubes over VARS
// Boolean variables (default 3, so 8 letters), about a third of the
// locations final. Both algorithms run on the same NFAs. One row per size:
// the mean locations of the NFA after pruning, of the DFA and of the
// minimal DFA, and the mean seconds of each step for each algorithm with
// the ratio label/alphabet. The growth columns give each step's time per
// size over its time at the first size. The two algorithms' automata must
// accept the same words and their minimal DFAs must have as many locations:
// a difference is printed and makes the exit status 1.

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
#include "korvu/core/wff/ExprMgr.h"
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
  int count = 5;
  unsigned seed = 1;
  std::vector<int> sizes{20, 25, 30, 35, 40};
};

[[noreturn]] void usage() {
  fprintf(stderr, "usage: automata [-v VARS] [-d DEGREE] [-c COUNT] [-s SEED] [SIZE...]\n");
  exit(2);
}

int positive(const char* text) {
  char* end = nullptr;
  const long v = strtol(text, &end, 10);
  if (end == text || *end != '\0' || v <= 0 || v > 1000) usage();
  return static_cast<int>(v);
}

Settings parse(int argc, char** argv) {
  Settings s;
  for (int c; (c = getopt(argc, argv, "v:d:c:s:")) != -1;) {
    switch (c) {
      case 'v':
        s.vars = positive(optarg);
        break;
      case 'd':
        s.degree = positive(optarg);
        break;
      case 'c':
        s.count = positive(optarg);
        break;
      case 's':
        s.seed = static_cast<unsigned>(positive(optarg));
        break;
      default:
        usage();
    }
  }
  if (s.vars > 8) usage();  // the alphabet-based steps enumerate 2^VARS letters
  if (optind < argc) s.sizes.clear();
  for (int k = optind; k < argc; ++k) s.sizes.push_back(positive(argv[k]));
  return s;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class Bench {
 public:
  explicit Bench(const Settings& s) : s_(s), random_(s.seed) {
    static FP_V_E funs[][2] = {{AddonsCore_Init, AddonsCore_Quit}, {Tabri_Init, Tabri_Quit}};
    KorvuCore_init_data();
    env_ = KorvuEnv_create();
    KorvuCore_init(env_, funs, 2);
    char dir[] = "/tmp/automata-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
      perror("automata");
      exit(1);
    }
    model_ = std::string(dir) + "/vars.smv";
    dir_ = dir;
    std::ofstream smv(model_);
    smv << "MODULE main\nVAR\n";
    for (int k = 0; k < s.vars; ++k) smv << "  p" << k << " : boolean;\n";
    smv.close();
    set_input_file(node_env_options(env_), model_.c_str());
    bool built = false;
    ErrorMgr_protect(node_env_error_mgr(env_), [&] {
      built = Parser_read_model(env_, nullptr) == 0 &&
              CompileFlatten_flatten_smv(env_, true) == 0 &&
              Compile_encode_variables(env_, nullptr, false) == 0;
    });
    if (!built) {
      fprintf(stderr, "automata: the variables do not encode\n");
      exit(1);
    }
    exprs_ = static_cast<ExprMgr_ptr>(KorvuEnv_get_value(env_, ENV_EXPR_MANAGER));
    NodeMgr_ptr nodes = node_env_node_mgr(env_);
    auto* strings = static_cast<UStringMgr_ptr>(KorvuEnv_get_value(env_, ENV_STRING_MGR));
    for (int k = 0; k < s.vars; ++k) {
      const std::string name = "p" + std::to_string(k);
      node_ptr atom = NodeMgr_find_node(
          nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name.c_str())),
          nullptr);
      vars_.push_back(NodeMgr_find_node(nodes, DOT, nullptr, atom));
    }
    manager_ = AutomataManager_create(env_);
  }

  ~Bench() {
    AutomataManager_destroy(manager_);
    KorvuCore_quit(env_);
    KorvuEnv_destroy(env_);
    unlink(model_.c_str());
    rmdir(dir_.c_str());
  }

  // Runs every size; false when the algorithms disagree somewhere.
  bool run() {
    printf("# %d NFAs per size, %d variables, %d transitions per location, seed %u\n", s_.count,
           s_.vars, s_.degree, s_.seed);
    printf("%5s %6s %6s %6s | %10s %10s %6s | %10s %10s %6s | %7s %7s %7s %7s\n", "size", "nfa",
           "dfa", "min", "det-label", "det-alpha", "ratio", "min-label", "min-alpha", "ratio",
           "g-detL", "g-detA", "g-minL", "g-minA");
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
      printf("\n");
      fflush(stdout);
    }
    return agree;
  }

 private:
  struct Row {
    double nfa = 0, dfa = 0, minimal = 0;
    double det[2] = {0, 0};  // label-based, alphabet-based
    double min[2] = {0, 0};
  };

  static double ratio(double a, double b) { return b > 0 ? a / b : 0; }

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // A cube of one to all variables, each plain or negated.
  node_ptr random_label() {
    node_ptr res = ExprMgr_true(exprs_);
    const int literals = 1 + below(s_.vars);
    std::vector<int> order(s_.vars);
    for (int k = 0; k < s_.vars; ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), random_);
    for (int k = 0; k < literals; ++k) {
      node_ptr v = vars_[order[k]];
      res = ExprMgr_and(exprs_, res, below(2) == 0 ? v : ExprMgr_not(exprs_, v));
    }
    return res;
  }

  Automaton_ptr random_nfa(int n) {
    Automaton_ptr aut =
        below(3) == 0 ? Automaton_create_empty_word(manager_) : Automaton_create_empty(manager_);
    for (int k = 1; k < n; ++k) {
      AutomataLoc_ptr l = AutomataLoc_create_from_manager(manager_);
      AutomataLoc_set_final(l, below(3) == 0);
      AbstractAutomaton_add_location(ABSTRACT_AUTOMATON(aut), l);
    }
    for (int from = 1; from <= n; ++from) {
      for (int k = 0; k < s_.degree; ++k) {
        Automaton_new_transition(manager_, aut, from, 1 + below(n), random_label());
      }
    }
    // Built by hand: neither known to be deterministic nor complete.
    aut->complete = false;
    return aut;
  }

  static double locations(Automaton_ptr a) {
    return AbstractAutomaton_get_location_count(ABSTRACT_AUTOMATON(a));
  }

  Row measure(int n, bool* agree) {
    Row r;
    for (int c = 0; c < s_.count; ++c) {
      Automaton_ptr nfa = random_nfa(n);
      Automaton_ptr pruned = Automaton_prune(manager_, nfa);
      r.nfa += locations(pruned) / s_.count;
      Automaton_destroy(pruned);
      Automaton_ptr det[2], min[2];
      const int algos[2] = {AUTOMATA_LABEL_BASED, AUTOMATA_ALPHABET_BASED};
      for (int k = 0; k < 2; ++k) {
        AutomataManager_set_algorithm_type(manager_, algos[k]);
        auto start = std::chrono::steady_clock::now();
        det[k] = Automaton_determinize(manager_, nfa);
        r.det[k] += seconds_since(start) / s_.count;
        start = std::chrono::steady_clock::now();
        min[k] = Automaton_minimize(manager_, nfa);
        r.min[k] += seconds_since(start) / s_.count;
      }
      r.dfa += locations(det[0]) / s_.count;
      r.minimal += locations(min[0]) / s_.count;
      AutomataManager_set_algorithm_type(manager_, AUTOMATA_LABEL_BASED);
      if (!Automaton_equals(manager_, nfa, det[0]) || !Automaton_equals(manager_, det[0], det[1]) ||
          !Automaton_equals(manager_, min[0], min[1]) ||
          !Automaton_equals(manager_, det[0], min[0]) || locations(min[0]) != locations(min[1])) {
        printf(
            "# size %d, NFA %d: the label- and alphabet-based automata differ "
            "(minimal %g against %g locations)\n",
            n, c + 1, locations(min[0]), locations(min[1]));
        *agree = false;
      }
      for (int k = 0; k < 2; ++k) {
        Automaton_destroy(det[k]);
        Automaton_destroy(min[k]);
      }
      Automaton_destroy(nfa);
    }
    return r;
  }

  Settings s_;
  std::mt19937 random_;
  KorvuEnv_ptr env_ = nullptr;
  std::string model_, dir_;
  ExprMgr_ptr exprs_ = nullptr;
  std::vector<node_ptr> vars_;
  AutomataManager_ptr manager_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const Settings s = parse(argc, argv);
  bool agree = false;
  {
    Bench bench(s);
    agree = bench.run();
  }
  return agree ? 0 : 1;
}
