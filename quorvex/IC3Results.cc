// The evidence of an IC3 run: the counterexample trace, the inductive
// invariant and the statistics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "quorvex/CnfConv.h"
#include "quorvex/IC3.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"
#include "quorvex/TernarySim.h"

namespace quorvex {

namespace {

// Model values of the latches (then the inputs) of one unrolled step.
void read_step(Model& model, ModelUnroll& unroll, CnfConv& cnf, SatSolver& sat, int step,
               std::vector<literal>& row) {
  auto read = [&](literal var) {
    const SatLit l = cnf.lookup(unroll.unroll(var, step));
    if (!l) return;
    const SatValue v = sat.get_model_value(l);
    if (v != SatValue_Undef) row.push_back(v == SatValue_True ? var : AigManager::aig_not(var));
  };
  for (literal s : model.statevars()) read(s);
  for (literal x : model.inputs()) read(x);
  std::sort(row.begin(), row.end(), cube_lt());
}

}  // namespace

int IC3::get_counterexample_trace(Rows* out) {
  if (cex.empty()) return -2;
  if (cex_ready) {
    *out = cex;
    return cex_loop;
  }
  using xbool::value;
  std::unordered_map<literal, value> vals;
  auto fill = [&vals](const std::vector<literal>& row) {
    vals.clear();
    for (literal l : row) vals[aig_plain(l)] = aig_sign(l) ? xbool::F : xbool::T;
  };
  auto input_values = [&]() {
    std::vector<value> in;
    for (literal x : model->inputs()) {
      auto it = vals.find(x);
      in.push_back(it == vals.end() ? xbool::X : it->second);
    }
    return in;
  };
  const AigManager& m = *model->aigmgr();
  fill(cex[0]);
  std::vector<value> latch_vals;
  for (literal s : model->statevars()) {
    auto it = vals.find(s);
    const literal init = model->init_value(s);
    latch_vals.push_back(it != vals.end()        ? it->second
                         : init == m.aig_true()  ? xbool::T
                         : init == m.aig_false() ? xbool::F
                                                 : xbool::X);
  }
  Rows trace;
  GenModelSim<xbool::ValueMgr> sim(model, xbool::ValueMgr());
  sim.init(latch_vals, input_values(), true);
  for (size_t j = 0; j < cex.size(); ++j) {
    std::vector<literal> row;
    const std::vector<literal>& sv = model->statevars();
    for (size_t i = 0; i < sv.size(); ++i)
      if (sim.state[i] != xbool::X)
        row.push_back(sim.state[i] == xbool::T ? sv[i] : AigManager::aig_not(sv[i]));
    for (literal l : cex[j])
      if (j > 0 || model->is_inputvar(aig_plain(l))) row.push_back(l);
    std::sort(row.begin(), row.end(), cube_lt());
    trace.push_back(std::move(row));
    fill(cex[j]);
    if (j == 0)
      for (auto it = vals.begin(); it != vals.end();)
        it = model->is_inputvar(it->first) ? std::next(it) : vals.erase(it);
    sim.step(input_values());
  }

  // The last state reaches a violation within K steps: find it.
  const int K = opts.ic3_unroll;
  if (K >= 0) {
    std::vector<literal> last_latches;
    for (literal l : trace.back())
      if (model->is_statevar(aig_plain(l))) last_latches.push_back(l);
    // With relative induction the violation is expected at step K; a state
    // that fails earlier is found by the checks step by step.
    for (int attempt = opts.ic3_relind ? 0 : 1; attempt < 2; ++attempt) {
      std::unique_ptr<SatSolver> sat(sat_factory->new_satsolver(false));
      sat->set_random_seed(opts.seed);
      CnfConv cnf(model->aigmgr(), sat.get(), false, false);
      ModelUnroll u(model, false);
      for (literal l : last_latches) sat->add_clause({cnf.clausify(u.unroll(l, 0))});
      const literal c = model->constraint();
      const bool constrained = c != model->aigmgr()->aig_true();
      const literal p = prop_aig();
      int found = -1;
      if (attempt == 0) {
        for (int i = 0; i <= K && constrained; ++i) sat->add_clause({cnf.clausify(u.unroll(c, i))});
        for (int i = 0; i < K; ++i) sat->add_clause({cnf.clausify(u.unroll(p, i))});
        if (sat->solve({-cnf.clausify(u.unroll(p, K))})) found = K;
      } else {
        // The constraint only up to the step checked: the path may end there.
        for (int i = 0; i <= K && found < 0; ++i) {
          if (constrained) sat->add_clause({cnf.clausify(u.unroll(c, i))});
          if (sat->solve({-cnf.clausify(u.unroll(p, i))})) found = i;
        }
      }
      if (found < 0) continue;
      trace.pop_back();
      for (int i = 0; i <= found; ++i) {
        trace.emplace_back();
        read_step(*model, u, cnf, *sat, i, trace.back());
      }
      break;
    }
  }
  // The violation search starts from the latches the three-valued
  // simulation of the chain knows. A latch it leaves unknown (an open
  // initial value that no cube of the chain fixes, or a value the
  // simulation loses) is free there, so the search may end in a violation
  // that no run agreeing with the trace reaches. Such a trace is
  // replaced by one read off an unrolling from the initial states: with
  // the chain's inputs where it gives them, else with any inputs, to the
  // depth the chain and the unrolled property span.
  if (prop_kind() != Property::LIVENESS && !completes_to_violation(trace)) rebuild_trace(trace);
  *out = std::move(trace);
  cex_loop = -1;
  return -1;
}

namespace {

// A fresh solver over an unrolling of the model, its initial states at
// step 0.
struct InitialUnrolling {
  std::unique_ptr<SatSolver> sat;
  CnfConv cnf;
  ModelUnroll u;
  InitialUnrolling(SatSolverFactory* factory, Model* model, int seed)
      : sat(factory->new_satsolver(false)),
        cnf(model->aigmgr(), sat.get(), false, false),
        u(model, false) {
    sat->set_random_seed(seed);
    for (literal s : model->statevars())
      sat->add_clause({cnf.clausify(u.unroll(model->init_formula(s), 0))});
  }
};

}  // namespace

// A partial trace is a counterexample when some run from an initial state
// that agrees with the latches of its first row and the inputs of every row
// keeps the constraint at each step and violates the property at the last.
// The later rows' latches are left out: they follow from those values.
bool IC3::completes_to_violation(const Rows& trace) {
  if (trace.empty()) return false;
  InitialUnrolling run(sat_factory, model, opts.seed);
  SatSolver* sat = run.sat.get();
  CnfConv& cnf = run.cnf;
  ModelUnroll& u = run.u;
  const literal c = model->constraint();
  const bool constrained = c != model->aigmgr()->aig_true();
  for (size_t j = 0; j < trace.size(); ++j) {
    for (literal l : trace[j])
      if ((j == 0 && model->is_statevar(aig_plain(l))) || model->is_inputvar(aig_plain(l)))
        sat->add_clause({cnf.clausify(u.unroll(l, int(j)))});
    if (constrained) sat->add_clause({cnf.clausify(u.unroll(c, int(j)))});
  }
  return sat->solve({-cnf.clausify(u.unroll(prop_aig(), int(trace.size()) - 1))});
}

void IC3::rebuild_trace(Rows& trace) {
  const int last = int(cex.size()) - 1 + std::max(0, opts.ic3_unroll);
  const literal c = model->constraint();
  const bool constrained = c != model->aigmgr()->aig_true();
  const literal p = prop_aig();
  for (int attempt = 0; attempt < 2; ++attempt) {
    InitialUnrolling run(sat_factory, model, opts.seed);
    SatSolver* sat = run.sat.get();
    CnfConv& cnf = run.cnf;
    ModelUnroll& u = run.u;
    if (attempt == 0) {
      // The first row names the chain's first cube; every row before the
      // last, the inputs of its step.
      for (size_t j = 0; j + 1 < cex.size(); ++j)
        for (literal l : cex[j])
          if (j == 0 || model->is_inputvar(aig_plain(l)))
            sat->add_clause({cnf.clausify(u.unroll(l, int(j)))});
    }
    for (int i = 0; i <= last; ++i) {
      if (constrained) sat->add_clause({cnf.clausify(u.unroll(c, i))});
      if (!sat->solve({-cnf.clausify(u.unroll(p, i))})) continue;
      Rows rows;
      for (int k = 0; k <= i; ++k) {
        rows.emplace_back();
        read_step(*model, u, cnf, *sat, k, rows.back());
      }
      trace = std::move(rows);
      return;
    }
  }
}

bool IC3::get_final_invariant(Rows* out) {
  if (!cex.empty()) return false;
  Rows clauses;
  bool past_fixpoint = false;
  for (size_t i = 1; i < frames.size(); ++i) {
    if (past_fixpoint) {
      for (const FrameCube& fc : frames[i]) {
        if (!fc.active) continue;
        clauses.emplace_back();
        for (literal l : fc.cube) clauses.back().push_back(AigManager::aig_not(l));
      }
    } else if (frames[i].size() == num_inactive[i]) {
      // Retired cubes that were not compacted away leave the frame as empty.
      past_fixpoint = true;
    }
  }
  if (opts.ic3_unroll <= 0) {
    out->insert(out->end(), clauses.begin(), clauses.end());
    return true;
  }
  {
    std::unique_ptr<SatSolver> sat(sat_factory->new_satsolver(false));
    sat->set_random_seed(opts.seed);
    CnfConv cnf(model->aigmgr(), sat.get(), false, false);
    std::vector<SatLit> c;
    for (const std::vector<literal>& clause : clauses) {
      c.clear();
      for (literal l : clause) c.push_back(cnf.clausify(l));
      sat->add_clause(c);
    }
    if (model->constraint() != model->aigmgr()->aig_true())
      sat->add_clause({cnf.clausify(model->constraint())});
    sat->add_clause({-cnf.clausify(prop_aig())});
    if (!sat->solve({})) {
      out->insert(out->end(), clauses.begin(), clauses.end());
      return true;
    }
  }
  if (verbosity) std::printf("completing final invariant with sub-IC3 call...\n");
  Options o(opts);
  o.verbosity = 0;
  o.ic3_unroll = 0;
  IC3 sub(o, model, prop_idx);
  // The clauses speak about this prover's counter latches: the completion
  // must prove the same signal, not start a counter of its own.
  sub.klive = klive;
  sub.klive_preset = true;
  sub.opts.ic3_klive_bmc = false;
  sub.set_initial_clauses(clauses);
  sub.prove();
  return sub.get_final_invariant(out);
}

Stats IC3::get_stats() {
  Stats s;
  auto num = [&s](const char* name, uint64_t v) { s.emplace_back(name, std::to_string(v)); };
  const Statistics& t = stats;
  const bool approx = opts.ic3_sat_approx != 0;
  if (prop_kind() == Property::LIVENESS) num("live_reached_k", klive.k);
  num("num_solve_calls", t.num_solve_calls);
  num("num_solve_sat_calls", t.num_solve_sat_calls);
  num("num_solve_unsat_calls", t.num_solve_unsat_calls);
  if (t.num_solve_calls > 0 && approx) {
    num("num_solve_approx_calls", t.num_solve_approx_calls);
    num("num_solve_approx_unsat_calls", t.num_solve_approx_unsat_calls);
  }
  if (t.num_solve_calls > 0) {
    num("num_solve_conflicts", t.num_solve_conflicts);
    num("num_solve_decisions", t.num_solve_decisions);
    num("num_solve_propagations", t.num_solve_propagations);
    auto avg = [&t](uint64_t total) { return (total + t.num_solve_calls - 1) / t.num_solve_calls; };
    num("avg_solve_conflicts", avg(t.num_solve_conflicts));
    num("avg_solve_decisions", avg(t.num_solve_decisions));
    num("avg_solve_propagations", avg(t.num_solve_propagations));
    if (approx) {
      add_stat(s, "avg_solve_unsat_decisions", t.unsat_decisions_mean);
      const uint32_t n = t.num_solve_unsat_calls;
      add_stat(s, "stddev_solve_unsat_decisions",
               std::sqrt(t.unsat_decisions_m2 / (n < 2 ? 1.0 : double(n - 1))));
    }
  }
  num("num_added_cubes", t.num_added_cubes);
  num("num_subsumed_cubes", t.num_subsumed_cubes);
  const bool mic = opts.ic3_indgen_mic;
  if (mic) {
    num("num_mic_down_calls", t.num_mic_down_calls);
    num("num_mic_down_good", t.num_mic_down_good);
  }
  if (mic && opts.ic3_indgen_mic_up != 0) {
    num("num_mic_up_calls", t.num_mic_up_calls);
    num("num_mic_up_good", t.num_mic_up_good);
  }
  if (mic && opts.ic3_indgen_mic_down > 0) num("num_mic_abort", t.num_mic_abort);
  if (mic && opts.ic3_indgen_mic_ctg) num("num_added_ctgs", t.num_added_ctgs);
  num("num_gc_frame", t.num_gc_frame);
  num("num_reset", t.num_reset);
  num("num_try_blocking", t.num_try_blocking);
  add_stat(s, "get_bad_cube_time", t.get_bad_cube_time);
  add_stat(s, "rec_block_cube_time", t.rec_block_cube_time);
  add_stat(s, "propagate_forward_time", t.propagate_forward_time);
  add_stat(s, "generalize_model_time", t.generalize_model_time);
  add_stat(s, "generalize_and_push_time", t.generalize_and_push_time);
  if (mic && opts.ic3_indgen_mic_up != 0) add_stat(s, "mic_up_time", t.mic_up_time);
  if (mic && opts.ic3_indgen_mic_ctg) add_stat(s, "ctg_time", t.ctg_time);
  add_stat(s, "try_blocking_time", t.try_blocking_time);
  add_stat(s, "reset_time", t.reset_time);
  add_stat(s, "clausify_time", t.clausify_time);
  if (opts.sat_preproc) add_stat(s, "preprocess_time", t.preprocess_time);
  add_stat(s, "solve_time", t.solve_time);
  add_stat(s, "solve_sat_time", t.solve_sat_time);
  add_stat(s, "solve_unsat_time", t.solve_unsat_time);
  add_stat(s, "prove_time", t.prove_time);
  num("memory_used_mb", get_mem_used_bytes() >> 20);
  return s;
}

}  // namespace quorvex
