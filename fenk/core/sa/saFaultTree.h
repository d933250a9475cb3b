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

// The configurations of a tree being built and its root "Top_Level_Event":
// configuration gates numbered from 1, an empty configuration meaning that
// the failure happens without any fault.
class SaConfigurations {
 public:
  // With empty_seen the failure is known to happen without any fault.
  SaConfigurations(KorvuEnv_ptr env, bool empty_seen);
  SaConfigurations(const SaConfigurations&) = delete;
  SaConfigurations& operator=(const SaConfigurations&) = delete;
  // The gate of a configuration over its events (taken): an AND gate
  // "fault_cfg_<n>" for two or more events, else a null gate; null, and the
  // list freed, for no event.
  FaultTree_ptr add(FaultTreeList_ptr events);
  bool empty_seen() const { return empty_seen_; }
  void set_empty_seen() { empty_seen_ = true; }
  // The root over the gates (taken): a null gate over them and a TRUE leaf
  // when an empty configuration was seen, a null gate over a FALSE leaf
  // when there is none, else an OR gate.
  FaultTree_ptr root(const char* top);

 private:
  KorvuEnv_ptr env_;
  FaultTreeList_ptr configs_;
  bool empty_seen_;
  int counter_ = 0;
};

#endif
