#include <algorithm>
#include <memory>
#include <optional>

#include "fenk/core/sa/saCutSets.h"
#include "fenk/core/sa/saParam.h"
#include "fenk/core/sa/saUtils.h"
#include "fenk/core/sa/saVars.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcBmc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/hreltl/HreltlSat.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/w2w/w2w.h"

namespace {

struct TraceDeleter {
  void operator()(Trace_ptr t) const { Trace_destroy(t); }
};

// cond -> some found cut set has failed: violated by a failure state that
// no found cut set explains.
node_ptr blocked_failure(ExprMgr_ptr exprs, node_ptr condition,
                         const std::vector<std::vector<node_ptr>>& found) {
  node_ptr explained = ExprMgr_false(exprs);
  for (const auto& cs : found) {
    node_ptr all = ExprMgr_true(exprs);
    for (node_ptr v : cs) all = ExprMgr_and(exprs, all, v);
    explained = ExprMgr_or(exprs, explained, all);
  }
  return ExprMgr_or(exprs, ExprMgr_not(exprs, condition), explained);
}

}  // namespace

std::optional<std::vector<std::vector<std::string>>> ComputeFaultsDeps_DBMC(
    KorvuEnv_ptr env, node_ptr condition, int bound, SaVarPredicate predicate) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto* exprs = wff_env_expr_mgr(env);
  auto* enc = enc_env_bdd_encoder(env);
  const bool marks = opt_verbose_level_eq(node_env_options(env), 0);
  if (!cmp_struct_get_build_bool_model(Compile_get_state(env)) &&
      Compile_create_boolean_model(env) != 0) {
    return std::nullopt;
  }
  if (Bmc_Pkg_bmc_setup(env, false) != 0) return std::nullopt;
  auto* be_fsm = fsm_env_be_fsm(env);
  auto* bool_fsm = fsm_env_bool_fsm(env);
  const std::vector<node_ptr> vars = get_failure_variables(env, enc, predicate);
  if (marks) {
    StreamMgr_print_output(streams, "[");
    StreamMgr_flush_streams(streams);
  }
  std::vector<std::vector<node_ptr>> found;
  std::vector<std::vector<std::string>> names;
  for (;;) {
    node_ptr p = Wff2Nnf(env, Compile_detexpr2bexpr(enc, blocked_failure(exprs, condition, found)));
    Trace_ptr raw = nullptr;
    const int answer =
        Bmc_een_sorensson_algorithm_without_dump(env, be_fsm, bool_fsm, p, bound, false, &raw);
    std::unique_ptr<Trace_TAG, TraceDeleter> trace(raw);
    if (answer != BMC_INVAR_FALSE || trace == nullptr) break;
    if (marks) {
      StreamMgr_print_output(streams, "+");
      StreamMgr_flush_streams(streams);
    }
    TraceIter last = Trace_last_iter(trace.get());
    std::vector<node_ptr> cs;
    std::vector<std::string> cs_names;
    for (node_ptr v : vars) {
      node_ptr value = Trace_step_get_value(trace.get(), last, v);
      if (value == nullptr || node_get_type(value) != TRUE) continue;
      cs.push_back(v);
      cs_names.push_back(my_sprint_node(env, v));
    }
    names.push_back(cs_names);
    // The failure happens without any fault: nothing smaller exists.
    if (cs.empty()) break;
    found.push_back(cs);
  }
  if (marks) {
    StreamMgr_print_output(streams, "]\n");
    StreamMgr_flush_streams(streams);
  }
  return minimal_cutsets(names);
}

std::optional<std::vector<std::vector<std::string>>> ComputeFaultsDeps_DBMC_BDD(
    KorvuEnv_ptr env, BddFsm_ptr fsm, node_ptr condition, int bound, SaVarPredicate predicate) {
  StreamMgr_ptr streams = node_env_streams(env);
  OptsHandler_ptr opts = node_env_options(env);
  auto* printer = node_env_wff_printer(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr formula = Wff_make_eventually(nodes, condition);
  if (opt_verbose_level_gt(opts, 0)) {
    StreamMgr_nprint_output(streams, printer, "%s: %N\n", "ComputeFaultsDeps_DBMC_BDD", formula);
  } else {
    StreamMgr_print_output(streams, "\n");
    StreamMgr_flush_streams(streams);
  }
  if (!cmp_struct_get_build_bool_model(Compile_get_state(env)) &&
      Compile_create_boolean_model(env) != 0) {
    return std::nullopt;
  }
  if (Bmc_Pkg_bmc_setup(env, false) != 0) return std::nullopt;
  // The region engine reads its bound from the option.
  node_ptr found = nullptr;
  {
    const BmcLengthScope length(opts, bound);
    auto* enc = enc_env_bdd_encoder(env);
    const std::vector<node_ptr> faults = get_failure_variables(env, enc, predicate);
    found = ComputeFaultsDeps_DPARAM(env, formula, bound, predicate, 7, &faults);
  }
  if (found == nullptr) return std::nullopt;
  if (opt_verbose_level_ge(opts, 2))
    StreamMgr_nprint_output(streams, printer, "BMC: Cut Sets: %N\n", found);
  std::vector<std::vector<std::string>> all =
      ComputeFaultsDeps_DBDD(env, fsm, condition, predicate, found);
  if (opt_verbose_level_ge(opts, 2))
    StreamMgr_nprint_output(streams, printer, "BDD: Cut Sets: %N\n", construct_dnf(env, all));
  return all;
}

node_ptr ComputeFaultsDeps_HBMC(KorvuEnv_ptr env, Hreltl_ptr spec, SaVarPredicate predicate) {
  auto* exprs = wff_env_expr_mgr(env);
  auto* tm = trace_env_trace_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr all = ExprMgr_true(exprs);
  for (Oiter it = Hreltl_get_hreltl_properties_iter(spec); !Oiter_is_end(it); it = Oiter_next(it)) {
    all = ExprMgr_and(exprs, all, car(static_cast<node_ptr>(Oiter_element(it))));
  }
  auto* st = compile_env_symb_table(env);
  std::vector<node_ptr> listed;
  ComputeVariableListExpr(env, Compile_FlattenSexp(st, all, nullptr), predicate, &listed);
  std::vector<node_ptr> vars;
  for (node_ptr v : listed) {
    if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
  }
  node_ptr preferred = nullptr;
  for (auto it = vars.rbegin(); it != vars.rend(); ++it) {
    preferred = NodeMgr_cons(nodes, *it, preferred);
  }
  std::unique_ptr<Hreltl_TAG, void (*)(Hreltl_ptr)> copy(Hreltl_copy(spec), Hreltl_destroy);
  std::vector<std::vector<std::string>> found;
  node_ptr result = nullptr;
  try {
    for (;;) {
      // The witness the check prints is not part of the answer.
      FILE* out = StreamMgr_reset_output_stream(streams);
      try {
        hreltl_check_satisfiability(env, copy.get(), false, true, HRELTL_SAT_BMC, preferred, true);
      } catch (...) {
        StreamMgr_set_output_stream(streams, out);
        throw;
      }
      StreamMgr_set_output_stream(streams, out);
      if (Hreltl_get_status(copy.get()) != HRELTL_STATUS_SAT || TraceMgr_get_size(tm) == 0) break;
      Trace_ptr trace = TraceMgr_get_trace_at_index(tm, TraceMgr_get_size(tm) - 1);
      const TraceIter last = Trace_last_iter(trace);
      std::vector<std::string> cutset;
      node_ptr failed = ExprMgr_true(exprs);
      for (node_ptr v : vars) {
        node_ptr value = Trace_step_get_value(trace, last, v);
        if (value == nullptr) value = Trace_step_get_value(trace, Trace_first_iter(trace), v);
        if (value == nullptr || !ExprMgr_is_true(exprs, value)) continue;
        cutset.push_back(my_sprint_node(env, v));
        failed = ExprMgr_and(exprs, failed, v);
      }
      if (cutset.empty()) {
        result = ExprMgr_true(exprs);
        break;
      }
      found.push_back(cutset);
      HrcNode_add_invar_expr(HRC_NODE(copy.get()), ExprMgr_not(exprs, failed));
    }
  } catch (...) {
    free_list(nodes, preferred);
    throw;
  }
  free_list(nodes, preferred);
  return result != nullptr ? result : construct_dnf(env, minimal_cutsets(found));
}
