/*
 * Keeps a chain of heap nodes reachable from both ends, and edits it through links: an iterator
 * holds the address of the pointer that leads to a node, so splicing means overwriting that
 * pointer. Operations that change the chain also keep two facts true: first and last are both null
 * exactly when the list is empty, and size equals the number of nodes. The copying and
 * concatenating functions build new nodes through append and prepend, while the move functions
 * hand over existing ones.
 */
#include "korvu/core/utils/Olist.h"

#include <cstddef>

#include "korvu/core/utils/UtilsIO.h"
#include "korvu/core/utils/list_merge_sort.h"
#include "korvu/core/utils/util.h"

static Onode_ptr new_node(const void* element, Onode_ptr next) {
  Onode_ptr n = ALLOC(Onode, 1);
  n->element = const_cast<void*>(element);
  n->next = next;
  return n;
}

// The node whose next field is the given link.
static Onode_ptr node_of_link(Onode_ptr* link) {
  // Valid only when the link is the next field of a node. The list's own first field is not inside
  // a node, so callers must rule it out before coming here.
  return reinterpret_cast<Onode_ptr>(reinterpret_cast<char*>(link) - offsetof(Onode, next));
}

Olist_ptr Olist_create() {
  Olist_ptr self = ALLOC(Olist, 1);
  self->first = nullptr;
  self->last = nullptr;
  self->size = 0;
  return self;
}

void Olist_clean(Olist_ptr self) {
  Onode_ptr next;
  for (Onode_ptr n = self->first; n != nullptr; n = next) {
    // The successor is read before the node is freed; the record itself survives and can be filled
    // again.
    next = n->next;
    MMfree(n);
  }
  self->first = nullptr;
  self->last = nullptr;
  self->size = 0;
}

void Olist_destroy(Olist_ptr self) {
  Olist_clean(self);
  MMfree(self);
}

Olist_ptr Olist_copy(const Olist* self) {
  Olist_ptr copy = Olist_create();
  for (Onode_ptr n = self->first; n != nullptr; n = n->next) Olist_append(copy, n->element);
  return copy;
}

Olist_ptr Olist_copy_reversed(const Olist* self) {
  Olist_ptr copy = Olist_create();
  for (Onode_ptr n = self->first; n != nullptr; n = n->next) Olist_prepend(copy, n->element);
  return copy;
}

// Drops every occurrence of the pointer, compared by identity, and keeps the order of the rest.
Olist_ptr Olist_copy_without_element(const Olist* self, const void* element) {
  Olist_ptr copy = Olist_create();
  for (Onode_ptr n = self->first; n != nullptr; n = n->next) {
    if (n->element != element) Olist_append(copy, n->element);
  }
  return copy;
}

void Olist_append(Olist_ptr self, const void* element) {
  Onode_ptr n = new_node(element, nullptr);
  if (self->last != nullptr) {
    self->last->next = n;
  } else {
    self->first = n;
  }
  self->last = n;
  ++self->size;
}

void Olist_prepend(Olist_ptr self, const void* element) {
  self->first = new_node(element, self->first);
  if (self->last == nullptr) self->last = self->first;
  ++self->size;
}

// The iterator must be at a node, not at the end, since that node is dereferenced. The result is
// an iterator at the new node.
Oiter Olist_insert_after(Olist_ptr self, Oiter iter, const void* element) {
  Onode_ptr current = *iter.node;
  Onode_ptr n = new_node(element, current->next);
  current->next = n;
  if (n->next == nullptr) self->last = n;
  ++self->size;
  return Oiter{&current->next};
}

// Also accepts the end iterator, where it appends. The returned iterator is the same link, which
// now leads to the new node, with the former current node after it.
Oiter Olist_insert_before(Olist_ptr self, Oiter iter, const void* element) {
  Onode_ptr n = new_node(element, *iter.node);
  *iter.node = n;
  if (n->next == nullptr) self->last = n;
  ++self->size;
  return iter;
}

// The link is redirected past the node, so the returned iterator is already at the successor and a
// loop must not advance again after deleting.
Oiter Olist_delete(Olist_ptr self, Oiter iter, void** element) {
  Onode_ptr n = *iter.node;
  *iter.node = n->next;
  if (element != nullptr) *element = n->element;
  if (n == self->last) {
    // With A, B, C and the iterator at C, the link is B's next field, so last becomes B. If the
    // link is first, the only node is going and last becomes null.
    self->last = iter.node == &self->first ? nullptr : node_of_link(iter.node);
  }
  MMfree(n);
  --self->size;
  return iter;
}

// The list must not be empty: the delete dereferences the first node.
void* Olist_delete_first(Olist_ptr self) {
  void* element;
  Olist_delete(self, Olist_first(self), &element);
  return element;
}

bool Olist_remove(Olist_ptr self, const void* element) {
  bool removed = false;
  Oiter it = Olist_first(self);
  while (!Oiter_is_end(it)) {
    if (Oiter_element(it) == element) {
      it = Olist_delete(self, it, nullptr);
      removed = true;
    } else {
      it = Oiter_next(it);
    }
  }
  return removed;
}

bool Olist_contains(const Olist* self, const void* element) {
  for (Onode_ptr n = self->first; n != nullptr; n = n->next) {
    if (n->element == element) return true;
  }
  return false;
}

int Olist_get_size(const Olist* self) {
  return self->size;
}
bool Olist_is_empty(const Olist* self) {
  return self->first == nullptr;
}

Oiter Olist_first(Olist_ptr self) {
  return Oiter{&self->first};
}

// The link that holds the terminating null: the last node's next field, or first in an empty list.
// Inserting before it appends.
Oiter Olist_end(Olist_ptr self) {
  return Oiter{self->last != nullptr ? &self->last->next : &self->first};
}

// An iterator at the last node: the last field holds a pointer to it too.
Oiter Olist_last(Olist_ptr self) {
  return Oiter{self->last != nullptr ? &self->last : &self->first};
}

bool Olist_iter_is_first(const Olist* self, Oiter iter) {
  // The null test keeps an end iterator on an empty list from matching, as both sides would be
  // null.
  return *iter.node != nullptr && *iter.node == self->first;
}

bool Olist_iter_is_last(const Olist* self, Oiter iter) {
  return *iter.node != nullptr && *iter.node == self->last;
}

void Olist_reverse(Olist_ptr self) {
  Onode_ptr reversed = nullptr;
  Onode_ptr next;
  for (Onode_ptr n = self->first; n != nullptr; n = next) {
    next = n->next;
    n->next = reversed;
    reversed = n;
  }
  // The old head ends up as the tail, so it must be saved before first is overwritten.
  self->last = self->first;
  self->first = reversed;
}

void Olist_concat(Olist_ptr self, const Olist* other) {
  for (Onode_ptr n = other->first; n != nullptr; n = n->next) Olist_append(self, n->element);
}

// Splices all nodes of src into dst before the iterator, which must belong to dst, in constant
// time and without allocating. Moving X, Y before B in A, B gives A, X, Y, B and leaves src empty
// but usable.
void Olist_move(Olist_ptr src, Olist_ptr dst, Oiter iter) {
  if (src->first == nullptr) return;
  Onode_ptr following = *iter.node;
  src->last->next = following;
  *iter.node = src->first;
  if (following == nullptr) dst->last = src->last;
  dst->size += src->size;
  src->first = nullptr;
  src->last = nullptr;
  src->size = 0;
}

void Olist_move_all(Olist_ptr src, Olist_ptr dst) {
  Olist_move(src, dst, Olist_end(dst));
}

void Olist_sort(Olist_ptr self, OlistCmpFun cmp, void* arg) {
  self->first = list_merge_sort(self->first, cmp, arg, &self->last);
}

void Olist_map(Olist_ptr self, void (*fn)(void* element)) {
  // The next field is read after the call, so fn must not delete the node it is visiting.
  for (Onode_ptr n = self->first; n != nullptr; n = n->next) fn(n->element);
}

void Olist_print_node(const Olist* self, MasterPrinter_ptr printer, FILE* file) {
  for (Onode_ptr n = self->first; n != nullptr; n = n->next) {
    UtilsIO_print_node(printer, file, static_cast<node_ptr>(n->element));
    if (n->next != nullptr) fputs(", ", file);
  }
}
