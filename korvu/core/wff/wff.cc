// The formula package, the plain formula constructors and formula measures.

#include "korvu/core/wff/wff.h"

#include <algorithm>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/lr/MasterLogicRecognizer.h"
#include "korvu/core/wff/wff_env.h"

// The rewriter list starts empty here; the formula rewriters register the
// core rewriter's constructor when their package is built into the core.
void WffPkg_init(KorvuEnv_ptr env) {
  // These three values are removed and destroyed again by WffPkg_quit. Registering rewriters and
  // asking for the logic recognizer need them in place, so both must happen between the two calls.
  KorvuEnv_set_value(env, ENV_EXPR_MANAGER, ExprMgr_create(env));
  KorvuEnv_set_value(env, ENV_MASTER_LOGIC_RECOGNIZER,
                     MasterLogicRecognizer_create_with_default_recognizers(env));
  KorvuEnv_set_value(env, ENV_WFF_REWRITER_LIST, Slist_create());
}

void WffPkg_quit(KorvuEnv_ptr env) {
  // Empties the memo of Wff2Nnf, whose entries point to nodes; the table itself is not removed
  // from the environment here.
  clear_assoc(KorvuEnv_get_handled_hash_ptr(env, ENV_W2W_NNF_HASH));
  ExprMgr_destroy(EXPR_MGR(KorvuEnv_remove_value(env, ENV_EXPR_MANAGER)));
  MasterLogicRecognizer_destroy(
      MASTER_LOGIC_RECOGNIZER(KorvuEnv_remove_value(env, ENV_MASTER_LOGIC_RECOGNIZER)));
  Slist_destroy(static_cast<Slist_ptr>(KorvuEnv_remove_value(env, ENV_WFF_REWRITER_LIST)));
}

void WffPkg_register_rewriter(KorvuEnv_ptr env, WffRewriterConstructor constructor) {
  // The list holds the function pointer itself as an untyped address, so
  // WffPkg_unregister_rewriter must be given the same function to find it.
  Slist_push(static_cast<Slist_ptr>(KorvuEnv_get_value(env, ENV_WFF_REWRITER_LIST)),
             reinterpret_cast<const void*>(constructor));
}

bool WffPkg_unregister_rewriter(KorvuEnv_ptr env, WffRewriterConstructor constructor) {
  return Slist_remove(static_cast<Slist_ptr>(KorvuEnv_get_value(env, ENV_WFF_REWRITER_LIST)),
                      reinterpret_cast<const void*>(constructor));
}

// ---------------------------------------------------------------------------

static node_ptr wff_node(NodeMgr_ptr m, int kind, node_ptr a, node_ptr b = nullptr) {
  // Nodes are shared: the same kind and children give the same node. The pointer comparisons in
  // Wff_make_and and Wff_make_or and the memo key of Wff2Nnf rest on this.
  return NodeMgr_find_node(m, kind, a, b);
}

node_ptr Wff_make_truth(NodeMgr_ptr m) {
  return wff_node(m, TRUE, nullptr);
}
node_ptr Wff_make_falsity(NodeMgr_ptr m) {
  return wff_node(m, FALSE, nullptr);
}
// Builds the node as it stands: NOT TRUE is not folded to FALSE and a double negation stays.
// Wff2Nnf resolves both.
node_ptr Wff_make_not(NodeMgr_ptr m, node_ptr arg) {
  return wff_node(m, NOT, arg);
}

// Folds constants, so the result need not be an AND node: TRUE with p gives p itself, and FALSE
// with p gives FALSE. Equal operands are not merged; p with p still gives an AND node.
node_ptr Wff_make_and(NodeMgr_ptr m, node_ptr arg1, node_ptr arg2) {
  node_ptr t = Wff_make_truth(m), f = Wff_make_falsity(m);
  if (arg1 == f || arg2 == f) return f;
  if (arg1 == t) return arg2;
  if (arg2 == t) return arg1;
  return wff_node(m, AND, arg1, arg2);
}

// Mirror image of Wff_make_and: TRUE absorbs the other operand and FALSE drops out.
node_ptr Wff_make_or(NodeMgr_ptr m, node_ptr arg1, node_ptr arg2) {
  node_ptr t = Wff_make_truth(m), f = Wff_make_falsity(m);
  if (arg1 == t || arg2 == t) return t;
  if (arg1 == f) return arg2;
  if (arg2 == f) return arg1;
  return wff_node(m, OR, arg1, arg2);
}

node_ptr Wff_make_implies(NodeMgr_ptr m, node_ptr a, node_ptr b) {
  return wff_node(m, IMPLIES, a, b);
}
node_ptr Wff_make_iff(NodeMgr_ptr m, node_ptr a, node_ptr b) {
  return wff_node(m, IFF, a, b);
}
// NEXT and X are separate node kinds; Wff_make_opnext builds the latter, and Wff2Nnf keeps
// whichever it finds.
node_ptr Wff_make_next(NodeMgr_ptr m, node_ptr arg) {
  return wff_node(m, NEXT, arg);
}
node_ptr Wff_make_opnext(NodeMgr_ptr m, node_ptr arg) {
  return wff_node(m, X, arg);
}
node_ptr Wff_make_opprec(NodeMgr_ptr m, node_ptr arg) {
  return wff_node(m, Y, arg);
}
node_ptr Wff_make_opnotprecnot(NodeMgr_ptr m, node_ptr arg) {
  return wff_node(m, Z, arg);
}

node_ptr Wff_make_opnext_times(NodeMgr_ptr m, node_ptr arg, int x) {
  // Wraps from the inside out, so x = 2 gives X (X arg). A zero or negative x returns arg
  // unchanged.
  for (int i = 0; i < x; ++i) arg = Wff_make_opnext(m, arg);
  return arg;
}

node_ptr Wff_make_globally(NodeMgr_ptr m, node_ptr arg) {
  return wff_node(m, G, arg);
}
node_ptr Wff_make_historically(NodeMgr_ptr m, node_ptr arg) {
  return wff_node(m, H, arg);
}
node_ptr Wff_make_eventually(NodeMgr_ptr m, node_ptr arg) {
  return wff_node(m, F, arg);
}
node_ptr Wff_make_once(NodeMgr_ptr m, node_ptr arg) {
  return wff_node(m, O, arg);
}
node_ptr Wff_make_until(NodeMgr_ptr m, node_ptr a, node_ptr b) {
  return wff_node(m, U, a, b);
}
node_ptr Wff_make_since(NodeMgr_ptr m, node_ptr a, node_ptr b) {
  return wff_node(m, S, a, b);
}
node_ptr Wff_make_releases(NodeMgr_ptr m, node_ptr a, node_ptr b) {
  return wff_node(m, V, a, b);
}
node_ptr Wff_make_triggered(NodeMgr_ptr m, node_ptr a, node_ptr b) {
  return wff_node(m, T, a, b);
}

// ---------------------------------------------------------------------------

int Wff_get_depth(KorvuEnv_ptr env, node_ptr f) {
  // Counts the deepest nesting of temporal operators; boolean connectives add nothing. For atoms
  // p, q and r, (p U q) S r gives 1 + max(1 + max(0, 0), 0) = 2. Results are not remembered, so a
  // shared subformula is walked again for each path that leads to it.
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  const int kind = node_get_type(f);
  switch (kind) {
    case ARRAY:
    case FALSE:
    case TRUE:
    case SETIN:
    case DOT:
    case BIT:
    case CAST_BOOL:
      return 0;
    case NOT:
      return Wff_get_depth(env, car(f));
    case IFF:
    case OR:
    case AND:
      return std::max(Wff_get_depth(env, car(f)), Wff_get_depth(env, cdr(f)));
    case S:
    case U:
    case T:
    case V:
      return 1 + std::max(Wff_get_depth(env, car(f)), Wff_get_depth(env, cdr(f)));
    case IMPLIES:
      // The input is expected to have gone through Wff2Nnf, which rewrites IMPLIES into OR and
      // AND. As in the error branches below, nothing stops control after the call, so it must not
      // return.
      ErrorMgr_internal_error(errmgr, "implies should have been nnf-ef away!\n");
    case ATOM:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      ErrorMgr_internal_error(errmgr, "Unexpected leaf, node type %d\n", kind);
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG:
    case EBF:
    case EBG:
    case ABF:
    case ABG:
      ErrorMgr_internal_error(errmgr, "Unexpected CTL operator, node type %d\n", kind);
    default:
      // Both tests ask about a class of kinds, which case labels cannot express. A comparison
      // counts as an atom, whatever its operands hold.
      if (node_kind_is_relational(kind)) return 0;
      if (node_kind_is_ltl_unary(kind)) return 1 + Wff_get_depth(env, car(f));
      ErrorMgr_internal_error(errmgr, "Unexpected node, node type %d\n", kind);
  }
}

// Combines the checks installed as symbol table hooks with the logic recognizer: the expression
// must be well formed, boolean and free of LTL and CTL operators. An expression with next passes
// when is_next_allowed is set.
bool Wff_is_propositional(SymbTable_ptr symb_table, node_ptr expr, node_ptr context,
                          bool is_next_allowed) {
  ExprMgrSymbTableHooks* hooks = ExprMgr_symb_table_hooks();
  KorvuEnv_ptr env = EnvObject_get_environment(reinterpret_cast<EnvObject_ptr>(symb_table));
  const bool checked =
      hooks->is_type_checked != nullptr && hooks->is_type_checked(symb_table, expr, context);
  // A hook that is not installed lets the expression through here, whereas a missing is_boolean
  // hook counts as not boolean.
  if (hooks->is_well_formed != nullptr && !hooks->is_well_formed(symb_table, expr, context)) {
    return false;
  }
  const bool boolean = hooks->is_boolean != nullptr && hooks->is_boolean(symb_table, expr, context);
  if (checked && !boolean) return false;

  MasterLogicRecognizer_ptr recognizer = wff_env_logic_recognizer(env);
  switch (MasterLogicRecognizer_recognize(recognizer, expr, context)) {
    case EXP_LTL:
    case EXP_CTL:
      return false;
    case EXP_SIMPLE:
      break;
    case EXP_NEXT:
      if (!is_next_allowed) return false;
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  // Given the return above for a checked expression that is not boolean, this comes down to
  // whether the boolean hook accepted the expression.
  return checked || boolean;
}
