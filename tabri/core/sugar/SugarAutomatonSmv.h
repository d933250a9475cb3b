// The symbolic encoding of a Sugar automaton as expressions of the model
// layers, and its SMV texts and module node.
//
// Ownership: the record and the cons cells of its lists belong to the
// record (Sugar_Automaton_SMVFree); expressions and atoms are shared nodes
// of the node manager. Printers write nothing for a null record.
#ifndef TABRI_CORE_SUGAR_SUGAR_AUTOMATON_SMV_H
#define TABRI_CORE_SUGAR_SUGAR_AUTOMATON_SMV_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/NodeList.h"

typedef struct MasterPrinter_TAG* MasterPrinter_ptr;

typedef struct Sugar_Automaton_SMV_TAG {
  NodeList_ptr symbols;  // the model variables the labels depend on
  node_ptr L;            // L state variables, one per location
  node_ptr R;            // R state variables
  node_ptr LR;           // every L and R variable, as declared
  node_ptr I;            // initial condition
  node_ptr F;            // L variables of the accepting locations
  node_ptr Rempty;       // no R variable is set
  node_ptr Rempty_symbol;
  node_ptr counter_symbol;
  node_ptr T;    // transition relation of the L variables
  node_ptr TLR;  // transition relation of L and R
} Sugar_Automaton_SMV;
typedef Sugar_Automaton_SMV* Sugar_Automaton_SMV_ptr;

Sugar_Automaton_SMV_ptr Sugar_Automaton_SMVCreate(KorvuEnv_ptr env);
void Sugar_Automaton_SMVFree(KorvuEnv_ptr env, Sugar_Automaton_SMV_ptr self);
NodeList_ptr Sugar_Automaton_SMV_GetSymbols(Sugar_Automaton_SMV_ptr self);
node_ptr Sugar_Automaton_SMV_GetL(Sugar_Automaton_SMV_ptr self);
node_ptr Sugar_Automaton_SMV_GetR(Sugar_Automaton_SMV_ptr self);
node_ptr Sugar_Automaton_SMV_GetI(Sugar_Automaton_SMV_ptr self);
node_ptr Sugar_Automaton_SMV_GetT(Sugar_Automaton_SMV_ptr self);
node_ptr Sugar_Automaton_SMV_GetF(Sugar_Automaton_SMV_ptr self);
node_ptr Sugar_Automaton_SMV_GetRempty(Sugar_Automaton_SMV_ptr self);
node_ptr Sugar_Automaton_SMV_GetRempty_symbol(Sugar_Automaton_SMV_ptr self);
node_ptr Sugar_Automaton_SMV_GetTLR(Sugar_Automaton_SMV_ptr self);

void Sugar_Automaton_SMVPrint(FILE* out, MasterPrinter_ptr printer, Sugar_Automaton_SMV_ptr self);
void Sugar_Automaton_SMVPrintModule(FILE* out, MasterPrinter_ptr printer,
                                    Sugar_Automaton_SMV_ptr self, int ltlspec, int header);
void Sugar_Automaton_SMVPrintModuleBuchi(FILE* out, MasterPrinter_ptr printer,
                                         Sugar_Automaton_SMV_ptr self, int ltlspec);
// A MODULE node named norm_psl_spec_<n>, n counting the calls in the
// environment from 1.
node_ptr Sugar_Automaton_SMVGetLTLModule(KorvuEnv_ptr env, Sugar_Automaton_SMV_ptr self,
                                         int no_justice);

#endif
