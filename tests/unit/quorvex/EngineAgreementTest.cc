// Every engine of the library on the same models: the verdicts known by
// construction, and random circuits decided by explicit enumeration of
// their states. Counterexamples are replayed, invariants checked by
// enumeration.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "quorvex/Options.h"
#include "quorvex/Prover.h"

namespace quorvex {
namespace {

using testmodels::Circuit;

const char* const kEngines[] = {"bmc", "ind", "ic3", "aic3", "l2s-ic3", "l2s-ind", "l2s-aic3"};

// Rows of the copy's literals as literals of the model, by variable index.
void to_model(const Model& m, Prover::Rows& rows) {
  for (auto& row : rows)
    for (literal& l : row) l = m.aigmgr()->aig_var(aig_var_index(l)) ^ (l & 1);
}

bool is_l2s(const std::string& e) {
  return e.compare(0, 4, "l2s-") == 0;
}

// The answer an engine must give: 0 violated, 1 holds, 2 undecided (a
// bounded search, or a property kind the engine leaves alone).
int expected(const std::string& engine, bool liveness, bool holds) {
  if (is_l2s(engine) && !liveness) return 2;
  if (engine == "ind" && liveness) return 2;
  if (engine == "bmc" && holds) return 2;
  return holds ? 1 : 0;
}

// Runs one engine on a copy of the model (k-liveness adds latches to the
// model it proves) and checks its answer and evidence on the model; shortest
// is the length of the shortest counterexample of a violated safety
// property, which the bounded engines must find.
void check_engine(const std::string& engine, const Model& m, bool holds, size_t shortest) {
  SCOPED_TRACE(engine);
  const Property& p = m.properties()[0];
  const bool liveness = p.get_kind() == Property::LIVENESS;
  Options o;
  if (engine == "bmc") o.maxdepth = 70;
  Model work(nullptr);
  m.copy_to(work);
  std::unique_ptr<Prover> prover(Prover::get(engine, o, &work, 0));
  ASSERT_NE(prover, nullptr);
  const int want = expected(engine, liveness, holds);
  ASSERT_EQ(prover->prove(), want);
  const literal accepting = AigManager::aig_not(p.get_literal());
  Prover::Rows rows;
  if (want == 0) {
    const int loop = prover->get_counterexample_trace(&rows);
    to_model(m, rows);
    if (liveness) {
      testmodels::replay_lasso(m, rows, loop, accepting);
      return;
    }
    EXPECT_EQ(loop, -1);
    testmodels::replay(m, rows, accepting);
    if (engine == "bmc" || engine == "ind") {
      EXPECT_EQ(rows.size(), shortest);
    } else {
      EXPECT_GE(rows.size(), shortest);
    }
    return;
  }
  EXPECT_EQ(prover->get_counterexample_trace(&rows), -2);
  if (want == 1 && !liveness && (engine == "ic3" || engine == "aic3")) {
    ASSERT_TRUE(prover->get_final_invariant(&rows));
    to_model(m, rows);
    EXPECT_TRUE(testmodels::is_inductive_invariant(m, rows, accepting));
  }
}

TEST(EngineAgreement, KnownVerdicts) {
  for (const testmodels::VerdictCase& c : testmodels::verdict_cases()) {
    SCOPED_TRACE(c.name);
    auto m = c.make();
    for (const char* engine : kEngines) check_engine(engine, *m, c.holds, c.steps);
  }
}

// A random circuit with its verdict found by enumerating its states.
struct RandomCase {
  std::unique_ptr<Model> model;
  bool holds;
  size_t shortest;  // safety: steps of the shortest counterexample
};

RandomCase random_case(unsigned seed, bool liveness) {
  std::mt19937 rng(seed);
  const int nl = 2 + int(seed % 5), ni = 1 + int(seed % 2), ng = 6 + int(seed % 10);
  Circuit c;
  std::vector<unsigned> sig{0}, ins, lat;
  for (int i = 0; i < ni; ++i) sig.push_back(ins.emplace_back(c.input()));
  for (int i = 0; i < nl; ++i) sig.push_back(lat.emplace_back(c.latch()));
  auto pick = [&]() { return sig[rng() % sig.size()] ^ (rng() & 1); };
  for (int g = 0; g < ng; ++g) sig.push_back(c.and_(pick(), pick()));
  std::vector<unsigned> reset;
  for (int i = 0; i < nl; ++i) {
    // Some latches start anywhere.
    reset.push_back(rng() % 5 == 0 ? lat[size_t(i)] : rng() & 1);
    c.set_latch(lat[size_t(i)], pick(), reset.back());
  }
  const unsigned target = c.and_(pick(), pick());
  unsigned constraint = 1;
  if (seed % 3 == 0) {
    constraint = c.or_(pick(), pick());
    aiger_add_constraint(c.a, constraint, nullptr);
  }
  if (liveness)
    aiger_add_justice(c.a, 1, &target, nullptr);
  else
    aiger_add_bad(c.a, target, nullptr);

  // Explicit states: latch values as bits; edges under inputs that satisfy
  // the constraint.
  auto value = [](const std::vector<int>& val, unsigned l) { return val[l / 2] ^ int(l & 1); };
  struct Step {
    bool ok;      // the constraint holds
    bool target;  // bad, or accepting
    unsigned next;
  };
  auto step = [&](unsigned s, unsigned x) {
    std::vector<int> val(c.next + 1, 0);
    for (int i = 0; i < ni; ++i) val[ins[size_t(i)] / 2] = (x >> i) & 1;
    for (int i = 0; i < nl; ++i) val[lat[size_t(i)] / 2] = (s >> i) & 1;
    for (const aiger_and& g : c.a->ands) val[g.lhs / 2] = value(val, g.rhs0) & value(val, g.rhs1);
    unsigned n = 0;
    for (int i = 0; i < nl; ++i) n |= unsigned(value(val, c.a->latches[size_t(i)].next)) << i;
    return Step{value(val, constraint) != 0, value(val, target) != 0, n};
  };
  std::vector<unsigned> frontier;
  for (unsigned s = 0; s < (1u << nl); ++s) {
    bool initial = true;
    for (int i = 0; i < nl; ++i)
      if (reset[size_t(i)] != lat[size_t(i)] && ((s >> i) & 1) != reset[size_t(i)]) initial = false;
    if (initial) frontier.push_back(s);
  }
  std::set<unsigned> reached(frontier.begin(), frontier.end());
  for (size_t depth = 1; !frontier.empty(); ++depth) {
    std::vector<unsigned> next;
    for (unsigned s : frontier)
      for (unsigned x = 0; x < (1u << ni); ++x) {
        const Step t = step(s, x);
        if (!t.ok) continue;
        if (!liveness && t.target) return {c.load(), false, depth};
        if (reached.insert(t.next).second) next.push_back(t.next);
      }
    frontier = next;
  }
  if (!liveness) return {c.load(), true, 0};
  // Liveness fails when a reachable accepting step lies on a cycle.
  for (unsigned s : reached)
    for (unsigned x = 0; x < (1u << ni); ++x) {
      const Step t = step(s, x);
      if (!t.ok || !t.target) continue;
      std::set<unsigned> seen{t.next};
      std::vector<unsigned> work{t.next};
      while (!work.empty()) {
        const unsigned u = work.back();
        work.pop_back();
        if (u == s) return {c.load(), false, 0};
        for (unsigned y = 0; y < (1u << ni); ++y) {
          const Step e = step(u, y);
          if (e.ok && seen.insert(e.next).second) work.push_back(e.next);
        }
      }
    }
  return {c.load(), true, 0};
}

TEST(EngineAgreement, RandomCircuitsAgainstEnumeration) {
  int decided[2][2] = {{0, 0}, {0, 0}};
  for (int liveness = 0; liveness < 2; ++liveness) {
    for (unsigned seed = 1; seed <= (liveness ? 40u : 60u); ++seed) {
      SCOPED_TRACE((liveness ? "liveness seed " : "safety seed ") + std::to_string(seed));
      RandomCase rc = random_case(seed, liveness);
      ++decided[liveness][rc.holds];
      for (const char* engine : kEngines) check_engine(engine, *rc.model, rc.holds, rc.shortest);
    }
  }
  // The generator gives both verdicts of both kinds.
  for (auto& kind : decided)
    for (int n : kind) EXPECT_GE(n, 5);
}

}  // namespace
}  // namespace quorvex
