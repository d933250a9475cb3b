/*
 * Works an operator backwards: given a term and the value it must have, picks values for its free
 * operands that make the term evaluate to that value. Each calculator first classifies the
 * operands as fixed or free, then solves for the free ones, and calculated_value records each
 * choice in the model store. Bit-vector arithmetic runs on unbounded integers, and `number`
 * reduces the results to the operand's width. Too little freedom, or a fixed operand that admits
 * no solution, ends in an exception. make_calculators pairs each operator's tag with its
 * calculator.
 */
#include "smtsolver/preprocessing/AdHocCalculators.h"

#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/preprocessing/FreeCoder.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::adhoccalculator {

namespace {

const char* const kNotFree = "Error: term is not free, cannot compute model!";
// For a fixed operand that rules out a solution: an even factor, or a bound at the end of the
// range.
const char* const kNoValue = "We cannot find a value for this atom!";
const char* const kNeverFree = "Should not be called is never free!";
const char* const kUnsupportedType = "asked to create non supported type..\n";

// Exact for any width, so 2^w does not overflow for bit-vectors wider than a machine word.
mpz_class pow2(uint64_t w) {
  mpz_class r;
  mpz_ui_pow_ui(r.get_mpz_t(), 2, w);
  return r;
}

// The remainder of floor division, hence in 0 .. 2^w - 1 even for a negative x: mod(-3, 4) is 13.
mpz_class mod(const mpz_class& x, uint64_t w) {
  mpz_class r;
  mpz_fdiv_r_2exp(r.get_mpz_t(), x.get_mpz_t(), w);
  return r;
}

}  // namespace

void AdHocCalculator::not_free() {
  throw error(kNotFree);
}

// Takes the numerator only, which is the whole value for the integers that bit-vector numerals
// hold.
mpz_class AdHocCalculator::value_of(const TermManager* mgr, const Term_* numeral) {
  return termsimpl::numeral_value(mgr, numeral).to_mpq().get_num();
}

// Only for bit-vector terms: the width is read from the second component of the type.
uint64_t AdHocCalculator::width(const Term_* t) const {
  return manager->get_width_from_type(t->get_type()->get_component(1));
}

// Compares symbols, so whatever is not the true constant counts as false.
bool AdHocCalculator::is_true(const Term_* v) const {
  return v->get_symbol() == manager->true_term->get_symbol();
}

// Callers may pass negative or too large results, since the reduction modulo 2^w happens here.
const Term_* AdHocCalculator::number(const mpz_class& v, uint64_t w) {
  return manager->make_bv_number(QNumber(mod(v, w), mpz_class(1)), w);
}

// A null value in the result marks an operand whose value is still to be chosen; otherwise the
// value is what the store makes of the term.
AdHocCalculator::Operand AdHocCalculator::classify(const Term_* x) {
  const Term_* n = store->get_normalized(x, false);
  // Comes before the proxy test, so a proxy that already has a value counts as fixed and is not
  // given a second one.
  if (store->is_good_model_value(n)) return {x, n};
  if (coder->is_proxy_for_unconstrained_term(x)) return {x, nullptr};
  int32_t counter = 0;
  // The operand is neither a value nor a proxy: its open constants are assigned first, so that
  // normalizing it again can produce a value.
  store->assign_free_constants(n, &counter);
  return {x, store->get_normalized(x, false)};
}

// Operands are classified left to right, and constants assigned for one are already in the store
// when the next is looked at.
std::vector<AdHocCalculator::Operand> AdHocCalculator::classify_all(const Term_* t) {
  std::vector<Operand> out;
  for (size_t i = 0; i < t->get_arity(); ++i) out.push_back(classify(t->get_child(i)));
  return out;
}

void AdHocCalculator::calculated_value(const Term_* t, const Term_* w) {
  store->log(2) << "calculated adhoc " << t << " := " << w << " .." << endlog;
  const Term_* c = nullptr;
  if (t->get_type() == manager->bool_type) {
    // Boolean terms get their value set directly as well, and are tied to it by an equivalence;
    // other sorts are recorded through the equality alone.
    store->set_model_value(t, w);
    c = manager->make_iff(t, w);
  } else {
    c = manager->make_equal(t, w);
  }
  store->add_model_constraint(c, true);
}

namespace {

// Both operands free: each gets v (and, or, bvand, bvor).
class SameValueCalculator : public AdHocCalculator {
 public:
  using AdHocCalculator::AdHocCalculator;
  // Works because these operators are idempotent: v and v is v, v or v is v, and the same holds
  // bit by bit.
  void operator()(const Term_* t, const Term_* v) override {
    const auto ops = classify_all(t);
    // One free operand is not enough, because a fixed one can block the result: false and x never
    // gives true.
    if (!ops[0].free() || !ops[1].free()) not_free();
    calculated_value(ops[0].term, v);
    calculated_value(ops[1].term, v);
  }
};

class NotCalculator : public AdHocCalculator {
 public:
  using AdHocCalculator::AdHocCalculator;
  void operator()(const Term_* t, const Term_* v) override {
    const Operand a = classify(t->get_child(0));
    if (!a.free()) not_free();
    calculated_value(a.term, is_true(v) ? manager->false_term : manager->true_term);
  }
};

class IffCalculator : public AdHocCalculator {
 public:
  using AdHocCalculator::AdHocCalculator;
  void operator()(const Term_* t, const Term_* v) override {
    const auto ops = classify_all(t);
    if (ops[0].free() && ops[1].free()) {
      // True iff v is v, so the second operand alone carries the wanted value.
      calculated_value(ops[0].term, manager->true_term);
      calculated_value(ops[1].term, v);
      return;
    }
    const Operand& f = ops[0].free() ? ops[0] : ops[1];
    const Operand& c = ops[0].free() ? ops[1] : ops[0];
    if (!f.free()) not_free();
    // The free side must equal the fixed one exactly when the result is to be true. With the fixed
    // side false and v false it becomes true, since false iff true is false.
    const bool same = is_true(c.value) == is_true(v);
    calculated_value(f.term, same ? manager->true_term : manager->false_term);
  }
};

class EqCalculator : public AdHocCalculator {
 public:
  using AdHocCalculator::AdHocCalculator;
  void operator()(const Term_* t, const Term_* v) override {
    const auto ops = classify_all(t);
    const DataType* sort = t->get_child(0)->get_type();
    const bool bv = termsimpl::is_bv_sort(manager, sort);
    if (ops[0].free() && ops[1].free()) {
      // Two free operands of another sort have no value this code could make up for them.
      if (!bv) throw error(kUnsupportedType);
      const uint64_t w = width(t->get_child(0));
      // Gives 0 = 0 for true and 1 = 0 for false; 1 and 0 differ at every width.
      calculated_value(ops[0].term, number(is_true(v) ? 0 : 1, w));
      calculated_value(ops[1].term, number(0, w));
      return;
    }
    const Operand& f = ops[0].free() ? ops[0] : ops[1];
    const Operand& c = ops[0].free() ? ops[1] : ops[0];
    if (!f.free()) not_free();
    if (is_true(v)) {
      // Copies the fixed value whatever its sort; only the unequal case below has to construct a
      // value.
      calculated_value(f.term, c.value);
      return;
    }
    if (termsimpl::is_array_sort(manager, sort)) throw error("arrays are not yet supported..\n");
    if (!bv) throw error(kUnsupportedType);
    const uint64_t w = width(t->get_child(0));
    // The successor always differs from the fixed value, even when it wraps: at width 4, 15
    // becomes 0.
    calculated_value(f.term, number(value_of(manager, c.value) + 1, w));
  }
};

// Needs two free operands among condition and branches: either both branches, or the condition and
// the branch it will select.
class IteCalculator : public AdHocCalculator {
 public:
  using AdHocCalculator::AdHocCalculator;
  void operator()(const Term_* t, const Term_* v) override {
    const auto ops = classify_all(t);
    int free = 0;
    for (const Operand& o : ops) free += o.free() ? 1 : 0;
    if (free < 2) not_free();
    const Operand& p = ops[0];
    const Operand& x = ops[1];
    const Operand& y = ops[2];
    if (!p.free()) {
      // The condition is fixed, so both branches are free here and both get v; which one it
      // selects does not matter.
      calculated_value(x.term, v);
      calculated_value(y.term, v);
    } else if (!x.free()) {
      // A fixed branch, numeral or not, is left to the other one: choosing
      // it would need its value to be v.
      calculated_value(p.term, manager->false_term);
      calculated_value(y.term, v);
    } else if (!y.free()) {
      calculated_value(p.term, manager->true_term);
      calculated_value(x.term, v);
    } else {
      // With everything free one choice of condition is enough, and the branch not selected gets v
      // too.
      calculated_value(p.term, manager->true_term);
      calculated_value(x.term, v);
      calculated_value(y.term, v);
    }
  }
};

class ConcatCalculator : public AdHocCalculator {
 public:
  using AdHocCalculator::AdHocCalculator;
  void operator()(const Term_* t, const Term_* v) override {
    const auto ops = classify_all(t);
    // Both parts have to be free: a fixed half would have to match its slice of v.
    if (!ops[0].free() || !ops[1].free()) not_free();
    const uint64_t wa = width(t->get_child(0));
    const uint64_t wb = width(t->get_child(1));
    const mpz_class x = value_of(manager, v);
    mpz_class high;
    // The first operand is the high part. With two 4-bit operands and v = 165, it gets 165 >> 4 =
    // 10.
    mpz_fdiv_q_2exp(high.get_mpz_t(), x.get_mpz_t(), wb);
    calculated_value(ops[0].term, number(high, wa));
    // `number` cuts v down to the low wb bits, here 165 mod 16 = 5.
    calculated_value(ops[1].term, number(x, wb));
  }
};

class ExtractCalculator : public AdHocCalculator {
 public:
  using AdHocCalculator::AdHocCalculator;
  void operator()(const Term_* t, const Term_* v) override {
    const Operand a = classify(t->get_child(0));
    if (!a.free()) not_free();
    uint64_t hi = 0;
    uint64_t lo = 0;
    manager->is_bv_extract(t->get_symbol(), &hi, &lo);
    mpz_class x = value_of(manager, v);
    // Moves v to the position the extraction reads and leaves the operand's other bits 0: v = 10
    // taken from bit 4 upwards gives 160.
    mpz_mul_2exp(x.get_mpz_t(), x.get_mpz_t(), lo);
    calculated_value(a.term, number(x, width(a.term)));
  }
};

// One operand free, its value a function of v (bvnot, bvneg, rotations).
class UnaryCalculator : public AdHocCalculator {
 public:
  enum Kind { NOT, NEG, ROL, ROR };
  UnaryCalculator(TermManager* m, ModelStore* s, FreeCoder* c, Kind kind)
      : AdHocCalculator(m, s, c), kind(kind) {}
  void operator()(const Term_* t, const Term_* v) override {
    const Operand a = classify(t->get_child(0));
    if (!a.free()) not_free();
    // These operators keep the width, so the term's own width serves for the operand.
    const uint64_t w = width(t);
    const mpz_class x = value_of(manager, v);
    uint64_t r = 0;
    if (kind == ROL) manager->is_bv_rotate_left(t->get_symbol(), &r);
    if (kind == ROR) manager->is_bv_rotate_right(t->get_symbol(), &r);
    // Rotating by the full width changes nothing; the reduction also keeps the shift amounts in
    // rotate_left within the width.
    r %= w;
    switch (kind) {
      case NOT:
        // Complement by subtraction from all ones: at width 4, v = 5 gives 15 - 5 = 10.
        calculated_value(a.term, number(pow2(w) - 1 - x, w));
        return;
      case NEG:
        calculated_value(a.term, number(-x, w));
        return;
      case ROL:  // the operand is v rotated right by r
        // A right rotation by r is a left rotation by w - r. When r is 0 that would be w, which is
        // replaced by 0.
        calculated_value(a.term, number(rotate_left(x, w - r == w ? 0 : w - r, w), w));
        return;
      default:
        calculated_value(a.term, number(rotate_left(x, r, w), w));
        return;
    }
  }

 private:
  // Expects r below w. The high part has r zero bits at the bottom and the low part is below 2^r,
  // so adding joins them without a carry: at width 4, 9 rotated by 1 is (18 + 1) mod 16 = 3.
  static mpz_class rotate_left(const mpz_class& x, uint64_t r, uint64_t w) {
    if (r == 0) return x;
    mpz_class high;
    mpz_class low;
    mpz_mul_2exp(high.get_mpz_t(), x.get_mpz_t(), r);
    mpz_fdiv_q_2exp(low.get_mpz_t(), x.get_mpz_t(), w - r);
    return mod(high + low, w);
  }
  Kind kind;
};

// Both free: a := v, b := a neutral value (xor, add, sub, shifts: 0;
// divisions: 1); one free where the operator can be inverted.
class BinaryCalculator : public AdHocCalculator {
 public:
  enum Kind { XOR, ADD, SUB, COMP, UDIV, SDIV, LSHL, LSHR, ASHR };
  BinaryCalculator(TermManager* m, ModelStore* s, FreeCoder* c, Kind kind)
      : AdHocCalculator(m, s, c), kind(kind) {}
  void operator()(const Term_* t, const Term_* v) override {
    const auto ops = classify_all(t);
    // Taken from an operand, because the comparison COMP has operands of another width than its
    // result.
    const uint64_t w = width(t->get_child(0));
    const mpz_class x = value_of(manager, v);
    if (ops[0].free() && ops[1].free()) {
      if (kind == COMP) {
        // The second operand becomes 0 below, so 0 makes the two equal and 1 makes them different.
        calculated_value(ops[0].term, number(x == 1 ? 0 : 1, w));
      } else {
        calculated_value(ops[0].term, v);
      }
      // The neutral right operand: v + 0, v xor 0 and v shifted by 0 are v, and dividing by 1
      // gives v as well.
      calculated_value(ops[1].term, number(kind == UDIV || kind == SDIV ? 1 : 0, w));
      return;
    }
    if (!ops[0].free() && !ops[1].free()) {
      if (kind == ADD) throw error("term was not free..\n");
      not_free();
    }
    const bool first = ops[0].free();
    const Operand& f = first ? ops[0] : ops[1];
    const mpz_class c = value_of(manager, (first ? ops[1] : ops[0]).value);
    switch (kind) {
      case XOR:
        // Xor is its own inverse, so the same formula serves whichever side is free.
        calculated_value(f.term, number(x ^ c, w));
        return;
      case ADD:
        // May go negative and wrap: at width 4, v = 2 with a fixed 5 gives -3, stored as 13, and
        // 13 + 5 = 18 is 2 again.
        calculated_value(f.term, number(x - c, w));
        return;
      case SUB:  // a - b = v
        // A free a is v + b, a free b is a - v. The casts give both branches one type, as GMP's
        // sums and differences are different expression types.
        calculated_value(f.term, number(first ? mpz_class(c + x) : mpz_class(c - x), w));
        return;
      case COMP:
        calculated_value(f.term, number(x == 1 ? c : mpz_class(c + 1), w));
        return;
      default:
        // Divisions and shifts are not solved against a fixed operand, so they need both operands
        // free.
        not_free();
    }
  }

 private:
  Kind kind;
};

// Solves a * b = v modulo 2^w: with both free as v * 1, with one free by multiplying v with the
// inverse of the fixed factor.
class MulCalculator : public AdHocCalculator {
 public:
  using AdHocCalculator::AdHocCalculator;
  void operator()(const Term_* t, const Term_* v) override {
    const auto ops = classify_all(t);
    const uint64_t w = width(t);
    if (ops[0].free() && ops[1].free()) {
      calculated_value(ops[0].term, v);
      calculated_value(ops[1].term, number(1, w));
      return;
    }
    if (!ops[0].free() && !ops[1].free()) not_free();
    const bool first = ops[0].free();
    const mpz_class c = value_of(manager, (first ? ops[1] : ops[0]).value);
    // An even number, 0 included, has no inverse modulo a power of two and is refused for every v.
    if (mpz_even_p(c.get_mpz_t())) throw error(kNoValue);
    // The inverse of an odd c modulo 2^w.
    const mpz_class m = pow2(w);
    // Extended Euclid, keeping t0 * c equal to r0 and t1 * c equal to r1 modulo m. Since c is odd
    // the loop ends with r0 = 1, and t0 is the inverse.
    mpz_class r0 = m, r1 = c, t0 = 0, t1 = 1;
    while (r1 != 0) {
      mpz_class q;
      mpz_class r;
      mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), r0.get_mpz_t(), r1.get_mpz_t());
      const mpz_class t2 = t0 - q * t1;
      t0 = t1;
      t1 = t2;
      r0 = r1;
      r1 = r;
    }
    if (t0 < 0) t0 += m;
    // At width 4 with c = 3 the loop leaves t0 = -5, made 11 above; v = 6 then gives 66 mod 16 =
    // 2, and 3 * 2 = 6.
    calculated_value((first ? ops[0] : ops[1]).term, number(t0 * value_of(manager, v), w));
  }
};

// a < b (unsigned or signed) must be v.
class LessCalculator : public AdHocCalculator {
 public:
  LessCalculator(TermManager* m, ModelStore* s, FreeCoder* c, bool is_signed)
      : AdHocCalculator(m, s, c), is_signed(is_signed) {}
  void operator()(const Term_* t, const Term_* v) override { solve(t, v, classify_all(t)); }

  // Takes the operands separately from the term, so that LessEqualCalculator can pass them swapped
  // without classifying them again.
  void solve(const Term_* t, const Term_* v, const std::vector<Operand>& ops) {
    const uint64_t w = width(t->get_child(0));
    const bool want = is_true(v);
    if (ops[0].free() && ops[1].free()) {
      // At width 1 the signed values are 0 and -1, the latter written as bit 1, so a true a < b
      // needs a = 1 and b = 0 instead of 0 and 1.
      if (is_signed && w == 1) {
        calculated_value(ops[0].term, number(want ? 1 : 0, w));
      } else {
        calculated_value(ops[0].term, number(0, w));
      }
      calculated_value(ops[1].term, number(want && !(is_signed && w == 1) ? 1 : 0, w));
      return;
    }
    if (!ops[0].free() && !ops[1].free()) not_free();
    // The largest and smallest values as unsigned bit patterns: at width 4 they are 15 and 0
    // unsigned, 7 and 8 signed, where 8 stands for -8.
    const mpz_class top = is_signed ? pow2(w - 1) - 1 : pow2(w) - 1;
    const mpz_class bottom = is_signed ? pow2(w - 1) : mpz_class(0);
    if (ops[1].free()) {
      const mpz_class c = value_of(manager, ops[0].value);
      // Nothing is greater than the largest value, so a true a < b cannot be reached; a false one
      // always can, by making both equal.
      if (want && c == top) throw error(kNoValue);
      // The successor also holds for signed values because of the wrap: at width 4, c = 15 is -1,
      // and 16 reduces to 0, which is greater.
      calculated_value(ops[1].term, number(want ? mpz_class(c + 1) : c, w));
    } else {
      const mpz_class c = value_of(manager, ops[1].value);
      if (want && c == bottom) throw error(kNoValue);
      // The mirror case: a signed c = 0 gives -1, stored as 15 at width 4, which is less than 0.
      calculated_value(ops[0].term, number(want ? mpz_class(c - 1) : c, w));
    }
  }

 private:
  bool is_signed;
};

// a <= b is v exactly when b < a is not v.
class LessEqualCalculator : public AdHocCalculator {
 public:
  LessEqualCalculator(TermManager* m, ModelStore* s, FreeCoder* c, bool is_signed)
      : AdHocCalculator(m, s, c), strict(m, s, c, is_signed) {}
  void operator()(const Term_* t, const Term_* v) override {
    const auto ops = classify_all(t);
    if (!ops[0].free() && !ops[1].free()) not_free();
    // The wanted truth value is negated and the operands are swapped. The term is passed on only
    // for its operand width, which both sides share.
    strict.solve(t, is_true(v) ? manager->false_term : manager->true_term, {ops[1], ops[0]});
  }

 private:
  LessCalculator strict;
};

// For remainders and extensions. An extension, for one, cannot produce every value of its wider
// result, so a free operand does not make the term free.
class NeverFreeCalculator : public AdHocCalculator {
 public:
  using AdHocCalculator::AdHocCalculator;
  void operator()(const Term_*, const Term_*) override { throw error(kNeverFree); }
};

// A family of calculators fixed to one operator: the family's rule with the
// operator's own parameters.
template <class Family, auto... parameters>
class FixedCalculator : public Family {
 public:
  // The operator's parameters follow the three shared pointers; with an empty pack this is the
  // family's plain three-argument constructor.
  FixedCalculator(TermManager* m, ModelStore* s, FreeCoder* c) : Family(m, s, c, parameters...) {}
};

}  // namespace

// One calculator per operator free coding may replace.
class AndAdHocCalculator : public FixedCalculator<SameValueCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

class OrAdHocCalculator : public FixedCalculator<SameValueCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

class NotAdHocCalculator : public FixedCalculator<NotCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

class IffAdHocCalculator : public FixedCalculator<IffCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

class EqAdHocCalculator : public FixedCalculator<EqCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

class IteAdHocCalculator : public FixedCalculator<IteCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVConcatAdHocCalculator : public FixedCalculator<ConcatCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

// Bits of the operand outside the selected range are unconstrained by the term and come out as 0.
class BVSelectAdHocCalculator : public FixedCalculator<ExtractCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVNotAdHocCalculator : public FixedCalculator<UnaryCalculator, UnaryCalculator::NOT> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVAndAdHocCalculator : public FixedCalculator<SameValueCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVOrAdHocCalculator : public FixedCalculator<SameValueCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVXorAdHocCalculator : public FixedCalculator<BinaryCalculator, BinaryCalculator::XOR> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVUltAdHocCalculator : public FixedCalculator<LessCalculator, false> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVSltAdHocCalculator : public FixedCalculator<LessCalculator, true> {
 public:
  using FixedCalculator::FixedCalculator;
};

// Shares the strict comparison's rule, so its limits apply with the sides exchanged: a <= b cannot
// be made false when a is fixed at 0.
class BVUleAdHocCalculator : public FixedCalculator<LessEqualCalculator, false> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVSleAdHocCalculator : public FixedCalculator<LessEqualCalculator, true> {
 public:
  using FixedCalculator::FixedCalculator;
};

// Its result is a one-bit vector, not a Boolean, so the wanted value is compared with the number
// 1.
class BVCompAdHocCalculator : public FixedCalculator<BinaryCalculator, BinaryCalculator::COMP> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVNegAdHocCalculator : public FixedCalculator<UnaryCalculator, UnaryCalculator::NEG> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVAddAdHocCalculator : public FixedCalculator<BinaryCalculator, BinaryCalculator::ADD> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVSubAdHocCalculator : public FixedCalculator<BinaryCalculator, BinaryCalculator::SUB> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVMulAdHocCalculator : public FixedCalculator<MulCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

// Solvable only as v divided by 1, with both operands free.
class BVUdivAdHocCalculator : public FixedCalculator<BinaryCalculator, BinaryCalculator::UDIV> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVSdivAdHocCalculator : public FixedCalculator<BinaryCalculator, BinaryCalculator::SDIV> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVUremAdHocCalculator : public FixedCalculator<NeverFreeCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVSremAdHocCalculator : public FixedCalculator<NeverFreeCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

// Solvable only as v shifted by 0, with both operands free; the two right shifts follow the same
// rule.
class BVLslAdHocCalculator : public FixedCalculator<BinaryCalculator, BinaryCalculator::LSHL> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVLsrAdHocCalculator : public FixedCalculator<BinaryCalculator, BinaryCalculator::LSHR> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVAsrAdHocCalculator : public FixedCalculator<BinaryCalculator, BinaryCalculator::ASHR> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVRolAdHocCalculator : public FixedCalculator<UnaryCalculator, UnaryCalculator::ROL> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVRorAdHocCalculator : public FixedCalculator<UnaryCalculator, UnaryCalculator::ROR> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVZextAdHocCalculator : public FixedCalculator<NeverFreeCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

class BVSextAdHocCalculator : public FixedCalculator<NeverFreeCalculator> {
 public:
  using FixedCalculator::FixedCalculator;
};

// The calculators work through the three pointers each time they are called, so manager, store and
// coder must outlive the returned list.
std::vector<std::pair<SymbolTag::tag, std::unique_ptr<AdHocCalculator>>> make_calculators(
    TermManager* m, ModelStore* s, FreeCoder* c) {
  std::vector<std::pair<SymbolTag::tag, std::unique_ptr<AdHocCalculator>>> out;
  // Wraps the raw pointer before the list grows, so the calculator is not leaked if the insertion
  // throws.
  auto add = [&out](SymbolTag::tag tag, AdHocCalculator* calc) {
    out.emplace_back(tag, std::unique_ptr<AdHocCalculator>(calc));
  };
  add(SymbolTag::AND, new AndAdHocCalculator(m, s, c));
  add(SymbolTag::OR, new OrAdHocCalculator(m, s, c));
  add(SymbolTag::NOT, new NotAdHocCalculator(m, s, c));
  add(SymbolTag::IFF, new IffAdHocCalculator(m, s, c));
  add(SymbolTag::EQ, new EqAdHocCalculator(m, s, c));
  add(SymbolTag::ITE, new IteAdHocCalculator(m, s, c));
  add(SymbolTag::BV_CONCAT, new BVConcatAdHocCalculator(m, s, c));
  add(SymbolTag::BV_EXTRACT, new BVSelectAdHocCalculator(m, s, c));
  add(SymbolTag::BV_NOT, new BVNotAdHocCalculator(m, s, c));
  add(SymbolTag::BV_AND, new BVAndAdHocCalculator(m, s, c));
  add(SymbolTag::BV_OR, new BVOrAdHocCalculator(m, s, c));
  add(SymbolTag::BV_XOR, new BVXorAdHocCalculator(m, s, c));
  add(SymbolTag::BV_ULT, new BVUltAdHocCalculator(m, s, c));
  add(SymbolTag::BV_SLT, new BVSltAdHocCalculator(m, s, c));
  add(SymbolTag::BV_ULE, new BVUleAdHocCalculator(m, s, c));
  add(SymbolTag::BV_SLE, new BVSleAdHocCalculator(m, s, c));
  add(SymbolTag::BV_COMP, new BVCompAdHocCalculator(m, s, c));
  add(SymbolTag::BV_NEG, new BVNegAdHocCalculator(m, s, c));
  add(SymbolTag::BV_ADD, new BVAddAdHocCalculator(m, s, c));
  add(SymbolTag::BV_SUB, new BVSubAdHocCalculator(m, s, c));
  add(SymbolTag::BV_MUL, new BVMulAdHocCalculator(m, s, c));
  add(SymbolTag::BV_UDIV, new BVUdivAdHocCalculator(m, s, c));
  add(SymbolTag::BV_SDIV, new BVSdivAdHocCalculator(m, s, c));
  // Remainders and, at the end, extensions are registered too, so looking up their tag finds a
  // calculator that throws instead of no entry.
  add(SymbolTag::BV_UREM, new BVUremAdHocCalculator(m, s, c));
  add(SymbolTag::BV_SREM, new BVSremAdHocCalculator(m, s, c));
  add(SymbolTag::BV_LSHL, new BVLslAdHocCalculator(m, s, c));
  add(SymbolTag::BV_LSHR, new BVLsrAdHocCalculator(m, s, c));
  add(SymbolTag::BV_ASHR, new BVAsrAdHocCalculator(m, s, c));
  add(SymbolTag::BV_ROL, new BVRolAdHocCalculator(m, s, c));
  add(SymbolTag::BV_ROR, new BVRorAdHocCalculator(m, s, c));
  add(SymbolTag::BV_ZEXT, new BVZextAdHocCalculator(m, s, c));
  add(SymbolTag::BV_SEXT, new BVSextAdHocCalculator(m, s, c));
  return out;
}

}  // namespace brox::adhoccalculator
