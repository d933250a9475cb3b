/*
 * Extends the base contract with an index variable, a guard and one iteration bound, so that a
 * single object stands for a contract repeated over a range. The name, assumption, guarantee and
 * assertion flags live in the base, and the functions here forward to it or write its fields
 * directly. The object owns its bound, while expression nodes are shared with copies. Normalising
 * covers the base, the bound and the guard; renaming the index relies on that form to find the old
 * name.
 */
#include "tesk/core/param/ParamTeskContract.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskContract_private.h"
#include "tesk/core/param/ParamNodes.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"

// The base is the first member, which the cast macros depend on. A null guard means unconditional,
// and a null bound means that there is no range.
struct ParamTeskContract_TAG {
  TeskContract_TAG __parent__;
  node_ptr index_var;
  node_ptr guard;
  IterationBound_ptr bound;
};

// Releases the base's contents and the owned bound, then the memory. The index variable and the
// guard are only cleared, since their nodes may be in use elsewhere.
static void param_tesk_contract_finalize(Object_ptr object, void*) {
  ParamTeskContract_ptr self = PARAM_TESK_CONTRACT(object);
  tesk_contract_deinit(TESK_CONTRACT(self));
  IterationBound_destroy(self->bound);
  self->bound = nullptr;
  self->index_var = nullptr;
  self->guard = nullptr;
  MMfree(self);
}

// The base's normalisation, then the bound's and the guard's.
static void param_tesk_contract_normalize(TeskContract_ptr contract) {
  ParamTeskContract_ptr self = PARAM_TESK_CONTRACT(contract);
  tesk_contract_normalize(contract);
  if (self->bound != nullptr) IterationBound_normalize(self->bound);
  if (self->guard != nullptr) self->guard = tesk_normalize(node_env_of(self), self->guard);
}

// Both hooks are set after the base's init, so that the object is finalised and normalised as the
// larger type.
static void param_tesk_contract_init(ParamTeskContract_ptr self, KorvuEnv_ptr env) {
  tesk_contract_init(TESK_CONTRACT(self), env);
  OBJECT(self)->finalize = param_tesk_contract_finalize;
  TESK_CONTRACT(self)->normalize = param_tesk_contract_normalize;
  self->index_var = nullptr;
  self->guard = nullptr;
  self->bound = nullptr;
}

// The bound is stored as passed and destroyed with the contract, so one bound must not be given to
// two contracts.
ParamTeskContract_ptr ParamTeskContract_create(KorvuEnv_ptr env, node_ptr name, node_ptr index_var,
                                               node_ptr assumption, node_ptr guarantee,
                                               node_ptr guard, IterationBound_ptr bound) {
  ParamTeskContract_ptr self = ALLOC(ParamTeskContract_TAG, 1);
  param_tesk_contract_init(self, env);
  TeskContract_set_id(TESK_CONTRACT(self), name);
  TeskContract_set_assumption(TESK_CONTRACT(self), assumption);
  TeskContract_set_guarantee(TESK_CONTRACT(self), guarantee);
  tesk_contract_set_written_lines(TESK_CONTRACT(self), assumption, guarantee);
  self->index_var = index_var;
  self->guard = guard;
  self->bound = bound;
  return self;
}

ParamTeskContract_ptr ParamTeskContract_copy(const ParamTeskContract_ptr self) {
  ParamTeskContract_ptr copy = ALLOC(ParamTeskContract_TAG, 1);
  param_tesk_contract_init(copy, node_env_of(self));
  tesk_contract_copy_aux(TESK_CONTRACT(self), TESK_CONTRACT(copy));
  OBJECT(copy)->finalize = param_tesk_contract_finalize;  // the base's copy sets its own
  copy->index_var = self->index_var;
  copy->guard = self->guard;
  // Each contract destroys its own bound, so the copy needs a separate one; the index variable and
  // guard nodes can be shared.
  copy->bound = self->bound != nullptr ? IterationBound_copy(self->bound) : nullptr;
  return copy;
}

void ParamTeskContract_destroy(ParamTeskContract_ptr self) {
  if (self != nullptr) Object_destroy(OBJECT(self), nullptr);
}

node_ptr ParamTeskContract_get_id(const ParamTeskContract_ptr self) {
  return TeskContract_get_id(TESK_CONTRACT(self));
}

node_ptr ParamTeskContract_get_index_var(const ParamTeskContract_ptr self) {
  return self->index_var;
}

node_ptr ParamTeskContract_get_assumption(const ParamTeskContract_ptr self) {
  return TeskContract_get_assumption(TESK_CONTRACT(self));
}

node_ptr ParamTeskContract_get_guarantee(const ParamTeskContract_ptr self) {
  return TeskContract_get_guarantee(TESK_CONTRACT(self));
}

// The bound remains the contract's: a caller may read it but must not destroy it.
IterationBound_ptr ParamTeskContract_get_iteration_bound(const ParamTeskContract_ptr self) {
  return self->bound;
}

node_ptr ParamTeskContract_get_guard(const ParamTeskContract_ptr self) {
  return self->guard;
}

void ParamTeskContract_set_guard(ParamTeskContract_ptr self, node_ptr guard) {
  self->guard = guard;
}

// Built from the current fields on each call. As it serves as a key, changing the guard, the index
// variable or the bound can give a different key, and entries stored under the former one are then
// not found. For name c, index k, guard g and no bound it is CONS(c, CONS(CONS(k, g), null)).
node_ptr ParamTeskContract_get_header_node(const ParamTeskContract_ptr self) {
  NodeMgr_ptr nmgr = node_env_node_mgr(node_env_of(self));
  node_ptr range = self->bound != nullptr ? IterationBound_get_self_as_node(self->bound) : nullptr;
  return NodeMgr_find_node(
      nmgr, CONS, ParamTeskContract_get_id(self),
      NodeMgr_find_node(nmgr, CONS, NodeMgr_find_node(nmgr, CONS, self->index_var, self->guard),
                        range));
}

void ParamTeskContract_normalize(ParamTeskContract_ptr self) {
  TeskContract_normalize(TESK_CONTRACT(self));
}

bool ParamTeskContract_is_assumption_assertion(const ParamTeskContract_ptr self) {
  return TESK_CONTRACT(self)->assumption_is_assertion;
}

bool ParamTeskContract_is_guarantee_assertion(const ParamTeskContract_ptr self) {
  return TESK_CONTRACT(self)->guarantee_is_assertion;
}

// Only the flag changes; the stored node stays. The flag must be in place before a rename, which
// skips flagged formulas.
void ParamTeskContract_set_assumption_as_assertion(ParamTeskContract_ptr self) {
  TESK_CONTRACT(self)->assumption_is_assertion = true;
}

void ParamTeskContract_set_guarantee_as_assertion(ParamTeskContract_ptr self) {
  TESK_CONTRACT(self)->guarantee_is_assertion = true;
}

void ParamTeskContract_unset_assumption_as_assertion(ParamTeskContract_ptr self) {
  TESK_CONTRACT(self)->assumption_is_assertion = false;
}

void ParamTeskContract_unset_guarantee_as_assertion(ParamTeskContract_ptr self) {
  TESK_CONTRACT(self)->guarantee_is_assertion = false;
}

// The guard goes in as it is stored, so it is in normal form only if the contract was normalised
// before. Without a guard, the base's own node is returned.
node_ptr ParamTeskContract_get_guarded_norm_guarantee(const ParamTeskContract_ptr self) {
  node_ptr norm = TeskContract_get_norm_guarantee(TESK_CONTRACT(self));
  if (self->guard == nullptr) return norm;
  return ExprMgr_implies(wff_env_expr_mgr(node_env_of(self)), self->guard, norm);
}

// True and false are not opposites here: a guard still holding parameters answers no to both
// questions, while a missing guard is true.
bool ParamTeskContract_is_guard_true(const ParamTeskContract_ptr self) {
  return self->guard == nullptr ||
         ExprMgr_is_true(wff_env_expr_mgr(node_env_of(self)), self->guard);
}

bool ParamTeskContract_is_guard_false(const ParamTeskContract_ptr self) {
  return self->guard != nullptr &&
         ExprMgr_is_false(wff_env_expr_mgr(node_env_of(self)), self->guard);
}

// Renaming k to i turns a guarantee p[k] into p[i] and changes the guard and the bound's variable
// with it. A formula flagged as an assertion keeps its node, because it holds a name and not an
// expression over the index.
void ParamTeskContract_rename_index_var(ParamTeskContract_ptr self, node_ptr new_name) {
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  TeskContract_ptr base = TESK_CONTRACT(self);
  // Must be read before the bound's variable is overwritten below. The bound's variable takes
  // precedence, and the contract's own is used only when there is no bound.
  node_ptr old_norm = self->bound != nullptr
                          ? tesk_normalize(env, IterationBound_get_index_var(self->bound))
                          : tesk_normalize(env, self->index_var);
  node_ptr new_norm = tesk_normalize(env, new_name);
  // The formulas have to be in normal form before the substitutions, which look for the normalised
  // old name.
  TeskContract_normalize(base);
  if (self->bound != nullptr) IterationBound_set_index_var(self->bound, new_norm);
  self->index_var = new_norm;
  // A guard may name the index, selecting the instances of the range.
  if (self->guard != nullptr)
    self->guard = TeskNode_substitute(nmgr, self->guard, old_norm, new_norm);
  // The setters would clear an assertion's name: only formulas are rewritten.
  if (!base->assumption_is_assertion) {
    base->assumption = TeskNode_substitute(nmgr, base->assumption, old_norm, new_norm);
  }
  if (!base->guarantee_is_assertion) {
    base->guarantee = TeskNode_substitute(nmgr, base->guarantee, old_norm, new_norm);
  }
}

// The head is printed from the header node, so it shows the same name, index, guard and range as
// the refinement key.
void ParamTeskContract_print(const ParamTeskContract_ptr self, FILE* out) {
  KorvuEnv_ptr env = node_env_of(self);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  ParamNodes_print_param_contract_head(env, ParamTeskContract_get_header_node(self), printer, out);
  fputs("\nassume:\n", out);
  print_node(printer, out, ParamTeskContract_get_assumption(self));
  fputs(";\nguarantee:\n", out);
  print_node(printer, out, ParamTeskContract_get_guarantee(self));
  fputs(";\n", out);
}
