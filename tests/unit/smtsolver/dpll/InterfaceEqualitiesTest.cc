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

// Past 500 candidates the equalities are read off the solvers' values, which
// found only the terms arithmetic equates: f(a) and f(b), made equal by
// congruence from a = b and valued apart, got none, and the search answered
// sat with a model that breaks f(a) <= 0 < f(b).
TEST(InterfaceEqualitiesTest, ManyCandidatesStillCarryCongruence) {
  std::ostringstream s;
  s << "(declare-sort U 0)(declare-fun f (U) Int)(declare-fun a () U)(declare-fun b () U)";
  for (int i = 0; i < 520; ++i) {
    s << "(declare-fun d" << i << " () U)(assert (<= " << i << " (f d" << i << ")))";
  }
  s << "(assert (= a b))(assert (<= (f a) 0))";
  for (const bool interpolation : {false, true}) {
    SCOPED_TRACE(interpolation ? "interpolation" : "plain");
    brox::Configuration cfg;
    cfg.theory.eq_propagation = false;
    cfg.preprocessor.toplevel_propagation = false;
    cfg.interpolation = interpolation;
    brox::Environment env(cfg, false);
    std::istringstream in(s.str());
    const brox::Term_* most = env.from_smt2_script(in);
    const brox::Term_* last = env.from_smt2("(<= 1 (f b))");
    if (interpolation) env.set_interpolation_group(env.new_interpolation_group());
    env.assert_formula(most);
    if (interpolation) env.set_interpolation_group(env.new_interpolation_group());
    env.assert_formula(last);
    EXPECT_EQ(env.check(), 0);
  }
}

}  // namespace
