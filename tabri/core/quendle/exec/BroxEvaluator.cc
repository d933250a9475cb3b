/*
 * Extends the base trace evaluator by replacing its resolve_expr hook. The expression manager
 * resolves an expression first, and only a result that is not yet in final form goes to the
 * encoder for normalisation. Initialisation runs the base part before installing the hook and the
 * finalizer, and de-initialisation ends with the base part.
 */
#include "tabri/core/quendle/exec/BroxEvaluator.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

namespace {

// Values the core's evaluator already gives in their final form; anything
// else is an expression over values that the solver reduces.
bool is_final(node_ptr e) {
  // Only the top node decides; operands are not inspected. A UNION therefore counts as final
  // whatever its members are, and a sum does not.
  switch (node_get_type(e)) {
    case TRUE:
    case FALSE:
    case ATOM:
    case NUMBER:
    case UNION:
    case UMINUS:
    case DOT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
      return true;
    default:
      return false;
  }
}

node_ptr brox_evaluator_resolve_expr(BaseEvaluator_ptr self, node_ptr expr) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self->st));
  auto* exprs = wff_env_expr_mgr(env);
  node_ptr res = ExprMgr_resolve(exprs, self->st, node_get_type(expr), car(expr), cdr(expr));
  // The null test must come first, because is_final reads the node's type.
  if (res == nullptr || is_final(res)) return res;
  return BroxEnc_normalize_expr(BROX_EVALUATOR(self)->brox, res);
}

void brox_evaluator_finalize(Object_ptr object, void*) {
  BroxEvaluator_ptr self = BROX_EVALUATOR(object);
  brox_evaluator_deinit(self);
  delete self;
}

}  // namespace

void brox_evaluator_init(BroxEvaluator_ptr self, BroxEnc_ptr brox) {
  base_evaluator_init(BASE_EVALUATOR(self));
  self->brox = brox;
  // Set after the base initialisation, so that these two functions are the ones that stay in
  // place.
  OBJECT(self)->finalize = brox_evaluator_finalize;
  BASE_EVALUATOR(self)->resolve_expr = brox_evaluator_resolve_expr;
}

void brox_evaluator_deinit(BroxEvaluator_ptr self) {
  self->brox = nullptr;
  base_evaluator_deinit(BASE_EVALUATOR(self));
}

BroxEvaluator_ptr BroxEvaluator_create(BroxEnc_ptr brox) {
  BroxEvaluator_ptr self = new BroxEvaluator_TAG();
  brox_evaluator_init(self, brox);
  return self;
}

void BroxEvaluator_destroy(BroxEvaluator_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
