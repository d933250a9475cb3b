/*
 * Takes the untimed formulas of a state machine and has the encoder move them to concrete times.
 * The single-time getters are the building blocks, and the path builders join them, with the start
 * state as a separate conjunct so that a path can begin anywhere. Results belong to the machine's
 * own BE manager, and nothing is stored here between calls.
 */
#include "korvu/core/bmc/bmcModel.h"

#include <vector>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"

namespace {

Be_Manager_ptr be_manager_of(BeFsm_ptr fsm) {
  return BeEnc_get_be_manager(BeFsm_get_be_encoding(fsm));
}

// The invariant goes in with the initial states because a path of length 0 has no steps and would
// leave state 0 without it.
be_ptr init_and_invar(BeFsm_ptr fsm) {
  return Be_And(be_manager_of(fsm), BeFsm_get_init(fsm), BeFsm_get_invar(fsm));
}

}  // namespace

be_ptr Bmc_Model_GetInit0(const BeFsm_ptr be_fsm) {
  return Bmc_Model_GetInitI(be_fsm, 0);
}

be_ptr Bmc_Model_GetInitI(const BeFsm_ptr be_fsm, const int i) {
  return BeEnc_untimed_expr_to_timed(BeFsm_get_be_encoding(be_fsm), init_and_invar(be_fsm), i);
}

be_ptr Bmc_Model_GetInvarAtTime(const BeFsm_ptr be_fsm, const int time) {
  return BeEnc_untimed_expr_to_timed(BeFsm_get_be_encoding(be_fsm), BeFsm_get_invar(be_fsm), time);
}

be_ptr Bmc_Model_GetTransAtTime(const BeFsm_ptr be_fsm, const int time) {
  return BeEnc_untimed_expr_to_timed(BeFsm_get_be_encoding(be_fsm), BeFsm_get_trans(be_fsm), time);
}

be_ptr Bmc_Model_GetUnrolling(const BeFsm_ptr be_fsm, const int j, const int k) {
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = be_manager_of(be_fsm);
  be_ptr invar = BeFsm_get_invar(be_fsm);
  // The invariant is stated on both ends of a step: j = 1, k = 3 places the step at times 1 and 2,
  // and the invariant then holds in states 1, 2 and 3.
  be_ptr step =
      Be_And(be, Be_And(be, BeFsm_get_trans(be_fsm), invar), BeEnc_shift_curr_to_next(enc, invar));
  return BeEnc_untimed_to_timed_and_interval(enc, step, j, k - 1);
}

be_ptr Bmc_Model_GetPathNoInit(const BeFsm_ptr be_fsm, const int k) {
  return Bmc_Model_GetUnrolling(be_fsm, 0, k);
}

be_ptr Bmc_Model_GetPathWithInit(const BeFsm_ptr be_fsm, const int k) {
  return Be_And(be_manager_of(be_fsm), Bmc_Model_GetPathNoInit(be_fsm, k),
                Bmc_Model_GetInit0(be_fsm));
}

be_ptr Bmc_Model_Invar_Dual_forward_unrolling(const BeFsm_ptr be_fsm, const be_ptr invarspec,
                                              int i) {
  // Step 0 has no predecessor. For i = 2 the result is the transition from 1 to 2, the invariant
  // at 2 and invarspec at 1, so the property is assumed before i and not at i.
  if (i == 0) return Bmc_Model_GetInvarAtTime(be_fsm, 0);
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = be_manager_of(be_fsm);
  return Be_And(
      be, Be_And(be, Bmc_Model_GetTransAtTime(be_fsm, i - 1), Bmc_Model_GetInvarAtTime(be_fsm, i)),
      BeEnc_untimed_expr_to_timed(enc, invarspec, i - 1));
}

be_ptr Bmc_Model_GetFairness(const BeFsm_ptr be_fsm, const int k, const int l) {
  Be_Manager_ptr be = be_manager_of(be_fsm);
  node_ptr list = BeFsm_get_fairness_list(be_fsm);
  // Tested before the loop: with no constraints even a path without loopback counts as fair.
  if (list == nullptr) return Be_Truth(be);
  if (Bmc_Utils_IsNoLoopback(l)) return Be_Falsity(be);
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  // F1 AND (F2 AND (... AND true)): built from the last constraint back.
  std::vector<be_ptr> parts;
  for (node_ptr p = list; p != nullptr; p = cdr(p)) {
    parts.push_back(
        BeEnc_untimed_to_timed_or_interval(enc, reinterpret_cast<be_ptr>(car(p)), l, k - 1));
  }
  be_ptr result = Be_Truth(be);
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) result = Be_And(be, *it, result);
  return result;
}
