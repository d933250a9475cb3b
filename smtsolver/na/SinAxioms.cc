#include "smtsolver/na/SinAxioms.h"

#include "smtsolver/na/NaProof.h"
#include "smtsolver/na/PowerSeriesApproximator.h"
#include "smtsolver/na/RationalApproximator.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::na {

std::vector<std::pair<std::string, std::string>> SinAxioms::get_stats() const {
  return {{"trans_sin_num_initial_lemmas", std::to_string(num_initial_lemmas)},
          {"trans_sin_num_shift_initial_lemmas", std::to_string(num_shift_initial_lemmas)},
          {"trans_sin_num_shift_invariant_lemmas", std::to_string(num_shift_invariant_lemmas)},
          {"trans_sin_num_shift_lemmas", std::to_string(num_shift_lemmas)},
          {"trans_sin_num_monotonicity_lemmas", std::to_string(num_monotonicity_lemmas)},
          {"trans_sin_num_tangent_lemmas", std::to_string(num_tangent_lemmas)},
          {"trans_sin_num_secant_lemmas", std::to_string(num_secant_lemmas)}};
}

uint64_t SinAxioms::emit(bool pass, const Clause& lits, LemmaList& out, ProofList* proofs,
                         uint64_t& counter) {
  return emit_if<SinLemma>(pass, lits, out, proofs, counter);
}

const Term_* SinAxioms::pi() {
  return manager->make_constant(pi_symbol);
}

const Term_* SinAxioms::pi_times(const QNumber& k) {
  return manager->make_times(pi(), number(k));
}

uint64_t SinAxioms::make_initial_lemma(const Term_* p, LemmaList& out, ProofList* proofs) {
  if (filter != nullptr && filter->filter(p)) return 0;
  const Term_* t = p->get_child(0);
  const Term_* minus_one = number(-1);
  const Term_* mirrored = manager->make_term(p->get_symbol(), {manager->make_times(minus_one, t)});
  const TheoryLit upper = leq(p, number(1));
  const TheoryLit lower = leq(minus_one, p);
  const TheoryLit odd = eq(p, manager->make_times(minus_one, mirrored));
  const Clause at_zero{~eq(t, number(0)), eq(p, number(0))};
  uint64_t& c = num_initial_lemmas;
  uint64_t n = emit(definite_test(upper), {upper}, out, proofs, c);
  n += emit(definite_test(lower), {lower}, out, proofs, c);
  n += emit(default_test(at_zero), at_zero, out, proofs, c);
  n += emit(definite_test(odd), {odd}, out, proofs, c);
  return n;
}

uint64_t SinAxioms::make_shift_invariant_lemma(const Term_* p, const Term_* q, LemmaList& out,
                                               ProofList* proofs) {
  if (filter != nullptr && filter->filter(p, q)) return 0;
  const Term_* t = p->get_child(0);
  const Term_* s = q->get_child(0);
  const Term_* minus_pi = manager->make_times(number(-1), pi());
  uint64_t& c = num_shift_invariant_lemmas;
  const TheoryLit from = leq(minus_pi, s);
  const TheoryLit below = ~leq(pi(), s);
  const TheoryLit same = eq(p, q);
  const Clause inside{~leq(minus_pi, t), leq(pi(), t), eq(t, s)};
  uint64_t n = emit(default_test({from}), {from}, out, proofs, c);
  n += emit(value(leq(s, pi())) != Truth::TRUE, {below}, out, proofs, c);
  n += emit(default_test({same}), {same}, out, proofs, c);
  n += emit(default_test(inside), inside, out, proofs, c);
  return n;
}

uint64_t SinAxioms::make_shift_lemma(const Term_* p, const Term_* q, const QNumber& n,
                                     LemmaList& out, ProofList* proofs) {
  if (filter != nullptr && filter->filter(p, q)) return 0;
  const Term_* t = p->get_child(0);
  const Term_* s = q->get_child(0);
  const QNumber two_n = QNumber(2) * n;
  const Term_* lo = manager->make_times(number(two_n - QNumber(1)), pi());
  const Term_* hi = manager->make_times(number(two_n + QNumber(1)), pi());
  const Term_* d = manager->make_plus(t, manager->make_times(number(two_n.neg()), pi()));
  const Clause lits{~leq(lo, t), leq(hi, t), eq(s, d)};
  return emit(default_test(lits), lits, out, proofs, num_shift_lemmas);
}

uint64_t SinAxioms::make_shift_initial_lemma(const Term_* p, LemmaList& out, ProofList* proofs) {
  if (filter != nullptr && filter->filter(p)) return 0;
  const Term_* s = p->get_child(0);
  if (s->get_symbol() != shift_symbol) return 0;
  const Term_* y = p;
  const Term_* zero = number(0);
  const Term_* minus_pi = manager->make_times(number(-1), pi());
  const Term_* minus_s = manager->make_times(number(-1), s);
  // Rows 1 and 10 leave out the upper end of the period: a model with
  // s >= pi satisfies them anyway.
  const TheoryLit beyond = leq(pi(), s);
  auto guarded = [&](Clause lits) {
    lits.push_back(beyond);
    return default_test(lits);
  };
  const Clause rows[] = {
      {leq(s, zero), ~leq(y, zero)},
      {leq(y, zero), ~leq(s, zero)},
      {leq(s, minus_pi), leq(zero, s), ~leq(zero, y)},
      {leq(zero, y), ~leq(s, minus_pi)},
      {leq(zero, y), ~leq(zero, s)},
      {leq(s, zero), ~leq(s, y)},
      {leq(s, y), ~leq(s, zero)},
      {leq(zero, s), ~leq(y, s)},
      {leq(y, s), ~leq(zero, s)},
      {~leq(manager->make_plus(minus_s, pi()), y)},
      {leq(s, minus_pi), ~leq(y, manager->make_plus(minus_s, minus_pi))},
      {leq(y, manager->make_plus(minus_s, minus_pi)), ~leq(s, minus_pi)},
      {~eq(y, zero), eq(s, zero), eq(s, minus_pi)},
      {~eq(s, zero), eq(y, zero)},
      {~eq(s, minus_pi), eq(y, zero)},
      {~eq(y, number(1)), eq(s, pi_times(QNumber(1, 2)))},
      {~eq(s, pi_times(QNumber(1, 2))), eq(y, number(1))},
      {~eq(y, number(-1)), eq(s, manager->make_times(minus_pi, number(QNumber(1, 2))))},
      {~eq(s, manager->make_times(minus_pi, number(QNumber(1, 2)))), eq(y, number(-1))},
      {~eq(y, number(QNumber(1, 2))), eq(s, pi_times(QNumber(1, 6))),
       eq(s, pi_times(QNumber(5, 6)))},
      {~eq(s, pi_times(QNumber(1, 6))), eq(y, number(QNumber(1, 2)))},
      {~eq(s, pi_times(QNumber(5, 6))), eq(y, number(QNumber(1, 2)))},
      {~eq(y, number(QNumber(-1, 2))), eq(s, pi_times(QNumber(-1, 6))),
       eq(s, pi_times(QNumber(-5, 6)))},
      {~eq(s, pi_times(QNumber(-1, 6))), eq(y, number(QNumber(-1, 2)))},
      {~eq(s, pi_times(QNumber(-5, 6))), eq(y, number(QNumber(-1, 2)))},
  };
  uint64_t n = 0;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const bool pass = i == 0 || i == 9 ? guarded(rows[i]) : default_test(rows[i]);
    n += emit(pass, rows[i], out, proofs, num_shift_initial_lemmas);
  }
  return n;
}

uint64_t SinAxioms::make_monotonicity_lemma(const Term_* p1, const Term_* p2, LemmaList& out,
                                            ProofList* proofs) {
  if (filter != nullptr && filter->filter(p1, p2)) return 0;
  const Term_* a = p1->get_child(0);
  const Term_* b = p2->get_child(0);
  const Term_* minus_pi = pi_times(-1);
  const Term_* half = pi_times(QNumber(1, 2));
  const Term_* minus_half = pi_times(QNumber(-1, 2));
  const Clause rows[] = {
      {~leq(minus_half, a), leq(b, a), ~leq(b, half), ~leq(p2, p1)},
      {~leq(minus_pi, a), leq(b, a), ~leq(b, minus_half), ~leq(p1, p2)},
      {~leq(half, a), leq(b, a), ~leq(p1, p2)},
  };
  uint64_t n = 0;
  for (const Clause& row : rows) {
    n += emit(default_test(row), row, out, proofs, num_monotonicity_lemmas);
  }
  return n;
}

uint64_t SinAxioms::make_tangent_lemma(const Term_* p, const QNumber& c, const Bounds& sin_c,
                                       const Bounds& cos_c, int precision, LemmaList& out,
                                       ProofList* proofs) {
  if (filter != nullptr && filter->filter(p)) return 0;
  const Term_* x = p->get_child(0);
  const Term_* zero = number(0);
  uint64_t& count = num_tangent_lemmas;
  if (c.is_zero()) {
    const Clause rows[] = {
        {~eq(x, zero), eq(p, zero)}, {leq(x, zero), ~leq(x, p)}, {leq(x, p), ~leq(x, zero)},
        {leq(zero, x), ~leq(p, x)},  {leq(p, x), ~leq(zero, x)},
    };
    uint64_t n = 0;
    for (const Clause& row : rows) n += emit(default_test(row), row, out, proofs, count);
    return n;
  }
  // Above sine on the concave half (c > 0), below it on the convex one.
  const bool above = QNumber(0) < c;
  const QNumber exact_m = cos_c.second;
  const QNumber exact_q = (above ? sin_c.second : sin_c.first) - exact_m * c;
  auto lemma = [&](const QNumber& m, const QNumber& q) {
    const Term_* line = manager->make_plus(manager->make_times(number(m), x), number(q));
    Clause lits;
    if (!(m < QNumber(0))) lits.push_back(above ? leq(x, zero) : leq(zero, x));
    lits.push_back(above ? ~leq(line, p) : ~leq(p, line));
    return lits;
  };
  if (precision != 0) {
    const auto order = static_cast<unsigned>(precision);
    const QNumber q = approximator->approx(exact_q, order, above ? 1 : -1);
    // Upwards, whatever its sign: with the intercept moved outwards, a
    // line turned upwards stays above the curve for x > 0 (the upper line)
    // and below it for x < 0 (the lower one); a negative slope rounded away
    // from 0 would cut the curve there (sin 2 > 0.9 was refuted).
    const QNumber m = approximator->approx(exact_m, order, 1);
    const Clause lits = lemma(m, q);
    return emit(default_test(lits), lits, out, proofs, count);
  }
  // At the model's own point the exact line carries the enclosure's partial
  // sums, whose denominators hold the point's to the power of every term:
  // from a model point of 100 bits the next model passes the size limit of
  // points. Moved the same ways, outwards and upwards, by less than the
  // enclosure's width at c, the line stays on its side of the curve and
  // keeps a few bits more than that width needs; it is kept when it still
  // excludes the model.
  const QNumber width = sin_c.second - sin_c.first;
  QNumber xv;
  QNumber yv;
  if (QNumber(0) < width && evaluator->get_model(x, xv) && evaluator->get_model(p, yv)) {
    const QNumber reach = QNumber(1) < abs(xv) ? abs(xv) : QNumber(1);
    auto rounded = [&](const QNumber& w) {
      return lemma(PowerSeriesApproximator::round_within(exact_m, w / reach, true),
                   PowerSeriesApproximator::round_within(exact_q, w, above));
    };
    if (const Clause lits = rounded(width); default_test(lits)) {
      return emit(true, lits, out, proofs, count);
    }
    // A value that misses the enclosure by less than that (the model closing
    // in on an irrational point) is kept off by a line moved by less than
    // half the room the exact line leaves it. At the model's point the room
    // is the miss, and the solver raises the precision with every lemma at
    // so close a miss, which bounds their number: the model does not creep
    // across a room halved by each lemma.
    const QNumber room = above ? yv - (exact_m * xv + exact_q) : exact_m * xv + exact_q - yv;
    if (QNumber(0) < room && room < width) {
      if (const Clause lits = rounded(room / QNumber(2)); default_test(lits)) {
        return emit(true, lits, out, proofs, count);
      }
    }
  }
  const Clause lits = lemma(exact_m, exact_q);
  return emit(default_test(lits), lits, out, proofs, count);
}

uint64_t SinAxioms::make_secant_lemma(const Term_* p, const QNumber& a, const Bounds& at_a,
                                      const QNumber& b, const Bounds& at_b, int precision,
                                      LemmaList& out, ProofList* proofs, bool always) {
  if (filter != nullptr && filter->filter(p)) return 0;
  if (a == b) return 0;
  const QNumber& lo = a < b ? a : b;
  const QNumber& hi = a < b ? b : a;
  const bool concave = !(a < QNumber(0)) && !(b < QNumber(0));
  const bool convex = !(QNumber(0) < a) && !(QNumber(0) < b);
  if (!concave && !convex) return 0;
  // The chord lies below sine on [0, pi] and above it on [-pi, 0].
  QNumber fa = concave ? at_a.first : at_a.second;
  QNumber fb = concave ? at_b.first : at_b.second;
  if (precision != 0) {
    fa = approximator->approx(fa, static_cast<unsigned>(precision), concave ? -1 : 1);
    fb = approximator->approx(fb, static_cast<unsigned>(precision), concave ? -1 : 1);
  }
  const Term_* x = p->get_child(0);
  const Term_* secant = make_secant(x, a, fa, b, fb);
  const Term_* zero = number(0);
  const Clause lits{lo.is_zero() ? leq(x, zero) : ~leq(number(lo), x),
                    hi.is_zero() ? leq(zero, x) : ~leq(x, number(hi)),
                    concave ? ~leq(p, secant) : ~leq(secant, p)};
  return emit(always || default_test(lits), lits, out, proofs, num_secant_lemmas);
}

}  // namespace brox::na
