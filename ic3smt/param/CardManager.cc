/*
 * Limits how many literals may hold by sorting their truth values and negating one output.
 * make_atmost turns the elements into counted literals, make_sorting splits the list and sorts
 * each half, and make_merge joins the halves in descending order. No state changes between calls,
 * and an element listed twice counts twice.
 */
#include "ic3smt/param/CardManager.h"

#include "ic3smt/core/Common.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

const Term_* CardManager::make_atmost(unsigned k) {
  const size_t n = elements.size();
  // An empty list ends here too, so sorted[k] below is in range.
  if (k >= n) return tm->true_term;
  // Each element as (atom, whether it counts through the atom's negation).
  TermList counted, uncounted;
  for (const Term_* e : elements) {
    const TheoryLit l = literal_of(tm, e);
    const bool negate = l.negative() || count_negated;
    counted.push_back(negate ? tm->make_not(l.atom()) : l.atom());
    uncounted.push_back(negate ? l.atom() : tm->make_not(l.atom()));
  }
  if (k == 0) {
    const Term_* r = tm->true_term;
    for (const Term_* u : uncounted) r = tm->make_and(r, u);
    return r;
  }
  TermList sorted;
  make_sorting(tm, counted, sorted);
  // Entry k says that at least k + 1 literals hold: with k = 1, sorted[1] means two or more, and
  // its negation at most one.
  return tm->make_not(sorted[k]);
}

void CardManager::make_sorting(TermManager* tm, const TermList& in, TermList& out) {
  const size_t n = in.size();
  if (n <= 1) {
    if (&in != &out) out = in;
    return;
  }
  if (n == 2) {
    out = {tm->make_or(in[0], in[1]), tm->make_and(in[0], in[1])};
    return;
  }
  const TermList lo(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n / 2));
  const TermList hi(in.begin() + static_cast<std::ptrdiff_t>(n / 2), in.end());
  TermList a, b;
  make_sorting(tm, lo, a);
  make_sorting(tm, hi, b);
  make_merge(tm, a, b, out);
}

void CardManager::make_merge(TermManager* tm, const TermList& a, const TermList& b, TermList& out) {
  if (a.size() == 1 && b.size() == 1) {
    out = {tm->make_or(a[0], b[0]), tm->make_and(a[0], b[0])};
    return;
  }
  if (a.empty()) {
    out = b;
    return;
  }
  if (b.empty()) {
    out = a;
    return;
  }
  const bool swap = a.size() % 2 == 1 && b.size() % 2 == 0;
  const TermList& x = swap ? b : a;
  const TermList& y = swap ? a : b;
  auto every_other = [](const TermList& l, size_t from) {
    TermList r;
    for (size_t i = from; i < l.size(); i += 2) r.push_back(l[i]);
    return r;
  };
  TermList v, w;
  make_merge(tm, every_other(x, 0), every_other(y, 0), v);
  make_merge(tm, every_other(x, 1), every_other(y, 1), w);
  const bool x_even = x.size() % 2 == 0, y_even = y.size() % 2 == 0;
  // For sizes 2 and 1, v has 2 entries and w has 1, and the loop adds one pair to v[0]. For sizes
  // 3 and 3, v has 4 and w has 2: the loop stops before v[3], which has no partner and goes last.
  const size_t len = x_even || y_even ? v.size() : v.size() - 1;
  TermList r{v[0]};
  for (size_t i = 1; i < len; ++i) {
    r.push_back(tm->make_or(w[i - 1], v[i]));
    r.push_back(tm->make_and(w[i - 1], v[i]));
  }
  if (x_even && y_even) r.push_back(w.back());
  if (!x_even && !y_even) r.push_back(v.back());
  out.swap(r);
}

}  // namespace brox::ic3
