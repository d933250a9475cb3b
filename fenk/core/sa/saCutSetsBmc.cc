#include <memory>
#include <optional>

#include "fenk/core/sa/saCutSets.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcBmc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/Trace.h"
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
  auto* exprs = static_cast<ExprMgr_ptr>(KorvuEnv_get_value(env, ENV_EXPR_MANAGER));
  auto* enc = static_cast<BddEnc_ptr>(KorvuEnv_get_value(env, ENV_BDD_ENCODER));
  const bool marks = opt_verbose_level_eq(node_env_options(env), 0);
  if (!cmp_struct_get_build_bool_model(Compile_get_state(env)) &&
      Compile_create_boolean_model(env) != 0) {
    return std::nullopt;
  }
  if (Bmc_Pkg_bmc_setup(env, false) != 0) return std::nullopt;
  auto* be_fsm = static_cast<BeFsm_ptr>(KorvuEnv_get_value(env, ENV_BE_FSM));
  auto* bool_fsm = static_cast<SexpFsm_ptr>(KorvuEnv_get_value(env, ENV_BOOL_FSM));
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
