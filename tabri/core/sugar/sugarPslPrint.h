// The text of a PSL expression, as the Sugar automata use it for the names
// of their literals.
//
// Ownership: every text is a new string the caller releases (MMfree).
// Failure: an operator with no text prints its message on the error stream
// and ends the caller's work through the error manager (status 1).
#ifndef TABRI_CORE_SUGAR_SUGAR_PSL_PRINT_H
#define TABRI_CORE_SUGAR_SUGAR_PSL_PRINT_H

#include "korvu/core/parser/psl/pslNode.h"

typedef struct StreamMgr_TAG* StreamMgr_ptr;

// Null for a null expression.
char* psl_node_sprint_expr(KorvuEnv_ptr env, PslNode_ptr psl);
char* psl_sprint_op(KorvuEnv_ptr env, int kind, bool spaced);
void psl_node_sprint_id_recur(KorvuEnv_ptr env, char** text, PslNode_ptr id);
// Replaces *text (a heap string) by its concatenation with more.
void util_stringprint(char** text, const char* more);

#endif
