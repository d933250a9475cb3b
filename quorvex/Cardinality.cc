/*
 * Builds AIG circuits that compare the number of true literals in a list with a limit. One route
 * adds the literals into a binary counter and compares it with a bound; the other sorts them, true
 * values first, and reads a single output. Trivial limits are answered before either route, which
 * also keeps empty lists away from the recursive sorting.
 */
#include "quorvex/Cardinality.h"

#include <algorithm>

#include "quorvex/Model.h"

namespace quorvex {

namespace {

typedef std::vector<literal> Lits;

literal negated(literal a) {
  return AigManager::aig_not(a);
}

literal mk_or(AigManager& m, literal a, literal b) {
  return negated(m.aig_and(negated(a), negated(b)));
}

literal mk_xor(AigManager& m, literal a, literal b) {
  return m.aig_and(negated(m.aig_and(a, b)), negated(m.aig_and(negated(a), negated(b))));
}

// x + y modulo 2^width; out may be x itself.
void make_adder(AigManager& m, const Lits& x, const Lits& y, Lits& out) {
  out.resize(x.size());
  literal c = m.aig_false();
  for (size_t i = 0; i < x.size(); ++i) {
    // Both bits are copied before out[i] is overwritten, since make_atmost adds in place with out
    // as x.
    const literal xi = x[i], yi = y[i];
    const literal h = mk_xor(m, xi, yi);
    const literal carry = mk_or(m, m.aig_and(xi, yi), m.aig_and(h, c));
    out[i] = mk_xor(m, h, c);
    c = carry;
  }
}

void split_parity(const Lits& in, Lits& even, Lits& odd) {
  even.clear();
  odd.clear();
  for (size_t i = 0; i < in.size(); ++i) (i % 2 ? odd : even).push_back(in[i]);
}

// The merged list of the even-position merge v and the odd-position merge
// w: v[0], then a comparator over v[i] and w[i - 1] for i from 1 below c.
void combine(AigManager& m, const Lits& v, const Lits& w, size_t c, Lits& out) {
  // Needs c entries in v and c - 1 in w, and yields 2c - 1 outputs; callers append the last one
  // where the lengths leave an entry over.
  out.clear();
  out.push_back(v[0]);
  for (size_t i = 1; i < c; ++i) {
    out.push_back(mk_or(m, v[i], w[i - 1]));
    out.push_back(m.aig_and(v[i], w[i - 1]));
  }
}

// The sorted union (true values first) of two sorted lists, by odd-even
// merging for any lengths.
void make_merge(AigManager& m, const Lits& a, const Lits& b, Lits& out) {
  if (a.size() == 1 && b.size() == 1) {
    out = {mk_or(m, a[0], b[0]), m.aig_and(a[0], b[0])};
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
  const Lits& A = swap ? b : a;
  const Lits& B = swap ? a : b;
  Lits ae, ao, be, bo, v, w;
  split_parity(A, ae, ao);
  split_parity(B, be, bo);
  make_merge(m, ae, be, v);
  make_merge(m, ao, bo, w);
  const bool both_odd = A.size() % 2 == 1 && B.size() % 2 == 1;
  const bool both_even = A.size() % 2 == 0 && B.size() % 2 == 0;
  // Lengths 3 and 3 give v four entries and w two: c is 3, combine yields five outputs and v[3] is
  // the sixth. Lengths 2 and 2 give two each, so three outputs and then w[1].
  combine(m, v, w, v.size() - (both_odd ? 1 : 0), out);
  if (both_even) out.push_back(w.back());
  if (both_odd) out.push_back(v.back());
}

// The first n entries of the sorted union of a and b; no comparator is built
// for outputs beyond them.
void make_smerge(AigManager& m, size_t n, const Lits& a, const Lits& b, Lits& out) {
  if (a.size() == 1 && b.size() == 1 && n == 1) {
    out = {mk_or(m, a[0], b[0])};
    return;
  }
  if (n >= a.size() + b.size()) {
    make_merge(m, a, b, out);
    return;
  }
  // Both lists are sorted, so entries past the first n cannot affect the first n outputs.
  if (n < a.size() || n < b.size()) {
    const Lits ca(a.begin(), a.begin() + std::min(n, a.size()));
    const Lits cb(b.begin(), b.begin() + std::min(n, b.size()));
    make_smerge(m, n, ca, cb, out);
    return;
  }
  const bool even = n % 2 == 0;
  Lits ae, ao, be, bo, v, w;
  split_parity(a, ae, ao);
  split_parity(b, be, bo);
  // For n = 4 and two lists of 3, v keeps three entries and w two; combine yields three outputs,
  // and the fourth is only the OR half of a comparator on v[2] and w[1].
  make_smerge(m, even ? n / 2 + 1 : (n + 1) / 2, ae, be, v);
  make_smerge(m, even ? n / 2 : (n - 1) / 2, ao, bo, w);
  combine(m, v, w, v.size() - (even ? 1 : 0), out);
  if (even) out.push_back(mk_or(m, v.back(), w.back()));
}

// x must not be empty, as halving an empty list never reaches a base case.
void make_sorting(AigManager& m, const Lits& x, Lits& out) {
  if (x.size() == 1) {
    out = x;
    return;
  }
  if (x.size() == 2) {
    out = {mk_or(m, x[0], x[1]), m.aig_and(x[0], x[1])};
    return;
  }
  const Lits lo(x.begin(), x.begin() + x.size() / 2), hi(x.begin() + x.size() / 2, x.end());
  Lits a, b;
  make_sorting(m, lo, a);
  make_sorting(m, hi, b);
  make_merge(m, a, b, out);
}

// The first min(n, |x|) entries of the sorted list of x.
void make_card(AigManager& m, size_t n, const Lits& x, Lits& out) {
  if (n >= x.size()) {
    make_sorting(m, x, out);
    return;
  }
  const Lits lo(x.begin(), x.begin() + x.size() / 2), hi(x.begin() + x.size() / 2, x.end());
  Lits a, b;
  make_card(m, n, lo, a);
  make_card(m, n, hi, b);
  make_smerge(m, n, a, b, out);
}

// The bits needed to write n itself, so a count up to n never wraps: 5 gives 3.
unsigned counter_width(size_t n) {
  unsigned w = 0;
  while (n) {
    ++w;
    n >>= 1;
  }
  return w ? w : 1;
}

}  // namespace

void make_number(AigManager* mgr, uint64_t value, std::vector<literal>& number) {
  for (size_t i = 0; i < number.size(); ++i)
    number[i] = i < 64 && ((value >> i) & 1) ? mgr->aig_true() : mgr->aig_false();
}

unsigned get_atmost_num_bits(const std::vector<literal>& lits) {
  return counter_width(lits.size());
}

literal make_atmost(Model* model, const std::vector<literal>& lits,
                    const std::vector<literal>& bound) {
  AigManager& m = *model->aigmgr();
  const size_t w = bound.size();
  Lits sum(w, m.aig_false()), addend(w, m.aig_false());
  sum[0] = lits[0];
  for (size_t i = 1; i < lits.size(); ++i) {
    addend[0] = lits[i];
    make_adder(m, sum, addend, sum);
  }
  // The most significant differing bit decides; equal numbers give true.
  literal r = m.aig_true();
  // Going from the low bit up lets a higher difference override a lower one: sum 2 against bound 1
  // is true after bit 0 and false after bit 1.
  for (size_t i = 0; i < w; ++i) {
    const literal e = sum[i], b = bound[i];
    const literal x = mk_xor(m, e, b);
    r = mk_or(m, m.aig_and(negated(x), r), m.aig_and(x, b));
  }
  return r;
}

literal make_atmost(Model* model, const std::vector<literal>& lits, uint64_t k, bool use_adder) {
  AigManager& m = *model->aigmgr();
  const size_t n = lits.size();
  // Past this test k is below n, so it fits the counter's width and k + 1 cannot overflow.
  if (k >= n) return m.aig_true();
  if (k == 0) {
    literal r = m.aig_true();
    for (literal l : lits) r = m.aig_and(r, negated(l));
    return r;
  }
  if (use_adder) {
    Lits bound(counter_width(n));
    make_number(&m, k, bound);
    return make_atmost(model, lits, bound);
  }
  Lits sorted;
  make_card(m, size_t(k) + 1, lits, sorted);
  // The last of k + 1 sorted entries is true exactly when more than k literals are; for k = 2 it
  // is the third.
  return negated(sorted.back());
}

literal make_atleast(Model* model, const std::vector<literal>& lits, uint64_t k, bool use_adder) {
  AigManager& m = *model->aigmgr();
  const size_t n = lits.size();
  if (k == 0) return m.aig_true();
  if (n < k) return m.aig_false();
  if (k == n) {
    literal r = m.aig_true();
    for (literal l : lits) r = m.aig_and(r, l);
    return r;
  }
  if (use_adder) {
    Lits bound(counter_width(n));
    // k is at least 1 here, so k - 1 does not wrap; at least k is the negation of at most k - 1.
    make_number(&m, k - 1, bound);
    return negated(make_atmost(model, lits, bound));
  }
  Lits sorted;
  make_card(m, size_t(k), lits, sorted);
  return sorted.back();
}

}  // namespace quorvex
