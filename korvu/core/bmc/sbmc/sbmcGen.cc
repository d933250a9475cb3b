/*
 * Builds the problem for one bound by conjoining the path from an initial state with the tableau
 * for the given loopback. Both markers are tested first, so whatever remains is passed on as a
 * single absolute loopback.
 */
#include "korvu/core/bmc/sbmc/sbmcGen.h"

#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/bmc/sbmc/sbmcTableau.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"

be_ptr Bmc_Gen_SBMCProblem(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                           const int l) {
  be_ptr tableau;
  if (Bmc_Utils_IsAllLoopbacks(l)) {
    tableau = Bmc_SBMCTableau_GetAllLoops(be_fsm, ltl_wff, k, l);
  } else if (Bmc_Utils_IsNoLoopback(l)) {
    tableau = Bmc_SBMCTableau_GetNoLoop(be_fsm, ltl_wff, k);
  } else {
    tableau = Bmc_SBMCTableau_GetSingleLoop(be_fsm, ltl_wff, k, l);
  }
  return Be_And(BeEnc_get_be_manager(BeFsm_get_be_encoding(be_fsm)),
                Bmc_Model_GetPathWithInit(be_fsm, k), tableau);
}
