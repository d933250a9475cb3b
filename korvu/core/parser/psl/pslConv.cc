// PSL to core conversion: replicator expansion, SERE removal and the LTL and
// CTL translations onto the core temporal kinds.

#include <cstdio>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"

namespace {

// ---------------------------------------------------------------------------
// Replicators

typedef std::vector<PslNode_ptr> ActiveIds;

// Substitutes value for every occurrence of id and builds new nodes on the way up, so the shared
// input tree is never modified. A nested replicator node is returned whole, which keeps its own id
// and value set out of the substitution, while the property beside it is still walked.
PslNode_ptr replace_id(NodeMgr_ptr nm, PslNode_ptr e, PslNode_ptr id, PslNode_ptr value) {
  if (e == nullptr || psl_node_is_replicator(e)) return e;
  if (node_get_type(e) == node_get_type(id) && psl_node_is_id(e) && psl_node_is_id_equal(e, id)) {
    return value;
  }
  const int kind = node_get_type(e);
  // A DOT is not descended into, so a component of a qualified name that happens to equal the id
  // stays as it is.
  if (kind == ATOM || kind == DOT || psl_node_is_leaf(e)) return e;
  return psl_new_node(nm, kind, replace_id(nm, car(e), id, value),
                      replace_id(nm, cdr(e), id, value));
}

// Replaces each replicated property by its instances, joined with the replicator's operator. The
// outer id is substituted first and the joined result is walked again, so inner replicators are
// expanded once per outer value. With AND and the values 1 and 2, p(i) becomes p(1) AND p(2). An
// empty value set yields null.
PslNode_ptr expand_replicators(KorvuEnv_ptr env, PslNode_ptr e, ActiveIds& active) {
  if (e == nullptr || psl_node_is_leaf(e)) return e;
  NodeMgr_ptr nm = node_env_node_mgr(env);
  if (!psl_node_is_repl_prop(e)) {
    return psl_new_node(nm, node_get_type(e), expand_replicators(env, car(e), active),
                        expand_replicators(env, cdr(e), active));
  }
  PslNode_ptr rep = psl_node_repl_prop_get_replicator(e);
  PslNode_ptr prop = psl_node_repl_prop_get_property(e);
  PslNode_ptr id = psl_node_get_replicator_id(rep);
  // active holds the ids of the replicators enclosing this one. Reusing one of them is an error,
  // since the outer substitution has already run through the inner property. The kinds are
  // compared first so that only ids of the same kind reach the equality test.
  for (PslNode_ptr other : active) {
    if (node_get_type(other) == node_get_type(id) && psl_node_is_id_equal(other, id)) {
      ErrorMgr_error_psl_repeated_replicator_id(node_env_error_mgr(env));
    }
  }
  const int join = psl_node_get_replicator_join_op(rep);
  node_ptr values = psl_node_get_replicator_normalized_value_set(env, rep);
  PslNode_ptr result = nullptr;
  // The value list is consumed here: each cell is freed once its car has been used and its cdr
  // saved, so the list must not be read afterwards. Instances nest to the left, as in ((v1 op v2)
  // op v3).
  while (values != nullptr) {
    PslNode_ptr instance = replace_id(nm, prop, id, car(values));
    result = result == nullptr ? instance : psl_new_node(nm, join, result, instance);
    node_ptr next = cdr(values);
    NodeMgr_free_node(nm, values);
    values = next;
  }
  // The id is active only while its own instances are walked. Push and pop must stay paired, or a
  // sibling replicator that uses the same id would be reported as a repeat.
  active.push_back(id);
  result = expand_replicators(env, result, active);
  active.pop_back();
  return result;
}

// ---------------------------------------------------------------------------
// SERE removal

PslNode_ptr braces(NodeMgr_ptr nm, PslNode_ptr e) {
  return psl_new_node(nm, PSL_SERE, e, nullptr);
}
// Null stands for the empty sequence, so results of drop_first and drop_last can be passed in
// without a check.
PslNode_ptr concat(NodeMgr_ptr nm, PslNode_ptr a, PslNode_ptr b) {
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  return psl_node_make_sere_concat(nm, a, b);
}
PslNode_ptr compound_or(NodeMgr_ptr nm, PslNode_ptr a, PslNode_ptr b) {
  return psl_node_make_sere_compound(nm, a, OR, b);
}
PslNode_ptr strip(PslNode_ptr e) {
  return psl_node_sere_propositional_get_expr(e);
}
bool is_leafish(PslNode_ptr e) {
  return e == nullptr || psl_node_is_leaf(e) || psl_node_is_id(e);
}

// Stands for one or more steps of b with a place for whatever follows. fill_holes later adds the
// continuation k to the right operand, giving b until! (b AND k), so k starts on the last b step.
// Left unfilled, b until! b holds exactly when b holds now.
PslNode_ptr until_hole(NodeMgr_ptr nm, PslNode_ptr b) {
  return psl_new_node(nm, PSL_UNTILBANG, b, b);
}
// Stands for one or more arbitrary steps. The null operand marks it as unfilled; fill_holes
// recognises it by that null and puts the continuation there.
PslNode_ptr eventually_hole(NodeMgr_ptr nm) {
  return psl_new_node(nm, PSL_EVENTUALLYBANG, nullptr, nullptr);
}

// True for [*] and b[*] without a count, the forms that may also match no step at all. Counted
// stars are the business of expand_counts.
bool is_free_star(PslNode_ptr e) {
  e = strip(e);
  return psl_node_sere_is_star(e) && psl_node_sere_star_get_count(e) == nullptr;
}

// The operand of a [*] or [+] repetition, braces removed, when it is
// propositional.
PslNode_ptr propositional_operand(PslNode_ptr e) {
  PslNode_ptr operand = psl_node_sere_repeated_get_expr(strip(e));
  return operand != nullptr && PslNode_is_propositional(operand) ? operand : nullptr;
}

// Unrolls a repetition with a literal count into a concatenation nested to the right: p[*3]
// becomes p ; (p ; p), with the same p node shared by all places. Braces around anything that is
// not propositional are dropped along the way.
PslNode_ptr expand_counts(NodeMgr_ptr nm, PslNode_ptr e) {
  if (is_leafish(e) || psl_node_sere_is_propositional(e)) return e;
  const int kind = node_get_type(e);
  if (kind == PSL_SERE) return expand_counts(nm, car(e));
  if (kind == PSL_SEREREPEATED) {
    // A count that is not a plain number, such as a range, leaves the repetition untouched.
    if (!psl_node_sere_is_star_count(e) || !psl_node_is_number(cdr(e))) return e;
    const int n = psl_node_number_get_value(cdr(e));
    // Zero or less cannot be written as a concatenation, so the repetition node is kept.
    if (n <= 0) {
      return psl_new_node(nm, kind, expand_counts(nm, car(e)), expand_counts(nm, cdr(e)));
    }
    PslNode_ptr r = psl_node_sere_star_get_starred(e);
    // A bare [*n] has no operand; each of its steps is {TRUE}.
    r = r == nullptr ? braces(nm, psl_node_make_true(nm)) : expand_counts(nm, r);
    PslNode_ptr result = r;
    for (int i = 1; i < n; ++i) result = psl_node_make_sere_concat(nm, r, result);
    return result;
  }
  return psl_new_node(nm, kind, expand_counts(nm, car(e)), expand_counts(nm, cdr(e)));
}

// Removes stars that have no count. top means that nothing follows e, so a star at its end may
// match the empty word and be dropped. Elsewhere the star becomes a choice between no step and one
// or more steps, the latter written as a hole. flag is set on a rewrite and never cleared here.
PslNode_ptr remove_star(NodeMgr_ptr nm, PslNode_ptr e, bool top, bool* flag) {
  if (is_leafish(e)) return e;
  if (top) {
    // Peels trailing stars one at a time: (a ; b[*]) ; c[*] loses c[*], then b[*], and leaves a.
    // If e itself is a star, nothing remains and null is returned.
    for (;;) {
      PslNode_ptr s = strip(e);
      if (is_free_star(s)) {
        *flag = true;
        return nullptr;
      }
      if (!psl_node_sere_is_concat(e) || !is_free_star(psl_node_sere_concat_get_right(e))) break;
      e = psl_node_sere_concat_get_left(e);
      *flag = true;
    }
  }
  if (psl_node_sere_is_concat(e)) {
    PslNode_ptr a = psl_node_sere_concat_get_left(e);
    PslNode_ptr c = psl_node_sere_concat_get_right(e);
    if (psl_node_sere_is_standalone_star(strip(c))) {
      PslNode_ptr a1 = remove_star(nm, a, false, flag);
      *flag = true;
      // For a ; [*] the result is a, or a followed by an eventually hole. Since a1 is used in both
      // alternatives, its node is shared between them.
      return compound_or(nm, a1, concat(nm, a1, braces(nm, eventually_hole(nm))));
    }
    // An until can repeat only a condition on a single step, so a star over a longer sequence does
    // not take this branch.
    if (is_free_star(c) && propositional_operand(c) != nullptr) {
      PslNode_ptr a1 = remove_star(nm, a, false, flag);
      *flag = true;
      return compound_or(nm, a1,
                         concat(nm, a1, braces(nm, until_hole(nm, propositional_operand(c)))));
    }
    if (psl_node_sere_is_standalone_star(strip(a))) {
      PslNode_ptr c1 = remove_star(nm, c, false, flag);
      *flag = true;
      // The mirror case: [*] ; c becomes c alone, or an eventually hole followed by c. Here c is
      // what will fill the hole.
      return compound_or(nm, c1, concat(nm, braces(nm, eventually_hole(nm)), c1));
    }
    if (is_free_star(a) && propositional_operand(a) != nullptr) {
      PslNode_ptr c1 = remove_star(nm, c, false, flag);
      *flag = true;
      return compound_or(nm, c1,
                         concat(nm, braces(nm, until_hole(nm, propositional_operand(a))), c1));
    }
  }
  const int kind = node_get_type(e);
  // The left side of a concatenation or fusion is followed by the right side, so it is never at
  // the end. Other nodes pass top on to both children.
  const bool left_top = top && kind != PSL_SERECONCAT && kind != PSL_SEREFUSION;
  PslNode_ptr left = remove_star(nm, car(e), left_top, flag);
  PslNode_ptr right = remove_star(nm, cdr(e), top, flag);
  // A compound keeps its operator node in car, with both operands below that node, which is why
  // they are read from left and not from left and right.
  if (kind == PSL_SERECOMPOUND && left != nullptr) {
    PslNode_ptr a = car(left);
    PslNode_ptr b = cdr(left);
    if (a == nullptr) return b;
    if (b == nullptr) return a;
  }
  return psl_new_node(nm, kind, left, right);
}

// Removes [+] in the same manner as remove_star, with top again meaning that nothing follows. No
// union is needed, because a plus takes at least one step. It has no flag, as PslNode_remove_sere
// runs it just once.
PslNode_ptr remove_plus(NodeMgr_ptr nm, PslNode_ptr e, bool top) {
  if (is_leafish(e)) return e;
  PslNode_ptr truth = braces(nm, psl_node_make_true(nm));
  if (top) {
    // At the end of the formula, [+] asks only that one more step exists, so {TRUE} is enough.
    if (psl_node_sere_is_standalone_plus(strip(e))) return truth;
    if (psl_node_sere_is_concat(e) &&
        psl_node_sere_is_standalone_plus(strip(psl_node_sere_concat_get_right(e)))) {
      e = concat(nm, psl_node_sere_concat_get_left(e), truth);
    }
  }
  if (psl_node_sere_is_plus(e)) {
    PslNode_ptr b = psl_node_sere_repeated_get_expr(e);
    if (b == nullptr) return top ? truth : braces(nm, eventually_hole(nm));
    return braces(nm, until_hole(nm, b));
  }
  const int kind = node_get_type(e);
  const bool left_top = top && kind != PSL_SERECONCAT && kind != PSL_SEREFUSION;
  return psl_new_node(nm, kind, remove_plus(nm, car(e), left_top), remove_plus(nm, cdr(e), top));
}

PslNode_ptr distribute_or(NodeMgr_ptr nm, PslNode_ptr e, bool* flag);

// The alternatives of a premise: its unions distributed over
// concatenation, fusion, & and && until none is left inside, then split.
void premise_alternatives(NodeMgr_ptr nm, PslNode_ptr p, std::vector<PslNode_ptr>* out) {
  // distribute_or moves a union up one level per visit, so it is repeated until a pass changes
  // nothing.
  for (bool changed = true; changed;) {
    changed = false;
    p = distribute_or(nm, p, &changed);
  }
  std::vector<PslNode_ptr> todo{p};
  // The right operand is pushed before the left, so the left is popped first and the alternatives
  // come out in source order. o looks through nested braces to find a union, while d keeps the
  // braces for the output.
  while (!todo.empty()) {
    PslNode_ptr d = todo.back();
    todo.pop_back();
    PslNode_ptr o = d;
    while (node_get_type(o) == PSL_SERE && psl_node_is_sere(car(o))) o = car(o);
    if (psl_node_sere_is_or(o)) {
      todo.push_back(psl_node_sere_compound_get_right(o));
      todo.push_back(psl_node_sere_compound_get_left(o));
    } else {
      out->push_back(d);
    }
  }
}

// Rewrites an implication with premise p and consequence c as NOT p OR (p joined to c). For a
// premise {a} | {b} under the non-overlapping form, the result is (NOT a OR a ; c) AND (NOT b OR b
// ; c). The consequence is rewritten first, as it may hold implications of its own.
PslNode_ptr remove_suffix(NodeMgr_ptr nm, PslNode_ptr e) {
  if (is_leafish(e) || psl_node_sere_is_propositional(e)) return e;
  if (psl_node_is_suffix_implication(e)) {
    PslNode_ptr c = remove_suffix(nm, psl_node_suffix_implication_get_consequence(e));
    // Concatenation and fusion take SEREs as operands, so a plain formula is wrapped in braces.
    if (!psl_node_is_sere(c)) c = braces(nm, c);
    // With PSL_PIPEMINUSGT the consequence starts on the last step of the premise, hence fusion.
    // Otherwise it starts one step later, hence concatenation.
    const int join = node_get_type(e) == PSL_PIPEMINUSGT ? PSL_SEREFUSION : PSL_SERECONCAT;
    // "Not p, or p followed by c" asks c after some match of p only; every
    // match must be followed by c. An alternative of a union has its own
    // matches, so each one gets its own implication and they are conjoined
    // (one alternative of fixed length has one match where it starts).
    std::vector<PslNode_ptr> alternatives;
    premise_alternatives(nm, psl_node_suffix_implication_get_premise(e), &alternatives);
    PslNode_ptr res = nullptr;
    for (PslNode_ptr p : alternatives) {
      PslNode_ptr one =
          psl_new_node(nm, OR, psl_new_node(nm, NOT, p, nullptr), psl_new_node(nm, join, p, c));
      res = res == nullptr ? one : psl_new_node(nm, AND, res, one);
    }
    return res;
  }
  return psl_new_node(nm, node_get_type(e), remove_suffix(nm, car(e)), remove_suffix(nm, cdr(e)));
}

// Merges two one-step SEREs into a single step on which both conditions hold: {a} and {b} give {a
// AND b}. The braces come off first so that the AND joins the bare conditions.
PslNode_ptr braced_and(NodeMgr_ptr nm, PslNode_ptr a, PslNode_ptr b) {
  return braces(nm, psl_new_node(nm, AND, strip(a), strip(b)));
}

PslNode_ptr first_of(PslNode_ptr s) {
  return psl_node_sere_concat_get_leftmost(s);
}
PslNode_ptr last_of(PslNode_ptr s) {
  return psl_node_sere_concat_get_rightmost(s);
}

// The concatenation without the element first_of (resp. last_of) names;
// null when s is that element alone. The element is taken off by its
// position: the same element may stand elsewhere in s (TRUE ; !p ; TRUE),
// and removing it by value took off the wrong one.
PslNode_ptr drop_first(NodeMgr_ptr nm, PslNode_ptr s) {
  if (!psl_node_sere_is_concat(s)) return nullptr;
  // Goes down the left spine, where the first element sits. For (a ; b) ; c the inner call drops a
  // and returns b, and the result is b ; c.
  return concat(nm, drop_first(nm, psl_node_sere_concat_get_left(s)),
                psl_node_sere_concat_get_right(s));
}
PslNode_ptr drop_last(NodeMgr_ptr nm, PslNode_ptr s) {
  if (!psl_node_sere_is_concat(s)) return nullptr;
  return concat(nm, psl_node_sere_concat_get_left(s),
                drop_last(nm, psl_node_sere_concat_get_right(s)));
}

// The shape shared by the rewriting passes. A pass sets the flag when it rewrites something and
// never clears it, so the caller resets it before each round.
typedef PslNode_ptr (*Rewrite)(NodeMgr_ptr nm, PslNode_ptr e, bool* flag);

// Applies a pass to both children and always allocates through psl_new_node. Whether anything
// changed is therefore read from the flag.
PslNode_ptr rebuild(NodeMgr_ptr nm, PslNode_ptr e, bool* flag, Rewrite rewrite) {
  return psl_new_node(nm, node_get_type(e), rewrite(nm, car(e), flag), rewrite(nm, cdr(e), flag));
}

// Both sides of a compound made of a braced propositional or a holes-free
// concatenation.
bool simple_side(PslNode_ptr s) {
  return psl_node_sere_is_propositional(s) || psl_node_sere_is_concat_holes_free(s);
}

// Removes &, where the operands start together but may end at different times. Steps are merged
// pairwise and the rest of the longer side is kept: {a ; b} & {c} becomes {a AND c} ; b.
PslNode_ptr remove_and(NodeMgr_ptr nm, PslNode_ptr e, bool* flag) {
  if (is_leafish(e) || psl_node_sere_is_propositional(e)) return e;
  if (!(psl_node_is_sere_compound_binary(e) && node_get_type(car(e)) == AND)) {
    return rebuild(nm, e, flag, remove_and);
  }
  PslNode_ptr a = psl_node_sere_compound_get_left(e);
  PslNode_ptr b = psl_node_sere_compound_get_right(e);
  if (simple_side(a) && simple_side(b)) {
    const bool pa = psl_node_sere_is_propositional(a);
    const bool pb = psl_node_sere_is_propositional(b);
    *flag = true;
    if (pa && pb) return braced_and(nm, a, b);
    if (!pa && !pb) {
      // Both sides have at least two elements here, so neither drop_first returns null. Each
      // recursion shortens both sides by one step, which ends it.
      PslNode_ptr rest = psl_node_make_sere_compound(nm, drop_first(nm, a), AND, drop_first(nm, b));
      return concat(nm, braced_and(nm, first_of(a), first_of(b)), remove_and(nm, rest, flag));
    }
    if (pa) return concat(nm, braced_and(nm, a, first_of(b)), drop_first(nm, b));
    return concat(nm, braced_and(nm, first_of(a), b), drop_first(nm, a));
  }
  // A local flag is needed because the caller's may already be true from another part of the tree.
  // Retrying on that one would recurse without end when these operands did not change.
  bool changed = false;
  PslNode_ptr a1 = remove_and(nm, a, &changed);
  PslNode_ptr b1 = remove_and(nm, b, &changed);
  // Operands that are still not simple, for example a union, are left for distribute_or. The flag
  // stays unset so that this node alone does not keep the caller's loop running.
  if (!changed) return e;
  *flag = true;
  return remove_and(nm, psl_node_make_sere_compound(nm, a1, AND, b1), flag);
}

// Removes &&, where both operands must also end together. It proceeds like remove_and, except that
// unequal lengths have no match: {a ; b} && {c} becomes {FALSE}.
PslNode_ptr remove_2amp(NodeMgr_ptr nm, PslNode_ptr e, bool* flag) {
  if (is_leafish(e) || psl_node_sere_is_propositional(e)) return e;
  if (!psl_node_sere_is_2ampersand(e)) return rebuild(nm, e, flag, remove_2amp);
  PslNode_ptr a = psl_node_sere_compound_get_left(e);
  PslNode_ptr b = psl_node_sere_compound_get_right(e);
  if (psl_node_is_false(a) || psl_node_is_false(b)) UTIL_REACHED_INVALID_CODE();
  if (simple_side(a) && simple_side(b)) {
    const bool pa = psl_node_sere_is_propositional(a);
    const bool pb = psl_node_sere_is_propositional(b);
    *flag = true;
    if (pa && pb) return braced_and(nm, a, b);
    // One side takes a single step and the other at least two, so they can never end together.
    if (pa != pb) return braces(nm, psl_node_make_false(nm));
    PslNode_ptr rest = psl_node_make_sere_2ampersand(nm, drop_first(nm, a), drop_first(nm, b));
    return concat(nm, braced_and(nm, first_of(a), first_of(b)), remove_2amp(nm, rest, flag));
  }
  bool changed = false;
  PslNode_ptr a1 = remove_2amp(nm, a, &changed);
  PslNode_ptr b1 = remove_2amp(nm, b, &changed);
  if (!changed) return e;
  *flag = true;
  return remove_2amp(nm, psl_node_make_sere_2ampersand(nm, a1, b1), flag);
}

// Removes a fusion, whose operands share one step: the last of a and the first of b. {a ; b} : {c
// ; d} becomes a ; {b AND c} ; d. Inner fusions are removed first, so that the ends being merged
// are single steps.
PslNode_ptr remove_fusion(NodeMgr_ptr nm, PslNode_ptr e, bool* flag) {
  if (is_leafish(e) || psl_node_sere_is_propositional(e)) return e;
  // A fusion containing holes is kept as it is; sequence_to_ltl translates it later by passing the
  // continuation on without a next.
  if (!psl_node_sere_is_fusion(e) || !psl_node_sere_is_concat_fusion_holes_free(e)) {
    return rebuild(nm, e, flag, remove_fusion);
  }
  PslNode_ptr a = psl_node_sere_fusion_get_left(e);
  PslNode_ptr b = psl_node_sere_fusion_get_right(e);
  const bool pa = psl_node_sere_is_propositional(a);
  const bool pb = psl_node_sere_is_propositional(b);
  *flag = true;
  if (pa && pb) return braced_and(nm, a, b);
  if (pa) {
    PslNode_ptr b1 = remove_fusion(nm, b, flag);
    return concat(nm, braced_and(nm, a, first_of(b1)), drop_first(nm, b1));
  }
  PslNode_ptr a1 = remove_fusion(nm, a, flag);
  if (pb) {
    return concat(nm, drop_last(nm, a1), braced_and(nm, last_of(a1), b));
  }
  PslNode_ptr b1 = remove_fusion(nm, b, flag);
  // An operand of one step leaves null after its only element is dropped, and concat then returns
  // just the remaining parts.
  return concat(nm, drop_last(nm, a1),
                concat(nm, braced_and(nm, last_of(a1), first_of(b1)), drop_first(nm, b1)));
}

// Lifts a union out of a concatenation, a fusion, & or &&: ({a} | {b}) ; c becomes {a ; c} | {b ;
// c}. Only one side is split per visit and the new nodes are not revisited, so callers repeat the
// pass until the flag stays false.
PslNode_ptr distribute_or(NodeMgr_ptr nm, PslNode_ptr e, bool* flag) {
  if (is_leafish(e) || psl_node_sere_is_propositional(e)) return e;
  const int kind = node_get_type(e);
  const bool compound = kind == PSL_SERECOMPOUND &&
                        (node_get_type(car(e)) == AND || node_get_type(car(e)) == PSL_AND);
  if (compound || kind == PSL_SERECONCAT || kind == PSL_SEREFUSION) {
    PslNode_ptr left = compound ? psl_node_sere_compound_get_left(e) : car(e);
    PslNode_ptr right = compound ? psl_node_sere_compound_get_right(e) : cdr(e);
    // Rebuilds the same kind of node around one alternative; for a compound the operator is taken
    // from the node below e.
    auto make = [&](PslNode_ptr x, PslNode_ptr y) {
      return compound ? psl_node_make_sere_compound(nm, x, node_get_type(car(e)), y)
                      : psl_new_node(nm, kind, x, y);
    };
    if (psl_node_sere_is_or(left)) {
      PslNode_ptr o = left;
      while (node_get_type(o) == PSL_SERE) o = car(o);
      *flag = true;
      return compound_or(nm, make(psl_node_sere_compound_get_left(o), right),
                         make(psl_node_sere_compound_get_right(o), right));
    }
    if (psl_node_sere_is_or(right)) {
      PslNode_ptr o = right;
      while (node_get_type(o) == PSL_SERE) o = car(o);
      *flag = true;
      return compound_or(nm, make(left, psl_node_sere_compound_get_left(o)),
                         make(left, psl_node_sere_compound_get_right(o)));
    }
  }
  return rebuild(nm, e, flag, distribute_or);
}

PslNode_ptr remove_disjunction(KorvuEnv_ptr env, PslNode_ptr e);

// Puts k into every hole of e; took tells whether one took it.
PslNode_ptr fill_holes(NodeMgr_ptr nm, PslNode_ptr e, PslNode_ptr k, bool* took) {
  // With no continuation there is nothing to place, and propositional parts contain no holes.
  if (k == nullptr || is_leafish(e) || PslNode_is_propositional(e)) return e;
  if (node_get_type(e) == PSL_UNTILBANG) {
    *took = true;
    return psl_new_node(nm, PSL_UNTILBANG, car(e), psl_new_node(nm, AND, cdr(e), k));
  }
  // Only an eventually with a null operand is a hole. One that already has an operand is walked
  // like any other node.
  if (node_get_type(e) == PSL_EVENTUALLYBANG && car(e) == nullptr) {
    *took = true;
    return psl_new_node(nm, PSL_EVENTUALLYBANG, k, nullptr);
  }
  return psl_new_node(nm, node_get_type(e), fill_holes(nm, car(e), k, took),
                      fill_holes(nm, cdr(e), k, took));
}

// Translates s from right to left, where k is the formula that must hold on the last step of s, or
// null when nothing follows. For a ; b ; c, first c is translated, then b AND X! c, and finally a
// AND X! (b AND X! c).
PslNode_ptr sequence_to_ltl(KorvuEnv_ptr env, PslNode_ptr s, PslNode_ptr k) {
  NodeMgr_ptr nm = node_env_node_mgr(env);
  while (node_get_type(s) == PSL_SERE && psl_node_is_sere(car(s))) s = car(s);
  if (node_get_type(s) == PSL_SERECONCAT) {
    PslNode_ptr rest = sequence_to_ltl(env, cdr(s), k);
    return sequence_to_ltl(env, car(s), psl_new_node(nm, PSL_XBANG, rest, nullptr));
  }
  if (node_get_type(s) == PSL_SEREFUSION) {
    // Fusion shares a step, so the right side becomes the continuation directly, without the X!
    // used for concatenation.
    return sequence_to_ltl(env, car(s), sequence_to_ltl(env, cdr(s), k));
  }
  bool took = false;
  PslNode_ptr x = remove_disjunction(env, fill_holes(nm, strip(s), k, &took));
  // If a hole took k, then k is already in place at the end of the repetition, and adding it here
  // would also demand it on the first step.
  if (took || k == nullptr) return x;
  return psl_new_node(nm, AND, x, k);
}

// The last step of SERE removal: unions become OR, sequences go to sequence_to_ltl, and the two
// functions call each other for nested parts. The sequence test is made again after strip, because
// taking off braces may uncover a sequence.
PslNode_ptr remove_disjunction(KorvuEnv_ptr env, PslNode_ptr e) {
  NodeMgr_ptr nm = node_env_node_mgr(env);
  if (psl_node_sere_is_concat_fusion(e)) return sequence_to_ltl(env, e, nullptr);
  e = strip(e);
  if (is_leafish(e) || PslNode_is_propositional(e)) return e;
  if (psl_node_sere_is_concat_fusion(e)) return sequence_to_ltl(env, e, nullptr);
  if (psl_node_sere_is_or(e)) {
    return psl_new_node(nm, OR, remove_disjunction(env, psl_node_sere_compound_get_left(e)),
                        remove_disjunction(env, psl_node_sere_compound_get_right(e)));
  }
  return psl_new_node(nm, node_get_type(e), remove_disjunction(env, car(e)),
                      remove_disjunction(env, cdr(e)));
}

// ---------------------------------------------------------------------------
// LTL translation

struct LtlTranslator {
  KorvuEnv_ptr env;
  NodeMgr_ptr nm;
  // Selects the operator set of the result; every kind given to mk is mapped through it.
  PslOpConvType type;
  // Empty outside expand_replicators, which pushes and pops the ids it is working on.
  ActiveIds active;

  int conv(int kind) { return psl_conv_op(env, type, kind); }
  // Callers name the operator by its source kind and must not convert it beforehand, because mk
  // does that itself. A unary operator leaves b null.
  PslNode_ptr mk(int kind, PslNode_ptr a, PslNode_ptr b = nullptr) {
    return psl_new_node(nm, conv(kind), a, b);
  }
  PslNode_ptr xbang(PslNode_ptr a) { return mk(PSL_XBANG, a); }
  PslNode_ptr neg(PslNode_ptr a) { return mk(NOT, a); }
  PslNode_ptr always(PslNode_ptr a) { return mk(PSL_ALWAYS, a); }

  [[noreturn]] void next_number_error(PslNode_ptr shown) {
    StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                           "In PSL expression '%N'\n", shown);
    ErrorMgr_error_psl_not_supported_feature_next_number(node_env_error_mgr(env));
  }
  [[noreturn]] void numeric_error(PslNode_ptr shown, int value, const char* reason) {
    StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env), "Error in: %N\n",
                           shown);
    ErrorMgr_error_invalid_numeric_value(node_env_error_mgr(env), value, reason);
  }

  // Reads a literal count or bound. shown is the whole operator expression, passed along only for
  // the error message.
  int number_of(PslNode_ptr n, PslNode_ptr shown) {
    if (!psl_node_is_number(n)) next_number_error(shown);
    return psl_node_number_get_value(n);
  }

  // E(g) of the next_event forms.
  PslNode_ptr event(int kind, PslNode_ptr b, PslNode_ptr g) {
    // No b until a step where both b and g hold, which makes g hold at the first b. The weak forms
    // also accept that b never occurs, through the added always NOT b.
    PslNode_ptr strong = mk(U, neg(b), mk(AND, b, g));
    const bool is_strong =
        kind == PSL_NEXT_EVENT_ABANG || kind == PSL_NEXT_EVENT_EBANG || kind == PSL_NEXT_EVENTBANG;
    return is_strong ? strong : mk(OR, strong, always(neg(b)));
  }

  PslNode_ptr translate(PslNode_ptr e) {
    if (e == nullptr || psl_node_is_leaf(e)) return e;
    const int kind = node_get_type(e);
    switch (kind) {
      case CONTEXT:
      case ARRAY:
      case CASE:
      case COLON:
      case IMPLIES:
      case IFF:
      case OR:
      case XOR:
      case XNOR:
      case AND:
      case NOT:
      case U:
      case G:
      case F:
      case DOT:
      case PSL_ALWAYS:
      case PSL_EVENTUALLYBANG:
      case PSL_WORD_OR:
      case PSL_CARET:
      case PSL_TILDE:
      case PSL_EQEQ:
        return mk(kind, translate(car(e)), translate(cdr(e)));
      case X:
      case PSL_NEXTBANG:
      case PSL_NEXT:
      case PSL_XBANG:
      case PSL_X: {
        PslNode_ptr operand = translate(car(e));
        // The plain X carries no count, so it is not asked for one.
        PslNode_ptr count = kind == X ? nullptr : psl_node_extended_next_get_when(e);
        if (count == nullptr) return mk(kind, operand);
        const int n = number_of(count, e);
        // Nests the operator n times: a count of 3 gives X X X f, and 0 gives f itself.
        for (int i = 0; i < n; ++i) operand = mk(kind, operand);
        return operand;
      }
      case PSL_REPLPROP:
        // The expanded tree still contains PSL operators, so it is translated in turn.
        return translate(expand_replicators(env, e, active));
      case PSL_NEVER:
        return mk(PSL_ALWAYS, neg(translate(car(e))));
      case PSL_NEXT_ABANG:
      case PSL_NEXT_A:
      case PSL_NEXT_EBANG:
      case PSL_NEXT_E:
        return next_range(e, kind == PSL_NEXT_ABANG || kind == PSL_NEXT_A ? AND : OR);
      case PSL_NEXT_EVENTBANG:
      case PSL_NEXT_EVENT: {
        PslNode_ptr f = translate(car(e));
        PslNode_ptr b = translate(psl_node_extended_next_get_condition(e));
        PslNode_ptr count = psl_node_extended_next_get_when(e);
        PslNode_ptr result = event(kind, b, f);
        if (count == nullptr) return result;
        const int n = number_of(count, e);
        if (n < 1) numeric_error(e, n, "Next event operators expect a positive integer.");
        // Each round reaches one more occurrence of b. For n = 2 the result is E(X! E(f)); the X!
        // steps off the b just found, which would otherwise be counted again.
        for (int i = 1; i < n; ++i) result = event(kind, b, xbang(result));
        return result;
      }
      case PSL_NEXT_EVENT_ABANG:
      case PSL_NEXT_EVENT_A:
      case PSL_NEXT_EVENT_EBANG:
      case PSL_NEXT_EVENT_E:
        return next_event_range(
            e, kind == PSL_NEXT_EVENT_ABANG || kind == PSL_NEXT_EVENT_A ? AND : OR);
      case PSL_BEFOREBANG:
      case PSL_BEFORE:
      case PSL_BEFOREBANG_:
      case PSL_BEFORE_: {
        PslNode_ptr a = translate(car(e));
        PslNode_ptr nb = neg(translate(cdr(e)));
        // Despite its name, this is true for the forms that require a strictly before b: NOT b U
        // (a AND NOT b). The forms with a trailing underscore use NOT b U a, so a may fall on the
        // same step as b.
        const bool inclusive = kind == PSL_BEFOREBANG || kind == PSL_BEFORE;
        PslNode_ptr strong = mk(U, nb, inclusive ? mk(AND, a, nb) : a);
        return kind == PSL_BEFOREBANG || kind == PSL_BEFOREBANG_ ? strong
                                                                 : mk(OR, strong, always(nb));
      }
      case PSL_UNTILBANG:
      case PSL_UNTIL:
      case PSL_W:
      case PSL_UNTILBANG_:
      case PSL_UNTIL_: {
        PslNode_ptr a = translate(car(e));
        PslNode_ptr b = translate(cdr(e));
        const bool overlapping = kind == PSL_UNTILBANG_ || kind == PSL_UNTIL_;
        // The overlapping forms ask a to hold on the step of b as well. The weak forms below also
        // accept a holding forever without any b.
        PslNode_ptr strong = mk(U, a, overlapping ? mk(AND, a, b) : b);
        return kind == PSL_UNTILBANG || kind == PSL_UNTILBANG_ ? strong : mk(OR, strong, always(a));
      }
      case PSL_ITE:
        return ite_to_case(nm, env, e, type);
      case PSL_BITSELECTION:
        return psl_new_node(nm, BIT_SELECTION, car(e), cdr(e));
      default:
        if (psl_node_is_boolean_layer_operator(kind))
          return mk(kind, translate(car(e)), translate(cdr(e)));
        StreamMgr_print_error(node_env_streams(env),
                              "psl_node_pslltl2ltl: operator type not supported \"%d\"\n", kind);
        UTIL_REACHED_INVALID_CODE();
    }
  }

  void range_of(PslNode_ptr e, int* low, int* high) {
    PslNode_ptr range = psl_node_extended_next_get_when(e);
    if (!psl_node_is_range(range)) next_number_error(e);
    *low = number_of(psl_node_range_get_low(range), e);
    *high = number_of(psl_node_range_get_high(range), e);
  }

  // Builds the range from the inside out. For the bounds 1 and 3 the first loop gives f op X!(f op
  // X! f), covering three steps, and the second puts one X! in front to shift them to steps 1 to
  // 3. Equal bounds are accepted and give a single f.
  PslNode_ptr next_range(PslNode_ptr e, int join) {
    int i = 0;
    int j = 0;
    range_of(e, &i, &j);
    if (j < i)
      numeric_error(e, j, "Next operators expect ranges with high bound greater than low bound.");
    PslNode_ptr f = translate(car(e));
    PslNode_ptr chain = f;
    for (int k = i; k < j; ++k) chain = mk(join, f, xbang(chain));
    for (int k = 0; k < i; ++k) chain = xbang(chain);
    return chain;
  }

  PslNode_ptr next_event_range(PslNode_ptr e, int join) {
    const int kind = node_get_type(e);
    int i = 0;
    int j = 0;
    range_of(e, &i, &j);
    // These checks ensure 1 <= i <= j, so the loop below reaches k = i and the result is never
    // null.
    if (i < 1) numeric_error(e, i, "Next event operators expect a positive range.");
    if (j < 1) numeric_error(e, j, "Next event operators expect a positive range.");
    if (j < i) {
      numeric_error(e, j,
                    "Next event operators expect ranges with high bound greater than low bound.");
    }
    PslNode_ptr b = translate(psl_node_extended_next_get_condition(e));
    PslNode_ptr ek = event(kind, b, translate(car(e)));
    PslNode_ptr result = nullptr;
    // On entry to round k, ek states that the operand holds at the k-th occurrence of b. Rounds
    // before i only advance ek; for the bounds 2 and 3 the result is E2 op E3.
    for (int k = 1; k <= j; ++k) {
      if (k >= i) result = result == nullptr ? ek : mk(join, result, ek);
      ek = event(kind, b, xbang(ek));
    }
    return result;
  }

  // Builds a two-branch case: cond : then, followed by TRUE : else. It is static and takes its
  // context as arguments so that CtlTranslator can use it too.
  static PslNode_ptr ite_to_case(NodeMgr_ptr nm, KorvuEnv_ptr env, PslNode_ptr e,
                                 PslOpConvType type) {
    const int case_kind = psl_conv_op(env, type, CASE);
    const int colon_kind = psl_conv_op(env, type, COLON);
    // Ends the case chain. The TRUE branch before it catches everything, so this node is never
    // selected.
    PslNode_ptr failure = psl_node_make_failure(env, "Impossible failure", FAILURE_UNSPECIFIED);
    PslNode_ptr tail = psl_new_node(
        nm, case_kind,
        psl_new_node(nm, colon_kind, psl_node_make_true(nm), psl_node_get_ite_else(e)), failure);
    return psl_new_node(
        nm, case_kind,
        psl_new_node(nm, colon_kind, psl_node_get_ite_cond(e), psl_node_get_ite_then(e)), tail);
  }
};

// The branching-time counterpart of LtlTranslator. Node kinds are kept as they are, except for the
// PSL spellings and constructs with a case of their own below. Linear-time operators such as U are
// not listed, so they end in the error branch unless they count as boolean layer operators.
struct CtlTranslator {
  KorvuEnv_ptr env;
  NodeMgr_ptr nm;
  ActiveIds active;

  PslNode_ptr translate(PslNode_ptr e) {
    if (e == nullptr || psl_node_is_leaf(e)) return e;
    const int kind = node_get_type(e);
    switch (kind) {
      case CONTEXT:
      case EU:
      case AU:
      case ARRAY:
      case CASE:
      case COLON:
      case IMPLIES:
      case IFF:
      case OR:
      case XOR:
      case XNOR:
      case AND:
      case NOT:
      case EX:
      case AX:
      case EF:
      case AF:
      case EG:
      case AG:
      case DOT:
        return psl_new_node(nm, kind, translate(car(e)), translate(cdr(e)));
      // The PSL spellings of the connectives become the core operators, as
      // the LTL translation makes them: the checker knows only those.
      case PSL_WORD_OR:
      case PSL_CARET:
      case PSL_TILDE:
        return psl_new_node(nm, psl_conv_op(env, PSL2SMV, kind), translate(car(e)),
                            translate(cdr(e)));
      case PSL_EQEQ:
        return psl_new_node(nm, EQUAL, translate(car(e)), translate(cdr(e)));
      case PSL_REPLPROP:
        return translate(expand_replicators(env, e, active));
      case PSL_ITE:
        // PSL2PSL is passed here for the case and colon kinds, unlike the PSL2SMV used for the
        // connectives above.
        return LtlTranslator::ite_to_case(nm, env, e, PSL2PSL);
      case PSL_BITSELECTION:
        return psl_new_node(nm, BIT_SELECTION, car(e), cdr(e));
      default:
        if (psl_node_is_boolean_layer_operator(kind)) {
          return psl_new_node(nm, kind, translate(car(e)), translate(cdr(e)));
        }
        StreamMgr_print_error(node_env_streams(env),
                              "psl_node_pslobe2ctl: operator type not supported \"%d\"\n", kind);
        UTIL_REACHED_INVALID_CODE();
    }
  }
};

}  // namespace

PslNode_ptr PslNode_remove_forall_replicators(KorvuEnv_ptr env, PslNode_ptr expr) {
  ActiveIds active;
  return expand_replicators(env, expr, active);
}

// Turns SEREs into temporal formulas. Counts are unrolled first, since the star pass handles only
// stars without a count. Implications are rewritten before the loop because they introduce new
// concatenations, fusions and unions for it to remove. Whatever sequences and holes remain are
// translated at the end by remove_disjunction.
PslNode_ptr PslNode_remove_sere(KorvuEnv_ptr env, PslNode_ptr e) {
  NodeMgr_ptr nm = node_env_node_mgr(env);
  bool flag = false;
  e = expand_counts(nm, e);
  e = remove_star(nm, e, true, &flag);
  e = remove_plus(nm, e, true);
  e = remove_suffix(nm, e);
  bool changed = true;
  // The passes feed one another, so they repeat until a full round changes nothing. For ({a} |
  // {b}) & {c}, remove_and can do nothing until distribute_or has produced ({a} & {c}) | ({b} &
  // {c}); the next round merges both sides.
  while (changed) {
    changed = false;
    e = remove_star(nm, e, true, &changed);
    e = remove_and(nm, e, &changed);
    e = remove_2amp(nm, e, &changed);
    e = remove_fusion(nm, e, &changed);
    e = distribute_or(nm, e, &changed);
  }
  return remove_disjunction(env, e);
}

PslNode_ptr PslNode_pslltl2ltl(KorvuEnv_ptr env, PslNode_ptr expr, PslOpConvType type) {
  // The initializers follow the order in which the fields are declared, so reordering the fields
  // means changing this line too.
  LtlTranslator t{env, node_env_node_mgr(env), type, {}};
  return t.translate(expr);
}

PslNode_ptr PslNode_pslobe2ctl(KorvuEnv_ptr env, PslNode_ptr expr) {
  CtlTranslator t{env, node_env_node_mgr(env), {}};
  return t.translate(expr);
}

// Replicators go first, so the classification below sees the expanded formula. Handled PSL goes to
// LTL, passing through SERE removal only if it is not plain LTL already. Anything else must be OBE
// and goes to CTL.
node_ptr PslNode_convert_psl_to_core(KorvuEnv_ptr env, PslNode_ptr expr) {
  PslNode_ptr p = PslNode_remove_forall_replicators(env, expr);
  if (PslNode_is_handled_psl(env, p)) {
    if (!PslNode_is_ltl(p)) p = PslNode_remove_sere(env, p);
    return PslNode_pslltl2ltl(env, p, PSL2SMV);
  }
  if (!PslNode_is_obe(p)) ErrorMgr_error_psl_not_supported_feature(node_env_error_mgr(env));
  return PslNode_pslobe2ctl(env, p);
}

PslNode_ptr PslNode_convert_id(KorvuEnv_ptr env, PslNode_ptr id, PslOpConvType type) {
  // Null is a valid input because the recursion below may meet an empty child of a DOT or ARRAY
  // node.
  if (id == nullptr) return nullptr;
  NodeMgr_ptr nm = node_env_node_mgr(env);
  int kind = node_get_type(id);
  const int converted = psl_conv_op(env, type, kind);
  // For these two directions the switch tests the converted kind, for the others the source kind.
  // The node that is built carries the converted kind in either case.
  if (type == SMV2PSL || type == SMV2CORE) kind = converted;
  switch (kind) {
    case ARRAY:
    case DOT:
      return psl_new_node(nm, converted, PslNode_convert_id(env, car(id), type),
                          PslNode_convert_id(env, cdr(id), type));
    case ATOM:
    case NUMBER:
      // The children of an atom or number are its content and not further ids, so they are carried
      // over without recursion.
      return psl_new_node(nm, converted, car(id), cdr(id));
    default:
      StreamMgr_print_error(node_env_streams(env),
                            "PslNode_convert_id: operator type not supported \"%d\"\n", kind);
      ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid op");
  }
}
