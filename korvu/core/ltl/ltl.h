// LTL checking by tableau over the BDD state machine.
#ifndef KORVU_CORE_LTL_LTL_H
#define KORVU_CORE_LTL_LTL_H

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct OStream_TAG* OStream_ptr;

typedef node_ptr (*Ltl_StructCheckLtlSpec_oreg2smv)(SymbTable_ptr st, unsigned int uniqueId,
                                                    node_ptr formula);

void Ltl_CheckLtlSpec(KorvuEnv_ptr env, Prop_ptr prop);
void Ltl_spec_to_hierarchy(KorvuEnv_ptr env, node_ptr expr, node_ptr context,
                           Ltl_StructCheckLtlSpec_oreg2smv translator, SymbLayer_ptr layer,
                           FlatHierarchy_ptr hierarchy);
void print_ltlspec(OStream_ptr stream, Prop_ptr prop, int format);
// Installs the LTL check in the property dispatcher.
void Ltl_install_checker();

#endif
