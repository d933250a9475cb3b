// The records of the network and process classes and the init/deinit their
// subclasses chain to.
#ifndef SENVIL_CORE_NETWORK_SENVIL_NETWORK_PRIVATE_H
#define SENVIL_CORE_NETWORK_SENVIL_NETWORK_PRIVATE_H

#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/assoc.h"
#include "senvil/core/network/SenvilNetwork.h"

// Each derived process record starts with its parent record, and the cast macros rely on that: a
// pointer to a discrete or hybrid process is also a pointer to its base. A field put before parent
// would break these casts.
struct SenvilNetworkProcess_TAG {
  EnvObject_TAG parent;
  node_ptr name;  // null for the main process
  Set_t vars;     // frozen
  Set_t used_vars;
  // Stands in for a virtual method: the call goes through the pointer kept in the record.
  Set_t (*get_used_vars)(SenvilNetworkProcess_ptr self);
};

struct SenvilNetworkProcHybrid_TAG {
  SenvilNetworkProcess_TAG parent;
  SenvilSymbolicHA_ptr automaton;
};

struct SenvilNetworkProcDisc_TAG {
  SenvilNetworkProcess_TAG parent;
  SexpFsm_ptr fsm;
  // The entries are built from the transition and invariant of fsm, so they hold for that machine
  // alone; replacing fsm means emptying this table too.
  hash_ptr simplified;  // condition -> simplified transition
};

void senvil_network_process_init(SenvilNetworkProcess_ptr self, KorvuEnv_ptr env, node_ptr name,
                                 Set_t vars);
void senvil_network_process_deinit(SenvilNetworkProcess_ptr self);

struct SenvilNetwork_TAG {
  EnvObject_TAG parent;
  Olist_ptr processes;
  // The main process has a null name, so it is entered under a key of its own instead of a
  // normalised name.
  hash_ptr names;  // normalised name (or the main key) -> process
  SenvilNetworkProcess_ptr (*find_process_by_name)(SenvilNetwork_ptr self, node_ptr name);
  void (*add_process)(SenvilNetwork_ptr self, SenvilNetworkProcess_ptr process);
  bool (*has_shared_behaviors)(SenvilNetwork_ptr self);
};

struct SenvilNetworkAsync_TAG {
  SenvilNetwork_TAG parent;
  node_ptr event_symbol;
  SenvilNetworkMatrix_ptr matrix;
  bool matrix_valid;
  Olist_ptr syncs;
};

struct SenvilNetworkHybridAsync_TAG {
  SenvilNetworkAsync_TAG parent;
};

struct SenvilNetworkDiscAsync_TAG {
  SenvilNetworkAsync_TAG parent;
};

struct SenvilNetworkSync_TAG {
  SenvilNetwork_TAG parent;
};

struct SenvilNetworkDiscSync_TAG {
  SenvilNetworkSync_TAG parent;
};

void senvil_network_init(SenvilNetwork_ptr self, KorvuEnv_ptr env);
void senvil_network_deinit(SenvilNetwork_ptr self);
void senvil_network_async_init(SenvilNetworkAsync_ptr self, KorvuEnv_ptr env,
                               node_ptr event_symbol);
void senvil_network_async_deinit(SenvilNetworkAsync_ptr self);

#endif
