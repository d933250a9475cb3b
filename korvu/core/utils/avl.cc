/*
 * Insertions and deletions record the way down as a stack of link addresses, change one spot, then
 * pass the stack to rebalance, which corrects heights and rotates on the way back up. Since the
 * stack holds the addresses of the pointers that lead to nodes, a rotation can hang a new subtree
 * root in place without parent pointers. Lookups and visits only read the links. A generator
 * copies the node pointers into an array, so a walk can pause between steps without keeping a
 * stack.
 */
#include "korvu/core/utils/avl.h"

#include <algorithm>
#include <cstdint>

#include "korvu/core/utils/util.h"

// Deep enough for any tree whose count fits an int (AVL height < 1.45 log2 n).
static const int kMaxPath = 50;

static inline int height_of(const avl_node* n) {
  return n != nullptr ? n->height : -1;
}

static inline void update_height(avl_node* n) {
  n->height = std::max(height_of(n->left), height_of(n->right)) + 1;
}

static inline int numcmp(const void* x, const void* y) {
  const uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(x));
  const uint32_t b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(y));
  // The unsigned subtraction wraps and is then read as signed: 3 against 5 gives 0xFFFFFFFE, that
  // is -2, so 3 comes first. Keys that differ only above the low 32 bits compare equal.
  return static_cast<int32_t>(a - b);
}

// The built-in numeric order is computed inline: no call per comparison.
static inline int compare(const avl_table* t, const void* a, const void* b) {
  return t->compar == avl_numcmp ? numcmp(a, b) : t->compar(a, b);
}

static void rotate_right(avl_node** link) {
  avl_node* n = *link;
  avl_node* l = n->left;
  n->left = l->right;
  l->right = n;
  // n is now below l, so its height must be settled first: the height of l is computed from it.
  update_height(n);
  update_height(l);
  *link = l;
}

static void rotate_left(avl_node** link) {
  avl_node* n = *link;
  avl_node* r = n->right;
  n->right = r->left;
  r->left = n;
  update_height(n);
  update_height(r);
  *link = r;
}

// Walks the recorded links from the deepest up, restoring balance.
static void rebalance(avl_node*** path, int depth) {
  for (int i = depth - 1; i >= 0; --i) {
    avl_node** link = path[i];
    avl_node* n = *link;
    const int hl = height_of(n->left);
    const int hr = height_of(n->right);
    if (hr - hl < -1) {
      avl_node* l = n->left;
      // If the inner grandchild is the taller one, a single rotation would only move the excess to
      // the other side, so it is turned outward first. Equal heights, possible after a deletion,
      // need just the single rotation.
      if (height_of(l->right) > height_of(l->left)) rotate_left(&n->left);
      rotate_right(link);
    } else if (hr - hl > 1) {
      avl_node* r = n->right;
      if (height_of(r->left) > height_of(r->right)) rotate_right(&n->right);
      rotate_left(link);
    } else {
      const int h = std::max(hl, hr) + 1;
      // With an unchanged height no ancestor can notice a difference, so the climb ends early.
      if (h == n->height) return;
      n->height = h;
    }
  }
}

static avl_node* avl_new_node(const void* key, const void* value) {
  avl_node* n = ALLOC(avl_node, 1);
  n->left = nullptr;
  n->right = nullptr;
  n->key = const_cast<void*>(key);
  n->value = const_cast<void*>(value);
  n->height = 0;
  return n;
}

avl_table* avl_init_table(AvlCmpFun compar) {
  avl_table* t = ALLOC(avl_table, 1);
  t->root = nullptr;
  t->compar = compar;
  t->num_entries = 0;
  t->modified = 0;
  return t;
}

int avl_lookup(avl_table* tree, const void* key, void** value) {
  avl_node* n = tree->root;
  while (n != nullptr) {
    const int c = compare(tree, key, n->key);
    // Among equal keys the match nearest the root wins. A miss leaves *value untouched.
    if (c == 0) {
      if (value != nullptr) *value = n->value;
      return 1;
    }
    n = c < 0 ? n->left : n->right;
  }
  return 0;
}

static int extreme(avl_node* n, bool leftmost, void** key, void** value) {
  if (n == nullptr) return 0;
  for (avl_node* next = leftmost ? n->left : n->right; next != nullptr;
       next = leftmost ? n->left : n->right) {
    n = next;
  }
  if (key != nullptr) *key = n->key;
  if (value != nullptr) *value = n->value;
  return 1;
}

int avl_first(avl_table* tree, void** key, void** value) {
  return extreme(tree->root, true, key, value);
}

int avl_last(avl_table* tree, void** key, void** value) {
  return extreme(tree->root, false, key, value);
}

int avl_insert(avl_table* tree, const void* key, const void* value) {
  avl_node** path[kMaxPath];
  int depth = 0;
  int found = 0;
  avl_node** link = &tree->root;
  while (*link != nullptr) {
    path[depth++] = link;
    const int c = compare(tree, key, (*link)->key);
    // A match is only remembered. The descent goes on to the right, so the new node lands after
    // all its equals in order.
    if (c == 0) found = 1;
    link = c < 0 ? &(*link)->left : &(*link)->right;
  }
  *link = avl_new_node(key, value);
  rebalance(path, depth);
  ++tree->num_entries;
  tree->modified = 1;
  return found;
}

int avl_find_or_add(avl_table* tree, const void* key, void*** slot) {
  avl_node** path[kMaxPath];
  int depth = 0;
  avl_node** link = &tree->root;
  while (*link != nullptr) {
    const int c = compare(tree, key, (*link)->key);
    if (c == 0) {
      if (slot != nullptr) *slot = &(*link)->value;
      return 1;
    }
    path[depth++] = link;
    link = c < 0 ? &(*link)->left : &(*link)->right;
  }
  avl_node* n = avl_new_node(key, nullptr);
  *link = n;
  if (slot != nullptr) *slot = &n->value;  // nodes never move in memory
  rebalance(path, depth);
  ++tree->num_entries;
  tree->modified = 1;
  return 0;
}

int avl_delete(avl_table* tree, void** key_p, void** value) {
  avl_node** path[kMaxPath];
  int depth = 0;
  avl_node** link = &tree->root;
  for (;;) {
    if (*link == nullptr) return 0;
    const int c = compare(tree, *key_p, (*link)->key);
    if (c == 0) break;
    path[depth++] = link;
    link = c < 0 ? &(*link)->left : &(*link)->right;
  }
  avl_node* n = *link;
  // Without a left child, balance limits the right side to a single leaf or nothing, which can
  // simply move up.
  if (n->left == nullptr) {
    *link = n->right;
  } else {
    // The rightmost node of the left subtree takes n's place.
    avl_node** side_path[kMaxPath];
    int side_depth = 0;
    avl_node** r = &n->left;
    while ((*r)->right != nullptr) {
      side_path[side_depth++] = r;
      r = &(*r)->right;
    }
    avl_node* rightmost = *r;
    *r = rightmost->left;
    // The left subtree is repaired while n still holds it, because the first recorded link is
    // &n->left and a rotation there changes that field. Only afterwards is it handed to rightmost.
    rebalance(side_path, side_depth);
    rightmost->left = n->left;
    rightmost->right = n->right;
    // Say n has height 1 and a single left leaf. The leaf takes over with its old height 0, the
    // recomputed height is 0 too, and the climb would end before the parent learns that this side
    // got shorter.
    rightmost->height = -2;  // never equal to a recomputed height: no early stop
    *link = rightmost;
    path[depth++] = link;
  }
  *key_p = n->key;
  if (value != nullptr) *value = n->value;
  MMfree(n);
  rebalance(path, depth);
  --tree->num_entries;
  tree->modified = 1;
  return 1;
}

int avl_count(avl_table* tree) {
  return tree->num_entries;
}

// Recursion takes one side and the loop the other, so the call depth stays within the tree height.
// All calls share count as the next free index of out.
static void collect(avl_node* n, bool ascending, avl_node** out, int* count) {
  while (n != nullptr) {
    collect(ascending ? n->left : n->right, ascending, out, count);
    out[(*count)++] = n;
    n = ascending ? n->right : n->left;
  }
}

avl_generator* avl_init_gen(avl_table* tree, int direction) {
  avl_generator* gen = ALLOC(avl_generator, 1);
  gen->tree = tree;
  gen->nodelist = ALLOC(avl_node*, tree->num_entries);
  int filled = 0;
  collect(tree->root, direction == AVL_FORWARD, gen->nodelist, &filled);
  gen->count = 0;
  tree->modified = 0;
  return gen;
}

int avl_gen(avl_generator* gen, void** key, void** value) {
  // The limit is the table's current count, so the table must still exist and match the snapshot.
  if (gen->count >= gen->tree->num_entries) return 0;
  avl_node* n = gen->nodelist[gen->count++];
  if (key != nullptr) *key = n->key;
  if (value != nullptr) *value = n->value;
  return 1;
}

void avl_free_gen(avl_generator* gen) {
  MMfree(gen->nodelist);
  MMfree(gen);
}

static void visit(avl_node* n, AvlVisitFun fn, bool ascending) {
  while (n != nullptr) {
    visit(ascending ? n->left : n->right, fn, ascending);
    // The next link is read after fn returns, so fn must not delete nodes of this tree.
    fn(n->key, n->value);
    n = ascending ? n->right : n->left;
  }
}

void avl_foreach(avl_table* tree, AvlVisitFun fn, int direction) {
  visit(tree->root, fn, direction == AVL_FORWARD);
}

static void free_subtree(avl_node* n, AvlFreeFun key_free, AvlFreeFun value_free) {
  if (n == nullptr) return;
  // Both subtrees go first, since the links of n are lost once it is freed.
  free_subtree(n->left, key_free, value_free);
  free_subtree(n->right, key_free, value_free);
  if (key_free != nullptr) key_free(n->key);
  if (value_free != nullptr) value_free(n->value);
  MMfree(n);
}

void avl_free_table(avl_table* tree, AvlFreeFun key_free, AvlFreeFun value_free) {
  free_subtree(tree->root, key_free, value_free);
  MMfree(tree);
}

int avl_numcmp(const void* x, const void* y) {
  return numcmp(x, y);
}
