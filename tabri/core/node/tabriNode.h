// The extended language's node package (printers and normaliser) and its
// predicate nodes: PRED(EQDEF(name, expression), NUMBER(time)).
#ifndef TABRI_CORE_NODE_TABRI_NODE_H
#define TABRI_CORE_NODE_TABRI_NODE_H

#include "korvu/core/node/node.h"

// The printers, then the normaliser; quit removes them in reverse order.
void TabriNodePkg_init(KorvuEnv_ptr env);
void TabriNodePkg_quit(KorvuEnv_ptr env);

// A predicate node, hash-consed: equal predicates are the same node. With
// no name the name is DOT(null, ATOM(the expression's infix text)).
node_ptr pred_create(KorvuEnv_ptr env, node_ptr name, node_ptr expr, int time);
node_ptr pred_get_eqdef(node_ptr pred);
node_ptr pred_get_name(node_ptr pred);
node_ptr pred_get_expr(node_ptr pred);
int pred_get_time(node_ptr pred);

#endif
