// The parametric expression nodes the kyv reader builds: iteration ranges,
// parametric contract headers, parametric refining elements, iterative
// operators and guarded ports. The checks are called before a node is taken
// apart; a node of the wrong shape is a broken tree, never user input.
#ifndef TESK_CORE_PARAM_PARAM_NODES_H
#define TESK_CORE_PARAM_PARAM_NODES_H

#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct MasterPrinter_TAG* MasterPrinter_ptr;

// TESK_PARAM_REFINEDBY_BODY(reference or CONS(reference, guard), range), shared.
node_ptr ParamNodes_create_refinedby_body(NodeMgr_ptr nmgr, node_ptr reference, node_ptr range,
                                          node_ptr guard);
// TESK_PARAM_PORT(declaration, guard), shared.
node_ptr ParamNodes_create_param_port(NodeMgr_ptr nmgr, node_ptr declaration, node_ptr guard);

// CONS(name, CONS(CONS(index variable, guard), range)); index variable and
// range present together.
void ParamNodes_check_param_contract_header_instance(node_ptr header);
// CONS(LT or LE (lo, i), LT or LE (i, hi)).
void ParamNodes_check_cons_iteration_bound_instance(node_ptr range);
// TESK_COUNT_ITERATOR, TESK_BIG_OR or TESK_BIG_AND (body, range).
void ParamNodes_check_iterative_node_instance(node_ptr iterative);
// TESK_PARAM_REFINEDBY_BODY(reference, range, for clause or nil).
void ParamNodes_check_param_refinedby_body_instance(node_ptr body);
// The declaration of a TESK_PARAM_PORT node.
node_ptr ParamNodes_check_param_port_instance(node_ptr port);
// Whether n is a for clause, CONS(list of ranges, nil), as refinements may
// carry.
bool ParamNodes_is_for_clause(node_ptr n);

// "CONTRACT name [i] (forall i, lo <= i < hi) if (guard)", no line break.
void ParamNodes_print_param_contract_head(KorvuEnv_ptr env, node_ptr header,
                                          MasterPrinter_ptr printer, FILE* out);

#endif
