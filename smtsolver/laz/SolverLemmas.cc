// Branch-and-bound lemmas: on a violated variable, or extended lemmas from
// the constraints that are tight at the current vertex (a cut when they
// have no common integer solution, or a split of one tight constraint).
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/ConstraintMapper.h"
#include "smtsolver/la/DNumber.h"
#include "smtsolver/la/Solver.h"
#include "smtsolver/laz/Solver.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::laz {

// Turns the constraint "terms op k" into the integer equation of its tightest boundary. For x/2 +
// y/3 < 1, m is 6, the terms become 3x + 2y, r goes from 6 to 5, and the result is 3x + 2y - 5 =
// 0. Stepping a strict bound by one is valid only because the scaled sum is integral, so the terms
// must be over integer variables.
void Solver::close_boundary(Equation* e, int32_t op, const QNumber& k) {
  QNumber m(1);
  for (const la::Equation::VarCoeff& c : e->terms()) m = lcm(m, c.coeff.get_den());
  if (!(m == QNumber(1))) e->mult(m);
  QNumber r = k * m;
  if (op == la::LinearTerm::LT) r -= QNumber(1);
  if (op == la::LinearTerm::GT) r += QNumber(1);
  r = r.neg();
  const QNumber d = r.get_den();
  // A bound that is still fractional scales the terms once more: 2x <= 3/2 gives r = -3/2, hence
  // 4x - 3 = 0. The constant is added last so that neither scaling applies to it a second time.
  if (!(d == QNumber(1))) {
    e->mult(d);
    r = r.get_num();
  }
  e->add_const(r);
}

// Null means the constraint has no usable boundary: it is a disequality, has no variables, or
// mentions a non-integer variable. Null is cached as well, so a rejected id is not examined again.
// The cache keeps the pointer that callers receive, so they must not delete it.
Equation* Solver::get_equation(int id) {
  auto cached = equation_cache.find(id);
  if (cached != equation_cache.end()) return cached->second;
  const la::LinearTerm& t = linear_term(id);
  Equation* e = nullptr;
  if (t.op_ != la::LinearTerm::NEQ && !t.coeffs_.empty()) {
    e = new Equation();
    for (const la::Equation::VarCoeff& c : t.coeffs_.terms()) {
      if (!is_int_var(c.var)) {
        delete e;
        e = nullptr;
        break;
      }
      e->add_var(c.coeff, c.var);
    }
    if (e != nullptr) close_boundary(e, t.op_, t.constant_);
  }
  equation_cache[id] = e;
  return e;
}

bool Solver::eval_to_zero(la::Solver* simplex, const Equation& e) {
  // Choice: a variable the simplex has no value for contributes zero.
  la::DNumber sum(e.get_const(), 0);
  for (const la::Equation::VarCoeff& t : e.terms()) {
    la::DNumber v;
    if (simplex->get_abstract_value(t.var, v)) sum += v * t.coeff;
  }
  // Both parts must vanish: a value that is off by only an infinitesimal delta is not on the
  // boundary.
  return sum.value().is_zero() && sum.delta().is_zero();
}

// Collects the constraints whose boundary equation is zero at the current vertex, and sets alpha,
// the coefficient limit for cuts. The map stores pointers into extra for constraints that
// get_equation rejects, so extra must outlive the use of defining_constraints.
void Solver::identify_defining_constraints(la::Solver* simplex,
                                           hsh::HashMap<int, Equation>* extra) {
  defining_system.reset();
  defining_constraints.clear();
  alpha = QNumber(0);
  int64_t n = 0;
  for (int c : stack_constraints(simplex)) {
    Equation* e = get_equation(c);
    if (e == nullptr && extra != nullptr) {
      auto it = extra->find(c);
      if (it != extra->end()) e = &it->second;
    }
    if (e == nullptr || bb_constraints.contains(c)) continue;
    // Constraints introduced by extended lemmas may still be defining, but they do not raise
    // alpha, so earlier lemmas cannot loosen the limit for later ones.
    if (!extended_bb_constraints.contains(c)) {
      ++n;
      for (const la::Equation::VarCoeff& t : e->terms()) {
        if (alpha < abs(t.coeff)) alpha = abs(t.coeff);
      }
    }
    if (eval_to_zero(simplex, *e)) {
      defining_constraints[c] = e;
      log(4) << "found defining constraint: " << c << ", eq: " << *e << endlog;
    }
  }
  // With two counted constraints and a largest coefficient of 3, alpha is 3 * 200 = 600. With none
  // counted it is 0, and good_unsat_proof then rejects a cut that has a nonzero coefficient.
  alpha *= QNumber(100 * n);
  log(4) << "alpha = " << alpha << " (on " << n << " constraints)" << endlog;
}

bool Solver::defining_constraints_infeasible() {
  for (const auto& [c, e] : defining_constraints) {
    for (const la::Equation::VarCoeff& t : e->terms()) provider_.withdraw(t.var);
    // A failed add_equation is reported as "not infeasible", so true is returned only after
    // check() has refuted the complete system.
    if (!defining_system.add_equation(c, *e)) return false;
  }
  return !defining_system.check();
}

// Needs the system just refuted by defining_constraints_infeasible. It sums the proof's equations,
// each times its multiplier, into cut, and accepts the cut if no coefficient exceeds alpha once
// divided by the gcd. cut and cut_gcd stay set for the clause builder.
bool Solver::good_unsat_proof() {
  unsat_proof_ids.clear();
  std::vector<QNumber> q;
  defining_system.get_unsat_proof(&unsat_proof_ids, &q);
  log(4) << "defining constraints infeasible, conflict of size " << unsat_proof_ids.size()
         << endlog;
  cut = Equation();
  for (size_t i = 0; i < unsat_proof_ids.size(); ++i) {
    cut.comb_with(*defining_constraints[unsat_proof_ids[i]], q[i]);
  }
  log(4) << "def_unsat_proof: " << cut << endlog;
  cut_gcd = QNumber(0);
  for (const la::Equation::VarCoeff& t : cut.terms()) cut_gcd = gcd(cut_gcd, t.coeff);
  const QNumber threshold = cut_gcd * alpha;
  log(4) << "threshold: " << threshold << endlog;
  for (const la::Equation::VarCoeff& t : cut.terms()) {
    if (threshold < abs(t.coeff)) return false;
  }
  return true;
}

// The constant of e is not part of the result, so callers must carry it into the bound. Variables
// without a term are skipped, and without from_zero the result is null when nothing is left to
// add.
const Term_* Solver::make_sum(const Equation& e, bool from_zero) {
  const Term_* sum = from_zero ? numeral(QNumber(0)) : nullptr;
  for (const la::Equation::VarCoeff& t : e.terms()) {
    const Term_* x = mapper_->term(t.var);
    if (x == nullptr) continue;
    const Term_* p = manager_->make_times(numeral(t.coeff), x);
    sum = sum == nullptr ? p : manager_->make_plus(sum, p);
  }
  return sum;
}

void Solver::build_branch_and_bound_clause_from_var() {
  log(4) << "building B&B clause from violated int var" << endlog;
  // The list must not be empty, since its size is the divisor here.
  const int x = non_integral_vars[draw() % non_integral_vars.size()];
  const Term_* t = get_term_for_var(x);
  log(4) << "found violated var: " << x << ", term: " << outterm(manager_, t) << endlog;
  la::DNumber value;
  simplex_->get_abstract_value(x, value);
  const QNumber f = value.floor();
  bb_clause.clear();
  // For a value of 5/2 the clause is t <= 2 or 3 <= t, which excludes the current value but no
  // integer.
  bb_clause.push_back(manager_->make_leq(t, numeral(f)));
  bb_clause.push_back(manager_->make_leq(numeral(f + 1), t));
  if ((draw() & 1) != 0) std::swap(bb_clause[0], bb_clause[1]);
  log(4) << "B&B clause is: " << outterm(manager_, bb_clause[0]) << " | "
         << outterm(manager_, bb_clause[1]) << endlog;
  bb_clause_extended = false;
  for (const Term_* a : bb_clause) {
    // Both polarities are registered, so identify_defining_constraints skips these constraints
    // whichever way the atom is assigned.
    bb_constraints.insert(mapper_->map_term(a, false, nullptr, false));
    bb_constraints.insert(mapper_->map_term(a, true, nullptr, false));
  }
  non_integral_vars.clear();
}

void Solver::build_branch_and_bound_clause_from_unsat_proof() {
  log(4) << "building B&B clause from unsat proof: " << cut << endlog;
  // Dividing by the gcd makes the coefficients coprime integers, so the sum is integral while the
  // constant may be fractional. From 4x + 6y - 3 comes 2x + 3y - 3/2, k is 1, and the clause is 2x
  // + 3y <= 1 or 2 <= 2x + 3y.
  cut.mult(cut_gcd.inv());
  const Term_* t = make_sum(cut, false);
  const QNumber k = cut.get_const().neg().floor();
  bb_clause.clear();
  bb_clause.push_back(manager_->make_leq(t, numeral(k)));
  bb_clause.push_back(manager_->make_leq(numeral(k + 1), t));
  log(4) << "B&B clause is: " << outterm(manager_, bb_clause[0]) << " | "
         << outterm(manager_, bb_clause[1]) << endlog;
  bb_clause_extended = true;
  for (const Term_* a : bb_clause) mark_extended_bb_constraint(a);
}

// Splits a randomly chosen tight inequality into "on the boundary" or "at least one step inside".
// For x + y < 5 the clause is not (x + y < 5), x + y = 4, or x + y <= 3. It returns false, leaving
// bb_clause as it was, when there is no candidate or the chosen one has no literal.
bool Solver::build_branch_and_bound_clause_from_defining_constraint() {
  log(4) << "building extended B&B clause from defining constraint" << endlog;
  std::vector<int> candidates;
  for (const auto& entry : defining_constraints) {
    // The form of a constraint over reals need not be integral.
    if (linear_term(entry.first).op_ != la::LinearTerm::EQ &&
        !mixed_boundaries.contains(entry.first)) {
      candidates.push_back(entry.first);
    }
  }
  if (candidates.empty()) return false;
  const int d = candidates[draw() % candidates.size()];
  const TheoryLit lit = mapper_->constraint_to_lit(d);
  if (lit.empty()) return false;
  const la::LinearTerm lt = linear_term(d);
  Equation lhs(lt.coeffs_);
  const Term_* t = make_sum(lhs, true);
  QNumber k = lt.constant_;
  const Term_* e = nullptr;
  const Term_* g = nullptr;
  switch (lt.op_) {
    case la::LinearTerm::LT:
      k -= QNumber(1);
      [[fallthrough]];
    case la::LinearTerm::LEQ:
      e = manager_->make_equal(t, numeral(k));
      g = manager_->make_leq(t, numeral(k - 1));
      break;
    case la::LinearTerm::GT:
      k += QNumber(1);
      [[fallthrough]];
    default:
      e = manager_->make_equal(t, numeral(k));
      g = manager_->make_leq(numeral(k + 1), t);
      break;
  }
  // This is the negation of the constraint's literal, which makes the split conditional on the
  // constraint being asserted.
  const Term_* l = lit.negative() ? lit.atom() : manager_->make_not(lit.atom());
  bb_clause.clear();
  bb_clause.assign({l, e, g});
  log(4) << "B&B clause is: " << outterm(manager_, l) << " | " << outterm(manager_, e) << " | "
         << outterm(manager_, g) << endlog;
  bb_clause_extended = true;
  mark_extended_bb_constraint(e);
  mark_extended_bb_constraint(g);
  non_integral_vars.clear();
  return true;
}

void Solver::mark_extended_bb_constraint(const Term_* atom) {
  // An atom that is already mapped belongs to an existing constraint and must keep counting
  // towards alpha. The test has to come before map_term, which would make it true.
  if (mapper_->is_mapped(atom)) return;
  extended_bb_constraints.insert(mapper_->map_term(atom, false, nullptr, false));
  extended_bb_constraints.insert(mapper_->map_term(atom, true, nullptr, false));
}

// A variable defined by an equation is expressed through the equation's other variables. Its own
// coefficient and the constant are not consulted, so the sum equals v only for an equation of the
// form rest - v = 0.
const Term_* Solver::get_term_for_var(int v) {
  if (!cmapper_->is_equation_var(v)) return mapper_->term(v);
  Equation rest;
  for (const la::Equation::VarCoeff& t : cmapper_->get_equation(v)->terms()) {
    if (t.var != v) rest.add_var(t.coeff, t.var);
  }
  return make_sum(rest, false);
}

}  // namespace brox::laz
