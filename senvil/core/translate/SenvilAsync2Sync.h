// Asynchronous networks of discrete processes made synchronous: every
// process moves at every step, a process not taking part takes the stutter
// event value and keeps its state, and one global constraint over the event
// variables (on the main process's transitions) encodes the
// synchronisations and the interleaving or step semantics.
// SenvilAsync2Stutter makes the same stuttering extension but keeps the
// network asynchronous with its synchronisations.
//
// Both are translations (SenvilTranslateBase) with their own destination
// environment; the destination model is a SenvilNetworkDiscSync (a
// SenvilNetworkDiscAsync for the stuttering one). Sections no translation
// handles are internal errors naming "ASYNC2SYNC"; property types other
// than LTL and invariants are refused ("Unhandled property type\n").
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_ASYNC2SYNC_H
#define SENVIL_CORE_TRANSLATE_SENVIL_ASYNC2SYNC_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilAsync2Sync_TAG* SenvilAsync2Sync_ptr;
typedef struct SenvilAsync2Stutter_TAG* SenvilAsync2Stutter_ptr;
typedef struct SenvilNetworkDiscAsync_TAG* SenvilNetworkDiscAsync_ptr;
typedef struct SenvilAsync2SyncOpt_TAG* SenvilAsync2SyncOpt_ptr;

#define SENVIL_ASYNC2SYNC(x) (reinterpret_cast<SenvilAsync2Sync_ptr>(x))
#define SENVIL_ASYNC2STUTTER(x) (reinterpret_cast<SenvilAsync2Stutter_ptr>(x))

// The options are copied.
SenvilAsync2Sync_ptr SenvilAsync2Sync_create(KorvuEnv_ptr src_env, SenvilNetworkDiscAsync_ptr net,
                                             SenvilAsync2SyncOpt_ptr options);
void SenvilAsync2Sync_destroy(SenvilAsync2Sync_ptr self);
SenvilAsync2Stutter_ptr SenvilAsync2Stutter_create(KorvuEnv_ptr src_env,
                                                   SenvilNetworkDiscAsync_ptr net,
                                                   SenvilAsync2SyncOpt_ptr options);
void SenvilAsync2Stutter_destroy(SenvilAsync2Stutter_ptr self);

// The global constraint over the destination event variables (named
// dst_event in each process).
node_ptr SenvilAsync2Sync_encode_sync(SenvilAsync2Sync_ptr self, node_ptr dst_event);
// A new vector over the destination: every pair ported, and each disjunct
// completed with the stuttering of the processes it does not list. The
// caller's (sen_vil_utils_destroy_sync_vector).
Olist_ptr SenvilAsync2Sync_translate_sync_vec(SenvilAsync2Sync_ptr self, Olist_ptr vector);

#endif
