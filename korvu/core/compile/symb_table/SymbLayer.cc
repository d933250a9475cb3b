// Symbol layers.

#include "korvu/core/compile/symb_table/SymbLayer.h"

#include <cstring>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/OAHash.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"

// Most layers hold a handful of symbols: the array and the hash start small
// and grow.
enum { LAYER_INITIAL_CAPACITY = 8 };

// One named group of symbols. The layer holds just the names in declaration order and its
// counters, while kind, type and body live in the shared cache. Two rules tie the fields together:
// used never exceeds capacity, and used minus holes is the number of symbols still present.
struct SymbLayer_TAG {
  // The services down to strings are taken from the environment once, at creation, so that logging
  // and error paths needn't look them up again.
  OptsHandler_ptr options;
  StreamMgr_ptr streams;
  MasterPrinter_ptr printer;
  ErrorMgr_ptr errors;
  Logger_ptr logger;
  UStringMgr_ptr strings;
  const char* name;  // interned
  SymbLayerInsertPolicy policy;
  int committed_to_encs;
  // Removed symbols leave a null entry here, so every walk over the array has to skip nulls.
  node_ptr* symbols;
  uint32_t capacity;
  // Counts the occupied front part of the array including its null entries, so it is the next free
  // index and not the number of symbols.
  uint32_t used;
  uint32_t holes;
  // A constant -> its index in symbols plus one. Other symbols keep their
  // index in their record of the table's store: a layer of a deep hierarchy
  // holds millions of prefixed names, and a second table of them per layer
  // cost a quarter of the memory. Made with the first constant.
  OAHash_ptr constant2position;
  // Shared with the other layers of the table. The layer uses it but doesn't destroy it.
  SymbCache_ptr cache;
  // The bool_ counters are subsets: a boolean state variable counts in both state_vars_num and
  // bool_state_vars_num. Every declaration, removal and redeclaration has to adjust both.
  int constants_num, state_vars_num, input_vars_num, frozen_vars_num, defines_num, functions_num,
      array_defines_num, variable_arrays_num, parameters_num, bool_state_vars_num,
      bool_input_vars_num, bool_frozen_vars_num;
};

// Layer names are interned: every contract component has the same few
// layers, and a copy of each name per layer added up.
static const char* interned_name(SymbLayer_ptr self, const char* name) {
  // A layer may have no name, and null stays null instead of reaching the string manager.
  if (name == nullptr) return nullptr;
  return UStringMgr_get_string_text(UStringMgr_find_string(self->strings, name));
}

SymbLayer_ptr SymbLayer_create(const char* name, SymbLayerInsertPolicy policy,
                               SymbCache_ptr cache) {
  SymbLayer_ptr self = ALLOC(SymbLayer_TAG, 1);
  // Zeroing covers everything not set below: all counters, holes, and constant2position, whose
  // null value means that no constant has been declared yet.
  memset(self, 0, sizeof(*self));
  KorvuEnv_ptr env = SymbCache_get_environment(cache);
  self->options = node_env_options(env);
  self->streams = node_env_streams(env);
  self->printer = node_env_wff_printer(env);
  self->errors = node_env_error_mgr(env);
  self->logger = node_env_logger(env);
  // Has to come before the name is set, because interned_name reads this field.
  self->strings = utils_env_string_mgr(env);
  self->name = interned_name(self, name);
  self->policy = policy;
  // The array comes with the first symbol: of a contract component's
  // layers most stay empty.
  self->capacity = 0;
  self->symbols = nullptr;
  self->cache = cache;
  return self;
}

// Frees the layer's own memory and leaves its symbols declared in the store. To take them out as
// well, call SymbLayer_destroy.
void SymbLayer_destroy_raw(SymbLayer_ptr self) {
  MMfree(self->symbols);
  if (self->constant2position != nullptr) OAHash_destroy(self->constant2position);
  MMfree(self);
}

void SymbLayer_destroy(SymbLayer_ptr self) {
  // Has to run first, since it reads the symbol array that SymbLayer_destroy_raw frees.
  SymbCache_remove_symbols(self->cache, self->symbols, self->used);
  SymbLayer_destroy_raw(self);
}

KorvuEnv_ptr SymbLayer_get_environment(const SymbLayer_ptr self) {
  return SymbCache_get_environment(self->cache);
}
const char* SymbLayer_get_name(const SymbLayer_ptr self) {
  return self->name;
}
void SymbLayer_set_name(SymbLayer_ptr self, const char* name) {
  // The old name isn't freed, because its text belongs to the string manager and other layers may
  // be using it.
  self->name = interned_name(self, name);
}
SymbLayerInsertPolicy SymbLayer_get_insert_policy(const SymbLayer_ptr self) {
  // Folds the two default policies into one, so that the comparison in
  // SymbLayer_must_insert_before needs a single case for them.
  return self->policy == SYMB_LAYER_POS_DEFAULT_ZERO ? SYMB_LAYER_POS_DEFAULT : self->policy;
}

// Compares policies only, so ties are settled by the rule of each case: TOP against TOP gives
// true, so self goes in front, while DEFAULT against DEFAULT gives false, so self goes behind.
bool SymbLayer_must_insert_before(const SymbLayer_ptr self, const SymbLayer_ptr other) {
  const SymbLayerInsertPolicy mine = SymbLayer_get_insert_policy(self);
  const SymbLayerInsertPolicy theirs = SymbLayer_get_insert_policy(other);
  switch (mine) {
    case SYMB_LAYER_POS_FORCE_TOP:
      return true;
    case SYMB_LAYER_POS_TOP:
      return theirs != SYMB_LAYER_POS_FORCE_TOP;
    case SYMB_LAYER_POS_DEFAULT:
      return theirs == SYMB_LAYER_POS_BOTTOM;
    default:
      ErrorMgr_internal_error(self->errors, "Unexpected layer insertion policy");
  }
}

void SymbLayer_committed_to_enc(SymbLayer_ptr self) {
  // Each commit is to be matched by one SymbLayer_removed_from_enc call: after two commits and one
  // removal the count is 1.
  ++self->committed_to_encs;
  Logger_vlog(self->logger, self->options, 5, "SymbLayer '%s': committed to %d encodings\n",
              self->name, self->committed_to_encs);
}

void SymbLayer_removed_from_enc(SymbLayer_ptr self) {
  --self->committed_to_encs;
  Logger_vlog(self->logger, self->options, 5,
              "SymbLayer '%s': removed from encoding (%d remaining)\n", self->name,
              self->committed_to_encs);
}

// Asks the whole table, not this layer, because a name other than a constant can belong to one
// layer only.
static bool undeclared(const SymbLayer_ptr self, node_ptr name) {
  return !SymbCache_is_symbol_declared(self->cache, name);
}
bool SymbLayer_can_declare_var(const SymbLayer_ptr self, const node_ptr n) {
  return undeclared(self, n);
}
bool SymbLayer_can_declare_define(const SymbLayer_ptr self, const node_ptr n) {
  return undeclared(self, n);
}
bool SymbLayer_can_declare_parameter(const SymbLayer_ptr self, const node_ptr n) {
  return undeclared(self, n);
}
bool SymbLayer_can_declare_array_define(const SymbLayer_ptr self, const node_ptr n) {
  return undeclared(self, n);
}
bool SymbLayer_can_declare_variable_array(const SymbLayer_ptr self, const node_ptr n) {
  return undeclared(self, n);
}
bool SymbLayer_can_declare_function(const SymbLayer_ptr self, const node_ptr n) {
  return undeclared(self, n);
}
// Looks at this layer alone, unlike the checks above, because a constant may already be present in
// other layers.
bool SymbLayer_can_declare_constant(const SymbLayer_ptr self, const node_ptr n) {
  return !SymbLayer_is_symbol_in_layer(self, n);
}

// The position is the array index plus one, so that 0, or a null pointer in the hash, can mean
// absent. The symbol has to be declared in the store already: its kind decides which of the two
// places is used, and other symbols keep the position in their record.
static void set_position(SymbLayer_ptr self, node_ptr sym, uint32_t position) {
  if (SymbCache_is_symbol_constant(self->cache, sym)) {
    if (self->constant2position == nullptr) {
      self->constant2position =
          OAHash_create(OAHash_pointer_eq_fun, OAHash_address_hash_fun, nullptr, nullptr);
    }
    // The number itself is stored in the pointer value, so nothing is allocated per entry.
    OAHash_insert(self->constant2position, sym, PTR_FROM_INT(void*, position));
  } else {
    SymbCache_set_layer_position(self->cache, sym, self, position);
  }
}

// The index of the symbol in the array plus one, 0 when it is not here.
static uint32_t position_of(const SymbLayer_ptr self, node_ptr sym) {
  // A miss here doesn't settle the matter, since the symbol may be of another kind. The store then
  // answers, and for a constant held only by other layers it returns 0.
  if (self->constant2position != nullptr) {
    void* constant = OAHash_lookup(self->constant2position, sym);
    if (constant != nullptr) return static_cast<uint32_t>(PTR_TO_INT(constant));
  }
  return SymbCache_get_layer_position(self->cache, sym, self);
}

// Appends at the end and doesn't refill null entries, which keeps the array in declaration order.
// Call it after the store has declared the symbol, because set_position depends on its kind.
static void add_symbol(SymbLayer_ptr self, node_ptr sym) {
  if (self->used == self->capacity) {
    // The capacity goes 0, 8, 16, 32 and so on, so the cost of copying stays constant per symbol
    // on average.
    self->capacity =
        self->capacity == 0 ? static_cast<uint32_t>(LAYER_INITIAL_CAPACITY) : 2 * self->capacity;
    self->symbols = REALLOC(node_ptr, self->symbols, self->capacity);
  }
  self->symbols[self->used++] = sym;
  // After the increment, used is already the index plus one: the first symbol sits at index 0 and
  // gets position 1.
  set_position(self, sym, self->used);
}

// Prints the offending name, then raises the internal error and doesn't come back. Callers depend
// on this: they have no return after the call, and they have to release whatever they own before
// it.
[[noreturn]] static void cannot_declare(SymbLayer_ptr self, const char* what, node_ptr name,
                                        const char* internal) {
  StreamMgr_nprint_error(self->streams, self->printer, "Error: Cannot declare %s '%N'\n", what,
                         name);
  ErrorMgr_internal_error(self->errors, "%s", internal);
}

static void log_declared(SymbLayer_ptr self, const char* what, node_ptr name) {
  Logger_vnlog(self->logger, self->printer, self->options, 4,
               "SymbLayer '%s': declared new %s '%N'\n", self->name, what, name);
}

// Shared path for the three variable kinds: check, declare in the store, count, append to the
// array, log. Any kind other than state or input is treated as frozen.
static void declare_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type, SymbKind kind) {
  // The order has to match the values of which: 0 for state, 1 for input, 2 for frozen.
  static const char* const names[] = {"state variable", "input variable", "frozen variable"};
  const int which = kind == STT_STATE_VAR ? 0 : kind == STT_INPUT_VAR ? 1 : 2;
  if (!SymbLayer_can_declare_var(self, var)) {
    SymbType_destroy(type);  // the declaration owned it
    cannot_declare(self, names[which], var, "Symbol already declared");
  }
  // Read before the switch, because the store takes over the type there.
  const bool is_bool = SymbType_is_boolean(type);
  switch (kind) {
    case STT_STATE_VAR:
      SymbCache_new_state_var(self->cache, var, type);
      ++self->state_vars_num;
      if (is_bool) ++self->bool_state_vars_num;
      break;
    case STT_INPUT_VAR:
      SymbCache_new_input_var(self->cache, var, type);
      ++self->input_vars_num;
      if (is_bool) ++self->bool_input_vars_num;
      break;
    default:
      SymbCache_new_frozen_var(self->cache, var, type);
      ++self->frozen_vars_num;
      if (is_bool) ++self->bool_frozen_vars_num;
      break;
  }
  add_symbol(self, var);
  log_declared(self, names[which], var);
}

void SymbLayer_declare_state_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type) {
  declare_var(self, var, type, STT_STATE_VAR);
}
void SymbLayer_declare_input_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type) {
  declare_var(self, var, type, STT_INPUT_VAR);
}
void SymbLayer_declare_frozen_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type) {
  declare_var(self, var, type, STT_FROZEN_VAR);
}

void SymbLayer_declare_variable_array(SymbLayer_ptr self, node_ptr name, SymbType_ptr type) {
  if (!SymbLayer_can_declare_variable_array(self, name)) {
    SymbType_destroy(type);  // the declaration owned it
    cannot_declare(self, "variable array", name, "Symbol already declared");
  }
  // The store comes first and add_symbol second, as in the other declarations, because the
  // position is written into the record made here.
  SymbCache_new_variable_array(self->cache, name, type);
  ++self->variable_arrays_num;
  add_symbol(self, name);
  log_declared(self, "variable_array", name);
}

// Context and body go straight to the store; the layer itself keeps just the name.
void SymbLayer_declare_define(SymbLayer_ptr self, node_ptr name, node_ptr context, node_ptr body) {
  if (!SymbLayer_can_declare_define(self, name)) {
    cannot_declare(self, "DEFINE", name, "SymbLayer_declare_define: name already declared\n");
  }
  SymbCache_new_define(self->cache, name, context, body);
  ++self->defines_num;
  add_symbol(self, name);
  log_declared(self, "DEFINE", name);
}

void SymbLayer_declare_parameter(SymbLayer_ptr self, node_ptr formal, node_ptr context,
                                 node_ptr actual) {
  if (!SymbLayer_can_declare_parameter(self, formal)) {
    cannot_declare(self, "parameter", formal,
                   "SymbLayer_declare_parameter: formal param already declared\n");
  }
  // Only the formal name becomes a symbol of this layer. The actual and its context are data of
  // that symbol in the store.
  SymbCache_new_parameter(self->cache, formal, context, actual);
  ++self->parameters_num;
  add_symbol(self, formal);
  log_declared(self, "parameter", formal);
}

void SymbLayer_declare_array_define(SymbLayer_ptr self, node_ptr name, node_ptr context,
                                    node_ptr body) {
  if (!SymbLayer_can_declare_array_define(self, name)) {
    cannot_declare(self, "define array", name, "SymbLayer_declare_define: name already declared\n");
  }
  SymbCache_new_array_define(self->cache, name, context, body);
  ++self->array_defines_num;
  add_symbol(self, name);
  log_declared(self, "define array", name);
}

void SymbLayer_declare_function(SymbLayer_ptr self, node_ptr name, node_ptr context,
                                SymbType_ptr type) {
  SymbCache_new_function(self->cache, name, context, type);
  ++self->functions_num;
  add_symbol(self, name);
  log_declared(self, "function", name);
}

void SymbLayer_declare_constant(SymbLayer_ptr self, node_ptr name) {
  SymbCache_new_constant(self->cache, name);
  ++self->constants_num;
  add_symbol(self, name);
  log_declared(self, "constant", name);
}

// The variable has to be a state variable of this layer. It keeps its place in the array and its
// position, so only counters move: 3 state and 1 frozen variables become 2 and 2, and the total
// stays the same.
void SymbLayer_redeclare_state_as_frozen_var(SymbLayer_ptr self, node_ptr var) {
  --self->state_vars_num;
  ++self->frozen_vars_num;
  if (SymbType_is_boolean(SymbCache_get_var_type(self->cache, var))) {
    --self->bool_state_vars_num;
    ++self->bool_frozen_vars_num;
  }
  // Layer iterators ask the store for the kind at each step, so from here on the variable matches
  // STT_FROZEN_VAR masks and no longer STT_STATE_VAR ones.
  SymbCache_redeclare_state_as_frozen_var(self->cache, var);
  Logger_vnlog(self->logger, self->printer, self->options, 4,
               "SymbLayer '%s': redeclared state var '%N' as frozen var\n", self->name, var);
}

// Rebuilds the array without null entries, at half the capacity, once more than three quarters of
// it are holes. With capacity 16, 12 holes give exactly 0.75 and nothing happens; 13 give 0.8125,
// so at most 3 symbols move to an array of 8. Their order is kept, but indexes change, so an
// iterator started earlier no longer points where it did.
static void compact(SymbLayer_ptr self) {
  if (self->capacity <= LAYER_INITIAL_CAPACITY ||
      static_cast<double>(self->holes) / self->capacity <= 0.75) {
    return;
  }
  // Half is always enough: with over three quarters of the slots being holes, fewer than a quarter
  // hold symbols.
  const uint32_t capacity = self->capacity / 2;
  node_ptr* symbols = ALLOC(node_ptr, capacity);
  uint32_t j = 0;
  for (uint32_t i = 0; i < self->used; ++i) {
    if (self->symbols[i] == nullptr) continue;
    symbols[j++] = self->symbols[i];
    // Every symbol that stays needs its new position recorded, or a later removal would clear the
    // wrong slot. As j has just been incremented, it is already the index plus one.
    set_position(self, self->symbols[i], j);
  }
  MMfree(self->symbols);
  self->symbols = symbols;
  self->capacity = capacity;
  self->used = j;
  self->holes = 0;
}

// Takes out of the array the symbol that was at the position (read before
// the store forgot the symbol).
static void unlink_symbol(SymbLayer_ptr self, uint32_t pos) {
  // The position is one-based and has to come from a symbol found in this layer, so 0 is not a
  // valid argument. Clearing the slot leaves the positions of all other symbols as they are.
  self->symbols[pos - 1] = nullptr;
  ++self->holes;
  compact(self);
}

// The variable has to belong to this layer. Everything needed afterwards, namely kind, boolean
// flag and position, is read before SymbCache_remove_var drops the record.
void SymbLayer_remove_var(SymbLayer_ptr self, node_ptr var) {
  const SymbKind kind = SymbCache_get_symbol_type(self->cache, var);
  // The mask is tested first, so the type is requested for variables only.
  const bool is_bool =
      (kind & STT_VAR) != 0 && SymbType_is_boolean(SymbCache_get_var_type(self->cache, var));
  if ((kind & STT_VAR) == 0) UTIL_REACHED_INVALID_CODE();
  const uint32_t pos = position_of(self, var);
  SymbCache_remove_var(self->cache, var);
  unlink_symbol(self, pos);
  // Uses the kind saved above, since the store no longer knows the symbol at this point.
  switch (kind) {
    case STT_STATE_VAR:
      --self->state_vars_num;
      if (is_bool) --self->bool_state_vars_num;
      break;
    case STT_INPUT_VAR:
      --self->input_vars_num;
      if (is_bool) --self->bool_input_vars_num;
      break;
    default:
      --self->frozen_vars_num;
      if (is_bool) --self->bool_frozen_vars_num;
      break;
  }
  Logger_vnlog(self->logger, self->printer, self->options, 4,
               "SymbLayer '%s': removed variable '%N'\n", self->name, var);
}

// Expects a define of this layer, as no membership check is made here. SymbLayer_remove_symbol
// makes that check before it calls this.
void SymbLayer_remove_define(SymbLayer_ptr self, node_ptr name) {
  const uint32_t pos = position_of(self, name);
  SymbCache_remove_define(self->cache, name);
  unlink_symbol(self, pos);
  --self->defines_num;
  Logger_vnlog(self->logger, self->printer, self->options, 4,
               "SymbLayer '%s': removed define '%N'\n", self->name, name);
}

void SymbLayer_remove_function(SymbLayer_ptr self, node_ptr name) {
  // Read first, because the position is kept in the record that the next call removes.
  const uint32_t pos = position_of(self, name);
  SymbCache_remove_function(self->cache, name);
  unlink_symbol(self, pos);
  --self->functions_num;
  Logger_vnlog(self->logger, self->printer, self->options, 4,
               "SymbLayer '%s': removed function '%N'\n", self->name, name);
}

void SymbLayer_remove_variable_array(SymbLayer_ptr self, node_ptr name) {
  const uint32_t pos = position_of(self, name);
  SymbCache_remove_variable_array(self->cache, name);
  unlink_symbol(self, pos);
  --self->variable_arrays_num;
  Logger_vnlog(self->logger, self->printer, self->options, 4,
               "SymbLayer '%s': removed array '%N'\n", self->name, name);
}

// Picks the removal function by the kind found in the store. A symbol that isn't in this layer is
// ignored without an error, which also guarantees the specific functions a valid position.
void SymbLayer_remove_symbol(SymbLayer_ptr self, node_ptr sym) {
  if (!SymbLayer_is_symbol_in_layer(self, sym)) return;
  const SymbKind kind = SymbCache_get_symbol_type(self->cache, sym);
  // A mask test covers state, input and frozen variables at once, while the remaining branches
  // compare with a single kind.
  if ((kind & STT_VAR) != 0) {
    SymbLayer_remove_var(self, sym);
  } else if (kind == STT_DEFINE) {
    SymbLayer_remove_define(self, sym);
  } else if (kind == STT_FUNCTION) {
    SymbLayer_remove_function(self, sym);
  } else if (kind == STT_VARIABLE_ARRAY) {
    SymbLayer_remove_variable_array(self, sym);
  }
}

// Adds up the counters per kind and not the array length, as used includes holes. The bool_
// counters are left out because their variables are already counted: 2 state variables, one of
// them boolean, and 3 defines give 5.
int SymbLayer_get_symbols_num(const SymbLayer_ptr self) {
  return self->constants_num + self->state_vars_num + self->input_vars_num + self->frozen_vars_num +
         self->defines_num + self->functions_num + self->array_defines_num +
         self->variable_arrays_num + self->parameters_num;
}
// Variable arrays have a counter of their own and aren't included.
int SymbLayer_get_vars_num(const SymbLayer_ptr self) {
  return self->state_vars_num + self->input_vars_num + self->frozen_vars_num;
}
int SymbLayer_get_constants_num(const SymbLayer_ptr self) {
  return self->constants_num;
}
int SymbLayer_get_state_vars_num(const SymbLayer_ptr self) {
  return self->state_vars_num;
}
// A part of SymbLayer_get_state_vars_num, so the number of other state variables is the difference
// of the two.
int SymbLayer_get_bool_state_vars_num(const SymbLayer_ptr self) {
  return self->bool_state_vars_num;
}
int SymbLayer_get_frozen_vars_num(const SymbLayer_ptr self) {
  return self->frozen_vars_num;
}
int SymbLayer_get_bool_frozen_vars_num(const SymbLayer_ptr self) {
  return self->bool_frozen_vars_num;
}
int SymbLayer_get_input_vars_num(const SymbLayer_ptr self) {
  return self->input_vars_num;
}
int SymbLayer_get_bool_input_vars_num(const SymbLayer_ptr self) {
  return self->bool_input_vars_num;
}
int SymbLayer_get_defines_num(const SymbLayer_ptr self) {
  return self->defines_num;
}
int SymbLayer_get_functions_num(const SymbLayer_ptr self) {
  return self->functions_num;
}
int SymbLayer_get_parameters_num(const SymbLayer_ptr self) {
  return self->parameters_num;
}
int SymbLayer_get_array_defines_num(const SymbLayer_ptr self) {
  return self->array_defines_num;
}
int SymbLayer_get_variable_arrays_num(const SymbLayer_ptr self) {
  return self->variable_arrays_num;
}

// Works for constants as well as other kinds, since position_of looks in both places. A constant
// declared only by another layer gives false.
bool SymbLayer_is_symbol_in_layer(SymbLayer_ptr self, const node_ptr name) {
  return position_of(self, name) != 0;
}

// Both tests are needed: the first ties the name to this layer, the second asks about its kind,
// which the store knows for the whole table.
bool SymbLayer_is_variable_in_layer(SymbLayer_ptr self, const node_ptr name) {
  return SymbLayer_is_symbol_in_layer(self, name) && SymbCache_is_symbol_var(self->cache, name);
}

// ---------------------------------------------------------------------------
// Iteration

static bool iter_accepts(const SymbLayer_ptr self, const SymbLayerIter* iter) {
  // The index has to be below used; iter_skip checks that first.
  node_ptr sym = self->symbols[iter->index];
  if (sym == nullptr) return false;
  // The kind is looked up anew each time and not remembered in the iterator.
  if ((SymbCache_get_symbol_type(self->cache, sym) & iter->mask) == 0) return false;
  // The filter runs last, so it sees only present symbols of the wanted kinds. It returns true to
  // keep a symbol.
  return iter->filter == nullptr || iter->filter(self, sym, iter->arg);
}

// Leaves the iterator either on an accepted symbol or at used, which means the end. It doesn't
// move if the current symbol is already accepted, so it can be called again after the conditions
// change.
static void iter_skip(const SymbLayer_ptr self, SymbLayerIter* iter) {
  while (iter->index < self->used && !iter_accepts(self, iter)) ++iter->index;
}

// Starts on the first match, or at the end if there is none. With a state variable, a hole and an
// input variable in the array, mask STT_INPUT_VAR starts at index 2.
void SymbLayer_gen_iter(const SymbLayer_ptr self, SymbLayerIter* iter, uint32_t mask) {
  iter->index = 0;
  iter->mask = mask;
  iter->filter = nullptr;
  iter->arg = nullptr;
  iter_skip(self, iter);
}

void SymbLayer_iter_next(const SymbLayer_ptr self, SymbLayerIter* iter) {
  // Steps off the current symbol before searching; without this, iter_skip would stay where it is.
  ++iter->index;
  iter_skip(self, iter);
}

// Call it after SymbLayer_gen_iter, which clears the filter. The walk isn't restarted: if the
// current symbol fails the new filter, the iterator moves forward to the next one that passes, and
// symbols already passed aren't visited again.
void SymbLayer_iter_set_filter(const SymbLayer_ptr self, SymbLayerIter* iter,
                               SymbLayerIterFilterFun filter, void* arg) {
  iter->filter = filter;
  iter->arg = arg;
  iter_skip(self, iter);
}

bool SymbLayer_iter_is_end(const SymbLayer_ptr self, const SymbLayerIter* iter) {
  return iter->index >= self->used;
}

node_ptr SymbLayer_iter_get_symbol(const SymbLayer_ptr self, const SymbLayerIter* iter) {
  // Valid only while SymbLayer_iter_is_end is false, because at the end the index lies beyond the
  // used entries.
  return self->symbols[iter->index];
}

// The iterator is passed by value, so the caller's copy doesn't move. Collection starts at its
// current symbol, so anything already passed is missing from the set.
Set_t SymbLayer_iter_to_set(const SymbLayer_ptr self, SymbLayerIter iter) {
  Set_t set = Set_MakeEmpty();
  for (; !SymbLayer_iter_is_end(self, &iter); SymbLayer_iter_next(self, &iter)) {
    // The result has to be assigned back, because Set_AddMember returns the set that includes the
    // new member.
    set = Set_AddMember(set, SymbLayer_iter_get_symbol(self, &iter));
  }
  return set;
}

// The list follows the array and so has the symbols in declaration order, starting from the
// iterator's current one.
NodeList_ptr SymbLayer_iter_to_list(const SymbLayer_ptr self, SymbLayerIter iter) {
  NodeList_ptr list = NodeList_create();
  for (; !SymbLayer_iter_is_end(self, &iter); SymbLayer_iter_next(self, &iter)) {
    NodeList_append(list, SymbLayer_iter_get_symbol(self, &iter));
  }
  return list;
}

// Walks the rest of the array and runs the filter for each candidate. For a whole kind without a
// filter, the layer's counters give the number directly.
unsigned int SymbLayer_iter_count(const SymbLayer_ptr self, SymbLayerIter iter) {
  unsigned int count = 0;
  for (; !SymbLayer_iter_is_end(self, &iter); SymbLayer_iter_next(self, &iter)) ++count;
  return count;
}

// A ready-made filter for SymbLayer_iter_set_filter; its last argument is ignored, so any arg will
// do. The negation turns the store's answer into keep or skip: elements of variable arrays give
// false and are passed over.
bool SymbLayer_iter_filter_out_var_array_elems(const SymbLayer_ptr layer, const node_ptr sym,
                                               void*) {
  return !SymbCache_is_symbol_array_var_element(layer->cache, sym);
}
