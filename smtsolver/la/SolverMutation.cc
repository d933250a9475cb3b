// Model mutation: before theory combination reads the abstract model,
// interface variables that share a value are moved, where their bounds and
// the tableau's rows allow, to values no other interface variable has, so
// that fewer interface equalities look true by accident.
#include <map>
#include <set>

#include "smtsolver/la/Solver.h"

namespace brox::la {

namespace {
// Least integer not below d, with zero delta part.
DNumber ceil_of(const DNumber& d) {
  if (d.value().is_integer() && d.delta().is_zero()) return d;
  return DNumber(d.floor() + QNumber(1), 0);
}
}  // namespace

bool Solver::beta_is_integral(int x, const std::function<bool(int)>& is_int) const {
  for (int b : tableau_.column(x)) {
    if (!is_int(b)) continue;
    const DNumber& v = cur_beta_.at(b);
    if (!v.delta().is_zero() || !v.value().is_integer()) return false;
  }
  return true;
}

void Solver::do_model_mutation(const std::function<bool(int)>& is_int,
                               const std::function<bool()>& keeps) {
  std::vector<int> vars(interface_vars_.begin(), interface_vars_.end());
  auto movable = [this](int x) { return !tableau_.is_basic(x) && !tableau_.is_eliminated(x); };
  for (int x : vars) cur_beta_[x];  // grows the assignment to every interface variable
  // Phase 1: the range in which each movable variable keeps every bound.
  std::map<int, std::pair<DNumber, DNumber>> ranges;
  for (int x : vars) {
    if (!movable(x)) continue;
    bool has_low = false;
    bool has_high = false;
    DNumber low;
    DNumber high;
    auto raise_low = [&](const DNumber& t) {
      if (!has_low || cmp(t, low) > 0) low = t;
      has_low = true;
    };
    auto lower_high = [&](const DNumber& t) {
      if (!has_high || cmp(t, high) < 0) high = t;
      has_high = true;
    };
    const DNumber bx = cur_beta_.at(x);
    for (int b : tableau_.column(x)) {
      const QNumber& a = tableau_.row(b).coeff(x);
      const QNumber r = QNumber(1) / a;
      const VariableBounds::BoundElement& top = var_bounds[b].top();
      // t is the value of x at which b reaches that bound.
      if (!top.upper.is_inf()) {
        const DNumber t = bx + (top.upper - cur_beta_.at(b)) * r;
        if (a.sign() < 0) {
          raise_low(t);
        } else {
          lower_high(t);
        }
      }
      if (!top.lower.is_inf()) {
        const DNumber t = bx + (top.lower - cur_beta_.at(b)) * r;
        if (a.sign() > 0) {
          raise_low(t);
        } else {
          lower_high(t);
        }
      }
    }
    const VariableBounds::BoundElement& own = var_bounds[x].top();
    if (!own.lower.is_inf()) raise_low(own.lower);
    if (!own.upper.is_inf()) lower_high(own.upper);
    if (!has_low) low = DNumber::minus_inf;
    if (!has_high) high = DNumber::plus_inf;
    if (is_int(x)) {
      if (has_low) low = ceil_of(low);
      if (has_high) high = DNumber(high.floor(), 0);
    }
    ranges[x] = {low, high};
  }
  // Phase 2: who holds which value, and the integral extremes around them.
  std::map<DNumber, std::set<int>> holders;
  DNumber least;
  DNumber greatest;
  bool first = true;
  for (int z : vars) {
    const DNumber& v = cur_beta_.at(z);
    holders[v].insert(z);
    if (first || cmp(v, least) < 0) least = v;
    if (first || cmp(v, greatest) > 0) greatest = v;
    first = false;
  }
  if (first) return;
  DNumber min_free(least.floor(), 0);
  DNumber max_free(greatest.floor() + QNumber(1), 0);
  // Phase 3: move each shared value's holders apart.
  bool changed = false;
  for (int x : vars) {
    if (!movable(x)) continue;
    const DNumber old = cur_beta_.at(x);
    if (holders[old].size() <= 1) continue;
    const auto [low, high] = ranges[x];
    auto attempt = [&](const DNumber& c) {
      update(x, c, cur_beta_);
      if (violated_.empty() && beta_is_integral(x, is_int) && (!keeps || keeps())) {
        holders[old].erase(x);
        holders[c].insert(x);
        changed = true;
        return true;
      }
      update(x, old, cur_beta_);
      return false;
    };
    if (low.is_minus_inf()) {
      const DNumber c = min_free - DNumber(1, 0);
      if (attempt(c)) min_free = c;
    } else if (high.is_plus_inf()) {
      const DNumber c = max_free + DNumber(1, 0);
      if (attempt(c)) max_free = c;
    } else {
      const DNumber step = is_int(x) ? DNumber(1, 0) : DNumber(0, 1);
      DNumber v = low;
      for (int tries = 0; tries < 100 && cmp(v, high) <= 0; ++tries) {
        if (!holders.contains(v) && attempt(v)) break;
        v = v + step;
      }
    }
  }
  // Phase 4: the moves become the saved assignment.
  for (int v : changed_vars_) saved_beta_[v] = cur_beta_[v];
  changed_vars_.clear();
  // keeps may have read values of moves that were undone.
  if (changed || keeps) clear_abstract_value_cache();
}

}  // namespace brox::la
