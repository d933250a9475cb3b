// Syntactic checks of contract models: what the grammar and the type
// checker let through but the checks cannot work with. Undeclared or
// non-interface symbols, components outside the tree rooted in the system,
// wrongly directed connections, misuse of events and next, time-domain
// annotations that contradict the options.
//
// Errors are printed and end the running compilation or command with
// status 1 through the error manager; only the first one is reported.
// Warnings follow "tesk_ignore_warnings" and "tesk_make_warnings_errors".
#ifndef TESK_CORE_TESK_SYNTACTIC_CHECK_H
#define TESK_CORE_TESK_SYNTACTIC_CHECK_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"

typedef struct TeskSpec_TAG* TeskSpec_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;

// The two time-domain options set together end the command with an error.
void TeskSyntacticCheck_check_time_options(KorvuEnv_ptr env);
// The options' time domain against the contract model's "@requires" and
// the operators it uses.
void TeskSyntacticCheck_check_time_interpretation(TeskSpec_ptr spec);
// Every component type is reached from the system through SUB
// declarations, without cycles and without unknown types; unreached types
// are listed as a warning. The parametric form lists nothing.
void TeskSyntacticCheck_check_tree_of_components(TeskSpec_ptr spec);
void TeskSyntacticCheck_check_tree_of_param_components(TeskSpec_ptr spec);
// The component types the system does not reach hold no cycle and no
// unknown type either, parametric subcomponents included; nothing is listed.
void TeskSyntacticCheck_check_unreached_param_components(TeskSpec_ptr spec);
// No component type is used under both a synchronous and an asynchronous
// component.
void TeskSyntacticCheck_check_sync_async_refinement(TeskSpec_ptr spec);
// No contract of the component mentions its stutter variable.
void TeskSyntacticCheck_check_for_stutter_var(TeskComponent_ptr component);
// Every name of every expression of every component is declared, and
// interface formulas use interface symbols only.
void TeskSyntacticCheck_check_declarations(TeskSpec_ptr spec);
// The declaration walk over one expression: interface symbols only, or
// every declared symbol.
void TeskSyntacticCheck_check_local_var_decls(TeskSpec_ptr spec, TeskComponent_ptr component,
                                              node_ptr expr);
void TeskSyntacticCheck_check_refinement_var_decls(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                   node_ptr expr);
// A contract, an interface assertion or an interface define speaks of the
// component's interface only: a declared symbol (or operation) of its
// refinement, a subcomponent's port or a refinement variable, is refused
// as a non interface symbol. line 0 when no line is known. The refusal
// alone, for a name the caller knows to be reached through a subcomponent
// instance before the refinement's symbols are declared.
void TeskSyntacticCheck_check_interface_symbol(TeskComponent_ptr component, node_ptr name,
                                               int line);
void TeskSyntacticCheck_refuse_non_interface_symbol(TeskComponent_ptr component, node_ptr name,
                                                    int line);
// The directions of both sides of every connection; those of a type the
// system does not reach and that has parametric subcomponents are read from
// the declarations.
void TeskSyntacticCheck_connection_direction(TeskSpec_ptr spec);
// The same tables over one pair of sides; from the declarations, without
// the symbol table, for the parametric connections.
void TeskSyntacticCheck_check_connection_sides(TeskSpec_ptr spec, TeskComponent_ptr component,
                                               node_ptr left, node_ptr right, int line,
                                               bool from_declarations);
// Events and next in connections, contracts, assertions and constraints.
void TeskSyntacticCheck_event_type(TeskSpec_ptr spec);
// In refined components: no symbol defined twice or in terms of itself,
// and the ports no connection mentions listed as a warning.
void TeskSyntacticCheck_connection(TeskSpec_ptr spec);

// Fails with "Error at line %d: duplicated declaration of %N" when the
// declaration's normalised name (its left child) is already a key of the
// table; otherwise does nothing.
void TeskSyntacticCheck_check_for_double_definition(KorvuEnv_ptr env, hash_ptr table,
                                                    node_ptr declaration);
// The same for an instantiated contract name, normalised as a whole.
void TeskSyntacticCheck_check_for_double_definition_inst_contract(KorvuEnv_ptr env, hash_ptr table,
                                                                  node_ptr name);

// The references of a validation-property formula: formula ids, assertion
// names, defines and (when allowed) declared symbols of the component.
void TeskSyntacticCheck_check_property(TeskSpec_ptr spec, TeskComponent_ptr component,
                                       node_ptr expr, node_ptr property_name, bool allow_declared);
// The name, read through the subcomponents its context names, is an
// assertion of the component reached.
bool TeskSyntacticCheck_is_prop_ltlspec(TeskSpec_ptr spec, TeskComponent_ptr component,
                                        node_ptr name);
bool TeskSyntacticCheck_is_validation_prop_declared(TeskComponent_ptr component, const char* name);
void TeskSyntacticCheck_check_refinedby_symbol(TeskComponent_ptr component, node_ptr contract_name);
// A contract of that name, or for a parametric refined-by element the
// parametric contract its head names.
bool TeskSyntacticCheck_is_contract_defined(TeskComponent_ptr component, node_ptr name);
// A refiner names a contract of the subcomponent its context names
// (parametric contracts not allowed); a contract of the component itself is
// refused. line is the REFINEDBY declaration's (0: none), for the message.
void TeskSyntacticCheck_check_refinedby_decl(TeskSpec_ptr spec, TeskComponent_ptr component,
                                             node_ptr element, int line);
// The same, with parametric contracts and subcomponents allowed or not.
void TeskSyntacticCheck_check_refinedby_element(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                node_ptr element, bool allow_param, int line);
// The name belongs to a subcomponent instance the component does not have.
bool TeskSyntacticCheck_check_symbol_comp_instance(TeskComponent_ptr component, node_ptr name);
// Some dotted name of the expression is a symbol of a subcomponent
// (respectively of a subcomponent's subcomponent).
bool TeskSyntacticCheck_contains_subcomponent_symbols(TeskComponent_ptr component, node_ptr expr);
bool TeskSyntacticCheck_contains_subsubcomponent_symbols(TeskComponent_ptr component,
                                                         node_ptr expr);

#endif
