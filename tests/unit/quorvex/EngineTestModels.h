// Small sequential circuits written as AIGER and loaded into models, with a
// concrete replay of counterexample traces, shared by the engine tests.
#ifndef TESTS_UNIT_QUORVEX_ENGINETESTMODELS_H
#define TESTS_UNIT_QUORVEX_ENGINETESTMODELS_H

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "quorvex/Model.h"
#include "quorvex/Prover.h"
#include "quorvex/aiger/Aiger.h"

namespace quorvex {
namespace testmodels {

// Records every bound an engine announces and lets it go on.
struct BoundRecorder : Prover::SearchBoundCallback {
  mutable std::vector<int> seen;
  bool operator()(int b) const override {
    seen.push_back(b);
    return true;
  }
};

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

// A line of n latches fed by 0; bad when the last one is high. Safe, and
// the step case of k-induction needs exactly n transitions.
inline std::unique_ptr<Model> zero_pipeline(int n) {
  Circuit c;
  unsigned prev = 0, last = 0;
  for (int i = 0; i < n; ++i) {
    last = c.latch();
    c.set_latch(last, prev);
    prev = last;
  }
  aiger_add_bad(c.a, last, nullptr);
  return c.load();
}

// Latches a, b from 0 with a' = a, b' = a and x; bad is a and b. Only the
// state 00 is reachable, but the unreachable a=1, b=0 loops on itself and
// then steps into bad, so the step case holds only on simple paths.
inline std::unique_ptr<Model> unreachable_loop() {
  Circuit c;
  const unsigned x = c.input(), a = c.latch(), b = c.latch();
  c.set_latch(a, a);
  c.set_latch(b, c.and_(a, x));
  aiger_add_bad(c.a, c.and_(a, b), nullptr);
  return c.load();
}

// A three-bit counter from 0 that wraps to 0 after 5: it never reaches 7,
// bad, which only the unreachable 6 leads to.
inline std::unique_ptr<Model> counter_with_reset() {
  Circuit c;
  unsigned b[3];
  for (unsigned& x : b) x = c.latch();
  const unsigned at5 = c.and_(c.and_(b[0], Circuit::neg(b[1])), b[2]);
  unsigned carry = 1;
  for (unsigned x : b) {
    c.set_latch(x, c.and_(Circuit::neg(at5), c.xor_(x, carry)));
    carry = c.and_(x, carry);
  }
  aiger_add_bad(c.a, c.and_(c.and_(b[0], b[1]), b[2]), nullptr);
  return c.load();
}

// A latch that rises once and stays up; the justice signal is its negation,
// true only at the first step: the liveness property holds.
inline std::unique_ptr<Model> rising_latch() {
  Circuit c;
  const unsigned s = c.latch();
  c.set_latch(s, 1);
  const unsigned j = Circuit::neg(s);
  aiger_add_justice(c.a, 1, &j, nullptr);
  return c.load();
}

// A toggling latch whose justice signal is the latch: violated by the lasso
// 0, 1, 0, ...
inline std::unique_ptr<Model> toggling_latch() {
  Circuit c;
  const unsigned t = c.latch();
  c.set_latch(t, Circuit::neg(t));
  aiger_add_justice(c.a, 1, &t, nullptr);
  return c.load();
}

// A chain that settles after three steps beside a stuck latch: ternary
// simulation finds the cycle start 3, and decomposing three steps leaves a
// constant chain behind.
inline std::unique_ptr<Circuit> settling_chain() {
  auto k = std::make_unique<Circuit>();
  const unsigned x = k->input(), z = k->latch(), l0 = k->latch(), l1 = k->latch(), l2 = k->latch(),
                 y = k->latch();
  k->set_latch(z, 0);
  k->set_latch(l0, 1);
  k->set_latch(l1, l0);
  k->set_latch(l2, l1);
  k->set_latch(y, x);
  aiger_add_bad(k->a, k->and_(l1, Circuit::neg(l2)), nullptr);             // at step 2
  aiger_add_bad(k->a, k->and_(l1, Circuit::neg(l0)), nullptr);             // never
  aiger_add_bad(k->a, k->and_(k->and_(l2, y), Circuit::neg(z)), nullptr);  // at step 4
  return k;
}

// Models whose verdicts are known by construction, run by every engine.
struct VerdictCase {
  const char* name;
  std::unique_ptr<Model> (*make)();
  bool holds;
  size_t steps;      // a violated safety property: the shortest counterexample
  int ind_depth;     // a safety property that holds: where k-induction proves it
  bool simple_path;  // ... and whether it needs simple-path constraints
};

inline std::unique_ptr<Model> always_true() {
  Circuit c;
  aiger_add_bad(c.a, 0, nullptr);
  return c.load();
}

// Bad is the input x under the constraint not x: unreachable.
inline std::unique_ptr<Model> constrained_input() {
  Circuit c;
  const unsigned x = c.input();
  aiger_add_constraint(c.a, Circuit::neg(x), nullptr);
  aiger_add_bad(c.a, x, nullptr);
  return c.load();
}

// a rises after one step, b copies x; constraint not (a and x): b can only
// be set in the first step, and is bad one step later.
inline std::unique_ptr<Model> constrained_copy() {
  Circuit c;
  const unsigned x = c.input(), a = c.latch(), b = c.latch();
  c.set_latch(a, 1);
  c.set_latch(b, x);
  aiger_add_constraint(c.a, Circuit::neg(c.and_(a, x)), nullptr);
  aiger_add_bad(c.a, b, nullptr);
  return c.load();
}

// Latches a' = b, b' = not c, c' = 1 from 0; constraint not a; bad is
// not b and c. The one run 000, 011, 101, 001, ... first meets bad where it
// breaks the constraint, so the property holds; but a bad cube that leaves
// a free takes in that reachable step.
inline std::unique_ptr<Model> bad_past_constraint() {
  Circuit c;
  const unsigned a = c.latch(), b = c.latch(), l = c.latch();
  c.set_latch(a, b);
  c.set_latch(b, Circuit::neg(l));
  c.set_latch(l, 1);
  aiger_add_constraint(c.a, Circuit::neg(a), nullptr);
  aiger_add_bad(c.a, c.and_(Circuit::neg(b), l), nullptr);
  return c.load();
}

inline const std::vector<VerdictCase>& verdict_cases() {
  static const std::vector<VerdictCase> cases = {
      {"always true", always_true, true, 0, 0, false},
      {"stuck latch", safe_toggle, true, 0, 1, false},
      {"pipeline of 1", [] { return zero_pipeline(1); }, true, 0, 1, false},
      {"pipeline of 4", [] { return zero_pipeline(4); }, true, 0, 4, false},
      {"unreachable loop", unreachable_loop, true, 0, 2, true},
      {"counter with reset", counter_with_reset, true, 0, -1, false},
      {"constrained input", constrained_input, true, 0, -1, false},
      {"bad past the constraint", bad_past_constraint, true, 0, 1, false},
      {"counter at 0", [] { return counter(0); }, false, 1, -1, false},
      {"counter to 5", [] { return counter(5); }, false, 6, -1, false},
      {"counter to 7", [] { return counter(7); }, false, 8, -1, false},
      {"shift register", shift_register, false, 5, -1, false},
      {"constrained copy", constrained_copy, false, 2, -1, false},
      {"rising latch", rising_latch, true, 0, -1, false},
      {"toggling latch", toggling_latch, false, 0, -1, false},
  };
  return cases;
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

// A random circuit with its verdict found by enumerating its states.
struct RandomCase {
  std::unique_ptr<Circuit> circuit;
  std::unique_ptr<Model> model;
  bool holds;
  size_t shortest;  // safety: steps of the shortest counterexample
};

inline RandomCase random_case(unsigned seed, bool liveness) {
  std::mt19937 rng(seed);
  const int nl = 2 + int(seed % 5), ni = 1 + int(seed % 2), ng = 6 + int(seed % 10);
  auto owner = std::make_unique<Circuit>();
  Circuit& c = *owner;
  auto done = [&owner](bool holds, size_t shortest) {
    RandomCase r{nullptr, owner->load(), holds, shortest};
    r.circuit = std::move(owner);
    return r;
  };
  std::vector<unsigned> sig{0}, ins, lat;
  for (int i = 0; i < ni; ++i) sig.push_back(ins.emplace_back(c.input()));
  for (int i = 0; i < nl; ++i) sig.push_back(lat.emplace_back(c.latch()));
  auto pick = [&]() { return sig[rng() % sig.size()] ^ (rng() & 1); };
  for (int g = 0; g < ng; ++g) sig.push_back(c.and_(pick(), pick()));
  std::vector<unsigned> reset;
  for (int i = 0; i < nl; ++i) {
    // Some latches start anywhere.
    reset.push_back(rng() % 5 == 0 ? lat[size_t(i)] : rng() & 1);
    c.set_latch(lat[size_t(i)], pick(), reset.back());
  }
  const unsigned target = c.and_(pick(), pick());
  unsigned constraint = 1;
  if (seed % 3 == 0) {
    constraint = c.or_(pick(), pick());
    aiger_add_constraint(c.a, constraint, nullptr);
  }
  if (liveness)
    aiger_add_justice(c.a, 1, &target, nullptr);
  else
    aiger_add_bad(c.a, target, nullptr);

  // Explicit states: latch values as bits; edges under inputs that satisfy
  // the constraint.
  auto value = [](const std::vector<int>& val, unsigned l) { return val[l / 2] ^ int(l & 1); };
  struct Step {
    bool ok;      // the constraint holds
    bool target;  // bad, or accepting
    unsigned next;
  };
  auto step = [&](unsigned s, unsigned x) {
    std::vector<int> val(c.next + 1, 0);
    for (int i = 0; i < ni; ++i) val[ins[size_t(i)] / 2] = (x >> i) & 1;
    for (int i = 0; i < nl; ++i) val[lat[size_t(i)] / 2] = (s >> i) & 1;
    for (const aiger_and& g : c.a->ands) val[g.lhs / 2] = value(val, g.rhs0) & value(val, g.rhs1);
    unsigned n = 0;
    for (int i = 0; i < nl; ++i) n |= unsigned(value(val, c.a->latches[size_t(i)].next)) << i;
    return Step{value(val, constraint) != 0, value(val, target) != 0, n};
  };
  std::vector<unsigned> frontier;
  for (unsigned s = 0; s < (1u << nl); ++s) {
    bool initial = true;
    for (int i = 0; i < nl; ++i)
      if (reset[size_t(i)] != lat[size_t(i)] && ((s >> i) & 1) != reset[size_t(i)]) initial = false;
    if (initial) frontier.push_back(s);
  }
  std::set<unsigned> reached(frontier.begin(), frontier.end());
  for (size_t depth = 1; !frontier.empty(); ++depth) {
    std::vector<unsigned> next;
    for (unsigned s : frontier)
      for (unsigned x = 0; x < (1u << ni); ++x) {
        const Step t = step(s, x);
        if (!t.ok) continue;
        if (!liveness && t.target) return done(false, depth);
        if (reached.insert(t.next).second) next.push_back(t.next);
      }
    frontier = next;
  }
  if (!liveness) return done(true, 0);
  // Liveness fails when a reachable accepting step lies on a cycle.
  for (unsigned s : reached)
    for (unsigned x = 0; x < (1u << ni); ++x) {
      const Step t = step(s, x);
      if (!t.ok || !t.target) continue;
      std::set<unsigned> seen{t.next};
      std::vector<unsigned> work{t.next};
      while (!work.empty()) {
        const unsigned u = work.back();
        work.pop_back();
        if (u == s) return done(false, 0);
        for (unsigned y = 0; y < (1u << ni); ++y) {
          const Step e = step(u, y);
          if (e.ok && seen.insert(e.next).second) work.push_back(e.next);
        }
      }
    }
  return done(true, 0);
}

// Checks by enumerating every state and input that the clauses hold in the
// initial states, are kept by every transition allowed by the constraint,
// and exclude bad under the constraint. Small models only.
inline ::testing::AssertionResult is_inductive_invariant(
    const Model& m, const std::vector<std::vector<literal>>& clauses, literal bad) {
  const std::vector<literal>& sv = m.statevars();
  const std::vector<literal>& in = m.inputs();
  if (sv.size() + in.size() > 16) return ::testing::AssertionFailure() << "model too large";
  auto holds = [&](std::map<literal, bool>& val) {
    for (const auto& clause : clauses) {
      bool sat = false;
      for (literal l : clause) sat = sat || val[aig_plain(l)] != aig_sign(l);
      if (!sat) return false;
    }
    return true;
  };
  for (uint32_t s = 0; s < (1u << sv.size()); ++s) {
    for (uint32_t x = 0; x < (1u << in.size()); ++x) {
      std::map<literal, bool> val;
      for (size_t i = 0; i < sv.size(); ++i) val[sv[i]] = (s >> i) & 1;
      for (size_t i = 0; i < in.size(); ++i) val[in[i]] = (x >> i) & 1;
      bool initial = true;
      for (literal l : sv) {
        const literal init = m.init_value(l);
        if (init != l && val[l] != eval(m, init, val)) initial = false;
      }
      // A state without any input that satisfies the constraint starts no
      // path: it need not be in the invariant even when initial.
      if (!eval(m, m.constraint(), val)) continue;
      if (!holds(val)) {
        if (initial) return ::testing::AssertionFailure() << "initial state " << s << " excluded";
        continue;
      }
      if (eval(m, bad, val)) return ::testing::AssertionFailure() << "bad state " << s << " kept";
      std::map<literal, bool> nxt = val;
      for (literal l : sv) nxt[l] = eval(m, m.next_value(l), val);
      // The successor must satisfy the clauses whatever its inputs.
      if (!holds(nxt))
        return ::testing::AssertionFailure() << "not kept from state " << s << " input " << x;
    }
  }
  return ::testing::AssertionSuccess();
}

// Replays a lasso: step 0 is initial, every step follows from the one
// before, the step after the last is the loop step again, and the accepting
// signal (the negated property literal) holds somewhere in the loop.
inline void replay_lasso(const Model& m, const std::vector<std::vector<literal>>& trace, int loop,
                         literal accepting) {
  ASSERT_FALSE(trace.empty());
  ASSERT_GE(loop, 0);
  ASSERT_LT(size_t(loop), trace.size());
  std::map<literal, bool> val;
  for (literal l : trace[0]) val[aig_plain(l)] = !aig_sign(l);
  for (literal s : m.statevars())
    if (m.init_value(s) != s) val[s] = eval(m, m.init_value(s), val);
  std::vector<std::map<literal, bool>> states;
  bool accepted = false;
  for (size_t j = 0; j < trace.size(); ++j) {
    for (literal l : trace[j])
      if (m.is_inputvar(aig_plain(l))) val[aig_plain(l)] = !aig_sign(l);
    for (literal l : trace[j])
      if (m.is_statevar(aig_plain(l))) {
        EXPECT_EQ(val[aig_plain(l)], !aig_sign(l)) << "step " << j;
      }
    EXPECT_TRUE(eval(m, m.constraint(), val)) << "step " << j;
    if (j >= size_t(loop)) accepted = accepted || eval(m, accepting, val);
    std::map<literal, bool> s;
    for (literal l : m.statevars()) s[l] = val[l];
    states.push_back(s);
    std::map<literal, bool> nxt;
    for (literal l : m.statevars()) nxt[l] = eval(m, m.next_value(l), val);
    val = nxt;
  }
  for (literal l : m.statevars()) EXPECT_EQ(val[l], states[size_t(loop)][l]) << "loop";
  EXPECT_TRUE(accepted);
}

}  // namespace testmodels
}  // namespace quorvex

#endif
