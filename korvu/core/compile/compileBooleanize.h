// Booleanization: expressions over finite-domain, Boolean and word
// variables become equivalent Boolean expressions over the bits of the
// Boolean encoding.
#ifndef KORVU_CORE_COMPILE_COMPILE_BOOLEANIZE_H
#define KORVU_CORE_COMPILE_COMPILE_BOOLEANIZE_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;

// With a determinization layer, non-deterministic values are resolved by
// fresh Boolean variables declared in it.
node_ptr Compile_expr2bexpr(BddEnc_ptr enc, SymbLayer_ptr det_layer, node_ptr expr);
node_ptr Compile_detexpr2bexpr(BddEnc_ptr enc, node_ptr expr);
// A NEXT of, or a plain, CONS/AND list of constraints, conjoined.
node_ptr Compile_detexpr2bexpr_list(BddEnc_ptr enc, node_ptr expr);

// Whether the expression can be booleanized; with word_unbooleanizable
// word variables count as not booleanizable. The cache may be null.
bool Compile_is_expr_booleanizable(SymbTable_ptr st, node_ptr expr, bool word_unbooleanizable,
                                   hash_ptr cache);

#endif
