// An asynchronous network of hybrid processes discretised into an
// asynchronous network of discrete processes over real variables: every
// step of a process is either a discrete transition (no time passes) or a
// timed one, labelled with the timed event value, in which time advances by
// delta >= 0 and the continuous variables move with the flow of the current
// mode. Global time makes all processes take their timed steps together
// with one delta; local time gives every process a clock of its own, equal
// to the others' only where they synchronise.
//
// A translation (SenvilTranslateBase) with its own destination environment;
// the destination model is a SenvilNetworkDiscAsync. Dynamics it cannot
// discretise, unsupported sections and property types are refused through
// the source environment's error manager.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_HYB2DISC_H
#define SENVIL_CORE_TRANSLATE_SENVIL_HYB2DISC_H

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SenvilHyb2Disc_TAG* SenvilHyb2Disc_ptr;
typedef struct SenvilNetworkHybridAsync_TAG* SenvilNetworkHybridAsync_ptr;
typedef struct SenvilHyb2DiscOpt_TAG* SenvilHyb2DiscOpt_ptr;

#define SENVIL_HYB2DISC(x) (reinterpret_cast<SenvilHyb2Disc_ptr>(x))

// The options are copied; the source environment gets the Boolean and BDD
// encodings of its model when it has none.
SenvilHyb2Disc_ptr SenvilHyb2Disc_create(KorvuEnv_ptr src_env, SenvilNetworkHybridAsync_ptr net,
                                         SenvilHyb2DiscOpt_ptr options);
void SenvilHyb2Disc_destroy(SenvilHyb2Disc_ptr self);
// The define of a local-time discretisation that holds where the clocks of
// all processes agree (a node of env's node manager).
node_ptr SenvilHyb2Disc_sync_state_symbol(KorvuEnv_ptr env);
SenvilNetworkHybridAsync_ptr SenvilHyb2Disc_get_src_net(SenvilHyb2Disc_ptr self);
// The SMT encoder over the source symbol table, the translation's.
BroxEnc_ptr SenvilHyb2Disc_get_menc(SenvilHyb2Disc_ptr self);

#endif
