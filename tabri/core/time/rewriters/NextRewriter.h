// Replaces every next(e) of an expression by a monitor state variable that
// equals it, collecting the equations that define the monitors.
#ifndef TABRI_CORE_TIME_REWRITERS_NEXT_REWRITER_H
#define TABRI_CORE_TIME_REWRITERS_NEXT_REWRITER_H

#include "tabri/core/time/rewriters/BaseRewriter.h"

typedef struct NextRewriter_TAG* NextRewriter_ptr;
#define NEXT_REWRITER(x) (reinterpret_cast<NextRewriter_ptr>(x))

NextRewriter_ptr NextRewriter_create(KorvuEnv_ptr env, const char* name);
void NextRewriter_destroy(NextRewriter_ptr self);

// CONS(rewritten expression, G(equations)), or CONS(rewritten, null) when
// no equation was ever collected. The equations accumulate over the life of
// the rewriter. Monitors are declared in the layer and added to fh.
node_ptr NextRewriter_rewrite(NextRewriter_ptr self, node_ptr expr, FlatHierarchy_ptr fh,
                              SymbLayer_ptr layer);

#endif
