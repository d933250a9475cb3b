#include "smtsolver/na/IntervalEvaluator.h"

#include <algorithm>

#include <gmpxx.h>

#include "smtsolver/na/NtaSolver.h"
#include "smtsolver/terms/NoSimplify.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::na {

size_t point_bits(const QNumber& q) {
  const mpq_class v = q.to_mpq();
  return std::max(mpz_sizeinbase(v.get_num_mpz_t(), 2), mpz_sizeinbase(v.get_den_mpz_t(), 2));
}

namespace {

using Interval = IntervalEvaluator::Interval;

// A point the series can take: far out, or with a long numerator or
// denominator, it would cost more than any check is worth. exp is summed
// at a fraction of a point far out and squared back, so that it reaches
// farther than sine; log reaches the values exp takes there.
bool tractable(const Symbol* s, const TermManager* m, const QNumber& q) {
  if (s == m->exp_symbol) {
    return point_bits(q) <= NtaSolver::max_point_bits &&
           !(QNumber(PowerSeriesApproximator::max_exp_argument) < abs(q));
  }
  if (s == m->log_symbol) {
    return point_bits(q) <=
           NtaSolver::max_point_bits + PowerSeriesApproximator::max_exp_argument * 1443 / 1000;
  }
  return point_bits(q) <= NtaSolver::max_point_bits && !(QNumber(64) < abs(q));
}

// Ends of many digits (those of pi's bounds, say, and every sum over them)
// widened outwards to multiples of 2^-96, far below any precision the
// series reach, so that the points stay short. Where both ends are below
// 2^-32 in magnitude (e^-200, about 2^-289), the unit is as far below
// them instead: 2^-96 would widen such an interval to hold 0.
Interval coarsened(const Interval& v) {
  constexpr size_t kLongEnd = 128;
  if (point_bits(v.first) <= kLongEnd && point_bits(v.second) <= kLongEnd) return v;
  const QNumber top = abs(v.first) < abs(v.second) ? abs(v.second) : abs(v.first);
  int steps = 96;
  QNumber small(1);
  for (int i = 0; i < 32; ++i) small /= QNumber(2);
  if (top < small) {
    const mpq_class q = top.to_mpq();
    steps += static_cast<int>(mpz_sizeinbase(q.get_den_mpz_t(), 2)) -
             static_cast<int>(mpz_sizeinbase(q.get_num_mpz_t(), 2));
  }
  QNumber unit(1);
  for (int i = 0; i < steps; ++i) unit *= QNumber(2);
  return Interval{(v.first * unit).floor() / unit, ((v.second * unit).neg().floor().neg()) / unit};
}

}  // namespace

IntervalEvaluator::IntervalEvaluator(TermManager* m, PowerSeriesApproximator& series,
                                     unsigned precision, Reader reader, const Symbol* product)
    : m(m),
      series(series),
      precision(precision),
      reader(std::move(reader)),
      product(product),
      pi_bounds(series.machin_pi_bounds(precision)),
      trig(series, precision, pi_bounds.first, pi_bounds.second) {}

int IntervalEvaluator::decide(const Term_* f) {
  const Symbol* s = f->get_symbol();
  if (f == m->true_term) return 1;
  if (f == m->false_term) return 0;
  if (s == m->not_symbol) {
    const int d = decide(f->get_child(0));
    return d < 0 ? d : 1 - d;
  }
  if (s == m->and_symbol || s == m->or_symbol) {
    const int absorbing = s == m->and_symbol ? 0 : 1;
    int r = 1 - absorbing;
    for (uint64_t i = 0; i < f->get_arity(); ++i) {
      const int d = decide(f->get_child(i));
      if (d == absorbing) return d;
      if (d < 0) r = -1;
    }
    return r;
  }
  const bool leq = s == m->rat_leq_symbol || s == m->int_leq_symbol;
  const bool eq = m->equality_symbol_set.contains(s) && f->get_arity() == 2 &&
                  m->is_subtype(m->rat_type, s->get_type()->get_component(1));
  if (!leq && !eq) return -1;
  if (earlier != nullptr) {
    const auto e = earlier->atoms.find(f);
    if (e != earlier->atoms.end() && e->second >= 0) return e->second;
  }
  if (const auto known = atoms.find(f); known != atoms.end()) return known->second;
  const int r = decide_atom(f, eq);
  atoms[f] = r;
  return r;
}

int IntervalEvaluator::decide_atom(const Term_* f, bool eq) {
  // The difference of the two sides.
  Form d;
  add(f->get_child(0), QNumber(1), d);
  add(f->get_child(1), QNumber(-1), d);
  const std::optional<Interval> v = interval_of(d);
  if (!v) return -1;
  if (v->first.sign() > 0 || (eq && v->second.sign() < 0)) return 0;
  if (!eq) return v->second.sign() <= 0 ? 1 : -1;
  return v->first.is_zero() && v->second.is_zero() ? 1 : -1;
}

const Term_* IntervalEvaluator::settled_value(const Term_* t) {
  if (t->get_type() == m->bool_type) {
    const int d = decide(t);
    return d < 0 ? nullptr : d == 1 ? m->true_term : m->false_term;
  }
  const std::optional<Interval> v = interval(t);
  if (!v || !(v->first == v->second)) return nullptr;
  return m->make_number(v->first);
}

const QNumber* IntervalEvaluator::numeral(const Term_* t) const {
  const auto n = m->number_values.find(t->get_symbol());
  return n != m->number_values.end() ? &n->second : nullptr;
}

bool IntervalEvaluator::is_times(const Symbol* s) const {
  return s == m->rat_times_symbol || s == m->int_times_symbol ||
         (product != nullptr && s == product);
}

// Adds k times t to the form.
void IntervalEvaluator::add(const Term_* t, const QNumber& k, Form& out) {
  const Symbol* s = t->get_symbol();
  if (const QNumber* n = numeral(t)) {
    out.constant += k * *n;
    return;
  }
  if (s == m->rat_plus_symbol || s == m->int_plus_symbol) {
    for (uint64_t i = 0; i < t->get_arity(); ++i) add(t->get_child(i), k, out);
    return;
  }
  if (is_times(s) && t->get_arity() == 2) {
    for (int i = 0; i < 2; ++i) {
      if (const QNumber* n = numeral(t->get_child(i))) {
        add(t->get_child(1 - i), k * *n, out);
        return;
      }
    }
    // b·(a/b) is a where b is not 0: the division's own definition, which
    // no enclosure of the factors can confirm.
    for (int i = 0; i < 2; ++i) {
      const Term_* q = t->get_child(i);
      const Term_* b = t->get_child(1 - i);
      if (q->get_symbol() != m->rat_divide_symbol || q->get_child(1) != b) continue;
      const std::optional<Interval> e = interval(b);
      if (e && (e->first.sign() > 0 || e->second.sign() < 0)) {
        add(q->get_child(0), k, out);
        return;
      }
    }
  }
  // exp(log y) is y exactly where y > 0, the definition of log, which the
  // encoding asserts as exp(log y) = y: with y over a sine, the enclosures of
  // the two sides overlap without meeting, and the equality stays undecided.
  if (s == m->exp_symbol && t->get_arity() == 1 && t->get_child(0)->get_symbol() == m->log_symbol &&
      (!reader || reader(t).kind == Leaf::WALK)) {
    const Term_* y = t->get_child(0)->get_child(0);
    const std::optional<Interval> e = interval(y);
    if (e && e->first.sign() > 0) {
      add(y, k, out);
      return;
    }
  }
  // sin(-c·u) is -sin(c·u): sine is odd.
  if (s == m->sin_symbol && t->get_arity() == 1) {
    const Term_* a = t->get_child(0);
    if ((a->get_symbol() == m->rat_times_symbol || a->get_symbol() == m->int_times_symbol) &&
        a->get_arity() == 2) {
      const QNumber* n = numeral(a->get_child(0));
      const Term_* u = a->get_child(1);
      if (n == nullptr) {
        n = numeral(a->get_child(1));
        u = a->get_child(0);
      }
      if (n != nullptr && n->sign() < 0) {
        const Term_* c = n->neg() == QNumber(1) ? u : m->make_times(m->make_number(n->neg()), u);
        NoSimplify off(m);
        add(m->make_term(m->sin_symbol, {c}), k.neg(), out);
        return;
      }
    }
  }
  auto& part = out.parts[t->get_id()];
  part.first = t;
  part.second += k;
}

std::optional<Interval> IntervalEvaluator::interval_of(const Form& f) {
  Interval r{f.constant, f.constant};
  for (const auto& [id, part] : f.parts) {
    const auto& [t, k] = part;
    if (k.is_zero()) continue;
    const std::optional<Interval> v = interval(t);
    if (!v) return std::nullopt;
    const Interval kv = interval_product(*v, Interval{k, k});
    r = Interval{r.first + kv.first, r.second + kv.second};
  }
  return r;
}

std::optional<Interval> IntervalEvaluator::interval(const Term_* t) {
  if (const auto it = cache.find(t); it != cache.end()) return it->second;
  std::optional<Interval> r;
  try {
    r = compute(t);
  } catch (const PowerSeriesApproximator::error&) {
    // A point the sine's series cannot certify: left without a value.
    r.reset();
  }
  if (r) r = coarsened(*r);
  cache[t] = r;
  return r;
}

// The sine of an argument that is exactly a multiple n of pi/2 (the
// divisor sin(pi/2 - x) of a tangent at x = 0, or at log 1): 0, 1 or -1,
// which no enclosure of pi can show. The parts other than pi must have
// exact values that cancel; pi counts only where it is read as pi.
bool IntervalEvaluator::quarter_turn_sine(const Term_* arg, QNumber* out) {
  Form f;
  add(arg, QNumber(1), f);
  QNumber rest = f.constant;
  QNumber turns(0);
  for (const auto& [id, part] : f.parts) {
    const auto& [u, k] = part;
    if (k.is_zero()) continue;
    if (u->get_symbol() == m->pi_symbol && (!reader || reader(u).kind == Leaf::WALK)) {
      turns += k;
      continue;
    }
    const std::optional<Interval> v = interval(u);
    if (!v || !(v->first == v->second)) return false;
    rest += k * v->first;
  }
  const QNumber n = turns * QNumber(2);
  if (!rest.is_zero() || !n.is_integer()) return false;
  const QNumber r = n - QNumber(4) * (n / QNumber(4)).floor();
  *out = r == QNumber(1) ? QNumber(1) : r == QNumber(3) ? QNumber(-1) : QNumber(0);
  return true;
}

std::optional<Interval> IntervalEvaluator::compute(const Term_* t) {
  const Symbol* s = t->get_symbol();
  if (const QNumber* n = numeral(t)) return Interval{*n, *n};
  if (reader) {
    const Leaf leaf = reader(t);
    if (leaf.kind == Leaf::VALUE) return leaf.value;
    if (leaf.kind == Leaf::NONE) return std::nullopt;
  }
  if (s == m->pi_symbol) return pi_bounds;
  const bool plus = s == m->rat_plus_symbol || s == m->int_plus_symbol;
  if (plus || is_times(s)) {
    Form f;
    add(t, QNumber(1), f);
    const bool reduced = !(f.parts.size() == 1 && f.parts.begin()->second.first == t);
    if (reduced) return interval_of(f);
    // A product of parts none of which is a numeral.
    Interval r{QNumber(1), QNumber(1)};
    for (uint64_t i = 0; i < t->get_arity(); ++i) {
      const std::optional<Interval> c = interval(t->get_child(i));
      if (!c) return std::nullopt;
      r = interval_product(r, *c);
    }
    return r;
  }
  if (t->get_arity() == 0) return std::nullopt;
  const Term_* arg = t->get_child(0);
  if (s == m->rat_divide_symbol && t->get_arity() == 2) {
    const std::optional<Interval> a = interval(arg);
    const std::optional<Interval> b = interval(t->get_child(1));
    // Over a divisor that may be 0 the quotient is the solver's own choice,
    // not a value of the formula.
    if (!a || !b || (b->first.sign() <= 0 && b->second.sign() >= 0)) return std::nullopt;
    return interval_product(*a, Interval{b->second.inv(), b->first.inv()});
  }
  if (t->get_arity() != 1) return std::nullopt;
  // exp(log y) is y exactly for y > 0, the definition of log.
  if (s == m->exp_symbol && arg->get_symbol() == m->log_symbol) {
    const std::optional<Interval> y = interval(arg->get_child(0));
    if (y && y->first.sign() > 0) return y;
  }
  if (s != m->exp_symbol && s != m->log_symbol && s != m->sin_symbol) return std::nullopt;
  const std::optional<Interval> a = interval(arg);
  if (!a || !tractable(s, m, a->first) || !tractable(s, m, a->second)) return std::nullopt;
  if (s == m->exp_symbol) {
    // Increasing: its bounds over an interval are those at the ends.
    return Interval{series.maclaurin_exp_bounds(a->first, precision).first,
                    series.maclaurin_exp_bounds(a->second, precision).second};
  }
  if (s == m->log_symbol) {
    // Only log of a positive value is the logarithm; any other is free.
    Interval lo, hi;
    if (!log_bounds(series, a->first, &lo) || !log_bounds(series, a->second, &hi)) {
      return std::nullopt;
    }
    return Interval{lo.first, hi.second};
  }
  QNumber exact;
  if (quarter_turn_sine(arg, &exact)) return Interval{exact, exact};
  Enclosure e;
  if (a->first == a->second) {
    e = trig.sine(a->first);
  } else if (!trig.sine_over(a->first, a->second, &e)) {
    return std::nullopt;
  }
  return Interval{e.lo, e.hi};
}

}  // namespace brox::na
