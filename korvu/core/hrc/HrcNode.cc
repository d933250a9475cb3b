// The module hierarchy node.

#include "korvu/core/hrc/HrcNode.h"

#include <initializer_list>

#include "korvu/core/compile/compile.h"
#include "korvu/core/hrc/HrcNode_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Implements a node of the module tree: its names, its lists of declarations, expressions and
// properties, and its links to parent and children. Most list handling is generated from the
// HRC_NODE_PLAIN_LISTS and HRC_NODE_ASSIGN_LISTS macros, so creation, freeing, copying and access
// all follow the same set of fields. Assignment lists are paired with assigns_table, which records
// the kinds of assignment each name has and must change together with them. Destroying or copying
// a single node leaves its children out; the recursive variants handle whole trees.
static void hrc_node_finalize(Object_ptr object, void* arg);
static Object_ptr hrc_node_copy(const Object_ptr object);

static NodeMgr_ptr hrc_nmgr(const HrcNode_ptr self) {
  return node_env_node_mgr(node_env_of(self));
}

// The searches below compare names by pointer, so both sides have to pass through here first.
static node_ptr hrc_normalize(const HrcNode_ptr self, node_ptr n) {
  auto* norm = node_env_normalizer(node_env_of(self));
  return MasterNormalizer_normalize_node(norm, n);
}

// Frees a list; with owned set, frees its elements (fresh pairs) too.
static void hrc_free_list(const HrcNode_ptr self, Olist_ptr list, bool owned) {
  if (owned) {
    NodeMgr_ptr nmgr = hrc_nmgr(self);
    OLIST_FOREACH(list, it) {
      NodeMgr_free_node(nmgr, static_cast<node_ptr>(Oiter_element(it)));
    }
  }
  Olist_destroy(list);
}

// An owned list gets a fresh node per element, with the same type, car and cdr, because each list
// later frees its own elements. The copy is one level deep: what car and cdr point to is shared. A
// list that does not own its elements shares them outright.
static Olist_ptr hrc_copy_list(const HrcNode_ptr self, Olist_ptr list, bool owned) {
  if (!owned) return Olist_copy(list);
  NodeMgr_ptr nmgr = hrc_nmgr(self);
  Olist_ptr res = Olist_create();
  OLIST_FOREACH(list, it) {
    node_ptr e = static_cast<node_ptr>(Oiter_element(it));
    Olist_append(res, NodeMgr_new_node(nmgr, node_get_type(e), car(e), cdr(e)));
  }
  return res;
}

static void hrc_add_unique(Olist_ptr list, node_ptr e, bool unique) {
  if (unique && Olist_contains(list, e)) return;
  Olist_append(list, e);
}

// The table's value is a cons cell made by this node, so it is freed here, and ST_DELETE then
// drops the entry that pointed to it. The node manager arrives through arg.
static enum st_retval hrc_free_assign_entry(void* key, void* value, void* arg) {
  (void)key;
  NodeMgr_free_node(static_cast<NodeMgr_ptr>(arg), static_cast<node_ptr>(value));
  return ST_DELETE;
}

// Empties the table but keeps it usable; hrc_node_deinit frees the table itself afterwards.
static void hrc_clear_assigns(HrcNode_ptr self) {
  clear_assoc_and_free_entries_arg(self->assigns_table, hrc_free_assign_entry, hrc_nmgr(self));
}

// Records the kind of one assignment in the assignment table.
static void hrc_record_assign(HrcNode_ptr self, node_ptr assign, int kind) {
  // The table maps the assigned name to a cell (first kind . second kind). After an init and then
  // a next assignment to x, the entry is (SMALLINIT . NEXT); with only the first it is (SMALLINIT
  // . nullptr).
  node_ptr name = car(assign);
  node_ptr entry = static_cast<node_ptr>(find_assoc(self->assigns_table, name));
  if (entry == nullptr) {
    insert_assoc(self->assigns_table, name,
                 NodeMgr_new_node(hrc_nmgr(self), CONS, NODE_FROM_INT(kind), nullptr));
    return;
  }
  // Only NEXT and SMALLINIT can join an existing entry. HrcNode_can_declare_assign lets callers
  // ask beforehand whether a name is still free for a kind.
  if (kind != NEXT && kind != SMALLINIT) UTIL_REACHED_INVALID_CODE();
  setcdr(entry, NODE_FROM_INT(kind));
}

// Undoes hrc_record_assign for one kind. From (SMALLINIT . NEXT), removing NEXT clears the cdr,
// while removing SMALLINIT moves NEXT into the car, so the first slot is filled as long as the
// entry exists. Removing the only kind deletes the entry, and a name without an entry is ignored.
static void hrc_unrecord_assign(HrcNode_ptr self, node_ptr assign, int kind) {
  node_ptr name = car(assign);
  node_ptr entry = static_cast<node_ptr>(find_assoc(self->assigns_table, name));
  if (entry == nullptr) return;
  if (NODE_TO_INT(car(entry)) != kind) {
    setcdr(entry, nullptr);
  } else if (cdr(entry) != nullptr) {
    setcar(entry, cdr(entry));
    setcdr(entry, nullptr);
  } else {
    // The entry leaves the table before its cell is freed, so the table does not point to a freed
    // node.
    remove_assoc(self->assigns_table, name);
    NodeMgr_free_node(hrc_nmgr(self), entry);
  }
}

// Takes over list and frees the old pairs, so list must not reuse any of them.
static void hrc_replace_assign_list(HrcNode_ptr self, Olist_ptr* field, Olist_ptr list, int kind) {
  if (kind != SMALLINIT && kind != NEXT && kind != INVAR && kind != URGENT) {
    UTIL_REACHED_INVALID_CODE();
  }
  // The field gets an empty list for the duration of the loops, so it does not point to the old
  // list while that is being torn down.
  Olist_ptr old = *field;
  *field = Olist_create();
  NodeMgr_ptr nmgr = hrc_nmgr(self);
  OLIST_FOREACH(old, it) {
    node_ptr e = static_cast<node_ptr>(Oiter_element(it));
    // Must come before the free, since it reads the name from the pair. All old kinds also have to
    // be gone before the new ones are recorded: replacing one next(x) by another would otherwise
    // find (NEXT . nullptr) and turn it into (NEXT . NEXT).
    hrc_unrecord_assign(self, e, kind);
    NodeMgr_free_node(nmgr, e);
  }
  Olist_destroy(old);
  OLIST_FOREACH(list, it) {
    hrc_record_assign(self, static_cast<node_ptr>(Oiter_element(it)), kind);
  }
  Olist_destroy(*field);
  *field = list;
}

// ---------------------------------------------------------------------------

HrcNode_ptr HrcNode_create(KorvuEnv_ptr env) {
  HrcNode_ptr self = ALLOC(HrcNode_TAG, 1);
  hrc_node_init(self, env);
  return self;
}

void hrc_node_init(HrcNode_ptr self, KorvuEnv_ptr env) {
  env_object_init(reinterpret_cast<EnvObject_ptr>(self), env);
  self->st = nullptr;
  self->lineno = 0;
  self->name = nullptr;
  self->instance_name = nullptr;
  self->parent = nullptr;
// The macro uses only the field name and swallows the other columns, so one definition serves both
// list tables.
#define HRC_INIT(field, ...) self->field = Olist_create();
  HRC_NODE_PLAIN_LISTS(HRC_INIT)
  HRC_NODE_ASSIGN_LISTS(HRC_INIT)
#undef HRC_INIT
  self->constants = Olist_create();
  self->child_hrc_nodes = Slist_create();
  self->assigns_table = new_assoc();
  self->undef = nullptr;
  auto* obj = reinterpret_cast<Object_ptr>(self);
  // These two make Object_destroy and Object_copy arrive at this type's own routines.
  obj->finalize = hrc_node_finalize;
  obj->copy = hrc_node_copy;
}

// Plain lists free their elements only where their owned column says so; assignment lists do so in
// every case, and constants give up just the list. The fields still hold the old pointers
// afterwards, so the caller must refill them, as HrcNode_cleanup does, or discard the node.
static void hrc_free_all_lists(HrcNode_ptr self) {
#define HRC_FREE(field, adder, iter, repl, owned, ...) hrc_free_list(self, self->field, owned);
  HRC_NODE_PLAIN_LISTS(HRC_FREE)
#undef HRC_FREE
#define HRC_FREE_A(field, ...) hrc_free_list(self, self->field, true);
  HRC_NODE_ASSIGN_LISTS(HRC_FREE_A)
#undef HRC_FREE_A
  Olist_destroy(self->constants);
}

// The children themselves survive; only the list that refers to them goes. The base part is torn
// down last because freeing the elements and table cells needs the node manager, which is reached
// through the environment.
void hrc_node_deinit(HrcNode_ptr self) {
  hrc_free_all_lists(self);
  Slist_destroy(self->child_hrc_nodes);
  hrc_clear_assigns(self);
  free_assoc(self->assigns_table);
  env_object_deinit(reinterpret_cast<EnvObject_ptr>(self));
}

static void hrc_node_finalize(Object_ptr object, void* arg) {
  (void)arg;
  hrc_node_deinit(HRC_NODE(object));
  FREE(object);
}

void HrcNode_destroy(HrcNode_ptr self) {
  Object_destroy(reinterpret_cast<Object_ptr>(self), nullptr);
}

// Children go first, because destroying the node also destroys the list being walked. The parent's
// child list is not updated, so a subtree should be unlinked before it is destroyed on its own.
void HrcNode_destroy_recur(HrcNode_ptr self) {
  for (Siter it = Slist_first(self->child_hrc_nodes); !Siter_is_end(it); it = Siter_next(it)) {
    HrcNode_destroy_recur(HRC_NODE(Siter_element(it)));
  }
  HrcNode_destroy(self);
}

// Brings a node back to the state hrc_node_init leaves it in, with the same address and
// environment, and destroys the whole subtree below it.
void HrcNode_cleanup(HrcNode_ptr self) {
  // A model with processes has no hierarchy to clean.
  if (self == nullptr) return;
  self->st = nullptr;
  self->lineno = 0;
  self->name = nullptr;
  self->instance_name = nullptr;
  self->parent = nullptr;
  self->undef = nullptr;
  hrc_free_all_lists(self);
#define HRC_INIT(field, ...) self->field = Olist_create();
  HRC_NODE_PLAIN_LISTS(HRC_INIT)
  HRC_NODE_ASSIGN_LISTS(HRC_INIT)
#undef HRC_INIT
  self->constants = Olist_create();
  hrc_clear_assigns(self);
  // The old list still refers to the destroyed children after this loop, so it is replaced by an
  // empty one right away.
  for (Siter it = Slist_first(self->child_hrc_nodes); !Siter_is_end(it); it = Siter_next(it)) {
    HrcNode_destroy_recur(HRC_NODE(Siter_element(it)));
  }
  Slist_destroy(self->child_hrc_nodes);
  self->child_hrc_nodes = Slist_create();
}

// ---------------------------------------------------------------------------
// Scalars

void HrcNode_set_symbol_table(HrcNode_ptr self, SymbTable_ptr st) {
  self->st = st;
}
SymbTable_ptr HrcNode_get_symbol_table(const HrcNode_ptr self) {
  return self->st;
}
void HrcNode_set_lineno(HrcNode_ptr self, int lineno) {
  self->lineno = lineno;
}
int HrcNode_get_lineno(const HrcNode_ptr self) {
  return self->lineno;
}
void HrcNode_set_name(HrcNode_ptr self, node_ptr name) {
  self->name = name;
}
// Returns the name as an atom looked up in the node manager, which the searches by module type
// compare by pointer. HrcNode_get_crude_name returns the stored node unchanged.
node_ptr HrcNode_get_name(const HrcNode_ptr self) {
  return NodeMgr_find_atom(hrc_nmgr(self), self->name);
}
node_ptr HrcNode_get_crude_name(const HrcNode_ptr self) {
  return self->name;
}
void HrcNode_set_instance_name(HrcNode_ptr self, node_ptr name) {
  self->instance_name = name;
}
node_ptr HrcNode_get_instance_name(const HrcNode_ptr self) {
  return self->instance_name;
}
void HrcNode_set_parent(HrcNode_ptr self, HrcNode_ptr parent) {
  self->parent = parent;
}
HrcNode_ptr HrcNode_get_parent(const HrcNode_ptr self) {
  return self->parent;
}
// Follows the parent links upwards; a node without a parent is its own root. Links made by
// HrcNode_add_child_hrc_node alone do not set the parent and are not seen here.
HrcNode_ptr HrcNode_get_root(HrcNode_ptr self) {
  while (self->parent != nullptr) self = self->parent;
  return self;
}
bool HrcNode_is_root(const HrcNode_ptr self) {
  return self->parent == nullptr;
}
bool HrcNode_is_leaf(const HrcNode_ptr self) {
  return Slist_is_empty(self->child_hrc_nodes);
}
void HrcNode_set_undef(HrcNode_ptr self, void* undef) {
  self->undef = undef;
}
void* HrcNode_get_undef(const HrcNode_ptr self) {
  return self->undef;
}

// ---------------------------------------------------------------------------
// Lists

#define HRC_DEFINE_PLAIN(field, adder, iter, repl, owned, unique) \
  void HrcNode_add_##adder(HrcNode_ptr self, node_ptr elem) {     \
    hrc_add_unique(self->field, elem, unique);                    \
  }                                                               \
  Oiter HrcNode_get_##iter##_iter(const HrcNode_ptr self) {       \
    return Olist_first(self->field);                              \
  }                                                               \
  void HrcNode_replace_##repl(HrcNode_ptr self, Olist_ptr list) { \
    hrc_free_list(self, self->field, owned);                      \
    self->field = list;                                           \
  }
// Generates add, iterator and replace functions for each plain list. Adding skips an element
// already present only where the unique column is set. Replacing takes over the new list and, for
// an owned list, frees the old elements, so the new list must not contain any of them.
HRC_NODE_PLAIN_LISTS(HRC_DEFINE_PLAIN)
#undef HRC_DEFINE_PLAIN

#define HRC_DEFINE_ASSIGN(field, adder, iter, repl, kind)         \
  void HrcNode_add_##adder(HrcNode_ptr self, node_ptr elem) {     \
    if (Olist_contains(self->field, elem)) return;                \
    Olist_append(self->field, elem);                              \
    hrc_record_assign(self, elem, kind);                          \
  }                                                               \
  Oiter HrcNode_get_##iter##_iter(const HrcNode_ptr self) {       \
    return Olist_first(self->field);                              \
  }                                                               \
  void HrcNode_replace_##repl(HrcNode_ptr self, Olist_ptr list) { \
    hrc_replace_assign_list(self, &self->field, list, kind);      \
  }
HRC_NODE_ASSIGN_LISTS(HRC_DEFINE_ASSIGN)
#undef HRC_DEFINE_ASSIGN

void HrcNode_add_constants(HrcNode_ptr self, node_ptr constants) {
  // Takes a cons list and stores its elements, not its cells. Constants already present are
  // skipped, and a null list adds nothing.
  for (node_ptr l = constants; l != nullptr; l = cdr(l))
    hrc_add_unique(self->constants, car(l), true);
}
Oiter HrcNode_get_constants_iter(const HrcNode_ptr self) {
  return Olist_first(self->constants);
}
// Takes over the new list. The old constants are not freed, only the list that held them.
void HrcNode_replace_constants(HrcNode_ptr self, Olist_ptr list) {
  Olist_destroy(self->constants);
  self->constants = list;
}

// Expects the list element itself, such as the pair HrcNode_find_var returns, not a variable name.
// The pair is taken out of the list but not freed here; the same holds for the three functions
// below.
bool HrcNode_remove_state_variable(HrcNode_ptr self, node_ptr pair) {
  return Olist_remove(self->state_variables, pair);
}
bool HrcNode_remove_input_variable(HrcNode_ptr self, node_ptr pair) {
  return Olist_remove(self->input_variables, pair);
}
bool HrcNode_remove_frozen_variable(HrcNode_ptr self, node_ptr pair) {
  return Olist_remove(self->frozen_variables, pair);
}
bool HrcNode_remove_frozen_function(HrcNode_ptr self, node_ptr pair) {
  return Olist_remove(self->frozen_functions, pair);
}

// Only asks; the recording happens when the assignment is added. With just SMALLINIT recorded for
// x, NEXT is accepted, while SMALLINIT and INVAR are refused. Once two kinds are recorded, or the
// first is INVAR, nothing more is accepted. A name without an entry accepts any kind.
bool HrcNode_can_declare_assign(HrcNode_ptr self, node_ptr name, int kind) {
  node_ptr entry = static_cast<node_ptr>(find_assoc(self->assigns_table, name));
  if (entry == nullptr) return true;
  const int first = NODE_TO_INT(car(entry));
  if (cdr(entry) != nullptr || kind == INVAR || first == INVAR || first == kind) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Children

Slist_ptr HrcNode_get_child_hrc_nodes(const HrcNode_ptr self) {
  // This is the node's live list, not a copy, so changes made through it change the tree.
  return self->child_hrc_nodes;
}
// Puts the child in front and leaves its parent link alone; HrcNode_link_nodes sets both
// directions.
void HrcNode_add_child_hrc_node(HrcNode_ptr self, HrcNode_ptr child) {
  Slist_push(self->child_hrc_nodes, child);
}
// Takes over the list. The former children are not destroyed, and the parent links of the new ones
// are not set.
void HrcNode_set_child_hrc_nodes(HrcNode_ptr self, Slist_ptr children) {
  Slist_destroy(self->child_hrc_nodes);
  self->child_hrc_nodes = children;
}
void HrcNode_link_nodes(HrcNode_ptr parent, HrcNode_ptr child) {
  child->parent = parent;
  Slist_push(parent->child_hrc_nodes, child);
}
// Undoes the instantiation as well as the link: instance name and actual parameters describe the
// child's use in this parent, so both are dropped. The child is not destroyed, and its own subtree
// stays attached.
void HrcNode_unlink_nodes(HrcNode_ptr parent, HrcNode_ptr child) {
  child->parent = nullptr;
  child->instance_name = nullptr;
  Slist_remove(parent->child_hrc_nodes, child);
  if (!Olist_is_empty(child->actual_parameters)) {
    hrc_free_list(child, child->actual_parameters, true);
    // Freeing the list leaves the field unusable, so a fresh empty list must follow.
    child->actual_parameters = Olist_create();
  }
}

// ---------------------------------------------------------------------------
// Searches

HrcNode_ptr HrcNode_find_hrc_node_by_mod_type(const HrcNode_ptr self, const node_ptr type) {
  // Searches depth first, testing a node before its children, and returns the first match or null.
  // The comparison is by pointer, so type has to be the atom that HrcNode_get_name yields.
  if (HrcNode_get_name(self) == type) return self;
  for (Siter it = Slist_first(self->child_hrc_nodes); !Siter_is_end(it); it = Siter_next(it)) {
    HrcNode_ptr res = HrcNode_find_hrc_node_by_mod_type(HRC_NODE(Siter_element(it)), type);
    if (res != nullptr) return res;
  }
  return nullptr;
}

static void hrc_find_nodes_by_type(const HrcNode_ptr self, const node_ptr type, Olist_ptr out) {
  if (HrcNode_get_name(self) == type) {
    Olist_append(out, self);
    // A match ends the descent, so nodes of the same type nested below it are not collected.
    return;
  }
  for (Siter it = Slist_first(self->child_hrc_nodes); !Siter_is_end(it); it = Siter_next(it)) {
    hrc_find_nodes_by_type(HRC_NODE(Siter_element(it)), type, out);
  }
}

// The result may be empty but is not null. The caller destroys the list; the nodes in it still
// belong to the tree.
Olist_ptr HrcNode_find_hrc_nodes_by_mod_type(const HrcNode_ptr self, const node_ptr type) {
  Olist_ptr res = Olist_create();
  hrc_find_nodes_by_type(self, type, res);
  return res;
}

// Expects norm_name already normalized, so the wanted name is normalized once per search and not
// at each node. The starting node is tested too, and nodes without an instance name are passed
// over.
static HrcNode_ptr hrc_find_by_instance(const HrcNode_ptr self, node_ptr norm_name) {
  if (self->instance_name != nullptr && hrc_normalize(self, self->instance_name) == norm_name) {
    return self;
  }
  for (Siter it = Slist_first(self->child_hrc_nodes); !Siter_is_end(it); it = Siter_next(it)) {
    HrcNode_ptr res = hrc_find_by_instance(HRC_NODE(Siter_element(it)), norm_name);
    if (res != nullptr) return res;
  }
  return nullptr;
}

HrcNode_ptr HrcNode_find_hrc_node_by_instance_name(const HrcNode_ptr self, node_ptr name) {
  return hrc_find_by_instance(self, hrc_normalize(self, name));
}

// Looks at direct children only, unlike HrcNode_find_hrc_node_by_instance_name, which covers the
// node itself and its whole subtree.
HrcNode_ptr HrcNode_find_child_by_instance_name(const HrcNode_ptr self, node_ptr name) {
  node_ptr norm = hrc_normalize(self, name);
  for (Siter it = Slist_first(self->child_hrc_nodes); !Siter_is_end(it); it = Siter_next(it)) {
    auto* child = HRC_NODE(Siter_element(it));
    if (child->instance_name != nullptr && hrc_normalize(self, child->instance_name) == norm) {
      return child;
    }
  }
  return nullptr;
}

// Returns the whole pair (name . value) from the list, not the value, or null if no name matches.
// Callers get the list's own element, which stays owned as before.
static node_ptr hrc_find_pair(const HrcNode_ptr self, Olist_ptr list, node_ptr name) {
  node_ptr norm = hrc_normalize(self, name);
  OLIST_FOREACH(list, it) {
    node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
    if (hrc_normalize(self, car(pair)) == norm) return pair;
  }
  return nullptr;
}

node_ptr HrcNode_find_var(HrcNode_ptr self, node_ptr name, int kind) {
  switch (kind) {
    case VAR:
      return hrc_find_pair(self, self->state_variables, name);
    case FROZENVAR:
      return hrc_find_pair(self, self->frozen_variables, name);
    case IVAR:
      return hrc_find_pair(self, self->input_variables, name);
    case FUN:
      return hrc_find_pair(self, self->frozen_functions, name);
    default:
      // Ends the function by raising an error, which is why no return follows.
      ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                              "HrcNode: %d is not a valid variable type!", kind);
  }
}

// Tries state, frozen and input variables and then functions; if a name is in more than one list,
// the first in this order wins.
node_ptr HrcNode_find_var_all(HrcNode_ptr self, node_ptr name) {
  for (int kind : {VAR, FROZENVAR, IVAR, FUN}) {
    node_ptr res = HrcNode_find_var(self, name, kind);
    if (res != nullptr) return res;
  }
  return nullptr;
}

node_ptr HrcNode_find_formal_parameter(HrcNode_ptr self, node_ptr name) {
  return hrc_find_pair(self, self->formal_parameters, name);
}
node_ptr HrcNode_find_define(HrcNode_ptr self, node_ptr name) {
  return hrc_find_pair(self, self->defines, name);
}

// ---------------------------------------------------------------------------
// Counts

int HrcNode_get_formal_parameters_length(const HrcNode_ptr self) {
  return Olist_get_size(self->formal_parameters);
}
int HrcNode_get_parameters_num(const HrcNode_ptr self) {
  return Olist_get_size(self->formal_parameters);
}
int HrcNode_get_actual_parameters_length(const HrcNode_ptr self) {
  return Olist_get_size(self->actual_parameters);
}
int HrcNode_get_state_vars_num(const HrcNode_ptr self) {
  return Olist_get_size(self->state_variables);
}
int HrcNode_get_input_vars_num(const HrcNode_ptr self) {
  return Olist_get_size(self->input_variables);
}
int HrcNode_get_frozen_vars_num(const HrcNode_ptr self) {
  return Olist_get_size(self->frozen_variables);
}
// Functions are left out here and counted separately in HrcNode_get_symbols_num.
int HrcNode_get_vars_num(const HrcNode_ptr self) {
  return HrcNode_get_state_vars_num(self) + HrcNode_get_input_vars_num(self) +
         HrcNode_get_frozen_vars_num(self);
}
int HrcNode_get_constants_num(const HrcNode_ptr self) {
  return Olist_get_size(self->constants);
}
int HrcNode_get_defines_num(const HrcNode_ptr self) {
  return Olist_get_size(self->defines);
}
int HrcNode_get_array_defines_num(const HrcNode_ptr self) {
  return Olist_get_size(self->array_defines);
}
int HrcNode_get_functions_num(const HrcNode_ptr self) {
  return Olist_get_size(self->frozen_functions);
}
// Actual parameters are not counted, only formal ones. A node with 3 variables, 2 constants, 1
// define, 1 formal parameter and no array defines or functions gives 7.
int HrcNode_get_symbols_num(const HrcNode_ptr self) {
  return HrcNode_get_vars_num(self) + HrcNode_get_constants_num(self) +
         HrcNode_get_defines_num(self) + HrcNode_get_array_defines_num(self) +
         HrcNode_get_parameters_num(self) + HrcNode_get_functions_num(self);
}

// ---------------------------------------------------------------------------
// Copies

static Object_ptr hrc_node_copy(const Object_ptr object) {
  HrcNode_ptr copy = ALLOC(HrcNode_TAG, 1);
  hrc_node_copy_aux(HRC_NODE(object), copy);
  return reinterpret_cast<Object_ptr>(copy);
}

// Copies everything a node holds by itself but none of its place in the tree: the copy has no
// parent and no children. Names, symbol table and undef are shared pointers.
void hrc_node_copy_aux(const HrcNode_ptr self, HrcNode_ptr copy) {
  env_object_copy_aux(reinterpret_cast<EnvObject_ptr>(self), reinterpret_cast<EnvObject_ptr>(copy));
  copy->st = self->st;
  copy->lineno = self->lineno;
  copy->name = self->name;
  copy->instance_name = self->instance_name;
  copy->parent = nullptr;
  copy->undef = self->undef;
#define HRC_COPY(field, adder, iter, repl, owned, ...) \
  copy->field = hrc_copy_list(self, self->field, owned);
  HRC_NODE_PLAIN_LISTS(HRC_COPY)
#undef HRC_COPY
#define HRC_COPY_A(field, ...) copy->field = hrc_copy_list(self, self->field, true);
  HRC_NODE_ASSIGN_LISTS(HRC_COPY_A)
#undef HRC_COPY_A
  copy->constants = Olist_copy(self->constants);
  copy->child_hrc_nodes = Slist_create();
  copy->assigns_table = new_assoc();
  NodeMgr_ptr nmgr = hrc_nmgr(self);
  st_generator* gen = st_init_gen(self->assigns_table);
  void* key;
  void* value;
  while (st_gen(gen, &key, &value)) {
    node_ptr pair = reinterpret_cast<node_ptr>(value);
    // The cells must be new ones, since both nodes free their table's cells and later change them
    // in place through setcar and setcdr.
    insert_assoc(copy->assigns_table, reinterpret_cast<node_ptr>(key),
                 NodeMgr_new_node(nmgr, CONS, car(pair), cdr(pair)));
  }
  st_free_gen(gen);
}

HrcNode_ptr HrcNode_copy(const HrcNode_ptr self) {
  return HRC_NODE(Object_copy(reinterpret_cast<Object_ptr>(self)));
}

// Only the copy gets the new name; it is stored as given, like HrcNode_set_name does.
HrcNode_ptr HrcNode_copy_rename(const HrcNode_ptr self, node_ptr new_name) {
  HrcNode_ptr copy = HrcNode_copy(self);
  copy->name = new_name;
  return copy;
}

HrcNode_ptr HrcNode_recursive_copy(const HrcNode_ptr self) {
  HrcNode_ptr copy = HrcNode_copy(self);
  // Slist_push adds at the front, so the children are walked backwards to keep their order: for A,
  // B the loop pushes B and then A, which gives A, B again.
  Slist_ptr reversed = Slist_copy_reversed(self->child_hrc_nodes);
  for (Siter it = Slist_first(reversed); !Siter_is_end(it); it = Siter_next(it)) {
    HrcNode_ptr child = HrcNode_recursive_copy(HRC_NODE(Siter_element(it)));
    // HrcNode_copy leaves the parent null, so each copied child is linked here. The top copy stays
    // without a parent and is the root of the new tree.
    child->parent = copy;
    Slist_push(copy->child_hrc_nodes, child);
  }
  Slist_destroy(reversed);
  return copy;
}

node_ptr HrcNode_get_flattened_instance_name(const HrcNode_ptr self) {
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nmgr = hrc_nmgr(self);
  Slist_ptr names = Slist_create();
  // Climbing from the node to the root and pushing each name leaves the root's name on top, so the
  // second loop builds the context from the outside in. For an unnamed root with child a and
  // grandchild b, the pops give null, a, b and the result is a.b.
  for (HrcNode_ptr n = self; n != nullptr; n = n->parent) Slist_push(names, n->instance_name);
  node_ptr ctx = nullptr;
  while (!Slist_is_empty(names)) {
    node_ptr name = static_cast<node_ptr>(Slist_pop(names));
    // Null names, as an unnamed root has, are skipped. If no node on the path has a name, the
    // result is null.
    if (name != nullptr)
      ctx = CompileFlatten_concat_contexts(env, ctx, NodeMgr_find_atom(nmgr, name));
  }
  Slist_destroy(names);
  return ctx;
}
