// The chart record, for the extended chart that frees charts sharing
// sequences.
#ifndef SENVIL_CORE_SCENARIO_SENVIL_MSC_PRIVATE_H
#define SENVIL_CORE_SCENARIO_SENVIL_MSC_PRIVATE_H

#include "korvu/core/utils/assoc.h"
#include "senvil/core/scenario/SenvilMSC.h"

struct SenvilMSC_TAG {
  NodeMgr_ptr nodemgr;
  node_ptr name;
  hash_ptr ms_by_proc;   // process key -> sequence
  hash_ptr proc_by_ms;   // sequence -> process key; its keys are every owned sequence
  hash_ptr abs_by_ms;    // sequence -> abstraction list
  Olist_ptr proc_order;  // process keys in the order they were first entered
};

// Frees the chart without its sequences.
void senvil_msc_free_record(SenvilMSC_ptr self);

#endif
