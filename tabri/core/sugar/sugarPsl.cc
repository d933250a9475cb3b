/*
 * Builds an automaton for a PSL formula, or for its negation, by recursion over the formula. The
 * two entry points at the end first run a check that refuses unsupported operators, then call one
 * of two mutually recursive builders. A NOT merely switches from one builder to the other, so
 * complementing an automaton is left to regular expressions (SEREs). The builders depend on the
 * check, since their last case treats whatever operator remains as a next. Two further functions,
 * for implication and negation, work on finished automata instead of formulas.
 */
#include "tabri/core/sugar/sugarPsl.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"
#include "tabri/core/sugar/sugarNormalize.h"
#include "tabri/core/sugar/sugarPslPrint.h"
#include "tabri/core/sugar/sugarSere.h"

namespace {

typedef SugarAutomaton_ptr Aut;

// Prints the message, adds the expression if show is set, and leaves through the error manager.
// kind is passed for every fmt; a format without a conversion simply ignores it.
[[noreturn]] void refuse(KorvuEnv_ptr env, const char* fmt, int kind, PslNode_ptr e, bool show) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, fmt, kind);
  if (show) {
    StreamMgr_print_error(streams, "--- PSL expression = ");
    PslNode_print(StreamMgr_get_error_stream(streams), node_env_wff_printer(env), e);
    StreamMgr_print_error(streams, "\n");
  }
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

bool is_next(int k) {
  return k == PSL_NEXTBANG || k == PSL_NEXT || k == PSL_XBANG || k == PSL_X;
}

// Refuses what neither construction handles, before anything is built.
void check(KorvuEnv_ptr env, PslNode_ptr e, bool positive) {
  if (e == nullptr) return;
  const int k = psl_node_get_op(e);
  if (k == TRUE || k == FALSE || psl_node_is_id(e) || psl_node_is_sere(e)) return;
  // This test and the family tests below compare ranges, so they depend on the numeric order of
  // the operator codes: a code placed inside a range is treated as a member of that family.
  if (k >= PSL_SERE && k <= PSL_SEREREPEATED) return;
  if (k == PSL_REPLPROP)
    refuse(env, "Sugar_KorvuAutomatonGenerate: Unexpected \"forall\" construct\n", k, e, false);
  if (k >= PSL_WITHINBANG && k <= PSL_WITHIN_)
    refuse(env, "Sugar_KorvuAutomatonGenerate: within_* \"%d\" operator not yet handled\n", k, e,
           false);
  if (k >= PSL_WHILENOTBANG && k <= PSL_WHILENOT_)
    refuse(env, "Sugar_KorvuAutomatonGenerate: whilenot_* \"%d\" operator not yet handled\n", k, e,
           false);
  if (k >= PSL_NEXT_EVENT_ABANG && k <= PSL_NEXT_E)
    refuse(env, "Sugar_KorvuAutomatonGenerate: next_* \"%d\" operator not yet handled\n", k, e,
           false);
  PslNode_ptr l = psl_node_get_left(e);
  PslNode_ptr r = psl_node_get_right(e);
  switch (k) {
    case IMPLIES:
    case IFF:
    case OR:
    case AND:
    case U:
    case V:
    case PSL_UNTILBANG:
    case PSL_UNTIL:
    case PSL_UNTILBANG_:
    case PSL_UNTIL_:
    case PSL_W:
    case PSL_BEFOREBANG:
    case PSL_BEFORE:
    case PSL_BEFOREBANG_:
    case PSL_BEFORE_:
      check(env, l, positive);
      check(env, r, positive);
      return;
    case NOT:
    case PSL_TILDE:
    case G:
    case F:
    case PSL_ALWAYS:
    case PSL_NEVER:
    case PSL_EVENTUALLYBANG:
      check(env, l, positive);
      return;
    case PSL_PIPEMINUSGT:
    case PSL_DIAMONDMINUSGT:
    case PSL_PIPEEQGT:
      check(env, psl_node_suffix_expression_get_premise(e), positive);
      check(env, psl_node_suffix_expression_get_consequence(e), positive);
      return;
    default:
      break;
  }
  if (is_next(k)) {
    // next_of reads the count as an integer, so only a literal number may pass. A missing count is
    // fine and means one step.
    if (r != nullptr && car(r) != nullptr && !psl_node_is_number(car(r))) {
      StreamMgr_ptr streams = node_env_streams(env);
      StreamMgr_print_error(streams, "In PSL expression '");
      PslNode_print(StreamMgr_get_error_stream(streams), node_env_wff_printer(env), e);
      StreamMgr_print_error(streams, "'\n");
      ErrorMgr_error_psl_not_supported_feature_next_number(node_env_error_mgr(env));
    }
    check(env, l, positive);
    return;
  }
  refuse(env, "Sugar_KorvuAutomatonGenerate: unknown PSL operator %d\n", k, e, positive);
}

Aut gen(KorvuEnv_ptr env, PslNode_ptr e);
Aut neg(KorvuEnv_ptr env, PslNode_ptr e);

Aut lit(const char* text, int negated, int loop) {
  return SugarAutomatonIdentifier(text, negated, loop);
}

// Extends a in place and returns it, which lets a concatenation be used as an argument.
Aut concat(Aut a, Aut b, int mode) {
  SugarAutomatonConcat(a, b, mode);
  return a;
}

// next[n] x: n steps of anything before x; a weak step may also end there.
Aut next_of(PslNode_ptr e, Aut x) {
  PslNode_ptr r = psl_node_get_right(e);
  // Without a count the operator means one step. A count of 0 skips the loop and returns x
  // unchanged.
  const int n = r != nullptr && car(r) != nullptr ? NODE_TO_INT(car(car(r))) : 1;
  const int k = psl_node_get_op(e);
  const bool weak = k == PSL_NEXT || k == PSL_X;
  // Works from the inside out: each pass puts one more step in front, and the result becomes the
  // tail of the next pass. For next[3] x the loop builds step x, then step step x, then step step
  // step x.
  for (int i = 0; i < n; ++i) {
    Aut t = sugar_one_step();
    SugarAutomatonConcat(t, x, 0);
    if (weak) {
      array_t* first = array_fetch(array_t*, t->initial, 0);
      array_insert_last(SugarAutomatonNode_ptr, t->accepting,
                        array_fetch(SugarAutomatonNode_ptr, first, 0));
    }
    x = t;
  }
  return x;
}

// Builds premise |-> !consequence, which is the negation of premise <>-> consequence. neg can use
// it directly and gen puts a NOT around it, so <>-> needs no construction of its own.
PslNode_ptr strong_suffix(KorvuEnv_ptr env, PslNode_ptr premise, PslNode_ptr consequence) {
  NodeMgr_ptr nm = node_env_node_mgr(env);
  return psl_new_node(nm, PSL_PIPEMINUSGT,
                      psl_new_node(nm, COLON, premise, psl_new_node(nm, NOT, consequence, nullptr)),
                      psl_new_node(nm, NOT, nullptr, nullptr));
}

// Handles constants and identifiers for both builders; done tells the caller whether the result
// counts. A constant is a literal without text whose negated flag stands for false: TRUE with
// positive set gives 0, TRUE under negation gives 1, and FALSE the reverse.
Aut leaf(KorvuEnv_ptr env, PslNode_ptr e, bool positive, bool* done) {
  *done = true;
  const int k = psl_node_get_op(e);
  if (k == TRUE || k == FALSE) return lit(nullptr, (k == FALSE) == positive ? 1 : 0, 1);
  if (psl_node_is_id(e)) {
    char* text = psl_node_sprint_expr(env, e);
    Aut a = lit(text, positive ? 0 : 1, 1);
    MMfree(text);
    SugarAutomatonFlush(a);
    return a;
  }
  *done = false;
  return nullptr;
}

Aut finish(Aut a) {
  SugarAutomatonFlush(a);
  SugarAutomatonPruneLocs(a);
  return a;
}

// Automaton for e itself. An operand that occurs twice in a rewriting is built twice, once for
// each place it is used.
Aut gen(KorvuEnv_ptr env, PslNode_ptr e) {
  bool done;
  if (Aut a = leaf(env, e, true, &done); done) return a;
  const int k = psl_node_get_op(e);
  PslNode_ptr l = psl_node_get_left(e);
  PslNode_ptr r = psl_node_get_right(e);
  // A SERE standing as a property holds where some prefix matches it, as
  // the SEREs under always, eventually! and never are read (its plain
  // automaton accepts nothing on infinite words).
  if ((k >= PSL_SERE && k <= PSL_SEREREPEATED) || psl_node_is_sere(e))
    return finish(sugar_loop_accepting(sugar_pruned(SugarKorvuAutomatonSere(env, e))));
  switch (k) {
    case NOT:
    case PSL_TILDE:
      return neg(env, l);
    case IMPLIES:
      return finish(sugar_or_of(neg(env, l), gen(env, r)));
    case IFF: {
      // Equivalence is split into both true or both false, so each operand is built once plain and
      // once negated.
      Aut x = sugar_and_of(gen(env, l), gen(env, r));
      return finish(sugar_or_of(x, sugar_and_of(neg(env, l), neg(env, r))));
    }
    case OR:
      return finish(sugar_or_of(gen(env, l), gen(env, r)));
    case AND:
      return finish(sugar_and_of(gen(env, l), gen(env, r)));
    case U:
    case PSL_UNTILBANG:
      // The last argument selects the strength: 1 demands that the right side finally holds, 0
      // also accepts the left side holding forever.
      return finish(SugarAutomatonUntil(gen(env, l), gen(env, r), 1));
    case PSL_UNTIL:
    case PSL_W:
      return finish(SugarAutomatonUntil(gen(env, l), gen(env, r), 0));
    case V:
      // l V r is read as r weakly until (l and r): r must still hold at the point where l releases
      // it, and l may never come.
      return finish(SugarAutomatonUntil(gen(env, r), sugar_and_of(gen(env, l), gen(env, r)), 0));
    case G:
    case PSL_ALWAYS: {
      Aut x =
          psl_node_is_sere(l) ? sugar_loop_accepting(SugarKorvuAutomatonSere(env, l)) : gen(env, l);
      return finish(SugarAutomatonAlways(x));
    }
    case F:
    case PSL_EVENTUALLYBANG: {
      if (!psl_node_is_sere(l)) return finish(SugarAutomatonEventually(gen(env, l)));
      // The self-loop lets any number of positions pass before the SERE starts. Making the end
      // loop then accepts whatever follows the first match.
      Aut y = SugarAutomatonSelfLoopIdentifier(nullptr, 0);
      SugarAutomatonConcat(y, SugarKorvuAutomatonSere(env, l), 0);
      return finish(sugar_loop_accepting(y));
    }
    case PSL_NEVER:
      if (!psl_node_is_sere(l)) return SugarAutomatonAlways(neg(env, l));
      return finish(SugarAutomatonAlways(sugar_pruned(
          sugar_negate_nfa(env, sugar_loop_accepting(SugarKorvuAutomatonSere(env, l))))));
    case PSL_PIPEMINUSGT:
    case PSL_PIPEEQGT: {
      PslNode_ptr consequence = psl_node_suffix_expression_get_consequence(e);
      const bool sere = psl_node_is_sere(consequence);
      Aut p = SugarKorvuAutomatonSere(env, psl_node_suffix_expression_get_premise(e));
      Aut c = sere ? SugarKorvuAutomatonSere(env, consequence) : gen(env, consequence);
      // For |=> a step is put in front of the consequence, so it begins one position after the
      // match ends; for |-> it begins on the last position of the match.
      if (k == PSL_PIPEEQGT)
        c = concat(sugar_one_step(), c, 0);
      else if (sere)
        StreamMgr_print_output(node_env_streams(env), "-- Olvek Suff imp with sere: strong = %d\n",
                               1);
      Aut res = SugarAutomatonImplyNFA(env, p, c, sere ? 1 : 0);
      // The implication leaves both operands to this function, so they are freed here, after the
      // result has been built.
      Sugar_AutomatonFree(p);
      Sugar_AutomatonFree(c);
      return finish(res);
    }
    case PSL_DIAMONDMINUSGT: {
      NodeMgr_ptr nm = node_env_node_mgr(env);
      PslNode_ptr inner = strong_suffix(env, psl_node_suffix_expression_get_premise(e),
                                        psl_node_suffix_expression_get_consequence(e));
      // Going through NOT leads to neg's |-> case, where the inner negated consequence turns back
      // into the plain one.
      return gen(env, psl_new_node(nm, NOT, inner, nullptr));
    }
    case PSL_BEFOREBANG:
    case PSL_BEFORE: {
      // l must come while r is still false, so both holding at the same position is not enough;
      // the trailing underscore forms below accept that. With l = 0,1 and r = 0,1 this case fails
      // and the next one holds.
      Aut x = sugar_and_of(gen(env, l), neg(env, r));
      return finish(SugarAutomatonUntil(neg(env, r), x, k == PSL_BEFOREBANG));
    }
    case PSL_BEFOREBANG_:
    case PSL_BEFORE_:
      return finish(SugarAutomatonUntil(neg(env, r), gen(env, l), k == PSL_BEFOREBANG_));
    case PSL_UNTILBANG_:
    case PSL_UNTIL_: {
      // The underscore forms of until want l to hold at the final position as well, hence the
      // conjunction on the right side.
      Aut y = sugar_and_of(gen(env, r), gen(env, l));
      return finish(SugarAutomatonUntil(gen(env, l), y, k == PSL_UNTILBANG_));
    }
    default:
      return finish(next_of(e, gen(env, l)));
  }
}

// Automaton for the negation of e. The negation is moved to the operands by the usual dualities,
// and strong and weak until trade places on the way.
Aut neg(KorvuEnv_ptr env, PslNode_ptr e) {
  bool done;
  if (Aut a = leaf(env, e, false, &done); done) return a;
  const int k = psl_node_get_op(e);
  PslNode_ptr l = psl_node_get_left(e);
  PslNode_ptr r = psl_node_get_right(e);
  if ((k >= PSL_SERE && k <= PSL_SEREREPEATED) || psl_node_is_sere(e)) {
    // No prefix matches (the reading of gen's SERE branch, negated).
    return finish(sugar_pruned(sugar_negate_nfa(
        env, sugar_loop_accepting(sugar_pruned(SugarKorvuAutomatonSere(env, e))))));
  }
  switch (k) {
    case NOT:
    case PSL_TILDE:
      return gen(env, l);
    case IMPLIES:
      return finish(sugar_and_of(gen(env, l), neg(env, r)));
    case IFF: {
      Aut x = sugar_or_of(neg(env, l), neg(env, r));
      return finish(sugar_and_of(x, sugar_or_of(gen(env, l), gen(env, r))));
    }
    case OR:
      return finish(sugar_and_of(neg(env, l), neg(env, r)));
    case AND:
      return finish(sugar_or_of(neg(env, l), neg(env, r)));
    case U:
    case PSL_UNTILBANG:
      // l U r fails if r stays false until a position where both are false, or forever. With l =
      // 1,1,0 and r = 0,0,0 the third position settles it.
      return finish(SugarAutomatonUntil(neg(env, r), sugar_and_of(neg(env, r), neg(env, l)), 0));
    case PSL_UNTIL:
    case PSL_W: {
      // For the weak forms l holding forever counts as success, so their negation must also demand
      // that l fails at some time.
      Aut u = SugarAutomatonUntil(neg(env, r), sugar_and_of(neg(env, r), neg(env, l)), 0);
      return finish(sugar_and_of(u, SugarAutomatonEventually(neg(env, l))));
    }
    case V:
      return finish(SugarAutomatonUntil(neg(env, l), neg(env, r), 1));
    case G:
    case PSL_ALWAYS: {
      if (!psl_node_is_sere(l)) return finish(SugarAutomatonEventually(neg(env, l)));
      // Some position has no match starting at it. One or more arbitrary steps lead there, and
      // mode 1 lets the complement start on the last of them, so the very first position is
      // covered too.
      Aut y = sugar_one_step();
      SugarAutomatonPlus(y);
      Aut z = sugar_pruned(sugar_negate_nfa(
          env, sugar_loop_accepting(sugar_pruned(SugarKorvuAutomatonSere(env, l)))));
      return finish(concat(y, z, 1));
    }
    case F:
    case PSL_EVENTUALLYBANG:
      if (!psl_node_is_sere(l)) return finish(SugarAutomatonAlways(neg(env, l)));
      // No position may start a match, so the complement of the SERE has to hold everywhere.
      return finish(SugarAutomatonAlways(sugar_pruned(
          sugar_negate_nfa(env, sugar_loop_accepting(SugarKorvuAutomatonSere(env, l))))));
    case PSL_NEVER: {
      if (!psl_node_is_sere(l)) return finish(SugarAutomatonEventually(gen(env, l)));
      Aut y = SugarAutomatonSelfLoopIdentifier(nullptr, 0);
      SugarAutomatonConcat(y, SugarKorvuAutomatonSere(env, l), 0);
      return finish(sugar_loop_accepting(y));
    }
    case PSL_PIPEMINUSGT:
    case PSL_PIPEEQGT: {
      PslNode_ptr consequence = psl_node_suffix_expression_get_consequence(e);
      Aut p = SugarKorvuAutomatonSere(env, psl_node_suffix_expression_get_premise(e));
      if (psl_node_is_sere(consequence)) {
        Aut c = SugarKorvuAutomatonSere(env, consequence);
        // The step is added before complementing here, so that the complement covers the shifted
        // consequence as a whole.
        if (k == PSL_PIPEEQGT) c = concat(sugar_one_step(), c, 0);
        Aut z = sugar_pruned(sugar_negate_nfa(env, sugar_loop_accepting(sugar_pruned(c))));
        // Mode 1 joins the parts on a shared position: the end of a premise match is also the
        // start of what follows.
        return finish(concat(p, z, 1));
      }
      // Some match of the premise is followed by the negated consequence:
      // the premise's finite-word NFA (the Buchi determinisation would also
      // accept at the locations a match merely passes).
      Aut d = Sugar_AutomatonSubsetConstruction(p);
      Sugar_AutomatonFree(p);
      Aut n = neg(env, consequence);
      Aut x = Sugar_AutomatonExpand(n);
      Sugar_AutomatonFree(n);
      // The consequence is already negated at this point, so for |=> the step goes in front of
      // that negation and is not itself negated.
      if (k == PSL_PIPEEQGT) x = concat(sugar_one_step(), x, 0);
      return finish(concat(d, x, 1));
    }
    case PSL_DIAMONDMINUSGT:
      return gen(env, strong_suffix(env, psl_node_suffix_expression_get_premise(e),
                                    psl_node_suffix_expression_get_consequence(e)));
    case PSL_UNTILBANG_:
    case PSL_UNTIL_: {
      // From !(l U (l & r)): up to the failure of l, at least one of the two is false at each
      // position. The weak form again adds that l does fail.
      Aut u = SugarAutomatonUntil(sugar_or_of(neg(env, l), neg(env, r)), neg(env, l), 0);
      if (k == PSL_UNTIL_) u = sugar_and_of(u, SugarAutomatonEventually(neg(env, l)));
      return finish(u);
    }
    case PSL_BEFOREBANG:
    case PSL_BEFORE: {
      // The dual of a before! b: b comes no later than the first a.
      Aut x = sugar_or_of(neg(env, l), gen(env, r));
      return finish(SugarAutomatonUntil(x, gen(env, r), k == PSL_BEFORE ? 1 : 0));
    }
    case PSL_BEFOREBANG_:
    case PSL_BEFORE_: {
      // The negation of !r until l: r arrives while l is still false. A strong before_ may also
      // fail because l never comes, so it gets the weak until and the weak one the strong.
      Aut x = sugar_and_of(neg(env, l), gen(env, r));
      return finish(SugarAutomatonUntil(neg(env, l), x, k == PSL_BEFORE_ ? 1 : 0));
    }
    default:
      // The steps stay as they are and the negation applies to what comes after them: !(next[2] a)
      // is two steps followed by !a.
      return finish(next_of(e, neg(env, l)));
  }
}

}  // namespace

// Consumes its arguments: with b given, both automata are freed and a new one is returned; without
// b, a itself is changed and returned. Callers must go on with the result only. close and keep
// matter only when b is given.
SugarAutomaton_ptr SugarAutomatonImply(SugarAutomaton_ptr a, SugarAutomaton_ptr b, int close,
                                       int keep) {
  if (b != nullptr) {
    SugarAutomaton_ptr d = Sugar_AutomatonDeterministic(a);
    Sugar_AutomatonFree(a);
    a = d;
  }
  // The list is taken before the sink exists, so it names just the original locations; the sink
  // gets its own loop instead of an abort edge at this stage.
  const auto l0 = sugar_items<SugarAutomatonNode_ptr>(a->nodes);
  SugarAutomatonNode_ptr sink = SugarAutomatonNewNode(a);
  SugarAutomatonNewEdgeLoop(a, sink);
  for (auto n : l0) SugarAutomatonAddAbortEdge(a, n, sink);
  if (b == nullptr) {
    // The sink goes in last, and SugarAutomatonNegate relies on finding it at the end of the
    // accepting array.
    array_insert_last(SugarAutomatonNode_ptr, a->accepting, sink);
    return a;
  }
  SugarAutomaton_ptr x = Sugar_AutomatonExpand(b);
  Sugar_AutomatonFree(b);
  SugarAutomatonConcat(a, x, 4);
  if (close != 0) {
    // Once an accepting location is reached the outcome is settled: its outgoing edges are dropped
    // and a loop keeps every continuation there.
    for (int i = 0; i < array_n(a->accepting); ++i) {
      SugarAutomatonNode_ptr n = array_fetch(SugarAutomatonNode_ptr, a->accepting, i);
      for (auto e : sugar_items<SugarAutomatonEdge_ptr>(n->out_edges)) SugarAutomatonFreeEdge(e);
      SugarAutomatonNewEdgeLoop(a, n);
    }
  }
  if (keep == 0) {
    // With keep at 0 every location accepts, and the locations joined in from b get abort edges to
    // the sink as well.
    array_free(a->accepting);
    a->accepting = sugar_node_array_from_list(a->nodes);
    for (auto n : sugar_items<SugarAutomatonNode_ptr>(a->nodes))
      SugarAutomatonAddAbortEdge(a, n, sink);
  } else {
    // Otherwise the premise locations and the sink accept, since there no obligation is open,
    // together with the accepting locations left by the concatenation.
    array_t* acc = array_alloc(SugarAutomatonNode_ptr, 0);
    for (auto n : l0) array_insert_last(SugarAutomatonNode_ptr, acc, n);
    array_insert_last(SugarAutomatonNode_ptr, acc, sink);
    array_append(acc, a->accepting);
    array_free(a->accepting);
    a->accepting = acc;
  }
  return a;
}

// Complements by swapping accepting and other locations, which needs a deterministic automaton.
// self is not freed and stays with the caller.
SugarAutomaton_ptr SugarAutomatonNegate(SugarAutomaton_ptr self) {
  SugarAutomaton_ptr d = Sugar_AutomatonDeterministic(self);
  array_t* rejecting = array_alloc(SugarAutomatonNode_ptr, 0);
  // Collected before the sink is added. With locations A and B, of which B accepts, this gives A,
  // and the result accepts in A and in the sink.
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(d->nodes))
    if (!sugar_is_accepting(d, n)) array_insert_last(SugarAutomatonNode_ptr, rejecting, n);
  // Called without a second automaton just to complete d: words with no matching edge now end in
  // the sink instead of getting stuck.
  d = SugarAutomatonImply(d, nullptr, 1, 0);
  array_insert_last(SugarAutomatonNode_ptr, rejecting,
                    array_fetch_last(SugarAutomatonNode_ptr, d->accepting));
  array_free(d->accepting);
  d->accepting = rejecting;
  SugarAutomatonFlush(d);
  return d;
}

// A null formula gives a null automaton. The check covers the whole formula first, so a refusal
// happens before any automaton has been allocated.
SugarAutomaton_ptr Sugar_KorvuAutomatonGenerate(KorvuEnv_ptr env, PslNode_ptr psl) {
  if (psl == nullptr) return nullptr;
  check(env, psl, true);
  return gen(env, psl);
}

// Takes the formula without a NOT around it and builds its negation directly; SugarAutomatonNegate
// is not involved.
SugarAutomaton_ptr SugarKorvuAutomatonNot(KorvuEnv_ptr env, PslNode_ptr psl) {
  if (psl == nullptr) return nullptr;
  check(env, psl, false);
  return neg(env, psl);
}
