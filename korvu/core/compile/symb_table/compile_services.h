// The services of the model compiler (flattening, definitions, dependencies
// and the flat hierarchy) that the symbol table, the type checker, the
// definition inliner and the formula rewriters call. The compiler sits above
// these packages in the layer graph, so it installs its operations here when
// it starts; a service asked for before that fails the current command
// through the error manager instead of answering wrongly.
#ifndef KORVU_CORE_COMPILE_SYMB_TABLE_COMPILE_SERVICES_H
#define KORVU_CORE_COMPILE_SYMB_TABLE_COMPILE_SERVICES_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct SymbType_TAG* SymbType_ptr;

struct CompileServices {
  node_ptr (*flatten_sexp)(SymbTable_ptr st, node_ptr expr, node_ptr context);
  node_ptr (*flatten_sexp_expand_define)(SymbTable_ptr st, node_ptr expr, node_ptr context);
  node_ptr (*flatten_get_definition)(SymbTable_ptr st, node_ptr symbol, bool expand);
  void (*flatten_remove_symbol_info)(KorvuEnv_ptr env, node_ptr symbol);
  node_ptr (*resolve_number)(SymbTable_ptr st, node_ptr expr, node_ptr context);
  Set_t (*get_dependencies_by_type)(SymbTable_ptr st, node_ptr expr, node_ptr context, int filter,
                                    bool time);
  // The element SymbType of an INTERNAL_ARRAY_STRUCT (null when it has none).
  node_ptr (*internal_array_subtype)(node_ptr array_struct);
  // The elements of an INTERNAL_ARRAY_STRUCT, index 0 first, and their number.
  node_ptr* (*internal_array_local_array)(node_ptr array_struct);
  int (*internal_array_local_array_size)(node_ptr array_struct);
  FlatHierarchy_ptr (*flat_hierarchy_create)(SymbTable_ptr st);
  void (*flat_hierarchy_destroy)(FlatHierarchy_ptr fh);
  void (*flat_hierarchy_add_init)(FlatHierarchy_ptr fh, node_ptr expr);
  void (*flat_hierarchy_add_invar)(FlatHierarchy_ptr fh, node_ptr expr);
  void (*flat_hierarchy_add_trans)(FlatHierarchy_ptr fh, node_ptr expr);
  void (*flat_hierarchy_add_var)(FlatHierarchy_ptr fh, node_ptr name);
  void (*flat_hierarchy_mergeinto)(FlatHierarchy_ptr target, FlatHierarchy_ptr source);
};

CompileServices* Compile_services();

// Each wrapper calls the installed operation; with none installed it raises
// an internal error naming the service (which ends the current command).
node_ptr CompileSvc_flatten_sexp(SymbTable_ptr st, node_ptr expr, node_ptr context);
node_ptr CompileSvc_flatten_sexp_expand_define(SymbTable_ptr st, node_ptr expr, node_ptr context);
node_ptr CompileSvc_get_definition(SymbTable_ptr st, node_ptr symbol, bool expand);
void CompileSvc_remove_symbol_info(SymbTable_ptr st, node_ptr symbol);
node_ptr CompileSvc_resolve_number(SymbTable_ptr st, node_ptr expr, node_ptr context);
Set_t CompileSvc_get_dependencies(SymbTable_ptr st, node_ptr expr, node_ptr context, int filter,
                                  bool time);
SymbType_ptr CompileSvc_internal_array_subtype(SymbTable_ptr st, node_ptr array_struct);
node_ptr* CompileSvc_internal_array_local_array(SymbTable_ptr st, node_ptr array_struct);
int CompileSvc_internal_array_local_array_size(SymbTable_ptr st, node_ptr array_struct);
FlatHierarchy_ptr CompileSvc_fh_create(SymbTable_ptr st);
void CompileSvc_fh_destroy(SymbTable_ptr st, FlatHierarchy_ptr fh);
void CompileSvc_fh_add_init(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr expr);
void CompileSvc_fh_add_invar(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr expr);
void CompileSvc_fh_add_trans(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr expr);
void CompileSvc_fh_add_var(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr name);
void CompileSvc_fh_mergeinto(SymbTable_ptr st, FlatHierarchy_ptr target, FlatHierarchy_ptr source);

// Dependency filter bits.
enum {
  VFT_CURRENT = 1,
  VFT_NEXT = 2,
  VFT_INPUT = 4,
  VFT_FROZEN = 8,
  VFT_CNIF = 15,
};

#endif
