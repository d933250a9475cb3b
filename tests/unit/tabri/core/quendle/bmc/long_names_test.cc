// Bounds and names of any length: Een-Sorensson with six-digit and larger
// maximum bounds, fair-path dumps under long prefixes, and SBMC state
// variables with long names, all of which once went through fixed-size
// text buffers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/utils/UStringMgr.h"
#include "tabri/core/quendle/bmc/bmcDump.h"
#include "tabri/core/quendle/bmc/bmcFair.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcTableauInc.h"
#include "unit/tabri/core/quendle/bmc/invar_test_env.h"

namespace {

const char* const kLongNamesRing =
    "MODULE main\nVAR n : 0..3;\nASSIGN init(n) := 0;\nnext(n) := (n + 1) mod 4;\n";

class LongNamesTest : public InvarTest {};

TEST_F(LongNamesTest, EenSorenssonTakesAnyMaximumBound) {
  ASSERT_NO_FATAL_FAILURE(setup(kLongNamesRing));
  for (const int k : {123456, 2147483647}) {
    SCOPED_TRACE(k);
    Prop_ptr p = invariant("n <= 3");
    ASSERT_EQ(BroxBmc_GenSolveInvar_EenSorensson(env, brox, p, k, true, false, nullptr,
                                                 BROX_BMC_DUMP_SMTLIB2),
              0)
        << errors();
    EXPECT_EQ(Prop_get_status(p), Prop_True);
  }
}

// A six-digit bound is out of reach on the test's own stack: the translation
// of the 100000-step problem refuses it as nested too deeply.
TEST_F(LongNamesTest, FairPathDumpNamesAreComposedWhole) {
  ASSERT_NO_FATAL_FAILURE(setup(kLongNamesRing));
  char dir[] = "/tmp/brox_boundsXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string prefix = std::string(dir) + "/" + std::string(200, 'p');
  constexpr int kBound = 12;
  ASSERT_EQ(
      BroxBmc_GenSolveFPOnePb(env, brox, kBound, false, prefix.c_str(), BROX_BMC_DUMP_SMTLIB2), 0)
      << errors();
  const std::string path = prefix + "_bmc_12";
  EXPECT_EQ(access(path.c_str(), R_OK), 0) << path;
  remove(path.c_str());
  rmdir(dir);
}

TEST_F(LongNamesTest, SbmcStateVariablesKeepLongNamesWhole) {
  ASSERT_NO_FATAL_FAILURE(setup(kLongNamesRing));
  SymbLayer_ptr layer = SymbTable_create_layer(st(), "long_names", SYMB_LAYER_POS_DEFAULT);
  const std::string name = "#LTL_t" + std::string(5000, '7');
  node_ptr var = brox_sbmc_add_new_state_variable(env, layer, name.c_str());
  ASSERT_NE(var, nullptr);
  EXPECT_TRUE(SymbTable_is_symbol_state_var(st(), var));
  // The variable is the atom "<run id>_<name>".
  const std::string text = UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(cdr(var))));
  EXPECT_EQ(text.size(), std::to_string(brox_sbmc_get_unique_id(env)).size() + 1 + name.size())
      << text.substr(0, 80);
  EXPECT_EQ(text.substr(text.size() - name.size()), name);
  SymbTable_remove_layer(st(), layer);
}

}  // namespace
