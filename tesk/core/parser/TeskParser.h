// Reading kyv contract models: a whole contract model, one formula,
// a list of property names or a list of parameter assignments, from a file
// (through the preprocessors of "pp_list" when it is set), standard input
// or a string. All operations answer 0 on success, 1 on failure; a
// successful read sets *tree to the tree it read, a failed one to null.
// The tree's nodes belong to env's node manager.
//
// The scanner and parser are process-wide: one read at a time, never from
// inside another read.
#ifndef TESK_CORE_PARSER_TESK_PARSER_H
#define TESK_CORE_PARSER_TESK_PARSER_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// The tree of a contract model is cons(requires node or nil, components);
// the other reads give the formula, the names or the assignments.
//
// path null: standard input. one_formula: read a single formula.
int TeskParser_ReadKYVFromFile(KorvuEnv_ptr env, const char* path, bool one_formula,
                               node_ptr* tree);
int TeskParser_ReadKYVFromString(KorvuEnv_ptr env, const char* text, bool one_formula,
                                 node_ptr* tree);
int TeskParser_ReadPropIdsFromString(KorvuEnv_ptr env, const char* text, node_ptr* tree);
int TeskParser_ReadParamAssignmentsFromString(KorvuEnv_ptr env, const char* text, node_ptr* tree);
int TeskParser_ReadParamAssignmentFromFile(KorvuEnv_ptr env, const char* path, node_ptr* tree);

#endif
