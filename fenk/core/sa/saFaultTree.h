// Fault trees built from minimal cut sets: one gate per cut set over basic
// events for its failed variables, under the top event "Top_Level_Event".
// Event names, descriptions, probabilities, common causes and latent faults
// come from the task information.
#ifndef FENK_CORE_SA_SAFAULTTREE_H
#define FENK_CORE_SA_SAFAULTTREE_H

#include <string>
#include <vector>

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct FaultTree_TAG* FaultTree_ptr;
typedef struct TaskInfo_TAG* TaskInfo_ptr;
typedef struct FaultTreeList_TAG* FaultTreeList_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;

// Each cut set holds the printed names of its failure variables, which must
// be histories of the task information. An empty cut set makes the root a
// null gate over the configurations and a TRUE leaf; no cut set a null gate
// over a FALSE leaf. With probabilities, events get their fault mode's
// probability and cut-set gates the exact product. With order the tree is
// put in canonical order; latent faults split the cut sets into cases. The
// caller owns the tree.
FaultTree_ptr generate_fault_tree(KorvuEnv_ptr env, TaskInfo_ptr task,
                                  const std::vector<std::vector<std::string>>& cutsets,
                                  const char* top, bool with_probabilities, bool order);

// The same from failure states: one configuration per state, over the
// listed failure variables (not DEFINEs) whose value in the state is not
// FALSE, the value printed as the event's value text.
FaultTree_ptr ArrayOfStates2FaultTree(TaskInfo_ptr task, BddEnc_ptr enc,
                                      const std::vector<bdd_ptr>& states,
                                      const std::vector<node_ptr>& vars, node_ptr top);

// The gate of configuration number n over its events (taken): an AND gate
// "fault_cfg_<n>" for two or more events, else a null gate.
FaultTree_ptr sa_configuration_gate(KorvuEnv_ptr env, int number, FaultTreeList_ptr events);
// The root "Top_Level_Event" over the configuration gates (taken): a null
// gate over them and a TRUE leaf when an empty configuration was seen, a
// null gate over a FALSE leaf when there is none, else an OR gate.
FaultTree_ptr sa_top_level_event(KorvuEnv_ptr env, FaultTreeList_ptr configs, bool empty_seen,
                                 const char* top);

#endif
