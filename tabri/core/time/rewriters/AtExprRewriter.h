// Replaces each at-expression of a property (e1 @F~ e2: the value of e1 at
// the next point where e2 holds; e1 @O~ e2: at the last point where it
// held) by a monitor state variable, with the LTL condition under which the
// monitor holds that value.
#ifndef TABRI_CORE_TIME_REWRITERS_AT_EXPR_REWRITER_H
#define TABRI_CORE_TIME_REWRITERS_AT_EXPR_REWRITER_H

#include "tabri/core/time/rewriters/NextRewriter.h"

typedef struct AtExprRewriter_TAG* AtExprRewriter_ptr;
#define AT_EXPR_REWRITER(x) (reinterpret_cast<AtExprRewriter_ptr>(x))

AtExprRewriter_ptr AtExprRewriter_create(KorvuEnv_ptr env);
void AtExprRewriter_destroy(AtExprRewriter_ptr self);

// CONS(rewritten expression, condition); the condition may be null or TRUE
// when there was nothing to define. Monitors are declared in the layer and
// added to fh.
node_ptr AtExprRewriter_rewrite(AtExprRewriter_ptr self, node_ptr expr, FlatHierarchy_ptr fh,
                                SymbLayer_ptr layer);
// Whether expr holds an at-expression; stops at the first one. The nodes
// found without one are kept for the next search, until the rewriter's
// memo changes or AtExprRewriter_forget_searches is called: a caller calls
// it before a node searched may be freed.
bool AtExprRewriter_is_rewriting_needed(AtExprRewriter_ptr self, node_ptr expr);
void AtExprRewriter_forget_searches(AtExprRewriter_ptr self);

#endif
