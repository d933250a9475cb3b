// Exported refutations of equality problems checked by an independent
// reader of the exported graph: every resolution is on a pivot present in
// both premises with opposite signs, the root proves the empty clause, every
// theory lemma is valid on its own, a shared sub-proof is one node, and ids
// count from 1 without gaps.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/proofs/ProofManager.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::ExternalProof;
using brox::Term_;
using Clause = std::set<const Term_*>;

struct ExportEnv {
  static const brox::Configuration& proofs_on(brox::Configuration& c, bool lazy_bv,
                                              bool delay_eqs) {
    c.proof_generation = true;
    c.preprocessor.toplevel_propagation = false;
    c.theory.bv.eager = !lazy_bv;
    c.theory.bv.delay_propagated_eqs = delay_eqs;
    return c;
  }
  explicit ExportEnv(bool lazy_bv = false, bool delay_eqs = true)
      : env(proofs_on(cfg, lazy_bv, delay_eqs), false), m(env.get_term_manager()), reader(m) {
    read(
        "(declare-sort U 0) (declare-fun a () U) (declare-fun b () U) (declare-fun c () U)"
        "(declare-fun d () U) (declare-fun f (U) U) (declare-fun g (U U) U)"
        "(declare-fun p (U) Bool)");
  }
  const Term_* read(const std::string& text) {
    std::istringstream in(text);
    const brox::TermList& list = reader.parse_list(in);
    return list.empty() ? nullptr : list.back();
  }
  const Term_* neg(const Term_* t) { return m->make_not(t); }
  bool valid(const Clause& c) {
    const Term_* negation = m->true_term;
    for (const Term_* l : c) negation = m->make_and(negation, m->make_not(l));
    brox::Configuration plain;
    brox::Environment checker(plain, m, false);
    checker.assert_formula(negation);
    return checker.check() == 0;
  }
  // The clause an exported node proves; fails the test on a bad step.
  Clause clause_of(const ExternalProof* n, std::map<const ExternalProof*, Clause>& memo) {
    auto it = memo.find(n);
    if (it != memo.end()) return it->second;
    Clause out;
    const std::string rule = n->get_name();
    if (rule == "clause-hyp" || rule == "theory-lemma") {
      for (uint64_t i = 0; i < n->get_arity(); ++i) {
        if (n->get_child(i)->is_term()) out.insert(n->get_child(i)->get_term());
      }
      if (rule == "theory-lemma") {
        EXPECT_TRUE(valid(out)) << "invalid theory lemma";
        ++lemmas;
      }
    } else {
      EXPECT_EQ(rule, "res-chain");
      EXPECT_EQ(n->get_arity() % 2, 1u);
      out = clause_of(n->get_child(0), memo);
      for (uint64_t i = 1; i + 1 < n->get_arity(); i += 2) {
        const Term_* pivot = n->get_child(i)->get_term();
        Clause other = clause_of(n->get_child(i + 1), memo);
        const bool pos_here = out.count(pivot) != 0;
        const Term_* here = pos_here ? pivot : neg(pivot);
        const Term_* there = pos_here ? neg(pivot) : pivot;
        EXPECT_TRUE(out.count(here) != 0 && other.count(there) != 0) << "bad pivot";
        out.erase(here);
        other.erase(there);
        out.insert(other.begin(), other.end());
      }
    }
    memo[n] = out;
    return out;
  }
  // Asserts the formulas and checks the export of their refutation, whose
  // nodes' clauses go to memo; false when nothing was refuted in a search.
  bool export_refutation(const std::vector<std::string>& assertions,
                         std::map<const ExternalProof*, Clause>& memo) {
    for (const std::string& a : assertions) env.assert_formula(read("(assert " + a + ")"));
    if (env.check() != 0) return false;
    brox::proof::Proof* root = env.get_dpll()->get_unsat_proof();
    if (root == nullptr) return false;
    pm = std::make_unique<brox::ProofManager>(m, env.get_dpll(), env.get_theory_manager(), root);
    EXPECT_TRUE(clause_of(pm->get(), memo).empty());
    return true;
  }

  brox::Configuration cfg;
  brox::Environment env;
  brox::TermManager* m;
  brox::SmtLib2Parser reader;
  std::unique_ptr<brox::ProofManager> pm;
  int lemmas = 0;
};

std::string random_literal(std::mt19937& rng) {
  const char* consts[] = {"a", "b", "c", "d"};
  auto t = [&] {
    std::string s = consts[rng() % 4];
    return rng() % 2 == 0 ? "(f " + s + ")" : s;
  };
  const std::string atom = rng() % 5 == 0 ? "(p " + t() + ")" : "(= " + t() + " " + t() + ")";
  return rng() % 3 == 0 ? "(not " + atom + ")" : atom;
}

TEST(ProofExport, RefutationsOfEqualityProblemsPassTheIndependentChecker) {
  int refutations = 0;
  int lemmas = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    ExportEnv t;
    for (int i = 0; i < 10; ++i) {
      const std::string second = i % 3 == 0 ? random_literal(rng) : "false";
      t.env.assert_formula(t.read("(assert (or " + random_literal(rng) + " " + second + "))"));
    }
    if (t.env.check() != 0) continue;
    // A problem refuted while it is preprocessed has no search to export.
    brox::proof::Proof* root = t.env.get_dpll()->get_unsat_proof();
    if (root == nullptr) continue;
    brox::ProofManager pm(t.m, t.env.get_dpll(), t.env.get_theory_manager(), root);
    const ExternalProof* top = pm.get();
    EXPECT_EQ(pm.get(), top);
    std::map<const ExternalProof*, Clause> memo;
    EXPECT_TRUE(t.clause_of(top, memo).empty()) << "seed " << seed;
    EXPECT_EQ(top->get_child(top->get_arity()), nullptr);
    lemmas += t.lemmas;
    ++refutations;
  }
  EXPECT_GT(refutations, 5);
  EXPECT_GT(lemmas, 5);
}

// A formula rewritten to false never reaches the engine, so the check after
// it has no refutation to hand out; the one the engine found earlier, inside
// a point popped since or under an assumption, is over atoms that may be
// gone and proves another problem.
TEST(ProofExport, ACheckRefutedByAFalseFormulaHandsOutNoEarlierRefutation) {
  for (const bool in_point : {true, false}) {
    SCOPED_TRACE(in_point ? "inside a popped point" : "under an assumption");
    ExportEnv t;
    const Term_* p = t.read("(declare-fun q () Bool) (assert q)");
    if (in_point) {
      t.env.push_backtrack_point();
      t.env.assert_formula(p);
    }
    t.env.assert_formula(t.read("(assert (or (= a b) (= a c)))"));
    t.env.assert_formula(t.read("(assert (= b c))"));
    t.env.assert_formula(t.read("(assert (=> q (not (= a c))))"));
    ASSERT_EQ(in_point ? t.env.check() : t.env.check_with_assumptions({brox::TheoryLit(p)}), 0);
    ASSERT_NE(t.env.get_dpll()->get_unsat_proof(), nullptr);
    if (in_point) t.env.pop_backtrack_point();
    t.env.assert_formula(t.read("(assert (not (= a a)))"));
    ASSERT_EQ(t.env.check(), 0);
    EXPECT_EQ(t.env.get_dpll()->get_unsat_proof(), nullptr);
  }
}

TEST(ProofExport, EqualityProofNodesExportUnderTheirRuleNames) {
  ExportEnv t;
  t.env.assert_formula(t.read("(assert (= a b))"));
  t.env.assert_formula(t.read("(assert (not (= (g a c) (g b c))))"));
  ASSERT_EQ(t.env.check(), 0);
  brox::ProofManager pm(t.m, t.env.get_dpll(), t.env.get_theory_manager(),
                        t.env.get_dpll()->get_unsat_proof());
  const ExternalProof* top = pm.get();
  // Every node once, ids 1..n without gaps, and the equality rules present.
  std::set<const ExternalProof*> seen;
  std::set<std::string> rules;
  std::vector<const ExternalProof*> todo{top};
  while (!todo.empty()) {
    const ExternalProof* n = todo.back();
    todo.pop_back();
    if (!seen.insert(n).second) continue;
    if (n->is_term()) {
      EXPECT_EQ(n->get_name(), nullptr);
      EXPECT_EQ(n->get_arity(), 0u);
      continue;
    }
    EXPECT_EQ(n->get_term(), nullptr);
    rules.insert(n->get_name());
    if (std::string(n->get_name()) == "euf-congr") {
      ASSERT_EQ(n->get_arity(), 2u);
      EXPECT_EQ(std::string(n->get_child(0)->get_name()), "euf-hyp");
      EXPECT_EQ(n->get_child(1)->get_term(), t.m->true_term);
    }
    for (uint64_t i = 0; i < n->get_arity(); ++i) todo.push_back(n->get_child(i));
  }
  EXPECT_TRUE(rules.count("euf-neq") != 0 && rules.count("euf-congr") != 0 &&
              rules.count("theory-lemma") != 0);
  std::set<uint64_t> ids;
  for (const ExternalProof* n : seen) ids.insert(n->get_id());
  EXPECT_EQ(*ids.begin(), 1u);
  EXPECT_EQ(*ids.rbegin(), ids.size());
}

std::string random_bv_literal(std::mt19937& rng) {
  const char* words[] = {"x", "y", "z", "#b011", "(bvadd x y)", "(bvmul y z)", "(bvnot z)"};
  const char* preds[] = {"bvult", "bvule", "bvslt", "="};
  const std::string atom =
      std::string("(") + preds[rng() % 4] + " " + words[rng() % 7] + " " + words[rng() % 7] + ")";
  return rng() % 2 == 0 ? "(not " + atom + ")" : atom;
}

// Exports the refutation of the asserted formulas and checks it; every
// theory lemma must hold a bv-conflict node whose literals, negated, are the
// lemma. The number of lemmas checked, or -1 when nothing was refuted in a
// search.
int check_lazy_bv_refutation(ExportEnv& t, const std::vector<std::string>& assertions) {
  t.read(
      "(declare-fun x () (_ BitVec 3)) (declare-fun y () (_ BitVec 3))"
      "(declare-fun z () (_ BitVec 3))");
  std::map<const ExternalProof*, Clause> memo;
  if (!t.export_refutation(assertions, memo)) return -1;
  int conflicts = 0;
  for (const auto& [node, lemma] : memo) {
    if (std::string(node->get_name()) != "theory-lemma") continue;
    const ExternalProof* theory = node->get_child(node->get_arity() - 1);
    EXPECT_TRUE(!theory->is_term() && std::string(theory->get_name()) == "bv-conflict");
    if (theory->is_term()) continue;
    Clause negated;
    for (uint64_t i = 0; i < theory->get_arity(); ++i) {
      EXPECT_TRUE(theory->get_child(i)->is_term());
      const Term_* l = theory->get_child(i)->get_term();
      const bool is_not = t.m->get_tag(l->get_symbol()) == brox::SymbolTag::NOT;
      negated.insert(is_not ? l->get_child(0) : t.neg(l));
    }
    EXPECT_EQ(negated, lemma);
    ++conflicts;
  }
  EXPECT_EQ(conflicts, t.lemmas);
  return conflicts;
}

// A lemma learnt through interface equalities: its theory node chains the
// engine's conflict with each equality and the proof of the solver that
// derived it. The engine's conflict must be refuted by bits alone, every
// equality of the chain must be one of its literals, and the lemma's
// literals must give every literal of that conflict: its others directly,
// the chain's equalities by the theories together.
void check_chain(ExportEnv& t, const ExternalProof* chain, const Clause& lemma) {
  ASSERT_EQ(chain->get_arity() % 2, 1u);
  const ExternalProof* conflict = chain->get_child(0);
  ASSERT_FALSE(conflict->is_term());
  ASSERT_STREQ(conflict->get_name(), "bv-conflict");
  Clause conflict_lits;
  Clause refuted;
  for (uint64_t i = 0; i < conflict->get_arity(); ++i) {
    const Term_* l = conflict->get_child(i)->get_term();
    conflict_lits.insert(l);
    refuted.insert(t.neg(l));
  }
  EXPECT_TRUE(t.valid(refuted)) << "the engine's conflict is satisfiable";
  Clause equalities;
  for (uint64_t i = 1; i + 1 < chain->get_arity(); i += 2) {
    ASSERT_TRUE(chain->get_child(i)->is_term());
    const Term_* e = chain->get_child(i)->get_term();
    EXPECT_EQ(conflict_lits.count(e), 1u) << "a chained equality the conflict does not use";
    EXPECT_FALSE(chain->get_child(i + 1)->is_term());
    Clause implied = lemma;
    implied.insert(e);
    EXPECT_TRUE(t.valid(implied)) << "an equality the lemma does not give";
    equalities.insert(e);
  }
  for (const Term_* l : conflict_lits) {
    if (equalities.count(l) != 0) continue;
    const bool is_not = t.m->get_tag(l->get_symbol()) == brox::SymbolTag::NOT;
    EXPECT_EQ(lemma.count(is_not ? l->get_child(0) : t.neg(l)), 1u);
  }
}

// Like check_lazy_bv_refutation over a function h on the words; the number
// of lemmas whose theory node is a chain.
int check_lazy_ufbv_chains(const std::vector<std::string>& assertions, bool delay_eqs) {
  ExportEnv t(true, delay_eqs);
  t.read(
      "(declare-fun x () (_ BitVec 3)) (declare-fun y () (_ BitVec 3))"
      "(declare-fun z () (_ BitVec 3)) (declare-fun h ((_ BitVec 3)) (_ BitVec 3))");
  std::map<const ExternalProof*, Clause> memo;
  if (!t.export_refutation(assertions, memo)) return 0;
  int chains = 0;
  for (const auto& [node, lemma] : memo) {
    if (std::string(node->get_name()) != "theory-lemma") continue;
    const ExternalProof* theory = node->get_child(node->get_arity() - 1);
    if (theory->is_term() || std::string(theory->get_name()) != "nelson-oppen") continue;
    check_chain(t, theory, lemma);
    ++chains;
  }
  return chains;
}

TEST(ProofExport, LazyBitVectorConflictsThroughInterfaceEqualitiesExportTheirChains) {
  const std::vector<std::vector<std::string>> cases = {
      {"(bvule x y)", "(bvule y x)", "(bvult (h x) (h y))"},
      {"(bvule x y)", "(bvule y x)", "(bvult (h (h x)) (h (h y)))"},
      {"(bvule x y)", "(bvule y z)", "(bvule z x)", "(bvult (h x) (h y))",
       "(or (bvult (h y) (h z)) (bvult (h z) (h x)))"},
      {"(= (h x) (bvadd y #b001))", "(= (h z) y)", "(bvule x z)", "(bvule z x)"},
  };
  for (const bool delay : {true, false}) {
    for (size_t i = 0; i < cases.size(); ++i) {
      EXPECT_GT(check_lazy_ufbv_chains(cases[i], delay), 0) << "case " << i << " delay " << delay;
    }
  }
}

TEST(ProofExport, LazyBitVectorConflictsListTheLiteralsOfTheirLemmas) {
  {
    ExportEnv t(true);
    EXPECT_GT(
        check_lazy_bv_refutation(t, {"(bvult x y)", "(bvult y z)", "(or (bvult z x) (= z x))"}), 0);
  }
  int refutations = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> assertions;
    for (int i = 0; i < 14; ++i) {
      assertions.push_back("(or " + random_bv_literal(rng) + " " + random_bv_literal(rng) + ")");
    }
    ExportEnv t(true);
    if (check_lazy_bv_refutation(t, assertions) > 0) ++refutations;
  }
  EXPECT_GT(refutations, 10);
}

}  // namespace
