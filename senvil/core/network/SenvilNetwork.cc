/*
 * Holds a set of processes and, for asynchronous networks, the synchronisations between their
 * events. Processes live in an insertion-ordered list and in a table keyed by normalised name; the
 * iterators filter the list into the main process, which has a null name, and the named ones. An
 * asynchronous network also keeps a matrix derived from the synchronisations and process names.
 * Adding either marks the matrix stale, and SenvilNetworkAsync_update_matrix must run before the
 * alphabet, neighbour and event queries that read it. On top of these, the discrete network builds
 * transition relations restricted to events and lists the joint events of its processes.
 * Subclasses set their function pointers after the base init.
 */
#include "senvil/core/network/SenvilNetwork.h"

#include <initializer_list>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/SenvilSymbolicHA.h"
#include "senvil/core/network/SenvilNetworkMatrix.h"
#include "senvil/core/network/SenvilNetwork_private.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/senvilExprUtils.h"
#include "senvil/core/utils/senvilUtils.h"

namespace {

KorvuEnv_ptr network_env_of(const void* object) {
  return node_env_of(object);
}

// Named processes are keyed as top-level contexts (normalised), so that an
// atom and the flattened instance name find the same process.
node_ptr key_of(KorvuEnv_ptr env, node_ptr name) {
  if (name == nullptr) return sym_intern(env, "0_main_node_name");
  return CompileFlatten_concat_contexts(env, nullptr, name);
}

// Gives null when no process was added under the name; a null name finds the main process.
SenvilNetworkProcess_ptr base_find(SenvilNetwork_ptr self, node_ptr name) {
  return static_cast<SenvilNetworkProcess_ptr>(
      find_assoc(self->names, key_of(network_env_of(self), name)));
}

// The list decides the order of iteration and the table serves lookup by name, so both must be
// filled together. Names have to be distinct: no check is made for an earlier process of the same
// name.
void base_add(SenvilNetwork_ptr self, SenvilNetworkProcess_ptr process) {
  insert_assoc(self->names, key_of(network_env_of(self), process->name), process);
  Olist_append(self->processes, process);
}

// Marks the matrix stale but does not rebuild it, so that many processes can be added at the cost
// of one update.
void async_add(SenvilNetwork_ptr self, SenvilNetworkProcess_ptr process) {
  base_add(self, process);
  SENVIL_NETWORK_ASYNC(self)->matrix_valid = false;
}

// The default for networks without a test of their own. Calling it ends in an internal error, not
// in a false answer.
bool no_shared_test(SenvilNetwork_ptr self) {
  ErrorMgr_internal_error(node_env_error_mgr(network_env_of(self)),
                          "SenvilNetwork_has_shared_behaviors: Pure virtual method not "
                          "implemented\n");
}

// Whether e mentions a non-frozen variable the process does not own (any
// non-frozen variable for the main process).
bool form_has_shared_vars(SenvilNetworkProcess_ptr p, node_ptr e) {
  KorvuEnv_ptr env = network_env_of(p);
  // A missing or trivially true formula mentions nothing, which saves the dependency computation.
  if (e == nullptr || ExprMgr_is_true(wff_env_expr_mgr(env), e)) return false;
  SymbTable_ptr st = compile_env_symb_table(env);
  Set_t deps = Formula_GetDependenciesByType(st, e, nullptr, 7, false);
  // For a named process its own variables are taken out first. If p owns x and k is frozen, then
  // "x = k" leaves k and gives false, while "x = y" leaves y, not frozen and not owned, and gives
  // true.
  if (p->name != nullptr) deps = Set_Difference(deps, p->vars);
  bool shared = false;
  for (Set_Iterator_t i = Set_GetFirstIter(deps); !Set_IsEndIter(i) && !shared;
       i = Set_GetNextIter(i))
    shared = !SymbTable_is_symbol_frozen_var(st, static_cast<node_ptr>(Set_GetMember(deps, i)));
  Set_ReleaseSet(deps);
  return shared;
}

// Looks at the assigned values of one kind of assignment; the left-hand sides are not tested.
// Stops at the first value that mentions a shared variable.
bool assigns_shared(SenvilNetworkProcess_ptr p, SenvilSymbolicHA_ptr ha, int kind) {
  for (SenvilSymbolicHAIter i = SenvilSymbolicHAAssignIter_get_first(ha, kind);
       !SenvilSymbolicHAAssignIter_is_end(i); i = SenvilSymbolicHAAssignIter_get_next(i)) {
    auto* value = static_cast<node_ptr>(Pair_get_second(SenvilSymbolicHAAssignIter_elem(i)));
    if (form_has_shared_vars(p, value)) return true;
  }
  return false;
}

// True as soon as one process has a shared variable in one of the five expressions or in an
// invariant or next assignment. The network must hold hybrid processes, since each one is cast to
// that type.
bool hybrid_shared(SenvilNetwork_ptr self) {
  for (SenvilNetworkIter i = SenvilNetworkIter_get_first(self, SENVIL_NET_ALL);
       !SenvilNetworkIter_is_end(i); i = SenvilNetworkIter_get_next(i)) {
    SenvilNetworkProcHybrid_ptr p = SenvilNetworkHybridAsyncIter_get_proc(i);
    SenvilNetworkProcess_ptr base = SENVIL_NETWORK_PROCESS(p);
    SenvilSymbolicHA_ptr ha = SenvilNetworkProcHybrid_get_symbolic_ha(p);
    for (node_ptr e : {SenvilSymbolicHA_get_trans_expr(ha), SenvilSymbolicHA_get_invar_expr(ha),
                       SenvilSymbolicHA_get_flow_expr(ha), SenvilSymbolicHA_get_justice_expr(ha),
                       SenvilSymbolicHA_get_compassion_expr(ha)})
      if (form_has_shared_vars(base, e)) return true;
    if (assigns_shared(base, ha, SENVIL_HA_INVAR_ASSIGN) ||
        assigns_shared(base, ha, SENVIL_HA_NEXT_ASSIGN))
      return true;
  }
  return false;
}

bool disc_shared(SenvilNetwork_ptr self) {
  for (SenvilNetworkIter i = SenvilNetworkIter_get_first(self, SENVIL_NET_ALL);
       !SenvilNetworkIter_is_end(i); i = SenvilNetworkIter_get_next(i)) {
    SenvilNetworkProcDisc_ptr p = SenvilNetworkDiscAsyncIter_get_proc(i);
    SexpFsm_ptr fsm = SenvilNetworkProcDisc_get_fsm(p);
    // A process without a machine has no formulas to test and counts as sharing nothing.
    if (fsm == nullptr) continue;
    if (form_has_shared_vars(SENVIL_NETWORK_PROCESS(p), SexpFsm_get_trans(fsm)) ||
        form_has_shared_vars(SENVIL_NETWORK_PROCESS(p), SexpFsm_get_invar(fsm)))
      return true;
  }
  return false;
}

// Releases the members first and the record last; asynchronous networks replace this with
// async_finalize, which also drops the matrix and the synchronisations.
void network_finalize(Object_ptr object, void*) {
  senvil_network_deinit(SENVIL_NETWORK(object));
  FREE(object);
}

void async_finalize(Object_ptr object, void*) {
  senvil_network_async_deinit(SENVIL_NETWORK_ASYNC(object));
  FREE(object);
}

// SENVIL_NET_ALL is compared as a whole value before single bits are looked at, and the main bit
// is tested before the named one. A filter that matches none of the three stops the program.
bool passes(const SenvilNetworkProcess_TAG* p, int filter) {
  if (filter == SENVIL_NET_ALL) return true;
  if (filter & SENVIL_NET_MAIN) return p->name == nullptr;
  if (filter & SENVIL_NET_NAMED) return p->name != nullptr;
  UTIL_REACHED_INVALID_CODE();
}

// The first position at or after i whose element passes the filter.
template <typename Element>
Oiter seek(Oiter i, int filter, bool (*pass)(Element, int)) {
  // An element that already passes leaves the position where it is, so seeking twice from the same
  // place is harmless. At the end of the list the end position comes back.
  while (!Oiter_is_end(i) && !pass(static_cast<Element>(Oiter_element(i)), filter))
    i = Oiter_next(i);
  return i;
}

Oiter seek_process(Oiter i, int filter) {
  return seek<const SenvilNetworkProcess_TAG*>(i, filter, passes);
}

// A synchronisation whose kind is neither SYNC nor WEAK is seen only with SENVIL_SYNC_ALL. The two
// bits may be combined, and then either kind passes.
bool sync_passes(node_ptr sync, int filter) {
  if (filter == SENVIL_SYNC_ALL) return true;
  const int kind = node_get_type(sync);
  return ((filter & SENVIL_SYNC_STRONG) && kind == SYNC) ||
         ((filter & SENVIL_SYNC_WEAK) && kind == WEAK);
}

Oiter seek_sync(Oiter i, int filter) {
  return seek<node_ptr>(i, filter, sync_passes);
}

// Allocates the size of the concrete type but initialises it through the base, so it suits types
// that need nothing set up beyond the shared test. That test is assigned after the init, which
// installs the default.
template <typename Net>
Net* create_async(KorvuEnv_ptr env, node_ptr event_symbol,
                  bool (*shared)(SenvilNetwork_ptr) = no_shared_test) {
  Net* self = ALLOC(Net, 1);
  senvil_network_async_init(SENVIL_NETWORK_ASYNC(self), env, event_symbol);
  SENVIL_NETWORK(self)->has_shared_behaviors = shared;
  return self;
}

template <typename Net>
Net* create_sync(KorvuEnv_ptr env) {
  Net* self = ALLOC(Net, 1);
  senvil_network_init(SENVIL_NETWORK(self), env);
  return self;
}

}  // namespace

// Sets up an empty network with the default functions. A subclass calls this first and replaces
// functions afterwards; in the other order its own would be lost.
void senvil_network_init(SenvilNetwork_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  self->processes = Olist_create();
  self->names = new_assoc();
  self->find_process_by_name = base_find;
  self->add_process = base_add;
  self->has_shared_behaviors = no_shared_test;
  OBJECT(self)->finalize = network_finalize;
}

void senvil_network_deinit(SenvilNetwork_ptr self) {
  // The network owns the processes added to it and destroys them here, while the list that leads
  // to them still exists. A caller must not destroy an added process itself.
  for (Oiter i = Olist_first(self->processes); !Oiter_is_end(i); i = Oiter_next(i))
    Object_destroy(OBJECT(Oiter_element(i)), nullptr);
  Olist_destroy(self->processes);
  free_assoc(self->names);
  env_object_deinit(ENV_OBJECT(self));
}

void senvil_network_async_init(SenvilNetworkAsync_ptr self, KorvuEnv_ptr env,
                               node_ptr event_symbol) {
  senvil_network_init(SENVIL_NETWORK(self), env);
  self->event_symbol = event_symbol;
  self->syncs = Olist_create();
  // The matrix starts over no synchronisations and no names, which is exactly the state of the new
  // network, so it is valid from the outset. The empty name list serves just this call.
  Olist_ptr none = Olist_create();
  self->matrix = SenvilNetworkMatrix_create(env, self->syncs, none);
  Olist_destroy(none);
  self->matrix_valid = true;
  // Replaces the base's add function, so that adding a process through the general interface also
  // marks the matrix stale.
  SENVIL_NETWORK(self)->add_process = async_add;
  OBJECT(self)->finalize = async_finalize;
}

// Undoes the init in reverse: the matrix was built over the synchronisation list and goes before
// it, and the base part goes last.
void senvil_network_async_deinit(SenvilNetworkAsync_ptr self) {
  SenvilNetworkMatrix_destroy(self->matrix);
  Olist_destroy(self->syncs);
  senvil_network_deinit(SENVIL_NETWORK(self));
}

SenvilNetwork_ptr SenvilNetwork_create(KorvuEnv_ptr env) {
  SenvilNetwork_ptr self = ALLOC(SenvilNetwork_TAG, 1);
  senvil_network_init(self, env);
  return self;
}

void SenvilNetwork_destroy(SenvilNetwork_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

SenvilNetworkProcess_ptr SenvilNetwork_find_process_by_name(SenvilNetwork_ptr self, node_ptr name) {
  return self->find_process_by_name(self, name);
}

void SenvilNetwork_add_process(SenvilNetwork_ptr self, SenvilNetworkProcess_ptr process) {
  self->add_process(self, process);
}

int SenvilNetwork_get_proc_count(SenvilNetwork_ptr self) {
  return Olist_get_size(self->processes);
}

bool SenvilNetwork_has_main(SenvilNetwork_ptr self) {
  return !SenvilNetworkIter_is_end(SenvilNetworkIter_get_first(self, SENVIL_NET_MAIN));
}

// The number of named processes: with a main process and two others the count is 3 and the result
// 2.
int SenvilNetwork_get_children_count(SenvilNetwork_ptr self) {
  return SenvilNetwork_get_proc_count(self) - (SenvilNetwork_has_main(self) ? 1 : 0);
}

bool SenvilNetwork_has_shared_behaviors(SenvilNetwork_ptr self) {
  return self->has_shared_behaviors(self);
}

// The iterator is a small value holding a position in the live list. It starts on the first
// process that passes the filter, or at the end if there is none.
SenvilNetworkIter SenvilNetworkIter_get_first(SenvilNetwork_ptr self, int filter) {
  return {self, filter, seek_process(Olist_first(self->processes), filter)};
}

bool SenvilNetworkIter_is_end(SenvilNetworkIter iter) {
  return Oiter_is_end(seek_process(iter.position, iter.filter));
}

SenvilNetworkIter SenvilNetworkIter_get_next(SenvilNetworkIter iter) {
  iter.position = seek_process(Oiter_next(iter.position), iter.filter);
  return iter;
}

// The position must not be at the end, so test SenvilNetworkIter_is_end first.
SenvilNetworkProcess_ptr SenvilNetworkIter_get_proc(SenvilNetworkIter iter) {
  return static_cast<SenvilNetworkProcess_ptr>(Oiter_element(iter.position));
}

// The cast is right only if the network was filled with hybrid processes; adding a process does
// not check its type.
SenvilNetworkProcHybrid_ptr SenvilNetworkHybridAsyncIter_get_proc(SenvilNetworkIter iter) {
  return SENVIL_NETWORK_PROC_HYBRID(SenvilNetworkIter_get_proc(iter));
}

SenvilNetworkProcDisc_ptr SenvilNetworkDiscAsyncIter_get_proc(SenvilNetworkIter iter) {
  return SENVIL_NETWORK_PROC_DISC(SenvilNetworkIter_get_proc(iter));
}

// Has no test for shared behaviours of its own, so SenvilNetwork_has_shared_behaviors must not be
// called on it. The hybrid and discrete variants below supply one.
SenvilNetworkAsync_ptr SenvilNetworkAsync_create(KorvuEnv_ptr env, node_ptr event_symbol) {
  return create_async<SenvilNetworkAsync_TAG>(env, event_symbol);
}
void SenvilNetworkAsync_destroy(SenvilNetworkAsync_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
SenvilNetworkHybridAsync_ptr SenvilNetworkHybridAsync_create(KorvuEnv_ptr env,
                                                             node_ptr event_symbol) {
  return create_async<SenvilNetworkHybridAsync_TAG>(env, event_symbol, hybrid_shared);
}
void SenvilNetworkHybridAsync_destroy(SenvilNetworkHybridAsync_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
SenvilNetworkDiscAsync_ptr SenvilNetworkDiscAsync_create(KorvuEnv_ptr env, node_ptr event_symbol) {
  return create_async<SenvilNetworkDiscAsync_TAG>(env, event_symbol, disc_shared);
}
void SenvilNetworkDiscAsync_destroy(SenvilNetworkDiscAsync_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Synchronous networks have no events and no matrix; they use the base init, its plain add
// function and its finalizer.
SenvilNetworkSync_ptr SenvilNetworkSync_create(KorvuEnv_ptr env) {
  return create_sync<SenvilNetworkSync_TAG>(env);
}
void SenvilNetworkSync_destroy(SenvilNetworkSync_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
SenvilNetworkDiscSync_ptr SenvilNetworkDiscSync_create(KorvuEnv_ptr env) {
  return create_sync<SenvilNetworkDiscSync_TAG>(env);
}
void SenvilNetworkDiscSync_destroy(SenvilNetworkDiscSync_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

node_ptr SenvilNetworkAsync_get_event_symbol(SenvilNetworkAsync_ptr self) {
  return self->event_symbol;
}

// With update_now false the matrix stays stale, which suits adding several synchronisations in a
// row: pass false for each and call SenvilNetworkAsync_update_matrix once at the end.
void SenvilNetworkAsync_add_sync(SenvilNetworkAsync_ptr self, node_ptr sync, bool update_now) {
  Olist_append(self->syncs, sync);
  self->matrix_valid = false;
  if (update_now) SenvilNetworkAsync_update_matrix(self);
}

// Does nothing while the matrix is valid, so it is cheap to call before a query.
void SenvilNetworkAsync_update_matrix(SenvilNetworkAsync_ptr self) {
  if (self->matrix_valid) return;
  Olist_ptr names = Olist_create();
  // The main process is left out. The names are passed in their normalised form, the same form
  // SenvilNetworkAsync_get_neighbor_processes compares with.
  for (SenvilNetworkIter i = SenvilNetworkIter_get_first(SENVIL_NETWORK(self), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(i); i = SenvilNetworkIter_get_next(i))
    Olist_append(names, key_of(network_env_of(self), SenvilNetworkIter_get_proc(i)->name));
  SenvilNetworkMatrix_update(self->matrix, self->syncs, names);
  Olist_destroy(names);
  self->matrix_valid = true;
}

// Hands out the network's own matrix without refreshing it; after additions, update it first. The
// network destroys it.
SenvilNetworkMatrix_ptr SenvilNetworkAsync_get_matrix(SenvilNetworkAsync_ptr self) {
  return self->matrix;
}

node_ptr SenvilNetworkAsync_get_proc_event_var(SenvilNetworkAsync_ptr self,
                                               SenvilNetworkProcess_ptr process) {
  return SenvilNetworkAsync_get_proc_event_var_by_name(self, process->name);
}

// The event variable is the network's event symbol taken in the context of the named process, so
// processes share the symbol and still have separate variables.
node_ptr SenvilNetworkAsync_get_proc_event_var_by_name(SenvilNetworkAsync_ptr self, node_ptr name) {
  return sen_vil_utils_get_event_var_from_symbol(network_env_of(self), name, self->event_symbol);
}

// Collects one variable for each named process; the main process contributes none.
Set_t SenvilNetworkAsync_get_event_vars(SenvilNetworkAsync_ptr self) {
  Set_t out = Set_MakeEmpty();
  for (SenvilNetworkIter i = SenvilNetworkIter_get_first(SENVIL_NETWORK(self), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(i); i = SenvilNetworkIter_get_next(i))
    out = Set_AddMember(out,
                        SenvilNetworkAsync_get_proc_event_var(self, SenvilNetworkIter_get_proc(i)));
  return out;
}

// The events a process can take, read from the declaration of its event variable. If that is a
// variable of enumeration type {a, b}, the result is a and b; if it is a define with body a, the
// result is a alone; if the symbol is neither, the set is empty. The caller releases the set.
Set_t SenvilNetworkAsync_get_proc_alphabet(SenvilNetworkAsync_ptr self,
                                           SenvilNetworkProcess_ptr process) {
  SymbTable_ptr st = compile_env_symb_table(network_env_of(self));
  node_ptr ev = SenvilNetworkAsync_get_proc_event_var(self, process);
  if (SymbTable_is_symbol_var(st, ev))
    return Set_Make(SymbType_get_enum_type_values(SymbTable_get_var_type(st, ev)));
  if (SymbTable_is_symbol_define(st, ev))
    return Set_MakeSingleton(SymbTable_get_define_flatten_body(st, ev));
  return Set_MakeEmpty();
}

// The part of the alphabet that the matrix does not report as shared, so the matrix must be up to
// date. The caller releases the result; the full alphabet is released here.
Set_t SenvilNetworkAsync_get_local_alphabet(SenvilNetworkAsync_ptr self,
                                            SenvilNetworkProcess_ptr process) {
  Set_t all = SenvilNetworkAsync_get_proc_alphabet(self, process);
  Set_t out = Set_MakeEmpty();
  for (Set_Iterator_t i = Set_GetFirstIter(all); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    auto* event = static_cast<node_ptr>(Set_GetMember(all, i));
    if (!SenvilNetworkMatrix_is_event_shared(self->matrix, process->name, event))
      out = Set_AddMember(out, event);
  }
  Set_ReleaseSet(all);
  return out;
}

node_ptr SenvilNetworkAsync_lookup_shared_event(SenvilNetworkAsync_ptr self, node_ptr p1_name,
                                                node_ptr event, node_ptr p2_name) {
  return SenvilNetworkMatrix_lookup_shared_event(self->matrix, p1_name, event, p2_name);
}

Set_t SenvilNetworkAsync_get_neighbor_processes_name(SenvilNetworkAsync_ptr self, node_ptr name) {
  return SenvilNetworkMatrix_lookup_connected_process(self->matrix, name);
}

// Turns the neighbours' names into process pointers by walking the named processes and testing
// their normalised keys for membership. A name without a process in the network is dropped. The
// set is new, but the processes in it still belong to the network.
Set_t SenvilNetworkAsync_get_neighbor_processes(SenvilNetworkAsync_ptr self, node_ptr name) {
  Set_t names = SenvilNetworkAsync_get_neighbor_processes_name(self, name);
  Set_t out = Set_MakeEmpty();
  for (SenvilNetworkIter i = SenvilNetworkIter_get_first(SENVIL_NETWORK(self), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(i); i = SenvilNetworkIter_get_next(i)) {
    SenvilNetworkProcess_ptr p = SenvilNetworkIter_get_proc(i);
    if (Set_IsMember(names, key_of(network_env_of(self), p->name)))
      out = Set_AddMember(out, reinterpret_cast<Set_Element_t>(p));
  }
  Set_ReleaseSet(names);
  return out;
}

node_ptr SenvilNetworkAsync_get_shared_vars_eq(SenvilNetworkAsync_ptr self, node_ptr p1_name,
                                               node_ptr event, int time1, node_ptr p2_name,
                                               int time2) {
  return SenvilNetworkMatrix_get_shared_vars_eq(self->matrix, p1_name, event, time1, p2_name,
                                                time2);
}

// The general asynchronous network has no such list and stops the program; discrete networks use
// SenvilNetworkDiscAsync_get_disj_events.
Olist_ptr SenvilNetworkAsync_get_disj_events(SenvilNetworkAsync_ptr) {
  UTIL_REACHED_INVALID_CODE();
}

// Works like the process iterator, over the synchronisations in the order they were added. Pass
// the same kind of bits as in sync_passes.
SenvilSyncIter SenvilSyncIter_get_first(SenvilNetworkAsync_ptr self, int filter) {
  return {seek_sync(Olist_first(self->syncs), filter), filter};
}

bool SenvilSyncIter_is_end(SenvilSyncIter iter) {
  return Oiter_is_end(seek_sync(iter.position, iter.filter));
}

SenvilSyncIter SenvilSyncIter_get_next(SenvilSyncIter iter) {
  iter.position = seek_sync(Oiter_next(iter.position), iter.filter);
  return iter;
}

node_ptr SenvilSyncIter_get_sync(SenvilSyncIter iter) {
  return static_cast<node_ptr>(Oiter_element(iter.position));
}

// Restricts the transition relation of the process to one event by simplifying it under the
// equation "event variable = event".
node_ptr SenvilNetworkDiscAsync_get_simpl_trans(SenvilNetworkDiscAsync_ptr self,
                                                SenvilNetworkProcDisc_ptr process, node_ptr event) {
  KorvuEnv_ptr env = network_env_of(self);
  node_ptr ev = SenvilNetworkAsync_get_proc_event_var(SENVIL_NETWORK_ASYNC(self),
                                                      SENVIL_NETWORK_PROCESS(process));
  return SenvilNetworkProcDisc_get_simpl_trans(
      process, ExprMgr_equal(wff_env_expr_mgr(env), ev, event, nullptr));
}

// The same for several events at once: the assumption is the disjunction of the equations, so for
// a and b it reads "ev = a or ev = b".
node_ptr SenvilNetworkDiscAsync_get_simpl_trans_set(SenvilNetworkDiscAsync_ptr self,
                                                    SenvilNetworkProcDisc_ptr process,
                                                    Set_t events) {
  node_ptr ev = SenvilNetworkAsync_get_proc_event_var(SENVIL_NETWORK_ASYNC(self),
                                                      SENVIL_NETWORK_PROCESS(process));
  return SenvilNetworkProcDisc_get_simpl_trans(
      process, sen_vil_utils_gen_disj_eq_var(network_env_of(self), ev, events));
}

// The transitions the process can take without a partner. Since the local alphabet comes from the
// matrix, a stale matrix gives a wrong split between local and shared events.
node_ptr SenvilNetworkDiscAsync_get_local_trans(SenvilNetworkDiscAsync_ptr self,
                                                SenvilNetworkProcDisc_ptr process) {
  Set_t local = SenvilNetworkAsync_get_local_alphabet(SENVIL_NETWORK_ASYNC(self),
                                                      SENVIL_NETWORK_PROCESS(process));
  node_ptr out = SenvilNetworkDiscAsync_get_simpl_trans_set(self, process, local);
  Set_ReleaseSet(local);
  return out;
}

// Lists the joint events of the network. Each entry of the result is a list of pairs, a process
// name with the equation that fixes its event variable, and names the processes that move
// together. A local event gives an entry with a single pair; a shared one adds its partners. The
// matrix must be up to date. The result, with its inner lists and pairs, passes to the caller.
Olist_ptr SenvilNetworkDiscAsync_get_disj_events(SenvilNetworkDiscAsync_ptr self) {
  SenvilNetworkAsync_ptr net = SENVIL_NETWORK_ASYNC(self);
  KorvuEnv_ptr env = network_env_of(self);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  node_ptr stutter = sen_vil_utils_get_stutter_event_value(env);
  Olist_ptr result = Olist_create();
  // Holds the equations of partner events already placed in a group. If p's a is synchronised with
  // q's b, the group made at p's turn includes q, and this set is what q's turn consults so as not
  // to list the pair again.
  Set_t covered = Set_MakeEmpty();
  for (SenvilNetworkIter pi = SenvilNetworkIter_get_first(SENVIL_NETWORK(self), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(pi); pi = SenvilNetworkIter_get_next(pi)) {
    SenvilNetworkProcess_ptr p = SenvilNetworkIter_get_proc(pi);
    node_ptr ev = SenvilNetworkAsync_get_proc_event_var(net, p);
    Set_t alphabet = SenvilNetworkAsync_get_proc_alphabet(net, p);
    Set_t local = SenvilNetworkAsync_get_local_alphabet(net, p);
    for (Set_Iterator_t ei = Set_GetFirstIter(alphabet); !Set_IsEndIter(ei);
         ei = Set_GetNextIter(ei)) {
      auto* e = static_cast<node_ptr>(Set_GetMember(alphabet, ei));
      // Stuttering is no joint event and gets no entry.
      if (e == stutter || Set_IsMember(covered, ExprMgr_equal(em, ev, e, nullptr))) continue;
      Olist_ptr group = Olist_create();
      Olist_append(group, Pair_create(p->name, e));
      bool weak = false;
      // A local event has no partners to look for, which spares the walk over the other processes.
      if (!Set_IsMember(local, e)) {
        for (SenvilNetworkIter qi =
                 SenvilNetworkIter_get_first(SENVIL_NETWORK(self), SENVIL_NET_NAMED);
             !SenvilNetworkIter_is_end(qi); qi = SenvilNetworkIter_get_next(qi)) {
          SenvilNetworkProcess_ptr q = SenvilNetworkIter_get_proc(qi);
          node_ptr s = SenvilNetworkAsync_lookup_shared_event(net, p->name, e, q->name);
          // No event of q is synchronised with e, so q stays out of the group.
          if (s == nullptr) continue;
          Olist_append(group, Pair_create(q->name, s));
          covered = Set_AddMember(
              covered, ExprMgr_equal(em, SenvilNetworkAsync_get_proc_event_var(net, q), s, st));
          // One weak synchronisation is enough to send the whole group through the matrix, even if
          // its other links are strong.
          weak = weak || SenvilNetworkMatrix_sync_involves_weak(net->matrix, p->name, e, q->name);
        }
      }
      if (weak) {
        // With a weak link the group does not stand for one fixed combination, so the matrix works
        // out the vectors, possibly several. They are moved to the result and just the list that
        // carried them is destroyed.
        Olist_ptr vectors = SenvilNetworkMatrix_get_sync_vectors(net->matrix, group);
        Olist_concat(result, vectors);
        Olist_destroy(vectors);
      } else {
        // With strong links alone all members take part, so the group becomes exactly one vector.
        // For p with a and q with b it holds (p, ev_p = a) and (q, ev_q = b), in the order in
        // which they were grouped.
        Olist_ptr vector = Olist_create();
        for (Oiter g = Olist_first(group); !Oiter_is_end(g); g = Oiter_next(g)) {
          auto* pair = static_cast<Pair_ptr>(Oiter_element(g));
          auto* name = static_cast<node_ptr>(Pair_get_first(pair));
          node_ptr qev = SenvilNetworkAsync_get_proc_event_var_by_name(net, name);
          Olist_append(
              vector,
              Pair_create(
                  name, ExprMgr_equal(em, qev, static_cast<node_ptr>(Pair_get_second(pair)), st)));
        }
        Olist_append(result, vector);
      }
      // The group pairs hold bare event values and are scratch data; the vectors built above have
      // pairs of their own, so these can go.
      for (Oiter g = Olist_first(group); !Oiter_is_end(g); g = Oiter_next(g))
        Pair_destroy(static_cast<Pair_ptr>(Oiter_element(g)));
      Olist_destroy(group);
    }
    Set_ReleaseSet(alphabet);
    Set_ReleaseSet(local);
  }
  Set_ReleaseSet(covered);
  return result;
}
