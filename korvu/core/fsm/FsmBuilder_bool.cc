// The Boolean expression machine of the builder, apart so that the BDD
// road does not depend on booleanization.

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/sexp/SexpFsm_private.h"

FlatHierarchy_ptr fsm_builder_machine_hierarchy(FlatHierarchy_ptr fh);

BoolSexpFsm_ptr FsmBuilder_create_boolean_sexp_fsm(const FsmBuilder_ptr,
                                                   FlatHierarchy_ptr flat_hierarchy,
                                                   const Set_t vars, BddEnc_ptr bdd_enc,
                                                   SymbLayer_ptr det_layer) {
  sexp_fsm_check_finite_vars(FlatHierarchy_get_symb_table(flat_hierarchy), vars, "boolean");
  sexp_fsm_check_no_functions(BaseEnc_get_symb_table(BASE_ENC(bdd_enc)), "boolean");
  FlatHierarchy_ptr copy = fsm_builder_machine_hierarchy(flat_hierarchy);
  // The machine keeps a copy of its own; this one goes when an error in
  // the booleanization leaves no machine too.
  struct Held {
    FlatHierarchy_ptr fh;
    ~Held() { FlatHierarchy_destroy(fh); }
  } held{copy};
  return BoolSexpFsm_create(copy, vars, bdd_enc, det_layer);
}
