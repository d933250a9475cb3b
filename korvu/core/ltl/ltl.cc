#include "korvu/core/ltl/ltl.h"

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl2smv.h"
#include "korvu/core/ltl/ltlCompassion.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"

#define LTL_SPEC_COUNTER "ltl_spec_counter"

// The option groups the forward search needs: all four.
static const unsigned kElFwdOptions = BDD_ELFWD_OPT_ALL;

void print_ltlspec(OStream_ptr stream, Prop_ptr prop, int format) {
  OStream_printf(stream, "LTL specification ");
  Prop_print(prop, stream, static_cast<PropDb_PrintFmt>(format));
}

void Ltl_spec_to_hierarchy(KorvuEnv_ptr env, node_ptr expr, node_ptr context,
                           Ltl_StructCheckLtlSpec_oreg2smv translator, SymbLayer_ptr layer,
                           FlatHierarchy_ptr hierarchy) {
  ExprMgr_ptr exprs = EXPR_MGR(KorvuEnv_get_value(env, ENV_EXPR_MANAGER));
  if (ExprMgr_is_true(exprs, expr)) return;
  // Stored offset by 2, so that a stored value is never 0 or 1.
  const uintptr_t stored =
      KorvuEnv_has_value(env, LTL_SPEC_COUNTER)
          ? reinterpret_cast<uintptr_t>(KorvuEnv_get_value(env, LTL_SPEC_COUNTER))
          : 2;
  const unsigned id = static_cast<unsigned>(stored - 2);
  KorvuEnv_set_or_replace_value(env, LTL_SPEC_COUNTER, reinterpret_cast<void*>(stored + 1));

  SymbTable_ptr st = FlatHierarchy_get_symb_table(hierarchy);
  node_ptr module = translator(st, id, expr);
  CompileFlatten_hash_module(env, module);
  OptsHandler_ptr opts = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  if (get_verbose_level(opts) > 0) {
    Logger_log(static_cast<Logger_ptr>(KorvuEnv_get_value(env, ENV_LOGGER)),
               "Flattening the generated tableau....");
  }
  FlatHierarchy_ptr tableau = Compile_FlattenHierarchy(env, st, layer, car(car(module)), context,
                                                       nullptr, false, true, nullptr);
  FlatHierarchy_mergeinto(hierarchy, tableau);
  FlatHierarchy_destroy(tableau);
}

namespace {

struct Check {
  KorvuEnv_ptr env;
  OptsHandler_ptr opts;
  Prop_ptr prop;
  BddFsm_ptr model;
  BddEnc_ptr enc;
  DDMgr_ptr dd;
  SymbTable_ptr st;
  SymbLayer_ptr layer = nullptr;
  BddFsm_ptr product = nullptr;
  bdd_ptr s0 = nullptr;
  node_ptr ctl = nullptr;
};

void remove_layer(Check& c) {
  if (c.layer == nullptr) return;
  const std::string name = SymbLayer_get_name(c.layer);
  if (BaseEnc_layer_occurs(BASE_ENC(c.enc), name.c_str())) {
    BaseEnc_remove_layer(BASE_ENC(c.enc), name.c_str());
  }
  BaseEnc_ptr bool_enc = BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(c.enc)));
  if (BaseEnc_layer_occurs(bool_enc, name.c_str())) BaseEnc_remove_layer(bool_enc, name.c_str());
  if (SymbTable_layer_class_exists(c.st, ARTIFACTS_LAYERS_CLASS)) {
    SymbTable_layer_remove_from_class(c.st, name.c_str(), ARTIFACTS_LAYERS_CLASS);
  }
  SymbTable_remove_layer(c.st, c.layer);
  c.layer = nullptr;
}

void release(Check& c) {
  if (c.s0 != nullptr) bdd_free(c.dd, c.s0);
  c.s0 = nullptr;
  if (c.product != nullptr) BddFsm_destroy(c.product);
  c.product = nullptr;
  remove_layer(c);
}

void build(Check& c) {
  FlatHierarchy_ptr hierarchy = FlatHierarchy_create(c.st);
  node_ptr f = Prop_get_expr_core(c.prop);
  node_ptr ctx = nullptr;
  if (f != nullptr && node_get_type(f) == CONTEXT) {
    ctx = car(f);
    f = cdr(f);
  }
  f = ExprMgr_not(EXPR_MGR(KorvuEnv_get_value(c.env, ENV_EXPR_MANAGER)), f);
  Ltl_StructCheckLtlSpec_oreg2smv translator =
      opt_ltl2smv_single_justice(c.opts) ? ltl2smv_single_justice : ltl2smv;
  try {
    Ltl_spec_to_hierarchy(c.env, f, ctx, translator, c.layer, hierarchy);
    const std::string name = SymbLayer_get_name(c.layer);
    BaseEnc_commit_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(c.enc))),
                         name.c_str());
    BaseEnc_commit_layer(BASE_ENC(c.enc), name.c_str());
    SexpFsm_ptr model_sexp = Prop_get_scalar_sexp_fsm(c.prop);
    if (model_sexp != nullptr) {
      Set_t vars = FlatHierarchy_get_vars(SexpFsm_get_hierarchy(model_sexp));
      for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it);
           it = Set_GetNextIter(it)) {
        FlatHierarchy_add_var(hierarchy, Set_GetMember(vars, it));
      }
    }
    SexpFsm_ptr sexp = SexpFsm_create(hierarchy, FlatHierarchy_get_vars(hierarchy));
    FsmBuilder_ptr builder =
        static_cast<FsmBuilder_ptr>(KorvuEnv_get_value(c.env, ENV_FSM_BUILDER));
    c.product = FsmBuilder_create_bdd_fsm(builder, c.enc, sexp,
                                          static_cast<TransType>(get_partition_method(c.opts)));
    BddFsm_apply_synchronous_product(c.product, c.model);
    SexpFsm_destroy(sexp);
  } catch (...) {
    FlatHierarchy_destroy(hierarchy);
    throw;
  }
  FlatHierarchy_destroy(hierarchy);
}

bool has_compassion(const Check& c) {
  return !FairnessList_is_empty(FAIRNESS_LIST(BddFsm_get_compassion(c.product)));
}

void check(Check& c) {
  if (has_compassion(c)) {
    c.s0 = feasible(c.product, c.enc);
    Prop_set_status(c.prop, bdd_is_false(c.dd, c.s0) ? Prop_True : Prop_False);
    return;
  }
  NodeMgr_ptr nodes = NODE_MGR(KorvuEnv_get_value(c.env, ENV_NODE_MGR));
  node_ptr truth = ExprMgr_true(EXPR_MGR(KorvuEnv_get_value(c.env, ENV_EXPR_MANAGER)));
  c.ctl = NodeMgr_find_node(nodes, NOT, NodeMgr_find_node(nodes, EG, truth, nullptr), nullptr);
  switch (get_oreg_justice_emptiness_bdd_algorithm(c.opts)) {
    case 0: {
      bdd_ptr sat = eval_ctl_spec(c.product, c.enc, c.ctl, nullptr);
      bdd_ptr s0 = bdd_not(c.dd, sat);
      bdd_free(c.dd, sat);
      bdd_ptr init = BddFsm_get_init(c.product);
      bdd_ptr inv = BddFsm_get_state_constraints(c.product);
      bdd_ptr fair = BddFsm_get_fair_states(c.product);
      bdd_and_accumulate(c.dd, &s0, init);
      bdd_and_accumulate(c.dd, &s0, inv);
      bdd_and_accumulate(c.dd, &s0, fair);
      bdd_free(c.dd, init);
      bdd_free(c.dd, inv);
      bdd_free(c.dd, fair);
      c.s0 = s0;
      break;
    }
    case 1:
      c.s0 = BddFsm_get_revfair_states(c.product);
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  Prop_set_status(c.prop, bdd_is_false(c.dd, c.s0) ? Prop_True : Prop_False);
}

Trace_ptr counter_example(Check& c, NodeList_ptr symbols) {
  NodeMgr_ptr nodes = NODE_MGR(KorvuEnv_get_value(c.env, ENV_NODE_MGR));
  node_ptr path;
  if (has_compassion(c)) {
    path = witness(c.product, c.enc, c.s0);
  } else {
    bdd_ptr s = BddEnc_pick_one_state(c.enc, c.s0);
    bdd_free(c.dd, c.s0);
    c.s0 = s;
    node_ptr start = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(bdd_dup(s)), nullptr);
    path = explain(c.product, c.enc, start, c.ctl, nullptr);
    if (path == nullptr) path = start;
    path = reverse(path);
  }
  // Loop points: states equal to the last one, tableau variables included.
  bdd_ptr last_state = nullptr;
  int states = 0;
  for (node_ptr l = path; l != nullptr; l = cdr(l) != nullptr ? cdr(cdr(l)) : nullptr) {
    last_state = reinterpret_cast<bdd_ptr>(car(l));
    ++states;
  }
  std::vector<int> loops;
  int position = 1;
  for (node_ptr l = path; l != nullptr; l = cdr(l) != nullptr ? cdr(cdr(l)) : nullptr, ++position) {
    if (states > 1 && position < states && reinterpret_cast<bdd_ptr>(car(l)) == last_state) {
      loops.push_back(position);
    }
  }
  bdd_ptr cube = BddEnc_get_layer_vars_cube(c.enc, c.layer, 15);
  for (node_ptr l = path; l != nullptr; l = cdr(l)) {
    bdd_ptr b = reinterpret_cast<bdd_ptr>(car(l));
    setcar(l, reinterpret_cast<node_ptr>(bdd_forsome(c.dd, b, cube)));
    bdd_free(c.dd, b);
  }
  bdd_free(c.dd, cube);
  std::string desc = std::string(Prop_get_type_as_string(c.prop)) + " Counterexample";
  Trace_ptr trace = Mc_create_trace_from_bdd_state_input_list(c.enc, symbols, desc.c_str(),
                                                              TRACE_TYPE_CNTEXAMPLE, path);
  Trace_freeze(trace);
  for (int p : loops)
    Trace_step_force_loopback(trace, Trace_ith_iter(trace, static_cast<unsigned>(p)));
  for (node_ptr l = path; l != nullptr;) {
    node_ptr next = cdr(l);
    bdd_free(c.dd, reinterpret_cast<bdd_ptr>(car(l)));
    NodeMgr_free_node(nodes, l);
    l = next;
  }
  return trace;
}

}  // namespace

static void check_ltl_spec(KorvuEnv_ptr env, Prop_ptr prop) {
  Check c;
  c.env = env;
  c.opts = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  c.prop = prop;
  c.model = Prop_compute_ground_bdd_fsm(env, prop);
  c.enc = BddFsm_get_bdd_encoding(c.model);
  c.dd = BddEnc_get_dd_manager(c.enc);
  c.st = BaseEnc_get_symb_table(BASE_ENC(c.enc));
  c.layer = SymbTable_create_layer(c.st, nullptr, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(c.st, SymbLayer_get_name(c.layer), ARTIFACTS_LAYERS_CLASS);
  StreamMgr_ptr streams = static_cast<StreamMgr_ptr>(KorvuEnv_get_value(env, ENV_STREAM_MANAGER));
  ErrorMgr_ptr errmgr = ERROR_MGR(KorvuEnv_get_value(env, ENV_ERROR_MANAGER));
  try {
    if (!ErrorMgr_protect(errmgr, [&] { build(c); })) {
      release(c);
      StreamMgr_print_error(streams, "An error occured during tableau construction.\n");
      ErrorMgr_korvu_exit(errmgr, 1);
    }
    check(c);
    OStream_ptr out = StreamMgr_get_output_ostream(streams);
    OStream_printf(out, "-- ");
    print_spec(out, prop, get_prop_print_method(c.opts));
    OStream_printf(out, Prop_get_status(prop) == Prop_True ? "is true\n" : "is false\n");
    if (Prop_get_status(prop) == Prop_False && opt_counter_examples(c.opts)) {
      SexpFsm_ptr sexp = Prop_get_scalar_sexp_fsm(prop);
      if (sexp == nullptr) sexp = static_cast<SexpFsm_ptr>(KorvuEnv_get_value(env, ENV_SEXP_FSM));
      Trace_ptr trace = counter_example(c, SexpFsm_get_symbols_list(sexp));
      OStream_printf(out, "-- as demonstrated by the following execution sequence\n");
      OStream_flush(out);
      TraceMgr_ptr tmgr = TRACE_MGR(KorvuEnv_get_value(env, ENV_TRACE_MGR));
      TraceMgr_register_trace(tmgr, trace);
      TraceMgr_execute_plugin(tmgr, nullptr, -1, -1);
      Prop_set_trace(prop, Trace_get_id(trace));
    }
    OStream_flush(out);
  } catch (...) {
    release(c);
    throw;
  }
  release(c);
}

void Ltl_CheckLtlSpec(KorvuEnv_ptr env, Prop_ptr prop) {
  OptsHandler_ptr opts = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  FlatHierarchy_ptr fh =
      static_cast<FlatHierarchy_ptr>(KorvuEnv_get_value(env, ENV_FLAT_HIERARCHY));
  const bool forward = (fh == nullptr || FlatHierarchy_get_compassion(fh) == nullptr) &&
                       get_oreg_justice_emptiness_bdd_algorithm(opts) == 1;
  void* saved = forward ? Bdd_elfwd_check_set_and_save_options(env, kElFwdOptions) : nullptr;
  // The options come back also when the check ends with an error.
  try {
    check_ltl_spec(env, prop);
  } catch (...) {
    if (forward) Bdd_elfwd_restore_options(env, kElFwdOptions, saved);
    throw;
  }
  if (forward) Bdd_elfwd_restore_options(env, kElFwdOptions, saved);
}

void Ltl_install_checker() {
  Prop_checkers()->ltl = Ltl_CheckLtlSpec;
}
