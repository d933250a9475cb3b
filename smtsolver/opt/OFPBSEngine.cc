/*
 * Walks the bit pattern of a floating-point objective from the sign down, trying to match a target
 * pattern that is adjusted on the way. Guards stand for the bits, and every decided bit stays as
 * an assumption for the later checks. A bit that already matches is fixed without a check; one
 * that differs is checked with its target value. If that fails, the bit keeps its model value and
 * the target pattern is updated before the next bit is looked at.
 */
#include "smtsolver/opt/OFPBSEngine.h"

#include <string>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

uint64_t OFPBSEngine::do_init_search(OptSearch* s, uint64_t e, uint64_t m,
                                     std::vector<const Term_*>& guards) {
  const Term_* bits = manager->make_fp_as_ieeebv(s->get_objective().search_variable);
  const Term_* one = manager->make_bv_number(1, 1);
  const Term_* conj = manager->true_term;
  guards.clear();
  for (uint64_t c = 0; c <= e + m; ++c) {
    const uint64_t a = e + m - c;
    const Term_* g = manager->make_constant(
        manager->make_unique_symbol(".ofpbs_dynattr_" + std::to_string(a), manager->bool_type));
    conj = manager->make_and(
        conj, manager->make_iff(g, manager->make_equal(manager->make_bv_extract(a, a, bits), one)));
    guards.push_back(g);
  }
  env->assert_formula(conj);
  return e + m + 1;
}

int32_t OFPBSEngine::init_expected_values(std::vector<bool>& expected, opt::goal goal, uint64_t e,
                                          uint64_t m) {
  // With e = 3 and m = 2 the pattern is 1 111 00 for minimizing and 0 111 00 for maximizing, the
  // two infinities.
  expected.assign(1, goal == minimize);
  expected.insert(expected.end(), e, true);
  expected.insert(expected.end(), m, false);
  return goal == minimize ? 0 : 5;
}

bool OFPBSEngine::update_expected_values(std::vector<bool>& expected, attractor& a, bool b,
                                         uint64_t i, uint64_t e, uint64_t m) {
  const bool sign = i == 0, exponent = i >= 1 && i <= e;
  const auto fill = [&](uint64_t from, uint64_t to, bool v) {
    for (uint64_t k = from; k <= to; ++k) expected[k] = v;
  };
  const auto exponent_all_ones = [&] {
    for (uint64_t k = 1; k <= e; ++k) {
      if (!expected[k]) return false;
    }
    return true;
  };
  const int32_t before = a.type;
  expected[i] = b;
  if ((a.type == 0 || a.type == 5) && sign && b == (a.type == 5)) {
    // The sign is forced away from the infinity: the zero of that sign.
    a.type = a.type == 0 ? 3 : 2;
    // Under the unwanted sign the smallest magnitude is best, so the exponent target becomes zero;
    // the significand target is zero already.
    fill(1, e, false);
  } else if ((a.type == 0 || a.type == 5) && exponent && !b) {
    // A cleared exponent bit rules out infinity, so the largest finite magnitude has all
    // significand bits set: 1 111 00 with index 2 forced to 0 becomes 1 101 11.
    a.type = a.type == 0 ? 1 : 4;
    if (m > 0) fill(e + 1, e + m, true);
  } else if ((a.type == 0 || a.type == 5) && !sign && !exponent && b) {
    // The exponent is all ones at this point, and a set significand bit makes the value a NaN, so
    // there is no target left to approach.
    a.type = 6;
  } else if ((a.type == 2 || a.type == 3) && i == e && b && exponent_all_ones()) {
    // While aiming at zero, every exponent bit was forced to 1. Since the significand target is
    // still zero, the pattern is now the infinity of that sign.
    a.type = a.type == 2 ? 0 : 5;
  }
  return a.type != before;
}

void OFPBSEngine::do_set_polarity_and_branching(const std::vector<const Term_*>& guards,
                                                const std::vector<bool>& expected, size_t from,
                                                uint64_t e, int32_t type) {
  const Configuration::Optimization& o = env->get_configuration().optimization;
  if (!o.opt_fp_polarity && !o.opt_fp_branching) return;
  for (size_t k = from; k < guards.size(); ++k) {
    const lbool phase = !o.opt_fp_polarity ? l_Undef : expected[k] ? l_True : l_False;
    env->add_preferred_for_branching(guards[k], phase);
    if (!o.opt_fp_leading_bits) continue;
    // With leading bits alone, the initial call hints just the sign. While the target is infinity,
    // a later call that starts before the last exponent bit stops at that bit.
    if (from == 0) break;
    if ((type == 0 || type == 5) && from < e && k == e) break;
  }
  if (!o.opt_fp_branching) env->clear_preferred_for_branching();
}

int OFPBSEngine::do_ofpbs_search(OptSearch* const* position) {
  OptSearch* s = *position;
  const IEEEFloat::format* f = manager->get_fp_format(s->get_objective().term->get_type());
  const uint64_t e = f->exp_width, m = f->mant_width;
  std::vector<const Term_*> guards;
  std::vector<bool> expected;
  const uint64_t n = do_init_search(s, e, m, guards);
  attractor a{init_expected_values(expected, s->get_objective().goal, e, m)};
  s->search_start();
  do_set_polarity_and_branching(guards, expected, 0, e, a.type);
  // Any result but 2 ends the search here, before a guard is read from a model.
  if (const int r = first_model(s, e, m); r != 2) return r;
  std::vector<TheoryLit> assumptions;
  for (uint64_t i = 0; i < n && a.type != 6; ++i) {
    const bool b = model_value(guards[i]) == manager->true_term;
    if (b == expected[i]) {
      assumptions.emplace_back(guards[i], !b);
      continue;
    }
    // The literal is added with the target value first and replaced below if the check fails, so
    // the list holds one literal for each bit visited.
    assumptions.emplace_back(guards[i], !expected[i]);
    do_set_polarity_and_branching(guards, expected, i, e, a.type);
    const int rc = env->check_with_assumptions(assumptions);
    if (rc == -1) return -1;
    if (rc == 1) {
      store_solution(s);
      if (!s->search_should_continue()) return 1;
      continue;
    }
    assumptions.back() = TheoryLit(guards[i], !b);
    restore_model();
    // The restored model still has value b for this bit, which is now the one forced by the
    // assumptions. Later bits are compared with the adjusted pattern.
    update_expected_values(expected, a, b, i, e, m);
  }
  s->search_step_unsat();
  return 1;
}

}  // namespace brox::opt
