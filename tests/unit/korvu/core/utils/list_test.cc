/*
 * Checks the doubly linked list through its three kinds of access: whole-list calls, handles to
 * single items and generators, which stand between two items. Items are small integers cast to
 * pointers, so most lists are destroyed without a free function. The helper items reads a list in
 * both directions and compares the count, so each use also checks the links after an edit.
 */
#include "korvu/core/utils/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/unit/korvu/core/utils/word_ptr.h"

namespace {

using utils_test::P;
uintptr_t U(lsGeneric p) {
  return reinterpret_cast<uintptr_t>(p);
}

// Opens generators of its own and finishes them, so it can be called while another generator on
// the list is in use.
std::vector<uintptr_t> items(lsList l) {
  std::vector<uintptr_t> v;
  lsGen gen = lsStart(l);
  lsGeneric data;
  while (lsNext(gen, &data, nullptr) == LS_OK) v.push_back(U(data));
  lsFinish(gen);
  // Walking backwards must give the same items.
  std::vector<uintptr_t> back;
  // Starts after the last item; inserting at the front restores forward order for the comparison.
  gen = lsEnd(l);
  while (lsPrev(gen, &data, nullptr) == LS_OK) back.insert(back.begin(), U(data));
  lsFinish(gen);
  EXPECT_EQ(v, back);
  EXPECT_EQ(static_cast<int>(v.size()), lsLength(l));
  return v;
}

lsList list_of(std::initializer_list<uintptr_t> xs) {
  lsList l = lsCreate();
  for (uintptr_t x : xs) lsNewEnd(l, P(x), nullptr);
  return l;
}

TEST(LsList, GeneratorsOnAnEmptyList) {
  lsList l = lsCreate();
  lsGen gen = lsStart(l);
  // Both outputs start non-null, so the checks below prove that a call with nothing to return
  // clears them.
  lsGeneric data = P(1);
  lsHandle h = reinterpret_cast<lsHandle>(P(1));
  EXPECT_EQ(lsNext(gen, &data, &h), LS_NOMORE);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(lsDelBefore(gen, &data), LS_BADSTATE);
  EXPECT_EQ(lsDelAfter(gen, &data), LS_BADSTATE);
  // The new item goes behind the generator, so the following lsNext still finds nothing ahead.
  EXPECT_EQ(lsInBefore(gen, P(7), &h), LS_OK);  // first and last at once
  EXPECT_EQ(lsNext(gen, &data, nullptr), LS_NOMORE);
  lsFinish(gen);
  EXPECT_EQ(lsFirstItem(l, &data, nullptr), LS_OK);
  EXPECT_EQ(U(data), 7u);
  EXPECT_EQ(lsLastItem(l, &data, nullptr), LS_OK);
  EXPECT_EQ(U(data), 7u);
  EXPECT_EQ(lsQueryHandle(h), l);
  EXPECT_EQ(lsQueryHandle(nullptr), nullptr);
  EXPECT_EQ(lsDelEnd(l, &data), LS_OK);
  EXPECT_EQ(lsDelBegin(l, &data), LS_NOMORE);
  EXPECT_EQ(lsFirstItem(l, &data, &h), LS_NOMORE);
  EXPECT_EQ(data, nullptr);
  lsDestroy(l, nullptr);
  EXPECT_EQ(lsDestroy(nullptr, nullptr), LS_OK);
}

TEST(LsList, InsertAndDeleteAtAGenerator) {
  // With | as the generator, the list goes from 1 | 3 to 1 2 | 3. After stepping over 3, inserting
  // 5 after and 4 before gives 1 2 3 4 | 5, so the next step returns 5.
  lsList l = list_of({1, 3});
  lsGen gen = lsStart(l);
  lsNext(gen, nullptr, nullptr);  // between 1 and 3
  lsInBefore(gen, P(2), nullptr);
  lsGeneric data;
  lsNext(gen, &data, nullptr);
  EXPECT_EQ(U(data), 3u);  // what it would have returned before
  lsInAfter(gen, P(5), nullptr);
  lsInBefore(gen, P(4), nullptr);
  lsNext(gen, &data, nullptr);
  EXPECT_EQ(U(data), 5u);
  EXPECT_EQ(items(l), (std::vector<uintptr_t>{1, 2, 3, 4, 5}));

  // Deleting before removes the item just passed. Stepping back over 4 then puts it ahead of the
  // generator, where lsDelAfter finds it, and nothing follows.
  EXPECT_EQ(lsDelBefore(gen, &data), LS_OK);  // removes 5
  EXPECT_EQ(U(data), 5u);
  EXPECT_EQ(lsPrev(gen, &data, nullptr), LS_OK);
  EXPECT_EQ(U(data), 4u);
  EXPECT_EQ(lsDelAfter(gen, &data), LS_OK);  // removes 4
  EXPECT_EQ(lsNext(gen, &data, nullptr), LS_NOMORE);
  lsFinish(gen);
  EXPECT_EQ(items(l), (std::vector<uintptr_t>{1, 2, 3}));
  lsDestroy(l, nullptr);
}

TEST(LsList, Handles) {
  lsList l = lsCreate();
  lsHandle two;
  lsNewEnd(l, P(2), &two);
  lsNewBegin(l, P(1), nullptr);
  lsNewEnd(l, P(3), nullptr);
  lsGeneric data;
  // Option 0 asks for the data only: no generator is made, so there is none to finish.
  EXPECT_EQ(lsGenHandle(two, &data, 0), nullptr);
  EXPECT_EQ(U(data), 2u);
  // LS_BEFORE places the generator in front of the item, so lsNext returns the item itself;
  // LS_AFTER makes it return the following one.
  lsGen before = lsGenHandle(two, &data, LS_BEFORE);
  lsNext(before, &data, nullptr);
  EXPECT_EQ(U(data), 2u);
  lsFinish(before);
  lsGen after = lsGenHandle(two, &data, LS_AFTER);
  lsNext(after, &data, nullptr);
  EXPECT_EQ(U(data), 3u);
  lsFinish(after);
  EXPECT_EQ(U(lsFetchHandle(two)), 2u);
  // The handle dies with its item; the variable is filled anew by lsSingleton below.
  EXPECT_EQ(lsRemoveItem(two, &data), LS_OK);
  EXPECT_EQ(items(l), (std::vector<uintptr_t>{1, 3}));
  lsList one = lsSingleton(P(9), &two);
  EXPECT_EQ(lsQueryHandle(two), one);
  lsDestroy(one, nullptr);
  lsDestroy(l, nullptr);
}

lsStatus delete_all(lsGeneric, lsGeneric count) {
  ++*static_cast<int*>(count);
  return LS_DELETE;
}
lsStatus stop_now(lsGeneric, lsGeneric count) {
  ++*static_cast<int*>(count);
  return LS_STOP;
}
lsStatus bad_code(lsGeneric, lsGeneric) {
  // Not one of the defined codes, so the walk must answer LS_BADPARAM.
  return 7;
}
lsStatus delete_odd(lsGeneric data, lsGeneric) {
  return U(data) % 2 ? LS_DELETE : LS_OK;
}

// The callback's result steers the walk: stop at once, delete the current item or go on. Deletion
// must not lose the walk's place, in either direction, and a completed walk answers LS_OK even if
// it emptied the list.
TEST(LsList, Walks) {
  lsList l = list_of({1, 2, 3, 4, 5});
  int calls = 0;
  EXPECT_EQ(lsForeach(l, stop_now, &calls), LS_STOP);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(lsForeach(l, bad_code, nullptr), LS_BADPARAM);
  EXPECT_EQ(lsBackeach(l, delete_odd, nullptr), LS_OK);
  EXPECT_EQ(items(l), (std::vector<uintptr_t>{2, 4}));
  calls = 0;
  EXPECT_EQ(lsForeach(l, delete_all, &calls), LS_OK);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(lsLength(l), 0);
  lsDestroy(l, nullptr);
}

TEST(LsList, SortIsStableAndUniqKeepsOnePerClass) {
  std::mt19937 rng(21);
  auto by_key = [](lsGeneric a, lsGeneric b) {
    uintptr_t x = U(a) / 1000, y = U(b) / 1000;
    return (x > y) - (x < y);
  };
  for (int n : {0, 1, 2, 5, 100}) {
    lsList l = lsCreate();
    std::vector<uintptr_t> ref;
    for (int i = 0; i < n; ++i) {
      // The thousands hold the sort key and the rest the insertion position, as in 3007 for key 3
      // at position 7. The comparison sees only the key, so the position reveals whether equal
      // keys kept their order.
      uintptr_t e = (rng() % 6 + 1) * 1000 + static_cast<uintptr_t>(i);
      ref.push_back(e);
      lsNewEnd(l, P(e), nullptr);
    }
    std::stable_sort(ref.begin(), ref.end(),
                     [](uintptr_t a, uintptr_t b) { return a / 1000 < b / 1000; });
    lsSort(l, by_key);
    EXPECT_EQ(items(l), ref);

    // Static so that the lambda below needs no capture; reset for each list size.
    static int deleted;
    deleted = 0;
    lsUniq(l, by_key, [](lsGeneric) { ++deleted; });
    std::vector<uintptr_t> uniq;
    for (uintptr_t e : ref) {
      if (uniq.empty() || uniq.back() / 1000 != e / 1000) uniq.push_back(e);
    }
    EXPECT_EQ(items(l), uniq);  // the first of each class survives
    EXPECT_EQ(deleted, n - static_cast<int>(uniq.size()));
    lsDestroy(l, nullptr);
  }
}

TEST(LsList, CopiesAppendsAndListsOfLists) {
  lsList a = lsCreate();
  lsList b = lsCreate();
  lsList both = lsAppend(a, b, nullptr);
  EXPECT_EQ(lsLength(both), 0);
  lsDestroy(both, nullptr);

  lsNewEnd(a, P(1), nullptr);
  lsNewEnd(b, P(2), nullptr);
  // The function is applied to the items of both lists, and the sources keep their own.
  lsList ab = lsAppend(a, b, [](lsGeneric d) { return P(U(d) * 10); });
  EXPECT_EQ(items(ab), (std::vector<uintptr_t>{10, 20}));
  // Joining a list to itself must append only the items present at the start, or it would never
  // end.
  lsJoin(a, a, nullptr);
  EXPECT_EQ(items(a), (std::vector<uintptr_t>{1, 1}));

  // A list of lists: the two-level copy shares the innermost data but not the
  // inner lists, and the list-list destroy releases both levels.
  lsList outer = lsCreate();
  // The outer list gets its own copies, so a and b can still be destroyed separately at the end.
  lsNewEnd(outer, lsCopy(a, nullptr), nullptr);
  lsNewEnd(outer, lsCopy(b, nullptr), nullptr);
  lsList deep = lsCopyListList(outer);
  // Copies the inner lists as well, so each of the three outer lists owns its inner ones and
  // destroying all three releases none twice.
  lsList joined = lsAppend(outer, deep, LS_COPY_LIST_LIST);
  EXPECT_EQ(lsLength(joined), 4);
  lsGeneric first_outer, first_deep;
  lsFirstItem(outer, &first_outer, nullptr);
  lsFirstItem(deep, &first_deep, nullptr);
  EXPECT_NE(first_outer, first_deep);
  EXPECT_EQ(items(static_cast<lsList>(first_deep)), (std::vector<uintptr_t>{1, 1}));
  for (lsList x : {outer, deep, joined}) lsDestroyListList(x);
  static int freed;
  freed = 0;
  lsDestroy(ab, [](lsGeneric) { ++freed; });
  EXPECT_EQ(freed, 2);
  lsDestroy(a, nullptr);
  lsDestroy(b, nullptr);
}

}  // namespace
