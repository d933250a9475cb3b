/*
 * Turns the stored steps of an infinite trace into a map of symbol values at the current step and
 * moves that map along the trace. A move reads the plain values from the step, then evaluates the
 * diverging symbols' stored expressions over the previous step's map, so steps cannot be skipped.
 * The plain iterator wraps around the loop; the symbolic one takes over its map on the first loop
 * step, turns the diverging values into linear functions of a loop index and stops at the last
 * step. Both work through the caller's evaluator, whose context is redirected on the way.
 */
#include "tabri/core/time/infinite_trace/eval/InfiniteTraceEval.h"

#include <cstdio>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/trace/Trace_private.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/time/infinite_trace/InfiniteTrace.h"

namespace {

KorvuEnv_ptr env_of(Trace_ptr trace) {
  return EnvObject_get_environment(ENV_OBJECT(trace));
}
ExprMgr_ptr exprs_of(Trace_ptr trace) {
  return wff_env_expr_mgr(env_of(trace));
}
// Map keys and stored expressions are compared by node pointer, so the `next` form must come from
// the node manager's lookup.
node_ptr next_of(Trace_ptr trace, node_ptr symbol) {
  return NodeMgr_find_node(node_env_node_mgr(env_of(trace)), NEXT, symbol, nullptr);
}
NodeList_ptr diverging_of(Trace_ptr trace) {
  return InfiniteTrace_diverging_symbs_of(trace);
}
bool is_diverging(Trace_ptr trace, node_ptr symbol) {
  NodeList_ptr diverging = diverging_of(trace);
  return diverging != nullptr && NodeList_belongs_to(diverging, symbol);
}

// Runs when Object_destroy finalises the evaluator; the delete pairs with the new in
// InfiniteTraceEval_create.
void eval_finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<InfiniteTraceEval_ptr>(object);
  infinite_trace_eval_deinit(self);
  delete self;
}

// The values at the step of everything but the diverging symbols: frozen
// variables (also under `next`), state variables (and `next` of them from
// the following step), inputs of the transition leaving the step (stored at
// the following step) and rigid functions.
TraceEvalEnv* fill_non_diverging_symb_2_val(Trace_ptr trace, TraceIter step) {
  auto* map = new TraceEvalEnv();
  TraceIter next = TraceIter_get_next(step);
  // A frozen variable keeps its value, so its `next` is known even at the last step.
  for (node_ptr v : trace->section_symbols[TRACE_SECTION_FROZEN_VAR]) {
    node_ptr value = Trace_step_get_value(trace, step, v);
    (*map)[v] = value;
    (*map)[next_of(trace, v)] = value;
  }
  for (node_ptr v : trace->section_symbols[TRACE_SECTION_STATE_VAR]) {
    if (is_diverging(trace, v)) continue;
    (*map)[v] = Trace_step_get_value(trace, step, v);
    if (next != nullptr) (*map)[next_of(trace, v)] = Trace_step_get_value(trace, next, v);
  }
  if (next != nullptr) {
    // Inputs of the move from step 2 to step 3 are stored at step 3 but belong in the map of step
    // 2, where the expressions stored at step 3 read them. At the last step they get no entry.
    for (node_ptr v : trace->section_symbols[TRACE_SECTION_INPUT_VAR]) {
      (*map)[v] = Trace_step_get_value(trace, next, v);
    }
  }
  for (size_t i = 0; i < trace->rigid_keys.size(); ++i) {
    (*map)[trace->rigid_keys[i]] = trace->rigid_values[i];
  }
  return map;
}

// Each diverging symbol, in list order, at its stored value at the step
// evaluated over the context map.
void fill_diverging_symb_2_val(InfiniteTraceEval_ptr eval, Trace_ptr trace, TraceIter step,
                               const TraceEvalEnv* context, TraceEvalEnv* values) {
  // Stored expressions read the context and results go to `values`. With x at 3 in the previous
  // step's map, a stored x + 1 gives 4.
  BaseEvaluator_set_context(BASE_EVALUATOR(eval), Trace_get_symb_table(trace), context);
  NodeList_ptr diverging = diverging_of(trace);
  if (diverging == nullptr) return;
  NODE_LIST_FOREACH(diverging, it) {
    node_ptr symbol = NodeList_get_elem_at(diverging, it);
    node_ptr stored = Trace_step_get_value(trace, step, symbol);
    (*values)[symbol] =
        stored == nullptr ? nullptr : BaseEvaluator_evaluate(BASE_EVALUATOR(eval), stored);
  }
}

// With steps 1 to 4 and the loopback at 2, the walk goes 1, 2, 3, 4, 2, 3, 4 and so on. Without a
// loop, loop_start is null, which ends it.
TraceIter following(const InfiniteTraceIter_ptr self) {
  TraceIter next = TraceIter_get_next(self->step);
  return TraceIter_is_end(next) ? self->loop_start : next;
}

void move_to(InfiniteTraceIter_ptr self, InfiniteTraceEval_ptr eval, TraceIter step) {
  TraceEvalEnv* old = self->values;
  self->step = step;
  if (step == nullptr) {
    delete old;
    self->values = nullptr;
    return;
  }
  // The old map is still the context for the diverging symbols, so it is deleted only once the new
  // one is complete.
  self->values = fill_non_diverging_symb_2_val(self->trace, step);
  fill_diverging_symb_2_val(eval, self->trace, step, old, self->values);
  delete old;
}

// Starts from true, which is also the result for a step without assignments under the mask. A
// stored x + 1 would equate x with x + 1, so a diverging symbol gets the iterator's value instead.
node_ptr step_sexp(const InfiniteTraceIter_ptr self, TraceIteratorType mask) {
  ExprMgr_ptr em = exprs_of(self->trace);
  SymbTable_ptr st = Trace_get_symb_table(self->trace);
  node_ptr res = ExprMgr_true(em);
  TraceStepIter it;
  Trace_step_iter(&it, self->trace, self->step, mask);
  node_ptr symbol, value;
  while (Trace_step_iter_fetch(&it, &symbol, &value)) {
    if (is_diverging(self->trace, symbol)) value = InfiniteTraceIter_get_val(self, symbol);
    res = ExprMgr_and(em, res, ExprMgr_equal(em, symbol, value, st));
  }
  return res;
}

bool is_identifier(node_ptr e) {
  const int kind = node_get_type(e);
  return kind == ATOM || kind == DOT || kind == ARRAY || kind == BIT;
}

// The increment of the symbol over one pass of the loop: the sum of the
// operands its stored values add to (or take from) it.
node_ptr sum_loop_increments(InfiniteTraceEval_ptr eval, InfiniteTraceIter_ptr self,
                             node_ptr symbol) {
  // Needs a loopback step. Stored values x + 2, x and x - 1 after it add up to 0 + 2 - 1; the
  // loopback step's own value is where the loop starts from and is left out.
  Trace_ptr trace = self->trace;
  ExprMgr_ptr em = exprs_of(trace);
  node_ptr sum = ExprMgr_number(em, 0);
  for (TraceIter k = TraceIter_get_next(self->loop_start); !TraceIter_is_end(k);
       k = TraceIter_get_next(k)) {
    node_ptr e = Trace_step_get_value(trace, k, symbol);
    if (e == symbol) continue;
    const int kind = node_get_type(e);
    if (is_identifier(e)) {
      printf("unhandled variable in recurrence relation: %d", kind);
      fflush(stdout);
      UTIL_REACHED_INVALID_CODE();
    }
    if (kind != PLUS && kind != MINUS) {
      printf("unhandled operator in recurrence relation: %d", kind);
      fflush(stdout);
      UTIL_REACHED_INVALID_CODE();
    }
    // The operand that is not the symbol is the amount of change.
    node_ptr operand = car(e) == symbol ? cdr(e) : car(e);
    TraceEvalEnv* context = fill_non_diverging_symb_2_val(trace, k);
    BaseEvaluator_set_context(BASE_EVALUATOR(eval), Trace_get_symb_table(trace), context);
    node_ptr increment = BaseEvaluator_evaluate(BASE_EVALUATOR(eval), operand);
    // The evaluator must let go of the map before it is deleted.
    BaseEvaluator_set_context(BASE_EVALUATOR(eval), Trace_get_symb_table(trace), nullptr);
    delete context;
    sum = kind == PLUS ? ExprMgr_plus(em, sum, increment) : ExprMgr_minus(em, sum, increment);
  }
  return sum;
}

void solve_recurrence_relations(InfiniteTraceEval_ptr eval, InfiniteTraceSymbLoopIter_ptr self) {
  Trace_ptr trace = self->trace;
  ExprMgr_ptr em = exprs_of(trace);
  NodeList_ptr diverging = diverging_of(trace);
  if (diverging == nullptr) return;
  NODE_LIST_FOREACH(diverging, it) {
    node_ptr symbol = NodeList_get_elem_at(diverging, it);
    // With v = 5 at the first loop step and an increment of 2 per pass, the symbol becomes n * 2 +
    // 5: 5 for n = 0, 9 for n = 2. The increments come from the trace and not from this map, so
    // overwriting one symbol does not disturb the next.
    node_ptr v = InfiniteTraceIter_get_val(self, symbol);
    node_ptr sum = BroxEnc_normalize_expr(eval->brox, sum_loop_increments(eval, self, symbol));
    (*self->values)[symbol] = ExprMgr_plus(em, ExprMgr_times(em, self->loop_idx, sum), v);
  }
}

}  // namespace

void infinite_trace_eval_init(InfiniteTraceEval_ptr self, BroxEnc_ptr enc) {
  brox_evaluator_init(self, enc);
  OBJECT(self)->finalize = eval_finalize;
}

void infinite_trace_eval_deinit(InfiniteTraceEval_ptr self) {
  brox_evaluator_deinit(self);
}

InfiniteTraceEval_ptr InfiniteTraceEval_create(BroxEnc_ptr enc) {
  auto* self = new BroxEvaluator_TAG();
  infinite_trace_eval_init(self, enc);
  return self;
}

void InfiniteTraceEval_destroy(InfiniteTraceEval_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Does not release a map the iterator already holds, so it is meant for a fresh one.
void init_first_step_iter(InfiniteTraceEval_ptr self, InfiniteTraceIter_ptr iter, Trace_ptr trace) {
  iter->trace = trace;
  iter->loop_start = nullptr;
  // A negative result means no loopback step; the null then stands for a trace without loop.
  if (Trace_get_first_loopback_from(trace, &iter->loop_start) < 0) iter->loop_start = nullptr;
  iter->step = Trace_first_iter(trace);
  iter->values = fill_non_diverging_symb_2_val(trace, iter->step);
  // There is no previous step, so the map is its own context: a diverging symbol can read those
  // evaluated before it.
  fill_diverging_symb_2_val(self, trace, iter->step, iter->values, iter->values);
}

InfiniteTraceIter_ptr InfiniteTraceEval_first_iter(InfiniteTraceEval_ptr self, Trace_ptr trace) {
  auto* iter = new InfiniteTraceIter_TAG();
  init_first_step_iter(self, iter, trace);
  return iter;
}

void InfiniteTraceIter_next(InfiniteTraceIter_ptr self, InfiniteTraceEval_ptr eval) {
  if (self->step != nullptr) move_to(self, eval, following(self));
}

bool InfiniteTraceIter_is_end(const InfiniteTraceIter_ptr self) {
  return self->step == nullptr;
}

// With the loopback at step 2 this holds at step 3, not at step 2 itself.
bool InfiniteTraceIter_is_first_loop_step(const InfiniteTraceIter_ptr self) {
  return self->loop_start != nullptr && self->step != nullptr &&
         TraceIter_get_prev(self->step) == self->loop_start;
}

// Null stands alike for the end, a symbol without an entry and an entry whose value is missing.
node_ptr InfiniteTraceIter_get_val(const InfiniteTraceIter_ptr self, node_ptr symbol) {
  if (self->values == nullptr) return nullptr;
  auto it = self->values->find(symbol);
  return it == self->values->end() ? nullptr : it->second;
}

node_ptr InfiniteTraceIter_get_sexp(const InfiniteTraceIter_ptr self, TraceIteratorType mask) {
  return step_sexp(self, mask);
}

int InfiniteTraceIter_get_step_idx(const InfiniteTraceIter_ptr self) {
  // The length counts transitions: four steps have length 3, so the end gets index 5.
  if (self->step == nullptr) return static_cast<int>(Trace_get_length(self->trace)) + 2;
  int index = 1;
  for (TraceIter s = Trace_first_iter(self->trace); s != self->step; s = TraceIter_get_next(s)) {
    ++index;
  }
  return index;
}

TraceIter InfiniteTraceIter_get_step(const InfiniteTraceIter_ptr self) {
  return self->step;
}

Trace_ptr InfiniteTraceIter_get_trace(const InfiniteTraceIter_ptr self) {
  return self->trace;
}

InfiniteTraceIter_ptr InfiniteTraceIter_copy(const InfiniteTraceIter_ptr self) {
  auto* copy = new InfiniteTraceIter_TAG(*self);
  // Each iterator deletes its map, so the copy needs one of its own; the trace and step are
  // shared.
  copy->values = self->values != nullptr ? new TraceEvalEnv(*self->values) : nullptr;
  return copy;
}

void InfiniteTraceIter_destroy(InfiniteTraceIter_ptr self) {
  delete self->values;
  delete self;
}

// The map moves to the new iterator, so the old one is deleted directly: InfiniteTraceIter_destroy
// would free the map too. The recurrences come last because they read and overwrite that map.
InfiniteTraceSymbLoopIter_ptr InfiniteTraceIter_move_to_symb_loop_iter(InfiniteTraceEval_ptr self,
                                                                       InfiniteTraceIter_ptr* iter,
                                                                       node_ptr loop_idx) {
  auto* res = new InfiniteTraceSymbLoopIter_TAG();
  InfiniteTraceIter_TAG* from = *iter;
  res->values = from->values;
  res->trace = from->trace;
  res->step = from->step;
  res->loop_start = from->loop_start;
  res->loop_idx = loop_idx;
  delete from;
  *iter = nullptr;
  solve_recurrence_relations(self, res);
  return res;
}

void init_first_step_symb_loop_iter(InfiniteTraceEval_ptr self, InfiniteTraceSymbLoopIter_ptr iter,
                                    Trace_ptr trace, node_ptr loop_idx) {
  // Stands on the trace's first step with the values found there; the recurrences are not solved
  // here.
  init_first_step_iter(self, iter, trace);
  iter->loop_idx = loop_idx;
}

void InfiniteTraceSymbLoopIter_next(InfiniteTraceSymbLoopIter_ptr self,
                                    InfiniteTraceEval_ptr eval) {
  if (self->step == nullptr) return;
  TraceIter next = TraceIter_get_next(self->step);
  if (TraceIter_is_end(next)) {
    // The values stay until the iterator is destroyed.
    self->step = nullptr;
    return;
  }
  // Stored expressions now read symbolic values: with x at n * 2 + 5, a stored x + 1 is evaluated
  // over n * 2 + 5.
  move_to(self, eval, next);
}

bool InfiniteTraceSymbLoopIter_is_end(const InfiniteTraceSymbLoopIter_ptr self) {
  return InfiniteTraceIter_is_end(self);
}
// After the end this still answers from the last step's map, where the plain iterator gives null.
node_ptr InfiniteTraceSymbLoopIter_get_val(const InfiniteTraceSymbLoopIter_ptr self,
                                           node_ptr symbol) {
  return InfiniteTraceIter_get_val(self, symbol);
}
node_ptr InfiniteTraceSymbLoopIter_get_sexp(const InfiniteTraceSymbLoopIter_ptr self,
                                            TraceIteratorType mask) {
  return step_sexp(self, mask);
}
int InfiniteTraceSymbLoopIter_get_step_idx(const InfiniteTraceSymbLoopIter_ptr self) {
  return InfiniteTraceIter_get_step_idx(self);
}
TraceIter InfiniteTraceSymbLoopIter_get_step(const InfiniteTraceSymbLoopIter_ptr self) {
  return self->step;
}
Trace_ptr InfiniteTraceSymbLoopIter_get_trace(const InfiniteTraceSymbLoopIter_ptr self) {
  return self->trace;
}
node_ptr InfiniteTraceSymbLoopIter_get_loop_idx_symb(const InfiniteTraceSymbLoopIter_ptr self) {
  return self->loop_idx;
}
void InfiniteTraceSymbLoopIter_destroy(InfiniteTraceSymbLoopIter_ptr self) {
  delete self->values;
  delete self;
}
