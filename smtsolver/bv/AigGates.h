// One-bit gates as nodes of an and-inverter graph, built from AND and NOT
// alone; folding of constants and sharing of equal nodes are the graph's.
#ifndef SMTSOLVER_BV_AIGGATES_H
#define SMTSOLVER_BV_AIGGATES_H

#include <cstdint>
#include <vector>

#include "smtsolver/bv/AigWordPrinter.h"
#include "smtsolver/bv/GateTrace.h"
#include "smtsolver/operations/AigManager.h"

namespace brox {
class Term_;
}

namespace brox::bv {

class AigGates {
 public:
  // Whether the Boolean connectives' handlers write trace lines.
  static constexpr bool traces_connectives = false;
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
  static Bit not_(Bit a) { return AigManager::aig_not(a); }
  Bit fresh() { return aig.aig_var(next_input++); }
  // A word as trace lines print it: its bits' node numbers.
  outaiglist shown(const std::vector<Bit>& w) const { return {aig, w}; }

  Bit and_(Bit a, Bit b) { return aig.aig_and(a, b); }
  Bit or_(Bit a, Bit b) { return not_(aig.aig_and(not_(a), not_(b))); }
  Bit xor_(Bit a, Bit b) {
    const Bit g1 = aig.aig_and(a, b);
    const Bit g2 = aig.aig_and(not_(a), not_(b));
    return aig.aig_and(not_(g1), not_(g2));
  }
  Bit ite(Bit s, Bit x, Bit y) {
    const Bit g1 = aig.aig_and(s, x);
    const Bit g2 = aig.aig_and(not_(s), y);
    return not_(aig.aig_and(not_(g1), not_(g2)));
  }
  void full_adder(Bit& sum, Bit& carry, Bit a, Bit b, Bit c) {
    trace(3, "full adder ");
    const Bit h = xor_(a, b);
    const Bit ab = aig.aig_and(a, b);
    const Bit hc = aig.aig_and(h, c);
    carry = not_(aig.aig_and(not_(ab), not_(hc)));
    sum = xor_(h, c);
  }
  void cas(Bit& sum, Bit& carry, Bit d, Bit p, Bit x, Bit z) {
    trace(3, "word_cas ");
    const Bit t = xor_(p, d);
    const Bit u = xor_(x, z);
    sum = xor_(t, u);
    carry = or_(or_(and_(t, x), and_(t, z)), and_(x, z));
  }
  Bit lt_step(Bit x, Bit y, Bit v, Bit) {
    const Bit q = not_(xor_(x, y));
    return or_(and_(q, v), and_(not_(q), y));
  }
  Bit eq_step(Bit x, Bit y, Bit e, Bit, bool) { return and_(e, not_(xor_(x, y))); }
  // Atoms meet their proxies only when their cone is converted.
  static Bit proxy_for(const Term_*, bool) { return 0; }
  static Bit tie(Bit r, Bit) { return r; }
};

}  // namespace brox::bv

#endif
