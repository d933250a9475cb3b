// An and-inverter graph read from an AIGER file, turned into the
// environment's flat model: Boolean inputs and latches in the layer
// "model", one definition per gate and per property literal, initial and
// transition constraints (or assignments), invariant and justice
// constraints, and invariant and LTL properties.
//
// The converter keeps the circuit and its literal-to-expression table after
// the conversion, so that a model read from AIGER can be written back over
// the same literals. The environment keeps the converter of the last file
// read under AIG_CONVERTER_KEY.
#ifndef TABRI_CORE_AIG_AIG2SMV_H
#define TABRI_CORE_AIG_AIG2SMV_H

#include <cstdio>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct Aig2Smv_TAG* Aig2Smv_ptr;
namespace quorvex {
struct aiger;
}

#define AIG_CONVERTER_KEY "_aig2smv_"
#define AIG_NEW_ENCODING_OPTION "smv2aig_new_encoding"

// The converter owns the circuit (released by Aig2Smv_destroy). It creates
// the layer "model" in the table, in "Model Class", which becomes the
// table's default layer class.
Aig2Smv_ptr Aig2Smv_create(SymbTable_ptr st, quorvex::aiger* circuit);
void Aig2Smv_destroy(Aig2Smv_ptr self);

void Aig2Smv_use_monitor_vars_recognition(Aig2Smv_ptr self, bool flag);
// Relational: latches become INIT and TRANS constraints instead of
// assignments.
void Aig2Smv_use_relational_representation(Aig2Smv_ptr self, bool flag);

// Every query below but Aig2Smv_get_aiger converts first when the
// conversion has not run yet.
node_ptr Aig2Smv_get_symbol(Aig2Smv_ptr self, unsigned literal);
quorvex::aiger* Aig2Smv_get_aiger(Aig2Smv_ptr self);
// The expression with every definition replaced by its expanded body
// (memoised for the converter's life).
node_ptr Aig2Smv_expand_defines(Aig2Smv_ptr self, node_ptr expr);
// A new flat hierarchy of the converted model (the caller's).
FlatHierarchy_ptr Aig2Smv_build_flat_hierarchy(Aig2Smv_ptr self);
SymbTable_ptr Aig2Smv_get_symbol_table(Aig2Smv_ptr self);
node_ptr Aig2Smv_get_init(Aig2Smv_ptr self);
node_ptr Aig2Smv_get_trans(Aig2Smv_ptr self);
node_ptr Aig2Smv_get_outputs(Aig2Smv_ptr self);
unsigned Aig2Smv_outputs_num(Aig2Smv_ptr self);
bool Aig2Smv_is_sequential(Aig2Smv_ptr self);

#endif
