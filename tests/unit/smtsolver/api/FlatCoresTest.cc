// Cores, theory lemmas and diversification through the flat interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "smtsolver/api/quendle.h"

namespace {

// Each test picks its options, so the environment is built by make and not on construction. The
// destructor releases only the latest pair; a test that builds a second one must destroy the first
// itself.
struct FlatCores : ::testing::Test {
  void make(const char* option, const char* value) {
    cfg = brox_create_config();
    EXPECT_EQ(brox_set_option(cfg, option, value), 0) << option;
    // Equalities solved while preprocessing would leave no lemma to store.
    EXPECT_EQ(brox_set_option(cfg, "preprocessor.toplevel_propagation", "false"), 0);
    env = brox_create_env(cfg);
  }
  ~FlatCores() override {
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  brox_term con(const char* name, brox_type t) {
    return brox_make_constant(env, brox_declare_function(env, name, t));
  }
  std::string error() const { return brox_last_error_message(env); }
  // (a or b), (not a), (not b) and a spare (c) make an unsat problem whose
  // core is the first three.
  void assert_problem() {
    const brox_type boolean = brox_get_bool_type(env);
    a = con("a", boolean);
    b = con("b", boolean);
    c = con("c", boolean);
    // The spare c stands at index 2, between members of the core, so the expected core is indices
    // 0, 1 and 3 and a result of simply the first three would be noticed.
    formulas = {brox_make_or(env, a, b), brox_make_not(env, a), c, brox_make_not(env, b)};
    for (brox_term f : formulas) brox_assert_formula(env, f);
    ASSERT_EQ(brox_solve(env), BROX_UNSAT);
  }
  // Takes over the array and frees it, so the caller must not use it afterwards. Comparing sets of
  // ids makes the order of a core irrelevant.
  std::set<size_t> ids(brox_term* terms, size_t n) {
    std::set<size_t> out;
    for (size_t i = 0; i < n; ++i) out.insert(brox_term_id(terms[i]));
    brox_free(terms);
    return out;
  }

  brox_config cfg{};
  brox_env env{};
  brox_term a{}, b{}, c{};
  std::vector<brox_term> formulas;
};

TEST_F(FlatCores, CoresFromTheSolverAndTheErrorWithoutThem) {
  make("unsat_core_generation", "1");
  assert_problem();
  size_t n = 0;
  brox_term* core = brox_get_unsat_core(env, &n);
  ASSERT_NE(core, nullptr) << error();
  EXPECT_EQ(ids(core, n), (std::set<size_t>{brox_term_id(formulas[0]), brox_term_id(formulas[1]),
                                            brox_term_id(formulas[3])}));
  // make overwrites both handles, so the first environment has to be destroyed before its
  // configuration and before the second call.
  brox_destroy_env(env);
  brox_destroy_config(cfg);
  make("model_generation", "true");
  n = 7;
  EXPECT_EQ(brox_get_unsat_core(env, &n), nullptr);
  EXPECT_EQ(error(), "unsat core generation not enabled");
}

// Brute force over the clauses' variables: drops each group in turn while
// the remaining groups (with group 0) stay unsatisfiable.
struct Extraction {
  int answer = 0;        // returned by the callback
  size_t size_bump = 0;  // added to the size it leaves
  int bad_group = 0;     // when not 0, reported as the core
  int calls = 0;
};

// Tries all assignments, with variable v in bit v - 1: m = 5 makes 1 and 3 true and 2 false. No
// clauses count as satisfiable, an empty clause never does. The shift needs fewer than 32
// variables.
bool satisfiable(const std::vector<std::vector<int>>& clauses) {
  int vars = 0;
  for (const auto& c : clauses) {
    for (int l : c) vars = std::max(vars, std::abs(l));
  }
  for (uint32_t m = 0; m < (1u << vars); ++m) {
    bool all = true;
    for (const auto& c : clauses) {
      bool some = false;
      for (int l : c) some = some || (((m >> (std::abs(l) - 1)) & 1) != 0) == (l > 0);
      all = all && some;
    }
    if (all) return true;
  }
  return false;
}

// The clauses arrive as one array, each ended by 0, with size counting clauses and groups holding
// one number per clause. The surviving group numbers are written over groups and their count over
// size.
int extract(int* clauses, int* groups, size_t* size, void* user) {
  auto* x = static_cast<Extraction*>(user);
  ++x->calls;
  std::vector<std::vector<int>> cls(1);
  for (size_t done = 0; done < *size; ++clauses) {
    if (*clauses == 0) {
      ++done;
      // A new clause is opened only if another follows, so {1, 2, 0, -1, 0} with size 2 gives {1,
      // 2} and {-1} without an empty clause at the end, which would make everything unsatisfiable.
      if (done < *size) cls.emplace_back();
    } else {
      cls.back().push_back(*clauses);
    }
  }
  std::set<int> keep(groups, groups + *size);
  keep.erase(0);
  // The loop runs over a copy because keep shrinks inside it. A group that was needed once stays
  // needed as others are dropped, so one pass yields a minimal set.
  for (int g : std::set<int>(keep)) {
    std::set<int> without = keep;
    without.erase(g);
    std::vector<std::vector<int>> sub;
    for (size_t i = 0; i < cls.size(); ++i) {
      // Clauses of group 0 are included in every trial and are never reported.
      if (groups[i] == 0 || without.count(groups[i]) != 0) sub.push_back(cls[i]);
    }
    if (!satisfiable(sub)) keep = without;
  }
  size_t k = 0;
  for (int g : keep) groups[k++] = x->bad_group != 0 ? x->bad_group : g;
  *size = k + x->size_bump;
  return x->answer;
}

TEST_F(FlatCores, ExternalExtractorAndItsFailures) {
  make("unsat_core_generation", "2");
  assert_problem();
  // The three failures are a nonzero return, a size 100 too large and a group number that does not
  // exist. Each gives the same error after a single call, and the environment can still produce a
  // core afterwards.
  for (Extraction bad : {Extraction{1, 0, 0}, Extraction{0, 100, 0}, Extraction{0, 0, 99}}) {
    size_t n = 0;
    EXPECT_EQ(brox_get_unsat_core_ext(env, &n, extract, &bad), nullptr);
    EXPECT_EQ(error(), "failure in computing unsat core with external extractor");
    EXPECT_EQ(bad.calls, 1);
  }
  Extraction good;
  size_t n = 0;
  brox_term* core = brox_get_unsat_core_ext(env, &n, extract, &good);
  ASSERT_NE(core, nullptr) << error();
  EXPECT_EQ(ids(core, n), (std::set<size_t>{brox_term_id(formulas[0]), brox_term_id(formulas[1]),
                                            brox_term_id(formulas[3])}));
}

TEST_F(FlatCores, TheoryLemmasAreValidDisjunctions) {
  make("dpll.store_tlemmas", "false");
  brox_type u = brox_get_simple_type(env, "U");
  const brox_term x = con("x", u);
  const brox_term y = con("y", u);
  const brox_term z = con("z", u);
  brox_assert_formula(env, brox_make_equal(env, x, y));
  brox_assert_formula(env, brox_make_equal(env, y, z));
  brox_assert_formula(env, brox_make_not(env, brox_make_equal(env, x, z)));
  ASSERT_EQ(brox_solve(env), BROX_UNSAT);
  size_t n = 5;
  brox_term* none = brox_get_theory_lemmas(env, &n);
  // With storing turned off the result is an empty array, not null, so null stays the sign of an
  // error; the array is still freed.
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(n, 0u);
  brox_free(none);

  brox_destroy_env(env);
  brox_destroy_config(cfg);
  make("dpll.store_tlemmas", "true");
  // The earlier type belonged to the destroyed environment and must be fetched again.
  u = brox_get_simple_type(env, "U");
  const brox_term xs[] = {con("x", u), con("y", u), con("z", u), con("w", u)};
  for (int i = 0; i < 3; ++i) brox_assert_formula(env, brox_make_equal(env, xs[i], xs[i + 1]));
  brox_assert_formula(env, brox_make_not(env, brox_make_equal(env, xs[0], xs[3])));
  ASSERT_EQ(brox_solve(env), BROX_UNSAT);
  brox_term* lemmas = brox_get_theory_lemmas(env, &n);
  ASSERT_NE(lemmas, nullptr);
  ASSERT_GT(n, 0u);
  for (size_t i = 0; i < n; ++i) {
    // Valid: its negation alone is unsatisfiable.
    brox_push_backtrack_point(env);
    brox_assert_formula(env, brox_make_not(env, lemmas[i]));
    EXPECT_EQ(brox_solve(env), BROX_UNSAT);
    brox_pop_backtrack_point(env);
  }
  brox_free(lemmas);
}

int count_model(brox_model_iterator* it, void* user) {
  auto* seen = static_cast<std::vector<std::map<size_t, size_t>>*>(user);
  seen->emplace_back();
  while (brox_model_iterator_has_next(*it)) {
    brox_term t, v;
    brox_model_iterator_next(*it, &t, &v);
    seen->back()[brox_term_id(t)] = brox_term_id(v);
  }
  // Returning 1 asks for the next model; the cap of 100 ends an enumeration that fails to block
  // its models.
  return seen->size() < 100 ? 1 : 0;
}

int stop_at_once(brox_model_iterator*, void*) {
  return 0;
}

TEST_F(FlatCores, DiversifyGivesEachValueOnce) {
  cfg = brox_create_config();
  brox_set_option(cfg, "model_generation", "true");
  // Pure arithmetic: with the equality solver on, the model of a bounded
  // integer can lie outside its bounds.
  brox_set_option(cfg, "theory.euf.enabled", "false");
  env = brox_create_env(cfg);
  const brox_term n = con("n", brox_get_integer_type(env));
  brox_assert_formula(env, brox_make_leq(env, brox_make_int_number(env, 0), n));
  brox_assert_formula(env, brox_make_leq(env, n, brox_make_int_number(env, 1)));
  std::vector<std::map<size_t, size_t>> seen;
  brox_term terms[] = {n};
  // The enumeration leaves assertions behind, so it runs inside a backtrack point that can drop
  // them.
  brox_push_backtrack_point(env);
  // The bounds allow only 0 and 1 for n, hence two models.
  EXPECT_EQ(brox_solve_diversify(env, terms, 1, count_model, &seen), 2) << error();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].at(brox_term_id(n)), seen[1].at(brox_term_id(n)));
  size_t k = 0;
  brox_free(brox_get_asserted_formulas(env, &k));
  // The two bounds plus one assertion for each of the two models.
  EXPECT_EQ(k, 4u);
  brox_pop_backtrack_point(env);
  // The callback stops at the first model. That model is still counted, but no assertion is added
  // for it, so only the two bounds remain.
  EXPECT_EQ(brox_solve_diversify(env, terms, 1, stop_at_once, nullptr), 1);
  brox_free(brox_get_asserted_formulas(env, &k));
  EXPECT_EQ(k, 2u);
}

}  // namespace
