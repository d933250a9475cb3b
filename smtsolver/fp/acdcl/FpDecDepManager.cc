#include "smtsolver/fp/acdcl/FpDecDepManager.h"

#include <algorithm>
#include <queue>

#include "smtsolver/fp/FpTermHelpers.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::fp {

bool is_variable_like(TermManager* tm, const Term_* t) {
  // The terminals of floating-point evaluation, numerals and other
  // interpreted constants excepted.
  return is_terminal(tm, t) && (t->get_arity() != 0 || !tm->is_interpreted(t->get_symbol()));
}

namespace {

// Collects the floating-point leaves under a term, without looking inside them.
struct TermDepCallback {
  TermManager* tm;
  FpDecDepManager::TermSet& out;

  VisitResult visit(const Term_* t, bool pre) {
    if (!pre) return PROCEED;
    if (is_variable_like(tm, t) && tm->get_fp_format(t->get_type()) != nullptr) {
      out.insert(t);
      return SKIP;
    }
    return PROCEED;
  }
};

}  // namespace

void FpDecDepManager::collect_leaves(const Term_* t, TermSet& out) const {
  TermDepCallback cb{tm, out};
  TermVisitor<TermDepCallback> walk(cb, true);
  walk.visit(t, true);
}

void FpDecDepManager::tell_atom(const Term_* atom) {
  const SymbolTag::tag tag = tm->get_tag(atom->get_symbol());
  const bool maybe_definition =
      (tag == SymbolTag::EQ && atom->get_child(0)->get_type() != tm->get_fprounding_type()) ||
      tag == SymbolTag::FP_EQ;
  if (maybe_definition) {
    const Term_* s = atom->get_child(0);
    const Term_* r = atom->get_child(1);
    const bool vs = is_variable_like(tm, s);
    if (vs != is_variable_like(tm, r)) {
      const Term_* v = vs ? s : r;
      const Term_* e = vs ? r : s;
      const TheoryLit lit(atom);
      hsh::HashMap<TheoryLit, TermSet>& by_lit = defs[v];
      TermSet& leaves = by_lit[lit];
      collect_leaves(e, leaves);
      vars.insert(v);
      for (const Term_* u : leaves) vars.insert(u);
      // A variable in its own definition is not defined by it.
      if (leaves.contains(v)) by_lit.erase(lit);
      return;
    }
  }
  collect_leaves(atom, vars);
}

bool FpDecDepManager::depends_on(const Term_* p, const Term_* q) const {
  auto d = defs.find(p);
  if (d == defs.end()) return false;
  for (const auto& [lit, leaves] : d->second) {
    if (leaves.contains(q) && active_lits.contains(lit)) return true;
  }
  return false;
}

void FpDecDepManager::get_dependencies(const Term_* p, TermSet& out) const {
  out.clear();
  auto d = defs.find(p);
  if (d == defs.end()) return;
  for (const auto& [lit, leaves] : d->second) {
    if (!active_lits.contains(lit)) continue;
    for (const Term_* q : leaves) out.insert(q);
  }
}

void FpDecDepManager::compute_order() {
  order_.clear();
  for (const Term_* t : vars) order_.push_back(t);
  auto defined = std::stable_partition(order_.begin(), order_.end(),
                                       [this](const Term_* t) { return !defs.contains(t); });
  split_ = static_cast<size_t>(defined - order_.begin());
  order_part(0, split_);
  order_part(split_, order_.size());
}

// A topological order of the part by its direct dependencies, ties and
// cycles broken by the smaller term id: a variable comes before every
// variable of the part whose definition mentions it. (Comparing pairs alone
// is no strict weak order, since the relation is not transitive.)
void FpDecDepManager::order_part(size_t begin, size_t end) {
  if (end - begin < 2) return;
  std::vector<const Term_*> part(order_.begin() + begin, order_.begin() + end);
  std::sort(part.begin(), part.end(),
            [](const Term_* a, const Term_* b) { return a->get_id() < b->get_id(); });
  hsh::HashMap<const Term_*, size_t> index;
  for (size_t i = 0; i < part.size(); ++i) index[part[i]] = i;
  // waiting[i]: the dependencies of part[i] inside the part not yet placed;
  // users[j]: the members whose definitions mention part[j].
  std::vector<size_t> waiting(part.size(), 0);
  std::vector<std::vector<size_t>> users(part.size());
  TermSet deps;
  for (size_t i = 0; i < part.size(); ++i) {
    get_dependencies(part[i], deps);
    for (const Term_* q : deps) {
      auto j = index.find(q);
      if (j == index.end() || j->second == i) continue;
      ++waiting[i];
      users[j->second].push_back(i);
    }
  }
  std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> ready;
  for (size_t i = 0; i < part.size(); ++i) {
    if (waiting[i] == 0) ready.push(i);
  }
  std::vector<bool> placed(part.size(), false);
  size_t out = begin;
  size_t next_unplaced = 0;
  while (out < end) {
    size_t i;
    if (!ready.empty()) {
      i = ready.top();
      ready.pop();
      if (placed[i]) continue;
    } else {
      // Only cycles are left: take the smallest id among them.
      while (placed[next_unplaced]) ++next_unplaced;
      i = next_unplaced;
    }
    placed[i] = true;
    order_[out++] = part[i];
    for (size_t u : users[i]) {
      if (!placed[u] && --waiting[u] == 0) ready.push(u);
    }
  }
}

}  // namespace brox::fp
