/*
 * Holds a machine as boolean expressions (BEs) for its initial states, invariant and transition
 * relation, plus a list of fairness BEs. It is either converted from a boolean symbolic machine or
 * built from ready BEs, and can then absorb another machine by synchronous product. The record
 * stores bare pointers, and the getters return them without copying.
 */
#include "korvu/core/fsm/be/BeFsm.h"

#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/EnvObject.h"

struct BeFsm_TAG {
  BeEnc_ptr be_enc;  // not owned
  be_ptr init;
  be_ptr invar;
  be_ptr trans;
  node_ptr fairness_list;  // of BEs
};

BeFsm_ptr BeFsm_create_from_sexp_fsm(BeEnc_ptr be_enc, const BoolSexpFsm_ptr bfsm) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(be_enc));
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr justice = Bmc_CheckFairnessListForPropositionalFormulae(env, SexpFsm_get_justice(bfsm));
  BeFsm_ptr self = BeFsm_create(be_enc, Bmc_Conv_Bexp2Be(be_enc, SexpFsm_get_init(bfsm)),
                                Bmc_Conv_Bexp2Be(be_enc, SexpFsm_get_invar(bfsm)),
                                Bmc_Conv_Bexp2Be(be_enc, SexpFsm_get_trans(bfsm)),
                                Bmc_Conv_BexpList2BeList(be_enc, justice));
  // The converted list is what the machine keeps, so this intermediate one can go, but only after
  // the conversion has read it.
  free_list(nodes, justice);
  return self;
}

BeFsm_ptr BeFsm_create(BeEnc_ptr be_enc, const be_ptr init, const be_ptr invar, const be_ptr trans,
                       const node_ptr list_of_be_fairness) {
  return new BeFsm_TAG{be_enc, init, invar, trans, list_of_be_fairness};
}

void BeFsm_destroy(BeFsm_ptr self) {
  delete self;
}

// Shallow: both records point to the same BEs and fairness cells. A later product on one leaves
// the other unchanged, as it replaces fields and puts new cells in front.
BeFsm_ptr BeFsm_copy(BeFsm_ptr self) {
  return new BeFsm_TAG(*self);
}

be_ptr BeFsm_get_init(const BeFsm_ptr self) {
  return self->init;
}
be_ptr BeFsm_get_invar(const BeFsm_ptr self) {
  return self->invar;
}
be_ptr BeFsm_get_trans(const BeFsm_ptr self) {
  return self->trans;
}
node_ptr BeFsm_get_fairness_list(const BeFsm_ptr self) {
  return self->fairness_list;
}
BeEnc_ptr BeFsm_get_be_encoding(const BeFsm_ptr self) {
  return self->be_enc;
}

// The conjunctions are built in the manager of self, so both machines must use the same one.
// Fairness (c) with other (a, b) becomes (b, a, c); other is only read.
void BeFsm_apply_synchronous_product(BeFsm_ptr self, const BeFsm_ptr other) {
  Be_Manager_ptr be = BeEnc_get_be_manager(self->be_enc);
  NodeMgr_ptr nodes = node_env_node_mgr(EnvObject_get_environment(ENV_OBJECT(self->be_enc)));
  for (node_ptr l = other->fairness_list; l != nullptr; l = cdr(l)) {
    self->fairness_list = NodeMgr_cons(nodes, car(l), self->fairness_list);
  }
  self->init = Be_And(be, self->init, other->init);
  self->trans = Be_And(be, self->trans, other->trans);
  self->invar = Be_And(be, self->invar, other->invar);
}
