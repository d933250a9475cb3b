#include "smtsolver/na/LemmaCertificates.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/na/Enclosures.h"
#include "smtsolver/na/PowerSeriesApproximator.h"
#include "smtsolver/na/RationalApproximator.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::na {

namespace {

// A product of parts, by their ids in increasing order; empty for 1.
using Monomial = std::vector<uint64_t>;

struct Polynomial {
  std::map<Monomial, QNumber> terms;

  void add(const Monomial& m, const QNumber& k) {
    if (k.is_zero()) return;
    QNumber& c = terms[m];
    c += k;
    if (c.is_zero()) terms.erase(m);
  }
  QNumber constant() const {
    const auto it = terms.find(Monomial{});
    return it == terms.end() ? QNumber(0) : it->second;
  }
  QNumber at(const Monomial& m) const {
    const auto it = terms.find(m);
    return it == terms.end() ? QNumber(0) : it->second;
  }
  size_t degree() const {
    size_t d = 0;
    for (const auto& [m, k] : terms) d = std::max(d, m.size());
    return d;
  }
};

Polynomial times(const Polynomial& a, const Polynomial& b) {
  Polynomial out;
  for (const auto& [ma, ka] : a.terms) {
    for (const auto& [mb, kb] : b.terms) {
      Monomial m(ma);
      m.insert(m.end(), mb.begin(), mb.end());
      std::sort(m.begin(), m.end());
      out.add(m, ka * kb);
    }
  }
  return out;
}

// p + k·q.
Polynomial plus(Polynomial p, const Polynomial& q, const QNumber& k) {
  for (const auto& [m, c] : q.terms) p.add(m, k * c);
  return p;
}

// One literal of the clause, negated: e > 0 (strict) or e >= 0, e = 0
// (equality), or e != 0 (apart).
struct Constraint {
  Polynomial e;
  bool strict = false;
  bool equality = false;
  bool apart = false;
};

class Reader {
 public:
  explicit Reader(TermManager* m) : m(m) {}

  // The polynomial of a term over numerals, sums and products; every other
  // term is a part of its own.
  Polynomial read(const Term_* t) {
    const Symbol* s = t->get_symbol();
    if (const auto n = m->number_values.find(s); n != m->number_values.end()) {
      Polynomial p;
      p.add({}, n->second);
      return p;
    }
    if (s == m->rat_plus_symbol || s == m->int_plus_symbol) {
      Polynomial p;
      for (uint64_t i = 0; i < t->get_arity(); ++i) p = plus(p, read(t->get_child(i)), QNumber(1));
      return p;
    }
    if ((s == m->rat_times_symbol || s == m->int_times_symbol) && t->get_arity() > 0) {
      Polynomial p = read(t->get_child(0));
      for (uint64_t i = 1; i < t->get_arity(); ++i) p = times(p, read(t->get_child(i)));
      return p;
    }
    parts[t->get_id()] = t;
    Polynomial p;
    p.add({t->get_id()}, QNumber(1));
    return p;
  }

  // The negation of a literal over an order or an equality of numbers.
  std::optional<Constraint> negated(TheoryLit l) {
    const Term_* atom = l.atom();
    const Symbol* s = atom->get_symbol();
    if (atom->get_arity() != 2) return std::nullopt;
    const bool leq = s == m->rat_leq_symbol || s == m->int_leq_symbol;
    const bool eq = m->equality_symbol_set.contains(s) &&
                    m->is_subtype(m->rat_type, s->get_type()->get_component(1));
    if (!leq && !eq) return std::nullopt;
    const Polynomial d = plus(read(atom->get_child(0)), read(atom->get_child(1)), QNumber(-1));
    if (eq) return Constraint{d, false, l.negative(), !l.negative()};
    // not (a <= b) is a - b > 0; a <= b, negated from not (a <= b), is
    // b - a >= 0.
    if (!l.negative()) return Constraint{d, true, false};
    return Constraint{plus(Polynomial{}, d, QNumber(-1)), false, false};
  }

  const Term_* part(uint64_t id) const { return parts.at(id); }

 private:
  TermManager* m;
  std::map<uint64_t, const Term_*> parts;
};

std::optional<std::vector<Constraint>> negations(Reader& reader,
                                                 const std::vector<TheoryLit>& clause) {
  std::vector<Constraint> out;
  for (TheoryLit l : clause) {
    const std::optional<Constraint> c = reader.negated(l);
    if (!c) return std::nullopt;
    out.push_back(*c);
  }
  return out;
}

// Whether a constraint without parts is false.
bool false_constant(const Constraint& c) {
  if (c.e.degree() > 0) return false;
  const int s = c.e.constant().sign();
  if (c.apart) return s == 0;
  return c.equality ? s != 0 : s < 0 || (c.strict && s == 0);
}

// The largest multiple of 2^-48 not above v: a point of few digits.
QNumber short_below(const QNumber& v) {
  QNumber unit(1);
  for (int i = 0; i < 48; ++i) unit *= QNumber(2);
  return (v * unit).floor() / unit;
}

// The digits of pi's bounds, for the sine's convex and concave halves and
// the slivers at +-pi: so thin that only a lemma within about 1e-15 of the
// curve at +-pi needs more.
constexpr unsigned kPiDigits = 16;

}  // namespace

// The enclosures a curve lemma is decided by, and the series they are
// summed from.
class CurveSigns {
 public:
  CurveSigns() : series(rationals), pi(series.machin_pi_bounds(kPiDigits)) {}

  // Sign of s·f(r) + c for f exp or sin at a rational r, by enclosures at
  // rising precision; nullopt where none decides it.
  std::optional<int> sign(bool exp, int s, const QNumber& r, const QNumber& c) {
    // Far out the series cost more than any lemma is worth; exp reaches
    // farther, summed at a fraction of the point and squared back.
    const int64_t reach = exp ? PowerSeriesApproximator::max_exp_argument : 64;
    if (QNumber(reach) < abs(r)) return std::nullopt;
    for (unsigned precision = 4; precision <= kMaxPrecision; precision *= 2) {
      PowerSeriesApproximator::Bounds b;
      try {
        b = exp ? series.maclaurin_exp_bounds(r, precision)
                : series.maclaurin_sin_bounds(r, precision);
      } catch (const PowerSeriesApproximator::error&) {
        return std::nullopt;
      }
      QNumber lo = b.first * QNumber(s) + c;
      QNumber hi = b.second * QNumber(s) + c;
      if (hi < lo) std::swap(lo, hi);
      if (lo.sign() > 0) return 1;
      if (hi.sign() < 0) return -1;
      if (lo.is_zero() && hi.is_zero()) return 0;
    }
    return std::nullopt;
  }

  const PowerSeriesApproximator::Bounds& pi_bounds() const { return pi; }

  // Whether phi(u) = s·sin u + a·u + g stays below 0 (at most 0 where not
  // strict) over [lo, hi], by boxes: over a box of width w around m, phi is
  // at most phi(m) + w/2 · max |s·cos + a| over the box, a bound that closes
  // in on phi quadratically where phi is flat (a tangent's touching point).
  // False at a point where phi breaks the claim, or past the budget.
  bool sine_below(int s, const QNumber& a, const QNumber& g, QNumber lo, QNumber hi, bool strict) {
    if (QNumber(64) < abs(lo) || QNumber(64) < abs(hi)) return false;
    // Ends widened outwards to multiples of 2^-48, so that the points the
    // boxes take stay short.
    lo = short_below(lo);
    hi = short_below(hi.neg()).neg();
    std::vector<std::pair<QNumber, QNumber>> boxes;
    for (QNumber x = lo; x < hi; x += QNumber(1, 2)) {
      boxes.emplace_back(x, hi < x + QNumber(1, 2) ? hi : x + QNumber(1, 2));
    }
    if (boxes.empty()) boxes.emplace_back(lo, hi);
    for (int budget = kBoxBudget; !boxes.empty(); --budget) {
      if (budget == 0) return false;
      const auto [p, q] = boxes.back();
      boxes.pop_back();
      const QNumber w = q - p;
      const QNumber mid = (p + q) / QNumber(2);
      // Digits enough for the box's second-order bound.
      unsigned digits = 8;
      for (QNumber v = w; v < QNumber(1, 10) && digits < kMaxPrecision; v *= QNumber(10)) {
        digits += 2;
      }
      // Points within pi's lower bound need no reduction, so pi's
      // digits need not grow with the series'.
      const TrigEnclosures trig(series, digits, pi.first, pi.second);
      Enclosure at;
      Enclosure slope;
      try {
        at = trig.sine(mid);
        if (!trig.cosine_over(p, q, &slope)) return false;
      } catch (const PowerSeriesApproximator::error&) {
        return false;
      }
      const QNumber line = a * mid + g;
      const QNumber top = (s > 0 ? at.hi : at.lo.neg()) + line;
      const QNumber bottom = (s > 0 ? at.lo : at.hi.neg()) + line;
      if (bottom.sign() > 0 || (strict && bottom.sign() == 0 && !at.open)) return false;
      const QNumber d1 = abs(slope.lo * QNumber(s) + a);
      const QNumber d2 = abs(slope.hi * QNumber(s) + a);
      const QNumber bound = top + (d1 < d2 ? d2 : d1) * w / QNumber(2);
      if (bound.sign() < 0 || (!strict && bound.sign() == 0)) continue;
      if (w.is_zero()) return false;
      boxes.emplace_back(p, mid);
      boxes.emplace_back(mid, q);
    }
    return true;
  }

 private:
  static constexpr unsigned kMaxPrecision = 64;
  static constexpr int kBoxBudget = 1000;
  RationalApproximator rationals;
  PowerSeriesApproximator series;
  PowerSeriesApproximator::Bounds pi;
};

namespace {

// An end of an interval of the argument: none, or a value, open or closed.
struct End {
  std::optional<QNumber> at;
  bool open = false;
};

// Tightens an end with the bound v (open or not); `lower` for a lower end.
void tighten(End& end, const QNumber& v, bool open, bool lower) {
  if (!end.at || (lower ? *end.at < v : v < *end.at)) {
    end = End{v, open};
  } else if (*end.at == v) {
    end.open = end.open || open;
  }
}

// The tightest ends the linear constraints over one part give it, as
// u >= v or u <= v where a·u + g >= 0; false where one holds another part.
// `u` is the part's polynomial (the part itself, or an argument's sum).
bool read_bounds(const Constraint& c, const Polynomial& u, End& lo, End& hi) {
  const Monomial& lead = std::prev(u.terms.end())->first;
  const QNumber a = c.e.at(lead) / u.at(lead);
  const Polynomial rest = plus(c.e, u, a.neg());
  if (rest.degree() > 0) return false;
  if (a.is_zero()) return true;
  const QNumber v = rest.constant().neg() / a;
  const bool lower = a.sign() > 0;
  tighten(lower ? lo : hi, v, c.strict, lower);
  if (c.equality) tighten(lower ? hi : lo, v, false, !lower);
  return true;
}

bool empty_interval(const End& lo, const End& hi) {
  return lo.at && hi.at && (*hi.at < *lo.at || (*hi.at == *lo.at && (lo.open || hi.open)));
}

// The greatest monomial of p, by degree and then by the map's order.
const Monomial* greatest(const Polynomial& p, const Monomial* of = nullptr) {
  const Monomial* best = nullptr;
  for (const auto& [m, k] : p.terms) {
    if (of != nullptr && !std::includes(m.begin(), m.end(), of->begin(), of->end())) continue;
    if (best == nullptr || best->size() < m.size() || (best->size() == m.size() && *best < m)) {
      best = &m;
    }
  }
  return best;
}

// Whether e = q·g for some polynomial q, by dividing e by g's greatest
// monomial; a division that leaves a remainder or runs long says no.
bool multiple_of(Polynomial e, const Polynomial& g) {
  const Monomial* lead = greatest(g);
  if (lead == nullptr || lead->empty()) return false;
  const QNumber lc = g.at(*lead);
  for (int step = 0; step < 256 && !e.terms.empty(); ++step) {
    const Monomial* pick = greatest(e, lead);
    if (pick == nullptr) return false;
    Monomial quotient;
    std::set_difference(pick->begin(), pick->end(), lead->begin(), lead->end(),
                        std::back_inserter(quotient));
    Polynomial q;
    q.add(quotient, e.at(*pick) / lc);
    e = plus(e, times(q, g), QNumber(-1));
  }
  return e.terms.empty();
}

// A square's lemma over one part x: the linear literals bound x into an
// interval and one quadratic A·x² + B·x + C >= 0 (> 0 when strict) is to be
// refuted over it, which rational arithmetic decides exactly: the quadratic
// is highest at its vertex or at an end.
bool univariate_refuted(const std::vector<Constraint>& cs) {
  std::optional<uint64_t> part;
  const Constraint* square = nullptr;
  // A constraint e != 0 is left out: refuting the others refutes all.
  for (const Constraint& c : cs) {
    if (c.apart) continue;
    for (const auto& [mono, k] : c.e.terms) {
      for (uint64_t id : mono) {
        if (part && *part != id) return false;
        part = id;
      }
    }
    if (c.e.degree() > 2) return false;
    if (c.e.degree() == 2) {
      if (square != nullptr || c.equality) return false;
      square = &c;
    }
  }
  if (square == nullptr) return false;
  Polynomial x;
  x.add({*part}, QNumber(1));
  End lo;
  End hi;
  for (const Constraint& c : cs) {
    if (&c == square || c.apart) continue;
    if (false_constant(c)) return true;
    if (!read_bounds(c, x, lo, hi)) return false;
  }
  if (empty_interval(lo, hi)) return true;
  const QNumber A = square->e.at({*part, *part});
  const QNumber B = square->e.at({*part});
  const QNumber C = square->e.constant();
  const bool strict_claim = !square->strict;
  auto q = [&](const QNumber& r) { return (A * r + B) * r + C; };
  // q at an end, or at the vertex, meets the claim; a strictly convex or
  // strictly monotone q may touch 0 at an open end.
  auto meets = [&](const QNumber& r, bool open) {
    const int v = q(r).sign();
    return v < 0 || (v == 0 && (!strict_claim || open));
  };
  auto end_meets = [&](const End& e) { return e.at && meets(*e.at, e.open); };
  if (A.sign() > 0) return end_meets(lo) && end_meets(hi);
  const QNumber vertex = B.neg() / (QNumber(2) * A);
  if (lo.at && (vertex < *lo.at || (vertex == *lo.at && lo.open))) return end_meets(lo);
  if (hi.at && (*hi.at < vertex || (vertex == *hi.at && hi.open))) return end_meets(hi);
  return meets(vertex, false);
}

// A point k·pi + c of the argument, pi the true one.
struct PiPoint {
  QNumber k;
  QNumber c;
};

// An end of an interval at such a point: none, or a point, open or closed.
struct PiEnd {
  std::optional<PiPoint> at;
  bool open = false;
};

// The sign of x - y, nullopt where pi's bounds leave it open. Points with
// different multiples of pi never meet: pi is irrational.
std::optional<int> compare(const PiPoint& x, const PiPoint& y,
                           const PowerSeriesApproximator::Bounds& pi) {
  const QNumber k = x.k - y.k;
  const QNumber c = x.c - y.c;
  if (k.is_zero()) return c.sign();
  const QNumber lo = k * (k.sign() > 0 ? pi.first : pi.second) + c;
  const QNumber hi = k * (k.sign() > 0 ? pi.second : pi.first) + c;
  if (lo.sign() > 0) return 1;
  if (hi.sign() < 0) return -1;
  return std::nullopt;
}

// Tightens an end with the bound v; false where pi's bounds cannot order
// the two.
bool tighten(PiEnd& end, const PiPoint& v, bool open, bool lower,
             const PowerSeriesApproximator::Bounds& pi) {
  if (!end.at) {
    end = PiEnd{v, open};
    return true;
  }
  const std::optional<int> d = compare(v, *end.at, pi);
  if (!d) return false;
  if (*d == 0) {
    end.open = end.open || open;
  } else if ((*d > 0) == lower) {
    end = PiEnd{v, open};
  }
  return true;
}

// Whether a sign lemma of sin(u) holds, the clause read over u, pi and
// sin(u): its bounds are linear in u and pi (u > -pi, u <= pi/2 - 1), and
// one literal alone says b·sin(u) < 0 (or <= 0). Sine keeps one strict
// sign between neighbouring multiples of pi and is 0 at them, which
// decides the lemma exactly once pi's bounds place the interval between
// two of them. `shift` reads u as a reduction into [-pi, pi).
bool pi_sign_holds(const std::vector<Constraint>& cs, const Polynomial& u, const Monomial& f,
                   std::optional<uint64_t> pi_part, bool shift,
                   const PowerSeriesApproximator::Bounds& pi) {
  const Monomial pim = pi_part ? Monomial{*pi_part} : Monomial{};
  // u's part other than pi (x in sin(x + pi)) measures u.
  const Monomial* other = nullptr;
  for (const auto& [mono, k] : u.terms) {
    if (!mono.empty() && mono != pim) other = &mono;
  }
  if (other == nullptr) return false;
  const Monomial& lead = *other;
  PiEnd lo;
  PiEnd hi;
  const Constraint* claim = nullptr;
  for (const Constraint& c : cs) {
    if (c.apart) continue;
    if (!c.e.at(f).is_zero()) {
      if (claim != nullptr || c.equality) return false;
      // b·sin(u) against 0 alone.
      if (c.e.terms.size() != 1) return false;
      claim = &c;
      continue;
    }
    const QNumber a = c.e.at(lead) / u.at(lead);
    Polynomial rest = plus(c.e, u, a.neg());
    const QNumber k = pi_part ? rest.at(pim) : QNumber(0);
    if (pi_part) rest.add(pim, k.neg());
    if (rest.degree() > 0) return false;
    // a·u + k·pi + g against 0.
    if (a.is_zero()) {
      const std::optional<int> d = compare(PiPoint{k, rest.constant()}, PiPoint{}, pi);
      if (!d) return false;
      if (*d < 0 || (*d == 0 && c.strict) || (*d > 0 && c.equality)) return true;
      continue;
    }
    const PiPoint v{k.neg() / a, rest.constant().neg() / a};
    const bool lower = a.sign() > 0;
    if (!tighten(lower ? lo : hi, v, c.strict, lower, pi)) return false;
    if (c.equality && !tighten(lower ? hi : lo, v, false, !lower, pi)) return false;
  }
  if (claim == nullptr) return false;
  if (shift) {
    if (!tighten(lo, PiPoint{QNumber(-1), QNumber(0)}, false, true, pi) ||
        !tighten(hi, PiPoint{QNumber(1), QNumber(0)}, true, false, pi)) {
      return false;
    }
  }
  if (!lo.at || !hi.at) return false;
  const std::optional<int> width = compare(*hi.at, *lo.at, pi);
  if (!width) return false;
  if (*width < 0 || (*width == 0 && (lo.open || hi.open))) return true;
  // The negation asks for b·sin(u) >= 0 (> 0 when strict) in the interval.
  const int s = claim->e.at(f).sign();
  const bool strict = claim->strict;
  auto zero_at = [](const PiPoint& p) { return p.c.is_zero() && p.k.is_integer(); };
  if (*width == 0) {
    // One point: at a multiple of pi sine is 0; elsewhere it is left to
    // the enclosures.
    return zero_at(*lo.at) && strict;
  }
  for (int j = -8; j < 8; ++j) {
    const PiPoint from{QNumber(j), QNumber(0)};
    const PiPoint to{QNumber(j + 1), QNumber(0)};
    const std::optional<int> above = compare(*lo.at, from, pi);
    const std::optional<int> below = compare(*hi.at, to, pi);
    if (!above || !below || *above < 0 || *below > 0) continue;
    // Between j·pi and (j + 1)·pi sine has the sign of (-1)^j.
    if (s * (j % 2 == 0 ? 1 : -1) > 0) return false;
    // Where the interval holds a zero of sine, b·sin(u) >= 0 is met.
    const bool zero_in = (*above == 0 && !lo.open) || (*below == 0 && !hi.open);
    return strict || !zero_in;
  }
  return false;
}

}  // namespace

bool product_lemma_holds(TermManager* m, const std::vector<TheoryLit>& clause) {
  Reader reader(m);
  const std::optional<std::vector<Constraint>> cs = negations(reader, clause);
  if (!cs) return false;
  // Two constraints ei >= 0 and ej >= 0 (the same one twice for a square)
  // make ei·ej >= 0, > 0 when both are strict; a third with
  // ek = d - c·ei·ej for c > 0 then has ek <= d, which refutes ek >= 0
  // where d < 0, or d = 0 and one side is strict. The sides may be sums of
  // products themselves (the tangent plane of x·(y·y) at y·y = 4). A
  // linear clause, the most common lemma of all, is none.
  size_t highest = 0;
  for (const Constraint& c : *cs) highest = std::max(highest, c.e.degree());
  if (highest < 2) return false;
  // An equality g = 0 and e != 0 with e a multiple of g (x = a and
  // x·y != a·y, the tangent plane's rows at a factor's value).
  for (const Constraint& g : *cs) {
    if (!g.equality) continue;
    for (const Constraint& c : *cs) {
      if (c.apart && multiple_of(c.e, g.e)) return true;
    }
  }
  for (size_t i = 0; i < cs->size(); ++i) {
    const size_t di = (*cs)[i].e.degree();
    if ((*cs)[i].equality || (*cs)[i].apart || di == 0) continue;
    for (size_t j = i; j < cs->size(); ++j) {
      const size_t dj = (*cs)[j].e.degree();
      if ((*cs)[j].equality || (*cs)[j].apart || dj == 0 || di + dj > highest) continue;
      const Polynomial product = times((*cs)[i].e, (*cs)[j].e);
      const bool positive = (*cs)[i].strict && (*cs)[j].strict;
      // A highest monomial of the product, which ek must cancel.
      Monomial top;
      for (const auto& [mono, k] : product.terms) {
        if (mono.size() > top.size()) top = mono;
      }
      for (size_t k = 0; k < cs->size(); ++k) {
        const Constraint& ck = (*cs)[k];
        if (k == i || k == j || ck.equality || ck.apart || ck.e.degree() != di + dj) continue;
        const QNumber c = ck.e.at(top).neg() / product.at(top);
        if (c.sign() <= 0) continue;
        const Polynomial rest = plus(ck.e, product, c);
        if (rest.degree() > 0) continue;
        const int d = rest.constant().sign();
        if (d < 0 || (d == 0 && (positive || ck.strict))) return true;
      }
    }
  }
  return univariate_refuted(*cs);
}

CurveLemmaChecker::CurveLemmaChecker() = default;

CurveLemmaChecker::~CurveLemmaChecker() = default;

bool CurveLemmaChecker::holds(TermManager* m, const std::vector<TheoryLit>& clause,
                              const Symbol* shift) {
  Reader reader(m);
  const std::optional<std::vector<Constraint>> cs = negations(reader, clause);
  if (!cs) return false;
  // The one application f(u) of exp or sin.
  const Term_* app = nullptr;
  for (const Constraint& c : *cs) {
    if (c.apart) continue;
    for (const auto& [mono, k] : c.e.terms) {
      for (uint64_t id : mono) {
        const Term_* t = reader.part(id);
        const Symbol* s = t->get_symbol();
        if ((s != m->exp_symbol && s != m->sin_symbol) || t->get_arity() != 1) continue;
        if (app != nullptr && app != t) return false;
        app = t;
      }
    }
  }
  if (app == nullptr) return false;
  const bool exp = app->get_symbol() == m->exp_symbol;
  const Monomial f{app->get_id()};
  // Every constraint is a·u + b·f(u) + g against 0, with u's own polynomial.
  const Polynomial u = reader.read(app->get_child(0));
  if (u.degree() != 1) return false;
  const Monomial& lead = std::prev(u.terms.end())->first;
  const bool reduced = !exp && shift != nullptr && app->get_child(0)->get_symbol() == shift;
  if (!exp) {
    // A sign lemma, whose ends may be multiples of pi.
    std::optional<uint64_t> pi_part;
    auto find_pi = [&](const Polynomial& p) {
      for (const auto& [mono, k] : p.terms) {
        for (uint64_t id : mono) {
          if (reader.part(id)->get_symbol() == m->pi_symbol) pi_part = id;
        }
      }
    };
    find_pi(u);
    for (const Constraint& c : *cs) find_pi(c.e);
    if (!this->signs) this->signs = std::make_unique<CurveSigns>();
    if (pi_sign_holds(*cs, u, f, pi_part, reduced, this->signs->pi_bounds())) return true;
    if (pi_part) return false;
  }
  End lo;
  End hi;
  std::optional<Constraint> claim;
  QNumber a;
  QNumber b;
  QNumber g;
  for (const Constraint& c : *cs) {
    if (false_constant(c)) return true;
    // Left out, as in the square's reading.
    if (c.apart) continue;
    const QNumber bc = c.e.at(f);
    if (bc.is_zero()) {
      if (!read_bounds(c, u, lo, hi)) return false;
      continue;
    }
    // Only one constraint on the curve: two could refute each other
    // between them, which the reading below does not see.
    if (claim || c.equality) return false;
    Polynomial rest = plus(c.e, Polynomial{{{f, bc}}}, QNumber(-1));
    a = rest.at(lead) / u.at(lead);
    rest = plus(rest, u, a.neg());
    if (rest.degree() > 0) return false;
    claim = c;
    b = bc;
    g = rest.constant();
  }
  if (!claim) return false;
  // Made at the first lemma of the shape: a proof of other theories has
  // none, and pi's bounds take a while.
  if (!this->signs) this->signs = std::make_unique<CurveSigns>();
  CurveSigns& signs = *this->signs;
  // The reduction of a sine's argument lies in [-pi, pi). The interval
  // is cut at a short rational just inside pi's lower bound, and the
  // slivers from there to +-pi are bounded by phi's slope.
  bool upper_sliver = false;
  bool lower_sliver = false;
  QNumber inner;
  QNumber sliver_width;
  if (reduced) {
    const PowerSeriesApproximator::Bounds& pi = signs.pi_bounds();
    inner = short_below(pi.first);
    sliver_width = pi.second - inner;
    if (!hi.at || inner < *hi.at) {
      hi = End{inner, false};
      upper_sliver = true;
    }
    if (!lo.at || *lo.at < inner.neg()) {
      lo = End{inner.neg(), false};
      lower_sliver = true;
    }
    // An interval that starts within a sliver is not empty for the cut.
    if ((upper_sliver && lo.at && !(*lo.at < inner)) ||
        (lower_sliver && hi.at && !(inner.neg() < *hi.at))) {
      return false;
    }
  }
  if (empty_interval(lo, hi)) return true;
  // The negation asks for u in the interval with b·f(u) + a·u + g >= 0
  // (> 0 when strict); the lemma holds where phi = s·f + a'·u + g', that
  // divided by |b|, stays below 0 on the interval (at most 0 when strict).
  const int s = b.sign();
  const QNumber scale = abs(b);
  a /= scale;
  g /= scale;
  const bool strict_claim = !claim->strict;
  // The sign of phi at a rational point.
  auto phi = [&](const QNumber& r) { return signs.sign(exp, s, r, a * r + g); };
  // phi over a sliver [r, r + w] is at most phi(r) + (1 + |a'|)·w.
  auto sliver_meets = [&](const QNumber& r) {
    const QNumber slack = (QNumber(1) + abs(a)) * sliver_width;
    const std::optional<int> v = signs.sign(false, s, r, a * r + g + slack);
    return v && (*v < 0 || (*v == 0 && !strict_claim));
  };
  if ((upper_sliver && !sliver_meets(inner)) || (lower_sliver && !sliver_meets(inner.neg()))) {
    return false;
  }
  // phi at an end meets the claim: an open end may touch 0 where phi is
  // strictly convex or strictly monotone towards it.
  auto end_meets = [&](const End& e) {
    const std::optional<int> v = phi(*e.at);
    return v && (*v < 0 || (*v == 0 && (!strict_claim || e.open)));
  };
  if (!exp) {
    // Sine is strictly concave on [0, pi] and strictly convex on [-pi, 0],
    // where a convex phi (a secant) is highest at an end; elsewhere, and
    // for a concave phi (a tangent), boxes bound it.
    if (!lo.at || !hi.at) return false;
    const QNumber p = signs.pi_bounds().first;
    const bool concave_part = lo.at->sign() >= 0 && *hi.at < p;
    const bool convex_part = hi.at->sign() <= 0 && p.neg() < *lo.at;
    if (((concave_part && s < 0) || (convex_part && s > 0)) && end_meets(lo) && end_meets(hi)) {
      return true;
    }
    return signs.sine_below(s, a, g, *lo.at, *hi.at, strict_claim);
  }
  // exp is strictly convex: so is phi for s > 0, highest at an end of a
  // bounded interval.
  if (s > 0) return lo.at && hi.at && end_meets(lo) && end_meets(hi);
  // phi = -exp(u) + a·u + g is concave, highest where exp(u) = a: with
  // a > 0 its top -a + a·log a + g is below 0 exactly when
  // a < exp(1 - g/a), whatever the interval.
  if (a.sign() > 0) {
    const std::optional<int> top = signs.sign(true, 1, QNumber(1) - g / a, a.neg());
    if (top && (*top > 0 || (*top == 0 && !strict_claim))) return true;
  }
  // Else phi falls over an interval above log a (or over any, for a <= 0)
  // and its lower end decides, or rises over one below log a and its upper
  // end does.
  if (lo.at) {
    const std::optional<int> falls = signs.sign(true, 1, *lo.at, a.neg());
    if (falls && *falls >= 0) return end_meets(lo);
  }
  if (hi.at) {
    const std::optional<int> rises = signs.sign(true, 1, *hi.at, a.neg());
    if (rises && *rises <= 0) return end_meets(hi);
  }
  return false;
}

}  // namespace brox::na
