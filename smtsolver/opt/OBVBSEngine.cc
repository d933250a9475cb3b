/*
 * Improves a bit-vector objective by walking its bits from the top and comparing the current model
 * with the best value. Fresh Boolean guards are tied to the bits, and the assumption list grows by
 * one guard literal a step, so earlier decisions hold in later checks. Each better model is saved
 * and stored as the candidate, and it also supplies the values for the bits that follow. A failed
 * attempt brings the last saved model back.
 */
#include "smtsolver/opt/OBVBSEngine.h"

#include <gmpxx.h>

#include <string>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

bool OBVBSEngine::should_handle(OptSearch* const* position) {
  return env->get_configuration().optimization.opt_bv_engine == 2 &&
         termsimpl::is_bv_sort(manager, (*position)->get_objective().term->get_type());
}

int OBVBSEngine::check(OptSearch* const* first, OptSearch* const*) {
  return guarded_check([&] { return do_obvbs_search(first); }, false);
}

uint64_t OBVBSEngine::do_init_search(OptSearch* s, std::vector<const Term_*>& guards,
                                     std::vector<bool>& expected) {
  const auto& objective = static_cast<const BvObjective&>(s->get_objective());
  const uint64_t w = objective.width;
  const Term_* v = objective.search_variable;
  const mpz_class best = objective.best_value.to_mpq().get_num();
  guards.clear();
  expected.clear();
  const Term_* one = manager->make_bv_number(1, 1);
  const Term_* conj = manager->true_term;
  // The test reads b before decrementing it, so the unsigned counter covers w - 1 down to 0
  // without wrapping. For width 4 and best value 8, the expected bits are 1, 0, 0, 0.
  for (uint64_t b = w; b-- > 0;) {
    const Term_* g = manager->make_constant(
        manager->make_unique_symbol(".obvbs_attr_" + std::to_string(b), manager->bool_type));
    const Term_* bit = manager->make_equal(manager->make_bv_extract(b, b, v), one);
    conj = manager->make_and(conj, manager->make_iff(g, bit));
    guards.push_back(g);
    expected.push_back(mpz_tstbit(best.get_mpz_t(), b) != 0);
  }
  env->assert_formula(conj);
  return w;
}

void OBVBSEngine::do_set_polarity_and_branching(const std::vector<const Term_*>& guards,
                                                const std::vector<bool>& expected, size_t from) {
  const Configuration::Optimization& o = env->get_configuration().optimization;
  if (!o.opt_bv_polarity && !o.opt_bv_branching) return;
  for (size_t k = from; k < guards.size(); ++k) {
    // With polarity off the guards are still listed for branching, but with no preferred phase.
    const lbool phase = !o.opt_bv_polarity ? l_Undef : expected[k] ? l_True : l_False;
    env->add_preferred_for_branching(guards[k], phase);
  }
  if (!o.opt_bv_branching) env->clear_preferred_for_branching();
}

void OBVBSEngine::do_store_solution(OptSearch* s) {
  s->candidate_optimum_store(model_value(s->get_objective().search_variable));
  s->search_step_sat(false);
}

int OBVBSEngine::do_obvbs_search(OptSearch* const* position) {
  OptSearch* s = *position;
  std::vector<const Term_*> guards;
  std::vector<bool> expected;
  const uint64_t n = do_init_search(s, guards, expected);
  s->search_start();
  // The hints are set before the first check so that this one can already use them.
  do_set_polarity_and_branching(guards, expected, 0);
  const int r = env->plain_check();
  if (r == -1) return -1;
  if (r == 0) {
    s->search_step_unsat();
    return 0;
  }
  save_current_model();
  do_store_solution(s);
  if (!s->search_should_continue()) return 1;
  std::vector<TheoryLit> assumptions;
  for (uint64_t i = 0; i < n; ++i) {
    const bool m = model_value(guards[i]) == manager->true_term;
    // The model itself shows that this bit can have its best value together with the earlier
    // assumptions, so no check is needed.
    if (m == expected[i]) {
      assumptions.emplace_back(guards[i], !m);
      continue;
    }
    // For best value 7 and model 2 in three bits, the top guard is assumed true and checked. If
    // that fails it is assumed false, the middle bit already agrees, and the last bit gets the
    // next check.
    assumptions.emplace_back(guards[i], !expected[i]);
    do_set_polarity_and_branching(guards, expected, i);
    const int rc = env->check_with_assumptions(assumptions);
    if (rc == -1) return -1;
    if (rc == 1) {
      save_current_model();
      do_store_solution(s);
      if (!s->search_should_continue()) return 1;
    } else {
      assumptions.back() = TheoryLit(guards[i], !m);
      // The next step reads guard values from the model, so the last satisfying one must be
      // current again after a failed check.
      restore_model();
    }
  }
  s->search_step_unsat();
  return 1;
}

}  // namespace brox::opt
