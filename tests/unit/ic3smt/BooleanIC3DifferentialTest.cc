// Boolean IC3, and IC3 with implicit abstraction over the same systems,
// through the flat interface against explicit-state search on random small
// systems: the verdict must match; every trace is replayed on
// the system (initial state, each step a successor under the step's inputs,
// the last state bad) and every invariant is checked by enumeration
// (initiation, consecution, safety). Witnesses name only the caller's
// variables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ic3smt/abstraction/IC3SmtAbs.h"
#include "ic3smt/api/ic3smt_testing.h"
#include "ic3smt/env/Environment.h"
#include "ic3smt/ic3smt.h"
#include "smtsolver/api/quendle.h"

namespace {

// A Boolean expression over variables 0..n-1 (latches, then inputs).
struct Expr {
  enum Op { VAR, NOT, AND, OR } op;
  int var = 0;
  int a = -1, b = -1;
};

struct System {
  int latches, inputs;
  std::vector<Expr> nodes;
  std::vector<int> next;  // root node of each latch's next-state function
  std::vector<int> init;  // per latch: 0, 1, or -1 (free)
  int prop_a, prop_b;     // the property: literal a or literal b (signed latch + 1)

  bool eval(int node, unsigned values) const {
    const Expr& e = nodes[node];
    switch (e.op) {
      case Expr::VAR:
        return ((values >> e.var) & 1) != 0;
      case Expr::NOT:
        return !eval(e.a, values);
      case Expr::AND:
        return eval(e.a, values) && eval(e.b, values);
      case Expr::OR:
        return eval(e.a, values) || eval(e.b, values);
    }
    return false;
  }
  unsigned step(unsigned state, unsigned in) const {
    const unsigned values = state | (in << latches);
    unsigned out = 0;
    for (int l = 0; l < latches; ++l) out |= (eval(next[l], values) ? 1u : 0u) << l;
    return out;
  }
  static bool lit(int signed_latch, unsigned state) {
    const bool v = ((state >> (std::abs(signed_latch) - 1)) & 1) != 0;
    return signed_latch > 0 ? v : !v;
  }
  bool good(unsigned s) const { return lit(prop_a, s) || lit(prop_b, s); }
  bool initial(unsigned s) const {
    for (int l = 0; l < latches; ++l) {
      if (init[l] >= 0 && (((s >> l) & 1) != 0) != (init[l] == 1)) return false;
    }
    return true;
  }
  // A reachable state violating the property that lies on a cycle: the
  // property can be false infinitely often.
  bool live_violated() const {
    const std::vector<bool> reach = reachable();
    for (unsigned s = 0; s < reach.size(); ++s) {
      if (!reach[s] || good(s)) continue;
      std::vector<bool> seen(reach.size());
      std::vector<unsigned> todo{s};
      while (!todo.empty()) {
        const unsigned t = todo.back();
        todo.pop_back();
        for (unsigned in = 0; in < (1u << inputs); ++in) {
          const unsigned u = step(t, in);
          if (u == s) return true;
          if (!seen[u]) {
            seen[u] = true;
            todo.push_back(u);
          }
        }
      }
    }
    return false;
  }
  std::vector<bool> reachable() const {
    std::vector<bool> seen(1u << latches);
    std::vector<unsigned> todo;
    for (unsigned s = 0; s < seen.size(); ++s) {
      if (initial(s)) {
        seen[s] = true;
        todo.push_back(s);
      }
    }
    while (!todo.empty()) {
      const unsigned s = todo.back();
      todo.pop_back();
      for (unsigned in = 0; in < (1u << inputs); ++in) {
        const unsigned t = step(s, in);
        if (!seen[t]) {
          seen[t] = true;
          todo.push_back(t);
        }
      }
    }
    return seen;
  }
  bool violated() const {
    const std::vector<bool> reach = reachable();
    for (unsigned s = 0; s < reach.size(); ++s) {
      if (reach[s] && !good(s)) return true;
    }
    return false;
  }
};

System random_system(std::mt19937& rng) {
  System s;
  s.latches = 2 + static_cast<int>(rng() % 4);
  s.inputs = static_cast<int>(rng() % 3);
  const int vars = s.latches + s.inputs;
  for (int v = 0; v < vars; ++v) s.nodes.push_back({Expr::VAR, v});
  for (int l = 0; l < s.latches; ++l) {
    int node = static_cast<int>(rng() % vars);
    for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
      const Expr::Op op = static_cast<Expr::Op>(1 + rng() % 3);
      s.nodes.push_back({op, 0, node, static_cast<int>(rng() % s.nodes.size())});
      node = static_cast<int>(s.nodes.size()) - 1;
    }
    s.next.push_back(node);
    s.init.push_back(static_cast<int>(rng() % 5) - 1 > 1 ? -1 : static_cast<int>(rng() % 2));
  }
  auto lit = [&] {
    const int l = 1 + static_cast<int>(rng() % s.latches);
    return rng() % 2 ? l : -l;
  };
  s.prop_a = lit();
  s.prop_b = lit();
  return s;
}

// The system through the flat interface: a Boolean state variable per
// latch, the property as an invariant or a liveness property.
struct Loaded {
  Loaded(const System& sys, int kind) {
    cfg = brox_create_config();
    env = brox_create_env(cfg);
    h = brox_create_ic3(env);
    const brox_type boolean = brox_get_bool_type(env);
    std::vector<brox_term> nxt;
    auto declare = [&](const std::string& n) {
      return brox_make_constant(env, brox_declare_function(env, n.c_str(), boolean));
    };
    for (int v = 0; v < sys.latches + sys.inputs; ++v) {
      cur.push_back(declare((v < sys.latches ? "l" : "i") + std::to_string(v)));
      index[cur.back().repr] = v;
      if (v < sys.latches) {
        nxt.push_back(declare("l" + std::to_string(v) + ".next"));
        brox_ic3_add_state_var(h, cur[v], nxt[v]);
      }
    }
    std::vector<brox_term> node_terms;
    for (const Expr& e : sys.nodes) {
      switch (e.op) {
        case Expr::VAR:
          node_terms.push_back(cur[e.var]);
          break;
        case Expr::NOT:
          node_terms.push_back(brox_make_not(env, node_terms[e.a]));
          break;
        case Expr::AND:
          node_terms.push_back(brox_make_and(env, node_terms[e.a], node_terms[e.b]));
          break;
        case Expr::OR:
          node_terms.push_back(brox_make_or(env, node_terms[e.a], node_terms[e.b]));
          break;
      }
    }
    brox_term init = brox_make_true(env), trans = brox_make_true(env);
    for (int l = 0; l < sys.latches; ++l) {
      if (sys.init[l] >= 0) {
        init = brox_make_and(env, init, sys.init[l] ? cur[l] : brox_make_not(env, cur[l]));
      }
      trans = brox_make_and(env, trans, brox_make_iff(env, nxt[l], node_terms[sys.next[l]]));
    }
    auto lit_term = [&](int s) {
      const brox_term v = cur[std::abs(s) - 1];
      return s > 0 ? v : brox_make_not(env, v);
    };
    brox_ic3_set_init(h, init);
    brox_ic3_set_trans(h, trans);
    brox_ic3_add_property(h, brox_make_or(env, lit_term(sys.prop_a), lit_term(sys.prop_b)), kind);
  }
  ~Loaded() {
    brox_destroy_ic3(h);
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  // Rows of (variable, value) of a witness; a literal is a variable or its
  // negation, and no name is an internal one.
  std::vector<std::vector<std::pair<int, bool>>> witness_rows() {
    std::vector<std::vector<std::pair<int, bool>>> rows;
    brox_term* w = brox_ic3_witness(h);
    EXPECT_NE(w, nullptr) << brox_ic3_last_error_message(h);
    if (w == nullptr) return rows;
    std::vector<std::pair<int, bool>> row;
    for (size_t i = 0; !(w[i].repr == nullptr && (i == 0 || w[i - 1].repr == nullptr)); ++i) {
      if (w[i].repr == nullptr) {
        rows.push_back(row);
        row.clear();
        continue;
      }
      const bool neg = brox_term_is_not(env, w[i]);
      const brox_term atom = neg ? brox_term_get_arg(w[i], 0) : w[i];
      char* name = brox_decl_get_name(brox_term_get_decl(atom));
      EXPECT_NE(name[0], '.') << name;
      brox_free(name);
      EXPECT_TRUE(index.count(atom.repr) != 0);
      row.emplace_back(index[atom.repr], !neg);
    }
    std::free(w);
    return rows;
  }

  brox_config cfg;
  brox_env env;
  brox_ic3 h;
  std::vector<brox_term> cur;
  std::map<void*, int> index;  // term -> variable (latches, then inputs)
};

using Rows = std::vector<std::vector<std::pair<int, bool>>>;

void state_of(const System& sys, const std::vector<std::pair<int, bool>>& row, unsigned& s,
              unsigned& in, unsigned& in_mask) {
  s = in = in_mask = 0;
  for (auto [v, val] : row) {
    if (v < sys.latches) {
      s |= (val ? 1u : 0u) << v;
    } else {
      in |= (val ? 1u : 0u) << (v - sys.latches);
      in_mask |= 1u << (v - sys.latches);
    }
  }
}

// The trace starts in an initial state and each row is a successor of the
// previous one under its inputs; the last state is returned.
unsigned replay(const System& sys, const Rows& rows) {
  unsigned s, in, mask;
  state_of(sys, rows[0], s, in, mask);
  EXPECT_TRUE(sys.initial(s));
  for (size_t k = 0; k + 1 < rows.size(); ++k) {
    unsigned t, in2, mask2;
    state_of(sys, rows[k + 1], t, in2, mask2);
    bool reached = false;
    for (unsigned x = 0; x < (1u << sys.inputs); ++x) {
      if ((x & mask) == in) reached = reached || sys.step(s, x) == t;
    }
    EXPECT_TRUE(reached) << "step " << k;
    s = t;
    in = in2;
    mask = mask2;
  }
  return s;
}

// The handle's proves run IC3 with implicit abstraction.
void use_abstraction(brox_ic3 h) {
  brox_ic3_environment(h)->get_state()->prover_maker =
      [](brox::Logger* log, brox::ic3::ModelManager* m,
         brox::ic3::OptionsManager* o) -> brox::ic3::Prover* {
    return new brox::ic3::IC3SmtAbs(log, m, o);
  };
}

class Differential : public ::testing::TestWithParam<unsigned> {};

TEST_P(Differential, VerdictsAndWitnessesAgreeWithEnumeration) {
  std::mt19937 rng(GetParam());
  int violated = 0, holds = 0;
  for (int round = 0; round < 80; ++round) {
    const System sys = random_system(rng);
    Loaded l(sys, 1);
    brox_ic3 h = l.h;
    ASSERT_EQ(brox_ic3_setopt(h, "ic3core.debug_check_witness", "true"), 0);
    ASSERT_EQ(brox_ic3_init(h, 0), 0);
    // Every other round on predicates: the Boolean variables.
    const bool abs = round % 2 == 1;
    if (abs) use_abstraction(h);
    const int r = brox_ic3_prove(h, 0);
    ASSERT_TRUE(r == 0 || r == 1) << brox_ic3_last_error_message(h);
    const bool expect_violated = sys.violated();
    EXPECT_EQ(r == 1, expect_violated)
        << "seed " << GetParam() << " round " << round << " abs " << abs;
    const Rows rows = l.witness_rows();
    if (r == 1) {
      ++violated;
      ASSERT_FALSE(rows.empty());
      EXPECT_FALSE(sys.good(replay(sys, rows)));
    } else {
      ++holds;
      auto inv = [&](unsigned st) {
        for (const auto& clause : rows) {
          bool sat = false;
          for (auto [v, val] : clause) {
            EXPECT_LT(v, sys.latches);
            sat = sat || (((st >> v) & 1) != 0) == val;
          }
          if (!sat) return false;
        }
        return true;
      };
      for (unsigned st = 0; st < (1u << sys.latches); ++st) {
        if (sys.initial(st)) {
          EXPECT_TRUE(inv(st));
        }
        if (!inv(st)) continue;
        EXPECT_TRUE(sys.good(st));
        for (unsigned x = 0; x < (1u << sys.inputs); ++x) EXPECT_TRUE(inv(sys.step(st, x)));
      }
    }
  }
  // Both verdicts occur, so both kinds of witness were checked.
  EXPECT_GT(violated, 0);
  EXPECT_GT(holds, 0);
}

// Liveness by k-liveness with the BMC lasso search (there every other
// system on predicates, the counter's bounds among them) and by liveness to
// safety: the property is false infinitely often exactly when a reachable
// violating state lies on a cycle; every lasso is replayed, closes on its
// loop-back state and violates the property inside the loop.
TEST_P(Differential, LivenessVerdictsAndLassosAgreeWithEnumeration) {
  for (const char* mode : {"2", "1"}) {
    const bool klive = std::string(mode) == "2";
    std::mt19937 rng(GetParam() + 100);
    int violated = 0, holds = 0;
    for (int round = 0; round < (klive ? 50 : 25); ++round) {
      const System sys = random_system(rng);
      Loaded l(sys, 2);
      ASSERT_EQ(brox_ic3_setopt(l.h, "live.mode", mode), 0);
      ASSERT_EQ(brox_ic3_setopt(l.h, "live.klive_use_bmc", "true"), 0);
      ASSERT_EQ(brox_ic3_init(l.h, 0), 0);
      const bool abs = klive && round % 2 == 1;
      if (abs) use_abstraction(l.h);
      const int r = brox_ic3_prove(l.h, 0);
      ASSERT_TRUE(r == 0 || r == 1) << brox_ic3_last_error_message(l.h);
      EXPECT_EQ(r == 1, sys.live_violated())
          << "mode " << mode << " seed " << GetParam() << " round " << round << " abs " << abs;
      if (r != 1) {
        ++holds;
        continue;
      }
      ++violated;
      const Rows rows = l.witness_rows();
      const int loop = brox_ic3_witness_loopback(l.h);
      ASSERT_GE(loop, 0);
      ASSERT_LT(static_cast<size_t>(loop), rows.size());
      const unsigned last = replay(sys, rows);
      unsigned at_loop, in, mask;
      state_of(sys, rows[loop], at_loop, in, mask);
      EXPECT_EQ(last, at_loop);
      bool bad_in_loop = false;
      for (size_t i = loop; i < rows.size(); ++i) {
        state_of(sys, rows[i], at_loop, in, mask);
        bad_in_loop = bad_in_loop || !sys.good(at_loop);
      }
      EXPECT_TRUE(bad_in_loop);
    }
    EXPECT_GT(violated, 0);
    EXPECT_GT(holds, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Differential, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
