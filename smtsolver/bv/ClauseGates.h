// One-bit gates that emit clauses: each folds constant, equal and
// complementary inputs first and otherwise draws one fresh literal from the
// sink and defines it by a complete set of clauses. Gates keep no table of
// what they built: sharing happens at word level, in the word cache.
#ifndef SMTSOLVER_BV_CLAUSEGATES_H
#define SMTSOLVER_BV_CLAUSEGATES_H

#include <cstddef>

#include "smtsolver/bv/BvLit.h"
#include "smtsolver/bv/GateTrace.h"

namespace brox::bv {

class ClauseGates {
 public:
  // The clause level: its Boolean connectives' handlers and its word
  // equality write trace lines, and its bitwise and goes through the word
  // form with its own lines.
  static constexpr bool clause_level = true;
  using Bit = BvLit;

  ClauseSink* sink = nullptr;
  GateTrace trace{"BV:Word clausifier - "};

  static Bit T() { return l_true; }
  static Bit F() { return l_false; }
  static Bit none() { return l_undef; }
  static bool is_true(Bit a) { return a.is_true(); }
  static bool is_false(Bit a) { return a.is_false(); }
  Bit bit_not(Bit a) const {
    trace(3, "bit_not ");
    return -a;
  }
  Bit fresh() { return sink->new_atom(); }
  // A word or a bit as trace lines print it: its literals.
  static const Word& shown(const Word& w) { return w; }
  static Bit shown(Bit b) { return b; }
  // The detail line of a word operation: a, op, b, " = ", r.
  void trace_words(const Word& a, const char* op, const Word& b, const Word& r) const {
    if (trace.on(4)) trace.line(4) << a << op << b << " = " << r << endlog;
  }

  Bit bit_and(Bit a, Bit b);
  Bit bit_or(Bit a, Bit b);
  Bit bit_xor(Bit a, Bit b);
  Bit bit_ite(Bit c, Bit t, Bit e);
  // sum <-> x ^ y ^ z, carry <-> majority(x, y, z).
  void full_adder(Bit& sum, Bit& carry, Bit x, Bit y, Bit z);
  // Bit i of the word adder: the full adder's cell written out in place,
  // with the adder's own lines instead of the cell's.
  void add_bit(size_t i, Bit& sum, Bit& carry, Bit x, Bit y, Bit z);
  // Controlled add-subtract cell of array division: a full adder of p ^ d,
  // x and z.
  void cas(Bit& sum, Bit& carry, Bit d, Bit p, Bit x, Bit z);
  // Bit i of a <u b and of a <=u b: o <-> (~x & y) | ((x <-> y) & v);
  // `out` names o when not undefined.
  Bit ult_step(size_t i, Bit x, Bit y, Bit v, Bit out);
  Bit ule_step(Bit x, Bit y, Bit v, Bit out);
  // The signed answer from the sign bits and the unsigned answer u:
  // o <-> (sa & ~sb) | ((sa <-> sb) & u), always a literal of its own.
  Bit signed_step(Bit sa, Bit sb, Bit u, Bit out);
  // o <-> (x <-> y) & e; at the first bit e is not part of the definition.
  Bit eq_step(Bit x, Bit y, Bit e, Bit out, bool first);
  // A bit true under every input: a unit clause now, beside the clauses
  // that define it (the anchor's are already there).
  void holds(Bit, Bit bit) {
    if (!bit.is_true()) sink->add({bit});
  }
  // The sink's literal for an atom, when asked for and the sink has one.
  Bit proxy_for(const Term_* t, bool use) {
    BvLit p;
    return use && sink->get_proxy(t, &p) ? p : l_undef;
  }
  // Makes the atom's proxy p stand for the circuit's result r.
  Bit tie(Bit r, Bit p) {
    if (p.is_undef() || r == p) return r;
    sink->add({-r, p});
    sink->add({-p, r});
    return p;
  }

 private:
  Bit fresh_or(Bit out) { return out.is_undef() ? fresh() : out; }
  void adder_cell(Bit& sum, Bit& carry, Bit x, Bit y, Bit z);
  void ult_line(size_t i, Bit x, Bit y, Bit w, Bit v) const;
};

}  // namespace brox::bv

#endif
