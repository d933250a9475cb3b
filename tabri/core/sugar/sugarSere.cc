/*
 * Builds the automaton of a SERE bottom-up, after a first walk has checked the whole expression.
 * build relies on that check and has no refusal of its own. It handles literals and the operators
 * that join two SEREs, and hands counts to repetition, which unfolds them into chains of copies
 * and calls build for the operand. The operations that combine two automata change the first in
 * place, and the second is not used or freed here afterwards, so an operand needed again is built
 * again.
 */
#include "tabri/core/sugar/sugarSere.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"
#include "tabri/core/sugar/sugarPslPrint.h"

namespace {

typedef SugarAutomaton_ptr Aut;

[[noreturn]] void sere_refuse(KorvuEnv_ptr env, const char* fmt, int kind) {
  StreamMgr_print_error(node_env_streams(env), fmt, kind);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

bool is_constant(PslNode_ptr e) {
  return psl_node_get_op(e) == TRUE || psl_node_get_op(e) == FALSE;
}

bool is_step(PslNode_ptr e) {
  return is_constant(e) || PslNode_is_propositional(e);
}

bool is_repetition_op(int op) {
  return op == PSL_LBSPLAT || op == PSL_LBEQ || op == PSL_LBMINUSGT || op == PSL_LBPLUSRB;
}

// No count, a number, or a range from a number to a number or the infinite
// bound.
bool countable(PslNode_ptr count) {
  if (count == nullptr || psl_node_is_number(count)) return true;
  if (!psl_node_is_range(count) || !psl_node_is_number(psl_node_get_left(count))) return false;
  return psl_node_is_number(psl_node_get_right(count)) ||
         psl_node_is_infinite(psl_node_get_right(count));
}

// Refuses what the construction cannot build before anything is built, so
// a refusal leaves nothing behind.
void check(KorvuEnv_ptr env, PslNode_ptr e) {
  // Null passes because a repetition may come without an operand; repetition then uses a TRUE step
  // for it.
  if (e == nullptr || is_step(e)) return;
  switch (psl_node_get_op(e)) {
    case OR:
    case AND:
    case PSL_AND:
    case PSL_SERECONCAT:
    case PSL_SEREFUSION:
      check(env, psl_node_get_left(e));
      check(env, psl_node_get_right(e));
      return;
    case PSL_SERE:
    case PSL_SERECOMPOUND:
      check(env, psl_node_get_left(e));
      return;
    case PSL_SEREREPEATED: {
      const int op = psl_node_sere_repeated_get_op(e);
      if (!is_repetition_op(op) || !countable(psl_node_sere_repeated_get_count(e)))
        sere_refuse(env, "SugarKorvuAutomatonSere: unknown PSL SERE Repetition operator %d\n", op);
      check(env, car(car(e)));
      return;
    }
    default:
      sere_refuse(env, "SugarKorvuAutomatonSere: unknown PSL SERE operator %d\n",
                  psl_node_get_op(e));
  }
}

Aut build(KorvuEnv_ptr env, PslNode_ptr e);

int number(PslNode_ptr n) {
  return NODE_TO_INT(car(n));
}

Aut literal(const char* text, int negated) {
  return SugarAutomatonIdentifier(text, negated, 0);
}

Aut star(Aut a) {
  SugarAutomatonStar(a);
  return a;
}

// Appends copies made by make() count times.
template <typename Make>
Aut chain(Aut a, int count, Make make) {
  // make() has to give a new automaton each round. A count of 0 or less returns a as it came.
  for (int i = 0; i < count; ++i) SugarAutomatonConcat(a, make(), 0);
  return a;
}

// Makes the locations in saved accepting besides those a has now. It takes over saved, which
// becomes the automaton's own array, so the caller must not free it.
void add_accepting(Aut a, array_t* saved) {
  array_append(saved, a->accepting);
  array_free(a->accepting);
  a->accepting = saved;
}

// b[->lo:hi] and b[->n] (hi = lo): after lo up to hi occurrences of b.
Aut goto_range(const char* t, int lo, int hi) {
  auto go = [t] { return SugarAutomatonGoto(t); };
  // The first go() already stands for one occurrence, hence lo - 1 more. For lo = 0 the start is
  // the empty match.
  Aut res = lo > 0 ? chain(go(), lo - 1, go) : SugarAutomatonEpsilon();
  for (int i = lo; i < hi; ++i) {
    // Copied before the concatenation changes the accepting set. With lo = 2 and hi = 3 the
    // automaton first accepts after two occurrences; one more go() moves acceptance to the third,
    // and the saved locations bring the second back.
    array_t* saved = array_dup(res->accepting);
    SugarAutomatonConcat(res, go(), 0);
    add_accepting(res, saved);
  }
  return res;
}

Aut repetition(KorvuEnv_ptr env, PslNode_ptr e) {
  const int op = psl_node_sere_repeated_get_op(e);
  PslNode_ptr operand = car(car(e));
  PslNode_ptr count = psl_node_sere_repeated_get_count(e);
  auto base = [&] { return operand != nullptr ? build(env, operand) : literal(nullptr, 0); };
  if (op == PSL_LBPLUSRB) {
    Aut a = base();
    SugarAutomatonPlus(a);
    return a;
  }
  if (op == PSL_LBSPLAT) {
    if (count == nullptr) return star(base());
    if (psl_node_is_number(count)) {
      // Zero needs its own case, because the chain below starts with one copy: [*3] is that copy
      // plus two more, and [*0] would still match once.
      if (number(count) == 0) return SugarAutomatonEpsilon();
      return chain(base(), number(count) - 1, base);
    }
    // A range: lo matches, then up to hi - lo optional ones (any number for
    // the infinite bound).
    const int lo = number(psl_node_get_left(count));
    PslNode_ptr high = psl_node_get_right(count);
    Aut res = lo > 0 ? chain(base(), lo - 1, base) : SugarAutomatonEpsilon();
    if (psl_node_is_infinite(high)) {
      SugarAutomatonConcat(res, star(base()), 0);
      return res;
    }
    // [*2:4] has two mandatory copies from above and gets two more here, each or-ed with the empty
    // word, which gives two, three or four matches.
    for (int i = lo; i < number(high); ++i) {
      Aut optional = base();
      SugarAutomatonOr(optional, SugarAutomatonEpsilon());
      SugarAutomatonConcat(res, optional, 0);
    }
    return res;
  }
  // The goto and non-consecutive forms do not build their operand. Its printed text names the
  // literal b they wait for, and t has to be freed on every way out.
  char* t = psl_node_sprint_expr(env, operand);
  Aut res;
  if (count == nullptr || (psl_node_is_number(count) && number(count) == 0)) {
    res = SugarAutomatonGoto(t);
    MMfree(t);
    return res;
  }
  if (psl_node_is_number(count)) {
    res = goto_range(t, number(count), number(count));
  } else if (psl_node_is_infinite(psl_node_get_right(count))) {
    const int lo = number(psl_node_get_left(count));
    Aut tail = op == PSL_LBEQ ? star(literal(t, 1)) : sugar_true_star();
    // For b[=2:inf] the tail is any steps without b and then any steps at all, so after the second
    // b every continuation still matches.
    if (op == PSL_LBEQ)
      SugarAutomatonConcat(tail, star(literal(nullptr, 0)), 0);
    else
      SugarAutomatonConcat(tail, literal(t, 0), 0);
    if (lo == 0) {
      res = tail;
    } else {
      res = goto_range(t, lo, lo);
      SugarAutomatonConcat(res, tail, 0);
    }
    // Returns ahead of the closing step for PSL_LBEQ, whose tail already starts with the steps
    // without b.
    MMfree(t);
    return res;
  } else {
    const int lo = number(psl_node_get_left(count));
    res = goto_range(t, lo == 0 ? 1 : lo, number(psl_node_get_right(count)));
  }
  // Non-consecutive repetition: any steps without b may follow the last b.
  if (op == PSL_LBEQ) SugarAutomatonConcat(res, star(literal(t, 1)), 0);
  MMfree(t);
  return res;
}

// Needs a non-null e that has passed check. Constants become the literal without a name, plain for
// TRUE and negated for FALSE; any other propositional expression is one literal, however large it
// is.
Aut build(KorvuEnv_ptr env, PslNode_ptr e) {
  if (is_constant(e)) return literal(nullptr, psl_node_get_op(e) == FALSE ? 1 : 0);
  if (PslNode_is_propositional(e)) {
    char* text = psl_node_sprint_expr(env, e);
    Aut a = literal(text, 0);
    MMfree(text);
    SugarAutomatonFlush(a);
    return a;
  }
  PslNode_ptr l = psl_node_get_left(e);
  PslNode_ptr r = psl_node_get_right(e);
  Aut res = nullptr;
  switch (psl_node_get_op(e)) {
    case OR:
      res = build(env, l);
      SugarAutomatonOr(res, build(env, r));
      break;
    case AND: {
      // r & s: one side matches and the other one a prefix of it.
      Aut a = build(env, l);
      Aut b = build(env, r);
      // Both sides are built twice, because the two halves of the union each extend one side and
      // consume the other.
      Aut c = build(env, l);
      Aut d = build(env, r);
      // This half covers an l at least as long as r: if l matches three steps and r two, the loop
      // of TRUE steps fills r up to three. The other half swaps the roles, and equal lengths match
      // in both.
      SugarAutomatonConcat(d, sugar_true_star(), 0);
      SugarAutomatonAndEq(c, d);
      Aut w = Sugar_AutomatonSubsetConstruction(c);
      Sugar_AutomatonFree(c);
      SugarAutomatonConcat(a, sugar_true_star(), 0);
      SugarAutomatonAndEq(a, b);
      res = Sugar_AutomatonSubsetConstruction(a);
      Sugar_AutomatonFree(a);
      SugarAutomatonOr(res, w);
      break;
    }
    case PSL_AND: {
      Aut a = build(env, l);
      SugarAutomatonAndEq(a, build(env, r));
      // The subset construction returns a separate automaton, so the product it started from still
      // has to be freed.
      res = Sugar_AutomatonSubsetConstruction(a);
      Sugar_AutomatonFree(a);
      break;
    }
    case PSL_SERE:
    case PSL_SERECOMPOUND:
      res = build(env, l);
      break;
    case PSL_SERECONCAT:
      res = build(env, l);
      SugarAutomatonConcat(res, build(env, r), 0);
      break;
    case PSL_SEREFUSION:
      res = build(env, l);
      // The final 1 asks for fusion, where the last step of l is also the first of r: two steps
      // fused with three span four, while concatenation spans five.
      SugarAutomatonConcat(res, build(env, r), 1);
      break;
    default:
      // After check only PSL_SEREREPEATED can arrive here.
      res = repetition(env, e);
      break;
  }
  SugarAutomatonFlush(res);
  SugarAutomatonPruneLocs(res);
  return res;
}

}  // namespace

SugarAutomaton_ptr SugarKorvuAutomatonSere(KorvuEnv_ptr env, PslNode_ptr sere) {
  check(env, sere);
  return build(env, sere);
}
