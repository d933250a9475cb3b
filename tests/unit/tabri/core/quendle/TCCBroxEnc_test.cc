// The encoder with a TCC environment: words through their bits whatever
// the option says, and translated constraints checked incrementally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/utils/array.h"
#include "tabri/core/quendle/enc/TCCBroxEnc.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

TEST_F(BroxEncTest, TccEncoderTranslatesWordsThroughBitsAndChecksConstraints) {
  Quendle_init_opt(env);
  set_brox_native_word_support(opts);
  read("MODULE main\nVAR w : unsigned word[3]; i : integer;\n");
  ASSERT_FALSE(HasFatalFailure());
  TCCBroxEnc_ptr tcc = TCCBroxEnc_create(enc, false);
  BroxEnc_ptr b = BROX_ENC(tcc);
  EXPECT_FALSE(BroxEnc_get_native_word_support(b));
  // The layers the model's encoding holds, as the encoder factory commits
  // them.
  std::vector<std::string> names;
  auto* layers = const_cast<array_t*>(BaseEnc_get_committed_layer_names(BASE_ENC(bool_enc)));
  for (int i = 0; i < array_n(layers); ++i) names.emplace_back(array_fetch(const char*, layers, i));
  for (const std::string& n : names) {
    if (!BoolEnc_is_bool_layer(n.c_str())) BaseEnc_commit_layer(BASE_ENC(b), n.c_str());
  }
  EXPECT_EQ(BroxEnc_get_environment(b).repr, TCCBroxEnc_get_brox_environment(tcc).repr);
  // No constant for the word as a whole: only its bits were declared.
  EXPECT_EQ(BroxEnc_term_from_timed_var(b, name("w"), 0).repr, nullptr);

  brox_tcc_env checker = TCCBroxEnc_get_tcc_environment(tcc);
  // The checker decides theory literals: integer atoms.
  brox_term big = TCCBroxEnc_expr_to_term(tcc, parse("i > 5"));
  brox_term small = TCCBroxEnc_expr_to_term(tcc, parse("i < 3"));
  brox_term culprit{nullptr};
  ASSERT_EQ(brox_tcc_add_constraint(checker, big), 0);
  ASSERT_EQ(brox_tcc_add_constraint(checker, small), 0);
  ASSERT_EQ(brox_tcc_assume(checker, big, 1), 0);
  EXPECT_EQ(brox_tcc_check(checker, 0, &culprit), 1);
  ASSERT_EQ(brox_tcc_assume(checker, small, 1), 0);
  EXPECT_EQ(brox_tcc_check(checker, 0, &culprit), 0);
  EXPECT_EQ(culprit.repr, small.repr);
  ASSERT_EQ(brox_tcc_undo(checker, small), 0);
  EXPECT_EQ(brox_tcc_check(checker, 0, &culprit), 1);
  TCCBroxEnc_destroy(tcc);
}

}  // namespace
