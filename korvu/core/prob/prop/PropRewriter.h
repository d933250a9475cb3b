// Rewrites a property over monitor variables for one check, and copies the
// verdict back to the caller's property.
#ifndef KORVU_CORE_PROB_PROP_PROPREWRITER_H
#define KORVU_CORE_PROB_PROP_PROPREWRITER_H

#include "korvu/core/prob/prop/Prop.h"

typedef struct Prop_Rewriter_TAG* Prop_Rewriter_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;

#define PROP_REWRITER(x) (reinterpret_cast<Prop_Rewriter_ptr>(x))

// Machine kinds, as bits.
#define FSM_TYPE_SEXP 1
#define FSM_TYPE_BOOL_SEXP 2
#define FSM_TYPE_BDD 4
#define FSM_TYPE_BE 8

// The encoding is a BddEnc or a BeEnc (an encoding over a Boolean one).
Prop_Rewriter_ptr Prop_Rewriter_create(KorvuEnv_ptr env, Prop_ptr prop, int method, int kind,
                                       int fsm_types, void* encoding);
Prop_ptr Prop_Rewriter_rewrite(Prop_Rewriter_ptr self);
void Prop_Rewriter_update_original_property(Prop_Rewriter_ptr self);
void Prop_Rewriter_destroy(Prop_Rewriter_ptr self);
Prop_ptr Prop_Rewriter_get_original_property(Prop_Rewriter_ptr self);
FlatHierarchy_ptr Prop_Rewriter_get_flat_hierarchy(Prop_Rewriter_ptr self);
void Prop_Rewriter_make_monitor_vars_visible(Prop_Rewriter_ptr self);
void Prop_Rewriter_make_monitor_vars_invisible(Prop_Rewriter_ptr self);
void Prop_Rewriter_initialize_monitor_vars_to_true(Prop_Rewriter_ptr self);
void Prop_Rewriter_initialize_monitor_vars_to_false(Prop_Rewriter_ptr self);
void Prop_Rewriter_ltl2invar_negate_property_to_true(Prop_Rewriter_ptr self);
void Prop_Rewriter_ltl2invar_negate_property_to_false(Prop_Rewriter_ptr self);

#endif
