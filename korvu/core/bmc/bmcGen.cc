/*
 * Builds BEs by joining the init, invar, transition and path formulas of the model with a
 * property, which prop_at converts untimed and then shifts to a time. The invariant problem
 * negates the conjunction of its two steps, so a satisfying assignment refutes one of them. The
 * LTL problem conjoins tableau and path, so there an assignment is a witness.
 */
#include "korvu/core/bmc/bmcGen.h"

#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcTableau.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"

namespace {

Be_Manager_ptr manager(BeFsm_ptr fsm) {
  return BeEnc_get_be_manager(BeFsm_get_be_encoding(fsm));
}

be_ptr prop_at(BeFsm_ptr fsm, node_ptr wff, int t) {
  BeEnc_ptr enc = BeFsm_get_be_encoding(fsm);
  return BeEnc_untimed_expr_to_timed(enc, Bmc_Conv_Bexp2Be(enc, wff), t);
}

}  // namespace

be_ptr Bmc_Gen_InvarBaseStep(const BeFsm_ptr be_fsm, const node_ptr wff) {
  Be_Manager_ptr be = manager(be_fsm);
  return Be_Implies(be, Be_And(be, Bmc_Model_GetInit0(be_fsm), Bmc_Model_GetInvarAtTime(be_fsm, 0)),
                    prop_at(be_fsm, wff, 0));
}

be_ptr Bmc_Gen_InvarInductStep(const BeFsm_ptr be_fsm, const node_ptr wff) {
  Be_Manager_ptr be = manager(be_fsm);
  return Be_Implies(be, Be_And(be, Bmc_Model_GetPathNoInit(be_fsm, 1), prop_at(be_fsm, wff, 0)),
                    prop_at(be_fsm, wff, 1));
}

be_ptr Bmc_Gen_InvarProblem(const BeFsm_ptr be_fsm, const node_ptr wff) {
  Be_Manager_ptr be = manager(be_fsm);
  return Be_Not(
      be, Be_And(be, Bmc_Gen_InvarBaseStep(be_fsm, wff), Bmc_Gen_InvarInductStep(be_fsm, wff)));
}

be_ptr Bmc_Gen_LtlProblem(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                          const int l) {
  return Be_And(manager(be_fsm), Bmc_Tableau_GetLtlTableau(be_fsm, ltl_wff, k, l),
                Bmc_Model_GetPathWithInit(be_fsm, k));
}

// Fragment i holds what time i adds to a path: for 3, the transition from 2 to 3 with the invar at
// both ends. Fragment 0 is the initial condition alone, and the invar of time 0 enters with
// fragment 1.
be_ptr Bmc_Gen_UnrollingFragment(const BeFsm_ptr be_fsm, const int i) {
  if (i == 0) return Bmc_Model_GetInit0(be_fsm);
  Be_Manager_ptr be = manager(be_fsm);
  return Be_And(
      be, Bmc_Model_GetInvarAtTime(be_fsm, i - 1),
      Be_And(be, Bmc_Model_GetTransAtTime(be_fsm, i - 1), Bmc_Model_GetInvarAtTime(be_fsm, i)));
}
