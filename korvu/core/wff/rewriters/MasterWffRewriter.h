// The master of the formula rewriters.
#ifndef KORVU_CORE_WFF_REWRITERS_MASTER_WFF_REWRITER_H
#define KORVU_CORE_WFF_REWRITERS_MASTER_WFF_REWRITER_H

#include "korvu/core/utils/Tuples.h"
#include "korvu/core/wff/rewriters/WffRewriterBase.h"

typedef struct MasterWffRewriter_TAG* MasterWffRewriter_ptr;
#define MASTER_WFF_REWRITER(x) (reinterpret_cast<MasterWffRewriter_ptr>(x))

MasterWffRewriter_ptr MasterWffRewriter_create(KorvuEnv_ptr env);
void MasterWffRewriter_destroy(MasterWffRewriter_ptr self);

// A new Pair (rewritten property, its property kind), or null for a
// null property. The monitors are declared in the layer of the table st and
// their constraints added to the flat hierarchy.
Pair_ptr MasterWffRewriter_rewrite_formula(MasterWffRewriter_ptr self, SymbTable_ptr st,
                                           WffRewriteMethod method,
                                           WffRewriterExpectedProperty kind, SymbLayer_ptr layer,
                                           FlatHierarchy_ptr outfh, node_ptr property,
                                           int spec_type, bool init_value, bool negate);
bool MasterWffRewriter_is_rewriting_needed(MasterWffRewriter_ptr self, SymbTable_ptr st,
                                           WffRewriterExpectedProperty kind, node_ptr expr,
                                           node_ptr context);

#endif
