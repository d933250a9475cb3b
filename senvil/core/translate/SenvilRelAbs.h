// The relational abstraction: a discretiser (SenvilTranslateFlow.h) for
// modes whose dynamics are linear with constant terms, x' = A x + b, but
// not those of a linear hybrid automaton. It over-approximates the flow
// from the eigen-decomposition of A; auxiliary terms become defines of the
// destination layer. Without an eigensolver in this build every call stops
// with the eigensystem's internal error.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_REL_ABS_H
#define SENVIL_CORE_TRANSLATE_SENVIL_REL_ABS_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SenvilRelAbs_TAG* SenvilRelAbs_ptr;

// The logarithm bounds cover [e^-l, e^m]; n full turns are covered by the
// phase constraint; num_sound is handed to the eigen-decomposition. The
// decomposition runs on the source side, with enc (an encoder over the
// source table, which must outlive the discretiser).
SenvilRelAbs_ptr SenvilRelAbs_create(KorvuEnv_ptr src, KorvuEnv_ptr dst, BroxEnc_ptr enc,
                                     SymbLayer_ptr layer, node_ptr delta, int l, int m, int n,
                                     bool num_sound);
void SenvilRelAbs_destroy(SenvilRelAbs_ptr self);

#endif
