// The symbol store of a symbol table.

#include "korvu/core/compile/symb_table/SymbCache.h"

#include <cstring>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/OAHash.h"
#include "korvu/core/utils/Stack.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Record chunks grow from FIRST_CHUNK records, doubling up to
// RECORDS_PER_CHUNK, and the symbol array and hash from a few slots: most
// tables (one per contract component and per copy) hold a handful of
// symbols, and full-sized ones made memory grow by tens of kilobytes per
// component.
enum { FIRST_CHUNK = 4, RECORDS_PER_CHUNK = 1024, INITIAL_CAPACITY = 8 };

// A symbol that was removed maps to this mark: not declared, but a later
// declaration is a redeclaration.
#define REMOVED_MARK (reinterpret_cast<void*>(1))

// One declared symbol. What field1 and field2 hold, and whether the cache must free it, depends on
// the kind: a variable or variable array owns the type in field1, a function owns the type in
// field2, and the context and body nodes are not freed here. Code that reads either field must
// therefore know the kind first. Records sit in chunks that are not moved, so a pointer to one
// holds until the symbol is removed.
struct SymbolInfo {
  SymbKind kind;
  // Index of the name in the cache's symbols array; removal uses it to clear the slot without a
  // search, and compaction rewrites it.
  uint32_t position;
  void* field1;     // type of a variable, context, or a constant's count
  node_ptr field2;  // body, actual, or function type
  // Filled on the first request for the flattened body or actual; null means not computed yet.
  node_ptr flatten;
  union {
    SymbolInfo* next_free;  // a free record
    const void* layer;      // a symbol other than a constant: its layer
  };
  // Meaningful together with layer, and zero in a fresh record.
  uint32_t layer_position;
};

// A registered callback. When must_free_arg is set, arg is released with the entry, so it must
// then come from the matching allocator and not be freed elsewhere.
struct TriggerInfo {
  SymbTableTriggerFun trigger;
  void* arg;
  bool must_free_arg;
};

// Three structures describe the same symbols and must change together: the hash finds a record by
// name, the symbols array keeps declaration order for iteration, and the counters hold totals per
// kind. declare and remove_symbol keep them in step.
struct SymbCache_TAG {
  KorvuEnv_ptr env;
  OptsHandler_ptr options;
  NodeMgr_ptr nodes;
  MasterPrinter_ptr printer;
  Logger_ptr logger;
  SymbTable_ptr symb_table;
  OAHash_ptr symbol_hash;  // name -> record, or REMOVED_MARK
  // Unused records, linked through next_free.
  SymbolInfo* free_list;
  // Owns the memory of the records; they are released chunk by chunk, not one at a time.
  Stack_ptr chunks;
  uint32_t next_chunk;  // records in the next chunk
  // Names in order of declaration, with null where a symbol was removed.
  node_ptr* symbols;
  uint32_t capacity;
  // Slots taken so far, holes included, so this is not the number of symbols.
  uint32_t used;
  uint32_t holes;
  int constants_num, state_vars_num, input_vars_num, frozen_vars_num, defines_num, functions_num,
      array_defines_num, variable_arrays_num, parameters_num;
  // Each list is null while it has no trigger, which lets declare and remove_symbol skip the
  // logging and the call.
  NodeList_ptr add_triggers, rem_triggers, redef_triggers;
  // These classify variables by type and overlap the kind counters above, so they are not part of
  // the symbol total.
  int enum_vars_num, continuous_vars_num, infinite_precision_vars_num;
};

SymbCache_ptr SymbCache_create(SymbTable_ptr symb_table, KorvuEnv_ptr env) {
  SymbCache_ptr self = ALLOC(SymbCache_TAG, 1);
  // Zeroing gives null trigger lists, an empty free list and zero counters; the code below relies
  // on all three.
  memset(self, 0, sizeof(*self));
  self->env = env;
  self->options = node_env_options(env);
  self->nodes = node_env_node_mgr(env);
  self->printer = node_env_wff_printer(env);
  self->logger = node_env_logger(env);
  self->symb_table = symb_table;
  // Names are matched by address, not by structure, so callers must pass the same node that was
  // declared.
  self->symbol_hash =
      OAHash_create(OAHash_pointer_eq_fun, OAHash_address_hash_fun, nullptr, nullptr);
  self->chunks = Stack_create_with_param(4);
  self->next_chunk = FIRST_CHUNK;
  self->capacity = 0;
  self->symbols = nullptr;  // with the first symbol
  return self;
}

static bool is_var_kind(SymbKind kind) {
  return (kind & (STT_VAR | STT_VARIABLE_ARRAY)) != 0;
}

static void destroy_triggers(NodeList_ptr list) {
  if (list == nullptr) return;
  for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    TriggerInfo* t = reinterpret_cast<TriggerInfo*>(NodeList_get_elem_at(list, it));
    if (t->must_free_arg) MMfree(t->arg);
    MMfree(t);
  }
  NodeList_destroy(list);
}

// Frees the types that a record owns but not the record, which belongs to its chunk. The removed
// mark is no pointer to a record and must be filtered out before it is read.
static void free_record_types(void* value) {
  if (value == REMOVED_MARK) return;
  SymbolInfo* info = reinterpret_cast<SymbolInfo*>(value);
  if (is_var_kind(info->kind)) SymbType_destroy(SYMB_TYPE(info->field1));
  if (info->kind == STT_FUNCTION) SymbType_destroy(SYMB_TYPE(info->field2));
}

void SymbCache_destroy(SymbCache_ptr self) {
  // The types go first, because they are reached through the hash and the records in the chunks,
  // both released next. Types of symbols removed earlier were destroyed at removal and are not met
  // again here.
  OAHASH_FOREACH(self->symbol_hash, it) {
    void* value;
    OAHash_iter_values(self->symbol_hash, it, nullptr, &value);
    free_record_types(value);
  }
  OAHash_destroy(self->symbol_hash);
  while (!Stack_is_empty(self->chunks)) MMfree(Stack_pop(self->chunks));
  Stack_destroy(self->chunks);
  MMfree(self->symbols);
  destroy_triggers(self->add_triggers);
  destroy_triggers(self->rem_triggers);
  destroy_triggers(self->redef_triggers);
  MMfree(self);
}

KorvuEnv_ptr SymbCache_get_environment(const SymbCache_ptr self) {
  return self->env;
}

// Gives null for a name never declared and for a removed one alike. Code that must tell them
// apart, as declare does, probes the hash directly.
static SymbolInfo* lookup(const SymbCache_ptr self, node_ptr name) {
  void* v = OAHash_lookup(self->symbol_hash, name);
  return v == REMOVED_MARK ? nullptr : reinterpret_cast<SymbolInfo*>(v);
}

static SymbolInfo* new_record(SymbCache_ptr self) {
  if (self->free_list == nullptr) {
    const uint32_t records = self->next_chunk;
    // Successive chunks hold 4, 8, 16 and so on up to 1024 records, and stay at 1024 from there.
    if (self->next_chunk < RECORDS_PER_CHUNK) self->next_chunk *= 2;
    SymbolInfo* chunk = ALLOC(SymbolInfo, records);
    memset(chunk, 0, sizeof(SymbolInfo) * records);
    // Links each record to its neighbour and leaves the last one null from the memset: in a chunk
    // of 4 the chain is 0, 1, 2, 3, end.
    for (uint32_t i = 0; i + 1 < records; ++i) chunk[i].next_free = &chunk[i + 1];
    self->free_list = chunk;
    Stack_push(self->chunks, chunk);
  }
  SymbolInfo* info = self->free_list;
  self->free_list = info->next_free;
  // The link shares storage with layer, so clearing it also makes the new symbol start without a
  // layer.
  info->next_free = nullptr;
  return info;
}

// Calls the triggers in the order they were registered. The list must not be null; callers test
// that first.
static void run_triggers(SymbCache_ptr self, NodeList_ptr list, node_ptr sym,
                         SymbTableTriggerAction action) {
  for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    TriggerInfo* t = reinterpret_cast<TriggerInfo*>(NodeList_get_elem_at(list, it));
    t->trigger(self->symb_table, sym, action, t->arg);
  }
}

// Returns the address of the counter so that one switch serves both counting up and counting down.
// It takes a single kind; a combined mask such as STT_VAR ends in the default.
static int* kind_counter(SymbCache_ptr self, SymbKind kind) {
  switch (kind) {
    case STT_CONSTANT:
      return &self->constants_num;
    case STT_STATE_VAR:
      return &self->state_vars_num;
    case STT_INPUT_VAR:
      return &self->input_vars_num;
    case STT_FROZEN_VAR:
      return &self->frozen_vars_num;
    case STT_DEFINE:
      return &self->defines_num;
    case STT_ARRAY_DEFINE:
      return &self->array_defines_num;
    case STT_PARAMETER:
      return &self->parameters_num;
    case STT_FUNCTION:
      return &self->functions_num;
    case STT_VARIABLE_ARRAY:
      return &self->variable_arrays_num;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Adds delta to the totals by type, 1 on declaration and -1 on removal. Booleans are left out of
// the enum count, and a continuous variable is counted as infinite precision as well.
static void count_var_type(SymbCache_ptr self, SymbType_ptr type, int delta) {
  if (SymbType_is_enum(type) && !SymbType_is_boolean(type)) {
    self->enum_vars_num += delta;
  } else if (SymbType_is_infinite_precision(type)) {
    self->infinite_precision_vars_num += delta;
    if (SymbType_is_continuous(type)) self->continuous_vars_num += delta;
  }
}

// The common path of all declarations. Ownership of a type passed in a field moves to the cache.
// The name must not be declared at this point, since nothing here looks for an existing record.
static void declare(SymbCache_ptr self, node_ptr sym, SymbKind kind, void* field1,
                    node_ptr field2) {
  SymbolInfo* info = new_record(self);
  info->kind = kind;
  info->field1 = field1;
  info->field2 = field2;
  info->flatten = nullptr;
  // Only the redeclaration triggers (which an addition trigger may yet
  // register) need a second probe.
  const bool was_removed = (self->redef_triggers != nullptr || self->add_triggers != nullptr) &&
                           OAHash_lookup(self->symbol_hash, sym) == REMOVED_MARK;
  // Overwrites a removed mark, which is why the probe for one has to come before this.
  OAHash_insert(self->symbol_hash, sym, info);
  // The array grows 0, 8, 16, 32 and so on; it is allocated with the first symbol.
  if (self->used == self->capacity) {
    self->capacity =
        self->capacity == 0 ? static_cast<uint32_t>(INITIAL_CAPACITY) : 2 * self->capacity;
    self->symbols = REALLOC(node_ptr, self->symbols, self->capacity);
  }
  info->position = self->used;
  self->symbols[self->used++] = sym;
  ++*kind_counter(self, kind);
  if (is_var_kind(kind)) count_var_type(self, SYMB_TYPE(field1), 1);
  // Triggers run last, when the hash, the array and the counters already include the symbol, so a
  // trigger can query it.
  if (self->add_triggers != nullptr) {
    Logger_vnlog(self->logger, self->printer, self->options, 5,
                 "SymbCache: Calling add symbol triggers for symbol '%N'\n", sym);
    run_triggers(self, self->add_triggers, sym, ST_TRIGGER_SYMBOL_ADD);
  }
  // The list is read again because an addition trigger may have registered the first redeclaration
  // trigger a moment ago.
  if (was_removed && self->redef_triggers != nullptr) {
    Logger_vnlog(self->logger, self->printer, self->options, 5,
                 "SymbCache: Calling redeclare symbol triggers for symbol '%N'\n", sym);
    run_triggers(self, self->redef_triggers, sym, ST_TRIGGER_SYMBOL_REDECLARE);
  }
}

// The cache keeps this type and destroys it when the symbol is removed or the cache is destroyed;
// the caller must not free it. The same holds for the other variables, variable arrays and
// functions.
void SymbCache_new_state_var(SymbCache_ptr self, node_ptr var, SymbType_ptr type) {
  declare(self, var, STT_STATE_VAR, type, nullptr);
}
void SymbCache_new_input_var(SymbCache_ptr self, node_ptr var, SymbType_ptr type) {
  declare(self, var, STT_INPUT_VAR, type, nullptr);
}
void SymbCache_new_frozen_var(SymbCache_ptr self, node_ptr var, SymbType_ptr type) {
  declare(self, var, STT_FROZEN_VAR, type, nullptr);
}
void SymbCache_new_variable_array(SymbCache_ptr self, node_ptr name, SymbType_ptr type) {
  declare(self, name, STT_VARIABLE_ARRAY, type, nullptr);
}
void SymbCache_new_define(SymbCache_ptr self, node_ptr name, node_ptr context, node_ptr body) {
  declare(self, name, STT_DEFINE, context, body);
}
void SymbCache_new_parameter(SymbCache_ptr self, node_ptr formal, node_ptr context,
                             node_ptr actual) {
  declare(self, formal, STT_PARAMETER, context, actual);
}
void SymbCache_new_array_define(SymbCache_ptr self, node_ptr name, node_ptr context,
                                node_ptr body) {
  declare(self, name, STT_ARRAY_DEFINE, context, body);
}
void SymbCache_new_function(SymbCache_ptr self, node_ptr name, node_ptr context,
                            SymbType_ptr type) {
  // The context takes field1, so the type of a function sits in field2, unlike that of a variable.
  declare(self, name, STT_FUNCTION, context, NODE_PTR(type));
}
void SymbCache_new_constant(SymbCache_ptr self, node_ptr name) {
  SymbolInfo* info = lookup(self, name);
  if (info != nullptr && info->kind == STT_CONSTANT) {
    // Declaring a constant again only raises its count; triggers, counters and the array are
    // untouched. After two declarations the first removal leaves it declared and the second takes
    // it out.
    info->field1 = PTR_FROM_INT(void*, PTR_TO_INT(info->field1) + 1);
    return;
  }
  declare(self, name, STT_CONSTANT, PTR_FROM_INT(void*, 1), nullptr);
}

// Makes room in the hash for this many names beyond the present ones, ahead of a bulk declaration.
// The symbols array is not reserved and still grows by doubling.
void SymbCache_reserve(SymbCache_ptr self, uint64_t more) {
  OAHash_reserve(self->symbol_hash, OAHash_get_size(self->symbol_hash) + more);
}

// The variable must be a declared state variable, as neither point is checked. The record, its
// type and its position stay, so just the two kind counters move, and no trigger runs.
void SymbCache_redeclare_state_as_frozen_var(SymbCache_ptr self, node_ptr var) {
  SymbolInfo* info = lookup(self, var);
  info->kind = STT_FROZEN_VAR;
  --self->state_vars_num;
  ++self->frozen_vars_num;
}

// Halves the symbols array once more than three quarters of its capacity are holes. At capacity
// 16, 12 holes give exactly 0.75 and change nothing; 13 holes leave at most 3 names, which fit in
// 8 slots. Order is kept but positions shift, so an iterator, which holds an index, does not
// survive a compaction.
static void compact(SymbCache_ptr self) {
  if (self->capacity <= INITIAL_CAPACITY ||
      static_cast<double>(self->holes) / self->capacity <= 0.75) {
    return;
  }
  const uint32_t capacity = self->capacity / 2;
  node_ptr* symbols = ALLOC(node_ptr, capacity);
  uint32_t j = 0;
  for (uint32_t i = 0; i < self->used; ++i) {
    node_ptr sym = self->symbols[i];
    if (sym == nullptr) continue;
    // Every name left in the array has a record, because removal clears its slot; the lookup is
    // therefore not tested for null.
    lookup(self, sym)->position = j;
    symbols[j++] = sym;
  }
  MMfree(self->symbols);
  self->symbols = symbols;
  self->capacity = capacity;
  self->used = j;
  self->holes = 0;
}

// Removes one symbol; compaction is the caller's.
static void remove_symbol(SymbCache_ptr self, node_ptr sym) {
  // Remove triggers run while the symbol is still in place, so they can read its type or body.
  if (self->rem_triggers != nullptr) {
    Logger_vnlog(self->logger, self->printer, self->options, 5,
                 "SymbCache: Calling remove symbol triggers for symbol '%N'\n", sym);
    run_triggers(self, self->rem_triggers, sym, ST_TRIGGER_SYMBOL_REMOVE);
  }
  // Looked up after the triggers, so that the record reflects whatever they did.
  SymbolInfo* info = lookup(self, sym);
  if (info == nullptr) return;
  if (info->kind == STT_CONSTANT) {
    // A constant drops one reference and stays until the count reaches 0: from 2 it goes to 1 and
    // returns below, from 1 it goes on to be removed.
    const int count = PTR_TO_INT(info->field1) - 1;
    info->field1 = PTR_FROM_INT(void*, count);
    if (count > 0) return;
  }
  --*kind_counter(self, info->kind);
  if (is_var_kind(info->kind)) {
    // The type is inspected to adjust the totals, so this must come before it is destroyed.
    count_var_type(self, SYMB_TYPE(info->field1), -1);
    SymbType_destroy(SYMB_TYPE(info->field1));
  } else if (info->kind == STT_FUNCTION) {
    SymbType_destroy(SYMB_TYPE(info->field2));
  }
  // The name stays in the hash under the mark instead of being deleted; otherwise a later
  // declaration could not be recognised as a redeclaration.
  OAHash_insert(self->symbol_hash, sym, REMOVED_MARK);
  // Leaving a hole keeps the positions of all other symbols valid.
  self->symbols[info->position] = nullptr;
  ++self->holes;
  // Clears the cached flatten and the layer position, so the next symbol to use this record does
  // not inherit them. It must precede the linking, as it would wipe next_free.
  memset(info, 0, sizeof(*info));
  info->next_free = self->free_list;
  self->free_list = info;
}

static void remove_and_compact(SymbCache_ptr self, node_ptr sym) {
  remove_symbol(self, sym);
  compact(self);
}

void SymbCache_remove_var(SymbCache_ptr self, node_ptr var) {
  remove_and_compact(self, var);
}
void SymbCache_remove_define(SymbCache_ptr self, node_ptr d) {
  remove_and_compact(self, d);
}
void SymbCache_remove_function(SymbCache_ptr self, node_ptr f) {
  remove_and_compact(self, f);
}
void SymbCache_remove_parameter(SymbCache_ptr self, node_ptr p) {
  remove_and_compact(self, p);
}
void SymbCache_remove_variable_array(SymbCache_ptr self, node_ptr a) {
  remove_and_compact(self, a);
}
void SymbCache_remove_constant(SymbCache_ptr self, node_ptr c) {
  remove_and_compact(self, c);
}

// Removes a batch and compacts once at the end instead of after each symbol. Null entries are
// skipped, so an array with holes can be passed.
void SymbCache_remove_symbols(SymbCache_ptr self, const node_ptr* symbols, uint32_t size) {
  for (uint32_t i = 0; i < size; ++i) {
    if (symbols[i] != nullptr) remove_symbol(self, symbols[i]);
  }
  compact(self);
}

// ---------------------------------------------------------------------------
// Lookups

SymbType_ptr SymbCache_get_var_type(const SymbCache_ptr self, node_ptr name) {
  // Like the other accessors that read a field, this needs a declared name of the matching kind:
  // an undeclared one has no record to read, and another kind keeps something else in the field.
  return SYMB_TYPE(lookup(self, name)->field1);
}
SymbType_ptr SymbCache_get_variable_array_type(const SymbCache_ptr self, node_ptr name) {
  return SYMB_TYPE(lookup(self, name)->field1);
}
SymbType_ptr SymbCache_get_function_type(const SymbCache_ptr self, node_ptr name) {
  return SYMB_TYPE(lookup(self, name)->field2);
}
node_ptr SymbCache_get_function_context(const SymbCache_ptr self, node_ptr name) {
  return NODE_PTR(lookup(self, name)->field1);
}
node_ptr SymbCache_get_define_body(const SymbCache_ptr self, node_ptr name) {
  return lookup(self, name)->field2;
}
node_ptr SymbCache_get_define_context(const SymbCache_ptr self, node_ptr name) {
  return NODE_PTR(lookup(self, name)->field1);
}
// The flattened body is computed on the first request and kept in the record; later calls return
// the same node until the symbol is removed. A null result is not remembered and is asked for
// again.
node_ptr SymbCache_get_define_flatten_body(const SymbCache_ptr self, node_ptr name) {
  SymbolInfo* info = lookup(self, name);
  if (info->flatten == nullptr) {
    info->flatten = CompileSvc_get_definition(self->symb_table, name, true);
  }
  return info->flatten;
}
node_ptr SymbCache_get_actual_parameter(const SymbCache_ptr self, node_ptr name) {
  return lookup(self, name)->field2;
}
node_ptr SymbCache_get_actual_parameter_context(const SymbCache_ptr self, node_ptr name) {
  return NODE_PTR(lookup(self, name)->field1);
}
node_ptr SymbCache_get_flatten_actual_parameter(const SymbCache_ptr self, node_ptr name) {
  SymbolInfo* info = lookup(self, name);
  if (info->flatten == nullptr) {
    // Nothing is expanded here: the actual is paired with its context in a CONTEXT node, which
    // carries the scope it must be resolved in.
    info->flatten = NodeMgr_find_node(self->nodes, CONTEXT, NODE_PTR(info->field1), info->field2);
  }
  return info->flatten;
}
node_ptr SymbCache_get_array_define_body(const SymbCache_ptr self, node_ptr name) {
  return lookup(self, name)->field2;
}
node_ptr SymbCache_get_array_define_context(const SymbCache_ptr self, node_ptr name) {
  return NODE_PTR(lookup(self, name)->field1);
}
// STT_NONE covers both unknown and removed names, so this can be called on any name.
SymbKind SymbCache_get_symbol_type(const SymbCache_ptr self, node_ptr name) {
  SymbolInfo* info = lookup(self, name);
  return info == nullptr ? STT_NONE : info->kind;
}

// The name must be declared. The layer pointer is stored as a tag for later comparison and is not
// read through.
void SymbCache_set_layer_position(SymbCache_ptr self, node_ptr name, const void* layer,
                                  uint32_t position) {
  SymbolInfo* info = lookup(self, name);
  info->layer = layer;
  info->layer_position = position;
}

// Answers 0 for an undeclared name, a constant, or a symbol recorded under a different layer. The
// layer comparison keeps a position from being used with a layer it does not belong to.
uint32_t SymbCache_get_layer_position(const SymbCache_ptr self, node_ptr name, const void* layer) {
  SymbolInfo* info = lookup(self, name);
  if (info == nullptr || info->kind == STT_CONSTANT || info->layer != layer) return 0;
  return info->layer_position;
}

// The mask may join several kinds, as STT_SF_VAR does, and one match is enough. An undeclared name
// has no kind and gives false.
static bool has_kind(const SymbCache_ptr self, node_ptr name, uint32_t mask) {
  SymbolInfo* info = lookup(self, name);
  return info != nullptr && (info->kind & mask) != 0;
}

bool SymbCache_is_symbol_state_var(const SymbCache_ptr self, node_ptr n) {
  return has_kind(self, n, STT_STATE_VAR);
}
bool SymbCache_is_symbol_frozen_var(const SymbCache_ptr self, node_ptr n) {
  return has_kind(self, n, STT_FROZEN_VAR);
}
bool SymbCache_is_symbol_state_frozen_var(const SymbCache_ptr self, node_ptr n) {
  return has_kind(self, n, STT_SF_VAR);
}
bool SymbCache_is_symbol_input_var(const SymbCache_ptr self, node_ptr n) {
  return has_kind(self, n, STT_INPUT_VAR);
}
bool SymbCache_is_symbol_var(const SymbCache_ptr self, node_ptr n) {
  return has_kind(self, n, STT_VAR);
}
bool SymbCache_is_symbol_declared(const SymbCache_ptr self, node_ptr n) {
  return lookup(self, n) != nullptr;
}
bool SymbCache_is_symbol_constant(const SymbCache_ptr self, node_ptr n) {
  return has_kind(self, n, STT_CONSTANT);
}
bool SymbCache_is_symbol_define(const SymbCache_ptr self, node_ptr n) {
  return has_kind(self, n, STT_DEFINE);
}
bool SymbCache_is_symbol_function(const SymbCache_ptr self, node_ptr n) {
  return has_kind(self, n, STT_FUNCTION);
}
bool SymbCache_is_symbol_parameter(const SymbCache_ptr self, node_ptr n) {
  return has_kind(self, n, STT_PARAMETER);
}
bool SymbCache_is_symbol_array_define(const SymbCache_ptr self, node_ptr n) {
  return has_kind(self, n, STT_ARRAY_DEFINE);
}
bool SymbCache_is_symbol_variable_array(const SymbCache_ptr self, node_ptr n) {
  return has_kind(self, n, STT_VARIABLE_ARRAY);
}

// Stops at the first match; an empty list gives false. With undef set, the mask is ignored and the
// search is for a name that is not declared.
static bool list_has(const SymbCache_ptr self, NodeList_ptr list, uint32_t mask, bool undef) {
  for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr sym = NodeList_get_elem_at(list, it);
    if (undef ? !SymbCache_is_symbol_declared(self, sym) : has_kind(self, sym, mask)) return true;
  }
  return false;
}

bool SymbCache_list_contains_input_var(const SymbCache_ptr self, NodeList_ptr list) {
  return list_has(self, list, STT_INPUT_VAR, false);
}
bool SymbCache_list_contains_state_frozen_var(const SymbCache_ptr self, NodeList_ptr list) {
  return list_has(self, list, STT_SF_VAR, false);
}
bool SymbCache_list_contains_undef_var(const SymbCache_ptr self, NodeList_ptr list) {
  return list_has(self, list, 0, true);
}

// Walks inward through nested ARRAY nodes to the first base that is a declared variable array,
// then tests the index applied directly to it. With bounds 0 to 3, a[3] is an element and a[4] is
// not. Both bounds are inclusive.
bool SymbCache_is_symbol_array_var_element(const SymbCache_ptr self, node_ptr name) {
  node_ptr n = name;
  while (n != nullptr && node_get_type(n) == ARRAY && car(n) != nullptr) {
    node_ptr index = cdr(n);
    node_ptr base = car(n);
    if (SymbCache_is_symbol_variable_array(self, base)) {
      // Only a literal NUMBER can be checked against the bounds. A negative literal has to arrive
      // already folded into one node, as the name resolver does.
      if (index == nullptr || node_get_type(index) != NUMBER) return false;
      SymbType_ptr type = SymbCache_get_variable_array_type(self, base);
      const int i = node_get_int(index);
      return i >= SymbType_get_array_lower_bound(type) && i <= SymbType_get_array_upper_bound(type);
    }
    n = base;
  }
  return false;
}

int SymbCache_get_constants_num(const SymbCache_ptr self) {
  return self->constants_num;
}
int SymbCache_get_state_vars_num(const SymbCache_ptr self) {
  return self->state_vars_num;
}
int SymbCache_get_frozen_vars_num(const SymbCache_ptr self) {
  return self->frozen_vars_num;
}
int SymbCache_get_input_vars_num(const SymbCache_ptr self) {
  return self->input_vars_num;
}
int SymbCache_get_defines_num(const SymbCache_ptr self) {
  return self->defines_num;
}
int SymbCache_get_functions_num(const SymbCache_ptr self) {
  return self->functions_num;
}
int SymbCache_get_parameters_num(const SymbCache_ptr self) {
  return self->parameters_num;
}
int SymbCache_get_array_defines_num(const SymbCache_ptr self) {
  return self->array_defines_num;
}
int SymbCache_get_variable_arrays_num(const SymbCache_ptr self) {
  return self->variable_arrays_num;
}
int SymbCache_get_enum_vars_num(const SymbCache_ptr self) {
  return self->enum_vars_num;
}
int SymbCache_get_continuous_vars_num(const SymbCache_ptr self) {
  return self->continuous_vars_num;
}
int SymbCache_get_infinite_precision_vars_num(const SymbCache_ptr self) {
  return self->infinite_precision_vars_num;
}
// Each declared symbol is counted in exactly one of these counters, so the sum has no duplicates.
// A constant counts once however often it was declared.
int SymbCache_get_symbols_num(const SymbCache_ptr self) {
  return self->constants_num + self->state_vars_num + self->input_vars_num + self->frozen_vars_num +
         self->defines_num + self->functions_num + self->array_defines_num +
         self->variable_arrays_num + self->parameters_num;
}

// ---------------------------------------------------------------------------
// Iteration

static bool iter_accepts(const SymbCache_ptr self, const SymbTableIter* iter) {
  node_ptr sym = self->symbols[iter->index];
  // A hole left by a removal; it has no record, so it must be skipped before the lookup.
  if (sym == nullptr) return false;
  if ((lookup(self, sym)->kind & iter->mask) == 0) return false;
  // The filter comes last and so sees only declared symbols of the requested kinds.
  return iter->filter == nullptr || iter->filter(iter->st, sym, iter->arg);
}

static void iter_skip(const SymbCache_ptr self, SymbTableIter* iter) {
  while (iter->index < self->used && !iter_accepts(self, iter)) ++iter->index;
}

// Leaves the iterator on the first accepted symbol, or at the end if there is none. The other
// iterator calls keep that state, so the current index can be read whenever the end test is false.
void SymbCache_gen_iter(const SymbCache_ptr self, SymbTableIter* iter, uint32_t mask) {
  iter->index = 0;
  iter->mask = mask;
  iter->filter = nullptr;
  iter->st = self->symb_table;
  iter->arg = nullptr;
  iter_skip(self, iter);
}

void SymbCache_next_iter(const SymbCache_ptr self, SymbTableIter* iter) {
  ++iter->index;
  iter_skip(self, iter);
}

void SymbCache_iter_set_filter(const SymbCache_ptr self, SymbTableIter* iter,
                               SymbTableIterFilterFun filter, void* arg) {
  iter->filter = filter;
  iter->arg = arg;
  // The current symbol may fail the new filter, so the iterator moves on from where it stands. It
  // does not go back, so the filter should be set right after SymbCache_gen_iter.
  iter_skip(self, iter);
}

bool SymbCache_is_iter_end(const SymbCache_ptr self, const SymbTableIter* iter) {
  // Compared with the current count, so symbols declared during an iteration are visited too.
  return iter->index >= self->used;
}

// Valid only while SymbCache_is_iter_end is false.
node_ptr SymbCache_iter_get_symbol(const SymbCache_ptr self, const SymbTableIter* iter) {
  return self->symbols[iter->index];
}

// ---------------------------------------------------------------------------
// Triggers

static NodeList_ptr* trigger_list(SymbCache_ptr self, SymbTableTriggerAction action) {
  // Gives the address of the list field, not the list, so that callers can create the list on
  // first use and reset it to null.
  switch (action) {
    case ST_TRIGGER_SYMBOL_ADD:
      return &self->add_triggers;
    case ST_TRIGGER_SYMBOL_REMOVE:
      return &self->rem_triggers;
    case ST_TRIGGER_SYMBOL_REDECLARE:
      return &self->redef_triggers;
  }
  fprintf(stdout, "Invalid trigger action");
  UTIL_REACHED_INVALID_CODE();
}

// The same function may be registered more than once; each registration is a separate entry and is
// called separately.
void SymbCache_add_trigger(SymbCache_ptr self, SymbTableTriggerFun trigger,
                           SymbTableTriggerAction action, void* arg, bool must_free_arg) {
  NodeList_ptr* list = trigger_list(self, action);
  if (*list == nullptr) *list = NodeList_create();
  TriggerInfo* t = ALLOC(TriggerInfo, 1);
  t->trigger = trigger;
  t->arg = arg;
  t->must_free_arg = must_free_arg;
  NodeList_append(*list, reinterpret_cast<node_ptr>(t));
}

// Removes the first entry with this function; the argument is not compared, so of two
// registrations with different arguments the earlier one goes. An unknown function changes
// nothing.
void SymbCache_remove_trigger(SymbCache_ptr self, SymbTableTriggerFun trigger,
                              SymbTableTriggerAction action) {
  NodeList_ptr* list = trigger_list(self, action);
  if (*list == nullptr) return;
  for (ListIter_ptr it = NodeList_get_first_iter(*list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    TriggerInfo* t = reinterpret_cast<TriggerInfo*>(NodeList_get_elem_at(*list, it));
    if (t->trigger != trigger) continue;
    NodeList_remove_elem_at(*list, it);
    if (t->must_free_arg) MMfree(t->arg);
    MMfree(t);
    // The iterator's element is gone, so the loop must not step on from it.
    break;
  }
  // An emptied list goes back to null, the state that declare and remove_symbol test for.
  if (NodeList_is_empty(*list)) {
    NodeList_destroy(*list);
    *list = nullptr;
  }
}
