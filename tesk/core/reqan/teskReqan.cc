#include "tesk/core/reqan/teskReqan.h"

#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/teskInt.h"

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
      // The K-Zeno options (the specification's time port as time
      // variable) are filled once the K-Zeno engine is part of the system;
      // until then the proxy refuses the request.
      return {REQAN_PROXY_SETUP_SMT, REQAN_PROXY_ALG_KZENO};
    default:
      UTIL_REACHED_INVALID_CODE();
  }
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
  Set_PrintSet(tesk_printer(env), file, props,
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

}  // namespace

Prop_ptr tesk_reqan_check(ReqanProxy_ptr proxy, Set_t props, Prop_ptr extra, int algorithm,
                          HasdelZenoOpts* kzeno_opts, TeskSpec_ptr spec, TeskComponent_ptr,
                          TeskReqanKind kind) {
  KorvuEnv_ptr env = node_env_of(spec);
  const Engine engine = choose_engine(spec, algorithm);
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
