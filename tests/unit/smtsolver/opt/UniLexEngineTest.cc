// Lexicographic optima by construction, over integers and bit-vectors, and
// what the engine leaves behind: the best model current, the searches
// optimal, the backtrack depth as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/opt/OptSearchFactory.h"
#include "smtsolver/opt/UniLexEngine.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::opt::OptSearch;
namespace opt = brox::opt;

// x minimized, then y maximized, over 0 <= x, y <= 3 with x + y >= 3 (or
// x + y <= 2): x = 0, y = 3 (or x = 0, y = 2); the same over 8-bit words.
TEST(UniLexEngine, TwoObjectivesInPriorityOrder) {
  struct Case {
    bool bv;
    bool at_least_three;
    int x, y;
  } cases[] = {{false, true, 0, 3}, {false, false, 0, 2}, {true, true, 0, 3}, {true, false, 0, 2}};
  for (const Case& c : cases) {
    brox::Configuration cfg;
    cfg.model_generation = true;
    opt::OptEnvironment env(cfg, true);
    brox::TermManager* m = env.get_term_manager();
    const brox::DataType* sort = c.bv ? m->get_bv_type(8) : m->int_type;
    // Numerals take the sort of the case, because the checks below compare term pointers: a model
    // value matches when the term manager hands out the same term for it.
    const auto num = [&](int v) { return c.bv ? m->make_bv_number(v, 8) : m->make_number(v); };
    const auto le = [&](const Term_* a, const Term_* b) {
      return c.bv ? m->make_bv_ule(a, b) : m->make_leq(a, b);
    };
    const Term_* x = m->make_constant(env.declare_function("x", sort));
    const Term_* y = m->make_constant(env.declare_function("y", sort));
    for (const Term_* v : {x, y}) {
      // The bounds keep an 8-bit sum at 3 + 3 = 6 or less, so it cannot wrap at 256 and the word
      // cases have the same optima as the integer ones.
      env.assert_formula(le(num(0), v));
      env.assert_formula(le(v, num(3)));
    }
    const Term_* sum = c.bv ? m->make_bv_add(x, y) : m->make_plus(x, y);
    env.assert_formula(c.at_least_three ? le(num(3), sum) : le(sum, num(2)));
    opt::OptSearchFactory factory(&env);
    std::vector<OptSearch*> searches{factory.make_minimize(x, "", false),
                                     factory.make_maximize(y, "", false)};
    // The objectives' constraints go in before the depth is taken, so they count as part of the
    // problem and not as something the check left behind.
    for (OptSearch* s : searches) env.assert_formula(s->get_objective().constraint);
    opt::UniLexEngine engine(&env);
    const size_t depth = env.num_backtrack_points();
    const std::string where =
        std::string(c.bv ? "bv" : "int") + (c.at_least_three ? " >=3" : " <=2");
    // The array order is the priority: x gets its least value 0 first, then y grows as far as that
    // leaves room, to its bound 3, or to 2 under x + y <= 2.
    ASSERT_EQ(engine.check(searches.data(), searches.data() + 2), 1) << where;
    EXPECT_EQ(env.num_backtrack_points(), depth) << where;
    EXPECT_EQ(env.get_model_value(x), num(c.x)) << where;
    EXPECT_EQ(env.get_model_value(y), num(c.y)) << where;
    for (OptSearch* s : searches) EXPECT_EQ(s->get_state(), opt::sat_optimal) << where;
    // The search must report the same optimum as the model.
    EXPECT_EQ(searches[1]->value_to_term(opt::optimum, nullptr, nullptr), num(c.y)) << where;
    for (OptSearch* s : searches) s->release();
  }
}

// x <= 0 and 1 <= x contradict each other, so the check returns 0 with the solver on; with it off
// the result is -1 and says nothing about the formulas. In both runs the search stays unknown.
TEST(UniLexEngine, UnsatisfiableAndDisabled) {
  for (bool enabled : {true, false}) {
    brox::Configuration cfg;
    cfg.model_generation = true;
    cfg.solver_enabled = enabled;
    opt::OptEnvironment env(cfg, true);
    brox::TermManager* m = env.get_term_manager();
    const Term_* x = m->make_constant(env.declare_function("x", m->int_type));
    env.assert_formula(m->make_leq(x, m->make_number(0)));
    env.assert_formula(m->make_leq(m->make_number(1), x));
    opt::OptSearchFactory factory(&env);
    OptSearch* s = factory.make_maximize(x, "", false);
    opt::UniLexEngine engine(&env);
    EXPECT_EQ(engine.check(&s), enabled ? 0 : -1);
    EXPECT_EQ(env.num_backtrack_points(), 0u);
    EXPECT_EQ(s->get_state(), opt::unknown);
    s->release();
  }
}

}  // namespace
