// Equality elimination: the asserted integer equalities go into the
// incremental Diophantine system; every other integer constraint is
// rewritten over the variables left free, divided by its gcd and rounded
// (tightened), and the tightened constraints are tried in the simplex for
// the length of one call.
#include <algorithm>

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/ConstraintMapper.h"
#include "smtsolver/la/LaZProof.h"
#include "smtsolver/la/Solver.h"
#include "smtsolver/laz/Solver.h"

namespace brox::laz {

void Solver::record_equality_conflict() {
  conflict.clear();
  conflict_coefficients.clear();
  elimination_system.get_unsat_proof(&conflict,
                                     proof_generation ? &conflict_coefficients : nullptr);
  if (proof_generation) {
    proof::unref(conflict_proof);
    conflict_proof = new LaZEqSubProof(conflict, conflict_coefficients);
    conflict_proof_recorded = true;
  }
  ++num_equational_conflicts;
}

bool Solver::check_equalities() {
  if (model_state != no_model || !config_->laz_equality_elimination) return true;
  bool ok = elimination_system.check();
  if (!ok) record_equality_conflict();
  if (ok) {
    for (int c : stack_constraints(simplex_)) {
      if (linear_term(c).op_ != la::LinearTerm::EQ) continue;
      Equation* e = get_equation(c);
      if (e == nullptr || elimination_system.has_equation(c)) continue;
      elimination_popped = true;
      for (const la::Equation::VarCoeff& t : e->terms()) provider_.withdraw(t.var);
      ok = elimination_system.add_equation(c, *e);
      if (!ok) {
        record_equality_conflict();
        break;
      }
    }
  }
  if (ok) {
    ok = elimination_system.check();
    if (!ok) record_equality_conflict();
  }
  if (elimination_popped) {
    elimination_watermark = -1;
    substituted_constraints.clear();
  }
  elimination_popped = false;
  return ok;
}

lbool Solver::check_substitute_equalities(const hsh::HashSet<TheoryLit>& skipped, bool complete) {
  if (model_state != no_model) return l_True;
  std::vector<int> premises;
  std::vector<QNumber> multipliers;
  QNumber divisor;
  std::vector<int> to_push;
  bool walk_conflict = false;

  auto register_tightened = [&](int n, la::LinearTerm& t) {
    cmapper_->tell_constraint(simplex_, n, t, true, nullptr);
    // Derived: the core draws no implications from it.
    if (simplex_->has_constraint(n)) simplex_->set_never_deducible(n, true);
    to_push.push_back(n);
  };

  const std::vector<int> stack = stack_constraints(simplex_);
  for (int p = 0; p < static_cast<int>(stack.size()) && !walk_conflict; ++p) {
    const int c = stack[static_cast<size_t>(p)];
    if (skipped.contains(mapper_->constraint_to_lit(c))) {
      log(4) << "ignoring constraint: " << c << " (linear: " << linear_term(c) << ")" << endlog;
      continue;
    }
    if (p > elimination_watermark) {
      elimination_watermark = p;
      const la::LinearTerm& t = linear_term(c);
      Equation* ec = get_equation(c);
      if (t.op_ == la::LinearTerm::EQ || ec == nullptr) continue;
      Equation w;
      premises.clear();
      multipliers.clear();
      const bool changed = elimination_system.apply_substitution(
          *ec, &w, &premises, proof_generation ? &divisor : nullptr,
          proof_generation ? &multipliers : nullptr);
      if (!changed) {
        substituted_constraints.erase(c);
        continue;
      }
      premises.push_back(c);
      log(4) << "substitution: " << *ec << " --> " << w << endlog;
      la::LinearTerm tight;
      tight.op_ = t.op_;
      for (const la::Equation::VarCoeff& e : w.terms()) tight.coeffs_.add_var(e.coeff, e.var);
      const QNumber minus_k = w.get_const().neg();
      tight.constant_ = t.op_ == la::LinearTerm::GEQ && !minus_k.is_integer() ? minus_k.floor() + 1
                                                                              : minus_k.floor();
      if (tight.is_false()) {
        conflict = premises;
        tightening_premises[0] = premises;
        substituted_constraints[c] = 0;
        walk_conflict = true;
        break;
      }
      const int n = mapper_->new_constraint();
      constraint_linear_terms[n] = tight;
      tightening_premises[n] = premises;
      if (proof_generation) tightening_data[n] = {divisor, multipliers};
      if (!tight.is_true()) register_tightened(n, constraint_linear_terms[n]);
      substituted_constraints[c] = n;
      continue;
    }
    auto cached = substituted_constraints.find(c);
    if (cached == substituted_constraints.end()) continue;
    const int n = cached->second;
    if (n == 0) {
      // Choice: the conflict mark has no linear term; the log says so.
      log(4) << "substitution found in cache: " << linear_term(c) << " --> false" << endlog;
      conflict = tightening_premises[0];
      walk_conflict = true;
      break;
    }
    log(4) << "substitution found in cache: " << linear_term(c) << " --> " << linear_term(n)
           << endlog;
    if (!linear_term(n).is_true()) register_tightened(n, constraint_linear_terms[n]);
  }
  if (walk_conflict) {
    ++num_tightening_conflicts;
    log(4) << "conflict found while substituting equalities" << endlog;
    return l_False;
  }

  lbool result = l_Undef;
  size_t pushes = 0;
  // The tightened constraints live for this call only: implications drawn
  // from them would outlive them with reasons nobody can explain.
  const int deduction = simplex_->deduction_level();
  simplex_->set_deduction_level(0);
  for (int n : to_push) {
    ++pushes;
    if (simplex_->push_constraint(n) && simplex_->check(false)) continue;
    ++num_tightening_conflicts;
    std::vector<int> core;
    core.swap(simplex_->conflict_vector());
    if (proof_generation) {
      proof::unref(conflict_proof);
      conflict_proof = get_tightening_proof(simplex_->get_conflict_proof());
      conflict_proof_recorded = true;
    }
    conflict.clear();
    for (int id : core) {
      auto prem = tightening_premises.find(id);
      if (prem != tightening_premises.end() && id != 0) {
        conflict.insert(conflict.end(), prem->second.begin(), prem->second.end());
      } else {
        conflict.push_back(id);
      }
    }
    result = l_False;
    break;
  }
  for (size_t i = 0; i < pushes; ++i) simplex_->pop_constraint();
  simplex_->set_deduction_level(deduction);
  if (result == l_Undef && complete && !proof_generation && should_use_laz_equality_elimination() &&
      !check_pinned_forms(stack, skipped)) {
    ++num_tightening_conflicts;
    result = l_False;
  }
  // The search copies the asserted constraints with their tightened
  // counterparts itself, so it runs once the tightened ones are popped.
  if (result == l_Undef && complete && config_->laz_internal_branch_and_bound) {
    uint32_t limit = static_cast<uint32_t>(config_->laz_internal_branch_and_bound_limit);
    if (limit == 1) {
      limit = static_cast<uint32_t>(std::clamp<size_t>(cmapper_->get_all_vars().size(), 100, 1000));
    }
    const int r = internal_bb(skipped, limit);
    if (r > 0) {
      model_state = r == 1 ? internal_model : internal_rounded_model;
      result = l_True;
    } else if (r < 0) {
      ++num_internal_bb_conflicts;
      result = l_False;
    }
  }
  return result;
}

namespace {

// One side of an integer bound on a linear form, with the asserted
// constraints it follows from.
struct FormSide {
  bool set = false;
  QNumber bound;
  std::vector<int> premises;
};

struct FormBounds {
  FormSide lower;
  FormSide upper;
};

void append_unique(std::vector<int>& out, const std::vector<int>& in) {
  for (int c : in) {
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
}

}  // namespace

bool Solver::integer_form_bound(const Equation& w, bool upper, Equation* form, QNumber* bound,
                                bool* is_upper) {
  QNumber g(0);
  for (const la::Equation::VarCoeff& t : w.terms()) {
    if (!t.coeff.is_zero()) g = gcd(g, t.coeff);
  }
  if (g.is_zero()) return false;
  const bool flip = w.terms().front().coeff.sign() < 0;
  if (flip) g = g.neg();
  for (const la::Equation::VarCoeff& t : w.terms()) {
    if (!t.coeff.is_zero()) form->add_var(t.coeff / g, t.var);
  }
  const QNumber k = w.get_const().neg() / g;
  *is_upper = upper != flip;
  if (*is_upper) {
    *bound = k.floor();
  } else {
    *bound = k.is_integer() ? k : k.floor() + 1;
  }
  return true;
}

bool Solver::check_pinned_forms(const std::vector<int>& stack,
                                const hsh::HashSet<TheoryLit>& skipped) {
  // A form bounded above and below by the same number is an equality that
  // no asserted atom states: a congruence written as two bounds (the floor
  // encoding's k <= m·q - d <= k) left the equalities' system without it,
  // and branching on the unbounded variables of an integer-infeasible strip
  // never ended. Such equalities join the system for the length of this
  // call, the inequalities are rewritten with them again, and a form whose
  // bounds cross is a conflict.
  std::vector<int> pinned_ids;
  hsh::HashMap<int, std::vector<int>> pinned_premises;
  auto expand = [&](const std::vector<int>& ids, std::vector<int>& out) {
    for (int id : ids) {
      auto it = pinned_premises.find(id);
      if (it != pinned_premises.end()) {
        append_unique(out, it->second);
      } else {
        append_unique(out, {id});
      }
    }
  };
  bool ok = true;
  for (bool grew = true; grew && ok;) {
    grew = false;
    hsh::HashMap<Equation, FormBounds, Equation_hash_eq, Equation_hash_eq> forms;
    for (int c : stack) {
      if (skipped.contains(mapper_->constraint_to_lit(c))) continue;
      const la::LinearTerm& t = linear_term(c);
      if (t.op_ != la::LinearTerm::LEQ && t.op_ != la::LinearTerm::GEQ) continue;
      Equation* ec = get_equation(c);
      if (ec == nullptr || !constr_is_int(c)) continue;
      Equation w;
      std::vector<int> premises;
      auto cached = substituted_constraints.find(c);
      if (!pinned_ids.empty()) {
        std::vector<int> ids;
        elimination_system.apply_substitution(*ec, &w, &ids, nullptr, nullptr);
        expand(ids, premises);
        append_unique(premises, {c});
      } else if (cached == substituted_constraints.end()) {
        w = *ec;
        premises.push_back(c);
      } else {
        if (cached->second == 0) continue;
        const la::LinearTerm& tight = linear_term(cached->second);
        w = tight.coeffs_;
        w.add_const(tight.constant_.neg());
        premises = tightening_premises[cached->second];
      }
      Equation form;
      QNumber bound;
      bool upper = false;
      if (!integer_form_bound(w, t.op_ == la::LinearTerm::LEQ, &form, &bound, &upper)) continue;
      FormBounds& b = forms[form];
      FormSide& side = upper ? b.upper : b.lower;
      if (side.set && (upper ? !(bound < side.bound) : !(side.bound < bound))) continue;
      side.set = true;
      side.bound = bound;
      side.premises = std::move(premises);
    }
    for (auto& [form, b] : forms) {
      if (!b.lower.set || !b.upper.set || b.lower.bound < b.upper.bound) continue;
      std::vector<int> premises = b.lower.premises;
      append_unique(premises, b.upper.premises);
      if (b.upper.bound < b.lower.bound) {
        conflict = std::move(premises);
        ok = false;
        break;
      }
      Equation e = form;
      e.add_const(b.lower.bound.neg());
      const int n = mapper_->new_constraint();
      pinned_ids.push_back(n);
      pinned_premises[n] = std::move(premises);
      log(4) << "pinned form: " << e << endlog;
      grew = true;
      if (!elimination_system.add_equation(n, e)) {
        std::vector<int> ids;
        elimination_system.get_unsat_proof(&ids, nullptr);
        conflict.clear();
        expand(ids, conflict);
        ok = false;
        break;
      }
    }
  }
  for (size_t i = pinned_ids.size(); i-- > 0;) {
    elimination_system.pop_equation();
    mapper_->free_constraint(pinned_ids[i]);
  }
  return ok;
}

}  // namespace brox::laz
