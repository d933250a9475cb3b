// Slist: a singly linked stack of untyped pointers (push and pop at the top)
// with a size. Iteration runs from the top, the most recently pushed element,
// downwards. The list never owns its elements.
#ifndef KORVU_CORE_UTILS_SLIST_H
#define KORVU_CORE_UTILS_SLIST_H

#include <cstdio>

#include "korvu/core/utils/node_fwd.h"

typedef struct Snode_TAG {
  void* element;
  struct Snode_TAG* next;
} Snode;

typedef struct Slist_TAG {
  int size;
  Snode* top;
} Slist;
typedef Slist* Slist_ptr;

// A node of the list; null at the end.
typedef Snode* Siter;

#define SLIST(x) (reinterpret_cast<Slist_ptr>(x))

typedef int (*SlistCmpFun)(void* a, void* b, void* arg);
typedef void (*SlistPrintFun)(FILE* file, void* element, void* arg);

Slist_ptr Slist_create();
void Slist_destroy(Slist_ptr self);
void Slist_destroy_and_free_elements(Slist_ptr self, void (*fn)(void* element));
void Slist_clear(Slist_ptr self);
Slist_ptr Slist_copy(const Slist* self);
Slist_ptr Slist_copy_reversed(const Slist* self);
void Slist_reverse(Slist_ptr self);
void Slist_push(Slist_ptr self, const void* element);
void* Slist_pop(Slist_ptr self);
void* Slist_top(const Slist* self);
int Slist_get_size(const Slist* self);
bool Slist_is_empty(const Slist* self);
bool Slist_equals(const Slist* self, const Slist* other);
Siter Slist_first(const Slist* self);
Siter Slist_end(const Slist* self);
Siter Slist_find(const Slist* self, const void* element);
bool Slist_contains(const Slist* self, const void* element);
bool Slist_remove(Slist_ptr self, const void* element);
// Pushes the elements of other in its iteration order: they end up on top of
// self in reverse order.
void Slist_append(Slist_ptr self, const Slist* other);
// Stable.
void Slist_sort(Slist_ptr self, SlistCmpFun cmp, void* arg);
// Each element through fn, or printed as an expression node when fn is null;
// each followed by a newline.
void Slist_print(const Slist* self, MasterPrinter_ptr printer, SlistPrintFun fn, FILE* file,
                 void* arg);

inline Siter Siter_next(Siter iter) {
  return iter->next;
}
inline bool Siter_is_end(Siter iter) {
  return iter == nullptr;
}
inline bool Siter_is_last(Siter iter) {
  return iter->next == nullptr;
}
inline void* Siter_element(Siter iter) {
  return iter->element;
}

#define SLIST_FOREACH(list, iter) \
  for (Siter iter = Slist_first(list); !Siter_is_end(iter); iter = Siter_next(iter))

#endif
