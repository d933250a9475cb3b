// The symbol table of a model: every declared symbol, in named layers with
// insertion policies grouped into layer classes, with the questions asked of
// symbols (kind, type, body, context, category, layer), iterators, copies
// and the handled hashes other components keep per table.
#ifndef KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_TABLE_H
#define KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_TABLE_H

#include "korvu/core/compile/symb_table/SymbCache.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/assoc.h"

// Declares the calls by which other code builds, groups and questions the symbols of one table.
// Symbols are named by node_ptr, while layers and layer classes are mostly reached by string name.
// A typical run creates the table, creates layers in it, groups their names into classes, then
// asks about symbols or walks them with an iterator. Triggers and handled hashes hang on the same
// table. A parameter written const SymbTable_ptr makes only the pointer constant, so calls such as
// SymbTable_rename_layer and SymbTable_add_trigger can still change the table behind it.
typedef struct TypeChecker_TAG* TypeChecker_ptr;
typedef struct ResolveSymbol_TAG* ResolveSymbol_ptr;
typedef struct NodeAnonymizerBase_TAG* NodeAnonymizerBase_ptr;
// The cast checks nothing: any pointer or integer of pointer size compiles here, so the argument
// must already be the address of a table.
#define SYMB_TABLE(x) (reinterpret_cast<SymbTable_ptr>(x))

// The values are plain ordinals, not flags. SYMBOL_CONSTANT | SYMBOL_FROZEN_VAR is 3, which equals
// SYMBOL_STATE_VAR, so a category has to be compared for equality and not tested with a bitwise
// and.
enum SymbCategory {
  SYMBOL_INVALID = 0,
  SYMBOL_CONSTANT = 1,
  SYMBOL_FROZEN_VAR = 2,
  SYMBOL_STATE_VAR = 3,
  SYMBOL_INPUT_VAR = 4,
  // From here to SYMBOL_STATE_INPUT_NEXT_DEFINE the value is 4, plus 1 for state, 2 for input and
  // 4 for next: state with next is 4 + 1 + 4 = 9, and the three together give 11. A value inserted
  // inside this run would break the pattern.
  SYMBOL_STATE_DEFINE = 5,
  SYMBOL_INPUT_DEFINE = 6,
  SYMBOL_STATE_INPUT_DEFINE = 7,
  SYMBOL_NEXT_DEFINE = 8,
  SYMBOL_STATE_NEXT_DEFINE = 9,
  SYMBOL_INPUT_NEXT_DEFINE = 10,
  SYMBOL_STATE_INPUT_NEXT_DEFINE = 11,
  // Lies outside the run above: 4 plus none of the three parts would be 4, which is already
  // SYMBOL_INPUT_VAR.
  SYMBOL_DEFINE = 12,
  SYMBOL_FUNCTION = 13,
  SYMBOL_PARAMETER = 14,
  SYMBOL_ARRAY_DEFINE = 15,
  SYMBOL_VARIABLE_ARRAY = 16,
};

// Classes are identified by their text, so callers share these macros; a literal retyped with a
// slip would still compile but name another class.
#define ARTIFACTS_LAYERS_CLASS "Artifacts Class"
#define MODEL_LAYERS_CLASS "Model Class"

SymbTable_ptr SymbTable_create(KorvuEnv_ptr env);
void SymbTable_destroy(SymbTable_ptr self);
TypeChecker_ptr SymbTable_get_type_checker(const SymbTable_ptr self);

// The insertion policy is given once, when the layer is created; the class calls below take only
// names and no policy.
SymbLayer_ptr SymbTable_create_layer(SymbTable_ptr self, const char* layer_name,
                                     const SymbLayerInsertPolicy ins_policy);
// Removing a layer first calls every watcher (the most recently added
// first), so no encoding keeps a layer that is about to be freed.
void SymbTable_remove_layer(SymbTable_ptr self, SymbLayer_ptr layer);
// A plain function pointer carries no state of its own, so whatever the watcher needs must be
// reached through client.
typedef void (*SymbTableLayerWatcher)(void* client, SymbLayer_ptr layer);
void SymbTable_add_layer_watcher(SymbTable_ptr self, SymbTableLayerWatcher watcher, void* client);
// The client pointer alone says which registration to drop, so two watchers added with the same
// client cannot be told apart here. A client must be removed before it is freed, or the next layer
// removal would hand its watcher a dangling pointer.
void SymbTable_remove_layer_watcher(SymbTable_ptr self, void* client);
SymbLayer_ptr SymbTable_get_layer(const SymbTable_ptr self, const char* layer_name);
bool SymbTable_has_layer(const SymbTable_ptr self, const char* layer_name);
void SymbTable_rename_layer(const SymbTable_ptr self, const char* layer_name, const char* new_name);
NodeList_ptr SymbTable_get_layers(const SymbTable_ptr self);

void SymbTable_set_default_layers_class_name(SymbTable_ptr self, const char* class_name);
const char* SymbTable_get_default_layers_class_name(const SymbTable_ptr self);
array_t* SymbTable_create_layer_class(SymbTable_ptr self, const char* class_name);
bool SymbTable_layer_class_exists(SymbTable_ptr self, const char* class_name);
// Layers are given to the class calls by name, whereas SymbTable_remove_layer takes the layer
// itself. A name remembered from before SymbTable_rename_layer must be refreshed before it is used
// here.
void SymbTable_layer_add_to_class(SymbTable_ptr self, const char* layer_name,
                                  const char* class_name);
void SymbTable_layer_remove_from_class(SymbTable_ptr self, const char* layer_name,
                                       const char* class_name);
array_t* SymbTable_get_class_layer_names(SymbTable_ptr self, const char* class_name);
bool SymbTable_is_layer_in_class(SymbTable_ptr self, const char* layer_name,
                                 const char* class_name);
const char* SymbTable_get_class_of_layer(const SymbTable_ptr self, const char* layer_name);

int SymbTable_get_vars_num(const SymbTable_ptr self);
int SymbTable_get_state_vars_num(const SymbTable_ptr self);
int SymbTable_get_frozen_vars_num(const SymbTable_ptr self);
int SymbTable_get_input_vars_num(const SymbTable_ptr self);
int SymbTable_get_constants_num(const SymbTable_ptr self);
int SymbTable_get_defines_num(const SymbTable_ptr self);
int SymbTable_get_array_defines_num(const SymbTable_ptr self);
int SymbTable_get_parameters_num(const SymbTable_ptr self);
int SymbTable_get_functions_num(const SymbTable_ptr self);
int SymbTable_get_symbols_num(const SymbTable_ptr self);
// Room for that many more symbols, for a caller about to declare them.
void SymbTable_reserve_symbols(SymbTable_ptr self, uint64_t more);

bool SymbTable_is_symbol_constant(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_frozen_var(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_state_var(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_input_var(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_state_frozen_var(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_var(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_define(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_function(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_parameter(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_variable_array(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_array_define(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_declared(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_bool_var(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_var_finite(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_list_contains_input_var(const SymbTable_ptr self, const NodeList_ptr var_list);
bool SymbTable_list_contains_state_frozen_var(const SymbTable_ptr self,
                                              const NodeList_ptr var_list);
bool SymbTable_list_contains_undef_var(const SymbTable_ptr self, const NodeList_ptr var_list);

// The type may be a declared record rather than a memory-shared one. Compare it with
// SymbType_equals, or pass it through SymbType_make_memory_shared before using the type algebra,
// which starts from pointer equality.
SymbType_ptr SymbTable_get_var_type(const SymbTable_ptr self, const node_ptr name);
SymbType_ptr SymbTable_get_variable_array_type(const SymbTable_ptr self, const node_ptr name);
SymbType_ptr SymbTable_get_function_type(const SymbTable_ptr self, const node_ptr name);
// Gives the function record itself; SymbTable_get_function_type gives a SymbType, from which
// SymbType_get_nfunction_type unwraps such a record.
NFunction_ptr SymbTable_get_function(const SymbTable_ptr self, const node_ptr name);
node_ptr SymbTable_get_function_context(const SymbTable_ptr self, const node_ptr name);
node_ptr SymbTable_get_define_body(const SymbTable_ptr self, const node_ptr name);
// Body and context come from separate calls and must be asked for with the same name, or an
// expression would be read in the context of another define.
node_ptr SymbTable_get_define_context(const SymbTable_ptr self, const node_ptr name);
node_ptr SymbTable_get_define_flatten_body(const SymbTable_ptr self, const node_ptr name);
node_ptr SymbTable_get_actual_parameter(const SymbTable_ptr self, const node_ptr name);
node_ptr SymbTable_get_actual_parameter_context(const SymbTable_ptr self, const node_ptr name);
node_ptr SymbTable_get_flatten_actual_parameter(const SymbTable_ptr self, const node_ptr name);
node_ptr SymbTable_get_array_define_body(const SymbTable_ptr self, const node_ptr name);
node_ptr SymbTable_get_array_define_context(const SymbTable_ptr self, const node_ptr name);
node_ptr SymbTable_get_array_define_flatten_body(const SymbTable_ptr self, const node_ptr name);

SymbType_ptr SymbTable_get_symbol_type(const SymbTable_ptr self, const node_ptr name);
SymbCategory SymbTable_get_symbol_category(const SymbTable_ptr self, const node_ptr name);
// Needs no table, since the text depends on the category alone.
const char* SymbTable_sprint_category(SymbCategory category);

SymbLayer_ptr SymbTable_variable_get_layer(const SymbTable_ptr self, const node_ptr name);
SymbLayer_ptr SymbTable_symbol_get_layer(const SymbTable_ptr self, const node_ptr name);
SymbLayer_ptr SymbTable_define_get_layer(const SymbTable_ptr self, const node_ptr name);
SymbLayer_ptr SymbTable_function_get_layer(const SymbTable_ptr self, const node_ptr name);

node_ptr SymbTable_get_symbol_from_str(const SymbTable_ptr self, const char* symbol_str);
node_ptr SymbTable_get_fresh_symbol_name(SymbTable_ptr self, const char* tplate);
node_ptr SymbTable_get_determinization_var_name(SymbTable_ptr self);
// The answer is a ResolveSymbol record and not a node, so the caller has to question that record
// for the outcome.
ResolveSymbol_ptr SymbTable_resolve_symbol(SymbTable_ptr self, node_ptr expr, node_ptr context);

bool SymbTable_is_symbol_array_var_element(const SymbTable_ptr self, const node_ptr name);
node_ptr SymbTable_get_var_array_from_element(const SymbTable_ptr self, const node_ptr name);
node_ptr SymbTable_get_array_lower_bound_variable(const SymbTable_ptr self, const node_ptr name);
node_ptr SymbTable_get_array_upper_bound_variable(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_state_var_array(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_frozen_var_array(const SymbTable_ptr self, const node_ptr name);
bool SymbTable_is_symbol_input_var_array(const SymbTable_ptr self, const node_ptr name);

// Fills in an iterator that the caller provides, usually on its stack. The loop is then: test
// SymbTable_iter_is_end, read with SymbTable_iter_get_symbol, step with SymbTable_iter_next.
// Reading comes after the end test because an exhausted iterator has no symbol to give.
void SymbTable_gen_iter(const SymbTable_ptr self, SymbTableIter* iter, const uint32_t mask);
// Goes after SymbTable_gen_iter, which sets the iterator up, and before the first read. The filter
// receives arg on later steps, so arg must live as long as the iterator is used.
void SymbTable_iter_set_filter(const SymbTable_ptr self, SymbTableIter* iter,
                               SymbTableIterFilterFun filter, void* arg);
void SymbTable_iter_next(const SymbTable_ptr self, SymbTableIter* iter);
bool SymbTable_iter_is_end(const SymbTable_ptr self, const SymbTableIter* iter);
node_ptr SymbTable_iter_get_symbol(const SymbTable_ptr self, const SymbTableIter* iter);
// The iterator is passed by value here and in the next two calls, so they advance a copy. A caller
// can count the symbols first and then collect them from the same iterator without generating it
// again.
Set_t SymbTable_iter_to_set(const SymbTable_ptr self, SymbTableIter iter);
NodeList_ptr SymbTable_iter_to_list(const SymbTable_ptr self, SymbTableIter iter);
unsigned int SymbTable_iter_count(const SymbTable_ptr self, SymbTableIter iter);
typedef void (*SymbTableForeachFun)(const SymbTable_ptr st, const node_ptr sym, void* arg);
// Hides the iterator loop from the caller; arg is the only channel by which fun can hand results
// back, as it returns nothing.
void SymbTable_foreach(const SymbTable_ptr self, unsigned int mask, SymbTableForeachFun fun,
                       void* arg);

NodeList_ptr SymbTable_get_layers_sf_vars(SymbTable_ptr self, const array_t* layer_names);
NodeList_ptr SymbTable_get_layers_i_vars(SymbTable_ptr self, const array_t* layer_names);
NodeList_ptr SymbTable_get_layers_sf_i_vars(SymbTable_ptr self, const array_t* layer_names);
NodeList_ptr SymbTable_get_layers_sf_symbols(SymbTable_ptr self, const array_t* layer_names);
NodeList_ptr SymbTable_get_layers_i_symbols(SymbTable_ptr self, const array_t* layer_names);
NodeList_ptr SymbTable_get_layers_sf_i_symbols(SymbTable_ptr self, const array_t* layer_names);

// The trigger keeps arg for later calls. With must_free_arg false the caller stays its owner and
// must keep it alive until the trigger is removed; with true the caller must not free it as well.
void SymbTable_add_trigger(const SymbTable_ptr self, const SymbTableTriggerFun trigger,
                           const SymbTableTriggerAction action, void* arg, bool must_free_arg);
// A trigger is identified by function and action, without its arg, so two registrations that
// differ only in arg cannot be told apart by this call.
void SymbTable_remove_trigger(const SymbTable_ptr self, const SymbTableTriggerFun trigger,
                              const SymbTableTriggerAction action);
// The key names the hash within the table, so unrelated components must use different keys. The
// three actions let the hash follow symbols that are added, removed or redeclared, since cached
// answers about a symbol go stale at those moments.
hash_ptr SymbTable_get_handled_hash_ptr(SymbTable_ptr self, const char* key,
                                        ST_PFICPCP compare_func, ST_PFICPI hash_fun,
                                        ST_PFSR destroy_func, SymbTableTriggerFun add_action,
                                        SymbTableTriggerFun remove_action,
                                        SymbTableTriggerFun redeclare_action);
// Has the parameters of a trigger, so it can be passed as remove_action above.
void SymbTable_clear_handled_remove_action_hash(const SymbTable_ptr st, const node_ptr sym,
                                                SymbTableTriggerAction action, void* arg);

bool SymbTable_contains_infinite_precision_variables(const SymbTable_ptr self);
bool SymbTable_contains_continuous_variables(const SymbTable_ptr self);
bool SymbTable_contains_clock_variables(const SymbTable_ptr self);
bool SymbTable_contains_enum_variables(const SymbTable_ptr self);
bool SymbTable_contains_word_variables(const SymbTable_ptr self);
bool SymbTable_contains_array_variables(const SymbTable_ptr self);
bool SymbTable_contains_functions(const SymbTable_ptr self);
Set_t SymbTable_get_type_tags(const SymbTable_ptr self);
// The order of the arguments matters, as inclusion is not symmetric: a table with more symbols can
// include a smaller one without being included in it.
bool SymbTable_is_included(const SymbTable_ptr a, const SymbTable_ptr b);
// Whether b declares the symbol sym of a, with the same category and type.
bool SymbTable_declares_alike(const SymbTable_ptr a, const SymbTable_ptr b, node_ptr sym);

SymbTable_ptr SymbTable_copy(SymbTable_ptr self, Set_t blacklist);
// A new table, with its own type checker, whose layers hold every symbol
// not in the blacklist under its name mapped by the anonymizer; enumeration
// values and DEFINE bodies and contexts are mapped too.
SymbTable_ptr SymbTable_anonymize(SymbTable_ptr self, Set_t blacklist,
                                  NodeAnonymizerBase_ptr anonymizer);

// The mark is kept by the table and not in the variable's type, so SymbType_is_continuous knows
// nothing of it; a caller that cares has to ask both.
void SymbTable_mark_var_as_non_continuous(SymbTable_ptr self, node_ptr var);
bool SymbTable_is_var_non_continuous(const SymbTable_ptr self, node_ptr var);
void SymbTable_unmark_non_continuous_var(SymbTable_ptr self, node_ptr var);
void SymbTable_unmark_all_non_continuous_vars(SymbTable_ptr self);

#endif
