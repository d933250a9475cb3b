// The refuted interface equality shared by the eager bit-vector and
// floating-point engines, driven through both.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "smtsolver/bv/eager/EagerBVSolverInterface.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/fp/FpBvEagerSolver.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::TheoryEq;
using brox::TheoryLit;

// An equality that some other engine derived from one literal.
struct Derived : TheoryEq {
  Derived(const Term_* a, const Term_* b, TheoryLit why) : TheoryEq(a, b), why(why) {}
  bool explain(std::vector<TheoryLit>& out, brox::dpll::proof::TheoryProof**) override {
    out.push_back(why);
    return true;
  }
  TheoryEq* new_copy() const override { return new Derived(left, right, why); }
  TheoryLit why;
};

// Sides that can never be equal: the engine refuses the equality, every
// check fails with its explanation as the conflict until the core takes
// it, and then the engine is consistent again.
TEST(EagerRefutation, AnImpossibleEqualityIsTheConflictUntilTaken) {
  brox::TermManager tm;
  brox::Configuration config;
  brox::DpllSolver dpll{&config.dpll, &tm};
  const TheoryLit why(tm.make_constant(tm.make_symbol("why", tm.bool_type)));
  const Term_* bv_x = tm.make_constant(tm.make_symbol("x", tm.get_bv_type(4)));
  const Term_* fp_x = tm.make_constant(tm.make_symbol("f", tm.get_fp_type(8, 24)));
  struct Row {
    const char* engine;
    std::function<std::unique_ptr<brox::TheorySolver>()> make;
    const Term_* interface_term;
    const Term_* a;
    const Term_* b;
  };
  const Row rows[] = {
      {"bit-vector",
       [&] {
         return std::make_unique<brox::bv::eager::EagerBVSolverInterface>(&config.theory.bv, &tm,
                                                                          &dpll);
       },
       bv_x, tm.make_bv_number(3, 4), tm.make_bv_number(5, 4)},
      {"floating-point",
       [&] { return std::make_unique<brox::fp::FpBvEagerSolver>(&config.theory.fp, &tm, &dpll); },
       fp_x, tm.make_fp_bits_number(brox::QNumber(0x3f800000), 8, 24),
       tm.make_fp_bits_number(brox::QNumber(0x40000000), 8, 24)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.engine);
    std::unique_ptr<brox::TheorySolver> engine = row.make();
    engine->notify_interface_term(row.interface_term);
    Derived eq(row.a, row.b, why);
    EXPECT_FALSE(engine->assume(&eq));
    EXPECT_FALSE(engine->check(false));
    EXPECT_FALSE(engine->check(false)) << "the refutation stands until the conflict is taken";
    brox::TheorySolver::LitList out;
    engine->get_conflict(out);
    EXPECT_EQ(out, brox::TheorySolver::LitList{why});
    EXPECT_TRUE(engine->check(false));
    out.clear();
    engine->get_conflict(out);
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
