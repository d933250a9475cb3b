// Values of infinite traces. An infinite trace stores, for a diverging
// symbol in the steps after its loopback step, an expression over the
// symbol's value at the previous step. The step iterator walks the trace
// from its first step, around the loop for ever, and keeps for the current
// step a map from symbols (and `next` of symbols) to their values, the
// diverging ones evaluated step by step. The symbolic-loop iterator walks
// one pass of the loop with every diverging symbol a linear function of a
// loop index variable, so that one SMT check covers every pass.
//
// Ownership: the evaluator is its creator's until registered in a trace
// manager; the SMT encoder stays the caller's. Iterators are the caller's
// and walk a trace they do not own; their values belong to the node
// manager. The evaluator's context is overwritten by every move.
// Errors: a stored loop value of a diverging symbol that is neither the
// symbol nor a sum or difference with it stops the program (the untiming
// never stores one); a missing value enters the map as null, and
// expressions over it evaluate to the evaluator's failure node.
#ifndef TABRI_CORE_TIME_INFINITE_TRACE_EVAL_INFINITE_TRACE_EVAL_H
#define TABRI_CORE_TIME_INFINITE_TRACE_EVAL_INFINITE_TRACE_EVAL_H

#include "korvu/core/trace/BaseEvaluator.h"
#include "tabri/core/quendle/exec/BroxEvaluator.h"

typedef struct BroxEvaluator_TAG* InfiniteTraceEval_ptr;

struct InfiniteTraceIter_TAG {
  TraceEvalEnv* values;  // null at the end
  Trace_ptr trace;       // not owned
  TraceIter step;        // null at the end
  TraceIter loop_start;  // the first loopback step, null without loop
};
typedef struct InfiniteTraceIter_TAG* InfiniteTraceIter_ptr;

struct InfiniteTraceSymbLoopIter_TAG : InfiniteTraceIter_TAG {
  node_ptr loop_idx;  // a frozen integer variable declared by the caller
};
typedef struct InfiniteTraceSymbLoopIter_TAG* InfiniteTraceSymbLoopIter_ptr;

InfiniteTraceEval_ptr InfiniteTraceEval_create(BroxEnc_ptr enc);
void InfiniteTraceEval_destroy(InfiniteTraceEval_ptr self);
void infinite_trace_eval_init(InfiniteTraceEval_ptr self, BroxEnc_ptr enc);
void infinite_trace_eval_deinit(InfiniteTraceEval_ptr self);

// A new iterator at the first step of the infinite trace.
InfiniteTraceIter_ptr InfiniteTraceEval_first_iter(InfiniteTraceEval_ptr self, Trace_ptr trace);
void init_first_step_iter(InfiniteTraceEval_ptr self, InfiniteTraceIter_ptr iter, Trace_ptr trace);
// After the last step the iterator goes on at the loopback step, or ends
// on a trace without loop.
void InfiniteTraceIter_next(InfiniteTraceIter_ptr self, InfiniteTraceEval_ptr eval);
bool InfiniteTraceIter_is_end(const InfiniteTraceIter_ptr self);
// The current step is the first one after the loopback step.
bool InfiniteTraceIter_is_first_loop_step(const InfiniteTraceIter_ptr self);
node_ptr InfiniteTraceIter_get_val(const InfiniteTraceIter_ptr self, node_ptr symbol);
// The equalities of the current step's assignments in the masked sections,
// the diverging symbols at their values in the iterator.
node_ptr InfiniteTraceIter_get_sexp(const InfiniteTraceIter_ptr self, TraceIteratorType mask);
// Counted from 1 at the first step; one past the last step at the end.
int InfiniteTraceIter_get_step_idx(const InfiniteTraceIter_ptr self);
TraceIter InfiniteTraceIter_get_step(const InfiniteTraceIter_ptr self);
Trace_ptr InfiniteTraceIter_get_trace(const InfiniteTraceIter_ptr self);
InfiniteTraceIter_ptr InfiniteTraceIter_copy(const InfiniteTraceIter_ptr self);
void InfiniteTraceIter_destroy(InfiniteTraceIter_ptr self);

// Takes over *iter (released; set to null), which stands on the first step
// after the loopback step, and makes every diverging symbol its value there
// in the loop_idx-th further pass of the loop.
InfiniteTraceSymbLoopIter_ptr InfiniteTraceIter_move_to_symb_loop_iter(InfiniteTraceEval_ptr self,
                                                                       InfiniteTraceIter_ptr* iter,
                                                                       node_ptr loop_idx);
void init_first_step_symb_loop_iter(InfiniteTraceEval_ptr self, InfiniteTraceSymbLoopIter_ptr iter,
                                    Trace_ptr trace, node_ptr loop_idx);
// Ends after the last step: it never wraps around the loop.
void InfiniteTraceSymbLoopIter_next(InfiniteTraceSymbLoopIter_ptr self, InfiniteTraceEval_ptr eval);
bool InfiniteTraceSymbLoopIter_is_end(const InfiniteTraceSymbLoopIter_ptr self);
node_ptr InfiniteTraceSymbLoopIter_get_val(const InfiniteTraceSymbLoopIter_ptr self,
                                           node_ptr symbol);
node_ptr InfiniteTraceSymbLoopIter_get_sexp(const InfiniteTraceSymbLoopIter_ptr self,
                                            TraceIteratorType mask);
int InfiniteTraceSymbLoopIter_get_step_idx(const InfiniteTraceSymbLoopIter_ptr self);
TraceIter InfiniteTraceSymbLoopIter_get_step(const InfiniteTraceSymbLoopIter_ptr self);
Trace_ptr InfiniteTraceSymbLoopIter_get_trace(const InfiniteTraceSymbLoopIter_ptr self);
node_ptr InfiniteTraceSymbLoopIter_get_loop_idx_symb(const InfiniteTraceSymbLoopIter_ptr self);
void InfiniteTraceSymbLoopIter_destroy(InfiniteTraceSymbLoopIter_ptr self);

#endif
