#include "quorvex/AbsIC3.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "quorvex/CnfConv.h"
#include "quorvex/CnfSink.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

namespace {

// The concrete IC3 of a refinement: the abstraction reads its frames, which
// therefore must only grow.
class RefIC3 : public IC3 {
 public:
  RefIC3(const Options& o, Model* m, uint64_t idx) : IC3(o, m, idx) { gc_frames = false; }
  ~RefIC3() override = default;

  using IC3::add_blocked_cube;
  using IC3::depth;
  using IC3::frames;
  using IC3::get_bad_cube;
  using IC3::klive;
  using IC3::klive_preset;
  using IC3::new_frame;
  using IC3::rec_block_cube;
};

}  // namespace

AbsIC3::AbsIC3(const Options& o, Model* m, uint64_t idx)
    : IC3(o, m, idx), sink(nullptr), num_refinements(0), refinement_time(0) {}

AbsIC3::~AbsIC3() {
  delete sink;
}

void AbsIC3::new_frame() {
  IC3::new_frame();
  visible.push_back(visible.empty() ? LatchSet() : visible.back());
}

void AbsIC3::make_visible(literal latch, uint64_t f) {
  for (uint64_t i = f; i < visible.size(); ++i) visible[i].insert(latch);
}

void AbsIC3::get_next(const Cube& cube, std::vector<literal>& out, uint64_t frame) {
  const LatchSet& vis = visible[frame];
  for (literal l : cube) {
    const literal s = aig_plain(l);
    if (!vis.count(s)) {
      out.push_back(model->aigmgr()->aig_true());
      continue;
    }
    const literal n = model->next_value(s);
    out.push_back(aig_sign(l) ? AigManager::aig_not(n) : n);
  }
}

bool AbsIC3::is_cex(ProofObligationQueue& queue) {
  if (queue.empty() || queue.top()->level != 0) return false;
  // A chain may have more steps than there are frames: an obligation
  // blocked at one level comes back at the next with the same successor, and
  // its new predecessor adds a step. Such a chain is checked like any other;
  // dropping it unchecked taught the abstraction nothing, and the search
  // came back to the same bad cube and the same chain, time after time.
  if (!refine_cex(*queue.top())) return true;
  queue.clear();
  return false;
}

bool AbsIC3::refine_cex(const ProofObligation& o) {
  return opts.aic3_ref_bmc ? refine_cex_bmc(o) : refine_cex_ic3(o);
}

int AbsIC3::extend_k_liveness() {
  delete sink;
  sink = nullptr;
  equiv_lits.clear();
  return IC3::extend_k_liveness();
}

literal AbsIC3::get_frame_formula(const std::vector<std::vector<FrameCube>>& fr, uint64_t first,
                                  bool primed) {
  AigManager& m = *model->aigmgr();
  literal f = m.aig_true();
  if (first == 0) {
    for (literal s : model->statevars()) f = m.aig_and(f, model->init_formula(s));
    return f;
  }
  for (uint64_t i = first; i < fr.size(); ++i) {
    for (const FrameCube& fc : fr[i]) {
      if (!fc.active) continue;
      literal none = m.aig_true();  // conjunction of the cube's literals, negated below
      for (literal l : fc.cube) {
        const literal v = primed ? model->next(aig_plain(l)) ^ (l & 1) : l;
        none = m.aig_and(none, v);
      }
      f = m.aig_and(f, AigManager::aig_not(none));
    }
  }
  return f;
}

void AbsIC3::init_bmc_sink() {
  if (sink) return;
  sink = new BmcCnfSink();
  AigManager& m = *model->aigmgr();
  CnfConv conv(&m, sink, opts.cnf_algo, false);
  for (literal s : model->statevars()) {
    conv.set_label(s, sink->get_var(s));
    conv.set_label(model->next(s), sink->get_var(model->next(s)));
  }
  for (literal x : model->inputs()) conv.set_label(x, sink->get_var(x));
  equiv_lits.clear();
  for (literal s : model->statevars())
    equiv_lits.push_back(conv.clausify(m.aig_iff(model->next(s), model->next_value(s))));
}

void AbsIC3::refine_bmc_add_frame(SatSolver& solver, CnfConv& conv, uint64_t k) {
  if (k == 0) {
    for (literal s : model->statevars()) solver.add_clause({conv.clausify(model->init_formula(s))});
    return;
  }
  std::vector<SatLit> clause;
  for (uint64_t j = k; j < frames.size(); ++j) {
    for (const FrameCube& fc : frames[j]) {
      if (!fc.active) continue;
      clause.clear();
      for (literal l : fc.cube) clause.push_back(-conv.clausify(l));
      solver.add_clause(clause);
    }
  }
}

bool AbsIC3::refine_cex_bmc(const ProofObligation& o) {
  Timer timer(refinement_time);
  ++num_refinements;
  // A chain longer than the frames ran through the frames below the last
  // for its later steps: its bounded check unrolls all of them and solves
  // at every step, where making its cubes' latches visible in the frames
  // that took its steps costs nothing and rules the same chain out.
  if (uint64_t(o.length()) > depth + 1 && make_chain_visible(o)) return true;
  for (bool with_frames : {true, false}) {
    const BmcCheck r = check_cex_bmc(o, with_frames);
    if (r != BmcCheck::NothingLearnt) return r == BmcCheck::Refined;
  }
  // With a constraint, the bad cube was lifted under the property at the
  // unrolled steps before the last, so it may hold states that break the
  // constraint where the property fails earlier: no bounded check refutes a
  // chain that ends in one, but the chain goes once its cubes' latches follow
  // the model.
  if (make_chain_visible(o)) return true;
  // Every step of the chain follows the model on its cubes: a counterexample
  // as IC3 reports one, its trace built from the chain.
  cex_ready = false;
  return false;
}

bool AbsIC3::make_chain_visible(const ProofObligation& o) {
  std::vector<const ProofObligation*> chain;
  for (const ProofObligation* p = &o; p; p = p->next) chain.push_back(p);
  bool added = false;
  for (size_t t = 0; t + 1 < chain.size(); ++t) {
    // The step into chain[t + 1] was taken in the frame below that
    // obligation's level, under that frame's abstraction: a later step's
    // frame may see more, and a chain longer than the frames has no frame
    // of its own for its later steps.
    const int level = chain[t + 1]->level;
    const size_t f = std::min(size_t(level > 0 ? level - 1 : 0), visible.size() - 1);
    for (literal l : *chain[t + 1]->cube) {
      const literal v = aig_plain(l);
      if (!model->is_statevar(v) || visible[f].count(v)) continue;
      make_visible(v, f);
      added = true;
    }
  }
  return added;
}

AbsIC3::BmcCheck AbsIC3::check_cex_bmc(const ProofObligation& o, bool with_frames) {
  std::unique_ptr<SatSolver> solver(sat_factory->new_satsolver(false));
  init_bmc_sink();
  AigManager& m = *model->aigmgr();
  const std::vector<literal>& sv = model->statevars();
  const std::vector<literal>& in = model->inputs();
  auto fresh = [&solver]() {
    const SatLit v = solver->new_var();
    solver->set_frozen(v, true);
    return v;
  };
  const bool has_constraint = model->constraint() != m.aig_true();
  // Per time step, from the final one backwards: the solver variables of the
  // latches and of the inputs.
  std::vector<std::vector<SatLit>> latch_vars, input_vars;
  auto new_step = [&]() {
    latch_vars.emplace_back();
    input_vars.emplace_back();
    for (size_t i = 0; i < sv.size(); ++i) latch_vars.back().push_back(fresh());
    for (size_t i = 0; i < in.size(); ++i) input_vars.back().push_back(fresh());
  };
  auto new_conv = [&]() {
    auto c = std::make_unique<CnfConv>(&m, solver.get(), opts.cnf_algo, true);
    for (size_t i = 0; i < sv.size(); ++i) c->set_label(sv[i], latch_vars.back()[i]);
    for (size_t i = 0; i < in.size(); ++i) c->set_label(in[i], input_vars.back()[i]);
    return c;
  };
  // The bad cube was lifted with the property assumed at the unrolled steps
  // before the last: its states fail the property at one of those steps, not
  // all at the last. A step is chosen per run, the constraint holds up to
  // it; requiring the failure at the last step would reject a run that the
  // abstraction follows and teach it nothing.
  const int bad_time = o.length() - 1;
  const int n = o.length() + opts.ic3_unroll;
  std::vector<SatLit> fails_at;
  for (int t = bad_time; t < n; ++t) fails_at.push_back(fresh());
  solver->add_clause(fails_at);
  auto add_step_prop = [&](CnfConv& conv, int t) {
    if (t >= bad_time)
      solver->add_clause({-fails_at[size_t(t - bad_time)], -conv.clausify(prop_aig())});
    if (!has_constraint) return;
    const SatLit c = conv.clausify(model->constraint());
    if (t <= bad_time) {
      solver->add_clause({c});
      return;
    }
    for (int u = t; u < n; ++u) solver->add_clause({c, -fails_at[size_t(u - bad_time)]});
  };
  new_step();
  add_step_prop(*new_conv(), n - 1);
  assumps.clear();
  // Recorded assumptions: (frame, latch index) of each.
  std::vector<std::pair<uint64_t, size_t>> recorded;
  std::vector<SatLit> recorded_lits;
  bool sat = true;
  bool ran = false;
  std::vector<int32_t>& table = sink->template_to_solver;
  for (int t = n - 2; t >= 0; --t) {
    const std::vector<SatLit> succ = latch_vars.back();
    new_step();
    std::unique_ptr<CnfConv> conv = new_conv();
    std::fill(table.begin(), table.end(), 0);
    for (size_t i = 0; i < sv.size(); ++i) {
      table[size_t(sink->get_var(model->next(sv[i])) - 1)] = succ[i];
      table[size_t(sink->get_var(sv[i]) - 1)] = latch_vars.back()[i];
    }
    for (size_t i = 0; i < in.size(); ++i)
      table[size_t(sink->get_var(in[i]) - 1)] = input_vars.back()[i];
    if (with_frames || t == 0) refine_bmc_add_frame(*solver, *conv, uint64_t(t));
    add_step_prop(*conv, t);
    auto translate = [&](SatLit l) {
      int32_t& v = table[size_t(std::abs(l) - 1)];
      if (!v) v = solver->new_var();
      return l < 0 ? -v : v;
    };
    std::vector<SatLit> clause;
    for (const std::vector<SatLit>& c : sink->clauses) {
      clause.clear();
      for (SatLit l : c) clause.push_back(translate(l));
      solver->add_clause(clause);
    }
    // A chain longer than the frames took its later steps in frames below
    // the last: they follow the abstraction of the highest frame a step
    // can be taken in, and widen it.
    const bool abstract_step = uint64_t(t) + 1 < frames.size() || t < bad_time;
    const uint64_t f = std::min(uint64_t(t), uint64_t(std::max<size_t>(frames.size(), 2) - 2));
    for (size_t i = 0; i < sv.size(); ++i) {
      const SatLit e = translate(equiv_lits[i]);
      if (!abstract_step || visible[size_t(f)].count(sv[i])) {
        solver->add_clause({e});
        continue;
      }
      solver->set_frozen(std::abs(e), true);
      recorded.emplace_back(f, i);
      recorded_lits.push_back(e);
      assumps.push_back(e);
    }
    // Until the bad state's step exists, a failure step is left open; without
    // the frames only the initial states can rule a run out.
    if (t > (with_frames ? bad_time : 0)) continue;
    ran = true;
    sat = solver->solve(assumps);
    if (!sat) break;
  }
  if (!ran || sat) sat = solver->solve(assumps);

  if (sat) {
    // Steps were built from the last time backwards; the run ends where it
    // fails.
    size_t end = 0;
    while (solver->get_model_value(fails_at[end]) != SatValue_True) ++end;
    cex.clear();
    for (size_t k = latch_vars.size(); k-- > fails_at.size() - 1 - end;) {
      cex.emplace_back();
      std::vector<literal>& row = cex.back();
      auto read = [&](literal var, SatLit v) {
        const SatValue val = solver->get_model_value(v);
        if (val != SatValue_Undef)
          row.push_back(val == SatValue_True ? var : AigManager::aig_not(var));
      };
      for (size_t i = 0; i < in.size(); ++i) read(in[i], input_vars[k][i]);
      for (size_t i = 0; i < sv.size(); ++i) read(sv[i], latch_vars[k][i]);
      std::sort(row.begin(), row.end(), aig_lt);
    }
    cex_ready = true;
    cex_loop = -1;
    return BmcCheck::Confirmed;
  }

  SatLitSet core;
  solver->get_unsat_core(core);
  if (opts.aic3_ref_bmc_maxiter != 1) {
    for (int pass = 1;;) {
      std::vector<SatLit> kept;
      for (SatLit a : assumps)
        if (core.count(-a)) kept.push_back(a);
      if (kept.empty() || kept.size() == assumps.size()) break;
      assumps.swap(kept);
      rng();
      solver->solve(assumps);
      core.clear();
      solver->get_unsat_core(core);
      ++pass;
      if (opts.aic3_ref_bmc_maxiter > 0 && pass >= opts.aic3_ref_bmc_maxiter) break;
    }
  }
  // A latch needed at a step becomes visible in that step's frame onwards.
  bool added = false;
  for (size_t r = 0; r < recorded.size(); ++r) {
    if (!core.count(-recorded_lits[r])) continue;
    make_visible(sv[recorded[r].second], recorded[r].first);
    added = true;
  }
  return added ? BmcCheck::Refined : BmcCheck::NothingLearnt;
}

bool AbsIC3::refine_cex_ic3(const ProofObligation& o) {
  uint64_t before = 0;
  for (const LatchSet& v : visible) before += v.size();
  const uint32_t added = stats.num_added_cubes;
  const bool refined = refine_cex_ic3_frames();
  if (!refined) return false;
  uint64_t after = 0;
  for (const LatchSet& v : visible) after += v.size();
  // The concrete run sees only as many steps as there are frames, while the
  // abstract counterexample goes on for the property's unrolling: when it
  // taught the abstraction nothing, the bounded check decides instead of
  // letting the same counterexample come back for ever.
  if (after == before && stats.num_added_cubes == added) return refine_cex_bmc(o);
  return true;
}

bool AbsIC3::refine_cex_ic3_frames() {
  Timer timer(refinement_time);
  ++num_refinements;
  Options ro(opts);
  ro.verbosity = 0;
  ro.ic3_unroll = 0;
  ro.ic3_max_solvers = 1;
  ro.ic3_klive_bmc = false;
  RefIC3 ref(ro, model, prop_idx);
  // The abstraction's cubes speak about its counter latches: the concrete
  // run must count with the same ones. Extending a counter of its own would
  // add latches to the shared model that the abstraction's solvers lack.
  ref.klive = klive;
  ref.klive_preset = true;
  ref.initialize();
  for (size_t i = 0; i < frames.size(); ++i) ref.new_frame();
  for (size_t i = 1; i < frames.size(); ++i)
    for (const FrameCube& fc : frames[i])
      if (fc.active) ref.add_blocked_cube(fc.cube, i);
  std::vector<size_t> counts;
  for (const auto& f : ref.frames) counts.push_back(f.size());

  Cube bad;
  while (ref.get_bad_cube(bad)) {
    if (ref.rec_block_cube(bad, ref.depth)) continue;
    Rows rows;
    cex_loop = ref.get_counterexample_trace(&rows);
    cex = std::move(rows);
    cex_ready = true;
    return false;
  }

  IC3Solver fs;
  fs.init(model, sat_factory, opts);
  struct Release {
    IC3Solver& s;
    ~Release() { s.release(); }
  } release{fs};
  AigManager& m = *model->aigmgr();
  const std::vector<literal>& sv = model->statevars();
  assumps.clear();
  for (literal s : sv) {
    clausify_frozen(fs, s);
    clausify_frozen(fs, model->next(s));
    assumps.push_back(fs.cnf->clausify(m.aig_iff(model->next(s), model->next_value(s))));
  }
  const size_t base = assumps.size();
  for (size_t i = ref.frames.size(); i-- > 0;) {
    if (ref.frames[i].size() <= counts[i]) continue;
    const literal before = i == 0 ? m.aig_true() : get_frame_formula(ref.frames, i - 1, false);
    assumps.push_back(fs.cnf->clausify(before));
    assumps.push_back(-fs.cnf->clausify(get_frame_formula(ref.frames, i, true)));
    fs.sat->solve(assumps);
    SatLitSet core;
    fs.sat->get_unsat_core(core);
    assumps.resize(base);
    if (i > 0)
      for (size_t j = 0; j < sv.size(); ++j)
        if (core.count(-assumps[j])) make_visible(sv[j], i - 1);
    for (size_t c = counts[i]; c < ref.frames[i].size(); ++c)
      if (ref.frames[i][c].active) add_blocked_cube(ref.frames[i][c].cube, i);
  }
  return true;
}

Stats AbsIC3::get_stats() {
  Stats s = IC3::get_stats();
  Stats extra;
  extra.emplace_back("num_refinements", std::to_string(num_refinements));
  std::ostringstream t;
  t << refinement_time;
  extra.emplace_back("refinement_time", t.str());
  uint64_t total = 0;
  for (const LatchSet& v : visible) total += v.size();
  extra.emplace_back("min_refinement_vars",
                     std::to_string(visible.empty() ? 0 : visible.front().size()));
  extra.emplace_back("max_refinement_vars",
                     std::to_string(visible.empty() ? 0 : visible.back().size()));
  const uint64_t n = visible.size();
  extra.emplace_back("avg_refinement_vars", std::to_string(n ? (total + n - 1) / n : 0));
  s.insert(s.end() - std::min<long>(2, long(s.size())), extra.begin(), extra.end());
  return s;
}

}  // namespace quorvex
