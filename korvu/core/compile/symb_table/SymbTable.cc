// The symbol table.

#include "korvu/core/compile/symb_table/SymbTable.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "korvu/core/compile/symb_table/NFunction.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerBase.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"

// Answers questions about declared symbols and manages the ordered layers that hold them. Layers
// are created on one shared cache, and the kind, type and count questions are read from it. The
// layer list, the name index and the layer classes are kept beside it and have to change together.
// Above these sit memoised categories and tables of derived data, which triggers on the cache can
// empty when symbols go. Whole-table copies walk the source layer by layer and redeclare each
// symbol that is not blacklisted.
struct SymbTable_TAG {
  EnvObject_TAG __parent__;
  OptsHandler_ptr options;
  StreamMgr_ptr streams;
  NodeMgr_ptr nodes;
  MasterPrinter_ptr printer;
  UStringMgr_ptr strings;
  // Passed to each layer that SymbTable_create_layer makes. It has to outlive the layers, so the
  // finalizer destroys it after them.
  SymbCache_ptr cache;
  // Maps a name or an expression node to its SymbCategory, kept as an integer in the pointer. The
  // value 0 is both SYMBOL_INVALID and what a failed lookup reads as, so a hit is recognised by
  // being nonzero.
  hash_ptr categories;
  // Number for the next unnamed layer. A copy of the table takes it over, so its own unnamed
  // layers do not reuse the names of those it has just recreated.
  int temp_layer_name_suffix;
  // Kept in the order that SymbLayer_must_insert_before gives. Searches for the layer of a symbol
  // go through it from the front.
  NodeList_ptr layers;
  hash_ptr class_layers;  // interned class name -> array_t of interned layer names
  // The keys of class_layers in order of creation. The walks over classes use this list, which
  // gives them a fixed order that the hash would not.
  NodeList_ptr class_names;
  // An owned string or null. It stands in wherever a caller passes a null class name.
  char* default_class_name;
  // Interned layer name -> layer. The key has to follow a rename, and the entry has to go before
  // its layer does.
  hash_ptr name2layer;
  uint64_t det_counter;
  TypeChecker_ptr tc;
  // One resolver serves the whole table, so each SymbTable_resolve_symbol call replaces the result
  // of the one before.
  ResolveSymbol_ptr resolver;
  hash_ptr handled_hashes;  // interned name -> HandledHash
  Set_t non_continuous_vars;
  // Held by pointer and created with new, because the struct itself comes from ALLOC and leaves
  // through MMfree, which run no constructors or destructors.
  std::vector<std::pair<SymbTableLayerWatcher, void*>>* layer_watchers;
};

// One table of derived data, handed out by SymbTable_get_handled_hash_ptr. The symbol table owns
// both this record and the hash it points to, while callers only borrow the hash.
struct HandledHash {
  hash_ptr hash;
  int kind;         // 0 for an assoc table
  ST_PFSR destroy;  // entry free function, or null
};

// The argument of a remove action, which needs the free function as well as the hash to empty it
// properly. It borrows the hash and is itself released with its trigger.
struct RemoveActionArg {
  hash_ptr hash;
  ST_PFSR destroy;
};

static void symb_table_finalize(Object_ptr object, void* dummy);
// Fresh names are numbered per environment, across all of its symbol
// tables: copies of a table share nodes and must not meet the same name.
static const char* const kFreshSymbolCounter = "symb_table_fresh_symbol_counter";

// The string manager belongs to the environment, so equal text gives the same pointer in each
// table of that environment. This is what allows names to be hash keys that compare as pointers.
static string_ptr interned_string(const SymbTable_ptr self, const char* name) {
  return UStringMgr_find_string(self->strings, name);
}

// The result is a string pointer in the type of a node. It serves as a hash key, a list element or
// the text of an ATOM, but must not be read with car or cdr.
static node_ptr interned(const SymbTable_ptr self, const char* name) {
  return NODE_PTR(interned_string(self, name));
}

// A table of a few layers and memos (one per contract component and per
// copy of it, in their thousands) starts its hashes small; they grow.
enum { TABLE_INITIAL_BINS = 7 };

// Sets up all but the type checker, which stays null here. SymbTable_create and SymbTable_copy
// each install a different one afterwards, because making a checker takes a table that is already
// set up.
static void symb_table_init(SymbTable_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = symb_table_finalize;
  self->options = node_env_options(env);
  self->streams = node_env_streams(env);
  self->nodes = node_env_node_mgr(env);
  self->printer = node_env_wff_printer(env);
  self->strings = utils_env_string_mgr(env);
  self->cache = SymbCache_create(self, env);
  self->categories = new_assoc_with_size(TABLE_INITIAL_BINS);
  self->temp_layer_name_suffix = 0;
  self->layers = NodeList_create();
  self->class_layers = new_assoc_with_size(TABLE_INITIAL_BINS);
  self->class_names = NodeList_create();
  self->default_class_name = nullptr;
  self->name2layer = new_assoc_with_size(TABLE_INITIAL_BINS);
  self->det_counter = 0;
  self->tc = nullptr;
  self->resolver = ResolveSymbol_create();
  self->handled_hashes = new_assoc_with_size(TABLE_INITIAL_BINS);
  self->non_continuous_vars = Set_MakeEmpty();
  self->layer_watchers = new std::vector<std::pair<SymbTableLayerWatcher, void*>>();
}

SymbTable_ptr SymbTable_create(KorvuEnv_ptr env) {
  SymbTable_ptr self = ALLOC(SymbTable_TAG, 1);
  symb_table_init(self, env);
  self->tc = TypeChecker_create_with_default_checkers(self);
  return self;
}

// Works in two steps: the entries of the handled hashes go while the table is still whole, then
// Object_destroy reaches symb_table_finalize for everything else. A hash registered without a free
// function is skipped in the first step and only its container is freed later.
void SymbTable_destroy(SymbTable_ptr self) {
  // The memo tables own their entries: release them with the free function
  // each was registered with before the tables themselves go.
  assoc_foreach(
      self->handled_hashes,
      [](void*, void* value, void*) {
        auto* h = static_cast<HandledHash*>(value);
        if (h->destroy != nullptr) clear_assoc_and_free_entries(h->hash, h->destroy);
        return ST_CONTINUE;
      },
      nullptr);
  Object_destroy(OBJECT(self), nullptr);
}

// ST_DELETE makes the walk drop the entry whose array was just freed, so the hash keeps no
// dangling value.
static enum st_retval free_class_array(void*, void* value, void*) {
  array_t* names = reinterpret_cast<array_t*>(value);
  array_free(names);  // the names are interned
  return ST_DELETE;
}

// Frees the container and the record only, since the entries were dealt with in SymbTable_destroy.
// A kind other than 0 stops the program, because free_assoc would be wrong for it.
static enum st_retval free_handled_hash(void*, void* value, void*) {
  HandledHash* h = reinterpret_cast<HandledHash*>(value);
  if (h->kind != 0) {
    fprintf(stdout, "Unhandled structure type");
    UTIL_REACHED_INVALID_CODE();
  }
  free_assoc(h->hash);
  MMfree(h);
  return ST_DELETE;
}

static void symb_table_finalize(Object_ptr object, void*) {
  SymbTable_ptr self = SYMB_TABLE(object);
  TypeChecker_destroy(self->tc);
  NodeList_destroy(self->class_names);
  clear_assoc_and_free_entries(self->class_layers, free_class_array);
  free_assoc(self->class_layers);
  MMfree(self->default_class_name);
  // The layers were created on the cache, so they go while it still exists.
  for (ListIter_ptr it = NodeList_get_first_iter(self->layers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    SymbLayer_destroy_raw(SYMB_LAYER(NodeList_get_elem_at(self->layers, it)));
  }
  NodeList_destroy(self->layers);
  SymbCache_destroy(self->cache);
  free_assoc(self->categories);
  free_assoc(self->name2layer);
  ResolveSymbol_destroy(self->resolver);
  delete self->layer_watchers;
  // The triggers registered with the cache hold pointers to these hashes. The cache is already
  // gone here, so no trigger is left to reach a freed one.
  clear_assoc_and_free_entries(self->handled_hashes, free_handled_hash);
  free_assoc(self->handled_hashes);
  Set_ReleaseSet(self->non_continuous_vars);
  env_object_deinit(ENV_OBJECT(self));
  MMfree(self);
}

TypeChecker_ptr SymbTable_get_type_checker(const SymbTable_ptr self) {
  return self->tc;
}

// ---------------------------------------------------------------------------
// Layers

SymbLayer_ptr SymbTable_create_layer(SymbTable_ptr self, const char* layer_name,
                                     const SymbLayerInsertPolicy ins_policy) {
  char tmp[50];
  // A null name asks for a generated one. With the suffix at 2 the layer becomes "__TempLayer_2"
  // and the next unnamed one gets 3.
  if (layer_name == nullptr) {
    const int chars = snprintf(tmp, sizeof(tmp), "__TempLayer_%d", self->temp_layer_name_suffix);
    SNPRINTF_CHECK(chars, sizeof(tmp));
    ++self->temp_layer_name_suffix;
    layer_name = tmp;
  }
  SymbLayer_ptr layer = SymbLayer_create(layer_name, ins_policy, self->cache);
  ListIter_ptr it = NodeList_get_first_iter(self->layers);
  try {
    // Stops at the first layer that the new one must precede and leaves the iterator there. If no
    // layer claims that place, the iterator runs to the end and the new layer is appended. Layers
    // already in the list keep their order among themselves.
    for (; !ListIter_is_end(it); it = ListIter_get_next(it)) {
      if (SymbLayer_must_insert_before(layer, SYMB_LAYER(NodeList_get_elem_at(self->layers, it)))) {
        break;
      }
    }
  } catch (...) {
    SymbLayer_destroy_raw(layer);  // a layer that has no place is not kept
    throw;
  }
  if (ListIter_is_end(it)) {
    NodeList_append(self->layers, NODE_PTR(layer));
  } else {
    NodeList_insert_before(self->layers, it, NODE_PTR(layer));
  }
  // The key is the interned text and not layer_name itself, which may point into the local buffer
  // and would not outlive the call.
  insert_assoc(self->name2layer, interned(self, layer_name), layer);
  Logger_vlog(node_env_logger(node_env_of(self)), self->options, 4,
              "SymbTable: created new layer '%s'\n", layer_name);
  return layer;
}

// Classes themselves stay: one that loses its last layer here remains registered with an empty
// array, and SymbTable_layer_class_exists still finds it.
static void remove_name_from_all_classes(SymbTable_ptr self, const char* layer_name) {
  for (ListIter_ptr it = NodeList_get_first_iter(self->class_names); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    const char* class_name = UStringMgr_get_string_text(
        reinterpret_cast<string_ptr>(NodeList_get_elem_at(self->class_names, it)));
    SymbTable_layer_remove_from_class(self, layer_name, class_name);
  }
}

void SymbTable_add_layer_watcher(SymbTable_ptr self, SymbTableLayerWatcher watcher, void* client) {
  self->layer_watchers->emplace_back(watcher, client);
}

// Matches on the client alone, so a client that registered several watchers loses them all in one
// call.
void SymbTable_remove_layer_watcher(SymbTable_ptr self, void* client) {
  auto& watchers = *self->layer_watchers;
  watchers.erase(std::remove_if(watchers.begin(), watchers.end(),
                                [client](const auto& w) { return w.second == client; }),
                 watchers.end());
}

// The order matters: watchers hear of the removal first, while the layer can still be found and
// read. Then the name leaves the classes, the list and the index, and the layer is destroyed last.
// Nothing is destroyed if the layer is not in this table's list.
void SymbTable_remove_layer(SymbTable_ptr self, SymbLayer_ptr layer) {
  // A copy: a watcher may remove layers of its own (a Boolean encoding drops
  // the layer of its bits), which calls the watchers again.
  const auto watchers = *self->layer_watchers;
  // Goes backwards, so the watcher registered last is told first.
  for (auto it = watchers.rbegin(); it != watchers.rend(); ++it) it->first(it->second, layer);
  const char* name = SymbLayer_get_name(layer);
  Logger_vlog(node_env_logger(node_env_of(self)), self->options, 4,
              "SymbTable: destroying layer '%s'\n", name);
  remove_name_from_all_classes(self, name);
  for (ListIter_ptr it = NodeList_get_first_iter(self->layers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    if (NodeList_get_elem_at(self->layers, it) != NODE_PTR(layer)) continue;
    NodeList_remove_elem_at(self->layers, it);
    // The name was obtained from the layer, so this lookup has to come before the layer is
    // destroyed.
    remove_assoc(self->name2layer, interned(self, name));
    SymbLayer_destroy(layer);
    // The iterator stood on the element just removed, so the walk must not go on from it.
    return;
  }
}

// Gives null both for a null name and for one that no layer has, which is what SymbTable_has_layer
// relies on.
SymbLayer_ptr SymbTable_get_layer(const SymbTable_ptr self, const char* layer_name) {
  if (layer_name == nullptr) return nullptr;
  return SYMB_LAYER(find_assoc(self->name2layer, interned(self, layer_name)));
}

bool SymbTable_has_layer(const SymbTable_ptr self, const char* layer_name) {
  return SymbTable_get_layer(self, layer_name) != nullptr;
}

// A layer's name is recorded in the class arrays, in the name index and in the layer itself, and
// all three are changed here. The layer_name given must be that of an existing layer.
void SymbTable_rename_layer(const SymbTable_ptr self, const char* layer_name,
                            const char* new_name) {
  SymbLayer_ptr layer = SymbTable_get_layer(self, layer_name);
  for (ListIter_ptr it = NodeList_get_first_iter(self->class_names); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    array_t* names = reinterpret_cast<array_t*>(
        find_assoc(self->class_layers, NodeList_get_elem_at(self->class_names, it)));
    for (int i = 0; i < array_n(names); ++i) {
      char* name = array_fetch(char*, names, i);
      if (strcmp(name, layer_name) != 0) continue;
      // Replaces the name in its slot, so the layer keeps its position within the class. The array
      // stores the interned text, which does not depend on the caller's string.
      array_insert(char*, names, i, UStringMgr_get_string_text(interned_string(self, new_name)));
    }
  }
  Logger_vlog(node_env_logger(node_env_of(self)), self->options, 4,
              "SymbTable: renamed layer '%s' to '%s'\n", layer_name, new_name);
  // The old key goes, and the message above is written, before the layer takes its new name. The
  // caller may have passed the text that the layer itself returned as its name.
  remove_assoc(self->name2layer, interned(self, layer_name));
  SymbLayer_set_name(layer, new_name);
  insert_assoc(self->name2layer, interned(self, new_name), layer);
}

// This is the table's own list and not a copy, so a caller must neither destroy nor reorder it.
NodeList_ptr SymbTable_get_layers(const SymbTable_ptr self) {
  return self->layers;
}

// ---------------------------------------------------------------------------
// Layer classes

static const char* class_or_default(const SymbTable_ptr self, const char* class_name) {
  return class_name != nullptr ? class_name : self->default_class_name;
}

void SymbTable_set_default_layers_class_name(SymbTable_ptr self, const char* class_name) {
  MMfree(self->default_class_name);
  self->default_class_name = class_name == nullptr ? nullptr : util_strsav(class_name);
  Logger_vlog(node_env_logger(node_env_of(self)), self->options, 4,
              "SymbTable: default layers class set to '%s'\n",
              class_name == nullptr ? "" : class_name);
}

const char* SymbTable_get_default_layers_class_name(const SymbTable_ptr self) {
  return self->default_class_name;
}

// Returns the existing array when the class is already known, so it can be called without asking
// first. The array remains the table's.
array_t* SymbTable_create_layer_class(SymbTable_ptr self, const char* class_name) {
  class_name = class_or_default(self, class_name);
  node_ptr key = interned(self, class_name);
  array_t* names = reinterpret_cast<array_t*>(find_assoc(self->class_layers, key));
  if (names == nullptr) {
    // The 1 is initial room and not a length: the new class starts with no names.
    names = array_alloc(char*, 1);
    insert_assoc(self->class_layers, key, names);
    // Done in the same step as the hash entry. The walks over classes go through class_names and
    // look each one up, so the two must hold the same classes.
    NodeList_append(self->class_names, key);
  }
  return names;
}

// True for a class that exists but has no layers in it.
bool SymbTable_layer_class_exists(SymbTable_ptr self, const char* class_name) {
  class_name = class_or_default(self, class_name);
  if (class_name == nullptr) return false;
  return find_assoc(self->class_layers, interned(self, class_name)) != nullptr;
}

// Creates the class on first use. Adding a layer that is already in the class changes nothing, so
// a name occurs there once and removal can stop at the first match.
void SymbTable_layer_add_to_class(SymbTable_ptr self, const char* layer_name,
                                  const char* class_name) {
  class_name = class_or_default(self, class_name);
  array_t* names = SymbTable_create_layer_class(self, class_name);
  for (int i = 0; i < array_n(names); ++i) {
    if (strcmp(array_fetch(char*, names, i), layer_name) == 0) return;
  }
  // The interned text: the names are shared by every table.
  array_insert_last(char*, names, UStringMgr_get_string_text(interned_string(self, layer_name)));
  Logger_ptr logger = node_env_logger(node_env_of(self));
  Logger_vlog(logger, self->options, 4, "SymbTable: Added layer '%s' to class ", layer_name);
  Logger_vlog(logger, self->options, 4, "'%s'\n", class_name);
}

void SymbTable_layer_remove_from_class(SymbTable_ptr self, const char* layer_name,
                                       const char* class_name) {
  array_t* names = SymbTable_get_class_layer_names(self, class_name);
  if (names == nullptr) return;
  for (int i = 0; i < array_n(names); ++i) {
    char* name = array_fetch(char*, names, i);
    if (strcmp(name, layer_name) != 0) continue;
    // Closes the gap while keeping the order. Removing a from a, b, c writes b to slot 0 and c to
    // slot 1, and the count then drops from 3 to 2.
    for (int j = i + 1; j < array_n(names); ++j) {
      array_insert(char*, names, j - 1, array_fetch(char*, names, j));
    }
    --array_n(names);
    return;
  }
}

// Null means that there is no such class, which differs from an existing class with an empty
// array. The array returned is the live one, so later additions and removals show in it.
array_t* SymbTable_get_class_layer_names(SymbTable_ptr self, const char* class_name) {
  class_name = class_or_default(self, class_name);
  if (class_name == nullptr) return nullptr;
  return reinterpret_cast<array_t*>(find_assoc(self->class_layers, interned(self, class_name)));
}

bool SymbTable_is_layer_in_class(SymbTable_ptr self, const char* layer_name,
                                 const char* class_name) {
  array_t* names = SymbTable_get_class_layer_names(self, class_name);
  if (names == nullptr) return false;
  for (int i = 0; i < array_n(names); ++i) {
    if (strcmp(array_fetch(char*, names, i), layer_name) == 0) return true;
  }
  return false;
}

// A layer may belong to several classes, and the one created first is returned. SymbTable_copy and
// SymbTable_anonymize carry over only that class.
const char* SymbTable_get_class_of_layer(const SymbTable_ptr self, const char* layer_name) {
  for (ListIter_ptr it = NodeList_get_first_iter(self->class_names); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    const char* class_name = UStringMgr_get_string_text(
        reinterpret_cast<string_ptr>(NodeList_get_elem_at(self->class_names, it)));
    if (SymbTable_is_layer_in_class(self, layer_name, class_name)) return class_name;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Counts and kinds

int SymbTable_get_vars_num(const SymbTable_ptr self) {
  return SymbCache_get_state_vars_num(self->cache) + SymbCache_get_input_vars_num(self->cache) +
         SymbCache_get_frozen_vars_num(self->cache);
}
int SymbTable_get_state_vars_num(const SymbTable_ptr self) {
  return SymbCache_get_state_vars_num(self->cache);
}
int SymbTable_get_frozen_vars_num(const SymbTable_ptr self) {
  return SymbCache_get_frozen_vars_num(self->cache);
}
int SymbTable_get_input_vars_num(const SymbTable_ptr self) {
  return SymbCache_get_input_vars_num(self->cache);
}
int SymbTable_get_constants_num(const SymbTable_ptr self) {
  return SymbCache_get_constants_num(self->cache);
}
int SymbTable_get_defines_num(const SymbTable_ptr self) {
  return SymbCache_get_defines_num(self->cache);
}
int SymbTable_get_array_defines_num(const SymbTable_ptr self) {
  return SymbCache_get_array_defines_num(self->cache);
}
int SymbTable_get_parameters_num(const SymbTable_ptr self) {
  return SymbCache_get_parameters_num(self->cache);
}
int SymbTable_get_functions_num(const SymbTable_ptr self) {
  return SymbCache_get_functions_num(self->cache);
}
int SymbTable_get_symbols_num(const SymbTable_ptr self) {
  return SymbCache_get_symbols_num(self->cache);
}
void SymbTable_reserve_symbols(SymbTable_ptr self, uint64_t more) {
  SymbCache_reserve(self->cache, more);
}

bool SymbTable_is_symbol_constant(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_is_symbol_constant(self->cache, name);
}
bool SymbTable_is_symbol_frozen_var(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_is_symbol_frozen_var(self->cache, name);
}
bool SymbTable_is_symbol_state_var(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_is_symbol_state_var(self->cache, name);
}
bool SymbTable_is_symbol_input_var(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_is_symbol_input_var(self->cache, name);
}
bool SymbTable_is_symbol_state_frozen_var(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_is_symbol_state_frozen_var(self->cache, name);
}
bool SymbTable_is_symbol_var(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_is_symbol_var(self->cache, name);
}
bool SymbTable_is_symbol_define(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_is_symbol_define(self->cache, name);
}
bool SymbTable_is_symbol_function(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_is_symbol_function(self->cache, name);
}
bool SymbTable_is_symbol_parameter(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_is_symbol_parameter(self->cache, name);
}
bool SymbTable_is_symbol_variable_array(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_is_symbol_variable_array(self->cache, name);
}
bool SymbTable_is_symbol_array_define(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_is_symbol_array_define(self->cache, name);
}
bool SymbTable_is_symbol_declared(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_is_symbol_declared(self->cache, name);
}
// The kind is tested first because only a variable has a type to ask the cache for. The same holds
// for SymbTable_is_var_finite below.
bool SymbTable_is_symbol_bool_var(const SymbTable_ptr self, const node_ptr name) {
  return SymbTable_is_symbol_var(self, name) &&
         SymbType_is_boolean(SymbTable_get_var_type(self, name));
}
// False also for a name that is no variable. Both array types tested here count as not finite,
// like the infinite-precision types.
bool SymbTable_is_var_finite(const SymbTable_ptr self, const node_ptr name) {
  if (!SymbTable_is_symbol_var(self, name)) return false;
  SymbType_ptr t = SymbTable_get_var_type(self, name);
  return !SymbType_is_infinite_precision(t) && !SymbType_is_intarray(t) &&
         !SymbType_is_wordarray(t);
}
bool SymbTable_list_contains_input_var(const SymbTable_ptr self, const NodeList_ptr l) {
  return SymbCache_list_contains_input_var(self->cache, l);
}
bool SymbTable_list_contains_state_frozen_var(const SymbTable_ptr self, const NodeList_ptr l) {
  return SymbCache_list_contains_state_frozen_var(self->cache, l);
}
bool SymbTable_list_contains_undef_var(const SymbTable_ptr self, const NodeList_ptr l) {
  return SymbCache_list_contains_undef_var(self->cache, l);
}

SymbType_ptr SymbTable_get_var_type(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_get_var_type(self->cache, name);
}
SymbType_ptr SymbTable_get_variable_array_type(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_get_variable_array_type(self->cache, name);
}
SymbType_ptr SymbTable_get_function_type(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_get_function_type(self->cache, name);
}
// A function's type wraps an NFunction, and this unwraps it. The name must be that of a declared
// function.
NFunction_ptr SymbTable_get_function(const SymbTable_ptr self, const node_ptr name) {
  return SymbType_get_nfunction_type(SymbTable_get_function_type(self, name));
}
node_ptr SymbTable_get_function_context(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_get_function_context(self->cache, name);
}
node_ptr SymbTable_get_define_body(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_get_define_body(self->cache, name);
}
node_ptr SymbTable_get_define_context(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_get_define_context(self->cache, name);
}
node_ptr SymbTable_get_define_flatten_body(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_get_define_flatten_body(self->cache, name);
}
node_ptr SymbTable_get_actual_parameter(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_get_actual_parameter(self->cache, name);
}
node_ptr SymbTable_get_actual_parameter_context(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_get_actual_parameter_context(self->cache, name);
}
node_ptr SymbTable_get_flatten_actual_parameter(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_get_flatten_actual_parameter(self->cache, name);
}
node_ptr SymbTable_get_array_define_body(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_get_array_define_body(self->cache, name);
}
node_ptr SymbTable_get_array_define_context(const SymbTable_ptr self, const node_ptr name) {
  return SymbCache_get_array_define_context(self->cache, name);
}

// CONS and ARRAY_DEF only give the array its shape, so they are rebuilt around their flattened
// parts, and whatever lies below is flattened as an expression. CONS(e1, CONS(e2, null)) becomes
// the same list with e1 and e2 flattened in the given context.
static node_ptr flatten_array_body(SymbTable_ptr self, node_ptr body, node_ptr context) {
  if (body == nullptr) return nullptr;
  const int kind = node_get_type(body);
  if (kind == CONS || kind == ARRAY_DEF) {
    return NodeMgr_find_node(self->nodes, kind, flatten_array_body(self, car(body), context),
                             flatten_array_body(self, cdr(body), context));
  }
  return CompileSvc_flatten_sexp(self, body, context);
}

// Worked out again on each call, unlike the flattened body of an ordinary define, which is read
// from the cache.
node_ptr SymbTable_get_array_define_flatten_body(const SymbTable_ptr self, const node_ptr name) {
  return flatten_array_body(self, SymbTable_get_array_define_body(self, name),
                            SymbTable_get_array_define_context(self, name));
}

// Variables, variable arrays and functions have a declared type. Other declared symbols are
// replaced by what they stand for until a type is found. An undeclared name gives null.
SymbType_ptr SymbTable_get_symbol_type(const SymbTable_ptr self, const node_ptr name) {
  node_ptr sym = name;
  while (true) {
    if (SymbTable_is_symbol_var(self, sym)) return SymbTable_get_var_type(self, sym);
    if (SymbTable_is_symbol_variable_array(self, sym)) {
      return SymbTable_get_variable_array_type(self, sym);
    }
    if (SymbTable_is_symbol_function(self, sym)) return SymbTable_get_function_type(self, sym);
    node_ptr next;
    if (SymbTable_is_symbol_define(self, sym) || SymbTable_is_symbol_parameter(self, sym) ||
        SymbTable_is_symbol_constant(self, sym)) {
      next = CompileSvc_flatten_sexp_expand_define(self, sym, nullptr);
    } else if (SymbTable_is_symbol_array_define(self, sym)) {
      next = SymbTable_get_array_define_flatten_body(self, sym);
    } else {
      return nullptr;
    }
    // With d defined as the variable x, next is x, which is declared, so the loop goes round and
    // returns the type of x. With d defined as x + 1, next is no declared symbol and the checker
    // types it as an expression. A constant goes to the checker as well, since it has no declared
    // type and flattening it again would lead nowhere new.
    if (!SymbTable_is_symbol_declared(self, next) || SymbTable_is_symbol_constant(self, next)) {
      return TypeChecker_get_expression_type(self->tc, next, nullptr);
    }
    sym = next;
  }
}

// ---------------------------------------------------------------------------
// Categories

static SymbCategory expr_category(SymbTable_ptr self, node_ptr expr);

// Joins what two sub-expressions depend on. Three independent facts are taken out of the
// categories, whether state, input or next is involved, and are put together again as one number.
static SymbCategory combine_categories(SymbCategory l, SymbCategory r) {
  auto any = [l, r](std::initializer_list<int> values) {
    for (int v : values) {
      if (l == v || r == v) return true;
    }
    return false;
  };
  // The numbers are the SymbCategory values that include state, as listed in
  // SymbTable_sprint_category: 5 is a state define, 7 state input, 9 state next and 11 all three.
  // The two lines below do the same for input and next, so a change to the enumeration's order has
  // to be followed here.
  const bool state = any({5, 7, 9, 11});
  const bool input = any({6, 7, 10, 11});
  const bool next = any({8, 9, 10, 11});
  // The categories 5 to 11 are 4 plus a bit for each fact: 1 for state, 2 for input and 4 for
  // next. Joining a state define (5) with an input next define (10) sets all three and gives 4 + 1
  // + 2 + 4 = 11.
  if (state || input || next) return static_cast<SymbCategory>(4 + state + 2 * input + 4 * next);
  // Reached when neither side involves state, input or next. One constant side is enough for a
  // constant, so the invalid category of a missing operand does no harm.
  return (l == SYMBOL_CONSTANT || r == SYMBOL_CONSTANT) ? SYMBOL_CONSTANT : SYMBOL_INVALID;
}

// Says what a name contributes to an expression around it. Variables are therefore reported with
// the define categories, which are the ones combine_categories recognises, and frozen variables
// count as state.
static SymbCategory identifier_category(SymbTable_ptr self, node_ptr expr) {
  if (SymbTable_is_symbol_constant(self, expr)) return SYMBOL_CONSTANT;
  if (SymbTable_is_symbol_state_frozen_var(self, expr)) return SYMBOL_STATE_DEFINE;
  if (SymbTable_is_symbol_input_var(self, expr)) return SYMBOL_INPUT_DEFINE;
  if (SymbTable_is_symbol_function(self, expr)) return SYMBOL_FUNCTION;
  if (SymbTable_is_symbol_array_define(self, expr)) {
    return expr_category(self, SymbTable_get_array_define_flatten_body(self, expr));
  }
  if (SymbTable_is_symbol_define(self, expr)) {
    // Follows the define into its body, so a define over input variables contributes input
    // wherever it is used.
    return expr_category(self, SymbTable_get_define_flatten_body(self, expr));
  }
  // An array takes the kind of its element at the lower bounds. Whatever is not state or frozen
  // there is counted as input.
  if (SymbTable_is_symbol_variable_array(self, expr)) {
    return SymbTable_is_symbol_state_frozen_var(
               self, SymbTable_get_array_lower_bound_variable(self, expr))
               ? SYMBOL_STATE_DEFINE
               : SYMBOL_INPUT_DEFINE;
  }
  // Names that none of the tests above accept, a formal parameter among them, contribute nothing.
  return SYMBOL_INVALID;
}

// The order of the tests matters. NEXT is decided without looking at its operand, and names are
// settled before the descent, which would otherwise take a DOT or ARRAY node apart. Only compound
// expressions reach the memo.
static SymbCategory expr_category(SymbTable_ptr self, node_ptr expr) {
  if (expr == nullptr) return SYMBOL_INVALID;
  const int kind = node_get_type(expr);
  if (kind == NEXT) return SYMBOL_NEXT_DEFINE;
  if (node_is_leaf(expr)) return SYMBOL_CONSTANT;
  if (kind == ATOM || kind == DOT || kind == ARRAY) return identifier_category(self, expr);
  if (SymbTable_is_symbol_constant(self, expr)) return SYMBOL_CONSTANT;
  const int memo = PTR_TO_INT(find_assoc(self->categories, expr));
  if (memo != 0) return static_cast<SymbCategory>(memo);
  const SymbCategory result =
      combine_categories(expr_category(self, car(expr)), expr_category(self, cdr(expr)));
  insert_assoc(self->categories, expr, PTR_FROM_INT(void*, result));
  return result;
}

// The category of a symbol in its own right, where identifier_category gives its share in an
// expression. A state variable is SYMBOL_STATE_VAR here but contributes SYMBOL_STATE_DEFINE there.
SymbCategory SymbTable_get_symbol_category(const SymbTable_ptr self, const node_ptr name) {
  const int memo = PTR_TO_INT(find_assoc(self->categories, name));
  if (memo != 0) return static_cast<SymbCategory>(memo);
  SymbCategory result = SYMBOL_INVALID;
  switch (SymbCache_get_symbol_type(self->cache, name)) {
    case STT_CONSTANT:
      result = SYMBOL_CONSTANT;
      break;
    case STT_FROZEN_VAR:
      result = SYMBOL_FROZEN_VAR;
      break;
    case STT_STATE_VAR:
      result = SYMBOL_STATE_VAR;
      break;
    case STT_INPUT_VAR:
      result = SYMBOL_INPUT_VAR;
      break;
    case STT_DEFINE:
      // A define is as good as its body: one that mentions a state and an input variable comes out
      // as a state input define.
      result = expr_category(self, SymbTable_get_define_flatten_body(self, name));
      break;
    case STT_FUNCTION:
      result = SYMBOL_FUNCTION;
      break;
    case STT_PARAMETER:
      result = SYMBOL_PARAMETER;
      break;
    case STT_VARIABLE_ARRAY:
      result = SYMBOL_VARIABLE_ARRAY;
      break;
    case STT_ARRAY_DEFINE:
      result = expr_category(self, SymbTable_get_array_define_flatten_body(self, name));
      break;
    default:
      // An array access that is not declared itself takes the category of what it indexes, one
      // index at a time. For a[1][2] the question passes to a[1] and, if that is not declared
      // either, to a.
      if (name != nullptr && node_get_type(name) == ARRAY) {
        result = SymbTable_get_symbol_category(self, car(name));
      }
      break;
  }
  // An invalid result is not stored, so a name that is unknown now is looked up again once it has
  // been declared.
  if (result != SYMBOL_INVALID) insert_assoc(self->categories, name, PTR_FROM_INT(void*, result));
  return result;
}

// The table is indexed by the category's number, so its order has to match the enumeration.
const char* SymbTable_sprint_category(SymbCategory category) {
  static const char* const names[] = {
      "invalid",        "constant",          "frozen variable",   "state variable",
      "input variable", "state define",      "input define",      "state input define",
      "next define",    "state next define", "input next define", "state input next define",
      "define",         "function",          "parameter",         "array define",
      "variable array"};
  // The cast turns a negative value into a large one, so this single comparison catches both ends
  // of the range.
  if (static_cast<unsigned>(category) > SYMBOL_VARIABLE_ARRAY) UTIL_REACHED_INVALID_CODE();
  return names[category];
}

// ---------------------------------------------------------------------------
// Layers of symbols

static SymbLayer_ptr first_layer_holding(const SymbTable_ptr self, node_ptr name) {
  for (ListIter_ptr it = NodeList_get_first_iter(self->layers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    SymbLayer_ptr layer = SYMB_LAYER(NodeList_get_elem_at(self->layers, it));
    if (SymbLayer_is_symbol_in_layer(layer, name)) return layer;
  }
  return nullptr;
}

SymbLayer_ptr SymbTable_variable_get_layer(const SymbTable_ptr self, const node_ptr name) {
  return SymbTable_is_symbol_var(self, name) ? first_layer_holding(self, name) : nullptr;
}
SymbLayer_ptr SymbTable_symbol_get_layer(const SymbTable_ptr self, const node_ptr name) {
  return SymbTable_is_symbol_declared(self, name) ? first_layer_holding(self, name) : nullptr;
}
SymbLayer_ptr SymbTable_define_get_layer(const SymbTable_ptr self, const node_ptr name) {
  return SymbTable_is_symbol_define(self, name) ? first_layer_holding(self, name) : nullptr;
}
SymbLayer_ptr SymbTable_function_get_layer(const SymbTable_ptr self, const node_ptr name) {
  return SymbTable_is_symbol_function(self, name) ? first_layer_holding(self, name) : nullptr;
}

// ---------------------------------------------------------------------------
// Names

node_ptr SymbTable_get_symbol_from_str(const SymbTable_ptr self, const char* symbol_str) {
  node_ptr atom = NodeMgr_find_node(self->nodes, ATOM, interned(self, symbol_str), nullptr);
  return NodeMgr_find_node(self->nodes, DOT, nullptr, atom);
}

// Gives a name that this table does not declare at the moment, without declaring it. The counter
// moves on with each attempt, so a second call gives another name even if the first was not used.
node_ptr SymbTable_get_fresh_symbol_name(SymbTable_ptr self, const char* tplate) {
  const char* prefix = tplate == nullptr ? "__fresh_var_" : tplate;
  // Room for the prefix, up to 15 digits and the terminator. A result that does not fit is caught
  // by SNPRINTF_CHECK.
  std::vector<char> buffer(strlen(prefix) + 16);
  while (true) {
    const unsigned long number = KorvuEnv_next_count(node_env_of(self), kFreshSymbolCounter);
    const int chars = snprintf(buffer.data(), buffer.size(), "%s%lu", prefix, number);
    SNPRINTF_CHECK(chars, buffer.size());
    node_ptr name = SymbTable_get_symbol_from_str(self, buffer.data());
    // A name that the model happens to declare already is passed over and the next number tried.
    // If "__fresh_var_7" is taken, the next number drawn from the counter is used.
    if (!SymbTable_is_symbol_declared(self, name)) return name;
  }
}

// Numbered by the table's own counter, unlike the fresh names above. SymbTable_copy hands the
// counter on, so a copy continues from where its source stood.
node_ptr SymbTable_get_determinization_var_name(SymbTable_ptr self) {
  // Six characters of "__det_", up to 16 digits and the terminator make 23.
  char buffer[23];
  while (true) {
    const int chars = snprintf(buffer, sizeof(buffer), "__det_%lu",
                               static_cast<unsigned long>(self->det_counter++));
    SNPRINTF_CHECK(chars, sizeof(buffer));
    node_ptr name = SymbTable_get_symbol_from_str(self, buffer);
    if (!SymbTable_is_symbol_declared(self, name)) return name;
  }
}

// The resolver returned belongs to the table and is reused, so read the result before the next
// call and do not destroy it.
ResolveSymbol_ptr SymbTable_resolve_symbol(SymbTable_ptr self, node_ptr expr, node_ptr context) {
  ResolveSymbol_resolve(self->resolver, self, expr, context);
  return self->resolver;
}

// ---------------------------------------------------------------------------
// Arrays

bool SymbTable_is_symbol_array_var_element(const SymbTable_ptr self, const node_ptr name) {
  node_ptr n = name;
  while (n != nullptr && node_get_type(n) == ARRAY) {
    node_ptr base = car(n);
    node_ptr index = cdr(n);
    if (index != nullptr && node_get_type(index) == NUMBER) {
      if (SymbTable_is_symbol_variable_array(self, base)) {
        SymbType_ptr t = SymbTable_get_variable_array_type(self, base);
        const int i = node_get_int(index);
        // Both bounds are included. For an array over 0..3, index 3 is an element and index 4 is
        // not.
        return i >= SymbType_get_array_lower_bound(t) && i <= SymbType_get_array_upper_bound(t);
      }
    } else if (index != nullptr && node_get_type(index) == NUMBER_UNSIGNED_WORD) {
      if (SymbTable_is_symbol_variable_array(self, base)) {
        SymbType_ptr t = SymbTable_get_variable_array_type(self, base);
        // A word-indexed array has no bounds to compare. The index fits when it is exactly as wide
        // as the array's addresses: for an address width of 4 a 4-bit index is accepted and an
        // 8-bit one is not.
        return SymbType_is_wordarray(t) &&
               SymbType_get_wordarray_awidth(t) ==
                   WordNumber_get_width(reinterpret_cast<WordNumber_ptr>(car(index)));
      }
    } else {
      // An index that is not a literal number cannot be placed within the bounds, so the access is
      // not counted as an element.
      return false;
    }
    // The base is not declared as an array, so the answer rests on the access inside it.
    n = base;
  }
  return false;
}

// Peels off indices for as long as the part below is itself an element. For a[1][2] with a[1] an
// element of a, n becomes a[1] and the result is its base a. A name without an index comes back as
// it is.
node_ptr SymbTable_get_var_array_from_element(const SymbTable_ptr self, const node_ptr name) {
  node_ptr n = name;
  while (node_get_type(n) == ARRAY && SymbTable_is_symbol_array_var_element(self, car(n))) {
    n = car(n);
  }
  return node_get_type(n) == ARRAY ? car(n) : n;
}

// Goes down through nested arrays, taking the same end of each. Where a covers 0..3 and its
// elements, themselves declared arrays, cover 2..5, the lower variable is a[0][2] and the upper
// one a[3][5]. A name that is no variable array is returned unchanged.
static node_ptr bound_variable(const SymbTable_ptr self, node_ptr name, bool lower) {
  node_ptr n = name;
  while (SymbTable_is_symbol_variable_array(self, n)) {
    SymbType_ptr t = SymbTable_get_variable_array_type(self, n);
    const int bound = lower ? SymbType_get_array_lower_bound(t) : SymbType_get_array_upper_bound(t);
    n = NodeMgr_find_node(self->nodes, ARRAY, n,
                          NodeMgr_find_node(self->nodes, NUMBER, NODE_FROM_INT(bound), nullptr));
  }
  return n;
}

node_ptr SymbTable_get_array_lower_bound_variable(const SymbTable_ptr self, const node_ptr name) {
  return bound_variable(self, name, true);
}
node_ptr SymbTable_get_array_upper_bound_variable(const SymbTable_ptr self, const node_ptr name) {
  return bound_variable(self, name, false);
}
// Judges the whole array by the variable at its lower bounds. Since a plain name is its own bound
// variable, the three questions of this group also hold for a single variable of their kind.
bool SymbTable_is_symbol_state_var_array(const SymbTable_ptr self, const node_ptr name) {
  return SymbTable_is_symbol_state_var(self, SymbTable_get_array_lower_bound_variable(self, name));
}
bool SymbTable_is_symbol_frozen_var_array(const SymbTable_ptr self, const node_ptr name) {
  return SymbTable_is_symbol_frozen_var(self, SymbTable_get_array_lower_bound_variable(self, name));
}
bool SymbTable_is_symbol_input_var_array(const SymbTable_ptr self, const node_ptr name) {
  return SymbTable_is_symbol_input_var(self, SymbTable_get_array_lower_bound_variable(self, name));
}

// ---------------------------------------------------------------------------
// Iteration

void SymbTable_gen_iter(const SymbTable_ptr self, SymbTableIter* iter, const uint32_t mask) {
  SymbCache_gen_iter(self->cache, iter, mask);
}
void SymbTable_iter_set_filter(const SymbTable_ptr self, SymbTableIter* iter,
                               SymbTableIterFilterFun filter, void* arg) {
  SymbCache_iter_set_filter(self->cache, iter, filter, arg);
}
void SymbTable_iter_next(const SymbTable_ptr self, SymbTableIter* iter) {
  SymbCache_next_iter(self->cache, iter);
}
bool SymbTable_iter_is_end(const SymbTable_ptr self, const SymbTableIter* iter) {
  return SymbCache_is_iter_end(self->cache, iter);
}
node_ptr SymbTable_iter_get_symbol(const SymbTable_ptr self, const SymbTableIter* iter) {
  return SymbCache_iter_get_symbol(self->cache, iter);
}
// The iterator is a copy, so the walk starts where the caller's stands and leaves that one in
// place. A filter set on it stays in force.
Set_t SymbTable_iter_to_set(const SymbTable_ptr self, SymbTableIter iter) {
  Set_t set = Set_MakeEmpty();
  for (; !SymbTable_iter_is_end(self, &iter); SymbTable_iter_next(self, &iter)) {
    set = Set_AddMember(set, SymbTable_iter_get_symbol(self, &iter));
  }
  return set;
}
// The new list belongs to the caller and has the symbols in iteration order. Like the other
// functions that take the iterator by value, it does not move the caller's.
NodeList_ptr SymbTable_iter_to_list(const SymbTable_ptr self, SymbTableIter iter) {
  NodeList_ptr list = NodeList_create();
  for (; !SymbTable_iter_is_end(self, &iter); SymbTable_iter_next(self, &iter)) {
    NodeList_append(list, SymbTable_iter_get_symbol(self, &iter));
  }
  return list;
}
unsigned int SymbTable_iter_count(const SymbTable_ptr self, SymbTableIter iter) {
  unsigned int count = 0;
  for (; !SymbTable_iter_is_end(self, &iter); SymbTable_iter_next(self, &iter)) ++count;
  return count;
}
void SymbTable_foreach(const SymbTable_ptr self, unsigned int mask, SymbTableForeachFun fun,
                       void* arg) {
  SymbTableIter iter;
  for (SymbTable_gen_iter(self, &iter, mask); !SymbTable_iter_is_end(self, &iter);
       SymbTable_iter_next(self, &iter)) {
    fun(self, SymbTable_iter_get_symbol(self, &iter), arg);
  }
}

// Walks the symbols of the whole table and keeps those found in one of the named layers. The
// result is therefore in the table's iteration order, whatever the order of layer_names, and the
// new list belongs to the caller.
static NodeList_ptr layers_selection(SymbTable_ptr self, const array_t* layer_names, uint32_t mask,
                                     SymbTableIterFilterFun filter) {
  std::vector<SymbLayer_ptr> layers;
  for (int i = 0; i < array_n(layer_names); ++i) {
    SymbLayer_ptr layer =
        SymbTable_get_layer(self, array_fetch(char*, const_cast<array_t*>(layer_names), i));
    // Names without a layer are passed over, since a class may list a layer that does not exist
    // yet.
    if (layer != nullptr) layers.push_back(layer);
  }
  NodeList_ptr result = NodeList_create();
  SymbTableIter iter;
  SymbTable_gen_iter(self, &iter, mask);
  if (filter != nullptr) SymbTable_iter_set_filter(self, &iter, filter, nullptr);
  for (; !SymbTable_iter_is_end(self, &iter); SymbTable_iter_next(self, &iter)) {
    node_ptr sym = SymbTable_iter_get_symbol(self, &iter);
    for (SymbLayer_ptr layer : layers) {
      if (SymbLayer_is_symbol_in_layer(layer, sym)) {
        NodeList_append(result, sym);
        // One layer is enough, so a symbol is not added twice even if a layer is named twice.
        break;
      }
    }
  }
  return result;
}

NodeList_ptr SymbTable_get_layers_sf_vars(SymbTable_ptr self, const array_t* names) {
  return layers_selection(self, names, STT_SF_VAR, nullptr);
}
NodeList_ptr SymbTable_get_layers_i_vars(SymbTable_ptr self, const array_t* names) {
  return layers_selection(self, names, STT_INPUT_VAR, nullptr);
}
NodeList_ptr SymbTable_get_layers_sf_i_vars(SymbTable_ptr self, const array_t* names) {
  return layers_selection(self, names, STT_VAR, nullptr);
}
// The mask lets in the defines along with the variables, and the filter then judges each symbol.
// The two functions below work the same way with other masks and filters.
NodeList_ptr SymbTable_get_layers_sf_symbols(SymbTable_ptr self, const array_t* names) {
  return layers_selection(self, names, STT_SF_VAR | STT_DEFINE,
                          SymbTableIterFilterFun_take_sf_symbols);
}
NodeList_ptr SymbTable_get_layers_i_symbols(SymbTable_ptr self, const array_t* names) {
  return layers_selection(self, names, STT_INPUT_VAR | STT_DEFINE,
                          SymbTableIterFilterFun_take_i_symbols);
}
NodeList_ptr SymbTable_get_layers_sf_i_symbols(SymbTable_ptr self, const array_t* names) {
  return layers_selection(self, names, STT_VAR | STT_DEFINE,
                          SymbTableIterFilterFun_take_sf_i_symbols);
}

// ---------------------------------------------------------------------------
// Triggers and handled hashes

void SymbTable_add_trigger(const SymbTable_ptr self, const SymbTableTriggerFun trigger,
                           const SymbTableTriggerAction action, void* arg, bool must_free_arg) {
  SymbCache_add_trigger(self->cache, trigger, action, arg, must_free_arg);
}

void SymbTable_remove_trigger(const SymbTable_ptr self, const SymbTableTriggerFun trigger,
                              const SymbTableTriggerAction action) {
  SymbCache_remove_trigger(self->cache, trigger, action);
}

// The first call with a key builds the hash and registers its actions. Later calls with that key
// return the same hash and ignore their other arguments, so users of one key have to agree on
// them. The table keeps ownership.
hash_ptr SymbTable_get_handled_hash_ptr(SymbTable_ptr self, const char* key,
                                        ST_PFICPCP compare_func, ST_PFICPI hash_fun,
                                        ST_PFSR destroy_func, SymbTableTriggerFun add_action,
                                        SymbTableTriggerFun remove_action,
                                        SymbTableTriggerFun redeclare_action) {
  // Keyed by the interned text, so two callers that pass equal strings from different places share
  // one hash.
  node_ptr name = interned(self, key);
  HandledHash* h = reinterpret_cast<HandledHash*>(find_assoc(self->handled_hashes, name));
  if (h != nullptr) return h->hash;
  h = ALLOC(HandledHash, 1);
  h->hash = (compare_func != nullptr || hash_fun != nullptr)
                ? new_assoc_with_params(compare_func, hash_fun)
                : new_assoc();
  h->kind = 0;
  h->destroy = destroy_func;
  insert_assoc(self->handled_hashes, name, h);
  if (add_action != nullptr) {
    SymbTable_add_trigger(self, add_action, ST_TRIGGER_SYMBOL_ADD, h->hash, false);
  }
  // A remove action gets a RemoveActionArg, while add and redeclare actions get the bare hash. An
  // action function has to be written for the slot it is passed in.
  if (remove_action != nullptr) {
    RemoveActionArg* arg = ALLOC(RemoveActionArg, 1);
    arg->hash = h->hash;
    arg->destroy = destroy_func;
    // The last argument hands the record over to the trigger. The hash stays with handled_hashes,
    // so the add and redeclare actions pass false.
    SymbTable_add_trigger(self, remove_action, ST_TRIGGER_SYMBOL_REMOVE, arg, true);
  }
  if (redeclare_action != nullptr) {
    SymbTable_add_trigger(self, redeclare_action, ST_TRIGGER_SYMBOL_REDECLARE, h->hash, false);
  }
  return h->hash;
}

// Empties the whole hash whichever symbol is removed, as nothing records which entries depend on
// it. It reads its argument as a RemoveActionArg and is therefore fit for the remove slot only.
void SymbTable_clear_handled_remove_action_hash(const SymbTable_ptr, const node_ptr,
                                                SymbTableTriggerAction, void* arg) {
  RemoveActionArg* a = reinterpret_cast<RemoveActionArg*>(arg);
  // When many symbols go one after another, the first removal does the clearing and the rest
  // return here until the hash is filled again.
  if (a->hash->num_entries == 0) return;
  if (a->destroy != nullptr) {
    clear_assoc_and_free_entries(a->hash, a->destroy);
  } else {
    clear_assoc(a->hash);
  }
}

// ---------------------------------------------------------------------------
// Whole-table questions

static bool any_var_type(const SymbTable_ptr self, bool (*pred)(const SymbType_ptr)) {
  SymbTableIter iter;
  for (SymbTable_gen_iter(self, &iter, STT_VAR); !SymbTable_iter_is_end(self, &iter);
       SymbTable_iter_next(self, &iter)) {
    if (pred(SymbTable_get_var_type(self, SymbTable_iter_get_symbol(self, &iter)))) return true;
  }
  return false;
}

// A declared function is enough for a true answer, even in a table whose variables are all finite.
bool SymbTable_contains_infinite_precision_variables(const SymbTable_ptr self) {
  return SymbTable_contains_functions(self) ||
         SymbCache_get_infinite_precision_vars_num(self->cache) > 0;
}
bool SymbTable_contains_continuous_variables(const SymbTable_ptr self) {
  return SymbCache_get_continuous_vars_num(self->cache) > 0;
}
bool SymbTable_contains_clock_variables(const SymbTable_ptr self) {
  return any_var_type(self, SymbType_is_clock);
}
bool SymbTable_contains_enum_variables(const SymbTable_ptr self) {
  return SymbCache_get_enum_vars_num(self->cache) > 0;
}
bool SymbTable_contains_word_variables(const SymbTable_ptr self) {
  return any_var_type(self, SymbType_is_word);
}
bool SymbTable_contains_array_variables(const SymbTable_ptr self) {
  return SymbCache_get_variable_arrays_num(self->cache) > 0;
}
bool SymbTable_contains_functions(const SymbTable_ptr self) {
  return SymbCache_get_functions_num(self->cache) > 0;
}

// Each tag is stored as an integer in the pointer, so members must be read back as integers and
// not as nodes. Types with the same tag count once, so two word variables of different widths give
// one member. The set belongs to the caller.
Set_t SymbTable_get_type_tags(const SymbTable_ptr self) {
  Set_t tags = Set_MakeEmpty();
  SymbTableIter iter;
  for (SymbTable_gen_iter(self, &iter, STT_VAR_FUNCTION); !SymbTable_iter_is_end(self, &iter);
       SymbTable_iter_next(self, &iter)) {
    node_ptr sym = SymbTable_iter_get_symbol(self, &iter);
    SymbType_ptr t = SymbTable_is_symbol_function(self, sym)
                         ? SymbTable_get_function_type(self, sym)
                         : SymbTable_get_var_type(self, sym);
    tags = Set_AddMember(tags, NODE_FROM_INT(SymbType_get_tag(t)));
  }
  return tags;
}

// Compares category and type but not the bodies of defines. Two defines with different bodies are
// alike when both comparisons agree.
bool SymbTable_declares_alike(const SymbTable_ptr a, const SymbTable_ptr b, node_ptr sym) {
  if (!SymbTable_is_symbol_declared(b, sym)) return false;
  if (SymbTable_get_symbol_category(a, sym) != SymbTable_get_symbol_category(b, sym)) {
    return false;
  }
  SymbType_ptr ta = SymbTable_get_symbol_type(a, sym);
  SymbType_ptr tb = SymbTable_get_symbol_type(b, sym);
  // Some symbols have no type to compare. Two missing types count as equal, and a missing one
  // against a present one does not.
  if (ta == nullptr || tb == nullptr) return ta == tb;
  return SymbType_equals(ta, tb);
}

// Works in one direction: b may declare more than a. An empty a is included in every table.
bool SymbTable_is_included(const SymbTable_ptr a, const SymbTable_ptr b) {
  SymbTableIter iter;
  for (SymbTable_gen_iter(a, &iter, STT_ALL); !SymbTable_iter_is_end(a, &iter);
       SymbTable_iter_next(a, &iter)) {
    if (!SymbTable_declares_alike(a, b, SymbTable_iter_get_symbol(a, &iter))) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Copy

static void copy_constant(SymbLayer_ptr layer, node_ptr c) {
  if (SymbLayer_can_declare_constant(layer, c)) SymbLayer_declare_constant(layer, c);
}

// A layer in table with the name and policy of src, in the first class that
// holds src in self.
static SymbLayer_ptr recreate_layer(SymbTable_ptr self, SymbTable_ptr table, SymbLayer_ptr src) {
  const char* name = SymbLayer_get_name(src);
  // The policy is passed on, so the new table works out the layer's place by the same rules
  // instead of copying its position.
  SymbLayer_ptr layer = SymbTable_create_layer(table, name, SymbLayer_get_insert_policy(src));
  const char* class_name = SymbTable_get_class_of_layer(self, name);
  if (class_name != nullptr) SymbTable_layer_add_to_class(table, name, class_name);
  return layer;
}

[[noreturn]] static void report_unhandled_symbol(SymbTable_ptr self, const char* function,
                                                 node_ptr sym) {
  char* text = sprint_node(self->printer, sym);
  // The text moves into a vector so that the printed string can be freed before the error call,
  // which does not return. The extra byte is for the terminator, and a null text leaves an empty
  // string.
  std::vector<char> msg(text == nullptr ? 1 : strlen(text) + 1);
  if (text != nullptr) strcpy(msg.data(), text);
  MMfree(text);
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)), "%s: Symbol %s not handled.\n",
                          function, msg.data());
}

// Builds an independent table with the same layers and symbols, leaving out the blacklisted ones.
// Layer watchers, handled hashes and their triggers stay with the source, so users of the copy
// have to register their own.
SymbTable_ptr SymbTable_copy(SymbTable_ptr self, Set_t blacklist) {
  KorvuEnv_ptr env = node_env_of(self);
  SymbTable_ptr copy = ALLOC(SymbTable_TAG, 1);
  // Not SymbTable_create, which would install default checkers where the copy needs those of its
  // source.
  symb_table_init(copy, env);
  // Taking over both counters keeps new layer and determinization names in the copy from starting
  // again at numbers the source has used.
  copy->temp_layer_name_suffix = self->temp_layer_name_suffix;
  copy->det_counter = self->det_counter;
  if (self->default_class_name != nullptr) {
    copy->default_class_name = util_strsav(self->default_class_name);
  }
  copy->tc = TypeChecker_copy(self->tc, copy);

  for (ListIter_ptr it = NodeList_get_first_iter(self->layers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    SymbLayer_ptr src = SYMB_LAYER(NodeList_get_elem_at(self->layers, it));
    SymbLayer_ptr dst = recreate_layer(self, copy, src);

    SymbLayerIter iter;
    for (SymbLayer_gen_iter(src, &iter, STT_ALL); !SymbLayer_iter_is_end(src, &iter);
         SymbLayer_iter_next(src, &iter)) {
      node_ptr sym = SymbLayer_iter_get_symbol(src, &iter);
      if (Set_IsMember(blacklist, sym)) continue;
      switch (SymbCache_get_symbol_type(self->cache, sym)) {
        case STT_STATE_VAR:
        case STT_INPUT_VAR:
        case STT_FROZEN_VAR: {
          // The type comes from the source table, and an enumeration's values are declared in the
          // new layer before the variable that takes them.
          SymbType_ptr type = SymbTable_get_var_type(self, sym);
          if (SymbType_is_enum(type)) {
            for (node_ptr l = SymbType_get_enum_type_values(type); l != nullptr; l = cdr(l)) {
              node_ptr value = car(l);
              // A value written as a DOT is resolved to the name it is declared under. Other
              // values, such as numbers, are used as they stand.
              if (node_get_type(value) == DOT) {
                ResolveSymbol_ptr rs = SymbTable_resolve_symbol(self, value, nullptr);
                value = ResolveSymbol_get_resolved_name(rs);
              }
              copy_constant(dst, value);
              if (SymbTable_is_var_non_continuous(self, value)) {
                SymbTable_mark_var_as_non_continuous(copy, value);
              }
            }
          }
          // The new table gets a type object of its own, since each table holds its types
          // separately.
          SymbType_ptr t = SymbType_copy(type);
          if (SymbTable_is_symbol_state_var(self, sym)) {
            SymbLayer_declare_state_var(dst, sym, t);
          } else if (SymbTable_is_symbol_frozen_var(self, sym)) {
            SymbLayer_declare_frozen_var(dst, sym, t);
          } else {
            SymbLayer_declare_input_var(dst, sym, t);
          }
          if (SymbTable_is_var_non_continuous(self, sym)) {
            SymbTable_mark_var_as_non_continuous(copy, sym);
          }
          break;
        }
        case STT_CONSTANT:
          copy_constant(dst, sym);
          break;
        case STT_VARIABLE_ARRAY:
          SymbLayer_declare_variable_array(
              dst, sym, SymbType_copy(SymbTable_get_variable_array_type(self, sym)));
          break;
        case STT_ARRAY_DEFINE: {
          CompileSvc_remove_symbol_info(self, sym);
          // The body handed over is already flattened, so names in it need no context any more and
          // null is passed.
          SymbLayer_declare_array_define(dst, sym, nullptr,
                                         SymbTable_get_array_define_flatten_body(self, sym));
          break;
        }
        case STT_DEFINE:
          CompileSvc_remove_symbol_info(self, sym);
          // A define keeps its original body and context. Flattening is left to the new table,
          // which has its own cache for the result.
          SymbLayer_declare_define(dst, sym, SymbTable_get_define_context(self, sym),
                                   SymbTable_get_define_body(self, sym));
          break;
        case STT_PARAMETER:
          SymbLayer_declare_parameter(dst, sym, SymbTable_get_actual_parameter_context(self, sym),
                                      SymbTable_get_actual_parameter(self, sym));
          break;
        case STT_FUNCTION:
          SymbLayer_declare_function(dst, sym, SymbTable_get_function_context(self, sym),
                                     SymbType_copy(SymbTable_get_function_type(self, sym)));
          break;
        default:
          // A kind without a case stops the copy with an error, so a symbol is not dropped
          // unnoticed.
          report_unhandled_symbol(self, "SymbTable_copy", sym);
      }
    }
  }
  return copy;
}

// Declares name as a variable of the kind sym has in self.
static void declare_var_like(SymbTable_ptr self, node_ptr sym, SymbLayer_ptr layer, node_ptr name,
                             SymbType_ptr type) {
  if (SymbTable_is_symbol_state_var(self, sym)) {
    SymbLayer_declare_state_var(layer, name, type);
  } else if (SymbTable_is_symbol_frozen_var(self, sym)) {
    SymbLayer_declare_frozen_var(layer, name, type);
  } else {
    SymbLayer_declare_input_var(layer, name, type);
  }
}

// An enumeration type over the mapped values, each declared as a constant.
static SymbType_ptr anonymized_enum_type(SymbTable_ptr self, SymbType_ptr type, SymbLayer_ptr layer,
                                         NodeAnonymizerBase_ptr anonymizer) {
  // The values are mapped from first to last and collected, because the anonymizer numbers names
  // as it meets them. For A, B, C the vector holds their new names in that order.
  std::vector<node_ptr> values;
  for (node_ptr l = SymbType_get_enum_type_values(type); l != nullptr; l = cdr(l)) {
    values.push_back(NodeAnonymizerBase_map_expr(anonymizer, car(l)));
  }
  node_ptr list = nullptr;
  // Lists grow at the front, so building from the last value backwards leaves them in the given
  // order: first the cell for C, then B before it, then A.
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    list = NodeMgr_find_node(self->nodes, CONS, *it, list);
  }
  // Declared in the layer of the variable, as in SymbTable_copy. Values shared with an earlier
  // enumeration are already there and are skipped.
  for (node_ptr v : values) copy_constant(layer, v);
  return SymbType_create(node_env_of(self), SYMB_TYPE_ENUM, list);
}

// The type with its enumeration values mapped, also where they are the
// elements of an array: a copy would keep the given values in the
// anonymized table.
static SymbType_ptr anonymized_type(SymbTable_ptr self, SymbType_ptr type, SymbLayer_ptr layer,
                                    NodeAnonymizerBase_ptr anonymizer) {
  // Goes down through arrays to the element type. For an array over 0..3 of {A, B} the bounds are
  // kept and only A and B are mapped. Types without enumeration values are simply copied.
  if (SymbType_is_enum(type)) return anonymized_enum_type(self, type, layer, anonymizer);
  if (SymbType_is_array(type)) {
    return SymbType_create_array(
        anonymized_type(self, SymbType_get_array_subtype(type), layer, anonymizer),
        SymbType_get_array_lower_bound(type), SymbType_get_array_upper_bound(type));
  }
  return SymbType_copy(type);
}

SymbTable_ptr SymbTable_anonymize(SymbTable_ptr self, Set_t blacklist,
                                  NodeAnonymizerBase_ptr anonymizer) {
  KorvuEnv_ptr env = node_env_of(self);
  // Starts from a new table with the default checkers, where SymbTable_copy takes over those of
  // its source.
  SymbTable_ptr result = SymbTable_create(env);
  if (self->default_class_name != nullptr) {
    result->default_class_name = util_strsav(self->default_class_name);
  }

  for (ListIter_ptr it = NodeList_get_first_iter(self->layers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    SymbLayer_ptr src = SYMB_LAYER(NodeList_get_elem_at(self->layers, it));
    SymbLayer_ptr dst = recreate_layer(self, result, src);

    SymbLayerIter iter;
    for (SymbLayer_gen_iter(src, &iter, STT_ALL); !SymbLayer_iter_is_end(src, &iter);
         SymbLayer_iter_next(src, &iter)) {
      node_ptr sym = SymbLayer_iter_get_symbol(src, &iter);
      if (Set_IsMember(blacklist, sym)) continue;
      // Mapped once here for all kinds, and before anything inside the symbol's type or body. The
      // numbering of new names therefore follows the walk over layers and symbols. Blacklisted
      // symbols are passed over first and are not mapped here.
      node_ptr name = NodeAnonymizerBase_map_expr(anonymizer, sym);
      switch (SymbCache_get_symbol_type(self->cache, sym)) {
        case STT_STATE_VAR:
        case STT_INPUT_VAR:
        case STT_FROZEN_VAR: {
          declare_var_like(
              self, sym, dst, name,
              anonymized_type(self, SymbTable_get_var_type(self, sym), dst, anonymizer));
          break;
        }
        // Constants are symbols of their layer in their own right, whether
        // or not a variable of the layer takes them as values.
        case STT_CONSTANT:
          // The name may have been declared already as a value of some variable's type, in which
          // case this does nothing.
          copy_constant(dst, name);
          break;
        case STT_VARIABLE_ARRAY:
          SymbLayer_declare_variable_array(
              dst, name,
              anonymized_type(self, SymbTable_get_variable_array_type(self, sym), dst, anonymizer));
          break;
        case STT_ARRAY_DEFINE:
          SymbLayer_declare_array_define(dst, name, nullptr,
                                         SymbTable_get_array_define_flatten_body(self, sym));
          break;
        case STT_DEFINE: {
          // The context before the body: the anonymizer numbers new names
          // in the order it meets them, which must not be the compiler's
          // order for the arguments of one call.
          node_ptr context =
              NodeAnonymizerBase_map_expr(anonymizer, SymbTable_get_define_context(self, sym));
          node_ptr body =
              NodeAnonymizerBase_map_expr(anonymizer, SymbTable_get_define_body(self, sym));
          SymbLayer_declare_define(dst, name, context, body);
          break;
        }
        case STT_PARAMETER:
          SymbLayer_declare_parameter(dst, name, SymbTable_get_actual_parameter_context(self, sym),
                                      SymbTable_get_actual_parameter(self, sym));
          break;
        case STT_FUNCTION:
          SymbLayer_declare_function(dst, name, SymbTable_get_function_context(self, sym),
                                     SymbType_copy(SymbTable_get_function_type(self, sym)));
          break;
        default:
          report_unhandled_symbol(self, "SymbTable_anonymize", sym);
      }
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// Non-continuous marks

static void non_continuous_remove_trigger(const SymbTable_ptr st, const node_ptr sym,
                                          SymbTableTriggerAction, void*) {
  st->non_continuous_vars = Set_RemoveMember(st->non_continuous_vars, sym);
}

// The mark is a note beside the declaration and does not need one: SymbTable_copy marks a variable
// after declaring it, but nothing here checks for that. The trigger registered with it clears the
// mark when the symbol is removed.
void SymbTable_mark_var_as_non_continuous(SymbTable_ptr self, node_ptr var) {
  self->non_continuous_vars = Set_AddMember(self->non_continuous_vars, var);
  SymbTable_add_trigger(self, non_continuous_remove_trigger, ST_TRIGGER_SYMBOL_REMOVE, nullptr,
                        false);
}

bool SymbTable_is_var_non_continuous(const SymbTable_ptr self, node_ptr var) {
  return Set_IsMember(self->non_continuous_vars, var);
}

// Takes away the mark only. The remove trigger stays registered and goes on serving the other
// marked names.
void SymbTable_unmark_non_continuous_var(SymbTable_ptr self, node_ptr var) {
  self->non_continuous_vars = Set_RemoveMember(self->non_continuous_vars, var);
}

// The set is released and replaced by an empty one, so the field stays valid for later marks and
// for the trigger.
void SymbTable_unmark_all_non_continuous_vars(SymbTable_ptr self) {
  Set_ReleaseSet(self->non_continuous_vars);
  self->non_continuous_vars = Set_MakeEmpty();
}
