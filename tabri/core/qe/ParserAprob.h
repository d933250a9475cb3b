// The abstraction-problem reader: variable sections, predicate and mirror
// declarations and one formula after ABSTRACT whose quantifiers are to be
// eliminated.
//
// A problem is the cons chain (variable sections . (predicates . (mirrors .
// formula))). Every list comes newest first: the last VAR section leads,
// and within a section the last declaration. Nodes belong to the node
// manager of the environment; the caller owns nothing to free.
#ifndef TABRI_CORE_QE_PARSER_APROB_H
#define TABRI_CORE_QE_PARSER_APROB_H

#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// 0 when the problem was read into *problem, 1 otherwise (after the
// report). in null: the environment's input stream. A scanner error ends
// in the error manager's "Parser error" at the caller's recovery point.
int ParserAprob_parse_from_file(KorvuEnv_ptr env, node_ptr* problem, FILE* in);
// The same over a text.
int ParserAProb_parse_from_string(KorvuEnv_ptr env, node_ptr* problem, const char* text);

node_ptr aprob_make_abstraction_problem(NodeMgr_ptr nodes, node_ptr vars, node_ptr preds,
                                        node_ptr mirrors, node_ptr formula);
node_ptr aprob_get_vars(node_ptr problem);
node_ptr aprob_get_preds(node_ptr problem);
node_ptr aprob_get_mirrors(node_ptr problem);
node_ptr aprob_get_problem(node_ptr problem);

// The parser's result slot: where the grammar stores the problem.
void parser_aprob_set_global_parser(node_ptr* slot);
void parser_aprob_reset_global_parser();
void parser_aprob_set_global_parser_result(node_ptr problem);
node_ptr parser_aprob_get_global_parser();

// PRED (EQDEF (name, expr), 0), both with the line; without a name, the
// expression printed between double quotes names it.
node_ptr korvu_make_pred(node_ptr expr, node_ptr name, int line);

#endif
