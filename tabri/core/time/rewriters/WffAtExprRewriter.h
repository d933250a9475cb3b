// The formula rewriter of the extended layer: properties with
// at-expressions get monitors for them before the core rewriting.
#ifndef TABRI_CORE_TIME_REWRITERS_WFF_AT_EXPR_REWRITER_H
#define TABRI_CORE_TIME_REWRITERS_WFF_AT_EXPR_REWRITER_H

#include "korvu/core/wff/rewriters/WffRewriterBase.h"

typedef struct WffAtExprRewriter_TAG* WffAtExprRewriter_ptr;
#define WFF_AT_EXPR_REWRITER(x) (reinterpret_cast<WffAtExprRewriter_ptr>(x))

// Puts this rewriter in place of the core one among the environment's
// formula rewriters.
void WffAtExprRewriterPkg_init(KorvuEnv_ptr env);
void WffAtExprRewriterPkg_quit(KorvuEnv_ptr env);

NodeWalker_ptr WffAtExprRewriter_create(KorvuEnv_ptr env);
void wff_at_expr_rewriter_init(WffAtExprRewriter_ptr self, KorvuEnv_ptr env);
void WffAtExprRewriter_destroy(NodeWalker_ptr self);
void wff_at_expr_rewriter_deinit(WffAtExprRewriter_ptr self);

#endif
