// Interface equalities without equality propagation: the arithmetic solver
// learns what congruence made equal only through them, so they must carry
// every such equality, and one per pair of terms a congruence class holds
// made their number grow with the square of the class.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Configuration.h"

namespace {

// Eight constants of an uninterpreted sort made equal by a chain, and an
// integer function f over them whose applications the arithmetic bounds
// apart at first (f(c_i) >= i).
std::string chain_script(const char* extra) {
  std::ostringstream s;
  s << "(declare-sort U 0)(declare-fun f (U) Int)";
  for (int i = 0; i < 8; ++i) s << "(declare-fun c" << i << " () U)";
  for (int i = 0; i < 8; ++i) {
    s << "(assert (<= " << i << " (f c" << i << ")))";
    if (i > 0) s << "(assert (= c" << i - 1 << " c" << i << "))";
  }
  s << extra;
  return s.str();
}

TEST(InterfaceEqualitiesTest, ACongruenceClassReachesArithmeticByOneEqualityPerMember) {
  const struct {
    const char* extra;
    int answer;
  } cases[] = {
      {"", 1},
      // f(c0) = f(c7) is known to congruence alone.
      {"(assert (<= (f c0) 7))(assert (<= 8 (f c7)))", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    brox::Configuration cfg;
    cfg.theory.eq_propagation = false;
    // Else the chain's constants are substituted away before the search.
    cfg.preprocessor.toplevel_propagation = false;
    cfg.model_generation = true;
    brox::Environment env(cfg, false);
    std::istringstream in(chain_script(c.extra));
    env.assert_formula(env.from_smt2_script(in));
    ASSERT_EQ(env.check(), c.answer);
    if (c.answer != 1) continue;
    const brox::Term_* first = env.get_model_value(env.from_smt2("(f c0)"));
    for (int i = 1; i < 8; ++i) {
      const std::string app = "(f c" + std::to_string(i) + ")";
      EXPECT_EQ(env.get_model_value(env.from_smt2(app)), first) << app;
    }
    std::string equalities;
    for (const auto& [name, value] : env.get_stats()) {
      if (name == ":theory-necessary-interface-equalities") equalities = value;
    }
    // Seven link the eight applications; all pairs were 28.
    EXPECT_LE(std::stoi(equalities), 7);
  }
}

}  // namespace
