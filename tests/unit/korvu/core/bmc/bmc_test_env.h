// Bounded model checking over small Boolean models, each given twice: as
// SMV text for the engines and as C++ functions for an independent
// enumeration of bounded paths. Formulas are given in negation normal form
// and evaluated on paths by their own evaluators (lassos with infinite
// semantics, finite paths with the bounded semantics).
#ifndef TESTS_UNIT_KORVU_CORE_BMC_BMC_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_BMC_BMC_TEST_ENV_H

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/trace/trace_env.h"
#include "unit/korvu/core/enc/be/be_enc_test_env.h"

// A Boolean model: state variables then input variables, by name.
struct TestModel {
  std::string smv;
  std::vector<std::string> state_vars;
  std::vector<std::string> input_vars;
  std::function<bool(const std::vector<bool>& s)> init;
  std::function<bool(const std::vector<bool>& s, const std::vector<bool>& i,
                     const std::vector<bool>& next)>
      trans;
  // Justice constraints over a state and the input read with it.
  std::vector<std::function<bool(const std::vector<bool>& s, const std::vector<bool>& i)>> justice;
};

// A formula in negation normal form; Var and NotVar name a variable.
struct Ltl {
  enum Op { True, False, Var, NotVar, And, Or, Iff, X, G, F, U, V, Y, Z, H, O, S, T } op;
  std::string var;
  std::shared_ptr<Ltl> l, r;
};
using LtlP = std::shared_ptr<Ltl>;
inline LtlP lv(const std::string& v) {
  return std::make_shared<Ltl>(Ltl{Ltl::Var, v, {}, {}});
}
inline LtlP ln(const std::string& v) {
  return std::make_shared<Ltl>(Ltl{Ltl::NotVar, v, {}, {}});
}
inline LtlP l1(Ltl::Op op, LtlP a) {
  return std::make_shared<Ltl>(Ltl{op, "", a, {}});
}
inline LtlP l2(Ltl::Op op, LtlP a, LtlP b) {
  return std::make_shared<Ltl>(Ltl{op, "", a, b});
}

inline int past_depth(const LtlP& f) {
  if (!f) return 0;
  int d = std::max(past_depth(f->l), past_depth(f->r));
  switch (f->op) {
    case Ltl::Y:
    case Ltl::Z:
    case Ltl::H:
    case Ltl::O:
    case Ltl::S:
    case Ltl::T:
      return d + 1;
    default:
      return d;
  }
}

// The negation of an NNF formula, in NNF.
inline LtlP negated(const LtlP& f) {
  switch (f->op) {
    case Ltl::True:
      return std::make_shared<Ltl>(Ltl{Ltl::False, "", {}, {}});
    case Ltl::False:
      return std::make_shared<Ltl>(Ltl{Ltl::True, "", {}, {}});
    case Ltl::Var:
      return ln(f->var);
    case Ltl::NotVar:
      return lv(f->var);
    case Ltl::And:
      return l2(Ltl::Or, negated(f->l), negated(f->r));
    case Ltl::Or:
      return l2(Ltl::And, negated(f->l), negated(f->r));
    case Ltl::Iff:
      return l2(Ltl::Or, l2(Ltl::And, f->l, negated(f->r)), l2(Ltl::And, negated(f->l), f->r));
    case Ltl::X:
      return l1(Ltl::X, negated(f->l));
    case Ltl::G:
      return l1(Ltl::F, negated(f->l));
    case Ltl::F:
      return l1(Ltl::G, negated(f->l));
    case Ltl::U:
      return l2(Ltl::V, negated(f->l), negated(f->r));
    case Ltl::V:
      return l2(Ltl::U, negated(f->l), negated(f->r));
    case Ltl::Y:
      return l1(Ltl::Z, negated(f->l));
    case Ltl::Z:
      return l1(Ltl::Y, negated(f->l));
    case Ltl::H:
      return l1(Ltl::O, negated(f->l));
    case Ltl::O:
      return l1(Ltl::H, negated(f->l));
    case Ltl::S:
      return l2(Ltl::T, negated(f->l), negated(f->r));
    case Ltl::T:
      return l2(Ltl::S, negated(f->l), negated(f->r));
  }
  return f;
}

// A path: states 0..k and the inputs read at positions 0..k-1.
struct Path {
  std::vector<std::vector<bool>> states;
  std::vector<std::vector<bool>> inputs;
};

class BmcTestEnv : public BeEncTestEnv {
 protected:
  void SetUp() override {
    BeEncTestEnv::SetUp();
    Bmc_init_opt(env);
    Bmc_Utils_install_hooks();
  }
  void TearDown() override {
    if (inc_solver != nullptr) SatIncSolver_destroy(inc_solver);
    inc_solver = nullptr;
    if (fsm != nullptr) BeFsm_destroy(fsm);
    if (sexp != nullptr) SexpFsm_destroy(sexp);
    BeEncTestEnv::TearDown();
  }

  void build(const TestModel& m) {
    model = m;
    encode(m.smv);
    FlatHierarchy_calculate_vars_constraints(fh());
    sexp = SexpFsm_create(fh(), FlatHierarchy_get_vars(fh()));
    fsm = BeFsm_create_from_sexp_fsm(enc, sexp);
  }

  // Releases and triggers as the parser writes them, negated untils and
  // sinces, which the type checker of properties knows.
  node_ptr as_parsed(node_ptr n) {
    auto mk = [&](int kind, node_ptr l, node_ptr r = nullptr) {
      return NodeMgr_find_node(nodes(), kind, l, r);
    };
    switch (node_get_type(n)) {
      case V:
      case T:
        return mk(NOT, mk(node_get_type(n) == V ? U : S, mk(NOT, as_parsed(car(n))),
                          mk(NOT, as_parsed(cdr(n)))));
      case DOT:
      case TRUE:
      case FALSE:
        return n;
      default:
        return mk(node_get_type(n), as_parsed(car(n)), cdr(n) ? as_parsed(cdr(n)) : nullptr);
    }
  }
  // The output so far; the stream starts empty again.
  std::string output() {
    std::string text = read_all(out);
    if (ftruncate(fileno(out), 0) == 0) rewind(out);
    return text;
  }
  // The model taken through the model-building steps and the BMC set-up,
  // as a session does: the environment owns its encodings and machines.
  void session(const TestModel& m) {
    model = m;
    ASSERT_TRUE(load(m.smv)) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    ASSERT_EQ(Compile_build_model(env, -1), 0) << errors();
    ASSERT_EQ(Compile_create_boolean_model(env), 0) << errors();
    ASSERT_EQ(Bmc_Pkg_bmc_setup(env, false), 0) << errors();
    set_counter_examples(opts);
    output();
  }
  TraceMgr_ptr traces() { return trace_env_trace_mgr(env); }

  node_ptr to_node(const LtlP& f) {
    auto mk = [&](int kind, node_ptr a, node_ptr b) {
      return NodeMgr_find_node(nodes(), kind, a, b);
    };
    switch (f->op) {
      case Ltl::True:
        return mk(TRUE, nullptr, nullptr);
      case Ltl::False:
        return mk(FALSE, nullptr, nullptr);
      case Ltl::Var:
        return name(f->var.c_str());
      case Ltl::NotVar:
        return mk(NOT, name(f->var.c_str()), nullptr);
      case Ltl::And:
        return mk(AND, to_node(f->l), to_node(f->r));
      case Ltl::Or:
        return mk(OR, to_node(f->l), to_node(f->r));
      case Ltl::Iff:
        return mk(IFF, to_node(f->l), to_node(f->r));
      case Ltl::X:
        return mk(X, to_node(f->l), nullptr);
      case Ltl::G:
        return mk(G, to_node(f->l), nullptr);
      case Ltl::F:
        return mk(F, to_node(f->l), nullptr);
      case Ltl::Y:
        return mk(Y, to_node(f->l), nullptr);
      case Ltl::Z:
        return mk(Z, to_node(f->l), nullptr);
      case Ltl::H:
        return mk(H, to_node(f->l), nullptr);
      case Ltl::O:
        return mk(O, to_node(f->l), nullptr);
      case Ltl::U:
        return mk(U, to_node(f->l), to_node(f->r));
      case Ltl::V:
        return mk(V, to_node(f->l), to_node(f->r));
      case Ltl::S:
        return mk(S, to_node(f->l), to_node(f->r));
      case Ltl::T:
        return mk(T, to_node(f->l), to_node(f->r));
    }
    return nullptr;
  }

  // ---- SAT side --------------------------------------------------------

  // Solves the problem; on satisfiable, path receives states 0..k. One
  // incremental solver serves the whole test, a group per problem: a
  // fresh solver costs a large up-front allocation.
  bool solve(be_ptr problem, int k, Path* path = nullptr) {
    if (inc_solver == nullptr) inc_solver = Sat_CreateIncSolver(env, "CdclSat");
    const SatSolverGroup group = SatIncSolver_create_group(inc_solver);
    Bmc_Utils_add_be_into_inc_solver_positively(inc_solver, group, problem, enc,
                                                get_rbc2cnf_algorithm(opts));
    SatSolver_ptr solver = SAT_SOLVER(inc_solver);
    const bool sat = SatSolver_solve_all_groups(solver) == SAT_SOLVER_SATISFIABLE_PROBLEM;
    if (sat && path != nullptr) *path = read_path(solver, k);
    SatIncSolver_destroy_group(inc_solver, group);
    return sat;
  }

  Path read_path(SatSolver_ptr solver, int k) {
    std::vector<int> model_lits;
    SLIST_FOREACH(SatSolver_get_model(solver), it) {
      model_lits.push_back(static_cast<int>(reinterpret_cast<intptr_t>(Siter_element(it))));
    }
    std::sort(model_lits.begin(), model_lits.end());
    auto value = [&](const std::string& v, int t) {
      const int index = Be_Var2Index(be, at(v.c_str(), t));
      const int cnf = Be_BeIndex2CnfLiteral(be, index);
      if (cnf == 0) return false;  // unconstrained: any value does
      return std::binary_search(model_lits.begin(), model_lits.end(), cnf);
    };
    Path p;
    for (int t = 0; t <= k; ++t) {
      std::vector<bool> s, i;
      for (auto& v : model.state_vars) s.push_back(value(v, t));
      for (auto& v : model.input_vars) i.push_back(value(v, t));
      p.states.push_back(s);
      if (t < k) p.inputs.push_back(i);
    }
    return p;
  }

  // ---- Enumeration side ------------------------------------------------

  static std::vector<bool> bits(unsigned code, size_t n) {
    std::vector<bool> v(n);
    for (size_t b = 0; b < n; ++b) v[b] = (code >> b) & 1U;
    return v;
  }

  bool is_model_path(const Path& p) const {
    if (!model.init(p.states[0])) return false;
    for (size_t t = 0; t + 1 < p.states.size(); ++t) {
      if (!model.trans(p.states[t], p.inputs[t], p.states[t + 1])) return false;
    }
    return true;
  }

  // Calls visit on every model path of bound k until it returns true.
  bool exists_path(int k, const std::function<bool(const Path&)>& visit) const {
    Path p;
    const size_t ns = model.state_vars.size(), ni = model.input_vars.size();
    std::function<bool(int)> rec = [&](int t) -> bool {
      if (t == k) return visit(p);
      for (unsigned ic = 0; ic < (1U << ni); ++ic) {
        for (unsigned sc = 0; sc < (1U << ns); ++sc) {
          auto i = bits(ic, ni), s = bits(sc, ns);
          if (!model.trans(p.states[t], i, s)) continue;
          p.inputs.push_back(i);
          p.states.push_back(s);
          const bool found = rec(t + 1);
          p.inputs.pop_back();
          p.states.pop_back();
          if (found) return true;
        }
      }
      return false;
    };
    for (unsigned sc = 0; sc < (1U << ns); ++sc) {
      auto s = bits(sc, ns);
      if (!model.init(s)) continue;
      p.states = {s};
      p.inputs.clear();
      if (rec(0)) return true;
    }
    return false;
  }

  int var_slot(const std::string& v, bool* input) const {
    for (size_t j = 0; j < model.state_vars.size(); ++j) {
      if (model.state_vars[j] == v) {
        *input = false;
        return static_cast<int>(j);
      }
    }
    for (size_t j = 0; j < model.input_vars.size(); ++j) {
      if (model.input_vars[j] == v) {
        *input = true;
        return static_cast<int>(j);
      }
    }
    ADD_FAILURE() << "unknown variable " << v;
    return 0;
  }

  // Truth of f at every position 0..n-1 of a sequence whose position j has
  // state st(j) and input in(j) (null: unknown), successor nx(j) (-1: none).
  std::vector<char> eval(const LtlP& f, int n,
                         const std::function<const std::vector<bool>&(int)>& st,
                         const std::function<const std::vector<bool>*(int)>& in,
                         const std::function<int(int)>& nx) const {
    std::vector<char> r(n, 0);
    std::vector<char> a, b;
    if (f->l) a = eval(f->l, n, st, in, nx);
    if (f->r) b = eval(f->r, n, st, in, nx);
    auto fix = [&](bool greatest, const std::function<char(int, const std::vector<char>&)>& step) {
      std::vector<char> v(n, greatest);
      for (bool changed = true; changed;) {
        changed = false;
        for (int j = n - 1; j >= 0; --j) {
          const char nv = step(j, v);
          if (nv != v[j]) v[j] = nv, changed = true;
        }
      }
      return v;
    };
    auto next_val = [&](const std::vector<char>& v, int j, char none) {
      return nx(j) < 0 ? none : v[nx(j)];
    };
    for (int j = 0; j < n; ++j) {
      switch (f->op) {
        case Ltl::True:
          r[j] = 1;
          break;
        case Ltl::False:
          r[j] = 0;
          break;
        case Ltl::Var:
        case Ltl::NotVar: {
          bool input;
          const int slot = var_slot(f->var, &input);
          if (input) {
            const std::vector<bool>* i = in(j);
            r[j] = i == nullptr ? 0 : ((*i)[slot] == (f->op == Ltl::Var));
          } else {
            r[j] = st(j)[slot] == (f->op == Ltl::Var);
          }
          break;
        }
        case Ltl::And:
          r[j] = a[j] && b[j];
          break;
        case Ltl::Or:
          r[j] = a[j] || b[j];
          break;
        case Ltl::Iff:
          r[j] = a[j] == b[j];
          break;
        case Ltl::X:
          r[j] = next_val(a, j, 0);
          break;
        case Ltl::Y:
          r[j] = j > 0 && a[j - 1];
          break;
        case Ltl::Z:
          r[j] = j == 0 || a[j - 1];
          break;
        case Ltl::H:
          r[j] = a[j] && (j == 0 || r[j - 1]);
          break;
        case Ltl::O:
          r[j] = a[j] || (j > 0 && r[j - 1]);
          break;
        case Ltl::S:
          r[j] = b[j] || (a[j] && j > 0 && r[j - 1]);
          break;
        case Ltl::T:
          r[j] = b[j] && (a[j] || j == 0 || r[j - 1]);
          break;
        default:
          break;
      }
    }
    switch (f->op) {
      case Ltl::G:
        return fix(true, [&](int j, const std::vector<char>& v) -> char {
          return a[j] && next_val(v, j, 0);
        });
      case Ltl::F:
        return fix(false, [&](int j, const std::vector<char>& v) -> char {
          return a[j] || next_val(v, j, 0);
        });
      case Ltl::U:
        return fix(false, [&](int j, const std::vector<char>& v) -> char {
          return b[j] || (a[j] && next_val(v, j, 0));
        });
      case Ltl::V:
        // Without a successor a release holds only once discharged.
        return fix(true, [&](int j, const std::vector<char>& v) -> char {
          return b[j] && (a[j] || next_val(v, j, 0));
        });
      default:
        return r;
    }
  }

  // f on the lasso whose state k equals state l, with infinite semantics.
  bool holds_on_lasso(const LtlP& f, const Path& p, int l) const {
    const int k = static_cast<int>(p.states.size()) - 1;
    const int per = k - l;
    const int n = k + per * (past_depth(f) + 1);
    auto fold = [&](int j) { return j < k ? j : l + (j - l) % per; };
    auto v = eval(
        f, n, [&](int j) -> const std::vector<bool>& { return p.states[fold(j)]; },
        [&](int j) -> const std::vector<bool>* { return &p.inputs[fold(j)]; },
        [&](int j) { return j + 1 < n ? j + 1 : j + 1 - per; });
    return v[0];
  }

  // f on the finite path 0..k with the bounded semantics: inputs at k are
  // unknown, no position follows k.
  bool holds_on_prefix(const LtlP& f, const Path& p) const {
    const int n = static_cast<int>(p.states.size());
    auto v = eval(
        f, n, [&](int j) -> const std::vector<bool>& { return p.states[j]; },
        [&](int j) -> const std::vector<bool>* { return j < n - 1 ? &p.inputs[j] : nullptr; },
        [&](int j) { return j + 1 < n ? j + 1 : -1; });
    return v[0];
  }

  bool fair_loop(const Path& p, int l) const {
    const int k = static_cast<int>(p.states.size()) - 1;
    for (auto& j : model.justice) {
      bool seen = false;
      for (int t = l; t < k; ++t) seen = seen || j(p.states[t], p.inputs[t]);
      if (!seen) return false;
    }
    return true;
  }

  // The values of the model's variables along the trace, with its last
  // loopback (the no-loopback code when it has none) and, when asked, all
  // its loopbacks in order.
  Path trace_path(Trace_ptr trace, int* loop, std::vector<int>* loops = nullptr) {
    auto value = [&](TraceIter step, const std::string& v) {
      node_ptr val = Trace_step_get_value(trace, step, name(v.c_str()));
      return val != nullptr && node_get_type(val) == TRUE;
    };
    Path path;
    *loop = Bmc_Utils_GetNoLoopback();
    int j = 0;
    for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
         step = TraceIter_get_next(step), ++j) {
      std::vector<bool> s, in;
      for (auto& v : model.state_vars) s.push_back(value(step, v));
      for (auto& v : model.input_vars) in.push_back(value(step, v));
      // The inputs shown in a state are those that led into it.
      if (j > 0) path.inputs.push_back(in);
      path.states.push_back(s);
      if (Trace_step_is_loopback(trace, step)) {
        *loop = j;
        if (loops != nullptr) loops->push_back(j);
      }
    }
    return path;
  }

  // Whether some model path of bound k with loopback l (or none) satisfies f.
  bool brute_force(const LtlP& f, int k, int l) const {
    return exists_path(k, [&](const Path& p) { return path_satisfies(f, p, l); });
  }

  bool path_satisfies(const LtlP& f, const Path& p, int l) const {
    if (Bmc_Utils_IsNoLoopback(l)) return model.justice.empty() && holds_on_prefix(f, p);
    if (p.states.back() != p.states[l]) return false;
    return fair_loop(p, l) && holds_on_lasso(f, p, l);
  }

  // A counterexample of the all-loopbacks problem: some reading holds.
  bool any_loop_satisfies(const LtlP& f, const Path& p) const {
    const int k = static_cast<int>(p.states.size()) - 1;
    if (path_satisfies(f, p, Bmc_Utils_GetNoLoopback())) return true;
    for (int l = 0; l < k; ++l) {
      if (path_satisfies(f, p, l)) return true;
    }
    return false;
  }

  // A fresh environment for the next model.
  void rebuild() {
    TearDown();
    fsm = nullptr;
    sexp = nullptr;
    enc = nullptr;
    bool_enc = nullptr;
    model_path.clear();
    SetUp();
  }

  TestModel model;
  SexpFsm_ptr sexp = nullptr;
  BeFsm_ptr fsm = nullptr;
  SatIncSolver_ptr inc_solver = nullptr;
};

// Formulas in negation normal form, future and past, over two variables of
// a model: the negated properties whose witnesses are counterexamples.
inline std::vector<LtlP> ltl_table(const std::string& a, const std::string& b) {
  LtlP pa = lv(a), pb = lv(b), na = ln(a), nb = ln(b);
  return {
      pa,
      l1(Ltl::X, pb),
      l1(Ltl::X, l1(Ltl::X, na)),
      // A loop that repeated its first state would show two in a row.
      l1(Ltl::F, l2(Ltl::And, na, l1(Ltl::X, na))),
      l1(Ltl::G, pa),
      l1(Ltl::F, l2(Ltl::And, pa, pb)),
      l1(Ltl::G, l1(Ltl::F, pa)),
      l1(Ltl::F, l1(Ltl::G, na)),
      l2(Ltl::U, na, pb),
      l2(Ltl::V, pa, pb),
      l2(Ltl::V, l2(Ltl::And, pa, pb), l2(Ltl::Or, na, nb)),
      l1(Ltl::G, l2(Ltl::Or, na, l1(Ltl::X, pb))),
      l1(Ltl::F, l1(Ltl::Y, pa)),
      l1(Ltl::F, l2(Ltl::And, pb, l1(Ltl::Z, na))),
      l1(Ltl::G, l1(Ltl::O, pa)),
      l1(Ltl::F, l1(Ltl::H, na)),
      l1(Ltl::F, l2(Ltl::S, pa, pb)),
      l1(Ltl::G, l2(Ltl::T, na, pb)),
      l1(Ltl::F, l2(Ltl::And, pa, l1(Ltl::Y, l1(Ltl::Y, pb)))),
      l1(Ltl::G, l1(Ltl::F, l2(Ltl::And, pa, l1(Ltl::Y, nb)))),
      l2(Ltl::U, l1(Ltl::O, pb), l2(Ltl::And, pa, l1(Ltl::H, pa))),
      l1(Ltl::X, l1(Ltl::Y, pa)),
      l1(Ltl::G, l1(Ltl::X, l1(Ltl::Y, l1(Ltl::X, pa)))),
      l1(Ltl::F, l1(Ltl::G, l1(Ltl::H, l2(Ltl::Or, pa, pb)))),
      l2(Ltl::Iff, l1(Ltl::F, pa), l1(Ltl::G, pb)),
      l2(Ltl::And, l1(Ltl::G, l1(Ltl::F, pb)), l1(Ltl::F, l1(Ltl::G, na))),
  };
}

// Models of the tables.
inline TestModel counter_model() {
  // A two-bit counter, a the low bit.
  return {
      "MODULE main\nVAR a : boolean; b : boolean;\n"
      "INIT !a & !b\nTRANS next(a) = !a & next(b) = (b xor a)\n",
      {"a", "b"},
      {},
      [](auto& s) { return !s[0] && !s[1]; },
      [](auto& s, auto&, auto& n) { return n[0] == !s[0] && n[1] == (s[1] != s[0]); },
      {}};
}

inline TestModel free_model() {
  // p is free, q copies p with one step of delay, r latches p.
  return {
      "MODULE main\nVAR p : boolean; q : boolean; r : boolean;\n"
      "INIT !q & !r\nTRANS next(q) = p & next(r) = (r | p)\n",
      {"p", "q", "r"},
      {},
      [](auto& s) { return !s[1] && !s[2]; },
      [](auto& s, auto&, auto& n) { return n[1] == s[0] && n[2] == (s[2] || s[0]); },
      {}};
}

inline TestModel input_model() {
  // x follows the input i; justice: i infinitely often.
  return {
      "MODULE main\nVAR x : boolean;\nIVAR i : boolean;\n"
      "INIT !x\nTRANS next(x) = i\nJUSTICE i\n",
      {"x"},
      {"i"},
      [](auto& s) { return !s[0]; },
      [](auto&, auto& i, auto& n) { return n[0] == i[0]; },
      {[](auto&, auto& i) { return static_cast<bool>(i[0]); }}};
}

#endif
