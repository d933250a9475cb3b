// Executors of infinite traces over an untimed model with the SMT solver:
// the complete executor replays the prefix step by step and then checks the
// loop once for every future pass, with the diverging symbols written as
// functions of a fresh frozen integer `__loop_idx` (the number of the
// pass); the partial executor completes a trace with missing values into
// an infinite trace.
//
// Ownership: executors are their creator's until registered in a trace
// manager; the machine and the encoder are kept, not owned. They use the
// evaluator registered in the trace manager of the machine's environment
// (an infinite-trace evaluator over the same encoder). Traces passed in
// stay the caller's; a completion is new and the caller's.
// Errors: a complete executor given a trace with missing values raises an
// internal error; a trace that is not a run of the model gives a false (or
// null) result, explained on the executor's output stream. No layer or
// backtrack point is left behind.
#ifndef TABRI_CORE_TIME_INFINITE_TRACE_EXEC_INFINITE_TRACE_EXECUTOR_H
#define TABRI_CORE_TIME_INFINITE_TRACE_EXEC_INFINITE_TRACE_EXECUTOR_H

#include <unordered_map>

#include "korvu/core/trace/exec/TraceExecutor.h"
#include "tabri/core/time/BaseNodeWalker.h"

typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;

CompleteTraceExecutor_ptr CompleteInfiniteTraceExecutor_create(SexpFsm_ptr fsm, BroxEnc_ptr enc);
void CompleteInfiniteTraceExecutor_destroy(CompleteTraceExecutor_ptr self);
PartialTraceExecutor_ptr PartialInfiniteTraceExecutor_create(SexpFsm_ptr fsm, BroxEnc_ptr enc,
                                                             bool restart);
void PartialInfiniteTraceExecutor_destroy(PartialTraceExecutor_ptr self);

// Rewrites an expression bottom-up with a map of replacements: a mapped
// node is replaced and its children are not visited.
struct ReplaceExprWalker_TAG {
  BaseNodeWalker_TAG base;
  std::unordered_map<node_ptr, node_ptr>* map;  // owned
};
typedef struct ReplaceExprWalker_TAG* ReplaceExprWalker_ptr;

void replace_expr_walker_init(ReplaceExprWalker_ptr self, KorvuEnv_ptr env);
void replace_expr_walker_deinit(ReplaceExprWalker_ptr self);
// Enters a replacement before a walk.
void ReplaceExprWalker_set(ReplaceExprWalker_ptr self, node_ptr from, node_ptr to);
node_ptr ReplaceExprWalker_replace(ReplaceExprWalker_ptr self, node_ptr expr);

#endif
