#include "quorvex/SeqSimpl.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>

#include "quorvex/Bmc.h"
#include "quorvex/CnfConv.h"
#include "quorvex/Coi.h"
#include "quorvex/Error.h"
#include "quorvex/ModelUnroll.h"
#include "quorvex/Random.h"
#include "quorvex/SatSolver.h"
#include "quorvex/TernarySim.h"

namespace quorvex {

namespace {

// 64 simulation patterns side by side, one per bit.
struct Rand64Mgr {
  typedef uint64_t value_type;
  value_type initial() const { return 0; }
  value_type true_value() const { return ~uint64_t(0); }
  void mk_not(value_type& out, const value_type& a) const { out = ~a; }
  void mk_and(value_type& out, const value_type& a, const value_type& b) const { out = a & b; }
};

typedef std::map<literal, std::vector<literal>, AigLess> EqClasses;

void set_repr(AigMap& repr, literal l, literal r) {
  if (aig_sign(l)) r = AigManager::aig_not(r);
  repr[aig_plain(l)] = r;
}

// True when the table is trivial: no class with two or more members.
bool get_equivalence_classes(const AigMap& repr, EqClasses& classes) {
  classes.clear();
  for (const auto& [latch, r] : repr) classes[r].push_back(latch ^ (r & 1));
  bool trivial = true;
  for (auto& [r, members] : classes) {
    std::sort(members.begin(), members.end(), aig_lt);
    trivial = trivial && members.size() < 2;
  }
  return trivial;
}

// Moves a freshly built model into a destination, whatever it held.
void replace(Model& dst, Model& src) {
  src.transfer_to(dst);
}

}  // namespace

SeqSimpl::SeqSimpl(const Options& o, Model* m)
    : opts(o),
      model(m),
      simpl_model(nullptr),
      verbosity(o.verbosity),
      td_max(o.simpl_td),
      td_min(o.simpl_td_min),
      simplified(false),
      changed(false),
      td_depth(-1),
      td_done(false),
      eq_invariant(m->aigmgr()->aig_true()),
      simpl_invariant(m->aigmgr()->aig_true()) {
  for (const Property& p : m->properties())
    if (const Property::Fairness* f = p.fairness())
      for (const auto& pair : *f)
        if (pair.second) fairness_flags.insert(aig_var_index(pair.second));
}

bool SeqSimpl::is_fairness_flag(literal latch) const {
  return fairness_flags.count(aig_var_index(latch)) != 0;
}

literal SeqSimpl::import(Model& src, literal l) {
  return model->aigmgr()->import(l, src.aigmgr());
}

literal SeqSimpl::equivalences(Model& src, const AigMap& subst) {
  AigManager& m = *src.aigmgr();
  literal e = m.aig_true();
  for (literal s : src.statevars()) {
    auto it = subst.find(s);
    if (it != subst.end()) e = m.aig_and(e, m.aig_iff(s, it->second));
  }
  return import(src, e);
}

Model* SeqSimpl::simplify() {
  int x = -1;
  Model t(nullptr);
  simplified = do_model_simplification(*model, t, &x);
  td_depth = compute_td_depth(x);
  if (simplified) {
    replace(simpl_model, t);
  } else {
    Model copy(nullptr);
    AigMap none;
    copy_with_subst(*model, copy, none, nullptr, nullptr, nullptr);
    replace(simpl_model, copy);
  }
  if (simplified && verbosity)
    std::printf("seqsimpl: (%zu, %zu) -> (%zu, %zu)\n", model->statevars().size(),
                model->inputs().size(), simpl_model.statevars().size(),
                simpl_model.inputs().size());
  return &simpl_model;
}

bool SeqSimpl::do_model_simplification(Model& src, Model& dst, int* depth) {
  const int m = opts.simpl;
  if ((m & 1) && (m & 2) && depth) {
    Model tmp(nullptr);
    const bool a = do_simpl_tsim(src, tmp, depth);
    const bool b = do_simpl_vaneijk(tmp, dst);
    return a || b;
  }
  if ((m & 2) && depth) return do_simpl_vaneijk(src, dst);
  if (m & 1) return do_simpl_tsim(src, dst, depth);
  src.copy_to(dst);
  return false;
}

bool SeqSimpl::do_simpl_tsim(Model& src, Model& dst, int* depth) {
  TSim tsim(&src, verbosity);
  tsim.simulate(opts.simpl_tsim_widening);
  std::vector<std::vector<bool>> bits;
  tsim.extract_concrete_states(&bits);
  AigMap subst;
  int consts = 0, eqs = 0;
  const std::vector<literal>& sv = src.statevars();
  for (size_t i = 0; i < sv.size(); ++i) {
    if (is_fairness_flag(sv[i])) continue;
    if (const literal c = tsim.is_const(sv[i])) {
      subst[sv[i]] = c;
      ++consts;
      changed = true;
      continue;
    }
    if (bits[i].empty() || i == 0) continue;
    for (size_t j = 0; j < i; ++j) {
      if (bits[j].empty() || bits[j] != bits[i] || is_fairness_flag(sv[j])) continue;
      subst[sv[i]] = sv[j];
      ++eqs;
      changed = true;
      break;
    }
  }
  if (subst.empty()) {
    AigMap none;
    copy_with_subst(src, dst, none, nullptr, nullptr, nullptr);
    return false;
  }
  if (verbosity) std::printf("tsim: found %d constants and %d latch equivalences\n", consts, eqs);
  AigManager& m = *model->aigmgr();
  simpl_invariant = m.aig_and(simpl_invariant, import(src, tsim.get_reached(&subst)));
  eq_invariant = m.aig_and(eq_invariant, equivalences(src, subst));

  Model w(nullptr);
  copy_with_subst(src, w, subst, nullptr, nullptr, nullptr);
  for (;;) {
    Coi coi(&w);
    Model* reduced = coi.simplify({});
    Model merged(nullptr);
    if (merge_equivalent_latches(reduced, &merged)) {
      replace(w, merged);
      continue;
    }
    replace(w, *reduced);
    break;
  }
  replace(dst, w);
  if (depth) *depth = tsim.get_cycle_start();
  return true;
}

bool SeqSimpl::merge_equivalent_latches(Model* src, Model* dst) {
  AigManager& am = *src->aigmgr();
  AigMap subst;
  std::unordered_map<literal, literal> by_next;
  for (literal d : src->statevars()) {
    if (is_fairness_flag(d)) continue;
    const literal e = src->init_value(d), n = src->next_value(d);
    if (e == am.aig_true() && n == am.aig_true()) {
      subst[d] = am.aig_true();
      changed = true;
      continue;
    }
    if (e == am.aig_false() && n == am.aig_false()) {
      subst[d] = am.aig_false();
      changed = true;
      continue;
    }
    auto it = by_next.find(aig_plain(n));
    if (it == by_next.end()) {
      by_next[aig_plain(n)] = d ^ (n & 1);
      continue;
    }
    const literal l = it->second;
    const bool s = aig_sign(l) != aig_sign(n);
    const literal l0 = aig_plain(l);
    const literal init0 = src->init_value(l0);
    if (e == (s ? AigManager::aig_not(init0) : init0)) {
      subst[d] = s ? AigManager::aig_not(l0) : l0;
      changed = true;
    }
  }
  if (subst.empty()) return false;
  if (verbosity) std::printf("seqsimpl: found %zu latch equivalences\n", subst.size());
  const literal e = equivalences(*src, subst);
  AigManager& m = *model->aigmgr();
  eq_invariant = m.aig_and(eq_invariant, e);
  simpl_invariant = m.aig_and(simpl_invariant, e);
  copy_with_subst(*src, *dst, subst, nullptr, nullptr, nullptr);
  return true;
}

bool SeqSimpl::do_simpl_vaneijk(Model& src, Model& dst) {
  const double start = get_cpu_time_sec();
  auto elapsed = [start]() { return std::max(0.0, get_cpu_time_sec() - start); };
  const bool talk = verbosity >= 2;
  src.copy_to(dst);
  Model& d = dst;
  AigManager& dm = *d.aigmgr();
  const std::vector<literal> sv = d.statevars();

  std::vector<literal> ones, zeros;
  AigMap repr;
  for (literal l : sv) {
    const literal init = d.init_value(l);
    if (is_fairness_flag(l))
      repr[l] = l;
    else if (init == dm.aig_true())
      ones.push_back(l);
    else if (init == dm.aig_false())
      zeros.push_back(l);
    else
      repr[l] = l;
  }
  if (ones.empty() && zeros.empty()) {
    if (talk) std::printf("vaneijk: no simplification possible\n");
    return false;
  }
  const literal r = zeros.empty() ? ones[0] : zeros[0];
  for (literal l : ones) set_repr(repr, zeros.empty() ? l : AigManager::aig_not(l), r);
  for (literal l : zeros) set_repr(repr, l, r);
  EqClasses classes;
  if (get_equivalence_classes(repr, classes)) {
    if (talk) std::printf("vaneijk: reached trivial eq classes\n");
    return false;
  }
  if (talk) std::printf("vaneijk: refining initial eq classes with random simulation\n");

  std::unordered_map<literal, size_t> latch_pos;
  for (size_t i = 0; i < sv.size(); ++i) latch_pos[sv[i]] = i;
  {
    GenModelSim<Rand64Mgr> sim(&d, Rand64Mgr());
    std::vector<uint64_t> words;
    for (literal l : sv) words.push_back(d.init_value(l) == dm.aig_true() ? ~uint64_t(0) : 0);
    std::vector<uint64_t> inputs(d.inputs().size(), 0);
    sim.init(words, inputs, false);
    Random rng(uint32_t(opts.seed));
    auto draw = [&rng]() { return uint64_t(rng() % 0xFFFFFFFFu); };
    for (int round = 0; round < 100; ++round) {
      for (uint64_t& w : inputs) {
        const uint64_t hi = draw();
        w = (hi << 32) | draw();
      }
      sim.step(inputs);
      for (const auto& [key, members] : classes) {
        std::unordered_map<uint64_t, std::vector<literal>> groups;
        for (literal mbr : members) {
          uint64_t w = sim.state[latch_pos[aig_plain(mbr)]];
          if (aig_sign(mbr)) w = ~w;
          groups[w].push_back(mbr);
        }
        for (const auto& [w, group] : groups)
          for (literal mbr : group) set_repr(repr, mbr, group[0]);
      }
      if (get_equivalence_classes(repr, classes)) {
        if (talk) {
          std::printf("vaneijk: reached trivial eq classes\n");
          std::printf("vaneijk: init time: %.3f\n", elapsed());
        }
        return false;
      }
    }
  }
  if (talk) {
    std::printf("vaneijk: starting from %zu eq classes\n", classes.size());
    std::printf("vaneijk: init time = %.3f\n", elapsed());
  }

  bool sweep = opts.simpl_ve_sat != 0;
  int64_t pairs = 0;
  int good = 0;
  double sweep_time = 0;
  bool result = false;
  for (int iter = 0;; ++iter) {
    // The bound holds whatever the verbosity; only the message needs one.
    if (opts.simpl_ve_max_iter > 0 && iter == opts.simpl_ve_max_iter) {
      if (talk) std::printf("vaneijk: reached iteration limit %d\n", iter);
      break;
    }
    Model o(nullptr);
    {
      AigMap scratch = repr;
      copy_with_subst(d, o, scratch, nullptr, nullptr, nullptr);
    }
    const uint64_t limit =
        opts.simpl_ve_sat <= 1
            ? std::min<uint64_t>(std::max(d.statevars().size(), d.inputs().size()), 1000)
            : 0;
    SatSolverFactory* factory = SatSolverFactory::get(opts.solver);
    std::unique_ptr<SatSolver> solver(factory ? factory->new_satsolver(false) : nullptr);
    std::unique_ptr<CnfConv> conv(solver ? new CnfConv(o.aigmgr(), solver.get(), false, false)
                                         : nullptr);
    AigManager& om = *o.aigmgr();
    bool split = false;
    for (const auto& [key, members] : classes) {
      std::map<literal, std::vector<literal>, AigLess> groups;
      for (literal mbr : members) {
        const literal lo = om.aig_var(aig_var_index(mbr));
        groups[o.next_value(lo) ^ (mbr & 1)].push_back(mbr);
      }
      if (sweep && solver) {
        for (auto s = groups.begin(); s != groups.end() && sweep; ++s) {
          for (auto v = std::next(s); v != groups.end(); ++v) {
            if (!v->second.empty()) {
              const double t0 = get_cpu_time_sec();
              const SatLit a = conv->clausify(s->first), b = conv->clausify(v->first);
              solver->push();
              solver->add_clause({a, b});
              solver->add_clause({-a, -b});
              const SatValue ans = solver->solve_approx({}, limit);
              solver->pop();
              sweep_time += std::max(0.0, get_cpu_time_sec() - t0);
              if (ans == SatValue_False) {
                ++good;
                s->second.insert(s->second.end(), v->second.begin(), v->second.end());
                v->second.clear();
              }
            }
            ++pairs;
            if (opts.simpl_ve_sat_max_calls != 0 && pairs >= opts.simpl_ve_sat_max_calls) {
              sweep = false;
              conv.reset();
              solver.reset();
              break;
            }
          }
        }
      }
      int nonempty = 0;
      for (const auto& [n, group] : groups) {
        if (group.empty()) continue;
        ++nonempty;
        for (literal mbr : group) set_repr(repr, mbr, group[0]);
      }
      split = split || nonempty > 1;
    }
    if (split) {
      if (get_equivalence_classes(repr, classes)) {
        if (talk) std::printf("vaneijk: reached trivial eq classes\n");
        break;
      }
      if (talk) std::printf("vaneijk: refined to %zu eq classes\n", classes.size());
      continue;
    }
    // Every latch read through its representative from here on is replaced,
    // and the certificates checked against the original model rely on the
    // replacement: record it. Merging by next-state functions below finds
    // only some of these (one latch per function), and the latches it does
    // not merge fall out of the cone unrecorded.
    {
      AigMap replaced;
      for (const auto& [latch, r] : repr)
        if (r != latch) replaced[latch] = r;
      const literal e = equivalences(d, replaced);
      AigManager& m = *model->aigmgr();
      eq_invariant = m.aig_and(eq_invariant, e);
      simpl_invariant = m.aig_and(simpl_invariant, e);
    }
    Model merged(nullptr);
    Model* h = merge_equivalent_latches(&o, &merged) ? &merged : &o;
    Coi coi(h);
    replace(d, *coi.simplify({}));
    result = true;
    break;
  }
  if (talk) {
    std::printf("vaneijk: sat_eq_calls/good = %lld/%d, time = %.3f\n", (long long)pairs, good,
                sweep_time);
    std::printf("vaneijk: total time = %.3f\n", elapsed());
  }
  return result;
}

// --- temporal decomposition ------------------------------------------------

int SeqSimpl::compute_td_depth(int x) const {
  if (td_max <= 0 && td_min <= 0) return -1;
  int d;
  if (x >= 0 && td_max != 0) {
    d = std::min(x, td_max);
    if (td_min != 0 && d < td_min) d = td_min;
  } else {
    d = td_min != 0 ? td_min : x;
  }
  return d > 0 ? d : -1;
}

bool SeqSimpl::check_td_factor(const Model& before, const Model& after) const {
  if (before.statevars().empty()) return false;
  return double(opts.simpl_td_factor) >
         double(after.statevars().size()) / double(before.statevars().size()) * 100.0;
}

Model* SeqSimpl::td() {
  if (td_depth <= 0) return &simpl_model;
  Model backup(nullptr);
  {
    AigMap none;
    copy_with_subst(simpl_model, backup, none, nullptr, nullptr, nullptr);
  }
  // A reverted decomposition must not leave behind what the passes on the
  // decomposed model recorded: it holds only after the decomposed steps.
  const literal eq_before = eq_invariant, simpl_before = simpl_invariant;
  const bool changed_before = changed;
  if (!do_temporal_decomposition(simpl_model, td_depth)) return &simpl_model;
  Model m(nullptr);
  if (opts.simpl & 1)
    do_simpl_tsim(simpl_model, m, nullptr);
  else
    simpl_model.copy_to(m);
  const size_t a = simpl_model.statevars().size(), b = m.statevars().size();
  if (check_td_factor(simpl_model, m)) {
    td_done = true;
    if (verbosity)
      std::printf("tdecomp: (%zu, %zu) -> (%zu, %zu)\n", a, simpl_model.inputs().size(), b,
                  m.inputs().size());
    replace(simpl_model, m);
  } else {
    if (verbosity) std::printf("tdecomp: no improvement found, reverting original model\n");
    td_depth = 0;
    eq_invariant = eq_before;
    simpl_invariant = simpl_before;
    changed = changed_before;
    replace(simpl_model, backup);
  }
  return &simpl_model;
}

bool SeqSimpl::do_temporal_decomposition(Model& m, int x) {
  const int d = compute_td_depth(x);
  if (d <= 0) return false;
  // Folding the prefix into the properties would evaluate it on inputs that
  // are free at every step, and the counterexample rebuilt by bounded search
  // could miss the violation: the prefix is always checked on its own.
  if (!opts.simpl_td_bmc)
    throw MessageError("temporal decomposition needs the prefix checked by bounded model checking");
  if (verbosity) std::printf("tdecomp: unrolling %d cycles\n", d);
  AigManager& am = *m.aigmgr();
  const int32_t first_new = m.next_var_index();
  ModelUnroll unroll(&m, false);
  auto fresh = [&m, &am]() { return am.aig_var(m.next_var_index()++); };
  for (literal l : m.statevars()) {
    const literal init = m.init_value(l);
    const bool constant = init == am.aig_true() || init == am.aig_false();
    unroll.cache()[ModelUnroll::Key{l, 0}] = constant ? init : fresh();
  }
  for (literal x0 : m.inputs()) unroll.cache()[ModelUnroll::Key{x0, 0}] = fresh();
  std::vector<literal> inits;
  for (literal l : m.statevars()) inits.push_back(unroll.unroll(l, d));
  const literal c = m.constraint();
  for (int k = 0; k <= d; ++k) m.add_aiger_constraint(unroll.unroll(c, k));
  for (int32_t v = first_new; v < m.next_var_index(); ++v) m.add_aiger_input(am.aig_var(v));
  Model n(nullptr);
  AigMap none;
  copy_with_subst(m, n, none, nullptr, &inits, nullptr);
  replace(m, n);
  td_depth = d;
  return true;
}

// --- counterexamples back onto the original model ------------------------------

namespace {

// The bounded search for the decomposed prefix, asked at exactly the
// decomposition depth: the decomposed model starts in the states reached
// after that many steps, and the passes run on it may have replaced latches
// by values that hold only from there on, so the counterexample's first
// state, which leaves those latches out, could be met earlier by a state the
// rest of the counterexample does not continue from.
class SeqSimplBMC : public BMC {
 public:
  SeqSimplBMC(Model* model, int depth) : BMC(at_depth(depth), model, 0) { max_depth = depth; }
  ~SeqSimplBMC() override = default;

 private:
  static Options at_depth(int depth) {
    Options o;
    o.bmc_mindepth = depth;
    return o;
  }
};

}  // namespace

namespace {

// True when a latch literal of a given row disagrees with the completed row.
bool contradicts(Model* model, const Prover::Rows& given, const Prover::Rows& done) {
  for (size_t j = 0; j < given.size() && j < done.size(); ++j) {
    for (literal l : given[j]) {
      if (!model->is_statevar(aig_plain(l))) continue;
      if (std::find(done[j].begin(), done[j].end(), AigManager::aig_not(l)) != done[j].end())
        return true;
    }
  }
  return false;
}

// The latches' initial values and every step's inputs of a run from an
// initial state that keeps the constraint and agrees with every literal of
// the rows, its state after the last row the one at step loop when that is
// not negative; written into latches and as the rows' input literals.
bool values_of_a_run(Model* model, const Options& opts, const Prover::Rows& rows, int loop,
                     std::vector<xbool::value>& latches, Prover::Rows& out) {
  SatSolverFactory* factory = SatSolverFactory::get(opts.solver);
  std::unique_ptr<SatSolver> sat(factory ? factory->new_satsolver(false) : nullptr);
  if (!sat) return false;
  CnfConv cnf(model->aigmgr(), sat.get(), false, false);
  ModelUnroll u(model, false);
  const std::vector<literal>& sv = model->statevars();
  const std::vector<literal>& in = model->inputs();
  for (literal l : sv) sat->add_clause({cnf.clausify(u.unroll(model->init_formula(l), 0))});
  const literal c = model->constraint();
  const int n = int(rows.size());
  for (int j = 0; j < n; ++j) {
    for (literal l : rows[size_t(j)]) sat->add_clause({cnf.clausify(u.unroll(l, j))});
    if (c != model->aigmgr()->aig_true()) sat->add_clause({cnf.clausify(u.unroll(c, j))});
  }
  std::vector<SatLit> closed;
  if (loop >= 0 && loop < n) {
    for (literal l : sv) {
      const SatLit a = cnf.clausify(u.unroll(l, n)), b = cnf.clausify(u.unroll(l, loop));
      const SatLit e = sat->new_var();
      sat->add_clause({-e, -a, b});
      sat->add_clause({-e, a, -b});
      closed.push_back(e);
    }
  }
  if (!sat->solve(closed) && (closed.empty() || !sat->solve({}))) return false;
  auto value_at = [&](literal var, int step, xbool::value dflt) {
    const SatLit l = cnf.lookup(u.unroll(var, step));
    const SatValue v = l ? sat->get_model_value(l) : SatValue_Undef;
    return v == SatValue_True ? xbool::T : v == SatValue_False ? xbool::F : dflt;
  };
  for (size_t i = 0; i < sv.size(); ++i) latches[i] = value_at(sv[i], 0, latches[i]);
  for (int j = 0; j < n; ++j) {
    std::vector<literal>& row = out[size_t(j)];
    row.clear();
    for (literal x : in) {
      const xbool::value v = value_at(x, j, xbool::X);
      if (v != xbool::X) row.push_back(v == xbool::T ? x : AigManager::aig_not(x));
    }
  }
  return true;
}

}  // namespace

void SeqSimpl::get_trace(uint64_t prop_index, const Prover::Rows& trace, int loop,
                         Prover::Rows& out, int& out_loop) {
  out.clear();
  AigManager& m = *model->aigmgr();
  auto original = [&m](literal l) { return m.aig_var(aig_var_index(l)) ^ (l & 1); };
  size_t prefix = 0;
  if (td_done && !trace.empty()) {
    if (verbosity) std::printf("tdecomp: completing cex trace with %d initial steps\n", td_depth);
    SeqSimplBMC bmc(model, td_depth);
    literal target = m.aig_true();
    for (literal l : trace[0]) {
      const literal o = original(l);
      if (model->is_statevar(aig_plain(o))) target = m.aig_and(target, o);
    }
    // Without the prefix the trace would start from the wrong states.
    if (bmc.do_prove(target, false) != 0)
      throw MessageError("no prefix of the decomposed steps reaches the counterexample");
    bmc.get_counterexample_trace(&out);
    out.pop_back();
    prefix = out.size();
  }
  for (const std::vector<literal>& step : trace) {
    out.emplace_back();
    for (literal l : step) {
      const literal o = original(l);
      if (model->is_statevar(aig_plain(o)) || model->is_inputvar(aig_plain(o)))
        out.back().push_back(o);
    }
  }
  out_loop = loop < 0 ? loop : loop + int(prefix);
  if (!(td_done || changed || opts.full_cex) || out.empty()) return;

  if (verbosity) std::printf("seqsimpl: completing cex trace with simulation\n");
  using xbool::value;
  const bool live = model->properties()[prop_index].get_kind() == Property::LIVENESS;
  const value dflt = live || opts.full_cex ? xbool::F : xbool::X;
  const std::vector<literal>& sv = model->statevars();
  const std::vector<literal>& in = model->inputs();
  std::unordered_map<literal, size_t> input_pos, latch_pos;
  for (size_t i = 0; i < in.size(); ++i) input_pos[in[i]] = i;
  for (size_t i = 0; i < sv.size(); ++i) latch_pos[sv[i]] = i;
  // A lasso closes only on a concrete state: equal unknown values prove no
  // repeat, so a latch that starts anywhere starts at the default there.
  std::vector<value> latches;
  for (literal l : sv) {
    const literal init = model->init_value(l);
    latches.push_back(init == m.aig_true()    ? xbool::T
                      : init == m.aig_false() ? xbool::F
                      : init == l && !live    ? xbool::X
                                              : dflt);
  }
  for (literal l : out[0]) {
    auto it = latch_pos.find(aig_plain(l));
    if (it != latch_pos.end()) latches[it->second] = aig_sign(l) ? xbool::F : xbool::T;
  }
  GenModelSim<xbool::ValueMgr> sim(model, xbool::ValueMgr());
  sim.init(latches, std::vector<value>(in.size(), xbool::X), false);
  std::vector<value> inputs;
  // Rewrites a step from its input literals and the simulator's state.
  auto complete = [&](std::vector<literal>& step, const std::vector<literal>& source) {
    inputs.assign(in.size(), dflt);
    std::vector<literal> kept;
    for (literal l : source) {
      auto it = input_pos.find(aig_plain(l));
      if (it == input_pos.end()) continue;
      inputs[it->second] = aig_sign(l) ? xbool::F : xbool::T;
      kept.push_back(l);
    }
    step = kept;
    if (live) {
      step.clear();
      for (size_t i = 0; i < in.size(); ++i)
        step.push_back(inputs[i] == xbool::F ? AigManager::aig_not(in[i]) : in[i]);
    }
    for (size_t i = 0; i < sv.size(); ++i)
      if (sim.state[i] != xbool::X)
        step.push_back(sim.state[i] == xbool::T ? sv[i] : AigManager::aig_not(sv[i]));
    sim.step(inputs);
  };
  const Prover::Rows given = out;
  for (std::vector<literal>& step : out) {
    const std::vector<literal> source = step;
    complete(step, source);
  }
  // A prover's trace may leave open values that its later steps depend on
  // (an open initial value fixed only by a latch of a later row): the
  // completion by the defaults then leaves the run the trace describes, and
  // a lasso so closed need not pass the justice literals. The values of a
  // run that agrees with every row (and closes the loop) replace the
  // defaults there.
  if (contradicts(model, given, out) &&
      values_of_a_run(model, opts, given, loop < 0 ? -1 : int(prefix) + loop, latches, out)) {
    sim.init(latches, std::vector<value>(in.size(), xbool::X), false);
    for (size_t j = 0; j < out.size(); ++j) {
      const std::vector<literal> source = out[j];
      complete(out[j], source);
    }
  }
  if (!live || loop < 0) return;

  // Extend the lasso until the original model's state repeats.
  const size_t n0 = out.size();
  const size_t q = size_t(loop) + prefix;
  size_t p = n0, added = 0;
  const size_t cap = 100 * (n0 - std::min(q, n0) + 1) + 1000;
  auto state_of = [&](const std::vector<literal>& step) {
    std::vector<value> s(sv.size(), xbool::X);
    for (literal l : step) {
      auto it = latch_pos.find(aig_plain(l));
      if (it != latch_pos.end()) s[it->second] = aig_sign(l) ? xbool::F : xbool::T;
    }
    return s;
  };
  // The steps appended repeat the loop's steps in order: a loop closed at j
  // keeps every one of them, and so the steps where the justice literals
  // held, only when it is at least as long as the loop was. A shorter one,
  // closed where the state happened to repeat, could leave them out.
  const size_t loop_len = n0 - std::min(q, n0);
  for (;;) {
    for (size_t j = q; j < out.size() && out.size() - j >= loop_len; ++j) {
      if (state_of(out[j]) != sim.state) continue;
      out_loop = int(j);
      if (verbosity && added > 0)
        std::printf("extended looping trace from size %zu to size %zu\n", out.size() - added,
                    out.size());
      return;
    }
    if (added >= cap) return;
    if (verbosity && added > 0 && added % 10 == 0)
      std::printf("extending trace to size %zu\n", out.size());
    p = p + 1 < n0 ? p + 1 : q;
    const std::vector<literal> source = out[p];
    out.emplace_back();
    complete(out.back(), source);
    ++added;
  }
}

}  // namespace quorvex
