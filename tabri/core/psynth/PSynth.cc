/*
 * Computes the region of parameter values for which a property holds, and can check such a region
 * afterwards. Solving classifies the parameters, builds a configuration, optionally rewrites the
 * property towards an invariant, adapts the engine to the outcome and dispatches to an IC3 or BMC
 * routine. The region is then complemented or simplified where needed and stored in the problem,
 * which is also how later calls see that it is solved. The engine steps run under error
 * protection, so that temporary properties and rewriters are released after a raised error too.
 */
#include "tabri/core/psynth/PSynth.h"

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcCheck.h"
#include "korvu/core/bmc/bmcDump.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/rewriters/WffRewriterBase.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/ic3/ic3Quorvex.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/prob/PSynthProblem.h"
#include "tabri/core/psynth/param/ParamBmc.h"
#include "tabri/core/psynth/param/ParamIc3.h"
#include "tabri/core/quendle/bmc/BroxPropRewriter.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/quendleOpt.h"

namespace {

// Decides which rewriter make_rewriter builds; an SMT engine missing from this list would get the
// Boolean-level one.
bool uses_smt(uint32_t engine) {
  return engine == PSYNTH_ENGINE_SMT_IC3 || engine == PSYNTH_ENGINE_SMT_BMC ||
         engine == PSYNTH_ENGINE_SMT_BMC_IC3;
}

// The parameters by their kinds of type.
struct ParamKinds {
  // Starts true and is cleared by the first parameter of another type, so an empty list counts as
  // all Boolean.
  bool all_boolean = true;
  bool some_enum = false;
  bool some_real = false;
  bool some_numeric = false;  // integer or real
};

// The flags can overlap: a real parameter sets both some_real and some_numeric. For a Boolean and
// an integer, all_boolean ends up false and some_numeric true, with the other two still false.
ParamKinds classify(SymbTable_ptr st, Olist_ptr params) {
  ParamKinds kinds;
  OLIST_FOREACH(params, it) {
    SymbType_ptr type = SymbTable_get_var_type(st, static_cast<node_ptr>(Oiter_element(it)));
    if (SymbType_is_boolean(type)) continue;
    kinds.all_boolean = false;
    if (SymbType_is_enum(type)) kinds.some_enum = true;
    if (SymbType_is_real(type)) kinds.some_real = true;
    if (SymbType_is_real(type) || SymbType_is_integer(type)) kinds.some_numeric = true;
  }
  return kinds;
}

// The config of the problem's quantifier and monotonicity, with the
// caller's switches and callbacks.
ParamRegionConfig make_config(PSynthProblem_ptr problem, const PSynthOptions* options,
                              const PSynthCallbacks* callbacks) {
  ParamRegionConfig config;
  // The defaults have to come first, since the assignments below overwrite some of them and leave
  // the rest in force.
  Param_init_config(&config);
  config.engine = options->engine;
  config.allow_bmc = options->allow_bmc;
  config.monotonic_atmost = options->monotonic_atmost;
  config.early_completeness_check = options->early_completeness_check;
  config.monotonic_layering = options->monotonic_layering;
  // Without callbacks the configuration keeps the values that Param_init_config gave it.
  if (callbacks != nullptr) {
    config.region_callback = callbacks->region_callback;
    config.layer_callback = callbacks->layer_callback;
    config.callback_data = callbacks->user_data;
  }
  if (PSynthProblem_is_quantifier_universal(problem)) {
    config.universal = true;
  } else if (PSynthProblem_is_quantifier_existential(problem)) {
    config.universal = false;
  } else {
    UTIL_REACHED_INVALID_CODE();
  }
  switch (PSynthProblem_get_monotonicity(problem)) {
    case PARAM_MONOTONICITY_NONE:
      config.monotonicity = PARAM_MONOTONICITY_NONE;
      // Layering depends on monotonicity, so it is switched off here even if the caller's options,
      // copied above, asked for it.
      config.monotonic_layering = false;
      break;
    case PARAM_MONOTONICITY_POSITIVE:
    case PARAM_MONOTONICITY_NEGATIVE:
      config.monotonicity = PSynthProblem_get_monotonicity(problem);
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  return config;
}

// A rewriter of the problem's property, its monitors shown in traces and
// starting true; the kind of machine encoding follows the engine.
Prop_Rewriter_ptr make_rewriter(KorvuEnv_ptr env, Prop_ptr prop, uint32_t engine) {
  if (uses_smt(engine)) {
    return PROP_REWRITER(BroxPropRewriter_create(env, prop, WFF_REWRITE_METHOD_STANDARD,
                                                 WFF_REWRITER_LTL_2_INVAR,
                                                 Brox_get_brox_encoding(env), nullptr));
  }
  // The expression machine is always requested, the others only if the environment already holds
  // one. With just a BDD machine present, the set is FSM_TYPE_SEXP and FSM_TYPE_BDD.
  int fsms = FSM_TYPE_SEXP;
  if (KorvuEnv_has_value(env, ENV_BOOL_FSM)) fsms |= FSM_TYPE_BOOL_SEXP;
  if (KorvuEnv_has_value(env, ENV_BDD_FSM)) fsms |= FSM_TYPE_BDD;
  if (KorvuEnv_has_value(env, ENV_BE_FSM)) fsms |= FSM_TYPE_BE;
  return Prop_Rewriter_create(env, prop, WFF_REWRITE_METHOD_STANDARD, WFF_REWRITER_LTL_2_INVAR,
                              fsms, enc_env_bdd_encoder(env));
}

// The engine that suits the rewritten property's kind.
void correct_engine(KorvuEnv_ptr env, PSynthProblem_ptr problem, Prop_ptr prop,
                    ParamRegionConfig* config) {
  Logger_ptr logger = node_env_logger(env);
  OptsHandler_ptr opts = node_env_options(env);
  // The kind is taken from the rewritten property, so this has to run after the rewriting. A
  // requested PSYNTH_ENGINE_BMC becomes PSYNTH_ENGINE_IC3 if the property turned into an
  // invariant, and stays as it is otherwise.
  const bool invariant = Prop_get_type(prop) == Prop_Invar;
  unsigned engine = config->engine;
  if (invariant) {
    if (engine == PSYNTH_ENGINE_SMT_BMC || engine == PSYNTH_ENGINE_SMT_BMC_IC3) {
      engine = PSYNTH_ENGINE_SMT_IC3;
    } else if (engine == PSYNTH_ENGINE_BMC || engine == PSYNTH_ENGINE_BMC_IC3_KLIVE) {
      engine = PSYNTH_ENGINE_IC3;
    }
  } else if (engine == PSYNTH_ENGINE_SMT_IC3) {
    engine = PSYNTH_ENGINE_SMT_BMC_IC3;
  } else if (engine == PSYNTH_ENGINE_IC3) {
    engine = PSYNTH_ENGINE_BMC_IC3_KLIVE;
  }
  // An engine that already fits leaves the configuration alone and logs nothing.
  if (engine == config->engine) return;
  config->engine = engine;
  Logger_vnlog(logger, node_env_wff_printer(env), opts, 1,
               "Parameter Synthesis: Problem named %N\n", PSynthProblem_get_name(problem));
  if (invariant) {
    Logger_vlog(logger, opts, 1,
                "Parameter Synthesis: Property can be converted into a pure invariant property\n");
    Logger_vlog(logger, opts, 1, "Parameter Synthesis: Forced engine to be IC3\n");
  } else {
    Logger_vlog(logger, opts, 1,
                "Parameter Synthesis: Property cannot be converted into a pure invariant "
                "property\n");
    Logger_vlog(logger, opts, 1,
                "Parameter Synthesis: Forced engine to be BMC with IC3 and k-liveness\n");
  }
}

// The Boolean parameters and the bits of the enumerative ones, in
// parameter order (the caller's list).
Olist_ptr params_as_bits(KorvuEnv_ptr env, Olist_ptr params) {
  SymbTable_ptr st = compile_env_symb_table(env);
  BoolEnc_ptr be = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc_env_bdd_encoder(env)));
  // A new list is filled and the problem's own parameter list is left unchanged. A Boolean b
  // followed by an enumerative e encoded on two bits gives b, then the two bits of e. Parameters
  // must be Boolean or enumerative, which compute tests before calling.
  Olist_ptr bits = Olist_create();
  OLIST_FOREACH(params, it) {
    auto* param = static_cast<node_ptr>(Oiter_element(it));
    if (SymbType_is_boolean(SymbTable_get_var_type(st, param))) {
      Olist_append(bits, param);
      continue;
    }
    NodeList_ptr var_bits = BoolEnc_get_var_bits(be, param);
    NODE_LIST_FOREACH(var_bits, b) Olist_append(bits, NodeList_get_elem_at(var_bits, b));
    // The bit list is released here, while its nodes live on in the result.
    NodeList_destroy(var_bits);
  }
  return bits;
}

// The region of step 7, or null; raised errors pass through.
node_ptr compute(KorvuEnv_ptr env, PSynthProblem_ptr problem, Prop_ptr prop, Olist_ptr params,
                 const ParamKinds& kinds, const ParamRegionConfig& config) {
  SymbTable_ptr st = compile_env_symb_table(env);
  if (all_params_are_boolean_or_enum(st, params)) {
    // This relies on the numeric order of the engine constants: engines numbered above
    // PSYNTH_ENGINE_SMT_IC3 receive enumerative parameters whole, the others go on to the tests
    // below. Reordering or inserting constants changes which path an engine takes.
    if (kinds.all_boolean || config.engine > PSYNTH_ENGINE_SMT_IC3) {
      return Param_compute_region(env, prop, params, config);
    }
    // The SMT engine reads the bits as free variables, without the
    // encoding's own constraint on their values, and would call values
    // safe that are not: refused.
    if (config.engine == PSYNTH_ENGINE_SMT_IC3) {
      Logger_log(node_env_logger(env), "Parameter Synthesis: Feature not yet supported\n");
      return nullptr;
    }
    // The remaining engines work on the bits in place of the enumerative parameters.
    Olist_ptr bits = params_as_bits(env, params);
    node_ptr region = nullptr;
    try {
      region = Param_compute_region(env, prop, bits, config);
    } catch (...) {
      Olist_destroy(bits);
      throw;
    }
    Olist_destroy(bits);
    // The region found speaks of bits. Going through a BDD expresses it in the original parameters
    // again, which is why params and not bits is passed.
    return region == nullptr ? nullptr : bdd_simplification(env, region, params);
  }
  // With a parameter that is neither Boolean nor enumerative, the one supported combination is an
  // invariant with an IC3 engine. A temporal property falls through to the message and a null
  // region, which the caller reports as a failure.
  const bool ic3 = config.engine == PSYNTH_ENGINE_IC3 || config.engine == PSYNTH_ENGINE_SMT_IC3;
  if (Prop_get_type(prop) == Prop_Invar && ic3) {
    return Param_compute_region(env, prop, params, config);
  }
  Logger_ptr logger = node_env_logger(env);
  OptsHandler_ptr opts = node_env_options(env);
  Logger_vnlog(logger, node_env_wff_printer(env), opts, 1,
               "Parameter Synthesis: Problem named %N\n", PSynthProblem_get_name(problem));
  Logger_vlog(logger, opts, 1,
              "Parameter Synthesis: The property cannot be converted into a pure\n"
              "Parameter Synthesis: invariant property, and some of the parameter\n"
              "Parameter Synthesis: variables are not pure boolean variables\n"
              "Parameter Synthesis: Feature not yet supported\n");
  return nullptr;
}

// Copies the node pointers in order into the list type that the BDD encoder takes. The caller
// destroys the list; the nodes are not affected.
NodeList_ptr node_list_of(Olist_ptr params) {
  NodeList_ptr list = NodeList_create();
  OLIST_FOREACH(params, it) NodeList_append(list, static_cast<node_ptr>(Oiter_element(it)));
  return list;
}

}  // namespace

// True for an empty list. It guards the steps that need a finite encoding: splitting parameters
// into bits and passing the region through a BDD.
bool all_params_are_boolean_or_enum(SymbTable_ptr st, Olist_ptr params) {
  OLIST_FOREACH(params, it) {
    SymbType_ptr type = SymbTable_get_var_type(st, static_cast<node_ptr>(Oiter_element(it)));
    if (!SymbType_is_boolean(type) && !SymbType_is_enum(type)) return false;
  }
  return true;
}

// Converts the region to a BDD and reads it back as a formula over params, so the outcome depends
// on the set of values and not on how the region was written. The parameters need a BDD encoding,
// so callers in this code first establish that they are Boolean or enumerative.
node_ptr bdd_simplification(KorvuEnv_ptr env, node_ptr region, Olist_ptr params) {
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  bdd_ptr bdd = BddEnc_expr_to_bdd(enc, region, nullptr);
  NodeList_ptr vars = node_list_of(params);
  node_ptr wff = nullptr;
  // The BDD and the variable list are both held from here on, so the error path releases the same
  // two things as the normal one.
  try {
    wff = BddEnc_bdd_to_wff(enc, bdd, vars);
  } catch (...) {
    NodeList_destroy(vars);
    bdd_free(BddEnc_get_dd_manager(enc), bdd);
    throw;
  }
  NodeList_destroy(vars);
  bdd_free(BddEnc_get_dd_manager(enc), bdd);
  return Wff2Nnf(env, wff);
}

// The configuration is passed by value, so an engine routine cannot alter the caller's copy. The
// Boolean argument of the two shared BMC routines is true for the SMT engines and false for the
// Boolean ones.
node_ptr Param_compute_region(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                              ParamRegionConfig config) {
  switch (config.engine) {
    case PSYNTH_ENGINE_BMC:
      return param_compute_region_bmc_ltl(env, prop, params,
                                          get_bmc_pb_length(node_env_options(env)), false, config);
    case PSYNTH_ENGINE_IC3:
      return param_ic3_compute_region(env, prop, params, config);
    case PSYNTH_ENGINE_SMT_IC3:
      return param_ic3_smt_compute_region(env, prop, params, config);
    case PSYNTH_ENGINE_BMC_IC3_KLIVE:
      // An invariant goes to the dedicated BMC and IC3 routine unless the early completeness check
      // was requested, which sends it to the k-liveness routine like a temporal property. When
      // solving rewrites the property, correct_engine has already moved invariants to plain IC3,
      // so this test matters mainly without rewriting.
      if (Prop_get_type(prop) == Prop_Invar && !config.early_completeness_check) {
        return param_bmc_ic3_compute_region(env, prop, params, config);
      }
      return param_compute_region_bmc_klive_ltl(
          env, prop, params, get_bmc_pb_length(node_env_options(env)), false, config);
    case PSYNTH_ENGINE_SMT_BMC:
      return param_compute_region_bmc_ltl(env, prop, params,
                                          get_bmc_pb_length(node_env_options(env)), true, config);
    case PSYNTH_ENGINE_SMT_BMC_IC3:
      return param_compute_region_bmc_klive_ltl(
          env, prop, params, get_bmc_pb_length(node_env_options(env)), true, config);
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

node_ptr PSynth_resolve_universal_region(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                                         int monotonicity, const PSynthOptions* options) {
  // Wraps the arguments in an unnamed temporary problem without an optimisation function, so that
  // the ordinary solving path can be reused.
  PSynthProblem_ptr problem = PSynthProblem_create(env, nullptr, nullptr, params, PSYNTH_UNIVERSAL,
                                                   monotonicity, prop, PSYNTH_OPT_NONE, nullptr);
  node_ptr region = nullptr;
  try {
    // The region is fetched while the problem still exists; a nonzero result leaves it null for
    // the caller.
    if (PSynth_resolve_problem(problem, options) == 0) region = PSynthProblem_get_region(problem);
  } catch (...) {
    PSynthProblem_destroy(problem);
    throw;
  }
  PSynthProblem_destroy(problem);
  return region;
}

int PSynth_resolve_problem(PSynthProblem_ptr problem, const PSynthOptions* options) {
  return PSynth_resolve_problem_w_callbacks(problem, options, nullptr);
}

// Returns 1 for a refused optimisation function, an unsupported combination or an error raised
// while solving. On success the region is stored in the problem and the result is 0.
int PSynth_resolve_problem_w_callbacks(PSynthProblem_ptr problem, const PSynthOptions* options,
                                       const PSynthCallbacks* callbacks) {
  KorvuEnv_ptr env = node_env_of(problem);
  Logger_ptr logger = node_env_logger(env);
  OptsHandler_ptr opts = node_env_options(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  node_ptr name = PSynthProblem_get_name(problem);
  // A stored region is reused and not recomputed, even if the options differ from those of the
  // earlier call.
  if (PSynthProblem_get_region(problem) != nullptr) {
    Logger_vnlog(logger, printer, opts, 1, "Parameter Synthesis: Problem named %N already solved\n",
                 name);
    return 0;
  }
  Olist_ptr params = PSynthProblem_get_params(problem);
  const ParamKinds kinds = classify(compile_env_symb_table(env), params);
  if (kinds.some_enum && kinds.some_real) {
    Logger_nlog(logger, printer,
                "Parameter Synthesis: Problem %N contains enumerative and real parameters\n", name);
    Logger_log(logger,
               "Parameter Synthesis: Mixed enumerative and real parameters are not "
               "supported\n");
    return 0;
  }
  node_ptr function = nullptr;
  int kind = PSYNTH_OPT_NONE;
  PSynthProblem_get_opt_function(problem, &function, &kind);
  // Both a kind and a function are needed for a real optimisation request; it is refused before
  // any property or machine is touched.
  if (kind != PSYNTH_OPT_NONE && function != nullptr) {
    Logger_nlog(logger, printer,
                "Parameter Synthesis: Problem named %N contains optimization function ", name);
    Logger_nlog(logger, printer, "%s(%N)\n", kind == PSYNTH_OPT_MIN ? "MIN" : "MAX", function);
    Logger_log(logger, "Parameter Synthesis: Feature not yet supported\n");
    return 1;
  }
  ParamRegionConfig config = make_config(problem, options, callbacks);
  Prop_ptr prop = PSynthProblem_get_property(problem);
  // The engines need the machines attached to the property, so they are set up here if that has
  // not happened yet.
  if (Prop_get_scalar_sexp_fsm(prop) == nullptr) Prop_set_environment_fsms(env, prop);
  Prop_Rewriter_ptr rewriter = nullptr;
  Prop_ptr negated = nullptr;
  int result = 1;
  // Errors raised in the body end it early and leave result at 1, since 0 is assigned as its very
  // last step. The cleanup after the call therefore runs in both cases.
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (options->rewrite_property) {
      // Without rewriting, an existential problem goes to the engine as it is, with
      // config.universal still false.
      if (!config.universal) {
        // The rewriting may turn the property into an invariant, whose
        // expression negated is no longer the property's negation: the
        // negation is taken first and its universal region complemented.
        node_ptr negation = ExprMgr_not(wff_env_expr_mgr(env), Prop_get_expr_core(prop));
        negated = Prop_create_partial(env, Wff2Nnf(env, negation), Prop_Ltl);
        Prop_set_environment_fsms(env, negated);
        prop = negated;
        config.universal = true;
      }
      rewriter = make_rewriter(env, prop, config.engine);
      // Both monitor settings have to be made before the rewriting, which is the step that uses
      // them.
      Prop_Rewriter_make_monitor_vars_visible(rewriter);
      Prop_Rewriter_initialize_monitor_vars_to_true(rewriter);
      prop = Prop_Rewriter_rewrite(rewriter);
      correct_engine(env, problem, prop, &config);
    }
    // Monotonicity is kept for purely Boolean parameters only. A single enumerative or numeric one
    // makes the engine run without it, and the log tells the user.
    if (!kinds.all_boolean && config.monotonicity != PARAM_MONOTONICITY_NONE) {
      config.monotonicity = PARAM_MONOTONICITY_NONE;
      Logger_log(logger,
                 "Switching to a not monotonic problem since the parameters are NOT pure "
                 "boolean\n");
    }
    node_ptr region = compute(env, problem, prop, params, kinds, config);
    // An unsupported combination ends here: result stays 1 and the problem keeps no region.
    if (region == nullptr) return;
    // Some execution satisfies the property exactly where not all executions satisfy its negation.
    // If the negation holds universally for the region p, the existential region is therefore !p.
    if (negated != nullptr) region = ExprMgr_not(wff_env_expr_mgr(env), region);
    // The guard keeps integer and real parameters away from the BDD step. It comes after the
    // complement, so that the final formula is the one simplified.
    if (options->bdd_simplify_region &&
        all_params_are_boolean_or_enum(compile_env_symb_table(env), params)) {
      region = bdd_simplification(env, region, params);
    }
    PSynthProblem_set_region(problem, region);
    result = 0;
  });
  // The rewriter is null when rewriting was off or an error came before its creation. It must hand
  // its outcome back to the original property before it is destroyed, and it goes before the
  // negated property, which it may have been built on.
  if (rewriter != nullptr) {
    Prop_Rewriter_update_original_property(rewriter);
    Prop_Rewriter_destroy(rewriter);
  }
  if (negated != nullptr) Prop_destroy(negated);
  return result;
}

// Checks the stored region by model checking with the engine family named in the options. Returns
// -1 when there is no region, 0 when it is confirmed or the check is skipped, and 1 when it is
// refuted or no proof was found.
int PSynth_validate_result(PSynthProblem_ptr problem, const PSynthOptions* options) {
  KorvuEnv_ptr env = node_env_of(problem);
  StreamMgr_ptr streams = node_env_streams(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  OptsHandler_ptr opts = node_env_options(env);
  node_ptr name = PSynthProblem_get_name(problem);
  node_ptr region = PSynthProblem_get_region(problem);
  if (region == nullptr) return -1;
  // With a false region the implication below would hold whatever the property says, so checking
  // it would prove nothing.
  if (ExprMgr_is_false(em, region)) {
    StreamMgr_nprint_output(streams, printer,
                            "The region for \"%N\" is FALSE, I cannot prove if it is CORRECT or "
                            "WRONG\n",
                            name);
    return 0;
  }
  // The claim below is about all executions, whereas an existential region promises only some, so
  // this check does not apply to it.
  if (PSynthProblem_is_quantifier_existential(problem)) {
    StreamMgr_nprint_output(streams, printer,
                            "The quantifier for \"%N\" is existential, skipping check\n", name);
    return 0;
  }
  // For region p and property G x the claim is p -> G x: wherever the parameters lie in the
  // region, the property has to hold. It covers soundness only; a region that is too small also
  // passes.
  node_ptr claim =
      ExprMgr_implies(em, region, Prop_get_expr_core(PSynthProblem_get_property(problem)));
  StreamMgr_nprint_output(streams, printer, "Validating region with property: %N\n", claim);
  Prop_ptr check = Prop_create_partial(env, claim, Prop_Ltl);
  Prop_set_environment_fsms(env, check);
  const bool ran = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    // The claim is built as a temporal property, so plain IC3 and its combined variant share one
    // LTL check in each family.
    switch (options->engine) {
      case PSYNTH_ENGINE_IC3:
      case PSYNTH_ENGINE_BMC_IC3_KLIVE: {
        Ic3QuorvexOpts ic3;
        Ic3_quorvex_opts_init_ltl(&ic3, env);
        Ic3_aiger_check_ltl_property_lib(env, check, &ic3, enc_env_bdd_encoder(env));
        break;
      }
      case PSYNTH_ENGINE_SMT_IC3:
      case PSYNTH_ENGINE_SMT_BMC_IC3: {
        Ic3BroxOpts ic3;
        Ic3_broxic3_opts_init_ltl(&ic3, env);
        Ic3_smt_check_ltl_property(env, check, &ic3, nullptr, nullptr);
        break;
      }
      case PSYNTH_ENGINE_BMC:
      case PSYNTH_ENGINE_SMT_BMC: {
        // Loop and bound come from the environment's BMC options, not from the synthesis options.
        const int loop = Bmc_Utils_ConvertLoopFromString(get_bmc_pb_loop(opts), nullptr);
        const int k = get_bmc_pb_length(opts);
        if (options->engine == PSYNTH_ENGINE_BMC) {
          Bmc_GenSolveLtl(env, check, k, loop, true, true, BMC_DUMP_NONE, nullptr);
        } else {
          Quendle_bmc_check_ltl(env, check, k, loop, -1, false, get_brox_dump_format(opts),
                                nullptr);
        }
        break;
      }
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  });
  // An error during the check counts as unchecked and so ends in the "NO proof" message. The
  // status has to be copied before the temporary property is destroyed.
  const Prop_Status status = ran ? Prop_get_status(check) : Prop_Unchecked;
  Prop_destroy(check);
  if (status == Prop_True) {
    StreamMgr_nprint_output(streams, printer, "The region for \"%N\" is CORRECT\n", name);
    return 0;
  }
  if (status == Prop_False) {
    StreamMgr_nprint_output(streams, printer, "The region for \"%N\" is WRONG\n", name);
  } else {
    StreamMgr_nprint_output(streams, printer,
                            "There is NO proof that the region for \"%N\" is CORRECT\n", name);
  }
  return 1;
}
