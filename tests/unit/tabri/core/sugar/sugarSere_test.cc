// SERE automata against a brute-force matcher of the parsed SERE on every
// finite word over a and b.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/UStringMgr.h"
#include "tabri/core/sugar/sugarSere.h"
#include "unit/tabri/core/sugar/sugar_lang.h"
#include "unit/tabri/core/sugar/sugar_psl_env.h"

namespace {

using namespace sugar_lang;
// End positions of the matches that start at one given position. An empty set means no match, and
// the start itself in the set means the empty word matches.
typedef std::set<size_t> Ends;

// Evaluates a Boolean on one letter, whose bit 0 stands for a and bit 1 for b, so letter 2
// satisfies b & !a. An operator outside this list fails the test instead of passing as a plain
// mismatch.
bool holds(PslNode_ptr e, Letter l) {
  switch (psl_node_get_op(e)) {
    case TRUE:
      return true;
    case FALSE:
      return false;
    case ATOM:
      return atom_holds(l, UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(e))));
    case NOT:
      return !holds(car(e), l);
    case AND:
      return holds(car(e), l) && holds(cdr(e), l);
    case OR:
      return holds(car(e), l) || holds(cdr(e), l);
    case PSL_SERE:
      return holds(car(e), l);
    default:
      ADD_FAILURE() << "kind " << psl_node_get_op(e);
      return false;
  }
}

int number(PslNode_ptr n) {
  return NODE_TO_INT(car(n));
}

// The positions j where w[i..j) matches e.
Ends ends(PslNode_ptr e, const Word& w, size_t i);

// A null b stands for any letter. At the end of the word nothing is left to consume, so the set is
// empty.
Ends step(PslNode_ptr b, const Word& w, size_t i) {
  if (i < w.size() && (b == nullptr || holds(b, w[i]))) return {i + 1};
  return {};
}

// Ends after lo up to hi (-1: any number of) consecutive matches.
Ends repeat(PslNode_ptr operand, const Word& w, size_t i, int lo, int hi) {
  auto one = [&](size_t k) {
    return operand == nullptr ? step(nullptr, w, k) : ends(operand, w, k);
  };
  Ends res;
  Ends layer = {i};
  // layer holds the positions reached after exactly count matches. An operand that matches the
  // empty word never empties it, so an open upper bound needs a cap: past lo, w.size() non-empty
  // matches already reach the end of the word.
  for (int count = 0;
       !layer.empty() && count <= (hi < 0 ? static_cast<int>(w.size()) + lo + 1 : hi); ++count) {
    if (count >= lo) res.insert(layer.begin(), layer.end());
    Ends next;
    for (size_t k : layer)
      for (size_t j : one(k)) next.insert(j);
    layer.swap(next);
  }
  return res;
}

Ends ends(PslNode_ptr e, const Word& w, size_t i) {
  const int kind = psl_node_get_op(e);
  PslNode_ptr l = psl_node_get_left(e);
  PslNode_ptr r = psl_node_get_right(e);
  if (kind == PSL_SERE && !psl_node_is_sere(l) && kind != PSL_SERECOMPOUND &&
      psl_node_get_op(l) != PSL_SEREREPEATED && PslNode_is_propositional(l))
    return step(l, w, i);
  switch (kind) {
    case PSL_SERE:
    case PSL_SERECOMPOUND:
      return ends(l, w, i);
    case PSL_SERECONCAT: {
      Ends res;
      for (size_t k : ends(l, w, i))
        for (size_t j : ends(r, w, k)) res.insert(j);
      return res;
    }
    case PSL_SEREFUSION: {
      Ends res;
      // The two sides share a letter: the right one starts at k - 1, the last letter of the left
      // match, which therefore must not be empty. {a} : {b} on the single letter 3 gives k = 1, a
      // right start at 0 and the end 1.
      for (size_t k : ends(l, w, i))
        if (k > i)
          for (size_t j : ends(r, w, k - 1)) res.insert(j);
      return res;
    }
    case OR: {
      Ends res = ends(l, w, i);
      for (size_t j : ends(r, w, i)) res.insert(j);
      return res;
    }
    case PSL_AND: {
      Ends a = ends(l, w, i), b = ends(r, w, i), res;
      for (size_t j : a)
        if (b.count(j)) res.insert(j);
      return res;
    }
    case AND: {
      Ends a = ends(l, w, i), b = ends(r, w, i), res;
      // The sides may differ in length, and the longer one gives the end. For {a ; b} & {a} on the
      // letters 1, 2 the sets are {2} and {1}: 2 stays because 1 <= 2, and 1 is dropped because
      // the left side has not ended by then.
      for (size_t j : a)
        if (!b.empty() && *b.begin() <= j) res.insert(j);
      for (size_t j : b)
        if (!a.empty() && *a.begin() <= j) res.insert(j);
      return res;
    }
    case PSL_SEREREPEATED: {
      const int op = psl_node_sere_repeated_get_op(e);
      PslNode_ptr operand = car(car(e));
      PslNode_ptr count = psl_node_sere_repeated_get_count(e);
      // Without a count the bounds stay open, as for [*]. A single number sets both, so a[*0]
      // yields only the start.
      int lo = 0, hi = -1;
      if (count != nullptr && psl_node_is_number(count)) lo = hi = number(count);
      if (count != nullptr && psl_node_is_range(count)) {
        lo = number(psl_node_get_left(count));
        hi = psl_node_is_infinite(psl_node_get_right(count)) ? -1
                                                             : number(psl_node_get_right(count));
      }
      if (op == PSL_LBSPLAT) return repeat(operand, w, i, lo, hi);
      if (op == PSL_LBPLUSRB) return repeat(operand, w, i, 1, -1);
      // b[->lo:hi] ends on the lo-th to hi-th b; b[=lo:hi] anywhere after it
      // before the next b.
      Ends res;
      int seen = 0;
      for (size_t j = i; j < w.size(); ++j) {
        const bool b = holds(operand, w[j]);
        seen += b;
        // For b[=1:2] on the letters 2, 0, 2, 2 seen runs 1, 1, 2, 3, so the ends are 1, 2 and 3;
        // b[->1:2] leaves out 2, as that letter has no b.
        const bool in_range = seen >= lo && (hi < 0 || seen <= hi) && seen > 0;
        if (in_range && (op == PSL_LBEQ || b)) res.insert(j + 1);
      }
      return res;
    }
    default:
      return step(e, w, i);
  }
}

class SugarSereTest : public SugarPslEnv {};

TEST_F(SugarSereTest, LanguagesAgainstMatcher) {
  const char* const cases[] = {
      "{a ; b}",         "{{a} : {b}}",        "{a[*]}",
      "{a[+]}",          "{b[->3]}",           "{b[=2]}",
      "{a[*3]}",         "{{a ; b} & {a}}",    "{{a[*]} && {b[+]}}",
      "{{a} | {b ; b}}", "{a[*1:2] ; b}",      "{b[->1:2]}",
      "{b[=1:2]}",       "{[*] ; a}",          "{a[*0] ; b}",

      "{a & !b ; b}",    "{{a ; b[*]} : {b}}",
  };
  for (const char* text : cases) {
    node_ptr sere = parse(text);
    ASSERT_NE(sere, nullptr) << text;
    SugarAutomaton_ptr a = nullptr;
    ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      a = SugarKorvuAutomatonSere(env, sere);
    })) << text;
    // These are the 1365 words of up to five letters, the empty one included. A match from 0 must
    // end at w.size(), since a shorter one covers just a prefix.
    for (const Word& w : words(2, 5)) {
      std::string shown;
      for (Letter l : w) shown += std::to_string(l);
      EXPECT_EQ(accepts_finite(a, w), ends(sere, w, 0).count(w.size()) != 0)
          << text << " on " << shown;
    }
    Sugar_AutomatonFree(a);
  }
}

TEST_F(SugarSereTest, RefusedCounts) {
  // This grammar reads inf as an atom: a count that is no number is refused.
  node_ptr sere = parse("{b[=1:inf]}");
  ASSERT_NE(sere, nullptr);
  EXPECT_FALSE(
      ErrorMgr_protect(node_env_error_mgr(env), [&] { SugarKorvuAutomatonSere(env, sere); }));
  // The message is read back from the start of the error stream; fgets keeps the newline, hence
  // the one in the expected text.
  rewind(err);
  char line[200] = "";
  ASSERT_NE(fgets(line, sizeof line, err), nullptr);
  EXPECT_STREQ(line, "SugarKorvuAutomatonSere: unknown PSL SERE Repetition operator 1054\n");
}

}  // namespace
