// Syntactic shrinking of quantified problems before any solver runs:
// substitution of defined variables and fixed sub-expressions, negation
// normal form, independent clusters of conjuncts, narrowing of quantifiers
// over disjunctions, and the optional normal form and inlining steps.
#include <algorithm>
#include <climits>
#include <functional>
#include <unordered_set>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/sexp/SexpInliner.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/qe/qeKinds.h"
#include "tabri/core/qe/structural/structuralInt.h"
#include "tabri/core/qe/utils/AprobWalkers.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

namespace {

using NodeMap = std::unordered_map<node_ptr, node_ptr>;

KorvuEnv_ptr simplify_env_of(StructuralContext* ctx) {
  return StructuralContext_env(ctx);
}
ExprMgr_ptr simplify_exprs_of(StructuralContext* ctx) {
  return wff_env_expr_mgr(simplify_env_of(ctx));
}
NodeMgr_ptr nodes_of(StructuralContext* ctx) {
  return node_env_node_mgr(simplify_env_of(ctx));
}
SymbTable_ptr st_of(StructuralContext* ctx) {
  return StructuralContext_get_symb_table(ctx);
}

// The manager may simplify while it builds, so the result can have another kind than the one asked
// for; callers that care read its type again.
node_ptr resolve(StructuralContext* ctx, int kind, node_ptr l, node_ptr r) {
  return ExprMgr_resolve(simplify_exprs_of(ctx), st_of(ctx), kind, l, r);
}

bool mentions_any(StructuralContext* ctx, node_ptr e, Set_t vars) {
  return Set_Intersects(StructuralContext_occurring(ctx, e), vars);
}

bool mentions(StructuralContext* ctx, node_ptr e, node_ptr var) {
  return Set_IsMember(StructuralContext_occurring(ctx, e), var);
}

// ---- substitution

struct Candidate {
  // INT_MIN means that nothing has been found yet. consider_var refuses to overwrite a set
  // candidate, so the first acceptable pair wins.
  int score = INT_MIN;
  node_ptr var = nullptr;
  node_ptr value = nullptr;
  int kind = -1;
};

// Accepts v := value only if v is a variable that value does not mention; otherwise replacing v
// would leave v in the formula and the loop in Structural_Simplify could go on forever.
void consider_var(StructuralContext* ctx, Set_t q, node_ptr v, node_ptr value, int kind,
                  Candidate* c) {
  if (c->score != INT_MIN || !StructuralContext_is_var(ctx, v) || mentions(ctx, value, v)) return;
  // The definition of a free variable is later conjoined outside the quantifier, so its value must
  // not mention a quantified variable there.
  if (!Set_IsMember(q, v) && mentions_any(ctx, value, q)) return;
  *c = {1, v, value, kind};
}

// Visits only the parts that must hold, or must fail when positive is false, for the whole formula
// to hold: operands of AND, and operands of OR under a negation. In !(p | !r), p must be false and
// r must be true.
void find_best_varsubst(StructuralContext* ctx, Set_t q, node_ptr e, Candidate* c, bool positive) {
  while (e != nullptr && c->score == INT_MIN) {
    const int kind = node_get_type(e);
    if ((positive && kind == AND) || (!positive && kind == OR)) {
      find_best_varsubst(ctx, q, car(e), c, positive);
      e = cdr(e);
      continue;
    }
    if (kind == NOT) {
      e = car(e);
      positive = !positive;
      continue;
    }
    ExprMgr_ptr exprs = simplify_exprs_of(ctx);
    // A negated IFF still defines a variable, since !(x <-> y) gives x := !y. A negated EQUAL does
    // not, so it falls through and is rejected as a non-variable.
    if ((kind == EQUAL && positive) || kind == IFF) {
      node_ptr l = car(e);
      node_ptr r = cdr(e);
      consider_var(ctx, q, l, positive ? r : ExprMgr_not(exprs, r), kind, c);
      consider_var(ctx, q, r, positive ? l : ExprMgr_not(exprs, l), kind, c);
      return;
    }
    // A bare literal is a definition too: x gives x := TRUE and !x gives x := FALSE. The kind IFF
    // makes the caller rebuild it as an equivalence.
    consider_var(ctx, q, e, positive ? ExprMgr_true(exprs) : ExprMgr_false(exprs), IFF, c);
    return;
  }
}

// The map is both the substitution and the memo: each visited node is entered with its result, so
// shared nodes are rewritten once. Replacement values are returned as they are and not searched
// again.
node_ptr substitute_recur(StructuralContext* ctx, node_ptr e, NodeMap& map) {
  if (e == nullptr) return nullptr;
  auto it = map.find(e);
  if (it != map.end()) return it->second;
  const int kind = node_get_type(e);
  node_ptr r;
  if (node_is_terminal(e) || kind == QE_BDD) {
    r = e;
  } else if (qe_kind_is_bounded_ctl(kind)) {
    // Only the operand of a bounded operator is rewritten; its cdr is carried over unchanged. For
    // QE_EXISTS it is the other way round, as the car holds the variable list.
    r = NodeMgr_find_node(nodes_of(ctx), kind, substitute_recur(ctx, car(e), map), cdr(e));
  } else if (kind == QE_EXISTS) {
    r = NodeMgr_find_node(nodes_of(ctx), kind, car(e), substitute_recur(ctx, cdr(e), map));
  } else {
    r = resolve(ctx, kind, substitute_recur(ctx, car(e), map), substitute_recur(ctx, cdr(e), map));
    const int rk = r != nullptr ? node_get_type(r) : -1;
    // Substitution can leave a comparison between two numbers, as x < 5 does with x := 3. It no
    // longer depends on a variable, so the encoder's normalizer gets to reduce it.
    if ((rk == EQDEF || rk == EQUAL || rk == NOTEQUAL || rk == LT || rk == GT || rk == LE ||
         rk == GE) &&
        qe_kind_is_number(node_get_type(car(r))) && qe_kind_is_number(node_get_type(cdr(r)))) {
      r = BroxEnc_normalize_expr(ctx->brox_enc, r);
    }
  }
  map[e] = r;
  return r;
}

// Rewrites only below QE_KEEP marks. The unmarked nodes are the defining occurrences: replacing
// those too would turn s = w into w = w and lose the constraint. With x quantified, x + y = z & x
// + y < 5 becomes x + y = z & z < 5.
node_ptr substitute_marked_recur(StructuralContext* ctx, node_ptr e, NodeMap& map) {
  if (e == nullptr || node_is_terminal(e)) return e;
  if (node_get_type(e) == QE_KEEP) return substitute_recur(ctx, car(e), map);
  return resolve(ctx, node_get_type(e), substitute_marked_recur(ctx, car(e), map),
                 substitute_marked_recur(ctx, cdr(e), map));
}

// Despite the name, the mark means that substitution applies to e; nodes outside a mark are the
// ones preserved.
node_ptr keep(StructuralContext* ctx, node_ptr e) {
  return NodeMgr_find_node(nodes_of(ctx), QE_KEEP, e, nullptr);
}

// Records s -> w only if s mentions a quantified variable and w does not, so each replacement
// removes quantified occurrences. The first definition of s wins. Returns s with its operands
// marked, so that s itself survives while other entries may still rewrite its operands, or null if
// the pair is refused.
node_ptr consider_subexpr_substitution(StructuralContext* ctx, Set_t q, node_ptr s, node_ptr w,
                                       NodeMap& map) {
  if (map.count(s) != 0 || !mentions_any(ctx, s, q) || mentions_any(ctx, w, q)) return nullptr;
  map[s] = w;
  if (node_is_terminal(s)) return s;
  return NodeMgr_find_node(nodes_of(ctx), node_get_type(s), car(s) ? keep(ctx, car(s)) : nullptr,
                           cdr(s) ? keep(ctx, cdr(s)) : nullptr);
}

// Fills map and returns a skeleton of e, or null if nothing below e defines a replacement. The
// caller applies the map only after the whole walk, so a definition found in a right operand also
// rewrites the left one.
node_ptr find_substitutable_subexprs(StructuralContext* ctx, Set_t q, node_ptr e, NodeMap& map,
                                     bool positive) {
  const int kind = node_get_type(e);
  ExprMgr_ptr exprs = simplify_exprs_of(ctx);
  if ((positive && kind == AND) || (!positive && kind == OR)) {
    node_ptr l = find_substitutable_subexprs(ctx, q, car(e), map, positive);
    node_ptr r = find_substitutable_subexprs(ctx, q, cdr(e), map, positive);
    if (l == nullptr && r == nullptr) return nullptr;
    // One side gave definitions, so the other is marked as a whole: it defines nothing but can
    // still be rewritten.
    return NodeMgr_find_node(nodes_of(ctx), kind, l != nullptr ? l : keep(ctx, car(e)),
                             r != nullptr ? r : keep(ctx, cdr(e)));
  }
  if (kind == NOT) {
    node_ptr s = find_substitutable_subexprs(ctx, q, car(e), map, !positive);
    return s == nullptr ? nullptr : NodeMgr_find_node(nodes_of(ctx), NOT, s, nullptr);
  }
  if ((kind == EQUAL && positive) || kind == IFF) {
    node_ptr l = car(e);
    node_ptr r = cdr(e);
    if (node_ptr s =
            consider_subexpr_substitution(ctx, q, l, positive ? r : ExprMgr_not(exprs, r), map)) {
      return NodeMgr_find_node(nodes_of(ctx), kind, s, keep(ctx, r));
    }
    if (node_ptr s =
            consider_subexpr_substitution(ctx, q, r, positive ? l : ExprMgr_not(exprs, l), map)) {
      return NodeMgr_find_node(nodes_of(ctx), kind, keep(ctx, l), s);
    }
    return nullptr;
  }
  // Any other part that must hold is replaced by its truth value elsewhere. With x quantified, x <
  // y & (x < y -> b) has the second x < y replaced by TRUE, while the first stays as the
  // constraint.
  return consider_subexpr_substitution(ctx, q, e,
                                       positive ? ExprMgr_true(exprs) : ExprMgr_false(exprs), map);
}

// ---- negation normal form

node_ptr expand_case(StructuralContext* ctx, node_ptr e) {
  // Turns a Boolean case, laid out as ((condition . value) . rest), into (c & v) | (!c & rest).
  // The result is not in normal form; mk_nnf recurses into it with the current polarity.
  const int kind = node_get_type(e);
  if (kind != CASE && kind != IFTHENELSE) return e;
  node_ptr c = car(car(e));
  node_ptr v = cdr(car(e));
  node_ptr rest = cdr(e);
  ExprMgr_ptr exprs = simplify_exprs_of(ctx);
  // The rest can never be reached, so it is dropped before its failure leaf could raise a warning.
  if (ExprMgr_is_true(exprs, c)) return v;
  node_ptr expanded_rest;
  if (node_get_type(rest) == FAILURE) {
    ErrorMgr_ptr errors = node_env_error_mgr(simplify_env_of(ctx));
    switch (ErrorMgr_failure_get_kind(errors, rest)) {
      case FAILURE_DIV_BY_ZERO:
        ErrorMgr_warning_possible_div_by_zero(errors, rest);
        break;
      case FAILURE_CASE_NOT_EXHAUSTIVE:
        ErrorMgr_warning_case_not_exhaustive(errors, rest);
        break;
      case FAILURE_ARRAY_OUT_OF_BOUNDS:
        ErrorMgr_warning_possible_array_out_of_bounds(errors, rest);
        break;
      default:
        ErrorMgr_report_failure_node(errors, rest);
    }
    // For the three failure kinds that only warn, the absent branch counts as TRUE, so a case with
    // the single branch c : v becomes (c & v) | (!c & TRUE).
    expanded_rest = ExprMgr_true(exprs);
  } else {
    expanded_rest = expand_case(ctx, rest);
  }
  // Tested only after the rest has been expanded, because the rest is the result here and its
  // warnings still apply.
  if (ExprMgr_is_false(exprs, c)) return expanded_rest;
  NodeMgr_ptr nodes = nodes_of(ctx);
  return NodeMgr_find_node(
      nodes, OR, NodeMgr_find_node(nodes, AND, c, v),
      NodeMgr_find_node(nodes, AND, NodeMgr_find_node(nodes, NOT, c, nullptr), expanded_rest));
}

// The memo is keyed by the hash-consed pair (node, polarity).
node_ptr mk_nnf(StructuralContext* ctx, hash_ptr memo, node_ptr e, bool positive) {
  KorvuEnv_ptr env = simplify_env_of(ctx);
  NodeMgr_ptr nodes = nodes_of(ctx);
  // Polarity is part of the key because a node below an IFF or XOR is needed both plain and
  // negated. With both results stored, nested equivalences do not double the work at each level.
  node_ptr key =
      NodeMgr_find_node(nodes, CONS, e, positive ? Wff_make_truth(nodes) : Wff_make_falsity(nodes));
  if (auto* hit = static_cast<node_ptr>(find_assoc(memo, key))) return hit;
  auto rec = [&](node_ptr x, bool p) { return mk_nnf(ctx, memo, x, p); };
  auto neg = [&](node_ptr x) { return positive ? x : Wff_make_not(nodes, x); };
  auto AND_ = [&](node_ptr a, node_ptr b) { return Wff_make_and(nodes, a, b); };
  auto OR_ = [&](node_ptr a, node_ptr b) { return Wff_make_or(nodes, a, b); };
  node_ptr r = nullptr;
  const int kind = node_get_type(e);
  switch (kind) {
    // The body is normalized as if positive and any negation stays outside the time operator. NEXT
    // and QE_EXISTS do the same, so the normal form can hold a NOT directly above a quantifier.
    case ATTIME:
      r = neg(NodeMgr_find_node(nodes, ATTIME, rec(car(e), true), cdr(e)));
      break;
    // These kinds count as literals: their operands are not visited, and a negated a < b stays a
    // negation instead of becoming a >= b.
    case ARRAY:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
    case DOT:
    case BIT:
    case QE_BDD:
      r = neg(e);
      break;
    case FALSE:
      r = positive ? e : Wff_make_truth(nodes);
      break;
    case TRUE:
      r = positive ? e : Wff_make_falsity(nodes);
      break;
    case CASE:
    case IFTHENELSE:
      r = rec(expand_case(ctx, e), positive);
      break;
    case AND:
      r = positive ? AND_(rec(car(e), true), rec(cdr(e), true))
                   : OR_(rec(car(e), false), rec(cdr(e), false));
      break;
    case OR:
      r = positive ? OR_(rec(car(e), true), rec(cdr(e), true))
                   : AND_(rec(car(e), false), rec(cdr(e), false));
      break;
    case IMPLIES:
      r = positive ? OR_(rec(car(e), false), rec(cdr(e), true))
                   : AND_(rec(car(e), true), rec(cdr(e), false));
      break;
    case IFF:
    case XNOR:
    case XOR: {
      // Negation swaps the two forms: !(a xor b) has kind XOR and positive false, so equivalence
      // is true and it expands to (!a | b) & (a | !b).
      const bool equivalence = (kind != XOR) == positive;
      node_ptr a = car(e);
      node_ptr b = cdr(e);
      r = equivalence ? AND_(OR_(rec(a, false), rec(b, true)), OR_(rec(a, true), rec(b, false)))
                      : OR_(AND_(rec(a, true), rec(b, false)), AND_(rec(a, false), rec(b, true)));
      break;
    }
    case NOT:
      r = rec(car(e), !positive);
      break;
    case NEXT:
      r = neg(NodeMgr_find_node(nodes, NEXT, rec(car(e), true), nullptr));
      break;
    case QE_EXISTS:
      r = neg(NodeMgr_find_node(nodes, QE_EXISTS, car(e), rec(cdr(e), true)));
      break;
    case ATOM:
      // A Boolean variable is a literal.
      r = neg(e);
      break;
    default:
      qe_error_unsupported(env, "structural_mk_nnf", kind);
  }
  insert_assoc(memo, key, r);
  return r;
}

// ---- conjuncts and disjuncts

void accumulate_conjs(StructuralContext* ctx, std::vector<node_ptr>& out, node_ptr e,
                      bool positive) {
  // Collects the conjuncts left to right without duplicates. A negated OR counts as a conjunction,
  // so !(a | b) yields !a and !b. Looping on the cdr keeps long right-nested chains from deepening
  // the recursion.
  while (e != nullptr) {
    const int kind = node_get_type(e);
    if ((positive && kind == AND) || (!positive && kind == OR)) {
      accumulate_conjs(ctx, out, car(e), positive);
      e = cdr(e);
      continue;
    }
    if (kind == NOT) {
      e = car(e);
      positive = !positive;
      continue;
    }
    node_ptr c = positive ? e : ExprMgr_not(simplify_exprs_of(ctx), e);
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    return;
  }
}

void top_level_operands(node_ptr e, int kind, std::vector<node_ptr>& out,
                        std::unordered_set<node_ptr>& seen) {
  while (e != nullptr && node_get_type(e) == kind) {
    top_level_operands(car(e), kind, out, seen);
    e = cdr(e);
  }
  if (e != nullptr && seen.insert(e).second) out.push_back(e);
}

node_ptr disjunction(StructuralContext* ctx, const std::vector<node_ptr>& parts) {
  // An empty list yields FALSE, the neutral element of OR, so callers may pass a list without
  // members.
  node_ptr acc = ExprMgr_false(simplify_exprs_of(ctx));
  for (node_ptr p : parts) acc = ExprMgr_or(simplify_exprs_of(ctx), acc, p);
  return acc;
}

node_ptr exists_over(StructuralContext* ctx, node_ptr vars, node_ptr body) {
  return NodeMgr_find_node(nodes_of(ctx), QE_EXISTS, vars, body);
}

// The sub-list of vars whose members are in set, in decreasing node
// identity.
node_ptr vars_in(StructuralContext* ctx, Set_t candidates, Set_t q) {
  std::vector<node_ptr> vs;
  for (Set_Iterator_t it = Set_GetFirstIter(candidates); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr v = static_cast<node_ptr>(Set_GetMember(candidates, it));
    if (Set_IsMember(q, v)) vs.push_back(v);
  }
  // A fixed order makes equal sets give the same hash-consed list, and thus the same QE_EXISTS
  // node for the same body, which tables keyed by node depend on. The list is consed from its last
  // element backwards.
  std::sort(vs.begin(), vs.end(), std::greater<node_ptr>());
  node_ptr list = nullptr;
  for (auto it = vs.rbegin(); it != vs.rend(); ++it) {
    list = NodeMgr_find_node(nodes_of(ctx), CONS, *it, list);
  }
  return list;
}

// ---- inlining

node_ptr inline_recur(StructuralContext* ctx, node_ptr e) {
  // Descends through top-level ORs only. A conjunction or a quantified formula is handed to the
  // inliner, and any other kind is returned unchanged.
  const int kind = node_get_type(e);
  ExprMgr_ptr exprs = simplify_exprs_of(ctx);
  SymbTable_ptr st = st_of(ctx);
  if (kind == OR) return ExprMgr_or(exprs, inline_recur(ctx, car(e)), inline_recur(ctx, cdr(e)));
  if (kind != AND && kind != QE_EXISTS) return e;
  SexpInliner_ptr inliner =
      SexpInliner_create(st, static_cast<uint64_t>(ctx->options.inlining_value));
  node_ptr result;
  if (kind == AND) {
    InlineRes_ptr res = SexpInliner_inline(inliner, e, nullptr);
    result = InlineRes_get_result(res);
    InlineRes_destroy(res);
  } else {
    InlineRes_ptr res = SexpInliner_inline(inliner, cdr(e), nullptr);
    Set_t bound = structural_bound_vars(car(e));
    std::unordered_map<node_ptr, node_ptr> definitions;
    Set_t eqs = InlineRes_get_equivalences(res);
    for (Set_Iterator_t it = Set_GetFirstIter(eqs); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      node_ptr eq = static_cast<node_ptr>(Set_GetMember(eqs, it));
      // Indexed by the variable on the left of the equality, so that the definitions still needed
      // can be looked up below.
      definitions[car(eq)] = ExprMgr_simplify(exprs, st, eq);
    }
    std::vector<node_ptr> work;
    std::unordered_set<node_ptr> done;
    // Inlining has replaced the defined variables in the body. For a bound one the definition may
    // go, but for a free one it is still a constraint on the result, so the search for definitions
    // to keep starts there.
    for (auto& [var, eq] : definitions) {
      if (!Set_IsMember(bound, var)) work.push_back(var);
    }
    node_ptr kept = ExprMgr_true(exprs);
    while (!work.empty()) {
      node_ptr v = work.back();
      work.pop_back();
      auto d = definitions.find(v);
      // Variables without a definition are skipped, and done stops cycles and repeats. With x and
      // y bound and the definitions a = x + 1, x = b and y = c, the search keeps a = x + 1, then x
      // = b because the first reads x, and drops y = c.
      if (d == definitions.end() || !done.insert(v).second) continue;
      kept = ExprMgr_and(exprs, kept, d->second);
      Set_t deps =
          Formula_GetDependenciesByType(st, d->second, nullptr, DEPENDENCY_FILTER_ALL_VARS, true);
      for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it);
           it = Set_GetNextIter(it)) {
        node_ptr dep = static_cast<node_ptr>(Set_GetMember(deps, it));
        if (done.count(dep) == 0) work.push_back(dep);
      }
      Set_ReleaseSet(deps);
    }
    Set_ReleaseSet(bound);
    result = exists_over(ctx, car(e),
                         ExprMgr_and(exprs, InlineRes_get_inlined_expr(res),
                                     ExprMgr_and(exprs, InlineRes_get_invariant_expr(res), kept)));
    InlineRes_destroy(res);
  }
  SexpInliner_destroy(inliner);
  return result;
}

bool has_or_conjunct(node_ptr e) {
  // Looks through nested ANDs for an operand that is an OR, the condition under which distributing
  // can split the body.
  while (e != nullptr && node_get_type(e) == AND) {
    if (has_or_conjunct(car(e))) return true;
    e = cdr(e);
  }
  return e != nullptr && node_get_type(e) == OR;
}

// One pass of the low-level simplification; changed tells whether it did
// anything.
node_ptr ll_pass(StructuralContext* ctx, node_ptr b, bool* changed);

// Applies at most one of three rewrites, in this order: split a disjunction, distribute to
// disjunctive form, separate clusters. It does not descend into the body. Without a match b comes
// back and changed is left alone.
node_ptr ll_exists(StructuralContext* ctx, node_ptr b, bool* changed) {
  node_ptr vars = car(b);
  node_ptr body = cdr(b);
  Set_t q = structural_bound_vars(vars);
  ExprMgr_ptr exprs = simplify_exprs_of(ctx);
  node_ptr result = b;
  if (node_get_type(body) == OR) {
    std::vector<node_ptr> all;
    std::unordered_set<node_ptr> seen;
    top_level_operands(body, OR, all, seen);
    std::vector<node_ptr> with;
    std::vector<node_ptr> without;
    // exists x. (a | p(x)) equals a | exists x. p(x), so disjuncts without quantified variables
    // move out of the quantifier.
    for (node_ptr d : all) (mentions_any(ctx, d, q) ? with : without).push_back(d);
    // If every disjunct mentions a quantified variable there is nothing to move; reporting a
    // change then would keep the caller's loop running forever.
    if (!without.empty()) {
      result = ExprMgr_or(exprs, disjunction(ctx, without),
                          exists_over(ctx, vars, disjunction(ctx, with)));
      *changed = true;
    }
  } else if (ctx->options.dnf && has_or_conjunct(body)) {
    std::vector<node_ptr> conjuncts;
    std::unordered_set<node_ptr> seen;
    top_level_operands(body, AND, conjuncts, seen);
    // Conjuncts that are not disjunctions are gathered in k, which becomes the common start of
    // every cube.
    node_ptr k = ExprMgr_true(exprs);
    std::vector<std::vector<node_ptr>> lists;
    for (node_ptr c : conjuncts) {
      if (node_get_type(c) == OR) {
        std::vector<node_ptr> ds;
        std::unordered_set<node_ptr> dseen;
        top_level_operands(c, OR, ds, dseen);
        lists.push_back(ds);
      } else {
        k = ExprMgr_and(exprs, k, c);
      }
    }
    // Builds the cross product of the disjunctions, so sizes multiply: k & (a | b) & (c | d) gives
    // four cubes, and ORs with 3 and 4 operands give twelve. A cube may still hold an OR nested
    // inside a disjunct, which a later pass splits.
    std::vector<node_ptr> cubes{k};
    for (const auto& ds : lists) {
      std::vector<node_ptr> next;
      for (node_ptr cube : cubes) {
        for (node_ptr d : ds) next.push_back(ExprMgr_and(exprs, cube, d));
      }
      cubes = next;
    }
    std::vector<node_ptr> free_cubes;
    std::vector<node_ptr> bound_cubes;
    for (node_ptr cube : cubes) {
      // exists distributes over OR, so each cube gets its own quantifier, and cubes without
      // quantified variables need none.
      if (mentions_any(ctx, cube, q)) {
        bound_cubes.push_back(exists_over(ctx, vars, cube));
      } else {
        free_cubes.push_back(cube);
      }
    }
    result = ExprMgr_or(exprs, disjunction(ctx, free_cubes), disjunction(ctx, bound_cubes));
    *changed = true;
  } else if (ctx->options.analyze_conjuncts && node_get_type(body) == AND &&
             ExprIsQuantifierFree(body) && !ctx->simplified[b]) {
    std::vector<node_ptr> parts = Structural_Add_indep_conjs(ctx, q, body);
    node_ptr acc = parts.front();
    std::vector<node_ptr> clusters(parts.begin() + 1, parts.end());
    // remove_easiest takes the first of equally small clusters, so sorting by node identity
    // settles ties regardless of the order in which the clusters were found.
    std::sort(clusters.begin(), clusters.end());
    while (!clusters.empty()) {
      node_ptr c = remove_easiest(ctx, clusters);
      // Each cluster is quantified over its own variables only: exists x, y. (p(x) & r(y) & s)
      // becomes s & exists x. p(x) & exists y. r(y).
      acc = ExprMgr_and(exprs, acc,
                        exists_over(ctx, vars_in(ctx, StructuralContext_occurring(ctx, c), q), c));
    }
    ctx->simplified[b] = true;
    // A body that is already a single cluster can be rebuilt as b itself. That must not count as a
    // change, or the passes would not end.
    if (acc != b) *changed = true;
    result = acc;
  }
  Set_ReleaseSet(q);
  return result;
}

node_ptr ll_pass(StructuralContext* ctx, node_ptr b, bool* changed) {
  if (b == nullptr || node_is_terminal(b) || node_get_type(b) == QE_BDD) return b;
  if (node_get_type(b) == QE_EXISTS) return ll_exists(ctx, b, changed);
  // The mark says that an earlier pass found nothing to do below this node, so shared subformulas
  // are not walked again.
  if (ctx->simplified[b]) return b;
  // Kept apart from changed, which a sibling may already have set: the mark below must depend on
  // this node's own operands alone.
  bool inner = false;
  node_ptr l = ll_pass(ctx, car(b), &inner);
  node_ptr r = ll_pass(ctx, cdr(b), &inner);
  node_ptr result = inner ? resolve(ctx, node_get_type(b), l, r) : b;
  if (result != b) *changed = true;
  if (!inner) ctx->simplified[b] = true;
  return result;
}

}  // namespace

bool ExprIsQuantifierFree(node_ptr e) {
  if (e == nullptr || node_is_terminal(e)) return true;
  if (node_get_type(e) == QE_EXISTS) return false;
  // Tested before the operands are visited, because a BDD leaf holds a BDD reference and not a
  // subexpression to walk.
  if (node_get_type(e) == QE_BDD) return true;
  return ExprIsQuantifierFree(car(e)) && ExprIsQuantifierFree(cdr(e));
}

// Outside quantifiers this only rebuilds the formula from its simplified operands. At a QE_EXISTS
// it rewrites the body by substitution until nothing changes, without simplifying quantifiers
// nested inside that body on their own.
node_ptr Structural_Simplify(StructuralContext* ctx, node_ptr e) {
  if (e == nullptr || node_is_terminal(e) || node_get_type(e) == QE_BDD) return e;
  const int kind = node_get_type(e);
  if (kind != QE_EXISTS) {
    if (qe_kind_is_bounded_ctl(kind)) {
      return NodeMgr_find_node(nodes_of(ctx), kind, Structural_Simplify(ctx, car(e)), cdr(e));
    }
    return resolve(ctx, kind, Structural_Simplify(ctx, car(e)), Structural_Simplify(ctx, cdr(e)));
  }
  ExprMgr_ptr exprs = simplify_exprs_of(ctx);
  Set_t q = structural_bound_vars(car(e));
  node_ptr r = cdr(e);
  node_ptr kept = ExprMgr_true(exprs);
  // The option does not change inside the loop, so the breaks are the way out. Variable
  // definitions are used up first; only when none is left are whole subexpressions replaced. Each
  // variable step removes one variable from r, so these steps come to an end.
  while (ctx->options.inlining) {
    Candidate c;
    find_best_varsubst(ctx, q, r, &c, true);
    if (c.score != INT_MIN) {
      NodeMap map{{c.var, c.value}};
      r = substitute_recur(ctx, r, map);
      // The substitution also rewrites the defining conjunct and so erases what it said about the
      // variable. For a quantified variable that is the aim; for a free one the definition is
      // saved in kept, outside the quantifier.
      if (!Set_IsMember(q, c.var)) {
        node_ptr def = c.kind == EQUAL ? ExprMgr_equal(exprs, c.var, c.value, st_of(ctx))
                                       : ExprMgr_iff(exprs, c.var, c.value);
        kept = ExprMgr_and(exprs, kept, def);
      }
      continue;
    }
    NodeMap map;
    node_ptr skeleton = find_substitutable_subexprs(ctx, q, r, map, true);
    if (skeleton == nullptr) break;
    node_ptr next = substitute_marked_recur(ctx, skeleton, map);
    // Nodes are hash-consed, so pointer equality shows that the pass had no effect, as when only
    // the defining occurrences are left.
    if (next == r) break;
    r = next;
  }
  // The quantifier is needed only if one of its variables is left. In exists x. (x = y + 1 & x <
  // 5), replacing x by y + 1 removes it altogether.
  if (mentions_any(ctx, r, q)) r = exists_over(ctx, car(e), r);
  Set_ReleaseSet(q);
  return ExprMgr_and(exprs, kept, r);
}

node_ptr structuralWff2Nnf(StructuralContext* ctx, node_ptr e) {
  // Hash-consed nodes keep their normal form across contexts.
  hash_ptr memo = KorvuEnv_get_handled_hash_ptr(simplify_env_of(ctx), "___structural_NNF_hash___");
  return mk_nnf(ctx, memo, e, true);
}

std::vector<node_ptr> Structural_Add_indep_conjs(StructuralContext* ctx, Set_t q,
                                                 node_ptr formula) {
  std::vector<node_ptr> c;
  accumulate_conjs(ctx, c, formula, true);
  ExprMgr_ptr exprs = simplify_exprs_of(ctx);
  node_ptr free = ExprMgr_true(exprs);
  std::vector<node_ptr> out;
  // Going backwards, each conjunct is merged into the nearest earlier one that shares a quantified
  // variable. The merged conjunct is visited later with the variables of both, which links chains.
  // With p(x,y), r(z), s(y), t(x), first t and then s join p, and the clusters are r(z) and p & t
  // & s.
  for (int k = static_cast<int>(c.size()) - 1; k >= 0; --k) {
    // The occurring set is frozen and belongs to the context, so the intersection works on a copy,
    // which is released at the end of each round.
    Set_t vars = Set_Copy(StructuralContext_occurring(ctx, c[k]));
    vars = Set_Intersection(vars, q);
    if (Set_IsEmpty(vars)) {
      free = ExprMgr_and(exprs, free, c[k]);
    } else {
      int j = k - 1;
      while (j >= 0 && !mentions_any(ctx, c[j], vars)) --j;
      if (j >= 0) {
        c[j] = ExprMgr_and(exprs, c[j], c[k]);
      } else {
        out.push_back(c[k]);
      }
    }
    Set_ReleaseSet(vars);
  }
  out.insert(out.begin(), free);
  return out;
}

node_ptr remove_easiest(StructuralContext* ctx, std::vector<node_ptr>& list) {
  // The list must not be empty, since best is dereferenced without a check. The size counts all
  // variables of an entry, free ones included, and the first of equals wins.
  auto best = list.begin();
  int fewest = INT_MAX;
  for (auto it = list.begin(); it != list.end(); ++it) {
    const int n = Set_GiveCardinality(StructuralContext_occurring(ctx, *it));
    if (n < fewest) {
      fewest = n;
      best = it;
    }
  }
  node_ptr e = *best;
  list.erase(best);
  return e;
}

std::vector<node_ptr> ExtractTopLevelDisjuncts(StructuralContext* ctx, node_ptr disjunction_) {
  std::vector<node_ptr> all;
  std::unordered_set<node_ptr> seen;
  top_level_operands(disjunction_, OR, all, seen);
  std::vector<node_ptr> free;
  // Slot 0 is reserved for the merged quantifier-free part, which is FALSE if there is none, so
  // callers can rely on its position.
  std::vector<node_ptr> out{nullptr};
  for (node_ptr d : all) (ExprIsQuantifierFree(d) ? free : out).push_back(d);
  out[0] = disjunction(ctx, free);
  return out;
}

node_ptr Structural_LL_Simplify(StructuralContext* ctx, node_ptr formula) {
  if (formula == nullptr) return nullptr;
  // The order matters: the later steps look for AND, OR and QE_EXISTS, so the normal form must
  // first expand implications, equivalences and cases.
  node_ptr b = StructuralContext_next_to_leaves(ctx, formula, false);
  b = reduce(ctx, b);
  b = structuralWff2Nnf(ctx, b);
  if (ctx->options.inlining) b = inline_recur(ctx, b);
  b = Structural_Simplify(ctx, b);
  if (ctx->simplified[b] || ExprIsQuantifierFree(b) || node_is_terminal(b)) return b;
  // Passes repeat because one rewrite can enable another: once a free disjunct has moved out, the
  // remaining body may be a conjunction that splits into clusters.
  for (;;) {
    bool changed = false;
    node_ptr next = ll_pass(ctx, b, &changed);
    b = next;
    if (!changed) break;
  }
  // Marks the final formula, so that a later call whose first steps arrive at this node returns
  // before the passes.
  ctx->simplified[b] = true;
  return b;
}
