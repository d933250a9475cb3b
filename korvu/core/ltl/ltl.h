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
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct Trace_TAG* Trace_ptr;
struct BdpNode;
typedef BdpNode* bdd_ptr;

typedef node_ptr (*Ltl_StructCheckLtlSpec_oreg2smv)(SymbTable_ptr st, unsigned int uniqueId,
                                                    node_ptr formula);

// The whole check: verdict printed and, when false, the counterexample.
void Ltl_CheckLtlSpec(KorvuEnv_ptr env, Prop_ptr prop);

// The check step by step, for layers that drive it themselves: create,
// optional setters, build, check, then any of print_result, get_s0,
// get_clean_s0, build_counter_example and explain, then destroy.
typedef struct Ltl_StructCheckLtlSpec_TAG* Ltl_StructCheckLtlSpec_ptr;
Ltl_StructCheckLtlSpec_ptr Ltl_StructCheckLtlSpec_create(KorvuEnv_ptr env, Prop_ptr prop);
void Ltl_StructCheckLtlSpec_destroy(Ltl_StructCheckLtlSpec_ptr self);
void Ltl_StructCheckLtlSpec_set_oreg2smv(Ltl_StructCheckLtlSpec_ptr self,
                                         Ltl_StructCheckLtlSpec_oreg2smv translator);
void Ltl_StructCheckLtlSpec_set_ltl2smv(Ltl_StructCheckLtlSpec_ptr self,
                                        Ltl_StructCheckLtlSpec_oreg2smv translator);
void Ltl_StructCheckLtlSpec_set_negate_formula(Ltl_StructCheckLtlSpec_ptr self, bool negate);
void Ltl_StructCheckLtlSpec_set_do_rewriting(Ltl_StructCheckLtlSpec_ptr self, bool rewrite);
void Ltl_StructCheckLtlSpec_build(Ltl_StructCheckLtlSpec_ptr self);
void Ltl_StructCheckLtlSpec_check(Ltl_StructCheckLtlSpec_ptr self);
void Ltl_StructCheckLtlSpec_print_result(Ltl_StructCheckLtlSpec_ptr self);
// A new frozen trace over the given symbols.
Trace_ptr Ltl_StructCheckLtlSpec_build_counter_example(Ltl_StructCheckLtlSpec_ptr self,
                                                       NodeList_ptr symbols);
// Builds, registers and prints the counterexample; returns its trace id.
int Ltl_StructCheckLtlSpec_explain(Ltl_StructCheckLtlSpec_ptr self, NodeList_ptr symbols);
// Still owned by the check.
bdd_ptr Ltl_StructCheckLtlSpec_get_s0(Ltl_StructCheckLtlSpec_ptr self);
// A new BDD: s0 without the tableau variables.
bdd_ptr Ltl_StructCheckLtlSpec_get_clean_s0(Ltl_StructCheckLtlSpec_ptr self);

void Ltl_spec_to_hierarchy(KorvuEnv_ptr env, node_ptr expr, node_ptr context,
                           Ltl_StructCheckLtlSpec_oreg2smv translator, SymbLayer_ptr layer,
                           FlatHierarchy_ptr hierarchy);
void print_ltlspec(OStream_ptr stream, Prop_ptr prop, int format);
// Installs the LTL check in the property dispatcher.
void Ltl_install_checker();

#endif
