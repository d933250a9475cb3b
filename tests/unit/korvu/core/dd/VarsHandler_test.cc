#include <string>

#include "unit/korvu/core/dd/dd_test_env.h"

namespace {

class VarsHandlerTest : public DdTestEnv {
 protected:
  std::string printed() {
    FILE* f = tmpfile();
    VarsHandler_print(handler, f);
    fflush(f);
    rewind(f);
    std::string text;
    int c;
    while ((c = fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
    fclose(f);
    return text;
  }
};

TEST_F(VarsHandlerTest, FirstBlockLeavesIndexZeroOut) {
  int low = -1;
  GroupInfo_ptr id = VarsHandler_reserve_group(handler, -1, 2, 7, false, &low);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(dd_get_size(dd), 3);
  EXPECT_EQ(printed(), "P 1-2 idx:1 chunk:7 (1 users: 0)\n");
  EXPECT_TRUE(VarsHandler_release_group(handler, id));
  EXPECT_EQ(printed(), "");
}

TEST_F(VarsHandlerTest, SharedGroupsAndNestedLogicalGroups) {
  int low = -1;
  GroupInfo_ptr a = VarsHandler_reserve_group(handler, -1, 4, 1, false, &low);
  ASSERT_EQ(low, 1);
  GroupInfo_ptr b = VarsHandler_reserve_group(handler, 1, 4, 1, true, &low);
  EXPECT_EQ(low, 1);
  GroupInfo_ptr inner = VarsHandler_reserve_group(handler, 2, 2, 1, true, &low);
  EXPECT_EQ(low, 2);
  EXPECT_EQ(printed(), "P 1-4 idx:1 chunk:1 (2 users: 0 1)\n  L 2-3 idx:2 chunk:1 (1 users: 2)\n");
  // Inside a group of another chunk the range is placed like an unshared one.
  GroupInfo_ptr other = VarsHandler_reserve_group(handler, 2, 2, 9, true, &low);
  EXPECT_EQ(low, 5);
  EXPECT_EQ(dd_get_size(dd), 7);
  EXPECT_FALSE(VarsHandler_can_group(handler, 3, 3, 1));  // sticks out of 1-4
  EXPECT_FALSE(VarsHandler_can_group(handler, 2, 1, 9));  // inside another chunk
  EXPECT_TRUE(VarsHandler_can_group(handler, 2, 1, 1));
  EXPECT_TRUE(VarsHandler_can_group(handler, 7, 3, 5));  // free levels

  EXPECT_FALSE(VarsHandler_release_group(handler, a));
  EXPECT_TRUE(VarsHandler_release_group(handler, b));
  // The nested group is promoted in place of its parent.
  EXPECT_EQ(printed(), "L 2-3 idx:2 chunk:1 (1 users: 2)\nP 5-6 idx:5 chunk:9 (1 users: 3)\n");
  EXPECT_TRUE(VarsHandler_release_group(handler, inner));
  EXPECT_TRUE(VarsHandler_release_group(handler, other));
}

TEST_F(VarsHandlerTest, EmptyReservationIsALogicalGroup) {
  int low = -1;
  GroupInfo_ptr id = VarsHandler_reserve_group(handler, -1, 0, 3, false, &low);
  EXPECT_EQ(printed().substr(0, 1), "L");
  EXPECT_TRUE(VarsHandler_release_group(handler, id));
}

TEST_F(VarsHandlerTest, LevelsFollowAReordering) {
  int low = -1;
  GroupInfo_ptr a = VarsHandler_reserve_group(handler, -1, 2, 1, false, &low);  // 1-2
  GroupInfo_ptr b = VarsHandler_reserve_group(handler, -1, 3, 2, false, &low);  // 3-5
  ASSERT_EQ(low, 3);
  // Move the block of a below b: order 0, 3, 4, 5, 1, 2.
  int order[] = {0, 3, 4, 5, 1, 2};
  ASSERT_EQ(dd_set_order(dd, order), 1);
  VarsHandler_update_levels(handler);
  EXPECT_EQ(a->lev_low, 4);
  EXPECT_EQ(a->lev_high, 5);
  EXPECT_EQ(b->lev_low, 1);
  EXPECT_EQ(printed(), "P 1-3 idx:3 chunk:2 (1 users: 1)\nP 4-5 idx:1 chunk:1 (1 users: 0)\n");
  VarsHandler_dissolve_group(handler, a);
  EXPECT_EQ(printed(), "P 1-3 idx:3 chunk:2 (1 users: 1)\n");
  VarsHandler_release_group(handler, b);
}

TEST_F(VarsHandlerTest, DestroyingTheHandlerInvalidatesIdentifiers) {
  int low = -1;
  GroupInfo_ptr id = VarsHandler_reserve_group(handler, -1, 2, 1, false, &low);
  VarsHandler_destroy(handler);
  EXPECT_EQ(id->lev_low, -1);
  EXPECT_EQ(id->lev_high, -1);
  handler = VarsHandler_create(dd);
  KorvuEnv_set_or_replace_value(env, ENV_DD_VARS_HANDLER, handler);
  EXPECT_FALSE(VarsHandler_release_group(handler, id));  // only frees it
}

}  // namespace
