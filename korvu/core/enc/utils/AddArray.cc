// Word arithmetic over arrays of bit ADDs.

#include "korvu/core/enc/utils/AddArray.h"

#include <algorithm>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"

namespace {

// Bits in a working vector; every entry holds one reference.
typedef std::vector<add_ptr> Bits;

// Releases one reference per entry, so it must not be given a vector from bits_of or with_sign_of,
// whose entries are borrowed.
void free_bits(DDMgr_ptr dd, Bits* bits) {
  for (add_ptr a : *bits) add_free(dd, a);
  bits->clear();
}

// No add_dup here: the entries stay owned by the array, which has to outlive the vector. The
// result may be read by the circuits but not passed to free_bits or to_array.
Bits bits_of(AddArray_ptr a) {
  Bits bits(AddArray_get_size(a));
  for (int i = 0; i < AddArray_get_size(a); ++i) bits[i] = AddArray_get_n(a, i);
  return bits;
}

// Takes over the references of the vector.
AddArray_ptr to_array(const Bits& bits) {
  AddArray_ptr r = AddArray_create(static_cast<int>(bits.size()));
  for (size_t i = 0; i < bits.size(); ++i) AddArray_set_n(r, static_cast<int>(i), bits[i]);
  return r;
}

// The caller's reference moves into the one-entry array, which is how the comparisons wrap their
// Boolean result.
AddArray_ptr single(add_ptr a) {
  return AddArray_from_add(a);
}

KorvuEnv_ptr env_of(DDMgr_ptr dd) {
  return DDMgr_get_environment(dd);
}

node_ptr number_node(DDMgr_ptr dd, int value) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(dd));
  return NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(value), nullptr);
}

// A failure leaf at the line of the expression being evaluated.
add_ptr failure_leaf(DDMgr_ptr dd, const char* message, FailureKind kind) {
  // The line is read when the leaf is built, so the error manager must already point at the
  // expression being evaluated; without a current node the line is 0. The caller frees the
  // returned leaf.
  ErrorMgr_ptr errmgr = node_env_error_mgr(env_of(dd));
  node_ptr subject = ErrorMgr_get_the_node(errmgr);
  const int line = subject != nullptr ? node_get_lineno(subject) : 0;
  return add_leaf(dd, ErrorMgr_failure_make(errmgr, message, kind, line));
}

// Short names keep the circuits readable; operands are borrowed, results new.
add_ptr band(DDMgr_ptr dd, add_ptr a, add_ptr b) {
  return add_and(dd, a, b);
}
add_ptr bor(DDMgr_ptr dd, add_ptr a, add_ptr b) {
  return add_or(dd, a, b);
}
add_ptr bxor(DDMgr_ptr dd, add_ptr a, add_ptr b) {
  return add_xor(dd, a, b);
}
add_ptr biff(DDMgr_ptr dd, add_ptr a, add_ptr b) {
  return add_iff(dd, a, b);
}
add_ptr bite(DDMgr_ptr dd, add_ptr c, add_ptr t, add_ptr e) {
  return add_ifthenelse(dd, c, t, e);
}

// Replaces *slot by value, releasing the old one.
void assign(DDMgr_ptr dd, add_ptr* slot, add_ptr value) {
  // value is evaluated before this call, so it may be computed from *slot itself, as in assign(dd,
  // &r, bite(dd, c, x, r)). It must carry its own reference, since the slot takes it over.
  add_free(dd, *slot);
  *slot = value;
}

Bits constant_bits(DDMgr_ptr dd, int width, uint64_t value) {
  Bits bits(width);
  for (int i = 0; i < width; ++i) {
    // The i < 64 test keeps the shift defined for words wider than the constant; those upper bits
    // are false. A value too large for the width loses its upper bits: width 2 with value 5 gives
    // the bits of 1.
    bits[i] = (i < 64 && ((value >> i) & 1) != 0) ? add_true(dd) : add_false(dd);
  }
  return bits;
}

Bits not_bits(DDMgr_ptr dd, const Bits& a) {
  Bits r(a.size());
  for (size_t i = 0; i < a.size(); ++i) r[i] = add_not(dd, a[i]);
  return r;
}

// Ripple-carry adder over a's width; the final carry is returned
// referenced through carry_out when asked for, else released.
Bits adder(DDMgr_ptr dd, const Bits& a, const Bits& b, add_ptr carry_in, add_ptr* carry_out) {
  // The width comes from a alone. A shorter b makes b.at throw instead of reading past its end.
  Bits sum(a.size());
  // carry_in remains the caller's, so the chain starts on a reference of its own that assign can
  // release at the first step.
  add_ptr carry = add_dup(carry_in);
  for (size_t i = 0; i < a.size(); ++i) {
    add_ptr bi = b.at(i);
    add_ptr s = bxor(dd, a[i], bi);
    sum[i] = bxor(dd, s, carry);
    // The carry out of the top bit is the largest of all; nobody reads it
    // unless asked for.
    if (i + 1 == a.size() && carry_out == nullptr) {
      add_free(dd, s);
      break;
    }
    // A carry arises when both bits are set, or when exactly one is set and a carry comes in. s is
    // reused for the second case and can be freed only after it.
    add_ptr both = band(dd, a[i], bi);
    add_ptr propagated = band(dd, s, carry);
    add_ptr next = bor(dd, both, propagated);
    add_free(dd, both);
    add_free(dd, propagated);
    add_free(dd, s);
    assign(dd, &carry, next);
  }
  if (carry_out != nullptr) {
    *carry_out = carry;
  } else {
    add_free(dd, carry);
  }
  return sum;
}

// The sum wraps at a's width: in 4 bits 9 + 8 gives 1.
Bits plus_bits(DDMgr_ptr dd, const Bits& a, const Bits& b) {
  add_ptr f = add_false(dd);
  Bits r = adder(dd, a, b, f, nullptr);
  add_free(dd, f);
  return r;
}

// Subtraction is a + not(b) + 1, the 1 entering as the carry in. In 4 bits 3 - 5 is 3 + 10 + 1 =
// 14, the pattern of -2.
Bits minus_bits(DDMgr_ptr dd, const Bits& a, const Bits& b) {
  Bits nb = not_bits(dd, b);
  add_ptr t = add_true(dd);
  Bits r = adder(dd, a, nb, t, nullptr);
  add_free(dd, t);
  free_bits(dd, &nb);
  return r;
}

// The carry out of x + y + carry_in, built without the sum bits: the sum
// of two wide terms (products, say) is far larger than the carry chain
// and would only be thrown away. The carry is the adder's own formula, so
// that a failure leaf in a bit goes where it went through the adder.
add_ptr carry_of(DDMgr_ptr dd, const Bits& x, const Bits& y, bool carry_in) {
  add_ptr carry = carry_in ? add_true(dd) : add_false(dd);
  for (size_t i = 0; i < x.size(); ++i) {
    add_ptr s = bxor(dd, x[i], y.at(i));
    add_ptr both = band(dd, x[i], y.at(i));
    add_ptr propagated = band(dd, s, carry);
    // bor has already combined both terms when assign drops the old carry, and propagated was
    // built from that carry earlier, so the three temporaries can go right after.
    assign(dd, &carry, bor(dd, both, propagated));
    for (add_ptr t : {s, both, propagated}) add_free(dd, t);
  }
  return carry;
}

// a < b: the carry out of not(a) + b.
add_ptr unsigned_less(DDMgr_ptr dd, const Bits& a, const Bits& b) {
  // In w bits not(a) is 2^w - 1 - a, so the sum reaches 2^w exactly when b > a. With 4 bits, a = 3
  // and b = 5 give 12 + 5 = 17, a carry; a = b = 5 gives 10 + 5 = 15, none.
  Bits na = not_bits(dd, a);
  add_ptr r = carry_of(dd, na, b, false);
  free_bits(dd, &na);
  return r;
}

// a <= b: the carry out of b + not(a) + 1.
add_ptr unsigned_less_equal(DDMgr_ptr dd, const Bits& a, const Bits& b) {
  // The added 1 lets equality through: in 4 bits a = b = 5 gives 5 + 10 + 1 = 16, which carries,
  // while a = 6, b = 5 gives 5 + 9 + 1 = 15, which does not.
  Bits na = not_bits(dd, a);
  add_ptr r = carry_of(dd, b, na, true);
  free_bits(dd, &na);
  return r;
}

// Exchanging the sign bits turns two's complement order into unsigned order.
Bits with_sign_of(const Bits& a, const Bits& other) {
  // With equal signs nothing changes; with different ones the negative operand gets top bit 0 and
  // becomes the smaller. In 4 bits -1 and 1 (1111 and 0001) turn into 0111 and 1001, and 7 < 9.
  // The entries are borrowed copies, and a needs at least one bit.
  Bits r = a;
  r.back() = other.back();
  return r;
}

// from_top selects the order in which the bits are accumulated, and so which intermediate diagrams
// get built; for Boolean bits the result is the same function. The result is a new reference,
// false for an empty vector.
add_ptr disjunction(DDMgr_ptr dd, const Bits& bits, bool from_top) {
  add_ptr acc = add_false(dd);
  for (size_t k = 0; k < bits.size(); ++k) {
    add_or_accumulate(dd, &acc, bits[from_top ? bits.size() - 1 - k : k]);
  }
  return acc;
}

// Every bit becomes bite(nz, bit, division-by-zero failure).
void mask_division_by_zero(DDMgr_ptr dd, Bits* bits, add_ptr nz) {
  // nz is the Boolean ADD "divisor is not zero". The failure goes into each bit, so whichever bit
  // is read under a zero divisor shows it; one leaf is shared by all and released at the end.
  add_ptr fail = failure_leaf(dd, "Division by zero", FAILURE_DIV_BY_ZERO);
  for (add_ptr& bit : *bits) assign(dd, &bit, bite(dd, nz, bit, fail));
  add_free(dd, fail);
}

// rem shifted up by one with bit as the new bit 0.
void shift_in(DDMgr_ptr dd, Bits* rem, add_ptr bit) {
  // The top bit leaves the vector, so its reference is dropped first. The others move as plain
  // pointers, from the top down so that none is overwritten before it has moved.
  add_free(dd, rem->back());
  for (size_t k = rem->size() - 1; k > 0; --k) (*rem)[k] = (*rem)[k - 1];
  (*rem)[0] = add_dup(bit);
}

// Long division from the top bit down: shift the next dividend bit into the remainder, and
// subtract the divisor if it fits. For 13 / 3 in 4 bits the remainder runs 1, 3 (fits, leaves 0),
// 0, 1, giving quotient 0100 = 4 and remainder 1. The outputs are overwritten without release, so
// callers pass empty vectors.
void unsigned_division(DDMgr_ptr dd, const Bits& a, const Bits& b, Bits* quot, Bits* rem) {
  const size_t w = a.size();
  *rem = constant_bits(dd, static_cast<int>(w), 0);
  quot->assign(w, nullptr);
  for (size_t step = 0; step < w; ++step) {
    const size_t j = w - 1 - step;
    // The bit pushed out at the top is 0: after s steps the remainder is made from s dividend
    // bits, is below 2^s, and s is less than w here.
    shift_in(dd, rem, a[j]);
    add_ptr ge = unsigned_less_equal(dd, b, *rem);
    Bits masked(w);
    // Masking the divisor with ge makes one subtractor serve both cases: it subtracts b where b
    // fits and 0 elsewhere. ge then moves into the quotient as its bit j, which is why it is not
    // freed.
    for (size_t k = 0; k < w; ++k) masked[k] = band(dd, b[k], ge);
    Bits next = minus_bits(dd, *rem, masked);
    free_bits(dd, &masked);
    free_bits(dd, rem);
    *rem = next;
    (*quot)[j] = ge;
  }
  // The division runs to the end for a zero divisor too, with meaningless bits there; the masks
  // replace them by the failure afterwards.
  add_ptr nz = disjunction(dd, b, false);
  mask_division_by_zero(dd, quot, nz);
  mask_division_by_zero(dd, rem, nz);
  add_free(dd, nz);
}

// Divides signed words directly, truncating toward zero, with the remainder taking the dividend's
// sign. The loop builds the quotient's magnitude and the sign is applied at the end. For -7 / 2 in
// 4 bits the partial remainders are -1, -2, -4 and -3; the last two steps are kept, leaving -2 and
// -1, so the magnitude is 0011 and the result is -3 with remainder -1.
void signed_division(DDMgr_ptr dd, const Bits& a, const Bits& b, Bits* quot, Bits* rem) {
  const size_t w = a.size();
  rem->assign(w, nullptr);
  // The remainder starts as the sign extension of the dividend, all ones for a negative one, so
  // that shifting bits in yields its leading part as a signed number.
  for (size_t k = 0; k < w; ++k) (*rem)[k] = add_dup(a[w - 1]);
  quot->assign(w, nullptr);
  for (size_t step = 0; step < w; ++step) {
    const size_t j = w - 1 - step;
    shift_in(dd, rem, a[j]);
    Bits sum = plus_bits(dd, *rem, b);
    Bits diff = minus_bits(dd, *rem, b);
    // The trial moves the remainder toward zero: subtract the divisor when the signs agree, add it
    // when they differ.
    add_ptr same = biff(dd, rem->back(), b.back());
    Bits trial(w);
    for (size_t k = 0; k < w; ++k) trial[k] = bite(dd, same, diff[k], sum[k]);
    add_free(dd, same);
    free_bits(dd, &sum);
    free_bits(dd, &diff);
    // Nonzero trial, or dividend bits still to come.
    add_ptr any = disjunction(dd, trial, true);
    // A negative remainder that reaches zero changes its sign bit, yet is a valid step if the
    // dividend bits below j are all 0. With -6 / 2 the last step goes from -2 to 0 and must be
    // kept, else the result would be -2 with remainder -2. With a 1 still to come, accepting zero
    // would lose the negative sign and the remainder would end up positive.
    for (size_t k = j; k > 0; --k) add_or_accumulate(dd, &any, a[k - 1]);
    add_ptr z = add_not(dd, any);
    add_free(dd, any);
    add_ptr kept_sign = biff(dd, rem->back(), trial.back());
    add_ptr keep = bor(dd, kept_sign, z);
    add_free(dd, kept_sign);
    add_free(dd, z);
    // The untouched remainder is restored where the trial overshot zero. keep is then handed to
    // the quotient as bit j.
    for (size_t k = 0; k < w; ++k) assign(dd, &(*rem)[k], bite(dd, keep, trial[k], (*rem)[k]));
    free_bits(dd, &trial);
    (*quot)[j] = keep;
  }
  Bits zero = constant_bits(dd, static_cast<int>(w), 0);
  // The negated quotient is used where dividend and divisor have different signs. The magnitude is
  // taken modulo 2^w, so in 4 bits -8 / -1 gives the pattern 1000, which is -8 again.
  Bits neg = minus_bits(dd, zero, *quot);
  free_bits(dd, &zero);
  add_ptr same_sign = biff(dd, a.back(), b.back());
  for (size_t k = 0; k < w; ++k) assign(dd, &(*quot)[k], bite(dd, same_sign, (*quot)[k], neg[k]));
  add_free(dd, same_sign);
  free_bits(dd, &neg);
  add_ptr nz = disjunction(dd, b, true);
  mask_division_by_zero(dd, quot, nz);
  mask_division_by_zero(dd, rem, nz);
  add_free(dd, nz);
}

// ---- Shift and rotation amounts

void check_true_false_leaf(void* data, node_ptr value) {
  const int kind = node_get_type(value);
  // The flag is only ever cleared, so one leaf of another kind settles the answer whatever the
  // order of the walk; the caller starts it at true.
  if (kind != TRUE && kind != FALSE) *static_cast<bool*>(data) = false;
}

bool _add_is_true_false_add(DDMgr_ptr dd, add_ptr a) {
  bool leaves_true_false = true;
  add_walkleaves_data(dd, check_true_false_leaf, &leaves_true_false, a);
  return leaves_true_false;
}

// A shift or rotation amount in one of two forms: bits and kmax are meaningful when is_word is
// set, value otherwise. Both forms borrow from the amount array, which must outlive the struct.
struct Amount {
  bool is_word;
  Bits bits;      // the word amount, borrowed
  add_ptr value;  // the integer amount, borrowed
  uint64_t kmax;  // largest value of a word amount
};

Amount read_amount(DDMgr_ptr dd, AddArray_ptr amount) {
  Amount r{false, {}, nullptr, 0};
  // More than one entry means a word. A single entry is ambiguous, so its leaves decide: only TRUE
  // and FALSE make it a one-bit word, anything else an integer.
  if (AddArray_get_size(amount) > 1 || _add_is_true_false_add(dd, AddArray_get_add(amount))) {
    r.is_word = true;
    r.bits = bits_of(amount);
    const size_t m = r.bits.size();
    // Three bits give 7. From 63 bits on the value is capped, which avoids an undefined shift by
    // 64 and is still far above any int position.
    r.kmax = m >= 63 ? UINT64_MAX >> 1 : (uint64_t{1} << m) - 1;
  } else {
    r.value = AddArray_get_add(amount);
  }
  return r;
}

add_ptr word_equal(DDMgr_ptr dd, const Bits& a, const Bits& b);

// The Boolean ADD amount = k.
add_ptr amount_is(DDMgr_ptr dd, const Amount& amount, int k) {
  if (amount.is_word) {
    // constant_bits cuts k to the amount's width, so a k above kmax would match a smaller amount:
    // with 2 bits, 5 would match 1. Callers limit k through bounded for this reason.
    Bits c = constant_bits(dd, static_cast<int>(amount.bits.size()), static_cast<uint64_t>(k));
    add_ptr r = word_equal(dd, amount.bits, c);
    free_bits(dd, &c);
    return r;
  }
  add_ptr leaf = add_leaf(dd, number_node(dd, k));
  add_ptr r = add_apply(dd, node_equal, amount.value, leaf);
  add_free(dd, leaf);
  return r;
}

// The value of a shift where no tried amount matched: the fill inside
// 0..w, the failure outside.
add_ptr shift_default(DDMgr_ptr dd, const Amount& amount, int w, add_ptr fill,
                      const char* message) {
  add_ptr fail = failure_leaf(dd, message, FAILURE_UNSPECIFIED);
  add_ptr in_range = nullptr;
  if (!amount.is_word) {
    add_ptr zero = add_leaf(dd, number_node(dd, 0));
    add_ptr width = add_leaf(dd, number_node(dd, w));
    add_ptr ge = add_apply(dd, node_ge, amount.value, zero);
    add_ptr le = add_apply(dd, node_le, amount.value, width);
    in_range = band(dd, ge, le);
    // An integer amount can be negative or exceed w, so both ends are tested. w itself is allowed
    // and shifts every bit out, leaving the fill.
    for (add_ptr x : {zero, width, ge, le}) add_free(dd, x);
  } else if (static_cast<uint64_t>(w) >= amount.kmax) {
    // A word amount that cannot exceed w needs no range test, and the failure leaf is dropped
    // unused. An 8-bit word with a 3-bit amount (kmax 7) ends here.
    add_free(dd, fail);
    return add_dup(fill);
  } else {
    // w is below kmax in this branch, so it fits in the amount's bits without being cut. For a
    // 4-bit word and a 3-bit amount, 5 to 7 fail.
    Bits c = constant_bits(dd, static_cast<int>(amount.bits.size()), static_cast<uint64_t>(w));
    in_range = unsigned_less_equal(dd, amount.bits, c);
    free_bits(dd, &c);
  }
  add_ptr r = bite(dd, in_range, fill, fail);
  add_free(dd, in_range);
  add_free(dd, fail);
  return r;
}

int bounded(const Amount& amount, int k) {
  if (!amount.is_word) return k;
  // The cast to int cannot lose anything, as kmax is at most k when it is chosen.
  return static_cast<uint64_t>(k) < amount.kmax ? k : static_cast<int>(amount.kmax);
}

// Wraps r = bite(amount = k, pick(k), r) for k from top down to 0.
template <typename Pick>
add_ptr select_chain(DDMgr_ptr dd, const Amount& amount, int top, add_ptr inner, Pick pick) {
  // Takes over the reference of inner, while pick returns borrowed ADDs. At most one test amount =
  // k holds, so the nesting order does not affect the value, and a top below 0 returns inner as it
  // came.
  add_ptr r = inner;
  for (int k = top; k >= 0; --k) {
    add_ptr is_k = amount_is(dd, amount, k);
    assign(dd, &r, bite(dd, is_k, pick(k), r));
    add_free(dd, is_k);
  }
  return r;
}

AddArray_ptr shift(DDMgr_ptr dd, AddArray_ptr arg, AddArray_ptr amount_array, bool left,
                   bool is_signed) {
  const Bits a = bits_of(arg);
  const int w = static_cast<int>(a.size());
  const Amount amount = read_amount(dd, amount_array);
  // Only the signed right shift fills with the sign bit; the other shifts fill with false.
  add_ptr fill = left || !is_signed ? add_false(dd) : add_dup(a.back());
  const char* message = left ? "Right operand of left-shift is out of range"
                             : "Right operand of right-shift is out of range";
  Bits r(w);
  for (int i = 0; i < w; ++i) {
    // A fresh default for each result bit, because select_chain consumes it.
    add_ptr d = shift_default(dd, amount, w, fill, message);
    if (left) {
      // Amounts above i would need a bit below position 0, so they are left to the default. For i
      // = 2 in a 4-bit word: amounts 0, 1, 2 select a[2], a[1], a[0], amounts 3 and 4 give false,
      // others the failure.
      r[i] = select_chain(dd, amount, bounded(amount, i), d, [&](int k) { return a[i - k]; });
    } else {
      // Here the source is i + k, which must stay at or below w - 1; larger amounts fall to the
      // fill or the failure.
      r[i] =
          select_chain(dd, amount, bounded(amount, w - 1 - i), d, [&](int k) { return a[i + k]; });
    }
  }
  add_free(dd, fill);
  return to_array(r);
}

AddArray_ptr rotate(DDMgr_ptr dd, AddArray_ptr arg, AddArray_ptr amount_array, bool left) {
  const Bits a = bits_of(arg);
  const int w = static_cast<int>(a.size());
  const Amount amount = read_amount(dd, amount_array);
  // Amounts 0 to w are accepted, w giving the word back unchanged. Whatever the chain does not
  // match keeps the failure leaf; no separate range test is needed.
  const int dmax = bounded(amount, w);
  Bits r(w);
  for (int i = 0; i < w; ++i) {
    add_ptr fail =
        failure_leaf(dd, "Right operand of rotate operation is out of range", FAILURE_UNSPECIFIED);
    r[i] = select_chain(dd, amount, dmax, fail, [&](int k) {
      const int j = left ? i - k : i + k;
      // % keeps the sign of a negative j, hence the added w. Rotating a 4-bit word left by 3, bit
      // 1 has j = -2, which becomes 2.
      return a[((j % w) + w) % w];
    });
  }
  return to_array(r);
}

add_ptr word_equal(DDMgr_ptr dd, const Bits& a, const Bits& b) {
  add_ptr acc = add_true(dd);
  // A constant false ends the loop early, sparing the remaining diagrams. Empty vectors compare
  // equal.
  for (size_t i = 0; i < a.size() && !add_is_false(dd, acc); ++i) {
    add_ptr same = biff(dd, a[i], b.at(i));
    add_and_accumulate(dd, &acc, same);
    add_free(dd, same);
  }
  return acc;
}

int number_param(DDMgr_ptr dd, AddArray_ptr param) {
  // The parameter must be a constant ADD with an integer leaf, since widths have to be known while
  // the circuit is built.
  return node_get_int(add_get_leaf(dd, AddArray_get_add(param)));
}

AddArray_ptr extend(AddArray_ptr a, int delta, add_ptr fill) {
  const int w = AddArray_get_size(a);
  AddArray_ptr r = AddArray_create(w + delta);
  for (int i = 0; i < w; ++i) AddArray_set_n(r, i, add_dup(AddArray_get_n(a, i)));
  // Each new top bit gets its own reference to fill, which stays with the caller. A delta of 0
  // yields a plain copy.
  for (int i = 0; i < delta; ++i) AddArray_set_n(r, w + i, add_dup(fill));
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Array handling

AddArray_ptr AddArray_create(int size) {
  // The slots hold no ADDs yet; callers fill them from index 0 with AddArray_set_n.
  return array_alloc(add_ptr, size);
}

AddArray_ptr AddArray_from_word_number(DDMgr_ptr dd, WordNumber_ptr wn) {
  const int w = WordNumber_get_width(wn);
  AddArray_ptr r = AddArray_create(w);
  for (int i = 0; i < w; ++i) {
    AddArray_set_n(r, i, WordNumber_get_bit(wn, i) ? add_true(dd) : add_false(dd));
  }
  return r;
}

AddArray_ptr AddArray_from_add(add_ptr add) {
  // add is stored without add_dup, so the caller gives up its reference and must not free it
  // afterwards.
  AddArray_ptr r = AddArray_create(1);
  AddArray_set_n(r, 0, add);
  return r;
}

void AddArray_set_n(AddArray_ptr self, int n, add_ptr add) {
  // Takes over the reference of add and does not release an entry already in the slot.
  array_insert(add_ptr, self, n, add);
}

AddArray_ptr AddArray_duplicate(AddArray_ptr self) {
  const int n = AddArray_get_size(self);
  AddArray_ptr r = AddArray_create(n);
  for (int i = 0; i < n; ++i) AddArray_set_n(r, i, add_dup(AddArray_get_n(self, i)));
  return r;
}

void AddArray_destroy(DDMgr_ptr dd, AddArray_ptr self) {
  // The ADDs are released first, since freeing the array itself knows nothing of their references.
  for (int i = 0; i < AddArray_get_size(self); ++i) add_free(dd, AddArray_get_n(self, i));
  array_free(self);
}

int AddArray_get_size(AddArray_ptr self) {
  return array_n(self);
}

array_t* AddArray_get_array(AddArray_ptr self) {
  return self;
}

add_ptr AddArray_get_add(AddArray_ptr self) {
  // The result is borrowed. For a word this is just its least significant bit.
  return array_fetch(add_ptr, self, 0);
}

add_ptr AddArray_get_n(AddArray_ptr self, int n) {
  return array_fetch(add_ptr, self, n);
}

size_t AddArray_get_add_size(AddArray_ptr self, DDMgr_ptr dd) {
  size_t total = 0;
  for (int i = 0; i < AddArray_get_size(self); ++i) {
    // The sizes are summed entry by entry, so nodes shared between two bits are counted for both.
    total += static_cast<size_t>(add_size(dd, AddArray_get_n(self, i)));
  }
  return total;
}

// Accumulates from the most significant bit down and returns a new reference; an empty array gives
// false.
add_ptr AddArray_make_disjunction(DDMgr_ptr dd, AddArray_ptr arg) {
  add_ptr acc = add_false(dd);
  for (int i = AddArray_get_size(arg) - 1; i >= 0; --i) {
    add_or_accumulate(dd, &acc, AddArray_get_n(arg, i));
  }
  return acc;
}

// Counterpart of AddArray_make_disjunction, with true for an empty array.
add_ptr AddArray_make_conjunction(DDMgr_ptr dd, AddArray_ptr arg) {
  add_ptr acc = add_true(dd);
  for (int i = AddArray_get_size(arg) - 1; i >= 0; --i) {
    add_and_accumulate(dd, &acc, AddArray_get_n(arg, i));
  }
  return acc;
}

// Fills a new array of n elements with element(i); an element that fails
// (an operand of the wrong type) takes the ones made before with it.
template <typename Element>
static AddArray_ptr filled(DDMgr_ptr dd, int n, Element&& element) {
  AddArray_ptr r = AddArray_create(n);
  try {
    for (int i = 0; i < n; ++i) AddArray_set_n(r, i, element(i));
  } catch (...) {
    AddArray_destroy(dd, r);
    throw;
  }
  return r;
}

AddArray_ptr AddArray_word_apply_unary(DDMgr_ptr dd, AddArray_ptr arg, FP_A_DA op) {
  // op must return a new reference, which the result array takes over.
  return filled(dd, AddArray_get_size(arg), [&](int i) { return op(dd, AddArray_get_n(arg, i)); });
}

AddArray_ptr AddArray_word_apply_binary(DDMgr_ptr dd, AddArray_ptr arg1, AddArray_ptr arg2,
                                        FP_A_DAA op) {
  // The width is that of arg1; arg2 needs at least as many entries.
  return filled(dd, AddArray_get_size(arg1),
                [&](int i) { return op(dd, AddArray_get_n(arg1, i), AddArray_get_n(arg2, i)); });
}

// ---------------------------------------------------------------------------
// Word operations

AddArray_ptr AddArray_word_plus(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  return to_array(plus_bits(dd, bits_of(a), bits_of(b)));
}

AddArray_ptr AddArray_word_minus(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  return to_array(minus_bits(dd, bits_of(a), bits_of(b)));
}

// Computes 0 - a, so the most negative word maps to itself: in 4 bits 1000 gives 0 + 0111 + 1 =
// 1000.
AddArray_ptr AddArray_word_unary_minus(DDMgr_ptr dd, AddArray_ptr a) {
  Bits zero = constant_bits(dd, AddArray_get_size(a), 0);
  Bits r = minus_bits(dd, zero, bits_of(a));
  free_bits(dd, &zero);
  return to_array(r);
}

// Shift-and-add cut to w bits: row j adds b, shifted up by j, where a[j] is set. In 4 bits 3 * 6
// is 0110 plus 1100, 18, kept as 0010 = 2. The low w bits are the same for signed and unsigned
// words, so one circuit serves both.
AddArray_ptr AddArray_word_times(DDMgr_ptr dd, AddArray_ptr arg1, AddArray_ptr arg2) {
  const Bits a = bits_of(arg1);
  const Bits b = bits_of(arg2);
  const size_t w = a.size();
  Bits result(w);
  for (size_t i = 0; i < w; ++i) result[i] = band(dd, a[0], b.at(i));
  for (size_t j = 1; j < w; ++j) {
    add_ptr carry = add_false(dd);
    // Row j starts at position j, and partial products from position w up are not built at all.
    for (size_t l = 0; l + j < w; ++l) {
      const size_t d = j + l;
      add_ptr p = band(dd, a[j], b.at(l));
      add_ptr s = bxor(dd, result[d], p);
      add_ptr sum = bxor(dd, s, carry);
      // No row reads the carry out of the top bit.
      if (d + 1 < w) {
        // The carry needs the old result[d], so it must be computed before the slot is replaced by
        // sum below.
        add_ptr both = band(dd, result[d], p);
        add_ptr propagated = band(dd, s, carry);
        assign(dd, &carry, bor(dd, both, propagated));
        add_free(dd, both);
        add_free(dd, propagated);
      }
      assign(dd, &result[d], sum);
      add_free(dd, p);
      add_free(dd, s);
    }
    add_free(dd, carry);
  }
  return to_array(result);
}

AddArray_ptr AddArray_word_unsigned_divide(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  Bits quot, rem;
  // Quotient and remainder come from the same loop; the one not wanted is released.
  unsigned_division(dd, bits_of(a), bits_of(b), &quot, &rem);
  free_bits(dd, &rem);
  return to_array(quot);
}

AddArray_ptr AddArray_word_unsigned_mod(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  Bits quot, rem;
  unsigned_division(dd, bits_of(a), bits_of(b), &quot, &rem);
  free_bits(dd, &quot);
  return to_array(rem);
}

AddArray_ptr AddArray_word_signed_divide(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  Bits quot, rem;
  signed_division(dd, bits_of(a), bits_of(b), &quot, &rem);
  free_bits(dd, &rem);
  return to_array(quot);
}

AddArray_ptr AddArray_word_signed_mod(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  // The remainder keeps the dividend's sign: -7 mod 2 is -1.
  Bits quot, rem;
  signed_division(dd, bits_of(a), bits_of(b), &quot, &rem);
  free_bits(dd, &quot);
  return to_array(rem);
}

AddArray_ptr AddArray_word_left_shift(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr amount) {
  return shift(dd, a, amount, true, false);
}
AddArray_ptr AddArray_word_unsigned_right_shift(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr amount) {
  return shift(dd, a, amount, false, false);
}
AddArray_ptr AddArray_word_signed_right_shift(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr amount) {
  return shift(dd, a, amount, false, true);
}
AddArray_ptr AddArray_word_left_rotate(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr amount) {
  return rotate(dd, a, amount, true);
}
AddArray_ptr AddArray_word_right_rotate(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr amount) {
  return rotate(dd, a, amount, false);
}

AddArray_ptr AddArray_word_equal(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  return single(word_equal(dd, bits_of(a), bits_of(b)));
}

AddArray_ptr AddArray_word_not_equal(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  // The words differ if any bit pair does. Unlike word_equal, this visits all bits.
  add_ptr acc = add_false(dd);
  for (int i = 0; i < AddArray_get_size(a); ++i) {
    add_ptr differ = bxor(dd, AddArray_get_n(a, i), AddArray_get_n(b, i));
    add_or_accumulate(dd, &acc, differ);
    add_free(dd, differ);
  }
  return single(acc);
}

AddArray_ptr AddArray_word_unsigned_less(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  return single(unsigned_less(dd, bits_of(a), bits_of(b)));
}
AddArray_ptr AddArray_word_unsigned_less_equal(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  return single(unsigned_less_equal(dd, bits_of(a), bits_of(b)));
}
AddArray_ptr AddArray_word_unsigned_greater(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  // a > b is computed as b < a, by exchanging the operands.
  return single(unsigned_less(dd, bits_of(b), bits_of(a)));
}
AddArray_ptr AddArray_word_unsigned_greater_equal(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  return single(unsigned_less_equal(dd, bits_of(b), bits_of(a)));
}

AddArray_ptr AddArray_word_signed_less(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  const Bits x = bits_of(a), y = bits_of(b);
  // Each operand takes the other's sign bit before the unsigned comparison. Both originals are
  // needed, so x and y are left unmodified.
  return single(unsigned_less(dd, with_sign_of(x, y), with_sign_of(y, x)));
}
AddArray_ptr AddArray_word_signed_less_equal(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  const Bits x = bits_of(a), y = bits_of(b);
  return single(unsigned_less_equal(dd, with_sign_of(x, y), with_sign_of(y, x)));
}
AddArray_ptr AddArray_word_signed_greater(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  return AddArray_word_signed_less(dd, b, a);
}
AddArray_ptr AddArray_word_signed_greater_equal(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b) {
  return AddArray_word_signed_less_equal(dd, b, a);
}

AddArray_ptr AddArray_word_signed_extend(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr delta) {
  // Copies of the sign bit keep the value: 1010 extended by 2 becomes 111010, still -6.
  return extend(a, number_param(dd, delta), AddArray_get_n(a, AddArray_get_size(a) - 1));
}

AddArray_ptr AddArray_word_unsigned_extend(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr delta) {
  add_ptr f = add_false(dd);
  AddArray_ptr r = extend(a, number_param(dd, delta), f);
  add_free(dd, f);
  return r;
}

AddArray_ptr AddArray_word_signed_resize(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr size) {
  const int m = number_param(dd, size);
  const int w = AddArray_get_size(a);
  // Growing, or keeping the width, is a sign extension by m - w bits.
  if (m >= w) return extend(a, m - w, AddArray_get_n(a, w - 1));
  AddArray_ptr r = AddArray_create(m);
  // Narrowing keeps the low m - 1 bits and puts the old sign on top, which differs from plain
  // truncation: 8-bit 12 (00001100) cut to 4 bits becomes 0100 = 4, not 1100. m must be at least
  // 1.
  for (int i = 0; i < m - 1; ++i) AddArray_set_n(r, i, add_dup(AddArray_get_n(a, i)));
  AddArray_set_n(r, m - 1, add_dup(AddArray_get_n(a, w - 1)));
  return r;
}

AddArray_ptr AddArray_word_unsigned_resize(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr size) {
  const int m = number_param(dd, size);
  const int w = AddArray_get_size(a);
  if (m >= w) {
    add_ptr f = add_false(dd);
    AddArray_ptr r = extend(a, m - w, f);
    add_free(dd, f);
    return r;
  }
  AddArray_ptr r = AddArray_create(m);
  // Narrowing an unsigned word just drops the upper bits: 8-bit 20 cut to 4 bits is 4.
  for (int i = 0; i < m; ++i) AddArray_set_n(r, i, add_dup(AddArray_get_n(a, i)));
  return r;
}

AddArray_ptr AddArray_word_concatenation(DDMgr_ptr, AddArray_ptr hi, AddArray_ptr lo) {
  const int wl = AddArray_get_size(lo);
  const int wh = AddArray_get_size(hi);
  AddArray_ptr r = AddArray_create(wl + wh);
  // The low word fills the bottom, since entry 0 is the least significant bit: hi = 10 and lo = 01
  // give 1001.
  for (int i = 0; i < wl; ++i) AddArray_set_n(r, i, add_dup(AddArray_get_n(lo, i)));
  for (int i = 0; i < wh; ++i) AddArray_set_n(r, wl + i, add_dup(AddArray_get_n(hi, i)));
  return r;
}

AddArray_ptr AddArray_word_bit_selection(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr range) {
  // The range is a constant pair, high bit first, both ends included. For 5 and 2 the result has 4
  // bits, with a[2] as its bit 0; low must not be negative and high must be below a's width.
  node_ptr r = add_get_leaf(dd, AddArray_get_add(range));
  const int high = node_get_int(car(r));
  const int low = node_get_int(cdr(r));
  AddArray_ptr result = AddArray_create(high - low + 1);
  for (int i = low; i <= high; ++i) AddArray_set_n(result, i - low, add_dup(AddArray_get_n(a, i)));
  return result;
}

AddArray_ptr AddArray_word_ite(DDMgr_ptr dd, AddArray_ptr c, AddArray_ptr t, AddArray_ptr e) {
  const int w = AddArray_get_size(t);
  // An else part with a single entry is used for all bits of the result. Otherwise it needs at
  // least as many entries as t, which sets the width.
  const bool one_else = AddArray_get_size(e) == 1;
  add_ptr cond = AddArray_get_add(c);
  AddArray_ptr r = AddArray_create(w);
  for (int j = 0; j < w; ++j) {
    add_ptr else_bit = one_else ? AddArray_get_add(e) : AddArray_get_n(e, j);
    AddArray_set_n(r, j, bite(dd, cond, AddArray_get_n(t, j), else_bit));
  }
  return r;
}
