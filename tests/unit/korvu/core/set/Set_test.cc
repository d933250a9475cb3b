/*
 * Pins down how sets keep their order, share storage, combine and convert to and from expressions.
 * A null pointer serves as the empty set. Calls that change a set return the one to use from then
 * on, which may be a different pointer or null, so the tests carry on with the result and release
 * that.
 */
#include "korvu/core/set/Set.h"

#include <vector>

#include "unit/korvu/core/node/expr_test_env.h"

namespace {

class SetTest : public ExprTestEnv {
 protected:
  std::vector<node_ptr> members(Set_t s) {
    std::vector<node_ptr> v;
    for (Set_Iterator_t it = Set_GetFirstIter(s); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      v.push_back(Set_GetMember(s, it));
    }
    return v;
  }
  Set_t make(std::initializer_list<node_ptr> elems) {
    Set_t s = Set_MakeEmpty();
    for (node_ptr e : elems) s = Set_AddMember(s, e);
    return s;
  }
  node_ptr x = nullptr, y = nullptr, z = nullptr;
  void SetUp() override {
    // The override hides the base version, so it is called explicitly, before atom() is used.
    ExprTestEnv::SetUp();
    x = atom("x");
    y = atom("y");
    z = atom("z");
  }
};

TEST_F(SetTest, AddingKeepsInsertionOrderAndIgnoresDuplicates) {
  Set_t s = Set_AddMember(nullptr, x);
  EXPECT_EQ(members(s), std::vector<node_ptr>{x});
  EXPECT_EQ(Set_AddMember(s, x), s);
  s = Set_AddMember(s, y);
  EXPECT_EQ(members(s), (std::vector<node_ptr>{x, y}));
  EXPECT_TRUE(Set_IsMember(s, y));
  EXPECT_FALSE(Set_IsMember(nullptr, y));
  EXPECT_EQ(Set_GiveCardinality(s), 2);
  EXPECT_FALSE(Set_IsSingleton(s));
  s = Set_RemoveMember(s, x);
  EXPECT_TRUE(Set_IsSingleton(s));
  // The result is null and the set is already gone, so no release follows.
  EXPECT_EQ(Set_RemoveMember(s, y), nullptr);  // removing the last member releases
}

TEST_F(SetTest, FrozenSetsAreCopiedOnChange) {
  Set_t frozen = Set_Freeze(make({x}));
  Set_t second_owner = Set_Copy(frozen);
  EXPECT_EQ(second_owner, frozen);
  // The add gives up second_owner's reference and returns a new, unfrozen set, leaving frozen with
  // {x}. The union below shares frozen again, hence three releases at the end.
  Set_t changed = Set_AddMember(second_owner, y);
  EXPECT_NE(changed, frozen);
  EXPECT_FALSE(Set_IsFrozen(changed));
  EXPECT_EQ(members(frozen), std::vector<node_ptr>{x});
  EXPECT_EQ(members(changed), (std::vector<node_ptr>{x, y}));
  Set_t third = Set_Union(nullptr, frozen);
  EXPECT_EQ(third, frozen);
  Set_ReleaseSet(third);
  Set_ReleaseSet(changed);
  Set_ReleaseSet(frozen);
}

TEST_F(SetTest, SetAlgebra) {
  Set_t a = make({x, y});
  EXPECT_EQ(Set_Difference(a, a), nullptr);

  Set_t b = make({x, y, z});
  Set_t c = make({z, x});
  // The result follows the order of the first operand, x before z, though c holds z first;
  // Set_Equals ignores that difference.
  b = Set_Intersection(b, c);
  EXPECT_EQ(members(b), (std::vector<node_ptr>{x, z}));
  EXPECT_TRUE(Set_Equals(b, c));
  EXPECT_TRUE(Set_Contains(b, nullptr));
  EXPECT_TRUE(Set_Intersects(b, c));
  EXPECT_FALSE(Set_Intersects(b, nullptr));

  Set_t d = make({y});
  // Members missing from d are appended in c's order, giving y, z, x.
  d = Set_Union(d, c);
  EXPECT_EQ(members(d), (std::vector<node_ptr>{y, z, x}));
  EXPECT_FALSE(Set_Contains(c, d));

  node_ptr as_list = Set_Set2Node(d, mgr);
  // The list runs opposite to the set's order: y, z, x becomes x, z, y.
  EXPECT_EQ(car(as_list), x);
  EXPECT_EQ(car(cdr(as_list)), z);
  EXPECT_EQ(car(cddr(as_list)), y);
  EXPECT_EQ(Set_Set2Union(d, mgr), find(UNION, x, find(UNION, z, y)));
  EXPECT_EQ(Set_Set2Union(nullptr, mgr), nullptr);
  // Starting at the second member drops y. The rest is a set of its own, released separately from
  // d.
  Set_t rest = Set_GetRest(d, Set_GetNextIter(Set_GetFirstIter(d)));
  EXPECT_EQ(members(rest), (std::vector<node_ptr>{z, x}));
  EXPECT_TRUE(NodeList_is_empty(Set_Set2List(nullptr)));
  for (Set_t s : {b, c, d, rest}) Set_ReleaseSet(s);
}

TEST_F(SetTest, FlatteningUnionsAndRanges) {
  // Nested unions are flattened, 1..3 becomes three numbers, and the second x is dropped as a
  // duplicate.
  Set_t s = Set_MakeFromUnion(mgr, find(UNION, x, find(UNION, find(TWODOTS, num(1), num(3)), x)));
  EXPECT_EQ(members(s), (std::vector<node_ptr>{x, num(1), num(2), num(3)}));
  Set_ReleaseSet(s);
  // A range whose lower bound exceeds its upper one holds nothing, so the result is null.
  EXPECT_EQ(Set_MakeFromUnion(mgr, find(TWODOTS, num(3), num(1))), nullptr);
  EXPECT_EQ(Set_MakeFromUnion(mgr, nullptr), nullptr);

  // A huge range stays one member instead of two billion numbers.
  node_ptr huge = find(TWODOTS, num(0), num(2000000000));
  s = Set_MakeFromUnion(mgr, huge);
  EXPECT_EQ(members(s), std::vector<node_ptr>{huge});
  Set_ReleaseSet(s);
  // This range has 2147483647 + 2147483648 + 1 = 4294967296 members, more than a 32-bit int can
  // count, and must still be kept whole.
  node_ptr extreme = find(TWODOTS, num(-2147483647 - 1), num(2147483647));
  s = Set_MakeFromUnion(mgr, extreme);
  EXPECT_EQ(members(s), std::vector<node_ptr>{extreme});
  Set_ReleaseSet(s);
}

TEST_F(SetTest, PrintsMembersInBraces) {
  Set_t s = make({x, num(2)});
  FILE* f = tmpfile();
  Set_PrintSet(wff, f, s, nullptr, nullptr);
  // The stream stands at its end after printing and has to be repositioned before it can be read.
  rewind(f);
  char buffer[64] = {};
  ASSERT_NE(fgets(buffer, sizeof buffer, f), nullptr);
  EXPECT_STREQ(buffer, "{x, 2}");
  fclose(f);
  Set_ReleaseSet(s);
}

}  // namespace
