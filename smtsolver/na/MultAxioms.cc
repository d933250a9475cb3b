/*
 * Builds clauses that hold for every real product and uses the current model to choose which to
 * emit. The methods state algebraic facts about a term t and its two factors with leq and eq
 * literals, so a strict relation appears as a negated leq. Clauses go through emit_if together
 * with a test, the lemma and proof lists and the counter of their kind. make_initial_axioms runs
 * the sign, zero, neutral and proportionality groups in that order, while the monotonicity lemma
 * first tries the bound lemma when two products share a factor. Squares, whose factors are the
 * same term, skip clauses that would repeat.
 */
#include "smtsolver/na/MultAxioms.h"

#include "smtsolver/na/NaProof.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::na {

using Op = la::LinearTerm::op;

std::vector<std::pair<std::string, std::string>> MultAxioms::get_stats() const {
  return {{"num_zero_lemmas", std::to_string(num_zero_lemmas)},
          {"num_sign_lemmas", std::to_string(num_sign_lemmas)},
          {"num_neutral_lemmas", std::to_string(num_neutral_lemmas)},
          {"num_proportionality_lemmas", std::to_string(num_proportionality_lemmas)},
          {"num_bound_lemmas", std::to_string(num_bound_lemmas)},
          {"num_tangent_lemmas", std::to_string(num_tangent_lemmas)},
          {"num_monotonicity_lemmas", std::to_string(num_monotonicity_lemmas)}};
}

bool MultAxioms::is_number(const Term_* t) const {
  return manager->number_values.contains(t->get_symbol());
}

// Without `eager`, a later group runs only while nothing has been emitted, so the first group that
// yields a lemma ends the work. With it, all groups run and their counts add up. `t` must have two
// children, its factors.
uint64_t MultAxioms::make_initial_axioms(bool eager, const Term_* t, LemmaList& out,
                                         ProofList* proofs) {
  if (filter != nullptr && filter->filter(t)) return 0;
  uint64_t n = make_sign_lemma(t, out, proofs);
  if (n == 0 || eager) n += make_zero_lemma(t, out, proofs);
  if (n == 0 || eager) n += make_neutral_lemma(t, out, proofs);
  if (n > 0 && !eager) return n;
  const Term_* x = t->get_child(0);
  const Term_* y = t->get_child(1);
  n += make_proportionality_lemma(t, x, y, out, proofs);
  // Proportionality compares t with one factor only, so the swapped call covers the other; for a
  // square it would repeat the first.
  if (x != y) n += make_proportionality_lemma(t, y, x, out, proofs);
  return n;
}

uint64_t MultAxioms::sign_equality(const Term_* t, const Term_* u, LemmaList& out,
                                   ProofList* proofs) {
  const TheoryLit l = eq(t, u);
  // The model must make the equality false; an undefined comparison emits nothing.
  return emit_if<MulSignLemma>(value(l) == Truth::FALSE, {l}, out, proofs, num_sign_lemmas);
}

// Ties t to the products of its negated factors: x*y = (-x)*(-y) = -((-x)*y) = -(x*(-y)). With x =
// 2 and y = 3 the right sides are (-2)*(-3), -(-6) and -(-6), each 6.
uint64_t MultAxioms::make_sign_lemma(const Term_* t, LemmaList& out, ProofList* proofs) {
  const Term_* x = t->get_child(0);
  const Term_* y = t->get_child(1);
  const Term_* nx = make_neg(x);
  const Term_* ny = make_neg(y);
  const Term_* u1 = make_mul(nx, ny);
  const Term_* u2 = make_neg(make_mul(nx, y));
  const Term_* u3 = make_neg(make_mul(x, ny));
  uint64_t n = sign_equality(t, u1, out, proofs);
  n += sign_equality(t, u2, out, proofs);
  n += sign_equality(t, u3, out, proofs);
  return n;
}

uint64_t MultAxioms::make_zero_lemma(const Term_* t, LemmaList& out, ProofList* proofs) {
  const Term_* x = t->get_child(0);
  const Term_* y = t->get_child(1);
  const bool square = x == y;
  const Term_* zero = manager->make_number(0);
  const TheoryLit x0 = eq(x, zero);
  const TheoryLit y0 = eq(y, zero);
  const TheoryLit t0 = eq(t, zero);
  uint64_t& c = num_zero_lemmas;
  auto emit = [&](const Clause& lits) {
    return emit_if<MulZeroLemma>(default_test(lits), lits, out, proofs, c);
  };
  // A product is zero exactly when a factor is. The clauses with t0 positive go from factor to
  // product, the one with ~t0 goes back; a square needs one of each.
  uint64_t n = emit({~x0, t0});
  if (!square) n += emit({~y0, t0});
  n += square ? emit({~t0, x0}) : emit({~t0, x0, y0});
  const TheoryLit x_le0 = leq(x, zero);
  const TheoryLit x_ge0 = leq(zero, x);
  const TheoryLit y_le0 = leq(y, zero);
  const TheoryLit y_ge0 = leq(zero, y);
  const TheoryLit t_le0 = leq(t, zero);
  const TheoryLit t_ge0 = leq(zero, t);
  if (square) {
    // Read as x > 0 gives t > 0, then x < 0 gives t > 0. The case x = 0 is settled by the equality
    // clauses above.
    n += emit({x_le0, ~t_le0});
    n += emit({x_ge0, ~t_le0});
    return n;
  }
  // Negated literals are premises: this one says y >= 0 and x <= 0 give t <= 0. Weak factor signs
  // give a weak sign of t, strict ones a strict sign: {x_le0, y_ge0, ~t_ge0} makes x = 2 and y =
  // -3 force t < 0.
  n += emit({t_le0, ~y_ge0, ~x_le0});
  n += emit({t_le0, ~x_ge0, ~y_le0});
  n += emit({x_le0, y_le0, ~t_le0});
  n += emit({x_ge0, y_ge0, ~t_le0});
  n += emit({t_ge0, ~y_ge0, ~x_ge0});
  n += emit({t_ge0, ~x_le0, ~y_le0});
  n += emit({x_le0, y_ge0, ~t_ge0});
  n += emit({x_ge0, y_le0, ~t_ge0});
  return n;
}

uint64_t MultAxioms::make_neutral_lemma(const Term_* t, LemmaList& out, ProofList* proofs) {
  const Term_* x = t->get_child(0);
  const Term_* y = t->get_child(1);
  const Term_* zero = manager->make_number(0);
  const Term_* one = manager->make_number(1);
  uint64_t n = 0;
  // Since t - v = (u - 1)*v, t equals v exactly when u = 1 or v = 0. The first two clauses state
  // one direction, the third the other.
  auto pass = [&](const Term_* u, const Term_* v) {
    const TheoryLit u1 = eq(u, one);
    const TheoryLit v0 = eq(v, zero);
    const TheoryLit tv = eq(t, v);
    for (const Clause& lits : {Clause{~u1, tv}, Clause{~v0, tv}, Clause{~tv, u1, v0}}) {
      n += emit_if<MulNeutralLemma>(default_test(lits), lits, out, proofs, num_neutral_lemmas);
    }
  };
  pass(x, y);
  if (x != y) pass(y, x);
  return n;
}

// Compares |t| with |v| by whether |u| is at least or at most 1. Absolute values are written by
// negating the terms the model makes negative. With u = -3 and v = 2, u1 is 3, v1 is 2 and t1 is
// -t = 6, so 1 <= 3 gives 2 <= 6. A factor without a value is treated as not negative.
uint64_t MultAxioms::make_proportionality_lemma(const Term_* t, const Term_* u, const Term_* v,
                                                LemmaList& out, ProofList* proofs) {
  const Term_* zero = manager->make_number(0);
  const Term_* one = manager->make_number(1);
  const Term_* minus_one = manager->make_number(-1);
  const bool su = evaluator->cmp_model(u, zero, Op::LT, false) == Truth::TRUE;
  const bool sv = evaluator->cmp_model(v, zero, Op::LT, false) == Truth::TRUE;
  const Term_* u1 = su ? manager->make_times(minus_one, u) : u;
  const Term_* v1 = sv ? manager->make_times(minus_one, v) : v;
  const Term_* t1 = su != sv ? manager->make_times(minus_one, t) : t;
  const TheoryLit a = leq(one, u1);
  const TheoryLit b = eq(v, zero);
  const TheoryLit c = leq(v1, t1);
  Clause premises;
  // The clause is true only for the signs assumed above, so u1 >= 0 and v1 >= 0 must be among its
  // premises. If fold returns false for either, no lemma is made.
  for (TheoryLit p : {~leq(zero, u1), ~leq(zero, v1)}) {
    Clause folded;
    if (!fold({p}, folded)) return 0;
    premises.insert(premises.end(), folded.begin(), folded.end());
  }
  uint64_t n = 0;
  auto emit = [&](const Clause& tested) {
    Clause lits = premises;
    lits.insert(lits.end(), tested.begin(), tested.end());
    // Only the varying literals are tested, since the signs were chosen to make the premises true
    // wherever the model has values.
    n += emit_if<MulProportionalityLemma>(default_test(tested), lits, out, proofs,
                                          num_proportionality_lemmas);
  };
  emit({~a, c});
  emit({~b, c});
  emit({~c, a, b});
  const TheoryLit a2 = leq(u1, one);
  const TheoryLit c2 = leq(t1, v1);
  emit({~a2, c2});
  emit({~b, c2});
  emit({~c2, a2, b});
  return n;
}

// Returns t without one occurrence of f, searching the factors from left to right; a second copy
// stays, so x*x without x is x. If f does not occur, the product of all factors comes back, and if
// t is f itself, the result is 1.
const Term_* MultAxioms::remove_factor(const Term_* t, const Term_* f) {
  const Term_* r = manager->make_number(1);
  std::vector<const Term_*> stack{t};
  bool removed = false;
  while (!stack.empty()) {
    const Term_* g = stack.back();
    stack.pop_back();
    if (removed) {
      r = manager->make_times(r, g);
    } else if (g == f) {
      removed = true;
    } else if (g->get_symbol() != manager->rat_times_symbol &&
               g->get_symbol() != manager->int_times_symbol) {
      r = manager->make_times(r, g);
    } else {
      // The right child goes in first so that the left one is popped first. For (a*b)*c without b,
      // a is multiplied in, b is dropped and c follows.
      stack.push_back(g->get_child(1));
      stack.push_back(g->get_child(0));
    }
  }
  return r;
}

// Builds p = b*x + a*y - a*b, for which t - p = (x - a)*(y - b). With a = 2, b = 3, x = 4 and y =
// 5, p is 16 and t is 20, and the difference is 2*2. The tangent clauses rest on this sign.
const Term_* MultAxioms::make_tangent_plane(const Term_* t, const QNumber& a, const QNumber& b) {
  const Term_* x = t->get_child(0);
  const Term_* y = t->get_child(1);
  const Term_* na = manager->make_number(a);
  const Term_* nb = manager->make_number(b);
  const Term_* bx = manager->make_times(nb, x);
  const Term_* ay = manager->make_times(na, y);
  const Term_* ab = manager->make_times(na, nb);
  return manager->make_plus(manager->make_plus(bx, ay),
                            manager->make_times(manager->make_number(-1), ab));
}

// Relates t to its tangent plane at (a, b). With `check` false the clauses are emitted whatever
// the model says; otherwise each must pass its test.
uint64_t MultAxioms::make_tangent_lemma(const Term_* t, const QNumber& a, const QNumber& b,
                                        bool check, LemmaList& out, ProofList* proofs) {
  if (filter != nullptr && filter->filter(t)) return 0;
  const Term_* x = t->get_child(0);
  const Term_* y = t->get_child(1);
  const bool square = x == y;
  const Term_* na = manager->make_number(a);
  const Term_* nb = manager->make_number(b);
  uint64_t n = 0;
  auto emit = [&](bool pass, const Clause& lits) {
    n += emit_if<MulTangentLemma>(!check || pass, lits, out, proofs, num_tangent_lemmas);
  };
  const Clause t1{~eq(x, na), eq(t, manager->make_times(na, y))};
  emit(default_test(t1), t1);
  // For a square touched at one point, this clause would be the same as the one before.
  if (!(square && a == b)) {
    const Clause t2{~eq(y, nb), eq(t, manager->make_times(nb, x))};
    emit(default_test(t2), t2);
  }
  const Term_* p = make_tangent_plane(t, a, b);
  // The tests use these weak relations while the clauses state strict ones; the edges x = a and y
  // = b belong to the equalities above.
  const Truth x_le = value(leq(x, na));
  const Truth x_ge = value(leq(na, x));
  const Truth y_le = value(leq(y, nb));
  const Truth y_ge = value(leq(nb, y));
  const Truth t_ge = value(leq(p, t));
  const Truth t_le = value(leq(t, p));
  // Factors on opposite sides of a and b put t below p, those on the same side put it above.
  if (!square) {
    emit(default_test({negate(x_le), negate(y_ge), t_le}), {leq(na, x), leq(y, nb), ~leq(p, t)});
    emit(default_test({negate(x_ge), negate(y_le), t_le}), {leq(x, na), leq(nb, y), ~leq(p, t)});
    emit(default_test({negate(x_le), negate(y_le), t_ge}), {leq(na, x), leq(nb, y), ~leq(t, p)});
    emit(default_test({negate(x_ge), negate(y_ge), t_ge}), {leq(x, na), leq(y, nb), ~leq(t, p)});
  } else if (a == b) {
    emit(default_test({negate(x_le), t_ge}), {leq(na, x), ~leq(t, p)});
    emit(default_test({negate(x_ge), t_ge}), {leq(x, na), ~leq(t, p)});
  } else if (a < b) {
    // For a square the plane is the secant through a and b: t lies below it strictly between them
    // and above it outside. With a = 1 and b = 3, p = 4x - 3; x = 2 gives 4 < 5, x = 4 gives 16 >
    // 13.
    emit(default_test({negate(x_ge), negate(y_le), t_le}), {leq(x, na), leq(nb, x), ~leq(p, t)});
    emit(default_test({negate(x_le), t_ge}), {leq(na, x), ~leq(t, p)});
    emit(default_test({negate(y_ge), t_ge}), {leq(x, nb), ~leq(t, p)});
  } else {
    emit(default_test({negate(y_ge), negate(x_le), t_le}), {leq(na, x), leq(x, nb), ~leq(p, t)});
    emit(default_test({negate(x_ge), t_ge}), {leq(x, na), ~leq(t, p)});
    emit(default_test({negate(y_le), t_ge}), {leq(nb, x), ~leq(t, p)});
  }
  return n;
}

uint64_t MultAxioms::make_monotonicity_lemma(const Term_* p, const Term_* q, LemmaList& out,
                                             ProofList* proofs) {
  if (filter != nullptr && filter->filter(p, q)) return 0;
  auto order = [&](const Term_* t, const Term_*& lo, const Term_*& hi) {
    lo = t->get_child(0);
    hi = t->get_child(1);
    // Sorting by absolute value pairs small with small: for 5*2 and 3*6 the pairs are 2 <= 3 and 5
    // <= 6, whereas the written order would compare 5 with 3.
    if (evaluator->cmp_model(lo, hi, Op::GT, true) == Truth::TRUE) std::swap(lo, hi);
  };
  const Term_* pa;
  const Term_* pb;
  const Term_* qa;
  const Term_* qb;
  order(p, pa, pb);
  order(q, qa, qb);
  const Term_* c = nullptr;
  const Term_* u = nullptr;
  const Term_* v = nullptr;
  if (pa == qa) {
    c = pa, u = pb, v = qb;
  } else if (pa == qb) {
    c = pa, u = pb, v = qa;
  } else if (pb == qa) {
    c = pb, u = pa, v = qb;
  } else if (pb == qb) {
    c = pb, u = pa, v = qa;
  }
  if (c != nullptr) {
    const uint64_t before = num_bound_lemmas;
    // With a shared factor c, comparing the products reduces to comparing u with v. What the call
    // counted is moved to the monotonicity counter and the bound counter is restored.
    const uint64_t r = make_bound_lemma(c, u, v, ~leq(v, u), Op::LT, p, q, out, proofs);
    num_monotonicity_lemmas += num_bound_lemmas - before;
    num_bound_lemmas = before;
    if (r > 0) return r;
  }
  const Term_* zero = manager->make_number(0);
  const Term_* minus_one = manager->make_number(-1);
  auto negative = [&](const Term_* f) {
    return evaluator->cmp_model(f, zero, Op::LT, false) == Truth::TRUE;
  };
  const bool spa = negative(pa);
  const bool spb = negative(pb);
  const bool sqa = negative(qa);
  const bool sqb = negative(qb);
  auto absolute = [&](const Term_* f, bool s) { return s ? manager->make_times(minus_one, f) : f; };
  const Term_* pa1 = absolute(pa, spa);
  const Term_* pb1 = absolute(pb, spb);
  const Term_* qa1 = absolute(qa, sqa);
  const Term_* qb1 = absolute(qb, sqb);
  const Term_* p1 = absolute(p, spa != spb);
  const Term_* q1 = absolute(q, sqa != sqb);
  // Returns the negation of the sign premise, as a clause needs it: f < 0 for a negative factor,
  // otherwise f >= 0, or f > 0 when `strict`.
  auto premise = [&](const Term_* f, bool s, bool strict) {
    if (s) return leq(zero, f);
    return strict ? leq(f, zero) : ~leq(zero, f);
  };
  uint64_t n = 0;
  auto emit = [&](bool strict_a, bool strict_b, const Clause& tested) {
    Clause lits{premise(pa, spa, strict_a), premise(pb, spb, strict_b), premise(qa, sqa, strict_a),
                premise(qb, sqb, strict_b)};
    lits.insert(lits.end(), tested.begin(), tested.end());
    n += emit_if<MulMonotonicityLemma>(default_test(tested), lits, out, proofs,
                                       num_monotonicity_lemmas);
  };
  emit(false, false, {~leq(pa1, qa1), ~leq(pb1, qb1), leq(p1, q1)});
  // A strict conclusion needs the other pair to be nonzero: |pa| < |qa| with pb = qb = 0 leaves
  // both products 0.
  emit(false, true, {leq(qa1, pa1), ~leq(pb1, qb1), ~leq(q1, p1)});
  emit(true, false, {~leq(pa1, qa1), leq(qb1, pb1), ~leq(q1, p1)});
  return n;
}

// Multiplies a relation by `coeff`. `lit` must state lhs op rhs, and newlhs and newrhs must be
// coeff times lhs and rhs, or the clauses do not follow. A coefficient that is a number, has no
// value or is zero in the model yields nothing.
uint64_t MultAxioms::make_bound_lemma(const Term_* coeff, const Term_* lhs, const Term_* rhs,
                                      TheoryLit lit, Op op, const Term_* newlhs,
                                      const Term_* newrhs, LemmaList& out, ProofList* proofs) {
  if (filter != nullptr && filter->filter(coeff, lhs, rhs)) return 0;
  if (is_number(coeff)) return 0;
  QNumber c;
  if (!evaluator->get_model(coeff, c) || c.is_zero()) return 0;
  const Term_* zero = manager->make_number(0);
  const bool positive = c.sign() > 0;
  const TheoryLit s = positive ? leq(coeff, zero) : leq(zero, coeff);
  // A negative coefficient turns the relation round: 1 < 3 times -2 becomes -2 > -6. The literal s
  // is the negated sign premise, which keeps the clause true for other values of coeff.
  const Op op1 = positive ? op : static_cast<Op>(la::LinearTerm::flip_op(op));
  const Truth r1 = evaluator->cmp_model(lhs, rhs, op, false);
  const Truth r2 = evaluator->cmp_model(newlhs, newrhs, op1, false);
  TheoryLit conclusion;
  switch (op1) {
    case Op::LT:
      conclusion = ~leq(newrhs, newlhs);
      break;
    case Op::LEQ:
      conclusion = leq(newlhs, newrhs);
      break;
    case Op::EQ:
      conclusion = eq(newlhs, newrhs);
      break;
    case Op::GEQ:
      conclusion = leq(newrhs, newlhs);
      break;
    case Op::GT:
      conclusion = ~leq(newlhs, newrhs);
      break;
    default:
      return 0;
  }
  uint64_t n = 0;
  // The first clause goes from the factors to the products, the second back. Each needs one
  // relation true and the other false in the model, so at most one is emitted per call and
  // undefined values give none.
  n += emit_if<MulBoundLemma>(r1 == Truth::TRUE && r2 == Truth::FALSE, {s, ~lit, conclusion}, out,
                              proofs, num_bound_lemmas);
  n += emit_if<MulBoundLemma>(r2 == Truth::TRUE && r1 == Truth::FALSE, {~conclusion, lit, s}, out,
                              proofs, num_bound_lemmas);
  return n;
}

}  // namespace brox::na
