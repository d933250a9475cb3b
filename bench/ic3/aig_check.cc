// Proves one property of an AIGER file through the IC3 library's flat
// interface and prints "holds", "violated" or "unknown" with the witness.
//
//   aig-check FILE ENGINE [-p INDEX] [-o NAME=VALUE ...] [--check] [--cert OUT]
//             [--stats] [--no-witness] [--dump-cnf OUT]
//
// With --check the witness is verified independently of the library: a
// counterexample is re-simulated on the AIGER circuit itself (initial
// values, constraints, the bad state or, for justice, a closing lasso on
// which every justice and fairness literal holds; the values a partial trace
// leaves open may take any completion that agrees with the values it gives),
// and an invariant of a safety property proved on the unsimplified model is
// checked for initiation, consecution and safety with the CDCL SAT solver.
// Other invariants (after simplification, or k-liveness ones over counter
// latches the file does not have) go to the library's certificate checker.
// The program prints "witness ok" or exits with status 1. --cert writes the
// certificate check as an SMT-LIB 2 script; --stats prints the prover's
// statistics; --no-witness only prints the verdict. --dump-cnf writes, for a
// violated safety property, the CNF the "bmc" engine builds up to the
// counterexample's depth (its initial states, transitions and bad state
// false below that depth, with the settings given by -o) with the bad state
// at that depth as a unit clause, in DIMACS, for timing against other SAT
// solvers. Exit status: 0, or 1 when a check fails, 2 on bad usage or an
// error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cdclsat/CdclSat.h"
#include "quorvex/Bmc.h"
#include "quorvex/Model.h"
#include "quorvex/Options.h"
#include "quorvex/SatSolver.h"
#include "quorvex/aiger/Aiger.h"
#include "quorvex/quorvex.h"

using quorvex::aiger;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: aig-check FILE ENGINE [-p INDEX] [-o NAME=VALUE ...] [--check] "
               "[--cert OUT] [--stats] [--no-witness] [--dump-cnf OUT]\n");
  return 2;
}

// A property index: decimal digits only, within range (atoi would read
// "x" or "1x" as some property and prove the wrong one).
bool read_index(const char* text, unsigned& out) {
  if (!*text) return false;
  unsigned long long v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + unsigned(*p - '0');
    if (v > 0xffffffffULL) return false;
  }
  out = unsigned(v);
  return true;
}

// Three-valued values: 0, 1, 2 (unknown).
typedef std::vector<int> Values;

struct Circuit {
  const aiger* a;
  // Index of the AND gate defining each variable, or -1.
  std::vector<int> gate;
  std::vector<bool> is_latch;

  explicit Circuit(const aiger* c) : a(c), gate(c->maxvar + 1, -1), is_latch(c->maxvar + 1) {
    for (size_t i = 0; i < c->ands.size(); ++i) gate[c->ands[i].lhs / 2] = int(i);
    for (const auto& l : c->latches) is_latch[l.lit / 2] = true;
  }

  // Evaluates every gate over the values of inputs and latches.
  void eval(Values& val) const {
    std::vector<char> done(val.size());
    std::vector<unsigned> stack;
    for (const auto& g : a->ands) {
      stack.push_back(g.lhs / 2);
      while (!stack.empty()) {
        const unsigned v = stack.back();
        if (done[v]) {
          stack.pop_back();
          continue;
        }
        const auto& d = a->ands[size_t(gate[v])];
        bool ready = true;
        for (unsigned r : {d.rhs0 / 2, d.rhs1 / 2})
          if (gate[r] >= 0 && !done[r]) {
            stack.push_back(r);
            ready = false;
          }
        if (!ready) continue;
        const int x = lit(val, d.rhs0), y = lit(val, d.rhs1);
        val[v] = x == 0 || y == 0 ? 0 : x == 1 && y == 1 ? 1 : 2;
        done[v] = 1;
        stack.pop_back();
      }
    }
  }

  static int lit(const Values& val, unsigned l) {
    if (l < 2) return int(l);
    const int x = val[l / 2];
    return x == 2 ? 2 : x ^ int(l & 1);
  }
};

// The witness array as rows (and a loop value for a justice lasso).
struct Witness {
  int loop = -1;
  std::vector<std::vector<int>> rows;
};

Witness read_witness(const int* w, bool lasso) {
  Witness r;
  size_t i = 0;
  if (lasso) r.loop = w[i++];
  while (w[i] != 0) {
    r.rows.emplace_back();
    for (; w[i] != 0; ++i) r.rows.back().push_back(w[i]);
    ++i;
  }
  return r;
}

bool fail(bool report, const char* why, size_t step) {
  if (report) std::printf("witness check failed: %s at step %zu\n", why, step);
  return false;
}

bool has_inputs(const Circuit& c, const std::vector<int>& row) {
  for (int x : row) {
    const unsigned v = unsigned(x) / 2;
    if (v != 0 && !c.is_latch[v]) return true;
  }
  return false;
}

// Re-simulates a counterexample on the circuit, with the values the trace
// leaves open (inputs, uninitialised latches) unknown (2) or given (0, 1).
// Unknown values check the trace for every completion, but three-valued
// simulation cannot see that x and not x together are false, so a trace
// that is good for every completion may still be rejected: the check is
// then run again on the completion by 0.
bool check_trace(const aiger* a, const Witness& w, bool justice, size_t prop, int open,
                 bool report) {
  Circuit c(a);
  Values state(a->maxvar + 1, 2);
  state[0] = 0;
  if (w.rows.empty()) return fail(report, "empty trace", 0);
  for (const auto& l : a->latches)
    if (l.reset < 2) state[l.lit / 2] = int(l.reset);
  for (int x : w.rows[0]) {
    const unsigned v = unsigned(x) / 2;
    if (v == 0 || !c.is_latch[v]) continue;
    const int value = 1 - (x & 1);
    if (state[v] != 2 && state[v] != value)
      return fail(report, "latch against its initial value", 0);
    state[v] = value;
  }
  for (const auto& l : a->latches)
    if (state[l.lit / 2] == 2) state[l.lit / 2] = open;
  std::vector<Values> states;
  bool bad_before_last = false;
  std::vector<int> seen(justice ? a->justice[prop].lits.size() + a->fairness.size() : 0, 0);
  for (size_t j = 0; j < w.rows.size(); ++j) {
    Values val = state;
    for (const auto& in : a->inputs) val[in.lit / 2] = open;
    for (int x : w.rows[j]) {
      const unsigned v = unsigned(x) / 2;
      if (v == 0 || v > a->maxvar) continue;
      if (c.is_latch[v]) {
        if (val[v] != 2 && val[v] != 1 - (x & 1))
          return fail(report, "latch differs from simulation", j);
        continue;
      }
      val[v] = 1 - (x & 1);
    }
    c.eval(val);
    for (const auto& k : a->constraints)
      if (Circuit::lit(val, k.lit) != 1) return fail(report, "constraint not true", j);
    if (justice && int(j) >= w.loop) {
      size_t s = 0;
      for (unsigned l : a->justice[prop].lits) seen[s++] |= Circuit::lit(val, l) == 1;
      for (const auto& f : a->fairness) seen[s++] |= Circuit::lit(val, f.lit) == 1;
    }
    states.push_back(state);
    if (!justice) {
      const unsigned bad = a->bad.empty() ? a->outputs[prop].lit : a->bad[prop].lit;
      const bool reached = Circuit::lit(val, bad) == 1;
      if (j + 1 == w.rows.size()) {
        // A trace may end with the state its last step reaches, without
        // inputs (rarity simulation's form): the bad state is then the step
        // before it.
        return reached || (bad_before_last && !has_inputs(c, w.rows[j])) ||
               fail(report, "bad state not reached", j);
      }
      bad_before_last = reached && j + 2 == w.rows.size();
    }
    Values next(a->maxvar + 1, 2);
    next[0] = 0;
    for (const auto& l : a->latches) next[l.lit / 2] = Circuit::lit(val, l.next);
    state = next;
  }
  if (w.loop < 0 || size_t(w.loop) >= states.size()) return fail(report, "no loop", states.size());
  for (const auto& l : a->latches) {
    const int x = state[l.lit / 2], y = states[size_t(w.loop)][l.lit / 2];
    if (x == 2 || x != y) return fail(report, "lasso does not close", states.size());
  }
  for (int s : seen)
    if (!s)
      return fail(report, "justice or fairness literal never true in the loop", states.size());
  return true;
}

// CNF of the circuit over one step: SAT variables of the present values of
// every AIGER variable, and of the next values of the latches.
struct StepCnf {
  CdclSat_ptr s;
  std::vector<int> var;   // AIGER variable -> SAT variable
  std::vector<int> next;  // latch position -> SAT variable of its next value

  StepCnf(const aiger* a, CdclSat_ptr solver) : s(solver), var(a->maxvar + 1) {
    for (unsigned v = 0; v <= a->maxvar; ++v) var[v] = CdclSat_New_Variable(s);
    add({-var[0]});
    for (const auto& g : a->ands) {
      const int o = lit(g.lhs), x = lit(g.rhs0), y = lit(g.rhs1);
      add({-o, x});
      add({-o, y});
      add({o, -x, -y});
    }
    for (const auto& l : a->latches) {
      const int n = CdclSat_New_Variable(s);
      next.push_back(n);
      add({-n, lit(l.next)});
      add({n, -lit(l.next)});
    }
  }
  int lit(unsigned l) const { return (l & 1) ? -var[l / 2] : var[l / 2]; }
  void add(std::vector<int> c) const { CdclSat_Add_Clause(s, c.data(), int(c.size())); }
};

// A literal of the invariant over the present (or the next) latch values or
// a constant; 0 when the variable is neither.
int inv_lit(const aiger* a, const StepCnf& cnf, int x, bool next) {
  const unsigned v = unsigned(x) / 2;
  // The constants (the invariant false of a system without initial states
  // is the clause of literal 0).
  if (v == 0) return (x & 1) ? -cnf.var[0] : cnf.var[0];
  for (size_t i = 0; i < a->latches.size(); ++i) {
    if (a->latches[i].lit / 2 != v) continue;
    const int sv = next ? cnf.next[i] : cnf.var[v];
    return (x & 1) ? -sv : sv;
  }
  return 0;
}

bool check_invariant(const aiger* a, const Witness& w, size_t prop) {
  CdclSat_ptr s = CdclSat_Create();
  StepCnf cnf(a, s);
  for (const auto& k : a->constraints) cnf.add({cnf.lit(k.lit)});
  // inv now and ~inv next, each behind an activation literal.
  const int now = CdclSat_New_Variable(s), nxt_bad = CdclSat_New_Variable(s);
  std::vector<int> next_false;
  for (const auto& clause : w.rows) {
    std::vector<int> c{-now}, d;
    for (int x : clause) {
      const int l = inv_lit(a, cnf, x, false), n = inv_lit(a, cnf, x, true);
      if (!l) {
        CdclSat_Delete(s);
        std::printf("witness check failed: invariant over a non-latch variable %d\n", x / 2);
        return false;
      }
      c.push_back(l);
      d.push_back(n);
    }
    cnf.add(c);
    // z -> the next-state copy of this clause is false.
    const int z = CdclSat_New_Variable(s);
    for (int n : d) cnf.add({-z, -n});
    next_false.push_back(z);
  }
  std::vector<int> some{-nxt_bad};
  some.insert(some.end(), next_false.begin(), next_false.end());
  cnf.add(some);
  bool ok = true;
  // Initiation: every initial state satisfies the invariant.
  {
    const int init_bad = CdclSat_New_Variable(s);
    std::vector<int> some_false{-init_bad};
    for (const auto& clause : w.rows) {
      const int z = CdclSat_New_Variable(s);
      for (int x : clause) cnf.add({-z, -inv_lit(a, cnf, x, false)});
      some_false.push_back(z);
    }
    cnf.add(some_false);
    std::vector<int> assume{init_bad};
    for (const auto& l : a->latches)
      if (l.reset < 2) assume.push_back(l.reset ? cnf.var[l.lit / 2] : -cnf.var[l.lit / 2]);
    if (CdclSat_Solve_Assume(s, int(assume.size()), assume.data()) != 0) {
      std::printf("witness check failed: an initial state is outside the invariant\n");
      ok = false;
    }
  }
  const unsigned bad = a->bad.empty() ? a->outputs[prop].lit : a->bad[prop].lit;
  if (ok) {
    const int assume[2] = {now, nxt_bad};
    if (CdclSat_Solve_Assume(s, 2, const_cast<int*>(assume)) != 0) {
      std::printf("witness check failed: the invariant is not inductive\n");
      ok = false;
    }
  }
  if (ok) {
    const int assume[2] = {now, cnf.lit(bad)};
    if (CdclSat_Solve_Assume(s, 2, const_cast<int*>(assume)) != 0) {
      std::printf("witness check failed: the invariant admits a bad state\n");
      ok = false;
    }
  }
  CdclSat_Delete(s);
  return ok;
}

// Whether some completion of the values a trace leaves open (uninitialised
// latches at step 0, inputs, latches a row does not give) is a
// counterexample that agrees with every value the trace does give: the
// circuit unrolled over the trace's steps with the CDCL SAT solver. A
// partial trace stands for such a run; simulation alone finds it only
// when the completion by 0 is one, or when three-valued simulation sees
// that every completion is.
bool complete_trace(const aiger* a, const Witness& w, bool justice, size_t prop) {
  const size_t n = w.rows.size();
  if (n == 0 || (justice && (w.loop < 0 || size_t(w.loop) >= n))) return false;
  CdclSat_ptr s = CdclSat_Create();
  std::vector<StepCnf> steps;
  steps.reserve(n);
  for (size_t j = 0; j < n; ++j) {
    steps.emplace_back(a, s);
    const StepCnf& cur = steps.back();
    for (size_t i = 0; i < a->latches.size(); ++i) {
      const int v = cur.var[a->latches[i].lit / 2];
      if (j > 0) {
        const int before = steps[j - 1].next[i];
        cur.add({-v, before});
        cur.add({v, -before});
      } else if (a->latches[i].reset < 2) {
        cur.add({a->latches[i].reset ? v : -v});
      }
    }
    for (int x : w.rows[j]) {
      const unsigned v = unsigned(x) / 2;
      if (v == 0 || v > a->maxvar) continue;
      cur.add({(x & 1) ? -cur.var[v] : cur.var[v]});
    }
    for (const auto& k : a->constraints) cur.add({cur.lit(k.lit)});
  }
  if (justice) {
    const size_t loop = size_t(w.loop);
    std::vector<unsigned> lits = a->justice[prop].lits;
    for (const auto& f : a->fairness) lits.push_back(f.lit);
    for (unsigned l : lits) {
      std::vector<int> some;
      for (size_t j = loop; j < n; ++j) some.push_back(steps[j].lit(l));
      steps[0].add(some);
    }
    for (size_t i = 0; i < a->latches.size(); ++i) {
      const int end = steps[n - 1].next[i], start = steps[loop].var[a->latches[i].lit / 2];
      steps[0].add({-end, start});
      steps[0].add({end, -start});
    }
  } else {
    const unsigned bad = a->bad.empty() ? a->outputs[prop].lit : a->bad[prop].lit;
    std::vector<int> reached{steps[n - 1].lit(bad)};
    // The form that ends with the state its last step reaches, as above.
    if (n > 1 && !has_inputs(Circuit(a), w.rows[n - 1])) reached.push_back(steps[n - 2].lit(bad));
    steps[0].add(reached);
  }
  const bool ok = CdclSat_Solve(s) == 1;
  CdclSat_Delete(s);
  return ok;
}

void print_trace(const aiger* a, const Witness& w, bool justice, size_t prop) {
  if (justice) std::printf("loop %d\n", w.loop);
  std::printf("1\n%c%zu\n", justice ? 'j' : 'b', prop);
  std::vector<int> val(a->maxvar + 1, 2);
  auto fill = [&val](const std::vector<int>& row) {
    std::fill(val.begin(), val.end(), 2);
    for (int x : row) val[unsigned(x) / 2] = 1 - (x & 1);
  };
  auto put = [&val](unsigned lit) {
    const int x = val[lit / 2];
    std::putchar(x == 2 ? 'x' : char('0' + x));
  };
  if (!w.rows.empty()) fill(w.rows[0]);
  for (const auto& l : a->latches) put(l.lit);
  std::putchar('\n');
  for (const auto& row : w.rows) {
    fill(row);
    for (const auto& in : a->inputs) put(in.lit);
    std::putchar('\n');
  }
  std::printf(".\n");
}

// Keeps the clauses it is given; it never solves.
class CnfRecorder : public quorvex::SatSolver {
 public:
  int new_var() override { return ++vars; }
  void add_clause(const std::vector<quorvex::SatLit>& c) override { clauses.push_back(c); }
  void set_frozen(int, bool) override {}
  bool solve(const std::vector<quorvex::SatLit>&) override { return false; }
  quorvex::SatValue get_model_value(quorvex::SatLit) override { return quorvex::SatValue_Undef; }
  void get_unsat_core(quorvex::SatLitSet&) override {}
  void push() override {}
  void pop() override {}
  void set_all_frozen(bool) override {}
  void preprocess() override {}

  int vars = 0;
  std::vector<std::vector<quorvex::SatLit>> clauses;
};

// Builds the frames 0 to depth as the bounded model checker does (the bad
// state asserted false at each depth it has refuted) and asserts the bad
// state at the last one.
bool dump_cnf(aiger* a, const std::vector<std::pair<std::string, std::string>>& opts, unsigned prop,
              size_t depth, const char* out) {
  quorvex::Options o;
  for (const auto& [name, value] : opts) o.set(name, value);
  quorvex::Model input(&o), model(nullptr);
  if (!input.init_from_aiger(a)) return false;
  input.copy_to(model);
  CnfRecorder rec;
  quorvex::BmcCnfUnroll unroll(&model, &rec, o.bmc_incr_unroll, o.cnf_algo);
  const quorvex::literal bad = quorvex::AigManager::aig_not(model.properties()[prop].get_literal());
  rec.add_clause({unroll.get_init()});
  for (size_t k = 0; k < depth; ++k) {
    rec.add_clause({-unroll.get_target(bad)});
    unroll.get_trans();
    unroll.next();
  }
  rec.add_clause({unroll.get_target(bad)});
  FILE* f = std::fopen(out, "w");
  if (!f) return false;
  std::fprintf(f, "p cnf %d %zu\n", rec.vars, rec.clauses.size());
  for (const auto& c : rec.clauses) {
    for (quorvex::SatLit l : c) std::fprintf(f, "%d ", l);
    std::fprintf(f, "0\n");
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const char* file = argv[1];
  const char* engine = argv[2];
  std::vector<std::pair<std::string, std::string>> opts{{"-a", engine}};
  bool check = false, stats = false, witness = true;
  const char* cert = nullptr;
  const char* dump = nullptr;
  unsigned prop = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check") {
      check = true;
    } else if (arg == "--stats") {
      stats = true;
    } else if (arg == "--no-witness") {
      witness = false;
    } else if (arg == "--cert" && i + 1 < argc) {
      cert = argv[++i];
    } else if (arg == "--dump-cnf" && i + 1 < argc) {
      dump = argv[++i];
    } else if (arg == "-p" && i + 1 < argc) {
      if (!read_index(argv[++i], prop)) return usage();
    } else if (arg == "-o" && i + 1 < argc) {
      const std::string nv = argv[++i];
      const size_t eq = nv.find('=');
      if (eq == std::string::npos) return usage();
      opts.emplace_back(nv.substr(0, eq), nv.substr(eq + 1));
    } else {
      return usage();
    }
  }
  aiger* a = quorvex::aiger_init();
  if (const char* err = quorvex::aiger_open_and_read_from_file(a, file)) {
    std::fprintf(stderr, "aig-check: %s: %s\n", file, err);
    // The message lives in the reader's object, so it goes only now.
    quorvex::aiger_reset(a);
    return 2;
  }
  // The library takes an output for a property only when it is the one
  // output of a circuit without bad states and justice properties.
  const size_t nbad =
      a->bad.empty() && a->justice.empty() && a->outputs.size() == 1 ? 1 : a->bad.size();
  // The library refuses a property it does not have without a message.
  const size_t nprops = nbad + a->justice.size();
  if (prop >= nprops) {
    if (nprops == 0)
      std::fprintf(stderr, "aig-check: %s: the circuit has no property to prove\n", file);
    else
      std::fprintf(stderr, "aig-check: %s: no property %u (the circuit has %zu)\n", file, prop,
                   nprops);
    quorvex::aiger_reset(a);
    return 2;
  }
  quorvex_handle* h = quorvex_new();
  // Every exit below releases the engine and the circuit, error exits too.
  struct Release {
    quorvex_handle* h;
    aiger* a;
    ~Release() {
      quorvex_delete(h);
      quorvex::aiger_reset(a);
    }
  } release{h, a};
  for (const auto& [name, value] : opts)
    if (quorvex_setopt(h, name.c_str(), value.c_str()) != 0) {
      std::fprintf(stderr, "aig-check: %s\n", quorvex_last_error_message(h));
      return 2;
    }
  if (quorvex_init(h, a) != 0) {
    std::fprintf(stderr, "aig-check: cannot load %s\n", file);
    return 2;
  }
  const bool justice = prop >= nbad;
  const size_t index = justice ? prop - nbad : prop;
  const int r = quorvex_prove(h, prop);
  if (r < 0) {
    std::fprintf(stderr, "aig-check: %s\n", quorvex_last_error_message(h));
    return 2;
  }
  std::printf("%s\n", r == 0 ? "holds" : r == 1 ? "violated" : "unknown");
  int status = 0;
  if (stats) {
    char** st = quorvex_stats(h);
    for (char** p = st; p && *p; p += 2) {
      std::printf("%s %s\n", p[0], p[1]);
      quorvex_free(p[0]);
      quorvex_free(p[1]);
    }
    quorvex_free(st);
  }
  if (dump) {
    // The counterexample gives the depth; its rows are its steps.
    int* w = r == 1 && !justice ? quorvex_witness(h) : nullptr;
    const size_t steps = w ? read_witness(w, false).rows.size() : 0;
    quorvex_free(w);
    if (steps == 0) {
      std::fprintf(stderr, "aig-check: --dump-cnf needs a counterexample to a safety property\n");
      status = 2;
    } else if (!dump_cnf(a, opts, prop, steps - 1, dump)) {
      std::fprintf(stderr, "aig-check: cannot write %s\n", dump);
      status = 2;
    }
  }
  if ((r == 0 || r == 1) && (witness || check)) {
    int* w = quorvex_witness(h);
    if (!w) {
      std::printf("no witness: %s\n", quorvex_last_error_message(h));
      status = check ? 1 : 0;
    } else {
      const Witness wit = read_witness(w, r == 1 && justice);
      quorvex_free(w);
      if (r == 1) {
        print_trace(a, wit, justice, index);
      } else {
        std::printf("invariant\n");
        for (const auto& clause : wit.rows) {
          for (int x : clause) std::printf("%d ", x);
          std::printf("0\n");
        }
      }
      if (check) {
        const bool simplified = std::atoi(quorvex_getopt(h, "-simpl")) != 0 ||
                                std::atoi(quorvex_getopt(h, "-simpl-td")) > 0 ||
                                std::atoi(quorvex_getopt(h, "-simpl-td-min")) > 0;
        bool ok;
        if (r == 1)
          ok = check_trace(a, wit, justice, index, 2, false) ||
               check_trace(a, wit, justice, index, 0, false) ||
               complete_trace(a, wit, justice, index) ||
               check_trace(a, wit, justice, index, 0, true);
        else if (!justice && !simplified)
          ok = check_invariant(a, wit, index);
        else
          ok = quorvex_check_witness(h) == 1 ||
               (std::printf("witness check failed: %s\n", quorvex_last_error_message(h)), false);
        std::printf(ok ? "witness ok\n" : "");
        if (!ok) status = 1;
      }
    }
  }
  if (cert && r == 0 && quorvex_dump_check_witness(h, cert) != 0) {
    std::fprintf(stderr, "aig-check: %s\n", quorvex_last_error_message(h));
    status = status ? status : 2;
  }
  return status;
}
