/*
 * Pins down the loopback notation of bounded model checking, the expansion of file name templates,
 * the checks on option values and the search for formulas that fail a predicate. The loopback and
 * template tests call pure helpers and need no environment. The others run in a fixture that
 * registers the options and installs the error message hooks afresh for each test. Within such a
 * test the option values persist from one statement to the next, so the order of the calls
 * matters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"

namespace {

TEST(BmcLoopback, TextsConvert) {
  const int none = Bmc_Utils_GetNoLoopback(), all = Bmc_Utils_GetAllLoopbacks();
  // The value counts only when ok is true; refused rows carry a filler 0.
  struct Row {
    const char* text;
    bool ok;
    int value;
  };
  // A number ends at white space, so "5\tx" reads as 5 while "5x" is refused. Empty text is a
  // valid 0, and the letter for no loopback must be a capital. The two large negative numbers are
  // refused although they fit a 32-bit int.
  const Row rows[] = {
      {"X", true, none},
      {"*", true, all},
      {"5", true, 5},
      {"-3", true, -3},
      {"5 ", true, 5},
      {"5\tx", true, 5},
      {"", true, 0},
      {"5x", false, 0},
      {"abc", false, 0},
      {"-2147483646", false, 0},
      {"-2147483645", false, 0},
      {"99999999999", false, 0},
      {"x", false, 0},
  };
  for (const Row& r : rows) {
    int outcome = -1;
    const int value = Bmc_Utils_ConvertLoopFromString(r.text, &outcome);
    EXPECT_EQ(outcome == BMC_OUTCOME_SUCCESS, r.ok) << "'" << r.text << "'";
    if (r.ok) {
      EXPECT_EQ(value, r.value) << "'" << r.text << "'";
    }
  }
  // Preset to success, so that the failure must come from the call.
  int outcome = BMC_OUTCOME_SUCCESS;
  Bmc_Utils_ConvertLoopFromString(nullptr, &outcome);
  EXPECT_EQ(outcome, BMC_OUTCOME_FAILURE);
}

TEST(BmcLoopback, TextsRoundTrip) {
  for (int l :
       {Bmc_Utils_GetNoLoopback(), Bmc_Utils_GetAllLoopbacks(), 0, 7, -1, INT_MIN, INT_MAX}) {
    // The longest text, that of INT_MIN, takes 11 characters and the terminator.
    char buffer[16];
    Bmc_Utils_ConvertLoopFromInteger(l, buffer, sizeof(buffer));
    int outcome;
    const int back = Bmc_Utils_ConvertLoopFromString(buffer, &outcome);
    // For INT_MIN only the written text is checked, not the reading back.
    if (l == INT_MIN) {
      EXPECT_STREQ(buffer, "-2147483648");
    } else {
      EXPECT_EQ(outcome, BMC_OUTCOME_SUCCESS) << buffer;
      EXPECT_EQ(back, l) << buffer;
    }
  }
  char small[5];
  Bmc_Utils_ConvertLoopFromInteger(12, small, sizeof(small));
  EXPECT_STREQ(small, "12");
  // The function wants more room than the text fills: "12" passes with five bytes, but "123" ends
  // the process with code 5. EXPECT_EXIT runs the call in a child process, so the test goes on.
  EXPECT_EXIT(Bmc_Utils_ConvertLoopFromInteger(123, small, sizeof(small)),
              testing::ExitedWithCode(5), "String buffer overflow");
}

TEST(BmcLoopback, BoundsAndSuccessors) {
  const int none = Bmc_Utils_GetNoLoopback(), all = Bmc_Utils_GetAllLoopbacks();
  // A negative loopback counts back from the bound, 10 - 1 = 9; the two special codes pass through
  // unchanged.
  EXPECT_EQ(Bmc_Utils_RelLoop2AbsLoop(-1, 10), 9);
  EXPECT_EQ(Bmc_Utils_RelLoop2AbsLoop(3, 10), 3);
  EXPECT_EQ(Bmc_Utils_RelLoop2AbsLoop(none, 10), none);
  EXPECT_EQ(Bmc_Utils_RelLoop2AbsLoop(all, 10), all);
  // The loopback must lie below the bound and already be absolute: -1 is refused here although it
  // is a valid relative value.
  EXPECT_EQ(Bmc_Utils_Check_k_l(10, 9), BMC_OUTCOME_SUCCESS);
  EXPECT_EQ(Bmc_Utils_Check_k_l(10, 10), BMC_OUTCOME_FAILURE);
  EXPECT_EQ(Bmc_Utils_Check_k_l(10, -1), BMC_OUTCOME_FAILURE);
  EXPECT_EQ(Bmc_Utils_Check_k_l(-1, none), BMC_OUTCOME_FAILURE);
  EXPECT_EQ(Bmc_Utils_Check_k_l(0, all), BMC_OUTCOME_SUCCESS);
  EXPECT_EQ(Bmc_Utils_GetSuccTime(9, 10, none), 10);
  EXPECT_EQ(Bmc_Utils_GetSuccTime(10, 10, none), none);
  // With a loop back to 3, state 10 is state 3 again, so time 9 is followed by 3 and never by 10.
  EXPECT_EQ(Bmc_Utils_GetSuccTime(9, 10, 3), 3);
  EXPECT_EQ(Bmc_Utils_GetSuccTime(8, 10, 3), 9);
}

TEST(BmcUtils, FileNameMacros) {
  // The kind in each entry must agree with the union member set and with the format that prints
  // it.
  SubstString macros[] = {
      {"@F", SUBST_STRING, {.string = "/tmp/model"}, "%s"},
      {"@f", SUBST_STRING, {.string = "model"}, "%s"},
      {"@k", SUBST_INTEGER, {.integer = 7}, "%d"},
      {"@l", SUBST_STRING, {.string = "X"}, "%s"},
      {"@n", SUBST_INTEGER, {.integer = 2}, "%d"},
      {"@@", SUBST_STRING, {.string = "@"}, "%s"},
  };
  char result[64];
  Bmc_Utils_ExpandMacrosInFilename("@f_k@k_l@l_n@n", macros, 6, result, sizeof(result));
  EXPECT_STREQ(result, "model_k7_lX_n2");
  // The template is read from left to right: "@@" yields one "@", and the third "@" starts "@k".
  Bmc_Utils_ExpandMacrosInFilename("@F@@@k", macros, 6, result, sizeof(result));
  EXPECT_STREQ(result, "/tmp/model@7");
  // A template longer than the buffer is cut, never overrun.
  char tiny[6];
  // With a count of 0 the table is not used; five characters and the terminator fill the buffer.
  Bmc_Utils_ExpandMacrosInFilename("abcdefghij", macros, 0, tiny, sizeof(tiny));
  EXPECT_STREQ(tiny, "abcde");
}

class BmcOptionsTest : public BmcTestEnv {};

TEST_F(BmcOptionsTest, BoundAndLoopbackChecks) {
  EXPECT_EQ(get_bmc_pb_length(opts), 10);
  EXPECT_STREQ(get_bmc_pb_loop(opts), "*");
  EXPECT_TRUE(set_bmc_pb_loop(opts, "3"));
  EXPECT_TRUE(set_bmc_pb_length(opts, 5));
  clear_errors();
  // A length equal to the loopback leaves no room for the loop, since l must be less than k.
  EXPECT_FALSE(set_bmc_pb_length(opts, 3));
  EXPECT_EQ(errors(), "Given value is not compatible with current loopback value set to 3.\n");
  clear_errors();
  EXPECT_FALSE(OptsHandler_set_option_value(opts, BMC_PB_LENGTH, "abc"));
  EXPECT_FALSE(OptsHandler_set_option_value(opts, BMC_PB_LENGTH, "7x"));
  // The refused texts left the earlier value in place.
  EXPECT_EQ(get_bmc_pb_length(opts), 5);

  EXPECT_TRUE(set_bmc_pb_loop(opts, "-1"));
  // Relative to length 0, loopback -1 would be time -1; length 1 makes it 0, the smallest valid
  // one.
  EXPECT_FALSE(set_bmc_pb_length(opts, 0));
  EXPECT_TRUE(set_bmc_pb_length(opts, 1));
  for (const char* text : {"X", "*"}) {
    EXPECT_TRUE(set_bmc_pb_loop(opts, text));
    EXPECT_TRUE(set_bmc_pb_length(opts, 0));
  }
  EXPECT_TRUE(set_bmc_pb_length(opts, 10));
  clear_errors();
  // The length is 10 again, so 10 is the first loopback out of range; the "*" set last in the loop
  // above survives the refusal.
  EXPECT_FALSE(set_bmc_pb_loop(opts, "10"));
  EXPECT_EQ(errors(), "Invalid value for the bmc_loopback variable.\n");
  EXPECT_STREQ(get_bmc_pb_loop(opts), "*");
}

TEST_F(BmcOptionsTest, AlgorithmsAndRegistration) {
  EXPECT_STREQ(get_bmc_invar_alg(opts), "classic");
  // Names are accepted in any case and read back in lower case.
  EXPECT_TRUE(set_bmc_invar_alg(opts, "EEN-SORENSSON"));
  EXPECT_STREQ(get_bmc_invar_alg(opts), "een-sorensson");
  clear_errors();
  // This name belongs to the incremental algorithms, as "classic" below belongs to the
  // non-incremental ones; neither option takes the other's.
  EXPECT_FALSE(set_bmc_invar_alg(opts, "zigzag"));
  EXPECT_EQ(errors(),
            "The available INVAR solving (non-incremental) algorithms are:\nclassic "
            "een-sorensson\n");
  EXPECT_STREQ(get_bmc_inc_invar_alg(opts), "dual");
  EXPECT_TRUE(set_bmc_inc_invar_alg(opts, "Falsification"));
  EXPECT_STREQ(get_bmc_inc_invar_alg(opts), "falsification");
  clear_errors();
  EXPECT_FALSE(set_bmc_inc_invar_alg(opts, "classic"));
  EXPECT_EQ(errors(), "The available INVAR solving (incremental) algorithms are:\ndual zigzag\n");

  EXPECT_STREQ(get_bmc_dimacs_filename(opts), "@f_k@k_l@l_n@n");
  EXPECT_STREQ(get_bmc_invar_dimacs_filename(opts), "@f_invar_n@n");
  EXPECT_TRUE(opt_bmc_optimized_tableau(opts));
  EXPECT_FALSE(opt_bmc_force_pltl_tableau(opts));
  EXPECT_TRUE(opt_bmc_sbmc_gf_fg_opt(opts) && opt_bmc_sbmc_il_opt(opts) &&
              opt_bmc_sbmc_cache(opts));
  EXPECT_FALSE(OptsHandler_is_option_public(opts, BMC_SBMC_IL_OPT));
  EXPECT_TRUE(OptsHandler_is_option_public(opts, BMC_SBMC_GF_FG_OPT));
  // Registering again changes nothing.
  EXPECT_TRUE(set_bmc_pb_length(opts, 4));
  Bmc_init_opt(env);
  // A second registration that restored defaults would give 10 here.
  EXPECT_EQ(get_bmc_pb_length(opts), 4);
  EXPECT_STREQ(get_bmc_inc_invar_alg(opts), "falsification");
}

TEST_F(BmcOptionsTest, LoopbackTextsInErrorMessages) {
  char buffer[16];
  // The fixture's SetUp installed this hook, through which error messages spell loopbacks.
  ErrorMgr_hooks()->bmc_loop_to_text(Bmc_Utils_GetNoLoopback(), buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "X");
}

TEST_F(BmcOptionsTest, MatchPropertyReportsTheFailures) {
  node_ptr list = nullptr;
  // Consing from 6 down to 1 makes the list read 1 to 6. The elements are plain integers cast to
  // node pointers, so the predicate may look at their bits but must not dereference them.
  for (intptr_t i = 6; i >= 1; --i) {
    list = NodeMgr_cons(nodes(), reinterpret_cast<node_ptr>(i), list);
  }
  auto odd = [](node_ptr, node_ptr wff, int, void*) {
    return (reinterpret_cast<intptr_t>(wff) & 1) != 0;
  };
  int indexes[8];
  // Positions count from 0 and a limit of -1 means no limit. The even values 2, 4 and 6 fail the
  // predicate, so positions 1, 3 and 5 are stored, then -1 as the end mark, which needs a slot of
  // its own.
  EXPECT_EQ(Bmc_WffListMatchProperty(nullptr, list, odd, nullptr, -1, indexes, nullptr, nullptr),
            3);
  EXPECT_EQ(indexes[0], 1);
  EXPECT_EQ(indexes[2], 5);
  EXPECT_EQ(indexes[3], -1);
  EXPECT_EQ(Bmc_WffListMatchProperty(nullptr, list, odd, nullptr, 2, indexes, nullptr, nullptr), 2);
  // With a limit of 0 nothing is collected, but the end mark is still written.
  EXPECT_EQ(Bmc_WffListMatchProperty(nullptr, list, odd, nullptr, 0, indexes, nullptr, nullptr), 0);
  EXPECT_EQ(indexes[0], -1);
  free_list(nodes(), list);
}

}  // namespace
