// The master normalizer.

#include "korvu/core/node/normalizers/MasterNormalizer_private.h"
#include "korvu/core/node/normalizers/NormalizerBase.h"
#include "korvu/core/utils/util.h"

static void master_normalizer_finalize(Object_ptr object, void* dummy);

// The result has no walkers yet; until some are registered, normalizing gives null.
MasterNormalizer_ptr MasterNormalizer_create(KorvuEnv_ptr env) {
  MasterNormalizer_ptr self = ALLOC(MasterNormalizer_TAG, 1);
  master_node_walker_init(MASTER_NODE_WALKER(self), env);
  // Assigned after the base initializer, so that destruction runs the finalizer that also frees
  // the cache.
  OBJECT(self)->finalize = master_normalizer_finalize;
  self->cache = new_assoc();
  return self;
}

void MasterNormalizer_destroy(MasterNormalizer_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

static void master_normalizer_finalize(Object_ptr object, void*) {
  MasterNormalizer_ptr self = MASTER_NORMALIZER(object);
  free_assoc(self->cache);
  master_node_walker_deinit(MASTER_NODE_WALKER(self));
  MMfree(self);
}

// The first registered walker that accepts n does the work; null comes back when none does.
// Walkers recurse through this function and not through MasterNormalizer_normalize_node, which
// would empty the cache in the middle of a walk.
node_ptr master_normalizer_normalize_node(MasterNormalizer_ptr self, node_ptr n) {
  NodeList_ptr walkers = MASTER_NODE_WALKER(self)->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    NodeWalker_ptr w = NODE_WALKER(NodeList_get_elem_at(walkers, it));
    if (NodeWalker_can_handle(w, n)) return NormalizerBase_normalize_node(NORMALIZER_BASE(w), n);
  }
  return nullptr;
}

// Clearing a table costs about as much as the bins it grew to; a cache grown
// large by one deep expression is replaced instead, or every small call
// after it would pay for those bins again.
static constexpr int kLargeCacheBins = 4096;

node_ptr MasterNormalizer_normalize_node(MasterNormalizer_ptr self, node_ptr n) {
  node_ptr result = master_normalizer_normalize_node(self, n);
  // The cache is keyed by node address, so its entries must not outlive the call: the caller may
  // free the input. A table of 4096 bins is still cleared; one of 4097 is replaced.
  if (self->cache->num_bins > kLargeCacheBins) {
    free_assoc(self->cache);
    self->cache = new_assoc();
  } else {
    clear_assoc(self->cache);
  }
  return result;
}

node_ptr MasterNormalizer_normalize_node_with(MasterNormalizer_ptr self, hash_ptr cache,
                                              node_ptr n) {
  hash_ptr own = self->cache;
  self->cache = cache;
  node_ptr result;
  try {
    // The walkers reach the cache through self, so swapping the field is enough to redirect them.
    // An exception must put the own cache back too, or the next plain call would clear or free the
    // caller's table.
    result = master_normalizer_normalize_node(self, n);
  } catch (...) {
    self->cache = own;
    throw;
  }
  self->cache = own;
  return result;
}

// Null means that no result is known; a stored null looks the same.
node_ptr MasterNormalizer_lookup_cache(MasterNormalizer_ptr self, node_ptr n) {
  return static_cast<node_ptr>(find_assoc(self->cache, n));
}

void MasterNormalizer_insert_cache(MasterNormalizer_ptr self, node_ptr n, node_ptr res) {
  insert_assoc(self->cache, n, res);
}
