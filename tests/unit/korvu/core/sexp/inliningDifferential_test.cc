// The definition inliner must not change a verdict: on random small models
// the batch run with inlining on agrees with the run without it, for LTL
// with past operators, CTL and invariants.

#include "unit/korvu/core/batch_test_env.h"

namespace {

// Six models per test, so that each test stays short.
class InliningDifferential : public ::testing::TestWithParam<unsigned> {};

TEST_P(InliningDifferential, VerdictsAgreeWithAndWithoutInlining) {
  for (unsigned seed = GetParam() * 6; seed < GetParam() * 6 + 6; ++seed) {
    ScratchFile model(RandomModel(seed).text(4, 2, 1));
    const std::vector<std::string> plain = batch_verdicts(batch_run(model.path, {"-dcx"}));
    ASSERT_EQ(plain.size(), 7u) << model.text();
    EXPECT_EQ(batch_verdicts(batch_run(model.path, {"-dcx", "-sin", "on"})), plain)
        << "seed " << seed << "\n"
        << model.text();
  }
}

INSTANTIATE_TEST_SUITE_P(RandomModels, InliningDifferential, ::testing::Range(0u, 5u));

}  // namespace
