/*
 * Holds what the rewriters built on it share: a flat hierarchy, a symbol layer and a table of
 * variable ranges derived from the hierarchy. Changing the hierarchy or the layer extracts the
 * ranges anew; declaring a monitor uses them to choose its type and then adds the monitor's own
 * range, so that later monitors can build on it. The hierarchy and the layer must be set before a
 * monitor is declared. Both are borrowed, while the range table is owned and freed here.
 */
#include "tabri/core/time/rewriters/BaseRewriter.h"

#include <cstdio>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/simp/range_red/range.h"
#include "tabri/core/time/rewriters/BaseRewriter_private.h"

namespace {

// Passes of the next-state fixpoint of the range extraction.
constexpr int kRangeFixpointLimit = 20;

// Clearing the pointer lets this run again, from a new extraction or from deinit, without freeing
// a table twice.
void release_ranges(BaseRewriter_ptr self) {
  if (self->var_ranges != nullptr) Simp_RangeRed_free_var_ranges(self->var_ranges);
  self->var_ranges = nullptr;
}

// The hierarchy a property is rewritten against may hold only the monitors
// made so far: every variable of the symbol table takes part, so that each
// one has at least the range of its type.
void compute_ranges(BaseRewriter_ptr self) {
  release_ranges(self);
  // With no hierarchy there is no symbol table to read, and the ranges stay null.
  if (self->fh == nullptr) return;
  SymbTable_ptr st = FlatHierarchy_get_symb_table(self->fh);
  SymbTableIter iter;
  SymbTable_gen_iter(st, &iter, STT_VAR);
  Set_t vars = Set_Union(SymbTable_iter_to_set(st, iter), FlatHierarchy_get_vars(self->fh));
  // The machine serves the extraction only and is destroyed on both exits. If the extraction
  // throws, var_ranges stays null from the release above.
  SexpFsm_ptr fsm = SexpFsm_create(self->fh, vars);
  Set_ReleaseSet(vars);
  try {
    self->var_ranges =
        Simp_RangeRed_extract_var_ranges(node_env_of(self), fsm, kRangeFixpointLimit);
  } catch (...) {
    SexpFsm_destroy(fsm);
    throw;
  }
  SexpFsm_destroy(fsm);
}

// Tells enumerations that mix truth values with other constants: {TRUE, 3} gives true, {1, 3}
// gives false, and so does a type that is not an enumeration.
bool has_truth_value(SymbType_ptr type) {
  if (type == nullptr || !SymbType_is_enum(type)) return false;
  for (node_ptr v = SymbType_get_enum_type_values(type); v != nullptr; v = cdr(v)) {
    const int kind = node_get_type(car(v));
    if (kind == TRUE || kind == FALSE) return true;
  }
  return false;
}

// The monitor's type (the caller's), or null when it cannot have one.
SymbType_ptr monitor_type(SymbType_ptr type, VarDomain_ptr range) {
  // Real and boolean types are kept whatever the range says.
  if (SymbType_is_real(type) || SymbType_is_boolean(type)) return SymbType_copy(type);
  // Without a known range the expression's own type is all there is, and an enumeration with no
  // values listed cannot serve as one.
  if (VarDomain_is_undef(range)) {
    if (SymbType_is_enum(type) && SymbType_get_enum_type_values(type) == nullptr) return nullptr;
    return SymbType_copy(type);
  }
  SymbType_ptr narrowed = VarDomain_get_symb_type(range);
  // A non-boolean expression must not get a boolean monitor or one that mixes in truth values, so
  // such a range type is freed and refused.
  if (narrowed == nullptr || SymbType_is_boolean(narrowed) || has_truth_value(narrowed)) {
    if (narrowed != nullptr) SymbType_destroy(narrowed);
    return nullptr;
  }
  return narrowed;
}

// Stands in until a derived rewriter installs its own visit; walking a bare base rewriter ends
// here.
int abstract_visit(BaseNodeWalker_ptr, node_ptr, int) {
  fprintf(stdout, "pure virtual method");
  UTIL_REACHED_INVALID_CODE();
}

void base_rewriter_finalize(Object_ptr object, void*) {
  base_rewriter_deinit(BASE_REWRITER(object));
  MMfree(object);
}

}  // namespace

void base_rewriter_init(BaseRewriter_ptr self, KorvuEnv_ptr env, const char* name) {
  // Runs first, so that the functions set below replace those of the walker.
  base_node_walker_init(reinterpret_cast<BaseNodeWalker_ptr>(self), env, name);
  OBJECT(self)->finalize = base_rewriter_finalize;
  reinterpret_cast<BaseNodeWalker_ptr>(self)->visit = abstract_visit;
  self->fh = nullptr;
  self->layer = nullptr;
  self->var_ranges = nullptr;
}

void base_rewriter_deinit(BaseRewriter_ptr self) {
  release_ranges(self);
  base_node_walker_deinit(reinterpret_cast<BaseNodeWalker_ptr>(self));
}

BaseRewriter_ptr BaseRewriter_create(KorvuEnv_ptr env, const char* name) {
  BaseRewriter_ptr self = ALLOC(BaseRewriter_TAG, 1);
  base_rewriter_init(self, env, name);
  return self;
}

void BaseRewriter_destroy(BaseRewriter_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

FlatHierarchy_ptr base_rewriter_set_flat_hierarchy(BaseRewriter_ptr self, FlatHierarchy_ptr fh) {
  FlatHierarchy_ptr previous = self->fh;
  // Compared by pointer: a hierarchy that merely grew keeps its ranges, which is why declaring a
  // monitor enters the new range by hand. The previous one is returned so that a caller can put it
  // back.
  if (fh != previous) {
    self->fh = fh;
    compute_ranges(self);
  }
  return previous;
}

FlatHierarchy_ptr base_rewriter_get_flat_hierarchy(BaseRewriter_ptr self) {
  return self->fh;
}

SymbTable_ptr base_rewriter_get_symb_table(BaseRewriter_ptr self) {
  // Needs a hierarchy to be set, since the table is reached through it.
  return FlatHierarchy_get_symb_table(self->fh);
}

SymbLayer_ptr base_rewriter_set_symb_layer(BaseRewriter_ptr self, SymbLayer_ptr layer) {
  SymbLayer_ptr previous = self->layer;
  if (layer != previous) {
    self->layer = layer;
    // The ranges are read from the hierarchy's symbol table, so a new layer counts as a change of
    // the variables to cover. Nothing is extracted while no hierarchy is set.
    compute_ranges(self);
  }
  return previous;
}

SymbLayer_ptr base_rewriter_get_symb_layer(BaseRewriter_ptr self) {
  return self->layer;
}

bool base_rewriter_declare_state_var_monitor_for_expr(BaseRewriter_ptr self, node_ptr monitor,
                                                      node_ptr expr) {
  KorvuEnv_ptr env = node_env_of(self);
  SymbTable_ptr st = base_rewriter_get_symb_table(self);
  auto* normalizer = node_env_normalizer(env);
  // Defines are expanded so that the range is computed over variables, the names that var_ranges
  // has entries for.
  node_ptr e = CompileSvc_flatten_sexp_expand_define(
      st, MasterNormalizer_normalize_node(normalizer, expr), nullptr);
  VarDomain_ptr range = Simp_range_compute_range(env, st, self->var_ranges, e);
  SymbType_ptr type = monitor_type(
      TypeChecker_get_expression_type(SymbTable_get_type_checker(st), e, nullptr), range);
  // An infinite-precision monitor is allowed only if the model already has such variables;
  // otherwise it would turn a finite-state system into an infinite one.
  if (type == nullptr || SymbType_is_error(type) ||
      (SymbType_is_infinite_precision(type) &&
       !SymbTable_contains_infinite_precision_variables(st))) {
    if (type != nullptr) SymbType_destroy(type);
    VarDomain_destroy(range);
    StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                           "ERROR: failed to compute monitor type for: `%N`\ncannot declare "
                           "infinite state variable in finite state system.\n",
                           e);
    // Control must not come back from here, as the type and the range are already destroyed.
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  // The same monitor may be asked for twice. The first declaration stands, the type and range just
  // computed are freed, and false tells the caller that nothing was added.
  if (SymbTable_is_symbol_declared(st, monitor)) {
    SymbType_destroy(type);
    VarDomain_destroy(range);
    return false;
  }
  // From here on the type belongs to the layer and the range to var_ranges, so neither is
  // destroyed on this path.
  SymbLayer_declare_state_var(self->layer, monitor, type);
  CompileSvc_fh_add_var(st, self->fh, monitor);
  // The table can still be null when no extraction filled it. The entry matters for nesting: an
  // outer monitor over this one computes its range from it.
  if (self->var_ranges == nullptr) self->var_ranges = new_assoc();
  Simp_range_set_var_range(self->var_ranges, monitor, range);
  return true;
}
