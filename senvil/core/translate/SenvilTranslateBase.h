// The hybrid translations: each reads a source model living in a source
// environment and builds a destination model in a destination environment
// it creates and owns, recording in its map (SenvilTranslateMap) which
// destination symbol and property stands for which source one.
// SenvilTranslateComp chains translations into one.
//
// Calling order: create, translate once (or let the first get_dst_model run
// it), then trans_prop per property and map lookups; destroy. Errors inside
// translate or trans_prop leave through the source environment's error
// manager (to the caller's recovery point); the object stays destroyable.
//
// Ownership: a translation owns its options copy, its map, its destination
// model and environment, and the destination properties it created that no
// destination database holds. The source environment and model stay the
// caller's. A composition owns neither its members nor their models.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_BASE_H
#define SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_BASE_H

#include "korvu/core/utils/Olist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct cmp_struct* cmp_struct_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct SenvilTranslateBase_TAG* SenvilTranslateBase_ptr;
typedef struct SenvilTranslateComp_TAG* SenvilTranslateComp_ptr;
typedef struct SenvilTranslateMap_TAG* SenvilTranslateMap_ptr;
typedef struct SenvilTranslateOpt_TAG* SenvilTranslateOpt_ptr;

#define SENVIL_TRANSLATE_BASE(x) (reinterpret_cast<SenvilTranslateBase_ptr>(x))
#define SENVIL_TRANSLATE_COMP(x) (reinterpret_cast<SenvilTranslateComp_ptr>(x))

// A base translation with its own destination environment; every abstract
// operation stops with an internal error.
SenvilTranslateBase_ptr SenvilTranslateBase_create(KorvuEnv_ptr src_env, void* src_model,
                                                   SenvilTranslateOpt_ptr options);
// Any translation, through its finalize operation.
void SenvilTranslateBase_destroy(SenvilTranslateBase_ptr self);

void SenvilTranslateBase_translate(SenvilTranslateBase_ptr self);
// The destination property (a property already translated comes from the
// map).
Prop_ptr SenvilTranslateBase_trans_prop(SenvilTranslateBase_ptr self, Prop_ptr prop);
Trace_ptr SenvilTranslateBase_trans_trace(SenvilTranslateBase_ptr self, Trace_ptr trace);
// Translates first when the destination model is not built yet.
void* SenvilTranslateBase_get_dst_model(SenvilTranslateBase_ptr self);
KorvuEnv_ptr SenvilTranslateBase_get_src_env(SenvilTranslateBase_ptr self);
void* SenvilTranslateBase_get_src_model(SenvilTranslateBase_ptr self);
KorvuEnv_ptr SenvilTranslateBase_get_dst_env(SenvilTranslateBase_ptr self);
cmp_struct_ptr SenvilTranslateBase_get_dst_cmps(SenvilTranslateBase_ptr self);
SenvilTranslateOpt_ptr SenvilTranslateBase_get_opt(SenvilTranslateBase_ptr self);
SenvilTranslateMap_ptr SenvilTranslateBase_get_map(SenvilTranslateBase_ptr self);
// Whether the destination over-approximates the source.
bool SenvilTranslateBase_is_dst_abstract(SenvilTranslateBase_ptr self);

// The translations (a non-empty list, first to last) composed; the list is
// copied, and the members must have been translated already.
SenvilTranslateComp_ptr SenvilTranslateComp_create(Olist_ptr translations);
void SenvilTranslateComp_destroy(SenvilTranslateComp_ptr self);
// At the first member.
Oiter SenvilTranslateComp_get_trans_list_iter(SenvilTranslateComp_ptr self);

#endif
