// Formula trees to Sugar automata: the automaton of random formulas and of
// their negations against the formula's value on every short lasso, SERE
// repetitions against the words they match, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "tabri/core/sugar/sugarFormula.h"
#include "unit/tabri/core/sugar/sugar_lang.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

using namespace sugar_lang;
// Entry i is the truth of a formula at position i of a lasso, so a vector has one entry for each
// position of the lasso it was computed on.
typedef std::vector<char> Values;

// Formulas are built by hand from numeric kinds and owned by the fixture, so a test may share
// subtrees and never frees a node. Bounds of -1 stand for a bound that was not given.
class SugarFormulaTest : public TabriTest {
 protected:
  // The left operand is untyped because an atom keeps its name there while the operators keep a
  // child formula.
  SugarFormula_ptr make(uint32_t kind, void* left = nullptr, SugarFormula_ptr right = nullptr,
                        int32_t low = -1, int32_t high = -1, uint32_t flag = 0) {
    // A deque keeps its elements in place when it grows at the end, so the pointers already stored
    // in parent nodes stay valid. A vector would move the nodes and leave those pointers dangling.
    pool.push_back({kind, left, right, low, high, flag});
    return &pool.back();
  }
  // A SERE atom reads one letter; a formula atom (loop 1) then any word.
  SugarFormula_ptr atom(const char* name, uint32_t loop = 0) {
    return make(36, const_cast<char*>(name), nullptr, -1, -1, loop);
  }
  // Both recursive branches pass on sizes from 1 to size - 1, so the recursion ends at a leaf. A
  // unary operator uses up one unit, while a binary one only splits the size between its operands.
  SugarFormula_ptr random_formula(std::mt19937& gen, int size) {
    auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    // One leaf in six is a constant, kind 37 or 38, and the rest are atoms. Leaves get flag 1
    // because they stand for formulas, not for single SERE letters.
    if (size <= 1)
      return pick(6) == 0 ? make(37 + pick(2), nullptr, nullptr, -1, -1, 1)
                          : atom(pick(2) ? "a" : "b", 1);
    static const uint32_t unary[] = {0, 1, 2, 3, 9};
    static const uint32_t binary[] = {4, 5, 6, 10, 11, 12, 13};
    if (pick(3) == 0) {
      // Only kind 0 gets a bound here: pick(3) - 1 gives -1, 0 or 1, which eval reads as one step,
      // no step and one step.
      const uint32_t k = unary[pick(5)];
      return make(k, random_formula(gen, size - 1), nullptr, k == 0 ? pick(3) - 1 : -1, -1,
                  static_cast<uint32_t>(pick(2)));
    }
    // For size 4 the left operand gets 1, 2 or 3 and the right one the remaining 3, 2 or 1, so
    // neither side is ever empty.
    const int left = 1 + pick(size - 1);
    return make(binary[pick(7)], random_formula(gen, left), random_formula(gen, size - left), -1,
                -1, static_cast<uint32_t>(pick(2)));
  }
  std::deque<SugarFormula> pool;
};

// Least (strong) or greatest (weak) solution of v = q | (p & next(v)).
Values until(const Lasso& w, const Values& p, const Values& q, bool strong) {
  // Starting from all false, values can only rise to the least solution; starting from all true,
  // they can only fall to the greatest. The start value is thus the whole difference between
  // strong and weak.
  Values v(w.size(), strong ? 0 : 1);
  // Values move one way only, so each round before the solution is reached changes at least one
  // position for good, and size rounds are enough. Sweeping backwards lets a value travel through
  // the whole word in one round, except over the edge that closes the loop.
  for (size_t round = 0; round <= 2 * w.size(); ++round)
    for (size_t i = w.size(); i-- > 0;) v[i] = q[i] || (p[i] && v[w.next(i)]);
  return v;
}

// Works position by position; b must be at least as long as a. Negation in eval passes the same
// vector twice and ignores the second value.
Values zip(const Values& a, const Values& b, const std::function<bool(bool, bool)>& f) {
  Values v(a.size());
  for (size_t i = 0; i < a.size(); ++i) v[i] = f(a[i], b[i]);
  return v;
}

// The reference the automata are compared with, computed by recursion over the tree without any
// automaton. Each call returns the values at all positions, since a temporal operator needs its
// operand at later ones. Only the kinds random_formula makes are handled; another kind fails the
// test.
Values eval(SugarFormula_ptr f, const Lasso& w) {
  const size_t n = w.size();
  auto sub = [&](void* x) { return eval(static_cast<SugarFormula_ptr>(x), w); };
  auto both = [](bool x, bool y) { return x && y; };
  auto no = [](const Values& a) { return zip(a, a, [](bool x, bool) { return !x; }); };
  switch (f->kind) {
    case 36: {
      Values v(n);
      for (size_t i = 0; i < n; ++i) v[i] = atom_holds(w.at(i), static_cast<char*>(f->left));
      return v;
    }
    case 37:
      return Values(n, 1);
    case 38:
      return Values(n, 0);
    // Each pass moves the values one step towards the start, following the loop at the end. With
    // two positions that loop back to the first, the values 0 1 become 1 0.
    case 0: {
      Values v = sub(f->left);
      for (int c = 0; c < (f->low == -1 ? 1 : f->low); ++c) {
        Values s(n);
        for (size_t i = 0; i < n; ++i) s[i] = v[w.next(i)];
        v.swap(s);
      }
      return v;
    }
    // With q false everywhere, the greatest solution of v = p & next(v) demands p at every
    // position reached.
    case 1:
      return until(w, sub(f->left), Values(n, 0), false);
    case 2:
      return until(w, no(sub(f->left)), Values(n, 0), false);
    // With p true everywhere, the least solution stays false unless the operand holds somewhere
    // ahead.
    case 3:
      return until(w, Values(n, 1), sub(f->left), true);
    // The right operand must hold up to and including the first position where the left one holds,
    // or forever if there is none.
    case 4: {
      const Values b = sub(f->right);
      return until(w, b, zip(sub(f->left), b, both), false);
    }
    case 5:
      return until(w, sub(f->left), sub(f->right), f->flag != 0);
    // As in kind 5, but the left operand must still hold at the position where the right one ends
    // the wait.
    case 6: {
      const Values a = sub(f->left);
      return until(w, a, zip(a, sub(f->right), both), f->flag != 0);
    }
    case 9:
      return no(sub(f->left));
    case 10:
      return zip(sub(f->left), sub(f->right), both);
    case 11:
      return zip(sub(f->left), sub(f->right), [](bool x, bool y) { return x || y; });
    case 12:
      return zip(sub(f->left), sub(f->right), [](bool x, bool y) { return !x || y; });
    case 13:
      return zip(sub(f->left), sub(f->right), [](bool x, bool y) { return x == y; });
    default:
      ADD_FAILURE() << "kind " << f->kind;
      return Values(n, 1);
  }
}

TEST_F(SugarFormulaTest, RandomFormulasAndNegationsOnLassos) {
  std::mt19937 gen(7);
  const auto ws = lassos(2, 3);
  for (int round = 0; round < 100; ++round) {
    // Sizes run through 1 to 6 again and again: round 0 has size 1, round 5 size 6, round 6 size
    // 1.
    SugarFormula_ptr f = random_formula(gen, 1 + round % 6);
    SugarAutomaton_ptr pos = nullptr;
    SugarAutomaton_ptr neg = nullptr;
    ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      pos = Sugar_AutomatonGenerate(env, f);
      neg = SugarAutomatonNot(env, f);
    }));
    // The negation is compared with the formula's value and not with the first automaton, so a
    // mistake shared by both translations still shows.
    const LassoGame yes(pos), no(neg);
    for (const Lasso& w : ws) {
      // A formula holds on a lasso when it holds at the first position.
      const bool value = eval(f, w)[0] != 0;
      ASSERT_EQ(yes.accepts(w), value) << "round " << round;
      ASSERT_EQ(no.accepts(w), !value) << "round " << round;
    }
    Sugar_AutomatonFree(pos);
    Sugar_AutomatonFree(neg);
  }
}

TEST_F(SugarFormulaTest, SereRepetitionsOnWords) {
  auto count = [](const Word& w, Letter bit) {
    int c = 0;
    for (Letter l : w) c += (l & bit) ? 1 : 0;
    return c;
  };
  auto all = [](const Word& w, Letter bit) {
    for (Letter l : w)
      if (!(l & bit)) return false;
    return true;
  };
  struct Case {
    uint32_t kind;
    int32_t low, high;
    std::function<bool(const Word&)> matches;
  };
  // As the upper bound this value means no limit, while -1 means that no upper bound was given and
  // the lower one is exact.
  const int32_t inf = 2147483647;
  const Case cases[] = {
      {33, 2, 3, [&](const Word& w) { return w.size() >= 2 && w.size() <= 3 && all(w, 1); }},
      {33, 0, 2, [&](const Word& w) { return w.size() <= 2 && all(w, 1); }},
      {33, 2, -1, [&](const Word& w) { return w.size() == 2 && all(w, 1); }},
      {33, 1, inf, [&](const Word& w) { return !w.empty() && all(w, 1); }},
      {33, -1, -1, [&](const Word& w) { return all(w, 1); }},
      // Occurrences of a: b[=n] allows letters without a after the last.
      {34, 2, -1, [&](const Word& w) { return count(w, 1) == 2; }},
      {34, 1, 2, [&](const Word& w) { return count(w, 1) >= 1 && count(w, 1) <= 2; }},
      {34, 0, 1, [&](const Word& w) { return count(w, 1) <= 1; }},
      {34, 1, inf, [&](const Word& w) { return count(w, 1) >= 1; }},
      {35, 2, -1, [&](const Word& w) { return count(w, 1) == 2 && !w.empty() && (w.back() & 1u); }},
      {35, 1, 2,
       [&](const Word& w) {
         // The last letter must be a: the word a, not a, a has two occurrences and matches, but
         // one more letter without a makes it match kind 34 only. Testing for the empty word comes
         // first because back() needs a letter.
         return count(w, 1) >= 1 && count(w, 1) <= 2 && !w.empty() && (w.back() & 1u);
       }},
      {35, -1, -1,
       [&](const Word& w) { return count(w, 1) == 1 && !w.empty() && (w.back() & 1u); }},
      {35, 1, inf, [&](const Word& w) { return !w.empty() && (w.back() & 1u); }},
  };
  for (const Case& c : cases) {
    // The atom keeps its default flag 0 and so reads exactly one letter, which makes repetitions
    // countable.
    SugarFormula_ptr f = make(c.kind, atom("a"), nullptr, c.low, c.high);
    SugarAutomaton_ptr a = Sugar_AutomatonGenerate(env, f);
    for (const Word& w : words(2, 5))
      EXPECT_EQ(accepts_finite(a, w), c.matches(w))
          << "kind " << c.kind << " [" << c.low << ":" << c.high << "] length " << w.size();
    Sugar_AutomatonFree(a);
  }
}

TEST_F(SugarFormulaTest, RefusalsAndNull) {
  // These calls run outside ErrorMgr_protect: a null formula gives a null automaton and is not an
  // error.
  EXPECT_EQ(Sugar_AutomatonGenerate(env, nullptr), nullptr);
  EXPECT_EQ(SugarAutomatonNot(env, nullptr), nullptr);
  struct Case {
    uint32_t kind;
    const char* message;
  };
  const Case cases[] = {{7, "Construct 'before' not implemented yet!\n"},
                        {22, "Construct 'within' not implemented yet!\n"},
                        {25, "Construct 'whilenot_' not implemented yet!\n"},
                        {21, "Unexpected type\n"},
                        {40, "Unexpected type\n"}};
  for (const Case& c : cases) {
    // Deep inside the tree, under both polarities.
    SugarFormula_ptr f = make(10, atom("a"), make(1, make(c.kind, atom("a"), atom("b"))));
    for (auto translate : {Sugar_AutomatonGenerate, SugarAutomatonNot}) {
      // The messages are compared as a whole, so the text left by the previous translation must go
      // first.
      clear_errors();
      EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] { translate(env, f); }));
      EXPECT_EQ(errors(), c.message);
    }
  }
}

}  // namespace
