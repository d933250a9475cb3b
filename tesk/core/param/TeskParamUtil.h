// Free functions over the parametric members of component types: the
// index variables that iteration ranges introduce, declared in a
// component's symbol table for the length of a check and removed after;
// guarded ports, parameters of subcomponent instances, assignments of
// values to parameters, and selector parameters of formulas.
#ifndef TESK_CORE_PARAM_TESK_PARAM_UTIL_H
#define TESK_CORE_PARAM_TESK_PARAM_UTIL_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/set/Set.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct TypeChecker_TAG* TypeChecker_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct TeskSpec_TAG* TeskSpec_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct Olist_TAG* Olist_ptr;
typedef struct ParamTeskConnection_TAG* ParamTeskConnection_ptr;
typedef struct IterationBound_TAG* IterationBound_ptr;
typedef struct TeskInstantiator_TAG* TeskInstantiator_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;

// An index variable is a DEFINE of the number 1, so that it resolves to an
// integer while it is declared; a collision is the layer's own error.
void TeskParamUtil_add_index_var_to_symbtable(SymbTable_ptr st, const char* layer_name,
                                              node_ptr index_var);
void TeskParamUtil_remove_index_var_from_symbtable(SymbTable_ptr st, const char* layer_name,
                                                   node_ptr index_var);
// The index variables of the connection's bounds, then those of the
// iterative operators of its right side.
void TeskParamUtil_add_param_connection_indexes_to_symbtable(SymbTable_ptr st,
                                                             const char* layer_name,
                                                             ParamTeskConnection_ptr connection);
void TeskParamUtil_remove_param_connection_indexes_from_symbtable(
    SymbTable_ptr st, const char* layer_name, ParamTeskConnection_ptr connection);
// The bound's index variable as an atom.
node_ptr TeskParamUtil_parse_iter_bound(IterationBound_ptr bound);
// A fresh "__index_" name for an index variable of the model's formulas,
// numbered by the model (TeskSpec_next_index_number) and declared nowhere
// in the component's symbol table; an atom without context.
node_ptr TeskParamUtil_fresh_index_name(TeskSpec_ptr spec, TeskComponent_ptr component);
// Gives every index variable of every component type of the contract model
// a fresh "__index_" name; a new list of the new names (the caller's).
// When originals is given, each new name is associated there with the
// index variable it replaces (the caller's table, its nodes shared).
NodeList_ptr TeskParamUtil_rename_all_indexes(TeskSpec_ptr spec, hash_ptr originals = nullptr);
// The expression with every index variable that originals associates
// with an earlier name written in its first name again, for showing it to
// the user.
node_ptr TeskParamUtil_restore_index_names(NodeMgr_ptr nodes, hash_ptr originals, node_ptr expr);
// A new set of the index variables of the component's parametric
// connections, contracts and refinements, each once.
Set_t TeskParamUtil_get_all_indexes_from_component(const TeskComponent_ptr component);
// Declare (remove) all of them in the component's internal layer.
void TeskParamUtil_add_all_indexes_to_component_symbtable(TeskComponent_ptr component);
void TeskParamUtil_remove_all_indexes_to_component_symbtable(TeskComponent_ptr component);

// Ports. The type walk goes through array types to the element type: it is
// parametric when that is a range with a name in a bound.
bool TeskParamUtil_is_port_type_parametric(const TeskComponent_ptr component, node_ptr decl);
// The parametric range of the declared type, or null.
node_ptr TeskParamUtil_get_param_port_type(const TeskComponent_ptr component, node_ptr decl);
// The declaration of a guarded port with its array size applied; null when
// the port does not exist (size 0) or is not yet instantiable. A negative
// size is an error.
node_ptr TeskParamUtil_parse_param_port(const TeskComponent_ptr component, node_ptr param_port);

// The component type of an instance, ordinary or parametric; null if none.
TeskComponent_ptr TeskParamUtil_get_param_subcomp(const TeskSpec_ptr spec,
                                                  const TeskComponent_ptr component,
                                                  node_ptr instance);
// Whether the expression instance.name names a parameter of the instance.
bool TeskParamUtil_is_subcomp_parameter(const TeskSpec_ptr spec, const TeskComponent_ptr component,
                                        node_ptr expr);

// Assignments are CONS lists of EQDEF(parameter, value). With one set empty
// the other is returned (not copied) and *product is false; otherwise a new
// set of every a followed by every b, and *product is true.
Set_t TeskParamUtil_unify_assignment_sets(KorvuEnv_ptr env, Set_t a, Set_t b, bool* product);
// The assignment restricted to the component's architecture parameters in
// a canonical order (the reverse of the parameter set's), normalised and
// shared: the same values in any order, with or without empty contexts,
// give the same node. Null when the component has no architecture
// parameter or the assignment gives none of them a value.
node_ptr TeskParamUtil_get_unique_assignment(TeskInstantiator_ptr inst,
                                             const TeskComponent_ptr component,
                                             node_ptr assignment);
// The expression, normalised and with the component's defines replaced,
// where each parameter the assignment gives a value (with or without an
// empty context) has that value, simplified: a number or a truth value once
// every name has one, otherwise what is left.
node_ptr TeskParamUtil_value_under_assignment(const TeskComponent_ptr component, node_ptr expr,
                                              node_ptr assignment);
// The assignment (a list of parameter . value pairs) as the conjunction
// of (parameter = value), each parameter normalised without empty contexts.
node_ptr TeskParamUtil_assignment_formula(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr assignment);
// The first remainder in the expression that the SMT engine cannot encode:
// one over integers with a name in it, outside a test of divisibility by a
// positive constant ("(x mod k) = 0", which it takes as a congruence);
// null when there is none. The checker types the dividends (a remainder of
// words is encoded as such).
node_ptr TeskParamUtil_find_integer_mod(KorvuEnv_ptr env, TypeChecker_ptr checker, node_ptr expr);
// Whether an array size has no name left and is a real number (a fraction,
// a decimal or arithmetic over them): no array has that many elements.
bool TeskParamUtil_is_real_size(node_ptr size);
// Ends the command with an error at the line when an array of that size
// ("subcomponent" or "port" its kind) has more elements than an array may
// have: each element is a component instance or a variable of its own, so
// a size like 2000000000 would exhaust the memory before anything is
// checked.
void TeskParamUtil_refuse_large_array(KorvuEnv_ptr env, const char* kind, node_ptr array,
                                      node_ptr size, int line);

// Selectors: a fresh "__param_" name appended to *list (created when
// null); nothing is declared.
node_ptr TeskParamUtil_create_parameter(SymbTable_ptr st, NodeList_ptr* list);
// A new table (the caller's): a copy of st with the selectors declared as
// frozen Booleans in layer "_tighten_param_layer_" and, when maps (an Olist
// of tables variable to fresh name, entries may be null) are given, the
// fresh copies of the variables in layer "_fresh_vars_layer_", both in the
// model class.
SymbTable_ptr TeskParamUtil_declare_params_and_fresh_vars(KorvuEnv_ptr env, SymbTable_ptr st,
                                                          NodeList_ptr selectors, Olist_ptr maps);
// The minimal parameter sets (prime implicants, as conjunctions of selector
// literals) of a region over the selectors of st; st is taken over and
// destroyed. An error is passed on to the caller's recovery point.
Set_t TeskParamUtil_generate_minimal_params_set(KorvuEnv_ptr env, node_ptr region,
                                                SymbTable_ptr st);
// The region of the selectors under which the LTL formula holds on every
// path, every variable of st free; a new formula in negation normal form.
// st is left as it was, and so are the environment's symbol table,
// machines and encodings. An error is passed on to the caller's recovery
// point (status 1).
node_ptr TeskParamUtil_compute_param_region(KorvuEnv_ptr env, TeskSpec_ptr spec, node_ptr formula,
                                            NodeList_ptr selectors, SymbTable_ptr st);
// The same over the model of the hierarchy, the formula put in the given
// instance context (its names relative to it) and the selectors free. The
// hierarchy is left as it was.
node_ptr TeskParamUtil_TeskParamUtil_compute_param_region_imp(KorvuEnv_ptr env, TeskSpec_ptr spec,
                                                              HrcNode_ptr hierarchy,
                                                              node_ptr formula,
                                                              NodeList_ptr selectors,
                                                              node_ptr context);
// Appends the selectors of a minimal parameter set, left to right, to
// *list (created when null).
void TeskParamUtil_min_params_formula_to_list(KorvuEnv_ptr env, node_ptr min_params,
                                              NodeList_ptr* list);
// The parameterized formula instantiated for the chosen selectors; null
// when nothing remains, which reads as true.
node_ptr TeskParamUtil_remove_parameters(KorvuEnv_ptr env, node_ptr formula, NodeList_ptr chosen,
                                         NodeList_ptr all, SymbTable_ptr st);
// The same, each dropped part read as TRUE in its place: the formula's
// value with the chosen selectors true and the others false (a dropped
// negand gives FALSE, a dropped disjunct TRUE, TRUE U b gives F b).
node_ptr TeskParamUtil_instantiate_parameters(KorvuEnv_ptr env, node_ptr formula,
                                              NodeList_ptr chosen, NodeList_ptr all,
                                              SymbTable_ptr st);

#endif
