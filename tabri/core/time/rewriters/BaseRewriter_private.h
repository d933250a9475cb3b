/*
 * Lays out the state that monitor rewriters share and declares the init and deinit pair for
 * subclasses that embed this struct as their first member.
 */
#ifndef TABRI_CORE_TIME_REWRITERS_BASE_REWRITER_PRIVATE_H
#define TABRI_CORE_TIME_REWRITERS_BASE_REWRITER_PRIVATE_H

#include "korvu/core/utils/assoc.h"
#include "tabri/core/time/rewriters/BaseRewriter.h"

struct BaseRewriter_TAG {
  BaseNodeWalker_TAG __parent__;
  FlatHierarchy_ptr fh;
  SymbLayer_ptr layer;
  hash_ptr var_ranges;  // owned, null until a flat hierarchy is set
};

void base_rewriter_init(BaseRewriter_ptr self, KorvuEnv_ptr env, const char* name);
void base_rewriter_deinit(BaseRewriter_ptr self);

#endif
