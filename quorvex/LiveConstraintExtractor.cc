/*
 * Finds signals that must settle on every fair run, and rewrites the property so that fair steps
 * count only in line with that. A call first extracts the constraint with a SAT solver over two
 * adjacent frames, then builds it into the property in one of three encodings. Each signal found
 * is asserted in the solver as settled, so later queries speak about the tail of a run and can
 * prove more; this is why the searches repeat until nothing new turns up. The solver, its CNF
 * converter and step_lits live for one extraction only.
 */
#include "quorvex/LiveConstraintExtractor.h"

#include <algorithm>
#include <cstdio>

#include "quorvex/CnfConv.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

namespace {

// Puts a new property under the same index, carrying over kind, fairness list and status so that
// only the literal changes.
void set_property_literal(Model& model, uint64_t idx, literal lit) {
  Property& p = model.properties()[idx];
  Property q(lit, p.get_kind());
  if (p.fairness()) q.set_fairness(*p.fairness());
  q.status = p.status;
  p = q;
}

}  // namespace

LiveConstraintExtractor::LiveConstraintExtractor(const Options& o, Model* m)
    : opts(o), model(m), unroller(m, true), stabilizing(m->aigmgr()->aig_true()) {
  candidates = model->statevars();
  if (opts.simpl_live_extract >= 2) {
    std::vector<literal> gates = model->aigmgr()->and_nodes();
    std::sort(gates.begin(), gates.end(), aig_lt);
    candidates.insert(candidates.end(), gates.begin(), gates.end());
  }
  // The cap is applied before the final sort, so latches, which come first, are kept in preference
  // to gates.
  const int n = opts.simpl_live_extract_max;
  if (n > 0 && size_t(n) < candidates.size()) candidates.resize(size_t(n));
  std::sort(candidates.begin(), candidates.end(), aig_lt);
}

// Defined here because the unique_ptr members need the complete SatSolver and CnfConv types to
// delete them.
LiveConstraintExtractor::~LiveConstraintExtractor() = default;

void LiveConstraintExtractor::operator()(uint64_t prop_index) {
  constraints.clear();
  monitor = Monitor();
  stabilizing = model->aigmgr()->aig_true();
  add_stabilizing_constraint(prop_index, extract_stabilizing_constraint(prop_index));
}

// Both polarities share one entry under the node's id, so l must be a candidate or its negation;
// for a negated l both frames are negated.
std::pair<SatLit, SatLit> LiveConstraintExtractor::step_lit(literal l) {
  std::pair<SatLit, SatLit> p = step_lits[aig_id(l)];
  if (aig_sign(l)) p = {-p.first, -p.second};
  return p;
}

literal LiveConstraintExtractor::extract_stabilizing_constraint(uint64_t prop_index) {
  SatSolverFactory* factory = SatSolverFactory::get("cdcl-core");
  if (!factory) factory = SatSolverFactory::get(opts.solver);
  solver.reset(factory->new_satsolver(false));
  cnf.reset(new CnfConv(unroller.target(), solver.get(), false, false));
  const int verb = opts.verbosity;
  if (verb > 0)
    std::printf("liveextract: searching for stabilizing constraints for property %llu\n",
                (unsigned long long)prop_index);
  const Property& prop = model->properties()[prop_index];
  AigManager& m = *model->aigmgr();
  std::vector<literal> fair;
  if (opts.live_extract_encoding == 2) {
    if (prop.fairness())
      for (const auto& f : *prop.fairness()) fair.push_back(f.first);
  } else {
    // A step is fair where the property literal is false.
    fair.push_back(AigManager::aig_not(prop.get_literal()));
  }
  if (model->constraint() != m.aig_true())
    for (int k = 0; k < 2; ++k)
      solver->add_clause({cnf->clausify(unroller.unroll(model->constraint(), k))});
  // The old entries are literals of a previous solver and mean nothing in the new one.
  step_lits.clear();
  for (literal c : candidates)
    step_lits[aig_id(c)] = {cnf->clausify(unroller.unroll(c, 0)),
                            cnf->clausify(unroller.unroll(c, 1))};

  std::vector<literal> work = candidates, mono, consts;
  for (int iter = 0;; ++iter) {
    if (verb > 0)
      std::printf("liveextract: iter %d, candidates: %zu, monotonic: %zu, constant: %zu\n", iter,
                  work.size(), mono.size(), consts.size());
    bool found = false;
    // Each success adds clauses that may make a signal refuted earlier provable, so both
    // polarities are tried again until a full round finds nothing.
    for (;;) {
      const bool a = find_monotonic(work, mono, true);
      const bool b = find_monotonic(work, mono, false);
      if (!a && !b) break;
      found = true;
    }
    if (!found || !find_fixed(fair, mono, consts)) break;
  }
  if (verb > 0)
    std::printf("liveextract: found %zu monotonic and %zu constant signals\n", mono.size(),
                consts.size());
  // Sorting makes the order of the conjunction independent of the order in which the solver found
  // the signals.
  std::sort(mono.begin(), mono.end(), aig_lt);
  std::sort(consts.begin(), consts.end(), aig_lt);
  literal c = m.aig_true();
  int nmono = 0, nconst = 0;
  for (literal l : mono) {
    const literal node = aig_plain(l);
    // Only a latch has a next value to compare with, so monotonic gates help the search but add
    // nothing to the constraint.
    if (!model->is_statevar(node)) continue;
    literal v = node, w = model->next_value(node);
    if (aig_sign(l)) {
      v = AigManager::aig_not(v);
      w = AigManager::aig_not(w);
    }
    c = m.aig_and(c, m.aig_iff(v, w));
    ++nmono;
  }
  for (literal l : consts) {
    // At level 2 gates are candidates but stay out of the result; from level 3 on, constant gates
    // are conjoined too.
    if (!model->is_statevar(aig_plain(l)) && opts.simpl_live_extract <= 2) continue;
    c = m.aig_and(c, l);
    ++nconst;
  }
  if (verb > 0)
    std::printf("liveextract: added %d stabilizing constraints (%d monotonic, %d constant)\n",
                nmono + nconst, nmono, nconst);
  // The converter holds a raw pointer to the solver, so it goes first.
  cnf.reset();
  solver.reset();
  return c;
}

bool LiveConstraintExtractor::find_monotonic(std::vector<literal>& work, std::vector<literal>& mono,
                                             bool negated) {
  bool found = false;
  for (size_t i = 0; i < work.size();) {
    if (opts.verbosity > 1)
      std::printf("liveextract: find_monotonic[%zu]: %zu\n", i, work.size() - i);
    const literal c = negated ? AigManager::aig_not(work[i]) : work[i];
    const std::pair<SatLit, SatLit> s = step_lit(c);
    // Asks for a step on which c falls from true to false. If there is none, c changes at most
    // once on a run and is constant from then on.
    assumps.assign({s.first, -s.second});
    solver->set_random_phase_hint(true);
    const bool sat = solver->solve(assumps);
    solver->set_random_phase_hint(false);
    if (sat) {
      // Everything this model also takes from true to false is refuted too.
      size_t end = i + 1;
      // Refuted candidates are gathered right behind i and skipped in this pass: if the model for
      // i = 0 also refutes entries 3 and 5, they move to slots 1 and 2 and the search goes on at
      // 3.
      for (size_t j = i + 1; j < work.size(); ++j) {
        const std::pair<SatLit, SatLit> t =
            step_lit(negated ? AigManager::aig_not(work[j]) : work[j]);
        if (solver->get_model_value(t.first) == SatValue_True &&
            solver->get_model_value(t.second) == SatValue_False)
          std::swap(work[j], work[end++]);
      }
      i = end;
      continue;
    }
    mono.push_back(c);
    constraints.push_back({c, 0, 0});
    // From here on c has the same value in both frames, which describes the part of a run after it
    // has settled.
    solver->add_clause({-s.first, s.second});
    solver->add_clause({s.first, -s.second});
    // The last entry takes the freed slot, so i must not advance.
    work[i] = work.back();
    work.pop_back();
    found = true;
  }
  return found;
}

bool LiveConstraintExtractor::find_fixed(const std::vector<literal>& fair,
                                         std::vector<literal>& mono, std::vector<literal>& consts) {
  bool found = false;
  for (size_t i = 0; i < mono.size();) {
    bool fixed = false;
    for (int neg = 0; neg < 2 && !fixed; ++neg) {
      const literal c = neg ? AigManager::aig_not(aig_plain(mono[i])) : aig_plain(mono[i]);
      const SatLit c0 = step_lit(c).first;
      for (literal f : fair) {
        // If c cannot hold on a step where f does, the settled value must be its negation, because
        // f recurs forever on a fair run. One such f is enough.
        assumps.assign({c0, cnf->clausify(unroller.unroll(f, 0))});
        if (solver->solve(assumps)) continue;
        consts.push_back(AigManager::aig_not(c));
        constraints.push_back({AigManager::aig_not(c), 1, f});
        // Frame 1 needs no clause of its own: find_monotonic has already made the signal equal in
        // both frames.
        solver->add_clause({-c0});
        fixed = true;
        break;
      }
    }
    if (!fixed) {
      ++i;
      continue;
    }
    mono[i] = mono.back();
    mono.pop_back();
    found = true;
  }
  return found;
}

void LiveConstraintExtractor::add_stabilizing_constraint(uint64_t prop_index, literal c) {
  Property& prop = model->properties()[prop_index];
  // A liveness property without a fairness list is read as having none.
  fairness = prop.fairness() ? *prop.fairness() : Property::Fairness();
  AigManager& m = *model->aigmgr();
  if (c == m.aig_true()) return;
  stabilizing = c;
  const literal p = prop.get_literal();
  const int enc = opts.live_extract_encoding;
  if (enc == 1) {
    set_property_literal(*model, prop_index,
                         AigManager::aig_not(m.aig_and(c, AigManager::aig_not(p))));
    return;
  }
  if (enc == 2) {
    // Each fairness literal now counts only where c holds. The flags are then built anew, and the
    // property must be given both the new literal and the new pairs.
    for (auto& f : fairness) f.first = m.aig_and(c, f.first);
    const literal s =
        model->multi_fairness_degeneralisation(fairness, opts.live_single_fairness_encoding);
    set_property_literal(*model, prop_index, AigManager::aig_not(s));
    model->properties()[prop_index].set_fairness(fairness);
    return;
  }
  // The input g guesses the moment from which c holds for good. With g first up at step 3 and c
  // false at step 5, t is false from step 6 on and no later step counts as fair, so a wrong guess
  // cannot give infinitely many fair steps.
  const literal g = m.aig_var(model->next_var_index()++);
  const literal s = m.aig_var(model->next_var_index()++);
  const literal t = m.aig_var(model->next_var_index()++);
  model->add_aiger_input(g);
  const literal started = m.aig_or(s, g);
  model->add_aiger_latch(s, m.aig_false(), started);
  model->add_aiger_latch(
      t, m.aig_true(),
      m.aig_and(t, AigManager::aig_not(m.aig_and(started, AigManager::aig_not(c)))));
  set_property_literal(
      *model, prop_index,
      AigManager::aig_not(m.aig_and(m.aig_and(t, started), AigManager::aig_not(p))));
  monitor = Monitor{g, s, t};
}

}  // namespace quorvex
