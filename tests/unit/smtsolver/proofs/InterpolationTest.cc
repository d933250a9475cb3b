// Craig interpolants of the environment: every interpolant of a random
// unsatisfiable equality problem split in two groups is checked as an
// interpolant by separate solvers (A implies I, I and B unsatisfiable, I over
// shared symbols only) in the three propositional systems, with and without
// proof simplification; plus the cases whose answer is known by
// construction and the errors of the group operations.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;

// Fills the caller's configuration in place and returns the same object, so the call can stand
// inside a member initializer and the settings are complete before the environment is constructed
// from them.
const brox::Configuration& itp_config(brox::Configuration& c, int mode, bool simplify,
                                      bool eliminate_ites) {
  c.interpolation = true;
  // Term if-then-elses replaced by constants, and cores recorded through the
  // same sink as the groups.
  c.preprocessor.interpolation_ite_elimination = eliminate_ites;
  // Cores are requested only together with if-then-else elimination, so the other tests run with
  // interpolation and proofs but without core generation.
  c.unsat_core_generation = eliminate_ites ? 1 : 0;
  c.proof_generation = true;
  c.preprocessor.toplevel_propagation = false;
  c.dpll.interpolation_mode = mode;
  c.dpll.proof_simplification = simplify;
  return c;
}

struct ItpEnv {
  explicit ItpEnv(int mode = 0, bool simplify = false, bool eliminate_ites = false)
      : env(itp_config(cfg, mode, simplify, eliminate_ites), false),
        m(env.get_term_manager()),
        reader(m) {
    read(
        "(declare-sort U 0) (declare-fun a () U) (declare-fun b () U) (declare-fun c () U)"
        "(declare-fun d () U) (declare-fun e () U) (declare-fun f (U) U)"
        "(declare-fun g (U U) U) (declare-fun p (U) Bool) (declare-fun x () Bool)"
        "(declare-fun y () Bool)");
  }
  // Parses the text with the one long-lived reader, so declarations made by an earlier call stay
  // visible to later ones. Returns the last term of the resulting list, or null when the list is
  // empty.
  const Term_* read(const std::string& text) {
    std::istringstream in(text);
    const brox::TermList& list = reader.parse_list(in);
    return list.empty() ? nullptr : list.back();
  }
  const Term_* term(const std::string& text) { return read("(assert " + text + ")"); }

  // The answer of a solver of its own on one formula.
  int alone(const Term_* f) {
    // The default configuration has interpolation off, so the formula can be asserted without
    // choosing a group. The checker works on the same term manager, which lets it take the terms
    // as they are. A result of 0 means unsatisfiable, 1 satisfiable.
    brox::Configuration plain;
    brox::Environment checker(plain, m, false);
    checker.assert_formula(f);
    return checker.check();
  }
  // Walks the term with an explicit stack and keeps no record of visited nodes: a subterm that
  // occurs twice is walked twice, and the set absorbs the duplicates.
  std::set<const brox::Symbol*> symbols(const Term_* t) {
    std::set<const brox::Symbol*> out;
    std::vector<const Term_*> todo{t};
    while (!todo.empty()) {
      const Term_* u = todo.back();
      todo.pop_back();
      // Interpreted symbols such as the connectives and equality belong to no side, so they are
      // left out and may appear freely in an interpolant.
      if (!m->is_interpreted(u->get_symbol())) out.insert(u->get_symbol());
      for (uint64_t i = 0; i < u->get_arity(); ++i) todo.push_back(u->get_child(i));
    }
    return out;
  }
  // Empty when I is an interpolant of A and B, else what is wrong.
  std::string check(const Term_* a, const Term_* b, const Term_* itp) {
    if (alone(m->make_and(a, m->make_not(itp))) != 0) return "A does not imply I";
    if (alone(m->make_and(itp, b)) != 0) return "I and B are satisfiable";
    const auto sa = symbols(a);
    const auto sb = symbols(b);
    // Sharing is judged by what the two formulas really contain, not by the declarations: with A =
    // (= a c) and B = (not (= c d)) only c may occur in I, and f would be reported even though it
    // is declared.
    for (const brox::Symbol* s : symbols(itp)) {
      if (sa.count(s) == 0 || sb.count(s) == 0) return std::string("not shared: ") + s->get_name();
    }
    return "";
  }

  // Members are initialized in this order whatever the constructor's list says: env is built from
  // cfg, m is taken from env, and reader needs m. Reordering them would use a member before it is
  // initialized.
  brox::Configuration cfg;
  brox::Environment env;
  brox::TermManager* m;
  brox::SmtLib2Parser reader;
};

TEST(Interpolation, SingleVariableGivesItselfInEverySystem) {
  for (int mode : {0, 1, 2}) {
    ItpEnv t(mode);
    const int ga = t.env.new_interpolation_group();
    const int gb = t.env.new_interpolation_group();
    t.env.set_interpolation_group(ga);
    t.env.assert_formula(t.term("x"));
    t.env.set_interpolation_group(gb);
    t.env.assert_formula(t.term("(not x)"));
    ASSERT_EQ(t.env.check(), 0);
    // The comparison is by pointer, so it relies on the manager giving the same term for the same
    // formula each time it is read.
    EXPECT_EQ(t.env.get_interpolant({ga}), t.term("x")) << "mode " << mode;
    EXPECT_EQ(t.env.get_interpolant({gb}), t.term("(not x)")) << "mode " << mode;
  }
}

TEST(Interpolation, FalseAssertedInAGroupDecidesTheTrivialInterpolant) {
  ItpEnv t;
  // The returned ids are ignored because the test names groups 1 and 2 directly; three groups are
  // created so that both ids exist.
  for (int i = 0; i < 3; ++i) t.env.new_interpolation_group();
  t.env.set_interpolation_group(1);
  t.env.assert_formula(t.term("x"));
  t.env.set_interpolation_group(2);
  t.env.assert_formula(t.m->false_term);
  ASSERT_EQ(t.env.check(), 0);
  // With group 2 on the A side, A itself is false and so is I. In the next two queries false lies
  // on the B side, so true is already enough, even for an empty A.
  EXPECT_EQ(t.env.get_interpolant({1, 2}), t.m->false_term);
  EXPECT_EQ(t.env.get_interpolant({1}), t.m->true_term);
  EXPECT_EQ(t.env.get_interpolant({}), t.m->true_term);
}

// The same if-then-else in both groups: each group's constant for it is its
// own, so the interpolant can speak only of the shared user symbols; the
// core of the two named formulas is both of them.
TEST(Interpolation, EliminatedIfThenElsesStayInTheirGroup) {
  for (int mode : {0, 1, 2}) {
    ItpEnv t(mode, false, true);
    const Term_* a = t.term("(= (ite x a b) c)");
    const Term_* b = t.term("(not (= (ite x a b) c))");
    const int ga = t.env.new_interpolation_group();
    const int gb = t.env.new_interpolation_group();
    t.env.set_interpolation_group(ga);
    t.env.assert_formula(a);
    t.env.set_interpolation_group(gb);
    t.env.assert_formula(b);
    ASSERT_EQ(t.env.check(), 0);
    EXPECT_EQ(t.check(a, b, t.env.get_interpolant({ga})), "") << "mode " << mode;
    const std::vector<const Term_*> core = t.env.get_unsat_core();
    // Compared as sets, since the order of the core does not matter.
    EXPECT_EQ(std::set<const Term_*>(core.begin(), core.end()), (std::set<const Term_*>{a, b}));
  }
}

TEST(Interpolation, GroupOperationsAndQueriesRefuseWhatTheyCannotDo) {
  brox::Configuration plain;
  brox::Environment off(plain, false);
  for (auto call : std::vector<std::function<void()>>{[&] { off.new_interpolation_group(); },
                                                      [&] { off.set_interpolation_group(0); },
                                                      [&] { off.get_interpolant({}); }}) {
    try {
      call();
      ADD_FAILURE() << "no error without interpolation";
    } catch (const brox::Environment::error& e) {
      EXPECT_STREQ(e.what(), "Interpolation not enabled in this environment");
    }
  }
  ItpEnv t;
  try {
    t.env.assert_formula(t.term("x"));
    ADD_FAILURE() << "assertion without a group";
  } catch (const brox::Environment::error& e) {
    EXPECT_STREQ(e.what(), "Interpolation enabled, but no interpolation group set");
  }
  const int g = t.env.new_interpolation_group();
  // Only one group exists here, so g + 1 is the first id past the end and -1 lies below the range.
  EXPECT_THROW(t.env.set_interpolation_group(g + 1), brox::Environment::error);
  EXPECT_THROW(t.env.set_interpolation_group(-1), brox::Environment::error);
  t.env.set_interpolation_group(g);
  try {
    t.env.get_interpolant({g});
    ADD_FAILURE() << "interpolant before any check";
  } catch (const brox::Environment::error& e) {
    EXPECT_STREQ(e.what(), "the environment status is not UNSAT");
  }
  t.env.assert_formula(t.term("x"));
  // A satisfiable answer must leave the interpolant query refused, just as it was before any
  // check.
  ASSERT_EQ(t.env.check(), 1);
  EXPECT_THROW(t.env.get_interpolant({g}), brox::Environment::error);
}

// Feeding a formula makes its group current; afterwards the group the caller
// chose is current again, so a later assertion lands there.
TEST(Interpolation, FeedingGivesBackTheCallersGroup) {
  ItpEnv t;
  const int ga = t.env.new_interpolation_group();
  const int gb = t.env.new_interpolation_group();
  t.env.set_interpolation_group(ga);
  t.env.assert_formula(t.term("x"));
  t.env.set_interpolation_group(gb);
  // This check feeds x, which belongs to ga, while gb is the caller's choice. If ga stayed
  // current, (not x) would join x there and the interpolant for ga would be false instead of x.
  ASSERT_EQ(t.env.check(), 1);
  t.env.assert_formula(t.term("(not x)"));
  ASSERT_EQ(t.env.check(), 0);
  EXPECT_EQ(t.env.get_interpolant({ga}), t.term("x"));
}

TEST(Interpolation, GroupsFollowBacktrackPoints) {
  ItpEnv t;
  const int ga = t.env.new_interpolation_group();
  const int gb = t.env.new_interpolation_group();
  t.env.set_interpolation_group(ga);
  t.env.assert_formula(t.term("(= a b)"));
  t.env.push_backtrack_point();
  t.env.set_interpolation_group(gb);
  t.env.assert_formula(t.term("(not (= a b))"));
  ASSERT_EQ(t.env.check(), 0);
  EXPECT_EQ(t.env.get_interpolant({ga}), t.term("(= a b)"));
  t.env.pop_backtrack_point();
  // No group is set after the pop, and gb is expected to be still current. Had ga come back, all
  // three formulas would be in A, the interpolant would be false, and the check below would fail
  // because (= a b) alone does not imply false.
  t.env.assert_formula(t.term("(= (f a) c)"));
  t.env.assert_formula(t.term("(not (= (f b) c))"));
  ASSERT_EQ(t.env.check(), 0);
  const Term_* itp = t.env.get_interpolant({ga});
  EXPECT_EQ(t.check(t.term("(= a b)"), t.term("(and (= (f a) c) (not (= (f b) c)))"), itp), "");
}

// A random equality literal over a part of the signature.
std::string random_atom(std::mt19937& rng, const std::vector<std::string>& consts) {
  // Builds a term by wrapping a random constant depth times; depth 0 gives a plain constant such
  // as a, depth 1 gives (f a) or (g a c).
  auto pick = [&](int depth) {
    std::string t = consts[rng() % consts.size()];
    for (int d = 0; d < depth; ++d) {
      if (rng() % 2 == 0) {
        t = "(f " + t + ")";
      } else {
        t = "(g " + t + " " + consts[rng() % consts.size()] + ")";
      }
    }
    return t;
  };
  if (rng() % 6 == 0) return "(p " + pick(static_cast<int>(rng() % 2)) + ")";
  return "(= " + pick(static_cast<int>(rng() % 2)) + " " + pick(static_cast<int>(rng() % 2)) + ")";
}

// Gives a clause of one or two literals, each negated one time in three. The closing false changes
// nothing logically but keeps the or at two arguments or more, as in (or (= a b) false).
std::string random_clause(std::mt19937& rng, const std::vector<std::string>& consts) {
  std::string out = "(or";
  const int n = 1 + static_cast<int>(rng() % 2);
  for (int i = 0; i < n; ++i) {
    const std::string a = random_atom(rng, consts);
    out += rng() % 3 == 0 ? " (not " + a + ")" : " " + a;
  }
  return out + " false)";
}

TEST(Interpolation, RandomEqualityProblemsGiveInterpolantsInEveryConfiguration) {
  // c is the only constant the two sides have in common, while f, g and p may be drawn on either
  // side.
  const std::vector<std::string> side_a{"a", "b", "c"};
  const std::vector<std::string> side_b{"c", "d", "e"};
  int checked = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    for (int mode : {0, 1, 2}) {
      for (bool simplify : {false, true}) {
        // Reseeding inside the inner loops gives all six configurations of a seed the same ten
        // clauses, five for each group.
        std::mt19937 rng(seed);
        ItpEnv t(mode, simplify);
        const int ga = t.env.new_interpolation_group();
        const int gb = t.env.new_interpolation_group();
        const Term_* a = t.m->true_term;
        const Term_* b = t.m->true_term;
        for (int i = 0; i < 10; ++i) {
          const bool in_a = i % 2 == 0;
          const Term_* f = t.term(random_clause(rng, in_a ? side_a : side_b));
          t.env.set_interpolation_group(in_a ? ga : gb);
          t.env.assert_formula(f);
          (in_a ? a : b) = t.m->make_and(in_a ? a : b, f);
        }
        // Satisfiable problems have no interpolant and are skipped without being counted.
        if (t.env.check() != 0) continue;
        const Term_* itp = t.env.get_interpolant({ga});
        EXPECT_EQ(t.check(a, b, itp), "") << "seed " << seed << " mode " << mode;
        // The second query exchanges the roles of the groups after the same check, so the formulas
        // are passed to the checker in swapped order too.
        const Term_* swapped = t.env.get_interpolant({gb});
        EXPECT_EQ(t.check(b, a, swapped), "") << "seed " << seed << " mode " << mode;
        ++checked;
      }
    }
  }
  // Guards against a run that passes because nearly everything was skipped: of the 240 runs (40
  // seeds, 3 modes, 2 simplification settings) at least 31 must be refuted, which takes at least
  // six different seeds.
  EXPECT_GT(checked, 30);
}

}  // namespace
