/*
 * Stores an execution trace as a doubly linked list of steps over a fixed set of symbols, and
 * builds, copies, joins, compares and queries such traces. trace_init sorts the symbols into
 * sections and gives each non-function symbol a slot; every later read or write goes from symbol
 * to section and slot, then to a value array. Frozen values belong to the trace, state and input
 * values to a step, and transitional defines to the frame of the step before. A trace must pass
 * through trace_init and then trace_init_initial_frame before its values can be used. Loopbacks
 * are computed from state values while the trace is thawed and read from per-step flags once it is
 * frozen. The last functions turn the values of one step into an expression, a BDD or a boolean
 * expression.
 */
#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/Trace.h"

#include <cstring>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/be/be.h"
#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/Trace_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

static KorvuEnv_ptr env_of(const Trace_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// Renders a node as text for error messages. The printed buffer is released here after being
// copied, so the caller gets an independent string; a null buffer becomes an empty one. Callers
// pass c_str() of the temporary straight into the error call, where it lives until that call ends.
static std::string trace_sprint(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string result = text != nullptr ? text : "";
  FREE(text);
  return result;
}

// Maps a symbol table category to the section whose arrays hold its values. SYMBOL_FUNCTION has no
// case here and lands in the default branch, so trace_init skips functions before calling this.
TraceSection trace_section_of_category(int category) {
  switch (category) {
    case SYMBOL_FROZEN_VAR:
      return TRACE_SECTION_FROZEN_VAR;
    case SYMBOL_STATE_VAR:
      return TRACE_SECTION_STATE_VAR;
    case SYMBOL_INPUT_VAR:
      return TRACE_SECTION_INPUT_VAR;
    // Constants share the section of state defines, because their value is likewise attached to a
    // single state and needs no transition.
    case SYMBOL_CONSTANT:
    case SYMBOL_STATE_DEFINE:
      return TRACE_SECTION_STATE_DEFINE;
    case SYMBOL_INPUT_DEFINE:
      return TRACE_SECTION_INPUT_DEFINE;
    case SYMBOL_STATE_INPUT_DEFINE:
      return TRACE_SECTION_STATE_INPUT_DEFINE;
    case SYMBOL_NEXT_DEFINE:
      return TRACE_SECTION_NEXT_DEFINE;
    case SYMBOL_STATE_NEXT_DEFINE:
      return TRACE_SECTION_STATE_NEXT_DEFINE;
    case SYMBOL_INPUT_NEXT_DEFINE:
      return TRACE_SECTION_INPUT_NEXT_DEFINE;
    case SYMBOL_STATE_INPUT_NEXT_DEFINE:
      return TRACE_SECTION_STATE_INPUT_NEXT_DEFINE;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

const char* trace_symb_category_to_string(int category) {
  switch (category) {
    case SYMBOL_CONSTANT:
      return "constant";
    case SYMBOL_FROZEN_VAR:
      return "frozen variable";
    case SYMBOL_STATE_VAR:
      return "state variable";
    case SYMBOL_INPUT_VAR:
      return "input variable";
    case SYMBOL_STATE_DEFINE:
      return "state define";
    case SYMBOL_INPUT_DEFINE:
      return "input define";
    case SYMBOL_STATE_INPUT_DEFINE:
      return "state-input define";
    case SYMBOL_NEXT_DEFINE:
      return "next define";
    case SYMBOL_STATE_NEXT_DEFINE:
      return "state-next define";
    case SYMBOL_INPUT_NEXT_DEFINE:
      return "input-next define";
    case SYMBOL_STATE_INPUT_NEXT_DEFINE:
      return "state-input-next define";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// ---------------------------------------------------------------------------
// Steps

static node_ptr* new_values(unsigned count) {
  node_ptr* v = ALLOC(node_ptr, count + 1);
  for (unsigned i = 0; i <= count; ++i) v[i] = nullptr;
  return v;
}

// Releases the arrays but not the nodes they point to, since the trace merely refers to those.
// Arrays that were not created are still null, as section_values makes them on demand.
static void free_define_frame(TraceDefineFrame* frame) {
  for (node_ptr*& v : frame->values) {
    FREE(v);
    v = nullptr;
  }
}

static void trace_var_frame_finalize(Object_ptr object, void*) {
  TraceIter step = reinterpret_cast<TraceIter>(object);
  trace_var_frame_deinit(step);
  FREE(step);
}

// Sets up a step that is not linked to any trace yet; Trace_append_step or
// trace_init_initial_frame does the linking. The array sizes come from section_count, so
// trace_init must have run on the trace first. Define arrays stay null until a value is stored in
// them.
void trace_var_frame_init(TraceIter step, Trace_ptr self) {
  object_init(OBJECT(step));
  // Installed so that destroy_step, which goes through Object_destroy, runs the cleanup that fits
  // the concrete kind of step.
  OBJECT(step)->finalize = trace_var_frame_finalize;
  OBJECT(step)->copy = nullptr;
  step->state_values = new_values(self->section_count[TRACE_SECTION_STATE_VAR]);
  step->input_values = new_values(self->section_count[TRACE_SECTION_INPUT_VAR]);
  step->loopback = false;
  for (node_ptr*& v : step->own.values) v = nullptr;
  step->previous = nullptr;
  step->next = nullptr;
  step->prev = nullptr;
}

// Frees what the step owns. The previous pointer is left alone because it refers to the frame
// embedded in the preceding step.
void trace_var_frame_deinit(TraceIter step) {
  FREE(step->state_values);
  FREE(step->input_values);
  free_define_frame(&step->own);
}

static TraceIter trace_var_frame_create(Trace_ptr self) {
  TraceIter step = ALLOC(TraceVarFrame_TAG, 1);
  trace_var_frame_init(step, self);
  return step;
}

static void destroy_step(TraceIter step) {
  Object_destroy(OBJECT(step), nullptr);
}

// Gives the trace its first step and its frozen value array. The array sits on the trace and not
// on a step, as a frozen variable has one value throughout.
void trace_init_initial_frame(Trace_ptr self, TraceIter step) {
  self->frozen_values = new_values(self->section_count[TRACE_SECTION_FROZEN_VAR]);
  self->first_step = step;
  self->last_step = step;
  // Length counts transitions and not states: one step means length 0, and a trace of n steps has
  // length n - 1.
  self->length = 0;
}

// The value array of a section at a step; with make, made when missing.
static node_ptr* section_values(const Trace_ptr self, TraceIter step, int section, bool make) {
  switch (section) {
    case TRACE_SECTION_FROZEN_VAR:
      return self->frozen_values;
    case TRACE_SECTION_STATE_VAR:
      return step->state_values;
    case TRACE_SECTION_INPUT_VAR:
      return step->input_values;
    default:
      break;
  }
  // State defines depend on one state and live in the step's own frame. The other define sections
  // describe the transition into the step and live in the frame of the step before, reached
  // through previous. On the first step previous is null, so these sections yield null even when
  // make is set.
  TraceDefineFrame* frame = section == TRACE_SECTION_STATE_DEFINE ? &step->own : step->previous;
  if (frame == nullptr) return nullptr;
  // The frame's arrays are indexed from the state define section, so that section uses index 0 and
  // the one after it index 1.
  node_ptr*& slot = frame->values[section - TRACE_SECTION_STATE_DEFINE];
  if (slot == nullptr && make) slot = new_values(self->section_count[section]);
  return slot;
}

// ---------------------------------------------------------------------------
// Creation and destruction

static void trace_finalize(Object_ptr object, void*) {
  Trace_ptr self = TRACE(object);
  trace_deinit(self);
  delete self;
}

static bool trace_is_complete_vars(Trace_ptr self, NodeList_ptr vars, FILE* report);

// Tells whether a symbol sits in a layer of the artifacts class. The class is looked up first, so
// a table without it gives false at once, as does a symbol without a layer.
static bool symbol_is_artifact(SymbTable_ptr st, node_ptr symbol) {
  if (!SymbTable_layer_class_exists(st, ARTIFACTS_LAYERS_CLASS)) return false;
  SymbLayer_ptr layer = SymbTable_symbol_get_layer(st, symbol);
  return layer != nullptr &&
         SymbTable_is_layer_in_class(st, SymbLayer_get_name(layer), ARTIFACTS_LAYERS_CLASS);
}

// Builds a new list of the table's symbols that match the mask and also have a slot in this trace.
// It reads places, so it gives an empty list until trace_init has filled that map. The caller owns
// the list.
static NodeList_ptr vars_in_language(Trace_ptr self, uint32_t mask) {
  NodeList_ptr result = NodeList_create();
  SymbTableIter it;
  for (SymbTable_gen_iter(self->st, &it, mask); !SymbTable_iter_is_end(self->st, &it);
       SymbTable_iter_next(self->st, &it)) {
    node_ptr v = SymbTable_iter_get_symbol(self->st, &it);
    if (self->places.count(v) != 0) NodeList_append(result, v);
  }
  return result;
}

// Indexed directly by section number. Sections start at 1, hence the null entry at index 0.
static const char* const kSectionStatNames[TRACE_SECTIONS + 1] = {
    nullptr,
    "frozen variables [ %d ] : ",
    "state variables: [ %d ] : ",
    "input variables: [ %d ] : ",
    "state defines:  [ %d ] : ",
    "input defines: [ %d ] : ",
    "state-input defines: [ %d ] : ",
    "next defines: [ %d ] : ",
    "state-next defines: [ %d ] : ",
    "input-next defines: [ %d ] : ",
    "state-input-next defines: [ %d ] : ",
};

static Trace_ptr trace_copy_plain(const Trace_ptr self, TraceIter until_here, bool is_volatile);

// Fills in all of a trace except its steps and frozen array: symbol table, filtered language,
// slots, variable lists and function pointers. It makes two passes over the accepted symbols,
// first counting each section and then assigning slots, so categories are remembered from the
// filtering loop.
void trace_init(Trace_ptr self, SymbTable_ptr st, short kind, const char* desc, TraceType type,
                NodeList_ptr symbols, bool is_volatile, bool allow_bits) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = trace_finalize;
  OBJECT(self)->copy = nullptr;
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);

  self->is_volatile = is_volatile;
  self->allow_bits = allow_bits;
  // A volatile trace borrows the caller's symbol table, which must therefore outlive it. Otherwise
  // the trace works on its own copy and release_language destroys it; is_volatile records which
  // case applies and must not change later.
  if (is_volatile) {
    self->st = st;
  } else {
    Set_t no_layers = Set_MakeEmpty();
    self->st = SymbTable_copy(st, no_layers);
    Set_ReleaseSet(no_layers);
  }
  TypeChecker_ptr tc = SymbTable_get_type_checker(self->st);

  // Language, with the categories kept for the two passes below.
  self->symbols = NodeList_create();
  std::vector<std::pair<node_ptr, int>> language;
  for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr sym = NodeList_get_elem_at(symbols, it);
    Logger_vnlog(logger, printer, opts, 6, "considering symbol '%N' for inclusion in language\n",
                 sym);
    // Bits, arrays and artifact symbols are left out silently, so a trace may cover fewer symbols
    // than it was given. Looking one of them up later behaves as for an unknown symbol.
    if (node_get_type(sym) == BIT && !allow_bits) continue;
    SymbType_ptr t = TypeChecker_get_expression_type(tc, sym, nullptr);
    if (t != nullptr && SymbType_is_array(t)) continue;
    int category = SymbTable_get_symbol_category(self->st, sym);
    if (category == SYMBOL_INVALID) {
      ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid symbol detected (%s)",
                              trace_sprint(env, sym).c_str());
    }
    if (symbol_is_artifact(self->st, sym)) continue;
    Logger_vnlog(logger, printer, opts, 6, "adding symbol '%N' to language\n", sym);
    // Functions are kept in the symbol list although they receive no slot below.
    // Trace_symbol_in_language depends on this when it falls back to searching the list.
    NodeList_append(self->symbols, sym);
    language.emplace_back(sym, category);
  }
  if (language.empty() && get_verbose_level(opts) >= 4) {
    StreamMgr_print_error(node_env_streams(env), "Warning: Trace has empty language.\n");
  }

  self->frozen = false;
  self->type = type;
  self->desc = desc != nullptr ? util_strsav(desc) : nullptr;
  self->kind = kind;
  // An id of -1 marks a trace that is not registered, so it must not be handed out as a real id.
  self->id = -1;
  for (unsigned& c : self->section_count) c = 0;

  for (const auto& [sym, category] : language) {
    if (category == SYMBOL_FUNCTION) continue;
    ++self->section_count[trace_section_of_category(category)];
  }
  for (int s = 1; s <= TRACE_SECTIONS; ++s)
    self->section_symbols[s].reserve(self->section_count[s]);
  for (const auto& [sym, category] : language) {
    if (category == SYMBOL_FUNCTION) continue;
    TraceSection s = trace_section_of_category(category);
    SymbLayer_ptr layer = SymbTable_symbol_get_layer(self->st, sym);
    // The slot is the section's size before the symbol is pushed: the first symbol of a section
    // gets slot 0, the third slot 2. Taking the size after the push would shift every slot by one.
    self->places[sym] = TraceSymbolPlace{s, static_cast<unsigned>(self->section_symbols[s].size()),
                                         layer != nullptr ? SymbLayer_get_name(layer) : nullptr};
    self->section_symbols[s].push_back(sym);
  }

  // These lists are filtered through places and so have to be built after the loop that fills it.
  self->s_vars = vars_in_language(self, STT_STATE_VAR);
  self->sf_vars = vars_in_language(self, STT_SF_VAR);
  self->i_vars = vars_in_language(self, STT_INPUT_VAR);

  if (get_verbose_level(opts) >= 4) {
    Logger_log(logger, "\n\n=======================\n");
    Logger_log(logger, "Trace allocation stats:\n");
    Logger_log(logger, "=======================\n\n");
    for (int s = 1; s <= TRACE_SECTIONS; ++s) {
      Logger_log(logger, kSectionStatNames[s], self->section_count[s]);
      for (node_ptr sym : self->section_symbols[s]) Logger_nlog(logger, printer, "%N ", sym);
      Logger_log(logger, "\n");
    }
  }

  // Default operations, called through these pointers by Trace_equals, Trace_append_step,
  // Trace_is_complete, Trace_copy and Trace_step_force_loopback. A specialised trace can install
  // its own after this function returns, but has to set var_frame_create before its first step is
  // made.
  self->equals = trace_equals;
  self->var_frame_create = trace_var_frame_create;
  self->is_complete_vars = trace_is_complete_vars;
  self->copy = trace_copy_plain;
  self->closes_loop = trace_closes_loop;
  self->first_step = nullptr;
  self->last_step = nullptr;
  self->frozen_values = nullptr;
  self->length = 0;
}

// Shared by the two public constructors, which differ in whether BIT symbols may enter the
// language. The order matters: the step's arrays are sized from the counts that trace_init
// computes.
static Trace_ptr trace_create(SymbTable_ptr st, const char* desc, TraceType type,
                              NodeList_ptr symbols, bool is_volatile, bool allow_bits) {
  Trace_ptr self = new Trace_TAG();
  trace_init(self, st, 0, desc, type, symbols, is_volatile, allow_bits);
  trace_init_initial_frame(self, self->var_frame_create(self));
  return self;
}

Trace_ptr Trace_create(SymbTable_ptr st, const char* desc, TraceType type, NodeList_ptr symbols,
                       bool is_volatile) {
  return trace_create(st, desc, type, symbols, is_volatile, false);
}

Trace_ptr Trace_create_allow_bits(SymbTable_ptr st, const char* desc, TraceType type,
                                  NodeList_ptr symbols, bool is_volatile) {
  return trace_create(st, desc, type, symbols, is_volatile, true);
}

// Releases what trace_init made, except the steps.
static void release_language(Trace_ptr self) {
  NodeList_destroy(self->symbols);
  NodeList_destroy(self->s_vars);
  NodeList_destroy(self->sf_vars);
  NodeList_destroy(self->i_vars);
  FREE(self->frozen_values);
  FREE(self->desc);
  // Only a non-volatile trace owns its table; for a volatile one the table still belongs to
  // someone else.
  if (!self->is_volatile) SymbTable_destroy(self->st);
  self->symbols = self->s_vars = self->sf_vars = self->i_vars = nullptr;
}

void trace_deinit(Trace_ptr self) {
  TraceIter step = self->first_step;
  while (step != nullptr) {
    // The link is read before the step is destroyed, since it is stored inside the step. The list
    // may be empty: Trace_concat clears first_step once it has moved the steps away.
    TraceIter next = step->next;
    destroy_step(step);
    step = next;
  }
  release_language(self);
  env_object_deinit(ENV_OBJECT(self));
}

void Trace_destroy(Trace_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// ---------------------------------------------------------------------------
// Copy and concatenation

void trace_copy(const Trace_ptr src, Trace_ptr dst, TraceIter until_here, bool) {
  // The language of dst was built from the same symbols, so sections and
  // slots agree; the frozen values are copied slot by slot.
  const unsigned nf = src->section_count[TRACE_SECTION_FROZEN_VAR];
  for (unsigned i = 0; i < nf; ++i) dst->frozen_values[i] = src->frozen_values[i];

  TraceIter d = dst->first_step;
  for (TraceIter s = src->first_step; s != nullptr; s = s->next) {
    // The first step of dst already exists, so steps are appended from the second one on.
    // Appending also sets previous, which section_values needs in order to store the transitional
    // defines.
    if (s != src->first_step) d = Trace_append_step(dst);
    for (int sec = TRACE_SECTION_STATE_VAR; sec <= TRACE_SECTIONS; ++sec) {
      // Reading does not create arrays, so a define section without values in src leaves dst
      // without an array too.
      node_ptr* from = section_values(src, s, sec, false);
      if (from == nullptr) continue;
      node_ptr* to = section_values(dst, d, sec, true);
      if (to == nullptr) continue;
      for (unsigned i = 0; i < src->section_count[sec]; ++i) to[i] = from[i];
    }
    d->loopback = s->loopback;
    if (s == until_here) break;
  }
  // The flag is set directly and not through Trace_freeze, which would clear the loopback flags
  // copied in the loop above.
  dst->frozen = src->frozen;
  dst->rigid_keys = src->rigid_keys;
  dst->rigid_values = src->rigid_values;
  dst->rigid_table = src->rigid_table;
}

// Builds a new trace from the source's own symbol list and table. A volatile copy shares that
// table, so if the source owns it the copy must not outlive the source.
static Trace_ptr trace_copy_plain(const Trace_ptr self, TraceIter until_here, bool is_volatile) {
  Trace_ptr copy = new Trace_TAG();
  trace_init(copy, self->st, self->kind, self->desc, self->type, self->symbols, is_volatile,
             self->allow_bits);
  trace_init_initial_frame(copy, copy->var_frame_create(copy));
  trace_copy(self, copy, until_here, is_volatile);
  return copy;
}

// Subclasses copy their own records and step frames.
Trace_ptr Trace_copy(const Trace_ptr self, TraceIter until_here, bool is_volatile) {
  return self->copy(self, until_here, is_volatile);
}

// Compares two languages regardless of symbol order. Equal lengths plus every symbol of a being
// found in b imply equal sets, provided that a does not repeat a symbol. The list search covers
// functions, which have no entry in places.
static bool same_language(const Trace_ptr a, const Trace_ptr b) {
  if (NodeList_get_length(a->symbols) != NodeList_get_length(b->symbols)) return false;
  for (ListIter_ptr it = NodeList_get_first_iter(a->symbols); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    if (b->places.count(NodeList_get_elem_at(a->symbols, it)) == 0 &&
        !NodeList_belongs_to(b->symbols, NodeList_get_elem_at(a->symbols, it))) {
      return false;
    }
  }
  return true;
}

// Appends the steps of *other to self and consumes it: the trace is destroyed and the caller's
// pointer set to null. The last state of self and the first state of the other trace become one
// step. A null *other leaves self thawed and otherwise unchanged.
Trace_ptr Trace_concat(Trace_ptr self, Trace_ptr* other) {
  Trace_thaw(self);
  Trace_ptr u = *other;
  if (u == nullptr) return self;
  ErrorMgr_ptr errmgr = node_env_error_mgr(env_of(self));
  if (!same_language(self, u)) {
    ErrorMgr_internal_error(errmgr, "Trace languages mismatch detected. [L(t1) != L(t2)]");
  }
  // A registered trace is refused because it is destroyed below, while its id could still be in
  // use.
  if (Trace_is_registered(u))
    ErrorMgr_internal_error(errmgr, "Cannot concatenate a registered trace");

  // Both traces have the same symbols, possibly in different slots.
  auto take = [&](int section, node_ptr* to, node_ptr* from) {
    for (unsigned i = 0; i < self->section_count[section]; ++i) {
      // Values already in self win; the other trace only fills the gaps. Slots are translated
      // through the symbol because the two traces may have listed their symbols in a different
      // order.
      if (to[i] != nullptr) continue;
      node_ptr sym = self->section_symbols[section][i];
      to[i] = from[u->places[sym].slot];
    }
  };
  take(TRACE_SECTION_FROZEN_VAR, self->frozen_values, u->frozen_values);
  take(TRACE_SECTION_STATE_VAR, self->last_step->state_values, u->first_step->state_values);

  TraceIter second = u->first_step->next;
  if (second != nullptr) {
    self->last_step->next = second;
    second->prev = self->last_step;
    // Must be redirected before the other trace's first step is destroyed, as previous pointed
    // into that step's frame until now.
    second->previous = &self->last_step->own;
    self->last_step = u->last_step;
  }
  // Transitions simply add up because the joining state is shared. With lengths 2 and 3 the result
  // has length 5: 3 + 4 steps, less the merged one, gives 6.
  self->length += u->length;
  destroy_step(u->first_step);
  // The moved steps now belong to self. Clearing these pointers keeps Trace_destroy below from
  // freeing them.
  u->first_step = u->last_step = nullptr;

  for (size_t i = 0; i < u->rigid_keys.size(); ++i) {
    self->rigid_keys.push_back(u->rigid_keys[i]);
    self->rigid_values.push_back(u->rigid_values[i]);
    self->rigid_table[u->rigid_keys[i]] = u->rigid_values[i];
  }
  Trace_destroy(u);
  *other = nullptr;
  return self;
}

// ---------------------------------------------------------------------------
// Steps and language

TraceIter Trace_first_iter(const Trace_ptr self) {
  return self->first_step;
}
TraceIter Trace_last_iter(const Trace_ptr self) {
  return self->last_step;
}
TraceIter TraceIter_get_next(const TraceIter iter) {
  return iter->next;
}
TraceIter TraceIter_get_prev(const TraceIter iter) {
  return iter->prev;
}
bool TraceIter_is_end(const TraceIter iter) {
  return iter == nullptr;
}
unsigned Trace_get_length(const Trace_ptr self) {
  return self->length;
}

// Positions start at 1, so valid ones run up to length + 1 and others give null. The walk starts
// from the nearer end: with length 4, position 2 is one move from the front, while position 5 is
// the last step and needs no move.
TraceIter Trace_ith_iter(const Trace_ptr self, unsigned i) {
  if (i < 1 || i > self->length + 1) return nullptr;
  if (i - 1 <= self->length + 1 - i) {
    TraceIter s = self->first_step;
    for (unsigned k = 1; k < i; ++k) s = s->next;
    return s;
  }
  TraceIter s = self->last_step;
  for (unsigned k = self->length + 1; k > i; --k) s = s->prev;
  return s;
}

// Inverse of Trace_ith_iter, found by walking from the front. A null step runs off the end and
// gives length + 2, one past the last valid position.
unsigned trace_iter_i(const Trace_ptr self, const TraceIter step) {
  unsigned i = 1;
  for (TraceIter s = self->first_step; s != nullptr && s != step; s = s->next) ++i;
  return i;
}

// Adds an unassigned step at the end. It requires an existing last step, because previous is made
// to point at that step's frame, where the transitional defines of the new step will be kept.
TraceIter Trace_append_step(Trace_ptr self) {
  TraceIter step = self->var_frame_create(self);
  step->previous = &self->last_step->own;
  step->prev = self->last_step;
  self->last_step->next = step;
  self->last_step = step;
  ++self->length;
  return step;
}

static bool any_value(const node_ptr* values, unsigned count) {
  if (values == nullptr) return false;
  for (unsigned i = 0; i < count; ++i) {
    if (values[i] != nullptr) return true;
  }
  return false;
}

// Empty means a single step without frozen, state or state define values. With one step there is
// no transition, so transitional defines cannot have been stored. Input values are not looked at.
bool Trace_is_empty(const Trace_ptr self) {
  if (self->length != 0) return false;
  TraceIter s = self->first_step;
  return !any_value(self->frozen_values, self->section_count[TRACE_SECTION_FROZEN_VAR]) &&
         !any_value(s->state_values, self->section_count[TRACE_SECTION_STATE_VAR]) &&
         !any_value(s->own.values[0], self->section_count[TRACE_SECTION_STATE_DEFINE]);
}

bool Trace_symbol_in_language(const Trace_ptr self, node_ptr symbol) {
  // The map answers for symbols with a slot; the slower list search is there for functions, which
  // are in the language but have no slot.
  return self->places.count(symbol) != 0 || NodeList_belongs_to(self->symbols, symbol);
}

bool Trace_covers_language(const Trace_ptr self, NodeList_ptr symbols) {
  for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    if (!Trace_symbol_in_language(self, NodeList_get_elem_at(symbols, it))) return false;
  }
  return true;
}

SymbTable_ptr Trace_get_symb_table(const Trace_ptr self) {
  return self->st;
}
NodeList_ptr Trace_get_symbols(const Trace_ptr self) {
  return self->symbols;
}
NodeList_ptr Trace_get_s_vars(const Trace_ptr self) {
  return self->s_vars;
}
NodeList_ptr Trace_get_sf_vars(const Trace_ptr self) {
  return self->sf_vars;
}
NodeList_ptr Trace_get_i_vars(const Trace_ptr self) {
  return self->i_vars;
}

// The one translation from symbol to storage. On failure the two outputs are left unset, so
// callers must test the result before using them.
bool trace_symbol_fwd_lookup(const Trace_ptr self, node_ptr symbol, TraceSection* section,
                             unsigned* slot) {
  auto it = self->places.find(symbol);
  if (it == self->places.end()) return false;
  *section = static_cast<TraceSection>(it->second.section);
  *slot = it->second.slot;
  return true;
}

// ---------------------------------------------------------------------------
// Values

static void check_step(const Trace_ptr self, const TraceIter step) {
  if (step == nullptr)
    ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "invalid iterator.");
}

// Null means the symbol is in the language but has no value at this step, which includes a
// transitional define on the first step. A symbol without a slot is an internal error instead.
// Frozen variables give the same answer at each step.
node_ptr Trace_step_get_value(const Trace_ptr self, const TraceIter step, node_ptr symbol) {
  check_step(self, step);
  TraceSection section;
  unsigned slot;
  if (!trace_symbol_fwd_lookup(self, symbol, &section, &slot)) {
    KorvuEnv_ptr env = env_of(self);
    ErrorMgr_internal_error(node_env_error_mgr(env), "  symbol not in language (%s).",
                            trace_sprint(env, symbol).c_str());
  }
  node_ptr* values = section_values(self, step, section, false);
  return values == nullptr ? nullptr : values[slot];
}

bool Trace_symbol_is_assigned(const Trace_ptr self, const TraceIter step, node_ptr symbol) {
  return Trace_step_get_value(self, step, symbol) != nullptr;
}

// Unlike Trace_symbol_is_assigned, this one does not check the step, so the caller must pass one
// that belongs to the trace.
bool trace_symbol_is_assigned(const Trace_ptr self, const TraceIter step, node_ptr symbol) {
  TraceSection section;
  unsigned slot;
  if (!trace_symbol_fwd_lookup(self, symbol, &section, &slot)) {
    KorvuEnv_ptr env = env_of(self);
    ErrorMgr_internal_error(node_env_error_mgr(env), "Symbol not found (%s)",
                            trace_sprint(env, symbol).c_str());
  }
  node_ptr* values = section_values(self, step, section, false);
  return values != nullptr && values[slot] != nullptr;
}

// Stores a value and then type checks the matching equation. False can mean that the symbol has no
// slot, that the first step cannot hold a transitional define, or that the equation is ill-typed;
// in the last case the slot has already been written.
bool Trace_step_put_value(Trace_ptr self, const TraceIter step, node_ptr symbol, node_ptr value) {
  check_step(self, step);
  TraceSection section;
  unsigned slot;
  if (!trace_symbol_fwd_lookup(self, symbol, &section, &slot)) return false;
  node_ptr* values = section_values(self, step, section, true);
  // The first step has no transition into it: its transitional defines
  // have nowhere to go.
  if (values == nullptr) return false;
  values[slot] = value;

  KorvuEnv_ptr env = env_of(self);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // A union stands for a set of possible values, so the check uses membership: for the value {1,
  // 2} the expression is "symbol in {1, 2}" and not an equality.
  node_ptr eq = value != nullptr && node_get_type(value) == UNION
                    ? ExprMgr_setin(exprs, symbol, value, self->st)
                    : ExprMgr_equal(exprs, symbol, value, self->st);
  return TypeChecker_is_expression_wellformed(SymbTable_get_type_checker(self->st), eq, nullptr);
}

static bool is_artifact_application(const Trace_ptr self, node_ptr application) {
  // The head of an application is the function symbol, and that symbol's layer decides.
  return symbol_is_artifact(self->st, car(application));
}

// Records the value of a function application for the trace as a whole, not for one step. A second
// call with the same application does not overwrite: it returns true if the value is the same node
// and false on a conflict.
bool Trace_rigidfunctions_put_value(Trace_ptr self, node_ptr application, node_ptr value) {
  auto it = self->rigid_table.find(application);
  if (it != self->rigid_table.end() && it->second != nullptr) return it->second == value;
  self->rigid_table[application] = value;
  // Applications of artifact functions go into the table alone, so conflicts are still detected
  // but Trace_rigidfunctions_get_values does not list them.
  if (!is_artifact_application(self, application)) {
    self->rigid_keys.push_back(application);
    self->rigid_values.push_back(value);
  }
  return true;
}

// Builds a new list of "application = value" equations in the order they were recorded. The caller
// has to destroy the list.
NodeList_ptr Trace_rigidfunctions_get_values(const Trace_ptr self) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env_of(self));
  NodeList_ptr result = NodeList_create();
  for (size_t i = 0; i < self->rigid_keys.size(); ++i) {
    NodeList_append(result,
                    ExprMgr_equal(exprs, self->rigid_keys[i], self->rigid_values[i], self->st));
  }
  return result;
}

static bool trace_is_complete_vars(Trace_ptr self, NodeList_ptr vars, FILE* report) {
  KorvuEnv_ptr env = env_of(self);
  bool ok = true;
  unsigned index = 1;
  for (TraceIter step = self->first_step; step != nullptr; step = step->next, ++index) {
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      node_ptr v = NodeList_get_elem_at(vars, it);
      int category = SymbTable_get_symbol_category(self->st, v);
      // Functions have no slot, and trace_symbol_is_assigned would raise an internal error for
      // them.
      if (category == SYMBOL_FUNCTION) continue;
      bool accepted;
      if (!Trace_symbol_in_language(self, v)) {
        // An input variable outside the language is tolerated when the trace has a single step,
        // because no transition exists that would need it.
        accepted = category == SYMBOL_INPUT_VAR && self->length == 0;
        if (!accepted && report != nullptr) {
          fprintf(report, "Variable does not belong to trace language : %s\n",
                  trace_sprint(env, v).c_str());
        }
      } else {
        // Inputs are stored on the step their transition leads into. Nothing leads into the first
        // step, so a missing input there is accepted.
        accepted = (category == SYMBOL_INPUT_VAR && step == self->first_step) ||
                   trace_symbol_is_assigned(self, step, v);
        if (!accepted && report != nullptr) {
          fprintf(report, "Trace is missing a value for variable at step %u : %s\n", index,
                  trace_sprint(env, v).c_str());
        }
      }
      if (!accepted) {
        ok = false;
        break;
      }
      if (!ok) break;
    }
  }
  return ok;
}

// Without report the stream is null, which the check takes as a request to stay silent.
bool Trace_is_complete(Trace_ptr self, NodeList_ptr vars, bool report) {
  FILE* stream = report ? StreamMgr_get_error_stream(node_env_streams(env_of(self))) : nullptr;
  return self->is_complete_vars(self, vars, stream);
}

// ---------------------------------------------------------------------------
// Iterators

static bool section_in_mask(int section, TraceIteratorType mask) {
  // A mask has one bit per section, at the position of the section number: section 2 is selected
  // by the value 4.
  return (mask & (1u << section)) != 0;
}

// Prepares an iterator over the assigned symbols of one step. Scanning begins at the first
// section, and sections outside the mask are skipped while fetching.
void Trace_step_iter(TraceStepIter* iter, const Trace_ptr self, const TraceIter step,
                     TraceIteratorType mask) {
  check_step(self, step);
  iter->trace = self;
  iter->step = step;
  iter->mask = mask;
  iter->cursor = 0;
  iter->section = TRACE_SECTION_FROZEN_VAR;
}

bool Trace_step_iter_fetch(TraceStepIter* iter, node_ptr* symbol, node_ptr* value) {
  if (iter == nullptr || iter->trace == nullptr) return false;
  Trace_ptr self = iter->trace;
  // Section and cursor live in the iterator, so a call resumes where the last one stopped. The
  // cursor goes back to 0 together with each move to the next section; otherwise the first symbols
  // of that section would be missed.
  for (; iter->section <= TRACE_SECTIONS; ++iter->section, iter->cursor = 0) {
    if (!section_in_mask(iter->section, iter->mask)) continue;
    node_ptr* values = section_values(self, iter->step, iter->section, false);
    if (values == nullptr) continue;
    while (iter->cursor < self->section_count[iter->section]) {
      // The cursor moves on before the value is tested, so unassigned slots are passed over and a
      // returned symbol is not delivered twice.
      unsigned i = iter->cursor++;
      if (values[i] != nullptr) {
        *symbol = self->section_symbols[iter->section][i];
        *value = values[i];
        return true;
      }
    }
  }
  return false;
}

void Trace_symbols_iter(TraceSymbolsIter* iter, const Trace_ptr self, TraceIteratorType mask) {
  iter->trace = self;
  iter->mask = mask;
  iter->section = TRACE_SECTION_FROZEN_VAR;
  iter->cursor = 0;
}

// Yields the symbols of the selected sections whether or not they have a value, since no step is
// involved. Functions do not appear because they belong to no section.
bool Trace_symbols_iter_fetch(TraceSymbolsIter* iter, node_ptr* symbol) {
  Trace_ptr self = iter->trace;
  for (; iter->section <= TRACE_SECTIONS; ++iter->section, iter->cursor = 0) {
    if (!section_in_mask(iter->section, iter->mask)) continue;
    if (iter->cursor < self->section_count[iter->section]) {
      *symbol = self->section_symbols[iter->section][iter->cursor++];
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Identity and description

int Trace_get_id(const Trace_ptr self) {
  return self->id;
}

void Trace_register(Trace_ptr self, int id) {
  self->id = id;
  KorvuEnv_ptr env = env_of(self);
  Logger_vlog(node_env_logger(env), node_env_options(env), 4, "trace is now registered (id = %d)\n",
              id);
}

void Trace_unregister(Trace_ptr self) {
  self->id = -1;
  KorvuEnv_ptr env = env_of(self);
  Logger_vlog(node_env_logger(env), node_env_options(env), 4, "trace is now unregistered\n");
}

bool Trace_is_registered(const Trace_ptr self) {
  return self->id != -1;
}

// The returned text is owned by the trace, or is a literal when there is no description. It stays
// valid until the description is replaced or the trace destroyed.
const char* Trace_get_desc(const Trace_ptr self) {
  return self->desc != nullptr ? self->desc : "<generic trace>";
}

void Trace_set_desc(Trace_ptr self, const char* desc) {
  FREE(self->desc);
  self->desc = desc != nullptr ? util_strsav(desc) : nullptr;
}

TraceType Trace_get_type(const Trace_ptr self) {
  return self->type;
}
void Trace_set_type(Trace_ptr self, TraceType type) {
  self->type = type;
}
short trace_get_kind(const Trace_ptr self) {
  return self->kind;
}

const char* TraceType_to_string(KorvuEnv_ptr env, TraceType type) {
  switch (type) {
    case TRACE_TYPE_UNSPECIFIED:
      return "Unspecified";
    case TRACE_TYPE_CNTEXAMPLE:
      return "Counterexample";
    case TRACE_TYPE_SIMULATION:
      return "Simulation";
    case TRACE_TYPE_EXECUTION:
      return "Execution";
    case TRACE_TYPE_INDUCTION:
      return "Induction Sequence";
  }
  // Reached when the value matches none of the cases, for instance an integer cast to the enum.
  ErrorMgr_internal_error(node_env_error_mgr(env), "unexpected trace type. (%d)",
                          static_cast<int>(type));
}

// ---------------------------------------------------------------------------
// Loopbacks

bool Trace_is_volatile(const Trace_ptr self) {
  return self->is_volatile;
}
bool Trace_is_frozen(const Trace_ptr self) {
  return self->frozen;
}
bool Trace_is_thawed(const Trace_ptr self) {
  return !self->frozen;
}

// Switches loopbacks from computed to explicit. Old flags are cleared on the change from thawed to
// frozen, so a frozen trace starts without loopbacks; freezing it again keeps those set since.
void Trace_freeze(Trace_ptr self) {
  if (!self->frozen) {
    for (TraceIter s = self->first_step; s != nullptr; s = s->next) s->loopback = false;
  }
  self->frozen = true;
  KorvuEnv_ptr env = env_of(self);
  Logger_vlog(node_env_logger(env), node_env_options(env), 4, "trace (id = %d) is now frozen\n",
              self->id);
}

// Flags set while frozen stay in the steps but are ignored from here on, as a thawed trace
// compares states. The next Trace_freeze clears them.
void Trace_thaw(Trace_ptr self) {
  self->frozen = false;
  KorvuEnv_ptr env = env_of(self);
  Logger_vlog(node_env_logger(env), node_env_options(env), 4, "trace (id = %d) is now thawed\n",
              self->id);
}

// Compares state variables by node address, so two values match when they are the same node, and
// two unassigned ones match as well. Frozen variables need no check because they are equal across
// the trace.
static bool same_state(const Trace_ptr self, const TraceIter a, const TraceIter b) {
  const unsigned n = self->section_count[TRACE_SECTION_STATE_VAR];
  for (unsigned i = 0; i < n; ++i) {
    if (a->state_values[i] != b->state_values[i]) return false;
  }
  return true;
}

// Tells whether the last step may loop back to this one. Simulations have no loopbacks, and the
// last step does not count as its own although its state trivially matches. A null step gives
// false, which Trace_validate_loopback uses for positions out of range.
bool Trace_step_is_loopback(const Trace_ptr self, const TraceIter step) {
  if (step == nullptr || self->type == TRACE_TYPE_SIMULATION || step == self->last_step) {
    return false;
  }
  return self->frozen ? step->loopback : same_state(self, step, self->last_step);
}

bool trace_closes_loop(const Trace_ptr self, const TraceIter step) {
  return same_state(self, step, self->last_step);
}

// Marks a step as loopback even if its state differs from the last one; the mismatch merely prints
// a warning. The mark takes effect on a frozen trace, so call Trace_freeze first: freezing
// afterwards would erase it.
void Trace_step_force_loopback(const Trace_ptr self, TraceIter step) {
  if (!self->closes_loop(self, step)) {
    StreamMgr_print_error(node_env_streams(env_of(self)), "WARNING: state not a loopback state\n");
  }
  step->loopback = true;
}

bool Trace_has_loopback(const Trace_ptr self) {
  for (TraceIter s = self->first_step; s != nullptr; s = s->next) {
    if (Trace_step_is_loopback(self, s)) return true;
  }
  return false;
}

// Here k counts from 0 while Trace_ith_iter counts from 1, so k = 2 examines the third step.
bool Trace_validate_loopback(const Trace_ptr self, int k) {
  if (k < 0) return false;
  return Trace_step_is_loopback(self, Trace_ith_iter(self, static_cast<unsigned>(k) + 1));
}

// Searches from *step, or from the start if step or *step is null, and returns a 0-based index. In
// a thawed counterexample with states A, B, C, B it returns 1 and moves *step to the second step.
// If nothing is found it returns -1 and leaves *step as it was.
int Trace_get_first_loopback_from(const Trace_ptr self, TraceIter* step) {
  TraceIter s = step != nullptr && *step != nullptr ? *step : self->first_step;
  int index = static_cast<int>(trace_iter_i(self, s)) - 1;
  for (; s != nullptr; s = s->next, ++index) {
    if (Trace_step_is_loopback(self, s)) {
      if (step != nullptr) *step = s;
      return index;
    }
  }
  return -1;
}

void Trace_print_loopbacks(const Trace_ptr self, OStream_ptr out) {
  bool first = true;
  int index = 0;
  for (TraceIter s = self->first_step; s != nullptr; s = s->next, ++index) {
    if (!Trace_step_is_loopback(self, s)) continue;
    if (first) OStream_printf(out, "The available loopbacks are:");
    // The first index follows the heading and the others get a comma, which gives "The available
    // loopbacks are: 0, 2. " for steps 0 and 2.
    OStream_printf(out, first ? " %d" : ", %d", index);
    first = false;
  }
  if (first) OStream_printf(out, "The trace does not contain any loopback");
  OStream_printf(out, ". \n");
}

// ---------------------------------------------------------------------------
// Equality

static bool same_values(const Trace_ptr a, const node_ptr* va, const Trace_ptr b,
                        const node_ptr* vb, int section) {
  for (unsigned i = 0; i < a->section_count[section]; ++i) {
    node_ptr sym = a->section_symbols[section][i];
    node_ptr x = va != nullptr ? va[i] : nullptr;
    auto it = b->places.find(sym);
    node_ptr y = vb != nullptr && it != b->places.end() ? vb[it->second.slot] : nullptr;
    if (x != y) return false;
  }
  return true;
}

// Compares kind, length, language, variable values, loopbacks and function values. Define values,
// description and id play no part. Function applications are compared as ordered lists, so the
// order in which they were recorded matters.
bool trace_equals(const Trace_ptr self, const Trace_ptr other) {
  if (self == other) return true;
  if (self == nullptr || other == nullptr) return false;
  if (self->length != other->length || self->kind != other->kind) return false;
  if (!same_language(self, other)) return false;
  if (!same_values(self, self->frozen_values, other, other->frozen_values,
                   TRACE_SECTION_FROZEN_VAR)) {
    return false;
  }
  // Both lists have the same number of steps, as checked above, so b is still valid whenever a is.
  for (TraceIter a = self->first_step, b = other->first_step; a != nullptr;
       a = a->next, b = b->next) {
    if (!same_values(self, a->input_values, other, b->input_values, TRACE_SECTION_INPUT_VAR) ||
        !same_values(self, a->state_values, other, b->state_values, TRACE_SECTION_STATE_VAR) ||
        Trace_step_is_loopback(self, a) != Trace_step_is_loopback(other, b)) {
      return false;
    }
  }
  return self->rigid_keys == other->rigid_keys && self->rigid_values == other->rigid_values;
}

// Uses the trace's own comparison when there is one. A null self goes to trace_equals, where two
// nulls are equal and a null differs from a real trace.
bool Trace_equals(const Trace_ptr self, const Trace_ptr other) {
  if (self != nullptr && self->equals != nullptr) return self->equals(self, other);
  return trace_equals(self, other);
}

// ---------------------------------------------------------------------------
// Step contents as expressions

node_ptr TraceUtils_fetch_as_sexp(const Trace_ptr trace, const TraceIter step,
                                  TraceIteratorType mask) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env_of(trace));
  node_ptr result = ExprMgr_true(exprs);
  TraceStepIter it;
  node_ptr sym, val;
  Trace_step_iter(&it, trace, step, mask);
  while (Trace_step_iter_fetch(&it, &sym, &val)) {
    result = ExprMgr_and(exprs, ExprMgr_equal(exprs, sym, val, trace->st), result);
  }
  return result;
}

// Builds plain nodes without the expression manager, so no constant is added: a step without
// matching values gives null, which callers must handle. Later symbols end up in front: values a =
// 1 and b = 2 give "b = 2 & a = 1".
node_ptr TraceUtils_fetch_as_big_and(const Trace_ptr trace, const TraceIter step,
                                     TraceIteratorType mask) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(trace));
  node_ptr result = nullptr;
  TraceStepIter it;
  node_ptr sym, val;
  Trace_step_iter(&it, trace, step, mask);
  while (Trace_step_iter_fetch(&it, &sym, &val)) {
    node_ptr eq = NodeMgr_find_node(nodes, EQUAL, sym, val);
    result = result == nullptr ? eq : NodeMgr_find_node(nodes, AND, eq, result);
  }
  return result;
}

// Returns the set of states or transitions that agree with the step's values. The caller owns the
// returned BDD and must free it.
bdd_ptr TraceUtils_fetch_as_bdd(const Trace_ptr trace, const TraceIter step, TraceIteratorType mask,
                                BddEnc_ptr enc) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(trace));
  bdd_ptr result = bdd_true(dd);
  TraceStepIter it;
  node_ptr sym, val;
  Trace_step_iter(&it, trace, step, mask);
  while (Trace_step_iter_fetch(&it, &sym, &val)) {
    // A union value allows several choices and is encoded as membership, in line with
    // Trace_step_put_value.
    const int kind = val != nullptr && node_get_type(val) == UNION ? SETIN : EQUAL;
    bdd_ptr b = BddEnc_expr_to_bdd(enc, NodeMgr_find_node(nodes, kind, sym, val), nullptr);
    bdd_and_accumulate(dd, &result, b);
    // The conjunction keeps what it needs in result, so the BDD of the single assignment is
    // released on each round.
    bdd_free(dd, b);
  }
  return result;
}

be_ptr TraceUtils_fetch_as_be(const Trace_ptr trace, const TraceIter step, TraceIteratorType mask,
                              BeEnc_ptr be_enc, BddEnc_ptr bdd_enc) {
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(trace));
  be_ptr result = Be_Truth(be);
  TraceStepIter it;
  node_ptr sym, val;
  Trace_step_iter(&it, trace, step, mask);
  while (Trace_step_iter_fetch(&it, &sym, &val)) {
    node_ptr eq = NodeMgr_find_node(nodes, EQUAL, sym, val);
    // Takes two conversions: the BDD encoding reduces the equation to a boolean formula, and the
    // BE encoding then turns that into a term for the running conjunction. Both encodings
    // therefore have to know the symbols selected by the mask.
    result = Be_And(be, result, Bmc_Conv_Bexp2Be(be_enc, Compile_detexpr2bexpr(bdd_enc, eq)));
  }
  return result;
}
