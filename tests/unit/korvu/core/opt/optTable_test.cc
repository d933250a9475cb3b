// Every row of the core option table: its default as registered, and a
// set and unset round trip through the options handler and through the
// row's generated accessors.
#include <gtest/gtest.h>

#include "korvu/core/opt/opt.h"
#include "unit/korvu/core/opt/opt_table_walk.h"

namespace {

using opt_table_walk::RowAccessors;
using opt_table_walk::Table;

const RowAccessors accessors[] = OPT_WALK_ACCESSORS(KORVU_CORE_OPTIONS);

Table core_table() {
  Table table = opt_table_walk::table_of(Opt_core_rows, accessors);
  // The locked option, the retired one, the trace plugin without a trace
  // manager, and a preprocessor list naming no preprocessor refuse any set
  // through the handler here; the retired one refuses a reset too.
  table.refused = {"rbc_inlining_lazy", "run_cpp", "default_trace_plugin", "pp_list"};
  table.reset_refused = {"run_cpp"};
  table.other_values = {{"output_word_format", "16"}, {"shown_states", "26"}};
  return table;
}

TEST(CoreOptionTableTest, EveryRowHasItsDefaultAndSurvivesARoundTrip) {
  opt_table_walk::walk_defaults(core_table());
}

TEST(CoreOptionTableTest, GeneratedAccessorsSetUnsetAndReadTheirRow) {
  opt_table_walk::walk_accessors(core_table());
}

}  // namespace
