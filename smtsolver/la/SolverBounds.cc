// Telling, asserting and undoing bounds of the simplex core.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "smtsolver/la/Solver.h"

namespace brox::la {

// Keeps the simplex core's bounds as a stack: constraints are first told and indexed, then pushed
// to tighten a variable's range, popped in reverse order, and finally retracted. A push either
// leaves the range alone, narrows it, or records a two-constraint conflict. Non-basic variables
// are moved to a new bound at once and their rows follow, while basic ones are only put in the
// violated set for the check. Each push of an inequality or disequality adds one stack entry and
// an equality adds two, and popping relies on that count. Hypothesis proof nodes are cached per
// constraint id and reference counted.
int VariableBounds::setter(bool upper) const {
  for (size_t i = stack.size(); i-- > 0;) {
    if (stack[i].sets_upper == upper && stack[i].constraint >= 0) return stack[i].constraint;
  }
  return -1;
}

Solver::Solver(bool proofs_enabled, int verbosity)
    : verbosity_(verbosity), tableau_(verbosity), proofs_enabled_(proofs_enabled) {}

// With proofs off the two proof containers and the conflict proof hold nothing to release, so the
// references are dropped only when proofs are enabled.
Solver::~Solver() {
  if (!proofs_enabled_) return;
  for (auto& entry : hyp_proofs_) proof::unref(entry.second);
  for (auto& entry : implication_proofs_) proof::unref(entry.second);
  proof::unref(conflict_proof_);
}

bool Solver::optimization_set(opt::OptSearch*, int) {
  return false;
}
bool Solver::optimization_unset() {
  return false;
}
bool Solver::optimization_store_optimum() {
  return false;
}
void Solver::additional_optimization_steps(bool&) {}
bool Solver::should_restore_beta(bool, Beta*, std::vector<int>&) {
  return true;
}
bool Solver::should_add_to_conflict(int, const Beta&, bool, bool) {
  return true;
}
void Solver::set_delta_value(QNumber&) {}

// Runs once, on the first call or the first push that gets past the conflict test. Equations told
// before it only enter the tableau; those told after it also need values computed at once.
bool Solver::initialize() {
  if (initialized_) return true;
  initialized_ = true;
  tableau_.check();
  const std::vector<int> vars = tableau_.get_all_variables();
  var_bounds.resize(vars.size() + 1);
  cur_beta_.resize(vars.size() + 1);
  saved_beta_.resize(vars.size() + 1);
  VarSet unconstrained;
  if (remove_unconstrained_) {
    for (int v : vars) {
      // A variable without any told constraint can take whatever value its rows demand, so it is
      // eliminated. A bound told on it later brings it back through do_tell_bound.
      if (var_constraints_.contains(v)) continue;
      unconstrained.insert(v);
      if (verbosity_ > 0) std::printf("LA - removing unconstrained var %d\n", v);
    }
  }
  // The threshold follows the number of remaining variables but is at least 20: 50 variables with
  // 12 unconstrained give 38, while 15 variables give 20.
  auto_pivot_threshold_ = std::max<uint64_t>(20, vars.size() - unconstrained.size());
  tableau_.eliminate_variables(unconstrained);
  return true;
}

void Solver::tell_equation(int id, const Equation& eq) {
  if (verbosity_ > 0) std::printf("LA - tell_equation: %d, %s\n", id, eq.to_str(true).c_str());
  if (in_conflict_) return;
  if (told_equations_.contains(id)) return;
  told_equations_.insert(id);
  std::vector<int> rows;
  tableau_.add_equation(eq, initialized_, &rows);
  if (initialized_) fix_after_uneliminate(eq, rows);
}

// Undoes tell_equation for the slack `var`. Both of its values go back to 0, so that the number
// starts afresh if it is handed out again. A positive result of remove_variable names a variable
// that must now be put within its bounds.
void Solver::retract_equation(int id, int var) {
  const int left = tableau_.remove_variable(var);
  told_equations_.erase(id);
  cur_beta_[var] = DNumber();
  saved_beta_[var] = DNumber();
  violated_.erase(var);
  if (left > 0) bring_within_bounds(left);
}

// A number handed out again names a new variable, yet one outside every row
// and bound keeps its old value, which no check moves: an integer
// variable would start from a fraction that no integrality test looks at
// (nothing constrains it) and end in the model as that fraction.
void Solver::forget_free_values(int from, int to) {
  to = std::min(to, static_cast<int>(cur_beta_.size()));
  for (int v = from; v < to; ++v) {
    if (tableau_.is_basic(v) || tableau_.is_eliminated(v) || !tableau_.column(v).empty()) continue;
    // The unbounded bottom element counts as one, so a size above 1 means that a bound is asserted
    // on v and its value must stay.
    if (static_cast<size_t>(v) < var_bounds.size() && var_bounds.at(v).stack.size() > 1) continue;
    cur_beta_.slot(v) = DNumber();
    if (static_cast<size_t>(v) < saved_beta_.size()) saved_beta_.slot(v) = DNumber();
  }
}

// The check repairs basic variables only, so a variable that leaves the
// basis outside a check must be put within its bounds, in both
// assignments: a basic one may be out of them (a bound pushed since the
// last check, a retraction that moved its row), and left there it would
// make a model that breaks an asserted bound.
void Solver::bring_within_bounds(int x) {
  const VariableBounds& vb = var_bounds[x];
  // Gives the bound that v oversteps, or null when v lies within the range; a value equal to a
  // bound counts as within. For the range [0, 5], 7 yields 5, -1 yields 0 and 5 yields null.
  auto target_of = [&vb](const DNumber& v) {
    return v < vb.lower() ? &vb.lower() : v > vb.upper() ? &vb.upper() : nullptr;
  };
  if (const DNumber* target = target_of(cur_beta_[x])) update(x, *target, cur_beta_);
  // The saved assignment is not the one the check repairs: its rows move
  // without the changed and violated sets, keeping the integrality flag.
  if (const DNumber* target = target_of(saved_beta_[x])) {
    const DNumber d = *target - saved_beta_[x];
    saved_beta_[x] = *target;
    for (int r : tableau_.column(x)) {
      saved_beta_[r] += d * tableau_.row(r).coeff(x);
      const DNumber& s = saved_beta_[r];
      integral_values_ = integral_values_ && s.delta().is_zero() && s.value().is_integer();
    }
    // The flag can only be lowered here. A bound with a delta part, as a strict one has, clears it
    // even when its rational part is an integer.
    integral_values_ =
        integral_values_ && target->delta().is_zero() && target->value().is_integer();
  }
  violated_.erase(x);
}

void Solver::do_tell_bound(int c, int var, const DNumber& b, int kind) {
  auto known = constraints_.find(c);
  // The old place in the index has to go before the record is reset, because the index looks a
  // constraint up by the data in that record.
  if (known != constraints_.end()) index_erase(known->second);
  RangeConstraint& r = constraints_[c];
  // The reset makes the constraint inactive and not implied, whatever state an earlier telling of
  // the same id left.
  r = RangeConstraint();
  r.var = var;
  r.bound = b;
  r.kind = static_cast<uint8_t>(kind) & 0xF;
  r.seq = tell_count_++;
  var_constraints_[var].push_back(c);
  index_insert(c, r);
  if (tableau_.is_eliminated(var)) {
    std::vector<int> rows;
    tableau_.uneliminate(var, &rows);
    fix_after_uneliminate(tableau_.row(var), rows);
  }
}

void Solver::retract_bound(int c) {
  const int x = constraints_[c].var;
  index_erase(constraints_[c]);
  // Bounds mostly leave in the reverse order of telling, but not always:
  // the theory solver retracts its internal constraints by falling id,
  // and a tightened constraint is told when first pushed, which may be
  // checks after higher ids were told. Dropping the last entry then kept
  // the retracted id in the list and lost a live one: the next pass over
  // the list read a record no longer there and aborted.
  std::vector<int>& list = var_constraints_[x];
  auto at = std::find(list.rbegin(), list.rend(), c);
  // Turns the reverse iterator into a forward one on the same element. In [4, 7, 9] with c = 7,
  // at.base() points at 9 and std::next(at).base() at 7, so 7 is erased.
  if (at != list.rend()) list.erase(std::next(at).base());
  if (list.empty()) {
    var_constraints_.erase(x);
    // Without constraints a non-basic variable returns to 0, and every row that contains it is
    // evaluated again in both assignments. A basic variable keeps its value, since its row
    // determines it.
    if (!tableau_.is_basic(x)) {
      cur_beta_[x] = DNumber();
      saved_beta_[x] = DNumber();
      for (int r : tableau_.column(x)) {
        const Equation& row = tableau_.row(r);
        cur_beta_[r] = eval_equation(row, cur_beta_, true);
        saved_beta_[r] = eval_equation(row, saved_beta_, true);
        if (integral_values_) {
          const DNumber& s = saved_beta_[r];
          integral_values_ = s.delta().is_zero() && s.value().is_integer();
        }
        if (violated(r, cur_beta_)) violated_.insert(r);
      }
    }
  }
  constraints_.erase(c);
  if (proofs_enabled_) {
    // Both halves go: the id may come back for another constraint.
    for (int key : {c, -c}) {
      auto it = hyp_proofs_.find(key);
      if (it == hyp_proofs_.end()) continue;
      proof::unref(it->second);
      hyp_proofs_.erase(key);
    }
  }
}

bool Solver::push_constraint(int c) {
  ++pushed_count_;
  switch (constraints_[c].kind) {
    case RangeConstraint::LOWER:
      return push_lower_bound(c, nullptr, false);
    case RangeConstraint::UPPER:
      return push_upper_bound(c, nullptr, false);
    case RangeConstraint::EQUAL:
      return push_equal_bound(c);
    case RangeConstraint::DISEQ:
      return push_diseq_bound(c);
    default:
      std::fprintf(stderr, "LA - push_constraint: constraint %d has no kind\n", c);
      std::abort();
  }
}

// Pushes the lower half and then the upper half. From the range [0, 10], an equality with 3 gives
// [3, 10] and then [3, 3], with two stack entries for c.
bool Solver::push_equal_bound(int c) {
  if (!push_lower_bound(c, nullptr, false)) {
    // The failed lower half has already left one entry. This second one stands in for the upper
    // half, because pop_constraint removes two for an equality.
    constraint_stack_.emplace_back(c, -1);
    return false;
  }
  return push_upper_bound(c, nullptr, false);
}

// No range changes, hence the variable -1 in the entry. The constraint is only listed in diseqs_,
// in push order, so that popping can drop the last one.
bool Solver::push_diseq_bound(int c) {
  if (verbosity_ > 0) std::printf("LA- push_diseq_bound: %d\n", c);
  constraint_stack_.emplace_back(c, -1);
  diseqs_.push_back(c);
  return !in_conflict_;
}

void Solver::bound_conflict(int c, int x, const DNumber& b, bool lower_push, bool no_stack_entry) {
  in_conflict_ = true;
  const VariableBounds& vb = var_bounds[x];
  // Reads the side opposite to the push. If an upper bound 5 is in force and a lower bound 7
  // arrives, the conflict consists of the constraint that set 5 and c.
  const int other = vb.setter(lower_push);
  if (verbosity_ > 1) {
    std::printf(
        "LA - %s: conflict!\nvar: %d, c: %s, constraint_index: %d\n         l: %s, stored "
        "constraint_index: %d\n",
        lower_push ? "push_lower_bound" : "push_upper_bound", x, b.to_str().c_str(), c,
        (lower_push ? vb.upper() : vb.lower()).to_str().c_str(), other);
  }
  conflict_.clear();
  conflict_.push_back(other);
  conflict_.push_back(c);
  if (proofs_enabled_) {
    proof::unref(conflict_proof_);
    conflict_proof_ = new LaComb(nullptr, get_or_create_hyp_proof(other, !lower_push), nullptr,
                                 get_or_create_hyp_proof(c, lower_push), 0, 0, 0);
  }
  RangeConstraint& r = constraints_[c];
  // The bound did not take effect, so c becomes inactive again. The entry below carries -1 for the
  // same reason: popping it must not remove a bound of x.
  r.inactive = 1;
  index_refresh(r);
  if (!no_stack_entry) constraint_stack_.emplace_back(c, -1);
}

bool Solver::push_lower_bound(int c, const DNumber* override_bound, bool no_stack_entry) {
  return push_bound(c, override_bound, no_stack_entry, false);
}

bool Solver::push_upper_bound(int c, const DNumber* override_bound, bool no_stack_entry) {
  return push_bound(c, override_bound, no_stack_entry, true);
}

// Both bound directions share one path; `upper` picks the side that the
// bound tightens, and the mirror comparisons follow from it.
bool Solver::push_bound(int c, const DNumber* override_bound, bool no_stack_entry, bool upper) {
  const char* what = upper ? "push_upper_bound" : "push_lower_bound";
  if (in_conflict_) {
    // Once in conflict, pushes only leave an entry, so that each later pop still finds its
    // counterpart.
    if (!no_stack_entry) constraint_stack_.emplace_back(c, -1);
    return false;
  }
  initialize();
  RangeConstraint& r = constraints_[c];
  r.inactive = 0;
  index_refresh(r);
  const int x = r.var;
  const DNumber b = override_bound != nullptr ? *override_bound : r.bound;
  if (verbosity_ == 1) std::printf("LA - %s: %d\n", what, c);
  if (verbosity_ > 1) {
    std::printf("LA - %s: %d, var: %d, bound: %s, old: %s, value: %s\n", what, c, x,
                r.bound.to_str().c_str(),
                (upper ? var_bounds[x].upper() : var_bounds[x].lower()).to_str().c_str(),
                cur_beta_[x].to_str().c_str());
  }
  // An implied constraint already follows from the bounds in force, so the range and the values
  // stay as they are and only the entry is added.
  if (deduction_level_ > 0 && r.implied) {
    if (!no_stack_entry) constraint_stack_.emplace_back(c, -1);
    return true;
  }
  const DNumber lo = var_bounds[x].lower();
  const DNumber up = var_bounds[x].upper();
  // A bound that does not tighten the range is skipped, equality included. With the range [1, 5],
  // an upper bound of 5 or 8 changes nothing, 3 narrows it to [1, 3], 1 fixes the variable, and 0
  // is a conflict.
  if (upper ? b >= up : b <= lo) {
    if (!no_stack_entry) constraint_stack_.emplace_back(c, -1);
    return true;
  }
  if (upper ? b < lo : b > up) {
    bound_conflict(c, x, b, !upper, no_stack_entry);
    return false;
  }
  // Each element holds both bounds, the untouched side copied along, so dropping one element
  // restores the previous range without any recomputation.
  if (upper) {
    var_bounds[x].push_bounds(c, true, lo, b);
  } else {
    var_bounds[x].push_bounds(c, false, b, up);
  }
  bool moved = false;
  if (upper ? cur_beta_[x] > b : cur_beta_[x] < b) {
    // A basic variable's value is given by its row, so it cannot simply be set; the check has to
    // repair it by pivoting. A non-basic one moves to the bound now, which keeps non-basic
    // variables within their ranges between checks.
    if (tableau_.is_basic(x)) {
      violated_.insert(x);
    } else {
      update(x, b, cur_beta_);
      moved = true;
    }
  }
  // A real variable number in the entry tells pop_constraint that there is a bound to take off.
  if (!no_stack_entry) constraint_stack_.emplace_back(c, x);
  if (deduction_level_ > 0) {
    try_trivial_implications(c, constraints_[c], upper);
    // Only a moved non-basic variable changes its rows' values here, and only deduction levels
    // above 1 collect those rows for range implications.
    if (deduction_level_ > 1 && moved) range_rows_.insert(tableau_.column(x));
  }
  return true;
}

// Moves a non-basic variable and adjusts each dependent row by the difference alone. Going from 2
// to 5 with coefficient 3 adds 9 to the row's basic variable. The difference is taken before
// beta[x] is overwritten, and the violated set is updated both ways.
void Solver::update(int x, const DNumber& v, Beta& beta) {
  if (verbosity_ > 1) std::printf("LA - update: %d, %s\n", x, v.to_str().c_str());
  const DNumber d = v - beta[x];
  for (int r : tableau_.column(x)) {
    beta[r] += d * tableau_.row(r).coeff(x);
    changed_vars_.push_back(r);
    if (violated(r, beta)) {
      violated_.insert(r);
    } else {
      violated_.erase(r);
    }
  }
  beta[x] = v;
  changed_vars_.push_back(x);
}

// Needs a non-empty stack. The assignment is left alone: undoing a bound only widens a range, so
// values that were within it remain so.
int Solver::pop_constraint() {
  auto [c, x] = constraint_stack_.back();
  if (verbosity_ > 0) std::printf("LA - pop_constraint: %d\n", c);
  auto pop_bound_of = [this](int c, int x) {
    if (x <= 0) return;
    VariableBounds& vb = var_bounds[x];
    // Elements above the one set by c go with it; the unbounded bottom element stays.
    while (vb.stack.size() > 1) {
      const int top = vb.stack.back().constraint;
      vb.stack.pop_back();
      if (top == c) break;
    }
  };
  pop_bound_of(c, x);
  constraint_stack_.pop_back();
  // Equation ids have no constraint record, and looking one up with [] would create an empty one.
  if (!told_equations_.contains(c)) {
    RangeConstraint& r = constraints_[c];
    if (r.kind == RangeConstraint::DISEQ && !diseqs_.empty()) diseqs_.pop_back();
    r.inactive = 1;
    index_refresh(r);
    // The upper half was on top; this takes off the entry of the lower half and the bound it may
    // have set.
    if (r.kind == RangeConstraint::EQUAL && !constraint_stack_.empty()) {
      auto [c2, w] = constraint_stack_.back();
      pop_bound_of(c2, w);
      constraint_stack_.pop_back();
    }
  }
  in_conflict_ = false;
  unwind_implications();
  --pushed_count_;
  return c;
}

// Drops implications from the end while their recorded stack size is at least the present one:
// with 4 entries left, records of 4 or more go and the first one with 3 ends the loop. Their
// constraints become open to implication again.
void Solver::unwind_implications() {
  while (num_implied_ > 0 &&
         implied_[num_implied_ - 1].second.stack_size >= constraint_stack_.size()) {
    RangeConstraint& r = constraints_[implied_[num_implied_ - 1].first];
    r.implied = 0;
    index_refresh(r);
    --num_implied_;
    if (proofs_enabled_ && !implication_proofs_.empty()) {
      proof::unref(implication_proofs_.back().second);
      implication_proofs_.pop_back();
    }
  }
  // The count of reported implications must not run past the live ones.
  if (num_reported_ > num_implied_) num_reported_ = num_implied_;
}

void Solver::add_equation(int id) {
  if (verbosity_ > 0) std::printf("LA - add_equation: %d\n", id);
  constraint_stack_.emplace_back(id, -1);
}

// With skip_basic the sum over the other terms is the value of the row's basic variable. Variables
// beyond the assignment's size count as 0.
DNumber Solver::eval_equation(const Equation& eq, const Beta& beta, bool skip_basic) const {
  const int b = eq.basic_var();
  DNumber sum(0, 0);
  for (const Equation::VarCoeff& t : eq.terms()) {
    if (skip_basic && t.var == b) continue;
    if (static_cast<size_t>(t.var) >= beta.size()) continue;
    sum += beta.at(t.var) * t.coeff;
  }
  return sum;
}

// Recomputes both assignments for the changed rows and then for the basic variable of `eq`,
// instead of adjusting them, since no earlier value can be relied on. A basic variable of 0 or
// less means there is none to set.
void Solver::fix_after_uneliminate(const Equation& eq, const std::vector<int>& rows) {
  for (int r : rows) {
    cur_beta_[r] = eval_equation(tableau_.row(r), cur_beta_, true);
    saved_beta_[r] = eval_equation(tableau_.row(r), saved_beta_, true);
    changed_vars_.push_back(r);
    if (violated(r, cur_beta_)) violated_.insert(r);
  }
  const int d = eq.basic_var();
  if (d > 0) {
    cur_beta_[d] = eval_equation(eq, cur_beta_, true);
    saved_beta_[d] = eval_equation(eq, saved_beta_, true);
    changed_vars_.push_back(d);
    if (tableau_.is_basic(d) && violated(d, cur_beta_)) violated_.insert(d);
  }
  auto_pivot_threshold_ = std::max<uint64_t>(auto_pivot_threshold_, tableau_.get_num_variables());
}

bool Solver::holds_hyp_proof(const LaHyp* h) const {
  auto it = hyp_proofs_.find(h->side > 0 ? -h->constraint : h->constraint);
  return it != hyp_proofs_.end() && it->second == h;
}

// Equalities and disequalities get one node per half, told apart by the sign of the key. For an
// equality 12 the lower half has key -12 and side 1, the upper half key 12 and side -1; an
// inequality has key 12 and side 0. The caller receives a reference of its own.
LaHyp* Solver::get_or_create_hyp_proof(int c, bool lower_half) {
  const RangeConstraint& r = constraints_[c];
  int key = c;
  int side = 0;
  if (r.kind == RangeConstraint::EQUAL || r.kind == RangeConstraint::DISEQ) {
    key = lower_half ? -c : c;
    side = lower_half ? 1 : -1;
  }
  auto it = hyp_proofs_.find(key);
  if (it != hyp_proofs_.end()) {
    proof::ref(it->second);
    return it->second;
  }
  LaHyp* h = new LaHyp(key < 0 ? -key : key, side);
  // One reference belongs to the cache and one to the caller.
  h->refcount = 2;
  hyp_proofs_[key] = h;
  return h;
}

// A negative c asks for the proof of the implication reported last, any other c for the first
// proof stored under that id. The result carries a new reference for the caller, or is null when
// there is no such proof.
LaCombImp* Solver::get_implication_proof(int c) {
  if (c < 0) {
    if (num_reported_ == 0 || num_reported_ > implication_proofs_.size()) return nullptr;
    return static_cast<LaCombImp*>(proof::ref(implication_proofs_[num_reported_ - 1].second));
  }
  for (auto& entry : implication_proofs_) {
    if (entry.first == c) return static_cast<LaCombImp*>(proof::ref(entry.second));
  }
  return nullptr;
}

}  // namespace brox::la
