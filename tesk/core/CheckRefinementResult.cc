/*
 * Keeps the verdicts of a refinement check in a hash table, next to one summary of them. An entry
 * is keyed by the names of component, contract and obligation, the last being the contract's own
 * name when the verdict is on the contract itself. CheckRefinementResult_add_value builds an entry
 * and passes it to CheckRefinementResult_add_result, which hands it to the table. Adding an entry
 * leaves the summary alone: a value is folded in by a separate call, while forgetting or taking
 * over verdicts rebuilds a started summary from the entries then in the table.
 */
#include "tesk/core/CheckRefinementResult.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/CheckRefinementResult_private.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskSpecTraces.h"
#include "tesk/core/teskInt.h"

// The table owns both the key triple and the verdict, so both go here. The names inside them are
// not freed.
static assoc_retval crr_free_entry(void* key, void* value, void*) {
  Triple_destroy(TRIPLE(key));
  CrrSingleResult_destroy(CRR_SINGLE_RESULT(value));
  return ASSOC_DELETE;
}

void check_refinement_result_init(CheckRefinementResult_ptr self, TeskSpec_ptr spec) {
  self->spec = spec;
  self->results = new_assoc_with_params(Triple_compare, Triple_hash);
  self->summary = CRR_SUMMARY_NOT_STARTED;
  // Entries dropped from the table are released through this pointer and not by a direct call, so
  // a different release function has to be set after this initialisation.
  self->free_entry = crr_free_entry;
}

// The entries are freed before the table that leads to them. The specification is only referred to
// and is left untouched.
void check_refinement_result_deinit(CheckRefinementResult_ptr self) {
  clear_assoc_and_free_entries(self->results, self->free_entry);
  free_assoc(self->results);
  self->results = nullptr;
}

CheckRefinementResult_ptr CheckRefinementResult_create(TeskSpec_ptr spec) {
  CheckRefinementResult_ptr self = ALLOC(CheckRefinementResult_TAG, 1);
  check_refinement_result_init(self, spec);
  return self;
}

void CheckRefinementResult_destroy(CheckRefinementResult_ptr self) {
  check_refinement_result_deinit(self);
  FREE(self);
}

TeskSpec_ptr CheckRefinementResult_get_tesk(const CheckRefinementResult_ptr self) {
  return self->spec;
}

static CrrSingleResult_ptr find_result(const CheckRefinementResult_ptr self, node_ptr component,
                                       node_ptr contract, node_ptr obligation) {
  // The key lives on the stack and serves only the lookup, so there is nothing to free. The result
  // still belongs to the table.
  Triple key;
  Triple_init(&key, component, contract, obligation);
  return CRR_SINGLE_RESULT(find_assoc(self->results, &key));
}

void CheckRefinementResult_add_value(CheckRefinementResult_ptr self, int value,
                                     TeskComponent_ptr component, TeskContract_ptr contract,
                                     TeskContract_ptr subcontract, int proof_type, bool no_trace) {
  node_ptr component_name = TeskComponent_get_name(component);
  node_ptr contract_name = TeskContract_get_id(contract);
  node_ptr sub_name = subcontract != nullptr ? TeskContract_get_id(subcontract) : nullptr;
  // The first verdict on an obligation stands: a later one returns here, before an entry is made
  // or a trace is tied to the component. Without a subcontract the obligation is the contract's
  // own name.
  if (find_result(self, component_name, contract_name,
                  sub_name != nullptr ? sub_name : contract_name) != nullptr) {
    return;
  }
  CrrSingleResult_ptr single = CrrSingleResult_create();
  // CheckRefinementResult_add_result takes the third part of the key from this field, so it has to
  // be set before that call.
  single->contract_name = proof_type == CRR_PROOF_SUBCONTRACT_ASSUMPTION ? sub_name : contract_name;
  single->proof_type = proof_type;
  single->value = value;
  if (value == CRR_VALUE_NOT_OK && !no_trace) {
    KorvuEnv_ptr env = node_env_of(self->spec);
    // The newest trace is taken as the counterexample, so it must be in the trace manager before
    // this call: with three traces the index is 2. Callers whose failure produced no trace pass
    // no_trace, or an unrelated trace would be linked.
    const int last = TraceMgr_get_size(trace_env_trace_mgr(env)) - 1;
    // With no trace at all there is no counterexample to point at.
    if (last >= 0) {
      single->trace_index = last;
      TeskSpec_add_rel_trace_comp(self->spec, last, component, TESK_TRACE_REFINEMENT_CHECK);
    }
  }
  CheckRefinementResult_add_result(self, component_name, contract_name, single);
}

// Takes ownership of the verdict. Unlike CheckRefinementResult_add_value it replaces an entry with
// the same key, which is freed first, so the verdict passed in must not be the one already stored
// there.
void CheckRefinementResult_add_result(CheckRefinementResult_ptr self, node_ptr component_name,
                                      node_ptr contract_name, CrrSingleResult_ptr single) {
  Triple probe;
  Triple_init(&probe, component_name, contract_name, single->contract_name);
  // The deletion replaces this pointer to the stack probe with the key held in the table, so the
  // release below gets the allocated triple and not the probe.
  void* old_key = &probe;
  void* old_value = nullptr;
  // Replacing in place would leak the earlier entry.
  if (st_delete(self->results, &old_key, &old_value) != 0) {
    self->free_entry(old_key, old_value, nullptr);
  }
  insert_assoc(self->results, Triple_create(component_name, contract_name, single->contract_name),
               single);
}

// A null subcontract name asks for the verdict on the contract itself. The result is null when
// there is none; otherwise it stays owned by the table and is valid only until its entry is
// replaced, moved or forgotten.
CrrSingleResult_ptr CheckRefinementResult_get_single_result(const CheckRefinementResult_ptr self,
                                                            node_ptr component_name,
                                                            node_ptr contract_name,
                                                            node_ptr subcontract_name) {
  node_ptr obligation = subcontract_name != nullptr ? subcontract_name : contract_name;
  CrrSingleResult_ptr found = find_result(self, component_name, contract_name, obligation);
  KorvuEnv_ptr env = node_env_of(self->spec);
  Logger_ptr logger = tesk_logger(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  OptsHandler_ptr opts = node_env_options(env);
  const char* me = "CheckRefinementResult_get_single_result";
  Logger_vnlog(logger, printer, opts, 3, "%s: \n\n\ncontract %N\n\n\n", me, contract_name);
  Logger_vnlog(logger, printer, opts, 3, "%s: \n\n\nsubcontract %N\n\n\n", me, obligation);
  Logger_vnlog(logger, printer, opts, 3, "%s: \n\n\nCONTRACT RESULT IS %p\n\n\n", me,
               static_cast<void*>(found));
  return found;
}

bool CheckRefinementResult_has_contract_been_checked(const CheckRefinementResult_ptr self,
                                                     const TeskComponent_ptr component,
                                                     const TeskContract_ptr contract) {
  node_ptr name = TeskContract_get_id(contract);
  // The name is given twice because the contract is its own obligation here. Verdicts on its
  // subcontracts alone do not make it count as checked.
  return find_result(self, TeskComponent_get_name(component), name, name) != nullptr;
}

// Looks for the verdict on each refined contract itself, not for those on its subcontracts, and
// stops at the first one absent. What the verdict says does not matter, and a specification with
// no refined component is complete.
bool CheckRefinementResult_is_complete(const CheckRefinementResult_ptr self) {
  Olist_ptr components = TeskSpec_get_component_list(self->spec);
  for (Oiter it = Olist_first(components); !Oiter_is_end(it); it = Oiter_next(it)) {
    TeskComponent_ptr component = static_cast<TeskComponent_ptr>(Oiter_element(it));
    if (!TeskComponent_has_contract_refinement(component)) continue;
    node_ptr component_name = TeskComponent_get_name(component);
    for (node_ptr contract : tesk_assoc_keys(TeskComponent_get_refine_assoc(component))) {
      if (find_result(self, component_name, contract, contract) == nullptr) return false;
    }
  }
  return true;
}

namespace {

// What goes: the entries of the contract, all of them without an
// obligation name.
struct ForgetContract {
  CheckRefinementResult_ptr result;
  node_ptr component;
  node_ptr contract;
  node_ptr obligation;
  // Starts at CRR_SUMMARY_ALL_OK and gathers the verdicts that stay, so one pass both deletes and
  // summarises.
  int summary;
};

assoc_retval forget_or_summarise(void* key, void* value, void* arg) {
  auto* forget = static_cast<ForgetContract*>(arg);
  Triple_ptr triple = TRIPLE(key);
  // Names are compared as pointers, so the caller must pass the same nodes that the keys were
  // built from.
  if (Triple_get_first(triple) == forget->component &&
      Triple_get_second(triple) == forget->contract &&
      (forget->obligation == nullptr || Triple_get_third(triple) == forget->obligation)) {
    // The release function's return value tells the iteration to drop the entry whose key and
    // verdict it has just freed.
    return forget->result->free_entry(key, value, nullptr);
  }
  forget->summary = CheckRefinementResult_worse_summary(
      forget->summary, CheckRefinementResult_summary_of_value(CRR_SINGLE_RESULT(value)->value));
  return ASSOC_CONTINUE;
}

}  // namespace

void CheckRefinementResult_forget_contract(CheckRefinementResult_ptr self, node_ptr component_name,
                                           node_ptr contract_name) {
  ForgetContract forget{self, component_name, contract_name, nullptr, CRR_SUMMARY_ALL_OK};
  assoc_foreach(self->results, forget_or_summarise, &forget);
  // Rebuilt, not adjusted, since the removed verdict may have been the worst: after dropping the
  // only failed one beside a bounded success, the summary goes from CRR_SUMMARY_SOME_FAILED to
  // CRR_SUMMARY_OK_WITHIN_BOUND. A summary that has not started stays that way.
  if (self->summary != CRR_SUMMARY_NOT_STARTED) self->summary = forget.summary;
}

void CheckRefinementResult_forget_obligation(CheckRefinementResult_ptr self,
                                             node_ptr component_name, node_ptr contract_name,
                                             node_ptr obligation_name) {
  // Without an entry to remove, the summary must stay as it is; going on would replace it with one
  // computed from the table.
  if (find_result(self, component_name, contract_name, obligation_name) == nullptr) return;
  ForgetContract forget{self, component_name, contract_name, obligation_name,
                        CRR_SUMMARY_ALL_OK};
  assoc_foreach(self->results, forget_or_summarise, &forget);
  if (self->summary != CRR_SUMMARY_NOT_STARTED) self->summary = forget.summary;
}

namespace {

// Hands the verdict itself to the other table, which builds its own key triple. So only the old
// triple is destroyed here, and the verdict must not be freed although the entry is deleted.
assoc_retval move_verdict(void* key, void* value, void* arg) {
  auto* to = static_cast<CheckRefinementResult_ptr>(arg);
  Triple_ptr triple = TRIPLE(key);
  CheckRefinementResult_add_result(to, static_cast<node_ptr>(Triple_get_first(triple)),
                                   static_cast<node_ptr>(Triple_get_second(triple)),
                                   CRR_SINGLE_RESULT(value));
  Triple_destroy(triple);
  return ASSOC_DELETE;
}

assoc_retval summarise(void*, void* value, void* arg) {
  int* summary = static_cast<int*>(arg);
  *summary = CheckRefinementResult_worse_summary(
      *summary, CheckRefinementResult_summary_of_value(CRR_SINGLE_RESULT(value)->value));
  return ASSOC_CONTINUE;
}

}  // namespace

// Empties the second result into the first, where a moved verdict replaces one with the same key.
// The two must be different objects, as the table being walked would otherwise change under the
// iteration. The summary of the emptied one is not touched.
void CheckRefinementResult_take_verdicts(CheckRefinementResult_ptr self,
                                         CheckRefinementResult_ptr from) {
  assoc_foreach(from->results, move_verdict, self);
  if (self->summary == CRR_SUMMARY_NOT_STARTED) return;
  // A replaced verdict may have been worse than the new one, and folding only the moved ones in
  // could not lower the summary, so it is computed again over the whole table.
  int summary = CRR_SUMMARY_ALL_OK;
  assoc_foreach(self->results, summarise, &summary);
  self->summary = summary;
}

void CheckRefinementResult_set_res_summary(CheckRefinementResult_ptr self, int value) {
  if (self->summary == CRR_SUMMARY_NOT_STARTED) {
    if (value == CRR_VALUE_NOT_OK) self->summary = CRR_SUMMARY_ALL_OK;
    return;
  }
  // A later verdict never hides a worse one: an UNKNOWN after a BOUND_OK
  // still makes the run undecided.
  self->summary = CheckRefinementResult_worse_summary(
      self->summary, CheckRefinementResult_summary_of_value(value));
}

int CheckRefinementResult_summary_of_value(int value) {
  switch (value) {
    case CRR_VALUE_UNKNOWN:
      return CRR_SUMMARY_SOME_UNDECIDED;
    case CRR_VALUE_BOUND_OK:
      return CRR_SUMMARY_OK_WITHIN_BOUND;
    case CRR_VALUE_NOT_OK:
      return CRR_SUMMARY_SOME_FAILED;
    // Any value other than the three above counts as a success, so a new kind of failing or open
    // verdict needs its own case.
    default:
      return CRR_SUMMARY_ALL_OK;
  }
}

// Gives the order from best to worst explicitly, so it does not depend on the numbers behind the
// summary constants. CRR_SUMMARY_NOT_STARTED falls to the default and ranks with
// CRR_SUMMARY_ALL_OK.
static int severity(int summary) {
  switch (summary) {
    case CRR_SUMMARY_SOME_FAILED:
      return 4;
    case CRR_SUMMARY_SOME_UNDECIDED:
      return 3;
    case CRR_SUMMARY_POSTPONED:
      return 2;
    case CRR_SUMMARY_OK_WITHIN_BOUND:
      return 1;
    default:
      return 0;
  }
}

// A tie keeps the first argument. For CRR_SUMMARY_OK_WITHIN_BOUND and CRR_SUMMARY_SOME_UNDECIDED
// the ranks are 1 and 3, so the second is returned.
int CheckRefinementResult_worse_summary(int a, int b) {
  return severity(b) > severity(a) ? b : a;
}

int CheckRefinementResult_get_res_summary(const CheckRefinementResult_ptr self) {
  return self->summary;
}

void crr_single_result_init(CrrSingleResult_ptr self) {
  self->contract_name = nullptr;
  // Zero is the index of the first trace, so -1 stands for no trace.
  self->trace_index = -1;
  self->proof_type = 0;
  self->value = 0;
}

// The name is borrowed and the other fields are plain numbers, so there is nothing to release.
void crr_single_result_deinit(CrrSingleResult_ptr) {}

CrrSingleResult_ptr CrrSingleResult_create() {
  CrrSingleResult_ptr self = ALLOC(CrrSingleResult_TAG, 1);
  crr_single_result_init(self);
  return self;
}

void CrrSingleResult_destroy(CrrSingleResult_ptr self) {
  crr_single_result_deinit(self);
  FREE(self);
}

node_ptr CrrSingleResult_get_contractName(const CrrSingleResult_ptr self) {
  return self->contract_name;
}
// For a verdict already in a table this changes only the field: the key keeps the old name, and
// lookups go on using that one.
void CrrSingleResult_set_contractName(CrrSingleResult_ptr self, node_ptr name) {
  self->contract_name = name;
}
int CrrSingleResult_get_proof_type(const CrrSingleResult_ptr self) {
  return self->proof_type;
}
void CrrSingleResult_set_proof_type(CrrSingleResult_ptr self, int proof_type) {
  self->proof_type = proof_type;
}
int CrrSingleResult_get_value(const CrrSingleResult_ptr self) {
  return self->value;
}
void CrrSingleResult_set_value(CrrSingleResult_ptr self, int value) {
  self->value = value;
}
int CrrSingleResult_get_trace_index(const CrrSingleResult_ptr self) {
  return self->trace_index;
}
void CrrSingleResult_set_trace_index(CrrSingleResult_ptr self, int index) {
  self->trace_index = index;
}
