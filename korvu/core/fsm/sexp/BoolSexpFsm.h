// The expression machine with every section translated into Boolean form
// through the Boolean encoding of a BDD encoding; the SAT-based engines use
// it. The per-variable parts stay scalar.
#ifndef KORVU_CORE_FSM_SEXP_BOOL_SEXP_FSM_H
#define KORVU_CORE_FSM_SEXP_BOOL_SEXP_FSM_H

#include "korvu/core/fsm/sexp/SexpFsm.h"

typedef SexpFsm_ptr BoolSexpFsm_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BoolEnc_TAG* BoolEnc_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;

#define BOOL_SEXP_FSM(x) (reinterpret_cast<BoolSexpFsm_ptr>(x))

// The determinization layer receives the fresh variables the translation
// may need.
BoolSexpFsm_ptr BoolSexpFsm_create(const FlatHierarchy_ptr hierarchy, const Set_t vars,
                                   BddEnc_ptr enc, SymbLayer_ptr det_layer);
BoolSexpFsm_ptr BoolSexpFsm_create_from_scalar_fsm(const SexpFsm_ptr scalar_fsm, BddEnc_ptr enc,
                                                   SymbLayer_ptr det_layer);
BoolSexpFsm_ptr BoolSexpFsm_copy(BoolSexpFsm_ptr self);
void BoolSexpFsm_destroy(BoolSexpFsm_ptr self);
BoolEnc_ptr BoolSexpFsm_get_bool_enc(const BoolSexpFsm_ptr self);

#endif
