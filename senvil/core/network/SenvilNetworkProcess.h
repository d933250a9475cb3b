// The processes of a network: a name (null for the main process) and the
// frozen set of its variables; hybrid processes add their symbolic
// automaton, discrete ones their state machine and a cache of transitions
// simplified under a condition.
#ifndef SENVIL_CORE_NETWORK_SENVIL_NETWORK_PROCESS_H
#define SENVIL_CORE_NETWORK_SENVIL_NETWORK_PROCESS_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilNetworkProcess_TAG* SenvilNetworkProcess_ptr;
typedef struct SenvilNetworkProcHybrid_TAG* SenvilNetworkProcHybrid_ptr;
typedef struct SenvilNetworkProcDisc_TAG* SenvilNetworkProcDisc_ptr;
typedef struct SenvilSymbolicHA_TAG* SenvilSymbolicHA_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;

#define SENVIL_NETWORK_PROCESS(x) (reinterpret_cast<SenvilNetworkProcess_ptr>(x))
#define SENVIL_NETWORK_PROC_HYBRID(x) (reinterpret_cast<SenvilNetworkProcHybrid_ptr>(x))
#define SENVIL_NETWORK_PROC_DISC(x) (reinterpret_cast<SenvilNetworkProcDisc_ptr>(x))

// The variable set is copied and frozen.
SenvilNetworkProcess_ptr SenvilNetworkProcess_create(KorvuEnv_ptr env, node_ptr name, Set_t vars);
void SenvilNetworkProcess_destroy(SenvilNetworkProcess_ptr self);
node_ptr SenvilNetworkProcess_get_name(SenvilNetworkProcess_ptr self);
Set_t SenvilNetworkProcess_get_proc_vars(SenvilNetworkProcess_ptr self);  // the process's
// No class implements it: unreachable code.
Set_t SenvilNetworkProcess_get_used_vars(SenvilNetworkProcess_ptr self);

SenvilNetworkProcHybrid_ptr SenvilNetworkProcHybrid_create(KorvuEnv_ptr env, node_ptr name,
                                                           Set_t vars);
void SenvilNetworkProcHybrid_destroy(SenvilNetworkProcHybrid_ptr self);
SenvilSymbolicHA_ptr SenvilNetworkProcHybrid_get_symbolic_ha(SenvilNetworkProcHybrid_ptr self);
// A new set of the process's scalar variables of continuous type.
Set_t SenvilNetworkProcHybrid_get_cont_vars(SenvilNetworkProcHybrid_ptr self);

SenvilNetworkProcDisc_ptr SenvilNetworkProcDisc_create(KorvuEnv_ptr env, node_ptr name, Set_t vars);
void SenvilNetworkProcDisc_destroy(SenvilNetworkProcDisc_ptr self);
// The caller keeps the hierarchy; the cache is emptied.
void SenvilNetworkProcDisc_create_fsm(SenvilNetworkProcDisc_ptr self, FlatHierarchy_ptr hierarchy,
                                      Set_t vars);
SexpFsm_ptr SenvilNetworkProcDisc_get_fsm(SenvilNetworkProcDisc_ptr self);
// condition & trans & invar & next(invar), inlined, cached per condition.
node_ptr SenvilNetworkProcDisc_get_simpl_trans(SenvilNetworkProcDisc_ptr self, node_ptr condition);

#endif
