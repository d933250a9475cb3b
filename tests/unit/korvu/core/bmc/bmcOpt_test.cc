// Every row of the bounded model checker's option table: its default as
// registered, and a set and reset round trip through the options handler
// and through the row's generated accessors.
#include <gtest/gtest.h>

#include "korvu/core/bmc/bmc.h"
#include "unit/korvu/core/opt/opt_table_walk.h"

namespace {

using opt_table_walk::RowAccessors;
using opt_table_walk::Table;

const RowAccessors accessors[] = OPT_WALK_ACCESSORS(BMC_OPTIONS);

Table bmc_table() {
  Table table = opt_table_walk::table_of(Bmc_opt_rows, accessors, Bmc_init_opt);
  // Values the checks accept: a loopback that fits the default bound, and
  // the algorithms after the defaults.
  table.other_values = {
      {"bmc_loopback", "0"}, {"bmc_invar_alg", "een-sorensson"}, {"bmc_inc_invar_alg", "zigzag"}};
  return table;
}

TEST(BmcOptionTableTest, EveryRowHasItsDefaultAndSurvivesARoundTrip) {
  opt_table_walk::walk_defaults(bmc_table());
}

TEST(BmcOptionTableTest, GeneratedAccessorsSetAndReadTheirRow) {
  opt_table_walk::walk_accessors(bmc_table());
}

}  // namespace
