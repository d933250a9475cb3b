/*
 * Drives the engine through its handle functions and pins down their return codes, error texts and
 * the layout of the arrays they return. A test declares variables in the solver environment, gives
 * the handle init, trans and properties, then calls init with a mode, prove with a property index,
 * and reads a witness or statistics. Calls made too early in that order are expected to fail with
 * a message. Terms are compared by their repr pointer, so the tests rely on the environment giving
 * one term for one structure.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ic3smt/ic3smt.h"
#include "smtsolver/api/quendle.h"
#include "tests/unit/ic3smt/ArithSystems.h"

namespace {

// A solver environment and an engine handle over it, with Boolean and
// integer variables made through the solver's flat interface.
class Flat : public ::testing::Test {
 protected:
  // Members are built in their order of declaration, because the environment is made from the
  // configuration and the engine from the environment. The destructor goes in reverse, so the
  // engine goes while its environment still exists.
  Flat() : cfg(brox_create_config()), env(brox_create_env(cfg)), h(brox_create_ic3(env)) {}
  ~Flat() override {
    brox_destroy_ic3(h);
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  // A name declared twice has to give the same term: tests build a property from b("x") before
  // toggle declares x, and both must mean the same state variable.
  brox_term var(const char* name, brox_type t) {
    return brox_make_constant(env, brox_declare_function(env, name, t));
  }
  brox_term b(const char* name) { return var(name, brox_get_bool_type(env)); }
  std::string error() const { return brox_ic3_last_error_message(h); }

  // x toggles from false; the property "not x" fails at step 1.
  void toggle(brox_term property) {
    // The member x is still null while a caller builds the argument, so callers write b("x")
    // there. Init is left to the test, which may first add options or variables. A failed ASSERT
    // here returns from this helper, not from the test.
    x = b("x");
    xn = b("x.next");
    ASSERT_EQ(brox_ic3_add_state_var(h, x, xn), 0);
    ASSERT_EQ(brox_ic3_set_init(h, brox_make_not(env, x)), 0);
    ASSERT_EQ(brox_ic3_set_trans(h, brox_make_iff(env, xn, brox_make_not(env, x))), 0);
    ASSERT_EQ(brox_ic3_add_invar_property(h, property), 0);
  }

  brox_config cfg;
  brox_env env;
  brox_ic3 h;
  brox_term x{nullptr}, xn{nullptr};
};

TEST_F(Flat, NullHandleGivesEveryFailureValue) {
  // The failure value follows the return type: -1 for a status, null for strings and arrays, a
  // null repr for terms and handles. A property kind gives 0, which add_property refuses as a
  // kind.
  const brox_ic3 null{nullptr};
  EXPECT_EQ(brox_ic3_last_error_message(null), nullptr);
  EXPECT_EQ(brox_ic3_init(null, 0), -1);
  EXPECT_EQ(brox_ic3_prove(null, 0), -1);
  EXPECT_EQ(brox_ic3_witness(null), nullptr);
  EXPECT_EQ(brox_ic3_stats(null), nullptr);
  EXPECT_EQ(brox_ic3_get_init(null).repr, nullptr);
  EXPECT_EQ(brox_ic3_get_property_kind(null, 0), 0);
  EXPECT_EQ(brox_ic3_opthelp(null), nullptr);
  EXPECT_EQ(brox_create_ic3(brox_env{nullptr}).repr, nullptr);
  brox_destroy_ic3(null);
}

TEST_F(Flat, OptionsFailWithTheirMessagesAndTheLastErrorStays) {
  EXPECT_EQ(brox_ic3_setopt(h, "max_frames", "10"), -1);
  EXPECT_EQ(error(), "unknown options section ");
  EXPECT_EQ(brox_ic3_setopt(h, "ic3core.max_frames", "10"), 0);
  // Success does not clear the message, so a caller has to look at the return code first and read
  // the message after a failure.
  EXPECT_EQ(error(), "unknown options section ");
  EXPECT_EQ(brox_ic3_setopt(h, "ic3core.max_frames", "-1"), -1);
  EXPECT_NE(error().find("max_frames"), std::string::npos);
  // The provers' depth bounds take no negative value and no text; a refused
  // value leaves the bound as it was.
  for (const char* option : {"bmc.max_k", "kind.max_k", "live.klive_max_k"}) {
    const std::string name = std::string(option).substr(std::string(option).find('.') + 1);
    // "3x" begins with a valid number, so it shows that the whole text must parse and not just its
    // start.
    for (const char* value : {"-1", "abc", "3x"}) {
      EXPECT_EQ(brox_ic3_setopt(h, option, value), -1) << option << "=" << value;
      EXPECT_EQ(error(), "bad value for option: " + name + ", value: " + value);
    }
    EXPECT_EQ(brox_ic3_setopt(h, option, "0"), 0) << option;
  }
  EXPECT_EQ(brox_ic3_setopt(h, "quendle.theory.la.enabled", "true"), 0);
  EXPECT_EQ(brox_ic3_parse_opts(h, "[ic3core]\nshort_cex = true\n"), 0);
  EXPECT_EQ(brox_ic3_parse_opts(h, "[live]\nmode = 3\n"), -1);
  EXPECT_EQ(error(), "Error reading configuration");
  // The bad entry stays pending: every later load fails the same way.
  EXPECT_EQ(brox_ic3_parse_opts(h, "[ic3core]\nshort_cex = false\n"), -1);
  char* help = brox_ic3_opthelp(h);
  ASSERT_NE(help, nullptr);
  EXPECT_NE(std::string(help).find("ic3core"), std::string::npos);
  std::free(help);
}

TEST_F(Flat, ModelBuildingChecksItsArguments) {
  const brox_term null{nullptr};
  EXPECT_EQ(brox_ic3_add_state_var(h, b("a"), null), -1);
  EXPECT_EQ(error(), "Invalid state var arguments");
  EXPECT_EQ(brox_ic3_set_init(h, null), -1);
  EXPECT_EQ(error(), "Invalid init formula");
  EXPECT_EQ(brox_ic3_add_property(h, b("p"), 0), -1);
  EXPECT_EQ(error(), "invalid property kind");
  // The call returns the new property's index, and the refused one above used none up. Kind 3 is
  // accepted but reads back as 1, while kind 2 reads back unchanged.
  EXPECT_EQ(brox_ic3_add_property(h, b("p"), 3), 0);
  EXPECT_EQ(brox_ic3_add_property(h, b("q"), 2), 1);
  EXPECT_EQ(brox_ic3_get_property_kind(h, 0), 1);
  EXPECT_EQ(brox_ic3_get_property_kind(h, 1), 2);
  EXPECT_EQ(brox_ic3_get_property(h, -1).repr, nullptr);
  EXPECT_EQ(error(), "invalid index for property");
  EXPECT_EQ(brox_ic3_get_property_kind(h, -1), 0);
  EXPECT_EQ(brox_ic3_num_state_vars(h), -1);
  EXPECT_EQ(error(), "prover not initialized");
  EXPECT_EQ(brox_ic3_add_init_constraint(h, b("p")), -1);
  EXPECT_EQ(error(), "state not initialized");
  // A predicate has to be a Boolean atom: n is refused for its sort and the conjunction for its
  // structure, while n <= 0 is taken. The count of 1 shows that refused ones leave nothing behind.
  const brox_term n = var("n", brox_get_integer_type(env));
  EXPECT_EQ(brox_ic3_add_predicate(h, n), -1);
  EXPECT_EQ(error(), "invalid predicate formula");
  EXPECT_EQ(brox_ic3_add_predicate(h, brox_make_and(env, b("p"), b("q"))), -1);
  EXPECT_EQ(brox_ic3_add_predicate(h, brox_make_leq(env, n, brox_make_int_number(env, 0))), 0);
  EXPECT_EQ(brox_ic3_num_predicates(h), 1);
  brox_term preds[] = {b("p"), null, b("q")};
  EXPECT_EQ(brox_ic3_add_diverging_var(h, n, 3, preds), -1);
  EXPECT_EQ(error(), "invalid predicate");
  EXPECT_EQ(brox_ic3_set_verbosity(h, 7), 0);
}

TEST_F(Flat, ProveCodesComeWithTheirMessages) {
  toggle(brox_make_not(env, b("x")));
  // The index is checked before the engine's state: with one property, 1 and -1 give -2 although
  // init has not run, and the valid index 0 gets as far as the missing solver.
  EXPECT_EQ(brox_ic3_prove(h, 1), -2);
  EXPECT_EQ(error(), "invalid property index");
  EXPECT_EQ(brox_ic3_prove(h, -1), -2);
  EXPECT_EQ(brox_ic3_prove(h, 0), -3);
  EXPECT_EQ(error(), "solver not initialized");
  EXPECT_EQ(brox_ic3_init(h, 7), -1);
  EXPECT_EQ(error(), "unknown operating mode");
}

TEST_F(Flat, ViolatedInvariantGivesTheTraceLayout) {
  toggle(brox_make_not(env, b("x")));
  ASSERT_EQ(brox_ic3_init(h, 0), 0);
  EXPECT_EQ(brox_ic3_init(h, 0), -1);
  EXPECT_EQ(error(), "already initialized");
  EXPECT_EQ(brox_ic3_stats(h), nullptr);
  EXPECT_EQ(error(), "undefined prover status");
  EXPECT_EQ(brox_ic3_witness_diverging_vars(h), nullptr);
  EXPECT_EQ(error(), "undefined prover status");
  EXPECT_EQ(brox_ic3_num_state_vars(h), 1);
  ASSERT_EQ(brox_ic3_prove(h, 0), 1);
  EXPECT_EQ(brox_ic3_witness_loopback(h), -1);
  EXPECT_EQ(error(), "invalid loopback");
  brox_term* w = brox_ic3_witness(h);
  ASSERT_NE(w, nullptr);
  // Two steps (x false, then x true), each ended by a null term, then one more.
  const brox_term notx = brox_make_not(env, x);
  ASSERT_EQ(w[0].repr, notx.repr);
  EXPECT_EQ(w[1].repr, nullptr);
  EXPECT_EQ(w[2].repr, x.repr);
  EXPECT_EQ(w[3].repr, nullptr);
  EXPECT_EQ(w[4].repr, nullptr);
  std::free(w);
  EXPECT_EQ(brox_ic3_witness_loopback(h), -1);
  char** stats = brox_ic3_stats(h);
  ASSERT_NE(stats, nullptr);
  std::vector<std::string> names;
  // Names and values alternate, so p moves by two, and a null in a name's place ends the list. The
  // name is copied before its string is freed, and the array goes last because the loop still
  // reads it.
  for (char** p = stats; *p != nullptr; p += 2) {
    names.push_back(p[0]);
    std::free(p[0]);
    std::free(p[1]);
  }
  std::free(stats);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "total_time");
  EXPECT_EQ(names.back(), "mem_used_mb");
}

// The statistics by name, in their order.
std::vector<std::pair<std::string, std::string>> stats_of(brox_ic3 h) {
  std::vector<std::pair<std::string, std::string>> out;
  char** stats = brox_ic3_stats(h);
  for (char** p = stats; p != nullptr && *p != nullptr; p += 2) {
    out.emplace_back(p[0], p[1]);
    std::free(p[0]);
    std::free(p[1]);
  }
  std::free(stats);
  return out;
}

// Without timing the engine reads no clock: its step times stay 0 (the
// environment's own total is measured apart), and the search is the same,
// so every count is the timed run's.
TEST_F(Flat, UntimedEngineCountsTheSameAndTimesNothing) {
  toggle(brox_make_not(env, b("x")));
  ASSERT_EQ(brox_ic3_init(h, 0), 0);
  ASSERT_EQ(brox_ic3_prove(h, 0), 1);
  const auto timed = stats_of(h);
  brox_ic3 untimed = brox_create_ic3(env);
  EXPECT_EQ(brox_ic3_set_timing(untimed, 0), 0);
  ASSERT_EQ(brox_ic3_add_state_var(untimed, x, xn), 0);
  ASSERT_EQ(brox_ic3_set_init(untimed, brox_make_not(env, x)), 0);
  ASSERT_EQ(brox_ic3_set_trans(untimed, brox_make_iff(env, xn, brox_make_not(env, x))), 0);
  ASSERT_EQ(brox_ic3_add_invar_property(untimed, brox_make_not(env, x)), 0);
  ASSERT_EQ(brox_ic3_init(untimed, 0), 0);
  ASSERT_EQ(brox_ic3_prove(untimed, 0), 1);
  const auto plain = stats_of(untimed);
  brox_destroy_ic3(untimed);
  ASSERT_EQ(plain.size(), timed.size());
  int times = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    const std::string& name = plain[i].first;
    ASSERT_EQ(name, timed[i].first);
    // The length is tested first because size() - 5 would wrap around for shorter names.
    // "total_time" has 10 characters, so it matches from position 5; the next line then skips it.
    const bool is_time = name.size() > 5 && name.compare(name.size() - 5, 5, "_time") == 0;
    if (name == "total_time" || name == "mem_used_mb") continue;
    if (is_time) {
      EXPECT_EQ(plain[i].second, "0.000") << name;
      ++times;
    } else {
      EXPECT_EQ(plain[i].second, timed[i].second) << name;
    }
  }
  EXPECT_GT(times, 3);
  EXPECT_EQ(brox_ic3_set_timing(brox_ic3{nullptr}, 0), -1);
}

TEST_F(Flat, ProvedInvariantGivesItsClauses) {
  // x and y stay equal from both false: "not (x and not y)" holds.
  toggle(brox_make_true(env));
  const brox_term y = b("y"), yn = b("y.next");
  ASSERT_EQ(brox_ic3_add_state_var(h, y, yn), 0);
  ASSERT_EQ(brox_ic3_set_init(h, brox_make_and(env, brox_make_not(env, x), brox_make_not(env, y))),
            0);
  ASSERT_EQ(brox_ic3_set_trans(h, brox_make_and(env, brox_make_iff(env, xn, brox_make_not(env, x)),
                                                brox_make_iff(env, yn, brox_make_not(env, y)))),
            0);
  const int p = brox_ic3_add_invar_property(
      h, brox_make_not(env, brox_make_and(env, x, brox_make_not(env, y))));
  ASSERT_EQ(p, 1);
  ASSERT_EQ(brox_ic3_setopt(h, "ic3core.debug_check_witness", "true"), 0);
  ASSERT_EQ(brox_ic3_init(h, 0), 0);
  // The trivially true property 0 has the empty invariant: one null term.
  ASSERT_EQ(brox_ic3_prove(h, 0), 0);
  brox_term* w = brox_ic3_witness(h);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w[0].repr, nullptr);
  std::free(w);
  ASSERT_EQ(brox_ic3_prove(h, p), 0);
  w = brox_ic3_witness(h);
  ASSERT_NE(w, nullptr);
  // Clauses over x and y, each ended by a null term, then one more.
  size_t clauses = 0, i = 0;
  // Two nulls in a row end the array. For lit, lit, null, lit, null, null the loop counts a clause
  // at index 2 and at index 4, then stops at index 5. The test i > 0 keeps w[i - 1] inside the
  // array at the first entry.
  for (; !(w[i].repr == nullptr && i > 0 && w[i - 1].repr == nullptr); ++i) {
    if (w[i].repr == nullptr) {
      ++clauses;
    } else {
      EXPECT_TRUE(w[i].repr == x.repr || w[i].repr == y.repr || brox_term_is_not(env, w[i]));
    }
  }
  // The state with x true and y false breaks the property, so an invariant that proves it must
  // exclude some state and needs a clause.
  EXPECT_GE(clauses, 1u);
  std::free(w);
}

// No initial state: the invariant is the empty clause, which must not read
// as the end of the clauses (the empty invariant, true).
TEST_F(Flat, UnreachableSystemGivesTheFalseClause) {
  // toggle is not used because its init formula, not x, has a state. Here init is x and not x,
  // which nothing satisfies, so the property x holds for want of a reachable state.
  x = b("x");
  xn = b("x.next");
  ASSERT_EQ(brox_ic3_add_state_var(h, x, xn), 0);
  ASSERT_EQ(brox_ic3_set_init(h, brox_make_and(env, x, brox_make_not(env, x))), 0);
  ASSERT_EQ(brox_ic3_set_trans(h, brox_make_iff(env, xn, brox_make_not(env, x))), 0);
  ASSERT_EQ(brox_ic3_add_invar_property(h, x), 0);
  ASSERT_EQ(brox_ic3_setopt(h, "ic3core.debug_check_witness", "true"), 0);
  ASSERT_EQ(brox_ic3_init(h, 0), 0);
  ASSERT_EQ(brox_ic3_prove(h, 0), 0);
  brox_term* w = brox_ic3_witness(h);
  ASSERT_NE(w, nullptr);
  // The entries are false, null, null. Written without a literal, the empty clause would put a
  // null first and look like the witness of a trivially true property.
  EXPECT_EQ(w[0].repr, brox_make_false(env).repr);
  EXPECT_EQ(w[1].repr, nullptr);
  EXPECT_EQ(w[2].repr, nullptr);
  std::free(w);
}

TEST_F(Flat, FrameLimitAnswersUnknown) {
  // A 3-bit counter from 0 reaching 7: violated only at depth 7.
  std::vector<brox_term> c, cn;
  for (const char* n : {"c0", "c1", "c2"}) {
    c.push_back(b(n));
    cn.push_back(b((std::string(n) + ".next").c_str()));
    ASSERT_EQ(brox_ic3_add_state_var(h, c.back(), cn.back()), 0);
  }
  brox_term init = brox_make_true(env), trans = brox_make_true(env), carry = brox_make_true(env);
  // Adds 1, starting at c0. Each next bit is the bit xor the carry, written as a negated iff, and
  // the carry starts true. From 3 (c0 and c1 true), c0 and c1 turn false and the carry sets c2,
  // which gives 4. After the loop carry is the conjunction of the three bits, the value 7, so its
  // negation is the property.
  for (size_t i = 0; i < 3; ++i) {
    init = brox_make_and(env, init, brox_make_not(env, c[i]));
    trans = brox_make_and(
        env, trans, brox_make_iff(env, cn[i], brox_make_not(env, brox_make_iff(env, c[i], carry))));
    carry = brox_make_and(env, carry, c[i]);
  }
  ASSERT_EQ(brox_ic3_set_init(h, init), 0);
  ASSERT_EQ(brox_ic3_set_trans(h, trans), 0);
  ASSERT_EQ(brox_ic3_add_invar_property(h, brox_make_not(env, carry)), 0);
  ASSERT_EQ(brox_ic3_setopt(h, "ic3core.max_frames", "3"), 0);
  std::vector<int> bounds;
  // A lambda without captures converts to a plain function pointer, so the vector comes in through
  // the user pointer and has to outlive the prove calls. After a return of 1 the search goes on.
  auto cb = [](int bound, void* user) {
    static_cast<std::vector<int>*>(user)->push_back(bound);
    return 1;
  };
  ASSERT_EQ(brox_ic3_set_search_bound_callback(h, cb, &bounds), 0);
  ASSERT_EQ(brox_ic3_init(h, 0), 0);
  EXPECT_EQ(brox_ic3_prove(h, 0), -4);
  EXPECT_EQ(error(), "selected algorithm returned unknown");
  EXPECT_EQ(bounds, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(brox_ic3_witness(h), nullptr);
  EXPECT_EQ(error(), "prover status is undef");
  // BMC checks every depth up to its bound, then answers unknown.
  brox_ic3 bmc = brox_create_ic3(env);
  for (size_t i = 0; i < 3; ++i) ASSERT_EQ(brox_ic3_add_state_var(bmc, c[i], cn[i]), 0);
  ASSERT_EQ(brox_ic3_set_init(bmc, init), 0);
  ASSERT_EQ(brox_ic3_set_trans(bmc, trans), 0);
  ASSERT_EQ(brox_ic3_add_invar_property(bmc, brox_make_not(env, carry)), 0);
  ASSERT_EQ(brox_ic3_setopt(bmc, "bmc.max_k", "3"), 0);
  // Without this the first engine's bounds would stand before the new ones. The limit is inclusive
  // here: max_k at 3 reports 0 to 3, where max_frames at 3 ended with 2.
  bounds.clear();
  ASSERT_EQ(brox_ic3_set_search_bound_callback(bmc, cb, &bounds), 0);
  ASSERT_EQ(brox_ic3_init(bmc, 4), 0);
  EXPECT_EQ(brox_ic3_prove(bmc, 0), -4);
  EXPECT_EQ(bounds, (std::vector<int>{0, 1, 2, 3}));
  brox_destroy_ic3(bmc);
}

// CTIGAR's counterexample that does not replay reaches the user as unknown.
TEST_F(Flat, ACTIGARCounterexampleThatDoesNotReplayIsUnknown) {
  ASSERT_EQ(brox_ic3_from_smtlib2(h, brox::ic3::testing::unrefined_spurious_cex().c_str()), 0);
  ASSERT_EQ(brox_ic3_init(h, 5), 0);
  EXPECT_EQ(brox_ic3_prove(h, 0), -4);
  EXPECT_EQ(error(), "selected algorithm returned unknown");
}

TEST_F(Flat, EngineChoiceByModeAndFeatures) {
  // When message is set, prove must give -1 with that text, and verdict is not looked at.
  struct Case {
    char kind;  // Boolean, integer, or integer and real state
    int mode;
    const char* message;  // null: a prover answers `verdict`
    int verdict;
  };
  const Case cases[] = {
      {'b', 0, nullptr, 0},
      {'b', 1, nullptr, 0},
      {'b', 5, nullptr, 0},
      {'b', 6, nullptr, 0},
      {'i', 6, nullptr, 1},
      {'b', 2, nullptr, 0},
      {'b', 3, nullptr, 0},
      {'i', 5, nullptr, 1},
      {'m', 5, nullptr, 1},
      // No initial condition: a negative n is initial.
      {'i', 3, nullptr, 1},
      {'m', 3, nullptr, 1},
      {'i', 0, nullptr, 1},
      {'i', 4, nullptr, 1},
      {'m', 4, nullptr, 1},
      {'i', 2, "model features incompatible with parameter synthesis", 0},
      {'m', 0, "model features incompatible with concrete ic3", 0},
  };
  for (const Case& c : cases) {
    brox_ic3 e = brox_create_ic3(env);
    // The tag, such as "0b", keeps the variables of the cases apart in their shared environment;
    // no two cases have the same mode and kind.
    const std::string tag = std::to_string(c.mode) + c.kind;
    const bool numeric = c.kind != 'b';
    const brox_term v =
        numeric ? var(("n" + tag).c_str(), brox_get_integer_type(env)) : b(("v" + tag).c_str());
    const brox_term vn = numeric ? var(("n" + tag + "'").c_str(), brox_get_integer_type(env))
                                 : b(("v" + tag + "'").c_str());
    ASSERT_EQ(brox_ic3_add_state_var(e, v, vn), 0);
    const brox_term zero = brox_make_int_number(env, 0);
    // State variables keep their values. As no init formula is set, a numeric case can start at
    // -1, which breaks 0 <= n at once and gives 1. A Boolean case has the property true and gives
    // 0.
    brox_term trans = numeric ? brox_make_equal(env, vn, v) : brox_make_iff(env, vn, v);
    if (c.kind == 'm') {
      const brox_term r = var(("r" + tag).c_str(), brox_get_rational_type(env));
      const brox_term rn = var(("r" + tag + "'").c_str(), brox_get_rational_type(env));
      ASSERT_EQ(brox_ic3_add_state_var(e, r, rn), 0);
      trans = brox_make_and(env, trans, brox_make_equal(env, rn, r));
    }
    ASSERT_EQ(brox_ic3_set_trans(e, trans), 0);
    ASSERT_EQ(
        brox_ic3_add_invar_property(e, numeric ? brox_make_leq(env, zero, v) : brox_make_true(env)),
        0);
    ASSERT_EQ(brox_ic3_init(e, c.mode), 0);
    const int r = brox_ic3_prove(e, 0);
    if (c.message == nullptr) {
      EXPECT_EQ(r, c.verdict) << tag;
    } else {
      EXPECT_EQ(r, -1) << tag;
      EXPECT_EQ(std::string(brox_ic3_last_error_message(e)), c.message) << tag;
    }
    brox_destroy_ic3(e);
  }
}

TEST_F(Flat, AbstractCounterexamplesSpeakOfThePredicates) {
  toggle(brox_make_not(env, b("x")));
  // The one predicate is x itself, so the trace over predicates has the same five entries as the
  // concrete one: not x, null, x, null, null.
  ASSERT_EQ(brox_ic3_add_predicate(h, x), 0);
  ASSERT_EQ(brox_ic3_setopt(h, "ic3abs.abstract_cex", "true"), 0);
  ASSERT_EQ(brox_ic3_init(h, 0), 0);
  ASSERT_EQ(brox_ic3_prove(h, 0), 1);
  brox_term* w = brox_ic3_witness(h);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w[0].repr, brox_make_not(env, x).repr);
  EXPECT_EQ(w[1].repr, nullptr);
  EXPECT_EQ(w[2].repr, x.repr);
  EXPECT_EQ(w[3].repr, nullptr);
  EXPECT_EQ(w[4].repr, nullptr);
  std::free(w);
}

TEST_F(Flat, ConstraintsAndPropertiesAddedAfterInitReachTheModel) {
  toggle(brox_make_not(env, b("x")));
  ASSERT_EQ(brox_ic3_init(h, 0), 0);
  ASSERT_EQ(brox_ic3_prove(h, 0), 1);
  // Frozen at its initial value, x never becomes true.
  ASSERT_EQ(brox_ic3_add_trans_constraint(h, brox_make_iff(env, xn, x)), 0);
  // Together with the toggle, the constraint asks x.next to equal both x and not x, so no step is
  // left and the initial state is all that is reachable. The earlier answer of 1 must not be kept.
  ASSERT_EQ(brox_ic3_prove(h, 0), 0);
  const int p = brox_ic3_add_invar_property(h, x);
  ASSERT_EQ(p, 1);
  EXPECT_EQ(brox_ic3_prove(h, p), 1);
  ASSERT_EQ(brox_ic3_add_init_constraint(h, x), 0);
  // No initial state is left: every property holds.
  EXPECT_EQ(brox_ic3_prove(h, p), 0);
  EXPECT_EQ(brox_ic3_get_init(h).repr, brox_make_and(env, brox_make_not(env, x), x).repr);
}

TEST_F(Flat, ConcreteIc3RefusesIncompatibleFeatures) {
  const brox_type real = brox_get_rational_type(env);
  const brox_term v = var("r", real), vn = var("r.next", real);
  ASSERT_EQ(brox_ic3_add_state_var(h, v, vn), 0);
  ASSERT_EQ(brox_ic3_set_trans(h, brox_make_equal(env, vn, brox_make_times(env, v, v))), 0);
  // Mode 0 proves this property for a Boolean system. Here prove still fails, because the real
  // variable multiplied by itself rules the model out whatever the property says.
  ASSERT_EQ(brox_ic3_add_invar_property(h, brox_make_true(env)), 0);
  ASSERT_EQ(brox_ic3_init(h, 0), 0);
  EXPECT_EQ(brox_ic3_prove(h, 0), -1);
  EXPECT_EQ(error(), "model features incompatible with concrete ic3");
}

}  // namespace
