#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "quorvex/COIManager.h"
#include "quorvex/Model.h"
#include "quorvex/ModelUnroll.h"
#include "quorvex/aiger/Aiger.h"

namespace quorvex {
namespace {

literal unroll_coi_nt(literal a) {
  return AigManager::aig_not(a);
}

// Input x (variable 1); latches a (2) with next x & ~a (gate 4) and b (3)
// with next a; bad ~x; optionally the constraint ~(x & ~b) (gate 5).
std::unique_ptr<Model> counter(bool with_constraint) {
  aiger* a = aiger_init();
  const std::string text = with_constraint
                               ? "aag 5 1 2 0 2 1 1\n2\n4 8\n6 4\n3\n11\n8 2 5\n10 2 7\n"
                               : "aag 5 1 2 0 2 1\n2\n4 8\n6 4\n3\n8 2 5\n10 2 7\n";
  EXPECT_EQ(aiger_read_from_string(a, text), nullptr);
  auto m = std::make_unique<Model>(nullptr);
  EXPECT_TRUE(m->init_from_aiger(a));
  aiger_reset(a);
  return m;
}

TEST(ModelUnroll, FramesOnTheModelManager) {
  auto m = counter(false);
  AigManager& g = *m->aigmgr();
  const literal x = g.aig_var(1), a = g.aig_var(2), b = g.aig_var(3);
  ModelUnroll u(m.get(), false);
  EXPECT_EQ(u.unroll(g.aig_true(), 3), g.aig_true());
  EXPECT_EQ(u.unroll(g.aig_false(), 2), g.aig_false());
  EXPECT_EQ(u.unroll(a, 0), a);
  EXPECT_EQ(u.unroll(x, 0), x);
  EXPECT_EQ(u.unroll(b, 1), a);
  EXPECT_EQ(u.unroll(unroll_coi_nt(a), 1), unroll_coi_nt(g.aig_and(x, unroll_coi_nt(a))));
  const literal x1 = u.unroll(x, 1), x2 = u.unroll(x, 2);
  EXPECT_NE(x1, x2);
  EXPECT_EQ(u.unroll(x, 1), x1);
  EXPECT_GT(aig_var_index(x1), m->aiger_maxvar());
  // b two steps on is a one step on: x in frame 0 and not a.
  EXPECT_EQ(u.unroll(b, 2), g.aig_and(x, unroll_coi_nt(a)));
  EXPECT_EQ(u.unroll(a, 2), g.aig_and(x1, unroll_coi_nt(g.aig_and(x, unroll_coi_nt(a)))));
  ModelUnroll other(m.get(), false);
  EXPECT_NE(other.unroll(x, 1), x1);
  EXPECT_NE(other.unroll(x, 1), x2);
}

TEST(ModelUnroll, OwnManagerLeavesTheModelCounter) {
  auto m = counter(false);
  const int32_t start = m->next_var_index();
  ModelUnroll u(m.get(), true);
  const literal f = u.unroll(m->aigmgr()->aig_var(2), 1);
  AigManager& own = *u.target();
  EXPECT_NE(&own, m->aigmgr());
  EXPECT_EQ(own.aig2str(f), "(and v1 (not v2))");
  EXPECT_EQ(u.unroll(m->aigmgr()->aig_var(1), 2), own.aig_var(start));
  EXPECT_EQ(m->next_var_index(), start);
}

TEST(ModelUnroll, SeededCacheEntriesAreUsed) {
  auto m = counter(false);
  AigManager& g = *m->aigmgr();
  ModelUnroll u(m.get(), false);
  // Frame 0 of latch a stands for the constant false: b in frame 1 follows.
  u.cache()[ModelUnroll::Key{g.aig_var(2), 0}] = g.aig_false();
  EXPECT_EQ(u.unroll(g.aig_var(3), 1), g.aig_false());
  EXPECT_EQ(u.unroll(g.aig_var(2), 1), g.aig_var(1));
}

TEST(COIManager, SupportsCutAtLatches) {
  auto m = counter(true);
  AigManager& g = *m->aigmgr();
  const literal x = g.aig_var(1), a = g.aig_var(2), b = g.aig_var(3);
  COIManager coi(m.get());
  std::vector<literal> cube{a, unroll_coi_nt(b)};
  coi.filter(cube, nullptr);
  EXPECT_EQ(cube, (std::vector<literal>{a, unroll_coi_nt(b)}));  // not ready yet
  // The root is a latch: its support is itself; the constraint reads b.
  coi.init(unroll_coi_nt(a));
  coi.filter(cube, nullptr);
  EXPECT_EQ(cube, (std::vector<literal>{a, unroll_coi_nt(b)}));
  std::vector<literal> only_a{a};
  coi.init(x);
  coi.filter(only_a, nullptr);
  EXPECT_TRUE(only_a.empty());
  // Successors: b's next function reads a; an empty list keeps only the
  // constraint's latches.
  std::vector<literal> c1{unroll_coi_nt(b), a}, c2{a, b}, empty;
  const std::vector<literal> succ{m->next_value(b)}, none;
  coi.filter(c1, &succ);
  EXPECT_EQ(c1, (std::vector<literal>{unroll_coi_nt(b), a}));
  coi.filter(c2, &none);
  EXPECT_EQ(c2, std::vector<literal>{b});
  coi.filter(empty, &succ);
  EXPECT_TRUE(empty.empty());
  auto plain = counter(false);
  COIManager c(plain.get());
  c.init(plain->next_value(plain->aigmgr()->aig_var(2)));
  std::vector<literal> ab{plain->aigmgr()->aig_var(2), plain->aigmgr()->aig_var(3)};
  c.filter(ab, nullptr);
  EXPECT_EQ(ab, std::vector<literal>{plain->aigmgr()->aig_var(2)});
}

}  // namespace
}  // namespace quorvex
