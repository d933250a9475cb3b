// Computes the values of expressions, and so of the defines of a trace,
// from the values of the variables at a step.
#ifndef KORVU_CORE_TRACE_BASEEVALUATOR_H
#define KORVU_CORE_TRACE_BASEEVALUATOR_H

#include <unordered_map>

#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/object_private.h"

typedef struct BaseEvaluator_TAG* BaseEvaluator_ptr;
typedef std::unordered_map<node_ptr, node_ptr> TraceEvalEnv;

#define BASE_EVALUATOR(x) (reinterpret_cast<BaseEvaluator_ptr>(x))

struct BaseEvaluator_TAG {
  Object_TAG parent;
  SymbTable_ptr st;
  const TraceEvalEnv* env;  // owned by the caller
  TraceEvalEnv* cache;
  node_ptr (*resolve_expr)(BaseEvaluator_ptr self, node_ptr expr);
};

BaseEvaluator_ptr BaseEvaluator_create();
void BaseEvaluator_destroy(BaseEvaluator_ptr self);
void base_evaluator_init(BaseEvaluator_ptr self);
void base_evaluator_deinit(BaseEvaluator_ptr self);

void BaseEvaluator_set_context(BaseEvaluator_ptr self, SymbTable_ptr st, const TraceEvalEnv* env);
node_ptr BaseEvaluator_evaluate(BaseEvaluator_ptr self, node_ptr expr);
node_ptr base_evaluator_resolve(BaseEvaluator_ptr self, node_ptr expr);

// Fill the missing define values of a step (and of the transition that
// leaves it) or of every step; a null list means all defines.
void trace_step_evaluate_defines(Trace_ptr trace, TraceIter step);
void trace_step_evaluate_define_list(Trace_ptr trace, TraceIter step, NodeList_ptr defines);
void Trace_Eval_evaluate_defines(Trace_ptr trace);
void Trace_Eval_evaluate_define_list(Trace_ptr trace, NodeList_ptr defines);
// Compares the stored define values with computed ones; failure nodes of
// the mismatches are appended to the list.
bool trace_step_check_defines(Trace_ptr trace, TraceIter step, NodeList_ptr failures);

#endif
