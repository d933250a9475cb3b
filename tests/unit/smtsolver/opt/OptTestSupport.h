// What the optimization tests share: the message of a refused call, an
// objective asserted into an environment, and
// random bounds on a floating-point constant over a 6-bit format with the
// optimum that enumerating its 64 patterns finds.
#ifndef TESTS_UNIT_SMTSOLVER_OPT_OPTTESTSUPPORT_H
#define TESTS_UNIT_SMTSOLVER_OPT_OPTTESTSUPPORT_H

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/TermManager.h"

namespace opt_test {

// The message of the exception the call throws, or "" when it throws none.
inline std::string message_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const brox::Exception& e) {
    return e.what();
  }
  return "";
}

// The search of the term minimized or maximized, asserted; the
// environment owns it.
inline brox::opt::OptSearch* add_objective(brox::opt::OptEnvironment& env, bool maximize,
                                           const brox::Term_* t, bool is_signed = false) {
  brox::opt::OptSearch* s =
      maximize ? env.make_maximize(t, "", is_signed) : env.make_minimize(t, "", is_signed);
  env.assert_optsearch(s);
  env.destroy_optsearch(s);
  return s;
}

// An upper and a lower bound on x, each negated now and then (which admits
// NaN).
struct FloatBounds {
  static inline const brox::IEEEFloat::format fmt{3, 2};
  struct Row {
    brox::IEEEFloat k;
    bool upper, negated;
  };

  explicit FloatBounds(std::mt19937& rng) {
    for (int i = 0; i < 2; ++i) {
      brox::IEEEFloat k;
      do {
        k = brox::IEEEFloat::from_bits(brox::QNumber(static_cast<int64_t>(rng() % 64)), fmt);
      } while (k.is_nan());
      rows.push_back({k, i == 0, rng() % 4 == 0});
    }
  }
  void assert_into(brox::Environment& env, const brox::Term_* x) const {
    brox::TermManager* m = env.get_term_manager();
    for (const Row& r : rows) {
      const brox::Term_* k = m->make_fp_bits_number(r.k.get_bits(), 3, 2);
      const brox::Term_* a = r.upper ? m->make_fp_le(x, k) : m->make_fp_le(k, x);
      env.assert_formula(r.negated ? m->make_not(a) : a);
    }
  }
  // Whether any pattern is feasible; whether only NaN is; the best value.
  void enumerate(bool maximize, bool& feasible, bool& only_nan, brox::IEEEFloat& best) const {
    feasible = false;
    only_nan = true;
    for (int bits = 0; bits < 64; ++bits) {
      const brox::IEEEFloat v = brox::IEEEFloat::from_bits(brox::QNumber(bits), fmt);
      bool ok = true;
      for (const Row& r : rows) ok = ok && (r.upper ? v <= r.k : r.k <= v) != r.negated;
      if (!ok) continue;
      feasible = true;
      if (v.is_nan()) continue;
      if (only_nan || (maximize ? best < v : v < best)) best = v;
      only_nan = false;
    }
  }
  // The value of a floating-point numeral of the format.
  static brox::IEEEFloat value(brox::TermManager* m, const brox::Term_* t) {
    return brox::IEEEFloat::from_bits(m->number_values.find(t->get_symbol())->second, fmt);
  }

  std::vector<Row> rows;
};

}  // namespace opt_test

#endif
