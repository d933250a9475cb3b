/*
 * Checks how the FP/BV broker routes told terms to two listeners and what it remembers of them.
 * Both fake sides append their tells to one shared vector, so a single comparison covers the
 * receiver as well as the order across sides. Bit queries then show which terms the broker still
 * knows after a pop or a refused tell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/fp/FpBvDpllCombination.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::bv::BvLit;

// A side that answers each term with bits of its own and logs the calls.
struct Side : brox::FpBvCombListener {
  std::string name;
  std::vector<std::string>* calls;
  Side(std::string n, std::vector<std::string>* c) : name(std::move(n)), calls(c) {}
  void set_fp_bv_combination(brox::FpBvCombination*) override {}
  void fp_bv_comb_notify_tell(const Term_* t) override {
    calls->push_back(name + " tell " + t->to_str());
  }
  void fp_bv_comb_get_bits(const Term_* t, std::vector<BvLit>& out) override {
    // Two literals for any term, whatever its width, so a size of 2 means that a side answered.
    // Queries are not logged.
    out.assign(2, BvLit::of_var(static_cast<int32_t>(t->get_id())));
  }
};

struct FpBvDpllCombinationTest : ::testing::Test {
  brox::TermManager tm;
  brox::Logger logger;
  std::vector<std::string> calls;
  Side fp{"fp", &calls}, bv{"bv", &calls};
  brox::FpBvDpllCombination broker{&tm, &logger};
  // The initializers of these terms call var(), which uses tm, so tm must stay declared above
  // them.
  const Term_* x = var("x", tm.get_fp_type(8, 23));
  const Term_* b = var("b", tm.get_bv_type(8));
  const Term_* p = var("p", tm.bool_type);

  FpBvDpllCombinationTest() {
    broker.set_fp_listener(&fp);
    broker.set_bv_listener(&bv);
  }
  const Term_* var(const char* n, const brox::DataType* s) {
    return tm.make_constant(tm.make_symbol(n, s));
  }
  size_t bits_of(const Term_* t) {
    // Starts with one literal: 0 afterwards proves the broker cleared the vector, while 1 would
    // mean it was left untouched.
    std::vector<BvLit> out{BvLit::of_var(1)};
    broker.get_bits(t, out);
    return out.size();
  }
};

// Each term goes to the side owning it (conversions from floating point
// to the floating-point side); a pop forgets exactly what its push saw.
TEST_F(FpBvDpllCombinationTest, OwnersAndBacktracking) {
  const Term_* conv = tm.make_fp_as_ieeebv(x);
  // Told before the push, so b must still answer after the pop.
  broker.tell_term(b);
  broker.push_backtrack_point();
  broker.tell_term(x);
  broker.tell_term(conv);
  broker.tell_term(p);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"bv tell b", "fp tell x", "fp tell " + conv->to_str()}));
  EXPECT_EQ(bits_of(x), 2u);
  EXPECT_EQ(bits_of(p), 0u);
  broker.pop_backtrack_point();
  EXPECT_EQ(bits_of(x), 0u);
  EXPECT_EQ(bits_of(conv), 0u);
  EXPECT_EQ(bits_of(b), 2u);
}

TEST_F(FpBvDpllCombinationTest, UnsupportedConfigurationRecordsNothing) {
  broker.set_supported(false);
  try {
    broker.tell_term(x);
    FAIL() << "told while unsupported";
  } catch (const brox::FpBvCombination::error& e) {
    EXPECT_STREQ(e.what(), "FP<->BV combination unsupported by the current configuration");
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(bits_of(x), 0u);
}

}  // namespace
