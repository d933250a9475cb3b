/*
 * Builds a Boolean machine on top of the scalar expression machine and rewrites its sections in
 * place. BoolSexpFsm_create first lets sexp_fsm_init copy the hierarchy and assemble the sections,
 * then booleanize_sections replaces them in that private copy, so the caller's hierarchy keeps its
 * scalar form. The encoding supplies the variable masks and the translation, and the
 * determinization layer collects the variables the translation introduces. Both are borrowed and
 * are shared with copies.
 */
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/fsm/sexp/SexpFsm_private.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/wff/wff_env.h"

// The parent has to stay the first member: the same address is used as Object, SexpFsm and
// BoolSexpFsm through reinterpret casts.
struct BoolSexpFsm_TAG {
  SexpFsm_TAG parent;
  BddEnc_ptr enc;           // not owned
  SymbLayer_ptr det_layer;  // not owned
};

namespace {

// Valid only for a machine allocated as BoolSexpFsm_TAG; a plain SexpFsm_TAG has no enc or
// det_layer behind its parent part.
BoolSexpFsm_TAG* record(const BoolSexpFsm_ptr self) {
  return reinterpret_cast<BoolSexpFsm_TAG*>(self);
}

KorvuEnv_ptr env_of(SymbTable_ptr st) {
  return EnvObject_get_environment(ENV_OBJECT(st));
}

// Installed in place of the parent's finalizer because delete needs the full type.
void bool_sexp_fsm_finalize(Object_ptr object, void*) {
  BoolSexpFsm_TAG* self = reinterpret_cast<BoolSexpFsm_TAG*>(object);
  sexp_fsm_deinit(SEXP_FSM(object));
  delete self;
}

Object_ptr bool_sexp_fsm_copy(const Object_ptr object) {
  BoolSexpFsm_TAG* copy = new BoolSexpFsm_TAG();
  sexp_fsm_copy_aux(SEXP_FSM(object), SEXP_FSM(copy));
  copy->enc = record(SEXP_FSM(object))->enc;
  copy->det_layer = record(SEXP_FSM(object))->det_layer;
  return OBJECT(copy);
}

// Translates one expression, going down through nested AND nodes so that each conjunct reaches
// Compile_expr2bexpr on its own: (a & b) & c gives three calls, whose results are joined again. An
// absent expression stays absent.
struct Booleanizer {
  BddEnc_ptr enc;
  SymbLayer_ptr layer;
  ExprMgr_ptr exprs;

  node_ptr operator()(node_ptr e) const {
    if (e == nullptr) return nullptr;
    if (node_get_type(e) == AND) return ExprMgr_and(exprs, (*this)(car(e)), (*this)(cdr(e)));
    return Compile_expr2bexpr(enc, layer, e);
  }
};

// The conjunction of the legal-code masks of the variables of one kind.
node_ptr masks(SymbTable_ptr st, BoolEnc_ptr bool_enc, const Set_t vars,
               bool (*kind)(const SymbTable_ptr, const node_ptr), ExprMgr_ptr exprs) {
  // Starting from true gives a usable result even when no variable is of the requested kind.
  node_ptr result = ExprMgr_true(exprs);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(vars, it);
    if (kind(st, v)) result = ExprMgr_and(exprs, result, BoolEnc_get_var_mask(bool_enc, v));
  }
  return result;
}

// The state variables of the layer.
Set_t layer_state_vars(SymbLayer_ptr layer) {
  // The caller releases the returned set.
  SymbLayerIter iter;
  SymbLayer_gen_iter(layer, &iter, STT_STATE_VAR);
  return SymbLayer_iter_to_set(layer, iter);
}

// A determinization variable read by the transition relation chooses among
// the values of one transition. As a state variable its value would be
// fixed in the source state, one step early, and a branching property could
// tell; so the variables the transition relation introduced become inputs.
// (Those of the initial condition and the invariant stay state variables:
// an input may not occur there.)
void redeclare_new_as_inputs(SymbLayer_ptr layer, Set_t before) {
  // The loop walks a snapshot, so removing variables from the layer does not disturb it. With d1
  // in before and d1, d2 in the layer now, only d2 is removed and declared again, as a Boolean
  // input under the same name.
  if (layer == nullptr) return;
  Set_t now = layer_state_vars(layer);
  for (Set_Iterator_t it = Set_GetFirstIter(now); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(now, it);
    if (Set_IsMember(before, v)) continue;
    SymbLayer_remove_var(layer, v);
    SymbLayer_declare_input_var(
        layer, v, SymbType_create(SymbLayer_get_environment(layer), SYMB_TYPE_BOOLEAN, nullptr));
  }
  Set_ReleaseSet(now);
}

void booleanize_sections(BoolSexpFsm_ptr self) {
  SexpFsm_TAG* fsm = self;
  KorvuEnv_ptr env = env_of(fsm->st);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  OptsHandler_ptr opts = node_env_options(env);
  BoolEnc_ptr bool_enc = BoolSexpFsm_get_bool_enc(self);
  const Booleanizer booleanize{record(self)->enc, record(self)->det_layer, exprs};
  FlatHierarchy_ptr fh = fsm->hierarchy;

  const int verbosity = get_verbose_level(opts);
  set_verbose_level(opts, 0);
  // Masks rule out codes that stand for no value: three values on two bits leave one of the four
  // codes unused. The state masks join the invariant, so they hold in every state; the input masks
  // join the transition relation, because inputs may not occur in the invariant.
  node_ptr state_masks =
      masks(fsm->st, bool_enc, fsm->vars_set, SymbTable_is_symbol_state_var, exprs);
  node_ptr input_masks =
      masks(fsm->st, bool_enc, fsm->vars_set, SymbTable_is_symbol_input_var, exprs);
  FlatHierarchy_set_init(fh, booleanize(FlatHierarchy_get_init(fh)));
  FlatHierarchy_set_invar(
      fh, ExprMgr_and_nil(exprs, state_masks, booleanize(FlatHierarchy_get_invar(fh))));
  SymbLayer_ptr layer = record(self)->det_layer;
  // Taken after INIT and INVAR are translated and before TRANS is, so the later difference is
  // exactly what TRANS introduced.
  Set_t before = layer == nullptr ? Set_MakeEmpty() : layer_state_vars(layer);
  FlatHierarchy_set_trans(
      fh, ExprMgr_and_nil(exprs, input_masks, booleanize(FlatHierarchy_get_trans(fh))));
  // Done before the fairness lists are translated, so variables introduced by those stay state
  // variables.
  redeclare_new_as_inputs(layer, before);
  Set_ReleaseSet(before);
  // Built by prepending: both lists come out reversed.
  node_ptr justice = nullptr;
  for (node_ptr l = FlatHierarchy_get_justice(fh); l != nullptr; l = cdr(l)) {
    justice = NodeMgr_cons(nodes, booleanize(car(l)), justice);
  }
  node_ptr compassion = nullptr;
  for (node_ptr l = FlatHierarchy_get_compassion(fh); l != nullptr; l = cdr(l)) {
    node_ptr pair = NodeMgr_cons(nodes, booleanize(car(car(l))), booleanize(cdr(car(l))));
    compassion = NodeMgr_cons(nodes, pair, compassion);
  }
  FlatHierarchy_set_justice(fh, justice);
  FlatHierarchy_set_compassion(fh, compassion);
  set_verbose_level(opts, verbosity);
}

}  // namespace

// The two checks run before anything is allocated. sexp_fsm_init installs the scalar finalizer and
// copier, so the Boolean ones have to be set after it, and enc and det_layer must be in place
// before the sections are translated.
BoolSexpFsm_ptr BoolSexpFsm_create(const FlatHierarchy_ptr hierarchy, const Set_t vars,
                                   BddEnc_ptr enc, SymbLayer_ptr det_layer) {
  SymbTable_ptr st = FlatHierarchy_get_symb_table(hierarchy);
  sexp_fsm_check_finite_vars(st, vars, "boolean");
  sexp_fsm_check_no_functions(BaseEnc_get_symb_table(BASE_ENC(enc)), "boolean");
  BoolSexpFsm_TAG* self = new BoolSexpFsm_TAG();
  sexp_fsm_init(SEXP_FSM(self), hierarchy, vars);
  OBJECT(self)->finalize = bool_sexp_fsm_finalize;
  OBJECT(self)->copy = bool_sexp_fsm_copy;
  self->parent.is_boolean = true;
  self->enc = enc;
  self->det_layer = det_layer;
  try {
    booleanize_sections(SEXP_FSM(self));
  } catch (...) {
    // An error part-way (a word too wide to encode) leaves no machine.
    BoolSexpFsm_destroy(SEXP_FSM(self));
    throw;
  }
  return SEXP_FSM(self);
}

// The caller gets a machine of its own in both cases. For an input that is already Boolean, enc
// and det_layer are ignored and the copy keeps those of the input.
BoolSexpFsm_ptr BoolSexpFsm_create_from_scalar_fsm(const SexpFsm_ptr scalar_fsm, BddEnc_ptr enc,
                                                   SymbLayer_ptr det_layer) {
  if (SexpFsm_is_boolean(scalar_fsm)) return BoolSexpFsm_copy(scalar_fsm);
  return BoolSexpFsm_create(SexpFsm_get_hierarchy(scalar_fsm), SexpFsm_get_vars(scalar_fsm), enc,
                            det_layer);
}

BoolSexpFsm_ptr BoolSexpFsm_copy(BoolSexpFsm_ptr self) {
  return SEXP_FSM(Object_copy(OBJECT(self)));
}

void BoolSexpFsm_destroy(BoolSexpFsm_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Also used while the machine is being built, so it may depend on nothing but enc.
BoolEnc_ptr BoolSexpFsm_get_bool_enc(const BoolSexpFsm_ptr self) {
  return BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(record(self)->enc));
}
