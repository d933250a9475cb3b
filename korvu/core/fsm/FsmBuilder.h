// Turns a flat model into state machines: the scalar and Boolean expression
// machines and the BDD machine with its partitioned transition relation and
// fairness lists. The environment holds one builder under "+1_fsm_builder".
#ifndef KORVU_CORE_FSM_FSM_BUILDER_H
#define KORVU_CORE_FSM_FSM_BUILDER_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/trans/bdd/ClusterList.h"
#include "korvu/core/trans/generic/GenericTrans.h"

typedef struct FsmBuilder_TAG* FsmBuilder_ptr;

#define FSM_BUILDER(x) (reinterpret_cast<FsmBuilder_ptr>(x))
#define FSM_BUILDER_CHECK_INSTANCE(x) ((x) != nullptr)

FsmBuilder_ptr FsmBuilder_create(KorvuEnv_ptr env);
void FsmBuilder_destroy(FsmBuilder_ptr self);

// The machine's conditions come from the per-variable constraints and
// assignments of the given variables and from the variable-free
// constraints; it has no INPUT constraint.
SexpFsm_ptr FsmBuilder_create_scalar_sexp_fsm(const FsmBuilder_ptr self,
                                              FlatHierarchy_ptr flat_hierarchy, const Set_t vars);
BoolSexpFsm_ptr FsmBuilder_create_boolean_sexp_fsm(const FsmBuilder_ptr self,
                                                   FlatHierarchy_ptr flat_hierarchy,
                                                   const Set_t vars, BddEnc_ptr bdd_enc,
                                                   SymbLayer_ptr det_layer);
BddFsm_ptr FsmBuilder_create_bdd_fsm(const FsmBuilder_ptr self, BddEnc_ptr enc,
                                     const SexpFsm_ptr sexp_fsm, const TransType trans_type);
BddFsm_ptr FsmBuilder_create_bdd_fsm_of_vars(const FsmBuilder_ptr self, const SexpFsm_ptr sexp_fsm,
                                             const TransType trans_type, BddEnc_ptr enc,
                                             bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                                             bdd_ptr next_state_vars_cube);
// One cluster per distinct conjunct of the expression.
ClusterList_ptr FsmBuilder_clusterize_expr(FsmBuilder_ptr self, BddEnc_ptr enc, node_ptr expr);

#endif
