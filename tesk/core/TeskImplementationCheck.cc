// The implementation check: a leaf's implementation, read into an
// environment of its own, verified against each contract's normalized
// guarantee as an LTL property.
#include <cstdio>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/bmc/sbmc/sbmcBmc.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskImplementation.h"

#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/senvil.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskSpecTraces.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/dumpers/CheckImplementationDumper.h"
#include "tesk/core/teskInt.h"

namespace {

// Boolean, enumerations and words: what the BDD and SAT engines take.
const int kFiniteFragment = TABRI_THEORY_BOOLEAN | TABRI_THEORY_BV;

const char* algorithm_name(int algorithm) {
  switch (algorithm) {
    case TESK_ALGO_BMC:
      return "bmc";
    case TESK_ALGO_BDD:
      return "bdd";
    case TESK_ALGO_AUTO:
      return "auto";
    case TESK_ALGO_IC3:
      return "ic3";
    case TESK_ALGO_KZENO:
      return "kzeno";
    default:
      return "?";
  }
}

const char* domain_name(int domain) {
  switch (domain) {
    case TESK_TIME_DOMAIN_DISCRETE:
      return "discrete";
    case TESK_TIME_DOMAIN_HYBRID:
      return "hybrid";
    default:
      return "timed";
  }
}

bool finite_state(KorvuEnv_ptr env) {
  return Tabri_compile_check_theory_fsm_language(env, TeskImplementation_get_sexp_fsm(env),
                                                 kFiniteFragment) == 0;
}

// The contract's formula may only name what the component declares; the
// check waits until the warnings about it are resolved.
bool formula_is_checkable(TeskSpec_ptr spec, TeskComponent_ptr component,
                          TeskContract_ptr contract) {
  KorvuEnv_ptr env = node_env_of(spec);
  OptsHandler_ptr opts = node_env_options(env);
  const bool strict = tesk_bool_option(env, TESK_MAKE_WARNINGS_ERRORS);
  OptsHandler_set_bool_option_value(opts, TESK_MAKE_WARNINGS_ERRORS, true);
  const bool clean = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    TeskSyntacticCheck_check_local_var_decls(spec, component,
                                             TeskContract_get_norm_guarantee(contract));
  });
  OptsHandler_set_bool_option_value(opts, TESK_MAKE_WARNINGS_ERRORS, strict);
  if (clean) return true;
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_nprint_error(streams, tesk_printer(env),
                         "the check of the implementation of the contract %N\ncannot be performed "
                         "until the warnings are resolved\n\n",
                         TeskContract_get_id(contract));
  StreamMgr_flush_streams(streams);
  return false;
}

// The engines print nothing of their own while they run.
struct SilencedOutput {
  StreamMgr_ptr streams;
  FILE* saved;
  explicit SilencedOutput(StreamMgr_ptr s) : streams(s), saved(StreamMgr_reset_output_stream(s)) {}
  ~SilencedOutput() { StreamMgr_set_output_stream(streams, saved); }
};

// 0 when the engine ran (its verdict in the property).
int verify(KorvuEnv_ptr env, Prop_ptr prop, int algorithm, int k) {
  OptsHandler_ptr opts = node_env_options(env);
  SilencedOutput silenced(node_env_streams(env));
  switch (algorithm) {
    case TESK_ALGO_BMC: {
      int outcome = BMC_OUTCOME_SUCCESS;
      const int loop = Bmc_Utils_ConvertLoopFromString(get_bmc_pb_loop(opts), &outcome);
      if (outcome != BMC_OUTCOME_SUCCESS) return 1;
      return Bmc_SBMCGenSolveLtl(env, prop, k, loop, true, true, BMC_DUMP_NONE, nullptr);
    }
    case TESK_ALGO_BDD: {
      auto* props = PROP_DB_ACCESSOR(KorvuEnv_get_value(env, ENV_PROP_DB));
      PropDbAccessor_verify_prop_at_index(props, Prop_get_index(prop));
      return 0;
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// The model's property definitions, which the core's type check of the
// constraints leaves aside: a pattern over operands of the wrong types
// fails the command with the pattern checker's report.
void check_property_patterns(KorvuEnv_ptr env) {
  auto* fh = static_cast<FlatHierarchy_ptr>(KorvuEnv_get_value(env, ENV_FLAT_HIERARCHY));
  auto* st = static_cast<SymbTable_ptr>(KorvuEnv_get_value(env, ENV_SYMB_TABLE));
  if (fh == nullptr || st == nullptr) return;
  TypeChecker_ptr tc = SymbTable_get_type_checker(st);
  for (node_ptr l = FlatHierarchy_get_property_patterns(fh); l != nullptr; l = cdr(l)) {
    node_ptr body = car(car(l));
    node_ptr context = nullptr;
    if (body != nullptr && node_get_type(body) == CONTEXT) {
      context = car(body);
      body = cdr(body);
    }
    if (SymbType_is_error(TypeChecker_get_expression_type(tc, body, context))) {
      ErrorMgr_error_type_system_violation(node_env_error_mgr(env));
    }
  }
}

}  // namespace

void TeskImplementation_refuse(KorvuEnv_ptr env, int algorithm, const char* why) {
  StreamMgr_print_error(
      node_env_streams(env),
      "Error: the implementation check with algorithm %s in %s time is not available yet%s\n",
      algorithm_name(algorithm), domain_name(TeskTimeDomain_get_time_domain(env)), why);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

int TeskImplementation_compile_flatten_input_model(KorvuEnv_ptr env, const char* file) {
  // Hybrid implementations are zemo models, read by the hybrid layer.
  if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID) {
    return SenvilParseFile(env, SenvilCompile_get_compile_struct(env), file);
  }
  const int read = Parser_read_model(env, file);
  if (read != 0) return read;
  const int flattened = CompileFlatten_flatten_smv(env, true);
  if (flattened != 0) return flattened;
  check_property_patterns(env);
  return 0;
}

int TeskImplementation_build_input_model(KorvuEnv_ptr env, const char* file, int algorithm) {
  // The engines of hybrid implementations (their translation into discrete
  // models) are not in this version.
  if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID) {
    TeskImplementation_refuse(env, algorithm, "");
  }
  return TeskImplementation_build_smv_model(env, const_cast<char*>(file), algorithm);
}

int TeskImplementation_build_smv_model(KorvuEnv_ptr env, void*, int algorithm) {
  const int domain = TeskTimeDomain_get_time_domain(env);
  // Timed models are untimed first, and the SMT engines need the SMT
  // encoding of models: neither is in this version.
  if (domain != TESK_TIME_DOMAIN_DISCRETE || algorithm == TESK_ALGO_IC3 ||
      algorithm == TESK_ALGO_KZENO) {
    TeskImplementation_refuse(env, algorithm, "");
  }
  if (const int code = Compile_create_flat_model(env); code != 0) return code;
  if (const int code = Compile_encode_variables(env, nullptr, false); code != 0) return code;
  if (!finite_state(env)) {
    TeskImplementation_refuse(env, algorithm, " for implementations beyond finite state");
  }
  switch (algorithm) {
    case TESK_ALGO_BDD:
    case TESK_ALGO_AUTO:
      return Compile_build_model(env, -1);
    case TESK_ALGO_BMC:
      if (const int code = Compile_create_boolean_model(env); code != 0) return code;
      return Bmc_Pkg_bmc_setup(env, false);
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "Unexpected algorithm\n");
  }
}

SexpFsm_ptr TeskImplementation_get_sexp_fsm(KorvuEnv_ptr env) {
  return static_cast<SexpFsm_ptr>(KorvuEnv_get_value(env, ENV_SEXP_FSM));
}

void TeskImplementation_check_contract(TeskSpec_ptr spec, TeskComponent_ptr component,
                                       TeskContract_ptr contract,
                                       CheckImplementationDumper_ptr dumper, int algorithm, int k,
                                       int) {
  KorvuEnv_ptr env = node_env_of(spec);
  if (!formula_is_checkable(spec, component, contract)) return;
  auto* table = static_cast<SymbTable_ptr>(KorvuEnv_get_value(env, ENV_SYMB_TABLE));
  // The implementation's "main" declares every port of the component.
  node_ptr formula = Compile_FlattenSexp(table, TeskContract_get_norm_guarantee(contract), nullptr);
  Prop_ptr prop = Prop_create_partial(env, formula, Prop_Ltl);
  PropDbAccessor_add(PROP_DB_ACCESSOR(KorvuEnv_get_value(env, ENV_PROP_DB)), prop);
  CheckImplementationDumper_print_checking(dumper, contract, component);

  // Only finite-state models reach this point (the build refuses others).
  if (algorithm == TESK_ALGO_AUTO) algorithm = TESK_ALGO_BDD;
  if (verify(env, prop, algorithm, k) != 0) {
    Tesk_warning_or_error_message(
        env, 0,
        "Error: something went wrong during tesk_check_implementation with bmc algorithm\n");
  }
  CheckImplementationDumper_print_counterexample(dumper, prop);
  if (opt_counter_examples(node_env_options(env)) && Prop_get_status(prop) == Prop_False) {
    TeskSpec_add_rel_trace_comp(spec, Prop_get_trace(prop) - 1, component,
                                TESK_TRACE_IMPLEMENTATION_CHECK);
  }
  CheckImplementationDumper_print_prop_status(dumper, prop);
}
