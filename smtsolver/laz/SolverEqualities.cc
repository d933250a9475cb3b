// Equality elimination: the asserted integer equalities go into the
// incremental Diophantine system; every other integer constraint is
// rewritten over the variables left free, divided by its gcd and rounded
// (tightened), and the tightened constraints are tried in the simplex for
// the length of one call.
#include <algorithm>
#include <map>
#include <set>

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
    covered_constraints.clear();
  }
  elimination_popped = false;
  return ok;
}

const std::vector<int>* Solver::premises_of(int tightened) {
  auto listed = tightening_premises.find(tightened);
  if (listed != tightening_premises.end()) return &listed->second;
  auto unlisted = unlisted_premises.find(tightened);
  if (unlisted == unlisted_premises.end()) return nullptr;
  const int c = unlisted->second;
  unlisted_premises.erase(unlisted);
  return &(tightening_premises[tightened] = rewrite_premises(c));
}

bool Solver::is_covered(int c, const hsh::HashSet<TheoryLit>& skipped) const {
  auto by = covered_constraints.find(c);
  if (by == covered_constraints.end() || skipped.contains(mapper_->constraint_to_lit(by->second))) {
    return false;
  }
  auto cover = substituted_constraints.find(by->second);
  return cover != substituted_constraints.end() && cover->second > 0;
}

int Solver::reusable_tightened(int c, const la::LinearTerm& tight) const {
  if (proof_generation) return 0;
  auto last = last_tightened.find(c);
  if (last == last_tightened.end()) return 0;
  const int n = last->second;
  // Still the rewrite of c: a retracted id may be handed out again.
  auto unlisted = unlisted_premises.find(n);
  auto listed = tightening_premises.find(n);
  const bool of_c = unlisted != unlisted_premises.end()
                        ? unlisted->second == c
                        : listed != tightening_premises.end() && !listed->second.empty() &&
                              listed->second.back() == c;
  if (!of_c) return 0;
  auto term = constraint_linear_terms.find(n);
  if (term == constraint_linear_terms.end()) return 0;
  const la::LinearTerm& t = term->second;
  const bool same = t.op_ == tight.op_ && t.constant_ == tight.constant_ &&
                    Equation_hash_eq()(t.coeffs_, tight.coeffs_);
  return same ? n : 0;
}

std::vector<int> Solver::rewrite_premises(int c) {
  Equation w;
  std::vector<int> premises;
  elimination_system.apply_substitution(*get_equation(c), &w, &premises, nullptr, nullptr);
  premises.push_back(c);
  return premises;
}

const Solver::BoundForm& Solver::bound_form(int id) {
  auto cached = bound_forms.find(id);
  if (cached != bound_forms.end()) return cached->second;
  BoundForm f;
  const la::LinearTerm& t = linear_term(id);
  // Any variables: a bound implies the weaker ones on its form over the
  // rationals already. The caller keeps to integer constraints.
  const bool inequality = t.op_ == la::LinearTerm::LEQ || t.op_ == la::LinearTerm::GEQ;
  QNumber first(0);
  for (const la::Equation::VarCoeff& e : t.coeffs_.terms()) {
    if (!e.coeff.is_zero()) {
      first = e.coeff;
      break;
    }
  }
  if (inequality && !first.is_zero()) {
    const QNumber scale = first.inv();
    Equation form;
    for (const la::Equation::VarCoeff& e : t.coeffs_.terms()) {
      if (!e.coeff.is_zero()) form.add_var(e.coeff * scale, e.var);
    }
    // Numbered once: the checks compare forms at every call.
    auto known = bound_form_ids.find(form);
    f.form =
        known != bound_form_ids.end() ? known->second : static_cast<int>(bound_form_ids.size());
    if (known == bound_form_ids.end()) bound_form_ids[std::move(form)] = f.form;
    f.bound = t.constant_ * scale;
    f.upper = (t.op_ == la::LinearTerm::LEQ) == (first.sign() > 0);
    f.is_bound = true;
  }
  return bound_forms[id] = std::move(f);
}

hsh::HashSet<int> Solver::dominated_bounds(const std::vector<int>& stack,
                                           const hsh::HashSet<TheoryLit>& skipped) {
  // The rewrite each check reads for c: its tightened constraint, or c
  // itself when no eliminated variable occurs in it. Covered constraints
  // are left out by every check already.
  std::vector<std::pair<int, int>> read;
  for (int c : stack) {
    if (skipped.contains(mapper_->constraint_to_lit(c)) || is_covered(c, skipped)) continue;
    auto cached = substituted_constraints.find(c);
    if (cached != substituted_constraints.end() && cached->second == 0) continue;
    const int id = cached != substituted_constraints.end() ? cached->second : c;
    if (id == c && get_equation(c) == nullptr) continue;
    if (bound_form(id).is_bound) read.emplace_back(c, id);
  }
  hsh::HashMap<int, std::pair<QNumber, int>> best[2];
  for (const auto& [c, id] : read) {
    const BoundForm& f = bound_form(id);
    auto& side = best[f.upper ? 1 : 0];
    auto it = side.find(f.form);
    if (it == side.end()) {
      side[f.form] = {f.bound, c};
    } else if (f.upper ? f.bound < it->second.first : it->second.first < f.bound) {
      it->second = {f.bound, c};
    }
  }
  hsh::HashSet<int> dominated;
  for (const auto& [c, id] : read) {
    const BoundForm& f = bound_form(id);
    if (best[f.upper ? 1 : 0].find(f.form)->second.second != c) dominated.insert(c);
  }
  return dominated;
}

// A rewrite is lost when its constraint is popped or the system of
// equalities changes, and its tightened constraint is never pushed again:
// the constraint comes back with a rewrite of its own. Left told to the
// core until the pop that frees its id, each lost one kept its bound there
// and, for a form no other constraint has, a row of the tableau: on long
// incremental runs thousands of such rows went through every pivot. The
// id stays taken, with its term and premises; the bound goes, and so does
// the row once no bound is left on its variable and that variable is
// basic (taking it out of the basis first would move the others and the
// search with them); a later rewrite of the same form tells it again.
void Solver::retire_tightened() {
  std::vector<int> lost;
  if (!live_tightened.empty()) {
    hsh::HashSet<int> in_use;
    for (const auto& entry : substituted_constraints) in_use.insert(entry.second);
    for (int n : live_tightened) {
      if (!in_use.contains(n)) lost.push_back(n);
    }
    // Pushed ones stay (a check cut short between push and pop).
    if (!lost.empty()) {
      for (int c : stack_constraints(simplex_)) in_use.insert(c);
    }
    for (int n : lost) {
      if (in_use.contains(n)) continue;
      live_tightened.erase(n);
      if (!simplex_->has_constraint(n)) continue;
      simplex_->retract_bound(n);
      auto term = constraint_linear_terms.find(n);
      if (term == constraint_linear_terms.end()) continue;
      const int v = cmapper_->slack_var(term->second.coeffs_);
      if (v > 0) idle_slacks.insert(v);
    }
  }
  std::vector<int> gone;
  for (int v : idle_slacks) {
    // The number may have gone back to the mapper with its row at a pop.
    const int eq = cmapper_->is_equation_var(v) ? cmapper_->get_constraint(v) : 0;
    if (eq == 0 || !simplex_->has_equation(eq) || simplex_->has_bounds_on(v)) {
      gone.push_back(v);
    } else if (simplex_->tableau().is_basic(v)) {
      simplex_->retract_equation(eq, v);
      gone.push_back(v);
    }
  }
  for (int v : gone) idle_slacks.erase(v);
}

lbool Solver::check_substitute_equalities(const hsh::HashSet<TheoryLit>& skipped, bool complete) {
  if (model_state != no_model) return l_True;
  retire_tightened();
  std::vector<int> premises;
  std::vector<QNumber> multipliers;
  QNumber divisor;
  std::vector<int> to_push;
  bool walk_conflict = false;

  // The tightened constraints to push, with the constraint each rewrites;
  // registered with the core once the walk is over, without the dominated.
  std::vector<std::pair<int, int>> tightened;
  dominated_constraints.clear();

  // The tightest bound pushed so far per form and direction, with the
  // constraint it rewrites. A later constraint whose rewrite is no tighter
  // is covered by it: on a chain every bound of the chain's head rewrites
  // to the same form, and pushing them all made thousands of constraints
  // per check. The covering one is earlier on the stack, so it stays as
  // long as the covered one does.
  hsh::HashMap<Equation, std::pair<QNumber, int>, Equation_hash_eq, Equation_hash_eq> best[2];
  auto side_of = [](const la::LinearTerm& t) {
    return t.op_ == la::LinearTerm::GEQ ? 0 : t.op_ == la::LinearTerm::LEQ ? 1 : -1;
  };
  auto covering = [&](const la::LinearTerm& t) {
    const int side = side_of(t);
    if (side < 0 || proof_generation) return -1;
    auto it = best[side].find(t.coeffs_);
    if (it == best[side].end()) return -1;
    const QNumber& k = it->second.first;
    return (side == 0 ? !(k < t.constant_) : !(t.constant_ < k)) ? it->second.second : -1;
  };
  auto push_tightened = [&](int c, int n) {
    la::LinearTerm& t = constraint_linear_terms[n];
    if (t.is_true()) return;
    tightened.emplace_back(c, n);
    const int side = side_of(t);
    if (side >= 0 && covering(t) < 0) best[side][t.coeffs_] = {t.constant_, c};
  };
  // Rewrites c over the free variables; false on a rewrite that is false.
  auto rewrite = [&](int c) {
    const la::LinearTerm& t = linear_term(c);
    Equation* ec = get_equation(c);
    if (t.op_ == la::LinearTerm::EQ || ec == nullptr) return true;
    Equation w;
    premises.clear();
    multipliers.clear();
    // Without proofs the premises are listed only when asked for.
    const bool changed = elimination_system.apply_substitution(
        *ec, &w, proof_generation ? &premises : nullptr, proof_generation ? &divisor : nullptr,
        proof_generation ? &multipliers : nullptr);
    covered_constraints.erase(c);
    if (!changed) {
      substituted_constraints.erase(c);
      return true;
    }
    log(4) << "substitution: " << *ec << " --> " << w << endlog;
    la::LinearTerm tight;
    tight.op_ = t.op_;
    for (const la::Equation::VarCoeff& e : w.terms()) tight.coeffs_.add_var(e.coeff, e.var);
    tight.constant_ = w.get_const().neg();
    tight.round_for_integers();
    if (proof_generation) premises.push_back(c);
    if (tight.is_false()) {
      conflict = proof_generation ? premises : rewrite_premises(c);
      substituted_constraints[c] = 0;
      return false;
    }
    const int by = covering(tight);
    if (by >= 0) {
      log(4) << "substitution covered: " << t << " --> " << tight << endlog;
      substituted_constraints.erase(c);
      covered_constraints[c] = by;
      return true;
    }
    const int again = reusable_tightened(c, tight);
    if (again > 0) {
      // Read from the system as it is now, like those of a new one.
      tightening_premises.erase(again);
      unlisted_premises[again] = c;
      live_tightened.insert(again);
      substituted_constraints[c] = again;
      push_tightened(c, again);
      return true;
    }
    const int n = mapper_->new_constraint();
    constraint_linear_terms[n] = std::move(tight);
    if (proof_generation) {
      tightening_premises[n] = premises;
      tightening_data[n] = {divisor, multipliers};
    } else {
      unlisted_premises[n] = c;
      last_tightened[c] = n;
    }
    live_tightened.insert(n);
    substituted_constraints[c] = n;
    push_tightened(c, n);
    return true;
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
      walk_conflict = !rewrite(c);
      continue;
    }
    auto by = covered_constraints.find(c);
    if (by != covered_constraints.end()) {
      // Its cover is skipped in this call: it is rewritten on its own.
      if (!is_covered(c, skipped)) walk_conflict = !rewrite(c);
      continue;
    }
    auto cached = substituted_constraints.find(c);
    if (cached == substituted_constraints.end()) continue;
    const int n = cached->second;
    if (n == 0) {
      // Choice: the conflict mark has no linear term; the log says so.
      log(4) << "substitution found in cache: " << linear_term(c) << " --> false" << endlog;
      conflict = rewrite_premises(c);
      walk_conflict = true;
      break;
    }
    log(4) << "substitution found in cache: " << linear_term(c) << " --> " << linear_term(n)
           << endlog;
    push_tightened(c, n);
  }
  // A branch and bound that walks a variable one unit a lemma leaves a
  // bound per unit on the stack, each implied by the last: pushed, checked
  // and copied into the internal search at every call, they made each
  // check cost the length of the walk so far.
  if (!walk_conflict && !proof_generation) dominated_constraints = dominated_bounds(stack, skipped);
  for (const auto& [c, n] : tightened) {
    if (dominated_constraints.contains(c)) continue;
    cmapper_->tell_constraint(simplex_, n, constraint_linear_terms[n], true, nullptr);
    // Derived: the core draws no implications from it.
    if (simplex_->has_constraint(n)) simplex_->set_never_deducible(n, true);
    to_push.push_back(n);
  }
  std::vector<int> mixed;
  if (!walk_conflict && !proof_generation) {
    walk_conflict = !mixed_tightenings(stack, skipped, &mixed);
    for (int n : mixed) {
      if (simplex_->has_constraint(n)) simplex_->set_never_deducible(n, true);
      to_push.push_back(n);
    }
  }
  if (walk_conflict) {
    drop_mixed_tightenings(mixed);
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
  // One check for all of them: a check after each push cost a simplex
  // check per tightened constraint, thousands per call on long chains.
  // With proofs each push is checked, so a refutation uses only the first
  // tightened constraints it needs (smaller proofs and interpolants).
  bool consistent = true;
  for (int n : to_push) {
    ++pushes;
    consistent = simplex_->push_constraint(n) && (!proof_generation || simplex_->check(false));
    if (!consistent) break;
  }
  if (consistent && pushes > 0 && !proof_generation) consistent = simplex_->check(false);
  if (!consistent) {
    ++num_tightening_conflicts;
    if (proof_generation) {
      proof::unref(conflict_proof);
      conflict_proof = get_tightening_proof(simplex_->get_conflict_proof());
      conflict_proof_recorded = true;
    }
    take_simplex_conflict();
    result = l_False;
  }
  for (size_t i = 0; i < pushes; ++i) simplex_->pop_constraint();
  simplex_->set_deduction_level(deduction);
  // The search runs with the pinned forms' equalities: without them a
  // congruence that only two bounds state (a quotient by a large constant)
  // left the search branching one unit at a time along a strip whose
  // integer points lie a multiple of the constant away.
  const bool search = result == l_Undef && complete && config_->laz_internal_branch_and_bound;
  if (result == l_Undef && complete && !proof_generation && should_use_laz_equality_elimination() &&
      !check_pinned_forms(stack, skipped, mixed, search)) {
    ++num_tightening_conflicts;
    result = l_False;
  }
  // The search copies the asserted constraints with their tightened
  // counterparts itself, so it runs once the tightened ones are popped.
  if (result == l_Undef && search) {
    // Released however the search ends (a termination test may throw).
    struct Held {
      Solver* s;
      ~Held() {
        s->release_pinned_forms();
        s->bb_mixed_constraints.clear();
      }
    } held{this};
    bb_mixed_constraints = mixed;
    const int r = internal_bb(skipped, internal_bb_limit());
    if (r > 0) {
      model_state = r == 1 ? internal_model : internal_rounded_model;
      result = l_True;
    } else if (r < 0) {
      ++num_internal_bb_conflicts;
      result = l_False;
    }
  }
  // With proofs the mixed roundings and the pinned forms have no proof
  // steps of their own, so they wait until the internal search gave up: on
  // a strip of reals tied to integers (x = to_int x, 0 < x - y < 1) no
  // branching ends, and the check with proofs never answered what the one
  // without them refutes at once. Their conflict is proved as a whole, a
  // clause valid in integer arithmetic, whose interpolant only its literals
  // can give. Under interpolation they are tried only where reals are tied
  // to integers: on integers alone the branch-and-bound lemmas, which have
  // interpolants of their own, stay the way.
  if (result == l_Undef && complete && proof_generation && should_use_laz_equality_elimination()) {
    result = check_mixed_as_whole(stack, skipped, to_push, config_->theory->config->interpolation);
  }
  if (!drop_mixed_tightenings(mixed, result != l_False)) {
    ++num_tightening_conflicts;
    result = l_False;
  }
  return result;
}

void Solver::take_simplex_conflict() {
  std::vector<int> core;
  core.swap(simplex_->conflict_vector());
  conflict.clear();
  for (int id : core) {
    const std::vector<int>* prem = id != 0 ? premises_of(id) : nullptr;
    if (prem != nullptr) {
      conflict.insert(conflict.end(), prem->begin(), prem->end());
    } else {
      conflict.push_back(id);
    }
  }
}

uint32_t Solver::internal_bb_limit() const {
  const uint32_t limit = static_cast<uint32_t>(config_->laz_internal_branch_and_bound_limit);
  if (limit != 1) return limit;
  return static_cast<uint32_t>(std::clamp<size_t>(cmapper_->get_all_vars().size(), 100, 1000));
}

lbool Solver::check_mixed_as_whole(const std::vector<int>& stack,
                                   const hsh::HashSet<TheoryLit>& skipped,
                                   const std::vector<int>& tightened, bool only_mixed) {
  std::vector<int> mixed;
  bool ok = mixed_tightenings(stack, skipped, &mixed);
  if (ok && only_mixed && mixed.empty()) return l_Undef;
  if (ok && !mixed.empty()) {
    // With the tightened constraints, as the check without proofs pushes
    // them: either alone may leave open what both refute.
    const int deduction = simplex_->deduction_level();
    simplex_->set_deduction_level(0);
    size_t pushes = 0;
    bool consistent = true;
    const std::vector<int>& made = mixed;
    for (const std::vector<int>* rows : {&tightened, &made}) {
      for (int n : *rows) {
        if (!consistent) break;
        if (simplex_->has_constraint(n)) simplex_->set_never_deducible(n, true);
        ++pushes;
        consistent = simplex_->push_constraint(n);
      }
    }
    if (consistent) consistent = simplex_->check(false);
    if (!consistent) {
      take_simplex_conflict();
      ok = false;
    }
    for (size_t i = 0; i < pushes; ++i) simplex_->pop_constraint();
    simplex_->set_deduction_level(deduction);
  }
  if (ok) ok = check_pinned_forms(stack, skipped, mixed);
  // The internal search over the rounded rows as well, run as without
  // proofs (tightened counterparts, windows): the search with proofs had
  // given up, and without the rows branching on integers whose strips the
  // rows close never ended once top-level propagation (off under
  // interpolation) left the equalities in place. Its refutation too is
  // proved as a whole. A model it finds is left unused: read with proofs
  // on, one such model failed the assertions. Its draws and branching
  // scores are forgotten too, else the search with proofs, steered by
  // them, went on branching where it had answered at once.
  lbool result = l_Undef;
  if (!ok) {
    ++num_tightening_conflicts;
    result = l_False;
  } else if (!mixed.empty() && config_->laz_internal_branch_and_bound) {
    // Restored however the search ends (a termination test may throw).
    struct WithoutProofs {
      Solver* s;
      ~WithoutProofs() {
        s->proof_generation = true;
        s->bb_mixed_constraints.clear();
      }
    } restore{this};
    proof_generation = false;
    bb_mixed_constraints = mixed;
    const uint64_t draws = random_state;
    const hsh::HashMap<int, BBVarScore> scores = bb_var_scores;
    const int r = internal_bb(skipped, internal_bb_limit());
    random_state = draws;
    bb_var_scores = scores;
    if (r < 0) {
      ++num_internal_bb_conflicts;
      result = l_False;
    }
  }
  if (!drop_mixed_tightenings(mixed, result != l_False)) {
    ++num_tightening_conflicts;
    result = l_False;
  }
  return result;
}

namespace {

// Asserted constraints a bound follows from, listed or to be read when the
// bound is used.
struct PremiseSource {
  std::vector<int> listed;
  // The tightened constraint the bound comes from, whose premises are
  // listed only when the side is used; -1 when `listed` holds them.
  int tightened = -1;
  // Or the constraint whose rewrite under the system as it is now gives
  // the bound, its premises listed only when the side is used.
  int rewritten = -1;
};

// One side of an integer bound on a linear form, with the asserted
// constraints it follows from: those of one row, or for a bound derived
// from a row and another bound, of both.
struct FormSide {
  bool set = false;
  QNumber bound;
  std::vector<PremiseSource> sources;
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
                                const hsh::HashSet<TheoryLit>& skipped,
                                const std::vector<int>& mixed, bool hold) {
  // A form bounded above and below by the same number is an equality that
  // no asserted atom states: a congruence written as two bounds (the floor
  // encoding's k <= m·q - d <= k) left the equalities' system without it,
  // and branching on the unbounded variables of an integer-infeasible strip
  // never ended. Such equalities join the system for the length of this
  // call, the inequalities are rewritten with them again, and a form whose
  // bounds cross is a conflict.
  std::vector<int> pinned_ids;
  // The equality each pinned id stands for, in the order they joined.
  std::vector<Equation> pinned_equations;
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
  // Each constraint's last rewrite: the walk's before any form joined (with
  // its tightened constraint, whose premises are the rewrite's), then that
  // of the round before. Forms joining only add definitions, so a rewrite
  // none of whose variables has been eliminated since is what rewriting
  // again would give, equalities used included; the others read a variable
  // the joins defined and are rewritten. Rewriting them all with their
  // premises at every round cost a fifth of deep k-induction queries.
  struct LastRewrite {
    Equation w;
    int tightened;
  };
  hsh::HashMap<int, LastRewrite> last_rewrite;
  // The premises of constraints' rewrites over the system as it is, listed
  // when a bound that is used needs them (all are read before the round's
  // forms join), and kept while the rewrite stays current.
  hsh::HashMap<int, std::vector<int>> rewrite_premises_now;
  bool ok = true;
  // The fresh variables of earlier eliminations that the forms read: a
  // held form may eliminate them, and the model of the earlier elimination
  // reads them, so the search gives them their values by their equations.
  std::vector<int> earlier_fresh;
  // The fresh variables the pinned forms' own elimination made.
  hsh::HashSet<int> pinned_fresh;
  for (bool grew = true; grew && ok;) {
    grew = false;
    hsh::HashMap<Equation, FormBounds, Equation_hash_eq, Equation_hash_eq> forms;
    // The rows read, for the bounds their variables' bounds give below.
    struct Row {
      Equation w;
      bool is_leq;
      PremiseSource source;
    };
    std::vector<Row> rows;
    auto listed_rewrite = [&](int c) {
      auto known = rewrite_premises_now.find(c);
      if (known != rewrite_premises_now.end()) return known->second;
      Equation w;
      std::vector<int> ids;
      elimination_system.apply_substitution(*get_equation(c), &w, &ids, nullptr, nullptr);
      std::vector<int> premises;
      expand(ids, premises);
      append_unique(premises, {c});
      return rewrite_premises_now[c] = std::move(premises);
    };
    // Keeps the tighter of the form's bound and w's, read as w <= 0 (upper)
    // or w >= 0.
    auto add_bound = [&](const Equation& w, bool is_leq, PremiseSource&& source) {
      if (w.terms().size() >= 2) rows.push_back({w, is_leq, source});
      Equation form;
      QNumber bound;
      bool upper = false;
      if (!integer_form_bound(w, is_leq, &form, &bound, &upper)) return;
      FormBounds& b = forms[form];
      FormSide& side = upper ? b.upper : b.lower;
      if (side.set && (upper ? !(bound < side.bound) : !(side.bound < bound))) return;
      side.set = true;
      side.bound = bound;
      side.sources.assign(1, std::move(source));
    };
    // The mixed constraints rounded over integers pin forms too (a real
    // tied to integers strictly between two floors makes k <= s <= k):
    // left out, the equality such a pair makes never met the others, and
    // branching walked along the integer directions the pair leaves open.
    for (int n : mixed) {
      const la::LinearTerm& t = linear_term(n);
      Equation e = t.coeffs_;
      e.add_const(t.constant_.neg());
      Equation w;
      std::vector<int> ids;
      elimination_system.apply_substitution(e, &w, &ids, nullptr, nullptr);
      std::vector<int> premises;
      expand(ids, premises);
      append_unique(premises, tightening_premises[n]);
      if (t.op_ == la::LinearTerm::EQ) add_bound(w, false, {premises});
      add_bound(w, t.op_ != la::LinearTerm::GEQ, {std::move(premises)});
    }
    for (int c : stack) {
      if (skipped.contains(mapper_->constraint_to_lit(c))) continue;
      const la::LinearTerm& t = linear_term(c);
      if (t.op_ != la::LinearTerm::LEQ && t.op_ != la::LinearTerm::GEQ) continue;
      // Implied by a bound on the same form that is read here.
      if (dominated_constraints.contains(c)) continue;
      Equation* ec = get_equation(c);
      if (ec == nullptr || !constr_is_int(c)) continue;
      if (pinned_ids.empty() && is_covered(c, skipped)) continue;
      Equation w;
      std::vector<int> premises;
      auto cached = substituted_constraints.find(c);
      if (!pinned_ids.empty()) {
        // The rewrite's premises are listed only when a bound uses them.
        auto last = last_rewrite.find(c);
        const bool current =
            last != last_rewrite.end() &&
            std::none_of(last->second.w.terms().begin(), last->second.w.terms().end(),
                         [&](const la::Equation::VarCoeff& e) {
                           return elimination_system.has_substitution(e.var);
                         });
        if (current) {
          const int tightened = last->second.tightened;
          add_bound(last->second.w, t.op_ == la::LinearTerm::LEQ,
                    {{}, tightened, tightened >= 0 ? -1 : c});
          continue;
        }
        elimination_system.apply_substitution(*ec, &w, nullptr, nullptr, nullptr);
        last_rewrite[c] = {w, -1};
        rewrite_premises_now.erase(c);
        add_bound(w, t.op_ == la::LinearTerm::LEQ, {{}, -1, c});
        continue;
      } else if (cached == substituted_constraints.end()) {
        w = *ec;
        premises.push_back(c);
      } else {
        if (cached->second == 0) continue;
        const la::LinearTerm& tight = linear_term(cached->second);
        w = tight.coeffs_;
        w.add_const(tight.constant_.neg());
      }
      // The bound read is that of the rewrite, up to a positive factor and
      // the rounding of its constant.
      const int tightened = cached != substituted_constraints.end() ? cached->second : -1;
      last_rewrite[c] = {w, tightened};
      add_bound(w, t.op_ == la::LinearTerm::LEQ, {std::move(premises), tightened});
    }
    // A bound on one variable of a row bounds the rest of the row: with
    // x <= u, s + a·x <= 0 (a < 0) gives s + a·u <= 0. Two rows over one
    // form, each with a variable bounded on one side only, pinned the form
    // to a number its coefficients' gcd does not divide, and branching
    // walked along the form's free directions, which no bound reached.
    auto premises_read = [&](const std::vector<PremiseSource>& sources) {
      std::vector<int> premises;
      for (const PremiseSource& s : sources) {
        append_unique(premises, s.tightened >= 0   ? *premises_of(s.tightened)
                                : s.rewritten >= 0 ? listed_rewrite(s.rewritten)
                                                   : s.listed);
      }
      return premises;
    };
    const size_t read = rows.size();
    for (size_t i = 0; i < read; ++i) {
      for (const la::Equation::VarCoeff& t : rows[i].w.terms()) {
        Equation single;
        single.add_var(QNumber(1), t.var);
        auto it = forms.find(single);
        if (it == forms.end()) continue;
        const bool is_leq = rows[i].is_leq;
        const FormSide& side = is_leq == (t.coeff.sign() < 0) ? it->second.upper : it->second.lower;
        if (!side.set) continue;
        Equation rest = rows[i].w;
        rest.add_var(t.coeff.neg(), t.var);
        rest.add_const(t.coeff * side.bound);
        Equation form;
        QNumber bound;
        bool upper = false;
        if (!integer_form_bound(rest, is_leq, &form, &bound, &upper)) continue;
        auto known = forms.find(form);
        if (known != forms.end()) {
          const FormSide& k = upper ? known->second.upper : known->second.lower;
          if (k.set && (upper ? !(bound < k.bound) : !(k.bound < bound))) continue;
        }
        // Listed only when the derived bound is used: most are not.
        std::vector<PremiseSource> sources = {rows[i].source};
        sources.insert(sources.end(), side.sources.begin(), side.sources.end());
        FormSide& b = upper ? forms[form].upper : forms[form].lower;
        b.set = true;
        b.bound = bound;
        b.sources = std::move(sources);
      }
    }
    // The premises of every pinned form are listed before the first joins
    // the system: listing reads the system as the rewrites saw it.
    std::vector<std::pair<Equation, std::vector<int>>> pinned;
    for (auto& [form, b] : forms) {
      if (!b.lower.set || !b.upper.set || b.lower.bound < b.upper.bound) continue;
      std::vector<int> premises = premises_read(b.lower.sources);
      append_unique(premises, premises_read(b.upper.sources));
      if (b.upper.bound < b.lower.bound) {
        conflict = std::move(premises);
        ok = false;
        break;
      }
      Equation e = form;
      e.add_const(b.lower.bound.neg());
      pinned.emplace_back(std::move(e), std::move(premises));
    }
    for (auto& [e, premises] : pinned) {
      if (!ok) break;
      for (const la::Equation::VarCoeff& t : e.terms()) {
        if (elimination_system.is_artificial_var(t.var, false) && !pinned_fresh.contains(t.var)) {
          append_unique(earlier_fresh, {t.var});
        }
      }
      const int n = mapper_->new_constraint();
      pinned_ids.push_back(n);
      pinned_equations.push_back(e);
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
      for (const la::Equation::VarCoeff& t : e.terms()) {
        Equation one;
        one.add_var(QNumber(1), t.var);
        Equation r;
        elimination_system.apply_substitution(one, &r, nullptr, nullptr, nullptr);
        for (const la::Equation::VarCoeff& f : r.terms()) {
          if (elimination_system.is_artificial_var(f.var, false) && e.coeff(f.var).is_zero()) {
            pinned_fresh.insert(f.var);
          }
        }
      }
    }
  }
  if (ok && hold && hold_pinned_forms(pinned_ids, pinned_equations, pinned_fresh)) {
    for (int n : held_pinned_ids) held_pinned_premises[n] = std::move(pinned_premises[n]);
    held_pinned_fresh = std::move(earlier_fresh);
    return true;
  }
  for (size_t i = pinned_ids.size(); i-- > 0;) {
    elimination_system.pop_equation();
    mapper_->free_constraint(pinned_ids[i]);
  }
  return ok;
}

bool Solver::hold_pinned_forms(std::vector<int>& ids, const std::vector<Equation>& equations,
                               const hsh::HashSet<int>& fresh) {
  // A form of one variable pinned is a pair of bounds that the search
  // copies anyway: held, it only rewrote the inequalities over it and kept
  // its variable from being dropped as one-sided, and the search, bounded
  // by its limit, gave up at every call where it used to find the model.
  std::vector<size_t> kept;
  bool reads_fresh = false;
  for (size_t i = 0; i < equations.size(); ++i) {
    if (equations[i].terms().size() < 2) continue;
    kept.push_back(i);
    for (const la::Equation::VarCoeff& t : equations[i].terms()) {
      reads_fresh = reads_fresh || fresh.contains(t.var);
    }
  }
  if (kept.empty()) return false;
  // A form over a fresh variable that an earlier form's elimination made
  // needs that elimination as it was: the forms are held as they joined.
  if (kept.size() == ids.size() || reads_fresh) {
    held_pinned_ids = std::move(ids);
    return true;
  }
  log(4) << "holding " << kept.size() << " of " << ids.size() << " pinned forms" << endlog;
  for (size_t i = ids.size(); i-- > 0;) elimination_system.pop_equation();
  held_pinned_ids.clear();
  std::vector<int> dropped;
  size_t next = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (next < kept.size() && kept[next] == i) {
      ++next;
      // Implied by the constraints as the whole set was: it still holds.
      if (elimination_system.add_equation(ids[i], equations[i])) {
        held_pinned_ids.push_back(ids[i]);
        continue;
      }
      elimination_system.pop_equation();
    }
    dropped.push_back(ids[i]);
  }
  for (int n : dropped) mapper_->free_constraint(n);
  ids.clear();
  return true;
}

void Solver::release_pinned_forms() {
  for (size_t i = held_pinned_ids.size(); i-- > 0;) {
    elimination_system.pop_equation();
    mapper_->free_constraint(held_pinned_ids[i]);
  }
  held_pinned_ids.clear();
  held_pinned_premises.clear();
  held_pinned_fresh.clear();
}

void Solver::expand_pinned_premises(std::vector<int>* ids) const {
  if (held_pinned_premises.empty()) return;
  std::vector<int> out;
  for (int id : *ids) {
    auto it = held_pinned_premises.find(id);
    if (it != held_pinned_premises.end()) {
      append_unique(out, it->second);
    } else {
      append_unique(out, {id});
    }
  }
  *ids = std::move(out);
}

}  // namespace brox::laz

namespace brox::laz {

// Σ coeffs·v + constant, with the asserted constraints it was combined from.
struct Solver::MixedRow {
  std::map<int, QNumber> coeffs;
  QNumber constant;
  std::vector<int> premises;

  // this += k·other, other's premises joining.
  void add(const MixedRow& other, const QNumber& k) {
    for (const auto& [v, a] : other.coeffs) {
      QNumber& c = coeffs[v];
      c += k * a;
      if (c.is_zero()) coeffs.erase(v);
    }
    constant += k * other.constant;
    append_unique(premises, other.premises);
  }
};

Solver::MixedRow Solver::mixed_row(int c) {
  const la::LinearTerm& t = linear_term(c);
  MixedRow r;
  for (const la::Equation::VarCoeff& e : t.coeffs_.terms()) r.coeffs[e.var] = e.coeff;
  r.constant = t.constant_.neg();
  r.premises.push_back(c);
  return r;
}

int Solver::mixed_real_var(const MixedRow& r) const {
  for (const auto& entry : r.coeffs) {
    if (!is_int_var(entry.first)) return entry.first;
  }
  return 0;
}

void Solver::substitute_definitions(const std::map<int, MixedRow>& defs, MixedRow* r) {
  std::vector<std::pair<int, QNumber>> hits;
  for (const auto& [v, a] : r->coeffs) {
    if (defs.contains(v)) hits.emplace_back(v, a);
  }
  for (const auto& [v, a] : hits) {
    r->coeffs.erase(v);
    r->add(defs.at(v), a);
  }
}

void Solver::mixed_definitions(const std::vector<int>& stack,
                               const hsh::HashSet<TheoryLit>& skipped,
                               std::map<int, MixedRow>* defs, std::vector<MixedRow>* implied) {
  // Their number bounds the cost, which grows with its square.
  constexpr size_t max_definitions = 200;
  for (int c : stack) {
    if (skipped.contains(mapper_->constraint_to_lit(c))) continue;
    const la::LinearTerm& t = linear_term(c);
    if (t.op_ != la::LinearTerm::EQ || constr_is_int(c)) continue;
    MixedRow r = mixed_row(c);
    if (mixed_real_var(r) == 0) continue;
    substitute_definitions(*defs, &r);
    const int y = mixed_real_var(r);
    if (y == 0) {
      // The equalities imply one over integers only.
      implied->push_back(std::move(r));
      continue;
    }
    if (defs->size() == max_definitions) break;
    // y = -(r - a·y)/a, and y leaves the other definitions.
    const QNumber minus_inv = r.coeffs[y].inv().neg();
    r.coeffs.erase(y);
    MixedRow def;
    def.add(r, minus_inv);
    for (auto& [v, d] : *defs) {
      auto it = d.coeffs.find(y);
      if (it == d.coeffs.end()) continue;
      const QNumber a = it->second;
      d.coeffs.erase(it);
      d.add(def, a);
    }
    defs->emplace(y, std::move(def));
  }
}

void Solver::mixed_boundary_equations(const hsh::HashSet<TheoryLit>& skipped) {
  mixed_boundaries.clear();
  const std::vector<int> stack = stack_constraints(simplex_);
  std::map<int, MixedRow> defs;
  std::vector<MixedRow> implied;
  mixed_definitions(stack, skipped, &defs, &implied);
  if (defs.empty()) return;
  for (int c : stack) {
    const la::LinearTerm& t = linear_term(c);
    if (t.op_ == la::LinearTerm::NEQ || skipped.contains(mapper_->constraint_to_lit(c)) ||
        get_equation(c) != nullptr) {
      continue;
    }
    MixedRow r = mixed_row(c);
    bool defined = false;
    for (const auto& entry : r.coeffs) defined = defined || defs.contains(entry.first);
    if (!defined) continue;
    substitute_definitions(defs, &r);
    // A definition itself leaves nothing.
    if (r.coeffs.empty() || mixed_real_var(r) != 0) continue;
    Equation e;
    for (const auto& [v, a] : r.coeffs) e.add_var(a, v);
    close_boundary(&e, t.op_, r.constant.neg());
    mixed_boundaries[c] = std::move(e);
  }
}

bool Solver::mixed_tightenings(const std::vector<int>& stack,
                               const hsh::HashSet<TheoryLit>& skipped, std::vector<int>* made) {
  // An asserted equality over real and integer variables defines one of its
  // real variables by the others. Substituted, a constraint whose real
  // variables all have such definitions is a constraint over integers only,
  // which holds on every integer point and may be rounded. Without it a
  // real variable equal to an integer combination was free to take values
  // strictly between integers, and branching on the integers of an
  // unbounded region whose integer points all miss the rounded constraint
  // never ended.
  std::map<int, MixedRow> defs;
  std::vector<MixedRow> integer_rows;
  mixed_definitions(stack, skipped, &defs, &integer_rows);
  std::vector<int32_t> integer_ops(integer_rows.size(), la::LinearTerm::EQ);
  // Rows on one eliminated variable, kept for their rewrite alone.
  std::set<size_t> rewrite_only;
  // Whether the integer equalities eliminated a variable of r: a bound on
  // one such variable is a bound on a form of the free ones.
  auto eliminated = [&](const MixedRow& r) {
    for (const auto& entry : r.coeffs) {
      if (elimination_system.has_substitution(entry.first)) return true;
    }
    return false;
  };
  // A real variable that no equality defines but inequalities bound from
  // both sides, each over it and integers only: the floors of a real are
  // such bounds (t <= x < t + 1). Combined pairwise they eliminate it and
  // leave constraints over integers; without them two floors of one real
  // bounded an integer form that no integer constraint stated, and
  // branching walked along the integer directions the strip leaves open.
  // A bound on one integer left by a pair is one branch away already.
  struct RealBound {
    MixedRow row;  // row <= 0, or row < 0 when strict
    bool strict;
    // Combined from a row over several real variables.
    bool several;
  };
  std::map<int, std::pair<std::vector<RealBound>, std::vector<RealBound>>> bounds;
  std::vector<RealBound> real_rows;
  bool several_reals = false;
  // Positive multiples of a lower and an upper bound on y that cancel y
  // keep the sum's sense.
  auto combine = [](const RealBound& lower, const RealBound& upper, int y) {
    RealBound sum{MixedRow(), lower.strict || upper.strict, lower.several || upper.several};
    sum.row.add(lower.row, upper.row.coeffs.at(y));
    sum.row.add(upper.row, lower.row.coeffs.at(y).neg());
    sum.row.coeffs.erase(y);
    return sum;
  };
  for (int c : stack) {
    if (skipped.contains(mapper_->constraint_to_lit(c))) continue;
    const la::LinearTerm& t = linear_term(c);
    if (t.op_ == la::LinearTerm::EQ || t.op_ == la::LinearTerm::NEQ || constr_is_int(c)) continue;
    MixedRow r = mixed_row(c);
    bool defined = false;
    for (const auto& entry : r.coeffs) defined = defined || defs.contains(entry.first);
    if (defined) substitute_definitions(defs, &r);
    const int y = mixed_real_var(r);
    if (y == 0) {
      if (!defined) continue;
      integer_rows.push_back(std::move(r));
      integer_ops.push_back(t.op_);
      continue;
    }
    bool one_real = true;
    for (const auto& entry : r.coeffs)
      one_real = one_real && (entry.first == y || is_int_var(entry.first));
    const bool at_most = t.op_ == la::LinearTerm::LEQ || t.op_ == la::LinearTerm::LT;
    if (!at_most) {
      MixedRow negated;
      negated.add(r, QNumber(-1));
      r = std::move(negated);
    }
    const bool strict = t.op_ == la::LinearTerm::LT || t.op_ == la::LinearTerm::GT;
    if (!one_real) {
      several_reals = true;
      real_rows.push_back({std::move(r), strict, true});
      continue;
    }
    real_rows.push_back({r, strict, false});
    const bool upper = r.coeffs[y].sign() > 0;
    auto& sides = bounds[y];
    (upper ? sides.second : sides.first).push_back({std::move(r), strict, false});
  }
  // The pairs of all reals bound the cost. A real with a handful of floors
  // has a few dozen pairs already, one with a dozen floors over a hundred.
  size_t bound_pairs_left = 256;
  for (auto& [y, sides] : bounds) {
    const size_t pairs = sides.first.size() * sides.second.size();
    if (pairs == 0 || pairs > bound_pairs_left) continue;
    bound_pairs_left -= pairs;
    for (const RealBound& lower : sides.first) {
      for (const RealBound& upper : sides.second) {
        RealBound sum = combine(lower, upper, y);
        if (sum.row.coeffs.size() < 2) {
          if (!eliminated(sum.row)) continue;
          rewrite_only.insert(integer_rows.size());
        }
        integer_rows.push_back(std::move(sum.row));
        integer_ops.push_back(sum.strict ? la::LinearTerm::LT : la::LinearTerm::LEQ);
      }
    }
  }
  // Reals that bound each other (y1 <= y2, a floor of y1 + y2) are
  // eliminated one after another, the real with the fewest pairs first,
  // within a budget of pairs for all of them and for a bounded number of
  // rows (each step reads them all). Only the results that come from a row
  // over several reals are new: the others are the pairs above.
  constexpr size_t max_elimination_pairs = 64;
  constexpr size_t max_elimination_rows = 256;
  size_t pairs_left =
      several_reals && real_rows.size() <= max_elimination_rows ? max_elimination_pairs : 0;
  while (pairs_left > 0 && !real_rows.empty()) {
    std::map<int, std::pair<size_t, size_t>> sides;
    for (const RealBound& b : real_rows) {
      for (const auto& [v, a] : b.row.coeffs) {
        if (!is_int_var(v)) ++(a.sign() > 0 ? sides[v].second : sides[v].first);
      }
    }
    int y = 0;
    size_t fewest = 0;
    for (const auto& [v, n] : sides) {
      const size_t pairs = n.first * n.second;
      if (y == 0 || pairs < fewest) {
        y = v;
        fewest = pairs;
      }
    }
    // Every other real has more pairs than the budget left.
    if (fewest > pairs_left) break;
    pairs_left -= fewest;
    std::vector<RealBound> rest, lower, upper;
    for (RealBound& b : real_rows) {
      auto it = b.row.coeffs.find(y);
      if (it == b.row.coeffs.end()) {
        rest.push_back(std::move(b));
      } else {
        (it->second.sign() > 0 ? upper : lower).push_back(std::move(b));
      }
    }
    for (const RealBound& l : lower) {
      for (const RealBound& u : upper) {
        RealBound sum = combine(l, u, y);
        if (mixed_real_var(sum.row) != 0) {
          rest.push_back(std::move(sum));
        } else if (sum.several && (sum.row.coeffs.size() >= 2 || eliminated(sum.row))) {
          if (sum.row.coeffs.size() < 2) rewrite_only.insert(integer_rows.size());
          integer_rows.push_back(std::move(sum.row));
          integer_ops.push_back(sum.strict ? la::LinearTerm::LT : la::LinearTerm::LEQ);
        }
      }
    }
    real_rows = std::move(rest);
  }
  for (size_t i = 0; i < integer_rows.size(); ++i) {
    const int32_t op = integer_ops[i];
    // r op 0 with integer coefficients divided by their gcd g: the sum is an
    // integer, so its bound -constant/g rounds inwards.
    QNumber den(1);
    for (const auto& entry : integer_rows[i].coeffs) den = lcm(den, entry.second.get_den());
    if (eliminated(integer_rows[i])) {
      // Rewritten over the free variables like the integer constraints: the
      // rows read the eliminated variables the equalities fix to forms of
      // the free ones, whose gcd may round the row further. Without it two
      // floors of a real bounded an eliminated variable to values its
      // equality's residues miss, and branching walked along the free
      // directions that keep that variable in place. A rewrite with the
      // row's own gcd rounds it no further and is left out.
      const MixedRow& o = integer_rows[i];
      Equation e;
      QNumber own(0);
      for (const auto& [v, a] : o.coeffs) {
        e.add_var(a * den, v);
        own = gcd(own, a * den);
      }
      e.add_const(o.constant * den);
      Equation w;
      std::vector<int> ids;
      QNumber divisor;
      elimination_system.apply_substitution(e, &w, &ids, &divisor, nullptr);
      MixedRow rewritten;
      for (const la::Equation::VarCoeff& t : w.terms()) rewritten.coeffs[t.var] = t.coeff;
      rewritten.constant = w.get_const();
      rewritten.premises = o.premises;
      append_unique(rewritten.premises, ids);
      if (rewritten.coeffs.empty()) {
        // The equalities fix the row to its constant.
        const int s = rewritten.constant.sign();
        const bool holds = op == la::LinearTerm::EQ    ? s == 0
                           : op == la::LinearTerm::LT  ? s < 0
                           : op == la::LinearTerm::LEQ ? s <= 0
                           : op == la::LinearTerm::GT  ? s > 0
                                                       : s >= 0;
        if (!holds) {
          conflict = std::move(rewritten.premises);
          return false;
        }
      } else if (!(divisor == own)) {
        integer_rows.push_back(std::move(rewritten));
        integer_ops.push_back(op);
      }
      if (rewrite_only.contains(i)) continue;
    }
    MixedRow& r = integer_rows[i];
    QNumber g(0);
    for (const auto& entry : r.coeffs) g = gcd(g, entry.second * den);
    la::LinearTerm tight;
    if (g.is_zero()) {
      // No variable left: the rational check already judged the constant.
      continue;
    }
    const QNumber scale = den / g;
    for (const auto& [v, a] : r.coeffs) tight.coeffs_.add_var(a * scale, v);
    tight.op_ = op;
    tight.constant_ = (r.constant * scale).neg();
    if (op == la::LinearTerm::EQ && !tight.constant_.is_integer()) {
      conflict = r.premises;
      return false;
    }
    tight.round_for_integers();
    const int n = mapper_->new_constraint();
    made->push_back(n);
    tightening_premises[n] = r.premises;
    la::LinearTerm& stored = constraint_linear_terms[n] = std::move(tight);
    log(4) << "mixed rewrite: " << stored << endlog;
    cmapper_->tell_constraint(simplex_, n, stored, true, nullptr);
  }
  return true;
}

bool Solver::drop_mixed_tightenings(const std::vector<int>& made, bool repair) {
  for (size_t i = made.size(); i-- > 0;) {
    const int id = made[i];
    cmapper_->retract_constraint(simplex_, id, nullptr);
    constraint_linear_terms.erase(id);
    // The search's cuts may have read its integer form.
    forget_equation(id);
    tightening_premises.erase(id);
    mapper_->free_constraint(id);
  }
  // Removing a row moves the variable that leaves the basis to its bound,
  // and the basic variables of its other rows with it, past their own
  // bounds. Branch and bound reads those values: a variable held at 13/8
  // under a bound of 2 gave the same lemma at every check, without end.
  if (!repair || made.empty() || simplex_->check(false)) return true;
  take_simplex_conflict();
  return false;
}

}  // namespace brox::laz
