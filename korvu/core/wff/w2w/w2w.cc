// Negation normal form.

#include "korvu/core/wff/w2w/w2w.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/wff.h"

namespace {

// Pushes negations inwards until each one stands directly on an atomic formula. Wff2Nnf starts the
// recursion with positive polarity; run looks up the pair of formula and polarity in a memo and
// hands a miss to convert, which calls run again on the operands. A false polarity means that the
// negation of the formula is wanted, so NOT just flips the flag and leaves no node behind. The
// memo lives in the environment and outlasts the object. For example, NOT (p IMPLIES q) becomes p
// AND NOT q.
class Nnf {
 public:
  explicit Nnf(KorvuEnv_ptr env)
      : env_(env),
        m_(node_env_node_mgr(env)),
        errors_(node_env_error_mgr(env)),
        memo_(KorvuEnv_get_handled_hash_ptr(env, ENV_W2W_NNF_HASH)) {}

  node_ptr run(node_ptr f, bool pol) {
    if (f == nullptr) return nullptr;
    // The polarity is part of the key because the two results differ. NodeMgr_find_node gives the
    // same node for the same parts, so an equal pair finds its entry again. IFF and XOR ask for
    // each operand in both polarities; without the memo, nesting them would multiply the work at
    // each level.
    node_ptr key = NodeMgr_find_node(m_, CONS, f, NODE_FROM_INT(pol ? 1 : 0));
    node_ptr cached = static_cast<node_ptr>(find_assoc(memo_, key));
    if (cached != nullptr) return cached;
    StackDepth_check(env_);
    node_ptr result = convert(f, pol);
    if (result != nullptr) insert_assoc(memo_, key, result);
    return result;
  }

 private:
  node_ptr mk(int kind, node_ptr a, node_ptr b = nullptr) {
    return NodeMgr_find_node(m_, kind, a, b);
  }
  node_ptr and_(node_ptr a, node_ptr b) { return Wff_make_and(m_, a, b); }
  node_ptr or_(node_ptr a, node_ptr b) { return Wff_make_or(m_, a, b); }

  // The case chain as a formula; a failure at its end becomes TRUE after
  // the warning its kind calls for.
  node_ptr expand_case(node_ptr e) {
    if (node_get_type(e) != CASE && node_get_type(e) != IFTHENELSE) {
      if (node_get_type(e) != FAILURE) return e;
      switch (ErrorMgr_failure_get_kind(errors_, e)) {
        case FAILURE_CASE_NOT_EXHAUSTIVE:
          ErrorMgr_warning_case_not_exhaustive(errors_, e);
          break;
        case FAILURE_DIV_BY_ZERO:
          ErrorMgr_warning_possible_div_by_zero(errors_, e);
          break;
        case FAILURE_ARRAY_OUT_OF_BOUNDS:
          ErrorMgr_warning_possible_array_out_of_bounds(errors_, e);
          break;
        default:
          ErrorMgr_report_failure_node(errors_, e);
      }
      return Wff_make_truth(m_);
    }
    node_ptr c = car(car(e)), v = cdr(car(e));
    if (node_get_type(c) == TRUE) return v;
    if (node_get_type(c) == FALSE) return expand_case(cdr(e));
    // For c1:v1; c2:v2; TRUE:v3 this builds (c1 AND v1) OR (NOT c1 AND ((c2 AND v2) OR (NOT c2 AND
    // v3))). A case nested inside a value stays as it is here; run expands it when the recursion
    // gets there.
    return or_(and_(c, v), and_(Wff_make_not(m_, c), expand_case(cdr(e))));
  }

  node_ptr convert(node_ptr f, bool pol) {
    const int kind = node_get_type(f);
    node_ptr a = car(f), b = cdr(f);
    switch (kind) {
      case ARRAY:
      case SETIN:
      case DOT:
      case BIT:
      case NFUNCTION:
        return pol ? f : mk(NOT, f);
      case FALSE:
      case TRUE:
        return pol ? f : (kind == TRUE ? Wff_make_falsity(m_) : Wff_make_truth(m_));
      case CASE:
      case IFTHENELSE:
        return run(expand_case(f), pol);
      case NOT:
        return run(a, !pol);
      case AND:
        return pol ? and_(run(a, true), run(b, true)) : or_(run(a, false), run(b, false));
      case OR:
        return pol ? or_(run(a, true), run(b, true)) : and_(run(a, false), run(b, false));
      case IMPLIES:
        return pol ? or_(run(a, false), run(b, true)) : and_(run(a, true), run(b, false));
      case IFF:
      case XNOR:
        return pol ? and_(or_(run(a, false), run(b, true)), or_(run(a, true), run(b, false)))
                   : or_(and_(run(a, true), run(b, false)), and_(run(a, false), run(b, true)));
      case XOR:
        return pol ? or_(and_(run(a, true), run(b, false)), and_(run(a, false), run(b, true)))
                   : and_(or_(run(a, true), run(b, false)), or_(run(a, false), run(b, true)));
      case S:
      case T:
      case U:
      case V: {
        // The entry at kind - S is the operator to use under negation, so the table depends on the
        // numeric spacing of the node kinds: renumbering them would silently pick wrong operators.
        static const int dual[] = {T, 0, V, 0, S, U};  // indexed by kind - S
        return mk(pol ? kind : dual[kind - S], run(a, pol), run(b, pol));
      }
      case X:
      case NEXT:
        return mk(kind, run(a, pol));
      case G:
      case F:
      case Y:
      case Z:
      case H:
      case O: {
        int op = kind;
        if (!pol) {
          switch (kind) {
            case G:
              op = F;
              break;
            case F:
              op = G;
              break;
            case Y:
              // Y is false and Z is true where there is no previous state, so the negation of Y p
              // is Z of the negated p, not Y of it.
              op = Z;
              break;
            case Z:
              op = Y;
              break;
            case H:
              op = O;
              break;
            default:
              op = H;
              break;
          }
        }
        return mk(op, run(a, pol));
      }
      case ATOM:
      case NUMBER:
      case NUMBER_UNSIGNED_WORD:
      case NUMBER_SIGNED_WORD:
      case NUMBER_FRAC:
      case NUMBER_REAL:
      case NUMBER_EXP:
        // No break or return follows, so this branch relies on the call not coming back.
        ErrorMgr_internal_error(errors_, "w2w_wff_mk_nnf: unexpected leaf %d\n", kind);
      case MOD:
        ErrorMgr_internal_error(errors_, "w2w_wff_mk_nnf: unexpected mod operator\n");
      default:
        // Comparisons are atoms: their operands are not visited. The test needs the relational
        // kinds to be numbered without gaps from EQUAL to GE.
        if (kind >= EQUAL && kind <= GE) return pol ? f : mk(NOT, f);
        ErrorMgr_internal_error(errors_, "w2w_wff_mk_nnf: unexpected TOKEN %d\n", kind);
    }
  }

  KorvuEnv_ptr env_;
  NodeMgr_ptr m_;
  ErrorMgr_ptr errors_;
  hash_ptr memo_;
};

}  // namespace

node_ptr Wff2Nnf(KorvuEnv_ptr env, node_ptr wff) {
  return Nnf(env).run(wff, true);
}
