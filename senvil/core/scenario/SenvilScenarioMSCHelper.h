// The order of a chart's events over a network of processes: the events
// that happen together (a synchronisation step: an event of one process
// and the events its neighbours synchronise with it), grouped into
// partial-order groups in which no sequence moves twice. A last group
// holds one step with the end of every sequence.
//
// Ownership: the chart order owns its groups, steps and tuples; the
// sequences belong to the chart, the network to the caller. Lists and
// iterators returned are borrowed, except SenvilScenarioMSCHelper_get_iter,
// whose result the caller destroys. A named process without a sequence in
// the chart, and sequences that wait for each other, stop the program
// through the error manager.
#ifndef SENVIL_CORE_SCENARIO_SENVIL_SCENARIO_MSC_HELPER_H
#define SENVIL_CORE_SCENARIO_SENVIL_SCENARIO_MSC_HELPER_H

#include <cstdio>

#include "korvu/core/utils/Olist.h"
#include "senvil/core/scenario/SenvilMSC.h"

typedef struct SenvilNetworkAsync_TAG* SenvilNetworkAsync_ptr;
typedef struct SenvilScenarioMSTuple_TAG* SenvilScenarioMSTuple_ptr;
typedef struct SenvilScenarioMSCHelper_TAG* SenvilScenarioMSCHelper_ptr;
typedef struct SenvilScenarioMSCIter_TAG* SenvilScenarioMSCIter_ptr;

// A sequence and an event index in it; the index equal to the sequence's
// length stands for its end.
SenvilMessageSequence_ptr SenvilScenarioMSTuple_get_ms(SenvilScenarioMSTuple_ptr self);
int SenvilScenarioMSTuple_get_event(SenvilScenarioMSTuple_ptr self);

SenvilScenarioMSCHelper_ptr SenvilScenarioMSCHelper_create(SenvilNetworkAsync_ptr network,
                                                           SenvilMSC_ptr chart);
void SenvilScenarioMSCHelper_destroy(SenvilScenarioMSCHelper_ptr self);
// Every tuple, in the order the steps were made, the ends last.
Olist_ptr SenvilScenarioMSCHelper_get_ordered_list(SenvilScenarioMSCHelper_ptr self);
// At the first group (an Olist of steps, each an Olist of tuples).
Oiter SenvilScenarioMSCHelper_get_po_groups_iter(SenvilScenarioMSCHelper_ptr self);
SenvilScenarioMSCIter_ptr SenvilScenarioMSCHelper_get_iter(SenvilScenarioMSCHelper_ptr self);

// "name index\n" per tuple of the ordered list.
void SenvilScenarioMSTuple_print_event_list(SenvilScenarioMSCHelper_ptr self,
                                            MasterPrinter_ptr printer, FILE* file);
// The same lines under "PO GROUP: \n" per group and "EVENTS: \n" per step.
void SenvilScenarioMSTuple_print_po_groups(SenvilScenarioMSCHelper_ptr self,
                                           MasterPrinter_ptr printer, FILE* file);

void SenvilScenarioMSCIter_next_group(SenvilScenarioMSCIter_ptr self);
bool SenvilScenarioMSCIter_is_end_group(SenvilScenarioMSCIter_ptr self);
void SenvilScenarioMSCIter_next_sync(SenvilScenarioMSCIter_ptr self);
void SenvilScenarioMSCIter_reset_sync(SenvilScenarioMSCIter_ptr self);
bool SenvilScenarioMSCIter_is_end_sync(SenvilScenarioMSCIter_ptr self);
void SenvilScenarioMSCIter_next_event(SenvilScenarioMSCIter_ptr self);
void SenvilScenarioMSCIter_reset_event(SenvilScenarioMSCIter_ptr self);
SenvilScenarioMSTuple_ptr SenvilScenarioMSCIter_get_event(SenvilScenarioMSCIter_ptr self);
bool SenvilScenarioMSCIter_is_end_event(SenvilScenarioMSCIter_ptr self);
// Whether the current step is its group's last (or past it) in the last
// group (or past it).
bool SenvilScenarioMSCIter_is_last_local_path(SenvilScenarioMSCIter_ptr self);
void SenvilScenarioMSCIter_destroy(SenvilScenarioMSCIter_ptr self);
// The rest of the iteration, from the current position; the iterator does
// not move.
void SenvilScenarioMSCIter_print_msc(SenvilScenarioMSCIter_ptr self, MasterPrinter_ptr printer,
                                     FILE* file);

#endif
