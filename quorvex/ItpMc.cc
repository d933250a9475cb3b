#include "quorvex/ItpMc.h"

#include <algorithm>
#include <cstdio>

#include "quorvex/CnfConv.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

ItpMc::ItpMc(const Options& o, Model* m, uint64_t idx)
    : ItpEngine(o, m, idx, false), g_reach(0), g_bad(0), g_trans(0), num_resets(0) {}

void ItpMc::reset_itp() {
  reset_itp_solver();
  // Every interpolant has the same B side, and the run's refutations share
  // most of their derivations.
  itp_mgr->keep_partial_interpolants(true, &collapser);
  g_trans = itp_mgr->new_group();
  g_reach = itp_mgr->new_group();
  g_bad = itp_mgr->new_group();
  CpuTimer t(clausify_time);
  itp_solver->add_clause({itp_mgr->clausify(unroller->unroll(trans, 0), g_trans)});
}

literal ItpMc::interpolant(uint64_t root, const std::vector<int>& b_groups) {
  ++num_interpolants;
  CpuTimer t(itp_time);
  return itp_mgr->interpolant_base(root, b_groups, unroller.get());
}

int ItpMc::prove() {
  CpuTimer total(prove_time);
  // Liveness goes through the liveness-to-safety wrapper; read as an
  // invariant its literal would give a verdict about another property.
  if (model->properties()[prop_index].get_kind() != Property::SAFETY) return 2;
  setup_init_trans();
  if (initial_state_is_bad()) {
    result = 0;
    return 0;
  }
  reset_itp();
  const int n = options.ic3_sat_reset, max_k = options.maxdepth;
  int threshold = n;
  for (int k = 1; max_k <= 0 || k <= max_k; ++k) {
    reached_depth = k;
    // A bound's interpolants live in its own solvers' clauses once it ends.
    collect_model_nodes({});
    result = finite_run(k);
    if (result != 2) break;
    if (search_bound_callback) (*search_bound_callback)(reached_depth);
    if (threshold > 0 && k + num_interpolants > threshold) {
      threshold = num_interpolants + n + k;
      ++num_resets;
      reset_itp();
    }
  }
  return result;
}

int ItpMc::finite_run(int k) {
  AigManager& um = *unroller->manager();
  // A window of a fixed width can keep every bound from closing: when the
  // distances from some state to a bad one repeat with a period wider than
  // the window (a latch that toggles, a counter), an interpolant that only
  // has to avoid bad states at the window's distances may take in states
  // that reach one at the other distances, and the next widening meets one
  // at every bound. A window of at least an eighth of the bound grows past
  // any period and still starts ever further from the reached set, so the
  // search ends; the width asked for holds while it is the wider one. (A
  // fraction this small keeps the deep searches near their cost with the
  // narrow window: half the bound made a deep generated search 40%
  // slower.)
  const int w = options.itp_bad_window <= 0 ? 0 : std::max(options.itp_bad_window, (k + 7) / 8);
  SatLit l, m;
  std::vector<SatLit> c;
  std::vector<SatLit> reached;
  {
    CpuTimer t(clausify_time);
    literal suffix = um.aig_true();
    for (int j = 1; j < k; ++j) suffix = um.aig_and(suffix, unroller->unroll(trans, j));
    literal window = unroller->unroll(bad, k);
    for (int i = 1; i < k; ++i)
      if (w == 0 || k - i < w) window = um.aig_or(window, unroller->unroll(bad, i));
    // The bound's query is switched on by a literal of its own: the
    // converter may hand out the query's literal again, and only a fresh
    // one can be switched off for good.
    const SatLit query = itp_mgr->clausify(um.aig_and(suffix, window), g_bad);
    l = itp_solver->new_var();
    itp_mgr->set_group(l, g_bad);
    m = itp_solver->new_var();
    itp_mgr->set_group(m, g_reach);
    c = {-m, itp_mgr->clausify(unroller->unroll(init, 0), g_reach)};
    reached.push_back(plain_conv->clausify(init));
    itp_solver->add_clause({-l, query});
  }
  itp_solver->add_clause(c);
  // An activation literal the run has moved past is set false for good.
  // Left open, it keeps the phase saved while it was assumed true, the
  // solver decides it true again and searches inside a stale reached set or
  // bad window: a run to bound 117 spent 25 of its 35 s solving so, 1 s
  // with the literals set false.
  auto retire = [this](SatLit a) { itp_solver->add_clause({-a}); };
  const std::vector<int> b_side{g_bad};
  int r = 2;
  if (verbosity) {
    std::printf("%d: ", k);
    std::fflush(stdout);
  }
  for (int round = 0;; ++round) {
    if (verbosity) {
      std::printf(".");
      std::fflush(stdout);
    }
    assumptions.assign({l, m});
    bool sat;
    {
      CpuTimer t(solve_time);
      sat = itp_mgr->solve(assumptions);
    }
    if (sat) {
      // Only a path from the initial states themselves is real.
      if (round == 0) {
        r = 0;
        extract_cex(k);
      }
      break;
    }
    const literal itp = interpolant(itp_solver->get_unsat_proof(), b_side);
    SatLit p;
    {
      CpuTimer t(clausify_time);
      p = plain_conv->clausify(itp);
    }
    assumptions.assign(1, p);
    for (SatLit q : reached) assumptions.push_back(-q);
    {
      CpuTimer t(solve_time);
      sat = plain_solver->solve(assumptions);
    }
    if (!sat) {
      r = 1;
      break;
    }
    {
      CpuTimer t(clausify_time);
      c.push_back(itp_mgr->clausify(unroller->unroll(itp, 0), g_reach));
    }
    const SatLit superseded = m;
    m = itp_solver->new_var();
    c[0] = -m;
    itp_mgr->set_group(m, g_reach);
    itp_solver->add_clause(c);
    retire(superseded);
    reached.push_back(p);
  }
  retire(m);
  retire(l);
  if (verbosity) {
    std::printf("\n");
    std::fflush(stdout);
  }
  return r;
}

void ItpMc::extract_cex(int k) {
  cex.clear();
  for (int i = 0; i <= k; ++i)
    add_cex_step(*itp_solver, [&](literal var, bool latch) {
      // A variable has one SAT variable in every group; the transition
      // copy holds the frame-0 and frame-1 ones the other group may lack.
      const literal u = unroller->unroll(var, i);
      SatLit l = itp_mgr->lookup(u, i > 0 ? g_bad : latch ? g_reach : g_trans);
      if (!l && i <= 1) l = itp_mgr->lookup(u, g_trans);
      return l;
    });
}

Stats ItpMc::get_stats() {
  return make_stats(
      {{"reached_depth", reached_depth},
       {"num_interpolants", num_interpolants},
       {"num_resets", num_resets}},
      {{"clausify_time", clausify_time}, {"solve_time", solve_time}, {"itp_time", itp_time}});
}

}  // namespace quorvex
