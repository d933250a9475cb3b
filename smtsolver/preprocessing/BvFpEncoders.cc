/*
 * Adds constraints beside a formula for integer/bit-vector conversions, bit-vector divisions and
 * floating-point minimum and maximum. ConstraintEncoder calls the encoder registered for a term's
 * operator while it walks the formula; the encoder appends to the shared constraint list, and its
 * answer tells whether the term may be replaced by a constant. Both conversions rest on bit_sum,
 * which turns a bit-vector into a sum of weighted bits. The other two encoders add a guarded
 * equation with an uninterpreted function, kept in a map so that later terms of the same width or
 * format reuse it.
 */
#include "smtsolver/preprocessing/BvFpEncoders.h"

#include <string>

#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/foundation/QNumber.h"

namespace brox {

namespace {

const Term_* implication(TermManager* mgr, const Term_* g, const Term_* e) {
  return mgr->make_or(mgr->make_not(g), e);
}

// Gives 0 for a sort that is not a bit-vector. The encoders use the result untested, and the
// signed conversion reads bit n - 1, so their terms must have a width of at least 1.
uint64_t width_of(TermManager* mgr, const DataType* sort) {
  if (sort->is_simple() || sort->get_num_components() != 2 ||
      sort->get_component(0) != mgr->bv_type) {
    return 0;
  }
  return mgr->get_width_from_type(sort->get_component(1));
}

QNumber pow2(uint64_t n) {
  QNumber q;
  BVNumber::pow2(static_cast<unsigned long>(n), q);
  return q;
}

// The unsigned value of the n-bit v as an integer term: a sum of one
// if-then-else per bit, each defined by its two clauses.
const Term_* bit_sum(TermManager* mgr, const Term_* v, uint64_t n, TermList& constraints) {
  const Term_* zero = mgr->make_number(0);
  const Term_* one_bit = mgr->make_bv_number(1, 1);
  const Term_* sum = zero;
  for (uint64_t i = 0; i < n; ++i) {
    const Term_* bit = mgr->make_equal(mgr->make_bv_extract(i, i, v), one_bit);
    const Term_* weight = mgr->make_number(pow2(i));
    const Term_* u = mgr->make_term_ite(bit, weight, zero);
    // ConstraintEncoder walks the formula, not the constraints, so u must be defined here, unless
    // make_term_ite gave back something other than an if-then-else. For the 3-bit value 101 the
    // summands are 1, 0 and 4, which makes 5.
    if (mgr->is_term_ite(u->get_symbol())) {
      constraints.push_back(implication(mgr, bit, mgr->make_equal(u, weight)));
      constraints.push_back(mgr->make_or(bit, mgr->make_equal(u, zero)));
    }
    sum = mgr->make_plus(sum, u);
  }
  return sum;
}

const Term_* negated(TermManager* mgr, const Term_* x) {
  return mgr->make_times(mgr->make_number(-1), x);
}

}  // namespace

bool IntToBvEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                                ConstraintEncoder::TermSet& added) {
  const Term_* x = t->get_child(0);
  const uint64_t n = width_of(mgr, t->get_type());
  const Term_* g = mgr->make_leq(mgr->make_number(0), x);
  // y counts the multiples of 2^n that the conversion drops; one y serves both signs, since only
  // one case applies. With n = 3, x = 13 gives the bits 101, s = 5 and y = 1, while x = -3 gives
  // the same bits, r = 3 and y = 0.
  const Term_* y = mgr->make_constant(
      mgr->make_symbol(".int2bv_y_" + std::to_string(t->get_id()), mgr->int_type, t));
  added.insert(y);
  constraints.push_back(mgr->make_leq(mgr->make_number(0), y));
  const Term_* s = bit_sum(mgr, t, n, constraints);
  const Term_* r = bit_sum(mgr, mgr->make_bv_neg(t), n, constraints);
  const Term_* k = mgr->make_times(mgr->make_number(pow2(n)), y);
  // When the sign of x is already decided, g is one of the two constant terms and only the case
  // that applies is stated.
  if (g != mgr->false_term)
    constraints.push_back(implication(mgr, g, mgr->make_equal(x, mgr->make_plus(s, k))));
  if (g != mgr->true_term) {
    constraints.push_back(mgr->make_or(g, mgr->make_equal(negated(mgr, x), mgr->make_plus(r, k))));
  }
  return true;
}

bool IntFromBvEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                                  ConstraintEncoder::TermSet&) {
  const Term_* v = t->get_child(0);
  const uint64_t n = width_of(mgr, v->get_type());
  if (tag == SymbolTag::INT_FROM_UBV) {
    const Term_* s = bit_sum(mgr, v, n, constraints);
    constraints.push_back(mgr->make_equal(t, s));
    // The sum already implies these bounds; stated separately they hold without a look at the
    // bits. For n = 3 they are 0 and 7.
    constraints.push_back(mgr->make_leq(mgr->make_number(0), t));
    constraints.push_back(mgr->make_leq(t, mgr->make_number(pow2(n) - QNumber(1))));
    return true;
  }
  // The sign bit picks the case: a negative v is minus the unsigned value of its negation. For n =
  // 3, 101 negates to 011, so t is -3; 100 negates to itself and gives -4, which is the lower
  // bound -half.
  const Term_* neg =
      mgr->make_equal(mgr->make_bv_extract(n - 1, n - 1, v), mgr->make_bv_number(1, 1));
  const Term_* s = bit_sum(mgr, v, n, constraints);
  const Term_* r = bit_sum(mgr, mgr->make_bv_neg(v), n, constraints);
  if (neg != mgr->true_term) constraints.push_back(mgr->make_or(neg, mgr->make_equal(t, s)));
  if (neg != mgr->false_term) {
    constraints.push_back(implication(mgr, neg, mgr->make_equal(t, negated(mgr, r))));
  }
  const QNumber half = pow2(n - 1);
  constraints.push_back(mgr->make_leq(mgr->make_number(half.neg()), t));
  constraints.push_back(mgr->make_leq(t, mgr->make_number(half - QNumber(1))));
  return true;
}

bool BvDivEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                              ConstraintEncoder::TermSet&) {
  const Term_* x = t->get_child(0);
  const uint64_t n = width_of(mgr, x->get_type());
  const Term_* z = mgr->make_equal(t->get_child(1), mgr->make_bv_number(0, n));
  if (z == mgr->false_term) return false;
  // A reference into the map, so that the symbol made below is stored for the next term of this
  // width.
  const Symbol*& f = functions[n];
  if (f == nullptr) {
    const DataType* sort = x->get_type();
    f = mgr->make_symbol(".uf." + SymbolTag::to_str(tag) + "." + std::to_string(n),
                         mgr->get_function_type({sort}, sort));
  }
  constraints.push_back(
      implication(mgr, z, mgr->make_equal(t, mgr->make_uninterpreted_function(f, {x}))));
  // The division itself stays: the bit-vector solver leaves its value free
  // on a zero divisor.
  return false;
}

bool FpMinMaxEncoder::operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                                 ConstraintEncoder::TermSet&) {
  const Term_* x = t->get_child(0);
  const Term_* y = t->get_child(1);
  // make_equal tells the two zeros apart, so arguments that are both zero and yet unequal have
  // opposite signs.
  const Term_* c = mgr->make_and(mgr->make_not(mgr->make_equal(x, y)),
                                 mgr->make_and(mgr->make_fp_iszero(x), mgr->make_fp_iszero(y)));
  if (c == mgr->false_term) return false;
  const DataType* sort = x->get_type();
  const IEEEFloat::format f = *mgr->get_fp_format(sort);
  const Symbol*& fn = functions[f];
  if (fn == nullptr) {
    fn = mgr->make_symbol(".uf." + SymbolTag::to_str(tag) + "." + std::to_string(f.exp_width) +
                              "_" + std::to_string(f.mant_width),
                          mgr->get_function_type({sort, sort}, sort));
  }
  const Term_* u = mgr->make_uninterpreted_function(fn, {x, y});
  constraints.push_back(implication(mgr, c, mgr->make_equal(t, u)));
  // Needs no guard, because u is tied to t only where c holds.
  constraints.push_back(mgr->make_fp_iszero(u));
  return true;
}

}  // namespace brox
