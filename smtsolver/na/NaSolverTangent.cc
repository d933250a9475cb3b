// Choosing the points of the tangent lemmas of a product: by rounding one
// factor's value, or by the tangent frontier, the rectangle of the points
// used so far, from which a model point outside it is pushed outward while
// the tangent lemma there still cuts the model off.
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/na/NaModelEvaluator.h"
#include "smtsolver/na/NaSolverInterface.h"
#include "smtsolver/na/TrailBounds.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

using Point = std::pair<QNumber, QNumber>;

// The tangent at (a, b) gives t = b*x + a*y - a*b, and x*y - t = (x - a)*(y - b), so the sides x
// and y lie on decide whether t bounds the product from below or above. With (a, b) = (1, 1), x =
// 2 and y = 3, t is 4: v = 3 is cut off, v = 5 is not, though x*y is 6. At a = x or b = y, t
// equals x*y and any wrong v is cut off.
bool NaSolverInterface::violates_tangent(const QNumber& x, const QNumber& y, const QNumber& v,
                                         const QNumber& a, const QNumber& b) const {
  const QNumber t = b * x + a * y - a * b;
  const bool x_le = !(a < x);
  const bool x_ge = !(x < a);
  const bool y_le = !(b < y);
  const bool y_ge = !(y < b);
  return (x_le && y_ge && t < v) || (x_ge && y_le && t < v) || (x_le && y_le && v < t) ||
         (x_ge && y_ge && v < t);
}

// Returns the number of clauses queued, the covering ones included, or 0 when the model lacks a
// value for a factor or for p. Sources of points are tried in order: the frontier or grid, then
// the corners of the trail's bounds, then rounding; a later one runs only if the earlier queued
// nothing.
uint64_t NaSolverInterface::add_tangent_mul_lemmas(const Term_* p) {
  QNumber x;
  QNumber y;
  QNumber v;
  if (!get_value(p->get_child(0), x, true) || !get_value(p->get_child(1), y, true) ||
      !evaluator->get_model(p, v)) {
    return 0;
  }
  std::set<QNumber>& xs = tangent_xs[p];
  std::set<QNumber>& ys = tangent_ys[p];
  // Seeds both grids, so that adjust_inner has points to match before any lemma was made.
  for (int k : {0, 1, -1}) {
    xs.insert(QNumber(k));
    ys.insert(QNumber(k));
  }
  const size_t before = lemmas.size();
  std::vector<Point> points;
  if (adjust_frontier(p, x, y) &&
      mult_axioms.make_tangent_lemma(p, x, y, true, lemmas, lemma_proofs) > 0) {
    points.emplace_back(x, y);
  } else if (add_bound_corner_lemmas(p, x, y, v, points) == 0) {
    // Rounds the factor with the larger denominator, y on a tie, and keeps the other. For x = 5/2
    // and y = 3 the points are (2, 3) and (3, 3), one on either side of x.
    const bool round_x = y.get_den() < x.get_den();
    const QNumber r = round_x ? x.floor() : y.floor();
    for (const QNumber& c : {r, r + QNumber(1)}) {
      Point pt = round_x ? Point(c, y) : Point(x, c);
      shorten_kept(p, x, y, v, pt, round_x);
      if (mult_axioms.make_tangent_lemma(p, pt.first, pt.second, true, lemmas, lemma_proofs) > 0) {
        points.push_back(pt);
      }
    }
  }
  for (const Point& pt : points) {
    tangent_xs[p].insert(pt.first);
    tangent_ys[p].insert(pt.second);
  }
  // The first call with points creates the frontier; until one exists adjust_frontier returns
  // false.
  if (config->enable_tangent_lemmas_frontier) cover_tangent_frontier(p, points);
  return lemmas.size() - before;
}

namespace na {

// Collects the tightest numeral bounds from atoms that compare t itself with a numeral; t inside a
// sum is not seen. Strictness is dropped: a negated t <= 5 gives lo = 5, also for an integer t.
// Negated equalities bound nothing and are skipped.
NumeralBounds trail_numeral_bounds(const TermManager* manager, const std::vector<TheoryLit>& trail,
                                   const Term_* t) {
  NumeralBounds r;
  auto numeral = [manager](const Term_* n, QNumber& q) {
    auto it = manager->number_values.find(n->get_symbol());
    if (it == manager->number_values.end()) return false;
    q = it->second;
    return true;
  };
  auto lower = [&r](const QNumber& q) {
    if (!r.lo || *r.lo < q) r.lo = q;
  };
  auto upper = [&r](const QNumber& q) {
    if (!r.hi || q < *r.hi) r.hi = q;
  };
  for (TheoryLit l : trail) {
    const Term_* atom = l.atom();
    const Symbol* s = atom->get_symbol();
    const bool leq = s == manager->rat_leq_symbol || s == manager->int_leq_symbol;
    const bool eq = !leq && !l.negative() && manager->equality_symbol_set.contains(s);
    if ((!leq && !eq) || atom->get_arity() != 2) continue;
    QNumber c;
    if (atom->get_child(0) == t && numeral(atom->get_child(1), c)) {
      // t <= c, t > c or t = c.
      if (eq || !l.negative()) upper(c);
      if (eq || l.negative()) lower(c);
    } else if (atom->get_child(1) == t && numeral(atom->get_child(0), c)) {
      if (eq || !l.negative()) lower(c);
      if (eq || l.negative()) upper(c);
    }
  }
  return r;
}

}  // namespace na

// lo and hi carry a bound only when their flag is set; otherwise they keep their default value.
NaSolverInterface::FactorBounds NaSolverInterface::factor_bounds(const Term_* f) const {
  const na::NumeralBounds n = na::trail_numeral_bounds(manager, trail, f);
  FactorBounds b;
  b.has_lo = n.lo.has_value();
  b.has_hi = n.hi.has_value();
  if (b.has_lo) b.lo = *n.lo;
  if (b.has_hi) b.hi = *n.hi;
  return b;
}

uint64_t NaSolverInterface::add_bound_corner_lemmas(const Term_* p, const QNumber& x,
                                                    const QNumber& y, const QNumber& v,
                                                    std::vector<Point>& points) {
  // Returning 0 for a square sends the caller on to the rounding points.
  if (p->get_child(0) == p->get_child(1)) return 0;
  const FactorBounds bx = factor_bounds(p->get_child(0));
  const FactorBounds by = factor_bounds(p->get_child(1));
  // Below the product the model is cut off on the side where both factors
  // move the same way, above it where they move apart.
  const bool below = v < x * y;
  // The entries refer into bx and by, and ok must be tested before a or b is used. With x in [1,
  // 4], y in [2, 6] and a model 2 * 3 = 4, the corners are (1, 2) and (4, 6): the first gives t =
  // 5 > 4 and cuts the model off, the second gives t = 0 and is skipped.
  const struct {
    bool ok;
    const QNumber& a;
    const QNumber& b;
  } corners[] = {{bx.has_lo && (below ? by.has_lo : by.has_hi), bx.lo, below ? by.lo : by.hi},
                 {bx.has_hi && (below ? by.has_hi : by.has_lo), bx.hi, below ? by.hi : by.lo}};
  uint64_t n = 0;
  for (const auto& c : corners) {
    if (!c.ok || !violates_tangent(x, y, v, c.a, c.b)) continue;
    const uint64_t k = mult_axioms.make_tangent_lemma(p, c.a, c.b, true, lemmas, lemma_proofs);
    if (k == 0) continue;
    log(2) << "tangent at the bounds' corner (" << c.a << ", " << c.b << ")" << endlog;
    points.emplace_back(c.a, c.b);
    n += k;
  }
  return n;
}

void NaSolverInterface::shorten_kept(const Term_* p, const QNumber& x, const QNumber& y,
                                     const QNumber& v, Point& pt, bool y_kept) {
  // A square's lemmas are not those of two independent factors: the test
  // below does not apply to them.
  if (p->get_child(0) == p->get_child(1)) return;
  const QNumber& kept = y_kept ? y : x;
  if (kept.is_integer()) return;
  // Orders rise from 1, so the first hit is the shortest. The loop ends once an order gives back
  // the kept value itself, after both sides were tried, and pt then stays as it was.
  for (unsigned order = 1;; ++order) {
    bool exact = false;
    for (int side : {-1, 1}) {
      const QNumber c = rat_approx.approx(kept, order, side);
      if (c == kept) {
        exact = true;
        continue;
      }
      const QNumber a = y_kept ? pt.first : c;
      const QNumber b = y_kept ? c : pt.second;
      // With the kept coordinate exact, the tangent meets x*y at the model point. A shorter one
      // opens a gap of (x - a)*(y - b), which may let v through, hence this test.
      if (!violates_tangent(x, y, v, a, b)) continue;
      log(2) << "shortened tangent point from (" << pt.first << ", " << pt.second << ") to (" << a
             << ", " << b << ")" << endlog;
      pt = {a, b};
      return;
    }
    if (exact) return;
  }
}

// Grows the rectangle just enough to hold (a, b) and never shrinks it. The first point makes a
// rectangle of zero size.
void NaSolverInterface::update_tangent_frontier(const Term_* p, const QNumber& a,
                                                const QNumber& b) {
  auto it = tangent_frontiers.find(p);
  if (it == tangent_frontiers.end()) {
    tangent_frontiers.insert({p, TangentFrontier(a, a, b, b)});
    return;
  }
  TangentFrontier& f = it->second;
  if (a < f.x_lo) f.x_lo = a;
  if (f.x_hi < a) f.x_hi = a;
  if (b < f.y_lo) f.y_lo = b;
  if (f.y_hi < b) f.y_hi = b;
}

void NaSolverInterface::cover_tangent_frontier(const Term_* p, const std::vector<Point>& pts) {
  if (pts.empty()) return;
  QNumber x_min = pts[0].first;
  QNumber x_max = pts[0].first;
  QNumber y_min = pts[0].second;
  QNumber y_max = pts[0].second;
  for (const Point& pt : pts) {
    if (pt.first < x_min) x_min = pt.first;
    if (x_max < pt.first) x_max = pt.first;
    if (pt.second < y_min) y_min = pt.second;
    if (y_max < pt.second) y_max = pt.second;
  }
  const Point corners[] = {{x_min, y_min}, {x_min, y_max}, {x_max, y_min}, {x_max, y_max}};
  std::vector<Point> cover;
  auto it = tangent_frontiers.find(p);
  if (it != tangent_frontiers.end()) {
    const TangentFrontier f = it->second;
    // Each corner outside the old rectangle is projected onto its four side lines. For [0, 2] x
    // [0, 2] and the corner (3, 1) this adds (3, 0), (3, 2), (0, 1) and (2, 1), and the frontier
    // becomes [0, 3] x [0, 2].
    for (const Point& c : corners) {
      const bool inside = !(c.first < f.x_lo) && !(f.x_hi < c.first) && !(c.second < f.y_lo) &&
                          !(f.y_hi < c.second);
      if (inside) continue;
      cover.emplace_back(c.first, f.y_lo);
      cover.emplace_back(c.first, f.y_hi);
      cover.emplace_back(f.x_lo, c.second);
      cover.emplace_back(f.x_hi, c.second);
    }
  } else {
    cover.assign(std::begin(corners), std::end(corners));
  }
  for (const Point& pt : cover) {
    // The result is not looked at: the point joins the frontier and the grids whether or not a
    // clause was queued.
    mult_axioms.make_tangent_lemma(p, pt.first, pt.second, false, lemmas, lemma_proofs);
    update_tangent_frontier(p, pt.first, pt.second);
    tangent_xs[p].insert(pt.first);
    tangent_ys[p].insert(pt.second);
  }
}

namespace {

// Picks the integer origin from which adjust_frontier measures its offsets: for 2 and 7 it is 4,
// the floor of 9/2, while for 2 and 5/2, which share a floor, it is 0.
QNumber reference(const QNumber& lo, const QNumber& hi) {
  if (lo.sign() != hi.sign() || lo.floor() == hi.floor()) return QNumber(0);
  return (lo + (hi - lo) / QNumber(2)).floor();
}

// lo = the first element not less than v, hi = the first greater; v is on
// the grid when both exist and lo is v.
bool on_grid(const std::set<QNumber>& s, const QNumber& v, QNumber* lo, QNumber* hi) {
  // In {-1, 0, 1} the value 0 is on the grid, with hi = 1, but 1 is not, as nothing greater
  // follows it.
  auto l = s.lower_bound(v);
  auto h = s.upper_bound(v);
  if (l == s.end() || h == s.end() || v < *l) return false;
  if (lo != nullptr) *lo = *l;
  if (hi != nullptr) *hi = *h;
  return true;
}

}  // namespace

// On true, x and y have been replaced by the point to use; on false they are unchanged.
bool NaSolverInterface::adjust_frontier(const Term_* p, QNumber& x, QNumber& y) {
  auto it = tangent_frontiers.find(p);
  if (it == tangent_frontiers.end()) return false;
  const TangentFrontier& f = it->second;
  QNumber v;
  evaluator->get_model(p, v);
  // Quadrants 1 to 4 are the areas beyond the upper right, lower right, lower left and upper left
  // corners, borders included. A point inside the rectangle or merely beside it keeps 0 and goes
  // to adjust_inner.
  int quadrant = 0;
  if (!(x < f.x_hi)) {
    quadrant = !(y < f.y_hi) ? 1 : !(f.y_lo < y) ? 2 : 0;
  } else if (!(f.x_lo < x)) {
    quadrant = !(f.y_lo < y) ? 3 : !(y < f.y_hi) ? 4 : 0;
  }
  if (quadrant == 0) return adjust_inner(p, x, y);
  const QNumber cx = reference(f.x_lo, f.x_hi);
  const QNumber cy = reference(f.y_lo, f.y_hi);
  QNumber u = x - cx;
  QNumber w = y - cy;
  QNumber du = u * QNumber(2);
  QNumber dw = w * QNumber(2);
  bool u_small = u.is_small();
  bool w_small = w.is_small();
  int rejections = 10;
  int acceptances = 10;
  const QNumber one(1);
  // u and w hold the last accepted offsets, du and dw the candidate: a hit doubles them, a miss
  // goes halfway back. With the frontier [1, 2] x [1, 2] and a model 3 * 3 = 1, the origin is (1,
  // 1); (6, 6) gives t = 0 and fails, (5, 5) gives t = 5 and is accepted, and the later tries
  // fail, so (5, 5) is used.
  for (;;) {
    // Rounds away from the rectangle, which keeps the coordinates integers.
    du = (quadrant == 1 || quadrant == 2) ? du.floor() + one : du.floor();
    dw = (quadrant == 1 || quadrant == 4) ? dw.floor() + one : dw.floor();
    if (violates_tangent(x, y, v, cx + du, cy + dw)) {
      // Gives up a point that would cut the model off rather than let an offset outgrow the small
      // representation.
      if ((!du.is_small() && u_small) || (!dw.is_small() && w_small)) break;
      u_small = du.is_small();
      w_small = dw.is_small();
      u = du;
      w = dw;
      du = u * QNumber(2);
      dw = w * QNumber(2);
      if (--acceptances == 0) break;
    } else {
      if (--rejections == 0) break;
      du = u + (du - u) / QNumber(2);
      dw = w + (dw - w) / QNumber(2);
    }
  }
  const QNumber nx = cx + u;
  const QNumber ny = cy + w;
  if (nx == x && ny == y) return false;
  log(2) << "pushed frontier of quadrant " << quadrant << " from (" << x << ", " << y << ") to ("
         << nx << ", " << ny << ")" << endlog;
  x = nx;
  y = ny;
  return true;
}

// Handles points in no outer quadrant: with both values on their grids the model point itself
// serves, with one adjust_corridor searches, and with none the caller falls back to other points.
bool NaSolverInterface::adjust_inner(const Term_* p, QNumber& x, QNumber& y) {
  QNumber v;
  evaluator->get_model(p, v);
  const bool x_grid = on_grid(tangent_xs[p], x, nullptr, nullptr);
  const bool y_grid = on_grid(tangent_ys[p], y, nullptr, nullptr);
  if (!x_grid && !y_grid) return false;
  if (x_grid != y_grid) return adjust_corridor(p, x, y, y_grid);
  if (!violates_tangent(x, y, v, x, y)) return false;
  log(2) << "pushed inner point from (" << x << ", " << y << ") to (" << x << ", " << y << ")"
         << endlog;
  return true;
}

bool NaSolverInterface::adjust_corridor(const Term_* p, QNumber& x, QNumber& y, bool y_on_grid) {
  QNumber v;
  evaluator->get_model(p, v);
  const int n = config->tangent_lemmas_rat_approx;
  QNumber lo;
  QNumber hi;
  on_grid(y_on_grid ? tangent_ys[p] : tangent_xs[p], y_on_grid ? y : x, &lo, &hi);
  const QNumber mid = lo + (hi - lo) / QNumber(2);
  auto shorten = [&](const QNumber& q) {
    return n != 0 ? rat_approx.approx(q, static_cast<unsigned>(n), 0) : q;
  };
  QNumber a = y_on_grid ? mid : shorten(x);
  QNumber b = y_on_grid ? shorten(y) : mid;
  // Each miss halves the distance between the free coordinate and the model's value, which narrows
  // the gap between tangent and product. After ten misses x and y are still untouched.
  for (int tries = 0; tries < 10; ++tries) {
    if (n != 0) {
      if (y_on_grid) {
        a = shorten(a);
      } else {
        b = shorten(b);
      }
    }
    if (violates_tangent(x, y, v, a, b)) {
      log(2) << "pushed inner point from (" << x << ", " << y << ") to (" << a << ", " << b << ")"
             << endlog;
      x = a;
      y = b;
      return true;
    }
    if (y_on_grid) {
      a = a + (x - a) / QNumber(2);
    } else {
      b = b + (y - b) / QNumber(2);
    }
  }
  return false;
}

}  // namespace brox
