// Sset: an ordered map from keys to elements, a balanced tree whose nodes
// keep their balance in the two low bits of the parent link, so a node is
// five words. Iterators move both ways and support nearest-key searches.
// Without a comparison function keys are ordered as signed 32-bit integers
// (their low 32 bits). Elements are never owned.
#ifndef KORVU_CORE_UTILS_SSET_H
#define KORVU_CORE_UTILS_SSET_H

#include <cstdint>

typedef void* Sset_key;
typedef int (*SsetCmpFun)(const void* key1, const void* key2);

typedef struct Ssnode_TAG {
  Sset_key key;
  struct Ssnode_TAG* left;
  struct Ssnode_TAG* right;
  uintptr_t parent;  // the parent's address | balance (0 even, 1 right taller, 3 left taller)
  void* element;
} Ssnode;

typedef struct Sset_TAG {
  Ssnode* root;
  uint64_t size;
  SsetCmpFun cmp;  // null: signed 32-bit order
} Sset;
typedef Sset* Sset_ptr;

// A node; null when invalid.
typedef Ssnode* Ssiter;

#define SSET(x) (reinterpret_cast<Sset_ptr>(x))

typedef void* (*SsetCopyFun)(void* element, void* arg);

Sset_ptr Sset_create();
Sset_ptr Sset_create_with_param(SsetCmpFun cmp);
void Sset_destroy(Sset_ptr self);
// Same shape and balance; with fn each element is fn(element, arg).
Sset_ptr Sset_copy(const Sset* self);
Sset_ptr Sset_copy_func(const Sset* self, SsetCopyFun fn, void* arg);
// False when the key is present (its element unchanged).
bool Sset_insert(Sset_ptr self, Sset_key key, void* element);
// The key's node, added with a null element when absent.
Ssiter Sset_find_insert(Sset_ptr self, Sset_key key, bool* is_found);
Ssiter Sset_find(Sset_ptr self, Sset_key key);
// Largest key <= key / smallest key >= key.
Ssiter Sset_find_le(Sset_ptr self, Sset_key key);
Ssiter Sset_find_ge(Sset_ptr self, Sset_key key);
// The removed node's element; null (and *is_found false) when absent.
void* Sset_delete(Sset_ptr self, Sset_key key, bool* is_found);
void Sset_delete_iter(Sset_ptr self, Ssiter iter);
uint64_t Sset_get_size(const Sset* self);
bool Sset_is_empty(const Sset* self);
Ssiter Sset_first(Sset_ptr self);
Ssiter Sset_last(Sset_ptr self);

Ssiter Ssiter_next(Ssiter iter);
Ssiter Ssiter_prev(Ssiter iter);
inline bool Ssiter_is_valid(Ssiter iter) {
  return iter != nullptr;
}
inline Sset_key Ssiter_key(Ssiter iter) {
  return iter->key;
}
inline void* Ssiter_element(Ssiter iter) {
  return iter->element;
}
inline void Ssiter_set_element(Ssiter iter, void* element) {
  iter->element = element;
}

#define SSET_FOREACH(set, iter) \
  for (Ssiter iter = Sset_first(set); Ssiter_is_valid(iter); iter = Ssiter_next(iter))

#endif
