#include "quorvex/ParamIC3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "ParamTestModels.h"
#include "quorvex/Options.h"
#include "quorvex/quorvex.h"

namespace quorvex {
namespace {

using testmodels::Circuit;
using namespace testmodels::param;

struct ParamIC3Recorder : Prover::ParamRegionCallback {
  mutable std::vector<std::vector<literal>> regions;
  mutable std::vector<int> layers;
  int refuse_at = -1;
  bool operator()(const std::vector<literal>& r) const override {
    regions.push_back(r);
    return int(regions.size()) != refuse_at;
  }
  bool operator()(int k) const override {
    layers.push_back(k);
    return true;
  }
};

int count_false(int valuation, int n) {
  int k = 0;
  for (int i = 0; i < n; ++i) k += !((valuation >> i) & 1);
  return k;
}

// For every valuation the fixed model holds exactly when the valuation
// satisfies the returned clauses; every region the callback saw is bad for
// every valuation inside it.
void check_exact(bool liveness, unsigned first, unsigned last) {
  for (unsigned seed = first; seed <= last; ++seed) {
    const int n = 2 + int(seed % 3);
    SCOPED_TRACE("seed " + std::to_string(seed));
    ParamCase pc = param_case(seed, n, -1, liveness, false);
    auto m = pc.circuit->load();
    Options o;
    o.paramic3_params_list = list_of(pc.params);
    std::unique_ptr<Prover> p(Prover::get(liveness ? "l2s-paramic3" : "paramic3", o, m.get(), 0));
    ParamIC3Recorder rec;
    EXPECT_EQ(p->set_param_region_callback(&rec), !liveness);
    const int r = p->prove();
    ASSERT_NE(r, 2);
    Prover::Rows clauses;
    if (r == 1) {
      ASSERT_TRUE(p->get_final_invariant(&clauses));
    }
    for (int v = 0; v < (1 << n); ++v) {
      const bool holds = holds_with(seed, n, v, liveness, false);
      EXPECT_EQ(holds, r == 1 && satisfies(clauses, pc.params, v)) << "valuation " << v;
      for (const std::vector<literal>& region : rec.regions) {
        bool inside = true;
        for (literal l : region) inside = inside && satisfies({{l}}, pc.params, v);
        if (inside) {
          EXPECT_FALSE(holds) << "valuation " << v << " in a reported region";
        }
      }
    }
    // A proof leaves every reported region blocked.
    if (!liveness && r == 1) {
      for (const auto& [name, value] : p->get_stats())
        if (name == "num_bad_regions") {
          EXPECT_EQ(value, std::to_string(rec.regions.size()));
        }
    }
  }
}

TEST(ParamIC3, ExactForSafety) {
  check_exact(false, 1, 12);
}

TEST(ParamIC3, ExactForLivenessThroughL2S) {
  check_exact(true, 1, 4);
}

TEST(ParamIC3, ExactForLivenessThroughL2SMoreSeeds) {
  check_exact(true, 5, 8);
}

// Monotone circuits: the monotonic, bounded and layered runs agree with the
// plain run on every valuation within their bound.
TEST(ParamIC3, MonotonicModesAgreeWithThePlainRun) {
  struct Mode {
    const char* name;
    int layering, atmost;
  };
  const Mode modes[] = {{"monotonic", 0, -1},
                        {"at most 1", 0, 1},
                        {"at most 0", 0, 0},
                        {"layered full", 1, -1},
                        {"layered approximate", 2, -1},
                        {"layered up to 2", 1, 2}};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const int n = 3 + int(seed % 3);
    ParamCase pc = param_case(seed, n, -1, false, true);
    std::vector<bool> holds;
    for (int v = 0; v < (1 << n); ++v) holds.push_back(holds_with(seed, n, v, false, true));
    for (const Mode& mode : modes) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " " + mode.name);
      auto m = pc.circuit->load();
      const literal constraint = m->constraint();
      Options o;
      o.paramic3_params_list = list_of(pc.params);
      o.paramic3_monotonic = true;
      o.paramic3_monotonic_layering = mode.layering;
      o.paramic3_monotonic_atmost = mode.atmost;
      ParamIC3 p(o, m.get(), 0);
      ParamIC3Recorder rec;
      p.set_param_region_callback(&rec);
      ASSERT_EQ(p.prove(), 1);
      EXPECT_EQ(m->constraint(), constraint);
      Prover::Rows clauses;
      ASSERT_TRUE(p.get_final_invariant(&clauses));
      for (const std::vector<literal>& clause : clauses)
        for (literal l : clause) EXPECT_FALSE(aig_sign(l)) << "monotonic clauses are positive";
      for (const std::vector<literal>& region : rec.regions)
        for (literal l : region) EXPECT_TRUE(aig_sign(l));
      for (int v = 0; v < (1 << n); ++v) {
        if (mode.atmost >= 0 && count_false(v, n) > mode.atmost) continue;
        EXPECT_EQ(satisfies(clauses, pc.params, v), bool(holds[size_t(v)])) << "valuation " << v;
      }
      // Layers grow one by one from 1 (from 0 without a positive bound) and
      // stop at the bound at the latest.
      if (mode.layering != 0) {
        ASSERT_FALSE(rec.layers.empty());
        EXPECT_EQ(rec.layers[0], mode.atmost >= 1 ? 1 : 0);
        for (size_t i = 1; i < rec.layers.size(); ++i)
          EXPECT_EQ(rec.layers[i], rec.layers[0] + int(i));
        if (mode.atmost >= 0) {
          EXPECT_LE(rec.layers.back(), std::max(mode.atmost, 0));
        }
      }
    }
  }
}

// A k-out-of-n voter over frozen faults f_i, each allowed only where its
// parameter p_i is false: ok starts true and falls once k faults are on, the
// property is (AND_i f_i -> !p_i) -> ok. It holds exactly for the
// valuations with fewer than k false parameters. Under a layer's bound the
// clause ok | f_1 | ... | f_n is inductive and implies the property; with
// more parameters false it no longer does.
struct Voter {
  Circuit c;
  std::vector<int> params;
};

std::unique_ptr<Voter> voter(int n, int k) {
  auto v = std::make_unique<Voter>();
  Circuit& c = v->c;
  std::vector<unsigned> p, f;
  for (int i = 0; i < n; ++i) {
    p.push_back(c.latch());
    c.set_latch(p.back(), p.back(), p.back());
    v->params.push_back(int(p.back() / 2));
  }
  for (int i = 0; i < n; ++i) {
    f.push_back(c.latch());
    c.set_latch(f.back(), f.back(), f.back());
  }
  // at_least[j]: at least j of the faults seen so far.
  std::vector<unsigned> at_least(size_t(k) + 1, 0);
  at_least[0] = 1;
  for (unsigned fault : f)
    for (int j = k; j >= 1; --j)
      at_least[size_t(j)] = c.or_(at_least[size_t(j)], c.and_(at_least[size_t(j) - 1], fault));
  const unsigned ok = c.latch();
  c.set_latch(ok, c.and_(ok, Circuit::neg(at_least[size_t(k)])), 1);
  unsigned allowed = 1;
  for (int i = 0; i < n; ++i)
    allowed = c.and_(allowed, c.or_(Circuit::neg(f[i]), Circuit::neg(p[i])));
  const unsigned bad = c.and_(allowed, Circuit::neg(ok));
  aiger_add_bad(c.a, bad, nullptr);
  return v;
}

TEST(ParamIC3, LayersStopOnlyWhenTheirInvariantHoldsForEveryValuation) {
  for (int unroll : {0, 1, 4}) {
    for (int layering : {0, 1, 2}) {
      for (auto [n, k] : {std::pair{3, 2}, std::pair{4, 2}, std::pair{4, 3}}) {
        SCOPED_TRACE("unroll " + std::to_string(unroll) + " layering " + std::to_string(layering) +
                     " " + std::to_string(k) + " of " + std::to_string(n));
        auto v = voter(n, k);
        auto m = v->c.load();
        Options o;
        o.ic3_unroll = unroll;
        o.paramic3_params_list = list_of(v->params);
        o.paramic3_monotonic = true;
        o.paramic3_monotonic_layering = layering;
        ParamIC3 p(o, m.get(), 0);
        ASSERT_EQ(p.prove(), 1);
        Prover::Rows clauses;
        ASSERT_TRUE(p.get_final_invariant(&clauses));
        for (int val = 0; val < (1 << n); ++val)
          EXPECT_EQ(satisfies(clauses, v->params, val), count_false(val, n) < k)
              << "valuation " << val;
      }
    }
  }
}

TEST(ParamIC3, ParameterAndProbabilityErrors) {
  // Input 1, latches 2 (parameter), 3 (parameter), 4 (not frozen).
  Circuit c;
  const unsigned x = c.input(), p = c.latch(), q = c.latch(), l = c.latch();
  c.set_latch(p, p, p);
  c.set_latch(q, q, q);
  c.set_latch(l, x);
  aiger_add_bad(c.a, c.and_(c.and_(p, q), l), nullptr);
  auto m = c.load();
  struct Case {
    const char* params;
    const char* probs;
    const char* error;  // null: accepted
  };
  const Case cases[] = {
      {"1", "", "parameter is not a state var"},
      {"9", "", "parameter is not a state var"},
      {"-2", "", "parameter is not a state var"},
      {"4", "", "parameter is not a frozen var"},
      {"2 3 2", "", "duplicate parameter"},
      {"2 3", "0.5", "too few probabilities"},
      {"2 3", "0.5 0.5 0.5", "too many probabilities"},
      {"2 3", "0.5 1.5", "invalid probability value"},
      {"2 3", "-0.1 0.5", "invalid probability value"},
      {"2 3", "0 1", nullptr},
      {"", "0.5 7", nullptr},
      // Reading stops at the first word that is not an integer.
      {"2 x 1", "", nullptr},
      {"2 3x 1", "", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.params) + " / " + k.probs);
    Options o;
    o.paramic3_params_list = k.params;
    o.paramic3_params_prob = k.probs;
    try {
      ParamIC3 e(o, m.get(), 0);
      EXPECT_EQ(k.error, nullptr);
    } catch (const Prover::error& e) {
      ASSERT_NE(k.error, nullptr) << e.what();
      EXPECT_STREQ(e.what(), k.error);
    }
  }
}

// Latch 2 and 3 are parameters; bad needs not 2 at the first step, and
// not 3 after a free input rose.
std::unique_ptr<Circuit> two_parameter_circuit() {
  auto c = std::make_unique<Circuit>();
  const unsigned x = c->input(), p = c->latch(), q = c->latch(), r = c->latch();
  c->set_latch(p, p, p);
  c->set_latch(q, q, q);
  c->set_latch(r, c->or_(r, x));
  aiger_add_bad(c->a, c->or_(Circuit::neg(p), c->and_(r, Circuit::neg(q))), nullptr);
  return c;
}

TEST(ParamIC3, RegionsAndFrameLine) {
  auto c = two_parameter_circuit();
  auto m = c->load();
  const literal p = m->statevars()[0], q = m->statevars()[1];
  const literal np = AigManager::aig_not(p), nq = AigManager::aig_not(q);
  struct Case {
    bool mono;
    const char* count;
    Prover::Rows clauses;
  };
  // The initial check sees whole valuations: three bad ones. Monotonic
  // regions keep only the false parameters, and parameters are preferred
  // true: not p at step 0, not q once r rose.
  const Case cases[] = {{false, " [3]\n", {{p, q}, {p, nq}, {np, q}}},
                        {true, " [2<1,1>]\n", {{p}, {q}}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mono);
    Options o;
    o.paramic3_params_list = "2 3";
    o.paramic3_monotonic = k.mono;
    o.verbosity = 1;
    ParamIC3 e(o, m.get(), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(e.prove(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("   0 : 0 [0]\n", 0), 0u) << out;
    EXPECT_NE(out.find(k.count), std::string::npos) << out;
    Prover::Rows clauses;
    ASSERT_TRUE(e.get_final_invariant(&clauses));
    for (auto& cl : clauses) std::sort(cl.begin(), cl.end());
    std::sort(clauses.begin(), clauses.end());
    EXPECT_EQ(clauses, k.clauses);
  }
}

int refuse_second(const int*, void* user) {
  return ++*static_cast<int*>(user) < 2;
}

TEST(ParamIC3, RefusedRegion) {
  auto c = two_parameter_circuit();
  auto m = c->load();
  // Outside layered mode the refusal leaves prove; the refused region is
  // not among the clauses.
  Options o;
  o.paramic3_params_list = "2 3";
  ParamIC3 e(o, m.get(), 0);
  ParamIC3Recorder rec;
  rec.refuse_at = 2;
  e.set_param_region_callback(&rec);
  EXPECT_THROW(e.prove(), ParamIC3::Interrupted);
  Prover::Rows clauses;
  ASSERT_TRUE(e.get_final_invariant(&clauses));
  EXPECT_EQ(clauses.size(), 1u);
  // In layered mode it ends the run as a proof.
  Options l(o);
  l.paramic3_monotonic = true;
  l.paramic3_monotonic_layering = 1;
  l.verbosity = 1;
  ParamIC3 layered(l, m.get(), 0);
  ParamIC3Recorder first;
  first.refuse_at = 1;
  layered.set_param_region_callback(&first);
  testing::internal::CaptureStdout();
  EXPECT_EQ(layered.prove(), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("interrupted by callback function\n"),
            std::string::npos);
  // Through the flat interface: undecided, with the regions so far.
  quorvex_handle* h = quorvex_new();
  quorvex_setopt(h, "-a", "paramic3");
  quorvex_setopt(h, "-paramic3-params-list", "2 3");
  ASSERT_EQ(quorvex_init(h, c->a), 0);
  int calls = 0;
  quorvex_set_param_region_callbacks(h, refuse_second, nullptr, &calls);
  EXPECT_EQ(quorvex_prove(h, 0), 2);
  // One clause: the first whole bad valuation, negated.
  int* w = quorvex_witness(h);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w[0] / 2, 2);
  EXPECT_EQ(w[1] / 2, 3);
  EXPECT_EQ(w[2], 0);
  EXPECT_EQ(w[3], 0);
  quorvex_free(w);
  quorvex_delete(h);
}

TEST(ParamIC3, ProbabilitiesNeedDecisionDiagrams) {
  auto c = two_parameter_circuit();
  struct Case {
    int atmost, verbosity;
    bool fails;
  };
  // A second layer, or the end of the run at a non-zero verbosity, asks
  // for an estimate.
  for (const Case& k : {Case{0, 0, false}, Case{0, 1, true}, Case{-1, 0, true}}) {
    auto m = c->load();
    Options o;
    o.paramic3_params_list = "2 3";
    o.paramic3_params_prob = "0.5 0.5";
    o.paramic3_monotonic = true;
    o.paramic3_monotonic_layering = 1;
    o.paramic3_monotonic_atmost = k.atmost;
    o.verbosity = k.verbosity;
    ParamIC3 e(o, m.get(), 0);
    testing::internal::CaptureStdout();
    if (k.fails) {
      try {
        e.prove();
        ADD_FAILURE() << "no error";
      } catch (const Prover::error& x) {
        EXPECT_STREQ(x.what(), "probability estimation requires decision-diagram support");
      }
    } else {
      EXPECT_EQ(e.prove(), 1);
    }
    testing::internal::GetCapturedStdout();
  }
}

TEST(ParamIC3, L2SWrapperOnSafety) {
  auto c = two_parameter_circuit();
  auto m = c->load();
  Options o;
  o.paramic3_params_list = "2 3";
  std::unique_ptr<Prover> p(Prover::get("l2s-paramic3", o, m.get(), 0));
  ParamIC3Recorder rec;
  EXPECT_FALSE(p->set_param_region_callback(&rec));
  EXPECT_EQ(p->prove(), 2);
  Prover::Rows clauses;
  EXPECT_FALSE(p->get_final_invariant(&clauses));
}

}  // namespace
}  // namespace quorvex
