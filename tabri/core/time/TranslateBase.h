// A model translation: turns a source model into a destination model on
// first demand, and translates properties into, and traces back out of, the
// destination model. Subclasses set the three abstract operations; calling
// one that is not set raises an internal error.
#ifndef TABRI_CORE_TIME_TRANSLATE_BASE_H
#define TABRI_CORE_TIME_TRANSLATE_BASE_H

#include "korvu/core/utils/EnvObject.h"

typedef struct TranslateBase_TAG* TranslateBase_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;

#define TRANSLATE_BASE(x) (reinterpret_cast<TranslateBase_ptr>(x))

// The caller's (TranslateBase_destroy). Both models belong to the subclass.
TranslateBase_ptr TranslateBase_create(KorvuEnv_ptr env, void* src_model);
void TranslateBase_destroy(TranslateBase_ptr self);

// Runs the translation unless it ran already.
void TranslateBase_translate(TranslateBase_ptr self);
// A new property over the destination model (the caller's); auxiliary
// symbols are declared in the layer.
Prop_ptr TranslateBase_trans_property(TranslateBase_ptr self, Prop_ptr prop, SymbLayer_ptr layer);
// A new trace of the source model (the caller's).
Trace_ptr TranslateBase_trans_trace(TranslateBase_ptr self, Trace_ptr trace);
// The destination model, translating on first use; null when the
// translation produced nothing.
void* TranslateBase_get_dst_model(TranslateBase_ptr self);
void* TranslateBase_get_src_model(TranslateBase_ptr self);

#endif
