/*
 * Reads observables, each a name with an optional cost, and checks how they are parsed, looked up
 * and matched against the model. A single line becomes an object that derives its activation name
 * and its twin_L and twin_R names from the plain name. A whole file becomes a list, or null as
 * soon as one line is refused. With its last argument true, the file reader also checks each name
 * against the flat twin plant, which must have been built by then.
 */
#include "fenk/core/diag/DiagObservable.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/fenk/core/diag/diag_env.h"

namespace {

using DiagObservableTest = DiagEnvTest;

TEST_F(DiagObservableTest, LinesGiveNamesCostsAndActivations) {
  // A missing cost means 1, and the largest accepted cost is 2147483647. The dots of a name turn
  // into underscores in its activation, so a.b gives diaguse_a_b.
  const struct {
    const char *line, *name;
    int cost;
    const char* activation;
  } good[] = {{"a", "a", 1, "diaguse_a"},
              {"  a.b 5 ", "a.b", 5, "diaguse_a_b"},
              {"a.b   2147483647", "a.b", 2147483647, "diaguse_a_b"}};
  for (const auto& c : good) {
    // The function takes a writable char*, so the literal is copied; the extra character keeps the
    // terminating zero.
    std::vector<char> line(c.line, c.line + strlen(c.line) + 1);
    Diag_Observable_ptr o = Diag_Observable_create(env, line.data());
    ASSERT_NE(o, nullptr) << c.line;
    EXPECT_EQ(str(Diag_Observable_get_name(o)), c.name);
    EXPECT_STREQ(Diag_Observable_get_name_string(o), c.name);
    EXPECT_EQ(Diag_Observable_get_cost(o), c.cost);
    EXPECT_EQ(str(Diag_Observable_get_activation_name(o)), c.activation);
    EXPECT_EQ(str(Diag_Observable_get_twinL_name(o)), std::string("twin_L.") + c.name);
    EXPECT_EQ(str(Diag_Observable_get_twinR_name(o)), std::string("twin_R.") + c.name);
    Diag_Observable_destroy(o);
  }
  // A cost above the 32-bit range is an invalid line; only a blank splits.
  for (const char* bad :
       {"a.b 0", "a.b -1", "a.b 5x", "a.b 2147483648", "twin_L.a", "8a", "a\t5"}) {
    std::vector<char> line(bad, bad + strlen(bad) + 1);
    EXPECT_EQ(Diag_Observable_create(env, line.data()), nullptr) << bad;
  }
}

TEST_F(DiagObservableTest, TheFileIsReadInReverseOrderOrNotAtAll) {
  // Blank and comment lines are skipped. Each observable goes to the front, so b.c, the last one
  // in the file, ends up on top.
  Slist_ptr list = Diag_parseObservablesFile(
      env, write("o.txt", "-- sensors\n\na 2\n  b.c -- the second\n").c_str(), false);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(Slist_get_size(list), 2);
  EXPECT_EQ(str(Diag_Observable_get_name(static_cast<Diag_Observable_ptr>(Slist_top(list)))),
            "b.c");
  // A tagged name finds the observable; other names do not.
  EXPECT_TRUE(symb_is_observable(env, list, name("twin_L.a")));
  // The activation name leads to the observable as well. Below, twin_L.b is just a prefix of b.c,
  // and prefixes do not match.
  EXPECT_TRUE(symb_is_observable(env, list, name("diaguse_b_c")));
  for (const char* other : {"twin_L.b", "twin_L.a.b", "twin_L.b.a"}) {
    EXPECT_FALSE(symb_is_observable(env, list, name(other))) << other;
  }
  Diag_Observable_destroy_list(list);

  // A file without observables is valid and gives an empty list, not null.
  list = Diag_parseObservablesFile(env, write("o.txt", "-- none\n   \n").c_str(), false);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(Slist_is_empty(list));
  Diag_Observable_destroy_list(list);
  EXPECT_EQ(errors(), "");

  // The valid first line does not save the file. The quoted text is the line after its comment is
  // removed, hence 'twin_R.x' without "-- tagged".
  const struct {
    std::string text, message;
  } bad[] = {
      {"a\nb 0\nc\n",
       "Error: Line #2 in observables file has an invalid format. Aborting parsing.\n'b 0'\n"},
      {"a\n" + std::string(65536, 'b') + "\n",
       "Error in observables file file at line 2 (line length exceeded).\n"},
      {"a\ntwin_R.x -- tagged\n",
       "Error: Line #2 in observables file has an invalid format. Aborting parsing.\n"
       "'twin_R.x'\n"},
  };
  for (const auto& c : bad) {
    EXPECT_EQ(Diag_parseObservablesFile(env, write("o.txt", c.text).c_str(), false), nullptr);
    EXPECT_EQ(errors(), c.message);
  }
  EXPECT_EQ(Diag_parseObservablesFile(env, path("missing.txt").c_str(), false), nullptr);
  EXPECT_EQ(errors(), "Error: Couldn't read observables file.\n");
  EXPECT_EQ(Diag_parseObservablesFile(env, dir.c_str(), false), nullptr);
  EXPECT_EQ(errors(), "cannot read '" + dir + "': is a directory\n");
}

TEST_F(DiagObservableTest, ObservablesAreCheckedInTheFlatTwinPlant) {
  ASSERT_TRUE(read(kLatchModel));
  ASSERT_TRUE(observe("alarm\n"));
  ASSERT_EQ(build(), 0);
  const struct {
    const char *text, *message;
  } cases[] = {
      {"alarm\nd\n", ""},
      {"alarm\nnope\n",
       "Error: Observable not found in model (nope).\nInvalid observable at line 2.\n"},
      {"di\n",
       "Error: DEFINEs depending on input variables (twin_L.di/di) are not supported as "
       "observables.\nInvalid observable at line 1.\n"},
      {"k\n",
       "Error: FROZENVARs (k) are not supported as observables, as they don't affect the "
       "observability of the system.\nInvalid observable at line 1.\n"},
  };
  for (const auto& c : cases) {
    // True turns on the check against the model; the tests above pass false and need no plant.
    Slist_ptr list = Diag_parseObservablesFile(env, write("o.txt", c.text).c_str(), true);
    EXPECT_EQ(list == nullptr, *c.message != '\0') << c.text;
    EXPECT_EQ(errors(), c.message);
    Diag_Observable_destroy_list(list);
  }
}

}  // namespace
