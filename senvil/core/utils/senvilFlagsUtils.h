// Fresh Boolean variables ("flags") naming conjuncts or modes, and the
// copying and release of lists of synchronisation vectors (an Olist of
// vectors, each an Olist of Pair (process name, condition)).
#ifndef SENVIL_CORE_UTILS_SENVIL_FLAGS_UTILS_H
#define SENVIL_CORE_UTILS_SENVIL_FLAGS_UTILS_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/assoc.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;

// Declares in the layer a fresh Boolean variable named after base as a
// state (VAR), frozen (FROZENVAR) or input (IVAR) variable; any other kind
// is an internal error.
node_ptr sen_vil_flags_utils_declare_flag_with_name(SymbTable_ptr st, SymbLayer_ptr layer,
                                                    const char* base, int kind);
// One flag per conjunct, left to right, stored in the map under the
// conjunct (a repeated conjunct keeps its later flag).
void sen_vil_flags_utils_declare_flag_for_conjunction(SymbTable_ptr st, SymbLayer_ptr layer,
                                                      node_ptr formula, hash_ptr flags,
                                                      const char* base, int kind);
// The same for the machine's init, trans and invar, in this order.
void sen_vil_flags_utils_declare_flag_for_fsm(SymbTable_ptr st, SymbLayer_ptr layer,
                                              SexpFsm_ptr fsm, hash_ptr flags, const char* base,
                                              int kind);

// New lists and pairs over the same nodes; the caller owns the copy.
Olist_ptr sen_vil_utils_copy_sync_vector(Olist_ptr vectors);
// Frees every pair and list; null is fine.
void sen_vil_utils_destroy_sync_vector(Olist_ptr vectors);

#endif
