// PSL properties to Sugar automata: the automaton of a formula and of its
// negation against the formula's value on every lasso, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/utils/UStringMgr.h"
#include "tabri/core/sugar/sugarKorvu.h"
#include "tabri/core/sugar/sugarPsl.h"
#include "tabri/core/sugar/sugarUtils.h"
#include "tabri/core/sugar/sugarSere.h"
#include "unit/tabri/core/sugar/sugar_lang.h"
#include "unit/tabri/core/sugar/sugar_psl_env.h"

namespace {

using namespace sugar_lang;
// Checks the automata built from PSL formulas against a separate evaluation on small lassos, which
// are infinite words with a repeating tail. eval computes a formula's truth at each position as a
// Values vector, recursing over the tree and reducing the until, before, always and eventually
// operators to lasso_until. LassoGame decides whether the automata of the formula and of its
// negation accept the same lasso, and the two answers must be opposite. SERE formulas are judged
// by running the SERE's own automaton over finite stretches of the lasso. The last tests cover
// refused operators and the memo.
typedef std::vector<char> Values;

// Least (strong) or greatest (weak) solution of v = q | (p & next(v)).
Values lasso_until(const Lasso& w, const Values& p, const Values& q, bool strong) {
  // The starting value selects the solution: from 0 the rounds can only raise entries, from 1 only
  // lower them. With p true and q false everywhere, strong stays 0 and weak stays 1.
  Values v(w.size(), strong ? 0 : 1);
  // Going backwards carries a value down the word in one round; the jump from the last position
  // back into the loop needs further rounds. Each round before the fixpoint changes at least one
  // entry, so this bound is enough.
  for (size_t round = 0; round <= 2 * w.size(); ++round)
    for (size_t i = w.size(); i-- > 0;) v[i] = q[i] || (p[i] && v[w.next(i)]);
  return v;
}

// Both vectors must have the same length, since b is indexed by a's size. Lambdas passed as f must
// not capture, or they would not convert to a function pointer.
Values map2(const Values& a, const Values& b, bool (*f)(bool, bool)) {
  Values v(a.size());
  for (size_t i = 0; i < a.size(); ++i) v[i] = f(a[i], b[i]);
  return v;
}
Values negation(const Values& a) {
  return map2(a, a, [](bool x, bool) { return !x; });
}
Values conj(const Values& a, const Values& b) {
  return map2(a, b, [](bool x, bool y) { return x && y; });
}

// The value of a PSL formula at every position of the lasso.
Values eval(PslNode_ptr e, const Lasso& w) {
  const size_t n = w.size();
  const Values all_true(n, 1);
  const int k = psl_node_get_op(e);
  PslNode_ptr l = psl_node_get_left(e);
  PslNode_ptr r = psl_node_get_right(e);
  switch (k) {
    case TRUE:
      return all_true;
    case FALSE:
      return Values(n, 0);
    case ATOM: {
      Values v(n);
      for (size_t i = 0; i < n; ++i)
        v[i] =
            atom_holds(w.at(i), UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(e))));
      return v;
    }
    case NOT:
      return negation(eval(l, w));
    case AND:
      return conj(eval(l, w), eval(r, w));
    case OR:
      return map2(eval(l, w), eval(r, w), [](bool x, bool y) { return x || y; });
    case IMPLIES:
      return map2(eval(l, w), eval(r, w), [](bool x, bool y) { return !x || y; });
    case IFF:
      return map2(eval(l, w), eval(r, w), [](bool x, bool y) { return x == y; });
    case PSL_NEXT:
    case PSL_NEXTBANG:
    case PSL_X:
    case PSL_XBANG: {
      // The right operand carries the repetition count; without one the shift is a single step.
      // Weak and strong next share this case because every position of a lasso has a successor.
      const int count = r != nullptr && car(r) != nullptr ? NODE_TO_INT(car(car(r))) : 1;
      Values v = eval(l, w);
      for (int c = 0; c < count; ++c) {
        Values s(n);
        // Written to a second vector because next may lead back to a position already updated in
        // this pass.
        for (size_t i = 0; i < n; ++i) s[i] = v[w.next(i)];
        v.swap(s);
      }
      return v;
    }
    case PSL_UNTILBANG:
    case U:
      return lasso_until(w, eval(l, w), eval(r, w), true);
    case PSL_UNTIL:
    case PSL_W:
      return lasso_until(w, eval(l, w), eval(r, w), false);
    case PSL_UNTILBANG_:
    case PSL_UNTIL_: {
      // The underscore forms need both operands at the final position, so the target is a & b
      // rather than b alone.
      const Values a = eval(l, w);
      return lasso_until(w, a, conj(a, eval(r, w)), k == PSL_UNTILBANG_);
    }
    // Release: b must hold up to and including the position where a joins it, or forever, hence
    // the weak solution.
    case V: {
      const Values b = eval(r, w);
      return lasso_until(w, b, conj(eval(l, w), b), false);
    }
    case PSL_BEFOREBANG:
    case PSL_BEFORE: {
      // The left operand must come while the right one is still false, so the target is the left
      // operand and not the right.
      const Values nb = negation(eval(r, w));
      return lasso_until(w, nb, conj(eval(l, w), nb), k == PSL_BEFOREBANG);
    }
    case PSL_BEFOREBANG_:
    case PSL_BEFORE_:
      // Here both operands may first hold at the same position, so the target is the left operand
      // alone.
      return lasso_until(w, negation(eval(r, w)), eval(l, w), k == PSL_BEFOREBANG_);
    case G:
    case PSL_ALWAYS:
      // With a target that is never true, the weak solution demands the operand at every position
      // from here on.
      return lasso_until(w, eval(l, w), Values(n, 0), false);
    case F:
    case PSL_EVENTUALLYBANG:
      return lasso_until(w, all_true, eval(l, w), true);
    case PSL_NEVER:
      return lasso_until(w, negation(eval(l, w)), Values(n, 0), false);
    default:
      // A kind without a case fails the test, so the returned value cannot pass for a real result.
      ADD_FAILURE() << "kind " << k;
      return all_true;
  }
}

class SugarPslTest : public SugarPslEnv {};

TEST_F(SugarPslTest, FormulasAndNegationsOnLassos) {
  const char* const cases[] = {
      "a -> b",
      "a <-> b",
      "!(a | b)",
      "a & !b",
      "always a",
      "eventually! b",
      "never a",
      "next a",
      "next! (a & b)",
      "X a",
      "X! !b",
      "a until b",
      "a until! b",
      "a until_ b",
      "a until!_ b",
      "a before b",
      "a before! b",
      "a before_ b",
      "a before!_ b",
      "always (a -> eventually! b)",
      "G a",
      "F b",
      "next[2] (a)",
      "next![2] b",
      "!!a",
      "eventually! always a",
      "always eventually! (a & !b)",
      "(a until! b) | always !a",
      "next (a until b)",
  };
  int parsed = 0;
  for (const char* text : cases) {
    node_ptr psl = parse(text);
    // A formula the parser rejects is skipped here; the final count lets at most two of the 29 go
    // this way.
    if (psl == nullptr) continue;
    ++parsed;
    SugarAutomaton_ptr yes = nullptr;
    SugarAutomaton_ptr no = nullptr;
    ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      yes = Sugar_KorvuAutomatonGenerate(env, psl);
      no = SugarKorvuAutomatonNot(env, psl);
    })) << text;
    const LassoGame game_yes(yes), game_no(no);
    for (const Lasso& w : lassos(2, 4)) {
      // A formula holds on a word when it holds at position 0.
      const bool value = eval(psl, w)[0] != 0;
      EXPECT_EQ(game_yes.accepts(w), value) << text;
      EXPECT_EQ(game_no.accepts(w), !value) << "not " << text;
    }
    Sugar_AutomatonFree(yes);
    Sugar_AutomatonFree(no);
  }
  EXPECT_GE(parsed, 27);
}

// The SERE of a property's premise matches w from position i for k letters
// (k at most 12 on the unrolled lasso).
bool matches(SugarAutomaton_ptr sere, const Lasso& w, size_t i, int k) {
  Word part;
  // next wraps into the loop, so k may exceed the lasso's size: with two positions looping to 0, i
  // = 1 and k = 3 read positions 1, 0, 1.
  for (size_t pos = i; static_cast<int>(part.size()) < k; pos = w.next(pos))
    part.push_back(w.at(pos));
  return accepts_finite(sere, part);
}

size_t advance(const Lasso& w, size_t i, int steps) {
  for (int s = 0; s < steps; ++s) i = w.next(i);
  return i;
}

TEST_F(SugarPslTest, SereFormulasOnLassos) {
  const struct {
    const char* psl;
    const char* sere;
    int form;          // 0: |->, 1: |=>, 2: never, 3: eventually!, 4: alone
    // Written without SEREs, since eval has no case for them: {a ; b}! becomes a & next! b. Forms
    // 2 to 4 do not evaluate it, but it must still parse.
    const char* then;  // the consequence as a formula
  } cases[] = {
      {"{a ; a} (b)", "{a ; a}", 0, "b"},
      {"{a[+]} (!b)", "{a[+]}", 0, "!b"},
      {"{a ; b} |=> {a}!", "{a ; b}", 1, "a"},
      {"{b} |-> {a ; b}!", "{b}", 0, "a & next! b"},
      {"never {a ; b}", "{a ; b}", 2, "TRUE"},
      {"never {b[->2]}", "{b[->2]}", 2, "TRUE"},
      {"eventually! {a ; b}", "{a ; b}", 3, "TRUE"},
      // A SERE standing as a property: some prefix matches it.
      {"{a ; b}", "{a ; b}", 4, "TRUE"},
      {"{a[+] ; b}", "{a[+] ; b}", 4, "TRUE"},
      {"{{a[*2]} : {b}}", "{{a[*2]} : {b}}", 4, "TRUE"},
  };
  for (const auto& c : cases) {
    node_ptr psl = parse(c.psl);
    ASSERT_NE(psl, nullptr) << c.psl;
    SugarAutomaton_ptr yes = nullptr;
    SugarAutomaton_ptr no = nullptr;
    SugarAutomaton_ptr sere = nullptr;
    ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      yes = Sugar_KorvuAutomatonGenerate(env, psl);
      no = SugarKorvuAutomatonNot(env, psl);
      sere = SugarKorvuAutomatonSere(env, parse(c.sere));
    })) << c.psl;
    PslNode_ptr consequence = parse(c.then);
    ASSERT_NE(consequence, nullptr) << c.then;
    const LassoGame game_yes(yes), game_no(no);
    for (const Lasso& w : lassos(2, 3)) {
      // Forms 0 to 2 hold until a match breaks them; forms 3 and 4 fail until a match is found.
      bool value = c.form <= 2;
      // Implications and a SERE standing alone are tied to position 0, while never and eventually!
      // look for a match from each position.
      const size_t starts = c.form <= 1 || c.form == 4 ? 1 : w.size();
      for (size_t i = 0; i < starts; ++i)
        for (int k = 1; k <= 12; ++k) {
          if (!matches(sere, w, i, k)) continue;
          if (c.form == 2) value = false;
          if (c.form >= 3) value = true;
          // A match of k letters from i ends k - 1 steps on, and the form number adds the extra
          // step of |=>. For {a ; b} |=> {a}! with i = 0 and k = 2, the consequence is checked at
          // position 2; with |-> it would be position 1.
          if (c.form <= 1 && !eval(consequence, w)[advance(w, i, k - 1 + c.form)]) value = false;
        }
      EXPECT_EQ(game_yes.accepts(w), value) << c.psl;
      EXPECT_EQ(game_no.accepts(w), !value) << "not " << c.psl;
    }
    Sugar_AutomatonFree(yes);
    Sugar_AutomatonFree(no);
    Sugar_AutomatonFree(sere);
  }
}

TEST_F(SugarPslTest, Refusals) {
  const struct {
    const char* psl;
    const char* message;
  } cases[] = {
      {"within! (a, b) {c}",
       "Sugar_KorvuAutomatonGenerate: within_* \"1017\" operator not yet handled\n"},
      {"whilenot (a) {b}",
       "Sugar_KorvuAutomatonGenerate: whilenot_* \"1022\" operator not yet handled\n"},
      {"next_e [1:2] (a)",
       "Sugar_KorvuAutomatonGenerate: next_* \"1034\" operator not yet handled\n"},
      {"forall i in boolean : a",
       "Sugar_KorvuAutomatonGenerate: Unexpected \"forall\" construct\n"},
      {"next[x] (a)", "In PSL expression '"},
      {"(x = 1) & a", "Sugar_KorvuAutomatonGenerate: unknown PSL operator 198\n"},
  };
  for (const auto& c : cases) {
    node_ptr psl = parse(c.psl);
    // These texts must parse, so that the refusal comes from the generator and not from the
    // parser.
    ASSERT_NE(psl, nullptr) << c.psl;
    // Drops earlier output, because the comparison below starts at the first character.
    clear_errors();
    EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      Sugar_KorvuAutomatonGenerate(env, psl);
    })) << c.psl;
    // Only the beginning is compared, which leaves the rest of the next[x] message open.
    EXPECT_EQ(errors().substr(0, strlen(c.message)), c.message) << c.psl;
  }
  EXPECT_EQ(Sugar_KorvuAutomatonGenerate(env, nullptr), nullptr);
}

// The package's memo hands out one automaton per formula node until a reset;
// a refused formula is not stored.
TEST_F(SugarPslTest, MemoBuildsEachFormulaOnce) {
  node_ptr psl = parse("always (a -> next b)");
  ASSERT_NE(psl, nullptr);
  SugarAutomaton_ptr first = Sugar_KorvuAutomatonGenerateMemoizing(env, psl);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Sugar_KorvuAutomatonGenerateMemoizing(env, psl), first);
  // Quit followed by Init empties the memo while psl stays usable as a key. first is not touched
  // after this.
  SugarKorvu_Quit(env);
  SugarKorvu_Init(env);
  EXPECT_EQ(sugar_memoized(env, psl, "sugar_automata_memoizing_hash"), nullptr);
  EXPECT_NE(Sugar_KorvuAutomatonGenerateMemoizing(env, psl), nullptr);

  node_ptr refused = parse("whilenot (a) {b}");
  ASSERT_NE(refused, nullptr);
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                [&] { Sugar_KorvuAutomatonGenerateMemoizing(env, refused); }));
  // The error leaves the call before anything is stored, so the lookup finds no entry for this
  // node.
  EXPECT_EQ(sugar_memoized(env, refused, "sugar_automata_memoizing_hash"), nullptr);
}

}  // namespace
