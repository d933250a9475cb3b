// Circuits with parameter latches for the parameter-synthesis engines, and
// the fixed-valuation verdicts they are checked against.
#ifndef TESTS_UNIT_QUORVEX_PARAMTESTMODELS_H
#define TESTS_UNIT_QUORVEX_PARAMTESTMODELS_H

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "quorvex/Options.h"
#include "quorvex/Prover.h"

namespace quorvex {
namespace testmodels {
namespace param {

// A random circuit with parameter latches (next state the latch itself).
// With valuation -1 their initial values are open; otherwise bit i fixes
// parameter i. Monotone circuits read the parameters only in the bad (or
// accepting) signal, as a monotone function of their negations, so setting
// a parameter true never breaks the property.
struct ParamCase {
  std::unique_ptr<Circuit> circuit;
  std::vector<int> params;  // variable indices
};

inline ParamCase param_case(unsigned seed, int n, int valuation, bool liveness, bool monotone) {
  std::mt19937 rng(seed);
  ParamCase pc{std::make_unique<Circuit>(), {}};
  Circuit& c = *pc.circuit;
  const int ni = 1 + int(seed % 2), nl = 2 + int(seed % 3), ng = 6 + int(seed % 7);
  std::vector<unsigned> sig{0}, params, lat;
  for (int i = 0; i < ni; ++i) sig.push_back(c.input());
  for (int i = 0; i < n; ++i) {
    const unsigned p = c.latch();
    c.set_latch(p, p, valuation < 0 ? p : (valuation >> i) & 1);
    params.push_back(p);
    pc.params.push_back(int(p / 2));
    if (!monotone) sig.push_back(p);
  }
  for (int i = 0; i < nl; ++i) sig.push_back(lat.emplace_back(c.latch()));
  auto pick = [&]() { return sig[rng() % sig.size()] ^ (rng() & 1); };
  for (int g = 0; g < ng; ++g) sig.push_back(c.and_(pick(), pick()));
  for (unsigned l : lat) c.set_latch(l, pick(), rng() & 1);
  unsigned target = c.and_(pick(), pick());
  if (monotone) {
    // h = (not pa and not pb) or not pc, over random parameters.
    auto np = [&]() { return Circuit::neg(params[rng() % params.size()]); };
    target = c.and_(target, c.or_(c.and_(np(), np()), np()));
  }
  if (liveness)
    aiger_add_justice(c.a, 1, &target, nullptr);
  else
    aiger_add_bad(c.a, target, nullptr);
  return pc;
}

inline std::string list_of(const std::vector<int>& params) {
  std::string s;
  for (int p : params) s += std::to_string(p) + " ";
  return s;
}

// The verdict of the plain engine on the model with the parameters fixed.
inline bool holds_with(unsigned seed, int n, int valuation, bool liveness, bool monotone) {
  ParamCase pc = param_case(seed, n, valuation, liveness, monotone);
  auto m = pc.circuit->load();
  std::unique_ptr<Prover> p(Prover::get(liveness ? "l2s-ic3" : "ic3", Options(), m.get(), 0));
  const int r = p->prove();
  EXPECT_NE(r, 2);
  return r == 1;
}

inline bool satisfies(const Prover::Rows& clauses, const std::vector<int>& params, int valuation) {
  for (const std::vector<literal>& clause : clauses) {
    bool sat = false;
    for (literal l : clause) {
      size_t i = 0;
      while (i < params.size() && params[i] != aig_var_index(l)) ++i;
      EXPECT_LT(i, params.size()) << "clause over a non-parameter";
      if (i < params.size()) sat = sat || (((valuation >> i) & 1) != 0) != aig_sign(l);
    }
    if (!sat) return false;
  }
  return true;
}

}  // namespace param
}  // namespace testmodels
}  // namespace quorvex

#endif
