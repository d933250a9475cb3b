// Instance contexts (dotted prefixes of names), the declaration of one
// hierarchy node's symbols, and the dependency record of a node.
#ifndef KORVU_CORE_HRC_HRC_PREFIX_UTILS_H
#define KORVU_CORE_HRC_HRC_PREFIX_UTILS_H

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/set/Set.h"

// Offers three layers of support for working on a module hierarchy: pure operations on name
// prefixes, declaration of a node's symbols in a layer under such a prefix, and an opaque record
// of names. The prefix functions build new nodes or return existing parts and leave their
// arguments unchanged, whereas the declaration functions write to the given layer.
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct HrcVarDependencies_TAG* HrcVarDependencies_ptr;

node_ptr hrc_prefix_utils_concat_context(KorvuEnv_ptr env, node_ptr context, node_ptr name);
node_ptr hrc_prefix_utils_pop_context(KorvuEnv_ptr env, node_ptr context);
node_ptr hrc_prefix_utils_contextualize_expr(KorvuEnv_ptr env, node_ptr expr, node_ptr context);
node_ptr hrc_prefix_utils_add_context(NodeMgr_ptr nmgr, node_ptr context, node_ptr name);
// The context must be the very node found in the name's spine, since the match is by pointer.
node_ptr hrc_prefix_utils_remove_context(NodeMgr_ptr nmgr, node_ptr name, node_ptr context);
node_ptr hrc_prefix_utils_get_first_subcontext(node_ptr expr);
bool hrc_prefix_utils_is_subprefix(node_ptr subprefix, node_ptr prefix);
Set_t hrc_prefix_utils_get_prefix_symbols(Set_t names, node_ptr prefix);
node_ptr hrc_prefix_utils_assign_module_name(HrcNode_ptr node, node_ptr instance_name);

// Handles the one node given and does not descend into its children; a caller wanting a whole
// hierarchy calls it per instance with that instance's context.
void hrc_symb_table_utils_populate_symb_table(SymbTable_ptr st, SymbLayer_ptr layer,
                                              HrcNode_ptr node, node_ptr context,
                                              bool allow_update);
void hrc_symb_table_utils_declare_variables(SymbTable_ptr st, SymbLayer_ptr layer, Oiter vars,
                                            node_ptr context, int kind, bool allow_update);
// A body that is not an ARRAY_DEF is accepted too and yields one plain define.
void hrc_symb_table_utils_instantiate_array_define(SymbTable_ptr st, SymbLayer_ptr layer,
                                                   node_ptr name, node_ptr context, node_ptr body);

// The record must be given back with HrcVarDependencies_destroy, and the node manager has to
// outlive its use.
HrcVarDependencies_ptr HrcVarDependencies_create(NodeMgr_ptr nmgr);
void HrcVarDependencies_destroy(HrcVarDependencies_ptr self);
NodeMgr_ptr HrcVarDependencies_get_node_manager(HrcVarDependencies_ptr self);
void HrcVarDependencies_add_variable(HrcVarDependencies_ptr self, node_ptr name);
void HrcVarDependencies_add_define(HrcVarDependencies_ptr self, node_ptr name);
void HrcVarDependencies_add_parameter(HrcVarDependencies_ptr self, node_ptr formal,
                                      node_ptr actual);
bool HrcVarDependencies_has_formal_parameter(HrcVarDependencies_ptr self, node_ptr name);
Set_t HrcVarDependencies_get_variables_set(HrcVarDependencies_ptr self);
Set_t HrcVarDependencies_get_defines_set(HrcVarDependencies_ptr self);
Set_t HrcVarDependencies_get_formal_par_set(HrcVarDependencies_ptr self);
Set_t HrcVarDependencies_get_actual_par_set(HrcVarDependencies_ptr self);

#endif
