// Every operator of a PSL Boolean layer reaches the checker: the same
// expression under PSL's AG (the branching translation) and always (the
// linear one), under CTL's AG and as an invariant gets one verdict.

#include "unit/korvu/core/batch_test_env.h"

namespace {

// x steps -1, 0, 1, 2 and stays; w doubles from 1 (1, 2, 4, 0, 0, ...); b
// is free.
const char* const kBooleanLayerModel =
    "MODULE main\n"
    "VAR x : -2..2; b : boolean; w : unsigned word[3];\n"
    "ASSIGN init(x) := -1; next(x) := case x < 2 : x + 1; TRUE : x; esac;\n"
    "  init(w) := 0ud3_1; next(w) := w << 1;\n";

struct Row {
  const char* smv;
  const char* psl;  // null: written as in the model language
};

const Row kRows[] = {
    {"x != -1", nullptr},
    {"-x != 2", nullptr},
    {"x - 1 != -2 & x / 2 <= 1", nullptr},
    {"x * 2 != 4 | x mod 2 = 0", nullptr},
    {"(x = 1) xnor b", nullptr},
    {"b xor !b", "b ^ !b"},
    {"(b ? x : 0) != 2", nullptr},
    {"(case b : x; TRUE : 0; esac) != 2", nullptr},
    {"x in (1 union 2)", nullptr},
    {"w << 1 != 0ud3_4", nullptr},
    {"w >> 1 != 0ud3_4", nullptr},
    {"w :: w != 0ud6_9", nullptr},
    {"w[1:0] != 0ud2_3", "select(w, 1, 0) != 0ud2_3"},
    {"bool(w[0:0]) -> x != 2", "bool(select(w, 0, 0)) -> x != 2"},
    {"word1(b) != 0ud1_1", nullptr},
    {"signed(w) != -0sd3_1", nullptr},
    {"unsigned(signed(w)) = w", nullptr},
    {"extend(w, 1) != 0ud4_4", nullptr},
    {"resize(w, 2) != 0ud2_0", nullptr},
    {"sizeof(w) = 3", nullptr},
    {"toint(w) != 4", nullptr},
    {"uwconst(4, 3) != w", nullptr},
    {"swconst(1, 3) != signed(w)", nullptr},
};

// Half of the table per test, so that each test stays short.
class PslBooleanLayer : public ::testing::TestWithParam<size_t> {};

TEST_P(PslBooleanLayer, BranchingLinearAndInvariantVerdictsAgree) {
  const size_t half = (std::size(kRows) + 1) / 2;
  for (size_t i = GetParam() * half; i < std::min(std::size(kRows), (GetParam() + 1) * half); ++i) {
    const Row& r = kRows[i];
    const std::string psl = r.psl != nullptr ? r.psl : r.smv;
    ScratchFile model(std::string(kBooleanLayerModel) + "CTLSPEC AG (" + r.smv + ")\nINVARSPEC " +
                      r.smv + "\nPSLSPEC AG (" + psl + ");\nPSLSPEC always (" + psl + ");\n");
    const std::vector<std::string> verdicts = batch_verdicts(batch_run(model.path, {"-dcx"}));
    ASSERT_EQ(verdicts.size(), 4u) << r.smv;
    EXPECT_EQ(verdicts, std::vector<std::string>(4, verdicts[0])) << r.smv;
  }
}

INSTANTIATE_TEST_SUITE_P(Halves, PslBooleanLayer, ::testing::Values(0u, 1u));

}  // namespace
