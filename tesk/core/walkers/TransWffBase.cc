/*
 * Supplies the base half of a formula translator: it chains to the node walker's init and deinit
 * and routes the public call through a function pointer in the record. trans_wff_base_init fills
 * both abstract slots with stubs that print an error and never return, so a translator must set
 * its own after chaining to it.
 */
#include "tesk/core/walkers/TransWffBase.h"

#include <cstdio>

#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/walkers/TransWffBase_private.h"

namespace {

[[noreturn]] void not_implemented() {
  fprintf(stderr, "Virtual method non implemented\n");
  UTIL_REACHED_INVALID_CODE();
}

void trans_wff_base_print(TransWffBase_ptr, node_ptr) {
  not_implemented();
}

TransWffMap_ptr trans_wff_base_compute_trans_wff_map(TransWffBase_ptr, node_ptr) {
  not_implemented();
}

// Ends with FREE, so a translator's record must come from the matching allocator, or the
// translator must install its own finalize.
void trans_wff_base_finalize(Object_ptr object, void*) {
  TransWffBase_ptr self = TRANS_WFF_BASE(object);
  trans_wff_base_deinit(self);
  FREE(self);
}

}  // namespace

void trans_wff_base_init(TransWffBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num, bool can_handle_null) {
  node_walker_init(NODE_WALKER(self), env, name, low, num, can_handle_null);
  OBJECT(self)->finalize = trans_wff_base_finalize;
  self->print = trans_wff_base_print;
  self->compute_trans_wff_map = trans_wff_base_compute_trans_wff_map;
}

void trans_wff_base_deinit(TransWffBase_ptr self) {
  node_walker_deinit(NODE_WALKER(self));
}

TransWffMap_ptr TransWffBase_compute_trans_wff_map(TransWffBase_ptr self, node_ptr node) {
  return self->compute_trans_wff_map(self, node);
}

void TransWffBase_destroy(TransWffBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
