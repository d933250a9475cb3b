// The implementation check: a leaf's implementation, read into an
// environment of its own, verified against each contract's normalized
// guarantee as an LTL property.
#include <cstdio>
#include <string>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/bmc/sbmc/sbmcBmc.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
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
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "korvu/core/hrc/HrcNode.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tabri/core/hasdel/hasdel.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcBmcInc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/exec/BroxEvaluator.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor.h"
#include "tabri/core/quendle/quendle.h"
#include "tabri/core/time/TimePkg.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskImplementation.h"

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/trace/trace_env.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/compile/SenvilCompiler.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/senvil.h"
#include "senvil/core/translate/SenvilHreltl2Ltl.h"
#include "senvil/core/translate/SenvilMcWrapper.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskSpecFlat.h"
#include "tesk/core/TeskSpecTraces.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/dumpers/CheckImplementationDumper.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskSymbTable.h"

namespace {

// Boolean, enumerations and words: what the BDD and SAT engines take.
const int kFiniteFragment = TABRI_THEORY_BOOLEAN | TABRI_THEORY_BV;

const char* implementation_algorithm_name(int algorithm) {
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

bool finite_state(KorvuEnv_ptr env) {
  return Tabri_compile_check_theory_fsm_language(env, TeskImplementation_get_sexp_fsm(env),
                                                 kFiniteFragment) == 0;
}

// What auto stands for on the implementation: IC3 in timed time, k-zeno in
// hybrid time; in discrete time BDDs over a finite-state model, else IC3
// when the engine takes the model's constraints, else BMC.
int default_algorithm(KorvuEnv_ptr env) {
  const int domain = TeskTimeDomain_get_time_domain(env);
  if (domain == TESK_TIME_DOMAIN_TIMED) return TESK_ALGO_IC3;
  if (domain == TESK_TIME_DOMAIN_HYBRID) return TESK_ALGO_KZENO;
  if (finite_state(env)) return TESK_ALGO_BDD;
  Ic3BroxOpts options;
  Ic3_broxic3_opts_init_ltl(&options, env);
  return Ic3_smt_check_theory_fsm_constraints(env, TeskImplementation_get_sexp_fsm(env), &options,
                                              false)
             ? TESK_ALGO_IC3
             : TESK_ALGO_BMC;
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
  StreamMgr_nprint_error(streams, node_env_wff_printer(env),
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

// The engine that failed, named in the error a failed verification gives,
// with the engine's reason when it gave one (on one line).
std::string failure_text(int domain, int algorithm, const std::string& reason) {
  std::string text;
  if (domain == TESK_TIME_DOMAIN_TIMED) {
    text = "Error: something went wrong during tesk_check_implementation with timed domain";
  } else {
    switch (algorithm) {
      case TESK_ALGO_IC3:
        text = "\nError: something went wrong during the kliveness check";
        break;
      case TESK_ALGO_KZENO:
        text = "Error: something went wrong during the kzeno check";
        break;
      default:
        text = "Error: something went wrong during tesk_check_implementation with bmc algorithm";
    }
  }
  if (!reason.empty()) text += ": " + reason;
  return text + "\n";
}

// A zemo implementation is checked through its translation into one
// discrete machine by the HRELTL wrapper: SMT BMC, or k-zeno over the
// time variable the discretization added.
int verify_hybrid(KorvuEnv_ptr env, Prop_ptr prop, int algorithm, int k, std::string* reason) {
  int engine = SENVIL_HRELTL_KZENO;
  switch (algorithm) {
    case TESK_ALGO_BMC:
      engine = SENVIL_HRELTL_BMC;
      break;
    case TESK_ALGO_KZENO:
      break;
    default:
      TeskImplementation_refuse(env, algorithm, "");
  }
  SenvilTranslateComp_ptr chain = SenvilTranslate_get_src2mono(env);
  if (chain == nullptr) return 1;
  SenvilHreltlWrapAlgOpts options{0, k, k};
  SenvilHreltlWrap_ptr wrapper =
      SenvilHreltlWrap_create(chain, SenvilGetModelType(env), engine, &options);
  SenvilMcWrapper_set_reason(SENVIL_MC_WRAPPER(wrapper), reason);
  int res = 1;
  try {
    if (SenvilMcWrapper_is_initialized(SENVIL_MC_WRAPPER(wrapper))) {
      res = SenvilMcWrapper_call_mc(SENVIL_MC_WRAPPER(wrapper), prop);
    }
  } catch (...) {
    SenvilHreltlWrap_destroy(wrapper);
    SenvilTranslateComp_destroy(chain);
    throw;
  }
  SenvilHreltlWrap_destroy(wrapper);
  SenvilTranslateComp_destroy(chain);
  return res;
}

// 0 when the engine ran (its verdict in the property). The SMT IC3 engine,
// alone or under k-zeno, says why it failed in reason: its own message went
// to the silenced output.
int verify(TeskSpec_ptr spec, Prop_ptr prop, int algorithm, int k, int l, std::string* reason) {
  KorvuEnv_ptr env = node_env_of(spec);
  OptsHandler_ptr opts = node_env_options(env);
  SilencedOutput silenced(node_env_streams(env));
  if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID) {
    return verify_hybrid(env, prop, algorithm, k, reason);
  }
  if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_TIMED) {
    Olist_ptr props = Olist_create();
    Olist_append(props, prop);
    const int res = TimePkg_check_ltl_properties(env, props, k, algorithm == TESK_ALGO_BMC, reason);
    Olist_destroy(props);
    return res;
  }
  switch (algorithm) {
    case TESK_ALGO_BMC: {
      // A real constant of the contract has no Boolean encoding either.
      if (!finite_state(env) || TeskSpec_has_real_constant(spec)) {
        return Quendle_sbmc_check_zigzag_inc(env, prop, k, true, false);
      }
      int outcome = BMC_OUTCOME_SUCCESS;
      const int loop = Bmc_Utils_ConvertLoopFromString(get_bmc_pb_loop(opts), &outcome);
      if (outcome != BMC_OUTCOME_SUCCESS) return 1;
      return Bmc_SBMCGenSolveLtl(env, prop, k, loop, true, true, BMC_DUMP_NONE, nullptr);
    }
    case TESK_ALGO_BDD: {
      auto* props = prob_env_prop_db(env);
      PropDbAccessor_verify_prop_at_index(props, Prop_get_index(prop));
      return 0;
    }
    case TESK_ALGO_IC3: {
      Ic3BroxOpts options;
      Ic3_broxic3_opts_init_ltl(&options, env);
      options.max_frames = k;
      options.klive_max_k = l;
      const int res = Ic3_smt_check_property_with_reason(env, prop, &options, reason);
      // IC3 gives up at its bounds, and finds only counterexamples that
      // end in a loop, which a model with no loop on its way to the
      // violation lacks. An undecided property is searched by BMC too, so
      // that a bounded answer means no violation within k steps, as it
      // does for bmc.
      if (res != 0 || Prop_get_status(prop) != Prop_Unchecked) return res;
      return Quendle_sbmc_check_zigzag_inc(env, prop, k, true, false);
    }
    case TESK_ALGO_KZENO: {
      HasdelZenoOpts options;
      HasdelZenoOpts_init(&options, env);
      node_ptr port = TeskSpec_get_time_port(spec);
      auto* table = compile_env_symb_table(env);
      if (port != nullptr) options.time_var = Compile_FlattenSexp(table, port, nullptr);
      options.bmc_max_k = k;
      options.k_zeno_max_k = l;
      return hasdel_check_ltl_property_kzeno_with_reason(env, prop, nullptr, options, reason);
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// The premises of a check on the architecture's written model: the
// constraints over continuous values, which that model monitors at its
// discrete steps only (TRUE when none). They are flattened over the names of
// the whole system hierarchy, as written: a constraint of a component deeper
// down names ports the system's refinement problem does not declare.
node_ptr continuous_constraints(TeskSpec_ptr spec, TeskComponent_ptr system) {
  KorvuEnv_ptr env = node_env_of(spec);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr premises = ExprMgr_true(exprs);
  bool any = false;
  TeskSpec_for_each_continuous_constraint(
      spec, system, nullptr, [&](TeskComponent_ptr, node_ptr, node_ptr) { any = true; });
  if (!any) return premises;
  Tesk2Hrc_ptr translator = Tesk2Hrc_create(spec, TESK2HRC_SYSTEM_COMPONENT);
  HrcNode_ptr hierarchy = nullptr;
  SymbTable_ptr st = nullptr;
  try {
    hierarchy = Tesk2Hrc_get_hrc_node(translator);
    node_ptr context = nullptr;
    st = tesk_hybrid_problem_names(env, hierarchy, &context);
    TeskSpec_for_each_continuous_constraint(
        spec, system, context, [&](TeskComponent_ptr, node_ptr constraint, node_ptr at) {
          premises = ExprMgr_and(exprs, premises, Compile_FlattenSexp(st, constraint, at));
        });
  } catch (...) {
    if (st != nullptr) TeskSymbTable_destroy(st);
    if (hierarchy != nullptr) HrcNode_destroy_recur(hierarchy);
    Tesk2Hrc_destroy(translator);
    throw;
  }
  TeskSymbTable_destroy(st);
  HrcNode_destroy_recur(hierarchy);
  Tesk2Hrc_destroy(translator);
  return premises;
}

// The normalized guarantee as an HRELTL property over the names of the
// component's refinement problem, which are those of its implementation;
// with constrained, the architecture's constraints over continuous values
// are its premises.
Prop_ptr hybrid_guarantee(TeskSpec_ptr spec, TeskComponent_ptr component, TeskContract_ptr contract,
                          bool constrained) {
  KorvuEnv_ptr env = node_env_of(spec);
  Tesk2Hrc_ptr translator = Tesk2Hrc_create(spec, TeskComponent_get_name(component));
  HrcNode_ptr problem = nullptr;
  SymbTable_ptr st = nullptr;
  Prop_ptr prop = nullptr;
  try {
    problem = Tesk2Hrc_build_refinement_problem_hrc(translator);
    node_ptr context = nullptr;
    st = tesk_hybrid_problem_names(env, problem, &context);
    node_ptr guarantee =
        Compile_FlattenSexp(st, TeskContract_get_norm_guarantee(contract), context);
    if (constrained) {
      guarantee = ExprMgr_implies(wff_env_expr_mgr(env), continuous_constraints(spec, component),
                                  guarantee);
    }
    prop = SenvilProp_create_partial(env, guarantee, SENVIL_PROP_HRELTL);
  } catch (...) {
    if (st != nullptr) TeskSymbTable_destroy(st);
    if (problem != nullptr) HrcNode_destroy_recur(problem);
    Tesk2Hrc_destroy(translator);
    throw;
  }
  TeskSymbTable_destroy(st);
  HrcNode_destroy_recur(problem);
  Tesk2Hrc_destroy(translator);
  return prop;
}

// The SMT encoding of the model, with the evaluator and trace executors
// that read it.
int build_smt_model(KorvuEnv_ptr env) {
  if (const int code = Quendle_compile_encode_variables(env); code != 0) return code;
  BroxEnc_ptr enc = Brox_get_brox_encoding(env);
  SexpFsm_ptr fsm = TeskImplementation_get_sexp_fsm(env);
  auto* traces = trace_env_trace_mgr(env);
  TraceMgr_register_evaluator(traces, BASE_EVALUATOR(BroxEvaluator_create(enc)));
  TraceMgr_register_complete_trace_executor(traces, "smt", "SMT complete trace execution",
                                            SMTCompleteTraceExecutor_create(fsm, enc));
  TraceMgr_register_partial_trace_executor(traces, "smt",
                                           "SMT partial trace execution (no restart)",
                                           SMTPartialTraceExecutor_create(fsm, enc, false));
  TraceMgr_register_partial_trace_executor(traces, "smt_r", "SMT partial trace execution (restart)",
                                           SMTPartialTraceExecutor_create(fsm, enc, true));
  return 0;
}

// The model's property definitions, which the core's type check of the
// constraints leaves aside: a pattern over operands of the wrong types
// fails the command with the pattern checker's report.
void check_property_patterns(KorvuEnv_ptr env) {
  auto* fh = compile_env_flat_hierarchy(env);
  auto* st = compile_env_symb_table(env);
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

// The file's "main" of an old-format zemo implementation is the component
// itself, but a hybrid network's main node is no process, and the checks
// name the component's symbols in its instance. The model compiled has
// that "main" renamed after the component and instantiated in a new "main"
// under the component's instance name, as a template of the current format
// writes it. The modules as written stay under TESK_ZEMO_FILE_TREE: the
// compatibility of the file is judged on them.
void embed_old_format_main(KorvuEnv_ptr env, node_ptr component_name) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  auto* written = static_cast<node_ptr>(KorvuEnv_get_value(env, SENVIL_PARSE_TREE));
  node_ptr main_name = sym_intern(env, "main");
  auto module_named = [&](node_ptr name) {
    for (node_ptr l = written; l != nullptr; l = cdr(l)) {
      node_ptr m = car(l);
      if (m != nullptr && node_get_type(m) == MODULE &&
          NodeMgr_find_atom(nodes, car(car(m))) == name)
        return m;
    }
    return static_cast<node_ptr>(nullptr);
  };
  node_ptr main_module = module_named(main_name);
  // A file without "main" is reported as such by the compiler.
  if (main_module == nullptr) return;
  // The component's name, unless a module of the file has it already.
  node_ptr module_name = NodeMgr_find_atom(nodes, component_name);
  while (module_named(module_name) != nullptr) {
    module_name = Compile_Util_symbol_from_expr(env, module_name, "", "_impl");
  }
  const int line = node_get_lineno(main_module);
  auto make = [&](int kind, node_ptr l, node_ptr r) {
    return NodeMgr_new_lined_node(nodes, kind, l, r, line);
  };
  node_ptr renamed =
      make(MODULE, make(MODTYPE, module_name, cdr(car(main_module))), cdr(main_module));
  node_ptr instance = make(COLON, TeskImplementation_instance_name_of(env, component_name),
                           make(MODTYPE, module_name, nullptr));
  node_ptr new_main = make(MODULE, make(MODTYPE, main_name, nullptr),
                           make(CONS, make(VAR, make(CONS, instance, nullptr), nullptr), nullptr));
  // The list as read (the last module written first), reversed twice.
  node_ptr reversed = nullptr;
  for (node_ptr l = written; l != nullptr; l = cdr(l)) {
    reversed = make(CONS, car(l) == main_module ? renamed : car(l), reversed);
  }
  node_ptr ordered = nullptr;
  for (node_ptr l = reversed; l != nullptr; l = cdr(l)) ordered = make(CONS, car(l), ordered);
  ordered = make(CONS, new_main, ordered);
  KorvuEnv_set_or_replace_value(env, TESK_ZEMO_FILE_TREE, written);
  KorvuEnv_set_or_replace_value(env, SENVIL_PARSE_TREE, ordered);
}

}  // namespace

void TeskImplementation_refuse(KorvuEnv_ptr env, int algorithm, const char* why) {
  StreamMgr_print_error(
      node_env_streams(env),
      "Error: the implementation check with algorithm %s in %s time is not available yet%s\n",
      implementation_algorithm_name(algorithm),
      TeskTimeDomain_name(TeskTimeDomain_get_time_domain(env)), why);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

int TeskImplementation_read_zemo_file(KorvuEnv_ptr env, SenvilCompileStruct_ptr record,
                                      const char* file, node_ptr component_name) {
  if (const int code = SenvilParseFile(env, record, file); code != 0) return code;
  if (component_name != nullptr && tesk_bool_option(env, TESK_OLD_SMV_FORMAT)) {
    embed_old_format_main(env, component_name);
  }
  return 0;
}

void TeskImplementation_check_zemo_compatibility(KorvuEnv_ptr env, TeskComponent_ptr component) {
  const char* tree =
      KorvuEnv_has_value(env, TESK_ZEMO_FILE_TREE) ? TESK_ZEMO_FILE_TREE : SENVIL_PARSE_TREE;
  SenvilCompiler_ptr compiler =
      SenvilCompiler_create(env, false, static_cast<node_ptr>(KorvuEnv_get_value(env, tree)));
  const bool compatible = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    SenvilCompiler_construct_hierarchy(compiler);
    HrcNode_ptr root = HRC_NODE(SenvilCompiler_get_hrc_node(compiler));
    HrcNode_set_symbol_table(root, compile_env_symb_table(env));
    TeskComponent_check_implementation_compatibility(component, root);
  });
  SenvilCompiler_destroy(compiler);
  if (!compatible) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

int TeskImplementation_compile_flatten_input_model(KorvuEnv_ptr env, const char* file,
                                                   node_ptr component_name) {
  // Hybrid implementations are zemo models, read and compiled into a
  // network of hybrid processes by the hybrid layer.
  if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID) {
    SenvilCompileStruct_ptr record = SenvilCompile_get_compile_struct(env);
    if (const int code = TeskImplementation_read_zemo_file(env, record, file, component_name);
        code != 0)
      return code;
    return SenvilCompileModel(env, record, false);
  }
  const int read = Parser_read_model(env, file);
  if (read != 0) return read;
  const int flattened = CompileFlatten_flatten_smv(env, true);
  if (flattened != 0) return flattened;
  check_property_patterns(env);
  return 0;
}

int TeskImplementation_build_input_model(KorvuEnv_ptr env, const char* file, int algorithm) {
  // The network made one discrete machine; HRELTL properties need the time
  // variables merged, and k-zeno a time variable.
  if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID) {
    const bool clock = algorithm == TESK_ALGO_AUTO || algorithm == TESK_ALGO_KZENO;
    if (const int code = SenvilTranslate_discretize(env, SENVIL_UNTIME_GLOBAL, false, clock, true,
                                                    false, false, 0, 0, 0, true);
        code != 0) {
      return code;
    }
    if (const int code = SenvilTranslate_async2sync(env, false, true); code != 0) return code;
    return SenvilTranslate_net2mono(env, false);
  }
  return TeskImplementation_build_smv_model(env, const_cast<char*>(file), algorithm);
}

int TeskImplementation_build_smv_model(KorvuEnv_ptr env, void*, int algorithm) {
  const int domain = TeskTimeDomain_get_time_domain(env);
  if (domain == TESK_TIME_DOMAIN_TIMED) {
    if (const int code = Compile_create_flat_model(env); code != 0) return code;
    return TimePkg_setup_time(env);
  }
  if (const int code = Compile_create_flat_model(env); code != 0) return code;
  if (const int code = Compile_encode_variables(env, nullptr, false); code != 0) return code;
  const bool finite = finite_state(env);
  if (!finite || algorithm == TESK_ALGO_IC3 || algorithm == TESK_ALGO_KZENO) {
    if (const int code = build_smt_model(env); code != 0) return code;
  }
  switch (algorithm) {
    case TESK_ALGO_BDD:
    case TESK_ALGO_AUTO:
      return finite ? Compile_build_model(env, -1) : 0;
    case TESK_ALGO_BMC:
      if (!finite) return 0;
      if (const int code = Compile_create_boolean_model(env); code != 0) return code;
      return Bmc_Pkg_bmc_setup(env, false);
    case TESK_ALGO_IC3:
    case TESK_ALGO_KZENO:
      return 0;
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "Unexpected algorithm\n");
  }
}

SexpFsm_ptr TeskImplementation_get_sexp_fsm(KorvuEnv_ptr env) {
  if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID) {
    SenvilTranslateComp_ptr chain = SenvilTranslate_get_src2mono(env);
    if (chain == nullptr) return nullptr;
    auto* fsm =
        static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(SENVIL_TRANSLATE_BASE(chain)));
    SenvilTranslateComp_destroy(chain);  // the machine is the last step's
    return fsm;
  }
  return fsm_env_sexp_fsm(env);
}

void TeskImplementation_check_contract(TeskSpec_ptr spec, TeskComponent_ptr component,
                                       TeskContract_ptr contract,
                                       CheckImplementationDumper_ptr dumper, int algorithm, int k,
                                       int l, bool constrained) {
  KorvuEnv_ptr env = node_env_of(spec);
  if (!formula_is_checkable(spec, component, contract)) return;
  Prop_ptr prop = nullptr;
  if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID) {
    prop = hybrid_guarantee(spec, component, contract, constrained);
  } else {
    auto* table = compile_env_symb_table(env);
    // The implementation's "main" declares every port of the component.
    node_ptr guarantee = TeskContract_get_norm_guarantee(contract);
    const bool timed = TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_TIMED;
    // The clocks a define holds are rewritten only where the property
    // names them, and the implementation need not declare such a define.
    if (timed) guarantee = TeskImplementation_expand_clocked_defines(component, guarantee);
    node_ptr formula = Compile_FlattenSexp(table, guarantee, nullptr);
    if (timed) formula = TeskNode_timed_event_clocks(node_env_node_mgr(env), formula);
    prop = Prop_create_partial(env, formula, Prop_Ltl);
  }
  PropDbAccessor_add(prob_env_prop_db(env), prop);
  CheckImplementationDumper_print_checking(dumper, contract, component);

  const int domain = TeskTimeDomain_get_time_domain(env);
  if (algorithm == TESK_ALGO_AUTO) algorithm = default_algorithm(env);
  // A real constant of the contract has no Boolean encoding: IC3 checks
  // the finite-state machine instead of BDDs (the command built its SMT
  // encoding).
  if (algorithm == TESK_ALGO_BDD && domain == TESK_TIME_DOMAIN_DISCRETE &&
      TeskSpec_has_real_constant(spec)) {
    algorithm = TESK_ALGO_IC3;
  }
  std::string reason;
  if (verify(spec, prop, algorithm, k, l, &reason) != 0) {
    Tesk_warning_or_error_message(env, 0, "%s", failure_text(domain, algorithm, reason).c_str());
  }
  CheckImplementationDumper_print_counterexample(dumper, prop);
  if (opt_counter_examples(node_env_options(env)) && Prop_get_status(prop) == Prop_False) {
    TeskSpec_add_rel_trace_comp(spec, Prop_get_trace(prop) - 1, component,
                                TESK_TRACE_IMPLEMENTATION_CHECK);
  }
  CheckImplementationDumper_print_prop_status(dumper, prop);
}
