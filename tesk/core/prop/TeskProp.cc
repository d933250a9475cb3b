/*
 * Wraps a temporal property in a problem object and records its category, its latest check
 * outcome, its context and the traces for and against it. Creation fills in the generic problem
 * part and installs the print and finalize hooks, so generic code that sees only a problem or an
 * object still reaches the functions here. Setters then record results in plain fields, while the
 * predicates and column printers read those fields back. Ownership is mixed: component and
 * contract are borrowed, whereas the wrapped property, subcontract, validation reference and both
 * trace sets are given up in finalize.
 */
#include "tesk/core/prop/TeskProp.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/Problem_private.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskValidationProp.h"

struct TeskProp_TAG {
  // Must stay the first member: the hooks receive a generic object or problem pointer and
  // TESK_PROP merely reinterprets it, which works only while both start at the same address.
  Problem_TAG __parent__;
  unsigned prop_id;
  Prop_ptr prop;
  TeskComponent_ptr component;
  TeskContract_ptr contract;
  TeskContract_ptr subcontract;
  TeskValidationProp_ptr validation;
  unsigned status;
  unsigned category;
  unsigned context_type;
  Set_t traces_not_ok;
  Set_t traces_ok;
};

// Runs through the finalize hook when the object is destroyed. Component and contract are left
// untouched because they are borrowed. The members go first, then the problem part, and the memory
// last, since each earlier step still reads self.
static void tesk_prop_finalize(Object_ptr object, void*) {
  TeskProp_ptr self = TESK_PROP(object);
  Prop_destroy(self->prop);
  if (self->subcontract != nullptr) TeskContract_destroy(self->subcontract);
  TeskValidationProp_destroy(self->validation);
  Set_ReleaseSet(self->traces_not_ok);
  Set_ReleaseSet(self->traces_ok);
  problem_deinit(PROBLEM(self));
  FREE(self);
}

static void tesk_prop_print(Problem_ptr problem, OStream_ptr stream) {
  Prop_print(TESK_PROP(problem)->prop, stream, PROPDB_PRINT_FMT_NAME);
}

TeskProp_ptr TeskProp_create(KorvuEnv_ptr env, unsigned index, TeskComponent_ptr component,
                             unsigned category, Prop_ptr prop) {
  TeskProp_ptr self = ALLOC(TeskProp_TAG, 1);
  problem_init(PROBLEM(self), env);
  // The hooks are set after problem_init so that initialisation cannot overwrite them.
  PROBLEM(self)->print = tesk_prop_print;
  OBJECT(self)->finalize = tesk_prop_finalize;
  // No copy function is installed; a plain field-by-field copy would leave two objects releasing
  // the same property, subcontract and sets.
  OBJECT(self)->copy = nullptr;
  self->prop_id = index;
  self->prop = prop;
  self->component = component;
  self->contract = nullptr;
  // The subcontract and validation fields must start null, because their setters and finalize look
  // at the previous value to decide what to give up.
  self->subcontract = nullptr;
  self->validation = nullptr;
  self->status = TESK_PROP_UNCHECKED;
  self->category = category;
  self->context_type = TESK_PROP_NO_CONTEXT;
  self->traces_not_ok = Set_MakeEmpty();
  self->traces_ok = Set_MakeEmpty();
  return self;
}

void TeskProp_destroy(TeskProp_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

Prop_ptr TeskProp_get_prop(const TeskProp_ptr self) {
  return self->prop;
}

unsigned TeskProp_get_prop_id(const TeskProp_ptr self) {
  return self->prop_id;
}

unsigned TeskProp_get_status(const TeskProp_ptr self) {
  return self->status;
}

unsigned TeskProp_get_category_prop(const TeskProp_ptr self) {
  return self->category;
}

unsigned TeskProp_get_context_type(const TeskProp_ptr self) {
  return self->context_type;
}

TeskComponent_ptr TeskProp_get_component(const TeskProp_ptr self) {
  return self->component;
}

TeskContract_ptr TeskProp_get_contract(const TeskProp_ptr self) {
  return self->contract;
}

TeskContract_ptr TeskProp_get_subcontract(const TeskProp_ptr self) {
  return self->subcontract;
}

TeskValidationProp_ptr TeskProp_get_validation_prop(const TeskProp_ptr self) {
  return self->validation;
}

// The set stays owned by the property, so callers must not release it. Adding a trace reassigns
// the field, so fetch the set again afterwards.
Set_t TeskProp_get_traces_ok(const TeskProp_ptr self) {
  return self->traces_ok;
}

Set_t TeskProp_get_traces_not_ok(const TeskProp_ptr self) {
  return self->traces_not_ok;
}

void TeskProp_set_prop_id(TeskProp_ptr self, unsigned index) {
  self->prop_id = index;
  Prop_set_index(self->prop, static_cast<int>(index));
}

// Stores the value unchecked; one outside TeskPropStatus goes unnoticed until status_text meets it
// during printing.
void TeskProp_set_status(TeskProp_ptr self, unsigned status) {
  self->status = status;
}

void TeskProp_set_category_prop(TeskProp_ptr self, unsigned category) {
  self->category = category;
}

void TeskProp_set_contract(TeskProp_ptr self, TeskContract_ptr contract) {
  self->contract = contract;
}

void TeskProp_set_subcontract(TeskProp_ptr self, TeskContract_ptr subcontract) {
  // Setting the same subcontract again must not destroy it, as the field would then keep a
  // dangling pointer. Passing null destroys the old one and clears the field.
  if (self->subcontract != nullptr && self->subcontract != subcontract) {
    TeskContract_destroy(self->subcontract);
  }
  self->subcontract = subcontract;
}

void TeskProp_set_validation_prop(TeskProp_ptr self, TeskValidationProp_ptr prop) {
  // The new reference is taken before the old one is dropped. If prop is already the stored object
  // and this is its last reference, the count goes 1, 2, 1 instead of reaching zero and freeing
  // it.
  if (prop != nullptr) TeskValidationProp_acquire(prop);
  TeskValidationProp_destroy(self->validation);
  self->validation = prop;
}

void TeskProp_set_arch_context(TeskProp_ptr self) {
  self->context_type = TESK_PROP_ARCH_CONTEXT;
}

void TeskProp_set_comp_context(TeskProp_ptr self) {
  self->context_type = TESK_PROP_COMP_CONTEXT;
}

void TeskProp_set_undef_context(TeskProp_ptr self) {
  self->context_type = TESK_PROP_NO_CONTEXT;
}

// Trace numbers are kept as shared NUMBER nodes, so that a set can hold
// trace 0 too.
static node_ptr trace_node(const TeskProp_ptr self, int trace) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  // The node manager returns the same node for the same number, so a membership query finds the
  // very node that an earlier add stored.
  return NodeMgr_find_node(node_env_node_mgr(env), NUMBER, NODE_FROM_INT(trace), nullptr);
}

void TeskProp_add_trace_ok(TeskProp_ptr self, int trace) {
  // The result must be stored back, as adding may yield a different set. Nothing is removed from
  // the other set, so a trace number can be in both.
  self->traces_ok = Set_AddMember(self->traces_ok, trace_node(self, trace));
}

void TeskProp_add_trace_not_ok(TeskProp_ptr self, int trace) {
  self->traces_not_ok = Set_AddMember(self->traces_not_ok, trace_node(self, trace));
}

bool TeskProp_is_validation_prop(const TeskProp_ptr self) {
  // Relies on consistency, possibility and entailment having consecutive values: 3 (entailment)
  // passes, 4 (assumption) does not. Renumbering the categories can break this test.
  return self->category >= TESK_PROP_CONSISTENCY && self->category <= TESK_PROP_ENTAILMENT;
}

bool TeskProp_is_assumption_or_guarantee(const TeskProp_ptr self) {
  return self->category == TESK_PROP_ASSUMPTION || self->category == TESK_PROP_GUARANTEE;
}

bool TeskProp_is_not_ok_proof_oblig(const TeskProp_ptr self) {
  return self->category == TESK_PROP_PROOF_OBLIGATION && self->status == TESK_PROP_NOT_OK;
}

bool TeskProp_is_not_ok_entailment(const TeskProp_ptr self) {
  return self->category == TESK_PROP_ENTAILMENT && self->status == TESK_PROP_NOT_OK;
}

bool TeskProp_is_member_on_trace_ok(const TeskProp_ptr self, int trace) {
  return Set_IsMember(self->traces_ok, trace_node(self, trace));
}

bool TeskProp_is_member_on_trace_not_ok(const TeskProp_ptr self, int trace) {
  return Set_IsMember(self->traces_not_ok, trace_node(self, trace));
}

bool TeskProp_is_checked(const TeskProp_ptr self) {
  // Anything but unchecked counts, so postponed and unknown properties are reported as checked
  // too.
  return self->status != TESK_PROP_UNCHECKED;
}

// A new category needs a case here, or printing it ends in the invalid-code branch. The texts are
// all 17 characters long, which keeps the column aligned.
static const char* category_text(unsigned category) {
  switch (category) {
    case TESK_PROP_CONSISTENCY:
      return "CONSISTENCY PROP ";
    case TESK_PROP_POSSIBILITY:
      return "POSSIBILITY PROP ";
    case TESK_PROP_ENTAILMENT:
      return "ENTAILMENT PROP  ";
    case TESK_PROP_ASSUMPTION:
      return "ASSUMPTION PROP  ";
    case TESK_PROP_GUARANTEE:
      return "GUARANTEE PROP   ";
    case TESK_PROP_PROOF_OBLIGATION:
      return "PROOF OBLIG PROP ";
    case TESK_PROP_TRACE:
      return "TRACE PROP       ";
    case TESK_PROP_ASSERTION:
      return "ASSERTION        ";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

static const char* status_text(unsigned status) {
  switch (status) {
    case TESK_PROP_OK:
      return "OK       ";
    case TESK_PROP_NOT_OK:
      return "NOT OK   ";
    case TESK_PROP_BOUND_OK:
      return "BOUND OK ";
    case TESK_PROP_UNKNOWN:
      return "UNKNOWN  ";
    case TESK_PROP_INCONSISTENT:
      return "INCONSISTENT ";
    case TESK_PROP_POSTPONED:
      return "POSTPONED ";
    case TESK_PROP_UNCHECKED:
      return "N/A      ";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

static const char* context_text(unsigned context) {
  switch (context) {
    case TESK_PROP_NO_CONTEXT:
      return "N/A         ";
    case TESK_PROP_COMP_CONTEXT:
      return "COMP_CTX    ";
    case TESK_PROP_ARCH_CONTEXT:
      return "ARCH_CTX    ";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

void TeskProp_print_category(const TeskProp_ptr self, OStream_ptr out) {
  OStream_printf(out, "  [%-15s", category_text(self->category));
}

void TeskProp_print_context_type(const TeskProp_ptr self, OStream_ptr out) {
  // Needs no width in the format because the context texts are all padded to 12 characters
  // already.
  OStream_printf(out, "%s", context_text(self->context_type));
}

void TeskProp_print_status(const TeskProp_ptr self, OStream_ptr out) {
  OStream_printf(out, "  %-15s", status_text(self->status));
}

// "N/A" in a column of 15, or the numbers joined by commas and padded to
// 16 characters counting two per number.
static void print_traces(Set_t traces, OStream_ptr out) {
  if (Set_IsEmpty(traces)) {
    OStream_printf(out, "  %-15s", "N/A");
    return;
  }
  int count = 0;
  for (Set_Iterator_t it = Set_GetFirstIter(traces); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    const int trace = node_get_int(static_cast<node_ptr>(Set_GetMember(traces, it)));
    // The first number brings the two-space column gap, later ones a comma.
    OStream_printf(out, count == 0 ? "  %d" : ",%d", trace);
    ++count;
  }
  // For traces 1, 2 and 3 the loop above prints 7 characters and this adds 16 - 6 = 10 blanks,
  // giving 17, the same width as the "N/A" case. From eight numbers on, no blank is added.
  for (int pad = 16 - 2 * count; pad > 0; --pad) OStream_printf(out, " ");
}

void TeskProp_print_traces_ok(const TeskProp_ptr self, OStream_ptr out) {
  print_traces(self->traces_ok, out);
}

void TeskProp_print_traces_not_ok(const TeskProp_ptr self, OStream_ptr out) {
  print_traces(self->traces_not_ok, out);
}
