// Internal branch and bound: a depth-first search over branch constraints
// in a private simplex holding a simplified copy of the asserted
// constraints (rewritten with the solved equalities, without constraints
// that only bound a one-sided variable), with backjumping over branches
// that the conflict below does not involve.
#include <algorithm>

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/ConstraintMapper.h"
#include "smtsolver/la/DNumber.h"
#include "smtsolver/la/LaZProof.h"
#include "smtsolver/la/Solver.h"
#include "smtsolver/laz/Solver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::laz {

double Solver::BBVarScore::operator()() const {
  const bool first = first_count != 0, second = second_count != 0;
  const double a = first ? -static_cast<double>(first_sum) / static_cast<double>(first_count) : 0;
  const double b =
      second ? -static_cast<double>(second_sum) / static_cast<double>(second_count) : 0;
  if (first && second) return std::max(a, b);
  return first ? a : b;
}

int Solver::new_bb_constraint(const la::LinearTerm& t, bool integer) {
  const int id = mapper_->new_constraint();
  bb_created_constraints.push_back(id);
  la::LinearTerm& stored = constraint_linear_terms[id] = t;
  bb_constraint_mapper->tell_constraint(bb_solver, id, stored, integer, nullptr);
  return id;
}

void Solver::internal_bb_push_cube_constraints(const la::LinearTerm& t, bool integer) {
  if (!config_->laz_unit_cube_test) return;
  QNumber h(0);
  for (const la::Equation::VarCoeff& c : t.coeffs_.terms()) h += abs(c.coeff);
  h /= QNumber(2);
  auto push = [&](int32_t op, const QNumber& k) {
    la::LinearTerm cube;
    cube.op_ = op;
    cube.coeffs_ = t.coeffs_;
    cube.constant_ = k;
    bb_cube_constraints.push_back(new_bb_constraint(cube, integer));
  };
  switch (t.op_) {
    case la::LinearTerm::EQ:
      push(la::LinearTerm::LEQ, t.constant_ - h);
      push(la::LinearTerm::GEQ, t.constant_ + h);
      break;
    case la::LinearTerm::GEQ:
    case la::LinearTerm::GT:
      push(t.op_, t.constant_ + h);
      break;
    default:
      push(t.op_, t.constant_ - h);
      break;
  }
}

int Solver::internal_bb_init(const hsh::HashSet<TheoryLit>& lits) {
  delete bb_solver;
  delete bb_constraint_mapper;
  redundant_constraints.clear();
  bb_cube_constraints.clear();
  bb_residues.clear();
  log(4) << "initializing internal Branch&Bound" << endlog;
  bb_constraint_mapper = new la::ConstraintMapper(mapper_);
  bb_var_mark = mapper_->next_var();
  bb_solver = create_bb_solver();
  bb_solver->set_deduction_level(0);
  bb_solver->set_remove_unconstrained(false);
  bb_solver->set_termination_test(termination_test_);
  bb_constraint_mapper->set_proof_logging(proof_generation);

  const bool elim = should_use_laz_equality_elimination();
  const std::vector<int> stack = stack_constraints(simplex_);
  // With pinned forms held, each integer inequality is copied as its
  // rewrite over them, rounded: the substitution makes the congruence a
  // multiple of a fresh variable, and only the rounding of the bounds over
  // it moves the copy to the next integer point.
  hsh::HashMap<int, int> pinned_rewrites;
  hsh::HashSet<int> pinned_rewrite_ids;
  if (elim && !proof_generation && !held_pinned_ids.empty()) {
    for (int c : stack) {
      if (pinned_rewrites.contains(c)) continue;
      const la::LinearTerm& t = linear_term(c);
      if (t.op_ != la::LinearTerm::LEQ && t.op_ != la::LinearTerm::GEQ) continue;
      Equation* ec = get_equation(c);
      if (ec == nullptr || !constr_is_int(c)) continue;
      Equation w;
      std::vector<int> ids;
      if (!elimination_system.apply_substitution(*ec, &w, &ids, nullptr, nullptr)) continue;
      la::LinearTerm tight;
      tight.op_ = t.op_;
      for (const la::Equation::VarCoeff& e : w.terms()) tight.coeffs_.add_var(e.coeff, e.var);
      tight.constant_ = w.get_const().neg();
      tight.round_for_integers();
      // Told to the copy when it is copied.
      const int id = mapper_->new_constraint();
      bb_created_constraints.push_back(id);
      constraint_linear_terms[id] = std::move(tight);
      expand_pinned_premises(&ids);
      if (std::find(ids.begin(), ids.end(), c) == ids.end()) ids.push_back(c);
      tightening_premises[id] = std::move(ids);
      pinned_rewrites[c] = id;
      pinned_rewrite_ids.insert(id);
    }
  }
  auto counterpart = [&](int c, bool always) {
    auto pinned = pinned_rewrites.find(c);
    if (pinned != pinned_rewrites.end()) return pinned->second;
    auto it = substituted_constraints.find(c);
    return it != substituted_constraints.end() && it->second > 0 && (always || !proof_generation)
               ? it->second
               : c;
  };
  hsh::HashSet<int> skip;
  for (int c : stack) {
    // A covered constraint adds nothing to the rewrite covering it.
    if (lits.contains(mapper_->constraint_to_lit(c)) || is_covered(c, lits)) {
      skip.insert(c);
      continue;
    }
    // Implied by a bound that is copied.
    if (dominated_constraints.contains(c)) {
      skip.insert(counterpart(c, false));
      continue;
    }
    const int b = counterpart(c, true);
    const la::LinearTerm& t = linear_term(b);
    if (t.is_true()) {
      skip.insert(b);
    } else if (elim && !proof_generation && constr_is_int(b)) {
      if (t.op_ == la::LinearTerm::NEQ) {
        log(4) << "not checking NE constraint " << b << endlog;
      } else if (t.op_ == la::LinearTerm::EQ) {
        log(4) << (b == c ? "original " : "") << "constraint " << b << ", (linear: " << t << ")"
               << " redundant because EQ" << endlog;
        skip.insert(b);
      }
    }
  }

  // A variable bounded on one side only by the remaining constraints can
  // always be moved far enough: its constraints are dropped and it gets a
  // value of its own when the model is built.
  const std::vector<int> vars = cmapper_->get_all_vars();
  // A constraint over an eliminated variable is left in its original form
  // (a constraint mixing reals with integers has no rewrite), and the model
  // reads that variable through its definition: such a constraint bounds
  // every variable of the definition too. Without this, a variable of the
  // definition was judged one-sided, moved, and the eliminated variable
  // moved with it past the constraint's bound.
  // x's definition by the elimination: r / g over the variables left, with
  // the ids of the equalities it was made from when asked for.
  auto definition = [this](int x, Equation* r, std::vector<int>* ids, QNumber* g) {
    Equation one;
    one.add_var(QNumber(1), x);
    elimination_system.apply_substitution(one, r, ids, g, nullptr);
  };
  hsh::HashMap<int, hsh::HashSet<int>> definition_vars;
  if (elim && !proof_generation) {
    for (int x : vars) {
      if (!elimination_system.has_substitution(x)) continue;
      Equation r;
      QNumber g;
      definition(x, &r, nullptr, &g);
      hsh::HashSet<int>& in = definition_vars[x];
      for (const la::Equation::VarCoeff& e : r.terms()) in.insert(e.var);
    }
  }
  // A held pinned form leaves the system before the model is read: the
  // variable it eliminates then takes the copy's value, where the form's
  // equation ties it to the variables of its definition. Such a variable
  // moved as one-sided would leave the eliminated one behind and break the
  // equality the form's bounds assert.
  hsh::HashSet<int> tied_by_held_form;
  if (elim && !proof_generation && !held_pinned_ids.empty()) {
    hsh::HashSet<int> held;
    for (int id : held_pinned_ids) held.insert(id);
    std::vector<int> defined = vars;
    defined.insert(defined.end(), held_pinned_fresh.begin(), held_pinned_fresh.end());
    for (int x : defined) {
      if (!elimination_system.has_substitution(x)) continue;
      Equation r;
      std::vector<int> ids;
      QNumber g;
      definition(x, &r, &ids, &g);
      if (std::none_of(ids.begin(), ids.end(), [&](int id) { return held.contains(id); })) {
        continue;
      }
      for (const la::Equation::VarCoeff& e : r.terms()) tied_by_held_form.insert(e.var);
    }
  }
  auto bounds_through_definition = [&](const la::LinearTerm& t, int d) {
    for (const la::Equation::VarCoeff& e : t.coeffs_.terms()) {
      auto it = definition_vars.find(e.var);
      if (it != definition_vars.end() && it->second.contains(d)) return true;
    }
    return false;
  };
  uint64_t total = 0;
  // The rewrites not skipped so far, read once per variable and round.
  std::vector<int> unskipped;
  for (int c : stack) {
    const int cp = counterpart(c, false);
    if (!skip.contains(cp)) unskipped.push_back(cp);
  }
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (int d : vars) {
      if ((elimination_system.has_substitution(d) && !proof_generation) ||
          (interface_checker_ != nullptr && (*interface_checker_)(d)) ||
          tied_by_held_form.contains(d)) {
        continue;
      }
      int side = 0;
      bool one_sided = true;
      std::vector<int> bounding;
      for (int cp : unskipped) {
        if (skip.contains(cp)) continue;
        const la::LinearTerm& t = linear_term(cp);
        if (t.op_ != la::LinearTerm::LEQ && t.op_ != la::LinearTerm::GEQ) {
          one_sided = false;
          break;
        }
        if (!definition_vars.empty() && bounds_through_definition(t, d)) {
          one_sided = false;
          break;
        }
        const QNumber& a = t.coeffs_.coeff(d);
        if (a.is_zero()) continue;
        // The rewrite over a held pinned form is gone when the model that
        // reads the dropped constraints is built.
        if (pinned_rewrite_ids.contains(cp)) {
          one_sided = false;
          break;
        }
        const int sigma = t.op_ == la::LinearTerm::GEQ ? -a.sign() : a.sign();
        if (side != 0 && sigma != side) {
          one_sided = false;
          break;
        }
        side = sigma;
        bounding.push_back(cp);
      }
      if (!one_sided || side == 0) continue;
      log(4) << "found " << bounding.size() << " redundant constraints "
             << "because of var: " << side * d << endlog;
      for (int c : bounding) {
        log(4) << "   " << c << endlog;
        skip.insert(c);
      }
      total += bounding.size();
      redundant_constraints.emplace_back(side * d, std::move(bounding));
      dropped = true;
    }
  }

  bb_simplified_constraints.clear();
  // The variables a held pinned form eliminates have their values in the
  // copy only through their equations once the forms are released.
  bool needs_equations = elim && !proof_generation && !held_pinned_ids.empty();
  for (int c : stack) {
    const int cp = counterpart(c, false);
    if (skip.contains(cp)) {
      log(4) << "skipping redundant " << (cp == c ? "original " : "") << "constraint: " << cp
             << ", linear: " << linear_term(cp) << endlog;
      continue;
    }
    const bool integer = cp != c || constr_is_int(c);
    const la::LinearTerm t = linear_term(cp);
    la::LinearTerm copy = t;
    bb_constraint_mapper->tell_constraint(bb_solver, cp, copy, integer, nullptr);
    bb_simplified_constraints.push_back(cp);
    log(4) << "adding simplified constraint: " << cp << " (original: " << c << ")"
           << ", linear: " << t << endlog;
    internal_bb_push_cube_constraints(t, integer);
    if (elim && !proof_generation) {
      for (const la::Equation::VarCoeff& e : t.coeffs_.terms()) {
        needs_equations = needs_equations || elimination_system.has_substitution(e.var);
      }
    }
  }

  for (int c : bb_mixed_constraints) {
    la::LinearTerm copy = linear_term(c);
    bb_constraint_mapper->tell_constraint(bb_solver, c, copy, true, nullptr);
    bb_simplified_constraints.push_back(c);
    if (elim && !proof_generation) {
      for (const la::Equation::VarCoeff& e : copy.coeffs_.terms()) {
        needs_equations = needs_equations || elimination_system.has_substitution(e.var);
      }
    }
  }

  if (needs_equations) {
    log(4) << "internal BB: adding equations "
           << "in the diophantine tableau" << endlog;
    // A fresh variable of an earlier elimination that a held form
    // eliminates has its value in the copy only by its equation: the model
    // of the earlier elimination reads it once the forms are released.
    std::vector<int> defined = vars;
    for (int t : held_pinned_fresh) {
      if (elimination_system.has_substitution(t)) defined.push_back(t);
    }
    for (int x : defined) {
      if (!elimination_system.has_substitution(x)) continue;
      Equation r;
      std::vector<int> ids;
      QNumber g;
      definition(x, &r, &ids, &g);
      expand_pinned_premises(&ids);
      la::LinearTerm eq;
      eq.op_ = la::LinearTerm::EQ;
      for (const la::Equation::VarCoeff& e : r.terms()) eq.coeffs_.add_var(e.coeff, e.var);
      eq.coeffs_.add_var(g.is_zero() ? QNumber(-1) : g.inv().neg(), x);
      eq.constant_ = r.get_const().neg();
      if (QNumber(1) < g && g.is_integer() && (r.get_const() * g).is_integer()) {
        bb_residues[x] = {g, r.get_const() * g, ids};
      }
      const int i = new_bb_constraint(eq, true);
      bb_simplified_constraints.push_back(i);
      tightening_premises[i] = std::move(ids);
      log(4) << "  adding diophantine equation: " << i << ", linear: " << eq << endlog;
      internal_bb_push_cube_constraints(eq, true);
    }
  }

  if (!proof_generation) internal_bb_add_windows();

  bool ok = true;
  for (int c : bb_simplified_constraints) ok = bb_solver->push_constraint(c) && ok;
  if (ok) ok = bb_solver->check(false);
  int result = 2;
  if (!ok) {
    result = 1;
    std::vector<int> core;
    core.swap(bb_solver->conflict_vector());
    conflict.clear();
    std::vector<int> sources;
    for (int id : core) {
      if (bb_windows.contains(id)) continue;
      if (bb_one_sided.contains(id)) bb_conflict_one_sided = true;
      const std::vector<int>* prem = id != 0 ? premises_of(id) : nullptr;
      if (prem != nullptr) {
        sources.insert(sources.end(), prem->begin(), prem->end());
      } else {
        conflict.push_back(id);
      }
    }
    conflict.insert(conflict.end(), sources.begin(), sources.end());
  }
  log(4) << "internal BB: tot_redundant: " << total << endlog;
  bb_seen_equations.clear();
  if (result == 2 && config_->laz_unit_cube_test) {
    for (int c : bb_cube_constraints) bb_solver->push_constraint(c);
    if (bb_solver->check(false)) {
      result = 0;
    } else {
      for (size_t i = 0; i < bb_cube_constraints.size(); ++i) bb_solver->pop_constraint();
    }
  }
  bb_cube_constraints.clear();
  return result;
}

namespace {

// The forms of a set of constraints in reduced row echelon form: the
// pivot rows, and for each variable the row it is the pivot of.
struct FormBasis {
  std::vector<Equation> pivot_rows;
  hsh::HashMap<int, size_t> pivot_of;
  std::vector<int> vars;

  void add(Equation r, hsh::HashSet<int>& seen) {
    for (const la::Equation::VarCoeff& t : r.terms()) {
      if (seen.insert(t.var).second) vars.push_back(t.var);
    }
    for (bool reduced = false; !reduced;) {
      reduced = true;
      for (const la::Equation::VarCoeff& t : r.terms()) {
        auto it = pivot_of.find(t.var);
        if (it == pivot_of.end()) continue;
        const QNumber k = t.coeff.neg();
        r.comb_with(pivot_rows[it->second], k);
        reduced = false;
        break;
      }
    }
    if (r.empty()) return;
    const int p = r.terms().front().var;
    r.mult(r.terms().front().coeff.inv());
    for (Equation& q : pivot_rows) {
      const QNumber k = q.coeff(p).neg();
      if (!k.is_zero()) q.comb_with(r, k);
    }
    pivot_of[p] = pivot_rows.size();
    pivot_rows.push_back(std::move(r));
  }

  // The least move of the free variable f that makes every pivot's move
  // integral.
  QNumber period(int f) const {
    QNumber period(1);
    for (const Equation& q : pivot_rows) {
      const QNumber& k = q.coeff(f);
      if (!k.is_zero()) period = lcm(period, k.get_den());
    }
    return period;
  }

  // How much the form t changes when the free variable f moves by one and
  // the pivots follow.
  QNumber change(const la::LinearTerm& t, int f) const {
    QNumber s(0);
    for (const la::Equation::VarCoeff& e : t.coeffs_.terms()) {
      if (e.var == f) {
        s += e.coeff;
        continue;
      }
      auto it = pivot_of.find(e.var);
      if (it != pivot_of.end()) s -= e.coeff * pivot_rows[it->second].coeff(f);
    }
    return s;
  }
};

}  // namespace

void Solver::internal_bb_add_windows() {
  // Let v be an integer direction along which every form of the search's
  // constraints keeps its value: integer solutions moved by multiples of v
  // stay solutions, of every subset of the constraints too, so the search
  // may keep a variable that v moves within one period, and a conflict
  // under that window holds without it. The directions come from the forms
  // in reduced row echelon form: a variable without a pivot row moves by
  // one, each pivot by minus its coefficient of it. Without the windows,
  // branching walked along such a direction (the strips a congruence
  // written as two bounds makes) and never ended.
  bb_one_sided.clear();
  bb_conflict_one_sided = false;
  // The distinct forms, scaled to a leading coefficient 1; per form whether
  // some constraint bounds it from above (bit 0) and from below (bit 1);
  // per constraint the index of its form.
  std::vector<Equation> rows;
  std::vector<int> sides;
  hsh::HashMap<Equation, size_t, Equation_hash_eq, Equation_hash_eq> forms;
  std::vector<std::pair<int, size_t>> constraint_forms;
  for (int c : bb_simplified_constraints) {
    const la::LinearTerm& t = linear_term(c);
    Equation r(t.coeffs_);
    if (r.empty()) continue;
    const bool flip = r.terms().front().coeff.sign() < 0;
    r.mult(r.terms().front().coeff.inv());
    int side = 3;
    if (t.op_ == la::LinearTerm::LT || t.op_ == la::LinearTerm::LEQ) side = flip ? 2 : 1;
    if (t.op_ == la::LinearTerm::GT || t.op_ == la::LinearTerm::GEQ) side = flip ? 1 : 2;
    const auto [at, fresh] = forms.insert({r, rows.size()});
    if (fresh) {
      rows.push_back(std::move(r));
      sides.push_back(0);
    }
    sides[at->second] |= side;
    constraint_forms.emplace_back(c, at->second);
  }
  // Their number bounds the cost, which grows with its square.
  constexpr size_t max_rows = 400;
  if (rows.size() > max_rows) return;
  auto add_bound = [&](int f, int32_t op, const QNumber& k) {
    la::LinearTerm bound;
    bound.coeffs_.add_var(QNumber(1), f);
    bound.op_ = op;
    bound.constant_ = k;
    const int id = new_bb_constraint(bound, true);
    bb_windows.insert(id);
    bb_simplified_constraints.push_back(id);
  };
  // direction > 0 (< 0) places the window at or above (below) f's value,
  // where the one-sided forms stay satisfied.
  auto add_window = [&](int f, const QNumber& period, int direction) {
    la::DNumber value;
    QNumber low(0);
    if (simplex_->get_abstract_value(f, value)) {
      low = value.floor();
      if (direction > 0 && value != la::DNumber(low, 0)) low += QNumber(1);
      if (direction < 0) low -= period - QNumber(1);
    }
    add_bound(f, la::LinearTerm::GEQ, low);
    add_bound(f, la::LinearTerm::LEQ, low + period - QNumber(1));
    log(4) << "internal BB: window of " << period << " on var " << f << endlog;
  };
  auto windowed = [&](int f, const FormBasis& basis) {
    return !basis.pivot_of.contains(f) &&
           (is_int_var(f) || elimination_system.is_artificial_var(f, false));
  };
  FormBasis all;
  hsh::HashSet<int> seen;
  for (Equation& r : rows) all.add(r, seen);
  bool any = false;
  for (int f : all.vars) {
    if (!windowed(f, all)) continue;
    add_window(f, all.period(f), 0);
    any = true;
  }
  if (any || !bb_one_sided_windows) return;
  // No direction keeps every form. A direction that keeps the forms bounded
  // from both sides and moves each one-sided form only towards its bound's
  // open side still carries integer solutions of the two-sided constraints
  // to solutions, so a conflict that involves none of the one-sided
  // constraints holds without the windows; internal_bb searches again
  // without them when a conflict needs one. This reaches the half-strips
  // that one bound on a strip's direction leaves.
  FormBasis two_sided;
  seen.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (sides[i] == 3) two_sided.add(rows[i], seen);
  }
  std::vector<int> one_sided;
  for (const auto& [c, i] : constraint_forms) {
    if (sides[i] == 3) continue;
    one_sided.push_back(c);
    for (const la::Equation::VarCoeff& t : rows[i].terms()) {
      if (seen.insert(t.var).second) two_sided.vars.push_back(t.var);
    }
  }
  std::vector<int> moved;
  for (int f : two_sided.vars) {
    if (!windowed(f, two_sided)) continue;
    int direction = 0;
    bool fits = true;
    moved.clear();
    for (int c : one_sided) {
      const la::LinearTerm& t = linear_term(c);
      const int s = two_sided.change(t, f).sign();
      if (s == 0) continue;
      moved.push_back(c);
      const bool upper = t.op_ == la::LinearTerm::LT || t.op_ == la::LinearTerm::LEQ;
      const int wanted = upper ? -s : s;
      if (direction != 0 && direction != wanted) {
        fits = false;
        break;
      }
      direction = wanted;
    }
    if (!fits || direction == 0) continue;
    for (int c : moved) bb_one_sided.insert(c);
    add_window(f, two_sided.period(f), direction);
  }
}

void Solver::internal_bb_deinit() {
  for (size_t i = bb_created_constraints.size(); i-- > 0;) {
    const int id = bb_created_constraints[i];
    // The id goes back to the mapper for the next constraint: a cut from
    // the search's defining constraints cached this one's form under it.
    constraint_linear_terms.erase(id);
    forget_equation(id);
    bb_constraint_mapper->retract_constraint(nullptr, id, nullptr);
    mapper_->free_constraint(id);
    tightening_premises.erase(id);
  }
  bb_created_constraints.clear();
  // The mixed tightenings belong to the check that told them; the copy's
  // rows for them go.
  for (size_t i = bb_mixed_constraints.size(); i-- > 0;) {
    bb_constraint_mapper->retract_constraint(nullptr, bb_mixed_constraints[i], nullptr);
  }
  // The numbers of the copy's slack variables go back too: kept, every
  // search left one per form it copied behind, and the next copy's dense
  // maps, sized by the highest number, grew with the count of searches (an
  // engine that asks one solver many small questions spent its time
  // allocating and freeing them). Fresh variables of the elimination are
  // all older than the copy; should one be newer, the numbers stay.
  if (mapper_->next_var() > bb_var_mark && !elimination_system.has_fresh_var_from(bb_var_mark)) {
    mapper_->free_vars_upto(bb_var_mark);
  }
  bb_windows.clear();
  bb_one_sided.clear();
  bb_frames.clear();
  bb_residues.clear();
  for (auto& entry : bb_attached_proofs) proof::unref(entry.second);
  bb_attached_proofs.clear();
}

bool Solver::internal_bb_model_is_integral() {
  non_integral_vars.clear();
  for (int pass = 0; pass < 2; ++pass) {
    for (int v : bb_solver->tableau().get_all_variables()) {
      if (should_skip_variable(v)) continue;
      la::DNumber value;
      if (!bb_solver->get_abstract_value(v, value) || is_integral(value)) continue;
      if (elimination_system.is_artificial_var(v, false) || is_int_var(v)) {
        non_integral_vars.push_back(v);
      }
    }
    if (!non_integral_vars.empty() || bb_solver->diseqs().empty() || pass == 1) break;
    bb_solver->adjust_model_for_disequalities();
  }
  // An eliminated variable at an integer its residues miss stands for a
  // fractional form of the free variables: a branch on it, rounded to its
  // residues, bounds that form, which the rows may confine between two
  // integers while leaving each free variable unbounded.
  if (non_integral_vars.empty()) return true;
  if (bb_residues.empty()) return false;
  for (int v : bb_solver->tableau().get_all_variables()) {
    auto residues = bb_residues.find(v);
    la::DNumber value;
    if (residues == bb_residues.end() || should_skip_variable(v) ||
        !bb_solver->get_abstract_value(v, value) || !is_integral(value)) {
      continue;
    }
    QNumber below = value.floor(), above;
    residue_bounds(residues->second, &below, &above);
    if (!(la::DNumber(below, 0) == value)) non_integral_vars.push_back(v);
  }
  return false;
}

int Solver::internal_bb_pick_variable() {
  int best = 0;
  double best_score = 0;
  for (int v : non_integral_vars) {
    auto score = bb_var_scores.find(v);
    if (score == bb_var_scores.end()) continue;
    if (proof_generation && elimination_system.is_artificial_var(v, false)) continue;
    if (should_skip_variable(v)) continue;
    const double s = score->second();
    if (best == 0 || s > best_score) {
      best = v;
      best_score = s;
    }
  }
  if (best != 0) return best;
  int v = non_integral_vars[draw() % non_integral_vars.size()];
  if (proof_generation && elimination_system.is_artificial_var(v, false)) {
    v = non_integral_vars.back();
    for (int w : non_integral_vars) {
      if (!elimination_system.is_artificial_var(w, false)) {
        v = w;
        break;
      }
    }
  }
  return v;
}

bool Solver::internal_bb_branch(bool try_cut) {
  log(4) << "internal BB: building BBFrame" << endlog;
  la::LinearTerm first, second;
  first.op_ = la::LinearTerm::LEQ;
  second.op_ = la::LinearTerm::GEQ;
  int var = 0;
  bool on_cut = false;
  if (try_cut) {
    identify_defining_constraints(bb_solver);
    if (defining_constraints_infeasible() && good_unsat_proof()) {
      log(4) << "internal BB: branching on unsat proof: " << cut << endlog;
      cut.mult(cut_gcd.inv());
      on_cut = !bb_seen_equations.insert(cut).second;
    }
  } else if (bb_frames.empty()) {
    on_cut = internal_bb_root_cut();
  }
  if (on_cut) {
    const QNumber k = cut.get_const().neg().floor();
    for (const la::Equation::VarCoeff& e : cut.terms()) {
      first.coeffs_.add_var(e.coeff, e.var);
      second.coeffs_.add_var(e.coeff, e.var);
    }
    first.constant_ = k;
    second.constant_ = k + 1;
  }
  const std::vector<int>* residue_premises = nullptr;
  if (!on_cut) {
    var = internal_bb_pick_variable();
    if (var == 0) return false;
    la::DNumber value;
    bb_solver->get_abstract_value(var, value);
    QNumber below = value.floor();
    QNumber above = below + 1;
    // The branches are integer constraints like the copy's others and get
    // their tightening: over the free variables, divided by the gcd and
    // rounded, which leaves an eliminated variable's bounds on its residues.
    auto residues = bb_residues.find(var);
    if (residues != bb_residues.end()) {
      residue_bounds(residues->second, &below, &above);
      residue_premises = &residues->second.premises;
    }
    non_integral_vars.clear();
    first.coeffs_.add_var(QNumber(1), var);
    second.coeffs_.add_var(QNumber(1), var);
    first.constant_ = below;
    second.constant_ = above;
  }
  const int a = new_bb_constraint(first, true);
  const int b = new_bb_constraint(second, true);
  BBFrame frame;
  frame.var = var;
  frame.residue_premises = residue_premises;
  const bool swap = (draw() & 1) != 0;
  frame.left = swap ? b : a;
  frame.right = swap ? a : b;
  bb_frames.push_back(std::move(frame));
  return true;
}

bool Solver::internal_bb_root_cut() {
  // The copy's tight constraints, read as equalities, can confine an
  // integer form of several variables to a fraction while each variable
  // stays unbounded: an integer that top-level propagation substituted by
  // such a form (x := 6·a + 4·b) leaves no variable for the residues of
  // its solution, and branching on a or b walked along the form's free
  // direction. The first branch of a search goes on that form. Without
  // proofs only: a cut over both sides' variables names no interpolant.
  if (proof_generation || config_->laz_cuts_from_proofs_mode == 0) return false;
  identify_defining_constraints(bb_solver);
  const bool found = defining_constraints_infeasible() && good_unsat_proof();
  Equation reduced = cut;
  if (found) {
    // A tight bound a·x + k = 0 fixes x at the vertex: adding a multiple of
    // it keeps the cut a combination of tight constraints and takes x out,
    // which would otherwise collapse the gcd that the form is divided by.
    for (const auto& entry : defining_constraints) {
      const Equation& e = *entry.second;
      if (e.size() != 1) continue;
      const la::Equation::VarCoeff& t = e.terms().front();
      const QNumber a = reduced.coeff(t.var);
      if (!a.is_zero()) reduced.comb_with(e, (a / t.coeff).neg());
    }
  }
  // Their equations belong to the copy's constraints, which the teardown
  // frees.
  defining_constraints.clear();
  if (!found) return false;
  QNumber g(0);
  for (const la::Equation::VarCoeff& t : reduced.terms()) g = gcd(g, t.coeff);
  // The form's value at the vertex is minus the constant over g: it must
  // stay fractional for the branch to cut the vertex off. A form of one
  // variable is the variable's own branch, left to the usual choice.
  if (reduced.size() < 2 || (reduced.get_const() / g).is_integer()) return false;
  reduced.mult(g.inv());
  cut = std::move(reduced);
  log(4) << "internal BB: branching on the tight constraints' form: " << cut << endlog;
  return true;
}

void Solver::residue_bounds(const Residues& r, QNumber* below, QNumber* above) {
  *below = r.modulus * ((*below - r.offset) / r.modulus).floor() + r.offset;
  *above = *below + r.modulus;
}

void Solver::attach_proof(int id, proof::Proof* p) {
  auto it = bb_attached_proofs.find(id);
  if (it != bb_attached_proofs.end()) proof::unref(it->second);
  bb_attached_proofs[id] = p;
}

void Solver::internal_bb_conflict(BBFrame& f, int branch) {
  conflict.clear();
  conflict.swap(bb_solver->conflict_vector());
  if (proof_generation) {
    attach_proof(branch, get_tightening_proof(bb_solver->get_conflict_proof()));
    log(4) << "internal BB: attached proof to "
           << "constraint: " << branch << endlog;
  }
  for (int c : conflict) f.conflict_set.insert(c);
}

proof::Proof* Solver::frame_proof(const BBFrame& f) {
  const int a = std::abs(f.left), b = std::abs(f.right);
  auto first = bb_attached_proofs.find(a);
  proof::Proof* pa = first == bb_attached_proofs.end() ? nullptr : first->second;
  auto second = bb_attached_proofs.find(b);
  if (second == bb_attached_proofs.end()) return proof::ref(pa);
  return new LaZInternalBBProof(proof::ref(pa), proof::ref(second->second), a, b, linear_term(a),
                                linear_term(b));
}

int Solver::internal_bb(const hsh::HashSet<TheoryLit>& lits, uint32_t limit) {
  ++num_internal_bb_calls;
  bb_conflict_one_sided = false;
  const int result = internal_bb_search(lits, limit);
  if (result != -1 || !bb_conflict_one_sided) return result;
  log(4) << "internal BB: conflict needs a one-sided constraint, searching again" << endlog;
  bb_one_sided_windows = false;
  const int again = internal_bb_search(lits, limit);
  bb_one_sided_windows = true;
  return again;
}

int Solver::internal_bb_search(const hsh::HashSet<TheoryLit>& lits, uint32_t limit) {
  const int init = internal_bb_init(lits);
  if (init != 2) {
    internal_bb_deinit();
    return init == 1 ? -1 : 2;
  }
  bb_frames.clear();
  conflict.clear();
  const bool try_cut = config_->laz_cuts_from_proofs_mode == 1;
  const uint32_t budget = limit - 1;
  uint32_t branches = 0;
  int asserted = 0;
  proof::Proof* final_proof = nullptr;
  int result = 1;
  auto give_up = [&](const char* why) {
    log(4) << why << endlog;
    non_integral_vars.clear();
    conflict.clear();
    bb_frames.clear();
    ++num_internal_bb_timeouts;
    result = 0;
  };
  for (;;) {
    if (result > 0) {
      if (internal_bb_model_is_integral()) {
        log(4) << "internal BB: found integral model" << endlog;
        for (int i = 0; i < asserted; ++i) bb_solver->pop_constraint();
        bb_frames.clear();
        result = 1;
        break;
      }
      log(4) << "internal BB: non-integral solution found,"
             << " determining constraints for B&B" << endlog;
      if (!bb_frames.empty()) {
        // Choice: a sample goes to the first pair while the top frame is in
        // its first branch, to the second pair once it is in its second.
        const BBFrame& top = bb_frames.back();
        BBVarScore& score = bb_var_scores[top.var];
        if (top.right > 0) {
          score.first_sum += non_integral_vars.size();
          ++score.first_count;
        } else {
          score.second_sum += non_integral_vars.size();
          ++score.second_count;
        }
      }
      if (!internal_bb_branch(try_cut)) {
        give_up("internal BB: couldn't find a suitable variable for branching");
        break;
      }
      non_integral_vars.clear();
    }
    if (budget < branches) {
      give_up("internal BB: reached limit on branches");
      break;
    }
    BBFrame* f = &bb_frames.back();
    bool go_right = false;
    if (f->left > 0) {
      log(4) << "internal BB: going left, constraint: " << f->left << ", " << linear_term(f->left)
             << endlog;
      ++branches;
      bool ok = bb_solver->push_constraint(f->left);
      f->left = -f->left;
      ok = ok && bb_solver->check(false);
      if (ok) {
        ++asserted;
        result = 1;
        continue;
      }
      log(4) << "internal BB: conflict left!" << endlog;
      internal_bb_conflict(*f, -f->left);
      bb_solver->pop_constraint();
      go_right = true;
    } else if (f->right > 0) {
      bb_solver->pop_constraint();
      --asserted;
      go_right = true;
    }
    if (go_right) {
      log(4) << "internal BB: going right, constraint: " << f->right << ", "
             << linear_term(f->right) << endlog;
      if (f->residue_premises != nullptr) {
        for (int c : *f->residue_premises) f->conflict_set.insert(c);
      }
      ++branches;
      bool ok = bb_solver->push_constraint(f->right);
      ++asserted;
      f->right = -f->right;
      ok = ok && bb_solver->check(false);
      if (ok) {
        result = 1;
        continue;
      }
      log(4) << "internal BB: conflict right!" << endlog;
      internal_bb_conflict(*f, -f->right);
      result = -1;
      continue;
    }
    // Both branches of the top frame are done.
    bb_solver->pop_constraint();
    --asserted;
    BBFrame& done = bb_frames.back();
    const int a = std::abs(done.left), b = std::abs(done.right);
    if (bb_frames.size() == 1) {
      log(4) << "internal BB: final conflict!" << endlog;
      conflict.clear();
      for (int w : done.conflict_set) {
        if (w == a || w == b || bb_windows.contains(w)) continue;
        if (bb_one_sided.contains(w)) bb_conflict_one_sided = true;
        log(4) << " BB: constr: " << w << endlog;
        const std::vector<int>* prem = premises_of(w);
        if (prem != nullptr) {
          conflict.insert(conflict.end(), prem->begin(), prem->end());
        } else {
          conflict.push_back(w);
        }
      }
      if (proof_generation) final_proof = frame_proof(done);
    } else {
      BBFrame& parent = bb_frames[bb_frames.size() - 2];
      done.conflict_set.erase(a);
      done.conflict_set.erase(b);
      const bool parent_in_left = parent.right > 0;
      if (parent_in_left && !done.conflict_set.contains(std::abs(parent.left))) {
        log(4) << "internal BB: backjumping over "
               << "constraint: " << parent.right << endlog;
        parent.right = -parent.right;
        parent.conflict_set.clear();
      }
      if (proof_generation) {
        const int key = parent_in_left ? std::abs(parent.left) : std::abs(parent.right);
        attach_proof(key, frame_proof(done));
        log(4) << "internal BB: "
               << "attached proof to constraint: " << key << endlog;
      }
      if (parent.conflict_set.empty()) {
        parent.conflict_set = done.conflict_set;
      } else {
        parent.update_conflict(done.conflict_set);
      }
    }
    log(4) << "internal BB: backtracking" << endlog;
    bb_frames.pop_back();
    result = -1;
    if (bb_frames.empty()) break;
  }
  internal_bb_deinit();
  if (result != -1) conflict.clear();
  num_internal_bb_branches += branches;
  if (proof_generation && final_proof != nullptr) {
    proof::unref(conflict_proof);
    conflict_proof = final_proof;
    conflict_proof_recorded = true;
  } else {
    proof::unref(final_proof);
  }
  return result;
}

bool Solver::internal_bb_get_value(int v, QNumber* out) {
  const bool ok = bb_solver != nullptr && bb_solver->get_value(v, *out);
  if (!ok || model_state == internal_model || out->is_integer()) return ok;
  if (elimination_system.is_artificial_var(v, true) || is_int_var(v)) {
    const QNumber f = out->floor();
    *out = QNumber(1, 2) < *out - f ? f + 1 : f;
  }
  return ok;
}

bool Solver::internal_bb_get_abstract_value(int v, la::DNumber* out) {
  auto red = redundant_abstract_values.find(v);
  if (red != redundant_abstract_values.end()) {
    *out = la::DNumber(red->second, 0);
    return true;
  }
  const bool ok = bb_solver != nullptr && bb_solver->get_abstract_value(v, *out);
  if (!ok || model_state == internal_model || is_integral(*out)) return ok;
  if (elimination_system.is_artificial_var(v, false) || is_int_var(v)) {
    const la::DNumber f(out->floor(), 0);
    *out = la::DNumber(QNumber(1, 2), 0) < *out - f ? f + la::DNumber(1, 0) : f;
  }
  return ok;
}

bool Solver::var_is_good_for_bb(int v) const {
  if (!cmapper_->is_equation_var(v)) return !elimination_system.is_artificial_var(v, false);
  for (const la::Equation::VarCoeff& t : cmapper_->get_equation(v)->terms()) {
    if (t.var != v && elimination_system.is_artificial_var(t.var, false)) return false;
  }
  return true;
}

bool Solver::equation_is_good_for_bb(int v) const {
  for (const la::Equation::VarCoeff& t : cmapper_->get_equation(v)->terms()) {
    if (t.var == v) continue;
    if (elimination_system.is_artificial_var(t.var, false) || !is_int_var(t.var)) return false;
  }
  return true;
}

}  // namespace brox::laz
