/*
 * Simplifies core LTL nodes by building replacement nodes and reporting through a changed flag
 * whether anything was rewritten. The Boolean constructors rest on a memoised syntactic
 * implication test, which in turn uses the dual of a formula to reason about negation. A separate
 * group of functions uses the symbol table to resolve equalities inside conjunctions, and another
 * sorts conjuncts into initial, invariant, transition and leftover temporal parts. Sb00Pass
 * combines constructors, equality simplification and temporal rules in one bottom-up walk, and
 * LTL_rewrite_SB00_EH00 repeats that walk until no flag is raised. Because nodes are hash-consed,
 * pointer comparison stands for formula identity throughout.
 */
#include "tabri/core/sugar/sugarLTLRewrite.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/lr/MasterLogicRecognizer.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/sugar/sugarUtils.h"

namespace {

const char kSb00Memo[] = "sb00_eh00_memoizing_hash";
// Syntactic implication answers, per environment: the keys are nodes of its
// node manager, which dies with it.
const char kImpliesMemo[] = "sugar_ltl_syntactic_implication_memo";

int kind(node_ptr n) {
  return node_get_type(n);
}
// Accepts null, so rules can test an absent operand, such as the right side of a NOT, without a
// check of their own.
bool is_op(node_ptr n, int k) {
  return n != nullptr && kind(n) == k;
}

// The numbers 1 and 0 also count as the Boolean constants here, whereas the temporal shape tests
// below look for the TRUE and FALSE kinds alone.
bool rewrite_is_true_const(node_ptr n) {
  return is_op(n, TRUE) || (is_op(n, NUMBER) && node_get_int(n) == 1);
}
bool rewrite_is_false_const(node_ptr n) {
  return is_op(n, FALSE) || (is_op(n, NUMBER) && node_get_int(n) == 0);
}

// G x and FALSE V x mean the same. Both spellings must be recognised because LTL_dual writes the
// dual of F as a V with FALSE on the left.
bool rewrite_is_globally(node_ptr n) {
  return is_op(n, G) || (is_op(n, V) && is_op(car(n), FALSE));
}
// Valid only after rewrite_is_globally has accepted n: the body sits on the left of G but on the
// right of FALSE V x.
node_ptr globally_body(node_ptr n) {
  return is_op(n, G) ? car(n) : cdr(n);
}
// F x and TRUE U x mean the same; LTL_dual produces the second form from G.
bool is_eventually(node_ptr n) {
  return is_op(n, F) || (is_op(n, U) && is_op(car(n), TRUE));
}
node_ptr eventually_body(node_ptr n) {
  return is_op(n, F) ? car(n) : cdr(n);
}
// G F x and F G x: the classes the X, F and G rules commute with.
bool is_globally_eventually(node_ptr n) {
  return rewrite_is_globally(n) && is_eventually(globally_body(n));
}
bool is_eventually_globally(node_ptr n) {
  return is_eventually(n) && rewrite_is_globally(eventually_body(n));
}

// Pointer equality is enough because equal formulas share one node.
bool is_negation_of(node_ptr a, node_ptr b) {
  return is_op(a, NOT) && car(a) == b;
}

// Finds or creates the unique node for this shape. The rewrites depend on that uniqueness:
// rebuilding an unchanged formula gives back the same pointer, so comparing old and new pointers
// reveals a change.
node_ptr mk(NodeMgr_ptr nm, int k, node_ptr l, node_ptr r = nullptr) {
  return NodeMgr_find_node(nm, k, l, r);
}

// Kinds at which the walks stop. DOT and BIT have children, but those are parts of a name and must
// not be rewritten as subformulas.
bool is_leaf_kind(int k) {
  switch (k) {
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
    case DOT:
    case BIT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Runs from pointer and constant tests to the implication tests, which may recurse deeply. When
// one operand implies the other, the stronger is kept: G p & p becomes G p. The flag is raised for
// each simplification, while the plain AND at the end returns early and leaves it alone.
node_ptr LTL_make_and(NodeMgr_ptr nm, node_ptr a, node_ptr b, char* changed, bool check_duals) {
  node_ptr res;
  if (a == b) {
    res = a;
  } else if (is_negation_of(a, b) || is_negation_of(b, a)) {
    res = mk(nm, FALSE, nullptr);
  } else if (rewrite_is_true_const(a)) {
    res = b;
  } else if (rewrite_is_false_const(a)) {
    res = mk(nm, FALSE, nullptr);
  } else if (rewrite_is_true_const(b)) {
    res = a;
  } else if (rewrite_is_false_const(b)) {
    res = mk(nm, FALSE, nullptr);
  } else if (LTL_syntactically_implies(nm, a, b)) {
    res = a;
  } else if (LTL_syntactically_implies(nm, b, a)) {
    res = b;
  } else if (check_duals && (LTL_syntactically_implies(nm, a, LTL_dual(nm, b)) ||
                             LTL_syntactically_implies(nm, b, LTL_dual(nm, a)))) {
    // Contradiction found through duals. For p & G !p the dual of the second operand is TRUE U p,
    // which p implies, so the conjunction is false.
    res = mk(nm, FALSE, nullptr);
  } else {
    return mk(nm, AND, a, b);
  }
  *changed = 1;
  return res;
}

// Mirror image of LTL_make_and: under implication the weaker operand survives, so G p | p becomes
// p. The dual tests are not optional here.
node_ptr LTL_make_or(NodeMgr_ptr nm, node_ptr a, node_ptr b, char* changed) {
  node_ptr res;
  if (a == b) {
    res = a;
  } else if (is_negation_of(a, b) || is_negation_of(b, a) || rewrite_is_true_const(a)) {
    res = mk(nm, TRUE, nullptr);
  } else if (rewrite_is_false_const(a)) {
    res = b;
  } else if (rewrite_is_true_const(b)) {
    res = mk(nm, TRUE, nullptr);
  } else if (rewrite_is_false_const(b)) {
    res = a;
  } else if (LTL_syntactically_implies(nm, a, b)) {
    res = b;
  } else if (LTL_syntactically_implies(nm, b, a)) {
    res = a;
  } else if (LTL_syntactically_implies(nm, LTL_dual(nm, b), a) ||
             LTL_syntactically_implies(nm, LTL_dual(nm, a), b)) {
    // If the negation of one side implies the other, one of them holds in every case. For p | F !p
    // the dual of the right side is FALSE V p, which implies p, giving TRUE.
    res = mk(nm, TRUE, nullptr);
  } else {
    return mk(nm, OR, a, b);
  }
  *changed = 1;
  return res;
}

node_ptr LTL_make_not(NodeMgr_ptr nm, node_ptr a, char* changed) {
  node_ptr res;
  if (rewrite_is_true_const(a)) {
    res = mk(nm, FALSE, nullptr);
  } else if (rewrite_is_false_const(a)) {
    res = mk(nm, TRUE, nullptr);
  } else if (is_op(a, NOT)) {
    res = car(a);
  } else {
    return mk(nm, NOT, a);
  }
  *changed = 1;
  return res;
}

// Recurses on the left child and loops on the right one, so a long right-nested chain does not
// deepen the stack.
bool LTL_treecmp(node_ptr a, node_ptr b) {
  while (true) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    if (kind(a) != kind(b)) return false;
    // Leaves hold values (names, numbers, words), not subformulas.
    if (is_leaf_kind(kind(a))) return car(a) == car(b) && cdr(a) == cdr(b);
    if (!LTL_treecmp(car(a), car(b))) return false;
    a = cdr(a);
    b = cdr(b);
  }
}

// f must not be null, since its kind and children are read at once. Binary temporal operators
// swap, U with V, and both operands are dualised.
node_ptr LTL_dual(NodeMgr_ptr nm, node_ptr f) {
  node_ptr l = car(f);
  node_ptr r = cdr(f);
  switch (kind(f)) {
    case FALSE:
      return mk(nm, TRUE, nullptr);
    case TRUE:
      return mk(nm, FALSE, nullptr);
    case IMPLIES:
      // The negation of l -> r is l & !r, so the left operand is kept as it is.
      return mk(nm, AND, l, LTL_dual(nm, r));
    case IFF:
      // Negating one side is enough to negate an equivalence; negating both would give back the
      // original meaning.
      return mk(nm, IFF, l, LTL_dual(nm, r));
    case OR:
      return mk(nm, AND, LTL_dual(nm, l), LTL_dual(nm, r));
    case AND:
      return mk(nm, OR, LTL_dual(nm, l), LTL_dual(nm, r));
    case NOT:
      return l;
    case U:
      return mk(nm, V, LTL_dual(nm, l), LTL_dual(nm, r));
    case V:
      return mk(nm, U, LTL_dual(nm, l), LTL_dual(nm, r));
    case X:
    case PSL_X:
      return mk(nm, X, LTL_dual(nm, l));
    case G:
      return mk(nm, U, mk(nm, TRUE, nullptr), LTL_dual(nm, l));
    case F:
      return mk(nm, V, mk(nm, FALSE, nullptr), LTL_dual(nm, l));
    case EQUAL:
      return mk(nm, NOTEQUAL, l, r);
    case NOTEQUAL:
      return mk(nm, EQUAL, l, r);
    case NEXT:
      return mk(nm, NEXT, LTL_dual(nm, l));
    default:
      // Atoms, and every relational or arithmetic formula taken as one.
      return mk(nm, NOT, f);
  }
}

namespace {

// Tries sufficient conditions one after another, splitting the question into smaller ones that go
// back through the memoised entry point. For G p against F p, the G rule reduces the question to p
// against F p, the F rule to p against p, and the tree comparison answers yes.
bool implies_by_rules(NodeMgr_ptr nm, node_ptr a, node_ptr b) {
  auto imp = [nm](node_ptr x, node_ptr y) { return LTL_syntactically_implies(nm, x, y); };
  if (LTL_treecmp(a, b)) return true;
  if (rewrite_is_true_const(b) || rewrite_is_false_const(a)) return true;
  if (is_op(b, AND) && imp(a, car(b)) && imp(a, cdr(b))) return true;
  if (is_op(a, AND) && (imp(car(a), b) || imp(cdr(a), b))) return true;
  if (is_op(b, OR) && (imp(a, car(b)) || imp(a, cdr(b)))) return true;
  // a implies (p -> q) when it implies either !p or q, the two ways the implication can hold.
  if (is_op(b, IMPLIES) && (imp(a, LTL_dual(nm, car(b))) || imp(a, cdr(b)))) return true;
  if (is_op(a, OR) && imp(car(a), b) && imp(cdr(a), b)) return true;
  if (is_op(a, IMPLIES) && imp(LTL_dual(nm, car(a)), b) && imp(cdr(a), b)) return true;
  if (rewrite_is_globally(a) && imp(globally_body(a), b)) return true;
  if (rewrite_is_globally(a) && rewrite_is_globally(b) && imp(globally_body(a), globally_body(b)))
    return true;
  if (is_eventually(b) && imp(a, eventually_body(b))) return true;
  if (is_eventually(a) && is_eventually(b) && imp(eventually_body(a), eventually_body(b))) {
    return true;
  }
  // An until is satisfied at once when its right operand holds now, whatever the left one says.
  if (is_op(b, U) && imp(a, cdr(b))) return true;
  // A release requires its right operand to hold now, so whatever that operand implies follows.
  if (is_op(a, V) && imp(cdr(a), b)) return true;
  // While x U y holds, either x or y holds at the current position, so b follows if both imply it.
  if (is_op(a, U) && imp(car(a), b) && imp(cdr(a), b)) return true;
  // With both operands true now, a release is already discharged and asks nothing of later
  // positions.
  if (is_op(b, V) && imp(a, car(b)) && imp(a, cdr(b))) return true;
  if (is_op(a, U) && is_op(b, U) && imp(car(a), car(b)) && imp(cdr(a), cdr(b))) return true;
  if (is_op(a, V) && is_op(b, V) && imp(car(a), car(b)) && imp(cdr(a), cdr(b))) return true;
  // Unfolds the equivalence into two implications and lets the AND and IMPLIES rules work on it.
  // This answer is final for an IFF on the left, so the rules below are not tried on that pair.
  if (is_op(a, IFF)) {
    return imp(mk(nm, AND, mk(nm, IMPLIES, car(a), cdr(a)), mk(nm, IMPLIES, cdr(a), car(a))), b);
  }
  // Contraposition: !p implies !q when q implies p. The duals merely strip the two negations.
  if (is_op(a, NOT) && is_op(b, NOT)) return imp(LTL_dual(nm, b), LTL_dual(nm, a));
  if (is_op(b, IFF)) {
    return imp(a, mk(nm, AND, mk(nm, IMPLIES, car(b), cdr(b)), mk(nm, IMPLIES, cdr(b), car(b))));
  }
  return false;
}

}  // namespace

bool LTL_syntactically_implies(NodeMgr_ptr nm, node_ptr a, node_ptr b) {
  hash_ptr memo = KorvuEnv_get_handled_hash_ptr(node_env_of(nm), kImpliesMemo);
  node_ptr key = mk(nm, CONS, a, b);
  // Null from the table means not yet asked, so a negative answer needs a nonzero code: 1 stands
  // for implied and 2 for not shown.
  const intptr_t known = reinterpret_cast<intptr_t>(find_assoc(memo, key));
  if (known != 0) return known == 1;
  const bool answer = implies_by_rules(nm, a, b);
  insert_assoc(memo, key, reinterpret_cast<void*>(static_cast<intptr_t>(answer ? 1 : 2)));
  return answer;
}

// Recognises pure eventualities, formulas that hold now whenever they hold at some later position.
// This lets temporal_rule reduce a U b to b. It is mutually recursive with LTL_puf because
// negation exchanges the two classes; false means only that the shape was not recognised.
bool LTL_pef(node_ptr f) {
  node_ptr l = car(f);
  node_ptr r = cdr(f);
  switch (kind(f)) {
    case FALSE:
    case TRUE:
    case F:
      return true;
    case G:
    case X:
    case PSL_X:
      return LTL_pef(l);
    case IMPLIES:
      // The left side of an implication is under a negation, so it has to belong to the opposite
      // class.
      return LTL_puf(l) && LTL_pef(r);
    case IFF:
      // Each side of an equivalence occurs both plain and negated, so both must belong to both
      // classes.
      return LTL_puf(l) && LTL_pef(r) && LTL_pef(l) && LTL_puf(r);
    case NOT:
      return LTL_puf(l);
    case OR:
    case AND:
    case V:
    case EQUAL:
    case NOTEQUAL:
      return LTL_pef(l) && LTL_pef(r);
    case U:
      // TRUE U r is F r, which qualifies whatever r is.
      return is_op(l, TRUE) || (LTL_pef(l) && LTL_pef(r));
    default:
      return false;  // an atom
  }
}

// Recognises purely universal formulas, those that once true stay true at every later position.
// This lets temporal_rule reduce a V b to b.
bool LTL_puf(node_ptr f) {
  node_ptr l = car(f);
  node_ptr r = cdr(f);
  switch (kind(f)) {
    case FALSE:
    case TRUE:
    case G:
      return true;
    case F:
    case X:
    case PSL_X:
      return LTL_puf(l);
    case IMPLIES:
      return LTL_pef(l) && LTL_puf(r);
    case IFF:
      return LTL_pef(l) && LTL_puf(r) && LTL_puf(l) && LTL_pef(r);
    case NOT:
      return LTL_pef(l);
    case OR:
    case AND:
    case U:
      return LTL_puf(l) && LTL_puf(r);
    case V:
      // FALSE V r is G r, which qualifies whatever r is.
      return is_op(l, FALSE) || (LTL_puf(l) && LTL_puf(r));
    case EQUAL:
    case NOTEQUAL:
      return LTL_pef(l) && LTL_pef(r);
    default:
      return false;  // an atom
  }
}

// ---------------------------------------------------------------------------
// Equality simplification

namespace {

// One side of an equality as the symbol table sees it.
struct Side {
  bool constant = false;
  bool variable = false;
  // The resolved node, not the written one. Comparing it lets two spellings of the same variable
  // be recognised as one.
  node_ptr name = nullptr;
};

// Resolves e with no context. For a compound expression such as a sum, both flags may stay false,
// and callers then leave the equality undecided. The name is a node owned by the node manager, so
// it remains usable after the resolver is destroyed.
Side resolve(SymbTable_ptr st, node_ptr e) {
  Side s;
  ResolveSymbol_ptr rs = ResolveSymbol_create();
  ResolveSymbol_resolve(rs, st, e, nullptr);
  s.constant = ResolveSymbol_is_constant(rs);
  s.variable = ResolveSymbol_is_var(rs);
  s.name = ResolveSymbol_get_resolved_name(rs);
  ResolveSymbol_destroy(rs);
  return s;
}

// The resolved constant c is_op outside the enumerated type of variable v.
bool outside_enum(SymbTable_ptr st, const Side& v, node_ptr written) {
  if (!v.variable) return false;
  SymbType_ptr type = SymbTable_get_var_type(st, v.name);
  if (type == nullptr || SymbType_get_tag(type) != SYMB_TYPE_ENUM) return false;
  // Compares the constant as written with the values of the type, node by node.
  for (node_ptr vals = SymbType_get_enum_type_values(type); vals != nullptr; vals = cdr(vals)) {
    if (car(vals) == written) return false;
  }
  return true;
}

}  // namespace

// Decides an equality or inequality when its sides settle it: identical sides, two different
// constants, or a constant missing from the enumeration of the variable. Otherwise it rebuilds the
// same node, so callers test for an undecided result by comparing pointers.
node_ptr LTL_simplify_equal_and_notequal(SymbTable_ptr st, node_ptr e, char* changed) {
  NodeMgr_ptr nm = node_env_node_mgr(node_env_of(st));
  node_ptr a = car(e);
  node_ptr b = cdr(e);
  const bool equal = kind(e) == EQUAL;
  // Turns the truth of the equality into the truth of e. For two different constants under
  // NOTEQUAL, equal_holds and equal are both false, they match, and the result is TRUE.
  auto decided = [&](bool equal_holds) {
    *changed = 1;
    return mk(nm, equal_holds == equal ? TRUE : FALSE, nullptr);
  };
  if (a == b) return decided(true);
  const Side sa = resolve(st, a);
  const Side sb = resolve(st, b);
  if (sa.constant && sb.constant) return decided(false);
  if (sb.constant && outside_enum(st, sa, b)) return decided(false);
  if (sa.constant && outside_enum(st, sb, a)) return decided(false);
  return mk(nm, kind(e), a, b);
}

// Gathers the equalities of nested ANDs without entering other operators. Later conjuncts end up
// first: e1 & e2 yields the list e2, e1. The caller frees the list.
node_ptr collect_and_equal(NodeMgr_ptr nm, node_ptr f, node_ptr list) {
  if (is_op(f, AND)) return collect_and_equal(nm, cdr(f), collect_and_equal(nm, car(f), list));
  if (is_op(f, EQUAL)) return NodeMgr_cons(nm, f, list);
  return list;
}

// Simplifies the conjunction g under the assumption that e holds. It descends through ANDs only,
// since under other operators, temporal ones above all, e need not hold; conjuncts that are not
// equalities come back untouched.
node_ptr LTL_and_equal_simplify_aux(SymbTable_ptr st, node_ptr g, node_ptr e, char* changed) {
  NodeMgr_ptr nm = node_env_node_mgr(node_env_of(st));
  if (g == nullptr) return nullptr;
  if (is_op(g, AND)) {
    char cl = 0, cr = 0;
    node_ptr l = LTL_and_equal_simplify_aux(st, car(g), e, &cl);
    node_ptr r = LTL_and_equal_simplify_aux(st, cdr(g), e, &cr);
    node_ptr res = LTL_make_and(nm, l, r, changed, false);
    if (cl || cr) *changed = 1;
    return res;
  }
  if (!is_op(g, EQUAL)) return g;
  // The assumption itself becomes TRUE here; LTL_and_equal_simplify conjoins e again when it is
  // still undecided.
  if (g == e) {
    *changed = 1;
    return mk(nm, TRUE, nullptr);
  }
  node_ptr s1 = LTL_simplify_equal_and_notequal(st, g, changed);
  node_ptr s2 = LTL_simplify_equal_and_notequal(st, e, changed);
  if (is_op(s1, FALSE)) return s1;
  if (is_op(s1, TRUE)) return s2;
  if (is_op(s2, FALSE)) return s2;
  if (is_op(s2, TRUE)) return s1;
  // (variable, constant) readings of both; an equality with any other shape
  // (two variables, an expression side) is_op kept as it is_op.
  auto reading = [&](node_ptr eq, node_ptr* var, node_ptr* cst) {
    const Side l = resolve(st, car(eq));
    const Side r = resolve(st, cdr(eq));
    if (l.constant && r.variable) {
      *var = r.name;
      *cst = car(eq);
      return true;
    }
    if (l.variable && r.constant) {
      *var = l.name;
      *cst = cdr(eq);
      return true;
    }
    return false;
  };
  node_ptr v1, c1, v2, c2;
  if (!reading(s1, &v1, &c1) || !reading(s2, &v2, &c2)) return s1;
  // Both equalities fix the same variable. With e being x = 2, the conjunct x = 2 is redundant and
  // becomes TRUE, while x = 1 contradicts it and becomes FALSE.
  if (v1 == v2) {
    *changed = 1;
    return mk(nm, c1 == c2 ? TRUE : FALSE, nullptr);
  }
  // Puts the variable on the left, so 1 = x becomes x = 1. The flag is not raised here; the caller
  // notices the new node by comparing pointers.
  return mk(nm, EQUAL, v1, c1);
}

// Uses each equality of a conjunction to simplify the others, then descends into the operands. For
// x = 1 & x = 2, assuming x = 2 turns the first conjunct into FALSE and the whole formula
// collapses. On an AND this function may clear the flag as well as set it, so the recursive calls
// get flags of their own.
node_ptr LTL_and_equal_simplify(SymbTable_ptr st, node_ptr f, char* changed) {
  NodeMgr_ptr nm = node_env_node_mgr(node_env_of(st));
  if (f == nullptr) return nullptr;
  if (is_leaf_kind(kind(f))) return f;
  if (is_op(f, AND)) {
    node_ptr equalities = collect_and_equal(nm, f, nullptr);
    if (equalities == nullptr) *changed = 0;
    node_ptr g = f;
    for (node_ptr it = equalities; it != nullptr; it = cdr(it)) {
      node_ptr e = car(it);
      const Side a = resolve(st, car(e));
      const Side b = resolve(st, cdr(e));
      if (!(a.constant || b.constant || a.variable || b.variable)) continue;
      char own = 0;
      node_ptr s = LTL_simplify_equal_and_notequal(st, e, &own);
      // The equality is undecided: g is simplified under it and e is put back in front. Omitting e
      // would lose the constraint.
      if (s == e) {
        node_ptr g2 =
            LTL_make_and(nm, e, LTL_and_equal_simplify_aux(st, g, e, changed), changed, false);
        if (g2 != g) {
          *changed = 1;
          g = g2;
        }
      } else if (is_op(s, TRUE)) {
        g = LTL_and_equal_simplify_aux(st, g, e, changed);
        *changed = 1;
      } else if (is_op(s, FALSE)) {
        *changed = 1;
        // One false conjunct makes the whole conjunction false, so the remaining equalities need
        // no look. The list has to be released on this exit too.
        free_list(nm, equalities);
        return s;
      }
    }
    free_list(nm, equalities);
    if (equalities != nullptr) {
      // Intermediate steps may raise the flag merely by reordering. With x and y resolving to
      // themselves, x = 1 & y = 2 first becomes y = 2 & x = 1 and then returns to its first order.
      // Ending at the starting node counts as no change, otherwise the repeating callers would not
      // stop.
      if (g == f) {
        *changed = 0;
      } else {
        f = g;
      }
    }
    // The conjunction may have shrunk to a constant, which has no operands to descend into.
    if (f == nullptr || is_leaf_kind(kind(f))) return f;
  }
  char cl = 0, cr = 0;
  node_ptr l = LTL_and_equal_simplify(st, car(f), &cl);
  node_ptr r = LTL_and_equal_simplify(st, cdr(f), &cr);
  if (cl || cr) *changed = 1;
  return mk(nm, kind(f), l, r);
}

// Repeats the simplification because one round can expose new equalities or constants. It stops
// when the node is the same or the flag stayed clear.
node_ptr LTL_simplify_and_equal(SymbTable_ptr st, node_ptr f) {
  while (true) {
    char changed = 0;
    node_ptr g = LTL_and_equal_simplify(st, f, &changed);
    if (g == f || !changed) return g;
    f = g;
  }
}

// ---------------------------------------------------------------------------
// Init, invariant and transition extraction

namespace {

LogicType logic_of(NodeMgr_ptr nm, node_ptr f) {
  auto* mlr = wff_env_logic_recognizer(node_env_of(nm));
  return MasterLogicRecognizer_recognize(mlr, f, nullptr);
}

// Propositional, or at most next-level once X of propositional operands
// under the Boolean connectives is_op read as next.
bool is_next_level(NodeMgr_ptr nm, node_ptr f) {
  if (f != nullptr && kind(f) >= IMPLIES && kind(f) <= NOT) {
    return is_next_level(nm, car(f)) && (cdr(f) == nullptr || is_next_level(nm, cdr(f)));
  }
  if (is_op(f, X)) return logic_of(nm, car(f)) == EXP_SIMPLE;
  const LogicType logic = logic_of(nm, f);
  return logic == EXP_SIMPLE || logic == EXP_NEXT;
}

// A null slot means nothing collected so far. Dual checking is on, so contradictory parts collapse
// to FALSE as they are gathered, and the changed flag is of no interest here.
void conjoin_into(NodeMgr_ptr nm, node_ptr* slot, node_ptr x) {
  char scratch = 0;
  *slot = *slot == nullptr ? x : LTL_make_and(nm, x, *slot, &scratch, true);
}

}  // namespace

// Renames X below Boolean connectives only and does not enter its operand. Null comes back as
// null, which covers the missing right child of NOT.
node_ptr LTL_rename_X_to_next(NodeMgr_ptr nm, node_ptr f) {
  if (is_op(f, X)) return mk(nm, NEXT, car(f));
  if (f != nullptr && kind(f) >= IMPLIES && kind(f) <= NOT) {
    return mk(nm, kind(f), LTL_rename_X_to_next(nm, car(f)), LTL_rename_X_to_next(nm, cdr(f)));
  }
  return f;
}

// Sorts the conjuncts of a body that holds at every step. The propositional test must come first
// because is_next_level also accepts such formulas, and a plain state constraint would otherwise
// land in trans.
void Prop_extract_invar_trans(NodeMgr_ptr nm, node_ptr f, node_ptr* invar, node_ptr* trans) {
  while (is_op(f, AND)) {
    Prop_extract_invar_trans(nm, car(f), invar, trans);
    f = cdr(f);
  }
  if (f == nullptr) return;
  if (logic_of(nm, f) == EXP_SIMPLE) {
    conjoin_into(nm, invar, f);
  } else if (!is_next_level(nm, f)) {
    // A temporal conjunct has no place in a transition relation: the
    // caller's work fails, the program goes on.
    KorvuEnv_ptr env = node_env_of(nm);
    StreamMgr_print_error(node_env_streams(env), "-- %s: unexpected type of expression\n",
                          "Prop_extract_invar_trans");
    ErrorMgr_rpterr(node_env_error_mgr(env), "the formula is_op not a transition relation");
  } else {
    // A conjunct of a next-level body: X of a propositional formula, or a
    // Boolean combination of such, which the renaming turns into next.
    conjoin_into(nm, trans, LTL_rename_X_to_next(nm, f));
  }
}

// Splits by shape. In p & G q & G (r -> X s) & F t, init receives p, invar receives q, trans
// receives r -> next(s), and F t stays in rest. A conjunct propositional as a whole goes to init
// undivided.
void LTL_extract_invar_trans(NodeMgr_ptr nm, node_ptr f, node_ptr* rest, node_ptr* init,
                             node_ptr* invar, node_ptr* trans) {
  if (f == nullptr) return;
  if (logic_of(nm, f) == EXP_SIMPLE) {
    conjoin_into(nm, init, f);
    return;
  }
  if (rewrite_is_globally(f)) {
    node_ptr body = globally_body(f);
    if (logic_of(nm, body) == EXP_SIMPLE) {
      conjoin_into(nm, invar, body);
    } else if (is_next_level(nm, body)) {
      Prop_extract_invar_trans(nm, body, invar, trans);
    } else {
      *rest = f;
    }
    return;
  }
  if (is_op(f, AND)) {
    // rest is assigned, not conjoined, so each side needs a slot of its own; a shared one would
    // let the right side overwrite what the left side left over. A null slot means that side was
    // fully absorbed.
    node_ptr r1 = nullptr, r2 = nullptr;
    LTL_extract_invar_trans(nm, car(f), &r1, init, invar, trans);
    LTL_extract_invar_trans(nm, cdr(f), &r2, init, invar, trans);
    char scratch = 0;
    if (r1 != nullptr && r2 != nullptr) {
      *rest = LTL_make_and(nm, r1, r2, &scratch, false);
    } else {
      *rest = r1 != nullptr ? r1 : r2;
    }
    return;
  }
  *rest = f;
}

// ---------------------------------------------------------------------------
// SB00/EH00 rewriting

void sb00_eh00_memoize_init(KorvuEnv_ptr env) {
  sugar_memoize_init(env, kSb00Memo);
}
void sb00_eh00_memoize_quit(KorvuEnv_ptr env) {
  sugar_memoize_quit(env, kSb00Memo);
}
void sb00_eh00_memoize(KorvuEnv_ptr env, node_ptr f, node_ptr result) {
  sugar_memoize(env, f, result, kSb00Memo);
}
node_ptr sb00_eh00_memoized(KorvuEnv_ptr env, node_ptr f) {
  return static_cast<node_ptr>(sugar_memoized(env, f, kSb00Memo));
}

namespace {

// State and rules of one bottom-up pass. It holds borrowed pointers and lives for one call of
// LTL_rewrite_SB00_EH00.
struct Sb00Pass {
  SymbTable_ptr st;
  KorvuEnv_ptr env;
  NodeMgr_ptr nm;

  node_ptr t() const { return mk(nm, TRUE, nullptr); }
  node_ptr f() const { return mk(nm, FALSE, nullptr); }
  bool implies(node_ptr a, node_ptr b) const { return LTL_syntactically_implies(nm, a, b); }

  // Rewrites the children first, then applies the rules for the operator on top. At most one
  // temporal rule fires per node and pass; whatever it exposes is left to the next pass.
  node_ptr run(node_ptr n, char* changed) {
    if (n == nullptr || is_leaf_kind(kind(n))) return n;
    // The context wrapper is kept and only its body rewritten, so names in the body keep the scope
    // they were written in.
    if (is_op(n, CONTEXT)) return mk(nm, CONTEXT, car(n), run(cdr(n), changed));
    if (node_ptr known = sb00_eh00_memoized(env, n)) return known;
    char cl = 0, cr = 0;
    node_ptr l = run(car(n), &cl);
    node_ptr r = run(cdr(n), &cr);
    if (cl || cr) *changed = 1;
    node_ptr res;
    switch (kind(n)) {
      case IMPLIES:
        res = rewrite_implies(l, r, changed);
        break;
      case IFF:
        res = rewrite_iff(l, r, changed);
        break;
      case OR:
        res = LTL_make_or(nm, l, r, changed);
        break;
      case AND:
        if (rewrite_is_globally(l) && rewrite_is_globally(r)) {
          // G a & G b becomes G (a & b). The flag is raised even if the inner AND did not
          // simplify, because the shape has changed anyway.
          res = mk(nm, G, LTL_make_and(nm, globally_body(l), globally_body(r), changed, true));
          *changed = 1;
        } else {
          res = LTL_make_and(nm, l, r, changed, true);
        }
        break;
      case NOT:
        res = LTL_make_not(nm, l, changed);
        break;
      default: {
        node_ptr m = mk(nm, kind(n), l, r);
        node_ptr s = LTL_and_equal_simplify(st, m, changed);
        // If a child or an equality changed, the temporal rules wait for the next pass, and this
        // unfinished result is not stored in the memo table.
        if (*changed) return s;
        res = temporal(m, changed);
        break;
      }
    }
    sb00_eh00_memoize(env, n, res);
    return res;
  }

  node_ptr rewrite_implies(node_ptr l, node_ptr r, char* changed) {
    node_ptr res;
    if (l == r || rewrite_is_true_const(r) || rewrite_is_false_const(l)) {
      res = t();
    } else if (is_negation_of(l, r) || is_negation_of(r, l)) {
      // !p -> p reduces to p and p -> !p to !p; in both cases the right side is the answer.
      res = r;
    } else if (rewrite_is_false_const(r)) {
      res = is_op(l, NOT) ? car(l) : LTL_make_not(nm, l, changed);
    } else {
      return mk(nm, IMPLIES, l, r);
    }
    *changed = 1;
    return res;
  }

  node_ptr rewrite_iff(node_ptr l, node_ptr r, char* changed) {
    node_ptr res;
    if (l == r) {
      res = t();
    } else if (is_negation_of(l, r) || is_negation_of(r, l)) {
      res = f();
    } else if (rewrite_is_true_const(r)) {
      res = l;
    } else if (rewrite_is_true_const(l)) {
      res = r;
    } else if (rewrite_is_false_const(r)) {
      res = LTL_make_not(nm, l, changed);
    } else if (rewrite_is_false_const(l)) {
      res = LTL_make_not(nm, r, changed);
    } else {
      return mk(nm, IFF, l, r);
    }
    *changed = 1;
    return res;
  }

  // The first temporal rule that applies to m, or null. Only the
  // distribution rules set the flag themselves (*flagged then says so).
  node_ptr temporal_rule(node_ptr m, char* changed, bool* flagged) {
    node_ptr a = car(m);
    node_ptr b = cdr(m);
    if (is_op(m, X)) {
      if (is_op(a, FALSE) || is_op(a, TRUE)) return a;
      // Whether G F x or F G x holds does not depend on the current position, so a surrounding X
      // can be dropped.
      if (is_eventually_globally(a) || is_globally_eventually(a)) return a;
      if (is_op(a, AND) || is_op(a, OR)) {
        const int op = kind(a);
        node_ptr x = car(a);
        node_ptr y = cdr(a);
        // Such an operand can leave the X for the same reason. If both qualify, one leaves per
        // pass: X (G F p & G F q) becomes X G F p & G F q, and the next pass drops the remaining
        // X.
        if (is_globally_eventually(y) || is_eventually_globally(y)) {
          return mk(nm, op, mk(nm, X, x), y);
        }
        if (is_globally_eventually(x) || is_eventually_globally(x)) {
          return mk(nm, op, mk(nm, X, y), x);
        }
      }
    }
    if ((is_op(m, U) || is_op(m, V)) && is_op(a, X) && is_op(b, X)) {
      return mk(nm, X, mk(nm, kind(m), car(a), car(b)));
    }
    if (is_op(m, U) && is_op(b, FALSE)) return f();
    if (is_op(m, V) && is_op(b, TRUE)) return t();
    if (is_eventually(m) && is_op(eventually_body(m), FALSE)) return f();
    if (rewrite_is_globally(m) && is_op(globally_body(m), TRUE)) return t();
    // Each test below shows that waiting on a adds nothing. If a implies b, for instance, a U b
    // already needs b at the current position, so b alone is equivalent.
    if (is_op(m, U)) {
      if (is_op(b, U) && implies(a, car(b))) return b;
      if (implies(a, b)) return b;
      // If a holds wherever b fails, the until only asks that b happen eventually. TRUE U b
      // satisfies this trivially, so the rule also normalises that spelling to F b.
      if (implies(LTL_dual(nm, b), a)) return mk(nm, F, b);
      if (LTL_pef(b)) return b;
    }
    if (is_eventually(m)) {
      node_ptr body = eventually_body(m);
      if (is_op(body, X)) return mk(nm, X, mk(nm, F, car(body)));
      if (is_globally_eventually(body)) return body;
      if (is_op(body, AND)) {
        node_ptr x = car(body);
        node_ptr y = cdr(body);
        if (is_globally_eventually(y) || is_eventually_globally(y)) {
          return mk(nm, AND, mk(nm, F, x), y);
        }
        if (is_globally_eventually(x) || is_eventually_globally(x)) {
          return mk(nm, AND, mk(nm, F, y), x);
        }
      }
      // F (x U y) asks only for a position where y holds, since the until is satisfied there at
      // once.
      if (is_op(body, U)) return mk(nm, F, cdr(body));
    }
    if (rewrite_is_globally(m)) {
      node_ptr body = globally_body(m);
      if (is_op(body, X)) return mk(nm, X, mk(nm, G, car(body)));
      if (is_eventually_globally(body)) return body;
      if (is_op(body, OR)) {
        node_ptr x = car(body);
        node_ptr y = cdr(body);
        if (is_globally_eventually(y) || is_eventually_globally(y)) {
          return mk(nm, OR, mk(nm, G, x), y);
        }
        if (is_globally_eventually(x) || is_eventually_globally(x)) {
          return mk(nm, OR, mk(nm, G, y), x);
        }
      }
      // G (x V y) needs y at every position, and that alone suffices, so x drops out.
      if (is_op(body, V)) return mk(nm, G, cdr(body));
    }
    if (is_op(m, V)) {
      // If b implies a, the release is discharged at the first position and only b now remains.
      if (implies(b, a)) return b;
      // a V b is_op G b when b and a never hold together.
      if (implies(b, LTL_dual(nm, a))) return mk(nm, G, b);
      if (LTL_puf(b)) return b;
    }
    if (rewrite_is_globally(m) && rewrite_is_globally(globally_body(m))) return globally_body(m);
    if (is_eventually(m) && is_eventually(eventually_body(m))) return eventually_body(m);
    // Comes last because it can return the node it was given, which would hide any rule placed
    // after it for these shapes.
    const bool g_and = rewrite_is_globally(m) && is_op(globally_body(m), AND);
    if (g_and || (is_eventually(m) && is_op(eventually_body(m), OR))) {
      *flagged = true;
      return distribute(m, g_and ? G : F, changed);
    }
    return nullptr;
  }

  // G (a & b) and F (a | b): the operands rewritten, and an inner G (F)
  // merged into the outer one. Sets the flag itself.
  node_ptr distribute(node_ptr m, int op, char* changed) {
    const bool globally = op == G;
    node_ptr body = globally ? globally_body(m) : eventually_body(m);
    auto same = [&](node_ptr x) { return globally ? rewrite_is_globally(x) : is_eventually(x); };
    auto inner = [&](node_ptr x) { return globally ? globally_body(x) : eventually_body(x); };
    char ca = 0, cb = 0;
    node_ptr a = run(car(body), &ca);
    node_ptr b = run(cdr(body), &cb);
    if (ca || cb) *changed = 1;
    // Has to be computed before the operands are unwrapped, since the operator it looks for is
    // gone afterwards.
    const bool merge = same(a) || same(b);
    if (same(a)) a = inner(a);
    if (same(b)) b = inner(b);
    char simplified = 0;
    node_ptr joined =
        globally ? LTL_make_and(nm, a, b, &simplified, true) : LTL_make_or(nm, a, b, &simplified);
    if (merge || simplified) *changed = 1;
    return mk(nm, op, joined);
  }

  node_ptr temporal(node_ptr m, char* changed) {
    // An applied rule normally counts as a change. The distribution rule may return an identical
    // node, as for G (p & q) with nothing to simplify, so it reports for itself; raising the flag
    // for it regardless would keep the outer loop running forever.
    bool flagged = false;
    node_ptr res = temporal_rule(m, changed, &flagged);
    if (res == nullptr) return m;
    if (!flagged) *changed = 1;
    return res;
  }
};

}  // namespace

// Runs passes until one leaves the flag clear. The flag is reset for each pass because the rules
// only raise it.
node_ptr LTL_rewrite_SB00_EH00(SymbTable_ptr st, node_ptr f) {
  KorvuEnv_ptr env = node_env_of(st);
  Sb00Pass pass{st, env, node_env_node_mgr(env)};
  node_ptr input = f;
  char changed;
  do {
    changed = 0;
    f = pass.run(f, &changed);
  } while (changed);
  // Stores the fixpoint under the formula first passed in; the entries written during the passes
  // hold the result of a single pass.
  sb00_eh00_memoize(env, input, f);
  return f;
}
