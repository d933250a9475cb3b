// The symbol-table package: shared types, unique type tables, iterator
// filters, and the symbol-table queries the expression manager relies on.

#include "korvu/core/compile/symb_table/symb_table.h"

#include <cstring>
#include <initializer_list>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType_private.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"

// Sets up and tears down what an environment needs to work with symbols: one symbol table, sixteen
// shared type instances stored under string keys, and four hash tables of types made on demand.
// SymbTablePkg_init must run before a getter here is used, since the getters only read back what
// it stored, and SymbTablePkg_quit ends the life of those pointers. Word and array types are
// looked up by a unique key and built only on a miss, so equal requests give the same pointer. The
// rest answers questions about symbols: filters for iterators, and hooks through which the
// expression manager reaches the symbol table and its type checker.
#define NO_TYPE "symb_table_no_type"
#define STATEMENT_TYPE "symb_table_statement_type"
#define BOOLEAN_TYPE "symb_table_boolean_type"
#define PURE_SYMBOL_ENUM_TYPE "symb_table_pure_symbol_enum_type"
#define INT_SYM_ENUM_TYPE "symb_table_int_sym_enum_type"
#define PURE_INT_ENUM_TYPE "symb_table_pure_int_enum_type"
#define INTEGER_TYPE "symb_table_integer_type"
#define REAL_TYPE "symb_table_real_type"
#define CLOCK_TYPE "symb_table_clock_type"
#define CONTINUOUS_TYPE "symb_table_continuous_type"
#define BOOLEAN_SET_TYPE "symb_table_boolean_set_type"
#define INTEGER_SET_TYPE "symb_table_integer_set_type"
#define REAL_SET_TYPE "symb_table_real_set_type"
#define SYMBOLIC_SET_TYPE "symb_table_symbolic_set_type"
#define INTEGER_SYMBOLIC_SET_TYPE "symb_table_integer_symbolic_set_type"
#define ERROR_TYPE "symb_table_error_type"
#define WORD_TYPE_HASH "symb_table_width_to_word_type_hash"
#define WORDARRAY_TYPE_HASH "symb_table_widths_to_wordarray_type_hash"
#define ARRAY_TYPE_HASH "symb_table_subtypes"
#define INTARRAY_TYPE_HASH "symb_table_intarray_subtypes"

// SymbTablePkg_quit walks this list to remove and destroy the shared types, so a type registered
// in SymbTablePkg_init needs its key here as well, or it outlives the package.
static const char* const shared_type_keys[] = {NO_TYPE,
                                               STATEMENT_TYPE,
                                               BOOLEAN_TYPE,
                                               PURE_SYMBOL_ENUM_TYPE,
                                               INT_SYM_ENUM_TYPE,
                                               PURE_INT_ENUM_TYPE,
                                               INTEGER_TYPE,
                                               REAL_TYPE,
                                               CLOCK_TYPE,
                                               CONTINUOUS_TYPE,
                                               BOOLEAN_SET_TYPE,
                                               INTEGER_SET_TYPE,
                                               REAL_SET_TYPE,
                                               SYMBOLIC_SET_TYPE,
                                               INTEGER_SYMBOLIC_SET_TYPE,
                                               ERROR_TYPE};

// SymbTablePkg_quit copies these into an array of fixed size 4 and loops to 4, so a new table
// means changing both places.
static const char* const table_keys[] = {WORD_TYPE_HASH, WORDARRAY_TYPE_HASH, ARRAY_TYPE_HASH,
                                         INTARRAY_TYPE_HASH};

static void install_expr_mgr_hooks();

static SymbType_ptr shared(KorvuEnv_ptr env, const char* key) {
  return SYMB_TYPE(KorvuEnv_get_value(env, key));
}

static hash_ptr table(KorvuEnv_ptr env, const char* key) {
  return static_cast<hash_ptr>(KorvuEnv_get_value(env, key));
}

// The environment must already hold its options, logger and node manager, which are read here.
// Hooks are installed last, when the symbol table, the types and the tables they lead to are all
// in place.
void SymbTablePkg_init(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  Logger_vlog(node_env_logger(env), opts, 5,
              "Instantiating the SymbTable instance within the given environment...\n");
  KorvuEnv_set_value(env, ENV_SYMB_TABLE, SymbTable_create(env));
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The three shared enumerations only need a representative value list of
  // their class: a nameless symbolic constant, and the number 0.
  node_ptr a = NodeMgr_new_node(nodes, ATOM, nullptr, nullptr);
  // Unlike the atom above, which is a fresh node owned by this package, the number comes from the
  // node manager's table of unique nodes. That is why SymbTablePkg_quit frees the atom itself but
  // not this one.
  node_ptr zero = NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(0), nullptr);
  auto make = [env](const char* key, SymbTypeTag tag, node_ptr body) {
    KorvuEnv_set_value(env, key, SymbType_create_memory_sharing_type(env, tag, body));
  };
  make(NO_TYPE, SYMB_TYPE_NONE, nullptr);
  make(STATEMENT_TYPE, SYMB_TYPE_STATEMENT, nullptr);
  make(BOOLEAN_TYPE, SYMB_TYPE_BOOLEAN, nullptr);
  // The same atom heads this list and the next one. The lists have cells of their own, but the
  // atom has to be released exactly once.
  make(PURE_SYMBOL_ENUM_TYPE, SYMB_TYPE_ENUM, NodeMgr_cons(nodes, a, nullptr));
  make(INT_SYM_ENUM_TYPE, SYMB_TYPE_ENUM,
       NodeMgr_cons(nodes, a, NodeMgr_cons(nodes, zero, nullptr)));
  make(PURE_INT_ENUM_TYPE, SYMB_TYPE_ENUM, NodeMgr_cons(nodes, zero, nullptr));
  make(INTEGER_TYPE, SYMB_TYPE_INTEGER, nullptr);
  make(REAL_TYPE, SYMB_TYPE_REAL, nullptr);
  make(CLOCK_TYPE, SYMB_TYPE_CLOCK, nullptr);
  make(CONTINUOUS_TYPE, SYMB_TYPE_CONTINUOUS, nullptr);
  make(BOOLEAN_SET_TYPE, SYMB_TYPE_SET_BOOL, nullptr);
  make(INTEGER_SET_TYPE, SYMB_TYPE_SET_INT, nullptr);
  make(REAL_SET_TYPE, SYMB_TYPE_SET_REAL, nullptr);
  make(SYMBOLIC_SET_TYPE, SYMB_TYPE_SET_SYMB, nullptr);
  make(INTEGER_SYMBOLIC_SET_TYPE, SYMB_TYPE_SET_INT_SYMB, nullptr);
  make(ERROR_TYPE, SYMB_TYPE_ERROR, nullptr);
  // The tables start empty; the word and array getters below fill them as types are first asked
  // for.
  for (const char* key : table_keys) KorvuEnv_set_value(env, key, new_assoc());
  install_expr_mgr_hooks();
}

// Destroys the type but leaves the key alone, because the keys are unique nodes of the node
// manager or plain integers. Returning ST_DELETE drops the entry, so no pointer to the destroyed
// type stays in the table.
static enum st_retval destroy_shared_value(void*, void* value, void*) {
  SymbType_destroy_memory_sharing_type(SYMB_TYPE(value));
  return ST_DELETE;
}

void SymbTablePkg_quit(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  hash_ptr tables[4];
  // The tables leave the environment first, but the types in them are destroyed last. From here on
  // no word or array type can be requested through the getters.
  for (int i = 0; i < 4; ++i)
    tables[i] = static_cast<hash_ptr>(KorvuEnv_remove_value(env, table_keys[i]));
  Logger_vlog(logger, opts, 4, "Clearing the symbol table package...\n");
  Logger_vlog(logger, opts, 5, "Clearing the SymbTable instance in the given environment...\n");
  // The symbol table goes while the types its symbols may refer to are still alive.
  SymbTable_destroy(SYMB_TABLE(KorvuEnv_remove_value(env, ENV_SYMB_TABLE)));
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  for (const char* key : shared_type_keys) {
    SymbType_ptr t = SYMB_TYPE(KorvuEnv_remove_value(env, key));
    // Enumerations own a value list built in SymbTablePkg_init, which has to be fetched before the
    // type is destroyed.
    if (SymbType_is_enum(t)) {
      node_ptr values = SymbType_get_enum_type_values(t);
      // Only one of the two lists that share the atom frees it; doing so for the mixed enumeration
      // too would free it twice. It must happen before free_list, because car reads the cell that
      // free_list gives back.
      if (strcmp(key, PURE_SYMBOL_ENUM_TYPE) == 0) NodeMgr_free_node(nodes, car(values));
      free_list(nodes, values);
    }
    SymbType_destroy_memory_sharing_type(t);
  }
  for (hash_ptr h : tables) {
    // Two steps are needed: the first destroys the types and empties the table, the second
    // releases the table itself.
    clear_assoc_and_free_entries(h, destroy_shared_value);
    free_assoc(h);
  }
}

SymbType_ptr SymbTablePkg_no_type(KorvuEnv_ptr env) {
  return shared(env, NO_TYPE);
}
SymbType_ptr SymbTablePkg_statement_type(KorvuEnv_ptr env) {
  return shared(env, STATEMENT_TYPE);
}
SymbType_ptr SymbTablePkg_boolean_type(KorvuEnv_ptr env) {
  return shared(env, BOOLEAN_TYPE);
}
SymbType_ptr SymbTablePkg_pure_symbolic_enum_type(KorvuEnv_ptr env) {
  return shared(env, PURE_SYMBOL_ENUM_TYPE);
}
SymbType_ptr SymbTablePkg_int_symbolic_enum_type(KorvuEnv_ptr env) {
  return shared(env, INT_SYM_ENUM_TYPE);
}
SymbType_ptr SymbTablePkg_pure_int_enum_type(KorvuEnv_ptr env) {
  return shared(env, PURE_INT_ENUM_TYPE);
}
SymbType_ptr SymbTablePkg_integer_type(KorvuEnv_ptr env) {
  return shared(env, INTEGER_TYPE);
}
SymbType_ptr SymbTablePkg_real_type(KorvuEnv_ptr env) {
  return shared(env, REAL_TYPE);
}
SymbType_ptr SymbTablePkg_continuous_type(KorvuEnv_ptr env) {
  return shared(env, CONTINUOUS_TYPE);
}
SymbType_ptr SymbTablePkg_clock_type(KorvuEnv_ptr env) {
  return shared(env, CLOCK_TYPE);
}
SymbType_ptr SymbTablePkg_boolean_set_type(KorvuEnv_ptr env) {
  return shared(env, BOOLEAN_SET_TYPE);
}
SymbType_ptr SymbTablePkg_integer_set_type(KorvuEnv_ptr env) {
  return shared(env, INTEGER_SET_TYPE);
}
SymbType_ptr SymbTablePkg_real_set_type(KorvuEnv_ptr env) {
  return shared(env, REAL_SET_TYPE);
}
SymbType_ptr SymbTablePkg_symbolic_set_type(KorvuEnv_ptr env) {
  return shared(env, SYMBOLIC_SET_TYPE);
}
SymbType_ptr SymbTablePkg_integer_symbolic_set_type(KorvuEnv_ptr env) {
  return shared(env, INTEGER_SYMBOLIC_SET_TYPE);
}
SymbType_ptr SymbTablePkg_error_type(KorvuEnv_ptr env) {
  return shared(env, ERROR_TYPE);
}

// The time domain is stored as an integer inside a pointer value. Setting 2 gives the integer type
// and 3 the real type; other settings, 0 and 1 among them, end in the invalid-code stop, so call
// this only where the domain has clocks of one of those two kinds.
SymbType_ptr SymbTablePkg_clock_inner_type(KorvuEnv_ptr env) {
  switch (PTR_TO_INT(KorvuEnv_get_value(env, ENV_TIME_DOMAIN_TYPE))) {
    case 2:
      return SymbTablePkg_integer_type(env);
    case 3:
      return SymbTablePkg_real_type(env);
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// One table serves both kinds of word, with the sign of the key telling them apart: unsigned width
// 8 is stored under 8 and signed width 8 under -8. Without the negation, whichever kind was asked
// for first would be returned for both.
static SymbType_ptr word_type(KorvuEnv_ptr env, int width, bool is_signed) {
  hash_ptr h = table(env, WORD_TYPE_HASH);
  const void* key = PTR_FROM_INT(void*, is_signed ? -width : width);
  SymbType_ptr t = SYMB_TYPE(find_assoc(h, key));
  if (t == nullptr) {
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    // The body holds the positive width for both kinds; signedness lives only in the tag.
    t = SymbType_create_memory_sharing_type(
        env, is_signed ? SYMB_TYPE_SIGNED_WORD : SYMB_TYPE_UNSIGNED_WORD,
        NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(width), nullptr));
    insert_assoc(h, key, t);
  }
  return t;
}

SymbType_ptr SymbTablePkg_unsigned_word_type(KorvuEnv_ptr env, int width) {
  return word_type(env, width, false);
}
SymbType_ptr SymbTablePkg_signed_word_type(KorvuEnv_ptr env, int width) {
  return word_type(env, width, true);
}

// The unique pair of address width and subtype is both the lookup key and the body of the new
// type. The subtype enters by address, so it must itself be a shared instance: two separate but
// equal subtypes would give two wordarray types.
SymbType_ptr SymbTablePkg_wordarray_type(KorvuEnv_ptr env, int awidth, SymbType_ptr subtype) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr key = NodeMgr_find_node(nodes, CONS,
                                   NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(awidth), nullptr),
                                   NODE_PTR(subtype));
  hash_ptr h = table(env, WORDARRAY_TYPE_HASH);
  SymbType_ptr t = SYMB_TYPE(find_assoc(h, key));
  if (t == nullptr) {
    t = SymbType_create_memory_sharing_type(env, SYMB_TYPE_WORDARRAY, key);
    insert_assoc(h, key, t);
  }
  return t;
}

// The environment is taken from the subtype, so no separate argument is needed. The key pairs the
// subtype with both bounds: ranges 0..3 and 1..4 over one subtype are different types although
// each has four elements.
SymbType_ptr SymbTablePkg_array_type(SymbType_ptr subtype, int lower, int upper) {
  KorvuEnv_ptr env = node_env_of(subtype);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The inner cell carries the bounds as raw integers in its pointer fields, not as NUMBER nodes,
  // so this key must not be walked or printed like an ordinary list. It serves only for the
  // lookup; the type itself is built from the subtype and the bounds.
  node_ptr key =
      NodeMgr_find_node(nodes, CONS, NODE_PTR(subtype),
                        NodeMgr_find_node(nodes, CONS, NODE_FROM_INT(lower), NODE_FROM_INT(upper)));
  hash_ptr h = table(env, ARRAY_TYPE_HASH);
  SymbType_ptr t = SYMB_TYPE(find_assoc(h, key));
  if (t == nullptr) {
    t = SymbType_create_memory_sharing_array_type(subtype, lower, upper);
    insert_assoc(h, key, t);
  }
  return t;
}

// Such an array has no bounds in its key, so there is one type per subtype. The one-cell list is
// also the type's body, as with wordarrays.
SymbType_ptr SymbTablePkg_intarray_type(KorvuEnv_ptr env, SymbType_ptr subtype) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr key = NodeMgr_find_node(nodes, CONS, NODE_PTR(subtype), nullptr);
  hash_ptr h = table(env, INTARRAY_TYPE_HASH);
  SymbType_ptr t = SYMB_TYPE(find_assoc(h, key));
  if (t == nullptr) {
    t = SymbType_create_memory_sharing_type(env, SYMB_TYPE_INTARRAY, key);
    insert_assoc(h, key, t);
  }
  return t;
}

// ---------------------------------------------------------------------------
// Iterator filters

static bool define_in(SymbTable_ptr st, node_ptr sym, std::initializer_list<int> categories) {
  // The category is consulted only for defines; any other symbol is turned down before its
  // category is read.
  if (!SymbTable_is_symbol_define(st, sym)) return false;
  const int c = SymbTable_get_symbol_category(st, sym);
  for (int v : categories) {
    if (c == v) return true;
  }
  return false;
}

// Takes every variable, and defines of category 7 or 11 only. The category sets of this filter and
// the next two do not overlap, so a define passes at most one of them: category 6 is taken by the
// input filter and refused here, even though this filter accepts input variables.
bool SymbTableIterFilterFun_take_sf_i_symbols(SymbTable_ptr st, node_ptr sym, void*) {
  return SymbTable_is_symbol_var(st, sym) || define_in(st, sym, {7, 11});
}
bool SymbTableIterFilterFun_take_sf_symbols(SymbTable_ptr st, node_ptr sym, void*) {
  return SymbTable_is_symbol_state_frozen_var(st, sym) || define_in(st, sym, {1, 5, 9});
}
bool SymbTableIterFilterFun_take_i_symbols(SymbTable_ptr st, node_ptr sym, void*) {
  return SymbTable_is_symbol_input_var(st, sym) || define_in(st, sym, {6, 10});
}
// Keeps everything except the variables that stand for single elements of an array, so defines and
// constants pass too.
bool SymbTableIterFilterFun_skip_var_array_elems(SymbTable_ptr st, node_ptr sym, void*) {
  return !SymbTable_is_symbol_array_var_element(st, sym);
}
bool SymbTableIterFilterFun_take_bool_vars(SymbTable_ptr st, node_ptr sym, void*) {
  return SymbTable_is_symbol_bool_var(st, sym);
}
// A layer cannot answer questions about symbol kinds here, so the caller must pass the symbol
// table as the extra argument. The filters over a whole table ignore that argument.
bool SymbLayerIterFilterFun_skip_var_array_elems(SymbLayer_ptr, node_ptr sym, void* arg) {
  return !SymbTable_is_symbol_array_var_element(SYMB_TABLE(arg), sym);
}
bool SymbLayerIterFilterFun_take_bool_vars(SymbLayer_ptr, node_ptr sym, void* arg) {
  return SymbTable_is_symbol_bool_var(SYMB_TABLE(arg), sym);
}

// ---------------------------------------------------------------------------
// What the expression constructors ask of a symbol table

static bool hook_is_constant(SymbTable_ptr st, node_ptr name) {
  return SymbTable_is_symbol_constant(st, name);
}

// The tests run in a fixed order and the first match wins. A symbol that is neither a constant nor
// a frozen, state or input variable is reported as EXPR_SYMBOL_OTHER.
static ExprSymbolCategory hook_category(SymbTable_ptr st, node_ptr name) {
  if (SymbTable_is_symbol_constant(st, name)) return EXPR_SYMBOL_CONSTANT;
  if (SymbTable_is_symbol_frozen_var(st, name)) return EXPR_SYMBOL_FROZEN_VAR;
  if (SymbTable_is_symbol_state_var(st, name)) return EXPR_SYMBOL_STATE_VAR;
  if (SymbTable_is_symbol_input_var(st, name)) return EXPR_SYMBOL_INPUT_VAR;
  return EXPR_SYMBOL_OTHER;
}

// Goes through the type checker's memo, so an expression seen before costs one lookup. One not
// seen yet is checked on the spot, which may print type errors and yield the error type; the hooks
// below then answer as for any type that fails their test.
static SymbType_ptr type_of(SymbTable_ptr st, node_ptr expr, node_ptr context) {
  return TypeChecker_get_expression_type(SymbTable_get_type_checker(st), expr, context);
}

static bool hook_is_boolean(SymbTable_ptr st, node_ptr e, node_ptr c) {
  return SymbType_is_boolean(type_of(st, e, c));
}
static bool hook_is_set(SymbTable_ptr st, node_ptr e, node_ptr c) {
  return SymbType_is_set(type_of(st, e, c));
}
static bool hook_is_integer(SymbTable_ptr st, node_ptr e, node_ptr c) {
  return SymbType_is_integer(type_of(st, e, c));
}
// Returns -1 for anything that is not a word and then leaves the flag untouched, so callers must
// test the result before reading it. The flag pointer may be null when signedness is of no
// interest.
static int hook_word_width(SymbTable_ptr st, node_ptr e, node_ptr c, bool* is_unsigned) {
  SymbType_ptr t = type_of(st, e, c);
  if (!SymbType_is_word(t)) return -1;
  if (is_unsigned != nullptr) *is_unsigned = SymbType_is_unsigned_word(t);
  return SymbType_get_word_width(t);
}
// Does more than ask: a failed check empties the type checker's memo, and a null expression counts
// as well formed.
static bool hook_is_well_formed(SymbTable_ptr st, node_ptr e, node_ptr c) {
  return TypeChecker_is_expression_wellformed(SymbTable_get_type_checker(st), e, c);
}
// Looks in the memo only and starts no check. An expression remembered with the error type also
// counts as checked.
static bool hook_is_type_checked(SymbTable_ptr st, node_ptr e, node_ptr c) {
  return TypeChecker_is_expression_type_checked(SymbTable_get_type_checker(st), e, c);
}
// Without the compiler nothing is folded.
static node_ptr hook_resolve_number(SymbTable_ptr st, node_ptr e, node_ptr c) {
  if (Compile_services()->resolve_number == nullptr) return nullptr;
  return CompileSvc_resolve_number(st, e, c);
}
// Of the callbacks, only the clearing action is supplied; the others stay null.
static hash_ptr hook_handled_hash(SymbTable_ptr st, const char* name) {
  return SymbTable_get_handled_hash_ptr(st, name, nullptr, nullptr, nullptr, nullptr,
                                        SymbTable_clear_handled_remove_action_hash, nullptr);
}

// The hook record is fetched without naming an environment, and each function receives its symbol
// table as an argument. Initialising a second environment therefore just writes the same pointers
// again. The functions are defined above this point, which is why SymbTablePkg_init needs the
// forward declaration.
static void install_expr_mgr_hooks() {
  ExprMgrSymbTableHooks* hooks = ExprMgr_symb_table_hooks();
  hooks->is_symbol_constant = hook_is_constant;
  hooks->symbol_category = hook_category;
  hooks->is_boolean = hook_is_boolean;
  hooks->is_set = hook_is_set;
  hooks->is_integer = hook_is_integer;
  hooks->word_width = hook_word_width;
  hooks->is_well_formed = hook_is_well_formed;
  hooks->is_type_checked = hook_is_type_checked;
  hooks->resolve_number = hook_resolve_number;
  hooks->handled_hash = hook_handled_hash;
}
