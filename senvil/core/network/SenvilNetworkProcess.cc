/*
 * Builds and tears down the processes of a network: a base part holding a name and variable sets,
 * which one kind extends with a symbolic automaton and another with a finite state machine and a
 * cache of simplified transitions. Creation runs the base initialiser first, then fills in the
 * kind's own fields and replaces the finalize hook. Destruction goes through Object_destroy to
 * that hook, which releases the kind's own parts, then the base part, then the memory.
 */
#include "senvil/core/network/SenvilNetworkProcess.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/SenvilSymbolicHA.h"
#include "senvil/core/network/SenvilNetwork_private.h"
#include "senvil/core/utils/senvilExprUtils.h"

namespace {

// Default for the get_used_vars hook: asking for the used variables of a process whose hook was
// never replaced ends here as an internal error.
Set_t no_used_vars(SenvilNetworkProcess_ptr) {
  UTIL_REACHED_INVALID_CODE();
}

void process_finalize(Object_ptr object, void*) {
  senvil_network_process_deinit(SENVIL_NETWORK_PROCESS(object));
  FREE(object);
}

void hybrid_finalize(Object_ptr object, void*) {
  SenvilNetworkProcHybrid_ptr self = SENVIL_NETWORK_PROC_HYBRID(object);
  SenvilSymbolicHA_destroy(self->automaton);
  senvil_network_process_deinit(SENVIL_NETWORK_PROCESS(self));
  FREE(self);
}

void disc_finalize(Object_ptr object, void*) {
  SenvilNetworkProcDisc_ptr self = SENVIL_NETWORK_PROC_DISC(object);
  // The machine is null until SenvilNetworkProcDisc_create_fsm has run, so a process destroyed
  // before that has none to release.
  if (self->fsm != nullptr) SexpFsm_destroy(self->fsm);
  free_assoc(self->simplified);
  senvil_network_process_deinit(SENVIL_NETWORK_PROCESS(self));
  FREE(self);
}

}  // namespace

// The name is kept as the pointer given, while the variables go through Set_Copy, and deinit
// releases that set; the caller still has its own to release.
void senvil_network_process_init(SenvilNetworkProcess_ptr self, KorvuEnv_ptr env, node_ptr name,
                                 Set_t vars) {
  env_object_init(ENV_OBJECT(self), env);
  self->name = name;
  self->vars = Set_Freeze(Set_Copy(vars));
  self->used_vars = Set_MakeEmpty();
  self->get_used_vars = no_used_vars;
  // Creators of the extended kinds must set their finalizer after this call, or this line would
  // overwrite it and their automaton, machine or cache would leak.
  OBJECT(self)->finalize = process_finalize;
}

// Releases the base fields but not the struct itself, which the finalizers free afterwards.
void senvil_network_process_deinit(SenvilNetworkProcess_ptr self) {
  Set_ReleaseSet(self->vars);
  Set_ReleaseSet(self->used_vars);
  env_object_deinit(ENV_OBJECT(self));
}

SenvilNetworkProcess_ptr SenvilNetworkProcess_create(KorvuEnv_ptr env, node_ptr name, Set_t vars) {
  SenvilNetworkProcess_ptr self = ALLOC(SenvilNetworkProcess_TAG, 1);
  senvil_network_process_init(self, env, name, vars);
  return self;
}

void SenvilNetworkProcess_destroy(SenvilNetworkProcess_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

node_ptr SenvilNetworkProcess_get_name(SenvilNetworkProcess_ptr self) {
  return self->name;
}

// Hands out the process's own set, which deinit releases; the caller must not release it.
Set_t SenvilNetworkProcess_get_proc_vars(SenvilNetworkProcess_ptr self) {
  return self->vars;
}

Set_t SenvilNetworkProcess_get_used_vars(SenvilNetworkProcess_ptr self) {
  return self->get_used_vars(self);
}

SenvilNetworkProcHybrid_ptr SenvilNetworkProcHybrid_create(KorvuEnv_ptr env, node_ptr name,
                                                           Set_t vars) {
  SenvilNetworkProcHybrid_ptr self = ALLOC(SenvilNetworkProcHybrid_TAG, 1);
  senvil_network_process_init(SENVIL_NETWORK_PROCESS(self), env, name, vars);
  self->automaton = SenvilSymbolicHA_create(env);
  OBJECT(self)->finalize = hybrid_finalize;
  return self;
}

void SenvilNetworkProcHybrid_destroy(SenvilNetworkProcHybrid_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

SenvilSymbolicHA_ptr SenvilNetworkProcHybrid_get_symbolic_ha(SenvilNetworkProcHybrid_ptr self) {
  return self->automaton;
}

// Collects into a new set, which the caller releases. With x continuous, b boolean and a an array,
// the result is just x.
Set_t SenvilNetworkProcHybrid_get_cont_vars(SenvilNetworkProcHybrid_ptr self) {
  auto* st = compile_env_symb_table(node_env_of(self));
  Set_t vars = SENVIL_NETWORK_PROCESS(self)->vars;
  Set_t out = Set_MakeEmpty();
  for (Set_Iterator_t i = Set_GetFirstIter(vars); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    auto* var = static_cast<node_ptr>(Set_GetMember(vars, i));
    // Arrays and symbols that are not variables drop out here, before the type lookup below.
    if (SymbTable_is_symbol_variable_array(st, var) || !SymbTable_is_symbol_var(st, var)) continue;
    if (SymbType_is_continuous(SymbTable_get_var_type(st, var))) out = Set_AddMember(out, var);
  }
  return out;
}

SenvilNetworkProcDisc_ptr SenvilNetworkProcDisc_create(KorvuEnv_ptr env, node_ptr name,
                                                       Set_t vars) {
  SenvilNetworkProcDisc_ptr self = ALLOC(SenvilNetworkProcDisc_TAG, 1);
  senvil_network_process_init(SENVIL_NETWORK_PROCESS(self), env, name, vars);
  self->fsm = nullptr;
  self->simplified = new_assoc();
  OBJECT(self)->finalize = disc_finalize;
  return self;
}

void SenvilNetworkProcDisc_destroy(SenvilNetworkProcDisc_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// May be called again to replace the machine; pointers obtained earlier from
// SenvilNetworkProcDisc_get_fsm are then dangling.
void SenvilNetworkProcDisc_create_fsm(SenvilNetworkProcDisc_ptr self, FlatHierarchy_ptr hierarchy,
                                      Set_t vars) {
  if (self->fsm != nullptr) SexpFsm_destroy(self->fsm);
  self->fsm = SexpFsm_create(hierarchy, vars);
  // Cached results were built from the previous machine's transition relation and invariant, so
  // keeping them would return stale formulas.
  clear_assoc(self->simplified);
}

SexpFsm_ptr SenvilNetworkProcDisc_get_fsm(SenvilNetworkProcDisc_ptr self) {
  return self->fsm;
}

// Conjoins the condition with the machine's transitions and invariant, inlines the result and
// remembers it under the condition node. The machine must exist by the first call for a condition;
// a repeated call returns the stored node without consulting it.
node_ptr SenvilNetworkProcDisc_get_simpl_trans(SenvilNetworkProcDisc_ptr self, node_ptr condition) {
  auto* cached = static_cast<node_ptr>(find_assoc(self->simplified, condition));
  if (cached != nullptr) return cached;
  KorvuEnv_ptr env = node_env_of(self);
  auto* em = wff_env_expr_mgr(env);
  SymbTable_ptr st = SexpFsm_get_symb_table(self->fsm);
  node_ptr invar = SexpFsm_get_invar(self->fsm);
  // The invariant is required in both the current and the next state. With invariant x < 5 and
  // transition next(x) = x + 1, the state x = 4 has no step, since next(x) would be 5.
  node_ptr trans = ExprMgr_and(em, SexpFsm_get_trans(self->fsm),
                               ExprMgr_and(em, invar, ExprMgr_next(em, invar, st)));
  node_ptr out = sen_vil_utils_inline_expr(st, ExprMgr_and(em, condition, trans));
  insert_assoc(self->simplified, condition, out);
  return out;
}
