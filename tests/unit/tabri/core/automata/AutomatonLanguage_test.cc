// Every construction of the library against the set operation it stands
// for, on all words up to length 5 over the letters of a and b, for random
// automata and under each algorithm type; the language checks against the
// brute-force answers, on automata small enough that short words decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "unit/tabri/core/automata/automata_test_env.h"

namespace {

using namespace automata_test;

constexpr size_t kLength = 5;

// The words up to length n in increasing order, each with its rank: a
// word's extension by letter l follows it after the l smaller letters'
// subtrees. Concatenations mark the ranks of their products instead of
// building and sorting the words, thousands per round.
class Dictionary {
 public:
  explicit Dictionary(size_t n) : subtree_(n + 2, 0) {
    // subtree_[d]: how many words up to length n start with a given word
    // of length d (itself included).
    for (size_t d = n + 1; d-- > 0;) subtree_[d] = 1 + kLetters * subtree_[d + 1];
    Word w;
    std::function<void()> walk = [&] {
      words_.push_back(w);
      if (w.size() == n) return;
      for (Letter l = 0; l < kLetters; ++l) {
        w.push_back(l);
        walk();
        w.pop_back();
      }
    };
    walk();
  }
  // The rank of w's extension by l, w of rank r and length d.
  size_t extend(size_t r, size_t d, Letter l) const { return r + 1 + l * subtree_[d + 1]; }
  size_t rank(const Word& w) const {
    size_t r = 0;
    for (size_t d = 0; d < w.size(); ++d) r = extend(r, d, w[d]);
    return r;
  }
  size_t size() const { return words_.size(); }
  const Word& word(size_t r) const { return words_[r]; }

 private:
  std::vector<size_t> subtree_;
  std::vector<Word> words_;
};

Language concat(const Language& x, const Language& y, size_t n) {
  static const Dictionary dict(kLength);
  EXPECT_EQ(n, kLength);
  std::vector<char> marked(dict.size(), 0);
  for (const Word& u : x) {
    const size_t ru = dict.rank(u);
    for (const Word& v : y) {
      if (u.size() + v.size() > n) continue;
      size_t r = ru;
      for (size_t k = 0; k < v.size(); ++k) r = dict.extend(r, u.size() + k, v[k]);
      marked[r] = 1;
    }
  }
  Language res;
  for (size_t r = 0; r < dict.size(); ++r) {
    if (marked[r] != 0) res.emplace_hint(res.end(), dict.word(r));
  }
  return res;
}

Language plus(const Language& x, size_t n) {
  Language res = x;
  for (;;) {
    Language more = concat(res, x, n);
    const size_t before = res.size();
    res.insert(more.begin(), more.end());
    if (res.size() == before) return res;
  }
}

Language all_words(size_t n) {
  const std::vector<Word> ws = words_up_to(n);
  return Language(ws.begin(), ws.end());
}

bool has_prefix_in(const Word& w, const Language& x) {
  for (size_t k = 0; k <= w.size(); ++k) {
    if (x.count(Word(w.begin(), w.begin() + static_cast<long>(k))) != 0) return true;
  }
  return false;
}

struct Random {
  std::mt19937 gen;
  size_t below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(gen); }
};

class AutomatonLanguageTest : public AutomataTest {
 protected:
  // A random automaton of 1 ... max_locs locations over a and b.
  Automaton_ptr random_automaton(Random& r, size_t max_locs) {
    const std::vector<node_ptr> labels = {a,          lnot(a),         b,       lnot(b),
                                          land(a, b), lor(a, lnot(b)), ltrue(), land(lnot(a), b)};
    const size_t n = 1 + r.below(max_locs);
    std::vector<bool> finals(n);
    for (size_t i = 0; i < n; ++i) finals[i] = r.below(3) == 0;
    std::vector<Edge> edges;
    const size_t m = r.below(2 * n + 2);
    for (size_t k = 0; k < m; ++k) {
      edges.push_back({static_cast<int>(1 + r.below(n)), static_cast<int>(1 + r.below(n)),
                       labels[r.below(labels.size())]});
    }
    return build(finals, edges);
  }

  void check_constructions(int rounds, unsigned seed);
};

void AutomatonLanguageTest::check_constructions(int rounds, unsigned seed) {
  const Language all = all_words(kLength);
  {
    Random r{std::mt19937(seed)};
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      Automaton_ptr x = random_automaton(r, 4);
      Automaton_ptr y = random_automaton(r, 4);
      const Language lx = language(x, kLength);
      const Language ly = language(y, kLength);

      Language both, either = lx, and_, fusion, reversed, complement;
      std::set_intersection(lx.begin(), lx.end(), ly.begin(), ly.end(),
                            std::inserter(both, both.end()));
      either.insert(ly.begin(), ly.end());
      for (const Word& w : all) {
        if ((lx.count(w) != 0 && has_prefix_in(w, ly)) ||
            (ly.count(w) != 0 && has_prefix_in(w, lx))) {
          and_.insert(w);
        }
        if (lx.count(w) == 0) complement.insert(w);
      }
      for (const Word& u : lx) {
        reversed.insert(Word(u.rbegin(), u.rend()));
        if (u.empty()) continue;
        for (const Word& v : ly) {
          if (v.empty() || v[0] != u.back() || u.size() + v.size() - 1 > kLength) continue;
          Word w = u;
          w.insert(w.end(), v.begin() + 1, v.end());
          fusion.insert(w);
        }
      }
      Language star = plus(lx, kLength);
      star.insert(Word{});
      Language twice = concat(lx, lx, kLength);

      struct Case {
        const char* name;
        std::function<Automaton_ptr()> make;
        Language expected;
      };
      const std::vector<Case> cases = {
          {"union", [&] { return Automaton_union(manager, x, y); }, either},
          {"intersection", [&] { return Automaton_intersection(manager, x, y); }, both},
          {"and", [&] { return Automaton_and(manager, x, y); }, and_},
          {"concatenation", [&] { return Automaton_concatenation(manager, x, y); },
           concat(lx, ly, kLength)},
          {"concatenation 1 time", [&] { return Automaton_concatenation_n_times(manager, x, 1); },
           twice},
          {"concatenation 2 times", [&] { return Automaton_concatenation_n_times(manager, x, 2); },
           concat(twice, lx, kLength)},
          {"star", [&] { return Automaton_kleene_star(manager, x); }, star},
          {"plus", [&] { return Automaton_kleene_plus(manager, x); }, plus(lx, kLength)},
          {"fusion", [&] { return Automaton_fusion(manager, x, y); }, fusion},
          {"reverse", [&] { return Automaton_reverse(manager, x); }, reversed},
          {"determinize", [&] { return Automaton_determinize(manager, x); }, lx},
          {"complement", [&] { return Automaton_complement(manager, x); }, complement},
          {"complement of a determinised automaton",
           [&] {
             Automaton_ptr d = Automaton_determinize(manager, x);
             Automaton_ptr c = Automaton_complement(manager, d);
             Automaton_destroy(d);
             return c;
           },
           complement},
          {"difference", [&] { return Automaton_difference(manager, x, y); },
           [&] {
             Language d;
             for (const Word& w : lx) {
               if (ly.count(w) == 0) d.insert(w);
             }
             return d;
           }()},
          {"minimize", [&] { return Automaton_minimize(manager, x); }, lx},
          {"reduction by simulation",
           [&] {
             AutomataManager_set_reduction_algo_type(manager, AUTOMATA_SIM_REDUCTION);
             return Automaton_nfa_reduction(manager, x);
           },
           lx},
          {"reduction by minimisation",
           [&] {
             AutomataManager_set_reduction_algo_type(manager, AUTOMATA_MIN_REDUCTION);
             return Automaton_nfa_reduction(manager, x);
           },
           lx},
          {"prune", [&] { return Automaton_prune(manager, x); }, lx},
          {"prune of non-accepting paths",
           [&] { return Automaton_prune_non_accepting_paths(manager, x); }, lx},
      };
      for (const Case& c : cases) {
        Automaton_ptr res = c.make();
        EXPECT_EQ(language(res, kLength), c.expected) << c.name << "\n" << printed(x) << printed(y);
        Automaton_destroy(res);
      }
      // The operands are left as they were.
      EXPECT_EQ(language(x, kLength), lx);
      EXPECT_EQ(language(y, kLength), ly);
      Automaton_destroy(x);
      Automaton_destroy(y);
    }
  }
}

TEST_F(AutomatonLanguageTest, ConstructionsAgreeWithSetOperations) {
  for (int algo : {AUTOMATA_ALPHABET_BASED, AUTOMATA_LABEL_BASED, AUTOMATA_ALGORITHM_AUTOMATIC}) {
    SCOPED_TRACE("algorithm " + std::to_string(algo));
    AutomataManager_set_algorithm_type(manager, algo);
    check_constructions(12, static_cast<unsigned>(17 + algo));
  }
}

// Constructions that keep location types and complete every location with
// a sink take other branches; the languages stay the same.
TEST_F(AutomatonLanguageTest, ConstructionsKeepingTypesAndCompleteness) {
  AutomataManager_set_keep_automaton_type(manager, true);
  AutomataManager_set_keep_complete(manager, true);
  AutomataManager_set_keep_support_set_in_location(manager, true);
  for (int algo : {AUTOMATA_ALPHABET_BASED, AUTOMATA_LABEL_BASED}) {
    SCOPED_TRACE("algorithm " + std::to_string(algo));
    AutomataManager_set_algorithm_type(manager, algo);
    check_constructions(8, static_cast<unsigned>(31 + algo));
  }
}

// With at most two locations on each side, a word that tells two automata
// apart, or that one of them accepts, is at most 7 letters long: the answers
// on all words up to that length are the true ones.
TEST_F(AutomatonLanguageTest, ChecksAgreeWithBruteForce) {
  constexpr size_t kDecisive = 7;
  const Language all = all_words(kDecisive);
  Random r{std::mt19937(5)};
  int contained = 0, equal = 0, empty = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Automaton_ptr x = random_automaton(r, 2);
    Automaton_ptr y = random_automaton(r, 2);
    const Language lx = language(x, kDecisive);
    const Language ly = language(y, kDecisive);
    const bool in = std::includes(ly.begin(), ly.end(), lx.begin(), lx.end());
    EXPECT_EQ(Automaton_containment(manager, x, y), in) << printed(x) << printed(y);
    EXPECT_EQ(Automaton_equals(manager, x, y), lx == ly) << printed(x) << printed(y);
    EXPECT_EQ(Automaton_emptyness_check(manager, x), lx.empty()) << printed(x);
    // Emptiness reads no labels, so the complement must have no transition
    // that reads nothing.
    Automaton_ptr c = Automaton_complement(manager, x);
    EXPECT_EQ(Automaton_emptyness_check(manager, c), lx == all) << printed(c);
    Automaton_destroy(c);
    Automaton_ptr m = Automaton_minimize(manager, x);
    EXPECT_TRUE(Automaton_equals(manager, x, m));
    Automaton_destroy(m);
    contained += in;
    equal += lx == ly;
    empty += lx.empty();
    Automaton_destroy(x);
    Automaton_destroy(y);
  }
  // The random pairs cover both answers of each check.
  EXPECT_GT(contained, 0);
  EXPECT_LT(contained, 60);
  EXPECT_GT(equal, 0);
  EXPECT_GT(empty, 0);
  EXPECT_LT(empty, 60);
}

}  // namespace

// Every letter is read, so the complement accepts nothing and every word
// is contained.
TEST_F(AutomatonLanguageTest, UniversalAutomaton) {
  Automaton_ptr any = automaton_propositional_kleene_star(manager, ltrue());
  Automaton_ptr none = Automaton_complement(manager, any);
  EXPECT_TRUE(Automaton_emptyness_check(manager, none)) << printed(none);
  Automaton_ptr x = build({false, true}, {{1, 2, a}, {2, 2, lnot(b)}});
  EXPECT_TRUE(Automaton_containment(manager, x, any));
  EXPECT_FALSE(Automaton_containment(manager, any, x));
  for (Automaton_ptr t : {any, none, x}) Automaton_destroy(t);
}
