#ifndef TABRI_CORE_TIME_REWRITERS_AT_EXPR_REWRITER_PRIVATE_H
#define TABRI_CORE_TIME_REWRITERS_AT_EXPR_REWRITER_PRIVATE_H

#include <unordered_set>

#include "tabri/core/time/rewriters/AtExprRewriter.h"
#include "tabri/core/time/rewriters/NextRewriter_private.h"

struct AtExprRewriter_TAG {
  NextRewriter_TAG __parent__;
  hash_ptr memo;  // visited node -> CONS(rewritten node, its condition)
  // The nodes searched for at-expressions and found without one, so that a
  // shared subformula is searched once. They stay known from one search to
  // the next while the memo is unchanged (a search also stops at a node the
  // memo rewrites) and no caller has forgotten them: each change, counted
  // by memo_changes, empties them.
  std::unordered_set<node_ptr>* checked;
  unsigned long memo_changes;
  unsigned long checked_at;
  bool check_only;
  bool found;
};

void at_expr_rewriter_init(AtExprRewriter_ptr self, KorvuEnv_ptr env, const char* name);
void at_expr_rewriter_deinit(AtExprRewriter_ptr self);
void at_expr_rewriter_set_virtual_methods(AtExprRewriter_ptr self);

#endif
