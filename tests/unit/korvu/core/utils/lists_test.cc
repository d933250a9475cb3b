/*
 * Runs four list containers through edits whose results are easy to state, using small integers
 * cast to pointers as elements. A typical test builds a list, changes it, flattens it with an
 * elems overload into a vector of numbers and compares the whole order at once. Several tests
 * append right after a deletion, insertion or reversal, because a stale last pointer shows up
 * there and not in a forward walk. Sorting and random edits are judged against a std::vector
 * handled the same way. The printing test sets shared node printers and clears them again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/DLlist.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/UtilsIO.h"
#include "tests/unit/korvu/core/utils/word_ptr.h"

namespace {

using utils_test::P;
// The tests compare, print or do arithmetic on the number and do not follow the pointer, so a
// small integer can stand for a node.
node_ptr N(uintptr_t n) {
  return reinterpret_cast<node_ptr>(n);
}
uintptr_t ListsU(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}

std::vector<uintptr_t> elems(Olist_ptr l) {
  std::vector<uintptr_t> v;
  OLIST_FOREACH(l, it) v.push_back(ListsU(Oiter_element(it)));
  return v;
}
std::vector<uintptr_t> elems(const Slist* l) {
  std::vector<uintptr_t> v;
  SLIST_FOREACH(l, it) v.push_back(ListsU(Siter_element(it)));
  return v;
}
std::vector<uintptr_t> elems(NodeList_ptr l) {
  std::vector<uintptr_t> v;
  NODE_LIST_FOREACH(l, it) v.push_back(ListsU(NodeList_get_elem_at(l, it)));
  return v;
}
std::vector<uintptr_t> elems(DLlist_ptr l) {
  std::vector<uintptr_t> v;
  DLLIST_FOREACH(l, it) v.push_back(ListsU(DLiter_element(it)));
  // The backward links must agree with the forward ones.
  std::vector<uintptr_t> back;
  // Starts at the element before the end sentinel and stops when DLiter_prev gives null, which it
  // must also do at once for an empty list.
  for (DLiter it = DLiter_prev(DLlist_end(l)); it != nullptr; it = DLiter_prev(it)) {
    // Inserting at the front undoes the backward order: visiting 3, 2, 1 builds 1, 2, 3, which can
    // be compared directly with v.
    back.insert(back.begin(), ListsU(DLiter_element(it)));
  }
  // An ASSERT macro would not compile here, because it returns without a value and this function
  // returns a vector.
  EXPECT_EQ(v, back);
  return v;
}

// Appending keeps the order of the braces, so olist_of({1, 2, 3}) iterates 1, 2, 3. The caller has
// to destroy the list.
Olist_ptr olist_of(std::initializer_list<uintptr_t> xs) {
  Olist_ptr l = Olist_create();
  for (uintptr_t x : xs) Olist_append(l, P(x));
  return l;
}

// Olist -------------------------------------------------------------------

TEST(Olist, DeleteKeepsLastCorrect) {
  Olist_ptr one = olist_of({1});
  void* e = nullptr;
  // Deleting the sole element must reset both ends. The removed element is handed out through e; a
  // caller that does not want it passes null, as the deletion further down does.
  Olist_delete(one, Olist_first(one), &e);
  EXPECT_EQ(ListsU(e), 1u);
  EXPECT_EQ(one->first, nullptr);
  EXPECT_EQ(one->last, nullptr);
  Olist_append(one, P(2));  // last must be usable again
  EXPECT_EQ(elems(one), (std::vector<uintptr_t>{2}));
  Olist_destroy(one);

  Olist_ptr l = olist_of({1, 2, 3});
  Oiter it = Oiter_next(Oiter_next(Olist_first(l)));
  // Nothing follows the 3, so the returned iterator is the end, and last has to step back to the 2
  // for the next append to link correctly.
  it = Olist_delete(l, it, nullptr);
  EXPECT_TRUE(Oiter_is_end(it));
  EXPECT_EQ(ListsU(l->last->element), 2u);
  Olist_append(l, P(4));
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{1, 2, 4}));
  EXPECT_EQ(Olist_get_size(l), 3);
  EXPECT_EQ(ListsU(Olist_delete_first(l)), 1u);
  Olist_destroy(l);
}

TEST(Olist, InsertAtIterators) {
  Olist_ptr l = Olist_create();
  // Inserting before the end acts as an append; on an empty list the new node has to become both
  // first and last.
  Oiter it = Olist_insert_before(l, Olist_end(l), P(2));  // into an empty list
  EXPECT_EQ(l->last, l->first);
  Olist_insert_before(l, Olist_first(l), P(1));
  // Inserting after the last node has to move last to the new node, whereas the later insertion
  // after the 2 lands in the middle and must leave it alone.
  Oiter after = Olist_insert_after(l, Olist_last(l), P(4));
  EXPECT_EQ(ListsU(Oiter_element(after)), 4u);
  EXPECT_EQ(ListsU(l->last->element), 4u);
  Olist_insert_after(l, Oiter_next(Olist_first(l)), P(3));
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{1, 2, 3, 4}));
  EXPECT_TRUE(Olist_iter_is_first(l, Olist_first(l)));
  EXPECT_TRUE(Olist_iter_is_last(l, Olist_last(l)));
  // The end iterator lies past the last element and does not count as it.
  EXPECT_FALSE(Olist_iter_is_last(l, Olist_end(l)));
  Oiter_set_element(Olist_first(l), P(0));
  EXPECT_EQ(ListsU(Oiter_element(Olist_first(l))), 0u);
  (void)it;
  Olist_destroy(l);
}

TEST(Olist, RemoveCopyReverseContains) {
  Olist_ptr l = olist_of({1, 2, 1, 3, 1});
  // Builds a new list and leaves l untouched, as the reversed copy of all five elements shows.
  Olist_ptr without = Olist_copy_without_element(l, P(1));
  EXPECT_EQ(elems(without), (std::vector<uintptr_t>{2, 3}));
  Olist_ptr rev = Olist_copy_reversed(l);
  EXPECT_EQ(elems(rev), (std::vector<uintptr_t>{1, 3, 1, 2, 1}));
  // One call takes out all three 1s, so a second call finds nothing and returns false. The 1 at
  // the tail goes too, which forces last back to the 3.
  EXPECT_TRUE(Olist_remove(l, P(1)));
  EXPECT_FALSE(Olist_remove(l, P(1)));
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{2, 3}));
  EXPECT_EQ(Olist_get_size(l), 2);
  EXPECT_EQ(ListsU(l->last->element), 3u);
  EXPECT_FALSE(Olist_contains(l, P(1)));
  // Reversal swaps the roles of the two ends; the append of 9 would land in the wrong place if
  // last still named the old tail.
  Olist_reverse(l);
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{3, 2}));
  Olist_append(l, P(9));
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{3, 2, 9}));
  // The elements of without are added at the end of l, and without stays a list of its own that
  // the loop below destroys.
  Olist_concat(l, without);
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{3, 2, 9, 2, 3}));
  Olist_clean(l);
  EXPECT_TRUE(Olist_is_empty(l));
  for (Olist_ptr x : {l, without, rev}) Olist_destroy(x);
}

TEST(Olist, MoveRelinksWithoutCopying) {
  Olist_ptr src = olist_of({1, 2});
  Olist_ptr dst = Olist_create();
  // Remembering the first node makes it possible to prove that dst takes over the very same nodes
  // and not equal copies.
  Onode_ptr chain = src->first;
  Olist_move_all(src, dst);
  EXPECT_EQ(dst->first, chain);
  EXPECT_EQ(Olist_get_size(dst), 2);
  EXPECT_EQ(src->first, nullptr);
  EXPECT_EQ(src->last, nullptr);
  EXPECT_EQ(Olist_get_size(src), 0);

  Olist_append(src, P(7));
  Olist_append(src, P(8));
  // The moved elements go in front of the given iterator, so 1, 2 with 7, 8 becomes 1, 7, 8, 2 and
  // last must stay on the 2.
  Olist_move(src, dst, Oiter_next(Olist_first(dst)));  // before the 2
  EXPECT_EQ(elems(dst), (std::vector<uintptr_t>{1, 7, 8, 2}));
  EXPECT_EQ(ListsU(dst->last->element), 2u);
  // Reusing src shows that a move leaves it empty but valid. The result ends in a single 5, so 7
  // and 8 were not left behind in src.
  Olist_append(src, P(5));
  Olist_move_all(src, dst);
  EXPECT_EQ(elems(dst), (std::vector<uintptr_t>{1, 7, 8, 2, 5}));
  EXPECT_EQ(ListsU(dst->last->element), 5u);
  EXPECT_EQ(Olist_get_size(dst), 5);
  Olist_destroy(src);
  Olist_destroy(dst);
}

// Elements are (key, serial) packed as key * 1000 + serial; only the key is
// compared, so a stable sort keeps serials ascending within a key.
int by_key(void* a, void* b, void*) {
  uintptr_t x = ListsU(a) / 1000;
  uintptr_t y = ListsU(b) / 1000;
  // Yields -1, 0 or 1 without subtracting unsigned values, which would wrap: keys 2 and 3 give 0 -
  // 1 = -1.
  return (x > y) - (x < y);
}

TEST(Olist, SortIsStable) {
  // The fixed seed makes each run sort the same data, so a failure can be repeated.
  std::mt19937 rng(11);
  // The lengths cover nothing to sort, a single element, small odd lengths, an exact power of two
  // and one more than a power of two.
  for (int n : {0, 1, 2, 3, 7, 64, 257}) {
    Olist_ptr l = Olist_create();
    Slist_ptr s = Slist_create();
    std::vector<uintptr_t> ref;
    for (int i = 0; i < n; ++i) {
      // Keys run from 1 to 5, so equal keys are frequent. The serial stays below 1000 and cannot
      // spill into the key: key 3 at i = 12 gives 3012.
      uintptr_t e = (rng() % 5 + 1) * 1000 + static_cast<uintptr_t>(i);
      ref.push_back(e);
      Olist_append(l, P(e));
      Slist_push(s, P(e));
    }
    std::stable_sort(ref.begin(), ref.end(),
                     [](uintptr_t a, uintptr_t b) { return a / 1000 < b / 1000; });
    Olist_sort(l, by_key, nullptr);
    EXPECT_EQ(elems(l), ref) << n;
    // An empty list has no last node to read, and back() on an empty vector is undefined.
    if (n > 0) {
      EXPECT_EQ(ListsU(l->last->element), ref.back());
    }

    std::vector<uintptr_t> sref;  // the Slist iterates newest first
    // The reference is read from the list before sorting, because stability refers to iteration
    // order and not to push order. Within a key the serials therefore descend here: pushing 2000
    // and then 2001 must give 2001, 2000 after the sort.
    SLIST_FOREACH(s, it) sref.push_back(ListsU(Siter_element(it)));
    std::stable_sort(sref.begin(), sref.end(),
                     [](uintptr_t a, uintptr_t b) { return a / 1000 < b / 1000; });
    Slist_sort(s, by_key, nullptr);
    EXPECT_EQ(elems(s), sref) << n;
    Olist_destroy(l);
    Slist_destroy(s);
  }
}

// Prints a node as its address in decimal, so printing can be checked
// without the printer package.
int print_as_number(MasterPrinter_ptr, FILE* file, node_ptr n) {
  // fprintf returns a negative number on failure, so the result is 1 for success and 0 for an
  // error.
  return fprintf(file, "%lu", static_cast<unsigned long>(ListsU(n))) >= 0;
}

// Runs f on an in-memory stream and returns what it wrote, so that printing functions taking a
// FILE* can be compared with a string.
std::string lists_capture(const std::function<void(FILE*)>& f) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&buf, &len);
  f(mem);
  // buf and len are only brought up to date by a flush or a close, so the stream has to be closed
  // before they are read.
  fclose(mem);
  std::string s(buf, len);
  // The buffer made by open_memstream belongs to the caller and outlives the stream; s already
  // holds its own copy.
  free(buf);
  return s;
}

TEST(Olist, PrintingSeparatesWithCommas) {
  // The printers are shared by the whole process, which is why the test ends by setting both back
  // to null.
  UtilsIO_set_node_printers(nullptr, print_as_number);
  Olist_ptr l = olist_of({1, 2, 3});
  EXPECT_EQ(lists_capture([&](FILE* f) { Olist_print_node(l, nullptr, f); }), "1, 2, 3");
  Slist_ptr s = Slist_create();
  Slist_push(s, P(4));
  Slist_push(s, P(5));
  // Without a printing function the elements still come out as numbers, newest first, with a
  // newline after each.
  EXPECT_EQ(lists_capture([&](FILE* f) { Slist_print(s, nullptr, nullptr, f, nullptr); }),
            "5\n4\n");
  EXPECT_EQ(lists_capture([&](FILE* f) {
              Slist_print(
                  s, nullptr,
                  [](FILE* out, void* e, void* arg) {
                    // The last argument of Slist_print comes back as arg, here the prefix "#". It
                    // travels as a non-const pointer but is only read.
                    fprintf(out, "%s%lu", static_cast<const char*>(arg),
                            static_cast<unsigned long>(ListsU(e)));
                  },
                  f, const_cast<char*>("#"));
            }),
            "#5\n#4\n");
  NodeList_ptr nl = NodeList_create();
  NodeList_append(nl, N(6));
  NodeList_append(nl, N(7));
  // A space follows every node, including the last, unlike the Olist output, where commas stand
  // only between elements.
  EXPECT_EQ(lists_capture([&](FILE* f) { NodeList_print_nodes(nl, nullptr, f); }), "6 7 ");
  NodeList_destroy(nl);
  Slist_destroy(s);
  Olist_destroy(l);
  UtilsIO_set_node_printers(nullptr, nullptr);
}

// Slist -------------------------------------------------------------------

TEST(Slist, StackOperationsAndAppendOrder) {
  Slist_ptr a = Slist_create();
  Slist_push(a, P(1));
  Slist_push(a, P(2));  // iteration: 2, 1
  Slist_ptr e = Slist_create();
  // Elements are taken in the iteration order of a, 2 and then 1, and come out reversed in e, as
  // if each had been pushed in turn.
  Slist_append(e, a);
  EXPECT_EQ(elems(e), (std::vector<uintptr_t>{1, 2}));

  Slist_ptr c = Slist_copy(a);
  EXPECT_TRUE(Slist_equals(a, c));
  Slist_ptr r = Slist_copy_reversed(a);
  // Equality depends on order: a iterates 2, 1 while r iterates 1, 2, as e does.
  EXPECT_FALSE(Slist_equals(a, r));
  EXPECT_TRUE(Slist_equals(e, r));
  Slist_reverse(r);
  EXPECT_TRUE(Slist_equals(a, r));

  Slist_push(c, P(2));
  EXPECT_EQ(elems(c), (std::vector<uintptr_t>{2, 2, 1}));
  // The 1 was pushed first, so it sits at the far end of the list.
  EXPECT_TRUE(Siter_is_last(Slist_find(c, P(1))));
  // Both 2s go in one call, leaving size 1. The copy shares no nodes with a, which still has its
  // two elements when it is destroyed below.
  EXPECT_TRUE(Slist_remove(c, P(2)));
  EXPECT_FALSE(Slist_contains(c, P(2)));
  EXPECT_EQ(Slist_get_size(c), 1);
  EXPECT_EQ(ListsU(Slist_top(c)), 1u);
  EXPECT_EQ(ListsU(Slist_pop(c)), 1u);
  EXPECT_TRUE(Slist_is_empty(c));
  Slist_ptr empty = Slist_create();
  // A list emptied by pops must equal one that never held anything.
  EXPECT_TRUE(Slist_equals(c, empty));

  // The counter is static because a lambda passed as a plain function pointer cannot capture a
  // local. It is reset separately, since a static keeps its value if the test runs again in the
  // same process.
  static int freed;
  freed = 0;
  Slist_destroy_and_free_elements(a, [](void*) { ++freed; });
  EXPECT_EQ(freed, 2);
  // The list a is absent here because it was already destroyed together with its elements.
  for (Slist_ptr x : {e, c, r, empty}) Slist_destroy(x);
}

// DLlist ------------------------------------------------------------------

TEST(DLlist, SentinelAndIterators) {
  DLlist_ptr l = DLlist_create();
  EXPECT_TRUE(DLiter_is_end(DLlist_first(l)));
  // In an empty list DLlist_first returns the end sentinel, yet the sentinel itself must not pass
  // for a first element.
  EXPECT_FALSE(DLiter_is_first(DLlist_end(l)));
  DLiter two = DLlist_insert_before(l, DLlist_end(l), P(2));  // appends
  EXPECT_TRUE(DLiter_is_first(two));
  DLlist_prepend(l, P(1));
  DLlist_append(l, P(4));
  DLlist_insert_after(l, two, P(3));
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{1, 2, 3, 4}));
  EXPECT_EQ(DLlist_get_size(l), 4);

  // Returns the iterator after the deleted element, here the 3; two must not be used from this
  // point on.
  DLiter next = DLlist_delete(l, two, nullptr);
  EXPECT_EQ(ListsU(DLiter_element(next)), 3u);
  EXPECT_EQ(ListsU(DLlist_delete_last(l)), 4u);
  EXPECT_EQ(ListsU(DLlist_delete_first(l)), 1u);
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{3}));
  EXPECT_EQ(ListsU(DLlist_delete_first(l)), 3u);
  EXPECT_TRUE(DLlist_is_empty(l));
  EXPECT_EQ(DLlist_first(l), DLlist_end(l));

  // Refilling the emptied list checks that its sentinel was linked back properly.
  for (uintptr_t x = 1; x <= 5; ++x) DLlist_append(l, P(x));
  DLlist_ptr c = DLlist_copy(l);
  DLlist_ptr r = DLlist_copy_reversed(l);
  DLlist_reverse(l);
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{5, 4, 3, 2, 1}));
  EXPECT_EQ(elems(r), elems(l));
  EXPECT_EQ(elems(c), (std::vector<uintptr_t>{1, 2, 3, 4, 5}));
  // After a reversal the append depends on the sentinel knowing the new tail, which is the 1.
  DLlist_append(l, P(0));
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{5, 4, 3, 2, 1, 0}));
  for (DLlist_ptr x : {l, c, r}) DLlist_destroy(x);
}

// NodeList ----------------------------------------------------------------

TEST(NodeList, CountsTrackOccurrences) {
  NodeList_ptr l = NodeList_create();
  NodeList_append(l, N(8));
  NodeList_append(l, N(16));
  NodeList_append(l, N(8));
  EXPECT_EQ(NodeList_count_elem(l, N(8)), 2);
  // One of the two 8s goes, so the count has to drop to 1 and the value must still belong to the
  // list.
  NodeList_remove_elem_at(l, NodeList_get_first_iter(l));
  EXPECT_TRUE(NodeList_belongs_to(l, N(8)));
  ListIter_ptr last = ListIter_get_next(NodeList_get_first_iter(l));
  EXPECT_EQ(NodeList_remove_elem_at(l, last), N(8));
  EXPECT_FALSE(NodeList_belongs_to(l, N(8)));
  EXPECT_EQ(NodeList_count_elem(l, N(8)), 0);
  // A value that was never added must answer 0 just like the one whose last occurrence was
  // removed.
  EXPECT_EQ(NodeList_count_elem(l, N(24)), 0);
  EXPECT_EQ(NodeList_get_length(l), 1u);
  NodeList_append(l, N(32));  // last must have been repaired
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{16, 32}));
  NodeList_destroy(l);
}

// Counts are answered by scanning short lists and by a table once a list
// has grown: random edits across that length, with duplicates, must keep
// every count equal to the occurrences in the list.
TEST(NodeList, CountsHoldAsListsGrowAndShrink) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    NodeList_ptr l = NodeList_create();
    std::vector<uintptr_t> model;
    for (int step = 0; step < 120; ++step) {
      // Below three elements the list always grows, so a removal never meets an empty list.
      // Otherwise about two steps in three add, which lets the list lengthen while it is also
      // being cut.
      const bool grow = model.size() < 3 || rng() % 3 != 0;
      if (grow) {
        // Only the six values 8 to 48 occur, so duplicates are common.
        const uintptr_t x = 8 * (1 + rng() % 6);
        if (rng() % 2 == 0) {
          NodeList_append(l, N(x));
          model.push_back(x);
        } else {
          NodeList_prepend(l, N(x));
          model.insert(model.begin(), x);
        }
      } else {
        const size_t at = rng() % model.size();
        ListIter_ptr it = NodeList_get_first_iter(l);
        for (size_t i = 0; i < at; ++i) it = ListIter_get_next(it);
        EXPECT_EQ(ListsU(NodeList_remove_elem_at(l, it)), model[at]);
        model.erase(model.begin() + static_cast<long>(at));
      }
      // Stops at the first mismatch, because later steps build on the broken state and would only
      // add noise.
      ASSERT_EQ(elems(l), model);
      // The range goes up to 56, which is never inserted, so an absent value is queried at every
      // step too.
      for (uintptr_t x = 8; x <= 56; x += 8) {
        const int expected = static_cast<int>(std::count(model.begin(), model.end(), x));
        ASSERT_EQ(NodeList_count_elem(l, N(x)), expected) << "round " << round << " step " << step;
        ASSERT_EQ(NodeList_belongs_to(l, N(x)), expected > 0);
      }
    }
    NodeList_destroy(l);
  }
}

TEST(NodeList, InsertionsAtIterators) {
  NodeList_ptr l = NodeList_create();
  NodeList_insert_before(l, ListIter_get_end(), N(2));
  NodeList_insert_before(l, NodeList_get_first_iter(l), N(1));
  ListIter_ptr last = ListIter_get_next(NodeList_get_first_iter(l));
  // The 3 becomes the new tail; the append of 4 shows whether last followed it.
  NodeList_insert_after(l, last, N(3));
  NodeList_append(l, N(4));
  NodeList_prepend(l, N(0));
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{0, 1, 2, 3, 4}));
  NodeList_reverse(l);
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{4, 3, 2, 1, 0}));
  NodeList_append(l, N(9));
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{4, 3, 2, 1, 0, 9}));
  NodeList_destroy(l);
}

TEST(NodeList, RemoveElemsAndConcatUnique) {
  NodeList_ptr l = NodeList_create();
  for (uintptr_t x : {1, 2, 3, 2, 4}) NodeList_append(l, N(x));
  NodeList_ptr empty = NodeList_create();
  EXPECT_EQ(NodeList_remove_elems(l, empty, nullptr, nullptr), 0);
  NodeList_ptr other = NodeList_create();
  NodeList_append(other, N(2));
  NodeList_append(other, N(4));
  // The callback returning false ends the removal, but the element it was called for still goes:
  // the first 2 disappears, the later 2 and the 4 stay, and the count is 1.
  EXPECT_EQ(NodeList_remove_elems(
                l, other, [](node_ptr, void*) { return false; }, nullptr),
            1);
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{1, 3, 2, 4}));
  // Without a callback nothing stops the walk, so the remaining 2 and 4 are both removed.
  EXPECT_EQ(NodeList_remove_elems(l, other, nullptr, nullptr), 2);
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{1, 3}));

  NodeList_ptr more = NodeList_create();
  for (uintptr_t x : {3, 5, 5, 6}) NodeList_append(more, N(x));
  // The 3 is already present, and the second 5 is skipped because the first one has just been
  // added: the check is against the growing list.
  NodeList_concat_unique(l, more);
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{1, 3, 5, 6}));
  // Appending a list to itself must stop after its original four elements instead of chasing its
  // own growing tail.
  NodeList_concat(l, l);
  EXPECT_EQ(NodeList_get_length(l), 8u);
  EXPECT_EQ(NodeList_count_elem(l, N(5)), 2);
  for (NodeList_ptr x : {l, empty, other, more}) NodeList_destroy(x);
}

TEST(NodeList, SearchForeachMapFilterSort) {
  NodeList_ptr l = NodeList_create();
  for (uintptr_t x : {5, 3, 8, 3, 1}) NodeList_append(l, N(x));
  EXPECT_EQ(NodeList_search(l, nullptr, N(7)), ListIter_get_end());
  // A null predicate searches for the node itself. The element after the hit is 8 and not 1, which
  // proves that the first of the two 3s was found.
  ListIter_ptr it = NodeList_search(l, nullptr, N(3));
  EXPECT_EQ(NodeList_get_elem_at(l, it), N(3));
  EXPECT_EQ(NodeList_get_elem_at(l, ListIter_get_next(it)), N(8));
  it = NodeList_search(
      l, [](node_ptr e, void* arg) { return ListsU(e) > ListsU(arg); }, N(6));
  EXPECT_EQ(NodeList_get_elem_at(l, it), N(8));

  // The walk ends when the callback returns false, and that call is counted: 5, 3 and 8 make
  // three.
  int calls = NodeList_foreach(
      l,
      [](NodeList_ptr list, ListIter_ptr i, void*) {
        return ListsU(NodeList_get_elem_at(list, i)) != 8;
      },
      nullptr);
  EXPECT_EQ(calls, 3);

  NodeList_ptr doubled = NodeList_map(l, [](node_ptr e) { return N(ListsU(e) * 2); });
  EXPECT_EQ(elems(doubled), (std::vector<uintptr_t>{10, 6, 16, 6, 2}));
  NodeList_ptr small = NodeList_filter(l, [](node_ptr e) { return ListsU(e) < 5; });
  EXPECT_EQ(elems(small), (std::vector<uintptr_t>{3, 3, 1}));

  NodeList_sort(l, [](const void* a, const void* b) {
    // The comparator receives pointers to the slots, as with qsort, so one dereference is needed
    // to reach the node.
    uintptr_t x = ListsU(*static_cast<const node_ptr*>(a));
    uintptr_t y = ListsU(*static_cast<const node_ptr*>(b));
    return (x > y) - (x < y);
  });
  EXPECT_EQ(elems(l), (std::vector<uintptr_t>{1, 3, 3, 5, 8}));
  EXPECT_EQ(NodeList_count_elem(l, N(3)), 2);
  EXPECT_EQ(NodeList_get_length(l), 5u);
  for (NodeList_ptr x : {l, doubled, small}) NodeList_destroy(x);
}

}  // namespace
