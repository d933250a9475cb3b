// The definition inliner must not change a verdict: on random small models
// the batch run with inlining on agrees with the run without it, for LTL
// with past operators, CTL and invariants.

#include "unit/korvu/core/batch_test_env.h"

TEST(InliningDifferential, VerdictsAgreeWithAndWithoutInlining) {
  constexpr unsigned kModels = 30;
  for (unsigned seed = 0; seed < kModels; ++seed) {
    ScratchFile model(RandomModel(seed).text(4, 2, 1));
    const std::vector<std::string> plain = batch_verdicts(batch_run(model.path, {"-dcx"}));
    ASSERT_EQ(plain.size(), 7u) << model.text();
    EXPECT_EQ(batch_verdicts(batch_run(model.path, {"-dcx", "-sin", "on"})), plain)
        << "seed " << seed << "\n"
        << model.text();
  }
}
