/*
 * Turns the literals over variables to eliminate into rows of rational coefficients keyed by the
 * mapper's column ids, removes those variables row by row, and writes the rest back as literals.
 * The equalities must be used up before the inequalities go through deduplication, group dropping
 * and rounds of pairwise combination. Rows left without variables are dropped as true, not tested,
 * so the cube has to be satisfiable. Column id 0 stands for "no variable", so real ids must be
 * nonzero.
 */
#include "smtsolver/existelim/FMElim.h"

#include <algorithm>
#include <limits>
#include <string>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::existelim {

FMElim::FMElim(TermManager* mgr, Logger* logger, const std::vector<const Term_*>& vars,
               bool split_equalities)
    : mgr(mgr), logger(logger), mapper(mgr), split_equalities(split_equalities) {
  for (const Term_* v : vars) {
    elim_terms.insert(v);
    if (v->get_type() != mgr->bool_type) elim_vars.insert(mapper.variable(v, false));
  }
}

bool FMElim::has_elim_var(const Constraint& c) const {
  return std::any_of(c.coeffs.begin(), c.coeffs.end(),
                     [&](const auto& e) { return elim_vars.contains(e.first); });
}

FMElim::Constraint FMElim::from_linear(const la::LinearTerm& lt) const {
  using LT = la::LinearTerm;
  Constraint c;
  // Inequality rows are all upper bounds: 2x - y > 3 becomes -2x + y < -3. The sign of a
  // coefficient then tells whether the row bounds that variable from above or below.
  const bool flip = lt.op_ == LT::GEQ || lt.op_ == LT::GT;
  const QNumber sign(flip ? -1 : 1);
  for (const auto& [var, coeff] : lt.coeffs_.terms()) c.coeffs[var] = coeff * sign;
  c.k = lt.constant_ * sign;
  c.strict = lt.op_ == LT::LT || lt.op_ == LT::GT;
  c.equality = lt.op_ == LT::EQ;
  c.disequality = lt.op_ == LT::NEQ;
  return c;
}

// Adds a multiple of the equality def to c so that var cancels; because def is an equality, the
// factor may have either sign. With c: 2x + y <= 5 and def: 4x + 2z = 6 the factor is 1/2 and c
// becomes y - z <= 2. Returns false, c unchanged, when var does not occur.
bool FMElim::substitute(Constraint& c, int var, const Constraint& def) {
  // def: coeff_var·var + rest = k, so var = (k - rest) / coeff_var.
  auto it = c.coeffs.find(var);
  if (it == c.coeffs.end()) return false;
  const QNumber factor = it->second / def.coeffs.at(var);
  c.coeffs.erase(it);
  for (const auto& [v, a] : def.coeffs) {
    if (v == var) continue;
    QNumber& slot = c.coeffs[v];
    slot -= factor * a;
    // Zero entries must go: presence in the map counts as occurrence, and an empty map as a row
    // without variables.
    if (slot.sign() == 0) c.coeffs.erase(v);
  }
  c.k -= factor * def.k;
  return true;
}

void FMElim::count_pivot() {
  ++pivot_count;
  if (termination_test != nullptr) (*termination_test)();
}

FMElim::Constraint FMElim::combine(const Constraint& upper, const Constraint& lower, int var) {
  // upper has a positive coefficient of var, lower a negative one.
  const QNumber cu = upper.coeffs.at(var);
  // Both factors are positive, so the scaled sum is again an upper bound, strict if either parent
  // is. From 2x + y <= 4 and -3x + z < 1, with cl = 3 and cu = 2, x cancels and 3y + 2z < 14
  // remains.
  const QNumber cl = lower.coeffs.at(var).neg();
  Constraint r;
  r.strict = upper.strict || lower.strict;
  for (const auto& [v, a] : upper.coeffs) r.coeffs[v] += cl * a;
  for (const auto& [v, a] : lower.coeffs) {
    QNumber& slot = r.coeffs[v];
    slot += cu * a;
  }
  for (auto it = r.coeffs.begin(); it != r.coeffs.end();) {
    it = it->second.sign() == 0 ? r.coeffs.erase(it) : std::next(it);
  }
  r.k = cl * upper.k + cu * lower.k;
  return r;
}

// Keeps one constraint per direction of its coefficients, the tightest.
void FMElim::add_inequality(std::vector<Constraint>& list, std::map<std::string, size_t>& index,
                            Constraint c) {
  if (c.coeffs.empty()) return;  // variable-free: true in a satisfiable cube
  // A positive scale keeps the direction and makes the first coefficient 1 or -1, so parallel rows
  // share a key. 2x + 4y <= 6 and x + 2y < 3 both get x + 2y with bound 3, and the strict one is
  // kept.
  const QNumber scale = QNumber(1) / abs(c.coeffs.begin()->second);
  std::string key;
  for (auto& [v, a] : c.coeffs) {
    a *= scale;
    key += std::to_string(v) + ":" + a.to_str() + " ";
  }
  c.k *= scale;
  auto it = index.find(key);
  if (it == index.end()) {
    index.emplace(key, list.size());
    list.push_back(std::move(c));
    return;
  }
  // Replaced in place, so the positions held in index stay valid.
  Constraint& old = list[it->second];
  if (c.k < old.k || (c.k == old.k && c.strict)) old = std::move(c);
}

// Constraints linked through shared variables to no kept variable are
// dropped: the cube holds in a model, so such a group projects to true. With
// no kept variable at all nothing is dropped.
void FMElim::drop_unkept_groups(std::vector<Constraint>& live) const {
  std::map<int, int> parent;
  auto find = [&](int x) {
    int root = x;
    for (auto it = parent.find(root); it != parent.end() && it->second != root;
         it = parent.find(root)) {
      root = it->second;
    }
    parent[x] = root;
    return root;
  };
  auto unite = [&](int a, int b) {
    const int ra = find(a);
    const int rb = find(b);
    if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
  };
  // Kept variables are all joined into one group through this id, even across unrelated rows, so
  // one root decides. With a kept, x + a <= 1 and x - y <= 0 stay while z <= 3 goes.
  int kept = 0;
  for (const Constraint& c : live) {
    int previous = 0;
    for (const auto& e : c.coeffs) {
      if (previous != 0) unite(previous, e.first);
      previous = e.first;
      if (elim_vars.contains(e.first)) continue;
      if (kept != 0) unite(kept, e.first);
      kept = e.first;
    }
  }
  if (kept == 0) return;
  const int root = find(kept);
  std::erase_if(live, [&](const Constraint& c) {
    return !c.coeffs.empty() && find(c.coeffs.begin()->first) != root;
  });
}

void FMElim::output(const Constraint& c, std::vector<Literal>& out) {
  const Term_* lhs = mgr->make_number(0);
  for (const auto& [v, a] : c.coeffs) {
    const Term_* t = mapper.term(v);
    lhs = mgr->make_plus(lhs, a == QNumber(1) ? t : mgr->make_times(mgr->make_number(a), t));
  }
  const Term_* rhs = mgr->make_number(c.k);
  if (c.disequality) {
    out.push_back({mgr->make_equal(lhs, rhs), true});
  } else if (c.equality) {
    if (split_equalities) {
      out.push_back({mgr->make_leq(lhs, rhs), false});
      out.push_back({mgr->make_leq(rhs, lhs), false});
    } else {
      out.push_back({mgr->make_equal(lhs, rhs), false});
    }
  } else if (c.strict) {
    // lhs < k is written as the negation of k <= lhs.
    out.push_back({mgr->make_leq(rhs, lhs), true});
  } else {
    out.push_back({mgr->make_leq(lhs, rhs), false});
  }
}

void FMElim::operator()(const std::vector<Literal>& cube, std::vector<Literal>& out) {
  // cube and out must be different vectors, or this would empty the input.
  out.clear();
  pivot_count = 0;
  std::vector<Constraint> equalities;
  std::vector<Constraint> inequalities;
  // Kept only when the equalities substitute their variables away.
  std::vector<Constraint> disequalities;
  for (const Literal& l : cube) {
    if (l.atom->get_arity() == 0) {
      // A Boolean constant to eliminate can take the value its literal asks for, so the literal
      // projects to true.
      if (!elim_terms.contains(l.atom)) out.push_back(l);
      continue;
    }
    const la::LinearTerm lt = mapper.make_linear(l.atom, l.negated);
    Constraint c = from_linear(lt);
    if (!has_elim_var(c)) {
      out.push_back(l);
      continue;
    }
    if (lt.op_ == la::LinearTerm::NEQ) {
      disequalities.push_back(std::move(c));
      continue;
    }
    (c.equality ? equalities : inequalities).push_back(std::move(c));
  }
  if (logger != nullptr) {
    (*logger)("EXISTELIM") << loglevel(4) << ";   substituting " << equalities.size()
                           << " equalities..." << endlog;
  }
  // Equalities: each defines a variable to eliminate (one of coefficient
  // +-1 when there is one), substituted everywhere after it.
  std::stable_sort(
      equalities.begin(), equalities.end(),
      [](const Constraint& a, const Constraint& b) { return a.coeffs.size() < b.coeffs.size(); });
  for (size_t i = 0; i < equalities.size(); ++i) {
    Constraint& eq = equalities[i];
    int pivot = 0;
    for (const auto& [v, a] : eq.coeffs) {
      if (!elim_vars.contains(v)) continue;
      pivot = v;
      if (abs(a) == QNumber(1)) break;
    }
    if (pivot == 0) {
      if (!eq.coeffs.empty()) output(eq, out);
      continue;
    }
    // Earlier rows need no update: each has either served as a definition and is finished, or was
    // output without variables to eliminate. The pivot vanishes from all later rows, so it cannot
    // be chosen twice.
    for (size_t j = i + 1; j < equalities.size(); ++j) {
      if (substitute(equalities[j], pivot, eq)) count_pivot();
    }
    for (std::vector<Constraint>* list : {&inequalities, &disequalities}) {
      for (Constraint& c : *list) {
        if (substitute(c, pivot, eq)) count_pivot();
      }
    }
  }
  for (const Constraint& c : disequalities) {
    // The rounds below pair upper with lower bounds, and a disequality is neither, so its
    // variables must be gone by now.
    if (has_elim_var(c)) {
      throw Exception("Fourier-Motzkin projection of a disequality over a variable to eliminate");
    }
    if (!c.coeffs.empty()) output(c, out);
  }
  std::vector<Constraint> live;
  std::map<std::string, size_t> index;
  for (Constraint& c : inequalities) add_inequality(live, index, std::move(c));
  if (logger != nullptr) {
    (*logger)("EXISTELIM") << loglevel(4) << ";   projecting " << live.size() << " inequalities..."
                           << endlog;
  }
  drop_unkept_groups(live);
  for (;;) {
    // The variable in the fewest constraints next, the smallest id among
    // equals (the map is ordered by id).
    int best = 0;
    size_t best_cost = std::numeric_limits<size_t>::max();
    std::map<int, size_t> counts;
    for (const Constraint& c : live) {
      for (const auto& e : c.coeffs) {
        if (elim_vars.contains(e.first)) ++counts[e.first];
      }
    }
    for (const auto& [v, n] : counts) {
      if (n < best_cost) {
        best = v;
        best_cost = n;
      }
    }
    if (best == 0) break;
    // Rows without best carry over; the others give way to one row per upper and lower pair, so 2
    // uppers and 3 lowers yield at most 6 rows for 5. If either side is empty, the variable is
    // unbounded there and its rows simply vanish.
    std::vector<Constraint> next;
    std::map<std::string, size_t> next_index;
    // These point into live, which must stay unchanged until every pair is combined.
    std::vector<const Constraint*> uppers, lowers;
    for (const Constraint& c : live) {
      auto it = c.coeffs.find(best);
      if (it == c.coeffs.end()) {
        add_inequality(next, next_index, c);
      } else {
        (it->second.sign() > 0 ? uppers : lowers).push_back(&c);
      }
    }
    for (const Constraint* u : uppers) {
      for (const Constraint* l : lowers) {
        add_inequality(next, next_index, combine(*u, *l, best));
        // If the termination test throws here, out may hold only part of the projection.
        count_pivot();
      }
    }
    // No row mentions best any more and combining adds no new variable, so there is at most one
    // round per variable.
    live = std::move(next);
    index = std::move(next_index);
  }
  for (const Constraint& c : live) output(c, out);
  if (logger != nullptr) {
    (*logger)("EXISTELIM") << loglevel(4) << ";   generated projection with " << out.size()
                           << " constraints" << endlog;
  }
}

}  // namespace brox::existelim
