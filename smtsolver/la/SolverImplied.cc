// Theory deduction of the simplex core: told bounds that follow from one
// asserted bound (trivial) or from the range a tableau row allows.
#include <cstdio>
#include <cstdlib>

#include "smtsolver/la/Solver.h"

namespace brox::la {

bool RangeConstraint::can_deduce(const RangeConstraint& o, int restriction) const {
  const DNumber& c = bound;
  const DNumber& d = o.bound;
  switch (kind) {
    case LOWER:
      if (o.kind == LOWER) return c >= d;
      return o.kind == DISEQ && c > d;
    case UPPER:
      if (o.kind == UPPER) return c <= d;
      return o.kind == DISEQ && c < d;
    case EQUAL:
      if (restriction != 0 && o.kind != restriction) return false;
      switch (o.kind) {
        case LOWER:
          return c >= d;
        case EQUAL:
          return c == d;
        case UPPER:
          return c <= d;
        case DISEQ:
          return c != d;
        default:
          return false;
      }
    default:
      return false;
  }
}

Solver::ImplInfo& Solver::queue_implied(int d) {
  auto it = constraints_.find(d);
  if (it != constraints_.end()) it->second.implied_at = num_implied_;
  if (num_implied_ < implied_.size()) {
    auto& slot = implied_[num_implied_];
    slot.first = d;
    slot.second.reason.clear();
    slot.second.stack_size = constraint_stack_.size();
  } else {
    implied_.emplace_back(d, ImplInfo{{}, constraint_stack_.size()});
  }
  return implied_[num_implied_++].second;
}

void Solver::try_trivial_implications(int id, const RangeConstraint& c, bool as_upper) {
  const int restriction = !proofs_enabled_ ? 0 : (as_upper ? 1 : 3);
  const std::vector<int> list = var_constraints_[c.var];
  for (int d : list) {
    if (d == id) continue;
    RangeConstraint& r = constraints_[d];
    if (!r.inactive || r.never_deducible) continue;
    if (deduction_level_ != 0 && r.implied) continue;
    if (!c.can_deduce(r, restriction)) continue;
    if (proofs_enabled_ && (r.kind == RangeConstraint::EQUAL || r.kind == RangeConstraint::DISEQ)) {
      continue;
    }
    if (verbosity_ > 0) std::printf("LA - try_trivial_implications: %d -> %d\n", id, d);
    queue_implied(d).reason.push_back(id);
    r.implied = 1;
    if (proofs_enabled_) {
      implication_proofs_.emplace_back(d,
                                       new LaCombImp(d, 0, get_or_create_hyp_proof(id, as_upper)));
    }
  }
}

bool Solver::try_range_implications(int x) {
  const Equation& row = tableau_.row(x);
  DNumber up(0, 0);
  DNumber lo(0, 0);
  bool others = false;
  for (const Equation::VarCoeff& t : row.terms()) {
    if (t.var == x) continue;
    others = true;
    const VariableBounds& vb = var_bounds[t.var];
    const bool neg = t.coeff.sign() < 0;
    if (!up.is_inf()) up += (neg ? vb.lower() : vb.upper()) * t.coeff;
    if (!lo.is_inf()) lo += (neg ? vb.upper() : vb.lower()) * t.coeff;
  }
  if (!others) std::printf("ERROR: Equation is: %s\n", row.to_str(true).c_str());
  if (lo.is_inf() && up.is_inf()) return true;
  if (up.is_inf()) up = DNumber::plus_inf;
  if (lo.is_inf()) lo = DNumber::minus_inf;
  if (verbosity_ > 0) {
    std::printf("LA - try_range_implications, bounds on %d: lower: %s, upper: %s\n", x,
                lo.to_str().c_str(), up.to_str().c_str());
  }
  const DNumber xlo = var_bounds[x].lower();
  const DNumber xup = var_bounds[x].upper();
  const std::vector<int> list = var_constraints_[x];
  for (int d : list) {
    RangeConstraint& r = constraints_[d];
    if (!r.inactive || r.never_deducible) continue;
    if (deduction_level_ != 0 && r.implied) continue;
    const DNumber& c = r.bound;
    int side = 0;
    bool conflict = false;
    switch (r.kind) {
      case RangeConstraint::LOWER:
        if (lo >= c) side = 1, conflict = c > xup;
        break;
      case RangeConstraint::UPPER:
        if (up <= c) side = 3, conflict = c < xlo;
        break;
      case RangeConstraint::EQUAL:
        if (!proofs_enabled_ && !lo.is_inf() && !up.is_inf() && lo == up && lo == c) {
          side = 2, conflict = c < xlo || c > xup;
        }
        break;
      case RangeConstraint::DISEQ:
        if (proofs_enabled_) break;
        if (lo > c && lo <= xlo) {
          side = 1;
        } else if (up < c && up >= xup) {
          side = 3;
        }
        break;
      default:
        break;
    }
    if (side == 0) continue;
    proof::Proof* p = nullptr;
    if (conflict) {
      build_range_implication_reason(row, side, &conflict_, &p);
      int other;
      if (r.kind == RangeConstraint::LOWER) {
        other = var_bounds[x].setter(true);
      } else if (r.kind == RangeConstraint::UPPER) {
        other = var_bounds[x].setter(false);
      } else {
        other = var_bounds[x].setter(!(c < xlo));
      }
      conflict_.push_back(other);
      if (verbosity_ > 0) {
        std::printf(
            "LA - try_range_implications found a conflict: %d is implied by equation %s, but is "
            "inconsistent with this state\n",
            d, row.to_str(true).c_str());
      }
      in_conflict_ = true;
      proof::unref(p);
      return false;
    }
    ImplInfo& info = queue_implied(d);
    build_range_implication_reason(row, side, &info.reason, &p);
    r.implied = 1;
    if (verbosity_ > 0) {
      std::printf("LA - try_range_implications, constraint %d is implied by: ", d);
      for (int id : info.reason) std::printf("%d ", id);
      std::printf("\nEquation used: %s\n", row.to_str(true).c_str());
      std::printf("cur_l: %s, cur_u: %s, x_lower: %s, x_upper: %s\n", xlo.to_str().c_str(),
                  xup.to_str().c_str(), lo.to_str().c_str(), up.to_str().c_str());
    }
    if (proofs_enabled_) implication_proofs_.emplace_back(d, new LaCombImp(d, 0, p));
  }
  return true;
}

void Solver::build_range_implication_reason(const Equation& row, int side, std::vector<int>* reason,
                                            proof::Proof** proof) {
  reason_vars_.clear();
  reason->clear();
  const int x = row.basic_var();
  std::vector<std::pair<QNumber*, proof::Proof*>> pairs;
  auto take = [&](int y, bool upper, const QNumber& a) {
    const VariableBounds& vb = var_bounds[y];
    if (a.sign() < 0 && (upper ? vb.upper() : vb.lower()).is_inf()) return;
    const int c = vb.setter(upper);
    if (c < 0) {
      std::fprintf(stderr, "LA - no constraint sets the %s bound of %d\n",
                   upper ? "upper" : "lower", y);
      std::abort();
    }
    if (reason_vars_.insert(c).second) reason->push_back(c);
    if (proofs_enabled_)
      pairs.emplace_back(new QNumber(abs(a)), get_or_create_hyp_proof(c, !upper));
  };
  if (side != 1 && side != 2 && side != 3) return;
  for (const Equation::VarCoeff& t : row.terms()) {
    if (t.var == x) continue;
    const bool pos = t.coeff.sign() >= 0;
    if (side == 3) {
      take(t.var, pos, t.coeff);
    } else if (side == 1) {
      take(t.var, !pos, t.coeff);
    } else if (pos) {
      // The reason lists the lower bound first, the proof the upper one.
      const size_t mark = pairs.size();
      take(t.var, false, t.coeff);
      take(t.var, true, t.coeff);
      if (pairs.size() == mark + 2) std::swap(pairs[mark], pairs[mark + 1]);
    } else {
      take(t.var, true, t.coeff);
      take(t.var, false, t.coeff);
    }
  }
  if (!proofs_enabled_) return;
  if (pairs.empty()) {
    // Choice: a row without other variables has nothing to combine; the
    // implication then carries no proof.
    *proof = nullptr;
    return;
  }
  if (pairs.size() == 1) {
    auto [q, h] = pairs[0];
    if (*q == QNumber(1)) {
      delete q;
      *proof = h;
    } else {
      *proof = new LaComb(q, h, new QNumber(0), proof::ref(h), 0, 0, 0);
    }
    return;
  }
  proof::Proof* p =
      new LaComb(pairs[0].first, pairs[0].second, pairs[1].first, pairs[1].second, 0, 0, 0);
  for (size_t i = 2; i < pairs.size(); ++i) {
    p = new LaComb(nullptr, p, pairs[i].first, pairs[i].second, 0, 0, 0);
  }
  *proof = p;
}

int Solver::get_next_implied() {
  if (num_reported_ >= num_implied_) return 0;
  return implied_[num_reported_++].first;
}

// The slot a constraint was last queued at holds its latest implication
// whenever the slot is still in use and still names it: a later one would
// have moved the mark, and a slot below the count was written after every
// implication above it.
bool Solver::get_explanation(int c, std::vector<int>& out) {
  auto it = constraints_.find(c);
  if (it != constraints_.end()) {
    const uint64_t at = it->second.implied_at;
    if (at < num_implied_ && implied_[at].first == c) {
      out = implied_[at].second.reason;
      return true;
    }
  }
  for (uint64_t i = num_implied_; i-- > 0;) {
    if (implied_[i].first != c) continue;
    out = implied_[i].second.reason;
    return true;
  }
  return false;
}

}  // namespace brox::la
