/*
 * Checks infinite traces against a model with an SMT solver and completes partial ones. The
 * complete executor tests the prefix move by move, where satisfiable means legal, then the loop
 * against the negated transition relation, where satisfiable means a failing pass. The partial
 * executor unrolls the trace over time, reads missing values from the solver's model and puts the
 * result through the same loop check. These phases share the solver's assertions, so their
 * backtrack points must stay balanced across functions. An expression walker shifts the loop index
 * to the next pass.
 */
#include "tabri/core/time/infinite_trace/exec/InfiniteTraceExecutor.h"

#include <cstdio>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/Trace_private.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/brox_compat.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor_private.h"
#include "tabri/core/quendle/models/quendleModels.h"
#include "tabri/core/time/infinite_trace/InfiniteTrace_private.h"
#include "tabri/core/time/infinite_trace/eval/InfiniteTraceEval.h"

namespace {

// The name is the same for every loop check, so the layer must be removed before the next check
// declares it again.
constexpr const char* kLoopLayer = "infinite_trace_loop_idx_layer";
// The state part describes a step itself, the other two the transition into it; step_formula
// shifts only the state part to `next`.
constexpr TraceIteratorType kStatePart = TRACE_ITER_SF_SYMBOLS;
constexpr TraceIteratorType kInputPart = TRACE_ITER_I_SYMBOLS;
constexpr TraceIteratorType kCombinatorialPart = TRACE_ITER_COMBINATORIAL;

// The create functions hand out the address of the base member, so this cast relies on the base
// being at the start of the record.
SMTTraceExecutor_TAG* smt(const BaseTraceExecutor_ptr self) {
  return reinterpret_cast<SMTTraceExecutor_TAG*>(self);
}
KorvuEnv_ptr env_of(const BaseTraceExecutor_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}
ExprMgr_ptr exprs_of(const BaseTraceExecutor_ptr self) {
  return wff_env_expr_mgr(env_of(self));
}
// The cast requires that the evaluator registered in the trace manager is an infinite-trace one.
InfiniteTraceEval_ptr evaluator_of(const BaseTraceExecutor_ptr self) {
  auto* mgr = trace_env_trace_mgr(env_of(self));
  return reinterpret_cast<InfiniteTraceEval_ptr>(TraceMgr_get_evaluator(mgr));
}

void log(const BaseTraceExecutor_ptr self, const char* text) {
  if (self->verbosity > 4) Logger_log(node_env_logger(env_of(self)), "%s", text);
}

node_ptr or_true(ExprMgr_ptr em, node_ptr e) {
  return e == nullptr ? ExprMgr_true(em) : e;
}

// Rigid functions do not change over time, so the executors assert this once, beneath their first
// backtrack point, and it holds for the whole run.
node_ptr rigid_part(const BaseTraceExecutor_ptr self, Trace_ptr trace) {
  ExprMgr_ptr em = exprs_of(self);
  node_ptr res = ExprMgr_true(em);
  for (size_t i = 0; i < trace->rigid_keys.size(); ++i) {
    res = ExprMgr_and(em, res,
                      ExprMgr_equal(em, trace->rigid_keys[i], trace->rigid_values[i],
                                    Trace_get_symb_table(trace)));
  }
  return res;
}

// next(invar) & (invar & trans), a missing part counting as true.
node_ptr transition_relation(const BaseTraceExecutor_ptr self) {
  // The invariant is required at both ends, so the target of a move is tested as well as its
  // source.
  ExprMgr_ptr em = exprs_of(self);
  SexpFsm_ptr fsm = smt(self)->sexp_fsm;
  node_ptr invar = SexpFsm_get_invar(fsm);
  return ExprMgr_and(em, BroxBmc_shift_curr_to_next(em, or_true(em, invar)),
                     ExprMgr_and_nil(em, invar, SexpFsm_get_trans(fsm)));
}

node_ptr next_of(const BaseTraceExecutor_ptr self, node_ptr e) {
  return BroxBmc_shift_curr_to_next(exprs_of(self), e);
}

// The encodings the loop index goes to, in commit order.
void encodings(const BaseTraceExecutor_ptr self, BaseEnc_ptr encs[3]) {
  // Without a BDD encoder the first two entries are null, and the callers skip them.
  BroxEnc_ptr brox = smt(self)->brox;
  BddEnc_ptr bdd = BroxEnc_get_bdd_enc(brox);
  encs[0] = bdd != nullptr ? BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd))) : nullptr;
  encs[1] = BASE_ENC(bdd);
  encs[2] = BASE_ENC(brox);
}

// Declares the frozen integer __loop_idx for one loop check.
node_ptr declare_loop_idx(const BaseTraceExecutor_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  SymbTable_ptr st = SexpFsm_get_symb_table(smt(self)->sexp_fsm);
  SymbLayer_ptr layer = SymbTable_create_layer(st, kLoopLayer, SYMB_LAYER_POS_DEFAULT);
  node_ptr n =
      NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr, sym_intern(env, "__loop_idx"));
  // Frozen, because a transition within the loop belongs to one pass: the index must be the same
  // at both of its ends.
  SymbLayer_declare_frozen_var(layer, n, SymbTablePkg_integer_type(env));
  BaseEnc_ptr encs[3];
  encodings(self, encs);
  for (BaseEnc_ptr e : encs) {
    if (e != nullptr) BaseEnc_commit_layer(e, kLoopLayer);
  }
  return n;
}

void remove_loop_idx(const BaseTraceExecutor_ptr self) {
  SymbTable_ptr st = SexpFsm_get_symb_table(smt(self)->sexp_fsm);
  BaseEnc_ptr encs[3];
  encodings(self, encs);
  // Undoes the commits in reverse order, and only then removes the layer from the symbol table. An
  // encoder that does not hold the layer is passed over.
  for (int i = 2; i >= 0; --i) {
    if (encs[i] != nullptr && BaseEnc_layer_occurs(encs[i], kLoopLayer)) {
      BaseEnc_remove_layer(encs[i], kLoopLayer);
    }
  }
  SymbTable_remove_layer(st, SymbTable_get_layer(st, kLoopLayer));
}

// The model's value of the loop index n. When the solver has none, its last
// error goes to the executor's error stream and the pass is -1: the loop
// fails in some pass, which one is not known.
int failing_pass(const BaseTraceExecutor_ptr self, node_ptr n) {
  BroxEnc_ptr enc = smt(self)->brox;
  brox_env solver = BroxEnc_get_environment(enc);
  brox_term timed = BroxEnc_term_from_timed_var(enc, n, 0);
  // An error in making the term is passed on, so both kinds of failure end in the one test below.
  brox_term value = BROX_ERROR_TERM(timed) ? timed : brox_get_model_value(solver, timed);
  if (BROX_ERROR_TERM(value)) {
    brox_print_last_error(BaseTraceExecutor_get_error_stream(self), solver);
    return -1;
  }
  node_ptr number = brox_model_extract_var_assign(enc, n, value);
  return number != nullptr && node_get_type(number) == NUMBER ? node_get_int(number) : -1;
}

// One check: the expression asserted, solved and dropped again. When it is
// satisfiable and pass is given, pass becomes the model's value of n.
int check(const BaseTraceExecutor_ptr self, node_ptr e, node_ptr n = nullptr, int* pass = nullptr) {
  // Needs a backtrack point pushed beforehand: the pop drops whatever was asserted since that
  // point, and the push sets a new one for the next check. Callers take a nonzero result as
  // satisfiable.
  BroxEnc_ptr enc = smt(self)->brox;
  BroxEnc_assert_expr(enc, e);
  const int sat = BroxEnc_solve(enc);
  // The model is read before the pop takes away the assertions it belongs to.
  if (sat != 0 && pass != nullptr) *pass = failing_pass(self, n);
  BroxEnc_pop_backtrack_point(enc);
  BroxEnc_push_backtrack_point(enc);
  return sat;
}

// The move into the iterator's current step from the given state part.
node_ptr step_formula(const BaseTraceExecutor_ptr self, node_ptr from,
                      const InfiniteTraceIter_ptr iter) {
  // Inputs stored at a step belong to the transition into it, so they stay unshifted beside the
  // source state. From x = 1 into a step with i = 2 and x = 3 this gives x = 1 & i = 2 & next(x) =
  // 3.
  ExprMgr_ptr em = exprs_of(self);
  return ExprMgr_and(em, from,
                     ExprMgr_and(em,
                                 ExprMgr_and(em, InfiniteTraceIter_get_sexp(iter, kInputPart),
                                             InfiniteTraceIter_get_sexp(iter, kCombinatorialPart)),
                                 next_of(self, InfiniteTraceIter_get_sexp(iter, kStatePart))));
}

// Checks every pass of the loop at once; the iterator stands on the first
// step after the loopback step. With a counter, it counts the transitions
// checked and, when a transition is illegal in some pass, becomes the
// number of that pass.
bool infinite_trace_executor_check_trace_loop(const BaseTraceExecutor_ptr self,
                                              InfiniteTraceSymbLoopIter_ptr iter, int* counter) {
  ExprMgr_ptr em = exprs_of(self);
  BroxEnc_ptr enc = smt(self)->brox;
  InfiniteTraceEval_ptr eval = evaluator_of(self);
  SymbTable_ptr st = SexpFsm_get_symb_table(smt(self)->sexp_fsm);
  node_ptr n = InfiniteTraceSymbLoopIter_get_loop_idx_symb(iter);
  // The closing transition needs the first loop step again, so its parts are taken before the
  // iterator moves on.
  node_ptr first_state = InfiniteTraceSymbLoopIter_get_sexp(iter, kStatePart);
  node_ptr first_moves = ExprMgr_and(em, InfiniteTraceSymbLoopIter_get_sexp(iter, kInputPart),
                                     InfiniteTraceSymbLoopIter_get_sexp(iter, kCombinatorialPart));
  // From here on a model is a pass in which the trace leaves the model.
  BroxEnc_assert_expr(enc, ExprMgr_and(em, ExprMgr_ge(em, n, ExprMgr_number(em, 0), st),
                                       ExprMgr_not(em, transition_relation(self))));
  // The negated relation lies beneath this point and outlasts the single checks. It is still
  // asserted on return, until the caller pops its own point.
  BroxEnc_push_backtrack_point(enc);
  // Counts the closing transition in advance. With steps 1 to 4 and the loopback at 2, the prefix
  // has counted 2; this makes 3, and the move from 3 to 4 makes 4.
  if (counter != nullptr) ++*counter;
  InfiniteTraceSymbLoopIter_next(iter, eval);
  node_ptr previous = first_state;
  int sat = 0;
  while (!InfiniteTraceSymbLoopIter_is_end(iter)) {
    node_ptr state = InfiniteTraceSymbLoopIter_get_sexp(iter, kStatePart);
    // The diverging symbols are functions of n on both sides, so one unsatisfiable answer settles
    // this transition for n = 0, 1, 2 and so on.
    sat = check(self, step_formula(self, previous, iter), n, counter);
    // The iterator stays on the target of the failed transition, where check_loop_with_index reads
    // its index.
    if (sat != 0) break;
    if (counter != nullptr) ++*counter;
    InfiniteTraceSymbLoopIter_next(iter, eval);
    previous = state;
  }
  if (sat == 0) {
    // The closing transition leads from the last step of pass n to the
    // first loop step of pass n + 1.
    ReplaceExprWalker_TAG walker;
    // Putting n + 1 for n gives the first loop step one pass later: x = n * 2 + 5 becomes x = (n +
    // 1) * 2 + 5. The source state is left alone, as it belongs to pass n.
    replace_expr_walker_init(&walker, env_of(self));
    ReplaceExprWalker_set(&walker, n, ExprMgr_plus(em, n, ExprMgr_number(em, 1)));
    node_ptr closing = ReplaceExprWalker_replace(
        &walker, ExprMgr_and(em, first_moves, next_of(self, first_state)));
    replace_expr_walker_deinit(&walker);
    sat = check(self, ExprMgr_and(em, previous, closing), n, counter);
  }
  BroxEnc_pop_backtrack_point(enc);
  return sat == 0;
}

// The record comes from ALLOC, so it is released with FREE and not with delete.
void complete_finalize(Object_ptr object, void*) {
  BaseTraceExecutor_ptr self = TRACE_EXECUTOR(object);
  complete_trace_executor_deinit(self);
  FREE(self);
}

void partial_finalize(Object_ptr object, void*) {
  BaseTraceExecutor_ptr self = TRACE_EXECUTOR(object);
  partial_trace_executor_deinit(self);
  FREE(self);
}

}  // namespace

namespace {

// Declares the loop index, checks the loop from the iterator (consumed)
// and removes the index again.
bool check_loop_with_index(const BaseTraceExecutor_ptr self, InfiniteTraceIter_ptr* iter,
                           int* counter, int* target) {
  // The index must exist before the iterator's values are built over it, and is removed after the
  // iterator is gone. The caller's iterator is null afterwards, whatever the result.
  node_ptr n = declare_loop_idx(self);
  InfiniteTraceSymbLoopIter_ptr loop =
      InfiniteTraceIter_move_to_symb_loop_iter(evaluator_of(self), iter, n);
  log(self, "CompleteInfiniteTraceExecutor: trace loop check\n");
  const bool ok = infinite_trace_executor_check_trace_loop(self, loop, counter);
  // If the closing transition fails, the iterator is at its end and this is one past the last
  // step: 5 for four steps.
  if (target != nullptr) *target = InfiniteTraceSymbLoopIter_get_step_idx(loop);
  InfiniteTraceSymbLoopIter_destroy(loop);
  remove_loop_idx(self);
  return ok;
}

bool complete_infinite_trace_executor_execute(const CompleteTraceExecutor_ptr self,
                                              const Trace_ptr trace, int* n_steps) {
  KorvuEnv_ptr env = env_of(self);
  // The prefix check takes satisfiable as legal, so with a value missing the solver could pick one
  // that fits and the trace would pass without being fully tested.
  if (!Trace_is_complete(trace, Trace_get_sf_vars(trace), false) ||
      !Trace_is_complete(trace, Trace_get_i_vars(trace), false)) {
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "%s:%d:%s: This executor does not support partial traces.",
                            "tabri/core/time/infinite_trace/exec/CompleteInfiniteTraceExecutor",
                            __LINE__, "complete_infinite_trace_executor_execute");
  }
  ExprMgr_ptr em = exprs_of(self);
  BroxEnc_ptr enc = smt(self)->brox;
  SexpFsm_ptr fsm = smt(self)->sexp_fsm;
  InfiniteTraceEval_ptr eval = evaluator_of(self);
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  int c = 0;
  InfiniteTraceIter_ptr iter = InfiniteTraceEval_first_iter(eval, trace);

  BroxEnc_reset_assertions(enc);
  BroxEnc_assert_expr(enc, rigid_part(self, trace));
  BroxEnc_push_backtrack_point(enc);
  log(self, "CompleteInfiniteTraceExecutor: trace prefix check\n");
  if (self->verbosity > 4 && InfiniteTrace_is_infinite(trace)) {
    auto* printer = node_env_wff_printer(env);
    Logger_log(node_env_logger(env), "CompleteInfiniteTraceExecutor trace diverging variables:\n");
    NodeList_ptr diverging = InfiniteTrace_get_diverging_symbs(INFINITE_TRACE(trace));
    NODE_LIST_FOREACH(diverging, it) {
      Logger_nlog(node_env_logger(env), printer, "\t%N\n", NodeList_get_elem_at(diverging, it));
    }
  }
  node_ptr previous = InfiniteTraceIter_get_sexp(iter, kStatePart);
  node_ptr init =
      ExprMgr_and(em, or_true(em, SexpFsm_get_invar(fsm)), or_true(em, SexpFsm_get_init(fsm)));
  // The first state is tested before the transition relation is asserted, since only the invariant
  // and the initial condition apply to it.
  bool good = check(self, ExprMgr_and(em, init, previous)) != 0;
  BroxEnc_assert_expr(enc, transition_relation(self));
  // This second point lets check drop a step's formula while the relation beneath it stays.
  BroxEnc_push_backtrack_point(enc);
  // Runs up to and including the transition into the first loop step: with the loopback at step 2,
  // the moves 1 to 2 and 2 to 3. Without a loop it goes on to the last step.
  while (good && !InfiniteTraceIter_is_end(iter) && !InfiniteTraceIter_is_first_loop_step(iter)) {
    InfiniteTraceIter_next(iter, eval);
    // Going past the last step is no transition, so it is neither counted nor checked.
    if (InfiniteTraceIter_is_end(iter)) break;
    ++c;
    good = check(self, step_formula(self, previous, iter)) != 0;
    previous = InfiniteTraceIter_get_sexp(iter, kStatePart);
  }
  // The second pop takes away the transition relation. The loop check asserts its negation; with
  // both present nothing would be satisfiable, and illegal moves would pass. The rigid equalities
  // remain.
  BroxEnc_pop_backtrack_point(enc);
  BroxEnc_pop_backtrack_point(enc);
  BroxEnc_push_backtrack_point(enc);
  bool ok = false;
  if (!good) {
    fprintf(out, "-- Trace execution failed!(%d steps performed).\n", c);
  } else if (InfiniteTraceIter_is_end(iter)) {
    // The trace ended without reaching a loop, so the prefix was all there was to check.
    ok = true;
  } else {
    int target = 0;
    ok = check_loop_with_index(self, &iter, &c, &target);
    if (!ok) {
      // After a failed transition in the loop, c is no longer a count but the number of the
      // failing pass, or -1 when no value could be read.
      fprintf(out,
              "-- Trace execution failed!loop iteration %d failed, transition from %d to %d.\n", c,
              target - 1, target);
    }
  }
  // The loop check takes the iterator over and leaves null; on the other paths it is still owned
  // here.
  if (iter != nullptr) InfiniteTraceIter_destroy(iter);
  BroxEnc_pop_backtrack_point(enc);
  if (ok) fprintf(out, "-- Trace execution completed succesfully(%d steps performed).\n", c);
  log(self, "CompleteInfiniteTraceExecutor: finished trace execution\n");
  if (n_steps != nullptr) *n_steps = c;
  return ok;
}

}  // namespace

CompleteTraceExecutor_ptr CompleteInfiniteTraceExecutor_create(SexpFsm_ptr fsm, BroxEnc_ptr enc) {
  auto* self = ALLOC(SMTTraceExecutor_TAG, 1);
  smt_complete_trace_executor_init(self, fsm, enc);
  // The hooks are set after the initialiser, so that nothing it sets can replace them.
  OBJECT(&self->base)->finalize = complete_finalize;
  self->base.execute_complete = complete_infinite_trace_executor_execute;
  return &self->base;
}

void CompleteInfiniteTraceExecutor_destroy(CompleteTraceExecutor_ptr self) {
  BaseTraceExecutor_destroy(self);
}

// ---------------------------------------------------------------------------
// Replacing expressions

namespace {

int visit_replace_expr(BaseNodeWalker_ptr base, node_ptr node, int visit_type) {
  auto* self = reinterpret_cast<ReplaceExprWalker_ptr>(base);
  auto& map = *self->map;
  // A node in the map is either one to replace or one already rebuilt. Skipping it handles shared
  // subexpressions once and keeps the replacement itself from being walked, so the n inside n + 1
  // is not expanded again.
  if (visit_type == BNW_BEFORE) return map.count(node) != 0 ? BNW_SKIP : BNW_CONTINUE;
  const int code = base->get_children_code(node);
  auto replaced = [&](node_ptr child) -> node_ptr {
    auto it = map.find(child);
    return it == map.end() ? child : it->second;
  };
  node_ptr left = (code & BNW_LEFT) != 0 ? replaced(car(node)) : nullptr;
  node_ptr right = (code & BNW_RIGHT) != 0 ? replaced(cdr(node)) : nullptr;
  if ((code & BNW_BOTH) == 0) {
    // A leaf without a replacement stands for itself.
    map[node] = node;
  } else {
    map[node] = NodeMgr_find_node(node_env_node_mgr(EnvObject_get_environment(ENV_OBJECT(base))),
                                  node_get_type(node), left, right);
  }
  return BNW_CONTINUE;
}

}  // namespace

void replace_expr_walker_init(ReplaceExprWalker_ptr self, KorvuEnv_ptr env) {
  base_node_walker_init(&self->base, env, "replace expr walker");
  self->map = new std::unordered_map<node_ptr, node_ptr>();
  self->base.visit = visit_replace_expr;
}

void replace_expr_walker_deinit(ReplaceExprWalker_ptr self) {
  delete self->map;
  self->map = nullptr;
  base_node_walker_deinit(&self->base);
}

// Pairs go in before the first walk: results are kept in the same map, so an expression already
// rebuilt would keep its earlier form.
void ReplaceExprWalker_set(ReplaceExprWalker_ptr self, node_ptr from, node_ptr to) {
  (*self->map)[from] = to;
}

node_ptr ReplaceExprWalker_replace(ReplaceExprWalker_ptr self, node_ptr expr) {
  if (expr == nullptr) return nullptr;
  BaseNodeWalker_walk(&self->base, expr);
  auto it = self->map->find(expr);
  return it == self->map->end() ? expr : it->second;
}

// ---------------------------------------------------------------------------
// Completing partial infinite traces

namespace {

// Puts into the result step the completion's values, except for the
// diverging symbols of the partial trace, which keep its stored values
// (their loop expressions).
void fill_trace_step(Trace_ptr partial, TraceIter partial_step, Trace_ptr completion,
                     TraceIter completion_step, Trace_ptr result, TraceIter result_step) {
  // Where the completion has a concrete value such as 7, the partial trace may have x + 1; storing
  // the 7 would pin the symbol to it in each pass of the loop.
  NodeList_ptr diverging = InfiniteTrace_diverging_symbs_of(partial);
  // Variables go in first, then the remaining sections. The masks do not overlap, so no section is
  // copied twice.
  for (TraceIteratorType mask : {TRACE_ITER_SF_VARS | TRACE_ITER_I_VARS,
                                 TRACE_ITER_ALL & ~(TRACE_ITER_SF_VARS | TRACE_ITER_I_VARS)}) {
    TraceStepIter it;
    Trace_step_iter(&it, completion, completion_step, mask);
    node_ptr symbol, value;
    while (Trace_step_iter_fetch(&it, &symbol, &value)) {
      if (diverging != nullptr && NodeList_belongs_to(diverging, symbol)) {
        value = Trace_step_get_value(partial, partial_step, symbol);
      }
      if (value != nullptr) Trace_step_put_value(result, result_step, symbol, value);
    }
  }
}

// A plain trace of the model read from the solver's model for times 0 to k.
Trace_ptr model_segment(const BaseTraceExecutor_ptr self, NodeList_ptr language, int k) {
  // With k transitions the segment has k + 1 steps; for k = 0 it is the starting state alone.
  Trace_ptr segment =
      Trace_create(SexpFsm_get_symb_table(smt(self)->sexp_fsm), "Complete Partial Infinite Trace",
                   TRACE_TYPE_EXECUTION, language, true);
  Trace_freeze(segment);
  return Brox_fill_trace_from_brox_model(smt(self)->brox, k, segment);
}

// The infinite trace of the completion's steps with the partial trace's
// diverging symbols and loopback marks.
Trace_ptr infinite_completion(Trace_ptr partial, Trace_ptr completion) {
  Trace_ptr result = InfiniteTrace_create(
      Trace_get_symb_table(completion), "SMT Infinite completion", TRACE_TYPE_EXECUTION,
      Trace_get_symbols(completion), InfiniteTrace_diverging_symbs_of(partial),
      Trace_is_volatile(partial), false);
  for (size_t i = 0; i < completion->rigid_keys.size(); ++i) {
    Trace_rigidfunctions_put_value(result, completion->rigid_keys[i], completion->rigid_values[i]);
  }
  TraceIter p = Trace_first_iter(partial);
  TraceIter r = Trace_first_iter(result);
  for (TraceIter c = Trace_first_iter(completion); !TraceIter_is_end(c);
       c = TraceIter_get_next(c)) {
    // The new trace already has its first step, so appending begins with the second.
    if (c != Trace_first_iter(completion)) r = Trace_append_step(result);
    // Both traces are walked in parallel, so a loopback mark at step 2 of the partial trace lands
    // on step 2 of the result.
    if (!TraceIter_is_end(p) && Trace_step_is_loopback(partial, p)) {
      Trace_step_force_loopback(result, r);
    }
    fill_trace_step(partial, p, completion, c, result, r);
    if (!TraceIter_is_end(p)) p = TraceIter_get_next(p);
  }
  return result;
}

Trace_ptr partial_infinite_trace_executor_execute(const PartialTraceExecutor_ptr self,
                                                  const Trace_ptr trace, NodeList_ptr language,
                                                  int* n_steps) {
  // Unlike the complete executor, this keeps the formulas of successive times asserted together,
  // so that the solver picks a value left open at one step with the later steps in view. Returns
  // null when there is no completion.
  ExprMgr_ptr em = exprs_of(self);
  BroxEnc_ptr enc = smt(self)->brox;
  SexpFsm_ptr fsm = smt(self)->sexp_fsm;
  InfiniteTraceEval_ptr eval = evaluator_of(self);
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  const bool restart = self->restart;
  BroxEnc_reset_assertions(enc);
  BroxEnc_assert_expr(enc, rigid_part(self, trace));
  BroxEnc_push_backtrack_point(enc);
  log(self, "PartialInfiniteTraceExecutor: trace prefix check\n");

  InfiniteTraceIter_ptr iter = InfiniteTraceEval_first_iter(eval, trace);
  node_ptr init =
      ExprMgr_and(em, or_true(em, SexpFsm_get_invar(fsm)), or_true(em, SexpFsm_get_init(fsm)));
  BroxEnc_assert_expr(
      enc, BroxBmc_untimed_expr_to_time(
               em, ExprMgr_and(em, init, InfiniteTraceIter_get_sexp(iter, kStatePart)), 0));
  int sat = BroxEnc_solve(enc);
  if (sat == 0) {
    fputs("Error: starting state is not initial state\n", BaseTraceExecutor_get_error_stream(self));
  }
  Trace_ptr completion = nullptr;
  int k = 0;
  int transitions = 0;
  // The first segment becomes the completion and later ones are joined to it. False reports that
  // no segment was made.
  auto append = [&](Trace_ptr segment) {
    if (segment == nullptr) return false;
    if (completion == nullptr) {
      completion = segment;
    } else {
      Trace_concat(completion, &segment);
    }
    return true;
  };
  bool found = false;
  while (sat != 0) {
    TraceIter step = InfiniteTraceIter_get_step(iter);
    // The end is tested before moving: on a trace with a loop the iterator would wrap around, and
    // the unrolling would not stop here.
    if (TraceIter_is_end(TraceIter_get_next(step))) {
      // With k at 0 and a completion present, the last step was a restart point and is already in
      // it. A trace of one step also has k at 0 but no completion, so it still needs its segment.
      found = (k == 0 && completion != nullptr) || append(model_segment(self, language, k));
      break;
    }
    InfiniteTraceIter_next(iter, eval);
    node_ptr move =
        ExprMgr_and(em,
                    ExprMgr_and(em, InfiniteTraceIter_get_sexp(iter, kInputPart),
                                InfiniteTraceIter_get_sexp(iter, kCombinatorialPart)),
                    ExprMgr_and(em, next_of(self, InfiniteTraceIter_get_sexp(iter, kStatePart)),
                                transition_relation(self)));
    // At time k the formula links k to k + 1: the move from step 1 to step 2 has k = 0.
    BroxEnc_assert_expr(enc, BroxBmc_untimed_expr_to_time(em, move, k));
    sat = BroxEnc_solve(enc);
    // A transition that fails is counted too.
    ++transitions;
    if (sat == 0) break;
    ++k;
    // A complete state leaves no choice open, so later steps cannot affect earlier ones. The steps
    // so far are read off and dropped, and this state becomes time 0. If step 3 is complete, the
    // segment covers times 0 to 2, and step 4 then stands at time 1.
    if (restart &&
        partial_trace_executor_is_complete_state(self, trace, InfiniteTraceIter_get_step(iter))) {
      // The segment is read before the pop below drops the assertions behind the model.
      if (!append(model_segment(self, language, k))) break;
      BroxEnc_pop_backtrack_point(enc);
      BroxEnc_push_backtrack_point(enc);
      BroxEnc_assert_expr(
          enc, BroxBmc_untimed_expr_to_time(em, InfiniteTraceIter_get_sexp(iter, kStatePart), 0));
      k = 0;
    }
  }
  InfiniteTraceIter_destroy(iter);
  Trace_ptr result = nullptr;
  if (found) result = infinite_completion(trace, completion);
  // The result has steps of its own, so the completion is released whether or not a result was
  // made.
  if (completion != nullptr) Trace_destroy(completion);
  if (n_steps != nullptr) *n_steps = transitions;
  if (result != nullptr) {
    // The loop of the completion must hold in every pass.
    InfiniteTraceIter_ptr walk = InfiniteTraceEval_first_iter(eval, result);
    // The unrolling went through the stored steps once. A new iterator is brought to the first
    // loop step, where the symbolic check has to start.
    while (!InfiniteTraceIter_is_end(walk) && !InfiniteTraceIter_is_first_loop_step(walk)) {
      InfiniteTraceIter_next(walk, eval);
    }
    if (InfiniteTraceIter_is_end(walk)) {
      InfiniteTraceIter_destroy(walk);
    } else {
      // Drops what is left of the unrolling, which would narrow the solver's search for a failing
      // pass and could hide one. The rigid equalities stay.
      BroxEnc_pop_backtrack_point(enc);
      BroxEnc_push_backtrack_point(enc);
      // The walk is taken over by the check, so it is not destroyed here. A completion that fails
      // in some pass is given up as a whole.
      if (!check_loop_with_index(self, &walk, nullptr, nullptr)) {
        Trace_destroy(result);
        result = nullptr;
      }
    }
  }
  BroxEnc_pop_backtrack_point(enc);
  fputs(result != nullptr ? "-- Trace was succesfully completed.\n"
                          : "-- Trace could not be completed.\n",
        out);
  log(self, "PartialInfiniteTraceExecutor: finished trace completion\n");
  return result;
}

}  // namespace

// With `restart` the unrolling begins anew at complete states; without it, one unrolling spans the
// whole trace.
PartialTraceExecutor_ptr PartialInfiniteTraceExecutor_create(SexpFsm_ptr fsm, BroxEnc_ptr enc,
                                                             bool restart) {
  auto* self = ALLOC(SMTTraceExecutor_TAG, 1);
  smt_partial_trace_executor_init(self, fsm, enc, restart);
  OBJECT(&self->base)->finalize = partial_finalize;
  self->base.execute_partial = partial_infinite_trace_executor_execute;
  return &self->base;
}

void PartialInfiniteTraceExecutor_destroy(PartialTraceExecutor_ptr self) {
  BaseTraceExecutor_destroy(self);
}
