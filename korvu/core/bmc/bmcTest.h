// Test cases for the LTL tableau: SMV files with one LTLSPEC per call, for a
// formula given or drawn at random over the state variables of the BE
// encoding, which the BDD LTL checker can then check.
#ifndef KORVU_CORE_BMC_BMC_TEST_H
#define KORVU_CORE_BMC_BMC_TEST_H

#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;

#define BMC_TEST_TABLEAU_FILE "Bmc_TestTableau.smv"
#define BMC_TEST_TABLEAU_BMC_FILE "Bmc_TestTableau_BMC.smv"
#define BMC_TEST_TABLEAU_BDD_FILE "Bmc_TestTableau_BDD.smv"

// Shapes of a drawn formula.
enum {
  BMC_TEST_RANDOM = 0,
  BMC_TEST_GLOBALLY = 1,
  BMC_TEST_EVENTUALLY = 2,
  BMC_TEST_UNTIL = 3,
  BMC_TEST_RELEASES = 4,
  BMC_TEST_HISTORICALLY = 5,
  BMC_TEST_ONCE = 6,
  BMC_TEST_SINCE = 7,
  BMC_TEST_TRIGGERED = 8,
};

// Writes one property for the formula (null: one drawn of the given kind)
// and the bound k and loop l: the tableau implies the formula (plain mode),
// or the formula and the loop constraint implying it in two files (cross
// comparison). 0, or 1 when a file cannot be opened.
int Bmc_Test_test_tableau(KorvuEnv_ptr env, node_ptr formula, int kind, int max_depth,
                          int max_conns, bool use_past, bool cross_compare, int k, int l);
// The next call starts the files anew.
void Bmc_TestReset();

node_ptr bmc_test_gen_wff(BeEnc_ptr be_enc, int max_depth, int max_conns, bool use_past);
void bmc_test_bexpr_output(BeEnc_ptr be_enc, FILE* out, node_ptr formula);
// X^l G of the conjunction of (v <-> X^(k-l) v) over the state variables.
node_ptr bmc_test_mk_loopback_ltl(BeEnc_ptr be_enc, int k, int l);

#endif
