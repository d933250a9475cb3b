/*
 * Answers questions about flow expressions by recursive walks over node trees. The search for
 * derivatives is a pair of functions that call each other: one goes down the operands, the other
 * leaves an identifier for the body or actual it names, and both share one memo table kept with
 * the symbol table. The linearity test leans on that search, since a factor counts as constant
 * when it holds neither a derivative nor a variable. A separate walk sorts the operands of a flow
 * equation into derivatives and plain variables, and the type questions run over dependency sets.
 */
#include "senvil/core/compile/senvilCompileUtils.h"

#include <cstdio>

#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/senvilUtils.h"

namespace {

// Both answers are non-zero because a lookup that converts to 0 means the key has not been seen
// yet.
constexpr int kHasDer = 1;
constexpr int kNoDer = 2;

// The table is cleared on symbol removal because a stored answer may rest on the body of a define
// that is gone.
hash_ptr der_memo(SymbTable_ptr st) {
  return SymbTable_get_handled_hash_ptr(st, "SEN_VIL_COMPILE_UTILS_CHECK_DER_HASH", nullptr,
                                        nullptr, nullptr, nullptr,
                                        SymbTable_clear_handled_remove_action_hash, nullptr);
}

// Hands the answer back so that a caller can store and return it in one step.
bool remember(hash_ptr memo, node_ptr key, bool has) {
  insert_assoc(memo, key, NODE_FROM_INT(has ? kHasDer : kNoDer));
  return has;
}

bool has_der(SymbTable_ptr st, hash_ptr memo, node_ptr e, node_ptr ctx);

// An identifier answers for what it names: a define by its body, a
// parameter by its actual, anything else holds no derivative.
bool identifier_has_der(SymbTable_ptr st, hash_ptr memo, node_ptr e, node_ptr ctx) {
  // The resolved name is looked up first, so two spellings of one symbol share an answer, which is
  // then stored under the new spelling too.
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, e, ctx);
  node_ptr name = ResolveSymbol_get_resolved_name(rs);
  const int known = PTR_TO_INT(find_assoc(memo, name));
  if (known != 0) return remember(memo, e, known == kHasDer);
  // These have no body to follow. An undefined name is answered with false, not with an error.
  if (ResolveSymbol_is_undefined(rs) || ResolveSymbol_is_constant(rs) ||
      SymbTable_is_symbol_var(st, name) || SymbTable_is_symbol_function(st, name) ||
      SymbTable_is_symbol_variable_array(st, name)) {
    return remember(memo, e, false);
  }
  // Body and context travel together: the names in a define or an actual must be resolved where it
  // was written, not where it is used.
  node_ptr body = nullptr;
  node_ptr body_ctx = nullptr;
  if (SymbTable_is_symbol_define(st, name)) {
    body = SymbTable_get_define_body(st, name);
    body_ctx = SymbTable_get_define_context(st, name);
  } else if (SymbTable_is_symbol_parameter(st, name)) {
    body = SymbTable_get_actual_parameter(st, name);
    body_ctx = SymbTable_get_actual_parameter_context(st, name);
  } else if (SymbTable_is_symbol_array_define(st, name)) {
    // An array connected element by element: it holds a derivative when
    // one of its element expressions does.
    body = SymbTable_get_array_define_body(st, name);
    body_ctx = SymbTable_get_array_define_context(st, name);
  } else {
    printf("sen_vil_compile_utils_has_der_operator_rec: Unsupported symbol found.");
    UTIL_REACHED_INVALID_CODE();
  }
  const bool has = has_der(st, memo, body, body_ctx);
  // With "d := der(x) + 1", the first question about d walks the body and stores true for both the
  // resolved name and this node; later ones stop at the memo.
  remember(memo, name, has);
  return remember(memo, e, has);
}

bool has_der(SymbTable_ptr st, hash_ptr memo, node_ptr e, node_ptr ctx) {
  if (e == nullptr || node_is_leaf(e)) return false;
  const int known = PTR_TO_INT(find_assoc(memo, e));
  if (known != 0) return known == kHasDer;
  switch (node_get_type(e)) {
    case ATOM:
    case DOT:
    case BIT:
      return identifier_has_der(st, memo, e, ctx);
    case DER:
      return remember(memo, e, true);
    case CONTEXT:
      return has_der(st, memo, cdr(e), ctx);
    default:
      // The search stops at the first operand that holds a derivative, and the right one is then
      // not visited.
      return remember(memo, e, has_der(st, memo, car(e), ctx) || has_der(st, memo, cdr(e), ctx));
  }
}

// Carries the two growing sets through the recursion. Set_AddMember returns the set to go on with,
// so its result has to be stored back.
struct FlowVars {
  SymbTable_ptr st;
  ErrorMgr_ptr errmgr;
  Set_t ders;
  Set_t vars;
};

// Sorts the operands below a relation. From "der(x) = y + 2" the sets become {der(x)} and {y}:
// numbers add nothing, and identifiers that are not variables are passed over. A kind without a
// case, a relation for instance, ends in an internal error.
void collect_flow_vars(FlowVars& fv, node_ptr e) {
  if (e == nullptr) return;
  switch (node_get_type(e)) {
    case 0:
    case 1:
    case NUMBER:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return;
    case ATTIME:
    case UMINUS:
    case NEXT:
    case FLOOR:
      collect_flow_vars(fv, car(e));
      return;
    case ARRAY:
    case ATOM:
    case DOT:
      if (SymbTable_is_symbol_var(fv.st, e)) fv.vars = Set_AddMember(fv.vars, e);
      return;
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
      collect_flow_vars(fv, car(e));
      collect_flow_vars(fv, cdr(e));
      return;
    case DER:
      // The operand is not entered, so a variable met just under der does not count as a plain
      // one.
      fv.ders = Set_AddMember(fv.ders, e);
      return;
    default:
      ErrorMgr_internal_error(
          fv.errmgr, "sen_vil_compile_utils_get_flow_var_comb_rec: unknown node type: %d\n",
          node_get_type(e));
  }
}

// A derivative depends on its variable whether or not a dependency walker
// for the hybrid kinds is registered.
bool depends_on_no_variable(SymbTable_ptr st, node_ptr e) {
  if (sen_vil_compile_utils_has_der_operator(st, e, nullptr)) return false;
  Set_t deps = Formula_GetDependenciesByType(st, e, nullptr, DEPENDENCY_FILTER_ALL_VARS, false);
  const bool none = Set_IsEmpty(deps);
  Set_ReleaseSet(deps);
  return none;
}

}  // namespace

bool sen_vil_compile_utils_has_der_operator(SymbTable_ptr st, node_ptr expr, node_ptr context) {
  return has_der(st, der_memo(st), expr, context);
}

// The two sides are walked separately because the relation node itself has no case in the
// collector. A null equation yields two empty sets.
Pair_ptr sen_vil_compile_utils_get_flow_var(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr flow_eq) {
  FlowVars fv{st, node_env_error_mgr(env), Set_MakeEmpty(), Set_MakeEmpty()};
  if (flow_eq != nullptr) {
    collect_flow_vars(fv, car(flow_eq));
    collect_flow_vars(fv, cdr(flow_eq));
  }
  return Pair_create(fv.ders, fv.vars);
}

// The kind of the relation is not checked here: anything but TRUE and FALSE is taken as having two
// terms. guess_pred_dynamics turns other kinds away before it asks.
bool sen_vil_compile_utils_is_pred_linear(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr pred) {
  const int kind = node_get_type(pred);
  if (kind == TRUE || kind == FALSE) return true;
  return sen_vil_compile_utils_is_linear_comb(env, st, car(pred)) &&
         sen_vil_compile_utils_is_linear_comb(env, st, cdr(pred));
}

// Decides by structure, without simplifying: x * x - x * x is not linear, although its value is
// zero.
bool sen_vil_compile_utils_is_linear_comb(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr term) {
  switch (node_get_type(term)) {
    case ATTIME:
    case UMINUS:
    case NEXT:
    case FLOOR:
    case DER:
      return sen_vil_compile_utils_is_linear_comb(env, st, car(term));
    case ARRAY:
    case ATOM:
    case DOT:
    case NUMBER:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return true;
    case PLUS:
    case MINUS:
      return sen_vil_compile_utils_is_linear_comb(env, st, car(term)) &&
             sen_vil_compile_utils_is_linear_comb(env, st, cdr(term));
    case TIMES:
    case DIVIDE:
      // In 3 * x the left factor has no variable, so the answer is the one for x; in x * 3 the
      // roles are swapped; in x * y neither side is free and the answer is false. The free factor
      // itself is not walked.
      if (depends_on_no_variable(st, car(term))) {
        return sen_vil_compile_utils_is_linear_comb(env, st, cdr(term));
      }
      return depends_on_no_variable(st, cdr(term)) &&
             sen_vil_compile_utils_is_linear_comb(env, st, car(term));
    case AND:
    case OR:
    case NOT:
    case IMPLIES:
    case IFF:
    case XOR:
    case XNOR:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
      // Well typed flows never hold one; a model that does is told so.
      sen_vil_compile_utils_refuse_flow(env, term);
    // Control does not fall in from the connectives above, because the refusal does not return.
    case SIN_FUN:
    case COS_FUN:
    case TAN_FUN:
    case LN_FUN:
    case EXP_FUN:
    case POW_FUN:
    case PI_CONST:
      return false;
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env),
                              "sen_vil_compile_utils_is_linear_comb: unknown node type: %d\n",
                              node_get_type(term));
  }
}

void sen_vil_compile_utils_refuse_flow(KorvuEnv_ptr env, node_ptr expr) {
  ErrorMgr_rpterr_node(node_env_error_mgr(env), expr, "Unsupported flow expression: ");
}

bool sen_vil_compile_utils_has_var_of_type(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr,
                                           node_ptr context, bool (*test)(SymbType_ptr type)) {
  (void)env;
  Set_t deps = Formula_GetDependencies(st, expr, context);
  const bool has = sen_vil_utils_set_has_vars_of_type(st, deps, test);
  Set_ReleaseSet(deps);
  return has;
}

// An expression without variables passes, since nothing can fail the test. The walk stops at the
// first variable that does fail.
bool sen_vil_compile_utils_all_vars_of_type(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr,
                                            node_ptr context, bool (*test)(SymbType_ptr type)) {
  (void)env;
  Set_t deps = Formula_GetDependencies(st, expr, context);
  bool all = true;
  for (Set_Iterator_t it = Set_GetFirstIter(deps); all && !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr symbol = Set_GetMember(deps, it);
    // The variable test comes first, so a type is asked for variables only.
    all = !SymbTable_is_symbol_var(st, symbol) || test(SymbTable_get_var_type(st, symbol));
  }
  Set_ReleaseSet(deps);
  return all;
}
