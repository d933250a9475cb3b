// The linear-arithmetic proofs of the theory lemmas in whole-solver
// refutations: every combination proof (LaComb chains, implied bounds,
// LaNeq case splits) must add its hypotheses, with non-negative
// coefficients, up to 0 < 0 or 0 <= -k over the problem's own variables,
// and every hypothesis must be the negation of a literal of its lemma. The
// checker reads each hypothesis's atom term itself, not the solver's
// linear forms.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/la/DNumber.h"
#include "smtsolver/la/LaProof.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::la::DNumber;

// sum(coeffs[t] * t) + k <= 0, k with its infinitesimal part for strictness.
struct Form {
  std::map<const Term_*, QNumber> coeffs;
  DNumber k;
};

class LemmaChecker {
 public:
  explicit LemmaChecker(brox::TermManager* m) : m(m) {}

  // Checks one lemma's proof; empty on success, else what is wrong.
  std::string check(const brox::dpll::Clause& clause, brox::LaSolverInterface* la,
                    brox::proof::Proof* p) {
    solver = la;
    negated.clear();
    for (uint32_t i = 0; i < clause.size(); ++i) {
      const Term_* atom = solver_dpll->proxy_term(brox::dpll::lit_var(clause[i]));
      // The clause holds l; the refuted conjunction holds its negation.
      if (atom != nullptr) negated[atom] = !brox::dpll::lit_sign(clause[i]);
    }
    fault.clear();
    refutes(p);
    return fault;
  }

  brox::DpllSolver* solver_dpll = nullptr;
  int combinations = 0;
  int case_splits = 0;

 private:
  bool fail(const std::string& why) {
    if (fault.empty()) fault = why;
    return false;
  }

  bool is_number(const Term_* t) const { return m->number_values.contains(t->get_symbol()); }
  QNumber value(const Term_* t) const { return m->number_values.find(t->get_symbol())->second; }

  void add_linear(const Term_* t, const QNumber& c, Form& f) {
    std::vector<std::pair<const Term_*, QNumber>> stack{{t, c}};
    while (!stack.empty()) {
      auto [u, q] = stack.back();
      stack.pop_back();
      auto num = m->number_values.find(u->get_symbol());
      if (num != m->number_values.end()) {
        f.k = f.k + DNumber(num->second * q, 0);
      } else if (u->get_symbol() == m->rat_plus_symbol) {
        stack.emplace_back(u->get_child(0), q);
        stack.emplace_back(u->get_child(1), q);
      } else if (u->get_symbol() == m->rat_times_symbol && is_number(u->get_child(0))) {
        stack.emplace_back(u->get_child(1), value(u->get_child(0)) * q);
      } else if (u->get_symbol() == m->rat_times_symbol && is_number(u->get_child(1))) {
        stack.emplace_back(u->get_child(0), value(u->get_child(1)) * q);
      } else {
        f.coeffs[u] += q;
      }
    }
  }

  // lhs - rhs (upper) or rhs - lhs, plus delta when strict.
  Form half(const Term_* atom, bool upper, bool strict) {
    Form f;
    add_linear(atom->get_child(0), QNumber(upper ? 1 : -1), f);
    add_linear(atom->get_child(1), QNumber(upper ? -1 : 1), f);
    if (strict) f.k = f.k + DNumber(0, 1);
    return f;
  }

  bool hyp(const brox::la::LaHyp* h, Form& out) {
    const brox::TheoryLit l = solver->mapper().constraint_to_lit(h->constraint);
    if (l.empty()) return fail("hypothesis without a literal");
    auto it = negated.find(l.atom());
    if (it == negated.end() || it->second != l.negative()) {
      return fail("hypothesis " + l.atom()->to_str() + " is not the negation of a lemma literal");
    }
    const Term_* atom = l.atom();
    const bool equality = m->equality_symbol_set.contains(atom->get_symbol());
    if (!equality) {
      if (h->side != 0) return fail("a bound used by a half");
      // not (a <= b) is b - a < 0.
      out = l.negative() ? half(atom, false, true) : half(atom, true, false);
      return true;
    }
    if (h->side == 0) return fail("an equality used whole");
    // -1: the <= half, +1: the >= half; of a disequality the strict ones.
    out = half(atom, h->side < 0, l.negative());
    return true;
  }

  bool eval(brox::proof::Proof* p, Form& out) {
    if (p == nullptr) return fail("missing proof node");
    if (auto* h = dynamic_cast<brox::la::LaHyp*>(p)) return hyp(h, out);
    if (auto* imp = dynamic_cast<brox::la::LaCombImp*>(p)) return eval(imp->reason, out);
    auto* c = dynamic_cast<brox::la::LaComb*>(p);
    if (c == nullptr) return fail("unknown node in a combination");
    if (c->coeff1().sign() < 0 || c->coeff2().sign() < 0) return fail("negative coefficient");
    Form f1;
    Form f2;
    if (!eval(c->p1, f1) || !eval(c->p2, f2)) return false;
    ++combinations;
    out.coeffs.clear();
    for (auto& [t, q] : f1.coeffs) out.coeffs[t] += q * c->coeff1();
    for (auto& [t, q] : f2.coeffs) out.coeffs[t] += q * c->coeff2();
    out.k = f1.k * c->coeff1() + f2.k * c->coeff2();
    return true;
  }

  // The literal of constraint d, a bound, as `hyp` reads it.
  bool literal_form(int32_t d, Form& out) {
    const brox::TheoryLit l = solver->mapper().constraint_to_lit(d);
    if (l.empty() || m->equality_symbol_set.contains(l.atom()->get_symbol())) {
      return fail("an implied literal that is no bound");
    }
    out = l.negative() ? half(l.atom(), false, true) : half(l.atom(), true, false);
    auto it = negated.find(l.atom());
    if (it == negated.end() || it->second == l.negative()) {
      return fail("implied literal " + l.atom()->to_str() + " is not in its lemma");
    }
    return true;
  }

  // An implied bound d explained by its reason R <= 0: the lemma refutes
  // R <= 0 together with the negation of d, -D < 0 where d is D <= 0; some
  // positive multiple of it must cancel R's variables.
  bool refutes_implied(const brox::la::LaCombImp* imp, Form& f) {
    if (imp->side != 0) return fail("an implied half of an equality");
    Form d;
    if (!eval(imp->reason, f) || !literal_form(imp->constraint, d)) return false;
    Form negation;
    for (auto& [t, q] : d.coeffs) negation.coeffs[t] = q.neg();
    // not (D + e <= 0) is -D - e < 0, that is -D - e + delta <= 0, for any
    // infinitesimal part e of D's constant (0 or delta).
    negation.k = DNumber(0, 0) - d.k + DNumber(0, 1);
    QNumber lambda;
    for (auto& [t, q] : f.coeffs) {
      if (q.is_zero()) continue;
      auto it = negation.coeffs.find(t);
      if (it == negation.coeffs.end() || it->second.is_zero())
        return fail("reason over other variables");
      lambda = (q / it->second).neg();
      break;
    }
    if (lambda.sign() <= 0) return fail("the reason does not imply the bound");
    for (auto& [t, q] : negation.coeffs) f.coeffs[t] += q * lambda;
    f.k = f.k + negation.k * lambda;
    return true;
  }

  bool refutes(brox::proof::Proof* p) {
    if (auto* n = dynamic_cast<brox::la::LaNeq*>(p)) {
      ++case_splits;
      return refutes(n->below) && refutes(n->above);
    }
    Form f;
    auto* imp = dynamic_cast<brox::la::LaCombImp*>(p);
    if (imp != nullptr ? !refutes_implied(imp, f) : !eval(p, f)) return false;
    for (auto& [t, q] : f.coeffs) {
      if (!q.is_zero()) return fail("variable " + t->to_str() + " left in the sum");
    }
    // k <= 0 with k > 0: 0 <= -k or 0 < 0.
    if (!(DNumber(0, 0) < f.k)) return fail("the sum " + f.k.to_str() + " <= 0 holds");
    return true;
  }

  brox::TermManager* m;
  brox::LaSolverInterface* solver = nullptr;
  std::map<const Term_*, bool> negated;  // atom -> negative in the refuted conjunction
  std::string fault;
};

// A random atom over the variables: coefficients -3..3, constant -4..4, one
// of <=, <, =, distinct, >=, >.
const Term_* random_atom(brox::TermManager* m, const std::vector<const Term_*>& xs,
                         std::mt19937& rng) {
  const Term_* lhs = nullptr;
  for (const Term_* x : xs) {
    const int c = static_cast<int>(rng() % 7) - 3;
    if (c == 0 || rng() % 3 == 0) continue;
    const Term_* term = c == 1 ? x : m->make_times(m->make_number(c), x);
    lhs = lhs == nullptr ? term : m->make_plus(lhs, term);
  }
  if (lhs == nullptr) lhs = xs[rng() % xs.size()];
  const Term_* k = m->make_number(static_cast<int>(rng() % 9) - 4);
  switch (rng() % 6) {
    case 0:
      return m->make_leq(lhs, k);
    case 1:
      return m->make_not(m->make_leq(k, lhs));
    case 2:
      return m->make_equal(lhs, k);
    case 3:
      return m->make_not(m->make_equal(lhs, k));
    case 4:
      return m->make_leq(k, lhs);
    default:
      return m->make_not(m->make_leq(lhs, k));
  }
}

struct Options {
  const char* name;
  bool split_rat_eq;
  bool deduction;
};

TEST(LaConflictProofs, EveryLemmaOfARefutationAddsUpToAContradiction) {
  for (const Options& o : {Options{"defaults", true, true}, Options{"disequalities", false, true},
                           Options{"no_deduction", true, false}}) {
    int refutations = 0;
    int lemmas = 0;
    int combinations = 0;
    int case_splits = 0;
    // Seed 0: a disequality that only a case split on both sides refutes.
    for (unsigned seed = 0; seed <= 150; ++seed) {
      std::mt19937 rng(seed);
      brox::Configuration cfg;
      cfg.proof_generation = true;
      cfg.theory.la.split_rat_eq = o.split_rat_eq;
      cfg.theory.la.deduction_enabled = o.deduction;
      brox::Environment env(cfg, true);
      brox::TermManager* m = env.get_term_manager();
      std::vector<const Term_*> xs;
      for (int i = 0; i < 3; ++i) {
        xs.push_back(m->make_constant(env.declare_function("x" + std::to_string(i), m->rat_type)));
      }
      if (seed == 0) {
        const Term_* sum = m->make_plus(xs[0], m->make_times(m->make_number(2), xs[1]));
        env.assert_formula(m->make_leq(sum, m->make_number(2)));
        env.assert_formula(m->make_leq(m->make_number(2), sum));
        env.assert_formula(m->make_not(m->make_equal(sum, m->make_number(2))));
      }
      for (int i = 0; seed != 0 && i < 4 + static_cast<int>(seed % 5); ++i) {
        const Term_* f = random_atom(m, xs, rng);
        if (rng() % 3 == 0) f = m->make_or(f, random_atom(m, xs, rng));
        env.assert_formula(f);
      }
      if (env.check() != 0) continue;
      ++refutations;
      LemmaChecker checker(m);
      checker.solver_dpll = env.get_dpll();
      std::vector<brox::proof::Proof*> stack{env.get_dpll()->get_unsat_proof()};
      std::map<brox::proof::Proof*, bool> seen;
      while (!stack.empty()) {
        brox::proof::Proof* n = stack.back();
        stack.pop_back();
        if (n == nullptr || seen[n]) continue;
        seen[n] = true;
        if (auto* chain = dynamic_cast<brox::dpll::proof::BooleanResolutionChain*>(n)) {
          stack.push_back(chain->first);
          for (const auto& step : chain->steps) stack.push_back(step.second);
          continue;
        }
        auto* lemma = dynamic_cast<brox::dpll::proof::TheoryLemma*>(n);
        if (lemma == nullptr || lemma->proof == nullptr) continue;
        auto* la = dynamic_cast<brox::LaSolverInterface*>(lemma->proof->solver);
        auto* lp = dynamic_cast<brox::la::LaProof*>(lemma->proof->proof);
        // Equality splits are lemmas by construction, not conflicts.
        if (la == nullptr || lp == nullptr || dynamic_cast<brox::la::LaEqSplitLemma*>(lp)) continue;
        ++lemmas;
        EXPECT_EQ(checker.check(*lemma->clause, la, lp), "")
            << o.name << " seed " << seed << " lemma " << *lemma->clause;
      }
      combinations += checker.combinations;
      case_splits += checker.case_splits;
    }
    // Enough of each kind was checked for the test to mean something.
    EXPECT_GT(refutations, 40) << o.name;
    EXPECT_GT(lemmas, 40) << o.name;
    EXPECT_GT(combinations, 40) << o.name;
    if (!o.split_rat_eq) {
      EXPECT_GT(case_splits, 0) << o.name;
    }
  }
}

}  // namespace
