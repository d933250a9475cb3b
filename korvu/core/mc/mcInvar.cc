// Invariant checking by forward, backward or alternating reachability, with
// shortest counterexamples found within the cached rings.

#include <strings.h>

#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcBmc.h"
#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/mc/BddRef.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"

namespace {

// Everything one search needs, passed by const reference and owning nothing. The last two pointers
// stay null unless the strategy is BDD_BMC, and bdd_bmc_step raises an error when either is
// missing.
struct InvarCtx {
  KorvuEnv_ptr env;
  OptsHandler_ptr opts;
  Logger_ptr logger;
  BddFsm_ptr fsm;
  BddEnc_ptr enc;
  DDMgr_ptr dd;
  BeFsm_ptr be_fsm;       // bdd-bmc only
  SexpFsm_ptr bool_sexp;  // bdd-bmc only
};

// Owned BDD references released on scope exit, so that an error raised
// during the search leaks none of them.
class BddVec {
 public:
  explicit BddVec(DDMgr_ptr dd) : dd_(dd) {}
  // Each pushed reference is dropped exactly once, here or in truncate.
  ~BddVec() {
    for (bdd_ptr b : v_) bdd_free(dd_, b);
  }
  // A copy would hold the same raw pointers and free every reference a second time.
  BddVec(const BddVec&) = delete;
  BddVec& operator=(const BddVec&) = delete;
  void push(bdd_ptr b) { v_.push_back(b); }  // takes the reference
  // The result is borrowed: it stays valid only while the entry is in the list, so callers that
  // keep it longer take bdd_dup of it.
  bdd_ptr operator[](size_t i) const { return v_[i]; }
  size_t size() const { return v_.size(); }
  bdd_ptr back() const { return v_.back(); }
  // Frees from the newest end, so the surviving entries keep their indexes. A length not below the
  // current size changes nothing.
  void truncate(size_t n) {
    while (v_.size() > n) {
      bdd_free(dd_, v_.back());
      v_.pop_back();
    }
  }

 private:
  DDMgr_ptr dd_;
  std::vector<bdd_ptr> v_;
};

using Bdd = BddRef;

// The level must be strictly greater than `above`: the calls here with 1 print from verbosity 2
// upwards.
void vlog(const InvarCtx& c, int above, const char* fmt, int value = 0) {
  if (get_verbose_level(c.opts) > above) Logger_log(c.logger, fmt, value);
}

// The index of the first set of a cumulative list (oldest first) that holds
// the state, or -1.
int first_holding(const InvarCtx& c, const BddVec& sets, bdd_ptr state) {
  // Since the sets are cumulative, the first match is also the state's distance in steps from set
  // 0. With {a}, {a,b}, {a,b,c}, state b gives 1, although set 2 holds it too.
  for (size_t k = 0; k < sets.size(); ++k) {
    if (bdd_intersected(c.dd, sets[k], state)) return static_cast<int>(k);
  }
  return -1;
}

// Path from an initial state to `from`, walking the forward rings (oldest
// first, cumulative). Each picked state is placed in the first ring that
// holds it, so that its predecessor lies in the ring before: the path is as
// short as the rings allow. Newest-first list of state, input, state, ...
void complete_prefix(const InvarCtx& c, bdd_ptr from, const BddVec& rings,
                     std::vector<bdd_ptr>* path) {
  // The path owns its own reference to the starting state, because the caller releases `from`
  // separately.
  bdd_ptr cur = bdd_dup(from);
  path->push_back(cur);
  // Both 0 (the state is already in the oldest ring) and -1 (no ring holds it) end the walk. The
  // index drops on every round, since the picked state lies in rings[k - 1]. A state first held by
  // ring 3 therefore yields seven entries: four states with three inputs between them.
  for (int k = first_holding(c, rings, cur); k > 0; k = first_holding(c, rings, cur)) {
    Bdd pre(c.dd, BddFsm_get_backward_image(c.fsm, cur));
    Bdd there(c.dd, bdd_and(c.dd, pre.get(), rings[k - 1]));
    // With no predecessor in the ring before, the path is left as far as it got rather than
    // picking from an empty set.
    if (bdd_is_false(c.dd, there.get())) break;
    bdd_ptr prev = BddEnc_pick_one_state(c.enc, there.get());
    // The input is taken for the two chosen states, not for the sets they came from, so the
    // recorded step really joins them. It is pushed before `prev` because this list runs backwards
    // in time.
    Bdd inputs(c.dd, BddFsm_states_to_states_get_inputs(c.fsm, prev, cur));
    path->push_back(BddEnc_pick_one_input(c.enc, inputs.get()));
    path->push_back(prev);
    cur = prev;
  }
}

// Path from `from` to a bad state, walking the backward sets likewise.
// Oldest-first list continuing after `from`.
void complete_suffix(const InvarCtx& c, bdd_ptr from, const BddVec& sets,
                     std::vector<bdd_ptr>* path) {
  // `from` is neither duplicated nor pushed, so callers must already have it at the end of their
  // list. Set 0 holds the bad states, and reaching it ends the walk.
  bdd_ptr cur = from;
  for (int k = first_holding(c, sets, cur); k > 0; k = first_holding(c, sets, cur)) {
    Bdd img(c.dd, BddFsm_get_forward_image(c.fsm, cur));
    // Restricting the successors to the next smaller set makes each step come strictly closer to a
    // bad state, which also bounds the loop.
    Bdd there(c.dd, bdd_and(c.dd, img.get(), sets[k - 1]));
    if (bdd_is_false(c.dd, there.get())) break;
    bdd_ptr next = BddEnc_pick_one_state(c.enc, there.get());
    Bdd inputs(c.dd, BddFsm_states_to_states_get_inputs(c.fsm, cur, next));
    path->push_back(BddEnc_pick_one_input(c.enc, inputs.get()));
    path->push_back(next);
    cur = next;
  }
}

// A trace of an oldest-first state, input, state, ... list; releases the BDDs.
Trace_ptr trace_of_path(const InvarCtx& c, std::vector<bdd_ptr>& ordered, NodeList_ptr symbols) {
  NodeMgr_ptr nodes = node_env_node_mgr(c.env);
  node_ptr list = nullptr;
  // Cons adds at the front, so walking the vector from its end gives an oldest-first list.
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    list = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(*it), list);
  }
  Trace_ptr trace = Mc_create_trace_from_bdd_state_input_list(
      c.enc, symbols, "AG alpha Counterexample", TRACE_TYPE_CNTEXAMPLE, list);
  free_list(nodes, list);
  // The vector still holds these pointers afterwards, but they are released, so callers must not
  // touch `ordered` again.
  for (bdd_ptr b : ordered) bdd_free(c.dd, b);
  return trace;
}

// Picks one state where both searches meet and extends it both ways. If it lies in forward ring 2
// and first appears in backward set 1, the trace has four states: two before it, itself and one
// after. `meet` must not be empty.
Trace_ptr compute_and_complete_path(const InvarCtx& c, bdd_ptr meet, const BddVec& forward,
                                    const BddVec& backward, NodeList_ptr symbols) {
  std::vector<bdd_ptr> path;  // owned references
  Bdd state(c.dd, BddEnc_pick_one_state(c.enc, meet));
  complete_prefix(c, state.get(), forward, &path);
  // Reversing the prefix puts the meeting state last, which is exactly where complete_suffix
  // expects to carry on.
  std::vector<bdd_ptr> ordered(path.rbegin(), path.rend());
  complete_suffix(c, state.get(), backward, &ordered);
  return trace_of_path(c, ordered, symbols);
}

// The BMC segment joined between a prefix from an initial state to its first
// state and a suffix from its last state to a bad state. Takes the segment.
Trace_ptr complete_bmc_path(const InvarCtx& c, Trace_ptr bmc, const BddVec& forward,
                            const BddVec& backward, NodeList_ptr symbols) {
  Bdd a(c.dd, TraceUtils_fetch_as_bdd(bmc, Trace_first_iter(bmc), TRACE_ITER_SF_VARS, c.enc));
  Bdd z(c.dd, TraceUtils_fetch_as_bdd(bmc, Trace_last_iter(bmc), TRACE_ITER_SF_VARS, c.enc));
  // The walks need a single state at each end, so one is picked from what the trace step
  // describes.
  Bdd first(c.dd, BddEnc_pick_one_state(c.enc, a.get()));
  Bdd last(c.dd, BddEnc_pick_one_state(c.enc, z.get()));
  std::vector<bdd_ptr> path;
  complete_prefix(c, first.get(), forward, &path);
  std::vector<bdd_ptr> prefix(path.rbegin(), path.rend());
  // complete_suffix leaves out its starting state, so it is put in first, with a reference of its
  // own for trace_of_path to release.
  std::vector<bdd_ptr> suffix{bdd_dup(last.get())};
  complete_suffix(c, last.get(), backward, &suffix);
  Trace_ptr head = trace_of_path(c, prefix, symbols);
  Trace_ptr tail = trace_of_path(c, suffix, symbols);
  // The order matters: the middle segment must follow the prefix before the suffix is added.
  // Everything ends up in `head`, the only trace returned.
  Trace_concat(head, &bmc);
  Trace_concat(head, &tail);
  return head;
}

// Chooses the direction of one turn. Only the two mixed strategies look at the heuristic; an
// unknown strategy or heuristic is treated as an internal error.
bool go_backward(const InvarCtx& c, int strategy, bdd_ptr fwd_reached, bdd_ptr bwd_reached,
                 int turn) {
  switch (strategy) {
    case FORWARD:
      return false;
    case BACKWARD:
      return true;
    case FORWARD_BACKWARD:
    case BDD_BMC:
      switch (opt_check_invar_fb_heuristic(c.opts)) {
        case 0:
          // Even turns go forward and odd turns backward, so turn 0 always expands the initial
          // side.
          return turn % 2 == 1;
        case 1:
          return bdd_size(c.dd, fwd_reached) <= bdd_size(c.dd, bwd_reached);
        default:
          UTIL_REACHED_INVALID_CODE();
      }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Each ring is duplicated because the BddVec frees its own references at scope exit while the
// cache goes on using the list. Rings r0, r1, r2 come out as (r2 r1 r0).
node_ptr to_newest_first_list(const InvarCtx& c, const BddVec& rings, size_t count) {
  NodeMgr_ptr nodes = node_env_node_mgr(c.env);
  node_ptr list = nullptr;
  for (size_t k = 0; k < count; ++k)
    list = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(bdd_dup(rings[k])), list);
  return list;
}

// Whether the bdd-bmc strategy keeps going with BDDs at this turn.
bool keep_bdds(const InvarCtx& c, int strategy, bdd_ptr fwd_reached, bdd_ptr bwd_reached,
               int turn) {
  // Other strategies never hand over to SAT, so the loop runs until a frontier empties or the two
  // sides meet.
  if (strategy != BDD_BMC) return true;
  int measure;
  switch (opt_check_invar_bddbmc_heuristic(c.opts)) {
    case 0:
      // With a threshold of 10, turns 0 to 9 use BDDs and the test at turn 10 hands over. A
      // threshold of 0 hands over at once.
      measure = turn;
      break;
    case 1:
      // Here the threshold bounds the combined node count of both reached sets, so the hand-over
      // comes when the BDDs grow large, whatever the turn.
      measure = bdd_size(c.dd, fwd_reached) + bdd_size(c.dd, bwd_reached);
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  return measure < opt_check_invar_bddbmc_heuristic_threshold(c.opts);
}

// There is no direct conversion here: the BDD is first turned into an expression, then that
// expression into the Boolean form of the SAT encoding.
be_ptr be_of_bdd(const InvarCtx& c, bdd_ptr b) {
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(c.be_fsm);
  return Bmc_Conv_Bexp2Be(be_enc, BddEnc_bdd_to_expr(c.enc, b));
}

// Hands the rest of the search over to SAT: paths from the forward frontier
// into the backward frontier through states neither search has visited.
void bdd_bmc_step(const InvarCtx& c, Prop_ptr prop, const BddVec& forward, const BddVec& backward,
                  bdd_ptr frontier, bdd_ptr bfrontier, NodeList_ptr symbols, Trace_ptr* trace) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(c.env);
  if (c.be_fsm == nullptr || c.bool_sexp == nullptr) {
    ErrorMgr_rpterr(errmgr, "Error in BMC check!");
  }
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(c.be_fsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  const size_t nf = forward.size(), nb = backward.size();
  // The rings are cumulative, so the second one holds every state visited
  // before the frontier.
  be_ptr lf = nf >= 3 ? be_of_bdd(c, forward[nf - 2]) : Be_Falsity(be);
  // A side with fewer than three sets contributes false, which excludes nothing once negated.
  be_ptr lb = nb >= 3 ? be_of_bdd(c, backward[nb - 2]) : Be_Falsity(be);
  be_ptr inv = Be_And(be, Be_And(be, Be_Not(be, lf), Be_Not(be, lb)), BeFsm_get_invar(c.be_fsm));
  // The SAT search starts at the forward frontier instead of the model's initial states, since
  // shorter paths have been covered by the rings.
  be_ptr init = Be_And(be, inv, be_of_bdd(c, frontier));
  // A temporary machine with the original transitions but narrowed initial states and invariant.
  // It is used only for the call below and destroyed on both the normal and the throwing way out.
  BeFsm_ptr tmp =
      BeFsm_create(be_enc, init, inv, BeFsm_get_trans(c.be_fsm), BeFsm_get_fairness_list(c.be_fsm));
  NodeMgr_ptr nodes = node_env_node_mgr(c.env);
  // The property given to SAT is "not in the backward frontier", so a violation of it is a path
  // that links the two searches, and a proof means no such link exists.
  node_ptr target = Wff2Nnf(c.env, Wff_make_not(nodes, BddEnc_bdd_to_expr(c.enc, bfrontier)));
  Trace_ptr bmc = nullptr;
  int result;
  const char* alg = get_bmc_invar_alg(c.opts);
  try {
    // The algorithm name is matched without regard to case. A null or unknown name prints the
    // valid ones and then goes through the error case below.
    if (alg != nullptr && strcasecmp(alg, "classic") == 0) {
      result = Bmc_induction_algorithm(c.env, tmp, target, &bmc, symbols);
    } else if (alg != nullptr && strcasecmp(alg, "een-sorensson") == 0) {
      result = Bmc_een_sorensson_algorithm_without_dump(c.env, tmp, c.bool_sexp, target,
                                                        get_bmc_pb_length(c.opts), false, &bmc);
    } else {
      StreamMgr_ptr streams = node_env_streams(c.env);
      StreamMgr_print_error(streams, "'%s' is an invalid algorithm for BDD-BMC approach.\n",
                            alg != nullptr ? alg : "");
      StreamMgr_print_error(streams, "Valid names are '%s' and '%s'.\n", "classic",
                            "een-sorensson");
      result = BMC_INVAR_ERROR;
    }
  } catch (...) {
    BeFsm_destroy(tmp);
    throw;
  }
  BeFsm_destroy(tmp);
  const bool counterexamples = opt_counter_examples(c.opts);
  switch (result) {
    case BMC_INVAR_TRUE:
      Prop_set_status(prop, Prop_True);
      break;
    case BMC_INVAR_FALSE:
      Prop_set_status(prop, Prop_False);
      if (counterexamples && bmc != nullptr) {
        *trace = complete_bmc_path(c, bmc, forward, backward, symbols);
        // Ownership has moved into the joined trace, so the pointer is cleared to keep the final
        // cleanup from destroying it.
        bmc = nullptr;
      }
      break;
    case BMC_INVAR_UNKNOWN:
      // The failed induction step is shown as the reason for no verdict.
      Prop_set_status(prop, Prop_Unchecked);
      if (counterexamples && bmc != nullptr) {
        *trace = bmc;
        bmc = nullptr;
      }
      break;
    case BMC_INVAR_ERROR:
      // The trace is released before the report because the error is raised out of this function
      // and the cleanup at the end is not reached.
      if (bmc != nullptr) Trace_destroy(bmc);
      ErrorMgr_rpterr(errmgr, "Error in BMC check!");
      break;
    default:
      if (bmc != nullptr) Trace_destroy(bmc);
      ErrorMgr_rpterr(errmgr, "Unexpected result in BMC check!");
  }
  // Reached with a trace still in hand when counterexamples are off or the verdict needs none.
  if (bmc != nullptr) Trace_destroy(bmc);
}

// The search; sets the status and, with counterexamples on, the trace.
void check_forward_backward(const InvarCtx& c, Prop_ptr prop, int strategy, NodeList_ptr symbols,
                            Trace_ptr* trace) {
  const bool counterexamples = opt_counter_examples(c.opts);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(c.enc));
  Bdd p(c.dd, BddEnc_expr_to_bdd(c.enc, Prop_get_flattened_expr(prop, st), nullptr));
  Bdd inv(c.dd, BddFsm_get_state_constraints(c.fsm));
  Bdd init(c.dd, BddFsm_get_init(c.fsm));
  // Initial states are cut down to those meeting the state constraints, as are the bad states
  // below, so a constraint-breaking state never counts as a bug.
  Bdd init_inv(c.dd, bdd_and(c.dd, init.get(), inv.get()));

  bdd_ptr* cached = nullptr;
  int n = 0;
  const bool complete = BddFsm_get_cached_reachable_states(c.fsm, &cached, &n);
  BddVec forward(c.dd);  // cumulative rings, oldest first
  Bdd frontier(c.dd, nullptr);
  int i;
  if (n == 0 || cached == nullptr) {
    n = 0;
    // The ring list and the frontier each own a reference to the same set.
    forward.push(bdd_dup(init_inv.get()));
    frontier.reset(bdd_dup(init_inv.get()));
    i = 0;
    vlog(c, 1, "No cached information found.\n");
    vlog(c, 1, "Size of initial forward frontier states: %d bdd nodes\n",
         bdd_size(c.dd, frontier.get()));
  } else {
    for (int k = 0; k < n; ++k) forward.push(bdd_dup(cached[k]));
    // The rings are cumulative, so the newest states are the last ring minus the one before it. A
    // single cached ring is its own frontier.
    Bdd before(c.dd, n > 1 ? bdd_not(c.dd, forward[n - 2]) : bdd_true(c.dd));
    frontier.reset(bdd_and(c.dd, forward.back(), before.get()));
    // `i` is the index of the newest forward ring. Comparing it with n - 1 later tells whether
    // this run went beyond the cache.
    i = n - 1;
    vlog(c, 1, "Cached information found\n");
    vlog(c, 1, "Size of current forward frontier states: %d bdd nodes\n",
         bdd_size(c.dd, frontier.get()));
    vlog(c, 1, "Cached diameter: %d\n", n);
  }

  BddVec backward(c.dd);
  Bdd not_p(c.dd, bdd_not(c.dd, p.get()));
  // Backward set 0: states that break the property and meet the constraints. If it is empty, the
  // main loop returns true on its first test.
  backward.push(bdd_and(c.dd, not_p.get(), inv.get()));
  Bdd bfrontier(c.dd, bdd_dup(backward[0]));
  int bug_diameter = 0;
  vlog(c, 1, "Size of bad states: %d bdd nodes\n", bdd_size(c.dd, backward[0]));
  Bdd meet(c.dd, bdd_and(c.dd, backward[0], forward.back()));

  if (!bdd_is_false(c.dd, meet.get())) {
    vlog(c, 1, "Bug found in initial state or in cached states\n");
    // The last cached ring may be many steps deep, so the initial states are tested separately: a
    // hit there is a counterexample of one state.
    Bdd bad_init(c.dd, bdd_and(c.dd, init_inv.get(), backward[0]));
    if (!bdd_is_false(c.dd, bad_init.get())) {
      vlog(c, 1, "Bug found in initial state, terminating analysis.\n");
      BddVec first(c.dd);
      first.push(bdd_dup(init_inv.get()));
      if (counterexamples)
        *trace = compute_and_complete_path(c, bad_init.get(), first, backward, symbols);
      // With nothing cached, the initial ring is stored as an incomplete result, so that a later
      // check can start from it.
      if (n == 0)
        BddFsm_update_cached_reachable_states(c.fsm, to_newest_first_list(c, first, 1), 1, false);
    } else {
      vlog(c, 1, "The bug is not in the initial state.\n");
      if (counterexamples) {
        vlog(c, 1, "Starting the binary search to fin the shortest counterexample.\n");
        // The search keeps ring `lo` free of bad states and ring `hi` touching them. That holds at
        // the start because the initial states were just cleared and the last ring meets the bad
        // set.
        int lo = 0, hi = n - 1, k = hi;
        for (;;) {
          k = hi - lo < 2 ? hi : (hi + lo) / 2;
          const bool buggy = bdd_intersected(c.dd, forward[k], backward[0]);
          // Stops at the first ring that touches a bad state. With six rings and ring 3 the first
          // bad one, k is 2 (not buggy, so lo = 2), then (5 + 2) / 2 = 3, which is buggy while
          // ring 2 is not.
          if (buggy && (k == 0 || !bdd_intersected(c.dd, forward[k - 1], backward[0]))) break;
          if (buggy)
            hi = k;
          else
            lo = k;
        }
        vlog(c, 1, "Found that state %d is safe and state %d is buggy.\n", k - 1);
        // Keeps rings 0 to k, so the bad state chosen next lies in the newest ring that is left.
        forward.truncate(static_cast<size_t>(k) + 1);
        Bdd last_bad(c.dd, bdd_and(c.dd, forward[k], backward[0]));
        *trace = compute_and_complete_path(c, last_bad.get(), forward, backward, symbols);
      }
    }
    Prop_set_status(prop, Prop_False);
    return;
  }
  // A complete cache holds every reachable state, and the test above found none of them bad, so no
  // search is needed.
  if (complete && n > 0) {
    vlog(c, 1, "Cached analysis is complete, and there is no intersection with buggy states.\n");
    Prop_set_status(prop, Prop_True);
    return;
  }

  vlog(c, 1, "Starting forward-backward reachability analysis.\n");
  for (int turn = 0;; ++turn) {
    if (bdd_is_false(c.dd, bfrontier.get()) || bdd_is_false(c.dd, frontier.get()) ||
        !bdd_is_false(c.dd, meet.get())) {
      // The meeting test comes before the verdict of true, because a frontier may run empty in the
      // same turn in which the two sides meet.
      if (!bdd_is_false(c.dd, meet.get())) {
        Prop_set_status(prop, Prop_False);
        if (counterexamples)
          *trace = compute_and_complete_path(c, meet.get(), forward, backward, symbols);
      } else {
        // One side has nothing new to add and the sides do not meet, so no path from an initial
        // state to a bad one exists. Either side's fixpoint is enough.
        Prop_set_status(prop, Prop_True);
      }
      // Writes the cache only if it was empty or a forward step has lengthened it. With four
      // cached rings `i` starts at 3, and one forward step makes it 4, which is more than n - 1.
      if (i > n - 1 || n == 0) {
        // Only an empty forward frontier makes the rings the complete reachable set; a proof by
        // the backward side leaves them marked incomplete.
        const bool done = bdd_is_false(c.dd, frontier.get());
        BddFsm_update_cached_reachable_states(c.fsm,
                                              to_newest_first_list(c, forward, forward.size()),
                                              static_cast<int>(forward.size()), done);
      }
      return;
    }
    vlog(c, 1, "Begin of turn %d.\n", turn);
    // Tested before the turn's image is computed, so the rings and frontiers handed to SAT belong
    // together.
    if (!keep_bdds(c, strategy, forward.back(), backward.back(), turn)) {
      bdd_bmc_step(c, prop, forward, backward, frontier.get(), bfrontier.get(), symbols, trace);
      if (i > n - 1 || n == 0) {
        BddFsm_update_cached_reachable_states(c.fsm,
                                              to_newest_first_list(c, forward, forward.size()),
                                              static_cast<int>(forward.size()), false);
      }
      return;
    }
    if (go_backward(c, strategy, forward.back(), backward.back(), turn)) {
      Bdd pre(c.dd, BddFsm_get_backward_image(c.fsm, bfrontier.get()));
      bdd_ptr grown = bdd_or(c.dd, backward.back(), pre.get());
      // The complement must be taken before `grown` is pushed, since back() then returns the new
      // set and the frontier would always be empty.
      Bdd old(c.dd, bdd_not(c.dd, backward.back()));
      bfrontier.reset(bdd_and(c.dd, grown, old.get()));
      // The list now owns `grown`; the uses after this line borrow it.
      backward.push(grown);
      meet.reset(bdd_and(c.dd, grown, forward.back()));
      ++bug_diameter;
      vlog(c, 1, "Performed backward step.\n");
      vlog(c, 1, "New bug diameter: %d.\n", bug_diameter);
      vlog(c, 1, "New bug frontier size: %d.\n", bdd_size(c.dd, bfrontier.get()));
    } else {
      Bdd img(c.dd, BddFsm_get_forward_image(c.fsm, frontier.get()));
      bdd_ptr grown = bdd_or(c.dd, forward.back(), img.get());
      Bdd old(c.dd, bdd_not(c.dd, forward.back()));
      frontier.reset(bdd_and(c.dd, grown, old.get()));
      forward.push(grown);
      // Testing the new states alone is enough: the older rings were already found disjoint from
      // this same backward set.
      meet.reset(bdd_and(c.dd, backward.back(), frontier.get()));
      ++i;
      vlog(c, 1, "Performed forward step.\n");
      vlog(c, 1, "New diameter: %d.\n", i);
      vlog(c, 1, "New frontier size: %d.\n", bdd_size(c.dd, frontier.get()));
    }
  }
}

// The Boolean expression machine for the SAT side of bdd-bmc; a model that is
// Boolean already serves as its own.
SexpFsm_ptr bool_sexp_of(KorvuEnv_ptr env, Prop_ptr prop) {
  // The property's own Boolean machine comes first, then the environment's, and last the
  // property's scalar machine.
  if (Prop_get_bool_sexp_fsm(prop) != nullptr) return SEXP_FSM(Prop_get_bool_sexp_fsm(prop));
  if (KorvuEnv_has_value(env, ENV_BOOL_FSM)) return fsm_env_bool_fsm(env);
  return Prop_get_scalar_sexp_fsm(prop);
}

void print_result(KorvuEnv_ptr env, Prop_ptr prop) {
  StreamMgr_ptr streams = node_env_streams(env);
  OStream_ptr out = StreamMgr_get_output_ostream(streams);
  OptsHandler_ptr opts = node_env_options(env);
  const int method = get_prop_print_method(opts);
  TraceMgr_ptr tmgr = trace_env_trace_mgr(env);
  auto show_trace = [&] {
    OStream_printf(out, "-- as demonstrated by the following execution sequence\n");
    OStream_flush(out);
    // Prop_get_trace holds the trace index plus one, so that 0 can mean no trace; the subtraction
    // restores the manager's index.
    TraceMgr_execute_plugin(tmgr, nullptr, -1, Prop_get_trace(prop) - 1);
  };
  switch (Prop_get_status(prop)) {
    case Prop_False:
      OStream_printf(out, "-- ");
      print_invar(out, prop, method);
      OStream_printf(out, " is false\n");
      if (opt_counter_examples(opts)) {
        if (Prop_get_trace(prop) > 0) {
          show_trace();
        } else {
          // This is printed, for example, when the verdict came from a reachable set without
          // rings, where no path can be walked.
          OStream_printf(
              out, "-- Cannot build counter-example. Layers informations are not available\n");
        }
      }
      break;
    case Prop_True:
      OStream_printf(out, "-- ");
      print_invar(out, prop, method);
      OStream_printf(out, " is true\n");
      break;
    case Prop_Unchecked:
      if (Prop_get_trace(prop) > 0) {
        OStream_printf(out, "-- cannot prove the ");
        print_invar(out, prop, method);
        OStream_printf(out, " is true or false : the induction fails\n");
        if (opt_counter_examples(opts)) show_trace();
        break;
      }
      [[fallthrough]];
    default:
      ErrorMgr_rpterr(node_env_error_mgr(env), "Unknown property state!");
  }
  OStream_flush(out);
}

}  // namespace

void print_invar(OStream_ptr stream, Prop_ptr prop, int method) {
  OStream_printf(stream, "invariant ");
  Prop_print(prop, stream, static_cast<PropDb_PrintFmt>(method));
}

int Mc_CheckInvar(KorvuEnv_ptr env, Prop_ptr prop) {
  return Mc_CheckInvar_With_Strategy(env, prop, opt_check_invar_strategy(node_env_options(env)),
                                     nullptr, false);
}

// Picks the symbols shown in traces, then runs the check. The machine they come from is, in order,
// the one reduced by cone of influence if that option is on, the property's own, and the
// environment's.
int Mc_CheckInvar_With_Strategy(KorvuEnv_ptr env, Prop_ptr prop, int strategy, Trace_ptr* trace,
                                bool silent) {
  SexpFsm_ptr sexp = nullptr;
  if (opt_cone_of_influence(node_env_options(env))) sexp = Prop_compute_ground_sexp_fsm(env, prop);
  if (sexp == nullptr) sexp = Prop_get_scalar_sexp_fsm(prop);
  if (sexp == nullptr) sexp = fsm_env_sexp_fsm(env);
  return Mc_CheckInvar_With_Strategy_And_Symbols(env, prop, strategy, trace, silent,
                                                 SexpFsm_get_symbols_list(sexp));
}

// Leaves the verdict on `prop`. A trace goes to the caller through `trace_out`, who then owns it,
// or is registered with the trace manager when `trace_out` is null. Without a trace `*trace_out`
// is not written, so callers should set it to null first.
int Mc_CheckInvar_With_Strategy_And_Symbols(KorvuEnv_ptr env, Prop_ptr prop, int strategy,
                                            Trace_ptr* trace_out, bool silent,
                                            NodeList_ptr symbols) {
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  if (get_verbose_level(opts) > 0) {
    Logger_log(logger, "evaluating ");
    Logger_nlog(logger, node_env_wff_printer(env), "invariant %N\n", Prop_get_expr(prop));
  }
  BddFsm_ptr fsm = Prop_compute_ground_bdd_fsm(env, prop);
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  InvarCtx c{env, opts, logger, fsm, enc, BddEnc_get_dd_manager(enc), nullptr, nullptr};
  const bool bdd_bmc = strategy == BDD_BMC;
  // The SAT-side machines are built only for the strategy that uses them.
  if (bdd_bmc) {
    c.be_fsm = Prop_compute_ground_be_fsm(env, prop);
    c.bool_sexp = bool_sexp_of(env, prop);
  }

  bdd_ptr* rings = nullptr;
  int n = 0;
  const bool complete = BddFsm_get_cached_reachable_states(fsm, &rings, &n);
  Trace_ptr trace = nullptr;
  if (BddFsm_has_cached_reachable_states(fsm) && !complete && n == 0) {
    // A reachable set given from outside, without rings: the verdict only.
    Bdd reach(c.dd, BddFsm_get_reachable_states(fsm));
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
    Bdd p(c.dd, BddEnc_expr_to_bdd(enc, Prop_get_flattened_expr(prop, st), nullptr));
    // The property holds exactly when the reachable set is contained in it. No trace is built on
    // this branch.
    Prop_set_status(prop, bdd_entailed(c.dd, reach.get(), p.get()) ? Prop_True : Prop_False);
  } else if (Prop_needs_rewriting(BaseEnc_get_symb_table(BASE_ENC(enc)), prop)) {
    // Next-state and input variables are checked over monitor variables;
    // the verdict goes back to the caller's property.
    Prop_Rewriter_ptr rw = Prop_Rewriter_create(
        env, prop, 1, 0, bdd_bmc ? FSM_TYPE_BDD | FSM_TYPE_BE : FSM_TYPE_BDD, enc);
    try {
      Prop_ptr q = Prop_Rewriter_rewrite(rw);
      BddFsm_ptr qfsm = Prop_compute_ground_bdd_fsm(env, q);
      InvarCtx qc{env, opts, logger, qfsm, BddFsm_get_bdd_encoding(qfsm), c.dd, nullptr, nullptr};
      if (bdd_bmc) {
        qc.be_fsm = Prop_compute_ground_be_fsm(env, q);
        qc.bool_sexp = bool_sexp_of(env, q);
      }
      check_forward_backward(qc, q, strategy, symbols, &trace);
      Prop_Rewriter_update_original_property(rw);
    } catch (...) {
      // The update must come before the destroy, on this way out as on the normal one, because it
      // goes through the rewriter.
      Prop_Rewriter_update_original_property(rw);
      Prop_Rewriter_destroy(rw);
      throw;
    }
    Prop_Rewriter_destroy(rw);
  } else {
    check_forward_backward(c, prop, strategy, symbols, &trace);
  }
  if (opt_counter_examples(opts) && trace != nullptr) {
    if (trace_out != nullptr) {
      *trace_out = trace;
    } else {
      TraceMgr_ptr tmgr = trace_env_trace_mgr(env);
      // Set on the caller's property rather than the rewritten one, and stored plus one so that 0
      // keeps meaning no trace.
      Prop_set_trace(prop, TraceMgr_register_trace(tmgr, trace) + 1);
    }
  } else if (trace != nullptr) {
    Trace_destroy(trace);
  }
  if (!silent) print_result(env, prop);
  return 0;
}

// Checks without printing. With no place to return a trace, counterexamples are switched off for
// the call, which spares building one that nobody would receive.
int Mc_CheckInvarSilently(KorvuEnv_ptr env, Prop_ptr prop, Trace_ptr* trace) {
  OptsHandler_ptr opts = node_env_options(env);
  const bool was_set = opt_counter_examples(opts);
  if (trace == nullptr && was_set) unset_counter_examples(opts);
  // The option comes back whether the check ends normally or by an error.
  try {
    Mc_CheckInvar_With_Strategy(env, prop, opt_check_invar_strategy(opts), trace, true);
  } catch (...) {
    if (trace == nullptr && was_set) set_counter_examples(opts);
    throw;
  }
  if (trace == nullptr && was_set) set_counter_examples(opts);
  return 0;
}

// Takes a snapshot of the current options. Mc_check_invar relies on it covering the same five
// settings that apply_invar_opts writes.
void McCheckInvarOpts_init(McCheckInvarOpts* options, KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  options->strategy = opt_check_invar_strategy(opts);
  options->fb_heuristic = opt_check_invar_fb_heuristic(opts);
  options->bddbmc_heuristic = opt_check_invar_bddbmc_heuristic(opts);
  options->bddbmc_threshold = opt_check_invar_bddbmc_heuristic_threshold(opts);
  options->bmc_length = get_bmc_pb_length(opts);
}

// Uses -1 as the mark for a value not yet set, the same mark McCheckInvarOpts_is_valid looks for.
void McCheckInvarOpts_init_invalid(McCheckInvarOpts* options) {
  options->strategy = options->fb_heuristic = options->bddbmc_heuristic =
      options->bddbmc_threshold = options->bmc_length = -1;
}

// All five values must be set; a single one left at -1 makes the whole record invalid. Other
// values are not range-checked.
bool McCheckInvarOpts_is_valid(const McCheckInvarOpts* o) {
  return o->strategy != -1 && o->fb_heuristic != -1 && o->bddbmc_heuristic != -1 &&
         o->bddbmc_threshold != -1 && o->bmc_length != -1;
}

// Writes all five settings, so it serves both to install the caller's values and to restore the
// saved ones.
static void apply_invar_opts(OptsHandler_ptr opts, const McCheckInvarOpts* o) {
  set_check_invar_strategy(opts, o->strategy);
  set_check_invar_fb_heuristic(opts, o->fb_heuristic);
  set_check_invar_bddbmc_heuristic(opts, o->bddbmc_heuristic);
  set_check_invar_bddbmc_heuristic_threshold(opts, o->bddbmc_threshold);
  set_bmc_pb_length(opts, o->bmc_length);
}

// Checks one invariant, or every invariant in the database when `prop` is null, under temporary
// options. They travel through the shared option handler because Prop_verify takes only the
// property. Returns 0 on success and 1 when the protected call reports an error.
int Mc_check_invar(KorvuEnv_ptr env, Prop_ptr prop, McCheckInvarOpts* options) {
  OptsHandler_ptr opts = node_env_options(env);
  McCheckInvarOpts saved;
  // The snapshot must be taken before the new values go in, or the restore would bring back the
  // caller's.
  McCheckInvarOpts_init(&saved, env);
  apply_invar_opts(opts, options);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  bool ok = false;
  try {
    ok = ErrorMgr_protect(errmgr, [&] {
      if (prop != nullptr) {
        Prop_verify(prop);
      } else {
        PropDbAccessor_verify_all_type(prob_env_prop_db(env), Prop_Invar);
      }
    });
  } catch (...) {
    // Exceptions that get past the protected call also restore the options before moving on.
    apply_invar_opts(opts, &saved);
    throw;
  }
  apply_invar_opts(opts, &saved);
  return ok ? 0 : 1;
}

// Adapts Mc_CheckInvar to the checker table by dropping its return value; the verdict is left on
// the property.
static void check_invar_hook(KorvuEnv_ptr env, Prop_ptr prop) {
  Mc_CheckInvar(env, prop);
}

// Fills the shared checker table, replacing whatever these four entries held. It must run before a
// check is dispatched through the table.
void Mc_install_checkers() {
  Prop_checkers()->invar = check_invar_hook;
  Prop_checkers()->ctl = Mc_CheckCTLSpec;
  Prop_checkers()->ag_only = Mc_CheckAGOnlySpec;
  Prop_checkers()->compute = Mc_CheckCompute;
}
