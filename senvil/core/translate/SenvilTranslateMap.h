// Translation maps: for one translation, which destination object stands for
// which source object, in both directions, for three kinds of object:
// symbols (expression nodes), properties and traces. A composed map chains
// the maps of several translations; its own tables cache the chained
// lookups.
//
// Ownership: a map owns its tables only; keys and values belong to the node
// manager, the property databases or the translations. A composed map does
// not own the maps it chains. Vectors and plain maps returned as new are the
// caller's.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_MAP_H
#define SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_MAP_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/Vector.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilTranslateMap_TAG* SenvilTranslateMap_ptr;
typedef struct SenvilTranslateCompMap_TAG* SenvilTranslateCompMap_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct Trace_TAG* Trace_ptr;

#define SENVIL_TRANSLATE_MAP(x) (reinterpret_cast<SenvilTranslateMap_ptr>(x))
#define SENVIL_TRANSLATE_COMP_MAP(x) (reinterpret_cast<SenvilTranslateCompMap_ptr>(x))

// Object kinds: each selects one pair of tables.
enum { SENVIL_MAP_SYMBOL = 0, SENVIL_MAP_PROP = 1, SENVIL_MAP_TRACE = 2 };

SenvilTranslateMap_ptr SenvilTranslateMap_create();
void SenvilTranslateMap_destroy(SenvilTranslateMap_ptr self);

// A later pair for the same key replaces the earlier one.
void SenvilTranslateMap_add_symb_bijection(SenvilTranslateMap_ptr self, node_ptr src, node_ptr dst);
void SenvilTranslateMap_add_prop_bijection(SenvilTranslateMap_ptr self, Prop_ptr src, Prop_ptr dst);
void SenvilTranslateMap_add_trace_bijection(SenvilTranslateMap_ptr self, Trace_ptr src,
                                            Trace_ptr dst);
void SenvilTranslateMap_remove_symb_bijection(SenvilTranslateMap_ptr self, node_ptr src,
                                              node_ptr dst);

// The image (or preimage); null when there is none.
node_ptr SenvilTranslateMap_get_dst_symbol(SenvilTranslateMap_ptr self, node_ptr src);
Prop_ptr SenvilTranslateMap_get_dst_prop(SenvilTranslateMap_ptr self, Prop_ptr src);
Trace_ptr SenvilTranslateMap_get_dst_trace(SenvilTranslateMap_ptr self, Trace_ptr src);
node_ptr SenvilTranslateMap_get_src_symbol(SenvilTranslateMap_ptr self, node_ptr dst);
Prop_ptr SenvilTranslateMap_get_src_prop(SenvilTranslateMap_ptr self, Prop_ptr dst);
Trace_ptr SenvilTranslateMap_get_src_trace(SenvilTranslateMap_ptr self, Trace_ptr dst);

// The expression with every mapped symbol replaced by its image, ported
// into the destination environment.
node_ptr SenvilTranslateMap_trans_expr(SenvilTranslateMap_ptr self, KorvuEnv_ptr src_env,
                                       KorvuEnv_ptr dst_env, node_ptr expr);
// A new vector of the keys of the kind's forward table (its values with
// values set).
Vector_ptr SenvilTranslateMap_get_obj_vec(SenvilTranslateMap_ptr self, int kind, bool values);
// A new plain map holding, for every key of the forward tables, the image
// the map gives it: a composed map flattened.
SenvilTranslateMap_ptr SenvilTranslateMap_copy_assoc(SenvilTranslateMap_ptr self);
// "source\t\t" on the source's error stream, "destination\n" on the
// destination's, per symbol pair.
void SenvilTranslateMap_print_symbol_map(SenvilTranslateMap_ptr self, KorvuEnv_ptr src_env,
                                         KorvuEnv_ptr dst_env);

// The list (of SenvilTranslateMap_ptr, chain order) is copied.
SenvilTranslateCompMap_ptr SenvilTranslateCompMap_create(Olist_ptr maps);
void SenvilTranslateCompMap_destroy(SenvilTranslateCompMap_ptr self);
// Empties the caches and fills the forward ones with every object of the
// first map that survives the whole chain.
void SenvilTranslateCompMap_update(SenvilTranslateCompMap_ptr self);

#endif
