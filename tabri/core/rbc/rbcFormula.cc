// Circuit constructors with their simplification rules. Operands of
// conjunctions and equivalences are stored in serial-number order, so
// commuted operands give the identical reference.
#include <utility>

#include "tabri/core/rbc/rbcInt.h"

namespace {

// Builds nodes so that equal simplified operands lead to the same reference, which lets the rules
// compare by plain pointer equality. A complement is just the low bit of a reference, so negation
// creates no node. Conjunction carries most of the rewriting: it applies its rules until none fits
// and then looks up or creates the node. Disjunction and the degenerate forms of if-then-else are
// expressed through it, and exclusive or through equivalence.
Rbc make_and(Rbc_Manager* m, Rbc l, Rbc r) {
  for (;;) {
    if (l == r) return l;
    if (l == rbc_not(r) || l == m->zero || r == m->zero) return m->zero;
    if (l == m->one) return r;
    // A null right operand counts as absent. This has to be settled before the kind of r is read
    // below.
    if (r == m->one || r == nullptr) return l;

    bool changed = false;
    if (rbc_kind(l) == RBCAND) {
      Rbc a = rbc_left(l), b = rbc_right(l);
      if (!rbc_sign(l)) {
        if (r == rbc_not(a) || r == rbc_not(b)) return m->zero;
        // r is already a conjunct of l. In the complemented case below, ¬(a ∧ b) ∧ a shrinks to a
        // ∧ ¬b.
        if (r == a || r == b) return l;
      } else if (r == a) {
        l = rbc_not(b);
        changed = true;
      } else if (r == b) {
        l = rbc_not(a);
        changed = true;
      } else if (a == rbc_not(r) || b == rbc_not(r)) {
        // r implies ¬a or ¬b, so it already implies l.
        return r;
      }
    }
    if (rbc_kind(r) == RBCAND) {
      Rbc c = rbc_left(r), d = rbc_right(r);
      if (!rbc_sign(r)) {
        if (l == rbc_not(c) || l == rbc_not(d)) return m->zero;
        if (l == c || l == d) return r;
      } else if (c == l) {
        r = rbc_not(d);
        changed = true;
      } else if (d == l) {
        r = rbc_not(c);
        changed = true;
      } else if (c == rbc_not(l) || d == rbc_not(l)) {
        return l;
      }
    }
    if (rbc_kind(l) == RBCAND && rbc_kind(r) == RBCAND) {
      Rbc a = rbc_left(l), b = rbc_right(l);
      Rbc c = rbc_left(r), d = rbc_right(r);
      bool clash = a == rbc_not(c) || a == rbc_not(d) || b == rbc_not(c) || b == rbc_not(d);
      // Two plain conjunctions: opposite conjuncts make the whole false, and a conjunct present on
      // both sides is dropped from one of them. (a ∧ b) ∧ (a ∧ d) becomes (a ∧ b) ∧ d.
      if (!rbc_sign(l) && !rbc_sign(r)) {
        if (clash) return m->zero;
        if (c == a || c == b) {
          r = d;
          continue;
        }
        if (b == d) {
          l = a;
          continue;
        }
        if (a == d) {
          r = c;
          continue;
        }
      } else if (rbc_sign(l) && !rbc_sign(r)) {
        // On a clash r falsifies a or b, which makes l true. If r contains b, then l = ¬(a ∧ b)
        // reduces to ¬a.
        if (clash) return r;
        if (b == c || b == d) {
          l = rbc_not(a);
          continue;
        }
        if (a == c || a == d) {
          l = rbc_not(b);
          continue;
        }
      } else if (!rbc_sign(l) && rbc_sign(r)) {
        if (clash) return l;
        if (d == a || d == b) {
          r = rbc_not(c);
          continue;
        }
        if (c == a || c == b) {
          r = rbc_not(d);
          continue;
        }
      } else {
        // Resolution: ¬(a ∧ b) ∧ ¬(a ∧ ¬b) is ¬a, whatever b is.
        if ((d == a && c == rbc_not(b)) || (c == a && d == rbc_not(b))) return rbc_not(a);
        if ((d == b && c == rbc_not(a)) || (c == b && d == rbc_not(a))) return rbc_not(b);
      }
    }
    // A replaced operand may now be constant or equal to the other one, so the rules start over.
    // Replacements are conjuncts of the old operand, so the loop ends.
    if (changed) continue;

    if (rbc_serial(r) < rbc_serial(l)) std::swap(l, r);
    return Rbc_find_and_init(RBCAND, l, r, m);
  }
}

}  // namespace

Rbc Rbc_MakeNot(Rbc_Manager*, Rbc left) {
  return rbc_not(left);
}

Rbc Rbc_MakeAnd(Rbc_Manager* m, Rbc left, Rbc right, int sign) {
  return rbc_set_sign(make_and(m, left, right), sign);
}

// De Morgan: l ∨ r is ¬(¬l ∧ ¬r), hence the flipped sign. As it is flipped by exclusive or, sign
// must be 0 or 1.
Rbc Rbc_MakeOr(Rbc_Manager* m, Rbc left, Rbc right, int sign) {
  return Rbc_MakeAnd(m, rbc_not(left), rbc_not(right), sign ^ 1);
}

Rbc Rbc_MakeIff(Rbc_Manager* m, Rbc left, Rbc right, int sign) {
  Rbc r;
  if (left == right) {
    r = m->one;
  } else if (left == rbc_not(right)) {
    r = m->zero;
  } else if (left == m->zero) {
    r = rbc_not(right);
  } else if (right == m->zero) {
    r = rbc_not(left);
  } else if (left == m->one) {
    r = right;
  } else if (right == m->one) {
    r = left;
  } else {
    Rbc l = rbc_regular(left), rr = rbc_regular(right);
    if (rbc_serial(rr) < rbc_serial(l)) std::swap(l, rr);
    // Complements move out of the operands, since ¬x ↔ y equals ¬(x ↔ y). With left complemented,
    // right plain and sign 1 the parity is 1 ^ 0 ^ 1 = 0. Stored equivalences thus have
    // uncomplemented children, which the inlining visit relies on.
    int parity = rbc_sign(left) ^ rbc_sign(right) ^ (sign & 1);
    return rbc_set_sign(Rbc_find_and_init(RBCIFF, l, rr, m), parity);
  }
  return rbc_set_sign(r, sign);
}

Rbc Rbc_MakeXor(Rbc_Manager* m, Rbc left, Rbc right, int sign) {
  return Rbc_MakeIff(m, left, right, sign ^ 1);
}

// Constant and coinciding operands are reduced first, so a stored if-then-else has no constant
// among its operands and no two that are equal or opposite.
Rbc Rbc_MakeIte(Rbc_Manager* m, Rbc i, Rbc t, Rbc e, int sign) {
  Rbc r;
  if (i == m->one) {
    r = t;
  } else if (i == m->zero) {
    r = e;
  } else if (t == m->one) {
    r = Rbc_MakeOr(m, i, e, 0);
  } else if (t == m->zero) {
    r = Rbc_MakeAnd(m, rbc_not(i), e, 0);
  } else if (e == m->one) {
    r = Rbc_MakeOr(m, rbc_not(i), t, 0);
  } else if (e == m->zero) {
    r = Rbc_MakeAnd(m, i, t, 0);
  } else if (i == t) {
    r = Rbc_MakeOr(m, i, e, 0);
  } else if (i == e) {
    r = Rbc_MakeAnd(m, i, t, 0);
  } else if (t == e) {
    r = t;
  } else if (i == rbc_not(t)) {
    // The then-branch is ¬i, false whenever it is chosen, which leaves ¬i ∧ e.
    r = Rbc_MakeAnd(m, rbc_not(i), e, 0);
  } else if (i == rbc_not(e)) {
    r = Rbc_MakeOr(m, rbc_not(i), t, 0);
  } else if (t == rbc_not(e)) {
    r = Rbc_MakeIff(m, i, t, 0);
  } else {
    // A node holds two references, so condition and then-branch share a pairing node. Their order
    // has meaning and is not sorted by serial number.
    Rbc pair = Rbc_find_and_init(RBCITE_PAIR, i, t, m);
    r = Rbc_find_and_init(RBCITE, pair, e, m);
  }
  return rbc_set_sign(r, sign);
}
