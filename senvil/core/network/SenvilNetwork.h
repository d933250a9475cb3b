// Networks of processes read from a zemo model: one process per instance
// of the main module, plus at most one unnamed (main) process. Asynchronous
// networks keep the synchronisations between their named processes and the
// matrix built from them (SenvilNetworkMatrix); hybrid processes carry a
// symbolic automaton, discrete ones a state machine.
//
// Ownership: a network owns its processes, its synchronisation list and its
// matrix; a process owns its variable sets and its automaton or machine.
// Names, events and expressions belong to the node manager. Every Set and
// Olist returned as "new" is the caller's; vectors are freed with
// sen_vil_utils_destroy_sync_vector. Queries naming a process outside the
// matrix fail the command with an error naming it.
#ifndef SENVIL_CORE_NETWORK_SENVIL_NETWORK_H
#define SENVIL_CORE_NETWORK_SENVIL_NETWORK_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"
#include "senvil/core/network/SenvilNetworkProcess.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilNetwork_TAG* SenvilNetwork_ptr;
typedef struct SenvilNetworkAsync_TAG* SenvilNetworkAsync_ptr;
typedef struct SenvilNetworkHybridAsync_TAG* SenvilNetworkHybridAsync_ptr;
typedef struct SenvilNetworkDiscAsync_TAG* SenvilNetworkDiscAsync_ptr;
typedef struct SenvilNetworkSync_TAG* SenvilNetworkSync_ptr;
typedef struct SenvilNetworkDiscSync_TAG* SenvilNetworkDiscSync_ptr;
typedef struct SenvilNetworkMatrix_TAG* SenvilNetworkMatrix_ptr;

#define SENVIL_NETWORK(x) (reinterpret_cast<SenvilNetwork_ptr>(x))
#define SENVIL_NETWORK_ASYNC(x) (reinterpret_cast<SenvilNetworkAsync_ptr>(x))
#define SENVIL_NETWORK_HYBRID_ASYNC(x) (reinterpret_cast<SenvilNetworkHybridAsync_ptr>(x))
#define SENVIL_NETWORK_DISC_ASYNC(x) (reinterpret_cast<SenvilNetworkDiscAsync_ptr>(x))
#define SENVIL_NETWORK_SYNC(x) (reinterpret_cast<SenvilNetworkSync_ptr>(x))
#define SENVIL_NETWORK_DISC_SYNC(x) (reinterpret_cast<SenvilNetworkDiscSync_ptr>(x))

// Process filters.
enum { SENVIL_NET_NAMED = 1, SENVIL_NET_MAIN = 2, SENVIL_NET_ALL = 3 };
// Synchronisation filters: bit 1 strong (SYNC), bit 2 weak (WEAK).
enum { SENVIL_SYNC_STRONG = 1, SENVIL_SYNC_WEAK = 2, SENVIL_SYNC_ALL = 3 };

SenvilNetwork_ptr SenvilNetwork_create(KorvuEnv_ptr env);
void SenvilNetwork_destroy(SenvilNetwork_ptr self);
// A null name finds the main process; null when there is no such process.
SenvilNetworkProcess_ptr SenvilNetwork_find_process_by_name(SenvilNetwork_ptr self, node_ptr name);
// The network takes the process; a later one of the same name is found
// by name, both are iterated.
void SenvilNetwork_add_process(SenvilNetwork_ptr self, SenvilNetworkProcess_ptr process);
int SenvilNetwork_get_proc_count(SenvilNetwork_ptr self);
bool SenvilNetwork_has_main(SenvilNetwork_ptr self);
int SenvilNetwork_get_children_count(SenvilNetwork_ptr self);
// Whether some process constrains variables it does not own (frozen
// variables aside).
bool SenvilNetwork_has_shared_behaviors(SenvilNetwork_ptr self);

typedef struct SenvilNetworkIter_TAG {
  SenvilNetwork_ptr network;
  int filter;
  Oiter position;
} SenvilNetworkIter;

SenvilNetworkIter SenvilNetworkIter_get_first(SenvilNetwork_ptr self, int filter);
bool SenvilNetworkIter_is_end(SenvilNetworkIter iter);
SenvilNetworkIter SenvilNetworkIter_get_next(SenvilNetworkIter iter);
SenvilNetworkProcess_ptr SenvilNetworkIter_get_proc(SenvilNetworkIter iter);
SenvilNetworkProcHybrid_ptr SenvilNetworkHybridAsyncIter_get_proc(SenvilNetworkIter iter);
SenvilNetworkProcDisc_ptr SenvilNetworkDiscAsyncIter_get_proc(SenvilNetworkIter iter);

SenvilNetworkAsync_ptr SenvilNetworkAsync_create(KorvuEnv_ptr env, node_ptr event_symbol);
void SenvilNetworkAsync_destroy(SenvilNetworkAsync_ptr self);
SenvilNetworkHybridAsync_ptr SenvilNetworkHybridAsync_create(KorvuEnv_ptr env,
                                                             node_ptr event_symbol);
void SenvilNetworkHybridAsync_destroy(SenvilNetworkHybridAsync_ptr self);
SenvilNetworkDiscAsync_ptr SenvilNetworkDiscAsync_create(KorvuEnv_ptr env, node_ptr event_symbol);
void SenvilNetworkDiscAsync_destroy(SenvilNetworkDiscAsync_ptr self);

node_ptr SenvilNetworkAsync_get_event_symbol(SenvilNetworkAsync_ptr self);
// Appends a SYNC or WEAK node; the matrix is rebuilt now when asked to,
// else at the next SenvilNetworkAsync_update_matrix.
void SenvilNetworkAsync_add_sync(SenvilNetworkAsync_ptr self, node_ptr sync, bool update_now);
void SenvilNetworkAsync_update_matrix(SenvilNetworkAsync_ptr self);
SenvilNetworkMatrix_ptr SenvilNetworkAsync_get_matrix(SenvilNetworkAsync_ptr self);
node_ptr SenvilNetworkAsync_get_proc_event_var(SenvilNetworkAsync_ptr self,
                                               SenvilNetworkProcess_ptr process);
node_ptr SenvilNetworkAsync_get_proc_event_var_by_name(SenvilNetworkAsync_ptr self, node_ptr name);
Set_t SenvilNetworkAsync_get_event_vars(SenvilNetworkAsync_ptr self);
// All events of the process's event variable, and those no other process
// synchronises with.
Set_t SenvilNetworkAsync_get_proc_alphabet(SenvilNetworkAsync_ptr self,
                                           SenvilNetworkProcess_ptr process);
Set_t SenvilNetworkAsync_get_local_alphabet(SenvilNetworkAsync_ptr self,
                                            SenvilNetworkProcess_ptr process);
node_ptr SenvilNetworkAsync_lookup_shared_event(SenvilNetworkAsync_ptr self, node_ptr p1_name,
                                                node_ptr event, node_ptr p2_name);
Set_t SenvilNetworkAsync_get_neighbor_processes_name(SenvilNetworkAsync_ptr self, node_ptr name);
Set_t SenvilNetworkAsync_get_neighbor_processes(SenvilNetworkAsync_ptr self, node_ptr name);
node_ptr SenvilNetworkAsync_get_shared_vars_eq(SenvilNetworkAsync_ptr self, node_ptr p1_name,
                                               node_ptr event, int time1, node_ptr p2_name,
                                               int time2);
// Unreachable for networks but the discrete ones.
Olist_ptr SenvilNetworkAsync_get_disj_events(SenvilNetworkAsync_ptr self);

typedef struct SenvilSyncIter_TAG {
  Oiter position;
  int filter;
} SenvilSyncIter;

SenvilSyncIter SenvilSyncIter_get_first(SenvilNetworkAsync_ptr self, int filter);
bool SenvilSyncIter_is_end(SenvilSyncIter iter);
SenvilSyncIter SenvilSyncIter_get_next(SenvilSyncIter iter);
node_ptr SenvilSyncIter_get_sync(SenvilSyncIter iter);

// The process's transition under ev = event, under ev in events, and over
// its local alphabet.
node_ptr SenvilNetworkDiscAsync_get_simpl_trans(SenvilNetworkDiscAsync_ptr self,
                                                SenvilNetworkProcDisc_ptr process, node_ptr event);
node_ptr SenvilNetworkDiscAsync_get_simpl_trans_set(SenvilNetworkDiscAsync_ptr self,
                                                    SenvilNetworkProcDisc_ptr process,
                                                    Set_t events);
node_ptr SenvilNetworkDiscAsync_get_local_trans(SenvilNetworkDiscAsync_ptr self,
                                                SenvilNetworkProcDisc_ptr process);
// Every combination of events that fire together, as synchronisation
// vectors; the matrix must be current.
Olist_ptr SenvilNetworkDiscAsync_get_disj_events(SenvilNetworkDiscAsync_ptr self);

SenvilNetworkSync_ptr SenvilNetworkSync_create(KorvuEnv_ptr env);
void SenvilNetworkSync_destroy(SenvilNetworkSync_ptr self);
SenvilNetworkDiscSync_ptr SenvilNetworkDiscSync_create(KorvuEnv_ptr env);
void SenvilNetworkDiscSync_destroy(SenvilNetworkDiscSync_ptr self);

#endif
