// Integer models: the main simplex's assignment, completed for the
// variables removed by equality elimination with their Diophantine values.
#include <cstdlib>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/la/DNumber.h"
#include "smtsolver/la/Solver.h"
#include "smtsolver/laz/Solver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::laz {

namespace {

// The bound is compared as a number with a zero delta part, so strict operators are decided
// exactly: 5 minus delta satisfies "< 5", while 5 does not. An operator outside the list counts as
// satisfied.
bool holds(const la::DNumber& sum, int32_t op, const QNumber& k) {
  const int c = cmp(sum, la::DNumber(k, 0));
  switch (op) {
    case la::LinearTerm::LT:
      return c < 0;
    case la::LinearTerm::LEQ:
      return c <= 0;
    case la::LinearTerm::EQ:
      return c == 0;
    case la::LinearTerm::NEQ:
      return c != 0;
    case la::LinearTerm::GEQ:
      return c >= 0;
    case la::LinearTerm::GT:
      return c > 0;
    default:
      return true;
  }
}

}  // namespace

// Reads a variable from whichever solver owns the current model: the simplex below internal_model,
// the internal search from there on. In the latter case a value computed by redundant_pass takes
// precedence. Abstract values lose their delta part here.
bool Solver::provider_value(int v, bool abstract, QNumber* out) {
  if (model_state < internal_model) {
    if (!abstract) return simplex_->get_value(v, *out);
    la::DNumber d;
    if (!simplex_->get_abstract_value(v, d)) return false;
    *out = d.value();
    return true;
  }
  const hsh::HashMap<int, QNumber>& red = abstract ? redundant_abstract_values : redundant_values;
  auto it = red.find(v);
  if (it != red.end()) {
    *out = it->second;
    return true;
  }
  if (!abstract) return internal_bb_get_value(v, out);
  la::DNumber d;
  if (!internal_bb_get_abstract_value(v, &d)) return false;
  *out = d.value();
  return true;
}

bool Solver::get_abstract_model_value(int var, la::DNumber* out) {
  Equation eq;
  if (!eliminated_by_solution() || !elimination_system.get_model_value(var, &eq)) {
    return model_state < internal_model ? simplex_->get_abstract_value(var, *out)
                                        : internal_bb_get_abstract_value(var, out);
  }
  // An eliminated variable is evaluated from its definition: with 2y + 1 and y = 3 the result is
  // 7. A variable without a value counts as zero.
  la::DNumber sum(eq.get_const(), 0);
  for (const la::Equation::VarCoeff& t : eq.terms()) {
    la::DNumber v;
    const bool ok = model_state < internal_model ? simplex_->get_abstract_value(t.var, v)
                                                 : internal_bb_get_abstract_value(t.var, &v);
    if (ok) sum += v * t.coeff;
  }
  *out = sum;
  return true;
}

// Gives values to variables whose constraints were dropped as redundant, using the internal
// search's values for the others. That model must therefore be in place before the call.
void Solver::redundant_pass(bool concrete) {
  hsh::HashMap<int, QNumber>& target = concrete ? redundant_values : redundant_abstract_values;
  target.clear();
  auto own_value = [&](int var, QNumber* x) {
    auto known = target.find(var);
    if (known != target.end()) {
      *x = known->second;
      return true;
    }
    if (concrete) return internal_bb_get_value(var, x);
    la::DNumber d;
    if (!internal_bb_get_abstract_value(var, &d)) return false;
    *x = d.value();
    return true;
  };
  // A redundant constraint left in its original form may be over an
  // eliminated variable, whose model value is its definition's (as
  // get_model_value reads it), not the internal search's stale one.
  auto read_value = [&](int var, QNumber* x) {
    Equation eq;
    if (!eliminated_by_solution() || !elimination_system.get_model_value(var, &eq)) {
      return own_value(var, x);
    }
    QNumber sum = eq.get_const();
    for (const la::Equation::VarCoeff& t : eq.terms()) {
      QNumber y;
      if (own_value(t.var, &y)) sum.self_addmul(t.coeff, y);
    }
    *x = sum;
    return true;
  };
  // Entries are processed last to first, and own_value looks in target first, so an entry sees the
  // values already chosen for entries after it in the list.
  for (size_t r = redundant_constraints.size(); r-- > 0;) {
    const auto& [signed_var, ids] = redundant_constraints[r];
    const int v = std::abs(signed_var);
    bool first = true;
    QNumber value;
    for (int c : ids) {
      const la::LinearTerm& t = linear_term(c);
      QNumber sum(0);
      for (const la::Equation::VarCoeff& e : t.coeffs_.terms()) {
        if (e.var == v) continue;
        QNumber x;
        if (read_value(e.var, &x)) sum.self_addmul(e.coeff, x);
      }
      // Solves the constraint for v. With 2v + y <= 7 and y = 2 the bound is 5/2.
      const QNumber bound = (t.constant_ - sum) / t.coeffs_.coeff(v);
      // A negative signed_var marks lower bounds: the candidate is the next integer strictly above
      // the bound, and the largest one wins. Otherwise the bounds are upper ones, rounded down,
      // and the smallest wins. A bound of 5/2 gives 3 in the first case and 2 in the second.
      const QNumber candidate = signed_var < 0 ? bound.floor() + 1 : bound.floor();
      if (first || (signed_var < 0 ? value < candidate : candidate < value)) value = candidate;
      first = false;
    }
    target[v] = value;
  }
}

bool Solver::diophantine_model_holds() {
  // The check below reads the elimination system's model, so it has to be built first.
  elimination_system.build_model();
  return diophantine_values_hold();
}

// Evaluates the constraints on the simplex's stack again, taking eliminated variables from their
// Diophantine definitions and the rest from the simplex. It fails on a violated constraint or on
// an integer variable whose definition yields a fraction.
bool Solver::diophantine_values_hold() {
  for (int c : stack_constraints(simplex_)) {
    const la::LinearTerm& t = linear_term(c);
    if (t.op_ == la::LinearTerm::NONE) continue;
    la::DNumber sum(0, 0);
    for (const la::Equation::VarCoeff& e : t.coeffs_.terms()) {
      la::DNumber v;
      Equation eq;
      if (elimination_system.get_model_value(e.var, &eq)) {
        v = la::DNumber(eq.get_const(), 0);
        for (const la::Equation::VarCoeff& f : eq.terms()) {
          la::DNumber w;
          if (simplex_->get_abstract_value(f.var, w)) v += w * f.coeff;
        }
        if (is_int_var(e.var) && !is_integral(v)) return false;
      } else if (!simplex_->get_abstract_value(e.var, v)) {
        continue;
      }
      sum += v * e.coeff;
    }
    if (!holds(sum, t.op_, t.constant_)) return false;
  }
  return true;
}

// Builds the concrete model for the current state. The simplex's own model needs no elimination
// values; the other states build those first, because substitution and later reads depend on them.
void Solver::build_model(const std::vector<la::Equation>& eqs) {
  if (model_state == no_model)
    throw Exception("unexpected call to laz::Solver::build_model()", true);
  if (model_state != simplex_model) elimination_system.build_model();
  if (model_state < internal_model) {
    simplex_->build_model(eqs);
    return;
  }
  // The internal solver receives a copy of the equations in which eliminated variables are
  // replaced by their definitions; the caller's equations stay unchanged.
  std::vector<la::Equation> rewritten = eqs;
  if (eliminated_by_solution()) {
    for (la::Equation& e : rewritten) elimination_system.apply_model(e);
  }
  bb_solver->build_model(rewritten);
  // Both maps are emptied because they describe the previous model. The concrete pass comes after
  // bb_solver->build_model, whose values it reads.
  redundant_values.clear();
  redundant_abstract_values.clear();
  redundant_pass(true);
}

// The sources are tried in a fixed order: the elimination definition, the simplex for a
// Diophantine model, the redundant values, then the internal search. A fractional value for an
// integer variable throws when it comes from a definition or from the internal search.
bool Solver::get_model_value(int var, QNumber* out) {
  if (model_state == no_model) {
    throw Exception("unexpected call to laz::Solver::get_model_value()", true);
  }
  if (model_state == simplex_model) return simplex_->get_value(var, *out);
  Equation eq;
  if (eliminated_by_solution() && elimination_system.get_model_value(var, &eq)) {
    QNumber sum = eq.get_const();
    for (const la::Equation::VarCoeff& t : eq.terms()) {
      QNumber v;
      if (provider_value(t.var, false, &v)) sum.self_addmul(t.coeff, v);
    }
    if (is_int_var(var) && !sum.is_integer()) throw Exception("non-integer model value", true);
    *out = sum;
    return true;
  }
  if (model_state == diophantine_model) return simplex_->get_value(var, *out);
  auto red = redundant_values.find(var);
  if (red != redundant_values.end()) {
    *out = red->second;
    return true;
  }
  if (internal_bb_get_value(var, out)) {
    if (is_int_var(var) && !out->is_integer()) throw Exception("non-integer model value", true);
    return true;
  }
  // A variable that the simplex tableau still knows but no source has valued is reported as zero;
  // false is left for variables the tableau does not hold either.
  if (simplex_->tableau().is_basic(var) || !simplex_->tableau().column(var).empty()) {
    *out = QNumber(0);
    return true;
  }
  return false;
}

void Solver::build_abstract_model(const hsh::HashSet<const Term_*>& interface_terms) {
  if (model_state == no_model) {
    throw Exception("unexpected call to laz::Solver::build_abstract_model()", true);
  }
  if (model_state != simplex_model) elimination_system.build_model();
  la::VarSet& ivars = simplex_->interface_vars();
  auto insert = [&](int v) {
    ivars.insert(v);
    if (model_state >= internal_model) bb_solver->interface_vars().insert(v);
  };
  for (const Term_* t : interface_terms) {
    const int var = mapper_->variable(t, true);
    if (var == 0) continue;
    Equation eq;
    if (eliminated_by_solution() && elimination_system.get_model_value(var, &eq)) {
      // An eliminated variable has no independent value to move, so the variables of its
      // definition become interface variables in its place.
      ivars.erase(var);
      ivars.compact();
      for (const la::Equation::VarCoeff& e : eq.terms()) insert(e.var);
    } else {
      insert(var);
    }
  }
  la::Solver* source = model_state < internal_model ? simplex_ : bb_solver;
  if (!source->interface_vars().empty()) {
    // The mutation is given two callbacks: which variables may take only integral values, and
    // whether the model still holds after a move.
    source->do_model_mutation([this](int x) { return must_stay_integral(x); },
                              [this, source] { return mutated_model_holds(source); });
    source->adjust_model_for_disequalities();
  }
  // This must follow the mutation, since the redundant values are derived from the internal
  // solver's final abstract values.
  if (model_state >= internal_model) redundant_pass(false);
}

bool Solver::must_stay_integral(int x) const {
  // The Diophantine values stand for the eliminated variables, except with
  // the simplex's own model, which is read for every variable.
  if (eliminated_by_solution() && elimination_system.has_substitution(x)) return false;
  return elimination_system.is_artificial_var(x, false) || is_int_var(x);
}

bool Solver::mutated_model_holds(la::Solver* source) {
  // A move keeps the simplex's bounds and its basic variables integral, but
  // variables the tableau set aside follow their rows unwatched, and with
  // Diophantine values the constraints over eliminated variables are met
  // by those values, not by the simplex's.
  source->clear_abstract_value_cache();
  if (model_state != internal_rounded_model) {
    for (const auto& entry : source->tableau().eliminated()) {
      const int v = entry.first;
      // An entry in the map is not enough: the tableau is asked again whether the variable is
      // eliminated now.
      if (!source->tableau().is_eliminated(v) || !must_stay_integral(v)) continue;
      la::DNumber d;
      if (source->get_abstract_value(v, d) && !is_integral(d)) return false;
    }
  }
  // The elimination model was already built by build_abstract_model, so only the values are
  // checked again.
  return model_state != diophantine_model || diophantine_values_hold();
}

// Also false when either variable has no value, so false alone does not prove that the two differ.
bool Solver::equal_in_model(int a, int b) {
  la::DNumber x, y;
  return get_abstract_model_value(a, &x) && get_abstract_model_value(b, &y) && x == y;
}

}  // namespace brox::laz
