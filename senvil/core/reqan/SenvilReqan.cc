/*
 * Answers consistency, possibility and assertion questions about a hybrid model by turning each
 * into one formula and having a model checker look for a run that breaks it. A check builds a new
 * property and then goes one of two ways: the BDD engine works on a translation over the model's
 * symbols, the other engines on a three-step translation of the compiled model. Both translations
 * are built on first need and kept in the analysis until its finalizer runs. A failed check leaves
 * through the error manager, and the new property is destroyed on the way out. The show functions
 * take a checked property and put its status into words.
 */
#include "senvil/core/reqan/SenvilReqan.h"

#include <string>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/compile/SenvilCompiler.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/translate/SenvilAsync2Sync.h"
#include "senvil/core/translate/SenvilHreltl2Ltl.h"
#include "senvil/core/translate/SenvilHyb2Disc.h"
#include "senvil/core/translate/SenvilMcWrapper.h"
#include "senvil/core/translate/SenvilNet2Mono.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"

// A non-null translation is the sign that the chain is complete: it stays null until the encoding
// has succeeded, even when steps and network are already set. The BDD translation is separate and
// is not touched when the chain is taken down and rebuilt.
struct SenvilReqan_TAG {
  EnvObject_TAG parent;
  HrcNode_ptr model;
  SenvilTranslateComp_ptr translation;
  int language;
  // The steps of the translation, first to last, and the network the first
  // one reads: the analysis built them and destroys them.
  Olist_ptr steps;
  SenvilNetwork_ptr network;
  // The BDD engine's translation of the properties over the model alone.
  SenvilHreltlNoContinuous2Ltl_ptr bdd_translation;
};

namespace {

KorvuEnv_ptr env_of(SenvilReqan_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// Steps go last first: each reads the destination environment of the one
// before it.
void destroy_chain(SenvilReqan_ptr self) {
  // The composition goes before the steps it was created from, and the network goes last because
  // the first step reads it. Each pointer is set back to null, so this can run after a partial
  // build and again from the finalizer.
  if (self->translation != nullptr) SenvilTranslateComp_destroy(self->translation);
  self->translation = nullptr;
  if (self->steps != nullptr) {
    // The list holds hybrid-to-discrete, asynchronous-to-synchronous and network-to-monolithic in
    // that order, so after the reversal the monolithic step is freed first. Reversing in place
    // does no harm, as the list itself is destroyed right after.
    Olist_reverse(self->steps);
    OLIST_FOREACH(self->steps, it) {
      SenvilTranslateBase_destroy(static_cast<SenvilTranslateBase_ptr>(Oiter_element(it)));
    }
    Olist_destroy(self->steps);
    self->steps = nullptr;
  }
  if (self->network != nullptr) SenvilNetwork_destroy(self->network);
  self->network = nullptr;
}

// Reached from SenvilReqan_destroy through Object_destroy. The model is left alone, since it
// belongs to the caller.
void senvil_reqan_finalize(Object_ptr object, void*) {
  SenvilReqan_ptr self = reinterpret_cast<SenvilReqan_ptr>(object);
  destroy_chain(self);
  if (self->bdd_translation != nullptr) SenvilHreltlNoContinuous2Ltl_destroy(self->bdd_translation);
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

// TRUE and the flattened formulas of the set, in its order.
node_ptr senvil_reqan_build_conjunction(KorvuEnv_ptr env, Set_t set, bool negate) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  // Starting from TRUE gives the empty set a meaning: TRUE, or its negation. For a set of p and q
  // the result is (TRUE & p) & q, and negate wraps the whole conjunction, not each member.
  node_ptr expr = ExprMgr_true(em);
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    Prop_ptr prop = PROP(Set_GetMember(set, it));
    expr = ExprMgr_and(em, expr, Prop_get_flattened_expr(prop, compile_env_symb_table(env)));
  }
  return negate ? ExprMgr_not(em, expr) : expr;
}

// The hybrid network of a copy of the model, compiled in the environment.
SenvilNetwork_ptr compile_model(SenvilReqan_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  SenvilCompiler_ptr compiler = SenvilCompiler_create_from_hierarchy(
      env, false, SENVIL_HRC_NODE(HrcNode_recursive_copy(self->model)));
  SenvilNetwork_ptr net = nullptr;
  // The compile steps run under protection so that a failure in them still reaches
  // SenvilCompiler_destroy; it is raised again below with status 1. Their order matters: the type
  // check needs the symbols in the table, and the network is made only from a model that passed
  // the check.
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    SenvilCompiler_populate_symbol_table(compiler);
    if (!SenvilCompiler_type_check(compiler)) {
      ErrorMgr_error_type_system_violation(node_env_error_mgr(env));
    }
    SenvilCompiler_create_network(compiler);
    net = SenvilCompiler_get_network(compiler);
  });
  // The network is used after the compiler is gone, so from here on it has to be freed separately,
  // which destroy_chain does.
  SenvilCompiler_destroy(compiler);
  if (!done) {
    if (net != nullptr) SenvilNetwork_destroy(net);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  return net;
}

// Translates the step and keeps it among the steps, also when the
// translation fails, so that the analysis destroys it.
SenvilTranslateBase_ptr add_step(SenvilReqan_ptr self, SenvilTranslateBase_ptr step) {
  Olist_append(self->steps, step);
  SenvilTranslateBase_translate(step);
  SenvilTranslateBase_get_dst_model(step);
  return step;
}

// The chain from the hybrid model to one monolithic machine prepared for
// the SMT engines; the time variable is kept for k-zeno only.
void senvil_reqan_build_empty_mono(SenvilReqan_ptr self, int engine) {
  // The chain was built and encoded by an earlier check, so there is nothing left to do.
  if (self->translation != nullptr) return;
  KorvuEnv_ptr env = env_of(self);
  destroy_chain(self);  // what a failed earlier attempt left
  self->network = compile_model(self);
  self->steps = Olist_create();

  // The third argument is true for SENVIL_REQAN_KZENO alone; the SMT engines and
  // SENVIL_REQAN_KZENO_NO_TIME pass false.
  SenvilHyb2DiscOpt_ptr hyb_opts = SenvilHyb2DiscOpt_create(
      SENVIL_UNTIME_GLOBAL, false, engine == SENVIL_REQAN_KZENO, true, false, false, 0, 0, 0, true);
  SenvilHyb2Disc_ptr hyb2disc =
      SenvilHyb2Disc_create(env, SENVIL_NETWORK_HYBRID_ASYNC(self->network), hyb_opts);
  SenvilHyb2DiscOpt_destroy(hyb_opts);
  SenvilTranslateBase_ptr step = add_step(self, SENVIL_TRANSLATE_BASE(hyb2disc));

  // Each further step is created in the destination environment of the step before it and reads
  // that step's destination model, so the three cannot change places: the asynchronous discrete
  // network becomes a synchronous one, and that becomes a single state machine.
  SenvilAsync2SyncOpt_ptr a2s_opts = SenvilAsync2SyncOpt_create(false, true);
  SenvilAsync2Sync_ptr a2s = SenvilAsync2Sync_create(
      SenvilTranslateBase_get_dst_env(step),
      SENVIL_NETWORK_DISC_ASYNC(SenvilTranslateBase_get_dst_model(step)), a2s_opts);
  SenvilAsync2SyncOpt_destroy(a2s_opts);
  step = add_step(self, SENVIL_TRANSLATE_BASE(a2s));

  SenvilNet2MonoOpt_ptr n2m_opts = SenvilNet2MonoOpt_create(false);
  SenvilNet2Mono_ptr n2m = SenvilNet2Mono_create(
      SenvilTranslateBase_get_dst_env(step),
      SENVIL_NETWORK_DISC_SYNC(SenvilTranslateBase_get_dst_model(step)), n2m_opts, nullptr);
  SenvilNet2MonoOpt_destroy(n2m_opts);
  step = add_step(self, SENVIL_TRANSLATE_BASE(n2m));

  // The composition stays in a local until the encoding has succeeded. On failure only the
  // composition is destroyed here; the steps and the network remain in the analysis, where the
  // next attempt or the finalizer frees them.
  SenvilTranslateComp_ptr chain = SenvilTranslateComp_create(self->steps);
  if (SenvilTranslate_go_brox(
          SenvilTranslateBase_get_dst_env(step), SenvilTranslateBase_get_dst_cmps(step),
          static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(step))) != 0) {
    SenvilTranslateComp_destroy(chain);
    StreamMgr_print_error(node_env_streams(env),
                          "Error: the variables of the discretized model could not be encoded\n");
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  self->translation = chain;
}

// For error messages only. The default serves both k-zeno codes, because senvil_reqan_check has
// refused codes outside the enumeration before it asks for a name.
const char* engine_name(int engine) {
  switch (engine) {
    case SENVIL_REQAN_SMT_BMC:
      return "SMT BMC";
    case SENVIL_REQAN_SMT_SBMC:
      return "SMT SBMC";
    case SENVIL_REQAN_BDD:
      return "BDD";
    default:
      return "KZeno";
  }
}

// Both k-zeno codes map to the same algorithm. The default stands for SMT SBMC: the BDD engine
// does not come here, as its wrapper has a create function of its own.
int wrapper_algorithm(int engine) {
  switch (engine) {
    case SENVIL_REQAN_KZENO_NO_TIME:
    case SENVIL_REQAN_KZENO:
      return SENVIL_HRELTL_KZENO;
    case SENVIL_REQAN_SMT_BMC:
      return SENVIL_HRELTL_BMC;
    default:
      return SENVIL_HRELTL_SBMC;
  }
}

// Runs the wrapper on the property. An engine that did not run to its end
// fails the check: its property would otherwise read as "nothing found
// within the bound".
// Whether the hierarchy constrains its variables anywhere. The BDD
// translation keeps only the model's symbols, which is sound only when
// its runs are all the valuations of its variables.
bool has_behaviour(HrcNode_ptr node) {
  const Oiter lists[] = {
      HrcNode_get_init_exprs_iter(node),        HrcNode_get_invar_exprs_iter(node),
      HrcNode_get_trans_exprs_iter(node),       HrcNode_get_urgent_exprs_iter(node),
      HrcNode_get_justice_exprs_iter(node),     HrcNode_get_compassion_exprs_iter(node),
      HrcNode_get_init_assign_exprs_iter(node), HrcNode_get_invar_assign_exprs_iter(node),
      HrcNode_get_next_assign_exprs_iter(node), HrcNode_get_urgent_assign_exprs_iter(node)};
  // An iterator that is already at its end stands for an empty list, so the first non-empty list
  // settles the answer.
  for (Oiter it : lists)
    if (!Oiter_is_end(it)) return true;
  // The synchronization and flow lists belong to hybrid nodes, so the cast has to wait for this
  // test.
  if (SenvilHrcNode_is_hybrid(node)) {
    auto* hybrid = SENVIL_HRC_NODE(node);
    const Oiter own[] = {SenvilHrcNode_get_sync_exprs_iter(hybrid),
                         SenvilHrcNode_get_flow_exprs_iter(hybrid),
                         SenvilHrcNode_get_explicit_flow_exprs_iter(hybrid),
                         SenvilHrcNode_get_urgent_exprs_iter(hybrid)};
    for (Oiter it : own)
      if (!Oiter_is_end(it)) return true;
  }
  // A constraint deep in the hierarchy counts as much as one at the root: a root with empty lists
  // and a child with one INVAR expression gives true.
  Slist_ptr children = HrcNode_get_child_hrc_nodes(node);
  for (Siter i = Slist_first(children); !Siter_is_end(i); i = Siter_next(i))
    if (has_behaviour(static_cast<HrcNode_ptr>(Siter_element(i)))) return true;
  return false;
}

// The property as LTL over the model's discrete variables alone, the
// destination prepared for the engines. The translation serves every later
// BDD check of the analysis.
void senvil_reqan_build_bdd(SenvilReqan_ptr self, Prop_ptr prop) {
  KorvuEnv_ptr env = env_of(self);
  // A null model is refused together with a constrained one, before a translation is created, so a
  // refused check leaves bdd_translation as it was.
  if (self->model == nullptr || has_behaviour(self->model)) {
    StreamMgr_print_error(node_env_streams(env),
                          "Error: the BDD engine does not check HRELTL requirements of hybrid "
                          "models with constraints\n");
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  if (self->bdd_translation == nullptr)
    self->bdd_translation = SenvilHreltlNoContinuous2Ltl_create(env, self->model);
  SenvilTranslateBase_ptr q = SENVIL_TRANSLATE_BASE(self->bdd_translation);
  // Only the translation object is kept between checks. Translating the property and encoding the
  // destination run again for each check, in this order, so that the encoding sees the destination
  // as the new property left it.
  SenvilTranslateBase_trans_prop(q, prop);
  if (SenvilTranslate_go_brox(
          SenvilTranslateBase_get_dst_env(q), SenvilTranslateBase_get_dst_cmps(q),
          static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(q))) != 0) {
    StreamMgr_print_error(node_env_streams(env),
                          "Error: the variables of the translated model could not be encoded\n");
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
}

void senvil_reqan_check(SenvilReqan_ptr self, Prop_ptr prop, int engine) {
  KorvuEnv_ptr env = env_of(self);
  // A caller's wrong code fails the check, not the program.
  if (engine < SENVIL_REQAN_KZENO_NO_TIME || engine > SENVIL_REQAN_BDD) {
    StreamMgr_print_error(node_env_streams(env),
                          "Error: the hybrid requirement analysis has no engine %d\n", engine);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  SenvilHreltlWrap_ptr wrapper = nullptr;
  // In both branches the translation is prepared first, because the wrapper is created on top of
  // it.
  if (engine == SENVIL_REQAN_BDD) {
    senvil_reqan_build_bdd(self, prop);
    wrapper = SenvilHreltlWrap_create_bdd(self->bdd_translation, SENVIL_MODEL_HYBRID);
  } else {
    senvil_reqan_build_empty_mono(self, engine);
    // The configured problem length serves twice: with a length of 10 the search bound is 10 and
    // k-liveness also goes up to 10.
    const int bound = get_bmc_pb_length(node_env_options(env));
    SenvilHreltlWrapAlgOpts options;
    SenvilHreltlWrapAlgOpts_init(&options);
    options.kzeno_bound_mode = 0;
    options.bound = bound;
    options.klive_max_k = bound;
    wrapper = SenvilHreltlWrap_create(self->translation, SENVIL_MODEL_HYBRID,
                                      wrapper_algorithm(engine), &options);
  }
  // The engine's own report goes to its silenced output: the error says why.
  std::string reason;
  // The wrapper is handed the address of a local string, so it must be destroyed before this
  // function returns or throws, as both paths below do. The text itself is still there for the
  // message after the wrapper is gone.
  SenvilMcWrapper_set_reason(SENVIL_MC_WRAPPER(wrapper), &reason);
  // Starting from failure sends a wrapper that did not initialize down the same error path as an
  // engine that returned non-zero. Without a reason the message ends at "did not complete";
  // otherwise a colon and the reason follow.
  int status = 1;
  if (SenvilMcWrapper_is_initialized(SENVIL_MC_WRAPPER(wrapper))) {
    try {
      status = SenvilMcWrapper_call_mc(SENVIL_MC_WRAPPER(wrapper), prop);
    } catch (...) {
      SenvilHreltlWrap_destroy(wrapper);
      throw;
    }
  }
  SenvilHreltlWrap_destroy(wrapper);
  // Zero says only that the engine ran to its end. The verdict is in the status of the property.
  if (status == 0) return;
  StreamMgr_print_error(node_env_streams(env),
                        "Error: the hybrid requirement analysis with %s did not complete%s%s\n",
                        engine_name(engine), reason.empty() ? "" : ": ", reason.c_str());
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// Holds the property until the check has succeeded: the caller receives either a checked property
// or the exception, in which case the property is already destroyed.
Prop_ptr checked(SenvilReqan_ptr self, Prop_ptr prop, int engine) {
  try {
    senvil_reqan_check(self, prop, engine);
  } catch (...) {
    SenvilProp_destroy(prop);
    throw;
  }
  return prop;
}

// Prints the line of the status; 1 for a property in error.
int show(SenvilReqan_ptr self, Prop_ptr prop, const char* const* lines, const char* witness) {
  KorvuEnv_ptr env = env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  const int status = Prop_get_status(prop);
  int result = 0;
  switch (status) {
    case Prop_Unchecked:
    case Prop_True:
      // The array holds the texts for unchecked, true and false, then the name of the show
      // function. The index relies on Prop_True following Prop_Unchecked directly: unchecked gives
      // 0 and true gives 1.
      StreamMgr_print_output(streams, "%s", lines[status - Prop_Unchecked]);
      break;
    case Prop_False:
      StreamMgr_print_output(streams, "%s", lines[2]);
      if (witness == nullptr) break;  // consistency: the line says it all
      // The possibility and assertion texts for a false property have no line end, so both
      // branches must finish the line. With trace 3 it reads "possibility exists and trace 3 is a
      // witness"; with counterexamples switched off it ends in a full stop.
      if (opt_counter_examples(node_env_options(env))) {
        StreamMgr_print_output(streams, witness, Prop_get_trace(prop));
      } else {
        StreamMgr_print_output(streams, ".\n");
      }
      break;
    case 5:
      StreamMgr_print_error(streams, "Senvil ReqAn: an error occurred\n");
      result = 1;
      break;
    default:
      // A status no analysis gives is reported as an error, not a stop.
      StreamMgr_print_error(streams, "%s: %s\n", lines[3], "impossible status");
      result = 1;
  }
  StreamMgr_flush_streams(streams);
  return result;
}

}  // namespace

// Nothing is compiled or translated yet. The node is kept by pointer and read by later checks, so
// it must stay valid as long as checks are made. The null fields matter, since the builders and
// the cleanup test them.
SenvilReqan_ptr SenvilReqan_create(KorvuEnv_ptr env, HrcNode_ptr model, int language) {
  SenvilReqan_ptr self = ALLOC(SenvilReqan_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = senvil_reqan_finalize;
  self->model = model;
  self->translation = nullptr;
  self->language = language;
  self->steps = nullptr;
  self->network = nullptr;
  self->bdd_translation = nullptr;
  return self;
}

void SenvilReqan_destroy(SenvilReqan_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Asks whether the negated conjunction holds in every run; for p and q that is !(p & q). If it is
// false, the counterexample is a run that meets all the requirements, so they are consistent. If
// it is true, no such run exists.
Prop_ptr SenvilReqan_check_consistency(SenvilReqan_ptr self, Set_t requirements, int engine) {
  KorvuEnv_ptr env = env_of(self);
  // The new property takes its type from the first member, which is why the set must not be empty.
  // The types of the other members are not looked at.
  const Prop_Type type =
      Prop_get_type(PROP(Set_GetMember(requirements, Set_GetFirstIter(requirements))));
  Prop_ptr prop =
      SenvilProp_create_partial(env, senvil_reqan_build_conjunction(env, requirements, true), type);
  return checked(self, prop, engine);
}

// A possibility exists when some run satisfies it together with all the requirements, so this is
// the consistency question on a larger set: for p, q and the possibility r it checks !(p & q & r).
Prop_ptr SenvilReqan_check_possibility(SenvilReqan_ptr self, Set_t requirements,
                                       Prop_ptr possibility, int engine) {
  KorvuEnv_ptr env = env_of(self);
  // Adding to a copy leaves the caller's set unchanged, and the copy is released once the formula
  // is built. The type comes from the possibility, so the requirements may be empty here.
  Set_t all = Set_AddMember(Set_Copy(requirements), reinterpret_cast<Set_Element_t>(possibility));
  Prop_ptr prop = SenvilProp_create_partial(env, senvil_reqan_build_conjunction(env, all, true),
                                            Prop_get_type(possibility));
  Set_ReleaseSet(all);
  return checked(self, prop, engine);
}

// Checks that the requirements imply the assertion; a false result means some run meets every
// requirement and breaks the assertion. If the requirements contradict each other the implication
// holds in every run, so the assertion is reported to hold. A consistency check tells the two
// cases apart.
Prop_ptr SenvilReqan_check_assertion(SenvilReqan_ptr self, Set_t requirements, Prop_ptr assertion,
                                     int engine) {
  KorvuEnv_ptr env = env_of(self);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr premise = Set_IsEmpty(requirements)
                         ? ExprMgr_true(em)
                         : senvil_reqan_build_conjunction(env, requirements, false);
  Prop_ptr prop = SenvilProp_create_partial(
      env,
      ExprMgr_implies(em, premise, Prop_get_flattened_expr(assertion, compile_env_symb_table(env))),
      Prop_get_type(assertion));
  return checked(self, prop, engine);
}

// The property is a negation, so the verdict is turned round: true prints "NOT consistent" and
// false prints "consistent". No witness text is passed, as the line for false is already complete.
int SenvilReqan_show_consistency_result(SenvilReqan_ptr self, Prop_ptr prop) {
  static const char* const lines[] = {
      "Senvil ReqAn: could not find if requisites are consistent or not\n",
      "Senvil ReqAn: given requisites are NOT consistent\n",
      "Senvil ReqAn: given requisites are consistent\n", "SenvilReqan_show_consistency_result"};
  return show(self, prop, lines, nullptr);
}

// A false property is the positive answer here, and its trace is the run that shows the
// possibility.
int SenvilReqan_show_possibility_result(SenvilReqan_ptr self, Prop_ptr prop) {
  static const char* const lines[] = {"Senvil ReqAn: cannot say if possibility exists\n",
                                      "Senvil ReqAn: possibility does not exist\n",
                                      "Senvil ReqAn: possibility exists",
                                      "SenvilReqan_show_possibility_result"};
  return show(self, prop, lines, " and trace %d is a witness\n");
}

// This property is not negated, so true means that the assertion holds, and the trace of a false
// one is a run that breaks it.
int SenvilReqan_show_assertion_result(SenvilReqan_ptr self, Prop_ptr prop) {
  static const char* const lines[] = {
      "Senvil ReqAn: cannot say if assertion holds\n", "Senvil ReqAn: assertion holds\n",
      "Senvil ReqAn: assertion does not hold", "SenvilReqan_show_assertion_result"};
  return show(self, prop, lines, " and trace %d is a ctx\n");
}
