/*
 * Searches for a counterexample depth by depth in one solver that keeps its clauses throughout.
 * BMC::do_prove_step builds step 0 once, solves for the target at step k under assumptions and, if
 * there is no model, opens step k + 1; extract_cex reads the model right after a hit. BmcCnfUnroll
 * turns the steps into clauses and has to be driven in order: get_init first, then get_target,
 * get_trans and next for each step. For liveness, loop_start_vars, in_loop and accepted carry the
 * lasso encoding from one step to the next.
 */
#include "quorvex/Bmc.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "quorvex/CnfConv.h"
#include "quorvex/CnfSink.h"
#include "quorvex/Model.h"
#include "quorvex/ModelUnroll.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

// --- time frames -----------------------------------------------------------

BmcCnfUnroll::BmcCnfUnroll(Model* m, SatSolver* s, bool incr, bool simple)
    : model(m),
      solver(s),
      incremental(incr),
      simple_cnf(simple),
      conv(nullptr),
      unroller(nullptr),
      trans_template(nullptr),
      step(0) {
  // Incremental mode uses one conversion per step, created in get_init and next. Otherwise a
  // single unroller and conversion serve all steps.
  if (incremental) return;
  unroller = new ModelUnroll(model, true);
  conv = new CnfConv(unroller->target(), solver, simple_cnf, true);
}

BmcCnfUnroll::~BmcCnfUnroll() {
  delete conv;
  delete unroller;
  delete trans_template;
}

// A step's conversion outlives the preprocessing between steps: the
// constraint is clausified when the step opens, the property or bad state
// later, and they share nodes. With a constraint its variables are frozen so
// that elimination cannot remove one that a later clause of the step reuses;
// without one the step holds only its labels (frozen anyway) when the
// preprocessing runs, and freezing every node would only slow the search.
CnfConv* BmcCnfUnroll::new_step_conv() {
  const bool constrained = model->constraint() != model->aigmgr()->aig_true();
  return new CnfConv(model->aigmgr(), solver, simple_cnf, constrained);
}

// Runs once per step for each latch and input, so the position in var_map[idx] is the step number
// and back() belongs to the current step. For a latch, v can be negative when its next-state
// function ended in a negated literal, hence the abs.
void BmcCnfUnroll::label_step_var(CnfConv* c, literal var, int v) {
  const size_t idx = size_t(aig_var_index(var));
  if (idx >= var_map.size()) var_map.resize(idx + 1);
  var_map[idx].push_back(v);
  c->set_label(var, v);
  solver->set_frozen(std::abs(v), true);
}

// The invariant constraint holds in every frame; guard 0 asserts it plainly.
// The transition relation of the model carries the constraint over
// next-state latches with present-state inputs, which would wrongly restrict
// input-dependent constraints, so each frame gets its own copy instead.
void BmcCnfUnroll::add_constraint(SatLit guard) {
  const literal c = model->constraint();
  if (c == model->aigmgr()->aig_true()) return;
  const SatLit l = incremental ? conv->clausify(c) : conv->clausify(unroller->unroll(c, step));
  clause.clear();
  if (guard) clause.push_back(-guard);
  clause.push_back(l);
  solver->add_clause(clause);
}

SatLit BmcCnfUnroll::get_init() {
  const SatLit a = solver->new_var();
  if (incremental) {
    delete conv;
    conv = new_step_conv();
    var_map.assign(size_t(std::max(model->next_var_index(), 0)), {});
    // All latches and inputs get their labels before the first initial formula is converted, so
    // that a formula naming one of them uses the variable of step 0.
    for (literal s : model->statevars()) label_step_var(conv, s, solver->new_var());
    for (literal x : model->inputs()) label_step_var(conv, x, solver->new_var());
    for (literal s : model->statevars()) {
      clause.assign({-a, conv->clausify(model->init_formula(s))});
      solver->add_clause(clause);
    }
  } else {
    for (literal s : model->statevars()) {
      clause.assign({-a, conv->clausify(unroller->unroll(model->init_formula(s), 0))});
      solver->add_clause(clause);
    }
  }
  add_constraint(a);
  return a;
}

// The template is the next-state functions clausified over template
// variables of the present latches and inputs: each step instantiates its
// clauses, and the literal a function ends in becomes the latch of the next
// step, so no next-state variables and no equivalences tie the steps.
SatLit BmcCnfUnroll::get_trans() {
  if (!incremental) return 0;
  AigManager& m = *model->aigmgr();
  if (!trans_template) {
    trans_template = new BmcCnfSink();
    CnfConv tmp(&m, trans_template, simple_cnf, false);
    for (literal s : model->statevars()) tmp.set_label(s, trans_template->get_var(s));
    for (literal x : model->inputs()) tmp.set_label(x, trans_template->get_var(x));
    for (literal s : model->statevars())
      next_template.push_back(tmp.clausify(model->next_value(s)));
  }
  // Holds the solver literal of each template variable, 0 meaning none yet. Present latches and
  // inputs are bound to the current step; other variables get a fresh one at first use. If
  // template variable 3 maps to -12 and 7 to 20, the clause {-3, 7} becomes {12, 20}.
  std::vector<int32_t>& map = trans_template->template_to_solver;
  std::fill(map.begin(), map.end(), 0);
  for (literal s : model->statevars())
    map[size_t(trans_template->get_var(s) - 1)] = var_map[size_t(aig_var_index(s))].back();
  for (literal x : model->inputs())
    map[size_t(trans_template->get_var(x) - 1)] = var_map[size_t(aig_var_index(x))].back();
  auto instance = [&](SatLit t) {
    int32_t& v = map[size_t(std::abs(t) - 1)];
    if (!v) v = solver->new_var();
    return t < 0 ? -v : v;
  };
  for (const std::vector<SatLit>& c : trans_template->clauses) {
    clause.clear();
    for (SatLit t : c) clause.push_back(instance(t));
    solver->add_clause(clause);
  }
  next_lits.clear();
  for (SatLit t : next_template) next_lits.push_back(instance(t));
  return 0;
}

// In incremental mode get_trans must run first: it reads the current step's variables and leaves
// in next_lits the literals for the latches of the step opened here. Without it the latches get
// fresh variables tied to nothing before them. Clearing next_lits keeps one transition from
// serving two steps.
void BmcCnfUnroll::next() {
  ++step;
  if (!incremental) {
    conv->gc();
    add_constraint(0);
    return;
  }
  CnfConv* c = new_step_conv();
  const std::vector<literal>& states = model->statevars();
  for (size_t i = 0; i < states.size(); ++i)
    label_step_var(c, states[i], next_lits.empty() ? solver->new_var() : next_lits[i]);
  next_lits.clear();
  for (literal x : model->inputs()) label_step_var(c, x, solver->new_var());
  delete conv;
  conv = c;
  add_constraint(0);
}

// In incremental mode create has no effect and k must not exceed the current step. Otherwise
// create chooses between encoding the variable now and only looking it up.
SatLit BmcCnfUnroll::lit(literal l, int k, bool create) {
  if (incremental) return var_map[size_t(aig_var_index(l))][size_t(k)];
  const literal u = unroller->unroll(l, k);
  return create ? conv->clausify(u) : conv->lookup(u);
}

// Answers for the current step only. In incremental mode next() replaces the conversion, so a
// step's target must be requested before the following step is opened.
SatLit BmcCnfUnroll::get_target(literal a) {
  if (incremental) return conv->clausify(a);
  return conv->clausify(unroller->unroll(a, step));
}

SatLit BmcCnfUnroll::get_prop(uint64_t prop_index) {
  return get_target(model->properties()[prop_index].get_literal());
}

// --- the engine ------------------------------------------------------------

BMC::BMC(const Options& opts, Model* m, uint64_t idx)
    : bound(0),
      max_depth(opts.maxdepth),
      options(opts),
      model(m),
      prop_index(idx),
      factory(SatSolverFactory::get(opts.solver)),
      solver(nullptr),
      unroll(nullptr),
      result(2),
      init_sent(false),
      assumptions(1, satLit_Undef),
      search_bound_callback(nullptr),
      loop_index(-2),
      verbosity(opts.verbosity),
      min_depth(opts.bmc_mindepth),
      in_loop(0),
      accepted(0),
      prove_time(0),
      clausify_time(0),
      preprocess_time(0) {
  if (!factory) throw error("unknown SAT solver `" + opts.solver + "'");
  solver = factory->new_satsolver(false);
  unroll = new BmcCnfUnroll(model, solver, options.bmc_incr_unroll, options.cnf_algo);
}

BMC::~BMC() {
  // The unrolling and its conversions hold pointers to the solver, so they go first.
  delete unroll;
  delete solver;
}

literal BMC::prop_target(bool& liveness) const {
  const Property& p = model->properties()[prop_index];
  liveness = p.get_kind() == Property::LIVENESS;
  return AigManager::aig_not(p.get_literal());
}

int BMC::prove() {
  bool liveness = false;
  const literal target = prop_target(liveness);
  return do_prove(target, liveness);
}

// Raises the depth until a counterexample is found or max_depth has been checked. The limit is
// inclusive: with 3, depths 0 to 3 are searched and bound ends at 4. A limit of 0 lets the search
// run on until a counterexample turns up.
int BMC::do_prove(literal target, bool liveness) {
  const double start = get_cpu_time_sec();
  bound = 0;
  while (result == 2) {
    if (bound >= min_depth && verbosity > 0) {
      std::printf("checking bound %d\n", bound);
      std::fflush(stdout);
    }
    if (do_prove_step(target, bound, liveness) == 0) extract_cex(bound, liveness);
    const int done = bound++;
    if (max_depth > 0 && done >= max_depth) break;
  }
  add_cpu_time_since(prove_time, start);
  return result;
}

// Continues from bound, so repeated calls go one depth further each time; max_depth is not
// consulted here.
int BMC::prove_step() {
  if (result != 2) return result;
  bool liveness = false;
  const literal target = prop_target(liveness);
  const int k = bound++;
  if (do_prove_step(target, k, liveness) == 0) extract_cex(k, liveness);
  return result;
}

bool BMC::check_reachable(const std::vector<literal>& lits) {
  AigManager& m = *model->aigmgr();
  literal target = m.aig_true();
  for (literal l : lits) target = m.aig_and(target, l);
  return do_prove(target, false) == 0;
}

int BMC::new_frozen_var() {
  const int v = solver->new_var();
  solver->set_frozen(v, true);
  return v;
}

void BMC::add(std::initializer_list<SatLit> lits) {
  clause.assign(lits);
  solver->add_clause(clause);
}

// Returns 0 on a hit, before any further clause is added, so the solver's model is still there for
// extract_cex; otherwise returns 2 with step k + 1 open. Depths below min_depth are built but not
// solved.
int BMC::do_prove_step(literal target, int k, bool liveness) {
  if (result != 2) return result;
  double start = get_cpu_time_sec();
  if (k == 0 && !init_sent) {
    init_sent = true;
    add({unroll->get_init()});
    if (liveness) init_liveness();
  }
  SatLit c = 0;
  if (liveness) {
    assumptions.assign({loop_start_vars.back(), accepted});
  } else {
    c = unroll->get_target(target);
    assumptions.assign({c});
  }
  add_cpu_time_since(clausify_time, start);
  if (k >= min_depth && solver->solve(assumptions)) {
    result = 0;
    return 0;
  }
  if (search_bound_callback && k >= min_depth) (*search_bound_callback)(k);
  // The solver has just shown the target unreachable at this depth, and the unit clause keeps that
  // fact for later depths. Depths below min_depth were not solved, so nothing may be excluded
  // there.
  if (!liveness && k >= min_depth) add({-c});
  unroll->get_trans();
  if (liveness) {
    start = get_cpu_time_sec();
    step_liveness(target, k);
    add_cpu_time_since(clausify_time, start);
  } else {
    unroll->next();
  }
  if (options.sat_preproc && options.bmc_incr_unroll && k >= min_depth) {
    start = get_cpu_time_sec();
    solver->preprocess();
    add_cpu_time_since(preprocess_time, start);
  }
  return 2;
}

// loop_state_vars stand for one guessed state, and l0 forces step 0 to equal it. in_loop and
// accepted start as the false literal, so a liveness search at depth 0 cannot succeed. The
// variables are frozen because clauses of later steps mention them again.
void BMC::init_liveness() {
  loop_state_vars.clear();
  for (size_t i = 0; i < model->statevars().size(); ++i)
    loop_state_vars.push_back(new_frozen_var());
  const SatLit l0 = new_frozen_var();
  loop_start_vars.assign(1, l0);
  in_loop = unroll->get_target(model->aigmgr()->aig_false());
  solver->set_frozen(std::abs(in_loop), true);
  accepted = in_loop;
  for (size_t i = 0; i < model->statevars().size(); ++i) {
    const SatLit x = unroll->lit(model->statevars()[i], 0, true);
    solver->set_frozen(std::abs(x), true);
    add({-l0, -x, loop_state_vars[i]});
    add({-l0, x, -loop_state_vars[i]});
  }
}

// Defines in as in_loop | lk and acc as accepted | (in_loop & e), with in_loop still the value
// from before this call. Suppose the loop literals of steps 1 and 3 are true: in_loop holds from
// step 2 on, an accepting step 2 sets acc, and the search at depth 3 finds the loop over steps 1
// and 2.
void BMC::step_liveness(literal target, int k) {
  // Must precede next(), while the unrolling still stands at step k.
  const SatLit e = unroll->get_target(target);
  solver->set_frozen(std::abs(e), true);
  unroll->next();
  const SatLit l = new_frozen_var(), in = new_frozen_var(), acc = new_frozen_var();
  for (size_t i = 0; i < model->statevars().size(); ++i) {
    const SatLit x = unroll->lit(model->statevars()[i], k + 1, true);
    solver->set_frozen(std::abs(x), true);
    add({-l, -x, loop_state_vars[i]});
    add({-l, x, -loop_state_vars[i]});
  }
  const SatLit lk = loop_start_vars.back();
  add({-in_loop, in});
  add({-lk, in});
  add({-in, in_loop, lk});
  add({-acc, accepted, in_loop});
  add({-acc, accepted, e});
  add({acc, -accepted});
  add({acc, -in_loop, -e});
  loop_start_vars.push_back(l);
  in_loop = in;
  accepted = acc;
}

// A liveness trace ends at k - 1, because step k repeats the state the loop starts from.
// loop_index becomes the first step whose loop literal is true, or -1 for a safety trace.
// Variables that are not encoded or have no value in the model are left out of their row.
void BMC::extract_cex(int k, bool liveness) {
  loop_index = liveness ? -2 : -1;
  const int last = liveness ? k - 1 : k;
  for (int j = 0; j <= last; ++j) {
    trace.emplace_back();
    std::vector<literal>& row = trace.back();
    auto read = [&](literal var) {
      const SatLit l = unroll->lit(var, j, false);
      if (!l) return;
      const SatValue v = solver->get_model_value(l);
      if (v == SatValue_Undef) return;
      row.push_back(v == SatValue_False ? AigManager::aig_not(var) : var);
    };
    for (literal s : model->statevars()) read(s);
    for (literal x : model->inputs()) read(x);
    if (liveness && loop_index == -2 &&
        solver->get_model_value(loop_start_vars[size_t(j)]) == SatValue_True)
      loop_index = j;
    std::sort(row.begin(), row.end(), aig_lt);
  }
}

// Returns -2 when there is no trace, -1 for a finite path and otherwise the step the loop goes
// back to.
int BMC::get_counterexample_trace(Rows* out) {
  if (trace.empty()) return -2;
  *out = trace;
  return loop_index;
}

int BMC::get_counterexample_trace(Rows* out, const std::vector<literal>* exclude) {
  const int r = get_counterexample_trace(out);
  if (r == -2 || !exclude) return r;
  for (std::vector<literal>& row : *out)
    row.erase(std::remove_if(row.begin(), row.end(),
                             [&](literal l) {
                               // Comparing the plain literal drops an excluded variable in either
                               // sign.
                               return std::find(exclude->begin(), exclude->end(), aig_plain(l)) !=
                                      exclude->end();
                             }),
              row.end());
  return r;
}

Stats BMC::get_stats() {
  Stats s;
  // bound counts the depths tried, so after a search that ended at depth 3 this reports 4.
  s.emplace_back("reached_depth", std::to_string(bound));
  add_stat(s, "clausify_time", clausify_time);
  if (options.sat_preproc && options.bmc_incr_unroll)
    add_stat(s, "preprocess_time", preprocess_time);
  add_stat(s, "prove_time", prove_time);
  s.emplace_back("memory_used_mb", std::to_string(get_mem_used_bytes() >> 20));
  return s;
}

}  // namespace quorvex
