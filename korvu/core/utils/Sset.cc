/*
 * Keeps an ordered map as an AVL tree, in which the heights of a node's two subtrees differ by at
 * most one. Lookups walk down from the root using compare. An insertion or deletion changes links
 * at one place, then a retrace climbs the parent links, updating balances and rotating where a
 * node leans by two. Nodes are relinked rather than having their keys moved, so iterators to other
 * nodes survive both operations.
 */
#include "korvu/core/utils/Sset.h"

#include "korvu/core/utils/util.h"

// Balance as stored in the two low bits of the parent word.
static const uintptr_t kBalanceMask = 3;

// Nodes must be aligned to at least four bytes, which leaves the two low bits of an address free
// for the balance.
static inline Ssnode* parent_of(const Ssnode* n) {
  return reinterpret_cast<Ssnode*>(n->parent & ~kBalanceMask);
}

// -1 left taller, 0 even, +1 right taller.
static inline int balance_of(const Ssnode* n) {
  const uintptr_t b = n->parent & kBalanceMask;
  return b == 3 ? -1 : static_cast<int>(b);
}

static inline void set_parent(Ssnode* n, Ssnode* p) {
  n->parent = reinterpret_cast<uintptr_t>(p) | (n->parent & kBalanceMask);
}

static inline void set_balance(Ssnode* n, int b) {
  // Masking stores -1 as 3, which balance_of turns back into -1. Only -1, 0 and 1 may be stored.
  n->parent = (n->parent & ~kBalanceMask) | (static_cast<uintptr_t>(b) & kBalanceMask);
}

static inline int compare(const Sset* s, Sset_key a, Sset_key b) {
  if (s->cmp != nullptr) return s->cmp(a, b);
  // Without cmp, keys that differ only above their low 32 bits count as equal.
  const int32_t x = static_cast<int32_t>(reinterpret_cast<uintptr_t>(a));
  const int32_t y = static_cast<int32_t>(reinterpret_cast<uintptr_t>(b));
  // Two comparisons cannot overflow, as a subtraction would for 2147483647 and -1.
  return (x > y) - (x < y);
}

// Makes child take old's place under old's parent (or as the root).
static void replace_child(Sset_ptr s, Ssnode* parent, Ssnode* old, Ssnode* child) {
  if (parent == nullptr) {
    s->root = child;
  } else if (parent->left == old) {
    parent->left = child;
  } else {
    parent->right = child;
  }
  if (child != nullptr) set_parent(child, parent);
}

// Rotations relink only; the callers set the balances.
static Ssnode* rotate_left(Sset_ptr s, Ssnode* n) {
  Ssnode* r = n->right;
  Ssnode* p = parent_of(n);
  n->right = r->left;
  if (r->left != nullptr) set_parent(r->left, n);
  r->left = n;
  set_parent(n, r);
  replace_child(s, p, n, r);
  return r;
}

static Ssnode* rotate_right(Sset_ptr s, Ssnode* n) {
  Ssnode* l = n->left;
  Ssnode* p = parent_of(n);
  n->left = l->right;
  if (l->right != nullptr) set_parent(l->right, n);
  l->right = n;
  set_parent(n, l);
  replace_child(s, p, n, l);
  return l;
}

// Double rotation at g whose child c leans the other way; x, the inner
// grandchild, becomes the root of the subtree. dir is +1 when g is right
// heavy. Returns x with balance 0.
static Ssnode* rotate_double(Sset_ptr s, Ssnode* g, int dir) {
  Ssnode* c = dir > 0 ? g->right : g->left;
  Ssnode* x = dir > 0 ? c->left : c->right;
  const int bx = balance_of(x);
  if (dir > 0) {
    rotate_right(s, c);
    rotate_left(s, g);
    // x's subtrees are shared out between g and c. For dir = 1, g receives the left one and c the
    // right one: with bx = 1 the left is shorter, so g ends at -1 and c at 0; with bx = -1, g ends
    // at 0 and c at 1.
    set_balance(g, bx > 0 ? -1 : 0);
    set_balance(c, bx < 0 ? 1 : 0);
  } else {
    rotate_left(s, c);
    rotate_right(s, g);
    set_balance(g, bx < 0 ? 1 : 0);
    set_balance(c, bx > 0 ? -1 : 0);
  }
  set_balance(x, 0);
  return x;
}

static void retrace_insert(Sset_ptr s, Ssnode* n) {
  for (Ssnode* p = parent_of(n); p != nullptr; n = p, p = parent_of(n)) {
    const int b = balance_of(p) + (n == p->left ? -1 : 1);
    if (b == 0) {
      // The insertion filled p's shorter side, so p's height is unchanged and no ancestor is
      // affected.
      set_balance(p, 0);
      return;
    }
    if (b == 1 || b == -1) {
      set_balance(p, b);
      continue;
    }
    // b is +-2 and n is the taller child.
    if (balance_of(n) == b / 2) {
      if (b > 0) {
        rotate_left(s, p);
      } else {
        rotate_right(s, p);
      }
      set_balance(p, 0);
      set_balance(n, 0);
    } else {
      rotate_double(s, p, b / 2);
    }
    // The rotation restores the height the subtree had before the insertion, so one repair is
    // enough.
    return;
  }
}

// p's subtree on the given side (-1 left, +1 right) became one shorter.
static void retrace_delete(Sset_ptr s, Ssnode* p, int side) {
  while (p != nullptr) {
    // A loss on the right (side = 1) lowers the balance and one on the left raises it: a p at 1
    // that shrinks on the left reaches 2 and needs a rotation.
    const int b = balance_of(p) - side;
    Ssnode* top;
    if (b == 1 || b == -1) {
      set_balance(p, b);
      return;  // height unchanged
    }
    if (b == 0) {
      // p leaned towards the side that shrank, so its whole subtree is now one shorter and the
      // climb goes on.
      set_balance(p, 0);
      top = p;
    } else {
      const int dir = b / 2;  // the taller side
      Ssnode* c = dir > 0 ? p->right : p->left;
      const int bc = balance_of(c);
      if (bc == -dir) {
        top = rotate_double(s, p, dir);
      } else {
        if (dir > 0) {
          rotate_left(s, p);
        } else {
          rotate_right(s, p);
        }
        if (bc == 0) {
          // Both still lean: the subtree keeps its height.
          set_balance(p, dir);
          set_balance(c, -dir);
          return;
        }
        set_balance(p, 0);
        set_balance(c, 0);
        top = c;
      }
    }
    Ssnode* parent = parent_of(top);
    if (parent == nullptr) return;
    side = parent->left == top ? -1 : 1;
    p = parent;
  }
}

static Ssnode* new_node(Sset_key key, void* element, Ssnode* parent) {
  Ssnode* n = ALLOC(Ssnode, 1);
  n->key = key;
  n->left = nullptr;
  n->right = nullptr;
  n->parent = reinterpret_cast<uintptr_t>(parent);
  n->element = element;
  return n;
}

Sset_ptr Sset_create() {
  return Sset_create_with_param(nullptr);
}

Sset_ptr Sset_create_with_param(SsetCmpFun cmp) {
  Sset_ptr s = ALLOC(Sset, 1);
  s->root = nullptr;
  s->size = 0;
  s->cmp = cmp;
  return s;
}

static void free_subtree(Ssnode* n) {
  while (n != nullptr) {
    free_subtree(n->left);
    Ssnode* right = n->right;
    MMfree(n);
    n = right;
  }
}

void Sset_destroy(Sset_ptr self) {
  free_subtree(self->root);
  MMfree(self);
}

static Ssnode* copy_subtree(const Ssnode* n, Ssnode* parent, SsetCopyFun fn, void* arg) {
  if (n == nullptr) return nullptr;
  Ssnode* c = new_node(n->key, fn != nullptr ? fn(n->element, arg) : n->element, parent);
  // new_node starts at balance 0; since the copy has the same shape, the source's balance is right
  // as it stands and no retrace is needed.
  set_balance(c, balance_of(n));
  c->left = copy_subtree(n->left, c, fn, arg);
  c->right = copy_subtree(n->right, c, fn, arg);
  return c;
}

Sset_ptr Sset_copy(const Sset* self) {
  return Sset_copy_func(self, nullptr, nullptr);
}

Sset_ptr Sset_copy_func(const Sset* self, SsetCopyFun fn, void* arg) {
  Sset_ptr copy = Sset_create_with_param(self->cmp);
  copy->root = copy_subtree(self->root, nullptr, fn, arg);
  copy->size = self->size;
  return copy;
}

Ssiter Sset_find_insert(Sset_ptr self, Sset_key key, bool* is_found) {
  Ssnode* parent = nullptr;
  // link addresses the child pointer where the search ends, so the new node is hooked in without
  // choosing a side again; parent trails behind to supply its upward link.
  Ssnode** link = &self->root;
  while (*link != nullptr) {
    const int c = compare(self, key, (*link)->key);
    if (c == 0) {
      if (is_found != nullptr) *is_found = true;
      return *link;
    }
    parent = *link;
    link = c < 0 ? &parent->left : &parent->right;
  }
  Ssnode* n = new_node(key, nullptr, parent);
  *link = n;
  retrace_insert(self, n);
  ++self->size;
  if (is_found != nullptr) *is_found = false;
  return n;
}

bool Sset_insert(Sset_ptr self, Sset_key key, void* element) {
  bool found;
  Ssiter it = Sset_find_insert(self, key, &found);
  if (found) return false;
  it->element = element;
  return true;
}

Ssiter Sset_find(Sset_ptr self, Sset_key key) {
  Ssnode* n = self->root;
  while (n != nullptr) {
    const int c = compare(self, key, n->key);
    if (c == 0) return n;
    n = c < 0 ? n->left : n->right;
  }
  return nullptr;
}

// best is the last node where the search turned right. With keys 10, 20, 30 and 20 at the root, 25
// passes 20, turns left at 30 and returns 20. The result is null when every key is greater.
Ssiter Sset_find_le(Sset_ptr self, Sset_key key) {
  Ssnode* best = nullptr;
  Ssnode* n = self->root;
  while (n != nullptr) {
    const int c = compare(self, key, n->key);
    if (c == 0) return n;
    if (c < 0) {
      n = n->left;
    } else {
      best = n;
      n = n->right;
    }
  }
  return best;
}

Ssiter Sset_find_ge(Sset_ptr self, Sset_key key) {
  Ssnode* best = nullptr;
  Ssnode* n = self->root;
  while (n != nullptr) {
    const int c = compare(self, key, n->key);
    if (c == 0) return n;
    if (c > 0) {
      n = n->right;
    } else {
      best = n;
      n = n->left;
    }
  }
  return best;
}

// n must belong to self and is freed here, so a loop that deletes has to step to the next node
// first.
void Sset_delete_iter(Sset_ptr self, Ssiter n) {
  Ssnode* parent = parent_of(n);
  Ssnode* retrace_at;
  int side;
  if (n->right == nullptr) {
    // The side is settled before replace_child overwrites the link; if n had no child, both of the
    // parent's links could then be null. Without a parent the value goes unused.
    side = parent != nullptr && parent->right == n ? 1 : -1;
    replace_child(self, parent, n, n->left);
    retrace_at = parent;
  } else if (n->right->left == nullptr) {
    Ssnode* r = n->right;
    r->left = n->left;
    if (r->left != nullptr) set_parent(r->left, r);
    // r takes over n's balance as if nothing had been lost; the retrace from r then accounts for
    // the missing level on its right.
    set_balance(r, balance_of(n));
    replace_child(self, parent, n, r);
    retrace_at = r;
    side = 1;
  } else {
    Ssnode* succ = n->right->left;
    while (succ->left != nullptr) succ = succ->left;
    Ssnode* succ_parent = parent_of(succ);
    succ_parent->left = succ->right;
    if (succ->right != nullptr) set_parent(succ->right, succ_parent);
    succ->left = n->left;
    // n->right has at least two levels here, so the balance rule guarantees n a left child and no
    // null test is needed.
    set_parent(succ->left, succ);
    succ->right = n->right;
    set_parent(succ->right, succ);
    set_balance(succ, balance_of(n));
    replace_child(self, parent, n, succ);
    retrace_at = succ_parent;
    side = -1;
  }
  if (retrace_at != nullptr) retrace_delete(self, retrace_at, side);
  MMfree(n);
  --self->size;
}

void* Sset_delete(Sset_ptr self, Sset_key key, bool* is_found) {
  Ssiter n = Sset_find(self, key);
  if (is_found != nullptr) *is_found = n != nullptr;
  // A null result can also be a stored null element; only is_found tells the two apart.
  if (n == nullptr) return nullptr;
  void* element = n->element;
  Sset_delete_iter(self, n);
  return element;
}

uint64_t Sset_get_size(const Sset* self) {
  return self->size;
}
bool Sset_is_empty(const Sset* self) {
  return self->size == 0;
}

Ssiter Sset_first(Sset_ptr self) {
  Ssnode* n = self->root;
  if (n == nullptr) return nullptr;
  while (n->left != nullptr) n = n->left;
  return n;
}

Ssiter Sset_last(Sset_ptr self) {
  Ssnode* n = self->root;
  if (n == nullptr) return nullptr;
  while (n->right != nullptr) n = n->right;
  return n;
}

Ssiter Ssiter_next(Ssiter n) {
  if (n->right != nullptr) {
    n = n->right;
    while (n->left != nullptr) n = n->left;
    return n;
  }
  // With no right subtree, the next key is at the first ancestor reached from its left side; after
  // the last key the climb ends at null.
  Ssnode* p = parent_of(n);
  while (p != nullptr && p->right == n) {
    n = p;
    p = parent_of(p);
  }
  return p;
}

Ssiter Ssiter_prev(Ssiter n) {
  if (n->left != nullptr) {
    n = n->left;
    while (n->right != nullptr) n = n->right;
    return n;
  }
  Ssnode* p = parent_of(n);
  while (p != nullptr && p->left == n) {
    n = p;
    p = parent_of(p);
  }
  return p;
}
