/*
 * Narrows a floating-point objective by testing one pivot pattern for each bit, starting from a
 * zero whose sign suits the goal. Each pivot is derived from the previous one and from whether
 * that one was refuted. A pivot the current model already meets costs no check; otherwise the cut
 * is tried inside a backtrack point.
 */
#include "smtsolver/opt/OFPBLSEngine.h"

#include <algorithm>

#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

void OFPBLSEngine::update_fp_piv(opt::goal goal, mpz_class& pivot, uint64_t e, uint64_t m,
                                 uint64_t i, bool refuted) {
  const uint64_t n = e + m;
  if (i == 0) {
    pivot = 0;
    if (goal == minimize) mpz_setbit(pivot.get_mpz_t(), n);
    return;
  }
  const uint64_t k = n - i;
  // A refuted pivot had the wrong value in the bit decided one step earlier, so that bit is
  // flipped first.
  if (refuted) mpz_combit(pivot.get_mpz_t(), k + 1);
  const bool negative = mpz_tstbit(pivot.get_mpz_t(), n) != 0;
  const bool grow = negative == (goal == minimize);
  // When growing in magnitude is better, the pivot is the smallest magnitude with bit k set;
  // otherwise it is the largest with bit k clear. Maximizing with e = 3 and m = 2 goes from 0 000
  // 00 to 0 100 00.
  if (grow) {
    mpz_setbit(pivot.get_mpz_t(), k);
  } else {
    mpz_clrbit(pivot.get_mpz_t(), k);
  }
  for (uint64_t b = 0; b < k; ++b) {
    if (grow) {
      mpz_clrbit(pivot.get_mpz_t(), b);
    } else {
      mpz_setbit(pivot.get_mpz_t(), b);
    }
  }
  // An all-ones exponent with significand bits set is a NaN: the pivot
  // becomes the infinity where the decided bits allow.
  bool all_ones = true;
  for (uint64_t b = m; b < n; ++b) all_ones = all_ones && mpz_tstbit(pivot.get_mpz_t(), b) != 0;
  if (all_ones && k > 0 && m > 0) {
    // Minimizing with e = 3 and m = 2 after every finite pivot was refuted gives 0 111 01, which
    // becomes 0 111 00, positive infinity.
    for (uint64_t b = 0; b < std::min(k, m); ++b) mpz_clrbit(pivot.get_mpz_t(), b);
  }
}

int OFPBLSEngine::do_ofpbls_search(OptSearch* const* position) {
  OptSearch* s = *position;
  const IEEEFloat::format* f = manager->get_fp_format(s->get_objective().term->get_type());
  const uint64_t e = f->exp_width, m = f->mant_width;
  s->search_start();
  if (const int r = first_model(s, e, m); r != 2) return r;
  mpz_class pivot;
  bool refuted = false;
  for (uint64_t i = 0; i <= e + m; ++i) {
    update_fp_piv(s->get_objective().goal, pivot, e, m, i, refuted);
    const Term_* p = manager->make_fp_bits_number(QNumber(mpq_class(pivot)), e, m);
    // Once infinity is accepted, the next pivot sets a significand bit and is a NaN, so nothing
    // better is left to test.
    if (model_value(manager->make_fp_isnan(p)) == manager->true_term) break;
    const Term_* cut = s->make_not_worse_than(p);
    if (model_value(cut) == manager->true_term) {
      env->assert_formula(cut);
      refuted = false;
      continue;
    }
    env->push_backtrack_point();
    env->assert_formula(cut);
    const int rc = env->plain_check();
    if (rc == -1) {
      env->pop_backtrack_point();
      return -1;
    }
    if (rc == 0) {
      env->pop_backtrack_point();
      // Asserted after the pop, so that the bound stays in force for the later pivots.
      env->assert_formula(s->make_worse_than(p));
      restore_model();
      refuted = true;
      continue;
    }
    store_solution(s);
    env->pop_backtrack_point();
    restore_model();
    if (!s->search_should_continue()) return 1;
    refuted = false;
  }
  s->search_step_unsat();
  return 1;
}

}  // namespace brox::opt
