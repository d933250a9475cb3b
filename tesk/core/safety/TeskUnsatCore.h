// Unsat cores of validation properties: every formula of an unsatisfiable
// validation property gets Boolean selectors over its subformulas; the
// minimal selector sets under which the conjunction stays unsatisfiable are
// its cores, printed with the part of each formula they keep.
#ifndef TESK_CORE_SAFETY_TESK_UNSAT_CORE_H
#define TESK_CORE_SAFETY_TESK_UNSAT_CORE_H

#include "korvu/core/node/node.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct Olist_TAG* Olist_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;
typedef struct TeskSpec_TAG* TeskSpec_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct TeskValidationProp_TAG* TeskValidationProp_ptr;
typedef struct CheckValidationPropDumper_TAG* CheckValidationPropDumper_ptr;

// The formula with selectors guarding its subformulas, for an occurrence
// that is positive (a true selector keeps its part) or under a negation.
// The new selectors are appended to *params (created when null); nothing
// is declared in st.
node_ptr get_parameterized_formula(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr formula,
                                   NodeList_ptr* params);
node_ptr get_neg_parameterized_formula(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr formula,
                                       NodeList_ptr* params);

// Prints the cores of the unsatisfiable validation property of the
// component on the output stream and through the dumper (both the
// caller's). With an architecture (arch not null), once per instance
// context of the list, over the architecture's model. algorithm is the
// check's (a code of the checks' algorithm option, auto for the
// specification's default): in hybrid and timed time each core is asked
// of that engine again, at the bound "bmc_length" holds on entry, which it
// holds again on return.
// Errors end the command through the error manager; otherwise 0.
int TeskComputeUnsatCore_on_validation_prop(TeskSpec_ptr spec, TeskComponent_ptr component,
                                            HrcNode_ptr arch, Olist_ptr contexts,
                                            TeskValidationProp_ptr prop,
                                            CheckValidationPropDumper_ptr dumper, int algorithm);

#endif
