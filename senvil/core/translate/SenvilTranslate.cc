/*
 * Drives the chain from a hybrid network to a discrete asynchronous one, a synchronous one and
 * finally a single state machine ready for the engines. The steps are gated by status bits of the
 * compile structure and keep their translations under fixed keys of the main environment, even
 * though a later step reads its model from the destination environment of the one before. A step
 * that fails destroys its translation and returns 1 without storing it. The stored translations
 * are later chained into compositions, and SenvilTranslate_quit destroys them from the last step
 * backwards.
 */
#include "senvil/core/translate/SenvilTranslate.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/translate/SenvilAsync2Sync.h"
#include "senvil/core/translate/SenvilHyb2Disc.h"
#include "senvil/core/translate/SenvilNet2Mono.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "senvil/core/utils/SenvilEnvUtils.h"
#include "senvil/core/utils/senvilCmdUtils.h"
#include "senvil/core/utils/senvilFlagsUtils.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/exec/BroxEvaluator.h"
#include "tabri/core/quendle/quendle.h"

namespace {

// Flag set at the end of SenvilTranslate_go_brox, so that a second call on the same environment
// does not encode the variables again.
constexpr const char* kBroxBuilt = "env_brox_is_built";

SenvilTranslateBase_ptr stored(KorvuEnv_ptr env, const char* key) {
  // A missing key answers null, which callers read as "step not run yet". Entries are stored as
  // pointers to the concrete translation, so reading them as the base type relies on the base
  // record coming first, as in SenvilNet2Mono_TAG.
  if (!KorvuEnv_has_value(env, key)) return nullptr;
  return static_cast<SenvilTranslateBase_ptr>(KorvuEnv_get_value(env, key));
}

unsigned status_of(KorvuEnv_ptr env) {
  return SenvilCompileStruct_get_status(SenvilCompile_get_compile_struct(env));
}

void add_status(KorvuEnv_ptr env, unsigned bit) {
  // The old bits are read back and kept: with status 01, adding bit 10 gives 11.
  SenvilCompileStruct_set_status(SenvilCompile_get_compile_struct(env), status_of(env) | bit);
}

// The step's precondition: the needed bit set and the produced one clear.
bool may_run(KorvuEnv_ptr env, unsigned needed, unsigned produced) {
  const unsigned status = status_of(env);
  // The missing prerequisite is reported first. Passing 0 as produced switches the second test
  // off, which is how SenvilTranslate_async2stutter stays repeatable.
  if ((status & needed) == 0) {
    senvil_cmd_utils_missing_step_error(env, needed);
    return false;
  }
  if (produced != 0 && (status & produced) != 0) {
    senvil_cmd_utils_already_performed_step_error(env, produced);
    return false;
  }
  return true;
}

// The environment the asynchronous discrete network lives in.
KorvuEnv_ptr async_disc_env(KorvuEnv_ptr env) {
  // A discrete model is compiled in env itself, while a hybrid one gets its discrete network in
  // the destination of the discretisation, hence null until that step has run. Must agree with
  // sen_vil_translate_get_async_disc_net, which returns the network living there.
  switch (SenvilGetModelType(env)) {
    case SENVIL_MODEL_DISCRETE:
      return env;
    case SENVIL_MODEL_HYBRID: {
      SenvilTranslateBase_ptr hyb2disc = stored(env, SENVIL_TRANSLATE_HYB2DISC);
      return hyb2disc == nullptr ? nullptr : SenvilTranslateBase_get_dst_env(hyb2disc);
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// The property database an environment's steps read: the hybrid layer's
// in the compiling environment, the core's in a destination environment.
PropDbAccessor_ptr prop_db(KorvuEnv_ptr env, bool compiling) {
  if (compiling) return SenvilProp_get_db_accessor(env);
  return prob_env_prop_db(env);
}

// Translates, fetches the destination model and the properties under a
// recovery point of the source environment; destroys the translation and
// answers false when an error returned there. The walks over the
// destination model report through the destination's error manager (a
// nesting too deep, say): a point of its own, held meanwhile, makes that
// error return to the source's point too, where it would otherwise end the
// program.
bool run_step(KorvuEnv_ptr src_env, bool compiling, SenvilTranslateBase_ptr translation) {
  const bool done = ErrorMgr_protect(node_env_error_mgr(src_env), [&] {
    KorvuEnv_ptr dst_env = SenvilTranslateBase_get_dst_env(translation);
    const SenvilHeldPoint dst_point(dst_env);
    SenvilTranslateBase_translate(translation);
    // The result is dropped on purpose: the call is made here so that an error while obtaining the
    // model is still caught by the recovery point.
    SenvilTranslateBase_get_dst_model(translation);
    // Properties come last, since their expressions need the symbols that the translation has put
    // into the destination.
    SenvilTranslate_trans_prop_db(translation, prop_db(src_env, compiling),
                                  prop_db(dst_env, false));
  });
  // On false the translation is already gone, so the caller must neither store nor destroy it.
  if (!done) SenvilTranslateBase_destroy(translation);
  return done;
}

void drop(KorvuEnv_ptr env, const char* key) {
  SenvilTranslateBase_ptr t = stored(env, key);
  // The entry goes before the object, so the environment does not keep a pointer to a destroyed
  // translation. An absent key makes the whole call a no-op.
  if (KorvuEnv_has_value(env, key)) KorvuEnv_remove_value(env, key);
  if (t != nullptr) SenvilTranslateBase_destroy(t);
}

}  // namespace

void SenvilTranslate_init(KorvuEnv_ptr) {}

void SenvilTranslate_quit(KorvuEnv_ptr env) {
  // Reverse order of the chain: net2mono works from the destination environment of async2sync,
  // which in turn may work from that of hyb2disc, so the dependents go first.
  for (const char* key : {SENVIL_TRANSLATE_NET2MONO, SENVIL_TRANSLATE_ASYNC2STUTTER,
                          SENVIL_TRANSLATE_ASYNC2SYNC, SENVIL_TRANSLATE_HYB2DISC})
    drop(env, key);
}

bool SenvilTranslate_has_hyb2disc(KorvuEnv_ptr env) {
  return stored(env, SENVIL_TRANSLATE_HYB2DISC) != nullptr;
}
SenvilHyb2Disc_ptr SenvilTranslate_get_hyb2disc(KorvuEnv_ptr env) {
  return SENVIL_HYB2DISC(stored(env, SENVIL_TRANSLATE_HYB2DISC));
}
bool SenvilTranslate_has_async2sync(KorvuEnv_ptr env) {
  return stored(env, SENVIL_TRANSLATE_ASYNC2SYNC) != nullptr;
}
bool SenvilTranslate_has_async2stutter(KorvuEnv_ptr env) {
  return stored(env, SENVIL_TRANSLATE_ASYNC2STUTTER) != nullptr;
}
bool SenvilTranslate_has_net2mono(KorvuEnv_ptr env) {
  return stored(env, SENVIL_TRANSLATE_NET2MONO) != nullptr;
}
SenvilAsync2Sync_ptr SenvilTranslate_get_async2sync(KorvuEnv_ptr env) {
  return SENVIL_ASYNC2SYNC(stored(env, SENVIL_TRANSLATE_ASYNC2SYNC));
}
SenvilAsync2Stutter_ptr SenvilTranslate_get_async2stutter(KorvuEnv_ptr env) {
  return SENVIL_ASYNC2STUTTER(stored(env, SENVIL_TRANSLATE_ASYNC2STUTTER));
}
SenvilNet2Mono_ptr SenvilTranslate_get_net2mono(KorvuEnv_ptr env) {
  return SENVIL_NET2MONO(stored(env, SENVIL_TRANSLATE_NET2MONO));
}

SenvilNetworkDiscAsync_ptr sen_vil_translate_get_async_disc_net(KorvuEnv_ptr env) {
  switch (SenvilGetModelType(env)) {
    case SENVIL_MODEL_DISCRETE:
      return SENVIL_NETWORK_DISC_ASYNC(SenvilGetModel(env));
    case SENVIL_MODEL_HYBRID: {
      SenvilTranslateBase_ptr hyb2disc = stored(env, SENVIL_TRANSLATE_HYB2DISC);
      return hyb2disc == nullptr
                 ? nullptr
                 : SENVIL_NETWORK_DISC_ASYNC(SenvilTranslateBase_get_dst_model(hyb2disc));
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

int SenvilTranslate_discretize(KorvuEnv_ptr env, int untime_mode, bool avoid_cons_timed,
                               bool add_time_var, bool merge_time_vars, bool invar_add_lemmas,
                               bool use_rel_abs, int rel_abs_l, int rel_abs_m, int rel_abs_n,
                               bool rel_abs_num_sound) {
  if (!may_run(env, SENVIL_STEP_HYBRID_NET, SENVIL_STEP_ASYNC_DISC_NET)) return 1;
  SenvilNetwork_ptr net = SenvilGetModel(env);
  // Checked before the options and the translation exist, so this early return has nothing to
  // release.
  if (untime_mode == SENVIL_UNTIME_LOCAL && SenvilNetwork_has_shared_behaviors(net)) {
    StreamMgr_print_error(node_env_streams(env),
                          "Cannot use local-time semantic when the model contains shared "
                          "constraints!\n");
    return 1;
  }
  SenvilHyb2DiscOpt_ptr options = SenvilHyb2DiscOpt_create(
      untime_mode, avoid_cons_timed, add_time_var, merge_time_vars, invar_add_lemmas, use_rel_abs,
      rel_abs_l, rel_abs_m, rel_abs_n, rel_abs_num_sound);
  SenvilHyb2Disc_ptr t = SenvilHyb2Disc_create(env, SENVIL_NETWORK_HYBRID_ASYNC(net), options);
  SenvilHyb2DiscOpt_destroy(options);
  if (!run_step(env, true, SENVIL_TRANSLATE_BASE(t))) return 1;
  KorvuEnv_set_value(env, SENVIL_TRANSLATE_HYB2DISC, t);
  // The bit is set after the translation is stored; later steps take the bit as proof that they
  // can fetch it.
  add_status(env, SENVIL_STEP_ASYNC_DISC_NET);
  return 0;
}

int SenvilTranslate_async2sync(KorvuEnv_ptr env, bool step_semantics, bool avoid_stuttering) {
  if (!may_run(env, SENVIL_STEP_ASYNC_DISC_NET, SENVIL_STEP_SYNC_DISC_NET)) return 1;
  KorvuEnv_ptr src = async_disc_env(env);
  SenvilAsync2SyncOpt_ptr options = SenvilAsync2SyncOpt_create(step_semantics, avoid_stuttering);
  SenvilAsync2Sync_ptr t =
      SenvilAsync2Sync_create(src, sen_vil_translate_get_async_disc_net(env), options);
  SenvilAsync2SyncOpt_destroy(options);
  // The source is env itself for a discrete model, whose properties are in the hybrid layer's
  // database. For a hybrid model it is a destination environment, filled by the discretisation,
  // and the core's database is read.
  if (!run_step(src, src == env, SENVIL_TRANSLATE_BASE(t))) return 1;
  KorvuEnv_set_value(env, SENVIL_TRANSLATE_ASYNC2SYNC, t);
  add_status(env, SENVIL_STEP_SYNC_DISC_NET);
  return 0;
}

int SenvilTranslate_async2stutter(KorvuEnv_ptr env) {
  // This step produces no status bit, so it may run again, and SenvilTranslate_get_src2stutter can
  // trigger it on demand.
  if (!may_run(env, SENVIL_STEP_ASYNC_DISC_NET, 0)) return 1;
  KorvuEnv_ptr src = async_disc_env(env);
  SenvilAsync2SyncOpt_ptr options = SenvilAsync2SyncOpt_create(false, false);
  SenvilAsync2Stutter_ptr t =
      SenvilAsync2Stutter_create(src, sen_vil_translate_get_async_disc_net(env), options);
  SenvilAsync2SyncOpt_destroy(options);
  // A failure is caught like every other step's: a half-built translation
  // must not be stored.
  const bool done = ErrorMgr_protect(node_env_error_mgr(src), [&] {
    // Unlike run_step, this carries no property database over to the destination.
    SenvilTranslateBase_translate(SENVIL_TRANSLATE_BASE(t));
    SenvilTranslateBase_get_dst_model(SENVIL_TRANSLATE_BASE(t));
  });
  if (!done) {
    SenvilAsync2Stutter_destroy(t);
    return 1;
  }
  KorvuEnv_set_or_replace_value(env, SENVIL_TRANSLATE_ASYNC2STUTTER, t);
  return 0;
}

int SenvilTranslate_net2mono(KorvuEnv_ptr env, bool disj_partitioning) {
  if (!may_run(env, SENVIL_STEP_SYNC_DISC_NET, SENVIL_STEP_DISC_FSM)) return 1;
  SenvilTranslateBase_ptr a2s = stored(env, SENVIL_TRANSLATE_ASYNC2SYNC);
  Olist_ptr vector = nullptr;
  if (disj_partitioning) {
    SenvilNetworkDiscAsync_ptr net = sen_vil_translate_get_async_disc_net(env);
    if (async_disc_env(env) == nullptr || net == nullptr) {
      StreamMgr_print_error(node_env_streams(env),
                            "Cannot apply the disjunctive partitioning without an asynchronous "
                            "network!\n");
      return 1;
    }
    if (a2s == nullptr) {
      StreamMgr_print_error(node_env_streams(env),
                            "Cannot apply the disjunctive partitioning without the async2sync "
                            "transformation!\n");
      return 1;
    }
    // The events are stated over the asynchronous network, but SenvilNet2Mono_create expects a
    // vector in the synchronous network's environment, so async2sync rewrites them first. The
    // events and the rewritten vector are both temporary: the translation keeps a copy of its own.
    Olist_ptr events = SenvilNetworkDiscAsync_get_disj_events(net);
    vector = SenvilAsync2Sync_translate_sync_vec(SENVIL_ASYNC2SYNC(a2s), events);
    sen_vil_utils_destroy_sync_vector(events);
  }
  KorvuEnv_ptr src = SenvilTranslateBase_get_dst_env(a2s);
  SenvilNet2MonoOpt_ptr options = SenvilNet2MonoOpt_create(disj_partitioning);
  SenvilNet2Mono_ptr t = SenvilNet2Mono_create(
      src, SENVIL_NETWORK_DISC_SYNC(SenvilTranslateBase_get_dst_model(a2s)), options, vector);
  if (vector != nullptr) sen_vil_utils_destroy_sync_vector(vector);
  SenvilNet2MonoOpt_destroy(options);
  if (!run_step(src, false, SENVIL_TRANSLATE_BASE(t))) return 1;
  KorvuEnv_set_value(env, SENVIL_TRANSLATE_NET2MONO, t);
  SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(t);
  // Registers the machine in its own environment and encodes its variables before the status bit
  // announces the state machine.
  SenvilTranslate_go_brox(SenvilTranslateBase_get_dst_env(base),
                          SenvilTranslateBase_get_dst_cmps(base),
                          static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(base)));
  add_status(env, SENVIL_STEP_DISC_FSM);
  return 0;
}

void SenvilTranslate_trans_prop_db(SenvilTranslateBase_ptr translation, PropDbAccessor_ptr src,
                                   PropDbAccessor_ptr dst) {
  ProblemDbAccessor_ptr view = PROBLEM_DB_ACCESSOR(src);
  ProblemDb_ptr db = ProblemDbAccessor_get_db(view);
  ProblemDbIter it;
  // The walk follows the accessor's tag mask, so properties outside its view are not carried over.
  for (ProblemDb_iter_begin(db, ProblemDbAccessor_get_tags_mask(view), &it);
       !ProblemDb_iter_is_end(db, &it); ProblemDb_iter_next(db, &it)) {
    Prop_ptr prop = PropDbAccessor_get_prop_at_iter(src, &it);
    if (prop == nullptr) continue;
    const int type = Prop_get_type(prop);
    // Properties without a type and HRELTL ones are left out of the destination database.
    if (type == Prop_NoType || type == SENVIL_PROP_HRELTL) continue;
    PropDbAccessor_add(dst, SenvilTranslateBase_trans_prop(translation, prop));
  }
}

int SenvilTranslate_go_brox(KorvuEnv_ptr env, cmp_struct_ptr compile_state, SexpFsm_ptr fsm) {
  OptsHandler_ptr opts = node_env_options(env);
  cmp_struct_set_read_model(compile_state);
  TraceMgr_register_layer(trace_env_trace_mgr(env), "model");
  cmp_struct_set_flatten_hrc(compile_state);
  // The environment borrows the machine; in the net2mono step the translation owns it and removes
  // this entry when it is finalized.
  KorvuEnv_set_or_replace_value(env, ENV_SEXP_FSM, fsm);
  cmp_struct_set_build_flat_model(compile_state);
  if (!cmp_struct_get_encode_variables(compile_state)) {
    // Set before the encoding call so that it applies to it; the option then stays changed in this
    // environment.
    set_bdd_static_order_heuristics(opts, BDD_STATIC_ORDER_HEURISTICS_NONE);
    if (Compile_encode_variables(env, get_input_order_file(opts), false) != 0) return 1;
  }
  if (!KorvuEnv_get_flag(env, kBroxBuilt)) {
    // Tested again because the encoding above is expected to have marked the state; if it is still
    // unmarked, the next encoding has no base to build on.
    if (!cmp_struct_get_encode_variables(compile_state)) return 1;
    Quendle_compile_encode_variables(env);
  }
  // Created after the encoding it is built from, and on repeated calls too, since the flag guards
  // just the encoding.
  TraceMgr_register_evaluator(trace_env_trace_mgr(env),
                              BASE_EVALUATOR(BroxEvaluator_create(Brox_get_brox_encoding(env))));
  KorvuEnv_set_flag(env, kBroxBuilt, true);
  return 0;
}

SenvilTranslateComp_ptr SenvilTranslate_get_src2mono(KorvuEnv_ptr env) {
  const bool hybrid = SenvilGetModelType(env) == SENVIL_MODEL_HYBRID;
  SenvilTranslateBase_ptr hyb2disc = stored(env, SENVIL_TRANSLATE_HYB2DISC);
  SenvilTranslateBase_ptr a2s = stored(env, SENVIL_TRANSLATE_ASYNC2SYNC);
  SenvilTranslateBase_ptr n2m = stored(env, SENVIL_TRANSLATE_NET2MONO);
  // All steps must have run. A hybrid model gives the list hyb2disc, async2sync, net2mono; a
  // discrete one gives just the last two.
  if ((hybrid && hyb2disc == nullptr) || a2s == nullptr || n2m == nullptr) return nullptr;
  Olist_ptr steps = Olist_create();
  if (hybrid) Olist_append(steps, hyb2disc);
  Olist_append(steps, a2s);
  Olist_append(steps, n2m);
  // Built anew on each call, while the translations in it stay stored in the environment.
  // SenvilTranslate_quit destroys those, so the composition must not be used afterwards.
  SenvilTranslateComp_ptr out = SenvilTranslateComp_create(steps);
  Olist_destroy(steps);
  return out;
}

SenvilTranslateComp_ptr SenvilTranslate_get_src2stutter(KorvuEnv_ptr env) {
  const bool hybrid = SenvilGetModelType(env) == SENVIL_MODEL_HYBRID;
  SenvilTranslateBase_ptr hyb2disc = stored(env, SENVIL_TRANSLATE_HYB2DISC);
  if (hybrid && hyb2disc == nullptr) return nullptr;
  // Runs the missing step here, so this getter can change the environment. Null also covers a step
  // that failed or whose prerequisite was not met.
  if (!SenvilTranslate_has_async2stutter(env) && SenvilTranslate_async2stutter(env) != 0)
    return nullptr;
  Olist_ptr steps = Olist_create();
  if (hybrid) Olist_append(steps, hyb2disc);
  // Read after the call above, which may just have stored it.
  Olist_append(steps, stored(env, SENVIL_TRANSLATE_ASYNC2STUTTER));
  SenvilTranslateComp_ptr out = SenvilTranslateComp_create(steps);
  Olist_destroy(steps);
  return out;
}
