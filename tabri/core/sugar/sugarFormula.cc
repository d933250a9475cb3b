/*
 * Turns a formula tree into an automaton, or into one for its negation, by walking the tree bottom
 * up and applying one construction per operator. Both entry points run check over the whole tree
 * first, so the builders meet only operators they can handle. gen and neg call each other: gen
 * switches to neg below a negation, and neg switches back wherever a dual needs the plain operand.
 * Constructions use up or rework their operands, so a subformula needed twice is generated twice
 * from the tree.
 */
#include "tabri/core/sugar/sugarFormula.h"

#include <climits>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"
#include "tabri/core/sugar/sugarPsl.h"

namespace {

typedef SugarAutomaton_ptr Aut;
typedef SugarFormula_ptr Form;

// Valid only where left is a subtree; for an atom (kind 36) the field is a name and the result
// must not be dereferenced.
Form left_of(Form f) {
  return static_cast<Form>(f->left);
}

// Operators without a construction: before, within and whilenot in both
// forms, and the kinds that name no operator.
const char* refusal(uint32_t kind) {
  switch (kind) {
    case 7:
      return "Construct 'before' not implemented yet!\n";
    case 8:
      return "Construct 'before_' not implemented yet!\n";
    case 22:
      return "Construct 'within' not implemented yet!\n";
    case 23:
      return "Construct 'within_' not implemented yet!\n";
    case 24:
      return "Construct 'whilenot' not implemented yet!\n";
    case 25:
      return "Construct 'whilenot_' not implemented yet!\n";
    case 14:
    case 21:
    case 26:
      return "Unexpected type\n";
    default:
      // The kind is unsigned, so one comparison bounds it. Null means the operator is accepted.
      return kind > 38 ? "Unexpected type\n" : nullptr;
  }
}

// Visits a node before its children and the left child first, so the topmost refused operator on
// the leftmost path is the one reported.
void check(KorvuEnv_ptr env, Form f) {
  if (f == nullptr) return;
  if (const char* message = refusal(f->kind)) {
    StreamMgr_print_error(node_env_streams(env), "%s", message);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  // An atom's left is a string and must not be walked. The constants 37 and 38 do not stop here,
  // so their child fields have to be null or valid trees.
  if (f->kind == 36) return;
  check(env, left_of(f));
  check(env, f->right);
}

Aut gen(KorvuEnv_ptr env, Form f);
Aut neg(KorvuEnv_ptr env, Form f);

// Extends a in place and hands it back so that calls can nest. The last argument 0 means plain
// sequence; passing 1 fuses the two words on a shared letter.
Aut concat(Aut a, Aut b) {
  SugarAutomatonConcat(a, b, 0);
  return a;
}
void all_accepting(Aut a) {
  array_free(a->accepting);
  a->accepting = sugar_node_array_from_list(a->nodes);
}
// The NFA negation of x, pruned; x is released.
Aut negate_nfa(KorvuEnv_ptr env, Aut x) {
  return sugar_pruned(sugar_negate_nfa(env, x));
}
Aut imply(KorvuEnv_ptr env, Aut a, Aut b, int mode) {
  Aut r = SugarAutomatonImplyNFA(env, a, b, mode);
  Sugar_AutomatonFree(a);
  Sugar_AutomatonFree(b);
  return r;
}
Aut subsets(Aut a) {
  Aut s = Sugar_AutomatonSubsetConstruction(a);
  Sugar_AutomatonFree(a);
  return s;
}

// next: `low` steps of anything before x (-1 is one step); a weak step may
// also end the word.
Aut next_of(Form f, Aut x) {
  // With low 0 the loop does not run and x comes back unchanged; with low 3 it is wrapped three
  // times.
  const int steps = f->low == -1 ? 1 : f->low;
  for (int i = 0; i < steps; ++i) {
    Aut s = concat(sugar_one_step(), x);
    // Flag 0 is the weak form: the start location of each added step is made accepting, so the
    // word may end there.
    if (f->flag == 0)
      array_insert_last(SugarAutomatonNode_ptr, s->accepting,
                        sugar_at<SugarAutomatonNode_ptr>(sugar_at<array_t*>(s->initial, 0), 0));
    x = s;
  }
  return x;
}

// Flag 0 maps to mode 3, and 1 maps to itself. Flag 2 is kept only with with_two; for |=> it
// prints the message and falls back to 1, like any other value.
int imply_mode(KorvuEnv_ptr env, uint32_t flag, bool with_two) {
  if (flag == 0) return 3;
  if (flag == 1 || (with_two && flag == 2)) return static_cast<int>(flag);
  StreamMgr_print_output(node_env_streams(env),
                         "Operator |=> : wrong Strongflag, using strong version\n");
  return 1;
}

// r repeated exactly n times; n 0 is the empty word.
Aut power(KorvuEnv_ptr env, Form r, int n) {
  if (n == 0) return SugarAutomatonEpsilon();
  Aut a = gen(env, r);
  for (int i = 1; i < n; ++i) a = concat(a, gen(env, r));
  return a;
}

// r[*low:high]: from low to high consecutive matches of r.
Aut repetition(KorvuEnv_ptr env, Form f, Aut a) {
  // The caller has already built a from r, so it counts as the first copy and further copies are
  // generated from the tree.
  Form r = left_of(f);
  if (f->low == -1 && f->high == -1) {
    SugarAutomatonStar(a);
    return a;
  }
  const int low = f->low < 0 ? 0 : f->low;
  for (int i = 1; i < low; ++i) a = concat(a, gen(env, r));
  // No match is required, so the prebuilt copy is dropped in favour of the empty word.
  if (low == 0) {
    Sugar_AutomatonFree(a);
    a = SugarAutomatonEpsilon();
  }
  // A lower bound alone means exactly that many matches: low 3 with high -1 gives three copies.
  if (f->high == -1) return a;
  if (f->high == INT_MAX) {
    Aut c = gen(env, r);
    SugarAutomatonStar(c);
    return concat(a, c);
  }
  // A finite range is a union over its lengths, so 1 to 3 becomes r, or r twice, or r three times.
  // A high below low leaves just the low copies.
  Aut res = a;
  for (int k = low + 1; k <= f->high; ++k) res = sugar_or_of(res, power(env, r, k));
  return res;
}

Aut not_b_star(const char* b) {
  Aut x = SugarAutomatonIdentifier(b, 1, 0);
  SugarAutomatonStar(x);
  return x;
}

// b[=low:high] (kind 34) and b[->low:high] (kind 35).
Aut occurrences(Form f) {
  // The operand must be an atom, since its name is read directly from its left field.
  const char* b = static_cast<const char*>(left_of(f)->left);
  const bool non_consecutive = f->kind == 34;
  if (f->low == -1 && f->high == -1) return SugarAutomatonGoto(b);
  if (f->low <= 0 && f->high == -1)
    return non_consecutive
               ? sugar_true_star()
               : sugar_or_of(SugarAutomatonEpsilon(),
                             concat(sugar_true_star(), SugarAutomatonIdentifier(b, 0, 0)));
  const int low = f->low < 0 ? 0 : f->low;
  // Exactly n occurrences, the last one ending the word (for kind 34 any
  // number of letters without b follow).
  auto exactly = [&](int n) {
    // For n 2 and kind 34 this is two gotos followed by letters without b; for n 0 it is only the
    // letters without b.
    Aut m = n == 0 ? SugarAutomatonEpsilon() : SugarAutomatonGoto(b);
    for (int i = 1; i < n; ++i) m = concat(m, SugarAutomatonGoto(b));
    return non_consecutive ? concat(m, not_b_star(b)) : m;
  };
  if (f->high == -1) return exactly(low);
  if (f->high == INT_MAX) {
    Aut m = exactly(low);
    if (non_consecutive) return concat(m, sugar_true_star());
    // For kind 35 a longer word must still end in b, so it is either exactly low occurrences or
    // those, anything, and a final b.
    return sugar_or_of(exactly(low),
                       concat(concat(m, sugar_true_star()), SugarAutomatonIdentifier(b, 0, 0)));
  }
  Aut res = exactly(low);
  for (int k = low + 1; k <= f->high; ++k) res = sugar_or_of(res, exactly(k));
  return res;
}

Aut gen(KorvuEnv_ptr env, Form f) {
  if (f == nullptr) return nullptr;
  // These kinds are settled before the operands are built, because they are leaves, need the
  // negated operand, or read only a name.
  switch (f->kind) {
    case 36:
      return SugarAutomatonIdentifier(static_cast<const char*>(f->left), 0, f->flag);
    case 37:
      return SugarAutomatonIdentifier(nullptr, 0, f->flag);
    case 38:
      return SugarAutomatonIdentifier(nullptr, 1, f->flag);
    case 9:
      return neg(env, left_of(f));
    case 2:
      return SugarAutomatonAlways(neg(env, left_of(f)));
    case 34:
    case 35:
      return sugar_pruned(occurrences(f));
    default:
      break;
  }
  Form l = left_of(f);
  Aut A = gen(env, l);
  Aut B = gen(env, f->right);
  Aut res = nullptr;
  switch (f->kind) {
    case 0:
      res = next_of(f, A);
      break;
    case 1:
      res = SugarAutomatonAlways(A);
      break;
    case 3:
      res = SugarAutomatonEventually(A);
      break;
    case 4:
      // Release as a weak until: the right side holds up to a point where both sides hold. B is
      // already used as the first operand, so the right side is built again.
      res = SugarAutomatonUntil(B, sugar_and_of(A, gen(env, f->right)), 0);
      break;
    case 5:
      res = SugarAutomatonUntil(A, B, static_cast<int>(f->flag));
      break;
    case 6:
      res = SugarAutomatonUntil(A, sugar_and_of(B, gen(env, l)), static_cast<int>(f->flag));
      break;
    case 10:
      res = sugar_and_of(A, B);
      break;
    case 11:
    case 29:
      res = sugar_or_of(A, B);
      break;
    case 12:
      // Implication is "not left, or right", so the automaton built for the left side above goes
      // unused and must be released.
      Sugar_AutomatonFree(A);
      res = sugar_or_of(neg(env, l), B);
      break;
    case 13:
      res = sugar_or_of(sugar_and_of(A, B), sugar_and_of(neg(env, l), neg(env, f->right)));
      break;
    case 15:
      res = SugarAutomatonAlways(sugar_loop_accepting(A));
      all_accepting(res);
      break;
    case 16:
      res = SugarAutomatonAlways(negate_nfa(env, sugar_loop_accepting(A)));
      break;
    case 17:
      res = sugar_loop_accepting(concat(sugar_true_star(), A));
      break;
    case 18:
      res = imply(env, A, B, 0);
      break;
    case 19:
      res = imply(env, A, B, imply_mode(env, f->flag, true));
      break;
    case 20:
      // The same as |-> with one arbitrary letter placed before the right side, which moves its
      // start past the end of the left match.
      res = imply(env, A, concat(sugar_one_step(), B), imply_mode(env, f->flag, false));
      break;
    case 27:
      res = concat(A, B);
      break;
    case 28:
      SugarAutomatonConcat(A, B, 1);
      res = A;
      break;
    case 30: {
      // The operands of & may differ in length, so the shorter match is padded with arbitrary
      // letters: here the right one, in s2 the left one. Kind 31 omits the padding and so demands
      // equal length.
      Aut s1 = subsets(sugar_and_of(gen(env, l), concat(gen(env, f->right), sugar_true_star())));
      Aut s2 = subsets(sugar_and_of(concat(A, sugar_true_star()), B));
      res = sugar_or_of(s2, s1);
      break;
    }
    case 31:
      res = subsets(sugar_and_of(A, B));
      break;
    case 32:
      SugarAutomatonPlus(A);
      res = A;
      break;
    case 33:
      res = repetition(env, f, A);
      break;
    default:
      break;
  }
  return sugar_pruned(res);
}

// The negation of a SERE suffix implication P |-> Q: P then, fused, a word
// on which Q never matches (Q's variant by flag).
Aut neg_suffix(KorvuEnv_ptr env, Form f, Aut p, Aut q) {
  sugar_pruned(q);
  // The flag widens what q accepts before it is negated. With all locations accepting (flag 0), a
  // violation needs a point where no run of q survives, so a match still in progress does not
  // count as one.
  if (f->flag != 2) {
    sugar_loop_accepting(q);
    if (f->flag == 0) all_accepting(q);
  }
  SugarAutomatonConcat(p, negate_nfa(env, q), 1);
  return sugar_pruned(p);
}

Aut neg(KorvuEnv_ptr env, Form f) {
  if (f == nullptr) return nullptr;
  Form l = left_of(f);
  switch (f->kind) {
    case 36:
      return SugarAutomatonIdentifier(static_cast<const char*>(f->left), 1, f->flag);
    case 37:
      return SugarAutomatonIdentifier(nullptr, 1, f->flag);
    case 38:
      return SugarAutomatonIdentifier(nullptr, 0, f->flag);
    case 9:
      return gen(env, l);
    case 2:
      return SugarAutomatonEventually(gen(env, l));
    case 15: {
      // Treats always {r} as a suffix implication whose left side is any nonempty word, so the
      // violation may start at any position.
      Aut p = sugar_one_step();
      SugarAutomatonPlus(p);
      return neg_suffix(env, f, p, gen(env, l));
    }
    case 19:
      return neg_suffix(env, f, gen(env, l), gen(env, f->right));
    case 20:
      return neg_suffix(env, f, gen(env, l), concat(sugar_one_step(), gen(env, f->right)));
    case 16:
      return sugar_loop_accepting(concat(sugar_true_star(), gen(env, l)));
    case 17:
      return SugarAutomatonAlways(negate_nfa(env, sugar_loop_accepting(gen(env, l))));
    case 18: {
      Aut g = gen(env, l);
      // The violation is a prefix matching the SERE, fused with a word violating the formula. Both
      // preparation steps return new automata, so their inputs are freed separately.
      Aut d = Sugar_AutomatonDeterministic(g);
      Sugar_AutomatonFree(g);
      Aut n = neg(env, f->right);
      Aut e = Sugar_AutomatonExpand(n);
      Sugar_AutomatonFree(n);
      SugarAutomatonConcat(d, e, 1);
      return sugar_pruned(d);
    }
    default:
      break;
  }
  // SERE operators have no dual to push the negation into, so the plain automaton is built and
  // negated as a whole.
  if (f->kind >= 27) {
    Aut a = gen(env, f);
    Aut n = SugarAutomatonNegate(a);
    Sugar_AutomatonFree(a);
    return sugar_pruned(n);
  }
  Aut P = neg(env, l);
  Aut Q = neg(env, f->right);
  Aut res = nullptr;
  switch (f->kind) {
    case 0:
      res = next_of(f, P);
      break;
    case 1:
      res = SugarAutomatonEventually(P);
      break;
    case 3:
      res = SugarAutomatonAlways(P);
      break;
    case 4:
      res = SugarAutomatonUntil(P, Q, 1);
      break;
    case 5:
      // Until fails when the right side stays false up to a point where both sides are false. The
      // weak form also holds if the left side never fails, so its negation additionally requires
      // the left side to fail at some point.
      res = SugarAutomatonUntil(Q, sugar_and_of(P, neg(env, f->right)), 0);
      if (f->flag == 0) res = sugar_and_of(res, SugarAutomatonEventually(neg(env, l)));
      break;
    case 6:
      // In the overlapping form both sides must meet, so the negation keeps at least one of them
      // false until the left side is false.
      res = SugarAutomatonUntil(sugar_or_of(P, Q), neg(env, l), 0);
      if (f->flag == 0) res = sugar_and_of(res, SugarAutomatonEventually(neg(env, l)));
      break;
    case 10:
      res = sugar_or_of(P, Q);
      break;
    case 11:
      res = sugar_and_of(P, Q);
      break;
    case 12:
      // The negation is "left, and not right"; the negated left side built above is not part of
      // it.
      Sugar_AutomatonFree(P);
      res = sugar_and_of(gen(env, l), Q);
      break;
    case 13:
      // Exactly one side holds: at least one is false and at least one is true.
      res = sugar_and_of(sugar_or_of(P, Q), sugar_or_of(gen(env, l), gen(env, f->right)));
      break;
    default:
      break;
  }
  return sugar_pruned(res);
}

}  // namespace

SugarAutomaton_ptr Sugar_AutomatonGenerate(KorvuEnv_ptr env, SugarFormula_ptr formula) {
  check(env, formula);
  return gen(env, formula);
}

SugarAutomaton_ptr SugarAutomatonNot(KorvuEnv_ptr env, SugarFormula_ptr formula) {
  check(env, formula);
  return neg(env, formula);
}
