#include "korvu/core/utils/NodeList.h"

#include <cstdint>
#include <cstdlib>

#include "korvu/core/utils/Stack.h"
#include "korvu/core/utils/UtilsIO.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"

typedef struct Link_TAG {
  struct Link_TAG* prev;
  struct Link_TAG* next;
  node_ptr element;
} Link;

typedef struct NodeList_TAG {
  Link* first;
  Link* last;
  uint64_t length;
  // element -> occurrences (a 32-bit count), entries never deleted; made
  // only once the list grows past kScanLength, since most lists stay short
  // and a table costs an allocation of its bins.
  hash_ptr counts;
} NodeList;

// Up to this length a scan of the cells answers membership.
static const uint64_t kScanLength = 8;

// The cell pool shared by every list of the process (process-wide, as the
// allocator is): free cells linked through next, and the blocks they were
// carved from.
static const int kCellsPerChunk = 1024;
static Link* pool = nullptr;
static Stack_ptr chunks = nullptr;
static uint64_t reference_counter = 0;

static Link* take_cell(node_ptr element) {
  if (pool == nullptr) {
    Link* block = ALLOC(Link, kCellsPerChunk);
    Stack_push(chunks, block);
    for (int i = 0; i < kCellsPerChunk - 1; ++i) block[i].next = &block[i + 1];
    block[kCellsPerChunk - 1].next = nullptr;
    pool = block;
  }
  Link* cell = pool;
  pool = cell->next;
  cell->prev = nullptr;
  cell->next = nullptr;
  cell->element = element;
  return cell;
}

static void give_back_cell(Link* cell) {
  cell->next = pool;
  pool = cell;
}

static inline int count_of(NodeList* self, node_ptr element) {
  if (self->counts == nullptr) {
    int count = 0;
    for (Link* c = self->first; c != nullptr; c = c->next) count += c->element == element;
    return count;
  }
  void* value;
  return st_lookup(self->counts, element, &value)
             ? static_cast<int>(reinterpret_cast<intptr_t>(value))
             : 0;
}

static inline void bump_count(hash_ptr counts, node_ptr element, int delta) {
  void** slot;
  st_find_or_add(counts, element, &slot);
  const int count = static_cast<int>(reinterpret_cast<intptr_t>(*slot)) + delta;
  *slot = reinterpret_cast<void*>(static_cast<intptr_t>(count));
}

// Called once the cell is linked in (delta 1) or unlinked (delta -1).
static inline void add_to_count(NodeList* self, node_ptr element, int delta) {
  if (self->counts != nullptr) {
    bump_count(self->counts, element, delta);
    return;
  }
  if (self->length <= kScanLength) return;
  self->counts = new_assoc();
  for (Link* c = self->first; c != nullptr; c = c->next) bump_count(self->counts, c->element, 1);
}

// Links a new cell between prev and next (either may be null: the ends).
static void link_between(NodeList* self, Link* prev, Link* next, node_ptr element) {
  Link* cell = take_cell(element);
  cell->prev = prev;
  cell->next = next;
  if (prev != nullptr) {
    prev->next = cell;
  } else {
    self->first = cell;
  }
  if (next != nullptr) {
    next->prev = cell;
  } else {
    self->last = cell;
  }
  ++self->length;
  add_to_count(self, element, 1);
}

NodeList_ptr NodeList_create() {
  if (reference_counter == 0) {
    pool = nullptr;
    chunks = Stack_create();
  }
  ++reference_counter;
  NodeList* self = ALLOC(NodeList, 1);
  self->first = nullptr;
  self->last = nullptr;
  self->length = 0;
  self->counts = nullptr;
  return self;
}

NodeList_ptr NodeList_create_from_element(node_ptr element) {
  NodeList_ptr self = NodeList_create();
  NodeList_append(self, element);
  return self;
}

NodeList_ptr NodeList_copy(NodeList_ptr self) {
  NodeList_ptr copy = NodeList_create();
  for (Link* c = self->first; c != nullptr; c = c->next) NodeList_append(copy, c->element);
  return copy;
}

NodeList_ptr NodeList_map(NodeList_ptr self, NodeListMapFun fn) {
  NodeList_ptr result = NodeList_create();
  for (Link* c = self->first; c != nullptr; c = c->next) NodeList_append(result, fn(c->element));
  return result;
}

NodeList_ptr NodeList_filter(NodeList_ptr self, NodeListPredFun pred) {
  NodeList_ptr result = NodeList_create();
  for (Link* c = self->first; c != nullptr; c = c->next) {
    if (pred(c->element)) NodeList_append(result, c->element);
  }
  return result;
}

void NodeList_destroy(NodeList_ptr self) {
  --reference_counter;
  if (reference_counter == 0) {
    // The last list: every cell of the process goes back at once.
    while (!Stack_is_empty(chunks)) MMfree(Stack_pop(chunks));
    Stack_destroy(chunks);
    chunks = nullptr;
    pool = nullptr;
  } else {
    Link* next;
    for (Link* c = self->first; c != nullptr; c = next) {
      next = c->next;
      give_back_cell(c);
    }
  }
  if (self->counts != nullptr) free_assoc(self->counts);
  MMfree(self);
}

void NodeList_append(NodeList_ptr self, node_ptr element) {
  link_between(self, self->last, nullptr, element);
}

void NodeList_prepend(NodeList_ptr self, node_ptr element) {
  link_between(self, nullptr, self->first, element);
}

void NodeList_insert_before(NodeList_ptr self, ListIter_ptr iter, node_ptr element) {
  if (iter == nullptr) {
    NodeList_append(self, element);
  } else {
    link_between(self, iter->prev, iter, element);
  }
}

void NodeList_insert_after(NodeList_ptr self, ListIter_ptr iter, node_ptr element) {
  link_between(self, iter, iter->next, element);
}

node_ptr NodeList_remove_elem_at(NodeList_ptr self, ListIter_ptr iter) {
  if (iter->prev != nullptr) {
    iter->prev->next = iter->next;
  } else {
    self->first = iter->next;
  }
  if (iter->next != nullptr) {
    iter->next->prev = iter->prev;
  } else {
    self->last = iter->prev;
  }
  node_ptr element = iter->element;
  give_back_cell(iter);
  add_to_count(self, element, -1);
  --self->length;
  return element;
}

int NodeList_remove_elems(NodeList_ptr self, NodeList_ptr other, NodeListRemoveFun fn, void* arg) {
  if (NodeList_is_empty(other)) return 0;
  int removed = 0;
  Link* next;
  for (Link* c = self->first; c != nullptr; c = next) {
    next = c->next;
    if (count_of(other, c->element) == 0) continue;
    node_ptr element = NodeList_remove_elem_at(self, c);
    ++removed;
    if (fn != nullptr && !fn(element, arg)) break;
  }
  return removed;
}

uint64_t NodeList_get_length(NodeList_ptr self) {
  return self->length;
}
bool NodeList_is_empty(NodeList_ptr self) {
  return self->length == 0;
}
bool NodeList_belongs_to(NodeList_ptr self, node_ptr element) {
  return count_of(self, element) != 0;
}
int NodeList_count_elem(NodeList_ptr self, node_ptr element) {
  return count_of(self, element);
}

ListIter_ptr NodeList_get_first_iter(NodeList_ptr self) {
  return self->first;
}
ListIter_ptr ListIter_get_next(ListIter_ptr iter) {
  return iter->next;
}
bool ListIter_is_end(ListIter_ptr iter) {
  return iter == nullptr;
}
ListIter_ptr ListIter_get_end() {
  return nullptr;
}
node_ptr NodeList_get_elem_at(NodeList_ptr, ListIter_ptr iter) {
  return iter->element;
}

int NodeList_foreach(NodeList_ptr self, NodeListForeachFun fn, void* arg) {
  int calls = 0;
  Link* next;
  // The next cell is read first, so fn may remove the cell it is given.
  for (Link* c = self->first; c != nullptr; c = next) {
    next = c->next;
    ++calls;
    if (!fn(self, c, arg)) break;
  }
  return calls;
}

ListIter_ptr NodeList_search(NodeList_ptr self, NodeListSearchFun pred, void* arg) {
  if (pred != nullptr) {
    for (Link* c = self->first; c != nullptr; c = c->next) {
      if (pred(c->element, arg)) return c;
    }
    return nullptr;
  }
  node_ptr wanted = static_cast<node_ptr>(arg);
  if (count_of(self, wanted) == 0) return nullptr;
  for (Link* c = self->first; c != nullptr; c = c->next) {
    if (c->element == wanted) return c;
  }
  return nullptr;
}

void NodeList_reverse(NodeList_ptr self) {
  for (Link* c = self->first; c != nullptr;) {
    Link* next = c->next;
    c->next = c->prev;
    c->prev = next;
    c = next;
  }
  Link* first = self->first;
  self->first = self->last;
  self->last = first;
}

void NodeList_concat(NodeList_ptr self, NodeList_ptr other) {
  // Bounded by the length, so concatenating a list to itself terminates.
  uint64_t n = other->length;
  for (Link* c = other->first; n > 0; c = c->next, --n) NodeList_append(self, c->element);
}

void NodeList_concat_unique(NodeList_ptr self, NodeList_ptr other) {
  uint64_t n = other->length;
  for (Link* c = other->first; n > 0; c = c->next, --n) {
    if (count_of(self, c->element) == 0) NodeList_append(self, c->element);
  }
}

void NodeList_sort(NodeList_ptr self, int (*cmp)(const void*, const void*)) {
  const uint64_t n = self->length;
  if (n <= 1) return;
  node_ptr* slots = ALLOC(node_ptr, n);
  for (uint64_t i = 0; i < n; ++i) slots[i] = NodeList_remove_elem_at(self, self->first);
  qsort(slots, n, sizeof(node_ptr), cmp);
  for (uint64_t i = n; i > 0; --i) NodeList_prepend(self, slots[i - 1]);
  MMfree(slots);
}

void NodeList_print_nodes(NodeList_ptr self, MasterPrinter_ptr printer, FILE* file) {
  for (Link* c = self->first; c != nullptr; c = c->next) {
    UtilsIO_print_node(printer, file, c->element);
    fputc(' ', file);
  }
}
