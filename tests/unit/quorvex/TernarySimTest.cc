/*
 * Checks three-valued simulation of circuits from the value tables up to whole runs. The first
 * tests drive the value manager and the step-by-step simulator by hand, feeding inputs and reading
 * back states as strings. The later ones let TSim run without supplied inputs and then query its
 * recorded states, cycle start and reached-states formula. Those queries describe a finished run,
 * so each test calls simulate first.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "quorvex/TernarySim.h"

namespace quorvex {
namespace {

using testmodels::Circuit;
using xbool::F;
using xbool::T;
using xbool::X;
typedef GenModelSim<xbool::ValueMgr> XSim;

TEST(XBool, NotAndTables) {
  const xbool::ValueMgr m;
  const xbool::value vals[] = {F, T, X};
  const xbool::value nots[] = {T, F, X};
  // False wins over an unknown operand, so F and X is F, while T and X stays X.
  const xbool::value ands[3][3] = {{F, F, F}, {F, T, X}, {F, X, X}};
  for (int a = 0; a < 3; ++a) {
    xbool::value r;
    m.mk_not(r, vals[a]);
    EXPECT_EQ(r, nots[a]);
    for (int b = 0; b < 3; ++b) {
      m.mk_and(r, vals[a], vals[b]);
      EXPECT_EQ(r, ands[a][b]) << a << " " << b;
    }
  }
  EXPECT_EQ(XSim::state2str({F, T, X, X, F}), "01xx0");
}

xbool::value value_of(const XSim& sim, literal l) {
  // Values are stored per node, so both signs of a literal share one entry and the sign is applied
  // here. X is its own complement.
  const xbool::value v = sim.values[aig_id(l)];
  if (!aig_sign(l) || v == X) return v;
  return v == T ? F : T;
}

TEST(GenModelSim, ReplaysInputsFromTheInitialStates) {
  auto m = testmodels::counter(5);
  const std::vector<literal>& b = m->statevars();
  XSim sim(m.get(), xbool::ValueMgr());
  // Latches seeded with 1 are reset to their constant initial value 0.
  sim.init({T, T, X}, {T}, true);
  EXPECT_EQ(XSim::state2str(sim.state), "000");
  // The input given to a step drives that same transition: three T steps count 0 to 3, printed
  // lowest bit first as 110. The F step below therefore holds 3, and the X step gives 3 or 4 (110
  // or 001), which differ in every bit.
  for (int i = 0; i < 3; ++i) sim.step({T});
  EXPECT_EQ(XSim::state2str(sim.state), "110");
  EXPECT_EQ(value_of(sim, b[0]), T);
  EXPECT_EQ(value_of(sim, AigManager::aig_not(b[2])), T);
  sim.step({F});
  EXPECT_EQ(XSim::state2str(sim.state), "110");
  sim.step({X});
  EXPECT_EQ(XSim::state2str(sim.state), "xxx");
  // An undetermined input spreads only as far as the carry chain lets it.
  sim.init({F, F, F});
  sim.step({X});
  EXPECT_EQ(XSim::state2str(sim.state), "x00");
  // A bad value (5) is reached by the bad literal after two more steps.
  sim.init({T, F, T});
  // This seed is kept, not reset: T, F, T is 1 + 4 = 5, and the complemented property already
  // reads T with no step taken.
  EXPECT_EQ(value_of(sim, AigManager::aig_not(m->properties()[0].get_literal())), T);
}

TEST(TSim, ModelWithoutLatches) {
  Circuit c;
  const unsigned x = c.input();
  aiger_add_bad(c.a, x, nullptr);
  auto m = c.load();
  TSim t(m.get(), 1);
  testing::internal::CaptureStdout();
  t.simulate(200);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "tsim: reached all X state\ntsim: performed 2 steps\n");
  // A state without latches counts as all X, which ends the run before a cycle is recorded,
  // although both states are equal.
  EXPECT_EQ(t.get_states(), (std::vector<TSim::State>{{}, {}}));
  EXPECT_EQ(t.get_cycle_start(), -1);
}

// A toggling latch, a latch stuck at 0 and a latch with a free initial value.
std::unique_ptr<Model> toggle_stuck_free() {
  Circuit c;
  const unsigned t = c.latch(), z = c.latch(), f = c.latch();
  c.set_latch(t, Circuit::neg(t));
  c.set_latch(z, z);
  // A latch that is its own reset literal is uninitialized in AIGER, so it starts as X and,
  // feeding itself, stays X.
  c.set_latch(f, f, f);
  aiger_add_bad(c.a, c.and_(z, f), nullptr);
  return c.load();
}

TEST(TSim, CycleOfConcreteAndAbstractLatches) {
  auto m = toggle_stuck_free();
  const literal t = m->statevars()[0], z = m->statevars()[1], f = m->statevars()[2];
  TSim sim(m.get(), 3);
  testing::internal::CaptureStdout();
  sim.simulate(200);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "tsim: reached state 0: 00x\ntsim: reached state 1: 10x\ntsim: reached state 2: 00x\n"
            "tsim: performed 3 steps\ntsim: found cycle from 0\n");
  EXPECT_EQ(sim.get_cycle_start(), 0);
  // A result of 0 means not constant: t alternates and f is X.
  EXPECT_EQ(sim.is_const(t), 0u);
  EXPECT_EQ(sim.is_const(z), m->aigmgr()->aig_false());
  EXPECT_EQ(sim.is_const(f), 0u);
  EXPECT_TRUE(sim.is_concrete(t));
  EXPECT_TRUE(sim.is_concrete(z));
  EXPECT_FALSE(sim.is_concrete(f));
  std::vector<std::vector<bool>> bits;
  sim.extract_concrete_states(&bits);
  // Only t gets a row, with its value in each of the three states; z is concrete but constant, so
  // its row is empty like that of f.
  EXPECT_EQ(bits, (std::vector<std::vector<bool>>{{false, true, false}, {}, {}}));

  // Reached: z is 0, t and f anything; t tied to f leaves the fixed part.
  const literal reached = sim.get_reached(nullptr);
  AigMap subst{{t, f}};
  const literal tied = sim.get_reached(&subst);
  for (int a = 0; a < 8; ++a) {
    // Bit 0 of a is t, bit 1 is z and bit 2 is f: a = 1 satisfies only the untied formula, a = 5
    // both, a = 2 neither.
    std::map<literal, bool> val{{t, a & 1}, {z, (a >> 1) & 1}, {f, (a >> 2) & 1}};
    EXPECT_EQ(testmodels::eval(*m, reached, val), !val[z]) << a;
    EXPECT_EQ(testmodels::eval(*m, tied, val), !val[z] && val[t] == val[f]) << a;
  }
}

TEST(TSim, AllXStateMakesTheReachedFormulaTrue) {
  Circuit c;
  const unsigned f = c.latch();
  c.set_latch(f, f, f);
  aiger_add_bad(c.a, f, nullptr);
  auto m = c.load();
  TSim sim(m.get(), 0);
  sim.simulate(200);
  EXPECT_EQ(sim.get_states().size(), 2u);
  EXPECT_EQ(sim.get_reached(nullptr), m->aigmgr()->aig_true());
}

// An eight-bit counter cycles after 256 states; widening from step 210 on
// abstracts the changing bits instead and records no cycle start.
TEST(TSim, WideningOnALongCycle) {
  Circuit c;
  // The carry starts as the constant true literal 1, so the lowest bit flips at each step.
  unsigned b[8], carry = 1;
  for (unsigned& x : b) x = c.latch();
  for (unsigned x : b) {
    c.set_latch(x, c.xor_(x, carry));
    carry = c.and_(x, carry);
  }
  aiger_add_bad(c.a, carry, nullptr);
  auto m = c.load();
  auto has_x = [](const TSim::State& s) {
    for (xbool::value v : s)
      if (v == X) return true;
    return false;
  };

  TSim plain(m.get(), 0);
  plain.simulate(0);
  // 256 distinct states plus the repeat of state 0 that closes the cycle.
  EXPECT_EQ(plain.get_states().size(), 257u);
  EXPECT_EQ(plain.get_cycle_start(), 0);

  TSim widened(m.get(), 0);
  widened.simulate(200);
  const std::vector<TSim::State>& st = widened.get_states();
  // This must be fatal, since the checks below index up to 210.
  ASSERT_GT(st.size(), 211u);
  for (size_t i = 0; i < 210; ++i) ASSERT_FALSE(has_x(st[i])) << i;
  EXPECT_TRUE(has_x(st[210]));
  EXPECT_EQ(widened.get_cycle_start(), -1);
}

}  // namespace
}  // namespace quorvex
