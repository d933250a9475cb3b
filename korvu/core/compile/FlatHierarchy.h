// A flattened model: the sections of every module instance with fully
// qualified names, the model's variables, the assignments, per-variable
// constraints and the properties.
#ifndef KORVU_CORE_COMPILE_FLAT_HIERARCHY_H
#define KORVU_CORE_COMPILE_FLAT_HIERARCHY_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/assoc.h"

// Declares the interface through which a flattened model is filled and read: a handle plus free
// functions that, apart from the creators, take that handle as their first argument. A creator
// receives the symbol table and, in two of its forms, the main sections; setters and adders supply
// the rest, and constraints are reached by name or by section kind. Sections, names and
// expressions all travel as node_ptr, so the compiler cannot tell them apart and argument order
// matters. The two structures are only named here, so a caller can pass their pointers on but not
// look inside them.
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;

// The cast is unchecked: any pointer to a non-const object compiles, and a wrong one shows up only
// when it is used. A pointer to const is refused, because reinterpret_cast cannot remove const.
#define FLAT_HIERARCHY(x) (reinterpret_cast<FlatHierarchy_ptr>(x))

// Takes no sections, so they have to arrive through the setters and adders below.
FlatHierarchy_ptr FlatHierarchy_create(SymbTable_ptr st);
// The six sections go in by position, so two swapped arguments still compile. Assignments, the
// urgent part and the properties have no parameter here and go in through their own setters.
FlatHierarchy_ptr FlatHierarchy_create_from_members(SymbTable_ptr st, node_ptr init, node_ptr invar,
                                                    node_ptr trans, node_ptr input,
                                                    node_ptr justice, node_ptr compassion);
// Differs from the form above by urgent alone, which sits between trans and input. When a call is
// moved from one form to the other, exactly that argument has to be added or dropped; dropping a
// neighbour keeps the count right but puts sections in the wrong place.
FlatHierarchy_ptr FlatHierarchy_create_from_members_timed(SymbTable_ptr st, node_ptr init,
                                                          node_ptr invar, node_ptr trans,
                                                          node_ptr urgent, node_ptr input,
                                                          node_ptr justice, node_ptr compassion);
void FlatHierarchy_destroy(FlatHierarchy_ptr self);
FlatHierarchy_ptr FlatHierarchy_copy(const FlatHierarchy_ptr self);
// Both models have the same type, so the position alone decides which one receives and which one
// is read.
void FlatHierarchy_mergeinto(FlatHierarchy_ptr self, const FlatHierarchy_ptr other);

// In this signature and the similar ones, const applies to the pointer and not to the structure
// behind it, because FlatHierarchy_ptr is a typedef of a pointer. The compiler therefore does not
// stop an implementation from changing the model here.
node_ptr FlatHierarchy_get_init(const FlatHierarchy_ptr self);
void FlatHierarchy_set_init(FlatHierarchy_ptr self, node_ptr n);
void FlatHierarchy_add_init(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_invar(const FlatHierarchy_ptr self);
void FlatHierarchy_set_invar(FlatHierarchy_ptr self, node_ptr n);
void FlatHierarchy_add_invar(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_trans(const FlatHierarchy_ptr self);
void FlatHierarchy_set_trans(FlatHierarchy_ptr self, node_ptr n);
void FlatHierarchy_add_trans(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_urgent(const FlatHierarchy_ptr self);
void FlatHierarchy_set_urgent(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_input(const FlatHierarchy_ptr self);
void FlatHierarchy_set_input(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_assign(const FlatHierarchy_ptr self);
void FlatHierarchy_set_assign(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_justice(const FlatHierarchy_ptr self);
void FlatHierarchy_set_justice(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_compassion(const FlatHierarchy_ptr self);
void FlatHierarchy_set_compassion(FlatHierarchy_ptr self, node_ptr n);

node_ptr FlatHierarchy_get_spec(const FlatHierarchy_ptr self);
void FlatHierarchy_set_spec(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_ltlspec(const FlatHierarchy_ptr self);
void FlatHierarchy_set_ltlspec(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_invarspec(const FlatHierarchy_ptr self);
void FlatHierarchy_set_invarspec(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_pslspec(const FlatHierarchy_ptr self);
void FlatHierarchy_set_pslspec(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_compute(const FlatHierarchy_ptr self);
void FlatHierarchy_set_compute(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_preds(const FlatHierarchy_ptr self);
void FlatHierarchy_set_pred(FlatHierarchy_ptr self, node_ptr n);
void FlatHierarchy_add_pred(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_mirrors(const FlatHierarchy_ptr self);
void FlatHierarchy_set_mirror(FlatHierarchy_ptr self, node_ptr n);
void FlatHierarchy_add_mirror(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_property_patterns(const FlatHierarchy_ptr self);
void FlatHierarchy_set_property_patterns(FlatHierarchy_ptr self, node_ptr n);
void FlatHierarchy_add_property_pattern(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_psynth_problems(const FlatHierarchy_ptr self);
void FlatHierarchy_set_psynth_problems(FlatHierarchy_ptr self, node_ptr n);
void FlatHierarchy_add_psynth_problem(FlatHierarchy_ptr self, node_ptr n);
node_ptr FlatHierarchy_get_kltl_problems(const FlatHierarchy_ptr self);
void FlatHierarchy_set_kltl_problems(FlatHierarchy_ptr self, node_ptr n);
void FlatHierarchy_add_kltl_problem(FlatHierarchy_ptr self, node_ptr n);
// Unlike the other adders this one returns a result, so a caller can tell two outcomes apart.
bool FlatHierarchy_add_property_name(FlatHierarchy_ptr self, node_ptr name);

Set_t FlatHierarchy_get_vars(const FlatHierarchy_ptr self);
void FlatHierarchy_add_var(FlatHierarchy_ptr self, node_ptr var);
void FlatHierarchy_remove_var(FlatHierarchy_ptr self, node_ptr var);
// The second parameter is a pointer to a hash pointer, which lets the function hand a hash back
// besides the returned list.
NodeList_ptr FlatHierarchy_get_ordered_vars(const FlatHierarchy_ptr self, hash_ptr* outbound_edges);

node_ptr FlatHierarchy_lookup_assign(FlatHierarchy_ptr self, node_ptr name);
void FlatHierarchy_insert_assign(FlatHierarchy_ptr self, node_ptr name, node_ptr assign);
node_ptr FlatHierarchy_lookup_constraints(FlatHierarchy_ptr self, node_ptr name);
void FlatHierarchy_add_constraints(FlatHierarchy_ptr self, node_ptr name, node_ptr expr);
void FlatHierarchy_add_constraints_type(FlatHierarchy_ptr self, node_ptr name, node_ptr expr,
                                        int section_kind);
void FlatHierarchy_calculate_vars_constraints(FlatHierarchy_ptr self);
// Constant constraints have no variable name to be found by, so the section kind is the only
// selector.
node_ptr FlatHierarchy_lookup_constant_constraints(FlatHierarchy_ptr self, int section_kind);
void FlatHierarchy_add_constant_constraints(FlatHierarchy_ptr self, node_ptr expr,
                                            int section_kind);
hash_ptr FlatHierarchy_get_var_expr_associations(FlatHierarchy_ptr self);
void FlatHierarchy_set_var_expr_associations(FlatHierarchy_ptr self, hash_ptr h);
void FlatHierarchy_clear_var_expr_associations(FlatHierarchy_ptr self);
hash_ptr FlatHierarchy_get_constants_associations(FlatHierarchy_ptr self);
void FlatHierarchy_set_constants_associations(FlatHierarchy_ptr self, hash_ptr h);
void FlatHierarchy_clear_constants_associations(FlatHierarchy_ptr self);

SymbTable_ptr FlatHierarchy_get_symb_table(const FlatHierarchy_ptr self);
void FlatHierarchy_set_symb_table(FlatHierarchy_ptr self, SymbTable_ptr st);
KorvuEnv_ptr FlatHierarchy_get_environment(const FlatHierarchy_ptr self);
void FlatHierarchy_self_check(const FlatHierarchy_ptr self);
bool FlatHierarchy_type_check(FlatHierarchy_ptr self);

#endif
