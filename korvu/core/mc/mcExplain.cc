// Witnesses of existential CTL operators, used as counterexamples of the
// universal ones.

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/mc/BddRef.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// Handles shared by the witness builders, passed by reference; nothing in it is released by the
// struct.
struct Ctx {
  BddFsm_ptr fsm;
  BddEnc_ptr enc;
  DDMgr_ptr dd;
  KorvuEnv_ptr env;
  OptsHandler_ptr opts;
  NodeMgr_ptr nodes;
};

Ctx ctx_of(BddFsm_ptr fsm, BddEnc_ptr enc) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  return Ctx{
      fsm, enc, BddEnc_get_dd_manager(enc), env, node_env_options(env), node_env_node_mgr(env)};
}

using B = BddRef;

bdd_ptr first(node_ptr path) {
  // Path cells store a BDD in the car slot. The pointer is borrowed and dies when the cell is
  // narrowed or dropped.
  return reinterpret_cast<bdd_ptr>(car(path));
}

// Puts an owned BDD in front of the path.
node_ptr push(const Ctx& c, bdd_ptr b, node_ptr path) {
  return NodeMgr_cons(c.nodes, reinterpret_cast<node_ptr>(b), path);
}

// Replaces the BDD of the first cell, taking the new reference.
void narrow_first(const Ctx& c, node_ptr path, bdd_ptr b) {
  // The old reference is released even if b is the same BDD, because b arrives with a reference of
  // its own. Pointers taken from first(path) before this call must not be used afterwards.
  bdd_free(c.dd, first(path));
  setcar(path, reinterpret_cast<node_ptr>(b));
}

// Frees the cells from `from` up to (not including) `tail`.
void drop_until(const Ctx& c, node_ptr from, node_ptr tail) {
  while (from != nullptr && from != tail) {
    // Read before the cell is freed. The tail and what lies behind it stay untouched, which lets
    // callers abandon an extension and keep the path they were given.
    node_ptr next = cdr(from);
    bdd_free(c.dd, first(from));
    NodeMgr_free_node(c.nodes, from);
    from = next;
  }
}

bdd_ptr fair_target(const Ctx& c, bdd_ptr g) {
  // Without the option the target is taken as it stands. A new reference is returned in both
  // cases, so callers free it uniformly.
  if (!opt_use_fair_states(c.opts)) return bdd_dup(g);
  B fair(c.dd, BddFsm_get_fair_states(c.fsm));
  return bdd_and(c.dd, g, fair.get());
}

bdd_ptr one_input(const Ctx& c, bdd_ptr from, bdd_ptr to) {
  // Callers pass states joined by a transition, which leaves at least one input to pick.
  B inputs(c.dd, BddFsm_states_to_states_get_inputs(c.fsm, from, to));
  return BddEnc_pick_one_input(c.enc, inputs.get());
}

node_ptr not_(const Ctx& c, node_ptr n) {
  return ExprMgr_not(wff_env_expr_mgr(c.env), n);
}

node_ptr mk(const Ctx& c, int kind, node_ptr l, node_ptr r = nullptr) {
  // Formula nodes come from find_node and are not freed here, unlike path cells, which are fresh
  // conses that get modified and released.
  return NodeMgr_find_node(c.nodes, kind, l, r);
}

// The number of steps (state-input pairs) from the path's head back to the
// given tail; -1 when the tail is not on the path.
int steps_back(node_ptr from, node_ptr tail) {
  int cells = 0;
  for (node_ptr p = from; p != nullptr; p = cdr(p), ++cells) {
    // A path of s2, i2, s1, i1, s0 searched for the cell of s0 gives four cells, hence two steps.
    // The head itself gives 0.
    if (p == tail) return cells / 2;
  }
  return -1;
}

void log_iteration(const Ctx& c, const char* fmt, int iteration, bdd_ptr states) {
  if (get_verbose_level(c.opts) <= 1) return;
  Logger_log(node_env_logger(c.env), fmt, iteration, BddEnc_count_states_of_bdd(c.enc, states),
             bdd_size(c.dd, states));
}

void log_search(const Ctx& c) {
  if (get_verbose_level(c.opts) <= 1) return;
  ErrorMgr_ptr errmgr = node_env_error_mgr(c.env);
  Logger_nlog(node_env_logger(c.env), node_env_wff_printer(c.env),
              "searching (counter)example for %N\n", ErrorMgr_get_the_node(errmgr));
}

// Puts the set of states `to` in front of the path, with the inputs that
// lead to it from the path's first set.
node_ptr push_step(const Ctx& c, node_ptr path, bdd_ptr to) {
  // The inputs must be computed from the current first set before the new cells go in front of it.
  // The cells may hold whole sets, which narrow_back later reduces to single choices.
  bdd_ptr inputs = BddFsm_states_to_states_get_inputs(c.fsm, first(path), to);
  return push(c, bdd_dup(to), push(c, inputs, path));
}

// Walks back from the head of a path whose cells hold sets of states and
// inputs down to `tail`, making every cell a single state or input: each
// older state is a predecessor, under the cell's inputs, of the newer one
// picked before it, within the older set and `within` (null for no
// restriction; `within_until` ends the restriction at that cell).
void narrow_back(const Ctx& c, node_ptr head, node_ptr tail, bdd_ptr within, node_ptr within_until,
                 const char* who) {
  // The head must already hold a single state, since the rest of the walk picks predecessors of
  // it.
  bdd_ptr cur = first(head);
  bool restricted = within != nullptr;
  for (node_ptr cell = head; cell != tail;) {
    // Tested before the step back, so the cell at within_until was still restricted when it was
    // picked, and the states older than it are not.
    if (cell == within_until) restricted = false;
    mc_explain_debug_check_not_empty_state(c.fsm, c.enc, cur, who);
    node_ptr input_cell = cdr(cell);
    node_ptr older = cdr(input_cell);
    // The image uses the input set stored in the cell, so that the chosen predecessor agrees with
    // the step recorded when the sets were built.
    B pre(c.dd, BddFsm_get_constrained_backward_image(c.fsm, cur, first(input_cell)));
    B there(c.dd, bdd_and(c.dd, pre.get(), first(older)));
    if (restricted) there.reset(bdd_and(c.dd, there.get(), within));
    bdd_ptr prev = BddEnc_pick_one_state(c.enc, there.get());
    // The input is chosen again for this exact pair of states, as the stored set covered steps
    // between whole sets.
    narrow_first(c, input_cell, one_input(c, prev, cur));
    narrow_first(c, older, prev);
    // The older cell owns prev now, so the pointer remains valid for the next round.
    cur = prev;
    cell = older;
  }
}

}  // namespace

void mc_explain_debug_check_not_empty_state(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr state,
                                            const char* name) {
  Ctx c = ctx_of(fsm, enc);
  // With the reachable-states option the test is whether state meets the reachable set. Without
  // it, only an empty state fails.
  B x(c.dd, bdd_dup(state));
  if (opt_use_reachable_states(c.opts)) {
    B reach(c.dd, BddFsm_get_reachable_states(fsm));
    x.reset(bdd_and(c.dd, state, reach.get()));
  }
  if (!bdd_is_false(c.dd, x.get())) return;
  StreamMgr_ptr streams = node_env_streams(c.env);
  FILE* err = StreamMgr_get_error_stream(streams);
  fprintf(err, "Error: The following state is not reachable:\n");
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  SymbTableIter iter;
  SymbTable_gen_iter(st, &iter, STT_ALL);
  NodeList_ptr symbols = SymbTable_iter_to_list(st, iter);
  // Before raising the error, prints the state over the full symbol list to the error stream.
  BddEnc_print_bdd_begin(enc, symbols, false);
  BddEnc_print_bdd(enc, state, nullptr, err, nullptr);
  BddEnc_print_bdd_end(enc);
  NodeList_destroy(symbols);
  ErrorMgr_internal_error(node_env_error_mgr(c.env), "%s: state not reachable", name);
}

// Extends the path by one step into a fair f state, or returns null and leaves the path as it was.
// The result is the new head, with the old path as its tail.
node_ptr ex_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f) {
  if (path == nullptr) return nullptr;
  Ctx c = ctx_of(fsm, enc);
  B img(c.dd, BddFsm_get_forward_image(fsm, first(path)));
  B in_f(c.dd, bdd_and(c.dd, img.get(), f));
  B target(c.dd, fair_target(c, in_f.get()));
  if (bdd_is_false(c.dd, target.get())) return nullptr;
  bdd_ptr t = BddEnc_pick_one_state(enc, target.get());
  // Chosen after the target, because the input has to lead to that very state.
  bdd_ptr i = one_input(c, first(path), t);
  return push(c, t, push(c, i, path));
}

// Builds a shortest path from the first set through f to a g state. On success the first cell has
// been narrowed to the single state where the path starts, so it may begin as a set, as
// ebu_explain relies on.
node_ptr eu_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g) {
  if (path == nullptr) return nullptr;
  Ctx c = ctx_of(fsm, enc);
  B goal(c.dd, fair_target(c, g));
  B here(c.dd, bdd_and(c.dd, first(path), goal.get()));
  // A goal state in the first set needs no step: the same head is returned, narrowed, and f is not
  // required there.
  if (!bdd_is_false(c.dd, here.get())) {
    narrow_first(c, path, BddEnc_pick_one_state(enc, here.get()));
    return path;
  }
  // Breadth-first layers through f; each layer holds only new states, so
  // walking back picks one state per layer.
  std::vector<bdd_ptr> layers;
  // The layers are raw references, so this has to run on each return below.
  auto release = [&] {
    for (bdd_ptr b : layers) bdd_free(c.dd, b);
  };
  // Layer 0 holds the start states that satisfy f. If there are none, no step may be taken and
  // there is no witness.
  layers.push_back(bdd_and(c.dd, first(path), f));
  if (bdd_is_false(c.dd, layers[0])) {
    release();
    return nullptr;
  }
  B visited(c.dd, bdd_dup(layers[0]));
  for (int iteration = 0;; ++iteration) {
    if (get_verbose_level(c.opts) > 1) {
      Logger_log(node_env_logger(c.env), "eu_explain: iteration %d: states = %g, BDD nodes = %d\n",
                 iteration, BddEnc_count_states_of_bdd(enc, visited.get()),
                 bdd_size(c.dd, visited.get()));
    }
    // Expands the newest layer only. For s0, s1, s2 with the goal at s2, the layers are {s0} and
    // {s1}, and the hit comes from the image of {s1}.
    B img(c.dd, BddFsm_get_forward_image(fsm, layers.back()));
    B hit(c.dd, bdd_and(c.dd, img.get(), goal.get()));
    if (!bdd_is_false(c.dd, hit.get())) {
      std::vector<bdd_ptr> cells;  // oldest last, as in the path
      bdd_ptr cur = BddEnc_pick_one_state(enc, hit.get());
      cells.push_back(cur);
      // Walks from the goal back to layer 0, picking a predecessor of the state chosen last. The
      // layer's states had the goal or the next layer in their image, so the intersection is not
      // empty.
      for (int k = static_cast<int>(layers.size()) - 1; k >= 0; --k) {
        B pre(c.dd, BddFsm_get_backward_image(fsm, cur));
        B there(c.dd, bdd_and(c.dd, pre.get(), layers[k]));
        bdd_ptr prev = BddEnc_pick_one_state(enc, there.get());
        cells.push_back(one_input(c, prev, cur));
        cells.push_back(prev);
        cur = prev;
      }
      // The oldest picked state is the narrowed first state of the path.
      narrow_first(c, path, cells.back());
      // The first cell has taken over this reference, so it must leave the vector and not be
      // pushed a second time.
      cells.pop_back();
      node_ptr result = path;
      // cells runs from newest to oldest, so it is pushed in reverse to leave the goal state at
      // the head.
      for (auto it = cells.rbegin(); it != cells.rend(); ++it) result = push(c, *it, result);
      release();
      return result;
    }
    B fresh(c.dd, bdd_and(c.dd, img.get(), f));
    B not_visited(c.dd, bdd_not(c.dd, visited.get()));
    // Keeping only unseen states makes the layers disjoint and guarantees an end: the visited set
    // grows until the goal is hit or nothing new remains.
    bdd_ptr frontier = bdd_and(c.dd, fresh.get(), not_visited.get());
    if (bdd_is_false(c.dd, frontier)) {
      bdd_free(c.dd, frontier);
      release();
      return nullptr;
    }
    visited.reset(bdd_or(c.dd, visited.get(), frontier));
    layers.push_back(frontier);
  }
}

node_ptr eu_si_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g_si,
                       bdd_ptr target) {
  Ctx c = ctx_of(fsm, enc);
  B cube(c.dd, BddEnc_get_input_vars_cube(c.enc));
  // Quantifying the inputs away gives the states that have at least one suitable input, and these
  // are the goal of the search.
  B states(c.dd, bdd_forsome(c.dd, g_si, cube.get()));
  node_ptr p = eu_explain(c.fsm, c.enc, path, f, states.get());
  // If quantification changed nothing, g_si does not depend on inputs and reaching the state is
  // enough.
  if (p == nullptr || states.get() == g_si) return p;
  bdd_ptr x = first(p);
  B xg(c.dd, bdd_and(c.dd, x, g_si));
  // The state satisfies g_si under whatever input is taken next, so the choice of step is left to
  // the caller.
  if (xg.get() == x) return p;
  // The pairs carry the state too: pick among their inputs only.
  B state_cube(c.dd, BddEnc_get_state_frozen_vars_cube(c.enc));
  B inputs(c.dd, bdd_forsome(c.dd, xg.get(), state_cube.get()));
  bdd_ptr i = BddEnc_pick_one_input(c.enc, inputs.get());
  B img(c.dd, BddFsm_get_constrained_forward_image(c.fsm, x, i));
  B there(c.dd, bdd_and(c.dd, img.get(), target));
  // When the picked input leads to no state of target, the path is returned without the extra
  // step, and the input's reference has to be given back.
  if (bdd_is_false(c.dd, there.get())) {
    bdd_free(c.dd, i);
    return p;
  }
  bdd_ptr t = BddEnc_pick_one_state(c.enc, there.get());
  return push(c, t, push(c, i, p));
}

// Builds a lasso that stays in g: a pass visits the justice conditions in turn and then tries to
// return to the state where the pass began. If the loop cannot be closed, it moves one step on and
// starts another pass.
node_ptr eg_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr g) {
  if (path == nullptr) return nullptr;
  Ctx c = ctx_of(fsm, enc);
  B si(c.dd, eg_si(fsm, g));
  B egg(c.dd, eg(fsm, g));
  // The whole first set must satisfy EG g. Otherwise null is returned before anything is changed.
  if (!bdd_entailed(c.dd, first(path), egg.get())) return nullptr;
  B cube(c.dd, BddEnc_get_input_vars_cube(enc));
  B st(c.dd, bdd_forsome(c.dd, si.get(), cube.get()));
  B fairsi(c.dd, BddFsm_get_fair_states_inputs(fsm));
  JusticeList_ptr justice = BddFsm_get_justice(fsm);
  for (;;) {
    // An own copy of the state the loop should return to. The path's head changes during the pass,
    // and narrowing may free its BDD.
    B start(c.dd, bdd_dup(first(path)));
    for (FairnessListIterator_ptr it = FairnessList_begin(FAIRNESS_LIST(justice));
         !FairnessListIterator_is_end(it); it = FairnessListIterator_next(it)) {
      B j(c.dd, JusticeList_get_p(justice, it));
      B sij(c.dd, bdd_and(c.dd, si.get(), j.get()));
      B target(c.dd, bdd_and(c.dd, sij.get(), fairsi.get()));
      // Goes through the states of st to a fair pair where this condition holds, then takes a step
      // under a matching input, so that the condition is met on the path itself.
      node_ptr p = eu_si_explain(fsm, enc, path, st.get(), target.get(), st.get());
      // The path grows from one condition to the next and stays as it is when a search gives
      // nothing.
      if (p != nullptr) path = p;
    }
    B pre(c.dd, ex(fsm, start.get()));
    // States of EG g with a step into start: reaching one of them leaves a single step to close
    // the loop.
    B a(c.dd, bdd_and(c.dd, egg.get(), pre.get()));
    node_ptr to_pred = eu_explain(fsm, enc, path, egg.get(), a.get());
    // ex_explain returns null for a null path, so a failed search for the predecessor needs no
    // separate test here.
    node_ptr closed = ex_explain(fsm, enc, to_pred, start.get());
    if (closed != nullptr) return closed;
    // Drops the attempt to close the loop but keeps the cells up to path, which the next pass
    // continues.
    if (to_pred != nullptr) drop_until(c, to_pred, path);
    // Moving on within EG g gives the next pass another start state, for instance when the path
    // has left the component of the old one.
    path = ex_explain(fsm, enc, path, egg.get());
    if (path == nullptr) {
      ErrorMgr_internal_error(node_env_error_mgr(c.env), "eg_explain: witness_path == Nil");
    }
  }
}

// Puts `steps` further sets in front of the path: each the image of the
// current first set within `through`, kept within `into` (null: no
// restriction). A set met again repeats to the end. Null, with the cells
// added since `tail` freed, when a set comes out empty.
template <typename Log>
static node_ptr advance(const Ctx& c, node_ptr ext, node_ptr tail, int steps, bdd_ptr through,
                        bdd_ptr into, Log&& log) {
  for (int i = 0; i < steps; ++i) {
    log(i, first(ext));
    // States outside through are cut before the image, so a step leaves only from states that
    // satisfy it.
    B from(c.dd, through != nullptr ? bdd_and(c.dd, first(ext), through) : bdd_dup(first(ext)));
    B next(c.dd, BddFsm_get_forward_image(c.fsm, from.get()));
    if (into != nullptr) next.reset(bdd_and(c.dd, next.get(), into));
    if (bdd_is_false(c.dd, next.get())) {
      drop_until(c, ext, tail);
      return nullptr;
    }
    // Compared before push_step changes the head. If the image equals the current set, later
    // images equal it too.
    const bool same = next.get() == first(ext);
    ext = push_step(c, ext, next.get());
    if (same) {
      // The cells are still added, because the path must have exactly the requested number of
      // steps. With steps = 5 and a repeat found at i = 1, this adds the three steps left.
      for (int k = i + 1; k < steps; ++k) ext = push_step(c, ext, next.get());
      break;
    }
  }
  return ext;
}

node_ptr ebu_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g, int inf,
                     int sup) {
  // An empty window has no witness.
  if (path == nullptr || sup < inf || inf < 0) return nullptr;
  Ctx c = ctx_of(fsm, enc);
  log_search(c);
  // The first `inf` steps go through f, as sets of states.
  node_ptr ext = advance(c, path, path, inf, f, nullptr, [&](int i, bdd_ptr s) {
    log_iteration(c, "ebu: iteration %d: states = %g, BDD nodes = %d\n", i + 1, s);
  });
  // advance has already freed its cells, and the caller's path is intact.
  if (ext == nullptr) return nullptr;
  // Starts from the set of states reachable in exactly inf steps and may narrow that set's cell to
  // the one state where the search begins.
  node_ptr result = eu_explain(fsm, enc, ext, f, g);
  if (result != nullptr) {
    // The number of steps taken inside the window. With inf = 2 and sup = 5, up to 3 are allowed.
    // As the search finds a shortest path, a larger k means that no fitting witness exists.
    const int k = steps_back(result, ext);
    if (k < 0) {
      ErrorMgr_internal_error(node_env_error_mgr(c.env),
                              "ebu_explain: cannot get back to witness_path");
    }
    if (sup - inf >= k) {
      // The cells between path and ext still hold sets. They are now reduced to one concrete run
      // that leads to the state chosen at ext, with the states before it in f.
      narrow_back(c, ext, path, f, nullptr, "ebu_explain");
      return result;
    }
  }
  // Either the finished but too long path or the bare prefix is released, down to the caller's
  // cell.
  drop_until(c, result != nullptr ? result : ext, path);
  return nullptr;
}

node_ptr ebg_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr g, int inf, int sup) {
  // An empty window holds vacuously: there is no path to show.
  if (path == nullptr || sup < inf || inf < 0) return nullptr;
  Ctx c = ctx_of(fsm, enc);
  log_search(c);
  // Any `inf` steps first.
  node_ptr ext = advance(c, path, path, inf, nullptr, nullptr, [&](int j, bdd_ptr s) {
    log_iteration(c, "ebg: iteration %d: states = %g, BDD nodes = %d\n", j + 1, s);
  });
  // Nothing to release, as advance dropped the cells back to path.
  if (ext == nullptr) return nullptr;
  node_ptr window_start = ext;
  // Then g over the window, up to step `sup`.
  B goal(c.dd, fair_target(c, g));
  // Takes sup - inf steps with both ends in g. A window such as 3..3 takes none, which is why the
  // last set is checked against g separately below. The tail is still path, so a failure here also
  // drops the prefix.
  ext = advance(c, ext, path, sup - inf, goal.get(), goal.get(), [&](int i, bdd_ptr s) {
    if (get_verbose_level(c.opts) <= 1) return;
    StreamMgr_print_error(node_env_streams(c.env),
                          "ebg: iteration %d: states = %g, BDD nodes = %d\n", inf + i,
                          BddEnc_count_states_of_bdd(enc, s), bdd_size(c.dd, s));
  });
  if (ext == nullptr) return nullptr;
  B last(c.dd, bdd_and(c.dd, goal.get(), first(ext)));
  // With an empty window the state at `inf` must still satisfy g.
  if (bdd_is_false(c.dd, last.get())) {
    drop_until(c, ext, path);
    return nullptr;
  }
  // Fixing the newest state first gives narrow_back the single state it has to start from.
  narrow_first(c, ext, BddEnc_pick_one_state(enc, last.get()));
  // Cells from the window's start onwards are picked within g, and the states before it are free.
  narrow_back(c, ext, path, goal.get(), window_start, "ebg_explain");
  return ext;
}

static node_ptr explain_rec(const Ctx& c, node_ptr path, node_ptr n, node_ptr ctx);

// Continues with the subformula from the state just reached. A subformula without a witness of its
// own does not spoil the extension, which is then returned alone.
static node_ptr then_explain(const Ctx& c, node_ptr extended, node_ptr n, node_ptr ctx) {
  if (extended == nullptr) return nullptr;
  node_ptr more = explain_rec(c, extended, n, ctx);
  return more != nullptr ? more : extended;
}

node_ptr explain_eval(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula,
                      node_ptr context) {
  if (path == nullptr) return nullptr;
  Ctx c = ctx_of(fsm, enc);
  B states(c.dd, eval_ctl_spec(fsm, enc, formula, context));
  B meet(c.dd, bdd_and(c.dd, first(path), states.get()));
  if (bdd_is_false(c.dd, meet.get())) return nullptr;
  // The cell may keep a set here: the meeting states are stored without picking one.
  narrow_first(c, path, meet.release());
  return path;
}

static node_ptr explain_and(const Ctx& c, node_ptr path, node_ptr n, node_ptr ctx) {
  // Called for its side effect as well: the first cell is narrowed to states that satisfy the
  // whole conjunction. If there are none, null is returned and the path is unchanged.
  if (explain_eval(c.fsm, c.enc, path, n, ctx) == nullptr) return nullptr;
  // Each conjunct from its own copy of the first cell.
  node_ptr left_copy = push(c, bdd_dup(first(path)), cdr(path));
  // The copies share the older cells behind path, and that is why the releases below stop at
  // cdr(path).
  node_ptr right_copy = push(c, bdd_dup(first(path)), cdr(path));
  node_ptr l = explain_rec(c, left_copy, car(n), ctx);
  node_ptr r = explain_rec(c, right_copy, cdr(n), ctx);
  // Coming back with the copy itself means the conjunct held without adding steps, which does not
  // count as an extension.
  const bool l_ext = l != nullptr && l != left_copy;
  const bool r_ext = r != nullptr && r != right_copy;
  if (!l_ext && !r_ext) {
    // Both copies go, and the original cell, already narrowed, is the result.
    drop_until(c, left_copy, cdr(path));
    drop_until(c, right_copy, cdr(path));
    return path;
  }
  // A single path cannot show two branches, so the right one wins when both extend, and the left
  // serves only when the right does not.
  node_ptr keep = r_ext ? r : l;
  if (keep == r) {
    // A null result has left its copy in place, so the copy itself has to be released in that
    // case.
    drop_until(c, l != nullptr ? l : left_copy, cdr(path));
  } else {
    drop_until(c, r != nullptr ? r : right_copy, cdr(path));
  }
  if (l_ext && r_ext && get_verbose_level(c.opts) > 2) {
    Logger_nlog(node_env_logger(c.env), node_env_wff_printer(c.env),
                "Warning: Witness generation terminated at branch point.\nWarning: Branch due to "
                "a conjunction.\nWarning: %N\n(Considering only extension of the right "
                "conjunct)\n",
                n);
  }
  // The copies replace the original first cell.
  bdd_free(c.dd, first(path));
  // The caller's old head is gone after this, so it must continue from the returned path. Where
  // null is returned, nothing has been freed.
  NodeMgr_free_node(c.nodes, path);
  return keep;
}

static ExprMgr_ptr exprs(const Ctx& c) {
  return wff_env_expr_mgr(c.env);
}

static node_ptr range_node(const Ctx& c, node_ptr lower, node_ptr upper) {
  return mk(c, TWODOTS, lower, upper);
}

static void eval_range(const Ctx& c, node_ptr r, node_ptr ctx, int* inf, int* sup) {
  *inf = BddEnc_eval_num(c.enc, car(r), ctx);
  *sup = BddEnc_eval_num(c.enc, cdr(r), ctx);
}

// The universal bounded until as the negation of the ways it can fail:
// f fails before the window, or from the window's start g never comes
// within the window, or it is preceded there by a state with neither.
static node_ptr abu_as_existential(const Ctx& c, node_ptr n) {
  // For the window 2..5, before covers steps 0..1, width is 0..3 and at_window looks at step 2
  // alone.
  ExprMgr_ptr em = exprs(c);
  node_ptr f = car(car(n)), g = cdr(car(n));
  node_ptr a = car(cdr(n)), b = cdr(cdr(n));
  node_ptr zero = ExprMgr_number(em, 0);
  node_ptr width = range_node(c, zero, ExprMgr_minus(em, b, a));
  // For a window starting at 0 this range is 0..-1, which evaluates to false and has no witness,
  // as no step lies before the window.
  node_ptr before =
      mk(c, EBF, not_(c, f), range_node(c, zero, ExprMgr_minus(em, a, ExprMgr_number(em, 1))));
  node_ptr never = mk(c, EBG, not_(c, g), width);
  node_ptr blocked =
      mk(c, EBU, mk(c, EU, not_(c, g), ExprMgr_and(em, not_(c, f), not_(c, g))), width);
  // The range a..a makes EBG a plain statement about the state reached after exactly a steps.
  node_ptr at_window = mk(c, EBG, ExprMgr_or(em, never, blocked), range_node(c, a, a));
  return not_(c, ExprMgr_or(em, before, at_window));
}

// What a name stands for: a define's body or a parameter's actual value;
// constants and variables have nothing to explain.
static bool resolve_name(const Ctx& c, node_ptr* n, node_ptr* ctx) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(c.enc));
  ErrorMgr_ptr errmgr = node_env_error_mgr(c.env);
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, *n, *ctx);
  if (ResolveSymbol_is_ambiguous(rs)) {
    // Copied into a string so that the buffer can be freed before the error is raised.
    char* msg = ResolveSymbol_get_error_message(rs, node_env_wff_printer(c.env));
    std::string text = msg != nullptr ? msg : "";
    FREE(msg);
    ErrorMgr_rpterr(errmgr, "%s", text.c_str());
  }
  node_ptr name = ResolveSymbol_get_resolved_name(rs);
  // The actual parameter comes back flattened, so its context is reset; a define keeps the context
  // it was written in.
  if (ResolveSymbol_is_parameter(rs)) {
    *n = SymbTable_get_flatten_actual_parameter(st, name);
    *ctx = nullptr;
    return true;
  }
  if (ResolveSymbol_is_define(rs)) {
    *n = SymbTable_get_define_body(st, name);
    *ctx = SymbTable_get_define_context(st, name);
    return true;
  }
  if (ResolveSymbol_is_undefined(rs)) {
    // An undefined name is an error except for an array expression, which is flattened and then
    // explained in its place.
    if (node_get_type(*n) != ARRAY) ErrorMgr_error_undefined(errmgr, name);
    *n = Compile_FlattenSexp(st, *n, *ctx);
    *ctx = nullptr;
    return true;
  }
  // Tells the caller to stop, and n and ctx are unchanged.
  return false;
}

static node_ptr explain_node(const Ctx& c, node_ptr path, node_ptr n, node_ptr ctx);

static node_ptr explain_rec(const Ctx& c, node_ptr path, node_ptr n, node_ptr ctx) {
  // Lets the cases below recurse without checking for a missing operand or a failed extension.
  // Null stands for no witness, and the caller's path is still usable.
  if (n == nullptr || path == nullptr) return nullptr;
  const int saved = korvu_yylineno;
  korvu_yylineno = node_get_lineno(n);
  node_ptr r;
  try {
    r = explain_node(c, path, n, ctx);
  } catch (...) {
    korvu_yylineno = saved;
    throw;
  }
  korvu_yylineno = saved;
  return r;
}

// Existential operators build paths. Universal ones are rewritten into negated existential ones
// and explained again, so a counterexample to AG p is the witness of E[true U not p] found beneath
// the negation.
static node_ptr explain_node(const Ctx& c, node_ptr path, node_ptr n, node_ptr ctx) {
  // Evaluates an operand in the context of n, with the BDD released when the case returns.
  auto eval = [&](node_ptr f) { return B(c.dd, eval_ctl_spec(c.fsm, c.enc, f, ctx)); };
  ErrorMgr_ptr errmgr = node_env_error_mgr(c.env);
  ExprMgr_ptr em = exprs(c);
  node_ptr t = ExprMgr_true(em);
  switch (node_get_type(n)) {
    case CONTEXT:
      return explain_rec(c, path, cdr(n), car(n));
    case EU: {
      B f = eval(car(n));
      B g = eval(cdr(n));
      ErrorMgr_set_the_node(errmgr, n);
      // The path ends in a state satisfying the right operand, so the explanation goes on with
      // that operand.
      return then_explain(c, eu_explain(c.fsm, c.enc, path, f.get(), g.get()), cdr(n), ctx);
    }
    case EBU: {
      B f = eval(car(car(n)));
      B g = eval(cdr(car(n)));
      int inf, sup;
      eval_range(c, cdr(n), ctx, &inf, &sup);
      ErrorMgr_set_the_node(errmgr, n);
      return then_explain(c, ebu_explain(c.fsm, c.enc, path, f.get(), g.get(), inf, sup),
                          cdr(car(n)), ctx);
    }
    case EX: {
      B f = eval(car(n));
      return then_explain(c, ex_explain(c.fsm, c.enc, path, f.get()), car(n), ctx);
    }
    case EG: {
      B f = eval(car(n));
      ErrorMgr_set_the_node(errmgr, n);
      // Returned without explaining the operand further, as the path already ends in a closed
      // loop.
      return eg_explain(c.fsm, c.enc, path, f.get());
    }
    case EBG: {
      B f = eval(car(n));
      int inf, sup;
      eval_range(c, cdr(n), ctx, &inf, &sup);
      ErrorMgr_set_the_node(errmgr, n);
      return ebg_explain(c.fsm, c.enc, path, f.get(), inf, sup);
    }
    case AU: {
      node_ptr f = car(n), g = cdr(n);
      node_ptr both = ExprMgr_and(em, not_(c, f), not_(c, g));
      // The same two failure cases as in au, written as a formula so that the OR case can choose
      // whichever has a witness.
      node_ptr any = ExprMgr_or(em, mk(c, EU, not_(c, g), both), mk(c, EG, not_(c, g)));
      return explain_rec(c, path, not_(c, any), ctx);
    }
    case ABU:
      return explain_rec(c, path, abu_as_existential(c, n), ctx);
    case AX:
      return explain_rec(c, path, not_(c, mk(c, EX, not_(c, car(n)))), ctx);
    case EF:
      return explain_rec(c, path, mk(c, EU, t, car(n)), ctx);
    case AF:
      return explain_rec(c, path, not_(c, mk(c, EG, not_(c, car(n)))), ctx);
    case AG:
      return explain_rec(c, path, not_(c, mk(c, EU, t, not_(c, car(n)))), ctx);
    case EBF:
      // EBU expects its two operands as a pair under the first child, so true and the operand are
      // wrapped in an EU node and the window is reused.
      return explain_rec(c, path, mk(c, EBU, mk(c, EU, t, car(n)), cdr(n)), ctx);
    case ABF:
      return explain_rec(c, path, not_(c, mk(c, EBG, not_(c, car(n)), cdr(n))), ctx);
    case ABG:
      return explain_rec(c, path, not_(c, mk(c, EBF, not_(c, car(n)), cdr(n))), ctx);
    case ARRAY:
    case ATOM:
    case DOT: {
      node_ptr body = n;
      node_ptr body_ctx = ctx;
      // Constants and variables end the search here. A define or parameter is replaced by its
      // meaning, which may hold temporal operators.
      if (!resolve_name(c, &body, &body_ctx)) return nullptr;
      return explain_rec(c, path, body, body_ctx);
    }
    case IMPLIES:
    case IFF:
    case OR:
    case NOT: {
      // Polarity is not tracked: a negation passes straight to its operand, and for two operands
      // the first that yields a witness is used.
      node_ptr l = explain_rec(c, path, car(n), ctx);
      if (l != nullptr) return l;
      return node_get_type(n) == NOT ? nullptr : explain_rec(c, path, cdr(n), ctx);
    }
    case AND:
      return explain_and(c, path, n, ctx);
    default:
      return nullptr;
  }
}

node_ptr explain_and(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr conjunction,
                     node_ptr context) {
  if (path == nullptr) return nullptr;
  // Reports a missing path as null, then hands over to the conjunction code that explain_node also
  // uses.
  return explain_and(ctx_of(fsm, enc), path, conjunction, context);
}

node_ptr explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula,
                 node_ptr context) {
  // The path must hold at least its start cell. On success the result may have a new head and a
  // replaced first cell, so callers should keep the result and not their old pointer.
  return explain_rec(ctx_of(fsm, enc), path, formula, context);
}
