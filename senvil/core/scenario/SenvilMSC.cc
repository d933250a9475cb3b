/*
 * Records which message sequence belongs to which process of one chart, with a map in each
 * direction and a list of the processes in the order they first came. SenvilMSC_add_ms updates all
 * three, and the walks over the chart follow the list, so their results do not depend on hash
 * order. A further map attaches a node to a sequence.
 */
#include "senvil/core/scenario/SenvilMSC.h"

#include <algorithm>

#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/st.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/scenario/SenvilMSC_private.h"

namespace {

SenvilMessageSequence_ptr sequence_at(SenvilMSC_ptr self, Oiter it) {
  return SENVIL_MESSAGE_SEQUENCE(find_assoc(self->ms_by_proc, Oiter_element(it)));
}

}  // namespace

SenvilMSC_ptr SenvilMSC_create(NodeMgr_ptr nodemgr, node_ptr name) {
  SenvilMSC_ptr self = ALLOC(SenvilMSC_TAG, 1);
  self->nodemgr = nodemgr;
  self->name = name;
  self->ms_by_proc = new_assoc();
  self->proc_by_ms = new_assoc();
  self->abs_by_ms = new_assoc();
  self->proc_order = Olist_create();
  return self;
}

// Frees the record and its tables but no sequence, so that SenvilExtendedMSC_destroy can free
// sequences shared between charts itself.
void senvil_msc_free_record(SenvilMSC_ptr self) {
  free_assoc(self->ms_by_proc);
  free_assoc(self->proc_by_ms);
  free_assoc(self->abs_by_ms);
  Olist_destroy(self->proc_order);
  FREE(self);
}

void SenvilMSC_destroy(SenvilMSC_ptr self) {
  // Each sequence is a key of this map once, even when it was added for two processes, so it is
  // freed once. The walk must come before the record is freed, as the map goes with it.
  st_generator* gen = st_init_gen(self->proc_by_ms);
  void* ms = nullptr;
  void* key = nullptr;
  while (st_gen(gen, &ms, &key) != 0) SenvilMessageSequence_destroy(SENVIL_MESSAGE_SEQUENCE(ms));
  st_free_gen(gen);
  senvil_msc_free_record(self);
}

void SenvilMSC_add_ms(SenvilMSC_ptr self, SenvilMessageSequence_ptr ms, node_ptr proc_name) {
  // The key is a DOT node with a null left side, not the bare name, and SenvilMSC_get_ms expects
  // this same key.
  node_ptr key = NodeMgr_find_node(self->nodemgr, DOT, nullptr, proc_name);
  // Adding s2 for a process that already has s1 replaces the sequence but keeps the process's
  // place in the order. s1 remains a key of proc_by_ms, so SenvilMSC_destroy still frees it.
  if (find_assoc(self->ms_by_proc, key) == nullptr) Olist_append(self->proc_order, key);
  insert_assoc(self->ms_by_proc, key, ms);
  insert_assoc(self->proc_by_ms, ms, key);
}

SenvilMessageSequence_ptr SenvilMSC_get_ms(SenvilMSC_ptr self, node_ptr proc_key) {
  return SENVIL_MESSAGE_SEQUENCE(find_assoc(self->ms_by_proc, proc_key));
}

node_ptr SenvilMSC_get_proc_name_for_ms(SenvilMSC_ptr self, SenvilMessageSequence_ptr ms) {
  return static_cast<node_ptr>(find_assoc(self->proc_by_ms, ms));
}

void SenvilMSC_add_abs(SenvilMSC_ptr self, SenvilMessageSequence_ptr ms, node_ptr abs_list) {
  insert_assoc(self->abs_by_ms, ms, abs_list);
}

node_ptr SenvilMSC_get_abs(SenvilMSC_ptr self, SenvilMessageSequence_ptr ms) {
  return static_cast<node_ptr>(find_assoc(self->abs_by_ms, ms));
}

node_ptr SenvilMSC_get_name(const SenvilMSC_ptr self) {
  return self->name;
}

// Lengths 3, 5 and 2 give 5; a chart without processes gives 0.
int SenvilMSC_get_max_length(SenvilMSC_ptr self) {
  int longest = 0;
  OLIST_FOREACH(self->proc_order, it) {
    longest = std::max(longest, SenvilMessageSequence_get_length(sequence_at(self, it)));
  }
  return longest;
}

// Each call makes a new list, which the caller destroys; the sequences in it are still the
// chart's.
Olist_ptr SenvilMSC_get_ms_list(SenvilMSC_ptr self) {
  Olist_ptr list = Olist_create();
  OLIST_FOREACH(self->proc_order, it) Olist_append(list, sequence_at(self, it));
  return list;
}

// Searches the processes in order instead of the reverse map, so a replaced sequence gives null,
// and one added for two processes gives the process that came first.
node_ptr SenvilMSC_lookup_name_for_ms(SenvilMSC_ptr self, SenvilMessageSequence_ptr ms) {
  OLIST_FOREACH(self->proc_order, it) {
    if (sequence_at(self, it) == ms) return static_cast<node_ptr>(Oiter_element(it));
  }
  return nullptr;
}

// Chart m with sequences s1 and s2 prints as "MSC NAME m { s1&& s2 };", followed by the text of
// each sequence in the same order.
void SenvilMSC_print(SenvilMSC_ptr self, MasterPrinter_ptr printer, FILE* file) {
  fputs("MSC NAME ", file);
  print_node(printer, file, self->name);
  fputs(" { ", file);
  OLIST_FOREACH(self->proc_order, it) {
    if (!Olist_iter_is_first(self->proc_order, it)) fputs("&& ", file);
    print_node(printer, file, SenvilMessageSequence_get_name(sequence_at(self, it)));
  }
  fputs(" };\n", file);
  OLIST_FOREACH(self->proc_order, it)
  SenvilMessageSequence_print(sequence_at(self, it), printer, file);
}
