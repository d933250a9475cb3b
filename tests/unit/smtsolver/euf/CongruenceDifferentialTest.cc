// Random assertion, checkpoint and backtrack sequences on the congruence-
// closure engine, compared step by step with a closure recomputed from
// scratch over the literals in force: the consistency verdict, every class,
// and every conflict set and implication reason (each must be made of
// literals in force and be inconsistent on its own). With leaf equalities
// the atoms are no congruence members; instead each one not in force must
// have been implied true exactly when its arguments share a class and false
// exactly when a disequality in force separates their classes.
#include <gtest/gtest.h>

#include <random>

#include "smtsolver/dpll/Proof.h"
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Solver.h"
#include "unit/smtsolver/euf/euf_fixture.h"

namespace {

using brox::Term_;
using brox::TermList;

// Drives the engine through a random walk and holds its state against a plain list of literals per
// checkpoint level. Setup builds a random pool of terms and atoms from the seed; the test then
// asserts, checkpoints or backtracks and mirrors each move in two level lists, whose sizes stay
// equal. Unless the step was a restart, the literals in force are then fed to a fresh
// NaiveClosure, which gives the expected verdict and classes. One generator serves setup and walk,
// so a draw added or removed changes what follows it for that seed.
struct Mode {
  bool keep_told;
  bool proofs;
  bool leaf;
  uint32_t seed;
};

class CongruenceDifferentialTest : public EufFixture, public ::testing::WithParamInterface<Mode> {
 protected:
  void SetUp() override {
    rng.seed(GetParam().seed);
    std::vector<const Term_*> leaves;
    for (const char* n : {"a", "b", "c", "d", "e"}) leaves.push_back(con(n));
    const brox::Symbol* f = tm.signature->get_symbol("f");
    const brox::Symbol* g = tm.signature->get_symbol("g");
    const brox::Symbol* p = tm.signature->get_symbol("p");
    std::vector<const Term_*> terms = leaves;
    // New terms join the pool they are drawn from, so later ones can nest earlier ones, as in
    // g(f(a), b). The two draws for g stand in a braced list, which C++ evaluates left to right,
    // so a seed gives the same terms everywhere.
    for (int i = 0; i < 12; ++i) {
      const Term_* t = rng() % 2 == 0
                           ? tm.make_uninterpreted_function(f, {pick(terms)})
                           : tm.make_uninterpreted_function(g, {pick(terms), pick(terms)});
      terms.push_back(t);
    }
    for (int i = 0; i < 14; ++i) {
      const Term_* s = pick(terms);
      const Term_* t = pick(terms);
      // An equality of a term with itself would hold trivially, so a double draw becomes the
      // predicate p(s) instead.
      atoms.push_back(s == t ? tm.make_uninterpreted_function(p, {s}) : tm.make_equal(s, t));
    }
    for (int i = 0; i < 4; ++i) atoms.push_back(tm.make_uninterpreted_function(p, {pick(terms)}));
  }

  const Term_* pick(const std::vector<const Term_*>& v) { return v[rng() % v.size()]; }

  // The literals in force and the literals implied, level by level.
  std::vector<std::vector<EufFixture::Lit>> levels{{}};
  // Both lists start with one empty level, the base. It has no checkpoint, so the engine's depth
  // is the size minus one.
  std::vector<std::vector<EufFixture::Lit>> implied_levels{{}};
  std::vector<const Term_*> atoms;
  std::mt19937 rng;
};

// Closes over the given literals and nothing else, so a reason that lacks a needed literal comes
// back consistent (true) and fails the caller's check.
bool consistent_alone(brox::TermManager* tm, const std::vector<const Term_*>& atoms,
                      const std::vector<EufFixture::Lit>& lits) {
  NaiveClosure n(tm, atoms);
  for (const EufFixture::Lit& l : lits) n.assert_lit(l.atom, l.positive);
  return n.close();
}

TEST_P(CongruenceDifferentialTest, AgreesWithAClosureFromScratch) {
  brox::euf::Solver engine(&tm);
  engine.keep_told = GetParam().keep_told;
  engine.proofs_enabled = GetParam().proofs;
  engine.leaf_equalities = GetParam().leaf;
  const bool leaf = GetParam().leaf;
  auto is_leaf = [this](const Term_* t) {
    return tm.equality_symbol_set.contains(t->get_symbol());
  };
  // Leaf atoms told before anything is asserted, so every implication is due.
  auto tell_all = [&] {
    // Without leaf equalities an atom is told only when the walk first draws it.
    if (!leaf) return;
    for (const Term_* a : atoms) {
      if (engine.find_node(a) == nullptr) engine.tell_atom(a);
    }
  };
  tell_all();
  // Both counts are per seed: each seed must reach at least six conflicts and six implications on
  // its own.
  int conflicts = 0;
  int implications = 0;
  for (int step = 0; step < 400; ++step) {
    // 0 backtracks if there is a checkpoint and otherwise falls through to a push; 1 and 2 push; 3
    // to 9 assert. A conflict overrides the draw, since literals must be undone first.
    const uint32_t op = rng() % 10;
    const bool in_conflict = !engine.check();
    if (in_conflict || (op == 0 && levels.size() > 1)) {
      // Only a conflict gets here with one level, as op 0 asks for more. Leaving early also keeps
      // the modulus below from being zero.
      if (levels.size() == 1) {  // a conflict at level 0: start over
        engine.reset();
        levels.assign(1, {});
        implied_levels.assign(1, {});
        tell_all();
        continue;
      }
      // With 4 levels k is 1 to 3, which leaves 3 to 1, so the base stays. Even k = 1 ends a
      // conflict: the literal that caused it went into the top level one step earlier.
      const uint64_t k = 1 + rng() % (levels.size() - 1);
      engine.backtrack(k);
      levels.resize(levels.size() - k);
      implied_levels.resize(levels.size());
    } else if (op <= 2) {
      engine.push_checkpoint();
      levels.emplace_back();
      implied_levels.emplace_back();
    } else {
      const Term_* atom = pick(atoms);
      const bool positive = rng() % 3 != 0;
      if (engine.find_node(atom) == nullptr) engine.tell_atom(atom);
      engine.push_constraint(atom, positive);
      // An atom drawn again is recorded again, even with the other sign, which is a conflict both
      // closures must see.
      levels.back().push_back({atom, positive});

      std::vector<EufFixture::Lit> in_force;
      for (auto& lv : levels) in_force.insert(in_force.end(), lv.begin(), lv.end());
      auto is_in_force = [&](const Term_* a, bool pos) {
        for (const auto& l : in_force) {
          if (l.atom == a && l.positive == pos) return true;
        }
        return false;
      };
      if (!engine.check()) {
        ++conflicts;
        TermList out;
        bool first_negated = false;
        brox::proof::unref(engine.get_conflict(out, first_negated));
        std::vector<EufFixture::Lit> reason;
        for (size_t i = 0; i < out.size(); ++i) {
          // Only the first literal can be negative. Atoms (= a c), (= a b), (= b c) with
          // first_negated set read as a != c, a = b, b = c.
          const bool pos = !(i == 0 && first_negated);
          ASSERT_TRUE(is_in_force(out[i], pos)) << out[i]->to_str() << " step " << step;
          reason.push_back({out[i], pos});
        }
        EXPECT_FALSE(consistent_alone(&tm, atoms, reason)) << "step " << step;
      } else {
        const Term_* implied;
        bool negated;
        uint64_t position;
        std::vector<std::pair<const Term_*, bool>> queue;
        // The queue is emptied before any reason is asked for, so a literal must still be
        // explainable after later ones were handed out.
        while (engine.get_next_implied(&implied, &negated, &position)) {
          queue.push_back({implied, negated});
        }
        for (auto [imp, neg] : queue) {
          ++implications;
          // The queue holds "negated", a Lit holds "positive", hence the flip. For an implied not
          // p(b), neg is true: {p(b), false} is recorded here and {p(b), true} joins the reason
          // below.
          implied_levels.back().push_back({imp, !neg});
          TermList out;
          bool first_negated = false;
          brox::proof::unref(engine.get_implied_reason(imp, 0, neg, out, first_negated));
          std::vector<EufFixture::Lit> reason;
          for (size_t i = 0; i < out.size(); ++i) {
            const bool pos = !(i == 0 && first_negated);
            ASSERT_TRUE(is_in_force(out[i], pos)) << out[i]->to_str() << " step " << step;
            reason.push_back({out[i], pos});
          }
          reason.push_back({imp, neg});  // the opposite of the implied literal
          EXPECT_FALSE(consistent_alone(&tm, atoms, reason))
              << "reason of " << (neg ? "not " : "") << imp->to_str() << " step " << step;
        }
      }
    }
    // Compare the verdict and, while consistent, every class.
    std::vector<EufFixture::Lit> in_force;
    for (auto& lv : levels) in_force.insert(in_force.end(), lv.begin(), lv.end());
    // Rebuilt after pushes and backtracks too, so anything the engine fails to undo shows in that
    // step.
    NaiveClosure naive(&tm, atoms);
    for (const auto& l : in_force) naive.assert_lit(l.atom, l.positive);
    const bool naive_ok = naive.close();
    ASSERT_EQ(engine.check(), naive_ok) << "step " << step;
    ASSERT_EQ(engine.get_checkpoint_depth(), levels.size() - 1);
    if (!naive_ok) continue;
    const auto& all = naive.all();
    if (leaf) {
      auto holds = [](const std::vector<std::vector<EufFixture::Lit>>& lv, const Term_* a,
                      bool pos) {
        for (const auto& l : lv) {
          for (const auto& x : l) {
            if (x.atom == a && x.positive == pos) return true;
          }
        }
        return false;
      };
      for (const Term_* a : atoms) {
        if (!is_leaf(a) || holds(levels, a, true) || holds(levels, a, false)) continue;
        const Term_* l = a->get_child(0);
        const Term_* r = a->get_child(1);
        bool separated = false;
        for (const auto& lv : levels) {
          for (const auto& x : lv) {
            // Only disequalities count as separating: p(a) with not p(b) does not separate a from
            // b here.
            if (x.positive || !is_leaf(x.atom)) continue;
            const Term_* u = naive.find(x.atom->get_child(0));
            const Term_* v = naive.find(x.atom->get_child(1));
            // A disequality may name the classes in either order. With not (= b a) in force, c in
            // a's class and d in b's, the atom (= c d) matches only through the swapped test.
            separated |= (u == naive.find(l) && v == naive.find(r)) ||
                         (u == naive.find(r) && v == naive.find(l));
          }
        }
        // Comparing truth values catches a missing implication as well as an unfounded one.
        EXPECT_EQ(holds(implied_levels, a, true), naive.find(l) == naive.find(r))
            << a->to_str() << " step " << step;
        EXPECT_EQ(holds(implied_levels, a, false), separated) << a->to_str() << " step " << step;
      }
    }
    for (size_t i = 0; i < all.size(); ++i) {
      if (engine.find_node(all[i]) == nullptr || (leaf && is_leaf(all[i]))) continue;
      for (size_t j = i + 1; j < all.size(); ++j) {
        if (engine.find_node(all[j]) == nullptr || (leaf && is_leaf(all[j]))) continue;
        // Representatives are compared within one closure only, since the two may choose different
        // members for the same class.
        ASSERT_EQ(engine.get_representative(all[i]) == engine.get_representative(all[j]),
                  naive.find(all[i]) == naive.find(all[j]))
            << all[i]->to_str() << " vs " << all[j]->to_str() << " step " << step;
      }
    }
  }
  // The sequences must reach the interesting paths.
  EXPECT_GT(conflicts, 5);
  EXPECT_GT(implications, 5);
}

std::vector<Mode> modes() {
  std::vector<Mode> m;
  // The first two flags repeat every 6 seeds and leaf changes after seed 6, so 1 to 6 and 7 to 12
  // each cover all four pairs of keep_told and proofs: together all eight modes.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    m.push_back({seed % 2 == 0, seed % 3 == 0, seed > 6, seed});
  }
  return m;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CongruenceDifferentialTest, ::testing::ValuesIn(modes()));

}  // namespace
