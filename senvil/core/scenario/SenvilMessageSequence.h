// A message sequence: the expected local behaviour of one process of a
// network, as alternating invariants and events. Invariant i holds before
// event i; a complete sequence of length n has n + 1 invariants, the last
// one holding after the last event. Every event comes with a condition on
// the step that fires it and one on the step after it.
//
// Ownership: the sequence owns its arrays only; every node belongs to the
// node manager. Getters return borrowed nodes. An index outside the stored
// entries stops the program through the core array's bounds failure.
#ifndef SENVIL_CORE_SCENARIO_SENVIL_MESSAGE_SEQUENCE_H
#define SENVIL_CORE_SCENARIO_SENVIL_MESSAGE_SEQUENCE_H

#include <cstdio>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilMessageSequence_TAG* SenvilMessageSequence_ptr;

#define SENVIL_MESSAGE_SEQUENCE(x) (reinterpret_cast<SenvilMessageSequence_ptr>(x))

// The name and the context (the process the sequence belongs to) are
// normalised with the environment's normaliser.
SenvilMessageSequence_ptr SenvilMessageSequence_create(KorvuEnv_ptr env, node_ptr name,
                                                       node_ptr context);
void SenvilMessageSequence_destroy(SenvilMessageSequence_ptr self);

// Stores the four at index length and increments the length.
void SenvilMessageSequence_append_event(SenvilMessageSequence_ptr self, node_ptr invariant,
                                        node_ptr event, node_ptr event_cond, node_ptr next_cond);
// Stores the invariant that holds after the last event.
void SenvilMessageSequence_append_last_invariant(SenvilMessageSequence_ptr self,
                                                 node_ptr invariant);
// Store the node at the index, growing the array; the length is unchanged.
void SenvilMessageSequence_set_invariant(SenvilMessageSequence_ptr self, node_ptr n, int i);
void SenvilMessageSequence_set_evt_cond(SenvilMessageSequence_ptr self, node_ptr n, int i);
void SenvilMessageSequence_set_evt_next_cond(SenvilMessageSequence_ptr self, node_ptr n, int i);

int SenvilMessageSequence_get_length(const SenvilMessageSequence_ptr self);
node_ptr SenvilMessageSequence_get_name(const SenvilMessageSequence_ptr self);
node_ptr SenvilMessageSequence_get_context(const SenvilMessageSequence_ptr self);
node_ptr SenvilMessageSequence_get_event_i(const SenvilMessageSequence_ptr self, int i);
node_ptr SenvilMessageSequence_get_invariant_i(const SenvilMessageSequence_ptr self, int i);
node_ptr SenvilMessageSequence_get_event_condition_i(const SenvilMessageSequence_ptr self, int i);
node_ptr SenvilMessageSequence_get_event_next_condition_i(const SenvilMessageSequence_ptr self,
                                                          int i);

// The sequence's text form, every node written with the printer.
void SenvilMessageSequence_print(const SenvilMessageSequence_ptr self, MasterPrinter_ptr printer,
                                 FILE* file);

#endif
