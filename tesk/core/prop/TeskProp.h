// A property of the contract tool: a temporal property kept in the
// environment's problem database together with the component type it
// belongs to, its contract (and the subcontract of a proof obligation),
// what kind of formula it is, the outcome of its last check and the traces
// that witnessed or refuted it.
#ifndef TESK_CORE_PROP_TESK_PROP_H
#define TESK_CORE_PROP_TESK_PROP_H

#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/OStream.h"

typedef struct TeskProp_TAG* TeskProp_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct TeskContract_TAG* TeskContract_ptr;
typedef struct TeskValidationProp_TAG* TeskValidationProp_ptr;

#define TESK_PROP(x) (reinterpret_cast<TeskProp_ptr>(x))

// Outcome of the last check.
enum TeskPropStatus : unsigned {
  TESK_PROP_OK = 1,
  TESK_PROP_NOT_OK = 2,
  TESK_PROP_BOUND_OK = 3,
  TESK_PROP_UNKNOWN = 4,
  TESK_PROP_INCONSISTENT = 5,
  TESK_PROP_POSTPONED = 6,
  TESK_PROP_UNCHECKED = 7,
};

// What the property is.
enum TeskPropCategory : unsigned {
  TESK_PROP_CONSISTENCY = 1,
  TESK_PROP_POSSIBILITY = 2,
  TESK_PROP_ENTAILMENT = 3,
  TESK_PROP_ASSUMPTION = 4,
  TESK_PROP_GUARANTEE = 5,
  TESK_PROP_PROOF_OBLIGATION = 6,
  TESK_PROP_TRACE = 7,
  TESK_PROP_ASSERTION = 8,
};

// Where the last check looked at it.
enum TeskPropContext : unsigned {
  TESK_PROP_NO_CONTEXT = 0,
  TESK_PROP_COMP_CONTEXT = 1,
  TESK_PROP_ARCH_CONTEXT = 2,
};

// A new property over prop (taken over): unchecked, no context, no
// contract, no traces. The component is not owned.
TeskProp_ptr TeskProp_create(KorvuEnv_ptr env, unsigned index, TeskComponent_ptr component,
                             unsigned category, Prop_ptr prop);
// Does nothing while a database holds the property.
void TeskProp_destroy(TeskProp_ptr self);

Prop_ptr TeskProp_get_prop(const TeskProp_ptr self);
unsigned TeskProp_get_prop_id(const TeskProp_ptr self);
unsigned TeskProp_get_status(const TeskProp_ptr self);
unsigned TeskProp_get_category_prop(const TeskProp_ptr self);
unsigned TeskProp_get_context_type(const TeskProp_ptr self);
TeskComponent_ptr TeskProp_get_component(const TeskProp_ptr self);
TeskContract_ptr TeskProp_get_contract(const TeskProp_ptr self);
TeskContract_ptr TeskProp_get_subcontract(const TeskProp_ptr self);
// The validation property a validation entry was registered from, or none.
TeskValidationProp_ptr TeskProp_get_validation_prop(const TeskProp_ptr self);
// Sets of trace numbers (NUMBER nodes), in the order they were added.
Set_t TeskProp_get_traces_ok(const TeskProp_ptr self);
Set_t TeskProp_get_traces_not_ok(const TeskProp_ptr self);

// Also the wrapped property's index.
void TeskProp_set_prop_id(TeskProp_ptr self, unsigned index);
void TeskProp_set_status(TeskProp_ptr self, unsigned status);
void TeskProp_set_category_prop(TeskProp_ptr self, unsigned category);
// The contract is not owned. The subcontract is taken over (a proof
// obligation's is a copy that nothing else keeps); one set before is
// destroyed.
void TeskProp_set_contract(TeskProp_ptr self, TeskContract_ptr contract);
void TeskProp_set_subcontract(TeskProp_ptr self, TeskContract_ptr subcontract);
// Holds a reference to the validation property: the component keeps only
// the last of those sharing a name (every -p question is named alike), and
// the entry must still read the question it answered.
void TeskProp_set_validation_prop(TeskProp_ptr self, TeskValidationProp_ptr prop);
void TeskProp_set_arch_context(TeskProp_ptr self);
void TeskProp_set_comp_context(TeskProp_ptr self);
void TeskProp_set_undef_context(TeskProp_ptr self);
void TeskProp_add_trace_ok(TeskProp_ptr self, int trace);
void TeskProp_add_trace_not_ok(TeskProp_ptr self, int trace);

bool TeskProp_is_validation_prop(const TeskProp_ptr self);
bool TeskProp_is_assumption_or_guarantee(const TeskProp_ptr self);
bool TeskProp_is_not_ok_proof_oblig(const TeskProp_ptr self);
bool TeskProp_is_not_ok_entailment(const TeskProp_ptr self);
bool TeskProp_is_member_on_trace_ok(const TeskProp_ptr self, int trace);
bool TeskProp_is_member_on_trace_not_ok(const TeskProp_ptr self, int trace);
bool TeskProp_is_checked(const TeskProp_ptr self);

// The columns of the property list. A status, category or context outside
// the tables is an internal error.
void TeskProp_print_category(const TeskProp_ptr self, OStream_ptr out);
void TeskProp_print_context_type(const TeskProp_ptr self, OStream_ptr out);
void TeskProp_print_status(const TeskProp_ptr self, OStream_ptr out);
void TeskProp_print_traces_ok(const TeskProp_ptr self, OStream_ptr out);
void TeskProp_print_traces_not_ok(const TeskProp_ptr self, OStream_ptr out);

#endif
