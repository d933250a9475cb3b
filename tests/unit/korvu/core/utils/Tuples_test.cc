/*
 * Checks tuple records of pointer-sized components, covering comparison, hashing and the freeze
 * flag. Small integers go through P to become components, so no expected value depends on a real
 * address. Records come either from a create call, which needs a matching destroy, or from an init
 * call on a local variable.
 */
#include "korvu/core/utils/Tuples.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/unit/korvu/core/utils/word_ptr.h"

namespace {

using utils_test::P;

TEST(Tuples, CompareIsByComponentsNotByRecord) {
  Pair_ptr a = Pair_create(P(1), P(2));
  Pair_ptr b = Pair_create(P(1), P(2));
  EXPECT_EQ(Pair_compare(a, b), 0);
  EXPECT_EQ(Pair_compare(a, a), 0);
  Pair_set_second(b, P(3));
  EXPECT_NE(Pair_compare(a, b), 0);
  Pair_destroy(a);
  Pair_destroy(b);

  Triple x, y;
  Triple_init(&x, P(1), P(2), P(3));
  Triple_init(&y, P(1), P(2), P(3));
  EXPECT_EQ(Triple_compare(&x, &y), 0);
  Triple_set_third(&y, P(4));
  EXPECT_NE(Triple_compare(&x, &y), 0);

  Tuple5 u, v;
  Tuple5_init(&u, P(1), P(2), P(3), P(4), P(5));
  Tuple5_init(&v, P(1), P(2), P(3), P(4), P(5));
  EXPECT_EQ(Tuple5_compare(&u, &v), 0);
  Tuple5_set_forth(&v, P(9));
  EXPECT_NE(Tuple5_compare(&u, &v), 0);
  EXPECT_EQ(Tuple5_get_forth(&v), P(9));
}

TEST(Tuples, HashesWeighComponentsByPowersOfTwo) {
  Pair p;
  Pair_init(&p, P(0), P(0));
  EXPECT_EQ(Pair_hash(&p, 7), 3);  // 31 mod 7
  Pair_set_values(&p, P(5), P(7));
  // The first component weighs 1 and the second 2, so 5 + 7 * 2 + 31 = 50, which the modulus 1000
  // leaves alone.
  EXPECT_EQ(Pair_hash(&p, 1000), 5 + 14 + 31);

  Triple t;
  Triple_init(&t, P(1), P(2), P(3));
  EXPECT_EQ(Triple_hash(&t, 1000), 1 + 4 + 12 + 31);

  Tuple5 u;
  Tuple5_init(&u, P(1), P(1), P(1), P(1), P(1));
  EXPECT_EQ(Tuple5_hash(&u, 1000), 1 + 2 + 4 + 8 + 16 + 31);
  // Sums wrap in 64 bits instead of overflowing a signed type.
  Pair_set_values(&p, P(UINTPTR_MAX), P(UINTPTR_MAX));
  // Modulo 2^64, UINT64_MAX * 3 is -3, so the sum wraps to 28.
  EXPECT_EQ(Pair_hash(&p, 1 << 30), static_cast<int>((UINT64_MAX * 3 + 31) % (1u << 30)));
}

TEST(Tuples, FreezingIsOnlyReported) {
  Triple_ptr t = Triple_create(P(1), P(2), P(3));
  EXPECT_FALSE(Triple_is_freezed(t));
  Triple_freeze(t);
  EXPECT_TRUE(Triple_is_freezed(t));
  Triple_set_first(t, P(7));
  EXPECT_EQ(Triple_get_first(t), P(7));
  // Initialising a frozen triple again clears its flag.
  Triple_init(t, P(1), P(1), P(1));
  EXPECT_FALSE(Triple_is_freezed(t));
  Triple_destroy(t);
}

}  // namespace
