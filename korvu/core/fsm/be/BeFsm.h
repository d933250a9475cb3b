// A finite-state machine as Boolean expressions (BEs) over the variables of
// a BE encoding, for bounded model checking. The record owns nothing but
// itself: the expressions belong to the encoding's BE manager.
#ifndef KORVU_CORE_FSM_BE_BE_FSM_H
#define KORVU_CORE_FSM_BE_BE_FSM_H

#include "korvu/core/be/be.h"
#include "korvu/core/node/node.h"

typedef struct BeFsm_TAG* BeFsm_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef SexpFsm_ptr BoolSexpFsm_ptr;

#define BE_FSM(x) (reinterpret_cast<BeFsm_ptr>(x))
#define BE_FSM_CHECK_INSTANCE(x) ((x) != nullptr)

// From a Boolean expression machine: the justice constraints that are not
// propositional are left out.
BeFsm_ptr BeFsm_create_from_sexp_fsm(BeEnc_ptr be_enc, const BoolSexpFsm_ptr bfsm);
BeFsm_ptr BeFsm_create(BeEnc_ptr be_enc, const be_ptr init, const be_ptr invar, const be_ptr trans,
                       const node_ptr list_of_be_fairness);
void BeFsm_destroy(BeFsm_ptr self);
BeFsm_ptr BeFsm_copy(BeFsm_ptr self);

be_ptr BeFsm_get_init(const BeFsm_ptr self);
be_ptr BeFsm_get_invar(const BeFsm_ptr self);
be_ptr BeFsm_get_trans(const BeFsm_ptr self);
node_ptr BeFsm_get_fairness_list(const BeFsm_ptr self);
BeEnc_ptr BeFsm_get_be_encoding(const BeFsm_ptr self);

void BeFsm_apply_synchronous_product(BeFsm_ptr self, const BeFsm_ptr other);

#endif
