// Walkers and master walkers.

#include <cstring>

#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

static void node_walker_finalize(Object_ptr object, void* dummy);
static Object_ptr node_walker_copy(const Object_ptr object);
static void master_node_walker_finalize(Object_ptr object, void* dummy);
static Object_ptr master_node_walker_copy(const Object_ptr object);

NodeWalker_ptr NodeWalker_create(KorvuEnv_ptr env, const char* name, int low, size_t num,
                                 bool can_handle_null) {
  NodeWalker_ptr self = ALLOC(NodeWalker_TAG, 1);
  node_walker_init(self, env, name, low, num, can_handle_null);
  return self;
}

void NodeWalker_destroy(NodeWalker_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void node_walker_init(NodeWalker_ptr self, KorvuEnv_ptr env, const char* name, int low, size_t num,
                      bool can_handle_null) {
  env_object_init(ENV_OBJECT(self), env);
  self->name = name == nullptr ? nullptr : util_strsav(name);
  self->low = low;
  self->num = num;
  self->can_handle_null = can_handle_null;
  self->master = nullptr;
  self->trans = nullptr;
  self->trans_count = 0;
  OBJECT(self)->finalize = node_walker_finalize;
  OBJECT(self)->copy = node_walker_copy;

  OptsHandler_ptr opts = node_env_options(env);
  if (opts != nullptr && opt_verbose_level_gt(opts, 8)) {
    Logger_ptr logger = node_env_logger(env);
    Logger_log(logger, "Created walker '%s' to handle nodes from %d to %lu", self->name, low,
               static_cast<unsigned long>(low + num - 1));
    Logger_log(logger, can_handle_null ? " (and NULL nodes)\n" : "\n");
  }
}

void node_walker_deinit(NodeWalker_ptr self) {
  if (self->master != nullptr) {
    MasterNodeWalker_unregister_walker(self->master, self->name);
  }
  if (self->trans != nullptr) MMfree(self->trans);
  if (self->name != nullptr) MMfree(self->name);
  env_object_deinit(ENV_OBJECT(self));
}

void node_walker_copy_aux(const NodeWalker_ptr self, NodeWalker_ptr copy) {
  env_object_copy_aux(ENV_OBJECT(self), ENV_OBJECT(copy));
  copy->name = self->name == nullptr ? nullptr : util_strsav(self->name);
  copy->low = self->low;
  copy->num = self->num;
  copy->can_handle_null = self->can_handle_null;
  copy->master = nullptr;
  copy->trans_count = self->trans_count;
  copy->trans = nullptr;
  if (self->trans != nullptr) {
    copy->trans = ALLOC(NodeTransformation, self->trans_count);
    memcpy(copy->trans, self->trans, sizeof(NodeTransformation) * self->trans_count);
  }
}

static void node_walker_finalize(Object_ptr object, void*) {
  NodeWalker_ptr self = NODE_WALKER(object);
  node_walker_deinit(self);
  MMfree(self);
}

// A walker class that must be copied overrides copy with its own record
// size and uses node_walker_copy_aux.
static Object_ptr node_walker_copy(const Object_ptr) {
  UTIL_REACHED_INVALID_CODE();
}

bool NodeWalker_can_handle(const NodeWalker_ptr self, node_ptr n) {
  // The all-ones "no value" sentinel is not a node: it goes where null goes.
  if (n == nullptr || n == NODE_NO_VALUE) return self->can_handle_null;
  const long kind = node_get_type(n);
  return kind >= self->low && kind < self->low + static_cast<long>(self->num);
}

const char* NodeWalker_get_name(const NodeWalker_ptr self) {
  return self->name;
}

bool node_walker_can_handle_null_node(const NodeWalker_ptr self) {
  return self->can_handle_null;
}

bool NodeWalker_collides(const NodeWalker_ptr self, const NodeWalker_ptr other) {
  const long a_lo = self->low, a_hi = self->low + static_cast<long>(self->num) - 1;
  const long b_lo = other->low, b_hi = other->low + static_cast<long>(other->num) - 1;
  return a_lo <= b_hi && b_lo <= a_hi;
}

int NodeWalker_add_node_transformation(NodeWalker_ptr self, NodeTransformation t) {
  self->trans = REALLOC(NodeTransformation, self->trans, self->trans_count + 1);
  self->trans[self->trans_count++] = t;
  return self->trans_count - 1;
}

void NodeWalker_remove_node_transformation(NodeWalker_ptr self, int index) {
  if (self->trans == nullptr) return;
  if (self->trans_count == 1) {
    FREE(self->trans);
    self->trans_count = 0;
    return;
  }
  if (index < 0 || index >= self->trans_count) return;
  memmove(&self->trans[index], &self->trans[index + 1],
          sizeof(NodeTransformation) * (self->trans_count - index - 1));
  self->trans_count--;
}

node_ptr node_walker_run_transformation_chain(const NodeWalker_ptr self, node_ptr node) {
  for (int i = 0; i < self->trans_count; ++i) {
    node = self->trans[i].func(self, node, self->trans[i].data);
  }
  return node;
}

void node_walker_set_master(NodeWalker_ptr self, MasterNodeWalker_ptr master) {
  if (self->master == master) return;
  if (self->master != nullptr && master != nullptr) {
    MasterNodeWalker_unregister_walker(self->master, self->name);
  }
  self->master = master;
}

// ---------------------------------------------------------------------------

MasterNodeWalker_ptr MasterNodeWalker_create(KorvuEnv_ptr env) {
  MasterNodeWalker_ptr self = ALLOC(MasterNodeWalker_TAG, 1);
  master_node_walker_init(self, env);
  return self;
}

void MasterNodeWalker_destroy(MasterNodeWalker_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void master_node_walker_init(MasterNodeWalker_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  self->walkers = NodeList_create();
  OBJECT(self)->finalize = master_node_walker_finalize;
  OBJECT(self)->copy = master_node_walker_copy;
}

void master_node_walker_deinit(MasterNodeWalker_ptr self) {
  // A walker's deinit unregisters it, so step past it before destroying.
  ListIter_ptr it = NodeList_get_first_iter(self->walkers);
  while (!ListIter_is_end(it)) {
    NodeWalker_ptr w = NODE_WALKER(NodeList_get_elem_at(self->walkers, it));
    it = ListIter_get_next(it);
    NodeWalker_destroy(w);
  }
  NodeList_destroy(self->walkers);
  self->walkers = nullptr;
  env_object_deinit(ENV_OBJECT(self));
}

static void master_node_walker_finalize(Object_ptr object, void*) {
  MasterNodeWalker_ptr self = MASTER_NODE_WALKER(object);
  master_node_walker_deinit(self);
  MMfree(self);
}

static Object_ptr master_node_walker_copy(const Object_ptr object) {
  MasterNodeWalker_ptr self = MASTER_NODE_WALKER(object);
  MasterNodeWalker_ptr copy = ALLOC(MasterNodeWalker_TAG, 1);
  env_object_copy_aux(ENV_OBJECT(self), ENV_OBJECT(copy));
  copy->walkers = NodeList_create();
  for (ListIter_ptr it = NodeList_get_first_iter(self->walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    NodeWalker_ptr w = NODE_WALKER(Object_copy(OBJECT(NodeList_get_elem_at(self->walkers, it))));
    NodeList_append(copy->walkers, reinterpret_cast<node_ptr>(w));
    w->master = copy;
  }
  return OBJECT(copy);
}

bool MasterNodeWalker_register_walker(MasterNodeWalker_ptr self, NodeWalker_ptr walker) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  OptsHandler_ptr opts = node_env_options(env);
  const bool verbose = opts != nullptr && opt_verbose_level_gt(opts, 3);
  if (verbose) {
    Logger_log(node_env_logger(env), "MasterNodeWalker: registering walker '%s'...", walker->name);
  }
  for (ListIter_ptr it = NodeList_get_first_iter(self->walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    NodeWalker_ptr w = NODE_WALKER(NodeList_get_elem_at(self->walkers, it));
    if (w == walker) return false;
    if (NodeWalker_collides(walker, w)) {
      ErrorMgr_rpterr(node_env_error_mgr(env),
                      "The walker '%s' partition collides with the registered walker '%s'\n",
                      walker->name, w->name);
    }
  }
  NodeList_append(self->walkers, reinterpret_cast<node_ptr>(walker));
  node_walker_set_master(walker, self);
  if (verbose) Logger_log(node_env_logger(env), " ok\n");
  return true;
}

static ListIter_ptr master_node_walker_find(MasterNodeWalker_ptr self, const char* name) {
  for (ListIter_ptr it = NodeList_get_first_iter(self->walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    NodeWalker_ptr w = NODE_WALKER(NodeList_get_elem_at(self->walkers, it));
    if (w->name == name || (w->name != nullptr && name != nullptr && !strcmp(w->name, name))) {
      return it;
    }
  }
  return nullptr;
}

NodeWalker_ptr MasterNodeWalker_unregister_walker(MasterNodeWalker_ptr self, const char* name) {
  ListIter_ptr it = master_node_walker_find(self, name);
  if (it == nullptr) return nullptr;
  NodeWalker_ptr w = NODE_WALKER(NodeList_remove_elem_at(self->walkers, it));
  w->master = nullptr;
  return w;
}

NodeWalker_ptr MasterNodeWalker_get_walker(MasterNodeWalker_ptr self, const char* name) {
  ListIter_ptr it = master_node_walker_find(self, name);
  return it == nullptr ? nullptr : NODE_WALKER(NodeList_get_elem_at(self->walkers, it));
}
