/*
 * Shrinks the reachable states by BDD fixpoints to a set that can support fair runs, then turns
 * such a set into a concrete lasso. Both parts start from the same constrained initial set and
 * transition relation. The second expects the nonempty result of the first, because its search for
 * a cycle relies on how that set was pruned. Closures and path search are built from one-step
 * images and preimages, and since BDDs are canonical, a fixpoint is detected by comparing
 * pointers.
 */
#include "korvu/core/ltl/ltlCompassion.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/mc/BddRef.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/node/node_env.h"

namespace {

DDMgr_ptr dd_of(BddEnc_ptr enc) {
  return BddEnc_get_dd_manager(enc);
}

using B = BddRef;

// Current-state and input variables, abstracted by images.
bdd_ptr current_cube(BddEnc_ptr enc) {
  DDMgr_ptr dd = dd_of(enc);
  B s(dd, BddEnc_get_state_vars_cube(enc));
  B i(dd, BddEnc_get_input_vars_cube(enc));
  return bdd_and(dd, s.get(), i.get());
}

bdd_ptr next_cube(BddEnc_ptr enc) {
  DDMgr_ptr dd = dd_of(enc);
  B s(dd, BddEnc_get_next_state_vars_cube(enc));
  B i(dd, BddEnc_get_input_vars_cube(enc));
  return bdd_and(dd, s.get(), i.get());
}

// x is over current-state variables; abstracting them leaves the targets in next-state variables,
// so the result is renamed before it can feed another step.
bdd_ptr image(BddEnc_ptr enc, bdd_ptr x, bdd_ptr r) {
  DDMgr_ptr dd = dd_of(enc);
  B cube(dd, current_cube(enc));
  B next(dd, bdd_and_abstract(dd, r, x, cube.get()));
  return BddEnc_next_state_var_to_state_var(enc, next.get());
}

bdd_ptr preimage(BddEnc_ptr enc, bdd_ptr x, bdd_ptr r) {
  DDMgr_ptr dd = dd_of(enc);
  B nx(dd, BddEnc_state_var_to_next_state_var(enc, x));
  B cube(dd, next_cube(enc));
  return bdd_and_abstract(dd, r, nx.get(), cube.get());
}

// Both references belong to the receiver, which must wrap or free them, as the struct has no
// destructor.
struct Start {
  bdd_ptr init;
  bdd_ptr rel;
};

Start start_of(BddFsm_ptr fsm, BddEnc_ptr enc) {
  DDMgr_ptr dd = dd_of(enc);
  B c(dd, BddFsm_get_state_constraints(fsm));
  B init(dd, BddFsm_get_init(fsm));
  B trans(dd, BddFsm_get_monolithic_trans_bdd(fsm));
  // The constraints bind both ends of a step, so no transition enters or leaves a state that
  // violates them.
  B cn(dd, BddEnc_state_var_to_next_state_var(enc, c.get()));
  B r1(dd, bdd_and(dd, trans.get(), c.get()));
  return Start{bdd_and(dd, init.get(), c.get()), bdd_and(dd, r1.get(), cn.get())};
}

void vlog(BddEnc_ptr enc, const char* text) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  OptsHandler_ptr opts = node_env_options(env);
  if (get_verbose_level(opts) > 0) {
    Logger_log(node_env_logger(env), "%s\n", text);
  }
}

// Shortest states from `from` to `to` along r, in execution order. An
// unreachable target gives the empty path.
std::vector<bdd_ptr> path(BddEnc_ptr enc, bdd_ptr from, bdd_ptr to, bdd_ptr r) {
  DDMgr_ptr dd = dd_of(enc);
  std::vector<bdd_ptr> out;
  // The search starts one step before the target, so a path has at least one transition even when
  // from and to overlap. Closing a cycle from a state back to itself depends on this.
  B layer(dd, preimage(enc, to, r));
  B seen(dd, bdd_dup(layer.get()));
  for (;;) {
    B meet(dd, bdd_and(dd, from, layer.get()));
    if (!bdd_is_false(dd, meet.get())) break;
    B next(dd, preimage(enc, layer.get(), r));
    B grown(dd, bdd_or(dd, seen.get(), next.get()));
    if (grown.get() == seen.get()) return out;
    seen.reset(grown.release());
    layer.reset(next.release());
  }
  B first(dd, bdd_and(dd, from, layer.get()));
  bdd_ptr x = BddEnc_pick_one_state(enc, first.get());
  out.push_back(x);
  for (;;) {
    B img(dd, image(enc, x, r));
    B hit(dd, bdd_and(dd, img.get(), to));
    if (!bdd_is_false(dd, hit.get())) {
      out.push_back(BddEnc_pick_one_state(enc, hit.get()));
      return out;
    }
    // Finds the fewest steps from a successor of x to the target, so each pick moves one step
    // nearer. For A to B to C with target C, A is picked first, its image {B} meets the preimage
    // {B}, and the next image hits C. The inner loop ends because x was chosen among states that
    // reach the target.
    B m(dd, preimage(enc, to, r));
    for (;;) {
      B meet(dd, bdd_and(dd, img.get(), m.get()));
      if (!bdd_is_false(dd, meet.get())) {
        x = BddEnc_pick_one_state(enc, meet.get());
        out.push_back(x);
        break;
      }
      m.reset(preimage(enc, m.get(), r));
    }
  }
}

}  // namespace

// The closure includes the given states themselves. The argument order is the reverse of that of
// predecessors, and both arguments have the same type, so a swap would still compile.
bdd_ptr successors(BddEnc_ptr enc, bdd_ptr states, bdd_ptr r) {
  DDMgr_ptr dd = dd_of(enc);
  B z(dd, bdd_dup(states));
  if (bdd_is_false(dd, states)) return z.release();
  for (;;) {
    B img(dd, image(enc, z.get(), r));
    bdd_ptr grown = bdd_or(dd, z.get(), img.get());
    const bool same = grown == z.get();
    z.reset(grown);
    if (same) return z.release();
  }
}

bdd_ptr predecessors(BddEnc_ptr enc, bdd_ptr r, bdd_ptr states) {
  DDMgr_ptr dd = dd_of(enc);
  B z(dd, bdd_dup(states));
  if (bdd_is_false(dd, states)) return z.release();
  for (;;) {
    B pre(dd, preimage(enc, z.get(), r));
    bdd_ptr grown = bdd_or(dd, z.get(), pre.get());
    const bool same = grown == z.get();
    z.reset(grown);
    if (same) return z.release();
  }
}

bdd_ptr feasible(BddFsm_ptr fsm, BddEnc_ptr enc) {
  DDMgr_ptr dd = dd_of(enc);
  vlog(enc, "checking feasability...");
  Start s = start_of(fsm, enc);
  B init(dd, s.init);
  B r(dd, s.rel);
  B fresh(dd, successors(enc, init.get(), r.get()));
  B old(dd, bdd_false(dd));
  JusticeList_ptr justice = BddFsm_get_justice(fsm);
  CompassionList_ptr compassion = BddFsm_get_compassion(fsm);
  // Cuts steps into discarded states, so closures started inside fresh stay inside it. Without
  // this the set could grow again and the outer loop might not end.
  auto restrict_r = [&] {
    B nx(dd, BddEnc_state_var_to_next_state_var(enc, fresh.get()));
    r.reset(bdd_and(dd, r.get(), nx.get()));
  };
  while (fresh.get() != old.get()) {
    old.reset(bdd_dup(fresh.get()));
    for (FairnessListIterator_ptr it = FairnessList_begin(FAIRNESS_LIST(justice));
         !FairnessListIterator_is_end(it); it = FairnessListIterator_next(it)) {
      vlog(enc, "evaluating justice constraint");
      B p(dd, JusticeList_get_p(justice, it));
      B pn(dd, bdd_and(dd, p.get(), fresh.get()));
      // Keeps what a p state in the set can reach; with no p state left, the set becomes empty.
      fresh.reset(successors(enc, pn.get(), r.get()));
      restrict_r();
    }
    for (FairnessListIterator_ptr it = FairnessList_begin(FAIRNESS_LIST(compassion));
         !FairnessListIterator_is_end(it); it = FairnessListIterator_next(it)) {
      vlog(enc, "evaluating compassion constraint");
      B p(dd, CompassionList_get_p(compassion, it));
      B q(dd, CompassionList_get_q(compassion, it));
      B np(dd, bdd_not(dd, p.get()));
      // A state without p stays unconditionally; one with p survives only if a q state in the set
      // leads to it.
      B keep(dd, bdd_and(dd, fresh.get(), np.get()));
      B qn(dd, bdd_and(dd, q.get(), fresh.get()));
      B succ(dd, successors(enc, qn.get(), r.get()));
      fresh.reset(bdd_or(dd, keep.get(), succ.get()));
      restrict_r();
    }
    // Drops states with no predecessor in the set. With steps 1 to 2, 2 to 3 and 3 to 3, {1, 2, 3}
    // becomes {2, 3}, then {3}.
    for (;;) {
      B img(dd, image(enc, fresh.get(), r.get()));
      bdd_ptr kept = bdd_and(dd, fresh.get(), img.get());
      const bool same = kept == fresh.get();
      fresh.reset(kept);
      if (same) break;
    }
  }
  return fresh.release();
}

node_ptr witness(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr fair) {
  DDMgr_ptr dd = dd_of(enc);
  Start st = start_of(fsm, enc);
  B init(dd, st.init);
  B r(dd, st.rel);
  B rf(dd, bdd_and(dd, r.get(), fair));
  B s(dd, BddEnc_pick_one_state(enc, fair));
  B succ(dd, successors(enc, s.get(), rf.get()));
  B pred(dd, predecessors(enc, rf.get(), s.get()));
  // A state in pred but not in succ reaches s without a way back, so it lies in an earlier
  // component. Moving there repeatedly must end, at a component with nothing upstream, and the
  // pruning in feasible ensures that this one holds a cycle and a p state for each justice
  // constraint.
  for (;;) {
    B ns(dd, bdd_not(dd, succ.get()));
    B outside(dd, bdd_and(dd, pred.get(), ns.get()));
    if (bdd_is_false(dd, outside.get())) break;
    s.reset(BddEnc_pick_one_state(enc, outside.get()));
    succ.reset(successors(enc, s.get(), rf.get()));
    pred.reset(predecessors(enc, rf.get(), s.get()));
  }
  B a(dd, bdd_and(dd, succ.get(), pred.get()));
  B an(dd, BddEnc_state_var_to_next_state_var(enc, a.get()));
  B ra1(dd, bdd_and(dd, rf.get(), a.get()));
  B ra(dd, bdd_and(dd, ra1.get(), an.get()));

  std::vector<bdd_ptr> states;  // owned
  bool entry_found = false;
  {
    // Tested before calling path, which would force at least one step.
    B meet(dd, bdd_and(dd, init.get(), a.get()));
    if (!bdd_is_false(dd, meet.get())) {
      states.push_back(BddEnc_pick_one_state(enc, meet.get()));
      entry_found = true;
    }
  }
  if (!entry_found) states = path(enc, init.get(), a.get(), r.get());
  bdd_ptr entry = bdd_dup(states.back());
  std::vector<bdd_ptr> cycle{bdd_dup(entry)};
  auto cycle_meets = [&](bdd_ptr set) {
    for (bdd_ptr c : cycle) {
      if (bdd_intersected(dd, c, set)) return true;
    }
    return false;
  };
  auto extend = [&](bdd_ptr target) {
    std::vector<bdd_ptr> seg = path(enc, cycle.back(), target, ra.get());
    if (seg.empty()) return;
    // The segment begins with the state the cycle already ends in, so that copy is released and
    // skipped.
    bdd_free(dd, seg.front());
    cycle.insert(cycle.end(), seg.begin() + 1, seg.end());
  };
  JusticeList_ptr justice = BddFsm_get_justice(fsm);
  for (FairnessListIterator_ptr it = FairnessList_begin(FAIRNESS_LIST(justice));
       !FairnessListIterator_is_end(it); it = FairnessListIterator_next(it)) {
    vlog(enc, "evaluating ");
    B p(dd, JusticeList_get_p(justice, it));
    if (cycle_meets(p.get())) continue;
    B target(dd, bdd_and(dd, a.get(), p.get()));
    extend(target.get());
  }
  CompassionList_ptr compassion = BddFsm_get_compassion(fsm);
  for (FairnessListIterator_ptr it = FairnessList_begin(FAIRNESS_LIST(compassion));
       !FairnessListIterator_is_end(it); it = FairnessListIterator_next(it)) {
    B p(dd, CompassionList_get_p(compassion, it));
    B q(dd, CompassionList_get_q(compassion, it));
    B ap(dd, bdd_and(dd, a.get(), p.get()));
    // If p holds nowhere in the component, a cycle inside it meets the constraint without visiting
    // q.
    if (cycle_meets(q.get()) || bdd_is_false(dd, ap.get())) continue;
    B target(dd, bdd_and(dd, a.get(), q.get()));
    extend(target.get());
  }
  extend(entry);
  bdd_free(dd, entry);
  // The prefix already ends with the entry state, so the cycle's own copy is dropped: i, e joined
  // with e, x, e gives i, e, x, e.
  bdd_free(dd, cycle.front());
  states.insert(states.end(), cycle.begin() + 1, cycle.end());

  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr list = nullptr;  // built newest first, then reversed
  for (size_t k = 0; k < states.size(); ++k) {
    if (k > 0) {
      B ins(dd, BddFsm_states_to_states_get_inputs(fsm, states[k - 1], states[k]));
      list = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(BddEnc_pick_one_input(enc, ins.get())),
                          list);
    }
    // The list takes over the state and input references as cast pointers, so its consumer must
    // release them. Four states give seven cells.
    list = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(states[k]), list);
  }
  return reverse(list);
}
