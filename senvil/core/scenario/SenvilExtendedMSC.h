// An extended message-sequence chart: charts chained by global conditions.
// Condition i holds before chart i; a complete extended chart of length n
// has n + 1 conditions, the last one holding after the last chart.
//
// Ownership: the extended chart owns its charts and, through them, their
// sequences. A compiled scenario shares them (one chart listed several
// times, one sequence in several charts): destroying the extended chart
// frees each chart and each sequence once. Conditions and names belong to
// the node manager; getters return borrowed objects. An index outside the
// stored entries stops the program through the core array's bounds failure.
#ifndef SENVIL_CORE_SCENARIO_SENVIL_EXTENDED_MSC_H
#define SENVIL_CORE_SCENARIO_SENVIL_EXTENDED_MSC_H

#include <cstdio>

#include "korvu/core/utils/node_fwd.h"
#include "senvil/core/scenario/SenvilMSC.h"

typedef struct SenvilExtendedMSC_TAG* SenvilExtendedMSC_ptr;

SenvilExtendedMSC_ptr SenvilExtendedMSC_create(node_ptr name);
void SenvilExtendedMSC_destroy(SenvilExtendedMSC_ptr self);

// Stores the condition and the chart at index length, increments the length.
void SenvilExtendedMSC_append_msc(SenvilExtendedMSC_ptr self, node_ptr condition,
                                  SenvilMSC_ptr msc);
// Stores the condition that holds after the last chart.
void SenvilExtendedMSC_append_final_condition(SenvilExtendedMSC_ptr self, node_ptr condition);

SenvilMSC_ptr SenvilExtendedMSC_get_msc_i(SenvilExtendedMSC_ptr self, int i);
node_ptr SenvilExtendedMSC_get_global_condition_i(SenvilExtendedMSC_ptr self, int i);
int SenvilExtendedMSC_get_length(const SenvilExtendedMSC_ptr self);
node_ptr SenvilExtendedMSC_get_name(const SenvilExtendedMSC_ptr self);

// The extended chart's text form followed by its charts' ones, in order.
void SenvilExtendedMSC_print(SenvilExtendedMSC_ptr self, MasterPrinter_ptr printer, FILE* file);

#endif
