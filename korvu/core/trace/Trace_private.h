// The trace record and the operations subclasses chain to.
#ifndef KORVU_CORE_TRACE_TRACE_PRIVATE_H
#define KORVU_CORE_TRACE_TRACE_PRIVATE_H

#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/EnvObject_private.h"

#define TRACE_SECTIONS 10

// The defines of a step (slot 0, section 4) and of the transition leaving
// it (slots 1 to 6, sections 5 to 10); each array is made on first write.
struct TraceDefineFrame {
  node_ptr* values[7];
};

struct TraceVarFrame_TAG {
  Object_TAG parent;
  node_ptr* state_values;
  node_ptr* input_values;
  bool loopback;
  TraceDefineFrame own;
  TraceDefineFrame* previous;  // the previous step's own frame
  TraceVarFrame_TAG* next;
  TraceVarFrame_TAG* prev;
};

struct TraceSymbolPlace {
  int section;
  unsigned slot;
  const char* layer;
};

typedef bool (*TraceEqualsFn)(const Trace_ptr self, const Trace_ptr other);
typedef TraceIter (*TraceVarFrameCreateFn)(Trace_ptr self);
typedef bool (*TraceIsCompleteVarsFn)(Trace_ptr self, NodeList_ptr vars, FILE* report);
// A new trace of the same class with the steps up to until_here.
typedef Trace_ptr (*TraceCopyFn)(const Trace_ptr self, TraceIter until_here, bool is_volatile);
// Whether the path may go on from the last step as it does from step: the
// condition a forced loopback is checked against.
typedef bool (*TraceClosesLoopFn)(const Trace_ptr self, const TraceIter step);

struct Trace_TAG {
  EnvObject_TAG parent;
  TraceType type;
  char* desc;
  short kind;
  int id;
  unsigned length;
  bool frozen;
  bool is_volatile;
  bool allow_bits;
  SymbTable_ptr st;
  NodeList_ptr symbols;
  NodeList_ptr s_vars;
  NodeList_ptr sf_vars;
  NodeList_ptr i_vars;
  TraceIter first_step;
  TraceIter last_step;
  node_ptr* frozen_values;
  unsigned section_count[TRACE_SECTIONS + 1];
  std::vector<node_ptr> section_symbols[TRACE_SECTIONS + 1];
  std::vector<node_ptr> rigid_keys;
  std::vector<node_ptr> rigid_values;
  std::unordered_map<node_ptr, node_ptr> rigid_table;
  std::unordered_map<node_ptr, TraceSymbolPlace> places;
  TraceEqualsFn equals;
  TraceVarFrameCreateFn var_frame_create;
  TraceIsCompleteVarsFn is_complete_vars;
  TraceCopyFn copy;
  TraceClosesLoopFn closes_loop;
};

void trace_init(Trace_ptr self, SymbTable_ptr st, short kind, const char* desc, TraceType type,
                NodeList_ptr symbols, bool is_volatile, bool allow_bits);
void trace_var_frame_init(TraceIter step, Trace_ptr self);
void trace_init_initial_frame(Trace_ptr self, TraceIter step);
void trace_var_frame_deinit(TraceIter step);
void trace_deinit(Trace_ptr self);
void trace_copy(const Trace_ptr src, Trace_ptr dst, TraceIter until_here, bool is_volatile);
bool trace_equals(const Trace_ptr self, const Trace_ptr other);
// The base rule: the step's state values are the last step's.
bool trace_closes_loop(const Trace_ptr self, const TraceIter step);
short trace_get_kind(const Trace_ptr self);
bool trace_symbol_fwd_lookup(const Trace_ptr self, node_ptr symbol, TraceSection* section,
                             unsigned* slot);
bool trace_symbol_is_assigned(const Trace_ptr self, const TraceIter step, node_ptr symbol);
unsigned trace_iter_i(const Trace_ptr self, const TraceIter step);

#endif
