#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "smtsolver/fp/acdcl/FpBoundsTrail.h"
#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/fp/acdcl/FpIcp.h"
#include "smtsolver/fp/acdcl/FpIntervalAbductionManager.h"
#include "smtsolver/fp/acdcl/FpIntervalChoiceHeuristic.h"
#include "smtsolver/fp/acdcl/FpIntervalConstraintDepManager.h"
#include "smtsolver/fp/acdcl/FpIntervalDeductionManager.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "tests/unit/smtsolver/fp/acdcl/IntervalFixture.h"

namespace {

using namespace acdcl_test;
using brox::TheoryLit;
using brox::fp::FpBoundElement;
using brox::fp::FpBoundsConstraint;
using brox::fp::FpIntervalAbductionManager;
using brox::fp::FpTLitConstraint;
using brox::fp::FpValueElement;
using brox::fp::FpValueInterval;
using Bounds = std::vector<const FpBoundElement*>;

struct GeneralizationTest : ::testing::Test {
  TermFixture f;
  brox::fp::FpIntervalDomain domain{&f.tm};
  brox::fp::FpBoundsTrail trail{domain};
  brox::fp::FpIntervalChoiceHeuristic choice{domain, trail};
  const Term_* x = f.var("x");
  const Term_* y = f.var("y");

  void push(bool is_lower, const Term_* t, const IEEEFloat& v) {
    trail.push_elem(domain.new_FpBoundElement(is_lower, t, v));
  }
  static std::vector<std::string> texts(const Bounds& bs) {
    std::vector<std::string> out;
    for (const FpBoundElement* b : bs) out.push_back(b->to_str());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::vector<std::string> texts(const std::vector<FpBoundElement>& bs) {
    std::vector<std::string> out;
    for (const FpBoundElement& b : bs) out.push_back(b.to_str());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Whether the bounds together with the constraint leave nothing: checked
  // by propagation to a fixpoint on a fresh element.
  bool refutes(const Bounds& bs, const brox::fp::FpConstraint& c) {
    FpValueElement elem;
    for (const FpBoundElement* b : bs) {
      FpValueInterval& i = elem[b->term];
      if (!i.initialised()) i.init(&f.tm, b->term);
      if (b->is_lower) {
        i.lower() = b->value;
      } else {
        i.upper() = b->value;
      }
    }
    brox::fp::FpIcp icp(nullptr, domain, true, 1);
    return !icp.check_sat(elem, c, 0, false);
  }
};

TEST_F(GeneralizationTest, DeductionTurnsNarrowedLeavesIntoBounds) {
  brox::fp::FpIntervalDeductionManager deduction(nullptr, domain, 0);
  brox::fp::FpIcp::stats counts;
  deduction.set_stats(counts);
  const FpTLitConstraint lt(TheoryLit(f.tm.make_fp_lt(x, f.num(val(1)))));
  Bounds out;
  ASSERT_TRUE(deduction.deduce(trail, lt, out));
  EXPECT_EQ(texts(out),
            texts(std::vector<FpBoundElement>{FpBoundElement(true, x, inf(true)),
                                              FpBoundElement(false, x, stepped(val(1), false))}));
  EXPECT_EQ(counts.calls, 1u);
  EXPECT_GT(counts.attempts, 0u);
  push(true, x, val(2));
  EXPECT_FALSE(deduction.deduce(trail, lt, out));
  push(false, x, val(1));
  EXPECT_FALSE(deduction.deduce(trail, lt, out));  // the trail holds a conflict
  EXPECT_EQ(counts.calls, 3u);
}

TEST_F(GeneralizationTest, ClauseExplanationsNegateTheOtherBounds) {
  FpBoundsConstraint clause;
  clause.elements = {FpBoundElement(true, x, val(1)), FpBoundElement(false, y, val(2))};
  const std::vector<std::string> negations =
      texts(std::vector<FpBoundElement>{FpBoundElement(false, x, stepped(val(1), false)),
                                        FpBoundElement(true, y, stepped(val(2), true))});
  push(false, x, val(1, 2));
  push(true, y, val(3));
  {
    FpIntervalAbductionManager plain(nullptr, domain, 0, false, true, 0, false);
    Bounds out;
    plain.abduce(choice, trail, trail.size(), domain.bottom(), clause, false, out);
    EXPECT_EQ(texts(out), negations);
    // Explaining the bound the clause implied leaves that bound out.
    out.clear();
    const FpBoundElement* implied = domain.new_FpBoundElement(true, x, val(1));
    plain.abduce(choice, trail, trail.size(), implied, clause, false, out);
    EXPECT_EQ(texts(out), texts(std::vector<FpBoundElement>{
                              *domain.new_FpBoundElement(true, y, stepped(val(2), true))}));
  }
  struct Case {
    const char* what;
    IEEEFloat x_upper;
    uint64_t relaxed;
  };
  for (const Case& c :
       {Case{"both relaxed", val(1, 2), 2}, Case{"x tight", stepped(val(1), false), 1}}) {
    SCOPED_TRACE(c.what);
    brox::fp::FpBoundsTrail t2(domain);
    t2.push_elem(domain.new_FpBoundElement(false, x, c.x_upper));
    t2.push_elem(domain.new_FpBoundElement(true, y, val(3)));
    FpIntervalAbductionManager general(nullptr, domain, 1, false, true, 0, false);
    Bounds out;
    general.abduce(choice, t2, t2.size(), domain.bottom(), clause, false, out);
    EXPECT_EQ(texts(out), negations);
    EXPECT_EQ(general.own_stats.syntactic_generalizations, c.relaxed);
    EXPECT_EQ(general.own_stats.calls, 1u);
  }
}

TEST_F(GeneralizationTest, LiteralExplanationWithoutGeneralizationCopiesTheTrail) {
  const Term_* z = f.var("z");
  const FpTLitConstraint lt(TheoryLit(f.tm.make_fp_lt(x, y)));
  push(true, x, val(1));
  push(false, x, val(5));
  push(false, y, val(9));
  push(false, z, val(0));  // not a term of the literal
  FpIntervalAbductionManager plain(nullptr, domain, 0, false, true, 0, false);
  Bounds out;
  const FpBoundElement* implied = domain.new_FpBoundElement(true, y, stepped(val(1), true));
  plain.abduce(choice, trail, trail.size(), implied, lt, false, out);
  EXPECT_EQ(texts(out), texts(std::vector<FpBoundElement>{FpBoundElement(true, x, val(1)),
                                                          FpBoundElement(false, x, val(5)),
                                                          FpBoundElement(false, y, val(9))}));
}

TEST_F(GeneralizationTest, DependenciesStopAtLeaves) {
  FpIntervalAbductionManager m(nullptr, domain, 1, false, true, 0, false);
  const Term_* z = f.var("z");
  const Term_* ite = f.tm.make_term_ite(f.tm.make_fp_lt(x, y), x, y);
  const FpTLitConstraint lit(TheoryLit(f.tm.make_fp_lt(ite, z)));
  const FpIntervalAbductionManager::TermSet& deps = m.get_dependencies(&lit);
  EXPECT_EQ(deps.size(), 2u);
  EXPECT_TRUE(deps.contains(ite));
  EXPECT_TRUE(deps.contains(z));
}

TEST_F(GeneralizationTest, PropagatorTestsLeaveTheWorkElementAsTheyFoundIt) {
  FpIntervalAbductionManager m(nullptr, domain, 1, false, true, 0, false);
  const FpTLitConstraint lt(TheoryLit(f.tm.make_fp_lt(x, y)));
  m.reason = &lt;
  FpValueElement work;
  m.push_bound(work, FpBoundElement(true, x, val(2)));
  m.push_bound(work, FpBoundElement(true, x, val(-1)));  // not tighter: nothing recorded
  const std::string before = work.find(x)->second.to_str();
  EXPECT_EQ(before, "[" + val(2).to_str() + ":" + inf(false).to_str() + "]2");
  const FpIntervalAbductionManager::Frames conflicting = {
      brox::fp::FpIntervalSearchFrame(true, x, val(5)),
      brox::fp::FpIntervalSearchFrame(false, y, val(3))};
  const FpIntervalAbductionManager::Frames consistent = {
      brox::fp::FpIntervalSearchFrame(true, y, val(3))};
  EXPECT_TRUE(m.debug_is_conflict(conflicting, work));
  EXPECT_FALSE(m.debug_is_conflict(consistent, work));
  EXPECT_EQ(work.find(x)->second.to_str(), before);
  EXPECT_EQ(work.find(y)->second.info.size(), 1u);
  EXPECT_TRUE(same(work.find(y)->second.upper(), inf(false)));
  EXPECT_TRUE(m.debug_is_generalization(consistent, work) == false);
  m.push_bound(work, FpBoundElement(true, y, val(4)));
  EXPECT_TRUE(m.debug_is_generalization(consistent, work));
}

// x < y violated: y <= 5 at the root, then y >= -100 and x >= 10, 20, 30.
struct SearchTest : GeneralizationTest {
  const FpTLitConstraint lt{TheoryLit(f.tm.make_fp_lt(x, y))};
  void SetUp() override {
    push(false, y, val(5));
    choice.root_size = 1;
    push(true, y, val(-100));
    push(true, x, val(10));
    push(true, x, val(20));
    push(true, x, val(30));
  }
  Bounds explain(FpIntervalAbductionManager& m) {
    Bounds out;
    m.abduce(choice, trail, trail.size(), domain.bottom(), lt, false, out);
    return out;
  }
};

TEST_F(SearchTest, CheapSearchJumpsLimitByLimit) {
  FpIntervalAbductionManager m(nullptr, domain, 1, false, true, 0, false);
  const Bounds out = explain(m);
  // y >= -100 is not needed and goes; y <= 5 is at the root and stays; x
  // relaxes to the earliest value that still conflicts.
  EXPECT_EQ(texts(out), texts(std::vector<FpBoundElement>{FpBoundElement(true, x, val(10)),
                                                          FpBoundElement(false, y, val(5))}));
  EXPECT_TRUE(refutes(out, lt));
  // Two removal tests, then one test per limit of x's frame (four).
  EXPECT_EQ(m.own_stats.search_attempts, 6u);
  EXPECT_EQ(m.own_stats.search_generalizations, 3u);
}

TEST_F(SearchTest, AggressiveSearchBisectsTowardTheFurthestLimit) {
  for (int limit : {0, 2}) {
    SCOPED_TRACE(limit);
    FpIntervalAbductionManager m(nullptr, domain, 1, false, false, limit, false);
    const Bounds out = explain(m);
    EXPECT_TRUE(refutes(out, lt));
    ASSERT_EQ(out.size(), 2u);
    const FpBoundElement* xb = out[0]->term == x ? out[0] : out[1];
    EXPECT_TRUE(xb->is_lower);
    // No stronger than the trail, and no weaker than what conflicts.
    EXPECT_TRUE(brox::fp::packed_le(val(5), xb->value) && brox::fp::packed_le(xb->value, val(30)))
        << xb->to_str();
  }
}

TEST_F(GeneralizationTest, ExplanationStaysWhenTheNegationConflictsAlone) {
  // x <= max explained by x < y: its negation x >= +inf contradicts x < y
  // by itself, so both bounds on the trail go and nothing is left to relax.
  const FpTLitConstraint lt(TheoryLit(f.tm.make_fp_lt(x, y)));
  push(true, x, val(1));
  push(false, y, val(0));
  FpIntervalAbductionManager m(nullptr, domain, 1, false, true, 0, false);
  Bounds out;
  const FpBoundElement* implied = domain.new_FpBoundElement(false, x, IEEEFloat::max_value(f32));
  m.abduce(choice, trail, trail.size(), implied, lt, false, out);
  EXPECT_EQ(texts(out), texts(std::vector<FpBoundElement>{FpBoundElement(true, x, val(1)),
                                                          FpBoundElement(false, y, val(0))}));
  EXPECT_EQ(m.own_stats.search_attempts, 2u);
  EXPECT_EQ(m.own_stats.search_generalizations, 2u);
}

// A hint lets the deduction skip a clause that held or stayed open since
// its last look; over random pushes and pops every deduction must be the
// one a look at the whole clause gives.
TEST_F(GeneralizationTest, ClauseHintsNeverChangeWhatADeductionGives) {
  const Term_* z = f.var("z");
  const Term_* terms[] = {x, y, z};
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto bound = [&] { return FpBoundElement(pick(2) == 0, terms[pick(3)], val(pick(9))); };
  std::vector<FpBoundsConstraint> clauses(16);
  for (FpBoundsConstraint& c : clauses) {
    const int n = 2 + pick(3);
    for (int k = 0; k < n; ++k) c.elements.push_back(bound());
  }
  std::vector<brox::fp::ClauseHint> hints(clauses.size());
  brox::fp::FpIntervalDeductionManager looking(nullptr, domain, 0), hinted(nullptr, domain, 0);
  size_t held = 0, open = 0;
  for (int step = 0; step < 600; ++step) {
    if (trail.size() > 0 && (pick(3) == 0 || trail.conflict_term() != nullptr)) {
      domain.release_FpBoundElement(trail.pop_elem());
    } else {
      const FpBoundElement b = bound();
      push(b.is_lower, b.term, b.value);
    }
    for (size_t i = 0; i < clauses.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "step " << step << ", clause " << clauses[i].to_str());
      Bounds plain, with_hint;
      const bool a = looking.deduce(trail, clauses[i], plain);
      const bool b = hinted.deduce(trail, clauses[i], with_hint, &hints[i]);
      ASSERT_EQ(a, b);
      if (a) {
        ASSERT_EQ(texts(plain), texts(with_hint));
      }
      if (trail.current(hints[i].held)) ++held;
      if (hints[i].still_open()) ++open;
    }
  }
  // Both kinds of hint were in play.
  EXPECT_GT(held, 100u);
  EXPECT_GT(open, 100u);
}

}  // namespace

// The engine skips a clause the watches call quiet; over random pushes and
// pops, with clauses added along the way (as learnt ones are), a quiet
// clause must have two bounds that do not fail, and so deduce nothing.
// Bounds include the ends of the packed order and a numeral, whose bounds
// are never watched; the mutants that miss the failed watches of an end
// moved onto a bound's value, or of upper ends, fail it.
TEST_F(GeneralizationTest, QuietClausesDeduceNothing) {
  const Term_* z = f.var("z");
  const Term_* three = f.num(val(3));
  const Term_* terms[] = {x, y, z, three};
  const IEEEFloat ends[] = {nan(), inf(true), inf(false), zero(true)};
  std::mt19937 rng(11);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto value = [&] { return pick(6) == 0 ? ends[pick(4)] : val(pick(9) - 2); };
  auto bound = [&](int kinds) { return FpBoundElement(pick(2) == 0, terms[pick(kinds)], value()); };
  brox::fp::FpIntervalConstraintDepManager watch(&f.tm, &domain);
  watch.attach(trail);
  std::deque<FpBoundsConstraint> clauses;
  auto add_clause = [&] {
    FpBoundsConstraint& c = clauses.emplace_back();
    const int n = 2 + pick(4);
    for (int k = 0; k < n; ++k) c.elements.push_back(bound(pick(8) == 0 ? 4 : 3));
    watch.register_constraint(&c);
  };
  for (int k = 0; k < 10; ++k) add_clause();
  brox::fp::FpIntervalDeductionManager looking(nullptr, domain, 0);
  size_t quiet = 0, deduced = 0;
  for (int step = 0; step < 400; ++step) {
    if (trail.size() > 0 && (pick(3) == 0 || trail.conflict_term() != nullptr)) {
      domain.release_FpBoundElement(trail.pop_elem());
    } else {
      const FpBoundElement b = bound(3);
      push(b.is_lower, b.term, b.value);
    }
    if (step % 25 == 0) add_clause();
    for (const Term_* t : terms) {
      auto* w = watch.watches(t);
      if (w == nullptr) continue;
      for (size_t k = 0; k < w->constraints.size(); ++k) {
        SCOPED_TRACE(::testing::Message()
                     << "step " << step << ", " << w->constraints[k]->to_str());
        Bounds out;
        const bool holds = looking.deduce(trail, *w->constraints[k], out);
        // The engine's walk stops exactly at the entries that are not quiet.
        ASSERT_EQ(watch.next_to_look(*w, k) == k, !watch.quiet(*w, k));
        if (watch.quiet(*w, k)) {
          ++quiet;
          ASSERT_TRUE(holds);
          ASSERT_TRUE(out.empty());
          // What makes it quiet: two bounds that do not fail.
          int open = 0;
          for (const FpBoundElement& e : w->constraints[k]->as_bounds()->elements) {
            if (e.term == three) continue;
            FpValueInterval all;
            all.init(f32);
            auto i = trail.values().find(e.term);
            const bool seen = i != trail.values().end() && i->second.initialised();
            if ((seen ? i->second : all).eval(e) != brox::l_False) ++open;
          }
          ASSERT_GE(open, 2);
          continue;
        }
        if (!holds || !out.empty()) ++deduced;
        watch.looked(*w, k);
      }
    }
  }
  EXPECT_GT(quiet, 5000u);
  EXPECT_GT(deduced, 500u);
}

// A clause that a look found held is skipped, as the engine walks a list,
// while the trail keeps that look's mark, and looked at again once the
// trail lost it: popped below it, even when it has grown back since.
TEST_F(GeneralizationTest, HeldClausesAreSkippedWhileTheTrailKeepsTheirMark) {
  brox::fp::FpIntervalConstraintDepManager watch(&f.tm, &domain);
  watch.attach(trail);
  FpBoundsConstraint c;
  c.elements = {FpBoundElement(true, x, val(0)), FpBoundElement(true, y, val(5))};
  watch.register_constraint(&c);
  brox::fp::FpIntervalDeductionManager looking(nullptr, domain, 0);
  auto& w = *watch.watches(x);
  auto skipped = [&] {
    watch.release_held();
    return watch.next_to_look(w, 0) != 0;
  };
  // The engine's look: deduce with the entry's hint, then hold the entry
  // if held; how many bounds it deduced, -1 for a conflict.
  auto look = [&] {
    Bounds out;
    const bool holds = looking.deduce(trail, c, out, &w.hints[0]);
    watch.looked(w, 0);
    if (trail.current(w.hints[0].held)) watch.hold(w, 0, w.hints[0].held);
    return holds ? static_cast<int>(out.size()) : -1;
  };
  auto pop = [&] { domain.release_FpBoundElement(trail.pop_elem()); };
  push(false, y, val(3));  // y >= 5 fails: one bound left, not quiet
  push(true, x, val(1));   // x >= 0 holds
  EXPECT_FALSE(skipped());
  EXPECT_EQ(look(), 0);
  EXPECT_TRUE(skipped());
  push(false, x, val(7));
  EXPECT_TRUE(skipped());
  pop();
  pop();
  EXPECT_FALSE(skipped());
  EXPECT_EQ(look(), 1);  // x >= 0 undecided: the clause is unit
  push(true, x, val(2));
  EXPECT_EQ(look(), 0);
  EXPECT_TRUE(skipped());
  pop();
  push(false, x, val(-1));  // back at the mark's size, another element
  EXPECT_FALSE(skipped());
  EXPECT_EQ(look(), -1);  // both bounds fail
  pop();
  pop();
}

// A clause held by a bound stays skipped through pops that keep the
// narrowing the bound rests on, whenever it was looked at; holds taken in
// any order are released exactly when their narrowings go.
TEST_F(GeneralizationTest, HeldClausesStaySkippedWhileTheNarrowingTheyRestOnStays) {
  brox::fp::FpIntervalConstraintDepManager watch(&f.tm, &domain);
  watch.attach(trail);
  FpBoundsConstraint low, high;
  low.elements = {FpBoundElement(true, x, val(0)), FpBoundElement(true, y, val(5))};
  high.elements = {FpBoundElement(true, x, val(4)), FpBoundElement(true, y, val(6))};
  watch.register_constraint(&low);
  watch.register_constraint(&high);
  brox::fp::FpIntervalDeductionManager looking(nullptr, domain, 0);
  auto& w = *watch.watches(x);
  const FpBoundsConstraint* clauses[] = {&low, &high};
  auto skipped = [&](size_t k) {
    watch.release_held();
    return watch.next_to_look(w, k) != k;
  };
  auto look = [&](size_t k) {
    Bounds out;
    const bool holds = looking.deduce(trail, *clauses[k], out, &w.hints[k]);
    watch.looked(w, k);
    if (trail.current(w.hints[k].held)) watch.hold(w, k, w.hints[k].held);
    return holds ? static_cast<int>(out.size()) : -1;
  };
  auto pop = [&] { domain.release_FpBoundElement(trail.pop_elem()); };
  push(false, y, val(3));  // both clauses' bounds on y fail
  push(true, x, val(1));   // x >= 0 holds from here
  push(true, y, val(-10));
  push(true, x, val(4));  // x >= 4 holds from here
  EXPECT_EQ(look(1), 0);
  EXPECT_EQ(look(0), 0);
  EXPECT_TRUE(skipped(0));
  EXPECT_TRUE(skipped(1));
  pop();  // x >= 4 goes, x >= 0 stays
  EXPECT_TRUE(skipped(0));
  EXPECT_FALSE(skipped(1));
  EXPECT_EQ(look(1), 1);  // x >= 4 undecided: unit
  pop();
  EXPECT_TRUE(skipped(0));
  pop();  // x >= 0 goes
  EXPECT_FALSE(skipped(0));
  EXPECT_EQ(look(0), 1);
  pop();
}
