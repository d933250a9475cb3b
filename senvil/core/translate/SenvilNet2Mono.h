// A synchronous network of discrete processes made one expression state
// machine (SexpFsm) in a destination environment of its own: the
// synchronous product of the processes' machines or, with disjunctive
// partitioning, one disjunct per global move of the synchronisation vector.
// A translation (SenvilTranslateBase); sections no translation handles are
// internal errors naming "NET2MONO".
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_NET2MONO_H
#define SENVIL_CORE_TRANSLATE_SENVIL_NET2MONO_H

#include "korvu/core/utils/Olist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilNet2Mono_TAG* SenvilNet2Mono_ptr;
typedef struct SenvilNetworkDiscSync_TAG* SenvilNetworkDiscSync_ptr;
typedef struct SenvilNet2MonoOpt_TAG* SenvilNet2MonoOpt_ptr;

#define SENVIL_NET2MONO(x) (reinterpret_cast<SenvilNet2Mono_ptr>(x))

// The options and the vector (already in the network's environment, or
// null) are copied.
SenvilNet2Mono_ptr SenvilNet2Mono_create(KorvuEnv_ptr src_env, SenvilNetworkDiscSync_ptr net,
                                         SenvilNet2MonoOpt_ptr options, Olist_ptr sync_vector);
void SenvilNet2Mono_destroy(SenvilNet2Mono_ptr self);

#endif
