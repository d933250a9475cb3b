#include "quorvex/ParamBMC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "ParamTestModels.h"
#include "quorvex/Options.h"

namespace quorvex {
namespace {

using testmodels::Circuit;
using namespace testmodels::param;

std::string param_bmc_stat(Prover& p, const std::string& name) {
  for (const auto& [n, v] : p.get_stats())
    if (n == name) return v;
  return "absent";
}

// For every valuation: the combined engine's clauses hold exactly when the
// model with those values fixed is safe.
TEST(ParamBMCIC3, ExactOnRandomCircuits) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const int n = 2 + int(seed % 3);
    SCOPED_TRACE("seed " + std::to_string(seed));
    ParamCase pc = param_case(seed, n, -1, false, false);
    auto m = pc.circuit->load();
    const literal constraint = m->constraint();
    Options o;
    o.paramic3_params_list = list_of(pc.params);
    o.parambmc_maxdepth = 1 + int(seed % 3);
    std::unique_ptr<Prover> p(Prover::get("parambmcic3", o, m.get(), 0));
    const int r = p->prove();
    ASSERT_NE(r, 2);
    EXPECT_EQ(m->constraint(), constraint);
    Prover::Rows clauses;
    if (r == 1) {
      ASSERT_TRUE(p->get_final_invariant(&clauses));
    }
    for (int v = 0; v < (1 << n); ++v)
      EXPECT_EQ(holds_with(seed, n, v, false, false), r == 1 && satisfies(clauses, pc.params, v))
          << "valuation " << v;
  }
}

// The bounded phase alone: a valuation its clauses keep has no bad path
// within the bound, and every valuation they drop has one.
TEST(ParamBMC, ClausesAreExactUpToTheBound) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const int n = 2 + int(seed % 3), depth = 1 + int(seed % 3);
    SCOPED_TRACE("seed " + std::to_string(seed));
    ParamCase pc = param_case(seed, n, -1, false, false);
    auto m = pc.circuit->load();
    Options o;
    o.paramic3_params_list = list_of(pc.params);
    o.parambmc_maxdepth = depth;
    std::unique_ptr<Prover> p(Prover::get("parambmc", o, m.get(), 0));
    const int r = p->prove();
    Prover::Rows clauses;
    ASSERT_TRUE(p->get_final_invariant(&clauses));
    Prover::Rows trace;
    EXPECT_EQ(p->get_counterexample_trace(&trace) != -2, r == 0);
    for (int v = 0; v < (1 << n); ++v) {
      ParamCase fixed = param_case(seed, n, v, false, false);
      auto fm = fixed.circuit->load();
      Options b;
      b.maxdepth = depth;
      BMC bmc(b, fm.get(), 0);
      const bool bad_within = bmc.prove() == 0;
      // A path that depends on no parameter stands for every valuation.
      EXPECT_EQ(bad_within, r == 0 || !satisfies(clauses, pc.params, v)) << "valuation " << v;
    }
  }
}

TEST(ParamBMC, DepthBoundAndParameterList) {
  auto c = std::make_unique<Circuit>();
  const unsigned x = c->input(), p = c->latch(), l = c->latch();
  c->set_latch(p, p, p);
  c->set_latch(l, x);
  aiger_add_bad(c->a, c->and_(l, Circuit::neg(p)), nullptr);
  auto m = c->load();
  struct Case {
    int maxdepth, param_depth, bound;
  };
  for (const Case& k :
       {Case{10, 0, 0}, Case{10, 5, 5}, Case{10, 20, 10}, Case{0, 7, 7}, Case{-1, 3, 3}}) {
    Options o;
    o.maxdepth = k.maxdepth;
    o.parambmc_maxdepth = k.param_depth;
    ParamBMC e(o, m.get(), 0, false);
    EXPECT_EQ(e.max_depth, k.bound) << k.maxdepth << " " << k.param_depth;
  }
  // A parameter named twice is taken once; other lists fail as in IC3.
  Options o;
  o.paramic3_params_list = "2 2";
  ParamBMC twice(o, m.get(), 0, false);
  EXPECT_EQ(twice.parameters().size(), 1u);
  for (const char* list : {"1", "3"}) {
    o.paramic3_params_list = list;
    try {
      ParamBMC e(o, m.get(), 0, false);
      ADD_FAILURE() << list;
    } catch (const Prover::error& e) {
      EXPECT_STREQ(e.what(), list[0] == '1' ? "parameter is not a state var"
                                            : "parameter is not a frozen var");
    }
  }
}

// Five parameters, bad at once when p1 or p2 is false, or p3, p4 and p5
// all are. Layer 1 finds the two single regions, layer 3 the triple.
std::unique_ptr<Circuit> layered_circuit() {
  auto c = std::make_unique<Circuit>();
  unsigned p[5];
  for (unsigned& q : p) {
    q = c->latch();
    c->set_latch(q, q, q);
  }
  const unsigned triple =
      c->and_(c->and_(Circuit::neg(p[2]), Circuit::neg(p[3])), Circuit::neg(p[4]));
  aiger_add_bad(c->a, c->or_(c->or_(Circuit::neg(p[0]), Circuit::neg(p[1])), triple), nullptr);
  return c;
}

TEST(ParamBMC, LayeredEnumerationAndRegionSizes) {
  auto c = layered_circuit();
  auto m = c->load();
  Options o;
  o.paramic3_params_list = "1 2 3 4 5";
  o.paramic3_monotonic = true;
  o.paramic3_monotonic_layering = 1;
  ParamBMC e(o, m.get(), 0, true);
  EXPECT_EQ(param_bmc_stat(e, "regions_cardinalities"), "");
  EXPECT_EQ(e.prove(), 2);
  EXPECT_EQ(param_bmc_stat(e, "num_bad_regions"), "3");
  EXPECT_EQ(param_bmc_stat(e, "regions_cardinalities"), "1:2 3:1");
  Prover::Rows trace;
  EXPECT_EQ(e.get_counterexample_trace(&trace), -2);
  // The same through the combined engine: the bounded phase leaves only the
  // safe valuation, which the IC3 check confirms.
  std::unique_ptr<Prover> both(Prover::get("parambmcic3", o, m.get(), 0));
  EXPECT_EQ(both->prove(), 1);
  for (const auto& [name, value] : both->get_stats()) EXPECT_EQ(name.rfind("bmc_", 0), 0u) << name;
  Prover::Rows clauses;
  ASSERT_TRUE(both->get_final_invariant(&clauses));
  EXPECT_EQ(clauses.size(), 3u);
  const std::vector<int> params{1, 2, 3, 4, 5};
  for (int v = 0; v < 32; ++v) {
    const bool safe = (v & 3) == 3 && (v & 28) != 0;
    EXPECT_EQ(satisfies(clauses, params, v), safe) << v;
  }
}

}  // namespace
}  // namespace quorvex
