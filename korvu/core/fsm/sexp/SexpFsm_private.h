// The SexpFsm record and the routines the Boolean machine chains to.
#ifndef KORVU_CORE_FSM_SEXP_SEXP_FSM_PRIVATE_H
#define KORVU_CORE_FSM_SEXP_SEXP_FSM_PRIVATE_H

#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/object_private.h"

struct SexpFsm_TAG {
  Object_TAG parent;
  SymbTable_ptr st;             // not owned
  FlatHierarchy_ptr hierarchy;  // own copy: its sections are the machine's
  Set_t vars_set;               // owned
  NodeList_ptr symbols;         // built on request, owned
  hash_ptr hash_var_fsm;        // variable -> (init . (invar . trans)), shared by copies
  node_ptr const_var_fsm;       // variable-free (init . (invar . trans))
  int* family_counter;          // machines sharing the per-variable triples
  bool inlining;
  bool is_boolean;
};

void sexp_fsm_init(SexpFsm_ptr self, const FlatHierarchy_ptr hierarchy, const Set_t vars_set);
void sexp_fsm_deinit(SexpFsm_ptr self);
void sexp_fsm_copy_aux(const SexpFsm_ptr self, SexpFsm_ptr copy);

// The refusals shared with the machine builder: variables of infinite
// precision or arrays, and uninterpreted functions ("what" names the kind
// of machine in the messages).
void sexp_fsm_check_finite_vars(SymbTable_ptr st, const Set_t vars, const char* what);
void sexp_fsm_check_no_functions(SymbTable_ptr st, const char* what);

#endif
