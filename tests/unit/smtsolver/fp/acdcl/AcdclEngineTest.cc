/*
 * Checks the interval-based search engine for floating-point literals against brute force on a
 * format small enough to enumerate. Search wires up one complete engine for a list of literals;
 * AcdclEngineTest evaluates literals under concrete values, enumerates assignments to x and y, and
 * draws random problems. A satisfiable answer is checked through the values on the trail, an
 * unsatisfiable one through its core and, where recorded, its proof. Each problem is solved by a
 * new Search, so no learnt state carries over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "smtsolver/fp/acdcl/FpAcdclTraits.h"
#include "smtsolver/fp/acdcl/FpDecDepManager.h"
#include "smtsolver/fp/acdcl/FpValueInterval.h"
#include "smtsolver/terms/SymbolTag.h"
#include "tests/unit/smtsolver/fp/acdcl/IntervalFixture.h"

namespace {

using namespace acdcl_test;
using brox::TheoryLit;
using brox::fp::FpAcdcl;
using brox::fp::FpConstraint;
using brox::fp::FpTLitConstraint;
using Tag = brox::SymbolTag;
using Model = std::vector<IEEEFloat>;

// Three exponent and two fraction bits with the sign make 6 bits, hence 64 patterns.
const IEEEFloat::format tiny{3, 2};

// One check's machinery, built as the solver builds it.
struct Search {
  // Members are initialized in the order declared below, and the later ones hold references to the
  // domain, the trail and the dependency manager. The engine comes last, after the literals have
  // been registered, the variable order computed and the optional proof manager created; without
  // proofs it gets a null pointer.
  Search(brox::TermManager& tm, const std::vector<TheoryLit>& lits, bool proofs,
         bool no_generalization)
      : domain(&tm),
        trail(domain),
        deps(&tm),
        decision(domain, trail, deps),
        choice(domain, trail),
        deduction(nullptr, domain, 0),
        abduction(nullptr, domain, 1, true, true, 0, false),
        watch(&tm, &domain) {
    if (proofs) proof_manager = std::make_unique<brox::fp::FpIntervalProofManager>(&tm, &domain);
    // The order is computed from the atoms told, so all of them go in first.
    for (TheoryLit l : lits) {
      deps.tell_atom(l.atom());
      deps.active_lits.insert(l);
    }
    deps.compute_order();
    engine =
        std::make_unique<FpAcdcl>(nullptr, domain, trail, deduction, abduction, decision, choice,
                                  watch, proof_manager.get(), no_generalization, &stats);
    for (TheoryLit l : lits) engine->add_constraint(new FpTLitConstraint(l));
  }
  brox::fp::FpIntervalDomain domain;
  brox::fp::FpBoundsTrail trail;
  brox::fp::FpDecDepManager deps;
  brox::fp::FpIntervalDecisionHeuristic decision;
  brox::fp::FpIntervalChoiceHeuristic choice;
  brox::fp::FpIntervalDeductionManager deduction;
  brox::fp::FpIntervalAbductionManager abduction;
  brox::fp::FpIntervalConstraintDepManager watch;
  std::unique_ptr<brox::fp::FpIntervalProofManager> proof_manager;
  // Declared before the engine, which keeps a pointer to it; destruction runs in reverse, so the
  // engine goes first.
  FpAcdcl::stats stats;
  std::unique_ptr<FpAcdcl> engine;
};

struct AcdclEngineTest : ::testing::Test {
  TermFixture f;
  const brox::DataType* sort = f.tm.get_fp_type(3, 2);
  const Term_* rne = f.tm.make_fprounding_even();
  // The position in this list is also the index into a Model: m[0] is x and m[1] is y.
  std::vector<const Term_*> vars = {f.var("x", sort), f.var("y", sort)};
  std::vector<IEEEFloat> values = all_values();

  // All values of the format with NaN listed once. Six of the 64 patterns are NaNs, with a full
  // exponent and a nonzero fraction under either sign, so 59 values remain. Both zeros stay, since
  // they are different values.
  static std::vector<IEEEFloat> all_values() {
    std::vector<IEEEFloat> out;
    bool nan_seen = false;
    for (uint64_t b = 0; b < 64; ++b) {
      IEEEFloat v = bits(b, tiny);
      if (v.is_nan() && std::exchange(nan_seen, true)) continue;
      out.push_back(v);
    }
    return out;
  }
  // Evaluates a term bottom-up: a variable comes from the model, a sum or product from its
  // operands, anything else must be a numeral.
  IEEEFloat value_of(const Term_* t, const Model& m) {
    for (size_t i = 0; i < vars.size(); ++i)
      if (t == vars[i]) return m[i];
    const Tag::tag tag = f.tm.get_tag(t->get_symbol());
    if (tag == Tag::FP_ADD || tag == Tag::FP_MUL) {
      // Child 0 is the rounding mode. It is not read: the terms here are built with
      // round-to-nearest-even only, and that mode is set on the left operand, which carries it
      // into the arithmetic.
      IEEEFloat a = value_of(t->get_child(1), m);
      a.rounding = IEEEFloat::ROUND_NEAREST_EVEN;
      const IEEEFloat b = value_of(t->get_child(2), m);
      return tag == Tag::FP_ADD ? (a += b) : (a *= b);
    }
    // Enumeration asks for the same numerals for thousands of pairs, so each is converted once and
    // kept.
    auto known = numerals.find(t);
    if (known != numerals.end()) return known->second;
    const IEEEFloat v =
        IEEEFloat::from_bits(f.tm.number_values.find(t->get_symbol())->second, tiny);
    numerals.insert({t, v});
    return v;
  }
  brox::hsh::HashMap<const Term_*, IEEEFloat> numerals;
  // IEEE semantics, independent of the interval reasoning.
  bool holds(TheoryLit l, const Model& m) {
    // Comparisons with NaN are false, so a negated one holds: with x NaN, not (x < 1) gives v =
    // false against negative = true, and the literal is true.
    const Term_* a = l.atom();
    bool v = false;
    switch (f.tm.get_tag(a->get_symbol())) {
      case Tag::FP_LT:
        v = value_of(a->get_child(0), m) < value_of(a->get_child(1), m);
        break;
      case Tag::FP_LE:
        v = value_of(a->get_child(0), m) <= value_of(a->get_child(1), m);
        break;
      case Tag::FP_EQ:
        v = value_of(a->get_child(0), m) == value_of(a->get_child(1), m);
        break;
      case Tag::FP_ISNAN:
        v = value_of(a->get_child(0), m).is_nan();
        break;
      default:
        ADD_FAILURE() << "unexpected atom " << a->to_str();
    }
    return v != l.negative();
  }
  // Tries up to 59 * 59 = 3481 pairs. An empty list is satisfiable, so an empty core would fail
  // the test that relies on this.
  bool satisfiable(const std::vector<TheoryLit>& lits) {
    for (const IEEEFloat& x : values)
      for (const IEEEFloat& y : values) {
        const Model m = {x, y};
        bool all = true;
        for (TheoryLit l : lits) all = all && holds(l, m);
        if (all) return true;
      }
    return false;
  }
  // Draws two to five literals, about a third of them negated. The pool mixes variables, their
  // sum, ordinary numbers, -0 and +oo, so that rounding, signed zeros and NaN all come into play.
  std::vector<TheoryLit> random_lits(std::mt19937& rng) {
    const Term_* x = vars[0];
    const Term_* y = vars[1];
    const std::vector<const Term_*> pool = {x,
                                            y,
                                            f.tm.make_fp_add(rne, x, y),
                                            f.num(val(1, 1, tiny)),
                                            f.num(val(-3, 2, tiny)),
                                            f.num(val(3, 1, tiny)),
                                            f.num(zero(true, tiny)),
                                            f.num(inf(false, tiny))};
    std::vector<TheoryLit> lits;
    const size_t n = 2 + rng() % 4;
    while (lits.size() < n) {
      const Term_* a = pool[rng() % pool.size()];
      const Term_* b = pool[rng() % pool.size()];
      const Term_* atom = nullptr;
      switch (rng() % 4) {
        case 0:
          atom = f.tm.make_fp_lt(a, b);
          break;
        case 1:
          atom = f.tm.make_fp_le(a, b);
          break;
        case 2:
          atom = f.tm.make_fp_equal(a, b);
          break;
        default:
          atom = f.tm.make_fp_isnan(a);
          break;
      }
      // A constant has no operands to compare, so the loop draws again until enough real atoms are
      // collected.
      if (atom->get_arity() == 0) continue;  // folded to a constant
      lits.emplace_back(atom, rng() % 3 == 0);
    }
    return lits;
  }
};

// Every answer against enumeration of the tiny format: a satisfiable answer
// by its model, an unsatisfiable one by brute force, by its proof and by the
// unsatisfiability of the hypotheses it names; the restart schedule by the
// counters.
TEST_F(AcdclEngineTest, AnswersAgreeWithEnumeration) {
  // The fixed seed makes every run solve the same problems.
  std::mt19937 rng(7);
  struct Config {
    bool proofs, no_generalization;
  };
  int sat = 0, unsat = 0;
  for (int round = 0; round < 60; ++round) {
    const std::vector<TheoryLit> lits = random_lits(rng);
    const bool expected = satisfiable(lits);
    // Each problem is solved with proofs, without them, and without conflict generalization; the
    // verdict must not depend on the choice.
    for (const Config c : {Config{true, false}, Config{false, false}, Config{false, true}}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " proofs " << c.proofs << " plain "
                                        << c.no_generalization);
      Search s(f.tm, lits, c.proofs, c.no_generalization);
      const bool answer = s.engine->solve();
      ASSERT_EQ(answer, expected);
      // Restart limits grow by half and are truncated: 10, 15, 22, 33, so restarts fall due at 10,
      // 25, 47 and 80 learnt constraints. With 30 learnt, two are expected.
      uint64_t restarts = 0;
      for (uint64_t limit = 10, total = limit; total <= s.stats.learnts;
           limit = static_cast<uint64_t>(static_cast<double>(limit) * 1.5), total += limit)
        ++restarts;
      EXPECT_EQ(s.stats.restarts, restarts);
      if (answer) {
        Model m;
        for (const Term_* v : vars) {
          auto it = s.trail.values().find(v);
          // A variable without bounds on the trail was left unconstrained, so any value must do,
          // and the first one is taken.
          if (it == s.trail.values().end()) {
            m.push_back(values.front());
            continue;
          }
          ASSERT_TRUE(it->second.singleton()) << it->second.to_str();
          m.push_back(it->second.lower());
        }
        for (TheoryLit l : lits) EXPECT_TRUE(holds(l, m)) << l.atom()->to_str();
        ++sat;
        continue;
      }
      ++unsat;
      std::vector<const FpConstraint*> core;
      s.engine->get_conflict_constraints(core);
      std::vector<TheoryLit> core_lits;
      for (const FpConstraint* k : core)
        core_lits.push_back(dynamic_cast<const FpTLitConstraint&>(*k).lit);
      // The core has to be contradictory by itself, not merely a part of a contradictory list.
      EXPECT_FALSE(satisfiable(core_lits));
      if (c.proofs) {
        EXPECT_TRUE(brox::fp::FpIntervalProofManager::debug_check_unsat_proof(
            s.proof_manager->get_unsat_proof(), nullptr));
      }
    }
  }
  // Guards against a generator that produces only one kind of problem and leaves half of the
  // checks unused.
  EXPECT_GT(sat, 0);
  EXPECT_GT(unsat, 0);
}

// Answers settled by the initial propagation pass: no decision and no
// conflict is counted, and the refutation names exactly the hypotheses it
// used, the violated one first among the premises.
TEST_F(AcdclEngineTest, AnswersOfTheInitialPass) {
  const Term_* x = vars[0];
  const Term_* y = vars[1];
  const TheoryLit x_nan(f.tm.make_fp_isnan(x));
  const TheoryLit y_nan(f.tm.make_fp_isnan(y));
  const TheoryLit x_one(f.tm.make_fp_equal(x, f.num(val(1, 1, tiny))));
  struct Case {
    std::vector<TheoryLit> lits;
    bool sat;
    // Number of hypotheses the refutation must name; not looked at for a satisfiable case.
    size_t core;
  };
  // In the second case y_nan has no part in the contradiction, so the core holds two of the three
  // literals.
  for (const Case& c : {Case{{x_one}, true, 0}, Case{{x_nan, y_nan, ~x_nan}, false, 2},
                        Case{{x_one, x_nan}, false, 2}}) {
    Search s(f.tm, c.lits, true, false);
    ASSERT_EQ(s.engine->solve(), c.sat);
    EXPECT_EQ(s.stats.decisions, 0u);
    EXPECT_EQ(s.stats.conflicts, 0u);
    if (c.sat) continue;
    std::vector<const FpConstraint*> core;
    s.engine->get_conflict_constraints(core);
    ASSERT_EQ(core.size(), c.core);
    const auto& premises = s.engine->get_final_proof()->get_premises();
    ASSERT_FALSE(premises.empty());
    // The literal listed last is the one found violated by what the earlier ones imply, so it
    // heads the premises.
    EXPECT_EQ(dynamic_cast<const FpTLitConstraint*>(premises.front()->get_constraint())->lit,
              c.lits.back());
    for (const FpConstraint* k : core)
      EXPECT_NE(dynamic_cast<const FpTLitConstraint&>(*k).lit, y_nan);
    EXPECT_TRUE(brox::fp::FpIntervalProofManager::debug_check_unsat_proof(
        s.proof_manager->get_unsat_proof(), nullptr));
  }
}

}  // namespace
