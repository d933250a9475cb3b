// DLlist: a doubly linked list of values whose header record doubles as its
// end sentinel. The first cell's previous link is null, the last cell's next
// link is the record, and the record's own next link is always null: that is
// how the end is recognised. The list never owns its values.
#ifndef KORVU_CORE_UTILS_DLLIST_H
#define KORVU_CORE_UTILS_DLLIST_H

typedef struct DLnode_TAG {
  void* element;
  struct DLnode_TAG* prev;
  struct DLnode_TAG* next;
} DLnode;

typedef struct DLlist_TAG {
  DLnode head;    // value never filled; prev is the last cell; next is always null
  DLnode* first;  // the first cell, or &head when empty
  int size;
} DLlist;
typedef DLlist* DLlist_ptr;

typedef DLnode* DLiter;

#define DL_LIST(x) (reinterpret_cast<DLlist_ptr>(x))

DLlist_ptr DLlist_create();
void DLlist_destroy(DLlist_ptr self);
DLlist_ptr DLlist_copy(const DLlist* self);
DLlist_ptr DLlist_copy_reversed(const DLlist* self);
void DLlist_reverse(DLlist_ptr self);
DLiter DLlist_append(DLlist_ptr self, const void* element);
DLiter DLlist_prepend(DLlist_ptr self, const void* element);
// iter must be a cell, not the end.
DLiter DLlist_insert_after(DLlist_ptr self, DLiter iter, const void* element);
// Before the end iterator this appends.
DLiter DLlist_insert_before(DLlist_ptr self, DLiter iter, const void* element);
// Returns the iterator of the following cell.
DLiter DLlist_delete(DLlist_ptr self, DLiter iter, void** element);
void* DLlist_delete_first(DLlist_ptr self);
void* DLlist_delete_last(DLlist_ptr self);
int DLlist_get_size(const DLlist* self);
bool DLlist_is_empty(const DLlist* self);
DLiter DLlist_first(DLlist_ptr self);
DLiter DLlist_end(DLlist_ptr self);

inline DLiter DLiter_next(DLiter iter) {
  return iter->next;
}
inline DLiter DLiter_prev(DLiter iter) {
  return iter->prev;
}
inline void* DLiter_element(DLiter iter) {
  return iter->element;
}
inline bool DLiter_is_end(DLiter iter) {
  return iter->next == nullptr;
}
inline bool DLiter_is_first(DLiter iter) {
  return iter->prev == nullptr && iter->next != nullptr;
}

#define DLLIST_FOREACH(list, iter) \
  for (DLiter iter = DLlist_first(list); !DLiter_is_end(iter); iter = DLiter_next(iter))

#endif
