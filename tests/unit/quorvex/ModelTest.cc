/*
 * Feeds small ASCII AIGER circuits to Model and checks what it builds: variables, reset and
 * next-state values, properties, fairness lists, copies and dumps. The load helper frees the
 * parsed record on return, so the model has to stand on its own afterwards. Most tests rebuild the
 * expected formulas in the model's own AigManager and compare literals, which works because the
 * manager gives the same AND the same literal. Functions from models with separate managers are
 * compared as text instead.
 */
#include "quorvex/Model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "quorvex/Options.h"
#include "quorvex/aiger/Aiger.h"

namespace quorvex {
namespace {

struct ModelAigerDeleter {
  void operator()(aiger* a) const { aiger_reset(a); }
};

// Reads an ASCII circuit into a fresh model.
std::unique_ptr<Model> load(const std::string& text, const Options* opts = nullptr) {
  std::unique_ptr<aiger, ModelAigerDeleter> a(aiger_init());
  EXPECT_EQ(aiger_read_from_string(a.get(), text), nullptr) << text;
  auto m = std::make_unique<Model>(opts);
  EXPECT_TRUE(m->init_from_aiger(a.get()));
  return m;
}

literal nt(literal a) {
  return AigManager::aig_not(a);
}

TEST(Property, ListsAreOwnedAndCopied) {
  Property p(2, Property::LIVENESS);
  EXPECT_EQ(p.status, 2);
  Property plain(p);
  // No list (null) and an empty list are different states, and a copy must keep them apart.
  EXPECT_EQ(plain.fairness(), nullptr);
  p.set_fairness({});
  Property empty(p);
  ASSERT_NE(empty.fairness(), nullptr);
  EXPECT_TRUE(empty.fairness()->empty());
  p.set_fairness({{4, 0}, {6, 0}});
  p.set_fairness({{8, 0}});
  // The second call replaces the pairs of the first instead of appending to them.
  EXPECT_EQ(*p.fairness(), (Property::Fairness{{8, 0}}));
  p.set_witness({{2, 4}});
  Property q(10, Property::SAFETY);
  q = p;
  EXPECT_EQ(*q.fairness(), *p.fairness());
  EXPECT_EQ(*q.witness(), *p.witness());
  // The source has no lists, so the assignment must also drop the ones q took from p.
  q = plain;
  EXPECT_EQ(q.fairness(), nullptr);
  EXPECT_EQ(q.witness(), nullptr);
  const Property& self = p;
  // Source and target are the same object here. An operator that cleared its own list before
  // copying would lose {8, 0}.
  p = self;
  EXPECT_EQ(*p.fairness(), (Property::Fairness{{8, 0}}));
}

TEST(Model, OutputsBecomePropertiesOnlyWhenAlone) {
  // a single output: the old style of stating a bad state
  auto one = load("aag 2 2 0 1 0\n2\n4\n4\n");
  ASSERT_EQ(one->properties().size(), 1u);
  // Output literal 4 is variable 2 and marks the bad state, so the property, which has to hold, is
  // its negation.
  EXPECT_EQ(one->properties()[0].get_literal(), nt(one->aigmgr()->aig_var(2)));
  EXPECT_EQ(one->properties()[0].get_kind(), Property::SAFETY);
  EXPECT_TRUE(load("aag 2 2 0 2 0\n2\n4\n2\n4\n")->properties().empty());
  auto with_bad = load("aag 2 2 0 1 0 1\n2\n4\n4\n3\n");
  ASSERT_EQ(with_bad->properties().size(), 1u);
  // With an explicit bad literal the output is ignored. Bad is 3, the negation of variable 1, so
  // the property is plain variable 1.
  EXPECT_EQ(with_bad->properties()[0].get_literal(), with_bad->aigmgr()->aig_var(1));
}

TEST(Model, LatchesGatesAndRelations) {
  // x = input 1; l = latch 2 (reset 0), next = x & ~l; u = latch 3 with a
  // free start; gate 4 = 2 & 6 defined after its use by the bad literal;
  // constraint: input.
  auto m = load("aag 4 1 2 0 1 1 1\n2\n4 9 0\n6 8 6\n8\n2\n8 3 4\n");
  AigManager& g = *m->aigmgr();
  const literal x = g.aig_var(1), l = g.aig_var(2), u = g.aig_var(3);
  EXPECT_EQ(m->inputs(), std::vector<literal>{x});
  EXPECT_EQ(m->statevars(), (std::vector<literal>{l, u}));
  EXPECT_EQ(m->aiger_maxvar(), 4);
  // Next-state variables are numbered after the file's highest variable, 4, in latch order: 5 for
  // l and 6 for u.
  EXPECT_EQ(m->next(l), g.aig_var(5));
  EXPECT_EQ(m->next(u), g.aig_var(6));
  EXPECT_EQ(m->cur(g.aig_var(6)), u);
  EXPECT_TRUE(m->is_nextstatevar(g.aig_var(5)));
  EXPECT_FALSE(m->is_statevar(nt(l)));
  EXPECT_TRUE(m->is_inputvar(x));
  EXPECT_EQ(m->init_value(l), g.aig_false());
  // A latch whose reset literal is the latch itself starts free: its initial value is its own
  // variable, and its initial formula is true because it restricts nothing.
  EXPECT_EQ(m->init_value(u), u);
  EXPECT_EQ(m->init_formula(u), g.aig_true());
  // Literal 0 means there is no formula, since x is not a state variable; it is distinct from
  // aig_false().
  EXPECT_EQ(m->init_formula(x), 0u);
  // The line "8 3 4" makes gate 4 the AND of ~x (3) and l (4). The latch's next value is 9, the
  // gate negated, and the property negates bad literal 8, so both come out as nt(gate).
  const literal gate = g.aig_and(nt(x), l);
  EXPECT_EQ(m->next_value(l), nt(gate));
  EXPECT_EQ(m->properties()[0].get_literal(), nt(gate));
  EXPECT_EQ(m->constraint(), x);

  EXPECT_EQ(m->init_relation(), g.aig_and(x, m->init_formula(l)));
  // The constraint mentions only the input, so its next-state copy is itself.
  auto equiv = [&g](literal a, literal b) {
    // Two literals agree when both hold (p) or neither does (q); p or q is then spelled with ANDs
    // and negations.
    const literal p = g.aig_and(a, b), q = g.aig_and(nt(a), nt(b));
    return nt(g.aig_and(nt(p), nt(q)));
  };
  // The conjuncts are joined in a fixed order, constraint first and then one equality per latch,
  // because the check compares literals and another nesting could be another node.
  literal expect = g.aig_and(x, x);
  expect = g.aig_and(expect, equiv(m->next(l), nt(gate)));
  expect = g.aig_and(expect, equiv(m->next(u), gate));
  EXPECT_EQ(m->trans_relation(), expect);

  // Re-adding a latch changes its values only.
  const int32_t before = m->next_var_index();
  m->add_aiger_latch(u, g.aig_true(), x);
  EXPECT_EQ(m->next_var_index(), before);
  EXPECT_EQ(m->statevars().size(), 2u);
  // The third argument is the next-state value. The unchanged index above shows that u kept its
  // existing next-state variable.
  EXPECT_EQ(m->next_value(u), x);
}

TEST(Model, ConstraintOverLatchesMovesToNextState) {
  auto m = load("aag 2 1 1 0 0 0 1\n2\n4 2\n4\n");
  AigManager& g = *m->aigmgr();
  const literal l = g.aig_var(2), nl = m->next(l), x = g.aig_var(1);
  const literal p = g.aig_and(nl, x), q = g.aig_and(nt(nl), nt(x));
  // The constraint is l itself, so it has to hold on both sides of a step, as l & next(l). The
  // rest says that next(l) equals the input x.
  EXPECT_EQ(m->trans_relation(), g.aig_and(g.aig_and(l, nl), nt(g.aig_and(nt(p), nt(q)))));
}

TEST(Model, JusticeDegeneralisation) {
  // One literal, no fairness: the literal itself, no latch added.
  auto single = load("aag 1 1 0 0 0 0 0 1 0\n2\n1\n2\n");
  ASSERT_EQ(single->properties().size(), 1u);
  const Property& p = single->properties()[0];
  EXPECT_EQ(p.get_kind(), Property::LIVENESS);
  EXPECT_EQ(p.get_literal(), nt(single->aigmgr()->aig_var(1)));
  // The second member of a pair is the flag latch that remembers the literal was seen; 0 means
  // none was needed.
  EXPECT_EQ(*p.fairness(), (Property::Fairness{{single->aigmgr()->aig_var(1), 0}}));
  EXPECT_TRUE(single->statevars().empty());

  // Two literals, mode 0: flags 4 and 5 (after the latch's next variable 3),
  // reset input 6, then the flags' next-state variables 7 and 8.
  auto two = load("aag 2 1 1 0 0 0 0 1 0\n2\n4 2\n2\n2\n5\n");
  AigManager& g = *two->aigmgr();
  EXPECT_EQ(two->statevars(), (std::vector<literal>{g.aig_var(2), g.aig_var(4), g.aig_var(5)}));
  EXPECT_EQ(two->inputs(), (std::vector<literal>{g.aig_var(1), g.aig_var(6)}));
  EXPECT_EQ(two->next(g.aig_var(4)), g.aig_var(7));
  EXPECT_EQ(two->next(g.aig_var(5)), g.aig_var(8));
  EXPECT_EQ(two->init_value(g.aig_var(4)), g.aig_false());
  const Property::Fairness& f = *two->properties()[0].fairness();
  // Each pair now names its own flag, in the order the literals have in the file.
  EXPECT_EQ(f[0].second, g.aig_var(4));
  EXPECT_EQ(f[1].second, g.aig_var(5));

  // Mode 2 sorts the pairs first: the order in the file does not matter.
  Options opts;
  opts.set("-live-single-fairness-encoding", "2");
  auto ab = load("aag 2 2 0 0 0 0 0 1 0\n2\n4\n2\n2\n4\n", &opts);
  auto ba = load("aag 2 2 0 0 0 0 0 1 0\n2\n4\n2\n4\n2\n", &opts);
  ASSERT_EQ(ab->statevars().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const literal s = ab->statevars()[i];
    // The two models have separate managers, so the functions are compared by their text and not
    // by literal.
    EXPECT_EQ(ab->aigmgr()->aig2str(ab->next_value(s)),
              ba->aigmgr()->aig2str(ba->next_value(ba->statevars()[i])));
  }
}

TEST(Model, CopyAndTransfer) {
  auto m = load("aag 3 1 1 0 1 1 0 1 0\n2\n4 7 0\n6\n1\n5\n6 2 4\n");
  m->properties()[0].set_witness({{2}});
  m->properties()[0].status = 0;
  Model copy(nullptr);
  m->copy_to(copy);
  ASSERT_EQ(copy.properties().size(), 2u);
  for (const Property& p : copy.properties()) {
    // A copy takes over the problem but not the result: status goes back to 2 and the witness set
    // on the first property is dropped.
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.witness(), nullptr);
  }
  AigManager& g = *copy.aigmgr();
  EXPECT_EQ(copy.aigmgr()->aig2str(copy.next_value(g.aig_var(2))),
            m->aigmgr()->aig2str(m->next_value(m->aigmgr()->aig_var(2))));
  // The copy does not reuse the original's next-state variable. It takes the first index still
  // free in m, so a next-state literal must not be carried from one model to the other by number.
  EXPECT_NE(copy.next(g.aig_var(2)), g.aig_var(aig_var_index(m->next(m->aigmgr()->aig_var(2)))));
  EXPECT_EQ(aig_var_index(copy.next(g.aig_var(2))), m->next_var_index());

  Model target(nullptr);
  AigManager* mgr = copy.aigmgr();
  copy.transfer_to(target);
  // The manager itself moves, so its address stays the same and the source is left without manager
  // or state variables.
  EXPECT_EQ(target.aigmgr(), mgr);
  EXPECT_EQ(copy.aigmgr(), nullptr);
  EXPECT_EQ(target.statevars().size(), 1u);
  EXPECT_TRUE(copy.statevars().empty());
}

TEST(Model, FilesAndDumps) {
  Model m(nullptr);
  // A file that cannot be read gives false and leaves the model empty.
  EXPECT_FALSE(m.init_from_aiger(std::string("/nonexistent/model.aag")));
  EXPECT_TRUE(m.inputs().empty());
  // A record built in memory with an undefined literal is refused.
  std::unique_ptr<aiger, ModelAigerDeleter> a(aiger_init());
  // Literal 6 is variable 3, which no input, latch or gate of this record defines.
  aiger_add_bad(a.get(), 6, nullptr);
  EXPECT_FALSE(m.init_from_aiger(a.get()));

  auto small = load("aag 3 1 1 0 1 1\n2\n4 6\n7\n6 4 2\n");
  testing::internal::CaptureStdout();
  small->debug_dump_aiger();
  small->debug_dump(true);
  const std::string out = testing::internal::GetCapturedStdout();
  // ids: true 1, x 2, l 3, gate 4 (gates come before latches), next(l) 5
  EXPECT_EQ(out,
            "aag 6 1 1 0 1 1 0\n4\n6 8 0\n9\n8 4 6\n"
            "BEGIN MODEL DUMP\nINPUTS 1\nv1\n\nSTATEVARS 1\nv2\nEND MODEL DUMP\n");
}

}  // namespace
}  // namespace quorvex
