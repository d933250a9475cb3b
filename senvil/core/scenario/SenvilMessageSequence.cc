/*
 * Keeps the events of a sequence, their two conditions and the invariants in four parallel arrays
 * indexed by event number. Appending an event fills the slot at length in the four arrays and then
 * raises length; the closing invariant goes into the slot after the last event and leaves length
 * alone. The getters and the printer read the slots back, so a sequence is filled with its events,
 * closed with the last invariant, and then read.
 */
#include "senvil/core/scenario/SenvilMessageSequence.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/util.h"

namespace {

// A starting size, not a limit: array_insert extends an array when the index lies beyond it.
constexpr int kInitialSequenceCapacity = 10;

}  // namespace

struct SenvilMessageSequence_TAG {
  EnvObject_TAG parent;
  node_ptr name;
  node_ptr context;
  // Number of events, and the index the next append writes to. The invariants take one slot more:
  // with length 2, a closed sequence fills invariants 0 to 2.
  int length;
  array_t* events;
  array_t* event_conds;
  array_t* next_conds;
  array_t* invariants;
};

namespace {

// Frees the arrays but not the nodes in them, which the node manager owns.
void sequence_deinit(SenvilMessageSequence_ptr self) {
  self->length = 0;
  array_free(self->events);
  array_free(self->event_conds);
  array_free(self->next_conds);
  array_free(self->invariants);
  env_object_deinit(ENV_OBJECT(self));
}

// Installed as the finalize hook at creation, so that Object_destroy, which sees the base object,
// still releases this record's arrays.
void sequence_finalize(Object_ptr object, void*) {
  auto* self = SENVIL_MESSAGE_SEQUENCE(object);
  sequence_deinit(self);
  FREE(self);
}

node_ptr normalise(KorvuEnv_ptr env, node_ptr n) {
  auto* normalizer = node_env_normalizer(env);
  return MasterNormalizer_normalize_node(normalizer, n);
}

node_ptr fetch(array_t* a, int i) {
  return array_fetch(node_ptr, a, i);
}

void print_at(MasterPrinter_ptr printer, FILE* file, const char* text, node_ptr n) {
  fputs(text, file);
  print_node(printer, file, n);
}

}  // namespace

SenvilMessageSequence_ptr SenvilMessageSequence_create(KorvuEnv_ptr env, node_ptr name,
                                                       node_ptr context) {
  SenvilMessageSequence_ptr self = ALLOC(SenvilMessageSequence_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = sequence_finalize;
  self->name = normalise(env, name);
  self->context = normalise(env, context);
  self->length = 0;
  self->events = array_alloc(node_ptr, kInitialSequenceCapacity);
  self->event_conds = array_alloc(node_ptr, kInitialSequenceCapacity);
  self->next_conds = array_alloc(node_ptr, kInitialSequenceCapacity);
  self->invariants = array_alloc(node_ptr, kInitialSequenceCapacity);
  return self;
}

void SenvilMessageSequence_destroy(SenvilMessageSequence_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// The four writes share one index, which keeps the arrays aligned. The nodes are stored as given,
// without the normalisation that the name and the context get. An event appended after the closing
// invariant overwrites it, since both use the slot at length.
void SenvilMessageSequence_append_event(SenvilMessageSequence_ptr self, node_ptr invariant,
                                        node_ptr event, node_ptr event_cond, node_ptr next_cond) {
  const int i = self->length;
  array_insert(node_ptr, self->invariants, i, invariant);
  array_insert(node_ptr, self->events, i, event);
  array_insert(node_ptr, self->event_conds, i, event_cond);
  array_insert(node_ptr, self->next_conds, i, next_cond);
  ++self->length;
}

void SenvilMessageSequence_append_last_invariant(SenvilMessageSequence_ptr self,
                                                 node_ptr invariant) {
  array_insert(node_ptr, self->invariants, self->length, invariant);
}

// Like the two setters below, leaves length alone, so a later append that reaches index i writes
// over the node set here.
void SenvilMessageSequence_set_invariant(SenvilMessageSequence_ptr self, node_ptr n, int i) {
  array_insert(node_ptr, self->invariants, i, n);
}

void SenvilMessageSequence_set_evt_cond(SenvilMessageSequence_ptr self, node_ptr n, int i) {
  array_insert(node_ptr, self->event_conds, i, n);
}

void SenvilMessageSequence_set_evt_next_cond(SenvilMessageSequence_ptr self, node_ptr n, int i) {
  array_insert(node_ptr, self->next_conds, i, n);
}

int SenvilMessageSequence_get_length(const SenvilMessageSequence_ptr self) {
  return self->length;
}

node_ptr SenvilMessageSequence_get_name(const SenvilMessageSequence_ptr self) {
  return self->name;
}

node_ptr SenvilMessageSequence_get_context(const SenvilMessageSequence_ptr self) {
  return self->context;
}

node_ptr SenvilMessageSequence_get_event_i(const SenvilMessageSequence_ptr self, int i) {
  return fetch(self->events, i);
}

node_ptr SenvilMessageSequence_get_invariant_i(const SenvilMessageSequence_ptr self, int i) {
  return fetch(self->invariants, i);
}

node_ptr SenvilMessageSequence_get_event_condition_i(const SenvilMessageSequence_ptr self, int i) {
  return fetch(self->event_conds, i);
}

node_ptr SenvilMessageSequence_get_event_next_condition_i(const SenvilMessageSequence_ptr self,
                                                          int i) {
  return fetch(self->next_conds, i);
}

// Needs a closed sequence: the invariant after the loop is read at index length, which is slot 0
// when there are no events.
void SenvilMessageSequence_print(const SenvilMessageSequence_ptr self, MasterPrinter_ptr printer,
                                 FILE* file) {
  print_at(printer, file, "MS NAME ", self->name);
  fputs("{\n", file);
  for (int i = 0; i < self->length; ++i) {
    // Each text first ends the clause of the node printed before it, so these calls depend on
    // their order.
    print_at(printer, file, "\tINVAR ", fetch(self->invariants, i));
    print_at(printer, file, ";\n\t{EVENT := ", fetch(self->events, i));
    print_at(printer, file, ";\n\tEVENT_CONDITION ", fetch(self->event_conds, i));
    print_at(printer, file, "};\n\tNEXT_EVENT_CONDITION ", fetch(self->next_conds, i));
    fputs(";\n", file);
  }
  print_at(printer, file, "\tINVAR ", fetch(self->invariants, self->length));
  print_at(printer, file, "\n} IN ", self->context);
  fputs(";\n", file);
}
