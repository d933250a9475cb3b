// Names and contexts of contract expressions, and substitution in them.
#ifndef TESK_CORE_UTILS_TESK_NODE_H
#define TESK_CORE_UTILS_TESK_NODE_H

#include "korvu/core/node/node.h"

// The context of a dotted name, normalised; none for a plain name.
node_ptr TeskNode_pop_context(KorvuEnv_ptr env, node_ptr name);
// The name put in the context, normalised; a null context gives the name.
node_ptr TeskNode_concat_contexts(KorvuEnv_ptr env, node_ptr context, node_ptr name);
// The name put in the context at its innermost left end, with find_node
// only (no normalisation of the rest of the name).
node_ptr TeskNode_concat_contexts_without_normalization(KorvuEnv_ptr env, node_ptr context,
                                                        node_ptr name);
// Every empty context of the expression's names removed.
node_ptr TeskNode_remove_nil_context_from_expr(KorvuEnv_ptr env, node_ptr expr);
// The ATOM that ends a name, or none.
node_ptr Tesk_get_atom_from_symbol(node_ptr name);
// The expression with every occurrence of old (by identity) replaced by
// new; nodes are rebuilt only where a child changed.
node_ptr TeskNode_substitute(NodeMgr_ptr nmgr, node_ptr expr, node_ptr old, node_ptr repl);

#endif
