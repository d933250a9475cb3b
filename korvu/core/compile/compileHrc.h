// Module hierarchies built straight from the parse tree, without a symbol
// table and without flattening, and the node-filling helpers that module
// instantiation shares with that builder.
#ifndef KORVU_CORE_COMPILE_COMPILE_HRC_H
#define KORVU_CORE_COMPILE_COMPILE_HRC_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"

typedef struct HrcNode_TAG* HrcNode_ptr;

// The tree of module instances under the module named root_name, one node per
// instance holding its sections as written. modules is the parser's list of
// MODULE nodes; of two modules with one name the later written one counts.
// The caller owns the returned tree (HrcNode_destroy_recur).
HrcNode_ptr Compile_hrc_from_parse_tree(KorvuEnv_ptr env, NodeMgr_ptr nmgr, node_ptr root_name,
                                        node_ptr modules);

// What a layer with its own hierarchy nodes and sections adds to the
// builder: the node of every instance, the sections of kinds the core does
// not know (false: unknown there too) and the variable types of kinds the
// core does not know that are plain types.
struct CompileHrcExtension {
  HrcNode_ptr (*create_node)(KorvuEnv_ptr env);
  bool (*add_section)(KorvuEnv_ptr env, HrcNode_ptr node, node_ptr section);
  bool (*is_plain_type)(int kind);
};
HrcNode_ptr Compile_hrc_from_parse_tree_extended(KorvuEnv_ptr env, NodeMgr_ptr nmgr,
                                                 node_ptr root_name, node_ptr modules,
                                                 const CompileHrcExtension* extension);

// Adds a module body (the parser's list of sections) to node and builds the
// nodes of the module instances it declares, looking their modules up in
// module_table (module name atom -> MODULE node); module_table may be null
// when the body declares no module instance.
void Compile_fill_hrc_from_mod_body(KorvuEnv_ptr env, NodeMgr_ptr nmgr, node_ptr sections,
                                    HrcNode_ptr node, hash_ptr module_table);

// Shared with module instantiation.

// Pairs the formal with the actual parameters of an instance and records
// both, in written order, in the instance's node; a count mismatch is
// reported as module instantiation reports it.
void compile_make_params_hrc(KorvuEnv_ptr env, node_ptr instance, node_ptr actuals,
                             node_ptr formals, HrcNode_ptr hrc);

// Splits an ASSIGN section into the node's init, next and invariant
// assignments, in written order.
void compile_add_assign_hrc(NodeMgr_ptr nmgr, HrcNode_ptr hrc, node_ptr section);

#endif
