// One instance of a module in the model hierarchy: the module's declarations
// and sections exactly as written (names not prefixed), and its child
// instances. The root is the instance of main.
#ifndef KORVU_CORE_HRC_HRC_NODE_H
#define KORVU_CORE_HRC_HRC_NODE_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/assoc.h"

// Declares the operations on one node of the module hierarchy behind an opaque pointer, so code
// that includes just this header works on a node through functions. Two macro tables name most of
// the node's lists. They are expanded here into an adder, an iterator getter and a replacer for
// each list, and in the private header into the record's fields, so one table row keeps both sides
// in step. Nodes form a tree through a parent pointer and a child list, and the searches, counts
// and copies are declared over that tree.
typedef struct HrcNode_TAG* HrcNode_ptr;
// A forward declaration is enough here because the header passes the symbol table by pointer only.
// C++ allows the same typedef to be repeated, so other headers may declare it too.
typedef struct SymbTable_TAG* SymbTable_ptr;

// A plain pointer cast with no check at run time: the caller must already know that x points to a
// node record.
#define HRC_NODE(x) (reinterpret_cast<HrcNode_ptr>(x))

// The lists of a node: X(field, Adder, Iter, Replace, owned, unique)
//   owned:  the elements are pairs made for the node (freed and copied with it)
//   unique: the adder skips an element already present (pointer identity)
#define HRC_NODE_PLAIN_LISTS(X)                                                                   \
  X(formal_parameters, formal_parameter, formal_parameters, formal_parameters, 1, 0)              \
  X(actual_parameters, actual_parameter, actual_parameters, actual_parameters, 1, 0)              \
  X(state_variables, state_variable, state_variables, state_variables, 1, 0)                      \
  X(input_variables, input_variable, input_variables, input_variables, 1, 0)                      \
  X(frozen_variables, frozen_variable, frozen_variables, frozen_variables, 1, 0)                  \
  X(frozen_functions, frozen_function, frozen_functions, frozen_functions, 1, 0)                  \
  X(defines, define, defines, defines, 1, 0)                                                      \
  X(array_defines, array_define, array_defines, array_defines, 1, 0)                              \
  X(init_exprs, init_expr, init_exprs, init_exprs, 0, 1)                                          \
  X(invar_exprs, invar_expr, invar_exprs, invar_exprs, 0, 1)                                      \
  X(trans_exprs, trans_expr, trans_exprs, trans_exprs, 0, 1)                                      \
  X(urgent_exprs, urgent_expr, urgent_exprs, urgent_exprs, 0, 1)                                  \
  X(justice_exprs, justice_expr, justice_exprs, justice_exprs, 0, 1)                              \
  X(compassion_exprs, compassion_expr, compassion_exprs, compassion_exprs, 1, 1)                  \
  X(predicate_exprs, predicate, predicate_exprs, predicates, 0, 1)                                \
  X(mirror_exprs, mirror, mirror_exprs, mirrors, 0, 1)                                            \
  X(invar_properties, invar_property_expr, invar_properties, invar_properties, 0, 1)              \
  X(ctl_properties, ctl_property_expr, ctl_properties, ctl_properties, 0, 1)                      \
  X(ltl_properties, ltl_property_expr, ltl_properties, ltl_properties, 0, 1)                      \
  X(psl_properties, psl_property_expr, psl_properties, psl_properties, 0, 1)                      \
  X(compute_properties, compute_property_expr, compute_properties, compute_properties, 0, 1)      \
  X(psynth_problems, psynth_problem, psynth_problems, psynth_problems, 0, 1)                      \
  X(kltl_problems, kltl_problem, kltl_problems, kltl_problems, 0, 1)                              \
  X(property_pattern_exprs, property_pattern_expr, property_pattern_exprs, property_pattern_expr, \
    0, 1)

// Assignment lists: X(field, Adder, Iter, Replace, kind)
#define HRC_NODE_ASSIGN_LISTS(X)                                                          \
  X(init_assign_exprs, init_assign_expr, init_assign_exprs, init_assign_exprs, SMALLINIT) \
  X(invar_assign_exprs, invar_assign_expr, invar_assign_exprs, invar_assign_exprs, INVAR) \
  X(next_assign_exprs, next_assign_expr, next_assign_exprs, next_assign_exprs, NEXT)      \
  X(urgent_assign_exprs, urgent_assign_expr, urgent_assign_exprs, urgent_assign_exprs, URGENT)

// The environment is needed at creation because the record begins with an EnvObject_TAG. As that
// is its first member, a node pointer can also be cast to the environment-object type.
HrcNode_ptr HrcNode_create(KorvuEnv_ptr env);
void HrcNode_destroy(HrcNode_ptr self);
void HrcNode_destroy_recur(HrcNode_ptr self);
void HrcNode_cleanup(HrcNode_ptr self);

void HrcNode_set_symbol_table(HrcNode_ptr self, SymbTable_ptr st);
// The const in this and the other getters applies to the pointer, since HrcNode_ptr is a typedef
// of a pointer. The compiler therefore does not stop a getter from changing the node.
SymbTable_ptr HrcNode_get_symbol_table(const HrcNode_ptr self);
void HrcNode_set_lineno(HrcNode_ptr self, int lineno);
int HrcNode_get_lineno(const HrcNode_ptr self);
void HrcNode_set_name(HrcNode_ptr self, node_ptr name);
node_ptr HrcNode_get_name(const HrcNode_ptr self);
node_ptr HrcNode_get_crude_name(const HrcNode_ptr self);
void HrcNode_set_instance_name(HrcNode_ptr self, node_ptr name);
node_ptr HrcNode_get_instance_name(const HrcNode_ptr self);
void HrcNode_set_parent(HrcNode_ptr self, HrcNode_ptr parent);
// The dumpers compare this result with null to recognise the root: with the module suffix on, a
// module name gets "_hrc" only if its node has a parent, so the root module keeps its plain name.
HrcNode_ptr HrcNode_get_parent(const HrcNode_ptr self);
HrcNode_ptr HrcNode_get_root(HrcNode_ptr self);
bool HrcNode_is_root(const HrcNode_ptr self);
bool HrcNode_is_leaf(const HrcNode_ptr self);
// The record keeps this as a bare void pointer, so the type is not recorded and the reader must
// cast back to what was stored.
void HrcNode_set_undef(HrcNode_ptr self, void* undef);
void* HrcNode_get_undef(const HrcNode_ptr self);

// Makes three declarations from one table row. The function names come from separate columns and
// can differ from the field: the predicate_exprs row gives HrcNode_add_predicate,
// HrcNode_get_predicate_exprs_iter and HrcNode_replace_predicates. The owned and unique columns
// are accepted but not used here, because the table passes six arguments to whatever macro it is
// given.
#define HRC_DECLARE_PLAIN(field, adder, iter, repl, owned, unique) \
  void HrcNode_add_##adder(HrcNode_ptr self, node_ptr elem);       \
  Oiter HrcNode_get_##iter##_iter(const HrcNode_ptr self);         \
  void HrcNode_replace_##repl(HrcNode_ptr self, Olist_ptr list);
// No semicolon follows because each expansion ends with its own. In this table compassion_exprs is
// the one list marked both owned and unique. Uniqueness is by pointer, so two pairs built
// separately from the same expressions count as two elements.
HRC_NODE_PLAIN_LISTS(HRC_DECLARE_PLAIN)
#undef HRC_DECLARE_PLAIN
#define HRC_DECLARE_ASSIGN(field, adder, iter, repl, kind)   \
  void HrcNode_add_##adder(HrcNode_ptr self, node_ptr elem); \
  Oiter HrcNode_get_##iter##_iter(const HrcNode_ptr self);   \
  void HrcNode_replace_##repl(HrcNode_ptr self, Olist_ptr list);
HRC_NODE_ASSIGN_LISTS(HRC_DECLARE_ASSIGN)
#undef HRC_DECLARE_ASSIGN

// Constants: a chain of pairs with the constant on the left.
void HrcNode_add_constants(HrcNode_ptr self, node_ptr constants);
// Constants stand outside both macro tables, here and in the record. Code that walks the node's
// lists by expanding the tables does not reach them and has to handle this list separately.
Oiter HrcNode_get_constants_iter(const HrcNode_ptr self);
void HrcNode_replace_constants(HrcNode_ptr self, Olist_ptr list);

// The lists behind these four removers are marked as owned in the table, so their elements are
// pairs made for the node and not bare names.
bool HrcNode_remove_state_variable(HrcNode_ptr self, node_ptr pair);
bool HrcNode_remove_input_variable(HrcNode_ptr self, node_ptr pair);
bool HrcNode_remove_frozen_variable(HrcNode_ptr self, node_ptr pair);
bool HrcNode_remove_frozen_function(HrcNode_ptr self, node_ptr pair);

bool HrcNode_can_declare_assign(HrcNode_ptr self, node_ptr name, int kind);

// Children are kept in an Slist, while the declaration and expression lists of the node are
// Olists, so the two need different iteration code.
Slist_ptr HrcNode_get_child_hrc_nodes(const HrcNode_ptr self);
void HrcNode_add_child_hrc_node(HrcNode_ptr self, HrcNode_ptr child);
void HrcNode_set_child_hrc_nodes(HrcNode_ptr self, Slist_ptr children);
// The record stores the tree relation twice, as the parent pointer of the child and as an entry in
// the child list of the parent. Both must agree, or a walk upwards and a walk downwards would see
// different trees.
void HrcNode_link_nodes(HrcNode_ptr parent, HrcNode_ptr child);
void HrcNode_unlink_nodes(HrcNode_ptr parent, HrcNode_ptr child);

HrcNode_ptr HrcNode_find_hrc_node_by_mod_type(const HrcNode_ptr self, const node_ptr type);
// Several instances may share one module type, hence this form that returns a list beside the one
// above that returns a single node.
Olist_ptr HrcNode_find_hrc_nodes_by_mod_type(const HrcNode_ptr self, const node_ptr type);
HrcNode_ptr HrcNode_find_hrc_node_by_instance_name(const HrcNode_ptr self, node_ptr name);
// Among the node's own children only (a search of the whole subtree may
// meet a deeper instance of the same name first).
HrcNode_ptr HrcNode_find_child_by_instance_name(const HrcNode_ptr self, node_ptr name);
node_ptr HrcNode_find_var(HrcNode_ptr self, node_ptr name, int kind);
node_ptr HrcNode_find_var_all(HrcNode_ptr self, node_ptr name);
node_ptr HrcNode_find_formal_parameter(HrcNode_ptr self, node_ptr name);
node_ptr HrcNode_find_define(HrcNode_ptr self, node_ptr name);

int HrcNode_get_formal_parameters_length(const HrcNode_ptr self);
int HrcNode_get_parameters_num(const HrcNode_ptr self);
int HrcNode_get_actual_parameters_length(const HrcNode_ptr self);
int HrcNode_get_state_vars_num(const HrcNode_ptr self);
int HrcNode_get_input_vars_num(const HrcNode_ptr self);
int HrcNode_get_frozen_vars_num(const HrcNode_ptr self);
int HrcNode_get_vars_num(const HrcNode_ptr self);
int HrcNode_get_constants_num(const HrcNode_ptr self);
int HrcNode_get_defines_num(const HrcNode_ptr self);
int HrcNode_get_array_defines_num(const HrcNode_ptr self);
int HrcNode_get_functions_num(const HrcNode_ptr self);
int HrcNode_get_symbols_num(const HrcNode_ptr self);

HrcNode_ptr HrcNode_copy(const HrcNode_ptr self);
HrcNode_ptr HrcNode_copy_rename(const HrcNode_ptr self, node_ptr new_name);
// The copy helper for the base part leaves the new node without parent or children, so rebuilding
// a subtree takes linking steps beyond copying each node.
HrcNode_ptr HrcNode_recursive_copy(const HrcNode_ptr self);
node_ptr HrcNode_get_flattened_instance_name(const HrcNode_ptr self);

#endif
