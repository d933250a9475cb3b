// The simplex check: bound repair by pivoting, conflict sets and their
// Farkas proofs.
#include <cstdio>

#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/la/Solver.h"

namespace brox::la {

void Solver::clear_abstract_value_cache() {
  // Clearing walks every bucket; the cache is empty on most checks.
  if (!abstract_value_cache_.empty()) abstract_value_cache_.clear();
}

void Solver::restore_changed(const Beta& from) {
  for (int v : changed_vars_) {
    cur_beta_[v] = static_cast<size_t>(v) < from.size() ? from.at(v) : DNumber();
  }
}

bool Solver::check(bool approx) {
  clear_abstract_value_cache();
  std::vector<int> stray;
  for (int v : violated_) {
    if (!tableau_.is_basic(v) && !tableau_.is_eliminated(v)) stray.push_back(v);
  }
  for (int v : stray) {
    if (violated(v, cur_beta_)) {
      bring_within_bounds(v);
    } else {
      violated_.erase(v);
    }
  }
  bool ok = do_check(cur_beta_);
  if (ok && !diseqs_.empty() && !approx) ok = do_check_disequalities();
  if (ok && deduction_level_ > 0) {
    const std::vector<int> rows(range_rows_.begin(), range_rows_.end());
    for (int r : rows) {
      if (!tableau_.is_basic(r)) continue;
      if (!try_range_implications(r)) {
        ok = false;
        break;
      }
    }
  }
  if (ok) {
    for (int v : changed_vars_) {
      const DNumber& value = cur_beta_[v];
      saved_beta_[v] = value;
      if (integral_values_) {
        integral_values_ = value.delta().is_zero() && value.value().is_integer();
      }
    }
  } else {
    restore_changed(saved_beta_);
    // The pivots of the failed check stay, the values go back: a variable
    // the check pivoted out of the basis may get a saved value that breaks
    // a bound pushed while it was basic. No check repairs a non-basic
    // variable, so the next check moves it within its bounds first.
    for (int v : changed_vars_) {
      if (!tableau_.is_eliminated(v) && violated(v, cur_beta_)) violated_.insert(v);
    }
  }
  changed_vars_.clear();
  range_rows_.clear();
  if (!approx) additional_optimization_steps(ok);
  return ok;
}

bool Solver::do_check(Beta& beta) {
  if (verbosity_ > 0) std::printf("LA - check\n");
  if (in_conflict_) return false;
  initialize();
  for (uint64_t iteration = 1;; ++iteration) {
    if (termination_test_ != nullptr) (*termination_test_)();
    const int x = get_violating_basic(beta, iteration);
    if (x < 1) {
      in_conflict_ = false;
      return true;
    }
    int y;
    DNumber target;
    if (beta[x] < var_bounds[x].lower()) {
      y = get_nonbasic_for_pivoting(beta, x, true, iteration);
      target = var_bounds[x].lower();
    } else {
      y = get_nonbasic_for_pivoting(beta, x, false, iteration);
      target = var_bounds[x].upper();
    }
    if (y < 1) {
      const DNumber value = beta[x];
      build_conflict_set(x, value, beta);
      in_conflict_ = true;
      return false;
    }
    if (deduction_level_ > 0) {
      range_rows_.insert(y);
      if (deduction_level_ > 1) range_rows_.insert(tableau_.column(y));
    }
    pivot_and_update(x, y, target, beta);
    violated_.erase(x);
    if (violated(y, beta)) violated_.insert(y);
  }
}

int Solver::get_violating_basic(Beta& beta, uint64_t iteration) {
  // A candidate can stop being basic without a check (a retracted slack
  // row pivots another variable out of the basis); only rows are repaired.
  if (iteration >= pivot_threshold()) {
    for (int x : violated_) {
      if (tableau_.is_basic(x) && violated(x, beta)) return x;
    }
    return -1;
  }
  scratch_vars_.clear();
  int best = -1;
  size_t best_len = 0;
  // The violations live in members, so that big ones reuse their storage.
  DNumber& viol = viol_;
  DNumber& best_viol = best_viol_;
  for (int x : violated_) {
    if (!tableau_.is_basic(x)) {
      scratch_vars_.push_back(x);
      continue;
    }
    const VariableBounds& vb = var_bounds[x];
    const DNumber& v = beta[x];
    const bool below = v < vb.lower();
    if (!below && !(v > vb.upper())) {
      scratch_vars_.push_back(x);
      continue;
    }
    const size_t len = tableau_.row(x).size();
    if (best >= 0 && len > best_len) continue;
    if (below) {
      viol = vb.lower();
      viol -= v;
    } else {
      viol = v;
      viol -= vb.upper();
    }
    if (best < 0 || len < best_len || viol < best_viol) {
      best = x;
      best_len = len;
      std::swap(best_viol, viol);
    }
  }
  violated_.erase(scratch_vars_.begin(), scratch_vars_.end());
  return best;
}

int Solver::get_nonbasic_for_pivoting(Beta& beta, int x, bool increase, uint64_t iteration) {
  const bool bland = iteration >= pivot_threshold();
  int best = -1;
  size_t best_col = 0;
  for (const Equation::VarCoeff& t : tableau_.row(x).terms()) {
    const int y = t.var;
    if (y == x) continue;
    if (tableau_.is_basic(y)) {
      std::printf("ERROR: x%d IS BASIC!\n", y);
      std::fflush(stdout);
    }
    // The column's size is the cheaper test, but a frozen column (a fixed
    // variable's, which cannot move) is read only once y is known to fit:
    // reading it rebuilds it.
    const bool frozen = tableau_.is_frozen(y);
    size_t col = 0;
    if (!bland && !frozen) {
      col = tableau_.column(y).size();
      if (best >= 0 && col >= best_col) continue;
    }
    const bool up = increase == (t.coeff.sign() > 0);
    const VariableBounds& vb = var_bounds[y];
    const bool fits = up ? beta[y] < vb.upper() : beta[y] > vb.lower();
    if (!fits) continue;
    if (bland) return y;
    if (frozen) {
      col = tableau_.column(y).size();
      if (best >= 0 && col >= best_col) continue;
    }
    best = y;
    best_col = col;
  }
  return best;
}

void Solver::pivot_and_update(int x, int y, const DNumber& target, Beta& beta) {
  ++pivot_count_;
  if (verbosity_ > 1) {
    std::printf("LA - pivot_and_update: %d, %d, %s\n", x, y, target.to_str().c_str());
  }
  const Equation& row = tableau_.row(x);
  inv_coeff_ = row.coeff(y);
  inv_coeff_.self_inv();
  DNumber& theta = theta_;
  theta = target;
  theta -= beta[x];
  theta *= inv_coeff_;
  beta[x] = target;
  changed_vars_.push_back(x);
  beta[y] += theta;
  changed_vars_.push_back(y);
  for (int r : tableau_.column(y)) {
    if (r == x) continue;
    beta[r].add_mul(theta, tableau_.row(r).coeff(y));
    changed_vars_.push_back(r);
    if (violated(r, beta)) {
      violated_.insert(r);
    } else {
      violated_.erase(r);
    }
  }
  // x leaves at its bound; fixed there, it will not enter again before a
  // bound of it is undone.
  if (var_bounds[x].lower() == var_bounds[x].upper()) tableau_.freeze_column(x);
  tableau_.pivot(x, y);
}

bool Solver::optimize(int x, bool maximize, DNumber& out, uint64_t max_steps) {
  if (in_conflict_) return false;
  initialize();
  if (tableau_.is_eliminated(x)) {
    // No bound constrains x, so its row was set aside: it comes back (as
    // it would for a bound told on x) and x is basic in it.
    std::vector<int> rows;
    tableau_.uneliminate(x, &rows);
    fix_after_uneliminate(tableau_.row(x), rows);
  }
  Beta& beta = cur_beta_;
  for (uint64_t step = 0; step < max_steps; ++step) {
    if (termination_test_ != nullptr) (*termination_test_)();
    // The entering variable y and whether it rises: x itself when it is
    // non-basic, else the smallest of its row that moves x the right way.
    int y = -1;
    bool rises = maximize;
    if (!tableau_.is_basic(x)) {
      const VariableBounds& xb = var_bounds[x];
      if (maximize ? beta[x] < xb.upper() : beta[x] > xb.lower()) y = x;
    } else {
      for (const Equation::VarCoeff& t : tableau_.row(x).terms()) {
        if (t.var == x || t.coeff.is_zero() || (y >= 0 && t.var > y)) continue;
        const bool up = maximize == (t.coeff.sign() > 0);
        const VariableBounds& vb = var_bounds[t.var];
        if (up ? beta[t.var] < vb.upper() : beta[t.var] > vb.lower()) {
          y = t.var;
          rises = up;
        }
      }
    }
    if (y < 0) {
      out = beta[x];
      return true;
    }
    // How far y may move: its own bound, then every row it occurs in (ties
    // to the smallest row variable, which leaves the basis).
    bool limited = false;
    DNumber room;
    int leaving = -1;
    DNumber target;
    const VariableBounds& yb = var_bounds[y];
    const DNumber& own = rises ? yb.upper() : yb.lower();
    if (!own.is_inf()) {
      limited = true;
      room = rises ? own - beta[y] : beta[y] - own;
    }
    for (int r : tableau_.column(y)) {
      const QNumber& c = tableau_.row(r).coeff(y);
      if (c.is_zero()) continue;
      const bool r_rises = rises == (c.sign() > 0);
      const VariableBounds& rb = var_bounds[r];
      const DNumber& bound = r_rises ? rb.upper() : rb.lower();
      if (bound.is_inf()) continue;
      DNumber d = r_rises ? bound - beta[r] : beta[r] - bound;
      d *= abs(c).inv();
      const int k = limited ? cmp(d, room) : -1;
      if (k < 0 || (k == 0 && leaving >= 0 && r < leaving)) {
        limited = true;
        room = d;
        leaving = r;
        target = bound;
      }
    }
    if (!limited) {
      out = maximize ? DNumber::plus_inf : DNumber::minus_inf;
      return true;
    }
    if (leaving < 0) {
      update(y, own, beta);
    } else {
      pivot_and_update(leaving, y, target, beta);
    }
  }
  return false;
}

void Solver::build_conflict_set(int x, const DNumber& value, Beta& beta) {
  const bool below = value < var_bounds[x].lower();
  conflict_.clear();
  if (proofs_enabled_) {
    proof::unref(conflict_proof_);
    conflict_proof_ = nullptr;
  }
  const int own = var_bounds[x].setter(!below);
  conflict_.push_back(own);
  if (proofs_enabled_) conflict_proof_ = get_or_create_hyp_proof(own, below);
  // Relaxing needs every bound of the row in the set and no proof to match.
  const bool relax = !proofs_enabled_ && deduction_level_ > 0;
  bool complete = true;
  relax_sides_.clear();
  wanted_splits_.clear();
  for (const Equation::VarCoeff& t : tableau_.row(x).terms()) {
    const int y = t.var;
    if (y == x || t.coeff.is_zero()) continue;
    const bool positive = t.coeff.sign() > 0;
    // Below the lower bound, x could not rise: every y with a positive
    // coefficient sits at its upper bound, every other at its lower bound.
    const bool upper = below == positive;
    if (should_add_to_conflict(y, beta, upper, positive)) {
      conflict_.push_back(var_bounds[y].setter(upper));
      if (relax) relax_sides_.push_back({conflict_.size() - 1, y, upper, abs(t.coeff)});
    } else {
      complete = false;
    }
    if (proofs_enabled_) {
      const DNumber& v = beta[y];
      const int vsign = v.value().sign() != 0 ? v.value().sign() : v.delta().sign();
      conflict_proof_ = new LaComb(nullptr, conflict_proof_, new QNumber(abs(t.coeff)),
                                   get_or_create_hyp_proof(var_bounds[y].setter(upper), !upper),
                                   below ? 1 : 2, positive ? 1 : -1, vsign);
    }
  }
  if (relax && complete) {
    // The row's own bound is weakened last: the row's variables are the
    // steps a clause should generalise over.
    relax_sides_.push_back({0, x, !below, QNumber(1)});
    DNumber margin = below ? var_bounds[x].lower() - value : value - var_bounds[x].upper();
    relax_conflict(margin);
  }
}

// Every variable of a conflict row sits at a bound, and their sum misses
// the basic variable's bound by a margin. A weaker asserted constraint on
// a variable whose loss of strength fits in what is left of the margin
// replaces the tighter one, the weakest that fits first: the learnt clause
// then names atoms that many branches share (a step bounded by the loosest
// of its choices) instead of the one branch taken, and it stays a conflict
// because the weakened sum still misses the bound.
void Solver::relax_conflict(DNumber margin) {
  constexpr size_t kMaxScan = 64;
  for (const RelaxSide& side : relax_sides_) {
    if (!var_constraints_.contains(side.var)) continue;
    const std::vector<int>& list = var_constraints_[side.var];
    if (list.size() > kMaxScan) continue;
    const DNumber& at = side.upper ? var_bounds[side.var].upper() : var_bounds[side.var].lower();
    int best = -1;
    DNumber best_cost(0, 0);
    int wanted = -1;
    DNumber wanted_cost(0, 0);
    int half = -1;
    const bool from_equality = constraints_[conflict_[side.at]].kind == RangeConstraint::EQUAL;
    for (int d : list) {
      const RangeConstraint& r = constraints_[d];
      if (d == conflict_[side.at]) continue;
      const bool fits =
          r.kind == RangeConstraint::EQUAL ||
          (!r.inactive && r.kind == (side.upper ? RangeConstraint::UPPER : RangeConstraint::LOWER));
      if (!fits) continue;
      DNumber cost = side.upper ? r.bound - at : at - r.bound;
      if (cost == DNumber(0, 0) && from_equality && r.kind != RangeConstraint::EQUAL &&
          !r.inactive) {
        half = d;
      }
      if (cost <= DNumber(0, 0)) continue;
      cost *= side.coeff;
      if (!(cost < margin)) continue;
      if (r.inactive) {
        if (cost > wanted_cost) wanted = d, wanted_cost = cost;
      } else if (cost > best_cost) {
        best = d;
        best_cost = cost;
      }
    }
    // An equality not asserted, weaker than every bound asserted, names
    // the half that would serve here: its split makes that half an atom.
    if (wanted >= 0 && wanted_cost > best_cost) wanted_splits_.push_back(wanted);
    if (best < 0) {
      // The side an asserted equality gives is also an asserted half of
      // it: naming the half lets the clause hold for the other branches
      // that bound the step on that side only. Without halves, its split
      // brings them in for the next conflicts.
      if (half >= 0) {
        conflict_[side.at] = half;
      } else if (from_equality && wanted < 0) {
        wanted_splits_.push_back(conflict_[side.at]);
      }
      continue;
    }
    conflict_[side.at] = best;
    margin -= best_cost;
    ++num_relaxed_;
  }
}

}  // namespace brox::la
