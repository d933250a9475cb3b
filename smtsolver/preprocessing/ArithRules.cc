/*
 * Opens products, sums and conjunctions with explicit stacks instead of recursion, so nesting does
 * not use up the call stack. The chain rule collects the topmost products below a term, builds the
 * canonical form of each and replaces them in one substitution, whose cache is shared by all
 * instances holding the same state. The two conjunction rules gather literals or inequalities
 * while they open nested conjunctions. A rule sets the result only when it returns true; false
 * leaves the term as it was.
 */
#include "smtsolver/preprocessing/ArithRules.h"

#include <algorithm>

#include "smtsolver/foundation/Sort.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::norm {

namespace {

using termsimpl::is_numeral;
using termsimpl::numeral_value;

bool is_product(const TermManager* mgr, const Term_* t) {
  return t->get_symbol() == mgr->int_times_symbol || t->get_symbol() == mgr->rat_times_symbol;
}

bool is_sum(const TermManager* mgr, const Term_* t) {
  return t->get_symbol() == mgr->int_plus_symbol || t->get_symbol() == mgr->rat_plus_symbol;
}

bool is_leq(const TermManager* mgr, const Term_* t) {
  return t->get_symbol() == mgr->int_leq_symbol || t->get_symbol() == mgr->rat_leq_symbol;
}

bool id_lt(const Term_* a, const Term_* b) {
  return a->get_id() < b->get_id();
}

void sort_by_id(TermList& list) {
  sortimpl::sort(list.data(), list.size(), id_lt);
}

// The summands of a sum, left to right, nested sums opened.
void summands(const TermManager* mgr, const Term_* t, TermList& out) {
  TermList stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (is_sum(mgr, u)) {
      // The right summand goes on the stack first so that the left one is popped first: (a + b) +
      // c gives a, b, c. A summand that occurs twice is listed twice, since it counts twice in the
      // sum.
      stack.push_back(u->get_child(1));
      stack.push_back(u->get_child(0));
    } else {
      out.push_back(u);
    }
  }
}

// Switches type checks and simplification off for a scope and restores the former settings on
// every way out; a copy would restore them a second time, so copying is deleted.
class NoChecksNoSimplification {
 public:
  explicit NoChecksNoSimplification(TermManager* mgr)
      : mgr(mgr), typecheck(mgr->typecheck_enabled), simplify(mgr->simplify_enabled) {
    mgr->typecheck_enabled = false;
    mgr->simplify_enabled = false;
  }
  ~NoChecksNoSimplification() {
    mgr->typecheck_enabled = typecheck;
    mgr->simplify_enabled = simplify;
  }
  NoChecksNoSimplification(const NoChecksNoSimplification&) = delete;
  NoChecksNoSimplification& operator=(const NoChecksNoSimplification&) = delete;

 private:
  TermManager* mgr;
  bool typecheck;
  bool simplify;
};

}  // namespace

// The factors come out left to right with repeats kept, since x * x must count x twice. A term
// that is no product is its own single factor.
void RewriteRule_mult_chain::get_ntimes_args(TermManager* mgr, const Term_* product,
                                             TermList& factors, TermList& stack) {
  factors.clear();
  stack.assign({product});
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (is_product(mgr, u)) {
      stack.push_back(u->get_child(1));
      stack.push_back(u->get_child(0));
    } else {
      factors.push_back(u);
    }
  }
}

// For 2 * (x * (3 * (x * y))) the coefficient becomes 6 and x, x, y remain; x * x is paired first
// and then joined with y.
const Term_* RewriteRule_mult_chain::canonical_product(TermManager* mgr, const Term_* root) const {
  TermList factors;
  get_ntimes_args(mgr, root, factors, state->flatten);
  QNumber coefficient(1);
  TermList kept;
  for (const Term_* f : factors) {
    if (is_numeral(mgr, f)) {
      coefficient *= numeral_value(mgr, f);
    } else {
      kept.push_back(f);
    }
  }
  sort_by_id(kept);
  // Equal neighbours first: x x x x becomes (x x) (x x).
  bool merged = true;
  while (merged && kept.size() > 1) {
    merged = false;
    TermList next;
    for (const Term_* f : kept) {
      // Sorting has put equal factors side by side. Five x become xx, xx, x in the first pass and
      // xxxx, x in the second; the third merges nothing and ends the loop.
      if (!next.empty() && next.back() == f) {
        next.back() = mgr->make_times(f, f);
        merged = true;
      } else {
        next.push_back(f);
      }
    }
    kept.swap(next);
  }
  while (kept.size() > 1) {
    // The products made since the last sort have ids of their own, so the order is set up again
    // before pairing.
    sort_by_id(kept);
    TermList next;
    for (size_t i = 0; i + 1 < kept.size(); i += 2)
      next.push_back(mgr->make_times(kept[i], kept[i + 1]));
    if (kept.size() % 2 == 1) next.push_back(kept.back());
    kept.swap(next);
  }
  const Term_* c = mgr->make_number(coefficient);
  if (kept.empty()) return c;
  if (coefficient == QNumber(1)) return kept[0];
  return mgr->make_times(c, kept[0]);
}

bool RewriteRule_mult_chain::operator()(TermManager* mgr, const Term_* t,
                                        const Term_** result) const {
  if (t->get_arity() == 0) return false;
  State& s = *state;
  s.walk.assign({t});
  s.roots.clear();
  s.walked.clear();
  s.marks.clear();
  bool substituted_below = false;
  while (!s.walk.empty()) {
    const Term_* u = s.walk.back();
    s.walk.pop_back();
    // c * x with c a numeral and x no product is not a chain.
    if (is_product(mgr, u) &&
        !(is_numeral(mgr, u->get_child(0)) && !is_product(mgr, u->get_child(1)))) {
      s.roots.push_back(u);
      continue;
    }
    for (uint64_t i = 0; i < u->get_arity(); ++i) {
      const Term_* c = u->get_child(i);
      // A term the substitution already went through this session keeps its
      // image in the cache, and a term found without chains maps to itself:
      // neither needs a second walk, which would make a deep term cost the
      // square of its depth.
      auto seen = s.cache.find(c);
      if (seen != s.cache.end()) {
        // A child changed earlier in the session calls for the substitution even when this walk
        // finds no new chain.
        if (seen->second != c) substituted_below = true;
      } else if (s.walked.insert(c).second) {
        s.walk.push_back(c);
      }
    }
  }
  if (s.roots.empty() && !substituted_below) {
    for (const Term_* u : s.walked) s.cache[u] = u;
    s.cache[t] = t;
    return false;
  }
  for (const Term_* r : s.roots) {
    if (!s.cache.contains(r)) {
      const Term_* canonical = canonical_product(mgr, r);
      s.cache[r] = canonical;
    }
  }
  // The cache doubles as the substitution's memo: every entry it gains is
  // the term with its chains replaced, valid for the rest of the session.
  const Term_* rewritten = mgr->substitute(t, s.cache, s.marks, false);
  if (rewritten == t) return false;
  *result = rewritten;
  return true;
}

// A factor that is no sum counts as one summand, so 3 * (x + y) becomes 3 * x + 3 * y; n and m
// summands give n * m products.
bool RewriteRule_mult_distributivity::operator()(TermManager* mgr, const Term_* t,
                                                 const Term_** result) const {
  const Term_* x = t->get_child(0);
  const Term_* y = t->get_child(1);
  if (!is_sum(mgr, x) && !is_sum(mgr, y)) return false;
  TermList xs, ys;
  summands(mgr, x, xs);
  summands(mgr, y, ys);
  const Term_* sum = mgr->make_number(0);
  for (const Term_* a : xs) {
    for (const Term_* b : ys) sum = mgr->make_plus(sum, mgr->make_times(a, b));
  }
  *result = sum;
  return true;
}

bool GlobalRewriteRule_contradiction_and::operator()(TermManager* mgr, const Term_* t,
                                                     const Term_** result) const {
  // Signed atoms, as twice the term id plus the negation bit.
  hsh::HashSet<uint64_t> literals;
  TermList stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (u->get_symbol() == mgr->and_symbol) {
      // A conjunction enters the set under its own positive literal, so a shared one is opened
      // once and its negation, met later, contradicts it.
      if (literals.insert(2 * u->get_id()).second) {
        stack.push_back(u->get_child(0));
        stack.push_back(u->get_child(1));
      }
      continue;
    }
    uint64_t negations = 0;
    while (u->get_symbol() == mgr->not_symbol) {
      u = u->get_child(0);
      ++negations;
    }
    const uint64_t lit = 2 * u->get_id() + (negations & 1);
    // With id 7 an atom is 14 and its negation 15, so flipping the lowest bit finds the opposite;
    // a double negation gives 14 again.
    if (literals.contains(lit ^ 1)) {
      *result = mgr->false_term;
      return true;
    }
    literals.insert(lit);
  }
  return false;
}

bool GlobalRewriteRule_leq_geq_eq::operator()(TermManager* mgr, const Term_* t,
                                              const Term_** result) const {
  const Term_* acc = mgr->true_term;
  hsh::HashSet<const Term_*> seen;
  hsh::HashMap<const Term_*, TermList> upper;
  bool found = false;
  TermList stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    if (u->get_symbol() == mgr->and_symbol) {
      stack.push_back(u->get_child(0));
      stack.push_back(u->get_child(1));
    } else if (is_leq(mgr, u)) {
      const Term_* x = u->get_child(0);
      const Term_* y = u->get_child(1);
      TermList& of_y = upper[y];
      auto pos = std::find(of_y.begin(), of_y.end(), x);
      // An earlier x <= y has left y in the list of x. When y <= x follows, it finds that entry,
      // removes it and adds the equality instead.
      if (pos != of_y.end()) {
        of_y.erase(pos);
        acc = mgr->make_and(acc, mgr->make_equal(x, y));
        found = true;
      } else {
        upper[x].push_back(y);
      }
    } else {
      acc = mgr->make_and(acc, u);
    }
  }
  if (!found) return false;
  // What is left in the map found no partner and is put back as it was, without being simplified
  // or checked again.
  NoChecksNoSimplification plain(mgr);
  for (const auto& [x, ys] : upper) {
    for (const Term_* y : ys) acc = mgr->make_and(acc, mgr->make_leq(x, y));
  }
  *result = acc;
  return true;
}

}  // namespace brox::norm
