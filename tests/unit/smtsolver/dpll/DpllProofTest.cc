// Resolution proofs of the DPLL engine, checked by an independent checker:
// every resolution is on a variable present in both premises with opposite
// signs, every leaf is an input clause or the unit of a backtrack-point
// literal or assumption, and the root derives the empty clause or only
// negated assumptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"

namespace {

using brox::DpllSolver;
using brox::dpll::Lit;
using brox::dpll::lit_neg;
using brox::dpll::lit_var;
using brox::dpll::mk_lit;
using DpllProofLitVec = std::vector<Lit>;
using LitSet = std::set<Lit>;
namespace bp = brox::proof;
namespace dp = brox::dpll::proof;

LitSet clause_set(const brox::dpll::Clause* c) {
  LitSet s;
  for (uint32_t i = 0; i < c->size(); ++i) s.insert((*c)[i]);
  return s;
}

// Rebuilds the clause of every proof node from its premises instead of asking the solver. One
// instance may check several proofs over the same clauses, as the pigeonhole test does; the
// counters and the cache then carry over. It owns no nodes, so the proofs must stay alive while it
// is used.
struct Checker {
  // Input clauses as the caller wrote them, without backtrack-point guards.
  std::set<LitSet> inputs;
  // Backtrack-point variables (their literals are the guards and the units
  // of backtrack points) and user assumptions.
  std::set<int32_t> btpoint_vars;
  // Literals exactly as passed to solve, not negated; leaf looks them up as they are and check
  // looks up the negation.
  LitSet assumptions;

  // Clauses of nodes already checked, keyed by address. Shared subproofs are walked once, so the
  // counters count distinct nodes rather than uses.
  std::map<const bp::Proof*, LitSet> derived;
  std::string error;
  int leaves = 0, assumption_leaves = 0, resolutions = 0;

  // Keeps the first reason only, because later failures are just the recursion unwinding.
  // Returning false lets callers write return fail(...).
  bool fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }

  // Tests for the assumption type first, since such a node also arrives as a ClauseHyp and would
  // otherwise be searched for among the input clauses.
  bool leaf(const dp::ClauseHyp* h, LitSet& out) {
    out = clause_set(h->clause);
    if (dynamic_cast<const dp::AssumptionHyp*>(h) != nullptr) {
      ++assumption_leaves;
      if (out.size() != 1) return fail("assumption leaf is not a unit");
      const Lit l = *out.begin();
      // A point's variable is accepted in either sign, but a user assumption must match with its
      // sign.
      if (btpoint_vars.count(lit_var(l)) == 0 && assumptions.count(l) == 0) {
        return fail("assumption leaf over neither a point nor an assumption");
      }
      return true;
    }
    ++leaves;
    LitSet user;
    // Strips the guards for the lookup only. A clause (~0) added under a point with guard g
    // arrives as (~0 g) and is looked up as (~0), while out keeps g, which must still be resolved
    // away by the point's unit.
    for (Lit l : out) {
      if (btpoint_vars.count(lit_var(l)) == 0) user.insert(l);
    }
    if (inputs.count(user) == 0) return fail("leaf is not an input clause");
    return true;
  }

  // Computes the clause of a node by recursion through its premises. A node enters the cache only
  // after its premises have succeeded, so the recursion relies on the proof having no cycles.
  bool clause_of(const bp::Proof* p, LitSet& out) {
    if (p == nullptr) return fail("missing proof node");
    auto it = derived.find(p);
    if (it != derived.end()) {
      out = it->second;
      return true;
    }
    if (auto* h = dynamic_cast<const dp::ClauseHyp*>(p)) {
      if (!leaf(h, out)) return false;
    } else if (auto* chain = dynamic_cast<const dp::BooleanResolutionChain*>(p)) {
      if (!clause_of(chain->first, out)) return false;
      for (const auto& [pivot, q] : chain->steps) {
        LitSet other;
        if (!clause_of(q, other)) return false;
        // The sign stored with the pivot is ignored; the pair is normalised to the positive
        // literal a and its negation b.
        const Lit a = mk_lit(lit_var(pivot));
        const Lit b = lit_neg(a);
        // The pivot must occur with opposite signs in the two premises.
        const bool a_here = out.count(a) != 0 && other.count(b) != 0;
        const bool b_here = out.count(b) != 0 && other.count(a) != 0;
        // Equal flags mean that neither orientation fits, or that both do because each premise
        // holds both signs. Either way the step has no unique resolvent.
        if (a_here == b_here) return fail("bad pivot " + std::to_string(lit_var(pivot)));
        // Removes one sign from each side before merging. With pivot 0, (0 1) and (~0 2) become
        // (1) and (2), and the resolvent is (1 2).
        out.erase(a_here ? a : b);
        other.erase(a_here ? b : a);
        for (Lit l : other) {
          if (out.count(lit_neg(l)) != 0) return fail("resolvent is a tautology");
          out.insert(l);
        }
        ++resolutions;
      }
    } else {
      return fail("unexpected node kind");
    }
    derived[p] = out;
    return true;
  }

  // Returns the empty string when the refutation is sound.
  std::string check(const bp::Proof* root) {
    LitSet out;
    if (!clause_of(root, out)) return error;
    // Solving without assumptions leaves this set empty, so the loop then demands the empty
    // clause. With assumption 0, a root deriving (~0) is accepted, but one deriving (0) is not.
    for (Lit l : out) {
      if (assumptions.count(lit_neg(l)) == 0) return "root keeps a non-assumption literal";
    }
    return "";
  }
};

struct ProofFixture : ::testing::Test {
  brox::Configuration config;

  // Turns proof generation on before the solver is constructed. Other options must likewise be set
  // in config before this call.
  std::unique_ptr<DpllSolver> make(int vars) {
    config.proof_generation = true;
    auto s = std::make_unique<DpllSolver>(&config.dpll, nullptr);
    for (int i = 0; i < vars; ++i) s->new_var();
    return s;
  }
};

void add(DpllSolver& s, Checker& ck, DpllProofLitVec lits) {
  // Records the literals as written before the solver receives the vector. The set merges
  // duplicates, as clause_set does for leaves.
  ck.inputs.insert(LitSet(lits.begin(), lits.end()));
  s.add_clause_inplace(lits, false, true);
}

// The unit 0 forces 1, which makes the last two clauses clash over 2. One such chain starts at (~1
// ~2), resolves with (~1 2) to (~1), with (~0 1) to (~0) and with (0) to the empty clause: three
// steps over four distinct leaves.
TEST_F(ProofFixture, UnitPropagationRefutationResolvesEveryRootLiteral) {
  auto s = make(3);
  Checker ck;
  add(*s, ck, {mk_lit(0)});
  add(*s, ck, {mk_lit(0, true), mk_lit(1)});
  add(*s, ck, {mk_lit(1, true), mk_lit(2)});
  add(*s, ck, {mk_lit(1, true), mk_lit(2, true)});
  EXPECT_FALSE(s->solve());
  const bp::Proof* root = s->get_unsat_proof();
  ASSERT_NE(root, nullptr);
  auto* chain = dynamic_cast<const dp::BooleanResolutionChain*>(root);
  ASSERT_NE(chain, nullptr);
  // The conflicting input clause first, then one step per root literal.
  EXPECT_NE(dynamic_cast<const dp::ClauseHyp*>(chain->first), nullptr);
  EXPECT_EQ(chain->steps.size(), 3u);
  EXPECT_EQ(ck.check(root), "");
  EXPECT_EQ(ck.leaves, 4);
  // Asking again must return the same node, not build a second proof.
  EXPECT_EQ(s->get_unsat_proof(), root);
}

// The empty clause is itself recorded as an input, so a lone empty leaf passes the checker. In the
// other case two opposite units must still yield a proof, although no search is needed.
TEST_F(ProofFixture, EmptyAndFalseInputClausesAreTheirOwnRefutation) {
  for (bool empty : {true, false}) {
    auto s = make(1);
    Checker ck;
    if (empty) {
      add(*s, ck, {});
    } else {
      add(*s, ck, {mk_lit(0)});
      add(*s, ck, {mk_lit(0, true)});
    }
    EXPECT_FALSE(s->solve());
    ASSERT_NE(s->get_unsat_proof(), nullptr) << empty;
    EXPECT_EQ(ck.check(s->get_unsat_proof()), "") << empty;
  }
}

// The clash needs both units added under the point, so their guards enter the proof. The checker
// has no user assumptions here, hence the root must be empty and the point's unit must appear as a
// leaf to cancel the guards.
TEST_F(ProofFixture, RefutationUnderABacktrackPointTakesItsUnitBack) {
  auto s = make(2);
  Checker ck;
  add(*s, ck, {mk_lit(0), mk_lit(1)});
  const int32_t point = s->push_backtrack_point();
  ck.btpoint_vars.insert(point);
  add(*s, ck, {mk_lit(0, true)});
  add(*s, ck, {mk_lit(1, true)});
  EXPECT_FALSE(s->solve());
  ASSERT_NE(s->get_unsat_proof(), nullptr);
  EXPECT_EQ(ck.check(s->get_unsat_proof()), "");
  EXPECT_GE(ck.assumption_leaves, 1);
  // Building the proof must leave no trace of that unit: the point's literal has no reason and no
  // unit clause for it stays listed. After the pop only (0 1) remains, which is satisfiable and
  // has no refutation.
  EXPECT_EQ(s->reason_of(point), nullptr);
  for (const auto* c : s->unit_proof_clause_list()) {
    EXPECT_FALSE(c->size() == 1 && lit_var((*c)[0]) == point) << *c;
  }
  s->pop_backtrack_point();
  EXPECT_TRUE(s->solve());
  EXPECT_EQ(s->get_unsat_proof(), nullptr);
}

TEST_F(ProofFixture, WithoutProofGenerationNothingIsRecorded) {
  auto s = make(2);
  // Changed after s was built: s must go on logging, while plain, built afterwards, must not.
  config.proof_generation = false;
  DpllSolver plain(&config.dpll, nullptr);
  plain.new_var();
  DpllProofLitVec a{mk_lit(0)}, b{mk_lit(0, true)};
  brox::dpll::Clause* ca = plain.add_clause_inplace(a, false, true);
  plain.add_clause_inplace(b, false, true);
  EXPECT_FALSE(plain.solve());
  EXPECT_EQ(plain.get_unsat_proof(), nullptr);
  EXPECT_EQ(ca, nullptr);
  EXPECT_FALSE(plain.proof_logging_on());
  EXPECT_TRUE(s->proof_logging_on());
}

// Pigeons into holes need many learnt clauses, so the chains of conflict
// analysis and of both minimisation modes are all exercised.
TEST_F(ProofFixture, PigeonholeRefutationsCheckInBothMinimisationModes) {
  for (bool deep : {true, false}) {
    config.dpll.deep_learnt_minimization = deep;
    const int pigeons = 6, holes = 5;
    auto s = make(pigeons * holes);
    Checker ck;
    // Numbers the variables row by row: with 5 holes, pigeon 2 in hole 3 is variable 13.
    auto var = [&](int p, int h) { return p * holes + h; };
    for (int p = 0; p < pigeons; ++p) {
      DpllProofLitVec c;
      for (int h = 0; h < holes; ++h) c.push_back(mk_lit(var(p, h)));
      add(*s, ck, c);
    }
    for (int h = 0; h < holes; ++h) {
      for (int p = 0; p < pigeons; ++p) {
        for (int q = p + 1; q < pigeons; ++q) {
          add(*s, ck, {mk_lit(var(p, h), true), mk_lit(var(q, h), true)});
        }
      }
    }
    EXPECT_FALSE(s->solve());
    EXPECT_EQ(ck.check(s->get_unsat_proof()), "") << "deep " << deep;
    EXPECT_GT(ck.resolutions, 100) << "deep " << deep;
    // Every learnt clause still held is implied by its own proof.
    ASSERT_FALSE(s->learnt_clause_list().empty());
    for (const auto* c : s->learnt_clause_list()) {
      LitSet got;
      ASSERT_TRUE(ck.clause_of(s->get_proof_of(c), got)) << ck.error;
      const LitSet want = clause_set(c);
      // The proof may derive a stronger clause than the one held, so a subset is enough; a literal
      // outside the learnt clause would be an error.
      EXPECT_TRUE(std::includes(want.begin(), want.end(), got.begin(), got.end())) << *c;
    }
  }
}

// Random incremental runs: clauses, points, pops and solves under
// assumptions, every answer against enumeration and every refutation (some
// of them compressed) through the checker.
TEST_F(ProofFixture, RandomIncrementalRefutationsCheck) {
  std::mt19937 rng(4242);
  int refutations = 0;
  for (int round = 0; round < 80; ++round) {
    // The options cycle with different periods, so the rounds mix them in many combinations.
    // Compression is on in rounds 4, 9, 14 and so on, 16 of the 80.
    config.dpll.restart_strategy = round % 4;
    config.dpll.restart_initial = 1 + round % 5;
    config.dpll.deep_learnt_minimization = round % 2 == 0;
    config.dpll.glucose_var_activity = round % 3 == 0;
    // Compressed refutations must pass the same checks.
    config.dpll.proof_simplification = round % 5 == 4;
    config.random_seed = round + 1;
    auto s = make(0);
    const int n = 8;
    // frames[0] holds the base clauses and each open point adds one frame, so frames is always one
    // longer than points. Push and pop must change both together.
    std::vector<std::vector<DpllProofLitVec>> frames(1);
    std::vector<int32_t> points;
    for (int i = 0; i < n; ++i) s->new_var();
    for (int step = 0; step < 40; ++step) {
      // Draws 0 to 5 add a clause, 6 opens a point and 7 closes one. The rest solve, including a 7
      // drawn when no point is open.
      const int what = rng() % 10;
      if (what < 6) {
        DpllProofLitVec c;
        const int len = 1 + rng() % 3;
        // Literals are drawn independently, so duplicates and tautologies occur on purpose.
        for (int k = 0; k < len; ++k) c.push_back(mk_lit(rng() % n, rng() % 2));
        frames.back().push_back(c);
        s->add_clause_inplace(c, false, true);
      } else if (what == 6) {
        points.push_back(s->push_backtrack_point());
        frames.emplace_back();
      } else if (what == 7 && frames.size() > 1) {
        s->pop_backtrack_point();
        points.pop_back();
        frames.pop_back();
      } else {
        DpllProofLitVec assumptions;
        const int na = rng() % 3;
        for (int k = 0; k < na; ++k) assumptions.push_back(mk_lit(rng() % n, rng() % 2));
        auto satisfies = [&](unsigned m) {
          // Compares the variable's bit in m with the sign bit of the literal. For m = 4 only bit
          // 2 is set, so literal 2 is true, ~2 is false and ~0 is true.
          auto val = [&](Lit l) { return (((m >> lit_var(l)) & 1) != 0) != ((l & 1) != 0); };
          for (Lit l : assumptions) {
            if (!val(l)) return false;
          }
          for (auto& f : frames) {
            for (auto& c : f) {
              if (std::none_of(c.begin(), c.end(), val)) return false;
            }
          }
          return true;
        };
        bool expected = false;
        // Tries up to 256 assignments and stops at the first model.
        for (unsigned m = 0; m < (1u << n) && !expected; ++m) expected = satisfies(m);
        const std::string where =
            "round " + std::to_string(round) + " step " + std::to_string(step);
        ASSERT_EQ(s->solve(assumptions), expected) << where;
        if (expected) continue;
        // A fresh checker for each refutation, because pops change the active clauses and cached
        // node addresses must not outlive their proofs.
        Checker ck;
        for (auto& f : frames) {
          for (auto& c : f) ck.inputs.insert(LitSet(c.begin(), c.end()));
        }
        ck.btpoint_vars.insert(points.begin(), points.end());
        ck.assumptions.insert(assumptions.begin(), assumptions.end());
        ASSERT_NE(s->get_unsat_proof(), nullptr) << where;
        ASSERT_EQ(ck.check(s->get_unsat_proof()), "") << where;
        ++refutations;
      }
    }
  }
  // Guards against a run that passes merely because few answers were unsatisfiable.
  EXPECT_GT(refutations, 100);
}

}  // namespace
