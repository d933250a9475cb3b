// The synchronisation matrix of an asynchronous network: cell (i, j) maps
// each event of process i that synchronises with process j to an entry
// (partner event of j, condition list, strong flag, guard of i's side of a
// weak synchronisation). Built from SYNC (strong) and WEAK synchronisation
// nodes and closed transitively: two events synchronised with the same
// event of a third process synchronise with each other.
//
// Process names and events given to the queries are normalised before
// lookup; a name outside the matrix is refused with an error naming it.
// The matrix owns its cells, entries, condition lists and the pair nodes it
// builds; events, names, guards and conditions belong to the node manager.
// Sets and lists returned are the caller's.
#ifndef SENVIL_CORE_NETWORK_SENVIL_NETWORK_MATRIX_H
#define SENVIL_CORE_NETWORK_SENVIL_NETWORK_MATRIX_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilNetworkMatrix_TAG* SenvilNetworkMatrix_ptr;

#define SENVIL_NETWORK_MATRIX(x) (reinterpret_cast<SenvilNetworkMatrix_ptr>(x))

// One record of SenvilNetworkMatrix_convert_to_list; conditions is a CONS
// list of condition elements, owned by the matrix.
typedef struct SenvilNetworkMatrixRecord_TAG {
  node_ptr row_process;
  node_ptr column_process;
  node_ptr event;
  node_ptr partner;
  node_ptr conditions;
} SenvilNetworkMatrixRecord;

// A duplicate entry fails the command (status 1); a synchronisation node of
// another kind is an internal error.
SenvilNetworkMatrix_ptr SenvilNetworkMatrix_create(KorvuEnv_ptr env, Olist_ptr syncs,
                                                   Olist_ptr process_names);
void SenvilNetworkMatrix_update(SenvilNetworkMatrix_ptr self, Olist_ptr syncs,
                                Olist_ptr process_names);
void SenvilNetworkMatrix_destroy(SenvilNetworkMatrix_ptr self);

// Whether the name is a process of the matrix.
bool SenvilNetworkMatrix_has_process(SenvilNetworkMatrix_ptr self, node_ptr name);

node_ptr SenvilNetworkMatrix_lookup_shared_event(SenvilNetworkMatrix_ptr self, node_ptr p1,
                                                 node_ptr event, node_ptr p2);
bool SenvilNetworkMatrix_sync_involves_weak(SenvilNetworkMatrix_ptr self, node_ptr p1,
                                            node_ptr event, node_ptr p2);
Set_t SenvilNetworkMatrix_get_shared_events(SenvilNetworkMatrix_ptr self, node_ptr p1, node_ptr p2);
Set_t SenvilNetworkMatrix_get_shared_alphabet(SenvilNetworkMatrix_ptr self, node_ptr p1,
                                              node_ptr p2);
Set_t SenvilNetworkMatrix_get_shared_vars(SenvilNetworkMatrix_ptr self, node_ptr p1, node_ptr p2);
bool SenvilNetworkMatrix_is_event_shared(SenvilNetworkMatrix_ptr self, node_ptr p, node_ptr event);
Set_t SenvilNetworkMatrix_lookup_connected_process(SenvilNetworkMatrix_ptr self, node_ptr p);
node_ptr SenvilNetworkMatrix_get_shared_vars_eq(SenvilNetworkMatrix_ptr self, node_ptr p1,
                                                node_ptr event, int time1, node_ptr p2, int time2);
// An Olist of new SenvilNetworkMatrixRecord (free each with FREE).
Olist_ptr SenvilNetworkMatrix_convert_to_list(SenvilNetworkMatrix_ptr self);
// The vectors of a group, an Olist of Pair (process name, event): the
// initiating event first, then its partners. Free the result with
// sen_vil_utils_destroy_sync_vector.
Olist_ptr SenvilNetworkMatrix_get_sync_vectors(SenvilNetworkMatrix_ptr self, Olist_ptr group);
// As a Graphviz undirected graph.
void SenvilNetworkMatrix_dump(SenvilNetworkMatrix_ptr self, FILE* stream);

#endif
