/*
 * Checks properties of a source model by translating them, running an engine on the destination
 * model and bringing verdict and trace back to the source. Control passes through function
 * pointers in the wrapper: the list call runs call_mc per property, and call_mc runs call_mc_dst,
 * which the LTL wrappers replace with their own engine. Creation returns a wrapper even when
 * set-up fails, so callers have to test SenvilMcWrapper_is_initialized before checking.
 * Translations are borrowed and must outlive the wrapper. While an engine runs, the destination
 * environment's output stream and default trace plugin are switched off and later restored.
 */
#include "senvil/core/translate/SenvilMcWrapper.h"

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/translate/SenvilHreltl2Ltl.h"
#include "senvil/core/translate/SenvilMcWrapper_private.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateMap.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "senvil/core/translate/senvilTraceUtils.h"
#include "senvil/core/utils/SenvilEnvUtils.h"
#include "senvil/core/translate/senvilTranslateUtils.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcBmcInc.h"
#include "tabri/core/quendle/quendle.h"

struct SenvilLtlBmcWrap_TAG {
  // Has to stay the first member: the code casts between this structure and the base wrapper in
  // both directions.
  SenvilMcWrapMono_TAG parent;
  int bound;
  // SENVIL_LTL_BMC selects the plain bounded check; other values select the incremental zigzag
  // one.
  int mode;
  SexpFsm_ptr product;  // owned
  // First translation of the composition, borrowed; its options decide whether the algorithm
  // applies.
  SenvilTranslateBase_ptr first;
};

struct SenvilLtlBddWrap_TAG {
  SenvilMcWrapMono_TAG parent;
};

namespace {

KorvuEnv_ptr env_of(SenvilMcWrapper_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

KorvuEnv_ptr dst_env(SenvilMcWrapper_ptr self) {
  return SenvilTranslateBase_get_dst_env(self->translation);
}

// Reports on the source environment's error stream and clears the flag. The wrapper is not freed,
// so the caller still has to destroy it.
void refuse(SenvilMcWrapper_ptr self, const char* text) {
  StreamMgr_print_error(node_env_streams(env_of(self)), "%s", text);
  self->initialized = false;
}

// Default engine hook, which stops with an internal error. It stays in place in a wrapper whose
// set-up was refused and in one made by SenvilMcWrapper_create or SenvilMcWrapMono_create, until
// something else is installed.
int call_mc_dst_abstract(SenvilMcWrapper_ptr self, Prop_ptr, SexpFsm_ptr, int*) {
  ErrorMgr_internal_error(node_env_error_mgr(env_of(self)),
                          "SenvilMcWrapper_call_mc_dst: Pure virtual method not implemented\n");
}

int call_mc(SenvilMcWrapper_ptr self, Prop_ptr prop) {
  // A property that already has a verdict is skipped and counts as success, so a list can be run
  // again without repeating work.
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  KorvuEnv_ptr src = env_of(self);
  KorvuEnv_ptr dst = dst_env(self);
  Prop_ptr dst_prop = SenvilTranslateBase_trans_prop(self->translation, prop);
  // The engine's result lines and traces are its own: detached while it
  // runs, and put back on every way out (an engine error included).
  StreamMgr_ptr streams = node_env_streams(dst);
  auto* traces = trace_env_trace_mgr(dst);
  FILE* saved_out = StreamMgr_reset_output_stream(streams);
  const int saved_plugin = TraceMgr_get_default_plugin(traces);
  // The environment value is one above the plugin index, hence the subtraction: a stored 4 selects
  // plugin 3.
  TraceMgr_set_default_plugin(
      traces,
      static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(dst, ENV_TRACE_EMPTY))) - 1);
  int bound = 0;
  int res = 1;
  auto restore = [&] {
    StreamMgr_set_output_stream(streams, saved_out);
    TraceMgr_set_default_plugin(traces, saved_plugin);
  };
  try {
    // Lives inside the try block, so it is gone before restore runs, both after a normal return
    // and after an exception.
    const SenvilHeldPoint dst_point(dst);
    res = self->call_mc_dst(
        self, dst_prop,
        static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(self->translation)), &bound);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  // Any nonzero engine result becomes 1, and the function leaves before a trace is copied or a
  // result printed.
  if (res != 0) return 1;
  // The optional hook has to run before the copy, so that what it adds to the destination trace
  // reaches the source trace.
  if (self->complete_dst_trace != nullptr) self->complete_dst_trace(self, dst_prop);
  sen_vil_trace_utils_env_copy_trace(src, dst, SenvilTranslateBase_get_map(self->translation), prop,
                                     dst_prop,
                                     SenvilTranslateBase_is_dst_abstract(self->translation));
  return sen_vil_utils_print_mc_result(src, prop, bound);
}

// Stops at the first property that fails to run and returns its code; a property found false is
// not such a failure as long as call_mc returns 0. An empty list gives 0. Going through
// self->call_mc respects a replaced method.
int call_mc_list(SenvilMcWrapper_ptr self, lsList props) {
  lsGen gen = lsStart(props);
  lsGeneric item = nullptr;
  int res = 0;
  while (res == 0 && lsNext(gen, &item, nullptr) == LS_OK)
    res = self->call_mc(self, static_cast<Prop_ptr>(item));
  lsFinish(gen);
  return res;
}

void wrapper_finalize(Object_ptr object, void*) {
  auto* self = SENVIL_MC_WRAPPER(object);
  sen_vil_mc_wrapper_deinit(self);
  FREE(self);
}

// Also serves SenvilLtlBddWrap, which adds no field to release.
void mono_finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<SenvilMcWrapMono_ptr>(object);
  sen_vil_mc_wrap_mono_deinit(self);
  FREE(self);
}

// ---- LTL by SMT bounded model checking

SenvilTranslateBase_ptr first_of(SenvilTranslateComp_ptr composition) {
  // Takes the head of the list without a test, so the composition must contain at least one
  // translation.
  return static_cast<SenvilTranslateBase_ptr>(
      Oiter_element(SenvilTranslateComp_get_trans_list_iter(composition)));
}

// Time advances infinitely often, and only a timed step lets it elapse:
// the destination model in product with that constraint.
bool build_product(SenvilLtlBmcWrap_ptr self) {
  SenvilMcWrapper_ptr base = SENVIL_MC_WRAPPER(self);
  KorvuEnv_ptr src = env_of(base);
  KorvuEnv_ptr dst = dst_env(base);
  auto* net = SENVIL_NETWORK(SenvilTranslateBase_get_src_model(base->translation));
  SenvilNetworkProcess_ptr named = nullptr;
  // The delta and event variables are looked up by process name, so an unnamed process cannot
  // serve. The constraint uses the first named process alone; bmc_wrap_create has already insisted
  // on global time before it calls this function.
  for (SenvilNetworkIter it = SenvilNetworkIter_get_first(net, SENVIL_NET_ALL);
       !SenvilNetworkIter_is_end(it) && named == nullptr; it = SenvilNetworkIter_get_next(it))
    if (SenvilNetworkProcess_get_name(SenvilNetworkIter_get_proc(it)) != nullptr)
      named = SenvilNetworkIter_get_proc(it);
  node_ptr timed = sen_vil_utils_get_time_event_value(src);
  if (named == nullptr) {
    StreamMgr_nprint_error(node_env_streams(src), node_env_wff_printer(src),
                           "The network has no named process to take the timed event %N: the "
                           "non-Zeno constraint cannot be built.\n",
                           timed);
    return false;
  }
  node_ptr name = SenvilNetworkProcess_get_name(named);
  SenvilTranslateMap_ptr map = SenvilTranslateBase_get_map(base->translation);
  node_ptr d = SenvilTranslateMap_get_dst_symbol(map, sen_vil_utils_get_delta_var(src, name));
  node_ptr e = SenvilTranslateMap_get_dst_symbol(
      map, sen_vil_utils_get_event_var_from_symbol(
               src, name, SenvilNetworkAsync_get_event_symbol(SENVIL_NETWORK_ASYNC(net))));
  node_ptr v = SenvilTranslateMap_get_dst_symbol(map, timed);
  // The constraint is written over destination symbols, so one missing image is enough to give up.
  // self->product is still null at this point.
  if (d == nullptr || e == nullptr || v == nullptr) {
    StreamMgr_print_error(node_env_streams(src),
                          "The delta, event or timed-event symbols have no image: the non-Zeno "
                          "constraint cannot be built.\n");
    return false;
  }
  auto* model = static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(base->translation));
  auto* em = wff_env_expr_mgr(dst);
  SymbTable_ptr st = SexpFsm_get_symb_table(model);
  node_ptr zero = ExprMgr_number(em, 0);
  FlatHierarchy_ptr h = FlatHierarchy_create(st);
  // The justice condition d > 0 must hold infinitely often, which rules out paths whose delta
  // stays 0 from some step on.
  FlatHierarchy_set_justice(h,
                            NodeMgr_cons(node_env_node_mgr(dst), ExprMgr_gt(em, d, zero), nullptr));
  // A step with another event and d = 2 is excluded. A timed step with d = 0 remains possible, but
  // the justice condition keeps a path from consisting of such steps for ever.
  FlatHierarchy_add_trans(h, ExprMgr_implies(em, ExprMgr_not(em, ExprMgr_equal(em, e, v, nullptr)),
                                             ExprMgr_equal(em, d, zero, nullptr)));
  // Built over the model's own variables, so the constraint brings no new ones into the product.
  SexpFsm_ptr constraint = SexpFsm_create(h, SexpFsm_get_vars(model));
  FlatHierarchy_destroy(h);
  // The product is formed on a copy because the destination model is also used without the
  // constraint: call_mc passes it to the engine hook as fsm.
  self->product = SexpFsm_copy(model);
  SexpFsm_apply_synchronous_product(self->product, constraint);
  SexpFsm_destroy(constraint);
  return true;
}

// Runs the engine on a temporary property over the product, while prop itself is given the plain
// destination model. The non-Zeno constraint thus shapes the search without becoming part of the
// model attached to prop.
int bmc_call_mc_dst(SenvilMcWrapper_ptr base, Prop_ptr prop, SexpFsm_ptr fsm, int* bound) {
  auto* self = reinterpret_cast<SenvilLtlBmcWrap_ptr>(base);
  KorvuEnv_ptr dst = dst_env(base);
  Prop_set_scalar_sexp_fsm(prop, fsm);
  Prop_ptr partial = Prop_create_partial(dst, Prop_get_expr_core(prop), Prop_get_type(prop));
  Prop_set_scalar_sexp_fsm(partial, self->product);
  int res;
  try {
    res = self->mode == SENVIL_LTL_BMC
              ? Quendle_bmc_check_ltl(dst, partial, self->bound, Bmc_Utils_GetAllLoopbacks(), -1,
                                      false, 0, nullptr)
              : Quendle_sbmc_check_zigzag_inc(dst, partial, self->bound, true, false);
  } catch (...) {
    Prop_destroy(partial);
    throw;
  }
  // Trace and status were set on the temporary property, so they have to be carried over before it
  // is destroyed; call_mc goes on to read them through prop.
  Prop_set_trace(prop, Prop_get_trace(partial));
  Prop_set_status(prop, Prop_get_status(partial));
  Prop_destroy(partial);
  *bound = self->bound;
  return res;
}

// Installed at the end of a successful bmc_wrap_create; a refused wrapper keeps the simpler
// finalizer it got earlier.
void bmc_finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<SenvilLtlBmcWrap_ptr>(object);
  if (self->product != nullptr) SexpFsm_destroy(self->product);
  sen_vil_mc_wrap_mono_deinit(reinterpret_cast<SenvilMcWrapMono_ptr>(self));
  FREE(self);
}

// ---- LTL by the BDD tableau check

int bdd_call_mc_dst(SenvilMcWrapper_ptr base, Prop_ptr prop, SexpFsm_ptr fsm, int*) {
  KorvuEnv_ptr dst = dst_env(base);
  // Both forms of the model, symbolic expressions first and then the BDD machine built from them,
  // are attached to the property before the tableau check starts.
  Prop_set_scalar_sexp_fsm(prop, fsm);
  auto* builder = fsm_env_builder(dst);
  auto* bdd = enc_env_bdd_encoder(dst);
  BddFsm_ptr bdd_fsm = FsmBuilder_create_bdd_fsm(
      builder, bdd, fsm, static_cast<TransType>(get_partition_method(node_env_options(dst))));
  Prop_set_bdd_fsm(prop, bdd_fsm);
  BddFsm_destroy(bdd_fsm);
  // The tableau is flattened and built in the destination, which has no
  // model text of its own.
  const bool own_flattener = !KorvuEnv_get_flag(dst, "flattener_initialized");
  // The flattener is started here only if the destination has none, and own_flattener makes sure
  // that one already in use is not shut down afterwards, on the error path as well.
  if (own_flattener) CompileFlatten_init_flattener(dst);
  // A hierarchy created here stays in the environment after the check, so the next property finds
  // it and does not build another.
  if (!KorvuEnv_has_value(dst, ENV_FLAT_HIERARCHY))
    KorvuEnv_set_value(dst, ENV_FLAT_HIERARCHY, FlatHierarchy_create(SexpFsm_get_symb_table(fsm)));
  try {
    Ltl_CheckLtlSpec(dst, prop);
  } catch (...) {
    if (own_flattener) CompileFlatten_quit_flattener(dst);
    throw;
  }
  if (own_flattener) CompileFlatten_quit_flattener(dst);
  // The bound argument is left alone, so call_mc reports its initial 0. Failures of the check
  // arrive as exceptions, not as a return code.
  return 0;
}

}  // namespace

// Fills in the defaults that derived wrappers overwrite, so it has to run before they install
// their own finalizer or engine. The object lives in the translation's source environment.
void sen_vil_mc_wrapper_init(SenvilMcWrapper_ptr self, SenvilTranslateBase_ptr translation,
                             int model_type) {
  env_object_init(ENV_OBJECT(self), SenvilTranslateBase_get_src_env(translation));
  OBJECT(self)->finalize = wrapper_finalize;
  // Stays false until a derived initialiser succeeds, so a bare wrapper from
  // SenvilMcWrapper_create reports itself as uninitialised.
  self->initialized = false;
  self->translation = translation;
  self->model_type = model_type;
  self->call_mc_list = call_mc_list;
  self->call_mc = call_mc;
  self->call_mc_dst = call_mc_dst_abstract;
  self->complete_dst_trace = nullptr;
  self->reason = nullptr;
}

// Shared tail of the finalizers: it drops the borrowed translation without destroying it and
// leaves freeing the memory to the caller.
void sen_vil_mc_wrapper_deinit(SenvilMcWrapper_ptr self) {
  self->translation = nullptr;
  env_object_deinit(ENV_OBJECT(self));
}

void sen_vil_mc_wrap_mono_init(SenvilMcWrapMono_ptr self, SenvilTranslateBase_ptr translation,
                               int model_type) {
  SenvilMcWrapper_ptr base = SENVIL_MC_WRAPPER(self);
  sen_vil_mc_wrapper_init(base, translation, model_type);
  // The engine works on its own encoding of the destination model, so that must exist beforehand.
  // On refusal the base finalizer remains in place and the wrapper can still be destroyed
  // normally.
  if (Quendle_check_if_model_was_built(dst_env(base), nullptr) != 0) {
    refuse(base, "Internal quendle encoder was not built!\n");
    return;
  }
  OBJECT(self)->finalize = mono_finalize;
  base->initialized = true;
}

void sen_vil_mc_wrap_mono_deinit(SenvilMcWrapMono_ptr self) {
  sen_vil_mc_wrapper_deinit(SENVIL_MC_WRAPPER(self));
}

SenvilMcWrapper_ptr SenvilMcWrapper_create(SenvilTranslateBase_ptr translation, int model_type) {
  SenvilMcWrapper_ptr self = ALLOC(SenvilMcWrapper_TAG, 1);
  sen_vil_mc_wrapper_init(self, translation, model_type);
  return self;
}

void SenvilMcWrapper_destroy(SenvilMcWrapper_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

int SenvilMcWrapper_call_mc_list(SenvilMcWrapper_ptr self, lsList props) {
  return self->call_mc_list(self, props);
}

int SenvilMcWrapper_call_mc(SenvilMcWrapper_ptr self, Prop_ptr prop) {
  return self->call_mc(self, prop);
}

void SenvilMcWrapper_set_reason(SenvilMcWrapper_ptr self, std::string* reason) {
  // Only the pointer is kept, so the caller's string has to live as long as the wrapper may use
  // it. A null pointer, the initial state, means there is nowhere to put a reason.
  self->reason = reason;
}

bool SenvilMcWrapper_is_initialized(SenvilMcWrapper_ptr self) {
  return self->initialized;
}

SenvilMcWrapMono_ptr SenvilMcWrapMono_create(SenvilTranslateBase_ptr translation, int model_type) {
  SenvilMcWrapMono_ptr self = ALLOC(SenvilMcWrapMono_TAG, 1);
  sen_vil_mc_wrap_mono_init(self, translation, model_type);
  return self;
}

void SenvilMcWrapMono_destroy(SenvilMcWrapMono_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

namespace {

// Takes the composition apart from the translation because they differ in the HRELTL case:
// properties go through translation, while the options come from the composition's first step.
SenvilLtlBmcWrap_ptr bmc_wrap_create(SenvilTranslateBase_ptr translation,
                                     SenvilTranslateComp_ptr composition, int model_type, int bound,
                                     int mode) {
  SenvilLtlBmcWrap_ptr self = ALLOC(SenvilLtlBmcWrap_TAG, 1);
  SenvilMcWrapper_ptr base = SENVIL_MC_WRAPPER(self);
  sen_vil_mc_wrap_mono_init(reinterpret_cast<SenvilMcWrapMono_ptr>(self), translation, model_type);
  // The fields are set before the first early return, so that a refused wrapper does not carry
  // undefined values.
  self->product = nullptr;
  self->first = first_of(composition);
  self->bound = bound;
  self->mode = mode;
  if (!base->initialized) return self;
  // The cast requires the first translation of the composition to be the discretisation.
  auto* options = SENVIL_HYB2DISC_OPT(SenvilTranslateBase_get_opt(self->first));
  // The tests form one chain, so a single reason is printed, that of the first condition that
  // fails. build_product comes last because it relies on the earlier conditions, and it prints its
  // own message, which is why its branch just clears the flag.
  if (model_type != 1)
    refuse(base, "This algorithm only works if the input model is continuous.\n");
  else if (SenvilHyb2DiscOpt_get_untime_mode(options) != SENVIL_UNTIME_GLOBAL)
    refuse(base, "This algorithm only works with global-time semantic!\n");
  else if (SenvilHyb2DiscOpt_is_add_time_var(options))
    refuse(base, "This algorithm only works without the additional time variable!\n");
  else if (SenvilHyb2DiscOpt_is_use_rel_abs(options))
    refuse(base, "This algorithm does not work with relational abstraction!\n");
  else if (!build_product(self))
    base->initialized = false;
  if (!base->initialized) return self;
  // From here on the wrapper owns a product, so the finalizer that releases it replaces the one
  // set by the mono initialiser.
  OBJECT(self)->finalize = bmc_finalize;
  base->call_mc_dst = bmc_call_mc_dst;
  return self;
}

}  // namespace

SenvilLtlBmcWrap_ptr SenvilLtlBmcWrap_create(SenvilTranslateComp_ptr composition, int model_type,
                                             int bound, int mode) {
  return bmc_wrap_create(SENVIL_TRANSLATE_BASE(composition), composition, model_type, bound, mode);
}

SenvilLtlBmcWrap_ptr SenvilLtlBmcWrap_create_from_hreltl(SenvilHreltl2Ltl_ptr translation,
                                                         int model_type, int bound, int mode) {
  // The HRELTL translation becomes the wrapper's translation, so properties pass through the whole
  // chain, including the step from HRELTL to LTL.
  return bmc_wrap_create(SENVIL_TRANSLATE_BASE(translation),
                         SenvilHreltl2Ltl_get_trans_comp(translation), model_type, bound, mode);
}

void SenvilLtlBmcWrap_destroy(SenvilLtlBmcWrap_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

SenvilLtlBddWrap_ptr SenvilLtlBddWrap_create(SenvilTranslateComp_ptr composition, int model_type) {
  return SenvilLtlBddWrap_create_from_translation(SENVIL_TRANSLATE_BASE(composition), model_type);
}

SenvilLtlBddWrap_ptr SenvilLtlBddWrap_create_from_translation(SenvilTranslateBase_ptr translation,
                                                              int model_type) {
  SenvilLtlBddWrap_ptr self = ALLOC(SenvilLtlBddWrap_TAG, 1);
  SenvilMcWrapper_ptr base = SENVIL_MC_WRAPPER(self);
  sen_vil_mc_wrap_mono_init(reinterpret_cast<SenvilMcWrapMono_ptr>(self), translation, model_type);
  // The engine is installed only after a successful set-up; otherwise a call to check ends in the
  // internal error of the default hook. Unlike the bounded check, this one puts no condition on
  // the translation's options or the model type.
  if (base->initialized) base->call_mc_dst = bdd_call_mc_dst;
  return self;
}

void SenvilLtlBddWrap_destroy(SenvilLtlBddWrap_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
