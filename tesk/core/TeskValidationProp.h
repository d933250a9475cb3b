// A validation property of a component type: a named question about its
// own contracts and assertions (consistency, possibility, entailment). Its
// formulas are named: a formula id [instance path.]contract.ASSUMPTION,
// .GUARANTEE or .NORM_GUARANTEE, or the name of an assertion. This record
// keeps the names and resolves them into formulas of the contract model
// held by the command state.
#ifndef TESK_CORE_TESK_VALIDATION_PROP_H
#define TESK_CORE_TESK_VALIDATION_PROP_H

#include <cstdio>
#include <vector>

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"

typedef struct TeskValidationProp_TAG* TeskValidationProp_ptr;

// The kinds of question.
enum TeskValidationType : unsigned {
  TESK_VALIDATION_CONSISTENCY = 1,
  TESK_VALIDATION_POSSIBILITY = 2,
  TESK_VALIDATION_ENTAILMENT = 3,
};

// Takes the list of formula names over. The assertion is none for a
// consistency property.
TeskValidationProp_ptr TeskValidationProp_create(KorvuEnv_ptr env, node_ptr name,
                                                 node_ptr comp_name, Olist_ptr props,
                                                 node_ptr assertion, unsigned kind);
// A record is shared by the copies of the component type that holds it:
// each holder takes a reference, and destroying releases one; the last one
// frees the list and the record.
TeskValidationProp_ptr TeskValidationProp_acquire(TeskValidationProp_ptr self);
void TeskValidationProp_destroy(TeskValidationProp_ptr self);

// A property checked on the whole architecture keeps the properties that
// carry its verdict in each context (added in order, each held and marked),
// so that a later run finds their records.
void TeskValidationProp_add_arch_check(TeskValidationProp_ptr self, TeskValidationProp_ptr check);
void TeskValidationProp_clear_arch_checks(TeskValidationProp_ptr self);
const std::vector<TeskValidationProp_ptr>& TeskValidationProp_get_arch_checks(
    const TeskValidationProp_ptr self);
// Whether the property carries the verdict of another one in a context.
bool TeskValidationProp_is_arch_check(const TeskValidationProp_ptr self);

unsigned TeskValidationProp_get_validation_type(const TeskValidationProp_ptr self);
Olist_ptr TeskValidationProp_get_props(const TeskValidationProp_ptr self);
node_ptr TeskValidationProp_get_assertion(const TeskValidationProp_ptr self);
node_ptr TeskValidationProp_get_prop_id(const TeskValidationProp_ptr self);
node_ptr TeskValidationProp_get_comp_id(const TeskValidationProp_ptr self);
// component.name.
node_ptr TeskValidationProp_get_global_id(const TeskValidationProp_ptr self, KorvuEnv_ptr env);
// "CONSISTENCY", "POSSIBILITY" or "ENTAILMENT"; other kinds are invalid
// code.
const char* ValidationType_to_str(unsigned kind);
// The declaration in kyv syntax, one line.
void TeskValidationProp_print(KorvuEnv_ptr env, const TeskValidationProp_ptr self, FILE* out);

// Resolution in the contract model of the command state (the names were
// checked when it was compiled). Lists and sets are new; the properties in
// them belong to the caller.
Olist_ptr TeskValidationProp_get_props_resolved(KorvuEnv_ptr env,
                                                const TeskValidationProp_ptr self);
// (name . formula) pairs.
Olist_ptr TeskValidationProp_get_resolved_fid(KorvuEnv_ptr env, const TeskValidationProp_ptr self);
Set_t TeskValidationProp_get_props_as_prop(KorvuEnv_ptr env, const TeskValidationProp_ptr self);
node_ptr TeskValidationProp_get_assertion_resolved(KorvuEnv_ptr env,
                                                   const TeskValidationProp_ptr self);
// An LTL property, or none without an assertion.
struct Prop_TAG* TeskValidationProp_get_assertion_prop(KorvuEnv_ptr env,
                                                       const TeskValidationProp_ptr self);
// The property to check: for consistency the negated conjunction of the
// formulas, for possibility and entailment the property whose
// counterexample answers the question. A new property, the caller's.
struct Prop_TAG* TeskValidationProp_resolve_formula(KorvuEnv_ptr env,
                                                    const TeskValidationProp_ptr self);
// The property resolved in the whole architecture, whose flattened symbol
// table is st: a new list of Pair (Pair (Set of LTL properties, assertion
// property or none), context), one per context in which it is checked.
// Everything in it is the caller's: TeskValidationProp_destroy_formulas_arch_ctx
// releases it.
Olist_ptr TeskValidationProp_get_formulas_arch_ctx(KorvuEnv_ptr env,
                                                   const TeskValidationProp_ptr self,
                                                   struct SymbTable_TAG* st);
void TeskValidationProp_destroy_formulas_arch_ctx(Olist_ptr entries);
// The database holds the property under its global id, last checked in the
// architecture context.
bool TeskValidationProp_is_arch_context_property(KorvuEnv_ptr env,
                                                 const TeskValidationProp_ptr self);
// Some resolved formula or the assertion mentions a symbol two levels down.
bool TeskValidationProp_prop_requires_check_whole_arch(KorvuEnv_ptr env,
                                                       const TeskValidationProp_ptr self);

#endif
