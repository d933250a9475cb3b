/*
 * Turns one-bit logic into clauses for the solver behind the sink, which must be set before a gate
 * needs a literal or a clause. Simple gates serve as parts of the adder cells and as the folded
 * cases of the comparison steps. Each step takes the answer for the bits handled so far and
 * returns the answer including one more bit, so a word comparison is a chain of steps. A result
 * can be a constant or an existing literal, so callers must use the returned bit.
 */
#include "smtsolver/bv/ClauseGates.h"

namespace brox::bv {

BvLit ClauseGates::bit_and(BvLit a, BvLit b) {
  trace(3, "bit_and ");
  if (a == b) return a;
  if (a == -b || a.is_false() || b.is_false()) return l_false;
  if (a.is_true()) return b;
  if (b.is_true()) return a;
  const BvLit x = fresh();
  sink->add({-a, -b, x});
  sink->add({a, -x});
  sink->add({b, -x});
  return x;
}

BvLit ClauseGates::bit_or(BvLit a, BvLit b) {
  trace(3, "bit_or ");
  if (a.is_true() || b.is_true()) return l_true;
  if (a.is_false()) return b;
  if (b.is_false()) return a;
  if (a == b) return a;
  if (a == -b) return l_true;
  const BvLit x = fresh();
  sink->add({-a, x});
  sink->add({-b, x});
  sink->add({a, b, -x});
  return x;
}

BvLit ClauseGates::bit_xor(BvLit a, BvLit b) {
  trace(3, "bit xor ");
  if (a.is_false()) return b;
  if (a.is_true()) return -b;
  if (b.is_false()) return a;
  if (b.is_true()) return -a;
  if (a == b) return l_false;
  if (a == -b) return l_true;
  const BvLit x = fresh();
  sink->add({-a, -b, -x});
  sink->add({a, b, -x});
  sink->add({-a, b, x});
  sink->add({a, -b, x});
  return x;
}

BvLit ClauseGates::bit_ite(BvLit c, BvLit t, BvLit e) {
  trace(3, "bit ite ");
  if (c.is_false()) return e;
  if (c.is_true()) return t;
  if (t == e) return t;
  if (t.is_false() && e.is_true()) return -c;
  if (t.is_true() && e.is_false()) return c;
  // A single constant branch still draws a literal, and the sink simplifies the clauses: with t
  // false, the first is satisfied and dropped while the second shrinks to {-c, -x}.
  const BvLit x = fresh();
  sink->add({-c, -t, x});
  sink->add({-c, t, -x});
  sink->add({c, -e, x});
  sink->add({c, e, -x});
  return x;
}

void ClauseGates::full_adder(BvLit& sum, BvLit& carry, BvLit x, BvLit y, BvLit z) {
  trace(3, "full adder ");
  trace(5, "sum_consts ");
  adder_cell(sum, carry, x, y, z);
}

void ClauseGates::add_bit(size_t i, BvLit& sum, BvLit& carry, BvLit x, BvLit y, BvLit z) {
  trace(5, "sum_consts ");
  adder_cell(sum, carry, x, y, z);
  if (!trace.on(4)) return;
  trace.line(4) << "i = " << i << " x = " << x << " y = " << y << " cin = " << z << endlog;
  trace.line(4) << "   sum = " << sum << " = " << carry << endlog;
}

// Constant inputs are sorted out first, so that only a cell of three free
// inputs draws its two literals.
void ClauseGates::adder_cell(BvLit& sum, BvLit& carry, BvLit x, BvLit y, BvLit z) {
  // The cell keeps x + y + z = 2 * carry + sum. Inputs are copies, so a caller may pass one
  // variable both as z and as carry.
  BvLit free[3];
  int k = 0;
  int ones = 0;
  for (const BvLit v : {x, y, z}) {
    if (v.is_true()) {
      ++ones;
    } else if (!v.is_false()) {
      free[k++] = v;
    }
  }
  switch (k) {
    case 0:
      sum = ones % 2 == 1 ? l_true : l_false;
      carry = ones >= 2 ? l_true : l_false;
      return;
    case 1:
      if (ones == 2) {
        sum = free[0];
        carry = l_true;
      } else if (ones == 1) {
        // 1 + v is 1 for v = 0 and 2 for v = 1, so the sum is ~v and the carry is v.
        sum = -free[0];
        carry = free[0];
      } else {
        sum = free[0];
        carry = l_false;
      }
      return;
    case 2: {
      const BvLit f = free[0];
      const BvLit g = free[1];
      // Two equal bits add up to 0 or 2, so they decide the carry alone and the constant passes to
      // the sum. Complementary bits need no case here, since the gates below fold them.
      if (f == g) {
        sum = ones == 1 ? l_true : l_false;
        carry = g;
      } else if (ones == 1) {
        sum = -bit_xor(f, g);
        carry = bit_or(f, g);
      } else {
        sum = bit_xor(f, g);
        carry = bit_and(f, g);
      }
      return;
    }
    default:
      break;
  }
  const BvLit s = fresh();
  sink->add({-x, -y, -z, s});
  sink->add({-x, -y, z, -s});
  sink->add({-x, y, -z, -s});
  sink->add({x, -y, -z, -s});
  sink->add({-x, y, z, s});
  sink->add({x, -y, z, s});
  sink->add({x, y, -z, s});
  sink->add({x, y, z, -s});
  const BvLit c = fresh();
  sink->add({-x, -y, c});
  sink->add({-x, -z, c});
  sink->add({-y, -z, c});
  sink->add({x, y, -c});
  sink->add({x, z, -c});
  sink->add({z, y, -c});
  sum = s;
  carry = c;
}

void ClauseGates::cas(BvLit& sum, BvLit& carry, BvLit d, BvLit p, BvLit x, BvLit z) {
  trace(3, "word_cas ");
  // A true d complements p, so a chain of cells whose first carry is true subtracts p from x,
  // while a false d adds it. The carry is the majority of t, x and z, built from the three
  // pairwise ands.
  const BvLit t = bit_xor(p, d);
  const BvLit u = bit_xor(x, z);
  sum = bit_xor(t, u);
  const BvLit v = bit_and(t, x);
  const BvLit w = bit_and(t, z);
  carry = bit_or(v, w);
  const BvLit y = bit_and(x, z);
  carry = bit_or(carry, y);
}

void ClauseGates::ult_line(size_t i, BvLit x, BvLit y, BvLit w, BvLit v) const {
  if (!trace.on(4)) return;
  trace.line(4) << "i = " << i << " x = " << x << " y = " << y << " w = " << w << " v = " << v
                << endlog;
}

// Bits must be fed from the least significant up, because a higher bit that differs overrides v
// and an equal one passes it on. For a = 01 and b = 10, bit 0 gives false and bit 1 then gives
// true. The folded cases do not use out, so the caller has to tie a proxy to the result.
BvLit ClauseGates::ult_step(size_t i, BvLit x, BvLit y, BvLit v, BvLit out) {
  BvLit next;
  if (x.is_true()) {
    next = bit_ite(y, v, l_false);
  } else if (x.is_false()) {
    next = bit_ite(y, l_true, v);
  } else if (y.is_true()) {
    next = bit_ite(x, v, l_true);
  } else if (y.is_false()) {
    next = bit_ite(-x, v, l_false);
  } else {
    const BvLit o = fresh_or(out);
    ult_line(i, x, y, v, o);
    trace(4, "1; ");
    sink->add({x, y, v, -o});
    trace(4, "2; ");
    sink->add({x, y, -v, o});
    trace(4, "3; ");
    sink->add({x, -y, o});
    trace(4, "4; ");
    sink->add({-x, y, -o});
    trace(4, "5; ");
    sink->add({-x, -y, v, -o});
    trace(4, "6; ");
    sink->add({-x, -y, -v, o});
    next = o;
  }
  ult_line(i, x, y, v, next);
  return next;
}

// Follows the same recurrence as ult_step; the starting v makes the difference. When all bits are
// equal it reaches the end unchanged, so true yields <= and false yields <.
BvLit ClauseGates::ule_step(BvLit x, BvLit y, BvLit v, BvLit out) {
  if (x.is_false()) return bit_or(y, v);
  if (x.is_true()) return bit_and(y, v);
  if (y.is_false()) return bit_and(-x, v);
  if (y.is_true()) return bit_or(-x, v);
  const BvLit o = fresh_or(out);
  sink->add({-x, -y, -v, o});
  sink->add({-x, -y, v, -o});
  sink->add({-x, y, -o});
  sink->add({x, -y, o});
  sink->add({x, y, -v, o});
  sink->add({x, y, v, -o});
  return o;
}

// Drawn and defined also for constant sign bits: the sink drops what they
// decide.
BvLit ClauseGates::signed_step(BvLit sa, BvLit sb, BvLit u, BvLit out) {
  // Equal signs leave the unsigned order valid in two's complement: 1110 is below 1111 just as -2
  // is below -1. With different signs the negative operand is the smaller one, whatever u says.
  const BvLit o = fresh_or(out);
  sink->add({-sa, -sb, -u, o});
  sink->add({-sa, -sb, u, -o});
  sink->add({sa, sb, -u, o});
  sink->add({sa, sb, u, -o});
  sink->add({-sa, sb, o});
  sink->add({sa, -sb, -o});
  return o;
}

// The folded cases read e even at the first bit, so e must be true there for the result to mean x
// <-> y. Later, e carries the equality of the bits already compared, and one mismatch keeps the
// answer false through the rest of the chain.
BvLit ClauseGates::eq_step(BvLit x, BvLit y, BvLit e, BvLit out, bool first) {
  if (x.is_false()) return bit_and(-y, e);
  if (x.is_true()) return bit_and(y, e);
  if (y.is_false()) return bit_and(-x, e);
  if (y.is_true()) return bit_and(x, e);
  if (x == y) return e;
  if (x == -y) return l_false;
  const BvLit o = fresh_or(out);
  sink->add({-x, y, -o});
  sink->add({x, -y, -o});
  if (first) {
    sink->add({-x, -y, o});
    sink->add({x, y, o});
  } else {
    sink->add({e, -o});
    sink->add({-x, -y, -e, o});
    sink->add({x, y, -e, o});
  }
  return o;
}

}  // namespace brox::bv
