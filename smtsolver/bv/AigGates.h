// One-bit gates as nodes of an and-inverter graph, built from AND and NOT
// alone; folding of constants and sharing of equal nodes are the graph's.
#ifndef SMTSOLVER_BV_AIGGATES_H
#define SMTSOLVER_BV_AIGGATES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "smtsolver/bv/AigWordPrinter.h"
#include "smtsolver/bv/BvLit.h"
#include "smtsolver/bv/GateTrace.h"
#include "smtsolver/operations/AigManager.h"

namespace brox {
class Term_;
}

namespace brox::bv {

class AigGates {
 public:
  // Not the clause level: the Boolean connectives' handlers and the word
  // equality stay silent, and the bitwise and is built in its handler (see
  // ClauseGates).
  static constexpr bool clause_level = false;
  using Bit = uint64_t;

  AigGates() = default;

  AigManager aig;
  // Numbers of graph inputs; 0 and 1 are never inputs (0 is the constant).
  int32_t next_input = 2;
  // Only the adder and division cells trace; the in-place constructions
  // write nothing.
  GateTrace trace{"BV:AIG Word clausifier - "};

  Bit T() const { return aig.aig_true(); }
  Bit F() const { return aig.aig_false(); }
  static Bit none() { return 0; }
  bool is_true(Bit a) const { return a == aig.aig_true(); }
  bool is_false(Bit a) const { return a == aig.aig_false(); }
  static Bit bit_not(Bit a) { return AigManager::aig_not(a); }
  Bit fresh() { return aig.aig_var(next_input++); }
  // A word as trace lines print it: its bits' node numbers.
  outaiglist shown(const std::vector<Bit>& w) const { return {aig, w}; }
  // A bit as trace lines print it: its node's number.
  static uint64_t shown(Bit b) { return AigManager::aig_node(b)->id; }
  // The detail line of a word operation: a, op, b, " = ", r.
  void trace_words(const std::vector<Bit>& a, const char* op, const std::vector<Bit>& b,
                   const std::vector<Bit>& r) const {
    if (trace.on(4)) trace.line(4) << shown(a) << op << shown(b) << " = " << shown(r) << endlog;
  }

  // The gates are the graph's fixed patterns of AND nodes, built in place;
  // they write no trace line.
  Bit bit_and(Bit a, Bit b) { return aig.aig_and(a, b); }
  Bit bit_or(Bit a, Bit b) { return bit_not(aig.aig_and(bit_not(a), bit_not(b))); }
  Bit bit_xor(Bit a, Bit b) {
    const Bit g1 = aig.aig_and(a, b);
    const Bit g2 = aig.aig_and(bit_not(a), bit_not(b));
    return aig.aig_and(bit_not(g1), bit_not(g2));
  }
  Bit bit_ite(Bit s, Bit x, Bit y) {
    const Bit g1 = aig.aig_and(s, x);
    const Bit g2 = aig.aig_and(bit_not(s), y);
    return bit_not(aig.aig_and(bit_not(g1), bit_not(g2)));
  }
  void full_adder(Bit& sum, Bit& carry, Bit a, Bit b, Bit c) {
    trace(3, "full adder ");
    const Bit h = bit_xor(a, b);
    const Bit ab = aig.aig_and(a, b);
    const Bit hc = aig.aig_and(h, c);
    carry = bit_not(aig.aig_and(bit_not(ab), bit_not(hc)));
    sum = bit_xor(h, c);
  }
  void cas(Bit& sum, Bit& carry, Bit d, Bit p, Bit x, Bit z) {
    trace(3, "word_cas ");
    const Bit t = bit_xor(p, d);
    const Bit u = bit_xor(x, z);
    sum = bit_xor(t, u);
    // Named steps fix the order the AND nodes are made in, which nested
    // calls would leave to the compiler.
    const Bit tx = bit_and(t, x);
    const Bit tz = bit_and(t, z);
    const Bit xz = bit_and(x, z);
    carry = bit_or(bit_or(tx, tz), xz);
  }
  void add_bit(size_t, Bit& sum, Bit& carry, Bit a, Bit b, Bit c) {
    full_adder(sum, carry, a, b, c);
  }
  // The same recurrence serves both comparisons; they differ in its start.
  Bit ult_step(size_t, Bit x, Bit y, Bit v, Bit) { return less_step(x, y, v); }
  Bit ule_step(Bit x, Bit y, Bit v, Bit) { return less_step(x, y, v); }
  Bit signed_step(Bit sa, Bit sb, Bit u, Bit) {
    const Bit s = bit_not(bit_xor(sa, sb));
    return bit_or(bit_and(s, u), bit_and(bit_not(s), sa));
  }
  Bit eq_step(Bit x, Bit y, Bit e, Bit, bool) { return bit_and(e, bit_not(bit_xor(x, y))); }
  // A node true under every input, to be stated as a unit clause once the
  // anchor's cone is converted (see AigWordClausifier::convert); `stated`
  // is the literal it was last stated with.
  struct Invariant {
    Bit anchor;
    Bit bit;
    BvLit stated;
  };
  std::vector<Invariant> invariants;
  void holds(Bit anchor, Bit bit) {
    if (!is_true(bit)) invariants.push_back({anchor, bit, l_undef});
  }
  // Atoms meet their proxies only when their cone is converted.
  static Bit proxy_for(const Term_*, bool) { return 0; }
  static Bit tie(Bit r, Bit) { return r; }

 private:
  Bit less_step(Bit x, Bit y, Bit v) {
    const Bit q = bit_not(bit_xor(x, y));
    return bit_or(bit_and(q, v), bit_and(bit_not(q), y));
  }
};

}  // namespace brox::bv

#endif
