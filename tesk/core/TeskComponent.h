// A component type of a contract model: its interface (ports,
// parameters, definitions, operations), its contracts and, when refined, its
// subcomponent instances, connections, refinements, constraint and
// behaviour. Each type owns a symbol table of five layers that declares
// every name its formulas may use: its own interface, its refinement
// symbols, and the interface symbols of its subcomponents (and of theirs)
// prefixed by the instance names.
#ifndef TESK_CORE_TESK_COMPONENT_H
#define TESK_CORE_TESK_COMPONENT_H

#include <cstdio>
#include <vector>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/assoc.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskOperation.h"

typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct TeskSpec_TAG* TeskSpec_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;
typedef struct TeskValidationProp_TAG* TeskValidationProp_ptr;
typedef struct ParamTeskConnection_TAG* ParamTeskConnection_ptr;
typedef struct ParamTeskContract_TAG* ParamTeskContract_ptr;

#define TESK_COMPONENT(x) (reinterpret_cast<TeskComponent_ptr>(x))

#define TESK_COMPONENT_INTERFACE_LAYER "__tesk_component_interface_layer__"
#define TESK_COMPONENT_REFINEMENT_LAYER "__tesk_component_refinement_layer__"
#define TESK_SUB_COMPONENTS_LAYER "__tesk_sub_components_layer__"
#define TESK_SUB_SUB_COMPONENTS_LAYER "__tesk_sub_sub_components_layer__"
#define TESK_COMPONENT_INTERNAL_LAYER "__tesk_component_internal_layer__"

// Life and identity
TeskComponent_ptr TeskComponent_create(KorvuEnv_ptr env);
TeskComponent_ptr TeskComponent_copy(const TeskComponent_ptr self);
void TeskComponent_destroy(TeskComponent_ptr self);
node_ptr TeskComponent_get_name(const TeskComponent_ptr self);
char* TeskComponent_get_name_as_string(const TeskComponent_ptr self);
void TeskComponent_set_name(TeskComponent_ptr self, node_ptr name);
node_ptr TeskComponent_get_original_name(const TeskComponent_ptr self);
SymbTable_ptr TeskComponent_get_symb_table(const TeskComponent_ptr self);
void TeskComponent_set_symb_table(TeskComponent_ptr self, SymbTable_ptr st);
hash_ptr TeskComponent_get_simple_symb_table(const TeskComponent_ptr self);
void TeskComponent_set_simple_symb_table(TeskComponent_ptr self, hash_ptr table);
Olist_ptr TeskComponent_get_var_list(const TeskComponent_ptr self);
Olist_ptr TeskComponent_get_frozenvar_list(const TeskComponent_ptr self);
Olist_ptr TeskComponent_get_timer_list(const TeskComponent_ptr self);
Olist_ptr TeskComponent_get_delay_list(const TeskComponent_ptr self);
void TeskComponent_set_var_list(TeskComponent_ptr self, Olist_ptr list);
void TeskComponent_set_frozenvar_list(TeskComponent_ptr self, Olist_ptr list);

// Declarations (nodes of the contract language): VAR, PARAMETER or directed
// PORT into the interface, refinement or internal layer; DEFINE(name, body)
// into the interface or refinement layer.
void TeskComponent_declare_interface_var(TeskComponent_ptr self, node_ptr decl);
void TeskComponent_declare_refinement_var(TeskComponent_ptr self, node_ptr decl);
void TeskComponent_declare_internal_var(TeskComponent_ptr self, node_ptr decl);
void TeskComponent_declare_interface_define(TeskComponent_ptr self, node_ptr define);
void TeskComponent_declare_refinement_define(TeskComponent_ptr self, node_ptr define);
// Records a declaration in its list and in the declaration table.
void TeskComponent_declare_symbol(TeskComponent_ptr self, node_ptr decl);
void TeskComponent_set_define_body(TeskComponent_ptr self, node_ptr name, node_ptr body);

// The body of the component in kyv, from "INTERFACE" on.
void TeskComponent_print(const TeskComponent_ptr self, FILE* out);
// "INPUT", "OUTPUT" or nothing.
void TeskComponent_print_direction(const TeskComponent_ptr self, FILE* out, node_ptr name);
void TeskComponent_port_direction_print(int direction, FILE* out);

// Directions: 2 input, 3 output, 4 none (a refinement variable).
void TeskComponent_set_var_direction(TeskComponent_ptr self, node_ptr name, int direction);
int TeskComponent_get_var_direction(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_does_var_have_direction(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_input_symbol(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_output_symbol(const TeskComponent_ptr self, node_ptr name);
int TeskComponent_get_input_symbols_num(const TeskComponent_ptr self);
int TeskComponent_get_output_symbols_num(const TeskComponent_ptr self);
const char* TeskComponent_get_var_direction_as_string(const TeskComponent_ptr self, node_ptr name);
const char* TeskComponent_port_direction_to_str(int direction);
hash_ptr TeskComponent_get_port_direction_hash(const TeskComponent_ptr self);
void TeskComponent_set_port_direction_hash(TeskComponent_ptr self, hash_ptr table);

// Name queries (names are resolved in the component's table)
bool TeskComponent_is_symbol_declared(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_symbol_define(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_symbol_constant(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_symbol_function(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_symbol_array_var_element(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_symbol_port(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_symbol_parameter(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_interface_symbol(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_subcomponent_symbol(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_sub_subcomponent_symbol(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_refinement_symbol(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_symbol_operation(const TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_stutter_var(const TeskComponent_ptr self, node_ptr name);

SymbType_ptr TeskComponent_get_symbol_type(const TeskComponent_ptr self, node_ptr name);
node_ptr TeskComponent_get_var_type(const TeskComponent_ptr self, node_ptr name);
node_ptr TeskComponent_get_define_body(const TeskComponent_ptr self, node_ptr name);
// The line of the DEFINE of a name (0 for none): its body is shared, and
// its nodes may carry the line of an equal expression read before.
int TeskComponent_get_define_line(const TeskComponent_ptr self, node_ptr name);
node_ptr TeskComponent_replace_define_in_expr(const TeskComponent_ptr self, node_ptr expr);
int TeskComponent_get_array_var_lower_bound(const TeskComponent_ptr self, node_ptr name);
int TeskComponent_get_array_var_upper_bound(const TeskComponent_ptr self, node_ptr name);
node_ptr TeskComponent_get_symbol_comp_instance(const TeskComponent_ptr self, node_ptr name);
node_ptr TeskComponent_prefix_comp_vars(node_ptr expr, const TeskComponent_ptr sub,
                                        node_ptr instance, SymbTable_ptr parent_st);
// As TeskComponent_prefix_comp_vars, for an expression of owner, the
// component at instance: the defines of owner's refinement layer are
// replaced by their bodies, its variables and values, which parent_st does
// not hold, are put under the instance as they are; every other part is
// flattened in parent_st.
node_ptr TeskComponent_prefix_comp_and_refinement_vars(node_ptr expr, const TeskComponent_ptr owner,
                                                       const TeskComponent_ptr sub,
                                                       node_ptr instance, SymbTable_ptr parent_st);
// An array element whose index is not a number and which the component
// does not declare: an element picked by a value read at run time.
bool TeskComponent_is_element_picked_at_run_time(const TeskComponent_ptr self, node_ptr name);
Set_t Tesk_get_vars_in_formula(const TeskComponent_ptr self, node_ptr formula);
bool TeskComponent_does_language_require_quendle(const TeskComponent_ptr self);
bool TeskComponent_is_language_supported_by_ic3_smt(const TeskComponent_ptr self);

// Contracts and assertions. An assertion node is LTLSPEC(definition, _)
// whose definition node holds the name (left) and the formula (right).
void TeskComponent_add_contract(TeskComponent_ptr self, TeskContract_ptr contract);
TeskContract_ptr TeskComponent_get_contract(const TeskComponent_ptr self, node_ptr name);
Olist_ptr TeskComponent_get_contract_list(const TeskComponent_ptr self);
hash_ptr TeskComponent_get_contract_assoc(const TeskComponent_ptr self);
void TeskComponent_set_contract_assoc(TeskComponent_ptr self, hash_ptr table);
void TeskComponent_clear_contracts(TeskComponent_ptr self);
void TeskComponent_add_ltlspec(TeskComponent_ptr self, node_ptr assertion, bool refinement);
// Forgets the interface and refinement assertions (the nodes are shared).
void TeskComponent_clear_ltlspecs(TeskComponent_ptr self);
Olist_ptr TeskComponent_get_ltlspec_list(const TeskComponent_ptr self);
hash_ptr TeskComponent_get_ltlspec_assoc(const TeskComponent_ptr self);
Olist_ptr TeskComponent_get_ltlspec_ref_list(const TeskComponent_ptr self);
hash_ptr TeskComponent_get_ltlspec_ref_assoc(const TeskComponent_ptr self);
node_ptr TeskComponent_get_assertion(const TeskComponent_ptr self, node_ptr name,
                                     int interface_only);
void TeskComponent_set_assertion(TeskComponent_ptr self, node_ptr name, node_ptr assertion,
                                 bool interface);
char* TeskComponent_get_contract_ids_as_string(const TeskComponent_ptr self);
char* TeskComponent_get_ltlspec_ids_as_string(const TeskComponent_ptr self);
char* TeskComponent_get_contract_and_ltlspec_ids_as_string(const TeskComponent_ptr self);

// Refinements: contract name -> set of refiners (instance.contract names);
// the table owns the sets.
void TeskComponent_add_refinedby(TeskComponent_ptr self, node_ptr contract, Set_t refiners);
void TeskComponent_update_refinedby(TeskComponent_ptr self, node_ptr contract, Set_t refiners);
hash_ptr TeskComponent_get_refine_assoc(const TeskComponent_ptr self);
// The line of the REFINEDBY declaration of a refined contract name (or of
// a parametric refinement's header), 0 when none was recorded.
void TeskComponent_set_refinedby_line(TeskComponent_ptr self, node_ptr refined, int line);
int TeskComponent_get_refinedby_line(const TeskComponent_ptr self, node_ptr refined);
// The keys of one of the component's refinement tables (contract names or
// parametric headers) in the order of their REFINEDBY lines, equal lines in
// the order of the printed names: walks over a table keyed by addresses
// report and print in the same order in every build.
std::vector<node_ptr> TeskComponent_get_refinement_keys_in_order(const TeskComponent_ptr self,
                                                                 hash_ptr table);
void TeskComponent_set_refine_assoc(TeskComponent_ptr self, hash_ptr table);
bool TeskComponent_is_contract_refined(const TeskComponent_ptr self, TeskContract_ptr contract);
Set_t TeskComponent_get_contract_refinement(const TeskComponent_ptr self,
                                            TeskContract_ptr contract);
bool TeskComponent_has_contract_refinement(const TeskComponent_ptr self);
bool TeskComponent_is_refined(const TeskComponent_ptr self);
bool TeskComponent_is_leaf(const TeskComponent_ptr self);

// Subcomponents
void TeskComponent_declare_sub(TeskComponent_ptr self, node_ptr sub);
void TeskComponent_define_array_var(TeskComponent_ptr self, node_ptr instance, node_ptr type,
                                    int count);
Olist_ptr TeskComponent_get_sub_list(const TeskComponent_ptr self);
void TeskComponent_set_sub_list(TeskComponent_ptr self, Olist_ptr list);
hash_ptr TeskComponent_get_sub_type(const TeskComponent_ptr self);
// The subcomponent instances of the table above, in declaration order.
std::vector<node_ptr> TeskComponent_get_sub_instances(const TeskComponent_ptr self);
void TeskComponent_set_sub_type(TeskComponent_ptr self, hash_ptr table);
node_ptr TeskComponent_get_sub_type_name(const TeskComponent_ptr self, node_ptr instance);
// Whether the instance is declared as a subcomponent, or, for a
// subcomponent array, its first element is: an instantiation declares the
// elements of the arrays it sizes.
bool TeskComponent_is_sub_declared(const TeskComponent_ptr self, node_ptr instance);
Set_t TeskComponent_get_sub_component_types(const TeskComponent_ptr self);

// Connections: CONNECTION(target, source) nodes.
void TeskComponent_add_connection(TeskComponent_ptr self, node_ptr connection);
void TeskComponent_remove_connection(TeskComponent_ptr self, node_ptr connection);
void TeskComponent_update_connection(TeskComponent_ptr self, node_ptr target, node_ptr source);
Olist_ptr TeskComponent_get_connection_list(const TeskComponent_ptr self);
void TeskComponent_set_connection_list(TeskComponent_ptr self, Olist_ptr list);
hash_ptr TeskComponent_get_connection_assoc(const TeskComponent_ptr self);
void TeskComponent_set_connection_assoc(TeskComponent_ptr self, hash_ptr table);
// Every connection, in declaration order, substituted into the expression.
node_ptr TeskComponent_apply_connection(const TeskComponent_ptr self, node_ptr expr);

// Edits for transformations of a whole architecture. add_port declares a
// directed port of the type (a type node) in the interface layer, replacing
// any earlier symbol and direction of that name; add_sub appends the
// instance (the last part of a dotted name) of the type; remove_sub drops
// the entry (instance, type) and the instance's type; remove_symbol removes
// the name from the directions and from the layer that declares it.
void TeskComponent_add_port(TeskComponent_ptr self, node_ptr name, int direction, node_ptr type);
void TeskComponent_add_sub(TeskComponent_ptr self, TeskComponent_ptr type, node_ptr instance);
void TeskComponent_remove_sub(TeskComponent_ptr self, TeskComponent_ptr type, node_ptr instance);
void TeskComponent_remove_symbol(TeskComponent_ptr self, node_ptr name);
// A parameter that instantiation turned into a value: its declaration
// goes, so that no check or engine meets it as an unconstrained variable.
void TeskComponent_remove_parameter(TeskComponent_ptr self, node_ptr name);
// No subcomponent context: null, constants but TRUE and FALSE, atoms, and
// dotted names with an empty context.
bool TeskComponent_is_symbol_local(node_ptr name);

// Operations
void TeskComponent_add_operation(TeskComponent_ptr self, TeskOperation_ptr operation);
TeskOperation_ptr TeskComponent_get_operation(const TeskComponent_ptr self, node_ptr name);
Olist_ptr TeskComponent_get_operation_list(const TeskComponent_ptr self);
void TeskComponent_set_operation_list(TeskComponent_ptr self, Olist_ptr list);
hash_ptr TeskComponent_get_operation_assoc(const TeskComponent_ptr self);
void TeskComponent_set_operation_assoc(TeskComponent_ptr self, hash_ptr table);
void TeskComponent_add_sub_operation(TeskComponent_ptr self, node_ptr name);
void TeskComponent_declare_operation_events(TeskComponent_ptr self, TeskOperation_ptr operation);

// Validation properties, constraint, behaviour, composition. The component
// holds a reference to each of its validation properties (copies share
// them); adding one takes the caller's reference over.
void TeskComponent_add_validation_prop(TeskComponent_ptr self, TeskValidationProp_ptr prop);
TeskValidationProp_ptr TeskComponent_get_validation_prop(const TeskComponent_ptr self,
                                                         const char* name);
hash_ptr TeskComponent_get_validation_props_assoc(const TeskComponent_ptr self);
// Releases every validation property of the component.
void TeskComponent_clear_validation_props(TeskComponent_ptr self);
// The keys of the validation-property table in declaration order.
std::vector<node_ptr> TeskComponent_get_validation_prop_keys(const TeskComponent_ptr self);
// The validation properties themselves in declaration order (owned by the
// component).
std::vector<TeskValidationProp_ptr> TeskComponent_get_validation_props(
    const TeskComponent_ptr self);
bool TeskComponent_contain_validation_props(const TeskComponent_ptr self);
node_ptr TeskComponent_get_constraint(const TeskComponent_ptr self);
void TeskComponent_set_constraint(TeskComponent_ptr self, node_ptr constraint);
void TeskComponent_add_constraint(TeskComponent_ptr self, node_ptr formula);
void TeskComponent_add_init(TeskComponent_ptr self, node_ptr expr);
void TeskComponent_add_invar(TeskComponent_ptr self, node_ptr expr);
void TeskComponent_add_trans(TeskComponent_ptr self, node_ptr expr);
void TeskComponent_add_fairness(TeskComponent_ptr self, node_ptr expr);
HrcNode_ptr TeskComponent_get_behaviour(const TeskComponent_ptr self);
bool TeskComponent_has_behaviour(const TeskComponent_ptr self);
void TeskComponent_constraint2behaviour(TeskComponent_ptr self);
void TeskComponent_set_async(TeskComponent_ptr self);
void TeskComponent_unset_async(TeskComponent_ptr self);
bool TeskComponent_is_async(const TeskComponent_ptr self);
node_ptr TeskComponent_get_stutter_var(const TeskComponent_ptr self);
void TeskComponent_set_stutter_var(TeskComponent_ptr self, node_ptr var);
node_ptr TeskComponent_get_stutter_var_with_type(const TeskComponent_ptr self);
node_ptr TeskComponent_get_stutter_var_resolved(const TeskComponent_ptr self);
void TeskComponent_normalize(TeskComponent_ptr self);

// Parametric members: declarations whose number or existence depends on
// architecture parameters, the values given to those parameters, and the
// sets of parametric elements an instantiation has already replaced by
// plain members. Names are looked up normalised, without empty contexts.

// Architecture parameters and assumptions. The list holds (name . value)
// pairs.
void TeskComponent_add_arch_parameters_from_cons(TeskComponent_ptr self, node_ptr pairs);
node_ptr TeskComponent_get_arch_parameter_value(const TeskComponent_ptr self, node_ptr name);
hash_ptr TeskComponent_get_arch_parameter_assoc(const TeskComponent_ptr self);
void TeskComponent_add_parameter_assumption(TeskComponent_ptr self, node_ptr formula);
Olist_ptr TeskComponent_get_parameter_assumptions(const TeskComponent_ptr self);
// TRUE and-ed with every assumption, in order.
node_ptr TeskComponent_get_joined_parameter_assumptions(const TeskComponent_ptr self);

// Parametric subcomponents: TESK_PARAM_SUB(SUB or SUB_ARRAY declaration,
// guard) entries in the list, and instance name -> entry in the table; an
// element of an array finds the entry of its array.
Olist_ptr TeskComponent_get_param_sub_list(const TeskComponent_ptr self);
hash_ptr TeskComponent_get_param_sub_assoc(const TeskComponent_ptr self);
node_ptr TeskComponent_get_param_sub_name(const TeskComponent_ptr self, node_ptr entry);
node_ptr TeskComponent_get_param_sub_type(const TeskComponent_ptr self, node_ptr instance);
// An entry whose guard is false or whose array size is a number up to 0:
// it makes no instance.
bool TeskComponent_param_sub_has_no_instance(node_ptr entry);
// Drops the entry from the list and the table.
void TeskComponent_remove_param_sub(TeskComponent_ptr self, node_ptr entry);
// None for an instance that is also a plain subcomponent.
node_ptr TeskComponent_get_param_subcomp(const TeskComponent_ptr self, node_ptr instance);
bool TeskComponent_is_param_subcomponent(const TeskComponent_ptr self, node_ptr instance);
node_ptr TeskComponent_get_param_subcomp_guard(const TeskComponent_ptr self, node_ptr instance);
bool TeskComponent_is_subcomponent_array(const TeskComponent_ptr self, node_ptr name);
// -1 while the size is not a number.
int TeskComponent_get_sub_array_size(const TeskComponent_ptr self, node_ptr name);
node_ptr TeskComponent_get_sub_array_size_node(const TeskComponent_ptr self, node_ptr name);
node_ptr TeskComponent_get_sub_array_type(const TeskComponent_ptr self, node_ptr name);

// Parametric ports: TESK_PARAM_PORT(directed PORT, PARAMETER or VAR
// declaration, guard). A parameter is an input, a VAR has no name and no
// direction entry (4).
void TeskComponent_add_param_port(TeskComponent_ptr self, node_ptr guarded);
Olist_ptr TeskComponent_get_param_ports(const TeskComponent_ptr self);
hash_ptr TeskComponent_get_param_port_assoc(const TeskComponent_ptr self);
bool TeskComponent_is_param_port(const TeskComponent_ptr self, node_ptr name);
node_ptr TeskComponent_get_param_port(const TeskComponent_ptr self, node_ptr name);
// 0 when the name is not a parametric port.
int TeskComponent_get_param_var_direction(const TeskComponent_ptr self, node_ptr name);
void TeskComponent_add_instantiated_param_port(TeskComponent_ptr self, node_ptr guarded);
bool TeskComponent_is_param_port_instantiated(const TeskComponent_ptr self, node_ptr guarded);
// Of a port declaration (a directed port: its inner one) typed as an array
// over a range: the range's upper end; else none.
node_ptr TeskComponent_get_array_port_size_node(const TeskComponent_ptr self, node_ptr decl);
// PORT, PARAMETER, directed PORT: name and type; VAR: none. Any other
// declaration is invalid code.
node_ptr TeskComponent_get_port_name(const TeskComponent_ptr self, node_ptr decl);
node_ptr TeskComponent_get_port_type(const TeskComponent_ptr self, node_ptr decl);

// Parametric connections and contracts (owned), and refinements of
// parametric contract heads (the table owns the refiner sets).
void TeskComponent_add_param_connection(TeskComponent_ptr self, ParamTeskConnection_ptr connection);
Olist_ptr TeskComponent_get_param_connections(const TeskComponent_ptr self);
void TeskComponent_add_instantiated_param_connection(TeskComponent_ptr self,
                                                     ParamTeskConnection_ptr connection);
bool TeskComponent_is_param_connection_instantiated(const TeskComponent_ptr self,
                                                    ParamTeskConnection_ptr connection);
void TeskComponent_add_param_contract(TeskComponent_ptr self, ParamTeskContract_ptr contract);
Olist_ptr TeskComponent_get_param_contracts(const TeskComponent_ptr self);
hash_ptr TeskComponent_get_param_contract_assoc(const TeskComponent_ptr self);
// c[k] not found as such gives the contract c.
ParamTeskContract_ptr TeskComponent_get_param_contract(const TeskComponent_ptr self, node_ptr name);
void TeskComponent_add_instantiated_param_contract(TeskComponent_ptr self, node_ptr name);
bool TeskComponent_is_param_contract_instantiated(const TeskComponent_ptr self, node_ptr name);
void TeskComponent_add_param_refinedby(TeskComponent_ptr self, node_ptr head, Set_t refiners);
void TeskComponent_remove_param_refinedby(TeskComponent_ptr self, node_ptr head);
hash_ptr TeskComponent_get_param_refine_assoc(const TeskComponent_ptr self);
// The refinement of a parametric contract is looked up by the contract
// named in head (a name or a header): its header as stored, which may have
// a narrower guard than the contract's, or nil.
node_ptr TeskComponent_get_param_refinement_header(const TeskComponent_ptr self, node_ptr head);
bool TeskComponent_is_param_contract_refined(const TeskComponent_ptr self, node_ptr head);
Set_t TeskComponent_get_param_contract_refinement(const TeskComponent_ptr self, node_ptr head);
void TeskComponent_add_instantiated_param_refinedby(TeskComponent_ptr self, node_ptr head);
bool TeskComponent_is_param_refinedby_instantiated(const TeskComponent_ptr self, node_ptr head);

#endif
