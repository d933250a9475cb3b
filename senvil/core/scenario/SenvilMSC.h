// A message-sequence chart: one message sequence per process of a network,
// keyed by the hash-consed DOT node (no context, process name). A sequence
// may carry an abstraction list (a node list read from the scenario).
//
// Ownership: the chart owns its sequences (a sequence entered for several
// processes, or replaced by a later one, is destroyed once) and its tables;
// names, keys and abstraction lists belong to the node manager. Lists
// returned as new are the caller's; other results are borrowed.
#ifndef SENVIL_CORE_SCENARIO_SENVIL_MSC_H
#define SENVIL_CORE_SCENARIO_SENVIL_MSC_H

#include <cstdio>

#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/node_fwd.h"
#include "senvil/core/scenario/SenvilMessageSequence.h"

typedef struct NodeMgr_TAG* NodeMgr_ptr;
typedef struct SenvilMSC_TAG* SenvilMSC_ptr;

SenvilMSC_ptr SenvilMSC_create(NodeMgr_ptr nodemgr, node_ptr name);
void SenvilMSC_destroy(SenvilMSC_ptr self);

// A second sequence for the same process replaces the first one under the
// process's key; the chart still owns both.
void SenvilMSC_add_ms(SenvilMSC_ptr self, SenvilMessageSequence_ptr ms, node_ptr proc_name);
// The sequence entered under the process key (a DOT node over null), or null.
SenvilMessageSequence_ptr SenvilMSC_get_ms(SenvilMSC_ptr self, node_ptr proc_key);
// The process key the sequence was last entered under, or null.
node_ptr SenvilMSC_get_proc_name_for_ms(SenvilMSC_ptr self, SenvilMessageSequence_ptr ms);
void SenvilMSC_add_abs(SenvilMSC_ptr self, SenvilMessageSequence_ptr ms, node_ptr abs_list);
node_ptr SenvilMSC_get_abs(SenvilMSC_ptr self, SenvilMessageSequence_ptr ms);

node_ptr SenvilMSC_get_name(const SenvilMSC_ptr self);
// The largest length of the chart's sequences, 0 without sequences.
int SenvilMSC_get_max_length(SenvilMSC_ptr self);
// A new list of the sequences, in the order their processes were entered.
Olist_ptr SenvilMSC_get_ms_list(SenvilMSC_ptr self);
// The process key whose sequence it is (a scan of the chart), or null.
node_ptr SenvilMSC_lookup_name_for_ms(SenvilMSC_ptr self, SenvilMessageSequence_ptr ms);

// The chart's text form followed by its sequences' ones.
void SenvilMSC_print(SenvilMSC_ptr self, MasterPrinter_ptr printer, FILE* file);

#endif
