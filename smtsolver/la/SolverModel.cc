// Disequalities and models of the simplex core: deciding x != c beside the
// bounds, moving the assignment off disequal values, and turning the
// delta-rational assignment into rationals by choosing δ small enough.
#include <algorithm>
#include <cstdio>
#include <map>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/la/Solver.h"

namespace brox::la {

namespace {
// Orders by rational part first and by delta coefficient second, so (3, 0) and (3, 1) are
// different keys, although both tend to 3 as delta shrinks.
struct ValueLess {
  bool operator()(const std::pair<QNumber, QNumber>& a,
                  const std::pair<QNumber, QNumber>& b) const {
    if (a.first < b.first) return true;
    if (b.first < a.first) return false;
    return a.second < b.second;
  }
};

std::vector<int> sorted_unique(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}
}  // namespace

void Solver::print_side_conflict(const char* side, const std::vector<int>& ids, int x) {
  std::printf("conflict for %s bound: ", side);
  for (int c : ids) std::printf("%d ", c);
  std::printf("\nvar_bounds[%d]: %s, %s\n", x, var_bounds[x].lower().to_str().c_str(),
              var_bounds[x].upper().to_str().c_str());
}

void Solver::print_restored_bounds(int x) {
  std::printf("restored bounds: %s, %s\n", var_bounds[x].lower().to_str().c_str(),
              var_bounds[x].upper().to_str().c_str());
}

// Tests one by one the disequalities x != c outside held_diseqs_. If x is not at c the test passes
// at once; otherwise x <= c - δ and then x >= c + δ is pushed and checked. One feasible side is
// enough and its bound is popped again, so success does not promise that all disequalities hold
// together. If both sides fail, conflict_ receives the reasons of both.
bool Solver::do_check_disequalities() {
  std::vector<int> saved = changed_vars_;
  changed_vars_.clear();
  if (verbosity_ > 0) std::printf("LA - do_check_disequalities:\n");
  bool result = true;
  Beta* snapshot = nullptr;
  const DNumber delta(0, 1);
  for (size_t i = diseqs_.size(); i-- > 0 && result;) {
    const int d = diseqs_[i];
    if (std::find(held_diseqs_.begin(), held_diseqs_.end(), d) != held_diseqs_.end()) continue;
    const RangeConstraint r = constraints_[d];
    const int x = r.var;
    if (verbosity_ > 1) {
      std::printf("disequality is: %d, var: %d, bound: %s\n", d, x, r.bound.to_str().c_str());
    }
    if (cur_beta_[x] != r.bound) {
      if (verbosity_ > 1) {
        std::printf("  OK, cur_beta_[%d] = %s, bound = %s\n", x, cur_beta_[x].to_str().c_str(),
                    r.bound.to_str().c_str());
      }
      continue;
    }
    // The copy is made once, at the first disequality that needs a check. Nothing has moved before
    // that, so it is the assignment on entry.
    if (snapshot == nullptr) snapshot = new Beta(cur_beta_);
    const DNumber below = r.bound - delta;
    conflict_.clear();
    if (verbosity_ > 1)
      std::printf("constr: %d, push_upper_bound: %s\n", d, below.to_str().c_str());
    // A push need not add a stack element. The size tells whether it did, since an unconditional
    // pop could remove a bound that was there before.
    size_t before = var_bounds[x].stack.size();
    push_upper_bound(d, &below, true);
    if (do_check(cur_beta_)) {
      if (var_bounds[x].stack.size() > before) var_bounds[x].pop();
      continue;
    }
    std::vector<int> below_conflict = sorted_unique(conflict_);
    // changed_vars_ is not cleared after a feasible side, so this also undoes moves made for
    // earlier disequalities and brings cur_beta_ back to the snapshot.
    for (int v : changed_vars_) cur_beta_[v] = (*snapshot)[v];
    proof::Proof* below_proof = nullptr;
    if (proofs_enabled_) std::swap(below_proof, conflict_proof_);
    changed_vars_.clear();
    conflict_.clear();
    if (verbosity_ > 1) print_side_conflict("upper", below_conflict, x);
    if (var_bounds[x].stack.size() > before) var_bounds[x].pop();
    if (verbosity_ > 1) print_restored_bounds(x);
    const DNumber above = r.bound + delta;
    if (verbosity_ > 1)
      std::printf("constr: %d, push_lower_bound: %s\n", d, above.to_str().c_str());
    in_conflict_ = false;
    before = var_bounds[x].stack.size();
    push_lower_bound(d, &above, true);
    if (do_check(cur_beta_)) {
      if (var_bounds[x].stack.size() > before) var_bounds[x].pop();
      proof::unref(below_proof);
      continue;
    }
    for (int v : changed_vars_) cur_beta_[v] = (*snapshot)[v];
    proof::Proof* above_proof = nullptr;
    if (proofs_enabled_) std::swap(above_proof, conflict_proof_);
    changed_vars_.clear();
    if (verbosity_ > 1) print_side_conflict("lower", sorted_unique(conflict_), x);
    // The lower-side check alone explains only why x cannot exceed c. The ids saved from the upper
    // side must be added for the conflict to rule out both ways of leaving c.
    below_conflict.insert(below_conflict.end(), conflict_.begin(), conflict_.end());
    conflict_ = sorted_unique(std::move(below_conflict));
    if (var_bounds[x].stack.size() > before) var_bounds[x].pop();
    if (verbosity_ > 1) print_restored_bounds(x);
    if (proofs_enabled_) conflict_proof_ = new LaNeq(d, below_proof, above_proof);
    if (verbosity_ > 0) {
      std::printf("LA - do_check_disequalities, conflict for disequality %d: ", d);
      for (int c : conflict_) std::printf("%d ", c);
      std::printf("\n");
    }
    proof::unref(below_proof);
    proof::unref(above_proof);
    result = false;
  }
  if (should_restore_beta(result, snapshot, saved)) {
    if (snapshot != nullptr) {
      cur_beta_ = *snapshot;
      delete snapshot;
    }
    changed_vars_ = std::move(saved);
  }
  // A disequality that failed below c but passed above it may have left conflict data behind,
  // which must not outlive a successful result.
  if (result) {
    in_conflict_ = false;
    conflict_.clear();
  }
  return result;
}

// Keeps only the moved assignment: the side bounds that produced it are popped before returning,
// one pop for each entry of the list.
void Solver::adjust_model_for_disequalities() {
  diseq_model_vars_.clear();
  adjust_model_for_disequalities(std::vector<Equation>(), diseq_model_vars_);
  for (int v : diseq_model_vars_) var_bounds[v].pop();
  diseq_model_vars_.clear();
}

// Picks a step no larger than any non-zero delta coefficient to which the equations evaluate. With
// coefficients 1/2 and then 1/8, s goes from 1 to 1/4 and then to 1/16. The caller must pop one
// bound for each entry left in pushed.
void Solver::adjust_model_for_disequalities(const std::vector<Equation>& eqs,
                                            std::vector<int>& pushed) {
  pushed.clear();
  QNumber s(1);
  for (const Equation& e : eqs) {
    const DNumber v = eval_equation(e, cur_beta_, true);
    const QNumber a = abs(v.delta());
    if (!a.is_zero() && a < s) s = a / 2;
  }
  adjust_model_for_disequalities(pushed, DNumber(QNumber(0), s));
}

// Looks for one side of every disequality such that all chosen bounds hold together. It is a
// depth-first search with an explicit stack: a frame's state is -1 before any try, 1 after its
// first side and 0 after both. When descending, frames holds exactly the choices for disequalities
// 0 to i - 1, whose bounds are still pushed.
void Solver::adjust_model_for_disequalities(std::vector<int>& pushed, const DNumber& step) {
  if (diseqs_.empty()) return;
  struct Frame {
    int x;
    int d;
    DNumber c;
    bool above;
    bool popped;
    int state;
  };
  const int saved_level = deduction_level_;
  deduction_level_ = 0;
  std::vector<Frame> frames;
  size_t i = 0;
  bool descend = true;
  auto push_side = [&](Frame& f, bool above) {
    const size_t before = var_bounds[f.x].stack.size();
    if (above) {
      const DNumber b = f.c + step;
      push_lower_bound(f.d, &b, true);
    } else {
      const DNumber b = f.c - step;
      push_upper_bound(f.d, &b, true);
    }
    // Despite its name, the flag records that this push added an element which still has to be
    // popped.
    f.popped = var_bounds[f.x].stack.size() > before;
    return check(true);
  };
  while (i < diseqs_.size()) {
    size_t next = i;
    if (descend) {
      const int d = diseqs_[i];
      const RangeConstraint& r = constraints_[d];
      // The side on which the variable already lies is tried first, to move the assignment little.
      // For c = 3, a value of 2 starts below, while 3 or 4 starts above.
      frames.push_back({r.var, d, r.bound, cur_beta_[r.var] >= r.bound, false, -1});
      next = i + 1;
    }
    Frame& f = frames.back();
    bool ok = false;
    if (f.state == -1) {
      f.state = 1;
      ok = push_side(f, f.above);
    }
    if (!ok && f.state == 1) {
      f.state = 0;
      if (f.popped) var_bounds[f.x].pop();
      in_conflict_ = false;
      ok = push_side(f, !f.above);
    } else if (!ok) {
      // Both sides were tried before: fall through to backtracking.
    }
    if (ok) {
      descend = true;
      i = next;
      continue;
    }
    if (f.popped) var_bounds[f.x].pop();
    in_conflict_ = false;
    frames.pop_back();
    descend = false;
    if (frames.empty()) break;  // no combination: cannot happen after a complete check
    // The next round retries the previous frame. If disequality 2 fails on both sides, i stays 2
    // while frame 1 switches sides; if that fails too, i becomes 1 and frame 0 is retried.
    i = next - 1;
  }
  // A variable with several disequalities is listed once for each bound added, so that the pops
  // match the pushes.
  for (size_t k = frames.size(); k-- > 0;) {
    if (frames[k].popped) pushed.push_back(frames[k].x);
  }
  deduction_level_ = saved_level;
}

// True only if the equation holds whatever delta becomes: the terms must sum to minus the constant
// and leave no delta part.
bool Solver::eval_to_zero(const Equation& eq, const Beta& values) const {
  const DNumber v = eval_equation(eq, values, false);
  if (!v.delta().is_zero()) return false;
  return v.value() == eq.get_const().neg();
}

// An eliminated variable gets the sum of its saved row, found recursively, with operands that have
// no value counting as 0. Such sums are cached and derive from cur_beta_, so they are valid only
// while that assignment stays the same.
bool Solver::get_abstract_value(int v, DNumber& out) {
  auto cached = abstract_value_cache_.find(v);
  if (cached != abstract_value_cache_.end()) {
    out = cached->second;
    return true;
  }
  if (tableau_.is_eliminated(v)) {
    const Equation& e = tableau_.get_eliminated_equation(v);
    DNumber sum(0, 0);
    for (const Equation::VarCoeff& t : e.terms()) {
      if (t.var == v) continue;
      DNumber w;
      if (get_abstract_value(t.var, w)) sum += w * t.coeff;
    }
    abstract_value_cache_[v] = sum;
    out = sum;
    return true;
  }
  if (v >= 0 && static_cast<size_t>(v) < cur_beta_.size()) {
    out = cur_beta_.at(v);
    return true;
  }
  return false;
}

bool Solver::are_equal(int a, int b) {
  // A variable the simplex holds no value for reads 0, as the model gives it:
  // answering "different" for it let two cells the model merges stay apart.
  DNumber x(0, 0), y(0, 0);
  get_abstract_value(a, x);
  get_abstract_value(b, y);
  if (x.is_inf() != y.is_inf()) return false;
  return cmp(x, y) == 0;
}

bool Solver::get_value(int v, QNumber& out) const {
  auto it = model_.find(v);
  if (it == model_.end()) return false;
  out = it->second;
  return true;
}

bool Solver::get_floor_value(int v, QNumber& out) {
  out = cur_beta_[v].floor();
  return true;
}

void Solver::get_lower_bound(int v, DNumber& out) {
  out = var_bounds[v].lower();
}

void Solver::get_upper_bound(int v, DNumber& out) {
  out = var_bounds[v].upper();
}

std::vector<int> Solver::get_constraints_on_stack() const {
  std::vector<int> ids;
  ids.reserve(constraint_stack_.size());
  for (const auto& e : constraint_stack_) ids.push_back(e.first);
  return sorted_unique(std::move(ids));
}

// Chooses a positive rational for delta that keeps every bound, then halves it until distinct
// abstract values stay distinct and no equation that was open becomes true by accident.
void Solver::build_model(const std::vector<Equation>& eqs) {
  model_.clear();
  scratch_vars_.clear();
  adjust_model_for_disequalities(eqs, scratch_vars_);
  // An eliminated variable's entry in cur_beta_ is not its value: the model
  // below gives it the value of its saved row, and the equations are read
  // so too. Read from cur_beta_, an equation over such a variable that the
  // model makes zero at every delta looked open, and no halving of delta
  // ever settled it.
  const auto& elim = tableau_.eliminated();
  Beta exact = cur_beta_;
  for (size_t k = elim.size(); k-- > 0;) {
    const int r = elim[k].first;
    DNumber value;
    if (tableau_.is_eliminated(r) && get_abstract_value(r, value)) exact[r] = value;
  }
  std::vector<bool> settled(eqs.size());
  for (size_t i = 0; i < eqs.size(); ++i) settled[i] = eval_to_zero(eqs[i], exact);
  QNumber delta(1);
  bool have = false;
  const size_t n = var_bounds.size();
  for (size_t v = 0; v < n; ++v) {
    const DNumber& x = cur_beta_[static_cast<int>(v)];
    const VariableBounds& vb = var_bounds.at(static_cast<int>(v));
    // The first candidate replaces the initial 1 even when it is larger; later ones can only lower
    // delta. The 1 is used when no bound limits delta.
    auto candidate = [&](const QNumber& q) {
      if (!have || q < delta) delta = q;
      have = true;
    };
    const DNumber& l = vb.lower();
    const DNumber& u = vb.upper();
    // Only a bound with a smaller rational part but a larger delta coefficient can be overtaken.
    // For l = 2 + δ and x = 3 - δ the limit is (3 - 2) / (1 + 1) = 1/2, where both are 5/2.
    if (!l.is_inf() && l.value() < x.value() && x.delta() < l.delta()) {
      candidate((x.value() - l.value()) / (l.delta() - x.delta()));
    }
    if (!u.is_inf() && x.value() < u.value() && u.delta() < x.delta()) {
      candidate((u.value() - x.value()) / (x.delta() - u.delta()));
    }
  }
  set_delta_value(delta);
  // The side bounds are popped only now, because the loop above had to count them when limiting
  // delta.
  for (int v : scratch_vars_) var_bounds[v].pop();
  scratch_vars_.clear();
  // Variables grouped by abstract value: different values must stay different.
  std::map<std::pair<QNumber, QNumber>, std::vector<int>, ValueLess> groups;
  auto add_to_group = [&](int v) {
    DNumber a;
    if (!get_abstract_value(v, a) || a.is_inf()) return;
    groups[{a.value(), a.delta()}].push_back(v);
  };
  for (size_t v = 0; v < n; ++v) add_to_group(static_cast<int>(v));
  for (size_t k = elim.size(); k-- > 0;) {
    if (tableau_.is_eliminated(elim[k].first)) add_to_group(elim[k].first);
  }
  const size_t limit = std::max<size_t>(100, n);
  // Two different values a + bδ coincide for at most one delta, so halving gets past each
  // collision: 1 + δ and 2 meet at δ = 1 but give 3/2 and 2 at 1/2. A smaller positive delta still
  // keeps the bounds.
  for (size_t iteration = 0;; ++iteration) {
    for (size_t v = 0; v < n; ++v) {
      const DNumber& x = cur_beta_.at(static_cast<int>(v));
      model_[static_cast<int>(v)] = x.value() + delta * x.delta();
    }
    // Elimination removes a variable from all remaining rows, so a saved row can mention only
    // variables eliminated later. Going backwards finds their values already in model_.
    for (size_t k = elim.size(); k-- > 0;) {
      const int r = elim[k].first;
      // An entry stays in this list after its variable has returned to the tableau, and such a
      // variable has its value from cur_beta_.
      if (!tableau_.is_eliminated(r)) continue;
      QNumber sum;
      for (const Equation::VarCoeff& t : elim[k].second->terms()) {
        if (t.var == r) continue;
        auto it = model_.find(t.var);
        if (it != model_.end()) sum.self_addmul(t.coeff, it->second);
      }
      model_[r] = sum;
    }
    bool collision = false;
    std::vector<QNumber> firsts;
    // One member stands for its group, since equal abstract values give equal rationals at every
    // delta.
    for (const auto& g : groups) {
      if (!g.second.empty()) firsts.push_back(model_[g.second.front()]);
    }
    for (size_t a = 0; a < firsts.size() && !collision; ++a) {
      for (size_t b = a + 1; b < firsts.size() && !collision; ++b) {
        collision = firsts[a] == firsts[b];
      }
    }
    // Settled equations hold at every delta and would count as a collision forever, so only the
    // open ones are tested.
    for (size_t e = 0; e < eqs.size() && !collision; ++e) {
      if (settled[e]) continue;
      QNumber s;
      for (const Equation::VarCoeff& t : eqs[e].terms()) s.self_addmul(t.coeff, model_[t.var]);
      collision = s.neg() == eqs[e].get_const();
    }
    if (!collision) return;
    if (iteration >= limit) throw Exception("build_model: too many iterations");
    model_.clear();
    delta = delta / 2;
  }
}

}  // namespace brox::la
