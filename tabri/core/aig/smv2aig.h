// The Boolean flat model and one property as an AIGER circuit, in memory,
// with the maps from AIGER literals back to model variables and forth: an
// invariant becomes one bad-state signal, an LTL property one justice
// property (over the tableau of its negation).
//
// The circuit: in step 0 every latch is 0, so "__aig_initialized__" is
// false and the inputs choose a state that must satisfy init; from step 1
// on the latches hold that state, and "__aig_model_valid__" stays true as
// long as every step satisfies trans. The first step of an AIGER trace is
// therefore no model state.
#ifndef TABRI_CORE_AIG_SMV2AIG_H
#define TABRI_CORE_AIG_SMV2AIG_H

#include <cstdio>

#include "korvu/core/utils/node_fwd.h"

typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct SexpFsm_TAG* BoolSexpFsm_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct Smv2Aig_TAG* Smv2Aig_ptr;
namespace quorvex {
struct aiger;
}

// Works on a copy of the FSM.
Smv2Aig_ptr Smv2Aig_create(BddEnc_ptr enc, BoolSexpFsm_ptr fsm);
void Smv2Aig_destroy(Smv2Aig_ptr self);

// Once, before the circuit is used. An invariant or an LTL property.
void Smv2Aig_set_property(Smv2Aig_ptr self, Prop_ptr prop);
// Converts at the first call.
quorvex::aiger* Smv2Aig_get_aiger_manager(Smv2Aig_ptr self);
// Writes the circuit, binary or ASCII; false when it could not be written
// (the binary form needs the circuit's literals in canonical order).
bool Smv2Aig_dump(Smv2Aig_ptr self, FILE* out, bool binary);
// One file per property: with a name, this converter's circuit as
// DIR/NAME.EXT; without, a new converter per property of the list as
// DIR/PREFIX_invar_K.EXT or DIR/PREFIX_ltl_K.EXT (K counts files written).
// EXT is "aig" or "aag". The paths written, in order (the caller's list of
// new strings).
NodeList_ptr Smv2Aig_write_aig(Smv2Aig_ptr self, bool binary, const char* name,
                               const char* directory, const char* prefix, NodeList_ptr props);

// The variable of an input or latch literal; null (and "Error: %u (%d)" on
// standard output) when unknown.
node_ptr Smv2Aig_lit_to_var(Smv2Aig_ptr self, unsigned literal, bool reencoded);
node_ptr Smv2Aig_lit_to_var_internal(Smv2Aig_ptr self, unsigned literal, bool reencoded);
// The literal of a variable or converted expression; 0 when unknown.
unsigned Smv2Aig_var_to_lit(Smv2Aig_ptr self, node_ptr expr);
// True for the converter's own variables (monitors and tableau).
bool Smv2Aig_is_variable_aux(Smv2Aig_ptr self, node_ptr var);
bool Smv2Aig_is_from_aiger(Smv2Aig_ptr self);

#endif
