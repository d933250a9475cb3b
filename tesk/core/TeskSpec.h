// The root of the contract model: the component types of one kyv design,
// the system component at the top of the instance tree, the flags that say
// which parts of the language the contract model uses (from which the checks
// choose an engine), the enumeration constants and the trace registry.
#ifndef TESK_CORE_TESK_SPEC_H
#define TESK_CORE_TESK_SPEC_H

#include <cstdio>
#include <functional>
#include <unordered_set>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/assoc.h"
#include "tesk/core/TeskComponent.h"

typedef struct TeskSpec_TAG* TeskSpec_ptr;
typedef struct TeskSpecIter_TAG* TeskSpecIter_ptr;

#define TESK_SPEC(x) (reinterpret_cast<TeskSpec_ptr>(x))

// Algorithms of the checks' algorithm option.
enum {
  TESK_ALGO_BMC = 0,
  TESK_ALGO_BDD = 3,
  TESK_ALGO_AUTO = 4,
  TESK_ALGO_IC3 = 5,
  TESK_ALGO_KZENO = 7,
};

// Creation, copy, destruction
TeskSpec_ptr TeskSpec_create(KorvuEnv_ptr env);
TeskSpec_ptr TeskSpec_copy(const TeskSpec_ptr self);
void TeskSpec_destroy(TeskSpec_ptr self);
// A copy whose refined components have their constraints turned into
// behaviour; the caller owns it, the contract model is not changed.
TeskSpec_ptr TeskSpec_constraint2behaviour(const TeskSpec_ptr self);
void TeskSpec_normalize(TeskSpec_ptr self);

// Components. A type name that normalises to "system" designates the
// system component when one is set.
void TeskSpec_add_component(TeskSpec_ptr self, TeskComponent_ptr component);
void TeskSpec_remove_component(TeskSpec_ptr self, TeskComponent_ptr component);
// Puts the component, of the same name, in the place of the one given; the
// caller owns that one then. The order of the component types is kept.
void TeskSpec_replace_component(TeskSpec_ptr self, TeskComponent_ptr old_component,
                                TeskComponent_ptr component);
// The component types the system reaches through its subcomponents and
// theirs; none without a system. A guarded subcomponent or a subcomponent
// array that a false guard or a size of 0 leaves without an instance counts
// only with every_guard; an undecided one counts always.
std::unordered_set<TeskComponent_ptr> TeskSpec_get_reached_components(const TeskSpec_ptr self,
                                                                      bool every_guard);
void TeskSpec_set_system(TeskSpec_ptr self, TeskComponent_ptr component);
TeskComponent_ptr TeskSpec_get_system(const TeskSpec_ptr self);
TeskComponent_ptr TeskSpec_get_system_component(const TeskSpec_ptr self);
bool TeskSpec_is_component_system(const TeskSpec_ptr self, const TeskComponent_ptr component);
TeskComponent_ptr TeskSpec_get_component(const TeskSpec_ptr self, node_ptr name);
hash_ptr TeskSpec_get_component_assoc(const TeskSpec_ptr self);
void TeskSpec_set_component_assoc(TeskSpec_ptr self, hash_ptr table);
Olist_ptr TeskSpec_get_component_list(const TeskSpec_ptr self);
int TeskSpec_get_size(const TeskSpec_ptr self);
TeskComponent_ptr TeskSpec_get_subcomponent(const TeskSpec_ptr self,
                                            const TeskComponent_ptr component, node_ptr instance);
TeskComponent_ptr TeskSpec_get_param_subcomponent(const TeskSpec_ptr self,
                                                  const TeskComponent_ptr component,
                                                  node_ptr instance);
// The contract, else the parametric contract, of the instance's type
// (plain, else parametric) named by instance.contract.
TeskContract_ptr TeskSpec_get_component_subcontract(const TeskSpec_ptr self,
                                                    const TeskComponent_ptr component,
                                                    node_ptr name);
TeskComponent_ptr TeskSpec_get_subsubcomponent_by_symbol(const TeskSpec_ptr self,
                                                         const TeskComponent_ptr component,
                                                         node_ptr path);
// Every instance path of the type below the system; the caller destroys the
// list.
Olist_ptr TeskSpec_get_all_component_instances(const TeskSpec_ptr self,
                                               const TeskComponent_ptr type);
bool TeskSpec_any_component_has_contract_refinement(const TeskSpec_ptr self);
bool TeskSpec_contain_validation_props(const TeskSpec_ptr self);
// The validation property of that name of the first component, in list
// order, that declares one; none otherwise.
TeskValidationProp_ptr TeskSpec_get_first_validation_prop(const TeskSpec_ptr self,
                                                          const char* name);
hash_ptr TeskSpec_get_simple_symb_table(const TeskSpec_ptr self);
void TeskSpec_set_simple_symb_table(TeskSpec_ptr self, hash_ptr table);
hash_ptr TeskSpec_get_trace_registry(const TeskSpec_ptr self);
node_ptr TeskSpec_get_time_port(const TeskSpec_ptr self);
void TeskSpec_set_time_port(TeskSpec_ptr self, node_ptr port);
// The number of the next fresh index name drawn for the model's formulas:
// 0, 1, ... for each model read, continued by its copies, so that the
// names a check prints do not depend on what the session did before.
unsigned long TeskSpec_next_index_number(TeskSpec_ptr self);

// Symbols seen from a component (subcomponent symbols are instance.port)
int TeskSpec_get_var_direction(const TeskSpec_ptr self, const TeskComponent_ptr component,
                               node_ptr name);
// The same without the symbol table; a port with no direction gives its
// parametric direction.
int TeskSpec_get_param_var_direction(const TeskSpec_ptr self, const TeskComponent_ptr component,
                                     node_ptr name);
bool TeskSpec_is_input_port(const TeskSpec_ptr self, const TeskComponent_ptr component,
                            node_ptr name);
bool TeskSpec_is_output_port(const TeskSpec_ptr self, const TeskComponent_ptr component,
                             node_ptr name);
bool TeskSpec_is_subcomponent_symbol(const TeskSpec_ptr self, const TeskComponent_ptr component,
                                     node_ptr name);
bool TeskSpec_is_sub_subcomponent_symbol(const TeskSpec_ptr self, const TeskComponent_ptr component,
                                         node_ptr name);
bool TeskSpec_is_refinement_symbol(const TeskSpec_ptr self, const TeskComponent_ptr component,
                                   node_ptr name);
bool TeskSpec_is_subcomponent_symbol_no_st(const TeskSpec_ptr self,
                                           const TeskComponent_ptr component, node_ptr name);
bool TeskSpec_is_sub_subcomponent_symbol_no_st(const TeskSpec_ptr self,
                                               const TeskComponent_ptr component, node_ptr name);
bool TeskSpec_is_stutter_var(const TeskSpec_ptr self, const TeskComponent_ptr component,
                             node_ptr name);
TeskOperation_ptr TeskSpec_get_operation(const TeskSpec_ptr self, const TeskComponent_ptr component,
                                         node_ptr name);
TeskOperation_ptr TeskSpec_get_component_operation(const TeskSpec_ptr self,
                                                   const TeskComponent_ptr component,
                                                   node_ptr name);
bool TeskSpec_is_symbol_operation(const TeskSpec_ptr self, const TeskComponent_ptr component,
                                  node_ptr name);
// Replaces every connection between two operations by the connections
// between their generated ports: calls and arguments flow from the
// target's side to the source's, returns back.
void TeskSpec_declare_operation_connections(TeskSpec_ptr self);

// Refinement symbols: every refined component below the system gets its
// subcomponents' interfaces (and theirs) in its sub-component layers, and
// its behaviour's variables in its refinement layer. With careful set only
// what is not declared yet is declared. Both return 0.
int TeskSpec_declare_refinement_vars(TeskSpec_ptr self, bool careful);
int TeskSpec_declare_component_refinement_vars(TeskSpec_ptr self, TeskComponent_ptr component,
                                               bool careful);

// Language flags
bool TeskSpec_is_synchronous(const TeskSpec_ptr self);
void TeskSpec_set_synchronous(TeskSpec_ptr self);
void TeskSpec_unset_synchronous(TeskSpec_ptr self);
bool TeskSpec_is_there_der(const TeskSpec_ptr self);
void TeskSpec_set_is_there_der(TeskSpec_ptr self);
void TeskSpec_unset_is_there_der(TeskSpec_ptr self);
bool TeskSpec_is_there_continuous(const TeskSpec_ptr self);
void TeskSpec_set_is_there_continuous(TeskSpec_ptr self);
void TeskSpec_unset_is_there_continuous(TeskSpec_ptr self);
bool TeskSpec_is_there_event_clock_op(const TeskSpec_ptr self);
void TeskSpec_set_is_there_event_clock_op(TeskSpec_ptr self);
void TeskSpec_unset_is_there_event_clock_op(TeskSpec_ptr self);
bool TeskSpec_is_there_at_op(const TeskSpec_ptr self);
void TeskSpec_set_is_there_at_op(TeskSpec_ptr self);
void TeskSpec_unset_is_there_at_op(TeskSpec_ptr self);
bool TeskSpec_is_there_timed_op(const TeskSpec_ptr self);
void TeskSpec_set_is_there_timed_op(TeskSpec_ptr self);
void TeskSpec_unset_is_there_timed_op(TeskSpec_ptr self);
bool TeskSpec_is_there_within_op(const TeskSpec_ptr self);
void TeskSpec_set_is_there_within_op(TeskSpec_ptr self);
void TeskSpec_unset_is_there_within_op(TeskSpec_ptr self);
bool TeskSpec_is_there_clock_var(const TeskSpec_ptr self);
void TeskSpec_set_is_there_clock_var(TeskSpec_ptr self);
void TeskSpec_unset_is_there_clock_var(TeskSpec_ptr self);
// Whether the stutter ports of the asynchronous refinements are declared:
// complete compilation declares them, and a parametric check of a compiled
// model must not declare them again.
bool TeskSpec_are_stutter_vars_declared(const TeskSpec_ptr self);
void TeskSpec_set_stutter_vars_declared(TeskSpec_ptr self);
void TeskSpec_unset_stutter_vars_declared(TeskSpec_ptr self);
void tesk_spec_set_language_requires_quendle(TeskSpec_ptr self);
// A formula of the model holds a constant that is not an integer.
void tesk_spec_set_real_constant(TeskSpec_ptr self);
// Whether a formula holds a constant with a fraction or an exponent.
bool TeskSpec_has_real_constant(const TeskSpec_ptr self);
void tesk_spec_unset_language_requires_quendle(TeskSpec_ptr self);
bool TeskSpec_is_required_discrete_time(const TeskSpec_ptr self);
void TeskSpec_set_required_discrete_time(TeskSpec_ptr self);
void TeskSpec_unset_required_discrete_time(TeskSpec_ptr self);
bool TeskSpec_is_required_hybrid_time(const TeskSpec_ptr self);
void TeskSpec_set_required_hybrid_time(TeskSpec_ptr self);
void TeskSpec_unset_required_hybrid_time(TeskSpec_ptr self);
bool TeskSpec_is_required_timed(const TeskSpec_ptr self);
void TeskSpec_set_required_timed(TeskSpec_ptr self);
void TeskSpec_unset_required_timed(TeskSpec_ptr self);

// Language tests, for the time domain of the options
bool TeskSpec_is_interpretable_over_discrete_time(const TeskSpec_ptr self);
bool TeskSpec_is_interpretable_over_timed(const TeskSpec_ptr self);
bool TeskSpec_is_interpretable_over_hybrid_time(const TeskSpec_ptr self);
bool TeskSpec_is_quendle_required(const TeskSpec_ptr self);
bool TeskSpec_does_language_require_quendle(const TeskSpec_ptr self);
bool TeskSpec_is_language_supported_by_ic3_smt(const TeskSpec_ptr self);
bool TeskSpec_is_bdd_algo_supported(const TeskSpec_ptr self);
int TeskSpec_get_default_algorithm(const TeskSpec_ptr self);

// kyv text. The contract model must have a system component.
void TeskSpec_print(const TeskSpec_ptr self, FILE* out);
// Runs print with the expression printers writing kyv text, as the kyv
// writer does (min, max and abs as calls): for messages that show the
// user's expressions.
void TeskSpec_with_kyv_syntax(KorvuEnv_ptr env, const std::function<void()>& print);
// The summary of the information command, on the output stream.
void TeskSpec_print_info(const TeskSpec_ptr self);
// Writes "tmp.kyv" in the working directory: a copy whose system contracts
// are split into one contract per top-level conjunct of their guarantees
// (c_1, c_2, ... with c's assumption and refiners). The result of closing
// the file; a file that cannot be opened is an error.
int TeskSpec_print_model_tl_contracts_guarantee_conjucts_splitted(const TeskSpec_ptr self);

// Iterator over the components in declaration order (kind 1, the only one)
TeskSpecIter_ptr TeskSpecIter_create(const TeskSpec_ptr spec, int kind);
void TeskSpecIter_next(TeskSpecIter_ptr self);
bool TeskSpecIter_is_end(const TeskSpecIter_ptr self);
TeskComponent_ptr TeskSpecIter_get_element(const TeskSpecIter_ptr self);
void TeskSpecIter_destroy(TeskSpecIter_ptr self);

#endif
