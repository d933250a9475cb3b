// Small sequential circuits written as AIGER and loaded into models, with a
// concrete replay of counterexample traces, shared by the engine tests.
#ifndef TESTS_UNIT_QUORVEX_ENGINETESTMODELS_H
#define TESTS_UNIT_QUORVEX_ENGINETESTMODELS_H

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "quorvex/Model.h"
#include "quorvex/aiger/Aiger.h"

namespace quorvex {
namespace testmodels {

// Builds an AIGER circuit gate by gate; literals are AIGER literals.
struct Circuit {
  aiger* a = aiger_init();
  unsigned next = 1;
  ~Circuit() { aiger_reset(a); }

  unsigned input() {
    const unsigned l = 2 * next++;
    aiger_add_input(a, l, nullptr);
    return l;
  }
  unsigned latch() { return 2 * next++; }
  void set_latch(unsigned l, unsigned nxt, unsigned reset = 0) {
    aiger_add_latch(a, l, nxt, nullptr);
    if (reset) aiger_add_reset(a, l, reset);
  }
  unsigned and_(unsigned x, unsigned y) {
    const unsigned l = 2 * next++;
    aiger_add_and(a, l, x, y);
    return l;
  }
  static unsigned neg(unsigned x) { return x ^ 1; }
  unsigned or_(unsigned x, unsigned y) { return neg(and_(neg(x), neg(y))); }
  unsigned xor_(unsigned x, unsigned y) { return or_(and_(x, neg(y)), and_(neg(x), y)); }

  std::unique_ptr<Model> load() {
    auto m = std::make_unique<Model>(nullptr);
    EXPECT_TRUE(m->init_from_aiger(a));
    return m;
  }
};

// A three-bit counter that counts up when its input is high; bad at value.
inline std::unique_ptr<Model> counter(unsigned value) {
  Circuit c;
  const unsigned en = c.input();
  unsigned b[3];
  for (unsigned& x : b) x = c.latch();
  unsigned carry = en;
  for (unsigned x : b) {
    c.set_latch(x, c.xor_(x, carry));
    carry = c.and_(x, carry);
  }
  unsigned bad = 1;
  for (int i = 0; i < 3; ++i) bad = c.and_(bad, (value >> i) & 1 ? b[i] : Circuit::neg(b[i]));
  aiger_add_bad(c.a, bad, nullptr);
  return c.load();
}

// A four-stage shift register fed by an input; bad when all stages hold 1.
inline std::unique_ptr<Model> shift_register() {
  Circuit c;
  const unsigned x = c.input();
  unsigned r[4], prev = x;
  for (unsigned& s : r) {
    s = c.latch();
    c.set_latch(s, prev);
    prev = s;
  }
  const unsigned bad = c.and_(c.and_(r[0], r[1]), c.and_(r[2], r[3]));
  aiger_add_bad(c.a, bad, nullptr);
  return c.load();
}

// A toggling latch beside a latch stuck at 0; bad is the stuck latch.
inline std::unique_ptr<Model> safe_toggle() {
  Circuit c;
  const unsigned t = c.latch(), z = c.latch();
  c.set_latch(t, Circuit::neg(t));
  c.set_latch(z, z);
  aiger_add_bad(c.a, z, nullptr);
  return c.load();
}

// Evaluates an AIG literal under values of its variable nodes.
inline bool eval(const Model& m, literal l, std::map<literal, bool>& val) {
  const literal n = aig_plain(l);
  bool v;
  if (n == m.aigmgr()->aig_true()) {
    v = true;
  } else if (!aig_is_and(n)) {
    v = val[n];
  } else {
    const Aig_* r = aig_node(n);
    v = eval(m, r->left, val) && eval(m, r->right, val);
  }
  return aig_sign(l) ? !v : v;
}

// Replays a finite counterexample: step 0 is initial, every step follows
// from the one before under the trace's inputs, and bad holds at the end.
inline void replay(const Model& m, const std::vector<std::vector<literal>>& trace, literal bad) {
  ASSERT_FALSE(trace.empty());
  std::map<literal, bool> val;
  for (literal l : trace[0]) val[aig_plain(l)] = !aig_sign(l);
  for (literal s : m.statevars()) {
    const literal init = m.init_value(s);
    if (init != s) {
      EXPECT_EQ(val[s], eval(m, init, val)) << "initial latch";
    }
  }
  for (size_t j = 0; j + 1 < trace.size(); ++j) {
    std::map<literal, bool> nxt;
    for (literal s : m.statevars()) nxt[s] = eval(m, m.next_value(s), val);
    for (literal l : trace[j + 1])
      if (m.is_statevar(aig_plain(l))) {
        EXPECT_EQ(nxt[aig_plain(l)], !aig_sign(l)) << "step " << j + 1;
      }
    val = nxt;
    for (literal l : trace[j + 1])
      if (m.is_inputvar(aig_plain(l))) val[aig_plain(l)] = !aig_sign(l);
  }
  EXPECT_TRUE(eval(m, bad, val));
  EXPECT_TRUE(eval(m, m.constraint(), val));
}

}  // namespace testmodels
}  // namespace quorvex

#endif
