/*
 * Runs the SAT solver interface through its factory: clauses go in, solve is called under
 * assumptions, and the resulting models, cores, counters and proofs are checked. The parameterized
 * tests repeat the same checks on each listed backend and proof setting, with a new solver per
 * test. Variables that are later assumed or read are mostly frozen before solving, because
 * preprocessing may remove the others. The last tests replay a refutation step by step and pin the
 * defaults a minimal solver inherits.
 */
#include "quorvex/SatSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "quorvex/CdclSatSolver.h"

namespace quorvex {
namespace {

// A literal is a signed variable number, so -a negates a; zero is not a literal.
typedef std::vector<std::vector<SatLit>> Cnf;

// The name must be one the factory knows, since the check does not end the call before f is used.
// The caller owns the new solver.
std::unique_ptr<SatSolver> make(const std::string& name, bool proof = false) {
  SatSolverFactory* f = SatSolverFactory::get(name);
  EXPECT_NE(f, nullptr) << name;
  return std::unique_ptr<SatSolver>(f->new_satsolver(proof));
}

std::vector<int> vars(SatSolver& s, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(s.new_var());
  return v;
}

// Call this only after a solve that returned true. A literal whose value is SatValue_Undef does
// not count as true, so a clause passes only if the model really assigns one of its literals true.
bool satisfied(SatSolver& s, const Cnf& cnf) {
  for (const auto& c : cnf)
    if (std::none_of(c.begin(), c.end(),
                     [&s](SatLit l) { return s.get_model_value(l) == SatValue_True; }))
      return false;
  return true;
}

// Lookup is case-sensitive, an unknown name gives null, and the list of names is compared in
// order.
TEST(SatFactory, NamesAreExact) {
  EXPECT_EQ(SatSolverFactory::getnames(), (std::vector<std::string>{"cdcl", "cdcl-core"}));
  EXPECT_NE(SatSolverFactory::get("cdcl"), nullptr);
  EXPECT_NE(SatSolverFactory::get("cdcl-core"), SatSolverFactory::get("cdcl"));
  EXPECT_EQ(SatSolverFactory::get("CDCL"), nullptr);
  EXPECT_EQ(SatSolverFactory::get("nosuchsolver"), nullptr);
}

class SatBackend : public ::testing::TestWithParam<std::pair<const char*, bool>> {
 protected:
  std::unique_ptr<SatSolver> s = make(GetParam().first, GetParam().second);
};

TEST_P(SatBackend, AssumptionsModelsAndCores) {
  const auto v = vars(*s, 4);
  const int a = v[0], b = v[1], c = v[2], d = v[3];
  // Read as: a or b; a implies c; b implies c or d. Assuming -c therefore forces a false, b true
  // and d true.
  const Cnf cnf = {{a, b}, {-a, c}, {-b, c, d}};
  for (const auto& cl : cnf) s->add_clause(cl);
  s->set_all_frozen(true);
  ASSERT_TRUE(s->solve({}));
  EXPECT_TRUE(satisfied(*s, cnf));
  ASSERT_TRUE(s->solve({-c}));
  EXPECT_TRUE(satisfied(*s, cnf));
  EXPECT_EQ(s->get_model_value(-c), SatValue_True);
  EXPECT_EQ(s->solve_approx({-c}, 1), SatValue_True);

  // c and d both false forces a and b false, contradicting (a | b); the
  // irrelevant assumption -a ... is implied, so only -c and -d may appear.
  EXPECT_FALSE(s->solve({-c, -d}));
  EXPECT_EQ(s->solve_approx({-c, -d}, 1), SatValue_False);
  SatLitSet core;
  s->get_unsat_core(core);
  // The core holds the failed assumptions negated: assuming -c and -d yields c and d.
  EXPECT_EQ(core, (SatLitSet{c, d}));
  // The core is added to, not cleared.
  core.insert(42);
  s->get_unsat_core(core);
  EXPECT_EQ(core.size(), 3u);
}

TEST_P(SatBackend, PushAndPopGuardClauses) {
  const int x = s->new_var(), y = s->new_var();
  s->add_clause({x, y});
  s->set_all_frozen(true);
  s->push();
  s->add_clause({x});
  EXPECT_FALSE(s->solve({-x}));
  SatLitSet core;
  s->get_unsat_core(core);
  // Only the negated assumption appears; whatever ties the clause to its pushed scope must not
  // leak into the core.
  EXPECT_EQ(core, (SatLitSet{x}));
  s->pop();
  // With {x} gone after the pop, -x is allowed again and the clause {x, y}, added before the push,
  // forces y true.
  ASSERT_TRUE(s->solve({-x}));
  EXPECT_EQ(s->get_model_value(y), SatValue_True);
  // A variable made after pop is usable whether or not the number is reused.
  const int z = s->new_var();
  s->set_frozen(z, true);
  // Both values of z must be possible: a leftover from the popped scope that still constrained a
  // reused number would make one of these calls fail.
  EXPECT_TRUE(s->solve({-x, z}));
  EXPECT_TRUE(s->solve({-x, -z}));
}

TEST_P(SatBackend, PreferredVariablesDecideFirst) {
  for (SatValue want : {SatValue_True, SatValue_False}) {
    auto t = make(GetParam().first, GetParam().second);
    const int p = t->new_var(), q = t->new_var();
    // The clause holds whatever p is, so p stays free and its model value shows the preference
    // alone.
    t->add_clause({q, -q, p});
    t->set_all_frozen(true);
    EXPECT_TRUE(t->add_preferred(p, want));
    ASSERT_TRUE(t->solve({}));
    EXPECT_EQ(t->get_model_value(p), want);
    t->clear_preferred();
    ASSERT_TRUE(t->solve({}));
    EXPECT_EQ(t->get_model_value(p), want);  // the polarity stays
  }
}

TEST_P(SatBackend, CountersCoverTheLastSolveOnly) {
  // Twenty independent pairs need at least ten decisions; once every
  // variable is a unit the search ends at its first pick.
  const auto v = vars(*s, 40);
  for (int i = 0; i < 40; i += 2) s->add_clause({v[i], v[i + 1]});
  s->set_all_frozen(true);
  ASSERT_TRUE(s->solve({}));
  EXPECT_GE(s->get_last_decisions(), 10u);
  EXPECT_GT(s->get_last_propagations(), 0u);
  // Every variable is now forced true, so large counts here could only be carried over from the
  // first solve.
  for (int x : v) s->add_clause({x});
  ASSERT_TRUE(s->solve({}));
  EXPECT_LE(s->get_last_decisions(), 1u);
  EXPECT_EQ(s->get_last_conflicts(), 0u);
  EXPECT_EQ(s->reset_frequency(), 5000u);
}

TEST_P(SatBackend, TopLevelConflict) {
  // The add_clause that takes a second argument and reports success is not part of SatSolver, so
  // each backend under test has to be a CdclSatSolver.
  auto* cdcl = dynamic_cast<CdclSatSolver*>(s.get());
  ASSERT_NE(cdcl, nullptr);
  const int x = s->new_var(), y = s->new_var();
  EXPECT_TRUE(cdcl->add_clause({x}, y));
  EXPECT_TRUE(cdcl->add_clause({-y}, 0));
  // False reports that the clause contradicts what already holds without assumptions; from then on
  // even a solve with none fails.
  EXPECT_FALSE(cdcl->add_clause({-x}, 0));
  EXPECT_FALSE(s->solve({}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SatBackend,
                         ::testing::Values(std::make_pair("cdcl", false),
                                           std::make_pair("cdcl-core", false),
                                           std::make_pair("cdcl", true)),
                         [](const auto& info) {
                           // Test names may not contain a dash, and they must be unique: the
                           // suffix keeps cdcl with proofs apart from plain cdcl.
                           std::string n = info.param.first;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n + (info.param.second ? "_proof" : "");
                         });

// x is the only variable left unfrozen, so preprocessing may replace its two clauses by their
// resolvent {a, b}. Assuming -a then still forces b true. The clause {x, a} also needs x true,
// which cdcl-core reports while cdcl leaves x undefined.
TEST(SatElimination, EliminatedVariablesHaveNoValueUnlessCore) {
  for (const char* name : {"cdcl", "cdcl-core"}) {
    auto s = make(name);
    const int a = s->new_var(), b = s->new_var(), x = s->new_var();
    s->add_clause({x, a});
    s->add_clause({-x, b});
    s->set_frozen(a, true);
    s->set_frozen(b, true);
    s->preprocess();
    ASSERT_TRUE(s->solve({-a})) << name;
    EXPECT_EQ(s->get_model_value(b), SatValue_True) << name;
    if (std::string(name) == "cdcl") {
      EXPECT_EQ(s->get_model_value(x), SatValue_Undef);
    } else {
      EXPECT_EQ(s->get_model_value(x), SatValue_True);
    }
  }
}

// Replays the resolution chains of a refutation and checks that the root
// derives the empty clause from input clauses.
std::set<SatLit> derive(SatSolver& s, SatSolver::ProofNode n,
                        std::map<SatSolver::ProofNode, std::set<SatLit>>& memo,
                        const std::set<std::set<SatLit>>& inputs) {
  // Chains can share antecedents, so each node is derived once and then looked up.
  auto it = memo.find(n);
  if (it != memo.end()) return it->second;
  std::set<SatLit> cl;
  if (!s.proof_is_res(n)) {
    // For a leaf, proof_size counts literals; for a resolution node it counts the antecedents of
    // the chain.
    for (unsigned long i = 0; i < s.proof_size(n); ++i) cl.insert(s.proof_lit(n, i));
    EXPECT_TRUE(inputs.count(cl)) << "leaf is not an input clause";
  } else {
    for (unsigned long i = 0; i < s.proof_size(n); ++i) {
      SatLit pivot = -1;
      unsigned long ante = 0;
      EXPECT_TRUE(s.proof_res(n, i, pivot, ante));
      const std::set<SatLit> c = derive(s, ante, memo, inputs);
      // The first antecedent only starts the chain, so it has pivot 0; each later one is resolved
      // with the clause built so far.
      if (i == 0) {
        EXPECT_EQ(pivot, 0);
        cl = c;
        continue;
      }
      EXPECT_GT(pivot, 0);
      const bool pos_in_chain = cl.count(pivot);
      // Despite its name, keep is the antecedent's pivot literal, the one left out of the result.
      // Example: resolving {1, 2} with {-2, 3} on pivot 2 gives keep = -2, erases 2 from the chain
      // and leaves {1, 3}.
      const SatLit keep = pos_in_chain ? -pivot : pivot;
      EXPECT_TRUE(cl.count(pos_in_chain ? pivot : -pivot) && c.count(keep));
      cl.erase(pos_in_chain ? pivot : -pivot);
      for (SatLit l : c)
        if (l != keep) cl.insert(l);
    }
  }
  memo[n] = cl;
  return cl;
}

TEST(SatProof, RefutationReplays) {
  auto s = make("cdcl", true);
  const auto v = vars(*s, 3);
  // Pigeon-hole style: every pair among three variables has one true and one
  // false member.
  const Cnf cnf = {{v[0], v[1]},   {-v[0], -v[1]}, {v[1], v[2]},
                   {-v[1], -v[2]}, {v[0], v[2]},   {-v[0], -v[2]}};
  std::set<std::set<SatLit>> inputs;
  for (const auto& c : cnf) {
    s->add_clause(c);
    // Stored as sets, so a leaf matches its input clause whatever the order of its literals.
    inputs.insert(std::set<SatLit>(c.begin(), c.end()));
  }
  // Node 0 means no proof, which is the answer before any solve has failed.
  EXPECT_EQ(s->get_unsat_proof(), 0u);
  ASSERT_FALSE(s->solve({}));
  const SatSolver::ProofNode root = s->get_unsat_proof();
  ASSERT_NE(root, 0u);
  std::map<SatSolver::ProofNode, std::set<SatLit>> memo;
  EXPECT_TRUE(derive(*s, root, memo, inputs).empty());
}

TEST(SatInterface, BaseDefaults) {
  // A receiver that implements only the abstract operations.
  struct Trivial : SatSolver {
    int new_var() override { return 1; }
    void add_clause(const std::vector<SatLit>&) override {}
    void set_frozen(int, bool) override {}
    // Succeeds only without assumptions, so the two solve_approx results below show that the
    // default follows solve and does not return a constant.
    bool solve(const std::vector<SatLit>& a) override { return a.empty(); }
    SatValue get_model_value(SatLit) override { return SatValue_Undef; }
    void get_unsat_core(SatLitSet&) override {}
    void push() override {}
    void pop() override {}
    void set_all_frozen(bool) override {}
    void preprocess() override {}
  } t;
  EXPECT_EQ(t.solve_approx({}, 5), SatValue_True);
  EXPECT_EQ(t.solve_approx({1}, 5), SatValue_False);
  EXPECT_FALSE(t.add_preferred(1, SatValue_True));
  EXPECT_EQ(t.get_unsat_proof(), 0u);
  EXPECT_EQ(t.reset_frequency(), 0u);
}

}  // namespace
}  // namespace quorvex
