// Reading kyv contract models: a whole contract model, one formula,
// a list of property names or a list of parameter assignments, from a file
// (through the preprocessors of "pp_list" when it is set), standard input
// or a string. A successful read leaves the tree in tesk_parsed, valid
// until the next read. All operations answer 0 on success, 1 on failure.
//
// The scanner and parser are process-wide: one read at a time, never from
// inside another read.
#ifndef TESK_CORE_PARSER_TESK_PARSER_H
#define TESK_CORE_PARSER_TESK_PARSER_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// path null: standard input. one_formula: read a single formula.
int TeskParser_ReadKYVFromFile(KorvuEnv_ptr env, const char* path, bool one_formula);
int TeskParser_ReadKYVFromString(KorvuEnv_ptr env, const char* text, bool one_formula);
int TeskParser_ReadPropIdsFromString(KorvuEnv_ptr env, const char* text);
int TeskParser_ReadParamAssignmentsFromString(KorvuEnv_ptr env, const char* text);
int TeskParser_ReadParamAssignmentFromFile(KorvuEnv_ptr env, const char* path);

// The tree of the last successful read: for a contract model cons(requires
// node or nil, components); else the formula, names or assignments.
extern node_ptr tesk_parsed;

#endif
