// Cardinality circuits: for every valuation of up to six inputs the
// output of a sequential counter and of a sorting network is exactly the
// weight times the number of true inputs, also after inputs are removed;
// and the composite sums split their counters at the size limit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/opt/Circuit.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/PBSum.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::QNumber;
using brox::Term_;
namespace opt = brox::opt;

struct Fixture {
  Fixture() {
    cfg.model_generation = true;
    cfg.preprocessor.toplevel_propagation = false;
    env = std::make_unique<opt::OptEnvironment>(cfg, true);
    m = env->get_term_manager();
  }
  const Term_* constant(const std::string& name, const brox::DataType* sort) {
    return m->make_constant(env->declare_function(name, sort));
  }
  std::unique_ptr<opt::Circuit> circuit(bool sorting, const Term_* o, const Term_* w) {
    if (sorting) return std::make_unique<opt::CardConstr>(env.get(), o, w);
    return std::make_unique<opt::SeqCounter>(env.get(), o, w);
  }
  // Under the circuit's formula and the inputs fixed by `bits`, o can be
  // w * (number of true inputs) and nothing else.
  void expect_exact(opt::Circuit& c, const std::vector<const Term_*>& inputs, const Term_* o,
                    const QNumber& w, const std::string& where) {
    const Term_* formula = nullptr;
    ASSERT_TRUE(c.has_pending_push(formula)) << where;
    for (unsigned bits = 0; bits < (1u << inputs.size()); ++bits) {
      const Term_* fixed = formula;
      int count = 0;
      for (size_t i = 0; i < inputs.size(); ++i) {
        const bool on = ((bits >> i) & 1u) != 0;
        count += on ? 1 : 0;
        fixed = m->make_and(fixed, on ? inputs[i] : m->make_not(inputs[i]));
      }
      const Term_* exact = m->make_equal(o, m->make_number(w * QNumber(count)));
      for (const bool want : {true, false}) {
        env->push_backtrack_point();
        env->assert_formula(m->make_and(fixed, want ? exact : m->make_not(exact)));
        EXPECT_EQ(env->check(), want ? 1 : 0) << where << " bits " << bits;
        env->pop_backtrack_point();
      }
    }
  }

  brox::Configuration cfg;
  std::unique_ptr<opt::OptEnvironment> env;
  brox::TermManager* m = nullptr;
};

TEST(Circuits, OutputIsWeightTimesTrueInputs) {
  for (const bool sorting : {false, true}) {
    for (const QNumber& w : {QNumber(3), QNumber(-2), QNumber(1) / QNumber(2)}) {
      // Fractions are only scaled: fewer inputs show them.
      const size_t most = w.is_integer() ? 6 : 4;
      for (size_t n = 1; n <= most; ++n) {
        Fixture f;
        const Term_* o = f.constant("o", f.m->rat_type);
        auto c = f.circuit(sorting, o, f.m->make_number(w));
        std::vector<const Term_*> inputs;
        for (size_t i = 0; i < n; ++i) {
          inputs.push_back(f.constant("x" + std::to_string(i), f.m->bool_type));
          c->push_clause(inputs.back());
        }
        const std::string where = std::string(sorting ? "network" : "counter") + " weight " +
                                  w.to_str() + " inputs " + std::to_string(n);
        EXPECT_EQ(c->size(), n) << where;
        f.expect_exact(*c, inputs, o, w, where);
      }
    }
  }
}

// Removing inputs counts the rest again; removing the last leaves no formula.
TEST(Circuits, PoppedInputsAreNoLongerCounted) {
  for (const bool sorting : {false, true}) {
    Fixture f;
    const Term_* o = f.constant("o", f.m->int_type);
    auto c = f.circuit(sorting, o, f.m->make_number(1));
    std::vector<const Term_*> inputs;
    for (int i = 0; i < 4; ++i) {
      inputs.push_back(f.constant("x" + std::to_string(i), f.m->bool_type));
      c->push_clause(inputs.back());
    }
    const Term_* formula = nullptr;
    ASSERT_TRUE(c->has_pending_push(formula));
    c->pop_clause();
    c->pop_clause();
    inputs.resize(2);
    f.expect_exact(*c, inputs, o, QNumber(1), sorting ? "network" : "counter");
    c->pop_clause();
    c->pop_clause();
    EXPECT_TRUE(c->is_empty());
    EXPECT_FALSE(c->has_pending_push(formula));
  }
}

// The symbols a term mentions whose names start with `prefix`.
size_t count_named(const Term_* t, const std::string& prefix) {
  std::vector<const Term_*> work{t};
  std::vector<const brox::Symbol*> seen;
  while (!work.empty()) {
    const Term_* u = work.back();
    work.pop_back();
    for (size_t i = 0; i < u->get_arity(); ++i) work.push_back(u->get_child(i));
    const brox::Symbol* s = u->get_symbol();
    if (std::string(s->get_name()).rfind(prefix, 0) != 0) continue;
    bool known = false;
    for (const brox::Symbol* k : seen) known = known || k == s;
    if (!known) seen.push_back(s);
  }
  return seen.size();
}

// With the limit 20 a counter takes 21 inputs: the 22nd soft formula of
// one weight starts a second, and popping it drops that one again. Sorting
// networks are never split.
TEST(Circuits, CompositeSumSplitsCountersAtTheLimit) {
  for (const bool sorting : {false, true}) {
    Fixture f;
    const Term_* id = f.constant("cost", f.m->rat_type);
    opt::PBCompositeSum sum(f.env.get(), id, sorting, 20);
    for (int i = 0; i < 21; ++i) {
      sum.assert_soft_formula(f.constant("a" + std::to_string(i), f.m->bool_type),
                              f.m->make_number(1));
    }
    EXPECT_EQ(count_named(sum.pending_definition(), ".pb_circ_"), 1u);
    sum.push();
    sum.assert_soft_formula(f.constant("b", f.m->bool_type), f.m->make_number(1));
    EXPECT_EQ(count_named(sum.pending_definition(), ".pb_circ_"), sorting ? 1u : 2u);
    sum.pop();
    EXPECT_EQ(count_named(sum.pending_definition(), ".pb_circ_"), 1u);
    EXPECT_EQ(sum.size(), 21u);
  }
}

}  // namespace
