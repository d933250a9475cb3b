// Exported refutations of integer and rational problems: every arithmetic
// lemma carries its proof under the arithmetic rule names, equality halves
// are "la-hyp-eq" with the numeral -1 or 1 first, combinations have their
// four children, and the export of the same proof is the same node.
#include <gtest/gtest.h>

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

// One problem with its own environment. The members are initialised in declaration order, which
// the constructor needs: cfg exists before its flags are set, env is built from it, and m and
// reader follow from env.
struct ExportProblem {
  // Returns its argument so that the flags can be set inside the initialiser list, before the
  // environment sees the configuration.
  static const brox::Configuration& proofs_on(brox::Configuration& c) {
    c.proof_generation = true;
    c.preprocessor.toplevel_propagation = false;
    return c;
  }
  ExportProblem() : env(proofs_on(cfg), false), m(env.get_term_manager()), reader(m) {
    read(
        "(declare-fun x () Int) (declare-fun y () Int) (declare-fun z () Int)"
        "(declare-fun r () Real) (declare-fun s () Real)");
  }
  // Uses the same reader for each call, so later assertions can name the constants declared by the
  // constructor.
  void read(const std::string& text) {
    std::istringstream in(text);
    for (const Term_* t : reader.parse_list(in)) env.assert_formula(t);
  }
  // The value of a numeral leaf, or nullptr.
  const brox::QNumber* numeral(const ExternalProof* n) {
    if (!n->is_term()) return nullptr;
    auto it = m->number_values.find(n->get_term()->get_symbol());
    return it == m->number_values.end() ? nullptr : &it->second;
  }
  // The arithmetic rules met below the root, checking each node's shape.
  std::multiset<std::string> arithmetic_rules(const ExternalProof* root) {
    // Failures here use EXPECT, because the ASSERT macros cannot be used in a function that
    // returns a value.
    std::multiset<std::string> rules;
    std::set<const ExternalProof*> seen;
    std::vector<const ExternalProof*> todo{root};
    while (!todo.empty()) {
      const ExternalProof* n = todo.back();
      todo.pop_back();
      // Proof nodes can be shared, so each is visited once and the counts are of distinct nodes,
      // not of paths to them. Terms are leaves and have no rule to read.
      if (n->is_term() || !seen.insert(n).second) continue;
      const std::string rule = n->get_name();
      const uint64_t k = n->get_arity();
      if (rule.rfind("la-", 0) == 0) rules.insert(rule);
      if (rule == "la-hyp-eq") {
        EXPECT_EQ(k, 2u);
        const brox::QNumber* side = numeral(n->get_child(0));
        EXPECT_TRUE(side != nullptr && (*side == brox::QNumber(1) || *side == brox::QNumber(-1)));
        EXPECT_TRUE(n->get_child(1)->is_term());
      } else if (rule == "la-hyp" || rule == "la-unit") {
        EXPECT_EQ(k, 1u);
      } else if (rule == "la-comb") {
        // Only positions 0 and 2 must be numerals; the other two children are visited like those
        // of other rules.
        EXPECT_EQ(k, 4u);
        EXPECT_NE(numeral(n->get_child(0)), nullptr);
        EXPECT_NE(numeral(n->get_child(2)), nullptr);
      } else if (rule == "la-dioph" || rule == "la-tight") {
        EXPECT_GT(k, 1u);
      }
      for (uint64_t i = 0; i < k; ++i) todo.push_back(n->get_child(i));
    }
    return rules;
  }

  brox::Configuration cfg;
  brox::Environment env;
  brox::TermManager* m;
  brox::SmtLib2Parser reader;
};

TEST(ArithProofExport, LemmasOfArithmeticRefutationsExportUnderTheArithmeticRules) {
  // Each set is unsatisfiable in its own way: 3 + 0 exceeds 2; 2x + 2z is even and cannot be 1; x
  // = 1 is not twice an integer; r = s contradicts s < r; and no multiple of 3 lies between 1 and
  // 2.
  const struct {
    const char* assertions;
    const char* rule;  // one rule the export must contain
  } cases[] = {
      {"(assert (<= (+ x y) 2)) (assert (<= 3 x)) (assert (<= 0 y))", "la-comb"},
      {"(assert (= (+ (* 2 x) y) 1)) (assert (= y (* 2 z)))", "la-dioph"},
      {"(assert (= x (* 2 y))) (assert (<= 1 x)) (assert (<= x 1))", "la-hyp-eq"},
      {"(assert (= r s)) (assert (< s r))", "la-hyp-eq"},
      {"(assert (<= 1 (+ (* 3 x) (* 3 y)))) (assert (<= (+ (* 3 x) (* 3 y)) 2))", "la-comb"},
  };
  for (const auto& c : cases) {
    ExportProblem t;
    t.read(c.assertions);
    // A result of 0 means unsatisfiable, without which there is no refutation to fetch below.
    ASSERT_EQ(t.env.check(), 0) << c.assertions;
    brox::proof::Proof* root = t.env.get_dpll()->get_unsat_proof();
    ASSERT_NE(root, nullptr) << c.assertions;
    brox::ProofManager pm(t.m, t.env.get_dpll(), t.env.get_theory_manager(), root);
    const ExternalProof* top = pm.get();
    EXPECT_EQ(pm.get(), top);
    const std::multiset<std::string> rules = t.arithmetic_rules(top);
    // Asks only that the rule occurs; other arithmetic rules may appear beside it.
    EXPECT_NE(rules.count(c.rule), 0u) << c.assertions;
  }
}

}  // namespace
