/*
 * Minimizes the weight of violated soft formulas by alternating between the SMT solver and an
 * external MaxSAT solver. The SMT solver tests a choice of labels; if it fails, the theory lemmas
 * it stored are handed over as clauses, and the MaxSAT solver returns the cheapest choice that
 * respects them. The first choice the SMT solver accepts is optimal, since the clauses handed over
 * only rule out what is impossible. init() has to connect the feed, because the external solver
 * sees the problem's clauses through it.
 */
#include "smtsolver/opt/LemLiftEngine.h"

#include <limits>
#include <string>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/System.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/opt/PBManager.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

void LemLiftEngine::set_maxsat_interface(dpll::MaxSatInterface* maxsat) {
  // The feed is overwritten in place, so its address, which init() hands to the environment, stays
  // valid.
  feed = MaxSatFeed{};
  feed.solver = maxsat;
}

void LemLiftEngine::init() {
  if (feed.solver != nullptr) env->install_maxsat_clause_sink(&feed);
}

bool LemLiftEngine::should_handle(OptSearch* const* position) {
  return env->get_configuration().optimization.opt_maxsat_engine == 2 &&
         env->get_pb_manager().is_tracked_pseudo_boolean((*position)->get_objective().term);
}

// Only the first search is handled; the end of the range is ignored.
int LemLiftEngine::check(OptSearch* const* first, OptSearch* const*) {
  const size_t depth = env->num_backtrack_points();
  if (!env->get_configuration().solver_enabled) return -1;
  if (feed.solver == nullptr) throw Environment::error("external maxsat engine not set");
  // The solver's clauses cannot be taken back: those of a point popped since
  // would now speak of other atoms.
  if (feed.fed && feed.deepest > depth) {
    throw Environment::error(
        "external maxsat engine: the solver holds clauses of a popped backtrack point; set a new "
        "one");
  }
  return unwinding(
      depth,
      [&] {
        // Label clauses are asserted inside a point of their own, so the pop takes them out of the
        // environment again.
        env->push_backtrack_point();
        const int r = do_lemma_lifting_search(first);
        env->pop_backtrack_point();
        return r;
      },
      [&](bool) { reset(); });
}

int LemLiftEngine::do_lemma_lifting_search(OptSearch* const* position) {
  OptSearch* s = *position;
  lower_offset = QNumber(0);
  goal = s->get_objective().goal;
  s->search_start();
  QNumber cost;
  const int r = do_check_with_external_maxsat_solver(s->get_objective().term, cost);
  if (r == 0) {
    s->search_step_unsat();
  } else if (r == 1) {
    // The cost is the weight given up. When maximizing it is subtracted: offset 10 and cost 3 give
    // the optimum 7.
    lower_offset += goal == maximize ? cost.neg() : cost;
    s->candidate_optimum_store(manager->make_number(lower_offset));
    s->search_step_sat(false);
    // The value is already optimal, so a search that would go on is closed with an unsat step.
    if (s->search_should_continue()) s->search_step_unsat();
  }
  return r;
}

int LemLiftEngine::do_check_with_external_maxsat_solver(const Term_* term, QNumber& cost) {
  if (!env->get_configuration().solver_enabled) return -1;
  // Each soft formula c gets a label l with l -> c: assuming l demands c,
  // and a false label is a violated soft formula.
  std::vector<const Term_*> labels;
  std::vector<int64_t> weights;
  for (const auto& [c, q] :
       env->get_pb_manager().minimized_soft_clauses(term, goal, lower_offset)) {
    if (!q.is_integer() || QNumber(std::numeric_limits<int64_t>::max()) < q) {
      throw Environment::error(
          "external maxsat engine requires weights that can be represented with a long "
          "variable.");
    }
    const Term_* l =
        manager->make_constant(manager->make_unique_symbol(".lemlift", manager->bool_type));
    // One direction is enough: a label left false although its formula holds only adds cost, so a
    // cheapest solution gains nothing by it.
    env->assert_formula(manager->make_or(manager->make_not(l), c));
    labels.push_back(l);
    weights.push_back(std::stoll(q.to_str()));
  }
  return env->check_with_search(
      labels, [&](const std::vector<dpll::Lit>& lits, const std::vector<dpll::Lit>& others) {
        return do_check_with_external_maxsat_solver_search(lits, weights, others, cost);
      });
}

// The cursor lifted survives between calls, so each round passes on just the lemmas added since
// the last one.
void LemLiftEngine::lift_theory_lemmas() {
  const std::vector<dpll::Clause*>& lemmas = env->get_dpll()->stored_theory_lemmas();
  // A pop drops the lemmas of its point; the ones derived after it follow
  // the survivors.
  if (lifted > lemmas.size()) lifted = lemmas.size();
  std::vector<dpll::Lit> lits;
  for (; lifted < lemmas.size(); ++lifted) {
    const dpll::Clause* c = lemmas[lifted];
    lits.clear();
    for (uint32_t i = 0; i < c->size(); ++i) lits.push_back((*c)[i]);
    feed.give(dpll::dimacs_clause(lits.data(), lits.data() + lits.size()),
              env->num_backtrack_points());
  }
}

bool LemLiftEngine::do_check_with_external_maxsat_solver_search(
    const std::vector<dpll::Lit>& labels, const std::vector<int64_t>& weights,
    const std::vector<dpll::Lit>& others, QNumber& cost) {
  DpllSolver* dpll = env->get_dpll();
  Logger& log = env->get_logger();
  for (size_t i = 0; i < labels.size(); ++i) {
    // Each label is a one-literal soft clause in DIMACS form, ended by 0; making it false costs
    // its weight.
    feed.solver->add_soft_clause({dpll::dimacs(labels[i]), 0}, weights[i]);
  }
  cost = QNumber(0);
  // The first round demands every label, which would mean cost 0. With two clashing labels of
  // weights 3 and 5 it fails, the MaxSAT solver gives up the first at cost 3, and the next round
  // tests that choice.
  std::vector<dpll::Lit> choice = labels;
  for (;;) {
    std::vector<dpll::Lit> assumptions = others;
    assumptions.insert(assumptions.end(), choice.begin(), choice.end());
    double start = get_cpu_time_sec();
    const bool sat = dpll->solve(assumptions);
    log("ENV") << loglevel(2) << "SMT call took " << get_cpu_time_sec() - start << " seconds .."
               << endlog;
    if (sat) return true;
    // The lemmas must arrive before the MaxSAT call, which otherwise could propose the refuted
    // choice again.
    lift_theory_lemmas();
    if (env->get_configuration().optimization.opt_maxsat_learnt_clauses) dpll->learnt_clauses();
    start = get_cpu_time_sec();
    const int64_t k = feed.solver->solve();
    log("ENV") << loglevel(2) << "MaxSAT call took " << get_cpu_time_sec() - start << " seconds .."
               << endlog;
    if (k < 0) {
      log("ENV") << loglevel(2) << "No optimum exists .." << endlog;
      return false;
    }
    log("ENV") << loglevel(2) << "Found a model with weight: " << k << " .." << endlog;
    cost = QNumber(k);
    for (size_t i = 0; i < labels.size(); ++i) {
      const int32_t v = dpll::lit_var(labels[i]);
      // External variables count from 1, hence v + 1; a value of 0 or less makes the label false
      // in the next choice.
      choice[i] = dpll::mk_lit(v, feed.solver->model_value(v + 1) <= 0);
    }
  }
}

}  // namespace brox::opt
