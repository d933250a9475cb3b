// The integer solver's integrality test on an assignment set by hand: which
// equation variables it reports as candidate equations.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/ConstraintMapper.h"
#include "smtsolver/la/DNumber.h"
#include "smtsolver/la/Solver.h"
#include "smtsolver/laz/Solver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::laz {
namespace {

// Declaration order matters here: the mapper takes the address of `tm`, `cmapper` that of the
// mapper, and the solver is built last from pointers to the members above it.
struct Fixture {
  Configuration cfg;
  TermManager tm;
  Logger logger;
  la::Solver simplex{false, 0};
  la::LinearTermMapper mapper{&tm};
  la::ConstraintMapper cmapper{&mapper};
  Solver solver{&cfg.theory.la, &tm, &logger, &simplex, &mapper, &cmapper};

  const Term_* var(const char* name, const DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  // Registers sum <= 10 and answers the equation variable standing for sum.
  int tell_sum_bound(const Term_* sum) {
    la::LinearTerm lt = mapper.make_linear(tm.make_leq(sum, tm.make_number(10)), false);
    cmapper.tell_constraint(&simplex, mapper.new_constraint(), lt, nullptr);
    // The new variable is recognised as the first one absent from `seen`. This relies on each call
    // adding exactly one: a second would be handed to the next call, and none ends in the failure
    // below with 0.
    for (int r : cmapper.get_all_equation_vars()) {
      if (std::find(seen.begin(), seen.end(), r) == seen.end()) {
        seen.push_back(r);
        return r;
      }
    }
    ADD_FAILURE() << "no new equation variable";
    return 0;
  }
  // Writes a single entry and recomputes nothing, so a test must itself give each sum the value
  // its variables imply.
  void set(int v, const QNumber& q) { simplex.cur_beta_ref()[v] = la::DNumber(q, 0); }
  std::vector<int> seen;
};

TEST(IntegralityTest, CandidateEquationsAreNonIntegralSumsOfIntegerVariables) {
  Fixture f;
  const Term_* x = f.var("x", f.tm.int_type);
  const Term_* y = f.var("y", f.tm.int_type);
  const Term_* z = f.var("z", f.tm.rat_type);
  const Term_* two = f.tm.make_number(2);
  const int over_ints = f.tell_sum_bound(f.tm.make_plus(x, f.tm.make_times(two, y)));
  const int with_real = f.tell_sum_bound(f.tm.make_plus(x, z));
  const int integral = f.tell_sum_bound(f.tm.make_plus(x, f.tm.make_times(two, z)));
  ASSERT_NE(over_ints, 0);
  const int vx = f.mapper.variable(x, true);
  const int vy = f.mapper.variable(y, true);
  const int vz = f.mapper.variable(z, true);
  f.set(vx, QNumber(1));
  f.set(vy, QNumber(1, 4));
  f.set(vz, QNumber(1, 2));
  // With x = 1, y = 1/4 and z = 1/2, x + 2y and x + z both come to 3/2, while x + 2z comes to 2.
  f.set(over_ints, QNumber(3, 2));
  f.set(with_real, QNumber(3, 2));
  f.set(integral, QNumber(2));
  EXPECT_FALSE(f.solver.model_is_integral(false));
  // z is 1/2 as well, but its sort is rational, so only y counts.
  EXPECT_EQ(f.solver.get_non_integral_vars(), std::vector<int>{vy});
  // x + z has a real variable, and x + 2z is integral.
  EXPECT_EQ(f.solver.get_candidate_equations(), std::vector<int>{over_ints});
}

}  // namespace
}  // namespace brox::laz
