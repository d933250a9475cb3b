#include "senvil/core/smt/senvilSmtUtils.h"

#include <regex.h>
#include <sys/resource.h>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "smtsolver/api/quendle.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

namespace {

KorvuEnv_ptr env_of(BroxEnc_ptr enc) {
  return EnvObject_get_environment(ENV_OBJECT(enc));
}

typedef brox_term* (*Query)(brox_env, size_t*);

// The conjunction of the formulas a query lists; null when it failed.
node_ptr conjunction(BroxEnc_ptr enc, Query query, bool log_first) {
  KorvuEnv_ptr env = env_of(enc);
  brox_env solver = BroxEnc_get_environment(enc);
  size_t n = 0;
  brox_term* terms = query(solver, &n);
  if (terms == nullptr) return nullptr;
  ExprMgr_ptr em = EXPR_MGR(KorvuEnv_get_value(env, ENV_EXPR_MANAGER));
  if (log_first && n > 0 && opt_verbose_level_ge(node_env_options(env), 5)) {
    char* text = brox_term_repr(terms[0]);
    Logger_log(node_env_logger(env), "Unsat core: %s\n", text != nullptr ? text : "");
    brox_free(text);
  }
  node_ptr res = ExprMgr_true(em);
  for (size_t i = 0; i < n; ++i) {
    res = ExprMgr_and(em, res, BroxEnc_term_to_timed_expr(enc, terms[i]));
  }
  brox_free(terms);
  return res;
}

node_ptr checked(BroxEnc_ptr enc, Query query, bool log_first) {
  node_ptr res = conjunction(enc, query, log_first);
  if (res == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env_of(enc)),
                            "An error occured while computing the unsat core: %s\n",
                            brox_last_error_message(BroxEnc_get_environment(enc)));
  }
  return res;
}

}  // namespace

node_ptr sen_vil_utils_get_unsat_core(BroxEnc_ptr enc) {
  return checked(enc, brox_get_unsat_core, true);
}

node_ptr sen_vil_utils_get_asserted_formulas(BroxEnc_ptr enc) {
  return checked(enc, brox_get_asserted_formulas, false);
}

node_ptr sen_vil_utils_get_asserted_expr(BroxEnc_ptr enc) {
  node_ptr res = conjunction(enc, brox_get_asserted_formulas, false);
  return res != nullptr ? res
                        : ExprMgr_true(EXPR_MGR(KorvuEnv_get_value(env_of(enc), ENV_EXPR_MANAGER)));
}

int senvil_utils_prop_db_create_and_add(KorvuEnv_ptr env, PropDbAccessor_ptr db, SymbTable_ptr st,
                                        node_ptr expr, Prop_Type type) {
  if (type != Prop_NoType) return PropDbAccessor_prop_create_and_add(db, st, expr, type);
  Prop_ptr prop = Prop_create_partial(env, expr, Prop_NoType);
  if (TypeChecker_is_specification_wellformed(SymbTable_get_type_checker(st),
                                              Prop_get_expr(prop))) {
    const int index = PropDbAccessor_add(db, prop);
    if (index >= 0) return index;
  } else {
    StreamMgr_ptr streams = node_env_streams(env);
    StreamMgr_print_error(streams, "ERROR: Property \"");
    Prop_print(prop, StreamMgr_get_error_ostream(streams),
               static_cast<PropDb_PrintFmt>(get_prop_print_method(node_env_options(env))));
    StreamMgr_print_error(streams, "\b\" is not correct or not well typed.\n");
  }
  Prop_destroy(prop);
  return -1;
}

double sen_vil_stats_get_time() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
}

void sen_vil_stats_start_timer(double* start) {
  *start = sen_vil_stats_get_time();
}

void sen_vil_stats_stop_timer(double* start) {
  *start = sen_vil_stats_get_time() - *start;
}

void sen_vil_stats_print_timer(StreamMgr_ptr streams, const char* label, double seconds) {
  StreamMgr_print_error(streams, "%s: %f\n", label, seconds);
}

void sen_vil_stats_print_proc(KorvuEnv_ptr env, const char* label, int id, node_ptr name) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "PROCESS %s: ID: %d\n", label, id);
  StreamMgr_print_error(streams, "PROCESS %s NAME: ", label);
  StreamMgr_nprint_output(streams,
                          static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER)),
                          "%N", name);
  StreamMgr_print_error(streams, "\n");
}

bool sen_vil_match_pattern(KorvuEnv_ptr env, const char* pattern, const char* text) {
  regex_t re;
  if (regcomp(&re, pattern, REG_EXTENDED | REG_NOSUB) != 0) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d:%s: processing regular expression: %s",
                            "senvil/core/utils/senvil_utils", __LINE__, __func__, pattern);
  }
  const bool found = regexec(&re, text, 0, nullptr, 0) == 0;
  regfree(&re);
  return found;
}
