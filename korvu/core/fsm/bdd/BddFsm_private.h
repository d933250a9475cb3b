// The BddFsm record, shared by the machine's operations, its fair-state
// computations and its printers.
#ifndef KORVU_CORE_FSM_BDD_BDD_FSM_PRIVATE_H
#define KORVU_CORE_FSM_BDD_BDD_FSM_PRIVATE_H

#include <cstdarg>

#include "korvu/core/fsm/bdd/BddFsm.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;

struct BddFsm_TAG {
  DDMgr_ptr dd;
  SymbTable_ptr symb_table;
  BddEnc_ptr enc;  // not owned

  bdd_ptr init;
  bdd_ptr invar_states;
  bdd_ptr invar_inputs;
  BddTrans_ptr trans;
  JusticeList_ptr justice;
  CompassionList_ptr compassion;

  BddFsmCache_ptr cache;  // shared by soft copies
};

KorvuEnv_ptr bdd_fsm_env(const BddFsm_ptr self);
OptsHandler_ptr bdd_fsm_opts(const BddFsm_ptr self);
void bdd_fsm_log(const BddFsm_ptr self, const char* fmt, ...);

// The set whose image a fixpoint step takes: of its frontier and the whole
// set reached so far, the one with the smaller diagram (a new reference).
// Images distribute over union and the rest of the reached set was expanded
// by an earlier step, so either adds exactly the same states; but the
// frontier, a difference of two sets, often has a far larger diagram than
// the set itself, and an image costs with the size of its argument.
bdd_ptr bdd_fsm_step_source(const BddFsm_ptr self, bdd_ptr frontier, bdd_ptr reached);

#endif
