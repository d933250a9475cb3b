/*
 * Checks the environment's store of values, flags, counters and tables, all looked up by a string
 * key. Values go either into a slot picked by a fixed key or under an ordinary key compared by its
 * text, and both must behave alike. Flags are kept apart from values, so one name can serve for
 * both. Every test starts from a new environment, which TearDown destroys, so nothing carries over
 * between tests.
 */
#include "korvu/core/cinit/KorvuEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "korvu/core/utils/assoc.h"

namespace {

class EnvTest : public testing::Test {
 protected:
  void SetUp() override { env = KorvuEnv_create(); }
  void TearDown() override { KorvuEnv_destroy(env); }
  KorvuEnv_ptr env = nullptr;
  // Only the addresses of these two matter, as distinct non-null values to store.
  int a = 0, b = 0;
};

TEST_F(EnvTest, FreshEnvironmentHoldsOnlyTheTimeDomain) {
  // The time domain is a small integer held in the pointer itself, so it must be cast back and
  // never dereferenced.
  EXPECT_EQ(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, ENV_TIME_DOMAIN_TYPE)), 1);
  EXPECT_EQ(KorvuEnv_get_value(env, "never_set"), nullptr);
  EXPECT_EQ(KorvuEnv_get_value(env, ENV_LOGGER), nullptr);
  EXPECT_FALSE(KorvuEnv_has_value(env, ENV_BOOLEANIZE_HASH));
}

// Each fixed key has its own slot: filling them all keeps every value apart.
TEST_F(EnvTest, EveryFixedKeyHasItsOwnSlot) {
  // The order matters: the position of a key here must equal its slot number, which the loop below
  // checks.
  const char* keys[] = {ENV_LOGGER,
                        ENV_STREAM_MANAGER,
                        ENV_STRING_MGR,
                        ENV_WORD_NUMBER_MGR,
                        ENV_NODE_MGR,
                        ENV_ERROR_MANAGER,
                        ENV_EXPR_MANAGER,
                        ENV_WFF_PRINTER,
                        ENV_IWFF_PRINTER,
                        ENV_SEXP_PRINTER,
                        ENV_NORMALIZER,
                        ENV_OPTS_HANDLER,
                        ENV_SYMB_TABLE,
                        ENV_FLAT_HIERARCHY,
                        ENV_PROP_DB,
                        ENV_HRC_HIERARCHY,
                        ENV_FSM_BUILDER,
                        ENV_DD_MGR,
                        ENV_DD_VARS_HANDLER,
                        ENV_TRACE_MGR,
                        ENV_SEXP_FSM,
                        ENV_BOOL_FSM,
                        ENV_BDD_FSM,
                        ENV_BE_FSM,
                        ENV_BOOL_ENCODER,
                        ENV_BDD_ENCODER,
                        ENV_BE_ENCODER,
                        ENV_BROX_ENCODER,
                        ENV_FLATTENER,
                        ENV_DEPENDENCY,
                        ENV_MASTER_LOGIC_RECOGNIZER,
                        ENV_PROBLEM_DB,
                        ENV_BOOLEANIZE_HASH};
  constexpr int n = sizeof(keys) / sizeof(keys[0]);
  ASSERT_EQ(n, 33);
  for (int i = 0; i < n; ++i) {
    // The slot is the distance of the second character from '!', so '!' itself gives 0 and 'A'
    // gives 32, the last of the 33.
    EXPECT_EQ(keys[i][1] - '!', i) << keys[i];
    // Starting from 100 keeps each stored value non-null, so slot 0 can't be mistaken for an empty
    // one.
    KorvuEnv_set_value(env, keys[i], reinterpret_cast<void*>(intptr_t{100} + i));
  }
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, keys[i])), 100 + i) << keys[i];
  }
  // Only the second character of a fixed key matters.
  EXPECT_EQ(KorvuEnv_get_value(env, "+!"), KorvuEnv_get_value(env, ENV_LOGGER));
  // The stored values are plain numbers, not real objects, so they are taken out before the
  // environment is destroyed.
  for (int i = 0; i < n; ++i) KorvuEnv_remove_value(env, keys[i]);
}

TEST_F(EnvTest, ValuesUnderFixedAndOrdinaryKeys) {
  // One fixed and one ordinary key go through the same steps, so a difference between the two ways
  // of storing shows up here.
  for (const char* key : {ENV_NODE_MGR, "__cmd_cmd_table__"}) {
    SCOPED_TRACE(key);
    // The call returns what the key held before: null the first time, then &a when &b replaces it.
    // Removing likewise returns the old value, and null once nothing is left.
    EXPECT_EQ(KorvuEnv_set_or_replace_value(env, key, &a), nullptr);
    EXPECT_EQ(KorvuEnv_get_value(env, key), &a);
    EXPECT_TRUE(KorvuEnv_has_value(env, key));
    EXPECT_EQ(KorvuEnv_set_or_replace_value(env, key, &b), &a);
    EXPECT_EQ(KorvuEnv_remove_value(env, key), &b);
    EXPECT_EQ(KorvuEnv_get_value(env, key), nullptr);
    EXPECT_EQ(KorvuEnv_remove_value(env, key), nullptr);

    // Storing null is the same as having no value, so has_value can't tell the two apart.
    KorvuEnv_set_value(env, key, nullptr);
    EXPECT_FALSE(KorvuEnv_has_value(env, key));
  }
}

TEST_F(EnvTest, OrdinaryKeysCompareByText) {
  // Two separate strings give equal text at different addresses, so a lookup by pointer would
  // fail. The key that is one character short must not match either.
  std::string key = "preprocessors_list";
  KorvuEnv_set_value(env, key.c_str(), &a);
  std::string same = "preprocessors_list";
  EXPECT_EQ(KorvuEnv_get_value(env, same.c_str()), &a);
  EXPECT_EQ(KorvuEnv_get_value(env, "preprocessors_lis"), nullptr);
}

TEST_F(EnvTest, FlagsDistinguishFalseFromUnset) {
  // Getting or removing an unset flag gives false, just as for a flag set to false. Only has_flag
  // tells them apart, and remove_flag returns the value the flag held.
  EXPECT_FALSE(KorvuEnv_has_flag(env, "f"));
  EXPECT_FALSE(KorvuEnv_get_flag(env, "f"));
  EXPECT_FALSE(KorvuEnv_remove_flag(env, "f"));

  KorvuEnv_set_flag(env, "f", false);
  EXPECT_TRUE(KorvuEnv_has_flag(env, "f"));
  EXPECT_FALSE(KorvuEnv_get_flag(env, "f"));
  EXPECT_FALSE(KorvuEnv_remove_flag(env, "f"));
  EXPECT_FALSE(KorvuEnv_has_flag(env, "f"));

  KorvuEnv_set_flag(env, "f", true);
  EXPECT_TRUE(KorvuEnv_get_flag(env, "f"));
  EXPECT_TRUE(KorvuEnv_remove_flag(env, "f"));
  EXPECT_FALSE(KorvuEnv_has_flag(env, "f"));
}

// Flags live apart from values, even under a name that looks like a key.
TEST_F(EnvTest, FlagsAndValuesAreSeparate) {
  KorvuEnv_set_flag(env, ENV_LOGGER, true);
  EXPECT_EQ(KorvuEnv_get_value(env, ENV_LOGGER), nullptr);
  KorvuEnv_set_value(env, "shared_name", &a);
  EXPECT_FALSE(KorvuEnv_has_flag(env, "shared_name"));
  KorvuEnv_set_flag(env, "shared_name", true);
  EXPECT_EQ(KorvuEnv_get_value(env, "shared_name"), &a);
}

TEST_F(EnvTest, CountersStartAtZeroAndAreKeptPerKey) {
  EXPECT_EQ(KorvuEnv_get_count(env, "runs"), 0u);
  EXPECT_FALSE(KorvuEnv_has_value(env, "runs"));
  // next_count returns the count before raising it: 0, then 1, leaving 2. Set to 41, it returns 41
  // and leaves 42.
  EXPECT_EQ(KorvuEnv_next_count(env, "runs"), 0u);
  EXPECT_EQ(KorvuEnv_next_count(env, "runs"), 1u);
  EXPECT_EQ(KorvuEnv_get_count(env, "runs"), 2u);
  EXPECT_EQ(KorvuEnv_get_count(env, "names"), 0u);
  KorvuEnv_set_count(env, "names", 41);
  EXPECT_EQ(KorvuEnv_next_count(env, "names"), 41u);
  EXPECT_EQ(KorvuEnv_get_count(env, "names"), 42u);
  EXPECT_EQ(KorvuEnv_get_count(env, "runs"), 2u);
  KorvuEnv_set_count(env, "runs", 0);
  EXPECT_EQ(KorvuEnv_next_count(env, "runs"), 0u);
}

// The tables are freed by the environment (the sanitizer checks once).
TEST_F(EnvTest, HandledTablesAreSharedPerKeyAndOwnedByTheEnvironment) {
  // The first request creates the table and later ones return the same pointer, which get_value
  // also sees under that key.
  hash_ptr t1 = KorvuEnv_get_handled_hash_ptr(env, "my_table");
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(KorvuEnv_get_handled_hash_ptr(env, "my_table"), t1);
  EXPECT_EQ(KorvuEnv_get_value(env, "my_table"), t1);
  insert_assoc(t1, &a, &b);

  hash_ptr t2 = KorvuEnv_get_handled_hash_ptr(env, ENV_BOOLEANIZE_HASH);
  EXPECT_NE(t2, t1);
  EXPECT_EQ(KorvuEnv_get_value(env, ENV_BOOLEANIZE_HASH), t2);
  // Each key is a temporary string that is gone after its statement, while the table made under it
  // stays until TearDown.
  for (int i = 0; i < 10; ++i) KorvuEnv_get_handled_hash_ptr(env, std::to_string(i).c_str());
}

}  // namespace
