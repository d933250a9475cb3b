// COMPUTE properties: the length of the shortest (MIN) or longest (MAX) fair
// path from a set of start states to a set of final states.

#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/mc/BddRef.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"

namespace {

// What the distance computations share: the machine, its encoding and its
// reachable, fair and constrained states (each one owned reference).
struct Sets {
  explicit Sets(BddFsm_ptr m)
      : fsm(m),
        enc(BddFsm_get_bdd_encoding(m)),
        dd(BddEnc_get_dd_manager(enc)),
        env(EnvObject_get_environment(ENV_OBJECT(enc))),
        opts(node_env_options(env)),
        reach(dd, BddFsm_get_reachable_states(m)),
        fair(dd, BddFsm_get_fair_states(m)),
        inv(dd, BddFsm_get_state_constraints(m)) {}

  bdd_ptr and3(bdd_ptr a, bdd_ptr b, bdd_ptr c) const {
    BddRef ab(dd, bdd_and(dd, a, b));
    return bdd_and(dd, ab.get(), c);
  }

  void log_start(const char* fmt) const {
    if (get_verbose_level(opts) <= 1) return;
    ErrorMgr_ptr errmgr = node_env_error_mgr(env);
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env), fmt,
                ErrorMgr_get_the_node(errmgr));
  }

  void log_pass(int pass, bdd_ptr r) const {
    if (get_verbose_level(opts) <= 1) return;
    Logger_log(node_env_logger(env), "size of Rp%d = %g states, %d BDD nodes\n", pass,
               BddEnc_count_states_of_bdd(enc, r), bdd_size(dd, r));
  }

  void warn(const char* text) const { StreamMgr_print_error(node_env_streams(env), "%s", text); }

  // Without reachable fair states (typically a machine whose paths all end
  // in a deadlock, or whose fair states lie outside what it reaches) both
  // distances are taken without fairness, with a warning: restricted to no
  // state at all, MIN would answer infinity and MAX 0 or undefined for the
  // same start and final states. The fair states are the reachable ones
  // unless -df is given; both cases follow the same rule.
  void drop_empty_fairness() {
    if (bdd_intersected(dd, fair.get(), reach.get())) return;
    warn("Warning: fair states are empty. Check FSM totality with check_fsm.\n");
    fair.reset(bdd_true(dd));
  }

  BddFsm_ptr fsm;
  BddEnc_ptr enc;
  DDMgr_ptr dd;
  KorvuEnv_ptr env;
  OptsHandler_ptr opts;
  BddRef reach;
  BddRef fair;
  BddRef inv;
};

int eval_compute_recur(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  if (n == nullptr) ErrorMgr_internal_error(errmgr, "eval_compute_recur: n = NIL\n");
  const NodeLineScope line(node_get_lineno(n));
  switch (node_get_type(n)) {
    case CONTEXT:
      return eval_compute_recur(fsm, enc, cdr(n), car(n));
    case MINU:
    case MAXU: {
      DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
      BddRef f(dd, eval_ctl_spec(fsm, enc, car(n), context));
      BddRef g(dd, eval_ctl_spec(fsm, enc, cdr(n), context));
      ErrorMgr_set_the_node(errmgr, n);
      return node_get_type(n) == MINU ? minu(fsm, f.get(), g.get()) : maxu(fsm, f.get(), g.get());
    }
    default:
      ErrorMgr_internal_error(errmgr, "eval_compute: type = %d\n", node_get_type(n));
  }
}

}  // namespace

int minu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g) {
  Sets s(fsm);
  DDMgr_ptr dd = s.dd;
  s.drop_empty_fairness();
  BddRef start(dd, s.and3(f, s.fair.get(), s.reach.get()));
  BddRef final_states(dd, s.and3(g, s.fair.get(), s.reach.get()));
  s.log_start("minu: computing fixed point approximations for %N ...\n");
  BddRef r(dd, bdd_and(dd, start.get(), s.inv.get()));
  for (int k = 0;; ++k) {
    s.log_pass(k + 1, r.get());
    if (bdd_intersected(dd, r.get(), final_states.get())) return k;
    BddRef image(dd, BddFsm_get_forward_image(fsm, r.get()));
    BddRef fair_image(dd, bdd_and(dd, image.get(), s.fair.get()));
    bdd_ptr next = bdd_or(dd, r.get(), fair_image.get());
    const bool same = next == r.get();
    r.reset(next);
    if (same) return -1;
  }
}

int maxu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g) {
  Sets s(fsm);
  DDMgr_ptr dd = s.dd;
  s.drop_empty_fairness();
  BddRef start(dd, s.and3(f, s.inv.get(), s.reach.get()));
  start.reset(bdd_and(dd, start.get(), s.fair.get()));
  if (bdd_is_false(dd, start.get())) {
    s.warn("Warning: in COMPUTE initial state is empty\n");
    return -2;
  }
  BddRef final_states(dd, s.and3(g, s.inv.get(), s.reach.get()));
  final_states.reset(bdd_and(dd, final_states.get(), s.fair.get()));
  if (bdd_is_false(dd, final_states.get())) {
    s.warn("Warning: in COMPUTE final state is empty\n");
    return -2;
  }
  s.log_start("maxu: computing fixed point approximations for %N ...\n");
  BddRef not_g(dd, bdd_not(dd, g));
  BddRef outside(dd, s.and3(not_g.get(), s.inv.get(), s.fair.get()));
  // After k passes: the non-final states from which a path stays outside
  // the final states for k more steps.
  BddRef a(dd, s.and3(outside.get(), s.reach.get(), s.fair.get()));
  for (int k = 0;; ++k) {
    s.log_pass(k + 1, a.get());
    if (!bdd_intersected(dd, a.get(), f)) return k;
    BddRef pre(dd, BddFsm_get_backward_image(fsm, a.get()));
    BddRef kept(dd, s.and3(pre.get(), s.reach.get(), s.fair.get()));
    bdd_ptr next = bdd_and(dd, kept.get(), outside.get());
    const bool same = next == a.get();
    a.reset(next);
    if (same) return -1;
  }
}

int eval_compute(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context) {
  if (n == nullptr) {
    KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
    ErrorMgr_internal_error(node_env_error_mgr(env), "eval_compute: n = NIL\n");
  }
  return eval_compute_recur(fsm, enc, n, context);
}

void print_compute(OStream_ptr stream, Prop_ptr prop, int method) {
  OStream_printf(stream, "the result of ");
  Prop_print(prop, stream, static_cast<PropDb_PrintFmt>(method));
}

void Mc_CheckCompute(KorvuEnv_ptr env, Prop_ptr prop) {
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  mc_log_evaluating(env, prop);
  BddFsm_ptr fsm = Prop_compute_ground_bdd_fsm(env, prop);
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  bdd_free(BddEnc_get_dd_manager(enc), BddFsm_get_reachable_states(fsm));
  const int r = eval_compute(fsm, enc, Prop_get_expr_core(prop), nullptr);

  OStream_ptr out = StreamMgr_get_output_ostream(streams);
  OStream_printf(out, "-- ");
  print_compute(out, prop, get_prop_print_method(opts));
  if (r == -2) {
    OStream_printf(out, "is undefined\n");
    Prop_set_number_undefined(prop);
  } else if (r == -1) {
    OStream_printf(out, "is infinity\n");
    Prop_set_number_infinite(prop);
  } else {
    OStream_printf(out, "is %d\n", r);
    Prop_set_number(prop, r);
  }
  Prop_set_status(prop, Prop_Number);
  StreamMgr_flush_streams(streams);
}
