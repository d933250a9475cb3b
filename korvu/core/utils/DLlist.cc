/*
 * Implements the linked list by routing insertions through link_between and removals of single
 * cells through DLlist_delete, so the link rules are kept in two places. The header record stands
 * in as the cell after the last one, which spares both routines a special case at the back; only
 * the front, where prev is null, needs one. Copies share the element pointers.
 */
#include "korvu/core/utils/DLlist.h"

#include <cstdint>
#include <utility>

#include "korvu/core/utils/util.h"

// Freed cells and records get their links overwritten first, so a stale
// iterator fails loudly instead of walking reused memory.
static DLnode* const kPoison = reinterpret_cast<DLnode*>(static_cast<uintptr_t>(1));

static void free_cell(DLnode* cell) {
  cell->prev = kPoison;
  cell->next = kPoison;
  MMfree(cell);
}

DLlist_ptr DLlist_create() {
  DLlist_ptr self = ALLOC(DLlist, 1);
  self->head.element = nullptr;
  self->head.prev = nullptr;
  self->head.next = nullptr;
  // An empty list points at its own record, so a loop from first to the record ends at once.
  self->first = &self->head;
  self->size = 0;
  return self;
}

void DLlist_destroy(DLlist_ptr self) {
  DLnode* next;
  for (DLnode* c = self->first; c != &self->head; c = next) {
    // Read before the cell is freed, since free_cell overwrites the links.
    next = c->next;
    free_cell(c);
  }
  self->head.prev = kPoison;
  self->head.next = kPoison;
  self->first = kPoison;
  self->size = -1;
  MMfree(self);
}

// Links a new cell between prev (null at the front) and next (the record at
// the back).
static DLiter link_between(DLlist_ptr self, DLnode* prev, DLnode* next, const void* element) {
  DLnode* cell = ALLOC(DLnode, 1);
  cell->element = const_cast<void*>(element);
  cell->prev = prev;
  cell->next = next;
  if (prev != nullptr) {
    prev->next = cell;
  } else {
    self->first = cell;
  }
  // Appending to an empty list takes both special paths: prev is null, so first becomes the cell,
  // and next is the record, so its prev does too.
  next->prev = cell;  // for the record, this updates the last cell
  ++self->size;
  return cell;
}

DLiter DLlist_append(DLlist_ptr self, const void* element) {
  return link_between(self, self->head.prev, &self->head, element);
}

DLiter DLlist_prepend(DLlist_ptr self, const void* element) {
  return link_between(self, nullptr, self->first, element);
}

DLiter DLlist_insert_after(DLlist_ptr self, DLiter iter, const void* element) {
  return link_between(self, iter, iter->next, element);
}

DLiter DLlist_insert_before(DLlist_ptr self, DLiter iter, const void* element) {
  return link_between(self, iter->prev, iter, element);
}

// iter must be a cell of this list, not the end, and is invalid afterwards. Continue a loop with
// the returned iterator. element may be null when the value is not wanted.
DLiter DLlist_delete(DLlist_ptr self, DLiter iter, void** element) {
  DLnode* prev = iter->prev;
  DLnode* next = iter->next;
  if (prev != nullptr) {
    prev->next = next;
  } else {
    self->first = next;
  }
  next->prev = prev;
  if (element != nullptr) *element = iter->element;
  free_cell(iter);
  --self->size;
  return next;
}

// The list must not be empty, because first would then be the record, which is not a cell.
void* DLlist_delete_first(DLlist_ptr self) {
  void* element;
  DLlist_delete(self, self->first, &element);
  return element;
}

void* DLlist_delete_last(DLlist_ptr self) {
  void* element;
  DLlist_delete(self, self->head.prev, &element);
  return element;
}

DLlist_ptr DLlist_copy(const DLlist* self) {
  DLlist_ptr copy = DLlist_create();
  for (const DLnode* c = self->first; c != &self->head; c = c->next) {
    DLlist_append(copy, c->element);
  }
  return copy;
}

DLlist_ptr DLlist_copy_reversed(const DLlist* self) {
  DLlist_ptr copy = DLlist_create();
  for (const DLnode* c = self->first; c != &self->head; c = c->next) {
    // Prepending in forward order turns 1, 2, 3 into 3, 2, 1.
    DLlist_prepend(copy, c->element);
  }
  return copy;
}

// Relinks the cells in place, so iterators keep their elements.
void DLlist_reverse(DLlist_ptr self) {
  if (self->size < 2) return;
  DLnode* const end = &self->head;
  DLnode* old_first = self->first;
  DLnode* old_last = end->prev;
  for (DLnode* c = old_first; c != end;) {
    DLnode* next = c->next;
    // The ends use different markers, null in front and the record behind, so they are translated
    // while swapping: the old first cell gets the record as next and the old last cell gets null
    // as prev.
    c->next = c->prev != nullptr ? c->prev : end;
    c->prev = next != end ? next : nullptr;
    c = next;
  }
  self->first = old_last;
  end->prev = old_first;
}

int DLlist_get_size(const DLlist* self) {
  return self->size;
}
bool DLlist_is_empty(const DLlist* self) {
  return self->size == 0;
}
DLiter DLlist_first(DLlist_ptr self) {
  return self->first;
}
DLiter DLlist_end(DLlist_ptr self) {
  return &self->head;
}
