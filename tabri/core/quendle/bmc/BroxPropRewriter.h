// The property rewriter of the SMT engines: monitor variables of a
// rewritten property live in a layer committed to the engine's SMT
// encoders as well, and only the scalar machine is built. Neither encoder
// is owned. The caller updates the original property
// (Prop_Rewriter_update_original_property) before destroying the rewriter.
#ifndef TABRI_CORE_QUENDLE_BMC_BROX_PROP_REWRITER_H
#define TABRI_CORE_QUENDLE_BMC_BROX_PROP_REWRITER_H

#include "korvu/core/prob/prop/PropRewriter_private.h"

typedef struct BroxEnc_TAG* BroxEnc_ptr;

struct BroxPropRewriter_TAG {
  Prop_Rewriter_TAG parent;
  BroxEnc_ptr brox;
  BroxEnc_ptr brox2;  // or null
};
typedef struct BroxPropRewriter_TAG* BroxPropRewriter_ptr;

#define BROX_PROP_REWRITER(x) (reinterpret_cast<BroxPropRewriter_ptr>(x))

// mode 0 rewrites only properties over inputs or next values; mode 1 turns
// LTL into an invariant problem. brox2 may be null.
BroxPropRewriter_ptr BroxPropRewriter_create(KorvuEnv_ptr env, Prop_ptr prop, int method, int mode,
                                             BroxEnc_ptr brox, BroxEnc_ptr brox2);
void brox_prop_rewriter_init(BroxPropRewriter_ptr self, KorvuEnv_ptr env, Prop_ptr prop, int method,
                             int mode, BroxEnc_ptr brox, BroxEnc_ptr brox2);
void brox_prop_rewriter_deinit(BroxPropRewriter_ptr self);
// The monitor layer leaves the encodings and, when it was needed, the
// symbol table.
void BroxPropRewriter_destroy(BroxPropRewriter_ptr self);

#endif
