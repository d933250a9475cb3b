// Forwarding to the model compiler's services, installed by the compiler.

#include "korvu/core/compile/symb_table/compile_services.h"

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"

// Process-wide: installed once by the packages above this one, the same
// for every environment.
static CompileServices services = {};

// Hands out the address of the one static table, not a copy, so the installer assigns its function
// pointers straight into it. The table starts with every pointer null, and the wrappers read their
// field on each call, so an assignment takes effect from the next call. No lock guards it.
CompileServices* Compile_services() {
  return &services;
}

// Returns the pointer with its exact type, which lets a wrapper check a service and call it in one
// expression.
template <typename Fn>
static Fn need(SymbTable_ptr st, Fn fn, const char* what) {
  // The final return relies on the error call not coming back, since the wrappers call the result
  // at once. With flatten_sexp unset, the message begins "Compile_FlattenSexp: the model
  // compiler", naming the service and not the wrapper.
  if (fn == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(node_env_of(st)),
                            "%s: the model compiler is not available", what);
  }
  return fn;
}

node_ptr CompileSvc_flatten_sexp(SymbTable_ptr st, node_ptr expr, node_ptr context) {
  return need(st, services.flatten_sexp, "Compile_FlattenSexp")(st, expr, context);
}

// Has a slot of its own, so installing flatten_sexp alone does not make this one available.
node_ptr CompileSvc_flatten_sexp_expand_define(SymbTable_ptr st, node_ptr expr, node_ptr context) {
  return need(st, services.flatten_sexp_expand_define, "Compile_FlattenSexpExpandDefine")(st, expr,
                                                                                          context);
}

node_ptr CompileSvc_get_definition(SymbTable_ptr st, node_ptr symbol, bool expand) {
  return need(st, services.flatten_get_definition, "Flatten_GetDefinition")(st, symbol, expand);
}

// The one wrapper that tolerates an absent service: it does nothing instead of raising an error.
void CompileSvc_remove_symbol_info(SymbTable_ptr st, node_ptr symbol) {
  // Nothing was cached when no flattener ever ran.
  if (services.flatten_remove_symbol_info != nullptr) {
    // This service takes an environment where its neighbours take the table, so it is derived from
    // st.
    services.flatten_remove_symbol_info(node_env_of(st), symbol);
  }
}

node_ptr CompileSvc_resolve_number(SymbTable_ptr st, node_ptr expr, node_ptr context) {
  return need(st, services.resolve_number, "CompileFlatten_resolve_number")(st, expr, context);
}

// The filter is a union of the VFT bits: VFT_CURRENT | VFT_NEXT is 1 + 2 = 3, and VFT_CNIF, 15,
// covers all four.
Set_t CompileSvc_get_dependencies(SymbTable_ptr st, node_ptr expr, node_ptr context, int filter,
                                  bool time) {
  return need(st, services.get_dependencies_by_type, "Formula_GetDependenciesByType")(
      st, expr, context, filter, time);
}

// The slot is declared to return node_ptr although the value is a type, hence the cast; a null
// result stays null.
SymbType_ptr CompileSvc_internal_array_subtype(SymbTable_ptr st, node_ptr array_struct) {
  return reinterpret_cast<SymbType_ptr>(need(st, services.internal_array_subtype,
                                             "Compile_get_internal_array_subtype")(array_struct));
}

// The pointer carries no length, so pair it with the size wrapper below: a size of 3 means indexes
// 0 to 2.
node_ptr* CompileSvc_internal_array_local_array(SymbTable_ptr st, node_ptr array_struct) {
  return need(st, services.internal_array_local_array,
              "Compile_get_internal_array_local_array")(array_struct);
}

int CompileSvc_internal_array_local_array_size(SymbTable_ptr st, node_ptr array_struct) {
  return need(st, services.internal_array_local_array_size,
              "Compile_get_internal_array_local_array_size")(array_struct);
}

FlatHierarchy_ptr CompileSvc_fh_create(SymbTable_ptr st) {
  return need(st, services.flat_hierarchy_create, "FlatHierarchy_create")(st);
}

// Here and in the wrappers below, st serves only to find the error manager when the service is
// missing; the service itself never receives it.
void CompileSvc_fh_destroy(SymbTable_ptr st, FlatHierarchy_ptr fh) {
  need(st, services.flat_hierarchy_destroy, "FlatHierarchy_destroy")(fh);
}

void CompileSvc_fh_add_init(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr expr) {
  need(st, services.flat_hierarchy_add_init, "FlatHierarchy_add_init")(fh, expr);
}

void CompileSvc_fh_add_invar(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr expr) {
  need(st, services.flat_hierarchy_add_invar, "FlatHierarchy_add_invar")(fh, expr);
}

void CompileSvc_fh_add_trans(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr expr) {
  need(st, services.flat_hierarchy_add_trans, "FlatHierarchy_add_trans")(fh, expr);
}

void CompileSvc_fh_add_var(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr name) {
  need(st, services.flat_hierarchy_add_var, "FlatHierarchy_add_var")(fh, name);
}

// Both hierarchies have the same type, so swapped arguments would compile; the target comes first.
void CompileSvc_fh_mergeinto(SymbTable_ptr st, FlatHierarchy_ptr target, FlatHierarchy_ptr source) {
  need(st, services.flat_hierarchy_mergeinto, "FlatHierarchy_mergeinto")(target, source);
}
