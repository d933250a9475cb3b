// lsList: a doubly linked list of untyped data, read and changed through
// generators (cursors between two items) and item handles (the items
// themselves, valid until their item is removed). Results are small status
// codes; nothing stops the program. The list never owns its data.
#ifndef KORVU_CORE_UTILS_LIST_H
#define KORVU_CORE_UTILS_LIST_H

#include <cstdint>

typedef void* lsGeneric;
typedef struct lsDesc_TAG* lsList;
typedef struct lsGen_TAG* lsGen;
typedef struct lsElem_TAG* lsHandle;
typedef int lsStatus;

// Results.
#define LS_OK 0
#define LS_NOMORE -1    // no item: end of a walk, empty list
#define LS_BADPARAM -2  // a walk callback returned an unknown code
#define LS_BADSTATE -3  // no item on the side a generator deletion asks for

// Walk callback codes (besides LS_OK to continue).
#define LS_STOP 3
#define LS_DELETE 4

// lsGenHandle options.
#define LS_BEFORE 1
#define LS_AFTER 2

// copyFunc of lsAppend meaning "each data is an lsList: copy it".
#define LS_COPY_LIST_LIST (reinterpret_cast<lsGeneric (*)(lsGeneric)>(~static_cast<uintptr_t>(0)))

typedef void (*lsDelFunc)(lsGeneric data);
typedef lsGeneric (*lsCopyFunc)(lsGeneric data);
typedef int (*lsCmpFunc)(lsGeneric a, lsGeneric b);
typedef lsStatus (*lsWalkFunc)(lsGeneric data, lsGeneric arg);

lsList lsCreate();
lsList lsSingleton(lsGeneric data, lsHandle* itemHandle);
lsStatus lsDestroy(lsList list, lsDelFunc delFunc);
lsStatus lsDestroyListList(lsList list);
lsList lsCopy(lsList list, lsCopyFunc copyFunc);
lsList lsCopyListList(lsList list);
lsList lsAppend(lsList list1, lsList list2, lsCopyFunc copyFunc);
void lsJoin(lsList list1, lsList list2, lsCopyFunc copyFunc);

lsStatus lsNewBegin(lsList list, lsGeneric data, lsHandle* itemHandle);
lsStatus lsNewEnd(lsList list, lsGeneric data, lsHandle* itemHandle);
lsStatus lsFirstItem(lsList list, lsGeneric* data, lsHandle* itemHandle);
lsStatus lsLastItem(lsList list, lsGeneric* data, lsHandle* itemHandle);
lsStatus lsDelBegin(lsList list, lsGeneric* data);
lsStatus lsDelEnd(lsList list, lsGeneric* data);
int lsLength(lsList list);

lsGen lsStart(lsList list);
lsGen lsEnd(lsList list);
lsGen lsGenHandle(lsHandle itemHandle, lsGeneric* data, int option);
lsStatus lsNext(lsGen generator, lsGeneric* data, lsHandle* itemHandle);
lsStatus lsPrev(lsGen generator, lsGeneric* data, lsHandle* itemHandle);
lsStatus lsInBefore(lsGen generator, lsGeneric data, lsHandle* itemHandle);
lsStatus lsInAfter(lsGen generator, lsGeneric data, lsHandle* itemHandle);
lsStatus lsDelBefore(lsGen generator, lsGeneric* data);
lsStatus lsDelAfter(lsGen generator, lsGeneric* data);
void lsFinish(lsGen generator);

lsStatus lsForeach(lsList list, lsWalkFunc fn, lsGeneric arg);
lsStatus lsBackeach(lsList list, lsWalkFunc fn, lsGeneric arg);

lsList lsQueryHandle(lsHandle itemHandle);
lsGeneric lsFetchHandle(lsHandle itemHandle);
lsStatus lsRemoveItem(lsHandle itemHandle, lsGeneric* data);

// Stable.
lsStatus lsSort(lsList list, lsCmpFunc cmp);
lsStatus lsUniq(lsList list, lsCmpFunc cmp, lsDelFunc delFunc);

#endif
