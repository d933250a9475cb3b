// The node manager: chunked node allocation and the hash-consing table.

#include <cstdlib>

#include "korvu/core/node/NodeMgr_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/utils/util.h"

// Bucket counts in growing order, each about twice the one before. The last still fits in the 32
// bits of the size field but not in a signed int, hence its suffix.
static const uint32_t node_primes[] = {49157,      98317,      196613,    393241,    786433,
                                       1572869,    3145739,    6291469,   12582917,  25165843,
                                       50331653,   100663319,  201326611, 402653189, 805306457,
                                       1610612741, 3221225081u};
enum { NODE_PRIMES_COUNT = sizeof(node_primes) / sizeof(node_primes[0]) };

static void node_mgr_finalize(Object_ptr object, void* dummy);

// The hash mixes the full words of both children (64-bit multiply and fold)
// rather than adding shifted addresses, so that structured trees built from
// consecutive cells do not pile into a few buckets.
static inline uint32_t node_hash(int kind, node_ptr left, node_ptr right) {
  // The kind is narrowed to 16 bits first, as it is when stored in a node. The hash of a lookup
  // therefore agrees with the one node_mgr_grow computes from the stored type.
  uint64_t h = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(kind)));
  h = (h ^ reinterpret_cast<uintptr_t>(left)) * 0x9E3779B97F4A7C15ull;
  h = (h ^ (h >> 29) ^ reinterpret_cast<uintptr_t>(right)) * 0xBF58476D1CE4E5B9ull;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// The result holds only for the current size; after the table grows it has to be computed again.
static inline uint32_t node_bucket(const NodeMgr_TAG* self, int kind, node_ptr l, node_ptr r) {
  return node_hash(kind, l, r) % self->size;
}

// An empty bucket array. calloc takes pages fresh from the system as they
// are: every environment makes node managers, most of which fill few of
// their tens of thousands of buckets, and clearing them wrote every page.
static node_ptr* node_buckets(uint32_t size) {
  void* buckets = calloc(size, sizeof(node_ptr));
  if (buckets == nullptr) MMoutOfMemory(sizeof(node_ptr) * size);
  return static_cast<node_ptr*>(buckets);
}

NodeMgr_ptr NodeMgr_create(KorvuEnv_ptr env) {
  NodeMgr_ptr self = ALLOC(NodeMgr_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = node_mgr_finalize;
  self->allocated = 0;
  self->count = 0;
  self->memory = 0;
  self->size = node_primes[0];
  // Index of the size to grow to next, not of the one in use.
  self->prime_index = 1;
  self->chunks = nullptr;
  self->free_list = nullptr;
  self->buckets = node_buckets(self->size);
  return self;
}

void NodeMgr_destroy(NodeMgr_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Nodes are not freed one by one: they live inside the chunks, so every node pointer from this
// manager is dead afterwards. The manager's own memory goes last, since the steps before still
// read it.
static void node_mgr_finalize(Object_ptr object, void*) {
  NodeMgr_ptr self = NODE_MGR(object);
  node_ptr chunk = self->chunks;
  while (chunk != nullptr) {
    node_ptr next = chunk->link;
    MMfree(chunk);
    chunk = next;
  }
  MMfree(self->buckets);
  env_object_deinit(ENV_OBJECT(self));
  MMfree(self);
}

// Takes a cell from the free list, refilling it with a fresh chunk whose
// cells are threaded in address order.
static node_ptr node_alloc(NodeMgr_ptr self) {
  if (self->free_list == nullptr) {
    node_ptr chunk = static_cast<node_ptr>(MMalloc(sizeof(node_TAG) * NODE_CHUNK_CELLS));
    self->memory += sizeof(node_TAG) * NODE_CHUNK_CELLS;
    // Cell 0 of a chunk is never handed out; its link chains the chunks together for
    // node_mgr_finalize. A chunk thus yields NODE_CHUNK_CELLS - 1 nodes.
    chunk->link = self->chunks;
    self->chunks = chunk;
    for (int i = 1; i < NODE_CHUNK_CELLS - 1; ++i) chunk[i].link = &chunk[i + 1];
    chunk[NODE_CHUNK_CELLS - 1].link = nullptr;
    self->free_list = &chunk[1];
  }
  node_ptr cell = self->free_list;
  self->free_list = cell->link;
  cell->link = nullptr;
  self->allocated++;
  return cell;
}

// The caller must have checked that prime_index is still inside the table of primes. Nodes are
// relinked, not copied, so pointers to them stay valid.
static void node_mgr_grow(NodeMgr_ptr self) {
  const uint32_t new_size = node_primes[self->prime_index];
  OptsHandler_ptr opts = node_env_options(node_env_of(self));
  Logger_ptr logger = node_env_logger(node_env_of(self));
  if (opts != nullptr && opt_verbose_level_gt(opts, 3)) {
    Logger_log(logger, "Node: Reallocating buckets... ");
  }
  // The allocation wrapper never returns null, so the in-place enlargement
  // that a failed allocation would need cannot arise.
  node_ptr* buckets = node_buckets(new_size);
  // The last node of each new chain is remembered so that nodes are appended. This keeps the
  // relative order of the old chain, and nodes that lookups moved forward stay ahead.
  node_ptr* tails = node_buckets(new_size);
  for (uint32_t i = 0; i < self->size; ++i) {
    node_ptr n = self->buckets[i];
    while (n != nullptr) {
      // Saved first, because the link is cleared and may be rewritten when the node joins its new
      // chain.
      node_ptr next = n->link;
      const uint32_t b = node_hash(n->type, n->left, n->right) % new_size;
      n->link = nullptr;
      if (tails[b] == nullptr) {
        buckets[b] = n;
      } else {
        tails[b]->link = n;
      }
      tails[b] = n;
      n = next;
    }
  }
  MMfree(tails);
  MMfree(self->buckets);
  self->buckets = buckets;
  self->size = new_size;
  self->prime_index++;
  if (opts != nullptr && opt_verbose_level_gt(opts, 3)) {
    Logger_log(logger, "Done. Size is now %d\n", static_cast<int>(new_size));
  }
}

// Equal kind and equal child pointers give the same node, so shared nodes can be compared by
// address. Children are compared by pointer only: two separate copies of a child lead to two
// different parents. A node that is found keeps the line number it was created with.
node_ptr NodeMgr_find_node(NodeMgr_ptr self, int kind, node_ptr left, node_ptr right) {
  const int line = korvu_yylineno;
  // count / size > 0.85, exactly, in integers.
  if (self->count * 20 > static_cast<uint64_t>(self->size) * 17 &&
      self->prime_index < NODE_PRIMES_COUNT) {
    // With the first size, 49157, this runs once count reaches 41784: 41784 * 20 = 835680 is above
    // 49157 * 17 = 835669. The test precedes the search, so even a lookup that finds its node can
    // grow the table. At the last prime the table stays as it is and the chains just get longer.
    node_mgr_grow(self);
  }
  const int16_t type = static_cast<int16_t>(kind);
  // Taken after the possible growth, which replaces the bucket array and changes the bucket.
  node_ptr* head = &self->buckets[node_bucket(self, kind, left, right)];
  node_ptr prev = nullptr;
  node_ptr* prev_slot = nullptr;  // the link that points at prev
  for (node_ptr n = *head; n != nullptr; n = n->link) {
    if (n->left == left && n->right == right && n->type == type) {
      // In a chain A, B, C, finding C leaves A, C, B. Nodes looked up often drift to the front,
      // and a hit at the head changes nothing.
      if (prev != nullptr) {  // one step toward the head of the chain
        prev->link = n->link;
        n->link = prev;
        *prev_slot = n;
      }
      return n;
    }
    prev_slot = (prev == nullptr) ? head : &prev->link;
    prev = n;
  }
  node_ptr n = node_alloc(self);
  n->type = type;
  n->lineno = line;
  n->left = left;
  n->right = right;
  n->extra = nullptr;
  n->link = *head;
  *head = n;
  self->count++;
  return n;
}

// Gives the shared node with the same kind and children, creating it if there is none. The
// children are used as they are, so unshared ones stay unshared.
node_ptr NodeMgr_find_atom(NodeMgr_ptr self, node_ptr node) {
  if (node == nullptr) return nullptr;
  return NodeMgr_find_node(self, node->type, node->left, node->right);
}

// The node does not enter the hash table, so two calls with the same arguments give two distinct
// nodes, and NodeMgr_find_node will not return either of them.
node_ptr NodeMgr_new_lined_node(NodeMgr_ptr self, int kind, node_ptr left, node_ptr right,
                                int line) {
  node_ptr n = node_alloc(self);
  n->type = static_cast<int16_t>(kind);
  n->lineno = line;
  n->left = left;
  n->right = right;
  return n;
}

// The line comes from the global korvu_yylineno, which a NodeLineScope can set for a while.
node_ptr NodeMgr_new_node(NodeMgr_ptr self, int kind, node_ptr left, node_ptr right) {
  return NodeMgr_new_lined_node(self, kind, left, right, korvu_yylineno);
}

node_ptr NodeMgr_cons(NodeMgr_ptr self, node_ptr element, node_ptr rest) {
  return NodeMgr_new_node(self, CONS, element, rest);
}

// Frees this one cell and leaves its children alone. An unshared node must be freed once at most:
// a second call would link the cell to itself in the free list.
void NodeMgr_free_node(NodeMgr_ptr self, node_ptr node) {
  if (node == nullptr) return;
  // The bucket is found from the node's present fields, so the kind and children of a shared node
  // must not have changed since it was created, or it would be missed here and reused while still
  // in its chain.
  for (node_ptr n = self->buckets[node_bucket(self, node->type, node->left, node->right)];
       n != nullptr; n = n->link) {
    if (n == node) return;  // shared nodes live as long as the manager
  }
  node->link = self->free_list;
  self->free_list = node;
}

void NodeMgr_self_check(NodeMgr_ptr self, bool deep) {
  for (uint32_t i = 0; i < self->size; ++i) {
    for (node_ptr n = self->buckets[i]; n != nullptr; n = n->link) {
      if (!deep) continue;
      for (uint32_t j = i + 1; j < self->size; ++j) {
        for (node_ptr m = self->buckets[j]; m != nullptr; m = m->link) {
        }
      }
    }
  }
}

node_ptr Node_find_boolean_type(NodeMgr_ptr self) {
  return NodeMgr_find_node(self, BOOLEAN, nullptr, nullptr);
}
node_ptr Node_find_integer_type(NodeMgr_ptr self) {
  return NodeMgr_find_node(self, INT, nullptr, nullptr);
}
node_ptr Node_find_real_type(NodeMgr_ptr self) {
  return NodeMgr_find_node(self, REAL, nullptr, nullptr);
}
node_ptr Node_find_clock_type(NodeMgr_ptr self) {
  return NodeMgr_find_node(self, CLOCK, nullptr, nullptr);
}
// The error type is the null node, so it takes no cell and is told from the other types by a null
// test.
node_ptr Node_find_error_type(NodeMgr_ptr) {
  return nullptr;
}

bool node_is_failure(node_ptr node) {
  return node_get_type(node) == FAILURE;
}

// Only the kinds listed count; an ATOM, for one, gives false.
bool node_is_leaf(node_ptr node) {
  switch (node_get_type(node)) {
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case TIME:
      return true;
    default:
      return false;
  }
}

bool Node_is_symbol(node_ptr node) {
  const int k = node_get_type(node);
  return k == ARRAY || k == ATOM || k == DOT || k == BIT;
}

bool Node_is_relation(node_ptr node) {
  return node_kind_is_relational(node_get_type(node));
}

bool Node_is_temporal_op(node_ptr node) {
  const int k = node_get_type(node);
  // These ranges depend on the numeric order of the node kinds: a kind added or moved between the
  // end points changes the answer here.
  return (k >= EU && k <= ABU) || (k >= EX && k <= BOUNDED_U) || (k >= EBF && k <= O);
}

// Minus signs may be nested: for -(-5) the inner calls give 5, then -5, and the outermost gives 5.
// When the result is false, *value has not been written.
bool Node_is_signed_number(node_ptr node, long long* value) {
  if (node == nullptr) return false;
  if (node_get_type(node) == NUMBER) {
    *value = node_get_int(node);
    return true;
  }
  if (node_get_type(node) == UMINUS && cdr(node) == nullptr &&
      Node_is_signed_number(car(node), value)) {
    *value = -*value;
    return true;
  }
  return false;
}
