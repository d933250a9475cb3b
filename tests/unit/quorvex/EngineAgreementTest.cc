// Every engine of the library on the same models: the verdicts known by
// construction, and random circuits decided by explicit enumeration of
// their states. Counterexamples are replayed, invariants checked by
// enumeration.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "quorvex/IC3.h"
#include "quorvex/Options.h"
#include "quorvex/ProofChecker.h"
#include "quorvex/Prover.h"

namespace quorvex {
namespace {

using testmodels::Circuit;

const char* const kEngines[] = {"bmc",      "ind",     "ic3",     "aic3",     "itp",
                                "dar",      "itps",    "avy",     "l2s-ic3",  "l2s-ind",
                                "l2s-aic3", "l2s-itp", "l2s-dar", "l2s-itps", "l2s-avy"};

// Rows of the copy's literals as literals of the model, by variable index.
void to_model(const Model& m, Prover::Rows& rows) {
  for (auto& row : rows)
    for (literal& l : row) l = m.aigmgr()->aig_var(aig_var_index(l)) ^ (l & 1);
}

bool is_l2s(const std::string& e) {
  return e.compare(0, 4, "l2s-") == 0;
}

bool reads_inputs(const Model& m, literal f) {
  std::vector<literal> stack{aig_plain(f)};
  std::set<literal> seen;
  while (!stack.empty()) {
    const literal n = stack.back();
    stack.pop_back();
    if (!seen.insert(n).second) continue;
    if (m.is_inputvar(n)) return true;
    if (aig_is_and(n) && !m.is_statevar(n)) {
      stack.push_back(aig_plain(aig_node(n)->left));
      stack.push_back(aig_plain(aig_node(n)->right));
    }
  }
  return false;
}

// The answer an engine must give: 0 violated, 1 holds, 2 undecided (a
// bounded search, or a property kind the engine leaves alone).
int expected(const std::string& engine, bool liveness, bool holds, bool init_reads_inputs) {
  // avy leaves initial states that read inputs alone.
  if ((engine == "avy" || engine == "l2s-avy") && init_reads_inputs) return 2;
  if (is_l2s(engine) && !liveness) return 2;
  if ((engine == "ind" || engine == "itp" || engine == "dar" || engine == "itps" ||
       engine == "avy") &&
      liveness)
    return 2;
  if (engine == "bmc" && holds) return 2;
  return holds ? 1 : 0;
}

// Runs one engine on a copy of the model (k-liveness adds latches to the
// model it proves) and checks its answer and evidence on the model; shortest
// is the length of the shortest counterexample of a violated safety
// property, which the bounded engines must find. With freed given, the
// copy's manager collects its nodes at every chance the engine gives it, and
// freed gains the nodes it freed.
void check_engine(const std::string& engine, const Model& m, bool holds, size_t shortest,
                  Options o = Options(), uint64_t* freed = nullptr) {
  SCOPED_TRACE(engine);
  const Property& p = m.properties()[0];
  const bool liveness = p.get_kind() == Property::LIVENESS;
  if (engine == "bmc") o.maxdepth = 70;
  Model work(nullptr);
  m.copy_to(work);
  if (freed) work.aigmgr()->set_collection_due(0, 1);
  std::unique_ptr<Prover> prover(Prover::get(engine, o, &work, 0));
  ASSERT_NE(prover, nullptr);
  const int want = expected(engine, liveness, holds, reads_inputs(m, m.init_relation()));
  ASSERT_EQ(prover->prove(), want);
  if (freed) *freed += work.aigmgr()->num_freed();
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
    if (engine == "bmc" || engine == "ind" || engine == "itp" || engine == "itps") {
      EXPECT_EQ(rows.size(), shortest);
    } else {
      EXPECT_GE(rows.size(), shortest);
    }
    return;
  }
  EXPECT_EQ(prover->get_counterexample_trace(&rows), -2);
  if (want == 1 && !liveness && (engine == "ic3" || engine == "aic3" || engine == "avy")) {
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

// The interpolation engines free the model's nodes they no longer hold as
// they go: collecting at every chance, they still give the answers and
// evidence they must (the test build catches any read of a freed node).
TEST(EngineAgreement, InterpolationWithModelNodesCollected) {
  uint64_t freed = 0;
  auto run = [&freed](const Model& m, bool holds, size_t shortest) {
    // A table that kept a freed node rather keeps a run from ending.
    Options o;
    o.maxdepth = 100;
    for (const char* engine : {"itp", "dar", "itps"})
      check_engine(engine, m, holds, shortest, o, &freed);
  };
  for (const testmodels::VerdictCase& c : testmodels::verdict_cases()) {
    SCOPED_TRACE(c.name);
    run(*c.make(), c.holds, c.steps);
  }
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("safety seed " + std::to_string(seed));
    testmodels::RandomCase rc = testmodels::random_case(seed, false);
    run(*rc.model, rc.holds, rc.shortest);
  }
  EXPECT_GT(freed, 0u);
}

// The random table in slices, so each test stays short on a loaded machine.
struct SeedRange {
  bool liveness;
  unsigned first, last;
};

class EngineRandomCircuits : public testing::TestWithParam<SeedRange> {};

TEST_P(EngineRandomCircuits, AgreeWithEnumeration) {
  const SeedRange r = GetParam();
  for (unsigned seed = r.first; seed <= r.last; ++seed) {
    SCOPED_TRACE((r.liveness ? "liveness seed " : "safety seed ") + std::to_string(seed));
    testmodels::RandomCase rc = testmodels::random_case(seed, r.liveness);
    for (const char* engine : kEngines) check_engine(engine, *rc.model, rc.holds, rc.shortest);
  }
}

INSTANTIATE_TEST_SUITE_P(EngineAgreement, EngineRandomCircuits,
                         testing::Values(SeedRange{false, 1, 20}, SeedRange{false, 21, 40},
                                         SeedRange{false, 41, 60}, SeedRange{true, 1, 10},
                                         SeedRange{true, 11, 20}, SeedRange{true, 21, 30},
                                         SeedRange{true, 31, 40}),
                         [](const testing::TestParamInfo<SeedRange>& info) {
                           const SeedRange& r = info.param;
                           return std::string(r.liveness ? "liveness_" : "safety_") +
                                  std::to_string(r.first) + "_" + std::to_string(r.last);
                         });

// The abstraction refined by a concrete IC3 run instead of BMC: on a
// liveness property that run must count with the abstraction's k-liveness
// latches, whose cubes it is given.
TEST(EngineAgreement, AbstractionRefinedByIC3) {
  Options o;
  o.aic3_ref_bmc = false;
  for (const testmodels::VerdictCase& c : testmodels::verdict_cases()) {
    SCOPED_TRACE(c.name);
    auto m = c.make();
    for (const char* engine : {"aic3", "l2s-aic3"}) check_engine(engine, *m, c.holds, c.steps, o);
  }
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("liveness seed " + std::to_string(seed));
    testmodels::RandomCase rc = testmodels::random_case(seed, true);
    check_engine("aic3", *rc.model, rc.holds, rc.shortest, o);
  }
}

// Predecessors and bad states shrunk to cones of influence instead of lifted
// by unsat cores: a bad state of the unrolled property query (or of avy's
// interpolant) depends on more latches than the property reads in one step.
TEST(EngineAgreement, ConeOfInfluenceInsteadOfLifting) {
  auto run_all = [](const Model& m, bool holds, size_t steps) {
    for (int unroll : {0, 1, 4}) {
      SCOPED_TRACE("unroll " + std::to_string(unroll));
      Options o;
      o.ic3_cubegen = false;
      o.ic3_unroll = unroll;
      for (const char* engine : {"ic3", "aic3", "avy"}) check_engine(engine, m, holds, steps, o);
    }
  };
  for (const testmodels::VerdictCase& c : testmodels::verdict_cases()) {
    SCOPED_TRACE(c.name);
    run_all(*c.make(), c.holds, c.steps);
  }
  for (unsigned seed = 1; seed <= 32; ++seed) {
    SCOPED_TRACE("safety seed " + std::to_string(seed));
    testmodels::RandomCase rc = testmodels::random_case(seed, false);
    run_all(*rc.model, rc.holds, rc.shortest);
  }
}

// Random circuits of a campaign with one justice property that holds, whose
// invariants failed the check: without lifting at several unrollings, and
// (the second) also without unrolling.
const char* const kCampaignJustice[] = {
    "aag 33 1 7 0 25 0 0 1 0\n"
    "2\n"
    "4 47 1\n"
    "6 59 1\n"
    "8 14\n"
    "10 36 1\n"
    "12 34\n"
    "14 12 1\n"
    "16 29 16\n"
    "1\n"
    "56\n"
    "18 11 0\n"
    "20 6 18\n"
    "22 20 21\n"
    "24 18 18\n"
    "26 20 25\n"
    "28 22 26\n"
    "30 13 23\n"
    "32 13 18\n"
    "34 21 6\n"
    "36 14 21\n"
    "38 21 26\n"
    "40 22 20\n"
    "42 16 29\n"
    "44 19 40\n"
    "46 8 36\n"
    "48 39 25\n"
    "50 14 27\n"
    "52 6 30\n"
    "54 19 43\n"
    "56 8 23\n"
    "58 25 42\n"
    "60 48 14\n"
    "62 34 25\n"
    "64 55 45\n"
    "66 62 62\n",
    "aag 32 3 7 0 22 0 0 1 0\n"
    "2\n"
    "4\n"
    "6\n"
    "8 14 1\n"
    "10 59 1\n"
    "12 51\n"
    "14 44\n"
    "16 60 1\n"
    "18 46\n"
    "20 63 20\n"
    "1\n"
    "23\n"
    "22 9 17\n"
    "24 2 22\n"
    "26 11 4\n"
    "28 10 25\n"
    "30 4 26\n"
    "32 9 24\n"
    "34 9 23\n"
    "36 21 26\n"
    "38 13 32\n"
    "40 9 18\n"
    "42 29 26\n"
    "44 13 34\n"
    "46 41 36\n"
    "48 23 24\n"
    "50 20 1\n"
    "52 11 25\n"
    "54 4 20\n"
    "56 44 44\n"
    "58 55 20\n"
    "60 16 40\n"
    "62 40 42\n"
    "64 15 36\n",
};

std::unique_ptr<Model> load_aag(const char* text) {
  Circuit c;
  EXPECT_EQ(aiger_read_from_string(c.a, text), nullptr);
  return c.load();
}

// Proves a holding justice property with an IC3 engine and checks its
// k-liveness certificate on the model.
void expect_klive_certificate(const char* engine, const Model& m, const Options& o) {
  Model work(nullptr);
  m.copy_to(work);
  std::unique_ptr<Prover> prover(Prover::get(engine, o, &work, 0));
  ASSERT_EQ(prover->prove(), 1);
  Prover::Rows inv;
  ASSERT_TRUE(prover->get_final_invariant(&inv));
  to_model(m, inv);
  KLiveProofChecker checker(static_cast<IC3&>(*prover).get_klive_counter(), nullptr, nullptr);
  Model loaded(nullptr);
  m.copy_to(loaded);
  EXPECT_NO_THROW(checker.check(o, loaded, 0, inv));
}

// Liveness certificates with states kept whole instead of lifted: a whole
// state names the k-liveness counter latches still set, and clauses that
// hold only before some count of events fail the check, whose instance for
// a count must also hold once more events have been seen.
TEST(EngineAgreement, KLivenessCertificatesWithoutLifting) {
  for (const char* text : kCampaignJustice) {
    SCOPED_TRACE(std::string(text, 24));
    const std::unique_ptr<Model> model = load_aag(text);
    for (int unroll : {0, 1, 4})
      for (const char* engine : {"ic3", "aic3"}) {
        SCOPED_TRACE(std::string(engine) + " unroll " + std::to_string(unroll));
        Options o;
        o.ic3_cubegen = false;
        o.ic3_unroll = unroll;
        expect_klive_certificate(engine, *model, o);
      }
  }
}

// Justice properties that hold, reduced from campaign circuits on which the
// abstraction's refinement learnt nothing and the same abstract
// counterexample came back for ever. The first's bad state fails the
// property before the last unrolled step; on the second a frame blocked
// through a later step's finer abstraction rules out the run the
// abstraction took; the third's bad cube, lifted under the property at the
// earlier unrolled step, holds states that break the constraint.
struct StuckRefinement {
  const char* text;
  const char* engine;
  int unroll;
};

const StuckRefinement kStuckRefinements[] = {
    {"aag 5 1 4 0 0 0 0 1 0\n2\n4 0 4\n6 0\n8 1 8\n10 1 1\n2\n0\n8\n", "aic3", 1},
    {"aag 9 0 6 0 3 0 0 1 0\n2 16\n4 5\n6 1\n8 0 8\n10 0\n12 14 1\n2\n18\n0\n14 5 2\n"
     "16 13 15\n18 2 17\n",
     "l2s-aic3", 0},
    {"aag 9 3 5 0 1 0 1 1 0\n2\n4\n6\n8 1\n10 16 10\n12 0 12\n14 0 1\n16 0 1\n11\n2\n10\n19\n"
     "18 14 11\n",
     "aic3", 1},
};

TEST(EngineAgreement, AbstractionRefinementLearnsFromEveryCounterexample) {
  for (const StuckRefinement& c : kStuckRefinements) {
    SCOPED_TRACE(std::string(c.engine) + " unroll " + std::to_string(c.unroll) + " on " +
                 std::string(c.text, 24));
    const std::unique_ptr<Model> model = load_aag(c.text);
    Options o;
    o.ic3_unroll = c.unroll;
    for (const char* engine : {"ic3", c.engine}) check_engine(engine, *model, true, 0, o);
    if (!is_l2s(c.engine)) expect_klive_certificate(c.engine, *model, o);
  }
}

// Campaign circuits with a constraint on which aic3, refined by a concrete
// IC3 run, blocked a predecessor that names no visible latch, and so every
// initial state: a safety invariant without the initial states, a justice
// certificate that fails its check, and a violated justice property proved.
struct InitialPredecessor {
  const char* text;
  bool holds;
  int unroll;
};

const InitialPredecessor kInitialPredecessors[] = {
    {"aag 13 2 3 0 8 1 1 0 0\n2\n4\n6 9\n8 27 1\n10 12\n23\n25\n12 5 1\n14 4 13\n"
     "16 13 9\n18 7 6\n20 12 0\n22 14 19\n24 11 15\n26 20 20\n",
     true, 0},
    {"aag 8 2 3 0 3 0 1 1 0\n2\n4\n6 7 1\n8 12\n10 10\n14\n2\n12\n16\n12 4 6\n"
     "14 9 13\n16 11 13\n",
     true, 0},
    {"aag 13 2 3 0 8 0 1 1 0\n2\n4\n6 10 6\n8 12\n10 12 1\n19\n2\n26\n27\n12 9 0\n"
     "14 9 11\n16 5 13\n18 15 17\n20 2 14\n22 16 21\n24 9 21\n26 23 21\n",
     false, 1},
};

TEST(EngineAgreement, AbstractionNeverBlocksAnInitialState) {
  for (const InitialPredecessor& c : kInitialPredecessors) {
    SCOPED_TRACE(std::string(c.text, 24));
    const std::unique_ptr<Model> model = load_aag(c.text);
    const bool liveness = model->properties()[0].get_kind() == Property::LIVENESS;
    Options o;
    o.aic3_ref_bmc = false;
    o.ic3_unroll = c.unroll;
    check_engine("aic3", *model, c.holds, 0, o);
    if (liveness && c.holds) expect_klive_certificate("aic3", *model, o);
  }
}

TEST(EngineAgreement, RandomCircuitsHaveBothVerdicts) {
  int decided[2][2] = {{0, 0}, {0, 0}};
  for (int liveness = 0; liveness < 2; ++liveness)
    for (unsigned seed = 1; seed <= (liveness ? 40u : 60u); ++seed)
      ++decided[liveness][testmodels::random_case(seed, liveness).holds];
  for (auto& kind : decided)
    for (int n : kind) EXPECT_GE(n, 5);
}

}  // namespace
}  // namespace quorvex
