// The word circuits of both clausifiers, written once over a gate backend G:
// clause-level gates that fold constants and emit Tseitin clauses, or
// and-inverter-graph gates that leave folding to the graph.
//
// G provides: the bit type `Bit`; `T()`, `F()`, `none()`; `is_true`,
// `is_false`; the gates `bit_not`, `bit_and`, `bit_or`, `bit_xor`, `bit_ite`;
// `full_adder`; `fresh`; `trace` (a GateTrace), `trace_words(a, op, b, r)`
// and `shown` for the trace lines; `add_bit(i, sum, carry, x, y, z)` for
// bit i of the word adder; `ult_step` and `ule_step` for the steps of the
// unsigned comparisons, `signed_step` for the sign correction and
// `eq_step(x, y, e, out, first)` for o <-> (x <-> y) & e, where `out`,
// when not none(), is the literal the step should define; `holds(anchor,
// bit)` for a bit that is true under every input, stated as a clause of
// its own once the circuit around anchor is in the clauses.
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

#include "smtsolver/foundation/Logger.h"

namespace brox::bv::circuits {

template <class G>
using WordOf = std::vector<typename G::Bit>;

// Ripple-carry adder; the carry out of the top bit is dropped.
template <class G>
WordOf<G> word_add(G& g, const WordOf<G>& a, const WordOf<G>& b) {
  g.trace(3, "word_add ");
  WordOf<G> r(a.size());
  auto c = g.F();
  for (size_t i = 0; i < a.size(); ++i) g.add_bit(i, r[i], c, a[i], b[i], c);
  g.trace_words(a, " + ", b, r);
  return r;
}

// Two's complement: the complement plus one, through the adder.
template <class G>
WordOf<G> word_neg(G& g, const WordOf<G>& a) {
  g.trace(3, "word_neg ");
  if (a.empty()) return {};
  WordOf<G> m(a.size());
  for (size_t i = 0; i < a.size(); ++i) m[i] = g.bit_not(a[i]);
  WordOf<G> one(a.size(), g.F());
  one[0] = g.T();
  return word_add(g, m, one);
}

template <class G>
WordOf<G> sub(G& g, const WordOf<G>& a, const WordOf<G>& b) {
  return word_add(g, a, word_neg(g, b));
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
    acc = word_add(g, acc, t);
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
    acc = word_add(g, acc, row);
  }
  return acc;
}

// a <u b and a <=u b: one step per bit from the bottom, each answering the
// question for the bits seen so far, from v at no bits; `out`, when not
// none(), is the literal the top step should define.
template <class G>
typename G::Bit serial_less(G& g, const WordOf<G>& a, const WordOf<G>& b, typename G::Bit v,
                            typename G::Bit out, const char* name, const char* op, bool strict) {
  g.trace(3, name);
  if (g.trace.on(4)) g.trace.line(4) << g.shown(a) << op << g.shown(b) << endlog;
  const size_t n = a.size();
  for (size_t i = 0; i < n; ++i) {
    const auto o = i + 1 == n ? out : g.none();
    v = strict ? g.ult_step(i, a[i], b[i], v, o) : g.ule_step(a[i], b[i], v, o);
  }
  return v;
}

template <class G>
typename G::Bit word_ult(G& g, const WordOf<G>& a, const WordOf<G>& b, typename G::Bit out) {
  return serial_less(g, a, b, g.F(), out, "wordt ult ", " < ", true);
}

template <class G>
typename G::Bit word_ule(G& g, const WordOf<G>& a, const WordOf<G>& b, typename G::Bit out) {
  return serial_less(g, a, b, g.T(), out, "word_ule ", " <=u ", false);
}

template <class G>
typename G::Bit word_equal(G& g, const WordOf<G>& a, const WordOf<G>& b, typename G::Bit out) {
  if constexpr (G::clause_level) g.trace(3, "word equal ");
  auto e = g.T();
  const size_t n = a.size();
  for (size_t i = 0; i < n; ++i) e = g.eq_step(a[i], b[i], e, i + 1 == n ? out : g.none(), i == 0);
  return e;
}

// Signed comparison: the unsigned one over the whole words, sign bits
// included, corrected by the sign bits.
template <class G>
typename G::Bit signed_less(G& g, const WordOf<G>& a, const WordOf<G>& b, bool or_equal,
                            typename G::Bit out) {
  if (a.empty()) return or_equal ? g.T() : g.F();
  const auto u = or_equal ? word_ule(g, a, b, g.none()) : word_ult(g, a, b, g.none());
  return g.signed_step(a.back(), b.back(), u, out);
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

// A divisor of constant bits that is zero or a power of two 2^k divides
// by wiring: the all-ones quotient and the dividend, or the dividend's bits
// from k up and its bits below k. False for any other divisor.
template <class G>
bool divide_by_constant_power_of_2(G& g, const WordOf<G>& a, const WordOf<G>& b, WordOf<G>& q,
                                   WordOf<G>& r) {
  const size_t n = a.size();
  size_t k = n;
  for (size_t j = 0; j < n; ++j) {
    if (g.is_false(b[j])) continue;
    if (!g.is_true(b[j]) || k != n) return false;
    k = j;
  }
  if (k == n) {
    q.assign(n, g.T());
    r = a;
    return true;
  }
  q.assign(n, g.F());
  r.assign(n, g.F());
  for (size_t j = 0; j + k < n; ++j) q[j] = a[j + k];
  for (size_t j = 0; j < k; ++j) r[j] = a[j];
  return true;
}

// Restoring divider over n-bit words: one stage per dividend bit, the most
// significant first. Before stage i the remainder is below 2^(n-1-i), so
// after the dividend bit is shifted in it has m = n - i bits and the stage
// works on those alone: the divisor fits under it only when its bits from
// m up are all zero, and then the carry out of r + ~b + 1 over the low m
// bits says r >= b. The quotient bit selects the difference or keeps r.
// The stages form a triangle of n(n+1)/2 cells, half of a full array, and
// the comparison is the subtractor's own carry. A zero divisor subtracts
// nothing at every stage: the all-ones quotient and the dividend as
// remainder.
template <class G>
void word_udiv_simple(G& g, const WordOf<G>& a, const WordOf<G>& b, WordOf<G>& q, WordOf<G>& r) {
  const size_t n = a.size();
  g.trace(3, "word_udiv ");
  const bool tracing = g.trace.on(4);
  if (tracing) g.trace.line(4) << g.shown(a) << " /u " << g.shown(b) << endlog;
  if (divide_by_constant_power_of_2(g, a, b, q, r)) return;
  q.assign(n, g.F());
  r.assign(n, g.F());
  // high_zero[m]: the divisor's bits m to n-1 are all zero.
  WordOf<G> high_zero(n + 1, g.T());
  for (size_t m = n; m-- > 1;) high_zero[m] = g.bit_and(g.bit_not(b[m]), high_zero[m + 1]);
  WordOf<G> diff(n);
  for (size_t i = n; i-- > 0;) {
    const size_t m = n - i;
    for (size_t k = m - 1; k > 0; --k) r[k] = r[k - 1];
    r[0] = a[i];
    if (tracing) {
      g.trace.line(4) << "stage = " << i << endlog;
      g.trace.line(4) << "   remainder (shifted) = " << g.shown(r) << endlog;
    }
    auto carry = g.T();
    for (size_t k = 0; k < m; ++k) g.add_bit(k, diff[k], carry, r[k], g.bit_not(b[k]), carry);
    const auto fits = g.bit_and(carry, high_zero[m]);
    q[i] = fits;
    for (size_t k = 0; k < m; ++k) r[k] = g.bit_ite(fits, diff[k], r[k]);
    if (tracing) {
      g.trace.line(4) << "   quotient bit = " << g.shown(fits) << endlog;
      g.trace.line(4) << "   remainder (after) = " << g.shown(r) << endlog;
    }
  }
  // Implied by the stages, but only through all of them: a search that
  // meets a remainder at least the divisor learns it late or never. Stated
  // once more as a comparison of the outputs, it propagates at once.
  const auto zero = g.bit_and(g.bit_not(b[0]), high_zero[1]);
  g.holds(q[0], g.bit_or(zero, word_ult(g, r, b, g.none())));
}

template <class G>
WordOf<G> select(G& g, typename G::Bit c, const WordOf<G>& x, const WordOf<G>& y) {
  WordOf<G> r(x.size());
  for (size_t k = 0; k < x.size(); ++k) r[k] = g.bit_ite(c, x[k], y[k]);
  return r;
}

// Sign and magnitude around an unsigned divider of the magnitudes
// (udiv(abs_a, abs_b, q, r)): the quotient rounds toward zero and the
// remainder takes the sign of the dividend.
template <class G, class Divide>
void word_sdiv_around(G& g, const WordOf<G>& a, const WordOf<G>& b, WordOf<G>& q, WordOf<G>& r,
                      Divide&& udiv) {
  g.trace(3, "word_sdiv simple ");
  const size_t n = a.size();
  if (n == 0) {
    q.clear();
    r.clear();
    return;
  }
  const auto sa = a[n - 1];
  const auto sb = b[n - 1];
  const WordOf<G> abs_a = select(g, sa, word_neg(g, a), a);
  const WordOf<G> abs_b = select(g, sb, word_neg(g, b), b);
  udiv(abs_a, abs_b, q, r);
  r = select(g, sa, word_neg(g, r), r);
  q = select(g, g.bit_xor(sa, sb), word_neg(g, q), q);
  if (g.trace.on(4)) {
    g.trace.line(4) << "Final signed quotient = " << g.shown(q) << endlog;
    g.trace.line(4) << "Final signed remainder = " << g.shown(r) << endlog;
  }
}

template <class G>
void word_sdiv_simple(G& g, const WordOf<G>& a, const WordOf<G>& b, WordOf<G>& q, WordOf<G>& r) {
  word_sdiv_around(g, a, b, q, r,
                   [&g](const WordOf<G>& x, const WordOf<G>& y, WordOf<G>& qx, WordOf<G>& rx) {
                     word_udiv_simple(g, x, y, qx, rx);
                   });
}

}  // namespace brox::bv::circuits

#endif
