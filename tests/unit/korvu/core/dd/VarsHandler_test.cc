#include <string>
#include <vector>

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

// Ranges asked in the gaps between many blocks, at their edges and over
// them; then the same after an empty group sits at a block's low level.
TEST_F(VarsHandlerTest, RangesBetweenManyBlocks) {
  int low = -1;
  std::vector<GroupInfo_ptr> ids;
  for (int k = 0; k < 40; ++k)
    ids.push_back(VarsHandler_reserve_group(handler, -1, 2, 1, false, &low));
  ASSERT_EQ(low, 79);                                        // blocks 1-2, 3-4, ..., 79-80
  ASSERT_TRUE(VarsHandler_release_group(handler, ids[10]));  // frees 21-22
  ids[10] = nullptr;
  EXPECT_TRUE(VarsHandler_can_group(handler, 21, 2, 1));
  EXPECT_FALSE(VarsHandler_can_group(handler, 20, 2, 1));  // sticks out of 19-20
  EXPECT_FALSE(VarsHandler_can_group(handler, 22, 2, 1));  // and of 23-24
  EXPECT_TRUE(VarsHandler_can_group(handler, 25, 2, 1));   // exactly 25-26
  EXPECT_TRUE(VarsHandler_can_group(handler, 81, 5, 1));   // past the last block
  // Asked over 20-21, the range moves past 19-20 into the gap.
  GroupInfo_ptr moved = VarsHandler_reserve_group(handler, 20, 2, 1, true, &low);
  EXPECT_EQ(low, 21);
  EXPECT_EQ(dd_get_size(dd), 81);
  // No gap is left from 30 on: new variables at the bottom.
  GroupInfo_ptr bottom = VarsHandler_reserve_group(handler, 30, 2, 1, false, &low);
  EXPECT_EQ(low, 81);

  GroupInfo_ptr empty = VarsHandler_reserve_group(handler, 25, 0, 1, false, &low);
  EXPECT_EQ(low, 25);
  // Exactly 25-26 is still that block, shared.
  GroupInfo_ptr shared = VarsHandler_reserve_group(handler, 25, 2, 1, true, &low);
  EXPECT_EQ(low, 25);
  EXPECT_EQ(shared->lev_low, ids[12]->lev_low);
  EXPECT_FALSE(VarsHandler_release_group(handler, shared));
  EXPECT_FALSE(VarsHandler_can_group(handler, 26, 2, 1));
  EXPECT_TRUE(VarsHandler_can_group(handler, 83, 1, 1));
  for (GroupInfo_ptr id : {moved, bottom, empty})
    EXPECT_TRUE(VarsHandler_release_group(handler, id));
  for (GroupInfo_ptr id : ids)
    if (id != nullptr) {
      EXPECT_TRUE(VarsHandler_release_group(handler, id));
    }
  EXPECT_EQ(printed(), "");
}

}  // namespace
