/*
 * Checks an LTL property on a discretised network with IC3 and k-liveness, giving the engine a
 * time variable and a bound. The bound is a fresh real variable, constrained to equal the largest
 * of a list of candidate expressions. The wrapper half tests the translation options, computes the
 * candidates over the source model, ports them to the destination environment and builds the
 * checker there. A later check or VMT dump rebuilds the constraint and hands it to a callback,
 * which adds it to the engine's model. The added variable lives in a symbol layer that goes away
 * with the checker.
 */
#include "senvil/core/translate/SenvilKZeno.h"

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/translate/SenvilHreltl2Ltl.h"
#include "senvil/core/translate/SenvilLtlBounds.h"
#include "senvil/core/translate/SenvilMcWrapper_private.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "senvil/core/translate/SenvilHyb2Disc.h"
#include "senvil/core/utils/senvilUtils.h"
#include "smtsolver/api/quendle.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"

// Holds one variable layer for its whole life and can serve several checks, since nothing in it
// changes after creation. The encoder must outlive it: finalize takes the layer back out of that
// encoder.
struct SenvilKZeno_TAG {
  EnvObject_TAG parent;
  BroxEnc_ptr enc;  // not owned
  node_ptr time_var;
  SymbLayer_ptr layer;
  // A state variable whose declaration gives it no value; it is tied to the candidates only by the
  // constraint that callback conjoins to the model.
  node_ptr factor;
  Olist_ptr candidates;  // owned copy
};

// The parent must stay the first member, because the code casts between this type,
// SenvilMcWrapMono and SenvilMcWrapper by address.
struct SenvilKZenoWrap_TAG {
  SenvilMcWrapMono_TAG parent;
  // Null until creation has passed every option test, so a null checker marks a refused wrapper.
  SenvilKZeno_ptr checker;
  // True only if this wrapper initialised the destination's flattener, and so has to quit it.
  bool owns_flattener;
  bool counterexample;
  bool klive_use_bmc;
  int max_frames;
  int klive_max_k;
  int verbosity;
  unsigned char ic3_mode;
};

namespace {

constexpr const char* kLayer = "kzeno_layer";

// What callback needs, passed as its untyped argument. It sits on the stack of the function that
// starts the engine, so it is valid only during that call.
struct CallbackData {
  node_ptr time_var;
  node_ptr factor;
  node_ptr constraint;
  int klive_max_k;
  KorvuEnv_ptr env;
};

KorvuEnv_ptr env_of(void* object) {
  return EnvObject_get_environment(ENV_OBJECT(object));
}
// factor equals the largest candidate.
node_ptr max_bound(SenvilKZeno_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  const int n = Olist_get_size(self->candidates);
  // With no candidates the general formula below would be just true and leave the bound free; it
  // is pinned to 1 instead.
  if (n == 0) return ExprMgr_equal(em, ExprMgr_number(em, 1), self->factor, st);
  if (n == 1)
    return ExprMgr_equal(em, static_cast<node_ptr>(Oiter_element(Olist_first(self->candidates))),
                         self->factor, st);
  // The maximum is stated as a formula rather than computed, so candidates need not be numerals.
  // For 3 and 5 it reads (3 >= 5 implies factor = 3) and (5 >= 3 implies factor = 5): the first
  // premise is false, the second forces 5. Equal candidates may both be largest, but then they ask
  // for the same value.
  node_ptr out = ExprMgr_true(em);
  int i_index = 0;
  // Positions are compared, not nodes, so an element skips only itself and a duplicate elsewhere
  // in the list is still compared.
  for (Oiter i = Olist_first(self->candidates); !Oiter_is_end(i); i = Oiter_next(i), ++i_index) {
    auto* ci = static_cast<node_ptr>(Oiter_element(i));
    node_ptr largest = ExprMgr_true(em);
    int j_index = 0;
    for (Oiter j = Olist_first(self->candidates); !Oiter_is_end(j); j = Oiter_next(j), ++j_index)
      if (j_index != i_index)
        largest = ExprMgr_and(em, largest,
                              ExprMgr_ge(em, ci, static_cast<node_ptr>(Oiter_element(j)), st));
    out =
        ExprMgr_and(em, out, ExprMgr_implies(em, largest, ExprMgr_equal(em, ci, self->factor, st)));
  }
  // Goes through a solver term and back, yielding an untimed expression that callback can convert
  // again and also wrap in next.
  return BroxEnc_term_to_untimed_expr(self->enc, BroxEnc_expr_to_term(self->enc, out));
}

// Must not return: callback has no other exit after a refused setting and would otherwise carry on
// with a half-configured engine.
[[noreturn]] void setup_failed(CallbackData* d, const char* what) {
  ErrorMgr_rpterr(node_env_error_mgr(d->env),
                  "The k-zeno set-up failed (%s): the check is not run without its bound.\n", what);
}

// Tells the engine the time variable and the bound and fixes factor in
// every state. A refusal ends the check with an error.
int callback(brox_ic3* ic3, BroxEnc_ptr enc, int prop_idx, void* raw) {
  auto* d = static_cast<CallbackData*>(raw);
  if (brox_ic3_set_kzeno_time_var(*ic3, BroxEnc_term_from_timed_var(enc, d->time_var, 0)) != 0)
    setup_failed(d, "time variable");
  if (brox_ic3_set_kzeno_bound(*ic3, prop_idx, BroxEnc_term_from_timed_var(enc, d->factor, 0)) != 0)
    setup_failed(d, "bound");
  brox_env solver = BroxEnc_get_environment(enc);
  brox_term m = BroxEnc_expr_to_term(enc, d->constraint);
  // The constraint is conjoined to what the engine already has, so the model's own initial states
  // are kept.
  if (brox_ic3_set_init(*ic3, brox_make_and(solver, brox_ic3_get_init(*ic3), m)) != 0)
    setup_failed(d, "initial states");
  // The transition relation gets the constraint on both its current and its next state. The last
  // state of a path has no outgoing step, so without the next copy its bound would be
  // unconstrained.
  brox_term next = BroxEnc_expr_to_term(
      enc, ExprMgr_next(wff_env_expr_mgr(d->env), d->constraint, compile_env_symb_table(d->env)));
  if (brox_ic3_set_trans(
          *ic3, brox_make_and(solver, brox_make_and(solver, brox_ic3_get_trans(*ic3), m), next)) !=
      0)
    setup_failed(d, "transition relation");
  // A negative limit leaves the engine's own setting in place; zero counts as a limit and is
  // passed on.
  if (d->klive_max_k >= 0 &&
      brox_ic3_setopt(*ic3, "live.klive_max_k", std::to_string(d->klive_max_k).c_str()) != 0)
    setup_failed(d, "live.klive_max_k");
  return 0;
}

void kzeno_finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<SenvilKZeno_ptr>(object);
  KorvuEnv_ptr env = env_of(self);
  // The layer is looked up by name, and the encoders are left alone if the symbol table no longer
  // has it.
  if (SymbTable_get_layer(compile_env_symb_table(env), kLayer) != nullptr) {
    BddEnc_ptr bdd = BroxEnc_get_bdd_enc(self->enc);
    BaseEnc_ptr bool_enc = BASE_ENC(KorvuEnv_get_value(env, ENV_BOOL_ENCODER));
    // Takes the layer out in the reverse of the commit order in SenvilKZeno_create, and before the
    // symbol table drops it, so no encoder is left holding variables of a removed layer.
    for (BaseEnc_ptr e : {BASE_ENC(self->enc), BASE_ENC(bdd), bool_enc})
      if (BaseEnc_layer_occurs(e, kLayer)) BaseEnc_remove_layer(e, kLayer);
    SymbTable_remove_layer(compile_env_symb_table(env),
                           SymbTable_get_layer(compile_env_symb_table(env), kLayer));
  }
  Olist_destroy(self->candidates);
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

// Installed as the wrapper's call_mc_dst hook. The destination model is attached to the property
// first, because SenvilKZeno_verify receives the property but no model.
int wrap_call_mc_dst(SenvilMcWrapper_ptr base, Prop_ptr prop, SexpFsm_ptr fsm, int* bound) {
  auto* self = reinterpret_cast<SenvilKZenoWrap_ptr>(base);
  Prop_set_scalar_sexp_fsm(prop, fsm);
  // Undecided properties name the bound the engine was given.
  *bound = self->klive_max_k;
  return SenvilKZeno_verify(self->checker, prop, self->counterexample, self->klive_use_bmc,
                            self->max_frames, self->klive_max_k, self->verbosity, self->ic3_mode,
                            base->reason);
}

void wrap_finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<SenvilKZenoWrap_ptr>(object);
  SenvilMcWrapper_ptr base = SENVIL_MC_WRAPPER(self);
  // Has to come before the base is torn down below, since it reaches the destination environment
  // through base->translation.
  if (self->owns_flattener)
    CompileFlatten_quit_flattener(SenvilTranslateBase_get_dst_env(base->translation));
  if (self->checker != nullptr) SenvilKZeno_destroy(self->checker);
  sen_vil_mc_wrap_mono_deinit(reinterpret_cast<SenvilMcWrapMono_ptr>(self));
  FREE(self);
}

// Only prints and clears the flag; it does not leave the caller. The creator tests the flag
// afterwards and still returns the object, which its owner must destroy.
void kzeno_refuse(SenvilMcWrapper_ptr base, const char* text) {
  StreamMgr_print_error(node_env_streams(env_of(base)), "%s", text);
  base->initialized = false;
}

}  // namespace

SenvilKZeno_ptr SenvilKZeno_create(BroxEnc_ptr enc, node_ptr time_var, Olist_ptr candidates) {
  SenvilKZeno_ptr self = ALLOC(SenvilKZeno_TAG, 1);
  BddEnc_ptr bdd = BroxEnc_get_bdd_enc(enc);
  KorvuEnv_ptr env = node_env_of(bdd);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = kzeno_finalize;
  self->enc = enc;
  self->time_var = time_var;
  // The list is copied, so the caller may destroy its own right after the call, as
  // kzeno_wrap_create does.
  self->candidates = Olist_copy(candidates);
  SymbTable_ptr st = compile_env_symb_table(env);
  // A fresh name, so a model that already has a symbol called factor does not clash.
  self->factor = SymbTable_get_fresh_symbol_name(st, "factor");
  self->layer =
      sen_vil_utils_get_or_create_layer(st, kLayer, SYMB_LAYER_POS_DEFAULT, ARTIFACTS_LAYERS_CLASS);
  SymbLayer_declare_state_var(self->layer, self->factor, SymbTablePkg_real_type(env));
  // The variable must be declared before the layer is committed, and committed to the encoders
  // before max_bound can turn an expression over it into a term. The order runs from the Boolean
  // encoder through the BDD one to the SMT one.
  BaseEnc_commit_layer(BASE_ENC(KorvuEnv_get_value(env, ENV_BOOL_ENCODER)), kLayer);
  BaseEnc_commit_layer(BASE_ENC(bdd), kLayer);
  BaseEnc_commit_layer(BASE_ENC(enc), kLayer);
  return self;
}

void SenvilKZeno_destroy(SenvilKZeno_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

int SenvilKZeno_verify(SenvilKZeno_ptr self, Prop_ptr prop, bool counterexample, bool klive_use_bmc,
                       int max_frames, int klive_max_k, int verbosity, unsigned char ic3_mode,
                       std::string* reason) {
  KorvuEnv_ptr env = env_of(self);
  Ic3BroxOpts opts;
  // Starts from the environment's LTL settings, then the arguments override five of them. The k
  // limit is not among these options; it reaches the engine through callback.
  Ic3_broxic3_opts_init_ltl(&opts, env);
  opts.compute_cex = counterexample;
  opts.verbosity = verbosity;
  opts.max_frames = max_frames;
  opts.mode = ic3_mode;
  opts.klive_use_bmc = klive_use_bmc;
  CallbackData data{self->time_var, self->factor, max_bound(self), klive_max_k, env};
  return Ic3_smt_check_ltl_property_with_reason(env, prop, &opts, callback, &data, nullptr, reason);
}

void SenvilKZeno_write_vmt(SenvilKZeno_ptr self, Prop_ptr prop, OStream_ptr out) {
  KorvuEnv_ptr env = env_of(self);
  // The dump uses the same callback as the check, so the written model carries the bound and its
  // constraint too. The limit here is 0, which callback does set.
  CallbackData data{self->time_var, self->factor, max_bound(self), 0, env};
  Ic3_smt_dump_model(env, prop, out, callback, &data);
}

namespace {

// The two translation arguments may differ: properties and the destination environment belong to
// translation, while the option tests read the members of composition.
SenvilKZenoWrap_ptr kzeno_wrap_create(SenvilTranslateBase_ptr translation,
                                      SenvilTranslateComp_ptr composition, int model_type,
                                      int bound_mode, bool counterexample, bool klive_use_bmc,
                                      int max_frames, int klive_max_k, int verbosity,
                                      unsigned char ic3_mode) {
  SenvilKZenoWrap_ptr self = ALLOC(SenvilKZenoWrap_TAG, 1);
  SenvilMcWrapper_ptr base = SENVIL_MC_WRAPPER(self);
  sen_vil_mc_wrap_mono_init(reinterpret_cast<SenvilMcWrapMono_ptr>(self), translation, model_type);
  // These fields are set before the first return, so that a wrapper given up early still has
  // defined values for wrap_finalize.
  self->checker = nullptr;
  self->owns_flattener = false;
  self->counterexample = counterexample;
  self->klive_use_bmc = klive_use_bmc;
  self->max_frames = max_frames;
  self->klive_max_k = klive_max_k;
  self->verbosity = verbosity;
  self->ic3_mode = ic3_mode;
  if (!base->initialized) return self;
  OBJECT(self)->finalize = wrap_finalize;
  // The first member is taken to be the hybrid-to-discrete translation; a second one, if there is
  // any, the asynchronous-to-synchronous one. Without a second member the step-semantics test is
  // skipped.
  Oiter members = SenvilTranslateComp_get_trans_list_iter(composition);
  auto* first = static_cast<SenvilTranslateBase_ptr>(Oiter_element(members));
  Oiter second = Oiter_next(members);
  auto* disc = SENVIL_HYB2DISC_OPT(SenvilTranslateBase_get_opt(first));
  auto* sync = Oiter_is_end(second)
                   ? nullptr
                   : SENVIL_ASYNC2SYNC_OPT(SenvilTranslateBase_get_opt(
                         static_cast<SenvilTranslateBase_ptr>(Oiter_element(second))));
  // The engine is told of a single time variable, so local clocks, a missing one or unmerged ones
  // are turned down. The tests form one chain: only the first that applies prints its message, and
  // the options are not read unless the model type fits.
  if (model_type != 1)
    kzeno_refuse(base, "This algorithm only works if the input model is continuous.\n");
  else if (SenvilHyb2DiscOpt_get_untime_mode(disc) == SENVIL_UNTIME_LOCAL)
    kzeno_refuse(base, "KZeno check cannot be applied when using local-time semantic.\n");
  else if (sync != nullptr && SenvilAsync2SyncOpt_is_step_semantics(sync))
    kzeno_refuse(
        base,
        "KZeno check cannot be applied when using step semantic.\n(use the option \"-m timed\" "
        "in senvil_untime_network).\n");
  else if (!SenvilHyb2DiscOpt_is_add_time_var(disc))
    kzeno_refuse(base,
                 "KZeno check cannot be applied without a time variable!\n(do NOT use the option "
                 "\"-n\" in senvil_untime_network).\n");
  else if (!SenvilHyb2DiscOpt_is_merge_time_vars(disc))
    kzeno_refuse(
        base,
        "KZeno check cannot be applied without merging the time variables.\n(use the option "
        "\"-d\" in senvil_untime_network).\n");
  if (!base->initialized) return self;
  KorvuEnv_ptr src = SenvilTranslateBase_get_src_env(first);
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(translation);
  // A flattener that is already running is used as it is and left running on destruction.
  if (!KorvuEnv_get_flag(dst, "flattener_initialized")) {
    CompileFlatten_init_flattener(dst);
    self->owns_flattener = true;
  }
  // Bounds are computed from the discretisation, over the source environment; the resulting list
  // is the caller's to destroy and outlives the bounds object.
  SenvilLtlBounds_ptr bounds = SenvilLtlBounds_create(SENVIL_HYB2DISC(first));
  Olist_ptr candidates = SenvilLtlBounds_compute_bound(bounds, bound_mode);
  SenvilLtlBounds_destroy(bounds);
  Olist_ptr ported = Olist_create();
  const bool verbose = opt_verbose_level_gt(node_env_options(src), 1);
  for (Oiter i = Olist_first(candidates); !Oiter_is_end(i); i = Oiter_next(i)) {
    auto* c = static_cast<node_ptr>(Oiter_element(i));
    // The checker builds its formulas in the destination environment, so each candidate is carried
    // over there, while the message prints the original with the source's printer.
    Olist_append(ported, E2E_port_node(src, dst, c));
    if (verbose)
      StreamMgr_nprint_output(node_env_streams(src), node_env_wff_printer(src),
                              "Possible value for factor = %N\n", c);
  }
  Olist_destroy(candidates);
  self->checker = SenvilKZeno_create(Brox_get_brox_encoding(dst),
                                     sen_vil_utils_get_time_var(dst, nullptr), ported);
  Olist_destroy(ported);
  // Set last, so a refused wrapper never gets this hook, which relies on a checker being there.
  base->call_mc_dst = wrap_call_mc_dst;
  return self;
}

}  // namespace

SenvilKZenoWrap_ptr SenvilKZenoWrap_create(SenvilTranslateComp_ptr composition, int model_type,
                                           int bound_mode, bool counterexample, bool klive_use_bmc,
                                           int max_frames, int klive_max_k, int verbosity,
                                           unsigned char ic3_mode) {
  return kzeno_wrap_create(SENVIL_TRANSLATE_BASE(composition), composition, model_type, bound_mode,
                           counterexample, klive_use_bmc, max_frames, klive_max_k, verbosity,
                           ic3_mode);
}

// Checks go through the whole outer translation, while the options and the bounds come from the
// composition inside it.
SenvilKZenoWrap_ptr SenvilKZenoWrap_create_from_hreltl(SenvilHreltl2Ltl_ptr translation,
                                                       int model_type, int bound_mode,
                                                       bool counterexample, bool klive_use_bmc,
                                                       int max_frames, int klive_max_k,
                                                       int verbosity, unsigned char ic3_mode) {
  return kzeno_wrap_create(
      SENVIL_TRANSLATE_BASE(translation), SenvilHreltl2Ltl_get_trans_comp(translation), model_type,
      bound_mode, counterexample, klive_use_bmc, max_frames, klive_max_k, verbosity, ic3_mode);
}

void SenvilKZenoWrap_destroy(SenvilKZenoWrap_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

bool SenvilKZenoWrap_write_vmt(SenvilKZenoWrap_ptr self, Prop_ptr prop, OStream_ptr out) {
  SenvilMcWrapper_ptr base = SENVIL_MC_WRAPPER(self);
  if (self->checker == nullptr) return false;
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(base->translation);
  // Errors raised inside, such as a setting refused in callback, end the dump and are reported as
  // a false result instead of reaching the caller.
  return ErrorMgr_protect(node_env_error_mgr(dst), [&] {
    // The dump bypasses the call_mc_dst hook, so the property is translated and given the
    // destination model here.
    Prop_ptr image = SenvilTranslateBase_trans_prop(base->translation, prop);
    Prop_set_scalar_sexp_fsm(
        image, static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(base->translation)));
    SenvilKZeno_write_vmt(self->checker, image, out);
  });
}
