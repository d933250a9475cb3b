/*
 * Wraps one requirement model, discrete, timed or hybrid, and routes consistency, possibility and
 * assertion checks to the engine that fits its type and the requested algorithm. The state shared
 * by these steps lives in the environment: ReqanProxy_set_up puts the model's symbol table,
 * encodings and machines there, the engines read them from there, and setup_flags records what was
 * installed. A discrete or timed proxy is therefore created, set up for an engine family, checked,
 * reset and then destroyed. A hybrid proxy hands its checks to a SenvilReqan object and gives its
 * changes back on destruction instead of on reset.
 */
#include "senvil/core/reqan/ReqanProxy.h"

#include "korvu/core/be/be.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/bmc/sbmc/sbmcStructs.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/hrc/dumpers/HrcDumper.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/compile/type_checking/CheckerSenvil.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/hrc/dumpers/HrcDumperZemo.h"
#include "senvil/core/reqan/SenvilReqan.h"
#include "tabri/core/compile/TabriSymbTable.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/exec/BroxEvaluator.h"
#include "tabri/core/reqan/reqan.h"
#include "tabri/core/time/TimePkg.h"
#include "tabri/core/time/TimedReqan.h"

// State of one proxy. EnvObject_TAG has to stay the first member, because the ENV_OBJECT and
// OBJECT casts treat a pointer to the proxy as a pointer to its parent.
struct ReqanProxy_TAG {
  EnvObject_TAG parent;
  // Created in ReqanProxy_create and destroyed in release_hybrid; null for the other two types.
  SenvilReqan_ptr hybrid;  // hybrid models only
  // Stored as given, without a copy. The type field alone decides which cast is valid, so read it
  // through flat_model only after ruling out the hybrid type.
  void* model;             // FlatHierarchy_ptr (discrete, timed) or HrcNode_ptr (hybrid)
  ReqanProxyType type;
  // Bit set of REQAN_PROXY_SETUP_ values. The undo code reads it to decide what to take down, so a
  // bit has to be set by the same step that installs the matching objects.
  int setup_flags;
  // The environment's own symbol table, parked here while the proxy's table takes its place. Null
  // before preparation, after restoring, or when the environment had none.
  SymbTable_ptr saved_symb_table;
  ReqanProxyLanguage language;
  // When true, no machine is built from the model, and the engines receive the flag so that they
  // know it.
  bool empty_fsm;
  // The encodings the discretization of a hybrid model installs in the
  // environment when it has none: they go with the proxy.
  bool had_bool_enc;
  bool had_bdd_enc;
  // Bounds of the SMT IC3 engine (0: none): its frames and the k of its
  // k-liveness.
  int ic3_max_frames;
  int ic3_klive_max_k;
};

namespace {

// The environment comes from the parent object, so this works only until env_object_deinit has
// run.
KorvuEnv_ptr env_of(const ReqanProxy_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// Valid for discrete and timed proxies only; the cast is unchecked and a hybrid model is an
// HrcNode.
FlatHierarchy_ptr flat_model(const ReqanProxy_ptr self) {
  return static_cast<FlatHierarchy_ptr>(self->model);
}

const char* type_name(ReqanProxyType type) {
  switch (type) {
    case REQAN_PROXY_TYPE_DISCRETE:
      return "discrete";
    case REQAN_PROXY_TYPE_HYBRID:
      return "hybrid";
    case REQAN_PROXY_TYPE_TIMED:
      return "timed";
  }
  UTIL_REACHED_INVALID_CODE();
}

const char* language_name(ReqanProxyLanguage language) {
  switch (language) {
    case REQAN_PROXY_LANGUAGE_DEFAULT:
      return "default";
    case REQAN_PROXY_LANGUAGE_HRELTL:
      return "HRELTL";
    case REQAN_PROXY_LANGUAGE_SMT_LTL:
      return "SMT LTL";
    case REQAN_PROXY_LANGUAGE_LTL:
      return "LTL";
  }
  UTIL_REACHED_INVALID_CODE();
}

// Takes a value out of the environment without destroying it, so the caller becomes responsible
// for it. An absent key gives null, which lets the undo code run over things that were never
// installed. T has to match what was stored, since the cast is unchecked.
template <typename T>
T* take_value(KorvuEnv_ptr env, const char* key) {
  return KorvuEnv_has_value(env, key) ? static_cast<T*>(KorvuEnv_remove_value(env, key)) : nullptr;
}

// The last of a preparation's undo, once the proxy's symbol table is out
// of the environment: the flattener, the saved table and a fresh
// decision-diagram manager.
void restore_environment(ReqanProxy_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  CompileFlatten_quit_flattener(env);
  // With no saved table the slot simply stays empty. Clearing the field after handing the table
  // back keeps the proxy from holding a second reference to it.
  if (self->saved_symb_table != nullptr) {
    KorvuEnv_set_value(env, ENV_SYMB_TABLE, self->saved_symb_table);
    self->saved_symb_table = nullptr;
  }
  // The decision-diagram manager is replaced last, after the callers have destroyed the encodings
  // they installed, since BDDs must be released before the manager they live in.
  Dd_quit(env);
  Dd_init(env);
}

// A hybrid proxy's undo: the analysis first, then what the preparation and
// the analysis left in the environment.
void release_hybrid(ReqanProxy_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  SenvilReqan_destroy(self->hybrid);
  self->hybrid = nullptr;
  // A proxy that was never set up has not touched the symbol table or the flattener, so there is
  // nothing more to give back.
  if ((self->setup_flags & REQAN_PROXY_SETUP_PREPARED) == 0) return;
  // Only an encoding that was missing at preparation is destroyed; one that was already there
  // belongs to someone else and stays. The BDD encoding goes before the Boolean one.
  if (!self->had_bdd_enc) {
    if (BddEnc_ptr enc = take_value<BddEnc_TAG>(env, ENV_BDD_ENCODER)) BddEnc_destroy(enc);
  }
  if (!self->had_bool_enc) {
    if (BoolEnc_ptr enc = take_value<BoolEnc_TAG>(env, ENV_BOOL_ENCODER)) BoolEnc_destroy(enc);
  }
  // This is the extended table prepare made with hybrid_symb_table, so it is destroyed here,
  // whereas ReqanProxy_reset only takes out the table of a flat model.
  if (SymbTable_ptr st = take_value<SymbTable_TAG>(env, ENV_SYMB_TABLE)) SymbTable_destroy(st);
  restore_environment(self);
}

// Runs through Object_destroy. The hybrid release needs the environment, so it comes before
// env_object_deinit. Discrete and timed proxies get no undo here: their changes to the environment
// are taken back by ReqanProxy_reset alone.
void reqan_proxy_finalize(Object_ptr object, void*) {
  ReqanProxy_ptr self = REQAN_PROXY(object);
  if (self->type == REQAN_PROXY_TYPE_HYBRID) release_hybrid(self);
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

// The layers of the model's default class, committed in order to each of
// the given encodings in turn.
void commit_model_layers(ReqanProxy_ptr self, std::initializer_list<const char*> encodings) {
  KorvuEnv_ptr env = env_of(self);
  array_t* layers =
      SymbTable_get_class_layer_names(FlatHierarchy_get_symb_table(flat_model(self)), nullptr);
  // A class without layers has nothing to commit.
  if (layers == nullptr) return;
  for (int i = 0; i < array_n(layers); ++i) {
    const char* layer = array_fetch(const char*, layers, i);
    for (const char* key : encodings) {
      BaseEnc_commit_layer(BASE_ENC(KorvuEnv_get_value(env, key)), layer);
    }
  }
}

// The Boolean and BDD encodings every discrete family needs.
void install_bool_and_bdd(ReqanProxy_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  OptsHandler_ptr opts = node_env_options(env);
  Enc_init_bool_encoding(env);
  // Registers the plain evaluator; set_up_smt later registers one that reads the SMT encoder in
  // its stead.
  TraceMgr_register_evaluator(trace_env_trace_mgr(env), BaseEvaluator_create());
  set_bdd_static_order_heuristics(opts, BDD_STATIC_ORDER_HEURISTICS_NONE);
  Enc_init_bdd_encoding(env, get_input_order_file(opts));
  // Set here and not in set_up_bdd, because the SMT and SAT families install the BDD encoding too
  // and ReqanProxy_reset destroys it on the strength of this bit.
  self->setup_flags |= REQAN_PROXY_SETUP_BDD;
}

// An extended symbol table whose type checker also knows the hybrid
// kinds (flows, derivatives) and the HRELTL operators.
SymbTable_ptr hybrid_symb_table(KorvuEnv_ptr env) {
  SymbTable_ptr st = TabriSymbTable_create(env);
  MasterNodeWalker_ptr checker = MASTER_NODE_WALKER(SymbTable_get_type_checker(st));
  MasterNodeWalker_register_walker(checker, NODE_WALKER(CheckerSenvil_create(env)));
  MasterNodeWalker_register_walker(checker, NODE_WALKER(CheckerSenvilHreltl_create(env)));
  return st;
}

// Swaps the proxy's symbol table into the environment and restarts the flattener on it. Called
// once per proxy, from the first ReqanProxy_set_up, whichever engine family is asked for.
void prepare(ReqanProxy_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  switch (self->type) {
    case REQAN_PROXY_TYPE_DISCRETE:
    case REQAN_PROXY_TYPE_TIMED: {
      FlatHierarchy_ptr fh = flat_model(self);
      // The old table must be taken out before the model's own goes in under the same key; it is
      // kept for restore_environment.
      self->saved_symb_table = take_value<SymbTable_TAG>(env, ENV_SYMB_TABLE);
      KorvuEnv_set_value(env, ENV_SYMB_TABLE, FlatHierarchy_get_symb_table(fh));
      // The hierarchy may already be registered, hence the replacing call. From here on the
      // environment holds the model, and ReqanProxy_reset destroys it from there.
      KorvuEnv_set_or_replace_value(env, ENV_FLAT_HIERARCHY, fh);
      // The scalar machine is the base of the BDD machine built in set_up_bdd, which likewise
      // skips its part when the machine is to be empty.
      if (!self->empty_fsm) {
        KorvuEnv_set_value(env, ENV_SEXP_FSM, SexpFsm_create(fh, FlatHierarchy_get_vars(fh)));
      }
      break;
    }
    case REQAN_PROXY_TYPE_HYBRID:
      // The analysis compiles the model into an extended symbol table of
      // its own.
      self->had_bool_enc = KorvuEnv_has_value(env, ENV_BOOL_ENCODER);
      // Both flags have to be read before the analysis runs, since afterwards its own encodings
      // can no longer be told from those that were there before.
      self->had_bdd_enc = KorvuEnv_has_value(env, ENV_BDD_ENCODER);
      self->saved_symb_table = take_value<SymbTable_TAG>(env, ENV_SYMB_TABLE);
      KorvuEnv_set_value(env, ENV_SYMB_TABLE, hybrid_symb_table(env));
      break;
  }
  Parser_reset_parsed_tree(env);
  // Started only after the new symbol table is in place; restore_environment quits it before the
  // old table comes back.
  CompileFlatten_init_flattener(env);
  // Set last. Both undo paths, release_hybrid and ReqanProxy_reset, restore the symbol table only
  // when this bit is present.
  self->setup_flags |= REQAN_PROXY_SETUP_PREPARED;
}

// Builds the chain for the SAT engines: encodings first, then the model's layers committed to
// them, then the Boolean machine and from it the BE machine. Each stage reads the one before, so
// the order is fixed.
void set_up_sat(ReqanProxy_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  install_bool_and_bdd(self);
  Be_Init();
  Enc_init_be_encoding(env);
  SBmc_Init(env);
  self->setup_flags |= REQAN_PROXY_SETUP_SAT;
  commit_model_layers(self, {ENV_BOOL_ENCODER, ENV_BDD_ENCODER, ENV_BE_ENCODER});
  // The encodings are needed even without a machine, because the requirements are still encoded
  // over the model's variables.
  if (self->empty_fsm) return;
  FlatHierarchy_ptr fh = flat_model(self);
  // The Boolean machine is built from the flat hierarchy through the BDD encoder, and the BE
  // machine below is derived from it. Both are stored in the environment, where ReqanProxy_reset
  // finds and destroys them.
  BoolSexpFsm_ptr bool_fsm = FsmBuilder_create_boolean_sexp_fsm(
      fsm_env_builder(env), fh, FlatHierarchy_get_vars(fh), enc_env_bdd_encoder(env), nullptr);
  KorvuEnv_set_value(env, ENV_BOOL_FSM, bool_fsm);
  KorvuEnv_set_value(env, ENV_BE_FSM,
                     BeFsm_create_from_sexp_fsm(enc_env_be_encoder(env), bool_fsm));
}

// The global SMT encoder over the BDD encoding, and the trace evaluator
// that reads it.
void set_up_smt(ReqanProxy_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  install_bool_and_bdd(self);
  Brox_init_brox_encoding(env);
  // The evaluator holds on to the encoder, so this has to follow the encoder's creation, and
  // ReqanProxy_reset has to replace the evaluator before it destroys the encoder.
  TraceMgr_register_evaluator(trace_env_trace_mgr(env),
                              BASE_EVALUATOR(BroxEvaluator_create(Brox_get_brox_encoding(env))));
  self->setup_flags |= REQAN_PROXY_SETUP_SMT;
  commit_model_layers(self, {ENV_BOOL_ENCODER, ENV_BDD_ENCODER, ENV_BROX_ENCODER});
}

// Sets no bit of its own, as install_bool_and_bdd has already recorded the BDD family.
void set_up_bdd(ReqanProxy_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  install_bool_and_bdd(self);
  commit_model_layers(self, {ENV_BOOL_ENCODER, ENV_BDD_ENCODER});
  // This return also protects the call below: with an empty machine, prepare has put no scalar
  // machine in the environment for fsm_env_sexp_fsm to find.
  if (self->empty_fsm) return;
  KorvuEnv_set_value(env, ENV_BDD_FSM,
                     FsmBuilder_create_bdd_fsm(
                         fsm_env_builder(env), enc_env_bdd_encoder(env), fsm_env_sexp_fsm(env),
                         static_cast<TransType>(get_partition_method(node_env_options(env)))));
}

// A request the proxy has no analysis for fails the command: it must never
// come back as an unchecked property, which a caller would read as "no
// witness within the bound".
[[noreturn]] void no_analysis(const ReqanProxy_ptr self, ReqanProxyAlg algorithm) {
  KorvuEnv_ptr env = env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  // Picks out the values ReqanProxyAlg_to_string has no name for, KLIVE and anything outside the
  // enumeration, and prints them as numbers. Naming them would stop the program in that function's
  // invalid-code branch instead of failing the command.
  if (algorithm == REQAN_PROXY_ALG_KLIVE || algorithm < REQAN_PROXY_ALG_DEFAULT ||
      algorithm > REQAN_PROXY_ALG_BDD) {
    StreamMgr_print_error(streams, "Error: no requirement analysis for algorithm %d on %s models\n",
                          static_cast<int>(algorithm), type_name(self->type));
  } else {
    StreamMgr_print_error(streams,
                          "Error: no requirement analysis for algorithm \"%s\" on %s models\n",
                          ReqanProxyAlg_to_string(algorithm), type_name(self->type));
  }
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// Which of the three questions is asked. For kConsistency the property argument is null and is not
// passed on.
enum CheckKind { kConsistency, kPossibility, kAssertion };

// Timed models are checked on their untimed model: SMT IC3 (k-zeno for LTL)
// for the default and IC3 requests, SMT BMC for both BMC requests.
Prop_ptr dispatch_timed(ReqanProxy_ptr self, CheckKind kind, Set_t requirements, Prop_ptr property,
                        ReqanProxyAlg algorithm) {
  KorvuEnv_ptr env = env_of(self);
  bool bmc = false;
  switch (algorithm) {
    case REQAN_PROXY_ALG_DEFAULT:
    case REQAN_PROXY_ALG_SMT_IC3:
      break;
    case REQAN_PROXY_ALG_SMT_BMC:
    case REQAN_PROXY_ALG_SMT_SBMC:
      bmc = true;
      break;
    // SAT BMC, KZeno, BDD and KLIVE requests end here; no_analysis does not return, so bmc is
    // always meaningful below.
    default:
      no_analysis(self, algorithm);
  }
  // Without BMC the timed package proves by SMT IC3 with implicit
  // abstraction.
  const int bound = get_bmc_pb_length(node_env_options(env));
  // Exactly one of ic3 and bmc is true. The bound is passed either way: a default request gives
  // ic3 true and bmc false, an SMT BMC request gives ic3 false and bmc true.
  const bool ic3 = !bmc;
  switch (kind) {
    case kConsistency:
      return TimedReqan_check_consistency(env, requirements, self->empty_fsm, ic3, bmc, bound);
    case kPossibility:
      return TimedReqan_check_possibility(env, requirements, property, self->empty_fsm, ic3, bmc,
                                          bound);
    case kAssertion:
      return TimedReqan_check_assertion(env, requirements, property, self->empty_fsm, ic3, bmc,
                                        bound);
  }
  UTIL_REACHED_INVALID_CODE();
}

// Hybrid models go to the hybrid requirement analysis, whose engine codes
// the proxy's algorithms map to.
Prop_ptr dispatch_hybrid(ReqanProxy_ptr self, CheckKind kind, Set_t requirements, Prop_ptr property,
                         ReqanProxyAlg algorithm) {
  // The 0 is never used: each case below assigns an engine code, and the default case does not
  // return.
  int engine = 0;
  switch (algorithm) {
    // The default is the KZENO_NO_TIME engine, which differs from an explicit KZeno request
    // further down. SMT IC3 has no case here, so it is refused for hybrid models although timed
    // ones accept it.
    case REQAN_PROXY_ALG_DEFAULT:
      engine = SENVIL_REQAN_KZENO_NO_TIME;
      break;
    case REQAN_PROXY_ALG_SMT_BMC:
      engine = SENVIL_REQAN_SMT_BMC;
      break;
    case REQAN_PROXY_ALG_SMT_SBMC:
      engine = SENVIL_REQAN_SMT_SBMC;
      break;
    case REQAN_PROXY_ALG_KZENO:
      engine = SENVIL_REQAN_KZENO;
      break;
    case REQAN_PROXY_ALG_BDD:
      engine = SENVIL_REQAN_BDD;
      break;
    default:
      no_analysis(self, algorithm);
  }
  switch (kind) {
    case kConsistency:
      return SenvilReqan_check_consistency(self->hybrid, requirements, engine);
    case kPossibility:
      return SenvilReqan_check_possibility(self->hybrid, requirements, property, engine);
    case kAssertion:
      return SenvilReqan_check_assertion(self->hybrid, requirements, property, engine);
  }
  UTIL_REACHED_INVALID_CODE();
}

// Common path of the three checks. Timed and hybrid models leave early, and kzeno_opts is not
// passed on to them. For discrete models the setup bits are not looked at, so the caller must
// first have run ReqanProxy_set_up for the family the algorithm uses, such as SMT for the cases
// that fetch the Brox encoding.
Prop_ptr dispatch(ReqanProxy_ptr self, CheckKind kind, Set_t requirements, Prop_ptr property,
                  ReqanProxyAlg algorithm, const HasdelZenoOpts* kzeno_opts) {
  KorvuEnv_ptr env = env_of(self);
  if (self->type == REQAN_PROXY_TYPE_TIMED) {
    return dispatch_timed(self, kind, requirements, property, algorithm);
  }
  if (self->type == REQAN_PROXY_TYPE_HYBRID) {
    return dispatch_hybrid(self, kind, requirements, property, algorithm);
  }
  OptsHandler_ptr opts = node_env_options(env);
  switch (algorithm) {
    // Bound and loopback come from the environment's options, and the loopback is converted from
    // its text form. The request name says BMC, but the incremental sbmc functions serve it.
    case REQAN_PROXY_ALG_SAT_BMC: {
      const int bound = get_bmc_pb_length(opts);
      const int loopback = Bmc_Utils_ConvertLoopFromString(get_bmc_pb_loop(opts), nullptr);
      switch (kind) {
        case kConsistency:
          return Reqan_check_consistency_sbmc(env, requirements, bound, loopback, self->empty_fsm);
        case kPossibility:
          return Reqan_check_possibility_sbmc(env, requirements, property, bound, loopback,
                                              self->empty_fsm);
        case kAssertion:
          return Reqan_check_assertion_sbmc(env, requirements, property, bound, loopback,
                                            self->empty_fsm);
      }
      break;
    }
    // Both requests run the same analysis for discrete models; the options are read from the
    // environment into a local value.
    case REQAN_PROXY_ALG_SMT_BMC:
    case REQAN_PROXY_ALG_SMT_SBMC: {
      BroxEnc_ptr enc = Brox_get_brox_encoding(env);
      ReqanOptBrox options;
      ReqanOptBrox_init(&options, env);
      switch (kind) {
        case kConsistency:
          return Reqan_check_consistency_brox(env, enc, requirements, options, self->empty_fsm);
        case kPossibility:
          return Reqan_check_possibility_brox(env, enc, requirements, property, options,
                                              self->empty_fsm);
        case kAssertion:
          return Reqan_check_assertion_brox(env, enc, requirements, property, options,
                                            self->empty_fsm);
      }
      break;
    }
    // For discrete models the default means SMT IC3.
    case REQAN_PROXY_ALG_DEFAULT:
    case REQAN_PROXY_ALG_SMT_IC3: {
      BroxEnc_ptr enc = Brox_get_brox_encoding(env);
      Ic3BroxOpts options;
      Ic3_broxic3_opts_init_ltl(&options, env);
      // The proxy's bounds have to be written after the initialiser, which fills the whole
      // structure and would otherwise overwrite them. A value of 0 means no bound.
      options.max_frames = self->ic3_max_frames;
      options.klive_max_k = self->ic3_klive_max_k;
      switch (kind) {
        case kConsistency:
          return Reqan_check_consistency_ic3_smt(env, enc, requirements, self->empty_fsm, options);
        case kPossibility:
          return Reqan_check_possibility_ic3_smt(env, enc, requirements, property, self->empty_fsm,
                                                 options);
        case kAssertion:
          return Reqan_check_assertion_ic3_smt(env, enc, requirements, property, self->empty_fsm,
                                               options);
      }
      break;
    }
    case REQAN_PROXY_ALG_KZENO: {
      HasdelZenoOpts options;
      // The caller's options are copied, so theirs stay unchanged; a null pointer selects the
      // values derived from the environment.
      if (kzeno_opts != nullptr) {
        options = *kzeno_opts;
      } else {
        HasdelZenoOpts_init(&options, env);
      }
      switch (kind) {
        case kConsistency:
          return Reqan_check_consistency_kzeno(env, requirements, self->empty_fsm, nullptr,
                                               options);
        case kPossibility:
          return Reqan_check_possibility_kzeno(env, requirements, property, self->empty_fsm,
                                               nullptr, options);
        case kAssertion:
          return Reqan_check_assertion_kzeno(env, requirements, property, self->empty_fsm, nullptr,
                                             options);
      }
      break;
    }
    case REQAN_PROXY_ALG_BDD:
      switch (kind) {
        case kConsistency:
          return Reqan_check_consistency_bdd(env, requirements, self->empty_fsm);
        case kPossibility:
          return Reqan_check_possibility_bdd(env, requirements, property, self->empty_fsm);
        case kAssertion:
          return Reqan_check_assertion_bdd(env, requirements, property, self->empty_fsm);
      }
      break;
    default:
      break;
  }
  // Reached by algorithms without a case, such as KLIVE, which is available only through
  // ReqanProxy_get_param_region.
  no_analysis(self, algorithm);
}

// The hybrid model in the zemo language, appended to the contract tool's
// log file, which is where the given stream writes too.
void print_hybrid(const ReqanProxy_ptr self, FILE* file) {
  // Two handles write to the same log here. Text still buffered in the caller's stream has to
  // reach the file first, or it would land after the model instead of before it.
  fflush(file);
  FILE* log = fopen("tesk.log", "a");
  // When the log cannot be opened the model is left out silently and ReqanProxy_print goes on with
  // its closing lines.
  if (log == nullptr) return;
  HrcDumper_ptr dumper = HrcDumperZemo_create(env_of(self), log);
  SenvilHrc_DumpModel(SENVIL_HRC_NODE(self->model), dumper);
  fflush(log);
  HrcDumper_destroy(dumper);  // closes the log file
  // Moves the caller's stream past what the other handle appended. If the stream stood at byte 200
  // and the dump added 500, the next write goes to 700; without the seek, a stream not opened for
  // appending would overwrite the model from 200 on.
  fseek(file, 0, SEEK_END);
}

}  // namespace

ReqanProxy_ptr ReqanProxy_create(KorvuEnv_ptr env, void* model, ReqanProxyType type,
                                 ReqanProxyLanguage language, bool empty_fsm) {
  // Checked before anything is allocated, since later switches on the type have no branch for
  // other values.
  if (type != REQAN_PROXY_TYPE_DISCRETE && type != REQAN_PROXY_TYPE_HYBRID &&
      type != REQAN_PROXY_TYPE_TIMED) {
    UTIL_REACHED_INVALID_CODE();
  }
  ReqanProxy_ptr self = ALLOC(ReqanProxy_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = reqan_proxy_finalize;
  self->model = model;
  self->type = type;
  self->setup_flags = REQAN_PROXY_SETUP_CREATED;
  self->saved_symb_table = nullptr;
  self->language = language;
  self->empty_fsm = empty_fsm;
  self->had_bool_enc = false;
  self->had_bdd_enc = false;
  self->ic3_max_frames = 0;
  self->ic3_klive_max_k = 0;
  self->hybrid = nullptr;
  if (type == REQAN_PROXY_TYPE_HYBRID) {
    auto* node = static_cast<HrcNode_ptr>(model);
    // For a hybrid model the empty machine is made by changing the model itself: its initial,
    // transition and invariant expressions are replaced with empty lists, which the caller sees
    // too. This must happen before SenvilReqan_create receives the node. Flat models are left as
    // they are, and their machines are just not built.
    if (node != nullptr && empty_fsm) {
      HrcNode_replace_init_exprs(node, Olist_create());
      HrcNode_replace_trans_exprs(node, Olist_create());
      HrcNode_replace_invar_exprs(node, Olist_create());
    }
    self->hybrid = SenvilReqan_create(env, node, language);
  }
  return self;
}

// For a discrete or timed proxy that was set up, call ReqanProxy_reset first; destruction alone
// leaves its symbol table and encodings in the environment.
void ReqanProxy_destroy(ReqanProxy_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Prepares the environment on the first call, then installs one engine family. Asking a fresh
// discrete proxy for SMT adds the PREPARED, BDD and SMT bits; asking for SMT again returns 0 at
// the second test without building anything. The result is 0, or for timed models whatever
// TimePkg_setup_time returns.
int ReqanProxy_set_up(ReqanProxy_ptr self, int flag) {
  if ((self->setup_flags & REQAN_PROXY_SETUP_PREPARED) == 0) prepare(self);
  if ((self->setup_flags & flag) != 0) return 0;
  switch (self->type) {
    case REQAN_PROXY_TYPE_TIMED:
      // The untimed model is built again for every engine family asked for.
      return TimePkg_setup_time(env_of(self));
    // Preparation is all a hybrid model needs here, as its engines are chosen per check in
    // dispatch_hybrid.
    case REQAN_PROXY_TYPE_HYBRID:
      return 0;
    case REQAN_PROXY_TYPE_DISCRETE:
      break;
  }
  switch (flag) {
    case REQAN_PROXY_SETUP_SMT:
      set_up_smt(self);
      return 0;
    case REQAN_PROXY_SETUP_SAT:
      set_up_sat(self);
      return 0;
    case REQAN_PROXY_SETUP_BDD:
      set_up_bdd(self);
      return 0;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Zero and negative values both mean no bound: -3 is stored as 0, while 20 stays 20. Only the SMT
// IC3 case for discrete models reads these fields, so call this before the check.
void ReqanProxy_set_ic3_bounds(ReqanProxy_ptr self, int max_frames, int klive_max_k) {
  self->ic3_max_frames = max_frames > 0 ? max_frames : 0;
  self->ic3_klive_max_k = klive_max_k > 0 ? klive_max_k : 0;
}

// Takes down what ReqanProxy_set_up installed, in the reverse of its dependencies: machines, then
// encodings, then hierarchy and symbol table. For a prepared proxy the hierarchy destroyed here is
// the proxy's own model, so functions that read the model, such as ReqanProxy_print, must not be
// called afterwards.
int ReqanProxy_reset(ReqanProxy_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  // A hybrid proxy keeps its state until destruction, where release_hybrid undoes it.
  if (self->type == REQAN_PROXY_TYPE_HYBRID) return 0;
  // The untiming translation reads the machine and the flat hierarchy
  // destroyed below.
  if (self->type == REQAN_PROXY_TYPE_TIMED) TimePkg_drop_untimed_model(env);
  // The machines go before the encodings they were built over.
  if (!self->empty_fsm) {
    // Timed proxies get no Boolean, BE or BDD machine from this code, only the scalar one
    // destroyed below.
    if (self->type == REQAN_PROXY_TYPE_DISCRETE) {
      if (BddFsm_ptr f = take_value<BddFsm_TAG>(env, ENV_BDD_FSM)) BddFsm_destroy(f);
      if (BeFsm_ptr f = take_value<BeFsm_TAG>(env, ENV_BE_FSM)) BeFsm_destroy(f);
      if (BoolSexpFsm_ptr f = take_value<SexpFsm_TAG>(env, ENV_BOOL_FSM)) {
        BoolSexpFsm_destroy(f);
      }
    }
    if (SexpFsm_ptr f = take_value<SexpFsm_TAG>(env, ENV_SEXP_FSM)) SexpFsm_destroy(f);
  }
  if (self->type == REQAN_PROXY_TYPE_DISCRETE) {
    if ((self->setup_flags & REQAN_PROXY_SETUP_SMT) != 0) {
      // The evaluator reads the encoder: it must not outlive it, or a later
      // trace print would read a destroyed encoder.
      TraceMgr_register_evaluator(trace_env_trace_mgr(env), BaseEvaluator_create());
      // Destroying the encoder leaves the SMT package initialised, so it is
      // not started again here: in an environment that never started it,
      // that would declare its symbols in the proxy's symbol table, which
      // the reset is about to drop.
      Brox_quit_encodings(env);
    }
    if ((self->setup_flags & REQAN_PROXY_SETUP_SAT) != 0) {
      // Taken out before the packages quit but destroyed after them, so that SBmc_Quit and Be_Quit
      // run while the encoder object still exists.
      BeEnc_ptr be_enc = take_value<BeEnc_TAG>(env, ENV_BE_ENCODER);
      SBmc_Quit(env);
      Be_Quit();
      if (be_enc != nullptr) BeEnc_destroy(be_enc);
    }
    if ((self->setup_flags & REQAN_PROXY_SETUP_BDD) != 0) {
      if (BddEnc_ptr enc = take_value<BddEnc_TAG>(env, ENV_BDD_ENCODER)) BddEnc_destroy(enc);
    }
    // Last of the encodings, because the others are built on top of it. It needs no setup bit:
    // take_value gives null if it was never installed.
    if (BoolEnc_ptr enc = take_value<BoolEnc_TAG>(env, ENV_BOOL_ENCODER)) BoolEnc_destroy(enc);
  }
  if ((self->setup_flags & REQAN_PROXY_SETUP_PREPARED) != 0) {
    if (FlatHierarchy_ptr fh = take_value<FlatHierarchy_TAG>(env, ENV_FLAT_HIERARCHY)) {
      FlatHierarchy_destroy(fh);
    }
    // The returned pointer is dropped on purpose: this table came with the model and is not
    // destroyed here. Taking it out frees the slot for the saved table.
    take_value<SymbTable_TAG>(env, ENV_SYMB_TABLE);
    restore_environment(self);
  }
  return 0;
}

Prop_ptr ReqanProxy_check_consistency(ReqanProxy_ptr self, Set_t requirements,
                                      ReqanProxyAlg algorithm, HasdelZenoOpts* kzeno_opts) {
  return dispatch(self, kConsistency, requirements, nullptr, algorithm, kzeno_opts);
}

Prop_ptr ReqanProxy_check_possibility(ReqanProxy_ptr self, Set_t requirements, Prop_ptr possibility,
                                      ReqanProxyAlg algorithm, HasdelZenoOpts* kzeno_opts) {
  return dispatch(self, kPossibility, requirements, possibility, algorithm, kzeno_opts);
}

Prop_ptr ReqanProxy_check_assertion(ReqanProxy_ptr self, Set_t requirements, Prop_ptr assertion,
                                    ReqanProxyAlg algorithm, HasdelZenoOpts* kzeno_opts) {
  return dispatch(self, kAssertion, requirements, assertion, algorithm, kzeno_opts);
}

// Supported for discrete models only. The last argument separates the variants that share a
// function: true for the SMT requests, false for SAT BMC and KLIVE. There is no default algorithm
// here, so REQAN_PROXY_ALG_DEFAULT is refused.
node_ptr ReqanProxy_get_param_region(ReqanProxy_ptr self, Set_t requirements, Olist_ptr params,
                                     ReqanProxyAlg algorithm) {
  KorvuEnv_ptr env = env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  // An unsupported request fails the command, not the program.
  auto refuse = [&](const char* message, int code) -> node_ptr {
    // The code fills the %d of the one message that has it; the other messages pass 0, which is
    // ignored. The exit call does not return, so no node is ever produced.
    StreamMgr_print_output(streams, message, code);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  };
  if (self->type == REQAN_PROXY_TYPE_TIMED) {
    return refuse("Reqan param for timed is not supported yet\n", 0);
  }
  if (self->type == REQAN_PROXY_TYPE_HYBRID) {
    return refuse("Reqan param for hybrid is not supported yet\n", 0);
  }
  switch (algorithm) {
    case REQAN_PROXY_ALG_SMT_BMC:
      return Reqan_get_param_region_bmc(env, requirements, params, self->empty_fsm, true);
    case REQAN_PROXY_ALG_SMT_IC3:
      return Reqan_get_param_region_klive(env, requirements, params, self->empty_fsm, true);
    case REQAN_PROXY_ALG_SAT_BMC:
      return Reqan_get_param_region_bmc(env, requirements, params, self->empty_fsm, false);
    case REQAN_PROXY_ALG_KLIVE:
      return Reqan_get_param_region_klive(env, requirements, params, self->empty_fsm, false);
    default:
      return refuse("Algorithm %d not supported yet\n", static_cast<int>(algorithm));
  }
}

SymbTable_ptr ReqanProxy_get_symb_table(const ReqanProxy_ptr self) {
  switch (self->type) {
    case REQAN_PROXY_TYPE_HYBRID:
      // This is the table of the model itself, not the extended one that prepare installs in the
      // environment.
      return HrcNode_get_symbol_table(static_cast<HrcNode_ptr>(self->model));
    case REQAN_PROXY_TYPE_DISCRETE:
      return FlatHierarchy_get_symb_table(flat_model(self));
    // Not available for timed models: asking for it ends in the invalid-code branch, so check the
    // type first.
    case REQAN_PROXY_TYPE_TIMED:
      break;
  }
  UTIL_REACHED_INVALID_CODE();
}

// Returns the model pointer given at creation, not the ReqanProxyLanguage value. The caller casts
// it according to the proxy's type.
void* ReqanProxy_get_language(const ReqanProxy_ptr self) {
  return self->model;
}

bool ReqanProxy_is_empty_fsm(const ReqanProxy_ptr self) {
  return self->empty_fsm;
}

void ReqanProxy_print(const ReqanProxy_ptr self, FILE* file) {
  KorvuEnv_ptr env = env_of(self);
  fprintf(file, "\nBegin printing ReqanProxy instance %p\n", static_cast<void*>(self));
  fprintf(file, "Type             : %s\n", type_name(self->type));
  fprintf(file, "Language fragment: %s\n", language_name(self->language));
  fprintf(file, "Empty FSM        : %s\n", self->empty_fsm ? "true" : "false");
  fprintf(file, "Begin printing FSM:\n\n");
  // The hybrid dump goes through the log file and not through the given stream, so the stream has
  // to be writing to that same file for the model to appear between the surrounding lines.
  if (self->type == REQAN_PROXY_TYPE_HYBRID) {
    print_hybrid(self, file);
  } else {
    // A timed model is a flat hierarchy too and prints as one.
    OptsHandler_ptr opts = node_env_options(env);
    const bool dag = opt_is_daggifier_enabled(opts);
    // The daggifier is switched off so that expressions are written out in full, and switched back
    // on only if it was on before, as the option belongs to the whole environment.
    if (dag) opt_disable_daggifier(opts);
    SymbTable_ptr st = FlatHierarchy_get_symb_table(flat_model(self));
    Compile_WriteFlattenModel(env, file, st, SymbTable_get_class_layer_names(st, nullptr),
                              "MODULE main", flat_model(self), false);
    if (dag) opt_enable_daggifier(opts);
  }
  fprintf(file, "End printing FSM\n");
  fprintf(file, "End printing ReqanProxy\n\n");
}

// KLIVE has no name here and ends in the invalid-code branch. When a name is added, the test in
// no_analysis that prints such values as numbers has to change with it.
const char* ReqanProxyAlg_to_string(ReqanProxyAlg algorithm) {
  switch (algorithm) {
    case REQAN_PROXY_ALG_DEFAULT:
      return "default";
    case REQAN_PROXY_ALG_SMT_BMC:
      return "SMT BMC";
    case REQAN_PROXY_ALG_SMT_SBMC:
      return "SMT SBMC";
    case REQAN_PROXY_ALG_SMT_IC3:
      return "SMT IC3";
    case REQAN_PROXY_ALG_KZENO:
      return "KZeno";
    case REQAN_PROXY_ALG_SAT_BMC:
      return "SAT BMC";
    case REQAN_PROXY_ALG_BDD:
      return "BDD";
    default:
      break;
  }
  UTIL_REACHED_INVALID_CODE();
}
