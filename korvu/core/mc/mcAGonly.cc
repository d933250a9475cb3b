// AG-only checking: a property AG p is decided by intersecting the reachable
// states with the states violating p, which is cheaper than the general CTL
// evaluation and yields a shortest counterexample.

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/mc/BddRef.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"

namespace {

KorvuEnv_ptr env_of(BddFsm_ptr fsm) {
  return EnvObject_get_environment(ENV_OBJECT(BddFsm_get_bdd_encoding(fsm)));
}

// Releases a path list together with the BDD each cell holds.
void free_path(DDMgr_ptr dd, NodeMgr_ptr nodes, node_ptr path) {
  while (path != nullptr) {
    node_ptr next = cdr(path);
    bdd_free(dd, reinterpret_cast<bdd_ptr>(car(path)));
    NodeMgr_free_node(nodes, path);
    path = next;
  }
}

// The shapes check_AG_only takes apart: AG under contexts and conjunctions.
// The recogniser also admits Boolean combinations such as p -> AG q, which
// the reachability check cannot decide.
bool is_decomposable(node_ptr n) {
  if (n == nullptr) return false;
  switch (node_get_type(n)) {
    case CONTEXT:
      return is_decomposable(cdr(n));
    case AG:
      return true;
    case AND:
      return is_decomposable(car(n)) && is_decomposable(cdr(n));
    default:
      return false;
  }
}

}  // namespace

bool is_AG_only_formula_recur(node_ptr n, int* ag_count) {
  if (n == nullptr) return true;
  switch (node_get_type(n)) {
    case CONTEXT:
      return is_AG_only_formula_recur(cdr(n), ag_count);
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
      return is_AG_only_formula_recur(car(n), ag_count) &&
             is_AG_only_formula_recur(cdr(n), ag_count);
    case NOT:
      return is_AG_only_formula_recur(car(n), ag_count);
    case AG:
      if (++*ag_count > 1) return false;
      return is_AG_only_formula_recur(car(n), ag_count);
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case EU:
    case AU:
    case EBU:
    case ABU:
    case EBF:
    case EBG:
    case ABF:
    case ABG:
      return false;
    default:
      return true;
  }
}

node_ptr make_AG_counterexample(BddFsm_ptr fsm, bdd_ptr bad) {
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(fsm));
  int d = BddFsm_get_minimum_distance_of_states(fsm, bad);
  if (d == -1) return nullptr;
  BddRef ring(dd, BddFsm_get_reachable_states_at_distance(fsm, d));
  BddRef frontier(dd, bdd_and(dd, bad, ring.get()));
  node_ptr path = nullptr;
  try {
    for (;;) {
      bdd_ptr s = BddEnc_pick_one_state(enc, frontier.get());
      path = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(s), path);
      if (d == 0) return path;
      BddRef pre(dd, BddFsm_get_backward_image(fsm, s));
      ring.reset(BddFsm_get_reachable_states_at_distance(fsm, d - 1));
      BddRef prev(dd, bdd_and(dd, pre.get(), ring.get()));
      --d;
      BddRef inputs(dd, BddFsm_states_to_states_get_inputs(fsm, prev.get(), s));
      bdd_ptr i = BddEnc_pick_one_input(enc, inputs.get());
      path = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(i), path);
      frontier.reset(prev.release());
    }
  } catch (...) {
    free_path(dd, nodes, path);
    throw;
  }
}

bool check_AG_only(BddFsm_ptr fsm, BddEnc_ptr enc, Prop_ptr prop, node_ptr formula,
                   node_ptr context, NodeList_ptr symbols, Trace_ptr* trace) {
  if (formula == nullptr) return false;
  switch (node_get_type(formula)) {
    case AG: {
      DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
      BddRef g(dd, eval_ctl_spec(fsm, enc, car(formula), context));
      BddRef reach(dd, BddFsm_get_reachable_states(fsm));
      BddRef inv(dd, BddFsm_get_state_constraints(fsm));
      BddRef not_g(dd, bdd_not(dd, g.get()));
      BddRef bad(dd, bdd_and(dd, reach.get(), inv.get()));
      bad.reset(bdd_and(dd, bad.get(), not_g.get()));
      if (bdd_is_false(dd, bad.get())) return true;
      if (!opt_counter_examples(node_env_options(env_of(fsm)))) return false;
      node_ptr path = make_AG_counterexample(fsm, bad.get());
      NodeMgr_ptr nodes = node_env_node_mgr(env_of(fsm));
      try {
        *trace = Mc_create_trace_from_bdd_state_input_list(enc, symbols, "AG Only counterexample",
                                                           TRACE_TYPE_CNTEXAMPLE, path);
      } catch (...) {
        free_path(dd, nodes, path);
        throw;
      }
      free_path(dd, nodes, path);
      return false;
    }
    case AND:
      if (!check_AG_only(fsm, enc, prop, car(formula), context, symbols, trace)) return false;
      return check_AG_only(fsm, enc, prop, cdr(formula), context, symbols, trace);
    case CONTEXT:
      return check_AG_only(fsm, enc, prop, cdr(formula), car(formula), symbols, trace);
    default: {
      OptsHandler_ptr opts = node_env_options(env_of(fsm));
      if (get_verbose_level(opts) > 0) {
        Logger_ptr logger = node_env_logger(env_of(fsm));
        Logger_log(logger, "*** WARNING - ");
        print_spec(Logger_get_ostream(logger), prop, get_prop_print_method(opts));
        Logger_log(logger, "skipped: it is not an AG-only formula\n");
      }
      return false;
    }
  }
}

void Mc_CheckAGOnlySpec(KorvuEnv_ptr env, Prop_ptr prop) {
  StreamMgr_ptr streams = node_env_streams(env);
  mc_log_evaluating(env, prop);
  BddFsm_ptr fsm = Prop_compute_ground_bdd_fsm(env, prop);
  node_ptr f = Prop_get_expr_core(prop);
  // The formula as written decides: its core form merges AG p & AG q into
  // AG (p & q). The core form must pass too, as it is what gets checked. A
  // formula the reachability check cannot decompose (p -> AG q, AG q & r)
  // is skipped like one that is not AG-only: answering "false" for it would
  // be a verdict the check never established.
  int written_count = 0;
  int core_count = 0;
  if (!is_AG_only_formula_recur(Prop_get_expr(prop), &written_count) ||
      !is_AG_only_formula_recur(f, &core_count) || !is_decomposable(f)) {
    ErrorMgr_warning_non_ag_only_spec(node_env_error_mgr(env), prop);
    return;
  }
  SexpFsm_ptr sexp = Prop_get_scalar_sexp_fsm(prop);
  if (sexp == nullptr) sexp = fsm_env_sexp_fsm(env);
  NodeList_ptr symbols = SexpFsm_get_symbols_list(sexp);

  OStream_ptr out = StreamMgr_get_output_ostream(streams);
  OStream_printf(out, "-- ");
  print_spec(out, prop, get_prop_print_method(node_env_options(env)));
  // The machine's own encoding: the states picked for the trace must be
  // over the variables of the machine that was searched.
  Trace_ptr trace = nullptr;
  const bool holds =
      check_AG_only(fsm, BddFsm_get_bdd_encoding(fsm), prop, f, nullptr, symbols, &trace);
  OStream_printf(out, holds ? "is true\n" : "is false\n");
  Prop_set_status(prop, holds ? Prop_True : Prop_False);
  if (trace != nullptr) mc_show_counterexample(env, prop, trace);
  OStream_flush(out);
}
