#include "tesk/core/reqan/teskReqan.h"

#include <algorithm>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "senvil/core/prop/SenvilProp.h"
#include "tabri/core/hasdel/hasdel.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskSpecFlat.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskSymbTable.h"

namespace {

struct Engine {
  int setup;
  ReqanProxyAlg algorithm;
};

Engine choose_engine(TeskSpec_ptr spec, int algorithm) {
  KorvuEnv_ptr env = node_env_of(spec);
  switch (algorithm) {
    case TESK_ALGO_BMC:
      if (TeskSpec_is_quendle_required(spec) ||
          TeskTimeDomain_get_time_domain(env) != TESK_TIME_DOMAIN_DISCRETE) {
        return {REQAN_PROXY_SETUP_SMT, REQAN_PROXY_ALG_SMT_SBMC};
      }
      return {REQAN_PROXY_SETUP_SAT, REQAN_PROXY_ALG_SAT_BMC};
    case TESK_ALGO_BDD:
      return {REQAN_PROXY_SETUP_BDD, REQAN_PROXY_ALG_BDD};
    case TESK_ALGO_IC3:
      return {REQAN_PROXY_SETUP_SMT, REQAN_PROXY_ALG_SMT_IC3};
    case TESK_ALGO_KZENO:
      return {REQAN_PROXY_SETUP_SMT, REQAN_PROXY_ALG_KZENO};
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// The time port as a name of the proxy's model: as it resolves there, or,
// when it does not, its last name in the component's module instance.
node_ptr time_variable(ReqanProxy_ptr proxy, TeskSpec_ptr spec, TeskComponent_ptr component) {
  node_ptr port = TeskSpec_get_time_port(spec);
  if (port == nullptr) return nullptr;
  KorvuEnv_ptr env = node_env_of(spec);
  SymbTable_ptr st = ReqanProxy_get_symb_table(proxy);
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, port, nullptr);
  node_ptr name = ResolveSymbol_resolve(rs, st, port, nullptr);
  if (!ResolveSymbol_is_error(rs)) return name;
  node_ptr last = node_get_type(port) == DOT ? cdr(port) : port;
  node_ptr context = NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr,
                                       TeskImplementation_get_module_instance_name(env, component));
  rs = SymbTable_resolve_symbol(st, last, context);
  return ResolveSymbol_resolve(rs, st, last, context);
}

HasdelZenoOpts kzeno_options(ReqanProxy_ptr proxy, TeskSpec_ptr spec, TeskComponent_ptr component) {
  KorvuEnv_ptr env = node_env_of(spec);
  HasdelZenoOpts options;
  HasdelZenoOpts_init(&options, env);
  options.time_var = time_variable(proxy, spec, component);
  options.bmc_max_k = 0;
  // The bound of the check (-k, else bmc_length) bounds the k of k-zeno's
  // k-liveness, as it bounds IC3's: with no limit a witness that never
  // repeats a state (a counter rising for ever) is searched without end.
  // The BMC alongside keeps no depth limit of its own, so a lasso longer
  // than the bound is still found while k grows.
  options.k_zeno_max_k = std::max(1, get_bmc_pb_length(node_env_options(env)));
  // k-liveness alone only proves: without BMC alongside, an obligation that
  // does not hold would be searched for ever.
  options.bmc_lockstep = true;
  OptsHandler_ptr opts = node_env_options(env);
  // A failed obligation is shown by its run, as the other engines show it.
  options.compute_cex = opt_counter_examples(opts);
  if (opt_verbose_level_gt(opts, 1)) {
    Logger_ptr logger = tesk_logger(env);
    Logger_log(logger, "%s", "KZeno options:\n");
    HasdelZenoOpts_print(Logger_get_stream(logger), node_env_wff_printer(env), options);
  }
  return options;
}

void log_check(KorvuEnv_ptr env, ReqanProxy_ptr proxy, Set_t props, Prop_ptr extra,
               ReqanProxyAlg algorithm, TeskReqanKind kind) {
  OptsHandler_ptr opts = node_env_options(env);
  if (!opt_verbose_level_gt(opts, 1)) return;
  Logger_ptr logger = tesk_logger(env);
  FILE* file = Logger_get_stream(logger);
  ReqanProxy_print(proxy, file);
  Logger_log(logger, "Begin performing reqan %s check\n", tesk_reqan_kind_to_string(kind));
  Logger_log(logger, "%s", "Requirements:\n");
  Set_PrintSet(node_env_wff_printer(env), file, props,
               reinterpret_cast<Set_PrintFun>(+[](FILE* f, Set_Element_t e, void*) {
                 Prop_set_printer(f, PROP(e), PROPDB_PRINT_FMT_FORMULA);
               }),
               nullptr);
  if (kind != TESK_REQAN_CONSISTENCY) {
    Logger_log(logger, kind == TESK_REQAN_POSSIBILITY ? "Possibility:\n" : "Assertion:\n");
    Prop_print(extra, Logger_get_ostream(logger), PROPDB_PRINT_FMT_FORMULA);
  }
  Logger_log(logger, "\nAlgorithm: %s\n", ReqanProxyAlg_to_string(algorithm));
  Logger_log(logger, "End performing reqan %s check\n", tesk_reqan_kind_to_string(kind));
}

Prop_ptr ask(ReqanProxy_ptr proxy, Set_t props, Prop_ptr extra, int algorithm,
             HasdelZenoOpts* kzeno_opts, TeskSpec_ptr spec, TeskComponent_ptr component,
             TeskReqanKind kind) {
  KorvuEnv_ptr env = node_env_of(spec);
  const Engine engine = choose_engine(spec, algorithm);
  HasdelZenoOpts own;
  if (engine.algorithm == REQAN_PROXY_ALG_KZENO) {
    own = kzeno_options(proxy, spec, component);
    kzeno_opts = &own;
  }
  if (engine.algorithm == REQAN_PROXY_ALG_SMT_IC3 &&
      TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_DISCRETE) {
    // The bound of the check (-k, else bmc_length) bounds the k of IC3's
    // k-liveness: unbounded, a witness that never repeats a state (a
    // counter rising for ever), which k-liveness cannot show, is searched
    // without end. The frames stay unbounded, so that IC3 still proves or
    // refutes beyond the bound what it can.
    const int bound = get_bmc_pb_length(node_env_options(env));
    ReqanProxy_set_ic3_bounds(proxy, 0, std::max(1, bound));
  }
  ReqanProxy_set_up(proxy, engine.setup);
  log_check(env, proxy, props, extra, engine.algorithm, kind);
  switch (kind) {
    case TESK_REQAN_POSSIBILITY:
      return ReqanProxy_check_possibility(proxy, props, extra, engine.algorithm, kzeno_opts);
    case TESK_REQAN_ASSERTION:
      return ReqanProxy_check_assertion(proxy, props, extra, engine.algorithm, kzeno_opts);
    case TESK_REQAN_CONSISTENCY:
      return ReqanProxy_check_consistency(proxy, props, engine.algorithm, kzeno_opts);
  }
  UTIL_REACHED_INVALID_CODE();
}

// The requirements of a hybrid check as hybrid properties over the names
// of the proxy's model: flattened in the context of its first instance,
// in a symbol table that the model holds while the check runs.
struct HybridRequirements {
  KorvuEnv_ptr env;
  HrcNode_ptr model = nullptr;
  SymbTable_ptr st = nullptr;
  SymbTable_ptr saved = nullptr;
  Set_t props = nullptr;
  Prop_ptr extra = nullptr;

  HybridRequirements(KorvuEnv_ptr e, ReqanProxy_ptr proxy)
      : env(e), model(static_cast<HrcNode_ptr>(ReqanProxy_get_language(proxy))) {}

  void build(Set_t given, Prop_ptr given_extra) {
    saved = HrcNode_get_symbol_table(model);
    node_ptr context = nullptr;
    st = tesk_hybrid_problem_names(env, model, &context);
    HrcNode_set_symbol_table(model, st);
    props = Set_MakeEmpty();
    for (Set_Iterator_t it = Set_GetFirstIter(given); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      props = Set_AddMember(props, reinterpret_cast<Set_Element_t>(
                                       translate(PROP(Set_GetMember(given, it)), context)));
    }
    if (given_extra != nullptr) extra = translate(given_extra, context);
  }
  ~HybridRequirements() {
    if (props != nullptr) {
      for (Set_Iterator_t it = Set_GetFirstIter(props); !Set_IsEndIter(it);
           it = Set_GetNextIter(it)) {
        SenvilProp_destroy(PROP(Set_GetMember(props, it)));
      }
      Set_ReleaseSet(props);
    }
    if (extra != nullptr) SenvilProp_destroy(extra);
    if (st == nullptr) return;
    HrcNode_set_symbol_table(model, saved);
    TeskSymbTable_destroy(st);
  }

  Prop_ptr translate(Prop_ptr prop, node_ptr context) {
    node_ptr expr = Prop_get_expr_core(prop);
    if (expr != nullptr && node_get_type(expr) == CONTEXT) expr = cdr(expr);
    return SenvilProp_create_partial(env, Compile_FlattenSexp(st, expr, context),
                                     SENVIL_PROP_HRELTL);
  }
};

}  // namespace

Prop_ptr tesk_reqan_check(ReqanProxy_ptr proxy, Set_t props, Prop_ptr extra, int algorithm,
                          HasdelZenoOpts* kzeno_opts, TeskSpec_ptr spec,
                          TeskComponent_ptr component, TeskReqanKind kind) {
  KorvuEnv_ptr env = node_env_of(spec);
  if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID) {
    HybridRequirements hybrid(env, proxy);
    hybrid.build(props, extra);
    return ask(proxy, hybrid.props, hybrid.extra, algorithm, kzeno_opts, spec, component, kind);
  }
  return ask(proxy, props, extra, algorithm, kzeno_opts, spec, component, kind);
}

Prop_ptr TeskReqan_check_consistency(ReqanProxy_ptr proxy, Set_t props, int algorithm,
                                     HasdelZenoOpts* kzeno_opts, TeskSpec_ptr spec,
                                     TeskComponent_ptr component) {
  return tesk_reqan_check(proxy, props, nullptr, algorithm, kzeno_opts, spec, component,
                          TESK_REQAN_CONSISTENCY);
}

Prop_ptr TeskReqan_check_assertion(ReqanProxy_ptr proxy, Set_t props, Prop_ptr assertion,
                                   int algorithm, HasdelZenoOpts* kzeno_opts, TeskSpec_ptr spec,
                                   TeskComponent_ptr component) {
  return tesk_reqan_check(proxy, props, assertion, algorithm, kzeno_opts, spec, component,
                          TESK_REQAN_ASSERTION);
}

Prop_ptr TeskReqan_check_possibility(ReqanProxy_ptr proxy, Set_t props, Prop_ptr possibility,
                                     int algorithm, HasdelZenoOpts* kzeno_opts, TeskSpec_ptr spec,
                                     TeskComponent_ptr component) {
  return tesk_reqan_check(proxy, props, possibility, algorithm, kzeno_opts, spec, component,
                          TESK_REQAN_POSSIBILITY);
}

ReqanProxyLanguage TeskReqan_get_language_fragment(TeskSpec_ptr spec) {
  if (!TeskSpec_is_bdd_algo_supported(spec)) return REQAN_PROXY_LANGUAGE_HRELTL;
  return TeskSpec_does_language_require_quendle(spec) ? REQAN_PROXY_LANGUAGE_SMT_LTL
                                                      : REQAN_PROXY_LANGUAGE_LTL;
}

const char* tesk_reqan_kind_to_string(TeskReqanKind kind) {
  switch (kind) {
    case TESK_REQAN_CONSISTENCY:
      return "consistency";
    case TESK_REQAN_ASSERTION:
      return "assertion";
    case TESK_REQAN_POSSIBILITY:
      return "possibility";
  }
  UTIL_REACHED_INVALID_CODE();
}
