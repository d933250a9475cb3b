// The word circuits of both clausifiers, written once over a gate backend G:
// clause-level gates that fold constants and emit Tseitin clauses, or
// and-inverter-graph gates that leave folding to the graph.
//
// G provides: the bit type `Bit`; `T()`, `F()`, `none()`; `is_true`,
// `is_false`; the gates `bit_not`, `bit_and`, `bit_or`, `bit_xor`, `bit_ite`;
// `full_adder`; `fresh`; `trace(level, text)` and `trace_words(a, op, b, r)`;
// `lt_step(x, y, v, out)` for the recurrence o <-> (~x & y) | ((x <-> y) & v)
// and `eq_step(x, y, e, out, first)` for o <-> (x <-> y) & e, where `out`,
// when not none(), is the literal the step should define.
//
// Every operation takes words by reference, never changes them, and returns
// a new word of the first operand's length. A word of no bits has exactly
// one value, so every operation on it gives the word of no bits (and the
// comparisons their answer over no bits).
#ifndef SMTSOLVER_BV_WORDCIRCUITS_H
#define SMTSOLVER_BV_WORDCIRCUITS_H

#include <gmpxx.h>

#include <cstddef>
#include <vector>

namespace brox::bv::circuits {

template <class G>
using WordOf = std::vector<typename G::Bit>;

template <class G>
WordOf<G> add(G& g, const WordOf<G>& a, const WordOf<G>& b) {
  WordOf<G> r(a.size());
  auto c = g.F();
  for (size_t i = 0; i < a.size(); ++i) g.full_adder(r[i], c, a[i], b[i], c);
  return r;
}

template <class G>
WordOf<G> neg(G& g, const WordOf<G>& a) {
  if (a.empty()) return {};
  WordOf<G> m(a.size());
  for (size_t i = 0; i < a.size(); ++i) m[i] = g.bit_not(a[i]);
  WordOf<G> one(a.size(), g.F());
  one[0] = g.T();
  return add(g, m, one);
}

template <class G>
WordOf<G> sub(G& g, const WordOf<G>& a, const WordOf<G>& b) {
  return add(g, a, neg(g, b));
}

// The word form of the bitwise and: r[i] = a[i] & b[i] over a's bits.
template <class G>
WordOf<G> word_and(G& g, const WordOf<G>& a, const WordOf<G>& b) {
  g.trace(3, "word_and ");
  WordOf<G> r(a.size());
  for (size_t i = 0; i < a.size(); ++i) r[i] = g.bit_and(a[i], b[i]);
  g.trace_words(a, " & ", b, r);
  return r;
}

// Shift-and-add over the set bits of the constant k, one adder per set bit
// above bit 0.
template <class G>
WordOf<G> mul_by_constant(G& g, const mpz_class& k, const WordOf<G>& x) {
  const size_t n = x.size();
  WordOf<G> acc(n, g.F());
  if (k == 0) return acc;
  if (mpz_tstbit(k.get_mpz_t(), 0) != 0) acc = x;
  const size_t top = mpz_sizeinbase(k.get_mpz_t(), 2);
  for (size_t j = 1; j < top && j < n; ++j) {
    if (mpz_tstbit(k.get_mpz_t(), j) == 0) continue;
    WordOf<G> t(n, g.F());
    for (size_t i = j; i < n; ++i) t[i] = x[i - j];
    acc = add(g, acc, t);
  }
  return acc;
}

// Array multiplier: row i is a * b[i] shifted up by i, truncated to the
// width, added into a running sum.
template <class G>
WordOf<G> mul(G& g, const WordOf<G>& a, const WordOf<G>& b) {
  const size_t w = a.size();
  WordOf<G> acc(w);
  for (size_t j = 0; j < w; ++j) acc[j] = g.bit_and(a[j], b[0]);
  for (size_t i = 1; i < w; ++i) {
    WordOf<G> row(w, g.F());
    for (size_t j = 0; j + i < w; ++j) row[i + j] = g.bit_and(b[i], a[j]);
    acc = add(g, acc, row);
  }
  return acc;
}

// a <u b (strict) or a <=u b, one recurrence step per bit from the bottom.
template <class G>
typename G::Bit less(G& g, const WordOf<G>& a, const WordOf<G>& b, bool or_equal,
                     typename G::Bit out) {
  auto v = or_equal ? g.T() : g.F();
  const size_t n = a.size();
  for (size_t i = 0; i < n; ++i) v = g.lt_step(a[i], b[i], v, i + 1 == n ? out : g.none());
  return v;
}

template <class G>
typename G::Bit equal(G& g, const WordOf<G>& a, const WordOf<G>& b, typename G::Bit out) {
  auto e = g.T();
  const size_t n = a.size();
  for (size_t i = 0; i < n; ++i) e = g.eq_step(a[i], b[i], e, i + 1 == n ? out : g.none(), i == 0);
  return e;
}

// Signed comparison: with equal signs the unsigned answer over the whole
// words, else whether a is the negative one.
template <class G>
typename G::Bit signed_less(G& g, const WordOf<G>& a, const WordOf<G>& b, bool or_equal) {
  if (a.empty()) return or_equal ? g.T() : g.F();
  const auto u = less(g, a, b, or_equal, g.none());
  const auto sa = a.back();
  const auto sb = b.back();
  return g.bit_ite(g.bit_xor(sa, sb), sa, u);
}

// The right shifter: a barrel shifter with one stage per amount bit, the
// amount's bits read at 0 to n-1; a stage whose distance is at least the
// width forces every bit to the fill bit, the top bit of the unshifted a
// when arithmetic, else false.
template <class G>
WordOf<G> word_sr(G& g, const WordOf<G>& a, const WordOf<G>& s, bool arithmetic) {
  const size_t n = a.size();
  if (n == 0) return {};
  const auto fill = arithmetic ? a[n - 1] : g.F();
  WordOf<G> r = a;
  bool overflow = false;
  for (size_t i = 0; i < n; ++i) {
    overflow = overflow || i >= 64 || (size_t{1} << i) >= n;
    const size_t d = overflow ? n : (size_t{1} << i);
    for (size_t k = 0; k < n; ++k) r[k] = g.bit_ite(s[i], k + d < n ? r[k + d] : fill, r[k]);
  }
  return r;
}

// The left shifter: the same stages, filling with false from below.
template <class G>
WordOf<G> word_sl(G& g, const WordOf<G>& a, const WordOf<G>& s) {
  const size_t n = a.size();
  if (n == 0) return {};
  WordOf<G> r = a;
  bool overflow = false;
  for (size_t i = 0; i < n; ++i) {
    overflow = overflow || i >= 64 || (size_t{1} << i) >= n;
    const size_t d = overflow ? n : (size_t{1} << i);
    for (size_t k = n; k-- > 0;) r[k] = g.bit_ite(s[i], k < d ? g.F() : r[k - d], r[k]);
  }
  return r;
}

// Restoring divider over n-bit words: one stage per dividend bit, the most
// significant first. A zero divisor gives the all-ones quotient and the
// dividend as remainder.
template <class G>
void udiv(G& g, const WordOf<G>& a, const WordOf<G>& b, WordOf<G>& q, WordOf<G>& r) {
  const size_t n = a.size();
  q.assign(n, g.F());
  r.assign(n, g.F());
  for (size_t i = n; i-- > 0;) {
    for (size_t k = n - 1; k > 0; --k) r[k] = r[k - 1];
    r[0] = a[i];
    const auto d = less(g, b, r, true, g.none());
    q[i] = d;
    WordOf<G> c(n);
    for (size_t k = 0; k < n; ++k) c[k] = g.bit_and(b[k], d);
    r = add(g, r, neg(g, c));
  }
}

template <class G>
WordOf<G> select(G& g, typename G::Bit c, const WordOf<G>& x, const WordOf<G>& y) {
  WordOf<G> r(x.size());
  for (size_t k = 0; k < x.size(); ++k) r[k] = g.bit_ite(c, x[k], y[k]);
  return r;
}

// Sign and magnitude around the unsigned divider: the quotient rounds
// toward zero and the remainder takes the sign of the dividend.
template <class G>
void sdiv(G& g, const WordOf<G>& a, const WordOf<G>& b, WordOf<G>& q, WordOf<G>& r) {
  const size_t n = a.size();
  if (n == 0) {
    q.clear();
    r.clear();
    return;
  }
  const auto sa = a[n - 1];
  const auto sb = b[n - 1];
  const WordOf<G> abs_a = select(g, sa, neg(g, a), a);
  const WordOf<G> abs_b = select(g, sb, neg(g, b), b);
  udiv(g, abs_a, abs_b, q, r);
  r = select(g, sa, neg(g, r), r);
  q = select(g, g.bit_xor(sa, sb), neg(g, q), q);
}

// Division-by-zero mode 1: where b is zero the result bits are free.
template <class G>
void free_on_zero_divisor(G& g, const WordOf<G>& b, WordOf<G>& v) {
  const WordOf<G> zero(b.size(), g.F());
  const auto z = equal(g, b, zero, g.none());
  for (auto& bit : v) bit = g.bit_ite(z, g.fresh(), bit);
}

}  // namespace brox::bv::circuits

#endif
