// Shared test support for the circuit, BE and SAT layers: an environment
// with streams, logger, options and error manager; an evaluator of circuits
// under an assignment; a small DPLL over clause lists, independent of the
// solver under test; and captured output files.
#ifndef TESTS_UNIT_TABRI_CORE_RBC_RBC_TEST_ENV_H
#define TESTS_UNIT_TABRI_CORE_RBC_RBC_TEST_ENV_H

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/rbc/rbcInt.h"

namespace rbctest {

class TestEnv {
 public:
  TestEnv() {
    env = KorvuEnv_create();
    Stream_init(env);
    Logger_init(env);
    Opt_Pkg_init(env);
    Error_init(env);
  }
  ~TestEnv() {
    Error_quit(env);
    Opt_Pkg_deinit(env);
    Logger_quit(env);
    Stream_quit(env);
    KorvuEnv_destroy(env);
  }
  ErrorMgr_ptr errors() const { return node_env_error_mgr(env); }
  StreamMgr_ptr streams() const { return node_env_streams(env); }
  OptsHandler_ptr options() const { return node_env_options(env); }
  // Runs work under a recovery point with the error stream captured; the
  // text written to it comes back through the out argument. True when the
  // work completed, false when an error returned to the point.
  template <typename Work>
  bool protect(Work&& work, std::string* error_text) {
    FILE* capture = tmpfile();
    FILE* old = StreamMgr_get_error_stream(streams());
    StreamMgr_set_error_stream(streams(), capture);
    bool ok = ErrorMgr_protect(errors(), work);
    fflush(capture);
    std::string text;
    rewind(capture);
    int c;
    while ((c = fgetc(capture)) != EOF) text.push_back(static_cast<char>(c));
    StreamMgr_reset_error_stream(streams());
    StreamMgr_set_error_stream(streams(), old);
    fclose(capture);
    if (error_text != nullptr) *error_text = text;
    return ok;
  }

  KorvuEnv_ptr env;
};

// Everything a function writes to a FILE*, as text.
inline std::string capture_output(const std::function<void(FILE*)>& write) {
  FILE* f = tmpfile();
  write(f);
  fflush(f);
  rewind(f);
  std::string text;
  int c;
  while ((c = fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
  fclose(f);
  return text;
}

// The value of a circuit when variable i has value (bits >> i) & 1.
inline bool eval(Rbc f, const std::vector<bool>& value) {
  std::map<node_ptr, bool> memo;
  std::function<bool(Rbc)> go = [&](Rbc g) -> bool {
    node_ptr n = rbc_node(g);
    auto found = memo.find(n);
    bool v;
    if (found != memo.end()) {
      v = found->second;
    } else {
      Rbc c[3] = {};
      switch (rbc_kind(g)) {
        case RBCTOP:
          v = true;
          break;
        case RBCVAR:
          v = value.at(static_cast<size_t>(rbc_var_index(g)));
          break;
        case RBCAND:
          rbc_children(g, c);
          v = go(c[0]) && go(c[1]);
          break;
        case RBCIFF:
          rbc_children(g, c);
          v = go(c[0]) == go(c[1]);
          break;
        default:
          rbc_children(g, c);
          v = go(c[0]) ? go(c[1]) : go(c[2]);
      }
      memo[n] = v;
    }
    return rbc_sign(g) ? !v : v;
  };
  return go(f);
}

typedef std::vector<std::vector<int>> Clauses;

// The clauses of a clause list, in iteration order.
inline Clauses clauses_of(Slist_ptr list) {
  Clauses out;
  for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
    const int* c = static_cast<const int*>(Siter_element(it));
    std::vector<int> clause;
    while (*c != 0) clause.push_back(*c++);
    out.push_back(clause);
  }
  return out;
}

inline std::vector<int> ints_of(Slist_ptr list) {
  std::vector<int> out;
  for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
    out.push_back(static_cast<int>(reinterpret_cast<intptr_t>(Siter_element(it))));
  }
  return out;
}

inline void free_clauses(Slist_ptr list) {
  for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
    MMfree(Siter_element(it));
  }
  Slist_destroy(list);
}

// A plain DPLL with unit propagation; the model (by variable, 1 true, -1
// false, 0 free) comes back when satisfiable.
inline bool dpll(const Clauses& clauses, std::vector<int>* model_out = nullptr) {
  int nvars = 0;
  for (const auto& c : clauses)
    for (int l : c) nvars = std::max(nvars, std::abs(l));
  std::vector<int> value(static_cast<size_t>(nvars) + 1, 0);
  std::function<bool()> solve = [&]() -> bool {
    std::vector<int> trail;
    auto undo = [&]() {
      for (int v : trail) value[static_cast<size_t>(v)] = 0;
    };
    for (bool changed = true; changed;) {
      changed = false;
      for (const auto& c : clauses) {
        int free_lit = 0, free_count = 0;
        bool sat = false;
        for (int l : c) {
          int v = value[static_cast<size_t>(std::abs(l))];
          if (v == 0) {
            free_lit = l;
            ++free_count;
          } else if ((v > 0) == (l > 0)) {
            sat = true;
            break;
          }
        }
        if (sat) continue;
        if (free_count == 0) {
          undo();
          return false;
        }
        if (free_count == 1) {
          value[static_cast<size_t>(std::abs(free_lit))] = free_lit > 0 ? 1 : -1;
          trail.push_back(std::abs(free_lit));
          changed = true;
        }
      }
    }
    int branch = 0;
    for (const auto& c : clauses) {
      for (int l : c) {
        if (value[static_cast<size_t>(std::abs(l))] == 0) {
          branch = std::abs(l);
          break;
        }
      }
      if (branch != 0) break;
    }
    if (branch == 0) return true;
    for (int s : {1, -1}) {
      value[static_cast<size_t>(branch)] = s;
      if (solve()) return true;
      value[static_cast<size_t>(branch)] = 0;
    }
    undo();
    return false;
  };
  bool sat = solve();
  if (sat && model_out != nullptr) *model_out = value;
  return sat;
}

// A random circuit over variables 0 .. nvars-1 with about size gates,
// sharing earlier gates.
inline Rbc random_circuit(Rbc_Manager* m, std::mt19937& rng, int nvars, int size) {
  std::vector<Rbc> pool;
  for (int i = 0; i < nvars; ++i) pool.push_back(Rbc_GetIthVar(m, i));
  auto pick = [&]() {
    Rbc f = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
    return (rng() & 1) ? Rbc_MakeNot(m, f) : f;
  };
  for (int i = 0; i < size; ++i) {
    switch (rng() % 5) {
      case 0:
      case 1:
        pool.push_back(Rbc_MakeAnd(m, pick(), pick(), 0));
        break;
      case 2:
        pool.push_back(Rbc_MakeOr(m, pick(), pick(), 0));
        break;
      case 3:
        pool.push_back(Rbc_MakeIff(m, pick(), pick(), 0));
        break;
      default:
        pool.push_back(Rbc_MakeIte(m, pick(), pick(), pick(), 0));
    }
  }
  return pool.back();
}

// Whether some assignment of the variables 0 .. nvars-1 satisfies f.
inline bool brute_force_sat(Rbc f, int nvars) {
  std::vector<bool> value(static_cast<size_t>(nvars));
  for (unsigned bits = 0; bits < (1u << nvars); ++bits) {
    for (int i = 0; i < nvars; ++i) value[static_cast<size_t>(i)] = (bits >> i) & 1;
    if (eval(f, value)) return true;
  }
  return false;
}

}  // namespace rbctest

#endif
