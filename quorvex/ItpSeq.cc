#include "quorvex/ItpSeq.h"

#include <algorithm>
#include <cstdio>

#include "quorvex/CnfConv.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

ItpSeq::ItpSeq(const Options& o, Model* m, uint64_t idx)
    : options(o),
      model(m),
      prop_index(idx),
      init(0),
      trans(0),
      bad(0),
      factory(SatSolverFactory::get(o.solver)),
      result(2),
      search_bound_callback(nullptr),
      verbosity(o.verbosity),
      reached_depth(0),
      num_sat_checks(0),
      num_fixpoint_checks(0),
      num_interpolants(0),
      prove_time(0),
      clausify_time(0),
      solve_time(0),
      itp_time(0),
      fixpoint_time(0) {
  if (!factory) throw error("unknown SAT solver `" + o.solver + "'");
  itp_solver.reset(factory->new_satsolver(true));
  if (!itp_solver) throw error("no proof generation available for solver " + o.solver);
  plain_solver.reset(factory->new_satsolver(false));
  plain_conv.reset(new CnfConv(model->aigmgr(), plain_solver.get(), o.cnf_algo, false));
  unroller.reset(new ItpUnroll(model));
  // The groups hold frame copies, which live in the unroller's manager.
  itp_mgr.reset(new ItpManager(unroller->manager(), itp_solver.get(), o.cnf_algo));
}

ItpSeq::~ItpSeq() {
  itp_mgr.reset();
  itp_solver.reset();
}

SatLit ItpSeq::clausify_in(literal f, int group) {
  CpuTimer t(clausify_time);
  return itp_mgr->clausify(f, groups[size_t(group)]);
}

int ItpSeq::prove() {
  CpuTimer total(prove_time);
  if (model->properties()[prop_index].get_kind() != Property::SAFETY) return 2;
  if (!init) init = model->init_relation();
  if (!trans) trans = constrained_trans(*model);
  bad = constrained_bad(*model, prop_index);
  {
    {
      CpuTimer t(clausify_time);
      assumptions.assign({plain_conv->clausify(init), plain_conv->clausify(bad)});
    }
    ++num_sat_checks;
    bool sat;
    {
      CpuTimer t(solve_time);
      sat = plain_solver->solve(assumptions);
    }
    if (sat) {
      extract_cex(0);
      result = 0;
      return 0;
    }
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
  }
  if (verbosity) {
    std::printf("\n");
    std::fflush(stdout);
  }
  return result;
}

bool ItpSeq::update_reachable(int k) {
  AigManager& m = *model->aigmgr();
  groups.push_back(itp_mgr->new_group());
  assumptions.assign(1, clausify_in(unroller->unroll(bad, k), k));
  ++num_sat_checks;
  bool sat;
  {
    CpuTimer t(solve_time);
    sat = itp_mgr->solve(assumptions);
  }
  if (sat) {
    extract_cex(k);
    return false;
  }
  const uint64_t proof = itp_solver->get_unsat_proof();
  std::vector<int> b_side;
  for (int j = k; j >= 1; --j) {
    b_side.push_back(groups[size_t(j)]);
    ++num_interpolants;
    literal itp;
    {
      CpuTimer t(itp_time);
      itp = itp_mgr->interpolant_base(proof, b_side, unroller.get());
    }
    if (j <= int(reach.size()))
      reach[size_t(j - 1)] = m.aig_and(reach[size_t(j - 1)], itp);
    else
      reach.push_back(itp);
  }
  itp_solver->add_clause({clausify_in(unroller->unroll(trans, k), k)});
  return true;
}

bool ItpSeq::fixpoint() {
  ++num_fixpoint_checks;
  CpuTimer timer(fixpoint_time);
  return sequence_reaches_fixpoint(reach, *plain_conv, *plain_solver, assumptions,
                                   {num_sat_checks, clausify_time, solve_time});
}

void ItpSeq::extract_cex(int k) {
  cex.clear();
  SatSolver& s = k == 0 ? *plain_solver : *itp_solver;
  for (int j = 0; j <= k; ++j) {
    cex.emplace_back();
    std::vector<literal>& step = cex.back();
    auto read = [&](literal var) {
      SatLit l;
      if (k == 0) {
        l = plain_conv->lookup(var);
      } else {
        // A frame variable has one SAT variable in every group; the
        // transition into the frame holds it when the frame's own group
        // does not.
        const literal u = unroller->unroll(var, j);
        l = itp_mgr->lookup(u, groups[size_t(j)]);
        if (!l && j > 0) l = itp_mgr->lookup(u, groups[size_t(j - 1)]);
      }
      if (!l) return;
      const SatValue v = s.get_model_value(l);
      if (v == SatValue_Undef) return;
      step.push_back(v == SatValue_False ? AigManager::aig_not(var) : var);
    };
    for (literal x : model->statevars()) read(x);
    for (literal x : model->inputs()) read(x);
    std::sort(step.begin(), step.end(), aig_lt);
  }
}

int ItpSeq::get_counterexample_trace(Rows* out) {
  if (cex.empty()) return -2;
  if (out != &cex) *out = cex;
  return -1;
}

Stats ItpSeq::get_stats() {
  Stats s;
  s.emplace_back("reached_depth", std::to_string(reached_depth));
  s.emplace_back("num_sat_checks", std::to_string(num_sat_checks));
  s.emplace_back("num_fixpoint_checks", std::to_string(num_fixpoint_checks));
  s.emplace_back("num_interpolants", std::to_string(num_interpolants));
  add_stat(s, "clausify_time", clausify_time);
  add_stat(s, "solve_time", solve_time);
  add_stat(s, "itp_time", itp_time);
  add_stat(s, "fixpoint_time", fixpoint_time);
  add_stat(s, "prove_time", prove_time);
  s.emplace_back("memory_used_mb", std::to_string(get_mem_used_bytes() >> 20));
  return s;
}

}  // namespace quorvex
