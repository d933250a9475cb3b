// The translator record and the init/deinit that translators chain to.
#ifndef TESK_CORE_WALKERS_TRANS_WFF_BASE_PRIVATE_H
#define TESK_CORE_WALKERS_TRANS_WFF_BASE_PRIVATE_H

#include "korvu/core/node/NodeWalker_private.h"
#include "tesk/core/walkers/TransWffBase.h"

struct TransWffBase_TAG {
  NodeWalker_TAG __parent__;
  // Both are abstract here: a translator overrides them.
  void (*print)(TransWffBase_ptr self, node_ptr node);
  TransWffMap_ptr (*compute_trans_wff_map)(TransWffBase_ptr self, node_ptr node);
};

void trans_wff_base_init(TransWffBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num, bool can_handle_null);
void trans_wff_base_deinit(TransWffBase_ptr self);

#endif
