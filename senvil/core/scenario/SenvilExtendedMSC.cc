/*
 * Keeps a scenario as two parallel arrays, the charts and the conditions around them, with a
 * length that only SenvilExtendedMSC_append_msc advances. The caller appends the charts in order
 * and the closing condition last; printing needs that condition. Destruction reads the chart
 * records directly to collect what the charts share before it frees anything.
 */
#include "senvil/core/scenario/SenvilExtendedMSC.h"

#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/st.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/scenario/SenvilMSC_private.h"

namespace {

constexpr int kInitialCapacity = 10;

}  // namespace

struct SenvilExtendedMSC_TAG {
  node_ptr name;
  int length;
  array_t* charts;      // of SenvilMSC_ptr; a chart may stand at several indices
  array_t* conditions;  // of node_ptr
};

SenvilExtendedMSC_ptr SenvilExtendedMSC_create(node_ptr name) {
  SenvilExtendedMSC_ptr self = ALLOC(SenvilExtendedMSC_TAG, 1);
  self->name = name;
  self->length = 0;
  self->charts = array_alloc(SenvilMSC_ptr, kInitialCapacity);
  self->conditions = array_alloc(node_ptr, kInitialCapacity);
  return self;
}

void SenvilExtendedMSC_destroy(SenvilExtendedMSC_ptr self) {
  // The distinct charts, then the distinct sequences of all of them: each
  // object is freed once however often the scenario lists it.
  hash_ptr charts = new_assoc();
  hash_ptr sequences = new_assoc();
  for (int i = 0; i < array_n(self->charts); ++i) {
    SenvilMSC_ptr msc = array_fetch(SenvilMSC_ptr, self->charts, i);
    // A chart found in the table was collected at an earlier index, and a null entry has nothing
    // to free. For charts A, B, A with a sequence s in both, the tables end up holding A, B and a
    // single s.
    if (msc == nullptr || find_assoc(charts, msc) != nullptr) continue;
    insert_assoc(charts, msc, msc);
    // The sequences must be gathered while the chart records still exist, because the map that
    // lists them is freed with its record.
    st_generator* gen = st_init_gen(msc->proc_by_ms);
    void* ms = nullptr;
    void* key = nullptr;
    while (st_gen(gen, &ms, &key) != 0) insert_assoc(sequences, ms, ms);
    st_free_gen(gen);
  }
  st_generator* gen = st_init_gen(charts);
  void* object = nullptr;
  void* unused = nullptr;
  while (st_gen(gen, &object, &unused) != 0)
    senvil_msc_free_record(static_cast<SenvilMSC_ptr>(object));
  st_free_gen(gen);
  gen = st_init_gen(sequences);
  while (st_gen(gen, &object, &unused) != 0) {
    SenvilMessageSequence_destroy(SENVIL_MESSAGE_SEQUENCE(object));
  }
  st_free_gen(gen);
  free_assoc(charts);
  free_assoc(sequences);
  array_free(self->charts);
  array_free(self->conditions);
  FREE(self);
}

void SenvilExtendedMSC_append_msc(SenvilExtendedMSC_ptr self, node_ptr condition,
                                  SenvilMSC_ptr msc) {
  // Condition and chart share one index: two calls on an empty scenario fill entries 0 and 1 of
  // both arrays and leave the length at 2.
  array_insert(node_ptr, self->conditions, self->length, condition);
  array_insert(SenvilMSC_ptr, self->charts, self->length, msc);
  ++self->length;
}

// Writes at index length without advancing it, so after two charts it fills condition 2. A later
// SenvilExtendedMSC_append_msc would overwrite that entry, so this call comes last.
void SenvilExtendedMSC_append_final_condition(SenvilExtendedMSC_ptr self, node_ptr condition) {
  array_insert(node_ptr, self->conditions, self->length, condition);
}

SenvilMSC_ptr SenvilExtendedMSC_get_msc_i(SenvilExtendedMSC_ptr self, int i) {
  return array_fetch(SenvilMSC_ptr, self->charts, i);
}

node_ptr SenvilExtendedMSC_get_global_condition_i(SenvilExtendedMSC_ptr self, int i) {
  return array_fetch(node_ptr, self->conditions, i);
}

int SenvilExtendedMSC_get_length(const SenvilExtendedMSC_ptr self) {
  return self->length;
}

node_ptr SenvilExtendedMSC_get_name(const SenvilExtendedMSC_ptr self) {
  return self->name;
}

void SenvilExtendedMSC_print(SenvilExtendedMSC_ptr self, MasterPrinter_ptr printer, FILE* file) {
  fputs("ESMC NAME ", file);
  print_node(printer, file, self->name);
  fputc('{', file);
  for (int i = 0; i < self->length; ++i) {
    print_node(printer, file, array_fetch(node_ptr, self->conditions, i));
    fputc(';', file);
    print_node(printer, file, SenvilMSC_get_name(array_fetch(SenvilMSC_ptr, self->charts, i)));
    fputc(';', file);
  }
  // This entry is filled only by SenvilExtendedMSC_append_final_condition, so a scenario must be
  // completed before it is printed.
  print_node(printer, file, array_fetch(node_ptr, self->conditions, self->length));
  fputs("};\n", file);
  // A chart listed at two indices is printed twice.
  for (int i = 0; i < self->length; ++i) {
    SenvilMSC_print(array_fetch(SenvilMSC_ptr, self->charts, i), printer, file);
  }
}
