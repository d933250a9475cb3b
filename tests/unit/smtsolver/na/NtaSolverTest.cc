// The transcendental solver: problems over exp, sin, log and pi whose answers are
// known by construction, every lemma it hands the core checked true at
// sample points under the real functions, and its bookkeeping, enclosures
// and choice of lemma points under a model given as a table.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/na/LemmaCertificates.h"
#include "smtsolver/na/NaProof.h"
#include "smtsolver/na/NaSolverInterface.h"
#include "smtsolver/na/NtaSolver.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "tests/unit/smtsolver/na/TableModel.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::na::NtaSolver;
using Bounds = NtaSolver::Bounds;

// Collects every clause the non-linear solver hands the core.
struct Collector : brox::na::AxiomsListener {
  void on_lemma(std::vector<brox::TheoryLit>& clause) override { clauses.push_back(clause); }
  std::vector<brox::na::Clause> clauses;
};

// The value of a term under the real functions, with the constants taken
// from `values` and a shift application as its argument reduced into
// [-pi, pi).
long double eval(brox::TermManager* m, const Term_* t,
                 const std::map<const Term_*, long double>& values, const brox::Symbol* shift) {
  auto num = m->number_values.find(t->get_symbol());
  if (num != m->number_values.end()) return num->second.to_mpq().get_d();
  if (auto it = values.find(t); it != values.end()) return it->second;
  const long double pi = std::acos(-1.0L);
  auto arg = [&](uint64_t i) { return eval(m, t->get_child(i), values, shift); };
  if (t->get_symbol() == shift) {
    const long double a = arg(0);
    return a - 2 * pi * std::floor((a + pi) / (2 * pi));
  }
  switch (m->get_tag(t->get_symbol())) {
    case brox::SymbolTag::PI:
      return pi;
    case brox::SymbolTag::EXP:
      return std::exp(arg(0));
    case brox::SymbolTag::SIN:
      return std::sin(arg(0));
    case brox::SymbolTag::PLUS:
      return arg(0) + arg(1);
    case brox::SymbolTag::TIMES:
      return arg(0) * arg(1);
    case brox::SymbolTag::DIVIDE:
      return arg(0) / arg(1);
    case brox::SymbolTag::LOG:
      return std::log(arg(0));
    default:
      ADD_FAILURE() << "cannot evaluate " << brox::outterm(m, t);
      return 0;
  }
}

// The free constants of a term.
void constants(brox::TermManager* m, const Term_* t, std::set<const Term_*>& out) {
  if (t->get_arity() == 0) {
    if (m->is_constant(t->get_symbol()) && t != m->make_pi()) out.insert(t);
    return;
  }
  for (uint64_t i = 0; i < t->get_arity(); ++i) constants(m, t->get_child(i), out);
}

// A clause that fails at some point of a grid over its constants (up to
// two), every comparison with a small tolerance either way; empty when it
// holds everywhere.
std::string falsified(brox::TermManager* m, const brox::na::Clause& clause,
                      const brox::Symbol* shift) {
  std::set<const Term_*> vars;
  for (brox::TheoryLit l : clause) constants(m, l.atom(), vars);
  if (vars.size() > 2) return "";
  std::vector<const Term_*> order(vars.begin(), vars.end());
  std::vector<long double> grid;
  for (int k = -48; k <= 48; ++k) grid.push_back(k * 0.1309L + 0.0001L);
  std::map<const Term_*, long double> values;
  std::function<std::string(size_t)> sweep = [&](size_t i) -> std::string {
    if (i < order.size()) {
      for (long double g : grid) {
        values[order[i]] = g;
        std::string bad = sweep(i + 1);
        if (!bad.empty()) return bad;
      }
      return "";
    }
    const long double eps = 1e-9L;
    for (brox::TheoryLit l : clause) {
      const Term_* a = l.atom();
      const long double lhs = eval(m, a->get_child(0), values, shift);
      const long double rhs = eval(m, a->get_child(1), values, shift);
      const bool leq = m->get_tag(a->get_symbol()) == brox::SymbolTag::LEQ;
      const bool holds =
          leq ? (l.negative() ? lhs > rhs - eps : lhs <= rhs + eps)
              : (l.negative() ? std::fabs(lhs - rhs) > eps : std::fabs(lhs - rhs) <= eps);
      if (holds) return "";
    }
    std::ostringstream at;
    at << "at";
    for (const auto& [v, x] : values) at << " " << brox::outterm(m, v) << " = " << x;
    return at.str();
  };
  return sweep(0);
}

// The clause and, for each of its order literals, the clause with that
// literal's right side moved by 1/20 either way.
std::vector<brox::na::Clause> moved(brox::TermManager* m, const brox::na::Clause& clause) {
  std::vector<brox::na::Clause> out{clause};
  for (size_t i = 0; i < clause.size(); ++i) {
    const Term_* a = clause[i].atom();
    if (m->get_tag(a->get_symbol()) != brox::SymbolTag::LEQ) continue;
    for (const QNumber& d : {QNumber(1, 20), QNumber(-1, 20)}) {
      brox::na::Clause c = clause;
      const Term_* moved_atom =
          m->make_leq(a->get_child(0), m->make_plus(a->get_child(1), m->make_number(d)));
      c[i] = brox::TheoryLit(moved_atom, clause[i].negative());
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

namespace {

// An environment with the default options, its non-linear solver's lemmas
// collected.
struct Problem {
  explicit Problem(int nta_sat_mode = 1, bool proofs = false)
      : env(options(nta_sat_mode, proofs), false), m(env.get_term_manager()) {
    na = static_cast<brox::NaSolverInterface*>(env.get_theory_manager()->get_tsolver("na"));
    na->set_axioms_listener(&lemmas);
    x = m->make_constant(m->make_symbol("x", m->rat_type));
    y = m->make_constant(m->make_symbol("y", m->rat_type));
  }
  const Term_* num(int64_t n, int64_t d = 1) { return m->make_number(QNumber(n, d)); }
  const Term_* lt(const Term_* a, const Term_* b) { return m->make_not(m->make_leq(b, a)); }
  std::string stat(const std::string& name) const {
    for (const auto& [key, value] : na->get_stats()) {
      if (key == name) return value;
    }
    return "absent";
  }
  const brox::Configuration& options(int nta_sat_mode, bool proofs) {
    config.theory.na.nta_sat_mode = nta_sat_mode;
    config.proof_generation = proofs;
    return config;
  }
  brox::Configuration config;
  brox::Environment env;
  brox::TermManager* m;
  brox::NaSolverInterface* na;
  Collector lemmas;
  const Term_* x;
  const Term_* y;
};

// sin(t) / sin(pi/2 - t).
const Term_* tan_of(Problem& p, const Term_* t) {
  const Term_* c = p.m->make_sin(
      p.m->make_plus(p.m->make_times(p.num(1, 2), p.m->make_pi()), p.m->make_times(p.num(-1), t)));
  return p.m->make_divide(p.m->make_sin(t), c);
}

// x = 0 and sin(turns·pi + k·log(x + 1)) >= value (at_least) or <= value.
std::vector<const Term_*> quarter_turn(Problem& p, const QNumber& turns, int k, int value,
                                       bool at_least) {
  const Term_* l = p.m->make_log(p.m->make_plus(p.x, p.num(1)));
  const Term_* arg = p.m->make_plus(p.m->make_times(p.m->make_number(turns), p.m->make_pi()),
                                    p.m->make_times(p.num(k), l));
  const Term_* s = p.m->make_sin(arg);
  const Term_* v = p.num(value);
  return {p.m->make_equal(p.x, p.num(0)), at_least ? p.m->make_leq(v, s) : p.m->make_leq(s, v)};
}

// The shape checks of the proof checker confirm a lemma the solver drew,
// or one moved off by 1/20 at one literal, only where no sampled point
// falsifies it.
void expect_shape_checks_sampled(Problem& p, const std::string& name) {
  const brox::Symbol* shift = p.na->transcendental().get_shift_symbol();
  brox::na::CurveLemmaChecker curves;
  for (const auto& clause : p.lemmas.clauses) {
    for (const auto& variant : moved(p.m, clause)) {
      if (brox::na::product_lemma_holds(p.m, variant) || curves.holds(p.m, variant, shift)) {
        EXPECT_EQ(falsified(p.m, variant, shift), "") << name;
      }
    }
  }
}

TEST(NtaSolver, AnswersKnownByConstruction) {
  using Build = std::function<std::vector<const Term_*>(Problem&)>;
  const struct {
    const char* name;
    Build build;
    int answer;
  } cases[] = {
      {"exp(x) <= 0",
       [](Problem& p) { return std::vector{p.m->make_leq(p.m->make_exp(p.x), p.num(0))}; }, 0},
      {"sin(x) > 1", [](Problem& p) { return std::vector{p.lt(p.num(1), p.m->make_sin(p.x))}; }, 0},
      {"exp(x) < 1 + x",
       [](Problem& p) {
         return std::vector{p.lt(p.m->make_exp(p.x), p.m->make_plus(p.num(1), p.x))};
       },
       0},
      {"x = 0, exp(x) = y, y != 1",
       [](Problem& p) {
         return std::vector{p.m->make_equal(p.x, p.num(0)),
                            p.m->make_equal(p.m->make_exp(p.x), p.y),
                            p.m->make_not(p.m->make_equal(p.y, p.num(1)))};
       },
       0},
      {"x = 0, exp(x) = y, y = 1",
       [](Problem& p) {
         return std::vector{p.m->make_equal(p.x, p.num(0)),
                            p.m->make_equal(p.m->make_exp(p.x), p.y),
                            p.m->make_equal(p.y, p.num(1))};
       },
       1},
      {"3.14 < pi < 3.15",
       [](Problem& p) {
         const Term_* pi = p.m->make_pi();
         return std::vector{p.lt(p.num(314, 100), pi), p.lt(pi, p.num(315, 100))};
       },
       1},
      {"pi <= 3.14",
       [](Problem& p) { return std::vector{p.m->make_leq(p.m->make_pi(), p.num(314, 100))}; }, 0},
      {"pi >= 3.15",
       [](Problem& p) { return std::vector{p.m->make_leq(p.num(315, 100), p.m->make_pi())}; }, 0},
      // A definition of pi the inner check must not propagate away.
      {"pi = 3.14159",
       [](Problem& p) {
         return std::vector{p.m->make_equal(p.m->make_pi(), p.num(314159, 100000))};
       },
       0},
      // e^0.8 > 2.2: x = 4/5 is a model.
      {"exp(x) > 2, x < 1",
       [](Problem& p) {
         return std::vector{p.lt(p.num(2), p.m->make_exp(p.x)), p.lt(p.x, p.num(1))};
       },
       1},
      // sin 1 > 0.84: x = 1 is a model.
      {"sin(x) > 1/2, 0 < x <= 1",
       [](Problem& p) {
         return std::vector{p.lt(p.num(1, 2), p.m->make_sin(p.x)), p.lt(p.num(0), p.x),
                            p.m->make_leq(p.x, p.num(1))};
       },
       1},
      // sin 2 > 0.909: past the sine's maximum, where it falls.
      {"x = 2, sin(x) > 9/10",
       [](Problem& p) {
         return std::vector{p.m->make_equal(p.x, p.num(2)), p.lt(p.num(9, 10), p.m->make_sin(p.x))};
       },
       1},
      // sin x < x for x > 0.
      {"sin(x) > 1/2, 0 < x < 1/2",
       [](Problem& p) {
         return std::vector{p.lt(p.num(1, 2), p.m->make_sin(p.x)), p.lt(p.num(0), p.x),
                            p.lt(p.x, p.num(1, 2))};
       },
       0},
      // With x fixed, each function is read at the true value of its
      // argument, over log and pi too: log 2 = 0.693, sin(log 2) = 0.639,
      // sin^2 0 + sin^2(pi/2) = 1, tan 1 = sin 1 / sin(pi/2 - 1) = 1.557.
      {"x = 1, log(x + 1) > 1/2",
       [](Problem& p) {
         const Term_* l = p.m->make_log(p.m->make_plus(p.x, p.num(1)));
         return std::vector{p.m->make_equal(p.x, p.num(1)), p.lt(p.num(1, 2), l)};
       },
       1},
      {"x = 1, log(x + 1) > 7/10",
       [](Problem& p) {
         const Term_* l = p.m->make_log(p.m->make_plus(p.x, p.num(1)));
         return std::vector{p.m->make_equal(p.x, p.num(1)), p.lt(p.num(7, 10), l)};
       },
       0},
      {"x = 1, sin(log(x + 1)) > 1/2",
       [](Problem& p) {
         const Term_* l = p.m->make_log(p.m->make_plus(p.x, p.num(1)));
         return std::vector{p.m->make_equal(p.x, p.num(1)), p.lt(p.num(1, 2), p.m->make_sin(l))};
       },
       1},
      {"x = 0, sin(x)^2 + sin(pi/2 - x)^2 > 99/100",
       [](Problem& p) {
         const Term_* s = p.m->make_sin(p.x);
         const Term_* c = p.m->make_sin(p.m->make_plus(p.m->make_times(p.num(1, 2), p.m->make_pi()),
                                                       p.m->make_times(p.num(-1), p.x)));
         const Term_* sum = p.m->make_plus(p.m->make_times(s, s), p.m->make_times(c, c));
         return std::vector{p.m->make_equal(p.x, p.num(0)), p.lt(p.num(99, 100), sum)};
       },
       1},
      {"x = 1, sin(x) / sin(pi/2 - x) >= 1",
       [](Problem& p) {
         const Term_* c = p.m->make_sin(p.m->make_plus(p.m->make_times(p.num(1, 2), p.m->make_pi()),
                                                       p.m->make_times(p.num(-1), p.x)));
         const Term_* tan = p.m->make_divide(p.m->make_sin(p.x), c);
         return std::vector{p.m->make_equal(p.x, p.num(1)), p.m->make_leq(p.num(1), tan)};
       },
       1},
      {"x = 1, sin(x) / sin(pi/2 - x) < 3/2",
       [](Problem& p) {
         const Term_* c = p.m->make_sin(p.m->make_plus(p.m->make_times(p.num(1, 2), p.m->make_pi()),
                                                       p.m->make_times(p.num(-1), p.x)));
         const Term_* tan = p.m->make_divide(p.m->make_sin(p.x), c);
         return std::vector{p.m->make_equal(p.x, p.num(1)), p.lt(tan, p.num(3, 2))};
       },
       0},
      // Two tangents, each quotient's value at a zero divisor a free
      // function of its dividend: tan 0 = 0, tan 1 = 1.557.
      {"x = 0, y = 1, tan x < 1, tan y >= 1",
       [](Problem& p) {
         return std::vector{p.m->make_equal(p.x, p.num(0)), p.m->make_equal(p.y, p.num(1)),
                            p.lt(tan_of(p, p.x), p.num(1)),
                            p.m->make_leq(p.num(1), tan_of(p, p.y))};
       },
       1},
      {"x = 0, y = 1, tan x < 1, tan y < 1",
       [](Problem& p) {
         return std::vector{p.m->make_equal(p.x, p.num(0)), p.m->make_equal(p.y, p.num(1)),
                            p.lt(tan_of(p, p.x), p.num(1)), p.lt(tan_of(p, p.y), p.num(1))};
       },
       0},
      // tan(log 2) = 0.832: the refinement near log 2 makes atoms the
      // search decides either way.
      {"x = 1, tan(log(x + 1)) >= 1/2",
       [](Problem& p) {
         const Term_* l = p.m->make_log(p.m->make_plus(p.x, p.num(1)));
         return std::vector{p.m->make_equal(p.x, p.num(1)),
                            p.m->make_leq(p.num(1, 2), tan_of(p, l))};
       },
       1},
      {"x = 1, tan(log(x + 1)) >= 9/10",
       [](Problem& p) {
         const Term_* l = p.m->make_log(p.m->make_plus(p.x, p.num(1)));
         return std::vector{p.m->make_equal(p.x, p.num(1)),
                            p.m->make_leq(p.num(9, 10), tan_of(p, l))};
       },
       0},
      // Near the bound only the reading at the true values decides it.
      {"x = 1, tan(log(x + 1)) < 83/100",
       [](Problem& p) {
         const Term_* l = p.m->make_log(p.m->make_plus(p.x, p.num(1)));
         return std::vector{p.m->make_equal(p.x, p.num(1)), p.lt(tan_of(p, l), p.num(83, 100))};
       },
       0},
      // log(2 + sin(1/2 + pi)) = 0.41909: the encoding's exp(log y) = y over
      // a sine is y itself, not two overlapping enclosures.
      {"x = 1/2, log(2 + sin(x + pi)) > 0.4188",
       [](Problem& p) {
         const Term_* l = p.m->make_log(
             p.m->make_plus(p.num(2), p.m->make_sin(p.m->make_plus(p.x, p.m->make_pi()))));
         return std::vector{p.m->make_equal(p.x, p.num(1, 2)), p.lt(p.num(4188, 10000), l)};
       },
       1},
      {"x = 1/2, log(2 + sin(x + pi)) > 0.4194",
       [](Problem& p) {
         const Term_* l = p.m->make_log(
             p.m->make_plus(p.num(2), p.m->make_sin(p.m->make_plus(p.x, p.m->make_pi()))));
         return std::vector{p.m->make_equal(p.x, p.num(1, 2)), p.lt(p.num(4194, 10000), l)};
       },
       0},
      // The sine at a multiple n of pi/2 is exactly 0, 1 or -1, which pi's
      // enclosure cannot show: here n pi/2 + k log(x + 1) with log 1 = 0.
      {"x = 0, sin(pi/2 - log(x + 1)) >= 1",
       [](Problem& p) { return quarter_turn(p, QNumber(1, 2), -1, 1, true); }, 1},
      {"x = 0, sin(log(x + 1) - 3pi/2) >= 1",
       [](Problem& p) { return quarter_turn(p, QNumber(-3, 2), 1, 1, true); }, 1},
      {"x = 0, sin(3pi/2 + log(x + 1)) <= -1",
       [](Problem& p) { return quarter_turn(p, QNumber(3, 2), 1, -1, false); }, 1},
      {"x = 0, sin(pi + log(x + 1)) >= 0",
       [](Problem& p) { return quarter_turn(p, QNumber(1), 1, 0, true); }, 1},
      {"x = 0, sin(pi + log(x + 1)) <= 0",
       [](Problem& p) { return quarter_turn(p, QNumber(1), 1, 0, false); }, 1},
  };
  // Proofs change none of the answers: every lemma has its proof.
  for (const auto& c : cases) {
    for (const bool proofs : {false, true}) {
      Problem p(1, proofs);
      for (const Term_* f : c.build(p)) p.env.assert_formula(f);
      EXPECT_EQ(p.env.check(), c.answer) << c.name << (proofs ? " with proofs" : "");
      // No model holds the true values: a sat answer is the inner check's.
      if (c.answer == 1) {
        EXPECT_NE(p.stat("trans_num_sat_checks"), "0") << c.name;
      }
      const brox::Symbol* shift = p.na->transcendental().get_shift_symbol();
      for (const auto& clause : p.lemmas.clauses) {
        std::ostringstream text;
        for (brox::TheoryLit l : clause) {
          text << " " << (l.negative() ? "!" : "") << brox::outterm(p.m, l.atom());
        }
        EXPECT_EQ(falsified(p.m, clause, shift), "") << c.name << ":" << text.str();
      }
      expect_shape_checks_sampled(p, c.name);
    }
  }
}

// Products whose factors are transcendental terms: once the satisfiability
// check fixes x and y, exp(c)·exp(c) or exp(c)·pi is a product of values
// only their enclosures bound, which linear arithmetic alone cannot decide.
// Each sat case names a witness.
TEST(NtaSolver, ProductsOfTranscendentalTerms) {
  using Build = std::function<std::vector<const Term_*>(Problem&)>;
  auto sq = [](Problem& p, const Term_* t) { return p.m->make_times(t, t); };
  const struct {
    const char* name;
    Build build;
    int answer;
  } cases[] = {
      // x = 1: e^2 > 7.38.
      {"exp(x)^2 > 5, x < 2",
       [&](Problem& p) {
         return std::vector{p.lt(p.num(5), sq(p, p.m->make_exp(p.x))), p.lt(p.x, p.num(2))};
       },
       1},
      {"x = 1, exp(x)^2 > 7",
       [&](Problem& p) {
         return std::vector{p.m->make_equal(p.x, p.num(1)),
                            p.lt(p.num(7), sq(p, p.m->make_exp(p.x)))};
       },
       1},
      {"x = y = 1, exp(x)·exp(y) > 3",
       [](Problem& p) {
         return std::vector{
             p.m->make_equal(p.x, p.num(1)), p.m->make_equal(p.y, p.num(1)),
             p.lt(p.num(3), p.m->make_times(p.m->make_exp(p.x), p.m->make_exp(p.y)))};
       },
       1},
      // x = 0.
      {"exp(x)·pi > 3, x < 1",
       [](Problem& p) {
         return std::vector{p.lt(p.num(3), p.m->make_times(p.m->make_exp(p.x), p.m->make_pi())),
                            p.lt(p.x, p.num(1))};
       },
       1},
      // x = -16/5, past -pi: sin(x) > 0. The window holds both ends of a
      // period: the search must reach the models beyond -pi.
      {"exp(x)·sin(x) > -1/50, -333/100 < x < -147/50",
       [](Problem& p) {
         return std::vector{
             p.lt(p.num(-1, 50), p.m->make_times(p.m->make_exp(p.x), p.m->make_sin(p.x))),
             p.lt(p.num(-333, 100), p.x), p.lt(p.x, p.num(-147, 50))};
       },
       1},
      // x = 3/2: 1.5·e^1.5 > 6.7.
      {"x·exp(x) > 3, x < 2",
       [](Problem& p) {
         return std::vector{p.lt(p.num(3), p.m->make_times(p.x, p.m->make_exp(p.x))),
                            p.lt(p.x, p.num(2))};
       },
       1},
      // e^1.6 < 4.96.
      {"exp(x)^2 > 5, x < 4/5",
       [&](Problem& p) {
         return std::vector{p.lt(p.num(5), sq(p, p.m->make_exp(p.x))), p.lt(p.x, p.num(4, 5))};
       },
       0},
      {"exp(x)^2 < 2, x > 1/2",
       [&](Problem& p) {
         return std::vector{p.lt(sq(p, p.m->make_exp(p.x)), p.num(2)), p.lt(p.num(1, 2), p.x)};
       },
       0},
      {"exp(x)·exp(y) < 1, x > 0, y > 0",
       [](Problem& p) {
         return std::vector{p.lt(p.m->make_times(p.m->make_exp(p.x), p.m->make_exp(p.y)), p.num(1)),
                            p.lt(p.num(0), p.x), p.lt(p.num(0), p.y)};
       },
       0},
      {"exp(x)·pi < 3, x > 0",
       [](Problem& p) {
         return std::vector{p.lt(p.m->make_times(p.m->make_exp(p.x), p.m->make_pi()), p.num(3)),
                            p.lt(p.num(0), p.x)};
       },
       0},
      {"sin(x)^2 > 1",
       [&](Problem& p) { return std::vector{p.lt(p.num(1), sq(p, p.m->make_sin(p.x)))}; }, 0},
  };
  for (const auto& c : cases) {
    Problem p;
    for (const Term_* f : c.build(p)) p.env.assert_formula(f);
    EXPECT_EQ(p.env.check(), c.answer) << c.name;
    // The witnesses above are irrational points for the linear model: a
    // sat answer must be the inner check's.
    if (c.answer == 1) {
      EXPECT_NE(p.stat("trans_num_sat_checks"), "0") << c.name;
    }
    const brox::Symbol* shift = p.na->transcendental().get_shift_symbol();
    for (const auto& clause : p.lemmas.clauses) {
      EXPECT_EQ(falsified(p.m, clause, shift), "") << c.name;
    }
    expect_shape_checks_sampled(p, c.name);
  }
}

// The sampling check itself must see a lemma that is slightly wrong.
TEST(NtaSolver, SamplingCatchesAWrongLemma) {
  Problem p;
  brox::TermManager* m = p.m;
  const brox::Symbol* shift = p.na->transcendental().get_shift_symbol();
  const Term_* s = m->make_term(shift, {p.x});
  const Term_* e = m->make_exp(p.x);
  const Term_* sine = m->make_sin(s);
  auto lit = [](const Term_* atom) { return brox::TheoryLit(atom); };
  // exp(x) >= x + 1, and sin(s) <= s for s > 0.
  const brox::na::Clause tangent{lit(m->make_leq(m->make_plus(p.x, p.num(1)), e))};
  const brox::na::Clause sine_below{lit(m->make_leq(s, p.num(0))), lit(m->make_leq(sine, s))};
  EXPECT_EQ(falsified(m, tangent, shift), "");
  EXPECT_EQ(falsified(m, sine_below, shift), "");
  // The same lines moved by a hundredth.
  const brox::na::Clause high{lit(m->make_leq(m->make_plus(p.x, p.num(101, 100)), e))};
  const brox::na::Clause steep{lit(m->make_leq(s, p.num(0))),
                               lit(m->make_leq(sine, m->make_times(p.num(99, 100), s)))};
  EXPECT_NE(falsified(m, high, shift), "");
  EXPECT_NE(falsified(m, steep, shift), "");
}

// A point fact holds where its equalities set its variables and its last
// literal is certified true there; a false literal, a variable left free,
// a free value (log 0, a quotient by 0) or an equality that is not negated
// is refused. tan(log 2) = 0.8306.
TEST(NtaSolver, PointFactsAreReadAtTheTrueValues) {
  Problem p;
  brox::TermManager* m = p.m;
  const Term_* x1 = m->make_equal(p.x, p.num(1));
  const Term_* y0 = m->make_equal(p.y, p.num(0));
  const Term_* tan_log2 = tan_of(p, m->make_log(p.num(2)));
  const Term_* tan_log_x1 = tan_of(p, m->make_log(m->make_plus(p.x, p.num(1))));
  const Term_* log_y = m->make_log(p.y);
  auto pos = [](const Term_* atom) { return brox::TheoryLit(atom); };
  auto neg = [](const Term_* atom) { return brox::TheoryLit(atom, true); };
  const struct {
    const char* name;
    brox::na::Clause clause;
    bool holds;
  } cases[] = {
      {"tan(log 2) < 0.84", {neg(m->make_leq(p.num(84, 100), tan_log2))}, true},
      {"tan(log 2) >= 0.84", {pos(m->make_leq(p.num(84, 100), tan_log2))}, false},
      {"x = 1 -> tan(log(x + 1)) < 0.84",
       {neg(x1), neg(m->make_leq(p.num(84, 100), tan_log_x1))},
       true},
      {"tan(log(x + 1)) < 0.84 <- x = 1",
       {neg(m->make_leq(p.num(84, 100), tan_log_x1)), neg(x1)},
       true},
      {"x = 1 -> tan(log(x + 1)) < 0.83",
       {neg(x1), neg(m->make_leq(p.num(83, 100), tan_log_x1))},
       false},
      {"tan(log(x + 1)) < 0.84", {neg(m->make_leq(p.num(84, 100), tan_log_x1))}, false},
      {"x = 1 or tan(log(x + 1)) < 0.84",
       {pos(x1), neg(m->make_leq(p.num(84, 100), tan_log_x1))},
       false},
      {"y = 0 -> log y <= 0", {neg(y0), pos(m->make_leq(log_y, p.num(0)))}, false},
      {"y = 0 -> 1 / y <= 5",
       {neg(y0), pos(m->make_leq(m->make_divide(p.num(1), p.y), p.num(5)))},
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(brox::na::point_fact_holds(m, c.clause), c.holds) << c.name;
  }
}

// Tangents and secants of exp, sin and products, in the forms the solver
// writes them, are confirmed by their shape; each moved off its curve (a
// wrong point, a wrong slope, a side that ends past the curve's bend) is
// refused. The sine's argument is the solver's reduction s of x, read as
// lying in [-pi, pi).
TEST(NtaSolver, CurveAndProductLemmasAreCheckedByTheirShape) {
  Problem p;
  brox::TermManager* m = p.m;
  const brox::Symbol* shift = p.na->transcendental().get_shift_symbol();
  const Term_* s = m->make_term(shift, {p.x});
  const Term_* e = m->make_exp(p.x);
  const Term_* sine = m->make_sin(s);
  const Term_* sin_x = m->make_sin(p.x);
  const Term_* pi = m->make_pi();
  const Term_* minus_pi = m->make_times(p.num(-1), pi);
  auto pos = [](const Term_* atom) { return brox::TheoryLit(atom); };
  auto neg = [](const Term_* atom) { return brox::TheoryLit(atom, true); };
  auto line = [&](const Term_* u, const Term_* k, const Term_* c) {
    return m->make_plus(m->make_times(k, u), c);
  };
  auto xy = m->make_times(p.x, p.y);
  auto yy = m->make_times(p.y, p.y);
  // 225x - 26 exp(x) < K, the solver's tangent of exp near log(225/26)
  // with its 24-digit K; the line's top is 225·(log(225/26) - 1) =
  // 260.550869.
  const Term_* k24 =
      m->make_number(QNumber(mpq_class("807926378296880098489558/3100597748060163154335")));
  const Term_* exp_line =
      m->make_plus(m->make_times(p.num(225), p.x), m->make_times(p.num(-26), e));
  const struct {
    const char* name;
    brox::na::Clause clause;
    bool product;
    bool holds;
  } cases[] = {
      {"exp(x) >= x + 1", {pos(m->make_leq(line(p.x, p.num(1), p.num(1)), e))}, false, true},
      {"exp(x) > x + 1", {neg(m->make_leq(e, line(p.x, p.num(1), p.num(1))))}, false, false},
      {"exp(x) >= x + 101/100",
       {pos(m->make_leq(line(p.x, p.num(1), p.num(101, 100)), e))},
       false,
       false},
      {"exp(x) > 2718/1000 x",
       {neg(m->make_leq(e, line(p.x, p.num(2718, 1000), p.num(0))))},
       false,
       true},
      {"exp(x) > 2719/1000 x (slope past e)",
       {neg(m->make_leq(e, line(p.x, p.num(2719, 1000), p.num(0))))},
       false,
       false},
      {"225x - 26 exp(x) < K", {neg(m->make_leq(k24, exp_line))}, false, true},
      {"225x - 26 exp(x) < 260.5509",
       {neg(m->make_leq(p.num(2605509, 10000), exp_line))},
       false,
       true},
      {"225x - 26 exp(x) < 260.5508",
       {neg(m->make_leq(p.num(2605508, 10000), exp_line))},
       false,
       false},
      {"0 < x < 1 -> exp(x) < 1 + 1719/1000 x",
       {pos(m->make_leq(p.x, p.num(0))), pos(m->make_leq(p.num(1), p.x)),
        neg(m->make_leq(line(p.x, p.num(1719, 1000), p.num(1)), e))},
       false,
       true},
      {"0 <= x < 1 -> exp(x) < 1 + 1719/1000 x (meets it at 0)",
       {neg(m->make_leq(p.num(0), p.x)), pos(m->make_leq(p.num(1), p.x)),
        neg(m->make_leq(line(p.x, p.num(1719, 1000), p.num(1)), e))},
       false,
       false},
      {"0 < x < 1 -> exp(x) < 1 + 1718/1000 x (below exp(1))",
       {pos(m->make_leq(p.x, p.num(0))), pos(m->make_leq(p.num(1), p.x)),
        neg(m->make_leq(line(p.x, p.num(1718, 1000), p.num(1)), e))},
       false,
       false},
      // sin 1/2 = 0.47943, sin 1 = 0.84147: the chord through (1/2, 0.479)
      // and (1, 0.841) lies below sine; through (1/2, 0.480) it does not.
      {"1/2 <= s <= 1 -> sin s > 724/1000 s + 117/1000",
       {neg(m->make_leq(p.num(1, 2), s)), neg(m->make_leq(s, p.num(1))),
        neg(m->make_leq(sine, line(s, p.num(724, 1000), p.num(117, 1000))))},
       false,
       true},
      {"1/2 <= s <= 1 -> sin s > 722/1000 s + 119/1000",
       {neg(m->make_leq(p.num(1, 2), s)), neg(m->make_leq(s, p.num(1))),
        neg(m->make_leq(sine, line(s, p.num(722, 1000), p.num(119, 1000))))},
       false,
       false},
      {"-1 <= s <= -1/2 -> sin s < 724/1000 s - 117/1000",
       {neg(m->make_leq(p.num(-1), s)), neg(m->make_leq(s, p.num(-1, 2))),
        neg(m->make_leq(line(s, p.num(724, 1000), p.num(-117, 1000)), sine))},
       false,
       true},
      // Past pi sine bends the other way: the chord from (3, 0.141) to
      // (4, -0.757) is above it near 3.
      {"3 <= s <= 4 -> sin s > chord (past pi)",
       {neg(m->make_leq(p.num(3), s)), neg(m->make_leq(s, p.num(4))),
        neg(m->make_leq(sine, line(s, p.num(-898, 1000), p.num(2835, 1000))))},
       false,
       false},
      // The solver's tangent of sine over its reduction s, drawn with no
      // bound on s: it holds for s >= -pi (by 0.0009 at s = -3.0005, by
      // 0.0018 at -pi) and fails below; 0.002 higher it fails at -pi.
      {"9359 s + 9453 sin s > K",
       {neg(m->make_leq(
           m->make_plus(m->make_times(p.num(9359), s), m->make_times(p.num(9453), sine)),
           p.num(-53926214, 1833)))},
       false,
       true},
      {"9359 s + 9453 sin s > K + 19",
       {neg(m->make_leq(
           m->make_plus(m->make_times(p.num(9359), s), m->make_times(p.num(9453), sine)),
           p.num(-53926214 + 19 * 1833, 1833)))},
       false,
       false},
      {"s >= pi - 4e-17 -> sin s < 0 (the range's last sliver)",
       {neg(m->make_leq(m->make_number(QNumber(mpq_class("31415926535897932/10000000000000000"))),
                        s)),
        neg(m->make_leq(p.num(0), sine))},
       false,
       false},
      // Sign lemmas with pi's multiples for ends, decided exactly at them.
      {"-pi < s < 0 -> sin s < 0",
       {pos(m->make_leq(s, minus_pi)), pos(m->make_leq(p.num(0), s)),
        neg(m->make_leq(p.num(0), sine))},
       false,
       true},
      {"-pi < s < 0 -> sin s > 0 (wrong sign)",
       {pos(m->make_leq(s, minus_pi)), pos(m->make_leq(p.num(0), s)),
        neg(m->make_leq(sine, p.num(0)))},
       false,
       false},
      {"-pi <= s < 0 -> sin s < 0 (meets 0 at -pi)",
       {neg(m->make_leq(minus_pi, s)), pos(m->make_leq(p.num(0), s)),
        neg(m->make_leq(p.num(0), sine))},
       false,
       false},
      {"-pi < s < 1/10 -> sin s < 0 (past 0)",
       {pos(m->make_leq(s, minus_pi)), pos(m->make_leq(p.num(1, 10), s)),
        neg(m->make_leq(p.num(0), sine))},
       false,
       false},
      {"s <= -pi -> sin s >= 0 (s is -pi)",
       {neg(m->make_leq(s, minus_pi)), pos(m->make_leq(p.num(0), sine))},
       false,
       true},
      {"s >= 0 -> sin s >= 0 (s below pi)",
       {neg(m->make_leq(p.num(0), s)), pos(m->make_leq(p.num(0), sine))},
       false,
       true},
      {"pi < x < 2pi - 1/10 -> sin x < 0",
       {pos(m->make_leq(p.x, pi)),
        pos(m->make_leq(m->make_plus(m->make_times(p.num(2), pi), p.num(-1, 10)), p.x)),
        neg(m->make_leq(p.num(0), sin_x))},
       false,
       true},
      {"pi < x < 2pi + 1/10 -> sin x < 0 (past 2pi)",
       {pos(m->make_leq(p.x, pi)),
        pos(m->make_leq(m->make_plus(m->make_times(p.num(2), pi), p.num(1, 10)), p.x)),
        neg(m->make_leq(p.num(0), sin_x))},
       false,
       false},
      {"x <= -pi -> sin x >= 0 (x unreduced)",
       {neg(m->make_leq(p.x, minus_pi)), pos(m->make_leq(p.num(0), sin_x))},
       false,
       false},
      {"-pi < x < 0 -> sin(x + pi) > 0",
       {pos(m->make_leq(p.x, minus_pi)), pos(m->make_leq(p.num(0), p.x)),
        neg(m->make_leq(m->make_sin(m->make_plus(p.x, pi)), p.num(0)))},
       false,
       true},
      {"-pi < x < 0 -> sin(x + pi) < 0 (wrong sign)",
       {pos(m->make_leq(p.x, minus_pi)), pos(m->make_leq(p.num(0), p.x)),
        neg(m->make_leq(p.num(0), m->make_sin(m->make_plus(p.x, pi))))},
       false,
       false},
      {"x > 1, y < 2 -> x·y < 2x + y - 2",
       {pos(m->make_leq(p.x, p.num(1))), pos(m->make_leq(p.num(2), p.y)),
        neg(m->make_leq(m->make_plus(m->make_plus(m->make_times(p.num(2), p.x), p.y), p.num(-2)),
                        xy))},
       true,
       true},
      {"x > 1, y < 2 -> x·y > 2x + y - 2 (the plane's other side)",
       {pos(m->make_leq(p.x, p.num(1))), pos(m->make_leq(p.num(2), p.y)),
        neg(m->make_leq(xy,
                        m->make_plus(m->make_plus(m->make_times(p.num(2), p.x), p.y), p.num(-2))))},
       true,
       false},
      {"x >= 1, y <= 2 -> x·y < 2x + y - 2 (meets it at the corner)",
       {neg(m->make_leq(p.num(1), p.x)), neg(m->make_leq(p.y, p.num(2))),
        neg(m->make_leq(m->make_plus(m->make_plus(m->make_times(p.num(2), p.x), p.y), p.num(-2)),
                        xy))},
       true,
       false},
      {"x > 1, y < 2 -> x·y < 19/10 x + y - 19/10 (wrong point)",
       {pos(m->make_leq(p.x, p.num(1))), pos(m->make_leq(p.num(2), p.y)),
        neg(m->make_leq(
            m->make_plus(m->make_plus(m->make_times(p.num(19, 10), p.x), p.y), p.num(-19, 10)),
            xy))},
       true,
       false},
      {"x = 2 -> x·y = 2y",
       {neg(m->make_equal(p.x, p.num(2))), pos(m->make_equal(xy, m->make_times(p.num(2), p.y)))},
       true,
       true},
      {"x = 2 -> x·y = 3y",
       {neg(m->make_equal(p.x, p.num(2))), pos(m->make_equal(xy, m->make_times(p.num(3), p.y)))},
       true,
       false},
      {"x > -2 -> x·x > -21/5 x - 22/5",
       {pos(m->make_leq(p.x, p.num(-2))),
        neg(m->make_leq(m->make_times(p.x, p.x), line(p.x, p.num(-21, 5), p.num(-22, 5))))},
       true,
       true},
      {"x > -23/10 -> x·x > -21/5 x - 22/5",
       {pos(m->make_leq(p.x, p.num(-23, 10))),
        neg(m->make_leq(m->make_times(p.x, p.x), line(p.x, p.num(-21, 5), p.num(-22, 5))))},
       true,
       false},
      {"y·y < 4, x > -2 -> 4x - 2 y·y - x·(y·y) > -8",
       {pos(m->make_leq(p.num(4), yy)), pos(m->make_leq(p.x, p.num(-2))),
        neg(m->make_leq(
            m->make_plus(m->make_plus(m->make_times(p.num(4), p.x), m->make_times(p.num(-2), yy)),
                         m->make_times(p.num(-1), m->make_times(p.x, yy))),
            p.num(-8)))},
       true,
       true},
  };
  brox::na::CurveLemmaChecker curves;
  for (const auto& c : cases) {
    const bool holds =
        c.product ? brox::na::product_lemma_holds(m, c.clause) : curves.holds(m, c.clause, shift);
    EXPECT_EQ(holds, c.holds) << c.name;
    // A lemma confirmed must hold at every sampled point.
    if (holds) {
      EXPECT_EQ(falsified(m, c.clause, shift), "") << c.name;
    }
  }
}

}  // namespace

namespace {

// A transcendental solver of its own over an environment's term manager and
// linear solver, reading a model given as a table.
struct Standalone {
  Standalone()
      : env(config, false),
        m(env.get_term_manager()),
        model(m),
        nta(&config.theory.na, m, &logger,
            static_cast<brox::LaSolverInterface*>(env.get_theory_manager()->get_tsolver("la")),
            &model) {
    x = m->make_constant(m->make_symbol("x", m->rat_type));
    y = m->make_constant(m->make_symbol("y", m->rat_type));
  }
  const Term_* num(int64_t n, int64_t d = 1) { return m->make_number(QNumber(n, d)); }
  const NtaSolver::TermInfo* info(const Term_* t) const {
    auto it = nta.tracked().find(t);
    return it == nta.tracked().end() ? nullptr : &it->second;
  }
  std::string stat(const std::string& name) const {
    for (const auto& [key, value] : nta.get_stats()) {
      if (key == name) return value;
    }
    return "absent";
  }
  brox::Configuration config;
  brox::Environment env;
  brox::TermManager* m;
  brox::Logger logger;
  brox::na::test::TableModel model;
  NtaSolver nta;
  const Term_* x;
  const Term_* y;
  brox::na::LemmaList lemmas;
};

TEST(NtaSolver, TracksTheTermsOfToldAtoms) {
  Standalone f;
  brox::TermManager* m = f.m;
  const Term_* e = m->make_exp(f.x);
  const Term_* sine = m->make_sin(e);
  const Term_* pi = m->make_pi();
  const Term_* atom = m->make_leq(sine, f.num(1, 2));
  f.nta.tell_atom(atom);
  f.nta.tell_atom(atom);
  ASSERT_NE(f.info(sine), nullptr);
  ASSERT_NE(f.info(e), nullptr);
  ASSERT_NE(f.info(pi), nullptr);
  EXPECT_EQ(f.nta.tracked().size(), 3u);
  EXPECT_EQ(f.info(sine)->refcount, 2);
  // exp(x) occurs only under the sine.
  EXPECT_FALSE(f.info(e)->top_level);
  EXPECT_TRUE(f.info(sine)->top_level);
  const Term_* shifted = f.info(sine)->shifted;
  ASSERT_NE(shifted, nullptr);
  EXPECT_EQ(shifted->get_symbol(), m->sin_symbol);
  EXPECT_EQ(shifted->get_child(0)->get_symbol(), f.nta.get_shift_symbol());
  EXPECT_EQ(shifted->get_child(0)->get_child(0), e);
  EXPECT_EQ(f.stat("trans_num_sin_terms"), "1");
  EXPECT_EQ(f.stat("trans_num_exp_terms"), "1");

  // The shifted sine is tracked once an atom holds it, and not counted.
  f.nta.tell_atom(m->make_leq(shifted, f.num(0)));
  EXPECT_EQ(f.stat("trans_num_sin_terms"), "1");
  f.nta.retract_atom(m->make_leq(shifted, f.num(0)));

  f.nta.retract_atom(atom);
  EXPECT_EQ(f.info(sine)->refcount, 1);
  const Term_* on_pi = m->make_leq(pi, f.num(4));
  f.nta.tell_atom(on_pi);
  f.nta.retract_atom(atom);
  // pi stays while an atom holds it, not for the sine that went.
  EXPECT_EQ(f.nta.tracked().size(), 1u);
  ASSERT_NE(f.info(pi), nullptr);
  // Retracting what was never told changes nothing.
  f.nta.retract_atom(m->make_leq(m->make_exp(f.y), f.num(0)));
  EXPECT_EQ(f.nta.tracked().size(), 1u);
  EXPECT_EQ(f.info(pi)->refcount, 1);
  EXPECT_TRUE(f.nta.needed());
  // With the last holder pi goes too, its precision with it: a scope
  // popped and pushed again starts as the first one did.
  f.nta.retract_atom(on_pi);
  EXPECT_TRUE(f.nta.tracked().empty());

  Standalone off;
  off.config.theory.na.nta_enabled = false;
  off.nta.tell_atom(off.m->make_leq(off.m->make_exp(off.x), off.num(0)));
  EXPECT_TRUE(off.nta.tracked().empty());
  EXPECT_FALSE(off.nta.needed());
}

TEST(NtaSolver, EnclosuresAtTheModelPoint) {
  Standalone f;
  brox::TermManager* m = f.m;
  brox::na::RationalApproximator approx;
  brox::na::PowerSeriesApproximator series(approx);
  const Term_* s = m->make_term(f.nta.get_shift_symbol(), {f.x});
  const Term_* e = m->make_exp(f.x);
  const Term_* sine = m->make_sin(s);
  const auto [pl, ph] = series.machin_pi_bounds(2);
  const QNumber inside = (pl + ph) / QNumber(2);
  const QNumber c = series.maclaurin_sin_bounds(pl, 2).first;
  const struct {
    const Term_* term;
    QNumber x;
    unsigned precision;
    Bounds expected;
  } cases[] = {
      {e, 0, 1, {1, 1}},
      {e, 0, 7, {1, 1}},
      {e, 1, 3, series.maclaurin_exp_bounds(1, 3)},
      {sine, 0, 2, {0, 0}},
      {sine, QNumber(1, 2), 2, series.maclaurin_sin_bounds(QNumber(1, 2), 2)},
      {sine, 4, 2, {-2, 2}},
      {sine, ph, 2, {-2, 2}},
      {sine, inside, 2, {0, c}},
      {sine, inside.neg(), 2, {c.neg(), 0}},
      {m->make_pi(), 0, 2, {pl, ph}},
  };
  for (const auto& k : cases) {
    f.model.values = {{f.x, k.x}, {s, k.x}};
    EXPECT_EQ(f.nta.get_cur_bounds(k.term, k.precision), k.expected)
        << brox::outterm(m, k.term) << " at " << k.x;
  }
  const Bounds at1 = series.maclaurin_exp_bounds(1, 3);
  EXPECT_LT(at1.first.to_mpq().get_d(), std::exp(1.0));
  EXPECT_GT(at1.second.to_mpq().get_d(), std::exp(1.0));
  EXPECT_LT((at1.second - at1.first).to_mpq().get_d(), 1e-3);
}

// exp(x) at x = 0 meets its exact enclosure: nothing to refine at any
// precision.
TEST(NtaSolver, PassesWithoutLemmas) {
  Standalone f;
  const Term_* e = f.m->make_exp(f.x);
  f.nta.tell_atom(f.m->make_leq(e, f.num(3)));
  f.model.values = {{f.x, 0}, {e, 1}};
  EXPECT_TRUE(f.nta.check(false, {}, f.lemmas, nullptr));
  EXPECT_TRUE(f.lemmas.empty());
  EXPECT_EQ(f.info(e)->precision, 5u);
  EXPECT_EQ(f.stat("trans_num_axiom_checks"), "1");
  // Without the satisfiability check a full check gives up at the limit,
  // neither refuting nor confirming the model.
  f.config.theory.na.nta_sat_mode = 0;
  EXPECT_FALSE(f.nta.check(true, {}, f.lemmas, nullptr));
  EXPECT_TRUE(f.lemmas.empty());
  EXPECT_EQ(f.info(e)->precision, NtaSolver::max_precision);
  EXPECT_EQ(f.stat("trans_num_sat_checks"), "0");
  // A violated exact enclosure is refined.
  f.model.values[e] = QNumber(3, 2);
  EXPECT_TRUE(f.nta.check(false, {}, f.lemmas, nullptr));
  EXPECT_FALSE(f.lemmas.empty());
}

// Read at the true values of the model's point (x = 1/2, exp(1/2) is
// 1.6487...), the problem's literal exp(x) <= 3 holds and exp(x) <= 8/5
// does not: as the problem's literal it refutes the point, as one of an
// atom only lemmas hold it says nothing about the problem.
TEST(NtaSolver, TheModelPointReadsTheProblemsLiterals) {
  const struct {
    const char* name;
    int test;  // -1 none, 0 the second atom is a lemma's, 1 both are the problem's
    bool holds;
  } cases[] = {
      {"without a test", -1, false},
      {"lemma atom", 0, true},
      {"problem atom", 1, false},
  };
  for (const auto& c : cases) {
    Standalone f;
    const Term_* e = f.m->make_exp(f.x);
    const Term_* problem = f.m->make_leq(e, f.num(3));
    const Term_* lemma = f.m->make_leq(e, f.num(8, 5));
    f.nta.tell_atom(problem);
    f.nta.tell_atom(lemma);
    f.model.values = {{f.x, QNumber(1, 2)}, {e, QNumber(3, 2)}};
    if (c.test >= 0) {
      f.nta.set_problem_atoms([&](const Term_* a) { return c.test == 1 || a != lemma; });
    }
    const std::vector<brox::TheoryLit> trail{brox::TheoryLit(problem), brox::TheoryLit(lemma)};
    EXPECT_EQ(f.nta.check_sat(trail, nullptr, nullptr, true), c.holds) << c.name;
  }
}

// Counts the tangent attempts; vetoes every lemma.
struct Veto : brox::na::AxiomsFilter {
  bool filter(const Term_*) override { return ++single, true; }
  bool filter(const Term_*, const Term_*) override { return true; }
  bool filter(const Term_*, const Term_*, const Term_*) override { return true; }
  const brox::Symbol* get_shift_symbol() override { return nullptr; }
  int single = 0;
};

TEST(NtaSolver, TangentPoints) {
  Standalone f;
  const Term_* e = f.m->make_exp(f.x);
  f.nta.tell_atom(f.m->make_leq(e, f.num(3)));
  f.model.values = {{f.x, QNumber(1, 3)}, {e, 1}};
  Veto veto;
  f.nta.set_axioms_filter(&veto);
  // Orders 3 to 8, then the exact point.
  EXPECT_EQ(f.nta.get_tangent_lemmas(e, *f.info(e), f.lemmas, nullptr), 0u);
  EXPECT_EQ(veto.single, 7);
  veto.single = 0;
  f.config.theory.na.nta_rat_approx_limit = 0;
  EXPECT_EQ(f.nta.get_tangent_lemmas(e, *f.info(e), f.lemmas, nullptr), 0u);
  EXPECT_EQ(veto.single, 1);
  f.nta.set_axioms_filter(nullptr);
  EXPECT_EQ(f.nta.get_tangent_lemmas(e, *f.info(e), f.lemmas, nullptr), 1u);
}

// The interval ends of the secants made, as (lower, upper) atoms.
bool has_atom(const brox::na::LemmaList& lemmas, const Term_* atom) {
  for (const auto& c : lemmas) {
    for (brox::TheoryLit l : c) {
      if (l.atom() == atom) return true;
    }
  }
  return false;
}

TEST(NtaSolver, SecantPoints) {
  Standalone f;
  brox::TermManager* m = f.m;
  const Term_* e = m->make_exp(f.x);
  f.nta.tell_atom(m->make_leq(e, f.num(3)));
  // Above the curve at 2: secants over [0, 2] and [2, 4].
  f.model.values = {{f.x, 2}, {e, 8}};
  EXPECT_EQ(f.nta.get_secant_lemmas(e, *f.info(e), f.lemmas, nullptr), 2u);
  EXPECT_TRUE(has_atom(f.lemmas, m->make_leq(f.x, f.num(0))));
  EXPECT_TRUE(has_atom(f.lemmas, m->make_leq(f.x, f.num(4))));
  // At 3 the known points 2 and 4 are the neighbours.
  f.lemmas.clear();
  f.model.values = {{f.x, 3}, {e, 30}};
  EXPECT_EQ(f.nta.get_secant_lemmas(e, *f.info(e), f.lemmas, nullptr), 2u);
  EXPECT_TRUE(has_atom(f.lemmas, m->make_leq(f.num(2), f.x)));
  EXPECT_TRUE(has_atom(f.lemmas, m->make_leq(f.x, f.num(4))));
  EXPECT_FALSE(has_atom(f.lemmas, m->make_leq(f.x, f.num(9))));
  // The points go with the term: told again, as after a pop and a push of
  // the same scope, it starts from the defaults 0 and 9 as the first time.
  f.nta.retract_atom(m->make_leq(e, f.num(3)));
  f.nta.tell_atom(m->make_leq(e, f.num(3)));
  f.lemmas.clear();
  EXPECT_EQ(f.nta.get_secant_lemmas(e, *f.info(e), f.lemmas, nullptr), 2u);
  EXPECT_TRUE(has_atom(f.lemmas, m->make_leq(f.x, f.num(9))));
  EXPECT_FALSE(has_atom(f.lemmas, m->make_leq(f.num(2), f.x)));

  // Below 0: [-1, -1/2] and [-1/2, 0].
  const Term_* ey = m->make_exp(f.y);
  f.nta.tell_atom(m->make_leq(ey, f.num(3)));
  f.lemmas.clear();
  f.model.values = {{f.y, QNumber(-1, 2)}, {ey, 1}};
  EXPECT_EQ(f.nta.get_secant_lemmas(ey, *f.info(ey), f.lemmas, nullptr), 2u);
  EXPECT_TRUE(has_atom(f.lemmas, m->make_leq(f.num(-1), f.y)));
  EXPECT_TRUE(has_atom(f.lemmas, m->make_leq(f.num(0), f.y)));

  // A shifted sine has no secant at 0.
  const Term_* sine = m->make_sin(m->make_term(f.nta.get_shift_symbol(), {f.x}));
  f.nta.tell_atom(m->make_leq(sine, f.num(3)));
  f.model.values = {{f.x, 0}, {sine, 1}};
  f.lemmas.clear();
  EXPECT_EQ(f.nta.get_secant_lemmas(sine, *f.info(sine), f.lemmas, nullptr), 0u);
}

// At x = 2457/1000 the convergents of orders 3 and 4 are 27/11 below x and
// 86/35 above it. Only the secant on x's side of the shortened point
// excludes the model; the one on the other side is made beside it, so that
// the next model does not step just across the point, except exp's to the
// right, whose default end 729/121 or beyond makes it almost no bound near
// the point.
TEST(NtaSolver, SecantsOnBothSidesOfAShortenedPoint) {
  const struct {
    bool exp;
    int order;
    uint64_t made;
    bool left;
    bool right;
  } cases[] = {
      {true, 3, 2, true, true},
      {true, 4, 1, true, false},
      {false, 3, 2, true, true},
      {false, 4, 2, true, true},
  };
  for (const auto& c : cases) {
    Standalone f;
    brox::TermManager* m = f.m;
    f.config.theory.na.nta_rat_approx = c.order;
    const Term_* arg = c.exp ? f.x : m->make_term(f.nta.get_shift_symbol(), {f.x});
    const Term_* t = c.exp ? m->make_exp(f.x) : m->make_sin(arg);
    f.nta.tell_atom(m->make_leq(t, f.num(3)));
    // Far above exp and far below sine, which is concave there.
    f.model.values = {{arg, QNumber(2457, 1000)}, {t, c.exp ? 100 : 0}};
    EXPECT_EQ(f.nta.get_secant_lemmas(t, *f.info(t), f.lemmas, nullptr), c.made)
        << c.exp << " " << c.order;
    const Term_* p = c.order == 3 ? f.num(27, 11) : f.num(86, 35);
    EXPECT_EQ(has_atom(f.lemmas, m->make_leq(arg, p)), c.left) << c.exp << " " << c.order;
    EXPECT_EQ(has_atom(f.lemmas, m->make_leq(p, arg)), c.right) << c.exp << " " << c.order;
  }
}

// A value that misses its enclosure by less than the enclosure's width is
// cut through the enclosure's bound, which lies as far from the true value:
// the term's precision rises with the lemma (and pi's with a sine's), as it
// would never rise after a pass without one. A far miss keeps it.
TEST(NtaSolver, PrecisionRisesWithALemmaForACloseMiss) {
  const struct {
    bool sine;
    // The miss below the enclosure, in halves of its width.
    int64_t half_widths;
    uint32_t precision;
  } cases[] = {
      {false, 1, 2},
      {false, 20, 1},
      {true, 1, 2},
      {true, 20, 1},
  };
  for (const auto& c : cases) {
    Standalone f;
    brox::TermManager* m = f.m;
    const Term_* pi = m->make_pi();
    const Term_* arg = c.sine ? m->make_term(f.nta.get_shift_symbol(), {f.x}) : f.x;
    const Term_* t = c.sine ? m->make_sin(arg) : m->make_exp(f.x);
    f.nta.tell_atom(m->make_leq(t, f.num(3)));
    ASSERT_EQ(f.info(t)->precision, 1u);
    f.model.values = {{arg, QNumber(1, 2)}, {pi, QNumber(355, 113)}};
    const auto [lo, hi] = f.nta.get_cur_bounds(t, 1);
    f.model.values[t] = lo - (hi - lo) * QNumber(c.half_widths, 2);
    EXPECT_TRUE(f.nta.check(false, {}, f.lemmas, nullptr));
    EXPECT_FALSE(f.lemmas.empty()) << c.sine << " " << c.half_widths;
    EXPECT_EQ(f.info(t)->precision, c.precision) << c.sine << " " << c.half_widths;
    if (c.sine) {
      EXPECT_EQ(f.info(pi)->precision, c.precision) << c.half_widths;
    }
  }
}

// sin(x) = sin(s) for s the shift of x; the model meets every lemma but
// the one tying s to x in its period.
TEST(NtaSolver, ShiftLemmaPeriodIndex) {
  Standalone f;
  brox::TermManager* m = f.m;
  const Term_* sine = m->make_sin(f.x);
  const Term_* pi = m->make_pi();
  f.nta.tell_atom(m->make_leq(sine, f.num(3)));
  const Term_* shifted = f.info(sine)->shifted;
  const Term_* s = shifted->get_child(0);
  const struct {
    QNumber x;
    QNumber pi;
    bool lemma;
    QNumber reduced;
  } cases[] = {
      {7, QNumber(22, 7), true, QNumber(5, 7)},
      {-4, QNumber(22, 7), true, QNumber(16, 7)},
      // No period index without a positive value of pi.
      {7, 0, false, 0},
  };
  for (const auto& c : cases) {
    f.lemmas.clear();
    f.model.values = {{f.x, c.x}, {pi, c.pi}, {s, 0}, {sine, 0}, {shifted, 0}};
    const uint64_t k = f.nta.get_basic_lemmas(sine, *f.info(sine), {}, f.lemmas, nullptr);
    ASSERT_EQ(k, c.lemma ? 1u : 0u) << c.x << " " << c.pi;
    if (!c.lemma) continue;
    // The clause's positive equality is s = x - 2n·pi: it holds with s at
    // the reduced value, and only there.
    bool found = false;
    for (brox::TheoryLit l : f.lemmas[0]) {
      const Term_* a = l.atom();
      if (l.negative() || a->get_symbol() == m->rat_leq_symbol) continue;
      found = true;
      for (const QNumber& at : {c.reduced, c.reduced + QNumber(1)}) {
        f.model.values[s] = at;
        EXPECT_EQ(
            f.model.cmp_model(a->get_child(0), a->get_child(1), brox::la::LinearTerm::EQ, false),
            brox::na::truth(at == c.reduced))
            << c.x << " " << at;
      }
    }
    EXPECT_TRUE(found) << c.x;
  }
}

}  // namespace

namespace {

// A shift lemma pins its equality for the check of its scope only: after
// the pop the solver no longer takes it for one of its own.
TEST(NtaSolver, PinnedShiftEqualitiesGoWithTheirScope) {
  Problem p;
  p.env.push_backtrack_point();
  p.env.assert_formula(p.lt(p.num(6), p.x));
  p.env.assert_formula(p.lt(p.x, p.num(7)));
  p.env.assert_formula(p.lt(p.num(1, 2), p.m->make_sin(p.x)));
  p.env.check();
  const NtaSolver& nta = p.na->transcendental();
  std::vector<brox::na::Clause> pinned;
  for (const auto& c : p.lemmas.clauses) {
    if (nta.pins_shift(c)) pinned.push_back(c);
  }
  ASSERT_FALSE(pinned.empty());
  p.env.pop_backtrack_point();
  for (const auto& c : pinned) EXPECT_FALSE(nta.pins_shift(c));
}

// The atoms the refinement of exp x makes are the lemmas' alone until the
// problem names one, by an assertion or an assumption: from then on its
// literals are the problem's too.
TEST(NtaSolver, LemmaAtomsUntilTheProblemNamesThem) {
  for (const bool assume : {false, true}) {
    Problem p;
    // exp x > 1/2: a model point below log 1/2 = -0.69... is refined.
    const Term_* user = p.lt(p.num(1, 2), p.m->make_exp(p.x));
    p.env.assert_formula(p.lt(p.num(-1), p.x));
    p.env.assert_formula(p.lt(p.x, p.num(-1, 2)));
    p.env.assert_formula(user);
    ASSERT_EQ(p.env.check(), 1);
    brox::TheoryManager* tm = p.env.get_theory_manager();
    brox::DpllSolver* dpll = p.env.get_dpll();
    EXPECT_FALSE(tm->lemma_only_atom(user->get_child(0)));
    const Term_* made = nullptr;
    for (int32_t v = 0; v < dpll->next_var() && made == nullptr; ++v) {
      const Term_* t = dpll->proxy_term(v);
      if (t != nullptr && tm->lemma_only_atom(t)) made = t;
    }
    ASSERT_NE(made, nullptr);
    // Whatever the answer: the problem holds the atom during the check.
    if (assume) {
      p.env.check_with_assumptions({brox::TheoryLit(made)});
    } else {
      p.env.assert_formula(p.m->make_or(made, p.lt(p.x, p.num(0))));
      p.env.check();
    }
    EXPECT_FALSE(tm->lemma_only_atom(made))
        << brox::outterm(p.m, made) << (assume ? " assumed" : "");
  }
}

// x = 0 and exp(x) = 1 meet the exact enclosure at every precision: with
// the satisfiability check off nothing confirms the model, and the check
// gives up with an unknown answer rather than sat.
TEST(NtaSolver, AModelNothingConfirmsIsUnknown) {
  for (int mode : {1, 0}) {
    Problem p(mode);
    p.env.assert_formula(p.m->make_equal(p.x, p.num(0)));
    p.env.assert_formula(p.m->make_equal(p.m->make_exp(p.x), p.num(1)));
    EXPECT_EQ(p.env.check(), mode == 1 ? 1 : -1) << "nta_sat_mode " << mode;
  }
}

// Satisfiable only at irrational points (x = ln 3, x + y = ln 2, x = pi/6):
// refinement converges on them without end, and no enclosure confirms an
// equality of a transcendental value, so the check must stop at its limit:
// unknown.
TEST(NtaSolver, IrrationalSolutionsAreNeverRefuted) {
  using Build = std::function<std::vector<const Term_*>(Problem&)>;
  const struct {
    const char* name;
    Build build;
  } cases[] = {
      {"exp(x) = 3",
       [](Problem& p) { return std::vector{p.m->make_equal(p.m->make_exp(p.x), p.num(3))}; }},
      {"exp(x) * exp(y) = 2, x > y",
       [](Problem& p) {
         return std::vector{
             p.m->make_equal(p.m->make_times(p.m->make_exp(p.x), p.m->make_exp(p.y)), p.num(2)),
             p.lt(p.y, p.x)};
       }},
      {"sin(x) = 1/2, 0 < x < 1",
       [](Problem& p) {
         return std::vector{p.m->make_equal(p.m->make_sin(p.x), p.num(1, 2)), p.lt(p.num(0), p.x),
                            p.lt(p.x, p.num(1))};
       }},
  };
  for (const auto& c : cases) {
    Problem p;
    for (const Term_* f : c.build(p)) p.env.assert_formula(f);
    EXPECT_EQ(p.env.check(), -1) << c.name;
  }
}

}  // namespace
