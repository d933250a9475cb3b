// Proves the first safety property of an AIGER file (or its one justice
// property when it has no safety property), a VMT file (.vmt) or a Horn
// problem (.smt2) with the SMT IC3 engine, through the flat interface only. VMT and Horn files are
// read by the engine; an AIGER file is built term by term: a Boolean state variable per latch and
// per input (an input's next copy is free, so a property may read the inputs of its step), the AND
// gates as formulas, the invariant constraints in every state, and "not bad" as the property.
// A justice property is a liveness property: with the fairness constraints
// it is a set of literals, violated by a run on which each holds infinitely
// often; several literals are folded into one signal by a flag per literal
// (state variable "j<k>" for the k-th), set when its literal holds, the
// signal holding once every literal holds or has its flag set, which then
// clears the flags.
// Prints "holds", "violated" or "unknown" (only for a limit reached), then
// the witness, or "trace not available" for a violation whose trace the
// solver cannot give (values of transcendental functions).
//
//   ic3smt-check FILE MODE [-abs] [-v LEVEL] [-stats] [-o section.name=value ...] [--cert OUT]
//   ic3smt-check FILE --to-horn | --to-vmt
//
// -stats prints the engine's statistics on standard error after the proof,
// a "name value" line each.
//
// -abs runs IC3 with implicit predicate abstraction on the model itself,
// an engine no mode creates (the mode still sets up the options).
//
// The second form writes the VMT or Horn file's system back, as Horn
// clauses or as VMT text, on standard output.
//
// --cert writes an SMT-LIB 2 script for an outside solver (for VMT and
// Horn files over the variables' own sorts): for an invariant
// its initiation, consecution and safety as three check-sats that must
// answer unsat; for a trace its unrolling as one check-sat that must answer
// sat (for a lasso with its last state equal to the loop-back state and the
// property false in the loop). The invariant of a liveness property proved by
// k-liveness with a counter is one of the system with the counter (zero at
// first, one more after each step from a state violating the property),
// and its safety is the proof's bound on the counter; k-liveness without
// the counter has no script (an error). Exit status: 0, or 1 on an error
// (the message on standard error).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ic3smt/abstraction/IC3SmtAbs.h"
#include "ic3smt/api/ic3smt_testing.h"
#include "ic3smt/env/Environment.h"
#include "ic3smt/ic3/IC3Sat.h"
#include "ic3smt/ic3smt.h"
#include "ic3smt/model/ModelManager.h"
#include "quorvex/aiger/Aiger.h"
#include "smtsolver/api/quendle.h"
#include "smtsolver/terms/TermManager.h"

using quorvex::aiger;

namespace {

int usage() {
  std::fprintf(
      stderr,
      "usage: ic3smt-check FILE MODE [-abs] [-v LEVEL] [-stats] [-o section.name=value ...] "
      "[--cert "
      "OUT]\n"
      "       ic3smt-check FILE --to-horn | --to-vmt\n");
  return 1;
}

int fail(const std::string& msg) {
  std::fprintf(stderr, "ic3smt-check: %s\n", msg.c_str());
  return 1;
}

// The circuit as terms of one solver environment, each variable named
// "l<var>" (latch) or "i<var>" (input) with its next copy "<name>.next".
struct Encoding {
  brox_env env;
  const aiger* a;
  std::vector<brox_term> var_term;  // by AIGER variable; null for gates not built yet
  std::vector<std::string> names;   // current-state names of the state variables
  std::vector<brox_term> cur, next;

  brox_term declare(const std::string& name) {
    return brox_make_constant(env,
                              brox_declare_function(env, name.c_str(), brox_get_bool_type(env)));
  }

  void add_var(unsigned var, char prefix) {
    var_term[var] = add_state(prefix + std::to_string(var));
  }

  brox_term add_state(const std::string& name) {
    names.push_back(name);
    cur.push_back(declare(name));
    next.push_back(declare(name + ".next"));
    return cur.back();
  }

  // The term of an AIGER literal; gates are built once, bottom-up.
  brox_term lit(unsigned l) {
    std::vector<unsigned> stack{l / 2};
    while (!stack.empty()) {
      const unsigned v = stack.back();
      if (v == 0 || var_term[v].repr != nullptr) {
        stack.pop_back();
        continue;
      }
      const quorvex::aiger_and* g = quorvex::aiger_is_and(a, 2 * v);
      const unsigned x = g->rhs0 / 2, y = g->rhs1 / 2;
      if ((x != 0 && var_term[x].repr == nullptr) || (y != 0 && var_term[y].repr == nullptr)) {
        if (x != 0 && var_term[x].repr == nullptr) stack.push_back(x);
        if (y != 0 && var_term[y].repr == nullptr) stack.push_back(y);
        continue;
      }
      var_term[v] = brox_make_and(env, lit(g->rhs0), lit(g->rhs1));
      stack.pop_back();
    }
    brox_term t = l / 2 == 0 ? brox_make_false(env) : var_term[l / 2];
    return (l & 1) != 0 ? brox_make_not(env, t) : t;
  }
};

// The text of a string the solver made, which is freed.
std::string taken(char* raw) {
  std::string s = raw;
  brox_free(raw);
  return s;
}

std::string name_of(brox_term v) {
  return taken(brox_decl_get_name(brox_term_get_decl(v)));
}

// SMT-LIB text of terms over the state variables, each variable at copy
// `now` (a next-state variable at copy `later`); shared subterms become
// definitions written to `defs` once per pair of copies.
struct Printer {
  brox_env env;
  std::ostream& defs;
  std::map<std::string, std::string> done;

  std::string operator()(brox_term t, const std::string& now, const std::string& later) {
    if (brox_term_is_true(env, t)) return "true";
    if (brox_term_is_false(env, t)) return "false";
    const size_t n = brox_term_arity(t);
    if (n == 0) {
      const std::string name = name_of(t);
      const size_t dot = name.rfind(".next");
      if (dot != std::string::npos && dot + 5 == name.size())
        return "|" + name.substr(0, dot) + later + "|";
      return "|" + name + now + "|";
    }
    const std::string key = std::to_string(brox_term_id(t)) + "/" + now + "/" + later;
    auto it = done.find(key);
    if (it != done.end()) return it->second;
    const char* op = brox_term_is_not(env, t)   ? "not"
                     : brox_term_is_and(env, t) ? "and"
                     : brox_term_is_or(env, t)  ? "or"
                                                : "=";
    std::string body = std::string("(") + op;
    for (size_t i = 0; i < n; ++i) body += " " + (*this)(brox_term_get_arg(t, i), now, later);
    body += ")";
    const std::string name = "|d" + std::to_string(done.size()) + "|";
    defs << "(define-fun " << name << " () Bool " << body << ")\n";
    done.emplace(key, name);
    return name;
  }
};

std::string conj(Printer& p, const std::vector<brox_term>& lits, const std::string& now,
                 const std::string& later, bool clause) {
  if (lits.empty()) return clause ? "false" : "true";
  std::string s = clause ? "(or" : "(and";
  for (brox_term l : lits) s += " " + p(l, now, later);
  return s + ")";
}

bool ends_with(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string text_of(brox_env env, brox_term t) {
  return taken(brox_to_smtlib2_term(env, t));
}

// The sort in SMT-LIB syntax, which the type's printable form of a
// bit-vector is not.
std::string sort_of(brox_env env, brox_term v) {
  const brox_type t = brox_term_get_type(v);
  size_t width = 0;
  if (brox_is_bv_type(env, t, &width)) return "(_ BitVec " + std::to_string(width) + ")";
  return taken(brox_type_repr(t));
}

struct Constants {
  brox_env env;
  std::vector<brox_term> found;
  std::vector<size_t> seen;
};

int collect_constant(brox_env env, brox_term t, int preorder, void* data) {
  auto* c = static_cast<Constants*>(data);
  if (preorder != 0 && brox_term_is_constant(env, t) && !brox_term_is_number(env, t) &&
      !brox_term_is_true(env, t) && !brox_term_is_false(env, t)) {
    const size_t id = brox_term_id(t);
    if (std::find(c->seen.begin(), c->seen.end(), id) == c->seen.end()) {
      c->seen.push_back(id);
      c->found.push_back(t);
    }
  }
  return BROX_VISIT_PROCESS;
}

// The witness of the last proof as rows of terms, one row per step.
// False when the engine gives none.
bool witness_rows(brox_ic3 h, std::vector<std::vector<brox_term>>& rows) {
  rows.assign(1, {});
  brox_term* w = brox_ic3_witness(h);
  if (w == nullptr) return false;
  for (brox_term* p = w;; ++p) {
    if (p->repr != nullptr) {
      rows.back().push_back(*p);
    } else if (p != w && (p - 1)->repr == nullptr) {
      break;
    } else if (w->repr == nullptr) {
      break;
    } else {
      rows.emplace_back();
    }
  }
  std::free(w);
  if (!rows.empty() && rows.back().empty()) rows.pop_back();
  return true;
}

void print_stats(brox_ic3 h) {
  char** stats = brox_ic3_stats(h);
  if (stats == nullptr) return;
  for (char** p = stats; *p != nullptr; p += 2) {
    std::fprintf(stderr, "%s %s\n", p[0], p[1]);
    std::free(p[0]);
    std::free(p[1]);
  }
  std::free(stats);
}

// Proves property 0 and prints the verdict and the witness header: 0 with
// r and the witness rows, 2 for unknown or a violation without a trace
// (printed, nothing more to do), 1 on an error.
int prove_first(brox_ic3 h, bool stats, int& r, std::vector<std::vector<brox_term>>& rows) {
  r = brox_ic3_prove(h, 0);
  if (stats) print_stats(h);
  if (r == -4) {
    std::printf("unknown\n");
    return 2;
  }
  if (r < 0) return fail(brox_ic3_last_error_message(h));
  std::printf("%s\n", r == 0 ? "holds" : "violated");
  if (!witness_rows(h, rows)) {
    // The solver proves some traces over exp, sin or log without a model
    // it can give: their values need not be rationals, and it refuses to
    // make them up. The verdict stands without its trace.
    const char* msg = brox_ic3_last_error_message(h);
    if (r == 1 && msg != nullptr &&
        std::strcmp(msg, "unimplemented: model generation with transcendental functions") == 0) {
      std::printf("trace not available\n");
      return 2;
    }
    return fail(msg);
  }
  std::printf("%s\n", r == 0 ? "invariant" : "trace");
  return 0;
}

// An engine over a solver environment of its own, freed with it on every way
// out of the driver's steps.
struct Engine {
  brox_config cfg = brox_create_config();
  brox_env env = brox_create_env(cfg);
  brox_ic3 h = brox_create_ic3(env);
  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() {
    brox_destroy_ic3(h);
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
};

bool wants_stats(const std::vector<std::pair<std::string, std::string>>& opts) {
  return std::any_of(opts.begin(), opts.end(), [](const auto& o) { return o.first == "-stats"; });
}

// Gives the engine the -o settings; 0, or the driver's failure status.
int set_options(brox_ic3 h, const std::vector<std::pair<std::string, std::string>>& opts) {
  if (h.repr == nullptr) return fail("cannot create the engine");
  for (const auto& [name, value] : opts) {
    if (name == "-stats") continue;
    if (name == "-v") {
      brox_ic3_set_verbosity(h, std::atoi(value.c_str()));
      continue;
    }
    if (brox_ic3_setopt(h, name.c_str(), value.c_str()) != 0) {
      return fail(brox_ic3_last_error_message(h));
    }
  }
  return 0;
}

// Initialises the engine for the mode; with abs, every prove runs IC3 with
// implicit abstraction.
int init_engine(brox_ic3 h, long mode, bool abs) {
  if (brox_ic3_init(h, static_cast<int>(mode)) != 0) return fail(brox_ic3_last_error_message(h));
  if (abs) {
    brox_ic3_environment(h)->get_state()->prover_maker =
        [](brox::Logger* l, brox::ic3::ModelManager* m,
           brox::ic3::OptionsManager* o) -> brox::ic3::Prover* {
      return new brox::ic3::IC3SmtAbs(l, m, o);
    };
  }
  return 0;
}

brox_term conj_term(brox_env env, const std::vector<brox_term>& lits, bool clause) {
  brox_term acc = clause ? brox_make_false(env) : brox_make_true(env);
  for (brox_term l : lits) acc = clause ? brox_make_or(env, acc, l) : brox_make_and(env, acc, l);
  return acc;
}

// A liveness invariant of any other kind (the flags of k-liveness without a
// counter, the copies of liveness to safety) speaks of variables that only
// the engine's encoding defines: it has no script.
int no_live_cert() {
  return fail("no certificate for a liveness proof other than k-liveness with a counter");
}

// The invariant of a k-liveness proof speaks of the counter of the steps
// that start in a state violating the liveness property, which the loaded
// system lacks: the system gains it (zero at first, one more after each
// such step, the same otherwise) as a state variable, and the property
// becomes the proof's bound on it. 0, or the driver's failure status for a
// proof of another kind (no counter, or a bound over more than it).
int add_counter(brox_ic3 h, brox_env env, brox_term& init, brox_term& trans, brox_term& prop,
                std::vector<brox_term>& cur, std::vector<brox_term>& next) {
  using brox::Term_;
  const auto* prover = dynamic_cast<const brox::ic3::IC3CoreProver*>(
      brox_ic3_environment(h)->get_state()->prover.get());
  if (prover == nullptr) return no_live_cert();
  const brox::ic3::IC3State& run = prover->core_state();
  const brox::ic3::ModelManager::KLiveData d =
      run.model->get_klive_data(static_cast<size_t>(run.prop_idx));
  const Term_* bound = run.bad_term;
  if (!d.initialized || d.counter == nullptr || bound == nullptr) return no_live_cert();
  brox::TermManager* tm = run.model->get_term_manager();
  const Term_* k = d.counter;
  const Term_* kn = run.model->next_var(k);
  const auto term = [](const Term_* t) { return brox_term{const_cast<Term_*>(t)}; };
  Constants used{env, {}, {}};
  brox_visit_term(env, term(bound), collect_constant, &used);
  for (brox_term v : used.found) {
    if (v.repr != k) return no_live_cert();
  }
  const Term_* p = static_cast<const Term_*>(prop.repr);
  init = term(
      tm->make_and(static_cast<const Term_*>(init.repr), tm->make_equal(k, tm->make_number(0))));
  const Term_* count =
      tm->make_and(tm->make_or(p, tm->make_equal(kn, tm->make_plus(k, tm->make_number(1)))),
                   tm->make_or(tm->make_not(p), tm->make_equal(kn, k)));
  trans = term(tm->make_and(static_cast<const Term_*>(trans.repr), count));
  prop = term(bound);
  cur.push_back(term(k));
  next.push_back(term(kn));
  return 0;
}

int run_smt(const char* file, long mode, bool abs,
            const std::vector<std::pair<std::string, std::string>>& opts, const char* cert) {
  Engine engine;
  const brox_env env = engine.env;
  const brox_ic3 h = engine.h;
  if (const int status = set_options(h, opts)) return status;
  FILE* f = std::fopen(file, "r");
  if (f == nullptr) return fail(std::string("cannot open ") + file);
  const int read = brox_ic3_from_smtlib2_file(h, f);
  std::fclose(f);
  if (read != 0) return fail(std::string(file) + ": " + brox_ic3_last_error_message(h));
  if (brox_ic3_num_properties(h) <= 0) return fail(std::string(file) + ": no property");
  if (const int status = init_engine(h, mode, abs)) return status;
  int r = 0;
  std::vector<std::vector<brox_term>> rows;
  if (const int status = prove_first(h, wants_stats(opts), r, rows); status != 0)
    return status == 2 ? 0 : status;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::printf("%zu:", i);
    for (brox_term t : rows[i]) std::printf(" %s", text_of(env, t).c_str());
    std::printf("\n");
  }
  if (cert != nullptr) {
    brox_term init = brox_ic3_get_init(h), trans = brox_ic3_get_trans(h);
    brox_term prop = brox_ic3_get_property(h, 0);
    std::vector<brox_term> cur, next;
    for (int i = 0; i < brox_ic3_num_state_vars(h); ++i) {
      brox_term c, n;
      brox_ic3_get_state_var(h, i, &c, &n);
      cur.push_back(c);
      next.push_back(n);
    }
    if (r == 0 && brox_ic3_get_property_kind(h, 0) == 2) {
      if (const int status = add_counter(h, env, init, trans, prop, cur, next)) return status;
    }
    // Inputs: the variables of the formulas that are no state variable.
    Constants all{env, {}, {}};
    for (brox_term t : {init, trans, prop}) brox_visit_term(env, t, collect_constant, &all);
    for (brox_term v : cur) all.seen.push_back(brox_term_id(v));
    std::vector<brox_term> inputs;
    for (brox_term v : all.found) {
      bool state = false;
      for (size_t i = 0; i < cur.size(); ++i) {
        state = state || brox_term_id(v) == brox_term_id(cur[i]) ||
                brox_term_id(v) == brox_term_id(next[i]);
      }
      if (!state) inputs.push_back(v);
    }
    std::ostringstream out;
    out << "(set-logic ALL)\n";
    // Each variable of step k as its own constant, named after it.
    auto copy = [&](brox_term v, const std::string& tag) {
      const std::string name = name_of(v) + tag;
      out << "(declare-fun |" << name << "| () " << sort_of(env, v) << ")\n";
      return brox_make_constant(env,
                                brox_declare_function(env, name.c_str(), brox_term_get_type(v)));
    };
    auto at = [&](brox_term t, const std::vector<brox_term>& from,
                  const std::vector<brox_term>& to) {
      std::vector<brox_term> a = from, b = to;
      return text_of(env, brox_apply_substitution(env, t, a.size(), a.data(), b.data()));
    };
    if (r == 0) {
      std::vector<brox_term> from = cur, c0, c1;
      from.insert(from.end(), next.begin(), next.end());
      from.insert(from.end(), inputs.begin(), inputs.end());
      std::vector<brox_term> to0, to1;
      for (brox_term v : cur) to0.push_back(copy(v, "@0"));
      for (brox_term v : cur) to1.push_back(copy(v, "@1"));
      std::vector<brox_term> ins;
      for (brox_term v : inputs) ins.push_back(copy(v, "@in"));
      std::vector<brox_term> now = to0, later = to0;
      now.insert(now.end(), to1.begin(), to1.end());
      now.insert(now.end(), ins.begin(), ins.end());
      later = to1;
      later.insert(later.end(), to1.begin(), to1.end());
      later.insert(later.end(), ins.begin(), ins.end());
      std::vector<brox_term> clauses;
      for (const auto& row : rows) clauses.push_back(conj_term(env, row, true));
      const brox_term inv = conj_term(env, clauses, false);
      const std::string i0 = at(inv, from, now), i1 = at(inv, from, later);
      out << "(push 1)\n(assert " << at(init, from, now) << ")\n(assert (not " << i0
          << "))\n(check-sat)\n(pop 1)\n";
      out << "(push 1)\n(assert " << i0 << ")\n(assert " << at(trans, from, now)
          << ")\n(assert (not " << i1 << "))\n(check-sat)\n(pop 1)\n";
      out << "(push 1)\n(assert " << i0 << ")\n(assert (not " << at(prop, from, now)
          << "))\n(check-sat)\n(pop 1)\n";
    } else {
      const size_t n = rows.size();
      std::vector<std::vector<brox_term>> sv(n + 1), in(n);
      for (size_t k = 0; k <= n; ++k) {
        for (brox_term v : cur) sv[k].push_back(copy(v, "@" + std::to_string(k)));
      }
      for (size_t k = 0; k < n; ++k) {
        for (brox_term v : inputs) in[k].push_back(copy(v, "@in" + std::to_string(k)));
      }
      std::vector<brox_term> from = cur;
      from.insert(from.end(), next.begin(), next.end());
      from.insert(from.end(), inputs.begin(), inputs.end());
      auto step = [&](size_t k) {
        std::vector<brox_term> to = sv[k];
        to.insert(to.end(), sv[k + 1].begin(), sv[k + 1].end());
        to.insert(to.end(), in[k].begin(), in[k].end());
        return to;
      };
      out << "(assert " << at(init, from, step(0)) << ")\n";
      for (size_t k = 0; k + 1 < n; ++k) out << "(assert " << at(trans, from, step(k)) << ")\n";
      for (size_t k = 0; k < n; ++k) {
        out << "(assert " << at(conj_term(env, rows[k], false), from, step(k)) << ")\n";
      }
      const int loop = brox_ic3_witness_loopback(h);
      if (loop < 0) {
        out << "(assert (not " << at(prop, from, step(n - 1)) << "))\n(check-sat)\n";
      } else {
        // A lasso: the last state repeats the loop-back state (but for the
        // variables that diverge along the loop), and the property fails
        // somewhere in the loop.
        std::vector<size_t> diverging;
        if (brox_term* d = brox_ic3_witness_diverging_vars(h)) {
          for (brox_term* t = d; t->repr != nullptr; ++t) diverging.push_back(brox_term_id(*t));
          std::free(d);
        }
        for (size_t i = 0; i < cur.size(); ++i) {
          if (std::find(diverging.begin(), diverging.end(), brox_term_id(cur[i])) !=
              diverging.end()) {
            continue;
          }
          out << "(assert " << text_of(env, brox_make_eq(env, sv[n - 1][i], sv[loop][i])) << ")\n";
        }
        brox_term fails = brox_make_false(env);
        for (size_t k = static_cast<size_t>(loop); k + 1 < n; ++k) {
          fails = brox_make_or(
              env, fails,
              brox_make_not(env, brox_apply_substitution(env, prop, from.size(), from.data(),
                                                         step(k).data())));
        }
        out << "(assert " << text_of(env, fails) << ")\n(check-sat)\n";
      }
    }
    std::ofstream cf(cert);
    cf << out.str();
    if (!cf) return fail(std::string("cannot write ") + cert);
  }
  return 0;
}

}  // namespace

// Reads a VMT or Horn file and writes its system in the other format.
int convert(const char* file, bool horn) {
  Engine engine;
  const brox_ic3 h = engine.h;
  FILE* f = std::fopen(file, "r");
  if (f == nullptr) return fail(std::string("cannot open ") + file);
  const int read = brox_ic3_from_smtlib2_file(h, f);
  std::fclose(f);
  if (read != 0) return fail(std::string(file) + ": " + brox_ic3_last_error_message(h));
  const int written =
      horn ? brox_ic3_to_smtlib2_horn_file(h, stdout) : brox_ic3_to_smtlib2_file(h, stdout);
  if (written != 0) return fail(brox_ic3_last_error_message(h));
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const char* file = argv[1];
  if (std::strcmp(argv[2], "--to-horn") == 0 || std::strcmp(argv[2], "--to-vmt") == 0) {
    return argc == 3 ? convert(file, std::strcmp(argv[2], "--to-horn") == 0) : usage();
  }
  char* end = nullptr;
  const long mode = std::strtol(argv[2], &end, 10);
  if (*argv[2] == '\0' || *end != '\0') return usage();
  std::vector<std::pair<std::string, std::string>> opts;
  const char* cert = nullptr;
  bool abs = false;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-abs") {
      abs = true;
    } else if (arg == "--cert" && i + 1 < argc) {
      cert = argv[++i];
    } else if (arg == "-v" && i + 1 < argc) {
      opts.emplace_back(arg, argv[++i]);
    } else if (arg == "-stats") {
      opts.emplace_back(arg, "");
    } else if (arg == "-o" && i + 1 < argc) {
      const std::string nv = argv[++i];
      const size_t eq = nv.find('=');
      if (eq == std::string::npos) return usage();
      opts.emplace_back(nv.substr(0, eq), nv.substr(eq + 1));
    } else {
      return usage();
    }
  }
  if (ends_with(file, ".vmt") || ends_with(file, ".smt2"))
    return run_smt(file, mode, abs, opts, cert);
  const std::unique_ptr<aiger, void (*)(aiger*)> circuit(quorvex::aiger_init(),
                                                         quorvex::aiger_reset);
  aiger* a = circuit.get();
  if (const char* err = quorvex::aiger_open_and_read_from_file(a, file)) {
    return fail(std::string(file) + ": " + err);
  }
  const bool live = a->bad.empty() && a->outputs.empty() && a->justice.size() == 1;
  if (a->bad.empty() && a->outputs.empty() && !live) {
    return fail(std::string(file) + ": no safety property");
  }

  Engine engine;
  const brox_env env = engine.env;
  const brox_ic3 h = engine.h;
  if (const int status = set_options(h, opts)) return status;

  Encoding e{env, a, std::vector<brox_term>(a->maxvar + 1, brox_term{nullptr}), {}, {}, {}};
  for (const auto& l : a->latches) e.add_var(l.lit / 2, 'l');
  for (const auto& in : a->inputs) e.add_var(in.lit / 2, 'i');
  brox_term init = brox_make_true(env), trans = brox_make_true(env);
  for (size_t i = 0; i < a->latches.size(); ++i) {
    const auto& l = a->latches[i];
    if (l.reset == 0 || l.reset == 1) {
      const brox_term v = e.cur[i];
      init = brox_make_and(env, init, l.reset == 1 ? v : brox_make_not(env, v));
    }
    trans = brox_make_and(env, trans, brox_make_iff(env, e.next[i], e.lit(l.next)));
  }
  // Every state of a run meets the constraints: the first through init,
  // each later one through the transition into it.
  std::vector<brox_term> from, to;
  for (size_t i = 0; i < e.cur.size(); ++i) {
    from.push_back(e.cur[i]);
    to.push_back(e.next[i]);
  }
  const size_t circuit_vars = e.cur.size();
  for (const auto& c : a->constraints) {
    const brox_term k = e.lit(c.lit);
    init = brox_make_and(env, init, k);
    // The next copy of k: the gates rebuilt over the next-state variables.
    std::vector<brox_term> saved = e.var_term;
    for (size_t i = 0; i < circuit_vars; ++i) {
      const unsigned v =
          i < a->latches.size() ? a->latches[i].lit / 2 : a->inputs[i - a->latches.size()].lit / 2;
      e.var_term[v] = e.next[i];
    }
    for (const auto& g : a->ands) e.var_term[g.lhs / 2] = brox_term{nullptr};
    trans = brox_make_and(env, trans, e.lit(c.lit));
    e.var_term = saved;
  }
  brox_term signal{nullptr};
  if (live) {
    std::vector<unsigned> lits;
    for (const auto& f : a->fairness) lits.push_back(f.lit);
    lits.insert(lits.end(), a->justice[0].lits.begin(), a->justice[0].lits.end());
    if (lits.size() == 1) {
      signal = e.lit(lits[0]);
    } else {
      std::vector<brox_term> held, flags;
      for (size_t k = 0; k < lits.size(); ++k) {
        flags.push_back(e.add_state("j" + std::to_string(k)));
        held.push_back(brox_make_or(env, e.lit(lits[k]), flags.back()));
      }
      signal = conj_term(env, held, false);
      for (size_t k = 0; k < lits.size(); ++k) {
        init = brox_make_and(env, init, brox_make_not(env, flags[k]));
        const brox_term kept = brox_make_and(env, brox_make_not(env, signal), held[k]);
        trans = brox_make_and(env, trans, brox_make_iff(env, e.next[circuit_vars + k], kept));
      }
    }
  }
  const brox_term prop =
      brox_make_not(env, live ? signal : e.lit(a->bad.empty() ? a->outputs[0].lit : a->bad[0].lit));
  for (size_t i = 0; i < e.cur.size(); ++i) {
    if (brox_ic3_add_state_var(h, e.cur[i], e.next[i]) != 0) {
      return fail(brox_ic3_last_error_message(h));
    }
  }
  if (brox_ic3_set_init(h, init) != 0 || brox_ic3_set_trans(h, trans) != 0 ||
      brox_ic3_add_property(h, prop, live ? 2 : 1) < 0) {
    return fail(brox_ic3_last_error_message(h));
  }
  if (const int status = init_engine(h, mode, abs)) return status;
  int r = 0;
  std::vector<std::vector<brox_term>> rows;
  if (const int status = prove_first(h, wants_stats(opts), r, rows); status != 0)
    return status == 2 ? 0 : status;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::printf("%zu:", i);
    std::ostringstream defs;
    Printer text{env, defs, {}};
    for (brox_term t : rows[i]) {
      const bool neg = brox_term_is_not(env, t);
      const std::string atom = text(neg ? brox_term_get_arg(t, 0) : t, "", "");
      std::printf(neg ? " (not %s)" : " %s", atom.c_str());
    }
    std::printf("\n");
  }
  if (cert != nullptr) {
    // The Boolean engine counts by flags.
    if (r == 0 && live) return no_live_cert();
    std::ostringstream out;
    Printer p{env, out, {}};
    out << "(set-logic QF_UF)\n";
    auto declare = [&](const std::string& copy) {
      for (const std::string& n : e.names) out << "(declare-const |" << n << copy << "| Bool)\n";
    };
    if (r == 0) {
      declare("");
      declare("'");
      std::string inv = "(and true", inv_next = "(and true";
      for (const auto& row : rows) {
        inv += " " + conj(p, row, "", "'", true);
        inv_next += " " + conj(p, row, "'", "'", true);
      }
      inv += ")";
      inv_next += ")";
      const std::string i0 = p(init, "", "'"), t0 = p(trans, "", "'"), p0 = p(prop, "", "'");
      out << "(push 1)\n(assert " << i0 << ")\n(assert (not " << inv
          << "))\n(check-sat)\n(pop 1)\n";
      out << "(push 1)\n(assert " << inv << ")\n(assert " << t0 << ")\n(assert (not " << inv_next
          << "))\n(check-sat)\n(pop 1)\n";
      out << "(push 1)\n(assert " << inv << ")\n(assert (not " << p0
          << "))\n(check-sat)\n(pop 1)\n";
    } else {
      const size_t n = rows.size();
      auto step = [](size_t k) { return "@" + std::to_string(k); };
      for (size_t k = 0; k <= n; ++k) declare(step(k));
      // Definitions go out as the printer meets them, so each assertion is
      // composed before it is written.
      std::vector<std::string> asserts{p(init, step(0), step(1))};
      for (size_t k = 0; k + 1 < n; ++k) asserts.push_back(p(trans, step(k), step(k + 1)));
      for (size_t k = 0; k < n; ++k)
        asserts.push_back(conj(p, rows[k], step(k), step(k + 1), false));
      const int loop = brox_ic3_witness_loopback(h);
      if (loop < 0) {
        asserts.push_back("(not " + p(prop, step(n - 1), step(n)) + ")");
      } else {
        // A lasso: the last state repeats the loop-back state, and the
        // property fails somewhere in the loop (with several justice
        // literals not at its ends, where the flags are clear).
        for (const std::string& v : e.names)
          asserts.push_back("(= |" + v + step(n - 1) + "| |" + v + step(size_t(loop)) + "|)");
        std::string fails = "(or false";
        for (size_t k = size_t(loop); k + 1 < n; ++k)
          fails += " (not " + p(prop, step(k), step(k + 1)) + ")";
        asserts.push_back(fails + ")");
      }
      for (const std::string& x : asserts) out << "(assert " << x << ")\n";
      out << "(check-sat)\n";
    }
    std::ofstream f(cert);
    f << out.str();
    if (!f) return fail(std::string("cannot write ") + cert);
  }
  return 0;
}
