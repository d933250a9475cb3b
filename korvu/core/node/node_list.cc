// Lists of CONS cells. Every walk here is a loop, so lists of any length are
// safe; new cells are fresh and built front to back through a tail pointer.

#include "korvu/core/node/node.h"

namespace {

// Appends fresh cells at the end of a list under construction.
struct ListBuilder {
  NodeMgr_ptr mgr;
  // Head and tail are both null before the first add and both set after it; tail is the last cell,
  // so adding takes no walk.
  node_ptr head = nullptr;
  node_ptr tail = nullptr;

  explicit ListBuilder(NodeMgr_ptr m) : mgr(m) {}
  void add(node_ptr e) {
    node_ptr cell = NodeMgr_cons(mgr, e, nullptr);
    if (tail == nullptr) {
      head = cell;
    } else {
      setcdr(tail, cell);
    }
    tail = cell;
  }
};

}  // namespace

node_ptr new_list() {
  return nullptr;
}

node_ptr copy_list(NodeMgr_ptr mgr, node_ptr l) {
  ListBuilder b(mgr);
  for (; l != nullptr; l = cdr(l)) b.add(car(l));
  return b.head;
}

// Relinks the cells in place: a, b, c becomes c, b, a. The caller must go on with the result,
// since the old pointer now names the last cell.
node_ptr reverse(node_ptr l) {
  node_ptr result = nullptr;
  while (l != nullptr) {
    // Read before the link is overwritten, or the rest of the list would be lost.
    node_ptr next = cdr(l);
    setcdr(l, result);
    result = l;
    l = next;
  }
  return result;
}

// Builds new cells and leaves the argument as it was, unlike reverse.
node_ptr reverse_ns(NodeMgr_ptr mgr, node_ptr l) {
  node_ptr result = nullptr;
  for (; l != nullptr; l = cdr(l)) result = NodeMgr_cons(mgr, car(l), result);
  return result;
}

// Releases the cells but not the elements they hold.
void free_list(NodeMgr_ptr mgr, node_ptr l) {
  while (l != nullptr) {
    node_ptr next = cdr(l);
    NodeMgr_free_node(mgr, l);
    l = next;
  }
}

bool is_list_empty(node_ptr l) {
  return l == nullptr;
}

int llength(node_ptr l) {
  int n = 0;
  for (; l != nullptr; l = cdr(l)) ++n;
  return n;
}

bool in_list(node_ptr e, node_ptr l) {
  for (; l != nullptr; l = cdr(l)) {
    if (car(l) == e) return true;
  }
  return false;
}

// Returns the last element, not its cell. The list must not be empty, as the first test already
// reads through it.
node_ptr last(node_ptr l) {
  while (cdr(l) != nullptr) l = cdr(l);
  return car(l);
}

bool Node_is_conslist(node_ptr l) {
  for (; l != nullptr; l = cdr(l)) {
    if (node_get_type(l) != CONS) return false;
  }
  return true;
}

node_ptr Node_conslist_add(NodeMgr_ptr mgr, node_ptr l, node_ptr e) {
  return NodeMgr_cons(mgr, e, l);
}

// Drops all occurrences of e and frees every cell of the old list, so the caller must use the
// result and forget l.
node_ptr Node_conslist_remove(NodeMgr_ptr mgr, node_ptr l, node_ptr e) {
  ListBuilder b(mgr);
  while (l != nullptr) {
    node_ptr next = cdr(l);
    if (car(l) != e) b.add(car(l));
    NodeMgr_free_node(mgr, l);
    l = next;
  }
  return b.head;
}

// The list to remove comes first: s of b and l of a, b, c gives a, c. Order and duplicates of l
// are kept.
node_ptr node_subtract(NodeMgr_ptr mgr, node_ptr s, node_ptr l) {
  ListBuilder b(mgr);
  for (; l != nullptr; l = cdr(l)) {
    if (!in_list(car(l), s)) b.add(car(l));
  }
  return b.head;
}

// Joins in place: the result shares the cells of l2, and a non-empty l1 is changed. The two must
// not be the same non-empty list, or the links would form a ring.
node_ptr append(node_ptr l1, node_ptr l2) {
  if (l1 == nullptr) return l2;
  node_ptr p = l1;
  while (cdr(p) != nullptr) p = cdr(p);
  setcdr(p, l2);
  return l1;
}

node_ptr append_ns(NodeMgr_ptr mgr, node_ptr l1, node_ptr l2) {
  ListBuilder b(mgr);
  for (; l1 != nullptr; l1 = cdr(l1)) b.add(car(l1));
  for (; l2 != nullptr; l2 = cdr(l2)) b.add(car(l2));
  return b.head;
}

node_ptr map(NodeMgr_ptr mgr, NPFN fn, node_ptr l) {
  ListBuilder b(mgr);
  for (; l != nullptr; l = cdr(l)) b.add(fn(car(l)));
  return b.head;
}

node_ptr map_param(NodeMgr_ptr mgr, NPFNN fn, node_ptr l, node_ptr p) {
  ListBuilder b(mgr);
  for (; l != nullptr; l = cdr(l)) b.add(fn(car(l), p));
  return b.head;
}

// The first list sets the length of the result; further elements of the second are ignored.
node_ptr map2(NodeMgr_ptr mgr, NPFNN fn, node_ptr l1, node_ptr l2) {
  ListBuilder b(mgr);
  // A shorter second list gives null for the missing elements.
  for (; l1 != nullptr; l1 = cdr(l1)) {
    b.add(fn(car(l1), l2 == nullptr ? nullptr : car(l2)));
    if (l2 != nullptr) l2 = cdr(l2);
  }
  return b.head;
}

// The flag flips at each cell, so a, b, c, d gives a, c when it starts true and b, d when it
// starts false.
static node_ptr every_other(NodeMgr_ptr mgr, node_ptr l, bool take) {
  ListBuilder b(mgr);
  for (; l != nullptr; l = cdr(l), take = !take) {
    if (take) b.add(car(l));
  }
  return b.head;
}

// Positions count from one, so the first element is odd.
node_ptr odd_elements(NodeMgr_ptr mgr, node_ptr l) {
  return every_other(mgr, l, true);
}

node_ptr even_elements(NodeMgr_ptr mgr, node_ptr l) {
  return every_other(mgr, l, false);
}

// The link is read after fn returns, so fn must not free or relink the current cell.
void walk(VPFN fn, node_ptr l) {
  for (; l != nullptr; l = cdr(l)) fn(car(l));
}

void swap_nodes(node_ptr* a, node_ptr* b) {
  node_ptr t = *a;
  *a = *b;
  *b = t;
}
