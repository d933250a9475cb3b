#include "quorvex/ItpSeq.h"

#include <cstdio>

#include "quorvex/CnfConv.h"
#include "quorvex/Model.h"
#include "quorvex/ModelUnroll.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

ItpSeq::ItpSeq(const Options& o, Model* m, uint64_t idx)
    : ItpEngine(o, m, idx, false), num_fixpoint_checks(0), fixpoint_time(0) {
  reset_itp_solver();
  // Each bound's refutation rests on the learnt clauses of the bounds before
  // it and is cut at every frame: the cut before a frame keeps its labels
  // from bound to bound instead of labelling the whole run's derivations
  // again, and keeps them as diagram formulas, which stay small where raw
  // labels grow with every derivation built on them.
  itp_mgr->keep_partial_interpolants(true, &collapser);
}

SatLit ItpSeq::clausify_in(literal f, int group) {
  CpuTimer t(clausify_time);
  return itp_mgr->clausify(f, groups[size_t(group)]);
}

int ItpSeq::prove() {
  CpuTimer total(prove_time);
  if (model->properties()[prop_index].get_kind() != Property::SAFETY) return 2;
  setup_init_trans();
  if (initial_state_is_bad()) {
    result = 0;
    return 0;
  }
  groups.push_back(itp_mgr->new_group());
  itp_solver->add_clause({clausify_in(unroller->unroll(init, 0), 0)});
  itp_solver->add_clause({clausify_in(unroller->unroll(trans, 0), 0)});
  auto dot = [this]() {
    if (!verbosity) return;
    std::printf(".");
    std::fflush(stdout);
  };
  dot();
  const int n = options.maxdepth;
  for (int k = 1; n <= 0 || k <= n; ++k) {
    dot();
    if (!update_reachable(k)) {
      result = 0;
      break;
    }
    reached_depth = k;
    if (search_bound_callback) (*search_bound_callback)(k);
    if (fixpoint()) {
      result = 1;
      break;
    }
    collect_model_nodes(reach);
  }
  if (verbosity) {
    std::printf("\n");
    std::fflush(stdout);
  }
  return result;
}

bool ItpSeq::update_reachable(int k) {
  groups.push_back(itp_mgr->new_group());
  assumptions.assign(1, clausify_in(unroller->unroll(bad, k), k));
  ++num_sat_checks;
  bool sat;
  {
    CpuTimer t(solve_time);
    sat = itp_mgr->solve(assumptions);
  }
  if (sat) {
    read_frames_cex(size_t(k) + 1, groups);
    return false;
  }
  // The cut before frame j has frames j ... k on its B side.
  std::vector<std::vector<int>> b_sides;
  std::vector<int> cut_of;
  for (int j = k; j >= 1; --j) {
    b_sides.push_back(b_sides.empty() ? std::vector<int>() : b_sides.back());
    b_sides.back().push_back(groups[size_t(j)]);
    cut_of.push_back(j);
  }
  std::vector<literal> itps;
  {
    CpuTimer t(itp_time);
    itps =
        itp_mgr->interpolants_base(itp_solver->get_unsat_proof(), b_sides, unroller.get(), &cut_of);
  }
  for (int j = k; j >= 1; --j) {
    ++num_interpolants;
    CpuTimer t(itp_time);
    const literal itp = itps[size_t(k - j)];
    if (j <= int(reach.size()))
      reach[size_t(j - 1)] =
          strengthen_element(collapser, reach_failed, size_t(j - 1), reach[size_t(j - 1)], itp);
    else
      reach.push_back(itp);
  }
  itp_solver->add_clause({clausify_in(unroller->unroll(trans, k), k)});
  return true;
}

bool ItpSeq::fixpoint() {
  ++num_fixpoint_checks;
  CpuTimer timer(fixpoint_time);
  refresh(fix, reach);
  return sequence_reaches_fixpoint(reach, *fix.conv, *fix.solver, assumptions,
                                   {num_sat_checks, clausify_time, solve_time});
}

bool ItpSeq::debug_check_invar(size_t index) {
  if (index >= reach.size() || init == 0) return false;
  AigManager& m = *model->aigmgr();
  ModelUnroll unroll(model, false);
  const literal r = reach[index], c = unroll.unroll(model->constraint(), 0);
  // A state that breaks the invariant constraint is neither initial nor has
  // a successor for the engine.
  const literal step = m.aig_and(m.aig_and(r, c), AigManager::aig_not(unroll.unroll(r, 1)));
  const literal missed = m.aig_and(m.aig_and(init, c), AigManager::aig_not(r));
  for (literal query : {missed, m.aig_and(r, bad), step})
    if (!aig_unsatisfiable(factory, &m, query)) return false;
  return true;
}

Stats ItpSeq::get_stats() {
  return make_stats({{"reached_depth", reached_depth},
                     {"num_sat_checks", num_sat_checks},
                     {"num_fixpoint_checks", num_fixpoint_checks},
                     {"num_interpolants", num_interpolants}},
                    {{"clausify_time", clausify_time},
                     {"solve_time", solve_time},
                     {"itp_time", itp_time},
                     {"fixpoint_time", fixpoint_time}});
}

}  // namespace quorvex
