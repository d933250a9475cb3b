// Every row of the quantifier-elimination option table: its default as
// registered and a set and reset round trip through the options handler;
// the engines' default records agree with what they read from fresh
// options; and the family leaves no option behind when it stops.
#include <gtest/gtest.h>

#include "korvu/core/node/node_env.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/qe/qeOpt.h"
#include "unit/korvu/core/opt/opt_table_walk.h"

namespace {

using opt_table_walk::Environment;
using opt_table_walk::RowAccessors;
using opt_table_walk::Table;

const RowAccessors accessors[] = OPT_WALK_ACCESSORS(QE_OPTIONS);

// The walker hands over an environment while qe_init_opts() takes an options handler, so the
// lambda converts between them. It captures nothing and works for whichever environment the table
// is used with.
Table qe_table() {
  return opt_table_walk::table_of(Qe_opt_rows, accessors,
                                  [](KorvuEnv_ptr env) { qe_init_opts(node_env_options(env)); });
}

// Compares field by field with EXPECT, so one run reports every difference. A field added to the
// record has to be added here as well, or a disagreement in it goes unnoticed.
void expect_same(const QeBroxOptions& a, const QeBroxOptions& b) {
  EXPECT_EQ(a.algorithm, b.algorithm);
  EXPECT_EQ(a.toplevel_propagation, b.toplevel_propagation);
  EXPECT_EQ(a.boolean_simplifications, b.boolean_simplifications);
  EXPECT_EQ(a.remove_redundant_constraints, b.remove_redundant_constraints);
}

void expect_same(const QeHybridOptions& a, const QeHybridOptions& b) {
  EXPECT_EQ(a.partitioning, b.partitioning);
  EXPECT_EQ(a.dagostino, b.dagostino);
  EXPECT_EQ(a.threshold_enabled, b.threshold_enabled);
  EXPECT_EQ(a.threshold_value, b.threshold_value);
  EXPECT_EQ(a.backjumping, b.backjumping);
}

TEST(QeOptionTableTest, EveryRowHasItsDefaultAndSurvivesARoundTrip) {
  opt_table_walk::walk_defaults(qe_table());
}

// Nothing is set between creating the environment and reading it, so the second record can hold
// only registered defaults. A default changed in one place and not in the other fails here.
TEST(QeOptionTableTest, DefaultRecordsAreWhatFreshOptionsRead) {
  const Table table = qe_table();
  Environment e(table);
  QeOptions def;
  QeOptions cur;
  Qe_get_default(&def, e.opts);
  Qe_get_opts(&cur, e.opts);
  EXPECT_EQ(def.engine, cur.engine);
  expect_same(def.brox, cur.brox);
  expect_same(def.hybrid, cur.hybrid);
  // The structural record carries its own solver and hybrid records, separate from the two
  // compared above, so they need their own comparison.
  const QeStructuralOptions& ds = def.structural;
  const QeStructuralOptions& cs = cur.structural;
  EXPECT_EQ(ds.core_engine, cs.core_engine);
  expect_same(ds.brox, cs.brox);
  expect_same(ds.hybrid, cs.hybrid);
  EXPECT_EQ(ds.low_level, cs.low_level);
  EXPECT_EQ(ds.analyze_conjuncts, cs.analyze_conjuncts);
  EXPECT_EQ(ds.preassert_conjuncts, cs.preassert_conjuncts);
  EXPECT_EQ(ds.incrementality, cs.incrementality);
  EXPECT_EQ(ds.inlining, cs.inlining);
  EXPECT_EQ(ds.inlining_value, cs.inlining_value);
  EXPECT_EQ(ds.generate_bdds, cs.generate_bdds);
  EXPECT_EQ(ds.variable_sampling, cs.variable_sampling);
  EXPECT_EQ(ds.dnf, cs.dnf);
  EXPECT_EQ(ds.dagostino, cs.dagostino);
  EXPECT_EQ(ds.assert_conjuncts, cs.assert_conjuncts);
}

// Checks the rows one by one after the family has stopped while the environment is still alive.
// Naming the row in the message shows which option was left registered.
TEST(QeOptionTableTest, StoppingRemovesEveryRow) {
  const Table table = qe_table();
  Environment e(table);
  qe_quit_opts(e.opts);
  for (int i = 0; i < table.count; ++i) {
    EXPECT_FALSE(OptsHandler_is_option_registered(e.opts, table.rows[i].name))
        << table.rows[i].name;
  }
}

}  // namespace
