// SMV text of a PSL property in the separated normal form: the property is
// normalised into an LTL part, LTL side conditions and suffix-operator
// parts; the LTL parts become one LTL specification (or LTL tableau
// modules), every suffix-operator part the module of its automaton
// encoding, optionally with fairness observers. All text goes to the
// environment's output stream.
//
// Ownership: the property is only read. Failure: a property of the
// branching extension is refused ("PSL_CommandPrintSONFSMV_fmcad: formula
// cannot be OBE") with result 1 and nothing written; the normalisations'
// refusals end the caller's work through the error manager.
#ifndef TABRI_CORE_SUGAR_SUGAR_SONF_H
#define TABRI_CORE_SUGAR_SUGAR_SONF_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/list.h"

typedef struct MasterPrinter_TAG* MasterPrinter_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

void psl_print_SONF(KorvuEnv_ptr env, PslNode_ptr psl, int negate, int with_main, int observers,
                    int option, int normalize, int ltl_modules);
void psl_print_SONF_automata_addon(KorvuEnv_ptr env, PslNode_ptr psl, int negate, int with_main,
                                   int observers, int option, int normalize, int ltl_modules);
// 1 when the property is refused, else 0.
int psl_print_SONF_internal(KorvuEnv_ptr env, PslNode_ptr psl, int negate, int with_main,
                            int observers, int option, int normalize, int ltl_modules, int addon);

// Writes a MODULE node of an automaton encoding or an LTL tableau; every
// declared variable is written as Boolean.
void psl_SONF_print_module(FILE* file, MasterPrinter_ptr printer, node_ptr module, int with_name);
// The MODULE main line and the declarations of the model's atoms (the set
// is released).
void psl_SONF_print_model_atoms(KorvuEnv_ptr env, Set_t atoms);
// The sections of every record's module (kind names them in the headings),
// then, with observers 1 and some record, the fairness observers: one latch
// per R-empty symbol, all cleared together once all are set, and one
// justice constraint over all of them.
void psl_SONF_print_automata(KorvuEnv_ptr env, lsList records, int observers, const char* kind);
// The identifiers of a PSL expression as model identifiers; a new set the
// caller releases.
Set_t psl_SONFextract_atoms(KorvuEnv_ptr env, PslNode_ptr psl);
// The tableau module ltl_spec_<k> of ltl, k counting the calls in the
// environment from 0; its name joins names.
node_ptr Psl_SONFBuildLTLModule_fmcad(KorvuEnv_ptr env, node_ptr ltl, NodeList_ptr names);

#endif
