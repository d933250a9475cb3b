/*
 * Single insertions and removals go through link_item and unlink_item, which keep the neighbours,
 * the two ends and the length in step. Each item points back to its list, so a handle alone is
 * enough to remove it. Generators hold the two items around a gap; stepping, inserting and
 * deleting through one also updates that gap. The walks are built on generators, while sorting
 * rewires the existing items directly. Data pointers are released only through a caller's delete
 * function.
 */
#include "korvu/core/utils/list.h"

#include "korvu/core/utils/util.h"

// mainList must name the list that holds the item, because unlink_item takes the ends and the
// length to update from it.
typedef struct lsElem_TAG {
  struct lsDesc_TAG* mainList;
  struct lsElem_TAG* prevPtr;
  struct lsElem_TAG* nextPtr;
  lsGeneric userData;
} lsElem;

typedef struct lsDesc_TAG {
  lsElem* topPtr;
  lsElem* botPtr;
  int length;
} lsDesc;

// The two spots are neighbours in the list, which is what link_item expects of its before and
// after. Other generators are not told of a change, so an item next to a cursor must not be
// removed by another route while that cursor is in use.
typedef struct lsGen_TAG {
  lsDesc* mainList;
  lsElem* beforeSpot;  // null at the start
  lsElem* afterSpot;   // null at the end
} lsGenInternal;

static inline void set_out(lsGeneric* data, lsHandle* handle, lsElem* item) {
  // With no item both outputs become null, so callers get a defined value along with LS_NOMORE.
  if (data != nullptr) *data = item != nullptr ? item->userData : nullptr;
  if (handle != nullptr) *handle = item;
}

// Links a new item between before and after (null for the ends).
static lsElem* link_item(lsDesc* list, lsElem* before, lsElem* after, lsGeneric data) {
  lsElem* item = ALLOC(lsElem, 1);
  item->mainList = list;
  item->prevPtr = before;
  item->nextPtr = after;
  item->userData = data;
  if (before != nullptr) {
    before->nextPtr = item;
  } else {
    list->topPtr = item;
  }
  if (after != nullptr) {
    after->prevPtr = item;
  } else {
    list->botPtr = item;
  }
  ++list->length;
  return item;
}

// Unlinks and frees an item, returning its data.
static lsGeneric unlink_item(lsElem* item) {
  lsDesc* list = item->mainList;
  if (item->prevPtr != nullptr) {
    item->prevPtr->nextPtr = item->nextPtr;
  } else {
    list->topPtr = item->nextPtr;
  }
  if (item->nextPtr != nullptr) {
    item->nextPtr->prevPtr = item->prevPtr;
  } else {
    list->botPtr = item->prevPtr;
  }
  --list->length;
  // The data is taken out before the item is freed, and its ownership does not change.
  lsGeneric data = item->userData;
  MMfree(item);
  return data;
}

// Removes an item, handing its data to the caller when asked.
static lsStatus remove_to(lsElem* item, lsGeneric* data) {
  lsGeneric d = unlink_item(item);
  if (data != nullptr) *data = d;
  return LS_OK;
}

lsList lsCreate() {
  lsDesc* list = ALLOC(lsDesc, 1);
  list->topPtr = nullptr;
  list->botPtr = nullptr;
  list->length = 0;
  return list;
}

lsList lsSingleton(lsGeneric data, lsHandle* itemHandle) {
  lsList list = lsCreate();
  lsElem* item = link_item(list, nullptr, nullptr, data);
  if (itemHandle != nullptr) *itemHandle = item;
  return list;
}

lsStatus lsDestroy(lsList list, lsDelFunc delFunc) {
  if (list == nullptr) return LS_OK;
  lsElem* next;
  for (lsElem* item = list->topPtr; item != nullptr; item = next) {
    // The successor is read first because the item is gone by the end of this pass.
    next = item->nextPtr;
    if (delFunc != nullptr) delFunc(item->userData);
    MMfree(item);
  }
  MMfree(list);
  return LS_OK;
}

// Fits lsDelFunc for a list of lists: each inner list is freed, but the data inside it is left
// alone.
static void destroy_shallow(lsGeneric data) {
  lsDestroy(static_cast<lsList>(data), nullptr);
}

lsStatus lsDestroyListList(lsList list) {
  return lsDestroy(list, destroy_shallow);
}

static void append_copies(lsList target, lsList source, lsCopyFunc copyFunc) {
  // Bounded by the length, so joining a list to itself terminates.
  int n = source->length;
  for (lsElem* item = source->topPtr; n > 0; item = item->nextPtr, --n) {
    // Without a copy function both lists share the same data pointers.
    lsGeneric data = copyFunc != nullptr ? copyFunc(item->userData) : item->userData;
    link_item(target, target->botPtr, nullptr, data);
  }
}

lsList lsCopy(lsList list, lsCopyFunc copyFunc) {
  lsList copy = lsCreate();
  append_copies(copy, list, copyFunc);
  return copy;
}

static lsGeneric copy_shallow(lsGeneric data) {
  return lsCopy(static_cast<lsList>(data), nullptr);
}

lsList lsCopyListList(lsList list) {
  return lsCopy(list, copy_shallow);
}

lsList lsAppend(lsList list1, lsList list2, lsCopyFunc copyFunc) {
  // The marker is not a callable address, so it has to be replaced before append_copies would call
  // it.
  if (copyFunc == LS_COPY_LIST_LIST) copyFunc = copy_shallow;
  lsList result = lsCreate();
  append_copies(result, list1, copyFunc);
  append_copies(result, list2, copyFunc);
  return result;
}

void lsJoin(lsList list1, lsList list2, lsCopyFunc copyFunc) {
  append_copies(list1, list2, copyFunc);
}

lsStatus lsNewBegin(lsList list, lsGeneric data, lsHandle* itemHandle) {
  lsElem* item = link_item(list, nullptr, list->topPtr, data);
  if (itemHandle != nullptr) *itemHandle = item;
  return LS_OK;
}

lsStatus lsNewEnd(lsList list, lsGeneric data, lsHandle* itemHandle) {
  lsElem* item = link_item(list, list->botPtr, nullptr, data);
  if (itemHandle != nullptr) *itemHandle = item;
  return LS_OK;
}

lsStatus lsFirstItem(lsList list, lsGeneric* data, lsHandle* itemHandle) {
  set_out(data, itemHandle, list->topPtr);
  return list->topPtr != nullptr ? LS_OK : LS_NOMORE;
}

lsStatus lsLastItem(lsList list, lsGeneric* data, lsHandle* itemHandle) {
  set_out(data, itemHandle, list->botPtr);
  return list->botPtr != nullptr ? LS_OK : LS_NOMORE;
}

// On an empty list *data is left as it was, unlike lsFirstItem, which sets it to null.
lsStatus lsDelBegin(lsList list, lsGeneric* data) {
  if (list->topPtr == nullptr) return LS_NOMORE;
  return remove_to(list->topPtr, data);
}

lsStatus lsDelEnd(lsList list, lsGeneric* data) {
  if (list->botPtr == nullptr) return LS_NOMORE;
  return remove_to(list->botPtr, data);
}

int lsLength(lsList list) {
  return list->length;
}

static lsGen new_gen(lsDesc* list, lsElem* before, lsElem* after) {
  lsGenInternal* gen = ALLOC(lsGenInternal, 1);
  gen->mainList = list;
  gen->beforeSpot = before;
  gen->afterSpot = after;
  return gen;
}

lsGen lsStart(lsList list) {
  return new_gen(list, nullptr, list->topPtr);
}
lsGen lsEnd(lsList list) {
  return new_gen(list, list->botPtr, nullptr);
}

lsGen lsGenHandle(lsHandle itemHandle, lsGeneric* data, int option) {
  if (data != nullptr) *data = itemHandle->userData;
  // The cursor goes in front of the item, so lsNext returns it; with LS_AFTER, lsPrev does.
  // LS_BEFORE wins if both bits are set, and with neither the result is null although *data has
  // been written.
  if (option & LS_BEFORE) return new_gen(itemHandle->mainList, itemHandle->prevPtr, itemHandle);
  if (option & LS_AFTER) return new_gen(itemHandle->mainList, itemHandle, itemHandle->nextPtr);
  return nullptr;
}

lsStatus lsNext(lsGen generator, lsGeneric* data, lsHandle* itemHandle) {
  lsElem* item = generator->afterSpot;
  set_out(data, itemHandle, item);
  // At the end the cursor stays where it is, so lsPrev can still turn back from there.
  if (item == nullptr) return LS_NOMORE;
  generator->beforeSpot = item;
  generator->afterSpot = item->nextPtr;
  return LS_OK;
}

lsStatus lsPrev(lsGen generator, lsGeneric* data, lsHandle* itemHandle) {
  lsElem* item = generator->beforeSpot;
  set_out(data, itemHandle, item);
  if (item == nullptr) return LS_NOMORE;
  generator->afterSpot = item;
  generator->beforeSpot = item->prevPtr;
  return LS_OK;
}

lsStatus lsInBefore(lsGen generator, lsGeneric data, lsHandle* itemHandle) {
  lsElem* item = link_item(generator->mainList, generator->beforeSpot, generator->afterSpot, data);
  // The new item lies behind the cursor: lsNext skips it and lsPrev returns it. lsInAfter is the
  // mirror case, where lsNext returns the new item.
  generator->beforeSpot = item;
  if (itemHandle != nullptr) *itemHandle = item;
  return LS_OK;
}

lsStatus lsInAfter(lsGen generator, lsGeneric data, lsHandle* itemHandle) {
  lsElem* item = link_item(generator->mainList, generator->beforeSpot, generator->afterSpot, data);
  generator->afterSpot = item;
  if (itemHandle != nullptr) *itemHandle = item;
  return LS_OK;
}

lsStatus lsDelBefore(lsGen generator, lsGeneric* data) {
  lsElem* item = generator->beforeSpot;
  if (item == nullptr) return LS_BADSTATE;
  // The cursor steps off the item before it is freed, so both spots stay valid and adjacent.
  generator->beforeSpot = item->prevPtr;
  return remove_to(item, data);
}

lsStatus lsDelAfter(lsGen generator, lsGeneric* data) {
  lsElem* item = generator->afterSpot;
  if (item == nullptr) return LS_BADSTATE;
  generator->afterSpot = item->nextPtr;
  return remove_to(item, data);
}

void lsFinish(lsGen generator) {
  MMfree(generator);
}

// A walk: move past each item, then call fn; LS_DELETE removes the item just
// passed (del is lsDelBefore forward, lsDelAfter backward).
static lsStatus walk(lsGen gen, lsStatus (*step)(lsGen, lsGeneric*, lsHandle*),
                     lsStatus (*del)(lsGen, lsGeneric*), lsWalkFunc fn, lsGeneric arg) {
  lsGeneric data;
  lsStatus result = LS_OK;
  // The step has already moved the cursor past the item when fn runs, so the walk can go on after
  // that item is deleted.
  while (step(gen, &data, nullptr) == LS_OK) {
    const lsStatus code = fn(data, arg);
    if (code == LS_OK) continue;
    if (code == LS_DELETE) {
      // The data is not handed back here, so a callback that returns LS_DELETE must deal with it
      // itself.
      del(gen, nullptr);
      continue;
    }
    // Any other code ends the walk too, but is reported as LS_BADPARAM.
    result = code == LS_STOP ? LS_STOP : LS_BADPARAM;
    break;
  }
  lsFinish(gen);
  return result;
}

lsStatus lsForeach(lsList list, lsWalkFunc fn, lsGeneric arg) {
  return walk(lsStart(list), lsNext, lsDelBefore, fn, arg);
}

lsStatus lsBackeach(lsList list, lsWalkFunc fn, lsGeneric arg) {
  return walk(lsEnd(list), lsPrev, lsDelAfter, fn, arg);
}

lsList lsQueryHandle(lsHandle itemHandle) {
  return itemHandle != nullptr ? itemHandle->mainList : nullptr;
}

lsGeneric lsFetchHandle(lsHandle itemHandle) {
  return itemHandle->userData;
}

lsStatus lsRemoveItem(lsHandle itemHandle, lsGeneric* data) {
  return remove_to(itemHandle, data);
}

// Top-down merge sort of a chain of n items on the next links; equal items
// keep their order.
static lsElem* merge_sort(lsElem* head, int n, lsCmpFunc cmp) {
  if (n < 2) {
    // Cutting the link ends each one-item chain with null, which the merge loops rely on to stop.
    if (head != nullptr) head->nextPtr = nullptr;
    return head;
  }
  const int half = n / 2;
  lsElem* second = head;
  // The second half must be found before the first is sorted, since sorting rewrites the links
  // that lead to it. Five items split into 2 and 3.
  for (int i = 0; i < half; ++i) second = second->nextPtr;
  lsElem* a = merge_sort(head, half, cmp);
  lsElem* b = merge_sort(second, n - half, cmp);
  lsElem* merged = nullptr;
  lsElem** tail = &merged;
  while (a != nullptr && b != nullptr) {
    // Taking from the first half on a tie is what keeps equal items in order.
    if (cmp(a->userData, b->userData) <= 0) {
      *tail = a;
      a = a->nextPtr;
    } else {
      *tail = b;
      b = b->nextPtr;
    }
    // tail is the address of the link to fill next, so the first item needs no special case.
    tail = &(*tail)->nextPtr;
  }
  *tail = a != nullptr ? a : b;
  return merged;
}

lsStatus lsSort(lsList list, lsCmpFunc cmp) {
  if (list->length < 2) return LS_OK;
  list->topPtr = merge_sort(list->topPtr, list->length, cmp);
  lsElem* prev = nullptr;
  // The merge maintained only the next links, so the previous links and the bottom end are rebuilt
  // here. Items are not reallocated, so handles remain valid.
  for (lsElem* item = list->topPtr; item != nullptr; item = item->nextPtr) {
    item->prevPtr = prev;
    prev = item;
  }
  list->botPtr = prev;
  return LS_OK;
}

lsStatus lsUniq(lsList list, lsCmpFunc cmp, lsDelFunc delFunc) {
  if (list->length < 2) return LS_OK;
  lsElem* kept = list->topPtr;
  lsElem* next;
  for (lsElem* item = kept->nextPtr; item != nullptr; item = next) {
    next = item->nextPtr;
    // Only the last kept item is compared, so just neighbouring equals go: 1, 1, 2, 1 becomes 1,
    // 2, 1. Sorting first with the same comparison brings equals together.
    if (cmp(item->userData, kept->userData) == 0) {
      lsGeneric data = unlink_item(item);
      if (delFunc != nullptr) delFunc(data);
    } else {
      kept = item;
    }
  }
  return LS_OK;
}
