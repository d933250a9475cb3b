#ifndef TABRI_CORE_TIME_REWRITERS_NEXT_REWRITER_PRIVATE_H
#define TABRI_CORE_TIME_REWRITERS_NEXT_REWRITER_PRIVATE_H

#include "tabri/core/time/rewriters/BaseRewriter_private.h"
#include "tabri/core/time/rewriters/NextRewriter.h"

struct NextRewriter_TAG {
  BaseRewriter_TAG __parent__;
  hash_ptr memo;       // visited node -> rewritten node; made on first use
  node_ptr equations;  // conjunction of monitor = next(e), null at first
};

void next_rewriter_init(NextRewriter_ptr self, KorvuEnv_ptr env, const char* name);
void next_rewriter_deinit(NextRewriter_ptr self);
// Makes the rewriter finalize and visit as a NextRewriter (its subclasses
// borrow the walk this way).
void next_rewriter_set_virtual_methods(NextRewriter_ptr self);

// The node rebuilt (hash-consed) with the rewritten children the children
// code names; the node itself when they are unchanged.
node_ptr rewriter_rebuild(KorvuEnv_ptr env, node_ptr node, int children_code, node_ptr left,
                          node_ptr right);
// The monitor standing for an expression: a quoted name "__<text>__".
node_ptr rewriter_monitor_for(KorvuEnv_ptr env, node_ptr expr);

#endif
