/*
 * Searches for LTL witnesses and checks invariants bound by bound on solvers that live through the
 * whole loop. Facts that stay true for longer paths go into the permanent group, while the denial
 * of the property at the newest bound gets a group of its own. When a bound has no counterexample,
 * that group is dropped, the property becomes a fact there and the path grows. IncSolver frees its
 * solver on every return, but each Be_Cnf must be deleted by hand on every way out. Results travel
 * through the return code, violation_k and the hooks.
 */
#include "korvu/core/bmc/bmcInc.h"

#include <algorithm>
#include <vector>

#include "korvu/core/bmc/bmcBmc.h"
#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcTableau.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"

namespace {

// A solver with the operations the algorithms need: assert a BE in a
// group, define it in both polarities and force its literal later.
struct IncSolver {
  KorvuEnv_ptr env;
  BeEnc_ptr enc;
  Be_Manager_ptr be;
  // Stays null when no incremental solver could be created. The other methods use it unchecked, so
  // every algorithm tests it right after construction.
  SatIncSolver_ptr solver = nullptr;
  int cnf_alg;

  IncSolver(KorvuEnv_ptr e, BeFsm_ptr fsm) : env(e), enc(BeFsm_get_be_encoding(fsm)) {
    be = BeEnc_get_be_manager(enc);
    auto opts = node_env_options(env);
    cnf_alg = get_rbc2cnf_algorithm(opts);
    solver = Sat_CreateIncSolver(env, get_sat_solver(opts));
    if (solver == nullptr) {
      StreamMgr_print_error(node_env_streams(env),
                            "Incremental sat solver '%s' is not available.\n",
                            get_sat_solver(opts));
    }
  }
  ~IncSolver() {
    if (solver != nullptr) SatIncSolver_destroy(solver);
  }
  // A copy would destroy the same solver a second time.
  IncSolver(const IncSolver&) = delete;
  IncSolver& operator=(const IncSolver&) = delete;

  SatSolver_ptr sat() const { return SAT_SOLVER(solver); }
  int permanent() const { return SatSolver_get_permanent_group(sat()); }
  int new_group() const { return SatIncSolver_create_group(solver); }
  void drop(int group) const { SatIncSolver_destroy_group(solver, group); }

  void assert_be(be_ptr f, int group) const {
    Bmc_Utils_add_be_into_inc_solver_positively(solver, group, f, enc, cnf_alg);
  }
  // The CNF of f in both polarities, its literal left free; the caller
  // forces it and frees it.
  Be_Cnf_ptr define(be_ptr f, int group) const {
    // Both polarities are needed because the same literal is first forced false to look for a
    // violation and later forced true as a fact.
    Be_Cnf_ptr cnf = Be_ConvertToCnf(be, Bmc_Utils_apply_inlining4inc(be, f), 0, cnf_alg);
    SatSolver_add(sat(), cnf, group);
    return cnf;
  }
  void force(Be_Cnf_ptr cnf, int polarity, int group) const {
    SatSolver_set_polarity(sat(), cnf, polarity, group);
  }

  // Any result other than a clear yes or no goes to the failure handler, so a solver that gave up
  // is not taken for an unsatisfiable one, which would count as a proof.
  bool answer(SatSolverResult result) const {
    if (result == SAT_SOLVER_SATISFIABLE_PROBLEM) return true;
    if (result == SAT_SOLVER_UNSATISFIABLE_PROBLEM) return false;
    char text[256];
    snprintf(text, sizeof text, "%s:%d:%s: Unexpected value in satResult (%d)", __FILE__, __LINE__,
             __func__, static_cast<int>(result));
    Bmc_Utils_solver_failure(env, result, text);
  }
  bool solve() const { return answer(SatSolver_solve_all_groups(sat())); }
  // Leaves the group out of this one query without dropping it; zigzag relies on it being there
  // for the next full solve. The group number travels in the list as a pointer-sized integer.
  bool solve_without(int group) const {
    Olist_ptr groups = Olist_create();
    Olist_append(groups, reinterpret_cast<void*>(static_cast<intptr_t>(group)));
    const bool sat_answer = answer(SatIncSolver_solve_without_groups(solver, groups));
    Olist_destroy(groups);
    return sat_answer;
  }
};

std::vector<be_ptr> uniqueness_vars(BeEnc_ptr enc, SexpFsm_ptr sexp_fsm) {
  std::vector<be_ptr> vars;
  lsList list = Bmc_Utils_get_vars_list_for_uniqueness_fsm(enc, sexp_fsm);
  lsGen gen = lsStart(list);
  for (lsGeneric v; lsNext(gen, &v, nullptr) == LS_OK;) vars.push_back(static_cast<be_ptr>(v));
  lsFinish(gen);
  // The null destructor frees the list but not its elements, which the vector still refers to.
  lsDestroy(list, nullptr);
  return vars;
}

// Two states differ when at least one variable does: for variables a and b at times 0 and 2 this
// is (a0 xor a2) or (b0 xor b2).
be_ptr distinct(BeEnc_ptr enc, const std::vector<be_ptr>& vars, int i, int j) {
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  be_ptr any = Be_Falsity(be);
  for (be_ptr u : vars) {
    any = Be_Or(
        be, any,
        Be_Xor(be, BeEnc_untimed_expr_to_timed(enc, u, i), BeEnc_untimed_expr_to_timed(enc, u, j)));
  }
  return any;
}

// States from .. to-1 all differ from state to.
be_ptr bmc_build_uniqueness(BeEnc_ptr enc, const std::vector<be_ptr>& vars, int from, int to) {
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  be_ptr all = Be_Truth(be);
  // Only pairs with the newest state are built: for from = 0 and to = 3 these are (0,3), (1,3) and
  // (2,3). Calls for growing values of to add up to pairwise difference. An empty range gives
  // truth.
  for (int i = from; i < to; ++i) all = Be_And(be, all, distinct(enc, vars, i, to));
  return all;
}

be_ptr prop_at(BeEnc_ptr enc, be_ptr pb, int t) {
  return BeEnc_untimed_expr_to_timed(enc, pb, t);
}

// The progress messages of the invariant algorithms (verbose level 1).
template <typename... Args>
void progress(KorvuEnv_ptr env, const char* fmt, Args... args) {
  auto opts = node_env_options(env);
  Logger_vlog(node_env_logger(env), opts, 1, fmt, args...);
}

// Must run before the denial group is dropped or the solver destroyed, since the hook reads the
// model from the solver.
void found(const BmcIncInvarHooks* hooks, SatSolver_ptr solver, int k, int* violation_k) {
  if (violation_k != nullptr) *violation_k = k;
  if (hooks != nullptr && hooks->on_violation) hooks->on_violation(solver, k);
}

void open_bound(const BmcIncInvarHooks* hooks, int first, int last) {
  if (hooks != nullptr && hooks->on_open_bound) hooks->on_open_bound(first, last);
}

// Bound k of a base path has no counterexample: its denial (in group) goes,
// P(k) becomes a fact and the path grows by one transition.
void settle_base(const IncSolver& s, BeFsm_ptr be_fsm, Be_Cnf_ptr p_k, int group, int k) {
  // If the denial stayed, it would contradict the fact forced next and every later query would be
  // unsatisfiable, which the algorithms would read as success. The CNF is deleted here, so callers
  // must not touch it afterwards.
  s.drop(group);
  s.force(p_k, 1, s.permanent());
  Be_Cnf_Delete(p_k);
  s.assert_be(Bmc_Model_GetUnrolling(be_fsm, k, k + 1), s.permanent());
}

}  // namespace

int Bmc_inc_ltl_first_witness(KorvuEnv_ptr env, BeFsm_ptr be_fsm, node_ptr f, int k, int loopback,
                              bool from_zero) {
  IncSolver s(env, be_fsm);
  if (s.solver == nullptr) return -2;
  s.assert_be(Bmc_Model_GetInit0(be_fsm), s.permanent());
  // The last time the permanent path reaches. Transitions are added from here on only, so none is
  // asserted twice and bounds skipped below are caught up later.
  int unrolled = 0;
  for (int i = from_zero ? 0 : k; i <= k; ++i) {
    const int l = Bmc_Utils_RelLoop2AbsLoop(loopback, i);
    // A single loopback must point to an earlier state of the path: at i = 2 the targets 0 and 1
    // pass and 2 does not. The bound is skipped rather than the search ended, because a relative
    // loopback may fit a longer path.
    if (Bmc_Utils_IsSingleLoopback(l) && (l < 0 || l >= i)) continue;
    if (unrolled < i) {
      s.assert_be(Bmc_Model_GetUnrolling(be_fsm, unrolled, i), s.permanent());
      unrolled = i;
    }
    const int group = s.new_group();
    // The tableau depends on both bound and loop, so unlike the path it cannot stay for the next
    // bound.
    s.assert_be(Bmc_Tableau_GetLtlTableau(be_fsm, f, i, l), group);
    const bool found = s.solve();
    s.drop(group);
    if (found) return i;
  }
  return -1;
}

int Bmc_inc_invar_zigzag(KorvuEnv_ptr env, BeFsm_ptr be_fsm, SexpFsm_ptr sexp_fsm, node_ptr P,
                         int max_k, int* violation_k, const BmcIncInvarHooks* hooks) {
  progress(env, "\nSolving invariant problem (ZigZag)\n");
  IncSolver s(env, be_fsm);
  if (s.solver == nullptr) return BMC_INVAR_ERROR;
  BeEnc_ptr enc = s.enc;
  be_ptr pb = Bmc_Conv_Bexp2Be(enc, P);
  const std::vector<be_ptr> vars = uniqueness_vars(enc, sexp_fsm);
  // One solver serves both halves. The initial condition has its own group so that the step query
  // can leave it out while the base query keeps it.
  const int init_group = s.new_group();
  s.assert_be(Bmc_Model_GetInit0(be_fsm), init_group);
  for (int k = 0; k <= max_k; ++k) {
    progress(env, "\nExtending the step to k=%d\n", k);
    const int group = s.new_group();
    // The definition is permanent because its literal is forced true once the bound is settled;
    // only the denial sits in the group.
    Be_Cnf_ptr p_k = s.define(prop_at(enc, pb, k), s.permanent());
    s.force(p_k, -1, group);
    // With no violating end state even from an arbitrary start, the base of bound k cannot have
    // one either. The smaller bounds were settled in earlier turns, so the invariant is proved
    // without a base query.
    if (!s.solve_without(init_group)) {
      s.drop(group);
      Be_Cnf_Delete(p_k);
      return BMC_INVAR_TRUE;
    }
    progress(env, "\nExtending the base to k=%d\n", k);
    if (s.solve()) {
      found(hooks, s.sat(), k, violation_k);
      s.drop(group);
      Be_Cnf_Delete(p_k);
      return BMC_INVAR_FALSE;
    }
    progress(env, "No counter-example path of length %d found\n", k);
    settle_base(s, be_fsm, p_k, group, k);
    // States 0 to k now satisfy P and differ pairwise. State k+1 needs no such constraint in the
    // next query, because there it violates P and so differs from them already.
    s.assert_be(bmc_build_uniqueness(enc, vars, 0, k), s.permanent());
    open_bound(hooks, k, k);
  }
  return BMC_INVAR_UNKNOWN;
}

namespace {

// The base half of the dual algorithms, shared by both closures: false when
// bound e has a counterexample (reported), else PB(e) becomes a fact and the
// path is extended by one transition.
bool dual_base_holds(KorvuEnv_ptr env, const IncSolver& base, BeFsm_ptr be_fsm, be_ptr pb, int e,
                     int* violation_k, const BmcIncInvarHooks* hooks) {
  progress(env, "\nExtending the base to k=%d\n", e);
  const int group = base.new_group();
  Be_Cnf_ptr p_e = base.define(prop_at(base.enc, pb, e), base.permanent());
  base.force(p_e, -1, group);
  if (base.solve()) {
    // The group is not dropped on this way out: the callers return at once, and the solver goes
    // with them.
    found(hooks, base.sat(), e, violation_k);
    Be_Cnf_Delete(p_e);
    return false;
  }
  progress(env, "No counter-example path of length %d found\n", e);
  settle_base(base, be_fsm, p_e, group, e);
  progress(env, "\nExtending the step to k=%d\n", e);
  return true;
}

}  // namespace

int Bmc_inc_invar_dual_forward(KorvuEnv_ptr env, BeFsm_ptr be_fsm, SexpFsm_ptr sexp_fsm, node_ptr P,
                               int max_k, int* violation_k, const BmcIncInvarHooks* hooks) {
  progress(env, "\nSolving invariant problem (Dual)\n");
  IncSolver base(env, be_fsm);
  if (base.solver == nullptr) return BMC_INVAR_ERROR;
  // The step path must not start from an initial state, so it gets a solver of its own; the
  // initial condition is asserted in the base solver only.
  IncSolver step(env, be_fsm);
  if (step.solver == nullptr) return BMC_INVAR_ERROR;
  BeEnc_ptr enc = base.enc;
  be_ptr pb = Bmc_Conv_Bexp2Be(enc, P);
  const std::vector<be_ptr> vars = uniqueness_vars(enc, sexp_fsm);
  base.assert_be(Bmc_Model_GetInit0(be_fsm), base.permanent());
  for (int e = 0; e <= max_k; ++e) {
    if (!dual_base_holds(env, base, be_fsm, pb, e, violation_k, hooks)) return BMC_INVAR_FALSE;
    step.assert_be(Bmc_Model_Invar_Dual_forward_unrolling(be_fsm, pb, e), step.permanent());
    if (e > 0) step.assert_be(bmc_build_uniqueness(enc, vars, 0, e), step.permanent());
    const int group2 = step.new_group();
    // Unlike in the base, this definition is not forced true later, so it can live in the
    // temporary group and vanish with it.
    Be_Cnf_ptr s_e = step.define(prop_at(enc, pb, e), group2);
    step.force(s_e, -1, group2);
    const bool open = step.solve();
    step.drop(group2);
    Be_Cnf_Delete(s_e);
    // The base has just been settled up to e, so closing the step at the same e completes the
    // proof.
    if (!open) return BMC_INVAR_TRUE;
    open_bound(hooks, e, e);
  }
  return BMC_INVAR_UNKNOWN;
}

int Bmc_inc_invar_dual_backward(KorvuEnv_ptr env, BeFsm_ptr be_fsm, SexpFsm_ptr sexp_fsm,
                                node_ptr P, int max_k, int* violation_k,
                                const BmcIncInvarHooks* hooks) {
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  // Walking the transitions backward leaves the inputs of each step free,
  // which the closure does not account for.
  if (BeEnc_get_input_vars_num(enc) > 0) {
    StreamMgr_print_error(node_env_streams(env),
                          "Dual algorithm with backward closure strategy\ncan not be used when the "
                          "model being checked\ncontains input variables. Use forward strategy\n"
                          "instead.\n");
    return BMC_INVAR_ERROR;
  }
  progress(env, "\nSolving invariant problem (Dual)\n");
  IncSolver base(env, be_fsm);
  if (base.solver == nullptr) return BMC_INVAR_ERROR;
  IncSolver step(env, be_fsm);
  if (step.solver == nullptr) return BMC_INVAR_ERROR;
  Be_Manager_ptr be = base.be;
  be_ptr pb = Bmc_Conv_Bexp2Be(enc, P);
  const std::vector<be_ptr> vars = uniqueness_vars(enc, sexp_fsm);
  base.assert_be(Bmc_Model_GetInit0(be_fsm), base.permanent());
  // The step path runs backward from a bad state at time 0.
  Be_Cnf_ptr bad0 = step.define(prop_at(enc, pb, 0), step.permanent());
  // Every step query starts from the same bad state, so the denial is permanent here and its CNF
  // is not needed again.
  step.force(bad0, -1, step.permanent());
  Be_Cnf_Delete(bad0);
  be_ptr invar = BeFsm_get_invar(be_fsm);
  for (int e = 0; e <= max_k; ++e) {
    if (!dual_base_holds(env, base, be_fsm, pb, e, violation_k, hooks)) return BMC_INVAR_FALSE;
    // Asks whether a bad state can still be reached through e earlier states satisfying P. For e =
    // 0 the question is just whether a bad state exists; if not, P holds everywhere.
    if (!step.solve()) return BMC_INVAR_TRUE;
    // Times are swapped against a forward path: the current state sits at e+1 and the next state
    // at e. For e = 0 the transition leads from state 1 into the bad state 0.
    be_ptr back = BeEnc_untimed_expr_to_times(enc, BeFsm_get_trans(be_fsm), e + 1, e + 1, e + 1, e);
    back = Be_And(be, back,
                  Be_And(be, BeEnc_untimed_expr_to_timed(enc, invar, e),
                         BeEnc_untimed_expr_to_timed(enc, invar, e + 1)));
    step.assert_be(back, step.permanent());
    step.assert_be(prop_at(enc, pb, e + 1), step.permanent());
    // State 0 is left out of the comparison: it violates P while the later ones satisfy it, so
    // they differ anyway.
    if (e > 1) step.assert_be(bmc_build_uniqueness(enc, vars, 1, e + 1), step.permanent());
    open_bound(hooks, e, e);
  }
  return BMC_INVAR_UNKNOWN;
}

int Bmc_inc_invar_falsification(KorvuEnv_ptr env, BeFsm_ptr be_fsm, node_ptr P, int max_k, int step,
                                int* violation_k, const BmcIncInvarHooks* hooks) {
  // An empty window would never advance.
  if (step < 1) step = 1;
  progress(env, "\nSolving invariant problem (Falsification)\n");
  IncSolver s(env, be_fsm);
  if (s.solver == nullptr) return BMC_INVAR_ERROR;
  BeEnc_ptr enc = s.enc;
  Be_Manager_ptr be = s.be;
  be_ptr pb = Bmc_Conv_Bexp2Be(enc, P);
  s.assert_be(Bmc_Model_GetInit0(be_fsm), s.permanent());
  std::vector<Be_Cnf_ptr> window;
  window.reserve(step);
  // k + step cannot overflow near the largest bound.
  for (long long k = 0; k <= max_k; k += step) {
    const int first = static_cast<int>(k);
    // The end is exclusive and cut to the last bound: max_k = 10 with step = 4 gives the windows 0
    // to 3, 4 to 7 and 8 to 10.
    const int end = static_cast<int>(std::min<long long>(k + step, max_k + 1LL));
    if (step == 1) {
      progress(env, "\nExtending the base to k=%d\n", first);
    } else {
      progress(env, "\nExtending the base to k in [%d:%d]\n", first, end);
    }
    const int group = s.new_group();
    window.clear();
    // The denials are joined by OR, so one query covers the whole window. This disjunction is
    // temporary, while the definitions of P at each time are permanent and get forced later.
    be_ptr some_bad = Be_Falsity(be);
    for (int t = first; t < end; ++t) {
      window.push_back(s.define(prop_at(enc, pb, t), s.permanent()));
      some_bad = Be_Or(be, some_bad, Be_Not(be, prop_at(enc, pb, t)));
    }
    // The path already reaches first, so only the transitions inside the window are missing; a
    // window of one bound has none.
    if (end - first > 1) {
      s.assert_be(Bmc_Model_GetUnrolling(be_fsm, first, end - 1), s.permanent());
    }
    s.assert_be(some_bad, group);
    if (s.solve()) {
      // The bound reported is the last of the window, although P may already fail at an earlier
      // time of the model.
      found(hooks, s.sat(), end - 1, violation_k);
      for (Be_Cnf_ptr cnf : window) Be_Cnf_Delete(cnf);
      return BMC_INVAR_FALSE;
    }
    if (step == 1) {
      progress(env, "No counter-example path of length %d found\n", first);
    } else {
      progress(env, "No counter-example path of length between %d and %d found\n", first, end - 1);
    }
    s.drop(group);
    for (Be_Cnf_ptr cnf : window) {
      // An unsatisfiable disjunction means that P holds at each time of the window, so all of them
      // become facts for the next one.
      s.force(cnf, 1, s.permanent());
      Be_Cnf_Delete(cnf);
    }
    // Joins this window to the next by the transition into its first state.
    s.assert_be(Bmc_Model_GetUnrolling(be_fsm, end - 1, end), s.permanent());
    open_bound(hooks, first, end - 1);
  }
  return BMC_INVAR_UNKNOWN;
}
