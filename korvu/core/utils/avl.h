// avl_table: a height-balanced search tree from keys to values with a
// caller's three-way comparison. Equal keys may coexist (an insertion goes
// right of an equal key). Generators take a snapshot of the nodes; the table
// must not change while one is in use. Keys and values are untyped words and
// are not owned, except through the functions given to avl_free_table.
#ifndef KORVU_CORE_UTILS_AVL_H
#define KORVU_CORE_UTILS_AVL_H

#define AVL_FORWARD 0
#define AVL_BACKWARD 1

typedef int (*AvlCmpFun)(const void* key1, const void* key2);
typedef void (*AvlFreeFun)(void* item);
typedef void (*AvlVisitFun)(void* key, void* value);

typedef struct avl_node {
  struct avl_node* left;
  struct avl_node* right;
  void* key;
  void* value;
  int height;  // a leaf has height 0, a missing child counts as -1
} avl_node;

typedef struct avl_table {
  avl_node* root;
  AvlCmpFun compar;
  int num_entries;
  int modified;  // set by insertions and deletions, cleared by avl_init_gen
} avl_table;

typedef struct avl_generator {
  avl_table* tree;
  avl_node** nodelist;
  int count;
} avl_generator;

avl_table* avl_init_table(AvlCmpFun compar);
int avl_lookup(avl_table* tree, const void* key, void** value);
int avl_first(avl_table* tree, void** key, void** value);
int avl_last(avl_table* tree, void** key, void** value);
// Always adds a node; 1 when an equal key was already present.
int avl_insert(avl_table* tree, const void* key, const void* value);
// 1 when found, 0 when a node with a null value was added; *slot receives the
// address of the node's value either way.
int avl_find_or_add(avl_table* tree, const void* key, void*** slot);
// On success *key_p receives the stored key.
int avl_delete(avl_table* tree, void** key_p, void** value);
int avl_count(avl_table* tree);
// AVL_FORWARD: ascending; anything else: descending.
avl_generator* avl_init_gen(avl_table* tree, int direction);
int avl_gen(avl_generator* gen, void** key, void** value);
void avl_free_gen(avl_generator* gen);
void avl_foreach(avl_table* tree, AvlVisitFun fn, int direction);
void avl_free_table(avl_table* tree, AvlFreeFun key_free, AvlFreeFun value_free);
// Orders keys by the difference of their low 32 bits, with 32-bit wrap-around.
int avl_numcmp(const void* x, const void* y);

#endif
