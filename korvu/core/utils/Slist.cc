/*
 * Implements a stack of untyped pointers as a chain of cells drawn from one process-wide pool.
 * Adding an element takes a cell from the pool, while removing one or clearing a list puts cells
 * back, so a cell freed by one list may next serve another. Elements are compared by address,
 * never by content. Each operation that adds or drops cells also keeps size in step with the
 * chain.
 */
#include "korvu/core/utils/Slist.h"

#include "korvu/core/utils/UtilsIO.h"
#include "korvu/core/utils/list_merge_sort.h"
#include "korvu/core/utils/util.h"

// Cells come from a free list shared by every list of the process, refilled
// a block at a time: CNF conversion pushes and frees one cell per clause, in
// batches too large for the allocator's per-size caches. Blocks are kept for
// reuse: a process-wide pool, as the allocator is.
static const int kCellsPerBlock = 1024;
// Head of the pool, linked through the cells' own next fields; null before the first allocation
// and whenever the pool has run dry.
static Snode* free_cells = nullptr;

static Snode* slist_new_node(const void* element, Snode* next) {
  if (free_cells == nullptr) {
    Snode* block = ALLOC(Snode, kCellsPerBlock);
    for (int i = 0; i < kCellsPerBlock - 1; ++i) block[i].next = &block[i + 1];
    block[kCellsPerBlock - 1].next = nullptr;
    free_cells = block;
  }
  Snode* n = free_cells;
  free_cells = n->next;
  n->element = const_cast<void*>(element);
  n->next = next;
  return n;
}

// Overwrites n->next, so a caller walking a chain must read the successor first, as Slist_clear
// does.
static void free_node(Snode* n) {
  n->next = free_cells;
  free_cells = n;
}

Slist_ptr Slist_create() {
  Slist_ptr self = ALLOC(Slist, 1);
  self->size = 0;
  self->top = nullptr;
  return self;
}

void Slist_clear(Slist_ptr self) {
  Snode* next;
  for (Snode* n = self->top; n != nullptr; n = next) {
    next = n->next;
    free_node(n);
  }
  self->top = nullptr;
  self->size = 0;
}

void Slist_destroy(Slist_ptr self) {
  Slist_clear(self);
  MMfree(self);
}

void Slist_destroy_and_free_elements(Slist_ptr self, void (*fn)(void* element)) {
  // The cells stay linked until fn has seen them all; an element pushed twice is handed to fn
  // twice.
  for (Snode* n = self->top; n != nullptr; n = n->next) fn(n->element);
  Slist_destroy(self);
}

Slist_ptr Slist_copy(const Slist* self) {
  Slist_ptr copy = Slist_create();
  // tail is the address of the link to fill next, starting with the top field, so the copy keeps
  // the order without a special case for its first cell.
  Snode** tail = &copy->top;
  for (Snode* n = self->top; n != nullptr; n = n->next) {
    *tail = slist_new_node(n->element, nullptr);
    tail = &(*tail)->next;
  }
  copy->size = self->size;
  return copy;
}

Slist_ptr Slist_copy_reversed(const Slist* self) {
  Slist_ptr copy = Slist_create();
  for (Snode* n = self->top; n != nullptr; n = n->next) Slist_push(copy, n->element);
  return copy;
}

void Slist_reverse(Slist_ptr self) {
  Snode* reversed = nullptr;
  Snode* next;
  for (Snode* n = self->top; n != nullptr; n = next) {
    next = n->next;
    n->next = reversed;
    reversed = n;
  }
  self->top = reversed;
}

void Slist_push(Slist_ptr self, const void* element) {
  self->top = slist_new_node(element, self->top);
  ++self->size;
}

// The list must not be empty, since the top cell is read unconditionally.
void* Slist_pop(Slist_ptr self) {
  Snode* n = self->top;
  void* element = n->element;
  self->top = n->next;
  --self->size;
  free_node(n);
  return element;
}

void* Slist_top(const Slist* self) {
  return self->top->element;
}
int Slist_get_size(const Slist* self) {
  return self->size;
}
bool Slist_is_empty(const Slist* self) {
  return self->top == nullptr;
}

bool Slist_equals(const Slist* self, const Slist* other) {
  if (self == other) return true;
  if (self->size != other->size) return false;
  const Snode* a = self->top;
  const Snode* b = other->top;
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
    if (a->element != b->element) return false;
  }
  return a == nullptr && b == nullptr;
}

Siter Slist_first(const Slist* self) {
  return self->top;
}
Siter Slist_end(const Slist*) {
  return nullptr;
}

Siter Slist_find(const Slist* self, const void* element) {
  for (Snode* n = self->top; n != nullptr; n = n->next) {
    if (n->element == element) return n;
  }
  return nullptr;
}

bool Slist_contains(const Slist* self, const void* element) {
  return Slist_find(self, element) != nullptr;
}

bool Slist_remove(Slist_ptr self, const void* element) {
  bool removed = false;
  // link addresses the pointer that leads to the current cell, so unlinking at the top and in the
  // middle is the same store. After a removal it stays put and sees the successor next: removing A
  // from A, A, B leaves B and a size of 1.
  Snode** link = &self->top;
  while (*link != nullptr) {
    Snode* n = *link;
    if (n->element == element) {
      *link = n->next;
      free_node(n);
      --self->size;
      removed = true;
    } else {
      link = &n->next;
    }
  }
  return removed;
}

void Slist_append(Slist_ptr self, const Slist* other) {
  // Read other's chain before pushing, in case both are the same list.
  const Snode* n = other->top;
  const int count = other->size;
  for (int i = 0; i < count && n != nullptr; ++i, n = n->next) Slist_push(self, n->element);
}

void Slist_sort(Slist_ptr self, SlistCmpFun cmp, void* arg) {
  Snode* tail;
  // Only the order changes, so size is left alone; the reported tail is dropped because a list
  // records just its top.
  self->top = list_merge_sort(self->top, cmp, arg, &tail);
}

void Slist_print(const Slist* self, MasterPrinter_ptr printer, SlistPrintFun fn, FILE* file,
                 void* arg) {
  for (Snode* n = self->top; n != nullptr; n = n->next) {
    if (fn != nullptr) {
      fn(file, n->element, arg);
    } else {
      UtilsIO_print_node(printer, file, static_cast<node_ptr>(n->element));
    }
    fputc('\n', file);
  }
}
