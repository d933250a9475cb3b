/*
 * Enumerates parameter regions that reach the property's target, first to a bounded depth and then
 * with IC3. ParamBMC reduces each satisfying assignment to a cube over the parameters, offers it
 * to the callback and adds its negation to the solver, so the next solve must find a different
 * region. ParamBMCIC3 runs that search first; if it ends with 2, the collected clauses become a
 * model constraint for an IC3 check and then ParamIC3. Both later phases run under a
 * RestoreConstraint.
 */
#include "quorvex/ParamBMC.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "quorvex/Cardinality.h"
#include "quorvex/CnfConv.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

namespace {

// Builds the OR from AND and negation by De Morgan's law. An empty clause gives false.
literal disjunction(AigManager& m, const std::vector<literal>& clause) {
  literal d = m.aig_false();
  for (literal l : clause)
    d = AigManager::aig_not(m.aig_and(AigManager::aig_not(d), AigManager::aig_not(l)));
  return d;
}

std::vector<literal> negations(const std::vector<literal>& lits) {
  std::vector<literal> out;
  for (literal l : lits) out.push_back(AigManager::aig_not(l));
  return out;
}

// Puts the model's own constraint back however the caller leaves.
struct RestoreConstraint {
  Model* model;
  literal constraint;
  ~RestoreConstraint() { model->set_aiger_constraint(constraint); }
};

}  // namespace

ParamBMC::ParamBMC(const Options& o, Model* m, uint64_t prop_index, bool layering)
    : BMC(o, m, prop_index),
      num_bad_regions(0),
      region_callback(nullptr),
      layering_allowed(layering) {
  const int p = o.parambmc_maxdepth;
  if (max_depth <= 0 || p < max_depth) max_depth = p;
  params = read_parameters(m, o.paramic3_params_list, false);
  param_set.insert(params.begin(), params.end());
  std::sort(params.begin(), params.end(), aig_lt);
}

// The parameter variables return in clauses added between solves, so each is frozen whenever its
// frame-0 literal is fetched.
SatLit ParamBMC::step0(literal p) {
  const SatLit l = unroll->lit(p, 0, true);
  solver->set_frozen(std::abs(l), true);
  return l;
}

void ParamBMC::prefer_parameters() {
  for (literal p : params) {
    const SatLit l = step0(p);
    // The preference is set on the variable, so the sign must be folded in: if p maps to -7,
    // variable 7 is preferred false, which makes p true.
    solver->add_preferred(std::abs(l), l > 0 ? SatValue_True : SatValue_False);
  }
}

// Labels each parameter with its existing frame-0 solver literal before anything is converted, so
// cardinality formulas constrain the same variables as the unrolling.
std::unique_ptr<CnfConv> ParamBMC::parameter_converter() {
  std::unique_ptr<CnfConv> conv(new CnfConv(model->aigmgr(), solver, true, false));
  for (literal p : params) conv->set_label(p, step0(p));
  return conv;
}

int ParamBMC::prove() {
  if (layering_allowed && model->properties()[prop_index].get_kind() == Property::SAFETY &&
      max_depth >= 0 && options.paramic3_monotonic && options.paramic3_monotonic_layering != 0)
    return do_prove_layering_invar();
  return do_prove_generic();
}

// Raises the bound only when a step finds nothing; after a region is blocked, the same bound is
// solved again until no further region appears. A depth limit below 1 means no limit. The search
// ends with a trace when block_param_region declines to continue.
int ParamBMC::do_prove_generic() {
  const double start = get_cpu_time_sec();
  bool liveness = false;
  const literal t = prop_target(liveness);
  bound = 0;
  bool first = options.paramic3_monotonic;
  bool show = true;
  int blocked = 0;
  while ((max_depth < 1 || bound <= max_depth) && result == 2) {
    if (bound >= min_depth && verbosity > 0 && show) {
      std::printf("checking bound %d [%llu]\n", bound, (unsigned long long)num_bad_regions);
      std::fflush(stdout);
      show = false;
    }
    const int s = do_prove_step(t, bound, liveness);
    if (s != 0) {
      ++bound;
      show = true;
    } else if (first) {
      // Found before the parameters were preferred true: searched again.
      result = 2;
    } else if (!block_param_region()) {
      extract_cex(bound, liveness);
      break;
    } else if (++blocked == 100) {
      // Prints the progress line again after every 100 blocked regions, since the bound may stay
      // unchanged for long.
      blocked = 0;
      show = true;
    }
    if (first) {
      prefer_parameters();
      const int a = options.paramic3_monotonic_atmost;
      if (a > 0 && !params.empty()) {
        std::unique_ptr<CnfConv> conv = parameter_converter();
        solver->add_clause(
            {conv->clausify(make_atmost(model, negations(params), uint64_t(a), false))});
      }
    }
    first = false;
  }
  add_cpu_time_since(prove_time, start);
  return result;
}

// Turns the current solver model into a blocked region and returns false when the search should
// stop. With p1 false, p2 true and p3 undefined, the cube is {~p1, p2}, or just {~p1} under
// monotonicity, where only false parameters count. The callback sees this cube; the solver and
// regions receive its negation, {p1, ~p2} or {p1}.
bool ParamBMC::block_param_region() {
  std::vector<literal> region;
  for (literal p : params) {
    const SatLit l = unroll->lit(p, 0, false);
    if (!l) continue;
    const SatValue v = solver->get_model_value(l);
    if (v == SatValue_Undef || (options.paramic3_monotonic && v != SatValue_False)) continue;
    region.push_back(v == SatValue_False ? AigManager::aig_not(p) : p);
  }
  if (verbosity >= 2) std::printf("R: %s\n", aiglist2str(region).c_str());
  if (region_callback && !(*region_callback)(region)) return false;
  // An empty cube covers every parameter assignment, and its negation would be the empty clause,
  // so the search stops here.
  if (region.empty()) return false;
  for (literal& l : region) l = AigManager::aig_not(l);
  result = 2;
  ++num_bad_regions;
  ++region_sizes[uint32_t(region.size())];
  std::vector<SatLit> c;
  for (literal l : region) {
    const SatLit s = step0(aig_plain(l));
    c.push_back(aig_sign(l) ? -s : s);
  }
  solver->add_clause(c);
  regions.push_back(std::move(region));
  return true;
}

// Unrolls to the full depth at once and enumerates regions by the number of false parameters.
// Layer j allows at most j of them, so smaller regions are blocked before larger ones are tried.
// Returns 2 in every case, leaving the verdict to the caller.
int ParamBMC::do_prove_layering_invar() {
  const double start = get_cpu_time_sec();
  bool liveness = false;
  const literal t = prop_target(liveness);
  init_sent = true;
  solver->add_clause({unroll->get_init()});
  std::vector<SatLit> target;
  for (int j = 0; j <= max_depth; ++j) {
    target.push_back(unroll->get_target(t));
    unroll->get_trans();
    unroll->next();
  }
  // One clause over all frames: the target has to hold in at least one of steps 0 to max_depth.
  solver->add_clause(target);
  prefer_parameters();
  std::unique_ptr<CnfConv> conv = parameter_converter();
  assumptions.assign(1, satLit_Undef);
  const int a = options.paramic3_monotonic_atmost;
  const int layers = a > 0 ? a : int(params.size());
  bool stopped = params.empty();
  for (int j = 1; j <= layers && !stopped; ++j) {
    // The limit is an assumption and not a clause, so the next layer can replace it with a looser
    // one, while blocked regions stay in force.
    assumptions[0] = conv->clausify(make_atmost(model, negations(params), uint64_t(j), false));
    while (!stopped && solver->solve(assumptions)) stopped = !block_param_region();
  }
  add_cpu_time_since(prove_time, start);
  return 2;
}

bool ParamBMC::get_final_invariant(Rows* out) {
  out->insert(out->end(), regions.begin(), regions.end());
  return true;
}

Stats ParamBMC::get_stats() {
  Stats s = BMC::get_stats();
  s.emplace_back("num_bad_regions", std::to_string(num_bad_regions));
  std::string sizes;
  // Written as length:count pairs; "2:5 3:1" means five regions of two literals and one of three.
  for (const auto& [length, count] : region_sizes) {
    if (!sizes.empty()) sizes += ' ';
    sizes += std::to_string(length) + ":" + std::to_string(count);
  }
  s.emplace_back("regions_cardinalities", sizes);
  return s;
}

ParamBMCIC3::ParamBMCIC3(const Options& o, Model* m, uint64_t idx)
    : options(o),
      model(m),
      prop_index(idx),
      bmc(new ParamBMC(o, m, idx, true)),
      orig_constraint(m->constraint()),
      block_constraint(m->aigmgr()->aig_true()),
      region_callback(nullptr) {}

int ParamBMCIC3::prove() {
  if (region_callback) bmc->set_param_region_callback(region_callback);
  const int r = bmc->prove();
  if (r != 2) return r;
  // The model gets its own constraint back also when a phase throws.
  RestoreConstraint restore{model, orig_constraint};
  AigManager& m = *model->aigmgr();
  Rows clauses;
  bmc->get_final_invariant(&clauses);
  literal b = m.aig_true();
  // Rows from the bounded phase are clauses, so each is a disjunction and b is their conjunction.
  for (const std::vector<literal>& c : clauses) b = m.aig_and(b, disjunction(m, c));
  model->add_aiger_constraint(b);
  block_constraint = b;
  // Saved with the blocked regions but before the at-most limit, so that the limit applies to the
  // IC3 check alone.
  const literal c1 = model->constraint();
  const int a = options.paramic3_monotonic_atmost;
  if (a >= 0)
    model->add_aiger_constraint(
        make_atmost(model, negations(bmc->parameters()), uint64_t(a), false));
  int checked;
  {
    IC3 check(options, model, prop_index);
    checked = check.prove();
  }
  model->set_aiger_constraint(c1);
  if (checked == 1) return 1;
  if (options.paramic3_monotonic_layering != 0) options.paramic3_monotonic_layering = 2;
  pic3.reset(new ParamIC3(options, model, prop_index));
  if (region_callback) pic3->set_param_region_callback(region_callback);
  return pic3->prove();
}

// The trace from pic3 belongs to a model with the blocked regions excluded, so that constraint is
// added again for the call and removed on return.
int ParamBMCIC3::get_counterexample_trace(Rows* out) {
  if (!pic3) return bmc->get_counterexample_trace(out);
  RestoreConstraint restore{model, orig_constraint};
  model->add_aiger_constraint(block_constraint);
  return pic3->get_counterexample_trace(out);
}

bool ParamBMCIC3::get_final_invariant(Rows* out) {
  bmc->get_final_invariant(out);
  if (!pic3) return true;
  Rows more;
  if (!pic3->get_final_invariant(&more)) return false;
  out->insert(out->end(), more.begin(), more.end());
  return true;
}

Stats ParamBMCIC3::get_stats() {
  Stats s;
  for (const auto& [name, value] : bmc->get_stats()) s.emplace_back("bmc_" + name, value);
  if (pic3)
    for (const auto& [name, value] : pic3->get_stats()) s.emplace_back("ic3_" + name, value);
  return s;
}

}  // namespace quorvex
