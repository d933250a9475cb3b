// A finite execution of a model: steps assigning values to the symbols of
// the trace's language, with frozen values shared by all steps, rigid
// function values and loopback information.
//
// Ownership, for every function below unless its own comment says otherwise:
// - The trace owns its steps (TraceIter), its language lists and its
//   description; results of the getters (lists, iterators, the description,
//   the symbol table) stay the trace's and live until it is destroyed.
// - Symbols, values and expressions (node_ptr) belong to the node manager,
//   which shares them: nothing here frees one, and callers never free the
//   values they read.
// - Lists passed in are read during the call only and stay the caller's.
// Errors: misuse that only a programming fault can cause (a null step, a
// symbol outside the language on a read, concatenating mismatched or
// registered traces, an unknown trace type) is reported through the error
// manager as an internal error, which unwinds to the command's recovery
// point. Faults of the data (a value of the wrong type, a symbol outside the
// language on a write) are answered by a false result instead.
#ifndef KORVU_CORE_TRACE_TRACE_H
#define KORVU_CORE_TRACE_TRACE_H

#include <cstdio>

#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct Trace_TAG* Trace_ptr;
typedef struct TraceVarFrame_TAG* TraceIter;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct OStream_TAG* OStream_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BdpNode* bdd_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;
typedef struct be_TAG* be_ptr;

#define TRACE(x) (reinterpret_cast<Trace_ptr>(x))
#define TRACE_CHECK_INSTANCE(x) ((x) != nullptr)
#define TRACE_END_ITER (static_cast<TraceIter>(nullptr))

typedef enum TraceType {
  TRACE_TYPE_UNSPECIFIED = -1,
  TRACE_TYPE_CNTEXAMPLE = 0,
  TRACE_TYPE_SIMULATION = 1,
  TRACE_TYPE_EXECUTION = 2,
  TRACE_TYPE_INDUCTION = 3,
} TraceType;

typedef enum TraceSection {
  TRACE_SECTION_INVALID = 0,
  TRACE_SECTION_FROZEN_VAR = 1,
  TRACE_SECTION_STATE_VAR = 2,
  TRACE_SECTION_INPUT_VAR = 3,
  TRACE_SECTION_STATE_DEFINE = 4,
  TRACE_SECTION_INPUT_DEFINE = 5,
  TRACE_SECTION_STATE_INPUT_DEFINE = 6,
  TRACE_SECTION_NEXT_DEFINE = 7,
  TRACE_SECTION_STATE_NEXT_DEFINE = 8,
  TRACE_SECTION_INPUT_NEXT_DEFINE = 9,
  TRACE_SECTION_STATE_INPUT_NEXT_DEFINE = 10,
  TRACE_SECTION_END = 11,
} TraceSection;

typedef unsigned TraceIteratorType;
#define TRACE_ITER_F_VARS 2u
#define TRACE_ITER_S_VARS 4u
#define TRACE_ITER_SF_VARS 6u
#define TRACE_ITER_I_VARS 8u
#define TRACE_ITER_S_DEFINES 16u
#define TRACE_ITER_SF_SYMBOLS 22u
#define TRACE_ITER_I_SYMBOLS 40u
#define TRACE_ITER_SI_DEFINES 64u
#define TRACE_ITER_N_DEFINES 128u
#define TRACE_ITER_SN_DEFINES 256u
#define TRACE_ITER_IN_DEFINES 512u
#define TRACE_ITER_SIN_DEFINES 1024u
#define TRACE_ITER_COMBINATORIAL 1984u
#define TRACE_ITER_TRANSITIONAL 2016u
#define TRACE_ITER_ALL 2046u

// Iterator over the assignments of one step.
typedef struct TraceStepIter_TAG {
  Trace_ptr trace;
  TraceIter step;
  TraceIteratorType mask;
  int section;
  unsigned cursor;
} TraceStepIter;

// Iterator over the language symbols of some sections.
typedef struct TraceSymbolsIter_TAG {
  Trace_ptr trace;
  TraceIteratorType mask;
  int section;
  unsigned cursor;
} TraceSymbolsIter;

// A new trace, owned by the caller (Trace_destroy). The language is taken
// from the symbols (copied; arrays, artifacts and, unless bits are allowed,
// bits left out); desc is copied. A volatile trace keeps st, which must
// outlive it; otherwise it works on its own copy of the table.
Trace_ptr Trace_create(SymbTable_ptr st, const char* desc, TraceType type, NodeList_ptr symbols,
                       bool is_volatile);
Trace_ptr Trace_create_allow_bits(SymbTable_ptr st, const char* desc, TraceType type,
                                  NodeList_ptr symbols, bool is_volatile);
// A new trace owned by the caller with the steps up to until_here (all
// steps when it is TRACE_END_ITER).
Trace_ptr Trace_copy(const Trace_ptr self, TraceIter until_here, bool is_volatile);
// Appends *other (same language, not registered) to self and destroys it:
// *other is set to null. Returns self.
Trace_ptr Trace_concat(Trace_ptr self, Trace_ptr* other);
// A registered trace belongs to its trace manager: only unregistered ones
// are destroyed by their owner.
void Trace_destroy(Trace_ptr self);

TraceIter Trace_first_iter(const Trace_ptr self);
TraceIter Trace_last_iter(const Trace_ptr self);
TraceIter Trace_ith_iter(const Trace_ptr self, unsigned i);
TraceIter TraceIter_get_next(const TraceIter iter);
TraceIter TraceIter_get_prev(const TraceIter iter);
bool TraceIter_is_end(const TraceIter iter);
// The new last step, owned by the trace.
TraceIter Trace_append_step(Trace_ptr self);
unsigned Trace_get_length(const Trace_ptr self);
bool Trace_is_empty(const Trace_ptr self);

bool Trace_symbol_in_language(const Trace_ptr self, node_ptr symbol);
bool Trace_covers_language(const Trace_ptr self, NodeList_ptr symbols);
SymbTable_ptr Trace_get_symb_table(const Trace_ptr self);
NodeList_ptr Trace_get_symbols(const Trace_ptr self);
NodeList_ptr Trace_get_s_vars(const Trace_ptr self);
NodeList_ptr Trace_get_sf_vars(const Trace_ptr self);
NodeList_ptr Trace_get_i_vars(const Trace_ptr self);

// The value of a language symbol at the step, null when unassigned.
node_ptr Trace_step_get_value(const Trace_ptr self, const TraceIter step, node_ptr symbol);
bool Trace_symbol_is_assigned(const Trace_ptr self, const TraceIter step, node_ptr symbol);
// Stores the value (kept, not copied); false when the symbol is outside the
// language, the step has no place for it, or the value does not fit the
// symbol's type (the value is stored all the same).
bool Trace_step_put_value(Trace_ptr self, const TraceIter step, node_ptr symbol, node_ptr value);
// False when the application already has another value.
bool Trace_rigidfunctions_put_value(Trace_ptr self, node_ptr application, node_ptr value);
// A new list of equalities, owned by the caller (NodeList_destroy).
NodeList_ptr Trace_rigidfunctions_get_values(const Trace_ptr self);
// With report, the first missing variable is named on the error stream.
bool Trace_is_complete(Trace_ptr self, NodeList_ptr vars, bool report);

void Trace_step_iter(TraceStepIter* iter, const Trace_ptr self, const TraceIter step,
                     TraceIteratorType mask);
bool Trace_step_iter_fetch(TraceStepIter* iter, node_ptr* symbol, node_ptr* value);
void Trace_symbols_iter(TraceSymbolsIter* iter, const Trace_ptr self, TraceIteratorType mask);
bool Trace_symbols_iter_fetch(TraceSymbolsIter* iter, node_ptr* symbol);

// Registration is done by the trace manager (TraceMgr_register_trace).
int Trace_get_id(const Trace_ptr self);
void Trace_register(Trace_ptr self, int id);
void Trace_unregister(Trace_ptr self);
bool Trace_is_registered(const Trace_ptr self);
// The trace's own text; set copies desc.
const char* Trace_get_desc(const Trace_ptr self);
void Trace_set_desc(Trace_ptr self, const char* desc);
TraceType Trace_get_type(const Trace_ptr self);
void Trace_set_type(Trace_ptr self, TraceType type);
const char* TraceType_to_string(KorvuEnv_ptr env, TraceType type);

bool Trace_is_volatile(const Trace_ptr self);
bool Trace_is_frozen(const Trace_ptr self);
bool Trace_is_thawed(const Trace_ptr self);
void Trace_freeze(Trace_ptr self);
void Trace_thaw(Trace_ptr self);
bool Trace_step_is_loopback(const Trace_ptr self, const TraceIter step);
void Trace_step_force_loopback(const Trace_ptr self, TraceIter step);
bool Trace_has_loopback(const Trace_ptr self);
bool Trace_validate_loopback(const Trace_ptr self, int k);
int Trace_get_first_loopback_from(const Trace_ptr self, TraceIter* step);
void Trace_print_loopbacks(const Trace_ptr self, OStream_ptr out);
bool Trace_equals(const Trace_ptr self, const Trace_ptr other);

// Section and category names.
TraceSection trace_section_of_category(int category);
const char* trace_symb_category_to_string(int category);

// The assignments of a step in the masked sections as one expression, made
// by the node manager (shared, never freed by the caller).
node_ptr TraceUtils_fetch_as_sexp(const Trace_ptr trace, const TraceIter step,
                                  TraceIteratorType mask);
node_ptr TraceUtils_fetch_as_big_and(const Trace_ptr trace, const TraceIter step,
                                     TraceIteratorType mask);
// A BDD referenced for the caller (bdd_free); encoding errors unwind through
// the error manager.
bdd_ptr TraceUtils_fetch_as_bdd(const Trace_ptr trace, const TraceIter step, TraceIteratorType mask,
                                BddEnc_ptr enc);
// The same assignments booleanized over the BDD encoding's Boolean
// encoding and built as one Boolean expression of the BE encoding (owned
// by the BE manager).
be_ptr TraceUtils_fetch_as_be(const Trace_ptr trace, const TraceIter step, TraceIteratorType mask,
                              BeEnc_ptr be_enc, BddEnc_ptr bdd_enc);

#endif
