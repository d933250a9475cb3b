/*
 * Turns a property of the concrete model into a formula over an abstraction, and turns abstract
 * expressions back into concrete ones. The way down splits a formula at its Boolean operators and
 * registers each remaining atom with the abstraction manager as a mirror or a predicate. The way
 * back looks those atoms up in the same manager, so it understands only expressions built from
 * what was registered there. Both the split and the search for candidate predicates rest on one
 * table of operator arities, and a kind outside that table ends the run through the error manager.
 */
#include "tabri/core/cegar/cegarExpr.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/abstraction/AbstractionMgr.h"
#include "tabri/core/abstraction/utils/e2e.h"

namespace {

// An expression for which the checker returns no type counts as non-Boolean, so callers treat the
// term around it as an atom.
bool is_boolean(SymbTable_ptr st, node_ptr e) {
  SymbType_ptr t = TypeChecker_get_expression_type(SymbTable_get_type_checker(st), e, nullptr);
  return t != nullptr && SymbType_is_boolean(t);
}

// These kinds have children in the node structure but are names, so they count as having no
// arguments and are never split.
bool is_variable_kind(int kind) {
  return kind == ARRAY || kind == ATOM || kind == DOT || kind == BIT;
}

// Does not return: the error manager leaves through its exit, so callers may use the arity
// afterwards without testing it again.
[[noreturn]] void refuse_kind(KorvuEnv_ptr env, node_ptr e) {
  char* text = sprint_node(node_env_wff_printer(env), e);
  StreamMgr_print_error(node_env_streams(env),
                        "Error: predicate abstraction does not support the expression %s\n", text);
  MMfree(text);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// The arguments in argument order (the elements of a list walked once).
std::vector<node_ptr> arguments(KorvuEnv_ptr env, node_ptr e) {
  std::vector<node_ptr> out;
  // Lists are walked here because fetching each element with argument() would start from the head
  // every time.
  if (node_get_type(e) == CONS) {
    for (node_ptr l = e; l != nullptr; l = cdr(l)) out.push_back(car(l));
    return out;
  }
  const int n = cegar_argument_count(env, e);
  for (int i = 0; i < n; ++i) out.push_back(argument(e, i));
  return out;
}

node_ptr abstract_atom(CegarCtx* ctx, node_ptr e) {
  AbstractionMgr_ptr mgr = ctx->mgr;
  const int kind = node_get_type(e);
  if (kind == TRUE || kind == FALSE) return E2E_port_node(ctx->concrete, ctx->abstract, e);
  if (is_variable_kind(kind)) {
    if (!AbstractionMgr_has_mirror(mgr, e)) AbstractionMgr_add_mirror(mgr, e);
    return AbstractionMgr_get_abstract_variable(mgr, e);
  }
  // The normalised form is the key for the test, the insertion and the lookup alike. Using e
  // itself in one of them would miss the entry made by the others.
  node_ptr p = MasterCompilePredicateNormaliser_normalise_expr(ctx->normaliser, e, true);
  if (!AbstractionMgr_has_predicate(mgr, p)) AbstractionMgr_add_predicate(mgr, p);
  return AbstractionMgr_get_abstract_variable(mgr, p);
}

// Polarity walk of a CTL formula: E below an even number of negations, or
// A below an odd number, leaves the universal fragment.
bool universal(node_ptr e, bool positive) {
  if (e == nullptr) return true;
  switch (node_get_type(e)) {
    case NOT:
      // Negation flips the polarity: in !(EF p) the EF is reached with positive false and is
      // accepted, while a bare EF p is rejected.
      return universal(car(e), !positive);
    case IMPLIES:
      // a -> b reads as !a | b, so only the left side changes polarity.
      return universal(car(e), !positive) && universal(cdr(e), positive);
    case AND:
    case OR:
      return universal(car(e), positive) && universal(cdr(e), positive);
    case IFF:
    case XOR:
    case XNOR:
    case EQUAL:
    case NOTEQUAL:
      // Each side of an equivalence occurs both plain and negated when it is expanded, so both
      // polarities must pass. A path quantifier of either sort below one therefore fails.
      return universal(car(e), true) && universal(car(e), false) && universal(cdr(e), true) &&
             universal(cdr(e), false);
    case CASE:
    case IFTHENELSE:
      // The condition selects one branch when true and the other when false, so it is tested in
      // both polarities, while the branches keep the polarity of the whole.
      return universal(car(car(e)), true) && universal(car(car(e)), false) &&
             universal(cdr(car(e)), positive) && universal(cdr(e), positive);
    case EX:
    case EF:
    case EG:
    case EU:
    case EBF:
    case EBG:
    case EBU:
      // For operators with one operand the right child is null and passes at once.
      return !positive && universal(car(e), positive) && universal(cdr(e), positive);
    case AX:
    case AF:
    case AG:
    case AU:
    case ABF:
    case ABG:
    case ABU:
      return positive && universal(car(e), positive) && universal(cdr(e), positive);
    default:
      return true;
  }
}

}  // namespace

// The sets are built at compile time from the node kind classes, and the switch adds the kinds
// whose arguments lie deeper than the two children.
int cegar_arity(int kind) {
  if (node_kind_is_constant_leaf(kind) || is_variable_kind(kind) || kind == ARRAY) return 0;
  static constexpr NodeKindSet unary = NodeKindSet::of(node_kind_is_ctl_unary) |
                                       NodeKindSet::of(node_kind_is_ltl_unary) |
                                       node_kinds_unary_operator | NodeKindSet{SMALLINIT};
  static constexpr NodeKindSet binary = node_kinds_binary_operator | NodeKindSet{ATTIME};
  if (unary.has(kind)) return 1;
  if (binary.has(kind)) return 2;
  switch (kind) {
    case CASE:
    case IFTHENELSE:
    case BIT_SELECTION:
      return 3;
    case CONS:
      return CEGAR_ARITY_LIST;
    default:
      return CEGAR_ARITY_NONE;
  }
}

int cegar_argument_count(KorvuEnv_ptr env, node_ptr expr) {
  const int arity = cegar_arity(node_get_type(expr));
  // Past this test the arity is 0 to 3 or the list marker, so a negative count cannot reach the
  // loops of the callers.
  if (arity == CEGAR_ARITY_NONE) refuse_kind(env, expr);
  if (arity != CEGAR_ARITY_LIST) return arity;
  int n = 0;
  for (node_ptr l = expr; l != nullptr; l = cdr(l)) ++n;
  return n;
}

node_ptr argument(node_ptr expr, int i) {
  const int kind = node_get_type(expr);
  const int arity = cegar_arity(kind);
  if (arity == CEGAR_ARITY_LIST) {
    node_ptr l = expr;
    for (int k = 0; k < i && l != nullptr; ++k) l = cdr(l);
    // Indices outside the expression are a programming error, not an input error, so they stop the
    // program here.
    if (i < 0 || l == nullptr) UTIL_REACHED_INVALID_CODE();
    return car(l);
  }
  if (i < 0 || i >= arity) UTIL_REACHED_INVALID_CODE();
  switch (kind) {
    case CASE:
    case IFTHENELSE:
      // A case keeps its condition and value in a pair on the left and the rest on the right: ((c,
      // v), rest) gives c, v and rest for 0, 1 and 2.
      return i == 0 ? car(car(expr)) : i == 1 ? cdr(car(expr)) : cdr(expr);
    case BIT_SELECTION:
      // The range is a pair on the right: (w, (7, 4)) gives w, 7 and 4.
      return i == 0 ? car(expr) : i == 1 ? car(cdr(expr)) : cdr(cdr(expr));
    default:
      return i == 0 ? car(expr) : cdr(expr);
  }
}

// Inverse of argument() for arities 1 to 3. Leaves and lists are not built here and reach the
// invalid-code branch.
node_ptr make_term(ExprMgr_ptr em, SymbTable_ptr st, int kind, node_ptr a, node_ptr b, node_ptr c) {
  NodeMgr_ptr nm = node_env_node_mgr(EnvObject_get_environment(ENV_OBJECT(em)));
  switch (cegar_arity(kind)) {
    case 1:
      return NodeMgr_find_node(nm, kind, a, nullptr);
    case 2:
      return NodeMgr_find_node(nm, kind, a, b);
    case 3:
      if (kind == BIT_SELECTION) {
        return NodeMgr_find_node(nm, BIT_SELECTION, a, NodeMgr_find_node(nm, COLON, b, c));
      }
      return ExprMgr_ite(em, a, b, c, st);
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Recurses while every argument is Boolean and otherwise hands the whole term to abstract_atom.
// For b & (x + 1 < y) the result is the mirror of b joined to one predicate variable for x + 1 <
// y, because the comparison has non-Boolean arguments.
node_ptr abstract_property(CegarCtx* ctx, node_ptr e) {
  KorvuEnv_ptr env = ctx->concrete;
  SymbTable_ptr st = compile_env_symb_table(env);
  const int kind = node_get_type(e);
  if (kind == FAILURE) {
    ErrorMgr_ptr errors = node_env_error_mgr(env);
    ErrorMgr_warning_failure_node(errors, e);
    ErrorMgr_korvu_exit(errors, 1);
  }
  const std::vector<node_ptr> args = arguments(env, e);
  if (args.empty()) return abstract_atom(ctx, e);
  for (node_ptr a : args) {
    if (a != nullptr && !is_boolean(st, a)) return abstract_atom(ctx, e);
  }
  // A list whose elements are all Boolean has no single truth value to abstract.
  if (kind == CONS) refuse_kind(env, e);
  ExprMgr_ptr em = wff_env_expr_mgr(ctx->abstract);
  SymbTable_ptr ast = compile_env_symb_table(ctx->abstract);
  if (kind == CASE || kind == IFTHENELSE) {
    // A failure as the rest means no default was given. The value of the last alternative is then
    // used without its condition, and a message is printed unless that condition is the constant
    // TRUE.
    if (node_get_type(args[2]) == FAILURE) {
      if (node_get_type(args[0]) != TRUE) {
        StreamMgr_print_error(node_env_streams(env),
                              "at line %d CASE has no explicit default condition\n",
                              node_get_lineno(args[2]));
      }
      return abstract_property(ctx, args[1]);
    }
    return make_term(em, ast, kind, abstract_property(ctx, args[0]),
                     abstract_property(ctx, args[1]), abstract_property(ctx, args[2]));
  }
  node_ptr a = abstract_property(ctx, args[0]);
  // A binary kind may carry a null right child, which is passed on as null.
  node_ptr b = args.size() > 1 && args[1] != nullptr ? abstract_property(ctx, args[1]) : nullptr;
  return make_term(em, ast, kind, a, b);
}

void cegar_extract_predicates(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr,
                              NodeList_ptr list) {
  if (expr == nullptr) return;
  const std::vector<node_ptr> args = arguments(env, expr);
  // Arguments come first, so Boolean terms nested inside an atom are listed before the atom that
  // contains them.
  for (node_ptr a : args) cegar_extract_predicates(env, st, a, list);
  if (node_get_type(expr) == CONS || !is_boolean(st, expr)) return;
  bool atom = args.empty();
  for (node_ptr a : args) atom = atom || (a != nullptr && !is_boolean(st, a));
  // In (x < 3) & b both x < 3 and b are appended, but the conjunction is not, since all its
  // arguments are Boolean and it can be rebuilt from them.
  if (atom) NodeList_append(list, expr);
}

// The cache is keyed by abstract nodes and holds concrete ones, so one cache must serve only one
// manager.
node_ptr cegar_concretization(AbstractionMgr_ptr mgr, hash_ptr cache, node_ptr expr) {
  if (expr == nullptr) return nullptr;
  node_ptr known = static_cast<node_ptr>(find_assoc(cache, expr));
  if (known != nullptr) return known;
  KorvuEnv_ptr abs = AbstractionMgr_get_abstract_environment(mgr);
  KorvuEnv_ptr env = AbstractionMgr_get_concrete_environment(mgr);
  node_ptr res = nullptr;
  const int kind = node_get_type(expr);
  switch (kind) {
    case FAILURE:
    case FALSE:
    case TRUE:
      res = E2E_port_node(abs, env, expr);
      break;
    case ARRAY:
    case ATOM:
    case DOT:
      // A name is either a mirror, which has the same name on both sides, or the variable of a
      // predicate. One that is neither did not come from this manager.
      res = AbstractionMgr_has_mirror(mgr, expr) ? E2E_port_node(abs, env, expr)
                                                 : AbstractionMgr_get_predicate(mgr, expr);
      if (res == nullptr) UTIL_REACHED_INVALID_CODE();
      break;
    case NUMBER:
    case BIT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case UWCONST:
    case SWCONST:
      // Numbers and bits occur only inside predicates, which are hidden behind their variables, so
      // they are not expected in an abstract formula.
      UTIL_REACHED_INVALID_CODE();
    default:
      // Operators keep their kind and are rebuilt in the concrete environment. Null children come
      // back as null.
      res = NodeMgr_find_node(node_env_node_mgr(env), kind,
                              cegar_concretization(mgr, cache, car(expr)),
                              cegar_concretization(mgr, cache, cdr(expr)));
  }
  insert_assoc(cache, expr, res);
  return res;
}

bool cegar_is_universal(KorvuEnv_ptr env, Prop_ptr prop, node_ptr expr) {
  // The walk starts in positive polarity, as the property itself is what has to hold.
  if (universal(expr, true)) return true;
  char* text = Prop_get_text(prop);
  StreamMgr_print_error(node_env_streams(env),
                        "Error: property %s is not in the universal fragment of CTL: an "
                        "abstraction cannot prove it\n",
                        text);
  MMfree(text);
  return false;
}

void debug_print_bdd_support(KorvuEnv_ptr env, bdd_ptr bdd) {
  if (bdd == nullptr) return;
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  // The support is a new BDD owned here and is released after printing.
  bdd_ptr support = bdd_support(dd, bdd);
  StreamMgr_nprint_output(node_env_streams(env), node_env_wff_printer(env), "bdd support = %N\n",
                          BddEnc_bdd_to_expr(enc, support));
  bdd_free(dd, support);
}
