// Olist: a singly linked list of untyped pointers with first, last and size.
// An iterator is the address of the link that points at the current node, so
// nodes can be inserted and deleted at an iterator without a back pointer.
// The list never owns its elements.
#ifndef KORVU_CORE_UTILS_OLIST_H
#define KORVU_CORE_UTILS_OLIST_H

#include <cstdio>

#include "korvu/core/utils/node_fwd.h"

typedef struct Onode_TAG {
  void* element;
  struct Onode_TAG* next;
} Onode;
typedef Onode* Onode_ptr;

typedef struct Olist_TAG {
  Onode_ptr first;  // first member: the record's address is an iterator at the first node
  Onode_ptr last;
  int size;
} Olist;
typedef Olist* Olist_ptr;

typedef struct Oiter_TAG {
  Onode_ptr* node;  // the link that points at the current node
} Oiter;

#define OLIST(x) (reinterpret_cast<Olist_ptr>(x))

// Three-way comparison of two elements, with the caller's argument.
typedef int (*OlistCmpFun)(void* a, void* b, void* arg);

Olist_ptr Olist_create();
void Olist_destroy(Olist_ptr self);
Olist_ptr Olist_copy(const Olist* self);
Olist_ptr Olist_copy_reversed(const Olist* self);
Olist_ptr Olist_copy_without_element(const Olist* self, const void* element);
void Olist_append(Olist_ptr self, const void* element);
void Olist_prepend(Olist_ptr self, const void* element);
Oiter Olist_insert_after(Olist_ptr self, Oiter iter, const void* element);
Oiter Olist_insert_before(Olist_ptr self, Oiter iter, const void* element);
Oiter Olist_delete(Olist_ptr self, Oiter iter, void** element);
void* Olist_delete_first(Olist_ptr self);
bool Olist_remove(Olist_ptr self, const void* element);
bool Olist_contains(const Olist* self, const void* element);
int Olist_get_size(const Olist* self);
bool Olist_is_empty(const Olist* self);
Oiter Olist_first(Olist_ptr self);
Oiter Olist_end(Olist_ptr self);
Oiter Olist_last(Olist_ptr self);
bool Olist_iter_is_first(const Olist* self, Oiter iter);
bool Olist_iter_is_last(const Olist* self, Oiter iter);
void Olist_reverse(Olist_ptr self);
void Olist_concat(Olist_ptr self, const Olist* other);
void Olist_move(Olist_ptr src, Olist_ptr dst, Oiter iter);
void Olist_move_all(Olist_ptr src, Olist_ptr dst);
void Olist_clean(Olist_ptr self);
// Stable.
void Olist_sort(Olist_ptr self, OlistCmpFun cmp, void* arg);
void Olist_map(Olist_ptr self, void (*fn)(void* element));
void Olist_print_node(const Olist* self, MasterPrinter_ptr printer, FILE* file);

inline bool Oiter_is_end(Oiter iter) {
  return *iter.node == nullptr;
}
inline Oiter Oiter_next(Oiter iter) {
  return Oiter{&(*iter.node)->next};
}
inline void* Oiter_element(Oiter iter) {
  return (*iter.node)->element;
}
inline void Oiter_set_element(Oiter iter, const void* element) {
  (*iter.node)->element = const_cast<void*>(element);
}

#define OLIST_FOREACH(list, iter) \
  for (Oiter iter = Olist_first(list); !Oiter_is_end(iter); iter = Oiter_next(iter))

#endif
